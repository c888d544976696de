/*
 * Checks the marker dictionaries, the built-in charts of accounts and the copying of a chart into
 * a financial year. The first tests work in memory and pin the charts by number, order and
 * selected fields. The fixture's tests then apply the same charts to years in a database and
 * compare the stored accounts with the template rows. The link between the two is the year's unit
 * type, which picks the marker dictionary and so decides which template markers survive.
 */
#include "KrTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "ledger/core/uKrChartTemplates.h"
#include "ledger/core/uKrMarkers.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <QScopeGuard>

namespace {

// Keeps the order of the chart, so comparing the result with a list also checks the sorting.
QStringList KrNumbers(const TKrTemplateAccounts& AAccounts)
{
    QStringList r;
    for (const TKrTemplateAccount& a : AAccounts)
        r << a.Number;
    return r;
}

// Returns a reference into the caller's list, which must therefore outlive its use. For an unknown
// number the test is marked as failed and a static empty account is returned, so the caller can go
// on reading fields.
const TKrTemplateAccount& KrTemplateAccount(const TKrTemplateAccounts& AAccounts, const QString& ANumber)
{
    for (const TKrTemplateAccount& a : AAccounts)
        if (a.Number == ANumber)
            return a;
    static const TKrTemplateAccount none;
    ADD_FAILURE() << "no account " << ANumber.toStdString();
    return none;
}

} // namespace

