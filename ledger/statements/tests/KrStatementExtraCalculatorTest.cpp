/*
 * Tests the calculator of the extra statement parts from the bottom up: parsing formulas into
 * signed terms, matching accounts to conditions, turning postings into cash flows, evaluating rows
 * and checking finished parts. Account balances are positive on the debit side, so equity is
 * negative in the accounts and formulas turn it with a leading minus. Formula errors are thrown
 * and read through MessageOf, while the checks return lists of issues. Message texts are mostly
 * compared in full, so a change of wording in the calculator has to be repeated here.
 */
#include "ledger/statements/uKrStatementExtraCalculator.h"
#include "ledger/statements/uKrStatementExtraDefinitions.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

Currency Money(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The marker is derived from the number, so account 201 carries M201 and a test can see that the
// marker travelled with the account.
TKrStatementCashEntry KrEntry(qint32 ADocument, const char* AAccount, bool ADebit, const char* AAmount, bool ACash = false)
{
    return TKrStatementCashEntry{ADocument, QString::fromLatin1(AAccount), QStringLiteral("M") + QLatin1String(AAccount),
                                 ADebit, Money(AAmount), ACash};
}

// ABalance is the closing balance. Turnover has to stay Debit - Credit, because the opening
// balance is the closing one less the turnover: 820 below opens at -30 - (10 - 20) = -20.
TKrStatementAccount KrExtraAccount(const char* ANumber, const char* AMarker, const char* ABalance, const char* ADebit,
                                   const char* ACredit)
{
    TKrStatementAccount a;
    a.Number = QString::fromLatin1(ANumber);
    a.Marker = QString::fromLatin1(AMarker);
    a.Balance = Money(ABalance);
    a.Debit = Money(ADebit);
    a.Credit = Money(ACredit);
    a.Turnover = a.Debit - a.Credit;
    return a;
}

// AParent links a row to the one above it; CH in a formula adds up the rows that name its row as
// their parent.
TKrStatementPosition KrExtraPosition(const char* AElement, const char* AFormula, const char* AParent = "")
{
    TKrStatementPosition p;
    p.Element = QString::fromLatin1(AElement);
    p.Formula = QString::fromLatin1(AFormula);
    p.Parent = QString::fromLatin1(AParent);
    p.Side = kssComputed;
    return p;
}

// The amounts are set directly instead of being evaluated, so that the checks can be given totals
// that disagree.
TKrStatementLine KrExtraLine(const char* AElement, const char* AValue, const char* APrevious = "0")
{
    TKrStatementLine l;
    l.Position = KrExtraPosition(AElement, "0");
    l.Computed = Money(AValue);
    l.Previous = Money(APrevious);
    return l;
}

} // namespace

TEST(KrStatementExtraCalculator, TermsParseOrFail)
{
    // The signs before and after a function name are separate: in -SO-( the first minus gives Sign
    // -1, the second gives Part -1, the negative part of the amount.
    const TExtraTerms t = TKrStatementExtraCalculator::ParseTerms(QStringLiteral("-SO-(BPAV*;BPAVI) + 12.5 - @IA_1 +T(B)+ZN"));
    ASSERT_EQ(t.size(), 5);
    EXPECT_EQ(t[0].Kind, etkOpening);
    EXPECT_EQ(t[0].Sign, -1);
    EXPECT_EQ(t[0].Part, -1);
    EXPECT_EQ(t[0].Argument, QStringLiteral("BPAV*;BPAVI"));
    EXPECT_EQ(t[1].Kind, etkConstant);
    EXPECT_EQ(t[1].Value, Money("12.5"));
    EXPECT_EQ(t[2].Kind, etkPosition);
    EXPECT_EQ(t[2].Sign, -1);
    EXPECT_EQ(t[3].Kind, etkTax);
    EXPECT_EQ(t[3].Argument, QStringLiteral("B"));
    EXPECT_EQ(t[4].Kind, etkProfit);
    EXPECT_TRUE(TKrStatementExtraCalculator::ParseTerms(QStringLiteral("  ")).isEmpty());
    // Part 0 stands for the whole amount, without a split by sign.
    EXPECT_EQ(TKrStatementExtraCalculator::ParseTerms(QStringLiteral("RZIS+OW(X)"))[1].Part, 0);

    // A word with a bracket is read as a function, so ZN, valid by itself, is reported as an
    // unknown one. Character positions count from 1 and point to the sign of the term: in "CH + ]"
    // that is the plus, character 4.
    const struct {
        const char* Formula;
        const char* Message;
    } errors[] = {
        {"ZN+(X)", "Formuła „ZN+(X)”: nieznana funkcja ZN."},
        {"PW+(X)", "Formuła „PW+(X)”: część dodatnia / ujemna tylko dla SO, SZ, OW, OM."},
        {"OM(X", "Formuła „OM(X”: brak nawiasu zamykającego."},
        {"CH+@", "Formuła „CH+@”: brak elementu po „@”."},
        {"XY", "Formuła „XY”: nieznany składnik XY."},
        {"CH + ]", "Formuła „CH + ]”: nieznany składnik od znaku 4."},
        {"1.2.3", "Formuła „1.2.3”: nieznany składnik od znaku 1."},
    };
    for (const auto& e : errors)
        EXPECT_EQ(MessageOf([&] { TKrStatementExtraCalculator::ParseTerms(QString::fromUtf8(e.Formula)); }),
                  QString::fromUtf8(e.Message));
    EXPECT_EQ(MessageOf([] { ExpandExtraFormula(QStringLiteral("OM({CASH)"), false); }),
              QString::fromUtf8("Formuła „OM({CASH)”: brak nawiasu „}”."));
}

