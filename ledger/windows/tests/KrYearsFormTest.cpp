/*
 * Exercises the dialog that creates or shows a financial year and the window that lists a
 * company's years, mostly by calling their methods directly. The dialog starts from a suggested
 * year and on saving writes both the year and its chart of accounts. The window leaves today's
 * date, editing, confirmation and chart opening to callbacks, which the tests replace with
 * lambdas; one test plugs the real dialog into the window to check the whole path. Results are
 * compared with the database as well as with the widgets, so a refused action can be shown to have
 * written nothing.
 */
#include "ledger/windows/tests/KrImportFixture.h"
#include "ledger/windows/uKrYearForm.h"
#include "ledger/windows/uKrYearsForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The default grants the full set of account rights; passing {upView} gives a read-only user.
TKrAccess KrYearsAccess(const TUserPermissions& AAccounts = {upView, upAdd, upEdit, upDelete, upPrint})
{
    TKrAccess a;
    a.UserName = QStringLiteral("Ewa");
    a.Accounts = AAccounts;
    return a;
}

class KrYearsFormTest : public KrImportFixture {
protected:
    TKrAccess Access = KrYearsAccess();

    // A year 01.04.2025-31.03.2026 of a small unit with the calculation variant, in a company of its own.
    TKrYear AddAprilYear(qint32 ACompanyId)
    {
        TKrYear y;
        InitKrYear(y, ACompanyId, EncodeDate(2025, 4, 1), EncodeDate(2026, 3, 31));
        // These four settings are the ones the test later expects to find in the suggested
        // following year.
        y.UnitType = kutOther;
        y.IncomeVariant = kivCalculation;
        y.CostVariant = kcvBoth;
        y.InThousands = true;
        Repo.CreateYear(y, QStringLiteral("test"));
        return y;
    }
    TCompany OtherCompany()
    {
        TCompany c;
        Companies.FindById(Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454")), c);
        return c;
    }
    // Counts in the database and not in a window, so it shows what was really stored.
    qint64 YearCount(qint32 ACompanyId) { return Repo.GetYears(ACompanyId).size(); }
};

} // namespace

TEST_F(KrYearsFormTest, SuggestsTheYearAfterTheLastWithItsSettingsAndCopiesItsChart)
{
    const TCompany beta = OtherCompany();
    // Without years: the calendar year of today, template and no-chart offered, template chosen.
    const TKrYear first = TfrmKrYear::SuggestNew(&Repo, beta.Id, EncodeDate(2026, 7, 15));
    // With no earlier year, today alone decides: 15.07.2026 gives 01.01.2026 to 31.12.2026.
    EXPECT_EQ(first.DateFrom, EncodeDate(2026, 1, 1));
    EXPECT_EQ(first.DateTo, EncodeDate(2026, 12, 31));
    {
        // The block ends this dialog before the April year is added, so the next dialog reads its
        // sources afresh.
        TfrmKrYear dialog(nullptr, &Repo, beta, first, Access);
        EXPECT_EQ(dialog.SourceCombo()->count(), 2);
        EXPECT_EQ(dialog.ChartSource(), kycTemplate);
        EXPECT_EQ(dialog.MonthsLabel()->text(), QStringLiteral("Miesięcy: 12, nazwa domyślna: 2026"));
    }

    const TKrYear april = AddAprilYear(beta.Id);
    TKrAccount a;
    // A single account makes the copy recognisable: the saved year must end up with exactly one
    // account, whereas a template brings many.
    InitKrAccount(a, 0, april.Id);
    a.Number = QStringLiteral("501");
    a.Name = QStringLiteral("Koszty działalności podstawowej");
    a.Kind = kakCost;
    Repo.SaveAccount(a, QStringLiteral("test"));

    TKrYear next = TfrmKrYear::SuggestNew(&Repo, beta.Id, EncodeDate(2026, 7, 15));
    // Now the last year decides instead of today: it ends on 31.03.2026, so the next one runs from
    // 01.04.2026 to 31.03.2027, not over the calendar year.
    EXPECT_EQ(next.DateFrom, EncodeDate(2026, 4, 1));
    EXPECT_EQ(next.DateTo, EncodeDate(2027, 3, 31));
    EXPECT_EQ(next.UnitType, kutOther);
    EXPECT_EQ(next.IncomeVariant, kivCalculation);
    EXPECT_EQ(next.CostVariant, kcvBoth);
    EXPECT_TRUE(next.InThousands);
    // Zero marks a year not yet stored; Save replaces it with a real id, checked at the end of the
    // test.
    EXPECT_EQ(next.Id, 0);

    TfrmKrYear dialog(nullptr, &Repo, beta, next, Access);
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Nowy rok obrotowy"));
    EXPECT_EQ(dialog.SourceCombo()->currentText(), QStringLiteral("Kopia planu kont roku poprzedniego 2025/2026"));
    EXPECT_EQ(dialog.ChartSource(), kycCopy);
    EXPECT_EQ(dialog.MonthsLabel()->text(), QStringLiteral("Miesięcy: 12, nazwa domyślna: 2026/2027"));

    // Moving the start away drops the copy and falls back to the template; moving it back keeps the template.
    dialog.DateFromEdit()->SetDate(QDate(2026, 5, 1));
    // A start on 01.05.2026 no longer follows directly after 31.03.2026, so the copy leaves the
    // list and two sources remain.
    EXPECT_EQ(dialog.SourceCombo()->count(), 2);
    EXPECT_EQ(dialog.ChartSource(), kycTemplate);
    dialog.DateFromEdit()->SetDate(QDate(2026, 4, 1));
    EXPECT_EQ(dialog.SourceCombo()->count(), 3);
    EXPECT_EQ(dialog.ChartSource(), kycTemplate);
    // The copy has to be chosen again explicitly, because returning to the old date restores the
    // option but not the selection.
    dialog.SetChartSource(kycCopy);
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    EXPECT_NE(dialog.Year().Id, 0);
    EXPECT_EQ(dialog.AccountCount(), 1);
    EXPECT_EQ(Repo.GetAccounts(dialog.Year().Id).size(), 1);
}

