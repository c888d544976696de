#pragma once
// The dialog of one account of a year's chart: while the number is typed it tells a synthetic account
// from a sub-account, finds the parent and derives the kind; the markers S_12_1 to S_12_3 are picked
// from their statutory lists, and the S_12_1 marker is explained under them.

#include "db/uCompany.h"
#include "ledger/core/uKrMarkers.h"
#include "ui/uAppCodeForm.h"

#include <array>

class TKrRepository;

class TfrmKrAccount : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository; the company serves only the subtitle.
    TfrmKrAccount(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrYear& AYear,
                  const TKrAccount& AAccount, bool ACanEdit, const QString& AUserName);
    // True with the stored account in AAccount after a save; otherwise AAccount stays as it was.
    static bool Execute(TKrRepository* ARepository, const TCompany& ACompany, const TKrYear& AYear, TKrAccount& AAccount,
                        bool ACanEdit, const QString& AUserName);

    // Selects the item of the code (trimmed, case ignored; empty selects "(brak)"); false when no item has it.
    bool SelectMarker(TKrMarkerField AField, const QString& ACode);
    // The code behind the chosen item; empty when none is chosen or the typed text names no item.
    QString MarkerOf(TKrMarkerField AField) const;
    TFilterComboBox* MarkerCombo(TKrMarkerField AField) const { return FMarkers[static_cast<int>(AField)]; }
    void UpdateFromNumber();
    TKrAccount ReadAccount() const;
    bool Save();

    const TKrAccount& Account() const { return FAccount; }
    bool CanEdit() const { return FCanEdit; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QLineEdit* NameEdit() const { return FName; }
    TFilterComboBox* KindCombo() const { return FKind; }
    QCheckBox* SettlementCheck() const { return FSettlement; }
    QLineEdit* CurrencyEdit() const { return FCurrency; }
    TFilterComboBox* DictionaryCombo() const { return FDictionary; }
    QCheckBox* ActiveCheck() const { return FActive; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    TFilterComboBox* TaxCategoryCombo() const { return FTaxCategory; }
    TFilterComboBox* IncomeSourceCombo() const { return FIncomeSource; }
    QLabel* ParentLabel() const { return FParentInfo; }
    QLabel* MarkerLabel() const { return FMarkerInfo; }

private:
    void FillMarkers(TKrMarkerField AField, const QString& ACode);
    void SetKindQuietly(TKrAccountKind AKind);
    void UpdateMarkerInfo();

    TKrRepository* FRepository;
    TKrYear FYear;
    TKrAccount FAccount;
    QString FUserName;
    bool FCanEdit;
    bool FKindTouched = false;
    bool FUpdating = false;
    QLineEdit* FNumber = nullptr;
    QLabel* FParentInfo = nullptr;
    QLineEdit* FName = nullptr;
    TFilterComboBox* FKind = nullptr;
    QCheckBox* FSettlement = nullptr;
    QLineEdit* FCurrency = nullptr;
    TFilterComboBox* FDictionary = nullptr;
    QCheckBox* FActive = nullptr;
    QLineEdit* FDescription = nullptr;
    std::array<TFilterComboBox*, 3> FMarkers{};
    std::array<QStringList, 3> FMarkerCodes;
    QLabel* FMarkerInfo = nullptr;
    TFilterComboBox* FTaxCategory = nullptr;
    TFilterComboBox* FIncomeSource = nullptr;
};
