#pragma once
// The company's trip settings: the employer's own diets, lump sums and mileage rates, the exchange-rate
// rule, the default payout, the settlement deadline and the payout cash desk. Read-only without the
// settings right; the repository checks and versions every save.

#include "trips/windows/uBusinessTripItemForms.h"

#include <array>

class TNumberEdit;

class TfrmBusinessTripSettings : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmBusinessTripSettings(QWidget* AOwner, TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser);
    // True after a successful save.
    // Own Execute: the company's trip settings, no record handed in.
    static bool Execute(TBusinessTripRepository* ARepository, const TCompany& ACompany, const TUser& AUser);

    void LoadSettings();
    TTripSettings ReadSettings() const;
    bool Save();

    bool CanEdit() const { return FCanEdit; }
    const TTripSettings& Settings() const { return FSettings; }
    TNumberEdit* MileageEdit(int AIndex) const { return FMileage[AIndex]; }

private:
    void FillCashDesks(qint32 ASelectId);

    TBusinessTripRepository* FRepository;
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit = false;
    TTripSettings FSettings;
    TNumberEdit* FDomesticDiet = nullptr;
    TNumberEdit* FForeignDiet = nullptr;
    TNumberEdit* FLodgingLump = nullptr;
    TNumberEdit* FForeignLodgingLump = nullptr;
    TNumberEdit* FLocalLump = nullptr;
    TNumberEdit* FForeignLocalLump = nullptr;
    std::array<TNumberEdit*, TripVehicleKindCount> FMileage{};
    TFilterComboBox* FRateRule = nullptr;
    TFilterComboBox* FPayout = nullptr;
    TNumberEdit* FDays = nullptr;
    TFilterComboBox* FCashDesk = nullptr;
    std::vector<qint32> FCashDeskIds;
    QLabel* FModified = nullptr;
};
