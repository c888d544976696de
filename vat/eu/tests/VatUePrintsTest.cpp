/*
 * Checks how a VAT-UE document becomes a printable one: titles, caption and value pairs, table
 * rows, totals and notes. The tests build a document in memory, pass it with a file record to
 * VatUePrintDocument and compare the resulting section cell by cell; the last one starts from
 * stored XML through VatUeFilePrintDocument instead. A default file record stands for a document
 * printed without a file, so the pairs about the file and its sending appear once the record is
 * filled. No database is involved.
 */
#include "vat/eu/uVatUePrints.h"

#include <gtest/gtest.h>

namespace {

// The amount comes as text and goes through Currency::FromString, so 499.50 reaches the rounding
// under test without passing through a floating-point number. The default of zero suits call-off
// items, whose amount prints as "-".
TVatUeItem PrintItem(TVatUeSection ASection, const QString& ACountry, const QString& ANumber, const char* AAmount = "0")
{
    TVatUeItem i;
    i.Section = ASection;
    i.CountryCode = ACountry;
    i.VatNumber = ANumber;
    i.Amount = Currency::FromString(QString::fromLatin1(AAmount));
    return i;
}

TVatUeDocument PrintDoc(int AYear = 2026, int AMonth = 1)
{
    TVatUeDocument d;
    d.Year = AYear;
    d.Month = AMonth;
    d.TaxOfficeCode = QStringLiteral("1471");
    d.Taxpayer.ShortName = QStringLiteral("Alfa");
    d.Taxpayer.Name = QStringLiteral("Alfa sp. z o.o.");
    d.Taxpayer.Nip = QStringLiteral("5265877635");
    return d;
}

QString Pair(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    // A missing caption gives a marker instead of an empty string, so a pair that was not printed
    // can't pass for one printed with an empty value.
    return QStringLiteral("<none>");
}

QStringList Captions(const TPrintSection& ASection)
{
    QStringList out;
    for (const TPrintPair& p : ASection.Pairs)
        out << p.Caption;
    return out;
}

} // namespace

