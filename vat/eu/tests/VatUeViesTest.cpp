/*
 * Runs the VIES check of EU VAT numbers from information items through to stored history and
 * warnings. Items go into a TVatUeVies, which looks up numbers through a callback: lambdas in the
 * first three tests, a registry service talking to a fake server in the last. CheckAll asks and
 * stores, LastChecks reads stored checks back, and Issues joins such results to the items again.
 * Checks land in a TContractorCheckHistory over a test database, whose schema has to be created
 * before a check is stored.
 */
#include "vat/eu/uVatUeVies.h"

#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/registries/uViesClient.h"
#include "contractors/testing/FakeRegistryServers.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "db/testing/TestDatabase.h"
#include "db/uAppDateText.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The amount is a fixed 100 because no expectation here depends on it; section, country, number
// and name are what the tests vary.
TVatUeItem ViesItem(TVatUeSection ASection, const QString& ACountry, const QString& ANumber, const QString& AName = {})
{
    TVatUeItem i;
    i.Section = ASection;
    i.CountryCode = ACountry;
    i.VatNumber = ANumber;
    i.Amount = Currency::FromInt(100);
    i.CounterpartyName = AName;
    return i;
}

// AAt = 0 stands for an answer that carries no time of its own, which makes the checker fall back
// to its Clock.
TViesResult Answer(bool AValid, const QString& AName = {}, TDateTime AAt = 0, const QString& ARequest = QStringLiteral("WAPI1"))
{
    TViesResult r;
    r.Valid = AValid;
    r.Name = AName;
    r.RequestDate = AAt;
    r.RequestIdentifier = ARequest;
    return r;
}

// AWhere is pasted into the SQL as it stands, so text values need their own quotes. Nothing else
// narrows the count: rows of any source or company match unless the condition says otherwise.
int ViesRows(TTestDatabase& ADb, const QString& AWhere)
{
    TDbQuery q(ADb.Connection(), QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE ") + AWhere);
    q.Open();
    return q.Fields(0).AsInteger();
}

class VatUeViesTest : public ::testing::Test {
protected:
    VatUeViesTest() : History(&Db.Connection(), Db.AddCompany()) { History.CreateSchema(); }
    // Must stay declared ahead of History. Members are built in declaration order, and History's
    // initialiser already takes the connection and a new company from Db.
    TTestDatabase Db;
    TContractorCheckHistory History;
    // The value is 2 April 2025, 10:00, an answer's own time in the run for March. It lies before
    // the Clock of 3 April set in the first test, so the two sources of CheckedAt can be told
    // apart.
    const TDateTime March = EncodeDateTime(2025, 4, 2, 10, 0, 0, 0);
};

} // namespace

TEST_F(VatUeViesTest, ARunStoresTheAnswersOfTheMonthAndCountsTheUnanswered)
{
    QStringList asked;
    // The three numbers take three paths: 111 answers with a padded name and a time, 222 fails,
    // and 333 answers with a blank name and no time.
    TVatUeVies vies(&History, [&](const QString& ACountry, const QString& ANumber) {
        asked.append(ACountry + ANumber);
        // A service error becomes the Error of that one result and the run goes on, which is why
        // 333 is still asked after it.
        if (ANumber == u"222")
            throw ERegistryServiceError(QStringLiteral("Usługa VIES nie odpowiada."));
        return Answer(true, ANumber == u"111" ? QStringLiteral("  Muster GmbH ") : QStringLiteral("  "), ANumber == u"111" ? March : 0);
    }, QStringLiteral("anna"));
    vies.Clock = [] { return EncodeDateTime(2025, 4, 3, 8, 0, 0, 0); };
    // Five items lead to three lookups. "de" with "DE 111" and "DE" with "111" both come down to
    // DE111, the Italian item has no number, and Greece's GR is asked as EL.
    const TVatUeItems items{ViesItem(TVatUeSection::vusSupply, QStringLiteral("de"), QStringLiteral("DE 111"), QStringLiteral("Muster")),
                            ViesItem(TVatUeSection::vusService, QStringLiteral("DE"), QStringLiteral("111")),
                            ViesItem(TVatUeSection::vusSupply, QStringLiteral("FR"), QStringLiteral("222"), QStringLiteral("Société")),
                            ViesItem(TVatUeSection::vusSupply, QStringLiteral("IT"), QString()),
                            ViesItem(TVatUeSection::vusAcquisition, QStringLiteral("GR"), QStringLiteral("333"), QStringLiteral("Hellas"))};

    const TVatUeViesResults results = vies.CheckAll(items, 2025, 3);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("DE111"), QStringLiteral("FR222"), QStringLiteral("EL333")}))
        << "one number in C and E is asked once; an empty number not at all";
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].Name, QStringLiteral("Muster GmbH"));
    EXPECT_EQ(results[0].CheckedAt, March);
    EXPECT_EQ(results[1].Error, QStringLiteral("Usługa VIES nie odpowiada."));
    EXPECT_FALSE(results[1].Checked);
    EXPECT_EQ(results[1].Caption(), QStringLiteral("błąd: Usługa VIES nie odpowiada."));
    EXPECT_EQ(results[2].Name, QStringLiteral("Hellas")) << "a blank answer keeps the item's name";
    EXPECT_EQ(results[2].CheckedAt, EncodeDateTime(2025, 4, 3, 8, 0, 0, 0)) << "an answer without a time takes now";
    EXPECT_EQ(results[2].Caption(), QStringLiteral("ważny ") + DateToText(results[2].CheckedAt));
    // The unanswered number is counted apart: DE111 and EL333 make the 2 checked, FR222 the 1
    // without an answer.
    EXPECT_EQ(TVatUeViesResultArrayHelper::Summary(results),
              QStringLiteral("VIES: sprawdzono 2 numerów, nieważnych 0, bez odpowiedzi 1 (sprawdź ponownie później)."));

    // The document id is year * 100 + month, so 2025 and 3 give 202503. Two rows for three
    // results: the failed lookup of FR222 leaves nothing in the history.
    EXPECT_EQ(ViesRows(Db, QStringLiteral("rodzaj_dokumentu = 'VATUE' AND id_dokumentu = 202503 AND dokument = 'Informacja VAT-UE 03.2025'")), 2);
    const TContractorChecks stored = History.ForTaxId(QStringLiteral("111"), QStringLiteral("DE"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Source, TContractorCheckSource::ccsVies);
    EXPECT_EQ(stored[0].VatStatus, TVatStatus::vsActive);
    EXPECT_EQ(stored[0].User, QStringLiteral("anna"));
    EXPECT_EQ(stored[0].RequestId, QStringLiteral("WAPI1"));
    EXPECT_EQ(stored[0].Name, QStringLiteral("Muster GmbH"));
}

