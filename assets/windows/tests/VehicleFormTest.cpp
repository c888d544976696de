// The vehicle card and the vehicles list on a temporary database, driven the way a user does.

#include "assets/vehicles/uVehicleMileageRepository.h"
#include "assets/windows/uVehicleForm.h"
#include "assets/windows/uVehiclesForm.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tests the vehicle card and the vehicles list over a temporary database with one company. The
// fixture stores vehicles through the repository, opens either window on it and rereads rows to
// see what was really saved. Card tests set the fields, then compare the dependent fields, the
// edited vehicle and the stored one. List tests replace the card and the confirmation with
// functions, so adding, changing and deleting run without dialogs. Members initialise in
// declaration order, which registers the migrations before the database is built; the constructor
// body then creates the vehicle schema.
struct TVehicleWindowBase {
    struct TSteps {
        TSteps() { RegisterMileageMigrations(); }
    };
    TSignedInAdmin SignedIn;
    TSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TVehicleRepository Repo{&Db.Connection()};

    TVehicleWindowBase() { Repo.CreateSchema(); }

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    // Saves a vehicle with fixed make and model and returns it with the Id given by Save, so tests
    // can reread or change the same row. No value, CO2 emission or end of use is set here.
    TVehicle Stored(const QString& ANumber, TVehicleKind AKind = TVehicleKind::vkPassengerCar,
                    TVehiclePowertrain APowertrain = TVehiclePowertrain::vpPetrol)
    {
        TVehicle v = NewVehicle(CompanyId, EncodeDate(2026, 2, 1));
        v.RegistrationNumber = ANumber;
        v.Make = QStringLiteral("Skoda");
        v.Model = QStringLiteral("Octavia");
        v.Kind = AKind;
        v.Powertrain = APowertrain;
        // A truck gets a gross weight of 7 500, while the other kinds keep what NewVehicle gave
        // them.
        if (AKind == TVehicleKind::vkTruck)
            v.GrossWeight = 7500;
        Repo.Save(v);
        return v;
    }

    std::unique_ptr<TfrmVehicle> Card(const TVehicle& AVehicle, bool ACanEdit = true)
    {
        auto card = std::make_unique<TfrmVehicle>();
        card->Initialize(&Repo, AVehicle, Company(), ACanEdit);
        return card;
    }

    // The hooks are set before Initialize, so the first load already sees the fixed date. Today is
    // 10 March 2026 for the whole list, which keeps the count of used vehicles and the proposed
    // start of use stable.
    std::unique_ptr<TfrmVehicles> List(bool ACanEdit = true)
    {
        auto list = std::make_unique<TfrmVehicles>();
        list->Clock() = [] { return EncodeDate(2026, 3, 10); };
        // The default editor fails the test: a list test that expects a card to open must put its
        // own function here.
        list->VehicleEditor() = [](TVehicle&) -> bool { ADD_FAILURE() << "no card expected"; return false; };
        list->Initialize(&Repo, Company(), ACanEdit);
        return list;
    }

    // A missing row is reported as a test failure, and the caller then gets a default vehicle and
    // goes on.
    TVehicle Reread(int AId)
    {
        TVehicle v;
        EXPECT_TRUE(Repo.FindById(AId, v));
        return v;
    }
};

class VehicleFormTest : public ::testing::Test, protected TVehicleWindowBase {};

} // namespace

ARDENO_APP_WINDOW(VehicleForm, [] {
    // base is handed over together with the window because the card keeps a pointer to the
    // repository inside it.
    auto base = std::make_shared<TVehicleWindowBase>();
    return AppWindowSample(std::unique_ptr<QWidget>(base->Card(base->Stored(QStringLiteral("PO12345"))).release()), base);
});
ARDENO_APP_WINDOW(VehiclesForm, [] {
    auto base = std::make_shared<TVehicleWindowBase>();
    base->Stored(QStringLiteral("PO12345"));
    return AppWindowSample(std::unique_ptr<QWidget>(base->List().release()), base);
});

