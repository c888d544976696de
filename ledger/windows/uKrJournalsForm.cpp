/*
 * Builds the list of a company's partial journals and the dialog that edits one of them. The list
 * keeps the loaded rows in FRows and mirrors them in the grid; its actions find the selected row,
 * pass a copy of the journal to FEditor or ask FConfirm, and then reload. The dialog edits through
 * its controls and replaces its own journal only after the repository has accepted the save.
 * Ledger errors during saving and deleting end up in the status line and leave the window open,
 * while other exceptions travel on.
 */
#include "ledger/windows/uKrJournalsForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// These are grid column indexes, so their order must match the order of the AddGridColumn calls in
// the TfrmKrJournals constructor.
enum { kjcId, kjcCode, kjcName, kjcKind, kjcPattern, kjcActive, kjcDocuments };

QString KrJournalsSubtitle(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

// The dialog uses an item's index directly as the journal kind, both when filling the list and
// when saving. This needs kinds numbered from zero without gaps, starting at kjkPurchase.
QStringList KrJournalKindCaptions()
{
    QStringList r;
    for (int k = static_cast<int>(kjkPurchase); k <= static_cast<int>(kjkClosing); ++k)
        r << KrJournalKindCaption(static_cast<TKrJournalKind>(k));
    return r;
}

const QString KrJournalsReadOnlyNotice =
    QStringLiteral("Tylko podgląd: zmiana dzienników wymaga prawa do ustawień księgi (funkcja KR_ACCOUNTS).");

} // namespace

TfrmKrJournal::TfrmKrJournal(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                             const TKrJournal& AJournal, const QString& AUserName, bool ACanEdit)
    : TAppCodeForm(AOwner,
                   AJournal.Id == 0 ? QStringLiteral("Nowy dziennik częściowy") : QStringLiteral("Dziennik ") + AJournal.Code,
                   KrJournalsSubtitle(ACompany)),
      FRepository(ARepository), FJournal(AJournal), FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno dziennika wymaga repozytorium dziennika."));
    resize(600, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Dziennik częściowy"));
    TLayoutGroup* top = AddPanel(group, TLayoutDirection::Horizontal);
    FCode = AddText(top, QStringLiteral("Skrót:"), 10, 100);
    FKind = AddCombo(top, QStringLiteral("Rodzaj:"), KrJournalKindCaptions(), 200);
    FName = AddText(group, QStringLiteral("Nazwa:"), 100);
    FPattern = AddText(group, QStringLiteral("Wzór numeru:"), 50);
    FExample = AddLabel(group, QString(), true);
    FActive = AddCheck(group, QStringLiteral("Aktywny (dostępny dla nowych dokumentów)"));
    AddLabel(Body(),
             QStringLiteral("Wzór numeru: {KOD} - skrót dziennika, {NR} - kolejny numer w roku obrotowym (wymagany), "
                            "{RRRR} / {RR} - rok, {MM} - miesiąc daty księgowania. Dziennik bilansu otwarcia księguje w "
                            "okresie BO, dziennik zamknięcia roku - w okresie zamknięcia."),
             true);
    // The footer runs Save, whose result tells whether the journal was stored; a failed save
    // returns false and leaves what the user typed in the controls.
    AddEntryFooter(FCanEdit, [this] { return Save(); });
    FCode->setText(FJournal.Code);
    FKind->setCurrentIndex(static_cast<int>(FJournal.Kind));
    FName->setText(FJournal.Name);
    FPattern->setText(FJournal.NumberPattern);
    FActive->setChecked(FJournal.Active);
    for (QWidget* w : {static_cast<QWidget*>(FCode), static_cast<QWidget*>(FKind), static_cast<QWidget*>(FName),
                       static_cast<QWidget*>(FPattern), static_cast<QWidget*>(FActive)})
        w->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(KrJournalsReadOnlyNotice);
    // Connected after the controls are filled, so the initial texts do not trigger recalculation
    // one by one; the single call below produces the first example. The kind has no connection
    // because the example does not depend on it.
    connect(FPattern, &QLineEdit::textChanged, this, [this] { UpdateExample(); });
    connect(FCode, &QLineEdit::textChanged, this, [this] { UpdateExample(); });
    UpdateExample();
}

bool TfrmKrJournal::Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, TKrJournal& AJournal,
                            const QString& AUserName, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrJournal form(nullptr, ARepository, ACompany, AJournal, AUserName, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    // The caller's journal is overwritten only after an accepted dialog; on cancel it keeps its
    // former values.
    AJournal = form.FJournal;
    return true;
}

