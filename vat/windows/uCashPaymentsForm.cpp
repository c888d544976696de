/*
 * Keeps a list of cash-method invoices for one company and lets the user act on the focused one.
 * Initialize supplies the repository, company and user, then LoadInvoices fills FInvoices and the
 * invoice grid; the payment grid, info text and buttons are derived from the focused invoice by
 * ShowInvoiceDetails. A payment or status change goes to the repository first, after which the
 * list is read again with the same invoice id selected and the status line reports the result.
 * FLoading silences the filters while they are set from code, and FSelecting holds back the
 * details while the grid is filled or moved.
 */
#include "vat/windows/uCashPaymentsForm.h"

#include "db/uAppDateText.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The values are grid column indexes, so their order must match the order in which the constructor
// adds the columns. Inserting a column in one place without the other would put values under the
// wrong captions.
enum TCashInvoiceColumn { cicId, cicNumber, cicDate, cicBuyer, cicGross, cicPaid, cicRemaining, cicCurrency };
enum TCashPaymentColumn { cpcPosition, cpcDate, cpcAmount, cpcCurrency, cpcSource, cpcNotes };

// The order is shared with cbStatus: the constructor adds the captions in this order and
// ConfirmClick turns the combo index back into a status by position. Its bound of 3 is the length
// of this array, so the two change together.
const TVatBuyerStatus ConfirmableStatuses[] = {TVatBuyerStatus::vbsActive, TVatBuyerStatus::vbsExempt, TVatBuyerStatus::vbsNotRegistered};

// Changes the text colour on a copy of the label's palette, so the other palette roles keep their
// values. The colour is fixed at that moment, which is why ApplyColours sets it again after a
// theme change.
void SetLabelColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

// Tells whether the buyer can be checked or confirmed by a Polish tax number. A blank country
// counts as Poland, and the word "brak" in either letter case counts as no number: "5260001246"
// with a blank country passes, while "BRAK", an empty number or the country "DE" does not.
bool HasPolishTaxNumber(const TVatCashInvoice& AInvoice)
{
    const QString taxId = AInvoice.BuyerTaxId.trimmed();
    const QString country = AInvoice.BuyerCountry.trimmed().toUpper();
    return !taxId.isEmpty() && taxId.compare(QLatin1String("brak"), Qt::CaseInsensitive) != 0 &&
           (country.isEmpty() || country == QLatin1String("PL"));
}

// The function-local static is created on first use, so setting a runner does not depend on the
// initialisation order of statics in other files. It starts empty, which makes RunCashPayments
// open the real window.
TCashPaymentsRunner& PaymentsRunner()
{
    static TCashPaymentsRunner runner;
    return runner;
}

} // namespace

