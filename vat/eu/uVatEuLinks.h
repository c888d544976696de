#pragma once
// The summary information window in the documents hub (the keyed window "VAT_UE") and the modal JPK_FA
// window of the sales invoices ("ShowJpkFa").

bool RegisterVatEuWindows();
