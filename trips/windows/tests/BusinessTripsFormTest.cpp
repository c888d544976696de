/*
 * Exercises the list of business trips: its filters, row texts, buttons, the new trips it
 * proposes, and the way from approval to payout. The form reads the list while it is being
 * constructed, so a test prepares the database first and opens the form afterwards. The form's
 * callbacks for questions, the trip editor and the side windows are replaced by lambdas that
 * record what they were given, which keeps most tests free of dialogs. One test leaves the real
 * dialogs in place and answers them by keyboard.
 */
#include "trips/windows/uBusinessTripsForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "TripWindowsSupport.h"

#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Column numbers of the form's grid, as passed to GetGridValue(). They have to follow any change
// in the order of its columns.
enum { tlcState = 9, tlcPayout = 16 };

class BusinessTripsFormTest : public ::testing::Test, public TTripDialogBook {
protected:
    BusinessTripsFormTest()
    {
        Admin = User;
        Admin.IsAdmin = true;
        Company = Repo->CompanyOf(CompanyId);
        // The list shows this year's departures: the book's trip of March 2025 and the clock of the same year.
    }
    // Opens the list for the given user and answers each question with yes, keeping its text in
    // Questions. Without the replaced Confirm, approving or deleting would wait for a real dialog.
    std::unique_ptr<TfrmBusinessTrips> Open(const TUser& AUser)
    {
        auto form = std::make_unique<TfrmBusinessTrips>(nullptr, Repo.get(), Company, AUser);
        form->Confirm = [this](const QString& AMessage) {
            Questions << AMessage;
            return true;
        };
        return form;
    }
    // Writes the state code straight into the table, past the repository and its rules, so that a
    // test can start from any state. A form that is already open does not notice it, so the call
    // belongs before Open().
    void SetState(qint32 AId, int ACode)
    {
        Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET stan = %1 WHERE id = %2").arg(ACode).arg(AId));
    }

    TUser Admin;
    TCompany Company;
    QStringList Questions;
};

TEST_F(BusinessTripsFormTest, AListWithoutTheRepositoryIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmBusinessTrips(nullptr, nullptr, Company, Admin); }),
              QString::fromUtf8("Okno delegacji wymaga repozytorium delegacji."));
}

TEST_F(BusinessTripsFormTest, TheStateFilterAndTheSummary)
{
    auto form = Open(Admin);
    ASSERT_EQ(form->Items().size(), 1u);
    // An empty set of states stands for no condition, not for no rows.
    EXPECT_TRUE(form->Filter().States.IsEmpty()) << "all four checked: no state condition";
    EXPECT_EQ(form->Filter().CompanyId, CompanyId);
    EXPECT_EQ(form->SummaryLabel()->text(),
              Format(QString::fromUtf8("Delegacje: 1, należność %s, do wypłaty / zwrotu %s"), TripAmountText(Trip.Totals.TotalPln, QString()),
                     TripAmountText(Trip.Totals.BalancePln, QString())));
    WindowObject<TAppCheckFilter>(form)->SetAll(false);
    // Since an empty set already means no condition, clearing all the boxes needs another way to
    // find nothing: the filter asks for company -1, which matches no trip.
    EXPECT_EQ(form->Filter().CompanyId, -1);
    // The filter alone does not prove anything about the rows, so the test loads the list itself
    // before looking at them.
    form->LoadTrips(0);
    EXPECT_TRUE(form->Items().empty());
    EXPECT_EQ(form->SummaryLabel()->text(), QString::fromUtf8("Delegacje: 0, należność 0,00 zł, do wypłaty / zwrotu 0,00 zł"));
    // The first box is the order state, which is the state of the book's trip, so the one row
    // comes back.
    WindowObject<TAppCheckFilter>(form)->SetChecked(0, true);
    EXPECT_TRUE(form->Filter().States.Contains(tsOrder));
    EXPECT_FALSE(form->Filter().States.Contains(tsSettled));
    form->LoadTrips(0);
    EXPECT_EQ(form->Items().size(), 1u);
}

