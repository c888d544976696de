/*
 * Runs two windows: a register of one person's employment certificates and an editor for a single
 * certificate. The register reads its list from FCertificates, hands a certificate to FEditor and
 * reads the list again afterwards. The editor works on its own copy, FCertificate: a change of a
 * field's text is written there at once, while the number, dates, pay option and notes stay in
 * their controls until ReadEditors collects them. FLoading marks the time when the controls are
 * being filled by code, so that their events are not taken for the user's changes.
 */
#include "payroll/hr/windows/uEmploymentCertificateForm.h"

#include "payroll/hr/uEmploymentCertificatePrint.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridRecords.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QString EcfListTitle = QStringLiteral("Świadectwa pracy");
const QString EcfTitle = QStringLiteral("Świadectwo pracy");
const QString EcfNoPrint = QStringLiteral("Wydruk świadectwa wymaga prawa wydruku w kadrach i płacach.");

// The values are grid column positions and must follow the order of the AddGridColumn and
// AddGridDateColumn calls in the constructors. Position 0 is the hidden id column made with the
// grid, so the first column added there is 1. A column put in the middle has to be added in both
// places.
enum TCertificateColumn { eccId, eccNumber, eccIssued, eccFrom, eccTo, eccDelivered, eccCorrection, eccSavedBy };
enum TFieldColumn { efcId, efcPoint, efcCaption, efcValue, efcEdited };

QString OneLineText(QString AText)
{
    // The pair goes first, so one line break gives one separator: "a\r\nb" becomes "a; b".
    // Replacing the single "\n" first would leave a stray "\r" in the cell.
    return AText.replace(QStringLiteral("\r\n"), QStringLiteral("; ")).replace(QLatin1Char('\n'), QStringLiteral("; "));
}

QString EditedMark(const TCertificateField& AField)
{
    return AField.IsEdited() ? QStringLiteral("tak") : QString();
}

// Trailing blanks and line breaks go; the rest stays as typed.
QString TrimmedRight(const QString& AText)
{
    // The scan goes back from the end: "ab \n" has 4 characters, end stops at 2 and "ab" is
    // returned. A text of blanks alone brings end to 0 and gives an empty string.
    qsizetype end = AText.size();
    while (end > 0 && AText.at(end - 1).isSpace())
        --end;
    return AText.left(end);
}

} // namespace

// ---- the register ------------------------------------------------------------------------------------------

