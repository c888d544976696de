/*
 * Builds the dialogs that edit one part of a business trip, namely a stage, a day's meals, a cost,
 * an advance or an exchange rate, and the dialog for its payout. The constructors create the
 * controls, add the footer and then fill the controls from a record. DoSave reads them into a
 * local copy and passes it to the repository through Guarded, which turns a business error into a
 * status text and false. FRecord takes the new values only after the repository call has returned.
 * Where a payment document is created, it shares a transaction with the record that names it.
 */
#include "trips/windows/uBusinessTripItemForms.h"

#include "trips/uBusinessTripHooks.h"
#include "trips/uBusinessTripUi.h"

#include "db/uAppDateText.h"
#include "db/uDbTransaction.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// A kind explained in brackets ("Kilometrówka (pojazd niebędący własnością pracodawcy)") is titled by its
// name and its explanation leads the subtitle: the header keeps a title whole only up to a width.
QString TripCostDialogTitle(TTripCostKind AKind)
{
    const QString caption = TripCostKindCaption(AKind);
    // The bracket is looked for with its leading space and must not be at the very start, so the
    // title is never cut down to nothing. A caption that does not end in a closing bracket is
    // returned whole.
    const qsizetype open = caption.indexOf(QStringLiteral(" ("));
    return open > 0 && caption.endsWith(u')') ? caption.left(open) : caption;
}

// Builds on TripCostDialogTitle: if the title is the whole caption there is no explanation, and
// the subtitle is just the trip.
QString TripCostDialogSubtitle(TTripCostKind AKind, const QString& ATripCaption)
{
    const QString caption = TripCostKindCaption(AKind);
    const QString title = TripCostDialogTitle(AKind);
    if (title == caption)
        return ATripCaption;
    // Skips the title and the two characters of " (", then drops the closing bracket.
    // "Kilometrówka (pojazd niebędący własnością pracodawcy)" leaves "pojazd niebędący własnością
    // pracodawcy", which then gets a capital P and the trip caption after a dash.
    const QString explanation = caption.mid(title.size() + 2).chopped(1);
    return explanation.left(1).toUpper() + explanation.mid(1) + QStringLiteral(" - ") + ATripCaption;
}


// Two decimals without a currency, for figures set into the explanatory sentences of InfoText.
QString Figure(Currency AValue)
{
    return FormatCurr(QStringLiteral("0.00"), AValue);
}

// The trip's part of a payment request: its company, number and person.
TTripPaymentRequest TripPaymentRequestOf(const TBusinessTrip& ATrip)
{
    // The callers still have to add the date, amount, currency and description, and the payout
    // also its bank account and cash desk.
    TTripPaymentRequest r;
    r.CompanyId = ATrip.CompanyId;
    r.TripId = ATrip.Id;
    r.PersonKind = ATrip.PersonKind;
    r.PersonId = ATrip.PersonId;
    r.PersonName = ATrip.PersonName;
    r.TripNumber = ATrip.NumberText();
    return r;
}

// Guards the casts from a combo index to an enum. An index of -1, meaning nothing selected, or one
// past ACount gives the fallback. ACount has to match the number of enumerators, which must start
// at 0 in the order of the items.
int ComboValue(const TFilterComboBox* ACombo, int ACount, int AFallback)
{
    const int index = ACombo->currentIndex();
    return index >= 0 && index < ACount ? index : AFallback;
}

} // namespace

// ---- editor routines ---------------------------------------------------------------------------------------

TDateEdit* AddDateTimeEdit(TAppCodeForm* AForm, TLayoutGroup* AParent, const QString& ACaption)
{
    TDateEdit* edit = AForm->AddDate(AParent, ACaption);
    edit->SetWithTime(true);
    edit->setFixedWidth(170);
    return edit;
}

// Returns 0 for a missing edit, an empty field and an invalid date alike. Callers treat 0 as no
// date.
TDateTime ReadEditDate(const TDateEdit* AEdit)
{
    if (!AEdit || AEdit->IsEmpty())
        return 0;
    const QDateTime value = AEdit->DateTime();
    return value.isValid() ? DateTimeFromQDateTime(value) : 0;
}

// The counterpart of ReadEditDate: 0 or less empties the field, so an unset date survives being
// shown and read back.
void SetEditDate(TDateEdit* AEdit, TDateTime AValue)
{
    if (AEdit)
        AEdit->SetDateTime(AValue > 0 ? ToQDateTime(AValue) : QDateTime());
}

// A missing or empty field gives zero, so an empty amount and a typed 0 cannot be told apart
// afterwards. The cost dialog also uses it for quantities and for the rate per kilometre.
Currency ReadEditAmount(const TNumberEdit* AEdit)
{
    return AEdit && AEdit->Value().isValid() ? AEdit->AsCurrency() : Currency();
}

// ---- the common part ---------------------------------------------------------------------------------------

TTripItemForm::TTripItemForm(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const QString& ANilMessage,
                             const QString& ATitle, const QString& ASubtitle, int AWidth)
    : TAppRecordDialog(AOwner, ATitle, ASubtitle, AUser.Login, true), FRepository(ARepository), FUser(AUser)
{
    // Base constructors finish before the derived bodies run, so a null repository is reported
    // with the dialog's own message before any of them calls it.
    if (!ARepository)
        throw EArgumentNilException(ANilMessage);
    resize(AWidth, height());
}

// The dialogs call this after their controls exist and before they fill them.
void TTripItemForm::AddFooter() { FSaveButton = FinishRecordDialog(); }

// Returns true only when AWork ran to its end. EBusinessTripError becomes a status text on the
// form; exceptions of other types pass through to the caller.
bool TripGuarded(TAppCodeForm* AForm, const std::function<void()>& AWork)
{
    try {
        AWork();
        return true;
    } catch (const EBusinessTripError& e) {
        AForm->SetStatus(e.Message(), true);
        return false;
    }
}

