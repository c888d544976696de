/*
 * Tests the service that signs companies in to KSeF and keeps their sessions, using a fake server
 * and a movable clock. A session is held in memory by the service and, if a store is set, its
 * refresh token is remembered outside it. A new service over the same store thus stands for the
 * next program run. Access tokens that are about to expire are refreshed, and a refused refresh
 * leads to a new sign-in. Counts of requests at the fake tell a refresh, a sign-in and a plain
 * reuse apart.
 */
#include "ksef/testing/KsefFakeTest.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/LogText.h"
#include "db/testing/TestDatabase.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "ksef/session/uKsefService.h"
#include "ksef/testing/KsefEnvironmentSwitch.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"
#include "ksef/uKsefXades.h"
#include "platform/crypto/DataProtection.h"
#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

namespace {

// NewService and Remembered use the same key, so the fixture can look at the store without going
// through the service.
const QString kSessionKey = QString::fromLatin1(KsefSessionRegistryKey);
const TKsefEnvironment kProd = TKsefEnvironment::keProduction;

class KsefServiceTest : public TKsefFakeTest {
protected:
    TSignedInAdmin SignedIn;
    void SetUp() override
    {
        TKsefFakeTest::SetUp();
        // Credentials are kept per environment, so the environment set here and the one in
        // SaveCredentials must agree for a sign-in to find its data.
        Repo.SetEnvironment(Company, kProd, QStringLiteral("jan"));
        SaveCredentials(TKsefAuthMethod::kamToken);
    }
    // Only the token method carries a secret. Calling this again replaces the access data, which
    // is also how a test makes a remembered session unusable.
    void SaveCredentials(TKsefAuthMethod AMethod)
    {
        TKsefCredentials c;
        c.CompanyId = Company;
        c.Environment = kProd;
        c.Method = AMethod;
        if (AMethod == TKsefAuthMethod::kamToken)
            c.SetTokenText(TKsefFakeServer::KsefToken());
        Repo.SaveCredentials(c, QStringLiteral("jan"));
    }
    // The service starts with nothing in memory but shares the repository, the transport and the
    // session store key with earlier ones.
    std::unique_ptr<TKsefService> NewService()
    {
        auto service = std::make_unique<TKsefService>(&Repo, Transport);
        service->SetSessionStore(std::make_unique<TKsefSessionStore>(kSessionKey));
        // Clock values are in days, so the offset in seconds is divided by 86400. The lambda reads
        // the field on every call, so changing it later moves the time of a service that already
        // exists; it also means the fixture must outlive the service.
        service->Clock = [this] { return KsefUtcNow() + ClockOffsetSeconds / 86400.0; };
        return service;
    }
    // Matches a part of the path, not its end. A short part can count too much: "/auth/token"
    // would include "/auth/token/refresh" as well.
    int RequestsTo(const QByteArray& AMethod, const QByteArray& APathPart) const
    {
        int count = 0;
        for (const TLoopbackRequest& r : Fake.Requests())
            count += r.RequestLine.startsWith(AMethod + ' ') && r.RequestLine.split(' ').value(1).contains(APathPart) ? 1 : 0;
        return count;
    }
    QString LogText() const
    {
        return TestLogText();
    }
    QString IniText() const
    {
        QFile f(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Opens a new store on each call, so the answer comes from what was saved and not from a
    // service's memory.
    bool Remembered(const QString& ANip = TKsefFakeServer::ContextNip()) const
    {
        return TKsefSessionStore(kSessionKey).Exists(ANip, kProd);
    }
    // A sign-in document for the NIP, signed by a self-made company seal over a live challenge of the fake.
    QString SignedDocumentFor(TKsefService& AService, const QString& ANip)
    {
        // The challenge is fetched through the service, so this helper itself adds requests to the
        // fake's log. Tests that compare counts have to allow for that.
        const TKsefChallenge challenge = AService.Authenticator(kProd).Api().Challenge();
        return SignedAuthTokenRequest(challenge.Challenge, TKsefContextIdentifier::FromNip(ANip),
                                      TKsefSubjectIdentifierType::ksiCertificateSubject,
                                      TKsefSelfSignedSigner::CreateSeal(ANip, QStringLiteral("Firma Testowa"), TKsefKeyAlgorithm::kkaRsa),
                                      KsefUtcNow());
    }

    // Seconds added to the real time for services from NewService; 0 means the current time. Code
    // that calls KsefUtcNow directly is not affected.
    double ClockOffsetSeconds = 0;
};

} // namespace

TEST_F(KsefServiceTest, TokenSignInIsRememberedWithoutTokenTextAndRestoredByTheNextRun)
{
    auto first = NewService();
    const QString access = first->AccessToken(Company);
    EXPECT_FALSE(access.isEmpty());
    TKsefSession session;
    ASSERT_TRUE(first->TryGetSession(Company, session));
    // The value name is made of the environment and the NIP. Finding it first gives the checks
    // below their meaning: something was stored, yet neither token can be read in it.
    EXPECT_TRUE(TUserRegistry::ValueExists(QStringLiteral("KSeF\\Sesje"), QStringLiteral("PROD-5265877635")));
    const QString ini = IniText();
    EXPECT_FALSE(ini.contains(access));
    EXPECT_FALSE(ini.contains(session.Tokens.RefreshToken.Token()));
    EXPECT_TRUE(LogText().contains(QStringLiteral("KSeF: uwierzytelniono firmę Firma Testowa (NIP 5265877635) w środowisku PROD.")));
    EXPECT_EQ(first->AccessToken(Company), access); // held in memory, no new sign-in
    EXPECT_EQ(RequestsTo("POST", "/auth/challenge"), 1);

    // The next run: the remembered refresh token gives a new access token without a sign-in.
    auto second = NewService();
    const TKsefConnectionInfo info = second->GetConnectionInfo(Company);
    TKsefSession restored;
    ASSERT_TRUE(second->RestoreSession(info, restored));
    EXPECT_EQ(restored.Tokens.RefreshToken.Token(), session.Tokens.RefreshToken.Token());
    // Just the refresh token survives between runs. The access token is empty and AuthenticatedAt
    // is 0 because this run has not signed in, so the next AccessToken call has to refresh: one
    // refresh, and still one challenge.
    EXPECT_TRUE(restored.Tokens.AccessToken.IsEmpty());
    EXPECT_EQ(restored.AuthenticatedAt, 0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("z poprzedniego uruchomienia programu")));
    EXPECT_FALSE(second->AccessToken(Company).isEmpty());
    EXPECT_EQ(RequestsTo("POST", "/auth/challenge"), 1);
    EXPECT_EQ(RequestsTo("POST", "/auth/token/refresh"), 1);

