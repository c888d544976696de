/*
 * Shows the bad-debt report in a window and records its corrections in the VAT register.
 * LoadReport gathers the overdue invoices, builds FReport, reads the buyers' surpluses and fills
 * both tabs: the candidates for a decrease, and the invoices paid after one was recorded. FShown
 * and FRecoveries run parallel to the rows of their grids, so a focused row doubles as an index
 * into them. Recording goes through a confirmation, then the register, and then refreshes the
 * affected list. The register is optional: without it the report still works, but nothing can be
 * recorded.
 */
#include "finance/settlements/uBadDebtsForm.h"

#include "contractors/uContractor.h"
#include "db/uLogger.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QLabel>
#include <QPushButton>
#include <QMultiHash>
#include <QSet>

namespace {

const QString kBadDebtsTitle = QStringLiteral("Ulga na złe długi");
const QString kBadDebtNoRegister = QStringLiteral("Ewidencja VAT jest niedostępna w tym oknie.");
const QString kBadDebtConditions = QStringLiteral(
    "Potwierdź warunki art. 89a ust. 2: należność nie została uregulowana ani zbyta, a dłużnik w dniu poprzedzającym złożenie JPK nie "
    "jest w trakcie postępowania restrukturyzacyjnego, upadłościowego ani w likwidacji.");

// The grids are filled by these indexes, so their order has to match the AddGridColumn calls in
// the constructor. A column inserted in one place only would shift the values under the wrong
// headings.
enum TBadDebtColumn {
    bdcNumber, bdcBuyer, bdcTaxId, bdcIssued, bdcDue, bdcDay90, bdcPeriod, bdcOutstanding, bdcNet, bdcVat, bdcStatus, bdcRegister, bdcNotes
};
enum TBadDebtRecoveryColumn { brcNumber, brcBuyer, brcCorrection, brcPayment, brcPeriod, brcPaid, brcBase, brcVat, brcRegister };

// The program's own exceptions carry their text as a QString; other standard exceptions give
// bytes, which are read as UTF-8.
QString BadDebtErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

int BadDebtYearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

int BadDebtMonthOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return m;
}

// Identifies a buyer when counting distinct ones. Dashes and spaces are dropped, so "12-34 5" and
// "12345" give the same key, NIP:12345. Without a tax number the upper-cased name serves, and the
// prefixes keep a name from matching a number.
QString BadDebtBuyerKey(const TBadDebtCandidate& ACandidate)
{
    QString tax = ACandidate.Invoice.BuyerTaxId.trimmed();
    tax.remove(u'-');
    tax.remove(u' ');
    if (!tax.isEmpty())
        return QStringLiteral("NIP:") + tax;
    return QStringLiteral("NAZWA:") + QLocale().toUpper(ACandidate.Invoice.BuyerName.trimmed());
}

} // namespace

