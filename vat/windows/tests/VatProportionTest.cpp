/*
 * Tests the VAT proportion below its window, in three layers. The first is plain rules: the
 * percent from turnover, its hints and the validation of a year. The second is the correction,
 * built from purchases held in memory by comparing the percent applied to each line with the final
 * one. The third is the repository, run on a test database for its schema, its carrying of
 * percents between years, its rights and its turnover sums. Throughout, −1 stands for a percent
 * that is not there.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/windows/uVatProportion.h"
#include "vat/windows/uVatProportionCorrection.h"
#include "vat/windows/uVatProportionRepository.h"

#include "VatWindowsSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(VatProportionRule, PercentRoundsUpAndHintsAtTheThresholds)
{
    // Percent −1 means no proportion can be given. An empty HintStart means that no hint may
    // appear.
    struct Case {
        const char* Taxable;
        const char* Exempt;
        int Percent;
        const char* HintStart;
    };
    // Turnovers of zero in total, or a negative one, give −1. Otherwise the share is rounded up to
    // a whole percent: 9 801 of 10 000 is 98.01% and becomes 99, and a single 0.01 against 100 000
    // still becomes 1. The hint looks at the rounded figure, so 15 of 1 000, which is 1.5%,
    // becomes 2 and gets no hint, while 10 of 1 000 is 1 and does. Exactly 0 and 100 get none
    // either.
    const Case cases[] = {
        {"0", "0", -1, ""},
        {"-1", "10", -1, ""},
        {"1000000", "0", 100, ""},
        {"0", "500", 0, ""},
        {"98500", "1500", 99, "Proporcja powyżej 98% - można uznać 100%"},
        {"10", "990", 1, "Proporcja poniżej 2% - można uznać 0% (art. 90 ust. 10 pkt 2)."},
        {"15", "985", 2, ""},
        {"50", "50", 50, ""},
        {"0.01", "100000", 1, "Proporcja poniżej 2%"},
        {"9801", "199", 99, "Proporcja powyżej 98%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Taxable) + " / " + c.Exempt);
        const int percent = VatProportionPercent(Zl(c.Taxable), Zl(c.Exempt));
        EXPECT_EQ(percent, c.Percent);
        const QString hint = VatProportionThresholdHint(percent);
        // Every string starts with an empty one, so the cases without a hint need their own check.
        if (*c.HintStart)
            EXPECT_TRUE(hint.startsWith(QString::fromUtf8(c.HintStart))) << hint.toStdString();
        else
            EXPECT_TRUE(hint.isEmpty()) << hint.toStdString();
    }
    EXPECT_EQ(VatProportionThresholdHint(99),
              QStringLiteral("Proporcja powyżej 98% - można uznać 100%, jeśli podatek nieodliczony w poprzednim roku był niższy niż "
                             "10 000 zł (art. 90 ust. 10 pkt 1)."));
}

TEST(VatProportionRule, MakeAndValidation)
{
    // A new year starts valid: 100% preliminary, based on the previous year, and with no final
    // percent.
    const TVatProportionYear fresh = TVatProportionYear::Make(7, 2025);
    EXPECT_EQ(fresh.CompanyId, 7);
    EXPECT_EQ(fresh.PreliminaryPercent, 100);
    EXPECT_FALSE(fresh.HasFinal());
    EXPECT_EQ(fresh.Basis, TVatProportionBasis::vpbPreviousYear);
    EXPECT_EQ(fresh.Validate(), QString());

    struct Case {
        void (*Change)(TVatProportionYear&);
        const char* Message;
    };
    // Each change is made to a new copy of the valid year, so just one thing is wrong at a time
    // and the message can be matched exactly. The limit on notes counts the trimmed text: 500
    // characters with two spaces on each side pass, 501 don't. A negative final percent is no
    // error, as it means that none is set.
    const Case cases[] = {
        {[](TVatProportionYear& y) { y.Year = 1999; }, "Podaj poprawny rok proporcji."},
        {[](TVatProportionYear& y) { y.PreliminaryPercent = 101; }, "Proporcja wstępna musi wynosić od 0 do 100%."},
        {[](TVatProportionYear& y) { y.FinalPercent = 101; }, "Proporcja ostateczna musi wynosić od 0 do 100%."},
        {[](TVatProportionYear& y) { y.ExemptTurnover = Currency::FromInt(-1); }, "Obroty nie mogą być ujemne."},
        {[](TVatProportionYear& y) { y.Notes = QString(501, u'x'); }, "Uwagi mogą mieć najwyżej 500 znaków."},
        {[](TVatProportionYear& y) { y.Notes = QStringLiteral("  ") + QString(500, u'x') + QStringLiteral("  "); }, ""},
        {[](TVatProportionYear& y) { y.FinalPercent = -5; }, ""},
    };
    for (const Case& c : cases) {
        TVatProportionYear y = fresh;
        c.Change(y);
        EXPECT_EQ(y.Validate(), QString::fromUtf8(c.Message));
    }
    // An unknown code from the database falls back to the previous year instead of failing.
    EXPECT_EQ(VatProportionBasisFromDb(2), TVatProportionBasis::vpbEstimate);
    EXPECT_EQ(VatProportionBasisFromDb(7), TVatProportionBasis::vpbPreviousYear);
}

// A line that takes part in the correction by default; tests switch off one condition at a time.
// The net is simply four times the VAT and doesn't match the rate, which does no harm because the
// correction is worked out from the VAT.
TPurchaseLine ProportionLine(const char* AVat, int APercent, const char* ARate = "23")
{
    TPurchaseLine l;
    l.Name = QStringLiteral("Usługa");
    l.Rate = QString::fromLatin1(ARate);
    l.Vat = Zl(AVat);
    l.Net = Zl(AVat) * Currency::FromInt(4);
    l.OwnSettlement = true;
    l.VatProportion = true;
    l.VatDeductionPercent = APercent;
    return l;
}

// Built in memory and never saved, so the id is chosen by the test. The VAT period is March of
// AYear, and this year decides whether the purchase belongs to the correction.
TPurchaseInvoice ProportionPurchase(int AId, int AYear, QList<TPurchaseLine> ALines)
{
    TPurchaseInvoice p;
    p.Id = AId;
    p.Number = QStringLiteral("FZ/%1").arg(AId);
    p.SupplierName = QStringLiteral("Dostawca");
    p.IssueDate = EncodeDate(AYear, 3, 10);
    p.VatYear = AYear;
    p.VatMonth = 3;
    p.Lines = std::move(ALines);
    return p;
}

TEST(VatProportionCorrection, ItemsPerPurchaseAndAppliedPercent)
{
    // Lines of one purchase with the same applied percent are joined into one item. At a final
    // 60%, purchase 1 gives (1 000 + 10) × 20% = 202 for its lines at 40%, and 100 × −40% = −40
    // for the one at 100%. Purchase 2 gives 1 000 × −15% = −150. Purchase 3 lies in 2025 and is
    // left out. The total is 202 − 40 − 150 = 12.
    const QList<TPurchaseInvoice> purchases = {
        ProportionPurchase(1, 2024, {ProportionLine("1000", 40), ProportionLine("100", 100), ProportionLine("10", 40)}),
        ProportionPurchase(2, 2024, {ProportionLine("1000", 75)}),
        ProportionPurchase(3, 2025, {ProportionLine("1000", 40)}),
    };
    const TVatProportionCorrection items = BuildVatProportionCorrection(purchases, 2024, 60);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].PurchaseId, 1);
    EXPECT_EQ(items[0].AppliedPercent, 40);
    EXPECT_EQ(items[0].Vat, Zl("1010"));
    EXPECT_EQ(items[0].Amount, Zl("202"));
    EXPECT_EQ(items[0].VatMonth, 3);
    EXPECT_EQ(items[1].AppliedPercent, 100);
    EXPECT_EQ(items[1].Amount, Zl("-40"));
    EXPECT_EQ(items[2].PurchaseId, 2);
    EXPECT_EQ(items[2].Amount, Zl("-150"));
    EXPECT_EQ(VatProportionCorrectionTotal(items), Zl("12"));
    EXPECT_EQ(VatProportionCorrectionNumber(2024), QStringLiteral("KOR-90/2024"));
    // With no final percent, or one above 100, there is nothing to compare with and the list is
    // empty.
    EXPECT_TRUE(BuildVatProportionCorrection(purchases, 2024, -1).isEmpty());
    EXPECT_TRUE(BuildVatProportionCorrection(purchases, 2024, 120).isEmpty());
}

// Each of the first five lines breaks a single condition: an exempt rate, a fixed asset,
// capitalised shipping, no proportion flag, or not being for own settlement. One that slipped
// through would add 100 × 20% = 20 and the list would not be empty.
TEST(VatProportionCorrection, LinesThatTakeNoPartAndRounding)
{
    TPurchaseLine exempt = ProportionLine("100", 40, "zw");
    TPurchaseLine asset = ProportionLine("100", 40);
    asset.Use = TPurchaseLineUse::pluFixedAsset;
    TPurchaseLine shipping = ProportionLine("100", 40);
    shipping.Use = TPurchaseLineUse::pluShipping;
    shipping.Capitalize = true;
    TPurchaseLine noFlag = ProportionLine("100", 40);
    noFlag.VatProportion = false;
    TPurchaseLine notOwn = ProportionLine("100", 40);
    notOwn.OwnSettlement = false;
    EXPECT_TRUE(BuildVatProportionCorrection({ProportionPurchase(1, 2024, {exempt, asset, shipping, noFlag, notOwn})}, 2024, 60).isEmpty());

    // 0.25 × 2 % = 0.005: half a grosz goes away from zero, per line; 0.0049 stays 0.00.
    const TVatProportionCorrection up = BuildVatProportionCorrection({ProportionPurchase(1, 2024, {ProportionLine("0.25", 58)})}, 2024, 60);
    ASSERT_EQ(up.size(), 1);
    EXPECT_EQ(up[0].Amount, Zl("0.01"));
    // The same half grosz on the negative side: 0.25 × (60 − 62)% = −0.005 becomes −0.01, so the
    // rounding is symmetrical.
    const TVatProportionCorrection down = BuildVatProportionCorrection({ProportionPurchase(1, 2024, {ProportionLine("0.25", 62)})}, 2024, 60);
    EXPECT_EQ(down[0].Amount, Zl("-0.01"));
    // The item stays in the list even though its amount rounds to zero.
    const TVatProportionCorrection below = BuildVatProportionCorrection({ProportionPurchase(1, 2024, {ProportionLine("0.2450", 58)})}, 2024, 60);
    EXPECT_EQ(below[0].Amount, Currency());

    // For a purchase in a foreign currency the correction starts from the VAT in zloty: 430 × 20%
    // = 86. Using the 100 in euro would give 20.
    TPurchaseInvoice euro = ProportionPurchase(4, 2024, {ProportionLine("100", 40)});
    euro.CurrencyCode = QStringLiteral("EUR");
    euro.ExchangeRate = 4.3;
    euro.Lines[0].VatPln = Zl("430");
    const TVatProportionCorrection pln = BuildVatProportionCorrection({euro}, 2024, 60);
    ASSERT_EQ(pln.size(), 1);
    EXPECT_EQ(pln[0].Vat, Zl("430"));
    EXPECT_EQ(pln[0].Amount, Zl("86"));
}

// FRegistered has to stay above Db, since the database sets up the modules registered at the time
// it is created. Only the proportion table is made in SetUp; a test that needs the VAT register
// creates that schema itself.
class VatProportionStore : public ::testing::Test {
protected:
    bool FRegistered = RegisterVatProportionMigrations() && RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TSignedInAdmin Admin;
    int Company = Db.AddCompany();
    TVatProportionRepository Store{&Db.Connection()};

    void SetUp() override { Store.CreateSchema(); }

    // First column of the first row. A query without rows gives a null QVariant, the same answer
    // the tests expect for a NULL column.
    QVariant Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QVariant() : q.Fields(0).Value();
    }
};

TEST_F(VatProportionStore, SchemaOnceAndItsChecks)
{
    // SetUp has already created the schema, so this second call must change nothing and leave one
    // version row for the module.
    Store.CreateSchema();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'ProporcjaVAT'")).toInt(), 1);
    // Plain SQL goes round the validation in Save, so the 101 reaches the check constraint of the
    // table itself.
    TDbQuery bad(Db.Connection(), QStringLiteral("INSERT INTO vat_proporcja (id_firma, rok, wstepna) VALUES (%1, 2024, 101)").arg(Company));
    try {
        bad.ExecSQL();
        FAIL() << "a preliminary percent of 101 was stored";
    } catch (const EDatabaseError& e) {
        // The constraint name may come as a separate field or only within the text of the engine's
        // message, so either is accepted.
        EXPECT_TRUE(e.ConstraintName() == QStringLiteral("ck_vat_proporcja_wstepna")
                    || e.EngineText().contains(QStringLiteral("ck_vat_proporcja_wstepna")))
            << e.EngineText().toStdString();
    }
}

TEST_F(VatProportionStore, SaveFindAndTheYearsBetween)
{
    TVatProportionYear y = TVatProportionYear::Make(Company, 2024);
    y.PreliminaryPercent = 80;
    // Any negative final percent means none: it is stored as NULL and read back as −1.
    y.FinalPercent = -5;
    y.TaxableTurnover = Zl("98500");
    y.ExemptTurnover = Zl("1500");
    y.Notes = QStringLiteral("  uzgodnione  ");
    Store.Save(y, QStringLiteral("anna"));
    // Save also updates the record passed to it, with the new id, the user and the trimmed notes.
    // Here that lets the second Save below change the same row instead of adding another.
    EXPECT_GT(y.Id, 0);
    EXPECT_EQ(y.ModifiedBy, QStringLiteral("anna"));
    EXPECT_EQ(y.Notes, QStringLiteral("uzgodnione"));
    EXPECT_TRUE(Scalar(QStringLiteral("SELECT ostateczna FROM vat_proporcja")).isNull());
    EXPECT_EQ(Store.FinalFor(Company, 2024), -1);
    EXPECT_EQ(Store.PreliminaryFor(Company, 2024), 80);

    y.FinalPercent = 73;
    Store.Save(y, QStringLiteral("anna"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM vat_proporcja")).toInt(), 1);
    EXPECT_EQ(Store.FinalFor(Company, 2024), 73);
    // 2025 has no row, so its preliminary percent is the final 73 of 2024. It reaches back one
    // year only: 2027 finds nothing for 2026 and gives −1. A final percent is never carried over.
    EXPECT_EQ(Store.PreliminaryFor(Company, 2025), 73);
    EXPECT_EQ(Store.PreliminaryFor(Company, 2027), -1);
    EXPECT_EQ(Store.FinalFor(Company, 2025), -1);

    TVatProportionYear found;
    ASSERT_TRUE(Store.Find(Company, 2024, found));
    EXPECT_EQ(found.TaxableTurnover, Zl("98500"));
    EXPECT_EQ(found.TurnoverPercent(), 99);
    // When nothing is found, the record is still overwritten with the defaults of the year asked
    // for, so nothing from the 2024 row read before remains in it.
    EXPECT_FALSE(Store.Find(Company, 2023, found));
    EXPECT_EQ(found.Year, 2023);
    EXPECT_EQ(found.PreliminaryPercent, 100);

    // Save validates first and throws, so the count of years stays at one.
    TVatProportionYear wrong = TVatProportionYear::Make(Company, 2025);
    wrong.PreliminaryPercent = 101;
    EXPECT_THROW(Store.Save(wrong, QStringLiteral("anna")), EVatProportionError);
    EXPECT_EQ(Store.GetYears(Company).size(), 1);

    Store.Delete(Company, 2024);
    // Deleting a year that is already gone is allowed and does nothing.
    Store.Delete(Company, 2024);
    EXPECT_TRUE(Store.GetYears(Company).isEmpty());
}

TEST_F(VatProportionStore, WritesNeedTheEditRightOnJpkVat)
{
    // Replaces the signed-in administrator with a user who may only view JPK_VAT. Both Save and
    // Delete must then throw before touching the table, which the count at the end confirms.
    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("JPK_VAT:podglad")});
    TVatProportionYear y = TVatProportionYear::Make(Company, 2024);
    try {
        Store.Save(y, QStringLiteral("jan"));
        FAIL() << "saved without the edit right";
    } catch (const ESessionRights& e) {
        EXPECT_EQ(e.Message(), NoPermissionMessage(upEdit));
    }
    EXPECT_THROW(Store.Delete(Company, 2024), ESessionRights);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM vat_proporcja")).toInt(), 0);
}

TEST_F(VatProportionStore, TurnoverFromTheSalesOfTheYear)
{
    TVatRegisterRepository reg(&Db.Connection());
    reg.CreateSchema();
    // Fills what the entries have in common, so that they differ only in kind, period, number and
    // amounts.
    auto entry = [&](TVatRegisterKind AKind, int AYear, int AMonth, const QString& ANumber) {
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, Company, AKind, AYear, AMonth);
        e.DocumentNumber = ANumber;
        e.IssueDate = EncodeDate(AYear, AMonth, 5);
        e.CounterpartyName = QStringLiteral("Nabywca");
        e.CounterpartyTaxId = QStringLiteral("5265877635");
        return e;
    };
    // Taxable turnover is 1 000 + 50 = 1 050: the tax of 230 is no turnover, and of the two equal
    // fields jf11 and jf12 only one may count, or the sum would be 1 100. The 300 in jf10 is the
    // exempt part.
    TVatRegisterEntry sale = entry(TVatRegisterKind::vrkSales, 2024, 3, QStringLiteral("FV/1"));
    sale.Amounts.SetValue(TJpkField::jf19, Zl("1000"));
    sale.Amounts.SetValue(TJpkField::jf20, Zl("230"));
    sale.Amounts.SetValue(TJpkField::jf10, Zl("300"));
    sale.Amounts.SetValue(TJpkField::jf11, Zl("50"));
    sale.Amounts.SetValue(TJpkField::jf12, Zl("50"));
    reg.Save(sale);
    // A sale from the next year and, below it, a purchase from the same year; neither may change
    // the sums.
    TVatRegisterEntry later = entry(TVatRegisterKind::vrkSales, 2025, 1, QStringLiteral("FV/2"));
    later.Amounts.SetValue(TJpkField::jf19, Zl("999"));
    later.Amounts.SetValue(TJpkField::jf20, Zl("229.77"));
    reg.Save(later);
    TVatRegisterEntry purchase = entry(TVatRegisterKind::vrkPurchase, 2024, 4, QStringLiteral("Z/1"));
    purchase.Amounts.SetValue(TJpkField::jf42, Zl("500"));
    purchase.Amounts.SetValue(TJpkField::jf43, Zl("115"));
    reg.Save(purchase);

    Currency taxable, exempt;
    Store.Turnover(Company, 2024, taxable, exempt);
    EXPECT_EQ(taxable, Zl("1050"));
    EXPECT_EQ(exempt, Zl("300"));
    // The purchase entry in the register is not a purchase invoice, so this list stays empty.
    EXPECT_TRUE(Store.PurchasesOfYear(Company, 2024).isEmpty());
}

// Reading must work before the module has its table: lists are empty, percents are −1 and nothing
// is thrown. Only a null connection is refused, and that already in the constructor.
TEST(VatProportionStoreBare, MissingTableAnswersNothing)
{
    TTestDatabase db;
    // The test database runs every module registered so far in this process.
    db.Connection().ExecSQL(QStringLiteral("DROP TABLE IF EXISTS vat_proporcja"));
    TVatProportionRepository store(&db.Connection());
    EXPECT_FALSE(store.SchemaExists());
    EXPECT_TRUE(store.GetYears(1).isEmpty());
    EXPECT_EQ(store.FinalFor(1, 2024), -1);
    EXPECT_EQ(store.PreliminaryFor(1, 2024), -1);
    // Starting from 1 shows that Turnover really sets the taxable sum to zero and doesn't just
    // leave it alone.
    Currency taxable = Currency::FromInt(1), exempt = Currency::FromInt(1);
    store.Turnover(1, 2024, taxable, exempt);
    EXPECT_EQ(taxable, Currency());
    EXPECT_TRUE(store.PurchasesOfYear(1, 2024).isEmpty());
    EXPECT_THROW(TVatProportionRepository(nullptr), EArgumentNilException);
}

} // namespace
