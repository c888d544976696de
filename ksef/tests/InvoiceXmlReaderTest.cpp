/*
 * Exercises TInvoiceXml::Parse from both directions: on sample FA(3) files and on documents the
 * project's own writer builds from a sample invoice. Single rules are tested by replacing one
 * fragment of the written text through Fa3Edited and looking at the field or error message that
 * results. Round trips compare the output of Build, which covers whatever the writer emits without
 * listing fields. Such comparisons pass the same creation time and generator name to both builds,
 * since otherwise the texts could differ for reasons unrelated to reading.
 */
#include "ksef/tests/InvoiceXmlTestSupport.h"
#include "ksef/uKsefContractorXml.h"
#include "platform/testing/TempDir.h"
#include "platform/xml/Xml.h"
#include "platform/testing/MessageOf.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The same document with the prefix "x" on every element and the namespace bound to it.
QString Fa3Prefixed(const QString& AXml)
{
    QString xml = AXml;
    // Only "<" or "</" followed by a letter or underscore matches, so "</Fa>" becomes "</x:Fa>"
    // while the "<?xml" declaration and comments stay as they are.
    xml.replace(QRegularExpression(QStringLiteral("<(/?)([A-Za-z_])")), QStringLiteral("<\\1x:\\2"));
    // Only the default declaration has the form xmlns="; one that already binds a prefix, such as
    // xmlns:xsi=", does not match and is kept.
    xml.replace(QStringLiteral("xmlns=\""), QStringLiteral("xmlns:x=\""));
    return xml;
}

// A small document of the writer with one replacement made in it.
QString Fa3Edited(const QString& ABefore, const QString& AAfter)
{
    // The check for ABefore guards the tests themselves: if the writer's output changed, the
    // replacement would silently do nothing and the test would examine an unedited document. The
    // replacement applies to each occurrence, so ABefore should be specific enough to hit just the
    // intended place.
    QString xml = TInvoiceXml::Build(Fa3SampleInvoice(), Fa3SampleCreated(), QString());
    EXPECT_TRUE(xml.contains(ABefore)) << ABefore.toStdString();
    return xml.replace(ABefore, AAfter);
}

} // namespace

// Takes each sample through the full circle: it must satisfy the schema, be read, be written again
// as a valid document, and read back to the same text.
TEST(InvoiceXmlParse, MinistryTemplatesAndExamplesReadWriteAndValidate)
{
    // A count of -1 and a null AmountDue mean that the value is not checked for that file; 0 is a
    // real expectation.
    struct Case {
        const char* File;
        TInvoiceKind Kind;
        int Lines;
        int OrderLines;
        int ThirdParties;
        const char* AmountDue;
    };
    const Case cases[] = {
        {"invoice-template-fa-3.xml", TInvoiceKind::ikVat, 2, 0, 0, "53.63"},
        {"invoice-template-fa-3-with-attachment.xml", TInvoiceKind::ikVat, -1, 0, 0, nullptr},
        {"invoice-template-fa-3-with-custom-Subject2.xml", TInvoiceKind::ikVat, 2, 0, 0, "53.63"},
        {"invoice-template-fa-3-with-custom-Subject3.xml", TInvoiceKind::ikVat, 3, 0, 1, "64279.92"},
        {"pdf-generator-invoice.xml", TInvoiceKind::ikVat, -1, 0, -1, nullptr},
        {"FA_3_Przyklad_1.xml", TInvoiceKind::ikVat, -1, 0, -1, nullptr},
        {"FA_3_Przyklad_2.xml", TInvoiceKind::ikCorrection, 2, 0, -1, "-200"},
        {"FA_3_Przyklad_10.xml", TInvoiceKind::ikAdvance, 0, -1, -1, nullptr},
        {"FA_3_Przyklad_11.xml", TInvoiceKind::ikAdvanceCorrection, 0, 4, -1, "0"},
        {"FA_3_Przyklad_14.xml", TInvoiceKind::ikSettlement, -1, 0, -1, nullptr},
        {"FA_3_Przyklad_15.xml", TInvoiceKind::ikSimplified, -1, 0, -1, nullptr},
    };
    TTempDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const QString original = Fa3TestData(QString::fromLatin1(c.File));
        // A fatal assertion ends the whole test, not just this case, so the samples after a
        // missing or invalid one are not examined.
        ASSERT_FALSE(original.isEmpty());
        // The sample is validated before it is read, so a later schema error in the written text
        // can be blamed on reading or writing rather than on the sample.
        ASSERT_EQ(TInvoiceXml::SchemaErrors(original, temp.FilePath("cache")), QStringList());
        const TInvoice read = TInvoiceXml::Parse(original);
        EXPECT_EQ(read.Kind, c.Kind);
        EXPECT_EQ(read.State, TInvoiceState::isIssued);
        EXPECT_TRUE(read.HasParty(TInvoicePartyKind::ipkSeller));
        EXPECT_TRUE(read.HasParty(TInvoicePartyKind::ipkBuyer));
        EXPECT_FALSE(read.Number.isEmpty());
        EXPECT_GT(read.IssueDate, 0);
        if (c.Lines >= 0) {
            EXPECT_EQ(read.Lines.size(), c.Lines);
        }
        if (c.OrderLines >= 0) {
            EXPECT_EQ(read.OrderLines.size(), c.OrderLines);
        }
        if (c.ThirdParties >= 0) {
            EXPECT_EQ(PartyEntriesOfKind(read.Parties, TInvoicePartyKind::ipkThirdParty).size(), c.ThirdParties);
        }
        if (c.AmountDue) {
            EXPECT_EQ(read.AmountDue, Currency::FromString(QString::fromLatin1(c.AmountDue)));
        }

        // Writing, reading and writing again must give identical text. A field that the reader
        // drops or changes would show up as a difference between the two writings, provided the
        // writer emits it.
        const QString written = TInvoiceXml::Build(read, Fa3SampleCreated(), "Solvik - QEV Software");
        EXPECT_EQ(TInvoiceXml::SchemaErrors(written, temp.FilePath("cache")), QStringList()) << written.toStdString();
        const TInvoice again = TInvoiceXml::Parse(written);
        EXPECT_EQ(TInvoiceXml::Build(again, Fa3SampleCreated(), "Solvik - QEV Software"), written);
        EXPECT_EQ(again.Footer, read.Footer);
        EXPECT_EQ(again.TotalGross, read.TotalGross);

        // Any prefix on the elements reads the same invoice.
        const TInvoice prefixed = TInvoiceXml::Parse(Fa3Prefixed(original));
        EXPECT_EQ(TInvoiceXml::Build(prefixed, Fa3SampleCreated(), QString()),
                  TInvoiceXml::Build(read, Fa3SampleCreated(), QString()));
    }
}

