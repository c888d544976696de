// The working printout of a CIT-8 return: header pairs, the address, the sending data and one table per
// part holding values, with the bold rows of values typed by hand explained under every table.

#include "ledger/cit/uKrCit8Print.h"
#include "KrCit8SampleReturn.h"

#include <gtest/gtest.h>

namespace {

// Each call builds a fresh return, so a test may change its copy freely. The three positions set
// here fall into exactly two parts, the main form and CIT-8/O, which is what the section counts
// below rest on.
TKrCit8Return PrintedReturn()
{
    TKrCit8Return r = KrCit8SampleReturn();
    SetKrCit8Sample(r, "Naglowek.KodUrzedu", "1471");
    SetKrCit8Sample(r, "P_148", "12345");
    SetKrCit8Sample(r, "P_259", "2345");
    // The prefix before the dot puts the value in the schedule. A key without a prefix, such as
    // P_148, belongs to the main form.
    SetKrCit8Sample(r, "CIT-8/O.P_179", "2025-06-30");
    return r;
}

// A caption that is not there gives the marker instead of an empty text, so a missing pair cannot
// be mistaken for a pair with an empty value.
QString PairOf(const TPrintSection& ASection, const QString& ACaption)
{
    for (const TPrintPair& p : ASection.Pairs)
        if (p.Caption == ACaption)
            return p.Value;
    return QStringLiteral("<brak>");
}

// Keeps order and repeats, so comparing the whole list also catches a moved, doubled or extra
// pair.
QStringList CaptionsOf(const TPrintSection& ASection)
{
    QStringList captions;
    for (const TPrintPair& p : ASection.Pairs)
        captions << p.Caption;
    return captions;
}

} // namespace

TEST(KrCit8Print, ValuesOfAmountPositionsPrintAsAmounts)
{
    struct TCase {
        TKrCit8PositionKind Kind;
        const char* Stored;
        const char* Printed;
    };
    // Both amount kinds print with grouped thousands, a comma and two decimals, so a whole 1500
    // becomes 1 500,00. The same stored 1234.5 stays untouched as text, since the kind decides and
    // not the look of the value. An amount that cannot be read prints as stored, so nothing the
    // user entered disappears from the page.
    const TCase cases[] = {
        {c8kAmount, "1234.5", "1 234,50"}, {c8kWhole, "1500", "1 500,00"}, {c8kAmount, "0", "0,00"},
        {c8kAmount, "abc", "abc"},          {c8kAmount, "1 234,5", "1 234,5"}, // not an invariant decimal: as stored
        {c8kText, "1234.5", "1234.5"},      {c8kNumber, "1234", "1234"},      {c8kDate, "2025-12-31", "2025-12-31"},
    };
    for (const TCase& c : cases) {
        TKrCit8Position p{QStringLiteral("P_1"), c.Kind, QStringLiteral("x")};
        EXPECT_EQ(Cit8PrintValue(p, QString::fromUtf8(c.Stored)), QString::fromUtf8(c.Printed)) << c.Stored;
    }
}

