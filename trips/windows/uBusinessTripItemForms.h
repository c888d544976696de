#pragma once
// The dialogs of a trip's items: a foreign stage, the meals of a day (or of every day of that part of the
// trip), a cost adapted to its kind with the company's cars, an advance with its cash document or transfer,
// and an exchange rate typed by hand. Each "Zapisz" stores at once through the trip repository; the
// module's refusals go to the status line and the dialog keeps what was typed.

#include "trips/uBusinessTripRepository.h"

#include "ui/uAppCodeForm.h"
#include "ui/uAppRecordDialog.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

// The frame's date editor in its date-and-time form, 170 pixels wide.
TDateEdit* AddDateTimeEdit(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ACaption);
// The editor's date and time; 0 when it is empty or holds no valid value.
TDateTime ReadEditDate(const TDateEdit* AEdit);
// A value above 0 is shown, anything else empties the editor.
void SetEditDate(TDateEdit* AEdit, TDateTime AValue);
// The number editor's value as an amount; 0 when it is empty.
Currency ReadEditAmount(const TNumberEdit* AEdit);

// AWork's module error goes to AForm's status line in the error colour and answers False.
bool TripGuarded(TAppCodeForm* AForm, const std::function<void()>& AWork);

// The common part: the repository, the user, the footer and the module's refusals in the status line.
class TTripItemForm : public TAppRecordDialog {
    Q_OBJECT
public:
    QPushButton* SaveButton() const { return FSaveButton; }

protected:
    TTripItemForm(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const QString& ANilMessage, const QString& ATitle,
                  const QString& ASubtitle, int AWidth);
    void AddFooter();
    // AWork's module error goes to the status line in the error colour and answers False.
    bool Guarded(const std::function<void()>& AWork);

    TBusinessTripRepository* FRepository;
    TUser FUser;

private:
    QPushButton* FSaveButton = nullptr;
};

class TfrmTripStage : public TAppRecordDialogOf<TfrmTripStage, TTripStage, TTripItemForm> {
    Q_OBJECT
public:
    TfrmTripStage(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip,
                  const TTripStage& AStage);

    bool DoSave() override;
    // Selects the first item of the code (trimmed, case ignored); False leaves the selection as it was.
    bool SelectCountry(const QString& ACode);

private:
    TBusinessTrip FTrip;
    QStringList FCodes;
    TFilterComboBox* FCountry;
    QLineEdit* FCity;
    TDateEdit* FStart;
    TFilterComboBox* FStation;
    QCheckBox* FLocal;
};

class TfrmTripMeals : public TTripItemForm {
    Q_OBJECT
public:
    TfrmTripMeals(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, qint32 ATripId, const TTripDay& ADay,
                  const TTripDays& ADays);
    // The meals of several days are stored by the dialog itself: there is no one record to hand back.
    static bool Execute(TBusinessTripRepository* ARepository, const TUser& AUser, qint32 ATripId, const TTripDay& ADay, const TTripDays& ADays);

    bool DoSave() override;
    // The days "Zapisz" stores, as they will be stored.
    TTripMealsList ReadMeals() const;

private:
    qint32 FTripId;
    TTripDay FDay;
    TTripDays FDays;
    QCheckBox* FBreakfast;
    QCheckBox* FLunch;
    QCheckBox* FDinner;
    QCheckBox* FHospital;
    QCheckBox* FAllDays;
    QLabel* FInfo;
};

class TfrmTripCost : public TAppRecordDialogOf<TfrmTripCost, TTripCost, TTripItemForm> {
    Q_OBJECT
public:
    TfrmTripCost(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip,
                 const TTripCost& ACost);

    bool DoSave() override;
    TTripCost ReadCost() const;
    void VehicleChanged();

private:
    QString InfoText() const;

    TBusinessTrip FTrip;
    QStringList FCodes;
    TTripVehicles FVehicles;
    TLayoutGroup* FVehicleGroup;
    TDateEdit* FDate;
    QLineEdit* FDocument;
    QLineEdit* FDescription;
    TNumberEdit* FAmount;
    QLineEdit* FCurrency;
    TNumberEdit* FQuantity;
    TFilterComboBox* FCountry;
    QCheckBox* FAboveLimit;
    TFilterComboBox* FVehicle;
    TFilterComboBox* FVehicleKind;
    QLineEdit* FRegistration;
    TNumberEdit* FCapacity;
    TNumberEdit* FRate;
    QLabel* FInfo;
};

class TfrmTripAdvance : public TAppRecordDialogOf<TfrmTripAdvance, TTripAdvance, TTripItemForm> {
    Q_OBJECT
public:
    TfrmTripAdvance(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip,
                    const TTripAdvance& AAdvance);

    bool DoSave() override;
    void FormChanged();

private:
    TTripAdvance ReadAdvance() const;

    TBusinessTrip FTrip;
    TDateEdit* FDate;
    TFilterComboBox* FForm;
    TNumberEdit* FAmount;
    QLineEdit* FCurrency;
    TNumberEdit* FRate;
    QLineEdit* FDocument;
    QLineEdit* FNotes;
    QCheckBox* FCreateDocument;
};

enum class TTripPayoutMode { tpoPlan, tpoPay };
using enum TTripPayoutMode;

// What will be paid or returned, through which channel, and what payroll does with the trip.
QString TripPayoutInfo(const TBusinessTrip& ATrip, TTripPayoutMethod AMethod, TTripPayoutMode AMode);

// The way of payout of a trip (plan) or its payout on a day with a document (pay).
class TfrmTripPayout : public TTripItemForm {
    Q_OBJECT
public:
    TfrmTripPayout(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip, TTripPayoutMode AMode);
    // The payout is stored on the trip by the dialog itself: there is no record to hand back.
    static bool Execute(TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip, TTripPayoutMode AMode);

    bool DoSave() override;
    TTripPayoutMethod SelectedMethod() const;
    void UpdateControls();

private:
    bool Pay();

    TBusinessTrip FTrip;
    TTripPayoutMode FMode;
    TFilterComboBox* FMethod;
    TNumberEdit* FYear;
    TNumberEdit* FMonth;
    TDateEdit* FDay;
    QLineEdit* FDocument;
    QCheckBox* FCreateDocument;
    QLabel* FInfo;
};

class TfrmTripRate : public TAppRecordDialogOf<TfrmTripRate, TTripCurrencyRate, TTripItemForm> {
    Q_OBJECT
public:
    TfrmTripRate(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TTripCurrencyRate& ARate);

    bool DoSave() override;

private:
    QLineEdit* FCurrency;
    TNumberEdit* FRateEdit;
    TDateEdit* FDay;
    QLineEdit* FTable;
};
