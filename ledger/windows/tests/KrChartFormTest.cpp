/*
 * Exercises the chart-of-accounts window from loading a year to printing its accounts. The window
 * picks a year, reads its chart through Repo, and derives from it the grid rows, the summary, the
 * marker issues and the state of the buttons. Changes go through replaceable callbacks for the
 * editor, the confirmation, the template choice and the printing, so the tests can answer without
 * modal dialogs and inspect what was offered. Results are checked both on the window and in the
 * repository. Rights and the state of the year decide which actions are open.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrChartForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppGridSearch.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds the rights for one user; the default grants all five account permissions used here, and
// tests pass a shorter set to take some away.
TKrAccess KrChartAccess(const TUserPermissions& AAccounts = {upView, upAdd, upEdit, upDelete, upPrint})
{
    TKrAccess a;
    a.UserName = QStringLiteral("Ewa");
    a.Accounts = AAccounts;
    return a;
}

class KrChartFormTest : public KrWindowsFixture {
protected:
    TKrAccess ChartAccess = KrChartAccess();

    // Reloads the account by its Id before changing the marker, so the save starts from the stored
    // row and not from an older copy. The caller's object is overwritten with that fresh state.
    void SetMarker(TKrAccount& AAccount, const char* ACode)
    {
        Repo.FindAccount(AAccount.Id, AAccount);
        AAccount.MarkerS12_1 = QString::fromLatin1(ACode);
        Repo.SaveAccount(AAccount, QStringLiteral("test"));
    }
    // Returns the account numbers in the order and with the filtering that the grid shows, unlike
    // Accounts(), which holds the loaded chart.
    QStringList Numbers(const TfrmKrChart& AForm)
    {
        QStringList r;
        for (int i = 0; i < AForm.RowCount(); ++i)
            r << GetGridValue(AForm.View(), i, 2).toString();
        return r;
    }
};

} // namespace

TEST_F(KrChartFormTest, OpensOnTheAskedOrTheLastYearAndListsItsChart)
{
    const TKrYear next = AddYear(2026);
    {
        // Year id 0 means no particular year, so the window opens on the last one, 2026, whose
        // chart is still empty. A template can then be applied, but there is nothing to print.
        TfrmKrChart form(nullptr, &Repo, Company, ChartAccess, 0);
        EXPECT_EQ(form.Year().Id, next.Id);
        EXPECT_EQ(form.Years().size(), 2);
        EXPECT_TRUE(form.Accounts().isEmpty());
        EXPECT_TRUE(form.TemplateButton()->isEnabled());
        EXPECT_FALSE(form.PrintButton()->isEnabled());
        form.SelectYear(Year.Id);
        EXPECT_EQ(form.Year().Id, Year.Id);
        EXPECT_EQ(form.Accounts().size(), 4);
        // An unknown id leaves the current year selected.
        form.SelectYear(999);
        EXPECT_EQ(form.Year().Id, Year.Id);
    }
    // In the constructor an unknown id falls back to the last year, as 0 does.
    TfrmKrChart unknown(nullptr, &Repo, Company, ChartAccess, 999);
    EXPECT_EQ(unknown.Year().Id, next.Id);

    TfrmKrChart form(nullptr, &Repo, Company, ChartAccess, Year.Id);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Plan kont"));
    EXPECT_EQ(form.YearCombo()->currentText(), Year.DisplayName());
    EXPECT_EQ(Numbers(form), (QStringList{"130", "201", "230", "230-01"}));
    EXPECT_EQ(GetGridValue(form.View(), 1, 1).toString(), QStringLiteral("2 - Rozrachunki i roszczenia"));
    EXPECT_EQ(GetGridValue(form.View(), 0, 15).toString(), QStringLiteral("Brak znacznika S_12_1"));
    // Row 2 is 230, which has the sub-account 230-01. Only accounts of the lowest level need the
    // marker, so its cell is empty.
    EXPECT_EQ(GetGridValue(form.View(), 2, 15).toString(), QString());
    // Three of the four accounts are leaves without a marker: 130, 201 and 230-01. Each counts
    // once as missing a marker and once as an error.
    EXPECT_EQ(form.SummaryLabel()->text(),
              QStringLiteral("Kont: 4, bez znacznika S_12_1: 3, błędów znaczników: 3. Rok otwarty."));
    EXPECT_EQ(form.SummaryLabel()->toolTip(), form.SummaryLabel()->text());
    EXPECT_EQ(form.Search()->ViewCount(), 1);
    EXPECT_FALSE(form.TemplateButton()->isEnabled());
    EXPECT_TRUE(form.PrintButton()->isEnabled());

    // The filter works on the loaded chart: 230 has no issue of its own.
    form.IssuesOnlyCheck()->setChecked(true);
    EXPECT_EQ(Numbers(form), (QStringList{"130", "201", "230-01"}));
    EXPECT_TRUE(form.StatusText().isEmpty());
}

TEST_F(KrChartFormTest, CompanyWithoutYearsShowsOnlyTheHint)
{
    // A second company is added without any year, so the window has neither a year nor a chart to
    // load.
    const qint32 otherId = Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    TCompany other;
    Companies.FindById(otherId, other);
    TfrmKrChart form(nullptr, &Repo, other, ChartAccess, 0);
    EXPECT_EQ(form.Year().Id, 0);
    EXPECT_EQ(form.RowCount(), 0);
    EXPECT_EQ(form.SummaryLabel()->text(), QStringLiteral("Firma nie ma lat obrotowych - dodaj rok w oknie „Lata obrotowe”."));
    for (QPushButton* b : {form.AddAccountButton(), form.AddAnalyticButton(), form.EditButton(), form.DeleteButton(),
                           form.CheckButton(), form.TemplateButton(), form.PrintButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_FALSE(form.AddAccount());
}

TEST_F(KrChartFormTest, CheckMarkersCountsErrorsAndNamesTheFirstFiveAccounts)
{
    // These four are leaves without markers. Together with 130, 201 and 230-01 they make 7 errors
    // among 8 accounts, and the message names five before the ellipsis.
    for (const char* n : {"401", "402", "403", "404"})
        AddAccount(QString::fromLatin1(n));
    TfrmKrChart form(nullptr, &Repo, Company, ChartAccess, 0);
    EXPECT_FALSE(form.CheckMarkers());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Błędy znaczników: 7 - utworzenie JPK_KR_PD zablokowane. Konta bez "
                                                "znacznika S_12_1: 7 (130, 201, 230-01, 401, 402, ...)."));

    // Exactly five: all named, no ellipsis. The check reads the stored chart first.
    TKrAccount a;
    // Marking two accounts brings the count from 7 to 5. The window is already open and its loaded
    // copy does not know about the change.
    for (const char* n : {"403", "404"}) {
        ASSERT_TRUE(Repo.FindAccountByNumber(Year.Id, QString::fromLatin1(n), a));
        SetMarker(a, "BABI1");
    }
    EXPECT_FALSE(form.CheckMarkers());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Błędy znaczników: 5 - utworzenie JPK_KR_PD zablokowane. Konta bez "
                                                "znacznika S_12_1: 5 (130, 201, 230-01, 401, 402)."));

    for (const char* n : {"401", "402"}) {
        ASSERT_TRUE(Repo.FindAccountByNumber(Year.Id, QString::fromLatin1(n), a));
        SetMarker(a, "BABI1");
    }
    // With these two and the last marker set next, every leaf has some S_12_1 marker, so the
    // missing-marker errors are gone.
    SetMarker(Clients, "BABII1a_D12");
    SetMarker(Euro, "BPBIII3d_D12");
    // A result marker on the balance account 130: a warning only.
    SetMarker(Bank, "RPK_RKN");
    // Warnings do not make the check fail; they only change the status text and are counted there.
    EXPECT_TRUE(form.CheckMarkers());
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Znaczniki bez błędów, uwagi: 1 (kolumna „Uwagi”)."));
    SetMarker(Bank, "BABIII1c1_SPKR");
    EXPECT_TRUE(form.CheckMarkers());
    EXPECT_EQ(form.StatusText(),
              QStringLiteral("Znaczniki JPK_KR_PD w porządku - każde konto najniższego poziomu ma znacznik S_12_1."));
    // With no issues left the filter hides every row, yet the summary still counts the whole chart
    // of 8 accounts.
    form.IssuesOnlyCheck()->setChecked(true);
    EXPECT_EQ(form.RowCount(), 0);
    EXPECT_TRUE(form.SummaryLabel()->text().startsWith(QStringLiteral("Kont: 8,")));
}

TEST_F(KrChartFormTest, AddAnalyticEditAndDeleteThroughTheList)
{
    // These are the settings a new sub-account is expected to take over from its parent, so they
    // are given values that can be told apart from the defaults.
    Clients.Settlement = true;
    Clients.CurrencyCode = QStringLiteral("EUR");
    Clients.MarkerS12_1 = QStringLiteral("BABII1a_D12");
    Clients.MarkerS12_3 = QStringLiteral("PD1");
    Clients.TaxCategory = ktcTaxableRevenue;
    Clients.IncomeSource = kisOperating;
    Repo.SaveAccount(Clients, QStringLiteral("test"));

    TfrmKrChart form(nullptr, &Repo, Company, ChartAccess, 0);
    TKrAccount seen;
    bool save = false;
    // Keeps a copy of what the window offers, then acts as a cancelled dialog while save is false.
    // Otherwise it stores the account itself, as the window expects from its editor.
    form.AccountEditor() = [&](TKrAccount& AAccount) {
        seen = AAccount;
        if (!save)
            return false;
        // Id 0 marks a new account. The offered number already ends with a dash, so "201-" becomes
        // "201-01"; an existing account is saved unchanged.
        if (AAccount.Id == 0) {
            AAccount.Number += QStringLiteral("01");
            AAccount.Name = QStringLiteral("Odbiorca 01");
        }
        Repo.SaveAccount(AAccount, Access.UserName);
        return true;
    };
    QStringList asked;
    bool answer = false;
    form.Confirm() = [&](const QString& AText) {
        asked << AText;
        return answer;
    };

    // No row is focused after opening, so editing is refused and the sub-account button stays
    // disabled until an account is selected.
    EXPECT_FALSE(form.EditAccount());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zaznacz konto na liście."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_FALSE(form.AddAnalyticButton()->isEnabled());

    ASSERT_TRUE(form.FocusAccount(QStringLiteral("201")));
    EXPECT_TRUE(form.AddAnalyticButton()->isEnabled());
    // The editor cancels here, but seen has already recorded the proposal: the parent's settings,
    // the number prefix "201-" and an empty name.
    EXPECT_FALSE(form.AddAnalytic());
    EXPECT_EQ(seen.Number, QStringLiteral("201-"));
    EXPECT_EQ(seen.Kind, Clients.Kind);
    EXPECT_TRUE(seen.Settlement);
    EXPECT_EQ(seen.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(seen.MarkerS12_1, QStringLiteral("BABII1a_D12"));
    EXPECT_EQ(seen.MarkerS12_3, QStringLiteral("PD1"));
    EXPECT_EQ(seen.TaxCategory, ktcTaxableRevenue);
    EXPECT_EQ(seen.IncomeSource, kisOperating);
    EXPECT_TRUE(seen.Name.isEmpty());
    // Cancelling leaves the parent focused, whereas a saved account becomes the focused one below.
    EXPECT_EQ(form.Accounts()[form.SelectedAccount()].Number, QStringLiteral("201"));

    save = true;
    ASSERT_TRUE(form.AddAnalytic());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano konto 201-01."));
    EXPECT_EQ(form.Accounts()[form.SelectedAccount()].Number, QStringLiteral("201-01"));

    // Enter edits the focused account; Delete asks first and a No keeps it.
    QTest::keyClick(form.View()->Table(), Qt::Key_Return);
    EXPECT_EQ(seen.Number, QStringLiteral("201-01"));
    QTest::keyClick(form.View()->Table(), Qt::Key_Delete);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Usunąć konto 201-01 Odbiorca 01?")});
    // The chart has the four original accounts plus 201-01, since the question was answered with
    // No.
    EXPECT_EQ(form.Accounts().size(), 5);
    answer = true;
    ASSERT_TRUE(form.DeleteAccount());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Usunięto konto 201-01."));
    EXPECT_EQ(Repo.GetAccounts(Year.Id).size(), 4);

    // An account with sub-accounts stays, with the repository's reason in red.
    ASSERT_TRUE(form.FocusAccount(QStringLiteral("230")));
    // The answer is still Yes at this point, so the deletion gets past the question and is stopped
    // by the repository because 230-01 exists.
    EXPECT_FALSE(form.DeleteAccount());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_FALSE(form.StatusText().isEmpty());
    EXPECT_EQ(Repo.GetAccounts(Year.Id).size(), 4);
    EXPECT_EQ(form.Accounts()[form.SelectedAccount()].Number, QStringLiteral("230"));
}

TEST_F(KrChartFormTest, TemplateFillsAnEmptyChartOnce)
{
    const TKrYear next = AddYear(2026);
    TfrmKrChart form(nullptr, &Repo, Company, ChartAccess, next.Id);
    TKrChartTemplateKind proposed = kctNonProfit;
    // Records the template the window proposes and then picks another. The starting value of
    // proposed is overwritten only if the chooser is really called.
    form.TemplateChooser() = [&](TKrChartTemplateKind& AKind) {
        proposed = AKind;
        AKind = kctMicro;
        return true;
    };
    ASSERT_TRUE(form.TemplateButton()->isEnabled());
    ASSERT_TRUE(form.ApplyTemplate());
    // The proposal follows from the year, although the chart is then built from the chosen
    // kctMicro.
    EXPECT_EQ(proposed, KrChartTemplateForYear(next));
    const int count = static_cast<int>(KrChartTemplateAccounts(kctMicro).size());
    EXPECT_EQ(form.Accounts().size(), count);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Utworzono plan kont według wzorca „%1”: %2 kont.")
                                     .arg(KrChartTemplateKindCaption(kctMicro))
                                     .arg(count));
    EXPECT_FALSE(form.TemplateButton()->isEnabled());
    // The chart is no longer empty, so a second template is refused.
    EXPECT_FALSE(form.ApplyTemplate());

    // The real chooser dialog is tested on its own, since the callback above replaced it. Its
    // combo lists the templates in enum order, so the enum value serves as the index.
    TfrmKrChartTemplate chooser(nullptr, Company, next);
    EXPECT_EQ(chooser.Kind(), KrChartTemplateForYear(next));
    chooser.TemplateCombo()->setCurrentIndex(static_cast<int>(kctProduction));
    EXPECT_EQ(chooser.InfoLabel()->text(), QStringLiteral("%1 Kont we wzorcu: %2.")
                                               .arg(KrChartTemplateKindDescription(kctProduction))
                                               .arg(KrChartTemplateAccounts(kctProduction).size()));
}

TEST_F(KrChartFormTest, ClosedYearAndMissingRightsLeaveTheChartToLookAt)
{
    {
        // This user may view and add but not edit. The window explains the missing edit right in a
        // neutral status and still leaves adding enabled.
        TfrmKrChart form(nullptr, &Repo, Company, KrChartAccess({upView, upAdd}), 0);
        EXPECT_EQ(form.StatusText(), KrChartAccess({upView}).AccountsDeniedText(upEdit));
        EXPECT_FALSE(form.StatusIsError());
        EXPECT_TRUE(form.AddAccountButton()->isEnabled());
        EXPECT_FALSE(form.PrintButton()->isEnabled());
        EXPECT_FALSE(form.Print());
    }
    // The year is closed before the window is opened, so the full rights in ChartAccess are
    // limited by the year's state alone.
    Repo.SetYearState(Year.Id, kysClosed, QStringLiteral("test"));
    TfrmKrChart form(nullptr, &Repo, Company, ChartAccess, 0);
    EXPECT_FALSE(form.CanChange());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Rok obrotowy jest zamknięty - plan kont tylko do podglądu."));
    ASSERT_TRUE(form.FocusAccount(QStringLiteral("130")));
    // Editing, checking and printing stay available in a closed year, while adding, deleting and
    // applying a template do not.
    EXPECT_TRUE(form.EditButton()->isEnabled());
    EXPECT_TRUE(form.CheckButton()->isEnabled());
    EXPECT_TRUE(form.PrintButton()->isEnabled());
    for (QPushButton* b : {form.AddAccountButton(), form.AddAnalyticButton(), form.DeleteButton(), form.TemplateButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_FALSE(form.AddAccount());
    EXPECT_FALSE(form.DeleteAccount());
    EXPECT_TRUE(form.SummaryLabel()->text().endsWith(QStringLiteral("Rok zamknięty.")));
}

TEST_F(KrChartFormTest, PrintoutListsGroupsAndIndentsAnalytics)
{
    for (const char* n : {"011", "401", "230-01-01"})
        AddAccount(QString::fromLatin1(n));
    TfrmKrChart form(nullptr, &Repo, Company, ChartAccess, 0);
    TPrintDocument printed;
    // Captures the finished document in place of sending it to a printer or preview.
    form.PrintProc() = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    ASSERT_TRUE(form.Print());

    EXPECT_EQ(printed.Validate(), QString());
    EXPECT_EQ(printed.Title, QStringLiteral("Zakładowy plan kont"));
    EXPECT_TRUE(printed.Landscape);
    EXPECT_EQ(printed.Subtitle, QStringLiteral("Alfa (NIP %1) - rok obrotowy %2 (2025.01.01 - 2025.12.31)")
                                    .arg(Company.NipText(), Year.DisplayName()));
    EXPECT_EQ(printed.Footer, QStringLiteral("Plan kont - dokumentacja zasad rachunkowości (art. 10 ustawy o rachunkowości)"));
    ASSERT_EQ(printed.Sections.size(), 1);
    const TPrintSection& s = printed.Sections[0];
    EXPECT_EQ(s.Title, QStringLiteral("Wykaz kont"));
    ASSERT_EQ(s.Pairs.size(), 3);
    EXPECT_EQ(s.Pairs[0].Value, KrUnitTypeCaption(Year.UnitType));
    EXPECT_EQ(s.Columns.size(), 9);
    QStringList rows;
    for (qsizetype i = 0; i < s.Rows.size(); ++i)
        rows << (s.Rows.Bold(i) ? QStringLiteral("*") : QString()) + s.Rows.Cell(i, 0) + u'|' + s.Rows.Cell(i, 1);
    // A heading appears only for groups that have accounts, so group 3 is absent. The name is
    // indented by two spaces per level: 230-01 gets two and 230-01-01 gets four.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("*|Zespół 0 - Aktywa trwałe"), "011|Konto 011",
                                 QStringLiteral("*|Zespół 1 - Środki pieniężne"), "130|Konto 130",
                                 "*|Zespół 2 - Rozrachunki i roszczenia", "201|Konto 201", "230|Konto 230",
                                 "230-01|  Konto 230-01", "230-01-01|    Konto 230-01-01",
                                 QStringLiteral("*|Zespół 4 - Koszty według rodzajów"), "401|Konto 401"}));
    ASSERT_EQ(s.Totals.size(), 1);
    // The total counts the four fixture accounts and the three added here, not the four heading
    // rows.
    EXPECT_EQ(s.Totals.Cell(0, 1), QStringLiteral("Kont: 7"));

    // The document is also rendered to a real PDF and read back, which shows that the Polish
    // letters survive as text. The directory is removed when dir goes out of scope.
    TPrintReport report;
    report.Prepare(printed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.pdf"));
    report.ExportToPdf(path);
    QProcess pdftotext;
    // The final dash makes the tool write to standard output. The output is requested as UTF-8
    // because it is decoded as UTF-8 below.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // Also false when the program cannot be started, so the test needs pdftotext on the machine.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    ASSERT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Zakładowy plan kont"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Zespół 0 - Aktywa trwałe"))) << text.toStdString();
}
