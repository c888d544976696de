#pragma once
// The taxpayer's data of a CIT-8 return: the tax office, the registered address and, for a correction, its
// kind with the justification. It edits a copy of the return; the return window stores it.

#include "ledger/cit/uKrCit8.h"
#include "ui/uAppCodeForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFilterComboBox;

class TfrmKrCit8Taxpayer : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrCit8Taxpayer(QWidget* AOwner, const TKrCit8Return& AReturn, bool ACanEdit);
    // True when "Zapisz" took the data over; AReturn then holds the edited copy.
    static bool Execute(TKrCit8Return& AReturn, bool ACanEdit);

    bool Apply();
    QWidget* InitialFocus() override;

    const TKrCit8Return& Cit8Return() const { return FReturn; }
    QLineEdit* NipEdit() const { return FNip; }
    QLineEdit* FullNameEdit() const { return FFullName; }
    TFilterComboBox* TaxOfficeCombo() const { return FTaxOffice; }
    QLineEdit* CountryEdit() const { return FCountry; }
    QLineEdit* ProvinceEdit() const { return FProvince; }
    QLineEdit* DistrictEdit() const { return FDistrict; }
    QLineEdit* CommuneEdit() const { return FCommune; }
    QLineEdit* StreetEdit() const { return FStreet; }
    QLineEdit* HouseEdit() const { return FHouse; }
    QLineEdit* FlatEdit() const { return FFlat; }
    QLineEdit* CityEdit() const { return FCity; }
    QLineEdit* PostCodeEdit() const { return FPostCode; }
    TFilterComboBox* CorrectionKindCombo() const { return FCorrectionKind; }
    QPlainTextEdit* JustificationMemo() const { return FJustification; }
    QPushButton* SaveButton() const { return FSaveButton; }

private:
    bool Refuse(QWidget* AControl, const QString& AMessage);

    TKrCit8Return FReturn;
    bool FCanEdit = false;
    QLineEdit* FNip = nullptr;
    QLineEdit* FFullName = nullptr;
    TFilterComboBox* FTaxOffice = nullptr;
    QLineEdit* FCountry = nullptr;
    QLineEdit* FProvince = nullptr;
    QLineEdit* FDistrict = nullptr;
    QLineEdit* FCommune = nullptr;
    QLineEdit* FStreet = nullptr;
    QLineEdit* FHouse = nullptr;
    QLineEdit* FFlat = nullptr;
    QLineEdit* FCity = nullptr;
    QLineEdit* FPostCode = nullptr;
    TFilterComboBox* FCorrectionKind = nullptr;
    QPlainTextEdit* FJustification = nullptr;
    QPushButton* FSaveButton = nullptr;
};
