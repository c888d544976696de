/*
 * Sends values through the parameter setters into SQLite and reads back both the storage class and
 * the text of what arrived, then checks how dates become text. The setter test is a table of
 * cases, each run by StoreThrough against a database of its own, so no case sees another's row.
 * The date tests call the formatting functions directly with Polish settings or with a changed
 * short date format.
 */
#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Both parts are needed: NULL and empty text read back as the same empty string, and the type
// alone tells them apart.
struct StoredValue {
    QString Type; // typeof() of what reached SQLite
    QString Text;
};

// Opens a new in-memory database, lets ASet fill the parameter :v of a prepared insert, executes
// it and reads the single row back.
StoredValue StoreThrough(const std::function<void(TDbQuery&)>& ASet)
{
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(QStringLiteral(":memory:"));
    c.Open();
    // The column has no declared type on purpose: SQLite then converts nothing on storing, and
    // typeof() reports the class the setter really sent. A declared INTEGER or VARCHAR could
    // change it.
    c.ExecSQL(QStringLiteral("CREATE TABLE t (v)"));
    TDbQuery ins(c, QStringLiteral("INSERT INTO t (v) VALUES (:v)"));
    ASet(ins);
    ins.ExecSQL();
    TDbQuery q(c, QStringLiteral("SELECT typeof(v), v FROM t"));
    q.Open();
    return {q.Fields(0).AsString(), q.Fields(1).AsString()};
}

} // namespace

TEST(DbParams, EachSetterStoresItsValueOrATypedNull)
{
    struct Case {
        const char* What;
        std::function<void(TDbQuery&)> Set;
        const char* Type;
        const char* Text;
    };
    const QString v = QStringLiteral("v");
    // Neighbouring cases differ in what counts as empty. Plain text keeps two blanks and turns
    // just the empty string into NULL, the non-blank and trimmed setters turn blanks into NULL as
    // well, and the as-is setters store an empty text. For the trimmed setter a limit of 2 makes
    // "abc  " into "ab", while 0 means no limit. A zero date is NULL, but a zero date-time is
    // stored as 1899-12-30, day zero of the date type. The int64 case, 2 to the power of 40, would
    // not fit in 32 bits.
    const Case cases[] = {
        {"text of blanks", [&](TDbQuery& q) { SetParamText(q, v, QStringLiteral("  ")); }, "text", "  "},
        {"empty text", [&](TDbQuery& q) { SetParamText(q, v, QString()); }, "null", ""},
        {"memo", [&](TDbQuery& q) { SetParamMemo(q, v, QStringLiteral("a\nb")); }, "text", "a\nb"},
        {"non-blank of blanks", [&](TDbQuery& q) { SetParamNonBlankText(q, v, QStringLiteral("  ")); }, "null", ""},
        {"trimmed of blanks", [&](TDbQuery& q) { SetParamTrimmedText(q, v, QStringLiteral("   ")); }, "null", ""},
        {"trimmed, cut to 2", [&](TDbQuery& q) { SetParamTrimmedText(q, v, QStringLiteral("abc  "), 2); }, "text", "ab"},
        {"trimmed, no limit", [&](TDbQuery& q) { SetParamTrimmedText(q, v, QStringLiteral("abc  "), 0); }, "text", "abc"},
        {"as-is empty", [&](TDbQuery& q) { SetParamTextAsIs(q, v, QString()); }, "text", ""},
        {"memo as-is empty", [&](TDbQuery& q) { SetParamMemoAsIs(q, v, QString()); }, "text", ""},
        {"int or null 0", [&](TDbQuery& q) { SetParamIntOrNull(q, v, 0); }, "null", ""},
        {"int 0", [&](TDbQuery& q) { SetParamInt(q, v, 0, false); }, "integer", "0"},
        {"small int", [&](TDbQuery& q) { SetParamSmallInt(q, v, -7); }, "integer", "-7"},
        {"int64", [&](TDbQuery& q) { SetParamInt64(q, v, 1LL << 40); }, "integer", "1099511627776"},
        {"bool false", [&](TDbQuery& q) { SetParamBool(q, v, false); }, "integer", "0"},
        {"float 0 null", [&](TDbQuery& q) { SetParamFloat(q, v, 0.0, true); }, "null", ""},
        {"float", [&](TDbQuery& q) { SetParamFloat(q, v, 1.25); }, "real", "1.25"},
        {"currency 0", [&](TDbQuery& q) { SetParamCurrency(q, v, Currency(), false); }, "real", "0"},
        {"currency 0 null", [&](TDbQuery& q) { SetParamCurrency(q, v, Currency(), true); }, "null", ""},
        {"currency", [&](TDbQuery& q) { SetParamCurrency(q, v, Currency::FromString(QStringLiteral("12.3456"))); }, "real", "12.3456"},
        {"currency as float", [&](TDbQuery& q) { SetParamCurrencyAsFloat(q, v, Currency::FromString(QStringLiteral("0.1"))); }, "real", "0.1"},
        {"date 0", [&](TDbQuery& q) { SetParamDate(q, v, 0); }, "null", ""},
        {"date-time 0", [&](TDbQuery& q) { SetParamDateTime(q, v, 0); }, "text", "1899-12-30 00:00:00.000"},
        {"date", [&](TDbQuery& q) { SetParamDate(q, v, EncodeDate(2025, 3, 1)); }, "text", "2025-03-01 00:00:00.000"},
        {"value null", [&](TDbQuery& q) { SetParamValue(q, v, QVariant()); }, "null", ""},
        {"value int", [&](TDbQuery& q) { SetParamValue(q, v, 5); }, "integer", "5"},
        {"null", [&](TDbQuery& q) { SetParamNull(q, v, TFieldType::Integer); }, "null", ""},
    };
    for (const Case& c : cases) {
        const StoredValue s = StoreThrough(c.Set);
        EXPECT_EQ(s.Type, QString::fromLatin1(c.Type)) << c.What;
        EXPECT_EQ(s.Text, QString::fromUtf8(c.Text)) << c.What;
    }
}

