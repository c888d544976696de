// The payer's files as written, byte for byte: PIT-4R, PIT-8AR, PIT-11 and a KEDU envelope compared with
// their golden files, parsed back for their structure, and checked against the official schemas built into
// the program and by xmllint offline.

#include "payroll/declarations/uCivilContractDeclarations.h"
#include "payroll/declarations/uPayerKeduWriter.h"
#include "payroll/declarations/tests/CivilContractTestData.h"
#include "payroll/declarations/tests/PayerZusTestData.h"

#include "platform/testing/TempDir.h"
#include "platform/testing/XmllintCheck.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using namespace contract_test;

// The two March mandate bills of one payee, a flat-rate bill of January and one of specific work.
TContractBills YearBills()
{
    TContractBills bills;
    // Both days fall in March, the second on its last day, so one month holds two advance bills
    // with 426 of tax together.
    for (const int day : {10, 31}) {
        TContractBill b = Bill("2500", "213", EncodeDate(2025, 3, day));
        // The amounts fit one another, so change them together: 2500 less 281.50 leaves 2218.50,
        // of which 443.70 is 20% and 199.67 is 9% rounded. The remaining 1774.80, rounded to 1775,
        // gives the tax of 213 at 12%.
        b.Costs = Dc("443.70");
        b.DeductedSocial = Dc("281.50");
        b.Health = Dc("199.67");
        bills << b;
    }
    // The one bill with lump-sum tax; the others take the advance mode that Bill() uses by
    // default.
    bills << Bill("150", "24.40", EncodeDate(2025, 1, 5), TContractTaxMode::ctmLumpSum);
    // This gross is the only 1000 in the data. A test further down looks for 1000.00 in position
    // P_54 of the PIT-11, so a change here has to be made there too.
    TContractBill work = Bill("1000", "72", EncodeDate(2025, 6, 2));
    work.Costs = Dc("200");
    work.ContractKind = ckSpecificWork;
    bills << work;
    return bills;
}

// The shared payee with a home address added. It is the valid starting point: the refusal test
// changes nothing but the tax office.
TContractPerson PayeeAtHome()
{
    TContractPerson p = Payee();
    p.TaxOfficeCode = QStringLiteral("1435");
    p.Street = QStringLiteral("Długa");
    p.HouseNumber = QStringLiteral("7");
    p.PostalCode = QStringLiteral("00-950");
    return p;
}

// The smallest envelope that shows the order of calls: the envelope is begun, then the document, a
// section is opened and closed, the payer follows, and the document is closed before EndKedu
// returns the text. Unlike TContractXml, Close here takes the name of what it ends.
QString KeduEnvelope()
{
    TCompany c;
    c.Nip = QStringLiteral("526-025-02-74");
    c.Regon = QStringLiteral("012345678");
    c.ShortName = QStringLiteral(" Kowalska & Syn ");
    TPayerKeduWriter w;
    w.BeginKedu({QStringLiteral("QEV Software"), QStringLiteral("Pelvan i Płace"), QStringLiteral("1.0")});
    w.BeginDocument(QStringLiteral("ZUSDRA"));
    w.Open(QStringLiteral("I"));
    w.Value(QStringLiteral("p1"), QStringLiteral("2"));
    w.Identifier(QStringLiteral("p2"), 2025, 3);
    w.Close(QStringLiteral("I"));
    w.Payer(KeduPayerFromCompany(c, QStringLiteral("85031510002"), 1, QStringLiteral("ABC 123456")));
    w.Close(QStringLiteral("ZUSDRA"));
    return w.EndKedu();
}

// The golden files are read from the source tree, whose path the build passes in as a string
// literal. Callers append the bare file name, so the closing slash has to stay.
QString DataDir()
{
    return QStringLiteral(ARDENO_SOURCE_DIR "/payroll/declarations/tests/data/");
}

