#include "ui/uAppSearchCombo.h"

#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppScale.h"
#include "platform/widgets/GridView.h"

#include <QAbstractItemView>
#include <QCompleter>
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

namespace {

// The account box of an entry and the buyer box of an invoice: a code or number first, then the name.
const QStringList SearchComboTestItems{
    QStringLiteral("134  Kredyty bankowe"),         QStringLiteral("140  Krótkoterminowe aktywa finansowe"),
    QStringLiteral("201  Rozrachunki z odbiorcami"), QStringLiteral("240  Pozostałe rozrachunki"),
    QStringLiteral("401  Zużycie materiałów i energii"), QStringLiteral("402  Usługi obce"),
    QStringLiteral("Biuro Hanna Nowak (NIP 7251801126)"), QStringLiteral("Handel Mazur sp. z o.o. (NIP 5260250274)")};

struct TSearchComboWindow {
    TAppCodeForm Form{nullptr, QStringLiteral("Zapis")};
    TFilterComboBox* Combo;
    QLineEdit* Next;
    TSearchComboWindow()
    {
        Combo = Form.AddSearchCombo(Form.Body(), QStringLiteral("Konto:"), SearchComboTestItems);
        Next = Form.AddText(Form.Body(), QStringLiteral("Opis:"));
        Combo->setCurrentIndex(2); // an earlier choice, which a text naming nothing must not keep
        Form.show();
        QApplication::setActiveWindow(&Form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Form));
        Combo->setFocus(Qt::TabFocusReason);
    }
    QStringList ListedItems() const
    {
        QStringList result;
        for (int r = 0; r < Combo->DropDownList()->model()->rowCount(); ++r)
            result << Combo->itemText(Combo->ItemOfRow(r));
        return result;
    }
};

} // namespace

TEST(AppSearchComboTest, TypingKeepsTheTypedTextAndTabOrEnterTakesTheItemItNames)
{
    struct TCase {
        const char* Name;
        QString Typed;
        QList<int> Keys;   // after typing; the last is Tab or Enter
        int Chosen;        // -1: no item chosen
        QString Text;      // in the box afterwards
    };
    const QString account401 = SearchComboTestItems[4];
    const TCase cases[] = {
        {"number and Tab", QStringLiteral("401"), {Qt::Key_Tab}, 4, account401},
        {"number and Enter", QStringLiteral("401"), {Qt::Key_Return}, 4, account401},
        {"start of several numbers and Tab names none", QStringLiteral("40"), {Qt::Key_Tab}, -1, QStringLiteral("40")},
        {"start of a name and Enter takes the first of the list", QStringLiteral("Han"), {Qt::Key_Return}, 7,
         SearchComboTestItems[7]},
        {"start of two names and Tab names neither", QStringLiteral("Han"), {Qt::Key_Tab}, -1, QStringLiteral("Han")},
        {"start of a later word", QStringLiteral("kredyty"), {Qt::Key_Tab}, 0, SearchComboTestItems[0]},
        {"a text matching nothing stays", QStringLiteral("999"), {Qt::Key_Tab}, -1, QStringLiteral("999")},
        {"an arrow moves the highlight and Tab takes it", QStringLiteral("40"), {Qt::Key_Down, Qt::Key_Tab}, 5,
         SearchComboTestItems[5]},
        {"a tax number inside the text", QStringLiteral("5260250274"), {Qt::Key_Return}, 7, SearchComboTestItems[7]},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSearchComboWindow w;
        for (qsizetype i = 0; i < c.Typed.size(); ++i) {
            QTest::keyClicks(w.Combo, c.Typed.mid(i, 1));
            // Never the text of an item the typed text does not start: at most a completion after it.
            const QString typed = c.Typed.left(i + 1);
            EXPECT_TRUE(w.Combo->lineEdit()->text().startsWith(typed, Qt::CaseInsensitive))
                << w.Combo->lineEdit()->text().toStdString() << " after typing " << typed.toStdString();
        }
        for (int key : c.Keys)
            QTest::keyClick(w.Combo, static_cast<Qt::Key>(key));
        EXPECT_EQ(w.Combo->currentIndex(), c.Chosen);
        EXPECT_EQ(w.Combo->lineEdit()->text(), c.Text);
        EXPECT_FALSE(w.Combo->IsDropDownVisible());
        if (c.Keys.last() == Qt::Key_Tab) {
            EXPECT_TRUE(w.Next->hasFocus());
        }
    }
}