// Pins single fields to the values in the samples, which the round trip cannot do: a reader and
// writer that made matching mistakes would still agree with each other.
TEST(InvoiceXmlParse, ExamplesFillTheInvoiceFields)
{
    const TInvoice vat = TInvoiceXml::Parse(Fa3TestData("invoice-template-fa-3.xml"));
    EXPECT_EQ(vat.CurrencyCode, "PLN");
    EXPECT_EQ(vat.IssueDate, EncodeDate(2025, 9, 1));
    EXPECT_EQ(vat.PeriodFrom, EncodeDate(2026, 1, 1));
    EXPECT_EQ(vat.PeriodTo, EncodeDate(2026, 2, 28));
    ASSERT_EQ(vat.Summary.size(), 1);
    // The amounts fit together: 20 pieces at 0.90 make 18.00, the second line adds 25.60, and that
    // gives 43.60 net. With 10.03 of VAT the total is 53.63, which is also the amount to pay.
    EXPECT_EQ(vat.TotalNet, Currency::FromString("43.60"));
    EXPECT_EQ(vat.TotalVat, Currency::FromString("10.03"));
    EXPECT_EQ(vat.TotalGross, Currency::FromString("53.63"));
    EXPECT_EQ(vat.Lines[0].Quantity, 20);
    EXPECT_EQ(vat.Lines[0].NetPrice, 0.9);
    EXPECT_EQ(vat.Lines[1].NetValue, Currency::FromString("25.60"));
    EXPECT_EQ(vat.Calculation, TInvoiceCalculation::icNet);
    EXPECT_EQ(vat.Settlements.size(), 2);
    EXPECT_EQ(vat.ToPay, Currency::FromString("53.63"));
    EXPECT_EQ(vat.PaymentForm, TPaymentForm::pfTransfer);
    ASSERT_EQ(vat.PaymentTerms.size(), 1);
    EXPECT_EQ(vat.PaymentTerms[0].DueDate, EncodeDate(2026, 3, 15));
    ASSERT_EQ(vat.BankAccounts.size(), 1);
    EXPECT_EQ(vat.BankAccounts[0].BankName, QString::fromUtf8("Bank Bankowości Bankowej S. A."));
    EXPECT_EQ(vat.Footer, QString::fromUtf8("Kapiał zakładowy 5 000 000"));
    EXPECT_EQ(vat.Krs, "0000099999");
    const TInvoiceParty buyer = vat.Party(TInvoicePartyKind::ipkBuyer);
    EXPECT_EQ(buyer.TaxId, "1111111111");
    EXPECT_EQ(buyer.CustomerNo, "99999999");
    ASSERT_EQ(buyer.Contacts.size(), 1);
    EXPECT_EQ(buyer.Contacts[0].Phone, "555777999");

    const TInvoice kor = TInvoiceXml::Parse(Fa3TestData("FA_3_Przyklad_2.xml"));
    EXPECT_EQ(kor.CorrectionType, TCorrectionType::ctOtherDate);
    ASSERT_EQ(kor.Corrected.size(), 1);
    EXPECT_EQ(kor.Corrected[0].KsefNumber, "9999999999-20230908-8BEF280C8D35-4D");
    // The correction lists a line as it was and then as it should be. Only the first carries the
    // Before mark, and losing it would turn a correction into two ordinary lines.
    EXPECT_TRUE(kor.Lines[0].Before);
    EXPECT_FALSE(kor.Lines[1].Before);

    const TInvoice third = TInvoiceXml::Parse(Fa3TestData("invoice-template-fa-3-with-custom-Subject3.xml"));
    const TInvoicePartyEntries thirdParties = PartyEntriesOfKind(third.Parties, TInvoicePartyKind::ipkThirdParty);
    EXPECT_EQ(thirdParties[0].Party.Role, TPartyRole::rlJstRecipient);
    ASSERT_EQ(third.Documents.size(), 3);
    EXPECT_EQ(third.Documents[0].Kind, TInvoiceDocumentKind::idkDeliveryNote);
    EXPECT_EQ(third.Documents[1].Kind, TInvoiceDocumentKind::idkOrder);
    EXPECT_EQ(third.Documents[1].DocumentDate, EncodeDate(2026, 1, 26));
    EXPECT_EQ(third.Documents[2].Kind, TInvoiceDocumentKind::idkBatch);
    EXPECT_TRUE(third.BankAccounts[0].Factor);
    EXPECT_EQ(third.BankAccounts[0].OwnBankType, 2);
    EXPECT_EQ(third.Lines[1].Discount, 100);
}

