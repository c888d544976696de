/*
 * Covers the XML of the ledger file, from building it out of a small invented year to validating,
 * saving and naming it. XmlData and XmlFile supply the input, which tests copy and alter, and
 * BuildKrJpkXml turns both into text that is compared with a golden file, parsed again or searched
 * for fragments. ExpectConsistentFile recomputes the control figures from the parsed text, so it
 * does not depend on the builder's own sums. The final tests look at the text helpers and hold the
 * fast writer to the results of the general formatters.
 */
#include "ledger/statements/uKrJpkXml.h"
#include "ledger/statements/uKrJpkXmlWriter.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"
#include "db/testing/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Currency XmlAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Period and cumulative turnover are set to the same amounts, as in a year with no earlier
// turnover. The markers are passed as typed, in whatever case, because the writer has to bring
// them to the schema's spelling.
TKrTurnover XmlTurnover(qint32 AId, const char* ANumber, const char* AName, const char* ADebit, const char* ACredit, const char* AS12_1,
                        const char* AS12_3 = "")
{
    TKrTurnover t;
    t.AccountId = AId;
    t.AccountNumber = QString::fromUtf8(ANumber);
    t.AccountName = QString::fromUtf8(AName);
    t.PeriodDebit = t.CumulativeDebit = XmlAmount(ADebit);
    t.PeriodCredit = t.CumulativeCredit = XmlAmount(ACredit);
    t.MarkerS12_1 = QString::fromLatin1(AS12_1);
    t.MarkerS12_3 = QString::fromLatin1(AS12_3);
    return t;
}

// The defaults describe an entry in the home currency without its own description; only the lines
// about currency or text give more.
TKrJournalLine XmlLine(qint32 ADocumentId, const char* AAccount, TKrSide ASide, const char* AAmount, const char* ACurrency = "",
                       const char* ACurrencyAmount = "0", const char* ADescription = "")
{
    TKrJournalLine l;
    l.DocumentId = ADocumentId;
    l.AccountNumber = QString::fromLatin1(AAccount);
    l.Side = ASide;
    l.Amount = XmlAmount(AAmount);
    l.CurrencyCode = QString::fromLatin1(ACurrency);
    l.CurrencyAmount = XmlAmount(ACurrencyAmount);
    l.Description = QString::fromUtf8(ADescription);
    return l;
}

