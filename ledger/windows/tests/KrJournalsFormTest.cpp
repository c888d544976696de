/*
 * Tests the journal list window and its edit dialog against the ledger store of the shared
 * fixture. Opening the list on a company without journals fills in ten defaults, so tests that
 * open it count from ten and the dialog test counts from zero. Results are checked twice, in the
 * window and by reading the store again. The list's editor and confirmation are replaced by
 * lambdas, so adding, editing and deleting run without a modal window.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrJournalsForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

class KrJournalsFormTest : public KrWindowsFixture {
protected:
    // Reads the stored rows again on each call, so it shows what was really saved and not what a
    // form holds in memory.
    int JournalCount() { return static_cast<int>(Journal.GetJournalRows(CompanyId).size()); }
    TKrJournal NewJournal(const char* ACode)
    {
        TKrJournal j;
        InitKrJournal(j, CompanyId, kjkGeneral);
        j.Code = QString::fromLatin1(ACode);
        j.Name = QStringLiteral("Dziennik ") + j.Code;
        return j;
    }
};

} // namespace

TEST_F(KrJournalsFormTest, FirstOpeningCreatesTheTenDefaultJournalsOnce)
{
    ASSERT_EQ(JournalCount(), 0);
    {
        // The block destroys the first form before the second one opens, so the second can only
        // learn of the journals from the store.
        TfrmKrJournals form(nullptr, &Journal, Company, Access);
        ASSERT_EQ(form.Rows().size(), 10);
        QStringList codes;
        for (const TKrJournalRow& r : form.Rows())
            codes << r.Journal.Code;
        EXPECT_EQ(codes, (QStringList{"ZAK", "SPR", "BANK", "KASA", "PK", "PL", "ST", "MAG", "BO", "ZAM"}));
        EXPECT_EQ(form.SummaryLabel()->text(), QStringLiteral("Dzienników: 10, aktywnych: 10."));
        EXPECT_EQ(GetGridValue(form.View(), 4, 3).toString(), QStringLiteral("Polecenia księgowania"));
        EXPECT_EQ(form.Search()->ViewCount(), 1);
    }
    TfrmKrJournals again(nullptr, &Journal, Company, Access);
    // The defaults are added only when the company has none: a second opening still finds 10, not
    // 20.
    EXPECT_EQ(again.Rows().size(), 10);
    EXPECT_EQ(JournalCount(), 10);
}

TEST_F(KrJournalsFormTest, DialogShowsThePatternExampleOrItsFaultAndSaves)
{
    TKrJournal j;
    InitKrJournal(j, CompanyId, kjkGeneral);
    // Cleared so that the keys typed below are the whole content of the two fields.
    j.Code.clear();
    j.Name.clear();
    TfrmKrJournal dialog(nullptr, &Journal, Company, j, Access.UserName, true);
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Nowy dziennik częściowy"));
    EXPECT_EQ(dialog.KindCombo()->currentText(), QStringLiteral("Polecenia księgowania"));
    QTest::keyClicks(dialog.CodeEdit(), "pk");
    QTest::keyClicks(dialog.NameEdit(), "Wyciagi");
    dialog.PatternEdit()->clear();
    // Placeholders are accepted in either case, and the example uses the code typed so far in
    // capitals: pk with number 1 gives PK/1/2025.
    QTest::keyClicks(dialog.PatternEdit(), "{kod}/{NR}/{rrrr}");
    EXPECT_EQ(dialog.ExampleLabel()->text(), QStringLiteral("Przykład: PK/1/2025"));
    dialog.PatternEdit()->setText(QStringLiteral("{KOD}/{RRRR}"));
    // The same label carries the fault when the pattern cannot be used, so the user sees it before
    // trying to save.
    EXPECT_EQ(dialog.ExampleLabel()->text(), QStringLiteral("Wzór numeru musi zawierać kolejny numer {NR}."));
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Wzór numeru musi zawierać kolejny numer {NR}."));
    EXPECT_EQ(JournalCount(), 0);

    // The outer spaces are trimmed on saving; the stored pattern below has none.
    dialog.PatternEdit()->setText(QStringLiteral(" {KOD}-{NR} "));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    // After saving, the dialog's own journal carries the new id, which the read-only dialog below
    // relies on.
    EXPECT_GT(dialog.Journal().Id, 0);
    EXPECT_EQ(dialog.Journal().Code, QStringLiteral("PK"));
    EXPECT_EQ(dialog.Journal().NumberPattern, QStringLiteral("{KOD}-{NR}"));
    EXPECT_EQ(JournalCount(), 1);

    // A read-only dialog offers only closing and saves nothing.
    TfrmKrJournal view(nullptr, &Journal, Company, dialog.Journal(), Access.UserName, false);
    EXPECT_EQ(view.TitleText(), QStringLiteral("Dziennik PK"));
    EXPECT_FALSE(view.CodeEdit()->isEnabled());
    EXPECT_FALSE(view.ActiveCheck()->isEnabled());
    // The refusal is in Save itself and not only in the disabled fields.
    EXPECT_FALSE(view.Save());
}

TEST_F(KrJournalsFormTest, AddEditAndDeleteThroughTheList)
{
    TfrmKrJournals form(nullptr, &Journal, Company, Access);
    TKrJournal edited;
    // Stands in for the dialog. It copies the journal before changing it, so the test can see what
    // the form hands over: defaults for a new one, the stored values for an existing one.
    form.SetEditor([&](TKrJournal& AJournal) {
        edited = AJournal;
        // Id 0 marks a new journal; an existing one is saved back unchanged.
        if (AJournal.Id == 0) {
            AJournal.Code = QStringLiteral("wb");
            AJournal.Name = QStringLiteral("Wyciągi bankowe");
        }
        Journal.SaveJournal(AJournal, Access.UserName);
        return true;
    });
    QStringList asked;
    bool answer = false;
    // Reads answer by reference, so one lambda serves first as No and later as Yes.
    form.SetConfirm([&](const QString& AText) {
        asked << AText;
        return answer;
    });
    ASSERT_TRUE(form.AddJournal());
    EXPECT_EQ(edited.Kind, kjkGeneral);
    EXPECT_EQ(edited.NumberPattern, QStringLiteral("{KOD}/{NR}/{RRRR}"));
    EXPECT_TRUE(edited.Code.isEmpty());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano dziennik WB."));
    // The new journal must be selected after the reload; the check also guards the index used on
    // the next line.
    ASSERT_GE(form.SelectedRow(), 0);
    EXPECT_EQ(form.Rows()[form.SelectedRow()].Journal.Code, QStringLiteral("WB"));
    EXPECT_EQ(form.SummaryLabel()->text(), QStringLiteral("Dzienników: 11, aktywnych: 11."));

    // Enter edits the focused journal; Delete asks first and a No keeps it.
    QTest::keyClick(form.View()->Table(), Qt::Key_Return);
    // The editor now receives the stored journal, whose code has become WB although wb was
    // entered.
    EXPECT_EQ(edited.Code, QStringLiteral("WB"));
    EXPECT_TRUE(form.DeleteButton()->isEnabled());
    QTest::keyClick(form.View()->Table(), Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć dziennik WB?")});
    EXPECT_EQ(JournalCount(), 11);
    answer = true;
    ASSERT_TRUE(form.DeleteJournal());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Usunięto dziennik WB."));
    EXPECT_EQ(JournalCount(), 10);
}

TEST_F(KrJournalsFormTest, WithoutTheSettingsRightTheListIsReadOnly)
{
    TKrJournalAccess reader = Access;
    // Only this one right is cut down to viewing; the rest of the access stays as the fixture
    // gives it.
    reader.Accounts = TUserPermissions{upView};
    TfrmKrJournals form(nullptr, &Journal, Company, reader);
    bool opened = false;
    form.SetEditor([&](TKrJournal&) {
        opened = true;
        return false;
    });
    EXPECT_FALSE(form.CanEdit());
    EXPECT_FALSE(form.AddJournalButton()->isEnabled());
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
    // Called directly, past the disabled button: the method must refuse too, and before the editor
    // opens.
    EXPECT_FALSE(form.AddJournal());
    EXPECT_FALSE(opened);
    EXPECT_FALSE(form.DeleteJournal());
    // The ten defaults are created on opening even for a user who may only view.
    EXPECT_EQ(JournalCount(), 10);
    EXPECT_TRUE(form.StatusText().contains(QStringLiteral("KR_ACCOUNTS")));
}