TEST_F(BusinessTripsFormTest, TheRowsNameTheStateAndThePayout)
{
    // A lodging bill in euro with no exchange rate given: this is what adds the remark about the
    // missing rate to the state.
    TTripCost c = TTripCost::New(Trip.Id, tckLodgingBill);
    c.Amount = TripAmount("80");
    c.Currency = QStringLiteral("EUR");
    Repo->SaveCost(c, User);
    // The surplus and its payroll month are written directly, and before the form reads its rows.
    // Month 3 of 2025 then appears in the payout column as "marzec 2025", after the trip's own
    // payout method.
    Db.Connection().ExecSQL(
        QStringLiteral("UPDATE podroz_sluzbowa SET nadwyzka = 12.5, wyplata_rok = 2025, wyplata_miesiac = 3 WHERE id = %1").arg(Trip.Id));
    auto form = Open(Admin);
    ASSERT_EQ(form->Items().size(), 1u);
    EXPECT_EQ(GetGridValue(form->View(), 0, tlcState).toString(), QStringLiteral("Polecenie wyjazdu (brak kursu)"));
    EXPECT_EQ(GetGridValue(form->View(), 0, tlcPayout).toString(), QStringLiteral("Przelew, nadwyżka - lista płac marzec 2025"));
}

TEST_F(BusinessTripsFormTest, TheButtonsFollowTheStateAndTheRights)
{
    // One row for each state code. A trip can be deleted in the first two, approved in 2, taken
    // back or paid out in 3, and in 4 the payout can just be undone.
    const struct {
        int Code;
        bool Delete, Approve, Unapprove, Pay, Unpay;
    } cases[] = {
        {1, true, false, false, false, false},
        {2, true, true, false, false, false},
        {3, false, false, true, true, false},
        {4, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SetState(Trip.Id, c.Code);
        auto form = Open(Admin);
        // The buttons follow the selected trip, so it has to be selected before they are read.
        ASSERT_TRUE(form->SelectTrip(Trip.Id));
        EXPECT_EQ(WindowPart<QPushButton>(form, "Usuń")->isEnabled(), c.Delete) << c.Code;
        EXPECT_EQ(WindowPart<QPushButton>(form, "Zatwierdź")->isEnabled(), c.Approve) << c.Code;
        EXPECT_EQ(WindowPart<QPushButton>(form, "Cofnij zatwierdzenie")->isEnabled(), c.Unapprove) << c.Code;
        EXPECT_EQ(WindowPart<QPushButton>(form, "Wypłać...")->isEnabled(), c.Pay) << c.Code;
        EXPECT_EQ(WindowPart<QPushButton>(form, "Cofnij wypłatę")->isEnabled(), c.Unpay) << c.Code;
        // Editing stays enabled in all four states.
        EXPECT_TRUE(WindowPart<QPushButton>(form, "Edytuj")->isEnabled());
    }
}

TEST_F(BusinessTripsFormTest, WithoutTheViewRightNothingIsRead)
{
    TUser nobody = User;
    // With the table gone, any query for trips would fail. An empty list and a status that is no
    // error therefore prove that the form did not ask the database at all.
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE podroz_sluzbowa"));
    auto form = Open(nobody);
    EXPECT_TRUE(form->Items().empty());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Brak prawa „Delegacje - podróże służbowe” (podgląd) w tej firmie - lista jest pusta."));
    // Opening the list without the right is just information; trying to add a trip below turns the
    // status into an error.
    EXPECT_FALSE(form->StatusIsError());
    // A single entry remains in the person filter, so no names are shown to a user without the
    // right.
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Osoba:")->count(), 1);
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Dodaj")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Diety zagraniczne...")->isHidden());
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Ustawienia...")->isHidden());
    EXPECT_FALSE(form->AddTrip(tpkEmployee));
    EXPECT_TRUE(form->StatusIsError());
}

TEST_F(BusinessTripsFormTest, TheTableAndTheSettingsOpenFromTheList)
{
    auto form = Open(Admin);
    int rates = 0;
    int settings = 0;
    form->ForeignRatesProc = [&] { ++rates; };
    // The replacement changes the trip's purpose behind the form's back. The new text can reach
    // Items() just by reading the list again after the callback returns.
    form->SettingsProc = [&] {
        ++settings;
        Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET cel = 'Po ustawieniach' WHERE id = %1").arg(Trip.Id));
    };
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Diety zagraniczne...")->isHidden());
    WindowPart<QPushButton>(form, "Diety zagraniczne...")->click();
    WindowPart<QPushButton>(form, "Ustawienia...")->click();
    EXPECT_EQ(rates, 1);
    EXPECT_EQ(settings, 1);
    ASSERT_EQ(form->Items().size(), 1u);
    EXPECT_EQ(form->Items()[0].Purpose, QStringLiteral("Po ustawieniach")) << "the list reloads after the settings";
}