TfrmEmploymentCertificates::TfrmEmploymentCertificates(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                                       qint32 APersonId, const QString& APersonName, const TPayrollAccess& AAccess,
                                                       TDateTime AToday)
    : TEmployeeRecordsForm(AOwner, EcfListTitle, ARepository, QStringLiteral("Okno świadectw pracy wymaga repozytorium kadr i płac."),
                           ACompany, APersonId, APersonName, AAccess, AToday)
{
    resize(1000, 460);
    // The base constructor has already thrown on a null repository, so it can be used here without
    // a check.
    FCertificates = std::make_unique<TEmploymentCertificateRepository>(ARepository);
    // The function is also called without the edit right; FCanEdit then makes the editor a view.
    // The user name is passed on for the save.
    FEditor = [this](TSavedCertificate& ACertificate) {
        return TfrmEmploymentCertificate::Execute(FCertificates.get(), ACertificate, FAccess.UserName, FCanEdit, FAccess.CanPrint());
    };
    FShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    // AddRecordTools is not used here, so this row has to set the base's FAddButton, FEditButton
    // and FDeleteButton itself. UpdateButtons uses them without a null check.
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    FAddButton = AddButton(tools, QStringLiteral("Nowe świadectwo"), TAppIcon::aiAdd, [this] { NewCertificate(); });
    FAddButton->setToolTip(
        QStringLiteral("Świadectwo z danych programu - okresy, za które wydano już świadectwo, program pomija (art. 97 § 1 KP)"));
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditCertificate(); });
    FCorrectButton = AddButton(tools, QStringLiteral("Sprostowanie..."), TAppIcon::aiCopy, [this] { CorrectCertificate(); });
    FCorrectButton->setToolTip(QStringLiteral("Nowe świadectwo zamiast zaznaczonego, z jego treścią do poprawienia (art. 97 § 2¹ KP)"));
    FPreviewButton = AddButton(tools, QStringLiteral("Podgląd wydruku"), TAppIcon::aiPrint, [this] { PreviewCertificate(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteCertificate(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadCertificates(0); });

    AddRecordGrid([this] { EditCertificate(); });
    AddGridColumn(FView, QStringLiteral("Numer"), TGridValueType::String, 110);
    AddGridDateColumn(FView, QStringLiteral("Wystawione"), 95);
    AddGridDateColumn(FView, QStringLiteral("Okres od"), 95);
    AddGridDateColumn(FView, QStringLiteral("Okres do"), 95);
    AddGridDateColumn(FView, QStringLiteral("Doręczone"), 95);
    AddGridColumn(FView, QStringLiteral("Sprostowanie"), TGridValueType::String, 260);
    AddGridColumn(FView, QStringLiteral("Zapisał"), TGridValueType::String, 140);

    AddRecordsFooter(QStringLiteral("Świadectwo pracy wydaje się w dniu ustania stosunku pracy, a gdy nie jest to możliwe - w ciągu 7 "
                                    "dni (art. 97 § 1¹ KP). Pracownik może w ciągu 14 dni wystąpić o sprostowanie - sprostowanie to "
                                    "nowe świadectwo (art. 97 § 2¹ KP)."));
    // Loading comes last, as it writes to the grid, the buttons and the summary label created
    // above.
    LoadCertificates(0);
}

TfrmEmploymentCertificates::~TfrmEmploymentCertificates() = default;

void TfrmEmploymentCertificates::Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                                         const QString& APersonName, const TPayrollAccess& AAccess)
{
    EnsureAppTheme();
    TfrmEmploymentCertificates form(nullptr, ARepository, ACompany, APersonId, APersonName, AAccess);
    form.exec();
}

void TfrmEmploymentCertificates::LoadCertificates(qint32 ASelectId)
{
    // The list is limited to this company and this person. The function fills every column but
    // eccId, which ShowRecords leaves to the grid helper.
    ShowRecords(ASelectId, FCertificates->GetCertificates(FCompany.Id, FPersonId), [this](int i, const TSavedCertificate& c) {
        SetGridValue(FView, i, eccNumber, c.Number);
        SetGridDate(FView, i, eccIssued, c.IssueDate);
        SetGridDate(FView, i, eccFrom, c.FirstDay());
        SetGridDate(FView, i, eccTo, c.LastDay());
        SetGridDate(FView, i, eccDelivered, c.DeliveryDate);
        SetGridValue(FView, i, eccCorrection, c.CorrectionText());
        SetGridValue(FView, i, eccSavedBy, c.ModifiedBy);
    });
    // ShowRecords has replaced FItems by now; a count taken before it would be that of the
    // previous list.
    FSummary->setText(Format(QStringLiteral("Świadectw pracy: %d."), int(FItems.size())));
}

// Each button follows the rights its action needs, on top of a focused row where the action works
// on one. With a row focused but neither the edit nor the print right, "Edytuj" alone of these
// five stays enabled, for viewing. Deleting takes two rights, to edit and to delete. The methods
// behind the buttons test the rights again, so a direct call is refused too.
void TfrmEmploymentCertificates::UpdateButtons()
{
    const bool selected = SelectedIndex() != -1;
    FAddButton->setEnabled(FCanEdit);
    FEditButton->setEnabled(selected);
    FCorrectButton->setEnabled(FCanEdit && selected);
    FPreviewButton->setEnabled(selected && FAccess.CanPrint());
    FDeleteButton->setEnabled(FCanEdit && FAccess.CanDeleteEmployment() && selected);
}

