/*
 * Shows the mileage log of one vehicle at a time and lets its trips and odometer readings be added
 * and removed, trips also changed, with two small modal dialogs editing a single entry. Initialize
 * must run first: it hands over the repository, the company and the right to edit, then fills the
 * vehicle list and the period. A change of vehicle or period goes through LoadData, which refills
 * FTrips and FReadings, and ShowData, which draws the grids and the summary from them. Changes
 * take a copy of an entry through an editor or a confirmation, and StoreChange writes it and
 * reloads. A day of 0 stands for "no date" throughout.
 */
#include "assets/windows/uVehicleMileageForm.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

const QString MileageTitle = QStringLiteral("Ewidencja przebiegu pojazdu");

// These values are used as column indexes, so their order must stay that of the AddGridColumn
// calls in the window's constructor; the same holds for the readings enum below.
enum TMileageTripColumn { mtcNumber, mtcDate, mtcPurpose, mtcRoute, mtcKilometers, mtcDriver };
enum TMileageReadingColumn { mrcDay, mrcKind, mrcReading };

// An invalid date gives 0, which the period methods then replace with a default.
TDateTime MileageEditDay(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

// Counterpart of MileageEditDay: 0 empties the field instead of being converted into a real day.
void MileageSetDay(TDateEdit* AEdit, TDateTime ADay)
{
    AEdit->SetDate(ADay != 0 ? ToQDate(ADay) : QDate());
}

TDateTime MileageMonthFirst(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return DateTimeFromQDate(QDate(d.year(), d.month(), 1));
}

// Going to the first of the next month and one day back handles every month length: 15 February
// 2024 gives 1 February, then 1 March, then 29 February.
TDateTime MileageMonthLast(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return DateTimeFromQDate(QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1));
}

QString MileageRefusal()
{
    return QString::fromUtf8("Brak prawa zmian - ewidencja tylko do podglądu.");
}

} // namespace

// ---- the trip dialog ----

TfrmMileageTrip::TfrmMileageTrip(QWidget* AOwner, const TMileageTrip& ATrip)
    : TAppCodeForm(AOwner, ATrip.Number < 1 ? QStringLiteral("Nowy wpis ewidencji przebiegu")
                                            : Format(QStringLiteral("Wpis nr %d ewidencji przebiegu"), ATrip.Number),
                   MileageTitle),
      FTrip(ATrip)
{
    resize(560, 400);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Wykorzystanie pojazdu"));
    TLayoutGroup* first = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(first, QStringLiteral("Data wyjazdu:"));
    FKilometers = AddNumber(first, QStringLiteral("Kilometry:"), 1, 100);
    FPurpose = AddText(group, QStringLiteral("Cel wyjazdu:"), 256);
    TLayoutGroup* route = AddPanel(group, TLayoutDirection::Horizontal);
    FRouteFrom = AddText(route, QString::fromUtf8("Skąd:"), 256, 200);
    FRouteTo = AddText(route, QString::fromUtf8("Dokąd:"), 256, 200);
    FDriver = AddText(group, QString::fromUtf8("Kierujący (imię i nazwisko):"), 128);
    FNotes = AddText(group, QStringLiteral("Uwagi:"), 512);
    FSaveButton = AddEntryFooter(true, [this] { return Save(); });

    MileageSetDay(FDate, FTrip.TripDate);
    // A distance of 0 is left out, so a new entry opens with the field unfilled rather than
    // showing a zero to overwrite.
    if (FTrip.Kilometers != 0)
        FKilometers->SetValue(FTrip.Kilometers);
    FPurpose->setText(FTrip.Purpose);
    FRouteFrom->setText(FTrip.RouteFrom);
    FRouteTo->setText(FTrip.RouteTo);
    FDriver->setText(FTrip.Driver);
    FNotes->setText(FTrip.Notes);
}

// The form edits its own copy, so ATrip changes only when the dialog ends with mrOk; a cancelled
// dialog leaves the caller's entry as it was.
bool TfrmMileageTrip::Execute(TMileageTrip& ATrip)
{
    EnsureAppTheme();
    TfrmMileageTrip form(nullptr, ATrip);
    if (form.exec() != mrOk)
        return false;
    ATrip = form.FTrip;
    return true;
}

