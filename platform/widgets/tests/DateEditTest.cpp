#include "platform/widgets/DateEdit.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(DateEditTest, TypedFormsAndDaysThatDoNotExist)
{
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
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("01.03.2024"));
    EXPECT_EQ(changes, 1);
    edit.setText(QStringLiteral("31.02.2024"));
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_FALSE(edit.IsValid());
    EXPECT_FALSE(edit.Date().isValid());
    EXPECT_EQ(edit.text(), QStringLiteral("31.02.2024")) << "a refused text stays for the user to mend";
    EXPECT_EQ(refused, QStringLiteral("Niepoprawna data „31.02.2024” - wpisz istniejący dzień jako dd.mm.rrrr, np. 01.03.2024."));
    EXPECT_EQ(changes, 1);
    edit.SetDate(QDate());
    EXPECT_TRUE(edit.IsValid());
    EXPECT_TRUE(edit.IsEmpty());
    EXPECT_EQ(changes, 2);
}
