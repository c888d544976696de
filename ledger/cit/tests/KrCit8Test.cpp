/*
 * Checks the CIT-8 return from the choice of a form to the stored text. A form is found by date or
 * name and lists parts with their positions; typed text is parsed into an invariant form with a
 * decimal point and ISO dates, kept under string keys, and written to and read from JSON together
 * with the manual marks. Bad typed input comes back as false with a message, while bad codes,
 * parts, table cells or JSON throw EKrCit8Error, whose text MessageOf hands back. Messages are
 * compared whole, so a change of wording fails here too.
 */
#include "ledger/cit/uKrCit8.h"
#include "platform/testing/MessageOf.h"
#include "platform/rtl/Format.h"
#include "CitTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns
// one. After a failed lookup the caller goes on with whatever f holds.
TKrCit8Form FormOf(const char* AName)
{
    TKrCit8Form f;
    EXPECT_TRUE(KrCit8FormByName(QString::fromLatin1(AName), f));
    return f;
}

} // namespace

TEST(KrCit8Templates, ChosenByTheTaxYearsFirstDay)
{
    struct TCase {
        TDateTime Day;
        const char* Form; // nullptr: none
    };
    // Only the first day counts: a year starting on 2025-07-01 keeps form 34 although it may run
    // into 2026. The added 0.5 is noon of the last day, which must not slip into the next form.
    // The newest form has no end date, so 2031 still finds it, while a day before the first form
    // finds none.
    const TCase cases[] = {
        {D(2025, 1, 1), "CIT-8 (34)"}, {D(2025, 7, 1), "CIT-8 (34)"}, {D(2025, 12, 31) + 0.5, "CIT-8 (34)"},
        {D(2026, 1, 1), "CIT-8 (35)"}, {D(2031, 5, 1), "CIT-8 (35)"}, {D(2024, 12, 1), nullptr},
    };
    for (const TCase& c : cases) {
        TKrCit8Form f;
        const bool found = KrCit8FormForDate(c.Day, f);
        EXPECT_EQ(found, c.Form != nullptr) << KrCit8DateText(c.Day).toStdString();
        if (c.Form) {
            EXPECT_EQ(f.Name, QString::fromLatin1(c.Form));
        }
    }
    EXPECT_EQ(KrCit8NoFormText(D(2024, 12, 1)),
              QString::fromUtf8("Brak wzoru zeznania CIT-8 dla roku podatkowego od 2024-12-01 - program obsługuje wzory "
                                "dla lat podatkowych od 2025 r."));
    // The name is matched without regard to case. A form with an end date shows both days, the
    // open one only its start.
    EXPECT_EQ(FormOf("cit-8 (34)").PeriodCaption(), QStringLiteral("od 2025-01-01 do 2025-12-31"));
    EXPECT_EQ(FormOf("CIT-8 (35)").PeriodCaption(), QStringLiteral("od 2026-01-01"));
    EXPECT_EQ(KrCit8Forms().size(), 2);
}

