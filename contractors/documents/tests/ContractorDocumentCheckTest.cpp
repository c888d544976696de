// The contractor check at document save: the decision whether to check, the look-up against the loopback
// fakes of the registries, the result applied to the register or only to the history, and the hooks of
// the invoice and purchase repositories.

#include "contractors/documents/uContractorDocumentHooks.h"
#include "contractors/documents/uContractorDocumentLinks.h"
#include "contractors/windows/uContractorLinks.h"
#include "db/uDatabase.h"
#include "shell/uVerbilDocuments.h"
#include "contractors/register/uContractorShare.h"
#include "contractors/registries/tests/ContractorRegistryTestSupport.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <QTest>
#include <QThreadPool>

namespace {

// The register, the fake white list and the documents in these tests share this one NIP, so a
// check recorded earlier in a test can answer a later one without a request.
const QString Buyer = QStringLiteral("7251801126"); // the buyer of DraftInvoice

} // namespace

// The invoice tables are in every database of these tests: their steps are registered before it is made.
class ContractorDocumentCheckTest : private TInvoiceStepsRegistered, public TContractorRegistryTest {
protected:
    // The context callback reads the fixture's members when it is called, not when it is
    // installed. A test can therefore change ContextCompany or Available, or replace Registry,
    // after this set-up and the next call sees the change.
    void SetUp() override
    {
        TContractorRegistryTest::SetUp();
        // The program's clock follows Clock, so the day a check is recorded on and the day the
        // tests compare with come from the same value.
        SetNowProvider([this] { return ToQDateTime(Clock); });
        TContractorDocumentHooks::Install(
            [this](TContractorDocumentContext& AContext) {
                // False stands for having no session; the hooks must then start nothing.
                if (!Available)
                    return false;
                AContext.Registry = Registry.get();
                AContext.Contractors = Contractors.get();
                AContext.History = History.get();
                AContext.User = QStringLiteral("jan");
                AContext.CompanyId = ContextCompany;
                return true;
            },
            [this](const QString& AText) { Notices << AText; });
    }
    // Running look-ups and their queued completions are finished while the fixture's objects still
    // exist. The hooks hold a pointer to this fixture, so they are removed before the base class
    // takes its objects down.
    void TearDown() override
    {
        QThreadPool::globalInstance()->waitForDone(20000);
        QCoreApplication::processEvents();
        TContractorDocumentHooks::Uninstall();
        // This switch is static and outlives the test; without the reset, a test that made the
        // checks synchronous would change the ones after it.
        TContractorDocumentHooks::Asynchronous() = true;
        SetNowProvider(nullptr);
        TContractorRegistryTest::TearDown();
    }
    TContractorDocumentRef Invoice(int AId = 41) const
    {
        return TContractorDocumentRef::Make(QStringLiteral("FAKTURA"), AId, QStringLiteral("Faktura sprzedaży FV/1/12/2026"),
                                            QStringLiteral("Nabywca"));
    }
    // Starts the check of a buyer and waits until the look-up has been completed on this thread.
    void CheckAndWait(int AContractorId, const QString& ANip, const QString& AName = QStringLiteral("Nabywca S.A."))
    {
        const int before = static_cast<int>(WhiteList.Requests().size());
        TContractorDocumentHooks::Check(AContractorId, TTaxIdType::tiNip, QString(), ANip, AName, Invoice());
        // The pool is waited for first, because the worker posts the completion as its last step;
        // processEvents then runs it on this thread. In the opposite order the event queue could
        // still be empty and the result would not be recorded yet.
        QThreadPool::globalInstance()->waitForDone(20000);
        QCoreApplication::processEvents();
        Q_UNUSED(before);
    }
    // Counts the rows of the check history. The condition is pasted into the SQL as it stands, and
    // the default 1=1 counts them all.
    int Checks(const QString& AWhere = QStringLiteral("1=1"))
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_sprawdzenie WHERE ") + AWhere);
    }

    bool Available = true;
    // Zero until a test sets it, so a test that goes through the hooks sets its company first.
    int ContextCompany = 0;
    QStringList Notices;
};