TEST_F(BusinessTripsFormTest, AnOwnersNewTripNeverGoesThroughPayroll)
{
    // The company pays through payroll by default, which makes the exception for owners and
    // cooperating persons visible.
    TTripSettings s = Repo->Settings(CompanyId);
    s.PayoutMethod = tpmPayroll;
    Repo->SaveSettings(s, User);
    auto form = Open(Admin);
    std::vector<TBusinessTrip> proposed;
    // The editor keeps a copy of each proposed trip and returns false, as if the user had
    // cancelled. AddTrip() then returns false too, and nothing is stored.
    form->TripEditor = [&](const TBusinessTrip& ATrip) {
        proposed.push_back(ATrip);
        return false;
    };
    for (TTripPersonKind kind : {tpkEmployee, tpkOwner, tpkCooperating})
        EXPECT_FALSE(form->AddTrip(kind));
    ASSERT_EQ(proposed.size(), 3u);
    EXPECT_EQ(proposed[0].PayoutMethod, tpmPayroll);
    // The company default gives way to a transfer here, while the employee above keeps payroll.
    EXPECT_EQ(proposed[1].PayoutMethod, tpmTransfer);
    EXPECT_EQ(proposed[2].PayoutMethod, tpmTransfer);
    // Id 0 marks a trip that has not been stored yet.
    EXPECT_EQ(proposed[0].Id, 0);
    EXPECT_EQ(proposed[0].OrderDate, EncodeDate(2025, 3, 20)) << "today of the repository's clock";
}

// Last year's list chosen: the new trip is ordered and made on the same day of that year, not today.
TEST_F(BusinessTripsFormTest, ATripAddedToLastYearsListIsDatedInThatYear)
{
    auto form = Open(Admin);
    std::vector<TBusinessTrip> proposed;
    form->TripEditor = [&](const TBusinessTrip& ATrip) {
        proposed.push_back(ATrip);
        return false;
    };
    // The preset counts from the repository's clock, 20 March 2025, so last year is 2024 and the
    // proposed day becomes 20 March 2024.
    form->DateFilter()->SetPreset(drpLastYear);
    EXPECT_FALSE(form->AddTrip(tpkEmployee));
    // This range contains the clock's day, so the proposal is today and not the first or last day
    // of the range.
    form->DateFilter()->SetRange(TAppDateRange::Make(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31)));
    EXPECT_FALSE(form->AddTrip(tpkEmployee));
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(proposed[0].OrderDate, EncodeDate(2024, 3, 20)) << "the list of 2024";
    EXPECT_EQ(DateOf(proposed[0].DepartureAt), EncodeDate(2024, 3, 20));
    EXPECT_EQ(DateOf(proposed[0].ReturnAt), EncodeDate(2024, 3, 20));
    EXPECT_EQ(proposed[1].OrderDate, EncodeDate(2025, 3, 20)) << "today is in the list's dates";
}