TEST(VatUePrintsTest, InformationPrintsPartsInKeyOrderWithBoldTotals)
{
    TVatUeDocument d = PrintDoc();
    TVatUeItem replaced = PrintItem(TVatUeSection::vusCallOff, QStringLiteral("NL"), QStringLiteral("123456789B01"));
    replaced.ReplacedVatNumber = QStringLiteral("987654321B02");
    TVatUeItem triangular = PrintItem(TVatUeSection::vusSupply, QStringLiteral("FR"), QStringLiteral("12345678901"), "499.50");
    triangular.Triangular = true;
    // Neither the parts nor the keys are in order here: the F item comes first and DE 999999999
    // stands before DE 123456789. The rows below must come out sorted by part, country and number.
    d.Items = {replaced, PrintItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("999999999"), "1234567.49"), triangular,
               PrintItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("123456789"), "100")};

    const TPrintDocument doc = VatUePrintDocument(d, TVatUeFile());
    EXPECT_EQ(doc.Title, QStringLiteral("Informacja podsumowująca VAT-UE(5)"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa sp. z o.o. - styczeń 2026"));
    EXPECT_FALSE(doc.Landscape);
    ASSERT_EQ(doc.Sections.size(), 1);
    const TPrintSection& s = doc.Sections[0];
    EXPECT_TRUE(doc.Validate().isEmpty()) << doc.Validate().toStdString();
    EXPECT_EQ(s.Title, QStringLiteral("Wewnątrzwspólnotowe transakcje i przemieszczenia towarów"));
    EXPECT_EQ(Captions(s), (QStringList{QStringLiteral("Podatnik"), QStringLiteral("NIP"), QStringLiteral("Okres"),
                                        QStringLiteral("Urząd skarbowy (kod)")}));
    EXPECT_EQ(Pair(s, QStringLiteral("Okres")), QStringLiteral("2026.01"));
    EXPECT_EQ(Pair(s, QStringLiteral("Podatnik")), QStringLiteral("Alfa sp. z o.o."));
    ASSERT_EQ(s.Columns.size(), 5);
    EXPECT_EQ(s.Columns[3].Align, TPrintAlign::paRight);
    EXPECT_TRUE(s.Totals.isEmpty());
    ASSERT_EQ(s.Rows.size(), 6);
    // Items of a part in key order, whatever their order in the document.
    EXPECT_EQ(s.Rows[0].Cells, (QStringList{"C", "DE", "123456789", "100", ""}));
    EXPECT_EQ(s.Rows[1].Cells, (QStringList{"C", "DE", "999999999", "1 234 567", ""}));
    // Amounts print in whole zlotys with halves going up: 499.50 gives 500, while 1234567.49 above
    // stays at 1 234 567.
    EXPECT_EQ(s.Rows[2].Cells, (QStringList{"C", "FR", "12345678901", "500", "transakcja trójstronna"}));
    EXPECT_TRUE(s.Rows[3].Bold);
    // The total agrees with the printed rows: 100 + 1 234 567 + 500 = 1 235 167. The exact sum, 1
    // 235 166.99, rounds to the same figure.
    EXPECT_EQ(s.Rows[3].Cells, (QStringList{"C", "", "Razem: 3 poz.", "1 235 167", TVatUeSectionHelper::Caption(TVatUeSection::vusSupply)}));
    EXPECT_FALSE(s.Rows[4].Bold);
    EXPECT_EQ(s.Rows[4].Cells, (QStringList{"F", "NL", "123456789B01", "-", "zastąpiony: NL987654321B02"}));
    EXPECT_EQ(s.Rows[5].Cells.mid(0, 4), (QStringList{"F", "", "Razem: 1 poz.", "-"}));
    EXPECT_TRUE(s.Rows[5].Bold);
    EXPECT_TRUE(s.Notes.startsWith(QStringLiteral("Część C - dostawy")));
}

TEST(VatUePrintsTest, FilePairsFollowTheSendState)
{
    TVatUeDocument d = PrintDoc();
    d.Items = {PrintItem(TVatUeSection::vusCallOff, QStringLiteral("CZ"), QStringLiteral("12345678"))};
    d.Items[0].ReturnMovement = true;
    TVatUeFile file;
    file.Id = 7;
    file.FileName = QStringLiteral("VAT-UE_2026_01.xml");
    // The section is copied out of the temporary print document, so it remains valid after this
    // statement; a reference to it would not.
    const TPrintSection unsent = VatUePrintDocument(d, file).Sections[0];
    // The first four captions are the taxpayer, NIP, period and tax office pairs checked in the
    // first test; mid(4) leaves those that the file adds.
    EXPECT_EQ(Captions(unsent).mid(4), (QStringList{QStringLiteral("Plik"), QStringLiteral("Stan")}));
    EXPECT_EQ(Pair(unsent, QStringLiteral("Stan")), QStringLiteral("Niewysłany"));
    EXPECT_EQ(unsent.Rows[0].Cells[4], QStringLiteral("powrotne przemieszczenie"));

    // With a reference number and a sending time the same file gains two pairs after the state,
    // and the earlier ones keep their places.
    file.ReferenceNumber = QStringLiteral("abc123");
    file.SentAt = EncodeDateTime(2026, 2, 3, 14, 5, 0, 0);
    const TPrintSection sent = VatUePrintDocument(d, file).Sections[0];
    EXPECT_EQ(Captions(sent).mid(4), (QStringList{QStringLiteral("Plik"), QStringLiteral("Stan"), QStringLiteral("Numer referencyjny"),
                                                  QStringLiteral("Wysłano")}));
    EXPECT_EQ(Pair(sent, QStringLiteral("Numer referencyjny")), QStringLiteral("abc123"));
    EXPECT_EQ(Pair(sent, QStringLiteral("Wysłano")), PrintDateTime(file.SentAt));
}

TEST(VatUePrintsTest, CorrectionPrintsByloJestLinesWithoutTotals)
{
    TVatUeDocument d = PrintDoc(2025, 12);
    d.Kind = TVatUeKind::vukCorrection;
    // A name of blanks counts as none, so the taxpayer is printed from the first and last names.
    // The trailing space in the last name must go too, giving "Jan Kowalski".
    d.Taxpayer.Name = QStringLiteral("  ");
    d.Taxpayer.FirstName = QStringLiteral("Jan");
    d.Taxpayer.LastName = QStringLiteral("Kowalski ");
    TVatUeCorrectionLine change;
    change.Section = TVatUeSection::vusSupply;
    change.HasBefore = change.HasAfter = true;
    change.Before = PrintItem(TVatUeSection::vusSupply, QStringLiteral("DE"), QStringLiteral("123456789"), "1000");
    change.After = change.Before;
    change.After.Amount = Currency::FromString(QStringLiteral("1500"));
    change.After.Triangular = true;
    TVatUeCorrectionLine added;
    added.Section = TVatUeSection::vusCallOff;
    // HasBefore stays unset, which marks an added item: its "before" cell must be empty, while the
    // changed line above fills both.
    added.HasAfter = true;
    added.After = PrintItem(TVatUeSection::vusCallOff, QStringLiteral("NL"), QStringLiteral("123456789B01"));
    d.Corrections = {change, added};

    const TPrintDocument doc = VatUePrintDocument(d, TVatUeFile());
    EXPECT_EQ(doc.Title, QStringLiteral("Korekta informacji podsumowującej VAT-UEK(5)"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa - grudzień 2025"));
    const TPrintSection& s = doc.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Pozycje korekty"));
    EXPECT_EQ(Pair(s, QStringLiteral("Podatnik")), QStringLiteral("Jan Kowalski"));
    ASSERT_EQ(s.Columns.size(), 4);
    ASSERT_EQ(s.Rows.size(), 2);
    EXPECT_EQ(s.Rows[0].Cells, (QStringList{"C", change.Caption(), "DE 123456789, 1 000 zł", "DE 123456789, 1 500 zł, transakcja trójstronna"}));
    EXPECT_EQ(s.Rows[1].Cells, (QStringList{"F", added.Caption(), "", "NL 123456789B01, - zł"}));
    EXPECT_FALSE(s.Rows[0].Bold || s.Rows[1].Bold);
}

TEST(VatUePrintsTest, StoredFileIsReadBackWithTheCompanyAsTaxpayer)
{
    TVatUeDocument d = PrintDoc(2025, 3);
    d.Taxpayer.Nip = QStringLiteral("5260250274");
    d.Items = {PrintItem(TVatUeSection::vusService, QStringLiteral("AT"), QStringLiteral("U12345678"), "800")};
    TVatUeFile file;
    file.Id = 3;
    file.FileName = QStringLiteral("f.xml");
    // The XML carries NIP 5260250274 and the company passed below has 5265877635. The print must
    // show the latter, while the period and the rows still come from the XML.
    file.Xml = TVatUeXml::Build(d);
    TCompany other = d.Taxpayer;
    other.Nip = QStringLiteral("5265877635");
    const TPrintSection s = VatUeFilePrintDocument(file, other).Sections[0];
    EXPECT_EQ(Pair(s, QStringLiteral("NIP")), QStringLiteral("5265877635"));
    EXPECT_EQ(Pair(s, QStringLiteral("Okres")), QStringLiteral("2025.03"));
    EXPECT_EQ(Pair(s, QStringLiteral("Plik")), QStringLiteral("f.xml"));
    ASSERT_GE(s.Rows.size(), 1);
    EXPECT_EQ(s.Rows[0].Cells.mid(0, 4), (QStringList{"E", "AT", "U12345678", "800"}));

    // Well-formed XML that is no VAT-UE document must raise an error instead of giving an empty
    // print.
    file.Xml = QStringLiteral("<a/>");
    EXPECT_THROW(VatUeFilePrintDocument(file, other), EVatUeXmlError);
    TVatUeDocument noMonth = d;
    noMonth.Month = 0;
    EXPECT_THROW(VatUePrintDocument(noMonth, TVatUeFile()), EVatUeError);
}
