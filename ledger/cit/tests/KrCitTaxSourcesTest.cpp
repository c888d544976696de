/*
 * Checks how the ledger obtains a year's income tax and its tax reconciliation from the CIT
 * module. One source answers with a tax amount, the other with a set of reconciliation figures,
 * and both take the repository and a turnover source that the tests replace with fixed accounts. A
 * stored return that stands is preferred for the tax; otherwise the year is reckoned from
 * turnovers and adjustments. When no answer is possible the calls return false and leave the
 * reason in the info text. The fixture stores a company and its 2025 year first, because the
 * sources look the year up by both ids.
 */
#include "ledger/cit/uKrCitIncomeTaxSource.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/cit/uKrCitStatementTaxSource.h"

#include "CitTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

// AMarker1 goes to MarkerS12_1, which marks income tax accounts in these tests, and AMarker3 to
// MarkerS12_3, which steers an amount to a line of the reconciliation.
TKrTurnover Account(const char* ANumber, TKrTaxCategory ACategory, const char* ADebit, const char* ACredit,
                    TKrAccountKind AKind = kakRevenue, const char* AMarker1 = "", const char* AMarker3 = "")
{
    TKrTurnover t;
    t.AccountNumber = QString::fromLatin1(ANumber);
    t.TaxCategory = ACategory;
    t.IncomeSource = kisOperating;
    t.Kind = AKind;
    t.CumulativeDebit = Zl(ADebit);
    t.CumulativeCredit = Zl(ACredit);
    t.MarkerS12_1 = QString::fromLatin1(AMarker1);
    t.MarkerS12_3 = QString::fromLatin1(AMarker3);
    return t;
}

// Throws as soon as adjustments are asked for, so a calculation has to cope with a failure
// halfway. Name() is quoted in the expected messages, Code() is not.
class TBrokenCitProvider : public IKrCitAdjustmentProvider {
public:
    QString Code() const override { return QStringLiteral("BROKEN"); }
    QString Name() const override { return QStringLiteral("Wadliwy"); }
    TKrCitAdjustmentOrigin Origin() const override { return kaoOther; }
    QString Description() const override { return QString(); }
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext&) override { throw EKrError(QStringLiteral("boom")); }
};

// Returns the same Items for whatever company, year or months are asked for, so two different
// years reckon to the same figures.
class TYearTurnovers : public IKrTurnoverSource {
public:
    TKrTurnovers Items;
    TKrTurnovers GetTurnovers(qint32, qint32, int, int, bool) override { return Items; }
};

TEST(KrCitStatementTaxTest, TurnoversToTheReconciliation)
{
    // Only revenue and cost accounts enter the gross result, so the 500 on asset 130 stays out.
    // Account 7000 shares digits with 700 but is not its sub-account and is counted. Adding 700
    // next to its own 700-1 would give 1713 instead of 714.
    const TKrTurnovers items{
        Account("700", ktcTaxableRevenue, "0", "999"),      // holds 700-1
        Account("700-1", ktcTaxableRevenue, "0", "1000"),
        Account("7000", ktcTaxableRevenue, "0", "50"),
        Account("401", ktcDeductibleCost, "300", "0", kakCost),
        Account("409", ktcNonDeductibleCost, "40", "0", kakCost, "", "pd5-koszty"),
        Account("408", ktcNonDeductibleCost, "20", "0", kakCost, "", "PK1"),
        Account("760", ktcNonTaxableRevenue, "0", "15", kakRevenue, "", "PD2"),
        Account("761", ktcNonTaxableRevenue, "0", "5", kakRevenue),
        Account("750", ktcNone, "0", "7", kakRevenue),
        Account("450", ktcNone, "3", "0", kakCost),
        Account("130", ktcNone, "500", "0", kakAsset),
        Account("870", ktcNone, "190", "0", kakCost, " rpj-1"),  // the income tax itself
        Account("871", ktcNone, "10", "0", kakCost, "R6N"),
    };
    const TKrStatementTaxData d = TKrCitStatementTaxSource::FromTurnovers(items);
    EXPECT_EQ(d.GrossResult, Zl("714")); // 1000 + 50 - 300 - 40 - 20 + 15 + 5 + 7 - 3
    // The third marker splits the non-deductible costs. It is matched without case and with a
    // suffix, so pd5-koszty sends 40 here, while PK1 leaves 20 in NonDeductibleCosts.
    EXPECT_EQ(d.NonDeductibleCurrent, Zl("40"));
    EXPECT_EQ(d.NonDeductibleCosts, Zl("20"));
    EXPECT_EQ(d.NonTaxableRevenue, Zl("15"));
    // Account 761 carries no marker, so its 5 counts as exempt, unlike the 15 marked PD2.
    EXPECT_EQ(d.ExemptRevenue, Zl("5"));
    // The number does not decide, since both calls pass 870. R6N-1 is refused although plain R6N
    // is recognised above, whereas rpj-1 is recognised with its suffix, leading space and lower
    // case.
    EXPECT_TRUE(TKrCitStatementTaxSource::IsIncomeTaxAccount(Account("870", ktcNone, "0", "0", kakCost, "RPK")));
    EXPECT_FALSE(TKrCitStatementTaxSource::IsIncomeTaxAccount(Account("870", ktcNone, "0", "0", kakCost, "R6N-1")));
}

class KrCitTaxSourcesTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    // Declared before the repositories that point to its connection, so it is built before them
    // and destroyed after them.
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Books{&Db.Connection(), &Companies};
    TKrCitRepository Cit{&Books};
    // Shared with the sources under test, so a later change to Items reaches their next
    // calculation.
    std::shared_ptr<TYearTurnovers> Turnovers = std::make_shared<TYearTurnovers>();
    qint32 Firm = 0;
    TKrYear Year;

    void SetUp() override
    {
        Cit.CreateSchema();
        // The provider registry is process-wide and outlives the fixture; a leftover provider
        // would alter the figures.
        ClearCitAdjustmentProviders();
        Firm = Db.AddCompany(QStringLiteral("Alfa"));
        InitKrYear(Year, Firm, D(2025, 1, 1), D(2025, 12, 31));
        Books.CreateYear(Year, QStringLiteral("test"));
        // Income is 1 000 000 - 800 000 = 200 000, and 19% of it is the 38 000 expected below.
        Turnovers->Items = {Account("700", ktcTaxableRevenue, "0", "1000000"),
                            Account("401", ktcDeductibleCost, "800000", "0", kakCost)};
    }

    // Stores a return with ATax in P_148, the position the tax source reads, and brings it to
    // AState. Unless it stays a draft, it is marked as sent before it gets a status. The last read
    // gives the caller the stored state and caption.
    TKrCit8Return StoredReturn(TKrCit8Purpose APurpose, const char* ATax, TKrCit8State AState)
    {
        TKrCit8Return r = InitKrCit8Return(Firm, Year.Id, QStringLiteral("CIT-8 (34)"), Year.DateFrom, Year.DateTo);
        r.Purpose = APurpose;
        KrCit8SetValue(r.Values, QStringLiteral("P_148"), QString::fromLatin1(ATax));
        Cit.SaveReturn(r, QStringLiteral("ania"));
        if (AState != c8sDraft) {
            Cit.SetReturnSent(r.Id, QStringLiteral("ref-%1").arg(r.Id), D(2026, 3, 1), QStringLiteral("ania"), kgwProduction,
                              ksmAuthData);
            Cit.SetReturnStatus(r.Id, AState, QStringLiteral("odpowiedź"),
                                AState == c8sAccepted ? QStringLiteral("<UPO/>") : QString(), QStringLiteral("ania"),
                                AState == c8sAccepted ? 200 : 411);
        }
        EXPECT_TRUE(Cit.FindReturn(r.Id, r));
        return r;
    }
};

TEST_F(KrCitTaxSourcesTest, TheReturnThatStandsElseTheYearReckoned)
{
    TKrCitIncomeTaxSource source(&Cit, Turnovers);
    Currency tax;
    QString info;
    // No return: the year reckoned as the return would be.
    ASSERT_TRUE(source.AnnualIncomeTax(Firm, Year.Id, tax, info)) << info.toStdString();
    EXPECT_EQ(tax, Zl("38000"));
    EXPECT_EQ(info, QStringLiteral("Wyliczenie roku według wzoru CIT-8 (34) (bez zeznania CIT-8) - podatek należny, poz. 148."));

    const TKrCit8Return accepted = StoredReturn(c8pFiling, "37000", c8sAccepted);
    // Saved later but rejected, so it must not displace the accepted filing: 37 000 is expected,
    // not 36 000.
    StoredReturn(c8pCorrection, "36000", c8sRejected);
    ASSERT_TRUE(source.AnnualIncomeTax(Firm, Year.Id, tax, info));
    EXPECT_EQ(tax, Zl("37000"));
    EXPECT_EQ(info, accepted.Caption() + QStringLiteral(" (") + KrCit8StateCaption(c8sAccepted) +
                        QStringLiteral(") - podatek należny, poz. 148."));

    EXPECT_FALSE(source.AnnualIncomeTax(Firm + 1, Year.Id, tax, info));
    EXPECT_EQ(info, QStringLiteral("Nie znaleziono roku obrotowego (id %1) firmy - podaj kwotę podatku.").arg(Year.Id));
    // The variable still held 37 000 from the call before, so zero shows that a refusal clears it.
    EXPECT_EQ(tax, Currency());
}

