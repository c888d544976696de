// PIT-4R, PIT-8AR and PIT-11 from civil-contract bills: the sums by month of payment, positions rounded
// once, the rows of a payee's year and the refusals listed together.

#include "payroll/declarations/uCivilContractDeclarations.h"
#include "payroll/declarations/tests/CivilContractTestData.h"

#include "platform/testing/MessageOf.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <gtest/gtest.h>

namespace {

using namespace contract_test;

// The value of position "P_n" of a document; empty when it is not there.
QString Position(const QString& AXml, int AN)
{
    const TXmlDocument doc = TXmlDocument::Parse(AXml.toUtf8());
    const TXmlNode n = doc.Root().FirstChild(QStringLiteral("PozycjeSzczegolowe")).FirstChild(QStringLiteral("P_%1").arg(AN));
    // A missing position gives "(brak)", so a test can tell it from one that is written but empty.
    return n.IsNull() ? QStringLiteral("(brak)") : n.Text();
}

TEST(CivilContractDeclarationsTest, YearTaxSumsApprovedBillsByMonthOfPayment)
{
    // Two approved January bills are the ones that should reach the advances. The others each
    // differ in one respect: paid in 2024, still a draft, taxed at the flat rate, or exempt.
    const TContractBills bills = {Bill("100", "10.40", EncodeDate(2025, 1, 10)), Bill("100", "10.40", EncodeDate(2025, 1, 20)),
                                  Bill("100", "5", EncodeDate(2024, 12, 30)), Bill("100", "7", EncodeDate(2025, 2, 1), TContractTaxMode::ctmAdvance, TContractBillStatus::cbsDraft),
                                  Bill("150", "24.40", EncodeDate(2025, 1, 5), TContractTaxMode::ctmLumpSum),
                                  Bill("100", "0", EncodeDate(2025, 3, 5), TContractTaxMode::ctmExempt)};
    const TContractYearTax t = ContractYearTax(bills, 2025);
    // Months are indexed from 0, so January is [0]: 10.40 + 10.40 = 20.80.
    EXPECT_EQ(t.Advances[0], Dc("20.80"));
    EXPECT_EQ(t.AdvanceTotal(), Dc("20.80")) << "a draft and last year's bill do not count";
    EXPECT_EQ(t.LumpSum[0], Dc("24.40"));
    EXPECT_FALSE(t.HasEmployment());

    const QString pit4r = TCivilContractDeclarations::Pit4RXml(Payer(), t, false);
    // Rounding each bill first would give 10 + 10 = 20, so 21 shows that the month's sum is what
    // gets rounded.
    EXPECT_EQ(Position(pit4r, 46), QStringLiteral("21")) << "20.80 rounded once";
    EXPECT_EQ(Position(pit4r, 10), QStringLiteral("(brak)")) << "no employment data, no P_10..P_33";
    // P_7 is left out when the correction flag is false; the PIT-8AR below is made with true and
    // has 1 there.
    EXPECT_EQ(Position(pit4r, 7), QStringLiteral("(brak)"));
    EXPECT_EQ(Position(pit4r, 158), QStringLiteral("2"));
    EXPECT_TRUE(pit4r.contains(QStringLiteral("<CelZlozenia poz=\"P_6\">1</CelZlozenia>")));
    EXPECT_TRUE(pit4r.contains(QStringLiteral("kodSystemowy=\"PIT-4R (13)\"")));

    const QString pit8ar = TCivilContractDeclarations::Pit8ARXml(Payer(), t, true);
    // The 24.40 of January is rounded to 24 in P_70 and P_430, while P_454 keeps the grosze.
    EXPECT_EQ(Position(pit8ar, 70), QStringLiteral("24"));
    EXPECT_EQ(Position(pit8ar, 430), QStringLiteral("24"));
    EXPECT_EQ(Position(pit8ar, 454), QStringLiteral("24.40"));
    EXPECT_EQ(Position(pit8ar, 7), QStringLiteral("1")) << "a correction";
    EXPECT_TRUE(pit8ar.contains(QStringLiteral("kodSystemowy=\"PT-8AR (14)\"")));
    EXPECT_TRUE(pit8ar.contains(QStringLiteral("<CelZlozenia poz=\"P_6\">2</CelZlozenia>")));
}

TEST(CivilContractDeclarationsTest, EmploymentMonthsAndSumsRoundedAsSums)
{
    TContractYearTax t;
    t.Year = 2025;
    // March gets half a zloty from civil contracts and half from employment, so rounding the parts
    // and rounding their sum give different totals.
    t.Advances[2] = Dc("0.50");
    t.EmploymentAdvances[2] = Dc("0.50");
    t.EmploymentTaxpayers[0] = 1;
    const QString x = TCivilContractDeclarations::Pit4RXml(Payer(), t, false);
    // March stands two places after January's P_46, and a half rounds up: 0.50 becomes 1.
    EXPECT_EQ(Position(x, 48), QStringLiteral("1"));
    EXPECT_EQ(Position(x, 18), QStringLiteral("1"));
    // The parts already rounded would add up to 2; the sum 0.50 + 0.50 = 1.00 gives 1.
    EXPECT_EQ(Position(x, 72), QStringLiteral("1")) << "1.00 as a sum";
    EXPECT_EQ(Position(x, 10), QStringLiteral("1"));
    EXPECT_EQ(Position(x, 33), QStringLiteral("0")) << "all 24 written once one month has an employee";
    // MonthAdvance takes the month's number from 1, unlike the arrays: 3 here is index 2 there.
    EXPECT_EQ(t.MonthAdvance(3), Dc("1.00"));
}

TEST(CivilContractDeclarationsTest, PayerAndYearProblemsAreRefusedTogether)
{
    TContractPayer payer = Payer();
    // A NIP that is too short, an office code with a letter in it and a year that is too early
    // must all appear in one message, in this order.
    payer.Nip = QStringLiteral("1");
    payer.TaxOfficeCode = QStringLiteral("14A1");
    TContractYearTax t;
    t.Year = 2022;
    EXPECT_EQ(MessageOf([&] { TCivilContractDeclarations::Pit4RXml(payer, t, false); }),
              QStringLiteral("PIT-4R - brakujące dane:\r\n- Płatnik: brak poprawnego NIP-u firmy.\r\n- Płatnik: brak kodu urzędu skarbowego płatnika.\r\n"
                             "- PIT-4R za 2022 - wzór PIT-4R (13) obsługuje lata od 2023."));
    // The year 2023 is accepted for PIT-4R but too early for PIT-8AR. The payer is a correct one
    // again, so the year is the only line left.
    t.Year = 2023;
    EXPECT_EQ(MessageOf([&] { TCivilContractDeclarations::Pit8ARXml(Payer(), t, false); }),
              QStringLiteral("PIT-8AR - brakujące dane:\r\n- PIT-8AR za 2023 - wzór PIT-8AR (14) obsługuje lata od 2024."));
}

TEST(CivilContractDeclarationsTest, Pit11RowsOfAPayeesYear)
{
    TContractBills bills;
    // Both payments fall after the 26th birthday, the first by one day, so they belong to the
    // common row.
    for (const char* paid : {"2026-03-16", "2026-04-10"}) {
        TContractBill b = Bill("2500", "213", DateTimeFromQDate(QDate::fromString(QString::fromLatin1(paid), Qt::ISODate)));
        b.Costs = Dc("443.70");
        b.DeductedSocial = Dc("281.50");
        b.Health = Dc("199.67");
        bills << b;
    }
    // Paid on the birthday itself, the last day that still counts for the youth row.
    TContractBill birthday = Bill("1000", "50", EncodeDate(2026, 3, 15));
    birthday.Costs = Dc("200");
    // The flat-rate bill has to stay last in the list: the refusal check further down takes it
    // with bills.last().
    bills << birthday << Bill("150", "18", EncodeDate(2026, 5, 1), TContractTaxMode::ctmLumpSum);
    const TContractPit11 pit = ContractPit11(Payee(), bills, 2026);
    EXPECT_EQ(pit.BillCount, 3) << "the flat-rate bill goes to PIT-8AR only";
    EXPECT_EQ(pit.MandateYouth.Revenue, Dc("1000")) << "the 26th birthday still counts as under 26";
    const QString x = TCivilContractDeclarations::Pit11Xml(Payer(), pit, false);
    // The common row sums two bills: revenue 2 × 2500 = 5000, costs 2 × 443.70 = 887.40, income
    // 4112.60, advance 2 × 213 = 426. The birthday bill fills P_62 to P_65 with 1000 - 200 = 800
    // and advance 50. Contributions are 2 × 281.50 = 563.00 in P_95 and 2 × 199.67 = 399.34 in
    // P_122. P_109 is absent because no bill here has exempt revenue.
    const struct {
        int Position;
        const char* Value;
    } positions[] = {{58, "5000.00"}, {59, "887.40"}, {60, "4112.60"}, {61, "426"}, {62, "1000.00"}, {63, "200.00"}, {64, "800.00"},
                     {65, "50"},      {95, "563.00"}, {122, "399.34"},  {11, "1"},   {121, "2"},     {109, "(brak)"}};
    for (const auto& p : positions)
        EXPECT_EQ(Position(x, p.Position), QString::fromLatin1(p.Value)) << "P_" << p.Position;
    EXPECT_TRUE(x.contains(QStringLiteral("<KodKraju poz=\"P_19A\">PL</KodKraju>"))) << "an empty country is PL";
    EXPECT_TRUE(x.contains(QStringLiteral("<ImiePierwsze>Jan</ImiePierwsze>")));
    EXPECT_TRUE(x.contains(QStringLiteral("<Podmiot1 rola=\"Płatnik/Składający\">")));

    // A wholly exempt bill fills the exempt positions and leaves both taxed rows out of the
    // document, instead of writing them as zeros.
    TContractBill exempt = Bill("3000", "0", EncodeDate(2026, 1, 10));
    exempt.ExemptRevenue = Dc("3000");
    exempt.Relief = TBillRelief::brYouth;
    const QString youth = TCivilContractDeclarations::Pit11Xml(Payer(), ContractPit11(Payee(), {exempt}, 2026), false);
    EXPECT_EQ(Position(youth, 109), QStringLiteral("3000.00"));
    EXPECT_EQ(Position(youth, 111), QStringLiteral("3000.00"));
    EXPECT_EQ(Position(youth, 58), QStringLiteral("(brak)"));
    EXPECT_EQ(Position(youth, 62), QStringLiteral("(brak)"));

    // A flat-rate bill alone leaves nothing for PIT-11, so the document is refused with the
    // payee's name.
    EXPECT_EQ(MessageOf([&] { TCivilContractDeclarations::Pit11Xml(Payer(), ContractPit11(Payee(), {bills.last()}, 2026), false); }),
              QStringLiteral("Jan Maria Nowak nie ma w 2026 r. przychodów do PIT-11."));
    TContractPerson noCity = Payee();
    noCity.City.clear();
    noCity.BirthDate = 0;
    // None of the bills was paid in 2023, yet the refusal lists the missing data and the
    // unsupported year, not the lack of revenue. Only the start, one middle part and the end are
    // compared, so other lines may stand between them.
    const QString refusal = MessageOf([&] { TCivilContractDeclarations::Pit11Xml(Payer(), ContractPit11(noCity, bills, 2023), false); });
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("PIT-11 - brakujące dane:\r\n- Podatnik Jan Maria Nowak: brak daty urodzenia.")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("brak adresu zamieszkania (kraj, miejscowość).")));
    EXPECT_TRUE(refusal.endsWith(QStringLiteral("- PIT-11 za 2023 - wzór PIT-11 (29) obsługuje lata od 2024.")));
}