// The writer adds an attribution line to the footer and the reader has to take it out again. If it
// stayed in the read invoice, each further round of reading and writing would add another copy.
// The test therefore compares the footer with the original and counts the line in the second
// writing.
TEST(InvoiceXmlParse, WrittenInvoiceReadsBackWithOneAttributionLine)
{
    TInvoice inv = Fa3SampleInvoice();
    inv.Footer2 = "B\r\nC";
    const QString first = TInvoiceXml::Build(inv, Fa3SampleCreated(), "Solvik - QEV Software");
    const TInvoice read = TInvoiceXml::Parse(first);
    EXPECT_EQ(read.Footer, inv.Footer);
    EXPECT_EQ(read.Footer2, "B\r\nC");
    const QString second = TInvoiceXml::Build(read, Fa3SampleCreated(), "Solvik - QEV Software");
    EXPECT_EQ(second, first);
    // The search runs over raw XML, so the line has to be escaped the way the writer escapes it.
    EXPECT_EQ(second.count(XmlEscape(GeneratedFooterLine())), 1);

    EXPECT_EQ(read.CurrencyCode, "EUR");
    EXPECT_EQ(read.PaymentStatus, TPaymentStatus::psPartiallyPaid);
    ASSERT_EQ(read.Payments.size(), 2);
    EXPECT_EQ(read.Payments[1].OtherDescription, "kompensata");
    // The total in PLN exceeds the first row's amount by 0.34, so it cannot simply have been
    // copied from that row.
    EXPECT_EQ(read.Summary[0].VatPln, Currency::FromString("969.52"));
    EXPECT_EQ(read.TotalVatPln, Currency::FromString("969.86"));
    // The price keeps its eight decimal places; rounding it to a money amount would lose them.
    EXPECT_EQ(read.Lines[1].NetPrice, 0.33333333);
    const TInvoiceParty buyer = read.Party(TInvoicePartyKind::ipkBuyer);
    EXPECT_EQ(buyer.TaxIdType, TTaxIdType::tiNone); // sent without the internal identifier
    EXPECT_EQ(buyer.Contacts.size(), 3);
    EXPECT_EQ(read.Party(TInvoicePartyKind::ipkThirdParty).Role, TPartyRole::rlRecipient);
    // Quotation marks, an ampersand and Polish letters must survive escaping and unescaping.
    EXPECT_EQ(read.Party(TInvoicePartyKind::ipkSeller).Name, QString::fromUtf8("Zakład \"Ślusarz\" & Syn Sp. z o.o."));
}

