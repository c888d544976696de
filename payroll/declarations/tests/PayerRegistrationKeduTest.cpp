// The registrations' KEDU file: every problem refused at once, the ZUA, ZZA and ZWUA documents with their
// blocks and flags, the file names, and a golden file valid against the official KEDU 5.7 schema.

#include "payroll/declarations/uPayerRegistrationKedu.h"
#include "payroll/declarations/tests/PayerZusTestData.h"

#include "platform/testing/MessageOf.h"
#include "platform/testing/XmllintCheck.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace contract_test;

// The filling-in day is fixed because it goes into the name of a file with several registrations
// and limits the birth date; with the current day the expected results would change from run to
// run.
const TDateTime FillDay = EncodeDate(2025, 4, 2);

// A person who passes every check, so that each test can spoil one field at a time. Some values
// are awkward on purpose: a hyphen in the last name, a postal code without one, and a phone of 13
// digits once the spaces are gone. The birth date is not set, so it has to come from the PESEL,
// whose first six digits 850315 mean 15 March 1985.
TContractPerson Insured()
{
    TContractPerson p;
    p.Id = 7;
    p.FirstName = QStringLiteral("Anna");
    p.LastName = QStringLiteral("Nowak-Lis");
    p.Pesel = QStringLiteral("85031510007");
    p.NfzBranch = QStringLiteral("07R");
    p.PostalCode = QStringLiteral("00950");
    p.City = QStringLiteral("Warszawa");
    p.Commune = QString::fromUtf8("Śródmieście");
    p.Street = QString::fromUtf8("Długa");
    p.HouseNumber = QStringLiteral("7");
    p.FlatNumber = QStringLiteral("12");
    p.Phone = QStringLiteral("0048 600 100 200");
    return p;
}

// The insurance code follows the source: 011000 for payroll and 041100 otherwise. The other fields
// are the same for every kind, so a test changes only what it is about.
TPayerRegistration Registration(TContractRegistrationKind AKind, TPayerZusSource ASource, TContractInsurance AInsurance)
{
    TPayerRegistration r;
    r.Kind = AKind;
    r.Source = ASource;
    r.Person = Insured();
    r.ContractNumber = QStringLiteral("UP/1/2025");
    r.InsuranceCode = ASource == pzsPayroll ? QStringLiteral("011000") : QStringLiteral("041100");
    r.EventDate = EncodeDate(2025, 3, 3);
    r.Insurance = AInsurance;
    r.OccupationCode = QStringLiteral("331403");
    return r;
}

// Employment ends on 31 March and deregistration takes effect the day after, 1 April; the checks
// insist on this one-day step. The lower-case 22r and the 90 letters of legal basis are there to
// show the conversion to capitals and the cut to 72.
TPayerRegistration EndOfEmployment()
{
    TPayerRegistration r = Registration(TContractRegistrationKind::crkZwua, pzsPayroll, TContractInsurance::ciObligatory);
    r.EventDate = EncodeDate(2025, 4, 1);
    r.ReasonCode = QStringLiteral("100");
    r.Termination = {EncodeDate(2025, 3, 31), QStringLiteral("22r"), QStringLiteral("550"), QString(90, u'x'), 2};
    return r;
}

TPayerKeduPayer Payer()
{
    return KeduCompany();
}

// Finds a block in the document with the given number, counting from 1. The parsed document is
// static so that the returned node still has it after the call. The next call replaces it, so
// finish reading one node before asking for another.
TXmlNode Block(const QString& AXml, int ADocument, const char* ABlock)
{
    static TXmlDocument doc;
    doc = TXmlDocument::Parse(AXml.toUtf8());
    int n = 0;
    // Only children of the root whose names start with ZUS are counted, so other elements do not
    // shift the numbers. When there are fewer documents than asked for, the result is a null node.
    for (TXmlNode d = doc.Root().FirstElementChild(); !d.IsNull(); d = d.NextElementSibling())
        if (d.Name().startsWith(QStringLiteral("ZUS")) && ++n == ADocument)
            return d.FirstChild(QString::fromLatin1(ABlock));
    return {};
}

