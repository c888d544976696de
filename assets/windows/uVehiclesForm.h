#pragma once
// The company's vehicles with their VAT deduction and cost limit; the card opens for adding and changing,
// and a vehicle that other data points to is not deleted. Read again after every card and deletion.

#include "assets/vehicles/uVehicleRepository.h"
#include "db/uCompany.h"
#include "ui/drafts/uAppRecordListForm.h"

#include <functional>
#include <memory>
#include <vector>

class QPushButton;

// Opens the card for the vehicle (in and out); True when it was saved.
using TVehicleEditorFunc = std::function<bool(TVehicle& AVehicle)>;

class TfrmVehicles : public TAppRecordListForm {
    Q_OBJECT
public:
    explicit TfrmVehicles(QWidget* AOwner = nullptr);

    static void Execute(TVehicleRepository* ARepository, const TCompany& ACompany, bool ACanEdit);
    // ARepository is not owned (the hub ties it to the window).
    void Initialize(TVehicleRepository* ARepository, const TCompany& ACompany, bool ACanEdit);
    // Reads the register again and selects ASelectId (0: the vehicle selected now).
    void LoadVehicles(int ASelectId);

    bool AddVehicle();
    bool EditVehicle(int AIndex);
    bool DeleteVehicle(int AIndex);

    const QList<TVehicle>& Vehicles() const { return FVehicles; }
    TVehicleEditorFunc& VehicleEditor() { return FVehicleEditor; }
    QPushButton* AddButtonControl() const { return FAddButton; }
    QPushButton* EditButtonControl() const { return FEditButton; }
    QPushButton* DeleteButtonControl() const { return FDeleteButton; }

protected:
    int RecordCount() const override { return static_cast<int>(FVehicles.size()); }
    int RecordId(int AIndex) const override { return FVehicles.at(AIndex).Id; }
    void LoadRecords(int ASelectId) override;
    void UpdateActions() override;

private:
    void UpdateSummary();

    TVehicleRepository* FRepository = nullptr;
    TCompany FCompany;
    bool FCanEdit = false;
    QList<TVehicle> FVehicles;
    TVehicleEditorFunc FVehicleEditor;
    QPushButton* FAddButton = nullptr;
    QPushButton* FEditButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
};