// Each block below replaces one fragment of the sample and checks the field it should affect,
// including what wins when two elements compete.
TEST(InvoiceXmlParse, ElementsMapToTheirFields)
{
    // Replaces the whole footer block, including the line breaks and indentation the writer puts
    // inside it.
    const auto footer = [](const QString& AInfo) {
        return Fa3Edited("<Informacje>\r\n      <StopkaFaktury>Kapitał zakładowy 5 000 zł</StopkaFaktury>\r\n    </Informacje>", AInfo);
    };
    const TInvoice abc = TInvoiceXml::Parse(footer("<Informacje><StopkaFaktury>A</StopkaFaktury></Informacje>"
                                                   "<Informacje><StopkaFaktury> </StopkaFaktury></Informacje>"
                                                   "<Informacje><StopkaFaktury>B</StopkaFaktury></Informacje>"
                                                   "<Informacje><StopkaFaktury>C</StopkaFaktury></Informacje>"));
    // The first text becomes Footer, the blank second one is skipped, and the remaining texts are
    // joined with a CRLF into Footer2.
    EXPECT_EQ(abc.Footer, "A");
    EXPECT_EQ(abc.Footer2, "B\r\nC");

    // The mark has two meanings: 1 is a partial payment, as the unedited sample reads, and 2 means
    // paid in full, though in parts.
    const QString partial = "<ZnacznikZaplatyCzesciowej>1</ZnacznikZaplatyCzesciowej>";
    EXPECT_EQ(TInvoiceXml::Parse(Fa3Edited(partial, "<ZnacznikZaplatyCzesciowej>2</ZnacznikZaplatyCzesciowej>")).PaymentStatus,
              TPaymentStatus::psPaid);
    // When both marks are present, Zaplacono outweighs the partial mark and the payment date is
    // kept.
    const TInvoice paid = TInvoiceXml::Parse(Fa3Edited(
        partial, "<Zaplacono>1</Zaplacono><DataZaplaty>2026-01-31</DataZaplaty>" + partial));
    EXPECT_EQ(paid.PaymentStatus, TPaymentStatus::psPaid);
    EXPECT_EQ(paid.PaymentDate, EncodeDate(2026, 1, 31));

    // A line with only the gross value P_11A switches the invoice to gross calculation. When P_11
    // is there too, net calculation wins.
    const QString net = "<P_11>1000.00</P_11>";
    const TInvoice gross = TInvoiceXml::Parse(Fa3Edited(net, "<P_11A>1230.00</P_11A>"));
    EXPECT_EQ(gross.Calculation, TInvoiceCalculation::icGross);
    EXPECT_EQ(gross.Lines[0].GrossValue, Currency::FromString("1230"));
    EXPECT_EQ(TInvoiceXml::Parse(Fa3Edited(net, net + "<P_11A>1230.00</P_11A>")).Calculation, TInvoiceCalculation::icNet);

    // A time after the date is accepted and dropped, so 2026-02-03T11:12:13 reads as 3 February.
    EXPECT_EQ(TInvoiceXml::Parse(Fa3Edited("<P_1>2026-02-01</P_1>", "<P_1>2026-02-03T11:12:13</P_1>")).IssueDate,
              EncodeDate(2026, 2, 3));
    // A payment form that is not a number reads as none given, whereas an unknown number such as 9
    // is refused, as the test of bad values shows.
    EXPECT_EQ(TInvoiceXml::Parse(Fa3Edited("<FormaPlatnosci>6</FormaPlatnosci>", "<FormaPlatnosci>X</FormaPlatnosci>")).PaymentForm,
              TPaymentForm::pfNone);
    // The reader does not correct the letter case of the currency; the ParseValidated test relies
    // on this same edit being a schema error that the reader accepts.
    EXPECT_EQ(TInvoiceXml::Parse(Fa3Edited("<KodWaluty>EUR</KodWaluty>", "<KodWaluty>eur</KodWaluty>")).CurrencyCode, "eur");

    const QString role = "<Rola>2</Rola>";
    // A role marked as other takes its description from OpisRoli. Without an Udzial element
    // HasShare stays false, so an absent share can be told from a share of zero.
    const TInvoiceParty other = TInvoiceXml::Parse(Fa3Edited(role, "<RolaInna>1</RolaInna><OpisRoli>Gwarant</OpisRoli>"))
                                    .Party(TInvoicePartyKind::ipkThirdParty);
    EXPECT_EQ(other.Role, TPartyRole::rlOther);
    EXPECT_EQ(other.OtherRoleDescription, "Gwarant");
    EXPECT_FALSE(other.HasShare);
    const TInvoiceParty share = TInvoiceXml::Parse(Fa3Edited(role, "<Rola>4</Rola><Udzial>25.5</Udzial>"))
                                    .Party(TInvoicePartyKind::ipkThirdParty);
    EXPECT_TRUE(share.HasShare);
    EXPECT_EQ(share.Share, 25.5);
    // An IDWew in place of the NIP changes the type of the identifier, and its suffix after the
    // hyphen is kept as part of the text.
    const TInvoiceParty internal =
        TInvoiceXml::Parse(Fa3Edited("<NIP>1111111111</NIP>", "<IDWew>1111111111-00001</IDWew>"))
            .Party(TInvoicePartyKind::ipkThirdParty);
    EXPECT_EQ(internal.TaxIdType, TTaxIdType::tiInternal);
    EXPECT_EQ(internal.TaxId, "1111111111-00001");

    // The text is already decoded: a declared encoding does not change it.
    QString declared = TInvoiceXml::Build(Fa3SampleInvoice(), Fa3SampleCreated(), QString());
    // The wrong declaration is combined with a leading byte order mark. Decoding the text a second
    // time as windows-1250 would spoil the accented letter in the place name checked below.
    declared.replace("encoding=\"UTF-8\"", "encoding='windows-1250'");
    EXPECT_EQ(TInvoiceXml::Parse(QChar(0xFEFF) + declared).IssuePlace, QString::fromUtf8("Kraków"));

    // P_19 alone says that an exemption applies but not on what basis, so the basis stays at none.
    // P_19B supplies both the basis and its text.
    const QString exemption = "<P_19N>1</P_19N>";
    const TInvoice directive = TInvoiceXml::Parse(Fa3Edited(exemption, "<P_19>1</P_19><P_19B>art. 132</P_19B>"));
    EXPECT_EQ(directive.Exemption, TExemptionBasis::ebDirective);
    EXPECT_EQ(directive.ExemptionText, "art. 132");
    EXPECT_EQ(TInvoiceXml::Parse(Fa3Edited(exemption, "<P_19>1</P_19>")).Exemption, TExemptionBasis::ebNone);
}

