/*
 * Builds a working contractor registry for one test with nothing outside the machine involved.
 * SetUp writes the fakes' addresses into the host settings, creates the registry service, then the
 * company's tables on the temporary database, and at last joins these in Registry through raw
 * pointers. A test fills the register with AddContractor and the local store with WriteStore, runs
 * a check, and then reads the database with Count and the network traffic with RequestsToFakes.
 * Service, white list and registry read the same Clock, so one assignment moves the time for the
 * three of them.
 */
#pragma once
// A company's register on a temporary database, today's local white-list store, and the registry service
// over the loopback fakes: what the tests of the contractor registry and of the batch checks share.

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/registries/uContractorRegistry.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/registries/uRegistryHosts.h"
#include "contractors/testing/FakeRegistryServers.h"
#include "contractors/testing/RegistryTestSupport.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"

#include <QDir>

// The values are read when a getter is called, so a test can change Key or Token after SetUp and
// the service sees the change through the shared pointer.
class TRegistryTestCredentials : public IOnlineRegistryCredentials {
public:
    QString Key;
    QString Token;
    QString GusUserKey() override { return Key; }
    QString CeidgToken() override { return Token; }
};

class TContractorRegistryTest : public TRegistryTest {
protected:
    void SetUp() override
    {
        TRegistryTest::SetUp();
        TFixedSessionUser::Install(QStringLiteral("jan"), true);
        // The host settings are in place before CreateDefault runs, so that the service it builds
        // talks to the loopback fakes.
        TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhRegon), Regon.Url());
        TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhVatWhiteList), WhiteList.Root());
        TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhVies), Vies.Root());
        TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhCeidg), Ceidg.Root());
        // SetUp gives the service a REGON key but leaves Token unset; a test that needs a token
        // puts it in itself.
        Credentials->Key = Regon.UserKey;
        Service = TOnlineRegistryService::CreateDefault(Credentials);
        // The lambda reads the member at each call, so a test may assign Clock in mid-run without
        // setting the callbacks again.
        Service->Clock = [this] { return Clock; };
        RegisterContractorMigrations();
        CompanyId = Db.AddCompany();
        Contractors = std::make_unique<TContractorRepository>(&Db.Connection(), CompanyId);
        // Each repository creates its own tables, and the company must exist first because its
        // number goes into the repositories' constructors.
        Contractors->CreateSchema();
        History = std::make_unique<TContractorCheckHistory>(&Db.Connection(), CompanyId);
        History->CreateSchema();
        WhiteListRepository = std::make_unique<TWhiteListRepository>(&Db.Connection());
        WhiteListRepository->CreateSchema();
        WhiteListService = std::make_unique<TWhiteListService>(WhiteListRepository.get(), nullptr, Temp.FilePath(QStringLiteral("BialaLista")));
        WhiteListService->SetClock([this] { return Clock; });
        Registry = std::make_unique<TContractorRegistry>(Service.get());
        // Registry does not own what it points to here. The white list, the history and the
        // contractors must outlive it.
        Registry->WhiteList = WhiteListService.get();
        Registry->RequesterNip = QStringLiteral("5260250274");
        Registry->Clock = [this] { return Clock; };
        Registry->History = History.get();
        Registry->UserName = QStringLiteral("jan");
        Registry->Contractors = Contractors.get();
    }
    void TearDown() override
    {
        // Registry goes first because it holds a plain pointer to the white-list service, which is
        // released right after it.
        Registry.reset();
        WhiteListService.reset();
        SetSessionUser(nullptr);
        TRegistryTest::TearDown();
    }
    // Today's store: the NIP-account pairs and the NIPs alone in the active section.
    void WriteStore(const QList<QPair<QString, QString>>& APairs)
    {
        TWhiteListStoreBuilder b;
        // The store is bound to Day three times: in the header, in each hash and in the file name.
        // Moving Clock to another date therefore does not move the store with it.
        b.SetHeader(Day, 3);
        for (const auto& p : APairs)
            b.AddHash(TWhiteListSection::wssActive, WhiteListHash(Day, p.first, p.second, 3));
        QDir().mkpath(WhiteListService->DataDir());
        b.SaveToFile(WhiteListService->StoreFileName(Day));
    }
    // Without a short name the NIP makes one: 5260250274 gives "K 5260250274" and the full name "K
    // 5260250274 sp. z o.o.". A bank account is added when AAccount is not empty, and it needs the
    // Id that Save has put into the contractor.
    TContractor AddContractor(const QString& ANip, const QString& AAccount = QString(), const QString& AShortName = QString())
    {
        TContractor c;
        InitContractor(c);
        c.ShortName = AShortName.isEmpty() ? QStringLiteral("K ") + ANip : AShortName;
        c.Name = c.ShortName + QStringLiteral(" sp. z o.o.");
        c.TaxId = ANip;
        c.Address.Line1 = QStringLiteral("ul. Polna 1");
        c.Address.Line2 = QStringLiteral("00-001 Warszawa");
        Contractors->Save(c, QString());
        if (!AAccount.isEmpty()) {
            TContractorBankAccount a;
            a.AccountNumber = AAccount;
            a.Currency = QStringLiteral("PLN");
            Contractors->SaveBankAccount(c.Id, a, QString());
        }
        // Read back from the register, so the caller gets the contractor as stored.
        Contractors->FindById(c.Id, c);
        return c;
    }
    // Takes the first column of the first row, so the query should be one that returns a row with
    // a number, such as SELECT COUNT(*).
    int Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    // The sum over the four fakes; a result of 0 proves that a check was answered without a query
    // to them.
    int RequestsToFakes() const
    {
        return static_cast<int>(Regon.Requests().size() + WhiteList.Requests().size() + Vies.Requests().size() + Ceidg.Requests().size());
    }

    TFakeRegonServer Regon;
    TFakeWhiteListServer WhiteList;
    TFakeViesServer Vies;
    TFakeCeidgServer Ceidg;
    std::shared_ptr<TRegistryTestCredentials> Credentials = std::make_shared<TRegistryTestCredentials>();
    std::shared_ptr<TOnlineRegistryService> Service;
    // Db is declared before the repositories because members are destroyed in reverse order: the
    // connection they point to has to go after them.
    TTestDatabase Db;
    int CompanyId = 0;
    std::unique_ptr<TContractorRepository> Contractors;
    std::unique_ptr<TContractorCheckHistory> History;
    std::unique_ptr<TWhiteListRepository> WhiteListRepository;
    std::unique_ptr<TWhiteListService> WhiteListService;
    std::unique_ptr<TContractorRegistry> Registry;
    const TDateTime Day = EncodeDate(2026, 12, 17);
    TDateTime Clock = EncodeDateTime(2026, 12, 17, 15, 30, 0, 0);
    const QString Account = QStringLiteral("61109010140000071219812874");
};