// Runs on each change of the code or pattern. An invalid pattern shows its validation message in
// place of the example and never reaches FormatJournalNumber. The example uses number 1 and
// today's date, and a code typed as " zk " enters it as "ZK".
void TfrmKrJournal::UpdateExample()
{
    const QString error = ValidateNumberPattern(FPattern->text());
    if (!error.isEmpty()) {
        FExample->setText(error);
        return;
    }
    FExample->setText(QStringLiteral("Przykład: ") +
                      FormatJournalNumber(FPattern->text(), FCode->text().trimmed().toUpper(), 1, Date()));
}

bool TfrmKrJournal::Save()
{
    if (!FCanEdit)
        return false;
    // Starting from the stored journal keeps the fields that have no control here, such as Id.
    // Working on a copy means a rejected save leaves FJournal untouched.
    TKrJournal j = FJournal;
    j.Code = FCode->text();
    j.Name = FName->text();
    j.NumberPattern = FPattern->text();
    // With no item selected the index is -1, which is not a kind, so the previous kind stays.
    if (FKind->currentIndex() >= 0)
        j.Kind = static_cast<TKrJournalKind>(FKind->currentIndex());
    j.Active = FActive->isChecked();
    try {
        FRepository->SaveJournal(j, FUserName);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // Execute hands FJournal back to its caller, so it must take over the journal only once the
    // repository call has returned without an exception.
    FJournal = j;
    return true;
}

TfrmKrJournals::TfrmKrJournals(QWidget* AOwner, TKrJournalRepository* ARepository, const TCompany& ACompany,
                               const TKrJournalAccess& AAccess)
    : TAppCodeForm(AOwner, QStringLiteral("Dzienniki częściowe"), KrJournalsSubtitle(ACompany)), FRepository(ARepository),
      FCompany(ACompany), FAccess(AAccess), FCanEdit(AAccess.CanEditJournals())
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Lista dzienników wymaga repozytorium dziennika."));
    // Both callbacks are defaults that SetEditor and SetConfirm can replace, which lets the add,
    // edit and delete paths run without opening a dialog. The editor receives FCanEdit, so a
    // viewer gets the same dialog with its controls disabled.
    FEditor = [this](TKrJournal& AJournal) {
        return TfrmKrJournal::Execute(FRepository, FCompany, AJournal, FAccess.UserName, FCanEdit);
    };
    FConfirm = [](const QString& AMessage) {
        return Confirm(AMessage, QStringLiteral("Dzienniki częściowe"), false, QStringLiteral("Usuń"));
    };
    // A viewer finds the journals as they are; who may write gets the standard ones on first use.
    if (FAccess.CanAddDocuments() || FAccess.CanEditJournals())
        FRepository->EnsureDefaultJournals(FCompany.Id, FAccess.UserName);

    resize(900, 520);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddJournal(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditJournal(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteJournal(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadData(0); });
    FSummary = AddSummaryLabel(tools);
    FView = AddGrid(Body(), 300);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Skrót"), TGridValueType::String, 80);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 160);
    AddGridColumn(FView, QStringLiteral("Wzór numeru"), TGridValueType::String, 150);
    AddGridColumn(FView, QStringLiteral("Aktywny"), TGridValueType::String, 70);
    AddGridColumn(FView, QStringLiteral("Dokumentów"), TGridValueType::Integer, 90);
    SetGridStretchColumn(FView, kjcName);
    FSearch = new TAppGridSearch(this, tools, {FView}, 200);
    // Moving the focus changes which journal the buttons act on. The handler reads the grid and
    // all three buttons, so it is set after they exist.
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { EditJournal(); }, [this] { DeleteJournal(); }, nullptr});
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    if (!FCanEdit)
        SetStatus(KrJournalsReadOnlyNotice);
    // Loading comes last: it needs the columns, the summary label and the buttons, and it should
    // see any default journals created above.
    LoadData(0);
}

void TfrmKrJournals::Execute(TKrJournalRepository* ARepository, const TCompany& ACompany, const TKrJournalAccess& AAccess)
{
    EnsureAppTheme();
    TfrmKrJournals form(nullptr, ARepository, ACompany, AAccess);
    form.exec();
}

QWidget* TfrmKrJournals::InitialFocus() { return FView->Table(); }

