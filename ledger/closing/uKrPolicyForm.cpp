/*
 * Runs a modal window where one company's accounting-policy documentation is read, edited as a
 * draft, adopted, printed and saved as PDF. Data flows down a chain: LoadData fills the years,
 * LoadVersions picks a version and reads the history, ShowVersion loads its section texts, and
 * ShowSection puts one of them in the memo. FVersion, FTexts, FCurrentIndex and FTextModified
 * describe what is on screen, so a pending edit has to be saved before they are replaced.
 * FUpdating and FLoadingText silence the widget handlers while code fills the widgets.
 * RunPolicyAction turns an EKrError into a status message and a false result, which lets an action
 * stop at the failed step.
 */
#include "ledger/closing/uKrPolicyForm.h"

#include "db/uAppDateText.h"
#include "ledger/closing/uKrPolicyDocument.h"
#include "ledger/core/uKrPolicyRepository.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Column positions of the section grid. They must stay in the order of the AddGridColumn calls in
// the constructor, because cells are written by these numbers.
enum { kpgId, kpgChapter, kpgNumber, kpgName, kpgText, kpgChange };
// Column positions of the history grid, bound to its AddGridColumn order in the same way. kphId
// also serves to find a row again after a refill; an id of 0 is taken as no focused row.
enum { kphId, kphNumber, kphState, kphAdoptedAt, kphValidFrom, kphBasis, kphAdoptedBy, kphNote, kphChanged, kphModified };

const QString KrPolicyTitle = QStringLiteral("Zasady (polityka) rachunkowości");
const QString KrPolicyViewOnly = QStringLiteral("Tylko podgląd - zmiany dokumentacji wymagają prawa do zmian ustawień ksiąg.");
const QString KrPolicyNoYears = QStringLiteral("Firma nie ma lat obrotowych - dodaj rok obrotowy w księgach rachunkowych.");
const QString KrPolicyNoPrint = QStringLiteral("Brak prawa wydruku w ustawieniach ksiąg albo brak roku obrotowego.");