// Builds the controls only; no data is read until Initialize supplies the repository. Until then
// LoadReport returns at once and the filter's handler does nothing, so signals raised meanwhile
// are harmless.
TfrmBadDebts::TfrmBadDebts(QWidget* AOwner) : TAppCodeForm(AOwner, kBadDebtsTitle)
{
    EnsureAppTheme();
    setWindowTitle(kBadDebtsTitle);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FAsOf = AddDate(top, QStringLiteral("Na dzień:"));
    FFilter = AddCombo(top, QStringLiteral("Pokaż:"), {QStringLiteral("wszystkie"), QStringLiteral("do korekty"), QStringLiteral("przed upływem 90 dni")},
                       180);
    FFilter->setCurrentIndex(0);
    AddButton(top, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] {
        if (!FLoading)
            LoadReport();
    });
    AddButton(top, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    TLayoutGroup* candidates = AddGroup(tabs, QStringLiteral("Faktury do korekty (art. 89a ust. 1)"));
    TLayoutGroup* buttons = AddPanel(candidates, TLayoutDirection::Horizontal);
    // The row is looked up at the moment of the click, since the focus and the list change after
    // the button is created.
    FRecordButton = AddButton(buttons, QStringLiteral("Zapisz korektę w ewidencji VAT"), TAppIcon::aiSave, [this] { RecordCorrection(FocusedIndex()); });
    FRecordAllButton = AddButton(buttons, QStringLiteral("Zapisz wszystkie do korekty"), TAppIcon::aiOkAll, [this] { RecordAllCorrections(); });
    FSummary = AddLabel(candidates, QString(), true);
    FSummary->setWordWrap(true);
    FView = AddGrid(candidates, 300);
    candidates->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    // The columns are added in the order of TBadDebtColumn.
    AddGridColumn(FView, QStringLiteral("Faktura"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Nabywca"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("NIP"), TGridValueType::String, 95);
    AddGridDateColumn(FView, QStringLiteral("Wystawiona"), 80);
    AddGridDateColumn(FView, QStringLiteral("Termin"), 80);
    AddGridDateColumn(FView, QStringLiteral("90. dzień"), 80);
    AddGridMonthColumn(FView, QStringLiteral("Okres korekty"), 80);
    AddGridAmountColumn(FView, QStringLiteral("Niezapłacone"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Podstawa (P_68)"), 100);
    AddGridAmountColumn(FView, QStringLiteral("VAT (P_69)"), 90);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 140);
    AddGridColumn(FView, QStringLiteral("Ewidencja VAT"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 220);
    SetGridStretchColumn(FView, bdcNotes);
    AddLabel(candidates,
             QStringLiteral("Program nie wie, czy dłużnik jest w upadłości, restrukturyzacji lub likwidacji ani czy należność zbyto - sprawdź to "
                            "przed zapisem korekty (art. 89a ust. 2). Korekta trafia do ewidencji VAT okresu 90. dnia."),
             true)
        ->setWordWrap(true);

    TLayoutGroup* recoveries = AddGroup(tabs, QStringLiteral("Zapłacone po korekcie (art. 89a ust. 4)"));
    AddLabel(recoveries, QStringLiteral("Faktury z korektą w ewidencji VAT zapłacone po 90. dniu - zwiększenie podstawy i podatku w okresie wpłaty."), true)
        ->setWordWrap(true);
    FIncreaseButton = AddButton(recoveries, QStringLiteral("Zapisz zwiększenie w ewidencji VAT"), TAppIcon::aiSave,
                                [this] { RecordIncrease(FocusedGridRow(FRecoveryView)); });
    FRecoveryView = AddGrid(recoveries, 300);
    recoveries->SetItemStretch(FRecoveryView, 1);
    SetupReadOnlyGrid(FRecoveryView);
    // The same holds here for TBadDebtRecoveryColumn.
    AddGridColumn(FRecoveryView, QStringLiteral("Faktura"), TGridValueType::String, 120);
    AddGridColumn(FRecoveryView, QStringLiteral("Nabywca"), TGridValueType::String, 200);
    AddGridMonthColumn(FRecoveryView, QStringLiteral("Korekta za"), 80);
    AddGridDateColumn(FRecoveryView, QStringLiteral("Zapłata"), 80);
    AddGridMonthColumn(FRecoveryView, QStringLiteral("Okres zwiększenia"), 90);
    AddGridAmountColumn(FRecoveryView, QStringLiteral("Wpłaty"), 100);
    AddGridAmountColumn(FRecoveryView, QStringLiteral("Podstawa +"), 100);
    AddGridAmountColumn(FRecoveryView, QStringLiteral("VAT +"), 90);
    AddGridColumn(FRecoveryView, QStringLiteral("Ewidencja VAT"), TGridValueType::String, 120);
    SetGridStretchColumn(FRecoveryView, brcBuyer);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The filter only picks from the report already in memory, so the invoices are not read again.
    // A new date, handled below, changes what is overdue and needs a full reload.
    connect(FFilter, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!FLoading && FInvoices)
            ShowCandidates();
    });
    connect(FAsOf, &TDateEdit::DateChanged, this, [this](const QDate&) {
        if (!FLoading)
            LoadReport();
    });
    // The question and the printout go through function members, so the recording and printing
    // methods do not depend on a particular dialog and either can be replaced after construction.
    FConfirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, kBadDebtsTitle, false, QStringLiteral("Zapisz korektę")); };
    FPrinter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    resize(1150, 720);
}

