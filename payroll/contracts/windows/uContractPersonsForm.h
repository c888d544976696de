#pragma once
// The persons of the company (the one card that contracts and employment share): the list with its search,
// the person dialog on four tabs with the person's dated statements, and the statement dialog. A new
// person's statements wait in memory and are stored right after the person.

#include "db/uCompany.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/contracts/windows/uContractListForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <QStringList>
#include <functional>
#include <vector>

using TPersonStatementEditorFunc = std::function<bool(TPersonStatement& AStatement)>;

// Its editor opens the person dialog; the person may change also on False (stored, then cancelled).
class TfrmContractPersons : public TContractListForm<TContractPerson> {
    Q_OBJECT
public:
    // ATitle empty: "Wykonawcy umów". Raises EArgumentNilException without the repository (not owned).
    TfrmContractPersons(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                        const TCivilContractAccess& AAccess, const QStringList& ATaxOffices, const QString& ATitle = QString());

    // ASelectId 0: the person focused now.
    void LoadPersons(int ASelectId) { LoadList(ASelectId); }
    void SetSearchText(const QString& AText);
    void SetShowInactive(bool AShow);
    // False when the person is not listed.
    bool SelectPerson(int AId) { return SelectRecord(AId); }
    bool AddPerson();
    bool EditPerson();
    bool DeletePerson();

    const TContractPersons& AllPersons() const { return FAll; }
    const TContractPersons& VisiblePersons() const { return FItems; }
    QLineEdit* SearchEdit() const { return FSearch; }
    QString SummaryText() const override;

protected:
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    TCivilContractRepository* FRepository;
    TCivilContractAccess FAccess;
    QStringList FTaxOffices;
    TContractPersons FAll;
    QLineEdit* FSearch = nullptr;
    QCheckBox* FInactive = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};

class TfrmContractPerson : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmContractPerson(QWidget* AOwner, TCivilContractRepository* ARepository, const TCompany& ACompany,
                       const TContractPerson& APerson, const QString& AUserName, bool ACanEdit, const QStringList& ATaxOffices);
    // True for OK; the person comes back on OK and also when it was stored during the dialog.
    // Own Execute: a person stored during the dialog comes back also on cancel.
    static bool Execute(TCivilContractRepository* ARepository, const TCompany& ACompany, TContractPerson& APerson,
                        const QString& AUserName, bool ACanEdit, const QStringList& ATaxOffices);

    TContractPerson ReadPerson() const;
    bool Save();
    bool CanCloseWithoutSave();
    void LoadStatements();
    bool AddStatement();
    bool EditStatement();
    bool DeleteStatement();
    int SelectedStatementIndex() const;
    // Every editor's text, each followed by a tab.
    QString EditorsSnapshot() const;

    const TContractPerson& Person() const { return FPerson; }
    const TPersonStatements& Statements() const { return FStatements; }
    QTabWidget* Tabs() const;
    const std::vector<QWidget*>& Editors() const { return FEditors; }
    QLineEdit* HouseEdit() const { return FHouse; }
    QLineEdit* CityEdit() const { return FCity; }
    TPersonStatementEditorFunc& StatementEditor() { return FStatementEditor; }
    TContractConfirmFunc& Confirmation() { return FConfirm; }
    TContractConfirmFunc& CloseConfirmation() { return FCloseConfirm; }
    std::function<TDateTime()>& Clock() { return FClock; }

protected:
    void done(int AResult) override;

private:
    void FillStatements(int AFocusId);
    // The row of house number, flat number and postal code, alike in both addresses.
    void AddHouseRow(TLayoutGroup* AGroup, QLineEdit*& AHouse, QLineEdit*& AFlat, QLineEdit*& APostalCode);
    void UpdateStatementButtons();
    QString StatementPersonName() const;
    TDateTime Today() const;

    TCivilContractRepository* FRepository;
    TContractPerson FPerson;
    QString FUserName;
    bool FCanEdit;
    QStringList FTaxOffices;
    TPersonStatements FStatements;
    TLayoutGroup* FTabs = nullptr;
    QLineEdit* FFirstName = nullptr;
    QLineEdit* FSecondName = nullptr;
    QLineEdit* FLastName = nullptr;
    QLineEdit* FFamilyName = nullptr;
    QLineEdit* FCitizenship = nullptr;
    QLineEdit* FPesel = nullptr;
    TDateEdit* FBirthDate = nullptr;
    QLineEdit* FNip = nullptr;
    QLineEdit* FPhone = nullptr;
    QLineEdit* FEmail = nullptr;
    QLineEdit* FBankAccount = nullptr;
    QCheckBox* FActive = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLineEdit* FCountry = nullptr;
    QComboBox* FVoivodeship = nullptr;
    QLineEdit* FCounty = nullptr;
    QLineEdit* FCommune = nullptr;
    QLineEdit* FStreet = nullptr;
    QLineEdit* FHouse = nullptr;
    QLineEdit* FFlat = nullptr;
    QLineEdit* FPostalCode = nullptr;
    QLineEdit* FCity = nullptr;
    QLineEdit* FPost = nullptr;
    QLineEdit* FRegStreet = nullptr;
    QLineEdit* FRegHouse = nullptr;
    QLineEdit* FRegFlat = nullptr;
    QLineEdit* FRegPostalCode = nullptr;
    QLineEdit* FRegCity = nullptr;
    QLineEdit* FRegCommune = nullptr;
    QComboBox* FTaxOffice = nullptr;
    TFilterComboBox* FNfz = nullptr;
    TGridTableView* FStatementView = nullptr;
    QPushButton* FAddStatementButton = nullptr;
    QPushButton* FEditStatementButton = nullptr;
    QPushButton* FDeleteStatementButton = nullptr;
    TPersonStatementEditorFunc FStatementEditor;
    TContractConfirmFunc FConfirm;
    TContractConfirmFunc FCloseConfirm;
    std::function<TDateTime()> FClock;
    int FNextPendingId = 0;
    std::vector<QWidget*> FEditors;
    QString FInitialEditors;
};

class TfrmPersonStatement : public TAppRecordDialogOf<TfrmPersonStatement, TPersonStatement> {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmPersonStatement(QWidget* AOwner, TCivilContractRepository* ARepository, const TPersonStatement& AStatement,
                        const QString& APersonName, const QString& AUserName, bool ACanEdit);

    TPersonStatement ReadStatement() const;
    // A statement of a stored person is stored; a pending one (no person yet) only validated.

    const std::vector<QWidget*>& Editors() const { return FEditors; }

protected:
    bool DoSave() override;

private:
    TCivilContractRepository* FRepository;
    TDateEdit* FValidFrom = nullptr;
    QCheckBox* FStudent = nullptr;
    QCheckBox* FEmployed = nullptr;
    QCheckBox* FOtherMandate = nullptr;
    TFilterComboBox* FBusiness = nullptr;
    TFilterComboBox* FPensionRight = nullptr;
    TFilterComboBox* FDisability = nullptr;
    QCheckBox* FSickness = nullptr;
    QCheckBox* FVoluntary = nullptr;
    TFilterComboBox* FPit2 = nullptr;
    QCheckBox* FYouthWaived = nullptr;
    TFilterComboBox* FRelief = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    std::vector<QWidget*> FEditors;
};
