// The trip's item dialogs on a stored trip: what each opens with, what it shows by kind and day, what
// "Zapisz" stores, the module's refusals in the status line, the advance's document as one unit with the
// advance, and the cost and the advance typed by keys alone.

#include "trips/windows/uBusinessTripItemForms.h"
#include "ui/testing/uAppWindowParts.h"

#include "TripWindowsSupport.h"

#include "db/uAppDateText.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "platform/widgets/ElidedLabel.h"
#include "ui/uAppScale.h"
#include "ui/testing/uAppWindowChecks.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

// Each test gets its own fixture and so its own stored trip, `Trip`, with `Repo`, `User` and `Db`
// from the dialog book. `Reload()` returns the trip as it is stored and also refreshes `Trip`,
// which is why later lines may read `Trip.Costs` or `Trip.Advances` straight after it.
class BusinessTripItemFormsTest : public ::testing::Test, public TTripDialogBook {
protected:
    // Stores a stage through the repository, without a dialog. The reload at the end matters:
    // `Calculate(Trip)` works from the member, so without it the settlement would not see the new
    // stage.
    TTripStage SavedStage(const char* ACode, TDateTime AStart)
    {
        TTripStage s;
        s.TripId = Trip.Id;
        s.CountryCode = QString::fromLatin1(ACode);
        s.StartAt = AStart;
        Repo->SaveStage(s, User);
        Reload();
        return s;
    }
};

TEST_F(BusinessTripItemFormsTest, ADialogWithoutTheRepositoryIsRefused)
{
    // Each case builds a temporary dialog with a null repository and otherwise ordinary arguments,
    // so the only thing wrong is the repository. The constructor itself has to throw, because
    // nothing else is called on the dialog.
    const struct {
        const char* Name;
        std::function<void()> Make;
        const char* Message;
    } cases[] = {
        {"stage", [&] { TfrmTripStage(nullptr, nullptr, User, Trip, TTripStage()); }, "Okno etapu delegacji wymaga repozytorium delegacji."},
        {"meals", [&] { TfrmTripMeals(nullptr, nullptr, User, Trip.Id, TTripDay(), {}); }, "Okno posiłków wymaga repozytorium delegacji."},
        {"cost", [&] { TfrmTripCost(nullptr, nullptr, User, Trip, TTripCost()); }, "Okno kosztu delegacji wymaga repozytorium delegacji."},
        {"advance", [&] { TfrmTripAdvance(nullptr, nullptr, User, Trip, TTripAdvance()); }, "Okno zaliczki wymaga repozytorium delegacji."},
        {"rate", [&] { TfrmTripRate(nullptr, nullptr, User, TTripCurrencyRate()); }, "Okno kursu waluty wymaga repozytorium delegacji."},
    };
    // The messages carry Polish letters, so the expected text goes through `fromUtf8`; `c.Name`
    // tells in a failure which dialog let the null through or worded it differently.
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EArgumentNilException>(c.Make), QString::fromUtf8(c.Message)) << c.Name;
}

