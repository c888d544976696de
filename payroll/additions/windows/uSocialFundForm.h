#pragma once
// The company social benefit fund: the dialogs of a fund year, a fund entry, a benefit type with its income
// thresholds, an income statement, the exemption used in the previous program and a benefit granted to one
// person or a group; and the helpers the fund's window shares with them.

#include "db/uCompany.h"
#include "payroll/additions/uSocialFund.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayroll.h"
#include "ui/uAppCodeForm.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TGridTableView;
class TNumberEdit;
class TPayrollRepository;
class TSocialFundRepository;

// The library's year, month and number-editor routines under the names the fund's dialogs use.
inline Currency NumberEditAmount(const TNumberEdit* AEdit) { return CurrencyEditValue(AEdit); }
inline QStringList FundYearItems(TDateTime ADay) { return YearItems(ADay); }
inline QStringList MonthNameItems() { return MonthItems(); }
inline void SelectYearItem(QComboBox* ACombo, int AYear) { SelectComboYear(ACombo, AYear); }
// Two decimals under the regional settings: 12,50.
QString FteText(Currency AFte);
// The company's persons with an employment contract, and APersonId even without one, in the register's order.
TContractPersons FundPersons(TPayrollRepository& ARepository, qint32 ACompanyId, qint32 APersonId);

class TfrmSocialFundYear : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without the repository (not owned).
    TfrmSocialFundYear(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialFundYear& AYear, const QString& AUserName, bool ACanEdit);
    // On a save the record becomes the stored one; otherwise it is untouched.
    static bool Execute(TSocialFundRepository* AFund, TSocialFundYear& AYear, const QString& AUserName, bool ACanEdit);

    TSocialFundYear ReadYear() const;
    void ApplyWriteOff();
    void ApplyOpeningBalance();
    bool Save();

    const TSocialFundYear& FundYear() const { return FYear; }
    QCheckBox* CreatesCheck() const { return FCreates; }
    TNumberEdit* BaseEdit() const { return FBase; }
    TNumberEdit* WriteOffEdit() const { return FWriteOff; }
    TNumberEdit* EmployeesEdit() const { return FEmployees; }
    TNumberEdit* IncreaseEdit() const { return FIncrease; }
    TNumberEdit* OpeningEdit() const { return FOpening; }
    QLabel* InfoLabel() const { return FInfo; }

private:
    TSocialFundRepository* FFund;
    TSocialFundYear FYear;
    QString FUserName;
    bool FCanEdit = false;
    QCheckBox* FCreates = nullptr;
    TNumberEdit* FBase = nullptr;
    TNumberEdit* FWriteOff = nullptr;
    TNumberEdit* FEmployees = nullptr;
    TNumberEdit* FIncrease = nullptr;
    TNumberEdit* FOpening = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
};

