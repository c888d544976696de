/*
 * Imports bank statements, lists their operations in a grid and settles the selected one against
 * invoices, other program records or a skip reason. Reload fetches the operations for the current
 * filter, has FSettlement propose matches and advice, and keeps FOperations, FMatches and FAdvice
 * parallel by index; document indexes inside the matches point into FDocuments. The combos and
 * buttons are derived from the focused row in a fixed order: candidates, then actions, then
 * command states. Commands act through the settlement or the repository, report failures in the
 * status line, run the white-list check where it applies and then reload, so references into the
 * vectors end there. Initialize has to run before commands work, and FChanged gathers whether
 * payments were touched for the caller of Execute.
 */
#include "finance/statements/uBankStatementForm.h"

#include "db/uAppDateText.h"
#include "finance/statements/uBankStatementCsv.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

#include <array>

namespace {

// These values are creation positions: Reload looks a column up by its number, so the constructor
// must add the columns in exactly this order. bscUnsettled has to stay last, because the column
// array is sized from it.
enum { bscId, bscDate, bscAmount, bscCurrency, bscCounterparty, bscTitle, bscKind, bscAction, bscState, bscMatch, bscDocument,
       bscNotes, bscWhiteList, bscUnsettled };

const QString BsfTitle = QStringLiteral("Wyciąg bankowy");
const QString BsfReadOnlyNotice = QStringLiteral("Tylko podgląd: nie masz uprawnień do zmian w wyciągach.");
// White-list result texts are searched for this marker to decide whether a status is shown as an
// error, so its spelling must agree with the wording of those texts.
const QString BsfOutsideList = QStringLiteral("SPOZA WYKAZU");

// The hourglass for as long as the scope lasts, on every way out.
class TBsfWaitCursor {
public:
    // With AActive false the object does nothing at either end, which lets a caller decide at run
    // time without two code paths.
    explicit TBsfWaitCursor(bool AActive) : FActive(AActive)
    {
        if (FActive)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Nested scopes
    // therefore unwind correctly.
    ~TBsfWaitCursor()
    {
        if (FActive)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time and pop an override set by someone else.
    TBsfWaitCursor(const TBsfWaitCursor&) = delete;
    TBsfWaitCursor& operator=(const TBsfWaitCursor&) = delete;

private:
    bool FActive;
};

// Pairs BeginUpdate with EndUpdate, so the grid leaves its update state even when filling it
// throws. The view is borrowed and must outlive the scope.
class TBsfGridUpdate {
public:
    explicit TBsfGridUpdate(TGridTableView* AView) : FView(AView) { FView->BeginUpdate(); }
    ~TBsfGridUpdate() { FView->EndUpdate(); }
    TBsfGridUpdate(const TBsfGridUpdate&) = delete;
    TBsfGridUpdate& operator=(const TBsfGridUpdate&) = delete;

private:
    TGridTableView* FView;
};

// Works on a copy of the label's palette and replaces the text colour alone, so its other colours
// stay as they were.
void BsfSetLabelColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

// Puts the Currency itself into the variant instead of formatted text, so the cell holds a typed
// amount.
QVariant BsfAmountCell(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

} // namespace

// A company keeping books of account gets no KPiR cost among the proposed actions.
void TfrmBankStatement::SetInfoTip(bool ABooks)
{
    // The placeholder sits before "zapłata ZUS": with ABooks true it becomes empty, otherwise the
    // text reads "koszt w KPiR, zapłata ZUS". The comma belongs to the inserted part, so both
    // forms stay grammatical.
    FInfo->setToolTip(Format(QStringLiteral(
        "Wczytaj wyciąg z banku w formacie MT940 albo CSV (historia rachunku z bankowości internetowej). Wpływy są dopasowywane do "
        "faktur sprzedaży, wydatki do faktur zakupu (numer faktury w tytule, NIP lub rachunek kontrahenta, kwota). Operacje, których nie "
        "ma w programie, mają rodzaj i proponowaną czynność (np. nowa faktura zakupu, %szapłata ZUS). Ten sam plik wczytany "
        "ponownie nie dubluje operacji. Wydatki powyżej 15 000 zł są sprawdzane na białej liście na dzień przelewu."),
                             ABooks ? QString() : QStringLiteral("koszt w KPiR, ")));
}

// Builds the whole window without touching any data. The button handlers run inside Guarded, so an
// exception from a command ends in the status line instead of leaving through Qt's event loop.
TfrmBankStatement::TfrmBankStatement(QWidget* AOwner) : TAppCodeForm(AOwner, BsfTitle)
{
    resize(1180, 680);
    FInfo = AddSummaryLabel(Body());
    FInfo->setText(QStringLiteral("Wczytaj wyciąg MT940 albo CSV - wpływy dopasowywane do faktur sprzedaży, wydatki do faktur zakupu; "
                                  "operacje spoza programu z proponowaną czynnością."));
    // A provisional text; Initialize sets it again once the settlement can say which kind of books
    // the company keeps.
    SetInfoTip(false);
    FInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    TLayoutGroup* commands = AddPanel(Body(), TLayoutDirection::Flow);
    FLoadButton = AddButton(commands, QStringLiteral("Wczytaj wyciąg (MT940 / CSV)"), TAppIcon::aiFolder, [this] { Guarded([this] { LoadClicked(); }); });
    FStrongButton = AddButton(commands, QStringLiteral("Zatwierdź pewne"), TAppIcon::aiOkAll, [this] { Guarded([this] { StrongClicked(); }); });
    FProposedButton = AddButton(commands, QStringLiteral("Wykonaj proponowane"), TAppIcon::aiOkAll, [this] { Guarded([this] { ProposedClicked(); }); });
    FProposedButton->setToolTip(QStringLiteral("Powiązania z zapisami w programie i pominięcia (przeksięgowania własne, wpłaty / wypłaty "
                                               "właściciela, podatki) dla wszystkich operacji do rozliczenia"));
    FWhiteListButton = AddButton(commands, QStringLiteral("Sprawdź na białej liście"), TAppIcon::aiVerify, [this] { Guarded([this] { WhiteListClicked(); }); });
    FOnlyOpen = AddCheck(commands, QStringLiteral("Tylko do rozliczenia"));
    // Ticked before the toggled signals are connected below, so setting the default does not start
    // a reload.
    FOnlyOpen->setChecked(true);
    FOnlyOpen->setToolTip(QStringLiteral("Operacje do rozliczenia i rozliczone zbiorczo z nierozliczoną nadwyżką"));
    FOutsideOnly = AddCheck(commands, QStringLiteral("Tylko spoza programu"));
    FWarningsOnly = AddCheck(commands, QStringLiteral("Tylko ostrzeżenia (biała lista)"));
    for (QCheckBox* c : {FOnlyOpen, FOutsideOnly, FWarningsOnly})
        connect(c, &QCheckBox::toggled, this, [this] { Guarded([this] { FilterChanged(); }); });

    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);

    FView = AddGrid(Body(), 200);
    SetupReadOnlyGrid(FView);
    // The operation's id is stored in the row because SelectedIndex reads it back to find the
    // operation. The order of the following columns is the order of the bsc constants.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FView, QStringLiteral("Data"), 80);
    AddGridAmountColumn(FView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FView, QStringLiteral("Waluta"), TGridValueType::String, 50);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 180);
    AddGridColumn(FView, QStringLiteral("Tytuł"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Czynność"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Dopasowanie"), TGridValueType::String, 95);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Uwagi"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Biała lista"), TGridValueType::String, 190);
    AddGridAmountColumn(FView, QStringLiteral("Nierozliczone"), 95);
    // Set after the columns exist. Each change of the focused row rebuilds the candidates, actions
    // and command states for the newly focused operation.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { Guarded([this] { FocusChanged(); }); };

    TLayoutGroup* operation = AddGroup(Body(), QStringLiteral("Operacja"));
    TLayoutGroup* actionRow = AddPanel(operation, TLayoutDirection::Horizontal);
    FAction = AddCombo(actionRow, QStringLiteral("Czynność:"), {});
    FSurplusNote = AddText(actionRow, QStringLiteral("Opis:"), 200, 240);
    FSurplusNote->setToolTip(QStringLiteral("Opis rozliczenia nadwyżki bez dokumentu (zwrot, odsetki / inne), np. „zwrot przelewem” - "
                                            "zapisywany z rozliczeniem"));
    // The note describes a surplus closed without a document, so it stays hidden until
    // UpdateCommands meets an operation with an open surplus.
    SetControlVisible(FSurplusNote, false);
    FRunButton = AddButton(actionRow, QStringLiteral("Wykonaj"), TAppIcon::aiOk, [this] { Guarded([this] { RunClicked(); }); });
    TLayoutGroup* candidateRow = AddPanel(operation, TLayoutDirection::Horizontal);
    FCandidate = AddCombo(candidateRow, QStringLiteral("Faktura:"), {});
    // The filter lets the combo show one item at first and be completed when the user reaches for
    // it; see eventFilter.
    FCandidate->installEventFilter(this);
    // The argument -1 stands for the entry currently chosen in the combo; the same convention is
    // used by the other methods taking an entry.
    FSettleButton = AddButton(candidateRow, QStringLiteral("Rozlicz z wybraną fakturą"), TAppIcon::aiOk, [this] { Guarded([this] { SettleSelected(-1); }); });
    FSkipButton = AddButton(candidateRow, QStringLiteral("Pomiń (bez faktury)"), TAppIcon::aiNo, [this] { Guarded([this] { SkipSelected(); }); });
    FUndoButton = AddButton(candidateRow, QStringLiteral("Cofnij"), TAppIcon::aiCancel, [this] { Guarded([this] { UndoClicked(); }); });
    QLabel* note = AddSummaryLabel(operation);
    note->setText(QStringLiteral("Rozliczenie tworzy zapłatę faktury (przelew, data księgowania, opis z wyciągu); „Cofnij” usuwa "
                                 "utworzoną zapłatę."));
    note->setToolTip(QStringLiteral("Rozliczenie tworzy zapłatę faktury (przelew, data księgowania, opis z wyciągu). Wpływ na fakturę "
                                    "zakupu albo wydatek na fakturę sprzedaży - zwrot (kwota ujemna). „Cofnij” usuwa utworzoną zapłatę."));
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FWhiteListInfo = AddLabel(operation, QString());
    FWhiteListInfo->setWordWrap(true);
    // The explanation of a ZAW-NR case runs to three lines at the usual width.
    FWhiteListInfo->setMinimumHeight(3 * FWhiteListInfo->fontMetrics().lineSpacing() + 4);
    TLayoutGroup* zawNrRow = AddPanel(operation, TLayoutDirection::Horizontal);
    FZawNrDate = AddDate(zawNrRow, QStringLiteral("ZAW-NR złożone dnia:"));
    FZawNrButton = AddButton(zawNrRow, QStringLiteral("Zapisz złożenie ZAW-NR"), TAppIcon::aiSave, [this] { Guarded([this] { ZawNrClicked(); }); });
    FZawNrPrintButton = AddButton(zawNrRow, QStringLiteral("Dane do ZAW-NR"), TAppIcon::aiPrint, [this] { Guarded([this] { ZawNrPrintClicked(); }); });

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // Runs while the list is still empty, so the commands that need a selected operation start
    // disabled and the ZAW-NR date starts at today.
    UpdateCommands();
}