TEST(PayerRegistrationKeduTest, EveryProblemIsCollectedBeforeAnythingIsWritten)
{
    // An empty list is refused like any other missing data, with the same heading.
    EXPECT_EQ(MessageOf([] { RegistrationKeduXml(Payer(), {}, KeduProgram(), FillDay); }),
              QString::fromUtf8("Plik KEDU zgłoszeń - brakujące dane:\r\nBrak zgłoszeń do zapisania w pliku."));
    // The PESEL is cleared as well, yet only one problem is expected: a RUD is turned away for its
    // kind, and its other data is not reported.
    TPayerRegistration rud = Registration(TContractRegistrationKind::crkRud, pzsBills, TContractInsurance::ciNone);
    rud.Person.Pesel.clear();
    const QString refused = MessageOf([&] {
        RegistrationKeduXml(Payer(), {rud, Registration(TContractRegistrationKind::crkZua, pzsPayroll, TContractInsurance::ciObligatory)}, KeduProgram(),
                            FillDay);
    });
    // The single line break is the one after the heading, so exactly one problem follows and the
    // correct ZUA beside it adds none.
    EXPECT_EQ(refused.count(QStringLiteral("\r\n")), 1) << refused.toStdString();
    EXPECT_TRUE(refused.endsWith(QString::fromUtf8(": zgłoszenie umowy o dzieło (RUD) składa się w PUE ZUS - nie ma go w pliku KEDU.")));

    // Each case changes one thing in a correct employee's ZUA. Problem holds only the end of the
    // expected message, so most cases leave out the person and contract at its start, and the
    // first one shows them in full.
    const struct {
        const char* What;
        std::function<void(TPayerRegistration&)> Change;
        const char* Problem; // empty: none
    } cases[] = {
        {"a digit in the last name", [](TPayerRegistration& r) { r.Person.LastName = QStringLiteral("Nowak2"); },
         "Nowak2 Anna (ZUA UP/1/2025): niedozwolony znak „2” w nazwisku (tylko litery, spacja, kreska, apostrof)."},
        {"a hyphen in the first name", [](TPayerRegistration& r) { r.Person.FirstName = QStringLiteral("Anna-Maria"); },
         "niedozwolony znak „-” w imieniu (tylko litery, spacja, apostrof)."},
        {"letters of another alphabet", [](TPayerRegistration& r) { r.Person.LastName = QString::fromUtf8("Ковальская"); }, ""},
        {"postal code without the hyphen", [](TPayerRegistration& r) { r.Person.PostalCode = QStringLiteral("12345"); }, ""},
        {"postal code of 12-3456", [](TPayerRegistration& r) { r.Person.PostalCode = QStringLiteral("12-3456"); },
         "Nowak-Lis Anna (ZUA UP/1/2025) - adres zamieszkania (zameldowania): kod pocztowy ma postać 00-000."},
        {"born the day after filling in", [](TPayerRegistration& r) { r.Person.BirthDate = FillDay + 1; },
         "data urodzenia nie może być późniejsza niż data wypełnienia."},
        {"no commune", [](TPayerRegistration& r) { r.Person.Commune.clear(); }, "brak gminy / dzielnicy (wymagana w zgłoszeniu do ZUS)."},
        {"no NFZ branch", [](TPayerRegistration& r) { r.Person.NfzBranch = QStringLiteral("17R"); }, "brak oddziału NFZ (01R-16R) w danych osoby."},
        {"health only on a ZUA", [](TPayerRegistration& r) { r.Insurance = TContractInsurance::ciHealthOnly; },
         "zgłoszenie ZUA dotyczy ubezpieczeń społecznych - przy samym zdrowotnym składa się ZZA."},
        {"no occupation code", [](TPayerRegistration& r) { r.OccupationCode.clear(); }, "brak kodu zawodu w umowie o pracę."},
    };
    for (const auto& c : cases) {
        // The registration is built anew for every case, so one change cannot carry over into the
        // next.
        TPayerRegistration r = Registration(TContractRegistrationKind::crkZua, pzsPayroll, TContractInsurance::ciObligatory);
        c.Change(r);
        const QStringList problems = RegistrationProblems(r, FillDay);
        // The bytes are compared here, not the pointer. A case without a problem requires the
        // whole list to be empty; otherwise only the first message is compared.
        if (QByteArray(c.Problem).isEmpty())
            EXPECT_TRUE(problems.isEmpty()) << c.What << ": " << problems.join(u'|').toStdString();
        else
            EXPECT_TRUE(!problems.isEmpty() && problems.front().endsWith(QString::fromUtf8(c.Problem))) << c.What << ": " << problems.join(u'|').toStdString();
    }

    // Employment ends on 31 March, so deregistering on that same day breaks the one-day rule,
    // while the unchanged registration with 1 April passes.
    TPayerRegistration sameDay = EndOfEmployment();
    sameDay.EventDate = EncodeDate(2025, 3, 31);
    EXPECT_EQ(RegistrationProblems(sameDay, FillDay),
              QStringList{QString::fromUtf8("Nowak-Lis Anna (ZWUA UP/1/2025): data rozwiązania stosunku pracy (31.03.2025) to dzień przed wyrejestrowaniem (31.03.2025).")});
    EXPECT_TRUE(RegistrationProblems(EndOfEmployment(), FillDay).isEmpty());
    TPayerRegistration noTermination = EndOfEmployment();
    // With reason 100 the missing termination is one problem; with reason 600 the same empty data
    // is accepted.
    noTermination.Termination = {};
    EXPECT_EQ(RegistrationProblems(noTermination, FillDay).size(), 1);
    noTermination.ReasonCode = QStringLiteral("600");
    EXPECT_TRUE(RegistrationProblems(noTermination, FillDay).isEmpty()) << "a title change needs no termination";
}

