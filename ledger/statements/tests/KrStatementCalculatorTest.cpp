/*
 * Drives the statement calculator from marker matching up to printed text, using small charts of
 * accounts written inline. Most tests follow one path: a TKrBook supplies accounts and turnovers,
 * Accounts turns them into balances with markers, and Lines spreads those over the positions of
 * one structure and part. Adjustments, Check or InThousands then work on the resulting lines. An
 * income statement's net result reaches the balance sheet only when the caller passes it to Lines,
 * so the order of those calls matters. Messages are compared as complete Polish texts, so
 * rewording one in the calculator breaks tests here.
 */
#include "ledger/statements/uKrStatementCalculator.h"
#include "ledger/statements/uKrStatementDefinitions.h"
#include "ledger/statements/uKrStatementPrintTexts.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// Amounts are given as decimal text rather than as floating-point literals, so values such as
// 81807.55 or -1499.9999 reach Currency without binary rounding.
Currency Amount(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

struct TKrBookRow {
    const char* Number;
    TKrAccountKind Kind;
    const char* Marker;
    const char* Debit;
    const char* Credit;
    // The default lets a row stop after its credit amount; a sixth value is needed only where an
    // opening balance matters.
    const char* OpeningDebit = "0";
};

// A chart with one turnover row per account; the accounts are named after their numbers.
struct TKrBook {
    // Both lists are filled in the same pass, so an account and its turnover share an index. A
    // test that changes Accounts[i] after construction must count the rows as written, parent
    // accounts included.
    QList<TKrAccount> Accounts;
    TKrTurnovers Turnovers;

    explicit TKrBook(std::initializer_list<TKrBookRow> ARows)
    {
        for (const TKrBookRow& r : ARows) {
            TKrAccount a;
            a.Number = QString::fromLatin1(r.Number);
            a.Name = QStringLiteral("Konto ") + a.Number;
            a.Kind = r.Kind;
            // The marker is stored exactly as written in the row, lower case included, so that
            // tests can see how Accounts normalises it.
            a.MarkerS12_1 = QString::fromLatin1(r.Marker);
            Accounts.append(a);
            TKrTurnover t;
            t.AccountNumber = a.Number;
            t.CumulativeDebit = Amount(r.Debit);
            t.CumulativeCredit = Amount(r.Credit);
            t.OpeningDebit = Amount(r.OpeningDebit);
            Turnovers.append(t);
        }
    }
};

// Builds a bare position for formula tests. The side is fixed to assets and Leaf keeps its
// default, so a test about leaves has to set that flag itself; an empty parent makes a top-level
// position.
TKrStatementPosition KrPosition(const char* AElement, const char* AFormula, const char* AParent = "")
{
    TKrStatementPosition p;
    p.Element = QString::fromLatin1(AElement);
    p.Formula = QString::fromLatin1(AFormula);
    p.Parent = QString::fromLatin1(AParent);
    p.Side = kssAssets;
    return p;
}

} // namespace

