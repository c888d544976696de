/*
 * Shows a company's settlements with their clearings and an aging table, and lets the user pair or
 * compensate two settlements, change a due date, undo a pairing and print the aging. The filter
 * controls feed LoadData, which fetches settlements and aging into lists, fills the grids from
 * them and then refreshes clearings, summary and buttons in that order. Grid rows are tied back to
 * the lists through a hidden id column, so lists and grids have to be refreshed together. Actions
 * ask through replaceable callbacks, write through the repository, then reload and set a status
 * text. The two small dialogs validate their input before they close, and the caller's values
 * change only on confirmation.
 */
#include "ledger/windows/uKrSettlementsForm.h"

#include "ledger/windows/uKrAccountLedgerForm.h"
#include "ledger/windows/uKrJournalUi.h"
#include "ledger/windows/uKrLedgerPrint.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// These constants are column positions, so their order must match the order in which the
// constructor adds the columns. A column inserted in one place but not in the other would send
// values into the wrong cells.
enum { kstcId, kstcAccount, kstcAccountName, kstcDocument, kstcDocumentDate, kstcDueDate, kstcKind, kstcAmount, kstcSettled,
       kstcRemaining, kstcCurrency, kstcRemainingCurrency, kstcOverdue };
enum { kccId, kccDate, kccText, kccAmount, kccCurrencyAmount, kccFxDocument, kccCreatedBy };
// Four fixed columns come before the buckets, so kacFirstBucket is 4, the six buckets take 4 to 9
// and kacTotal is 10. The literal 6 has to change together with KrSettlementBucketCount.
enum { kacKey, kacAccount, kacName, kacKind, kacFirstBucket, kacTotal = kacFirstBucket + 6 };

// Used as the loop limit for the bucket columns of both the grid and the printout and as the index
// limit into Amounts. It must fit the size of TKrAgingAmounts and the values of TKrAgingBucket.
constexpr int KrSettlementBucketCount = 6;

// A date editor's day; 0 when it is empty.
TDateTime KrSettlementEditDate(const TDateEdit* AEdit)
{
    return AEdit->IsEmpty() || !AEdit->Date().isValid() ? 0 : DateTimeFromQDate(AEdit->Date());
}

void KrSettlementSetEditDate(TDateEdit* AEdit, TDateTime ADate)
{
    // Zero becomes a null QDate, which leaves the editor without a date. Any other value loses its
    // time part before the conversion.
    AEdit->SetDate(ADate == 0 ? QDate() : ToQDateTime(DateOf(ADate)).date());
}

// With AShow false the cell gets an invalid QVariant and so holds no value, which is different
// from an amount of zero.
QVariant KrSettlementCell(Currency AValue, bool AShow = true)
{
    return AShow ? QVariant::fromValue(AValue) : QVariant();
}

} // namespace

// ---- Amount dialog ----

TfrmKrSettlementAmount::TfrmKrSettlementAmount(QWidget* AOwner, const QString& ATitle, const QString& AInfo, Currency AAmount,
                                               TDateTime ADate)
    : TAppCodeForm(AOwner, ATitle), FMaxAmount(AAmount)
{
    resize(520, height());
    AddLabel(Body(), AInfo, true);
    TLayoutGroup* line = AddPanel(Body(), TLayoutDirection::Horizontal);
    FAmount = AddNumber(line, QStringLiteral("Kwota:"), 2, 140);
    FAmount->SetValue(AAmount.ToDouble());
    FDate = AddDate(line, QStringLiteral("Data:"));
    // A caller without a date passes 0 and the dialog proposes today.
    KrSettlementSetEditDate(FDate, ADate != 0 ? ADate : Date());
    // Accept() with a capital letter is this form's own validation, while accept() is the QDialog
    // slot that closes it. The dialog therefore stays open, with the message in its status line,
    // until the input passes.
    QPushButton* ok = AddFooterButton(QStringLiteral("Rozlicz"), TAppIcon::aiOk, [this] {
        if (Accept())
            accept();
    });
    ok->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
}

// Both reference parameters work in two directions: they bring in the proposed values and take out
// the entered ones. The amount passed in is also the upper limit. On cancel neither is touched.
bool TfrmKrSettlementAmount::Execute(const QString& ATitle, const QString& AInfo, Currency& AAmount, TDateTime& ADate)
{
    EnsureAppTheme();
    TfrmKrSettlementAmount form(nullptr, ATitle, AInfo, AAmount, ADate);
    if (form.exec() != mrOk)
        return false;
    AAmount = form.Amount();
    ADate = form.SelectedDate();
    return true;
}

QWidget* TfrmKrSettlementAmount::InitialFocus() { return FAmount; }

// Rounding happens here so that the amount checked in Accept() and the amount handed back by
// Execute() are the same value.
Currency TfrmKrSettlementAmount::Amount() const { return RoundAmount(FAmount->AsCurrency()); }

