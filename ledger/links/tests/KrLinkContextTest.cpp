/*
 * Checks how a TKrBooksContext wires the ledger modules to the host program. The context is built
 * from a TKrProgramData holding the connection, the company register, a clock and optional
 * services, and hands out repositories, access rights and adapters made over them. Most state is
 * per context: the current user, the company and the lazily built document sources, which live
 * until the company changes or SourcesChanged is called. The XML schema stores are different,
 * being process-wide pointers that a context sets when built and clears when destroyed. Tests that
 * touch them therefore reset them before they end.
 */
#include "ledger/links/testing/KrLinkTestSupport.h"
#include "db/uSessionUser.h"

#include "efiling/uKrLinkSubmission.h"
#include "ledger/cit/uKrCit8Xml.h"
#include "ledger/statements/uKrJpkStXml.h"
#include "ledger/statements/uKrJpkXml.h"
#include "ledger/cit/uKrCitIncomeTaxSource.h"
#include "ledger/cit/uKrCitPosting.h"
#include "ledger/cit/uKrCitTransfer.h"
#include "finance/transfers/uTaxMicroAccount.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferService.h"
#include "ledger/cit/uKrCitStatementTaxSource.h"
#include "ledger/statements/uKrStatementValidator.h"
#include "ledger/core/uKrAccess.h"
#include "platform/testing/MessageOf.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

namespace {

// A source that only tells which company's settings it was built for.
class TKrNamedSource : public IKrDocumentSource {
public:
    // The caption is fixed here, so a source built earlier goes on showing the company and
    // settings of its own build. That is how the tests tell a kept source from a rebuilt one.
    explicit TKrNamedSource(QString ACaption) : FCaption(std::move(ACaption)) {}
    TKrSourceKind Kind() override { return kskSalesInvoice; }
    QString Caption() override { return FCaption; }
    // No documents are needed: the tests read only the caption and the number of sources.
    TKrSourceDocuments GetDocuments(qint32, TDateTime, TDateTime) override { return {}; }

private:
    QString FCaption;
};

} // namespace

TEST(KrLinkContextCreate, RefusesMissingConnectionOrCompanies)
{
    // The first two fields of TKrProgramData are mandatory. The constructor throws when either is
    // null, so no half-usable context exists, and MessageOf returns the text of that exception for
    // comparison.
    TTestDatabase db;
    TCompanyRepository companies(&db.Connection());
    EXPECT_EQ(MessageOf([&] { TKrBooksContext c(TKrProgramData{nullptr, &companies, {}, {}}); }),
              QString::fromUtf8("Księgi rachunkowe wymagają połączenia z bazą danych programu."));
    EXPECT_EQ(MessageOf([&] { TKrBooksContext c(TKrProgramData{&db.Connection(), nullptr, {}, {}}); }),
              QString::fromUtf8("Księgi rachunkowe wymagają repozytorium firm programu."));
}

TEST_F(KrLinkTest, TodayIsTheProgramClocksDayOrTheSystemDate)
{
    EXPECT_EQ(Context.Today(), EncodeDate(2025, 3, 15)); // the system clock (faked here), without 14:30
    // A clock passed in TKrProgramData replaces the system clock. One minute before midnight shows
    // that the time is cut off rather than rounded: 31.12.2024 23:59 stays 31.12.2024 and does not
    // become the first day of the next year.
    TKrBooksContext clocked(TKrProgramData{&Db.Connection(), &Companies, {}, [] { return EncodeDateTime(2024, 12, 31, 23, 59, 0, 0); }});
    EXPECT_EQ(clocked.Today(), EncodeDate(2024, 12, 31));
}

