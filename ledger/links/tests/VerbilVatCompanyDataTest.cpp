/*
 * Tests the books' answers to the VAT code against a database: VAT settings by date, the exemption
 * limit, the first day of a company's records, and the factories that hand out the objects giving
 * these answers. The factories and module hooks outlive a single test, so what a test registers is
 * undone by the fixture's destructor or by the test's own last lines. The type that
 * CreateVatCompanyData returns shows the current state: TVerbilVatCompanyData while the factory is
 * registered, TNoVatCompanyData once it is removed.
 */
#include "ledger/links/testing/KrLinkTestSupport.h"

#include "ledger/links/uCompanyBooksStart.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrCashSource.h"
#include "ledger/links/uKrSettlementSource.h"
#include "ledger/links/uVerbilVatCompanyData.h"
#include "platform/testing/TempDir.h"
#include "refdata/indicators/uIndicatorService.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "vat/register/uVatSettingsRepository.h"

namespace {

class VerbilVatCompanyDataTest : public KrLinkTest {
protected:
    // Runs even when an ASSERT ends a test early, so a factory registered by that test does not
    // stay behind for the next one.
    ~VerbilVatCompanyDataTest() override { UnregisterVerbilVatCompanyData(); }

    TDateTime Day(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

    // Stores one version of the company's VAT settings that applies from AFrom. CreateSchema is
    // called on every save, so the helper does not depend on the caller having made the table.
    void SaveVersion(TDateTime AFrom, TVatPeriod APeriod)
    {
        TVatSettingsRepository settings(&Db.Connection());
        settings.CreateSchema();
        TVatSettings s;
        TVatSettings::Init(s, Firm.Id, AFrom);
        s.Period = APeriod;
        s.TaxOfficeCode = QStringLiteral("0202");
        // Dates count in days, so a version from 1 January 2025 gets a notice date of 22 November
        // 2024.
        s.CashMethodNoticeDate = AFrom - 40;
        TVatSettingsContext ctx = TVatSettingsContext::Create(AFrom);
        ctx.HasPreviousYearData = true;
        settings.SaveVat(s, ctx);
    }
};

} // namespace

TEST_F(VerbilVatCompanyDataTest, TheBooksAnswerWhatTheyKnowAndTheRestAsNobody)
{
    RegisterVerbilVatCompanyData();
    TVatSettings found;
    {
        // Before the settings table exists: no settings, nothing raised. A database holding the company
        // register alone: the fixture's migrates every module this process registered so far, and a test
        // run before this one may have registered the VAT settings.
        TTempDir dir;
        // Declared after the temporary directory and therefore destroyed before it, so the
        // connection is gone when the directory holding its file is removed.
        TDbConnection bare(QStringLiteral("SQLite"));
        bare.SetDatabase(dir.FilePath(QStringLiteral("firmy.db")));
        bare.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
        bare.Open();
        TCompanyRepository(&bare).CreateSchema();
        const std::shared_ptr<IVatCompanyData> early = CreateVatCompanyData(&bare);
        ASSERT_TRUE(dynamic_cast<TVerbilVatCompanyData*>(early.get()));
        EXPECT_FALSE(early->HasVatSettings());
        EXPECT_TRUE(early->GetVatSettings(Firm.Id).empty());
        EXPECT_FALSE(early->FindVatAt(Firm.Id, Day(2026, 3, 1), found));
    }
    const std::shared_ptr<IVatCompanyData> data = CreateVatCompanyData(&Db.Connection());
    ASSERT_TRUE(dynamic_cast<TVerbilVatCompanyData*>(data.get()));

    data->CreateSchema();
    EXPECT_TRUE(data->HasVatSettings());
    SaveVersion(Day(2025, 1, 1), TVatPeriod::vpMonthly);
    SaveVersion(Day(2025, 4, 1), TVatPeriod::vpQuarterly);
    // 31 March is the last day of the first version, one day before the quarterly one starts on 1
    // April, so this pins the boundary between the two.
    ASSERT_TRUE(data->FindVatAt(Firm.Id, Day(2025, 3, 31), found));
    EXPECT_EQ(found.Period, TVatPeriod::vpMonthly);
    ASSERT_TRUE(data->FindVatAt(Firm.Id, Day(2026, 3, 1), found));
    EXPECT_EQ(found.Period, TVatPeriod::vpQuarterly);
    // The day before the first version has no settings: the search does not fall forward to a
    // later version.
    EXPECT_FALSE(data->FindVatAt(Firm.Id, Day(2024, 12, 31), found));
    EXPECT_EQ(data->GetVatSettings(Firm.Id).size(), 2u);

    // The exemption limit: unknown until the indicator store holds the values, then the one of 1 January.
    EXPECT_TRUE(data->VatExemptionLimit(2026).IsZero());
    TIndicatorRepository indicators(&Db.Connection());
    indicators.CreateSchema();
    TIndicatorService service(&indicators);
    service.UpdateFromCatalog();
    // The limit has to equal the indicator in force on 1 January of the year asked for; the fixed
    // amount below also catches both sides being wrong in the same way.
    EXPECT_EQ(data->VatExemptionLimit(2026), service.GetValue(QStringLiteral("VAT_ZWOLNIENIE_PODMIOTOWE"), Day(2026, 1, 1)));
    EXPECT_EQ(data->VatExemptionLimit(2026), Currency::FromInt(240000));

    // The output arguments start with values other than the expected ones (5, 1 and "x"), so the
    // checks prove that the calls reset them and did not merely leave them alone.
    Currency amount = Currency::FromInt(5);
    EXPECT_FALSE(data->CarryForwardFor(Firm.Id, 2026, 1, false, amount));
    EXPECT_TRUE(amount.IsZero());
    EXPECT_FALSE(data->TaxReturnRevenue(Firm.Id, 2025, amount));
    TDateTime transition = 1;
    EXPECT_EQ(data->SalesBeforeTransition(Firm.Id, 2026, transition, amount), TVatOpeningSales::vosNone);
    EXPECT_EQ(transition, 0);
    QString owner = QStringLiteral("x");
    EXPECT_TRUE(data->OwnerEmail(Firm.Id, 2026, 1, owner).isEmpty());
    EXPECT_TRUE(owner.isEmpty());

    // Removing the factory affects only objects created afterwards, so a new one is requested to
    // see the fallback.
    UnregisterVerbilVatCompanyData();
    const std::shared_ptr<IVatCompanyData> none = CreateVatCompanyData(&Db.Connection());
    EXPECT_TRUE(dynamic_cast<TNoVatCompanyData*>(none.get()));
    EXPECT_FALSE(none->FindVatAt(Firm.Id, Day(2026, 3, 1), found));
}

TEST_F(VerbilVatCompanyDataTest, BooksStartIsTheTransitionDateElseTheFirstFiscalYear)
{
    // Neither a transition date nor a fiscal year exists yet, which gives 0 and no exception.
    EXPECT_EQ(CompanyBooksStart(&Db.Connection(), nullptr, Firm.Id), 0);
    // The later year is added first, so the expected 1 July 2024 has to come from comparing or
    // sorting dates, not from the order of insertion. The two calls below cover both ways of
    // reading the years: from the table and through the repository.
    AddYear(Day(2025, 7, 1), Day(2026, 6, 30));
    AddYear(Day(2024, 7, 1), Day(2025, 6, 30));
    EXPECT_EQ(CompanyBooksStart(&Db.Connection(), nullptr, Firm.Id), Day(2024, 7, 1));
    EXPECT_EQ(CompanyBooksStart(&Db.Connection(), &Context.Books(), Firm.Id), Day(2024, 7, 1));
    EXPECT_EQ(CompanyBooksStart(&Db.Connection(), nullptr, Firm.Id + 1), 0);

    // The opening balances' transition date wins when it is set for the company.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE stan_poczatkowy (id INTEGER PRIMARY KEY, id_firma INTEGER, data_przejscia TIMESTAMP)"));
    // A row whose date is NULL counts as no transition date, so the fiscal years still decide.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO stan_poczatkowy (id_firma, data_przejscia) VALUES (%1, NULL)").arg(Firm.Id));
    EXPECT_EQ(CompanyBooksStart(&Db.Connection(), nullptr, Firm.Id), Day(2024, 7, 1));
    Db.Connection().ExecSQL(
        QStringLiteral("UPDATE stan_poczatkowy SET data_przejscia = '2025-03-01 00:00:00.000' WHERE id_firma = %1").arg(Firm.Id));
    // 1 March 2025 is later than the earliest year's start, 1 July 2024, and still wins: the
    // transition date takes precedence, it is not a minimum of the two.
    EXPECT_EQ(CompanyBooksStart(&Db.Connection(), &Context.Books(), Firm.Id), Day(2025, 3, 1));

    RegisterVerbilVatCompanyData();
    EXPECT_EQ(CreateVatCompanyData(&Db.Connection())->TransitionDate(Firm.Id), Day(2025, 3, 1));
}

TEST_F(VerbilVatCompanyDataTest, LinkingTheModulesRegistersTheFactoryAndUnlinkingClearsIt)
{
    RegisterLedgerLinks();
    TVerbilSession session;
    // The hook is called further down, so the test stops here if RegisterLedgerLinks did not set
    // it.
    ASSERT_TRUE(VerbilModules().RegisterLinks);
    // The books' settlement source is offered from the start; the cash desks' people while the modules are linked.
    EXPECT_TRUE(dynamic_cast<TKrSettlementSource*>(SettlementSourceFor(&Db.Connection()).get()));
    EXPECT_FALSE(HasCashDeskPeopleFactory());
    VerbilModules().RegisterLinks(session);
    EXPECT_TRUE(dynamic_cast<TVerbilVatCompanyData*>(CreateVatCompanyData(&Db.Connection()).get()));
    EXPECT_TRUE(HasCashDeskPeopleFactory());
    EXPECT_TRUE(dynamic_cast<TKrCashDeskPeople*>(CreateCashDeskPeople(&Db.Connection()).get()));
    VerbilModules().UnregisterLinks(session);
    EXPECT_TRUE(dynamic_cast<TNoVatCompanyData*>(CreateVatCompanyData(&Db.Connection()).get()));
    EXPECT_FALSE(HasCashDeskPeopleFactory());
    // Removing the ledger links also withdraws the settlement source, which the module hooks above
    // did not provide.
    UnregisterLedgerLinks();
    EXPECT_FALSE(SettlementSourceFor(&Db.Connection()));

    // These accessors return shared objects, so they are put back to their default state for the
    // tests that follow.
    VerbilModules() = TVerbilModuleHooks();
    VerbilMainHooks() = TVerbilMainHooks();
    VerbilRibbonBuilders().clear();
    ClearDocumentRegistrations();
}
