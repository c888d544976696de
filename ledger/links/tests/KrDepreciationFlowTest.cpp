/*
 * Depreciation is run through the whole of the books: a context over a test database is set up
 * with a fiscal year, a laptop is saved in its asset register and a window made from the catalog
 * does the rest. One test plans and posts April and reads the turnovers back, the other lists the
 * assets for JPK_ST_KR. Migrations have to be registered before CreateSchema, and the company and
 * the set-up come before the window. Registrations are process-wide, so each test ends by
 * unregistering the journal module.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetRepository.h"
#include "db/uDbMigrations.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/links/uKrLinkYearEvents.h"
#include "ledger/statements/uKrJpkStForm.h"
#include "ledger/windows/uKrPostingForm.h"

namespace {

// The chain stops at the first registration that returns false and does not try the later ones;
// the test asserts the result before it makes the database.
bool KrDepModulesRegistered()
{
    return RegisterKrMigrations() && RegisterKrJournalMigrations() && RegisterKrSchemeMigrations()
        && RegisterKrSourceSettingsMigrations() && RegisterFixedAssetMigrations();
}

// Save writes the new id into firm, and the returned copy carries it to the set-up and the asset
// cards.
TCompany SavedDelta(TCompanyRepository& ACompanies)
{
    TCompany firm;
    InitCompany(firm, TCompanyKind::ckBusiness);
    firm.ShortName = QStringLiteral("Delta");
    firm.Name = QStringLiteral("Delta sp. z o.o.");
    firm.Nip = QStringLiteral("5260250274");
    ACompanies.Save(firm);
    return firm;
}

TUser KrDepAdmin()
{
    TUser admin;
    admin.Id = 1;
    admin.Login = QStringLiteral("admin");
    admin.IsAdmin = true;
    return admin;
}

// The 12 000 zł laptop at 20 % in use from 15.03.2025, in the context's register.
TFixedAsset StoredLaptop(TKrBooksContext& AContext, qint32 ACompanyId)
{
    // Write-offs start in the month after entry, so April is the first: 12 000 * 20 % / 12 =
    // 200,00. The saved card is returned because its Id is needed for a balance plan.
    TFixedAsset laptop = NewFixedAsset(ACompanyId, fakTangible, EncodeDate(2025, 3, 15));
    laptop.InventoryNumber = QStringLiteral("ST/2025/001");
    laptop.Name = QStringLiteral("Laptop");
    laptop.KstSymbol = QStringLiteral("580");
    laptop.InitialValue = Currency::FromInt(12000);
    laptop.Rate = Currency::FromInt(20);
    AContext.FixedAssets().Save(laptop);
    return laptop;
}

} // namespace

// From the books' set-up to the posted month: the year switches the balance plan on, the card's write-off
// of April is planned once and booked by the depreciation scheme.
TEST(KrDepreciationFlow, AMonthOfWriteOffsIsPostedOnceByTheDepreciationScheme)
{
    TSignedInAdmin signedIn;
    TFakeClock clock{QDateTime(QDate(2025, 5, 5), QTime(10, 0))};
    const bool registered = KrDepModulesRegistered();
    ASSERT_TRUE(registered);
    // Has to come before the set-up, because the handler acts when a fiscal year is created.
    TKrLinkYearEvents::Register();
    TTestDatabase db;
    TCompanyRepository companies(&db.Connection());
    TKrBooksContext context(TKrProgramData{&db.Connection(), &companies, QStringLiteral("Ardeno"), {}});
    context.CreateSchema();
    TCompany firm = SavedDelta(companies);
    const TUser admin = KrDepAdmin();
    context.SetCompany(firm);
    context.SetUser(admin);

    const TKrBooksSetupResult setup =
        TKrBooksSetup::Execute(&context, TKrBooksSetup::DefaultOptions(firm.Id, EncodeDate(2025, 1, 1)), admin.Login);
    EXPECT_TRUE(setup.BalancePlanEnabled);
    EXPECT_TRUE(setup.Messages.contains(QString::fromUtf8("Włączono plan amortyzacji bilansowej środków trwałych w latach roku.")));
    const TFixedAssetBalanceRanges ranges = context.FixedAssetBalance().GetRanges(firm.Id);
    ASSERT_EQ(ranges.size(), 1) << "the handler and the set-up enable one range";
    EXPECT_EQ(ranges.first().DateFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(ranges.first().DateTo, EncodeDate(2025, 12, 31));

    // The context's register asks the books for the transition date, whatever factory is registered.
    EXPECT_EQ(context.FixedAssets().TransitionDate(firm.Id), EncodeDate(2025, 1, 1));

    TFixedAsset laptop = StoredLaptop(context, firm.Id);

    const TKrWindowEntries entries = TKrWindowCatalog::Entries();
    const int index = TKrWindowCatalog::IndexOf(entries, QStringLiteral("KR_POSTING"));
    // A negative index means that the catalog has no such window, and the assertion ends the test
    // before entries[index] is read. In the same way qobject_cast gives null for a window of
    // another class.
    ASSERT_GE(index, 0);
    std::unique_ptr<TfrmKrPosting> form(qobject_cast<TfrmKrPosting*>(entries[index].CreateForm(context)));
    ASSERT_TRUE(form);
    // Answers each question of the window with yes, so that the posting can run with nobody there.
    form->Confirm() = [](const QString&) { return true; };
    form->SelectPeriod(setup.Year.Id, 4);
    ASSERT_TRUE(form->PreparePlan()) << form->StatusText().toStdString();
    ASSERT_EQ(form->Plan().CountOf(kpaNew), 1);
    const TKrPlanItem& item = form->Plan().Items.first();
    EXPECT_EQ(item.Source.Number, u"AM/04/2025");
    EXPECT_EQ(item.Posting.SchemeName, QString::fromUtf8("Amortyzacja i środki trwałe"));
    ASSERT_TRUE(form->ExecutePlan()) << form->StatusText().toStdString();

    // Reads period 4 alone. The month's 200,00 stands on the debit side of 400 and on the credit
    // side of 070.
    const TKrTurnovers turnovers = context.Journals().GetTurnovers(firm.Id, setup.Year.Id, 4, 4, false);
    EXPECT_EQ(KrTurnoverOf(turnovers, QStringLiteral("400")).PeriodDebit, Currency::FromInt(200));
    EXPECT_EQ(KrTurnoverOf(turnovers, QStringLiteral("070")).PeriodCredit, Currency::FromInt(200));

    // The posted month is prepared again: planning succeeds but finds nothing new, so April is not
    // booked a second time.
    ASSERT_TRUE(form->PreparePlan());
    EXPECT_EQ(form->Plan().CountOf(kpaNew), 0);
    EXPECT_FALSE(form->ExecutePlan()) << "nothing left to post";
    // The form goes first, while the context and the registered modules it works with still exist.
    form.reset();
    TKrLinkYearEvents::Unregister();
    UnregisterKrJournalModule();
}

// The JPK_ST_KR window opened from the catalog lists the context's register: a card with its balance plan
// and one sold in the year; a database without the register gives no source.
TEST(KrDepreciationFlow, TheJpkStWindowListsTheContextsRegister)
{
    TSignedInAdmin signedIn;
    TFakeClock clock{QDateTime(QDate(2025, 5, 5), QTime(10, 0))};
    ASSERT_TRUE(RegisterKrMigrations() && RegisterKrJournalMigrations() && RegisterKrSchemeMigrations()
                && RegisterKrSourceSettingsMigrations());
    TTestDatabase db;
    TCompanyRepository companies(&db.Connection());
    TKrBooksContext context(TKrProgramData{&db.Connection(), &companies, QStringLiteral("Ardeno"), {}});
    // The register's migrations may follow the making of the context, but not CreateSchema, which
    // is the step that needs them.
    ASSERT_TRUE(RegisterFixedAssetMigrations());
    context.CreateSchema();

    TCompany firm = SavedDelta(companies);
    const TUser admin = KrDepAdmin();
    context.SetCompany(firm);
    context.SetUser(admin);
    TKrBooksSetup::Execute(&context, TKrBooksSetup::DefaultOptions(firm.Id, EncodeDate(2025, 1, 1)), admin.Login);

    TFixedAsset laptop = StoredLaptop(context, firm.Id);
    TFixedAssetBalancePlan plan = NewBalancePlan(laptop.Id);
    plan.Method = bmLinear;
    plan.UsefulLifeMonths = 60;
    context.FixedAssetBalance().SavePlan(plan, admin.Login);
    TFixedAsset van = laptop;
    // The van starts as a copy of the saved laptop; zeroing Id and Version makes Save add a second
    // card instead of writing over the first.
    van.Id = 0;
    van.Version = 0;
    van.InventoryNumber = QStringLiteral("ST/2025/002");
    van.Name = QStringLiteral("Furgonetka");
    van.DisposalDate = EncodeDate(2025, 9, 30);
    van.DisposalKind = dkSale;
    van.DisposalReason = QStringLiteral("FV/9/2025");
    context.FixedAssets().Save(van);

    const TKrWindowEntries entries = TKrWindowCatalog::Entries();
    const int index = TKrWindowCatalog::IndexOf(entries, QStringLiteral("KR_JPK_ST"));
    ASSERT_GE(index, 0);
    std::unique_ptr<TfrmKrJpkSt> form(qobject_cast<TfrmKrJpkSt*>(entries[index].CreateForm(context)));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Tabs()->tabText(0), QStringLiteral("Ewidencja"));
    EXPECT_FALSE(form->StatusIsError()) << form->StatusText().toStdString();
    ASSERT_EQ(GridRowCount(form->AssetsView()), 2);
    ASSERT_EQ(form->Assets().size(), 2);
    const TKrJpkStAsset& first = form->Assets().at(0);
    EXPECT_EQ(first.InventoryNumber, u"ST/2025/001");
    // A useful life of 60 months is five years, and 100 % / 5 gives 20 % a year, equal to the tax
    // rate.
    EXPECT_EQ(first.BalanceRate, Currency::FromInt(20));
    // April to December: 200,00 a month of tax, the same of the five-year book plan.
    EXPECT_EQ(first.TaxYear, Currency::FromInt(1800));
    EXPECT_EQ(first.BalanceYear, Currency::FromInt(1800));
    const TKrJpkStAsset& second = form->Assets().at(1);
    EXPECT_EQ(second.RemovalReason, u"S");
    EXPECT_EQ(second.RemovalDocument, u"FV/9/2025");
    // The month of the sale still counts: six months at 200,00 make 1200.
    EXPECT_EQ(second.TaxYear, Currency::FromInt(1200)) << "April to September";
    ASSERT_TRUE(form->RefreshAssets());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Środki trwałe i WNiP w ewidencji roku: 2."));
    form.reset();

    db.Connection().ExecSQL(QStringLiteral("DROP TABLE amortyzacja_odpis"));
    // What is known of a connection's tables is cached; without Forget the context could still
    // take amortyzacja_odpis to be there.
    TDbTableCache::Forget(db.Connection());
    EXPECT_EQ(context.JpkAssetSource(), nullptr);
    UnregisterKrJournalModule();
}