TEST(KrCit8Templates, PartsAndPositionsOfBothVersions)
{
    struct TCount {
        const char* Code;
        int V34, V35;
    };
    // Form 35 has six more positions in the main part, 315 against 309, and the same number in the
    // others. A position added to or dropped from a template must be reflected here.
    const TCount counts[] = {{"CIT-8", 309, 315}, {"CIT/M", 16, 16}, {"CIT-8/O", 192, 192}, {"CIT/BR", 87, 87}, {"ORD-ZU", 1, 1}};
    const TKrCit8Form f34 = FormOf("CIT-8 (34)");
    const TKrCit8Form f35 = FormOf("CIT-8 (35)");
    ASSERT_EQ(f34.Parts.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(f34.Parts[i].Code, QString::fromLatin1(counts[i].Code));
        EXPECT_EQ(f34.Parts[i].Positions.size(), counts[i].V34) << counts[i].Code;
        EXPECT_EQ(f35.Parts[i].Positions.size(), counts[i].V35) << counts[i].Code;
        // The set swallows repeats, so its size equals the list's only if no name occurs twice.
        // Across parts a name may repeat, P_153 for one, which is why schedule keys carry the
        // part's code.
        QSet<QString> names; // a name once per part
        for (const TKrCit8Position& p : f34.Parts[i].Positions)
            names.insert(p.Name);
        EXPECT_EQ(names.size(), f34.Parts[i].Positions.size()) << counts[i].Code;
    }
    const TKrCit8Part& main = f34.MainPart();
    EXPECT_EQ(main.Namespace, QStringLiteral("http://crd.gov.pl/wzor/2026/01/07/14112/"));
    EXPECT_EQ(main.SystemCode, QStringLiteral("CIT-8 (34)"));
    EXPECT_EQ(f35.MainPart().Namespace, QStringLiteral("http://crd.gov.pl/wzor/2026/10/16/14409/"));
    EXPECT_EQ(f34.Part(QStringLiteral("cit-8/o")).SystemCode, QStringLiteral("CIT8/O (20)"));
    EXPECT_EQ(f34.Part(QStringLiteral("CIT-8/O")).FormCode, QStringLiteral("CIT-8/O"));
    EXPECT_EQ(f35.Part(QStringLiteral("CIT/BR")).SchemaVersion, QStringLiteral("3-0E"));
    EXPECT_EQ(f34.Part(QStringLiteral("CIT/BR")).Flag, QStringLiteral("P_42"));
    EXPECT_FALSE(f34.Part(QStringLiteral("ORD-ZU")).HasPeriod);
    EXPECT_EQ(f34.EtdNamespace, QStringLiteral("http://crd.gov.pl/xml/schematy/dziedzinowe/mf/2022/09/13/eD/DefinicjeTypy/"));
    EXPECT_EQ(f34.SchemaDir, QStringLiteral("CIT-8_34"));
    EXPECT_EQ(MessageOf<EKrCit8Error>([&] { f34.Part(QStringLiteral("CIT/XX")); }),
              QString::fromUtf8("Wzór CIT-8 (34) nie ma części CIT/XX."));
    // A default form has no parts, so the main part cannot be returned by reference and the call
    // throws.
    EXPECT_EQ(MessageOf<EKrCit8Error>([] { TKrCit8Form().MainPart(); }),
              QString::fromUtf8("Wzór zeznania CIT-8 bez formularza głównego."));

    // schema order where it is not numeric, the kinds, and the form's own texts
    const TKrCit8Positions& p = main.Positions;
    // Index plus one equal to the other index means direct neighbours, here P_80 just before P_79.
    // If both names were missing, the check would fail as well, since an index plus one never
    // equals itself.
    EXPECT_EQ(IndexOfKrCit8Position(p, QStringLiteral("P_80")) + 1, IndexOfKrCit8Position(p, QStringLiteral("P_79")));
    EXPECT_EQ(IndexOfKrCit8Position(p, QStringLiteral("P_261")) + 1, IndexOfKrCit8Position(p, QStringLiteral("P_267")));
    TKrCit8Position pos;
    // The same pos is filled by one lookup after another. ASSERT ends the test on a miss, so the
    // checks never read the result of the previous lookup.
    ASSERT_TRUE(f34.FindPosition(QStringLiteral("CIT-8"), QStringLiteral("p_148"), pos));
    EXPECT_EQ(pos.Kind, c8kWhole);
    EXPECT_EQ(pos.Caption, QString::fromUtf8("Podatek należny po odliczeniach za rok podatkowy wskazany w poz. 4 i 5"));
    ASSERT_TRUE(f34.FindPosition(QStringLiteral("CIT-8/O"), QStringLiteral("P_78"), pos));
    EXPECT_EQ(pos.Kind, c8kNumber);
    EXPECT_EQ(pos.Caption, QStringLiteral("Rok poniesienia straty"));
    ASSERT_TRUE(f34.FindPosition(QStringLiteral("CIT/BR"), QStringLiteral("P_9"), pos));
    EXPECT_EQ(pos.Kind, c8kDate);
    ASSERT_TRUE(f34.FindPosition(QStringLiteral("ORD-ZU"), QStringLiteral("P_13"), pos));
    EXPECT_EQ(pos.Caption, QString::fromUtf8("Treść uzasadnienia"));
    EXPECT_FALSE(f34.FindPosition(QStringLiteral("CIT-8"), QStringLiteral("P_140A"), pos));
    ASSERT_TRUE(f35.FindPosition(QStringLiteral("CIT-8"), QStringLiteral("P_140A"), pos));
    EXPECT_EQ(pos.Caption, QString::fromUtf8("Podstawa opodatkowania objęta inną stawką podatku (art. 19 ust. 1 pkt 3-4 "
                                             "lub art. 38aa-38ab ustawy)"));
    const TKrCit8Positions& p35 = f35.MainPart().Positions;
    EXPECT_EQ(IndexOfKrCit8Position(p35, QStringLiteral("P_142_2")) + 1, IndexOfKrCit8Position(p35, QStringLiteral("P_140A")));
    // The distance of two leaves exactly one position between P_144 and P_144B.
    EXPECT_EQ(IndexOfKrCit8Position(p35, QStringLiteral("P_144")) + 2, IndexOfKrCit8Position(p35, QStringLiteral("P_144B")));
    // a caption of form 35 not yet published keeps the position's name
    ASSERT_TRUE(f35.FindPosition(QStringLiteral("CIT-8"), QStringLiteral("P_144A"), pos));
    EXPECT_EQ(pos.Caption, QStringLiteral("P_144A"));
}

