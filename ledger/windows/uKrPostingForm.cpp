/*
 * Lets the user pick a year and a month, builds a posting plan for that month and carries it out
 * on command. PreparePlan has the planner turn the source documents into FPlan, FillPlan lists its
 * items, and ShowItem puts the entries and remarks of the focused one on the other tabs.
 * ExecutePlan works on the stored FPlan, so a PreparePlan must come first; a new year or month
 * goes through ResetPlan, which drops the plan and its conflicts. CorrectOpening settles one
 * conflicting account and plans again. UpdateButtons derives the enabled buttons from this state
 * and has to follow its changes.
 */
#include "ledger/windows/uKrPostingForm.h"

#include "ledger/core/uKrRepository.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "ledger/posting/uKrSchemeRepository.h"
#include "ledger/windows/uKrJournalUi.h"
#include "ledger/windows/uKrPostingPreview.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// Column indexes of the plan grid. The constructor adds the columns in this same order, so a
// column inserted in one place has to be inserted in the other, or values land under the wrong
// heading.
enum { kpcNr, kpcAction, kpcSource, kpcKind, kpcNumber, kpcPostingDate, kpcContractor, kpcAmount, kpcScheme, kpcNote, kpcResult };
// Zero-based position of the "Uwagi" tab: "Plan" is 0, "Dekret" 1, "Uwagi" 2. Another tab order
// needs another number here, since the remark count is written into the caption of this tab.
constexpr int KrPostingIssuesTab = 2;

// Actions whose proposed document is shown; a removal or a storno of a gone source has none.
bool KrPostingShowsEntries(TKrPlanAction AAction) { return AAction != kpaDelete && AAction != kpaReverse; }

} // namespace