TEST_F(BusinessTripsFormTest, ApproveDeleteAndARefusalInTheStatusLine)
{
    SetState(Trip.Id, 2);
    auto form = Open(Admin);
    ASSERT_TRUE(form->SelectTrip(Trip.Id));
    ASSERT_TRUE(form->ApproveSelected()) << form->StatusText().toStdString();
    // value(0) gives an empty text when no question was asked, so the check fails instead of
    // reading past the end of the list.
    EXPECT_TRUE(Questions.value(0).startsWith(QString::fromUtf8("Zatwierdzić delegację DS/1/2025 Anna Kowalska - Berlin (")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zatwierdzono delegację DS/1/2025."));
    EXPECT_EQ(Reload().State, tsApproved);
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Usuń")->isEnabled());
    // The button is disabled at this point, so the method is called directly to show that the
    // refusal does not depend on the button.
    EXPECT_FALSE(form->DeleteSelected()) << "the repository refuses an approved trip";
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Reload().Id, Trip.Id);
    // The trip is not selected again: the selection has to survive the reloads after approving and
    // after the refusal. Once the approval is taken back, the same trip can be deleted.
    ASSERT_TRUE(form->UnapproveSelected());
    ASSERT_TRUE(form->DeleteSelected());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Usunięto delegację DS/1/2025."));
    EXPECT_TRUE(form->Items().empty());
}

TEST_F(BusinessTripsFormTest, ASettledTripIsApprovedAndPaidOutByKeysAlone)
{
    SetState(Trip.Id, 2);
    Db.Connection().ExecSQL(QStringLiteral("UPDATE podroz_sluzbowa SET sposob_wyplaty = 2 WHERE id = %1").arg(Trip.Id));
    const Currency balance = Trip.Totals.BalancePln;
    // The amount is compared with the payment request later, so a balance of zero would make the
    // test pointless.
    ASSERT_GT(balance, Currency());
    QList<TTripPaymentRequest> payments;
    // Takes the place of the cash desk: it records the request and returns a document number,
    // which must end up on the paid trip.
    TripCashPaymentHook = [&](const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString&) {
        payments << ARequest;
        AResult.Document = QStringLiteral("KW/KG/4/2025");
        AResult.DocumentId = 17;
        return true;
    };
    // The real question and payout dialog: only the keys answer them.
    TfrmBusinessTrips form(nullptr, Repo.get(), Company, Admin);
    form.show();
    // Key presses go to the active window, so the form is shown, activated and exposed before the
    // script starts.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(form.SelectTrip(Trip.Id));
    form.View()->setFocus();

    const auto listActive = [&] { return WindowHasKeys(&form); };
    // Each step has a name, a condition to wait for and the keys to press. The steps are all
    // queued before Run(), so the next one is already waiting when a key opens a modal dialog.
    TKeyScript script;
    script.Then("the list", listActive, [&] { AltFor(&form, QString::fromUtf8("Zatwierdź")); });
    script.Then("the question", [] { return Modal<TfrmAppDialog>() != nullptr; }, [] {
        // "Nie" is the default answer: the user goes back to "Tak" and presses Enter.
        PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        PressKey(Qt::Key_Return);
    });
    // Waits for both the stored state and the return of the keyboard to the list; otherwise the
    // next Alt letter could go to the question that is still closing.
    script.Then("approved", [&] { return listActive() && Repo->Get(Trip.Id).State == tsApproved; },
                [&] { AltFor(&form, QString::fromUtf8("Wypłać...")); });
    script.Then("the payout", [] { return Modal<TfrmTripPayout>() != nullptr; }, [] {
        TfrmTripPayout* f = Modal<TfrmTripPayout>();
        AltFor(f, QStringLiteral("Utwórz dokument w kasie (KW / KP) / przelew"));
        AltFor(f, QStringLiteral("Zapisz"));
    });
    // This step presses nothing. It keeps the script running until the payout dialog has closed,
    // so the checks below see the finished payout.
    script.Then("the payout closed", [] { return !QApplication::activeModalWidget(); }, [] {});
    // Run() returns the name of the step it could not get past, or an empty text when the script
    // reached its end.
    const QString stuck = script.Run(20000);
    EXPECT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << form.StatusText().toStdString();

    // Exactly one request: the keys must not trigger the payment twice.
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments.front().Amount, balance);
    EXPECT_EQ(payments.front().Description, QStringLiteral("Rozliczenie delegacji DS/1/2025"));
    const TBusinessTrip paid = Reload();
    EXPECT_EQ(paid.State, tsPaid);
    EXPECT_EQ(paid.PayoutDocument, QStringLiteral("KW/KG/4/2025"));
    EXPECT_EQ(form.StatusText(), QString::fromUtf8("Wypłacono delegację DS/1/2025."));
    EXPECT_EQ(form.Items().front().State, tsPaid) << "the list was read again";
}

// An administrator is used so that the sample shows the whole list window: without rights the
// rates and settings buttons are hidden and adding is disabled. The book goes along with the form,
// which has just a plain pointer to its repository.
TAppWindowSample TripsListSample()
{
    auto book = std::make_shared<TTripDialogBook>();
    TUser admin = book->User;
    admin.IsAdmin = true;
    return AppWindowSample(std::make_unique<TfrmBusinessTrips>(nullptr, book->Repo.get(), book->Repo->CompanyOf(book->CompanyId), admin), book);
}

ARDENO_APP_WINDOW(BusinessTripsForm, TripsListSample);

} // namespace
