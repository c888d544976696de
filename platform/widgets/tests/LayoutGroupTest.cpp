/*
 * Puts layout groups into real windows and checks where their items land, reading the geometry of
 * the widgets and no inner state of the groups. Each test builds a window, adds items to a
 * TLayoutGroup, shows the window, waits until it is exposed, activates the layout and then
 * compares positions. Where the width changes or an item is added after the window is shown, the
 * posted LayoutRequest events are delivered too before anything is read, because Qt queues these
 * recalculations. The cases cover wrapping rows, cells that take the free width or gather at the
 * end, a wrapping row inside another, and the horizontal and vertical directions.
 */
#include "platform/widgets/LayoutGroup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A window with a wrapping row of a captioned combo and four buttons above a table.
struct TFlowWindow {
    // The root group is a child of this window and goes with it when the struct ends. The pointers
    // below are kept for looking at the widgets; nothing here deletes them.
    QWidget Window;
    TLayoutGroup* Row;
    QComboBox* Combo;
    QLabel* Caption;
    std::vector<QPushButton*> Buttons;
    QTableView* Table;

    // The fixed widths make the wrapping predictable whatever the style or font: the combo and the
    // four buttons need 150 + 4 * 120 = 630 before the caption and the spacing are added. The
    // widths the tests resize to are chosen around that sum.
    TFlowWindow()
    {
        auto* outer = new QVBoxLayout(&Window);
        auto* root = new TLayoutGroup(&Window, QString(), TLayoutDirection::Vertical, true);
        outer->addWidget(root);
        Row = root->AddGroup(QString(), TLayoutDirection::Flow, true);
        Combo = new QComboBox;
        Combo->setFixedWidth(150);
        // The caption label is made by the group, so it is taken from the returned item; the tests
        // need its geometry.
        Caption = Row->AddItem(Combo, QStringLiteral("Okres:"), TLayoutAlign::Left)->CaptionLabel();
        for (const char* text : {"Dodaj", "Edytuj", "Usuń wszystkie", "Odśwież"}) {
            auto* b = new QPushButton(QString::fromUtf8(text));
            b->setFixedWidth(120);
            Row->AddItem(b, QString(), TLayoutAlign::Left, Qt::AlignVCenter);
            Buttons.push_back(b);
        }
        Table = new QTableView;
        root->AddItem(Table, QString(), TLayoutAlign::Client);
        root->SetItemStretch(Table, 1);
    }
    // Only the width matters to the tests, so the height stays at 400. Activating the layout
    // places the items at once, and the rounds of posted requests let groups that ask for another
    // pass while being laid out settle before positions are read.
    void Resize(int AWidth)
    {
        Window.resize(AWidth, 400);
        Window.layout()->activate();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Counts the distinct top edges of the controls that are not hidden: tops of 0, 0, 0, 30 and
    // 30 give two rows. This holds only while the controls of one row share the same top, so a
    // control of another height would need another way of counting.
    int RowCount() const
    {
        std::set<int> tops;
        if (!Combo->isHidden())
            tops.insert(Combo->y());
        for (QPushButton* b : Buttons)
            if (!b->isHidden())
                tops.insert(b->y());
        return static_cast<int>(tops.size());
    }
};

} // namespace