TEST_F(KrYearsFormTest, DialogFollowsTheVariantsAndRefusesBadYears)
{
    TKrYear y = TfrmKrYear::SuggestNew(&Repo, CompanyId, EncodeDate(2026, 2, 1));
    TfrmKrYear dialog(nullptr, &Repo, Company, y, Access);
    EXPECT_EQ(dialog.SourceCombo()->currentText(), QStringLiteral("Kopia planu kont roku poprzedniego 2025"));
    // The enum value is used as the index, so the order of the combo entries has to match the
    // order of the enum.
    dialog.UnitTypeCombo()->setCurrentIndex(static_cast<int>(kutMicro));
    EXPECT_EQ(dialog.TemplateKind(), kctMicro);
    dialog.UnitTypeCombo()->setCurrentIndex(static_cast<int>(kutSmall));
    EXPECT_TRUE(dialog.VariantNoteLabel()->isHidden());
    dialog.IncomeVariantCombo()->setCurrentIndex(static_cast<int>(kivCalculation));
    EXPECT_FALSE(dialog.VariantNoteText().isEmpty());
    // The dialog is not shown in the test, so isVisible would be false for its labels in both
    // cases; isHidden reflects the label's own flag.
    EXPECT_FALSE(dialog.VariantNoteLabel()->isHidden());
    EXPECT_EQ(dialog.TemplateKind(), kctProduction);

    // Not on the first of a month: refused by the year's own check before anything is written.
    dialog.DateFromEdit()->SetDate(QDate(2026, 1, 2));
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    // The count is still the one year of the fixture, so the refused save left nothing behind.
    EXPECT_EQ(YearCount(CompanyId), 1);
    // An empty date must clear the month count instead of leaving the last one on display.
    dialog.DateFromEdit()->SetDate(QDate());
    EXPECT_TRUE(dialog.MonthsLabel()->text().isEmpty());

    // An existing closed year opens read only even with every right.
    Repo.SetYearState(Year.Id, kysClosed, QStringLiteral("test"));
    // Reads the year again after the change of state, because the dialog judges by the record it
    // is given and y still held the unsaved suggestion.
    Repo.FindYear(Year.Id, y);
    TfrmKrYear closed(nullptr, &Repo, Company, y, Access);
    EXPECT_FALSE(closed.CanEdit());
    EXPECT_FALSE(closed.NameEdit()->isEnabled());
    EXPECT_EQ(closed.StatusText(), QStringLiteral("Rok obrotowy jest zamknięty - ustawienia tylko do podglądu."));
    // Save refuses on its own account, not just through the disabled fields.
    EXPECT_FALSE(closed.Save());
}

