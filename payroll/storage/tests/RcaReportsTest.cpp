// ZUS RCA reports read from KEDU texts and imported into the wage history.

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/storage/uRcaReports.h"
#include "payroll/storage/uWageHistory.h"

#include "platform/testing/MessageOf.h"
#include "platform/xml/Xml.h"

namespace {

Currency Rc(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// One insured person of a report: identifier type and number, title code parts, work time, bases.
QString Insured(const char* ALast, const char* AFirst, const char* AIdType, const char* AId, const char* ATitle, const char* APension,
                const char* ASickness, const char* AWorkTime = "<p1>1</p1><p2>1</p2>")
{
    // The sickness base fills both B/p5 and C/p1, so the health base of these texts equals it.
    // AWorkTime goes in as ready XML with the numerator in p1 and the denominator in p2. The
    // values are replaced in one pass and are not escaped.
    return QStringLiteral("<III id_bloku=\"1\"><A><p1>%1</p1><p2>%2</p2><p3>%3</p3><p4>%4</p4></A>"
                          "<B><p1><p1>%5</p1><p2>0</p2><p3>0</p3></p1><p3>%6</p3><p4>%7</p4><p5>%8</p5></B><C><p1>%8</p1></C></III>")
        .arg(QString::fromUtf8(ALast), QString::fromUtf8(AFirst), QString::fromLatin1(AIdType), QString::fromLatin1(AId),
             QString::fromLatin1(ATitle), QString::fromLatin1(AWorkTime), QString::fromLatin1(APension), QString::fromLatin1(ASickness));
}

// APeriodElement names the element inside I/p1 that holds the period; AInsured may be several
// persons' texts joined.
QString Rca(const char* APeriod, const QString& AInsured, const char* APeriodElement = "p2")
{
    return QStringLiteral("<ZUSRCA><I><p1><%1>%2</%1></p1></I>%3</ZUSRCA>")
        .arg(QString::fromLatin1(APeriodElement), QString::fromLatin1(APeriod), AInsured);
}

// Puts a ZUSDRA before the reports and a ZUSRSA after them, both with a period of their own, so
// each test also shows that other kinds of report are passed over.
QByteArray Kedu(const QString& AReports)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><KEDU wersja_schematu=\"1\" xmlns=\"http://www.zus.pl/2024/KEDU_5_7\">"
                           "<ZUSDRA><I><p1><p2>2024-03</p2></p1></I></ZUSDRA>")
            + AReports + QStringLiteral("<ZUSRSA><I><p1><p2>2024-03</p2></p1></I></ZUSRSA></KEDU>"))
        .toUtf8();
}

TEST(RcaReportsTest, PeriodsAreReadYearFirstOrMonthFirst)
{
    const QString anna = Insured("Nowak", "Anna", "P", "85031510002", "01", "5000.00", "5000,00");
    const struct {
        const char* Period;
        const char* Element;
        // Year 0 means that no entry is expected. 202403 fits year first, as 20 is no month;
        // 032024 fits month first. In 199903 neither reading is accepted, 2024-3 lacks a digit of
        // the month, and 13-2024 has no such month.
        int Year, Month;
    } cases[] = {{"2024-03", "p2", 2024, 3}, {"202403", "p2", 2024, 3}, {"032024", "p2", 2024, 3}, {"03-2024", "p2", 2024, 3},
                 {"2024-3", "p2", 0, 0},     {"13-2024", "p2", 0, 0},   {"199903", "p2", 0, 0}};
    for (const auto& c : cases) {
        const TRcaMonths r = ParseRcaReports(Kedu(Rca(c.Period, anna, c.Element)), QStringLiteral("/tmp/raport.xml"));
        // An unreadable period does not raise an error here: the report simply gives no entries.
        if (c.Year == 0) {
            EXPECT_TRUE(r.isEmpty()) << c.Period;
            continue;
        }
        ASSERT_EQ(r.size(), 1) << c.Period;
        EXPECT_EQ(r[0].Year, c.Year) << c.Period;
        EXPECT_EQ(r[0].Month, c.Month) << c.Period;
    }
    // The period as p1's whole text when p2 is not there.
    const TRcaMonths whole = ParseRcaReports(QStringLiteral("<zus:ZUSRCA xmlns:zus=\"urn:x\"><zus:I><zus:P1>04.2024</zus:P1></zus:I>%1</zus:ZUSRCA>")
                                                 .arg(anna)
                                                 .toUtf8(),
                                             QStringLiteral("r.xml"));
    // Here ZUSRCA itself is the root with no KEDU round it, its elements carry a prefix, and the
    // insured person's elements carry none.
    ASSERT_EQ(whole.size(), 1) << "the root is the report; names any case, any prefix";
    EXPECT_EQ(whole[0].Month, 4);
}

