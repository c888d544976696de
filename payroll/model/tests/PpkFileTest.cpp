// The PPK files: names, the XML layout (golden files, parsed back), the four CSV layouts in Windows-1250,
// and the text functions.

#include "payroll/model/uPpkFile.h"

#include "platform/rtl/CodePage1250.h"
#include "platform/xml/Xml.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

Currency Pk(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Fills the optional fields, so the writers have to put all of them out. The surname holds a
// quote, an ampersand and angle brackets: XML must escape them, while CSV doubles the quotes and
// leaves the rest alone.
TPpkIdentity Anna()
{
    TPpkIdentity i;
    i.PersonId = 17;
    i.FirstName = QStringLiteral("Anna");
    i.SecondName = QStringLiteral("Maria");
    i.LastName = QStringLiteral("Nowak \"Mała\" & <Syn>");
    i.Pesel = QStringLiteral("85031510002");
    i.BirthDate = EncodeDate(1985, 3, 15);
    i.Female = true;
    i.Country = QStringLiteral("PL");
    return i;
}

TPpkIdentity Pierre()
{
    TPpkIdentity i;
    i.PersonId = 23;
    i.FirstName = QStringLiteral("Pierre");
    // U+0001 is not allowed in XML 1.0, even as a character reference. The writer has to drop it,
    // or the file could not be parsed back.
    i.LastName = QString(QStringLiteral("Dubois")) + QChar(0x0001);
    i.Pesel = QStringLiteral("90010112345");
    i.Female = false;
    return i; // no second name, no citizenship code, no birth date
}

// The time of generation is written into the XML, so it must be fixed for a comparison byte by
// byte with the golden files.
const TDateTime Generated = EncodeDateTime(2024, 4, 5, 14, 30, 0, 0);

// The sample data here and in the two builders below are the source of the golden files; changing
// a value means renewing those files too. The second participant is the reduced one and has an
// amount other than zero where the first has 0.00.
TPpkFile Contributions(TPpkFileFormat AFormat)
{
    TPpkFile f;
    f.Year = 2024;
    f.Month = 3;
    f.Institution = QStringLiteral("Fundusz Przykładowy S.A.");
    f.Format = AFormat;
    f.Nip = QStringLiteral("5260250274");
    f.Regon = QStringLiteral("012345678");
    f.ContractNumber = QStringLiteral("PPK/2019/17");
    f.Participants = {{Anna(), Pk("100.00"), Pk("20.00"), Pk("75.00"), Pk("0"), false}, {Pierre(), Pk("25.50"), Pk("0"), Pk("75.00"), Pk("12.34"), true}};
    return f;
}

TPpkDeclarations AnnasDeclarations()
{
    return {{EncodeDate(2024, 3, 4), QStringLiteral("UCZ_ZMIANA_SKŁADKI_POD"), Pk("1.5")}, {EncodeDate(2024, 3, 20), QStringLiteral("UCZ_REZYGNACJA"), Currency()}};
}

// This file has only a NIP and the declarations below only a REGON, while the contributions carry
// both, so each way of naming the employer is written once. One registrant is complete and the
// other has little beyond identity and obligation date, which shows what happens to missing
// fields.
TPpkRegistrationFile Registrations(TPpkFileFormat AFormat)
{
    TPpkRegistrationFile f;
    f.Year = 2024;
    f.Month = 3;
    f.Institution = QStringLiteral("Fundusz Przykładowy S.A.");
    f.Format = AFormat;
    f.Nip = QStringLiteral("5260250274");
    TPpkRegistrant a;
    a.Identity = Anna();
    a.ObligationDate = EncodeDate(2024, 3, 11);
    a.EmploymentDate = EncodeDate(2023, 12, 1);
    a.Email = QStringLiteral("anna@example.pl");
    a.Phone = QStringLiteral("601202303");
    a.PostalCode = QStringLiteral("00-950");
    a.Post = QStringLiteral("Warszawa");
    // 44 characters long, to pass the CSV limit of 40: the table ends it at "Górne S", while XML
    // takes it whole.
    a.City = QStringLiteral("Konstantynów Łódzki Przedmieście Górne Stare");
    a.Street = QStringLiteral("Długa");
    a.HouseNumber = QStringLiteral("7");
    a.FlatNumber = QStringLiteral("12");
    a.EmployerExtra = Pk("0.5");
    a.Declarations = AnnasDeclarations();
    TPpkRegistrant p;
    p.Identity = Pierre();
    p.ObligationDate = EncodeDate(2024, 3, 1);
    f.Registrants = {a, p};
    return f;
}

TPpkDeclarationFile Declarations(TPpkFileFormat AFormat)
{
    TPpkDeclarationFile f;
    f.Year = 2024;
    f.Month = 3;
    f.Institution = QStringLiteral("Fundusz Przykładowy S.A.");
    f.Format = AFormat;
    f.Regon = QStringLiteral("012345678");
    f.Declarants = {{Anna(), AnnasDeclarations()}, {Pierre(), {{EncodeDate(2024, 3, 1), QStringLiteral("UCZ_WZNOWIENIE_4"), Currency()}}}};
    return f;
}

// The files are Qt resources, opened without text mode so that CR LF arrives unchanged. A function
// that returns a value cannot use ASSERT, so a missing file is recorded as a failure and an empty
// array goes back to the caller.
QByteArray Golden(const char* AName)
{
    QFile f(QStringLiteral(":/ppkdata/") + QString::fromLatin1(AName));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AName;
    return f.readAll();
}

TEST(PpkFileTest, FileNamesCleanAndCutTheInstitution)
{
    // Blanks and dots become underscores and Polish letters stay. The final dot of "S.A." leaves
    // nothing behind, and a name made up of separators alone, as in the next check, drops the
    // whole part together with its underscore.
    EXPECT_EQ(Contributions(TPpkFileFormat::pffXml).FileName(), QStringLiteral("PPK_skladka_2024-03_Fundusz_Przykładowy_S_A.PPK"));
    EXPECT_EQ(PpkFileName(QStringLiteral("skladka"), 2024, 3, QStringLiteral(" .,;- "), QStringLiteral(".csv")), QStringLiteral("PPK_skladka_2024-03.csv"));
    // "PPK_skladka_2024-03_" takes 20 characters and the extension 4, so 56 of the 120 letters fit
    // in the limit of 80.
    const QString longName = PpkFileName(QStringLiteral("skladka"), 2024, 3, QString(120, u'a'), QStringLiteral(".PPK"));
    EXPECT_EQ(longName.size(), 80);
    // A cut can fall among the separators. The name must not end in an underscore before its
    // extension, and since trimming one shortens it, the length is checked as at most 80.
    const QString cutOnBlank = PpkFileName(QStringLiteral("skladka"), 2024, 3, QString(51, u'a') + QStringLiteral("    ") + QString(60, u'b'), QStringLiteral(".PPK"));
    EXPECT_LE(cutOnBlank.size(), 80);
    EXPECT_FALSE(cutOnBlank.contains(QStringLiteral("_.PPK"))) << cutOnBlank.toStdString();
    const TPpkRegistrationFile xml = Registrations(TPpkFileFormat::pffXml);
    EXPECT_TRUE(xml.DeclarationContent().isEmpty()) << "XML carries the declarations inside the registration";
    const TPpkRegistrationFile csv = Registrations(TPpkFileFormat::pffCsv);
    EXPECT_EQ(csv.DeclarationFileName(), QStringLiteral("PPK_rejestracja_deklaracje_2024-03_Fundusz_Przykładowy_S_A.csv"));
    EXPECT_FALSE(csv.DeclarationContent().isEmpty());
    // Empty content tells the caller that there is no companion table to save, also in CSV when no
    // registrant has a declaration.
    TPpkRegistrationFile none = csv;
    for (TPpkRegistrant& r : none.Registrants)
        r.Declarations.clear();
    EXPECT_TRUE(none.DeclarationContent().isEmpty());
    EXPECT_EQ(Declarations(TPpkFileFormat::pffCsv).FileName(), QStringLiteral("PPK_deklaracje_2024-03_Fundusz_Przykładowy_S_A.csv"));
}

TEST(PpkFileTest, XmlFilesMatchTheirGoldenFilesAndReadBack)
{
    const struct {
        const char* Golden;
        QByteArray Bytes;
    } files[] = {{"skladka.PPK", Contributions(TPpkFileFormat::pffXml).Content(Generated)},
                 {"rejestracja.PPK", Registrations(TPpkFileFormat::pffXml).Content(Generated)},
                 {"deklaracje.PPK", Declarations(TPpkFileFormat::pffXml).Content(Generated)}};
    for (const auto& f : files) {
        // The golden comparison covers the whole file. The checks after it parse the bytes and
        // state the rules one by one, so they still hold the line if the golden files are ever
        // renewed from faulty output.
        EXPECT_EQ(f.Bytes, Golden(f.Golden)) << f.Golden;
        EXPECT_FALSE(f.Bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
        EXPECT_TRUE(f.Bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PPK wersja=\"1.0\">\r\n")) << f.Golden;
        const TXmlDocument doc = TXmlDocument::Parse(f.Bytes);
        const TXmlNode root = doc.Root();
        EXPECT_EQ(root.Name(), QStringLiteral("PPK"));
        EXPECT_EQ(root.FirstChild(QStringLiteral("WERSJA")).Text(), QStringLiteral("GRUPA_PPK 2.00"));
        EXPECT_EQ(root.FirstChild(QStringLiteral("GENERACJA")).Text(), QStringLiteral("2024-04-05 14:30:00"));
        // A lambda declared with auto cannot name itself, so std::function captured by reference
        // makes the recursion possible. It fails on a leaf without text: a missing value has to
        // leave out its element.
        std::function<void(const TXmlNode&)> noEmpty = [&](const TXmlNode& N) {
            const auto children = N.Children();
            if (children.empty()) {
                EXPECT_FALSE(N.Text().isEmpty()) << f.Golden << ": empty " << N.Path().toStdString();
            }
            for (const TXmlNode& c : children)
                noEmpty(c);
        };
        noEmpty(root);
        const auto participants = root.FirstChild(QStringLiteral("DANE_UCZESTNIKA")).Children();
        // Must stop the test, as the lines below use indexes 0 and 1. The three kinds of file
        // share this layout, with the full person first and the sparse one second.
        ASSERT_EQ(participants.size(), 2u) << f.Golden;
        QStringList annaOrder;
        for (const TXmlNode& c : participants[0].Children())
            annaOrder << c.Name();
        // Only the common beginning is compared, since each kind of file goes on with elements of
        // its own.
        EXPECT_TRUE(annaOrder.join(u' ').startsWith(QStringLiteral("UCZESTNIK_IDENTYFIKATOR_INFORMATYCZNY IMIE IMIE_2 NAZWISKO PLEC OBYW NR_PESEL DATA_UR")))
            << annaOrder.join(u' ').toStdString();
        EXPECT_EQ(participants[0].FirstChild(QStringLiteral("NAZWISKO")).Text(), QStringLiteral("Nowak \"Mała\" & <Syn>"));
        EXPECT_EQ(participants[1].FirstChild(QStringLiteral("NAZWISKO")).Text(), QStringLiteral("Dubois")) << "U+0001 dropped";
        for (const char* absent : {"IMIE_2", "OBYW", "DATA_UR"})
            EXPECT_TRUE(participants[1].FirstChild(QString::fromLatin1(absent)).IsNull()) << absent;
    }
    const QString contributions = Contributions(TPpkFileFormat::pffXml).XmlText(Generated);
    EXPECT_TRUE(contributions.contains(QStringLiteral("        <UCZ_WAR_DOD>0.00</UCZ_WAR_DOD>\r\n"))) << "zero written, eight blanks deep";
    EXPECT_TRUE(contributions.contains(QStringLiteral("&quot;Mała&quot; &amp; &lt;Syn&gt;")));
    EXPECT_TRUE(contributions.endsWith(QStringLiteral("</PPK>\r\n")));
    const QString registrations = Registrations(TPpkFileFormat::pffXml).XmlText(Generated);
    // The obligation date, 11 March, is written in XML as year and month without the day.
    EXPECT_TRUE(registrations.contains(QStringLiteral("<DATA_OBOWIAZKU>2024-03</DATA_OBOWIAZKU>")));
    EXPECT_TRUE(registrations.contains(QStringLiteral("<ADR_ZAM_MSC>Konstantynów Łódzki Przedmieście Górne Stare</ADR_ZAM_MSC>"))) << "whole in XML";
    EXPECT_TRUE(registrations.contains(QStringLiteral("          <PROCENT_SKLADKI>1.50</PROCENT_SKLADKI>\r\n")));
}

// The bytes are compared with the golden files, and the text checks work on the decoded form,
// because in Windows-1250 a Polish letter is one byte and not its UTF-8 pair.
TEST(PpkFileTest, CsvFilesInWindows1250)
{
    const QByteArray contributions = Contributions(TPpkFileFormat::pffCsv).Content(Generated);
    EXPECT_EQ(contributions, Golden("skladka.csv"));
    const QStringList lines = DecodeCp1250(contributions).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4) << "header, two participants, the empty rest after the last CR LF";
    // Each field stands in quotes, empty ones too, with inner quotes doubled. Amounts have a
    // decimal comma, the month has no leading zero, and "N" says that the contribution is not
    // reduced; the other participant has "T".
    EXPECT_EQ(lines[1],
              QStringLiteral("\"1\";\"85031510002\";\"\";\"\";\"17\";\"Nowak \"\"Mała\"\" & <Syn>\";\"Anna\";\"100,00\";\"20,00\";\"75,00\";\"0,00\";\"N\";\"3\";\"2024\";\"\";\"\""));
    EXPECT_TRUE(lines[2].contains(QStringLiteral(";\"12,34\";\"T\";\"3\";\"2024\";")));

    const TPpkRegistrationFile registrations = Registrations(TPpkFileFormat::pffCsv);
    EXPECT_EQ(registrations.Content(Generated), Golden("rejestracja.csv"));
    EXPECT_EQ(registrations.DeclarationContent(), Golden("rejestracja_deklaracje.csv"));
    const QString registrationText = registrations.CsvText();
    EXPECT_EQ(registrationText.count(QStringLiteral("\r\n")), 3) << "header and two registrants";
    EXPECT_TRUE(registrationText.contains(QStringLiteral("\"Konstantynów Łódzki Przedmieście Górne S\";"))) << "the city cut to 40";
    EXPECT_EQ(registrations.DeclarationsCsvText().count(QStringLiteral("\r\n")), 3) << "header and Anna's two declarations";

    const QByteArray declarations = Declarations(TPpkFileFormat::pffCsv).Content(Generated);
    EXPECT_EQ(declarations, Golden("deklaracje.csv"));
    // The literal is split after \xA3 because a hex escape takes in all hex digits that follow,
    // and the A and D of "ADKI" would become part of it.
    EXPECT_TRUE(declarations.contains(QByteArray("UCZ_ZMIANA_SK\xA3" "ADKI_POD\";\"1,50\"\r\n"))) << "Ł as its Windows-1250 byte";
    EXPECT_TRUE(declarations.contains(QByteArray("\"UCZ_REZYGNACJA\";\"\"\r\n")));
    EXPECT_TRUE(PpkDeclarationsCsv({}).isEmpty()) << "no declarations, no header";
}