// Id 0 means that the buyer is not in the register: the result must go to the history and the log,
// and the number of contractors must stay the same.
TEST_F(ContractorDocumentCheckTest, BuyerOnlyOnTheInvoiceIsCheckedOnceAndRecordedAgainstTheInvoice)
{
    ContextCompany = CompanyId;
    WhiteList.AddSubject(TFakeWhiteListServer::Subject(Buyer, QStringLiteral("NABYWCA S.A."), QStringLiteral("Czynny")));
    const int contractors = Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent"));

    TContractorDocumentHooks::Check(0, TTaxIdType::tiNip, QString(), Buyer, QStringLiteral("Nabywca S.A."), Invoice());
    EXPECT_EQ(WhiteList.Requests().size(), 0) << "the look-up runs in the background";
    // qWaitFor keeps processing events while it waits, which is what lets the queued completion
    // run and write the history row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Checks() > 0; }, 20000));

    EXPECT_EQ(WhiteList.Requests().size(), 1);
    // A Polish NIP is answered by the white list alone; the other three registries must get no
    // request.
    EXPECT_EQ(Regon.Requests().size() + Vies.Requests().size() + Ceidg.Requests().size(), 0);
    // The rows that carry this invoice's kind, id and description are compared with all rows, so a
    // single row without the reference would fail the test.
    EXPECT_EQ(Checks(QStringLiteral("rodzaj_dokumentu = 'FAKTURA' AND id_dokumentu = 41 AND dokument = 'Faktura sprzedaży FV/1/12/2026'")),
              Checks());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), contractors);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Sprawdzenie kontrahenta przy dokumencie: Nabywca Nabywca S.A. (NIP 725-180-11-26): Czynny podatnik VAT. (Faktura sprzedaży FV/1/12/2026)")))
        << LogText().toStdString();
    // An active status is logged but is no reason to disturb the user.
    EXPECT_TRUE(Notices.isEmpty());

    // The same buyer again today: the history of the NIP answers, no request.
    CheckAndWait(0, Buyer);
    EXPECT_EQ(WhiteList.Requests().size(), 1);
}

TEST_F(ContractorDocumentCheckTest, StoredBuyerCheckedTodaySendsNoRequest)
{
    ContextCompany = CompanyId;
    TContractor c = AddContractor(Buyer);
    c.VatStatus = TVatStatus::vsActive;
    // A quarter of a day is six hours before Clock. What counts is the calendar date of the
    // status, not the hours that have passed.
    c.VatStatusDate = Clock - 0.25;
    Contractors->Save(c, QString());

    CheckAndWait(c.Id, Buyer);
    EXPECT_EQ(RequestsToFakes(), 0);
    // A skipped check leaves no trace in the history either, since no completion runs.
    EXPECT_EQ(Checks(), 0);
}

// For a buyer in the register the result is saved to its row, passed to the same contractor in the
// other company, and shown to the user because the status is not active.
TEST_F(ContractorDocumentCheckTest, StoredExemptBuyerIsSavedSharedAndNoticed)
{
    ContextCompany = CompanyId;
    WhiteList.AddSubject(TFakeWhiteListServer::Subject(Buyer, QStringLiteral("NABYWCA S.A."), QStringLiteral("Zwolniony")));
    const TContractor c = AddContractor(Buyer, QString(), QStringLiteral("Nabywca"));
    // The same contractor in a second company takes the result over.
    const int other = Db.AddCompany(QStringLiteral("Druga"), RegistryTestNip(3));
    TContractorRepository otherRepo(&Db.Connection(), other);
    TContractor copy = c;
    // With id 0 Save adds a new contractor to the second company; the id it gets is used below to
    // read the row back.
    copy.Id = 0;
    otherRepo.Save(copy, QString());

    CheckAndWait(c.Id, Buyer);
    TContractor after;
    ASSERT_TRUE(Contractors->FindById(c.Id, after));
    EXPECT_EQ(after.VatStatus, TVatStatus::vsExempt);
    // Read again through the second company's repository, as the sharing writes to the database
    // and not to this copy.
    ASSERT_TRUE(otherRepo.FindById(copy.Id, copy));
    EXPECT_EQ(copy.VatStatus, TVatStatus::vsExempt);
    EXPECT_GT(Checks(QStringLiteral("rodzaj_dokumentu = 'FAKTURA' AND id_dokumentu = 41")), 0);
    ASSERT_EQ(Notices.size(), 1);
    // The first word is the role and the rest is the name. The name is the one in the register,
    // "Nabywca sp. z o.o.", and not the "Nabywca S.A." passed with the document, because the
    // stored contractor replaces the document's data.
    EXPECT_TRUE(Notices.first().startsWith(QStringLiteral("Nabywca Nabywca sp. z o.o. (NIP 725-180-11-26): Podatnik zwolniony z VAT. ")))
        << Notices.first().toStdString();
    EXPECT_TRUE(Notices.first().endsWith(QStringLiteral(" (Faktura sprzedaży FV/1/12/2026)")));
    EXPECT_TRUE(LogText().contains(QStringLiteral("OSTRZEŻENIE")));
}

