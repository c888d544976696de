#pragma once
// The data of a JPK file that the books do not hold: the tax office, the company's address in the form of
// the official address types, the flat-rate tax flag and, when wanted, the eight RPD amounts typed by hand.
// The window edits a copy; the caller's data changes only after a successful "Zapisz".

#include "db/uCompany.h"
#include "ledger/statements/uKrJpkGenerator.h"
#include "ui/uAppCodeForm.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TFilterComboBox;
class TNumberEdit;

class TfrmKrJpkSubject : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmKrJpkSubject(QWidget* AOwner, const TCompany& ACompany, const TKrJpkValues& AData, const TKrJpkRpd& ARpdBooks,
                     bool ACanEdit);
    static bool Execute(const TCompany& ACompany, TKrJpkValues& AData, const TKrJpkRpd& ARpdBooks, bool ACanEdit);

    bool Apply();
    void RefreshRpd();

    const TKrJpkValues& Data() const { return FData; }
    QTabWidget* Tabs() const;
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
    QCheckBox* EstonianCheck() const { return FEstonian; }
    QCheckBox* RpdManualCheck() const { return FRpdManual; }
    TNumberEdit* RpdEdit(int AIndex) const { return FRpd.at(static_cast<size_t>(AIndex)); }
    QWidget* InitialFocus() override;

private:
    bool Fail(const QString& AText, bool AFirstTab);

    TKrJpkValues FData;
    TKrJpkRpd FRpdBooks{};
    bool FCanEdit = false;
    TLayoutGroup* FTabs = nullptr;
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
    QCheckBox* FEstonian = nullptr;
    QCheckBox* FRpdManual = nullptr;
    std::array<TNumberEdit*, 8> FRpd{};
};
