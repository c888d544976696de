#pragma once
// The data of a JPK file that the books do not hold: the tax office, the company's address in the form of
// the official address types, the flat-rate tax flag and, when wanted, the eight RPD amounts typed by hand.
// The window edits a copy; the caller's data changes only after a successful "Zapisz".

#include "db/uCompany.h"
#include "ledger/statements/uKrJpkGenerator.h"
#include "ledger/statements/uKrSubjectAddress.h"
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
    TFilterComboBox* TaxOfficeCombo() const { return FAddress.TaxOffice; }
    QLineEdit* CountryEdit() const { return FAddress.Country; }
    QLineEdit* ProvinceEdit() const { return FAddress.Province; }
    QLineEdit* DistrictEdit() const { return FAddress.District; }
    QLineEdit* CommuneEdit() const { return FAddress.Commune; }
    QLineEdit* StreetEdit() const { return FAddress.Street; }
    QLineEdit* HouseEdit() const { return FAddress.House; }
    QLineEdit* FlatEdit() const { return FAddress.Flat; }
    QLineEdit* CityEdit() const { return FAddress.City; }
    QLineEdit* PostCodeEdit() const { return FAddress.PostCode; }
    QCheckBox* EstonianCheck() const { return FEstonian; }
    QCheckBox* RpdManualCheck() const { return FRpdManual; }
    TNumberEdit* RpdEdit(int AIndex) const { return FRpd.at(static_cast<size_t>(AIndex)); }
    QWidget* InitialFocus() override;

private:
    bool Fail(const QString& AText, bool AFirstTab);

    TKrJpkValues FData;
    TKrJpkRpd FRpdBooks{};
    bool FCanEdit = false;
    TKrSubjectAddress FAddress;
    TLayoutGroup* FTabs = nullptr;
    QCheckBox* FEstonian = nullptr;
    QCheckBox* FRpdManual = nullptr;
    std::array<TNumberEdit*, 8> FRpd{};
};