TEST_F(ContractorDocumentCheckTest, UnreachableRegistriesLeaveTheStatusUncheckedWithoutNotice)
{
    ContextCompany = CompanyId;
    // Nothing listens there.
    TUserRegistry::WriteString(RegistryHostsKey, RegistryHostSettingName(TRegistryHost::rhVatWhiteList),
                               QStringLiteral("http://127.0.0.1:9/"));
    // The service and the registry are made again after the address has been written. The new
    // registry needs its requester NIP set again, and the hooks pick it up because the context
    // callback reads Registry at each call.
    Service = TOnlineRegistryService::CreateDefault(Credentials);
    Registry = std::make_unique<TContractorRegistry>(Service.get());
    Registry->RequesterNip = QStringLiteral("5260250274");
    // In synchronous mode the completion has run by the time Check returns, so the log can be read
    // at once.
    TContractorDocumentHooks::Asynchronous() = false;
    TContractorDocumentHooks::Check(0, TTaxIdType::tiNip, QString(), Buyer, QStringLiteral("Nabywca S.A."), Invoice());
    const QString log = LogText();
    // The status keeps no date of today, so the sentence says that it was not checked and the
    // registry's message follows it with its own prefix.
    EXPECT_TRUE(log.contains(QStringLiteral("Nabywca Nabywca S.A. (NIP 725-180-11-26): statusu nie sprawdzono. Rejestry: Nie można połączyć się ")))
        << log.toStdString();
    // A failed look-up is logged as a warning, yet it says nothing about the buyer, so no notice
    // is shown.
    EXPECT_TRUE(Notices.isEmpty());
}

TEST_F(ContractorDocumentCheckTest, CompanySwitchBeforeTheCompletionDropsTheResult)
{
    ContextCompany = CompanyId;
    WhiteList.AddSubject(TFakeWhiteListServer::Subject(Buyer, QStringLiteral("NABYWCA S.A."), QStringLiteral("Zwolniony")));
    // The delay keeps the answer outstanding while the company changes below.
    WhiteList.SetDelayMs(200);
    TContractorDocumentHooks::Check(0, TTaxIdType::tiNip, QString(), Buyer, QStringLiteral("Nabywca S.A."), Invoice());
    // The completion is queued to this thread and cannot run before processEvents. By then the
    // context names another company than at the start, and the result must not be written into
    // that one.
    ContextCompany = CompanyId + 1; // the user chose another company meanwhile
    QThreadPool::globalInstance()->waitForDone(20000);
    QCoreApplication::processEvents();
    // The request did go out; only its result is dropped, with no history row, notice or log line.
    EXPECT_EQ(WhiteList.Requests().size(), 1);
    EXPECT_EQ(Checks(), 0);
    EXPECT_TRUE(Notices.isEmpty());
    EXPECT_FALSE(LogText().contains(QStringLiteral("Sprawdzenie kontrahenta przy dokumencie")));

    // Without a session (no company) nothing starts at all.
    Available = false;
    CheckAndWait(0, Buyer);
    EXPECT_EQ(WhiteList.Requests().size(), 1);
}