class TfrmSocialFundEntry : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmSocialFundEntry(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialFundEntry& AEntry, const QString& AUserName, bool ACanEdit);
    static bool Execute(TSocialFundRepository* AFund, TSocialFundEntry& AEntry, const QString& AUserName, bool ACanEdit);

    TSocialFundEntry ReadEntry() const;
    bool Save();

    const TSocialFundEntry& Entry() const { return FEntry; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TDateEdit* DateEdit() const { return FDate; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    QLineEdit* DescriptionEdit() const { return FDescription; }

private:
    TSocialFundRepository* FFund;
    TSocialFundEntry FEntry;
    QString FUserName;
    bool FCanEdit = false;
    TFilterComboBox* FKind = nullptr;
    TDateEdit* FDate = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLineEdit* FDescription = nullptr;
};

class TfrmSocialBenefitType : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmSocialBenefitType(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialBenefitType& AType, const QString& AUserName,
                          bool ACanEdit);
    static bool Execute(TSocialFundRepository* AFund, TSocialBenefitType& AType, const QString& AUserName, bool ACanEdit);

    // A threshold of the same upper bound is replaced; the list stays sorted.
    bool AddThreshold(Currency AIncomeTo, Currency AAmount);
    void DeleteThreshold(int AIndex);
    void ShowThresholds();
    TSocialBenefitType ReadType() const;
    bool Save();

    const TSocialBenefitType& BenefitType() const { return FType; }
    const TSocialBenefitThresholds& Thresholds() const { return FThresholds; }
    QLineEdit* NameEdit() const { return FName; }
    TFilterComboBox* FormCombo() const { return FForm; }
    TFilterComboBox* NoStatementCombo() const { return FNoStatement; }
    QCheckBox* ActiveCheck() const { return FActive; }
    TNumberEdit* IncomeToEdit() const { return FIncomeTo; }
    TNumberEdit* ThresholdAmountEdit() const { return FAmount; }
    QPushButton* AddThresholdButton() const { return FAddButton; }
    QPushButton* DeleteThresholdButton() const { return FDeleteButton; }
    TGridTableView* ThresholdView() const { return FView; }

private:
    TSocialFundRepository* FFund;
    TSocialBenefitType FType;
    QString FUserName;
    bool FCanEdit = false;
    TSocialBenefitThresholds FThresholds;
    QLineEdit* FName = nullptr;
    TFilterComboBox* FForm = nullptr;
    TFilterComboBox* FNoStatement = nullptr;
    QCheckBox* FActive = nullptr;
    TNumberEdit* FIncomeTo = nullptr;
    TNumberEdit* FAmount = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    TGridTableView* FView = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmSocialIncomeStatement : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmSocialIncomeStatement(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialIncomeStatement& AStatement, const QString& AUserName,
                              bool ACanEdit);
    static bool Execute(TSocialFundRepository* AFund, TSocialIncomeStatement& AStatement, const QString& AUserName, bool ACanEdit);

    TSocialIncomeStatement ReadStatement() const;
    bool Save();

    const TSocialIncomeStatement& Statement() const { return FStatement; }
    const TContractPersons& Persons() const { return FPersons; }
    TFilterComboBox* PersonCombo() const { return FPerson; }
    TFilterComboBox* YearCombo() const { return FYear; }
    TDateEdit* FiledOnEdit() const { return FFiledOn; }
    TNumberEdit* IncomeEdit() const { return FIncome; }
    TNumberEdit* FamilyEdit() const { return FFamily; }

private:
    TSocialFundRepository* FFund;
    TSocialIncomeStatement FStatement;
    QString FUserName;
    bool FCanEdit = false;
    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FYear = nullptr;
    TDateEdit* FFiledOn = nullptr;
    TNumberEdit* FIncome = nullptr;
    TNumberEdit* FFamily = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

class TfrmSocialPreviousExemption : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmSocialPreviousExemption(QWidget* AOwner, TSocialFundRepository* AFund, const TSocialPreviousExemption& AExemption,
                                const QString& AUserName, bool ACanEdit);
    static bool Execute(TSocialFundRepository* AFund, TSocialPreviousExemption& AExemption, const QString& AUserName, bool ACanEdit);

    TSocialPreviousExemption ReadExemption() const;
    void UpdateInfo();
    bool Save();

    const TSocialPreviousExemption& Exemption() const { return FExemption; }
    const TContractPersons& Persons() const { return FPersons; }
    TFilterComboBox* PersonCombo() const { return FPerson; }
    TFilterComboBox* YearCombo() const { return FYear; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    QLabel* InfoLabel() const { return FInfo; }

private:
    TSocialFundRepository* FFund;
    TSocialPreviousExemption FExemption;
    QString FUserName;
    bool FCanEdit = false;
    bool FLoading = true;
    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FYear = nullptr;
    TNumberEdit* FAmount = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
};

class TfrmSocialBenefitGrant : public TAppCodeForm {
    Q_OBJECT
public:
    // AGroup: one benefit for several persons employed in the pay month; an amount of 0 then takes each
    // person's threshold.
    TfrmSocialBenefitGrant(QWidget* AOwner, TSocialFundRepository* AFund, const TCompany& ACompany, const TSocialBenefitGrant& AGrant,
                           const QString& AUserName, bool ACanEdit, bool AGroup);
    // On a save the grant becomes the stored one (a group's template) and ASkipped the persons a group passed over.
    static bool Execute(TSocialFundRepository* AFund, const TCompany& ACompany, TSocialBenefitGrant& AGrant, const QString& AUserName,
                        bool ACanEdit, bool AGroup, QStringList& ASkipped);

    TSocialBenefitGrant ReadGrant() const;
    void SetSelected(int AIndex, bool ASelected);
    QList<qint32> SelectedPersonIds() const;
    bool Save();

    const TSocialBenefitGrant& Grant() const { return FGrant; }
    const TContractPersons& Persons() const { return FPersons; }
    int SavedCount() const { return FSavedCount; }
    const QStringList& Skipped() const { return FSkipped; }
    TFilterComboBox* TypeCombo() const { return FType; }
    TFilterComboBox* PersonCombo() const { return FPerson; }
    TGridTableView* PersonView() const { return FView; }
    TFilterComboBox* FormCombo() const { return FForm; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    TDateEdit* GrantDateEdit() const { return FGrantDate; }
    TFilterComboBox* PayYearCombo() const { return FPayYear; }
    TFilterComboBox* PayMonthCombo() const { return FPayMonth; }
    TFilterComboBox* PayrollCombo() const { return FPayroll; }
    QLabel* PreviewLabel() const { return FPreview; }

private:
    bool SelectedType(TSocialBenefitType& AType) const;
    qint32 SelectedPersonId() const;
    int PayYear() const;
    void LoadPayrolls();
    void LoadGroupPersons();
    void ApplySuggestedAmount();
    void UpdatePreview();
    void TypeChanged();
    void PersonChanged();
    void PayMonthChanged();
    void AmountChanged();
    void ValueChanged();
    void ToggleFocused();
    void SelectAll();
    void SelectNone();

    TSocialFundRepository* FFund;
    TCompany FCompany;
    TSocialBenefitGrant FGrant;
    QString FUserName;
    bool FCanEdit = false;
    bool FGroup = false;
    bool FLoading = true;
    bool FAutoAmount = false;
    TSocialBenefitTypes FTypes;
    TContractPersons FPersons;
    QList<bool> FSelected;
    TPayrolls FPayrolls;
    int FSavedCount = 0;
    QStringList FSkipped;
    TFilterComboBox* FType = nullptr;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FForm = nullptr;
    TNumberEdit* FAmount = nullptr;
    TDateEdit* FGrantDate = nullptr;
    TFilterComboBox* FPayYear = nullptr;
    TFilterComboBox* FPayMonth = nullptr;
    TFilterComboBox* FPayroll = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FPreview = nullptr;
    TGridTableView* FView = nullptr;
};
