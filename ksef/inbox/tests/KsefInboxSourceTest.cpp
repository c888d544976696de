// The adapters over the KSeF session service, end to end against the loopback fake: the invoice list
// sends through the gateway, a remembered session is used without a new sign-in, a technical correction
// carries its flags, and a run cut short keeps the references KSeF gave.

#include "ksef/inbox/uKsefInboxSource.h"
#include "ksef/outbox/tests/KsefOutboxTestSupport.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"

#include "db/uCompanyRepository.h"
#include "db/uCompany.h"
#include "invoices/windows/uInvoicesForm.h"
#include "platform/crypto/DataProtection.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTest>

namespace {

// The sign-in is saved for this environment, and the outbox calls below name it as PROD, so the
// two have to stay in step.
const TKsefEnvironment kKsefProd = TKsefEnvironment::keProduction;

// The real gateway whose Send returns only when the test lets it, as a long poll would.
class THeldServiceGateway : public IKsefInvoiceGateway {
public:
    explicit THeldServiceGateway(std::shared_ptr<TKsefServiceInvoiceGateway> AInner) : FInner(std::move(AInner)) {}
    // Both semaphores start at zero. Sent tells the test that the inner Send is over, and Release
    // keeps its results from the caller until the test lets them go.
    QSemaphore Sent;
    QSemaphore Release;
    TKsefSendResults Send(const TKsefOutgoingInvoices& AInvoices, const TKsefReferenceSink& AOnReference) override
    {
        // AOnReference is handed straight through, so the caller hears of references while the
        // inner Send runs, long before it gets the results held below.
        TKsefSendResults r = FInner->Send(AInvoices, AOnReference);
        Sent.release();
        Release.acquire();
        return r;
    }
    TKsefSendResult Refresh(int AKey, const QString& ASession, const QString& AInvoice, bool AUpoOnly) override
    {
        return FInner->Refresh(AKey, ASession, AInvoice, AUpoOnly);
    }
    void Finish() override { FInner->Finish(); }

private:
    std::shared_ptr<TKsefServiceInvoiceGateway> FInner;
};

class KsefInboxSourceTest : public KsefOutboxFixture {
protected:
    void SetUp() override
    {
        KsefOutboxFixture::SetUp();
        // A proxy named in the environment could take the requests meant for the loopback fake.
        // Both spellings go, as variable names are case-sensitive on some platforms.
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
        // The registry and the data key move to the temporary folder before the sign-in is saved
        // and the service made, so that both work on this test's own files.
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("klucz/OchronaDanych.key")));
        TKsefFakeServer::SaveTokenSignIn(Settings, Company, kKsefProd);
        Service = NewService();
    }
    void TearDown() override
    {
        // The service goes first, while the registry, the key file and the settings it was made
        // with are still in place.
        Service.reset();
        TUserRegistry::SetFilePath(TestRegistryFilePath());
        SetUserDataKeyFilePath(QString());
        KsefOutboxFixture::TearDown();
    }
    // A service as a new program run makes it: nothing in memory, the remembered sessions in the registry.
    std::unique_ptr<TKsefService> NewService()
    {
        auto service = std::make_unique<TKsefService>(&Settings, Transport);
        // The registry key is the same at each call, which is how a second service finds the
        // session the first one left.
        service->SetSessionStore(std::make_unique<TKsefSessionStore>(QString::fromLatin1(KsefSessionRegistryKey)));
        // Waits between polls cost no time against the fake.
        service->Sleep = [](int) {};
        return service;
    }
    int Requests(const QByteArray& APathPart) const
    {
        // The path is the second word of the request line: "POST /auth/challenge HTTP/1.1" gives
        // "/auth/challenge". A line without one yields an empty value and is not counted.
        int n = 0;
        for (const TLoopbackRequest& r : Fake.Requests())
            n += r.RequestLine.split(' ').value(1).contains(APathPart) ? 1 : 0;
        return n;
    }
    std::unique_ptr<TfrmInvoices> OpenList(const TKsefGatewayFactory& AFactory)
    {
        TCompany company;
        TCompanyRepository(&Db.Connection()).FindById(Company, company);
        auto form = std::make_unique<TfrmInvoices>(nullptr, &Invoices, nullptr,
                                                   TDocumentDraftOwner{Company, 1, QStringLiteral("jan"), QStringLiteral("STANOWISKO-1"), false},
                                                   company, true);
        // Each question is answered yes, since a real dialog would stop the test.
        form->ConfirmFunc() = [](const QString&, const QString&, const QString&, bool) { return true; };
        form->EnableKsef(&Outbox, QStringLiteral("PROD"), AFactory);
        form->SetCanSend(true);
        form->LoadInvoices(0);
        return form;
    }
    TKsefGatewayFactory ServiceGateways()
    {
        // The service is looked up when a gateway is made, not when the factory is, so a replaced
        // Service is picked up. The gateway gets a bare pointer and must not be used after that
        // service is gone.
        return [this]() -> IKsefInvoiceGatewayPtr { return std::make_shared<TKsefServiceInvoiceGateway>(Service.get(), Company); };
    }
    // qWait keeps events running between checks, so work queued to this thread can finish. After
    // 30 seconds it returns without failing; the caller has to check the outcome itself.
    void RunUntil(const std::function<bool()>& ADone)
    {
        QElapsedTimer t;
        t.start();
        while (!ADone() && t.elapsed() < 30000)
            QTest::qWait(20);
    }

    // The order of declaration matters: Transport takes its address from Fake, and Service,
    // declared last, is destroyed before the settings and the fake.
    TKsefFakeServer Fake;
    IKsefTransportPtr Transport = std::make_shared<TKsefRedirectTransport>(Fake.BaseUrl());
    TKsefSettingsRepository Settings{&Db.Connection()};
    std::unique_ptr<TKsefService> Service;
};

} // namespace