// Used for certificates that are not in the register yet, new ones and corrections. An accepted
// editor counts as a save when the certificate came back with an Id, since 0 means it has not been
// stored. The list is read again in both cases; after a save the new row gets the focus.
bool TfrmEmploymentCertificates::RunEditor(TSavedCertificate& ACertificate)
{
    const bool saved = FEditor(ACertificate) && ACertificate.Id != 0;
    LoadCertificates(saved ? ACertificate.Id : 0);
    return saved;
}

bool TfrmEmploymentCertificates::NewCertificate()
{
    if (!FCanEdit)
        return false;
    TSavedCertificate c;
    try {
        c = FCertificates->NewCertificate(FPersonId, FToday, false);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    if (!RunEditor(c))
        return false;
    // The number is read after the editor, which replaces c on success, so the message shows the
    // number as saved and not the one proposed.
    SetStatus(Format(QStringLiteral("Zapisano świadectwo pracy %s."), c.Number));
    return true;
}

bool TfrmEmploymentCertificates::EditCertificate()
{
    const int index = SelectedIndex();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz świadectwo na liście."), true);
        return false;
    }
    TSavedCertificate c;
    // The certificate is read from the register again, because the row in FItems is as old as the
    // last load. If it is gone, the reload takes the dead row off the list before the message is
    // shown.
    if (!FCertificates->FindCertificate(FItems[index].Id, c)) {
        LoadCertificates(0);
        SetStatus(QStringLiteral("Nie znaleziono świadectwa - mogło zostać usunięte."), true);
        return false;
    }
    // There is no test of FCanEdit on this path: the editor opens for viewing and refuses to save.
    const bool saved = FEditor(c);
    // The reload is done after a cancel as well, with the focus kept on the same certificate by
    // its Id.
    LoadCertificates(c.Id);
    return saved;
}

