// The e-ZLA record's text rules and the merging of several readings of one certificate.

#include "payroll/import/uEzla.h"

#include <gtest/gtest.h>

namespace {

// Checks how loose text from e-ZLA sources becomes a certificate record and how several readings
// of one certificate become a single record. The first test runs the text helpers on tables of
// input and expected result, then the record's own methods. The second builds variants of one
// certificate, merges them and checks which reading supplies a given field. The merge relies on
// the key rules of the first test, because its variants write the series and number differently.
TEST(EzlaTest, DatesStatusesKeysAndTexts)
{
    // Valid and Date are separate because blank text is accepted and yields 0, meaning no date,
    // while a malformed or impossible date is refused. Date is not compared for refused rows.
    const struct {
        const char* Text;
        bool Valid;
        TDateTime Date;
    } dates[] = {
        {"2024-03-05", true, EncodeDate(2024, 3, 5)},      {"2024-3-5", true, EncodeDate(2024, 3, 5)},
        {"2024-03-05T00:00:00", true, EncodeDate(2024, 3, 5)}, {"5.3.2024", true, EncodeDate(2024, 3, 5)},
        {" ", true, 0},                                     {"", true, 0},
        {"05-03-2024", false, 0},                           {"2024-02-30", false, 0},
        {"5.3.24", false, 0},                               {"5.3.2024 r.", false, 0},
    };
    for (const auto& d : dates) {
        // No row expects -1, so a parser that accepted blank text without writing the date would
        // fail here.
        TDateTime date = -1;
        EXPECT_EQ(TryParseEzlaDate(QString::fromLatin1(d.Text), date), d.Valid) << d.Text;
        if (d.Valid) {
            EXPECT_EQ(date, d.Date) << d.Text;
        }
    }
    TEzlaDocument doc;
    // Month 13 leaves DateTo at 0 and puts the trimmed text and the field's description into
    // Problem. The good date read next into the same record must add nothing to it.
    EzlaReadDate(doc, doc.DateTo, QStringLiteral(" 2025-13-05 "), QString::fromUtf8("koniec niezdolności"));
    EzlaReadDate(doc, doc.DateFrom, QStringLiteral("2025-03-01"), QString::fromUtf8("początek niezdolności"));
    EXPECT_EQ(doc.DateTo, 0);
    EXPECT_EQ(doc.DateFrom, EncodeDate(2025, 3, 1));
    EXPECT_EQ(doc.Problem, QString::fromUtf8("nieprawidłowa data „2025-13-05” (koniec niezdolności)"));

    // Several rows contain words of two statuses: "nieuzasadnione" includes "uzasadnione", and
    // "Wystawione, potem anulowane" names both issue and cancellation. The negated form and the
    // cancellation must win.
    const struct {
        const char* Text;
        TEzlaStatus Status;
    } statuses[] = {
        {"", esNone},
        {"Wystawione", esIssued},
        {"wystawione wstecznie - nieuzasadnione", esBackdatedUnjustified},
        {"Wsteczne (do wyjaśnienia)", esBackdatedPending},
        {"Wsteczne - uzasadnione", esBackdatedJustified},
        {"wsteczne nie uzasadnione", esBackdatedUnjustified},
        {"Zaświadczenie archiwalne", esIssued},
        {"Wystawione, potem anulowane", esCancelled},
        {"Skorygowane ZLA/K", esCorrected},
        {"coś innego", esOther},
    };
    for (const auto& s : statuses)
        EXPECT_EQ(EzlaStatusOf(QString::fromUtf8(s.Text)), s.Status) << s.Text;
    EXPECT_EQ(EzlaStatusText(esBackdatedPending), QString::fromUtf8("Wsteczne - do wyjaśnienia"));

    // The key joins upper-case letters to the digits without leading zeros, so 0123456 and 123456
    // meet as ZA123456. A number of zeros alone keeps one zero.
    EXPECT_EQ(EzlaDocumentKey(QStringLiteral("ZA 0123456")), QStringLiteral("ZA123456"));
    EXPECT_EQ(EzlaDocumentKey(QStringLiteral("za 123456")), QStringLiteral("ZA123456"));
    EXPECT_EQ(EzlaDocumentKey(QStringLiteral("ZA 000")), QStringLiteral("ZA0"));
    EXPECT_EQ(EzlaDocumentKey(QStringLiteral("ZA")), QString()) << "letters only: no key, never merged";
    EXPECT_EQ(EzlaNormalizeText(QString::fromUtf8("  Data początku niezdolności ")), QStringLiteral("data poczatku niezdolnosci"));
    EXPECT_EQ(EzlaNormalizeText(QStringLiteral("data_poczatku - niezdolnosci")), QStringLiteral("data poczatku niezdolnosci"));
    // Unicode does not decompose Ł into L and a mark, so stripping accents alone would not give
    // this result.
    EXPECT_EQ(EzlaNormalizeText(QString::fromUtf8("ŻÓŁW")), QStringLiteral("zolw"));
    // Codes come out upper-case, sorted and without repeats.
    EXPECT_EQ(EzlaLetterCodes(QStringLiteral("b, a, b")), QStringLiteral("AB"));
    EXPECT_EQ(EzlaKinship(QStringLiteral("kod 2")), 2);
    // A two-digit number gives 0 rather than its first or last digit.
    EXPECT_EQ(EzlaKinship(QStringLiteral("12")), 0);
    EXPECT_TRUE(EzlaIsYes(QStringLiteral(" TAK ")) && EzlaIsYes(QStringLiteral("x")) && !EzlaIsYes(QStringLiteral("nie")));
    // Empty text counts as a no.
    EXPECT_TRUE(EzlaIsNo(QString()) && EzlaIsNo(QStringLiteral("N")) && !EzlaIsNo(QStringLiteral("tak")));

    TEzlaDocument d;
    d.Series = QStringLiteral(" za ");
    d.Number = QStringLiteral("0123456 ");
    d.LastName = QStringLiteral("Nowak ");
    d.FirstName = QStringLiteral(" Anna");
    d.Codes = QStringLiteral("BD");
    // The displayed number is trimmed and its series upper-cased, but the leading zero stays; only
    // the key drops it.
    EXPECT_EQ(d.DisplayNumber(), QStringLiteral("ZA 0123456"));
    EXPECT_EQ(d.FullName(), QStringLiteral("Nowak Anna"));
    EXPECT_EQ(d.Key(), QStringLiteral("ZA123456"));
    EXPECT_TRUE(d.HasCode(u'b'));
    EXPECT_FALSE(d.HasCode(u'a'));
    EXPECT_FALSE(d.IsCare());
    // The codes B and D did not make this a care certificate; a birth date here is enough.
    d.CareBirthDate = EncodeDate(2019, 1, 1);
    EXPECT_TRUE(d.IsCare());
    d.AddProblem(QStringLiteral("a"));
    d.AddProblem(QStringLiteral("b"));
    EXPECT_EQ(d.Problem, QStringLiteral("a; b"));
}

TEST(EzlaTest, ReadingsOfOneCertificateMerge)
{
    TEzlaDocument listed; // from the CSV list: no names, codes B
    listed.Series = QStringLiteral("ZA");
    listed.Number = QStringLiteral("0123456");
    listed.DateFrom = EncodeDate(2025, 3, 3);
    listed.DateTo = EncodeDate(2025, 3, 7);
    listed.Codes = QStringLiteral("B");
    listed.Status = esIssued;
    listed.StatusText = QStringLiteral("Wystawione");
    listed.Source = QStringLiteral("lista.csv");
    // The copy keeps the dates of the list entry, and its number loses the leading zero, so the
    // two can meet only through the normalized key.
    TEzlaDocument form = listed; // the certificate itself: names, codes A, no status
    form.Number = QStringLiteral("123456");
    form.FirstName = QStringLiteral("Anna");
    form.LastName = QStringLiteral("Nowak");
    form.Pesel = QStringLiteral("85031510002");
    form.Codes = QStringLiteral("A");
    form.Status = esNone;
    form.StatusText.clear();
    form.Source = QStringLiteral("zla.xml");
    TEzlaDocument end; // a ZLA/K of the same certificate
    // This flag keeps the record apart from the certificate, although both have the key ZA123456.
    end.IsEnd = true;
    end.Series = QStringLiteral("za");
    end.Number = QStringLiteral("123456");
    end.DateTo = EncodeDate(2025, 3, 6);
    TEzlaDocument earlierEnd = end;
    earlierEnd.DateTo = EncodeDate(2025, 3, 5);
    // It differs from form only in Problem, so nothing else can explain its staying separate.
    TEzlaDocument damaged = form;
    damaged.Problem = QStringLiteral("brak okresu niezdolności");
    // It has no dates, so the end date checked after the merge must come from the other reading.
    TEzlaDocument cancelled;
    cancelled.Series = QStringLiteral("ZA");
    cancelled.Number = QStringLiteral("123456");
    cancelled.Status = esCancelled;
    cancelled.StatusText = QStringLiteral("Anulowane (ZUS AZLA)");

    // Five readings give three records in order of first appearance: listed with form, end with
    // earlierEnd, then damaged alone.
    const TEzlaDocuments merged = MergeEzlaDocuments({listed, end, form, damaged, earlierEnd});
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged[0].FullName(), QStringLiteral("Nowak Anna"));
    EXPECT_EQ(merged[0].Pesel, QStringLiteral("85031510002"));
    // Codes are united, B from the list and A from the form, whereas the status and source stay
    // with the first reading.
    EXPECT_EQ(merged[0].Codes, QStringLiteral("AB"));
    EXPECT_EQ(merged[0].Status, esIssued) << "the first status stays";
    EXPECT_EQ(merged[0].Source, QStringLiteral("lista.csv"));
    EXPECT_EQ(merged[0].Number, QStringLiteral("0123456"));
    EXPECT_TRUE(merged[1].IsEnd);
    EXPECT_EQ(merged[1].DateTo, EncodeDate(2025, 3, 5)) << "two ZLA/K keep the earlier end";
    EXPECT_EQ(merged[2].Problem, QStringLiteral("brak okresu niezdolności")) << "a document with a problem is never merged";

    const TEzlaDocuments withCancellation = MergeEzlaDocuments({listed, cancelled});
    ASSERT_EQ(withCancellation.size(), 1);
    // Cancellation is the exception to the first status staying: it replaces esIssued along with
    // its text.
    EXPECT_EQ(withCancellation[0].Status, esCancelled);
    EXPECT_EQ(withCancellation[0].StatusText, QStringLiteral("Anulowane (ZUS AZLA)"));
    EXPECT_EQ(withCancellation[0].DateTo, EncodeDate(2025, 3, 7));
}

} // namespace
