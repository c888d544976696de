#pragma once
// The mileage log of a company vehicle: the trips of a period and all odometer readings of the chosen
// vehicle with the log's problems in the summary line, and the two dialogs that enter a trip and a reading.
// Every accepted dialog is saved at once and the data read again.

#include "assets/vehicles/uVehicleMileageRepository.h"
#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

using TMileageTripEditorFunc = std::function<bool(TMileageTrip& ATrip)>;
using TOdometerEditorFunc = std::function<bool(TOdometerReading& AReading)>;
using TMileageConfirmFunc = std::function<bool(const QString& AMessage)>;
using TMileagePrinterProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmMileageTrip : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmMileageTrip(QWidget* AOwner, const TMileageTrip& ATrip);
    // True when the user saved; ATrip then holds the edited values.
    static bool Execute(TMileageTrip& ATrip);

    TMileageTrip EditedTrip() const;
    // Validates the edited trip: its message stays in the dialog's status line.
    bool Save();
    const TMileageTrip& Result() const { return FTrip; }
    QWidget* InitialFocus() override;

    TDateEdit* DateEdit() const { return FDate; }
    TNumberEdit* KilometersEdit() const { return FKilometers; }
    QLineEdit* PurposeEdit() const { return FPurpose; }
    QLineEdit* RouteFromEdit() const { return FRouteFrom; }
    QLineEdit* RouteToEdit() const { return FRouteTo; }
    QLineEdit* DriverEdit() const { return FDriver; }
    QLineEdit* NotesEdit() const { return FNotes; }
    QPushButton* SaveButton() const { return FSaveButton; }

private:
    TMileageTrip FTrip;
    TDateEdit* FDate = nullptr;
    TNumberEdit* FKilometers = nullptr;
    QLineEdit* FPurpose = nullptr;
    QLineEdit* FRouteFrom = nullptr;
    QLineEdit* FRouteTo = nullptr;
    QLineEdit* FDriver = nullptr;
    QLineEdit* FNotes = nullptr;
    QPushButton* FSaveButton = nullptr;
};

class TfrmOdometerReading : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmOdometerReading(QWidget* AOwner, const TOdometerReading& AReading);
    static bool Execute(TOdometerReading& AReading);

    TOdometerReading EditedReading() const;
    bool Save();
    const TOdometerReading& Result() const { return FReading; }

    TDateEdit* DateEdit() const { return FDate; }
    TFilterComboBox* KindCombo() const { return FKind; }
    TNumberEdit* ValueEdit() const { return FValue; }
    QPushButton* SaveButton() const { return FSaveButton; }

private:
    TOdometerReading FReading;
    TDateEdit* FDate = nullptr;
    TFilterComboBox* FKind = nullptr;
    TNumberEdit* FValue = nullptr;
    QPushButton* FSaveButton = nullptr;
};

class TfrmVehicleMileage : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmVehicleMileage(QWidget* AOwner = nullptr);

    // ARepository is not owned (the hub ties it to the window); AToday 0 means the current date.
    void Initialize(TVehicleMileageRepository* ARepository, const TCompany& ACompany, bool ACanEdit, TDateTime AToday);
    bool SelectedVehicle(TVehicle& AVehicle) const;
    TDateTime PeriodFrom() const;
    TDateTime PeriodTo() const;
    void LoadData();
    void ShowData();

    bool AddTrip();
    bool EditTrip();
    bool DeleteTrip();
    bool AddReading();
    bool DeleteReading();
    bool Print();

    TMileageTripEditorFunc& TripEditor() { return FTripEditor; }
    TOdometerEditorFunc& ReadingEditor() { return FReadingEditor; }
    TMileageConfirmFunc& ConfirmFunc() { return FConfirm; }
    TMileagePrinterProc& Printer() { return FPrinter; }
    QString& CurrentUser() { return FCurrentUser; }
    // The window frees what it is given with itself (the hub's repository).
    void KeepAlive(std::shared_ptr<void> AObject) { FKept.push_back(std::move(AObject)); }

    const TMileageTrips& Trips() const { return FTrips; }
    const TOdometerReadings& Readings() const { return FReadings; }
    TFilterComboBox* VehicleCombo() const { return FVehicle; }
    TDateEdit* FromEdit() const { return FFrom; }
    TDateEdit* ToEdit() const { return FTo; }
    QLabel* SummaryLabel() const { return FSummary; }
    TGridTableView* TripsView() const { return FTripsView; }
    TGridTableView* ReadingsView() const { return FReadingsView; }

private:
    bool RefusedChange(bool ANeedsVehicle);
    // The focused row of AView among ACount records, else AMissing in the status line and -1.
    int ChosenRow(TGridTableView* AView, int ACount, const QString& AMissing);
    // Runs the store's write, reads the log again and shows ADone's message (none when empty); a refusal
    // goes to the status line and changes nothing.
    bool StoreChange(const std::function<void()>& AWrite, const std::function<QString()>& ADone);
    void PeriodChanged();

    TVehicleMileageRepository* FRepository = nullptr;
    TCompany FCompany;
    bool FCanEdit = false;
    TDateTime FToday = 0;
    QList<TVehicle> FVehicles;
    TMileageTrips FTrips;
    TOdometerReadings FReadings;
    bool FLoading = false;
    TFilterComboBox* FVehicle = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    QLabel* FSummary = nullptr;
    TGridTableView* FTripsView = nullptr;
    TGridTableView* FReadingsView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TMileageTripEditorFunc FTripEditor;
    TOdometerEditorFunc FReadingEditor;
    TMileageConfirmFunc FConfirm;
    TMileagePrinterProc FPrinter;
    QString FCurrentUser;
    std::vector<std::shared_ptr<void>> FKept;
};
