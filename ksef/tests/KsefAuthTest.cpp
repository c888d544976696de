/*
 * Drives TKsefAuthenticator through token, signer and external-signature sign-in against a
 * loopback KSeF fake, and compares results, raised messages and request counts. The fixture holds
 * the fake, an authenticator pointed at its address, and two lists that collect waits and progress
 * texts. A test sets the fake's answers or the authenticator's clock, makes a call, then reads
 * those lists and the fake's request log. Lists and log grow through a test, so later expectations
 * are running totals unless a list was cleared.
 */
#include "KsefApiTestSupport.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/uKsefAuth.h"
#include "ksef/uKsefSettings.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

class KsefAuth : public KsefLoopbackTest {
protected:
    void SetUp() override
    {
        // This override hides the base SetUp, so it has to be called here: it clears the proxy
        // variables before the test body sends its first request.
        KsefLoopbackTest::SetUp();
        // Each wait is recorded and returns at once, so five minutes of polling take no real time
        // and the exact delays can be compared.
        Auth.Sleep = [this](int AMs) { Waits.append(AMs); };
        Auth.OnProgress = [this](const QString& AText) { Progress.append(AText); };
    }
    int RequestsTo(const QByteArray& AMethod, const QByteArray& APathPart) const
    {
        int count = 0;
        // The method must open the request line followed by a space, and the path is its second
        // word. The path part may be a mere beginning, as "/auth/20" is for operation numbers that
        // start with 20.
        for (const TLoopbackRequest& r : Fake.Requests())
            count += r.RequestLine.startsWith(AMethod + ' ') && r.RequestLine.split(' ').value(1).contains(APathPart) ? 1 : 0;
        return count;
    }
    static TKsefContextIdentifier Context() { return TKsefContextIdentifier::FromNip(TKsefFakeServer::ContextNip()); }

    TKsefFakeServer Fake;
    // Must stay declared after Fake: members are built in this order and the client needs the
    // fake's address. It is also destroyed first, while the fake still exists.
    TKsefAuthenticator Auth{std::make_unique<TKsefApiClient>(Fake.BaseUrl())};
    QList<int> Waits;
    QStringList Progress;
};

// A signer that signs other bytes than it is given: its documents must not pass the fake's check.
class TWrongSigner : public IKsefSigner {
public:
    explicit TWrongSigner(IKsefSignerPtr AInner) : FInner(std::move(AInner)) {}
    TKsefCertificateInfo Certificate() override { return FInner->Certificate(); }
    // The added space changes the digest, yet the signature is well formed and made with the key
    // of Certificate(), so the refusal comes from the signed bytes and not from a mismatched
    // certificate.
    QByteArray SignSha256(const QByteArray& AData) override { return FInner->SignSha256(AData + ' '); }

private:
    IKsefSignerPtr FInner;
};

} // namespace

TEST_F(KsefAuth, TokenSignInThenRefreshAndRevoke)
{
    // Spaces and a line break around the token, as left by pasting, must not make the sign-in
    // fail.
    const TKsefTokens tokens = Auth.AuthenticateWithToken(Context(), QStringLiteral("  ") + TKsefFakeServer::KsefToken() + QStringLiteral("\n"));
    EXPECT_FALSE(tokens.IsEmpty());
    EXPECT_FALSE(tokens.RefreshToken.IsEmpty());
    // Without a scripted status the fake confirms on the first query, so no wait happens.
    EXPECT_TRUE(Waits.isEmpty());
    EXPECT_EQ(Progress, QStringList({QStringLiteral("Pobieranie wyzwania KSeF..."), QStringLiteral("Uwierzytelnianie tokenem KSeF..."),
                                     QStringLiteral("Pobieranie tokenów dostępu KSeF..."), QStringLiteral("Uwierzytelniono w KSeF.")}));
    const TKsefTokens refreshed = Auth.Refresh(tokens);
    // A refresh brings a new access token and carries the refresh token over unchanged.
    EXPECT_NE(refreshed.AccessToken.Token(), tokens.AccessToken.Token());
    EXPECT_EQ(refreshed.RefreshToken.Token(), tokens.RefreshToken.Token());
    Auth.Revoke(refreshed);
    EXPECT_EQ(RequestsTo("DELETE", "/auth/sessions/current"), 1);
    // Empty tokens have no session to end: nothing is sent and the count stays at 1.
    Auth.Revoke(TKsefTokens());
    EXPECT_EQ(RequestsTo("DELETE", "/auth/sessions/current"), 1);
    TKsefTokens stale = tokens;
    // Dates count in days, so 1.0 / 24 puts the end of validity one hour back.
    stale.RefreshToken.ValidUntil = KsefUtcNow() - 1.0 / 24;
    EXPECT_EQ(MessageOf([&] { Auth.Refresh(stale); }), QStringLiteral("Sesja KSeF wygasła - wymagane ponowne uwierzytelnienie."));

    // A token of spaces alone counts as missing, just as an empty context does below.
    EXPECT_EQ(MessageOf([&] { Auth.AuthenticateWithToken(Context(), QStringLiteral("   ")); }),
              QStringLiteral("Brak tokena KSeF - wpisz go w ustawieniach KSeF firmy."));
    EXPECT_EQ(MessageOf([&] { Auth.AuthenticateWithToken(TKsefContextIdentifier(), QStringLiteral("x")); }),
              QStringLiteral("Brak NIP-u firmy do uwierzytelnienia w KSeF."));
}

