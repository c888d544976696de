#pragma once
// The card of one company vehicle: identity, kind and engine, ownership with the contract's value, and use
// for VAT, with the tax treatment explained live below. Unreadable numbers are kept as -1 so that the
// register's validation names them; the register checks every save again.

#include "assets/vehicles/uVehicleRepository.h"
#include "db/uCompany.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;

class TfrmVehicle : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmVehicle(QWidget* AOwner = nullptr);

    // Shows the card modally; True when the vehicle was saved, AVehicle then holding the stored data.
    static bool Execute(TVehicleRepository* ARepository, TVehicle& AVehicle, const TCompany& ACompany, bool ACanEdit);
    // ARepository is not owned.
    void Initialize(TVehicleRepository* ARepository, const TVehicle& AVehicle, const TCompany& ACompany, bool ACanEdit);

    TVehicle EditedVehicle() const;
    void UpdateFields();
    void UpdateInfo();
    // True when the register accepted the vehicle; the card then closes.
    bool SaveVehicle();

    // Spaces removed; empty is 0. A whole number of at least 0.
    static bool TryParseNumber(const QString& AText, int& AValue);
    // Spaces removed, a full stop taken for the decimal comma. An amount of at least 0.
    static bool TryParseAmount(const QString& AText, Currency& AValue);

    const TVehicle& Vehicle() const { return FVehicle; }
    bool WasSaved() const { return FWasSaved; }
    void ApplyTheme() override;
    QWidget* InitialFocus() override;

    QLineEdit* RegistrationEdit() const { return FRegistration; }
    QLineEdit* MakeEdit() const { return FMake; }
    QLineEdit* ModelEdit() const { return FModel; }
    QLineEdit* VinEdit() const { return FVin; }
    QLineEdit* ProductionYearEdit() const { return FProductionYear; }
    TDateEdit* FirstRegistrationEdit() const { return FFirstRegistration; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TFilterComboBox* PowertrainCombo() const { return FPowertrain; }
    QLineEdit* EngineCapacityEdit() const { return FEngineCapacity; }
    QLineEdit* EnginePowerEdit() const { return FEnginePower; }
    QLineEdit* Co2Edit() const { return FCo2; }
    QLineEdit* BatteryEdit() const { return FBattery; }
    QLineEdit* GrossWeightEdit() const { return FGrossWeight; }
    TFilterComboBox* OwnershipCombo() const { return FOwnership; }
    TDateEdit* AcquisitionEdit() const { return FAcquisitionDate; }
    QLineEdit* ContractEdit() const { return FContract; }
    QCheckBox* DirectDebitCheck() const { return FDirectDebit; }
    TDateEdit* UsedFromEdit() const { return FUsedFrom; }
    TDateEdit* UsedToEdit() const { return FUsedTo; }
    QLineEdit* NetValueEdit() const { return FNetValue; }
    QLineEdit* ValueEdit() const { return FValue; }
    QLabel* ValueCaption() const;
    QLabel* LimitShareLabel() const { return FLimitShare; }
    TFilterComboBox* UseCombo() const { return FUse; }
    TDateEdit* Vat26Edit() const { return FVat26; }
    QCheckBox* PrivateUseExcludedCheck() const { return FPrivateUseExcluded; }
    QLineEdit* NotesEdit() const { return FNotes; }
    QLabel* InfoLabel() const { return FInfo; }
    QPushButton* SaveButton() const { return FSaveButton; }

private:
    void ShowVehicle();
    void DataChange(QObject* ASender);
    void NetValueChange();
    void UpdateValueFromNet();
    void FollowAcquisitionDate();
    TVehicleKind ChosenKind() const;
    TVehiclePowertrain ChosenPowertrain() const;
    TVehicleOwnership ChosenOwnership() const;
    TVehicleUse ChosenUse() const;

    TVehicleRepository* FRepository = nullptr;
    TCompany FCompany;
    TVehicle FVehicle;
    bool FCanEdit = false;
    TDateTime FToday = 0;
    bool FLoading = false;
    bool FWasSaved = false;
    bool FUsedFromDefault = false;
    TDateTime FAcquisition = 0;

    QLineEdit* FRegistration = nullptr;
    QLineEdit* FMake = nullptr;
    QLineEdit* FModel = nullptr;
    QLineEdit* FVin = nullptr;
    QLineEdit* FProductionYear = nullptr;
    TDateEdit* FFirstRegistration = nullptr;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FPowertrain = nullptr;
    QLineEdit* FEngineCapacity = nullptr;
    QLineEdit* FEnginePower = nullptr;
    QLineEdit* FCo2 = nullptr;
    QLineEdit* FBattery = nullptr;
    QLineEdit* FGrossWeight = nullptr;
    TFilterComboBox* FOwnership = nullptr;
    TDateEdit* FAcquisitionDate = nullptr;
    QLineEdit* FContract = nullptr;
    QCheckBox* FDirectDebit = nullptr;
    TDateEdit* FUsedFrom = nullptr;
    TDateEdit* FUsedTo = nullptr;
    QLineEdit* FNetValue = nullptr;
    QLineEdit* FValue = nullptr;
    QLabel* FLimitShare = nullptr;
    TFilterComboBox* FUse = nullptr;
    TDateEdit* FVat26 = nullptr;
    QCheckBox* FPrivateUseExcluded = nullptr;
    QLineEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FSaveButton = nullptr;
};