TEST_F(KrYearsFormTest, NewYearFromATemplateInOneTransaction)
{
    TfrmKrYears window(nullptr, &Repo, Company, Access);
    // A fixed today makes the suggested year the same whenever the test runs.
    window.Today() = [] { return EncodeDate(2026, 2, 1); };
    int editorCalls = 0;
    // The contract of this callback: true means the year is stored and AYear holds the stored
    // record, false means nothing was created. The dialog inside does the writing.
    window.YearEditor() = [&](TKrYear& AYear) {
        ++editorCalls;
        EXPECT_EQ(AYear.DateFrom, EncodeDate(2026, 1, 1));
        TfrmKrYear dialog(nullptr, &Repo, Company, AYear, Access);
        // Chosen explicitly because 2025 exists, so the dialog could offer its chart as a copy.
        dialog.SetChartSource(kycTemplate);
        dialog.TemplateCombo()->setCurrentIndex(static_cast<int>(kctTradeServices));
        if (!dialog.Save())
            return false;
        AYear = dialog.Year();
        return true;
    };

    // A failure after the year is created (the chart cannot be written) leaves no year.
    {
        // The trigger rejects the first account row. The year itself can be inserted, so the
        // failure comes halfway, and the year has to be rolled back together with the chart.
        TDbQuery q(Db.Connection(), QStringLiteral("CREATE TRIGGER kr_konto_odmowa BEFORE INSERT ON kr_konto "
                                                   "BEGIN SELECT RAISE(ABORT, 'odmowa'); END"));
        q.ExecSQL();
    }
    try {
        window.NewYear();
    } catch (const std::exception&) {
        // Either shown in the dialog's status line or passed on: both leave the database as it was.
    }
    EXPECT_EQ(YearCount(CompanyId), 1);
    {
        // Dropped before the second attempt, which would otherwise fail in the same way.
        TDbQuery q(Db.Connection(), QStringLiteral("DROP TRIGGER kr_konto_odmowa"));
        q.ExecSQL();
    }

    ASSERT_TRUE(window.NewYear());
    // The failed attempt also went through the editor, hence two calls.
    EXPECT_EQ(editorCalls, 2);
    ASSERT_EQ(window.Years().size(), 2);
    const TKrYear created = window.Years().last();
    // The count is taken from the database and then compared with the message and the grid, so the
    // test does not depend on the exact size of the template.
    const int accounts = static_cast<int>(Repo.GetAccounts(created.Id).size());
    EXPECT_GT(accounts, 20);
    EXPECT_EQ(window.StatusText(), Format(QStringLiteral("Utworzono rok obrotowy 2026 (kont w planie: %d)."), accounts));
    // After creation the window moves to the new year, which stands after 2025 at index 1.
    EXPECT_EQ(window.SelectedYear(), 1);
    EXPECT_EQ(GetGridValue(window.YearsView(), 1, 9).toInt(), accounts);
    EXPECT_EQ(window.SummaryLabel()->text(), QStringLiteral("Lat obrotowych: 2, otwartych: 2."));
    // Periods of the focused year: the opening balance, twelve months and the closing.
    EXPECT_EQ(window.Periods().size(), 14);
    EXPECT_EQ(window.PeriodsView()->DisplayText(0, window.PeriodsView()->Columns()[2]), QStringLiteral("BO"));

    // A cancelled editor writes nothing and says nothing.
    window.YearEditor() = [](TKrYear&) { return false; };
    // Clears the message about the created year; left in place it would hide whether the cancelled
    // call wrote one of its own.
    window.SetStatus(QString());
    EXPECT_FALSE(window.NewYear());
    EXPECT_TRUE(window.StatusText().isEmpty());
    EXPECT_EQ(YearCount(CompanyId), 2);
}

TEST_F(KrYearsFormTest, WindowButtonsDeleteAndChart)
{
    const TCompany beta = OtherCompany();
    {
        TfrmKrYears empty(nullptr, &Repo, beta, Access);
        EXPECT_EQ(empty.SummaryLabel()->text(),
                  QStringLiteral("Firma nie ma jeszcze lat obrotowych - dodaj pierwszy rok („Nowy rok...”)."));
        EXPECT_FALSE(empty.EditButton()->isEnabled());
        // Called past the disabled button, the method answers with a message instead of working on
        // a year that is not selected.
        EXPECT_FALSE(empty.EditYear());
        EXPECT_EQ(empty.StatusText(), QStringLiteral("Zaznacz rok obrotowy na liście."));
    }
    const TKrYear next = AddYear(2026);
    TfrmKrYears window(nullptr, &Repo, Company, Access);
    // With 2025 and 2026 in the list, the window opens on the later one, so the chart and delete
    // steps below act on 2026.
    EXPECT_EQ(window.SelectedYear(), 1);
    EXPECT_TRUE(window.DeleteButton()->isEnabled());
    QList<qint32> charts;
    window.SetChartProc([&](const TKrYear& AYear) { charts << AYear.Id; });
    EXPECT_TRUE(window.OpenChart());
    // Comparing the whole list proves both that the right year was passed and that the callback
    // ran once.
    EXPECT_EQ(charts, (QList<qint32>{next.Id}));
    // An empty callback withdraws the feature: the button is hidden and OpenChart returns false.
    window.SetChartProc({});
    EXPECT_TRUE(window.ChartButton()->isHidden());
    EXPECT_FALSE(window.OpenChart());

    QString asked;
    // Stores the question and agrees, so the wording can be checked after the deletion has gone
    // through.
    window.Confirm() = [&](const QString& AText) {
        asked = AText;
        return true;
    };
    ASSERT_TRUE(window.DeleteYear());
    EXPECT_EQ(asked, QStringLiteral("Usunąć rok obrotowy 2026 razem z planem kont i okresami?"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Usunięto rok obrotowy 2026."));
    EXPECT_EQ(window.Years().size(), 1);

    // Without the rights to add and delete: both buttons off, the read-only notice shown.
    TfrmKrYears viewer(nullptr, &Repo, Company, KrYearsAccess({upView}));
    EXPECT_FALSE(viewer.NewButton()->isEnabled());
    EXPECT_FALSE(viewer.DeleteButton()->isEnabled());
    EXPECT_FALSE(viewer.NewYear());
    // The expected text is produced by the access object itself, so the test follows its wording
    // and checks just that the window shows the notice for the edit right.
    EXPECT_EQ(viewer.StatusText(), KrYearsAccess({upView}).AccountsDeniedText(upEdit));
}