bool TfrmEmploymentCertificates::CorrectCertificate()
{
    const int index = SelectedIndex();
    if (!FCanEdit || index < 0)
        return false;
    // Copied before the editor runs: RunEditor reloads FItems and moves the focus, after which
    // index may point to another certificate or past the end.
    const QString corrected = FItems[index].Number;
    TSavedCertificate c;
    try {
        c = FCertificates->NewCorrection(FItems[index].Id, FToday);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    if (!RunEditor(c))
        return false;
    SetStatus(Format(QStringLiteral("Zapisano sprostowanie %s świadectwa %s."), c.Number, corrected));
    return true;
}

bool TfrmEmploymentCertificates::PreviewCertificate()
{
    const int index = SelectedIndex();
    if (index < 0)
        return false;
    if (!FAccess.CanPrint()) {
        SetStatus(EcfNoPrint, true);
        return false;
    }
    TSavedCertificate c;
    // The print is made from the certificate as stored now, so a change saved since the list was
    // loaded is on it.
    if (!FCertificates->FindCertificate(FItems[index].Id, c))
        return false;
    FShowDocument(SavedCertificatePrintDocument(c));
    return true;
}

bool TfrmEmploymentCertificates::DeleteCertificate()
{
    // This adds the delete right to the checks of DeleteFocused, which itself tests the edit right
    // and the focused row.
    if (!FAccess.CanDeleteEmployment())
        return false;
    // The three functions give the question, the delete and the closing status. The last one runs
    // after the reload and can still name the certificate, because DeleteFocused keeps its own
    // copy of the record.
    return DeleteFocused([](const TSavedCertificate& c) { return Format(QStringLiteral("Usunąć świadectwo pracy %s z rejestru?"), c.Number); },
                         [this](const TSavedCertificate& c) { FCertificates->DeleteCertificate(c.Id); },
                         [](const TSavedCertificate& c) { return Format(QStringLiteral("Usunięto świadectwo pracy %s."), c.Number); });
}

// ---- one certificate ---------------------------------------------------------------------------------------

TfrmEmploymentCertificate::TfrmEmploymentCertificate(QWidget* AOwner, TEmploymentCertificateRepository* ACertificates,
                                                     const TSavedCertificate& ACertificate, const QString& AUserName, bool ACanEdit,
                                                     bool ACanPrint)
    : TAppCodeForm(AOwner, EcfTitle, ACertificate.PersonName), FCertificates(ACertificates), FCertificate(ACertificate),
      FUserName(AUserName), FCanEdit(ACanEdit), FCanPrint(ACanPrint)
{
    if (!ACertificates)
        throw EArgumentNilException(QStringLiteral("Okno świadectwa pracy wymaga rejestru świadectw."));
    resize(1100, 620);
    FShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    TLayoutGroup* group = AddGroup(Body(), EcfTitle);
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FNumber = AddText(row, QStringLiteral("Numer:"), 50, 140);
    FIssueDate = AddDate(row, QStringLiteral("Data wystawienia:"));
    FDeliveryDate = AddDate(row, QStringLiteral("Data doręczenia:"));
    FIncludePay = AddCheck(row, QStringLiteral("Wysokość i składniki wynagrodzenia (na żądanie pracownika)"));
    FNotes = AddText(group, QStringLiteral("Uwagi (poza świadectwem):"), 500, 600);
    FInfo = AddLabel(group, QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    TLayoutGroup* contents = AddGroup(tabs, QStringLiteral("Treść"));
    TLayoutGroup* actions = AddPanel(contents, TLayoutDirection::Flow);
    FRestoreButton = AddButton(actions, QStringLiteral("Przywróć treść z programu"), TAppIcon::aiCancel, [this] { RestoreField(); });
    FRestoreButton->setToolTip(QStringLiteral("Treść zaznaczonej pozycji wyliczona z danych programu (bez zmian wpisanych ręcznie)"));
    FRecomputeButton = AddButton(actions, QStringLiteral("Przelicz z danych programu"), TAppIcon::aiRefresh, [this] { Recompute(); });
    FRecomputeButton->setToolTip(
        QStringLiteral("Pozycje z umów, nieobecności, urlopów i potrąceń na dzień wystawienia - pozycje zmienione ręcznie zostają"));
    // The hidden id of this grid is the field's index plus 1. Code that locates a row adds 1 and
    // code that reads the id takes 1 off.
    FFieldsView = AddKeyedListGrid(this, contents, 230);
    AddGridColumn(FFieldsView, QStringLiteral("Pkt"), TGridValueType::String, 45);
    AddGridColumn(FFieldsView, QStringLiteral("Pozycja wzoru"), TGridValueType::String, 380);
    AddGridColumn(FFieldsView, QStringLiteral("Treść"), TGridValueType::String, 460);
    AddGridColumn(FFieldsView, QStringLiteral("Zmiana ręczna"), TGridValueType::String, 90);
    FFieldsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        // While LoadFields fills the grid the focus may move through rows that are half written,
        // so the handler waits; LoadFields calls ShowField itself at the end.
        if (!FLoading)
            ShowField(FocusedGridInt(FFieldsView, efcId) - 1);
    };
    FValue = AddMemo(contents, QStringLiteral("Treść zaznaczonej pozycji:"), 60);

    TLayoutGroup* check = AddGroup(tabs, QStringLiteral("Do sprawdzenia"));
    AddLabel(check,
             QStringLiteral("Pola, których program nie zna albo które trzeba sprawdzić przed podpisaniem (po zmianie treści pozycji uwaga "
                            "zostaje do ponownego przeliczenia)."),
             true);
    FWarningsView = AddGrid(check, 230);
    SetupReadOnlyGrid(FWarningsView);
    AddGridColumn(FWarningsView, QStringLiteral("Lp."), TGridValueType::Integer, 45);
    AddGridColumn(FWarningsView, QStringLiteral("Uwaga"), TGridValueType::String, 900);

    FPreviewButton = AddFooterButton(QStringLiteral("Podgląd wydruku"), TAppIcon::aiPrint, [this] { Preview(); });
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        // The window closes after a successful save. A refused one leaves it open, with the reason
        // in the status line and the entered data intact.
        if (Save())
            accept();
    });
    FSaveButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    connect(FIncludePay, &QCheckBox::toggled, this, [this] {
        // ShowCertificate sets this box too. Without the test, loading a certificate with the pay
        // option on would start Recompute, which ends in ShowCertificate again.
        if (!FLoading)
            Recompute();
    });
    connect(FValue, &QPlainTextEdit::textChanged, this, [this] { ValueChanged(); });
    // All controls have to exist by now, as this call fills them and sets which are enabled.
    ShowCertificate();
    if (!FCanEdit)
        SetStatus(EmploymentViewOnlyText());
}