// A small year: a cash sale to a contractor, a sale in EUR, a document without description, kind and number.
TKrJpkData XmlData()
{
    TKrJpkData d;
    d.Company.Id = 1;
    // Quotes, an ampersand and angle brackets all sit in the name, so the golden file covers their
    // escaping.
    d.Company.Name = QString::fromUtf8("Zakład \"Alfa\" & <Syn> sp. z o.o.");
    d.Company.Nip = QStringLiteral("123-456-32-18");
    d.Company.Regon = QStringLiteral("123456785");
    d.Year.Id = 5;
    d.Year.CompanyId = 1;
    d.Year.DateFrom = EncodeDate(2025, 1, 1);
    d.Year.DateTo = EncodeDate(2025, 12, 31);
    d.Year.UnitType = kutSmall;
    // Account 200-1 points to this parent by id, which is how the writer finds 200 for S_3. The
    // parent has no turnover of its own.
    TKrAccount parent;
    parent.Id = 10;
    parent.Number = QStringLiteral("200");
    TKrAccount child;
    child.Id = 11;
    child.Number = QStringLiteral("200-1");
    child.ParentId = 10;
    d.Accounts = {parent, child};
    // The debits of 1230.00 and 430.00 match the credit of 1660.00. The second marker is in lower
    // case and has to come out as BABII1a_D12, which is not simply its upper-case form.
    d.Turnovers = {XmlTurnover(1, "100", "Kasa", "1230.00", "0", "BAD"),
                   XmlTurnover(11, "200-1", "Rozrachunki z odbiorcami", "430.00", "0", "babii1a_d12"),
                   XmlTurnover(3, "700", "Sprzedaż", "0", "1660.00", "RPAI_RKAI_POZ", "pd1")};
    TKrJournal kp;
    kp.Id = 2;
    kp.Code = QStringLiteral("KP");
    kp.Name = QStringLiteral("Kasa przyjmie");
    d.Journals = {kp};
    TKrDocumentRow a;
    a.Id = 101;
    a.JournalId = 2;
    a.JournalCode = QStringLiteral("KP");
    a.JournalLp = 1;
    a.Number = QStringLiteral("KP/1/2025");
    a.DocumentKind = QStringLiteral("KP");
    a.DocumentNumber = QStringLiteral("1/2025");
    a.DocumentDate = a.OperationDate = a.PostingDate = EncodeDate(2025, 3, 1);
    a.ContractorId = 42;
    a.Description = QString::fromUtf8("Sprzedaż gotówkowa\tza 'marzec'");
    a.CreatedBy = QStringLiteral("jan");
    a.ApprovedBy = QStringLiteral("Anna Nowak");
    a.TotalDebit = XmlAmount("1230.00");
    // A copy, so the contractor, the author and the remaining fields carry over from the first
    // document unless they are reset below.
    TKrDocumentRow b = a;
    b.Id = 102;
    b.JournalId = 9; // a journal the list does not know
    b.JournalCode = QStringLiteral("PK");
    b.JournalLp = 2;
    b.Number = QStringLiteral("PK/1/2025");
    b.DocumentKind = QStringLiteral("FV");
    b.DocumentNumber = QStringLiteral("FV/7");
    // Zero means no operation date; D_6 and D_7 then both show the document date.
    b.OperationDate = 0;
    b.DocumentDate = EncodeDate(2025, 4, 2);
    b.PostingDate = EncodeDate(2025, 4, 3);
    b.Description.clear();
    b.ApprovedBy.clear();
    b.TotalDebit = XmlAmount("430.00");
    // Copied from the second document, so the missing operation date comes along. With its
    // document date cleared too, only the posting date is left.
    TKrDocumentRow c = b;
    c.Id = 103;
    c.JournalLp = 3;
    c.Number = QStringLiteral("PK/2/2025");
    c.DocumentKind.clear();
    c.DocumentNumber.clear();
    c.DocumentDate = 0;
    // No contractor, so this document has no party to refer to.
    c.ContractorId = 0;
    c.TotalDebit = XmlAmount("50.00");
    d.Documents = {a, b, c};
    // The lines of documents 101 and 102 are mixed on purpose, so the builder has to gather each
    // document's entries itself. Debits and credits both come to 1230.00 + 430.00 + 50.00 =
    // 1710.00.
    d.Lines = {XmlLine(101, "100", ksDebit, "1230.00"), XmlLine(102, "200-1", ksDebit, "430.00", "pln", "430.00", "Należność"),
               XmlLine(101, "700", ksCredit, "1230.00", "", "0", "Sprzedaż"), XmlLine(102, "700", ksCredit, "430.00", "eur", "100.00"),
               XmlLine(103, "400", ksDebit, "50.00"), XmlLine(103, "200-1", ksCredit, "50.00")};
    TKrJpkParty p;
    p.ContractorId = 42;
    p.Code = QStringLiteral("00042");
    p.CountryCode = QStringLiteral("pl");
    p.TaxId = QStringLiteral("5260250274");
    p.Name = QStringLiteral("Beta");
    d.Parties = {p};
    d.PartiesAdapter = true;
    return d;
}

// Starts from the record's own factory with the ids and period of the data, then adds a Polish
// address without a country code.
TKrJpkFile XmlFile(const TKrJpkData& AData)
{
    TKrJpkFile f = TKrJpkFile::New(AData.Company.Id, AData.Year.Id, AData.Year.DateFrom, AData.Year.DateTo);
    const std::pair<const char*, const char*> subject[] = {
        {"Naglowek.KodUrzedu", "1471"},    {"Podmiot.Wojewodztwo", "mazowieckie"}, {"Podmiot.Powiat", "Warszawa"},
        {"Podmiot.Gmina", "Warszawa"},     {"Podmiot.Ulica", "Zielona"},          {"Podmiot.NrDomu", "12"},
        {"Podmiot.Miejscowosc", "Warszawa"}, {"Podmiot.KodPocztowy", "00-950"}};
    for (const auto& [key, value] : subject)
        KrJpkSetValue(f.Data, QString::fromLatin1(key), QString::fromUtf8(value));
    return f;
}

// Fixed so that the creation time in the header cannot differ from the golden file.
TDateTime XmlCreatedAt() { return EncodeDateTime(2026, 3, 15, 10, 5, 9, 0); }

