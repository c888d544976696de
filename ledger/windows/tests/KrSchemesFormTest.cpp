/*
 * Tests the window that lists a company's posting schemes together with the lines, the trial
 * posting and the remarks of the selected one. Focusing a scheme fills the other grids, so the
 * tests select a row before they act on it. The dialogs and the yes/no question are callbacks of
 * the window, which the tests replace with lambdas that save, cancel or count calls. Results are
 * read from the window and, for changes, from the repository as well.
 */
#include "KrSchemeWindowsFixture.h"
#include "ledger/windows/uKrSchemeForm.h"
#include "ledger/windows/uKrSchemesForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "platform/testing/QtPrinters.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Stored schemes and row counts over the shared company.
struct TKrSchemesFormBase : TKrSchemeTablesBase {
    // A sales scheme of three lines: 201 debit, 700 and 221 credit.
    TKrScheme ThreeLines()
    {
        TKrScheme s;
        InitKrScheme(s, Company.Id, kskSalesInvoice);
        s.Name = QStringLiteral("Sprzedaż");
        // The debit takes the gross amount and the two credits the net amount and the VAT, so the
        // trial posting balances.
        const struct {
            TKrSide Side;
            const char* Account;
            const char* Amount;
        } lines[] = {{ksDebit, "201", "BRUTTO"}, {ksCredit, "700", "NETTO"}, {ksCredit, "221", "VAT"}};
        for (const auto& l : lines) {
            TKrSchemeLine line;
            InitKrSchemeLine(line, l.Side);
            line.AccountPattern = QString::fromLatin1(l.Account);
            line.AmountExpression = QString::fromLatin1(l.Amount);
            s.Lines << line;
        }
        // Gives the lines the orders 1, 2, 3 before saving; StoredPatterns prints these numbers.
        TKrSchemeLineArrayHelper::Renumber(s.Lines);
        // Saved before it is returned, because the callers look for the grid row by s.Id.
        Schemes.SaveScheme(s, QStringLiteral("test"));
        return s;
    }
    // Counts the accounts of all years and companies. Taken before and after a trial, it shows
    // whether the trial added any.
    qint64 AccountCount()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kr_konto"));
        q.Open();
        return q.Fields(0).AsInt64();
    }
    // Reads the scheme again from the database and writes each line as order:pattern, for example
    // 2:700, so one comparison covers both the sequence and the numbering.
    QStringList StoredPatterns(qint32 AId)
    {
        TKrScheme s;
        Schemes.FindScheme(AId, s);
        QStringList r;
        for (const TKrSchemeLine& l : s.Lines)
            r << QStringLiteral("%1:%2").arg(l.Order).arg(l.AccountPattern);
        return r;
    }
};

class KrSchemesFormTest : public ::testing::Test, protected TKrSchemesFormBase {
protected:
    void TearDown() override { UnregisterKrJournalModule(); }
};

} // namespace