// Builds the engine and the planner first, then the widgets, then loads the combos, and connects
// the combo handlers last. The final ResetPlan brings the summary and the buttons into line with
// what was loaded. ABooks and ASchemes are kept as plain pointers and must outlive the window.
TfrmKrPosting::TfrmKrPosting(QWidget* AOwner, TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                             const TKrSchemeAccess& AAccess, const TKrDocumentSources& ASources,
                             std::shared_ptr<IKrPostingStore> AStore, std::shared_ptr<IKrDictionary> ADictionary, qint32 AYearId,
                             int APeriodNumber)
    : TAppCodeForm(AOwner, QStringLiteral("Zaksięguj okres")), FBooks(ABooks), FSchemes(ASchemes), FCompany(ACompany),
      FAccess(AAccess), FSources(ASources), FStore(std::move(AStore))
{
    if (!ABooks || !ASchemes)
        throw EArgumentNilException(QStringLiteral("Okno „Zaksięguj okres” wymaga repozytoriów ksiąg i schematów."));
    if (!FStore)
        throw EArgumentNilException(QStringLiteral("Okno „Zaksięguj okres” wymaga magazynu dokumentów księgowych."));
    SetTitle(QStringLiteral("Zaksięguj okres"), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    // The dictionary is moved into the engine and not kept by the form; CorrectOpening gets it
    // back through FEngine->Dictionary().
    FEngine = std::make_unique<TKrSchemeEngine>(FBooks, FSchemes, std::move(ADictionary), FAccess.UserName);
    FPlanner = std::make_unique<TKrPostingPlanner>(FEngine.get(), FStore);
    // The default question is a dialog, and the Confirm() accessor lets a caller put another
    // function in its place. The leading :: is needed because inside the class the plain name
    // means that accessor.
    FConfirm = [](const QString& AText) { return ::Confirm(AText, QStringLiteral("Zaksięguj okres"), false, QStringLiteral("Zaksięguj")); };

    resize(1120, 620);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    FYearCombo = AddCombo(top, QStringLiteral("Rok:"), {}, 110);
    FPeriodCombo = AddCombo(top, QStringLiteral("Okres:"), {}, 100);
    FPrepareButton = AddButton(top, QStringLiteral("Przygotuj plan"), TAppIcon::aiRefresh, [this] { PreparePlan(); });
    FExecuteButton = AddButton(top, QStringLiteral("Zaksięguj"), TAppIcon::aiOk, [this] { ExecutePlan(); });
    FCorrectButton = AddButton(top, QStringLiteral("Korekta BO"), TAppIcon::aiEdit, [this] { CorrectOpening(); });
    FCorrectButton->setToolTip(QStringLiteral("Przenosi bilans otwarcia z konta syntetycznego na konto analityczne słownika "
                                              "dokumentem korygującym"));
    FRefreshEdited = AddCheck(top, QStringLiteral("Odśwież poprawione ręcznie"));
    FRefreshEdited->setToolTip(QStringLiteral("Dokument źródłowy zmieniony, a dekret w buforze był poprawiany ręcznie - odświeżenie "
                                              "zastąpi poprawki"));
    FReverse = AddCheck(top, QStringLiteral("Storno zatwierdzonych"));
    FReverse->setToolTip(QStringLiteral("Źródło zmienione albo usunięte po zatwierdzeniu dekretu - storno i nowy dekret (art. 25 "
                                        "UoR: zatwierdzony zapis poprawia się dowodem korygującym)"));
    FSummary = AddSummaryLabel(top);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    FTabs = qobject_cast<QTabWidget*>(tabs->Content());
    FPlanView = AddGrid(tabs->AddGroup(QStringLiteral("Plan"), TLayoutDirection::Vertical), 300);
    FEntriesView = AddGrid(tabs->AddGroup(QStringLiteral("Dekret"), TLayoutDirection::Vertical), 300);
    FIssuesView = AddGrid(tabs->AddGroup(QStringLiteral("Uwagi"), TLayoutDirection::Vertical), 300);

    SetupReadOnlyGrid(FPlanView);
    AddGridColumn(FPlanView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FPlanView, QStringLiteral("Akcja"), TGridValueType::String, 230);
    AddGridColumn(FPlanView, QStringLiteral("Źródło"), TGridValueType::String, 130);
    AddGridColumn(FPlanView, QStringLiteral("Dowód"), TGridValueType::String, 55);
    AddGridColumn(FPlanView, QStringLiteral("Numer"), TGridValueType::String, 120);
    AddGridDateColumn(FPlanView, QStringLiteral("Data księgowania"), 115);
    AddGridColumn(FPlanView, QStringLiteral("Kontrahent"), TGridValueType::String, 160);
    AddGridAmountColumn(FPlanView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FPlanView, QStringLiteral("Schemat"), TGridValueType::String, 150);
    AddGridColumn(FPlanView, QStringLiteral("Uwagi"), TGridValueType::String, 300);
    AddGridColumn(FPlanView, QStringLiteral("Wynik"), TGridValueType::String, 200);

    SetupKrEntriesGrid(FEntriesView, 300);

    SetupNotesGrid(FIssuesView, 80);
    FSearch = new TAppGridSearch(this, top, {FPlanView}, 200);
    // Enter in a list never reaches the default button; the plan has nothing to edit.
    BindGridActions(FPlanView, {nullptr, nullptr, nullptr});
    FPlanView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { ShowItem(); };
    for (QCheckBox* check : {FRefreshEdited, FReverse})
        connect(check, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    StatusLabel()->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel)->setDefault(true);

    // Years go first, because LoadPeriods reads the year from the current index of the year combo.
    FLoading = true;
    LoadYears(AYearId);
    LoadPeriods(APeriodNumber);
    FLoading = false;
    // A newly chosen year starts at the month of today if it has one, else at its first month.
    // FLoading keeps the period handler quiet meanwhile, so the old plan is dropped once, after
    // the periods of the new year are in place.
    connect(FYearCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (FLoading)
            return;
        FLoading = true;
        LoadPeriods(0);
        FLoading = false;
        ResetPlan();
    });
    connect(FPeriodCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!FLoading)
            ResetPlan();
    });

    // Without sources nothing can be planned, whatever the rights: that is said first.
    if (FSources.isEmpty())
        SetStatus(PrepareUnavailableReason(), true);
    else if (!FAccess.CanPost())
        SetStatus(QStringLiteral("Tylko podgląd planu - zaksięgowanie wymaga prawa „Księgi rachunkowe - dokumenty księgowe i "
                                 "dekretacja” (dodawanie)."),
                  false);
    else if (FYears.isEmpty())
        SetStatus(QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach."), true);
    // ResetPlan writes the summary label and not the status line, so the message chosen above
    // stays. A user without the posting right in a company without years thus sees both: the right
    // in the status, the missing year in the summary.
    ResetPlan();
}