TEST(KrMarkers, TheThreeOfficialListsAndTheirLookUp)
{
    // Sizes and end entries are pinned so that a code added or dropped is noticed even if no
    // look-up below names it.
    EXPECT_EQ(MarkerDictionaryCodes(kmdOther).size(), 244);
    EXPECT_EQ(MarkerDictionaryCodes(kmdNonProfit).size(), 109);
    EXPECT_EQ(MarkerDictionaryCodes(kmdIncomeTax).size(), 28);
    EXPECT_EQ(MarkerDictionaryCodes(kmdOther).first(), QStringLiteral("BAAI1_W"));
    EXPECT_EQ(MarkerDictionaryCodes(kmdOther).last(), QStringLiteral("INNE"));
    EXPECT_EQ(MarkerDictionaryCodes(kmdNonProfit).last(), QStringLiteral("INNE"));
    EXPECT_EQ(MarkerDictionaryCodes(kmdIncomeTax).last(), QStringLiteral("PD8_PB_2"));

    struct Case {
        TKrMarkerDictionary Dictionary;
        const char* Code;
        bool Exists;
    };
    // Look-ups trim the code and ignore its case, but a blank code is never found. Membership
    // depends on the dictionary: INNE is in the two unit lists and not in the income tax one.
    const Case cases[] = {
        {kmdOther, "BABIII1c1_SPKR", true},  {kmdOther, "  babiii1C1_spkr ", true}, {kmdOther, "RPGIb_RKJIb_POZ_p", true},
        {kmdOther, "B6PAI", false},          {kmdOther, "", false},                 {kmdOther, "   ", false},
        {kmdOther, "INNE", true},            {kmdNonProfit, "inne", true},          {kmdNonProfit, "R6AI_darowizny_PRYW", true},
        {kmdNonProfit, "BABI1", false},      {kmdIncomeTax, "pd4", true},           {kmdIncomeTax, "PD8_PB_2", true},
        {kmdIncomeTax, "PD3", false},        {kmdIncomeTax, "INNE", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkerExists(c.Dictionary, QString::fromLatin1(c.Code)), c.Exists) << c.Code;
    // Only ASCII letters are folded: the dotless i upper-cases to I but is no I.
    EXPECT_FALSE(MarkerExists(kmdOther, QString::fromUtf8("ınne")));

    // The field is decisive for S_12_3, which takes the income tax list even for a non-profit
    // unit. For S_12_1 a non-profit unit gets its own list, and for S_12_2 a micro unit gets the
    // common one.
    EXPECT_EQ(MarkerDictionaryFor(kmfS12_1, kutNonProfit), kmdNonProfit);
    EXPECT_EQ(MarkerDictionaryFor(kmfS12_2, kutMicro), kmdOther);
    EXPECT_EQ(MarkerDictionaryFor(kmfS12_3, kutNonProfit), kmdIncomeTax);
    EXPECT_EQ(MarkerDictionaryCaption(kmdOther), QStringLiteral("Jednostki pozostałe (mikro, małe, inne)"));
    EXPECT_EQ(MarkerDictionaryCaption(kmdNonProfit), QStringLiteral("Organizacje pożytku publicznego i organizacje pozarządowe"));
    EXPECT_EQ(MarkerDictionaryCaption(kmdIncomeTax), QStringLiteral("Podatek dochodowy (S_12_3)"));
}

TEST(KrChartTemplates, TheFourChartsAreCompleteSortedAndConsistent)
{
    // The trade chart of 80 accounts is the base from which the production and micro expectations
    // are derived, so a change here carries over to both.
    const QStringList trade = QStringLiteral(
        "010 020 030 070 071 080 100 130 131 132 134 138 139 140 141 201 202 220 221 222 223 224 225 226 229 230 231 234 240 249 "
        "290 300 310 330 340 400 401 402 403 404 405 406 407 408 409 640 641 642 700 701 702 730 731 750 750-01 750-02 750-03 "
        "750-09 751 751-01 751-02 751-09 752 753 760 761 770 771 800 802 803 804 820 840 841 845 850 860 870 871")
                                  .split(u' ');
    EXPECT_EQ(KrNumbers(KrChartTemplateAccounts(kctTradeServices)), trade);
    // Production is trade plus fifteen accounts: 80 + 15 = 95.
    QStringList production = trade
                             + QStringLiteral("311 490 500 510 527 530 540 550 580 600 601 620 711 740 741").split(u' ');
    // The extra numbers were appended at the end, while the chart is sorted as text, where 750-01
    // falls between 750 and 751.
    production.sort();
    EXPECT_EQ(KrNumbers(KrChartTemplateAccounts(kctProduction)), production);
    // Micro is trade without twenty-six accounts: 80 - 26 = 54. Each removal must succeed, so a
    // number listed here that the trade chart does not have fails the test instead of being passed
    // over.
    QStringList micro = trade;
    for (const QString& n : QStringLiteral("030 080 132 134 138 139 140 224 226 249 290 300 340 641 642 750-03 752 753 770 771 "
                                           "803 804 841 845 850 871")
                                .split(u' '))
        EXPECT_TRUE(micro.removeOne(n)) << n.toStdString();
    EXPECT_EQ(KrNumbers(KrChartTemplateAccounts(kctMicro)), micro);

    // Indexed by the numeric value of the kind, so the enumerators must stay 0 to 3 in the order
    // trade, production, micro, non-profit.
    const int expected[] = {80, 95, 54, 61};
    for (TKrChartTemplateKind k : {kctTradeServices, kctProduction, kctMicro, kctNonProfit}) {
        const TKrTemplateAccounts accounts = KrChartTemplateAccounts(k);
        EXPECT_EQ(accounts.size(), expected[static_cast<int>(k)]);
        // An empty text from the check means it found no fault; otherwise the text itself appears
        // in the failure.
        EXPECT_EQ(KrChartTemplateCheck(k), QString()) << static_cast<int>(k);
        for (const TKrTemplateAccount& a : accounts) {
            EXPECT_TRUE(a.MarkerS12_2.isEmpty());
            // Fixed assets and their depreciation: the marker of the general group, to be changed per group.
            if (a.Number == QStringLiteral("010") || a.Number == QStringLiteral("070")) {
                EXPECT_TRUE(a.MarkerS12_1.contains(QStringLiteral("AII1e_"))) << a.MarkerS12_1.toStdString();
                EXPECT_TRUE(a.Description.startsWith(QStringLiteral("Znacznik S_12_1 zależy od grupy")));
            }
        }
    }

    const TKrTemplateAccounts tradeAccounts = KrChartTemplateAccounts(kctTradeServices);
    const TKrTemplateAccounts productionAccounts = KrChartTemplateAccounts(kctProduction);
    const TKrTemplateAccounts microAccounts = KrChartTemplateAccounts(kctMicro);
    // The same number can carry different markers: 300 is BABI4 in trade and BABI1 in production,
    // so a marker cannot be looked up by account number alone.
    EXPECT_EQ(KrTemplateAccount(tradeAccounts, QStringLiteral("300")).MarkerS12_1, QStringLiteral("BABI4"));
    EXPECT_EQ(KrTemplateAccount(productionAccounts, QStringLiteral("300")).MarkerS12_1, QStringLiteral("BABI1"));
    const TKrTemplateAccount& contractors = KrTemplateAccount(tradeAccounts, QStringLiteral("201"));
    EXPECT_EQ(contractors.Kind, kakAssetLiability);
    EXPECT_EQ(contractors.Dictionary, kdkContractor);
    EXPECT_TRUE(contractors.Settlement);
    // A cost outside the tax costs has no income source but does carry the tax marker PD4.
    const TKrTemplateAccount& representation = KrTemplateAccount(tradeAccounts, QStringLiteral("407"));
    EXPECT_EQ(representation.TaxCategory, ktcNonDeductibleCost);
    EXPECT_EQ(representation.IncomeSource, kisNone);
    EXPECT_EQ(representation.MarkerS12_3, QStringLiteral("PD4"));
    EXPECT_EQ(KrTemplateAccount(tradeAccounts, QStringLiteral("750-03")).IncomeSource, kisCapitalGains);
    // The description of 750 lists the analytic accounts of its own chart. Micro drops 750-03, so
    // its text goes from 750-02 straight to 750-09; removing an account from a chart means
    // adjusting its parent's text as well.
    EXPECT_TRUE(KrTemplateAccount(tradeAccounts, QStringLiteral("750")).Description.contains(QStringLiteral("750-03 dywidendy")));
    EXPECT_EQ(KrTemplateAccount(microAccounts, QStringLiteral("750")).Description,
              QStringLiteral("Zapisy na kontach analitycznych: 750-01 odsetki, 750-02 dodatnie różnice kursowe, 750-09 pozostałe "
                             "(schematy księgowań i różnice kursowe wskazują konta analityczne)."));
    // The marker is read while the temporary list still exists. Keeping the returned reference
    // beyond this statement would leave it dangling.
    EXPECT_EQ(KrTemplateAccount(KrChartTemplateAccounts(kctNonProfit), QStringLiteral("100")).MarkerS12_1,
              QStringLiteral("B6ABIII_inne_W"));

    // The captions come in the same order as the account counts above, which lets a position in
    // the list stand for a kind.
    EXPECT_EQ(KrChartTemplateKindCaptions(),
              QStringList({QStringLiteral("Handel i usługi (zespół 4)"), QStringLiteral("Produkcja (zespoły 4 i 5)"),
                           QStringLiteral("Jednostka mikro (plan uproszczony)"), QStringLiteral("Organizacja pozarządowa")}));
}

TEST(KrChartTemplates, BuilderDeletesOnlyWhatItHolds)
{
    TTemplateBuilder b;
    b.AddBalance(QStringLiteral("100"), QStringLiteral("Kasa"), kakAsset, {}, kdkCash, false, {});
    b.AddResult(QStringLiteral("750"), QStringLiteral("Przychody finansowe"), kakRevenue, {}, ktcTaxableRevenue, kisOperating, {}, {});
    // The number is trimmed before the search, and positions start at 0, so the second account
    // added is at 1.
    EXPECT_EQ(b.IndexOf(QStringLiteral(" 750 ")), 1);
    // With two accounts, index 2 is the first one out of range; the message states the valid
    // range, and nothing is deleted.
    EXPECT_EQ(MessageOf([&] { b.Delete(2); }), QStringLiteral("Indeks 2 poza zakresem tablicy (0..1)."));
    // An unknown number such as 999 is skipped without an error, and the numbers after it are
    // still removed.
    b.RemoveNumbers({QStringLiteral("999"), QStringLiteral("100")});
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(b.IndexOf(QStringLiteral("100")), -1);
}

TEST(KrChartTemplates, TemplateForYearAndKindForNumber)
{
    TKrYear y;
    // For an ordinary unit the cost and income variants choose the chart. A calculation statement
    // leads to the production chart even with costs kept by nature, but that combination also
    // brings a warning.
    y.UnitType = kutSmall;
    y.IncomeVariant = kivCalculation;
    y.CostVariant = kcvNature;
    EXPECT_EQ(KrChartTemplateForYear(y), kctProduction);
    EXPECT_TRUE(KrChartTemplateYearWarning(y).startsWith(QStringLiteral("Uwaga: rachunek zysków i strat w wariancie kalkulacyjnym")));
    // The variants are deliberately left as they were: for micro and non-profit units the unit
    // type outranks them, and the micro year gets no warning either.
    y.UnitType = kutMicro;
    EXPECT_EQ(KrChartTemplateForYear(y), kctMicro);
    EXPECT_EQ(KrChartTemplateYearWarning(y), QString());
    y.UnitType = kutNonProfit;
    EXPECT_EQ(KrChartTemplateForYear(y), kctNonProfit);
    y.UnitType = kutOther;
    // With a comparative statement and costs by nature, neither variant asks for the production
    // chart any longer, so trade is chosen.
    y.IncomeVariant = kivComparative;
    EXPECT_EQ(KrChartTemplateForYear(y), kctTradeServices);
    // Keeping costs both ways is enough for the production chart, even though the statement stays
    // comparative.
    y.CostVariant = kcvBoth;
    EXPECT_EQ(KrChartTemplateForYear(y), kctProduction);

    struct Case {
        const char* Number;
        TKrAccountKind Kind;
    };
    // The part before the dash is matched as a whole, not as a prefix: 751-01 is a cost like 751,
    // while 7511 is a different number and takes the revenue kind of its leading 7. An empty
    // number is suggested as an asset.
    const Case cases[] = {
        {"751", kakCost},       {"761", kakCost},       {"750", kakRevenue},           {"701", kakRevenue},
        {"070", kakLiability},  {"290", kakLiability},  {"249", kakAssetLiability},    {"820", kakAssetLiability},
        {"860", kakAssetLiability}, {"870", kakCost},   {"990", kakOffBalance},        {"800", kakLiability},
        {"010", kakAsset},      {"402", kakCost},       {"550-01", kakCost},           {"7511", kakRevenue},
        {"751-01", kakCost},    {"7", kakRevenue},      {"310", kakAsset},             {"", kakAsset},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KrSuggestAccountKind(QString::fromLatin1(c.Number)), c.Kind) << c.Number;
}

// Gives each test a company of its own. The counts over kr_konto that do not filter by year rely
// on that table being empty when a test begins.
class KrChartTemplateApplyTest : public KrDatabaseTest {
protected:
    // Member initialisers run after the base class is constructed, so what the base sets up is
    // ready when the company is added.
    qint32 FirmId = AddBooksCompany();
};

TEST_F(KrChartTemplateApplyTest, EachTemplateFillsAnEmptyYear)
{
    const int expected[] = {80, 95, 54, 61};
    int year = 2020;
    for (TKrChartTemplateKind k : {kctTradeServices, kctProduction, kctMicro, kctNonProfit}) {
        // The non-profit chart needs a non-profit year, because markers outside the year's
        // dictionary are left blank and the check for missing markers below would then fail. The
        // other three charts share the common dictionary, so kutSmall serves them, micro included.
        const TKrYear y = AddYear(FirmId, EncodeDate(year, 1, 1), EncodeDate(year, 12, 31),
                                  k == kctNonProfit ? kutNonProfit : kutSmall);
        ++year;
        // Apply returns the number of accounts it created; the row count after it confirms that as
        // many were really stored for this year.
        EXPECT_EQ(TKrChartTemplates::Apply(&Repo, y.Id, k, QStringLiteral("ewa")), expected[static_cast<int>(k)]);
        EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE id_kr_rok = %d"), y.Id)),
                  expected[static_cast<int>(k)]);
        // Analytics hang under their synthetic accounts with their kind.
        TKrAccount parent, sub;
        // Asserted rather than expected, since the comparisons after it read the two accounts
        // these calls fill in. The pair 750 and 750-01 is used because all four charts contain it.
        ASSERT_TRUE(Repo.FindAccountByNumber(y.Id, QStringLiteral("750"), parent));
        ASSERT_TRUE(Repo.FindAccountByNumber(y.Id, QStringLiteral("750-01"), sub));
        EXPECT_EQ(sub.ParentId, parent.Id);
        EXPECT_EQ(sub.Level, 2);
        // No account of the chart made by the set-up is left without its marker, and the chart's check finds no error.
        EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE id_kr_rok = %d AND (znacznik_s12_1 IS NULL)"), y.Id)),
                  0);
        // The check may also report issues that are not errors; those are accepted here.
        for (const TKrMarkerIssue& issue : CheckAccountMarkers(Repo.GetAccounts(y.Id), y.UnitType))
            EXPECT_FALSE(issue.IsError) << issue.AccountNumber.toStdString() << ": " << issue.Text.toStdString();
    }
}