TDateTime TfrmKrSettlementAmount::SelectedDate() const { return KrSettlementEditDate(FDate); }

// Checks run in the order amount, limit, date, and the first failure is the one shown. A limit of
// zero or less switches the upper check off. With a limit of 100.00, an entry of 100.00 passes and
// 100.01 is refused.
bool TfrmKrSettlementAmount::Accept()
{
    const Currency amount = Amount();
    QString error;
    if (amount <= Currency())
        error = QStringLiteral("Podaj kwotę większą od zera.");
    else if (FMaxAmount > Currency() && amount > FMaxAmount)
        error = Format(QStringLiteral("Kwota może wynosić najwyżej %s."), FormatKrAmount(FMaxAmount));
    else if (SelectedDate() == 0)
        error = QStringLiteral("Podaj datę.");
    if (error.isEmpty())
        return true;
    SetStatus(error, true);
    return false;
}

// ---- Due-date dialog ----

TfrmKrSettlementDueDate::TfrmKrSettlementDueDate(QWidget* AOwner, const TKrSettlement& ASettlement, const QString& ASubtitle)
    : TAppCodeForm(AOwner, QStringLiteral("Rozrachunek ") + ASettlement.DocumentNumber, ASubtitle), FSettlement(ASettlement)
{
    // FSettlement is the form's own copy, so edits stay inside the dialog until Execute() copies
    // it back.
    resize(520, height());
    AddLabel(Body(),
             Format(QStringLiteral("%s na koncie %s: kwota %s, pozostało %s."), FSettlement.KindText(),
                    FSettlement.AccountNumber, FormatKrAmount(FSettlement.Amount), FormatKrAmount(FSettlement.Remaining())),
             true);
    FDueDate = AddDate(Body(), QStringLiteral("Termin:"));
    KrSettlementSetEditDate(FDueDate, FSettlement.DueDate);
    FDescription = AddText(Body(), QStringLiteral("Opis:"), 500);
    FDescription->setText(FSettlement.Description);
    AddEntryFooter(true, [this] { return Accept(); });
}

// ASettlement is replaced just after a confirmed edit. Nothing is stored here; writing to the
// repository is the caller's task.
bool TfrmKrSettlementDueDate::Execute(TKrSettlement& ASettlement, const QString& ASubtitle)
{
    EnsureAppTheme();
    TfrmKrSettlementDueDate form(nullptr, ASettlement, ASubtitle);
    if (form.exec() != mrOk)
        return false;
    ASettlement = form.FSettlement;
    return true;
}

QWidget* TfrmKrSettlementDueDate::InitialFocus() { return FDueDate; }

bool TfrmKrSettlementDueDate::Accept()
{
    const TDateTime due = KrSettlementEditDate(FDueDate);
    // An empty due date is allowed and clears the term. DateOf drops the time of the document
    // date, so a document dated the 10th at 14:00 still accepts the 10th as its due date, while
    // the 9th is refused.
    if (due != 0 && FSettlement.DocumentDate != 0 && due < DateOf(FSettlement.DocumentDate)) {
        SetStatus(QStringLiteral("Termin nie może być wcześniejszy niż data dokumentu."), true);
        return false;
    }
    // The copy is changed only after the check has passed, so a refused attempt leaves FSettlement
    // as it was.
    FSettlement.DueDate = due;
    FSettlement.Description = FDescription->text().trimmed();
    return true;
}

// ---- Printout ----

TPrintDocument KrOpenSettlementsPrintDocument(const TKrAgingRows& AAging, const QString& ASubtitle, TDateTime AAsOfDate)
{
    TPrintDocument doc =
        TPrintDocument::Make(QStringLiteral("Należności i zobowiązania na dzień ") + PrintDate(AAsOfDate), ASubtitle, true);
    // Both sides get a section even when one has no rows; the empty one carries zero totals and a
    // note.
    for (const TKrSide side : {ksDebit, ksCredit}) {
        TPrintSection s = TPrintSection::Make(side == ksDebit ? QStringLiteral("Należności") : QStringLiteral("Zobowiązania"));
        s.AddPair(QStringLiteral("Stan na dzień"), PrintDate(AAsOfDate));
        s.AddColumn(QStringLiteral("Konto"), 12, TPrintAlign::paLeft);
        s.AddColumn(QStringLiteral("Nazwa"), 26, TPrintAlign::paLeft);
        for (int b = 0; b < KrSettlementBucketCount; ++b)
            s.AddColumn(KrAgingBucketCaption(static_cast<TKrAgingBucket>(b)), 10, TPrintAlign::paRight);
        s.AddColumn(QStringLiteral("Razem"), 11, TPrintAlign::paRight);
        // The braces set every bucket sum to zero; without them the additions below would start
        // from undefined values if the elements are plain numbers.
        TKrAgingAmounts sums{};
        int count = 0;
        for (const TKrAgingRow& r : AAging) {
            if (r.Side != side)
                continue;
            // The cells must follow the column order set above: account, name, the buckets, then
            // the row total.
            QStringList cells{r.AccountNumber, r.AccountName};
            for (int b = 0; b < KrSettlementBucketCount; ++b) {
                cells << PrintKrAmount(r.Amounts[b]);
                sums[b] = sums[b] + r.Amounts[b];
            }
            cells << PrintAmount(r.Total());
            s.AddRow(cells);
            ++count;
        }
        // Two leading cells stand under the account and name columns, so that the sums after them
        // line up with their buckets.
        QStringList total{QStringLiteral("Razem"), Format(QStringLiteral("kont: %d"), count)};
        Currency all;
        // The grand total is built from the column sums instead of the row totals. Bucket sums of
        // 100, 50 and four zeros give 150 in the last cell.
        for (const Currency& sum : sums) {
            total << PrintAmount(sum);
            all = all + sum;
        }
        total << PrintAmount(all);
        s.AddTotal(total);
        if (count == 0)
            s.Notes = QStringLiteral("Brak otwartych rozrachunków.");
        AddPrintSection(doc, s);
    }
    return doc;
}

