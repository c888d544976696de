/*
 * Runs the payroll import window, which takes a file from reading through column mapping and a
 * trial run to saving. SetKind picks the kind of data and clears the previous file, LoadFile reads
 * the new one on a worker, and Check runs the importer without saving. ImportData then runs the
 * same importer with saving on. FChecked says whether the shown result still matches the settings
 * and mapping; changing either drops it, and ImportData checks again before it asks for
 * confirmation. FLoading mutes the control handlers while code fills the controls. Table kinds use
 * FTable with FMapping, and KEDU uses FKedu without columns.
 */
#include "payroll/import/windows/uPayrollImportForm.h"

#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "shell/uAppUserSettings.h"
#include "platform/rtl/WorkCancel.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridRecords.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The values index grid columns, so their order must match the AddGridColumn calls in the
// constructor. mcId and lcId come first and hold the row number counted from 1.
enum TMappingColumn { mcId, mcField, mcRequired, mcColumn, mcFirstValue };
enum TLineColumn { lcId, lcRow, lcPerson, lcPesel, lcAction, lcText };

const QString kImportTitle = QStringLiteral("Import z innego programu");

// Cuts at the first CR LF, so "A\r\nB" gives "A"; a text without that pair comes back whole.
QString FirstLine(const QString& AText)
{
    return AText.section(QStringLiteral("\r\n"), 0, 0);
}

} // namespace

