/*
 * Checks the list of category accounts and the dialog that edits one of them, both working on real
 * tables of a test company. Item writes rows straight through Schemes, the windows then read them,
 * and the tests compare grid cells, status texts and the stored rows. Account names in the list
 * depend on the company's year and its chart, so one test reopens the list after each change to
 * that data. Callbacks for the editor and the confirmation replace modal dialogs. The same base
 * also builds the two sample windows registered at the end.
 */
#include "KrSchemeWindowsFixture.h"
#include "ledger/windows/uKrCategoryAccountForm.h"
#include "ledger/windows/uKrCategoryAccountsForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "platform/testing/QtPrinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Stored category accounts over the shared company.
struct TKrCategoryFormBase : TKrSchemeTablesBase {
    // Stores a category account and returns it as it stands after saving, so a test can later
    // compare its Id. Init fills in the company and kind, and the code and number are set
    // afterwards.
    TKrCategoryAccount Item(TKrCategoryKind AKind, const QString& ACode, const QString& AAccount)
    {
        TKrCategoryAccount a;
        InitKrCategoryAccount(a, Company.Id, AKind);
        a.Code = ACode;
        a.AccountNumber = AAccount;
        Schemes.SaveCategoryAccount(a, QStringLiteral("test"));
        return a;
    }
};

// The data base class is separate from ::testing::Test, which lets the window samples below create
// it outside a test.
class KrCategoryAccountsFormTest : public ::testing::Test, protected TKrCategoryFormBase {
protected:
    void TearDown() override { UnregisterKrJournalModule(); }
};

} // namespace

TEST_F(KrCategoryAccountsFormTest, DialogStoresTheCodeUpperCasedAndRefusesVariants)
{
    TKrCategoryAccount item;
    InitKrCategoryAccount(item, Company.Id, kckPayroll);
    // The last argument opens the dialog for editing; the read-only case further down passes
    // false.
    TfrmKrCategoryAccount form(nullptr, &Schemes, item, QStringLiteral("anna"), true);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Nowe konto kategorii"));
    EXPECT_EQ(form.KindCombo()->currentText(), QStringLiteral("Składnik płac"));
    QTest::keyClicks(form.CodeEdit(), QStringLiteral(" uslugi "));
    // A bar separates account variants, which a category account must not have, so this number is
    // refused before anything reaches the table.
    QTest::keyClicks(form.AccountEdit(), QStringLiteral("4|5"));
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Numer konta kategorii nie może mieć wariantów „|”."));
    EXPECT_TRUE(Schemes.GetCategoryAccounts(Company.Id).isEmpty());

    // The same dialog is used again after the refusal. Saving drops the spaces inside and around
    // the number and upper-cases it, so " 234 - {pracownik} " is stored as "234-{PRACOWNIK}", just
    // as " uslugi " becomes "USLUGI".
    form.AccountEdit()->setText(QStringLiteral(" 234 - {pracownik} "));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    const TKrCategoryAccounts stored = Schemes.GetCategoryAccounts(Company.Id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.at(0).Code, QStringLiteral("USLUGI"));
    EXPECT_EQ(stored.at(0).AccountNumber, QStringLiteral("234-{PRACOWNIK}"));
    EXPECT_EQ(stored.at(0).Kind, kckPayroll);

    TfrmKrCategoryAccount view(nullptr, &Schemes, stored.at(0), QStringLiteral("anna"), false);
    EXPECT_EQ(view.TitleText(), QStringLiteral("Konto kategorii USLUGI"));
    EXPECT_EQ(view.StatusText(), KrCategoryReadOnlyText());
    EXPECT_FALSE(view.CodeEdit()->isEnabled());
    // Save itself refuses in view mode, independently of the disabled fields.
    EXPECT_FALSE(view.Save());
}

