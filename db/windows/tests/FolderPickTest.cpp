// The pick button beside a path field: placement, enabled state, start folder, preset name, cancel.

#include "db/windows/uAppFolderPick.h"
#include "platform/testing/TempDir.h"
#include "ui/uAppCodeForm.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Tests the button that lets a user choose a path for a text field. The fixture replaces the
// system dialog with a hook that records what the button asked for in Calls and returns Answer, so
// a test sets Answer before a click and reads Calls after it. An empty Answer stands for a
// cancelled dialog.
struct TPickCall {
    QString Title, Start, Preset, Filter;
};

class FolderPickTest : public TTempDirTest {
protected:
    std::vector<TPickCall> Calls;
    QString Answer;
    void SetUp() override
    {
        // Captures the fixture itself, so the hook has to be cleared before the fixture is
        // destroyed.
        PickDialogHook() = [this](const QString& ATitle, const QString& AStart, const QString& APreset, const QString& AFilter) {
            Calls.push_back({ATitle, AStart, APreset, AFilter});
            return Answer;
        };
    }
    void TearDown() override { PickDialogHook() = nullptr; }
};

} // namespace

TEST_F(FolderPickTest, ButtonFollowsTheFieldAndWritesTheChoiceBack)
{
    TAppCodeForm form(nullptr, QStringLiteral("Okno"));
    auto* edit = form.AddText(form.Body(), QStringLiteral("Katalog kopii:"));
    QPushButton* button = AddPickButton(TLayoutItem::Of(edit), edit, QStringLiteral("Katalog kopii"), QString());
    EXPECT_EQ(button->text(), QStringLiteral("Wybierz..."));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Katalog kopii"));
    EXPECT_TRUE(button->isEnabled());
    // Only the field is switched; the button must follow without being told.
    edit->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    edit->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());

    // A missing folder under an existing one starts in the existing parent.
    edit->setText(Temp.FilePath(QStringLiteral("brak")));
    Answer = Temp.FilePath(QStringLiteral("wybrany"));
    button->click();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(QDir(Calls[0].Start), QDir(Temp.Path()));
    EXPECT_TRUE(Calls[0].Filter.isEmpty());
    EXPECT_EQ(edit->text(), Answer);
    // Cancelling leaves the field as it was.
    Answer.clear();
    // Answer is empty now, so the field must keep the path chosen before.
    button->click();
    EXPECT_EQ(edit->text(), Temp.FilePath(QStringLiteral("wybrany")));
}

TEST_F(FolderPickTest, FileFieldPresetsTheNameInItsFolder)
{
    const QString file = Temp.FilePath(QStringLiteral("firma_20250101_120000.zip"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TAppCodeForm form(nullptr, QStringLiteral("Okno"));
    auto* edit = form.AddText(form.Body(), QStringLiteral("Plik kopii:"));
    const QString filter = QStringLiteral("Kopie bazy danych (*.bak; *.zip)|*.bak;*.zip|Wszystkie pliki (*.*)|*.*");
    QPushButton* button = AddPickButton(TLayoutItem::Of(edit), edit, QStringLiteral("Plik kopii do odtworzenia"), filter);
    // The leading spaces must be dropped before the path is split into a start folder and a preset
    // name.
    edit->setText(QStringLiteral("  ") + file);
    button->click();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(QDir(Calls[0].Start), QDir(Temp.Path()));
    EXPECT_EQ(Calls[0].Preset, QStringLiteral("firma_20250101_120000.zip"));
    EXPECT_EQ(Calls[0].Filter, filter);
    // The filter text is pairs of caption and mask separated by bars. Masks in the caption are
    // replaced, not repeated, and semicolons become spaces, as Qt expects: "*.bak;*.zip" turns
    // into "(*.bak *.zip)".
    EXPECT_EQ(PickNameFilters(filter), (QStringList{QStringLiteral("Kopie bazy danych (*.bak *.zip)"), QStringLiteral("Wszystkie pliki (*.*)")}));
    // Three parts make one pair and a caption without a mask; the leftover is dropped.
    EXPECT_EQ(PickNameFilters(QStringLiteral("Programy|*.exe|Sierota")), QStringList{QStringLiteral("Programy (*.exe)")});
}

TEST_F(FolderPickTest, RefusesAFieldOutsideAGroupAndSurvivesTheFieldsEnd)
{
    QLineEdit loose;
    try {
        // Without a layout item there is nowhere to place the button, so the call must throw
        // instead of returning.
        AddPickButton(nullptr, &loose, QStringLiteral("T"), QString());
        FAIL() << "no error";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Przycisk wyboru wymaga pola w grupie układu okna."));
    }
    TAppCodeForm form(nullptr, QStringLiteral("Okno"));
    auto* edit = form.AddText(form.Body(), QStringLiteral("Katalog:"));
    QPushButton* button = AddPickButton(TLayoutItem::Of(edit), edit, QStringLiteral("Katalog"), QString());
    auto* action = button->findChild<TPickAction*>();
    ASSERT_NE(action, nullptr);
    // The button outlives its field here, so its action has to notice that the field is gone.
    delete edit;
    EXPECT_TRUE(action->Update());
    EXPECT_FALSE(action->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    // Execute reports the click as handled but opens no dialog, as the empty Calls shows.
    EXPECT_TRUE(action->Execute());
    EXPECT_TRUE(Calls.empty());
}