TEST(RcaReportsTest, EntriesOfEveryRcaReportWithTheirFields)
{
    // The pension base is written with a space and a comma and the sickness base with a dot; both
    // must come out as 5000.50. The second person brings an identity card, a title that is not an
    // employee's, and an amount that is no number.
    const QByteArray file = Kedu(Rca("2024-03", Insured("Nowak", "Anna", "P", "85031510002", "01", "5 000,50", "5000.50", "<p1>1</p1><p2>2</p2>"))
                                 + Rca("2024-04", Insured("Kowal", "Jan", "1", "ABC123456", "04", "100", "abc")));
    const TRcaMonths r = ParseRcaReports(file, QStringLiteral("x.xml"));
    ASSERT_EQ(r.size(), 2) << "both RCA reports, the DRA and RSA passed over";
    EXPECT_EQ(r[0].Pesel, QStringLiteral("85031510002"));
    // The title 01 followed by p2 and p3 of 0 is read as 0100.
    EXPECT_EQ(r[0].InsuranceCode, QStringLiteral("0100"));
    EXPECT_TRUE(r[0].IsEmployee());
    EXPECT_EQ(r[0].WorkTimeDenominator, 2);
    EXPECT_EQ(r[0].PensionBase, Rc("5000.50"));
    EXPECT_EQ(r[0].HealthBase, Rc("5000.50"));
    EXPECT_TRUE(r[1].Pesel.isEmpty()) << "an identity card is no PESEL";
    EXPECT_EQ(r[1].SicknessBase, Currency()) << "an unreadable amount is 0";
    EXPECT_FALSE(r[1].IsEmployee());
}

TEST(RcaReportsTest, WhatIsNotAKeduFileIsRefused)
{
    const struct {
        const char* What;
        QByteArray Text;
        // The beginning of the message is compared, since the XML cases end with the parser's own
        // words.
        const char* Starts;
    } cases[] = {
        {"not XML", QByteArrayLiteral("to nie jest XML"), "raport.xml nie jest poprawnym plikiem XML: "},
        {"a DOCTYPE", QByteArrayLiteral("<?xml version=\"1.0\"?><!DOCTYPE KEDU [<!ENTITY x \"y\">]><KEDU/>"), "raport.xml nie jest poprawnym plikiem XML: "},
        {"no RCA", QByteArrayLiteral("<KEDU><ZUSDRA/></KEDU>"),
         "raport.xml nie zawiera raportów ZUS RCA (plik KEDU z Płatnika albo programu płacowego)."},
        {"an RCA nested deeper", QByteArrayLiteral("<KEDU><X><ZUSRCA/></X></KEDU>"), "raport.xml nie zawiera raportów ZUS RCA"},
        {"over the cap", QByteArray(RcaMaxFileBytes + 1, ' '), "raport.xml nie jest poprawnym plikiem XML: plik ma więcej niż 64 MiB"},
    };
    // The reader is given a full path, while the expected messages begin with the bare file name,
    // so the folder must not show in them.
    for (const auto& c : cases) {
        const QString m = MessageOf([&] { ParseRcaReports(c.Text, QStringLiteral("/home/k/raport.xml")); });
        EXPECT_TRUE(m.startsWith(QString::fromUtf8(c.Starts))) << c.What << ": " << m.toStdString();
    }
}