// Builds the two tabs and connects the grid and filter callbacks after the controls they use
// exist. No repository is known yet, so the window stays empty and its actions disabled until
// Initialize is called.
TfrmCashPayments::TfrmCashPayments(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Zapłaty - metoda kasowa"), QApplication::applicationName())
{
    // FilterChanged returns at once while this is set, so filter signals raised during
    // construction cannot start a load.
    FLoading = true;
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Zapłaty - metoda kasowa"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(820, 640);
    setMinimumSize(700, 480);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* invoicesTab = AddGroup(FTabs, QStringLiteral("Faktury"));
    TLayoutGroup* paymentsTab = AddGroup(FTabs, QStringLiteral("Zapłaty i status VAT"));

    TLayoutGroup* filters = TAppDateRangeFilter::AddPanel(invoicesTab);
    FDateFilter = new TAppDateRangeFilter(this, filters, QStringLiteral("Data wystawienia:"), drpAll);
    chkUnpaidOnly = AddCheck(filters, QStringLiteral("Tylko niezapłacone w całości"));
    FInvoiceView = AddGrid(invoicesTab, 300);
    invoicesTab->SetItemStretch(FInvoiceView, 1);
    SetupReadOnlyGrid(FInvoiceView);
    // The zero-width column carries the invoice id. SelectedInvoiceIndex and SelectInvoice find
    // invoices through it, so it has to stay even though the user does not read it.
    AddGridColumn(FInvoiceView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FInvoiceView, QStringLiteral("Numer"), TGridValueType::String, 110);
    AddGridDateColumn(FInvoiceView, QStringLiteral("Data"), 80);
    AddGridColumn(FInvoiceView, QStringLiteral("Nabywca"), TGridValueType::String, 220);
    // The captions fill cicGross, cicPaid and cicRemaining, in that order.
    for (const char16_t* caption : {u"Brutto", u"Zapłacono", u"Pozostało"})
        AddGridAmountColumn(FInvoiceView, QString::fromUtf16(caption), 90);
    AddGridColumn(FInvoiceView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    SetGridStretchColumn(FInvoiceView, cicBuyer);
    FInvoiceView->SetEmptyText(QStringLiteral("Brak faktur z metodą kasową."));

    lblInvoiceInfo = AddLabel(paymentsTab, QString(), true);
    lblInvoiceInfo->setWordWrap(true);
    TLayoutGroup* status = AddGroup(paymentsTab, QStringLiteral("Status VAT nabywcy na dzień dostawy"));
    lblBuyerStatus = AddLabel(status, QString(), true);
    lblBuyerStatus->setWordWrap(true);
    TLayoutGroup* statusRow = AddPanel(status, TLayoutDirection::Flow);
    btnCheckStatus = AddButton(statusRow, QStringLiteral("Sprawdź status VAT"), TAppIcon::aiVerify, [this] { CheckBuyerStatus(); });
    btnCheckStatus->setToolTip(QStringLiteral("Status nabywcy w Wykazie podatników VAT (MF) na dzień dostawy"));
    QStringList statuses;
    for (TVatBuyerStatus s : ConfirmableStatuses)
        statuses << VatBuyerStatusCaption(s);
    cbStatus = AddCombo(statusRow, QStringLiteral("albo potwierdź:"), statuses, 240);
    cbStatus->setCurrentIndex(0);
    edReason = AddText(statusRow, QStringLiteral("powód:"), 256, 220);
    edReason->setToolTip(QStringLiteral("Powód ręcznego potwierdzenia, np. wydruk z Wykazu VAT na dzień dostawy"));
    btnConfirm = AddButton(statusRow, QStringLiteral("Potwierdź"), TAppIcon::aiOk, [this] { ConfirmClick(); });

    TLayoutGroup* payments = AddGroup(paymentsTab, QStringLiteral("Zapłaty wybranej faktury"));
    paymentsTab->SetItemStretch(payments, 1);
    FPaymentView = AddGrid(payments, 150);
    payments->SetItemStretch(FPaymentView, 1);
    SetupReadOnlyGrid(FPaymentView);
    // Holds the payment's position counted from 1, which SelectedPaymentIndex turns back into an
    // index of the invoice's payments.
    AddGridColumn(FPaymentView, QStringLiteral("Pozycja"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FPaymentView, QStringLiteral("Data"), 80);
    AddGridAmountColumn(FPaymentView, QStringLiteral("Kwota"), 90);
    AddGridColumn(FPaymentView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FPaymentView, QStringLiteral("Źródło"), TGridValueType::String, 110);
    AddGridColumn(FPaymentView, QStringLiteral("Uwagi"), TGridValueType::String, 120);
    SetGridStretchColumn(FPaymentView, cpcNotes);
    FPaymentView->SetEmptyText(QStringLiteral("Brak zapłat faktury."));
    TLayoutGroup* fresh = AddGroup(payments, QStringLiteral("Nowa zapłata"), TLayoutDirection::Flow);
    dePaymentDate = AddDate(fresh, QStringLiteral("Data:"));
    edAmount = AddText(fresh, QStringLiteral("Kwota:"), 20, 120);
    edAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edNotes = AddText(fresh, QStringLiteral("Uwagi:"), 256, 220);
    btnAdd = AddButton(fresh, QStringLiteral("Dodaj zapłatę"), TAppIcon::aiAdd, [this] { AddPayment(); });
    btnAdd->setDefault(true);
    btnDelete = AddButton(fresh, QStringLiteral("Usuń zapłatę"), TAppIcon::aiDelete, [this] { DeleteClick(); });

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // While FSelecting is set the grid may be half filled or between two selections, so the
    // details are left alone. The code that set the flag draws them itself when it has finished.
    FInvoiceView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FSelecting)
            ShowInvoiceDetails();
    };
    FPaymentView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdatePaymentButtons(); };
    // The check box reloads without a message, while a change of the date range also reports the
    // number of invoices found.
    connect(chkUnpaidOnly, &QCheckBox::toggled, this, [this] { FilterChanged(false); });
    FDateFilter->OnChange = [this] { FilterChanged(true); };
    AddThemeListener(this, [this] { ApplyColours(); });
    SetStatus(QString());
    // With FInvoices still empty this sets the "no invoices" text, clears the amount and disables
    // the payment and status controls.
    ShowInvoiceDetails();
    FLoading = false;
}

