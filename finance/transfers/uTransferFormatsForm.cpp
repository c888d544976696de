/*
 * Shows the file formats of bank transfers in a read-only grid and lets the user add, change,
 * view, copy or delete them. LoadFormats fills FFormats and the grid in the same order, so a grid
 * row index is also an index into FFormats, and the commands find their format through the focused
 * row. Adding, changing and copying hand a local copy to the EditFormat callback; when it reports
 * a save, the list is read again and the saved format focused. Initialize must run before the
 * window is of use, because the constructor leaves the service empty and editing off.
 */
#include "finance/transfers/uTransferFormatsForm.h"

#include "finance/transfers/uTransferFormatForm.h"
#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTransferUi.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QPushButton>

namespace {

const QString kFormatsTitle = QStringLiteral("Formaty plików przelewów");
// The values are used as grid column indexes, so their order must match the order of the
// AddGridColumn calls in the constructor.
enum TFormatColumn { fcName, fcExtension, fcEncoding, fcKind, fcActive, fcDescription };

} // namespace

TfrmTransferFormats::TfrmTransferFormats(QWidget* AOwner)
    : TAppCodeForm(AOwner, kFormatsTitle, QStringLiteral("Układ pliku dla banku definiowany mnemonikami - formaty wbudowane można skopiować i zmienić"))
{
    EnsureAppTheme();
    setWindowTitle(kFormatsTitle);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Formaty plików"));
    FView = AddGrid(group, 260);
    group->SetItemStretch(FView, 1);
    Body()->SetItemStretch(group, 1);
    SetupReadOnlyGrid(FView);
    FView->SetEmptyText(QStringLiteral("Brak formatów plików."));
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Rozszerzenie"), TGridValueType::String, 80);
    AddGridColumn(FView, QStringLiteral("Kodowanie"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Aktywny"), TGridValueType::String, 60);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 250);
    FView->SetColumnsFitted(true);
    TLayoutGroup* buttons = AddPanel(group, TLayoutDirection::Flow);
    FAdd = AddButton(buttons, QStringLiteral("Nowy"), TAppIcon::aiAdd, [this] { AddFormat(); });
    FEdit = AddButton(buttons, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditSelected(); });
    FCopy = AddButton(buttons, QStringLiteral("Kopiuj"), TAppIcon::aiDefault, [this] { CopySelected(); });
    FDelete = AddButton(buttons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteSelected(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);

    // The grid calls the same methods as the buttons but does not pass through a button's enabled
    // state, so each method repeats the checks that UpdateButtons makes.
    TAppGridActions actions;
    actions.Edit = [this] { EditSelected(); };
    actions.Insert = [this] { AddFormat(); };
    actions.Delete = [this] { DeleteSelected(); };
    BindGridActions(FView, actions);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };

    // The callback reads FService, FCompanyId and FIds when it is called, not here, so it works
    // with what Initialize sets later. Both callbacks are public members and can be replaced.
    EditFormat = [this](TTransferFileFormat& AFormat, bool AReadOnly) {
        return TfrmTransferFormat::Execute(FService, AFormat, AReadOnly, FCompanyId, FIds);
    };
    // The leading :: picks the global dialog function; without it the name would mean the member
    // being assigned here.
    Confirm = [](const QString& AQuestion) { return ::Confirm(AQuestion, kFormatsTitle, false, QStringLiteral("Usuń")); };
    setMinimumWidth(700);
    resize(900, 460);
    // Comes last because it needs the grid and the four buttons to exist; with nothing loaded yet
    // it disables them.
    UpdateButtons();
}

TfrmTransferFormats::~TfrmTransferFormats() = default;

// Blocks until the window closes. The result of exec is not used, since each command stores its
// change at once and closing has nothing left to save.
void TfrmTransferFormats::Execute(TTransferService* AService, int ACompanyId, const TTransferIds& AIds, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmTransferFormats form(QApplication::activeWindow());
    form.Initialize(AService, ACompanyId, AIds, ACanEdit);
    form.exec();
}

QWidget* TfrmTransferFormats::InitialFocus() { return FView; }

void TfrmTransferFormats::Initialize(TTransferService* AService, int ACompanyId, const TTransferIds& AIds, bool ACanEdit)
{
    FService = AService;
    FCompanyId = ACompanyId;
    FIds = AIds;
    FCanEdit = ACanEdit;
    // The four fields are set first: loading reads FService, and the button update at its end
    // reads FCanEdit. Id 0 asks for no particular row.
    LoadFormats(0);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Brak uprawnień do zmian - tylko podgląd formatów."), false);
}

// Reads the formats again, inactive ones included, and rebuilds the grid. Without a service, or
// after a failed read, the list ends up empty.
void TfrmTransferFormats::LoadFormats(int ASelectId)
{
    FFormats.clear();
    if (FService) {
        try {
            FFormats = FService->Repository()->GetFormats(false);
        } catch (const std::exception& e) {
            FFormats.clear();
            SetStatus(QStringLiteral("Nie można wczytać formatów: ") + TransferErrorText(e), true);
        }
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FFormats.size()));
    for (int i = 0; i < static_cast<int>(FFormats.size()); ++i) {
        const TTransferFileFormat& f = FFormats[i];
        SetGridValue(FView, i, fcName, f.Name);
        SetGridValue(FView, i, fcExtension, f.FileExtension);
        SetGridValue(FView, i, fcEncoding, TransferEncodingText(f.Encoding));
        SetGridValue(FView, i, fcKind, f.BuiltIn ? QStringLiteral("wbudowany") : QStringLiteral("użytkownika"));
        SetGridValue(FView, i, fcActive, f.Active ? QStringLiteral("tak") : QStringLiteral("nie"));
        SetGridValue(FView, i, fcDescription, f.Description);
    }
    FView->EndUpdate();
    // The first row is the fallback: if ASelectId is no longer in the list, SelectFormat changes
    // nothing and row 0 stays focused.
    if (!FFormats.empty())
        FView->FocusRecord(0);
    if (ASelectId != 0)
        SelectFormat(ASelectId);
    // Called directly because an empty list focuses no row here, and the buttons must still be
    // switched off.
    UpdateButtons();
}

