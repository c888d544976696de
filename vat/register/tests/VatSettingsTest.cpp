/*
 * Checks how VAT settings versions are coded, normalised, compared and looked up by day, and how
 * the register obtains them. VatVersion builds the versions; the register tests hand them to
 * TCountingVatCompanyData, which reaches the register through the company-data factory. The fake
 * counts requests, so the cache tests read caching from its counters rather than from the returned
 * lists. The registered factory is state that outlives a single test, so TVatFactoryScope clears
 * it again, and the test of the fallback needs to start with none registered.
 */
#include "VatRegisterFixture.h"

#include "platform/testing/MessageOf.h"
#include "vat/register/uVatSettings.h"

namespace {

// Init moves the start to the first day of its month: 19.07.2025 10:00 becomes 01.07.2025. A test
// that needs a mid-month start must set ValidFrom afterwards.
TVatSettings VatVersion(qint32 AId, TDateTime AFrom, bool ACashMethod = false, TVatPayerStatus AStatus = TVatPayerStatus::vpsActive)
{
    TVatSettings s;
    TVatSettings::Init(s, 1, AFrom);
    s.Id = AId;
    s.CashMethod = ACashMethod;
    s.Status = AStatus;
    return s;
}

// Counts how often the register asks; answers with fixed versions.
class TCountingVatCompanyData : public TNoVatCompanyData {
public:
    bool HasSettings = true;
    TVatSettingsList Versions;
    int HasAsked = 0;
    int GetAsked = 0;
    bool HasVatSettings() override
    {
        ++HasAsked;
        return HasSettings;
    }
    // The company id is ignored, so a change of company shows in GetAsked, not in the versions
    // returned.
    TVatSettingsList GetVatSettings(qint32) override
    {
        ++GetAsked;
        return Versions;
    }
    TDateTime TransitionDate(qint32) override { return EncodeDate(2025, 1, 1); }
};

// Installs a factory for the life of a test.
class TVatFactoryScope {
public:
    // The destructor clears the factory instead of restoring an earlier one, so scopes must not be
    // nested.
    explicit TVatFactoryScope(TVatCompanyDataFactory AFactory) { SetVatCompanyDataFactory(std::move(AFactory)); }
    ~TVatFactoryScope() { ClearVatCompanyDataFactory(); }
};

} // namespace

TEST(VatSettingsTest, CodesCaptionsAndForms)
{
    EXPECT_EQ(VatPeriodFromDb(VatPeriodToDb(TVatPeriod::vpQuarterly)), TVatPeriod::vpQuarterly);
    EXPECT_EQ(VatPayerStatusFromDb(3), TVatPayerStatus::vpsExemptObjective);
    // Code 3 is a payer status but not a period, so each conversion checks its own range.
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([] { VatPeriodFromDb(3); }), QStringLiteral("Nieznany okres rozliczeniowy VAT: 3."));
    EXPECT_EQ(MessageOf<EArgumentOutOfRange>([] { VatPayerStatusFromDb(0); }), QStringLiteral("Nieznany status podatnika VAT: 0."));
    EXPECT_EQ(VatPayerStatusCaption(TVatPayerStatus::vpsExemptSubjective), QStringLiteral("Zwolniony podmiotowo (art. 113)"));
    EXPECT_EQ(VatPeriodCaption(TVatPeriod::vpQuarterly), QStringLiteral("Kwartalny"));
    EXPECT_EQ(VatPeriodJpkForm(TVatPeriod::vpMonthly), QStringLiteral("JPK_V7M"));

    TVatSettings s = VatVersion(1, EncodeDateTime(2025, 7, 19, 10, 0, 0, 0));
    EXPECT_EQ(s.ValidFrom, EncodeDate(2025, 7, 1));
    EXPECT_EQ(s.Period, TVatPeriod::vpMonthly);
    s.Period = TVatPeriod::vpQuarterly;
    EXPECT_EQ(s.JpkFormName(), QStringLiteral("JPK_V7K"));
    // Status outweighs the period: a subjectively exempt payer has no form name, although the
    // period is still quarterly.
    s.Status = TVatPayerStatus::vpsExemptSubjective;
    EXPECT_TRUE(s.JpkFormName().isEmpty());
}