TEST_F(KrSchemesFormTest, WithoutAFiscalYearThePreviewIsEmptyAndTheEngineSaysWhy)
{
    // AddYear is not called, so the company has no fiscal year and no chart for the trial to use.
    TfrmKrSchemes form(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
    EXPECT_EQ(form.SummaryLabel()->text(), QStringLiteral("Schematów: 0."));
    EXPECT_EQ(form.Tabs()->tabText(3), QStringLiteral("Uwagi"));
    // There is no scheme yet, so there is nothing a line could be added to.
    EXPECT_FALSE(form.AddLineButton()->isEnabled());

    ASSERT_TRUE(form.InstallStandard());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Dodano schematów wzorcowych: "))) << form.StatusText().toStdString();
    // A lower bound, so that further templates do not break the test.
    EXPECT_GE(form.Schemes().size(), 10);
    // The first call has covered the sources, so the second finds none without a scheme, adds
    // nothing and reports that by returning false.
    EXPECT_FALSE(form.InstallStandard());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wszystkie źródła mają już schematy firmy - nie dodano schematów wzorcowych."));

    ASSERT_TRUE(form.SchemesView()->FocusRecord(0));
    ASSERT_GE(form.SelectedScheme(), 0);
    EXPECT_EQ(GridRowCount(form.PreviewView()), 0);
    const int issues = static_cast<int>(form.Preview().Issues.size());
    ASSERT_GT(TKrPostingIssueArrayHelper::CountOf(form.Preview().Issues, kikError), 0);
    // The tab counts every remark, while the summary below counts only the errors, so the two
    // numbers may differ.
    EXPECT_EQ(form.Tabs()->tabText(3), QStringLiteral("Uwagi (%1)").arg(issues));
    EXPECT_EQ(GridRowCount(form.IssuesView()), issues);
    EXPECT_TRUE(form.SummaryLabel()->text().endsWith(QStringLiteral("podgląd: błędów %1).")
                                                        .arg(TKrPostingIssueArrayHelper::CountOf(form.Preview().Issues, kikError))));
    EXPECT_EQ(form.SummaryLabel()->toolTip(), form.SummaryLabel()->text());
    // The trial creates no account and writes nothing.
    EXPECT_EQ(AccountCount(), 0);
}

TEST_F(KrSchemesFormTest, TrialOnTheYearsChartNamesTheAccounts)
{
    // The chart has to be in place before the window runs its trial, since that is where the names
    // of the accounts come from.
    AddYear();
    const TKrScheme s = ThreeLines();
    const qint64 accounts = AccountCount();
    TfrmKrSchemes form(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
    ASSERT_TRUE(LocateGridRow(form.SchemesView(), s.Id, 0));
    // On a failure the message carries the first error of the trial, which tells why entries are
    // absent.
    ASSERT_EQ(GridRowCount(form.PreviewView()), 3) << form.Preview().FirstError().toStdString();
    EXPECT_EQ(GetGridValue(form.PreviewView(), 0, 2).toString(), QStringLiteral("201"));
    EXPECT_FALSE(GetGridValue(form.PreviewView(), 0, 3).toString().isEmpty());
    // This text would mean that the trial proposes a new account; 201 has to be found in the
    // chart.
    EXPECT_NE(GetGridValue(form.PreviewView(), 0, 3).toString(), QStringLiteral("(nowe konto analityczne)"));
    EXPECT_TRUE(GetGridValue(form.PreviewView(), 0, 5).isNull()) << "a debit entry has no credit amount";
    // Column 4 is the debit amount and column 5 the credit amount: the 201 entry must equal 700
    // and 221 together, gross as net plus VAT.
    EXPECT_EQ(GetGridValue(form.PreviewView(), 0, 4).value<Currency>(),
              GetGridValue(form.PreviewView(), 1, 5).value<Currency>() + GetGridValue(form.PreviewView(), 2, 5).value<Currency>());
    EXPECT_TRUE(form.SummaryLabel()->text().endsWith(QStringLiteral("(pozycji 3, podgląd bez błędów).")));
    EXPECT_EQ(AccountCount(), accounts);
}

TEST_F(KrSchemesFormTest, LinesAreAddedMovedAndDeletedThroughTheWholeScheme)
{
    const TKrScheme s = ThreeLines();
    TfrmKrSchemes form(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
    // Answers yes to any question until it is replaced further down; deleting a line depends on
    // it.
    form.Confirm() = [](const QString&) { return true; };
    ASSERT_TRUE(LocateGridRow(form.SchemesView(), s.Id, 0));
    ASSERT_EQ(GridRowCount(form.LinesView()), 3);

    form.LinesView()->FocusRecord(0);
    EXPECT_FALSE(form.UpButton()->isEnabled());
    EXPECT_TRUE(form.DownButton()->isEnabled());
    // The first line cannot move up. The method refuses just as the button does, and the stored
    // order stays as it was.
    EXPECT_FALSE(form.MoveLine(-1));
    EXPECT_EQ(StoredPatterns(s.Id), (QStringList{"1:201", "2:700", "3:221"}));
    ASSERT_TRUE(form.MoveLine(1));
    // The two neighbours change places and are numbered again, so the orders stay 1 to 3 without a
    // gap.
    EXPECT_EQ(StoredPatterns(s.Id), (QStringList{"1:700", "2:201", "3:221"}));
    EXPECT_EQ(form.SelectedLine(), 1) << "the moved line keeps the focus";

    // Stands in for the line dialog and does its whole job: it appends the line, saves the scheme
    // and returns true. Index -1 is the window's request for a new line.
    form.LineEditor() = [&](TKrScheme& AScheme, int AIndex) {
        EXPECT_EQ(AIndex, -1);
        TKrSchemeLine line;
        InitKrSchemeLine(line, ksCredit);
        line.AccountPattern = QStringLiteral("222");
        line.AmountExpression = QStringLiteral("0");
        AScheme.Lines << line;
        Schemes.SaveScheme(AScheme, QStringLiteral("anna"));
        return true;
    };
    ASSERT_TRUE(form.AddLine());
    EXPECT_EQ(form.SelectedLine(), 3);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Dodano pozycję 4 schematu Sprzedaż."));
    EXPECT_FALSE(form.DownButton()->isEnabled());

    // Deleting the last line focuses the new last one.
    ASSERT_TRUE(form.DeleteLine());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Usunięto pozycję schematu Sprzedaż."));
    EXPECT_EQ(StoredPatterns(s.Id), (QStringList{"1:700", "2:201", "3:221"}));
    EXPECT_EQ(form.SelectedLine(), 2);

    // Set only now, because the deletion of the line above asks a question too and its text is not
    // the one expected here.
    form.Confirm() = [](const QString& AText) {
        EXPECT_EQ(AText, QStringLiteral("Usunąć schemat „Sprzedaż” (Faktura sprzedaży) razem z pozycjami?"));
        return true;
    };
    ASSERT_TRUE(form.DeleteScheme());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Usunięto schemat Sprzedaż."));
    EXPECT_TRUE(Schemes.GetSchemes(Company.Id).isEmpty());
    // With the only scheme gone nothing is selected, so the lines are cleared and EditScheme can
    // only report that a scheme has to be chosen.
    EXPECT_EQ(GridRowCount(form.LinesView()), 0);
    EXPECT_FALSE(form.EditScheme());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zaznacz schemat na liście."));
    EXPECT_TRUE(form.StatusIsError());
}

TEST_F(KrSchemesFormTest, NewSchemeStartsOnTheFilteredSourceAndStaysInSight)
{
    TfrmKrSchemes form(nullptr, &Books, &Schemes, Company, KrSchemeFullAccess);
    form.SelectSource(kskPurchaseInvoice);
    // Starts with a kind that neither check below expects, so an editor that was never called
    // would be noticed.
    TKrSourceKind offered = kskManual;
    // Changes the source from the one offered to another, so the saved scheme no longer matches
    // the active filter. The window then has to go back to index 0, all sources, to show it.
    form.SchemeEditor() = [&](TKrScheme& AScheme) {
        offered = AScheme.Source;
        AScheme.Source = kskBankStatement;
        AScheme.Name = QStringLiteral("Wyciąg");
        Schemes.SaveScheme(AScheme, QStringLiteral("anna"));
        return true;
    };
    ASSERT_TRUE(form.AddScheme());
    EXPECT_EQ(offered, kskPurchaseInvoice);
    EXPECT_EQ(form.SourceFilter()->currentIndex(), 0) << "the filter would hide the new scheme";
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano schemat Wyciąg."));
    // Checked with ASSERT because the next line uses the value as an index, and -1 would be out of
    // range.
    ASSERT_GE(form.SelectedScheme(), 0);
    EXPECT_EQ(form.Schemes().at(form.SelectedScheme()).Name, QStringLiteral("Wyciąg"));

    form.SelectAllSources();
    // Returning false stands for a cancelled dialog. Without a filter the new scheme is offered as
    // a sales invoice.
    form.SchemeEditor() = [&](TKrScheme& AScheme) {
        offered = AScheme.Source;
        return false;
    };
    EXPECT_FALSE(form.AddScheme());
    EXPECT_EQ(offered, kskSalesInvoice);
}

TEST_F(KrSchemesFormTest, EachActionWithoutItsRightDoesNothing)
{
    const TKrScheme s = ThreeLines();
    // Pairs each action with the one right it depends on. Adding, deleting and moving lines all
    // need upEdit, since they change an existing scheme; upAdd and upDelete concern whole schemes.
    const struct {
        TUserPermission Missing;
        std::function<bool(TfrmKrSchemes&)> Action;
        const char* Name;
    } cases[] = {
        {upAdd, [](TfrmKrSchemes& F) { return F.AddScheme(); }, "AddScheme"},
        {upAdd, [](TfrmKrSchemes& F) { return F.InstallStandard(); }, "InstallStandard"},
        {upEdit, [](TfrmKrSchemes& F) { return F.AddLine(); }, "AddLine"},
        {upEdit, [](TfrmKrSchemes& F) { return F.DeleteLine(); }, "DeleteLine"},
        {upEdit, [](TfrmKrSchemes& F) { return F.MoveLine(1); }, "MoveLine"},
        {upDelete, [](TfrmKrSchemes& F) { return F.DeleteScheme(); }, "DeleteScheme"},
    };
    const TKrSchemes before = Schemes.GetSchemes(Company.Id);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TKrSchemeAccess access = KrSchemeFullAccess;
        // Starts from all four rights and removes one, so a refusal can only come from that right.
        access.Accounts = TUserPermissions{upView, upAdd, upEdit, upDelete};
        access.Accounts.Exclude(c.Missing);
        TfrmKrSchemes form(nullptr, &Books, &Schemes, Company, access);
        // Counts calls of the editors and of the question. It must stay 0: the right is checked
        // before anything is shown to the user.
        int asked = 0;
        form.SchemeEditor() = [&](TKrScheme&) { ++asked; return true; };
        form.LineEditor() = [&](TKrScheme&, int) { ++asked; return true; };
        form.Confirm() = [&](const QString&) { ++asked; return true; };
        ASSERT_TRUE(LocateGridRow(form.SchemesView(), s.Id, 0));
        // On the first line a move down would be possible, so MoveLine(1) is not refused because
        // of the position.
        form.LinesView()->FocusRecord(0);
        EXPECT_FALSE(c.Action(form));
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(Schemes.GetSchemes(Company.Id), before);
    }

    // Viewing only: the notice, and the buttons of every change disabled; both "Edytuj" open read-only.
    const TKrSchemeAccess viewOnly{QStringLiteral("ewa"), {upView}, {upView}};
    TfrmKrSchemes form(nullptr, &Books, &Schemes, Company, viewOnly);
    ASSERT_TRUE(LocateGridRow(form.SchemesView(), s.Id, 0));
    // The middle of the three lines could go both up and down, so the disabled arrows are due to
    // the rights alone.
    form.LinesView()->FocusRecord(1);
    EXPECT_EQ(form.StatusText(), KrSchemeReadOnlyText());
    for (QPushButton* b : {form.AddSchemeButton(), form.DeleteSchemeButton(), form.StandardButton(), form.AddLineButton(),
                           form.DeleteLineButton(), form.UpButton(), form.DownButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(form.EditSchemeButton()->isEnabled());
    EXPECT_TRUE(form.EditLineButton()->isEnabled());
}

// A plain TEST without the fixture: the constructor refuses the null repositories, so neither a
// database nor a stored company is needed.
TEST(KrSchemesFormArgs, MissingRepositories)
{
    TCompany company;
    try {
        TfrmKrSchemes form(nullptr, nullptr, nullptr, company, KrSchemeFullAccess);
        FAIL() << "created without repositories";
    } catch (const EArgumentNilException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Okno schematów księgowań wymaga repozytoriów ksiąg i schematów."));
    }
}

ARDENO_APP_WINDOW(KrSchemesForm, [] {
    auto base = std::make_shared<TKrSchemesFormBase>();
    // The year with its chart and the standard schemes are stored before the window opens, so the
    // list has rows and the trial has accounts to work with.
    base->AddYear();
    base->Schemes.InstallStandardSchemes(base->Company.Id, QStringLiteral("test"));
    auto form = std::make_unique<TfrmKrSchemes>(nullptr, &base->Books, &base->Schemes, base->Company, KrSchemeFullAccess);
    // Selects a scheme so that its lines and preview are loaded before the window is checked.
    form->SchemesView()->FocusRecord(0);
    return AppWindowSample(std::move(form), base);
});