// ---- The window ----

TfrmKrSettlements::TfrmKrSettlements(QWidget* AOwner, TKrSettlementRepository* ARepository, const TCompany& ACompany,
                                     const TKrSettlementAccess& AAccess, qint32 AYearId, TDateTime AAsOfDate)
    : TAppCodeForm(AOwner, QStringLiteral("Rozrachunki"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    // The check has to come before the first use of the repository, which is the loading of the
    // years further down.
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Rozrachunki wymagają repozytorium rozrachunków."));
    // The dialogs, the confirmation and the print preview are reached through these function
    // members, so they can be replaced without changing the actions that call them. A replacement
    // must keep the contract: return false for a cancelled step and put the user's values into the
    // reference parameters.
    FAmountFunc = [](const QString& AInfo, Currency& AAmount, TDateTime& ADate) {
        return TfrmKrSettlementAmount::Execute(QStringLiteral("Rozliczenie rozrachunków"), AInfo, AAmount, ADate);
    };
    FDueDateFunc = [this](TKrSettlement& ASettlement) { return TfrmKrSettlementDueDate::Execute(ASettlement, SubtitleText()); };
    FConfirm = [](const QString& AMessage) { return ::Confirm(AMessage, QStringLiteral("Rozrachunki"), false); };
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    resize(1200, 640);
    // The captions of the year combo are made from this list, and ChosenYear() later maps the
    // combo back to it, so FYears must not change without refilling the combo.
    FYears = FRepository->Journals().Core().GetYears(FCompany.Id);
    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Horizontal);
    FYearCombo = AddCombo(filters, QStringLiteral("Rok:"), KrYearCaptions(FYears), 110);
    FAccountCombo = AddSearchCombo(filters, QStringLiteral("Konto:"), {}, 280);
    FKindCombo = AddCombo(filters, QStringLiteral("Rodzaj:"), KrSettlementKindFilterCaptions(), 120);
    FDateEdit = AddDate(filters, QStringLiteral("Na dzień:"));
    FOpenOnly = AddCheck(filters, QStringLiteral("Tylko nierozliczone"));
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    FPairButton = AddButton(tools, QStringLiteral("Rozlicz"), TAppIcon::aiOk, [this] { PairSelected(); });
    FCompensateButton = AddButton(tools, QStringLiteral("Kompensata"), TAppIcon::aiOkAll, [this] { CompensateSelected(); });
    FDueDateButton = AddButton(tools, QStringLiteral("Termin..."), TAppIcon::aiEdit, [this] { EditDueDate(); });
    FDeletePairButton = AddButton(tools, QStringLiteral("Usuń rozliczenie"), TAppIcon::aiDelete, [this] { DeleteClearing(); });
    FPrintButton = AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintAging(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    FSummary = AddSummaryLabel(Body());
    FSummary->setWordWrap(true);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    FView = AddGrid(AddGroup(tabs, QStringLiteral("Rozrachunki")), 300);
    SetupReadOnlyGrid(FView);
    // Pairing and compensation work on exactly two selected rows, which a single-selection grid
    // could not supply.
    FView->SetMultiSelect(true);
    // Columns are added in the order of the kstc constants. The zero-width id column is what
    // SelectedRow() and SelectedIds() read to find the matching settlement.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Konto"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Nazwa konta"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 130);
    AddGridDateColumn(FView, QStringLiteral("Data dokumentu"), 105);
    AddGridDateColumn(FView, QStringLiteral("Termin"), 90);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 90);
    AddGridAmountColumn(FView, QStringLiteral("Kwota"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Rozliczono"), 100);
    AddGridAmountColumn(FView, QStringLiteral("Pozostało"), 100);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 55);
    // Rows may be in different currencies, so one sum over this column would add unlike amounts.
    // It is kept out of the automatic summary for that reason.
    ExcludeFromAutoSummary(AddGridAmountColumn(FView, QStringLiteral("Pozostało w walucie"), 125));
    AddGridColumn(FView, QStringLiteral("Dni po terminie"), TGridValueType::Integer, 100);
    SetGridStretchColumn(FView, kstcAccountName);

    FClearingsView = AddGrid(AddGroup(tabs, QStringLiteral("Rozliczenia")), 300);
    SetupReadOnlyGrid(FClearingsView);
    AddGridColumn(FClearingsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FClearingsView, QStringLiteral("Data rozliczenia"), 110);
    AddGridColumn(FClearingsView, QStringLiteral("Rozliczenie"), TGridValueType::String, 260);
    AddGridAmountColumn(FClearingsView, QStringLiteral("Kwota"), 110);
    AddGridAmountColumn(FClearingsView, QStringLiteral("Kwota w walucie"), 110);
    AddGridColumn(FClearingsView, QStringLiteral("Różnica kursowa"), TGridValueType::String, 140);
    AddGridColumn(FClearingsView, QStringLiteral("Utworzył"), TGridValueType::String, 150);

    FAgingView = AddGrid(AddGroup(tabs, QStringLiteral("Wiekowanie")), 300);
    SetupReadOnlyGrid(FAgingView);
    AddGridColumn(FAgingView, QStringLiteral("Klucz"), TGridValueType::Integer, 0, true);
    AddGridColumn(FAgingView, QStringLiteral("Konto"), TGridValueType::String, 90);
    AddGridColumn(FAgingView, QStringLiteral("Nazwa"), TGridValueType::String, 170);
    AddGridColumn(FAgingView, QStringLiteral("Rodzaj"), TGridValueType::String, 100);
    // The first pass of this loop creates the column at kacFirstBucket, because four columns were
    // added before it.
    for (int b = 0; b < KrSettlementBucketCount; ++b)
        AddGridAmountColumn(FAgingView, KrAgingBucketCaption(static_cast<TKrAgingBucket>(b)), 105);
    AddGridAmountColumn(FAgingView, QStringLiteral("Razem"), 100);
    // The search is given the settlement and aging grids; the clearings grid is left out, as it
    // depends on the focused settlement.
    FSearch = new TAppGridSearch(this, filters, {FView, FAgingView}, 200);

    // Clearings come first because UpdateButtons() looks into FClearings to decide whether the
    // focused clearing can be deleted. The summary is refreshed too, since it ends with the
    // balance of the focused row's contractor.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        LoadClearings();
        UpdateSummary();
        UpdateButtons();
    };
    // Selecting a second row can matter without the focus handler, and the pair buttons depend on
    // the number of selected rows. The connection belongs to the present selection model; setting
    // another model on the table would replace that object and lose it.
    if (QItemSelectionModel* selection = FView->Table()->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
    FClearingsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { EditDueDate(); }, nullptr, nullptr});
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    if (!FAccess.CanEdit())
        SetStatus(QStringLiteral("Tylko podgląd - rozliczanie wymaga prawa do rozrachunków."));
    FLoading = true;
    FYearCombo->setCurrentIndex(DefaultYearIndex(FYears, AYearId));
    FKindCombo->setCurrentIndex(static_cast<int>(kkfAll));
    FOpenOnly->setChecked(true);
    const TKrYear year = ChosenYear();
    const TDateTime today = Date();
    // A date given by the caller wins. Otherwise today is used, unless a year is chosen that does
    // not contain today; then its last day is taken. For a calendar year 2023 opened in March 2024
    // that gives 31 December 2023.
    KrSettlementSetEditDate(FDateEdit, AAsOfDate != 0 ? AAsOfDate : year.Id != 0 && !year.Contains(today) ? year.DateTo : today);
    LoadAccounts();
    FLoading = false;
    // Accounts are read per year, so they must be replaced before LoadData() builds its filter
    // from the account combo. In the opposite order the query would combine the new year with an
    // account of the old one.
    ConnectKrReload(this, FLoading, {FYearCombo}, {}, [this] {
        LoadAccounts();
        LoadData(0);
    });
    ConnectKrReload(this, FLoading, {FAccountCombo, FKindCombo}, {FOpenOnly}, [this] { LoadData(0); });
    // The date editor is connected separately and so has to test FLoading itself.
    connect(FDateEdit, &TDateEdit::DateChanged, this, [this] {
        if (!FLoading)
            LoadData(0);
    });
    // The reload handlers were connected after the starting values had been set, so this call does
    // the first load.
    LoadData(0);
}