TEST(KrStatementExtraCalculator, ConditionsOfAccounts)
{
    // One of the alternatives between semicolons is enough, while conditions joined by & must all
    // hold. A # tests the account number instead of the marker, ! negates and a final * allows any
    // rest. ~A holds for the marker ending in _A but not for the one ending in _W, although that
    // contains the letter A too. Empty conditions match nothing, even when negated, so an empty
    // list does not take in every account.
    const struct {
        const char* Conditions;
        const char* Number;
        const char* Marker;
        bool Matches;
    } cases[] = {
        {"BABIII1c*", "100", "BABIII1c1_SPKR", true},
        {"#225*", "225-1", "", true},
        {"#225*", "22", "X", false},
        {"#225", "225", "", true},
        {"#225", "225-1", "", false},
        {"B6ABIII_inne*&!~A&#1*", "130", "B6ABIII_inne_W", true},
        {"B6ABIII_inne*&!~A&#1*", "130", "B6ABIII_inne_A", false},
        {"B6ABIII_inne*&!~A&#1*", "230", "B6ABIII_inne_W", false},
        {"", "100", "X", false},
        {" ; ", "100", "X", false},
        {"X;Y", "1", "Y", true},
        {"!", "1", "Y", false},
        {"*", "", "", true},
        {"!X", "1", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TKrStatementExtraCalculator::Matches(QLatin1String(c.Conditions), QLatin1String(c.Number),
                                                       QLatin1String(c.Marker)),
                  c.Matches)
            << c.Conditions << " " << c.Number << " " << c.Marker;
}

TEST(KrStatementExtraCalculator, CashIsSharedAmongTheCounterAccounts)
{
    // Cash debit 100.00 against a non-cash debit 50.00 and credits 60.00, 40.00 and 50.00.
    TKrStatementCashItems items = TKrStatementExtraCalculator::CashFlowsFrom(
        {KrEntry(1, "100", true, "100", true), KrEntry(1, "300", true, "50"), KrEntry(1, "201", false, "60"),
         KrEntry(1, "202", false, "40"), KrEntry(1, "203", false, "50")});
    // Cash on the debit side is shared by the credits, 150 in total: 60 * 100 / 150 = 40, 40 * 100
    // / 150 = 26.67 and 50 * 100 / 150 = 33.33, together 100 again. The debit of account 300 gets
    // no item.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].AccountNumber, QStringLiteral("201"));
    EXPECT_EQ(items[0].Marker, QStringLiteral("M201"));
    EXPECT_EQ(items[0].Inflow, Money("40"));
    EXPECT_EQ(items[1].Inflow, Money("26.67"));
    EXPECT_EQ(items[2].Inflow, Money("33.33"));
    for (const TKrStatementCashItem& i : items)
        EXPECT_EQ(i.Outflow, Currency());

    // Whole amounts when the cash covers the counter total; rounding rests on the largest share; a document
    // without cash adds nothing; documents are taken in order of their ids, items in order of first share.
    items = TKrStatementExtraCalculator::CashFlowsFrom(
        {KrEntry(7, "401", true, "10"), KrEntry(7, "202", false, "10"), KrEntry(5, "100", true, "100", true),
         KrEntry(5, "201", false, "60"), KrEntry(5, "202", false, "40"), KrEntry(3, "100", false, "100", true),
         KrEntry(3, "401", true, "33.33"), KrEntry(3, "402", true, "33.33"), KrEntry(3, "403", true, "33.33"),
         KrEntry(9, "100", false, "10", true), KrEntry(9, "401", true, "30")});
    // In document 3 each share of 100 rounds to 33.33, and the missing 0.01 goes to the first of
    // the equal shares. Document 9 then adds its 10 of cash to the existing item of 401. Document
    // 7 has no cash, so 202 receives only the 40 of document 5.
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(TKrStatementCashItemArrayHelper::IndexOf(items, QStringLiteral("401")), 0);
    EXPECT_EQ(items[0].Outflow, Money("33.34") + Money("10"));
    EXPECT_EQ(items[1].Outflow, Money("33.33"));
    EXPECT_EQ(items[2].Outflow, Money("33.33"));
    EXPECT_EQ(items[3].AccountNumber, QStringLiteral("201"));
    EXPECT_EQ(items[3].Inflow, Money("60"));
    EXPECT_EQ(items[4].Inflow, Money("40"));
    EXPECT_EQ(TKrStatementCashItemArrayHelper::IndexOf(items, QStringLiteral("999")), -1);
}

TEST(KrStatementExtraCalculator, EvaluationOfTermsAndCorrections)
{
    TKrStatementExtraData d;
    // SZ adds up closing balances, OW debits and OM credits: row Z is 70 + (10 + 0 + 90) - (20 +
    // 60) = 90.
    d.Accounts = {KrExtraAccount("820", "BPAV", "-30", "10", "20"), KrExtraAccount("821", "BPAVI", "-50", "0", "60"),
                  KrExtraAccount("100", "BABIII1c1_SPKR", "70", "90", "40")};
    // PW reads Inflow and PR Outflow, so row P is 5 - 1 = 4.
    d.CashItems = {TKrStatementCashItem{QStringLiteral("201"), QStringLiteral("BABII1a_D12"), Money("5"), Money("1")}};
    // ZN - SN comes to 8 for a loss of 8 as for a profit of 8: row N is -8 + 8 = 0 here and 8 + 8
    // = 16 after the change below.
    d.NetResult = Money("-8");
    d.HasTax = true;
    d.Tax.ExemptRevenue = Money("4");
    // The part is taken from the sum of the accounts, not from each one: SO+ in row RP is 0
    // although 821 alone opens at 10. SO- in row RM is -10, which the leading minus turns into 10.
    TKrStatementPositions p = {
        KrExtraPosition("R", "-SO(BPAV*;BPAVI)"), KrExtraPosition("RP", "-SO+(BPAV*;BPAVI)"),
        KrExtraPosition("RM", "-SO-(BPAV*;BPAVI)"), KrExtraPosition("Z", "SZ(BABIII1c*)+OW(*)-OM(#82*)"),
        KrExtraPosition("P", "PW(BABII*)-PR(*)"),   KrExtraPosition("N", "RZIS+ZN-SN"),
        KrExtraPosition("T", "T(B)+T(x)+1.5"),      KrExtraPosition("C", "CH"),
        KrExtraPosition("C_1", "@R", "C"),          KrExtraPosition("C_2", "@N", "C"),
        KrExtraPosition("H", ""),
    };
    p.last().Container = true;
    // The opening balance of the retained results is -30 - (-10) + -50 - (-60) = -10: a credit balance.
    EXPECT_EQ(TKrStatementExtraCalculator::Evaluate(p, d, {}),
              (QList<Currency>{Money("10"), Currency(), Money("10"), Money("90"), Money("4"), Currency(), Money("5.5"),
                               Money("10"), Money("10"), Currency(), Currency()}));
    // Without tax data the T terms count as zero, although d.Tax is still filled; the constant 1.5
    // remains of row T.
    d.HasTax = false;
    d.NetResult = Money("8");
    const QList<Currency> again = TKrStatementExtraCalculator::Evaluate(p, d, {});
    EXPECT_EQ(again.at(5), Money("16"));
    EXPECT_EQ(again.at(6), Money("1.5"));

    TKrStatementLines lines;
    for (const TKrStatementPosition& x : p) {
        TKrStatementLine l;
        l.Position = x;
        lines.append(l);
    }
    lines[8].Correction = Money("2");
    lines[10].Correction = Money("9");
    lines[4].Correction = Money("1");
    // Adjustments follow the formulas: C sums its children by CH and takes over the 2 of C_1.
    // Nothing flows back to R, which C_1 refers to, and the 9 entered on the container H is
    // dropped.
    TKrStatementExtraCalculator::ApplyCorrections(lines);
    EXPECT_EQ(lines[8].Adjustment, Money("2"));
    EXPECT_EQ(lines[7].Adjustment, Money("2"));
    EXPECT_EQ(lines[4].Adjustment, Money("1"));
    EXPECT_EQ(lines[10].Adjustment, Currency());
    EXPECT_EQ(lines[0].Adjustment, Currency());

    // A chain of references that returns to its start could never be resolved, so it has to end in
    // an error.
    EXPECT_EQ(MessageOf([] {
                  TKrStatementExtraCalculator::Evaluate({KrExtraPosition("A", "@B"), KrExtraPosition("B", "@A")}, {}, {});
              }),
              QString::fromUtf8("Cykliczne odwołanie w formule pozycji A."));
    EXPECT_EQ(MessageOf([] { TKrStatementExtraCalculator::Evaluate({KrExtraPosition("A", "@X")}, {}, {}); }),
              QString::fromUtf8("Formuła pozycji A odwołuje się do nieznanej pozycji X."));
}

TEST(KrStatementExtraCalculator, PartsFromTheBooks)
{
    TKrStatementExtraData d;
    // Account 100 opens at 150 - (200 - 100) = 50 and closes at 150, which gives F, G and their
    // difference E = 100.
    d.Accounts = {KrExtraAccount("100", "BABIII1c1_SPKR", "150", "200", "100"), KrExtraAccount("801", "BPAI", "-100", "0", "0"),
                  KrExtraAccount("860", "BPAVI", "-50", "0", "50")};
    d.NetResult = Money("50");
    const TKrStatementLines cash = TKrStatementExtraCalculator::CalculatePart(kssSmall, kspCashFlowIndirect, d, {});
    EXPECT_EQ(cash.size(), 60);
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(cash, QStringLiteral("F")), Money("50"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(cash, QStringLiteral("G")), Money("150"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(cash, QStringLiteral("E")), Money("100"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(cash, QStringLiteral("A_I")), Money("50"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(cash, QStringLiteral("A")), Currency());
    const TKrStatementLines equity = TKrStatementExtraCalculator::CalculatePart(kssOther, kspEquity, d, {});
    // 801 opens at -100 and 860 at -50 - (0 - 50) = 0; with the sign turned, the opening equity is
    // 100.
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(equity, QStringLiteral("I")), Money("100"));
    EXPECT_EQ(TKrStatementLineArrayHelper::ValueOf(equity, QStringLiteral("IA_6_A")), Money("50"));

    EXPECT_EQ(TKrStatementExtraCalculator::CheckDefinitions(kssSmall, kspBalance),
              QString::fromUtf8("Część nie jest częścią dodatkową sprawozdania."));
}

TEST(KrStatementExtraCalculator, ChecksOfTheExtraParts)
{
    // The amounts break five rules: D 100 against E 90, G 120 against F 10 + D 100 = 110, A_I 40
    // against the net result 50, and for the previous year D 5 against E 6 and its closing cash 20
    // against F 10. The manual correction adds the sixth message.
    TKrStatementLines cash = {KrExtraLine("A_I", "40"), KrExtraLine("D", "100", "5"), KrExtraLine("E", "90", "6"),
                              KrExtraLine("F", "10"), KrExtraLine("G", "120", "20")};
    cash[0].Correction = Money("1");
    cash[0].CorrectionNote = QStringLiteral("n");
    // The correction message takes its heading from Part and, as Code is empty, the label A.I from
    // the element A_I.
    cash[0].Position.Part = kspCashFlowIndirect;
    cash[0].Position.Name = QStringLiteral("Zysk");
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(TKrStatementExtraCalculator::CheckCashFlow(kspCashFlowIndirect, cash, Money("50"), true)),
              (QStringList{
                  QString::fromUtf8("Rachunek przepływów: przepływy pieniężne netto razem (D) 100,00 różnią się od bilansowej "
                                    "zmiany stanu środków pieniężnych (E) 90,00 o 10,00 - sprawdź znaczniki S_12_1 kont i "
                                    "korekty pozycji."),
                  QString::fromUtf8("Rachunek przepływów: środki pieniężne na koniec okresu (G) 120,00 różnią się od stanu na "
                                    "początek (F) 10,00 powiększonego o przepływy netto (D) 100,00."),
                  QString::fromUtf8("Rachunek przepływów: zysk (strata) netto (A.I) 40,00 różni się od wyniku netto rachunku "
                                    "zysków i strat 50,00."),
                  QString::fromUtf8("Rachunek przepływów roku poprzedniego: przepływy netto razem (D) 5,00, bilansowa zmiana "
                                    "stanu środków pieniężnych (E) 6,00."),
                  QString::fromUtf8("Rachunek przepływów: środki pieniężne na początek okresu 10,00 różnią się od stanu na "
                                    "koniec roku poprzedniego 20,00."),
                  QString::fromUtf8("Rachunek przepływów pieniężnych (metoda pośrednia), pozycja A.I Zysk: korekta ręczna "
                                    "1,00 (n)."),
              }));
    // The direct method makes no comparison of A_I with the net result, and false leaves out the
    // two that need the previous year, so three of the six messages remain.
    EXPECT_EQ(TKrStatementExtraCalculator::CheckCashFlow(kspCashFlowDirect, cash, Money("50"), false).size(), 3);
    EXPECT_TRUE(TKrStatementExtraCalculator::CheckCashFlow(kspCashFlowDirect, {}, Money("50"), true).isEmpty());

    TKrStatementLines equity = {KrExtraLine("I", "90"), KrExtraLine("IA_1", "10"), KrExtraLine("IA_1_1", "5"),
                                KrExtraLine("IA_1_2", "16"), KrExtraLine("II", "100")};
    equity[3].Position.Code = QStringLiteral("1.2");
    equity[3].Position.Name = QStringLiteral("K");
    const TKrStatementLines balance = {KrExtraLine("Pasywa_A", "100", "80")};
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(TKrStatementExtraCalculator::CheckEquity(equity, balance, true)),
              (QStringList{QString::fromUtf8("Zestawienie zmian w kapitale: kapitał (fundusz) własny na początek okresu (I) "
                                             "90,00 różni się od kapitału w bilansie roku poprzedniego 80,00."),
                           QString::fromUtf8("Zestawienie zmian w kapitale: 1.2 K 16,00 różni się od stanu na początek 10,00 "
                                             "powiększonego o zmiany 5,00.")}));

    TKrStatementTaxData tax;
    tax.GrossResult = Money("100");
    // Rows that are absent count as zero, so J is expected at 100 - 10 = 90. A difference below 1
    // is accepted: 90.9999 passes, 91 is reported.
    TKrStatementLines taxLines = {KrExtraLine("P_ID_1", "100"), KrExtraLine("P_ID_2", "10"), KrExtraLine("P_ID_10", "90.9999")};
    EXPECT_TRUE(TKrStatementExtraCalculator::CheckTax(taxLines, true, tax).isEmpty());
    taxLines[2].Computed = Money("91");
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(TKrStatementExtraCalculator::CheckTax(taxLines, true, tax)),
              QStringList{QString::fromUtf8("Rozliczenie podatku dochodowego: podstawa opodatkowania (J) 91,00 różni się od "
                                            "A - B - C + D + E + F - G - H + I = 90,00.")});
    tax.Info = QStringLiteral("brak zeznania");
    tax.GrossResult = Money("99");
    taxLines[2].Computed = Money("90");
    // Without tax amounts the check gives just this hint, with Info in the brackets; A 100 against
    // the gross result 99 is not reported.
    EXPECT_EQ(TKrStatementIssueArrayHelper::Texts(TKrStatementExtraCalculator::CheckTax(taxLines, false, tax)),
              QStringList{QString::fromUtf8("Rozliczenie podatku dochodowego: brak kwot z modułu CIT (brak zeznania) - wpisz "
                                            "kwoty pozycji B-K korektą („Korekta / rok poprzedni...”).")});
    // With tax data J agrees at 90, which leaves the difference between A and the gross result.
    EXPECT_EQ(TKrStatementExtraCalculator::CheckTax(taxLines, true, tax).size(), 1);
    EXPECT_EQ(TKrStatementExtraCalculator::FormatAmount(Money("-1234.5")), QString::fromUtf8("-1 234,50"));
}