TfrmKrPosting::~TfrmKrPosting()
{
    // The planner was given a plain pointer to the engine, so it has to go before the engine does.
    FPlanner.reset();
    FEngine.reset();
}

// Runs the window modally and returns when it is closed. The two zeros ask for the year and month
// of today.
void TfrmKrPosting::Execute(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, const TCompany& ACompany,
                            const TKrSchemeAccess& AAccess, const TKrDocumentSources& ASources,
                            std::shared_ptr<IKrPostingStore> AStore, std::shared_ptr<IKrDictionary> ADictionary)
{
    EnsureAppTheme();
    TfrmKrPosting form(nullptr, ABooks, ASchemes, ACompany, AAccess, ASources, std::move(AStore), std::move(ADictionary), 0, 0);
    form.exec();
}

void TfrmKrPosting::LoadYears(qint32 AYearId)
{
    FYears = FBooks->GetYears(FCompany.Id);
    const TDateTime today = DateOf(FBooks->CurrentTime());
    int index = -1;
    // There is no break, so if several years match, the last one in the list wins. If none does,
    // the last year is taken, and an empty list leaves the index at -1, which SelectedPeriod later
    // reports as no period.
    for (int i = 0; i < FYears.size(); ++i)
        if (AYearId != 0 ? FYears.at(i).Id == AYearId : FYears.at(i).Contains(today))
            index = i;
    if (index < 0)
        index = static_cast<int>(FYears.size()) - 1;
    // Filling a combo moves its current index. The blocker keeps that from reaching the handlers,
    // which would reset the plan halfway through loading.
    const QSignalBlocker block(FYearCombo);
    FYearCombo->clear();
    for (const TKrYear& y : FYears)
        FYearCombo->addItem(y.DisplayName());
    FYearCombo->setCurrentIndex(index);
}

// Fills FPeriods with the months of the selected year and the combo in the same order, so that a
// combo index is also an index into FPeriods. Periods that are not months are left out, and closed
// months stay selectable with a mark in their caption.
void TfrmKrPosting::LoadPeriods(int APeriodNumber)
{
    FPeriods.clear();
    const int year = FYearCombo->currentIndex();
    if (year >= 0 && year < FYears.size())
        for (const TKrPeriod& p : FBooks->GetPeriods(FYears.at(year).Id))
            if (p.IsMonth())
                FPeriods << p;
    const TDateTime today = DateOf(FBooks->CurrentTime());
    int index = -1;
    for (int i = 0; i < FPeriods.size() && index < 0; ++i) {
        const TKrPeriod& p = FPeriods.at(i);
        // Both ends of the month count, and DateOf strips the time so that the last day matches at
        // any hour. For a year that ended before today no month matches, and the first one is
        // selected below.
        if (APeriodNumber != 0 ? p.Number == APeriodNumber : DateOf(p.DateFrom) <= today && DateOf(p.DateTo) >= today)
            index = i;
    }
    if (index < 0 && !FPeriods.isEmpty())
        index = 0;
    const QSignalBlocker block(FPeriodCombo);
    FPeriodCombo->clear();
    for (const TKrPeriod& p : FPeriods)
        FPeriodCombo->addItem(p.Closed ? p.Caption() + QStringLiteral(" (zamknięty)") : p.Caption());
    FPeriodCombo->setCurrentIndex(index);
}

// Selects a period from code. FLoading holds back the year handler, which would otherwise load the
// periods with 0 and lose APeriodNumber. An unknown year id leaves the current year selected, and
// an unknown month number falls back to the first month.
void TfrmKrPosting::SelectPeriod(qint32 AYearId, int APeriodNumber)
{
    FLoading = true;
    for (int i = 0; i < FYears.size(); ++i)
        if (FYears.at(i).Id == AYearId)
            FYearCombo->setCurrentIndex(i);
    LoadPeriods(APeriodNumber);
    FLoading = false;
    ResetPlan();
}

// On False APeriod is overwritten with an empty period, so a caller does not go on with values
// from an earlier call.
bool TfrmKrPosting::SelectedPeriod(TKrPeriod& APeriod) const
{
    const int i = FPeriodCombo->currentIndex();
    if (i < 0 || i >= FPeriods.size()) {
        APeriod = TKrPeriod();
        return false;
    }
    APeriod = FPeriods.at(i);
    return true;
}

