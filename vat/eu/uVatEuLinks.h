#pragma once
// The summary information window in the documents hub: the keyed window "VAT_UE".

bool RegisterVatEuWindows();
