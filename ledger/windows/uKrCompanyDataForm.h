/*
 * Keeps the last loaded company data and persons beside the widgets that show them, and exposes
 * both to callers through read-only accessors. The constructor loads everything once; afterwards
 * LoadData refreshes the two together. The person editor, the confirmation and the current date
 * are replaceable functions, so the actions can run without their dialogs.
 */
#pragma once
// The company's facts the financial statements need beyond the company register: legal form, KRS
// number, share capital, and the persons who sign the statements or act as proxies.

#include "db/uCompany.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrRepository.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLineEdit;
class QPushButton;
class TAppGridSearch;
class TFilterComboBox;
class TNumberEdit;

using TKrPersonEditorFunc = std::function<bool(TKrPerson&)>;
using TKrCompanyConfirmFunc = std::function<bool(const QString&)>;
using TKrTodayFunc = std::function<TDateTime()>;

class TfrmKrCompanyData : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmKrCompanyData(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess);
    static void Execute(TKrRepository* ARepository, const TCompany& ACompany, const TKrAccess& AAccess);

    // 0 keeps the focused person.
    void LoadData(int ASelectId);
    // False without the edit right, on a validation error or on a handled repository error; FData
    // changes only on success.
    bool SaveData();
    // The index into Persons of the focused row; -1 without one.
    int SelectedPerson() const;
    // True only when the editor reports a save and the person has got an id.
    bool AddPerson();
    bool EditPerson();
    // False without the right, without a focused person, when not confirmed or on a handled error.
    bool DeletePerson();

    const TKrCompanyData& Data() const { return FData; }
    const TKrPersons& Persons() const { return FPersons; }
    TFilterComboBox* LegalFormCombo() const { return FLegalForm; }
    QLineEdit* KrsEdit() const { return FKrs; }
    TNumberEdit* CapitalEdit() const { return FCapital; }
    QPushButton* SaveButton() const { return FSaveButton; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    TGridTableView* View() const { return FView; }
    QPushButton* AddPersonButton() const { return FAddButton; }
    QPushButton* EditButton() const { return FEditButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    void SetPersonEditor(TKrPersonEditorFunc AValue) { FPersonEditor = std::move(AValue); }
    void SetConfirm(TKrCompanyConfirmFunc AValue) { FConfirm = std::move(AValue); }
    // Does not reload; the active marks and the summary follow the new date at the next LoadData.
    void SetToday(TKrTodayFunc AValue) { FToday = std::move(AValue); }
    QWidget* InitialFocus() override;

private:
    void UpdateButtons();

    // Not owned, so it must outlive the form.
    TKrRepository* FRepository;
    TCompany FCompany;
    TKrAccess FAccess;
    TKrCompanyData FData;
    // Same order as the grid records at the time of loading; replaced by each LoadData, so indexes
    // and references into it do not survive a reload.
    TKrPersons FPersons;
    TFilterComboBox* FLegalForm = nullptr;
    QLineEdit* FKrs = nullptr;
    TNumberEdit* FCapital = nullptr;
    QPushButton* FSaveButton = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FView = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    // Called without a check for an empty function, so a replacement must be callable.
    TKrPersonEditorFunc FPersonEditor;
    TKrCompanyConfirmFunc FConfirm;
    TKrTodayFunc FToday;
};
