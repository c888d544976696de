/*
 * Checks the supplier template as a value, without a database. The tests cover normalising tax ids
 * and building captions, the bounded list of documents a template was learned from, writing the
 * template to JSON and reading it back, and choosing the template for a document. Reading JSON is
 * the most detailed part: unknown entries are skipped, badly written integers raise an error, and
 * text that is not an object empties the content but keeps the identity of the template.
 */
#include "ocr/uDocumentTemplate.h"

#include <gtest/gtest.h>

namespace {

TDocumentTemplateField PlacedField(TDocumentProposalField AKind, const QString& AValue)
{
    TDocumentTemplateField f;
    f.Field = AKind;
    f.Value = AValue;
    f.AnchorKind = TDocumentAnchorKind::dakAbove;
    f.Anchor = QStringLiteral("DO ZAPLATY");
    f.AnchorBox = TDocumentTemplateBox{0.1, 0.2, 0.3, 0.21};
    f.Page = 2;
    f.Box = TDocumentTemplateBox{0.123456789, 0.5, 0.9999949, 0.51};
    f.WordCount = 2;
    f.Hits = 3;
    return f;
}

TDocumentTemplate SupplierTemplate(const QString& ANip, const QString& AName = QString())
{
    TDocumentTemplate t;
    t.Nip = ANip;
    t.Name = AName;
    return t;
}

// The flag in Fields is set along with the number, since the set tells which members of a proposal
// were found.
TDocumentProposal ProposalWithNip(const QString& ANip)
{
    TDocumentProposal p;
    p.Fields.Include(TDocumentProposalField::dpfNip);
    p.ContractorNip = ANip;
    return p;
}

} // namespace

TEST(DocumentTemplateTest, TaxIdentifiersAndCaptions)
{
    // The PL prefix is dropped only in front of exactly ten digits: "PL12345678901" has eleven and
    // stays whole. Other country prefixes are kept, and spaces, dashes and letter case never
    // matter.
    const std::pair<const char*, const char*> ids[] = {{" PL 123-456-78-90 ", "1234567890"}, {"pl1234567890", "1234567890"},
                                                       {"DE123456789", "DE123456789"},       {"PL12345678901", "PL12345678901"},
                                                       {"de 123 456 789", "DE123456789"},    {"", ""}};
    for (const auto& [text, normalized] : ids)
        EXPECT_EQ(NormalizeTaxId(QLatin1String(text)), QLatin1String(normalized)) << text;
    // Ten digits make a NIP; what does not fit that, even an empty text, is called VAT UE.
    EXPECT_EQ(TaxIdKindText(QStringLiteral("1234567890")), QStringLiteral("NIP"));
    EXPECT_EQ(TaxIdKindText(QStringLiteral("DE123456789")), QStringLiteral("VAT UE"));
    EXPECT_EQ(TaxIdKindText(QString()), QStringLiteral("VAT UE"));

    // A name of spaces counts as missing, and a real name is trimmed before it is shown.
    EXPECT_EQ(TemplateCaption(SupplierTemplate(QStringLiteral("1234567890"), QStringLiteral("  "))),
              QStringLiteral("bez nazwy (NIP 1234567890)"));
    EXPECT_EQ(TemplateCaption(SupplierTemplate(QStringLiteral("DE123456789"), QStringLiteral(" Müller GmbH "))),
              QStringLiteral("Müller GmbH (VAT UE DE123456789)"));
    TDocumentProposal proposal;
    proposal.TemplateNip = QStringLiteral("1234567890");
    EXPECT_FALSE(TemplateCaption(proposal).isEmpty()) << "the proposal's caption is an overload beside it";

    TDocumentTemplate t = SupplierTemplate(QStringLiteral("1234567890"));
    for (const auto kind : {TDocumentProposalField::dpfKind, TDocumentProposalField::dpfNumber, TDocumentProposalField::dpfAmount})
        t.Fields << PlacedField(kind, QStringLiteral("1"));
    // A learned table is not an entry of Fields, yet it is listed after them as "pozycje", also
    // when it is all the template holds.
    t.Table.Header = QStringLiteral("LP NAZWA");
    t.Table.Columns << TDocumentLineColumn{TDocumentLineColumnKind::lckName, 0.1, 0.4};
    EXPECT_EQ(t.FieldsText(), QStringLiteral("rodzaj, numer, kwota, pozycje"));
    t.Fields.clear();
    EXPECT_EQ(t.FieldsText(), QStringLiteral("pozycje"));
}