TfrmBadDebts::~TfrmBadDebts() = default;

// The register has to be set before Initialize, because Initialize already loads the report, and
// with it the register column and the list of recoveries. The call returns when the window is
// closed.
void TfrmBadDebts::Execute(TInvoiceRepository* AInvoices, const TCompany& ACompany, TDateTime AAsOf, TVatRegisterRepository* AVatRegister)
{
    EnsureAppTheme();
    TfrmBadDebts form(nullptr);
    form.FVatRegister = AVatRegister;
    form.Initialize(AInvoices, ACompany, AAsOf);
    form.exec();
}

QWidget* TfrmBadDebts::InitialFocus() { return FView; }

// Throws without an invoice repository, as nothing here can work without one. A report date that
// is not positive means today.
void TfrmBadDebts::Initialize(TInvoiceRepository* AInvoices, const TCompany& ACompany, TDateTime AAsOf)
{
    if (!AInvoices)
        throw EArgumentNilException(QStringLiteral("Ulga na złe długi wymaga repozytorium faktur."));
    FInvoices = AInvoices;
    FCompany = ACompany;
    SetTitle(kBadDebtsTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    // Setting the date raises DateChanged, whose handler would load the report. The flag holds
    // that back, so the report is loaded once, by the explicit call below.
    FLoading = true;
    FAsOf->SetDate(ToQDate(AAsOf > 0 ? DateOf(AAsOf) : Date()));
    FLoading = false;
    LoadReport();
}

QString TfrmBadDebts::SummaryText() const { return FSummary->text(); }

// Picks the overdue invoices from the light list first and loads in full only those that pass,
// because the VAT rows needed for the correction come from the full invoice.
TBadDebtInvoices TfrmBadDebts::GatherInvoices(TDateTime ADay)
{
    TBadDebtInvoices list;
    const TDateTime day = DateOf(ADay);
    QList<TInvoiceListItem> overdue;
    QList<int> ids;
    // The conditions repeat those of Build where the list allows it, including that an invoice due
    // on the day itself is not overdue. Only issued invoices are taken; Build does not know the
    // state and could not filter on it.
    for (const TInvoiceListItem& row : FInvoices->List(TInvoiceListFilter())) {
        if (row.State != TInvoiceState::isIssued || row.DueDate <= 0 || row.Outstanding <= Currency() || row.AmountDue <= Currency()
            || day <= DateOf(row.DueDate))
            continue;
        overdue.append(row);
        ids.append(row.Id);
    }
    // The overdue invoices in batches: one by one, each with its children, took most of the report's time.
    const QList<TInvoice> invoices = FInvoices->LoadMany(ids);
    // The index pairs a full invoice with its list row, so both lists have to hold the same
    // invoices in the same order. That is why overdue and ids are filled together above. The
    // outstanding amount and the due date come from the list row, the rates from the full invoice.
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        // Invoices marked as cash method are left out here, after loading, as the mark is read
        // from the full invoice.
        if (invoices[i].CashMethod)
            continue;
        AddBadDebtInvoice(list, BadDebtInvoiceOf(invoices[i], overdue[i].Outstanding, overdue[i].DueDate));
    }
    return list;
}

// Surpluses only add warnings to the report, so a failure to read them is logged and leaves the
// list empty instead of stopping the report. The list also stays empty when there is an active
// settlement source for the day or no surplus source at all.
void TfrmBadDebts::LoadSurpluses(TDateTime ADay)
{
    FSurpluses.clear();
    try {
        if (ActiveSettlementSource(&FInvoices->Connection(), FCompany.Id, ADay))
            return;
        if (std::shared_ptr<ISettlementSurplusSource> source = SurplusSourceFor(&FInvoices->Connection()))
            FSurpluses = SurplusesOfSide(source->GetSurpluses(FCompany.Id, ADay), true);
    } catch (const std::exception& e) {
        FSurpluses.clear();
        LogWarning(Format(QStringLiteral("Ulga na złe długi - nie odczytano nadpłat kontrahentów (firma %s): %s"), FCompany.ShortName, BadDebtErrorText(e)));
    }
}

