// The invoice windows in the frame's window checks (fit at every scale, focus chain).

#include "InvoiceWindowsFixture.h"
#include "invoices/windows/ufrmProformaNumbering.h"
#include "ui/testing/uAppWindowCatalog.h"

ARDENO_APP_WINDOW(ProformaNumberingForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    auto form = std::make_unique<TfrmProformaNumbering>(nullptr, &base->Proformas, true, EncodeDate(2026, 1, 15));
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(ProformaNumberingReadOnlyForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    auto form = std::make_unique<TfrmProformaNumbering>(nullptr, &base->Proformas, false, EncodeDate(2026, 1, 15));
    return AppWindowSample(std::move(form), base);
});