TEST(DbParams, UnknownNamesAreSkipped)
{
    // The statement has no parameter "brak", so the first three calls change nothing and raise
    // nothing. A misspelled name is therefore not reported by the setter.
    const StoredValue s = StoreThrough([](TDbQuery& q) {
        SetParamText(q, QStringLiteral("brak"), QStringLiteral("x"));
        SetParamInt(q, QStringLiteral("brak"), 1);
        SetParamDate(q, QStringLiteral("brak"), 1);
        SetParamText(q, QStringLiteral("v"), QStringLiteral("ok"));
    });
    EXPECT_EQ(s.Text, QStringLiteral("ok"));
}

TEST(AppDateText, ZeroDatesAreEmptyAndFormatsFollowTheSettings)
{
    const TFormatSettings pl = TFormatSettings::Polish();
    // DateToText looks at the whole days alone: 0.75 is 18:00 on day zero and gives an empty text,
    // while -1 is a real day, the one before 30.12.1899.
    EXPECT_EQ(DateToText(0.75, pl), QString());
    EXPECT_EQ(DateToText(-1, pl), QStringLiteral("29.12.1899"));
    EXPECT_EQ(DateToText(EncodeDate(2025, 3, 1), pl), QStringLiteral("01.03.2025"));
    EXPECT_EQ(DateTimeToText(0, pl), QString());
    // DateTimeToText looks at the whole value, so just an exact 0 is empty; 0.75 of a day is 18
    // hours.
    EXPECT_EQ(DateTimeToText(0.75, pl), QStringLiteral("30.12.1899 18:00"));
    EXPECT_EQ(MonthYearToText(2025, 3, pl), QStringLiteral("03.2025"));
    // A month or year out of range gives an empty text instead of an exception.
    EXPECT_EQ(MonthYearToText(2025, 13, pl), QString());
    EXPECT_EQ(MonthYearToText(0, 3, pl), QString());
    EXPECT_EQ(MonthYearToText(2025, 3), QStringLiteral("03.2025"));

    // The month and year format is the short date format without the day and the separator next to
    // it: "M/d/yyyy" gives "M/yyyy" and "d. MMMM yyyy" gives "MMMM yyyy". A format with no day
    // stays as it is, and one with no year, "dd.MM", falls back to "mm/yyyy".
    const struct {
        const char* ShortDate;
        const char* MonthYear;
    } formats[] = {{"dd.MM.yyyy", "MM.yyyy"}, {"yyyy-MM-dd", "yyyy-MM"}, {"M/d/yyyy", "M/yyyy"},
                   {"dd.MM", "mm/yyyy"},      {"d. MMMM yyyy", "MMMM yyyy"}, {"yyyy.MM", "yyyy.MM"}};
    for (const auto& f : formats) {
        TFormatSettings s = pl;
        s.ShortDateFormat = QString::fromLatin1(f.ShortDate);
        EXPECT_EQ(MonthYearFormat(s), QString::fromLatin1(f.MonthYear)) << f.ShortDate;
    }
}
