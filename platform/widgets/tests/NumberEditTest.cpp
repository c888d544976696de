/*
 * Drives a number box by key events, the clipboard and direct calls, and checks the value it holds
 * and how many times it signals a change. A counter connected to ValueChanged is compared before
 * the entry is committed, after it, and after the box is left a second time. The window has to be
 * active and the first box focused before keys are sent, which the helper struct sees to.
 */
#include "platform/widgets/NumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Two boxes in a shown window, so that Tab and focus work as for a user.
struct TNumberEditWindow {
    QWidget Window;
    TNumberEdit* First = new TNumberEdit(&Window);
    TNumberEdit* Second = new TNumberEdit(&Window);
    int Changes = 0;
    TNumberEditWindow()
    {
        auto* layout = new QVBoxLayout(&Window);
        layout->addWidget(First);
        layout->addWidget(Second);
        // The connection lasts as long as the box, which is a child of the window in the same
        // struct, so the captured pointer does not outlive its object.
        QObject::connect(First, &TNumberEdit::ValueChanged, [this] { ++Changes; });
        Window.show();
        Window.activateWindow();
        // An expectation and not an assertion, since the fatal checks of GoogleTest return from
        // the function and cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        First->setFocus();
    }
};

} // namespace

TEST(NumberEditTest, EveryCommittedChangeIsSignalledOnce)
{
    // The case with 1,005 is the delicate one: as a double it lies slightly below 1.005, so plain
    // binary rounding would give 1.00 and not the expected 1.01.
    const struct {
        const char* Case;
        double Before; // negative: empty
        const char* Typed;
        Qt::Key Commit;
        int Signals;
        double After; // negative: empty
    } cases[] = {
        {"typed and left by Tab", -1, "10", Qt::Key_Tab, 1, 10.0},
        {"typed and committed by Enter", -1, "2,5", Qt::Key_Return, 1, 2.5},
        {"the same value typed again", 10, "10,00", Qt::Key_Tab, 0, 10.0},
        {"rounded to the decimals", -1, "1,005", Qt::Key_Tab, 1, 1.01},
        {"emptied", 10, "", Qt::Key_Tab, 1, -1},
    };
    for (const auto& c : cases) {
        TNumberEditWindow w;
        if (c.Before >= 0)
            w.First->SetValue(c.Before);
        // Setting the starting value counts as a change too, so the counter starts again here.
        w.Changes = 0;
        w.First->selectAll();
        QTest::keyClick(w.First, Qt::Key_Backspace);
        if (*c.Typed)
            QTest::keyClicks(w.First, QString::fromUtf8(c.Typed));
        EXPECT_EQ(w.Changes, 0) << c.Case << ": nothing is signalled while the user types";
        QTest::keyClick(w.First, c.Commit);
        EXPECT_EQ(w.Changes, c.Signals) << c.Case;
        if (c.After < 0)
            EXPECT_TRUE(w.First->Value().isNull()) << c.Case;
        else
            EXPECT_DOUBLE_EQ(w.First->AsDouble(), c.After) << c.Case;
        w.First->setFocus();
        QTest::keyClick(w.First, Qt::Key_Tab);
        EXPECT_EQ(w.Changes, c.Signals) << c.Case << ": leaving again changes nothing";
    }
}

TEST(NumberEditTest, PastedSetAndReadValuesAreSignalledOnce)
{
    TNumberEditWindow w;
    QApplication::clipboard()->setText(QStringLiteral("1 234,50"));
    QTest::keyClick(w.First, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.Changes, 1) << "a paste is a whole entry";
    EXPECT_DOUBLE_EQ(w.First->AsDouble(), 1234.5);
    QTest::keyClick(w.First, Qt::Key_Tab);
    EXPECT_EQ(w.Changes, 1) << "the pasted value was signalled already";

    w.First->SetValue(7.0);
    w.First->SetValue(7.0);
    EXPECT_EQ(w.Changes, 2) << "setting the value it has is no change";
    w.First->SetValue(QVariant());
    EXPECT_EQ(w.Changes, 3);

    // A reader asking for the value while the user is still in the box gets what is typed, and the box
    // tells the fields computed from it first.
    w.First->setFocus();
    QTest::keyClicks(w.First, QStringLiteral("3"));
    double seen = 0;
    // The handler reads the box from inside the signal, so the typed value must be in place before
    // the signal goes out.
    QObject::connect(w.First, &TNumberEdit::ValueChanged, [&] { seen = w.First->AsDouble(); });
    EXPECT_DOUBLE_EQ(w.First->AsDouble(), 3.0);
    // One for the paste, one for setting 7, one for clearing and one for the typed 3 that the read
    // committed.
    EXPECT_EQ(w.Changes, 4);
    EXPECT_DOUBLE_EQ(seen, 3.0) << "a handler reading the box sees the new value";
}