TEST(CivilContractDeclarationsTest, SeniorsAndTheRetirementAge)
{
    TContractPerson woman = Payee();
    woman.Pesel = QStringLiteral("64030512348"); // a woman by the tenth digit
    woman.BirthDate = EncodeDate(1964, 3, 5);
    EXPECT_TRUE(woman.IsFemale());
    // A woman reaches the age at 60, and on the birthday itself: 4 March 2024 is one day short, 5
    // March is enough.
    EXPECT_FALSE(ReachedRetirementAge(woman, EncodeDate(2024, 3, 4)));
    EXPECT_TRUE(ReachedRetirementAge(woman, EncodeDate(2024, 3, 5)));
    TContractPerson leap = Payee();
    // The tenth digit is odd, so this is a man and the age is 65, reached in 2025, a year without
    // 29 February.
    leap.Pesel = QStringLiteral("60022912351");
    leap.BirthDate = EncodeDate(1960, 2, 29);
    EXPECT_TRUE(ReachedRetirementAge(leap, EncodeDate(2025, 2, 28))) << "65 on 28 February of a common year";

    TContractBill after = Bill("1000", "90", EncodeDate(2025, 6, 1));
    TContractBill relief = Bill("500", "0", EncodeDate(2025, 7, 1));
    relief.ExemptRevenue = Dc("500");
    relief.Relief = TBillRelief::brSenior;
    // The taxed 1000 moves to the senior row only because a senior-relief bill stands in the same
    // year; the exempt 500 is not added to it.
    EXPECT_EQ(ContractPit11(woman, {after, relief}, 2025).MandateSenior.Revenue, Dc("1000"));
    EXPECT_TRUE(ContractPit11(woman, {after, relief}, 2025).ExemptSenior);
    EXPECT_EQ(ContractPit11(woman, {after}, 2025).Mandate.Revenue, Dc("1000")) << "without a senior-relief bill the row is the common one";
}

