/*
 * Runs a modal window for one company's legal form, KRS number, share capital and list of persons.
 * LoadData reads both parts from the repository into FData and FPersons and fills the fields and
 * the grid. SaveData writes the three fields back, while the person methods work through
 * FPersonEditor or the repository and then reload. A grid row is tied to its entry in FPersons by
 * the person id, which SelectedPerson looks up. SaveData, AddPerson and DeletePerson check the
 * rights in FAccess themselves, besides the disabled buttons.
 */
#include "ledger/windows/uKrCompanyDataForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "ledger/windows/uKrPersonForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// Column indexes of the persons grid; their order must match the column calls in the constructor.
enum { kpcId, kpcName, kpcRole, kpcFrom, kpcTo, kpcActive };

const QString KrCompanyDataTitle = QStringLiteral("Dane spółki");

// The position in this list doubles as the enum value, as LoadData and SaveData cast between the
// combo index and TKrLegalForm. That holds only while klfNone is 0 and the values up to klfOther
// have no gaps.
QStringList KrLegalFormCaptions()
{
    QStringList r;
    for (int k = static_cast<int>(klfNone); k <= static_cast<int>(klfOther); ++k)
        r << KrLegalFormCaption(static_cast<TKrLegalForm>(k));
    return r;
}

} // namespace

TfrmKrCompanyData::TfrmKrCompanyData(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany,
                                     const TKrAccess& AAccess)
    : TAppCodeForm(AOwner, KrCompanyDataTitle, Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Dane spółki wymagają repozytorium ksiąg."));
    // An id other than 0 means a stored person and needs the edit right; id 0 means a new one and
    // needs the add right.
    FPersonEditor = [this](TKrPerson& APerson) {
        const bool canEdit = APerson.Id != 0 ? FAccess.CanEditAccounts() : FAccess.CanAddAccounts();
        return TfrmKrPerson::Execute(FRepository, FCompany, APerson, canEdit, FAccess.UserName);
    };
    FConfirm = [](const QString& AMessage) { return Confirm(AMessage, KrCompanyDataTitle, false, QStringLiteral("Usuń")); };
    // Must be set before LoadData runs below, which calls it; a function given later through
    // SetToday counts from the next LoadData.
    FToday = [] { return Date(); };

    resize(880, 520);
    TLayoutGroup* data = AddGroup(Body(), KrCompanyDataTitle, TLayoutDirection::Horizontal);
    FLegalForm = AddCombo(data, QStringLiteral("Forma prawna:"), KrLegalFormCaptions(), 270);
    FKrs = AddText(data, QStringLiteral("KRS:"), 10, 110);
    FKrs->setToolTip(QStringLiteral("Numer w Krajowym Rejestrze Sądowym - 10 cyfr; puste - jednostka spoza KRS"));
    FCapital = AddNumber(data, QStringLiteral("Kapitał zakładowy:"), 2, 130);
    FSaveButton = AddButton(data, QStringLiteral("Zapisz dane spółki"), TAppIcon::aiSave, [this] { SaveData(); });

    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Horizontal);
    FAddButton = AddButton(tools, QStringLiteral("Dodaj osobę"), TAppIcon::aiAdd, [this] { AddPerson(); });
    FEditButton = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditPerson(); });
    FDeleteButton = AddButton(tools, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeletePerson(); });
    FView = AddGrid(Body(), 220);
    FView->Table()->setToolTip(QStringLiteral("Zarząd, prokurenci i osoba prowadząca księgi (podpisy sprawozdania finansowego)"));
    SetupReadOnlyGrid(FView);
    // Carries the person id that SelectedPerson reads back from the focused row.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Imię i nazwisko"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Funkcja"), TGridValueType::String, 180);
    AddGridDateColumn(FView, QStringLiteral("Od"), 90);
    AddGridDateColumn(FView, QStringLiteral("Do"), 90);
    AddGridColumn(FView, QStringLiteral("Pełni funkcję"), TGridValueType::String, 90);
    FSearch = new TAppGridSearch(this, tools, {FView}, 200);
    FSummary = AddSummaryLabel(tools);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    BindGridActions(FView, {[this] { EditPerson(); }, [this] { DeletePerson(); }, nullptr});
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    // Comes last because it fills the widgets created above and sets the state of the buttons.
    LoadData(0);
}

void TfrmKrCompanyData::Execute(TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess)
{
    EnsureAppTheme();
    TfrmKrCompanyData form(nullptr, ARepository, ACompany, AAccess);
    form.exec();
}

// A disabled widget cannot take the focus, and LoadData disables the combo without the edit right,
// so the grid table gets it then.
QWidget* TfrmKrCompanyData::InitialFocus() { return FAccess.CanEditAccounts() ? static_cast<QWidget*>(FLegalForm) : FView->Table(); }