// ACertificate is written after an accepted window alone. The form edits a copy, so after a cancel
// the caller still has the values it passed in, whatever was typed.
bool TfrmEmploymentCertificate::Execute(TEmploymentCertificateRepository* ACertificates, TSavedCertificate& ACertificate,
                                        const QString& AUserName, bool ACanEdit, bool ACanPrint)
{
    EnsureAppTheme();
    TfrmEmploymentCertificate form(nullptr, ACertificates, ACertificate, AUserName, ACanEdit, ACanPrint);
    if (form.exec() != mrOk)
        return false;
    ACertificate = form.Certificate();
    return true;
}

QWidget* TfrmEmploymentCertificate::InitialFocus()
{
    return FNumber;
}

// Copies FCertificate into the controls and sets their enabled state; it runs at the start and
// after each successful recompute or save. What the user typed in the header controls is
// overwritten, so ReadEditors has to come first wherever that text must survive.
void TfrmEmploymentCertificate::ShowCertificate()
{
    FLoading = true;
    const TSavedCertificate& c = FCertificate;
    FNumber->setText(c.Number);
    SetDateEditValue(FIssueDate, c.IssueDate);
    SetDateEditValue(FDeliveryDate, c.DeliveryDate);
    FIncludePay->setChecked(c.IncludePay);
    FNotes->setText(c.Notes);
    // The period sentence is always there and the others depend on the certificate. An unsaved
    // correction, with Id 0 and CorrectsId set, shows the periods and the number it corrects, but
    // no "Zapisano" sentence.
    QStringList info{Format(QStringLiteral("Okresy zatrudnienia objęte świadectwem: %s."), PeriodListText(c.Periods, true))};
    if (c.CorrectsId != 0)
        info << Format(QStringLiteral("Sprostowanie świadectwa %s (art. 97 § 2¹ KP)."), c.CorrectsNumber);
    if (!c.CorrectedBy.isEmpty())
        info << Format(QStringLiteral("Świadectwo sprostowano: %s."), c.CorrectedBy);
    if (c.Id != 0)
        info << Format(QStringLiteral("Zapisano: %s, %s."), c.ModifiedBy, DateTimeToText(c.ModifiedAt));
    FInfo->setText(info.join(QLatin1Char(' ')));
    LoadFields();
    LoadWarnings();
    // FValue and FRestoreButton are not in this list: their state depends on the selected field
    // and ShowField sets it.
    for (QWidget* w : std::initializer_list<QWidget*>{FNumber, FIssueDate, FDeliveryDate, FIncludePay, FNotes, FRecomputeButton, FSaveButton})
        SetControlEnabled(w, FCanEdit);
    // Printing has its own right, so a user who may not edit can still have the preview.
    SetControlEnabled(FPreviewButton, FCanPrint);
    FLoading = false;
}

