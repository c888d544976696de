// The frame's look in both appearances and the Polish texts of Qt's own dialogs and menus.

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/GridView.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGrid.h"
#include "ui/uAppTexts.h"
#include "ui/uAppTheme.h"
#include "platform/testing/TestEnvironment.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class AppLookTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        SetSystemDarkProvider([] { return false; });
        EnsureAppTheme();
    }
    void TearDown() override
    {
        SetThemeMode(TAppThemeMode::tmLight, false);
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
};

int ColourDistance(const QColor& A, const QColor& B)
{
    return std::abs(A.red() - B.red()) + std::abs(A.green() - B.green()) + std::abs(A.blue() - B.blue());
}

QStringList MenuTexts(QMenu* AMenu)
{
    QStringList texts;
    for (QAction* a : AMenu->actions())
        if (!a->isSeparator()) texts << a->text().section(u'\t', 0, 0).remove(u'&');
    return texts;
}

// A disabled control's text stands out less from its background than an enabled one's, in both looks.
TEST_F(AppLookTest, DisabledControlsLookDisabledInBothAppearances)
{
    for (TAppThemeMode mode : {TAppThemeMode::tmLight, TAppThemeMode::tmDark}) {
        SetThemeMode(mode, false);
        SCOPED_TRACE(ThemeModeCaption(mode).toStdString());
        const QPalette p = QApplication::palette();
        const struct {
            QPalette::ColorRole Text, Background;
        } pairs[] = {{QPalette::WindowText, QPalette::Window}, {QPalette::Text, QPalette::Base}, {QPalette::ButtonText, QPalette::Button}};
        for (const auto& pair : pairs) {
            const int enabled = ColourDistance(p.color(QPalette::Active, pair.Text), p.color(QPalette::Active, pair.Background));
            const int disabled = ColourDistance(p.color(QPalette::Disabled, pair.Text), p.color(QPalette::Disabled, pair.Background));
            EXPECT_LT(disabled, enabled * 3 / 4) << int(pair.Text);
            EXPECT_GT(disabled, 90) << "still readable";
        }
        // And on the screen: the same button drawn enabled and disabled differs.
        QPushButton button(QStringLiteral("Zapisz"));
        button.resize(120, 32);
        const QImage on = button.grab().toImage();
        button.setEnabled(false);
        EXPECT_NE(button.grab().toImage(), on);
    }
}

// Switched to the dark appearance while shown: an empty check box and radio button can be seen, and a
// control with a style sheet of its own (the ribbon's "Plik") takes the light text.
TEST_F(AppLookTest, TheDarkAppearanceKeepsCheckBoxesAndStyledButtonsVisible)
{
    QWidget window;
    auto* check = new QCheckBox(QStringLiteral("Aktywny"), &window);
    auto* radio = new QRadioButton(QStringLiteral("Wn"), &window);
    radio->move(0, 40);
    auto* file = new QToolButton(&window);
    file->setText(QStringLiteral("Plik"));
    file->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    file->move(0, 80);
    window.resize(200, 120);
    window.show();
    QApplication::processEvents();
    SetThemeMode(TAppThemeMode::tmDark, false);
    QApplication::processEvents();
    const QColor background = window.palette().color(QPalette::Window);
    ASSERT_LT(background.lightness(), 128);
    EXPECT_GT(ColourDistance(file->palette().color(QPalette::ButtonText), background), 300) << "„Plik” on the dark ribbon";
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(check), static_cast<QAbstractButton*>(radio)}) {
        QStyleOptionButton option;
        option.initFrom(button);
        const QRect indicator = button->style()->subElementRect(
            qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, button);
        const QImage shot = button->grab().toImage();
        int strongest = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                strongest = std::max(strongest, ColourDistance(QColor(shot.pixel(x, y)), background));
        EXPECT_GT(strongest, 200) << button->text().toStdString() << ": the empty indicator stands out from the window";
    }
}

// A list's check boxes in the dark appearance: dark boxes that stand out from the dark rows, not light boxes
// drawn in the colours of the light one.
TEST_F(AppLookTest, AListsCheckBoxesFollowTheDarkAppearance)
{
    SetThemeMode(TAppThemeMode::tmDark, false);
    TGridTableView grid;
    AddGridColumn(&grid, QStringLiteral("Aktywny"), TGridValueType::Boolean, 80);
    AddGridColumn(&grid, QStringLiteral("Nazwa"), TGridValueType::String, 120);
    SetGridRowCount(&grid, 3);
    for (int r = 0; r < 3; ++r) {
        SetGridValue(&grid, r, 0, r == 1);
        SetGridValue(&grid, r, 1, QStringLiteral("Wiersz %1").arg(r + 1));
    }
    grid.resize(260, 180);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTableView* table = grid.Table();
    // The focused row is drawn in the selection's colour; the rows judged here are the other two.
    table->setCurrentIndex(table->model()->index(2, 1));
    QApplication::processEvents();
    const QImage shot = table->viewport()->grab().toImage();
    const QStyle* style = table->style();
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth), style->pixelMetric(QStyle::PM_IndicatorHeight));
    for (int r : {0, 1}) {
        SCOPED_TRACE(r);
        const QRect cell = table->visualRect(table->model()->index(r, 0));
        const QRect indicator(cell.center() - QPoint(box.width() / 2, box.height() / 2), box);
        const QColor row(shot.pixel(cell.left() + 2, cell.top() + 2));
        ASSERT_LT(row.lightness(), 128) << "a dark row";
        int strongest = 0;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                strongest = std::max(strongest, ColourDistance(QColor(shot.pixel(x, y)), row));
        EXPECT_GT(strongest, 120) << "the box stands out from its row";
        if (r == 0) {
            EXPECT_LT(QColor(shot.pixel(indicator.center())).lightness(), 128) << "an empty box is dark inside";
        }
    }
}

// Qt's own menus and buttons speak Polish; the frame's wording wins where it has its own.
TEST_F(AppLookTest, QtDialogsAndMenusArePolish)
{
    ASSERT_TRUE(QtTranslationLoaded()) << "qtbase_pl.qm (package qt6-translations-l10n)";
    QLineEdit edit(QStringLiteral("Żółw"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QStringList texts = MenuTexts(menu.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Wklej"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Zaznacz wszystko"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Skopiuj"))) << texts.join(u'|').toStdString();

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Anuluj"));

    EXPECT_EQ(QCoreApplication::translate("QTabBar", "Close Tab"), QStringLiteral("Zamknij zakładkę"));
    EXPECT_EQ(QCoreApplication::translate("QCalendarWidget", "Today"), QStringLiteral("Dziś"));
    EXPECT_EQ(QCoreApplication::translate("QDateTimeEdit", "Invalid Date"), QStringLiteral("Niepoprawna data"));
    // A text the frame has no word for keeps Qt's translation (or the text itself).
    EXPECT_TRUE(AppFrameText(QStringLiteral("&Paste")).isEmpty());

    // Dates of Qt's own controls: Polish month names and Monday first, not "Dec".
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 12, 18));
    EXPECT_EQ(calendar.locale().language(), QLocale::Polish);
    EXPECT_EQ(calendar.firstDayOfWeek(), Qt::Monday);
    EXPECT_EQ(QLocale().language(), QLocale::Polish);
    EXPECT_NE(QLocale().toString(QDate(2026, 12, 18), QStringLiteral("MMM")), QStringLiteral("Dec"));
}

} // namespace