// Shows the window modally and returns true when at least one command changed payments, so the
// caller knows that its own figures may be out of date.
bool TfrmBankStatement::Execute(TBankStatementRepository* AStatements, TBankStatementSettlement* ASettlement, const QString& AUser,
                                bool ACanEdit, TBankWhiteListChecker* AChecker, const TBankZawNrPayer& APayer, bool AWarningsOnly,
                                TBankPurchaseEditor APurchaseEditor)
{
    EnsureAppTheme();
    TfrmBankStatement form(nullptr);
    form.SetPayer(APayer);
    form.SetPurchaseEditor(std::move(APurchaseEditor));
    // Set before Initialize: until FStatements is assigned FilterChanged ignores the toggle, so
    // the first load already uses this filter and happens once.
    form.FWarningsOnly->setChecked(AWarningsOnly);
    form.Initialize(AStatements, ASettlement, AUser, ACanEdit, AChecker);
    form.exec();
    return form.PaymentsChanged();
}

QWidget* TfrmBankStatement::InitialFocus()
{
    return FView->Table();
}

void TfrmBankStatement::Initialize(TBankStatementRepository* AStatements, TBankStatementSettlement* ASettlement, const QString& AUser,
                                   bool ACanEdit, TBankWhiteListChecker* AChecker)
{
    // Both objects are required and are kept as plain pointers, so they must live as long as the
    // window uses them. The checker may be null; the white-list commands are then unavailable.
    if (!AStatements || !ASettlement)
        throw EArgumentNilException(QStringLiteral("Okno wyciągu wymaga repozytorium wyciągów i rozliczania."));
    FSettlement = ASettlement;
    if (FCollectiveIds)
        FSettlement->SetCollectiveIds(FCollectiveIds);
    FChecker = AChecker;
    FUser = AUser;
    FCanEdit = ACanEdit;
    // FStatements doubles as the sign that the window is ready: the filter and focus handlers do
    // nothing while it is null. It is therefore assigned after the other members those handlers
    // rely on.
    FStatements = AStatements;
    SetInfoTip(FSettlement->KeepsBooks(ClockDate()));
    Reload(0);
    // Reload may just have written the surplus message to the status line. The read-only notice is
    // joined with it, because a plain SetStatus would wipe it out.
    if (!FCanEdit)
        SetStatus(FSurplusStatus.isEmpty() ? BsfReadOnlyNotice : BsfReadOnlyNotice + u' ' + FSurplusStatus);
}

// May be called before or after Initialize. The provider is kept here and handed on at once if the
// settlement is known; otherwise Initialize hands it on.
void TfrmBankStatement::SetCollectiveIds(IKsefCollectiveIdProviderPtr AProvider)
{
    FCollectiveIds = std::move(AProvider);
    if (FSettlement)
        FSettlement->SetCollectiveIds(FCollectiveIds);
}

// The time of day is cut off, so results can be compared directly with other whole days. FClock,
// when set, replaces the system clock for everything in this window that asks for today.
TDateTime TfrmBankStatement::ClockDate() const
{
    return DateOf(FClock ? FClock() : Now());
}

// Picks the Polish plural form. 1 gives "operacja"; 22 ends in 2 and is not a teen, so "operacje";
// 12 and 112 have lastTwo equal to 12, so "operacji"; 21 ends in 1 but is not 1, so "operacji" as
// well.
QString TfrmBankStatement::OperationCountText(int ACount)
{
    const int last = ACount % 10, lastTwo = ACount % 100;
    QString noun;
    if (ACount == 1)
        noun = QStringLiteral("operacja");
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        noun = QStringLiteral("operacje");
    else
        noun = QStringLiteral("operacji");
    return QString::number(ACount) + u' ' + noun;
}

// Handles exceptions derived from Exception; anything else passes through. The commands mostly
// catch their own failures, so what arrives here comes mainly from the reloads and list filling
// around them.
void TfrmBankStatement::Guarded(const std::function<void()>& AAction)
{
    // A reload after a command may still meet a busy or failing database: shown, never thrown into Qt.
    try {
        AAction();
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
    }
}

// The check boxes can be toggled before Initialize has supplied a repository; there is nothing to
// load then.
void TfrmBankStatement::FilterChanged()
{
    if (FStatements)
        Reload(0);
}

void TfrmBankStatement::FocusChanged()
{
    if (!FStatements)
        return;
    // The order matters: FillActions offers the invoice action for a surplus when FCandidates is
    // not empty, and UpdateCommands enables the controls from both lists.
    FillCandidates();
    FillActions();
    UpdateCommands();
}

