/*
 * Checks the date edit in two ways: its static parsers with tables of typed texts, and a live
 * widget driven by key presses and setters. The widget part counts the change signals and keeps
 * the last refusal message, so it shows which inputs are accepted, which are refused and what text
 * is left in the box. The steps of a test build on each other, as one widget goes through all of
 * them.
 */
#include "platform/widgets/DateEdit.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(DateEditTest, TypedFormsAndDaysThatDoNotExist)
{
    // An invalid QDate() marks a refused text. 2024 is a leap year, so 29 February exists there
    // but not in 2023; a two-digit year is refused rather than completed.
    const struct {
        const char* Text;
        QDate Expected;
    } cases[] = {
        {"01.03.2024", QDate(2024, 3, 1)}, {"1.3.2024", QDate(2024, 3, 1)}, {"01032024", QDate(2024, 3, 1)},
        {" 29-02-2024 ", QDate(2024, 2, 29)}, {"31.02.2024", QDate()}, {"29.02.2023", QDate()},
        {"01.13.2024", QDate()}, {"1.3.24", QDate()}, {"", QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDateEdit::ParseDate(QString::fromUtf8(c.Text)), c.Expected) << c.Text;

    TDateEdit edit;
    int changes = 0;
    QString refused;
    QObject::connect(&edit, &TDateEdit::DateChanged, [&] { ++changes; });
    QObject::connect(&edit, &TDateEdit::DateRefused, [&](const QString& AMessage) { refused = AMessage; });
    edit.setText(QStringLiteral("1.3.2024"));
    // Return finishes the entry: the text is rewritten with leading zeros and one change is
    // reported.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(changes, 1);
    edit.setText(QStringLiteral("31.02.2024"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_FALSE(edit.IsValid());
    EXPECT_FALSE(edit.Date().isValid());
    EXPECT_EQ(edit.text(), QStringLiteral("31.02.2024")) << "a refused text stays for the user to mend";
    EXPECT_EQ(refused, QStringLiteral("Niepoprawna data „31.02.2024” - wpisz istniejący dzień jako dd.mm.rrrr, np. 01.03.2024."));
    // Still 1: the refusal is reported through DateRefused alone.
    EXPECT_EQ(changes, 1);
    // Setting no date clears the refused state. An empty box counts as valid, and the clearing is
    // reported as the second change.
    edit.SetDate(QDate());
    EXPECT_TRUE(edit.IsValid());
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(changes, 2);
}

TEST(DateEditTest, TheDateAndTimeFormKeepsTheTimeAndRefusesHoursThatDoNotExist)
{
    // A missing time means midnight. The date may be typed without separators, but the time needs
    // its colon, so "830" is refused; 24:00 and 8:60 lie outside the clock.
    const struct {
        const char* Text;
        QDateTime Expected;
    } cases[] = {
        {"5.3.2025 8:30", QDateTime(QDate(2025, 3, 5), QTime(8, 30))},
        {"05.03.2025 08:30", QDateTime(QDate(2025, 3, 5), QTime(8, 30))},
        {"05032025 23:59", QDateTime(QDate(2025, 3, 5), QTime(23, 59))},
        {"05.03.2025", QDateTime(QDate(2025, 3, 5), QTime(0, 0))},
        {"05.03.2025 24:00", QDateTime()},
        {"05.03.2025 8:60", QDateTime()},
        {"30.02.2025 8:30", QDateTime()},
        {"05.03.2025 830", QDateTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDateEdit::ParseDateTime(QString::fromUtf8(c.Text)), c.Expected) << c.Text;

    TDateEdit edit;
    edit.SetWithTime(true);
    edit.setText(QStringLiteral("5.3.2025 8:30"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("05.03.2025 08:30"));
    EXPECT_EQ(edit.DateTime(), QDateTime(QDate(2025, 3, 5), QTime(8, 30)));
    EXPECT_EQ(edit.Date(), QDate(2025, 3, 5));
    QString refused;
    QObject::connect(&edit, &TDateEdit::DateRefused, [&](const QString& AMessage) { refused = AMessage; });
    // The day is right and only the hour is wrong, yet the whole entry is refused and its text
    // kept.
    edit.setText(QStringLiteral("05.03.2025 25:00"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_FALSE(edit.IsValid());
    EXPECT_EQ(edit.text(), QStringLiteral("05.03.2025 25:00"));
    EXPECT_EQ(refused, QStringLiteral("Niepoprawna data i godzina „05.03.2025 25:00” - wpisz istniejący dzień i godzinę jako dd.mm.rrrr gg:mm, "
                                      "np. 01.03.2024 08:30."));
    // A value set from code replaces the refused text, with the minute 5 padded to 05.
    edit.SetDateTime(QDateTime(QDate(2025, 12, 31), QTime(23, 5)));
    EXPECT_EQ(edit.text(), QStringLiteral("31.12.2025 23:05"));

    // The date form drops a time given to it.
    TDateEdit dateOnly;
    // SetWithTime() is not called here, so 8:30 is lost from the text and from the value, which
    // falls back to midnight.
    dateOnly.SetDateTime(QDateTime(QDate(2025, 3, 5), QTime(8, 30)));
    EXPECT_EQ(dateOnly.text(), QStringLiteral("05.03.2025"));
    EXPECT_EQ(dateOnly.DateTime(), QDateTime(QDate(2025, 3, 5), QTime(0, 0)));
}
