// The mileage log window and its dialogs on a temporary database, driven the way a user does.

#include "assets/windows/uVehicleMileageForm.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A company with one business-only car and the mileage log's tables.
struct TMileageWindowBase {
    // Members are initialised in declaration order, so registering the migrations in this member's
    // constructor puts them in place before Db is built. A call in the fixture's constructor body
    // would run only after Db already exists.
    struct TSteps {
        TSteps() { RegisterMileageMigrations(); }
    };
    TSignedInAdmin SignedIn;
    TSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    // Uses both Db and CompanyId, so it has to stay declared below them; it is also destroyed
    // before the connection it points to.
    TVehicleMileageRepository Store{&Db.Connection(), CompanyId};
    int Car = 0;

    TMileageWindowBase()
    {
        Store.CreateSchema();
        TVehicleRepository vehicles(&Db.Connection());
        TVehicle v = NewVehicle(CompanyId, EncodeDate(2025, 1, 1));
        v.RegistrationNumber = QStringLiteral("PO12345");
        v.Make = QStringLiteral("Skoda");
        v.Model = QStringLiteral("Octavia");
        v.Use = TVehicleUse::vuBusinessOnly;
        vehicles.Save(v);
        // Read after Save, so that it holds the key of the stored row; the tests compare proposals
        // with it and put it into trips they store themselves.
        Car = v.Id;
    }

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    // AToday is passed in instead of taken from the clock, which fixes the opening period at 01.03
    // - 31.03.2025 by default. The window receives the address of Store, so it must be gone before
    // the fixture is.
    std::unique_ptr<TfrmVehicleMileage> Window(bool ACanEdit, TDateTime AToday = EncodeDate(2025, 3, 14))
    {
        auto w = std::make_unique<TfrmVehicleMileage>();
        w->CurrentUser() = QStringLiteral("jan");
        // Confirmation and printing are replaced here so that a test neither waits for an answer
        // nor reaches a printer. Tests that check either one assign their own function afterwards.
        w->ConfirmFunc() = [](const QString&) { return true; };
        w->Printer() = [](const TPrintDocument&) {};
        w->Initialize(&Store, Company(), ACanEdit, AToday);
        return w;
    }
};

// GoogleTest builds a new fixture for each test, so each one starts with its own car and an empty
// log. Protected inheritance still lets the test bodies, which are derived classes, use Store, Car
// and Window directly.
class VehicleMileageFormTest : public ::testing::Test, protected TMileageWindowBase {};

// VehicleId is left at its default, so a caller that stores the trip has to set it first.
TMileageTrip SampleTrip()
{
    TMileageTrip t;
    t.TripDate = EncodeDate(2025, 3, 3);
    t.Kilometers = 42;
    t.Purpose = QStringLiteral("Serwis");
    t.RouteFrom = QString::fromUtf8("Poznań");
    t.RouteTo = QStringLiteral("Leszno");
    t.Driver = QStringLiteral("Jan Kowalski");
    return t;
}

} // namespace

ARDENO_APP_WINDOW(VehicleMileageForm, [] {
    auto base = std::make_shared<TMileageWindowBase>();
    TMileageTrip t = SampleTrip();
    t.VehicleId = base->Car;
    base->Store.SaveTrip(t, QStringLiteral("jan"));
    // The window points into base->Store, so base is handed over together with it. Without that
    // the last reference would go when the lambda returns, and the window would outlive its
    // database.
    return AppWindowSample(std::unique_ptr<QWidget>(base->Window(true).release()), base);
});
ARDENO_APP_WINDOW(MileageTripForm, [] { return AppWindowSample(std::make_unique<TfrmMileageTrip>(nullptr, SampleTrip())); });
ARDENO_APP_WINDOW(OdometerReadingForm, [] { return AppWindowSample(std::make_unique<TfrmOdometerReading>(nullptr, TOdometerReading())); });

TEST_F(VehicleMileageFormTest, ACompanyWithoutVehiclesIsToldToAddOne)
{
    // The fixture has already stored a car, so it is removed before the window opens and lists the
    // vehicles.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM pojazd"));
    auto w = Window(true);
    EXPECT_EQ(w->VehicleCombo()->count(), 0);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Dodaj pojazd w kartotece pojazdów - ewidencja dotyczy pojazdów firmy."));
    EXPECT_TRUE(w->StatusIsError());
    // Each lambda has its own type; wrapping them in std::function gives the braced list one
    // element type to loop over.
    for (const auto& action : {std::function<bool()>([&] { return w->AddTrip(); }), std::function<bool()>([&] { return w->AddReading(); }),
                               std::function<bool()>([&] { return w->Print(); })}) {
        EXPECT_FALSE(action());
        EXPECT_EQ(w->StatusText(), QStringLiteral("Wybierz pojazd."));
    }
}