// Read from the check boxes at each call. The plan itself is built without these options, so
// ticking a box changes which items would be executed and needs no new plan.
TKrPlanOptions TfrmKrPosting::Options() const
{
    TKrPlanOptions o;
    o.RefreshEdited = FRefreshEdited->isChecked();
    o.ReverseApproved = FReverse->isChecked();
    return o;
}

int TfrmKrPosting::SelectedItem() const
{
    if (FocusedGridRow(FPlanView) < 0)
        return -1;
    // The item is found by the hidden "Nr" and not by the grid row, so the answer does not depend
    // on the order in which the rows are displayed. A focused row with Nr 3 gives index 2; a
    // number outside the current plan gives -1.
    const int nr = FocusedGridInt(FPlanView, kpcNr);
    return nr >= 1 && nr <= FPlan.Items.size() ? nr - 1 : -1;
}

// Drops everything that belonged to the previous period. The conflicts go too, because
// CorrectOpening would otherwise act on accounts of a year that is no longer selected.
// UpdateButtons comes last, as it reads the fields cleared here.
void TfrmKrPosting::ResetPlan()
{
    FPlan = TKrPostingPlan();
    FPrepared = false;
    FConflicts.clear();
    FillPlan();
    const QString reason = PrepareUnavailableReason();
    const QString text = reason.isEmpty() ? QStringLiteral("Wybierz okres i przygotuj plan.") : reason;
    FSummary->setText(text);
    FSummary->setToolTip(text);
    UpdateButtons();
}

// Why "Przygotuj plan" cannot be used now; empty when it can.
QString TfrmKrPosting::PrepareUnavailableReason() const
{
    // The order of the checks decides which reason is shown when several apply: sources first,
    // then the right, the year and the period.
    TKrPeriod period;
    if (FSources.isEmpty())
        return QStringLiteral("„Przygotuj plan” jest niedostępne: żaden moduł programu nie zarejestrował źródła dokumentów do "
                              "dekretacji (faktur, zakupów, wyciągów).");
    if (!FAccess.CanPreview())
        return QStringLiteral("„Przygotuj plan” wymaga prawa podglądu schematów księgowań.");
    if (FYears.isEmpty())
        return QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach.");
    if (!SelectedPeriod(period))
        return QStringLiteral("Wybierz okres, aby przygotować plan.");
    return {};
}

void TfrmKrPosting::UpdateButtons()
{
    TKrPeriod period;
    const QString reason = PrepareUnavailableReason();
    FPrepareButton->setEnabled(reason.isEmpty());
    FPrepareButton->setToolTip(reason.isEmpty() ? QStringLiteral("Plan dekretacji dokumentów wybranego okresu") : reason);
    // Planning needs only the preview right, while this button also needs the posting right, a
    // prepared plan and at least one item that the current options let through. That is why both
    // check boxes call this method when toggled.
    FExecuteButton->setEnabled(FAccess.CanPost() && FPrepared && FPlan.ExecutableCount(Options()) > 0);
    FRefreshEdited->setEnabled(FAccess.CanPost());
    FReverse->setEnabled(FAccess.CanPost());
    // The correction button is visible only while the last plan reported conflicts; without the
    // posting right it is then shown disabled.
    FCorrectButton->setVisible(!FConflicts.isEmpty());
    FCorrectButton->setEnabled(FAccess.CanPost() && !FConflicts.isEmpty());
}