TEST_F(KrChartTemplateApplyTest, MarkersFollowTheDictionaryOfTheYear)
{
    // Both years belong to a non-profit unit but receive charts written for other units, so the
    // template markers and the year's dictionary do not match.
    const TKrYear trade = AddYear(FirmId, EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), kutNonProfit);
    const TKrYear production = AddYear(FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), kutNonProfit);
    EXPECT_EQ(TKrChartTemplates::Apply(&Repo, trade.Id, kctTradeServices, QStringLiteral("ewa")), 80);
    EXPECT_EQ(TKrChartTemplates::Apply(&Repo, production.Id, kctProduction, QStringLiteral("ewa")), 95);
    for (const TKrYear& y : {trade, production}) {
        const TKrAccounts accounts = Repo.GetAccounts(y.Id);
        const TKrTemplateAccounts templ = KrChartTemplateAccounts(y.Id == trade.Id ? kctTradeServices : kctProduction);
        ASSERT_EQ(accounts.size(), templ.size());
        int kept = 0;
        for (int i = 0; i < accounts.size(); ++i) {
            const TKrAccount& a = accounts.at(i);
            const TKrTemplateAccount& t = KrTemplateAccount(templ, a.Number);
            // Of the S_12_1 markers only INNE is kept, as it is in both dictionaries; the others
            // are stored empty rather than as codes foreign to the year.
            EXPECT_EQ(a.MarkerS12_1, t.MarkerS12_1 == QStringLiteral("INNE") ? t.MarkerS12_1 : QString()) << a.Number.toStdString();
            // S_12_3 is copied unchanged, because its income tax dictionary does not depend on the
            // unit type.
            EXPECT_EQ(a.MarkerS12_3, t.MarkerS12_3);
            kept += a.MarkerS12_1.isEmpty() ? 0 : 1;
        }
        // The count keeps the comparison above from passing on blanks alone: production must
        // really keep its six INNE markers, while the trade chart has none to keep.
        EXPECT_EQ(kept, y.Id == trade.Id ? 0 : 6); // 490, 500, 510, 530, 540, 580
    }
    // The tax markers of both years together: four PD4 accounts for each of the two charts, eight
    // in all.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto WHERE znacznik_s12_3 = 'PD4'")), 2 * 4);
}