TEST_F(VehicleMileageFormTest, WithoutTheRightEveryChangeIsRefusedButPrintingWorks)
{
    TMileageTrip t = SampleTrip();
    t.VehicleId = Car;
    Store.SaveTrip(t, QStringLiteral("jan"));
    auto w = Window(false);
    int printed = 0;
    w->Printer() = [&](const TPrintDocument& ADocument) {
        ++printed;
        // The period is the whole month around the 14 March passed as today.
        EXPECT_EQ(ADocument.Subtitle, QStringLiteral("Firma testowa - PO12345, okres 2025.03.01 - 2025.03.31"));
    };
    // The refusal has to come before the editor opens: a call here is recorded as a failure, and
    // the false returned keeps the test from storing anything.
    w->TripEditor() = [](TMileageTrip&) -> bool { ADD_FAILURE() << "no editor without the right"; return false; };
    // Editing and deleting need a focused entry. With one in place, their false result comes from
    // the missing right and not from an empty selection.
    w->TripsView()->FocusRecord(0);
    for (const auto& action : {std::function<bool()>([&] { return w->AddTrip(); }), std::function<bool()>([&] { return w->EditTrip(); }),
                               std::function<bool()>([&] { return w->DeleteTrip(); }), std::function<bool()>([&] { return w->AddReading(); }),
                               std::function<bool()>([&] { return w->DeleteReading(); })}) {
        EXPECT_FALSE(action());
        EXPECT_EQ(w->StatusText(), QString::fromUtf8("Brak prawa zmian - ewidencja tylko do podglądu."));
    }
    EXPECT_TRUE(w->Print());
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(w->Trips().size(), 1);
}

TEST_F(VehicleMileageFormTest, NewEntriesAreProposedFromThePeriodAndTheLog)
{
    auto w = Window(true);
    EXPECT_EQ(w->SummaryLabel()->text(),
              QString::fromUtf8("Wpisy: 0, kilometry w okresie: 0. Brak stanu licznika na dzień rozpoczęcia ewidencji. "
                                "Brak stanu licznika na koniec okresu 03.2025."));
    TMileageTrip proposed;
    // Stands in for the dialog: it keeps a copy of what the window proposed, then overwrites it
    // with the sample trip, leaving the proposed vehicle and day. Returning true means the user
    // saved.
    w->TripEditor() = [&](TMileageTrip& ATrip) {
        proposed = ATrip;
        TMileageTrip typed = SampleTrip();
        typed.VehicleId = ATrip.VehicleId;
        typed.TripDate = ATrip.TripDate;
        ATrip = typed;
        return true;
    };
    ASSERT_TRUE(w->AddTrip());
    EXPECT_EQ(proposed.VehicleId, Car);
    // Today, 14 March, lies inside the period, so it is the proposed day.
    EXPECT_EQ(proposed.TripDate, EncodeDate(2025, 3, 14));
    EXPECT_TRUE(proposed.RouteFrom.isEmpty());
    EXPECT_EQ(w->StatusText(), QStringLiteral("Dodano wpis nr 1."));
    ASSERT_EQ(w->Trips().size(), 1);
    EXPECT_EQ(w->Trips()[0].CreatedBy, QStringLiteral("jan"));

    // The next trip starts where the last one ended; a period without today proposes its last day.
    ASSERT_TRUE(w->AddTrip());
    // The copy was taken before the stub overwrote the trip, so this is the window's own proposal:
    // the first trip's RouteTo.
    EXPECT_EQ(proposed.RouteFrom, QStringLiteral("Leszno"));
    EXPECT_EQ(proposed.Driver, QStringLiteral("Jan Kowalski"));
    // The end moves first: with the end still at 31 March, a start of 1 April would turn the
    // period round.
    w->ToEdit()->SetDate(QDate(2025, 4, 30));
    w->FromEdit()->SetDate(QDate(2025, 4, 1));
    // Returning false is a cancelled dialog, so no third trip is stored and the later summary
    // still counts two.
    w->TripEditor() = [&](TMileageTrip& ATrip) {
        proposed = ATrip;
        return false;
    };
    EXPECT_FALSE(w->AddTrip());
    EXPECT_EQ(proposed.TripDate, EncodeDate(2025, 4, 30));
    EXPECT_TRUE(proposed.RouteFrom.isEmpty());

    // The first reading starts the log on the period's first day; the next closes the month from the last
    // reading and the trips after it.
    w->FromEdit()->SetDate(QDate(2025, 3, 1));
    // Going back in time the start was moved first, for the same reason.
    w->ToEdit()->SetDate(QDate(2025, 3, 31));
    TOdometerReading proposal;
    w->ReadingEditor() = [&](TOdometerReading& AReading) {
        proposal = AReading;
        AReading.Reading = 5000;
        return true;
    };
    ASSERT_TRUE(w->AddReading());
    EXPECT_EQ(proposal.Kind, TOdometerKind::okStart);
    EXPECT_EQ(proposal.ReadingDate, EncodeDate(2025, 3, 1));
    EXPECT_EQ(proposal.Reading, 0);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano stan licznika 5 000 km z 01.03.2025."));
    // This editor accepts the proposal untouched, so the reading that gets saved is the one the
    // window worked out.
    w->ReadingEditor() = [&](TOdometerReading& AReading) {
        proposal = AReading;
        return true;
    };
    ASSERT_TRUE(w->AddReading());
    EXPECT_EQ(proposal.Kind, TOdometerKind::okPeriodEnd);
    EXPECT_EQ(proposal.ReadingDate, EncodeDate(2025, 3, 31));
    // 5000 from the first reading plus two trips of 42 km each gives 5084.
    EXPECT_EQ(proposal.Reading, 5084);
    // With a start and a period end reading stored, both notes about missing readings drop out of
    // the summary.
    EXPECT_EQ(w->SummaryLabel()->text(), QString::fromUtf8("Wpisy: 2, kilometry w okresie: 84."));

    // Deleting asks first; a refusal keeps the entry.
    w->ConfirmFunc() = [](const QString& AQuestion) {
        EXPECT_EQ(AQuestion, QString::fromUtf8("Usunąć wpis nr 1 z 14.03.2025 (Poznań - Leszno)?"));
        return false;
    };
    w->TripsView()->FocusRecord(0);
    EXPECT_FALSE(w->DeleteTrip());
    w->ConfirmFunc() = [](const QString&) { return true; };
    // The refused attempt left the first row in place and focused, so the same entry is deleted
    // now.
    EXPECT_TRUE(w->DeleteTrip());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Usunięto wpis nr 1."));
    EXPECT_EQ(w->Trips().size(), 1);
}