TEST_F(KsefAuth, PendingForEverTimesOutAfterFiveMinutesOfWaits)
{
    Fake.SetAuthStatus(100);
    const QString message = MessageOf([&] { Auth.AuthenticateWithToken(Context(), TKsefFakeServer::KsefToken()); });
    // The waits grow by a second up to five: 1 + 2 + 3 + 4 + 5 = 15 s in five waits, then 57 waits
    // of 5 s add 285 s. That makes 62 waits and exactly 300 s.
    ASSERT_EQ(Waits.size(), 62);
    EXPECT_EQ(Waits.mid(0, 6), QList<int>({1000, 2000, 3000, 4000, 5000, 5000}));
    EXPECT_EQ(std::accumulate(Waits.begin(), Waits.end(), 0), 300000);
    // One query comes before the first wait and one after each of the 62.
    EXPECT_EQ(RequestsTo("GET", "/auth/20"), 63);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Uwierzytelnianie w KSeF trwa zbyt długo (ponad 300 s) - KSeF nadal sprawdza certyfikat. "
                                                  "Spróbuj ponownie za chwilę. Numer operacji: 20260201-AU-")))
        << message.toStdString();
    EXPECT_EQ(Progress.count(QStringLiteral("Oczekiwanie na potwierdzenie uwierzytelnienia przez KSeF...")), 62);
    try {
        // A second full run, because MessageOf keeps the text alone and the exception's fields are
        // needed too. The code is the last status seen; the HTTP status is 0 since no request
        // failed.
        Auth.AuthenticateWithToken(Context(), TKsefFakeServer::KsefToken());
        FAIL();
    } catch (const EKsefAuthError& e) {
        EXPECT_EQ(e.Code(), 100);
        EXPECT_EQ(e.HttpStatus(), 0);
    }

    // A refusal on the first query: raised at once, with the status code and details, without waiting.
    // Before the last day of token sign-in, so the refusal is not rewritten into the advice to change the method.
    Auth.Clock = [] { return EncodeDateTime(2026, 6, 1, 9, 0, 0, 0); };
    Fake.SetAuthStatus(450, {QStringLiteral("Certyfikat unieważniony.")});
    // The two timed-out runs above filled both lists, which would hide whether the refusal waited.
    Waits.clear();
    Progress.clear();
    try {
        Auth.AuthenticateWithToken(Context(), TKsefFakeServer::KsefToken());
        FAIL();
    } catch (const EKsefAuthError& e) {
        EXPECT_EQ(e.Code(), 450);
        EXPECT_EQ(e.Details(), QStringLiteral("Certyfikat unieważniony."));
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Uwierzytelnienie w KSeF nie powiodło się (kod 450): "))) << e.Message().toStdString();
    }
    EXPECT_TRUE(Waits.isEmpty());
    EXPECT_FALSE(Progress.contains(QStringLiteral("Oczekiwanie na potwierdzenie uwierzytelnienia przez KSeF...")));
}