TEST(VatSettingsTest, NormalisedVersionsCompareOnWhatTheyMean)
{
    TVatSettings exempt = VatVersion(1, EncodeDate(2025, 1, 1), true, TVatPayerStatus::vpsExemptSubjective);
    exempt.Period = TVatPeriod::vpQuarterly;
    // Set after VatVersion, which would have moved the 17th to the 1st before Normalized had
    // anything to do.
    exempt.ValidFrom = EncodeDate(2025, 1, 17);
    exempt.TaxOfficeCode = QStringLiteral(" 1471 ");
    exempt.VatRegistrationDate = EncodeDateTime(2020, 5, 5, 12, 0, 0, 0);
    const TVatSettings n = exempt.Normalized();
    EXPECT_EQ(n.Period, TVatPeriod::vpMonthly);
    EXPECT_FALSE(n.CashMethod);
    EXPECT_EQ(n.ValidFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(n.TaxOfficeCode, QStringLiteral("1471"));
    EXPECT_EQ(n.VatRegistrationDate, EncodeDate(2020, 5, 5));

    TVatSettings stored = n;
    stored.Id = 9;
    stored.UnlockedBy = QStringLiteral("admin");
    stored.ModifiedAt = EncodeDate(2025, 2, 1);
    // The left side is still in its raw form, so equality here means the comparison works on
    // normalised values; Id, UnlockedBy and ModifiedAt take no part in it.
    EXPECT_FALSE(exempt.DiffersFrom(stored));
    stored.TaxOfficeCode = QStringLiteral("1472");
    EXPECT_TRUE(exempt.DiffersFrom(stored));
}

TEST(VatSettingsTest, IndexAtTakesTheLatestVersionStartedByTheDay)
{
    // Out of date order and with two versions from 01.07.2025, so the lookup cannot lean on
    // sorting. In that tie the earlier place in the list wins: index 0, or index 2 once id 7 is
    // left out.
    const TVatSettingsList list = {VatVersion(7, EncodeDate(2025, 7, 1)), VatVersion(3, EncodeDate(2025, 1, 1)),
                                   VatVersion(8, EncodeDate(2025, 7, 1))};
    const struct {
        TDateTime Day;
        // An id, not an index; 0 leaves nothing out, because no version in the list has it.
        qint32 Except;
        int Index;
    } cases[] = {
        {EncodeDate(2024, 12, 31), 0, -1},
        {EncodeDate(2025, 1, 1), 0, 1},
        {EncodeDateTime(2025, 6, 30, 23, 59, 0, 0), 0, 1},
        {EncodeDate(2025, 7, 1), 0, 0},
        {EncodeDate(2026, 3, 1), 0, 0},
        {EncodeDate(2025, 8, 1), 7, 2},
        {EncodeDate(2025, 6, 1), 3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVatSettingsArrayHelper::IndexAt(list, c.Day, c.Except), c.Index) << c.Day << " except " << c.Except;
    EXPECT_EQ(TVatSettingsArrayHelper::IndexOf(list, 8), 2);
    EXPECT_EQ(TVatSettingsArrayHelper::IndexOf(list, 4), -1);
}

TEST(VatSettingsTest, CompanyDataComesFromTheRegisteredFactoryOrKnowsNothing)
{
    auto none = CreateVatCompanyData(nullptr);
    ASSERT_TRUE(none);
    // Starts with id 5, so the 0 expected below proves that a failed lookup resets the output.
    TVatSettings s = VatVersion(5, EncodeDate(2025, 1, 1));
    EXPECT_FALSE(none->FindVatAt(1, EncodeDate(2025, 3, 1), s));
    EXPECT_EQ(s.Id, 0);
    EXPECT_TRUE(none->VatExemptionLimit(2025).IsZero());
    EXPECT_FALSE(none->HasVatSettings());
    // Both outputs start non-zero to show that they are cleared even when the answer is vosNone.
    TDateTime transition = 1;
    Currency sales = Currency::FromInt(1);
    EXPECT_EQ(none->SalesBeforeTransition(1, 2025, transition, sales), TVatOpeningSales::vosNone);
    EXPECT_EQ(transition, 0);
    EXPECT_TRUE(sales.IsZero());

    auto counting = std::make_shared<TCountingVatCompanyData>();
    {
        TVatFactoryScope factory([&](TDbConnection*) { return counting; });
        EXPECT_EQ(CreateVatCompanyData(nullptr), counting);
        // Replaces the factory inside the scope. One that returns null leads to the same fallback
        // object as no factory at all.
        SetVatCompanyDataFactory([](TDbConnection*) { return std::shared_ptr<IVatCompanyData>(); });
        EXPECT_TRUE(std::dynamic_pointer_cast<TNoVatCompanyData>(CreateVatCompanyData(nullptr)));
    }
    EXPECT_NE(CreateVatCompanyData(nullptr), counting);
}

class VatSettingsCacheTest : public VatRegisterFixture {
protected:
    // Declared before Factory because members are destroyed in reverse order: the factory, whose
    // lambda reads Data through this, is cleared while Data is still alive.
    std::shared_ptr<TCountingVatCompanyData> Data = std::make_shared<TCountingVatCompanyData>();
    TVatFactoryScope Factory{[this](TDbConnection*) { return Data; }};
};

TEST_F(VatSettingsCacheTest, CacheNestsAndClosesWithItsLastLevel)
{
    Data->Versions = {VatVersion(1, EncodeDate(2025, 1, 1))};
    Reg.CompanyVatSettings(Company);
    Reg.CompanyVatSettings(Company);
    EXPECT_EQ(Data->GetAsked, 2) << "closed: asked every time";
    EXPECT_EQ(Data->HasAsked, 1) << "a true answer is kept";

    Data->GetAsked = 0;
    {
        TVatSettingsCacheScope outer(Reg);
        {
            TVatSettingsCacheScope inner(Reg);
            EXPECT_EQ(Reg.CompanyVatSettings(Company).size(), 1u);
        }
        Reg.CompanyVatSettings(Company);
        EXPECT_EQ(Data->GetAsked, 1) << "open while a level is";
        Reg.CompanyVatSettings(Company + 1);
        Reg.CompanyVatSettings(Company + 1);
        EXPECT_EQ(Data->GetAsked, 2) << "another company replaces the cache";
    }
    // Both levels are closed by now, so even the company read last is asked for again.
    Reg.CompanyVatSettings(Company + 1);
    EXPECT_EQ(Data->GetAsked, 3);

    // A failing run still closes its level.
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] {
                  TVatSettingsCacheScope scope(Reg);
                  Reg.CompanyVatSettings(Company);
                  throw EVatRegisterError(QStringLiteral("przerwano"));
              }),
              QStringLiteral("przerwano"));
    // The failed run asked once, making 4. Unwinding closed its level, so this call asks again and
    // makes 5.
    Reg.CompanyVatSettings(Company);
    EXPECT_EQ(Data->GetAsked, 5);
    Reg.EndSettingsCache(); // an extra close leaves the depth at 0
    // From a depth of -1 this call would reach only 0, both reads below would ask, and the count
    // would be 7.
    Reg.BeginSettingsCache();
    Reg.CompanyVatSettings(Company);
    Reg.CompanyVatSettings(Company);
    EXPECT_EQ(Data->GetAsked, 6);
    Reg.EndSettingsCache();
}

