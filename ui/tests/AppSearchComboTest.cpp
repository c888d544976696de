#include "ui/uAppSearchCombo.h"

#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

// Waits (events processed) until the condition holds, at most 3 s: timers of 250 ms on a loaded machine.
#define QTRY_VERIFY_WITH_TIMEOUT_FOR_TEST(ACondition)                   \
    for (int waited = 0; !(ACondition) && waited < 3000; waited += 10) \
        QTest::qWait(10)

namespace {

void TypeTextForTest(QWidget* AWidget, const QString& AText)
{
    for (QChar ch : AText)
        QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void WheelForTest(TGridTableView* AView, int ADelta)
{
    QWidget* viewport = AView->Table()->viewport();
    const QPointF pos(10, 10);
    QWheelEvent ev(pos, viewport->mapToGlobal(pos), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &ev);
}

struct TWheelWindow {
    QWidget Window;
    TGridTableView* View;
    QLineEdit* Edit;
    std::vector<int> Reactions;
    TWheelWindow()
    {
        auto* layout = new QVBoxLayout(&Window);
        Edit = new QLineEdit(&Window);
        View = new TGridTableView(&Window);
        layout->addWidget(Edit);
        layout->addWidget(View);
        TGridColumn* c = View->CreateColumn();
        c->SetCaption(QStringLiteral("Nr"));
        c->SetValueType(TGridValueType::Integer);
        View->SetRecordCount(20);
        for (int r = 0; r < 20; ++r)
            View->SetValue(r, c, r);
        View->OnFocusedRecordChanged = [this](TGridTableView*, int, int AFocused, bool) { Reactions.push_back(AFocused); };
        Window.resize(300, 400);
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Window));
        Edit->setFocus();
    }
};

} // namespace

TEST(AppSearchComboTest, TypingHighlightsTheFirstMatchAndEnterTakesIt)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* combo = new TFilterComboBox(&window);
    combo->addItems({QStringLiteral("Gdańsk"), QStringLiteral("Kraków"), QStringLiteral("Poznań"), QStringLiteral("Łańcut")});
    combo->SetIncrementalFiltering(true);
    auto* plain = new TFilterComboBox(&window);
    layout->addWidget(combo);
    layout->addWidget(plain);
    window.show();
    TAppSearchCombo::AttachAll(&window);
    TAppSearchCombo* search = TAppSearchCombo::Find(combo);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(TAppSearchCombo::Find(plain), nullptr);
    EXPECT_EQ(TAppSearchCombo::Attach(combo), search);

    combo->lineEdit()->setFocus();
    combo->lineEdit()->clear();
    TypeTextForTest(combo->lineEdit(), QStringLiteral("ań"));
    QTRY_VERIFY_WITH_TIMEOUT_FOR_TEST(combo->DropDownList()->isVisible() && search->HighlightedIndex() == 0);
    ASSERT_TRUE(combo->DropDownList()->isVisible());
    EXPECT_EQ(search->HighlightedIndex(), 0); // Gdańsk, the first of three matches

    // The user moves the highlight to another match: a later keystroke does not take it away...
    combo->DropDownList()->setCurrentIndex(combo->DropDownList()->model()->index(1, 0));
    EXPECT_EQ(search->HighlightedIndex(), 2);
    EXPECT_FALSE(search->SelectFirst(true));
    // ...but a text that no longer matches it highlights the new first match, and Enter takes it.
    TypeTextForTest(combo->lineEdit(), QStringLiteral("c"));
    QTRY_VERIFY_WITH_TIMEOUT_FOR_TEST(search->HighlightedIndex() == 3);
    EXPECT_EQ(search->HighlightedIndex(), 3);
    QTest::keyClick(combo->DropDownList(), Qt::Key_Return);
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Łańcut"));
}

TEST(AppSearchComboTest, WheelMovesTheGridUnderThePointerAndDefersTheReaction)
{
    InstallAppMouseWheel();
    TWheelWindow w;
    // No row focused: a notch upward focuses the first row, at once counted as held back.
    WheelForTest(w.View, 120);
    EXPECT_EQ(w.View->FocusedRecordIndex(), 0);
    EXPECT_TRUE(w.Edit->hasFocus());
    QTRY_VERIFY_WITH_TIMEOUT_FOR_TEST(!w.Reactions.empty());
    EXPECT_EQ(w.Reactions, std::vector<int>{0});

    w.Reactions.clear();
    for (int i = 0; i < 3; ++i)
        WheelForTest(w.View, -120);
    EXPECT_EQ(w.View->FocusedRecordIndex(), 3);
    EXPECT_TRUE(w.Reactions.empty());
    QTRY_VERIFY_WITH_TIMEOUT_FOR_TEST(!w.Reactions.empty());
    QTest::qWait(50);
    EXPECT_EQ(w.Reactions, std::vector<int>{3});

    // A high-resolution wheel: 40 units a message, one row per three messages.
    w.Reactions.clear();
    WheelForTest(w.View, -40);
    WheelForTest(w.View, -40);
    EXPECT_EQ(w.View->FocusedRecordIndex(), 3);
    WheelForTest(w.View, -40);
    EXPECT_EQ(w.View->FocusedRecordIndex(), 4);
    // Another key than navigation runs the held-back reaction at once.
    QTest::keyClick(w.Edit, Qt::Key_A);
    EXPECT_EQ(w.Reactions, std::vector<int>{4});
    RemoveAppMouseWheel();
}

TEST(AppSearchComboTest, ArrowKeysThroughAGridReactOnceAfterTheyStop)
{
    InstallAppMouseWheel();
    TWheelWindow w;
    w.View->FocusRecord(0);
    w.Reactions.clear();
    w.View->Table()->setFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(w.View->Table(), Qt::Key_Down);
    EXPECT_EQ(w.View->FocusedRecordIndex(), 5);
    EXPECT_TRUE(w.Reactions.empty());
    QTRY_VERIFY_WITH_TIMEOUT_FOR_TEST(!w.Reactions.empty());
    QTest::qWait(50);
    EXPECT_EQ(w.Reactions, std::vector<int>{5});
    // A change made by the window itself is not held back.
    w.View->FocusRecord(9);
    EXPECT_EQ(w.Reactions, (std::vector<int>{5, 9}));
    RemoveAppMouseWheel();
}