TEST_F(KsefAuth, StaleKeyIsRetriedOnceWithTheKeysReloaded)
{
    // The first sign-in fails and the second passes, which gives two posts and two loads of the
    // key list: the retry must not encrypt with the cached key again.
    Fake.FailTokenSignIns(1, 400, 21470, QStringLiteral("Nieaktualny klucz publiczny."));
    EXPECT_FALSE(Auth.AuthenticateWithToken(Context(), TKsefFakeServer::KsefToken()).IsEmpty());
    EXPECT_EQ(RequestsTo("POST", "/auth/ksef-token"), 2);
    EXPECT_EQ(RequestsTo("GET", "/security/public-key-certificates"), 2);

    // Both the attempt and its single retry fail now, so the error reaches the caller. The total
    // of posts goes from 2 to 4; a further retry would make it 5.
    Fake.FailTokenSignIns(2, 400, 21470, QStringLiteral("Nieaktualny klucz publiczny."));
    try {
        Auth.AuthenticateWithToken(Context(), TKsefFakeServer::KsefToken());
        FAIL();
    } catch (const EKsefError& e) {
        EXPECT_EQ(e.Code(), 21470);
    }
    EXPECT_EQ(RequestsTo("POST", "/auth/ksef-token"), 4);
}

TEST_F(KsefAuth, TokenRefusedAfterTheLastDayOfTokenSignIn)
{
    // The two dates lie on either side of the limit: on 31 December 2026 the refusal keeps its own
    // text, on 2 January 2027 it becomes the advice.
    const struct {
        TDateTime Utc;
        bool Rewritten;
    } cases[] = {{EncodeDateTime(2027, 1, 2, 9, 0, 0, 0), true}, {EncodeDateTime(2026, 12, 31, 9, 0, 0, 0), false}};
    for (const auto& c : cases) {
        Auth.Clock = [&] { return c.Utc; };
        Fake.FailTokenSignIns(1, 401, 0, QStringLiteral("Token nieaktywny."));
        try {
            Auth.AuthenticateWithToken(Context(), TKsefFakeServer::KsefToken());
            // Handlers are tried in order, so an EKsefAuthError ends here as a failure and does
            // not reach the checks below.
            FAIL();
        } catch (const EKsefAuthError&) {
            FAIL() << "the client's refusal is not an authentication error";
        } catch (const EKsefError& e) {
            EXPECT_EQ(e.HttpStatus(), 401);
            EXPECT_EQ(e.Message().startsWith(QStringLiteral("KSeF odrzucił logowanie tokenem.")), c.Rewritten) << e.Message().toStdString();
            if (c.Rewritten) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("Odpowiedź KSeF: ")));
            }
        }
    }
    // A connection failure is never taken for a refusal of the token.
    QTcpServer closed;
    // Listening and closing again yields a port number on which nobody answers, so the connection
    // is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    TKsefAuthenticator offline(std::make_unique<TKsefApiClient>(QStringLiteral("http://127.0.0.1:%1/v2").arg(port)));
    // A date after the limit, when a refused token would be rewritten; the connection error must
    // still come through as its own type.
    offline.Clock = [] { return EncodeDateTime(2027, 1, 2, 9, 0, 0, 0); };
    EXPECT_THROW(offline.AuthenticateWithToken(Context(), QStringLiteral("t")), EKsefConnectionError);
}