// The golden name is also a key: the tests take the document from the part before the first
// underscore and recognise the ZUS files by their KEDU beginning. A null Official also tells the
// tests to expect that the program has no schema of its own.
struct TWrittenFile {
    const char* Golden;
    QString Text;
    const char* Schema;    // the program's built-in main schema
    const char* Official;  // the same schema in the official folder, for xmllint; null while it is missing
};

// Everything is built anew at each call, so a test may change its copy freely. The order matters:
// the schema test takes the PIT-11 as the third entry.
std::vector<TWrittenFile> WrittenFiles()
{
    const TContractBills bills = YearBills();
    TContractYearTax tax = ContractYearTax(bills, 2025);
    // The bills hold contracts only, so the employment side, 488 of advances for one taxpayer, is
    // put in by hand. Both figures must go into the same slot.
    tax.EmploymentAdvances[2] = Dc("488");
    tax.EmploymentTaxpayers[2] = 1;
    return {
        {"PIT-4R_2025.xml", TCivilContractDeclarations::Pit4RXml(Payer(), tax, false), "PIT-4R_13.xsd", "pit/Schemat_PIT-4R(13)_v1-0E.xsd"},
        {"PIT-8AR_2025.xml", TCivilContractDeclarations::Pit8ARXml(Payer(), tax, false), "PIT-8AR_14.xsd", nullptr},
        {"PIT-11_2025_00231512343.xml", TCivilContractDeclarations::Pit11Xml(Payer(), ContractPit11(PayeeAtHome(), bills, 2025), false),
         "PIT-11_29.xsd", "pit/Schemat_PIT-11(29)_v4-0E.xsd"},
        {"KEDU_platnik_2025-03.xml", KeduEnvelope(), "kedu_5_7.xsd", "kedu/kedu_5_7.xsd"},
        {"KEDU_DRA_2025-03.xml", MarchDraFile(), "kedu_5_7.xsd", "kedu/kedu_5_7.xsd"},
    };
}

TEST(DeclarationFilesTest, WrittenFilesEqualTheirGoldenFiles)
{
    // A file that differs is written beside the system's temporary files, to be compared by eye.
    const QString out = QDir::temp().filePath(QStringLiteral("ardeno-declaration-files"));
    for (const TWrittenFile& f : WrittenFiles()) {
        QFile golden(DataDir() + QString::fromLatin1(f.Golden));
        const QByteArray bytes = f.Text.toUtf8();
        // A golden file that is absent takes the same path as one that differs: the failed open
        // skips the reading, and the written text is saved for a look. Reading in binary mode
        // keeps CR LF from being translated, so line ends are compared as well.
        if (!golden.open(QIODevice::ReadOnly) || bytes != golden.readAll()) {
            QDir().mkpath(out);
            QFile written(out + u'/' + QString::fromLatin1(f.Golden));
            EXPECT_TRUE(written.open(QIODevice::WriteOnly) && written.write(bytes) == bytes.size());
            // The failure does not end the test, so one run saves all the files that differ.
            ADD_FAILURE() << f.Golden << " differs from its golden file; the written file is in " << out.toStdString();
        }
    }
}

