/*
 * Checks date-times kept as a double: whole days counted from 30 December 1899, with the time of
 * day as the fraction. The encoders are first held to known day counts and then supply the
 * expected values for database text, which is written, read back and compared with Qt's own
 * formatting. A stricter reader of raw bytes must agree with the text reader on what it accepts.
 * The last test puts a fake clock behind Now and Date.
 */
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/FakeClock.h"

#include <gtest/gtest.h>

namespace {

namespace {

// Made while the program's globals are initialised, as a module's constant would be.
const TDateTime DtMadeAtStart = EncodeDate(2025, 3, 1);

} // namespace

// Globals of different source files are initialised in no fixed order, so EncodeDate must not lean
// on another global being ready. A date made too early would differ from the one made here.
TEST(DateTimeTest, ADateMadeBeforeMainIsTheSameDate)
{
    EXPECT_DOUBLE_EQ(DtMadeAtStart, EncodeDate(2025, 3, 1));
    EXPECT_EQ(ToQDate(DtMadeAtStart), QDate(2025, 3, 1));
}

TEST(DateTime, DaysCountFromTheEpoch)
{
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2025, 1, 31), 45688.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2025, 1, 31, 12, 0, 0, 0), 45688.5);
    // Before the epoch the time stays a positive fraction of a negative day.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    int h, m, s, ms;
    // The whole part, -1, names the day and the fraction 0.25 the time, 6:00. Taking the floor
    // instead would give day -2 and 18:00.
    DecodeTime(-1.25, h, m, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(ToQDate(-1.25), QDate(1899, 12, 29));
    // The ends of the range are the first day of year 1 and the last of 9999. 45351.99 is late in
    // the evening and must not round up into 1 March.
    for (const auto& [value, date] : {std::pair{-1.25, QDate(1899, 12, 29)}, std::pair{0.0, QDate(1899, 12, 30)},
                                      std::pair{45351.99, QDate(2024, 2, 29)}, std::pair{-693593.0, QDate(1, 1, 1)},
                                      std::pair{2958465.0, QDate(9999, 12, 31)}}) {
        int y, mo, d;
        DecodeDate(value, y, mo, d);
        EXPECT_EQ(QDate(y, mo, d), date) << value;
    }
    EXPECT_THROW(EncodeDate(2025, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, DatabaseTextRoundTrips)
{
    // The fraction of a day cannot hold this time exactly, so writing it must round to the nearest
    // millisecond; cutting could print .998. It is also the last millisecond of a leap day, where
    // an upward slip changes the date.
    const TDateTime t = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
    EXPECT_EQ(DateTimeToDbText(t), QStringLiteral("2024-02-29 23:59:59.999"));
    EXPECT_DOUBLE_EQ(DbTextToDateTime(QStringLiteral("2024-02-29 23:59:59.999")), t);
    EXPECT_DOUBLE_EQ(DbTextToDateTime(QStringLiteral("2024-02-29")), EncodeDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(DbTextToDateTime(QStringLiteral("2024-02-29T10:30:00")), EncodeDateTime(2024, 2, 29, 10, 30, 0, 0));
    // Digits past the millisecond are accepted and dropped: .1234567 reads as 123 ms.
    EXPECT_DOUBLE_EQ(DbTextToDateTime(QStringLiteral("2024-02-29 10:30:00.1234567")),
                     EncodeDateTime(2024, 2, 29, 10, 30, 0, 123));
    // A wall-clock time inside a spring-forward gap is kept as written.
    const TDateTime gap = EncodeDateTime(2025, 3, 30, 2, 30, 0, 0);
    EXPECT_EQ(DateTimeToDbText(gap), QStringLiteral("2025-03-30 02:30:00.000"));
    EXPECT_DOUBLE_EQ(DbTextToDateTime(QStringLiteral("2025-03-30 02:30:00.000")), gap);
    // Seconds may be left out, and before the epoch the time still counts forward within its day.
    EXPECT_DOUBLE_EQ(DbTextToDateTime(QStringLiteral("1899-12-29 06:00")), EncodeDateTime(1899, 12, 29, 6, 0, 0, 0));
    EXPECT_THROW(DbTextToDateTime(QStringLiteral("2024-02-29 24:00:00")), EConvertError);
    EXPECT_THROW(DbTextToDateTime(QStringLiteral("2024-2-29 10:00:00")), EConvertError);
    EXPECT_THROW(DbTextToDateTime(QStringLiteral("2024-02-30")), EConvertError);
    EXPECT_THROW(DbTextToDateTime(QStringLiteral("jutro")), EConvertError);
}

TEST(DateTime, StoredBytesReadAsTheirTextOnlyInTheStoredForm)
{
    // The byte reader takes exactly the stored forms, with the value the text reader gives them; anything
    // else is left to the text reader, which may still read it.
    const struct {
        const char* Text;
        bool Stored;
    } cases[] = {{"2024-02-29 23:59:59.999", true}, {"2024-02-29 10:30:00", true},  {"1899-12-29 06:00", true},
                 {"1899-12-28 18:00:00.500", true}, {"0001-01-01", true},           {"2024-02-29", true},
                 {"2024-02-29T10:30:00", false},    {" 2024-02-29", false},         {"2024-02-29 10:30:00.5", false},
                 {"2024-02-29 10:30:00.1234567", false}, {"2024-2-29 10:00:00", false}, {"2024-02-30", false},
                 {"2024-02-29 24:00:00", false},    {"2024-02-29 10:60", false},    {"0000-01-01", false},
                 {"2024/02/29", false},             {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // No case stands for -7, so a byte reader that reports success without writing its result
        // is caught by the comparison below.
        TDateTime bytes = -7, text = -7;
        EXPECT_EQ(TryCanonicalDbBytes(QByteArrayView(c.Text), bytes), c.Stored);
        if (c.Stored) {
            ASSERT_TRUE(TryDbTextToDateTime(QString::fromLatin1(c.Text), text));
            // Compared exactly, not within the few units of EXPECT_DOUBLE_EQ: both readers must
            // produce the same double, or one stored value would differ by the path it was read
            // through.
            EXPECT_EQ(bytes, text);
        }
    }
}

TEST(DateTime, DatabaseTextMatchesTheCalendarsFormat)
{
    // Years 1 and 5 test the padding to four digits, -1.25 a time before the epoch, and the .999
    // and .001 times the rounding to milliseconds.
    for (const TDateTime t : {EncodeDateTime(1, 1, 1, 0, 0, 0, 0), EncodeDateTime(5, 6, 7, 8, 9, 10, 11), -1.25, 0.0,
                              EncodeDateTime(2026, 12, 31, 23, 59, 59, 999), EncodeDateTime(9999, 12, 31, 12, 0, 0, 1)}) {
        const QDateTime q = ToQDateTime(t);
        EXPECT_EQ(DateTimeToDbText(t), q.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + q.time().toString(QStringLiteral("HH:mm:ss.zzz")))
            << t;
    }
    // The clock of the C library gives the same local time as Qt's.
    const TDateTime before = DateTimeFromQDateTime(QDateTime::currentDateTime());
    // Taken between two Qt readings, so no tolerance is needed; a system clock set back in between
    // would fail the test.
    const TDateTime now = Now();
    const TDateTime after = DateTimeFromQDateTime(QDateTime::currentDateTime());
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(DateTime, FakeClockReplacesNow)
{
    {
        // The fake clock lives in an inner block, so its destructor has run before Now is read for
        // the last time.
        TFakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(8, 30)));
        EXPECT_DOUBLE_EQ(Date(), EncodeDate(2026, 3, 1));
        // Moving on by a day keeps the time of day, so 8:30 stays.
        clock.AdvanceDays(1);
        EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2026, 3, 2, 8, 30, 0, 0));
    }
    EXPECT_GT(Now(), EncodeDate(2026, 1, 1));
}

} // namespace