TEST(KrCit8Print, AFilingNeverSentHasTheHeaderPairsWithoutTheSendingData)
{
    const TPrintDocument doc = Cit8PrintDocument(Form34(), PrintedReturn());
    EXPECT_EQ(doc.Validate(), QString());
    EXPECT_EQ(doc.Title, QStringLiteral("Zeznanie CIT-8 (34)"));
    EXPECT_EQ(doc.Subtitle, QStringLiteral("Alfa Sp. z o.o., NIP 5250000001, rok podatkowy 2025.01.01 - 2025.12.31"));
    EXPECT_FALSE(doc.Landscape);
    EXPECT_EQ(doc.Footer, QString::fromUtf8("Zeznanie CIT-8 - księgi rachunkowe"));
    const TPrintSection& head = doc.Sections.at(0);
    EXPECT_EQ(head.Title, QStringLiteral("Dane zeznania"));
    // The exact list also proves that an unsent return has no pair for the reference number or the
    // sending time.
    EXPECT_EQ(CaptionsOf(head),
              QStringList({QString::fromUtf8("Cel złożenia"), QString::fromUtf8("Wzór"), QStringLiteral("Rok podatkowy"),
                           QStringLiteral("Podatnik"), QStringLiteral("NIP"), QStringLiteral("Adres siedziby"),
                           QString::fromUtf8("Urząd skarbowy (kod)"), QStringLiteral("Stan"), QString::fromUtf8("Podatek należny (poz. 148)"),
                           QString::fromUtf8("Do zapłaty (poz. 259)"), QString::fromUtf8("Nadpłata (poz. 260)")}));
    EXPECT_EQ(PairOf(head, QString::fromUtf8("Cel złożenia")), QString::fromUtf8("Złożenie zeznania"));
    EXPECT_EQ(PairOf(head, QStringLiteral("Rok podatkowy")), QStringLiteral("2025.01.01 - 2025.12.31"));
    EXPECT_EQ(PairOf(head, QStringLiteral("Adres siedziby")), QString::fromUtf8("Długa 5, 00-950 Warszawa"));
    EXPECT_EQ(PairOf(head, QString::fromUtf8("Urząd skarbowy (kod)")), QStringLiteral("1471"));
    EXPECT_EQ(PairOf(head, QStringLiteral("Stan")), QStringLiteral("Robocze"));
    EXPECT_EQ(PairOf(head, QString::fromUtf8("Podatek należny (poz. 148)")), QStringLiteral("12 345,00"));
    EXPECT_EQ(PairOf(head, QString::fromUtf8("Do zapłaty (poz. 259)")), QStringLiteral("2 345,00"));
    // P_260 was never set, yet its pair is printed, with a zero amount instead of a blank.
    EXPECT_EQ(PairOf(head, QString::fromUtf8("Nadpłata (poz. 260)")), QStringLiteral("0,00"));
}

TEST(KrCit8Print, ASentCorrectionShowsItsReferenceAndTimeAndTheFlatAfterASlash)
{
    TKrCit8Return r = PrintedReturn();
    r.Purpose = c8pCorrection;
    r.State = c8sSent;
    r.Reference = QStringLiteral("a1b2c3");
    // A TDateTime counts days, with the time of day as the fraction, so adding the encoded time to
    // the date gives 14:05 on that day.
    r.SentAt = D(2026, 3, 10) + EncodeTime(14, 5, 0, 0);
    KrCit8SetValue(r.Values, QStringLiteral("Podmiot.NrLokalu"), QStringLiteral("12"));
    // The section is copied because the document is a temporary that ends with this statement; a
    // reference into its sections would dangle.
    const TPrintSection head = Cit8PrintDocument(Form34(), r).Sections.at(0);
    EXPECT_EQ(PairOf(head, QString::fromUtf8("Cel złożenia")), QStringLiteral("Korekta zeznania"));
    EXPECT_EQ(PairOf(head, QStringLiteral("Adres siedziby")), QString::fromUtf8("Długa 5/12, 00-950 Warszawa"));
    EXPECT_EQ(PairOf(head, QStringLiteral("Stan")), QString::fromUtf8("Wysłane"));
    const QStringList captions = CaptionsOf(head);
    const qsizetype state = captions.indexOf(QStringLiteral("Stan"));
    // Stops here if the caption is missing: an index of -1 would make the slice below start at 0
    // and compare the wrong pairs.
    ASSERT_GE(state, 0);
    EXPECT_EQ(captions.mid(state + 1, 2), QStringList({QStringLiteral("Numer referencyjny"), QString::fromUtf8("Wysłano")}));
    EXPECT_EQ(PairOf(head, QStringLiteral("Numer referencyjny")), QStringLiteral("a1b2c3"));
    EXPECT_EQ(PairOf(head, QString::fromUtf8("Wysłano")), QStringLiteral("2026.03.10 14:05"));

    // Without street or town the address keeps no stray blanks at its ends.
    TKrCit8Return bare = PrintedReturn();
    // Setting an empty text removes the value. What is left is the house number and the postal
    // code, so the address must come out as "5, 00-950" with the separator only between them.
    KrCit8SetValue(bare.Values, QStringLiteral("Podmiot.Ulica"), QString());
    KrCit8SetValue(bare.Values, QStringLiteral("Podmiot.Miejscowosc"), QString());
    EXPECT_EQ(PairOf(Cit8PrintDocument(Form34(), bare).Sections.at(0), QStringLiteral("Adres siedziby")), QStringLiteral("5, 00-950"));
}