TEST(AppSearchComboTest, TheListRanksCodesThenNamesAndCompletesOnlyASingleMatch)
{
    TSearchComboWindow w;
    QTest::keyClicks(w.Combo, QStringLiteral("40"));
    EXPECT_EQ(w.Combo->lineEdit()->text(), QStringLiteral("40"));
    ASSERT_TRUE(w.Combo->IsDropDownVisible());
    // Numbers starting with the text first, then numbers merely holding it.
    EXPECT_EQ(w.ListedItems(), (QStringList{SearchComboTestItems[4], SearchComboTestItems[5], SearchComboTestItems[1],
                                            SearchComboTestItems[3]}));
    EXPECT_EQ(TAppSearchCombo::Find(w.Combo)->HighlightedIndex(), 4);

    // One account left: its name follows the typed part, selected, and the next key replaces it.
    QTest::keyClicks(w.Combo, QStringLiteral("1"));
    EXPECT_EQ(w.Combo->lineEdit()->text(), SearchComboTestItems[4]);
    EXPECT_EQ(w.Combo->lineEdit()->selectedText(), SearchComboTestItems[4].mid(3));
    EXPECT_EQ(w.ListedItems(), QStringList{SearchComboTestItems[4]});
    // Backspace takes the completion away and does not put it back.
    QTest::keyClick(w.Combo, Qt::Key_Backspace);
    EXPECT_EQ(w.Combo->lineEdit()->text(), QStringLiteral("401"));
    QTest::keyClicks(w.Combo, QStringLiteral("x"));
    EXPECT_EQ(w.Combo->lineEdit()->text(), QStringLiteral("401x"));
    EXPECT_FALSE(w.Combo->IsDropDownVisible());

    // A name: the names starting with it before a later word that does.
    w.Combo->lineEdit()->selectAll();
    QTest::keyClicks(w.Combo, QStringLiteral("han"));
    EXPECT_EQ(w.Combo->lineEdit()->text(), QStringLiteral("han"));
    EXPECT_EQ(w.ListedItems(), (QStringList{SearchComboTestItems[7], SearchComboTestItems[6]}));
    // Escape closes the list and keeps the text; a click on an item of the list takes it.
    QTest::keyClick(w.Combo, Qt::Key_Escape);
    EXPECT_FALSE(w.Combo->IsDropDownVisible());
    EXPECT_EQ(w.Combo->lineEdit()->text(), QStringLiteral("han"));
    QTest::keyClicks(w.Combo, QStringLiteral("n"));
    ASSERT_TRUE(w.Combo->IsDropDownVisible());
    QAbstractItemView* list = w.Combo->DropDownList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(w.Combo->currentIndex(), 6);
    EXPECT_FALSE(w.Combo->IsDropDownVisible());
    EXPECT_TRUE(w.Combo->hasFocus());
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

TEST(AppSearchComboTest, TheListOfMatchesTakesTheWindowsScale)
{
    for (int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        SetAppScale(scale, false);
        TSearchComboWindow w;
        QTest::keyClicks(w.Combo, QStringLiteral("Han"));
        ASSERT_TRUE(w.Combo->IsDropDownVisible());
        QAbstractItemView* list = w.Combo->DropDownList();
        EXPECT_EQ(list->font().pointSizeF(), w.Combo->font().pointSizeF());
        EXPECT_NEAR(list->font().pointSizeF(), QApplication::font().pointSizeF() * scale / 100, 0.01);
        // The window checks read the open list too.
        const QStringList faults = TextFitFaults(&w.Form);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    SetAppScale(100, false);
}

// A completion's list (the file window's paths) is a window without a parent: it shows the scale of the box
// it completes, and the window checks find it when it does not.
TEST(AppSearchComboTest, ACompletionsListTakesTheWindowsScale)
{
    for (int scale : {100, 150}) {
        SCOPED_TRACE(scale);
        SetAppScale(scale, false);
        TAppCodeForm form(nullptr, QStringLiteral("Plik"));
        QLineEdit* path = form.AddText(form.Body(), QStringLiteral("Nazwa pliku:"));
        auto* completer = new QCompleter(QStringList{QStringLiteral("wyciag_11.sta"), QStringLiteral("wyciag_10.sta")}, path);
        path->setCompleter(completer);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        path->setFocus();
        QTest::keyClicks(path, QStringLiteral("wyc"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 2000));
        EXPECT_EQ(completer->popup()->font().pointSizeF(), path->font().pointSizeF());
        EXPECT_NEAR(completer->popup()->font().pointSizeF(), QApplication::font().pointSizeF() * scale / 100, 0.01);
        QStringList faults = TextFitFaults(&form);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        if (scale != 100) {
            completer->popup()->setFont(QApplication::font());
            faults = TextFitFaults(&form);
            EXPECT_EQ(faults.filter(QStringLiteral("shows a font of")).size(), 1) << faults.join(u'\n').toStdString();
        }
        completer->popup()->hide();
    }
    SetAppScale(100, false);
}