// The date already comes filled in from AddTrip, so typing starts at the purpose.
QWidget* TfrmMileageTrip::InitialFocus()
{
    return FPurpose;
}

// Starts from FTrip so that what the dialog has no field for, such as Id, VehicleId and Number,
// survives the edit. Texts are trimmed, so one made only of spaces reaches the validation as
// empty.
TMileageTrip TfrmMileageTrip::EditedTrip() const
{
    TMileageTrip t = FTrip;
    t.TripDate = MileageEditDay(FDate);
    t.Kilometers = FKilometers->AsDouble();
    t.Purpose = FPurpose->text().trimmed();
    t.RouteFrom = FRouteFrom->text().trimmed();
    t.RouteTo = FRouteTo->text().trimmed();
    t.Driver = FDriver->text().trimmed();
    t.Notes = FNotes->text().trimmed();
    return t;
}

// The date fields are checked before EditedTrip reads them, because an invalid date would arrive
// there as a plain 0. FTrip is replaced only after validation passes; Execute hands that member
// back, so a refused entry never reaches the caller.
bool TfrmMileageTrip::Save()
{
    if (!CheckDateFields())
        return false;
    const TMileageTrip t = EditedTrip();
    const QString error = ValidateMileageTrip(t);
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    FTrip = t;
    return true;
}

// ---- the reading dialog ----

TfrmOdometerReading::TfrmOdometerReading(QWidget* AOwner, const TOdometerReading& AReading)
    : TAppCodeForm(AOwner, QStringLiteral("Stan licznika"), MileageTitle), FReading(AReading)
{
    resize(460, 260);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Stan licznika"));
    FDate = AddDate(group, QString::fromUtf8("Dzień:"));
    FKind = AddCombo(group, QStringLiteral("Rodzaj:"),
                     {OdometerKindText(TOdometerKind::okStart), OdometerKindText(TOdometerKind::okPeriodEnd),
                      OdometerKindText(TOdometerKind::okFinish)},
                     240);
    FValue = AddNumber(group, QStringLiteral("Stan licznika (km):"), 1, 140);
    FSaveButton = AddEntryFooter(true, [this] { return Save(); });

    MileageSetDay(FDate, FReading.ReadingDate);
    FKind->setCurrentIndex(static_cast<int>(FReading.Kind));
    FValue->SetValue(FReading.Reading);
}

bool TfrmOdometerReading::Execute(TOdometerReading& AReading)
{
    EnsureAppTheme();
    TfrmOdometerReading form(nullptr, AReading);
    if (form.exec() != mrOk)
        return false;
    AReading = form.FReading;
    return true;
}

// Keeps the identity fields of FReading and overwrites only the three edited ones.
TOdometerReading TfrmOdometerReading::EditedReading() const
{
    TOdometerReading r = FReading;
    r.ReadingDate = MileageEditDay(FDate);
    const int kind = FKind->currentIndex();
    // With nothing chosen the index is -1, and casting it would give a value outside the enum, so
    // okPeriodEnd is taken instead.
    r.Kind = kind >= 0 && kind <= 2 ? static_cast<TOdometerKind>(kind) : TOdometerKind::okPeriodEnd;
    r.Reading = FValue->AsDouble();
    return r;
}

// Works in the same order as the trip dialog: dates, validation, and only then the member that
// Execute returns.
bool TfrmOdometerReading::Save()
{
    if (!CheckDateFields())
        return false;
    const TOdometerReading r = EditedReading();
    const QString error = ValidateOdometerReading(r);
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    FReading = r;
    return true;
}

// ---- the log window ----