TEST_F(VehicleFormTest, PowertrainAndUseClearWhatTheVehicleDoesNotKeep)
{
    TVehicle stored = Stored(QStringLiteral("PO12345"));
    auto card = Card(stored);
    EXPECT_EQ(card->TitleText(), QStringLiteral("Pojazd: PO12345 Skoda Octavia"));
    // Both figures are typed while the car still runs on petrol, so the zeros read back after
    // saving show that the switch to electric dropped them.
    card->EngineCapacityEdit()->setText(QStringLiteral("1998"));
    card->Co2Edit()->setText(QStringLiteral("140"));
    EXPECT_FALSE(card->BatteryEdit()->isEnabled());

    // The combo entries stand in the order of the enum, which is why a cast value serves as the
    // index. Reading the caption afterwards guards that order.
    card->PowertrainCombo()->setCurrentIndex(static_cast<int>(TVehiclePowertrain::vpElectric));
    EXPECT_EQ(card->PowertrainCombo()->currentText(), QStringLiteral("Elektryczny (BEV)"));
    EXPECT_FALSE(card->EngineCapacityEdit()->isEnabled());
    EXPECT_FALSE(card->Co2Edit()->isEnabled());
    EXPECT_TRUE(card->BatteryEdit()->isEnabled());
    // The decimal comma typed here is read back from the database as 77.5.
    card->BatteryEdit()->setText(QStringLiteral("77,5"));

    // A business-only vehicle takes its VAT-26 date; mixed use drops it again.
    card->UseCombo()->setCurrentIndex(static_cast<int>(TVehicleUse::vuBusinessOnly));
    EXPECT_TRUE(card->Vat26Edit()->isEnabled());
    // The date is given while the field is enabled, so that the later return to mixed use has
    // something to clear; it is stored as 0.
    card->Vat26Edit()->SetDate(QDate(2026, 2, 5));
    EXPECT_EQ(card->EditedVehicle().Vat26Date, EncodeDate(2026, 2, 5));
    card->UseCombo()->setCurrentIndex(static_cast<int>(TVehicleUse::vuMixed));
    EXPECT_EQ(card->UseCombo()->currentText(), QStringLiteral("Mieszany - także do celów prywatnych"));
    EXPECT_FALSE(card->Vat26Edit()->isEnabled());

    ASSERT_TRUE(card->SaveVehicle()) << card->StatusText().toStdString();
    EXPECT_EQ(card->StatusText(), QStringLiteral("Zapisano pojazd PO12345 Skoda Octavia."));
    const TVehicle saved = Reread(stored.Id);
    EXPECT_EQ(saved.Powertrain, TVehiclePowertrain::vpElectric);
    EXPECT_EQ(saved.EngineCapacity, 0);
    EXPECT_EQ(saved.Co2Emission, 0);
    EXPECT_EQ(saved.BatteryCapacity, Currency::FromString(QStringLiteral("77.5")));
    EXPECT_EQ(saved.Vat26Date, 0);
    EXPECT_TRUE(card->WasSaved());
    // Saving updates the same row: the card's vehicle keeps the Id it was opened with.
    EXPECT_EQ(card->Vehicle().Id, stored.Id);
}