TEST_F(BusinessTripItemFormsTest, AStageNeedsACountryOfTheTableAndStoresItsName)
{
    // One dialog serves for the refused save and for the good one after it, which shows that a
    // refusal leaves the dialog usable.
    TfrmTripStage fresh(nullptr, Repo.get(), User, Trip, TTripStage());
    EXPECT_EQ(fresh.TitleText(), QStringLiteral("Nowy etap zagraniczny"));
    EXPECT_EQ(fresh.SubtitleText(), Trip.Caption());
    EXPECT_EQ(WindowPart<TDateEdit>(&fresh, "Wjazd (przekroczenie granicy, start z lotniska w kraju):")->text(),
              QStringLiteral("03.03.2025 08:00"))
        << "the departure";
    // Index -1 means no country is chosen. A new stage must not start on the first country of the
    // list, or a careless save would store it.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "Państwo:")->currentIndex(), -1);
    EXPECT_FALSE(fresh.Save());
    EXPECT_EQ(fresh.StatusText(), QString::fromUtf8("Wybierz państwo z tabeli diet zagranicznych."));
    EXPECT_TRUE(fresh.StatusIsError());
    EXPECT_TRUE(Reload().Stages.empty());

    // The blanks and the small letters in " de " are deliberate: the code has to be matched
    // trimmed and without regard to case, and the box then shows "Niemcy (DE)".
    ASSERT_TRUE(fresh.SelectCountry(QStringLiteral(" de ")));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "Państwo:")->currentText(), QStringLiteral("Niemcy (DE)"));
    EXPECT_FALSE(fresh.SelectCountry(QStringLiteral("ZZ")));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "Państwo:")->currentText(), QStringLiteral("Niemcy (DE)"))
        << "a code not found leaves the choice";
    WindowPart<QLineEdit>(&fresh, "Miejscowość:")->setText(QStringLiteral("Berlin"));
    // The day and month are typed without leading zeros. "3.3.2025 13:45" has to be read as 3
    // March 2025, 13:45, and the reopened dialog further down shows it as "03.03.2025 13:45".
    WindowPart<TDateEdit>(&fresh, "Wjazd (przekroczenie granicy, start z lotniska w kraju):")->setText(QStringLiteral("3.3.2025 13:45"));
    // Chosen by position: index 2 must stay the both-ways entry, since the stored value is
    // compared with `tstBothWays` below. Reordering the list breaks this test.
    WindowPart<TFilterComboBox>(&fresh, "Dojazd z i do dworca")->setCurrentIndex(2);
    WindowPart<QCheckBox>(&fresh, "Ryczałt na komunikację miejscową - 10% diety za dobę")->setChecked(true);
    ASSERT_TRUE(fresh.Save()) << fresh.StatusText().toStdString();
    const TTripStages stored = Reload().Stages;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Id, fresh.Record().Id);
    EXPECT_EQ(stored[0].CountryCode, QStringLiteral("DE"));
    // Nothing in the test sets the name. It has to come from the country table by way of the
    // chosen code.
    EXPECT_EQ(stored[0].CountryName, QStringLiteral("Niemcy"));
    EXPECT_EQ(stored[0].City, QStringLiteral("Berlin"));
    EXPECT_EQ(stored[0].StartAt, TripAt(2025, 3, 3, 13, 45));
    EXPECT_EQ(stored[0].StationTransfers, tstBothWays);
    EXPECT_TRUE(stored[0].LocalLumpSum);

    // Only this copy in memory gets the unknown code; the stored stage remains "DE". The dialog
    // must open such a record with no country chosen, yet keep its own entry time rather than the
    // trip's departure.
    TTripStage unknown = stored[0];
    unknown.CountryCode = QStringLiteral("ZZ");
    TfrmTripStage old(nullptr, Repo.get(), User, Trip, unknown);
    EXPECT_EQ(old.TitleText(), QStringLiteral("Etap zagraniczny"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&old, "Państwo:")->currentIndex(), -1) << "no rate of the country on the departure day";
    EXPECT_EQ(WindowPart<TDateEdit>(&old, "Wjazd (przekroczenie granicy, start z lotniska w kraju):")->text(),
              QStringLiteral("03.03.2025 13:45"));
}