// The order matters: the surpluses have to be read before ShowCandidates, which puts them into the
// notes and the summary. An invalid date in the editor falls back to today.
void TfrmBadDebts::LoadReport()
{
    if (!FInvoices)
        return;
    try {
        const TDateTime day = FAsOf->Date().isValid() ? DateTimeFromQDate(FAsOf->Date()) : Date();
        FReport = TBadDebtBuilder::Build(GatherInvoices(day), day);
        LoadSurpluses(day);
        ShowCandidates();
        GatherRecoveries();
        SetStatus(FReport.Summary(), false);
    } catch (const std::exception& e) {
        SetStatus(BadDebtErrorText(e), true);
    }
}

// An empty text means that the buyer has no surplus; the notes, the buyer count and both recording
// methods rely on that.
QString TfrmBadDebts::SurplusAmounts(const TBadDebtCandidate& ACandidate) const
{
    return SurplusAmountsText(SurplusesOfParty(FSurpluses, ACandidate.Invoice.BuyerTaxId, ACandidate.Invoice.BuyerName));
}

QString TfrmBadDebts::NotesText(const TBadDebtCandidate& ACandidate) const
{
    const QString amounts = SurplusAmounts(ACandidate);
    return amounts.isEmpty() ? QString() : QStringLiteral("nadpłata nabywcy ") + amounts + QStringLiteral(" - rozlicz przed korektą");
}

// Counts buyers, not invoices: three overdue invoices of one buyer with a surplus add 1. It runs
// over the whole report, so the filter does not change the number.
int TfrmBadDebts::BuyersWithSurplus() const
{
    if (FSurpluses.isEmpty())
        return 0;
    QSet<QString> keys;
    for (const TBadDebtCandidate& c : FReport.Candidates)
        if (!SurplusAmounts(c).isEmpty())
            keys.insert(BadDebtBuyerKey(c));
    return static_cast<int>(keys.size());
}

// Looks the correction up by invoice number and due date. An empty result stands for "not
// recorded", but also for no register or one that could not be read. RecordAllCorrections takes an
// empty result as a correction still to be made.
QString TfrmBadDebts::RegisterState(const TBadDebtCandidate& ACandidate)
{
    if (!FVatRegister)
        return QString();
    try {
        TVatRegisterEntry entry;
        if (FVatRegister->FindBadDebtCorrection(FCompany.Id, ACandidate.Invoice.Number, ACandidate.Invoice.DueDate, entry))
            return QStringLiteral("zapisana (") + entry.PeriodText() + u')';
    } catch (const std::exception&) {
        // An unreadable register only leaves the column empty; recording reports its own error.
    }
    return QString();
}