TEST_F(KsefInboxSourceTest, InvoiceListSendsTwoAndARememberedSessionNeedsNoSignIn)
{
    const int a = IssuedInvoice(EncodeDate(2026, 3, 5));
    const int b = IssuedInvoice(EncodeDate(2026, 3, 6));
    {
        // The list lives in its own block so that it is gone before the service its gateways point
        // to is replaced.
        auto form = OpenList(ServiceGateways());
        // Run in the foreground, the sending is over when SendToKsef returns, and the status can
        // be read at once.
        form->SetRunInBackground(false);
        ASSERT_TRUE(form->SendToKsef({a, b})) << form->StatusText().toStdString();
        EXPECT_EQ(form->StatusText(), QStringLiteral("KSeF: przyjęte 2, pobrane UPO sesji 1."));
    }
    for (int id : {a, b}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Row(id, QStringLiteral("stan, numer_ksef IS NOT NULL, upo IS NOT NULL")), QStringLiteral("3|1|1"));
    }
    // Two invoices but a single UPO row, page 1, show that both went in one session.
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) || '|' || MIN(strona) FROM faktura_ksef_upo_sesji")), QStringLiteral("1|1"));
    EXPECT_EQ(Requests("/auth/challenge"), 1);

    // The next run of the program restores the session the gateway handed back.
    Service = NewService();
    TKsefServiceInvoiceSource source(Service.get(), Company);
    // An empty step before any Login call means the session came from the registry.
    EXPECT_EQ(source.LoginStep(), QString());
    const int c = IssuedInvoice(EncodeDate(2026, 3, 7));
    auto form = OpenList(ServiceGateways());
    form->SetRunInBackground(false);
    ASSERT_TRUE(form->SendToKsef({c}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("KSeF: przyjęte 1, pobrane UPO sesji 1."));
    // The fake counts from the start of the test, so 1 is still the sign-in of the first run.
    EXPECT_EQ(Requests("/auth/challenge"), 1) << "no new sign-in";
}

TEST_F(KsefInboxSourceTest, SourceAsksForSignInByMethodAndGatewayNeedsAService)
{
    TKsefServiceInvoiceSource source(Service.get(), Company);
    EXPECT_EQ(source.LoginStep(), QStringLiteral("Logowanie do KSeF tokenem..."));
    source.Login();
    EXPECT_EQ(source.LoginStep(), QString());
    TDateTime hwm = 0;
    EXPECT_NO_THROW(source.Query(TKsefInvoiceSubject::kisBuyer, EncodeDate(2026, 2, 1), hwm));
    source.Finish();
    // A store made apart from the service reads the registry itself, so this proves the session
    // was written and not just kept in memory.
    EXPECT_TRUE(TKsefSessionStore(QString::fromLatin1(KsefSessionRegistryKey)).Exists(TKsefFakeServer::ContextNip(), kKsefProd));

    TKsefCredentials c;
    ASSERT_TRUE(Settings.FindCredentials(Company, kKsefProd, c));
    c.Method = TKsefAuthMethod::kamExternalSignature;
    Settings.SaveCredentials(c, QStringLiteral("jan"));
    // The first service is already signed in, so a fresh one is needed. It still asks for a
    // sign-in although a session was stored above: after the change of method that session does
    // not serve.
    const std::unique_ptr<TKsefService> fresh = NewService();
    TKsefServiceInvoiceSource external(fresh.get(), Company);
    EXPECT_EQ(external.LoginStep(), QStringLiteral("Logowanie do KSeF..."));

    // A missing service is refused on construction, not at the first call.
    EXPECT_EQ(MessageOf<Exception>([&] { TKsefServiceInvoiceGateway(nullptr, Company); }), QStringLiteral("Wysyłka faktur wymaga usługi KSeF."));
    EXPECT_EQ(MessageOf<Exception>([&] { TKsefServiceInvoiceSource(nullptr, Company); }), QStringLiteral("Pobieranie faktur wymaga usługi KSeF."));
}