TEST_F(KrChartTemplateApplyTest, ApplyIsRefusedBeforeAnythingIsWritten)
{
    const TKrYear y = AddYear(FirmId, EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    // One account is enough to make the year count as having a chart. It is also the single row
    // that the count at the end of the test finds.
    AddAccount(y.Id, QStringLiteral("100"));
    EXPECT_EQ(MessageOf([&] { TKrChartTemplates::Apply(&Repo, y.Id, kctMicro, QStringLiteral("ewa")); }),
              QStringLiteral("Rok 2025 ma już plan kont - wzorzec można zastosować tylko w roku bez kont."));
    const TKrYear closed = AddYear(FirmId, EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    // The year is closed while still without accounts, so the refusal can come only from its state
    // and not from an existing chart.
    Repo.SetYearState(closed.Id, kysClosed, QStringLiteral("ewa"));
    EXPECT_EQ(MessageOf([&] { TKrChartTemplates::Apply(&Repo, closed.Id, kctMicro, QStringLiteral("ewa")); }),
              QStringLiteral("Rok obrotowy 2026 jest zamknięty - zmiany nie są możliwe."));
    EXPECT_EQ(MessageOf([&] { TKrChartTemplates::Apply(&Repo, 4242, kctMicro, QStringLiteral("ewa")); }),
              QStringLiteral("Nie znaleziono roku obrotowego (id 4242)."));
    // The year passed here already has an account, yet the message is about the repository: a null
    // repository is reported before the year is looked at.
    EXPECT_EQ(MessageOf([&] { TKrChartTemplates::Apply(nullptr, y.Id, kctMicro, QStringLiteral("ewa")); }),
              QStringLiteral("Wzorcowy plan kont wymaga repozytorium ksiąg."));
    // Open and without accounts, so neither the state nor an existing chart can be what refuses
    // the user below, who holds no rights.
    const TKrYear open = AddYear(FirmId, EncodeDate(2027, 1, 1), EncodeDate(2027, 12, 31));
    {
        TFixedSessionUser::Install(QStringLiteral("jan"), false);
        auto cleanup = qScopeGuard([] { SetSessionUser(nullptr); });
        EXPECT_EQ(MessageOf([&] { TKrChartTemplates::Apply(&Repo, open.Id, kctMicro, QStringLiteral("jan")); }),
                  NoPermissionMessage(upAdd));
    }
    // A failure inside the transaction takes the whole chart back.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TEMP TRIGGER kr_stop BEFORE INSERT ON kr_konto WHEN NEW.numer = '860' "
                                           "BEGIN SELECT RAISE(ABORT, 'stop'); END"));
    EXPECT_NE(MessageOf([&] { TKrChartTemplates::Apply(&Repo, open.Id, kctMicro, QStringLiteral("ewa")); }), QString());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto")), 1);
}