void TfrmBankStatement::Reload(int ASelectId)
{
    // Zero means keep the current operation. Its id is taken now, before FOperations is replaced,
    // because the row number may mean another operation afterwards.
    if (ASelectId == 0) {
        const int i = SelectedIndex();
        ASelectId = i >= 0 ? FOperations[static_cast<size_t>(i)].Id : 0;
    }
    // The candidates point into the documents about to be replaced: none is formatted until they are chosen anew.
    FCandidateItemsFilled = true;
    // The filters exclude one another by rank: warnings first, then outside the program, then
    // still to settle. With none of them ticked the stored operations are listed without these
    // restrictions.
    const bool warnings = FWarningsOnly->isChecked();
    const bool outside = !warnings && FOutsideOnly->isChecked();
    if (warnings) {
        FOperations.clear();
        for (const TStoredBankOperation& s : FStatements->Operations(false))
            if (TBankWhiteListChecker::NeedsAttention(s))
                FOperations.push_back(s);
    } else if (outside) {
        FOperations = FStatements->Operations(true);
    } else if (FOnlyOpen->isChecked()) {
        FOperations = FStatements->OperationsToSettle();
    } else {
        FOperations = FStatements->Operations(false);
    }
    {
        // The hourglass appears when a provider of collective identifiers is set, as the proposals
        // may then have to wait for it.
        TBsfWaitCursor wait(FSettlement->CollectiveIds() != nullptr);
        // The returned matches and advice correspond to FOperations by index. All four parts are
        // taken over together, because the indexes inside matches and advice refer to this set of
        // documents and known records.
        TBankProposals proposals = FSettlement->Propose(FOperations);
        FDocuments = std::move(proposals.Documents);
        FMatches = std::move(proposals.Matches);
        FContext = std::move(proposals.Context);
        FAdvice = std::move(proposals.Advice);
    }
    // Whether an operation lies outside the program is known after the advice is made, so this
    // filter runs here. The three parallel vectors are thinned in step, while FDocuments stays
    // whole because the remaining matches index into it.
    if (outside) {
        TStoredBankOperations operations;
        TBankMatches matches;
        TBankOperationAdvices advice;
        for (size_t i = 0; i < FOperations.size(); ++i)
            if (FOperations[i].State == bosOpen && FAdvice[i].OutsideProgram()) {
                operations.push_back(FOperations[i]);
                matches.push_back(FMatches[i]);
                advice.push_back(FAdvice[i]);
            }
        FOperations = std::move(operations);
        FMatches = std::move(matches);
        FAdvice = std::move(advice);
    }
    // Holds one surplus link for an operation. Inserting an existing key replaces its value, so
    // with several links the last one delivered supplies the name and time shown in the notes.
    QHash<qint32, TBankOperationLink> surplusLinks;
    // The links are fetched from the repository only when at least one listed operation has a
    // settled surplus, which saves the query for ordinary lists.
    if (std::any_of(FOperations.begin(), FOperations.end(), [](const TStoredBankOperation& s) { return s.SurplusCount > 0; }))
        for (const TBankOperationLink& l : FStatements->Links(0))
            if (l.Surplus != bskNone)
                surplusLinks.insert(l.OperationId, l);

    {
        TBsfGridUpdate update(FView);
        SetGridRowCount(FView, static_cast<int>(FOperations.size()));
        // Every cell of a reload goes through here: the columns are found once and the day asked for once.
        std::array<TGridColumn*, bscUnsettled + 1> columns{};
        for (int c = 0; c <= bscUnsettled; ++c)
            columns[static_cast<size_t>(c)] = ColumnByCreationOrder(FView, c);
        const auto set = [&](int ARow, int AColumn, const QVariant& AValue) { FView->SetValue(ARow, columns[static_cast<size_t>(AColumn)], AValue); };
        const TDateTime today = ClockDate();
        // Several operations can point to one document (the same amount, a number named twice): its text is made once.
        std::vector<QString> documentTexts(FDocuments.size());
        // A null string in the cache marks a text not made yet. Collective matches bypass the
        // cache, as their text depends on the match and not on one document. A negative index
        // becomes a huge value in the cast and is caught by the size test.
        const auto documentText = [&](const TBankMatch& AMatch) {
            const auto d = static_cast<size_t>(AMatch.DocumentIndex);
            if (IsCollectiveMatch(AMatch) || d >= FDocuments.size())
                return BankMatchText(AMatch, FDocuments);
            if (documentTexts[d].isNull())
                documentTexts[d] = BankMatchText(AMatch, FDocuments);
            return documentTexts[d];
        };
        // Row n is filled from element n, so a position in FOperations can be passed straight to
        // FocusRecord.
        for (size_t n = 0; n < FOperations.size(); ++n) {
            const int i = static_cast<int>(n);
            const TStoredBankOperation& s = FOperations[n];
            const TBankMatch& m = FMatches[n];
            const TBankOperationAdvice& a = FAdvice[n];
            const bool open = s.State == bosOpen;
            const Currency unsettled = s.UnsettledSurplus();
            set(i, bscId, s.Id);
            SetGridDate(FView, i, bscDate, OperationDate(s.Operation));
            set(i, bscAmount, BsfAmountCell(s.Operation.Amount));
            set(i, bscCurrency, s.CurrencyOrPln());
            set(i, bscCounterparty, s.Operation.CounterpartyName.toString());
            set(i, bscTitle, s.Operation.Title.toString());
            set(i, bscKind, BankOperationKindText(a.Kind));
            set(i, bscAction, open ? a.Text(FContext.Known) : QString());
            // An open reversal is shown as "storno" before anything else is considered. A settled
            // operation with part of its surplus left gets its own wording, so it does not look
            // finished.
            QString state;
            if (open && s.Operation.Reversal)
                state = QStringLiteral("storno");
            else if (unsettled > Currency())
                state = QStringLiteral("rozliczona – nadwyżka");
            else
                state = BankOperationStateText(s.State);
            set(i, bscState, state);
            set(i, bscMatch, BankMatchLevelText(m.Level));
            set(i, bscDocument, !open ? s.DocumentText : m.DocumentIndex < 0 ? QString() : documentText(m));
            // For an open operation the notes explain the proposed match; for a closed one they
            // tell who linked, settled or skipped it and when.
            QString notes;
            if (open)
                notes = m.Reason;
            else if (s.State == bosSettled)
                notes = (s.Linked ? QStringLiteral("powiązał ") : QStringLiteral("rozliczył ")) + s.SettledBy + u' ' + DateTimeToText(s.SettledAt);
            else
                notes = QStringLiteral("pominął ") + s.SettledBy + u' ' + DateTimeToText(s.SettledAt);
            // Appended to the notes of the settlement itself, since the surplus may have been
            // settled by another user at another time.
            const auto link = surplusLinks.constFind(s.Id);
            if (link != surplusLinks.cend())
                notes += QStringLiteral("; nadwyżkę rozliczył ") + link->SettledBy + u' ' + DateTimeToText(link->SettledAt);
            set(i, bscNotes, notes);
            set(i, bscWhiteList, BankWhiteListColumnText(s, today));
            set(i, bscUnsettled, unsettled > Currency() ? BsfAmountCell(unsettled) : QVariant());
        }
    }
    // The operation can have dropped out of the filter, for instance after being settled under
    // "Tylko do rozliczenia"; the focus is then not moved here.
    if (ASelectId != 0) {
        const int at = IndexOfStoredOperation(FOperations, ASelectId);
        if (at >= 0)
            FView->FocusRecord(at);
    }
    WriteSummary();
    // A box outranked by a ticked filter is disabled, so what can be clicked matches the ranking
    // applied above.
    FOnlyOpen->setEnabled(!FWarningsOnly->isChecked() && !FOutsideOnly->isChecked());
    FOutsideOnly->setEnabled(!FWarningsOnly->isChecked());
    // Called directly because the same row may keep the focus while the operation behind it has
    // been replaced, in which case no focus change can be relied on to refresh the combos.
    FillCandidates();
    FillActions();
    UpdateCommands();
    UpdateSurplusStatus();
}

// Sums up the operations now listed, so the figures follow the filter. Amounts count for open
// operations, warnings for operations in every state.
void TfrmBankStatement::WriteSummary()
{
    int toSettle = 0, inProgram = 0, outsideProgram = 0, warnings = 0;
    Currency incomes, expenses;
    for (size_t i = 0; i < FOperations.size(); ++i) {
        const TStoredBankOperation& s = FOperations[i];
        if (s.State == bosOpen) {
            ++toSettle;
            // Expenses are stored with a minus sign and added as absolute values: +200 and -50
            // give incomes of 200 and expenses of 50.
            if (s.Operation.Amount > Currency())
                incomes += s.Operation.Amount;
            else
                expenses += s.Operation.Amount.Abs();
            // An operation can be neither in the program nor outside it, for example one whose
            // invoice is still to be settled, so these two counts need not add up to the number to
            // settle.
            if (FAdvice[i].InProgram())
                ++inProgram;
            else if (FAdvice[i].OutsideProgram())
                ++outsideProgram;
        }
        if (TBankWhiteListChecker::NeedsAttention(s))
            ++warnings;
    }
    QString text = Format(QStringLiteral("Do rozliczenia: %d (wpływy %s, wydatki %s), dopasowania pewne: %d, w programie: %d, spoza "
                                         "programu: %d."),
                          toSettle, FormatAmount(incomes), FormatAmount(expenses), StrongCount(), inProgram, outsideProgram);
    if (warnings > 0)
        text += Format(QStringLiteral(" Ostrzeżenia białej listy: %d."), warnings);
    if (!FSettlement->CollectiveError().isEmpty())
        text += QStringLiteral(" Identyfikatory zbiorcze: brak połączenia z KSeF.");
    FSummary->setText(text);
}

// Goes through the id in the row instead of trusting the row number. Returns -1 when no row is
// focused, the row has no id yet, or the id is not among the loaded operations; callers test for a
// negative result before indexing.
int TfrmBankStatement::SelectedIndex() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    const QVariant v = GetGridValue(FView, record, bscId);
    if (v.isNull() || v.toInt() == 0)
        return -1;
    return IndexOfStoredOperation(FOperations, v.toInt());
}

// Returns false when the current filter does not list the operation. The combos and buttons are
// refreshed here as well, because focusing a row that already has the focus changes nothing by
// itself.
bool TfrmBankStatement::SelectOperation(int AId)
{
    const int at = IndexOfStoredOperation(FOperations, AId);
    if (at < 0)
        return false;
    FView->FocusRecord(at);
    FillCandidates();
    FillActions();
    UpdateCommands();
    return true;
}