TEST_F(KrCategoryAccountsFormTest, AccountNamesComeFromTheReferenceYear)
{
    {
        // With no year there is no chart to take names from, and the summary says so instead of
        // counting missing accounts.
        TfrmKrCategoryAccounts empty(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
        EXPECT_EQ(empty.SummaryLabel()->text(), QStringLiteral("Kont kategorii: 0 - firma nie ma roku obrotowego."));
        EXPECT_FALSE(empty.EditButton()->isEnabled());
        // Nothing is selected in an empty list, so the call is refused with a hint and no editor
        // opens.
        EXPECT_FALSE(empty.EditCategory());
        EXPECT_TRUE(empty.StatusIsError());
        EXPECT_EQ(empty.StatusText(), QStringLiteral("Zaznacz konto kategorii na liście."));
    }
    Item(kckPayroll, QStringLiteral("WYNAGR"), QStringLiteral("234-{PRACOWNIK}"));
    // Saved second but shown in row 0, because the list is ordered by kind. That is why the checks
    // on 234-{PRACOWNIK} below read row 1.
    Item(kckPurchaseCost, QStringLiteral("USLUGI"), QStringLiteral("402"));
    {
        TfrmKrCategoryAccounts form(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
        EXPECT_EQ(form.SummaryLabel()->text(), QStringLiteral("Kont kategorii: 2 - firma nie ma roku obrotowego."));
        // Without a year the name cell stays empty; the "not in the chart" text appears only once
        // there is a year to name.
        EXPECT_EQ(GetGridValue(form.View(), 0, 4).toString(), QString());
    }
    // The year exists but its chart holds neither 234 nor 402, so both category accounts count as
    // missing.
    const TKrYear bare = AddYear(false);
    {
        TfrmKrCategoryAccounts form(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
        EXPECT_EQ(GetGridValue(form.View(), 1, 4).toString(), QStringLiteral("(brak w planie kont roku %1)").arg(bare.DisplayName()));
        EXPECT_EQ(form.SummaryLabel()->text(),
                  QStringLiteral("Kont kategorii: 2, plan kont roku %1, bez konta w planie: 2.").arg(bare.DisplayName()));
    }
    TKrChartTemplates::Apply(&Books, bare.Id, kctTradeServices, QStringLiteral("test"));
    // A new window is opened because the chart was filled after the previous one had loaded.
    TfrmKrCategoryAccounts form(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
    const TKrAccounts chart = Books.GetAccounts(bare.Id);
    // The name is looked up by the fixed part of the number: 234-{PRACOWNIK} is not an account
    // itself, so it shows the name of account 234.
    const int i234 = TKrAccountArrayHelper::IndexOfNumber(chart, QStringLiteral("234"));
    ASSERT_GE(i234, 0);
    // Sorted by kind: the purchase cost first, then the pay component.
    EXPECT_EQ(GetGridValue(form.View(), 1, 3).toString(), QStringLiteral("234-{PRACOWNIK}"));
    EXPECT_EQ(GetGridValue(form.View(), 1, 4).toString(), chart.at(i234).Name);

    form.SelectKind(kckPayroll);
    EXPECT_EQ(form.Items().size(), 1);
    EXPECT_EQ(form.Items().at(0).Code, QStringLiteral("WYNAGR"));
}

TEST_F(KrCategoryAccountsFormTest, ActionsFollowTheRights)
{
    const TKrCategoryAccount paid = Item(kckPayroll, QStringLiteral("WYNAGR"), QStringLiteral("231"));
    const TKrSchemeAccess viewOnly{QStringLiteral("ewa"), {upView}, {upView}};
    TfrmKrCategoryAccounts view(nullptr, &Books, &Schemes, Company, viewOnly);
    int editorCalls = 0;
    // Both callbacks would agree if they were asked. A refusal below therefore comes from the
    // missing rights, and editorCalls would reveal an editor opened by mistake.
    view.Editor() = [&](TKrCategoryAccount&) { ++editorCalls; return true; };
    view.Confirm() = [](const QString&) { return true; };
    EXPECT_EQ(view.StatusText(), KrCategoryReadOnlyText());
    EXPECT_FALSE(view.AddCategoryButton()->isEnabled());
    EXPECT_FALSE(view.AddCategory());
    EXPECT_FALSE(view.InstallStandard());
    // A row is focused first, so that the deletion is not refused merely for lack of a selection.
    view.View()->FocusRecord(0);
    EXPECT_FALSE(view.DeleteCategory());
    EXPECT_EQ(editorCalls, 0);
    EXPECT_EQ(Schemes.GetCategoryAccounts(Company.Id).size(), 1);

    TfrmKrCategoryAccounts form(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
    form.SelectKind(kckPayroll);
    TKrCategoryKind offered = kckRevenue;
    // Stands in for the dialog and, like it, saves the item itself before returning true. It also
    // changes the kind from the offered payroll to revenue, so the saved row falls outside the
    // active filter.
    form.Editor() = [&](TKrCategoryAccount& AItem) {
        offered = AItem.Kind;
        AItem.Kind = kckRevenue;
        AItem.Code = QStringLiteral("TOWARY");
        AItem.AccountNumber = QStringLiteral("731");
        Schemes.SaveCategoryAccount(AItem, QStringLiteral("anna"));
        return true;
    };
    ASSERT_TRUE(form.AddCategory());
    // The new item starts with the kind chosen in the filter.
    EXPECT_EQ(offered, kckPayroll);
    // The filter goes back to its first entry, since under the payroll filter the new revenue row
    // would be hidden and could not be selected.
    EXPECT_EQ(form.KindFilter()->currentIndex(), 0);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano konto kategorii TOWARY: 731."));
    ASSERT_GE(form.Selected(), 0);
    EXPECT_EQ(form.Items().at(form.Selected()).Code, QStringLiteral("TOWARY"));

    form.Confirm() = [](const QString& AText) {
        EXPECT_EQ(AText, QStringLiteral("Usunąć konto kategorii TOWARY (Rodzaj przychodu)?"));
        return true;
    };
    ASSERT_TRUE(form.DeleteCategory());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Usunięto konto kategorii TOWARY."));
    // Only the row saved at the start of the test remains.
    EXPECT_EQ(Schemes.GetCategoryAccounts(Company.Id).at(0).Id, paid.Id);

    // The first call adds accounts for standard categories that have none; the second finds
    // nothing left to add and returns false with a message.
    EXPECT_TRUE(form.InstallStandard());
    EXPECT_FALSE(form.InstallStandard());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wszystkie kategorie wzorcowe mają już konta."));
}

ARDENO_APP_WINDOW(KrCategoryAccountsForm, [] {
    // The window gets raw pointers to Books and Schemes inside this object, so the shared pointer
    // is handed over with the form to keep them alive.
    auto base = std::make_shared<TKrCategoryFormBase>();
    base->AddYear(true);
    base->Item(kckPayroll, QStringLiteral("WYNAGR"), QStringLiteral("234-{PRACOWNIK}"));
    auto form = std::make_unique<TfrmKrCategoryAccounts>(nullptr, &base->Books, &base->Schemes, base->Company, KrSchemeFullAccess);
    return AppWindowSample(std::move(form), base);
});
ARDENO_APP_WINDOW(KrCategoryAccountForm, [] {
    auto base = std::make_shared<TKrCategoryFormBase>();
    TKrCategoryAccount item;
    InitKrCategoryAccount(item, base->Company.Id, kckPurchaseCost);
    auto form = std::make_unique<TfrmKrCategoryAccount>(nullptr, &base->Schemes, item, QStringLiteral("anna"), true);
    return AppWindowSample(std::move(form), base);
});