TEST(KrCit8Templates, MonthlyAdvanceTable)
{
    struct TCase {
        int Month, Column;
        const char* Key;
    };
    // The numbers run down the columns in blocks of six months by four columns, so a block takes
    // 24 numbers. The number is 151 + 24 * ((month - 1) / 6) + 6 * column + (month - 1) % 6. Month
    // 24, column 3 gives 151 + 72 + 18 + 5 = 246, and month 7, column 0 gives 151 + 24 = 175,
    // right after the first block's last cell, P_174.
    const TCase cases[] = {{1, 0, "P_151"}, {6, 3, "P_174"}, {7, 0, "P_175"}, {24, 3, "P_246"}, {24, 0, "P_228"}, {1, 3, "P_169"}};
    for (const TCase& c : cases)
        EXPECT_EQ(KrCit8AdvanceKey(c.Month, c.Column), QString::fromLatin1(c.Key));
    // Valid months are 1 to 24 and valid columns 0 to 3. Each pair lies one step outside a limit.
    for (auto [month, column] : {std::pair{25, 0}, std::pair{0, 0}, std::pair{1, 4}})
        EXPECT_EQ(MessageOf<EKrCit8Error>([m = month, c = column] { KrCit8AdvanceKey(m, c); }),
                  QString::fromUtf8("Niepoprawny miesiąc (%1) albo kolumna (%2) zaliczek CIT-8.").arg(month).arg(column));

    const TKrCit8Form f = FormOf("CIT-8 (34)");
    TKrCit8Position pos;
    ASSERT_TRUE(f.FindPosition(QStringLiteral("CIT-8"), QStringLiteral("P_246"), pos));
    // Row 24 is the table's total, so its caption has no month number.
    EXPECT_EQ(pos.Caption, QString::fromUtf8("Razem - zaliczka zapłacona"));
    ASSERT_TRUE(f.FindPosition(QStringLiteral("CIT-8"), QStringLiteral("P_151"), pos));
    EXPECT_EQ(pos.Caption, QString::fromUtf8("Miesiąc 1 roku podatkowego (kwartał: 3, 6, 9, 12...) - należna zaliczka"));
    ASSERT_TRUE(f.FindPosition(QStringLiteral("CIT-8"), QStringLiteral("P_186"), pos)); // month 12, column 1
    EXPECT_EQ(pos.Caption, QString::fromUtf8("Miesiąc 12 roku podatkowego (kwartał: 3, 6, 9, 12...) - należny podatek z art. 24b"));
    // the cells are listed row by row: month 1's four, then month 2's
    const TKrCit8Positions& p = f.MainPart().Positions;
    const int first = IndexOfKrCit8Position(p, QStringLiteral("P_151"));
    // The list follows the rows while the numbers follow the columns, so the neighbour of P_151 is
    // P_157, six higher, and P_152 comes only four places later.
    EXPECT_EQ(p[first + 1].Name, QStringLiteral("P_157"));
    EXPECT_EQ(p[first + 4].Name, QStringLiteral("P_152"));
    // schedules keep their table captions
    ASSERT_TRUE(f.FindPosition(QStringLiteral("CIT-8/O"), QStringLiteral("P_153"), pos));
    EXPECT_TRUE(pos.Caption.startsWith(QString::fromUtf8("Inne odliczenia niż wymienione")));
}

