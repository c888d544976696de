/*
 * Tests the record of a JPK file and its ordered list of key and value pairs, using neither a
 * database nor XML. Values are set and read through helpers that ignore the case of keys, and the
 * list is turned into JSON and back by the record itself, which JsonOf and LoadJson wrap for the
 * tests. The remaining tests cover the numeric codes, the captions and submission flags, and the
 * list of issues.
 */
#include "ledger/statements/uKrJpk.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

Currency JpkAmount(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Writes through a temporary record, because the conversion belongs to TKrJpkFile and not to the
// list.
QString JsonOf(const TKrJpkValues& AValues)
{
    TKrJpkFile f;
    f.Data = AValues;
    return f.DataJson();
}

// The counterpart of JsonOf. An EKrJpkError from unreadable text passes through to the caller.
TKrJpkValues LoadJson(const QString& AText)
{
    TKrJpkFile f;
    f.LoadDataJson(AText);
    return f.Data;
}

} // namespace

TEST(KrJpkTest, AmountsAreRoundedToTheGroszWithAPoint)
{
    // Halves round away from zero: 1234.565 gives 1234.57 and -0.005 gives -0.01. An amount that
    // rounds to zero loses its sign, so -0.004 is 0.00 and not -0.00.
    const struct {
        const char* Amount;
        const char* Text;
    } cases[] = {{"0", "0.00"}, {"1234.565", "1234.57"}, {"-0.005", "-0.01"}, {"-0.004", "0.00"}, {"1234567.8", "1234567.80"}};
    for (const auto& c : cases) {
        TKrJpkValues values;
        KrJpkSetAmount(values, QStringLiteral("RPD.K_1"), JpkAmount(c.Amount));
        EXPECT_EQ(KrJpkGetValue(values, QStringLiteral("RPD.K_1")), QString::fromLatin1(c.Text)) << c.Amount;
    }
}

TEST(KrJpkTest, AnAmountIsReadOnlyInTheInvariantForm)
{
    // Text that is not in the plain form with a point reads as zero and raises nothing: a decimal
    // comma, letters and a space between thousands all do so, as does an absent key. The first
    // lookup uses a capital A to show that case is ignored.
    TKrJpkValues values{{QStringLiteral("a"), QStringLiteral("12.50")}, {QStringLiteral("b"), QStringLiteral("1,5")},
                        {QStringLiteral("c"), QStringLiteral("abc")},   {QStringLiteral("d"), QStringLiteral("-3")},
                        {QStringLiteral("e"), QStringLiteral("1 000.00")}};
    EXPECT_EQ(KrJpkGetAmount(values, QStringLiteral("A")), JpkAmount("12.5"));
    EXPECT_EQ(KrJpkGetAmount(values, QStringLiteral("b")), Currency());
    EXPECT_EQ(KrJpkGetAmount(values, QStringLiteral("c")), Currency());
    EXPECT_EQ(KrJpkGetAmount(values, QStringLiteral("d")), JpkAmount("-3"));
    EXPECT_EQ(KrJpkGetAmount(values, QStringLiteral("e")), Currency());
    EXPECT_EQ(KrJpkGetAmount(values, QStringLiteral("absent")), Currency());
}

TEST(KrJpkTest, SettingAValueKeepsTheFirstSpellingAndAnEmptyValueRemovesIt)
{
    TKrJpkValues values;
    KrJpkSetValue(values, QStringLiteral("Podmiot.Nazwa"), QStringLiteral("Alfa"));
    KrJpkSetValue(values, QStringLiteral("Naglowek.KodUrzedu"), QStringLiteral("1471"));
    // Matches the first pair without regard to case, so only its value changes; the key's spelling
    // and its place in the list remain.
    KrJpkSetValue(values, QStringLiteral("PODMIOT.NAZWA"), QStringLiteral("Beta"));
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values[0].Key, QStringLiteral("Podmiot.Nazwa"));
    EXPECT_EQ(values[0].Value, QStringLiteral("Beta"));
    // Setting an empty value for an unknown key adds no pair, so the list never gains an empty
    // entry this way.
    KrJpkSetValue(values, QStringLiteral("absent"), QString());
    EXPECT_EQ(values.size(), 2);
    KrJpkSetValue(values, QStringLiteral("podmiot.nazwa"), QString());
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].Key, QStringLiteral("Naglowek.KodUrzedu"));
}