TEST_F(KrCitTaxSourcesTest, AYearWithoutAFormAndWithoutTurnovers)
{
    TKrYear early;
    InitKrYear(early, Firm, D(2024, 1, 1), D(2024, 12, 31));
    Books.CreateYear(early, QStringLiteral("test"));
    TKrCitIncomeTaxSource source(&Cit, Turnovers);
    Currency tax;
    QString info;
    // With no form for 2024 the year is reckoned by the rules for advances. Turnovers and rate are
    // the same, so only the info text tells the two ways apart.
    ASSERT_TRUE(source.AnnualIncomeTax(Firm, early.Id, tax, info));
    EXPECT_EQ(tax, Zl("38000"));
    EXPECT_EQ(info, QStringLiteral("Wyliczenie roku według zasad zaliczek (brak wzoru zeznania CIT-8 dla roku) - podatek za cały rok."));

    TKrCitIncomeTaxSource blind(&Cit, nullptr);
    EXPECT_FALSE(blind.AnnualIncomeTax(Firm, Year.Id, tax, info));
    EXPECT_EQ(info, QStringLiteral("Brak zeznania CIT-8 roku, a program nie przekazał obrotów kont - podaj kwotę podatku."));

    TKrStatementTaxData d;
    TKrCitStatementTaxSource statementBlind(&Cit, nullptr);
    EXPECT_FALSE(statementBlind.GetTaxData(Firm, Year.Id, d));
    EXPECT_EQ(d.Info, QStringLiteral("program nie przekazał obrotów kont do modułu CIT"));
    TKrCitStatementTaxSource statement(&Cit, Turnovers);
    EXPECT_FALSE(statement.GetTaxData(Firm + 1, Year.Id, d));
    EXPECT_EQ(d.Info, QStringLiteral("nie znaleziono roku obrotowego (id %1) firmy w module CIT").arg(Year.Id));

    // A refusal of the calculation is an answer, not an exception.
    RegisterCitAdjustmentProvider(std::make_shared<TBrokenCitProvider>());
    EXPECT_FALSE(statement.GetTaxData(Firm, Year.Id, d));
    EXPECT_EQ(d.Info, QStringLiteral("nie można wyliczyć rozliczenia w module CIT: Korekty automatyczne „Wadliwy”: boom"));
    EXPECT_FALSE(source.AnnualIncomeTax(Firm, Year.Id, tax, info));
    EXPECT_EQ(info, QStringLiteral("Nie można wyliczyć podatku w module CIT: Korekty automatyczne „Wadliwy”: boom"));
    ClearCitAdjustmentProviders();

    // The turnover source is null here too, but the complaint is about the repository alone.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrCitIncomeTaxSource(nullptr, nullptr); }),
              QStringLiteral("Podatek dochodowy z modułu CIT wymaga repozytorium CIT."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrCitStatementTaxSource(nullptr, nullptr); }),
              QStringLiteral("Rozliczenie podatku dochodowego z modułu CIT wymaga repozytorium CIT."));
}

TEST_F(KrCitTaxSourcesTest, TheStatementsBaseFormulaMeetsTheCitBase)
{
    // The statement's own path from gross result to tax base; its parts must add up to the base
    // even after rounding.
    const auto formula = [](const TKrStatementTaxData& d) {
        return d.GrossResult + d.TaxableRevenuePrior + d.NonDeductibleCosts + d.NonDeductibleCurrent + d.OtherChanges -
               d.ExemptRevenue - d.NonTaxableRevenue - d.DeductiblePrior - d.Losses;
    };
    TKrCitAdjustment a;
    InitKrCitAdjustment(a, Firm, Year.Id, 12);
    // Lowering costs by 1000.40 raises income by as much; the 40 grosze force the base to be
    // rounded.
    a.Kind = kcaCostDecrease;
    a.Amount = Zl("1000.40");
    a.Description = QStringLiteral("Odsetki budżetowe");
    Cit.SaveAdjustment(a, QStringLiteral("ania"));
    Turnovers->Items.append(Account("409", ktcNonDeductibleCost, "5000", "0", kakCost));

    TKrCitStatementTaxSource source(&Cit, Turnovers);
    TKrStatementTaxData d;
    ASSERT_TRUE(source.GetTaxData(Firm, Year.Id, d)) << d.Info.toStdString();
    EXPECT_EQ(d.GrossResult, Zl("195000"));
    EXPECT_EQ(d.NonDeductibleCosts, Zl("5000"));
    EXPECT_EQ(d.NonDeductibleCurrent, Zl("1000.40"));
    EXPECT_EQ(d.TaxBase, Zl("201000")); // 200 000 + 1 000,40 to whole złoty
    // The three figures above give 201 000.40, so the remaining terms must net to -0.40.
    EXPECT_EQ(formula(d), d.TaxBase);
    EXPECT_EQ(d.Tax, Zl("38190"));
    EXPECT_TRUE(d.Info.startsWith(QStringLiteral("różnice z kategorii podatkowych kont i korekt CIT roku, strata i podstawa z "
                                                 "wyliczenia roku, podatek: Wyliczenie roku według wzoru CIT-8 (34)")));

    Turnovers->Items = {Account("700", ktcTaxableRevenue, "0", "1000"), Account("401", ktcDeductibleCost, "4000", "0", kakCost)};
    // Otherwise the adjustment would lift the loss of 1 000 - 4 000 by 1 000.40.
    Cit.DeleteAdjustment(Cit.GetAdjustments(Year.Id).at(0).Id);
    ASSERT_TRUE(source.GetTaxData(Firm, Year.Id, d));
    EXPECT_EQ(d.TaxBase, Zl("-3000"));
    EXPECT_EQ(formula(d), Zl("-3000"));
    EXPECT_EQ(d.Tax, Currency());
}

} // namespace
