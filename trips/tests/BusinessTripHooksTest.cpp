/*
 * Checks the trip module's hook slots, the global callables through which the rest of the program
 * supplies persons, consents, payroll locks and payments. The first test calls the wrapper
 * functions with the slots empty and expects neutral answers. The second fills the slots with
 * lambdas that count or record their calls, and so shows when a wrapper passes a call on and when
 * it answers by itself. Session users with chosen rights are put in place for parts of the payment
 * checks.
 */
#include "trips/uBusinessTripHooks.h"

#include "TripTestSupport.h"

#include "db/testing/FixedSessionUser.h"

#include <gtest/gtest.h>

namespace {

// Every test that fills a slot leaves them all empty again, so the executable also passes run whole.
class BusinessTripHooksTest : public ::testing::Test {
protected:
    // The slots are global and the lambdas below capture a test's local variables by reference;
    // left in place, they would refer to variables that no longer exist.
    void TearDown() override { ClearTripHooks(); }
};

} // namespace

TEST_F(BusinessTripHooksTest, EmptySlotsAnswerNeutrally)
{
    EXPECT_TRUE(TripPersonOptions(1, tpkEmployee).empty());
    EXPECT_TRUE(TripConsentWarning(TripOf(600)).isEmpty());
    EXPECT_TRUE(TripPayrollLockText(1, 7, 12, 0, 0).isEmpty());
    EXPECT_TRUE(TripCashDesks(1).empty());
    EXPECT_FALSE(IsTripPaymentAvailable(false));
    // The flag selects the kind of payment: false is the cash desk, true a bank transfer.
    EXPECT_FALSE(IsTripPaymentAvailable(true));
    RecalcTripPayroll(1, 12, 2025, 3); // nothing to call, nothing raised

    TTripPaymentRequest request;
    // Filled with a number and an id beforehand, so that the checks below prove the refusal
    // empties the result.
    TTripPaymentResult result{QStringLiteral("KW/1"), 9};
    QString error = QStringLiteral("x");
    EXPECT_FALSE(CreateTripPayment(false, request, result, error));
    EXPECT_EQ(error, QStringLiteral("Kasa jest niedostępna w tym programie - wpisz numer dokumentu ręcznie."));
    EXPECT_TRUE(result.Document.isEmpty());
    EXPECT_EQ(result.DocumentId, 0);
    EXPECT_FALSE(CreateTripPayment(true, request, result, error));
    EXPECT_EQ(error, QStringLiteral("Przelewy są niedostępne w tym programie - wpisz numer dokumentu ręcznie."));
}