// Parsed back: positions in their order, and no position twice, whether an element or a "poz" attribute.
TEST(DeclarationFilesTest, TaxFormsReadBackInPositionOrder)
{
    // The KEDU files are skipped here because they are not built from numbered positions; the
    // envelope is checked at the end of the test.
    for (const TWrittenFile& f : WrittenFiles()) {
        if (QByteArray(f.Golden).startsWith("KEDU"))
            continue;
        const TXmlDocument doc = TXmlDocument::Parse(f.Text.toUtf8());
        // One set serves both for the element names and for the "poz" attributes. A position that
        // is written once as an element and once more as an attribute is caught too.
        QSet<QString> seen;
        int last = 0;
        for (const TXmlNode& n : doc.Root().FirstChild(QStringLiteral("PozycjeSzczegolowe")).Children()) {
            ASSERT_TRUE(n.Name().startsWith(QStringLiteral("P_"))) << f.Golden << ": " << n.Name().toStdString();
            // P_54 gives 54. A name without a number after the prefix gives 0 and fails the next
            // check, since last starts at 0. Gaps between positions are allowed, because empty
            // ones may be left out.
            const int number = n.Name().mid(2).toInt();
            EXPECT_GT(number, last) << f.Golden << ": " << n.Name().toStdString() << " out of order";
            last = number;
            EXPECT_FALSE(seen.contains(n.Name())) << f.Golden << ": " << n.Name().toStdString() << " twice";
            seen.insert(n.Name());
        }
        // Without this a form whose group of positions is empty would pass, as the loop would have
        // checked nothing.
        EXPECT_GT(last, 0) << f.Golden;
        // A std::function, because the lambda has to call itself by name, which it could not do if
        // declared with auto. It looks at the children of the node given, at any depth, so the
        // root's own attributes are not examined.
        std::function<void(const TXmlNode&)> walk = [&](const TXmlNode& ANode) {
            for (const TXmlNode& n : ANode.Children()) {
                const QString poz = n.Attribute(QStringLiteral("poz"));
                if (!poz.isEmpty()) {
                    EXPECT_FALSE(seen.contains(poz)) << f.Golden << ": " << poz.toStdString() << " twice";
                    seen.insert(poz);
                }
                walk(n);
            }
        };
        walk(doc.Root());
        EXPECT_FALSE(doc.Root().FirstChild(QStringLiteral("Naglowek")).FirstChild(QStringLiteral("CelZlozenia")).Attribute(QStringLiteral("poz")).isEmpty())
            << f.Golden << ": the purpose carries its position";
        EXPECT_TRUE(f.Text.endsWith(QStringLiteral("\r\n"))) << f.Golden;
    }
    // The ZUS envelope is one single line without any line end, while the tax forms above must end
    // in CR LF.
    const QString kedu = KeduEnvelope();
    EXPECT_FALSE(kedu.contains(u'\n') || kedu.contains(u'\r'));
    const TXmlDocument doc = TXmlDocument::Parse(kedu.toUtf8());
    QStringList order;
    for (const TXmlNode& n : doc.Root().FirstChild(QStringLiteral("ZUSDRA")).Children())
        order << n.Name();
    EXPECT_EQ(order, (QStringList{QStringLiteral("I"), QStringLiteral("II")}));
}

// The namespaces the writers use are those the official schemas declare.
TEST(DeclarationFilesTest, NamespacesAreTheSchemasTargetNamespaces)
{
    // PIT-8AR is absent from the cases because the lookup below would find no built-in schema for
    // it.
    const struct {
        const char* Schema;
        const char* Namespace;
    } cases[] = {{"PIT-4R_13.xsd", Pit4RNamespace}, {"PIT-11_29.xsd", Pit11Namespace}, {"kedu_5_7.xsd", KeduNamespace}};
    for (const auto& c : cases) {
        TXmlSchemaFile file;
        // The lookup fills file, so the test stops here if it fails; comparing the namespace of an
        // unfilled entry would only add a misleading failure.
        ASSERT_TRUE(FindBuiltInSchema(QString::fromLatin1(c.Schema), file)) << c.Schema;
        EXPECT_EQ(file.Namespace, QString::fromLatin1(c.Namespace)) << c.Schema;
    }
}