// Takes the file by value: the builder fills in the copy, and tests that need those fields call
// BuildKrJpkXml directly.
QString XmlOf(const TKrJpkData& AData, TKrJpkFile AFile)
{
    return BuildKrJpkXml(AData, AFile, XmlCreatedAt());
}

// A resource that cannot be opened gives an empty array, so the caller has to assert that it is
// not empty before comparing.
QByteArray XmlResource(const QString& AName)
{
    QFile f(QStringLiteral(":/testdata/") + AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists direct children only, in document order and with repetitions.
QStringList XmlNames(const TXmlNode& ANode)
{
    QStringList names;
    for (const TXmlNode& c : ANode.Children())
        names << c.Name();
    return names;
}

// Adds up one element over all AParent nodes below the root. With an empty AChild the element is
// sought directly in the parent, as for D_11; otherwise one level deeper, as for Z_4 in each
// KontoZapis. A missing element adds nothing, which is normal because an entry has either a debit
// or a credit.
Currency XmlSum(const TXmlNode& ARoot, const QString& AParent, const QString& AChild, const QString& AName)
{
    Currency sum;
    for (const TXmlNode& p : ARoot.Children()) {
        if (p.Name() != AParent)
            continue;
        if (AChild.isEmpty()) {
            const TXmlNode n = p.FirstChild(AName);
            if (!n.IsNull())
                sum += Currency::FromString(n.Text());
            continue;
        }
        for (const TXmlNode& c : p.Children())
            if (c.Name() == AChild && !c.FirstChild(AName).IsNull())
                sum += Currency::FromString(c.FirstChild(AName).Text());
    }
    return sum;
}

// The control part and the references of the text as read back, beside the order of the elements.
void ExpectConsistentFile(const QString& AXml)
{
    const TXmlDocument doc = TXmlDocument::Parse(AXml.toUtf8());
    const TXmlNode root = doc.Root();
    QStringList top = XmlNames(root);
    // removeDuplicates keeps the first occurrence of each name, so this compares the order in
    // which the sections first appear.
    top.removeDuplicates();
    EXPECT_EQ(top, (QStringList{QStringLiteral("Naglowek"), QStringLiteral("Podmiot1"), QStringLiteral("Kontrahent"), QStringLiteral("ZOiS"),
                                QStringLiteral("Dziennik"), QStringLiteral("Ctrl"), QStringLiteral("RPD")}));
    int documents = 0;
    int entries = 0;
    int lastZ1 = 0;
    QStringList partyCodes;
    // The party codes are gathered first, so each D_3 below can be looked up among them.
    for (const TXmlNode& n : root.Children())
        if (n.Name() == QStringLiteral("Kontrahent"))
            partyCodes << n.FirstChild(QStringLiteral("T_1")).Text();
    for (const TXmlNode& n : root.Children()) {
        if (n.Name() != QStringLiteral("Dziennik"))
            continue;
        ++documents;
        const TXmlNode d3 = n.FirstChild(QStringLiteral("D_3"));
        // D_3 is optional; where present, it must name a party that the file itself lists.
        if (!d3.IsNull()) {
            EXPECT_TRUE(partyCodes.contains(d3.Text())) << d3.Text().toStdString();
        }
        for (const TXmlNode& z : n.Children())
            if (z.Name() == QStringLiteral("KontoZapis")) {
                ++entries;
                lastZ1 = z.FirstChild(QStringLiteral("Z_1")).Text().toInt();
                // Z_1 runs on through all documents and does not restart: with two entries in each
                // of three documents it goes from 1 to 6.
                EXPECT_EQ(lastZ1, entries);
            }
    }
    // C_1 counts documents and C_3 entries, while C_2, C_4 and C_5 repeat the sums of D_11, of the
    // debits in Z_4 and of the credits in Z_7. For the sample year these are 3, 6 and three times
    // 1710.00.
    const TXmlNode ctrl = root.FirstChild(QStringLiteral("Ctrl"));
    EXPECT_EQ(ctrl.FirstChild(QStringLiteral("C_1")).Text().toInt(), documents);
    EXPECT_EQ(Currency::FromString(ctrl.FirstChild(QStringLiteral("C_2")).Text()), XmlSum(root, QStringLiteral("Dziennik"), {}, QStringLiteral("D_11")));
    EXPECT_EQ(ctrl.FirstChild(QStringLiteral("C_3")).Text().toInt(), entries);
    EXPECT_EQ(ctrl.FirstChild(QStringLiteral("C_3")).Text().toInt(), lastZ1);
    EXPECT_EQ(Currency::FromString(ctrl.FirstChild(QStringLiteral("C_4")).Text()),
              XmlSum(root, QStringLiteral("Dziennik"), QStringLiteral("KontoZapis"), QStringLiteral("Z_4")));
    EXPECT_EQ(Currency::FromString(ctrl.FirstChild(QStringLiteral("C_5")).Text()),
              XmlSum(root, QStringLiteral("Dziennik"), QStringLiteral("KontoZapis"), QStringLiteral("Z_7")));
}

// xmllint over the official catalog, without the network; empty when it accepts the file.
QString XmllintError(const QString& AXml, const QString& ASchema)
{
    const QString catalog = QStringLiteral(ARDENO_SCHEMA_DIR "/catalog.xml");
    // Looked up first, so a machine without the tool gets a clear message and not an unexplained
    // failure.
    if (QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty())
        return QStringLiteral("xmllint missing");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("jpk.xml"));
    SaveKrJpkXml(AXml, file);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Imported schemas are resolved through this catalog, as --nonet forbids fetching them.
    env.insert(QStringLiteral("XML_CATALOG_FILES"), catalog);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"), ASchema, file});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

} // namespace

TEST(KrJpkXmlTest, TheFileMatchesTheGoldenTextAndTheOfficialSchema)
{
    const TKrJpkData data = XmlData();
    TKrJpkFile file = XmlFile(data);
    const QString xml = BuildKrJpkXml(data, file, XmlCreatedAt());
    const QByteArray golden = XmlResource(QStringLiteral("JPK_KR_PD_2025.xml"));
    // Stops here if the resource is missing, since a comparison with nothing would print the whole
    // file as a difference.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(xml.toUtf8(), golden);
    // The text must begin without a byte order mark.
    EXPECT_FALSE(xml.toUtf8().startsWith("\xEF\xBB\xBF"));
    ExpectConsistentFile(xml);
    EXPECT_EQ(CheckKrJpkXml(xml), QString());
    EXPECT_EQ(XmllintError(xml, QStringLiteral(ARDENO_SCHEMA_DIR "/jpk-kr-pd/Schemat_JPK_KR_PD(1)_v1-1.xsd")), QString());

    EXPECT_EQ(file.Structure, QStringLiteral("JPK_KR_PD"));
    EXPECT_EQ(file.SchemaVersion, QStringLiteral("JPK_KR_PD (1) 1-1"));
    EXPECT_EQ(file.FileName, QStringLiteral("JPK_KR_PD_1234563218_2025.xml"));
    // The record keeps the whole text along with its hash, so both have to describe the same
    // string that was returned.
    EXPECT_EQ(file.Xml, xml);
    EXPECT_EQ(file.Sha256, SchemaContentHash(xml));
    EXPECT_EQ(file.DocumentCount, 3);
    EXPECT_EQ(file.EntryCount, 6);
    EXPECT_EQ(file.DebitTotal, XmlAmount("1710.00"));
    EXPECT_EQ(file.CreditTotal, XmlAmount("1710.00"));
}

TEST(KrJpkXmlTest, TheSchemaCheckNamesAFaultAndAMissingSchema)
{
    const TKrJpkData data = XmlData();
    TKrJpkFile file = XmlFile(data);
    QString xml = BuildKrJpkXml(data, file, XmlCreatedAt());
    // Works on the finished text, because the fault has to reach the validator unchanged. The
    // replacement depends on the exact spelling of the element.
    xml.replace(QStringLiteral("<KodUrzedu>1471</KodUrzedu>"), QStringLiteral("<KodUrzedu>99</KodUrzedu>"));
    EXPECT_FALSE(CheckKrJpkXml(xml).isEmpty());

    // A program whose schema store lacks the file says so instead of validating.
    RegisterXmlSchemaMigrations();
    TTestDatabase db;
    TXmlSchemaRepository empty(&db.Connection());
    empty.CreateSchema();
    SetKrJpkSchemaRepository(&empty);
    // The text still contains the wrong office code, yet only the missing schema is reported, so
    // no validation took place.
    EXPECT_EQ(CheckKrJpkXml(xml), QString::fromUtf8("Brak schematu XSD JPK_KR_PD (1) (Schemat_JPK_KR_PD(1)_v1-1.xsd) w schematach "
                                                    "programu - nie można sprawdzić zgodności pliku."));
    // Restores the default source while the local repository still exists; without this, later
    // checks would follow a pointer to a destroyed object.
    SetKrJpkSchemaRepository(nullptr);
}

TEST(KrJpkXmlTest, AddressesIdentifiersAndTextsFollowTheirRules)
{
    TKrJpkData data = XmlData();
    // The check digit no longer fits. The weights 8, 9, 2, 3, 4, 5, 6, 7 give 192 for the first
    // eight digits, and 192 mod 11 is 5, not 9. The test expects no REGON element.
    data.Company.Regon = QStringLiteral("123456789");
    // Longer than the 240 characters kept for the full name.
    data.Company.Name = QString(300, u'N');
    // Neither the control character nor the lone half of a surrogate pair may occur in XML. Both
    // are dropped without a replacement, so 'd' and e end up side by side.
    data.Documents[0].Description = QStringLiteral("A & B <c> 'd'") + QChar(0x01) + QChar(0xD800) + QStringLiteral("e");
    TKrJpkFile file = XmlFile(data);
    // A country other than Poland switches to AdresZagr, which has no voivodeship even though the
    // value is still in the data.
    KrJpkSetValue(file.Data, QStringLiteral("Podmiot.KodKraju"), QStringLiteral("DE"));
    // An empty value removes the key, and the writer then leaves out the element instead of
    // writing it empty.
    KrJpkSetValue(file.Data, QStringLiteral("Podmiot.Ulica"), QString());
    KrJpkSetValue(file.Data, QStringLiteral("Podmiot.NrDomu"), QString());
    const QString xml = XmlOf(data, file);
    EXPECT_TRUE(xml.contains(QStringLiteral("<AdresZagr>\r\n        <etd:KodKraju>DE</etd:KodKraju>\r\n")));
    EXPECT_FALSE(xml.contains(QStringLiteral("etd:Wojewodztwo")));
    EXPECT_FALSE(xml.contains(QStringLiteral("etd:Ulica")));
    EXPECT_FALSE(xml.contains(QStringLiteral("etd:NrDomu")));
    EXPECT_FALSE(xml.contains(QStringLiteral("etd:REGON")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<etd:PelnaNazwa>") + QString(240, u'N') + QStringLiteral("</etd:PelnaNazwa>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<D_10>A &amp; B &lt;c&gt; 'd'e</D_10>")));
    EXPECT_EQ(CheckKrJpkXml(xml), QString());

    // A Polish address without a street keeps the house number; an empty country is Polish.
    TKrJpkFile pl = XmlFile(data);
    KrJpkSetValue(pl.Data, QStringLiteral("Podmiot.Ulica"), QString());
    const QString polish = XmlOf(data, pl);
    EXPECT_TRUE(polish.contains(QStringLiteral("<AdresPol>\r\n        <etd:KodKraju>PL</etd:KodKraju>")));
    EXPECT_FALSE(polish.contains(QStringLiteral("etd:Ulica")));
    EXPECT_TRUE(polish.contains(QStringLiteral("<etd:NrDomu>12</etd:NrDomu>")));
}

TEST(KrJpkXmlTest, EntriesAndDocumentsAreWrittenAsTheBooksHoldThem)
{
    const TKrJpkData data = XmlData();
    const QString xml = XmlOf(data, XmlFile(data));
    // EUR on Ma gives the currency amount and code; "pln" is no foreign currency.
    EXPECT_TRUE(xml.contains(QStringLiteral("<Z_3>700</Z_3>\r\n      <Z_7>430.00</Z_7>\r\n      <Z_8>100.00</Z_8>\r\n      <Z_9>EUR</Z_9>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Z_3>200-1</Z_3>\r\n      <Z_4>430.00</Z_4>\r\n    </KontoZapis>")));
    // A document without description, kind and number is named by its ledger number, and so are its entries.
    EXPECT_TRUE(xml.contains(QStringLiteral("<D_4>PK/2/2025</D_4>\r\n    <D_5>PK</D_5>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<D_10>PK/2/2025</D_10>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Z_2>PK/2/2025</Z_2>\r\n      <Z_3>400</Z_3>")));
    // Journal 9 is not in the list, so only the code held by the document is available.
    EXPECT_TRUE(xml.contains(QStringLiteral("<D_2>PK</D_2>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<D_2>KP - Kasa przyjmie</D_2>\r\n    <D_3>00042</D_3>")));
    // The approver was cleared in this document, and D_9 shows its author, jan.
    EXPECT_TRUE(xml.contains(QStringLiteral("<D_6>2025-04-02</D_6>\r\n    <D_7>2025-04-02</D_7>\r\n    <D_8>2025-04-03</D_8>\r\n    <D_9>jan</D_9>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<S_3>200</S_3>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<S_12_1>BABII1a_D12</S_12_1>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<S_12_3>PD1</S_12_3>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<T_1>00042</T_1>\r\n    <T_2>PL</T_2>\r\n    <T_3>5260250274</T_3>")));

    TKrJpkData bare = data;
    // Without a tax number the party's country is left out as well, and only its code remains, so
    // that D_3 still has something to refer to.
    bare.Parties[0].TaxId.clear();
    EXPECT_TRUE(XmlOf(bare, XmlFile(bare)).contains(QStringLiteral("<Kontrahent>\r\n    <T_1>00042</T_1>\r\n  </Kontrahent>")));
}

// The journal's positions skip the opening balance (and any document left out): the file numbers its
// documents from 1 all the same, in the journal's order.
TEST(KrJpkXmlTest, DocumentsAreNumberedFromOneInTheFile)
{
    TKrJpkData data = XmlData();
    // Gives the positions 2, 5 and 8, with gaps and not starting at 1, so copying them into D_1
    // would be noticed.
    for (qsizetype i = 0; i < data.Documents.size(); ++i)
        data.Documents[i].JournalLp = static_cast<int>(2 + 3 * i);
    const TXmlDocument doc = TXmlDocument::Parse(XmlOf(data, XmlFile(data)).toUtf8());
    QStringList numbers;
    for (const TXmlNode& d : doc.Root().Children())
        if (d.Name() == QLatin1String("Dziennik"))
            numbers << d.FirstChild(QStringLiteral("D_1")).Text();
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
}

TEST(KrJpkXmlTest, NamesLinesAndTextHelpers)
{
    TKrJpkFile f;
    f.DateFrom = EncodeDate(2025, 1, 1);
    // Earlier than DateFrom only to tell the two apart: the 2024 in the name shows that the year
    // comes from the end of the period.
    f.DateTo = EncodeDate(2024, 12, 31);
    f.Purpose = kjpCorrection;
    EXPECT_EQ(KrJpkFileName(QStringLiteral("123-456-32-18"), f), QStringLiteral("JPK_KR_PD_1234563218_2024_korekta.xml"));
    // A CR LF pair is one line break, while a single CR or LF is a break of its own, so no empty
    // line appears after a.
    EXPECT_EQ(KrJpkXmlLines(QStringLiteral("a\r\nb\nc\rd")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    EXPECT_TRUE(KrJpkXmlLines(QString()).isEmpty());
    // Each control character becomes its own space, so CR LF leaves two between b and c; the ends
    // are trimmed.
    EXPECT_EQ(KrJpkCleanText(QStringLiteral(" a\tb\r\nc "), 100), QStringLiteral("a b  c"));
    // The emoji takes two UTF-16 units, and the limit of 3 would split it. The remaining half is
    // dropped too, which leaves two characters.
    EXPECT_EQ(KrJpkCleanText(QStringLiteral("ab") + QString::fromUtf8("😀"), 3), QStringLiteral("ab"));
    // Escaping keeps the tab, which XML allows, and drops 0x1F, which it does not.
    EXPECT_EQ(KrJpkXmlEscape(QStringLiteral("\"x\"\t") + QChar(0x1F)), QStringLiteral("&quot;x&quot;\t"));
    const TKrJpkData data = XmlData();
    EXPECT_EQ(KrJpkParentAccountNumber(data.Accounts, 11, QStringLiteral("200-1")), QStringLiteral("200"));
    // An account without a parent is given its own number, so S_3 is not left empty.
    EXPECT_EQ(KrJpkParentAccountNumber(data.Accounts, 10, QStringLiteral("200")), QStringLiteral("200"));
    EXPECT_EQ(KrJpkJournalText(data.Journals, 2, QStringLiteral("KP")), QStringLiteral("KP - Kasa przyjmie"));
    EXPECT_EQ(KrJpkJournalText(data.Journals, 3, QStringLiteral("PK")), QStringLiteral("PK"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.xml"));
    SaveKrJpkXml(QString::fromUtf8("<a>ł</a>"), path);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes on disk are plain UTF-8, with no byte order mark and no line end added.
    EXPECT_EQ(saved.readAll(), QByteArray("<a>\xC5\x82</a>"));
}

TEST(KrJpkXmlTest, TheWriterWritesAmountsDatesAndTextsAsTheGeneralFormattersDo)
{
    // Runs one write on a fresh writer and returns what it produced. The standard string lets a
    // failed comparison print readable text.
    const auto written = [](const auto& AWrite) {
        TKrJpkXmlWriter w(64);
        AWrite(w);
        return w.Take().toStdString();
    };
    const auto expected = [](const QString& AText) { return (QStringLiteral("<a>") + AText + QStringLiteral("</a>\r\n")).toStdString(); };

    // Neighbouring values such as 49 and 50, in both signs, lie close to where rounding changes,
    // and the two long ones test the width of the number.
    QList<Currency> amounts{Currency(), Currency::FromRaw(49), Currency::FromRaw(50), Currency::FromRaw(-50), Currency::FromRaw(-49),
                            Currency::FromRaw(-10000), Currency::FromRaw(99995), Currency::FromRaw(-99995),
                            Currency::FromRaw(9999999999999999), Currency::FromRaw(-9999999999999999)};
    // The step of 777 shares no factor with 100, so the raw values run through every possible pair
    // of last digits without testing each of the four million numbers.
    for (std::int64_t raw = -2000000; raw <= 2000000; raw += 777)
        amounts << Currency::FromRaw(raw);
    for (const Currency& a : amounts)
        EXPECT_EQ(written([&](TKrJpkXmlWriter& w) { w.Amount(0, QStringLiteral("a"), a); }), expected(KrJpkAmountText(a))) << a.Raw();

    // Day zero, negative days, a day with a time and years on either side of four digits are where
    // a fast date writer is most likely to differ from FormatDateTime.
    QList<TDateTime> days{0, -1, -700000, 45000.75, EncodeDate(999, 12, 31), EncodeDate(1000, 1, 1), EncodeDate(9999, 12, 31)};
    // Adding 1 moves on by one day. The range takes in 1900 and 2100, which are not leap years,
    // and 2000, which is.
    for (TDateTime d = EncodeDate(1899, 12, 1); d <= EncodeDate(2101, 1, 31); d += 1)
        days << d;
    for (const TDateTime d : days)
        EXPECT_EQ(written([&](TKrJpkXmlWriter& w) { w.Date(0, QStringLiteral("a"), d); }),
                  expected(FormatDateTime(QStringLiteral("yyyy-mm-dd"), d)))
            << d;

    // The list includes an empty text, a surrogate pair, half of such a pair and U+FFFE, so that
    // both the writer's direct path and its cleaning are compared with KrJpkXmlEscape.
    const QString texts[] = {QString(), QStringLiteral("Faktura FV/1/2025"), QString::fromUtf8("Zażółć gęślą jaźń"), QStringLiteral("a & b <c> \"d\""),
                             QStringLiteral("tab\there"), QStringLiteral("x") + QChar(0x1F) + QStringLiteral("y"), QString::fromUtf8("emoji 😀"),
                             QStringLiteral("half ") + QChar(0xD83D), QStringLiteral("end") + QChar(0xFFFE)};
    for (const QString& t : texts) {
        EXPECT_EQ(written([&](TKrJpkXmlWriter& w) { w.Element(0, QStringLiteral("a"), t); }), expected(KrJpkXmlEscape(t))) << t.toStdString();
        // A text already clean comes back as it is; the others are cleaned as before.
        const QString clean = KrJpkCleanText(t, 100);
        EXPECT_EQ(KrJpkCleanText(clean, 100), clean) << t.toStdString();
    }
    // A no-break space counts as white space at the end of the text and is trimmed like an
    // ordinary one.
    EXPECT_EQ(KrJpkCleanText(QString::fromUtf8("nbsp\u00a0"), 100), QStringLiteral("nbsp"));
    EXPECT_EQ(KrJpkCleanText(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(KrJpkCleanText(QStringLiteral("a\nb"), 10), QStringLiteral("a b"));
    // U+FFFF is not an XML character and is removed, not turned into a space.
    EXPECT_EQ(KrJpkCleanText(QStringLiteral("x") + QChar(0xFFFF), 10), QStringLiteral("x"));
}