// A file as the payer program writes it: the schema accepts it and the reader finds its entries.
TEST(RcaReportsTest, AKeduFileTheSchemaAcceptsIsRead)
{
    const QString folder = QStringLiteral(ARDENO_SOURCE_DIR "/refdata/schemas/official/kedu/");
    // Ties the address of the signature schema to the copy in the same folder, which lets the KEDU
    // schema be compiled from local files.
    TXmlCatalog catalog;
    catalog.Add(QStringLiteral("http://www.w3.org/TR/xmldsig-core/xmldsig-core-schema.xsd"), folder + QStringLiteral("xmldsig-core-schema.xsd"));
    const TXmlSchema schema = TXmlSchema::Compile(folder + QStringLiteral("kedu_5_7.xsd"), &catalog);
    // Adds the document id, the report's own number and the payer's block, which Rca() leaves out.
    const auto report = [](int AId, const char* APeriod, const QString& AInsured) {
        return QStringLiteral("<ZUSRCA id_dokumentu=\"%1\"><I><p1><p1>01</p1><p2>%2</p2></p1></I><II><p1>5260250274</p1><p6>FIRMA</p6></II>%3</ZUSRCA>")
            .arg(AId)
            .arg(QString::fromLatin1(APeriod), AInsured);
    };
    // The namespace is that of 2026 while Kedu() writes the one of 2024; the reader takes both.
    const QByteArray file = (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><KEDU xmlns=\"http://www.zus.pl/2026/KEDU_5_7\" wersja_schematu=\"1\">"
                                            "<naglowek.KEDU><program><producent>QEV Software</producent><symbol>Pelvan</symbol><wersja>1.0</wersja></program></naglowek.KEDU>")
                             + report(1, "2024-03", Insured("NOWAK", "ANNA", "P", "85031510002", "0110", "5000.00", "5000.00"))
                             + report(2, "2024-04", Insured("NOWAK", "ANNA", "P", "85031510002", "0110", "5100.00", "5100.00") +
                                                        Insured("KOWAL", "JAN", "1", "ABC123456", "0411", "100.00", "100.00"))
                             + QStringLiteral("</KEDU>"))
                                .toUtf8();
    const auto issues = schema.Validate(TXmlDocument::Parse(file), true);
    // Shows the first issue's text when the schema refuses the file, which says more than a bare
    // false.
    EXPECT_TRUE(issues.empty()) << (issues.empty() ? std::string() : issues.front().Text().toStdString());
    const TRcaMonths r = ParseRcaReports(file, QStringLiteral("kedu.xml"));
    // One entry from the first report and two from the second, in the order of the file.
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[1].Month, 4);
    EXPECT_EQ(r[1].SicknessBase, Rc("5100"));
    EXPECT_TRUE(r[2].Pesel.isEmpty());
}

// The initialisers use Repo and AddPerson of the base class, which is complete by the time they
// run. Imported entries are matched to these two persons by PESEL, and Anna's sorts before Jan's,
// which the tests of order depend on.
class RcaImportTest : public TPayrollStoreTest {
protected:
    TWageHistoryRepository History{&Repo};
    qint32 Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, QStringLiteral("85031510002"));
    qint32 Jan = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"), 0, QStringLiteral("90010112345"));
};