void TfrmKrPosting::FillPlan()
{
    // The focused number is taken before the rows are rewritten and looked up again afterwards, so
    // a refill after execution keeps the user on the same item. 0 stands for no focused row, as
    // real numbers start at 1.
    const int remembered = FocusedGridRow(FPlanView) >= 0 ? FocusedGridInt(FPlanView, kpcNr) : 0;
    FPlanView->BeginUpdate();
    SetGridRowCount(FPlanView, static_cast<int>(FPlan.Items.size()));
    for (int r = 0; r < FPlan.Items.size(); ++r) {
        const TKrPlanItem& item = FPlan.Items.at(r);
        SetGridValue(FPlanView, r, kpcNr, r + 1);
        SetGridValue(FPlanView, r, kpcAction, KrPlanActionCaption(item.Action));
        // An item may have no source document any more. Kind, document type and contractor are
        // then left blank, while number, date and amount are asked of the item itself.
        SetGridValue(FPlanView, r, kpcSource, item.HasSource ? KrSourceKindCaption(item.Source.Kind) : QString());
        SetGridValue(FPlanView, r, kpcKind, item.HasSource ? item.Source.DocumentKind : QString());
        SetGridValue(FPlanView, r, kpcNumber, item.Number());
        SetGridDate(FPlanView, r, kpcPostingDate, item.PostingDate());
        SetGridValue(FPlanView, r, kpcContractor, item.HasSource ? item.Source.ContractorName : QString());
        SetGridValue(FPlanView, r, kpcAmount, QVariant::fromValue(item.Amount()));
        SetGridValue(FPlanView, r, kpcScheme, item.Posting.SchemeName);
        SetGridValue(FPlanView, r, kpcNote, item.Note);
        SetGridValue(FPlanView, r, kpcResult, item.ResultText);
    }
    FPlanView->EndUpdate();
    if (remembered != 0)
        LocateGridRow(FPlanView, remembered, kpcNr);
    ShowItem();
}

void TfrmKrPosting::ShowItem()
{
    // Without a focused item both lists stay empty, and filling the grids with them clears what an
    // earlier item left there. Remarks are shown for every action, even those whose entries are
    // held back.
    const int i = SelectedItem();
    TKrEntries entries;
    TKrPostingIssues issues;
    if (i >= 0) {
        const TKrPlanItem& item = FPlan.Items.at(i);
        if (KrPostingShowsEntries(item.Action))
            entries = item.Posting.Document.Entries;
        issues = item.Posting.Issues;
    }
    FillKrEntriesGrid(FEntriesView, entries, FAccounts);
    FillKrIssues(FIssuesView, FTabs, KrPostingIssuesTab, issues);
}