// Rebuilds FShown and the grid together, which keeps a grid row usable as an index. It also asks
// the register about each shown invoice, so calling it after recording is enough to refresh that
// column.
void TfrmBadDebts::ShowCandidates()
{
    FShown.clear();
    const int filter = FFilter->currentIndex();
    // The positions are those of the combo box: 0 for all, 1 for eligible, 2 for waiting. Expired
    // invoices therefore appear only under the first, which also applies when nothing is selected.
    for (const TBadDebtCandidate& c : FReport.Candidates)
        if (filter <= 0 || (filter == 1 && c.Status == TBadDebtStatus::bdsEligible) || (filter == 2 && c.Status == TBadDebtStatus::bdsWaiting))
            AddBadDebtCandidate(FShown, c);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FShown.size()));
    for (int i = 0; i < FShown.size(); ++i) {
        const TBadDebtCandidate& c = FShown[i];
        SetGridValue(FView, i, bdcNumber, c.Invoice.Number);
        SetGridValue(FView, i, bdcBuyer, c.Invoice.BuyerName);
        SetGridValue(FView, i, bdcTaxId, DisplayTaxId(QString(), c.Invoice.BuyerTaxId));
        SetGridDate(FView, i, bdcIssued, c.Invoice.IssueDate);
        SetGridDate(FView, i, bdcDue, c.Invoice.DueDate);
        SetGridDate(FView, i, bdcDay90, c.Day90);
        SetGridMonth(FView, i, bdcPeriod, c.PeriodYear, c.PeriodMonth);
        SetGridValue(FView, i, bdcOutstanding, QVariant::fromValue(c.Invoice.Outstanding));
        SetGridValue(FView, i, bdcNet, QVariant::fromValue(c.NetCorrection));
        SetGridValue(FView, i, bdcVat, QVariant::fromValue(c.VatCorrection));
        SetGridValue(FView, i, bdcStatus, BadDebtStatusName(c.Status));
        SetGridValue(FView, i, bdcRegister, RegisterState(c));
        SetGridValue(FView, i, bdcNotes, NotesText(c));
    }
    FView->EndUpdate();
    Currency net, vat;
    const int year = BadDebtYearOf(FReport.AsOf), month = BadDebtMonthOf(FReport.AsOf);
    // Adds the totals of the month of the report date to the overall ones. For a report as of 15
    // April 2024 these are the eligible candidates whose 90th day falls in 04.2024. Both parts
    // cover the whole report, not just the rows shown.
    FReport.PeriodTotals(year, month, net, vat);
    QString summary = FReport.Summary() + Format(QStringLiteral(" W okresie %.2d.%d: podstawa %s, VAT %s."), month, year, PrintAmount(net), PrintAmount(vat));
    const int buyers = BuyersWithSurplus();
    if (buyers > 0)
        summary += Format(QStringLiteral(" Nabywcy z nierozliczoną nadpłatą: %d (kolumna „Uwagi”)."), buyers);
    FSummary->setText(summary);
}