// Builds the controls first, connects their signals next and calls SetKind last, because SetKind
// touches nearly all of them: combos, grids, tabs and buttons.
TfrmPayrollImport::TfrmPayrollImport(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                                     TDateTime AToday)
    : TAppCodeForm(AOwner, kImportTitle, ACompany.ShortName), FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    if (!FRepository)
        throw EArgumentNilException(QStringLiteral("Okno importu wymaga repozytorium kadr i płac."));
    resize(1150, 640);
    FImporter = std::make_unique<TPayrollImporter>(FRepository);
    FCanEdit = FAccess.CanEditEmployment();
    // AToday 0 means the current date. Any time part of a given value is cut off.
    FToday = AToday != 0 ? DateOf(AToday) : Date();

    // FileFunc, SaveFunc, ConfirmFunc and MessageProc hold the dialogs as replaceable functions,
    // so a caller can run the window's methods without them. False here means the choice was
    // cancelled or the file does not exist.
    FileFunc = [this](TPayrollImportKind AKind, QString& AFileName) {
        const QString filter = IsTableKind(AKind) ? QStringLiteral("Pliki CSV i Excel (*.csv *.txt *.xlsx);;Wszystkie pliki (*)")
                                                  : QStringLiteral("Pliki KEDU (*.xml);;Wszystkie pliki (*)");
        AFileName = QFileDialog::getOpenFileName(this, ImportKindCaption(AKind), QString(), filter);
        return !AFileName.isEmpty() && QFileInfo::exists(AFileName);
    };
    SaveFunc = [this](const QString& AProposed, QString& AFileName) {
        QFileDialog dialog(this, QStringLiteral("Szablon pliku do importu"), QString(), QStringLiteral("Pliki CSV (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets one, so "osoby" is saved as "osoby.csv".
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(AProposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        AFileName = dialog.selectedFiles().first();
        return true;
    };
    ConfirmFunc = [](const QString& AMessage) { return Confirm(AMessage, kImportTitle, false, QStringLiteral("Importuj")); };
    MessageProc = [](const QString& AMessage) { ShowInformation(AMessage, kImportTitle); };

    TLayoutGroup* data = AddGroup(Body(), QStringLiteral("Dane do importu"));
    // The combo lists the kinds in enum order from 0 to pikKedu, so an item's index is the kind's
    // value. SetKind and the combo's handler cast between the two, and a kind placed after pikKedu
    // would not be listed.
    QStringList kinds;
    for (int k = 0; k <= int(pikKedu); ++k)
        kinds << ImportKindCaption(TPayrollImportKind(k));
    FKindCombo = AddCombo(data, QStringLiteral("Rodzaj danych:"), kinds, 420);
    FDescription = AddLabel(data, QString(), true);
    FDescription->setWordWrap(true);
    TLayoutGroup* fileRow = AddPanel(data, TLayoutDirection::Horizontal);
    FFileEdit = AddText(fileRow, QStringLiteral("Plik:"), 0, 520);
    FFileEdit->setReadOnly(true);
    FFileButton = AddButton(fileRow, QStringLiteral("Wybierz plik..."), TAppIcon::aiFolder, [this] { SelectFile(); });
    FTemplateButton = AddButton(fileRow, QStringLiteral("Zapisz szablon..."), TAppIcon::aiSave, [this] { SaveTemplate(); });
    FTemplateButton->setToolTip(QStringLiteral("Plik CSV z nazwami kolumn i przykładem - do wypełnienia w Excelu (zapis jako CSV albo XLSX)"));
    TLayoutGroup* settingsRow = AddPanel(data, TLayoutDirection::Flow);
    FTransitionEdit = AddDate(settingsRow, QStringLiteral("Dzień przejścia do programu:"));
    FTransitionEdit->setToolTip(QStringLiteral("Pierwszy dzień rozliczeń w programie (pierwszy dzień miesiąca): umowy trwające - listy płac od "
                                               "tego dnia, dane roku przejścia - sumy do dnia przed nim"));
    FUpdateCheck = AddCheck(settingsRow, QStringLiteral("Zmień dane osób z kartoteki na dane z pliku"));
    FUpdateCheck->setToolTip(QStringLiteral("Bez zaznaczenia osoby z kartoteki (PESEL) zostają bez zmian, a z pliku dochodzą tylko ich umowy i miesiące"));
    FCheckButton = AddButton(settingsRow, QStringLiteral("Sprawdź plik"), TAppIcon::aiVerify, [this] { Check(); });

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    FTabs = qobject_cast<QTabWidget*>(tabs->Content());
    TLayoutGroup* mapping = AddGroup(tabs, QStringLiteral("Kolumny pliku"));
    FMappingTab = mapping;
    FMappingView = AddKeyedListGrid(this, mapping, 220);
    AddGridColumn(FMappingView, QStringLiteral("Pole programu"), TGridValueType::String, 300);
    AddGridColumn(FMappingView, QStringLiteral("Wymagane"), TGridValueType::String, 80);
    AddGridColumn(FMappingView, QStringLiteral("Kolumna pliku"), TGridValueType::String, 280);
    AddGridColumn(FMappingView, QStringLiteral("Wartość w pierwszym wierszu"), TGridValueType::String, 300);
    // Moving through the grid reloads the combo with the focused field's column. Rows are first
    // written by SetKind at the end of the constructor, when FColumnCombo already exists.
    FMappingView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { FillColumnCombo(); };
    TLayoutGroup* columnRow = AddPanel(mapping, TLayoutDirection::Flow);
    FColumnCombo = AddCombo(columnRow, QStringLiteral("Kolumna pliku zaznaczonego pola:"), {}, 420);
    FAutoButton = AddButton(columnRow, QStringLiteral("Rozpoznaj kolumny z nagłówków"), TAppIcon::aiRefresh, [this] { AutoColumns(); });
    FAutoButton->setToolTip(QStringLiteral("Kolumny pól od nowa według nagłówków pliku - zamiast kolumn zapamiętanych przy poprzednim imporcie "
                                           "pliku z tymi samymi nagłówkami"));
    FMappingInfo = AddLabel(mapping, QString(), true);
    FMappingInfo->setWordWrap(true);

    TLayoutGroup* lines = AddGroup(tabs, QStringLiteral("Wynik sprawdzenia"));
    FLinesTab = lines;
    FLinesView = AddKeyedListGrid(this, lines, 220);
    AddGridColumn(FLinesView, QStringLiteral("Wiersz"), TGridValueType::Integer, 60);
    AddGridColumn(FLinesView, QStringLiteral("Pracownik"), TGridValueType::String, 200);
    AddGridColumn(FLinesView, QStringLiteral("PESEL"), TGridValueType::String, 100);
    AddGridColumn(FLinesView, QStringLiteral("Działanie"), TGridValueType::String, 80);
    AddGridColumn(FLinesView, QStringLiteral("Opis"), TGridValueType::String, 560);
    FSummary = AddSummaryLabel(lines);

    FImportButton = AddFooterButton(QStringLiteral("Importuj"), TAppIcon::aiDownload, [this] { ImportData(); });
    // The window closes with mrOk if any import in this session was saved, even when another file
    // was loaded afterwards.
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { done(FImported ? mrOk : mrCancel); });

    // The transition day starts as the first day of the current month, so 17 March gives 1 March.
    // The signals are connected only below, and setting this value does not reach SettingsChanged.
    FLoading = true;
    int year = 0, month = 0, day = 0;
    DecodeDate(FToday, year, month, day);
    SetDateEditValue(FTransitionEdit, EncodeDate(year, month, 1));
    FLoading = false;
    connect(FTransitionEdit, &TDateEdit::DateChanged, this, [this] { SettingsChanged(); });
    connect(FUpdateCheck, &QCheckBox::toggled, this, [this] { SettingsChanged(); });
    connect(FKindCombo, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (!FLoading && AIndex >= 0)
            SetKind(TPayrollImportKind(AIndex));
    });
    // Item 0 of the combo is "no column", so item 3 stands for file column 2 and item 0 for -1.
    // With no field focused SelectedField gives -1, which SetColumn refuses.
    connect(FColumnCombo, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (!FLoading && AIndex >= 0)
            SetColumn(SelectedField(), AIndex - 1);
    });
    // Without the edit right a file can still be loaded and checked; UpdateButtons keeps the
    // import button off and ImportData refuses as well.
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko sprawdzenie pliku - import wymaga prawa zmian umów o pracę."));
    SetKind(pikEmployees);
}