TEST(PpkFileTest, TextFunctions)
{
    // Empty means Polish. Case and outer blanks do not matter, and a two-letter code is accepted
    // in lower case. An adjective that is not known gives an empty code, which Check reports as a
    // warning.
    const struct {
        const char* Citizenship;
        const char* Code;
    } countries[] = {{"", "PL"}, {"Ukraińskie", "UA"}, {"  NIEMIECKIE ", "DE"}, {"fr", "FR"}, {"francuskie", ""}, {"łotewskie", "LV"}, {"chińskie", "CN"}};
    for (const auto& c : countries)
        EXPECT_EQ(PpkCountryCode(QString::fromUtf8(c.Citizenship)), QString::fromLatin1(c.Code)) << c.Citizenship;
    // Separators and the prefixes +48 and 0048 are removed, and nine digits must remain.
    // "6012023031" has ten and "+48 22 620 30 4" leaves eight, so both give an empty text.
    const struct {
        const char* Phone;
        const char* Mobile;
    } phones[] = {{"+48 601-202-303", "601202303"}, {"0048 601 202 303", "601202303"}, {"601202303", "601202303"}, {"6012023031", ""}, {"+48 22 620 30 4", ""}};
    for (const auto& p : phones)
        EXPECT_EQ(PpkMobilePhone(QString::fromLatin1(p.Phone)), QString::fromLatin1(p.Mobile)) << p.Phone;
    // Halves round away from zero: -12.345 becomes -12.35. The second argument chooses the decimal
    // comma of CSV, and thousands are not separated.
    EXPECT_EQ(PpkAmountText(Pk("-12.345"), false), QStringLiteral("-12.35"));
    EXPECT_EQ(PpkAmountText(Currency(), true), QStringLiteral("0,00"));
    EXPECT_EQ(PpkAmountText(Pk("1234567.5"), false), QStringLiteral("1234567.50"));
    EXPECT_EQ(PpkXmlEscape(QStringLiteral("a'b\"c")), QStringLiteral("a'b&quot;c"));
    // Two missing numbers give a single error, and either number alone is enough. The length is
    // not examined here, as "1" passes.
    EXPECT_EQ(PpkEmployerErrors(QString(), QString()).size(), 1);
    EXPECT_TRUE(PpkEmployerErrors(QStringLiteral("1"), QString()).isEmpty());

    TPpkIdentity noPesel = Pierre();
    noPesel.Pesel.clear();
    // Without a PESEL the sex is treated as unknown, whatever Female says, so no code is written.
    EXPECT_TRUE(PpkSexCode(noPesel).isEmpty());
    QStringList errors, warnings;
    // A missing PESEL is an error that stops the file; an unknown citizenship is only a warning
    // and quotes the text from the card.
    noPesel.Check(QStringLiteral("francuskie"), errors, warnings);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("Pierre Dubois")));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("„francuskie”")));

    TContractPerson person;
    person.Id = 5;
    // Two blanks and 60 letters check the limit of 50 characters for a first name. The PESEL below
    // loses its dashes and blank and keeps its eleven digits.
    person.FirstName = QStringLiteral("  ") + QString(60, u'x');
    person.LastName = QStringLiteral("Nowak");
    person.Pesel = QStringLiteral("850-315-100 02");
    person.Citizenship = QStringLiteral("polskie");
    const TPpkIdentity fromCard = TPpkIdentity::FromPerson(person);
    EXPECT_EQ(fromCard.FirstName.size(), 50);
    EXPECT_EQ(fromCard.Pesel, QStringLiteral("85031510002"));
    EXPECT_EQ(fromCard.Country, QStringLiteral("PL"));
}


// The GRUPA_PPK 2.00 standard is not among the official schemas yet; once it is, the golden files must pass it.
TEST(PpkFileTest, GoldenFilesAgainstTheStandardOnceItIsShipped)
{
    const QString schema = QStringLiteral(ARDENO_SOURCE_DIR "/refdata/schemas/official/ppk/GRUPA_PPK_2_00.xsd");
    // GTEST_SKIP leaves the test at once and reports it as skipped, not passed, so the missing
    // schema stays visible in the results.
    if (!QFile::exists(schema))
        GTEST_SKIP() << "brak schematu GRUPA_PPK 2.00 (" << schema.toStdString() << ")";
    const TXmlSchema xsd = TXmlSchema::Compile(schema);
    for (const char* golden : {"skladka.PPK", "rejestracja.PPK", "deklaracje.PPK"}) {
        const auto issues = xsd.Validate(TXmlDocument::Parse(Golden(golden)), true);
        // The first issue is read only when there is one, since front() on an empty list is
        // undefined.
        EXPECT_TRUE(issues.empty()) << golden << ": " << (issues.empty() ? std::string() : issues.front().Text().toStdString());
    }
}

} // namespace