// Counts strong matches of operations that are still open; a closed operation can keep a match in
// the list but has nothing left to approve.
int TfrmBankStatement::StrongCount() const
{
    int n = 0;
    for (size_t i = 0; i < FOperations.size() && i < FMatches.size(); ++i)
        if (FMatches[i].Level == bmlStrong && FOperations[i].State == bosOpen)
            ++n;
    return n;
}

// Uses the same conditions as the loop in RunProposed, so the number in the question equals the
// number of actions that will be tried.
int TfrmBankStatement::ProposedCount() const
{
    int n = 0;
    for (size_t i = 0; i < FOperations.size() && i < FAdvice.size(); ++i)
        if (FOperations[i].State == bosOpen && IsBulkAction(FAdvice[i].Proposed()))
            ++n;
    return n;
}

// True for an operation settled collectively by the program, not merely linked, that has a surplus
// open or already dealt with. With the surplus fully used, UnsettledSurplus is 0 but SurplusCount
// is at least 1, so undoing it stays possible.
bool TfrmBankStatement::HasSurplusCommands(int AIndex) const
{
    if (AIndex < 0 || AIndex >= static_cast<int>(FOperations.size()))
        return false;
    const TStoredBankOperation& s = FOperations[static_cast<size_t>(AIndex)];
    return s.State == bosSettled && s.IsCollective() && !s.Linked && (s.UnsettledSurplus() > Currency() || s.SurplusCount > 0);
}

// FCandidates runs parallel to the combo entries and holds indexes into FDocuments, with -1
// standing for the whole collective match. The list is empty for skipped operations, open
// reversals and settled ones without an open surplus.
void TfrmBankStatement::FillCandidates()
{
    FCandidates.clear();
    FCandidateItemsFilled = true;
    // Clearing and refilling would otherwise emit index changes for a half-built list.
    const QSignalBlocker block(FCandidate);
    FCandidate->clear();
    FCandidate->setCurrentIndex(-1);
    const int i = SelectedIndex();
    // Remembered for CandidateItemText, which may be called much later, when the rest of the combo
    // is filled.
    FCandidateOperation = i;
    if (i >= 0 && HasSurplusCommands(i) && FOperations[static_cast<size_t>(i)].UnsettledSurplus() > Currency()) {
        FCandidates = FSettlement->SurplusDocuments(FOperations[static_cast<size_t>(i)], FDocuments);
    } else if (i >= 0 && FOperations[static_cast<size_t>(i)].State == bosOpen && !FOperations[static_cast<size_t>(i)].Operation.Reversal) {
        const TStoredBankOperation& s = FOperations[static_cast<size_t>(i)];
        const TBankMatch& m = FMatches[static_cast<size_t>(i)];
        const QString currency = s.CurrencyOrPln();
        // A zero amount counts as an expense here, since the test asks whether the amount is above
        // zero.
        const bool expense = !(s.Operation.Amount > Currency());
        // No document has the index -2, so unless a single document is proposed the passes below
        // leave nothing out.
        int first = -2;
        if (IsCollectiveMatch(m)) {
            FCandidates.push_back(-1);
        } else if (m.DocumentIndex >= 0) {
            first = m.DocumentIndex;
            FCandidates.push_back(first);
        }
        // Each move in the grid comes here: the documents' currencies are compared once, not in both passes.
        std::vector<char> sameCurrency(FDocuments.size());
        for (size_t d = 0; d < FDocuments.size(); ++d)
            sameCurrency[d] = BankDocumentCurrency(FDocuments[d]) == currency;
        // The first pass adds documents whose kind fits the direction, the second the rest. For an
        // expense of -100 PLN that means PLN purchases first, then PLN sales, which would be
        // refunds. The proposed document already stands at the top and is skipped in both passes.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t d = 0; d < FDocuments.size(); ++d) {
                const int di = static_cast<int>(d);
                if (di == first || !sameCurrency[d])
                    continue;
                const bool fits = (FDocuments[d].Kind == bdkPurchase) == expense;
                if (fits == (pass == 0))
                    FCandidates.push_back(di);
            }
    }
    if (FCandidates.empty())
        return;
    // Every reload and every move in the grid comes here; the whole register is formatted only for a combo the
    // user actually reaches, the proposed item is shown at once.
    FCandidate->addItem(CandidateItemText(0));
    FCandidate->setCurrentIndex(0);
    // With a single candidate the combo is complete already, so the event filter has nothing to
    // add.
    FCandidateItemsFilled = FCandidates.size() == 1;
    // A combo that holds the focus gets no new FocusIn event when the operation changes, so it is
    // completed straight away.
    if (FCandidate->hasFocus())
        FillCandidateItems();
}

// AEntry is a position in FCandidates, not a document index, and must be within range.
QString TfrmBankStatement::CandidateItemText(int AEntry) const
{
    const int c = FCandidates[static_cast<size_t>(AEntry)];
    if (c >= 0) {
        const TBankDocument& d = FDocuments[static_cast<size_t>(c)];
        return Format(QStringLiteral("%s (pozostało %s %s)"), BankDocumentText(d), FormatAmount(d.Outstanding), BankDocumentCurrency(d));
    }
    // Only an open operation's collective match puts an entry without a document first.
    const int i = FCandidateOperation;
    const TBankMatch& m = FMatches[static_cast<size_t>(i)];
    // A collective match pays several documents, so their outstanding amounts are added up: 100
    // and 50 are shown as 150 remaining together.
    Currency sum;
    for (int d : m.DocumentIndexes)
        sum += FDocuments[static_cast<size_t>(d)].Outstanding;
    return Format(QStringLiteral("%s (pozostało razem %s %s)"), BankMatchText(m, FDocuments), FormatAmount(sum),
                  FOperations[static_cast<size_t>(i)].CurrencyOrPln());
}

void TfrmBankStatement::FillCandidateItems()
{
    if (FCandidateItemsFilled)
        return;
    // Set before the work starts, so an event arriving meanwhile cannot append the items twice.
    FCandidateItemsFilled = true;
    QStringList items;
    items.reserve(static_cast<qsizetype>(FCandidates.size()) - 1);
    // Starts at 1 because FillCandidates has already added item 0. The items are appended behind
    // it, so the chosen entry stays the same and positions still agree with FCandidates.
    for (int e = 1; e < static_cast<int>(FCandidates.size()); ++e)
        items << CandidateItemText(e);
    const QSignalBlocker block(FCandidate);
    FCandidate->addItems(items);
}

bool TfrmBankStatement::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Whatever lets the user pick, open or step through the list needs it whole first.
    if (AWatched == FCandidate && !FCandidateItemsFilled) {
        switch (AEvent->type()) {
        case QEvent::FocusIn:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu: FillCandidateItems(); break;
        default: break;
        }
    }
    // The event goes on to the base class after the filling, so the click or key that triggered it
    // meets the complete list.
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}

// Starts from the general name of the action and adds what is known about this operation. AIndex
// must be valid for FAdvice.
QString TfrmBankStatement::ActionItemText(int AIndex, TBankActionKind AAction) const
{
    const TBankOperationAdvice& a = FAdvice[static_cast<size_t>(AIndex)];
    QString text = BankActionKindText(AAction);
    switch (AAction) {
    case bakLink:
        if (a.InProgram() && a.KnownIndex < static_cast<int>(FContext.Known.size()))
            text += QStringLiteral(": ") + FContext.Known[static_cast<size_t>(a.KnownIndex)].Caption;
        break;
    case bakSettleInvoice: text = QStringLiteral("Rozlicz z fakturą wybraną poniżej"); break;
    case bakLedgerCost: text += a.Kind == bokBankFee ? QStringLiteral(" (opłata bankowa, kol. 15)") : QStringLiteral(" (kol. 15)"); break;
    // The month is padded to two digits, so month 3 of 2025 reads "za 03.2025".
    case bakZusPayment: text = Format(QStringLiteral("%s za %.2d.%d"), text, a.ZusMonth, a.ZusYear); break;
    case bakSkipTax:
        if (!a.TaxText.isEmpty())
            text += QStringLiteral(" (") + a.TaxText + u')';
        break;
    default: break;
    }
    return text;
}

bool TfrmBankStatement::KeepsBooksOn(const TStoredBankOperation& AOperation) const
{
    // Asks about the day of the operation, not today, so an older operation is described by the
    // kind of books kept at that time. Without a settlement the answer is false.
    return FSettlement && FSettlement->KeepsBooks(DateOf(OperationDate(AOperation.Operation)));
}