TfrmVehicleMileage::TfrmVehicleMileage(QWidget* AOwner) : TAppCodeForm(AOwner, MileageTitle)
{
    resize(1100, 640);
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    FVehicle = AddCombo(top, QStringLiteral("Pojazd:"), {}, 260);
    FFrom = AddDate(top, QStringLiteral("Od:"));
    FTo = AddDate(top, QStringLiteral("Do:"));
    AddButton(top, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });
    // A line of its own: the log's problems make it long.
    FSummary = AddSummaryLabel(Body());
    FSummary->setWordWrap(true);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    TLayoutGroup* tripsTab = AddGroup(tabs, QStringLiteral("Wpisy wykorzystania"));
    TLayoutGroup* tripButtons = AddPanel(tripsTab, TLayoutDirection::Horizontal);
    AddButton(tripButtons, QStringLiteral("Dodaj wpis"), TAppIcon::aiAdd, [this] { AddTrip(); });
    AddButton(tripButtons, QString::fromUtf8("Zmień"), TAppIcon::aiEdit, [this] { EditTrip(); });
    AddButton(tripButtons, QString::fromUtf8("Usuń"), TAppIcon::aiDelete, [this] { DeleteTrip(); });
    FTripsView = AddGrid(tripsTab, 300);
    tripsTab->SetItemStretch(FTripsView, 1);
    SetupReadOnlyGrid(FTripsView);
    AddGridColumn(FTripsView, QStringLiteral("Nr"), TGridValueType::Integer, 50);
    AddGridDateColumn(FTripsView, QStringLiteral("Data"), 80);
    AddGridColumn(FTripsView, QStringLiteral("Cel wyjazdu"), TGridValueType::String, 260);
    AddGridColumn(FTripsView, QStringLiteral("Trasa"), TGridValueType::String, 300);
    SetColumnDisplayFormat(AddGridColumn(FTripsView, QStringLiteral("Km"), TGridValueType::Float, 70), QStringLiteral(",0.0"));
    AddGridColumn(FTripsView, QString::fromUtf8("Kierujący"), TGridValueType::String, 180);
    SetGridStretchColumn(FTripsView, mtcRoute);

    TLayoutGroup* readingsTab = AddGroup(tabs, QStringLiteral("Stany licznika"));
    TLayoutGroup* readingButtons = AddPanel(readingsTab, TLayoutDirection::Horizontal);
    AddButton(readingButtons, QStringLiteral("Stan licznika"), TAppIcon::aiVehicle, [this] { AddReading(); });
    AddButton(readingButtons, QString::fromUtf8("Usuń stan licznika"), TAppIcon::aiDelete, [this] { DeleteReading(); });
    FReadingsView = AddGrid(readingsTab, 300);
    readingsTab->SetItemStretch(FReadingsView, 1);
    SetupReadOnlyGrid(FReadingsView);
    AddGridDateColumn(FReadingsView, QString::fromUtf8("Dzień"), 90);
    AddGridColumn(FReadingsView, QStringLiteral("Rodzaj"), TGridValueType::String, 220);
    SetColumnDisplayFormat(AddGridColumn(FReadingsView, QStringLiteral("Stan licznika"), TGridValueType::Float, 120),
                           QStringLiteral(",0.0"));
    SetGridStretchColumn(FReadingsView, mrcKind);
    // One search box in the top panel serves both grids.
    FGridSearch = new TAppGridSearch(this, top, {FTripsView, FReadingsView}, 200);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });

    // The actions reach the dialogs, the delete question and the printout only through these
    // callables. An empty editor or FConfirm counts as a cancelled action, while an empty FPrinter
    // merely skips the output.
    FTripEditor = [](TMileageTrip& ATrip) { return TfrmMileageTrip::Execute(ATrip); };
    FReadingEditor = [](TOdometerReading& AReading) { return TfrmOdometerReading::Execute(AReading); };
    FConfirm = [](const QString& AMessage) { return Confirm(AMessage, MileageTitle, false, QString::fromUtf8("Usuń")); };
    FPrinter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };

    connect(FVehicle, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { PeriodChanged(); });
    connect(FFrom, &QLineEdit::textChanged, this, [this] { PeriodChanged(); });
    connect(FTo, &QLineEdit::textChanged, this, [this] { PeriodChanged(); });
}