TEST(PayerRegistrationKeduTest, DocumentsWithTheirBlocksAndAGoldenFile)
{
    TPayerRegistration zua = Registration(TContractRegistrationKind::crkZua, pzsPayroll, TContractInsurance::ciObligatory);
    // The registered address is in Kraków and the home address in Warszawa, so blocks XI and XII
    // cannot be swapped unnoticed.
    zua.Person.Registered = {QStringLiteral("30-001"), QString::fromUtf8("Kraków"), QString::fromUtf8("Kraków"), QStringLiteral("Rynek"),
                             QStringLiteral("1"), QString()};
    TPayerRegistration zza = Registration(TContractRegistrationKind::crkZza, pzsBills, TContractInsurance::ciHealthOnly);
    zza.ContractNumber = QStringLiteral("UZ/4/2025");
    const TPayerRegistrations three{zua, zza, EndOfEmployment()};
    // The documents keep the order of the list, which is why the ZUA is read below as number 1 and
    // the ZWUA as number 3.
    const QString xml = RegistrationKeduXml(Payer(), three, KeduProgram(), FillDay);
    EXPECT_FALSE(xml.contains(u'\n'));

    // An employee's ZUA marks all four insurances, XI is the registered address with the phone, XII the home.
    const TXmlNode vi = Block(xml, 1, "VI");
    for (const char* f : {"p2", "p3", "p4", "p5"})
        EXPECT_EQ(vi.FirstChild(QString::fromLatin1(f)).Text(), QStringLiteral("true")) << f;
    // Letters are written in capitals, Polish ones included, so ó becomes Ó.
    EXPECT_EQ(Block(xml, 1, "XI").FirstChild(QStringLiteral("p2")).Text(), QString::fromUtf8("KRAKÓW"));
    EXPECT_EQ(Block(xml, 1, "XI").FirstChild(QStringLiteral("p7")).IsNull(), true) << "13 digits of a phone are left out";
    EXPECT_EQ(Block(xml, 1, "XII").FirstChild(QStringLiteral("p1")).Text(), QStringLiteral("00950"));
    EXPECT_EQ(Block(xml, 1, "III").FirstChild(QStringLiteral("p7")).Text(), QStringLiteral("1985-03-15")) << "the PESEL's day";
    // The sex also comes from the PESEL: its tenth digit is 0, and an even digit means a woman,
    // written as K.
    EXPECT_EQ(Block(xml, 1, "IV").FirstChild(QStringLiteral("p4")).Text(), QStringLiteral("K"));
    // The ZWUA's termination: the legal basis 550 in capitals cut to 72.
    const TXmlNode v = Block(xml, 3, "V");
    EXPECT_EQ(v.FirstChild(QStringLiteral("p2")).Text(), QStringLiteral("22R"));
    EXPECT_EQ(v.FirstChild(QStringLiteral("p4")).Text(), QString(72, u'X'));
    EXPECT_EQ(v.FirstChild(QStringLiteral("p5")).Text(), QStringLiteral("2"));

    // A voluntary-pension contractor at the payer's premises: VI only p5, VIII p1 to p4; elsewhere no VI.
    TPayerRegistration voluntary = Registration(TContractRegistrationKind::crkZua, pzsBills, TContractInsurance::ciVoluntary);
    voluntary.Civil.Contract.AtPayerPremises = true;
    const QString v1 = RegistrationKeduXml(Payer(), {voluntary}, KeduProgram(), FillDay);
    const TXmlNode marks = Block(v1, 1, "VI");
    EXPECT_EQ(marks.FirstChild(QStringLiteral("p5")).Text(), QStringLiteral("true"));
    // An insurance that does not apply is written as false inside the block and not left out.
    EXPECT_EQ(marks.FirstChild(QStringLiteral("p2")).Text(), QStringLiteral("false"));
    const TXmlNode viii = Block(v1, 1, "VIII");
    for (const char* f : {"p1", "p2", "p3", "p4"})
        EXPECT_FALSE(viii.FirstChild(QString::fromLatin1(f)).IsNull()) << f;
    voluntary.Civil.Contract.AtPayerPremises = false;
    // Changing this one flag removes the whole of block VI.
    EXPECT_TRUE(Block(RegistrationKeduXml(Payer(), {voluntary}, KeduProgram(), FillDay), 1, "VI").IsNull());

    // A single registration is named by its kind, event date and PESEL. Several together get the
    // general word, the filling-in day and their number, here 2.
    EXPECT_EQ(RegistrationFileName(Payer(), {zua}, FillDay), QStringLiteral("ZUS_5260250274_ZUA_2025-03-03_85031510007.xml"));
    EXPECT_EQ(RegistrationFileName(Payer(), {zua, zza}, FillDay), QStringLiteral("ZUS_5260250274_ZGLOSZENIA_2025-04-02_2.xml"));

    // The golden file, byte for byte, valid against the built-in KEDU 5.7 schema and by xmllint offline.
    const QString golden = QStringLiteral(ARDENO_SOURCE_DIR "/payroll/declarations/tests/data/ZUS_ZGLOSZENIA.xml");
    QFile f(golden);
    // An unreadable golden file counts as a difference too. The new text goes to the temporary
    // directory and the golden file is left alone, so accepting a change means copying the file by
    // hand.
    if (!f.open(QIODevice::ReadOnly) || f.readAll() != xml.toUtf8()) {
        const QString out = QDir::temp().filePath(QStringLiteral("ardeno-declaration-files"));
        QDir().mkpath(out);
        QFile written(out + QStringLiteral("/ZUS_ZGLOSZENIA.xml"));
        EXPECT_TRUE(written.open(QIODevice::WriteOnly) && written.write(xml.toUtf8()) > 0);
        ADD_FAILURE() << "ZUS_ZGLOSZENIA.xml differs from its golden file; the written file is in " << out.toStdString();
    }
    // The built-in validator checks the text just produced, while xmllint checks the golden file
    // on disk; they cover the same bytes only when the comparison above has passed. An empty text
    // from xmllint means no errors.
    const TXmlSchemaValidationResult valid = TXmlSchemaValidator::ValidateFile(xml, QStringLiteral("kedu_5_7.xsd"), nullptr, QString(), true);
    EXPECT_TRUE(valid.IsValid()) << valid.ErrorList().join(u'\n').toStdString();
    EXPECT_EQ(XmllintSchemaErrors(golden, QStringLiteral("kedu/kedu_5_7.xsd")), QString());
}

} // namespace