QString TfrmBankStatement::SurplusItemText(const TStoredBankOperation& AOperation, TBankSurplusAction AAction) const
{
    const QString surplus = Format(QStringLiteral("nadwyżka %s %s"), FormatAmount(AOperation.UnsettledSurplus()), AOperation.CurrencyOrPln());
    switch (AAction) {
    case bsaInvoice: return Format(QStringLiteral("Zalicz na fakturę wybraną poniżej (%s)"), surplus);
    case bsaRefund:
        // The direction follows the sign of the operation: the excess of an incoming payment goes
        // back to the counterparty, the excess of an outgoing one comes back from them.
        return Format(QStringLiteral("%s (%s)"),
                      AOperation.Operation.Amount > Currency() ? QStringLiteral("Zwrot do kontrahenta") : QStringLiteral("Zwrot od kontrahenta"),
                      surplus);
    case bsaOther:
        return Format(QStringLiteral("Odsetki / inne (%s, bez zapisu w %s)"), surplus,
                      KeepsBooksOn(AOperation) ? QStringLiteral("księgach") : QStringLiteral("KPiR"));
    case bsaUndo: return QStringLiteral("Cofnij rozliczenie nadwyżki");
    }
    return {};
}

// Fills one of two lists parallel to the combo: FActions for an open operation, FSurplusActions
// for a settled one with a surplus. Both are cleared first, so the one that does not apply is
// empty, and UpdateCommands relies on that.
void TfrmBankStatement::FillActions()
{
    FActions.clear();
    FSurplusActions.clear();
    const QSignalBlocker block(FAction);
    FAction->clear();
    const int i = SelectedIndex();
    QStringList items;
    if (i >= 0 && FOperations[static_cast<size_t>(i)].State == bosOpen && i < static_cast<int>(FAdvice.size())) {
        for (TBankActionKind a : FAdvice[static_cast<size_t>(i)].Actions) {
            // Adding a purchase needs the editor supplied by the caller; without it the action is
            // left out of both the list and the combo, which keeps their positions equal.
            if (a == bakAddPurchase && !FPurchaseEditor)
                continue;
            FActions.push_back(a);
            items << ActionItemText(i, a);
        }
    } else if (HasSurplusCommands(i)) {
        const TStoredBankOperation& s = FOperations[static_cast<size_t>(i)];
        if (s.UnsettledSurplus() > Currency()) {
            // Charging the surplus to an invoice makes sense when there is one to choose, so
            // FillCandidates must have run for this operation before.
            if (!FCandidates.empty())
                FSurplusActions.push_back(bsaInvoice);
            FSurplusActions.push_back(bsaRefund);
            FSurplusActions.push_back(bsaOther);
        }
        // Offered next to the actions above when a surplus was settled in part: one part can be
        // undone while the rest is still open.
        if (s.SurplusCount > 0)
            FSurplusActions.push_back(bsaUndo);
        for (TBankSurplusAction a : FSurplusActions)
            items << SurplusItemText(s, a);
    }
    FAction->addItems(items);
    // The first action is preselected, so the run button works without opening the combo.
    FAction->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

// Derives the state of every command from the edit right, the selected operation and the lists
// filled beforehand; it changes no data and may be called at any time.
void TfrmBankStatement::UpdateCommands()
{
    const int i = SelectedIndex();
    const TStoredBankOperation* s = i >= 0 ? &FOperations[static_cast<size_t>(i)] : nullptr;
    const bool open = s && s->State == bosOpen;
    // FSurplusActions is filled for a selected operation alone, so this being true also means that
    // s is not null. The dereference further down depends on it.
    const bool surplusMode = !open && !FSurplusActions.empty();
    const bool zawNrCase = s && s->WhiteList.NeedsZawNr();
    const bool filed = zawNrCase && s->WhiteList.ZawNrDate > 0;
    FLoadButton->setEnabled(FCanEdit);
    FStrongButton->setEnabled(FCanEdit && StrongCount() > 0);
    FProposedButton->setEnabled(FCanEdit && ProposedCount() > 0);
    const bool actions = FCanEdit && ((open && !FActions.empty()) || surplusMode);
    FAction->setEnabled(actions);
    FRunButton->setEnabled(actions);
    SetControlVisible(FSurplusNote, surplusMode && s->UnsettledSurplus() > Currency());
    FSurplusNote->setEnabled(FCanEdit);
    FWhiteListButton->setEnabled(FCanEdit && FChecker != nullptr);
    FCandidate->setEnabled(FCanEdit && (open || surplusMode) && !FCandidates.empty());
    FSettleButton->setEnabled(FCanEdit && open && !FCandidates.empty());
    FSkipButton->setEnabled(FCanEdit && open);
    // Both settled and skipped operations can be put back to open, so any state other than open
    // will do.
    FUndoButton->setEnabled(FCanEdit && s && !open);
    // Once a filing date is stored the field merely shows it; to change the date, the filing has
    // to be undone first.
    FZawNrDate->setEnabled(FCanEdit && zawNrCase && !filed);
    // Stays enabled after filing, because the same button then undoes it.
    FZawNrButton->setEnabled(FCanEdit && zawNrCase);
    // Needs no edit right, since preparing the printout stores nothing.
    FZawNrPrintButton->setEnabled(zawNrCase);
    UpdateWhiteListInfo();
}

void TfrmBankStatement::UpdateWhiteListInfo()
{
    const int i = SelectedIndex();
    // Without a selection the traces of the previous operation are removed, including the undo
    // caption and its date.
    if (i < 0) {
        FWhiteListInfo->clear();
        BsfSetLabelColour(FWhiteListInfo, NormalTextColor());
        SetButtonCaption(FZawNrButton, QStringLiteral("Zapisz złożenie ZAW-NR"));
        FZawNrDate->SetDate(ToQDate(ClockDate()));
        return;
    }
    const TStoredBankOperation& s = FOperations[static_cast<size_t>(i)];
    FWhiteListInfo->setText(BankWhiteListHintText(s, ClockDate(), KeepsBooksOn(s)));
    BsfSetLabelColour(FWhiteListInfo, TBankWhiteListChecker::NeedsAttention(s) ? ErrorTextColor() : NormalTextColor());
    // The caption follows the same field that ZawNrClicked tests, so the button does what it says.
    // A date of 0 means not filed, and the field then offers today.
    if (s.WhiteList.ZawNrDate > 0) {
        SetButtonCaption(FZawNrButton, QStringLiteral("Cofnij ZAW-NR"));
        FZawNrDate->SetDate(ToQDate(s.WhiteList.ZawNrDate));
    } else {
        SetButtonCaption(FZawNrButton, QStringLiteral("Zapisz złożenie ZAW-NR"));
        FZawNrDate->SetDate(ToQDate(ClockDate()));
    }
}

// Reads the surplus operations from the repository, not from the listed rows, so the message does
// not depend on the filter. Commands set their own status after Reload and thereby replace it.
void TfrmBankStatement::UpdateSurplusStatus()
{
    int count = 0;
    QStringList currencies;
    QHash<QString, Currency> sums;
    for (const TStoredBankOperation& s : FStatements->SurplusOperations(0)) {
        const Currency rest = s.UnsettledSurplus();
        if (!(rest > Currency()))
            continue;
        ++count;
        const QString c = s.CurrencyOrPln();
        // A hash has no useful order, so the currencies are also kept in a list in the order met.
        // Surpluses of 100 PLN, 20 EUR and 50 PLN give the count 3 and the sums 150 PLN and 20
        // EUR, PLN first.
        if (!sums.contains(c))
            currencies << c;
        sums[c] += rest;
    }
    QString text;
    if (count > 0) {
        QStringList parts;
        for (const QString& c : currencies)
            parts << FormatAmount(sums.value(c)) + u' ' + c;
        text = Format(QStringLiteral("Nierozliczone nadwyżki: %s, %s."), OperationCountText(count), parts.join(QStringLiteral(", ")));
        // When no surplus is left, the status is cleared only if it still shows the previous
        // surplus message; a text set by another command stays.
        SetStatus(text);
    } else if (!FSurplusStatus.isEmpty() && StatusText() == FSurplusStatus) {
        SetStatus(QString());
    }
    FSurplusStatus = text;
}

bool TfrmBankStatement::Ask(const QString& AQuestion, const QString& AYesCaption, bool ADefaultYes)
{
    // FConfirm, when set, answers in place of the dialog. It takes the caption before the default,
    // while Confirm takes them the other way round.
    if (FConfirm)
        return FConfirm(AQuestion, AYesCaption, ADefaultYes);
    return Confirm(AQuestion, BsfTitle, ADefaultYes, AYesCaption);
}

// Returns an empty string when the user gives up; callers treat that as nothing to do.
// FChooseFile, when set, replaces the dialog.
QString TfrmBankStatement::ChooseStatementFile()
{
    if (FChooseFile)
        return FChooseFile();
    QFileDialog dialog(this, QStringLiteral("Wyciąg bankowy (MT940 / CSV)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("Wyciąg MT940 albo CSV (*.sta *.mt940 *.940 *.txt *.csv)"), QStringLiteral("Wszystkie pliki (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Commands

bool TfrmBankStatement::ImportFile(const QString& AFileName)
{
    // Returns true when the file was imported, even if it added no new operation. False also
    // covers the user declining an account that is not the company's.
    if (!FCanEdit || !FStatements)
        return false;
    QString kind, whiteList;
    TBankImportResult result;
    try {
        const TBankStatements statements = ParseStatementFile(AFileName, kind);
        // The accounts are checked before anything is stored, so declining leaves the database as
        // it was. The question defaults to No and names all the accounts concerned.
        if (const QStringList outside = FSettlement ? FSettlement->AccountsOutsideCompany(statements) : QStringList(); !outside.isEmpty()) {
            const QString question =
                Format(outside.size() == 1 ? QStringLiteral("Wyciąg jest dla rachunku %s, którego nie ma wśród rachunków firmy („Rachunki firmy”). "
                                                            "Wczytać go mimo to?")
                                           : QStringLiteral("Wyciąg jest dla rachunków %s, których nie ma wśród rachunków firmy („Rachunki firmy”). "
                                                            "Wczytać go mimo to?"),
                       outside.join(QStringLiteral(", ")));
            if (!Ask(question, QStringLiteral("Wczytaj"), false)) {
                SetStatus(QStringLiteral("Nie wczytano wyciągu - rachunek spoza rachunków firmy. Dodaj go w „Rachunki firmy” albo wczytaj wyciąg "
                                         "właściwego rachunku."));
                return false;
            }
        }
        result = FStatements->Import(statements, AFileName, FUser);
        // The white list is consulted when operations were added; repeating an import that adds
        // nothing starts no look-ups. This comes before Reload, so the refreshed list already
        // shows the answers.
        if (result.Added > 0)
            whiteList = CheckWhiteList(true);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Reload(0);
    QString text = kind + QStringLiteral(": ") + BankImportResultText(result);
    // Counted after the reload, so it covers the listed operations, including older ones still
    // open, and not just those from this file.
    const int strong = StrongCount();
    if (strong >= 1)
        text += Format(QStringLiteral(" Dopasowania pewne: %d - „Zatwierdź pewne” utworzy zapłaty."), strong);
    if (!whiteList.isEmpty())
        text += u' ' + whiteList;
    // Warnings from the import and an account outside the white list both mark the message as an
    // error, although the import itself succeeded.
    SetStatus(text, !result.Warnings.isEmpty() || whiteList.contains(BsfOutsideList));
    return true;
}

int TfrmBankStatement::SettleStrong()
{
    if (!FCanEdit || !FStatements)
        return 0;
    std::vector<qint32> ids;
    // Collected before settling, while FOperations still describes the proposals. Operations that
    // end up not settled do no harm here, since CheckWhiteListOf reads each one again and drops
    // them.
    for (size_t i = 0; i < FOperations.size() && i < FMatches.size(); ++i)
        if (FMatches[i].Level == bmlStrong)
            ids.push_back(FOperations[i].Id);
    QString errors, whiteList;
    int settled = 0;
    try {
        settled = FSettlement->SettleStrong(FOperations, FDocuments, FMatches, FUser, errors);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return 0;
    }
    if (settled > 0) {
        // Some operations may be settled while others fail, so one success is enough to report
        // changed payments.
        FChanged = true;
        whiteList = CheckWhiteListOf(ids);
    }
    Reload(0);
    QString text = Format(QStringLiteral("Rozliczono operacji: %d."), settled);
    if (!errors.isEmpty())
        text += u' ' + errors;
    if (whiteList.contains(BsfOutsideList))
        text += u' ' + whiteList;
    // Shown as an error when nothing at all was settled; a partial success is a normal message
    // with the errors appended.
    SetStatus(text, !errors.isEmpty() && settled == 0);
    return settled;
}

int TfrmBankStatement::RunProposed()
{
    if (!FCanEdit || !FStatements)
        return 0;
    int done = 0;
    QStringList errors;
    std::vector<qint32> linked;
    // The list must not be reloaded inside this loop, as that would replace the vectors being
    // walked. The one reload follows after the last action.
    for (size_t i = 0; i < FOperations.size() && i < FAdvice.size(); ++i) {
        const TBankActionKind action = FAdvice[i].Proposed();
        if (FOperations[i].State != bosOpen || !IsBulkAction(action))
            continue;
        try {
            ExecuteAction(static_cast<int>(i), action);
            ++done;
            // Only linked operations are passed on to the white-list check.
            if (action == bakLink)
                linked.push_back(FOperations[i].Id);
        } catch (const Exception& e) {
            // One failure does not stop the others: it is noted with the text of its operation and
            // the loop goes on.
            errors << OperationText(FOperations[i].Operation) + QStringLiteral(": ") + e.Message();
        }
    }
    const QString whiteList = linked.empty() ? QString() : CheckWhiteListOf(linked);
    Reload(0);
    QString text = Format(QStringLiteral("Wykonano czynności: %d."), done);
    if (!errors.isEmpty())
        text += u' ' + errors.join(u' ');
    if (whiteList.contains(BsfOutsideList))
        text += u' ' + whiteList;
    SetStatus(text, !errors.isEmpty() && done == 0);
    return done;
}

// Performs one action and returns the message for the user. An empty result means that the new
// purchase was not saved; failures are thrown. It does not reload, so the references into the
// vectors stay valid throughout, and reloading is left to the caller.
QString TfrmBankStatement::ExecuteAction(int AIndex, TBankActionKind AAction)
{
    const TStoredBankOperation& s = FOperations[static_cast<size_t>(AIndex)];
    const TBankOperationAdvice& a = FAdvice[static_cast<size_t>(AIndex)];
    switch (AAction) {
    case bakLink: {
        if (!a.InProgram() || a.KnownIndex >= static_cast<int>(FContext.Known.size()))
            throw EBankStatementRepositoryError(QStringLiteral("Operacja nie ma zapisu w programie."));
        const TBankKnownRecord record = FContext.Known[static_cast<size_t>(a.KnownIndex)];
        FSettlement->Link(s, record, FUser);
        return QStringLiteral("Powiązano: ") + record.Caption + u'.';
    }
    case bakAddPurchase: {
        if (!FPurchaseEditor)
            throw EBankStatementRepositoryError(QStringLiteral("Nowa faktura zakupu niedostępna w tym oknie."));
        TPurchaseInvoice purchase = FSettlement->NewPurchase(s);
        // Both a cancelled editor and a purchase without an id count as not saved, and the
        // operation stays open.
        if (!FPurchaseEditor(purchase) || purchase.Id == 0)
            return {};
        // Set before settling: the editor has saved the invoice by now, so the change is reported
        // even if the settlement throws.
        FChanged = true;
        return FSettlement->SettleNewPurchase(s, purchase.Id, FUser);
    }
    case bakLedgerCost:
        // A bank fee is passed with an empty description; any other cost gets "Wydatek: " followed
        // by the trimmed title.
        return FSettlement->AddLedgerCost(s, a.Kind == bokBankFee ? QString() : QStringLiteral("Wydatek: ") + s.Operation.Title.trimmed(),
                                          FUser);
    case bakZusPayment: return FSettlement->AddZusPayment(s, a.ZusYear, a.ZusMonth, FUser);
    case bakSkipOwnTransfer:
    case bakSkipOwner:
    case bakSkipTax:
    case bakSkip: {
        const QString reason = SkipReasonText(AAction);
        FSettlement->Skip(s, reason, FUser);
        return QStringLiteral("Operację pominięto") + (reason.isEmpty() ? QStringLiteral(" (bez dokumentu)") : QStringLiteral(": ") + reason)
               + u'.';
    }
    case bakSettleInvoice:
        // This action needs an invoice from the other combo, which is not known here. RunSelected
        // sends it to SettleSelected before it gets this far.
        throw EBankStatementRepositoryError(QStringLiteral("Wybierz fakturę w polu „Faktura” i użyj „Rozlicz z wybraną fakturą”."));
    }
    return {};
}

// AAction is a position in the action combo, or negative for the current entry. For an operation
// that is no longer open the same position refers to the surplus actions.
bool TfrmBankStatement::RunSelected(int AAction)
{
    const int i = SelectedIndex();
    if (!FCanEdit || i < 0)
        return false;
    // A copy, because Reload replaces FOperations while the id is still needed.
    const TStoredBankOperation s = FOperations[static_cast<size_t>(i)];
    if (s.State != bosOpen)
        return HasSurplusCommands(i) && RunSurplusAction(AAction);
    const int entry = AAction < 0 ? FAction->currentIndex() : AAction;
    if (entry < 0 || entry >= static_cast<int>(FActions.size())) {
        SetStatus(QStringLiteral("Wybierz czynność dla operacji."), true);
        return false;
    }
    const TBankActionKind action = FActions[static_cast<size_t>(entry)];
    if (action == bakSettleInvoice)
        return SettleSelected(-1);
    QString text;
    try {
        text = ExecuteAction(i, action);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    if (text.isEmpty()) {
        SetStatus(QStringLiteral("Nie zapisano faktury - operacja nadal do rozliczenia."));
        return false;
    }
    // Adding a purchase is not listed, as ExecuteAction has already set the flag for it.
    if (action == bakLedgerCost || action == bakZusPayment)
        FChanged = true;
    // Checked before the reload, so the white-list column is filled with the new answer.
    const QString whiteList = action == bakLink || action == bakAddPurchase ? CheckWhiteListOf({s.Id}) : QString();
    Reload(s.Id);
    if (!whiteList.isEmpty())
        text += u' ' + whiteList;
    SetStatus(text, whiteList.contains(BsfOutsideList));
    return true;
}

bool TfrmBankStatement::SettleSelected(int ACandidate)
{
    const int i = SelectedIndex();
    if (!FCanEdit || i < 0)
        return false;
    const int entry = ACandidate < 0 ? FCandidate->currentIndex() : ACandidate;
    if (entry < 0 || entry >= static_cast<int>(FCandidates.size())) {
        SetStatus(QStringLiteral("Wybierz fakturę dla operacji."), true);
        return false;
    }
    // Copied because the operation is used for the check and the reload after FOperations may have
    // been replaced.
    const TStoredBankOperation s = FOperations[static_cast<size_t>(i)];
    const int document = FCandidates[static_cast<size_t>(entry)];
    QString documentText, engineText;
    try {
        // A negative entry is the collective match: all its documents are settled in one call.
        // Otherwise the entry is the index of a single document.
        if (document < 0) {
            const TBankMatch& m = FMatches[static_cast<size_t>(i)];
            documentText = BankMatchText(m, FDocuments);
            engineText = FSettlement->SettleCollective(s, FDocuments, m, FUser);
        } else {
            const TBankDocument& d = FDocuments[static_cast<size_t>(document)];
            // Taken before Reload, which replaces the documents that d refers to.
            documentText = BankDocumentText(d);
            engineText = FSettlement->Settle(s, d, FUser);
        }
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FChanged = true;
    const QString whiteList = CheckWhiteListOf({s.Id});
    Reload(s.Id);
    QString text = QStringLiteral("Rozliczono: ") + documentText + u'.';
    if (!engineText.isEmpty())
        text += u' ' + engineText;
    if (!whiteList.isEmpty())
        text += u' ' + whiteList;
    SetStatus(text, whiteList.contains(BsfOutsideList));
    return true;
}

bool TfrmBankStatement::SkipSelected()
{
    const int i = SelectedIndex();
    if (!FCanEdit || i < 0 || FOperations[static_cast<size_t>(i)].State != bosOpen)
        return false;
    try {
        // Skips without a reason, unlike the skip actions of ExecuteAction, which go through the
        // settlement and pass a reason text.
        FStatements->MarkSkipped(FOperations[static_cast<size_t>(i)].Id, FUser, QString());
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Reload(0);
    SetStatus(QStringLiteral("Operację pominięto (bez faktury)."));
    return true;
}

bool TfrmBankStatement::UndoSelected()
{
    const int i = SelectedIndex();
    if (!FCanEdit || i < 0 || FOperations[static_cast<size_t>(i)].State == bosOpen)
        return false;
    // The copy keeps the state from before the undo, from which the message below tells what was
    // removed.
    const TStoredBankOperation s = FOperations[static_cast<size_t>(i)];
    QString engineText;
    try {
        engineText = FSettlement->Undo(s);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Payments or records are removed for an operation settled here. A linked or skipped one
    // merely becomes open again, so FChanged is left alone.
    const bool removed = s.State == bosSettled && !s.Linked;
    if (removed)
        FChanged = true;
    Reload(s.Id);
    QString text;
    if (!removed)
        text = QStringLiteral("Operacja do rozliczenia.");
    else if (s.IsCollective())
        text = Format(QStringLiteral("Usunięto zapłaty faktur (%d) - operacja do rozliczenia."), s.DocumentCount);
    else if (s.DocumentKind == bdkSale || s.DocumentKind == bdkPurchase)
        text = QStringLiteral("Usunięto zapłatę - operacja do rozliczenia.");
    else
        text = QStringLiteral("Usunięto ") + BankDocumentKindText(s.DocumentKind).toLower() + QStringLiteral(" - operacja do rozliczenia.");
    if (!engineText.isEmpty())
        text += u' ' + engineText;
    SetStatus(text);
    return true;
}

// Translates the combo position into a surplus action. The methods called check the edit right and
// the selection themselves.
bool TfrmBankStatement::RunSurplusAction(int AAction)
{
    const int entry = AAction < 0 ? FAction->currentIndex() : AAction;
    if (entry < 0 || entry >= static_cast<int>(FSurplusActions.size())) {
        SetStatus(QStringLiteral("Wybierz czynność dla nadwyżki operacji."), true);
        return false;
    }
    switch (FSurplusActions[static_cast<size_t>(entry)]) {
    case bsaInvoice: return ApplySurplusSelected(-1);
    case bsaRefund: return CloseSurplusSelected(bskRefund, QString());
    case bsaOther: return CloseSurplusSelected(bskOther, QString());
    case bsaUndo: return UndoSurplusSelected();
    }
    return false;
}

bool TfrmBankStatement::ApplySurplusSelected(int ACandidate)
{
    const int i = SelectedIndex();
    if (!FCanEdit || !HasSurplusCommands(i))
        return false;
    const TStoredBankOperation s = FOperations[static_cast<size_t>(i)];
    // HasSurplusCommands is also true when the surplus is used up and can merely be undone, so the
    // open amount needs a test of its own.
    if (!(s.UnsettledSurplus() > Currency())) {
        SetStatus(QStringLiteral("Operacja nie ma nierozliczonej nadwyżki."), true);
        return false;
    }
    const int entry = ACandidate < 0 ? FCandidate->currentIndex() : ACandidate;
    // The entry must be a real document; -1 for a collective match cannot receive a surplus.
    if (entry < 0 || entry >= static_cast<int>(FCandidates.size()) || FCandidates[static_cast<size_t>(entry)] < 0) {
        SetStatus(QStringLiteral("Wybierz fakturę, na którą zaliczyć nadwyżkę."), true);
        return false;
    }
    QString text;
    try {
        text = FSettlement->ApplySurplus(s, FDocuments[static_cast<size_t>(FCandidates[static_cast<size_t>(entry)])], FUser);
        FChanged = true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Reload(s.Id);
    SetStatus(text);
    return true;
}

bool TfrmBankStatement::CloseSurplusSelected(TBankSurplusKind AKind, const QString& ADescription)
{
    const int i = SelectedIndex();
    if (!FCanEdit || !HasSurplusCommands(i))
        return false;
    const TStoredBankOperation s = FOperations[static_cast<size_t>(i)];
    // A description given by the caller wins; otherwise the note field is used. Both are trimmed,
    // so text made of spaces counts as none.
    const QString description = ADescription.trimmed().isEmpty() ? FSurplusNote->text().trimmed() : ADescription.trimmed();
    QString text;
    try {
        text = FSettlement->CloseSurplus(s, AKind, description, FUser);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Cleared after success only, so the typed note survives a failed attempt.
    FSurplusNote->clear();
    Reload(s.Id);
    SetStatus(text);
    return true;
}

bool TfrmBankStatement::UndoSurplusSelected()
{
    const int i = SelectedIndex();
    if (!FCanEdit || !HasSurplusCommands(i))
        return false;
    const TStoredBankOperation s = FOperations[static_cast<size_t>(i)];
    // The operation may have an open surplus and nothing settled from it yet; there is nothing to
    // undo then.
    if (s.SurplusCount == 0) {
        SetStatus(QStringLiteral("Operacja nie ma rozliczenia nadwyżki do cofnięcia."), true);
        return false;
    }
    QString text;
    try {
        text = FSettlement->UndoSurplus(s);
        FChanged = true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Reload(s.Id);
    SetStatus(text);
    return true;
}

// Goes through the stored operations instead of the listed ones, so the filter does not limit the
// check. A failure is returned as text, so an import or another command that has already succeeded
// is not reported as failed.
QString TfrmBankStatement::CheckWhiteList(bool AOnlyPending)
{
    if (!FCanEdit || !FChecker || !FStatements)
        return {};
    try {
        // The flat-file look-ups and the online questions block the window until answered or timed out.
        const TBsfWaitCursor wait(true);
        return BankWhiteListRunText(FChecker->Check(FStatements->Operations(false), FUser, AOnlyPending));
    } catch (const Exception& e) {
        return QStringLiteral("Biała lista: ") + e.Message();
    }
}

// Checks the given operations after they were settled or linked and returns the text to append to
// the message, or an empty string when there was nothing to check.
QString TfrmBankStatement::CheckWhiteListOf(const std::vector<qint32>& AIds)
{
    if (!FCanEdit || !FChecker)
        return {};
    try {
        TStoredBankOperations items;
        for (qint32 id : AIds) {
            TStoredBankOperation s;
            // Read again by id, because FOperations still holds the state from before the command.
            // An operation that is no longer stored is passed over.
            if (!FStatements->FindById(id, s))
                continue;
            const TBankWhiteListStatus st = s.WhiteList.Status;
            // Leaves settled expenses without a definite answer; those already listed, not listed
            // or not active are not asked about again.
            if (s.State == bosSettled && TBankWhiteListChecker::IsExpense(s) && st != bwsListed && st != bwsNotListed && st != bwsNotActive)
                items.push_back(s);
        }
        if (items.empty())
            return {};
        const TBsfWaitCursor wait(true);
        // The items were chosen above, so the checker is told not to narrow them to pending ones.
        const TBankWhiteListRun run = FChecker->Check(items, FUser, false);
        // When the run dealt with no operation the text would say nothing useful, so the message
        // stays without it.
        return run.Checked + run.Unchecked > 0 ? BankWhiteListRunText(run) : QString();
    } catch (const Exception& e) {
        return QStringLiteral("Biała lista: ") + e.Message();
    }
}

// A date of 0 or below means the one in the date field. The accepted range runs from the day of
// the operation to today, both included: for a transfer on the 10th with today the 15th, the 9th
// and the 16th are refused.
bool TfrmBankStatement::MarkZawNr(TDateTime ADate)
{
    const int i = SelectedIndex();
    if (!FCanEdit || i < 0 || !FOperations[static_cast<size_t>(i)].WhiteList.NeedsZawNr())
        return false;
    const TStoredBankOperation s = FOperations[static_cast<size_t>(i)];
    TDateTime day = ADate;
    if (day <= 0) {
        const QDate typed = FZawNrDate->Date();
        day = typed.isValid() ? DateTimeFromQDate(typed) : 0;
    }
    // Cut to whole days, so a time passed in ADate cannot push today's filing past the future test
    // below.
    day = DateOf(day);
    if (day == 0) {
        SetStatus(QStringLiteral("Podaj dzień złożenia ZAW-NR."), true);
        return false;
    }
    if (day > ClockDate()) {
        SetStatus(QStringLiteral("Dzień złożenia ZAW-NR nie może być w przyszłości."), true);
        return false;
    }
    if (day < DateOf(OperationDate(s.Operation))) {
        SetStatus(QStringLiteral("ZAW-NR składa się po przelewie - dzień złożenia przed dniem operacji."), true);
        return false;
    }
    try {
        FStatements->SetZawNr(s.Id, day, FUser);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Reload(s.Id);
    const TDateTime deadline = s.ZawNrDeadline();
    QString text = Format(QStringLiteral("Zapisano złożenie ZAW-NR %s."), DateToText(day));
    // A late filing is still stored; the message then names the deadline and is shown as an error.
    // Filing on the deadline day itself is in time.
    const bool late = day > DateOf(deadline);
    if (late)
        text += Format(QStringLiteral(" Po terminie (%s) - zawiadomienie nie usuwa sankcji."), DateToText(deadline));
    SetStatus(text, late);
    return true;
}

bool TfrmBankStatement::UndoZawNr()
{
    const int i = SelectedIndex();
    if (!FCanEdit || i < 0 || FOperations[static_cast<size_t>(i)].WhiteList.ZawNrDate == 0)
        return false;
    const qint32 id = FOperations[static_cast<size_t>(i)].Id;
    try {
        // Storing 0 as the date marks the operation as not filed.
        FStatements->SetZawNr(id, 0, FUser);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    Reload(id);
    SetStatus(QStringLiteral("Cofnięto oznaczenie złożenia ZAW-NR."));
    return true;
}

bool TfrmBankStatement::ZawNrDocument(TPrintDocument& ADocument)
{
    // Emptied first, so the caller does not keep an old document when the result is false.
    ADocument = TPrintDocument();
    const int i = SelectedIndex();
    if (i < 0 || !FOperations[static_cast<size_t>(i)].WhiteList.NeedsZawNr())
        return false;
    const TStoredBankOperation& s = FOperations[static_cast<size_t>(i)];
    ADocument = BuildZawNrDocument(s, FPayer, KeepsBooksOn(s));
    return true;
}

// Buttons

void TfrmBankStatement::LoadClicked()
{
    const QString file = ChooseStatementFile();
    if (!file.isEmpty())
        ImportFile(file);
}

void TfrmBankStatement::StrongClicked()
{
    const int n = StrongCount();
    // The number is also what the question shows; with nothing to approve no question is asked.
    if (n <= 0 || !FCanEdit)
        return;
    if (Ask(Format(QStringLiteral("Utworzyć zapłaty faktur dla operacji z dopasowaniem pewnym (%d)?"), n), QStringLiteral("Zatwierdź"), true))
        SettleStrong();
}

void TfrmBankStatement::ProposedClicked()
{
    const int n = ProposedCount();
    if (n <= 0 || !FCanEdit)
        return;
    // Yes is the default here, while the questions before removing something default to No.
    if (Ask(Format(QStringLiteral("Wykonać proponowane czynności dla operacji (%d): powiązania z zapisami w programie i pominięcia "
                                  "(przeksięgowania własne, wpłaty / wypłaty właściciela, podatki)?"),
                   n),
            QStringLiteral("Wykonaj"), true))
        RunProposed();
}

void TfrmBankStatement::WhiteListClicked()
{
    if (!FCanEdit || !FChecker)
        return;
    // Runs before the reload, so the list shows the new results; the text is kept for the status,
    // which Reload may overwrite.
    const QString text = CheckWhiteList(true);
    Reload(0);
    SetStatus(text, text.contains(BsfOutsideList));
}

void TfrmBankStatement::RunClicked()
{
    const int i = SelectedIndex();
    if (i < 0)
        return;
    const TStoredBankOperation& s = FOperations[static_cast<size_t>(i)];
    const int entry = FAction->currentIndex();
    // Undoing a surplus settlement deletes payments, so it is confirmed first. The other actions
    // of the combo run without a question.
    if (s.State != bosOpen && entry >= 0 && entry < static_cast<int>(FSurplusActions.size())
        && FSurplusActions[static_cast<size_t>(entry)] == bsaUndo
        && !Ask(Format(QStringLiteral("Cofnąć rozliczenie nadwyżki operacji %s (%d) i usunąć utworzone przy nim zapłaty faktur? Rozliczenie "
                                      "faktur operacji zostaje."),
                       FormatAmount(s.Operation.Amount), s.SurplusCount),
                QStringLiteral("Cofnij"), false))
        return;
    RunSelected(-1);
}

void TfrmBankStatement::UndoClicked()
{
    const int i = SelectedIndex();
    if (i < 0)
        return;
    const TStoredBankOperation& s = FOperations[static_cast<size_t>(i)];
    // A question is asked when records created from the operation would be deleted. Reopening a
    // linked or skipped operation removes none and goes ahead directly.
    if (s.State == bosSettled && !s.Linked) {
        QString question;
        // A positive count means invoice payments, which are named with their number; otherwise
        // one other record was created and is named by its text.
        if (s.DocumentCount > 0) {
            question = Format(QStringLiteral("Cofnąć rozliczenie operacji %s i usunąć utworzone z niej zapłaty faktur (%d): %s?"),
                              FormatAmount(s.Operation.Amount), s.DocumentCount, s.DocumentText);
            if (s.SurplusCount >= 1)
                question += QStringLiteral(" Cofnięte zostaną także rozliczenia nadwyżki.");
        } else {
            question = Format(QStringLiteral("Cofnąć rozliczenie operacji %s i usunąć utworzony z niej zapis (%s)?"), FormatAmount(s.Operation.Amount),
                              s.DocumentText);
        }
        if (!Ask(question, QStringLiteral("Usuń"), false))
            return;
    }
    UndoSelected();
}

void TfrmBankStatement::ZawNrClicked()
{
    const int i = SelectedIndex();
    if (i < 0)
        return;
    // One button serves both directions: with a stored date it offers to undo the filing, without
    // one it stores the date from the field.
    if (FOperations[static_cast<size_t>(i)].WhiteList.ZawNrDate > 0) {
        if (Ask(QStringLiteral("Cofnąć oznaczenie złożenia ZAW-NR dla tej operacji?"), QStringLiteral("Cofnij"), false))
            UndoZawNr();
        return;
    }
    MarkZawNr(0);
}

void TfrmBankStatement::ZawNrPrintClicked()
{
    TPrintDocument document;
    if (!ZawNrDocument(document))
        return;
    // FShowDocument, when set, receives the document in place of the print preview.
    if (FShowDocument)
        FShowDocument(document);
    else
        TPrintReport::ShowDocument(document);
}
