#pragma once
// Who is working in the program right now and on which computer; an administrator may ask another
// user's program to sign out (the request is a mark its program picks up, see uSessionLogoutCheck).

#include "users/uUserSessionLock.h"
#include "users/windows/uUserWindowsCommon.h"

#include <functional>

class QPushButton;
class QTimer;

class TfrmUserSessions : public TUserCodeForm {
    Q_OBJECT
public:
    TfrmUserSessions(QWidget* AOwner, TUserSessionLock* ALock, const TUser& ACurrentUser);
    static void Execute(TUserSessionLock* ALock, const TUser& ACurrentUser);

    bool CanManage() const;
    void LoadSessions();
    int SelectedIndex() const;
    bool SelectUser(qint32 AUserId);
    bool LogoutSelected();

    const QList<TUserSessionEntry>& Sessions() const { return FSessions; }
    TGridTableView* View() const { return FView; }
    QPushButton* RefreshButton() const { return FRefreshButton; }
    QPushButton* LogoutButton() const { return FLogoutButton; }
    QString SummaryText() const;
    QTimer* Timer() const { return FTimer; }
    std::function<bool(const QString&)>& Confirm() { return FConfirm; }

private:
    void UpdateButtons();

    TUserSessionLock* FLock;
    TUser FCurrentUser;
    QList<TUserSessionEntry> FSessions;
    TGridTableView* FView = nullptr;
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FLogoutButton = nullptr;
    QLabel* FSummary = nullptr;
    QTimer* FTimer = nullptr;
    std::function<bool(const QString&)> FConfirm;
};