bool TfrmTransferFormats::SelectFormat(int AId)
{
    const int i = IndexOfFormatId(FFormats, AId);
    return i >= 0 && FView->FocusRecord(i);
}

// Hands out a copy, so an edit cannot alter FFormats. AFormat is left as it was when the result is
// false.
bool TfrmTransferFormats::SelectedFormat(TTransferFileFormat& AFormat) const
{
    const int i = FView->FocusedRecordIndex();
    // FFormats is replaced before the grid gets its new row count, so the focused index can
    // briefly lie past the end: with five formats cut to four, index 4 is rejected here.
    if (i < 0 || i >= static_cast<int>(FFormats.size()))
        return false;
    AFormat = FFormats[i];
    return true;
}

void TfrmTransferFormats::UpdateButtons()
{
    TTransferFileFormat f;
    const bool focused = SelectedFormat(f);
    SetControlEnabled(FAdd, FService && FCanEdit);
    SetControlEnabled(FEdit, focused);
    // The edit button stays enabled for a built-in format or a user without rights, but its
    // caption turns to viewing, in line with the read-only flag of EditSelected.
    FEdit->setText(!FCanEdit || (focused && f.BuiltIn) ? QStringLiteral("Podgląd") : QStringLiteral("Zmień"));
    SetControlEnabled(FCopy, focused && FCanEdit);
    SetControlEnabled(FDelete, focused && FCanEdit && !f.BuiltIn);
}

QString TfrmTransferFormats::CopyName(const QString& AName) const
{
    QString name = AName + QStringLiteral(" (kopia)");
    // Counts up until the name is free among the loaded formats: for "Bank" it tries "Bank
    // (kopia)", then "Bank (kopia 2)", then "Bank (kopia 3)".
    for (int n = 2; IndexOfFormatName(FFormats, name) >= 0; ++n)
        name = Format(QStringLiteral("%s (kopia %d)"), AName, n);
    return name;
}

bool TfrmTransferFormats::AddFormat()
{
    if (!FService || !FCanEdit || !EditFormat)
        return false;
    TTransferFileFormat f = NewTransferFileFormat();
    if (!EditFormat(f, false))
        return false;
    // The callback fills in f, so its Id now points at the new row and the reload can focus it.
    LoadFormats(f.Id);
    SetStatus(QStringLiteral("Dodano format: ") + f.Name + u'.', false);
    return true;
}

bool TfrmTransferFormats::EditSelected()
{
    TTransferFileFormat f;
    if (!SelectedFormat(f) || !EditFormat)
        return false;
    const bool readOnly = !FCanEdit || f.BuiltIn;
    // A read-only view returns false whatever the callback answered, so true means that a change
    // was saved.
    if (!EditFormat(f, readOnly) || readOnly)
        return false;
    LoadFormats(f.Id);
    SetStatus(QStringLiteral("Zapisano format: ") + f.Name + u'.', false);
    return true;
}

bool TfrmTransferFormats::CopySelected()
{
    TTransferFileFormat source;
    if (!FCanEdit || !SelectedFormat(source) || !EditFormat)
        return false;
    // Built-in formats are accepted as a source; the copy is opened for editing and gets a name
    // not yet in the list.
    TTransferFileFormat copy = CopyTransferFileFormat(source, CopyName(source.Name));
    if (!EditFormat(copy, false))
        return false;
    LoadFormats(copy.Id);
    SetStatus(Format(QStringLiteral("Utworzono format %s (kopia formatu %s)."), copy.Name, source.Name), false);
    return true;
}

bool TfrmTransferFormats::DeleteSelected()
{
    TTransferFileFormat f;
    if (!FCanEdit || !SelectedFormat(f))
        return false;
    // Reached from the grid's delete action, where the disabled button does not stop the command.
    if (f.BuiltIn) {
        SetStatus(QStringLiteral("Formatu wbudowanego nie można usunąć."), true);
        return false;
    }
    // A missing Confirm callback counts as a refusal, so nothing is deleted without a question.
    if (!Confirm || !Confirm(Format(QStringLiteral("Usunąć format pliku \"%s\"?"), f.Name)))
        return false;
    try {
        // FService needs no check here: a row can be focused only if LoadFormats got it from a
        // service. The repository may still refuse, for example for a format used in exports, and
        // the reason goes to the status line.
        FService->Repository()->DeleteFormat(f.Id);
    } catch (const std::exception& e) {
        SetStatus(TransferErrorText(e), true);
        return false;
    }
    LoadFormats(0);
    SetStatus(QStringLiteral("Usunięto format: ") + f.Name + u'.', false);
    return true;
}
