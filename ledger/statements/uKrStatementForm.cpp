/*
 * Shows one company's financial statement for a chosen year and lets the user correct, annotate,
 * print and export it. What is displayed comes from FStatement, the statement itself, and
 * FCalculation, the result computed from it. LoadData picks the statement for a year, Recalculate
 * computes the result and refills the tabs, and UpdateControls then sets the buttons from the
 * state, the rights and the focused rows. Grids are matched to statement parts in both directions
 * by ViewOfPart and PartOfView, and a grid row to its line by a number column that holds the line
 * index plus one. FLoading marks the time when code, not the user, changes the combo boxes.
 */
#include "ledger/statements/uKrStatementForm.h"

#include "ledger/statements/uKrStatementAmountForm.h"
#include "ledger/statements/uKrStatementDefinitionsForm.h"
#include "ledger/statements/uKrStatementNoteForm.h"
#include "ledger/statements/uKrSubjectData.h"
#include "ledger/statements/uKrStatementValidator.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppBroughtBack.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// The values are column indexes, so they must follow the order in which AddPositionGrid adds the
// columns: the four amount captions there land on 3 to 6 and the correction note on 7.
enum TKrStPosColumn { kpcNr, kpcSymbol, kpcName, kpcComputed, kpcCorrection, kpcCurrent, kpcPrevious, kpcNote };

} // namespace