void TfrmEmploymentCertificate::LoadFields()
{
    // The flag is put back to its earlier value rather than to false, because ShowCertificate
    // calls this method in the middle of its own loading, while RestoreField calls it on its own.
    const bool loading = FLoading;
    FLoading = true;
    const TCertificateFields& fields = FCertificate.Fields;
    FFieldsView->BeginUpdate();
    SetGridRowCount(FFieldsView, static_cast<int>(fields.size()));
    for (int i = 0; i < fields.size(); ++i) {
        const TCertificateField& f = fields[i];
        SetGridValue(FFieldsView, i, efcId, i + 1);
        SetGridValue(FFieldsView, i, efcPoint, f.Point);
        SetGridValue(FFieldsView, i, efcCaption, f.Caption);
        SetGridValue(FFieldsView, i, efcValue, OneLineText(f.Value));
        SetGridValue(FFieldsView, i, efcEdited, EditedMark(f));
    }
    FFieldsView->EndUpdate();
    // The field shown before stays selected by its position if that still exists. With FFieldIndex
    // 5 and 3 fields the first one is taken; with no fields the index is -1 and ShowField clears
    // the memo.
    const int index = FFieldIndex >= 0 && FFieldIndex < fields.size() ? FFieldIndex : (fields.isEmpty() ? -1 : 0);
    if (index >= 0)
        LocateGridRow(FFieldsView, index + 1, efcId);
    FLoading = loading;
    ShowField(index);
}

void TfrmEmploymentCertificate::LoadWarnings()
{
    const QStringList& warnings = FCertificate.Warnings;
    FWarningsView->BeginUpdate();
    SetGridRowCount(FWarningsView, static_cast<int>(warnings.size()));
    for (int i = 0; i < warnings.size(); ++i) {
        // This grid has no hidden id column, so "Lp." is column 0 and the text column 1.
        SetGridValue(FWarningsView, i, 0, i + 1);
        SetGridValue(FWarningsView, i, 1, warnings[i]);
    }
    FWarningsView->EndUpdate();
}

bool TfrmEmploymentCertificate::ValidField() const
{
    return FFieldIndex >= 0 && FFieldIndex < FCertificate.Fields.size();
}

// Makes AIndex the current field and shows its text; an index outside the list, such as -1, leaves
// an empty, disabled memo. FFieldIndex has to be set first, because ValidField tests it and not
// the argument.
void TfrmEmploymentCertificate::ShowField(int AIndex)
{
    FFieldIndex = AIndex;
    const bool valid = ValidField();
    {
        // With signals on, filling the memo would call ValueChanged, which trims the text and
        // writes it back: viewing a field could then change it.
        const QSignalBlocker block(FValue);
        // Stored texts use "\r\n" and the memo uses "\n". The QString made here is a copy, so the
        // replacement does not touch the stored field.
        FValue->setPlainText(valid ? QString(FCertificate.Fields[AIndex].Value).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) : QString());
    }
    // The test of valid stands before the index is used, so Fields is not read outside its range.
    // A field with Part set is shown but cannot be edited.
    const bool editable = FCanEdit && valid && !FCertificate.Fields[AIndex].Part;
    SetControlEnabled(FValue, editable);
    SetControlEnabled(FRestoreButton, editable && FCertificate.Fields[AIndex].IsEdited());
}

// Takes each change of the memo into FCertificate straight away, so there is nothing to collect
// when another field is selected. The memo itself is not rewritten, which keeps the cursor and any
// trailing blanks while the user types.
void TfrmEmploymentCertificate::ValueChanged()
{
    if (FLoading || !ValidField() || FCertificate.Fields[FFieldIndex].Part)
        return;
    TCertificateField& f = FCertificate.Fields[FFieldIndex];
    // The opposite of the conversion in ShowField: "a\nb \n" is trimmed to "a\nb" and stored as
    // "a\r\nb", which the grid shows as "a; b".
    f.Value = TrimmedRight(FValue->toPlainText()).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    for (int row = 0; row < GridRowCount(FFieldsView); ++row)
        if (GetGridValue(FFieldsView, row, efcId).toInt() == FFieldIndex + 1) {
            SetGridValue(FFieldsView, row, efcValue, OneLineText(f.Value));
            SetGridValue(FFieldsView, row, efcEdited, EditedMark(f));
        }
    SetControlEnabled(FRestoreButton, FCanEdit && f.IsEdited());
}

