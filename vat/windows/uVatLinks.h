#pragma once
// The VAT windows in the documents hub: the keyed window "JPK_VAT" and the modal action "ShowVatSettings".

bool RegisterVatWindows();