TEST(KrJpkTest, TheSubjectIsThePodmiotAndNaglowekPairsInTheirOrder)
{
    // The dot belongs to the prefix, so Podmiotowy is left out, while the lower-case naglowek is
    // accepted. The pairs keep their order and spelling.
    const TKrJpkValues values{{QStringLiteral("RPD.K_1"), QStringLiteral("1.00")},
                              {QStringLiteral("naglowek.KodUrzedu"), QStringLiteral("1471")},
                              {QStringLiteral("Podmiotowy"), QStringLiteral("x")},
                              {QStringLiteral("Podmiot.NIP"), QStringLiteral("5260250274")}};
    const TKrJpkValues subject = KrJpkSubjectValues(values);
    ASSERT_EQ(subject.size(), 2);
    EXPECT_EQ(subject[0].Key, QStringLiteral("naglowek.KodUrzedu"));
    EXPECT_EQ(subject[1].Key, QStringLiteral("Podmiot.NIP"));
}

TEST(KrJpkTest, TheDataIsStoredAsAsciiJsonAndReadBackUnchanged)
{
    const TKrJpkValues polish{{QStringLiteral("Podmiot.Nazwa"), QString::fromUtf8("Zakład Łódź")}};
    const QString json = JsonOf(polish);
    EXPECT_EQ(json, QStringLiteral("{\"Podmiot.Nazwa\":\"Zak\\u0142ad \\u0141\\u00F3d\\u017A\"}"));
    const TKrJpkValues back = LoadJson(json);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].Value, QString::fromUtf8("Zakład Łódź"));

    const TKrJpkValues controls{{QStringLiteral("a"), QStringLiteral("x\t\"y\\\n") + QChar(0x01)}, {QStringLiteral("b"), QStringLiteral("2")}};
    EXPECT_EQ(JsonOf(controls), QStringLiteral("{\"a\":\"x\\t\\\"y\\\\\\n\\u0001\",\"b\":\"2\"}"));
    const TKrJpkValues again = LoadJson(JsonOf(controls));
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].Value, controls[0].Value);
    EXPECT_EQ(again[1].Key, QStringLiteral("b"));

    EXPECT_EQ(JsonOf({}), QStringLiteral("{}"));
}

TEST(KrJpkTest, ReadingKeepsTheOrderOfTheTextAndALaterKeyReplacesTheValue)
{
    // Seven members give four pairs. The empty value is dropped, Z overwrites the value of z in
    // z's place, and the number is kept as its text 12.5. The bracket inside the nested string
    // must not end the array early.
    const TKrJpkValues values =
        LoadJson(QStringLiteral(" { \"z\" : \"1\", \"a\":\"2\", \"empty\":\"\", \"n\": 12.5, \"Z\":\"3\", \"o\":{\"k\":[1,\"]\"]} } "));
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[0].Key, QStringLiteral("z"));
    EXPECT_EQ(values[0].Value, QStringLiteral("3"));
    EXPECT_EQ(values[1].Key, QStringLiteral("a"));
    EXPECT_EQ(values[2].Key, QStringLiteral("n"));
    EXPECT_EQ(values[2].Value, QStringLiteral("12.5"));
    EXPECT_EQ(values[3].Key, QStringLiteral("o"));
}

TEST(KrJpkTest, StoredDataThatIsNoObjectFailsTheRead)
{
    const QString error = QStringLiteral("Niepoprawne dane pliku JPK w bazie (JSON).");
    // An array, plain words, a bare string and a cut-off object all end in the same message: only
    // a complete object is accepted.
    for (const QString& text : {QStringLiteral("[1]"), QStringLiteral("nie JSON"), QStringLiteral("\"tekst\""), QStringLiteral("{\"a\":")})
        EXPECT_EQ(MessageOf<EKrJpkError>([&] { LoadJson(text); }), error) << text.toStdString();
    // Blank text is not an error and means no data.
    EXPECT_TRUE(LoadJson(QStringLiteral("  \n ")).isEmpty());
    TKrJpkFile f;
    // Filled beforehand to show that loading replaces the old pairs and does not merge with them.
    f.Data = {{QStringLiteral("a"), QStringLiteral("b")}};
    f.LoadDataJson(QString());
    EXPECT_TRUE(f.Data.isEmpty());
}