// Sets the replaceable function members first, then builds the controls, loads the data and
// finally connects the combo boxes.
TfrmKrStatement::TfrmKrStatement(QWidget* AOwner, TKrStatementRepository* AStatements, const TCompany& ACompany,
                                 const TKrAccess& AAccess, qint32 AYearId)
    : TAppCodeForm(AOwner, QStringLiteral("Sprawozdanie finansowe"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FStatements(AStatements), FCompany(ACompany), FAccess(AAccess)
{
    // Must come before LoadData, which uses the repository without a check of its own.
    if (!AStatements)
        throw EArgumentNilException(QStringLiteral("Sprawozdanie finansowe wymaga repozytorium sprawozdań."));
    FAmountEditor = [](const TKrStatementLine& ALine, TKrStatementAmount& AAmount, bool AReadOnly) {
        return TfrmKrStatementAmount::Execute(ALine, AAmount, AReadOnly);
    };
    FNoteEditor = [](TKrStatementNote& ANote) { return TfrmKrStatementNote::Execute(ANote); };
    FFileFunc = [this](bool ASave, const QString& ATitle, const QString& AFilter, const QString& AFileName) {
        // Every "|" becomes Qt's ";;", so a "|" may stand only between complete filters: "XML
        // (*.xml)|PDF (*.pdf)" turns into "XML (*.xml);;PDF (*.pdf)".
        const QString filter = QString(AFilter).replace(QLatin1Char('|'), QStringLiteral(";;"));
        if (!ASave)
            return QFileDialog::getOpenFileName(this, ATitle, QString(), filter);
        // Saving uses a dialog object rather than a static call because it needs a default suffix,
        // which completes a name typed without an extension.
        QFileDialog dialog(this, ATitle, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(AFileName);
        // The last dot counts: for "bilans.2024.xml" the suffix is "xml". A proposed name without
        // a dot sets no suffix.
        const qsizetype dot = AFileName.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            dialog.setDefaultSuffix(AFileName.mid(dot + 1));
        // A cancelled dialog gives an empty string, as the open branch does, so the caller has one
        // test for both.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    FConfirm = [](const QString& AText) { return ::Confirm(AText, QStringLiteral("Sprawozdanie finansowe"), true); };
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    FDefinitionsProc = [](TKrStatementStructure AStructure, TKrStatementPart APart) {
        TfrmKrStatementDefinitions::Execute(AStructure, APart);
    };
    FToday = [] { return Date(); };
    resize(1180, 660);

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FYearCombo = AddCombo(tools, QStringLiteral("Rok obrotowy:"), {}, 120);
    // Zero means "keep the selected year": the list of years is read again and the same year is
    // loaded.
    AddButton(tools, QStringLiteral("Przelicz"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    FSettingsButton = AddButton(tools, QStringLiteral("Ustawienia z roku"), TAppIcon::aiSettings, [this] { RefreshSettings(); });
    AddButton(tools, QStringLiteral("Definicje..."), TAppIcon::aiBoard, [this] { ShowDefinitions(); });
    FSearch = new TAppGridSearch(this, tools, {}, 200);
    FSummary = AddSummaryLabel(tools);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* balance = AddGroup(FTabs, QStringLiteral("Bilans"));
    TLayoutGroup* brow = AddPanel(balance, TLayoutDirection::Horizontal);
    FBalanceEditButton = AddButton(brow, QStringLiteral("Korekta / rok poprzedni..."), TAppIcon::aiEdit,
                                   [this] { EditAmount(kspBalance); });
    FBalanceView = AddPositionGrid(balance);
    FIncomeTab = AddGroup(FTabs, QStringLiteral("Rachunek zysków i strat"));
    TLayoutGroup* irow = AddPanel(FIncomeTab, TLayoutDirection::Horizontal);
    // The part is asked for at each click, since the income statement variant belongs to the
    // statement and may change with the year.
    FIncomeEditButton = AddButton(irow, QStringLiteral("Korekta / rok poprzedni..."), TAppIcon::aiEdit,
                                  [this] { EditAmount(FStatement.IncomePart()); });
    FIncomeView = AddPositionGrid(FIncomeTab);
    // Ten tabs side by side do not fit a laptop screen at 125 %: the extra parts and the unit texts are
    // tabs within one tab each.
    TLayoutGroup* extras = AddGroup(FTabs, QStringLiteral("Części dodatkowe"));
    TLayoutGroup* extraTabs = AddGroup(extras, QString(), TLayoutDirection::Tabbed);
    extras->SetItemStretch(extraTabs, 1);
    // One tab serves both cash flow methods, so its part is a function evaluated when needed,
    // while equity and income tax have a fixed part.
    FCashFlowTab = AddExtraPartTab(extraTabs, QStringLiteral("Przepływy pieniężne"), QStringLiteral("Rachunek przepływów pieniężnych:"),
                                   {KrCashFlowMethodCaption(kcmIndirect), KrCashFlowMethodCaption(kcmDirect),
                                    KrCashFlowMethodCaption(kcmNone)},
                                   FCashFlowCombo, FCashFlowEditButton, FCashFlowLabel, FCashFlowView,
                                   [this] { return FCalculation.Options.CashFlowPart(); });
    FEquityTab = AddExtraPartTab(extraTabs, QStringLiteral("Zmiany w kapitale"),
                                 QStringLiteral("Zestawienie zmian w kapitale (funduszu) własnym:"),
                                 {QStringLiteral("Sporządza"), QStringLiteral("Nie sporządza")}, FEquityCombo,
                                 FEquityEditButton, FEquityLabel, FEquityView, [] { return kspEquity; });
    FTaxTab = AddExtraPartTab(extraTabs, QStringLiteral("Podatek dochodowy"),
                              QStringLiteral("Rozliczenie podatku dochodowego (informacja dodatkowa):"),
                              {QStringLiteral("Sporządza (podatnik CIT)"), QStringLiteral("Nie sporządza")}, FTaxCombo,
                              FTaxEditButton, FTaxLabel, FTaxView, [] { return kspIncomeTax; });
    FIssuesTab = AddGroup(FTabs, QStringLiteral("Kontrole"));
    FPreviousLabel = AddLabel(FIssuesTab, QString(), true);
    FIssuesView = AddGrid(FIssuesTab, 200);
    SetupNotesGrid(FIssuesView, 80);
    // These tabs have to exist before the search list below, which includes FNotesView, and before
    // the first load, which sets the state of the note and XML buttons.
    BuildDataTabs(FTabs);
    BuildXmlTab(FTabs);
    for (TGridTableView* view : {FBalanceView, FIncomeView, FCashFlowView, FEquityView, FTaxView, FIssuesView, FNotesView})
        FSearch->AddView(view);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The first load needs all controls in place because it ends in UpdateControls. It runs before
    // the signals are connected, so filling the combo boxes cannot start a second load or a save.
    LoadData(AYearId);
    OnBroughtBack(this, [this] { ReadAgain(); });
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading)
            return;
        const int i = SelectedYearIndex();
        if (i >= 0)
            LoadData(FYears.at(i).Id);
    });
    // FLoading is tested first, so SaveOptions does not run while code sets the combo boxes. When
    // the save returns false, ShowOptions is called to refresh the choice.
    for (TFilterComboBox* combo : {FCashFlowCombo, FEquityCombo, FTaxCombo})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] {
            if (!FLoading && !SaveOptions())
                ShowOptions();
        });
}

// Defined here, where the include makes TKrStatementValidator a complete type, which the
// unique_ptr in FValidator needs in order to delete it.
TfrmKrStatement::~TfrmKrStatement() = default;

// Runs the window modally and returns when it closes. A zero or unknown AYearId opens the year
// with the latest start date.
void TfrmKrStatement::Execute(TKrStatementRepository* AStatements, const TCompany& ACompany, const TKrAccess& AAccess,
                              qint32 AYearId)
{
    EnsureAppTheme();
    TfrmKrStatement form(nullptr, AStatements, ACompany, AAccess, AYearId);
    form.exec();
}

// Returns null when the group's content is not a QTabWidget, so callers test the result before
// they set captions.
QTabWidget* TfrmKrStatement::Tabs() const
{
    return qobject_cast<QTabWidget*>(FTabs->Content());
}

QWidget* TfrmKrStatement::InitialFocus()
{
    return FBalanceView->Table();
}

// Created on first use and then kept, so the reference stays valid as long as the window does.
TKrStatementValidator& TfrmKrStatement::Validator()
{
    if (!FValidator)
        FValidator = std::make_unique<TKrStatementValidator>();
    return *FValidator;
}

// Combo items are added in the order of FYears, so one index serves both. The result is -1 when
// nothing is selected or the index lies outside the list.
int TfrmKrStatement::SelectedYearIndex() const
{
    const int i = FYearCombo->currentIndex();
    return i >= 0 && i < FYears.size() ? i : -1;
}

// Without a selection this gives a default-constructed year, so a caller that needs a real one
// checks SelectedYearIndex first, as LoadData does.
TKrYear TfrmKrStatement::ChosenYear() const
{
    const int i = SelectedYearIndex();
    return i >= 0 ? FYears.at(i) : TKrYear();
}

// Builds the grid shared by the statement parts, with editing by double click or Enter and buttons
// that follow the focused row.
TGridTableView* TfrmKrStatement::AddPositionGrid(TLayoutGroup* AParent)
{
    TGridTableView* view = AddGrid(AParent, 300);
    AParent->SetItemStretch(view, 1);
    SetupReadOnlyGrid(view);
    AddGridColumn(view, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(view, QStringLiteral("Symbol"), TGridValueType::String, 80);
    AddGridColumn(view, QStringLiteral("Pozycja"), TGridValueType::String, 420);
    for (const char* caption : {"Z ksiąg", "Korekta", "Rok bieżący", "Rok poprzedni"})
        SetColumnDisplayFormat(AddGridColumn(view, QString::fromUtf8(caption), TGridValueType::Currency, 115),
                               QStringLiteral(",0.00"));
    AddGridColumn(view, QStringLiteral("Opis korekty"), TGridValueType::String, 200);
    SetGridStretchColumn(view, kpcName);
    view->Table()->setToolTip(QStringLiteral("Dwuklik albo Enter: korekta pozycji i kwota roku poprzedniego"));
    // The part is looked up when the action runs, not here: PartOfView compares the view with
    // members that are assigned only after this method has returned. The income part is the
    // starting value in case the view is not recognised.
    const auto edit = [this, view] {
        TKrStatementPart part = FStatement.IncomePart();
        PartOfView(view, part);
        EditAmount(part);
    };
    BindGridActions(view, {edit, nullptr, nullptr});
    view->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };
    view->Table()->installEventFilter(this);
    return view;
}

// Several parts share a grid: the three income variants use one and both cash flow methods
// another. A value outside the cases gives null, which SelectedLine and SelectLine check for.
TGridTableView* TfrmKrStatement::ViewOfPart(TKrStatementPart APart) const
{
    switch (APart) {
    case kspBalance: return FBalanceView;
    case kspIncomeComparative:
    case kspIncomeCalculation:
    case kspIncome: return FIncomeView;
    case kspCashFlowIndirect:
    case kspCashFlowDirect: return FCashFlowView;
    case kspEquity: return FEquityView;
    case kspIncomeTax: return FTaxView;
    }
    return nullptr;
}

// The reverse of ViewOfPart. A shared grid does not identify its part by itself, so the current
// statement or the calculated options decide. On false APart keeps the value the caller gave it.
bool TfrmKrStatement::PartOfView(const TGridTableView* AView, TKrStatementPart& APart) const
{
    if (AView == FBalanceView)
        APart = kspBalance;
    else if (AView == FIncomeView)
        APart = FStatement.IncomePart();
    else if (AView == FCashFlowView)
        APart = FCalculation.Options.CashFlowPart();
    else if (AView == FEquityView)
        APart = kspEquity;
    else if (AView == FTaxView)
        APart = kspIncomeTax;
    else
        return false;
    return true;
}

TKrStatementLines TfrmKrStatement::LinesOf(TKrStatementPart APart) const
{
    return FCalculation.Lines(APart);
}

// Rewrites all rows and then returns the focus to the same row number. The number is a position,
// not an element, so after a change of structure it may point to a different item.
void TfrmKrStatement::FillLines(TGridTableView* AView, const TKrStatementLines& ALines)
{
    const int focused = FocusedGridInt(AView, kpcNr);
    AView->BeginUpdate();
    SetGridRowCount(AView, static_cast<int>(ALines.size()));
    for (int i = 0; i < ALines.size(); ++i) {
        const TKrStatementLine& l = ALines.at(i);
        const bool group = l.Position.Container;
        SetGridValue(AView, i, kpcNr, i + 1);
        SetGridValue(AView, i, kpcSymbol, l.DisplayCode());
        // Three spaces per level show the hierarchy: a level 2 position is indented by six.
        SetGridValue(AView, i, kpcName, QString(3 * l.Position.Level, QLatin1Char(' ')) + l.Position.Name);
        // Container rows leave the computed, current and previous amounts blank, whereas an
        // ordinary row with a zero amount still has a value in the cell.
        SetGridValue(AView, i, kpcComputed, group ? QVariant() : QVariant::fromValue(l.Computed));
        // A zero correction is left blank, so corrected rows stand out.
        SetGridValue(AView, i, kpcCorrection, l.Correction.IsZero() ? QVariant() : QVariant::fromValue(l.Correction));
        SetGridValue(AView, i, kpcCurrent, group ? QVariant() : QVariant::fromValue(l.Value()));
        SetGridValue(AView, i, kpcPrevious, group ? QVariant() : QVariant::fromValue(l.Previous));
        SetGridValue(AView, i, kpcNote, l.CorrectionNote);
    }
    AView->EndUpdate();
    if (focused != 0)
        LocateGridRow(AView, focused, kpcNr);
}

// Resets the calculation first, so that what is drawn afterwards, including ShowIssues in
// LoadData, works from an empty result. Texts and notes are not touched here; LoadData clears them
// itself.
void TfrmKrStatement::ClearView()
{
    FCalculation = TKrStatementResult();
    FillLines(FBalanceView, {});
    FillLines(FIncomeView, {});
    ShowExtras();
}

// Reloads the list of years, selects one and shows its statement. Without the right to view, or
// without any year, it empties the tabs, explains why and returns before a statement is looked up.
void TfrmKrStatement::LoadData(qint32 AYearId)
{
    // The selected Id has to be taken before FYears is replaced, because the combo index refers to
    // the old list and a newly added year could shift it.
    qint32 yearId = AYearId;
    if (yearId == 0 && SelectedYearIndex() >= 0)
        yearId = FYears.at(SelectedYearIndex()).Id;
    FCanChange = FAccess.CanEditStatements();
    FYears = FStatements->Core().GetYears(FCompany.Id);
    // Ascending order makes the last entry the newest, which is the default below: with three
    // years and no matching Id, index 2 is chosen.
    std::sort(FYears.begin(), FYears.end(), [](const TKrYear& A, const TKrYear& B) { return A.DateFrom < B.DateFrom; });
    {
        // The former value is restored at the end instead of false, so a load started inside
        // another loading phase does not end that phase early.
        const bool was = FLoading;
        FLoading = true;
        const QSignalBlocker block(FYearCombo);
        FYearCombo->clear();
        int chosen = FYears.isEmpty() ? -1 : static_cast<int>(FYears.size()) - 1;
        for (int i = 0; i < FYears.size(); ++i) {
            FYearCombo->addItem(FYears.at(i).DisplayName());
            if (FYears.at(i).Id == yearId)
                chosen = i;
        }
        FYearCombo->setCurrentIndex(chosen);
        FLoading = was;
    }
    // Dropped before the checks below, so that neither early return leaves the former year's
    // statement or XML behind.
    FStatement = TKrStatement();
    FXml.clear();
    FXmlError.clear();
    if (!CanView()) {
        ClearView();
        FTexts.clear();
        FNotes.clear();
        ShowIssues();
        ShowNotes();
        ShowState();
        SetStatus(QStringLiteral("Brak uprawnień do sprawozdań finansowych (funkcja „Księgi rachunkowe - sprawozdania finansowe”)."),
                  true);
        UpdateControls();
        return;
    }
    if (SelectedYearIndex() < 0) {
        ClearView();
        FTexts.clear();
        FNotes.clear();
        ShowIssues();
        ShowNotes();
        ShowState();
        const QString text = QStringLiteral("Firma nie ma lat obrotowych - dodaj rok obrotowy w księgach rachunkowych.");
        FSummary->setText(text);
        FSummary->setToolTip(text);
        UpdateControls();
        return;
    }
    const TKrYear year = ChosenYear();
    // A missing statement is obtained through Ensure when the user may make changes. A user with
    // view rights gets one built from the year alone, without a call to the repository.
    if (!FStatements->FindForYear(year.Id, FStatement)) {
        if (FCanChange)
            FStatement = FStatements->Ensure(year.Id, CurrentUser());
        else
            FStatement = NewKrStatement(year);
    }
    // Must precede the status line, since for a draft that line shows PreviousSource from the new
    // calculation.
    Recalculate();
    if (!FCanChange)
        SetStatus(QStringLiteral("Tylko podgląd - brak prawa zmian sprawozdań finansowych."));
    else if (FStatement.IsDraft())
        SetStatus(FCalculation.PreviousSource);
    else
        SetStatus(Format(QStringLiteral("Sprawozdanie w stanie „%s” - zmiany po przywróceniu stanu roboczego (tylko sporządzone)."),
                         KrStatementStateCaption(FStatement.State)));
}

bool TfrmKrStatement::SelectYear(qint32 AYearId)
{
    for (const TKrYear& y : FYears)
        if (y.Id == AYearId) {
            // LoadData replaces FYears, the list being walked, so the call passes AYearId rather
            // than a field of y and the loop is left at once.
            LoadData(AYearId);
            return true;
        }
    return false;
}

// Brings the whole window in line with the current statement. The grids are filled before
// UpdateControls, which relies on their focused rows and on the number of calculated lines.
void TfrmKrStatement::Recalculate()
{
    // A stored statement is read again to pick up changes made since the last load. One with Id 0
    // has no stored record and is used as it is in memory.
    if (FStatement.Id != 0)
        FStatement = FStatements->GetStatement(FStatement.Id);
    FCalculation = FStatements->Calculate(FStatement);
    const TKrCompanyData companyData = FStatements->Core().GetCompanyData(FCompany.Id);
    if (FStatement.Id != 0) {
        // A seat left empty shows the company card's, as the file will be written with it.
        FTexts = FStatements->GetTexts(FStatement.Id);
        KrFillStatementTexts(KrSubjectDataOf(FCompany, companyData, QString()), FTexts);
        FNotes = FStatements->GetNotes(FStatement.Id);
    } else {
        // A statement that is not stored has no texts or notes of its own, so it shows the default
        // texts for the company's seat, structure and legal form.
        FTexts = KrStatementDefaultTexts(CompanySeatOf(FCompany), FStatement.Structure, companyData.LegalForm);
        FNotes.clear();
    }
    // Once the statement has left the draft state, the window works with the XML stored in it.
    if (!FStatement.IsDraft())
        FXml = FStatement.Xml;
    const TKrStatementPart income = FStatement.IncomePart();
    // Index 1 is the income statement because the constructor adds that tab second; a tab inserted
    // before it would get this caption instead.
    if (QTabWidget* tabs = Tabs())
        SetTabCaption(tabs, 1, income == kspIncomeComparative   ? QStringLiteral("RZiS (porównawczy)")
                            : income == kspIncomeCalculation ? QStringLiteral("RZiS (kalkulacyjny)")
                                                             : QStringLiteral("Rachunek zysków i strat"));
    FillLines(FBalanceView, FCalculation.Balance);
    FillLines(FIncomeView, FCalculation.Income);
    ShowExtras();
    ShowIssues();
    ShowTexts();
    ShowNotes();
    ShowState();
    ShowSummary();
    UpdateControls();
}

// The tab caption counts issues of every kind, while ShowSummary counts errors alone: two errors
// among five issues give "Kontrole (5)" here and 2 there.
void TfrmKrStatement::ShowIssues()
{
    FillNotesGrid(FIssuesView, TKrStatementIssueArrayHelper::KindTexts(FCalculation.Issues),
                  TKrStatementIssueArrayHelper::Texts(FCalculation.Issues));
    if (QTabWidget* tabs = Tabs())
        SetTabCaption(tabs, tabs->indexOf(FIssuesTab), Format(QStringLiteral("Kontrole (%d)"), static_cast<int>(FCalculation.Issues.size())));
    FPreviousLabel->setText(FCalculation.PreviousSource);
}

void TfrmKrStatement::ShowSummary()
{
    // "Aktywa" and "Pasywa" are lookup keys for lines of the balance, not display text, so they
    // must match the element names.
    const QString text =
        Format(QStringLiteral("%s; aktywa %s, pasywa %s, wynik netto %s; błędów kontroli: %d."),
               KrStatementStateCaption(FStatement.State),
               FormatAmount(TKrStatementLineArrayHelper::ValueOf(FCalculation.Balance, QStringLiteral("Aktywa"))),
               FormatAmount(TKrStatementLineArrayHelper::ValueOf(FCalculation.Balance, QStringLiteral("Pasywa"))),
               FormatAmount(FCalculation.NetResult), TKrStatementIssueArrayHelper::ErrorCount(FCalculation.Issues));
    FSummary->setText(text);
    FSummary->setToolTip(text);
}

// Turns the focused row number into a line index, for example 5 into 4. No focused row, an unknown
// part or a number beyond the calculated lines gives -1, which UpdateControls uses to disable the
// edit button.
int TfrmKrStatement::SelectedLine(TKrStatementPart APart) const
{
    const TGridTableView* view = ViewOfPart(APart);
    if (!view)
        return -1;
    const int row = FocusedGridInt(view, kpcNr) - 1;
    return row >= 0 && row < LinesOf(APart).size() ? row : -1;
}

// Looks up the element's index and focuses the row numbered one higher. The buttons are refreshed
// even when nothing is found, and the result is true only if the row was located.
bool TfrmKrStatement::SelectLine(TKrStatementPart APart, const QString& AElement)
{
    bool found = false;
    const int i = TKrStatementLineArrayHelper::IndexOf(LinesOf(APart), AElement);
    if (i >= 0 && ViewOfPart(APart))
        found = LocateGridRow(ViewOfPart(APart), i + 1, kpcNr);
    UpdateControls();
    return found;
}

// Derives every button state afresh from the rights, the statement's state and the selected rows,
// so it can be called after any change.
void TfrmKrStatement::UpdateControls()
{
    const bool draft = CanEditDraft();
    const bool stored = FStatement.Id != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{FSettingsButton, FSaveDataButton, FSavePoliciesButton, FAddNoteButton,
                                                      FCashFlowCombo, FEquityCombo, FTaxCombo, FImportButton,
                                                      FClearPreviousButton, FPrepareButton})
        w->setEnabled(draft);
    const int note = SelectedNote();
    // Opening a note or an amount needs just a selected row, not a draft, so both can be viewed
    // later as well; deleting a note needs a draft too.
    FEditNoteButton->setEnabled(note >= 0);
    FDeleteNoteButton->setEnabled(draft && note >= 0);
    FSaveNoteFileButton->setEnabled(note >= 0 && FNotes.at(note).HasFile());
    FBalanceEditButton->setEnabled(SelectedLine(kspBalance) >= 0);
    FIncomeEditButton->setEnabled(SelectedLine(FStatement.IncomePart()) >= 0);
    FCashFlowEditButton->setEnabled(SelectedLine(FCalculation.Options.CashFlowPart()) >= 0);
    FEquityEditButton->setEnabled(SelectedLine(kspEquity) >= 0);
    FTaxEditButton->setEnabled(SelectedLine(kspIncomeTax) >= 0);
    // Creating the XML and printing require a stored statement, and saving the XML requires that
    // there is some in FXml.
    FCreateXmlButton->setEnabled(stored);
    FPrintButton->setEnabled(stored);
    FSaveXmlButton->setEnabled(!FXml.isEmpty());
    // A prepared statement can be approved or reopened, and an approved one can be marked as
    // filed. Each of these steps also needs the right to edit and a stored statement.
    FApproveButton->setEnabled(FCanChange && FStatement.State == kstPrepared && stored);
    FReopenButton->setEnabled(FCanChange && FStatement.State == kstPrepared && stored);
    FFiledButton->setEnabled(FCanChange && FStatement.State == kstApproved && stored);
}

// Runs an action and refreshes the window whether it worked or not, because a failed action may
// already have changed something. The message is set after the refresh, and the result tells the
// caller if the action succeeded. Exceptions other than EKrError pass through without a refresh.
bool TfrmKrStatement::RunAction(const std::function<void()>& AAction, const QString& ASuccess)
{
    try {
        AAction();
    } catch (const EKrError& e) {
        Recalculate();
        SetStatus(e.Message(), true);
        return false;
    }
    Recalculate();
    SetStatus(ASuccess);
    return true;
}

bool TfrmKrStatement::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Enter in a position grid edits its line and never reaches the window's default button.
    if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            for (TGridTableView* view : {FBalanceView, FIncomeView, FCashFlowView, FEquityView, FTaxView}) {
                if (view->Table() != AWatched)
                    continue;
                // Just a starting value; PartOfView sets the part that belongs to the grid.
                TKrStatementPart part = kspBalance;
                if (PartOfView(view, part))
                    EditAmount(part);
                // Returning true consumes the key, which is what keeps it from the default button.
                // Other keys, and Enter outside these grids, go on to the base class.
                return true;
            }
        }
    }
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}