// Numbers must fit a signed 32-bit integer, so 2147483648, one above the maximum, is refused, and
// a leading zero is dropped. Dates are taken day first with dots or year first with dashes, single
// digits included, and come out as padded ISO dates; a day missing from the calendar, such as 31
// February, is refused.
TEST(KrCit8Values, TypedTextsChecked)
{
    struct TCase {
        TKrCit8PositionKind Kind;
        const char* Typed;
        const char* Value; // nullptr: refused
        const char* Error;
    };
    // Amounts may hold plain or no-break spaces and use a comma or a point, but not both: 1.234,56
    // is refused. Digits past the second decimal are accepted only when they are zeros, so 12.340
    // becomes 12.34, while 0,000001 is refused and not rounded away to nothing. Whole amounts
    // tolerate ,00 in the same way. Blank input is valid and gives an empty value, so a field can
    // be emptied.
    const TCase cases[] = {
        {c8kAmount, "1 234,5", "1234.50", ""},
        {c8kAmount, "1\u00a0234,56", "1234.56", ""},
        {c8kAmount, "1.234,56", nullptr, "„1.234,56” nie jest kwotą."},
        {c8kAmount, "abc", nullptr, "„abc” nie jest kwotą."},
        {c8kAmount, "-5", nullptr, "Kwota nie może być ujemna."},
        {c8kAmount, "12.345", nullptr, "Kwota z dokładnością do groszy."},
        {c8kAmount, "12.340", "12.34", ""},
        {c8kAmount, "0,000001", nullptr, "Kwota z dokładnością do groszy."},
        {c8kWhole, "100,00", "100", ""},
        {c8kWhole, "100,50", nullptr, "Pozycja w pełnych złotych - bez groszy."},
        {c8kAmount, "  ", "", ""},
        {c8kChoice, "01", "1", ""},
        {c8kNumber, "-1", nullptr, "„-1” nie jest liczbą całkowitą nieujemną."},
        {c8kNumber, "2147483648", nullptr, "„2147483648” nie jest liczbą całkowitą nieujemną."},
        {c8kDate, "05.03.2025", "2025-03-05", ""},
        {c8kDate, "2025-3-5", "2025-03-05", ""},
        {c8kDate, "31.02.2025", nullptr, "„31.02.2025” nie jest datą."},
        {c8kText, "  uwagi  ", "uwagi", ""},
    };
    for (const TCase& c : cases) {
        // Both texts start with a filler to prove that the parser writes each of them every time:
        // success clears the error and a refusal clears the value.
        QString value = QStringLiteral("x"), error = QStringLiteral("x");
        const bool ok = KrCit8ParseValue(c.Kind, QString::fromUtf8(c.Typed), value, error);
        EXPECT_EQ(ok, c.Value != nullptr) << c.Typed;
        EXPECT_EQ(value, c.Value ? QString::fromUtf8(c.Value) : QString()) << c.Typed;
        EXPECT_EQ(error, QString::fromUtf8(c.Error)) << c.Typed;
    }
    QString value, error;
    // The limit is inclusive: 3500 characters pass and 3501 do not.
    EXPECT_TRUE(KrCit8ParseValue(c8kText, QString(3500, u'a'), value, error));
    EXPECT_EQ(value.size(), 3500);
    EXPECT_FALSE(KrCit8ParseValue(c8kText, QString(3501, u'a'), value, error));
    EXPECT_EQ(error, QString::fromUtf8("Tekst może mieć najwyżej 3500 znaków."));
}