TEST_F(VehicleFormTest, OperatingLeaseTakesTheValueFromTheNetValue)
{
    auto card = Card(NewVehicle(CompanyId, EncodeDate(2026, 3, 1)));
    EXPECT_EQ(card->TitleText(), QStringLiteral("Nowy pojazd"));
    // The net value has no meaning for an owned car, the default, so its field is hidden and the
    // caption speaks of the purchase price.
    EXPECT_TRUE(card->NetValueEdit()->isHidden());
    EXPECT_EQ(card->ValueCaption()->text(), QString::fromUtf8("Cena zakupu / wartość początkowa (zł):"));
    EXPECT_FALSE(card->DirectDebitCheck()->isEnabled());

    card->OwnershipCombo()->setCurrentIndex(static_cast<int>(TVehicleOwnership::voOperatingLease));
    EXPECT_FALSE(card->NetValueEdit()->isHidden());
    EXPECT_EQ(card->ValueCaption()->text(), QString::fromUtf8("Wartość do limitu (netto + VAT nieodliczony) (zł):"));
    EXPECT_TRUE(card->DirectDebitCheck()->isEnabled());
    // Mixed use deducts half the VAT: the other 11.5 % of the net value goes into the value.
    card->NetValueEdit()->setText(QStringLiteral("100 000"));
    // With VAT at 23 % the tax on 100 000 is 23 000; half of it, 11 500, can't be deducted and
    // raises the value to 111 500.
    EXPECT_EQ(card->ValueEdit()->text(), QString::fromUtf8("111 500,00"));
    // Business use deducts all of it.
    card->UseCombo()->setCurrentIndex(static_cast<int>(TVehicleUse::vuBusinessOnly));
    // A change of use alone recalculates the value from the net value already typed: no VAT is
    // left undeducted, so both are equal.
    EXPECT_EQ(card->ValueEdit()->text(), QString::fromUtf8("100 000,00"));
    EXPECT_EQ(card->EditedVehicle().Value, Currency::FromInt(100000));

    // Owned again: the net value is neither shown nor kept, and the value stays as it was.
    card->OwnershipCombo()->setCurrentIndex(static_cast<int>(TVehicleOwnership::voOwn));
    EXPECT_TRUE(card->NetValueEdit()->isHidden());
    EXPECT_EQ(card->EditedVehicle().NetValue, Currency());
    EXPECT_EQ(card->ValueEdit()->text(), QString::fromUtf8("100 000,00"));
}

TEST_F(VehicleFormTest, StartOfUseFollowsTheAcquisitionDateUntilChangedByHand)
{
    auto card = Card(NewVehicle(CompanyId, EncodeDate(2026, 3, 10)));
    EXPECT_EQ(card->UsedFromEdit()->Date(), QDate(2026, 3, 10));
    card->AcquisitionEdit()->SetDate(QDate(2026, 1, 15));
    EXPECT_EQ(card->UsedFromEdit()->Date(), QDate(2026, 1, 15));
    // A second change shows that the start of use keeps following, and doesn't merely copy the
    // first date entered.
    card->AcquisitionEdit()->SetDate(QDate(2026, 1, 20));
    EXPECT_EQ(card->UsedFromEdit()->Date(), QDate(2026, 1, 20));
    // Setting the start of use itself breaks the link, so the next acquisition date leaves 1
    // February in place.
    card->UsedFromEdit()->SetDate(QDate(2026, 2, 1));
    card->AcquisitionEdit()->SetDate(QDate(2026, 1, 25));
    EXPECT_EQ(card->UsedFromEdit()->Date(), QDate(2026, 2, 1));
    // An emptied acquisition date moves nothing.
    card->AcquisitionEdit()->SetDate(QDate());
    EXPECT_EQ(card->UsedFromEdit()->Date(), QDate(2026, 2, 1));

    // A stored vehicle whose start of use was typed apart from its acquisition keeps it.
    TVehicle stored = Stored(QStringLiteral("PO12345"));
    // The two dates are stored apart, and the card must treat that difference as a date set by
    // hand even though nobody has touched the field since it opened.
    stored.AcquisitionDate = EncodeDate(2025, 12, 1);
    stored.UsedFrom = EncodeDate(2026, 1, 5);
    Repo.Save(stored);
    auto other = Card(stored);
    other->AcquisitionEdit()->SetDate(QDate(2025, 12, 3));
    EXPECT_EQ(other->UsedFromEdit()->Date(), QDate(2026, 1, 5));
}