TEST_F(VatSettingsCacheTest, WithoutSettingsTheStoreAsksAgainAndKnowsNoCashMethod)
{
    Data->HasSettings = false;
    // The cash-method version is there to be ignored: the empty results below come from
    // HasSettings, not from an empty list.
    Data->Versions = {VatVersion(1, EncodeDate(2025, 1, 1), true)};
    EXPECT_TRUE(Reg.CompanyVatSettings(Company).empty());
    EXPECT_TRUE(Reg.CompanyVatSettings(Company).empty());
    // Unlike a true answer, a false one is not kept, so settings entered later can still be
    // noticed.
    EXPECT_EQ(Data->HasAsked, 2);
    EXPECT_EQ(Data->GetAsked, 0);
    EXPECT_EQ(Reg.CashMethodStart(Company), 0);
    EXPECT_EQ(Reg.TransitionDate(Company), EncodeDate(2025, 1, 1));
}

TEST_F(VatSettingsCacheTest, CashMethodFollowsTheVersionOfTheDay)
{
    Data->Versions = {VatVersion(1, EncodeDate(2024, 1, 1)), VatVersion(2, EncodeDate(2024, 4, 1), true, TVatPayerStatus::vpsExemptSubjective),
                      VatVersion(3, EncodeDate(2025, 1, 1), true), VatVersion(4, EncodeDate(2025, 7, 1)),
                      VatVersion(5, EncodeDate(2025, 10, 1), true)};
    // The earliest effective start counts: 01.04.2024 is skipped as exempt, and the break from
    // July to September 2025 does not move the start to 01.10.2025.
    EXPECT_EQ(Reg.CashMethodStart(Company), EncodeDate(2025, 1, 1)) << "an exempt version has no cash method";
    // 31.12.2023 lies before the first version, 01.05.2024 falls in the exempt version despite its
    // flag, and 30.06. and 01.07.2025 stand on either side of a switch.
    const struct {
        TDateTime Day;
        bool Cash;
    } cases[] = {{EncodeDate(2023, 12, 31), false}, {EncodeDate(2024, 5, 1), false}, {EncodeDate(2025, 1, 1), true},
                 {EncodeDate(2025, 6, 30), true},   {EncodeDate(2025, 7, 1), false}, {EncodeDate(2026, 1, 1), true}};
    for (const auto& c : cases)
        EXPECT_EQ(Reg.IsCashMethodAt(Company, c.Day), c.Cash) << c.Day;
}