TfrmPayrollImport::~TfrmPayrollImport() = default;

// Reports whether anything was imported, so the caller knows that its data may have changed.
bool TfrmPayrollImport::Execute(TPayrollRepository& ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess)
{
    TfrmPayrollImport form(nullptr, &ARepository, ACompany, AAccess);
    form.exec();
    return form.Imported();
}

QWidget* TfrmPayrollImport::InitialFocus() { return FKindCombo; }

// Read from the controls at each run, so the check and the save each use what the window shows at
// that moment. LoadFile has to set FFileName before it calls Check for the name to be included.
TPayrollImportSettings TfrmPayrollImport::Settings() const
{
    return {FCompany.Id, DateEditValue(FTransitionEdit), FUpdateCheck->isChecked(), FFileName};
}

// Switching the kind drops the loaded file, its mapping and its result, because none of them fits
// another kind. FKind is set first, as ForgetFile takes the field list from it.
void TfrmPayrollImport::SetKind(TPayrollImportKind AKind)
{
    FKind = AKind;
    // When the kind is set from code, changing the combo would call SetKind a second time through
    // its handler; the flag stops that.
    FLoading = true;
    FKindCombo->setCurrentIndex(int(AKind));
    FLoading = false;
    FDescription->setText(ImportKindDescription(AKind));
    const bool table = IsTableKind(AKind);
    FTemplateButton->setEnabled(table);
    // The transition day applies to employees and openings only, and updating people already on
    // file to employees and KEDU only. The other kinds show these controls disabled.
    FTransitionEdit->setEnabled(AKind == pikEmployees || AKind == pikOpenings);
    FUpdateCheck->setEnabled(AKind == pikEmployees || AKind == pikKedu);
    FColumnCombo->setEnabled(table);
    FAutoButton->setEnabled(table);
    ForgetFile();
    FTabs->setCurrentWidget(table ? FMappingTab : FLinesTab);
    UpdateButtons();
}

// Keeps the file and its mapping but withdraws the check, since the result was worked out with the
// old settings. The status asks for a new check only if there was one to withdraw.
void TfrmPayrollImport::SettingsChanged()
{
    if (FLoading)
        return;
    if (FChecked) {
        FChecked = false;
        SetStatus(QStringLiteral("Zmieniono ustawienia importu - sprawdź plik ponownie."));
    }
    UpdateButtons();
}

// Resets the data before redrawing: the fields and an all -1 mapping of equal length must be in
// place for FillMapping, and the empty result for FillLines.
void TfrmPayrollImport::ForgetFile()
{
    FFileName.clear();
    FTable = {};
    FKedu = {};
    FLoaded = false;
    FChecked = false;
    FResult = {};
    FRemembered = false;
    FFields = TPayrollImportFields::ForKind(FKind);
    FMapping = TPayrollImportMapping(FFields.size(), -1);
    FFileEdit->clear();
    FillMapping();
    FillLines();
    FMappingInfo->setText(MappingInfo());
}

bool TfrmPayrollImport::SelectFile()
{
    QString name;
    if (!FileFunc || !FileFunc(FKind, name))
        return false;
    return LoadFile(name);
}