TEST(KrCit8Values, KeysAndStoredValues)
{
    EXPECT_EQ(KrCit8ValueKey(QStringLiteral("CIT-8"), QStringLiteral("P_8")), QStringLiteral("P_8"));
    // The part's code goes into the key as given, without fixing its case, so lookups by key have
    // to ignore case.
    EXPECT_EQ(KrCit8ValueKey(QStringLiteral("cit-8/o"), QStringLiteral("P_154")), QStringLiteral("cit-8/o.P_154"));
    QString code, name;
    EXPECT_TRUE(KrCit8SplitKey(QStringLiteral("CIT-8/O.P_154"), code, name));
    EXPECT_EQ(code, QStringLiteral("CIT-8/O"));
    EXPECT_EQ(name, QStringLiteral("P_154"));
    EXPECT_TRUE(KrCit8SplitKey(QStringLiteral("P_148"), code, name));
    EXPECT_EQ(code, QStringLiteral("CIT-8"));
    // Header keys also contain a dot but name no part of the form. The refusal empties both
    // outputs, so nothing remains from the successful split before it.
    EXPECT_FALSE(KrCit8SplitKey(QStringLiteral("Podmiot.NIP"), code, name));
    EXPECT_TRUE(code.isEmpty() && name.isEmpty());
    EXPECT_TRUE(KrCit8IsHeaderKey(QStringLiteral("naglowek.KodUrzedu")));
    EXPECT_FALSE(KrCit8SplitKey(QStringLiteral("ORD-ZU."), code, name));

    TKrCit8Values values;
    // Rounds to full zlotys with the half going up: 38000.5 becomes 38001, where rounding to even
    // would give 38000.
    KrCit8SetAmount(values, QStringLiteral("P_148"), Currency::FromString(QStringLiteral("38000.5")), true);
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("P_148")), QStringLiteral("38001"));
    // A key differing only in case replaces the value in place and leaves the first spelling of
    // the key, so the list does not grow.
    KrCit8SetValue(values, QStringLiteral("p_148"), QStringLiteral("12"));
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].Key, QStringLiteral("P_148"));
    EXPECT_EQ(KrCit8AmountOf(values, QStringLiteral("P_148")), Currency::FromInt(12));
    // Zero is a real value and is stored as 0.00. Only an empty text removes an entry, as P_148
    // shows below.
    KrCit8SetAmount(values, QStringLiteral("P_21"), Currency(), false);
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("P_21")), QStringLiteral("0.00"));
    // The half goes away from zero, so -0.005 becomes -0.01. The setter takes negative amounts,
    // which the parser of typed text refuses.
    KrCit8SetAmount(values, QStringLiteral("P_23"), Currency::FromString(QStringLiteral("-0.005")), false);
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("P_23")), QStringLiteral("-0.01"));
    KrCit8SetInteger(values, QStringLiteral("P_149"), 19);
    EXPECT_EQ(KrCit8ValueOf(values, QStringLiteral("P_149")), QStringLiteral("19"));
    // The plain setter does not check the text. An amount with a comma is stored as it is and then
    // reads as zero, so typed input has to go through the parser first.
    KrCit8SetValue(values, QStringLiteral("P_135"), QStringLiteral("1,5"));
    EXPECT_EQ(KrCit8AmountOf(values, QStringLiteral("P_135")), Currency()); // not the invariant form
    KrCit8SetValue(values, QStringLiteral("P_148"), QString());
    EXPECT_FALSE(KrCit8HasValue(values, QStringLiteral("P_148")));
    KrCit8ClearValue(values, QStringLiteral("P_21"));
    EXPECT_EQ(IndexOfKrCit8Value(values, QStringLiteral("P_21")), -1);
}