bool TTripItemForm::Guarded(const std::function<void()>& AWork)
{
    return TripGuarded(this, AWork);
}

// ---- stage -------------------------------------------------------------------------------------------------

TfrmTripStage::TfrmTripStage(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip,
                             const TTripStage& AStage)
    : TAppRecordDialogOf(
          std::in_place, AStage, AOwner, ARepository, AUser, QString::fromUtf8("Okno etapu delegacji wymaga repozytorium delegacji."),
          AStage.Id > 0 ? QStringLiteral("Etap zagraniczny") : QStringLiteral("Nowy etap zagraniczny"), ATrip.Caption(), 640),
      FTrip(ATrip)
{
    FRecord.TripId = FTrip.Id;
    TLayoutGroup* target = AddGroup(Body(), QStringLiteral("Państwo docelowe i wjazd"));
    // FCodes is filled alongside the item texts, so an index in the combo is also an index in
    // FCodes. The departure date selects the rates from which the countries are listed.
    const QStringList countries = TripCountryItems(FRepository->ForeignRates(), FTrip.DepartureAt, FCodes);
    FCountry = AddSearchCombo(target, QStringLiteral("Państwo:"), countries);
    FCity = AddText(target, QStringLiteral("Miejscowość:"), 100);
    FStart = AddDateTimeEdit(this, target, QStringLiteral("Wjazd (przekroczenie granicy, start z lotniska w kraju):"));
    TLayoutGroup* lumps = AddGroup(Body(), QStringLiteral("Ryczałty za granicą (§ 17)"));
    FStation = AddCombo(lumps, QStringLiteral("Dojazd z i do dworca:"), TripStationTransferItems(), 260);
    FLocal = AddCheck(lumps, QStringLiteral("Ryczałt na komunikację miejscową - 10% diety za dobę"));
    AddLabel(Body(),
             QStringLiteral("Etap trwa do początku następnego etapu albo do powrotnego przekroczenia granicy. Dieta według stawki państwa etapu "
                            "(§ 13 ust. 2 - kilka państw docelowych ustala pracodawca); państwo tranzytowe - etap państwa docelowego."),
             true);
    AddFooter();
    // The selection is cleared first because SelectCountry leaves it alone when the code is not
    // listed. A new stage therefore opens with no country, and DoSave asks for one.
    FCountry->setCurrentIndex(-1);
    SelectCountry(FRecord.CountryCode);
    FCity->setText(FRecord.City);
    // A stage without a start gets the trip's departure as its proposal.
    SetEditDate(FStart, FRecord.StartAt > 0 ? FRecord.StartAt : FTrip.DepartureAt);
    FStation->setCurrentIndex(static_cast<int>(FRecord.StationTransfers));
    FLocal->setChecked(FRecord.LocalLumpSum);
}

// Compares without regard to case and ignores spaces around ACode, so " de" finds DE. Without a
// match the combo stays as it is and the result is false.
bool TfrmTripStage::SelectCountry(const QString& ACode)
{
    for (int i = 0; i < FCodes.size(); ++i)
        if (FCodes[i].compare(ACode.trimmed(), Qt::CaseInsensitive) == 0) {
            FCountry->setCurrentIndex(i);
            return true;
        }
    return false;
}

bool TfrmTripStage::DoSave()
{
    if (!CheckDateFields())
        return false;
    const int country = FCountry->currentIndex();
    // Covers both no selection (-1) and an index outside the code list, so FCodes can be read
    // below.
    if (country < 0 || country >= FCodes.size()) {
        SetStatus(QString::fromUtf8("Wybierz państwo z tabeli diet zagranicznych."), true);
        return false;
    }
    // Starting from the record keeps the fields that have no control here, such as the id and the
    // trip id.
    TTripStage stage = FRecord;
    stage.CountryCode = FCodes[country];
    const QString item = FCountry->itemText(country);
    // The name is the item text up to its last opening bracket: "Niemcy (DE)" gives "Niemcy".
    // Searching from the end keeps brackets that belong to the name, and a text with no bracket
    // stays whole because left() with -1 returns everything.
    stage.CountryName = item.left(item.lastIndexOf(u'(')).trimmed();
    stage.City = FCity->text();
    stage.StartAt = ReadEditDate(FStart);
    stage.StationTransfers = static_cast<TTripStationTransfer>(ComboValue(FStation, 3, 0));
    stage.LocalLumpSum = FLocal->isChecked();
    // FRecord is replaced only once SaveStage has returned; after a refusal it still holds the
    // earlier state.
    return Guarded([&] {
        FRepository->SaveStage(stage, FUser);
        FRecord = stage;
    });
}

// ---- meals -------------------------------------------------------------------------------------------------