void TfrmKrSettlements::Execute(TKrSettlementRepository* ARepository, const TCompany& ACompany,
                                const TKrSettlementAccess& AAccess, qint32 AYearId)
{
    // The theme is prepared before the form creates its controls. The 0 passed as the date leaves
    // the choice of day to the constructor.
    EnsureAppTheme();
    TfrmKrSettlements form(nullptr, ARepository, ACompany, AAccess, AYearId, 0);
    form.exec();
}

QWidget* TfrmKrSettlements::InitialFocus() { return FView->Table(); }

TKrYear TfrmKrSettlements::ChosenYear() const { return KrChosenYear(FYears, FYearCombo); }

// An emptied date editor means today, so the filter, the contractor balance, the proposed
// settlement date and the printout all have a day to work with.
TDateTime TfrmKrSettlements::AsOfDate() const
{
    const TDateTime date = KrSettlementEditDate(FDateEdit);
    return date != 0 ? date : Date();
}

// Lists the chosen year's accounts that are marked as settlement accounts. The combo starts with
// an extra "all accounts" item, so FAccounts[i] stands at combo index i + 1; SelectAccount() and
// Filter() rely on this shift. Without a year just the first item remains.
void TfrmKrSettlements::LoadAccounts()
{
    FAccounts.clear();
    const TKrYear year = ChosenYear();
    if (year.Id != 0)
        for (const TKrAccount& a : FRepository->Journals().Core().GetAccounts(year.Id))
            if (a.Settlement)
                FAccounts.append(a);
    QStringList items{QStringLiteral("Wszystkie konta")};
    for (const TKrAccount& a : FAccounts)
        items << KrAccountText(a);
    // The earlier flag is restored instead of being set to false, because the constructor calls
    // this while FLoading is already true. The flag keeps the refilling of the combo from starting
    // reloads of its own.
    const bool loading = FLoading;
    FLoading = true;
    FAccountCombo->clear();
    FAccountCombo->addItems(items);
    FAccountCombo->setCurrentIndex(0);
    FLoading = loading;
}