TEST_F(VehicleFormTest, NumbersAndAmountsAreReadWithSpacesAndEitherSeparator)
{
    // Spaces, including the non-breaking one, are ignored, and a comma or a dot marks the
    // decimals. Empty text is valid and means zero; letters and negative amounts are refused.
    // Amount matters for the valid rows alone.
    const struct {
        const char* Text;
        bool Valid;
        const char* Amount;
    } amounts[] = {
        {"12 345,50", true, "12345.50"}, {"12345.5", true, "12345.50"}, {"12\u00a0345,5", true, "12345.50"},
        {"", true, "0"},                 {"12a", false, "0"},           {"-5", false, "0"},
    };
    for (const auto& c : amounts) {
        Currency value;
        EXPECT_EQ(TfrmVehicle::TryParseAmount(QString::fromUtf8(c.Text), value), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(value, Currency::FromString(QString::fromLatin1(c.Amount))) << c.Text;
        }
    }
    const struct {
        const char* Text;
        bool Valid;
        // Whole numbers follow the same rules but take no fraction, so 1,5 is refused rather than
        // cut to 1.
        int Number;
    } numbers[] = {{"2021", true, 2021}, {" 1 998 ", true, 1998}, {"", true, 0}, {"-1", false, 0}, {"1,5", false, 0}, {"x", false, 0}};
    for (const auto& c : numbers) {
        // Starting from -7 proves that empty text really writes 0 and doesn't just leave the
        // variable alone.
        int value = -7;
        EXPECT_EQ(TfrmVehicle::TryParseNumber(QString::fromUtf8(c.Text), value), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(value, c.Number) << c.Text;
        }
    }

    // A letter in the value is kept as -1 zł, so the register's validation names it first.
    TVehicle stored = Stored(QStringLiteral("PO12345"));
    auto card = Card(stored);
    // The unreadable amount isn't treated as zero, because zero is a valid value and the mistake
    // would be saved unnoticed; a negative amount can't pass the validation.
    card->ValueEdit()->setText(QStringLiteral("85 000,5x"));
    EXPECT_EQ(card->EditedVehicle().Value, Currency::FromInt(-1));
    EXPECT_TRUE(card->InfoLabel()->text().startsWith(QString::fromUtf8("Wartość samochodu jest niepoprawna.\r\n")));
    EXPECT_EQ(card->InfoLabel()->palette().color(QPalette::WindowText), WarningTextColor());
    EXPECT_FALSE(card->SaveVehicle());
    EXPECT_EQ(card->StatusText(), QString::fromUtf8("Wartość samochodu jest niepoprawna."));
    EXPECT_TRUE(card->StatusIsError());
    // The refused save left the row alone: the stored vehicle never had a value, so it still reads
    // as zero.
    EXPECT_EQ(Reread(stored.Id).Value, Currency());

    // An empty production year is stored as 0 and shown empty again.
    card->ValueEdit()->setText(QStringLiteral("12345.5"));
    card->ProductionYearEdit()->setText(QString());
    ASSERT_TRUE(card->SaveVehicle()) << card->StatusText().toStdString();
    const TVehicle saved = Reread(stored.Id);
    EXPECT_EQ(saved.ProductionYear, 0);
    EXPECT_EQ(saved.Value, Currency::FromString(QStringLiteral("12345.50")));
    EXPECT_TRUE(card->ProductionYearEdit()->text().isEmpty());
    // After saving, the card shows the amount in its own format: 12345.5 comes back with a grouped
    // thousand and two decimals.
    EXPECT_EQ(card->ValueEdit()->text(), QString::fromUtf8("12 345,50"));
}

TEST_F(VehicleFormTest, WithoutTheRightTheCardOnlyShows)
{
    TVehicle stored = Stored(QStringLiteral("PO12345"));
    auto card = Card(stored, false);
    // Opening a card for viewing isn't an error in itself; the error status appears after an
    // attempt to save.
    EXPECT_FALSE(card->SaveButton()->isEnabled());
    EXPECT_FALSE(card->StatusIsError());
    card->MakeEdit()->setText(QStringLiteral("Audi"));
    // SaveVehicle checks the right itself and doesn't rely on the disabled button, so a direct
    // call is refused too and the stored make stays Skoda.
    EXPECT_FALSE(card->SaveVehicle());
    EXPECT_EQ(card->StatusText(), QString::fromUtf8("Tylko podgląd - zmiany pojazdu są zablokowane."));
    EXPECT_TRUE(card->StatusIsError());
    EXPECT_EQ(Reread(stored.Id).Make, QStringLiteral("Skoda"));
}

