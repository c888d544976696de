/*
 * Shows one company's receivables and payables on a chosen day and starts the follow-ups:
 * payments, mutual offset, debt letters, interest, transfers, white-list checks and prints.
 * Initialize must run first: it stores the repositories and calls LoadReport, which reads the
 * books' source when one handles the company and the invoice repositories otherwise. LoadReport
 * fills FReport, ShowItems filters it into FShown, and the row numbers passed to the actions are
 * indexes into FShown. Actions that change payments load the report again, so they copy the row
 * they still need beforehand. Refusals and errors end in the status line.
 */
#include "finance/settlements/uSettlementsForm.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uAppDateText.h"
#include "finance/settlements/uBadDebtsForm.h"
#include "finance/settlements/uBalanceConfirmation.h"
#include "finance/settlements/uDebtLetterRepository.h"
#include "finance/settlements/uDebtLettersForm.h"
#include "finance/settlements/uPurchasePaymentsForm.h"
#include "finance/settlements/uPurchaseTransfer.h"
#include "contractors/whitelist/uWhiteListRepository.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "invoices/windows/ufrmInvoicePayments.h"
#include "ksef/outbox/uKsefCollectiveId.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/storage/uPurchaseSupplier.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>

namespace {

// The debtor a letter is for: by the tax id when the focused item has one, else by the name among invoices
// without a tax id.
bool SettlementsSameDebtor(const TSettlementItem& AFocused, const QString& ATaxId, const QString& AName)
{
    // The ids are compared as written, ignoring case only, so both sides must come in the same
    // form. A focused item with a tax id never matches by name: an invoice of the same name but
    // without the id stays out.
    if (!AFocused.TaxId.isEmpty())
        return QString::compare(ATaxId, AFocused.TaxId, Qt::CaseInsensitive) == 0;
    return ATaxId.isEmpty() && QString::compare(AName, AFocused.Counterparty, Qt::CaseInsensitive) == 0;
}

void SettlementsApplyNoted(TDebtInvoice& AInvoice, const TDebtNotedInvoices* ANoted)
{
    // Without a register, or for an item with no invoice behind it, the note fields keep the
    // values the invoice was created with.
    if (!ANoted || AInvoice.DocumentId < 1)
        return;
    const auto it = ANoted->constFind(AInvoice.DocumentId);
    if (it == ANoted->constEnd())
        return;
    AInvoice.NotedUntil = it->NotedUntil;
    AInvoice.CompensationCharged = it->CompensationCharged;
}

} // namespace

// Collects the debtor's invoices for a letter or an interest calculation. It works from its
// arguments alone: with a source it reads the books' items and never touches the invoice
// repository, without one it lists the issued sales invoices. Both branches fill the same fields,
// so DebtLetterRequest and InterestRequest need not know where the data came from.
QList<TDebtInvoice> TfrmSettlements::DebtorInvoicesFor(TInvoiceRepository* AInvoices, const std::shared_ptr<ISettlementSource>& ASource,
                                                        int ACompanyId, TDateTime AAsOf, TDebtLetterRepository* ADebtLetters,
                                                        const TSettlementItem& AFocused)
{
    // Read once before the loops and looked up per invoice; it stays null when there is no
    // register, which SettlementsApplyNoted accepts.
    std::unique_ptr<TDebtNotedInvoices> noted;
    if (ADebtLetters)
        noted = ADebtLetters->NotedInvoices();
    QList<TDebtInvoice> result;
    if (ASource) {
        // Settled items too: an interest note charges the delay of invoices paid late.
        for (const TSettlementSourceItem& item : ASource->GetItems(ACompanyId, AAsOf, false)) {
            // Payables, items without a due date and items with a gross amount of zero or less are
            // left out, since no delay can be charged on them.
            if (!item.Receivable || item.DueDate == 0 || item.Gross <= Currency()
                || !SettlementsSameDebtor(AFocused, item.TaxId, item.Counterparty))
                continue;
            TDebtInvoice invoice;
            invoice.DocumentId = item.InvoiceId;
            invoice.Number = item.Number;
            invoice.IssueDate = DateOf(item.IssueDate);
            invoice.DueDate = DateOf(item.DueDate);
            invoice.Gross = item.Gross;
            invoice.Outstanding = item.Outstanding();
            invoice.CurrencyCode = item.Currency();
            // Says that the payment list was read, even if it turns out empty. InterestRequest
            // skips invoices without this flag.
            invoice.HasPayments = true;
            for (const TSettlementSourcePayment& payment : item.Payments)
                invoice.Payments.Add({DateOf(payment.PaymentDate), payment.Amount});
            SettlementsApplyNoted(invoice, noted.get());
            result.append(invoice);
        }
        return result;
    }
    // The repository is required only on this path; a caller with a books' source gets its result
    // above before this test.
    if (!AInvoices)
        throw EArgumentNilException(QStringLiteral("Należności i zobowiązania wymagają repozytoriów faktur."));
    // The empty filter lists all states, so the state is tested in the loop. Settled invoices pass
    // here as well: AmountDue is the sum to be paid, while Outstanding is copied separately.
    for (const TInvoiceListItem& row : AInvoices->List(TInvoiceListFilter())) {
        if (row.State != TInvoiceState::isIssued || row.DueDate == 0 || row.AmountDue <= Currency()
            || !SettlementsSameDebtor(AFocused, row.BuyerTaxId, row.BuyerName))
            continue;
        TDebtInvoice invoice;
        invoice.DocumentId = row.Id;
        invoice.Number = row.Number;
        invoice.IssueDate = DateOf(row.IssueDate);
        invoice.DueDate = DateOf(row.DueDate);
        invoice.Gross = row.AmountDue;
        invoice.Outstanding = row.Outstanding;
        invoice.CurrencyCode = row.CurrencyCode;
        invoice.HasPayments = true;
        // One payment query runs for each matching invoice, which is why the debtor test stands
        // before it and not after.
        for (const TInvoiceReceivedPayment& payment : AInvoices->GetPayments(row.Id))
            invoice.Payments.Add({DateOf(payment.PaymentDate), payment.Amount});
        SettlementsApplyNoted(invoice, noted.get());
        result.append(invoice);
    }
    return result;
}

// Reads the surpluses that count on the given day. Under a books' source the list is empty, as it
// is when no surplus source is registered. Errors of the source pass through: LoadReport turns
// them into a status text, DebtorSurplusesFor into an empty list.
TSettlementSurpluses TfrmSettlements::SurplusesFor(TDbConnection* AConnection, const std::shared_ptr<ISettlementSource>& ASource,
                                                   int ACompanyId, TDateTime AAsOf)
{
    if (ASource)
        return {};
    const std::shared_ptr<ISettlementSurplusSource> source = SurplusSourceFor(AConnection);
    if (!source)
        return {};
    const TDateTime day = DateOf(AAsOf);
    TSettlementSurpluses result;
    // The time of day is cut from both dates before they are compared, so a surplus entered at
    // 14:00 on the report day still counts. Surpluses of zero or less are dropped.
    for (const TSettlementSurplus& surplus : source->GetSurpluses(ACompanyId, day))
        if (surplus.Amount > Currency() && DateOf(surplus.Date) <= day)
            result.append(surplus);
    return result;
}

TSettlementSurpluses TfrmSettlements::DebtorSurplusesFor(TDbConnection* AConnection, const std::shared_ptr<ISettlementSource>& ASource,
                                                         int ACompanyId, TDateTime AAsOf, const TSettlementItem& AFocused)
{
    try {
        return SurplusesOfParty(SurplusesFor(AConnection, ASource, ACompanyId, AAsOf), AFocused.TaxId, AFocused.Counterparty);
    } catch (const std::exception&) {
        // A letter or reminder goes out without the surplus warning rather than not at all.
        return {};
    }
}