TEST_F(KsefInboxSourceTest, RejectedOfflineInvoiceReachesKsefAsTechnicalCorrection)
{
    AddOfflineCertificate(kKsefProd);
    const int id = IssuedInvoice(Date());
    Outbox.PrepareOffline(id, QStringLiteral("PROD"), QStringLiteral("jan"), TKsefOfflineReason::korOffline24, 0);
    // Kept now, while the row describes the file about to be rejected; the second sending must
    // quote this value.
    const QString rejectedHash = Row(id, QStringLiteral("skrot_pliku"));
    TKsefServiceInvoiceGateway gateway(Service.get(), Company);
    // Only the first sending is hit; the second one below is accepted with no change to the fake.
    Fake.RejectInvoiceAt(1);
    TKsefOutboxPlan plan = Outbox.PrepareSend({id}, QStringLiteral("PROD"), QStringLiteral("jan"));
    TKsefSendResults results = TInvoiceKsefOutbox::Execute(plan, gateway);
    EXPECT_EQ(Outbox.Apply(plan, results, QStringLiteral("jan")).Rejected, 1);
    bool offline = false;
    QString corrected;
    ASSERT_TRUE(Fake.ReceivedInvoiceOptions(results[0].SessionReference, results[0].InvoiceReference, offline, corrected));
    EXPECT_TRUE(offline);
    EXPECT_TRUE(corrected.isEmpty());

    // The call is the same as before. What makes it a correction is the rejection that Apply
    // recorded.
    plan = Outbox.PrepareSend({id}, QStringLiteral("PROD"), QStringLiteral("jan"));
    results = TInvoiceKsefOutbox::Execute(plan, gateway);
    EXPECT_EQ(Outbox.Apply(plan, results, QStringLiteral("jan")).Accepted, 1);
    ASSERT_TRUE(Fake.ReceivedInvoiceOptions(results[0].SessionReference, results[0].InvoiceReference, offline, corrected));
    // The correction stays an offline invoice and also names the digest of the file it replaces.
    EXPECT_TRUE(offline);
    EXPECT_EQ(corrected, rejectedHash);
}

TEST_F(KsefInboxSourceTest, RunCutShortKeepsTheReferencesKsefGave)
{
    QList<int> ids;
    for (int i = 0; i < 5; ++i)
        ids << IssuedInvoice(EncodeDate(2026, 3, 2 + i));
    // The test keeps its own share of the gateway, so the semaphores outlive the form.
    auto held = std::make_shared<THeldServiceGateway>(std::make_shared<TKsefServiceInvoiceGateway>(Service.get(), Company));
    auto form = OpenList([held]() -> IKsefInvoiceGatewayPtr { return held; });
    Fake.SetInvoiceRateLimitAt(4); // KSeF takes three, then refuses for its limit
    // This run must stay in the background: in the foreground Send would wait for Release on the
    // very thread that gives it.
    ASSERT_TRUE(form->SendToKsef(ids));
    ASSERT_TRUE(held->Sent.tryAcquire(1, 60000));
    const auto processing = [this] { return Text(QStringLiteral("SELECT COUNT(*) FROM faktura_ksef WHERE stan = 2")); };
    // The blocking wait above runs no events; this one does, so the three references can reach the
    // database.
    RunUntil([&] { return processing() == QLatin1String("3"); });
    // Send is still held here, so its results never reach the form. Closing must not wait for the
    // run, or the test would hang.
    form.reset(); // the program goes before the run ends
    held->Release.release();
    QTest::qWait(100);

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The first three have state 2 with both references. The last two know their session but
        // got no invoice reference, and stay in state 1.
        EXPECT_EQ(Row(ids[i], QStringLiteral("stan, numer_sesji IS NOT NULL, numer_referencyjny IS NOT NULL")),
                  i < 3 ? QStringLiteral("2|1|1") : QStringLiteral("1|1|0"));
    }
    const TKsefOutboxPlan refresh = Outbox.PrepareRefresh(QStringLiteral("PROD"));
    ASSERT_EQ(refresh.Refresh.size(), 3);
    EXPECT_EQ(refresh.Refresh[0].InvoiceId, ids[0]);
    // The outcome of the invoice itself is still unknown, so fetching the UPO alone would not do.
    EXPECT_FALSE(refresh.Refresh[0].UpoOnly);

    // The refresh brings the final state.
    TKsefServiceInvoiceGateway gateway(Service.get(), Company);
    const TKsefOutboxResult r = Outbox.Apply(refresh, TInvoiceKsefOutbox::Execute(refresh, gateway), QStringLiteral("jan"));
    EXPECT_EQ(r.Accepted, 3);
}