// The return value says whether the contractor can be checked, while the last argument is filled
// in either way. The same variable serves all the calls, and each call overwrites it.
TEST_F(ContractorDocumentCheckTest, OnlyActiveContractorsWithNipOrEuVatAreChecked)
{
    TContractor c;
    // Without a repository the contractor is built from the document's data, with id 0 and the
    // name used as the short name too.
    EXPECT_TRUE(TContractorDocumentCheck::ResolveContractor(nullptr, 0, TTaxIdType::tiNip, QString(), Buyer, QStringLiteral("A"), c));
    EXPECT_EQ(c.Id, 0);
    EXPECT_EQ(c.ShortName, QStringLiteral("A"));
    EXPECT_TRUE(TContractorDocumentCheck::ResolveContractor(nullptr, 0, TTaxIdType::tiEuVat, QStringLiteral("DE"),
                                                            QStringLiteral("123456789"), QStringLiteral("A"), c));
    EXPECT_FALSE(TContractorDocumentCheck::ResolveContractor(nullptr, 0, TTaxIdType::tiOther, QStringLiteral("US"),
                                                             QStringLiteral("123"), QStringLiteral("A"), c));
    // A tax number of spaces alone counts as none.
    EXPECT_FALSE(TContractorDocumentCheck::ResolveContractor(nullptr, 0, TTaxIdType::tiNip, QString(), QStringLiteral("  "),
                                                             QStringLiteral("A"), c));
    TContractor inactive = AddContractor(Buyer);
    inactive.IsActive = false;
    Contractors->Save(inactive, QString());
    EXPECT_FALSE(TContractorDocumentCheck::ResolveContractor(Contractors.get(), inactive.Id, TTaxIdType::tiNip, QString(), Buyer,
                                                             QStringLiteral("A"), c));
    // The register's row was found and returned, so the refusal comes from its being inactive and
    // not from a failed search.
    EXPECT_EQ(c.Id, inactive.Id);
    // An id that is not in the register: the document's data stand.
    EXPECT_TRUE(TContractorDocumentCheck::ResolveContractor(Contractors.get(), 9999, TTaxIdType::tiNip, QString(), Buyer,
                                                            QStringLiteral("B"), c));
    EXPECT_EQ(c.Id, 0);
}

// The history rows add up as the test goes on, so the order matters: the sources that must not
// count are recorded and tested before the one that does. Once a matching row exists, later rows
// could not show a refusal.
TEST_F(ContractorDocumentCheckTest, CheckedOnDayLooksAtTheStatusAndTheChecksOfTheRightSource)
{
    TContractor nip;
    InitContractor(nip);
    nip.TaxId = Buyer;
    TContractor eu;
    InitContractor(eu);
    eu.TaxIdType = TTaxIdType::tiEuVat;
    eu.TaxIdCountry = QStringLiteral("DE");
    eu.TaxId = QStringLiteral("123456789");
    // Adds one history row for the contractor, a tenth of a day (2 hours 24 minutes) before Clock,
    // with the given source. An account that is not empty makes it a check of a bank account.
    const auto record = [&](const TContractor& AContractor, TContractorCheckSource ASource, const QString& AAccount) {
        TContractorCheck check;
        check.TaxIdCountry = AContractor.TaxIdCountry;
        check.TaxId = AContractor.TaxId;
        check.Name = QStringLiteral("x");
        check.CheckedAt = Clock - 0.1;
        check.Source = ASource;
        check.Account = AAccount;
        check.User = QStringLiteral("jan");
        History->Add({check});
    };
    const TDateTime today = DateOf(Clock);
    record(nip, TContractorCheckSource::ccsVatApi, Account); // an account's check does not count
    EXPECT_FALSE(TContractorDocumentCheck::CheckedOnDay(nip, History.get(), today));
    record(nip, TContractorCheckSource::ccsVies, QString()); // VIES does not answer the VAT status of a NIP
    EXPECT_FALSE(TContractorDocumentCheck::CheckedOnDay(nip, History.get(), today));
    // The rule also holds the other way round: for an EU VAT number only VIES counts, so a check
    // from the VAT source does not.
    record(eu, TContractorCheckSource::ccsVatApi, QString());
    EXPECT_FALSE(TContractorDocumentCheck::CheckedOnDay(eu, History.get(), today));
    record(nip, TContractorCheckSource::ccsWhiteListFile, QString());
    EXPECT_TRUE(TContractorDocumentCheck::CheckedOnDay(nip, History.get(), today));
    // The same row does not count for the next day.
    EXPECT_FALSE(TContractorDocumentCheck::CheckedOnDay(nip, History.get(), today + 1));
    record(eu, TContractorCheckSource::ccsVies, QString());
    EXPECT_TRUE(TContractorDocumentCheck::CheckedOnDay(eu, History.get(), today));
    // A stored contractor with today's status needs no history.
    nip.Id = 5;
    nip.VatStatus = TVatStatus::vsActive;
    nip.VatStatusDate = Clock;
    EXPECT_TRUE(TContractorDocumentCheck::CheckedOnDay(nip, nullptr, today));
    // The status and its date are still today's, but with id 0 they are not taken as stored, and a
    // null history leaves nothing else to answer.
    nip.Id = 0;
    EXPECT_FALSE(TContractorDocumentCheck::CheckedOnDay(nip, nullptr, today));
}