TEST(DocumentTemplateTest, DocumentsListKeepsTheNewestHundred)
{
    TDocumentTemplate t;
    for (int id = 1; id <= 100; ++id)
        t.AddDocument(id);
    // An id already in the list and ids of zero or less change nothing: there are still 100
    // entries and the oldest is still 1.
    t.AddDocument(50);
    t.AddDocument(0);
    t.AddDocument(-3);
    ASSERT_EQ(t.Documents.size(), 100);
    EXPECT_EQ(t.Documents.first(), 1);
    // The list is full, so the new id pushes out the oldest: 1 goes, 2 becomes the first and 101
    // the last.
    t.AddDocument(101);
    ASSERT_EQ(t.Documents.size(), 100);
    EXPECT_EQ(t.Documents.first(), 2);
    EXPECT_EQ(t.Documents.last(), 101);
    EXPECT_FALSE(t.HasDocument(1));
    EXPECT_TRUE(t.HasDocument(101));
    EXPECT_FALSE(t.HasDocument(0));
}

TEST(DocumentTemplateTest, JsonRoundTripAndTolerantReading)
{
    TDocumentTemplate t = SupplierTemplate(QStringLiteral("1234567890"), QStringLiteral("Hurtownia"));
    t.Fields << PlacedField(TDocumentProposalField::dpfNumber, QStringLiteral("FV 1/2026"))
             << PlacedField(TDocumentProposalField::dpfContractor, QStringLiteral("Łódzka Hurtownia \"Zbyt\""));
    t.Table.Page = 1;
    t.Table.Header = QStringLiteral("LP NAZWA WARTOSC");
    t.Table.HeaderLeft = 0.040322;
    t.Table.HeaderTop = 0.25;
    t.Table.Columns << TDocumentLineColumn{TDocumentLineColumnKind::lckName, 0.1, 0.4}
                    << TDocumentLineColumn{TDocumentLineColumnKind::lckGross, 0.8, 0.95};
    t.Documents = {3, 9};
    const QString json = TemplateToJson(t);
    for (QChar c : json)
        ASSERT_TRUE(c.unicode() >= 32 && c.unicode() <= 127) << json.toStdString();
    // The comparison fixes the order of the members as well as their values, so reordering the
    // writer breaks this test even if the JSON means the same. Enumerations are written as
    // lower-case words and coordinates with at most five decimals.
    EXPECT_TRUE(json.startsWith(QStringLiteral("{\"ver\":1,\"fields\":[{\"field\":\"number\",\"value\":\"FV 1/2026\",\"anchorKind\":\"above\","
                                               "\"anchor\":\"DO ZAPLATY\",\"anchorBox\":[0.1,0.2,0.3,0.21],\"page\":2,\"box\":[0.12346,0.5,"
                                               "0.99999,0.51],\"words\":2,\"hits\":3}")))
        << json.toStdString();
    // The expected text is built from the readable name by replacing Ł and ó with their escapes.
    // The quotation mark in front is the one that opens the JSON string.
    EXPECT_TRUE(json.contains(QStringLiteral("\"Łódzka").replace(u'Ł', QStringLiteral("\\u0141")).replace(u'ó', QStringLiteral("\\u00f3"))));
    EXPECT_TRUE(json.endsWith(QStringLiteral(",\"documents\":[3,9]}")));

    TDocumentTemplate read;
    // The Id does not come from the JSON, so reading must leave alone what the caller has already
    // set.
    read.Id = 12;
    ASSERT_TRUE(TemplateFromJson(read, json));
    EXPECT_EQ(read.Id, 12) << "the row's members are kept";
    ASSERT_EQ(read.Fields.size(), 2);
    EXPECT_EQ(read.Fields[0].Field, TDocumentProposalField::dpfNumber);
    EXPECT_EQ(read.Fields[0].AnchorKind, TDocumentAnchorKind::dakAbove);
    // The boxes are equal to the rounded coordinates, not to the ones first given, so a round trip
    // is exact to five decimals only.
    EXPECT_EQ(read.Fields[0].Box, (TDocumentTemplateBox{0.12346, 0.5, 0.99999, 0.51}));
    EXPECT_EQ(read.Fields[0].WordCount, 2);
    EXPECT_EQ(read.Fields[0].Hits, 3);
    EXPECT_EQ(read.Fields[1].Value, t.Fields[1].Value);
    EXPECT_EQ(read.Table.Header, t.Table.Header);
    EXPECT_EQ(read.Table.HeaderLeft, 0.04032);
    ASSERT_EQ(read.Table.Columns.size(), 2);
    EXPECT_EQ(read.Table.Columns[1].Kind, TDocumentLineColumnKind::lckGross);
    EXPECT_EQ(read.Documents, (TDocumentIdArray{3, 9}));
    // An empty table is left out altogether instead of being written as an empty object.
    t.Table.Clear();
    EXPECT_FALSE(TemplateToJson(t).contains(QStringLiteral("\"table\"")));

    // Each entry bends one rule: names in upper case, a number where text is expected, boxes of
    // the wrong length or with text inside, unknown names and items of the wrong type. The version
    // is missing and an unknown member is added, and neither stops the reading.
    const QString tolerant = QStringLiteral(
        "{\"fields\":[{\"field\":\"NUMBER\",\"value\":12,\"anchorKind\":\"LEFT\",\"anchorBox\":[0.5,0.5],\"box\":[0.1,\"x\",0.3,0.4,9]},"
        "{\"field\":\"nieznane\"},7,{\"value\":\"bez nazwy pola\"},{\"field\":\"date\",\"anchorKind\":\"gdzies\"}],"
        "\"table\":{\"page\":2,\"header\":5,\"columns\":[{\"kind\":\"GROSS\",\"left\":0.7},{\"kind\":\"cena\"},\"x\"]},"
        "\"documents\":[5,\"x\",7],\"extra\":true}");
    ASSERT_TRUE(TemplateFromJson(read, tolerant));
    // Of the five entries two remain. The unknown name, the bare 7 and the object without a field
    // name are skipped; the date stays, and its unknown label position reads as none.
    ASSERT_EQ(read.Fields.size(), 2);
    EXPECT_EQ(read.Fields[0].Value, QStringLiteral("12"));
    EXPECT_EQ(read.Fields[0].AnchorKind, TDocumentAnchorKind::dakLeft);
    EXPECT_EQ(read.Fields[0].AnchorBox, TDocumentTemplateBox{}) << "fewer than four numbers give an all-zero box";
    // A text among the coordinates reads as 0 and the fifth number is ignored, whereas a box that
    // is too short is dropped whole.
    EXPECT_EQ(read.Fields[0].Box, (TDocumentTemplateBox{0.1, 0, 0.3, 0.4}));
    EXPECT_EQ(read.Fields[1].AnchorKind, TDocumentAnchorKind::dakNone);
    EXPECT_EQ(read.Table.Header, QStringLiteral("5"));
    // "GROSS" is recognised in any letter case, the unknown "cena" and the bare text are skipped.
    ASSERT_EQ(read.Table.Columns.size(), 1);
    EXPECT_EQ(read.Table.Columns[0].Left, 0.7);
    EXPECT_EQ(read.Documents, (TDocumentIdArray{5, 7}));

    // Integers are stricter than the rest: a fraction or an exponent is refused by the way it is
    // written, even where the value is whole, as in 1e2 and 2.0. 3000000000 is refused because it
    // exceeds the 32-bit maximum of 2147483647.
    for (const char* member : {"{\"documents\":[7.5]}", "{\"documents\":[1e2]}", "{\"fields\":[{\"field\":\"date\",\"page\":2.0}]}",
                               "{\"table\":{\"page\":1.5}}", "{\"documents\":[3000000000]}"}) {
        TDocumentTemplate failed;
        EXPECT_THROW(TemplateFromJson(failed, QLatin1String(member)), EConvertError) << member;
    }
    try {
        // The loop above already demands that this text throws; here the message is checked for
        // the name of the member at fault.
        TemplateFromJson(read, QStringLiteral("{\"documents\":[7.5]}"));
    } catch (const EConvertError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"documents\""))) << e.Message().toStdString();
    }

    // An array, an empty text, a text cut short and a bare number: none is an object, so the
    // answer is false and no exception is raised.
    for (const QString& foreign : {QStringLiteral("[]"), QString(), QStringLiteral("{\"fields\":"), QStringLiteral("12")}) {
        // The copy starts with fields and gets a document id, so the check proves that old content
        // is cleared and does not survive a failed reading.
        TDocumentTemplate stale = t;
        stale.Documents = {1};
        EXPECT_FALSE(TemplateFromJson(stale, foreign)) << foreign.toStdString();
        EXPECT_TRUE(stale.Fields.isEmpty() && stale.Documents.isEmpty() && stale.Table.IsEmpty()) << foreign.toStdString();
        EXPECT_EQ(stale.Nip, t.Nip);
    }
}