void TfrmVehicleMileage::Initialize(TVehicleMileageRepository* ARepository, const TCompany& ACompany, bool ACanEdit, TDateTime AToday)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Ewidencja przebiegu wymaga repozytorium."));
    FRepository = ARepository;
    FCompany = ACompany;
    FCanEdit = ACanEdit;
    // The time of day is dropped because FToday is compared with period limits that are whole
    // days: at 18:00 on the last day of the period, 45000.75 would be greater than 45000 and today
    // would count as outside. An AToday of 0 means the current date.
    FToday = AToday != 0 ? std::floor(AToday) : Date();
    SetTitle(MileageTitle, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    // Filling the combo and the dates fires the signals connected in the constructor. The flag
    // makes PeriodChanged ignore them, so the log is loaded once at the end and not with a
    // half-set period.
    FLoading = true;
    FVehicles = FRepository->GetVehicles();
    QStringList captions;
    for (const TVehicle& v : FVehicles)
        captions << v.Caption();
    FVehicle->clear();
    FVehicle->addItems(captions);
    // Without vehicles the index is -1, which SelectedVehicle reports as no selection and LoadData
    // answers with a hint.
    FVehicle->setCurrentIndex(FVehicles.isEmpty() ? -1 : 0);
    MileageSetDay(FFrom, MileageMonthFirst(FToday));
    MileageSetDay(FTo, MileageMonthLast(FToday));
    FLoading = false;
    LoadData();
}

// Combo rows and FVehicles share one order, so the index serves both. AVehicle is left untouched
// when the result is False.
bool TfrmVehicleMileage::SelectedVehicle(TVehicle& AVehicle) const
{
    const int i = FVehicle->currentIndex();
    if (i < 0 || i >= FVehicles.size())
        return false;
    AVehicle = FVehicles[i];
    return true;
}

// While the field holds no valid date, the first day of the current month stands in, so loading,
// summing and printing always get a usable limit; PeriodTo does the same with the last day.
TDateTime TfrmVehicleMileage::PeriodFrom() const
{
    const TDateTime d = MileageEditDay(FFrom);
    return d != 0 ? d : MileageMonthFirst(FToday);
}

TDateTime TfrmVehicleMileage::PeriodTo() const
{
    const TDateTime d = MileageEditDay(FTo);
    return d != 0 ? d : MileageMonthLast(FToday);
}

// The repository check covers signals that arrive before Initialize.
void TfrmVehicleMileage::PeriodChanged()
{
    if (FLoading || !FRepository)
        return;
    LoadData();
}

void TfrmVehicleMileage::LoadData()
{
    // Emptied before loading, so that after a failed read or without a vehicle the grids do not go
    // on showing the previous vehicle's entries.
    FTrips.clear();
    FReadings.clear();
    TVehicle vehicle;
    if (SelectedVehicle(vehicle)) {
        try {
            FTrips = FRepository->GetTrips(vehicle.Id, PeriodFrom(), PeriodTo());
            // Readings are taken for the whole life of the vehicle and not just the period, since
            // AddReading looks among them for the start and the latest one.
            FReadings = FRepository->GetReadings(vehicle.Id);
        } catch (const Exception& e) {
            SetStatus(e.Message(), true);
        }
    } else {
        SetStatus(QString::fromUtf8("Dodaj pojazd w kartotece pojazdów - ewidencja dotyczy pojazdów firmy."), true);
    }
    // Runs after a failure too, so the grids and the summary match whatever the lists now hold.
    ShowData();
}

// Row i of each grid is element i of its list; the change methods rely on this when they turn the
// focused row into an entry.
void TfrmVehicleMileage::ShowData()
{
    SetGridRowCount(FTripsView, static_cast<int>(FTrips.size()));
    for (int i = 0; i < FTrips.size(); ++i) {
        const TMileageTrip& t = FTrips[i];
        SetGridValue(FTripsView, i, mtcNumber, t.Number);
        SetGridDate(FTripsView, i, mtcDate, t.TripDate);
        SetGridValue(FTripsView, i, mtcPurpose, t.Purpose);
        SetGridValue(FTripsView, i, mtcRoute, MileageTripRoute(t));
        SetGridValue(FTripsView, i, mtcKilometers, t.Kilometers);
        SetGridValue(FTripsView, i, mtcDriver, t.Driver);
    }
    SetGridRowCount(FReadingsView, static_cast<int>(FReadings.size()));
    for (int i = 0; i < FReadings.size(); ++i) {
        const TOdometerReading& r = FReadings[i];
        SetGridDate(FReadingsView, i, mrcDay, r.ReadingDate);
        SetGridValue(FReadingsView, i, mrcKind, OdometerKindText(r.Kind));
        SetGridValue(FReadingsView, i, mrcReading, r.Reading);
    }
    QString summary = Format(QStringLiteral("Wpisy: %d, kilometry w okresie: %s."), static_cast<int>(FTrips.size()),
                             FormatKilometers(SumTripKilometers(FTrips, PeriodFrom(), PeriodTo())));
    // The problems found in the log are appended to the totals as sentences of one text, repeated
    // as a tooltip.
    const QStringList problems = CheckMileageLog(FTrips, FReadings, PeriodFrom(), PeriodTo());
    if (!problems.isEmpty())
        summary += u' ' + problems.join(u' ');
    FSummary->setText(summary);
    FSummary->setToolTip(summary);
}