// The installed hooks of the invoice and purchase repositories.
class ContractorDocumentHooksTest : public ContractorDocumentCheckTest {
protected:
    // The checks run synchronously here, so the requests and history rows can be counted right
    // after the repository call that triggers them.
    void SetUp() override
    {
        ContractorDocumentCheckTest::SetUp();
        ContextCompany = CompanyId;
        WhiteList.AddSubject(TFakeWhiteListServer::Subject(Buyer, QStringLiteral("NABYWCA S.A."), QStringLiteral("Czynny")));
        TContractorDocumentHooks::Asynchronous() = false;
    }
};

TEST_F(ContractorDocumentHooksTest, IssuingAnInvoiceChecksItsBuyer)
{
    TInvoiceRepository invoices(&Db.Connection(), CompanyId);
    invoices.EnsureDefaultSeries();
    TInvoice draft = DraftInvoice(CompanyId);
    invoices.Save(draft, QStringLiteral("jan"));
    EXPECT_EQ(WhiteList.Requests().size(), 0) << "a saved draft is not checked";
    // Issuing is what starts the check. The history text below contains the issued number, so the
    // hook has to run once the invoice has its number.
    const TInvoice issued = invoices.Issue(draft.Id, QStringLiteral("jan"));
    EXPECT_EQ(WhiteList.Requests().size(), 1);
    EXPECT_GT(Checks(QStringLiteral("rodzaj_dokumentu = 'FAKTURA' AND id_dokumentu = %1 AND dokument = 'Faktura sprzedaży %2'")
                         .arg(issued.Id)
                         .arg(issued.Number)),
              0);

    // Issuing must also work with no hook installed.
    TContractorDocumentHooks::Uninstall();
    TInvoice second = DraftInvoice(CompanyId);
    invoices.Save(second, QStringLiteral("jan"));
    invoices.Issue(second.Id, QStringLiteral("jan"));
    EXPECT_EQ(WhiteList.Requests().size(), 1);
}