TEST_F(BusinessTripItemFormsTest, TheMealsFollowTheDayAndAllDaysOfAPartAreOneUnit)
{
    // The trip departs at 08:00 and enters Germany at 12:00 on the same day, so the settlement has
    // a domestic part before the border and a foreign part after it. The test needs both.
    SavedStage("DE", TripAt(2025, 3, 3, 12));
    const TTripSettlement settlement = Repo->Calculate(Trip);
    std::vector<TTripDay> domestic, foreign;
    // Both vectors have the same type, so the conditional yields a reference to one of them and
    // the day lands in the vector itself, not in a copy.
    for (const TTripDay& d : settlement.Days)
        (d.IsDomestic() ? domestic : foreign).push_back(d);
    ASSERT_FALSE(domestic.empty());
    // With a single foreign day, "the same meals on all days of this part" could not be told from
    // saving the edited day alone.
    ASSERT_GE(foreign.size(), 2u);

    TfrmTripMeals home(nullptr, Repo.get(), User, Trip.Id, domestic[0], settlement.Days);
    // The box is found by its object name because its caption changes with the day: breakfast
    // reads 25% on a domestic day and 15% on a foreign one.
    EXPECT_EQ(WindowPart<QCheckBox>(&home, "chkBreakfast")->text(), QString::fromUtf8("Śniadanie (25% diety)"));
    EXPECT_EQ(WindowPart<QCheckBox>(&home, "chkDinner")->text(), QStringLiteral("Kolacja (25% diety)"));
    // The dialog is never shown here, so `isVisible()` would be false for every control.
    // `isVisibleTo` asks whether the control would appear once its dialog does.
    EXPECT_FALSE(WindowPart<QCheckBox>(&home, "Pobyt w szpitalu za granicą - 25% diety (§ 15)")->isVisibleTo(&home));
    EXPECT_TRUE(WindowPart<QLabel>(&home, "Trzy posiłki - bez diety (§ 7 ust. 3); zmniejszenie liczone od pełnej diety za dobę.")
                    ->text()
                    .startsWith(QStringLiteral("Trzy posiłki - bez diety (§ 7 ust. 3)")));
    // A hidden box can still be ticked from code. `ReadMeals` must therefore drop the hospital by
    // the kind of the day and not count on the box being out of reach.
    WindowPart<QCheckBox>(&home, "Pobyt w szpitalu za granicą - 25% diety (§ 15)")->setChecked(true);
    EXPECT_FALSE(home.ReadMeals().front().Hospital) << "a domestic day never keeps the hospital";

    TfrmTripMeals abroad(nullptr, Repo.get(), User, Trip.Id, foreign[0], settlement.Days);
    EXPECT_EQ(abroad.SubtitleText(), Format(QStringLiteral("%s - doba %d (%s - %s)"), foreign[0].PlaceText(), foreign[0].Number,
                                            DateTimeToText(foreign[0].StartAt), DateTimeToText(foreign[0].EndAt)));
    EXPECT_EQ(WindowPart<QCheckBox>(&abroad, "chkBreakfast")->text(), QString::fromUtf8("Śniadanie (15% diety)"));
    EXPECT_EQ(WindowPart<QCheckBox>(&abroad, "Pobyt w szpitalu za granicą - 25% diety (§ 15)")->text(), QString::fromUtf8("Pobyt w szpitalu za granicą - 25% diety (§ 15)"));
    EXPECT_TRUE(WindowPart<QCheckBox>(&abroad, "Pobyt w szpitalu za granicą - 25% diety (§ 15)")->isVisibleTo(&abroad));
    // Breakfast and dinner are ticked and lunch is left out, so the check after the save can tell
    // copied meals from days with everything ticked or nothing.
    WindowPart<QCheckBox>(&abroad, "chkBreakfast")->setChecked(true);
    WindowPart<QCheckBox>(&abroad, "chkDinner")->setChecked(true);
    EXPECT_EQ(abroad.ReadMeals().size(), 1u) << "only the edited day";
    WindowPart<QCheckBox>(&abroad, "Te same posiłki we wszystkich dobach tej części podróży")->setChecked(true);
    ASSERT_TRUE(abroad.Save()) << abroad.StatusText().toStdString();
    const TTripSettlement after = Repo->Calculate(Reload());
    // Both sides are compared as truth values. A foreign day needs breakfast and dinner without
    // lunch (true == true); a domestic day must not have that set (false == false), so meals
    // spilling over into the domestic part would fail here.
    for (const TTripDay& d : after.Days)
        EXPECT_EQ(d.Meals.Breakfast && d.Meals.Dinner && !d.Meals.Lunch, !d.IsDomestic()) << "day " << d.Number << " of " << d.StageIndex;

    // One refused day of the part leaves every day as it was.
    TTripDays days = after.Days;
    // The bad day is a copy of a foreign day, so it belongs to the same part, and only its number
    // 0 is wrong. It stands last in the list, with the valid days ahead of it.
    TTripDay bad = foreign[0];
    bad.Number = 0;
    days.push_back(bad);
    TfrmTripMeals refused(nullptr, Repo.get(), User, Trip.Id, foreign[0], days);
    // `foreign[0]` was copied before the meals were saved, so the box is set explicitly. Clearing
    // breakfast is the change that would show: the stored foreign days have it, and any day
    // written before the refusal would lose it.
    WindowPart<QCheckBox>(&refused, "chkBreakfast")->setChecked(false);
    WindowPart<QCheckBox>(&refused, "Te same posiłki we wszystkich dobach tej części podróży")->setChecked(true);
    EXPECT_FALSE(refused.Save());
    EXPECT_EQ(refused.StatusText(), QString::fromUtf8("Numer doby musi być większy od zera."));
    for (const TTripDay& d : Repo->Calculate(Reload()).Days)
        EXPECT_EQ(d.Meals.Breakfast, !d.IsDomestic()) << "day " << d.Number;
}

