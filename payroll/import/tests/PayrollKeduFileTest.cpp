// A payer's KEDU file read for the import: persons of the registrations, RCA months and RSA entries.

#include "payroll/import/uPayrollKeduFile.h"

#include "platform/testing/MessageOf.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Returns the sample as text so that a test can alter it before parsing. EXPECT is used because a
// fatal ASSERT compiles only in functions returning void; after a failed open the text is empty
// and the failure already recorded.
QString KeduText()
{
    QFile f(QStringLiteral(ARDENO_SOURCE_DIR "/payroll/import/tests/data/kedu-osoby.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

TEST(PayrollKeduFileTest, RegistrationsReportsAndOrdinals)
{
    const TPayrollKeduFile k = TPayrollKeduFile::LoadFromFile(QStringLiteral(ARDENO_SOURCE_DIR "/payroll/import/tests/data/kedu-osoby.xml"));
    // ASSERT ends the test here, since the indexes 0 to 3 below would otherwise run past the list.
    ASSERT_EQ(k.Persons.size(), 4);
    EXPECT_EQ(k.Other, 1) << "the DRA";
    const TKeduPersonData& zua = k.Persons[0];
    EXPECT_EQ(zua.Document, QStringLiteral("ZUA"));
    // Document numbers start at 1 and run through the whole file, not through Persons: the third
    // person below is document 4 and the first RSA entry belongs to document 7.
    EXPECT_EQ(zua.DocumentNo, 1);
    EXPECT_EQ(zua.Person.LastName, QStringLiteral("Kowalska-Nowak"));
    EXPECT_EQ(zua.Person.FirstName, QStringLiteral("Anna"));
    EXPECT_EQ(zua.Person.SecondName, QStringLiteral("Maria"));
    EXPECT_EQ(zua.Person.FamilyName, QStringLiteral("Nowak"));
    EXPECT_TRUE(zua.Person.Citizenship.isEmpty()) << "POLSKIE leaves it empty";
    EXPECT_EQ(zua.Person.BirthDate, EncodeDate(1985, 3, 15));
    // A code given in parts is joined to six digits. The next person's field has no parts and
    // keeps its four, 0411, so callers can meet both lengths.
    EXPECT_EQ(zua.InsuranceCode, QStringLiteral("011000"));
    EXPECT_EQ(zua.EventDate, EncodeDate(2024, 2, 1)) << "no date in VI: the one of VII";
    EXPECT_EQ(zua.Person.NfzBranch, QStringLiteral("07R"));
    // Both address blocks: the second is the address, the first the registered one.
    EXPECT_EQ(zua.Person.City, QStringLiteral("Warszawa"));
    EXPECT_EQ(zua.Person.Street, QString::fromUtf8("Długa"));
    EXPECT_EQ(zua.Person.PostalCode, QStringLiteral("00-950"));
    EXPECT_EQ(zua.Person.Registered.City, QString::fromUtf8("Kraków"));
    EXPECT_EQ(zua.Person.Registered.Street, QString::fromUtf8("Ul. Jana Pawła II"));
    EXPECT_EQ(zua.Person.Registered.PostalCode, QStringLiteral("31-147"));
    EXPECT_EQ(zua.Person.Phone, QStringLiteral("600100200"));
    EXPECT_EQ(zua.Person.CountryCode, QStringLiteral("PL"));
    EXPECT_EQ(zua.Person.CompanyId, 0);

    const TKeduPersonData& zza = k.Persons[1];
    EXPECT_EQ(zza.Document, QStringLiteral("ZZA"));
    EXPECT_EQ(zza.InsuranceCode, QStringLiteral("0411")) << "without parts: the digits of the field";
    EXPECT_EQ(zza.EventDate, EncodeDate(2024, 5, 1));
    EXPECT_EQ(zza.Person.LastName, QString::fromUtf8("Żółkiewska"));
    EXPECT_EQ(zza.Person.City, QString::fromUtf8("Kraków")) << "one block: it is the address";
    EXPECT_TRUE(zza.Person.Registered.IsEmpty());
    EXPECT_EQ(zza.Person.CountryCode, QStringLiteral("PL"));

    EXPECT_EQ(k.Persons[2].Document, QStringLiteral("ZWUA"));
    EXPECT_EQ(k.Persons[2].DocumentNo, 4) << "ordinals count the DRA too";
    EXPECT_EQ(k.Persons[2].EventDate, EncodeDate(2024, 6, 30));
    EXPECT_EQ(k.Persons[2].InsuranceCode, QStringLiteral("041100"));
    EXPECT_EQ(k.Persons[3].Document, QStringLiteral("ZIUA"));
    // The earlier PESEL has a field of its own, apart from the person's data. The event date of
    // this document is 0.
    EXPECT_EQ(k.Persons[3].PreviousPesel, QStringLiteral("85031510002"));
    EXPECT_EQ(k.Persons[3].Person.LastName, QStringLiteral("Nowak"));
    EXPECT_EQ(k.Persons[3].EventDate, 0);

    // RCA and RSA go into lists of their own and name the insured by PESEL. This RCA carries the
    // number that the ZIUA above gives as the previous one.
    ASSERT_EQ(k.Rca.size(), 1);
    EXPECT_EQ(k.Rca[0].Pesel, QStringLiteral("85031510002"));
    ASSERT_EQ(k.Rsa.size(), 2);
    EXPECT_EQ(k.Rsa[0].DocumentNo, 7);
    EXPECT_EQ(k.Rsa[0].Year, 2024);
    EXPECT_EQ(k.Rsa[0].Month, 5);
    EXPECT_EQ(k.Rsa[0].Code, QStringLiteral("331"));
    EXPECT_EQ(k.Rsa[0].Days, 5);
    EXPECT_EQ(k.Rsa[0].Amount, Currency::FromString(QStringLiteral("1083.33")));
    EXPECT_EQ(k.Rsa[0].DateTo, EncodeDate(2024, 5, 10));
    // An entry with another identifier is kept with an empty PESEL, so code that matches entries
    // to persons by PESEL has to expect an empty text.
    EXPECT_TRUE(k.Rsa[1].Pesel.isEmpty()) << "the identifier is no PESEL";
    EXPECT_EQ(k.Rsa[1].LastName, QStringLiteral("SMITH")) << "as it stands";
    EXPECT_EQ(k.Rsa[1].InsuranceCode, QStringLiteral("041100"));
    EXPECT_EQ(k.Rsa[1].Days, 0);
    EXPECT_TRUE(k.Rsa[1].Amount.IsZero());
}

TEST(PayrollKeduFileTest, SpellingsOfTheFileAndItsRefusals)
{
    const QString text = KeduText();
    const TPayrollKeduFile plain = TPayrollKeduFile::Parse(text, QStringLiteral("k.xml"));
    // A byte-order mark, other letter case and a namespace prefix read alike.
    QString variant = QChar(0xFEFF) + text;
    // replace changes nothing when it finds no match, so this literal must equal the root tag of
    // the data file. The new tag binds the namespace to the prefix z alone; elements without a
    // prefix then fall outside it and must still be found.
    variant.replace(QStringLiteral("<KEDU xmlns=\"http://www.zus.pl/2026/KEDU_5_7\""), QStringLiteral("<z:Kedu xmlns:z=\"http://www.zus.pl/2026/KEDU_5_7\""));
    // The end tag has to change together with the start tag, letter case included, or the text is
    // no longer well-formed.
    variant.replace(QStringLiteral("</KEDU>"), QStringLiteral("</z:Kedu>"));
    variant.replace(QStringLiteral("ZUSZUA"), QStringLiteral("zuszua"));
    const TPayrollKeduFile odd = TPayrollKeduFile::Parse(variant, QStringLiteral("k.xml"));
    ASSERT_EQ(odd.Persons.size(), plain.Persons.size());
    EXPECT_EQ(odd.Persons[0].Person.City, plain.Persons[0].Person.City);
    EXPECT_EQ(odd.Rsa.size(), plain.Rsa.size());

    // The messages are compared by their beginning, because the parser's own words can follow the
    // colon. Parse gets a whole path, but the messages name just k.xml. A file with nothing but a
    // DRA is proper KEDU and is still refused, as it gives no person, month or entry to import.
    const struct {
        const char* What;
        QString Text;
        const char* Message;
    } refusals[] = {
        {"not XML", QStringLiteral("<KEDU><ZUSZUA>"), "k.xml nie jest poprawnym plikiem XML: "},
        {"another root", QStringLiteral("<Deklaracja/>"), "k.xml nie jest plikiem KEDU (Płatnik, program płacowy)."},
        {"only a DRA", QStringLiteral("<KEDU><naglowek.KEDU/><ZUSDRA/></KEDU>"),
         "k.xml nie zawiera zgłoszeń ZUS ZUA / ZZA / ZWUA / ZIUA ani raportów RCA / RSA."},
        {"a DOCTYPE", QStringLiteral("<!DOCTYPE KEDU [<!ENTITY e SYSTEM \"/etc/passwd\">]><KEDU>&e;</KEDU>"), "k.xml nie jest poprawnym plikiem XML: "},
    };
    for (const auto& r : refusals) {
        const QString m = MessageOf([&] { TPayrollKeduFile::Parse(r.Text, QStringLiteral("/dom/k.xml")); });
        EXPECT_TRUE(m.startsWith(QString::fromUtf8(r.Message))) << r.What << ": " << m.toStdString();
    }
}

} // namespace
