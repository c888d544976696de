/*
 * Checks that grid layouts and window placement are kept in the user registry and refused when
 * they no longer fit. The fixture points the registry at a file in a temporary directory.
 * TListForm is the window under test: showing it restores what is stored, destroying it writes the
 * layout back, and the tests read or change the registry in between. An entry's name has to be
 * copied out before its form is destroyed, because the registry paths are built from it
 * afterwards.
 */
#include "ui/uAppFormState.h"

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppGrid.h"
#include "ui/uAppScale.h"
#include "platform/testing/TestEnvironment.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class AppFormStateTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        ResetAppScaleForTesting();
        InitAppScale();
        TAppGridGrouping::Initialize();
        // The density test switches this off and leaves it off, so it is switched on again before
        // each test; otherwise a later test in the same process would find saving disabled.
        TAppFormState::SetLayoutsEnabled(true);
    }
    void TearDown() override
    {
        ResetAppScaleForTesting();
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
};

// A list window with two unnamed grids; the second caption can be changed to model a new design.
class TListForm : public QDialog {
public:
    TGridTableView* First;
    TGridTableView* Second;
    explicit TListForm(const QString& ASecondCaption = QStringLiteral("Nazwa"))
    {
        auto* layout = new QVBoxLayout(this);
        First = MakeGrid(ASecondCaption);
        Second = MakeGrid(QStringLiteral("Opis"));
        layout->addWidget(First);
        layout->addWidget(Second);
        resize(600, 400);
    }
    TGridTableView* MakeGrid(const QString& ACaption)
    {
        auto* view = new TGridTableView(this);
        for (const QString& caption : {QStringLiteral("Lp."), ACaption, QStringLiteral("Kwota"), QStringLiteral("Ukryta")}) {
            TGridColumn* c = view->CreateColumn();
            c->SetCaption(caption);
            c->SetWidth(100);
        }
        // A hidden column still counts in the text that identifies the grid, but its index is
        // missing from the ids offered to the user.
        view->Column(3)->SetVisible(false); // hidden in the design
        return view;
    }
};

QString ListKey() { return QStringLiteral("Listy\\") + AppProgramName() + QStringLiteral("\\TListForm"); }

} // namespace

TEST(HashLittleTest, PublishedTestValues)
{
    EXPECT_EQ(HashLittle("", 0, 0), 0xdeadbeefu);
    // 30 is the byte length of the text. The last argument is the seed: the same bytes hashed with
    // 0 and with 1 give unrelated values.
    EXPECT_EQ(HashLittle("Four score and seven years ago", 30, 0), 0x17770551u);
    EXPECT_EQ(HashLittle("Four score and seven years ago", 30, 1), 0xcd628161u);
}