TEST_F(BusinessTripItemFormsTest, ACostShowsTheFieldsOfItsKindAndTakesACarOfTheRegister)
{
    TTripVehicle car;
    car.Id = 31;
    car.Registration = QStringLiteral("WX 1234");
    car.Description = QStringLiteral("Skoda Fabia");
    car.Kind = tvkCarUpTo900;
    car.EngineCapacity = 899;
    // The register is reached through a hook. It is set before the dialog is built, as the
    // register row is expected from the start, and the lambda keeps its own copy of the car.
    TripVehiclesHook = [car](qint32) { return TTripVehicles{car}; };
    TfrmTripCost mileage(nullptr, Repo.get(), User, Trip, TTripCost::New(Trip.Id, tckMileage));
    // The title is the kind's name, whole; its explanation leads the subtitle.
    EXPECT_EQ(mileage.TitleText(), QString::fromUtf8("Kilometrówka"));
    EXPECT_TRUE(mileage.SubtitleText().startsWith(QString::fromUtf8("Pojazd niebędący własnością pracodawcy - "))) << mileage.SubtitleText().toStdString();
    // The controls are looked up once, hidden ones included, so a row marked false means the
    // control exists but is not offered for this kind. A mileage cost asks for a route and
    // kilometres instead of a document and an amount.
    const struct {
        const char* Name;
        QWidget* Control;
        bool Shown;
    } shown[] = {
        {"vehicles", WindowPart<TLayoutGroup>(&mileage, "Pojazd niebędący własnością pracodawcy (§ 3 ust. 3-4)"), true},
        {"register", WindowPart<TFilterComboBox>(&mileage, "Z kartoteki pojazdów:"), true},
        {"route", WindowPart<QLineEdit>(&mileage, "edtDescription"), true},
        {"kilometres", WindowPart<TNumberEdit>(&mileage, "edtQuantity"), true},
        {"document", WindowPart<QLineEdit>(&mileage, "Numer dokumentu:"), false},
        {"amount", WindowPart<TNumberEdit>(&mileage, "Kwota:"), false},
        {"currency", WindowPart<QLineEdit>(&mileage, "Waluta:"), false},
        {"country", WindowPart<TFilterComboBox>(&mileage, "Państwo:"), false},
        {"limit", WindowPart<QCheckBox>(&mileage, "Pracodawca zgodził się na zwrot rachunku ponad limit (§ 8 ust. 2, § 16 ust. 3)"), false},
    };
    for (const auto& s : shown)
        EXPECT_EQ(s.Control->isVisibleTo(&mileage), s.Shown) << s.Name;
    EXPECT_EQ(WindowPart<QLineEdit>(&mileage, "Waluta:")->text(), QStringLiteral("PLN"));
    // The rate is taken from the same function the module uses, so the test checks how the text is
    // put together and does not fix the figure itself.
    EXPECT_TRUE(WindowPart<QLabel>(&mileage, "lblInfo")->text().startsWith(QStringLiteral("Stawki maksymalne za 1 km: do 900 cm³ ")
                                                       + FormatCurr(QStringLiteral("0.00"), TripVehicleKindStatutoryRate(tvkCarUpTo900))));

    // Entry 0 of the register list stands for no car, so the single car from the hook is at index
    // 1. Choosing it fills in the registration, the capacity and the kind.
    WindowPart<TFilterComboBox>(&mileage, "Z kartoteki pojazdów:")->setCurrentIndex(1);
    EXPECT_EQ(WindowPart<QLineEdit>(&mileage, "Numer rejestracyjny:")->text(), QStringLiteral("WX 1234"));
    EXPECT_EQ(WindowPart<TNumberEdit>(&mileage, "Pojemność (cm³)")->AsDouble(), 899.0);
    // The list of kinds is compared by the number of the enum value, so its entries must stay in
    // the order of the enum.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&mileage, "Rodzaj pojazdu")->currentIndex(), int(tvkCarUpTo900));
    EXPECT_EQ(mileage.ReadCost().VehicleId, 31);
    WindowPart<TFilterComboBox>(&mileage, "Z kartoteki pojazdów:")->setCurrentIndex(0);
    // Going back to entry 0 only cuts the link: `VehicleId` falls from 31 to 0, while the
    // registration and the capacity 899 remain as ordinary typed values.
    TTripCost typed = mileage.ReadCost();
    EXPECT_EQ(typed.VehicleId, 0);
    EXPECT_EQ(typed.Registration, QStringLiteral("WX 1234")) << "the typed values stay";
    EXPECT_EQ(typed.EngineCapacity, 899);

    TfrmTripCost bill(nullptr, Repo.get(), User, Trip, TTripCost::New(Trip.Id, tckLodgingBill));
    EXPECT_TRUE(WindowPart<QCheckBox>(&bill, "Pracodawca zgodził się na zwrot rachunku ponad limit (§ 8 ust. 2, § 16 ust. 3)")->isVisibleTo(&bill));
    EXPECT_TRUE(WindowPart<TFilterComboBox>(&bill, "Państwo:")->isVisibleTo(&bill));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&bill, "Państwo:")->itemText(0), QStringLiteral("Polska (w kraju)"));
    EXPECT_FALSE(WindowPart<TLayoutGroup>(&bill, "Pojazd niebędący własnością pracodawcy (§ 3 ust. 3-4)")->isVisibleTo(&bill));
    // The text carries its own sum: 20 × 45,00 zł of domestic allowance gives 900,00 zł. A
    // different domestic allowance would change this expected text.
    EXPECT_EQ(WindowPart<QLabel>(&bill, "lblInfo")->text(), QString::fromUtf8("Limit za dobę hotelową: w kraju 900,00 zł (20 × dieta), za granicą - limit państwa z "
                                                          "tabeli diet."));
    TfrmTripCost other(nullptr, Repo.get(), User, Trip, TTripCost::New(Trip.Id, tckOther));
    EXPECT_FALSE(WindowPart<TNumberEdit>(&other, "edtQuantity")->isVisibleTo(&other));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(&other, "Państwo:")->isVisibleTo(&other));
    // With the hooks cleared, a mileage cost built afterwards has no register to offer, so the row
    // has to disappear while the kind of cost stays the same.
    ClearTripHooks();
    TfrmTripCost withoutCars(nullptr, Repo.get(), User, Trip, TTripCost::New(Trip.Id, tckMileage));
    EXPECT_FALSE(WindowPart<TFilterComboBox>(&withoutCars, "Z kartoteki pojazdów:")->isVisibleTo(&withoutCars));

    // A refusal of the repository stays in the dialog with what was typed.
    WindowPart<QLineEdit>(&other, "edtDescription")->setText(QStringLiteral("Parking"));
    WindowPart<TNumberEdit>(&other, "Kwota:")->SetValue(-5.0);
    EXPECT_FALSE(other.Save());
    EXPECT_TRUE(other.StatusIsError());
    EXPECT_EQ(WindowPart<QLineEdit>(&other, "edtDescription")->text(), QStringLiteral("Parking"));
    WindowPart<TNumberEdit>(&other, "Kwota:")->SetValue(25.0);
    WindowPart<TDateEdit>(&other, "Data:")->SetDate(QDate(2025, 3, 4));
    ASSERT_TRUE(other.Save()) << other.StatusText().toStdString();
    // Exactly one cost also proves that the refused save with -5 stored nothing before the same
    // dialog was saved with 25.
    ASSERT_EQ(Reload().Costs.size(), 1u);
    EXPECT_EQ(Trip.Costs[0].Amount, Currency::FromInt(25));
    EXPECT_EQ(Trip.Costs[0].Id, other.Record().Id);
}