// A written PIT-4R and PIT-11 pass the official schemas built into the program, offline.
TEST(CivilContractDeclarationsTest, APit4RPassesTheOfficialSchema)
{
    TContractYearTax t;
    t.Year = 2025;
    t.Advances[0] = Dc("21");
    // An employee and an advance in March make the P_10 to P_33 block appear, so the schema checks
    // it as well.
    t.EmploymentAdvances[2] = Dc("488");
    t.EmploymentTaxpayers[2] = 1;
    // An original and a correction are both validated, and the flag in the message tells which of
    // them failed.
    for (const bool correction : {false, true}) {
        const TXmlSchemaValidationResult result =
            TXmlSchemaValidator::ValidateFile(TCivilContractDeclarations::Pit4RXml(Payer(), t, correction), QStringLiteral("PIT-4R_13.xsd"), nullptr, QString(), false);
        EXPECT_TRUE(result.IsValid()) << correction << ": " << result.Error.toStdString();
    }
}

TEST(CivilContractDeclarationsTest, APit11PassesTheOfficialSchema)
{
    TContractBill bill;
    bill.Gross = Dc("2500");
    bill.Costs = Dc("443.70");
    bill.Tax = Dc("213");
    bill.DeductedSocial = Dc("281.50");
    bill.Health = Dc("199.67");
    bill.PaymentDate = EncodeDate(2026, 4, 10);
    // The bill is built by hand here, so its status has to be set: the sums take approved bills,
    // not drafts.
    bill.Status = TContractBillStatus::cbsApproved;
    TContractPerson payee = Payee();
    // The full address and the tax office code are filled in so that their elements also go
    // through the schema.
    payee.Street = QStringLiteral("Długa");
    payee.HouseNumber = QStringLiteral("7");
    payee.PostalCode = QStringLiteral("00-950");
    payee.TaxOfficeCode = QStringLiteral("1435");
    const QString xml = TCivilContractDeclarations::Pit11Xml(Payer(), ContractPit11(payee, {bill}, 2026), false);
    const TXmlSchemaValidationResult result = TXmlSchemaValidator::ValidateFile(xml, QStringLiteral("PIT-11_29.xsd"), nullptr, QString(), false);
    EXPECT_TRUE(result.IsValid()) << result.Error.toStdString();
}

} // namespace