TEST_F(KrLinkTest, PermissionsComeFromTheCurrentUser)
{
    EXPECT_TRUE(Context.HasPermission(KrFunctionAccounts, upEdit));
    EXPECT_FALSE(Context.HasPermission(KrFunctionJournal, upView));
    // BooksAccess translates the same user's rights on the accounts function, so it has to agree
    // with HasPermission before and after SetUser.
    EXPECT_TRUE(Context.BooksAccess().CanEditAccounts());

    Context.SetUser(KrLinkUser({upView}));
    EXPECT_TRUE(Context.HasPermission(KrFunctionAccounts, upView));
    EXPECT_FALSE(Context.HasPermission(KrFunctionAccounts, upEdit));

    // Both rights are granted on purpose: with Id 0 they must still count for nothing, so a
    // signed-out user cannot keep working on rights left in the record.
    TUser nobody = KrLinkUser({upView, upEdit});
    nobody.Id = 0; // signed out
    Context.SetUser(nobody);
    EXPECT_FALSE(Context.HasPermission(KrFunctionAccounts, upView));
    EXPECT_FALSE(Context.BooksAccess().CanViewAccounts());
}

TEST_F(KrLinkTest, CurrentYearContainsTheDayElseTheLastYear)
{
    TKrYear y;
    // With no year in the database the call returns false and leaves y without an Id, so callers
    // can test either one.
    EXPECT_FALSE(Context.CurrentYear(y));
    EXPECT_EQ(y.Id, 0);
    EXPECT_FALSE(Context.HasBooksYear());

    const TKrYear y2024 = AddYear(EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
    const TKrYear y2025 = AddYear(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    ASSERT_TRUE(Context.CurrentYear(y)); // today, 15.03.2025
    EXPECT_EQ(y.Id, y2025.Id);
    // A day with a time belongs to its year too: 30.06.2024 18:00 falls in 2024, although today is
    // in 2025.
    ASSERT_TRUE(Context.CurrentYear(y, EncodeDateTime(2024, 6, 30, 18, 0, 0, 0)));
    EXPECT_EQ(y.Id, y2024.Id);
    ASSERT_TRUE(Context.CurrentYear(y, EncodeDate(2027, 2, 1))); // after the last year: the last year
    EXPECT_EQ(y.Id, y2025.Id);
    EXPECT_TRUE(Context.HasBooksYear());
    // HasBooksYear is stricter than CurrentYear: it does not fall back to the last year. For
    // 01.02.2027 CurrentYear gives 2025, but HasBooksYear says no.
    EXPECT_FALSE(Context.HasBooksYear(EncodeDate(2027, 2, 1)));

    // Without a company nothing is read, whatever the database holds.
    Context.SetCompany(TCompany());
    EXPECT_FALSE(Context.CurrentYear(y));
    // Until this call y held the 2025 year. The Id is 0 again, so a refused call also clears the
    // result and a caller cannot go on with the previous company's year.
    EXPECT_EQ(y.Id, 0);
    QString message;
    EXPECT_FALSE(Context.CheckAvailable(message));
    EXPECT_EQ(message, QString::fromUtf8("Wybierz firmę - księgi rachunkowe dotyczą wybranej firmy."));
    Context.SetCompany(Firm);
    EXPECT_TRUE(Context.CheckAvailable(message));
    // The message still held the refusal from the earlier call, so a successful check has to empty
    // it.
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(KrLinkTest, SourcesAreBuiltOncePerCompanyAndAgainAfterAChange)
{
    // The builder captures both variables by reference, so the test can count builds and make a
    // later one fail without setting the builder again.
    int builds = 0;
    bool fail = false;
    Context.SetSourceRegistryBuilder([&](TKrBooksContext& AContext, const TKrCompanySourceSettings& ASettings,
                                         TKrSourceRegistry& ARegistry) {
        // Counted before the possible throw, so failed builds are included in the total.
        ++builds;
        if (fail)
            throw EKrError(QStringLiteral("źródło niedostępne"));
        // The caption joins the company and its settings at build time, for example "Alfa" and
        // "TOWARY" into "Alfa TOWARY". A stale source is then recognised by its text.
        ARegistry.AddSource(std::make_shared<TKrNamedSource>(AContext.Company().ShortName + u' ' +
                                                             ASettings.Sources.FiscalCategory));
    });

    ASSERT_EQ(Context.DocumentSources().size(), 1);
    EXPECT_EQ(Context.DocumentSources().first()->Caption(), QStringLiteral("Alfa TOWARY"));
    // The dictionary and the document sources come from one registry, so asking for both costs a
    // single build.
    Context.Dictionary();
    EXPECT_EQ(builds, 1);
    Context.SetCompany(Firm); // the same company keeps them
    Context.DocumentSources();
    EXPECT_EQ(builds, 1);

    // Stored settings reach the sources only after SourcesChanged.
    TKrCompanySourceSettings settings = Context.SourceSettings();
    // Nothing has been saved for the firm yet, so these are the defaults, with the category TOWARY
    // seen in the caption above.
    EXPECT_FALSE(settings.Stored);
    settings.Sources.FiscalCategory = QStringLiteral("USLUGI");
    Context.Settings().Save(Firm.Id, settings, QStringLiteral("ewa"));
    EXPECT_EQ(Context.DocumentSources().first()->Caption(), QStringLiteral("Alfa TOWARY"));
    // This only discards the built sources. The new build waits for the next DocumentSources call,
    // which then reads the saved USLUGI.
    Context.SourcesChanged();
    EXPECT_EQ(Context.DocumentSources().first()->Caption(), QStringLiteral("Alfa USLUGI"));
    EXPECT_EQ(builds, 2);

    TCompany other = Firm;
    // A different Id is what makes it another company. The USLUGI settings were saved under
    // Firm.Id, so Beta is back at the default TOWARY.
    other.Id = Firm.Id + 100;
    other.ShortName = QStringLiteral("Beta");
    Context.SetCompany(other);
    EXPECT_EQ(Context.DocumentSources().first()->Caption(), QStringLiteral("Beta TOWARY"));
    EXPECT_EQ(builds, 3);

    // A failed build keeps nothing: the next use tries again.
    fail = true;
    Context.SourcesChanged();
    EXPECT_THROW(Context.DocumentSources(), EKrError);
    fail = false;
    EXPECT_EQ(Context.DocumentSources().size(), 1);
    // The builds so far: Alfa with the defaults, Alfa after the saved settings, Beta, the one that
    // threw, and the retry. The fourth counts as well because the counter goes up before the
    // throw.
    EXPECT_EQ(builds, 5);
}

namespace {

// Stands in for a submission supplied by the program. It sends nothing and answers both calls as
// cancelled, since the test only compares its address.
class TKrRecordedSubmission : public IKrSubmission {
public:
    TKrSubmissionResult Send(const TKrSubmissionRequest&) override { return KrSubmissionCancelled(); }
    TKrSubmissionResult CheckStatus(const QString&, const QString&, TKrGateway) override { return KrSubmissionCancelled(); }
};

} // namespace

TEST_F(KrLinkTest, SubmissionIsTheProgramsOrOneOverTheGatewaysKeptForTheContext)
{
    // No submission was supplied, so the context makes its own over the gateways. The reference
    // stays valid for later calls, as the address check below shows.
    IKrSubmission& own = Context.Submission();
    auto* gateways = dynamic_cast<TKrGatewaySubmission*>(&own);
    // An assertion that stops the test, because the pointer is used further down.
    ASSERT_NE(gateways, nullptr);
    EXPECT_EQ(&Context.Submission(), &own);
    // Made over the company register: the default authorisation data come from the company.
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = QStringLiteral("Nowak");
    company.Name = QStringLiteral("Anna Nowak");
    company.Nip = QStringLiteral("7740001454");
    company.FirstName = QStringLiteral("Anna");
    {
        // The scope lasts only for the save, so the rest of the test does not run under the system
        // session.
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        Companies.Save(company);
    }
    // The gateways object was made before this company was saved, so it must read the register
    // when asked and not keep a copy from its creation.
    EXPECT_EQ(gateways->DefaultAuthData(company.Id).Nip, QStringLiteral("7740001454"));
    EXPECT_EQ(gateways->DefaultAuthData(company.Id).FirstName, QStringLiteral("Anna"));

    TKrProgramData data{&Db.Connection(), &Companies, {}, {}};
    // A supplied submission takes precedence over the gateways and is handed out as it is, not
    // wrapped, so the addresses are equal.
    data.Submission = std::make_shared<TKrRecordedSubmission>();
    TKrBooksContext supplied(data);
    EXPECT_EQ(&supplied.Submission(), data.Submission.get());
}

TEST_F(KrLinkTest, TheStatementsReadTheJournalsTurnoversAndTheCitTax)
{
    Context.CreateSchema();
    EXPECT_TRUE(Context.Statements().SchemaExists());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilSprawozdania'")), 2);
    // Compared by address: the statements must work on the context's own books repository, not on
    // a second one over the same connection.
    EXPECT_EQ(&Context.Statements().Core(), &Context.Books());
    // The pointer cast gives null for any other implementation, so these two lines check which
    // sources were plugged in, not merely that there are some.
    EXPECT_TRUE(std::dynamic_pointer_cast<TKrJournalTurnoverSource>(Context.Statements().Turnovers()));
    EXPECT_TRUE(std::dynamic_pointer_cast<TKrCitStatementTaxSource>(Context.Statements().TaxSource()));

    // With the CIT linked the tax reconciliation no longer reports the module missing.
    const TKrYear year = AddYear(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    const TKrStatement s = Context.Statements().Ensure(year.Id, QStringLiteral("test"));
    Context.Statements().SaveTexts(s.Id, {{QStringLiteral("ROZLICZENIE_PODATKU"), QStringLiteral("1")}}, QStringLiteral("test"));
    // The statement is read again by its Id, because s was taken before SaveTexts and the
    // calculation should see the stored state.
    const TKrStatementResult r = Context.Statements().Calculate(Context.Statements().GetStatement(s.Id));
    EXPECT_FALSE(r.Tax.isEmpty());
    // Rules out only the message about the missing CIT module. Other information is allowed, since
    // the year has no postings or tax data here.
    EXPECT_NE(r.TaxData.Info, QStringLiteral("program nie przekazał modułu CIT"));
}

TEST_F(KrLinkTest, TheYearClosingCarriesTheSettlementsOpenItemsAndAsksTheClosingRights)
{
    Context.CreateSchema();
    EXPECT_TRUE(Context.Closing().SchemaExists());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilZamkniecie'")), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<TKrCitIncomeTaxSource>(Context.Closing().IncomeTaxSource()));
    // OpenItems returns a callable that is invoked below, and an empty one would throw there, so
    // the test stops here instead.
    ASSERT_TRUE(static_cast<bool>(Context.Closing().OpenItems()));

    const TKrYear year = AddYear(EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    // The default journals have to exist first, because the document below is posted to the
    // journal PK.
    Context.Journals().EnsureDefaultJournals(Firm.Id, QStringLiteral("test"));
    TKrAccount receivables;
    InitKrAccount(receivables, Firm.Id, year.Id);
    receivables.Number = QStringLiteral("201");
    receivables.Name = QStringLiteral("Rozrachunki z odbiorcami");
    receivables.Kind = kakAssetLiability;
    // Marks the account as one with settlements, which is what its open items are asked for later.
    receivables.Settlement = true;
    Context.Books().SaveAccount(receivables, QStringLiteral("test"));
    TKrAccount sales;
    InitKrAccount(sales, Firm.Id, year.Id);
    sales.Number = QStringLiteral("700");
    sales.Name = QStringLiteral("Sprzedaż");
    sales.Kind = kakRevenue;
    Context.Books().SaveAccount(sales, QStringLiteral("test"));
    TKrDocument d;
    InitKrDocument(d, Firm.Id, year.Id);
    d.PostingDate = EncodeDate(2025, 5, 10);
    d.JournalCode = QStringLiteral("PK");
    d.DocumentNumber = QStringLiteral("FV/5/2025");
    // Both sides carry 1230, so the document balances and can be saved and approved. The debit on
    // 201 is the one left unpaid.
    d.AddEntry(ksDebit, receivables.Id, Currency::FromInt(1230), QStringLiteral("FV/5/2025"));
    d.AddEntry(ksCredit, sales.Id, Currency::FromInt(1230), QStringLiteral("FV/5/2025"));
    Context.Journals().Save(d, QStringLiteral("test"));
    Context.Journals().Approve(d.Id, QStringLiteral("test"));
    // No payment is posted, so at the year's end the whole debit of 1230 is still open and comes
    // back as one item under its document number.
    const TKrOpenItems items = Context.Closing().OpenItems()(receivables.Id, EncodeDate(2025, 12, 31));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).Side, ksDebit);
    EXPECT_EQ(items.at(0).Amount, Currency::FromInt(1230));
    EXPECT_EQ(items.at(0).DocumentNumber, QStringLiteral("FV/5/2025"));

    // The fixture's user has no closing rights. They belong to a function of their own, so rights
    // on the accounts do not open the year closing.
    EXPECT_FALSE(Context.ClosingAccess().CanEdit());
    TUser closer = KrLinkUser({upView});
    SetFunctionPermissions(closer.Permissions, KrFunctionClosing, {upView, upEdit});
    Context.SetUser(closer);
    EXPECT_TRUE(Context.ClosingAccess().CanEdit());
    // Viewing and editing the closing is not enough to reopen a closed year.
    EXPECT_FALSE(Context.ClosingAccess().CanReopen());
    EXPECT_EQ(Context.ClosingAccess().UserName, closer.DisplayName());
    closer.Id = 0; // signed out
    Context.SetUser(closer);
    EXPECT_FALSE(Context.ClosingAccess().CanEdit());
}

TEST_F(KrLinkTest, TheAccrualsWorkOverTheContextsJournalsWithTheJournalRights)
{
    Context.CreateSchema();
    EXPECT_TRUE(Context.Accruals().SchemaExists());
    // Accruals must post through the very journals the context uses, hence the comparison of
    // addresses.
    EXPECT_EQ(&Context.Accruals().Journals(), &Context.Journals());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'VerbilRmk'")), 1);

    // Accruals have no function of their own: their rights are those of the journal, which the
    // fixture's user does not hold.
    EXPECT_FALSE(Context.AccrualAccess().CanAdd());
    TUser clerk = KrLinkUser({upView});
    SetFunctionPermissions(clerk.Permissions, KrFunctionJournal, {upView, upAdd});
    Context.SetUser(clerk);
    EXPECT_TRUE(Context.AccrualAccess().CanAdd());
    // Rights carry over one by one: the clerk has upView and upAdd on the journal, so adding is
    // allowed while editing and deleting are not.
    EXPECT_FALSE(Context.AccrualAccess().CanEdit());
    EXPECT_FALSE(Context.AccrualAccess().CanDelete());
    EXPECT_EQ(Context.AccrualAccess().UserName, clerk.DisplayName());
    clerk.Id = 0; // signed out
    Context.SetUser(clerk);
    EXPECT_FALSE(Context.AccrualAccess().CanAdd());
}

TEST_F(KrLinkTest, TheCitAndStatementChecksUseTheProgramsSchemaStoreWhileLinked)
{
    // Declared before the contexts, so it outlives them all. The contexts receive only its
    // address.
    TXmlSchemaRepository schemas(&Db.Connection());
    TKrProgramData data{&Db.Connection(), &Companies, {}, {}};
    data.Schemas = &schemas;
    {
        TKrBooksContext linked(data);
        EXPECT_EQ(KrCit8SchemaRepository(), &schemas);
        EXPECT_EQ(KrStatementSchemaRepository(), &schemas);
        TXmlSchemaRepository other(&Db.Connection());
        {
            // Sets the same store again and is destroyed at once. On leaving, a context clears the
            // global pointer if it still holds its own store, and here that is the store of the
            // outer context too, so the pointer becomes null while the outer one lives.
            TKrBooksContext second(data);
        }
        EXPECT_EQ(KrCit8SchemaRepository(), nullptr) << "the second context cleared what it had set";
        EXPECT_EQ(KrStatementSchemaRepository(), nullptr);
        // Now the pointers hold a store that the outer context did not set, so its destructor has
        // to leave them alone.
        SetKrCit8SchemaRepository(&other);
        SetKrStatementSchemaRepository(&other);
    }
    EXPECT_NE(KrCit8SchemaRepository(), &schemas);
    EXPECT_NE(KrStatementSchemaRepository(), &schemas) << "another store set since stays";
    // The store named other ended with the block, so the pointers must be reset before later tests
    // run any schema check.
    SetKrCit8SchemaRepository(nullptr);
    SetKrStatementSchemaRepository(nullptr);
}

TEST_F(KrLinkTest, TheJpkChecksUseTheProgramsSchemaStoreWhileLinked)
{
    TXmlSchemaRepository schemas(&Db.Connection());
    TKrProgramData data{&Db.Connection(), &Companies, {}, {}};
    data.Schemas = &schemas;
    {
        TKrBooksContext linked(data);
        EXPECT_EQ(KrJpkSchemaRepository(), &schemas);
        EXPECT_EQ(KrJpkStSchemaRepository(), &schemas);
        // The interface pointer and the concrete store are the same object, so what is changed
        // through one is seen through the other.
        EXPECT_EQ(linked.Jpk(), &linked.JpkStore());
        EXPECT_EQ(linked.JpkSt(), &linked.JpkStStore());
        TXmlSchemaRepository other(&Db.Connection());
        // Only the second pointer is replaced. On destruction the context then has to decide for
        // each separately: the first still holds its store and is cleared, the second is kept.
        SetKrJpkStSchemaRepository(&other);
    }
    EXPECT_EQ(KrJpkSchemaRepository(), nullptr);
    EXPECT_NE(KrJpkStSchemaRepository(), nullptr) << "another store set since is left alone";
    SetKrJpkStSchemaRepository(nullptr);
}

TEST_F(KrLinkTest, CitAdvancesArePostedOverTheJournalsAndPaidThroughTheProgramsTransfers)
{
    EXPECT_TRUE(std::dynamic_pointer_cast<TKrCitJournalPosting>(Context.CitPosting()));
    // The fixture's context was built without a transfer service, so callers must expect a null
    // target here.
    EXPECT_FALSE(Context.CitTransfer()) << "no transfer service, no transfer";

    // Registered before migrating, because Migrate can create only the tables of modules it knows.
    // Without the transfer tables the saves below would fail, hence the assertion.
    RegisterTransferMigrations();
    QString error;
    ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
    TTransferRepository store(&Db.Connection());
    TTransferService transfers(&store, nullptr);
    TCompanyBankAccount account;
    NewCompanyAccount(account, Firm.Id);
    account.Name = QStringLiteral("Bieżący");
    account.AccountNumber = TaxMicroAccount(QStringLiteral("7740001454"));
    // The request below names no account to pay from, so the firm needs a default one.
    account.IsDefault = true;
    store.SaveAccount(account);
    TKrProgramData data{&Db.Connection(), &Companies, {}, {}};
    data.Transfers = &transfers;
    TKrBooksContext paying(data);
    const std::shared_ptr<IKrCitTransferTarget> target = paying.CitTransfer();
    ASSERT_TRUE(target);
    TKrCitTransferRequest request;
    request.CompanyId = Firm.Id;
    request.Nip = QStringLiteral("5260250274");
    request.Amount = Currency::FromInt(3000);
    request.PeriodYear = 2025;
    request.PeriodMonth = 3;
    request.DueDate = EncodeDate(2099, 4, 22);
    request.Description = QStringLiteral("Zaliczka CIT za 03/2025");
    QString info;
    EXPECT_TRUE(target->CreateTransfer(request, info)) << info.toStdString();
    TTransferFilter filter;
    filter.CompanyId = Firm.Id;
    ASSERT_EQ(store.GetTransfers(filter).size(), 1u);
    // The period is written as two digits of the year, M and two digits of the month: 2025 and 3
    // give 25M03.
    EXPECT_EQ(store.GetTransfers(filter)[0].TaxPeriod, QStringLiteral("25M03"));
}