// Returns the outcome of Check, not of reading. With a required column unmapped it returns false,
// yet the file stays loaded and the user can set the column and check again.
bool TfrmPayrollImport::LoadFile(const QString& AFileName)
{
    // Done before reading, so a failed or stopped load leaves the window with no file rather than
    // with the previous one.
    ForgetFile();
    try {
        // A big workbook takes a while: it is read on a worker, the window stays painted and can stop it.
        TPayrollTableFile table;
        TPayrollKeduFile kedu;
        const bool tableKind = IsTableKind(FKind);
        // ReadTableFunc, when set, replaces the standard reader for table kinds; KEDU files do not
        // go through it.
        const TPayrollImportReadFunc read = ReadTableFunc ? ReadTableFunc : TPayrollImportReadFunc(&TPayrollTableFile::LoadFromFile);
        // The worker fills only the local table and kedu. They are moved into the fields after Run
        // returns, so the window's handlers do not see half-read data while it keeps painting.
        TAppBackgroundWork::Run(
            kImportTitle, [&](const TAppWorkProgress&) {
                if (tableKind)
                    table = read(AFileName);
                else
                    kedu = TPayrollKeduFile::LoadFromFile(AFileName);
                // A stop requested during the read also discards data that was read to the end,
                // because the exception skips the moves below.
                if (WorkCancelRequested())
                    throw EPayrollTableCancelled(QStringLiteral("Przerwano wczytywanie pliku %1.").arg(QFileInfo(AFileName).fileName()));
            },
            Format(QStringLiteral("Wczytywanie pliku %s..."), QFileInfo(AFileName).fileName()), QString(), true);
        FTable = std::move(table);
        FKedu = std::move(kedu);
    } catch (const EPayrollTableError& e) {
        SetStatus(e.Message(), true);
        UpdateButtons();
        return false;
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        UpdateButtons();
        return false;
    } catch (const EStreamError& e) {
        SetStatus(e.Message(), true);
        UpdateButtons();
        return false;
    }
    FFileName = AFileName;
    FFileEdit->setText(AFileName);
    FLoaded = true;
    if (IsTableKind(FKind)) {
        // Columns remembered for the same headers win over recognition by header names. When
        // RecallColumns returns false, AutoMap replaces the whole mapping.
        const QString stored = ReadAppUserSetting(TPayrollImportFields::ColumnsKey(FKind), QString());
        FRemembered = TPayrollImportFields::RecallColumns(stored, FKind, FTable.Headers, FMapping);
        if (!FRemembered)
            FMapping = TPayrollImportFields::AutoMap(FKind, FTable.Headers);
        FillMapping();
        SelectField(0);
    }
    FMappingInfo->setText(MappingInfo());
    UpdateButtons();
    return Check();
}