TEST_F(VehicleFormTest, AVehicleTypedWithTheKeyboardIsAddedWithEnter)
{
    TfrmVehicle card;
    card.Initialize(&Repo, NewVehicle(CompanyId, EncodeDate(2026, 3, 10)), Company(), true);
    card.show();
    QApplication::setActiveWindow(&card);
    // Lets the event loop run briefly so the window can become active and give the first field its
    // focus.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), card.RegistrationEdit());
    // Enter pressed in an edit field reaches the dialog's default button, which the last key press
    // of this test depends on.
    EXPECT_TRUE(card.SaveButton()->isDefault());
    // Letters are raised to capitals while typing, but the space stays visible; it is removed on
    // saving, so PO 4711 is stored as PO4711.
    QTest::keyClicks(card.RegistrationEdit(), QStringLiteral("po 4711"));
    EXPECT_EQ(card.RegistrationEdit()->text(), QStringLiteral("PO 4711"));
    QTest::keyClicks(card.MakeEdit(), QStringLiteral("Toyota"));
    QTest::keyClicks(card.ModelEdit(), QStringLiteral("Corolla"));
    QTest::keyClicks(card.Co2Edit(), QStringLiteral("120"));
    card.findChild<QTabWidget*>()->setCurrentIndex(1);
    QTest::keyClicks(card.ValueEdit(), QStringLiteral("98 400,5"));
    // The limit share is refreshed while typing, before anything is saved, and must match the text
    // worked out from the vehicle as edited so far.
    EXPECT_EQ(card.LimitShareLabel()->text(), VehicleLimitShareText(card.EditedVehicle()));
    // Enter saves and closes in one step: the dialog ends as accepted and the row is in the
    // database.
    QTest::keyClick(card.ValueEdit(), Qt::Key_Return);
    EXPECT_EQ(card.result(), QDialog::Accepted);
    EXPECT_EQ(card.StatusText(), QStringLiteral("Dodano pojazd PO4711 Toyota Corolla."));

    const QList<TVehicle> vehicles = Repo.GetVehicles(CompanyId);
    ASSERT_EQ(vehicles.size(), 1);
    EXPECT_EQ(vehicles[0].Id, card.Vehicle().Id);
    EXPECT_EQ(vehicles[0].RegistrationNumber, QStringLiteral("PO4711"));
    EXPECT_EQ(vehicles[0].Co2Emission, 120);
    EXPECT_EQ(vehicles[0].Value, Currency::FromString(QStringLiteral("98400.50")));
    // No start of use was typed, so the date proposed by NewVehicle is the one stored.
    EXPECT_EQ(vehicles[0].UsedFrom, EncodeDate(2026, 3, 10));
}

TEST_F(VehicleFormTest, ACompanyWithoutVehiclesIsAskedToAddThem)
{
    // With no rows there is nothing to change or delete, so adding is the one action left enabled.
    auto list = List();
    EXPECT_EQ(list->TitleText(), QStringLiteral("Pojazdy firmy"));
    EXPECT_EQ(list->SummaryLabel()->text(),
              QString::fromUtf8("Firma nie ma pojazdów - dodaj samochody używane w działalności (własne, w leasingu, w najmie lub prywatne)."));
    EXPECT_TRUE(list->AddButtonControl()->isEnabled());
    EXPECT_FALSE(list->EditButtonControl()->isEnabled());
    EXPECT_FALSE(list->DeleteButtonControl()->isEnabled());
}