// Returns an empty string when the dialog is cancelled, which SavePdf takes as a quiet stop. A
// name typed without an extension gets the default suffix, so "zasady" becomes "zasady.pdf".
QString KrPolicyDefaultFile(QWidget* AParent, const QString& AProposed)
{
    QFileDialog dialog(AParent, QStringLiteral("Zapis dokumentacji zasad rachunkowości do pliku PDF"), QString(),
                       QStringLiteral("Dokument PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(AProposed);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
}

QString KrPolicyExceptionText(const std::exception& E)
{
    // The program's own exceptions carry a QString message; for other standard exceptions only the
    // bytes of what() are available, and they are read as UTF-8.
    if (const auto* own = dynamic_cast<const Exception*>(&E))
        return own->Message();
    return QString::fromUtf8(E.what());
}

} // namespace

// The form keeps the repository pointers and calls them again on later actions, so they must
// outlive it. The order inside matters: widgets, then grid columns, then grid handlers, then the
// first load, and only then the combo handlers.
TfrmKrPolicy::TfrmKrPolicy(QWidget* AOwner, TKrPolicyRepository* APolicies, TKrJournalRepository* AJournals,
                           TKrSchemeRepository* ASchemes, const TCompany& ACompany, const TKrAccess& AAccess,
                           const TKrPolicySystemInfo& ASystem, qint32 AYearId)
    : TAppCodeForm(AOwner, KrPolicyTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FPolicies(APolicies), FJournals(AJournals), FSchemes(ASchemes), FCompany(ACompany), FAccess(AAccess), FSystem(ASystem)
{
    // Checked before anything is built, since the first load at the end of the constructor already
    // calls this repository.
    if (!APolicies)
        throw EArgumentNilException(QStringLiteral("Dokumentacja zasad rachunkowości wymaga repozytorium dokumentacji."));
    // The actions reach dialogs, printing, file choice and the current date through these function
    // members, so replacing one changes that step without touching the action that uses it.
    FAdoptEditor = &TfrmKrPolicyAdopt::Execute;
    FConfirm = [](const QString& AText) { return ::Confirm(AText, KrPolicyTitle, false, QStringLiteral("Tak")); };
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    FFileFunc = [this](const QString& AProposed) { return KrPolicyDefaultFile(this, AProposed); };
    FToday = [] { return Date(); };

    resize(1180, 660);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    // Both combos start empty. LoadData and LoadVersions fill them in the order of FYears and
    // FVersions, and the combo index is later used directly as the list index.
    FYearCombo = AddCombo(top, QStringLiteral("Rok obrotowy:"), {}, 120);
    FVersionCombo = AddCombo(top, QStringLiteral("Wersja:"), {}, 240);
    FSearch = new TAppGridSearch(this, top, {}, 200);
    FSummary = AddSummaryLabel(top);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* content = FTabs->AddGroup(QStringLiteral("Treść dokumentacji"), TLayoutDirection::Vertical);
    TLayoutGroup* buttons = AddPanel(content, TLayoutDirection::Flow);
    FNewVersionButton = AddButton(buttons, QStringLiteral("Nowa wersja"), TAppIcon::aiAdd, [this] { NewVersion(); });
    FSaveTextButton = AddButton(buttons, QStringLiteral("Zapisz sekcję"), TAppIcon::aiSave, [this] { SaveSection(); });
    FRestoreButton = AddButton(buttons, QStringLiteral("Przywróć wzór"), TAppIcon::aiRefresh, [this] { RestoreTemplate(); });
    FAdoptButton = AddButton(buttons, QStringLiteral("Przyjmij wersję..."), TAppIcon::aiOkAll, [this] { Adopt(); });
    FDeleteButton = AddButton(buttons, QStringLiteral("Usuń wersję roboczą"), TAppIcon::aiDelete, [this] { DeleteDraft(); });
    FPrintButton = AddButton(buttons, QStringLiteral("Drukuj..."), TAppIcon::aiPrint, [this] { Print(); });
    FPdfButton = AddButton(buttons, QStringLiteral("Zapisz PDF..."), TAppIcon::aiDownload, [this] { SavePdf(); });
    TLayoutGroup* split = AddPanel(content, TLayoutDirection::Horizontal);
    FSectionsView = AddGrid(split, 260);
    FSectionsView->setMinimumWidth(440);
    // Equal minimum and maximum widths pin the list at 440, so the editor beside it takes up the
    // change when the window is resized.
    FSectionsView->setMaximumWidth(440);
    FSectionsView->setToolTip(QStringLiteral("Sekcje dokumentacji według rozdziałów (art. 10 ust. 1 ustawy o rachunkowości); "
                                             "treść zaznaczonej sekcji - obok"));
    TLayoutGroup* editor = AddPanel(split, TLayoutDirection::Vertical);
    FSectionLabel = AddLabel(editor, QString());
    FTextMemo = AddMemo(editor, QString(), 260);

    TLayoutGroup* options = FTabs->AddGroup(QStringLiteral("Parametry wzoru"), TLayoutDirection::Vertical);
    TLayoutGroup* row1 = AddPanel(options, TLayoutDirection::Horizontal);
    FStartDateEdit = AddDate(row1, QStringLiteral("Program eksploatowany od:"));
    FMaterialityEdit = AddNumber(row1, QStringLiteral("Próg istotności (zł):"), 2, 120);
    FLowValueEdit = AddNumber(row1, QStringLiteral("Odpis jednorazowy do (zł):"), 2, 120);
    TLayoutGroup* row2 = AddPanel(options, TLayoutDirection::Horizontal);
    // The captions of this and the next two option combos must follow the order of their enums:
    // ShowParameters turns the enum value into an index and SaveOptions casts the index back.
    FStockCombo = AddCombo(row2, QStringLiteral("Rozchód zapasów:"), KrPolicyStockMethodCaptions(), 320);
    FFxCombo = AddCombo(row2, QStringLiteral("Rozchód walut:"), KrPolicyFxOutflowCaptions(), 280);
    TLayoutGroup* row3 = AddPanel(options, TLayoutDirection::Horizontal);
    FDepreciationCombo = AddCombo(row3, QStringLiteral("Stawki amortyzacji:"), KrPolicyDepreciationCaptions(), 280);
    FSaveOptionsButton = AddButton(row3, QStringLiteral("Zapisz parametry"), TAppIcon::aiSave, [this] { SaveOptions(); });
    AddLabel(options,
             QStringLiteral("Parametry wypełniają wzorcowe teksty sekcji. Zapis parametrów odświeża sekcje niezmienione ręcznie; "
                            "sekcje z tekstem własnym zostają bez zmian (wzór - przycisk „Przywróć wzór”). Typ jednostki, wariant "
                            "rachunku zysków i strat, ewidencję kosztów, metodę różnic kursowych i sprawozdanie w tysiącach "
                            "ustawia się w roku obrotowym."),
             true);

    TLayoutGroup* history = FTabs->AddGroup(QStringLiteral("Historia zmian"), TLayoutDirection::Vertical);
    FShowVersionButton = AddButton(history, QStringLiteral("Pokaż wersję"), TAppIcon::aiSearch, [this] { ShowHistoryVersion(); });
    FHistoryView = AddGrid(history, 200);
    FHistoryView->setToolTip(QStringLiteral("Wersje dokumentacji roku; dwuklik - pokaż wersję"));
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    StatusLabel()->setWordWrap(true);

    SetupReadOnlyGrid(FSectionsView);
    AddGridColumn(FSectionsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    TGridColumn* chapter = AddGridColumn(FSectionsView, QStringLiteral("Rozdział"), TGridValueType::String, 300);
    AddGridColumn(FSectionsView, QStringLiteral("Nr"), TGridValueType::String, 45);
    AddGridColumn(FSectionsView, QStringLiteral("Sekcja"), TGridValueType::String, 250);
    AddGridColumn(FSectionsView, QStringLiteral("Tekst"), TGridValueType::String, 60);
    AddGridColumn(FSectionsView, QStringLiteral("Zmiana"), TGridValueType::String, 75);
    SetGridStretchColumn(FSectionsView, kpgName);
    FSectionsView->GroupBy(chapter);

    SetupReadOnlyGrid(FHistoryView);
    AddGridColumn(FHistoryView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FHistoryView, QStringLiteral("Wersja"), TGridValueType::Integer, 60);
    AddGridColumn(FHistoryView, QStringLiteral("Stan"), TGridValueType::String, 80);
    AddGridDateColumn(FHistoryView, QStringLiteral("Data przyjęcia"), 100);
    AddGridDateColumn(FHistoryView, QStringLiteral("Obowiązuje od"), 100);
    AddGridColumn(FHistoryView, QStringLiteral("Podstawa"), TGridValueType::String, 220);
    AddGridColumn(FHistoryView, QStringLiteral("Przyjął"), TGridValueType::String, 200);
    AddGridColumn(FHistoryView, QStringLiteral("Opis zmian"), TGridValueType::String, 260);
    AddGridColumn(FHistoryView, QStringLiteral("Sekcje ze zmianami"), TGridValueType::String, 140);
    AddGridDateTimeColumn(FHistoryView, QStringLiteral("Ostatnia zmiana"), 130);
    SetGridStretchColumn(FHistoryView, kphNote);
    FSearch->AddView(FSectionsView);
    FSearch->AddView(FHistoryView);

    // When this runs the grid focus has already moved, but FCurrentIndex still names the previous
    // section. SavePendingText therefore stores the memo under the old section, and only then may
    // ShowSection take over the new index and reload the memo.
    FSectionsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (FUpdating)
            return;
        SavePendingText();
        ShowSection();
    };
    FHistoryView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FUpdating)
            RefreshButtons();
    };
    BindGridActions(FHistoryView, {[this] { ShowHistoryVersion(); }, nullptr, nullptr});
    // textChanged also fires when ShowSection fills the memo, so FLoadingText separates that from
    // typing. Without the check, opening a section would count as editing it.
    connect(FTextMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!FLoadingText)
            FTextModified = true;
    });

    // Runs before the combo handlers are connected, and through RunPolicyAction, so an EKrError
    // during the first load leaves an open window with a message instead of escaping the
    // constructor.
    RunPolicyAction([this, AYearId] { LoadData(AYearId); });
    connect(FYearCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (FUpdating)
            return;
        // The combo already shows the new year here, but FVersion and FTexts still belong to the
        // old one, so the edit goes to the version it was typed in.
        const bool saved = SavePendingText();
        // Loading writes its own status line, so the message of a failed save is copied now and
        // shown again after the load.
        const QString failure = saved ? QString() : StatusText();
        // With no current section, ShowVersion falls back to kpsBasis, so a change of year starts
        // at that section. The version handler below leaves the index alone and so keeps the
        // reader's section.
        FCurrentIndex = -1;
        const TKrYear* year = SelectedYear();
        const qint32 id = year ? year->Id : 0;
        RunPolicyAction([this, id] { LoadData(id); });
        if (!saved)
            SetStatus(failure, true);
    });
    connect(FVersionCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (FUpdating)
            return;
        const bool saved = SavePendingText();
        const QString failure = saved ? QString() : StatusText();
        const int i = FVersionCombo->currentIndex();
        // FVersion may be replaced only after the save above, which relies on it to decide whether
        // the text is editable. An index outside FVersions gives an empty version with Id 0, which
        // ShowVersion displays as the template.
        FVersion = i >= 0 && i < FVersions.size() ? FVersions.at(i) : TKrPolicyVersion();
        RunPolicyAction([this] { ShowVersion(); });
        if (!saved)
            SetStatus(failure, true);
    });
}