TEST_F(VatUeViesTest, AnUnexpectedFailureStillStoresTheAnswersGivenBeforeIt)
{
    int calls = 0;
    TVatUeVies vies(&History, [&](const QString&, const QString&) -> TViesResult {
        // A runtime_error is not a service error, so it leaves CheckAll. The two answers given
        // before it must be in the history all the same.
        if (++calls == 3)
            throw std::runtime_error("brak pamięci");
        // The first number is valid and the second is not, so the rows stored for them differ in
        // status.
        return Answer(calls == 1, {}, EncodeDateTime(2026, 1, 5, 9, 0, 0, 0));
    }, QStringLiteral("anna"));
    const TVatUeItems items{ViesItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("1")),
                            ViesItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("2")),
                            ViesItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("3"))};
    EXPECT_THROW(vies.CheckAll(items, 2025, 12), std::runtime_error);
    // The id follows the period passed to CheckAll, 2025 * 100 + 12 = 202512, although the answers
    // are dated January 2026.
    EXPECT_EQ(ViesRows(Db, QStringLiteral("id_dokumentu = 202512 AND dokument = 'Informacja VAT-UE 12.2025'")), 2);
    EXPECT_EQ(ViesRows(Db, QStringLiteral("numer = '2' AND status_vat = %1").arg(VatStatusToDb(TVatStatus::vsNotRegistered))), 1);

    // Caught by hand rather than with EXPECT_THROW so that the message can be compared too.
    try {
        TVatUeVies missing(nullptr, [](const QString&, const QString&) { return TViesResult(); }, QString());
        ADD_FAILURE() << "a checker without a history was made";
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sprawdzanie VIES wymaga historii sprawdzeń i usługi VIES."));
    }
    EXPECT_THROW(TVatUeVies(&History, TVatUeViesCheckFunc(), QString()), EArgumentNilException);
}

