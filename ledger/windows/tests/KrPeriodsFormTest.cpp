/*
 * Tests the window that closes and reopens accounting periods, over two years held by the fixture:
 * 2025 and the added 2026. A test usually prepares the state through the ledger layer, opens the
 * window, selects a period and then compares the status line with the periods read again from the
 * store. Months close in order and reopening one also opens the later ones, so the closing calls
 * in a test must follow the calendar. Questions and reasons come from replaceable functions, which
 * keeps modal windows out of the run.
 */
#include "db/uLogger.h"
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrPeriodsForm.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/FilterComboBox.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// Counts line ends, so a last line without one is not counted. A log that does not exist yet
// counts as 0, which makes it usable as a starting value.
int KrLogLineCount()
{
    QFile f(LogFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return static_cast<int>(f.readAll().count('\n'));
}

} // namespace

class KrPeriodsFormTest : public KrWindowsFixture {
protected:
    // The initializer runs while the fixture is constructed, so 2026 exists before any test body
    // starts.
    TKrYear Next = AddYear(2026);
    // Both functions get an agreeing answer by default; a test that cares about the question or
    // the reason puts its own function in place after this call.
    std::unique_ptr<TfrmKrPeriods> Open(const TKrJournalAccess& AAccess, qint32 AYearId)
    {
        auto form = std::make_unique<TfrmKrPeriods>(nullptr, &Journal, Company, AAccess, AYearId);
        form->Confirm() = [](const QString&) { return true; };
        form->ReasonFunc() = [](const TKrPeriod&) { return QStringLiteral("korekta"); };
        return form;
    }
    TKrPeriod Period(qint32 AYearId, int ANumber)
    {
        // Read from the store on each call, so Closed is the saved state. With a number that is
        // not found, value() gives a default period instead of failing.
        const TKrPeriods periods = Repo.GetPeriods(AYearId);
        return periods.value(TKrPeriodArrayHelper::IndexOfNumber(periods, ANumber));
    }
    static TKrJournalAccess Admin()
    {
        // Differs from the fixture's ordinary access only in the administrator flag, so tests can
        // tell the two rights apart.
        TKrJournalAccess a = KrWindowsAccess();
        a.IsAdmin = true;
        return a;
    }
};

TEST_F(KrPeriodsFormTest, ClosingKeepsTheMonthOrderAndTheFocusedPeriod)
{
    Journal.ClosePeriod(Period(Next.Id, 1).Id, QStringLiteral("szef"));
    auto form = Open(Access, Next.Id);
    EXPECT_EQ(form->Infos().size(), 14); // BO, twelve months, closing
    // February is still open. The button is enabled all the same, and the order is checked only
    // when closing is tried, so that the message can name the month to close first.
    ASSERT_TRUE(form->SelectPeriod(3));
    EXPECT_TRUE(form->CloseButton()->isEnabled());
    EXPECT_FALSE(form->ReopenButton()->isEnabled());
    EXPECT_FALSE(form->ClosePeriod());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Najpierw zamknij okres 02/2026."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(Period(Next.Id, 3).Closed);

    QString asked;
    form->Confirm() = [&](const QString& AQuestion) {
        asked = AQuestion;
        return true;
    };
    ASSERT_TRUE(form->SelectPeriod(2));
    ASSERT_TRUE(form->ClosePeriod());
    EXPECT_EQ(asked, QStringLiteral("Zamknąć okres 02/2026? Po zamknięciu nie można w nim księgować ani zatwierdzać dokumentów."));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zamknięto okres 02/2026."));
    EXPECT_FALSE(form->StatusIsError());
    ASSERT_GE(form->SelectedRow(), 0);
    // Closing reloads the list; the focus must come back to the same period and not to the first
    // row.
    EXPECT_EQ(form->Infos()[form->SelectedRow()].Period.Number, 2);
    EXPECT_FALSE(form->CloseButton()->isEnabled());
    EXPECT_EQ(GetGridValue(form->View(), form->SelectedRow(), 6).toString(), QStringLiteral("zamknięty"));
    EXPECT_EQ(form->View()->DisplayText(0, form->View()->Column(1)), QStringLiteral("BO"));
    // Only months 1 and 2 are closed here. The opening period counts among the 14 but did not have
    // to be closed before January.
    EXPECT_EQ(form->SummaryLabel()->text(),
              QStringLiteral("Rok 2026 (Otwarty), okresów zamkniętych: 2 z 14, dokumentów w buforze: 0."));
    EXPECT_EQ(form->History().size(), 2);

    // A buffer document keeps its month open; No to the question changes nothing.
    SavedDocument("10");
    // January and February are closed first, so that the buffer document is the only thing left
    // that can stop March.
    for (int n : {1, 2})
        Journal.ClosePeriod(Period(Year.Id, n).Id, QStringLiteral("szef"));
    form->SelectYear(Year.Id);
    ASSERT_TRUE(form->SelectPeriod(3));
    EXPECT_FALSE(form->ClosePeriod());
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Okres 03/2025 ma dokumenty w buforze (1) - zatwierdź je albo usuń przed zamknięciem."));
    // Cleared so that an empty status afterwards proves that No leaves no message.
    form->SetStatus(QString());
    form->Confirm() = [](const QString&) { return false; };
    // March is still open, so April would break the month order as well. The status stays empty,
    // which shows that the question is asked before the order is checked.
    ASSERT_TRUE(form->SelectPeriod(4));
    EXPECT_FALSE(form->ClosePeriod());
    EXPECT_EQ(form->StatusText(), QString());
    EXPECT_FALSE(Period(Year.Id, 3).Closed);
}