// The pairs pin down where a trailing * may continue. It must not extend a numeral: BAAI* rejects
// BAAII1a_W, RKGI* rejects RKGIV and BAAI1* rejects BAAI10. A change of character kind is
// accepted, as in BABII1* with BABII1a_D12, and so is a marker that ends there. Without * the
// whole marker has to match. A leading ~ looks at a later segment after an underscore, so ~RKAI*
// finds RPAI_RKAI_POW. Matching is case-sensitive, and an empty marker fails BAAI*.
TEST(KrStatementCalculator, MarkerPatterns)
{
    const struct {
        const char* Pattern;
        const char* Marker;
        bool Matches;
    } cases[] = {
        {"BAAI*", "BAAI1_W", true},        {"BAAI*", "BAAII1a_W", false},    {"RPA*", "RPAI_RKAI_POW", true},
        {"~RKAI*", "RPAI_RKAI_POW", true}, {"~RKAI*", "RPAIV_RKAII_POW", false}, {"RKGI*", "RKGIV", false},
        {"RKGI*", "RKGI", true},           {"BPAI", "BPAIIWS", false},       {"BPAI", "BPAI", true},
        {"babi*", "BABI1", false},         {"BABI*", "BABI1", true},         {"BABI*", "BABII1b", false},
        {"BAAI1*", "BAAI10", false},       {"BABII1a*", "BABII1a_D12", true}, {"BABII1*", "BABII1a_D12", true},
        {"BABIII1c*", "BABIII1c1_SPKR", true}, {"B6ABIII_inne*", "B6ABIII_inne_A", true}, {"*", "X", true},
        {"BAAI*", "", false},              {"~U", "BAAII1a_U", true},        {"~U", "BAAII1a_W", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKrStatementCalculator::MatchesMarkerPattern(QLatin1String(c.Pattern), QLatin1String(c.Marker)), c.Matches)
            << c.Pattern << " " << c.Marker;
}

TEST(KrStatementCalculator, FormulasParseOrFailWithThePosition)
{
    // The uneven spacing and the doubled minus are deliberate input: spaces between terms are
    // ignored, and two minus signs in a row still give -1 instead of cancelling to +1.
    const TFormulaTerms t = TKrStatementCalculator::ParseFormula(QStringLiteral("M(BAA*) + RZIS --@A_I +CH"));
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0].Kind, ftkMarkers);
    EXPECT_EQ(t[0].Patterns, QStringList{QStringLiteral("BAA*")});
    EXPECT_EQ(t[1].Kind, ftkNetResult);
    EXPECT_EQ(t[2].Kind, ftkPosition);
    EXPECT_EQ(t[2].Sign, -1);
    EXPECT_EQ(t[2].Element, QStringLiteral("A_I"));
    EXPECT_EQ(t[3].Kind, ftkChildren);
    EXPECT_EQ(t[3].Sign, 1);
    // Patterns are collected from every M term in order, whatever its sign, and an empty entry is
    // kept: M(;X) contributes an empty pattern and then X.
    EXPECT_EQ(TKrStatementCalculator::MarkerPatterns(QStringLiteral("M(BPBII3a;BPBIII3a)-M(;X)")),
              (QStringList{QStringLiteral("BPBII3a"), QStringLiteral("BPBIII3a"), QString(), QStringLiteral("X")}));

    // Term names are case-sensitive, so ch is not read as CH. The position is counted from one: in
    // CH+ch the first unknown character is the fourth.
    EXPECT_EQ(MessageOf([] { TKrStatementCalculator::ParseFormula(QStringLiteral("CH+ch")); }),
              QString::fromUtf8("Formuła „CH+ch”: nieznany składnik od znaku 4."));
    EXPECT_EQ(MessageOf([] { TKrStatementCalculator::ParseFormula(QStringLiteral("M(BAA*")); }),
              QString::fromUtf8("Formuła „M(BAA*”: brak nawiasu zamykającego."));
    // The expected 4 fits a count that leaves spaces out: in CH+5 the 5 is fourth, while in the
    // quoted text it is seventh. The message still shows the formula with its spaces.
    EXPECT_EQ(MessageOf([] { TKrStatementCalculator::ParseFormula(QStringLiteral(" CH + 5")); }),
              QString::fromUtf8("Formuła „ CH + 5”: nieznany składnik od znaku 4."));
}

// The same bad definitions go through two routes: Evaluate throws, while CheckPositions returns
// the problem as text, so that a definition can be checked without computing it.
TEST(KrStatementCalculator, EvaluationFailsOnCyclesAndUnknownPositions)
{
    // A needs B and B needs A, so neither can be computed first. The message names A, the position
    // at which evaluation entered the loop.
    const TKrStatementPositions cycle = {KrPosition("A", "@B"), KrPosition("B", "@A")};
    EXPECT_EQ(MessageOf([&] { TKrStatementCalculator::Evaluate(cycle, {}, {}, {}); }),
              QString::fromUtf8("Cykliczne odwołanie w formule pozycji A."));
    EXPECT_EQ(TKrStatementCalculator::CheckPositions(cycle), QString::fromUtf8("Cykliczne odwołanie w formule pozycji A."));
    const TKrStatementPositions unknown = {KrPosition("A", "@X")};
    EXPECT_EQ(MessageOf([&] { TKrStatementCalculator::Evaluate(unknown, {}, {}, {}); }),
              QString::fromUtf8("Formuła pozycji A odwołuje się do nieznanej pozycji X."));
    // For an unknown reference the two routes word the message differently, unlike for a cycle, so
    // the texts cannot be shared.
    EXPECT_EQ(TKrStatementCalculator::CheckPositions(unknown), QString::fromUtf8("Pozycja A: odwołanie do nieznanej pozycji X."));

    TKrStatementPositions leaf = {KrPosition("A", "CH"), KrPosition("A_1", "CH", "A")};
    // CH stands for the sum of the child positions, so a position flagged as a leaf has nothing to
    // add up and the formula is rejected.
    leaf[1].Leaf = true;
    EXPECT_EQ(TKrStatementCalculator::CheckPositions(leaf), QString::fromUtf8("Pozycja A_1 bez podpozycji ma formułę CH."));
    // A parent must be present in the same list; here A_1 is given alone and its parent A cannot
    // be found.
    EXPECT_EQ(TKrStatementCalculator::CheckPositions({KrPosition("A_1", "CH", "A")}),
              QString::fromUtf8("Pozycja A_1: brak pozycji nadrzędnej A."));
    // A formula made only of spaces counts as missing, not as one that evaluates to zero.
    EXPECT_EQ(TKrStatementCalculator::CheckPositions({KrPosition("A", " ")}), QString::fromUtf8("Pozycja A bez formuły."));
    // The parser's own message is kept and prefixed with the position, so the reader learns both
    // which position and which formula failed.
    EXPECT_EQ(TKrStatementCalculator::CheckPositions({KrPosition("A", "M(X")}),
              QString::fromUtf8("Pozycja A: Formuła „M(X”: brak nawiasu zamykającego."));
    EXPECT_EQ(TKrStatementCalculator::CheckPositions({}), QString::fromUtf8("Brak pozycji definicji."));
}