// Blocks until the window is closed and reports no result. The theme is set up before the form
// exists, so its widgets are built with it.
void TfrmKrPolicy::Execute(TKrPolicyRepository* APolicies, TKrJournalRepository* AJournals, TKrSchemeRepository* ASchemes,
                           const TCompany& ACompany, const TKrAccess& AAccess, const TKrPolicySystemInfo& ASystem,
                           qint32 AYearId)
{
    EnsureAppTheme();
    TfrmKrPolicy form(nullptr, APolicies, AJournals, ASchemes, ACompany, AAccess, ASystem, AYearId);
    form.exec();
}

QWidget* TfrmKrPolicy::InitialFocus() { return FSectionsView->Table(); }

// Drops the time of day, so comparisons with the year's first and last day work on whole dates. An
// unset FToday falls back to the system date.
TDateTime TfrmKrPolicy::TodayDate() const { return DateOf(FToday ? FToday() : Date()); }

// The pointer leads into FYears and is valid only until LoadData replaces that list. Code that
// reloads years must copy the id or the record first. Null means no year is selected.
const TKrYear* TfrmKrPolicy::SelectedYear() const
{
    const int i = FYearCombo->currentIndex();
    return i >= 0 && i < FYears.size() ? &FYears.at(i) : nullptr;
}

// The common gate for every change to a version: the right to change, a stored version (the
// template has Id 0) and the draft state. Adopted versions fail the last test, so their texts and
// parameters stay read-only.
bool TfrmKrPolicy::CanEditTexts() const { return FCanChange && FVersion.Id != 0 && FVersion.IsDraft(); }

// Grid row i shows FTexts[i], so the focused row number is also the text index. Gives -1 when the
// focused row has no text behind it.
int TfrmKrPolicy::SelectedIndex() const
{
    const int i = FocusedGridRow(FSectionsView);
    return i >= 0 && i < FTexts.size() ? i : -1;
}