// Reloads the rows and restores the selection by journal id, since a row's position can change
// between loads. Zero means keeping the current journal: if row 3 holds id 17, id 17 is looked up
// again wherever it now stands. If the id is gone, this method selects nothing.
void TfrmKrJournals::LoadData(int ASelectId)
{
    // The current id has to be read before FRows is replaced, because SelectedRow matches the grid
    // against the old rows.
    if (ASelectId == 0) {
        const int row = SelectedRow();
        if (row >= 0)
            ASelectId = FRows[row].Journal.Id;
    }
    FRows = FRepository->GetJournalRows(FCompany.Id);
    int active = 0;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FRows.size()));
    for (int i = 0; i < FRows.size(); ++i) {
        const TKrJournal& j = FRows[i].Journal;
        active += j.Active ? 1 : 0;
        SetGridValue(FView, i, kjcId, j.Id);
        SetGridValue(FView, i, kjcCode, j.Code);
        SetGridValue(FView, i, kjcName, j.Name);
        SetGridValue(FView, i, kjcKind, KrJournalKindCaption(j.Kind));
        SetGridValue(FView, i, kjcPattern, j.NumberPattern);
        SetGridValue(FView, i, kjcActive, j.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
        SetGridValue(FView, i, kjcDocuments, FRows[i].DocumentCount);
    }
    FView->EndUpdate();
    for (int i = 0; i < FRows.size(); ++i)
        if (ASelectId != 0 && FRows[i].Journal.Id == ASelectId) {
            FView->ClearSelection();
            FView->FocusRecord(i);
            FView->SelectRecord(i);
        }
    const QString summary = Format(QStringLiteral("Dzienników: %d, aktywnych: %d."), static_cast<int>(FRows.size()), active);
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
    UpdateButtons();
}

// Returns an index into FRows, or -1 when nothing is focused, the id cell is null or the id is not
// among the rows. Matching by id avoids relying on the grid record and the FRows index being
// equal.
int TfrmKrJournals::SelectedRow() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    const QVariant v = GetGridValue(FView, record, kjcId);
    if (v.isNull())
        return -1;
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows[i].Journal.Id == v.toInt())
            return i;
    return -1;
}

void TfrmKrJournals::UpdateButtons()
{
    const int row = SelectedRow();
    FAddButton->setEnabled(FCanEdit);
    // Editing stays available without the right to change journals, because the dialog then serves
    // as a read-only view.
    FEditButton->setEnabled(row >= 0);
    // The row test must stand before the FRows access, as -1 is no valid index. The document count
    // is the one from the last load.
    FDeleteButton->setEnabled(FCanEdit && row >= 0 && FRows[row].DocumentCount == 0);
}

bool TfrmKrJournals::AddJournal()
{
    if (!FCanEdit)
        return false;
    TKrJournal j;
    // The initialised journal supplies the starting values for a general journal; code and name
    // are then emptied for the user to enter.
    InitKrJournal(j, FCompany.Id, kjkGeneral);
    j.Code.clear();
    j.Name.clear();
    const bool saved = FEditor(j);
    // After a save the new journal is selected through the id now held in j; after a cancel the
    // previous selection is kept.
    LoadData(saved ? j.Id : 0);
    if (!saved || j.Id == 0)
        return false;
    SetStatus(QStringLiteral("Zapisano dziennik ") + j.Code + QStringLiteral("."));
    return true;
}

bool TfrmKrJournals::EditJournal()
{
    const int row = SelectedRow();
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz dziennik na liście."), true);
        return false;
    }
    // A copy is required: the editor may change it, and LoadData below replaces FRows, which would
    // leave a reference dangling.
    TKrJournal j = FRows[row].Journal;
    const bool saved = FEditor(j);
    // The list is reloaded even after a cancelled edit, so changes stored elsewhere show up too.
    LoadData(j.Id);
    return saved;
}

bool TfrmKrJournals::DeleteJournal()
{
    const int row = SelectedRow();
    if (!FCanEdit || row < 0)
        return false;
    // Copied because the closing status message still needs the code after the reload has
    // discarded this row.
    const TKrJournal j = FRows[row].Journal;
    if (!FConfirm(Format(QStringLiteral("Usunąć dziennik %s?"), j.Code)))
        return false;
    try {
        FRepository->DeleteJournal(j.Id);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    // The old selection still names the deleted id, so the reload finds no match and selects no
    // replacement row.
    LoadData(0);
    SetStatus(QStringLiteral("Usunięto dziennik ") + j.Code + QStringLiteral("."));
    return true;
}