namespace {

const QString kSettlementsTitle = QStringLiteral("Należności i zobowiązania");
const QString kSettlementsBankText = QStringLiteral("nadpłatę rozlicza się w oknie wyciągów bankowych (zaliczenie na poczet faktury albo zwrot)");
const QString kSettlementsPickItem = QStringLiteral("Wybierz należność albo zobowiązanie na liście.");
const QString kSettlementsPickPayable = QStringLiteral("Wybierz zobowiązanie (fakturę zakupu) na liście.");
const QString kSettlementsNoWhiteList = QStringLiteral("Biała lista jest niedostępna w tym oknie.");
const QString kSettlementsNoTransfers = QStringLiteral("Przelewy wymagają prawa dodawania przelewów - przelewu nie można przygotować.");
const QString kSettlementsBooksItem =
    QStringLiteral("Zobowiązanie %s nie ma faktury zakupu w programie (pozycja z ksiąg) - przelew przygotuj w oknie „Przelewy”.");
const QString kSettlementsNoAccount = QStringLiteral(" Uzupełnij rachunek odbiorcy - brak rachunku dostawcy w pliku KSeF i w kartotece.");
const QString kSettlementsPaymentHint = QStringLiteral("Zapłaty faktury z fokusem - lista, nowa zapłata z dowolną datą i kwotą");
const QString kSettlementsAtIssueHint = QStringLiteral("Zapłata pozostałej kwoty z dniem wystawienia faktury");
const QString kSettlementsAtDueHint = QStringLiteral("Zapłata pozostałej kwoty z dniem terminu płatności faktury");
const QString kSettlementsOffsetHint = QStringLiteral(
    "Zaznacz (Ctrl + kliknięcie) dwie faktury zakupu tego samego dostawcy, których kwoty pozostałe się zerują (np. zaliczka i jej korekta)");
// Compared with the gross amount, not with what is left to pay: a 20 000 PLN invoice with 500
// outstanding is still above the limit, while one of exactly 15 000 is not.
const Currency kSettlementsWhiteListLimit = Currency::FromInt(15000);

// The values are grid column numbers, so their order must stay the same as that of the
// AddGridColumn calls in the constructor. A column added in one place only would shift the values
// of all those after it.
enum TSettlementsColumn {
    stcKind, stcNumber, stcCounterparty, stcTaxId, stcIssued, stcDue, stcDays, stcGross, stcPaid, stcOutstanding, stcCurrency, stcBucket,
    stcWhiteList
};

QString SettlementsErrorText(const std::exception& AError)
{
    // The program's own exceptions carry their text as a QString; for the rest, what() is read as
    // UTF-8.
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Ignores case and outer spaces, so " pln" matches; an empty code does not.
bool SettlementsIsPln(const QString& ACurrency) { return QString::compare(ACurrency.trimmed(), QStringLiteral("PLN"), Qt::CaseInsensitive) == 0; }

// A large PLN payable: the split-payment and white-list threshold (the amount itself is below it).
bool SettlementsAboveLimit(const TSettlementItem& AItem) { return SettlementsIsPln(AItem.CurrencyCode) && AItem.Gross > kSettlementsWhiteListLimit; }

} // namespace

// Builds the window without data: the repositories arrive in Initialize, and until then the
// handlers that reload or filter do nothing. The printing and confirming functions get their
// defaults here and are called through members, so they can be replaced without touching the
// actions.
TfrmSettlements::TfrmSettlements(QWidget* AOwner) : TAppCodeForm(AOwner, kSettlementsTitle)
{
    EnsureAppTheme();
    setWindowTitle(kSettlementsTitle);
    FPrinter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    FConfirm = [](const QString& AMessage, const QString& AYesCaption) { return ::Confirm(AMessage, kSettlementsTitle, true, AYesCaption); };

    // The filters wrap where the tab is narrower than their row (a large scale on a small screen).
    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
    FAsOf = AddDate(filters, QStringLiteral("Na dzień:"));
    // The order of the entries is read as a number in ShowItems: 0 shows both sides, 1
    // receivables, 2 payables.
    FSide = AddCombo(filters, QStringLiteral("Pokaż:"),
                     {QStringLiteral("należności i zobowiązania"), QStringLiteral("należności"), QStringLiteral("zobowiązania")}, 165);
    FSide->setCurrentIndex(0);
    FOnlyOverdue = AddCheck(filters, QStringLiteral("Tylko po terminie"));
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Data wystawienia:"), drpAll);

    TLayoutGroup* actions = AddPanel(Body(), TLayoutDirection::Flow);
    // Captures local variables by reference, so it may be called only while the constructor runs.
    // The click handlers handed to it outlive the constructor and therefore capture nothing but
    // this.
    auto button = [&](const QString& ACaption, TAppIcon AIcon, const QString& AHint, std::function<void()> AClick) {
        QPushButton* b = AddButton(actions, ACaption, AIcon, std::move(AClick));
        if (!AHint.isEmpty())
            b->setToolTip(AHint);
        return b;
    };
    FRefreshButton = button(QStringLiteral("Odśwież"), TAppIcon::aiVerify, QString(), [this] {
        // FLoading is set while Initialize writes the date, and a reload started then would read
        // the data twice.
        if (!FLoading)
            LoadReport();
    });
    button(QStringLiteral("Drukuj"), TAppIcon::aiPrint, QString(), [this] { Print(); });
    // The windows these buttons open let their own errors through; the click shows them in the status line.
    FPaymentButton = button(QStringLiteral("Zapłata"), TAppIcon::aiAdd, kSettlementsPaymentHint, [this] {
        try {
            OpenPayments(FocusedIndex());
        } catch (const std::exception& e) {
            ShowError(e);
        }
    });
    FAtIssueButton = button(QStringLiteral("Zapłata w dacie wystawienia"), TAppIcon::aiAdd, kSettlementsAtIssueHint, [this] { QuickPaymentClicked(false); });
    FAtDueButton = button(QStringLiteral("Zapłata w terminie płatności"), TAppIcon::aiAdd, kSettlementsAtDueHint, [this] { QuickPaymentClicked(true); });
    FOffsetButton = button(QStringLiteral("Rozlicz wzajemnie"), TAppIcon::aiOkAll, kSettlementsOffsetHint, [this] { OffsetClicked(); });
    FDemandButton = button(QStringLiteral("Wezwanie do zapłaty"), TAppIcon::aiWarning, QString(),
                           [this] { OpenDebtLetter(FocusedIndex(), TDebtLetterKind::dlkPaymentDemand); });
    FInterestNoteButton = button(QStringLiteral("Nota odsetkowa"), TAppIcon::aiEdit, QString(),
                                 [this] { OpenDebtLetter(FocusedIndex(), TDebtLetterKind::dlkInterestNote); });
    FInterestButton = button(QStringLiteral("Odsetki"), TAppIcon::aiPercent, QString(), [this] { OpenInterest(FocusedIndex()); });
    FWhiteListButton = button(QStringLiteral("Sprawdź na białej liście"), TAppIcon::aiSearch, QString(), [this] { CheckWhiteList(FocusedIndex()); });
    FWhiteListAllButton = button(QStringLiteral("Sprawdź powyżej 15 000 zł"), TAppIcon::aiOkAll,
                                 QStringLiteral("Sprawdzenie na białej liście wszystkich widocznych zobowiązań w PLN powyżej 15 000 zł"),
                                 [this] { CheckWhiteListAll(); });
    FTransferButton = button(QStringLiteral("Przelew"), TAppIcon::aiExchangeRate,
                             QStringLiteral("Przelew za fakturę zakupu z kursorem; po zaznaczeniu (Ctrl + kliknięcie) kilku faktur jednego "
                                            "dostawcy - jeden przelew za wszystkie (faktury z KSeF - identyfikator zbiorczy KSeF)"),
                             [this] { TransferClicked(); });
    FRegisterButton = button(QStringLiteral("Rejestr wezwań i not"), TAppIcon::aiFolder, QString(), [this] {
        try {
            OpenRegister();
        } catch (const std::exception& e) {
            ShowError(e);
        }
    });
    FConfirmationButton =
        button(QStringLiteral("Potwierdzenie salda"), TAppIcon::aiPrint, QString(), [this] { PrintBalanceConfirmation(FocusedIndex()); });
    FBadDebtsButton = button(QStringLiteral("Ulga na złe długi"), TAppIcon::aiVerify,
                             QStringLiteral("Ulga na złe długi (art. 89a ustawy o VAT) - korekta VAT od niezapłaconych należności"), [this] {
                                 try {
                                     OpenBadDebts();
                                 } catch (const std::exception& e) {
                                     ShowError(e);
                                 }
                             });
    FSummary = AddLabel(actions, QString(), true);
    FSummary->setWordWrap(true);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* invoices = AddGroup(FTabs, QStringLiteral("Faktury"));
    FView = AddGrid(invoices, 330);
    invoices->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    // These thirteen columns follow TSettlementsColumn one by one. ShowItems writes by the enum
    // values, so a new column needs a matching entry at the same position.
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 130);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("NIP"), TGridValueType::String, 95);
    AddGridDateColumn(FView, QStringLiteral("Wystawiona"), 80);
    AddGridDateColumn(FView, QStringLiteral("Termin"), 80);
    AddGridColumn(FView, QStringLiteral("Dni po terminie"), TGridValueType::Integer, 70);
    AddGridAmountColumn(FView, QStringLiteral("Brutto"), 90);
    AddGridAmountColumn(FView, QStringLiteral("Zapłacono"), 90);
    AddGridAmountColumn(FView, QStringLiteral("Pozostało"), 90);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Przedział"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Biała lista"), TGridValueType::String, 200);
    SetGridStretchColumn(FView, stcCounterparty);
    // Needed by the mutual offset, which takes two rows, and by the collective transfer, which
    // takes two or more.
    FView->SetMultiSelect(true);

    TLayoutGroup* balances = AddGroup(FTabs, QStringLiteral("Salda kontrahentów"));
    FBalancesView = AddGrid(balances, 330);
    balances->SetItemStretch(FBalancesView, 1);
    SetupReadOnlyGrid(FBalancesView);
    // These columns have no enum: ShowItems addresses them as 0 to 5, in this order.
    AddGridColumn(FBalancesView, QStringLiteral("Kontrahent"), TGridValueType::String, 300);
    AddGridColumn(FBalancesView, QStringLiteral("NIP"), TGridValueType::String, 110);
    AddGridAmountColumn(FBalancesView, QStringLiteral("Należności"), 110);
    AddGridAmountColumn(FBalancesView, QStringLiteral("Zobowiązania"), 110);
    AddGridAmountColumn(FBalancesView, QStringLiteral("Saldo"), 110);
    AddGridColumn(FBalancesView, QStringLiteral("Waluta"), TGridValueType::String, 60);
    SetGridStretchColumn(FBalancesView, 0);

    FGridSearch = new TAppGridSearch(this, filters, {FView, FBalancesView}, 150);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // A new day needs other data, so it reloads, whereas the filters below only sort out the rows
    // already loaded.
    connect(FAsOf, &TDateEdit::DateChanged, this, [this](const QDate&) {
        if (!FLoading)
            LoadReport();
    });
    // FInvoices is null before Initialize, when there is no report to filter yet. The signals are
    // connected after the controls have their starting values, so setting those does not come
    // through here.
    auto refilter = [this] {
        if (!FLoading && FInvoices)
            ShowItems();
    };
    connect(FSide, &QComboBox::currentIndexChanged, this, refilter);
    connect(FOnlyOverdue, &QCheckBox::toggled, this, refilter);
    FDates->OnChange = refilter;
    // Both the focus and the selection matter to the buttons: payments follow the focused row, the
    // mutual offset counts the selected ones. Either can change without the other, hence two
    // connections.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { RefreshActions(); };
    if (QItemSelectionModel* selection = FView->Table()->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { RefreshActions(); });
    resize(1200, 640);
    // Brings the buttons into the state for an empty list before the window is first shown.
    RefreshActions();
}