// An empty number selects all accounts. An unknown number returns false and leaves the present
// choice alone. The rows are not loaded here; that is left to the combo's reload handler.
bool TfrmKrSettlements::SelectAccount(const QString& ANumber)
{
    if (ANumber.isEmpty()) {
        FAccountCombo->setCurrentIndex(0);
        return true;
    }
    const int index = TKrAccountArrayHelper::IndexOfNumber(FAccounts, ANumber);
    if (index < 0)
        return false;
    FAccountCombo->setCurrentIndex(index + 1);
    return true;
}

// Builds the query from the present state of the controls. Combo index 3 stands for FAccounts[2],
// and index 0 or one past the list leaves AccountId at its initial value. The kind is a plain cast
// of the combo index, so the captions must keep the order of TKrSettlementKindFilter.
TKrSettlementFilter TfrmKrSettlements::Filter() const
{
    TKrSettlementFilter f = InitKrSettlementFilter(ChosenYear().Id);
    const int account = FAccountCombo->currentIndex();
    if (account > 0 && account <= FAccounts.size())
        f.AccountId = FAccounts[account - 1].Id;
    if (FKindCombo->currentIndex() >= 0)
        f.Kind = static_cast<TKrSettlementKindFilter>(FKindCombo->currentIndex());
    f.OpenOnly = FOpenOnly->isChecked();
    f.AsOfDate = AsOfDate();
    return f;
}

