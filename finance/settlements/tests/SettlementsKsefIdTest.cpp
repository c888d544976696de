// The KSeF collective identifier of a transfer for several KSeF purchases, asked of the loopback KSeF fake
// from the receivables and payables window: the exchanges run on a worker behind a progress window whose
// "Przerwij" ends the request with no transfer and no identifier kept.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/InstallationKeyTest.h"
#include "db/testing/TestDatabase.h"
#include "finance/settlements/uSettlementsForm.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "ksef/outbox/uKsefCollectiveIdService.h"
#include "ksef/session/uKsefService.h"
#include "ksef/uKsefSettingsRepository.h"
#include "ksef/testing/KsefFakeServer.h"
#include "ksef/testing/KsefRedirectTransport.h"
#include "platform/crypto/DataProtection.h"
#include "platform/data/DbQuery.h"
#include "platform/registry/UserRegistry.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/testing/uAppPrzerwijPresser.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

class SettlementsKsefIdTest : public TInstallationKeyTest {
protected:
    void SetUp() override
    {
        TInstallationKeyTest::SetUp();
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
        TFixedSessionUser::Install(QStringLiteral("admin"), true);
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetUserDataKeyFilePath(Temp.FilePath(QStringLiteral("klucz/OchronaDanych.key")));
        TKsefFakeServer::SaveTokenSignIn(Settings, CompanyId);
        Invoices.CreateSchema();
        Purchases.CreateSchema();
        Company.Id = CompanyId;
        Company.ShortName = QStringLiteral("Firma");
        Company.Nip = QStringLiteral("7251801126");
        for (const auto& [number, ksef] : {std::pair{"FZ/1/2026", "5265877635-20260105-0100803C4E6A-6F"},
                                            std::pair{"FZ/2/2026", "5265877635-20260106-0100803C4E6B-70"}}) {
            TPurchaseInvoice p = NewPurchaseInvoice(CompanyId, EncodeDate(2026, 1, 5));
            p.Number = QString::fromLatin1(number);
            p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
            p.SupplierTaxId = TKsefFakeServer::ContextNip();
            p.DueDate = EncodeDate(2026, 1, 20);
            p.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
            p.KsefNumber = QString::fromLatin1(ksef);
            p.Amounts = {MakePurchaseAmount(QStringLiteral("zw"), Currency::FromInt(100), Currency(), false)};
            p.Lines.clear();
            Purchases.Save(p, QStringLiteral("jan"));
        }
        Form = std::make_unique<TfrmSettlements>();
        Form->CurrentUser() = QStringLiteral("jan");
        Form->Initialize(&Invoices, &Purchases, Company, EncodeDate(2026, 1, 31));
        Form->CollectiveIdProvider() = std::make_shared<TKsefCollectiveIdService>([this] { return &Service; }, &Db.Connection(), CompanyId);
        Form->SupplierAccountsLookup() = [](int) { return QStringList({QStringLiteral("61109010140000071219812874")}); };
        Form->TransferProc() = [this](TTransfer& ATransfer) {
            Offered << ATransfer;
            return true;
        };
        Form->show();
    }
    void TearDown() override
    {
        Form.reset();
        SetSessionUser(nullptr);
        TUserRegistry::SetFilePath(QString());
        SetUserDataKeyFilePath(QString());
        TInstallationKeyTest::TearDown();
    }
    QList<int> BothRows() const
    {
        QList<int> rows;
        for (int i = 0; i < Form->Shown().size(); ++i)
            rows << i;
        return rows;
    }
    int KeptIdentifiers()
    {
        TDbQuery made(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ksef_identyfikator_zbiorczy'"));
        made.Open();
        if (made.Fields(0).AsInteger() == 0)
            return 0;
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(DISTINCT identyfikator) FROM ksef_identyfikator_zbiorczy"));
        q.Open();
        return q.Fields(0).AsInteger();
    }

    TKsefFakeServer Fake;
    TTestDatabase Db = [] {
        RegisterKsefSettingsMigrations();
        return TTestDatabase();
    }();
    int CompanyId = Db.AddCompany(QStringLiteral("Firma Testowa"), TKsefFakeServer::ContextNip());
    TKsefSettingsRepository Settings{&Db.Connection()};
    TKsefService Service{&Settings, std::make_shared<TKsefRedirectTransport>(Fake.BaseUrl())};
    TInvoiceRepository Invoices{&Db.Connection(), CompanyId};
    TPurchaseRepository Purchases{&Db.Connection(), CompanyId};
    TCompany Company;
    std::unique_ptr<TfrmSettlements> Form;
    QList<TTransfer> Offered;
};

} // namespace

TEST_F(SettlementsKsefIdTest, TheRequestShowsProgressAndStopsOnPrzerwij)
{
    ASSERT_EQ(Form->Shown().size(), 2) << Form->StatusText().toStdString();
    Fake.SetCollectiveIdDelay(static_cast<int>(TestWaitingWorkMs));
    QString statusMeanwhile;
    bool windowDisabled = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        statusMeanwhile = Form->StatusText();
        windowDisabled = !Form->isEnabled();
        look.stop();
    });
    look.start(100);
    TAppPrzerwijPresser presser;
    EXPECT_FALSE(Form->CreateCollectiveTransfer(BothRows()));
    ASSERT_TRUE(presser.Pressed()) << "no Przerwij";
    EXPECT_TRUE(presser.EndedThePressedWork());
    EXPECT_TRUE(presser.ThreadWentOn()) << presser.TicksBeforePress() << " ticks";
    EXPECT_EQ(presser.StepAtPress(), QStringLiteral("Tworzenie identyfikatora zbiorczego KSeF - „Przerwij” kończy bez przelewu."));
    EXPECT_EQ(statusMeanwhile, QStringLiteral("Tworzenie identyfikatora zbiorczego KSeF dla faktur z KSeF: 2..."));
    EXPECT_TRUE(windowDisabled) << "the window waits modally";
    EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("Nie utworzono identyfikatora zbiorczego KSeF - przelewu nie utworzono. ")))
        << Form->StatusText().toStdString();
    EXPECT_TRUE(Form->StatusIsError());
    EXPECT_TRUE(Offered.isEmpty());
    EXPECT_EQ(KeptIdentifiers(), 0);

    // Uninterrupted, the identifier of the fake goes on the transfer.
    Fake.SetCollectiveIdDelay(0);
    ASSERT_TRUE(Form->CreateCollectiveTransfer(BothRows())) << Form->StatusText().toStdString();
    ASSERT_EQ(Offered.size(), 1);
    EXPECT_TRUE(Offered[0].CollectiveId.startsWith(TKsefFakeServer::ContextNip() + QStringLiteral("-IZ"))) << Offered[0].CollectiveId.toStdString();
    EXPECT_EQ(KeptIdentifiers(), 1);
}