TEST(KrJpkTest, CodesOutsideTheirRangeRaiseTheUnitsMessages)
{
    // Codes 1 to 4 must survive the trip to a state and back; 0 and 5, just outside, raise an
    // error that names the code.
    for (int code = 1; code <= 4; ++code)
        EXPECT_EQ(KrJpkStateCode(KrJpkStateFromCode(code)), code);
    EXPECT_EQ(MessageOf<EKrJpkError>([] { KrJpkStateFromCode(5); }), QStringLiteral("Nieznany kod stanu pliku JPK: 5."));
    EXPECT_EQ(MessageOf<EKrJpkError>([] { KrJpkStateFromCode(0); }), QStringLiteral("Nieznany kod stanu pliku JPK: 0."));
    EXPECT_EQ(MessageOf<EKrJpkError>([] { KrJpkPurposeFromCode(3); }), QString::fromUtf8("Nieznany cel złożenia pliku JPK: 3."));
    EXPECT_EQ(KrJpkPurposeFromCode(2), kjpCorrection);
    EXPECT_EQ(KrJpkStateText(kjsAccepted), QString::fromUtf8("Przyjęty (UPO)"));
}

TEST(KrJpkTest, TheRecordsCaptionAndSubmissionFlags)
{
    // No structure is set, so the caption shows the default, JPK_KR_PD.
    TKrJpkFile f;
    f.Purpose = kjpCorrection;
    EXPECT_EQ(f.Caption(), QStringLiteral("JPK_KR_PD - korekta"));
    f.Structure = QStringLiteral("JPK_ST_KR");
    f.Purpose = kjpFiling;
    EXPECT_EQ(f.Caption(), QString::fromUtf8("JPK_ST_KR - złożenie"));

    // A rejected file does not count as submitted, but is still a test submission if it went
    // through the test gateway. A file only created is neither, whatever its gateway says.
    const struct {
        TKrJpkState State;
        TKrGateway Gateway;
        bool Submitted;
        bool Test;
    } cases[] = {{kjsCreated, kgwTest, false, false},   {kjsSent, kgwTest, true, true},       {kjsAccepted, kgwProduction, true, false},
                 {kjsRejected, kgwTest, false, true},   {kjsRejected, kgwProduction, false, false}};
    for (const auto& c : cases) {
        f.State = c.State;
        f.Gateway = c.Gateway;
        EXPECT_EQ(f.IsSubmitted(), c.Submitted) << static_cast<int>(c.State);
        EXPECT_EQ(f.IsTestSubmission(), c.Test) << static_cast<int>(c.State);
    }

    // The times of day are cut off, 23:00 included, so the period consists of whole days.
    const TKrJpkFile n = TKrJpkFile::New(3, 8, EncodeDateTime(2025, 1, 1, 10, 0, 0, 0), EncodeDateTime(2025, 12, 31, 23, 0, 0, 0));
    EXPECT_EQ(n.Structure, QStringLiteral("JPK_KR_PD"));
    EXPECT_EQ(n.DateFrom, EncodeDate(2025, 1, 1));
    EXPECT_EQ(n.DateTo, EncodeDate(2025, 12, 31));
    EXPECT_EQ(n.State, kjsCreated);
}

// Warnings do not count as errors, and both kinds stay in the order they were added, so the lists
// of kinds and texts match index by index.
TEST(KrJpkTest, IssuesAreCountedAndShownAsKindAndText)
{
    TKrJpkIssues issues;
    EXPECT_TRUE(KrJpkIssueKinds(issues).isEmpty());
    KrJpkAddWarning(issues, QStringLiteral("w"));
    EXPECT_FALSE(KrJpkHasErrors(issues));
    KrJpkAddError(issues, QStringLiteral("e"));
    EXPECT_EQ(KrJpkErrorCount(issues), 1);
    EXPECT_EQ(KrJpkIssueKinds(issues), (QStringList{QStringLiteral("Uwaga"), QString::fromUtf8("Błąd")}));
    EXPECT_EQ(KrJpkIssueTexts(issues), (QStringList{QStringLiteral("w"), QStringLiteral("e")}));
}