// Each document must be refused with a message that names the element and the offending value, so
// the user can find the spot in the file.
TEST(InvoiceXmlParse, BadDocumentsAndValuesAreRefused)
{
    struct Case {
        QString Xml;
        const char* Message;
    };
    const QString valid = TInvoiceXml::Build(Fa3SampleInvoice(), Fa3SampleCreated(), QString());
    QString noFa = valid;
    // The Fa element spans many lines, so the dot has to match line breaks. Otherwise nothing
    // would be removed and the document would remain valid.
    noFa.replace(QRegularExpression("<Fa>.*</Fa>", QRegularExpression::DotMatchesEverythingOption), QString());
    QString unqualified = valid;
    // Without the default namespace the element names are unchanged but belong to no namespace,
    // which is enough for the document not to count as FA(3).
    unqualified.replace(" xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\"", QString());
    // The dates fail for different reasons: 2025-02-30 has the right form but is not in the
    // calendar, and 2026-2-1 lacks the leading zeros. The numbers show that a decimal comma and a
    // space between thousands are refused rather than read as a different value.
    const Case cases[] = {
        {Fa3TestData("invoice-template-fa-2.xml"), "Plik nie jest fakturą w formacie FA(3)."},
        {unqualified, "Plik nie jest fakturą w formacie FA(3)."},
        {noFa, "Brak elementu Fa w pliku faktury."},
        {"<Faktura>\n<Fa></Faktur>", "Nieprawidłowy plik XML (wiersz 2, kolumna "},
        {Fa3Edited("<P_1>2026-02-01</P_1>", "<P_1>2025-02-30</P_1>"), "Nieprawidłowa data w elemencie P_1: \"2025-02-30\"."},
        {Fa3Edited("<P_1>2026-02-01</P_1>", "<P_1>2026-2-1</P_1>"), "Nieprawidłowa data w elemencie P_1: \"2026-2-1\"."},
        {Fa3Edited("<P_15>1231.08</P_15>", "<P_15>1231,08</P_15>"), "Nieprawidłowa kwota w elemencie P_15: \"1231,08\"."},
        {Fa3Edited("<P_8B>12.5</P_8B>", "<P_8B>1 000</P_8B>"), "Nieprawidłowa liczba w elemencie P_8B: \"1 000\"."},
        {Fa3Edited("<Rola>2</Rola>", "<Rola>4</Rola><Udzial>12,5</Udzial>"), "Nieprawidłowa liczba w elemencie Udzial: \"12,5\"."},
        {Fa3Edited("<RodzajFaktury>VAT</RodzajFaktury>", "<RodzajFaktury>XYZ</RodzajFaktury>"), "Nieznany rodzaj faktury: \"XYZ\"."},
        {Fa3Edited("<FormaPlatnosci>6</FormaPlatnosci>", "<FormaPlatnosci>9</FormaPlatnosci>"), "Nieznany kod (forma płatności): 9."},
    };
    for (const Case& c : cases) {
        const QString message = MessageOf([&c] { TInvoiceXml::Parse(c.Xml); });
        // Only the beginning is compared, so the XML error is held to its row but not to the
        // column or the parser's own wording.
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.Message))) << message.toStdString();
    }
}