// Only table kinds have a template, as KEDU has no columns to list. A cancelled dialog returns
// false and leaves the status as it was.
bool TfrmPayrollImport::SaveTemplate()
{
    if (!IsTableKind(FKind))
        return false;
    QString name;
    if (!SaveFunc || !SaveFunc(ImportTemplateFileName(FKind), name))
        return false;
    try {
        TPayrollImportFields::SaveTemplate(FKind, name);
    } catch (const EPayrollTableError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const EStreamError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    SetStatus(QStringLiteral("Zapisano szablon ") + QFileInfo(name).fileName() + QStringLiteral(" - wypełnij go i wczytaj („Wybierz plik...”)."));
    return true;
}

// Replaces the mapping, including columns set by hand. The stored columns stay as they are until
// an import is saved, and the user has to start the new check.
bool TfrmPayrollImport::AutoColumns()
{
    if (!IsTableKind(FKind) || !FLoaded)
        return false;
    FMapping = TPayrollImportFields::AutoMap(FKind, FTable.Headers);
    FRemembered = false;
    FChecked = false;
    FillMapping();
    FMappingInfo->setText(MappingInfo());
    UpdateButtons();
    FTabs->setCurrentWidget(FMappingTab);
    SetStatus(QStringLiteral("Kolumny rozpoznane z nagłówków pliku - sprawdź plik ponownie."));
    return true;
}

// The range test matters while the kind changes: FFields is already the new list but the grid
// still has the old rows. With row 12 focused and only 8 new fields, the answer is -1.
int TfrmPayrollImport::SelectedField() const
{
    const int row = FocusedGridRow(FMappingView);
    return row >= 0 && row < FFields.size() ? row : -1;
}

bool TfrmPayrollImport::SelectField(int AField)
{
    if (AField < 0 || AField >= FFields.size() || !FMappingView->FocusRecord(AField))
        return false;
    FillColumnCombo();
    return true;
}

// An AColumn of -1 leaves the field without a column. Fields and columns outside the current lists
// are refused and change nothing.
bool TfrmPayrollImport::SetColumn(int AField, int AColumn)
{
    if (!IsTableKind(FKind) || AField < 0 || AField >= FMapping.size() || AColumn < -1 || AColumn >= FTable.Headers.size())
        return false;
    // A file column feeds at most one field, so it is first taken from whichever field had it.
    // With the mapping 0, 2, 1, giving column 2 to field 0 results in 2, -1, 1.
    if (AColumn >= 0)
        for (int& c : FMapping)
            if (c == AColumn)
                c = -1;
    FMapping[AField] = AColumn;
    FChecked = false;
    FillMapping();
    SelectField(AField);
    UpdateButtons();
    return true;
}

// The check and the save share this path and differ only in ASave, so the preview follows the same
// route as the real import.
TPayrollImportResult TfrmPayrollImport::RunImport(bool ASave)
{
    if (IsTableKind(FKind))
        return FImporter->Run(FKind, FTable, FMapping, Settings(), FAccess.UserName, ASave);
    return FImporter->RunKedu(FKedu, Settings(), FAccess.UserName, ASave);
}

// A trial run that fills FResult without saving. Missing required columns stop it before the
// importer is called and bring up the mapping tab, where they can be set.
bool TfrmPayrollImport::Check()
{
    if (!FLoaded) {
        SetStatus(QStringLiteral("Wybierz plik do importu."), true);
        return false;
    }
    if (IsTableKind(FKind)) {
        const QStringList missing = TPayrollImportFields::MissingRequired(FKind, FMapping);
        if (!missing.isEmpty()) {
            FTabs->setCurrentWidget(FMappingTab);
            SetStatus(QStringLiteral("Wskaż kolumny pliku: ") + missing.join(QStringLiteral(", ")) + u'.', true);
            return false;
        }
    }
    if (!TryImport(false))
        return false;
    FChecked = true;
    ShowResult();
    return true;
}

// Goes through the edit right, a valid check, something to save and the user's consent, in that
// order; each can end it before anything is written.
bool TfrmPayrollImport::ImportData()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Import wymaga prawa zmian umów o pracę."), true);
        return false;
    }
    if (!FChecked && !Check())
        return false;
    // KEDU is exempt from this test, so such a file goes on to the confirmation even when no
    // change is counted.
    if (FResult.Changes() == 0 && FKind != pikKedu) {
        SetStatus(QStringLiteral("W pliku nie ma danych do zapisania (wszystkie pozycje bez zmian albo z błędami)."), true);
        return false;
    }
    QString question = QStringLiteral("Zapisać dane z pliku: nowe %1, zmiany %2?").arg(FResult.Count(piaNew)).arg(FResult.Count(piaUpdate));
    if (FResult.HasErrors())
        question += QStringLiteral("\r\nPozycje z błędami (%1) zostaną pominięte - po poprawie pliku można go wczytać ponownie.")
                        .arg(FResult.Count(piaError));
    if (!ConfirmFunc || !ConfirmFunc(question))
        return false;
    // The importer runs again in full with saving on, and its result replaces the checked one. If
    // it fails, FResult and FChecked stay, so the user can retry without a new check.
    if (!TryImport(true))
        return false;
    FImported = true;
    // The check described the data before the save, so importing the same file again starts with a
    // new one.
    FChecked = false;
    // Columns are remembered only after a successful save, so a mapping that was merely tried out
    // is not kept. The key is the one LoadFile reads.
    if (IsTableKind(FKind) && !FTable.Headers.isEmpty()) {
        const QString key = TPayrollImportFields::ColumnsKey(FKind);
        WriteAppUserSetting(key, TPayrollImportFields::RememberColumns(ReadAppUserSetting(key, QString()), FKind, FTable.Headers, FMapping));
    }
    ShowResult();
    if (MessageProc)
        MessageProc(FResult.Text());
    return true;
}