// Each skipped copy differs from the plain purchase in one field, so each reason for skipping is
// tested alone. They go before the purchase that is checked: after it, today's history of the same
// NIP would answer and a request count could prove nothing.
TEST_F(ContractorDocumentHooksTest, OnlyANewPurchaseTypedByHandIsChecked)
{
    TPurchaseInvoice p;
    p.Id = 12;
    p.Number = QStringLiteral("Z/12");
    p.SupplierName = QStringLiteral("Dostawca S.A.");
    p.SupplierCountry = QStringLiteral("PL");
    p.SupplierTaxId = Buyer;
    TPurchaseInvoice fromKsef = p;
    fromKsef.KsefNumber = QStringLiteral("7251801126-20261217-0123456789AB-CD");
    TPurchaseInvoice withXml = p;
    withXml.HasXml = true;
    TPurchaseInvoice earlier = p;
    earlier.PreviousProgram = true;
    TPurchaseInvoice rejected = p;
    rejected.Rejected = true;
    for (const TPurchaseInvoice& skipped : {fromKsef, withXml, earlier, rejected})
        NotifyPurchaseSaved(skipped, true);
    // The same plain purchase, saved again and not new, is skipped too.
    NotifyPurchaseSaved(p, false);
    EXPECT_EQ(WhiteList.Requests().size(), 0);

    NotifyPurchaseSaved(p, true);
    EXPECT_EQ(WhiteList.Requests().size(), 1);
    EXPECT_GT(Checks(QStringLiteral("rodzaj_dokumentu = 'ZAKUP' AND id_dokumentu = 12 AND dokument = 'Faktura zakupu Z/12'")), 0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Sprawdzenie kontrahenta przy dokumencie: Dostawca Dostawca S.A. (NIP 725-180-11-26): Czynny podatnik VAT. (Faktura zakupu Z/12)")));
}

// The checks as the documents hub installs them: the context comes from the hub's session, a change of
// company drops a running check, and the hooks go with the hub.
class ContractorDocumentHubTest : public ContractorDocumentCheckTest {
protected:
    // The fixture's own hooks are removed first, so that the ones in force are those the hub
    // installs. The registrations have to precede the hub's SetSession, which puts them to work.
    void SetUp() override
    {
        ContractorDocumentCheckTest::SetUp();
        TContractorDocumentHooks::Uninstall();
        RegisterContractorServices();
        RegisterContractorDocumentChecks();
        TDbConnectionParams params;
        params.Provider = QStringLiteral("SQLite");
        params.Database = Db.FileName();
        // The hub gets its own connection to the same database file; what it writes is then
        // counted through the fixture's connection.
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(params));
        Session.Company.Id = CompanyId;
        Session.Company.ShortName = QStringLiteral("Firma testowa");
        Session.Company.Nip = QStringLiteral("5260250274");
        Session.User.Id = 1;
        Session.User.Login = QStringLiteral("jan");
        // The fixture's service points to the loopback fakes, so the hub's look-ups reach them as
        // well.
        Session.OnlineRegistry = Service;
        WhiteList.AddSubject(TFakeWhiteListServer::Subject(Buyer, QStringLiteral("NABYWCA S.A."), QStringLiteral("Czynny")));
    }
    // The hub goes first because its hooks use the session; then the registrations and the
    // session's connection are released, before the base class clears the database.
    void TearDown() override
    {
        Hub.reset();
        ClearDocumentRegistrations();
        Session = TVerbilSession();
        ContractorDocumentCheckTest::TearDown();
    }

    // Declared before Hub, so it is destroyed after it.
    TVerbilSession Session;
    std::unique_ptr<TVerbilDocuments> Hub = std::make_unique<TVerbilDocuments>();
};

TEST_F(ContractorDocumentHubTest, HubSessionGivesTheContextAndACompanyChangeDropsTheResult)
{
    Hub->SetSession(Session);
    ASSERT_TRUE(TContractorDocumentHooks::Installed());
    CheckAndWait(0, Buyer);
    EXPECT_EQ(WhiteList.Requests().size(), 1);
    EXPECT_GT(Checks(QStringLiteral("rodzaj_dokumentu = 'FAKTURA' AND id_dokumentu = 41 AND uzytkownik = 'jan'")), 0);

    // Another buyer; the user changes company before the answer comes.
    const QString other = RegistryTestNip(7);
    WhiteList.SetDelayMs(200);
    const int before = Checks();
    TContractorDocumentHooks::Check(0, TTaxIdType::tiNip, QString(), other, QStringLiteral("Inny"), Invoice(42));
    TVerbilSession second = Session;
    second.Company.Id = Db.AddCompany(QStringLiteral("Druga"), RegistryTestNip(3));
    // The change comes before events are processed, so the completion of invoice 42 finds another
    // company: two requests in all, but no new history row.
    Hub->SetSession(second);
    QThreadPool::globalInstance()->waitForDone(20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(WhiteList.Requests().size(), 2);
    EXPECT_EQ(Checks(), before);

    // Without the registry service no check starts; without the hub the hooks are gone.
    TVerbilSession offline = Session;
    offline.OnlineRegistry.reset();
    Hub->SetSession(offline);
    // This NIP has no history, so the missing request can only come from the missing service.
    CheckAndWait(0, RegistryTestNip(9));
    EXPECT_EQ(WhiteList.Requests().size(), 2);
    Hub.reset();
    EXPECT_FALSE(TContractorDocumentHooks::Installed());
    EXPECT_FALSE(InvoiceIssueHook());
}