TEST(LayoutGroupTest, FlowRowMovesItemsToFurtherRowsWhenNarrow)
{
    TFlowWindow w;
    w.Window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.Window));

    // Wide: one row, in the order added, the caption right in front of its control.
    w.Resize(1000);
    EXPECT_EQ(w.RowCount(), 1);
    EXPECT_LT(w.Caption->geometry().right(), w.Combo->x());
    // Compares the vertical middles in whole pixels, so the caption may be lower or higher than
    // the combo as long as both are centred on the same line.
    EXPECT_EQ(w.Caption->y() + w.Caption->height() / 2, w.Combo->y() + w.Combo->height() / 2) << "caption beside its control";
    for (size_t i = 1; i < w.Buttons.size(); ++i)
        EXPECT_GT(w.Buttons[i]->x(), w.Buttons[i - 1]->geometry().right());
    // Kept for the comparison after narrowing: the table has to move down once the row needs more
    // height.
    const int tableTopWide = w.Table->y();

    // Narrow: the buttons that do not fit start a second row at the left edge; the table moves down and nothing
    // is cut or overlaps.
    w.Resize(480);
    // The combo and three buttons already need 150 + 3 * 120 = 510, more than 480, so a button has
    // to wrap. The second row can take three buttons, 360 plus spacing, so two rows are enough
    // wherever the break falls.
    EXPECT_EQ(w.RowCount(), 2);
    // The last button added stands on the last row, so its top is the top of the second one.
    const int second = w.Buttons.back()->y();
    EXPECT_GT(second, w.Combo->geometry().bottom());
    // Starts beyond any position possible in a window 480 wide, so the first button found on the
    // second row replaces it.
    int leftmost = 10000;
    for (QPushButton* b : w.Buttons) {
        // A fixed width that is still 120 shows that the row wrapped the button and did not
        // squeeze it.
        EXPECT_EQ(b->width(), 120) << b->text().toStdString();
        EXPECT_LE(b->geometry().right(), w.Row->width()) << b->text().toStdString();
        if (b->y() == second)
            leftmost = std::min(leftmost, b->x());
    }
    EXPECT_EQ(leftmost, w.Caption->x()) << "a new row starts at the left edge";
    EXPECT_GT(w.Table->y(), tableTopWide);
    EXPECT_GE(w.Table->y(), w.Buttons.back()->geometry().bottom());

    // Narrower than two buttons: one cell per row; the group asks for the height of all the rows.
    w.Resize(200);
    // Two buttons need 240, so at 200 the captioned combo and the four buttons take a row each:
    // five in all.
    EXPECT_EQ(w.RowCount(), 5);
    // The 150 is the fixed width of the combo. It is more than a button's 120 even without the
    // caption, so this cell sets the least width of the whole row.
    EXPECT_EQ(w.Row->layout()->minimumSize().width(), w.Caption->sizeHint().width() + w.Row->layout()->spacing() + 150)
        << "the widest cell: the combo with its caption";
    // Five button heights are a lower bound, as the spacing between the rows comes on top.
    EXPECT_GE(w.Row->heightForWidth(200), 5 * w.Buttons[0]->height());

    // A hidden item leaves no gap: the others close up into fewer rows.
    w.Resize(560);
    EXPECT_EQ(w.RowCount(), 2);
    // Hidden through its layout item and not through the combo itself, so that the caption has to
    // disappear with the control; the check after the next resize looks at that.
    TLayoutItem::Of(w.Combo)->SetVisible(false);
    w.Resize(560);
    EXPECT_FALSE(w.Caption->isVisible());
    EXPECT_EQ(w.RowCount(), 1) << "four buttons of 120 fit on one row of 560 without the combo";
    // The first button takes the very start of the row: neither the hidden cell nor the spacing
    // after it is left over.
    EXPECT_EQ(w.Buttons[0]->x(), 0);
}

// First a left and a right cell stand at the two ends of the row, then a client cell joins them
// and takes the free width, so the right cell no longer moves to the end.
TEST(LayoutGroupTest, FlowCellsAlignedClientShareTheFreeWidthAndRightOnesGatherAtTheEnd)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    // Without margins the row is as wide as the window, and its edges can be compared with exact
    // pixels.
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new TLayoutGroup(&window, QString(), TLayoutDirection::Flow, true);
    outer->addWidget(row);
    auto* left = new QPushButton(QStringLiteral("Lewy"));
    left->setFixedWidth(100);
    auto* right = new QPushButton(QStringLiteral("Prawy"));
    right->setFixedWidth(100);
    row->AddItem(left, QString(), TLayoutAlign::Left);
    row->AddItem(right, QString(), TLayoutAlign::Right);
    window.resize(600, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.layout()->activate();
    EXPECT_EQ(left->x(), 0);
    // QRect::right() is left + width - 1, so a control ending at the edge of a row 600 wide
    // reports 599.
    EXPECT_EQ(right->geometry().right(), row->width() - 1);

    auto* text = new QLabel(QStringLiteral("Podsumowanie"));
    row->AddItem(text, QString(), TLayoutAlign::Client);
    text->show(); // added after the window was shown
    window.layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(text->geometry().right(), row->width() - 1) << "the client cell takes the rest of its row";
    EXPECT_LT(right->x(), text->x()) << "with a client cell on the row, right cells stay in their place";
}