void TfrmKrCompanyData::LoadData(int ASelectId)
{
    // The id is taken while FPersons still matches the grid; after the reload the same index may
    // belong to another person.
    if (ASelectId == 0) {
        const int row = SelectedPerson();
        if (row >= 0)
            ASelectId = FPersons[row].Id;
    }
    FData = FRepository->GetCompanyData(FCompany.Id);
    FLegalForm->setCurrentIndex(static_cast<int>(FData.LegalForm));
    FKrs->setText(FData.Krs);
    FCapital->SetValue(FData.ShareCapital.ToDouble());

    FPersons = FRepository->GetPersons(FCompany.Id);
    // The time of day is cut off, so persons are compared with a whole day.
    const TDateTime today = DateOf(FToday());
    int board = 0;
    bool bookkeeper = false;
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FPersons.size()));
    for (int i = 0; i < FPersons.size(); ++i) {
        const TKrPerson& p = FPersons[i];
        const bool active = p.IsActiveOn(today);
        // Only persons active today count, though former ones stay listed: one active and one
        // former board member give board = 1 and the rows "tak" and "nie".
        if (active && KrPersonRoleIsBoard(p.Role))
            ++board;
        if (active && p.Role == kprBookkeeper)
            bookkeeper = true;
        SetGridValue(FView, i, kpcId, p.Id);
        SetGridValue(FView, i, kpcName, p.FullName());
        SetGridValue(FView, i, kpcRole, KrPersonRoleCaption(p.Role));
        SetGridDate(FView, i, kpcFrom, p.DateFrom);
        SetGridDate(FView, i, kpcTo, p.DateTo);
        SetGridValue(FView, i, kpcActive, active ? QStringLiteral("tak") : QStringLiteral("nie"));
    }
    FView->EndUpdate();
    // Records were filled in the order of FPersons, so the list index serves as the record index.
    // An id that is no longer in the list selects nothing here.
    if (ASelectId != 0)
        for (int i = 0; i < FPersons.size(); ++i)
            if (FPersons[i].Id == ASelectId) {
                FView->ClearSelection();
                FView->FocusRecord(i);
                FView->SelectRecord(i);
            }
    const QString summary = Format(QString::fromUtf8("Członków zarządu: %d, osoba prowadząca księgi: %s."), board,
                                   bookkeeper ? QStringLiteral("jest") : QStringLiteral("brak"));
    FSummary->setText(summary);
    FSummary->setToolTip(summary);

    const bool canEdit = FAccess.CanEditAccounts();
    for (QWidget* w : std::initializer_list<QWidget*>{FLegalForm, FKrs, FCapital})
        w->setEnabled(canEdit);
    // Called directly so that the buttons are also right when the reload moved no focus, as with
    // an empty list.
    UpdateButtons();
    if (!canEdit)
        SetStatus(FAccess.AccountsDeniedText(upEdit));
}

int TfrmKrCompanyData::SelectedPerson() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    // The row is matched by id, not by position; a missing value or an unknown id gives -1, like
    // no focus at all.
    const QVariant v = GetGridValue(FView, record, kpcId);
    if (v.isNull())
        return -1;
    for (int i = 0; i < FPersons.size(); ++i)
        if (FPersons[i].Id == v.toInt())
            return i;
    return -1;
}

void TfrmKrCompanyData::UpdateButtons()
{
    const bool selected = SelectedPerson() >= 0;
    FSaveButton->setEnabled(FAccess.CanEditAccounts());
    FAddButton->setEnabled(FAccess.CanAddAccounts());
    // Open to users without the edit right too; the default editor passes that right on to the
    // person dialog.
    FEditButton->setEnabled(selected);
    FDeleteButton->setEnabled(FAccess.CanDeleteAccounts() && selected);
}

bool TfrmKrCompanyData::SaveData()
{
    if (!FAccess.CanEditAccounts())
        return false;
    // Works on a copy, so FData keeps the loaded values when validation or saving fails, and
    // whatever has no field here is saved as it was loaded.
    TKrCompanyData d = FData;
    // Index -1 means no choice in the combo and keeps the loaded legal form.
    if (FLegalForm->currentIndex() >= 0)
        d.LegalForm = static_cast<TKrLegalForm>(FLegalForm->currentIndex());
    d.Krs = FKrs->text().trimmed();
    d.ShareCapital = FCapital->AsCurrency();
    const QString error = d.Validate();
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    try {
        FRepository->SaveCompanyData(d, FAccess.UserName);
    } catch (const std::exception& e) {
        // An exception that HandleKrError does not take care of goes on to the caller; a handled
        // one ends as a plain false.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    FData = d;
    SetStatus(QStringLiteral("Zapisano dane spółki."));
    return true;
}

bool TfrmKrCompanyData::AddPerson()
{
    if (!FAccess.CanAddAccounts())
        return false;
    TKrPerson p;
    p.CompanyId = FCompany.Id;
    p.Role = kprBoardMember;
    const bool saved = FPersonEditor(p);
    // The editor puts the new id into p; after a cancel, 0 keeps the person focused before.
    LoadData(saved ? p.Id : 0);
    if (!saved || p.Id == 0)
        return false;
    // Set after LoadData, which writes its own status text for a user who may add but not edit.
    SetStatus(QStringLiteral("Zapisano osobę ") + p.FullName() + QStringLiteral("."));
    return true;
}

bool TfrmKrCompanyData::EditPerson()
{
    const int row = SelectedPerson();
    if (row < 0) {
        SetStatus(QStringLiteral("Zaznacz osobę na liście."), true);
        return false;
    }
    TKrPerson p = FPersons[row];
    const bool saved = FPersonEditor(p);
    // Reloads after a cancel as well, so the grid shows the stored state and the same person stays
    // focused.
    LoadData(p.Id);
    return saved;
}

bool TfrmKrCompanyData::DeletePerson()
{
    const int row = SelectedPerson();
    if (!FAccess.CanDeleteAccounts() || row < 0)
        return false;
    // A copy, because LoadData below replaces FPersons and the final message still needs the name.
    const TKrPerson p = FPersons[row];
    if (!FConfirm(Format(QString::fromUtf8("Usunąć osobę %s (%s)?"), p.FullName(), KrPersonRoleCaption(p.Role))))
        return false;
    try {
        FRepository->DeletePerson(p.Id);
    } catch (const std::exception& e) {
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    LoadData(0);
    SetStatus(QStringLiteral("Usunięto osobę ") + p.FullName() + QStringLiteral("."));
    return true;
}