// Puts each text into the quantity element P_8B and expects either the exact double or a refusal.
// Half-written forms such as "1e" and "." are included because a lenient parser may read just the
// part it understands.
TEST(InvoiceXmlParse, NumbersTakeOnlyTheInvariantForm)
{
    struct Case {
        const char* Text;
        double Value; // NaN: refused
    };
    // NaN serves as the mark for a refusal. It must be tested with std::isnan, since NaN does not
    // compare equal even to itself.
    const double bad = std::nan("");
    const Case cases[] = {
        {"12.5", 12.5}, {"+3", 3},  {"-0.25", -0.25}, {".5", 0.5},  {"5.", 5},    {"1e3", 1000}, {"2.5E-1", 0.25},
        {"1E+2", 100},  {".", bad}, {"+", bad},       {"-.", bad},  {"1e", bad},  {"e5", bad},   {"1e+", bad},
        {"1.2.3", bad}, {"--1", bad}, {"1,5", bad},   {"0x10", bad}, {"1e5.5", bad}, {"\u0661", bad},
        // Padding is trimmed whether it is ASCII or not, and a CDATA section reads as its text.
        {"  7.25\r\n\t", 7.25}, {"\u00a07.25\u00a0", 7.25}, {"<![CDATA[ 2.5 ]]>", 2.5},
        // Rounded to the nearest double, also past 2^53 and for long texts; out of range refused.
        {"0.1", 0.1}, {"9007199254740993", 9007199254740992.0},
        {"123456789012345678901234567890123456789012345678901234567890.5", 1.2345678901234567e59},
        {"10000000000000000000000000000000000000000000000000000000000000000000000e-70", 1},
        {"1e999", bad}, {"-1e999", bad},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        SCOPED_TRACE(text.toStdString());
        // The text is inserted without escaping, so the CDATA case reaches the parser as markup.
        const QString xml = Fa3Edited("<P_8B>12.5</P_8B>", "<P_8B>" + text + "</P_8B>");
        if (std::isnan(c.Value)) {
            // The message quotes the value after trimming, hence the same trimming of the expected
            // text.
            EXPECT_EQ(MessageOf([&xml] { TInvoiceXml::Parse(xml); }),
                      QString::fromUtf8("Nieprawidłowa liczba w elemencie P_8B: \"%1\".").arg(text.trimmed()));
        } else {
            EXPECT_EQ(TInvoiceXml::Parse(xml).Lines[0].Quantity, c.Value);
        }
    }
}

// Units, rates and codes recur out of order among the five lines, and some codes are empty. A
// reader that reuses earlier strings and mixes them up, or lets a code linger from the previous
// line, would fail here.
TEST(InvoiceXmlParse, EachLineKeepsItsOwnUnitRateAndGtu)
{
    TInvoice invoice = Fa3SampleInvoice();
    // Has to be a copy: a reference to the first line would be left dangling by the clear() that
    // follows.
    const TInvoiceLine first = invoice.Lines.front();
    invoice.Lines.clear();
    const struct {
        const char* Unit;
        const char* Rate;
        const char* Gtu;
    } lines[] = {{"kg", "23", "GTU_06"}, {"szt.", "8", ""}, {"kg", "23", "GTU_12"}, {"szt.", "zw", ""}, {"kg", "8", "GTU_06"}};
    for (const auto& l : lines) {
        TInvoiceLine line = first;
        line.LineNo = static_cast<int>(invoice.Lines.size()) + 1;
        line.UnitName = QString::fromUtf8(l.Unit);
        line.VatRate = QString::fromUtf8(l.Rate);
        line.Gtu = QString::fromUtf8(l.Gtu);
        invoice.Lines.append(line);
    }
    QString xml = TInvoiceXml::Build(invoice, Fa3SampleCreated(), QString());
    // The same unit written three ways in the document is one unit to the reader.
    const qsizetype last = xml.lastIndexOf("<P_8A>kg</P_8A>");
    // 15 is the length of "<P_8A>kg</P_8A>". The last occurrence is replaced before the first,
    // because a longer text put in earlier would shift the position held in last. The third line
    // keeps the plain form, so the three spellings stand side by side.
    xml.replace(last, 15, "<P_8A> kg\t</P_8A>");
    xml.replace(xml.indexOf("<P_8A>kg</P_8A>"), 15, "<P_8A><![CDATA[kg]]></P_8A>");

    const TInvoice read = TInvoiceXml::Parse(xml);
    // Also protects the loop, which uses the same index for lines.
    ASSERT_EQ(read.Lines.size(), std::size(lines));
    for (qsizetype i = 0; i < read.Lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.Lines[i].UnitName, QString::fromUtf8(lines[i].Unit));
        EXPECT_EQ(read.Lines[i].VatRate, QString::fromUtf8(lines[i].Rate));
        EXPECT_EQ(read.Lines[i].Gtu, QString::fromUtf8(lines[i].Gtu));
    }
}