// An EPayrollError becomes a status message and FResult keeps its earlier value, as the assignment
// does not take place. Other exceptions pass through to the caller.
bool TfrmPayrollImport::TryImport(bool ASave)
{
    try {
        FResult = RunImport(ASave);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    return true;
}

void TfrmPayrollImport::ShowResult()
{
    FillLines();
    FTabs->setCurrentWidget(FLinesTab);
    SetStatus(FirstLine(FResult.Text()), FResult.HasErrors());
    UpdateButtons();
}

// Numbers columns from 1 for the user, so column 0 headed "PESEL" reads "1: PESEL". An unmapped
// field, -1, gives an empty text.
QString TfrmPayrollImport::ColumnText(int AColumn) const
{
    if (AColumn < 0 || AColumn >= FTable.Headers.size())
        return {};
    return QStringLiteral("%1: %2").arg(AColumn + 1).arg(FTable.Headers[AColumn]);
}

void TfrmPayrollImport::FillMapping()
{
    // The focused row is noted before the row count is set and restored afterwards, so that a
    // refill after SetColumn does not lose the user's place.
    const int focused = SelectedField();
    FMappingView->BeginUpdate();
    SetGridRowCount(FMappingView, int(FFields.size()));
    for (int f = 0; f < FFields.size(); ++f) {
        const int column = f < FMapping.size() ? FMapping[f] : -1;
        SetGridValue(FMappingView, f, mcId, f + 1);
        SetGridValue(FMappingView, f, mcField, FFields[f].Caption);
        SetGridValue(FMappingView, f, mcRequired, FFields[f].Required ? QStringLiteral("tak") : QString());
        SetGridValue(FMappingView, f, mcColumn, ColumnText(column));
        // A file with headers but no data rows has no first value to show, so the row count is
        // tested before the cell is read.
        SetGridValue(FMappingView, f, mcFirstValue, column >= 0 && FTable.RowCount() > 0 ? FTable.Cell(0, column) : QString());
    }
    FMappingView->EndUpdate();
    if (focused >= 0)
        FMappingView->FocusRecord(focused);
    FillColumnCombo();
}

// Refilling changes the combo's index, which would call SetColumn and withdraw the check, so
// FLoading is on meanwhile. It is a plain flag cleared at the end: a caller that had set it would
// find it off after this call.
void TfrmPayrollImport::FillColumnCombo()
{
    FLoading = true;
    FColumnCombo->clear();
    QStringList items{QStringLiteral("(bez kolumny)")};
    for (int c = 0; c < FTable.Headers.size(); ++c)
        items << ColumnText(c);
    FColumnCombo->addItems(items);
    const int field = SelectedField();
    // Shifted by one for the "no column" item: column 2 selects item 3 and -1 selects item 0. With
    // no field focused nothing is selected.
    FColumnCombo->setCurrentIndex(field >= 0 && field < FMapping.size() ? FMapping[field] + 1 : -1);
    FLoading = false;
}

void TfrmPayrollImport::FillLines()
{
    FLinesView->BeginUpdate();
    SetGridRowCount(FLinesView, int(FResult.Lines.size()));
    for (int i = 0; i < FResult.Lines.size(); ++i) {
        const TPayrollImportLine& l = FResult.Lines[i];
        SetGridValue(FLinesView, i, lcId, i + 1);
        SetGridValue(FLinesView, i, lcRow, l.Row);
        SetGridValue(FLinesView, i, lcPerson, l.PersonName);
        SetGridValue(FLinesView, i, lcPesel, l.Pesel);
        SetGridValue(FLinesView, i, lcAction, ImportActionText(l.Action));
        SetGridValue(FLinesView, i, lcText, l.Text);
    }
    FLinesView->EndUpdate();
    FSummary->setText(SummaryText());
}

QString TfrmPayrollImport::SummaryText() const
{
    return FResult.Lines.isEmpty() ? QStringLiteral("Wybierz plik i sprawdź go przed importem.") : FResult.Text();
}

// The order of the tests matters: KEDU has no columns at all, and how they were found can only be
// told once a table is loaded.
QString TfrmPayrollImport::MappingInfo() const
{
    if (!IsTableKind(FKind))
        return QStringLiteral("Plik KEDU - bez kolumn (dokumenty ZUS według ich bloków).");
    if (!FLoaded)
        return QStringLiteral("Kolumny pól według nagłówków pliku (pierwszy wiersz) - po wczytaniu pliku.");
    if (FRemembered)
        return QStringLiteral("Kolumny jak przy poprzednim imporcie pliku z tymi samymi nagłówkami.");
    return QStringLiteral("Kolumny rozpoznane z nagłówków pliku - sprawdź pola bez kolumny.");
}

// The import button does not wait for a check, because ImportData runs a missing one itself.
void TfrmPayrollImport::UpdateButtons()
{
    FCheckButton->setEnabled(FLoaded);
    FImportButton->setEnabled(FCanEdit && FLoaded);
}