TEST(KrCit8Print, OnlyPartsWithValuesGetATableAndTheManualNoteGoesUnderEachOfThem)
{
    const TKrCit8Form form = Form34();
    TKrCit8Return r = PrintedReturn();
    TPrintDocument doc = Cit8PrintDocument(form, r);
    // The header section, the main form and CIT-8/O. The assertion stops the test before the
    // indexed reads below could run past the end.
    ASSERT_EQ(doc.Sections.size(), 3);
    // This reference points into doc, so it must not be used once doc is assigned anew further
    // down.
    const TPrintSection& main = doc.Sections.at(1);
    EXPECT_EQ(main.Title, form.MainPart().Caption);
    ASSERT_EQ(main.Columns.size(), 3);
    EXPECT_EQ(main.Columns[0].Caption, QStringLiteral("Poz."));
    EXPECT_EQ(main.Columns[0].Width, 10);
    EXPECT_EQ(main.Columns[1].Caption, QStringLiteral("Opis"));
    EXPECT_EQ(main.Columns[1].Width, 70);
    EXPECT_EQ(main.Columns[2].Caption, QString::fromUtf8("Wartość"));
    EXPECT_EQ(main.Columns[2].Width, 20);
    EXPECT_EQ(main.Columns[2].Align, TPrintAlign::paRight);
    // Form order, not the order the values were set in.
    ASSERT_EQ(main.Rows.size(), 2);
    EXPECT_EQ(main.Rows[0].Cells, QStringList({QStringLiteral("148"), QString::fromUtf8("Podatek należny po odliczeniach za rok podatkowy wskazany w poz. 4 i 5"),
                                               QStringLiteral("12 345,00")}));
    EXPECT_EQ(main.Rows[1].Cells.at(0), QStringLiteral("259"));
    EXPECT_FALSE(main.Rows[0].Bold);
    EXPECT_EQ(main.Notes, QString()) << "no value typed by hand, no note";
    EXPECT_EQ(doc.Sections.at(2).Title, form.Part(QStringLiteral("CIT-8/O")).Caption);
    EXPECT_EQ(doc.Sections.at(2).Rows[0].Cells, QStringList({QStringLiteral("179"), QString::fromUtf8("Data decyzji Ministra Finansów"),
                                                             QStringLiteral("2025-06-30")}));

    // A justification typed by hand: its own table appears, bold, and the note stands under the main part too.
    r.SetManualValue(QStringLiteral("ORD-ZU.P_13"), QString::fromUtf8("Błąd w kosztach."));
    doc = Cit8PrintDocument(form, r);
    ASSERT_EQ(doc.Sections.size(), 4);
    const QString note = QString::fromUtf8("Wiersze pogrubione - wartości wpisane ręcznie.");
    // Starts at 1 because section 0 is the header, which has pairs and no table. One manual value
    // anywhere puts the note under all three tables, including the two without a bold row.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(doc.Sections.at(i).Notes, note) << doc.Sections.at(i).Title.toStdString();
    const TPrintSection& ordZu = doc.Sections.at(3);
    EXPECT_EQ(ordZu.Title, form.Part(QStringLiteral("ORD-ZU")).Caption);
    ASSERT_EQ(ordZu.Rows.size(), 1);
    EXPECT_TRUE(ordZu.Rows[0].Bold);
    EXPECT_EQ(ordZu.Rows[0].Cells.at(2), QString::fromUtf8("Błąd w kosztach."));
    // Bold is decided row by row: P_148 carries no manual mark. The section is fetched again from
    // the rebuilt document.
    EXPECT_FALSE(doc.Sections.at(1).Rows[0].Bold);
    EXPECT_EQ(doc.Validate(), QString());
}
