// Fields that take digits only: typed and pasted text with anything else is refused.

#include "ui/uAppCodeForm.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AppInput, DigitsOnlyFieldsTakeTheirSeparatorsAndPrefixOnly)
{
    struct Case {
        const char* Separators;
        int Prefix;
        const char* Typed;
        const char* Kept;
    } cases[] = {
        {" -", 2, "PL 526-025-02-74", "PL 526-025-02-74"},
        {" -", 2, "526x025", "526025"},
        {" -", 2, "52a6", "526"},
        {" -", 2, "ABC1", "AB1"},
        {" -", 0, "1234-5678", "1234-5678"},
        {" -", 0, "12ab34", "1234"},
        {"", 0, "1 2.3", "123"},
    };
    for (const Case& c : cases) {
        QLineEdit edit;
        SetDigitsOnlyInput(&edit, QString::fromUtf8(c.Separators), c.Prefix);
        QTest::keyClicks(&edit, QString::fromUtf8(c.Typed));
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.Kept)) << c.Typed;
    }
    // A pasted text with a letter in it is refused whole.
    QLineEdit edit;
    SetDigitsOnlyInput(&edit, QStringLiteral(" -"));
    QApplication::clipboard()->setText(QStringLiteral("123 456x"));
    edit.paste();
    EXPECT_TRUE(edit.text().isEmpty());
}

} // namespace
