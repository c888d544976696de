// The invoice windows in the frame's window checks (fit at every scale, focus chain).

#include "InvoiceWindowsFixture.h"
#include "invoices/windows/uInvoicesForm.h"
#include "db/uProgramParameters.h"
#include "invoices/windows/ufrmInvoiceEmail.h"
#include "invoices/windows/ufrmInvoiceFooter.h"
#include "invoices/windows/ufrmInvoiceSeries.h"
#include "invoices/windows/ufrmMailSettings.h"
#include "invoices/windows/ufrmInvoicePayments.h"
#include "invoices/windows/ufrmProformaNumbering.h"
#include "invoices/windows/ufrmProformas.h"
#include "invoices/windows/ufrmRecurringDue.h"
#include "invoices/windows/ufrmRecurringInvoices.h"
#include "invoices/windows/ufrmRecurringTemplate.h"
#include "ui/testing/uAppWindowCatalog.h"

// Registers a sample of each invoice window with the catalog that the window checks go through. An
// entry is a lambda that fills its own temporary database where the window needs one, builds the
// form for a fixed day or account and returns it in an AppWindowSample. The forms work through raw
// pointers to repositories, outboxes or parameters, so the sample also carries a shared pointer to
// their owner, which keeps those alive after the lambda returns. Several windows appear a second
// time without the edit right, because their controls then differ in state.
ARDENO_APP_WINDOW(ProformaNumberingForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    auto form = std::make_unique<TfrmProformaNumbering>(nullptr, &base->Proformas, true, EncodeDate(2026, 1, 15));
    return AppWindowSample(std::move(form), base);
});
// Same data and day as the entry above; only the flag for the edit right differs.
ARDENO_APP_WINDOW(ProformaNumberingReadOnlyForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    auto form = std::make_unique<TfrmProformaNumbering>(nullptr, &base->Proformas, false, EncodeDate(2026, 1, 15));
    return AppWindowSample(std::move(form), base);
});
// Shows two kinds of row at once: an open pro forma of 10 January and one of 12 January that was
// realized two days later.
ARDENO_APP_WINDOW(ProformasForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    base->SavedProforma(EncodeDate(2026, 1, 10));
    const int realized = base->SavedProforma(EncodeDate(2026, 1, 12));
    base->Proformas.Realize(realized, QStringLiteral("jan"), EncodeDate(2026, 1, 14));
    auto form = std::make_unique<TfrmProformas>(nullptr, &base->Invoices, nullptr, base->Owner, base->Company(), true, true);
    // The clock is replaced before the list loads, so that what is shown does not depend on the
    // day of the run.
    form->Clock() = [] { return EncodeDate(2026, 1, 15); };
    // The fake has no blocking reason set, so sending counts as possible and no mail leaves the
    // test.
    form->EnableEmail(std::make_shared<TFakeInvoiceEmail>());
    form->LoadProformas(0);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(RecurringTemplateForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    // The template is made from an issued invoice with two lines, which gives the window real
    // content, and is saved before the form receives it.
    TRecurringTemplate t = TfrmRecurringTemplate::FromInvoice(&base->Recurring, base->IssuedInvoice());
    base->Recurring.Save(t, QStringLiteral("jan"));
    auto form = std::make_unique<TfrmRecurringTemplate>(nullptr, &base->Recurring, t, true, QStringLiteral("jan"), EncodeDate(2026, 1, 15));
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(RecurringTemplateReadOnlyForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    // An empty template is passed, so this entry covers the window with nothing filled in as well
    // as without the edit right.
    auto form = std::make_unique<TfrmRecurringTemplate>(nullptr, &base->Recurring, TRecurringTemplate{}, false, QStringLiteral("jan"),
                                                        EncodeDate(2026, 1, 15));
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(InvoicesForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    base->IssuedInvoice();
    auto outbox = std::make_shared<TInvoiceKsefOutbox>(&base->Db.Connection(), base->CompanyId);
    auto form = std::make_unique<TfrmInvoices>(nullptr, &base->Invoices, nullptr, base->Owner, base->Company(), true);
    form->Clock() = [] { return EncodeDate(2026, 1, 15); };
    form->LoadInvoices(0);
    // The gateway factory returns a null pointer: the window needs a factory to show its KSeF
    // part, but this sample is only displayed and must not start a run.
    form->EnableKsef(outbox.get(), QStringLiteral("TEST"), [] { return std::shared_ptr<IKsefInvoiceGateway>(); });
    form->SetCanSend(true);
    form->EnableEmail(std::make_shared<TFakeInvoiceEmail>());
    // The sample has to own two things. A pair destroys its second member first, so the outbox
    // goes before the database whose connection it points to.
    return AppWindowSample(std::move(form), std::make_shared<std::pair<std::shared_ptr<TInvoiceWindowsBase>, std::shared_ptr<TInvoiceKsefOutbox>>>(base, outbox));
});
ARDENO_APP_WINDOW(InvoicePaymentsForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    const int id = base->IssuedInvoice();
    TInvoiceListItem item;
    // The window takes a list row, not an id, so the row of the new invoice is picked from the
    // unfiltered list.
    for (const TInvoiceListItem& it : base->Invoices.List(TInvoiceListFilter()))
        if (it.Id == id)
            item = it;
    auto form = std::make_unique<TfrmInvoicePayments>(nullptr);
    // This form gets its data from Initialize, not from the constructor, so the call must come
    // before the sample is returned.
    form->Initialize(&base->Invoices, item, QStringLiteral("jan"), true);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(InvoiceSeriesForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    // The test database gets its product table here; it must exist before a product is assigned
    // and before the form is built.
    base->Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE towar (id INTEGER PRIMARY KEY, kod TEXT, nazwa TEXT)"));
    base->Db.Connection().ExecSQL(QStringLiteral("INSERT INTO towar (id, kod, nazwa) VALUES (7, 'ABO', 'Abonament miesięczny')"));
    base->Invoices.EnsureDefaultSeries();
    TInvoiceSeries fv;
    base->Invoices.FindDefaultSeries(TInvoiceKind::ikVat, fv);
    base->Invoices.AssignProduct(fv.Id, 7);
    // With 57 as the last number of January 2026 the next one is 58, so the preview has a
    // two-digit number to fit.
    base->Invoices.SetLastNumber(fv, EncodeDate(2026, 1, 15), 57);
    auto form = std::make_unique<TfrmInvoiceSeries>(nullptr, &base->Invoices, base->Company().ShortName, true, EncodeDate(2026, 1, 15));
    return AppWindowSample(std::move(form), base);
});
// No product table and no assignments here: the read-only window is shown with the default series
// alone.
ARDENO_APP_WINDOW(InvoiceSeriesReadOnlyForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    base->Invoices.EnsureDefaultSeries();
    auto form = std::make_unique<TfrmInvoiceSeries>(nullptr, &base->Invoices, base->Company().ShortName, false, EncodeDate(2026, 1, 15));
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(InvoiceFooterForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    auto form = std::make_unique<TfrmInvoiceFooter>(nullptr, &base->Invoices, base->Company(), true);
    return AppWindowSample(std::move(form), base);
});
// Differs from the entry above only in the edit right.
ARDENO_APP_WINDOW(InvoiceFooterReadOnlyForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    auto form = std::make_unique<TfrmInvoiceFooter>(nullptr, &base->Invoices, base->Company(), false);
    return AppWindowSample(std::move(form), base);
});
// Needs no database, so the sample holds the form alone. Two recipients, a long subject with
// Polish quotation marks and a note about an earlier sending give the layout realistic text.
ARDENO_APP_WINDOW(InvoiceEmailForm, [] {
    TMailMessage m;
    m.ToAddress = QStringLiteral("a@x.pl; b@y.pl");
    m.Subject = QStringLiteral("Faktura VAT FV/12/2025 - Biuro „Żuraw” sp. z o.o.");
    m.Body = QStringLiteral("Dzień dobry,\r\n\r\nw załączniku przesyłamy dokument.");
    return AppWindowSample(std::make_unique<TfrmInvoiceEmail>(nullptr, m, QStringLiteral("Faktura_FV-12-2025.pdf"),
                                                              QStringLiteral("Wysłano wcześniej: 15.12.2025 10:00 - a@x.pl")));
});
ARDENO_APP_WINDOW(MailSettingsForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    auto params = std::make_shared<TProgramParameters>(&base->Db.Connection());
    auto form = std::make_unique<TfrmMailSettings>(nullptr, params.get(), base->Company(), true);
    // The form holds a raw pointer to the parameters and they hold one to the connection, so both
    // owners travel with the sample, the parameters being released first.
    return AppWindowSample(std::move(form), std::make_shared<std::pair<std::shared_ptr<TInvoiceWindowsBase>, std::shared_ptr<TProgramParameters>>>(base, params));
});
ARDENO_APP_WINDOW(MailSettingsProgramAccountReadOnlyForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    auto params = std::make_shared<TProgramParameters>(&base->Db.Connection());
    // The program's own mail account takes the place of a company here, shown without the edit
    // right.
    auto form = std::make_unique<TfrmMailSettings>(nullptr, params.get(), TfrmMailSettings::ProgramAccount(), false);
    return AppWindowSample(std::move(form), std::make_shared<std::pair<std::shared_ptr<TInvoiceWindowsBase>, std::shared_ptr<TProgramParameters>>>(base, params));
});
ARDENO_APP_WINDOW(RecurringDueForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    TRecurringTemplate t = TfrmRecurringTemplate::FromInvoice(&base->Recurring, base->IssuedInvoice());
    base->Recurring.Save(t, QStringLiteral("jan"));
    auto form = std::make_unique<TfrmRecurringDue>(nullptr, &base->Invoices, base->Company(), true, QStringLiteral("jan"), EncodeDate(2026, 3, 15));
    // The same day goes to the constructor and to LoadDue. It lies three months after the source
    // invoice of 10 December 2025.
    form->LoadDue(EncodeDate(2026, 3, 15));
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(RecurringInvoicesForm, [] {
    auto base = std::make_shared<TInvoiceWindowsBase>();
    TRecurringTemplate t = TfrmRecurringTemplate::FromInvoice(&base->Recurring, base->IssuedInvoice());
    base->Recurring.Save(t, QStringLiteral("jan"));
    auto form = std::make_unique<TfrmRecurringInvoices>(nullptr, &base->Invoices, base->Company(), true, QStringLiteral("jan"));
    // As with the other lists, the clock has to be in place before the load.
    form->Clock() = [] { return EncodeDate(2026, 3, 15); };
    form->LoadTemplates(0);
    return AppWindowSample(std::move(form), base);
});
