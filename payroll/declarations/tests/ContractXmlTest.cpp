// The frame the payer's declarations share: the indenting writer, the payer block and its checks, the
// refusal of missing data, the form-version gate, and the text forms of amounts, dates and deadlines.

#include "payroll/declarations/uContractXml.h"

#include "payroll/model/uCivilContract.h"
#include "platform/testing/MessageOf.h"
#include "refdata/schemas/uPayerDeclarationVariants.h"

#include <gtest/gtest.h>

namespace {

// A company as a user might type it, with dashes in the NIP and blanks round the name. The owner
// case below expects no missing data, so the dashes must not make the NIP invalid.
TCompany Firm()
{
    TCompany c;
    c.Nip = QStringLiteral("526-025-02-74");
    c.Name = QStringLiteral("  Kowalski & \"Syn\" <Hurt> 'Pod Lipą'  ");
    return c;
}

// Close takes no name: it ends the element opened last, so the calls must be nested exactly as the
// elements are. Each open level indents by two blanks, and each line ends in CR LF, the last one
// included.
TEST(ContractXmlTest, TheWriterIndentsEscapesAndEndsEveryLine)
{
    TContractXml w;
    w.Open(QStringLiteral("Deklaracja"), QStringLiteral(" xmlns=\"urn:x\""));
    w.Open(QStringLiteral("Naglowek"));
    w.Element(QStringLiteral("Rok"), QStringLiteral("2025"));
    // An empty value is still written, as an opening and a closing tag on one line, neither left
    // out nor shortened to a single tag.
    w.Element(QStringLiteral("Pusty"), QString());
    w.Close();
    // The text is taken as plain text, so an "&lt;" already in it is escaped once more to
    // "&amp;lt;". The apostrophe stays as it is. The character U+0001 is not allowed in XML 1.0
    // and has to vanish from the output.
    w.Element(QStringLiteral("Nazwa"), QStringLiteral("A & B <c> \"d\" 'e' &lt;") + QChar(0x0001));
    w.Close();
    EXPECT_EQ(w.Text(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                       "<Deklaracja xmlns=\"urn:x\">\r\n"
                                       "  <Naglowek>\r\n"
                                       "    <Rok>2025</Rok>\r\n"
                                       "    <Pusty></Pusty>\r\n"
                                       "  </Naglowek>\r\n"
                                       "  <Nazwa>A &amp; B &lt;c&gt; &quot;d&quot; 'e' &amp;lt;</Nazwa>\r\n"
                                       "</Deklaracja>\r\n"));
}

TEST(ContractXmlTest, PayerBlockAndItsProblems)
{
    TCompany firm = Firm();
    firm.Name = QString(300, u'N');
    TContractXml w;
    WritePayerBlock(w, ContractPayerFromCompany(firm, QStringLiteral(" 1471 ")), QStringLiteral("Płatnik"));
    // The closing tag directly after the 240th letter proves that the name of 300 letters was cut,
    // not just that it begins correctly.
    EXPECT_TRUE(w.Text().contains(QStringLiteral("<PelnaNazwa>%1</PelnaNazwa>").arg(QString(240, u'N'))));
    EXPECT_TRUE(w.Text().contains(QStringLiteral("<Podmiot1 rola=\"Płatnik\">")));

    TCompany owner = Firm();
    owner.FirstName = QStringLiteral(" Jan Maria ");
    owner.LastName = QStringLiteral("Kowalski");
    // The noon time is there to show that only the date part reaches the file.
    owner.BirthDate = EncodeDateTime(1970, 5, 4, 12, 0, 0, 0);
    TContractXml o;
    // With both names and a birth date the payer is a natural person. The empty tax office code
    // does not count as missing data here.
    const TContractPayer person = ContractPayerFromCompany(owner, QString());
    EXPECT_TRUE(person.MissingData().isEmpty());
    WritePayerBlock(o, person, QStringLiteral("Płatnik/Składający"));
    EXPECT_TRUE(o.Text().contains(QStringLiteral("    <etd:ImiePierwsze>Jan</etd:ImiePierwsze>\r\n")));
    EXPECT_TRUE(o.Text().contains(QStringLiteral("<etd:DataUrodzenia>1970-05-04</etd:DataUrodzenia>")));

    TCompany halfOwner = Firm();
    halfOwner.FirstName = QStringLiteral("Jan");
    EXPECT_FALSE(ContractPayerFromCompany(halfOwner, QString()).NaturalPerson) << "a first name alone is no natural person";

    // Two faults at once: a NIP of three digits and no name. Both must be reported together, each
    // on its own line under the title, so the user can mend them in one go.
    TCompany bad;
    bad.Nip = QStringLiteral("123");
    EXPECT_EQ(MessageOf([&] { RaiseMissingData(ContractPayerFromCompany(bad, QString()).MissingData(), QStringLiteral("PIT-4R - brakujące dane")); }),
              QStringLiteral("PIT-4R - brakujące dane:\r\n- Płatnik: brak poprawnego NIP-u firmy.\r\n- Płatnik: brak pełnej nazwy firmy."));
    // An empty list passes without an exception, so callers may hand over MissingData() without
    // testing it first.
    EXPECT_NO_THROW(RaiseMissingData({}, QStringLiteral("PIT-11 - brakujące dane")));
    // Both names without a birth date are reported as incomplete owner data; the payer does not
    // quietly become a company instead.
    TCompany noBirth = owner;
    noBirth.BirthDate = 0;
    EXPECT_EQ(ContractPayerFromCompany(noBirth, QString()).MissingData(), QStringList{QStringLiteral("Płatnik: brak daty urodzenia właściciela firmy (dane firmy).")});
}

TEST(ContractXmlTest, TextFormsAndDeadlines)
{
    // Halves round away from zero, so 0.50 gives 1 and -0.50 gives -1. The whole amount is rounded
    // from the value itself and not from its two-place text: 0.4999 gives 0, while rounding 0.50
    // again would give 1.
    const struct {
        const char* Amount;
        const char* Whole;
        const char* Two;
    } amounts[] = {{"0.50", "1", "0.50"}, {"-0.50", "-1", "-0.50"}, {"0.4999", "0", "0.50"}, {"12.49", "12", "12.49"}, {"1234.5", "1235", "1234.50"}};
    for (const auto& a : amounts) {
        const Currency v = Currency::FromString(QString::fromLatin1(a.Amount));
        EXPECT_EQ(XmlWholeAmountText(v), QString::fromLatin1(a.Whole)) << a.Amount;
        EXPECT_EQ(XmlAmountText(v), QString::fromLatin1(a.Two)) << a.Amount;
    }
    EXPECT_EQ(XmlDateText(EncodeDate(2025, 1, 31)), QStringLiteral("2025-01-31"));
    EXPECT_EQ(FirstGivenName(QStringLiteral(" Jan Maria ")), QStringLiteral("Jan"));
    // A deadline on a Saturday moves to the Monday: 31 January to 2 February here, and 28 February
    // to 2 March below.
    EXPECT_EQ(AnnualDeclarationDeadline(2025), EncodeDate(2026, 2, 2)) << "31 January 2026 is a Saturday";
    EXPECT_EQ(Pit11TaxpayerDeadline(2025), EncodeDate(2026, 3, 2)) << "28 February 2026 is a Saturday";
    // The document name is found without regard to case. A name that is no payer's document, such
    // as PIT-36, is refused by an exception and does not pass the gate unnoticed.
    EXPECT_EQ(LatestDeclarationVariant(QStringLiteral("pit-4r")), QStringLiteral("PIT-4R (13)"));
    EXPECT_EQ(MessageOf([] { CheckPayerFormVersion(QStringLiteral("PIT-36"), 2025); }), QStringLiteral("Nieznany dokument płatnika: PIT-36."));
}

} // namespace