TfrmTripMeals::TfrmTripMeals(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, qint32 ATripId, const TTripDay& ADay,
                             const TTripDays& ADays)
    : TTripItemForm(AOwner, ARepository, AUser, QString::fromUtf8("Okno posiłków wymaga repozytorium delegacji."), QStringLiteral("Posiłki zapewnione"),
                    Format(QStringLiteral("%s - doba %d (%s - %s)"), ADay.PlaceText(), ADay.Number, DateTimeToText(ADay.StartAt),
                           DateTimeToText(ADay.EndAt)),
                    560),
      FTripId(ATripId), FDay(ADay), FDays(ADays)
{
    // Whether the day is domestic decides the percentages in the captions, the explanation and
    // whether the hospital box is shown. The percentages are text only; no diet is calculated in
    // this dialog.
    const bool domestic = FDay.IsDomestic();
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Posiłki zapewnione bezpłatnie"));
    FBreakfast = AddCheck(group, domestic ? QStringLiteral("Śniadanie (25% diety)") : QStringLiteral("Śniadanie (15% diety)"));
    FBreakfast->setObjectName(QStringLiteral("chkBreakfast"));
    FLunch = AddCheck(group, domestic ? QStringLiteral("Obiad (50% diety)") : QStringLiteral("Obiad (30% diety)"));
    FDinner = AddCheck(group, domestic ? QStringLiteral("Kolacja (25% diety)") : QStringLiteral("Kolacja (30% diety)"));
    FDinner->setObjectName(QStringLiteral("chkDinner"));
    FHospital = AddCheck(group, QStringLiteral("Pobyt w szpitalu za granicą - 25% diety (§ 15)"));
    FAllDays = AddCheck(Body(), QStringLiteral("Te same posiłki we wszystkich dobach tej części podróży"));
    FInfo = AddLabel(Body(),
                     domestic ? QStringLiteral("Trzy posiłki - bez diety (§ 7 ust. 3); zmniejszenie liczone od pełnej diety za dobę.")
                              : QStringLiteral("Trzy posiłki (całodzienne wyżywienie) - 25% diety (§ 14 ust. 1); zmniejszenie liczone od pełnej "
                                               "diety za dobę."),
                     true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    AddFooter();
    // A hospital stay applies only abroad. ReadMeals also forces the value to false for a domestic
    // day, so the stored record does not depend on the hidden box.
    SetControlVisible(FHospital, !domestic);
    FBreakfast->setChecked(FDay.Meals.Breakfast);
    FLunch->setChecked(FDay.Meals.Lunch);
    FDinner->setChecked(FDay.Meals.Dinner);
    FHospital->setChecked(FDay.Meals.Hospital);
}

// Runs the dialog modally and returns true only when it closed with mrOk. The theme is ensured
// before the form is constructed.
bool TfrmTripMeals::Execute(TBusinessTripRepository* ARepository, const TUser& AUser, qint32 ATripId, const TTripDay& ADay, const TTripDays& ADays)
{
    EnsureAppTheme();
    TfrmTripMeals form(nullptr, ARepository, AUser, ATripId, ADay, ADays);
    return form.exec() == mrOk;
}

// Collects one record for the day shown or, with the box for all days ticked, one for each day
// with the same StageId. In a stage of three days opened on day 2 that makes one record or three;
// days of other parts are left out either way.
TTripMealsList TfrmTripMeals::ReadMeals() const
{
    TTripMealsList list;
    for (const TTripDay& day : FDays) {
        if (day.StageId != FDay.StageId || (!FAllDays->isChecked() && day.Number != FDay.Number))
            continue;
        // Starts from the day's present meals, so fields that this dialog does not show keep their
        // values.
        TTripMeals m = day.Meals;
        m.TripId = FTripId;
        m.StageId = day.StageId;
        m.DayNumber = day.Number;
        m.Breakfast = FBreakfast->isChecked();
        m.Lunch = FLunch->isChecked();
        m.Dinner = FDinner->isChecked();
        m.Hospital = !FDay.IsDomestic() && FHospital->isChecked();
        list.push_back(m);
    }
    return list;
}

bool TfrmTripMeals::DoSave()
{
    // All the days in one unit: a refused day leaves every day as it was.
    TTripMealsList meals = ReadMeals();
    return Guarded([&] { FRepository->SaveMealsList(meals, FUser); });
}

// ---- cost --------------------------------------------------------------------------------------------------

TfrmTripCost::TfrmTripCost(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip,
                           const TTripCost& ACost)
    : TAppRecordDialogOf(std::in_place, ACost, AOwner, ARepository, AUser,
                         QString::fromUtf8("Okno kosztu delegacji wymaga repozytorium delegacji."), TripCostDialogTitle(ACost.Kind),
                         TripCostDialogSubtitle(ACost.Kind, ATrip.Caption()), 680),
      FTrip(ATrip)
{
    FRecord.TripId = FTrip.Id;
    const TTripCostKind kind = FRecord.Kind;
    const bool mileage = kind == tckMileage;
    TLayoutGroup* document = AddGroup(Body(), mileage ? QStringLiteral("Przejazd") : QStringLiteral("Dokument"));
    TLayoutGroup* row = AddPanel(document, TLayoutDirection::Horizontal);
    FDate = AddDate(row, QStringLiteral("Data:"));
    FDocument = AddText(row, QStringLiteral("Numer dokumentu:"), 60);
    FDescription = AddText(document, mileage ? QStringLiteral("Trasa:") : QStringLiteral("Opis:"), 200);
    FDescription->setObjectName(QStringLiteral("edtDescription"));
    TLayoutGroup* amounts = AddPanel(document, TLayoutDirection::Horizontal);
    FAmount = AddNumber(amounts, QStringLiteral("Kwota:"), 2, 120);
    FCurrency = AddText(amounts, QStringLiteral("Waluta:"), 3, 60);
    FQuantity = AddNumber(amounts, mileage ? QStringLiteral("Kilometry:") : QStringLiteral("Liczba noclegów:"), 2, 100);
    FQuantity->setObjectName(QStringLiteral("edtQuantity"));
    QStringList countries{QStringLiteral("Polska (w kraju)")};
    QStringList codes;
    countries << TripCountryItems(FRepository->ForeignRates(), FTrip.DepartureAt, codes);
    // An empty code is put in front to match the first item, Poland. Index 0 therefore means a
    // domestic cost, and the foreign codes start at 1.
    FCodes = QStringList{QString()} + codes;
    FCountry = AddSearchCombo(document, QStringLiteral("Państwo:"), countries);
    FAboveLimit = AddCheck(document, QStringLiteral("Pracodawca zgodził się na zwrot rachunku ponad limit (§ 8 ust. 2, § 16 ust. 3)"));

    // The vehicle register is reached through an optional hook. Without it the list is empty, the
    // vehicle combo is hidden below and the details are typed in by hand.
    FVehicles = TripVehiclesHook ? TripVehiclesHook(FTrip.CompanyId) : TTripVehicles();
    // The first item stands for typing the details, so vehicle i of FVehicles is item i + 1
    // throughout this class.
    QStringList vehicles{QStringLiteral("(wpisz dane pojazdu)")};
    for (const TTripVehicle& v : FVehicles)
        vehicles << (v.Registration + u' ' + v.Description).trimmed();
    FVehicleGroup = AddGroup(Body(), QStringLiteral("Pojazd niebędący własnością pracodawcy (§ 3 ust. 3-4)"));
    FVehicle = AddCombo(FVehicleGroup, QStringLiteral("Z kartoteki pojazdów:"), vehicles);
    FVehicleKind = AddCombo(FVehicleGroup, QStringLiteral("Rodzaj pojazdu:"), TripVehicleKindItems());
    TLayoutGroup* car = AddPanel(FVehicleGroup, TLayoutDirection::Horizontal);
    FRegistration = AddText(car, QStringLiteral("Numer rejestracyjny:"), 20, 120);
    FCapacity = AddNumber(car, QStringLiteral("Pojemność (cm³):"), 0, 90);
    FRate = AddNumber(car, QStringLiteral("Stawka za 1 km (0 - z ustawień):"), 4, 90);
    FInfo = AddLabel(Body(), InfoText(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    AddFooter();

    // From here the kind alone decides which fields are visible. Mileage, for instance, shows the
    // quantity and the vehicle group but no document, amount or country. Hidden fields are still
    // filled below, because ReadCost reads all of them.
    const bool lodging = kind == tckLodgingBill || kind == tckLodgingLumpSum || kind == tckLodgingProvided;
    SetControlVisible(FDocument, !mileage);
    const bool amount = kind == tckTicket || kind == tckLodgingBill || kind == tckLocalBill || kind == tckOther;
    SetControlVisible(FAmount, amount);
    SetControlVisible(FCurrency, amount);
    SetControlVisible(FQuantity, mileage || lodging);
    SetControlVisible(FCountry, lodging || kind == tckLocalBill);
    SetControlVisible(FAboveLimit, kind == tckLodgingBill);
    SetControlVisible(FVehicleGroup, mileage);
    SetControlVisible(FVehicle, mileage && !FVehicles.empty());

    SetDateEditValue(FDate, FRecord.Date);
    FDocument->setText(FRecord.Document);
    FDescription->setText(FRecord.Description);
    FAmount->SetValue(FRecord.Amount.ToDouble());
    // A record without a currency is shown in PLN.
    FCurrency->setText(FRecord.Currency.trimmed().isEmpty() ? QStringLiteral("PLN") : FRecord.Currency);
    FQuantity->SetValue(FRecord.Quantity.ToDouble());
    // Index 0 is the domestic item with the empty code, so the search starts at 1 and 0 remains
    // when no foreign code matches.
    int country = 0;
    for (int i = 1; i < FCodes.size(); ++i)
        if (FCodes[i].compare(FRecord.CountryCode.trimmed(), Qt::CaseInsensitive) == 0) {
            country = i;
            break;
        }
    FCountry->setCurrentIndex(country);
    FAboveLimit->setChecked(FRecord.AboveLimitApproved);
    // Stays 0, the item for typed details, unless the record names a vehicle that is in the list.
    int vehicle = 0;
    for (int i = 0; i < int(FVehicles.size()); ++i)
        if (FRecord.VehicleId > 0 && FVehicles[std::size_t(i)].Id == FRecord.VehicleId)
            vehicle = i + 1;
    FVehicle->setCurrentIndex(vehicle);
    FVehicleKind->setCurrentIndex(static_cast<int>(FRecord.VehicleKind));
    FRegistration->setText(FRecord.Registration);
    FCapacity->SetValue(FRecord.EngineCapacity);
    FRate->SetValue(FRecord.Rate.ToDouble());
    // Connected only after the fields are filled. Otherwise selecting the stored vehicle above
    // would run VehicleChanged, and the register's current data could replace what was saved with
    // this cost.
    connect(FVehicle, &QComboBox::currentIndexChanged, this, [this] { VehicleChanged(); });
}

// The figures come from the rates that apply to this trip, so the text follows the trip and not
// fixed numbers. It reads FRecord and FTrip, and the constructor calls it when both are set.
QString TfrmTripCost::InfoText() const
{
    const TTripRates rates = FRepository->RatesFor(FTrip);
    // The table of maximum rates is indexed by the enum's value, so its order has to follow
    // TTripVehicleKind.
    const auto max = [&](TTripVehicleKind AKind) { return Figure(rates.MileageMax[std::size_t(AKind)]); };
    switch (FRecord.Kind) {
    case tckMileage:
        return Format(QStringLiteral("Stawki maksymalne za 1 km: do 900 cm³ %s zł, powyżej 900 cm³ %s zł, motocykl %s zł, motorower %s zł (Dz.U. "
                                     "2023 poz. 5); samochód elektryczny - stawka do 900 cm³ (brak odrębnej stawki w rozporządzeniu). Wyższa "
                                     "stawka pracodawcy - nadwyżka jest przychodem. Właściciel firmy - kilometrówka nie jest kosztem podatkowym."),
                      max(tvkCarUpTo900), max(tvkCarOver900), max(tvkMotorcycle), max(tvkMoped));
    case tckLodgingBill:
        // The domestic limit is twenty diets: with a diet of 45.00 the text reads 900.00.
        return Format(QStringLiteral("Limit za dobę hotelową: w kraju %s zł (20 × dieta), za granicą - limit państwa z tabeli diet."),
                      Figure(rates.DomesticDiet * 20));
    case tckLodgingLumpSum:
        // The doubled percent signs print as single ones in Format. The lump sum is 150 percent of
        // the diet, so a diet of 45.00 gives 67.50.
        return Format(QStringLiteral("Ryczałt: w kraju 150%% diety (%s zł) za nocleg trwający co najmniej 6 godzin między 21:00 a 7:00 (§ 8 ust. "
                                     "3-4), za granicą 25%% limitu państwa (§ 16 ust. 2)."),
                      Figure(TripPercent(rates.DomesticDiet, Currency::FromInt(150))));
    case tckLodgingProvided:
        return QStringLiteral("Nocleg zapewniony bezpłatnie - bez zwrotu i ryczałtu (§ 8 ust. 4, § 16 ust. 4); pozycja na wydruku rozliczenia.");
    case tckLocalBill:
        return QStringLiteral("Dojazdy według rachunku zastępują ryczałt na dojazdy w kraju (§ 9 ust. 3) albo w państwie etapu.");
    // Both kinds leave the switch and share the general text after it.
    case tckTicket:
    case tckOther: break;
    }
    return QStringLiteral("Bilet albo inny niezbędny wydatek w udokumentowanej wysokości (§ 3 ust. 2, § 4).");
}

// Copies the chosen vehicle's registration, capacity and kind into the fields, where they can
// still be changed. The first item changes nothing, so details already typed are kept. The rate
// per kilometre is not taken over.
void TfrmTripCost::VehicleChanged()
{
    const int index = FVehicle->currentIndex();
    if (index < 1 || index > int(FVehicles.size()))
        return;
    const TTripVehicle& v = FVehicles[std::size_t(index - 1)];
    FRegistration->setText(v.Registration);
    FCapacity->SetValue(v.EngineCapacity);
    FVehicleKind->setCurrentIndex(static_cast<int>(v.Kind));
}

// Reads the hidden controls too; they return what the constructor put in. The copy of FRecord
// supplies the id, trip and kind, which cannot be changed here.
TTripCost TfrmTripCost::ReadCost() const
{
    TTripCost c = FRecord;
    c.Date = DateEditValue(FDate);
    c.Document = FDocument->text();
    c.Description = FDescription->text();
    c.Amount = ReadEditAmount(FAmount);
    c.Currency = FCurrency->text();
    // Nights or kilometres, read with the amount helper, so an empty field counts as 0.
    c.Quantity = ReadEditAmount(FQuantity);
    const int country = FCountry->currentIndex();
    c.CountryCode = country > 0 && country < FCodes.size() ? FCodes[country] : QString();
    c.AboveLimitApproved = FAboveLimit->isChecked();
    const int vehicle = FVehicle->currentIndex();
    // Takes off the one that the first item added. An id of 0 records that the details were typed
    // and not taken from the register.
    c.VehicleId = vehicle > 0 && vehicle <= int(FVehicles.size()) ? FVehicles[std::size_t(vehicle - 1)].Id : 0;
    c.VehicleKind = static_cast<TTripVehicleKind>(ComboValue(FVehicleKind, TripVehicleKindCount, static_cast<int>(tvkCarOver900)));
    c.Registration = FRegistration->text();
    // The field returns a double, so it is rounded to the nearest whole number; a plain cast would
    // turn 1598.9999 into 1598.
    c.EngineCapacity = FCapacity->Value().isValid() ? int(std::lround(FCapacity->AsDouble())) : 0;
    c.Rate = ReadEditAmount(FRate);
    return c;
}

bool TfrmTripCost::DoSave()
{
    if (!CheckDateFields())
        return false;
    TTripCost cost = ReadCost();
    // The cost becomes the dialog's record only if SaveCost did not throw.
    return Guarded([&] {
        FRepository->SaveCost(cost, FUser);
        FRecord = cost;
    });
}

// ---- advance -----------------------------------------------------------------------------------------------

TfrmTripAdvance::TfrmTripAdvance(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip,
                                 const TTripAdvance& AAdvance)
    : TAppRecordDialogOf(std::in_place, AAdvance, AOwner, ARepository, AUser,
                         QString::fromUtf8("Okno zaliczki wymaga repozytorium delegacji."),
                         AAdvance.Id > 0 ? QStringLiteral("Zaliczka") : QStringLiteral("Nowa zaliczka"), ATrip.Caption(), 620),
      FTrip(ATrip)
{
    FRecord.TripId = FTrip.Id;
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Zaliczka"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FDate = AddDate(row, QStringLiteral("Dzień wypłaty:"));
    FForm = AddCombo(row, QStringLiteral("Forma:"), TripPaymentFormItems(), 120);
    TLayoutGroup* amounts = AddPanel(group, TLayoutDirection::Horizontal);
    FAmount = AddNumber(amounts, QStringLiteral("Kwota:"), 2, 120);
    FCurrency = AddText(amounts, QStringLiteral("Waluta:"), 3, 60);
    FRate = AddNumber(amounts, QStringLiteral("Kurs NBP (puste - pobierz):"), 6, 110);
    FDocument = AddText(group, QStringLiteral("Dokument (kasa / przelew):"), 60);
    FNotes = AddText(group, QStringLiteral("Opis:"), 200);
    FCreateDocument = AddCheck(group, QStringLiteral("Utwórz dokument wypłaty w kasie / przelew"));
    AddLabel(Body(),
             QStringLiteral("Zaliczka w walucie - kurs średni NBP z dnia wypłaty zaliczki (§ 20 ust. 2-3); ten kurs przelicza wydatki w tej "
                            "walucie przy rozliczeniu."),
             true);
    AddFooter();
    // A new advance without a date proposes the date of the travel order.
    SetDateEditValue(FDate, FRecord.Date > 0 ? FRecord.Date : FTrip.OrderDate);
    FForm->setCurrentIndex(static_cast<int>(FRecord.Form));
    FAmount->SetValue(FRecord.Amount.ToDouble());
    FCurrency->setText(FRecord.Currency.trimmed().isEmpty() ? QStringLiteral("PLN") : FRecord.Currency);
    // The rate is entered only when there is one. The field's caption says that an empty rate is
    // to be fetched, and a shown 0 would not look empty.
    if (FRecord.Rate > 0)
        FRate->SetValue(FRecord.Rate);
    FDocument->setText(FRecord.Document);
    FNotes->setText(FRecord.Notes);
    // Sets the first state by hand, because the signal is connected only on the next line.
    FormChanged();
    connect(FForm, &QComboBox::currentIndexChanged, this, [this] { FormChanged(); });
}

// The box for creating a document is offered only when payments of the chosen form are available
// and the advance has no document yet, so saving an advance again does not offer a second one.
void TfrmTripAdvance::FormChanged()
{
    const bool transfer = FForm->currentIndex() == static_cast<int>(tpfTransfer);
    const bool shown = IsTripPaymentAvailable(transfer) && FRecord.DocumentId == 0;
    SetControlVisible(FCreateDocument, shown);
    if (!shown)
        FCreateDocument->setChecked(false);
}

TTripAdvance TfrmTripAdvance::ReadAdvance() const
{
    TTripAdvance a = FRecord;
    a.Date = DateEditValue(FDate);
    // Two forms are known here; with nothing selected the advance counts as paid in cash.
    a.Form = static_cast<TTripPaymentForm>(ComboValue(FForm, 2, static_cast<int>(tpfCash)));
    a.Amount = ReadEditAmount(FAmount);
    a.Currency = FCurrency->text();
    a.Rate = FRate->Value().isValid() ? FRate->AsDouble() : 0;
    a.Document = FDocument->text();
    a.Notes = FNotes->text();
    // A typed rate with no day of its own takes the day on which the advance was paid. A rate day
    // already stored is kept, even if the payment date has changed.
    if (a.Rate > 0 && !(a.RateDate > 0))
        a.RateDate = a.Date;
    return a;
}

// Saves in two steps. The advance is stored first on its own; then, if asked for, the payment
// document is created and the advance is saved again with its number. A failure in the second step
// leaves the first in place.
bool TfrmTripAdvance::DoSave()
{
    if (!CheckDateFields())
        return false;
    TTripAdvance advance = ReadAdvance();
    if (!Guarded([&] { FRepository->SaveAdvance(advance, FUser); }))
        return false;
    // Taken over before the document step, so that if the step fails the dialog still holds the
    // advance as it was stored.
    FRecord = advance;
    // FormChanged clears the check whenever it hides it.
    if (!FCreateDocument->isChecked())
        return true;
    TTripPaymentRequest request = TripPaymentRequestOf(FTrip);
    request.Date = advance.Date;
    request.Amount = advance.Amount;
    request.Currency = advance.Currency;
    request.Description = QString::fromUtf8("Zaliczka na delegację ") + FTrip.NumberText();
    request.IsAdvance = true;
    // The document and the advance that names it are one unit: a refusal of either undoes both.
    QString failure;
    // The document number goes into a separate copy, so after an undone transaction neither
    // advance nor FRecord names a document that does not exist.
    TTripAdvance linked = advance;
    try {
        RunInTransaction(FRepository->Connection(), [&] {
            TTripPaymentResult result;
            QString error;
            // A refusal is returned as false with a text. It is thrown here because only an
            // exception leaves the transaction's work unfinished; returning normally would end it
            // as a success.
            if (!CreateTripPayment(advance.Form == tpfTransfer, request, result, error))
                throw EBusinessTripError(error);
            linked.Document = result.Document;
            linked.DocumentId = result.DocumentId;
            FRepository->SaveAdvance(linked, FUser);
        });
    } catch (const EBusinessTripError& e) {
        failure = e.Message();
    }
    if (!failure.isEmpty()) {
        // The message says that the advance itself was saved, and false is returned because the
        // document the user asked for is absent.
        SetStatus(QString::fromUtf8("Zaliczka zapisana bez dokumentu: ") + failure, true);
        return false;
    }
    FRecord = linked;
    return true;
}

// ---- rate --------------------------------------------------------------------------------------------------

TfrmTripRate::TfrmTripRate(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TTripCurrencyRate& ARate)
    : TAppRecordDialogOf(std::in_place, ARate, AOwner, ARepository, AUser,
                         QString::fromUtf8("Okno kursu waluty wymaga repozytorium delegacji."), QStringLiteral("Kurs waluty delegacji"),
                         QStringLiteral("Kurs wpisany ręcznie zastępuje kurs zaliczki i NBP"), 520)
{
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Kurs średni za 1 jednostkę waluty"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FCurrency = AddText(row, QStringLiteral("Waluta:"), 3, 60);
    FRateEdit = AddNumber(row, QStringLiteral("Kurs (zł):"), 6, 110);
    TLayoutGroup* table = AddPanel(group, TLayoutDirection::Horizontal);
    FDay = AddDate(table, QStringLiteral("Dzień kursu:"));
    FTable = AddText(table, QStringLiteral("Tabela NBP:"), 30, 140);
    AddFooter();
    FCurrency->setText(FRecord.Currency);
    FRateEdit->SetValue(FRecord.Rate);
    SetDateEditValue(FDay, FRecord.RateDate);
    FTable->setText(FRecord.Table);
}

bool TfrmTripRate::DoSave()
{
    if (!CheckDateFields())
        return false;
    // Starts from the record, so the id, the trip and other fields without a control are passed on
    // unchanged.
    TTripCurrencyRate rate = FRecord;
    rate.Currency = FCurrency->text();
    // An empty field is passed to the repository as 0.
    rate.Rate = FRateEdit->Value().isValid() ? FRateEdit->AsDouble() : 0;
    rate.RateDate = DateEditValue(FDay);
    rate.Table = FTable->text();
    return Guarded([&] {
        FRepository->SaveRate(rate, FUser);
        FRecord = rate;
    });
}

// ---- payout ------------------------------------------------------------------------------------------------

QString TripPayoutInfo(const TBusinessTrip& ATrip, TTripPayoutMethod AMethod, TTripPayoutMode AMode)
{
    const TTripTotals& t = ATrip.Totals;
    const auto zl = [](Currency AAmount) { return TripAmountText(AAmount, QStringLiteral("PLN")); };
    const bool employee = ATrip.PersonKind == tpkEmployee;
    const Currency zero;
    // The part of the balance that would be refunded through payroll for this person and method. A
    // value above zero switches on the payroll sentences below.
    const Currency refund = TTripPayrollAmounts::RefundOf(ATrip.PersonKind, AMethod, t.BalancePln);
    // Sentences are collected in a list and joined at the end, so those that do not apply leave no
    // stray spaces.
    QStringList sentences;
    QString balance;
    // The sign gives the direction: above zero is paid to the person, below zero is returned. The
    // amount is negated for display, so a balance of -300 reads as 300 to be returned.
    if (t.BalancePln > zero)
        balance = QStringLiteral("do wypłaty ") + zl(t.BalancePln);
    else if (t.BalancePln < zero)
        balance = (employee ? QStringLiteral("do zwrotu przez pracownika ") : QStringLiteral("do zwrotu ")) + zl(-t.BalancePln);
    else
        balance = QStringLiteral("bez dopłat");
    // Carries its own trailing comma, so the sentence below reads correctly both with it and for
    // an owner or cooperating person, who has no such part.
    const QString exempt = IsOwnerOrCooperating(ATrip.PersonKind) ? QString() : QStringLiteral("w tym bez PIT i ZUS ") + zl(t.ExemptPln) + QStringLiteral(", ");
    sentences << Format(QStringLiteral("Rozliczenie wybraną formą: %s (należność %s, %szaliczki %s)."), balance, zl(t.TotalPln), exempt, zl(t.AdvancesPln));
    // An excess over the limits goes to payroll for an employee, whatever the payout method, and
    // to the person's bill or contract for tpkOther. Other kinds of person get no sentence.
    if (t.ExcessPln > zero) {
        if (employee) {
            const QString period = ATrip.PayrollPeriodText();
            sentences << Format(QStringLiteral("Nadwyżka ponad limity %s trafi na listę płac%s (składnik z PIT i ZUS) - także przy wypłacie przelewem "
                                               "albo z kasy."),
                                zl(t.ExcessPln), period.isEmpty() ? QStringLiteral(" za wskazany miesiąc") : QStringLiteral(" za ") + period);
        } else if (ATrip.PersonKind == tpkOther) {
            sentences << Format(QStringLiteral("Nadwyżkę ponad limity %s rozlicz w rachunku lub umowie (przychód osoby)."), zl(t.ExcessPln));
        }
    }
    if (refund > zero)
        sentences << Format(QStringLiteral("Zwrot kosztów %s - składnik listy płac bez PIT i ZUS, poza wynagrodzeniem brutto."), zl(refund));
    const QString advanceRefund = AdvanceRefundText(ATrip.PersonKind, AMethod, t.BalancePln);
    if (!advanceRefund.isEmpty())
        sentences << advanceRefund;
    // These hints concern the act of paying and are left out while the method is only being
    // planned.
    if (AMode == tpoPay) {
        if (refund > zero && TripPayrollPaymentsHook)
            sentences << QStringLiteral("Stan „wypłacona” ustawi zatwierdzenie listy płac.");
        else if (t.BalancePln < zero)
            sentences << QStringLiteral("Zwrot od osoby: dowód KP w kasie albo przelew na rachunek firmy.");
    }
    // Only advice in the text; this function does not prevent the choice.
    if (AMethod == tpmPayroll && !employee)
        sentences << QStringLiteral("Lista płac tylko dla pracownika - wybierz przelew albo kasę.");
    return sentences.join(u' ');
}

TfrmTripPayout::TfrmTripPayout(QWidget* AOwner, TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip,
                               TTripPayoutMode AMode)
    : TTripItemForm(AOwner, ARepository, AUser, QString::fromUtf8("Okno wypłaty delegacji wymaga repozytorium delegacji."),
                    AMode == tpoPlan ? QStringLiteral("Sposób wypłaty delegacji") : QStringLiteral("Wypłata delegacji"), ATrip.Caption(), 560),
      FTrip(ATrip), FMode(AMode)
{
    TLayoutGroup* group = AddGroup(Body(), AMode == tpoPlan ? QStringLiteral("Sposób wypłaty") : QStringLiteral("Wypłata"));
    FMethod = AddCombo(group, QStringLiteral("Sposób wypłaty:"), TripPayoutMethodItems(), 160);
    TLayoutGroup* month = AddPanel(group, TLayoutDirection::Horizontal);
    FYear = AddNumber(month, QStringLiteral("Lista płac - rok:"), 0, 70);
    FMonth = AddNumber(month, QStringLiteral("miesiąc wypłaty:"), 0, 50);
    TLayoutGroup* paid = AddPanel(group, TLayoutDirection::Horizontal);
    FDay = AddDate(paid, QStringLiteral("Dzień wypłaty:"));
    FDocument = AddText(paid, QStringLiteral("Dokument:"), 60);
    FCreateDocument = AddCheck(group, QStringLiteral("Utwórz dokument w kasie (KW / KP) / przelew"));
    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setObjectName(QStringLiteral("lblInfo"));
    AddFooter();
    // The day comes from the repository's clock and not directly from the system, so the dialog
    // and the repository agree on what today is.
    const TDateTime today = DateOf(FRepository->Clock()());
    int year = 0, monthOfYear = 0, day = 0;
    DecodeDate(today, year, monthOfYear, day);
    FMethod->setCurrentIndex(static_cast<int>(FTrip.PayoutMethod));
    // The payroll month already stored on the trip is preferred. Year and month are tested
    // separately, and a missing one takes today's value.
    FYear->SetValue(FTrip.PayrollYear >= 1 ? FTrip.PayrollYear : year);
    FMonth->SetValue(FTrip.PayrollMonth >= 1 ? FTrip.PayrollMonth : monthOfYear);
    SetDateEditValue(FDay, today);
    // Run once by hand after the method and the dates are filled, since the signal is connected
    // only afterwards.
    UpdateControls();
    connect(FMethod, &QComboBox::currentIndexChanged, this, [this] { UpdateControls(); });
}

bool TfrmTripPayout::Execute(TBusinessTripRepository* ARepository, const TUser& AUser, const TBusinessTrip& ATrip, TTripPayoutMode AMode)
{
    EnsureAppTheme();
    TfrmTripPayout form(nullptr, ARepository, AUser, ATrip, AMode);
    return form.exec() == mrOk;
}

// With nothing selected the method counts as a bank transfer.
TTripPayoutMethod TfrmTripPayout::SelectedMethod() const
{
    return static_cast<TTripPayoutMethod>(ComboValue(FMethod, 3, static_cast<int>(tpmTransfer)));
}

// Derives the visible fields, the prefilled document and the explanation from the mode and the
// method. Planning shows the method and payroll month; paying shows the day and document and locks
// the method that was planned.
void TfrmTripPayout::UpdateControls()
{
    const TTripPayoutMethod method = SelectedMethod();
    const bool plan = FMode == tpoPlan;
    SetControlEnabled(FMethod, plan);
    // The payroll month is needed for a payout through payroll, and also for cash or a transfer
    // when a taxable excess has to go on a payroll.
    const bool month = plan && (method == tpmPayroll || FTrip.HasTaxableExcess());
    SetControlVisible(FYear, month);
    SetControlVisible(FMonth, month);
    SetControlVisible(FDay, !plan);
    SetControlVisible(FDocument, !plan);
    // A document is offered only when paying outside payroll, with a balance other than zero and
    // with payments available for that method. The argument is true for a transfer and false for
    // cash.
    const bool document = !plan && method != tpmPayroll && !FTrip.Totals.BalancePln.IsZero() && IsTripPaymentAvailable(method != tpmCash);
    SetControlVisible(FCreateDocument, document);
    // Cleared when hidden, so a tick from an earlier state cannot make Pay create a document.
    if (!document)
        FCreateDocument->setChecked(false);
    const Currency refund = TTripPayrollAmounts::RefundOf(FTrip.PersonKind, method, FTrip.Totals.BalancePln);
    // A refund through payroll gets the payroll month as its document, but only while the field is
    // blank, so text typed by the user is kept.
    if (!plan && refund > Currency() && FDocument->text().trimmed().isEmpty())
        FDocument->setText(QStringLiteral("Lista płac ") + TripMonthCaption(FTrip.PayrollYear, FTrip.PayrollMonth));
    FInfo->setText(TripPayoutInfo(FTrip, method, FMode));
}

bool TfrmTripPayout::DoSave()
{
    if (!CheckDateFields())
        return false;
    // One save button serves both modes: paying goes to Pay, planning stores the method and month
    // below and creates no payment.
    if (FMode == tpoPay)
        return Pay();
    // Rounds the field to a whole number and gives 0 for an empty one. Both fields are passed even
    // when UpdateControls has hidden them.
    const auto whole = [](const TNumberEdit* AEdit) { return AEdit->Value().isValid() ? int(std::lround(AEdit->AsDouble())) : 0; };
    return Guarded([&] { FRepository->SetPayout(FTrip.Id, SelectedMethod(), whole(FYear), whole(FMonth), FUser); });
}

bool TfrmTripPayout::Pay()
{
    const TTripPayoutMethod method = SelectedMethod();
    const TDateTime day = DateEditValue(FDay);
    const QString number = FTrip.NumberText();
    TTripPaymentRequest request = TripPaymentRequestOf(FTrip);
    request.BankAccount = FTrip.BankAccount;
    request.Date = day;
    // The balance keeps its sign: a negative amount is money returned by the person, and the
    // description below is chosen by the same test.
    request.Amount = FTrip.Totals.BalancePln;
    request.Currency = QStringLiteral("PLN");
    request.Description = (FTrip.Totals.BalancePln < Currency() ? QStringLiteral("Zwrot zaliczki - delegacja ") : QStringLiteral("Rozliczenie delegacji "))
                        + number;
    const bool withDocument = FCreateDocument->isChecked() && method != tpmPayroll;
    // The payment document and the paid state are one unit: a refused MarkPaid leaves no document behind.
    return Guarded([&] {
        RunInTransaction(FRepository->Connection(), [&] {
            // The typed document is the starting value and is replaced by the number of the
            // created document, if there is one. Without a created document the id stays 0.
            QString document = FDocument->text().trimmed();
            qint32 documentId = 0;
            if (withDocument) {
                request.CashDeskId = FRepository->Settings(FTrip.CompanyId).CashDeskId;
                TTripPaymentResult result;
                QString error;
                // A refused payment is thrown, so MarkPaid is not reached and Guarded shows the
                // reason in the dialog.
                if (!CreateTripPayment(method != tpmCash, request, result, error))
                    throw EBusinessTripError(error);
                document = result.Document;
                documentId = result.DocumentId;
            }
            FRepository->MarkPaid(FTrip.Id, day, document, documentId, FUser);
        });
    });
}
