#pragma once
// The VAT windows in the documents hub: the keyed windows "JPK_VAT" and "VAT_EXEMPTION", the modal actions
// "ShowVatSettings" and "ShowVatProportion", and the hub's tax office of today's VAT settings.

bool RegisterVatWindows();
