// The payer's monthly KEDU file: the DRA sums of a month computed by hand, the RCA blocks of employees,
// contractors, budget-financed titles and the owner in an ordinary and a holiday month, the RSA lines, and
// the refusals that list every missing datum before anything is written.

#include "payroll/declarations/tests/PayerZusTestData.h"

#include "platform/testing/MessageOf.h"
#include "platform/testing/TempDir.h"
#include "refdata/schemas/uXmlSchemaValidator.h"
#include "platform/xml/Xml.h"

#include <gtest/gtest.h>

namespace {

using namespace contract_test;

// The text of a field under a path of element names ("ZUSDRA/IV/p37"), the first match of each step.
QString FieldAt(const QString& AXml, const QString& APath)
{
    const TXmlDocument doc = TXmlDocument::Parse(AXml.toUtf8());
    TXmlNode node = doc.Root();
    for (const QString& step : APath.split(u'/')) {
        // FirstChild takes the first match, so in a file with several III blocks this reads the
        // first one; later blocks have to be checked by searching the XML text.
        node = node.FirstChild(step);
        if (node.IsNull())
            return QStringLiteral("<none>");
    }
    return node.Text();
}

TEST(PayerZusKeduTest, MonthOfTwoMandateBillsSumsTheDraAndRcaByHand)
{
    const QString xml = MarchDraFile();
    // Doubling one bill gives the expected sums: pension 2 x (244 + 244) = 976.00, disability 2 x
    // (37.50 + 162.50) = 400.00 and accident 2 x 41.75 = 83.50, together 1459.50. Health is 2 x
    // 199.67 = 399.34, and the labour fund with FGSP 2 x (61.25 + 2.50) = 127.50. IX/p2 is then
    // 1459.50 + 399.34 + 127.50 = 1986.34.
    const struct {
        const char* Path;
        const char* Value;
    } cases[] = {
        {"ZUSDRA/III/p1", "1"},        {"ZUSDRA/III/p3", "1.67"},      {"ZUSDRA/IV/p1", "976.00"},   {"ZUSDRA/IV/p2", "400.00"},
        {"ZUSDRA/IV/p3", "1376.00"},   {"ZUSDRA/IV/p26", "83.50"},     {"ZUSDRA/IV/p37", "1459.50"}, {"ZUSDRA/VI/p2", "399.34"},
        {"ZUSDRA/VI/p7", "399.34"},    {"ZUSDRA/VII/p3", "127.50"},    {"ZUSDRA/IX/p1", "0.00"},     {"ZUSDRA/IX/p2", "1986.34"},
        {"ZUSDRA/XIII/p1", "2025-04-10"}, {"ZUSRCA/III/B/p4", "5000.00"}, {"ZUSRCA/III/B/p5", "0.00"}, {"ZUSRCA/III/B/p6", "5000.00"},
        {"ZUSRCA/III/B/p29", "1459.50"}, {"ZUSRCA/III/C/p1", "4437.00"}, {"ZUSRCA/III/C/p4", "399.34"}, {"ZUSRCA/III/A/p1", "NOWAK"},
        {"ZUSRCA/III/B/p3", "<none>"}, {"ZUSRCA/III/B/p28", "<none>"}, {"ZUSRSA", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldAt(xml, QString::fromLatin1(c.Path)), QString::fromLatin1(c.Value)) << c.Path;
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSRCA id_dokumentu=\"2\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<III id_bloku=\"1\">")));
}

// An owner whose social contributions add up to 1015.98 + 416.30 + 127.49 + 86.90 = 1646.67, the
// figure the owner tests build on. Sickness and LaborFund hold the same 127.49, so that amount
// alone does not tell which of them was written.
TPayerOwnerZus Owner(const char* ACode, bool AHoliday)
{
    TPayerOwnerZus o;
    o.LastName = QStringLiteral("Kowalska");
    o.FirstName = QStringLiteral("Ewa");
    o.Pesel = QStringLiteral("85031510007");
    o.InsuranceCode = QString::fromLatin1(ACode);
    o.PensionBase = o.SocialBase = Dc("5203.80");
    o.Pension = Dc("1015.98");
    o.Disability = Dc("416.30");
    o.Sickness = Dc("127.49");
    o.Accident = Dc("86.90");
    o.LaborFund = Dc("127.49");
    o.HealthBase = Dc("5000");
    o.Health = Dc("450");
    o.Holiday = AHoliday;
    return o;
}