// Links the decreases in the register to their invoices and payments, and has BadDebtRecoveries
// work out the increases. The entries read hold both decreases and increases: a due date marks the
// ones to process, a payment date the increases already made. Without a register or entries the
// list is just emptied.
void TfrmBadDebts::GatherRecoveries()
{
    FRecoveries.clear();
    try {
        if (FVatRegister) {
            const TVatRegisterEntries entries = FVatRegister->GetBadDebtCorrections(FCompany.Id);
            if (!entries.empty()) {
                const TInvoiceListItems rows = FInvoices->List(TInvoiceListFilter());
                // Issued rows by number, in list order, so that each decrease finds its invoice without a scan.
                QMultiHash<QString, int> byNumber;
                // QMultiHash returns the values of a key with the latest inserted first, so the
                // rows go in from last to first to come out in list order.
                for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
                    if (rows[i].State == TInvoiceState::isIssued)
                        byNumber.insert(rows[i].Number.toCaseFolded(), i);
                // Each decrease with its invoice, then the payments of those invoices in a few reads.
                QList<QPair<const TVatRegisterEntry*, const TInvoiceListItem*>> decreases;
                QList<int> ids;
                for (const TVatRegisterEntry& e : entries) {
                    if (e.Correction89aDueDate <= 0)
                        continue;
                    // Several issued invoices can share a number, so the buyer's tax number
                    // decides between them and the first match wins. A decrease without a tax
                    // number takes the first invoice with its number.
                    for (auto it = byNumber.constFind(e.DocumentNumber.toCaseFolded()); it != byNumber.cend() && it.key() == e.DocumentNumber.toCaseFolded(); ++it) {
                        const TInvoiceListItem& row = rows[it.value()];
                        if (e.CounterpartyTaxId.isEmpty() || row.BuyerTaxId.compare(e.CounterpartyTaxId, Qt::CaseInsensitive) == 0) {
                            // These are pointers into entries and rows, so neither list may be
                            // changed or go out of scope before the loop over the decreases below
                            // has finished.
                            decreases.append({&e, &row});
                            ids.append(row.Id);
                            break;
                        }
                    }
                }
                // The increases already recorded, by number, year and month.
                QSet<QString> recorded;
                // The key holds number, year and month because BadDebtRecoveries gives at most one
                // recovery per month. An increase for FV/1 in May 2024 becomes fv/1|2024|5, and
                // the lookup below has to build its key the same way.
                for (const TVatRegisterEntry& inc : entries)
                    if (inc.Correction89aPaymentDate > 0)
                        recorded.insert(inc.DocumentNumber.toCaseFolded() + u'|' + QString::number(inc.Year) + u'|' + QString::number(inc.Month));
                const QHash<int, TInvoiceReceivedPayments> paymentsOf = FInvoices->GetPaymentsMany(ids);
                for (const auto& [e, found] : std::as_const(decreases)) {
                    TInterestPayments payments;
                    for (const TInvoiceReceivedPayment& p : paymentsOf.value(found->Id))
                        payments.append(TInterestPayment{p.PaymentDate, p.Amount});
                    // Taken by value, so that the Recorded mark can be set before the recovery is
                    // stored. Recorded ones stay in the list and are shown as such, and
                    // RecordIncrease refuses them.
                    for (TBadDebtRecovery r : BadDebtRecoveries(*e, found->Id, found->AmountDue, payments)) {
                        if (recorded.contains(r.Number.toCaseFolded() + u'|' + QString::number(r.PaymentYear) + u'|' + QString::number(r.PaymentMonth)))
                            r.Recorded = true;
                        AddBadDebtRecovery(FRecoveries, r);
                    }
                }
            }
        }
    } catch (const std::exception& e) {
        SetStatus(BadDebtErrorText(e), true);
    }
    // Runs after a failure too, so the grid always matches FRecoveries and no row from an earlier
    // load remains on screen.
    ShowRecoveries();
}

// One row per entry in the order of FRecoveries, without a filter, which is why the button can
// pass the focused row straight to RecordIncrease.
void TfrmBadDebts::ShowRecoveries()
{
    FRecoveryView->BeginUpdate();
    SetGridRowCount(FRecoveryView, static_cast<int>(FRecoveries.size()));
    for (int i = 0; i < FRecoveries.size(); ++i) {
        const TBadDebtRecovery& r = FRecoveries[i];
        SetGridValue(FRecoveryView, i, brcNumber, r.Number);
        SetGridValue(FRecoveryView, i, brcBuyer, r.BuyerName);
        SetGridMonth(FRecoveryView, i, brcCorrection, r.CorrectionYear, r.CorrectionMonth);
        SetGridDate(FRecoveryView, i, brcPayment, r.PaymentDate);
        SetGridMonth(FRecoveryView, i, brcPeriod, r.PaymentYear, r.PaymentMonth);
        SetGridValue(FRecoveryView, i, brcPaid, QVariant::fromValue(r.Paid));
        SetGridValue(FRecoveryView, i, brcBase, QVariant::fromValue(RecoveryBaseTotal(r)));
        SetGridValue(FRecoveryView, i, brcVat, QVariant::fromValue(RecoveryVatTotal(r)));
        SetGridValue(FRecoveryView, i, brcRegister, r.Recorded ? QStringLiteral("zapisane") : QStringLiteral("do zapisu"));
    }
    FRecoveryView->EndUpdate();
}

// Prints the whole report, whatever the filter shows. A failure ends up in the status line and as
// false, not as an exception.
bool TfrmBadDebts::Print()
{
    try {
        FPrinter(FReport.ToPrintDocument(FCompany.ShortName));
        return true;
    } catch (const std::exception& e) {
        SetStatus(BadDebtErrorText(e), true);
        return false;
    }
}

