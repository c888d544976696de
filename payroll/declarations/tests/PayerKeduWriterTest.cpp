// The KEDU file writer: texts cut and escaped, amounts, the payer block of a company and of a natural
// person, and the envelope without a line break.

#include "payroll/declarations/uPayerKeduWriter.h"

#include "platform/xml/Xml.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Checks the text that TPayerKeduWriter produces, piece by piece and then as a whole file. A
// writer gathers everything written to it in order; Xml gives back the fragment so far, and
// EndKedu closes the envelope and returns the complete text. KeduPayerFromCompany turns company
// data into a payer, whose MissingData lists what prevents a declaration. The company built here
// has dashes in its NIP and blanks and an ampersand in its name, so the tests also show the
// cleaning of such data.
TCompany Company()
{
    TCompany c;
    c.Nip = QStringLiteral("526-025-02-74");
    c.Regon = QStringLiteral("012345678");
    c.ShortName = QStringLiteral(" Kowalska & Syn ");
    return c;
}

TEST(PayerKeduWriterTest, TextsAreTrimmedCutAndEscaped)
{
    const struct {
        const char* What;
        QString Value;
        // Counted in characters before escaping, so an entity does not use up the limit. Zero
        // means no limit.
        int Max;
        bool Upper;
        QString Expected;
    } cases[] = {
        {"capitals and escape", QStringLiteral(" Kowalska & Syn "), 31, true, QStringLiteral("KOWALSKA &amp; SYN")},
        {"Polish capitals", QStringLiteral("łódź"), 0, true, QStringLiteral("ŁÓDŹ")},
        {"cut to 31 before escaping", QString(40, u'a'), 31, false, QString(31, u'a')},
        {"a cut on a blank loses it", QStringLiteral("abc def"), 4, false, QStringLiteral("abc")},
        {"all four entities, the apostrophe raw", QStringLiteral("<a'\"b>"), 0, false, QStringLiteral("&lt;a'&quot;b&gt;")},
        {"line breaks and tabs as blanks", QStringLiteral("Jan\tNowak\r\nSyn"), 0, false, QStringLiteral("Jan Nowak  Syn")},
        {"a control character dropped", QStringLiteral("No") + QChar(0x0001) + QStringLiteral("wak"), 0, false, QStringLiteral("Nowak")},
        {"no cut inside a surrogate pair", QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("c"), 3, false, QStringLiteral("ab")},
    };
    // The cut at 4 turns "abc def" into "abc " and the blank goes too, so trimming also follows
    // the cut. In the last case the limit of 3 falls between the two halves of one character, and
    // the whole character is dropped.
    for (const auto& c : cases)
        EXPECT_EQ(TPayerKeduWriter::Text(c.Value, c.Max, c.Upper), c.Expected) << c.What;
}

TEST(PayerKeduWriterTest, FieldsAmountsAndTitles)
{
    TPayerKeduWriter w;
    // A negative amount is written as 0.00, not with a minus sign.
    w.Amount(QStringLiteral("a"), Currency::FromString(QStringLiteral("-5")));
    w.Amount(QStringLiteral("b"), Currency::FromString(QStringLiteral("1500.5")));
    // Less than half a grosz rounds to 0.00, and a zero amount still gets its element.
    w.Amount(QStringLiteral("c"), Currency::FromString(QStringLiteral("0.0049")));
    // An empty text leaves its element out altogether, and so does the zero date below; that is
    // why d and f are missing from the result.
    w.Value(QStringLiteral("d"), QString());
    w.Flag(QStringLiteral("e"), true);
    w.Date(QStringLiteral("f"), 0);
    w.Date(QStringLiteral("g"), EncodeDate(2026, 3, 9));
    // The month is padded to two digits, giving 2026-03.
    w.Identifier(QStringLiteral("I"), 2026, 3);
    EXPECT_EQ(w.Xml(), QStringLiteral("<a>0.00</a><b>1500.50</b><c>0.00</c><e>true</e><g>2026-03-09</g><I><p1>01</p1><p2>2026-03</p2></I>"));
    TPayerKeduWriter spaced, plain;
    // Blanks in the title code are ignored. Its six digits are split into 4, 1 and 1, so 011000
    // becomes 0110, 0 and 0.
    spaced.InsuranceTitle(QStringLiteral("p1"), QStringLiteral("01 10 00"));
    plain.InsuranceTitle(QStringLiteral("p1"), QStringLiteral("011000"));
    EXPECT_EQ(spaced.Xml(), plain.Xml());
    EXPECT_EQ(plain.Xml(), QStringLiteral("<p1><p1>0110</p1><p2>0</p2><p3>0</p3></p1>"));
}