TEST(DeclarationFilesTest, FilesAreValidAgainstTheOfficialSchemasOffline)
{
    // A new, empty folder as the cache keeps anything left by an earlier run from taking part in
    // the answer.
    TTempDir cache;
    for (const TWrittenFile& f : WrittenFiles()) {
        const TXmlSchemaValidationResult result =
            TXmlSchemaValidator::ValidateFile(f.Text, QString::fromLatin1(f.Schema), nullptr, cache.Path(), true);
        if (!f.Official) {
            // PIT-8AR (14) is not among the program's schemas: it is answered as missing, never as valid.
            EXPECT_FALSE(result.IsValid()) << f.Golden;
            EXPECT_EQ(result.Error, QStringLiteral("Brak wbudowanego schematu %1.").arg(QString::fromLatin1(f.Schema))) << f.Golden;
            continue;
        }
        EXPECT_TRUE(result.IsValid()) << f.Golden << ": " << result.ErrorList().join(u'\n').toStdString();
        // The two checks read different things: the validator above gets the text just built,
        // xmllint the golden file on disk. They speak of the same bytes only while the golden file
        // test passes.
        EXPECT_EQ(XmllintSchemaErrors(DataDir() + QString::fromLatin1(f.Golden), QString::fromLatin1(f.Official)), QString()) << f.Golden;
    }
}

// Before a tax file leaves: the built-in schema refuses an invalid position with its error in Polish; PIT-8AR
// (14), whose schema the program does not hold, says so; a specialised tax office is refused for PIT-11.
TEST(DeclarationFilesTest, TaxFilesAreCheckedAgainstTheirSchemasBeforeTheyLeave)
{
    for (const TWrittenFile& f : WrittenFiles()) {
        // The part before the first underscore: "PIT-11_2025_00231512343.xml" gives "PIT-11".
        const QString document = QString::fromLatin1(f.Golden).section(u'_', 0, 0);
        if (document == QStringLiteral("KEDU"))
            continue;
        // No errors are reported for PIT-8AR either, although it could not be checked. An empty
        // answer alone therefore does not mean that a file is valid; the caller has to ask for the
        // note below as well.
        EXPECT_EQ(TCivilContractDeclarations::SchemaErrors(document, f.Text), QString()) << f.Golden;
        EXPECT_EQ(TCivilContractDeclarations::MissingSchemaNote(document),
                  f.Official ? QString() : QString::fromUtf8("Brak schematu PIT-8AR (14) w programie - plik nie został sprawdzony schematem."))
            << f.Golden;
    }
    const TWrittenFile pit11 = WrittenFiles()[2];
    QString broken = pit11.Text;
    broken.replace(QStringLiteral("<P_54>1000.00</P_54>"), QStringLiteral("<P_54>tysiąc</P_54>"));
    // If the gross in the test data changes, the replacement finds nothing and the file stays
    // valid. Stopping here shows that cause, where the checks below would only report a missing
    // error.
    ASSERT_NE(broken, pit11.Text);
    const QString error = TCivilContractDeclarations::SchemaErrors(QStringLiteral("PIT-11"), broken);
    EXPECT_TRUE(error.startsWith(QString::fromUtf8("Plik PIT-11 niezgodny ze schematem PIT-11 (29) - nie zapisano go ani nie wysłano: ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("P_54"))) << error.toStdString();

    EXPECT_TRUE(Pit11AcceptsTaxOffice(QStringLiteral("1435")));
    EXPECT_FALSE(Pit11AcceptsTaxOffice(QStringLiteral("1471"))) << "a specialised office";
    // The same office 1471 is accepted in Payer(), whose PIT-11 is written without complaint
    // above. The refusal concerns only the office of the payee.
    TContractPerson special = PayeeAtHome();
    special.TaxOfficeCode = QStringLiteral("1471");
    // Building the form data does not throw: the refusal is one entry in its list of missing data,
    // which a form can show. Only the writing of the XML turns it into an exception.
    const TContractPit11 refused = ContractPit11(special, YearBills(), 2025);
    EXPECT_TRUE(refused.MissingData().join(u'\n').contains(QString::fromUtf8("urząd skarbowy 1471 nie przyjmuje PIT-11")))
        << refused.MissingData().join(u'\n').toStdString();
    EXPECT_THROW(TCivilContractDeclarations::Pit11Xml(Payer(), refused, false), ECivilContractError) << "before any file is made";
}

} // namespace