TEST_F(VehicleFormTest, TheListShowsEachVehiclesTaxTreatment)
{
    Stored(QStringLiteral("PO1"));
    Stored(QStringLiteral("PO2"), TVehicleKind::vkTruck, TVehiclePowertrain::vpDiesel);
    TVehicle electric = Stored(QStringLiteral("PO3"), TVehicleKind::vkPassengerCar, TVehiclePowertrain::vpElectric);
    TVehicle gone = Stored(QStringLiteral("PO4"));
    // The last day of use, 28 February, lies before the fixed 10 March. PO4 therefore still counts
    // among the 4 vehicles but not among the 3 in use.
    gone.UsedTo = EncodeDate(2026, 2, 28);
    Repo.Save(gone);

    auto list = List();
    EXPECT_EQ(list->SummaryLabel()->text(), QString::fromUtf8("Pojazdów: 4, używanych na dziś: 3, w tym elektrycznych i wodorowych: 1."));
    TGridTableView* view = list->View();
    ASSERT_EQ(GridRowCount(view), 4);
    // Mixed use gives a passenger car 50 % of the VAT, the truck gets 100 %. The value limit is
    // 100 000 for the petrol cars and 225 000 for the electric one; the truck has none, which the
    // empty QVariant stands for.
    const struct {
        const char* Number;
        const char* Powertrain;
        int Vat;
        QVariant Limit;
    } rows[] = {
        {"PO1", "benzyna", 50, QVariant::fromValue(Currency::FromInt(100000))},
        {"PO2", "olej napędowy (diesel)", 100, QVariant()},
        {"PO3", "elektryczny (bev)", 50, QVariant::fromValue(Currency::FromInt(225000))},
        {"PO4", "benzyna", 50, QVariant::fromValue(Currency::FromInt(100000))},
    };
    for (int i = 0; i < 4; ++i) {
        const auto& r = rows[i];
        EXPECT_EQ(GetGridValue(view, i, 1).toString(), QString::fromUtf8(r.Number)) << r.Number;
        EXPECT_EQ(GetGridValue(view, i, 2).toString(), QStringLiteral("Skoda Octavia")) << r.Number;
        EXPECT_EQ(GetGridValue(view, i, 3).toString(), QString::fromUtf8(r.Powertrain)) << r.Number;
        EXPECT_EQ(GetGridValue(view, i, 4).toString(), QString::fromUtf8("własny - środek trwały firmy")) << r.Number;
        EXPECT_EQ(GetGridValue(view, i, 5).toInt(), r.Vat) << r.Number;
        // A missing limit must be an empty cell, not a zero, so validity is compared before the
        // amount.
        EXPECT_EQ(GetGridValue(view, i, 6).isValid(), r.Limit.isValid()) << r.Number;
        if (r.Limit.isValid()) {
            EXPECT_EQ(GetGridValue(view, i, 6).value<Currency>(), r.Limit.value<Currency>()) << r.Number;
        }
        // Column 8 is filled for the last row alone, the vehicle with an end of use.
        EXPECT_EQ(GetGridValue(view, i, 8).isValid(), i == 3) << r.Number;
    }
    // Grid rows and Vehicles() share the same order, which lets a row index pick the vehicle
    // behind it.
    EXPECT_EQ(list->Vehicles()[2].Id, electric.Id);
}