bool TfrmEmploymentCertificate::SelectField(const QString& AKey)
{
    const int index = TCertificateFieldArrayHelper::IndexOf(FCertificate.Fields, AKey);
    if (index < 0)
        return false;
    LocateGridRow(FFieldsView, index + 1, efcId);
    // Called directly as well, so the field is shown even if its row had the focus already and no
    // focus change is reported.
    ShowField(index);
    return true;
}

void TfrmEmploymentCertificate::SetFieldText(const QString& AText)
{
    // Signals are not blocked here, unlike in ShowField, so the text goes through ValueChanged as
    // if typed. With no valid field, or one with Part set, it does not reach FCertificate.
    FValue->setPlainText(AText);
}

// Collects the header controls into FCertificate, in memory. The texts of the fields are not read
// here, as ValueChanged has already stored them. Recompute, Preview and Save call this before they
// use the certificate.
void TfrmEmploymentCertificate::ReadEditors()
{
    FCertificate.Number = FNumber->text().trimmed();
    FCertificate.IssueDate = DateEditValue(FIssueDate);
    FCertificate.DeliveryDate = DateEditValue(FDeliveryDate);
    FCertificate.IncludePay = FIncludePay->isChecked();
    FCertificate.Notes = FNotes->text().trimmed();
}

bool TfrmEmploymentCertificate::RestoreField()
{
    if (!FCanEdit || !ValidField() || !FCertificate.Fields[FFieldIndex].IsEdited())
        return false;
    TCertificateField& f = FCertificate.Fields[FFieldIndex];
    f.Value = f.Computed;
    // FFieldIndex is unchanged, so the same field is shown again, now with the restored text.
    // LoadFields does not alter the list of fields, so f can still be used below.
    LoadFields();
    SetStatus(Format(QStringLiteral("Przywrócono treść z programu: %s."), f.Caption));
    return true;
}

bool TfrmEmploymentCertificate::Recompute()
{
    if (!FCanEdit)
        return false;
    // Read first, so that the recompute uses the issue date and pay option now on screen, and the
    // typed number and notes are not lost when ShowCertificate fills the controls again.
    ReadEditors();
    if (FCertificate.IssueDate == 0) {
        SetStatus(QStringLiteral("Podaj dzień wystawienia świadectwa."), true);
        return false;
    }
    // The work is done on a copy: if the register throws, FCertificate keeps its fields and
    // warnings and the window goes on showing them.
    TSavedCertificate copy = FCertificate;
    try {
        FCertificates->Recompute(copy);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FCertificate = copy;
    ShowCertificate();
    // Counted after the result is taken over, so the number in the status line describes the
    // fields now in the grid.
    int edited = 0;
    for (const TCertificateField& f : FCertificate.Fields)
        edited += f.IsEdited() ? 1 : 0;
    SetStatus(Format(QStringLiteral("Przeliczono z danych programu na %s (pozycji zmienionych ręcznie: %d)."), DateToText(FCertificate.IssueDate),
                     edited));
    return true;
}

bool TfrmEmploymentCertificate::Preview()
{
    if (!FCanPrint) {
        SetStatus(EcfNoPrint, true);
        return false;
    }
    // Unlike the register's preview, this one prints the certificate as it stands in the window,
    // with changes not saved yet.
    ReadEditors();
    FShowDocument(SavedCertificatePrintDocument(FCertificate));
    return true;
}

bool TfrmEmploymentCertificate::Save()
{
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian - świadectwo tylko do podglądu."), true);
        return false;
    }
    ReadEditors();
    // As in Recompute, a refused save leaves FCertificate as it was. On success the copy is taken
    // over with what the save set in it; RunEditor later relies on its Id to tell that the
    // certificate was stored.
    TSavedCertificate copy = FCertificate;
    try {
        FCertificates->SaveCertificate(copy, FUserName);
    } catch (const EPayrollError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    FCertificate = copy;
    ShowCertificate();
    SetStatus(Format(QStringLiteral("Zapisano świadectwo pracy %s."), FCertificate.Number));
    return true;
}
