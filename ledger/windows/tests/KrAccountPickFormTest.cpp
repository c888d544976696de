/*
 * Drives the account picker dialog against a small chart in a test database and checks which
 * accounts it offers, which it lets the user take and how it reports a refusal. A search number
 * passed to the constructor places the initial selection, Choose either accepts the focused row or
 * sets an error status, and Number returns the last accepted account. The tests call these methods
 * directly, send key presses to the table, or run the modal Execute and close it from a timer.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrLinkAccountPickForm.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QTableView>
#include <QTest>

namespace {

class KrAccountPickFormTest : public KrWindowsFixture {
protected:
    // These initialisers run after the base fixture is built, so Year and Repo already exist when
    // the two accounts are stored.
    TKrAccount Analytic = AddAccount(QStringLiteral("201-AB"));
    TKrAccount Hidden = AddAccount(QStringLiteral("130-01"), QString(), false);
    QList<TKrAccount> Chart() { return Repo.GetAccounts(Year.Id); }
};

} // namespace

TEST_F(KrAccountPickFormTest, OffersActiveAccountsAndRefusesThoseWithSubAccounts)
{
    // The padded, lower-case search text must still land on 201-AB, so the lookup ignores outer
    // spaces and letter case.
    TfrmKrAccountPick form(nullptr, Chart(), Year, QStringLiteral(" 201-ab "));
    // 130-01 is inactive: not offered, but 130 still has analytics.
    QStringList numbers;
    for (const TKrAccount& a : form.Accounts())
        numbers << a.Number;
    EXPECT_FALSE(numbers.contains(QStringLiteral("130-01")));
    // Six accounts are stored and 130-01 is left out, which gives 5. Of those 130, 201 and 230
    // have sub-accounts, so just 201-AB and 230-01 can be chosen.
    EXPECT_EQ(form.SummaryLabel()->text(), QStringLiteral("Kont: 5, do wyboru (najniższego poziomu): 2."));
    ASSERT_GE(form.SelectedRow(), 0);
    EXPECT_EQ(form.Accounts()[form.SelectedRow()].Number, QStringLiteral("201-AB"));
    EXPECT_EQ(GetGridValue(form.View(), form.View()->FocusedRecordIndex(), 1).toString(),
              QStringLiteral("2 - Rozrachunki i roszczenia"));
    ASSERT_TRUE(form.Choose());
    EXPECT_EQ(form.Number(), QStringLiteral("201-AB"));

    for (const char* number : {"201", "130"}) {
        ASSERT_TRUE(form.FocusNumber(QString::fromLatin1(number)));
        EXPECT_TRUE(GetGridValue(form.View(), form.View()->FocusedRecordIndex(), 3).toString().endsWith(u" (ma analitykę)"));
        EXPECT_FALSE(form.Choose());
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_EQ(form.StatusText(),
                  QStringLiteral("Konto %1 ma analitykę - wybierz konto najniższego poziomu.").arg(QString::fromLatin1(number)));
    }
    // A refused Choose does not clear the number accepted before it.
    EXPECT_EQ(form.Number(), QStringLiteral("201-AB"));
    EXPECT_FALSE(form.FocusNumber(QStringLiteral("130-01")));
}

TEST_F(KrAccountPickFormTest, EnterClosesOnALeafAndStaysOnAParent)
{
    TfrmKrAccountPick form(nullptr, Chart(), Year, QStringLiteral("201"));
    form.show();
    QTest::keyClick(form.View()->Table(), Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.StatusIsError());
    ASSERT_TRUE(form.FocusNumber(QStringLiteral("230-01")));
    // Return on the leaf closes the dialog with mrOk, while the same key on 201 above left it open
    // with an error.
    QTest::keyClick(form.View()->Table(), Qt::Key_Return);
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(form.Number(), QStringLiteral("230-01"));
}

TEST_F(KrAccountPickFormTest, UnknownNumberLeavesNothingChosenAndCancelKeepsTheCallersNumber)
{
    TfrmKrAccountPick form(nullptr, Chart(), Year, QStringLiteral("999"));
    EXPECT_LT(form.SelectedRow(), 0);
    EXPECT_FALSE(form.Choose());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zaznacz konto na liście."));
    // Execute blocks in its own event loop, so the rejection has to be queued first. It fires once
    // that loop runs and the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    QString number = QStringLiteral("999");
    EXPECT_FALSE(TfrmKrAccountPick::Execute(Chart(), Year, number));
    EXPECT_EQ(number, QStringLiteral("999"));
}