// Gives -1 when no row is focused or the row lies outside FShown; RecordCorrection answers that
// with a request to choose an invoice.
int TfrmBadDebts::FocusedIndex() const
{
    const int row = FocusedGridRow(FView);
    return row >= 0 && row < FShown.size() ? row : -1;
}

// Returns an empty text on success and the reason otherwise, so that one failed invoice does not
// break off a batch. It uses FVatRegister without a check, so callers have to make sure there is
// one.
QString TfrmBadDebts::RecordOne(const TBadDebtCandidate& ACandidate)
{
    if (ACandidate.Status != TBadDebtStatus::bdsEligible)
        return Format(QStringLiteral("%s: %s - korekty nie można jeszcze / już ująć."), ACandidate.Invoice.Number, BadDebtStatusName(ACandidate.Status));
    try {
        // The register gets the invoice id and the unpaid share, not the amounts rounded for
        // display.
        FVatRegister->AddBadDebtCorrection(FCompany.Id, ACandidate.Invoice.InvoiceId, ACandidate.PeriodYear, ACandidate.PeriodMonth,
                                           ACandidate.Invoice.DueDate, ACandidate.Share);
    } catch (const std::exception& e) {
        return ACandidate.Invoice.Number + QStringLiteral(": ") + BadDebtErrorText(e);
    }
    return QString();
}

// Returns true only when the correction has been written. A missing register, a bad index or a
// refusal by the register is explained in the status line; a declined question changes nothing.
bool TfrmBadDebts::RecordCorrection(int AIndex)
{
    if (!FVatRegister) {
        SetStatus(kBadDebtNoRegister, true);
        return false;
    }
    if (AIndex < 0 || AIndex >= FShown.size()) {
        SetStatus(QStringLiteral("Wybierz fakturę na liście."), true);
        return false;
    }
    // A copy, not a reference: ShowCandidates clears FShown further down, and the candidate is
    // still needed for the final message.
    const TBadDebtCandidate c = FShown[AIndex];
    QString question = Format(QStringLiteral("Zapisać w ewidencji VAT za %.2d.%d korektę faktury %s (podstawa -%s, VAT -%s)? %s"), c.PeriodMonth,
                              c.PeriodYear, c.Invoice.Number, PrintAmount(c.NetCorrection), PrintAmount(c.VatCorrection), kBadDebtConditions);
    const QString surplus = SurplusAmounts(c);
    // A surplus may mean that part of the invoice is in effect paid, so the warning is put ahead
    // of the question. It does not block the correction.
    if (!surplus.isEmpty())
        question = Format(QStringLiteral("Uwaga: nabywca ma nierozliczoną nadpłatę %s - ulga dotyczy tylko kwoty nieuregulowanej, więc zalicz nadpłatę "
                                         "na fakturę przed korektą (okno wyciągów bankowych)."),
                          surplus)
                   + QStringLiteral("\n\n") + question;
    if (!FConfirm(question))
        return false;
    const QString reason = RecordOne(c);
    if (!reason.isEmpty()) {
        SetStatus(reason, true);
        return false;
    }
    ShowCandidates();
    SetStatus(Format(QStringLiteral("Zapisano korektę art. 89a faktury %s w ewidencji VAT za %.2d.%d."), c.Invoice.Number, c.PeriodMonth, c.PeriodYear),
              false);
    return true;
}