TfrmSettlements::~TfrmSettlements() = default;

QWidget* TfrmSettlements::InitialFocus() { return FView; }

void TfrmSettlements::ShowError(const std::exception& AError) { SetStatus(SettlementsErrorText(AError), true); }

// Takes the repositories, the company and the day, then loads. The window goes on using both
// repositories after the call, so they must outlive it. A missing one throws before anything is
// stored.
void TfrmSettlements::Initialize(TInvoiceRepository* AInvoices, TPurchaseRepository* APurchases, const TCompany& ACompany, TDateTime AAsOf)
{
    if (!AInvoices || !APurchases)
        throw EArgumentNilException(QStringLiteral("Należności i zobowiązania wymagają repozytoriów faktur."));
    FInvoices = AInvoices;
    FPurchases = APurchases;
    FCompany = ACompany;
    SetTitle(kSettlementsTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    // Writing the date fires DateChanged, which would load the report once, and the explicit call
    // below would load it again. The flag keeps that handler quiet.
    FLoading = true;
    try {
        // A day of zero or less stands for today.
        FAsOf->SetDate(ToQDate(AAsOf > 0 ? DateOf(AAsOf) : Date()));
    } catch (...) {
        // Without this reset a failed date change would leave the refresh button and the filters
        // dead for good.
        FLoading = false;
        throw;
    }
    FLoading = false;
    // Called directly and not left to the date signal, which may not fire when the field already
    // holds the same day.
    LoadReport();
}

// Builds the text shared by the label above the grid and the status line. Only data from the books
// can have pending documents, so without a source the report's own summary is enough.
QString TfrmSettlements::SummaryText() const
{
    if (!FSource)
        return FReport.Summary();
    // The books settle approved documents only: an empty list must not read as "all paid" while the buffer holds invoices.
    QString text = FReport.Items.isEmpty() ? QStringLiteral("Brak niezapłaconych faktur w zatwierdzonych dokumentach.") : FReport.Summary();
    if (!FPending.isEmpty()) {
        // Up to five numbers are named and the count gives the whole: with seven pending documents
        // the text shows 7, five numbers and ", ...".
        constexpr qsizetype named = 5;
        QString numbers = QStringList(FPending.mid(0, named)).join(QStringLiteral(", "));
        if (FPending.size() > named)
            numbers += QStringLiteral(", ...");
        text += Format(QStringLiteral(" Dokumenty w buforze z zapisami na kontach rozrachunkowych: %d (%s) - ich należności i zobowiązania "
                                      "pojawią się tu po zatwierdzeniu."),
                       static_cast<int>(FPending.size()), numbers);
    }
    return text;
}

// An emptied date field means today, so the report and the requests built from it always have a
// day.
TDateTime TfrmSettlements::ReportDay() const { return FAsOf->IsEmpty() ? Date() : DateOf(DateTimeFromQDate(FAsOf->Date())); }

// Reads everything again for the chosen day and rewrites the grid, the label and the status. It
// replaces FReport, FInvoiceItems and, through ShowItems, FShown, so references, pointers and
// indexes into them taken before the call must not be used after it. A caller that wants its own
// message has to set it afterwards.
void TfrmSettlements::LoadReport()
{
    if (!FInvoices)
        return;
    try {
        const TDateTime day = ReportDay();
        // Emptied before the rows are drawn, so that ShowItems reads the stored white-list checks
        // afresh on each reload.
        FWhiteListChecks.clear();
        FSurpluses.clear();
        FSurplusError.clear();
        TDbConnection* connection = &FInvoices->Connection();
        // Chosen anew on each load, because whether the books handle the company can depend on the
        // day. The other methods read a non-null FSource as "the books supply this list".
        FSource = ActiveSettlementSource(connection, FCompany.Id, day);
        if (FSource) {
            // Emptied so that FindInvoiceItem finds nothing and no sales invoice of an earlier
            // load can be paid from a list that comes from the books.
            FInvoiceItems.clear();
            // The last argument of GetItems asks for open items only; DebtorInvoicesFor asks for
            // the settled ones too.
            FReport = TSettlementReportBuilder::FromSource(FSource->GetItems(FCompany.Id, day, true), day, FSource->Caption());
            FPending = FSource->PendingDocuments(FCompany.Id, day);
        } else {
            FPending.clear();
            FInvoiceItems = FInvoices->List(TInvoiceListFilter());
            FReport = TSettlementReportBuilder::FromDocuments(FInvoiceItems, FPurchases->List(TPurchaseListFilter()), day);
            try {
                // The inner try keeps a failing surplus source from taking the invoices with it.
                // The null source is right here, since this branch runs only without one.
                FSurpluses = SurplusesFor(connection, nullptr, FCompany.Id, day);
            } catch (const std::exception& e) {
                // The report stands without the surpluses; the status says why.
                FSurpluses.clear();
                FSurplusError = SettlementsErrorText(e);
            }
            // Must come before ShowItems, which copies the report's rows into FShown.
            TSettlementReportBuilder::AddSurpluses(FReport, FSurpluses);
        }
        ShowItems();
        const QString summary = SummaryText();
        // One message is chosen, in this order: data from the books, a surplus error, no
        // surpluses, surpluses present. The error has to be tested before the count, because a
        // failed read also leaves the count at zero.
        if (FSource)
            SetStatus(Format(QStringLiteral("Dane z ksiąg rachunkowych (%s). %s"), FSource->Caption(), summary));
        else if (!FSurplusError.isEmpty())
            SetStatus(summary + QStringLiteral(" Nie odczytano nadpłat kontrahentów: ") + FSurplusError, true);
        else if (FReport.SurplusCount() < 1)
            SetStatus(summary);
        else
            SetStatus(summary + Format(QStringLiteral(" Nierozliczone nadpłaty kontrahentów: %d (kwoty ujemne) - %s."), FReport.SurplusCount(),
                                       kSettlementsBankText));
    } catch (const std::exception& e) {
        ShowError(e);
    }
}

// Filters FReport into FShown and redraws both grids from memory; the documents are not read
// again. Row i of the invoice grid is FShown.at(i), so the two may only change together, here.
void TfrmSettlements::ShowItems()
{
    const int side = FSide->currentIndex();
    const bool onlyOverdue = FOnlyOverdue->isChecked();
    const TAppDateRange range = FDates->Range();
    FShown.clear();
    for (const TSettlementItem& item : FReport.Items) {
        // A row must pass all four tests: side, overdue bucket, and issue date within the range.
        // For example, with "należności" and the overdue box set, an overdue payable is dropped by
        // the side test already.
        if (side == 1 && item.Side != TSettlementSide::ssReceivable)
            continue;
        if (side == 2 && item.Side != TSettlementSide::ssPayable)
            continue;
        if (onlyOverdue && !IsOverdueBucket(item.Bucket))
            continue;
        if (!range.Contains(item.IssueDate))
            continue;
        FShown.append(item);
    }
    FView->BeginUpdate();
    try {
        SetGridRowCount(FView, static_cast<int>(FShown.size()));
        for (int i = 0; i < FShown.size(); ++i) {
            const TSettlementItem& item = FShown.at(i);
            SetGridValue(FView, i, stcKind, item.KindName());
            SetGridValue(FView, i, stcNumber, item.Number);
            SetGridValue(FView, i, stcCounterparty, item.Counterparty);
            SetGridValue(FView, i, stcTaxId, DisplayTaxId(item.TaxIdCountry, item.TaxId));
            SetGridDate(FView, i, stcIssued, item.IssueDate);
            SetGridDate(FView, i, stcDue, item.DueDate);
            SetGridValue(FView, i, stcDays, item.DaysOverdue);
            SetGridValue(FView, i, stcGross, QVariant::fromValue(item.Gross));
            SetGridValue(FView, i, stcPaid, QVariant::fromValue(item.Paid));
            SetGridValue(FView, i, stcOutstanding, QVariant::fromValue(item.Outstanding));
            SetGridValue(FView, i, stcCurrency, item.CurrencyCode);
            SetGridValue(FView, i, stcBucket, SettlementBucketName(item.Bucket));
            // Looks in the stored checks through a cache by tax id, so ten invoices of one
            // supplier cost a single read of the register.
            SetGridValue(FView, i, stcWhiteList, WhiteListText(item));
        }
    } catch (...) {
        FView->EndUpdate();
        throw;
    }
    FView->EndUpdate();

    // Taken from the whole report: the side, overdue and date filters narrow the invoice tab but
    // not the balances.
    const QList<TSettlementBalance> balances = FReport.Balances();
    FBalancesView->BeginUpdate();
    try {
        SetGridRowCount(FBalancesView, static_cast<int>(balances.size()));
        for (int i = 0; i < balances.size(); ++i) {
            const TSettlementBalance& b = balances.at(i);
            SetGridValue(FBalancesView, i, 0, b.Counterparty);
            SetGridValue(FBalancesView, i, 1, DisplayTaxId(b.TaxIdCountry, b.TaxId));
            SetGridValue(FBalancesView, i, 2, QVariant::fromValue(b.Receivable));
            SetGridValue(FBalancesView, i, 3, QVariant::fromValue(b.Payable));
            SetGridValue(FBalancesView, i, 4, QVariant::fromValue(b.Net()));
            SetGridValue(FBalancesView, i, 5, b.CurrencyCode);
        }
    } catch (...) {
        FBalancesView->EndUpdate();
        throw;
    }
    FBalancesView->EndUpdate();

    const QString summary = (FSource ? QStringLiteral("Z ksiąg rachunkowych: ") : QString()) + SummaryText();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    // The rows were replaced, so the focused index may now mean another item or none.
    RefreshActions();
}

// Returns an index that is valid in FShown, or -1. The callers need no other test for "nothing
// chosen".
int TfrmSettlements::FocusedIndex() const
{
    const int index = FocusedGridRow(FView);
    return ValidIndex(index) ? index : -1;
}

QList<int> TfrmSettlements::SelectedIndexes() const
{
    QList<int> result;
    for (const int index : SelectedRecordIndexes(FView))
        if (ValidIndex(index))
            result.append(index);
    // With no selection the focused row stands in for it, so the result has one entry then and is
    // empty only when no row is focused. A result of two or more therefore always comes from a
    // real selection.
    if (result.isEmpty() && ValidIndex(FocusedIndex()))
        result.append(FocusedIndex());
    return result;
}

// Finds the sales invoice behind a row. The pointer leads into FInvoiceItems and is good only
// until the next LoadReport, so callers that reload copy the invoice first. They also rule out
// surplus rows beforehand.
const TInvoiceListItem* TfrmSettlements::FindInvoiceItem(int AIndex) const
{
    // Sales and purchase ids come from two repositories and may be equal, so the side has to be
    // checked before the id is compared.
    if (!ValidIndex(AIndex) || FShown.at(AIndex).Side != TSettlementSide::ssReceivable)
        return nullptr;
    const int id = FShown.at(AIndex).DocumentId;
    for (const TInvoiceListItem& row : FInvoiceItems)
        if (row.Id == id)
            return &row;
    return nullptr;
}

// Sets the state and the hints of the buttons from the focused row, the selection, the source and
// the edit rights. It only guides the user: the actions repeat the tests, because they can also be
// called by index without a click.
void TfrmSettlements::RefreshActions()
{
    const int focused = FocusedIndex();
    const bool surplus = focused >= 0 && FShown.at(focused).Surplus;
    bool canPay = false, canQuick = false, hasDue = false;
    // Under the books, on a surplus or with no focus, all three flags stay false and the payment
    // buttons are off.
    if (focused >= 0 && !FSource && !surplus) {
        const TSettlementItem& item = FShown.at(focused);
        hasDue = item.DueDate != 0;
        if (item.Side == TSettlementSide::ssPayable) {
            canPay = true;
            // A quick payment needs the right to edit and something left to pay; opening the
            // payments needs neither. A payable of 100 paid in full has canPay true and canQuick
            // false.
            canQuick = FPurchasePaymentsCanEdit && item.Outstanding > Currency();
        } else if (const TInvoiceListItem* row = FindInvoiceItem(focused)) {
            canPay = true;
            // A sales invoice must in addition be issued; AddQuickPayment applies the same two
            // tests before it writes.
            canQuick = FPaymentsCanEdit && row->State == TInvoiceState::isIssued && row->Outstanding > Currency();
        }
    }
    FPaymentButton->setEnabled(canPay);
    FAtIssueButton->setEnabled(canQuick);
    FAtDueButton->setEnabled(canQuick && hasDue);
    // Only the number of rows is checked here. Whether the two invoices can be offset is decided
    // by CheckMutualOffset on the click, which also words the refusal.
    FOffsetButton->setEnabled(FPurchasePaymentsCanEdit && !FSource && SelectedIndexes().size() == 2);
    // With no row focused these stay enabled, and the click then answers with a message to choose
    // an item.
    for (QPushButton* b : {FDemandButton, FInterestNoteButton, FInterestButton, FWhiteListButton})
        b->setEnabled(!surplus);

    // The hints say why a button is off: books adds the reason for a company with accounting
    // books, only the one for a surplus. Both are empty for an ordinary invoice.
    const QString books = FSource ? QStringLiteral(" (księgi rachunkowe: zapłaty z wyciągów i kasy, kompensata w rozrachunkach ksiąg)") : QString();
    const QString only = surplus ? QStringLiteral(" - nieaktywne dla nadpłaty: ") + kSettlementsBankText : QString();
    FPaymentButton->setToolTip(kSettlementsPaymentHint + books + only);
    FAtIssueButton->setToolTip(kSettlementsAtIssueHint + only);
    FAtDueButton->setToolTip(kSettlementsAtDueHint + only);
    FOffsetButton->setToolTip(kSettlementsOffsetHint + books);
    FDemandButton->setToolTip(surplus ? QStringLiteral("Wezwanie do zapłaty") + only : QString());
    FInterestNoteButton->setToolTip(surplus ? QStringLiteral("Nota odsetkowa") + only : QString());
    FWhiteListButton->setToolTip(surplus ? QStringLiteral("Sprawdzenie na białej liście") + only : QString());
    FInterestButton->setToolTip(surplus ? QStringLiteral("Odsetki") + only
                                        : QStringLiteral("Kalkulator odsetek za opóźnienie dla faktury z kursorem (należność albo zobowiązanie)"));
}

// Returns true when the action must stop, with the reason already in the status line. Payments and
// offsets entered here would bypass the accounting documents that settle the books' items.
bool TfrmSettlements::RefuseIfBooks()
{
    if (!FSource)
        return false;
    SetStatus(QStringLiteral("Firma prowadzi księgi rachunkowe - zapłaty rozliczają dokumenty księgowe (wyciąg bankowy, kasa), a rozliczenie "
                             "wzajemne - kompensata w oknie rozrachunków ksiąg."),
              true);
    return true;
}

// The counterpart for a single row. An invalid index is not refused here: it returns false and
// leaves the message about choosing an item to the caller.
bool TfrmSettlements::RefuseIfSurplus(int AIndex)
{
    if (!ValidIndex(AIndex) || !FShown.at(AIndex).Surplus)
        return false;
    const TSettlementItem& item = FShown.at(AIndex);
    SetStatus(Format(QStringLiteral("%s (%s): nadpłata kontrahenta, nie faktura - %s."), item.Number, item.Counterparty, kSettlementsBankText), true);
    return true;
}

// Opens the payments of a purchase or a sales invoice, depending on the side of the row, and
// returns whether anything was changed. The list is reloaded only then.
bool TfrmSettlements::OpenPayments(int AIndex)
{
    // The order matters for the message: with books the first test answers and the second is not
    // run, so one reason is shown.
    if (RefuseIfBooks() || RefuseIfSurplus(AIndex))
        return false;
    if (ValidIndex(AIndex) && FShown.at(AIndex).Side == TSettlementSide::ssPayable) {
        // A copy, since LoadReport below replaces FShown and the message still needs the number.
        const TSettlementItem item = FShown.at(AIndex);
        bool changed = false;
        try {
            changed = FPurchasePaymentsEditor ? FPurchasePaymentsEditor(item.DocumentId)
                                              : TfrmPurchasePayments::Execute(FPurchases, item.DocumentId, FCurrentUser, FPurchasePaymentsCanEdit);
        } catch (const std::exception& e) {
            ShowError(e);
            return false;
        }
        if (changed) {
            LoadReport();
            // Set after LoadReport, which writes its own summary into the status line and would
            // cover this text.
            SetStatus(Format(QStringLiteral("Zmieniono zapłaty faktury zakupu %s - lista zobowiązań odświeżona."), item.Number));
        }
        return changed;
    }
    if (const TInvoiceListItem* found = FindInvoiceItem(AIndex)) {
        // LoadReport rebuilds FInvoiceItems, so the pointer would dangle by the time the message
        // is written.
        const TInvoiceListItem row = *found;
        // The payments window's own errors reach the caller.
        const bool changed = FPaymentsEditor ? FPaymentsEditor(row)
                                             : TfrmInvoicePayments::Execute(FInvoices, row, FCurrentUser, FPaymentsCanEdit, FPaymentCheck,
                                                                            FOnPaymentsChanged);
        if (changed) {
            LoadReport();
            SetStatus(Format(QStringLiteral("Zmieniono zapłaty faktury %s - lista należności odświeżona."), row.Number));
        }
        return changed;
    }
    SetStatus(kSettlementsPickItem, true);
    return false;
}

// Asks before a quick payment is written and passes the answer on to AddQuickPayment, which does
// the real checks. AAtDue chooses the due date, otherwise the issue date is used.
void TfrmSettlements::QuickPaymentClicked(bool AAtDue)
{
    const int index = FocusedIndex();
    if (index < 0 || RefuseIfSurplus(index))
        return;
    const TSettlementItem item = FShown.at(index);
    if (AAtDue && item.DueDate == 0)
        return;
    const QString question = AAtDue ? Format(QStringLiteral("Zarejestrować zapłatę faktury %s: %s %s z dniem terminu płatności %s?"), item.Number,
                                             FormatAmount(item.Outstanding), item.CurrencyCode, DateToText(item.DueDate))
                                    : Format(QStringLiteral("Zarejestrować zapłatę faktury %s: %s %s z dniem wystawienia %s?"), item.Number,
                                             FormatAmount(item.Outstanding), item.CurrencyCode, DateToText(item.IssueDate));
    // Without a confirming function nothing is registered: a missing answer counts as no.
    if (FConfirm && FConfirm(question, QStringLiteral("Zarejestruj")))
        AddQuickPayment(index, AAtDue);
}

// Writes one payment for the whole outstanding amount, dated on the issue or the due date.
// Payables go to AddPurchaseQuickPayment. The remaining steps keep a fixed order: refusals, the
// outside check, the write, the notification, the reload and last the message.
bool TfrmSettlements::AddQuickPayment(int AIndex, bool AAtDue)
{
    if (RefuseIfBooks() || RefuseIfSurplus(AIndex))
        return false;
    if (ValidIndex(AIndex) && FShown.at(AIndex).Side == TSettlementSide::ssPayable)
        return AddPurchaseQuickPayment(FShown.at(AIndex), AAtDue);
    const TInvoiceListItem* found = FindInvoiceItem(AIndex);
    if (!found) {
        SetStatus(kSettlementsPickItem, true);
        return false;
    }
    const TInvoiceListItem row = *found;
    if (!FPaymentsCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian faktur sprzedaży - zapłat nie można rejestrować."), true);
        return false;
    }
    // A draft or a settled invoice is refused here as well, because the method can be reached
    // without the button that RefreshActions disables.
    if (row.State != TInvoiceState::isIssued || row.Outstanding <= Currency()) {
        SetStatus(Format(QStringLiteral("Faktura %s nie ma nic do zapłaty."), row.Number), true);
        return false;
    }
    if (AAtDue && row.DueDate == 0) {
        SetStatus(Format(QStringLiteral("Faktura %s nie ma terminu płatności - użyj „Zapłata”."), row.Number), true);
        return false;
    }
    try {
        TInvoiceReceivedPayment payment;
        payment.InvoiceId = row.Id;
        // For an invoice issued on 1 March and due on 15 March, true gives 15 March and false
        // gives 1 March; any time of day is cut off.
        payment.PaymentDate = DateOf(AAtDue ? row.DueDate : row.IssueDate);
        payment.Amount = row.Outstanding;
        // Transfer is the fallback; the invoice's own form replaces it when the invoice can be
        // read and names one.
        payment.Form = TPaymentForm::pfTransfer;
        TInvoice invoice;
        if (FInvoices->FindById(row.Id, invoice) && invoice.PaymentForm != TPaymentForm::pfNone)
            payment.Form = invoice.PaymentForm;
        // The check returns a text to refuse and an empty one to allow. It has to run before
        // RegisterPayment; the exception takes the refusal to the same status line as other
        // errors.
        if (FPaymentCheck) {
            const QString refusal = FPaymentCheck(payment);
            if (!refusal.isEmpty())
                throw EArgumentException(refusal);
        }
        FInvoices->RegisterPayment(payment, FCurrentUser);
        const QString currency = row.CurrencyCode.isEmpty() ? QStringLiteral("PLN") : row.CurrencyCode;
        QString message = Format(QStringLiteral("Zarejestrowano zapłatę faktury %s: %s %s z dnia %s (%s)."), row.Number, FormatAmount(payment.Amount),
                                 currency, DateToText(payment.PaymentDate),
                                 AAtDue ? QStringLiteral("termin płatności") : QStringLiteral("data wystawienia"));
        // Called once the payment is stored, so the receiver can read it. A text it returns is
        // added to the message.
        if (FOnPaymentsChanged) {
            const QString note = FOnPaymentsChanged(row.Id);
            if (!note.isEmpty())
                message += QLatin1Char(' ') + note;
        }
        // Reload first, message second, because the reload writes its own status.
        LoadReport();
        SetStatus(message);
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// The purchase side of the quick payment. AItem may be a reference into FShown, so it is not read
// after the reload; the copy made below is used instead.
bool TfrmSettlements::AddPurchaseQuickPayment(const TSettlementItem& AItem, bool AAtDue)
{
    if (!FPurchasePaymentsCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian faktur zakupu - zapłat nie można rejestrować."), true);
        return false;
    }
    if (AItem.Outstanding <= Currency()) {
        SetStatus(Format(QStringLiteral("Faktura zakupu %s nie ma nic do zapłaty."), AItem.Number), true);
        return false;
    }
    if (AAtDue && AItem.DueDate == 0) {
        SetStatus(Format(QStringLiteral("Faktura zakupu %s nie ma terminu płatności - użyj „Zapłata”."), AItem.Number), true);
        return false;
    }
    const TSettlementItem item = AItem; // LoadReport replaces the shown rows
    try {
        TPurchasePayment payment;
        payment.PurchaseId = item.DocumentId;
        payment.PaymentDate = DateOf(AAtDue ? item.DueDate : item.IssueDate);
        payment.Amount = item.Outstanding;
        // The list row has no payment form, so the purchase is loaded for it; with none set,
        // transfer is used.
        const TPaymentForm form = FPurchases->Load(item.DocumentId).PaymentForm;
        payment.PaymentForm = form == TPaymentForm::pfNone ? TPaymentForm::pfTransfer : form;
        FPurchases->AddPayment(payment, FCurrentUser);
        LoadReport();
        SetStatus(Format(QStringLiteral("Zarejestrowano zapłatę faktury zakupu %s: %s %s z dnia %s (%s)."), item.Number, FormatAmount(payment.Amount),
                         item.CurrencyCode, DateToText(payment.PaymentDate),
                         AAtDue ? QStringLiteral("termin płatności") : QStringLiteral("data wystawienia")));
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Checks the selected rows and asks before the offset is written. SelectedIndexes returns valid
// indexes only, so the rows can be read without another test.
void TfrmSettlements::OffsetClicked()
{
    const QList<int> indexes = SelectedIndexes();
    TSettlementItems items;
    for (const int index : indexes)
        items.append(FShown.at(index));
    // The question below reads items[0] and items[1], so a selection of any other size has to be
    // refused at this point.
    const QString refusal = CheckMutualOffset(items);
    if (!refusal.isEmpty()) {
        SetStatus(refusal, true);
        return;
    }
    const QString question =
        Format(QStringLiteral("Rozliczyć wzajemnie faktury zakupu %s (%s %s) i %s (%s %s) z dniem %s? Przy obu fakturach zostanie zapisana zapłata "
                              "kwoty pozostałej (rozliczenie wzajemne)."),
               items[0].Number, FormatAmount(items[0].Outstanding), items[0].CurrencyCode, items[1].Number,
               FormatAmount(items[1].Outstanding), items[1].CurrencyCode, DateToText(MutualOffsetDate(items)));
    if (FConfirm && FConfirm(question, QStringLiteral("Rozlicz")))
        OffsetPayables(indexes);
}

// Settles two purchase invoices against each other by storing a payment for the remaining amount
// on each. The tests from OffsetClicked are repeated, since this method can be called with indexes
// of its own choice.
bool TfrmSettlements::OffsetPayables(const QList<int>& AIndexes)
{
    if (RefuseIfBooks())
        return false;
    if (!FPurchasePaymentsCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian faktur zakupu - zapłat nie można rejestrować."), true);
        return false;
    }
    TSettlementItems items;
    // Invalid indexes are skipped, not reported; if too few rows remain, CheckMutualOffset sees
    // the shorter list.
    for (const int index : AIndexes)
        if (ValidIndex(index))
            items.append(FShown.at(index));
    const QString refusal = CheckMutualOffset(items);
    if (!refusal.isEmpty()) {
        SetStatus(refusal, true);
        return false;
    }
    try {
        // Both payments go to the repository in one call, not one after the other. The rows are
        // copies in items, so the message can still name their amounts after the reload has
        // removed them from the list.
        QList<TPurchasePayment> payments = MutualOffsetPayments(items);
        FPurchases->AddPayments(payments, FCurrentUser);
        LoadReport();
        SetStatus(Format(QStringLiteral("Rozliczono wzajemnie faktury zakupu %s (%s) i %s (%s) z dniem %s."), items[0].Number,
                         FormatAmount(items[0].Outstanding), items[1].Number, FormatAmount(items[1].Outstanding),
                         DateToText(MutualOffsetDate(items))));
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Prints the whole report, not the filtered rows of the grid.
bool TfrmSettlements::Print()
{
    try {
        FPrinter(FReport.ToPrintDocument(FCompany.ShortName));
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Returns the stored checks of one tax id from the last 24 months up to the register's own today.
// The answer is cached, an empty one included, until LoadReport clears the cache or
// CheckItemWhiteList removes that id.
TWhiteListChecks TfrmSettlements::WhiteListChecksFor(const QString& ANip)
{
    if (!FWhiteList)
        return {};
    const auto it = FWhiteListChecks.constFind(ANip);
    if (it != FWhiteListChecks.constEnd())
        return *it;
    TWhiteListChecks checks;
    try {
        const TDateTime today = FWhiteList->Today();
        checks = FWhiteList->Repository()->GetChecks(ANip, DateTimeFromQDate(ToQDate(today).addMonths(-24)), today);
    } catch (const std::exception&) {
        // A register that cannot be read counts as no stored checks.
        checks.clear();
    }
    // A failed read is stored as an empty list too, so a register that is down is asked once per
    // supplier and not once per row.
    FWhiteListChecks.insert(ANip, checks);
    return checks;
}

// Words the white-list cell of a payable from the checks stored for that invoice. With none
// stored, or without a valid tax id, it only marks large PLN invoices as still to be checked.
QString TfrmSettlements::WhiteListText(const TSettlementItem& AItem)
{
    if (AItem.Side != TSettlementSide::ssPayable || AItem.Surplus)
        return {};
    const QString nip = NormalizeWhiteListNip(AItem.TaxId);
    if (IsValidNipChecksum(nip)) {
        // Must be the same text, letter for letter, as the reference that CheckItemWhiteList
        // passes to Check. A change in one place would make the stored checks impossible to find.
        const QString reference = QStringLiteral("Faktura zakupu ") + AItem.Number;
        const TWhiteListChecks checks = WhiteListChecksFor(nip);
        TDateTime day = 0;
        // First pass: finds the latest day with a check for this invoice, so that older results do
        // not mix with the newest.
        for (const TWhiteListCheck& check : checks)
            if (check.Reference == reference)
                day = std::max(day, DateOf(check.CheckedAt));
        if (day > 0) {
            QStringList accounts;
            int listed = 0;
            bool empty = false;
            // Second pass: counts each account once on that day. Checks for accounts A (listed), B
            // (not listed) and A again give "na wykazie 1 z 2 rachunków"; for a repeated account
            // the first entry in the list decides.
            for (const TWhiteListCheck& check : checks) {
                if (check.Reference != reference || DateOf(check.CheckedAt) != day || accounts.contains(check.AccountNumber))
                    continue;
                accounts.append(check.AccountNumber);
                if (check.IsOnList())
                    ++listed;
                if (check.AccountNumber.isEmpty())
                    empty = true;
            }
            // A single entry with an empty account means that only the taxpayer was checked, so
            // the text speaks of the taxpayer and not of a number of accounts.
            if (empty && accounts.size() == 1)
                return DateToText(day) + (listed == 1 ? QStringLiteral(": podatnik na wykazie, brak rachunku") : QStringLiteral(": brak na wykazie"));
            return Format(QStringLiteral("%s: na wykazie %d z %d rachunków"), DateToText(day), listed, static_cast<int>(accounts.size()));
        }
    }
    return SettlementsAboveLimit(AItem) ? QStringLiteral("powyżej 15 000 zł - sprawdź") : QString();
}

// ---- follow-ups ---------------------------------------------------------------------------------------------

TDebtLetterRequest TfrmSettlements::DebtLetterRequest(int AIndex, TDebtLetterKind AKind)
{
    if (!ValidIndex(AIndex))
        throw EArgumentOutOfRange(QStringLiteral("Wybierz należność na liście."));
    const TSettlementItem item = FShown.at(AIndex);
    if (item.Surplus)
        throw EArgumentException(QStringLiteral("Wezwanie i nota dotyczą faktur, nie nadpłaty - ") + kSettlementsBankText + QLatin1Char('.'));
    if (item.Side == TSettlementSide::ssPayable)
        throw EArgumentException(QStringLiteral("Wezwanie i nota dotyczą należności - wybierz fakturę sprzedaży."));
    TDebtLetterRequest request;
    request.Kind = AKind;
    // A blank full name falls back to the short one, so the letter does not go out without a
    // creditor.
    request.Creditor.Name = FCompany.Name.trimmed().isEmpty() ? FCompany.ShortName : FCompany.Name;
    request.Creditor.TaxId = FCompany.NipText();
    request.Creditor.AddressLine1 = FCompany.AddressLine1;
    request.Creditor.AddressLine2 = FCompany.AddressLine2;
    request.Place = TfrmDebtLetter::PlaceFromAddress(FCompany.AddressLine2);
    if (FCreditorAccount)
        request.CreditorAccount = FCreditorAccount(QStringLiteral("PLN"));
    request.Debtor.Name = item.Counterparty;
    request.Debtor.TaxId = item.TaxId;
    TInvoice invoice;
    // The row holds only a name and a tax id; the address and contractor come from the invoice's
    // buyer. If the invoice cannot be found, the letter is still built, without them.
    if (FInvoices && item.DocumentId > 0 && FInvoices->FindById(item.DocumentId, invoice)) {
        request.Debtor.ContractorId = invoice.ContractorId;
        if (invoice.HasParty(TInvoicePartyKind::ipkBuyer)) {
            const TInvoiceParty buyer = invoice.Party(TInvoicePartyKind::ipkBuyer);
            request.Debtor.AddressLine1 = buyer.Address.Line1;
            request.Debtor.AddressLine2 = buyer.Address.Line2;
            // The contractor of the invoice itself has priority; the buyer's is used only when
            // that one is zero.
            if (request.Debtor.ContractorId == 0)
                request.Debtor.ContractorId = buyer.ContractorId;
        }
    }
    const TDateTime day = ReportDay();
    // Takes in all invoices of the debtor, not just the focused one, for the same day as the list.
    request.Invoices = DebtorInvoicesFor(FInvoices, FSource, FCompany.Id, day, FDebtLetters, item);
    // Uses the surpluses of the last load and does not ask the source again. Under the books the
    // list is empty.
    request.Surpluses = SurplusesOfParty(FSurpluses, item.TaxId, item.Counterparty);
    request.DocumentDate = day;
    request.Rates = FInterestRates;
    request.EurRate = FEurRate;
    request.Register = FDebtLetters;
    request.CurrentUser = FCurrentUser;
    return request;
}

// Returns true once the letter window was run, whatever the user did in it; false means the
// request could not be built or the window failed.
bool TfrmSettlements::OpenDebtLetter(int AIndex, TDebtLetterKind AKind)
{
    try {
        const TDebtLetterRequest request = DebtLetterRequest(AIndex, AKind);
        if (FDebtLetterViewer)
            FDebtLetterViewer(request);
        else
            TfrmDebtLetter::Execute(request);
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Only the missing register is answered here. Errors of the register window go on to the caller,
// and the button's handler shows them.
bool TfrmSettlements::OpenRegister()
{
    if (!FDebtLetters) {
        SetStatus(QStringLiteral("Rejestr wezwań i not jest niedostępny w tym oknie."), true);
        return false;
    }
    if (FRegisterViewer)
        FRegisterViewer();
    else
        TfrmDebtLetters::Execute(FDebtLetters, FCurrentUser);
    return true;
}

// Prepares the interest calculation for one invoice of either side. Where the payments are known,
// the debt is the gross amount with each payment on its day; otherwise it is the outstanding
// amount from the due date. For 1000 with 400 paid ten days late, the first way charges ten days
// on 1000 and then goes on with 600, the second charges 600 throughout.
TArrearsInterestRequest TfrmSettlements::InterestRequest(int AIndex)
{
    if (!ValidIndex(AIndex))
        throw EArgumentOutOfRange(QStringLiteral("Wybierz fakturę na liście."));
    const TSettlementItem item = FShown.at(AIndex);
    if (item.Surplus)
        throw EArgumentException(QStringLiteral("Odsetki dotyczą faktur, nie nadpłaty - ") + kSettlementsBankText + QLatin1Char('.'));
    if (item.DueDate == 0)
        throw EArgumentException(Format(QStringLiteral("Faktura %s nie ma terminu płatności - odsetek nie można obliczyć."), item.Number));
    const bool receivable = item.Side == TSettlementSide::ssReceivable;
    const TDateTime day = ReportDay();
    // A counterparty without a tax id gets the statutory rate kind, one with an id the commercial
    // kind.
    TArrearsInterestRequest request = TArrearsInterestRequest::Make(
        item.TaxId.trimmed().isEmpty() ? TArrearsInterestKind::aikStatutory : TArrearsInterestKind::aikCommercial, day);
    request.Title = Format(QStringLiteral("%s - faktura %s, %s"), receivable ? QStringLiteral("Należność") : QStringLiteral("Zobowiązanie"),
                           item.Number, item.Counterparty);
    request.CurrencyCode = item.CurrencyCode;
    const QString description = QStringLiteral("Faktura ") + item.Number;
    if (receivable) {
        for (const TDebtInvoice& invoice : DebtorInvoicesFor(FInvoices, FSource, FCompany.Id, day, FDebtLetters, item)) {
            // The list covers the whole debtor, so the focused invoice is picked by number and due
            // date together.
            if (QString::compare(invoice.Number, item.Number, Qt::CaseInsensitive) != 0 || DateOf(invoice.DueDate) != DateOf(item.DueDate)
                || !invoice.HasPayments)
                continue;
            const int debt = request.AddDebt(description, invoice.Gross, invoice.DueDate);
            // Entries of zero or less are not passed on as payments, here and for purchases below.
            for (const TInterestPayment& payment : invoice.Payments)
                if (payment.Amount > Currency())
                    request.AddPayment(debt, payment.PaymentDate, payment.Amount);
            return request;
        }
    }
    // Reached by a receivable whose invoice was not found above, by payables from the books and by
    // rows without a purchase: none of them has a payment list to read, so the outstanding amount
    // has to do.
    if (receivable || FSource || item.DocumentId < 1 || !FPurchases) {
        request.AddDebt(description, item.Outstanding, item.DueDate);
        return request;
    }
    const int debt = request.AddDebt(description, item.Gross, item.DueDate);
    for (const TPurchasePayment& payment : FPurchases->GetPayments(item.DocumentId))
        if (payment.Amount > Currency())
            request.AddPayment(debt, payment.PaymentDate, payment.Amount);
    return request;
}

bool TfrmSettlements::OpenInterest(int AIndex)
{
    try {
        OpenArrearsInterest(InterestRequest(AIndex), FInterestViewer);
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Gives the starting transfer for both transfer actions: from the supplied function when there is
// one, otherwise a new one for this company dated today.
TTransfer TfrmSettlements::NewTransferTemplate()
{
    if (FNewTransferFunc)
        return FNewTransferFunc();
    TTransfer transfer;
    InitTransfer(transfer, FCompany.Id, Date());
    return transfer;
}

// Lists the supplier's usable accounts, best first, and returns the tax id through ANip. Callers
// take the first entry for a transfer, while the white-list check goes through all of them.
QStringList TfrmSettlements::SupplierAccountsOf(int APurchaseId, QString& ANip)
{
    const TPurchaseInvoice purchase = FPurchases->Load(APurchaseId);
    // Set before the lookup below can return, so ANip is filled on both ways out.
    ANip = NormalizeWhiteListNip(purchase.SupplierTaxId);
    if (FSupplierAccountsLookup)
        return FSupplierAccountsLookup(APurchaseId);
    QStringList accounts;
    auto take = [&accounts](const TContractorBankAccounts& AList) {
        // The card's default account goes first: it is the one the user pays to.
        for (const bool defaults : {true, false})
            for (const TContractorBankAccount& account : AList) {
                // Two passes over the list, the default accounts first and then the others;
                // foreign accounts are left out in both.
                if (account.IsDefault != defaults || !account.IsDomestic())
                    continue;
                const QString number = NormalizeWhiteListAccount(account.AccountNumber);
                // Only numbers with a correct checksum are kept, each once. The comparison works
                // on the normalised form, so the same account written with spaces is not added
                // again.
                if (IsValidNrbChecksum(number) && !accounts.contains(number))
                    accounts.append(number);
            }
    };
    // The purchase's accounts go in before the card's. With X on the purchase and Y, X on the card
    // the result is X, Y, and the transfer goes to X.
    take(SupplierContractorFromPurchase(*FPurchases, purchase).BankAccounts);
    TContractor card;
    if (SupplierCardOf(purchase, card))
        take(card.BankAccounts);
    return accounts;
}

// Returns false and leaves ACard alone when the purchase has no contractor.
bool TfrmSettlements::SupplierCardOf(const TPurchaseInvoice& APurchase, TContractor& ACard)
{
    if (APurchase.ContractorId < 1)
        return false;
    // Contractors belong to a company: a repository without one finds none of them.
    TContractorRepository contractors(&FPurchases->Connection(), FPurchases->CompanyId());
    return contractors.FindById(APurchase.ContractorId, ACard);
}

TContractorAddress TfrmSettlements::SupplierAddressOf(const TPurchaseInvoice& APurchase)
{
    const TContractor supplier = SupplierContractorFromPurchase(*FPurchases, APurchase);
    // One filled line is enough to keep the purchase's address; the card is asked only when both
    // are blank.
    if (!supplier.Address.Line1.trimmed().isEmpty() || !supplier.Address.Line2.trimmed().isEmpty())
        return supplier.Address;
    // A purchase typed without its e-invoice keeps no address: the card has it.
    TContractor card;
    return SupplierCardOf(APurchase, card) ? card.Address : supplier.Address;
}

// Prepares a transfer for the outstanding amount of one purchase invoice and hands it to
// FTransferProc, which decides whether it is created. Refusals, a declined transfer and errors all
// return false, each with its own status text.
bool TfrmSettlements::CreateTransfer(int AIndex)
{
    try {
        if (!ValidIndex(AIndex) || FShown.at(AIndex).Side != TSettlementSide::ssPayable) {
            SetStatus(kSettlementsPickPayable, true);
            return false;
        }
        if (!FTransferProc) {
            SetStatus(kSettlementsNoTransfers, true);
            return false;
        }
        const TSettlementItem item = FShown.at(AIndex);
        if (item.Surplus) {
            SetStatus(Format(QStringLiteral("%s: nadpłata u dostawcy, nie faktura - %s."), item.Number, kSettlementsBankText), true);
            return false;
        }
        // Zero means that the item has no purchase invoice in the program, so there would be
        // nothing to load below.
        if (item.DocumentId == 0) {
            SetStatus(Format(kSettlementsBooksItem, item.Number), true);
            return false;
        }
        const TPurchaseInvoice purchase = FPurchases->Load(item.DocumentId);
        QString nip;
        const QStringList accounts = SupplierAccountsOf(item.DocumentId, nip);
        const TContractorAddress address = SupplierAddressOf(purchase);
        // A missing account does not stop the transfer: it is built with an empty one, and the
        // status asks the user to fill it in.
        TTransfer transfer = BuildPurchaseTransfer(NewTransferTemplate(), purchase, address.Line1, address.Line2,
                                                   accounts.isEmpty() ? QString() : accounts.first(), item.Outstanding);
        if (!FTransferProc(transfer)) {
            SetStatus(QStringLiteral("Nie utworzono przelewu."));
            return false;
        }
        SetStatus(Format(QStringLiteral("Przelew %s zapisany (%s) - eksport do pliku banku w oknie „Przelewy”.%s"), transfer.DisplayText(),
                         TransferStatusText(transfer.Status), accounts.isEmpty() ? kSettlementsNoAccount : QString()));
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Builds one transfer for several purchase invoices. All rows are checked first, and the first
// unsuitable one ends the action before an identifier is requested or a transfer is handed over.
bool TfrmSettlements::CreateCollectiveTransfer(const QList<int>& AIndexes)
{
    try {
        if (AIndexes.size() < 2) {
            SetStatus(QStringLiteral("Zaznacz (Ctrl + kliknięcie) co najmniej dwa zobowiązania jednego dostawcy - przelew za jedną fakturę tworzy "
                                     "„Przelew” na fakturze z kursorem."),
                      true);
            return false;
        }
        if (!FTransferProc) {
            SetStatus(kSettlementsNoTransfers, true);
            return false;
        }
        TPurchaseTransferInvoices invoices;
        QStringList accounts;
        for (const int index : AIndexes) {
            if (!ValidIndex(index)) {
                SetStatus(QStringLiteral("Zaznacz zobowiązania (faktury zakupu) na liście."), true);
                return false;
            }
            const TSettlementItem& item = FShown.at(index);
            if (item.Surplus) {
                SetStatus(Format(QStringLiteral("%s (%s): nadpłata kontrahenta, nie faktura - przelew za kilka faktur obejmuje tylko zobowiązania "
                                                "(faktury zakupu); %s."),
                                 item.Number, item.Counterparty, kSettlementsBankText),
                          true);
                return false;
            }
            if (item.Side == TSettlementSide::ssReceivable) {
                SetStatus(Format(QStringLiteral("Faktura %s (%s) jest należnością - przelew za kilka faktur obejmuje tylko zobowiązania (faktury "
                                                "zakupu) jednego dostawcy."),
                                 item.Number, item.Counterparty),
                          true);
                return false;
            }
            if (item.DocumentId == 0) {
                SetStatus(Format(kSettlementsBooksItem, item.Number), true);
                return false;
            }
            AddPurchaseTransferInvoice(invoices, MakePurchaseTransferInvoice(FPurchases->Load(item.DocumentId), item.Outstanding));
            // Keeps the accounts of the first invoice that has some, so later invoices are asked
            // only while the list is still empty.
            if (accounts.isEmpty()) {
                QString nip;
                accounts = SupplierAccountsOf(item.DocumentId, nip);
            }
        }
        // The address comes from the first invoice. The list cannot be empty here: at least two
        // indexes came in, and each was added or ended the method.
        const TContractorAddress address = SupplierAddressOf(invoices.front().Purchase);
        int ksef = 0;
        for (const TPurchaseTransferInvoice& invoice : invoices)
            if (!PurchaseKsefNumber(invoice.Purchase).isEmpty())
                ++ksef;
        // A collective identifier makes sense from two invoices with a KSeF number: of three
        // invoices with one such number, ksef is 1 and no network scope is opened.
        const bool wantsId = ksef >= 2 && FCollectiveIdProvider;
        const TTransfer base = NewTransferTemplate();
        TTransfer transfer;
        const QString account = accounts.isEmpty() ? QString() : accounts.first();
        if (wantsId) {
            SetStatus(Format(QStringLiteral("Tworzenie identyfikatora zbiorczego KSeF dla faktur z KSeF: %d..."), ksef));
            // Its exchanges (token, limits, generation) run on a worker with "Przerwij"; the identifier's
            // bookkeeping stays on this window's connection.
            const TAppNetworkScope network(QStringLiteral("Identyfikator zbiorczy KSeF"),
                                           QStringLiteral("Tworzenie identyfikatora zbiorczego KSeF - „Przerwij” kończy bez przelewu."),
                                           QStringLiteral("Krajowy System e-Faktur"));
            // The scope object must live until this call returns, so the call stands inside the
            // block; the same call without the scope is in the other branch.
            transfer = BuildCollectivePurchaseTransfer(base, invoices, address.Line1, address.Line2, account,
                                                       FCollectiveIdProvider.get());
        } else {
            transfer = BuildCollectivePurchaseTransfer(base, invoices, address.Line1, address.Line2, account,
                                                       FCollectiveIdProvider.get());
        }
        if (!FTransferProc(transfer)) {
            QString text = QStringLiteral("Nie utworzono przelewu.");
            // The identifier exists already although the transfer was declined, so the user is
            // told its number and that it is kept for next time.
            if (!transfer.CollectiveId.isEmpty())
                text += QStringLiteral(" Identyfikator zbiorczy KSeF ") + transfer.CollectiveId
                        + QStringLiteral(" nie został użyty - program użyje go ponownie przy kolejnym przelewie ") + QStringLiteral("za te same faktury i kwoty.");
            SetStatus(text);
            return false;
        }
        SetStatus(Format(QStringLiteral("Przelew %s za faktury: %d (%s%s) zapisany (%s) - eksport do pliku banku w oknie „Przelewy”.%s"),
                         transfer.DisplayText(), static_cast<int>(invoices.size()), DocumentNumbers(transfer.Documents, QStringLiteral(", ")),
                         transfer.CollectiveId.isEmpty() ? QString() : QStringLiteral(", identyfikator zbiorczy KSeF ") + transfer.CollectiveId,
                         TransferStatusText(transfer.Status), accounts.isEmpty() ? kSettlementsNoAccount : QString()));
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Two or more selected rows make a collective transfer, a single one an ordinary transfer. With
// nothing selected or focused, the index -1 goes to CreateTransfer, which answers with the message
// to choose a payable.
void TfrmSettlements::TransferClicked()
{
    const QList<int> selected = SelectedIndexes();
    if (selected.size() >= 2)
        CreateCollectiveTransfer(selected);
    else if (selected.size() == 1)
        CreateTransfer(selected.first());
    else
        CreateTransfer(FocusedIndex());
}

// Checks each account of the invoice's supplier and puts the descriptions into AText. Returns true
// only when every account is listed: one of two gives false. It throws when there is no purchase
// or no valid tax id, and needs FWhiteList to be set, which both callers test beforehand.
bool TfrmSettlements::CheckItemWhiteList(const TSettlementItem& AItem, QString& AText)
{
    if (AItem.DocumentId == 0)
        throw EArgumentException(Format(QStringLiteral("Zobowiązanie %s nie ma faktury zakupu w programie (pozycja z ksiąg) - sprawdź dostawcę w oknie "
                                                       "„Biała lista”."),
                                        AItem.Number));
    QString nip;
    const QStringList accounts = SupplierAccountsOf(AItem.DocumentId, nip);
    if (!IsValidNipChecksum(nip))
        throw EArgumentException(Format(QStringLiteral("Dostawca faktury %s nie ma polskiego NIP-u - biała lista go nie obejmuje."), AItem.Number));
    const QString reference = QStringLiteral("Faktura zakupu ") + AItem.Number;
    // Drops the cached checks before the new ones are made, so that the next ShowItems reads them
    // from the register.
    FWhiteListChecks.remove(nip);
    if (accounts.isEmpty()) {
        const TWhiteListCheck check = FWhiteList->Check(nip, QString(), 0, reference);
        AText = check.Describe() + QStringLiteral(" Brak rachunku dostawcy w pliku KSeF i w kartotece - uzupełnij rachunek ")
                + QStringLiteral("w kartotece kontrahenta.");
        // False even when the taxpayer is listed, because no account was confirmed and the user
        // has something to complete.
        return false;
    }
    QStringList texts;
    int listed = 0;
    for (const QString& account : accounts) {
        const TWhiteListCheck check = FWhiteList->Check(nip, account, 0, reference);
        texts.append(check.Describe());
        if (check.IsOnList())
            ++listed;
    }
    AText = texts.join(QLatin1Char(' '));
    return listed == accounts.size();
}

// Checks the supplier of one payable. The return value says that the check was carried out;
// whether all accounts are listed shows only in the text and its error mark.
bool TfrmSettlements::CheckWhiteList(int AIndex)
{
    try {
        if (!ValidIndex(AIndex) || FShown.at(AIndex).Side != TSettlementSide::ssPayable) {
            SetStatus(kSettlementsPickPayable, true);
            return false;
        }
        const TSettlementItem item = FShown.at(AIndex);
        if (item.Surplus) {
            SetStatus(Format(QStringLiteral("%s: nadpłata u dostawcy, nie faktura - białą listę sprawdza się dla faktury zakupu; %s."), item.Number,
                             kSettlementsBankText),
                      true);
            return false;
        }
        if (!FWhiteList) {
            SetStatus(kSettlementsNoWhiteList, true);
            return false;
        }
        QString text;
        const bool allListed = CheckItemWhiteList(item, text);
        // Redraws the rows so that the new result appears in the white-list column; the status is
        // set after it.
        ShowItems();
        SetStatus(text, !allListed);
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Checks the visible PLN payables above the limit one by one and returns how many checks were
// completed. An invoice whose check fails is listed for explanation but not counted.
int TfrmSettlements::CheckWhiteListAll()
{
    if (!FWhiteList) {
        SetStatus(kSettlementsNoWhiteList, true);
        return 0;
    }
    int checked = 0, allListed = 0;
    QStringList toExplain;
    // The rows the grid shows after its own search.
    TSettlementItems rows;
    for (const int record : FView->FilteredRecords())
        if (ValidIndex(record))
            rows.append(FShown.at(record));
    for (const TSettlementItem& item : rows) {
        if (item.Side != TSettlementSide::ssPayable || item.Surplus || !SettlementsAboveLimit(item))
            continue;
        try {
            QString text;
            if (CheckItemWhiteList(item, text))
                ++allListed;
            else
                toExplain.append(item.Number);
            ++checked;
        } catch (const EWhiteListNoDataError& e) {
            SetStatus(e.Message(), true);
            return checked;
        } catch (const std::exception& e) {
            toExplain.append(item.Number + QStringLiteral(" (") + SettlementsErrorText(e) + QLatin1Char(')'));
        }
    }
    ShowItems();
    // Both conditions are needed: if every check failed, checked is zero as well, but there are
    // invoices to report.
    if (checked == 0 && toExplain.isEmpty()) {
        SetStatus(QStringLiteral("Brak zobowiązań w PLN powyżej 15 000 zł na liście."));
        return 0;
    }
    // Four invoices, of which two are fully listed, one partly and one failed, give "3" checked,
    // "2" listed and two entries to explain.
    QString text = Format(QStringLiteral("Sprawdzono faktury: %d, wszystkie rachunki na wykazie: %d."), checked, allListed);
    if (!toExplain.isEmpty())
        text += QStringLiteral(" Do wyjaśnienia: ") + toExplain.join(QStringLiteral(", ")) + QLatin1Char('.');
    SetStatus(text, !toExplain.isEmpty());
    return checked;
}

// Prints the balance confirmation for the counterparty of the focused row. The items come from the
// whole report, so rows hidden by the filters are included.
bool TfrmSettlements::PrintBalanceConfirmation(int AIndex)
{
    try {
        if (!ValidIndex(AIndex)) {
            SetStatus(QStringLiteral("Wybierz fakturę kontrahenta na liście."), true);
            return false;
        }
        const TSettlementItem item = FShown.at(AIndex);
        const TSettlementItems items = ConfirmationItemsOf(FReport.Items, item.TaxId, item.Counterparty);
        const QString account = FCreditorAccount ? FCreditorAccount(QStringLiteral("PLN")) : QString();
        // The day is that of the loaded report, so the print agrees with its amounts.
        FPrinter(BalanceConfirmationDocument(items, FCompany, item.Counterparty, item.TaxId, FReport.AsOf, account, QString()));
        int surpluses = 0;
        for (const TSettlementItem& i : items)
            if (i.Surplus)
                ++surpluses;
        // Surpluses are counted apart from invoices: five items with two surpluses read as
        // "faktury 3, nadpłaty 2.".
        SetStatus(Format(QStringLiteral("Potwierdzenie salda: %s - faktury %d"), item.Counterparty, static_cast<int>(items.size()) - surpluses)
                  + (surpluses > 0 ? Format(QStringLiteral(", nadpłaty %d."), surpluses) : QStringLiteral(".")));
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
        return false;
    }
}

// Opens the bad-debt relief for the day of the loaded report. Errors go to the caller; the
// button's handler puts them in the status line.
void TfrmSettlements::OpenBadDebts()
{
    if (FBadDebtsViewer)
        FBadDebtsViewer();
    else
        TfrmBadDebts::Execute(FInvoices, FCompany, FReport.AsOf, FVatRegister);
}