TEST_F(BusinessTripHooksTest, FilledSlotsAreCalledOnlyWhenTheRulesAllow)
{
    std::vector<std::array<int, 4>> recalcs;
    TripPayrollRecalcHook = [&](qint32 ACompany, qint32 APerson, int AYear, int AMonth) { recalcs.push_back({ACompany, APerson, AYear, AMonth}); };
    // Each row is one call and whether it may reach the hook. Together they mark the limits: years
    // 2000 to 2099, months 1 to 12 and a person id other than 0.
    const struct {
        int Person, Year, Month;
        bool Called;
    } recalc[] = {{12, 2025, 3, true}, {12, 2025, 0, false}, {12, 2025, 13, false}, {12, 1999, 3, false},
                  {12, 2100, 3, false}, {0, 2025, 3, false}, {12, 2000, 1, true},   {12, 2099, 12, true}};
    for (const auto& r : recalc) {
        // A growing list is the sign of a call; comparing with the size before keeps the rows
        // independent of each other.
        const size_t before = recalcs.size();
        RecalcTripPayroll(1, r.Person, r.Year, r.Month);
        EXPECT_EQ(recalcs.size() > before, r.Called) << r.Person << " " << r.Year << " " << r.Month;
    }
    EXPECT_EQ(recalcs.front(), (std::array<int, 4>{1, 12, 2025, 3}));

    int consents = 0;
    // The answer has blanks at both ends on purpose: the wrapper is expected to trim them.
    TripConsentHook = [&](qint32, qint32 APerson, TDateTime, TDateTime) {
        ++consents;
        return QStringLiteral("  Brak zgody pracownika %1.  ").arg(APerson);
    };
    EXPECT_EQ(TripConsentWarning(TripOf(600)), QStringLiteral("Brak zgody pracownika 12."));
    TBusinessTrip unchosen = TripOf(600);
    unchosen.PersonId = 0;
    EXPECT_TRUE(TripConsentWarning(unchosen).isEmpty());
    EXPECT_TRUE(TripConsentWarning(TripOf(600, tpkOwner)).isEmpty());
    // One call in total: the trip with person 0 and the owner's trip were answered without asking
    // the hook.
    EXPECT_EQ(consents, 1);

    TripPayrollLockHook = [](qint32, qint32, qint32, int AYear, int) {
        // Answers with blanks around the text, which the wrapper must trim, and with an empty text
        // for year 0.
        return AYear ? QStringLiteral(" Lista płac 03.2025 jest zatwierdzona. ") : QString();
    };
    EXPECT_TRUE(TripPayrollLockText(1, 7, 12, 0, 0).isEmpty());
    EXPECT_EQ(TripPayrollLockText(1, 7, 12, 2025, 3), QStringLiteral("Lista płac 03.2025 jest zatwierdzona."));

    int documents = 0;
    TripCashPaymentHook = [&](const TTripPaymentRequest& ARequest, TTripPaymentResult& AResult, QString&) {
        ++documents;
        AResult.Document = QStringLiteral("KW/%1").arg(ARequest.TripId);
        AResult.DocumentId = 31;
        return true;
    };
    // Raises the same counter as the cash hook, so a count of 0 below shows that neither of them
    // ran.
    TripTransferPaymentHook = [&](const TTripPaymentRequest&, TTripPaymentResult&, QString&) { return ++documents > 0; };
    TTripPaymentRequest request;
    request.TripId = 7;
    TTripPaymentResult result;
    QString error;
    {
        // The documents are the cash desk's and the transfers': only their right to add one offers them.
        const TSessionUserScope viewer(
            std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("CASH:podglad"), QStringLiteral("TRANSFERS:edycja")}));
        for (const bool transfer : {false, true}) {
            EXPECT_FALSE(IsTripPaymentAvailable(transfer)) << transfer;
            EXPECT_FALSE(CreateTripPayment(transfer, request, result, error)) << transfer;
            EXPECT_TRUE(error.startsWith(QStringLiteral("Brak prawa dodawania w funkcji „"))) << error.toStdString();
            EXPECT_TRUE(error.endsWith(QStringLiteral("” - wpisz numer dokumentu ręcznie."))) << error.toStdString();
        }
        EXPECT_EQ(documents, 0);
    }
    // The right to add covers the cash desk only, so transfers stay refused although their slot is
    // filled.
    const TSessionUserScope cashier(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("CASH:dodawanie")}));
    EXPECT_TRUE(IsTripPaymentAvailable(false));
    EXPECT_FALSE(IsTripPaymentAvailable(true));
    ASSERT_TRUE(CreateTripPayment(false, request, result, error));
    EXPECT_EQ(result.Document, QStringLiteral("KW/7"));
    // The variable still held the refusal from the viewer's part; a successful payment clears it.
    EXPECT_TRUE(error.isEmpty());

    TripPersonsHook = [](qint32, TTripPersonKind AKind) {
        return TTripPersonOptions{TTripPersonOption::Make(AKind, 3, QStringLiteral("Łukasz Żak"), QString()),
                                  TTripPersonOption::Make(AKind, 0, QStringLiteral("Anna Nowak"), QStringLiteral("księgowa"))};
    };
    const TTripPersonOptions people = TripPersonOptions(1, tpkEmployee);
    ASSERT_EQ(people.size(), 2u);
    // Without an id the name decides; blanks at the ends and letter case don't matter, including
    // for Polish letters.
    EXPECT_EQ(TTripPersonOptionArrayHelper::IndexOfPerson(people, tpkEmployee, 0, QStringLiteral("  łukasz żak ")), 0);
    // The id wins over the name: id 3 is found at index 0, although the name given belongs to
    // index 1.
    EXPECT_EQ(TTripPersonOptionArrayHelper::IndexOfPerson(people, tpkEmployee, 3, QStringLiteral("Anna Nowak")), 0);
    // An unknown id gives -1 and doesn't fall back to the name, which would have matched index 1.
    EXPECT_EQ(TTripPersonOptionArrayHelper::IndexOfPerson(people, tpkEmployee, 4, QStringLiteral("Anna Nowak")), -1);
    // The kind must match too, so the same name under another kind isn't found.
    EXPECT_EQ(TTripPersonOptionArrayHelper::IndexOfPerson(people, tpkOther, 0, QStringLiteral("Anna Nowak")), -1);

    ClearTripHooks();
    EXPECT_FALSE(TripPersonsHook || TripConsentHook || TripPayrollLockHook || TripCashPaymentHook || TripPayrollRecalcHook);
}