TEST_F(KsefAuth, SignerSignInIsVerifiedByTheFake)
{
    // Both key types are signed in with, since the fake has to verify a different kind of
    // signature for each.
    for (const TKsefKeyAlgorithm algorithm : {TKsefKeyAlgorithm::kkaRsa, TKsefKeyAlgorithm::kkaEcdsa}) {
        Progress.clear();
        const IKsefSignerPtr seal = TKsefSelfSignedSigner::CreateSeal(TKsefFakeServer::ContextNip(), QStringLiteral("Firma Testowa"), algorithm);
        EXPECT_FALSE(Auth.AuthenticateWithSigner(Context(), TKsefSubjectIdentifierType::ksiCertificateSubject, seal).IsEmpty());
        EXPECT_EQ(Progress.mid(0, 3), QStringList({QStringLiteral("Pobieranie wyzwania KSeF..."), QStringLiteral("Podpisywanie dokumentu uwierzytelnienia..."),
                                                  QStringLiteral("Wysyłanie podpisanego dokumentu uwierzytelnienia...")}));
    }
    EXPECT_EQ(Fake.RefusedSignatures(), 0);

    const IKsefSignerPtr wrong = std::make_shared<TWrongSigner>(
        TKsefSelfSignedSigner::CreateSeal(TKsefFakeServer::ContextNip(), QStringLiteral("Firma Testowa"), TKsefKeyAlgorithm::kkaEcdsa));
    try {
        Auth.AuthenticateWithSigner(Context(), TKsefSubjectIdentifierType::ksiCertificateSubject, wrong);
        FAIL();
    } catch (const EKsefError& e) {
        EXPECT_EQ(e.HttpStatus(), 400);
        EXPECT_EQ(e.Code(), 21117);
    }
    EXPECT_EQ(Fake.RefusedSignatures(), 1);

    // An external signature: the prepared document names the challenge; a text without a signature is refused.
    TKsefChallenge challenge;
    const QString document = Auth.PrepareExternalSignature(Context(), TKsefSubjectIdentifierType::ksiCertificateFingerprint, challenge);
    EXPECT_TRUE(document.contains(QStringLiteral("<Challenge>") + challenge.Challenge + QStringLiteral("</Challenge>")));
    // Counted after the challenge was fetched. The checks below compare with this number to prove
    // that the refusals happen before any request.
    const int before = static_cast<int>(Fake.Requests().size());
    // The word "signature" inside an XML comment must not pass for a signature element.
    EXPECT_EQ(MessageOf([&] { Auth.AuthenticateWithSignedXml(document + QStringLiteral("<!-- signature -->")); }),
              QStringLiteral("Dokument uwierzytelnienia nie zawiera podpisu XAdES."));
    EXPECT_EQ(Fake.Requests().size(), before);

    // A certificate outside its validity is refused before anything is sent.
    const IKsefSignerPtr seal = TKsefSelfSignedSigner::CreateSeal(TKsefFakeServer::ContextNip(), QStringLiteral("F"), TKsefKeyAlgorithm::kkaEcdsa);
    Auth.Clock = [] { return EncodeDateTime(2040, 1, 1, 0, 0, 0, 0); };
    // The expected message needs the validity dates of this very certificate, as it was made at
    // run time.
    const TKsefCertificateInfo info = seal->Certificate();
    EXPECT_EQ(MessageOf([&] { Auth.AuthenticateWithSigner(Context(), TKsefSubjectIdentifierType::ksiCertificateSubject, seal); }),
              QStringLiteral("Certyfikat F jest nieważny (ważny od %1 do %2 UTC).").arg(DateTimeToStr(info.NotBefore), DateTimeToStr(info.NotAfter)));
    EXPECT_EQ(Fake.Requests().size(), before);
    EXPECT_EQ(MessageOf([&] { Auth.AuthenticateWithSigner(Context(), TKsefSubjectIdentifierType::ksiCertificateSubject, nullptr); }),
              QStringLiteral("Uwierzytelnienie podpisem wymaga certyfikatu."));
}

TEST_F(KsefAuth, PublicKeysAreCachedForUnderAnHour)
{
    // The keys are loaded at 9:01. At 10:00 they are 59 minutes old and still served, also for the
    // other usage; at 10:01 they are 60 minutes old and loaded again.
    TDateTime now = EncodeDateTime(2026, 6, 1, 9, 1, 0, 0);
    Auth.Clock = [&] { return now; };
    EXPECT_EQ(Auth.PublicKey(TKsefKeyUsage::kkuKsefTokenEncryption).PublicKeyId, TKsefFakeServer::PublicKeyId());
    now = EncodeDateTime(2026, 6, 1, 10, 0, 0, 0);
    Auth.PublicKey(TKsefKeyUsage::kkuSymmetricKeyEncryption);
    EXPECT_EQ(RequestsTo("GET", "/security/public-key-certificates"), 1);
    now = EncodeDateTime(2026, 6, 1, 10, 1, 0, 0);
    Auth.PublicKey(TKsefKeyUsage::kkuSymmetricKeyEncryption);
    EXPECT_EQ(RequestsTo("GET", "/security/public-key-certificates"), 2);
    // The clock has not moved since the last load, so the third request comes from the
    // invalidation alone.
    Auth.InvalidatePublicKeys();
    Auth.PublicKey(TKsefKeyUsage::kkuSymmetricKeyEncryption);
    EXPECT_EQ(RequestsTo("GET", "/security/public-key-certificates"), 3);
    // The fake's keys end in 2030: none is valid later.
    now = EncodeDateTime(2031, 1, 1, 0, 0, 0, 0);
    EXPECT_EQ(MessageOf([&] { Auth.PublicKey(TKsefKeyUsage::kkuSymmetricKeyEncryption); }),
              QStringLiteral("KSeF nie udostępnia ważnego klucza publicznego do szyfrowania danych sesji."));
    EXPECT_EQ(MessageOf([&] { Auth.PublicKey(TKsefKeyUsage::kkuKsefTokenEncryption); }),
              QStringLiteral("KSeF nie udostępnia ważnego klucza publicznego do szyfrowania tokena."));
    EXPECT_EQ(MessageOf([] { TKsefAuthenticator(nullptr, false); }), QStringLiteral("Uwierzytelnienie KSeF wymaga klienta API."));
}