// The steps share one store: the second and third imports find the months the first one stored, so
// their order matters.
TEST_F(RcaImportTest, MonthsAreMergedMatchedAndStoredOnce)
{
    // Jan employed from 10 April 2024.
    Exec(QStringLiteral("INSERT INTO umowa_o_prace (id_firma, id_umowa_wykonawca, numer, rodzaj, data_zawarcia, data_rozpoczecia, stanowisko, "
                        "sposob_wynagrodzenia) VALUES (%1, %2, 'UP/1/2024', 1, '2024-04-10', '2024-04-10', 'Magazynier', 1)")
             .arg(Company)
             .arg(Jan));
    // March gives Anna two employee titles, 3 000 + 1 000, and a mandate that is left out; Adam
    // has no PESEL to be matched by. April gives Jan 2 500 and Anna a sickness base of 0. So
    // Anna's March and Jan's April are added, and Adam's March and Anna's April are skipped.
    const QByteArray file =
        Kedu(Rca("2024-03", Insured("Nowak", "Anna", "P", "85031510002", "01", "3000", "3000") + Insured("Nowak", "Anna", "P", "85031510002", "01", "1000", "1000")
                                + Insured("Zielony", "Adam", "1", "ABC123456", "01", "2000", "2000")
                                + Insured("Nowak", "Anna", "P", "85031510002", "0411", "700", "700"))
             + Rca("2024-04", Insured("Kowal", "Jan", "P", "90010112345", "01", "2500", "2500") + Insured("Nowak", "Anna", "P", "85031510002", "01", "4000", "0")));
    // The last argument limits the import to one person; 0 takes everyone in the file.
    const TWageHistoryImport first = History.ImportRca(Company, ParseRcaReports(file, QStringLiteral("k.xml")), QStringLiteral("kadrowa"), 0);
    EXPECT_EQ(first.Added, 2);
    EXPECT_EQ(first.Skipped, 2);
    const QString text = first.Text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Dodano miesięcy: 2, pominięto: 2.\r\n"))) << text.toStdString();
    // The brackets hold an empty PESEL, as the person was reported with an identity card.
    EXPECT_TRUE(text.contains(QStringLiteral("Zielony Adam (PESEL ), %1 - brak pracownika w firmie.").arg(MonthYearText(2024, 3))));
    EXPECT_TRUE(text.contains(QStringLiteral("Nowak Anna, %1 - bez podstawy składki chorobowej").arg(MonthYearText(2024, 4))));
    EXPECT_TRUE(text.endsWith(QStringLiteral("(uzupełnienie podstawy, art. 38 ustawy zasiłkowej).")));
    EXPECT_FALSE(text.contains(QStringLiteral("700"))) << "a mandate's title is dropped silently";

    const TWageHistoryMonths anna = TWageHistoryRepository::Load(&Db.Connection(), Anna);
    ASSERT_EQ(anna.size(), 1);
    EXPECT_EQ(anna[0].VariableAmount, Rc("4000")) << "two titles of one month summed";
    EXPECT_EQ(anna[0].SocialBase, Rc("4000"));
    EXPECT_EQ(anna[0].Source, TWageHistorySource::whsRca);
    EXPECT_TRUE(anna[0].FullMonth) << "a person without contracts keeps the full month";
    const TWageHistoryMonths jan = TWageHistoryRepository::Load(&Db.Connection(), Jan);
    ASSERT_EQ(jan.size(), 1);
    // The contract starts on 10 April, so the month is not a full one and its days are counted
    // from that date: 3 + 5 + 5 + 2 = 15.
    EXPECT_FALSE(jan[0].FullMonth);
    EXPECT_EQ(jan[0].RequiredDays, 15) << "working days 10-30 April 2024";
    EXPECT_EQ(jan[0].WorkedDays, 15);

    const TWageHistoryImport again = History.ImportRca(Company, ParseRcaReports(file, QStringLiteral("k.xml")), QStringLiteral("kadrowa"), 0);
    // Importing the same file again leaves the stored months as they are and reports them as
    // skipped.
    EXPECT_EQ(again.Added, 0);
    EXPECT_TRUE(again.Text().contains(QStringLiteral("Nowak Anna, %1 - miesiąc jest już w historii wynagrodzeń.").arg(MonthYearText(2024, 3))));
    EXPECT_FALSE(again.Text().contains(QStringLiteral("art. 38"))) << "the days reminder only after something was added";

    // With Jan's id the import looks at his entries alone. His April is already stored, which is
    // the one month skipped.
    const TWageHistoryImport onePerson = History.ImportRca(Company, ParseRcaReports(file, QStringLiteral("k.xml")), QString(), Jan);
    EXPECT_EQ(onePerson.Skipped, 1) << "only Jan's month counts; others and strangers pass silently";
}