TEST_F(KrPeriodsFormTest, ReopeningCascadesWithOneReasonAndOneLogLine)
{
    TTempDir logs;
    qputenv("QEV_LOG_DIRECTORY", logs.Path().toUtf8());
    // The guard clears the variable even when an ASSERT leaves the test early; otherwise later
    // tests would log to a removed directory.
    const auto restore = qScopeGuard([] { qunsetenv("QEV_LOG_DIRECTORY"); });
    for (int n : {1, 2, 3, 4})
        Journal.ClosePeriod(Period(Next.Id, n).Id, QStringLiteral("szef"));
    auto form = Open(Admin(), Next.Id);
    // Runs the real reason dialog without a modal loop: it is shown, typed into and accepted in
    // code.
    form->ReasonFunc() = [&](const TKrPeriod& APeriod) {
        TfrmKrPeriodReopen dialog(form.get(), APeriod, form->SubtitleText());
        EXPECT_EQ(dialog.TitleText(), QStringLiteral("Otwarcie okresu 02/2026"));
        dialog.show();
        QTest::keyClicks(dialog.ReasonMemo(), QStringLiteral("korekta faktury"));
        // In this field Return starts a new line and does not accept the dialog; the stored reason
        // below has both lines, without the trailing spaces.
        QTest::keyClick(dialog.ReasonMemo(), Qt::Key_Return);
        QTest::keyClicks(dialog.ReasonMemo(), QStringLiteral("od dostawcy  "));
        EXPECT_TRUE(dialog.Accept());
        return dialog.Reason();
    };
    // Taken after the preparing calls, so only the lines written by the reopening are counted.
    const int before = KrLogLineCount();
    ASSERT_TRUE(form->SelectPeriod(2));
    EXPECT_TRUE(form->ReopenButton()->isEnabled());
    ASSERT_TRUE(form->ReopenPeriod());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Otwarto okres 02/2026 (także późniejsze zamknięte okresy)."));
    EXPECT_EQ(form->Infos()[form->SelectedRow()].Period.Number, 2);
    EXPECT_EQ(KrLogLineCount() - before, 1);
    // Reopening February takes March and April with it, because a closed month may not follow an
    // open one. January lies before it and stays closed.
    for (int n : {2, 3, 4})
        EXPECT_FALSE(Period(Next.Id, n).Closed) << n;
    EXPECT_TRUE(Period(Next.Id, 1).Closed);
    int reopened = 0;
    // The history gets one entry for each reopened period, three in all with the same reason,
    // against a single log line.
    for (int i = 0; i < GridRowCount(form->HistoryView()); ++i)
        if (GetGridValue(form->HistoryView(), i, 2).toString() == QStringLiteral("Otwarcie")) {
            ++reopened;
            EXPECT_EQ(GetGridValue(form->HistoryView(), i, 3).toString(), QStringLiteral("korekta faktury\nod dostawcy"));
        }
    EXPECT_EQ(reopened, 3);

    // A cancelled dialog reports nothing.
    ASSERT_TRUE(form->SelectPeriod(1));
    form->SetStatus(QString());
    // An empty reason is how a cancelled dialog is reported.
    form->ReasonFunc() = [](const TKrPeriod&) { return QString(); };
    EXPECT_FALSE(form->ReopenPeriod());
    EXPECT_EQ(form->StatusText(), QString());
    EXPECT_TRUE(Period(Next.Id, 1).Closed);
}