TEST_F(VehicleFormTest, VehiclesAreAddedChangedAndDeletedFromTheList)
{
    TVehicle first = Stored(QStringLiteral("PO1"));
    auto list = List();
    TVehicle proposed;
    // Takes the place of the card and, like it, saves the vehicle itself and returns true. The
    // copy is made first, so the checks below see what the list proposed and not what was typed.
    list->VehicleEditor() = [&](TVehicle& AVehicle) {
        proposed = AVehicle;
        AVehicle.RegistrationNumber = QStringLiteral("PO2");
        AVehicle.Make = QStringLiteral("Fiat");
        Repo.Save(AVehicle);
        return true;
    };
    ASSERT_TRUE(list->AddVehicle());
    // Id 0 marks a vehicle not stored yet; its start of use comes from the list's clock.
    EXPECT_EQ(proposed.Id, 0);
    EXPECT_EQ(proposed.CompanyId, CompanyId);
    EXPECT_EQ(proposed.UsedFrom, EncodeDate(2026, 3, 10));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Dodano pojazd PO2 Fiat."));
    ASSERT_EQ(list->Vehicles().size(), 2);
    // After the reload the new vehicle is selected, so the user lands on what was just added.
    EXPECT_EQ(list->Vehicles()[list->SelectedIndex()].RegistrationNumber, QStringLiteral("PO2"));

    // Enter on a row opens the card of that vehicle.
    list->View()->FocusRecord(0);
    int opened = 0;
    // The counter proves that Enter opened the card exactly once; the checks inside the function
    // would pass silently if it never ran.
    list->VehicleEditor() = [&](TVehicle& AVehicle) {
        ++opened;
        EXPECT_EQ(AVehicle.Id, first.Id);
        AVehicle.Model = QStringLiteral("Superb");
        Repo.Save(AVehicle);
        return true;
    };
    QTest::keyClick(list->View()->Table(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);
    // The status names the vehicle as it is after the edit, with the new model.
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano pojazd PO1 Skoda Superb."));
    EXPECT_EQ(list->Vehicles()[list->SelectedIndex()].Id, first.Id);

    // Deleting asks first; a vehicle with mileage entries stays, with the register's reason.
    TVehicleMileageRepository mileage(&Db.Connection(), CompanyId);
    mileage.CreateSchema();
    TMileageTrip trip;
    trip.VehicleId = first.Id;
    trip.TripDate = EncodeDate(2026, 3, 2);
    trip.Kilometers = 12;
    trip.Purpose = QStringLiteral("Bank");
    trip.RouteFrom = QString::fromUtf8("Poznań");
    trip.RouteTo = QStringLiteral("Swarzędz");
    trip.Driver = QStringLiteral("Jan Kowalski");
    mileage.SaveTrip(trip, QStringLiteral("admin"));
    QString asked;
    // The question's title and button text are checked here, together with No being the default
    // answer. It stays in place for the second deletion as well.
    list->ConfirmFunc() = [&](const QString& AMessage, const QString& ATitle, const QString& AYes, bool ADefaultYes) {
        asked = AMessage;
        EXPECT_EQ(ATitle, QStringLiteral("Pojazdy"));
        EXPECT_EQ(AYes, QString::fromUtf8("Usuń"));
        EXPECT_FALSE(ADefaultYes);
        return true;
    };
    // The answer was Yes, so the refusal comes from the mileage entry and not from the question;
    // both vehicles remain listed.
    EXPECT_FALSE(list->DeleteVehicle(list->SelectedIndex()));
    EXPECT_EQ(asked, QString::fromUtf8("Usunąć pojazd PO1 Skoda Superb z kartoteki?"));
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_TRUE(list->StatusText().startsWith(QString::fromUtf8("Nie można usunąć pojazdu PO1 Skoda Superb")));
    EXPECT_EQ(list->Vehicles().size(), 2);

    // PO2 has no trips, so the same steps now succeed, and both the list and the database are left
    // with one vehicle.
    list->View()->FocusRecord(1);
    ASSERT_TRUE(list->DeleteVehicle(list->SelectedIndex()));
    EXPECT_EQ(list->StatusText(), QString::fromUtf8("Usunięto pojazd PO2 Fiat."));
    ASSERT_EQ(list->Vehicles().size(), 1);
    EXPECT_EQ(Repo.GetVehicles(CompanyId).size(), 1);
}

TEST_F(VehicleFormTest, WithoutTheRightTheListOnlyOpensCardsToLook)
{
    TVehicle stored = Stored(QStringLiteral("PO1"));
    auto list = List(false);
    EXPECT_FALSE(list->AddButtonControl()->isEnabled());
    EXPECT_TRUE(list->EditButtonControl()->isEnabled());
    EXPECT_FALSE(list->DeleteButtonControl()->isEnabled());
    // The default editor is still in place here, so the list has to refuse before it opens any
    // card.
    EXPECT_FALSE(list->AddVehicle());
    // Answering Yes makes sure the refused deletion is due to the missing right and not to the
    // answer.
    list->ConfirmFunc() = [](const QString&, const QString&, const QString&, bool) { return true; };
    EXPECT_FALSE(list->DeleteVehicle(0));
    int opened = 0;
    list->VehicleEditor() = [&](TVehicle& AVehicle) {
        ++opened;
        EXPECT_EQ(AVehicle.Id, stored.Id);
        // Returning false is how the card reports that nothing was saved, and EditVehicle passes
        // it on although the card did open.
        return false;
    };
    EXPECT_FALSE(list->EditVehicle(0));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(Repo.GetVehicles(CompanyId).size(), 1);
}