// A wrapping group is the only cell of another wrapping group, so the height its extra rows need
// must pass through two groups to reach the window's layout.
TEST(LayoutGroupTest, NestedFlowRowWrapsInsideItsCellAndTheOuterRowMakesRoom)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new TLayoutGroup(&window, QString(), TLayoutDirection::Flow, true);
    outer->addWidget(row);
    auto* below = new QPushButton(QStringLiteral("Poniżej"));
    outer->addWidget(below);
    // The stretch takes the spare height, so the button below stands right under the row and would
    // be covered if the row asked for too little.
    outer->addStretch(1);
    TLayoutGroup* tools = row->AddGroup(QString(), TLayoutDirection::Flow, true);
    std::vector<QPushButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QStringLiteral("Przycisk %1").arg(i + 1));
        // Two buttons of 150 and their spacing fit into 330, three would need 450, so four buttons
        // give two rows.
        b->setFixedSize(150, 30);
        tools->AddItem(b, QString(), TLayoutAlign::Left);
        buttons.push_back(b);
    }
    window.resize(330, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(buttons[1]->y(), buttons[0]->y());
    EXPECT_GT(buttons[2]->y(), buttons[0]->y()) << "two buttons of 150 a row in 330";
    // The button's geometry is relative to the inner group while the lower button's is relative to
    // the window, hence the mapping before they are compared.
    EXPECT_GE(below->y(), tools->mapTo(&window, buttons[3]->geometry().bottomLeft()).y()) << "nothing below is covered";
}

// Checks a row that does not wrap, first with its free width left between the left and the right
// controls, then with a client item that takes it.
TEST(LayoutGroupTest, HorizontalRowPacksItsControlsAtTheStartAndRightOnesAtTheEnd)
{
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new TLayoutGroup(&window, QString(), TLayoutDirection::Horizontal, true);
    outer->addWidget(row);
    auto* combo = new QComboBox;
    QLabel* caption = row->AddItem(combo, QStringLiteral("Rok:"), TLayoutAlign::Left)->CaptionLabel();
    auto* first = new QPushButton(QStringLiteral("Przelicz"));
    auto* second = new QPushButton(QStringLiteral("Odśwież"));
    auto* last = new QPushButton(QStringLiteral("Zamknij"));
    row->AddItem(first, QString(), TLayoutAlign::Left, Qt::AlignVCenter);
    row->AddItem(second, QString(), TLayoutAlign::Left, Qt::AlignVCenter);
    row->AddItem(last, QString(), TLayoutAlign::Right, Qt::AlignVCenter);
    window.resize(1200, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.layout()->activate();
    // The free width stays after the controls, not between a caption and its control or between buttons.
    EXPECT_LT(combo->x() - caption->geometry().right(), 20);
    // Twenty pixels leave room for the spacing of the style; a share of the free width of a 1200
    // wide window would be far more.
    EXPECT_LT(first->x() - combo->geometry().right(), 20);
    EXPECT_LT(second->x() - first->geometry().right(), 20);
    EXPECT_EQ(caption->width(), caption->sizeHint().width());
    EXPECT_EQ(last->geometry().right(), row->width() - 1);

    // An item that takes the free width gets all of it.
    auto* search = new QLabel(QStringLiteral("Szukaj"));
    row->AddItem(search, QString(), TLayoutAlign::Client);
    // A widget that joins a window already on screen stays hidden until it is shown explicitly.
    search->show();
    window.layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_LT(last->x() - search->geometry().right(), 20);
    EXPECT_EQ(last->geometry().right(), row->width() - 1);
}

// Two vertical groups stand side by side in one row: one holds combo boxes, which keep their own
// height, the other a table, which grows. The table makes the row high, and the fields must not
// spread over that height.
TEST(LayoutGroupTest, VerticalGroupTallerThanItsFieldsKeepsThemAtItsTopUnlessOneTakesTheHeight)
{
    QWidget window;
    auto* outer = new QHBoxLayout(&window);
    auto* fields = new TLayoutGroup(&window, QStringLiteral("Dane"), TLayoutDirection::Vertical);
    auto* list = new TLayoutGroup(&window, QStringLiteral("Lista"), TLayoutDirection::Vertical);
    outer->addWidget(fields);
    outer->addWidget(list);
    auto* first = new QComboBox;
    auto* second = new QComboBox;
    fields->AddItem(first, QStringLiteral("Rok:"), TLayoutAlign::Client);
    fields->AddItem(second, QStringLiteral("Okres:"), TLayoutAlign::Client);
    auto* table = new QTableView;
    list->AddItem(table, QString(), TLayoutAlign::Client);
    window.resize(800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.layout()->activate();
    EXPECT_EQ(fields->height(), list->height()) << "both groups stand as high as the row";
    EXPECT_LT(second->y() - first->geometry().bottom(), 20) << "the fields stay together at the top";
    // The window is 500 high; the 100 pixels of difference leave room for margins and the title of
    // the group.
    EXPECT_GT(table->height(), 400) << "a control that takes the height still fills its group";
}