TEST_F(KrPeriodsFormTest, ReopenDialogWantsAReason)
{
    TfrmKrPeriodReopen dialog(nullptr, Period(Next.Id, 2), QStringLiteral("Alfa"));
    EXPECT_EQ(dialog.InitialFocus(), dialog.ReasonMemo());
    // Spaces and line breaks alone count as no reason.
    dialog.ReasonMemo()->setPlainText(QStringLiteral("   \n  "));
    EXPECT_FALSE(dialog.Accept());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Podaj powód otwarcia okresu."));
    EXPECT_TRUE(dialog.StatusIsError());
    // The field cuts the text at 500 characters as it is set, so 600 become 500 with no error.
    dialog.ReasonMemo()->setPlainText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(dialog.ReasonMemo()->toPlainText().size(), 500);
}

// Each action checks its own right before anything else: one case per right.
TEST_F(KrPeriodsFormTest, RightsOfClosingAndReopening)
{
    Journal.ClosePeriod(Period(Next.Id, 1).Id, QStringLiteral("szef"));
    // Taken after the preparing call; the refused attempts below must leave the number of history
    // rows unchanged.
    const qint64 history = Count(QStringLiteral("kr_okres_historia"));

    TKrJournalAccess viewer = Access;
    viewer.Closing = {upView};
    auto form = Open(viewer, Next.Id);
    // The missing right is explained as soon as the window opens, as a notice and not as an error.
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Tylko podgląd - zamykanie okresów wymaga prawa „Księgi rachunkowe - zamknięcie okresów i roku”."));
    EXPECT_FALSE(form->StatusIsError());
    ASSERT_TRUE(form->SelectPeriod(2));
    EXPECT_FALSE(form->CloseButton()->isEnabled());
    EXPECT_FALSE(form->ClosePeriod());

    // The closing right without administration: closing yes, reopening no.
    form = Open(Access, Next.Id);
    ASSERT_TRUE(form->SelectPeriod(1));
    EXPECT_FALSE(form->ReopenButton()->isEnabled());
    bool asked = false;
    // Records whether the reason was asked for: without the right, the refusal must come before
    // the dialog.
    form->ReasonFunc() = [&](const TKrPeriod&) {
        asked = true;
        return QStringLiteral("korekta");
    };
    EXPECT_FALSE(form->ReopenPeriod());
    EXPECT_FALSE(asked);
    EXPECT_TRUE(Period(Next.Id, 1).Closed);
    EXPECT_EQ(Count(QStringLiteral("kr_okres_historia")), history);

    // An administrator without the closing right may not reopen either.
    TKrJournalAccess admin = Admin();
    // Reopening needs both the administrator flag and the closing right; here only the flag is
    // left.
    admin.Closing = {upView};
    form = Open(admin, Next.Id);
    ASSERT_TRUE(form->SelectPeriod(1));
    EXPECT_FALSE(form->ReopenButton()->isEnabled());
    EXPECT_FALSE(form->ReopenPeriod());

    // The repository checks the signed-in user as well.
    Journal.SetAccessFunction([] { return KrWindowsAccess(); });
    form = Open(Admin(), Next.Id);
    ASSERT_TRUE(form->SelectPeriod(1));
    EXPECT_FALSE(form->ReopenPeriod());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Otwarcie okresu wymaga uprawnień administratora."));
    EXPECT_EQ(Count(QStringLiteral("kr_okres_historia")), history);
}

TEST_F(KrPeriodsFormTest, ClosedYearDisablesBothActions)
{
    // The state is written straight to the store, with its periods left open, so the disabled
    // buttons must come from the year and not from the periods. It has to happen before the window
    // loads the year.
    Repo.SetYearState(Next.Id, kysClosed, QStringLiteral("test"));
    auto form = Open(Admin(), Next.Id);
    EXPECT_TRUE(form->YearCombo()->currentText().endsWith(QStringLiteral("(zamknięty)")));
    for (int n : {1, 99}) {
        ASSERT_TRUE(form->SelectPeriod(n));
        EXPECT_FALSE(form->CloseButton()->isEnabled());
        EXPECT_FALSE(form->ReopenButton()->isEnabled());
    }
    // A number the year does not have gives false, which is why the other tests assert on
    // SelectPeriod before acting.
    EXPECT_FALSE(form->SelectPeriod(50));
}