TEST(KrCit8Return, ManualMarksAmountsAndCaption)
{
    // The fractions stand for times of day and must be cut off, leaving whole days; rounding 0.9
    // would move the end into the next year.
    TKrCit8Return r = InitKrCit8Return(1, 2, QStringLiteral("CIT-8 (34)"), D(2025, 1, 1) + 0.3, D(2025, 12, 31) + 0.9);
    EXPECT_EQ(r.DateFrom, D(2025, 1, 1));
    EXPECT_EQ(r.DateTo, D(2025, 12, 31));
    EXPECT_EQ(r.State, c8sDraft);
    EXPECT_EQ(r.Caption(), QString::fromUtf8("Złożenie zeznania CIT-8 (34)"));
    EXPECT_EQ(r.TaxDue(), Currency());
    r.SetManual(QStringLiteral("P_8"), true);
    // Marking again under another case keeps a single entry but takes the later spelling, unlike
    // the values, which keep the first one.
    r.SetManual(QStringLiteral("p_8"), true);
    EXPECT_EQ(r.Manual, QStringList({QStringLiteral("p_8")}));
    r.SetManualValue(QStringLiteral("P_259"), QStringLiteral("1200"));
    EXPECT_TRUE(r.IsManual(QStringLiteral("p_259")));
    EXPECT_EQ(r.TaxToPay(), Currency::FromInt(1200));
    // Emptying a manual value removes its mark together with the value, so no mark is left behind
    // for P_259.
    r.SetManualValue(QStringLiteral("P_259"), QString());
    EXPECT_FALSE(r.IsManual(QStringLiteral("P_259")));
    EXPECT_FALSE(KrCit8HasValue(r.Values, QStringLiteral("P_259")));
    r.Purpose = c8pCorrection;
    EXPECT_EQ(r.Caption(), QStringLiteral("Korekta zeznania CIT-8 (34)"));
    EXPECT_FALSE(r.IsSubmitted());
    r.State = c8sAccepted;
    EXPECT_TRUE(r.IsSubmitted());

    // 5 is the last valid state code. Unknown codes from the database throw and are not turned
    // into a default, so a damaged row cannot pass for a draft.
    EXPECT_EQ(KrCit8StateFromDb(5), c8sRejected);
    EXPECT_EQ(MessageOf<EKrCit8Error>([] { KrCit8StateFromDb(6); }), QStringLiteral("Nieznany kod stanu zeznania CIT-8: 6."));
    EXPECT_EQ(MessageOf<EKrCit8Error>([] { KrCit8PurposeFromDb(0); }),
              QString::fromUtf8("Nieznany cel złożenia zeznania CIT-8: 0."));
    EXPECT_EQ(KrCit8StateCaption(c8sAccepted), QString::fromUtf8("Przyjęte (UPO)"));
    // A rejected return opens for editing again, while a sent one stays locked.
    EXPECT_TRUE(KrCit8StateEditable(c8sRejected));
    EXPECT_FALSE(KrCit8StateEditable(c8sSent));
    EXPECT_EQ(KrCit8PurposeToDb(c8pCorrection), 2);
    TKrCit8Returns list{r};
    list[0].Id = 5;
    EXPECT_EQ(IndexOfKrCit8Return(list, 5), 0);
}