TEST(PayerZusKeduTest, OwnersHolidayMonthGoesToTheBudgetColumnsWithTwoOwnerBlocks)
{
    // The payee's 1459.50 stays in IV/p37, while the owner's four social contributions go to p10,
    // p11, p28 and p29. Health and the labour fund are not taken over: 399.34 + 450 = 849.34, and
    // 2 x 61.25 + 127.49 = 249.99.
    const QString xml = ZusMonthKedu(KeduCompany(), MarchZusMonth(), Owner("051000", true), Dc("1.67"), EncodeDate(2025, 4, 10), KeduProgram());
    const struct {
        const char* Path;
        const char* Value;
    } cases[] = {
        {"ZUSDRA/III/p1", "2"},       {"ZUSDRA/IV/p10", "1015.98"}, {"ZUSDRA/IV/p11", "416.30"},  {"ZUSDRA/IV/p28", "127.49"},
        {"ZUSDRA/IV/p29", "86.90"},   {"ZUSDRA/IV/p37", "1459.50"}, {"ZUSDRA/IV/p4", "488.00"},   {"ZUSDRA/VI/p2", "849.34"},
        {"ZUSDRA/VII/p1", "249.99"},  {"ZUSRCA/III/B/p1/p1", "0514"}, {"ZUSRCA/III/B/p15", "1015.98"}, {"ZUSRCA/III/B/p29", "1646.67"},
        {"ZUSRCA/III/C", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldAt(xml, QString::fromLatin1(c.Path)), QString::fromLatin1(c.Value)) << c.Path;
    EXPECT_TRUE(xml.contains(QStringLiteral("<III id_bloku=\"3\">"))) << "two owner blocks and the payee's";
    // The owner's second block keeps the ordinary title 0510 with zero bases and contributions;
    // the first, read by FieldAt above, has title 0514, carries the 1646.67 and has no C part.
    EXPECT_TRUE(xml.contains(QStringLiteral("<p1>0510</p1><p2>0</p2><p3>0</p3></p1><p4>0.00</p4><p5>0.00</p5><p6>0.00</p6><p29>0.00</p29>")));

    // The same owner without the holiday pays the social part: 1459.50 + 1646.67 = 3106.17. The
    // pension moves from p15 to p7 of the RCA block, and one owner block is enough, so no third
    // block appears.
    const QString ordinary =
        ZusMonthKedu(KeduCompany(), MarchZusMonth(), Owner("051000", false), Dc("1.67"), EncodeDate(2025, 4, 10), KeduProgram());
    EXPECT_EQ(FieldAt(ordinary, QStringLiteral("ZUSDRA/IV/p37")), QStringLiteral("3106.17"));
    EXPECT_EQ(FieldAt(ordinary, QStringLiteral("ZUSDRA/IV/p10")), QStringLiteral("0.00"));
    EXPECT_EQ(FieldAt(ordinary, QStringLiteral("ZUSRCA/III/B/p7")), QStringLiteral("1015.98"));
    EXPECT_FALSE(ordinary.contains(QStringLiteral("<III id_bloku=\"3\">")));

    // Blanks in the code are ignored and the fourth digit becomes 4 while the last two stay, so
    // 059010 gives 059410. A title with no holiday counterpart gives an empty string; the refusal
    // test below shows the message it leads to.
    EXPECT_EQ(HolidayInsuranceCode(QStringLiteral("05 70 00")), QStringLiteral("057400"));
    EXPECT_EQ(HolidayInsuranceCode(QStringLiteral("059010")), QStringLiteral("059410"));
    EXPECT_EQ(HolidayInsuranceCode(QStringLiteral("052000")), QString());
}

TEST(PayerZusKeduTest, OwnersHealthAndAnnualSettlementBlocksFollowTheTaxFormAndStayValid)
{
    TTempDir cache;
    // TaxForm picks the group of fields in E. Form 4 writes no income although HealthIncome is set
    // in each case, and for form 3 HealthPreviousYear moves the income from p13 to p15 and adds
    // the p14 flag.
    const struct {
        int TaxForm;
        bool PreviousYear;
        const char* Block;
    } cases[] = {
        {1, false, "<E><p1>true</p1><p2>80000.00</p2><p3>5000.00</p3><p4>450.00</p4></E>"},
        {2, false, "<E><p5>true</p5><p6>80000.00</p6><p7>5000.00</p7><p8>450.00</p8></E>"},
        {4, false, "<E><p9>true</p9><p10>5000.00</p10><p11>450.00</p11></E>"},
        {3, false, "<E><p12>true</p12><p13>80000.00</p13><p16>5000.00</p16><p17>450.00</p17></E>"},
        {3, true, "<E><p12>true</p12><p14>true</p14><p15>80000.00</p15><p16>5000.00</p16><p17>450.00</p17></E>"},
        {0, false, "</C></III>"},
    };
    for (const auto& c : cases) {
        TPayerOwnerZus owner = Owner("051000", false);
        owner.TaxForm = c.TaxForm;
        owner.HealthIncome = Dc("80000");
        owner.HealthPreviousYear = c.PreviousYear;
        // Values are filled by position: the sixth less the seventh is the difference for the
        // form, 1000 - 800 = 200 owed and 200 - 500 = 300 overpaid. The settlement is written
        // under 2024, the year before the month's.
        owner.Annual = {{1, Dc("90000"), true, Dc("1200"), Dc("7000"), Dc("1000"), Dc("800")}, {3, Dc("20000"), false, {}, Dc("1500"), Dc("200"), Dc("500")}};
        const QString xml = ZusMonthKedu(KeduCompany(), MarchZusMonth(), owner, Dc("1.67"), EncodeDate(2025, 4, 10), KeduProgram());
        EXPECT_TRUE(xml.contains(QString::fromLatin1(c.Block))) << c.TaxForm;
        // Form 1 owes 200, form 3 overpaid 300: 100 overpaid in all, and the health due is the month's alone.
        EXPECT_TRUE(xml.contains(QStringLiteral("<F><p1>2024</p1><p4>true</p4><p5>90000.00</p5><p6>true</p6><p7>1200.00</p7><p8>7000.00</p8>"
                                                "<p9>1000.00</p9><p10>800.00</p10><p11>200.00</p11><p21>true</p21><p22>20000.00</p22>"
                                                "<p23>1500.00</p23><p24>200.00</p24><p25>500.00</p25><p27>300.00</p27><p29>100.00</p29></F>")))
            << c.TaxForm;
        EXPECT_EQ(owner.HealthDue(), Dc("450"));
        const TXmlSchemaValidationResult valid = TXmlSchemaValidator::ValidateFile(xml, QStringLiteral("kedu_5_7.xsd"), nullptr, cache.Path(), true);
        EXPECT_TRUE(valid.IsValid()) << c.TaxForm << ": " << valid.ErrorList().join(u'\n').toStdString();
    }
    TPayerOwnerZus owes = Owner("051000", false);
    // An annual shortage, unlike an overpayment, changes what is due: 400 - 100 = 300 on top of
    // the month's 450 gives 750. With the social part 1646.67 and the labour fund 127.49 the total
    // is 2524.16, and in the holiday month 877.49.
    owes.Annual = {{2, Dc("50000"), false, {}, Dc("3000"), Dc("400"), Dc("100")}};
    EXPECT_EQ(owes.AnnualSurcharge(), Dc("300"));
    EXPECT_EQ(owes.HealthDue(), Dc("750"));
    EXPECT_EQ(owes.TotalDue(), owes.SocialTotal() + Dc("127.49") + Dc("750"));
    owes.Holiday = true;
    EXPECT_EQ(owes.TotalDue(), Dc("127.49") + Dc("750")) << "the budget pays the social part";
    EXPECT_EQ(TPayerOwnerZus().TotalDue(), Currency());
}

TEST(PayerZusKeduTest, MissingDataRefuseTheFileWithOneMessageEach)
{
    const QString head = QStringLiteral("Plik KEDU - brakujące dane:\r\n");
    // The comparisons take the full text, heading and line breaks included, so an additional
    // message, a lost one or a changed order fails the test.
    const auto refusal = [&](const TPayerZusMonth& AMonth, const TPayerOwnerZus& AOwner, const char* ARate) {
        return MessageOf<EPayerKeduError>(
            [&] { ZusMonthKedu(KeduCompany(), AMonth, AOwner, Dc(ARate), EncodeDate(2025, 4, 10), KeduProgram()); });
    };
    TPayerZusMonth empty;
    empty.Year = 2025;
    empty.Month = 3;
    EXPECT_EQ(refusal(empty, {}, "1.67"),
              head + QStringLiteral("W 2025-03 nie ma zatwierdzonych rachunków ani list płac - DRA właściciela opłacającego składki "
                                    "wyłącznie za siebie składa się z programu księgowego."));
    // A zero accident rate counts as not given, and so does 100 in the last case below.
    EXPECT_EQ(refusal(MarchZusMonth(), {}, "0"), head + QStringLiteral("Brak stopy procentowej składki wypadkowej płatnika."));
    EXPECT_EQ(refusal(MarchZusMonth(), Owner("052000", true), "1.67"),
              head + QStringLiteral("Właściciel: kod tytułu 052000 nie ma odpowiednika w wakacjach składkowych (05 14 / 05 74 / 05 94)."));

    // Three problems at once: a title cut to four digits, an absence that ends on 2 April in a
    // March file, and a rate of 100. They come out in that order, reports before RSA lines and the
    // payer's rate last, joined by CRLF.
    TPayerZusMonth pastTheMonth = MarchZusMonth();
    TPayerRsaEntry e;
    e.Person = pastTheMonth.Reports[0].Report.Person;
    e.Code = QStringLiteral("331");
    e.DateFrom = EncodeDate(2025, 3, 28);
    e.DateTo = EncodeDate(2025, 4, 2);
    pastTheMonth.Rsa << e;
    pastTheMonth.Reports[0].Report.InsuranceCode = QStringLiteral("0411");
    EXPECT_EQ(refusal(pastTheMonth, {}, "100"),
              head + QStringLiteral("Jan Maria Nowak: brak kodu tytułu ubezpieczenia - przelicz dokumenty.\r\n"
                                    "Jan Maria Nowak (raport RSA, kod 331): okres do 02.04.2025 wykracza poza miesiąc raportu 2025-03 - "
                                    "sprawdź nieobecności tej osoby.\r\n"
                                    "Brak stopy procentowej składki wypadkowej płatnika."));
}

TEST(PayerZusKeduTest, BudgetTitlesWorkTimeAndRsaLinesAreWrittenByTheirKind)
{
    TPayerZusMonth m = MarchZusMonth();
    TPayerZusReport employee = m.Reports[0];
    employee.Report.InsuranceCode = QStringLiteral("011000");
    employee.WorkTimeNumerator = 1;
    employee.WorkTimeDenominator = 2;
    employee.PpkEmployer = Dc("75");
    TPayerZusReport parental = m.Reports[0];
    parental.Report = {};
    parental.Report.Person = employee.Report.Person;
    parental.Report.InsuranceCode = QStringLiteral("121100");
    parental.Report.PensionBase = Dc("2666.67");
    parental.Report.HealthBase = Dc("620");
    // The budget pays 19.52% and 8% of 2666.67, which is 520.53 and 213.33, and 9% of 620, which
    // is 55.80; the first two make the 733.86 of p29.
    parental.PensionBudget = Dc("520.53");
    parental.DisabilityBudget = Dc("213.33");
    parental.HealthBudget = Dc("55.80");
    TPayerZusReport maternity = parental;
    maternity.Report.InsuranceCode = QStringLiteral("124000");
    // The health base of 620 stays in this copy, yet the expected block ends after B, with no C
    // part.
    maternity.HealthBudget = {};
    m.Reports = {employee, parental, maternity};
    TPayerRsaEntry sick{employee.Report.Person, QStringLiteral("011000"), QStringLiteral("331"), EncodeDate(2025, 3, 3), EncodeDate(2025, 3, 7), 5, Dc("500")};
    TPayerRsaEntry leave{employee.Report.Person, QStringLiteral("011000"), QStringLiteral("111"), EncodeDate(2025, 3, 10), EncodeDate(2025, 3, 12), 3, {}};
    m.Rsa = {sick, leave};

    const QString xml = ZusMonthKedu(KeduCompany(), m, {}, Dc("1.67"), EncodeDate(2025, 4, 10), KeduProgram());
    EXPECT_TRUE(xml.contains(QStringLiteral("<p3><p1>1</p1><p2>2</p2></p3>"))) << "the work-time fraction";
    EXPECT_TRUE(xml.contains(QStringLiteral("<p28>75.00</p28>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<p15>520.53</p15><p16>213.33</p16><p29>733.86</p29></B><C><p1>620.00</p1><p2>0.00</p2>"
                                            "<p3>55.80</p3><p4>0.00</p4></C></III>")))
        << "parental leave with its budget health contribution";
    EXPECT_TRUE(xml.contains(QStringLiteral("<p1>1240</p1><p2>0</p2><p3>0</p3></p1><p4>2666.67</p4><p5>0.00</p5><p6>0.00</p6><p15>520.53</p15>"
                                            "<p16>213.33</p16><p29>733.86</p29></B></III>")))
        << "maternity without a C block";
    // m.Totals still holds the sums of the bills, so these budget amounts have to come from the
    // reports: health from the parental leave alone, pension from both leaves, 2 x 520.53 =
    // 1041.06.
    EXPECT_EQ(FieldAt(xml, QStringLiteral("ZUSDRA/VI/p3")), QStringLiteral("55.80"));
    EXPECT_EQ(FieldAt(xml, QStringLiteral("ZUSDRA/IV/p10")), QStringLiteral("1041.06"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<p2>331</p2><p3>2025-03-03</p3><p4>2025-03-07</p4><p5>5</p5><p6>500.00</p6></B>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<p2>111</p2><p3>2025-03-10</p3><p4>2025-03-12</p4></B>"))) << "a break has no days or amount";
    EXPECT_TRUE(xml.contains(QStringLiteral("<ZUSRSA id_dokumentu=\"3\">")));
}

} // namespace