// Returns True once a plan is in place, even if it contains errors or conflicts. The guard repeats
// the conditions of the button because the method is public and can be called without it.
bool TfrmKrPosting::PreparePlan()
{
    TKrPeriod period;
    if (!FAccess.CanPreview() || FSources.isEmpty() || !SelectedPeriod(period))
        return false;
    // The plan is built into a local variable, so an EKrError leaves the plan on screen as it was
    // and only changes the status.
    TKrPostingPlan plan;
    try {
        plan = FPlanner->BuildPlan(FCompany.Id, period.DateFrom, period.DateTo, FSources);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FPlan = plan;
    // The chart must be read before FillPlan, because ShowItem looks up account names in
    // FAccounts.
    FAccounts = FBooks->GetAccounts(period.YearId);
    FConflicts.clear();
    FConflictsYear = period.YearId;
    // Only the journal store can name conflicting accounts. With any other store FConflicts stays
    // empty and the correction button stays hidden.
    if (auto* store = dynamic_cast<TKrJournalPostingStore*>(FStore.get()))
        FConflicts = store->Journals().DictionaryAccountsInConflict(period.YearId);
    FPrepared = true;
    FillPlan();
    const QString summary = FPlan.Summary();
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    const int errors = FPlan.CountOf(kpaError);
    // Conflicts are reported ahead of scheme errors, so when both occur the status names the
    // accounts and the error count is not mentioned there.
    if (!FConflicts.isEmpty()) {
        QStringList numbers;
        for (const TKrAccount& a : FConflicts)
            numbers.append(a.Number);
        SetStatus(Format(QStringLiteral("Plan okresu %s: konta %s mają zapisy (bilans otwarcia) bez kont analitycznych słownika - "
                                        "dokumenty ich słownika nie zostaną zaksięgowane. „Korekta BO” przeniesie saldo na konto "
                                        "analityczne."),
                         period.Caption(), numbers.join(QStringLiteral(", "))),
                  true);
    } else if (errors == 0)
        SetStatus(Format(QStringLiteral("Plan okresu %s: do wykonania %d pozycji."), period.Caption(), FPlan.ExecutableCount(Options())), false);
    else
        SetStatus(Format(QStringLiteral("Plan okresu %s: błędy schematów w %d dokumentach - zobacz zakładkę „Uwagi” zaznaczonej pozycji."),
                         period.Caption(), errors),
                  true);
    UpdateButtons();
    return true;
}

// Handles the first conflict only. With three conflicting accounts the user confirms three times,
// each time after a fresh plan. True means that a document was saved; a refusal returns False and
// leaves the status alone.
bool TfrmKrPosting::CorrectOpening()
{
    auto* store = dynamic_cast<TKrJournalPostingStore*>(FStore.get());
    if (!FAccess.CanPost() || FConflicts.isEmpty() || !store)
        return false;
    // This has to be a copy: PreparePlan below replaces FConflicts, and the account is still
    // needed for the final message.
    const TKrAccount account = FConflicts.first();
    TKrDictionaryItems items;
    // An engine without a dictionary leaves the list empty and ends in the same message as a
    // dictionary without items.
    if (const std::shared_ptr<IKrDictionary>& dictionary = FEngine->Dictionary())
        items = dictionary->GetItems(FCompany.Id, account.Dictionary);
    if (items.isEmpty()) {
        SetStatus(Format(QStringLiteral("Słownik „%s” nie ma pozycji - dodaj ją, a potem przenieś na jej konto bilans otwarcia konta %s."),
                         KrDictionaryKindCaption(account.Dictionary), account.Number),
                  true);
        return false;
    }
    TKrDictionaryItem item = items.first();
    item.Kind = account.Dictionary;
    try {
        // The proposal only feeds the question. After the user agrees, the move is requested again
        // with the same year, account and item, and the document returned by that call is the one
        // reported.
        const TKrDocument proposal = store->Journals().ProposeOpeningMove(FConflictsYear, account.Id, item);
        QStringList lines;
        for (const TKrEntry& e : proposal.Entries)
            lines.append(Format(QStringLiteral("%s %s %s"), e.Side == ksDebit ? QStringLiteral("Wn") : QStringLiteral("Ma"),
                                e.AccountNumber, FormatKrAmount(e.Amount)));
        if (!FConfirm(Format(QStringLiteral("Konto %s ma bilans otwarcia, więc nie można dodać do niego kont analitycznych słownika „%s”. "
                                            "Program proponuje dokument korygujący bilans otwarcia:\n%s\n(%s). Zapisać go w buforze?"),
                             account.Number, KrDictionaryKindCaption(account.Dictionary), lines.join(u'\n'), proposal.Description)))
            return false;
        const TKrDocument saved = store->Journals().MoveOpeningToAnalytic(FConflictsYear, account.Id, item, FAccess.UserName);
        // The engine may still hold data read before the move, so its cache is emptied before the
        // plan is rebuilt.
        FEngine->ClearCache();
        PreparePlan();
        // Set after PreparePlan, which writes a status of its own. The target account is read from
        // the first entry of the saved document, so the message depends on the order of its
        // entries.
        SetStatus(Format(QStringLiteral("Zapisano dokument %s korygujący bilans otwarcia: saldo konta %s przeniesione na %s."),
                         saved.Number, account.Number, saved.Entries.first().AccountNumber),
                  false);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    return true;
}

bool TfrmKrPosting::ExecutePlan()
{
    if (!FAccess.CanPost() || !FPrepared)
        return false;
    // Taken once, so that the count, the question and the run all use the same options.
    const TKrPlanOptions options = Options();
    if (FPlan.ExecutableCount(options) == 0) {
        SetStatus(QStringLiteral("Brak pozycji planu do wykonania przy wybranych opcjach."), true);
        return false;
    }
    // Only items that will really run and that create a storno are counted. One replacement, one
    // reversal and five other items give 2 in the question; with no such item the plan runs
    // without asking.
    int reversals = 0;
    for (const TKrPlanItem& item : FPlan.Items)
        if (item.ShouldExecute(options) && (item.Action == kpaReplace || item.Action == kpaReverse))
            ++reversals;
    if (reversals > 0
        && !FConfirm(Format(QStringLiteral("Zostanie utworzonych dokumentów storna: %d (dekrety zatwierdzone ze zmienionych albo "
                                           "usuniętych źródeł). Zaksięgować plan?"),
                            reversals)))
        return false;
    TKrPlanExecution run;
    try {
        run = FPlanner->Execute(FPlan, options, FAccess.UserName);
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // The grid and the buttons are brought up to date after the run, so the "Wynik" column shows
    // the result texts and the executable items are counted again.
    FillPlan();
    UpdateButtons();
    SetStatus(run.Summary(), run.Failed > 0);
    return run.Total() > 0;
}