// Two titles of one month for each of two persons, the reports mixing them: each person's month gets only
// its own titles, and the messages follow PESEL then month whatever the file's order.
TEST_F(RcaImportTest, TitlesOfTwoPersonsMergeApartAndMessagesFollowPeselAndMonth)
{
    // Both persons have March titles in two separate reports, with February between them and Jan
    // ahead of Anna. The sums differ so that a mix-up shows: Anna 3 000 + 1 000,01 = 4 000,01, Jan
    // 2 000 + 500 = 2 500.
    const QByteArray file = Kedu(Rca("2024-03", Insured("Kowal", "Jan", "P", "90010112345", "0110", "2000", "2000", "<p1>0</p1><p2>0</p2>")
                                                    + Insured("Nowak", "Anna", "P", "85031510002", "0110", "3000", "3000", "<p1>0</p1><p2>0</p2>")
                                                    + Insured("Obcy", "Piotr", "P", "99010100001", "0110", "1000", "1000"))
                                 + Rca("2024-02", Insured("Kowal", "Jan", "P", "90010112345", "0110", "1800", "1800")
                                                      + Insured("Nowak", "Anna", "P", "85031510002", "0110", "0", "0"))
                                 + Rca("2024-03", Insured("Nowak", "Anna", "P", "85031510002", "0111", "1000.01", "1000.01", "<p1>1</p1><p2>2</p2>")
                                                      + Insured("Kowal", "Jan", "P", "90010112345", "0111", "500", "500", "<p1>3</p1><p2>4</p2>")));
    const TWageHistoryImport r = History.ImportRca(Company, ParseRcaReports(file, QStringLiteral("k.xml")), QStringLiteral("kadrowa"), 0);
    // Added are Anna's March and Jan's February and March; skipped are Anna's February without a
    // sickness base and the stranger's March.
    EXPECT_EQ(r.Added, 3);
    EXPECT_EQ(r.Skipped, 2);
    // The whole list is compared, so the order counts: Anna's number begins with 85 and the
    // stranger's with 99, and the reminder about days closes the list.
    const QStringList expected = {
        QStringLiteral("Nowak Anna, %1 - bez podstawy składki chorobowej (np. cały miesiąc zasiłku albo urlopu bezpłatnego).").arg(MonthYearText(2024, 2)),
        QStringLiteral("Obcy Piotr (PESEL 99010100001), %1 - brak pracownika w firmie.").arg(MonthYearText(2024, 3)),
        QStringLiteral("Miesiące z RCA mają pełny miesiąc pracy - w miesiącach z chorobą albo innymi nieobecnościami popraw dni "
                       "(uzupełnienie podstawy, art. 38 ustawy zasiłkowej)."),
    };
    EXPECT_EQ(r.Messages, expected);

    const TWageHistoryMonths anna = TWageHistoryRepository::Load(&Db.Connection(), Anna);
    ASSERT_EQ(anna.size(), 1);
    EXPECT_EQ(anna[0].VariableAmount, Rc("4000.01"));
    // The first title has 0/0, which says nothing about work time, so 1/2 comes from the second.
    // The fractions of merged titles are not added up as the amounts are.
    EXPECT_EQ(std::pair(anna[0].WorkTimeNumerator, anna[0].WorkTimeDenominator), std::pair(1, 2)) << "the first title gave no work time";
    const TWageHistoryMonths jan = TWageHistoryRepository::Load(&Db.Connection(), Jan);
    ASSERT_EQ(jan.size(), 2);
    // The key is the year times 100 plus the month. February comes back first although the file
    // began with March.
    EXPECT_EQ(jan[0].MonthKey(), 202402);
    EXPECT_EQ(jan[0].VariableAmount, Rc("1800"));
    EXPECT_EQ(jan[1].VariableAmount, Rc("2500"));
    EXPECT_EQ(jan[1].SocialBase, Rc("2500"));
    EXPECT_EQ(std::pair(jan[1].WorkTimeNumerator, jan[1].WorkTimeDenominator), std::pair(3, 4));
    EXPECT_EQ(jan[1].ModifiedBy, QStringLiteral("kadrowa"));
}

// An import is stored as a whole or not at all, so a file can be corrected and read again without
// half of its months turning up as duplicates.
TEST_F(RcaImportTest, AMonthRefusedLeavesNothingOfTheImportStored)
{
    // Anna's month comes first and is fine; Jan's negative pension base is refused when it is saved.
    const QByteArray file = Kedu(Rca("2024-03", Insured("Nowak", "Anna", "P", "85031510002", "01", "5000", "5000")
                                                    + Insured("Kowal", "Jan", "P", "90010112345", "01", "-100", "2000")));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { History.ImportRca(Company, ParseRcaReports(file, QStringLiteral("k.xml")), QString(), 0); }),
              QStringLiteral("Kwoty historii wynagrodzeń nie mogą być ujemne."));
    // Anna's month was acceptable and came earlier in the order of PESEL, so a count of 0 shows
    // that it was taken back along with Jan's.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM historia_wynagrodzen")), QStringLiteral("0"));
}

} // namespace