TEST_F(AppFormStateTest, UnnamedGridsAreKeyedByPositionAndHashOfTheirColumns)
{
    TListForm form;
    form.show();
    TAppGridLayoutSaver* saver = TAppGridLayoutSaver::Find(&form);
    ASSERT_NE(saver, nullptr);
    const auto first = saver->EntryOf(form.First);
    const auto second = saver->EntryOf(form.Second);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Key, ListKey());
    EXPECT_EQ(first->Columns, QStringLiteral("4|Lp.|Nazwa|Kwota|Ukryta"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Lista1_[0-9A-F]{8}$")).match(first->Name).hasMatch()) << first->Name.toStdString();
    EXPECT_TRUE(second->Name.startsWith(QStringLiteral("Lista2_")));
    // The suffix is lookup3 over the UTF-16LE bytes of the column text, "#" and the visible ids.
    const QString text = QStringLiteral("4|Lp.|Nazwa|Kwota|Ukryta#|0|1|2");
    // Each QChar takes two bytes, so the 31 characters of the text are hashed as 62 bytes. The
    // hash is padded to eight digits with zeros, and toUpper() touches the digits alone, leaving
    // the prefix in mixed case.
    EXPECT_EQ(first->Name, QStringLiteral("Lista1_") + QStringLiteral("%1").arg(HashLittle(text.utf16(), static_cast<size_t>(text.size()) * 2, 0), 8, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(first->Offered, (QList<int>{0, 1, 2}));
}

TEST_F(AppFormStateTest, StoredLayoutSurvivesClosingAndReopeningButNotANewDesign)
{
    QString name;
    {
        TListForm form;
        form.show();
        name = TAppGridLayoutSaver::Find(&form)->EntryOf(form.First)->Name;
        // Column() counts shown positions, hidden columns included: after the move 0 is Kwota, 1
        // is Lp. and 2 is Nazwa. The next three lines therefore set the width of Kwota, sort by
        // Lp. and hide Nazwa.
        form.First->MoveColumn(form.First->Column(2), 0);
        form.First->Column(0)->SetWidth(180);
        form.First->Column(1)->SetSortOrder(TGridSortOrder::Descending);
        form.First->Column(2)->SetVisible(false);
    }
    EXPECT_TRUE(TUserRegistry::KeyExists(ListKey() + QStringLiteral("\\Listy1\\") + name));
    EXPECT_EQ(TUserRegistry::ReadInteger(ListKey() + QStringLiteral("\\Listy1\\") + name + QLatin1Char('\\') + name, QStringLiteral("SourceDPI"), 0), 96);
    {
        TListForm again;
        again.show();
        EXPECT_EQ(again.First->Column(0)->Caption(), QStringLiteral("Kwota"));
        EXPECT_EQ(again.First->Column(0)->Width(), 180);
        EXPECT_EQ(again.First->Column(1)->SortOrder(), TGridSortOrder::Descending);
        EXPECT_FALSE(again.First->Column(2)->Visible());
        // The second grid was stored untouched.
        EXPECT_EQ(again.Second->Column(0)->Caption(), QStringLiteral("Lp."));
    }
    {
        // A new caption gives another hash and so another name, under which nothing is stored: Lp.
        // is first again and the third column is visible, as designed.
        TListForm redesigned(QStringLiteral("Kontrahent"));
        redesigned.show();
        EXPECT_EQ(redesigned.First->Column(0)->Caption(), QStringLiteral("Lp."));
        EXPECT_TRUE(redesigned.First->Column(2)->Visible());
    }
}

TEST_F(AppFormStateTest, LayoutsOfAnotherDensityAreScaledOrDropped)
{
    QString name;
    {
        TListForm form;
        form.show();
        name = TAppGridLayoutSaver::Find(&form)->EntryOf(form.First)->Name;
        form.First->Column(0)->SetWidth(150);
    }
    const QString layoutKey = ListKey() + QStringLiteral("\\Listy1\\") + name;
    // Stored at 150 % of 96 dpi: used here, widths brought to 96 dpi.
    TUserRegistry::WriteInteger(layoutKey + QLatin1Char('\\') + name, QStringLiteral("SourceDPI"), 144);
    {
        TListForm form;
        form.show();
        // 150 pixels stored at 144 dpi become 150 * 96 / 144 = 100. When this form is destroyed it
        // stores its layout again, which is why SourceDPI is written once more below.
        EXPECT_EQ(form.First->Column(0)->Width(), 100);
    }
    TUserRegistry::WriteInteger(layoutKey + QLatin1Char('\\') + name, QStringLiteral("SourceDPI"), 110);
    TAppFormState::SetLayoutsEnabled(false); // keep the destructor from storing it again
    {
        TListForm form;
        form.show();
        // With the switch off the call is made directly. A density of 110 is not converted: the
        // call fails, the grid keeps its design width and the stored key is removed.
        EXPECT_FALSE(TAppFormState::RestoreGrid(form.First, ListKey(), name));
        EXPECT_EQ(form.First->Column(0)->Width(), 100);
    }
    EXPECT_FALSE(TUserRegistry::KeyExists(layoutKey));
}

TEST_F(AppFormStateTest, HeaderMenuKeepsOneColumnAndResetsToTheDesign)
{
    TListForm form;
    form.show();
    TGridTableView* view = form.First;
    TAppGridHeaderMenu* menu = TAppGridHeaderMenu::Find(view);
    ASSERT_NE(menu, nullptr);
    QMenu* popup = menu->Build(view->Column(0));
    QList<QAction*> actions = popup->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Ukryj kolumnę „Lp.”"));
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Kolumny"));
    QStringList listed;
    for (QAction* a : actions[1]->menu()->actions())
        listed << a->text();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Lp."), QStringLiteral("Nazwa"), QStringLiteral("Kwota")}));
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Dopasuj szerokość kolumn"));
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Przywróć układ domyślny"));
    EXPECT_TRUE(actions[4]->isEnabled());

    actions[0]->trigger();
    EXPECT_FALSE(view->Column(0)->Visible());
    // Kwota is still visible, so hiding Nazwa succeeds; hiding Kwota as well would leave the grid
    // without a visible column and is refused.
    EXPECT_TRUE(SetColumnShown(view->Column(1), false));
    EXPECT_FALSE(SetColumnShown(view->Column(2), false)); // the last visible one stays
    // Built again to pick up the new visibility. Lp. and Nazwa, now hidden, stay listed so they
    // can be shown again; Kwota's entry is disabled as the last visible column.
    popup = menu->Build(view->Column(2));
    actions = popup->actions();
    EXPECT_FALSE(actions[0]->isEnabled());
    const QList<QAction*> sub = actions[1]->menu()->actions();
    ASSERT_EQ(sub.size(), 3);
    EXPECT_FALSE(sub[2]->isEnabled());
    EXPECT_TRUE(sub[0]->isEnabled());

    // Stored first so that the reset has a key to remove. The reset then brings back the design,
    // in which Ukryta stays hidden, rather than showing every column.
    TAppFormState::SaveGrid(view, ListKey(), TAppGridLayoutSaver::Find(&form)->EntryOf(view)->Name);
    actions[4]->trigger();
    EXPECT_TRUE(view->Column(0)->Visible());
    EXPECT_TRUE(view->Column(1)->Visible());
    EXPECT_FALSE(view->Column(3)->Visible());
    EXPECT_FALSE(TUserRegistry::KeyExists(ListKey() + QStringLiteral("\\Listy1\\") + TAppGridLayoutSaver::Find(&form)->EntryOf(view)->Name));
}

TEST_F(AppFormStateTest, PlacementIsStoredAt100PercentAndFittedToTheMonitor)
{
    const QString key = QStringLiteral("Okna\\TfrmTest");
    QDialog form;
    form.setGeometry(100, 120, 500, 300);
    form.show();
    TAppFormState::SavePlacement(&form, key);
    // The centre is stored, not the left edge: 100 + 500 / 2 = 350.
    EXPECT_EQ(TUserRegistry::ReadInteger(key, QStringLiteral("SrodekX"), 0), 350);
    EXPECT_EQ(TUserRegistry::ReadInteger(key, QStringLiteral("Szerokosc"), 0), 500);
    EXPECT_EQ(TUserRegistry::ReadInteger(key, QStringLiteral("Skala"), 0), 100);
    EXPECT_EQ(TUserRegistry::ReadInteger(key, QStringLiteral("Zmaksymalizowane"), -1), 0);

    QRect bounds;
    // Starts as true so that the false below has to come from LoadPlacement.
    bool maximized = true;
    ASSERT_TRUE(TAppFormState::LoadPlacement(&form, key, bounds, maximized));
    EXPECT_EQ(bounds, QRect(100, 120, 500, 300));
    EXPECT_FALSE(maximized);

    // Another scale than the one saved: the 100 % size times the form's scale.
    SetAppScale(125, false);
    EXPECT_EQ(AppliedScale(&form), 125);
    ASSERT_TRUE(TAppFormState::LoadPlacement(&form, key, bounds, maximized));
    // 500 x 300 at 100 % gives 625 x 375 at 125 %.
    EXPECT_EQ(bounds.size(), QSize(625, 375));

    // A maximised window keeps its restored bounds.
    form.showMaximized();
    TAppFormState::SavePlacement(&form, key);
    EXPECT_EQ(TUserRegistry::ReadInteger(key, QStringLiteral("Zmaksymalizowane"), 0), 1);
    EXPECT_EQ(TUserRegistry::ReadInteger(key, QStringLiteral("SzerokoscPx"), 0), form.normalGeometry().width());

    // Too small, or centred on a monitor that is gone: ignored.
    TUserRegistry::WriteInteger(key, QStringLiteral("Szerokosc"), 99);
    EXPECT_FALSE(TAppFormState::LoadPlacement(&form, key, bounds, maximized));
    TUserRegistry::WriteInteger(key, QStringLiteral("Szerokosc"), 800);
    TUserRegistry::WriteInteger(key, QStringLiteral("SrodekX"), 5000);
    EXPECT_FALSE(TAppFormState::LoadPlacement(&form, key, bounds, maximized));
    // The registry says maximised since the last save, but a refused load does not hand that on.
    EXPECT_FALSE(maximized);
    EXPECT_EQ(TAppFormState::ReadString(QStringLiteral("Nie\\Ma"), QStringLiteral("X"), QStringLiteral("domyślny")), QStringLiteral("domyślny"));
}