// The listener registered in the constructor captures this, so it must be removed before the form
// is gone; a later theme change would otherwise call into a destroyed window.
TfrmCashPayments::~TfrmCashPayments() { RemoveThemeListener(this); }

// Gives null if the group's content is not a QTabWidget.
QTabWidget* TfrmCashPayments::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

// Label colours are set explicitly and do not follow the theme by themselves. The status line is
// set again with its own text and error flag so that it is redrawn in the new colours without
// losing the message.
void TfrmCashPayments::ApplyColours()
{
    ShowBuyerStatus();
    SetStatus(StatusText(), StatusIsError());
}

// Shows the window modally from the stack and returns when it is closed. The repository is kept as
// a plain pointer and is not owned, so it must outlive this call.
void TfrmCashPayments::Execute(TVatRegisterRepository* ARepository, const TCompany& ACompany, const QString& AUser)
{
    EnsureAppTheme();
    TfrmCashPayments form;
    form.Initialize(ARepository, ACompany, AUser);
    form.exec();
}

// Must run before the window can show data. The company is stored before LoadInvoices because the
// query uses its id.
void TfrmCashPayments::Initialize(TVatRegisterRepository* ARepository, const TCompany& ACompany, const QString& AUser)
{
    FRepository = ARepository;
    FCompany = ACompany;
    FUser = AUser;
    SetTitle(QStringLiteral("Zapłaty - metoda kasowa"), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    // Ticking the box emits toggled, which would load the list through FilterChanged. The flag
    // suppresses that, so the list is read once, by the call at the end.
    FLoading = true;
    chkUnpaidOnly->setChecked(true);
    FLoading = false;
    dePaymentDate->SetDate(ToQDate(Date()));
    LoadInvoices(0);
}

// The pointer leads into FInvoices and is valid until the next LoadInvoices, which clears that
// list. Methods that reload therefore copy the id, number or currency they still need beforehand.
const TVatCashInvoice* TfrmCashPayments::SelectedInvoice() const
{
    const int index = SelectedInvoiceIndex();
    return index >= 0 ? &FInvoices[static_cast<std::size_t>(index)] : nullptr;
}

// Reads the invoices again, refills the grid and tries to keep the given invoice selected; 0 means
// no preference. Without a repository the list becomes empty. Pointers from SelectedInvoice are
// invalid after this call.
void TfrmCashPayments::LoadInvoices(qint32 ASelectInvoiceId)
{
    FInvoices.clear();
    if (FRepository) {
        const TAppDateRange range = FDateFilter->Range();
        // The unpaid condition is applied by the repository, the date range here, on the issue
        // date.
        for (const TVatCashInvoice& invoice : FRepository->GetCashInvoices(FCompany.Id, chkUnpaidOnly->isChecked()))
            if (range.Contains(invoice.IssueDate))
                FInvoices.push_back(invoice);
    }
    // Filling rows can move the focus, and each move would redraw the details from a partly filled
    // grid. The flag holds that back until the final ShowInvoiceDetails.
    FSelecting = true;
    FInvoiceView->BeginUpdate();
    SetGridRowCount(FInvoiceView, static_cast<int>(FInvoices.size()));
    for (int i = 0; i < static_cast<int>(FInvoices.size()); ++i) {
        const TVatCashInvoice& v = FInvoices[static_cast<std::size_t>(i)];
        SetGridValue(FInvoiceView, i, cicId, v.InvoiceId);
        SetGridValue(FInvoiceView, i, cicNumber, v.Number);
        SetGridDate(FInvoiceView, i, cicDate, v.IssueDate);
        SetGridValue(FInvoiceView, i, cicBuyer, v.BuyerName);
        SetGridValue(FInvoiceView, i, cicGross, QVariant::fromValue(v.Gross));
        SetGridValue(FInvoiceView, i, cicPaid, QVariant::fromValue(v.Paid()));
        SetGridValue(FInvoiceView, i, cicRemaining, QVariant::fromValue(v.Remaining()));
        SetGridValue(FInvoiceView, i, cicCurrency, v.CurrencyCode);
    }
    FInvoiceView->EndUpdate();
    // The first row is the fallback when the wanted invoice is not in the new list, for instance
    // when the filters no longer admit it. With ids 7, 9 and 12, asking for 9 selects index 1,
    // asking for 8 selects index 0, and an empty list gives -1.
    int select = FInvoices.empty() ? -1 : 0;
    for (int i = 0; i < static_cast<int>(FInvoices.size()); ++i)
        if (ASelectInvoiceId != 0 && FInvoices[static_cast<std::size_t>(i)].InvoiceId == ASelectInvoiceId)
            select = i;
    // SelectInvoice puts FSelecting back as it found it, here still true, so it does not draw the
    // details. They are drawn once, after the flag is cleared below.
    SelectInvoice(select);
    FSelecting = false;
    ShowInvoiceDetails();
}

// Goes from the focused row through the id in its hidden cell to the position in FInvoices, so the
// result does not rely on grid rows and list items being in the same order. Returns -1 when no row
// is focused or the id is not in the list.
int TfrmCashPayments::SelectedInvoiceIndex() const
{
    const int record = FocusedGridRow(FInvoiceView);
    if (record < 0)
        return -1;
    const int id = GetGridValue(FInvoiceView, record, cicId).toInt();
    for (int i = 0; i < static_cast<int>(FInvoices.size()); ++i)
        if (FInvoices[static_cast<std::size_t>(i)].InvoiceId == id)
            return i;
    return -1;
}

// Moves the grid to an invoice given by its index in FInvoices; an index out of range clears the
// selection instead. The previous FSelecting is restored rather than set to false, so a call from
// within LoadInvoices does not end its suppression early. Called on its own, it draws the details
// itself.
void TfrmCashPayments::SelectInvoice(int AIndex)
{
    const bool selecting = FSelecting;
    FSelecting = true;
    if (AIndex >= 0 && AIndex < static_cast<int>(FInvoices.size()))
        LocateGridRow(FInvoiceView, FInvoices[static_cast<std::size_t>(AIndex)].InvoiceId, cicId);
    else
        FInvoiceView->ClearSelection();
    FSelecting = selecting;
    if (!FSelecting)
        ShowInvoiceDetails();
}

// Converts the 1-based position in the focused row to an index of the selected invoice's payments.
// Position 3 gives index 2, and if the invoice has just two payments the result is -1.
int TfrmCashPayments::SelectedPaymentIndex() const
{
    const TVatCashInvoice* invoice = SelectedInvoice();
    const int record = FocusedGridRow(FPaymentView);
    if (!invoice || record < 0)
        return -1;
    const int position = GetGridValue(FPaymentView, record, cpcPosition).toInt() - 1;
    return position >= 0 && position < static_cast<int>(invoice->Payments.size()) ? position : -1;
}

// The grid stores positions from 1, hence the added one. The buttons are refreshed here too, so
// they are right even if the focused row did not change.
void TfrmCashPayments::SelectPayment(int AIndex)
{
    LocateGridRow(FPaymentView, AIndex + 1, cpcPosition);
    UpdatePaymentButtons();
}

// A payment not taken from the invoice is described by the user who entered it, or by a general
// word when CreatedBy is empty.
QString TfrmCashPayments::PaymentSource(const TVatInvoicePayment& APayment)
{
    if (APayment.Source == TVatPaymentSource::vpsInvoice)
        return QStringLiteral("z faktury");
    return APayment.CreatedBy.isEmpty() ? QStringLiteral("zarejestrowana") : QStringLiteral("zarejestrował ") + APayment.CreatedBy;
}

// Describes the register's latest recalculation, so it must be called after the change it reports.
// The text starts with a space, and so does each warning, because callers append it to their own
// message. Empty without a repository.
QString TfrmCashPayments::RefreshText() const
{
    if (!FRepository)
        return QString();
    const TVatRegisterImportResult& r = FRepository->LastRefresh();
    QString text = QStringLiteral(" Ewidencja VAT przeliczona: ") + ImportResultSummary(r);
    for (const QString& warning : r.Warnings)
        text += u' ' + warning;
    return text;
}

// Redraws all that depends on the focused invoice: its payments, the info text, the proposed
// amount, the buyer's status and the buttons. Without an invoice the same path empties them.
void TfrmCashPayments::ShowInvoiceDetails()
{
    const TVatCashInvoice* invoice = SelectedInvoice();
    FPaymentView->BeginUpdate();
    const int count = invoice ? static_cast<int>(invoice->Payments.size()) : 0;
    SetGridRowCount(FPaymentView, count);
    for (int i = 0; i < count; ++i) {
        const TVatInvoicePayment& p = invoice->Payments[static_cast<std::size_t>(i)];
        SetGridValue(FPaymentView, i, cpcPosition, i + 1);
        SetGridDate(FPaymentView, i, cpcDate, p.PaymentDate);
        SetGridValue(FPaymentView, i, cpcAmount, QVariant::fromValue(p.Amount));
        SetGridValue(FPaymentView, i, cpcCurrency, invoice->CurrencyCode);
        SetGridValue(FPaymentView, i, cpcSource, PaymentSource(p));
        // Notes are shown just for payments entered in the register; for those taken from the
        // invoice the cell stays blank.
        SetGridValue(FPaymentView, i, cpcNotes, p.Source == TVatPaymentSource::vpsRegister ? p.Notes : QString());
    }
    FPaymentView->EndUpdate();
    if (count > 0)
        FPaymentView->FocusRecord(0);
    if (invoice) {
        QString text = Format(QStringLiteral("Faktura %s: brutto %s %s, pozostało %s %s."), invoice->Number, FormatVatAmount(invoice->Gross),
                              invoice->CurrencyCode, FormatVatAmount(invoice->Remaining()), invoice->CurrencyCode);
        // DateOf drops the time of day, so adding 180 counts whole days: a supply on 5 March 2026
        // gives 1 September 2026. The sentence is left out for a buyer whom BuyerIsVatPayer
        // accepts.
        if (!invoice->BuyerIsVatPayer())
            text += Format(QStringLiteral(" VAT od niezapłaconej części najpóźniej %s (180. dzień od dostawy) - nabywca nie jest "
                                          "potwierdzonym czynnym podatnikiem VAT."),
                           DateToText(DateOf(invoice->SupplyDate()) + 180));
        lblInvoiceInfo->setText(text);
        // Proposes the whole unpaid part as the next payment, replacing what was typed. With 230
        // remaining the field shows 230, and with zero or less it is empty.
        edAmount->setText(invoice->Remaining() > Currency() ? FormatVatAmount(invoice->Remaining()) : QString());
    } else {
        lblInvoiceInfo->setText(chkUnpaidOnly->isChecked() ? QStringLiteral("Brak niezapłaconych faktur z metodą kasową.")
                                                           : QStringLiteral("Brak faktur z metodą kasową."));
        edAmount->clear();
    }
    ShowBuyerStatus();
    UpdatePaymentButtons();
}

// Shows the buyer's status and decides which of its controls can be used. They need a selected
// invoice, a Polish tax number and the edit right.
void TfrmCashPayments::ShowBuyerStatus()
{
    const TVatCashInvoice* invoice = SelectedInvoice();
    lblBuyerStatus->setText(invoice ? invoice->BuyerStatus.Text() : QString());
    // The warning colour marks a selected invoice whose buyer status is still unknown; having no
    // invoice is not a warning.
    SetLabelColour(lblBuyerStatus, !invoice || invoice->BuyerStatus.IsKnown() ? NormalTextColor() : WarningTextColor());
    // The buyer's status is changed with the register's edit right, which the register asks again.
    const bool polish = invoice && HasPolishTaxNumber(*invoice) && SessionHasRight(QStringLiteral("JPK_VAT"), upEdit);
    // Asking the registry also needs a status checker in the repository. Confirming by hand does
    // not, so it stays available when there is none.
    SetControlEnabled(btnCheckStatus, polish && FRepository && FRepository->BuyerStatusChecker());
    SetControlEnabled(cbStatus, polish);
    SetControlEnabled(edReason, polish);
    SetControlEnabled(btnConfirm, polish);
}

// Adding needs an unpaid part and the add right. Deleting needs the delete right and a focused
// payment that was entered in the register, the same limit on the source that DeletePayment checks
// again.
void TfrmCashPayments::UpdatePaymentButtons()
{
    const TVatCashInvoice* invoice = SelectedInvoice();
    SetControlEnabled(btnAdd, invoice && invoice->Remaining() > Currency() && SessionHasRight(QStringLiteral("JPK_VAT"), upAdd));
    const int payment = SelectedPaymentIndex();
    // The test for payment >= 0 must stay before the source is read: && stops there, so the
    // payments are not indexed with -1.
    SetControlEnabled(btnDelete, invoice && payment >= 0 && SessionHasRight(QStringLiteral("JPK_VAT"), upDelete) &&
                                     invoice->Payments[static_cast<std::size_t>(payment)].Source == TVatPaymentSource::vpsRegister);
}

namespace {

// Shared by both ways in which CheckBuyerStatus can learn that the user stopped the exchange.
QString CancelledText(const QString& ANumber)
{
    return QStringLiteral("Przerwano sprawdzanie statusu VAT - status faktury ") + ANumber + QStringLiteral(" nie zmienił się.");
}

} // namespace

// Asks the repository to check the buyer of the selected invoice and returns true when it got an
// answer and the list was reloaded. The exceptions handled below end as a message in the status
// line and false, with the list left as it was.
bool TfrmCashPayments::CheckBuyerStatus()
{
    const TVatCashInvoice* invoice = SelectedInvoice();
    if (!invoice || !FRepository)
        return false;
    // Copied now because LoadInvoices clears the list that invoice points into, while the messages
    // still need the number.
    const qint32 id = invoice->InvoiceId;
    const QString number = invoice->Number;
    // Declared outside the try block so that the handlers can still ask it whether the user
    // cancelled.
    TAppNetworkScope network(QStringLiteral("Status VAT nabywcy"), QStringLiteral("Sprawdzanie statusu VAT nabywcy faktury ") + number + QStringLiteral("..."),
                             QStringLiteral("Wykaz podatników VAT"));
    try {
        const TVatBuyerStatusCheck check = FRepository->CheckBuyerStatus(id, FUser);
        LoadInvoices(id);
        SetStatus(Format(QStringLiteral("Faktura %s: %s"), number, check.Text()) + RefreshText());
        return true;
    } catch (const ENetCancelled&) {
        SetStatus(CancelledText(number), true);
    } catch (const EVatRegisterError& e) {
        // The registry reports a stopped exchange as an unanswered one.
        SetStatus(network.Cancelled() ? CancelledText(number) : e.Message() + QStringLiteral(" Możesz potwierdzić status ręcznie (z powodem)."), true);
    } catch (const ECompanyError& e) {
        SetStatus(e.Message(), true);
    } catch (const ESessionRights& e) {
        SetStatus(e.Message(), true);
    }
    return false;
}

// The demand for a reason is made here; ConfirmBuyerStatus passes on whatever text it is given.
void TfrmCashPayments::ConfirmClick()
{
    if (edReason->text().trimmed().isEmpty()) {
        SetStatus(QStringLiteral("Podaj powód ręcznego potwierdzenia statusu (np. wydruk z Wykazu VAT na dzień dostawy)."), true);
        FocusControl(edReason);
        return;
    }
    const int index = cbStatus->currentIndex();
    // The combo index selects the status by position, so index 1 means vbsExempt.
    ConfirmBuyerStatus(ConfirmableStatuses[index >= 0 && index < 3 ? index : 0], edReason->text());
}

// Writes a status chosen by hand for the selected invoice. The listed exception types are left to
// CatchToStatus, and the lambda returns true once the change is stored and shown.
bool TfrmCashPayments::ConfirmBuyerStatus(TVatBuyerStatus AStatus, const QString& AReason)
{
    const TVatCashInvoice* invoice = SelectedInvoice();
    if (!invoice || !FRepository)
        return false;
    const qint32 id = invoice->InvoiceId;
    const QString number = invoice->Number;
    return CatchToStatus<EVatRegisterError, ECompanyError, ESessionRights>(*this, [&] {
        const TVatBuyerStatusCheck check = FRepository->ConfirmBuyerStatus(id, AStatus, AReason, FUser);
        // Cleared after the repository has accepted the change, so a refused confirmation keeps
        // the typed reason for another try.
        edReason->clear();
        LoadInvoices(id);
        SetStatus(Format(QStringLiteral("Faktura %s: %s"), number, check.Text()) + RefreshText());
        return true;
    });
}

// Checks the invoice, the amount and the date in that order and stops at the first problem, before
// the repository is touched. A zero amount is refused just like text that is not an amount.
bool TfrmCashPayments::AddPayment()
{
    const TVatCashInvoice* invoice = SelectedInvoice();
    if (!invoice || !FRepository) {
        SetStatus(QStringLiteral("Wybierz fakturę."), true);
        return false;
    }
    Currency amount;
    if (!TryParseVatAmount(edAmount->text(), amount, true) || amount.IsZero()) {
        SetStatus(QStringLiteral("Podaj kwotę zapłaty (liczba dodatnia, najwyżej grosze)."), true);
        FocusControl(edAmount);
        return false;
    }
    // A mistyped date would otherwise reach the register as no date.
    if (!CheckDateFields())
        return false;
    TVatInvoicePayment payment;
    payment.InvoiceId = invoice->InvoiceId;
    const QDate date = dePaymentDate->Date();
    // An invalid QDate becomes 0; a valid one is reduced to the whole day.
    payment.PaymentDate = date.isValid() ? DateOf(DateTimeFromQDate(date)) : 0;
    payment.Amount = amount;
    payment.Notes = edNotes->text();
    // These copies serve the lambda after LoadInvoices, when invoice no longer points to a valid
    // item.
    const qint32 id = invoice->InvoiceId;
    const QString number = invoice->Number;
    const QString currency = invoice->CurrencyCode;
    return CatchToStatus<EVatRegisterError, ECompanyError, ESessionRights>(*this, [&] {
        FRepository->AddPayment(payment, FUser);
        // The amount needs no clearing here, because LoadInvoices ends in ShowInvoiceDetails,
        // which puts the new remaining amount in the field. The notes are not touched there, so
        // they are emptied by hand, and after the save so that a failure keeps them.
        edNotes->clear();
        LoadInvoices(id);
        SetStatus(Format(QStringLiteral("Zapisano zapłatę %s %s faktury %s."), FormatVatAmount(amount), currency, number) + RefreshText());
        return true;
    });
}

// Takes the index before asking and passes that same payment on. The question is asked here, so a
// direct call of DeletePayment deletes without one.
void TfrmCashPayments::DeleteClick()
{
    const int payment = SelectedPaymentIndex();
    if (payment < 0)
        return;
    if (Confirm(QStringLiteral("Usunąć zaznaczoną zapłatę?"), QString(), false, QStringLiteral("Usuń")))
        DeletePayment(payment);
}

// Deletes a payment of the selected invoice by its index. A missing invoice or repository, or an
// index out of range, gives false without a message; a payment taken from the invoice is refused
// with one.
bool TfrmCashPayments::DeletePayment(int AIndex)
{
    const TVatCashInvoice* invoice = SelectedInvoice();
    if (!invoice || !FRepository || AIndex < 0 || AIndex >= static_cast<int>(invoice->Payments.size()))
        return false;
    const TVatInvoicePayment& payment = invoice->Payments[static_cast<std::size_t>(AIndex)];
    if (payment.Source == TVatPaymentSource::vpsInvoice) {
        SetStatus(QStringLiteral("Zapłaty wykazanej na fakturze nie można usunąć."), true);
        return false;
    }
    const qint32 id = invoice->InvoiceId;
    return CatchToStatus<EVatRegisterError, ECompanyError, ESessionRights>(*this, [&] {
        // payment refers to an item inside FInvoices, so its id must be used before LoadInvoices
        // clears the list.
        FRepository->DeletePayment(payment.Id);
        LoadInvoices(id);
        SetStatus(QStringLiteral("Usunięto zapłatę.") + RefreshText());
        return true;
    });
}

// Reloads for the changed filters while keeping the selected invoice if it is still listed. The id
// is passed by value, so it survives the clearing of the list.
void TfrmCashPayments::FilterChanged(bool AReport)
{
    if (FLoading || !FRepository)
        return;
    const TVatCashInvoice* invoice = SelectedInvoice();
    LoadInvoices(invoice ? invoice->InvoiceId : 0);
    if (AReport)
        SetStatus(Format(QStringLiteral("Faktury: %d (data wystawienia: %s)."), static_cast<int>(FInvoices.size()), FDateFilter->Range().Text()));
}

void SetCashPaymentsRunner(TCashPaymentsRunner ARunner) { PaymentsRunner() = std::move(ARunner); }

// Hands the same arguments to the runner if one is set, otherwise opens the modal window.
void RunCashPayments(TVatRegisterRepository* ARepository, const TCompany& ACompany, const QString& AUser)
{
    if (PaymentsRunner())
        PaymentsRunner()(ARepository, ACompany, AUser);
    else
        TfrmCashPayments::Execute(ARepository, ACompany, AUser);
}