// Catches EKrError only; other exceptions pass through to the caller. Success leaves the status
// line as the action set it.
bool TfrmKrPolicy::RunPolicyAction(const std::function<void()>& AAction)
{
    try {
        AAction();
    } catch (const EKrError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    return true;
}

// True also when there is nothing to save, so false has one meaning: an edit exists and could not
// be stored. Print, SavePdf, Adopt and SaveOptions stop on it.
bool TfrmKrPolicy::SavePendingText()
{
    if (FTextModified && CanEditTexts() && HasSection())
        return SaveSection();
    return true;
}

void TfrmKrPolicy::LoadData(qint32 AYearId)
{
    // Zero means staying on the selected year. It has to be resolved first, because SelectedYear
    // reads the combo and FYears, and both are replaced below.
    if (AYearId == 0)
        if (const TKrYear* year = SelectedYear())
            AYearId = year->Id;
    FCanChange = FAccess.CanEditAccounts();
    FYears = FPolicies->Books().GetYears(FCompany.Id);
    // Clearing, filling and selecting in the combo each can emit currentIndexChanged. Without the
    // flag the handler would start another load inside this one.
    FUpdating = true;
    FYearCombo->clear();
    // The last year of the list is the default when the id is not found: with three years the
    // index starts at 2. With no years it is -1, which makes SelectedYear null and leads to the
    // branch for a company without years.
    int index = static_cast<int>(FYears.size()) - 1;
    for (int i = 0; i < FYears.size(); ++i) {
        FYearCombo->addItem(FYears.at(i).DisplayName());
        if (FYears.at(i).Id == AYearId)
            index = i;
    }
    FYearCombo->setCurrentIndex(index);
    FUpdating = false;
    // Without the view right the years are listed, but the method leaves before versions, texts or
    // history are read, and whatever was shown earlier is emptied.
    if (!FAccess.CanViewAccounts()) {
        ClearVersionState();
        SetSummary(QStringLiteral("Brak uprawnień."));
        RefreshButtons();
        SetStatus(QStringLiteral("Brak uprawnień do dokumentacji zasad rachunkowości (funkcja „Księgi rachunkowe - plan kont, lata "
                                 "obrotowe, schematy, ustawienia”)."),
                  true);
        return;
    }
    if (!SelectedYear()) {
        ClearVersionState();
        SetSummary(KrPolicyNoYears);
        RefreshButtons();
        return;
    }
    LoadVersions(0);
}

// The lists and flags are emptied first and the widgets redrawn from them afterwards, so the
// grids, memo and parameters cannot keep values of the previous year. FTextModified is dropped
// too, which keeps the old memo text from being saved later.
void TfrmKrPolicy::ClearVersionState()
{
    FVersions.clear();
    FVersion = TKrPolicyVersion();
    FTexts.clear();
    FChanged.clear();
    FHistory.clear();
    FUpdating = true;
    FVersionCombo->clear();
    FUpdating = false;
    FCurrentIndex = -1;
    FTextModified = false;
    FillSections();
    FillHistory();
    ShowSection();
    ShowParameters();
}

// Needs a selected year, since the pointer is dereferenced unchecked. The version to show is
// sought in the order preferred id, draft, latest adopted: with version 1 adopted and version 2 a
// draft, an id of 0 opens version 2.
void TfrmKrPolicy::LoadVersions(qint32 APreferredId)
{
    const TKrYear& year = *SelectedYear();
    FVersions = FPolicies->GetVersions(year.Id);
    int index = TKrPolicyVersionArrayHelper::IndexOfId(FVersions, APreferredId);
    if (index < 0)
        index = TKrPolicyVersionArrayHelper::IndexOfDraft(FVersions);
    if (index < 0)
        index = TKrPolicyVersionArrayHelper::IndexOfLatestAdopted(FVersions);
    FUpdating = true;
    FVersionCombo->clear();
    for (const TKrPolicyVersion& v : FVersions)
        FVersionCombo->addItem(v.IsAdopted() ? Format(QStringLiteral("%s %s"), v.Caption(), DateToText(v.AdoptedAt)) : v.Caption());
    if (FVersions.isEmpty()) {
        FVersionCombo->addItem(QStringLiteral("Wzór - dokumentacja nieutworzona"));
        // Index 0 here means the placeholder item just added, not an entry of FVersions, which is
        // why the assignment of FVersion below tests the list again.
        index = 0;
    }
    FVersionCombo->setCurrentIndex(index);
    FUpdating = false;
    FVersion = !FVersions.isEmpty() && index >= 0 ? FVersions.at(index) : TKrPolicyVersion();
    FHistory = FPolicies->History(year.Id);
    FillHistory();
    ShowVersion();
}

// Shows whatever FVersion holds, so callers set it first. It also rewrites or clears the status
// line at the end; an action that reports a result must set its message after this returns.
void TfrmKrPolicy::ShowVersion()
{
    // The section itself is remembered, not its index, because FTexts is about to be replaced. The
    // same section can then be found in the new list.
    const TKrPolicySection remembered = HasSection() ? FTexts.at(FCurrentIndex).Section : kpsBasis;
    // An edit whose save failed before the switch is lost here, after its message was shown.
    FTextModified = false;
    const TKrYear* year = SelectedYear();
    if (FVersion.Id != 0) {
        FTexts = FPolicies->FullTexts(FVersion, FSystem);
        FChanged = FPolicies->ChangedSections(FVersion);
    } else if (year) {
        // The template record keeps Id 0, which blocks editing, but it gets the year's default
        // options so that ShowParameters has real values to display.
        FVersion = TKrPolicyVersion();
        FVersion.CompanyId = year->CompanyId;
        FVersion.YearId = year->Id;
        FVersion.Options = KrPolicyDefaultOptions(*year);
        FTexts = FPolicies->TemplateTexts(year->Id, FSystem);
        FChanged.clear();
    }
    // The old index referred to the previous list. It is reset before the grid is refilled and is
    // taken again from the grid focus in ShowSection.
    FCurrentIndex = -1;
    FillSections();
    SelectSection(remembered);
    ShowParameters();
    RefreshSummary();
    RefreshButtons();
    // The missing right comes first because it holds for every version; the hints about creating
    // or replacing a version are of use only to someone who may make changes.
    if (!FCanChange)
        SetStatus(KrPolicyViewOnly);
    else if (FVersion.Id == 0)
        SetStatus(QStringLiteral("Rok nie ma dokumentacji - pokazano wzór. „Nowa wersja” zapisuje go jako wersję roboczą do zmian i "
                                 "przyjęcia."));
    else if (FVersion.IsAdopted())
        SetStatus(QStringLiteral("Wersja przyjęta jest niezmienna - zmiany wprowadza się w nowej wersji („Nowa wersja”)."));
    else
        SetStatus(QString());
}

// Returns false for a section that is not in FTexts, leaving the view as it was.
bool TfrmKrPolicy::SelectSection(TKrPolicySection ASection)
{
    const int index = TKrPolicyTextArrayHelper::IndexOfSection(FTexts, ASection);
    if (index < 0)
        return false;
    // Must come before the focus moves and FCurrentIndex changes, or the memo would be stored
    // under the wrong section.
    SavePendingText();
    // The focus handler would save and show on its own, perhaps for an intermediate row after
    // ClearSelection. It is silenced, and ShowSection is called once at the end.
    FUpdating = true;
    FSectionsView->ClearSelection();
    const bool focused = FSectionsView->FocusRecord(index);
    FUpdating = false;
    ShowSection();
    return focused;
}

// Takes FCurrentIndex from the grid focus and reloads the memo from FTexts, discarding unsaved
// typing. Callers that want to keep an edit save it first.
void TfrmKrPolicy::ShowSection()
{
    FCurrentIndex = SelectedIndex();
    FLoadingText = true;
    QString label;
    if (HasSection()) {
        const TKrPolicyText& t = FTexts.at(FCurrentIndex);
        FTextMemo->setPlainText(t.Text);
        label = SectionHeading(FCurrentIndex) + (t.Custom ? QStringLiteral(" - tekst własny") : QStringLiteral(" - tekst ze wzoru"));
    } else {
        FTextMemo->clear();
        label = QStringLiteral("Zaznacz sekcję na liście.");
    }
    FLoadingText = false;
    FSectionLabel->setText(label);
    FSectionLabel->setToolTip(label);
    FTextModified = false;
    // The memo stays readable for adopted versions and the template, but accepts typing only in a
    // draft with a section selected.
    FTextMemo->setReadOnly(!(CanEditTexts() && HasSection()));
    RefreshButtons();
}

QString TfrmKrPolicy::SectionHeading(int AIndex) const { return KrPolicySectionTitle(FTexts.at(AIndex).Section); }

// Writes the rows in the order of FTexts, an order SelectedIndex depends on; sorting the rows
// differently here would attach edits to other sections. FUpdating keeps the refill from
// triggering a save.
void TfrmKrPolicy::FillSections()
{
    FUpdating = true;
    FSectionsView->BeginUpdate();
    SetGridRowCount(FSectionsView, static_cast<int>(FTexts.size()));
    for (int i = 0; i < FTexts.size(); ++i) {
        const TKrPolicySection s = FTexts.at(i).Section;
        // Shifted by one so that an enum value of 0 gives id 1, as the ids of the history grid use
        // 0 for no row.
        SetGridValue(FSectionsView, i, kpgId, static_cast<int>(s) + 1);
        SetGridValue(FSectionsView, i, kpgChapter, KrPolicyChapterHeading(KrPolicySectionChapter(s)));
        SetGridValue(FSectionsView, i, kpgNumber, KrPolicySectionNumber(s));
        SetGridValue(FSectionsView, i, kpgName, KrPolicySectionName(s));
        RefreshSectionRow(i);
    }
    FSectionsView->EndUpdate();
    FSectionsView->FullExpand();
    FUpdating = false;
}

// Covers just the two cells that a save or a restore can change, so one row is refreshed without
// refilling the grid and losing the focus.
void TfrmKrPolicy::RefreshSectionRow(int AIndex)
{
    const TKrPolicyText& t = FTexts.at(AIndex);
    SetGridValue(FSectionsView, AIndex, kpgText, t.Custom ? QStringLiteral("własny") : QStringLiteral("wzór"));
    SetGridValue(FSectionsView, AIndex, kpgChange,
                 TKrPolicySectionArrayHelper::Contains(FChanged, t.Section) ? QStringLiteral("zmieniona") : QString());
}

void TfrmKrPolicy::FillHistory()
{
    // Remembered by id because the new list may place the version in another row. It is located
    // again after the fill, still under FUpdating.
    const int focused = FocusedGridInt(FHistoryView, kphId);
    FUpdating = true;
    FHistoryView->BeginUpdate();
    SetGridRowCount(FHistoryView, static_cast<int>(FHistory.size()));
    for (int i = 0; i < FHistory.size(); ++i) {
        const TKrPolicyVersion& v = FHistory.at(i).Version;
        SetGridValue(FHistoryView, i, kphId, v.Id);
        SetGridValue(FHistoryView, i, kphNumber, v.Number);
        SetGridValue(FHistoryView, i, kphState, KrPolicyStateCaption(v.State));
        SetGridDate(FHistoryView, i, kphAdoptedAt, v.AdoptedAt > 0 ? v.AdoptedAt : 0);
        SetGridDate(FHistoryView, i, kphValidFrom, v.ValidFrom > 0 ? v.ValidFrom : 0);
        SetGridValue(FHistoryView, i, kphBasis, v.Basis);
        SetGridValue(FHistoryView, i, kphAdoptedBy, v.AdoptedBy);
        SetGridValue(FHistoryView, i, kphNote, v.ChangeNote);
        SetGridValue(FHistoryView, i, kphChanged, TKrPolicySectionArrayHelper::Numbers(FHistory.at(i).Changed));
        // A version that was never modified shows its creation time, so the last-change column is
        // filled from the first save on.
        const TDateTime changedAt = v.ModifiedAt > 0 ? v.ModifiedAt : v.CreatedAt;
        SetGridDate(FHistoryView, i, kphModified, changedAt > 0 ? changedAt : 0);
    }
    FHistoryView->EndUpdate();
    if (focused != 0)
        LocateGridRow(FHistoryView, focused, kphId);
    FUpdating = false;
}

void TfrmKrPolicy::ShowParameters()
{
    const TKrPolicyOptions& o = FVersion.Options;
    // A start date of 0 means not set and becomes an invalid QDate, which SaveOptions turns back
    // into 0.
    FStartDateEdit->SetDate(o.SystemStartDate > 0 ? ToQDate(DateOf(o.SystemStartDate)) : QDate());
    FMaterialityEdit->SetValue(o.Materiality.ToDouble());
    FLowValueEdit->SetValue(o.LowValueLimit.ToDouble());
    FStockCombo->setCurrentIndex(static_cast<int>(o.StockMethod));
    FFxCombo->setCurrentIndex(static_cast<int>(o.FxOutflow));
    FDepreciationCombo->setCurrentIndex(static_cast<int>(o.Depreciation));
}

void TfrmKrPolicy::SetSummary(const QString& AText)
{
    FSummary->setText(AText);
    FSummary->setToolTip(AText);
}

// Joins clauses with semicolons and adds the closing full stop at the end. Draft 2 with 3 own
// texts of 20 and 1 changed section gives "Wersja 2 - robocza; sekcje z tekstem własnym: 3 z 20;
// zmienione względem poprzedniej wersji: 1.", plus a clause when the program description is
// outdated.
void TfrmKrPolicy::RefreshSummary()
{
    QString text;
    if (FVersion.Id == 0)
        text = QStringLiteral("Wzór dokumentacji (rok bez dokumentacji)");
    else if (FVersion.IsDraft())
        text = Format(QStringLiteral("Wersja %d - robocza"), FVersion.Number);
    else
        text = Format(QStringLiteral("Wersja %d przyjęta %s, obowiązuje od %s"), FVersion.Number, DateToText(FVersion.AdoptedAt),
                      DateToText(FVersion.ValidFrom));
    int custom = 0;
    for (const TKrPolicyText& t : FTexts)
        custom += t.Custom ? 1 : 0;
    text += Format(QStringLiteral("; sekcje z tekstem własnym: %d z %d"), custom, static_cast<int>(FTexts.size()));
    if (!FChanged.isEmpty())
        text += Format(QStringLiteral("; zmienione względem poprzedniej wersji: %d"), static_cast<int>(FChanged.size()));
    if (KrPolicySystemTextOutdated(TKrPolicyTextArrayHelper::TextOf(FTexts, kpsSystem), FSystem))
        text += Format(QStringLiteral("; opis programu nieaktualny (bieżąca wersja %s - sekcja %s)"), FSystem.ProgramVersion,
                       KrPolicySectionNumber(kpsSystem));
    SetSummary(text + u'.');
}

// Each flag narrows the one before it, from view through edit to section. The actions repeat the
// checks of rights and state themselves, as they can be called without the buttons.
void TfrmKrPolicy::RefreshButtons()
{
    // Without the view right nothing is loaded and nothing can be done.
    const bool view = FAccess.CanViewAccounts();
    const bool year = view && SelectedYear() != nullptr;
    const bool edit = view && CanEditTexts();
    const bool section = edit && HasSection();
    // Offered only while FVersions holds no draft, so work on a year goes on in one draft until it
    // is adopted or deleted.
    SetControlEnabled(FNewVersionButton,
                      year && FCanChange && FAccess.CanAddAccounts() && TKrPolicyVersionArrayHelper::IndexOfDraft(FVersions) < 0);
    SetControlEnabled(FSaveTextButton, section);
    SetControlEnabled(FRestoreButton, section);
    SetControlEnabled(FAdoptButton, edit);
    SetControlEnabled(FDeleteButton, edit && FAccess.CanDeleteAccounts());
    SetControlEnabled(FPrintButton, year && FAccess.CanPrintAccounts());
    SetControlEnabled(FPdfButton, year && FAccess.CanPrintAccounts());
    for (QWidget* w : std::initializer_list<QWidget*>{FStartDateEdit, FMaterialityEdit, FLowValueEdit, FStockCombo, FFxCombo,
                                                      FDepreciationCombo, FSaveOptionsButton})
        SetControlEnabled(w, edit);
    SetControlEnabled(FShowVersionButton, FocusedGridInt(FHistoryView, kphId) != 0);
}

// Looks the entry up by section rather than by a remembered index; a section missing from FTexts
// is ignored.
void TfrmKrPolicy::ReplaceText(const TKrPolicyText& AText)
{
    const int i = TKrPolicyTextArrayHelper::IndexOfSection(FTexts, AText.Section);
    if (i >= 0)
        FTexts[i] = AText;
}

// The id is checked before anything is saved, so an unknown year changes nothing. LoadData moves
// the combo itself under FUpdating, so the year is loaded once.
bool TfrmKrPolicy::SelectYear(qint32 AYearId)
{
    bool known = false;
    for (const TKrYear& y : FYears)
        known = known || y.Id == AYearId;
    if (!known)
        return false;
    SavePendingText();
    return RunPolicyAction([this, AYearId] { LoadData(AYearId); });
}

// Works only within the loaded year, as the id is sought in FVersions. The pending edit is saved
// while FVersion is still the old version.
bool TfrmKrPolicy::SelectVersion(qint32 AVersionId)
{
    const int i = TKrPolicyVersionArrayHelper::IndexOfId(FVersions, AVersionId);
    if (i < 0)
        return false;
    SavePendingText();
    // With the combo handler silenced, FVersion has to be set here by hand, followed by the same
    // ShowVersion call the handler would make.
    FUpdating = true;
    FVersionCombo->setCurrentIndex(i);
    FUpdating = false;
    FVersion = FVersions.at(i);
    return RunPolicyAction([this] { ShowVersion(); });
}

bool TfrmKrPolicy::NewVersion()
{
    const TKrYear* year = SelectedYear();
    if (!FCanChange || !FAccess.CanAddAccounts() || !year) {
        SetStatus(QStringLiteral("Brak prawa dodawania w ustawieniach ksiąg - nowej wersji dokumentacji nie można utworzyć."), true);
        return false;
    }
    // Saved before the repository creates the draft, because LoadVersions then replaces the texts
    // and the memo.
    SavePendingText();
    const qint32 yearId = year->Id;
    TKrPolicyVersion draft;
    // Reloading with the new id makes the draft the version on screen. The message below comes
    // after it because ShowVersion clears the status for a draft.
    if (!RunPolicyAction([&] {
            draft = FPolicies->CreateDraft(yearId, FSystem, FAccess.UserName);
            LoadVersions(draft.Id);
        }))
        return false;
    SetStatus(Format(QStringLiteral("Utworzono wersję roboczą %d dokumentacji - zmień teksty sekcji i przyjmij wersję („Przyjmij "
                                    "wersję...”)."),
                     draft.Number));
    return true;
}

bool TfrmKrPolicy::SaveSection()
{
    if (!CanEditTexts()) {
        SetStatus(QStringLiteral("Zmiany są możliwe tylko w wersji roboczej (z prawem zmian ustawień ksiąg)."), true);
        return false;
    }
    if (!HasSection()) {
        SetStatus(QStringLiteral("Zaznacz sekcję na liście."), true);
        return false;
    }
    const int index = FCurrentIndex;
    // Works on a copy that goes into FTexts only after the repository has accepted it. If saving
    // fails, FTextModified stays set and the typed text remains in the memo for another try.
    TKrPolicyText text = FTexts.at(index);
    text.Text = FTextMemo->toPlainText();
    if (!RunPolicyAction([&] { FPolicies->SaveText(text, FSystem, FAccess.UserName); }))
        return false;
    FTexts[index] = text;
    FTextModified = false;
    // The section is already stored at this point, so a failed reread of the changed sections does
    // not turn the save into a failure; FChanged simply keeps its earlier content.
    RunPolicyAction([this] { FChanged = FPolicies->ChangedSections(FVersion); });
    RefreshSectionRow(index);
    const QString heading = SectionHeading(index);
    // The label is updated directly instead of through ShowSection, which would reload the memo
    // and move the cursor while the user is still in the text.
    if (FCurrentIndex == index) {
        const QString label = heading + (text.Custom ? QStringLiteral(" - tekst własny") : QStringLiteral(" - tekst ze wzoru"));
        FSectionLabel->setText(label);
        FSectionLabel->setToolTip(label);
    }
    RefreshSummary();
    SetStatus(Format(QStringLiteral("Zapisano sekcję %s%s."), heading,
                     text.Custom ? QStringLiteral(" (tekst własny)") : QStringLiteral(" (zgodna ze wzorem)")));
    return true;
}

bool TfrmKrPolicy::RestoreTemplate()
{
    if (!CanEditTexts() || !HasSection()) {
        SetStatus(QStringLiteral("Wzór można przywrócić w sekcji wersji roboczej."), true);
        return false;
    }
    const int index = FCurrentIndex;
    TKrPolicyText text = FTexts.at(index);
    const QString heading = SectionHeading(index);
    // Asks only when something would be lost: an own text or unsaved typing. An untouched template
    // section is refreshed without a question.
    if ((text.Custom || FTextModified) &&
        !FConfirm(Format(QStringLiteral("Przywrócić wzór sekcji %s? Tekst własny zostanie zastąpiony tekstem wzoru."), heading)))
        return false;
    if (!RunPolicyAction([&] { FPolicies->RestoreTemplate(text, FSystem, FAccess.UserName); }))
        return false;
    ReplaceText(text);
    RunPolicyAction([this] { FChanged = FPolicies->ChangedSections(FVersion); });
    RefreshSectionRow(index);
    // Loads the template text into the memo and clears FTextModified, so the discarded typing
    // cannot be saved over the restored section later.
    ShowSection();
    RefreshSummary();
    SetStatus(Format(QStringLiteral("Przywrócono wzór sekcji %s."), heading));
    return true;
}

bool TfrmKrPolicy::Adopt()
{
    if (!CanEditTexts()) {
        SetStatus(QStringLiteral("Przyjąć można wersję roboczą (z prawem zmian ustawień ksiąg)."), true);
        return false;
    }
    // An adopted version can no longer be edited in this window, so a text that could not be saved
    // stops the adoption.
    if (!SavePendingText())
        return false;
    // A copy, because it is needed across the adoption dialog and must not depend on a pointer
    // into FYears.
    const TKrYear year = *SelectedYear();
    TKrPolicyAdoption adoption;
    bool required = false;
    TKrPolicySections changed;
    if (!RunPolicyAction([&] {
            TKrPolicyVersion previous;
            required = FPolicies->PreviousVersion(FVersion, previous);
            changed = FPolicies->ChangedSections(FVersion);
            const TDateTime today = TodayDate();
            // Moves today into the fiscal year, so that the board is read for a day the year
            // covers. For 01.01.2025 to 31.12.2025, a today of 15.03.2026 gives 31.12.2025, one of
            // 10.12.2024 gives 01.01.2025, and 20.06.2025 stays.
            const TDateTime boardDay = today < year.DateFrom ? year.DateFrom : (today > year.DateTo ? year.DateTo : today);
            const QString board = FPolicies->BoardNames(FCompany.Id, boardDay);
            adoption = KrPolicyDefaultAdoption(year, FVersion.Number, board, changed, today);
        }))
        return false;
    // False means the dialog was cancelled. The version's state has not been touched by then, so
    // nothing needs to be undone.
    if (!FAdoptEditor(year, FVersion, adoption, required, TKrPolicySectionArrayHelper::Numbers(changed)))
        return false;
    // The repository gets a copy, so a failed adoption leaves FVersion as the draft still on
    // screen.
    TKrPolicyVersion version = FVersion;
    if (!RunPolicyAction([&] { FPolicies->Adopt(version, adoption, FAccess.UserName); }))
        return false;
    // Reloads by id so that the version just adopted stays selected, now with its adopted state,
    // and the history includes it.
    if (!RunPolicyAction([&] { LoadVersions(version.Id); }))
        return false;
    SetStatus(Format(QStringLiteral("Przyjęto wersję %d dokumentacji zasad rachunkowości (obowiązuje od %s)."), version.Number,
                     DateToText(version.ValidFrom)));
    return true;
}

bool TfrmKrPolicy::DeleteDraft()
{
    if (!CanEditTexts() || !FAccess.CanDeleteAccounts()) {
        SetStatus(QStringLiteral("Usunąć można wersję roboczą (prawo usuwania w ustawieniach ksiąg)."), true);
        return false;
    }
    // LoadVersions replaces FVersion, while the number is still needed for the last message.
    const TKrPolicyVersion version = FVersion;
    if (!FConfirm(Format(QStringLiteral("Usunąć wersję roboczą %d dokumentacji? Zmiany wprowadzone w tej wersji zostaną utracone."),
                         version.Number)))
        return false;
    if (!RunPolicyAction([&] { FPolicies->DeleteDraft(version.Id); }))
        return false;
    // Unsaved typing is dropped together with its version. It must not stay pending, or a later
    // save would aim at a draft that no longer exists.
    FTextModified = false;
    // With no preferred id the view moves to the latest adopted version, or to the template when
    // the year has none left.
    if (!RunPolicyAction([this] { LoadVersions(0); }))
        return false;
    SetStatus(Format(QStringLiteral("Usunięto wersję roboczą %d dokumentacji."), version.Number));
    return true;
}

bool TfrmKrPolicy::SaveOptions()
{
    if (!CanEditTexts()) {
        SetStatus(QStringLiteral("Parametry wzoru można zmienić w wersji roboczej (z prawem zmian ustawień ksiąg)."), true);
        return false;
    }
    // The section edit is stored first because ShowVersion below reloads the memo, which would
    // wipe it.
    if (!SavePendingText() || !CheckDateFields())
        return false;
    TKrPolicyVersion version = FVersion;
    TKrPolicyOptions& o = version.Options;
    const QDate start = FStartDateEdit->Date();
    // An empty or invalid date gives 0, the value for no start date.
    const TDateTime startDay = start.isValid() ? DateTimeFromQDate(start) : 0;
    o.SystemStartDate = startDay > 0 ? DateOf(startDay) : 0;
    try {
        // The editors hold doubles, so amounts are brought back to two decimals: 1234.567 is
        // stored as 1234.57. A failed conversion ends the action before anything is written.
        o.Materiality = Currency::FromDouble(FMaterialityEdit->Value().toDouble()).Round(2);
        o.LowValueLimit = Currency::FromDouble(FLowValueEdit->Value().toDouble()).Round(2);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // An index of -1 means nothing is chosen; the option copied from FVersion is then kept rather
    // than cast from an invalid number. The next two combos follow the same rule.
    if (FStockCombo->currentIndex() >= 0)
        o.StockMethod = static_cast<TKrPolicyStockMethod>(FStockCombo->currentIndex());
    if (FFxCombo->currentIndex() >= 0)
        o.FxOutflow = static_cast<TKrPolicyFxOutflow>(FFxCombo->currentIndex());
    if (FDepreciationCombo->currentIndex() >= 0)
        o.Depreciation = static_cast<TKrPolicyDepreciation>(FDepreciationCombo->currentIndex());
    int count = 0;
    if (!RunPolicyAction([&] { count = FPolicies->SaveOptions(version, FSystem, FAccess.UserName); }))
        return false;
    FVersion = version;
    const int i = TKrPolicyVersionArrayHelper::IndexOfId(FVersions, version.Id);
    // The list entry is updated along with FVersion, otherwise leaving this version and returning
    // to it would bring back the old parameters.
    if (i >= 0)
        FVersions[i] = version;
    // Saving parameters can rewrite sections that follow the template, so their texts are read
    // again from the repository.
    if (!RunPolicyAction([this] { ShowVersion(); }))
        return false;
    SetStatus(Format(QStringLiteral("Zapisano parametry wzoru; zaktualizowane sekcje (bez tekstu własnego): %d."), count));
    return true;
}

// Builds from the repositories by id, not from the memo, so unsaved typing would be missing; Print
// and SavePdf save it beforehand. It throws instead of setting a status, and Id 0 asks for the
// template.
TPrintDocument TfrmKrPolicy::PrintDocument()
{
    const TKrYear* year = SelectedYear();
    if (!year)
        throw EKrPolicyError(KrPolicyNoYears);
    return BuildPolicyDocument(BuildPolicyPrintData(FPolicies, FJournals, FSchemes, year->Id, FVersion.Id, FSystem));
}

bool TfrmKrPolicy::Print()
{
    if (!SelectedYear() || !FAccess.CanPrintAccounts()) {
        SetStatus(KrPolicyNoPrint, true);
        return false;
    }
    if (!SavePendingText())
        return false;
    TPrintDocument document;
    if (!RunPolicyAction([&] { document = PrintDocument(); }))
        return false;
    // Called after the building step has succeeded, so the print window never opens with an empty
    // document left by a failure.
    FPrintProc(document);
    return true;
}

// Replaces the characters Windows forbids in file names. Company "A/B" and year "2025" give
// "Zasady rachunkowosci A_B 2025.pdf"; trimming removes the space left when there is no year.
QString TfrmKrPolicy::ProposedPdfName() const
{
    const TKrYear* year = SelectedYear();
    QString name = Format(QStringLiteral("Zasady rachunkowosci %s %s"), FCompany.ShortName, year ? year->DisplayName() : QString());
    for (QChar& c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    return name.trimmed() + QStringLiteral(".pdf");
}

bool TfrmKrPolicy::SavePdf()
{
    if (!SelectedYear() || !FAccess.CanPrintAccounts()) {
        SetStatus(KrPolicyNoPrint, true);
        return false;
    }
    if (!SavePendingText())
        return false;
    const QString file = FFileFunc(ProposedPdfName());
    // An empty name means the user cancelled, so it ends without an error message.
    if (file.isEmpty())
        return false;
    // Catches every standard exception, not just EKrError, because rendering and writing the file
    // can fail in other ways than the repository does.
    try {
        const TPrintDocument document = PrintDocument();
        TPrintReport report;
        report.Prepare(document);
        report.ExportToPdf(file);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie udało się zapisać pliku PDF: ") + KrPolicyExceptionText(e), true);
        return false;
    }
    SetStatus(QStringLiteral("Zapisano plik PDF: ") + file + u'.');
    return true;
}

// Id 0 means no history row is focused. SelectVersion saves the pending edit and loads the version
// before the first tab, with the section texts, comes forward.
bool TfrmKrPolicy::ShowHistoryVersion()
{
    const qint32 id = FocusedGridInt(FHistoryView, kphId);
    if (id == 0 || !SelectVersion(id))
        return false;
    if (auto* tabs = qobject_cast<QTabWidget*>(FTabs->Content()))
        tabs->setCurrentIndex(0);
    return true;
}

// QDialog sends accepting, rejecting and closing by Esc through here. Returning without the base
// call keeps the window open, with the typed text still in the memo.
void TfrmKrPolicy::done(int AResult)
{
    // An edited section is saved on closing; only a failed save asks whether to close without it.
    if (FTextModified && CanEditTexts() && HasSection() && !SaveSection() &&
        !FConfirm(QStringLiteral("Nie udało się zapisać zmienionej sekcji. Zamknąć okno bez zapisu?")))
        return;
    // Reached when the edit was saved, when there was none, or when the user agreed to lose it, so
    // nothing is pending any more.
    FTextModified = false;
    TAppCodeForm::done(AResult);
}