TEST_F(BusinessTripItemFormsTest, TheAdvancesDocumentIsMadeWithItOrNotAtAll)
{
    // Built before any payment hook is set. The proposed day is 1 March, the day of the order, and
    // not the departure on 3 March.
    TfrmTripAdvance plain(nullptr, Repo.get(), User, Trip, TTripAdvance());
    EXPECT_EQ(plain.TitleText(), QStringLiteral("Nowa zaliczka"));
    EXPECT_EQ(WindowPart<TDateEdit>(&plain, "Dzień wypłaty:")->Date(), QDate(2025, 3, 1)) << "the order's day";
    EXPECT_FALSE(WindowPart<QCheckBox>(&plain, "Utwórz dokument wypłaty w kasie / przelew")->isVisibleTo(&plain)) << "no payment hook";

    // The hook writes its document on the trip's connection; the advance names a document too long to
    // store, so the document goes with the refused save.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE dokument_testowy (id INTEGER PRIMARY KEY, numer TEXT)"));
    // The hook captures this string by reference, so the test switches it between refusing and
    // paying without replacing the hook: any text makes it refuse with that text, an empty one
    // lets it write the document.
    QString hookReason;
    TripCashPaymentHook = [&](const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString& AError) {
        if (!hookReason.isEmpty()) {
            AError = hookReason;
            return false;
        }
        EXPECT_EQ(ARequest.Description, QString::fromUtf8("Zaliczka na delegację ") + Trip.NumberText());
        EXPECT_TRUE(ARequest.IsAdvance);
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO dokument_testowy (numer) VALUES ('KW/1')"));
        // The amount selects the outcome. 300 returns a name of 61 characters, one over the limit
        // of 60, so the hook succeeds but the advance cannot store its document; other amounts get
        // a name that fits.
        AResult.Document = ARequest.Amount == Currency::FromInt(300) ? QString(61, u'K') : QStringLiteral("KW/1/2025");
        AResult.DocumentId = 77;
        return true;
    };
    const auto fill = [](TfrmTripAdvance& AForm, double AAmount) {
        WindowPart<TNumberEdit>(&AForm, "Kwota:")->SetValue(AAmount);
        WindowPart<QCheckBox>(&AForm, "Utwórz dokument wypłaty w kasie / przelew")->setChecked(true);
    };
    TfrmTripAdvance refused(nullptr, Repo.get(), User, Trip, TTripAdvance());
    ASSERT_TRUE(WindowPart<QCheckBox>(&refused, "Utwórz dokument wypłaty w kasie / przelew")->isVisibleTo(&refused));
    hookReason = QStringLiteral("Brak aktywnej kasy firmy w walucie PLN - dodaj kasę w module Kasa.");
    fill(refused, 200);
    // `Save` returns false although the advance is stored, because the document asked for was not
    // made. The record in the dialog already carries the new Id, as checked below.
    EXPECT_FALSE(refused.Save());
    EXPECT_EQ(refused.StatusText(), QString::fromUtf8("Zaliczka zapisana bez dokumentu: ") + hookReason);
    ASSERT_EQ(Reload().Advances.size(), 1u) << "the advance is saved";
    EXPECT_EQ(Trip.Advances[0].DocumentId, 0);
    EXPECT_GT(refused.Record().Id, 0);

    hookReason.clear();
    TfrmTripAdvance tooLong(nullptr, Repo.get(), User, Trip, TTripAdvance());
    fill(tooLong, 300);
    // The hook inserts its row and reports success, then the 61-character name is refused. The row
    // must be undone with it, so the count is 0, while the advance remains without a document: the
    // second one after that of 200.
    EXPECT_FALSE(tooLong.Save());
    EXPECT_EQ(tooLong.StatusText(), QString::fromUtf8("Zaliczka zapisana bez dokumentu: Dokument - najwyżej 60 znaków."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dokument_testowy")), 0) << "the document went with the refused save";
    EXPECT_EQ(Reload().Advances.size(), 2u);

    TfrmTripAdvance linked(nullptr, Repo.get(), User, Trip, TTripAdvance());
    fill(linked, 500);
    ASSERT_TRUE(linked.Save()) << linked.StatusText().toStdString();
    EXPECT_EQ(linked.Record().Document, QStringLiteral("KW/1/2025"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM dokument_testowy")), 1);
    TfrmTripAdvance reopened(nullptr, Repo.get(), User, Trip, linked.Record());
    EXPECT_EQ(reopened.TitleText(), QStringLiteral("Zaliczka"));
    EXPECT_FALSE(WindowPart<QCheckBox>(&reopened, "Utwórz dokument wypłaty w kasie / przelew")->isVisibleTo(&reopened))
        << "a linked document";
    // Changing the form of payment makes the dialog decide again whether to offer a document. An
    // advance that already has one must not get the offer back this way.
    WindowPart<TFilterComboBox>(&reopened, "Forma:")->setCurrentIndex(int(tpfTransfer));
    EXPECT_FALSE(WindowPart<QCheckBox>(&reopened, "Utwórz dokument wypłaty w kasie / przelew")->isVisibleTo(&reopened));

    TfrmTripAdvance transfer(nullptr, Repo.get(), User, Trip, TTripAdvance());
    // The order matters: the box is ticked while cash is selected, then the form changes to a
    // transfer, which has no hook. The box must be hidden and also cleared, or the hidden tick
    // would still ask for a document.
    WindowPart<QCheckBox>(&transfer, "Utwórz dokument wypłaty w kasie / przelew")->setChecked(true);
    WindowPart<TFilterComboBox>(&transfer, "Forma:")->setCurrentIndex(int(tpfTransfer));
    EXPECT_FALSE(WindowPart<QCheckBox>(&transfer, "Utwórz dokument wypłaty w kasie / przelew")->isVisibleTo(&transfer))
        << "no transfer hook";
    EXPECT_FALSE(WindowPart<QCheckBox>(&transfer, "Utwórz dokument wypłaty w kasie / przelew")->isChecked());

    // A rate typed without its day takes the advance's day.
    TfrmTripAdvance euro(nullptr, Repo.get(), User, Trip, TTripAdvance());
    WindowPart<TNumberEdit>(&euro, "Kwota:")->SetValue(100.0);
    WindowPart<QLineEdit>(&euro, "Waluta:")->setText(QStringLiteral("EUR"));
    WindowPart<TNumberEdit>(&euro, "Kurs NBP (puste - pobierz):")->SetValue(4.25);
    // The day is changed after the rate is typed. The rate's day must follow to 27 February and
    // not stay at the 1 March the dialog opened with.
    WindowPart<TDateEdit>(&euro, "Dzień wypłaty:")->SetDate(QDate(2025, 2, 27));
    ASSERT_TRUE(euro.Save()) << euro.StatusText().toStdString();
    EXPECT_EQ(euro.Record().RateDate, EncodeDate(2025, 2, 27));
    EXPECT_EQ(euro.Record().Rate, 4.25);
}

TEST_F(BusinessTripItemFormsTest, ARateTypedByHandIsStoredAndAnEmptyOneJudgedByTheRepository)
{
    TTripCurrencyRate r;
    r.TripId = Trip.Id;
    r.Currency = QStringLiteral("EUR");
    TfrmTripRate dialog(nullptr, Repo.get(), User, r);
    EXPECT_EQ(dialog.TitleText() + u'|' + dialog.SubtitleText(), QString::fromUtf8("Kurs waluty delegacji|Kurs wpisany ręcznie zastępuje kurs zaliczki i NBP"));
    // An invalid `QVariant` empties the field. The dialog passes the empty rate on, and the
    // refusal is the same as for a rate that is not above zero.
    WindowPart<TNumberEdit>(&dialog, "Kurs (zł):")->SetValue(QVariant());
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QString::fromUtf8("Kurs musi być większy od zera."));
    // The same dialog opened with EUR and is now changed to "usd". The stored code is in capitals,
    // and the blanks around the table number are gone, so both are tidied on the way to the
    // database.
    WindowPart<QLineEdit>(&dialog, "Waluta:")->setText(QStringLiteral("usd"));
    WindowPart<TNumberEdit>(&dialog, "Kurs (zł):")->SetValue(3.9876);
    WindowPart<TDateEdit>(&dialog, "Dzień kursu:")->SetDate(QDate(2025, 3, 4));
    WindowPart<QLineEdit>(&dialog, "Tabela NBP")->setText(QStringLiteral(" 044/A/NBP/2025 "));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    ASSERT_EQ(Reload().Rates.size(), 1u);
    EXPECT_EQ(Trip.Rates[0].Currency, QStringLiteral("USD"));
    EXPECT_EQ(Trip.Rates[0].Rate, 3.9876);
    EXPECT_EQ(Trip.Rates[0].RateDate, EncodeDate(2025, 3, 4));
    EXPECT_EQ(Trip.Rates[0].Table, QStringLiteral("044/A/NBP/2025"));
    // The test never sets the source; a rate entered in this dialog has to be marked as manual by
    // the save.
    EXPECT_EQ(Trip.Rates[0].Source, trsManual);
}

TEST_F(BusinessTripItemFormsTest, AMileageCostAndAnAdvanceAreTypedByKeysAlone)
{
    TTripCost cost = TTripCost::New(Trip.Id, tckMileage);
    bool costSaved = false;
    {
        TKeyScript script;
        // Each step is a condition to wait for and the action to take once it holds. The keys are
        // sent only when the cost dialog is the active modal window.
        script.Then("the cost dialog", [] { return Modal<TfrmTripCost>() != nullptr; }, [] {
            TfrmTripCost* d = Modal<TfrmTripCost>();
            AltFor(d, QStringLiteral("Trasa:"));
            TypeText(QStringLiteral("Warszawa - Kraków - Warszawa"));
            AltFor(d, QStringLiteral("Kilometry:"));
            TypeText(QStringLiteral("590"));
            AltFor(d, QStringLiteral("Rodzaj pojazdu:"));
            // One step up from the kind a new mileage cost starts with has to reach
            // `tvkCarUpTo900`; the stored kind is checked below, so a different starting kind
            // breaks the test.
            PressKey(Qt::Key_Up);
            AltFor(d, QStringLiteral("Numer rejestracyjny:"));
            TypeText(QStringLiteral("WX 1234"));
            AltFor(d, QStringLiteral("Zapisz"));
        });
        // An empty action: this step only waits. If the save is refused, the dialog stays open and
        // the script names this step as the one it is stuck at.
        script.Then("the dialog closed", [] { return !QApplication::activeModalWidget(); }, [] {});
        // `Execute` blocks until its dialog closes, so it is queued and starts inside the event
        // loop that `script.Run` turns. Called directly, it would hold the test before the script
        // began.
        QTimer::singleShot(0, [&] { costSaved = TfrmTripCost::Execute(Repo.get(), User, Trip, cost); });
        const QString stuck = script.Run(12000);
        EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    }
    ASSERT_TRUE(costSaved);
    ASSERT_EQ(Reload().Costs.size(), 1u);
    EXPECT_EQ(Trip.Costs[0].Id, cost.Id);
    EXPECT_EQ(Trip.Costs[0].Description, QString::fromUtf8("Warszawa - Kraków - Warszawa"));
    EXPECT_EQ(Trip.Costs[0].Quantity, Currency::FromInt(590));
    EXPECT_EQ(Trip.Costs[0].VehicleKind, tvkCarUpTo900);
    // The cost dialog itself keeps "WX 1234" as typed, as the register test shows; the blank is
    // removed only on the way to the database.
    EXPECT_EQ(Trip.Costs[0].Registration, QStringLiteral("WX1234")) << "stored without blanks";

    TTripAdvance advance;
    bool advanceSaved = false;
    {
        TKeyScript script;
        script.Then("the advance dialog", [] { return Modal<TfrmTripAdvance>() != nullptr; }, [] {
            TfrmTripAdvance* d = Modal<TfrmTripAdvance>();
            AltFor(d, QStringLiteral("Kwota:"));
            // Typed with a decimal comma, as a user would. The currency and the day are not typed
            // at all, so PLN and 1 March checked below come from the dialog's own defaults.
            TypeText(QStringLiteral("500,00"));
            AltFor(d, QStringLiteral("Zapisz"));
        });
        script.Then("the dialog closed", [] { return !QApplication::activeModalWidget(); }, [] {});
        QTimer::singleShot(0, [&] { advanceSaved = TfrmTripAdvance::Execute(Repo.get(), User, Trip, advance); });
        const QString stuck = script.Run(12000);
        EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    }
    ASSERT_TRUE(advanceSaved);
    ASSERT_EQ(Reload().Advances.size(), 1u);
    EXPECT_EQ(Trip.Advances[0].Id, advance.Id);
    EXPECT_EQ(Trip.Advances[0].Amount, Currency::FromInt(500));
    EXPECT_EQ(Trip.Advances[0].Currency, QStringLiteral("PLN"));
    EXPECT_EQ(Trip.Advances[0].Date, EncodeDate(2025, 3, 1));
}

// ---- the frame's checks on every dialog ------------------------------------------------------------------

template <typename AMake>
TAppWindowSample TripDialogSample(AMake AMakeForm)
{
    auto book = std::make_shared<TTripDialogBook>();
    return AppWindowSample(AMakeForm(*book), book);
}

TAppWindowSample StageSample()
{
    return TripDialogSample([](TTripDialogBook& B) { return std::make_unique<TfrmTripStage>(nullptr, B.Repo.get(), B.User, B.Trip, TTripStage()); });
}
TAppWindowSample MealsSample()
{
    return TripDialogSample([](TTripDialogBook& B) {
        // The trip has no stages here, so the sample shows the meals of its first day. `front()`
        // needs at least one day in the settlement.
        const TTripSettlement s = B.Repo->Calculate(B.Trip);
        return std::make_unique<TfrmTripMeals>(nullptr, B.Repo.get(), B.User, B.Trip.Id, s.Days.front(), s.Days);
    });
}
// The kind is a template argument so that every kind gives a function without parameters, which
// can be named in the registrations below and listed in the title test.
template <TTripCostKind AKind>
TAppWindowSample CostSample()
{
    return TripDialogSample([](TTripDialogBook& B) {
        return std::make_unique<TfrmTripCost>(nullptr, B.Repo.get(), B.User, B.Trip, TTripCost::New(B.Trip.Id, AKind));
    });
}
TAppWindowSample AdvanceSample()
{
    return TripDialogSample([](TTripDialogBook& B) {
        // The hook only has to exist: it makes the dialog offer the payment document, so the
        // checks see the advance with that box. It must be set before the dialog is built.
        TripCashPaymentHook = [](const TTripPaymentRequest&, TTripPaymentResult&, QString&) { return false; };
        return std::make_unique<TfrmTripAdvance>(nullptr, B.Repo.get(), B.User, B.Trip, TTripAdvance());
    });
}
TAppWindowSample RateSample()
{
    return TripDialogSample([](TTripDialogBook& B) {
        TTripCurrencyRate r;
        r.TripId = B.Trip.Id;
        return std::make_unique<TfrmTripRate>(nullptr, B.Repo.get(), B.User, r);
    });
}

} // namespace

ARDENO_APP_WINDOW(TripStageForm, StageSample);
ARDENO_APP_WINDOW(TripMealsForm, MealsSample);
// The two kinds of cost registered differ most in what they show: the mileage has the vehicle
// group, the lodging bill has the country and the consent to exceed the limit.
ARDENO_APP_WINDOW(TripMileageCostForm, CostSample<tckMileage>);
ARDENO_APP_WINDOW(TripLodgingCostForm, CostSample<tckLodgingBill>);
ARDENO_APP_WINDOW(TripAdvanceForm, AdvanceSample);
ARDENO_APP_WINDOW(TripRateForm, RateSample);

// Each cost dialog shows its title whole on a small laptop's screen at every scale (the mileage's kind with
// its explanation was cut with "…").
TEST(TripCostDialogTitles, AreShownWholeAtEveryScale)
{
    TOffscreenScreenSize screen(QSize(1366, 768));
    ASSERT_TRUE(screen.Applied());
    for (int scale : {100, 125, 150}) {
        // Set before the dialogs of this round are made, so each is built and laid out at the
        // scale under test.
        SetAppScale(scale, false);
        // All entries are functions of one type, so they can share a braced list. Seven kinds at
        // three scales give 21 dialogs.
        for (const auto& make : {CostSample<tckTicket>, CostSample<tckMileage>, CostSample<tckLodgingBill>, CostSample<tckLodgingLumpSum>,
                                 CostSample<tckLodgingProvided>, CostSample<tckLocalBill>, CostSample<tckOther>}) {
            // The sample owns the window and its book, so it has to stay alive until the end of
            // the round; `dialog` is only a borrowed pointer.
            TAppWindowSample sample = make();
            QWidget* dialog = sample.Window.get();
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            // Whether the title is cut depends on its final width, so it is read only after the
            // window is exposed and has settled to its size.
            WaitForFormFit(dialog);
            auto* title = dialog->findChild<TElidedLabel*>(QStringLiteral("lblTitle"));
            ASSERT_TRUE(title);
            EXPECT_FALSE(title->IsElided()) << title->text().toStdString() << " at " << scale << " %";
            dialog->close();
        }
    }
    SetAppScale(100, false);
}