TEST_F(VatUeViesTest, LastChecksTakeTheNewestViesCheckAndInvalidNumbersOfCAndEWarn)
{
    // The account decides the source: without one the check counts as a VIES check, with one as a
    // check from the VAT API.
    auto check = [](const QString& ANumber, TVatStatus AStatus, TDateTime AAt, const QString& AAccount = {}) {
        TContractorCheck c;
        c.TaxIdCountry = QStringLiteral("DE");
        c.TaxId = ANumber;
        c.Name = QStringLiteral("Muster");
        c.CheckedAt = AAt;
        c.Source = AAccount.isEmpty() ? TContractorCheckSource::ccsVies : TContractorCheckSource::ccsVatApi;
        c.Account = AAccount;
        c.VatStatus = AStatus;
        return c;
    };
    const TDateTime february = EncodeDateTime(2025, 2, 10, 12, 0, 0, 0);
    const TDateTime march = EncodeDateTime(2025, 3, 10, 12, 0, 0, 0);
    // The newest check of 111 is the valid one with an account, a day after the invalid VIES
    // check. If LastChecks did not filter by source, the number would come out valid.
    History.Add({check(QStringLiteral("111"), TVatStatus::vsActive, february), check(QStringLiteral("111"), TVatStatus::vsNotRegistered, march),
                 check(QStringLiteral("111"), TVatStatus::vsActive, march + 1, QStringLiteral("61109010140000071219812874"))});

    // The constructor demands a callback, but the results expected below come from the checks
    // added to History.
    TVatUeVies vies(&History, [](const QString&, const QString&) { return TViesResult(); }, QStringLiteral("anna"));
    const TVatUeItems items{ViesItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("111"), QStringLiteral("Muster C")),
                            ViesItem(TVatUeSection::vusService, QStringLiteral("de"), QStringLiteral("DE111"), QStringLiteral("Muster E")),
                            ViesItem(TVatUeSection::vusAcquisition, QStringLiteral("DE"), QStringLiteral("111")),
                            ViesItem(TVatUeSection::vusCallOff, QStringLiteral("DE"), QStringLiteral("111")),
                            ViesItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("999"))};
    const TVatUeViesResults last = vies.LastChecks(items);
    ASSERT_EQ(last.size(), 1u) << "a number never checked gives no result";
    EXPECT_FALSE(last[0].Valid) << "the newest VIES check wins; the account check does not count";
    EXPECT_EQ(last[0].CheckedAt, march);
    EXPECT_EQ(last[0].Caption(), QStringLiteral("NIEWAŻNY ") + DateToText(march));

    // One result serves several items: the C and E items both match DE111 and get a warning each.
    // The name in the text is the item's own, not the "Muster" of the stored check, and 999 has no
    // result and so no warning.
    const TVatUeIssues issues = TVatUeVies::Issues(items, last);
    ASSERT_EQ(issues.size(), 2u) << "parts D and F give no warning";
    EXPECT_EQ(issues[0].Severity, TVatUeIssueSeverity::visWarning);
    EXPECT_EQ(issues[0].Message, QStringLiteral("Pozycja C DE111 (Muster C): numer nieważny w VIES (sprawdzono ") + DateToText(march) +
                                     QStringLiteral(") - stawka 0% WDT wymaga ważnego numeru VAT nabywcy"));
    EXPECT_EQ(issues[1].Message, QStringLiteral("Pozycja E DE111 (Muster E): numer nieważny w VIES (sprawdzono ") + DateToText(march) +
                                     QStringLiteral(") - sprawdź, czy usługobiorca jest podatnikiem"));
}

// Here lookups go over HTTP to Server, so ForRegistry, the client and the history are tested
// together.
class VatUeViesRegistryTest : public TRegistryTest {
protected:
    TTestDatabase Db;
    TFakeViesServer Server;
};

TEST_F(VatUeViesRegistryTest, ForRegistryAsksTheServiceWithTheCompanyAsRequester)
{
    TContractorCheckHistory history(&Db.Connection(), Db.AddCompany());
    history.CreateSchema();
    Server.AddNumber(QStringLiteral("DE"), QStringLiteral("123456789"), QStringLiteral("Muster GmbH"), QStringLiteral("Berlin"));
    // The two null arguments are not needed for a VIES lookup.
    auto service = std::make_shared<TOnlineRegistryService>(
        nullptr, nullptr, std::make_shared<TViesClient>(Server.Root() + QStringLiteral("taxation_customs/vies/rest-api")),
        std::make_shared<TNoOnlineRegistryCredentials>());
    const std::unique_ptr<TVatUeVies> vies = TVatUeVies::ForRegistry(&history, service, QStringLiteral("5260250274"), QStringLiteral("anna"));
    // The server knows the German number without its prefix, so the match shows that "DE" is cut
    // off. The French number was never added to it and comes back as checked but invalid, not as
    // an error.
    const TVatUeViesResults results =
        vies->CheckAll({ViesItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("DE123456789")),
                        ViesItem(TVatUeSection::vusService, QStringLiteral("FR"), QStringLiteral("12345678901"), QStringLiteral("Société"))},
                       2025, 3);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].Checked && results[0].Valid);
    EXPECT_EQ(results[0].Name, QStringLiteral("Muster GmbH"));
    EXPECT_FALSE(results[0].RequestIdentifier.isEmpty()) << "the requester's number gives a consultation number";
    EXPECT_TRUE(results[1].Checked);
    EXPECT_FALSE(results[1].Valid);
    ASSERT_EQ(Server.Requests().size(), 2);
    EXPECT_TRUE(Server.Requests().at(0).Body.contains("5260250274"));
    // With no number unanswered, the summary drops its last part.
    EXPECT_EQ(TVatUeViesResultArrayHelper::Summary(results), QStringLiteral("VIES: sprawdzono 2 numerów, nieważnych 1."));
    // An invalid answer is stored like a valid one, hence two rows.
    EXPECT_EQ(history.ForDocuments(QStringLiteral("VATUE")).size(), 2);

    try {
        TVatUeVies::ForRegistry(&history, nullptr, QString(), QString());
        ADD_FAILURE() << "a checker without a service was made";
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sprawdzanie VIES wymaga historii sprawdzeń i usługi VIES."));
    }
}