TEST(PayerKeduWriterTest, PayerBlockOfACompanyAndOfAnOwner)
{
    TCompany company = Company();
    // This name takes precedence over ShortName; the owner below has none, so there ShortName is
    // used.
    company.ZusShortName = QStringLiteral("KOWALSKA SP. Z O.O.");
    // A PESEL and a document are passed in, yet the company has no first or last name, so it is no
    // natural person and neither value reaches the block.
    const TPayerKeduPayer firm = KeduPayerFromCompany(company, QStringLiteral("85031510002"), 1, QStringLiteral("ABC 123456"));
    EXPECT_FALSE(firm.NaturalPerson);
    EXPECT_TRUE(firm.MissingData().isEmpty());
    TPayerKeduWriter w;
    w.Payer(firm);
    EXPECT_EQ(w.Xml(), QStringLiteral("<II><p1>5260250274</p1><p2>012345678</p2><p6>KOWALSKA SP. Z O.O.</p6></II>"));

    TCompany owner = Company();
    owner.FirstName = QStringLiteral(" Anna ");
    owner.LastName = QStringLiteral("Kowalska");
    // The time of day is there to show that p9 carries the date alone.
    owner.BirthDate = EncodeDateTime(1985, 3, 15, 10, 0, 0, 0);
    TContractPayerSettings settings;
    settings.OwnerPesel = QStringLiteral("850315-10002");
    settings.OwnerIdDocumentType = 0;
    const TPayerKeduPayer person = KeduPayerFromCompany(owner, settings);
    EXPECT_TRUE(person.NaturalPerson);
    EXPECT_FALSE(person.HasIdDocument()) << "kind 0: no document";
    TPayerKeduWriter p;
    p.Payer(person);
    EXPECT_EQ(p.Xml(), QStringLiteral("<II><p1>5260250274</p1><p2>012345678</p2><p3>85031510002</p3><p6>KOWALSKA &amp; SYN</p6><p7>KOWALSKA</p7>"
                                      "<p8>ANNA</p8><p9>1985-03-15</p9></II>"));

    const struct {
        const char* What;
        // Spoils one thing in a payer that is otherwise complete.
        std::function<void(TPayerKeduPayer&)> Change;
        const char* Message;
    } missing[] = {
        {"REGON of 10 digits", [](TPayerKeduPayer& x) { x.Regon = QStringLiteral("0123456789"); }, "Płatnik: REGON ma 9 albo 14 cyfr."},
        {"no NIP", [](TPayerKeduPayer& x) { x.Nip.clear(); }, "Płatnik: brak poprawnego NIP-u firmy."},
        {"owner's bad PESEL", [](TPayerKeduPayer& x) { x.NaturalPerson = true; x.Pesel = QStringLiteral("85031510003"); x.BirthDate = 1; },
         "Płatnik: brak poprawnego PESEL-u właściciela (Ustawienia płatnika)."},
        {"owner without a birth date", [](TPayerKeduPayer& x) { x.NaturalPerson = true; x.Pesel = QStringLiteral("85031510002"); },
         "Płatnik: brak daty urodzenia właściciela (dane firmy)."},
        {"company without a short name", [](TPayerKeduPayer& x) { x.ShortName.clear(); }, "Płatnik: brak nazwy skróconej firmy."},
    };
    for (const auto& m : missing) {
        // A fresh copy for each case, so one defect does not carry over into the next.
        TPayerKeduPayer x = firm;
        m.Change(x);
        // Looks for one message among those returned: turning the firm into a natural person may
        // leave other data missing too.
        EXPECT_TRUE(x.MissingData().contains(QString::fromUtf8(m.Message))) << m.What << ": " << x.MissingData().join(u'|').toStdString();
    }
}

TEST(PayerKeduWriterTest, TheEnvelopeHasNoLineBreakAndNumbersItsDocuments)
{
    TPayerKeduWriter w;
    w.BeginKedu({QStringLiteral("QEV Software"), QStringLiteral("Pelvan i Płace"), QStringLiteral("1.0")});
    // Two documents are needed to see the numbering: the caller passes no number, and the second
    // must still get 2.
    for (const char* name : {"ZUSDRA", "ZUSRCA"}) {
        w.BeginDocument(QString::fromLatin1(name));
        w.Identifier(QStringLiteral("I"), 2026, 3);
        w.Close(QString::fromLatin1(name));
    }
    const QString text = w.EndKedu();
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(declaration.size(), 38);
    EXPECT_TRUE(text.startsWith(declaration + QStringLiteral("<KEDU xmlns=\"http://www.zus.pl/2026/KEDU_5_7\" wersja_schematu=\"1\">")));
    EXPECT_FALSE(text.contains(u'\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("<ZUSRCA id_dokumentu=\"2\">")));
    // Parsing the text again proves that it is well formed and that every element was closed.
    const TXmlDocument doc = TXmlDocument::Parse(text.toUtf8());
    EXPECT_EQ(doc.Root().NamespaceUri(), QString::fromLatin1(KeduNamespace));
    // Text joins the header's three values without a separator, hence the run-together string.
    EXPECT_EQ(doc.Root().FirstChild(QStringLiteral("naglowek.KEDU")).Text(), QStringLiteral("QEV SoftwarePelvan i Płace1.0"));
}

} // namespace