    // New access data: the remembered session no longer opens and is deleted.
    SaveCredentials(TKsefAuthMethod::kamToken);
    auto third = NewService();
    // The access data were saved again by the same call as in SetUp, so saving alone is enough to
    // end the old session. The failed restore also removes the entry.
    EXPECT_FALSE(third->RestoreSession(third->GetConnectionInfo(Company), restored));
    EXPECT_FALSE(Remembered());
}

TEST_F(KsefServiceTest, DueAccessTokenIsRefreshedAndRefusedRefreshesSignInAgain)
{
    struct TCase {
        const char* Name;
        int RefreshStatus; // 0: the refresh succeeds
        int Challenges;    // sign-ins after the first
        bool Raises;
        bool Kept;         // the remembered session stays
    };
    const TCase cases[] = {
        {"refreshed", 0, 0, false, true},
        {"401 signs in again", 401, 1, false, true}, // the new sign-in is remembered anew
        {"500 raises", 500, 0, true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Back to real time for each case. The Disconnect at the end of the loop has cleared the
        // remembered session, so the first AccessToken call signs in again.
        ClockOffsetSeconds = 0;
        auto service = NewService();
        const QString first = service->AccessToken(Company);
        // The fake's log grows over the cases, so both counts are taken just before the step under
        // test and compared as differences.
        const int challenges = RequestsTo("POST", "/auth/challenge");
        const int refreshes = RequestsTo("POST", "/auth/token/refresh");
        // The token lives 900 seconds; at 841 seconds it is still valid but close enough to its
        // end to be renewed.
        ClockOffsetSeconds = 900 - 59; // the access token has 59 seconds left: due
        if (c.RefreshStatus)
            Fake.FailRefreshes(1, c.RefreshStatus);
        QString second;
        // If the call throws, second stays empty and the message is kept. The table then decides
        // whether that was expected.
        const QString error = MessageOf([&] { second = service->AccessToken(Company); });
        EXPECT_EQ(RequestsTo("POST", "/auth/token/refresh"), refreshes + 1);
        EXPECT_EQ(RequestsTo("POST", "/auth/challenge"), challenges + c.Challenges);
        EXPECT_EQ(!error.isEmpty(), c.Raises) << error.toStdString();
        if (!c.Raises) {
            EXPECT_FALSE(second.isEmpty());
            EXPECT_NE(second, first);
        }
        // Holds in all three cases, for different reasons: the refresh keeps the session, the 401
        // case stores a new one, and the 500 case leaves the old one alone.
        EXPECT_EQ(Remembered(), c.Kept);
        service->Disconnect(Company);
        EXPECT_FALSE(Remembered());
    }
}

TEST_F(KsefServiceTest, RefusedRefreshDeletesTheRememberedSessionBeforeSigningInAgain)
{
    auto service = NewService();
    const TKsefConnectionInfo info = service->GetConnectionInfo(Company);
    // Authenticate returns tokens without storing them, so RememberSession has to follow before
    // there is an entry to delete.
    const TKsefTokens tokens = service->Authenticate(info);
    service->RememberSession(info, tokens);
    ASSERT_TRUE(Remembered());
    TKsefTokens due = tokens;
    // Makes a copy of the tokens look due, 59 seconds before the end, instead of moving the clock.
    due.AccessToken.ValidUntil = KsefUtcNow() + 59.0 / 86400;
    Fake.FailRefreshes(1, 401);
    // On 401 the old entry is removed before the new sign-in, so a sign-in that fails cannot leave
    // a refused token behind. The caller has to remember the new tokens itself.
    const TKsefTokens fresh = service->EnsureTokens(info, due);
    EXPECT_NE(fresh.RefreshToken.Token(), tokens.RefreshToken.Token()); // a new sign-in, not a refresh
    EXPECT_FALSE(Remembered());                                         // EnsureTokens stores nothing

    Fake.FailRefreshes(1, 500);
    due = fresh;
    due.AccessToken.ValidUntil = KsefUtcNow();
    service->RememberSession(info, fresh);
    ASSERT_TRUE(Remembered());
    // A 500 says nothing about the refresh token, so the error goes to the caller and the
    // remembered session survives for another try.
    EXPECT_NE(MessageOf([&] { service->EnsureTokens(info, due); }), QString());
    EXPECT_TRUE(Remembered());
}

TEST_F(KsefServiceTest, RememberSessionTellsARenewedAccessTokenFromANewSignIn)
{
    auto service = NewService();
    const TKsefConnectionInfo info = service->GetConnectionInfo(Company);
    const TKsefSession held = service->Connect(Company);
    // Removing the entry by hand makes a later write visible: it can come back only if
    // RememberSession stores it.
    TUserRegistry::DeleteValue(QStringLiteral("KSeF\\Sesje"), QStringLiteral("PROD-5265877635"));
    const QString logBefore = LogText();

    // An hour later, so a sign-in time that was wrongly renewed would differ from the one held.
    ClockOffsetSeconds = 3600;
    service->RememberSession(info, held.Tokens); // the token held already: nothing
    // Renewed tokens belong to the same sign-in. The service takes over the new access token in
    // memory but keeps AuthenticatedAt, logs nothing and writes nothing to the store.
    TKsefTokens renewed = service->Authenticator(kProd).Refresh(held.Tokens);
    service->RememberSession(info, renewed);
    TKsefSession now;
    ASSERT_TRUE(service->TryGetSession(Company, now));
    EXPECT_EQ(now.Tokens.AccessToken.Token(), renewed.AccessToken.Token());
    EXPECT_EQ(now.AuthenticatedAt, held.AuthenticatedAt);
    EXPECT_EQ(LogText(), logBefore);
    EXPECT_FALSE(Remembered());

    // A full sign-in, in contrast, counts as a new session, with a later time and a new entry in
    // the store.
    const TKsefTokens other = service->Authenticate(info);
    service->RememberSession(info, other);
    ASSERT_TRUE(service->TryGetSession(Company, now));
    EXPECT_GT(now.AuthenticatedAt, held.AuthenticatedAt);
    EXPECT_TRUE(Remembered());
}

TEST_F(KsefServiceTest, ConnectionDataAreCheckedInOrder)
{
    const int noNip = Db.AddCompany(QStringLiteral("Bez NIP"), QStringLiteral("7251801126"));
    // AddCompany is given a NIP, so it is cleared afterwards with direct SQL.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE firma SET rodzaj = 2, email = 'bez.nip@example.pl', nip = NULL WHERE id = %1").arg(noNip));
    const int unset = Db.AddCompany(QStringLiteral("Nowa"), QStringLiteral("7251801126"));
    const int onTest = Db.AddCompany(QStringLiteral("Testowa"), QStringLiteral("1234563218"));
    Repo.SetEnvironment(onTest, kProd, QStringLiteral("jan"));
    // The environment is first set through the repository so that the settings row exists, then
    // changed in the database to one the switch below makes unavailable.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE ksef_ustawienie SET srodowisko = 'TEST' WHERE id_firma = %1").arg(onTest));
    const int withoutAccess = Db.AddCompany(QStringLiteral("Bez dostępu"), QStringLiteral("9542751368"));
    Repo.SetEnvironment(withoutAccess, kProd, QStringLiteral("jan"));

    // A company left on a test environment by a build that offered it, read by one that does not.
    const TKsefEnvironmentSwitch off(false);
    auto service = NewService();
    // Each company passes the checks before its own and fails at the next: existence, NIP,
    // settings, available environment, access data. Moving a check forward in the service could
    // change which message appears.
    const struct {
        int Id;
        QString Message;
    } cases[] = {
        {0, QStringLiteral("Firma o identyfikatorze 0 nie istnieje - wybierz firmę.")},
        {999, QStringLiteral("Firma o identyfikatorze 999 nie istnieje - wybierz firmę.")},
        {noNip, QStringLiteral("Bez NIP nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em.")},
        {unset, QStringLiteral("KSeF nie jest skonfigurowany dla firmy Nowa - wybierz środowisko i dane dostępowe w ustawieniach KSeF.")},
        {onTest, QStringLiteral("Firma Testowa ma ustawione środowisko Testowe KSeF, niedostępne w tej wersji programu - wybierz środowisko "
                                "produkcyjne w ustawieniach KSeF.")},
        {withoutAccess, QStringLiteral("Brak danych dostępowych KSeF firmy Bez dostępu dla środowiska Produkcyjne - uzupełnij je w ustawieniach "
                                       "KSeF.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf([&] { service->AccessToken(c.Id); }), c.Message) << c.Id;
    // These checks need local data alone, so the fake must not have been contacted.
    EXPECT_TRUE(Fake.Requests().isEmpty());
}

TEST_F(KsefServiceTest, OutsideSignatureIsCheckedByTheDigitsOfTheContextNip)
{
    // The register keeps the NIP as the user typed it.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE firma SET nip = '526-587-76-35' WHERE id = %1").arg(Company));
    SaveCredentials(TKsefAuthMethod::kamExternalSignature);
    auto service = NewService();
    EXPECT_TRUE(service->NeedsExternalSignature(Company));
    EXPECT_EQ(MessageOf([&] { service->AccessToken(Company); }),
              QStringLiteral("Sesja KSeF wygasła - podpisz ponownie dokument uwierzytelnienia."));
    // The document holds the digits alone, although the register has the NIP with hyphens.
    const QString unsigned_ = service->PrepareExternalSignature(Company);
    EXPECT_TRUE(unsigned_.contains(QStringLiteral("<Nip>5265877635</Nip>")));

    const TKsefSession session = service->CompleteExternalSignature(Company, SignedDocumentFor(*service, QStringLiteral("5265877635")));
    EXPECT_FALSE(session.Tokens.AccessToken.IsEmpty());
    // The entry is looked up with the NIP as the register has it, hyphens included.
    EXPECT_TRUE(Remembered(QStringLiteral("526-587-76-35")));
    EXPECT_FALSE(service->NeedsExternalSignature(Company));

    const QString refused = QStringLiteral("Podpisany dokument nie dotyczy firmy Firma Testowa (NIP 526-587-76-35).");
    const QString other = SignedDocumentFor(*service, QStringLiteral("1234563218"));
    // Renaming the element takes away the context while the rest of the document, NIP included,
    // stays.
    QString withoutContext = other;
    withoutContext.replace(QStringLiteral("ContextIdentifier"), QStringLiteral("Kontekst"));
    // The company's NIP written elsewhere in the document does not make it the company's.
    QString decoy = other;
    decoy.replace(QStringLiteral("</AuthTokenRequest>"), QStringLiteral("<!--<Nip>5265877635</Nip>--></AuthTokenRequest>"));
    // In the rows with the company's digits, they stand in a comment, in loose text or behind an
    // entity. A plain text search would accept them; the check has to read the NIP from the parsed
    // ContextIdentifier.
    const struct {
        const char* Name;
        QString Xml;
    } documents[] = {
        {"another NIP", other},
        {"no ContextIdentifier", withoutContext},
        {"NIP only in a comment", decoy},
        {"not XML", QStringLiteral("ContextIdentifier >5265877635< Signature")},
        {"DOCTYPE", QStringLiteral("<!DOCTYPE a [<!ENTITY n \"5265877635\">]><AuthTokenRequest xmlns=\"") +
                        QLatin1String(KsefAuthRequestNamespace) + QStringLiteral("\"><ContextIdentifier><Nip>&n;</Nip></ContextIdentifier>"
                                                                                 "<Signature/></AuthTokenRequest>")},
    };
    // Counted after the accepted document and after the challenges for the helper documents. An
    // unchanged number shows that refused documents were not sent for sign-in.
    const int signIns = RequestsTo("POST", "/auth/xades-signature");
    for (const auto& d : documents)
        EXPECT_EQ(MessageOf([&] { service->CompleteExternalSignature(Company, d.Xml); }), refused) << d.Name;
    EXPECT_EQ(RequestsTo("POST", "/auth/xades-signature"), signIns);
}

TEST_F(KsefServiceTest, DisconnectWithoutASessionInMemoryStillForgetsTheRememberedOne)
{
    // The temporary service is destroyed at the end of this statement, which leaves the stored
    // entry but no session in memory.
    NewService()->Connect(Company);
    ASSERT_TRUE(Remembered());
    auto service = NewService();
    EXPECT_FALSE(service->HasSession(Company));
    service->Disconnect(Company);
    EXPECT_FALSE(Remembered());

    // Without a store the service remembers nothing across runs.
    TKsefService plain(&Repo, Transport);
    // A service given its own transport has no store until SetSessionStore is called, so Connect
    // leaves no trace after the run.
    EXPECT_EQ(plain.SessionStore(), nullptr);
    plain.Connect(Company);
    EXPECT_FALSE(Remembered());
    // Without a transport argument the service sets up the store itself, under the usual key.
    // Nothing is connected here, because this service does not use the fake's transport.
    TKsefService registryService(&Repo);
    ASSERT_NE(registryService.SessionStore(), nullptr);
    EXPECT_EQ(registryService.SessionStore()->Key(), kSessionKey);
}

TEST_F(KsefServiceTest, WorkerThreadsShareOneServiceAndItsKeyCache)
{
    // As the adapters do: connection data read on the main thread, KSeF work on the workers.
    auto service = NewService();
    const TKsefConnectionInfo info = service->GetConnectionInfo(Company);
    // Shared by the workers, hence atomic. They only count failures, and the main thread does the
    // asserting.
    std::atomic<int> failures{0};
    QList<QThread*> threads;
    for (int i = 0; i < 4; ++i)
        threads.append(QThread::create([&] {
            // Tokens are local to the thread and start empty, so the first round has to obtain
            // them, and later rounds pass their own set back in.
            TKsefTokens current;
            for (int round = 0; round < 5; ++round) {
                try {
                    current = service->EnsureTokens(info, current);
                    service->RememberSession(info, current);
                    service->Authenticator(kProd).PublicKey(TKsefKeyUsage::kkuSymmetricKeyEncryption);
                    // In the third of five rounds each worker drops the key cache, possibly while
                    // another is reading or filling it. That is the clash this test is meant to
                    // provoke.
                    if (round == 2)
                        service->Authenticator(kProd).InvalidatePublicKeys();
                    TKsefSession held;
                    // RememberSession has just run in this thread, so a session with an access
                    // token must be there even if another worker has replaced it.
                    if (!service->TryGetSession(Company, held) || held.Tokens.AccessToken.IsEmpty())
                        ++failures;
                } catch (const Exception&) {
                    // Exceptions are turned into a count here because one that escaped the thread
                    // function would end the whole test program.
                    ++failures;
                }
            }
        }));
    for (QThread* t : threads)
        t->start();
    // Waiting comes before delete, since destroying a running QThread is fatal. It also keeps the
    // captured locals alive until the last worker has finished.
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(Remembered());
}