void TfrmKrSettlements::LoadData(qint32 ASelectId)
{
    // The focused id must be read before the grid is rebuilt, otherwise the user's place would be
    // lost on a refresh.
    if (ASelectId == 0)
        ASelectId = FocusedGridInt(FView, kstcId);
    const TKrYear year = ChosenYear();
    const TKrSettlementFilter filter = Filter();
    // Clearing comes before the year test, so without a chosen year the window shows empty grids
    // and no old rows.
    FSettlements.clear();
    FAging.clear();
    if (year.Id != 0) {
        FSettlements = FRepository->GetSettlements(FCompany.Id, filter);
        // GetAging takes no kind, so the rows are filtered here. For kkfReceivables the left side
        // is true and debit rows match; for another kind except kkfAll it is false and rows that
        // are not debit match. The open-only setting is not passed on either.
        for (const TKrAgingRow& r : FRepository->GetAging(FCompany.Id, year.Id, filter.AsOfDate, filter.AccountId))
            if (filter.Kind == kkfAll || (filter.Kind == kkfReceivables) == (r.Side == ksDebit))
                FAging.append(r);
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FSettlements.size()));
    for (int i = 0; i < FSettlements.size(); ++i) {
        const TKrSettlement& s = FSettlements[i];
        const int overdue = s.DaysOverdue(filter.AsOfDate);
        SetGridValue(FView, i, kstcId, s.Id);
        SetGridValue(FView, i, kstcAccount, s.AccountNumber);
        SetGridValue(FView, i, kstcAccountName, s.AccountName);
        SetGridValue(FView, i, kstcDocument, s.DocumentNumber);
        SetGridDate(FView, i, kstcDocumentDate, s.DocumentDate);
        SetGridDate(FView, i, kstcDueDate, s.DueDate);
        SetGridValue(FView, i, kstcKind, s.KindText());
        SetGridValue(FView, i, kstcAmount, KrSettlementCell(s.Amount));
        SetGridValue(FView, i, kstcSettled, KrSettlementCell(s.SettledAmount));
        SetGridValue(FView, i, kstcRemaining, KrSettlementCell(s.Remaining()));
        SetGridValue(FView, i, kstcCurrency, s.CurrencyCode);
        // The cell is filled for currency settlements and left empty for the others.
        SetGridValue(FView, i, kstcRemainingCurrency, KrSettlementCell(s.RemainingCurrency(), s.IsCurrency()));
        // Zero or negative days mean the settlement is not overdue and give an empty cell, so 1 is
        // the smallest number shown.
        SetGridValue(FView, i, kstcOverdue, overdue >= 1 ? QVariant(overdue) : QVariant());
    }
    FView->EndUpdate();
    FAgingView->BeginUpdate();
    SetGridRowCount(FAgingView, static_cast<int>(FAging.size()));
    for (int i = 0; i < FAging.size(); ++i) {
        const TKrAgingRow& r = FAging[i];
        // The key is a running number from 1 and is valid for this load only; it is not a database
        // id.
        SetGridValue(FAgingView, i, kacKey, i + 1);
        SetGridValue(FAgingView, i, kacAccount, r.AccountNumber);
        SetGridValue(FAgingView, i, kacName, r.AccountName);
        SetGridValue(FAgingView, i, kacKind, r.Side == ksCredit ? QStringLiteral("Zobowiązania") : QStringLiteral("Należności"));
        for (int b = 0; b < KrSettlementBucketCount; ++b)
            SetGridValue(FAgingView, i, kacFirstBucket + b, KrSettlementCell(r.Amounts[b]));
        SetGridValue(FAgingView, i, kacTotal, KrSettlementCell(r.Total()));
    }
    FAgingView->EndUpdate();
    // The row is located after the grid has its new contents. ASelectId is still 0 here when no id
    // was given and no row had focus.
    if (ASelectId != 0)
        LocateGridRow(FView, ASelectId, kstcId);
    // These run explicitly because the focus may stay on the same row while its data has changed,
    // in which case a focus event cannot be counted on.
    LoadClearings();
    UpdateSummary();
    UpdateButtons();
}

// Fills the second grid for the focused settlement, or empties it when there is none. FClearings
// and the grid are replaced together, so SelectedClearing() finds the right entry by id.
void TfrmKrSettlements::LoadClearings()
{
    const int row = SelectedRow();
    FClearings = row >= 0 ? FRepository->GetClearings(FSettlements[row].Id) : TKrClearings{};
    FClearingsView->BeginUpdate();
    SetGridRowCount(FClearingsView, static_cast<int>(FClearings.size()));
    for (int i = 0; i < FClearings.size(); ++i) {
        const TKrClearing& c = FClearings[i];
        QString text = c.EntryId != 0 ? QStringLiteral("Dokument ") + c.DocumentNumber : QString();
        if (c.IsPairing()) {
            // The other settlement of a pair may be absent from FSettlements, for example when the
            // filter excludes it. Its id is then shown in place of the document number.
            const int counter = TKrSettlementArrayHelper::IndexOfId(FSettlements, c.CounterSettlementId);
            text = QStringLiteral("Parowanie z ") +
                   (counter >= 0 ? FSettlements[counter].DocumentNumber
                                 : Format(QStringLiteral("rozrachunkiem (id %d)"), c.CounterSettlementId));
        }
        SetGridValue(FClearingsView, i, kccId, c.Id);
        SetGridDate(FClearingsView, i, kccDate, c.ClearingDate);
        SetGridValue(FClearingsView, i, kccText, text);
        SetGridValue(FClearingsView, i, kccAmount, KrSettlementCell(c.Amount));
        SetGridValue(FClearingsView, i, kccCurrencyAmount, KrSettlementCell(c.CurrencyAmount, c.CurrencyAmount != Currency()));
        SetGridValue(FClearingsView, i, kccFxDocument,
                     c.FxDocumentId != 0 ? FRepository->Journals().DocumentNumber(c.FxDocumentId) : QString());
        SetGridValue(FClearingsView, i, kccCreatedBy, c.CreatedBy);
    }
    FClearingsView->EndUpdate();
}