// Account 201 has the sub-account 201-1 and is left out, which makes five accounts of six rows.
// Its 999 would otherwise be counted on top of the amounts of its sub-accounts.
TEST(KrStatementCalculator, AccountsSkipParentsAndTakeTheirSides)
{
    const TKrBook book{
        {"201", kakAsset, "", "999", "0"},
        {"201-1", kakAsset, "babii1a_d12", "100", "0"},
        {"201-2", kakAsset, "BABII1a_D12", "30", "10", "5"},
        {"202", kakLiability, "BPBIII1a_D12", "0", "50"},
        {"700", kakRevenue, "RPAI_RKAI_POZ", "0", "200"},
        {"401", kakCost, "RPBI", "80", "0"},
    };
    TKrStatementAccounts accounts = TKrStatementCalculator::Accounts(book.Accounts, book.Turnovers, kssOther);
    ASSERT_EQ(accounts.size(), 5);
    EXPECT_EQ(accounts[0].Number, QStringLiteral("201-1"));
    // The marker typed as babii1a_d12 comes back in the proper spelling. That is more than
    // upper-casing, since the a stays small; the match is needed because patterns are
    // case-sensitive.
    EXPECT_EQ(accounts[0].Marker, QStringLiteral("BABII1a_D12"));
    // The opening debit is added on top of the cumulative amounts: 30 - 10 + 5 = 25. Turnover
    // leaves it out and gives 20, while Debit and Credit stay the plain cumulative figures.
    EXPECT_EQ(accounts[1].Balance, Amount("25"));
    EXPECT_EQ(accounts[1].Turnover, Amount("20"));
    EXPECT_EQ(accounts[1].Debit, Amount("30"));
    EXPECT_EQ(accounts[1].Credit, Amount("10"));
    // ValueFor gives the amount as seen from the requested side, so a credit balance of 50 is
    // positive among the liabilities and a debit of 80 is positive as a cost. The computed side
    // takes nothing from accounts.
    EXPECT_EQ(accounts[2].ValueFor(kssLiabilities), Amount("50"));
    EXPECT_EQ(accounts[3].ValueFor(kssRevenue), Amount("200"));
    EXPECT_EQ(accounts[4].ValueFor(kssCost), Amount("80"));
    EXPECT_EQ(accounts[4].ValueFor(kssComputed), Currency());
    EXPECT_FALSE(TKrStatementAccount().HasAmounts());

    // The fifth argument is the net result, which no balance sheet account here carries; it
    // appears in Pasywa_A_VI. The empty fourth argument means no accounts for the previous period,
    // so that column is zero.
    const TKrStatementLines balance = TKrStatementCalculator::Lines(kssOther, kspBalance, accounts, {}, Amount("120"), {});
    // Accounts 201-1 and 201-2 share a marker and add up in one position: 100 + 25 = 125.
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(balance, QStringLiteral("Aktywa_B_II_1_A_1")), Amount("125"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(balance, QStringLiteral("Aktywa")), Amount("125"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(balance, QStringLiteral("Pasywa_B_III_1_A_1")), Amount("50"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(balance, QStringLiteral("Pasywa_A_VI")), Amount("120"));
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(balance, QStringLiteral("Aktywa")), Currency());

    // The comparative variant gives 200 - 80 = 120. In the calculation variant the cost account
    // drops out, because its marker RPBI has no RK segment, and 200 remains.
    EXPECT_EQ(TKrStatementCalculator::NetResult(kssOther, kspIncomeComparative, accounts), Amount("120"));
    EXPECT_EQ(TKrStatementCalculator::NetResult(kssOther, kspIncomeCalculation, accounts), Amount("200"));
    // A balance sheet has no net result position of its own, so the amount is zero and the element
    // name is empty.
    EXPECT_EQ(TKrStatementCalculator::NetResult(kssOther, kspBalance, accounts), Currency());
    EXPECT_EQ(TKrStatementCalculator::NetResultElement(StatementPositions(kssOther, kspBalance)), QString());
    EXPECT_EQ(TKrStatementCalculator::NetResultElement(StatementPositions(kssNonProfit, kspIncome)), QStringLiteral("O"));
}

// A manual correction is entered on a line, but takes effect only when Adjustments runs over the
// whole list, so each change of Correction must be followed by that call before values are read or
// checked.
TEST(KrStatementCalculator, CorrectionsReachTheTotalsAndTheChecks)
{
    const TKrBook book{{"010", kakAsset, "BAAI1_W", "100", "0"}, {"801", kakLiability, "BPAI", "0", "100"}};
    const TKrStatementAccounts accounts = TKrStatementCalculator::Accounts(book.Accounts, book.Turnovers, kssMicro);
    TKrStatementLines income = TKrStatementCalculator::Lines(kssMicro, kspIncome, accounts, {}, {}, {});
    TKrStatementLines balance = TKrStatementCalculator::Lines(kssMicro, kspBalance, accounts, {}, {}, {});
    TKrStatementCalculator::Adjustments(income, {});
    TKrStatementCalculator::Adjustments(balance, {});
    EXPECT_TRUE(TKrStatementCalculator::Check(kssMicro, kspIncome, balance, income, accounts, true).isEmpty());

    // Aktywa_A is corrected by 10, which lifts the total from 100 to 110 and leaves the sibling
    // Aktywa_B at zero.
    const int at = TKrStatementLineArrayHelper::IndexOf(balance, QStringLiteral("Aktywa_A"));
    balance[at].Correction = Amount("10");
    balance[at].CorrectionNote = QStringLiteral("x");
    TKrStatementCalculator::Adjustments(balance, {});
    EXPECT_EQ(balance[at].Adjustment, Amount("10"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(balance, QStringLiteral("Aktywa")), Amount("110"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(balance, QStringLiteral("Aktywa_B")), Currency());
    // The correction unbalances the sheet, 110 against 100, which is an error. The correction
    // itself is also listed with its note, but only as information that does not count as an
    // error.
    const TKrStatementIssues issues = TKrStatementCalculator::Check(kssMicro, kspIncome, balance, income, accounts, false);
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(issues),
              (QStringList{QString::fromUtf8("Bilans się nie bilansuje: aktywa 110,00, pasywa 100,00, różnica 10,00."),
                           QString::fromUtf8("Pozycja A Aktywa trwałe, w tym środki trwałe: korekta ręczna 10,00 (x).")}));
    EXPECT_TRUE(issues[0].IsError);
    EXPECT_FALSE(issues[1].IsError);

    // A correction of a leaf reaches every position above it; a net-result adjustment reaches the equity.
    TKrStatementLines other = TKrStatementCalculator::Lines(kssOther, kspBalance, {}, {}, {}, {});
    other[TKrStatementLineArrayHelper::IndexOf(other, QStringLiteral("Aktywa_A_I_1"))].Correction = Amount("10");
    TKrStatementCalculator::Adjustments(other, Amount("-3.5"));
    for (const char* e : {"Aktywa_A_I_1", "Aktywa_A_I", "Aktywa_A", "Aktywa"})
        EXPECT_EQ(other[TKrStatementLineArrayHelper::IndexOf(other, QLatin1String(e))].Adjustment, Amount("10")) << e;
    // Corrections travel upwards only: the neighbouring branch is untouched.
    EXPECT_EQ(other[TKrStatementLineArrayHelper::IndexOf(other, QStringLiteral("Aktywa_A_II"))].Adjustment, Currency());
    EXPECT_EQ(other[TKrStatementLineArrayHelper::IndexOf(other, QStringLiteral("Pasywa"))].Adjustment, Amount("-3.5"));

    // A parent computed from markers still carries the corrections below it.
    TKrStatementPositions positions = {KrPosition("A", "M(X)"), KrPosition("A_1", "M(Y)", "A")};
    // The last argument holds one correction per position, in list order. No accounts are given,
    // so A is its own 1 plus the 2 from A_1, and A_1 is just 2.
    EXPECT_EQ(TKrStatementCalculator::Evaluate(positions, {}, {}, {Amount("1"), Amount("2")}),
              (QList<Currency>{Amount("3"), Amount("2")}));
}

// The accounts are chosen so that each goes wrong in its own way: 760 is marked INNE, 761 has a
// marker no position takes, and 762 has none. Account 763 has no marker either, but its amounts
// are zero and it is not reported.
TEST(KrStatementCalculator, ChecksOfResultAndAccounts)
{
    const TKrBook book{
        {"700", kakRevenue, "RPAI_RKAI_POZ", "0", "200"}, {"401", kakCost, "RPBI", "80", "0"},
        {"760", kakRevenue, "INNE", "0", "5"},            {"761", kakRevenue, "XYZ", "0", "7"},
        {"762", kakRevenue, "", "0", "9"},                {"763", kakRevenue, "", "0", "0"},
        {"010", kakAsset, "BAAI1_W", "131", "0"},
    };
    const TKrStatementAccounts accounts = TKrStatementCalculator::Accounts(book.Accounts, book.Turnovers, kssSmall);
    const Currency net = TKrStatementCalculator::NetResult(kssSmall, kspIncomeComparative, accounts);
    // Only 700 and 401 reach the statement, so the result is 200 - 80 = 120.
    EXPECT_EQ(net, Amount("120"));
    const TKrStatementLines income = TKrStatementCalculator::Lines(kssSmall, kspIncomeComparative, accounts, {}, {}, {});
    // The net result is handed over here so that the equity side shows 120 against assets of 131.
    const TKrStatementLines balance = TKrStatementCalculator::Lines(kssSmall, kspBalance, accounts, {}, net, {});
    const TKrStatementIssues issues =
        TKrStatementCalculator::Check(kssSmall, kspIncomeComparative, balance, income, accounts, false);
    // The account-based result takes in the unplaced revenue too: 200 - 80 + 5 + 7 + 9 = 141,
    // which is 21 more than the 120 in the statement. The order of the issues is part of the
    // expectation.
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(issues),
              (QStringList{
                  QString::fromUtf8("Bilans się nie bilansuje: aktywa 131,00, pasywa 120,00, różnica 11,00."),
                  QString::fromUtf8("Wynik netto w rachunku zysków i strat (120,00) różni się od wyniku kont wynikowych "
                                    "(141,00) o -21,00 - sprawdź znaczniki S_12_1 kont wynikowych."),
                  QString::fromUtf8("Konto 760 Konto 760 ze znacznikiem INNE - kwota nie wchodzi do sprawozdania."),
                  QString::fromUtf8("Konto 761 Konto 761: znacznik XYZ nie odpowiada żadnej pozycji sprawozdania "
                                    "(Jednostka mała (załącznik nr 5), Rachunek zysków i strat (wariant porównawczy))."),
                  QString::fromUtf8("Konto 762 Konto 762 bez znacznika S_12_1 - kwota nie wchodzi do sprawozdania."),
              }));
    // Five issues are listed but only four count as errors.
    EXPECT_EQ(TKrStatementIssueArrayHelper::ErrorCount(issues), 4);
    EXPECT_EQ(issues[3].AccountNumber, QStringLiteral("761"));
}

TEST(KrStatementCalculator, ThousandsAndPrintedTexts)
{
    // Halves round away from zero in both directions: 1500 gives 2 and -1500 gives -2. The amount
    // must be rounded in one step; taking -1499.9999 to two decimals first would make it -1500.00
    // and then -2 instead of -1.
    const struct {
        const char* Amount;
        std::int64_t Thousands;
    } cases[] = {{"1499.99", 1}, {"1500", 2}, {"-1500", -2}, {"499.99", 0}, {"-1499.9999", -1}, {"0", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TKrStatementCalculator::RoundToThousands(Amount(c.Amount)), c.Thousands) << c.Amount;
    EXPECT_EQ(StatementAmountText(Amount("1499.99"), true), QStringLiteral("1"));
    EXPECT_EQ(StatementAmountText(Amount("-1500"), true), QStringLiteral("-2"));
    EXPECT_EQ(StatementAmountText(Amount("12345.678"), false), QString::fromUtf8("12 345,68"));
    EXPECT_EQ(StatementAmountText(Amount("12345.678"), true), QStringLiteral("12"));
    EXPECT_EQ(StatementAmountText(Amount("-2500000"), true), QStringLiteral("-2 500"));
    EXPECT_EQ(TKrStatementCalculator::AmountText(Amount("-1234567.5")), QString::fromUtf8("-1 234 567,50"));
    const QString a = QStringLiteral("a"), b = QStringLiteral("b");
    // Surrounding spaces are ignored and 2 selects the second text. The other flags tried,
    // including an empty one and the unknown 3, fall back to the first.
    EXPECT_EQ(StatementFlagText(QStringLiteral(" 2 "), a, b), b);
    for (const char* flag : {"1", "", "0", "3"})
        EXPECT_EQ(StatementFlagText(QLatin1String(flag), a, b), a) << flag;
}

// A disposal enters as one net figure: the gain position takes it when positive, the loss position otherwise,
// and the totals above them and the net result follow.
TEST(KrStatementCalculator, DisposalResultsAreNet)
{
    // Each marker carries a segment for both variants: RPDI_RKGI_POZ feeds D_I in the comparative
    // variant and G_I in the calculation one. The same account can thus be tested against both.
    const char* nonFinancialIn = "RPDI_RKGI_POZ";
    const char* nonFinancialOut = "RPEI_RKHI_POZ";
    const char* financialIn = "RPGIII_RKJIII_POW";
    const char* financialOut = "RPHII_RKKII_POW";
    const struct {
        TKrStatementStructure Structure;
        TKrStatementPart Part;
        const char* Gain;
        const char* Loss;
        const char* RevenueMarker;
        const char* CostMarker;
        // The last two columns name sub-positions that should repeat the gain or loss. They are
        // empty where there is none to test, and the check below is then skipped.
        const char* GainOfRelated;
        const char* LossOfRelated;
    } kinds[] = {
        {kssOther, kspIncomeComparative, "D_I", "E_I", nonFinancialIn, nonFinancialOut, "", ""},
        {kssOther, kspIncomeComparative, "G_III", "H_II", financialIn, financialOut, "G_III_J", "H_II_J"},
        {kssOther, kspIncomeCalculation, "G_I", "H_I", nonFinancialIn, nonFinancialOut, "", ""},
        {kssOther, kspIncomeCalculation, "J_III", "K_II", financialIn, financialOut, "J_III_J", "K_II_J"},
        {kssSmall, kspIncomeComparative, "F_III", "G_II", financialIn, financialOut, "F_III_1", "G_II_1"},
        {kssSmall, kspIncomeCalculation, "H_III", "I_II", financialIn, financialOut, "H_III_1", "I_II_1"},
    };
    const struct {
        const char* Revenue;
        const char* Cost;
        const char* Gain;
        // The sales cover a gain, a loss and an even result: 9000 - 4000 puts 5000 in the gain
        // position, the reverse puts 5000 in the loss position, and equal amounts leave both at
        // zero.
        const char* Loss;
    } sales[] = {{"9000", "4000", "5000", "0"}, {"4000", "9000", "0", "5000"}, {"4000", "4000", "0", "0"}};
    for (const auto& k : kinds)
        for (const auto& s : sales) {
            // The trace names the position and the amounts, since otherwise a failure would not
            // tell which of the combinations was running.
            SCOPED_TRACE(std::string(k.Gain) + " " + s.Revenue + "/" + s.Cost);
            const TKrBook book{{"770", kakRevenue, k.RevenueMarker, "0", s.Revenue},
                               {"771", kakCost, k.CostMarker, s.Cost, "0"}};
            const TKrStatementAccounts accounts = TKrStatementCalculator::Accounts(book.Accounts, book.Turnovers, k.Structure);
            const TKrStatementLines lines = TKrStatementCalculator::Lines(k.Structure, k.Part, accounts, {}, {}, {});
            const auto value = [&](const QString& AElement) { return TKrStatementLineArrayHelper::ValueOf(lines, AElement); };
            // The parent is read from the definition itself, so the table needs no further column
            // for each structure.
            const auto parent = [&](const char* AElement) {
                return lines.at(TKrStatementLineArrayHelper::IndexOf(lines, QLatin1String(AElement))).Position.Parent;
            };
            EXPECT_EQ(value(QLatin1String(k.Gain)), Amount(s.Gain));
            EXPECT_EQ(value(QLatin1String(k.Loss)), Amount(s.Loss));
            // Nothing else is booked, so the parent must equal the single figure below it. Gross
            // amounts of 9000 and 4000 would show up here.
            EXPECT_EQ(value(parent(k.Gain)), Amount(s.Gain));
            EXPECT_EQ(value(parent(k.Loss)), Amount(s.Loss));
            if (*k.GainOfRelated) {
                EXPECT_EQ(value(QLatin1String(k.GainOfRelated)), Amount(s.Gain));
                EXPECT_EQ(value(QLatin1String(k.LossOfRelated)), Amount(s.Loss));
            }
            // The net result keeps its sign: 4000 - 9000 gives -5000, although the loss position
            // shows a positive 5000.
            EXPECT_EQ(TKrStatementCalculator::NetResult(k.Structure, k.Part, accounts), Amount(s.Revenue) - Amount(s.Cost));
        }
}

// Rounded to thousands, every position whose sub-positions make it up still equals their sum, the difference
// going to the largest of them; a "w tym" position keeps its own rounding, and the balance sheet balances.
TEST(KrStatementCalculator, StatementInThousandsAddsUp)
{
    // Both sides add up to 1,420,600, but many parts sit near a rounding boundary, so rounding
    // each position by itself would leave sums that do not agree.
    const TKrBook book{
        {"011", kakAsset, "BAAII1a_W", "700450", "0"},      {"310", kakAsset, "BABI1", "360400", "0"},
        {"131", kakAsset, "BABIII1c1_SPKR", "359750", "0"}, {"801", kakLiability, "BPAI", "0", "349700"},
        {"811", kakLiability, "BPAII_INN", "0", "1000"},    {"812", kakLiability, "BPAIIWS", "0", "600"},
        {"202", kakLiability, "BPBIII1a_D12", "0", "600650"}, {"231", kakLiability, "BPBIII3h", "0", "468650"},
    };
    const TKrStatementAccounts accounts = TKrStatementCalculator::Accounts(book.Accounts, book.Turnovers, kssOther);
    // The same accounts serve as both periods, and the previous column is then negated. This tests
    // negative amounts and shows that each column is rounded on its own.
    TKrStatementLines exact = TKrStatementCalculator::Lines(kssOther, kspBalance, accounts, accounts, {}, {});
    for (TKrStatementLine& line : exact)
        line.Previous = -line.Previous; // the other column rounds the other way
    const TKrStatementLines rounded = TKrStatementCalculator::InThousands(exact);
    ASSERT_EQ(rounded.size(), exact.size());

    const auto thousands = [&](const char* AElement) {
        // Raw counts ten-thousandths, so a thousand is 10,000,000 raw units.
        return TKrStatementLineArrayHelper::ValueOf(rounded, QLatin1String(AElement)).Raw() / 10'000'000;
    };
    // Work goes from the top down. The total 1420.6 becomes 1421; its parts 351.3 and 1069.3 round
    // to 351 and 1069, one short, so the larger Pasywa_B becomes 1070.
    EXPECT_EQ(thousands("Pasywa"), 1421);
    EXPECT_EQ(thousands("Pasywa_A"), 351);
    EXPECT_EQ(thousands("Pasywa_B"), 1070);
    // The difference can also be negative: 349.7 and 1.6 round to 350 and 2, one more than the 351
    // above them, so the larger Pasywa_A_I goes down to 349.
    EXPECT_EQ(thousands("Pasywa_A_I"), 349);
    EXPECT_EQ(thousands("Pasywa_A_II"), 2);
    // This position covers only 600 of the 1600 above it, so it is rounded alone to 1 and is not
    // raised to match its parent's 2.
    EXPECT_EQ(thousands("Pasywa_A_II_1"), 1);
    EXPECT_EQ(thousands("Aktywa"), 1421);
    EXPECT_EQ(thousands("Aktywa_B"), 721);
    // Aktywa_B was raised from 720 to 721, and that extra thousand must be passed on: Aktywa_B_I,
    // with 360.4 the larger part, takes it down to this position.
    EXPECT_EQ(thousands("Aktywa_B_I_1"), 361);
    EXPECT_EQ(thousands("Aktywa_B_III_1_C_1"), 360);

    int parents = 0;
    for (int i = 0; i < rounded.size(); ++i) {
        const TKrStatementLine& line = rounded.at(i);
        EXPECT_EQ(line.Value().Raw() % 10'000'000, 0) << line.Position.Element.toStdString();
        EXPECT_EQ(line.Previous.Raw() % 10'000'000, 0) << line.Position.Element.toStdString();
        Currency exactSum, exactPrevious, sum, previous;
        bool hasChildren = false;
        for (int j = 0; j < rounded.size(); ++j)
            if (rounded.at(j).Position.Parent == line.Position.Element) {
                hasChildren = true;
                exactSum += exact.at(j).Value();
                exactPrevious += exact.at(j).Previous;
                sum += rounded.at(j).Value();
                previous += rounded.at(j).Previous;
            }
        if (!hasChildren)
            continue;
        ++parents;
        // Rounded children must match the parent only if the exact ones did. This leaves out
        // parents whose sub-positions show just a part of the amount. The two columns are tested
        // separately, because one may add up where the other does not.
        if (exactSum == exact.at(i).Value()) {
            EXPECT_EQ(sum, line.Value()) << line.Position.Element.toStdString();
        }
        if (exactPrevious == exact.at(i).Previous) {
            EXPECT_EQ(previous, line.Previous) << line.Position.Element.toStdString();
        }
    }
    // Guards the loop above: if the parent links were lost, it would skip every line and pass
    // without checking anything.
    EXPECT_GT(parents, 30);
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(rounded, QStringLiteral("Aktywa")),
              TKrStatementLineArrayHelper::ValueOf(rounded, QStringLiteral("Pasywa")));
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(rounded, QStringLiteral("Pasywa")), Amount("-1421000"));
    // The mirrored column moves the same way: -1069.3 would round to -1069, but the largest part
    // by size takes the difference and becomes -1070.
    EXPECT_EQ(TKrStatementLineArrayHelper::PreviousOf(rounded, QStringLiteral("Pasywa_B")), Amount("-1070000"));
}