// The foreign P_2 stands before the real one, so a reader that compares local names only would
// return OBCY as the number. The foreign P_19A has no prefix and redeclares the default namespace
// instead, so looking at prefixes alone would not be enough either.
TEST(InvoiceXmlParse, ElementsOfAnotherNamespaceAreNotRead)
{
    QString xml = Fa3Edited("<P_2>FV/7/02/2026</P_2>", "<o:P_2 xmlns:o=\"urn:obcy\">OBCY</o:P_2><P_2>FV/7/02/2026</P_2>");
    xml.replace("<P_19N>1</P_19N>", "<P_19N>1</P_19N><P_19A xmlns=\"urn:obcy\">art. 43</P_19A>");
    const TInvoice read = TInvoiceXml::Parse(xml);
    EXPECT_EQ(read.Number, "FV/7/02/2026");
    EXPECT_EQ(read.Exemption, TExemptionBasis::ebNone);
}

// ParseValidated must match its two separate counterparts: the errors of SchemaErrors and the
// invoice of Parse, for a valid document and for two faulty ones that can still be read.
TEST(InvoiceXmlParse, ParseValidatedReadsAndChecksFromOneDocument)
{
    TTempDir temp;
    const QString valid = TInvoiceXml::Build(Fa3SampleInvoice(), Fa3SampleCreated(), QString());
    // Starts from the valid text, so the two edits below are the sole cause of the two errors
    // expected later.
    QString broken = valid;
    // Errors of the schema that the reader itself takes.
    broken.replace("<KodWaluty>EUR</KodWaluty>", "<KodWaluty>eur</KodWaluty>");
    broken.replace("<P_2>FV/7/02/2026</P_2>", "<P_2>FV/7/02/2026</P_2><Nieznany>1</Nieznany>");
    // The reader's tree drops the indentation; the errors of white space and text where the schema has
    // none, or of an element inside a value, are still those of the whole document.
    QString spaces = valid;
    spaces.replace("<P_2>FV/7/02/2026</P_2>", "<P_2>   </P_2>");
    spaces.replace("<KodWaluty>EUR</KodWaluty>", " x <KodWaluty>EUR</KodWaluty>\r\n  <!-- c -->\r\n  ");
    spaces.replace("<P_1>2026-02-01</P_1>", "<P_1>\r\n  <P_1>2026-02-01</P_1>\r\n</P_1>");
    for (const QString& xml : {valid, broken, spaces}) {
        // The leftover entry shows that the list is replaced. If errors were appended, even the
        // valid document would fail the comparison.
        QStringList errors{"stale"};
        const TInvoice read = TInvoiceXml::ParseValidated(xml, errors, temp.FilePath("cache"));
        EXPECT_EQ(errors, TInvoiceXml::SchemaErrors(xml, temp.FilePath("cache")));
        EXPECT_EQ(TInvoiceXml::Build(read, Fa3SampleCreated(), QString()),
                  TInvoiceXml::Build(TInvoiceXml::Parse(xml), Fa3SampleCreated(), QString()));
    }
    QStringList errors;
    TInvoiceXml::ParseValidated(broken, errors, temp.FilePath("cache"));
    // The fixed counts make sure that the comparison above was not between two empty lists.
    EXPECT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    TInvoiceXml::ParseValidated(spaces, errors, temp.FilePath("cache"));
    EXPECT_EQ(errors.size(), 4) << errors.join('\n').toStdString();

    // Text that is not well-formed still throws; it is not reported through the error list.
    EXPECT_TRUE(MessageOf([&] { TInvoiceXml::ParseValidated("<Faktura>", errors, temp.FilePath("cache")); })
                    .startsWith("Nieprawidłowy plik XML"));
}