void TfrmKrSettlements::UpdateSummary()
{
    Currency receivables, liabilities;
    // The sums cover the rows loaded with the current filter. They use Remaining() and not
    // RemainingCurrency(), so amounts in different currencies are not mixed.
    for (const TKrSettlement& s : FSettlements)
        (s.IsReceivable() ? receivables : liabilities) += s.Remaining();
    QString summary = Format(QStringLiteral("Rozrachunków: %d. Należności: %s, zobowiązania: %s."),
                             static_cast<int>(FSettlements.size()), FormatKrAmount(receivables), FormatKrAmount(liabilities));
    const int row = SelectedRow();
    // Settlements without a contractor have ContractorId 0 and get no balance text. The balance is
    // queried for the company and day, apart from the account and kind chosen in the filter.
    if (row >= 0 && FSettlements[row].ContractorId != 0) {
        const TKrContractorBalance b = FRepository->GetContractorBalance(FCompany.Id, FSettlements[row].ContractorId, AsOfDate(), 0);
        summary += Format(QStringLiteral(" Saldo kontrahenta: należności %s, zobowiązania %s, saldo %s."),
                          FormatKrAmount(b.Receivables), FormatKrAmount(b.Liabilities), FormatKrAmount(b.Balance()));
    }
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
}

// Returns an index into FSettlements, not a grid row number. The lookup goes by id, and -1 means
// that no row has focus or that its id is not in the list.
int TfrmKrSettlements::SelectedRow() const
{
    const qint32 id = FocusedGridInt(FView, kstcId);
    return id == 0 ? -1 : TKrSettlementArrayHelper::IndexOfId(FSettlements, id);
}

// Collects the ids of the selected rows and falls back to the focused row when nothing is
// selected. One focused row therefore yields one id, which is not enough for a pair.
QList<qint32> TfrmKrSettlements::SelectedIds() const
{
    QList<qint32> ids;
    for (int record : FView->SelectedRecordIndexes()) {
        const QVariant id = GetGridValue(FView, record, kstcId);
        if (!id.isNull() && id.toInt() != 0)
            ids << id.toInt();
    }
    const int row = SelectedRow();
    if (ids.isEmpty() && row >= 0)
        ids << FSettlements[row].Id;
    return ids;
}

int TfrmKrSettlements::SelectedClearing() const
{
    const qint32 id = FocusedGridInt(FClearingsView, kccId);
    return id == 0 ? -1 : TKrClearingArrayHelper::IndexOfId(FClearings, id);
}

// Must run after FClearings has been reloaded, as it reads the focused entry from it. A clearing
// made by a document entry keeps the delete button disabled; only a pairing enables it.
void TfrmKrSettlements::UpdateButtons()
{
    const bool two = SelectedIds().size() == 2;
    const int clearing = SelectedClearing();
    FPairButton->setEnabled(FAccess.CanEdit() && two);
    FCompensateButton->setEnabled(FAccess.CanCompensate() && two);
    FDueDateButton->setEnabled(FAccess.CanEdit() && SelectedRow() >= 0);
    FDeletePairButton->setEnabled(FAccess.CanEdit() && clearing >= 0 && FClearings[clearing].IsPairing());
    FPrintButton->setEnabled(FAccess.CanPrint() && ChosenYear().Id != 0);
}

// Call this just from inside a catch block: the bare throw passes on the exception being handled,
// and without one it would end the program. Errors that HandleKrError takes care of give false, so
// that callers can return the result directly.
bool TfrmKrSettlements::ReportError(const std::exception& E)
{
    if (!HandleKrError(this, E))
        throw;
    return false;
}

// Copies both settlements out of the list, so they stay valid when FSettlements is reloaded. With
// one id, three ids or an id not in the list, a hint is shown and the parameters are left
// untouched.
bool TfrmKrSettlements::SelectedPair(TKrSettlement& AFirst, TKrSettlement& ASecond)
{
    const QList<qint32> ids = SelectedIds();
    const int first = ids.size() == 2 ? TKrSettlementArrayHelper::IndexOfId(FSettlements, ids[0]) : -1;
    const int second = ids.size() == 2 ? TKrSettlementArrayHelper::IndexOfId(FSettlements, ids[1]) : -1;
    if (first < 0 || second < 0) {
        SetStatus(QStringLiteral("Zaznacz dwa rozrachunki (należność i zobowiązanie) - Ctrl + kliknięcie."), true);
        return false;
    }
    AFirst = FSettlements[first];
    ASecond = FSettlements[second];
    return true;
}

// The common course of pairing and compensation: get the two rows, ask for amount and date, write,
// reload. AInfo makes the dialog text, and AWrite does the write and returns the status text.
bool TfrmKrSettlements::SettleSelected(const TKrPairText& AInfo, const TKrPairWrite& AWrite)
{
    TKrSettlement a, b;
    if (!SelectedPair(a, b))
        return false;
    // The smaller of the two open amounts is proposed, and the standard dialog also uses it as the
    // limit. With 100.00 and 60.00 open, 60.00 is offered. The first settlement decides whether
    // the amounts are in currency.
    Currency amount = a.IsCurrency() ? std::min(a.RemainingCurrency(), b.RemainingCurrency()) : std::min(a.Remaining(), b.Remaining());
    TDateTime date = AsOfDate();
    if (!FAmountFunc(AInfo(a, b), amount, date))
        return false;
    QString status;
    try {
        status = AWrite(a, b, amount, date);
    } catch (const std::exception& e) {
        return ReportError(e);
    }
    // The first settlement's id is used to restore the focus, and the status is set last so that
    // it describes the finished operation.
    LoadData(a.Id);
    SetStatus(status);
    return true;
}