// True means the change must stop, with the reason already in the status. The right to edit is
// checked first. Only adding needs a chosen vehicle, for its Id; editing and deleting work on a
// row that is already loaded.
bool TfrmVehicleMileage::RefusedChange(bool ANeedsVehicle)
{
    if (!FCanEdit) {
        SetStatus(MileageRefusal(), true);
        return true;
    }
    TVehicle vehicle;
    if (ANeedsVehicle && !SelectedVehicle(vehicle)) {
        SetStatus(QStringLiteral("Wybierz pojazd."), true);
        return true;
    }
    return false;
}

// Returns -1 after showing AMissing when no row is focused. The check against ACount also protects
// the list access that follows in the callers, including when the list is empty.
int TfrmVehicleMileage::ChosenRow(TGridTableView* AView, int ACount, const QString& AMissing)
{
    const int index = FocusedGridRow(AView);
    if (index < 0 || index >= ACount) {
        SetStatus(AMissing, true);
        return -1;
    }
    return index;
}

// A failed write shows its message and returns False without reloading, so the lists stay as they
// were. ADone is a function rather than a finished text so that it is built after AWrite has run
// and reads the entry as the write left it. It may be empty, in which case no message is set.
bool TfrmVehicleMileage::StoreChange(const std::function<void()>& AWrite, const std::function<QString()>& ADone)
{
    try {
        AWrite();
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LoadData();
    if (ADone)
        SetStatus(ADone());
    return true;
}

bool TfrmVehicleMileage::AddTrip()
{
    if (RefusedChange(true))
        return false;
    TVehicle vehicle;
    // The result can be ignored, as RefusedChange(true) has just established that a vehicle is
    // selected.
    SelectedVehicle(vehicle);
    TMileageTrip trip;
    trip.VehicleId = vehicle.Id;
    // Today is proposed only if it lies in the shown period, otherwise the period's last day: with
    // May shown on 10 June, the new trip gets 31 May.
    trip.TripDate = FToday >= PeriodFrom() && FToday <= PeriodTo() ? FToday : PeriodTo();
    // The new trip starts where the last listed one ended and keeps its driver, which saves
    // retyping a chain of trips.
    if (!FTrips.isEmpty()) {
        trip.RouteFrom = FTrips.last().RouteTo;
        trip.Driver = FTrips.last().Driver;
    }
    if (!FTripEditor || !FTripEditor(trip))
        return false;
    return StoreChange([&] { FRepository->SaveTrip(trip, FCurrentUser); },
                       [&] { return Format(QStringLiteral("Dodano wpis nr %d."), trip.Number); });
}

bool TfrmVehicleMileage::EditTrip()
{
    if (RefusedChange(false))
        return false;
    const int index = ChosenRow(FTripsView, static_cast<int>(FTrips.size()), QStringLiteral("Wybierz wpis na liście."));
    if (index < 0)
        return false;
    // The editor works on a copy, so the list keeps the stored state if the dialog is cancelled or
    // the write fails.
    TMileageTrip trip = FTrips[index];
    if (!FTripEditor || !FTripEditor(trip))
        return false;
    return StoreChange([&] { FRepository->SaveTrip(trip, FCurrentUser); },
                       [&] { return Format(QStringLiteral("Zapisano wpis nr %d."), trip.Number); });
}

bool TfrmVehicleMileage::DeleteTrip()
{
    if (RefusedChange(false))
        return false;
    const int index = ChosenRow(FTripsView, static_cast<int>(FTrips.size()), QStringLiteral("Wybierz wpis na liście."));
    if (index < 0)
        return false;
    // Must be a copy and not a reference: StoreChange reloads FTrips before the closing message
    // reads trip.Number, so a reference would point into a list already cleared.
    const TMileageTrip trip = FTrips[index];
    if (!FConfirm || !FConfirm(Format(QString::fromUtf8("Usunąć wpis nr %d z %s (%s)?"), trip.Number, DateToText(trip.TripDate),
                                      MileageTripRoute(trip))))
        return false;
    return StoreChange([&] { FRepository->DeleteTrip(trip.Id); },
                       [&] { return Format(QString::fromUtf8("Usunięto wpis nr %d."), trip.Number); });
}

bool TfrmVehicleMileage::AddReading()
{
    if (RefusedChange(true))
        return false;
    TVehicle vehicle;
    SelectedVehicle(vehicle);
    TOdometerReading reading;
    reading.VehicleId = vehicle.Id;
    TOdometerReading start;
    // The first reading of a vehicle is proposed as the start, at 0 km on the first day of the
    // period. Once a start exists, a period-end reading is proposed with its value worked out from
    // the log.
    if (FindStartReading(FReadings, start)) {
        reading.Kind = TOdometerKind::okPeriodEnd;
        // The proposal falls on the end of the month even if the period stops earlier: a period up
        // to 15 June gives 30 June.
        reading.ReadingDate = MileageMonthLast(PeriodTo());
        // The reading of the latest day: of several on it the first held, unless the start lies on that day.
        int latest = -1;
        // Whole days are compared, so a time of day cannot decide. The start found above means
        // there is at least one reading, so latest is a valid index after the loop.
        for (int i = 0; i < FReadings.size(); ++i) {
            if (latest < 0 || std::floor(FReadings[i].ReadingDate) > std::floor(FReadings[latest].ReadingDate))
                latest = i;
            else if (std::floor(FReadings[i].ReadingDate) == std::floor(FReadings[latest].ReadingDate)
                     && FReadings[latest].Kind != TOdometerKind::okStart && FReadings[i].Kind == TOdometerKind::okStart)
                latest = i;
        }
        const TOdometerReading& last = FReadings[latest];
        // Trips count from the day after the last reading, as that day's driving is taken to be in
        // the reading already. With 12000 km on 31 May and June trips of 40 and 60 km, 12100 km is
        // proposed for 30 June.
        reading.Reading = last.Reading + SumTripKilometers(FTrips, std::floor(last.ReadingDate) + 1, reading.ReadingDate);
    } else {
        reading.Kind = TOdometerKind::okStart;
        reading.ReadingDate = PeriodFrom();
        reading.Reading = 0;
    }
    if (!FReadingEditor || !FReadingEditor(reading))
        return false;
    return StoreChange([&] { FRepository->SaveReading(reading); }, [&] {
        return Format(QStringLiteral("Zapisano stan licznika %s km z %s."), FormatKilometers(reading.Reading), DateToText(reading.ReadingDate));
    });
}

bool TfrmVehicleMileage::DeleteReading()
{
    if (RefusedChange(false))
        return false;
    const int index = ChosenRow(FReadingsView, static_cast<int>(FReadings.size()), QStringLiteral("Wybierz stan licznika."));
    if (index < 0)
        return false;
    const TOdometerReading reading = FReadings[index];
    if (!FConfirm || !FConfirm(Format(QString::fromUtf8("Usunąć stan licznika z %s (%s)?"), DateToText(reading.ReadingDate),
                                      OdometerKindText(reading.Kind))))
        return false;
    // No closing message is passed, so the status is left to the reload.
    return StoreChange([&] { FRepository->DeleteReading(reading.Id); }, nullptr);
}

// Needs no right to edit. It prints the lists as loaded, so the printout matches the shown period.
// The FPrinter call is inside the try block as well, so an Exception from building or from output
// ends as a status message and False.
bool TfrmVehicleMileage::Print()
{
    TVehicle vehicle;
    if (!SelectedVehicle(vehicle)) {
        SetStatus(QStringLiteral("Wybierz pojazd."), true);
        return false;
    }
    try {
        const TPrintDocument doc = BuildMileagePrint(vehicle, FCompany.ShortName, PeriodFrom(), PeriodTo(), FTrips, FReadings);
        if (FPrinter)
            FPrinter(doc);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    return true;
}