TEST(DocumentTemplateTest, TheDocumentsNipWinsOverTheParsersAndBothOverTheText)
{
    const QString own = QStringLiteral("5260250274");
    // The company's own number has a template too, so passing it over must be a deliberate step
    // and not the result of finding nothing.
    const QList<TDocumentTemplate> templates{SupplierTemplate(QStringLiteral("1234563218"), QStringLiteral("A")),
                                             SupplierTemplate(QStringLiteral("7680002466"), QStringLiteral("B")),
                                             SupplierTemplate(QStringLiteral("DE123456789"), QStringLiteral("C")),
                                             SupplierTemplate(own, QStringLiteral("własna"))};
    const QString text = QStringLiteral("Sprzedawca NIP 768-000-24-66\nNabywca NIP 526-025-02-74");
    // Gives the name of the chosen template, or "-" when none fits, so each case below reads as
    // one comparison.
    const auto found = [&](const QString& AText, const QString& ADocumentNip, const TDocumentProposal& AProposal) {
        TDocumentTemplate t;
        return FindTemplateForDocument(templates, AText, own, ADocumentNip, AProposal, t) ? t.Name : QStringLiteral("-");
    };
    // The three sources disagree: the document's number points to A, the proposal and the text to
    // B. The document wins, and its prefix and dashes are normalised first.
    EXPECT_EQ(found(text, QStringLiteral("PL 123-456-32-18"), ProposalWithNip(QStringLiteral("7680002466"))), QStringLiteral("A"));
    EXPECT_EQ(found(text, own, ProposalWithNip(QStringLiteral("1234563218"))), QStringLiteral("A"))
        << "the company's own NIP typed on the document is passed over";
    // The document holds the own number and the proposal has none, so the text decides: 7680002466
    // leads to B and the buyer's own number is skipped.
    EXPECT_EQ(found(text, own, TDocumentProposal()), QStringLiteral("B"));
    EXPECT_EQ(found(QStringLiteral("Lieferant USt-IdNr. DE123456789"), QString(), TDocumentProposal()), QStringLiteral("C"));
    // The text has the own number alone, so no template is chosen although one exists for it.
    EXPECT_EQ(found(QStringLiteral("Nabywca NIP 526-025-02-74"), QString(), TDocumentProposal()), QStringLiteral("-"));
    TDocumentTemplate none;
    EXPECT_FALSE(FindTemplateForDocument({}, text, own, QStringLiteral("1234563218"), TDocumentProposal(), none));
    EXPECT_FALSE(FindTemplateByTaxId(templates, QString(), none));
    EXPECT_TRUE(FindTemplateByTaxId(templates, QStringLiteral("de123456789"), none));
}