TEST(KrCit8Return, ValuesJsonWrittenAndRead)
{
    TKrCit8Return r;
    r.SetManualValue(QStringLiteral("P_8"), QStringLiteral("1"));
    KrCit8SetValue(r.Values, QStringLiteral("P_148"), QStringLiteral("38000"));
    // Values are written in the order they were set, and manual keys go into a separate array.
    EXPECT_EQ(r.ValuesJson(), QStringLiteral("{\"wartosci\":{\"P_8\":\"1\",\"P_148\":\"38000\"},\"reczne\":[\"P_8\"]}"));
    KrCit8SetValue(r.Values, QStringLiteral("Podmiot.Miejscowosc"), QString::fromUtf8("Łódź \"a\\b\"/\t\x01"));
    // Characters outside ASCII are written as escapes with upper-case hex digits, and so is the
    // control character 1. The tab, quote and backslash get their short escapes, and the slash
    // stays as it is.
    EXPECT_TRUE(r.ValuesJson().contains(
        QStringLiteral("\"Podmiot.Miejscowosc\":\"\\u0141\\u00F3d\\u017A \\\"a\\\\b\\\"/\\t\\u0001\"")));

    TKrCit8Return back;
    // An entry from before the load, which must be gone afterwards: loading replaces the values
    // and does not merge them.
    back.Values = {{QStringLiteral("stale"), QStringLiteral("1")}};
    back.LoadValuesJson(r.ValuesJson());
    ASSERT_EQ(back.Values.size(), 3);
    EXPECT_EQ(back.Values[0].Key, QStringLiteral("P_8")); // the text's order, not sorted
    EXPECT_EQ(back.Values[1].Key, QStringLiteral("P_148"));
    EXPECT_EQ(back.Values[2].Value, r.Values[2].Value);
    EXPECT_EQ(back.Manual, r.Manual);
    EXPECT_EQ(back.ValuesJson(), r.ValuesJson());

    struct TCase {
        const char* Json;
        int Values;
        int Manual;
    };
    // Blank text gives an empty return. Members of the wrong type are ignored, such as a string
    // for the manual keys or an array for the values. An empty value is dropped and keys differing
    // in case count as one, hence a single value in the second case. Repeated manual keys are kept
    // as read, so the third case has two. In the last, a nested object does not make the text
    // invalid, and two of the three members count.
    const TCase cases[] = {
        {"  ", 0, 0},
        {"{\"wartosci\":{\"P_1\":\"\",\"P_2\":\"5\",\"p_2\":\"6\"},\"reczne\":\"P_2\"}", 1, 0},
        {"{\"reczne\":[\"P_2\",\"P_2\"],\"wartosci\":[1]}", 0, 2},
        {"{\"wartosci\":{\"P_3\":7,\"P_4\":{\"a\":[1,{\"b\":2}]},\"P_5\":\"x\"}}", 2, 0},
    };
    for (const TCase& c : cases) {
        TKrCit8Return x;
        x.LoadValuesJson(QString::fromUtf8(c.Json));
        EXPECT_EQ(x.Values.size(), c.Values) << c.Json;
        EXPECT_EQ(x.Manual.size(), c.Manual) << c.Json;
    }
    TKrCit8Return dup;
    dup.LoadValuesJson(QStringLiteral("{\"wartosci\":{\"p_2\":\"5\",\"P_2\":\"6\"}}"));
    ASSERT_EQ(dup.Values.size(), 1);
    EXPECT_EQ(dup.Values[0].Key, QStringLiteral("p_2")); // the later duplicate replaces the value
    EXPECT_EQ(dup.Values[0].Value, QStringLiteral("6"));
    // The outermost value must be an object and the syntax complete. All these texts give the same
    // message, whichever way they are broken.
    for (const char* bad : {"[]", "{", "\"text\"", "{\"wartosci\":}"})
        EXPECT_EQ(MessageOf<EKrCit8Error>([bad] { TKrCit8Return().LoadValuesJson(QString::fromLatin1(bad)); }),
                  QStringLiteral("Niepoprawne dane zeznania CIT-8 w bazie (JSON).")) << bad;
}

TEST(KrCit8Issues, ErrorsAndWarningsInOrder)
{
    TKrCit8Issues issues;
    AddKrCit8Warning(issues, QStringLiteral("a"));
    EXPECT_FALSE(KrCit8HasErrors(issues));
    AddKrCit8Error(issues, QStringLiteral("b"));
    EXPECT_TRUE(KrCit8HasErrors(issues));
    // Both lists keep the order in which the issues were added and are not sorted by severity, so
    // entries at the same index describe the same issue.
    EXPECT_EQ(KrCit8IssueKinds(issues), QStringList({QStringLiteral("Uwaga"), QString::fromUtf8("Błąd")}));
    EXPECT_EQ(KrCit8IssueTexts(issues), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(KrCit8PositionKindCaption(c8kWhole), QString::fromUtf8("Kwota (pełne zł)"));
    // An unknown kind letter falls back to text and does not throw, unlike the state and purpose
    // codes.
    EXPECT_EQ(KrCit8PositionKindOf('Q'), c8kText);
    EXPECT_TRUE(KrCit8IsAmountKind(c8kAmount));
    EXPECT_FALSE(KrCit8IsAmountKind(c8kNumber));
}
