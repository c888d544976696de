/*
 * Runs the signed-in users window against two session locks that stand for two running programs:
 * Own holds the administrator's session and Other, on a connection of its own, holds the clerk's.
 * The window marks a session for logout through the database, and nothing ends until the other
 * side calls CheckSessionLogoutRequest on its own lock, which releases it and fills a notice. The
 * tests therefore play both sides in turn: act in the form, run the check on Other, then reload or
 * inspect the form. Acquire has to succeed in SetUp first, because the rows in the list come from
 * held locks.
 */
#include "UserWindowsTestSupport.h"

#include "platform/data/DbConnection.h"
#include "users/uAppUser.h"
#include "users/uSessionLogoutCheck.h"
#include "users/windows/uUserSessionsForm.h"

#include <QPushButton>
#include <QTimer>

namespace {
const QString kUstProduct = QStringLiteral("QEV_VERBIL");
// Column positions in the sessions grid, counted from 0, so ustComputer is 3 and ustState is 5. A
// column inserted or moved in the form has to be followed here, otherwise the tests read a
// neighbouring cell.
enum { ustId, ustUser, ustLogin, ustComputer, ustStarted, ustState };
} // namespace

class SessionsWindowTest : public UserWindowsTest {
protected:
    void SetUp() override
    {
        UserWindowsTest::SetUp();
        Clerk = SaveUser(QStringLiteral("jkowal"), QStringLiteral("Jan Kowalski"));
        OtherConnection = Base.OpenConnection();
        // Each lock gets its own connection, product and computer name. The shared product puts
        // both sessions in one list, and the computer names are the ones later expected in the
        // grid and in the notices.
        Own = std::make_unique<TUserSessionLock>(&Base.Connection(), kUstProduct, QStringLiteral("BIURO-1"));
        Other = std::make_unique<TUserSessionLock>(OtherConnection.get(), kUstProduct, QStringLiteral("MAGAZYN-2"));
        TUserSessionInfo info;
        ASSERT_TRUE(Own->Acquire(Admin.Id, info));
        ASSERT_TRUE(Other->Acquire(Clerk.Id, info));
    }
    // Other was built on the raw pointer of OtherConnection, so the lock has to go before its
    // connection. Own uses the connection of Base in the same way and is dropped before the base
    // class tears down.
    void TearDown() override
    {
        Other.reset();
        Own.reset();
        OtherConnection.reset();
        UserWindowsTest::TearDown();
    }
    TUser Clerk;
    std::unique_ptr<TDbConnection> OtherConnection;
    std::unique_ptr<TUserSessionLock> Own;
    std::unique_ptr<TUserSessionLock> Other;
};

TEST_F(SessionsWindowTest, OwnRowIsThisProgramAndCannotBeLoggedOut)
{
    TfrmUserSessions form(nullptr, Own.get(), Admin);
    ASSERT_EQ(form.Sessions().size(), 2);
    EXPECT_TRUE(form.Timer()->isActive());
    EXPECT_EQ(form.SummaryText(), QStringLiteral("Zalogowanych: 2. Jeden użytkownik może pracować w programie tylko w jednym miejscu "
                                                 "naraz; wylogowany program uruchomi się ponownie z oknem logowania."));
    ASSERT_TRUE(form.SelectUser(Admin.Id));
    const int own = form.SelectedIndex();
    EXPECT_EQ(GetGridValue(form.View(), own, ustState).toString(), QStringLiteral("ten program"));
    EXPECT_EQ(GetGridValue(form.View(), own, ustComputer).toString(), QStringLiteral("BIURO-1"));
    EXPECT_FALSE(GetGridValue(form.View(), own, ustStarted).isNull());
    EXPECT_FALSE(form.LogoutButton()->isEnabled());
    // The method is called although its button is disabled: it refuses the own row by itself,
    // returns false and leaves an error text, so the rule does not depend on the button.
    EXPECT_FALSE(form.LogoutSelected());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie można wylogować własnej sesji - użyj zmiany użytkownika."));
    EXPECT_TRUE(form.StatusIsError());
    ASSERT_TRUE(form.SelectUser(Clerk.Id));
    EXPECT_TRUE(form.LogoutButton()->isEnabled());
    Shot(&form, QStringLiteral("zalogowani"));
}