// Covers the limits on file size, attributes per element and text length, with cases on both sides
// of the length limit.
TEST(InvoiceXmlParse, OversizedFilesTextsAndAttributeFloodsAreRefused)
{
    // An attribute takes at most 12 characters, so 200000 of them stay below 2.4 million and the
    // file size limit does not step in first. The opening Faktura tag is 58 characters long, so
    // column 59 in the expected message is where the Fa element starts.
    QString flood = QStringLiteral("<Faktura xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\"><Fa");
    for (int i = 0; i < 200000; ++i)
        flood += QStringLiteral(" a%1=\"1\"").arg(i);
    flood += QStringLiteral("/></Faktura>");
    QString huge = TInvoiceXml::Build(Fa3SampleInvoice(), Fa3SampleCreated(), QString());
    // A comment after the root element is legal XML, so size is the only ground for refusing this
    // document.
    huge.append(QStringLiteral("<!--") + QString(48 * 1024 * 1024, u'x') + QStringLiteral("-->"));
    // Exactly the longest text allowed: the case with one more N has 257 characters and is
    // refused. In the case with a line break, 250 letters, a break, ten spaces and 5 letters make
    // 266 characters, but the white space collapses to one space and 250 + 1 + 5 = 256 passes.
    const QString number256(256, u'N');
    struct Case {
        QString Xml;
        const char* Message;
    };
    const Case cases[] = {
        {huge, "Plik faktury jest za duży: ma więcej niż 10 MiB."},
        {flood, "Nieprawidłowy plik XML (wiersz 1, kolumna 59): Element ma więcej niż 100 atrybutów"},
        {Fa3Edited("<P_2>FV/7/02/2026</P_2>", "<P_2>" + number256 + "N</P_2>"),
         "Element P_2 ma 257 znaków - schemat FA(3) dopuszcza najwyżej 256."},
        {Fa3Edited("<P_2>FV/7/02/2026</P_2>", "<P_2>" + number256 + "</P_2>"), "(no error)"},
        {Fa3Edited("<P_2>FV/7/02/2026</P_2>", "<P_2>" + QString(250, u'N') + "\n          NNNNN</P_2>"), "(no error)"}, // collapsed: 256
        {Fa3Edited("</AdresL1>", QString(512, u'A') + "</AdresL1>"), "Element AdresL1 ma"},
    };
    for (const Case& c : cases) {
        QString message = MessageOf([&c] { TInvoiceXml::Parse(c.Xml); });
        // Each string starts with the empty string, so an empty expectation would match whatever
        // error came. The placeholder makes success something that can be compared.
        if (message.isEmpty())
            message = QStringLiteral("(no error)");
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.Message))) << message.left(300).toStdString();
    }
}

// Points an external entity at a real, readable file, so a refusal cannot be explained by the file
// being absent. The marker text must not reach the message, and the loader must not even have been
// asked.
TEST_F(TTempDirTest, InvoiceXmlParseRefusesDoctypeWithoutOpeningItsEntity)
{
    const QString secret = Temp.FilePath("sekret.txt");
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SEKRET");
    f.close();
    QString xml = TInvoiceXml::Build(Fa3SampleInvoice(), Fa3SampleCreated(), QString());
    // The declaration goes directly after the first line, which is why the expected message names
    // row 2.
    xml.replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!DOCTYPE Faktura [<!ENTITY x SYSTEM \"file://" + secret
                    + "\">]>\r\n");
    // The entity is also used in the invoice number, so if it were expanded, the file's content
    // would land in a field that is read.
    xml.replace("<P_2>FV/7/02/2026</P_2>", "<P_2>&x;</P_2>");
    // The counter is compared with its value before the call, since other tests in the same
    // process may have raised it already.
    const quint64 before = XmlExternalLoadRequests();
    const QString message = MessageOf([&xml] { TInvoiceXml::Parse(xml); });
    EXPECT_TRUE(message.startsWith(QString::fromUtf8("Nieprawidłowy plik XML (wiersz 2, kolumna "))) << message.toStdString();
    EXPECT_TRUE(message.endsWith("DOCTYPE jest niedozwolona.")) << message.toStdString();
    EXPECT_FALSE(message.contains("SEKRET"));
    EXPECT_EQ(XmlExternalLoadRequests(), before);
}