// Receivables and liabilities are never offset: each analytic account of a settlement account enters by its
// own balance, a debit one among the assets and a credit one among the liabilities.
TEST(KrStatementCalculator, SettlementBalancesSplitToBothSides)
{
    TKrBook book{
        {"201", kakAssetLiability, "BABII3a_D12", "0", "0"},
        {"201-1", kakAssetLiability, "BABII3a_D12", "7000", "0"},
        {"201-2", kakAssetLiability, "BABII3a_D12", "0", "500"},
        {"202", kakAssetLiability, "BPBIII3d_D12", "0", "0"},
        {"202-1", kakAssetLiability, "BPBIII3d_D12", "81807.55", "0"},
        {"202-2", kakAssetLiability, "BPBIII3d_D12", "0", "10000"},
        {"202-3", kakAssetLiability, "BPBIII3d_D12", "1200", "0"},
        {"221", kakAssetLiability, "BABII3b", "0", "300"},
        {"230", kakAssetLiability, "BPBIII3h", "50", "0"},
        {"070", kakLiability, "BAAII1e_U", "0", "900"},
        {"134", kakLiability, "BPBIII3a", "40", "0"},
    };
    // The supplier paid in advance for goods says so itself.
    book.Accounts[6].MarkerS12_2 = QStringLiteral("BABI5");
    const TKrStatementAccounts accounts = TKrStatementCalculator::Accounts(book.Accounts, book.Turnovers, kssOther);
    ASSERT_EQ(accounts.size(), 9);
    // The account's own marker is kept; StatementMarker decides where the balance goes. A debit
    // balance on 202-1 moves to the opposite marker, a credit one on 202-2 stays, and for 202-3
    // the second marker is preferred to the usual opposite one.
    EXPECT_EQ(accounts[2].Marker, QStringLiteral("BPBIII3d_D12"));
    EXPECT_EQ(accounts[2].StatementMarker(), QStringLiteral("BABII3a_D12"));
    EXPECT_EQ(accounts[3].StatementMarker(), QStringLiteral("BPBIII3d_D12"));
    EXPECT_EQ(accounts[4].StatementMarker(), QStringLiteral("BABI5"));

    const TKrStatementLines balance = TKrStatementCalculator::Lines(kssOther, kspBalance, accounts, {}, {}, {});
    const auto value = [&](const char* AElement) { return TKrStatementLineArrayHelper::ValueOf(balance, QLatin1String(AElement)); };
    const struct {
        const char* Element;
        const char* Value;
    } expected[] = {
        {"Aktywa_B_II_3_A_1", "88807.55"}, // 7 000 from the customer and 81 807,55 from the supplier
        {"Pasywa_B_III_3_D_1", "10500"},   // 10 000 to the supplier and 500 overpaid by the customer
        {"Aktywa_B_I_5", "1200"},
        {"Aktywa_B_II_3_B", "0"},
        {"Pasywa_B_III_3_G", "300"},
        {"Aktywa_B_II_3_C", "50"},
        {"Pasywa_B_III_3_H", "0"},
        // Neither a write-off nor a bank credit is a settlement: no other side.
        {"Aktywa_A_II_1_E", "-900"},
        {"Pasywa_B_III_3_A", "-40"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(value(e.Element), Amount(e.Value)) << e.Element;
    // Both sides grow by the same amount, so the sheet still balances as it did net.
    EXPECT_EQ(value("Aktywa") - value("Pasywa"), Amount("7000") - Amount("500") + Amount("81807.55") - Amount("10000") +
                                                     Amount("1200") - Amount("300") + Amount("50") - Amount("900") + Amount("40"));

    const struct {
        TKrMarkerDictionary Dictionary;
        const char* Marker;
        // The mapping is not a strict inverse: BPBIII3e leads to BABII3a_D12, which leads back to
        // BPBIII3d_D12. An empty counter means the balance has no other side. The dictionary
        // matters as well, since B6PBIII has a counter only in the non-profit one.
        const char* Counter;
    } pairs[] = {{kmdOther, "BPBIII3d_D12", "BABII3a_D12"}, {kmdOther, "BABII3a_D12", "BPBIII3d_D12"},
                 {kmdOther, "BPBIII3e", "BABII3a_D12"},     {kmdOther, "BABII3c_W", "BPBIII3i"},
                 {kmdOther, "BABIII1c1_SPKR", ""},          {kmdOther, "B6PBIII", ""},
                 {kmdNonProfit, "B6PBIII", "B6ABII_W"}};
    for (const auto& p : pairs)
        EXPECT_EQ(TKrStatementCalculator::CounterMarker(p.Dictionary, QLatin1String(p.Marker)), QLatin1String(p.Counter)) << p.Marker;
}

// Cash, stock and prepayments below zero are a warning; a negative receivable position cannot arise any more.
TEST(KrStatementCalculator, NegativeCashStockOrPrepaymentsWarn)
{
    // The amounts still balance: -250 - 80 - 20 + 10 + 350 = 10 on the assets side against 10 of
    // liabilities. The negative positions are therefore reported without a balance error.
    const TKrBook book{
        {"100", kakAsset, "BABIII1c1_SPKR", "0", "250"},
        {"330", kakAsset, "BABI4", "0", "80"},
        {"640", kakAsset, "BABIV", "0", "20"},
        {"641", kakAsset, "BAAV2_W", "10", "0"},
        {"202", kakAssetLiability, "BPBIII3d_D12", "350", "0"},
        {"801", kakLiability, "BPAI", "0", "10"},
    };
    const TKrStatementAccounts accounts = TKrStatementCalculator::Accounts(book.Accounts, book.Turnovers, kssOther);
    const TKrStatementLines balance = TKrStatementCalculator::Lines(kssOther, kspBalance, accounts, {}, {}, {});
    const QStringList texts =
        TKrStatementIssueArrayHelper::Texts(TKrStatementCalculator::Check(kssOther, kspIncomeComparative, balance, {}, accounts, false));
    // Counts the warnings for one position by its display name, so 1 also proves that the warning
    // is not repeated.
    const auto warned = [&](const char* AElement) {
        const int i = TKrStatementLineArrayHelper::IndexOf(balance, QLatin1String(AElement));
        return texts.filter(QStringLiteral("Pozycja ") + balance.at(i).DisplayName() + QStringLiteral(" ma wartość ujemną")).size();
    };
    EXPECT_EQ(warned("Aktywa_B_III_1_C_1"), 1);
    EXPECT_EQ(warned("Aktywa_B_I_4"), 1);
    EXPECT_EQ(warned("Aktywa_B_IV"), 1);
    EXPECT_EQ(warned("Aktywa_A_V_2"), 0);
    // Account 202 has a liability marker and a debit balance, so its 350 appears here as a
    // positive receivable instead of a negative liability.
    EXPECT_EQ(warned("Aktywa_B_II_3_A_1"), 0);
    EXPECT_EQ(warned("Aktywa_B_III"), 0); // more than cash
    EXPECT_TRUE(texts.contains(QStringLiteral("Pozycja ") + balance.at(TKrStatementLineArrayHelper::IndexOf(balance, QStringLiteral("Aktywa_B_III_1_C_1"))).DisplayName() +
                               QStringLiteral(" ma wartość ujemną -250,00 - nie może być ujemna: sprawdź salda kont i ich znaczniki S_12_1.")))
        << texts.join('\n').toStdString();
    EXPECT_EQ(texts.filter(QStringLiteral("Bilans się nie bilansuje")).size(), 0);
}