// Works on the whole report rather than the filtered rows, and skips invoices that already have a
// correction in the register. Returns the number written, which can be lower than the number
// confirmed.
int TfrmBadDebts::RecordAllCorrections()
{
    if (!FVatRegister) {
        SetStatus(kBadDebtNoRegister, true);
        return 0;
    }
    TBadDebtCandidates list;
    int withSurplus = 0;
    for (const TBadDebtCandidate& c : FReport.Candidates)
        if (c.Status == TBadDebtStatus::bdsEligible && RegisterState(c).isEmpty()) {
            AddBadDebtCandidate(list, c);
            if (!SurplusAmounts(c).isEmpty())
                ++withSurplus;
        }
    if (list.isEmpty()) {
        SetStatus(QStringLiteral("Brak faktur do korekty bez zapisu w ewidencji VAT."), false);
        return 0;
    }
    // One question covers the batch, though the corrections may fall in different periods, each in
    // the month of its own 90th day.
    QString question = Format(QStringLiteral("Zapisać w ewidencji VAT korekty %d faktur (każda w okresie swojego 90. dnia)? %s"),
                              static_cast<int>(list.size()), kBadDebtConditions);
    if (withSurplus > 0)
        question = Format(QStringLiteral("Uwaga: faktury nabywców z nierozliczoną nadpłatą: %d (kolumna „Uwagi”) - ulga dotyczy tylko kwoty "
                                         "nieuregulowanej, więc zalicz nadpłaty na faktury przed korektą."),
                          withSurplus)
                   + QStringLiteral("\n\n") + question;
    if (!FConfirm(question))
        return 0;
    int count = 0;
    QStringList failures;
    // A failure is collected and the loop goes on, so corrections already written stay and the
    // message lists the ones that were not. With 5 invoices and 1 refusal the result is 4 and the
    // status is shown as an error.
    for (const TBadDebtCandidate& c : list) {
        const QString reason = RecordOne(c);
        if (reason.isEmpty())
            ++count;
        else
            failures << reason;
    }
    ShowCandidates();
    SetStatus(Format(QStringLiteral("Zapisano korekty: %d."), count)
                  + (failures.isEmpty() ? QString() : QStringLiteral(" Niezapisane: ") + failures.join(u' ')),
              !failures.isEmpty());
    return count;
}

// Enters one month's increase for a decrease recorded earlier. The amounts are those computed by
// GatherRecoveries, already split by month.
bool TfrmBadDebts::RecordIncrease(int AIndex)
{
    if (!FVatRegister) {
        SetStatus(kBadDebtNoRegister, true);
        return false;
    }
    if (AIndex < 0 || AIndex >= FRecoveries.size()) {
        SetStatus(QStringLiteral("Wybierz fakturę na liście „Zapłacone po korekcie”."), true);
        return false;
    }
    // Copied because GatherRecoveries empties FRecoveries before the closing message uses the
    // number and the period.
    const TBadDebtRecovery r = FRecoveries[AIndex];
    if (r.Recorded) {
        SetStatus(Format(QStringLiteral("Zwiększenie faktury %s za %.2d.%d jest już w ewidencji VAT."), r.Number, r.PaymentMonth, r.PaymentYear), true);
        return false;
    }
    if (!FConfirm(Format(QStringLiteral("Zapisać w ewidencji VAT za %.2d.%d zwiększenie po zapłacie faktury %s (podstawa +%s, VAT +%s, art. 89a ust. 4)?"),
                         r.PaymentMonth, r.PaymentYear, r.Number, PrintAmount(RecoveryBaseTotal(r)), PrintAmount(RecoveryVatTotal(r)))))
        return false;
    try {
        // The decrease is read again by its id, since a recovery keeps only that id and the entry
        // may have gone from the register since the list was loaded. The exception thrown then is
        // caught below and shown in the status line.
        TVatRegisterEntry decrease;
        if (!FVatRegister->FindById(r.DecreaseEntryId, decrease))
            throw Exception(Format(QStringLiteral("Nie znaleziono korekty faktury %s w ewidencji VAT."), r.Number));
        FVatRegister->AddBadDebtIncrease(FCompany.Id, decrease, r.PaymentYear, r.PaymentMonth, r.PaymentDate, r.Amounts);
        // Reloads the list, so that the row now counts as recorded and a second click is turned
        // away.
        GatherRecoveries();
    } catch (const std::exception& e) {
        SetStatus(BadDebtErrorText(e), true);
        return false;
    }
    SetStatus(Format(QStringLiteral("Zapisano zwiększenie faktury %s w ewidencji VAT za %.2d.%d."), r.Number, r.PaymentMonth, r.PaymentYear), false);
    return true;
}