TEST_F(SessionsWindowTest, LogoutIsMarkedAndTheOtherProgramSignsOutAtItsNextCheck)
{
    TfrmUserSessions form(nullptr, Own.get(), Admin);
    QString asked;
    // Confirm stands in for the question box. It keeps the text for the check below and answers
    // yes; without it the test would wait for a person.
    form.Confirm() = [&](const QString& AQuestion) { asked = AQuestion; return true; };
    ASSERT_TRUE(form.SelectUser(Clerk.Id));
    ASSERT_TRUE(form.LogoutSelected());
    EXPECT_EQ(asked, QStringLiteral("Wylogować użytkownika Jan Kowalski (komputer MAGAZYN-2)? Zmiany niezapisane w oknach otwartych "
                                    "w jego programie mogą zostać utracone."));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wysłano wylogowanie użytkownika Jan Kowalski - jego program wyloguje się w ciągu kilku sekund."));
    // SelectedIndex is negative when no row is selected. The condition then gives 0 instead of
    // reading the list out of range, and the comparison fails with a message.
    EXPECT_EQ(form.SelectedIndex() >= 0 ? form.Sessions()[form.SelectedIndex()].UserId : 0, Clerk.Id) << "the focus stays";
    EXPECT_EQ(GetGridValue(form.View(), form.SelectedIndex(), ustState).toString(), QStringLiteral("wylogowywanie..."));
    EXPECT_TRUE(form.LogoutButton()->isEnabled()) << "a pending logout can be sent again";

    // The other program's periodic check: the mark is found, the lock released, the person told.
    TSessionLogoutNotice notice;
    // Until this call the clerk's row is still listed as being logged out. The request takes
    // effect here, on the lock of the program that is asked to leave.
    ASSERT_TRUE(CheckSessionLogoutRequest(Other.get(), Clerk.DisplayName(), notice));
    EXPECT_EQ(Other->UserId(), 0);
    EXPECT_EQ(notice.Title, QStringLiteral("Sesja zakończona"));
    EXPECT_TRUE(notice.Message.startsWith(QStringLiteral("Administrator Anna Zając (admin) wylogował użytkownika Jan Kowalski (jkowal) z programu na "
                                                         "komputerze BIURO-1 o ")))
        << notice.Message.toStdString();
    EXPECT_TRUE(notice.Message.endsWith(QStringLiteral(". Program uruchomi się ponownie z oknem logowania.")));
    EXPECT_FALSE(CheckSessionLogoutRequest(Other.get(), Clerk.DisplayName(), notice)) << "answered once";

    form.LoadSessions();
    EXPECT_EQ(form.Sessions().size(), 1);
    EXPECT_EQ(form.SelectedIndex(), 0) << "the gone user's row is replaced by the first";

    // Signing in again on the other computer finds no request.
    TUserSessionInfo info;
    // The handled request must not stay behind for the same user, or a fresh sign-in would be
    // ended at its first check.
    ASSERT_TRUE(Other->Acquire(Clerk.Id, info));
    EXPECT_FALSE(CheckSessionLogoutRequest(Other.get(), Clerk.DisplayName(), notice));
}

TEST_F(SessionsWindowTest, LogoutOfAUserWhoLeftMeanwhileOnlyRefreshes)
{
    TfrmUserSessions form(nullptr, Own.get(), Admin);
    form.Confirm() = [](const QString&) { return true; };
    ASSERT_TRUE(form.SelectUser(Clerk.Id));
    // The session ends after the form has loaded its list, so the selected row is stale.
    // LogoutSelected finds this out, reports it as plain information and reloads, which leaves the
    // administrator's row.
    Other->Release();
    EXPECT_FALSE(form.LogoutSelected());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Użytkownik Jan Kowalski nie jest już zalogowany."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.Sessions().size(), 1);
}