TEST_F(VehicleMileageFormTest, TripTypedInTheDialogIsCheckedAndSavedWithEnter)
{
    // Kilometers are not filled in, which makes the first Enter below fail.
    TMileageTrip trip;
    trip.VehicleId = Car;
    trip.TripDate = EncodeDate(2025, 3, 14);
    TfrmMileageTrip dialog(nullptr, trip);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Keyboard focus is reported only for an active window, so the event loop gets a moment to
    // show and activate the dialog before focusWidget is read.
    QTest::qWait(20);
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Nowy wpis ewidencji przebiegu"));
    EXPECT_EQ(QApplication::focusWidget(), dialog.PurposeEdit());
    // Being the default button is what lets Enter in a field trigger saving.
    EXPECT_TRUE(dialog.SaveButton()->isDefault());
    QTest::keyClicks(dialog.PurposeEdit(), QStringLiteral("Dostawa towaru"));
    dialog.RouteFromEdit()->setText(QString::fromUtf8("Poznań"));
    QTest::keyClicks(dialog.RouteToEdit(), QStringLiteral("Gniezno"));
    QTest::keyClicks(dialog.DriverEdit(), QStringLiteral("Jan Kowalski"));
    QTest::keyClick(dialog.DriverEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.StatusText(), QString::fromUtf8("Podaj liczbę przejechanych kilometrów."));
    // The comma is the decimal separator here: the typed text has to come back as 52.5.
    QTest::keyClicks(dialog.KilometersEdit(), QStringLiteral("52,5"));
    QTest::keyClick(dialog.KilometersEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const TMileageTrip typed = dialog.Result();
    EXPECT_EQ(typed.Purpose, QStringLiteral("Dostawa towaru"));
    EXPECT_EQ(typed.TripDate, EncodeDate(2025, 3, 14));
    EXPECT_DOUBLE_EQ(typed.Kilometers, 52.5);

    // A reading of -1 must be refused by Save, which is called directly here without showing the
    // dialog.
    TfrmOdometerReading reading(nullptr, TOdometerReading{0, Car, EncodeDate(2025, 3, 31), TOdometerKind::okPeriodEnd, -1});
    EXPECT_FALSE(reading.Save());
    EXPECT_EQ(reading.StatusText(), QString::fromUtf8("Stan licznika nie może być ujemny."));
    reading.ValueEdit()->SetValue(1234.5);
    // Index 2 is the closing reading, as the Kind of the result confirms below.
    reading.KindCombo()->setCurrentIndex(2);
    ASSERT_TRUE(reading.Save());
    EXPECT_EQ(reading.Result().Kind, TOdometerKind::okFinish);
    EXPECT_DOUBLE_EQ(reading.Result().Reading, 1234.5);
}