bool TfrmKrSettlements::PairSelected()
{
    if (!FAccess.CanEdit())
        return false;
    return SettleSelected(
        [](const TKrSettlement& A, const TKrSettlement& B) {
            return Format(QStringLiteral("Rozliczenie %s %s z %s %s%s."), A.KindText(), A.DocumentNumber, B.KindText(),
                          B.DocumentNumber, A.IsCurrency() ? QStringLiteral(" - kwota w walucie ") + A.CurrencyCode : QString());
        },
        [this](const TKrSettlement& A, const TKrSettlement& B, Currency AAmount, TDateTime ADate) {
            // Pair() returns the id of the exchange-difference document, or 0 when there is none;
            // the status text mentions the document only in the first case.
            const qint32 fxDocument = FRepository->Pair(A.Id, B.Id, AAmount, ADate, FAccess.UserName);
            return Format(QStringLiteral("Rozliczono %s z %s%s."), A.DocumentNumber, B.DocumentNumber,
                          fxDocument != 0 ? QStringLiteral(", różnica kursowa - dokument ") +
                                                FRepository->Journals().DocumentNumber(fxDocument) + QStringLiteral(" w buforze")
                                          : QString());
        });
}

bool TfrmKrSettlements::CompensateSelected()
{
    if (!FAccess.CanCompensate())
        return false;
    return SettleSelected(
        [](const TKrSettlement& A, const TKrSettlement& B) {
            return Format(QStringLiteral("Kompensata %s %s (konto %s) z %s %s (konto %s) - dokument PK w buforze."), A.KindText(),
                          A.DocumentNumber, A.AccountNumber, B.KindText(), B.DocumentNumber, B.AccountNumber);
        },
        [this](const TKrSettlement& A, const TKrSettlement& B, Currency AAmount, TDateTime ADate) {
            // Unlike pairing, this creates a document, and the status tells the user that the
            // settlements are cleared once it is approved.
            const TKrDocument document = FRepository->Compensate(A.Id, B.Id, AAmount, ADate, FAccess.UserName);
            return Format(QStringLiteral("Utworzono dokument kompensaty %s w buforze - po zatwierdzeniu rozliczy oba rozrachunki."),
                          FRepository->Journals().DocumentNumber(document.Id));
        });
}

bool TfrmKrSettlements::EditDueDate()
{
    const int row = SelectedRow();
    if (!FAccess.CanEdit() || row < 0)
        return false;
    // The dialog edits a copy, so a cancelled edit or a failed write leaves the loaded list
    // unchanged.
    TKrSettlement item = FSettlements[row];
    if (!FDueDateFunc(item))
        return false;
    try {
        // The Version loaded with the row is sent along with the new values. The reload that
        // follows fetches the row again, so a further edit starts from its current Version.
        FRepository->SetDueDate(item.Id, item.DueDate, item.Description, item.Version, FAccess.UserName);
    } catch (const std::exception& e) {
        return ReportError(e);
    }
    LoadData(item.Id);
    SetStatus(Format(QStringLiteral("Zapisano termin rozrachunku %s."), item.DocumentNumber));
    return true;
}

bool TfrmKrSettlements::DeleteClearing()
{
    const int clearing = SelectedClearing();
    if (!FAccess.CanEdit() || clearing < 0)
        return false;
    // A clearing that came from a document entry is refused with a message pointing to the
    // document's reversal, before any question is asked.
    if (!FClearings[clearing].IsPairing()) {
        SetStatus(QStringLiteral("Rozliczenie zapisem zatwierdzonego dokumentu jest trwałe - cofnij je stornem dokumentu."), true);
        return false;
    }
    if (!FConfirm(QStringLiteral("Usunąć parowanie rozrachunków (oba rozliczenia)?")))
        return false;
    const int row = SelectedRow();
    const qint32 focused = row >= 0 ? FSettlements[row].Id : 0;
    try {
        FRepository->DeletePair(FClearings[clearing].Id, FAccess.UserName);
    } catch (const std::exception& e) {
        return ReportError(e);
    }
    LoadData(focused);
    SetStatus(QStringLiteral("Usunięto parowanie rozrachunków."));
    return true;
}

bool TfrmKrSettlements::PrintAging()
{
    const TKrYear year = ChosenYear();
    if (!FAccess.CanPrint() || year.Id == 0)
        return false;
    // Prints FAging as last loaded, so the account and kind filters apply to the printout as well.
    // Text typed into the grid search does not reach this list.
    FPrintProc(KrOpenSettlementsPrintDocument(FAging, KrPrintSubtitle(FCompany, year), AsOfDate()));
    return true;
}