TEST_F(SessionsWindowTest, OnlyAnActiveAdministratorSeesTheList)
{
    // Pass 0 gives a valid lock but a user who is no administrator; pass 1 gives the administrator
    // but no lock. Either gap alone must leave the list empty, the buttons disabled and the timer
    // stopped.
    for (int pass = 0; pass < 2; ++pass) {
        TfrmUserSessions form(nullptr, pass == 0 ? Own.get() : nullptr, pass == 0 ? Clerk : Admin);
        EXPECT_TRUE(form.Sessions().isEmpty());
        EXPECT_EQ(GridRowCount(form.View()), 0);
        EXPECT_FALSE(form.RefreshButton()->isEnabled());
        EXPECT_FALSE(form.LogoutButton()->isEnabled());
        EXPECT_FALSE(form.Timer()->isActive());
        EXPECT_EQ(form.SummaryText(), QStringLiteral("Lista zalogowanych jest dostępna tylko dla administratora."));
    }
}

TEST_F(SessionsWindowTest, TakeoverAndQuietChecksOfTheRunningProgram)
{
    TSessionLogoutNotice notice;
    // A program without a lock may run the periodic check too: null gives false.
    EXPECT_FALSE(CheckSessionLogoutRequest(nullptr, QStringLiteral("x"), notice));
    EXPECT_FALSE(CheckSessionLogoutRequest(Other.get(), Clerk.DisplayName(), notice)) << "no request";
    EXPECT_EQ(Other->UserId(), Clerk.Id);
    // A takeover from another computer names no administrator.
    ASSERT_TRUE(Own->RequestTakeover(Clerk.Id));
    // A takeover ends the session through the same check as a logout. RequestedBy tells them
    // apart: it is empty here, so the message speaks of the user's own sign-in elsewhere.
    ASSERT_TRUE(CheckSessionLogoutRequest(Other.get(), Clerk.DisplayName(), notice));
    EXPECT_TRUE(notice.Request.RequestedBy.isEmpty());
    EXPECT_TRUE(notice.Message.startsWith(QStringLiteral("Użytkownik Jan Kowalski (jkowal) zalogował się w programie na komputerze BIURO-1 o ")));
    TUserSessionInfo info;
    EXPECT_TRUE(Own->Acquire(Clerk.Id, info)) << "the lock was let go";
}

TEST_F(SessionsWindowTest, ADeactivatedAccountSignsOutAndOnlyAnAdministratorAsksOthersToLeave)
{
    TSessionLogoutNotice notice;
    // The account is switched off directly in the table, with no logout request. The check still
    // returns true, so it looks at the state of the account as well as at requests.
    Base.Connection().ExecSQL(QStringLiteral("UPDATE uzytkownik SET aktywny = 0 WHERE login = 'jkowal'"));
    ASSERT_TRUE(CheckSessionLogoutRequest(Other.get(), Clerk.DisplayName(), notice));
    EXPECT_EQ(Other->UserId(), 0);
    EXPECT_EQ(notice.Message, QStringLiteral("Konto użytkownika Jan Kowalski (jkowal) zostało wyłączone lub usunięte przez administratora. "
                                             "Program uruchomi się ponownie z oknem logowania."));

    // The clerk, signed in as the session user, cannot ask the administrator's session to end.
    Base.Connection().ExecSQL(QStringLiteral("UPDATE uzytkownik SET aktywny = 1 WHERE login = 'jkowal'"));
    // The same call on the same lock throws for the clerk and succeeds for the administrator. The
    // right follows the session user set with SetAppUser, not the lock or the name passed in.
    SetAppUser(&Base.Connection(), Clerk);
    EXPECT_THROW(Other->RequestLogout(Admin.Id, Clerk.DisplayName()), ESessionRights);
    SetAppUser(&Base.Connection(), Admin);
    EXPECT_TRUE(Other->RequestLogout(Admin.Id, Admin.DisplayName()));
}
