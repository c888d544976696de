/*
 * Runs the buyer status checker against a fake white list server and looks at either the check it
 * returns or the text of the error it throws. SetUp joins the two through an online registry
 * service whose white list client points at the server's root. One test follows found and missing
 * taxpayers into a status with its request number and dates. The other provokes a bad number, an
 * HTTP failure and an absent service, which must each surface as EVatRegisterError.
 */
#include "contractors/registries/uVatWhiteListClient.h"
#include "contractors/testing/FakeRegistryServers.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "platform/testing/MessageOf.h"
#include "vat/register/uRegistryVatBuyerStatusChecker.h"

namespace {

class RegistryVatBuyerStatusCheckerTest : public TRegistryTest {
protected:
    void SetUp() override
    {
        TRegistryTest::SetUp();
        Service = std::make_shared<TOnlineRegistryService>(nullptr, std::make_shared<TVatWhiteListClient>(WhiteList.Root()), nullptr, nullptr);
    }
    QString ErrorOf(const QString& ANip)
    {
        return MessageOf<EVatRegisterError>([&] { TRegistryVatBuyerStatusChecker(Service).Check(ANip, Day); });
    }

    TFakeWhiteListServer WhiteList;
    std::shared_ptr<TOnlineRegistryService> Service;
    // The time of 14:00 matters: the check must come back with AsOfDate at midnight of 30
    // November, and the server must be asked for the plain date 2026-11-30.
    const TDateTime Day = EncodeDateTime(2026, 11, 30, 14, 0, 0, 0);
};

} // namespace

TEST_F(RegistryVatBuyerStatusCheckerTest, ExemptAndMissingTaxpayersWithTheRequestOfTheWhiteList)
{
    WhiteList.AddSubject(TFakeWhiteListServer::Subject(QStringLiteral("1234563218"), QStringLiteral("Zwolniona"), QStringLiteral("Zwolniony")));
    TRegistryVatBuyerStatusChecker checker(Service);
    // The number goes in with a country prefix, a space and dashes, and must be reduced to
    // 1234563218, the form under which the subject was added.
    const TVatBuyerStatusCheck exempt = checker.Check(QStringLiteral("PL 123-456-32-18"), Day);
    EXPECT_EQ(exempt.Status, TVatBuyerStatus::vbsExempt);
    EXPECT_EQ(exempt.Nip, QStringLiteral("1234563218"));
    EXPECT_EQ(exempt.RequestId, WhiteList.LastRequestId());
    EXPECT_FALSE(exempt.RequestId.isEmpty());
    EXPECT_EQ(exempt.AsOfDate, EncodeDate(2026, 11, 30));
    EXPECT_EQ(exempt.Source, TVatBuyerStatusSource::vbssWhiteList);
    EXPECT_EQ(exempt.CheckedAt, EncodeDateTime(2026, 12, 17, 19, 5, 30, 0)) << "the white list's own time";
    EXPECT_EQ(exempt.InvoiceId, 0);
    EXPECT_TRUE(exempt.CheckedBy.isEmpty() && exempt.Reason.isEmpty());
    EXPECT_EQ(WhiteList.RequestedDates(), QStringList{QStringLiteral("2026-11-30")});

    // No subject was added under this number. A miss is an answer and not an error: it becomes
    // vbsNotRegistered and still carries the request number.
    const TVatBuyerStatusCheck missing = checker.Check(QStringLiteral("5260250274"), Day);
    EXPECT_EQ(missing.Status, TVatBuyerStatus::vbsNotRegistered);
    EXPECT_EQ(missing.RequestId, WhiteList.LastRequestId());

    TVatWhiteListEntry entry;
    entry.Found = true;
    entry.Status = TVatListStatus::vlsActive;
    EXPECT_EQ(TRegistryVatBuyerStatusChecker::MapStatus(entry), TVatBuyerStatus::vbsActive);
    entry.Status = TVatListStatus::vlsNotRegistered;
    EXPECT_EQ(TRegistryVatBuyerStatusChecker::MapStatus(entry), TVatBuyerStatus::vbsNotRegistered);
}

TEST_F(RegistryVatBuyerStatusCheckerTest, FailuresReachTheVatRegisterAsItsOwnError)
{
    // Ten digits, but the NIP checksum fails: the weighted sum of the first nine is 230, which
    // leaves 10 modulo 11, and no last digit can match that. The refusal must come before a
    // request goes out.
    EXPECT_EQ(ErrorOf(QStringLiteral("1234567890")),
              QStringLiteral("Nieprawidłowy NIP \"1234567890\" - sprawdź numer przed zapytaniem do rejestru."));
    EXPECT_TRUE(WhiteList.Requests().isEmpty());

    WhiteList.SetOverride([](const TLoopbackRequest&, int) -> std::optional<QByteArray> {
        return TFakeRegistryServer::TextReply(503, "Service Unavailable", "text/html", "<html/>");
    });
    EXPECT_EQ(ErrorOf(QStringLiteral("1234563218")),
              QStringLiteral("Wykaz VAT: Wykaz podatników VAT (MF): błąd HTTP 503 (Service Unavailable)."));

    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { TRegistryVatBuyerStatusChecker(nullptr).Check(QStringLiteral("1234563218"), Day); }),
              QStringLiteral("Usługa rejestrów online jest niedostępna."));
}
