/*
 * Shows the signed-in users in a grid and lets an active administrator ask another user's program
 * to sign out. LoadSessions is the centre: the constructor, the refresh button, a five-second
 * timer and LogoutSelected all call it to refill FSessions and the grid from the session lock.
 * Selection is carried by user id rather than by row, so it survives a refill. CanManage guards
 * both reading and signing out, and UpdateButtons follows each load and each change of the focused
 * row.
 */
#include "users/windows/uUserSessionsForm.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "users/uTotp.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
// Column indexes of the grid; their order must match the order in which the constructor adds the
// columns.
enum { uscId, uscUser, uscLogin, uscComputer, uscStarted, uscState };

// The leading space is part of the suffix, so it can follow a name directly: "Jan" and "PC1" give
// "Jan (komputer PC1)". An empty computer name adds nothing.
QString UsfComputerSuffix(const QString& AComputer)
{
    return AComputer.isEmpty() ? QString() : QStringLiteral(" (komputer ") + AComputer + QStringLiteral(")");
}
} // namespace

TfrmUserSessions::TfrmUserSessions(QWidget* AOwner, TUserSessionLock* ALock, const TUser& ACurrentUser)
    : TUserCodeForm(AOwner, QStringLiteral("Zalogowani użytkownicy")), FLock(ALock), FCurrentUser(ACurrentUser)
{
    SubtitleLabel()->clear();
    SubtitleLabel()->setVisible(false);
    // The default question can be replaced through Confirm(). The :: is needed because that member
    // hides the global function of the same name.
    FConfirm = [](const QString& AQuestion) {
        return ::Confirm(AQuestion, QStringLiteral("Wylogowanie użytkownika"), false, QStringLiteral("Wyloguj"));
    };
    resize(860, 520);
    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Horizontal);
    FRefreshButton = AddButton(buttons, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadSessions(); });
    FLogoutButton = AddButton(buttons, QStringLiteral("Wyloguj"), TAppIcon::aiLogout, [this] { LogoutSelected(); });
    FView = AddGrid(Body(), 300);
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Użytkownik"), TGridValueType::String, 200);
    AddGridColumn(FView, QStringLiteral("Login"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Komputer"), TGridValueType::String, 160);
    AddGridDateTimeColumn(FView, QStringLiteral("Zalogowany od"), 140);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 180);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateButtons(); };
    FSummary = AddSummaryLabel(Body());
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    FTimer = new QTimer(this);
    FTimer->setInterval(5000);
    connect(FTimer, &QTimer::timeout, this, [this] { LoadSessions(); });
    // Must come after the grid, buttons and summary are created, since loading writes to all of
    // them. The timer starts only for a user who can manage; for others the list stays empty.
    LoadSessions();
    if (CanManage())
        FTimer->start();
}

// Modal: it returns when the window closes. The form keeps ALock as a plain pointer, so the lock
// must live until then.
void TfrmUserSessions::Execute(TUserSessionLock* ALock, const TUser& ACurrentUser)
{
    EnsureAppTheme();
    TfrmUserSessions form(nullptr, ALock, ACurrentUser);
    form.exec();
}

// False also without a lock, so code that has tested this may use FLock.
bool TfrmUserSessions::CanManage() const { return FLock && FCurrentUser.IsAdmin && FCurrentUser.IsActive; }

QString TfrmUserSessions::SummaryText() const { return FSummary->text(); }

void TfrmUserSessions::LoadSessions()
{
    // The focused id is read before the rows change. If user 7 is in row 2 and the user in row 0
    // leaves, 7 is found again in row 1; if 7 has left, row 0 gets the focus.
    const int record = FView->FocusedRecordIndex();
    const qint32 remembered = record >= 0 ? GetGridValue(FView, record, uscId).toInt() : 0;
    // Cleared before reading, so a failed read or a user without the right ends with an empty
    // grid, not with old rows.
    FSessions.clear();
    QString error;
    if (CanManage()) {
        try {
            FSessions = FLock->Sessions();
        } catch (const Exception& e) {
            error = QStringLiteral("Nie udało się odczytać zalogowanych użytkowników: ") + e.Message();
            LogError(error);
        }
    }
    FView->BeginUpdate();
    SetGridRowCount(FView, FSessions.size());
    for (int i = 0; i < FSessions.size(); ++i) {
        const TUserSessionEntry& s = FSessions[i];
        SetGridValue(FView, i, uscId, s.UserId);
        SetGridValue(FView, i, uscUser, s.UserName);
        SetGridValue(FView, i, uscLogin, s.Login);
        SetGridValue(FView, i, uscComputer, s.ComputerName);
        // Start times are converted from UTC to local time; a missing one stays 0 instead of being
        // converted.
        SetGridDate(FView, i, uscStarted, s.StartedAt > 0 ? UtcToLocalDateTime(s.StartedAt) : 0);
        // The current session is tested first, so it keeps its own label even when a sign-out has
        // been requested for it.
        SetGridValue(FView, i, uscState, s.IsCurrent ? QStringLiteral("ten program")
                                         : s.LogoutRequested ? QStringLiteral("wylogowywanie...") : QString());
    }
    FView->EndUpdate();
    if (!(remembered != 0 && LocateGridRow(FView, remembered, uscId)) && !FSessions.isEmpty())
        FView->FocusRecord(0);
    FSummary->setText(CanManage()
        ? Format(QStringLiteral("Zalogowanych: %d. Jeden użytkownik może pracować w programie tylko w jednym miejscu naraz; wylogowany "
                                "program uruchomi się ponownie z oknem logowania."), static_cast<int>(FSessions.size()))
        : QStringLiteral("Lista zalogowanych jest dostępna tylko dla administratora."));
    if (!error.isEmpty())
        ShowStatus(error, TUserStatusKind::skError);
    UpdateButtons();
}

// Finds the list entry by the id in the focused row, so the row number need not equal the list
// index. Returns -1 without a focused row, with id 0 or when the id is not in FSessions.
int TfrmUserSessions::SelectedIndex() const
{
    const int record = FView->FocusedRecordIndex();
    if (record < 0)
        return -1;
    const qint32 id = GetGridValue(FView, record, uscId).toInt();
    if (id == 0)
        return -1;
    for (int i = 0; i < FSessions.size(); ++i)
        if (FSessions[i].UserId == id)
            return i;
    return -1;
}

bool TfrmUserSessions::SelectUser(qint32 AUserId)
{
    const bool found = AUserId != 0 && LocateGridRow(FView, AUserId, uscId);
    UpdateButtons();
    return found;
}

void TfrmUserSessions::UpdateButtons()
{
    const int index = SelectedIndex();
    FRefreshButton->setEnabled(CanManage());
    // The index is tested before it is used, as -1 is a normal result here.
    FLogoutButton->setEnabled(CanManage() && index >= 0 && !FSessions[index].IsCurrent);
}

// Returns true only when the request was marked. The conditions of the button are tested again
// because this method is public and can be called without it.
bool TfrmUserSessions::LogoutSelected()
{
    const int index = SelectedIndex();
    if (!CanManage() || index < 0)
        return false;
    // A copy, not a reference: the timer can refill FSessions while the question is open.
    const TUserSessionEntry entry = FSessions[index];
    if (entry.IsCurrent) {
        ShowStatus(QStringLiteral("Nie można wylogować własnej sesji - użyj zmiany użytkownika."), TUserStatusKind::skError);
        return false;
    }
    const QString suffix = UsfComputerSuffix(entry.ComputerName);
    // A missing confirm function counts as a refusal.
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Wylogować użytkownika %s%s? Zmiany niezapisane w oknach otwartych w jego programie "
                                                     "mogą zostać utracone."), entry.UserName, suffix)))
        return false;
    bool marked = false;
    try {
        marked = FLock->RequestLogout(entry.UserId, FCurrentUser.DisplayName());
    } catch (const Exception& e) {
        LogError(Format(QStringLiteral("Nie udało się wylogować użytkownika %s: %s"), entry.Login, e.Message()));
        ShowStatus(QStringLiteral("Nie udało się wylogować użytkownika: ") + e.Message(), TUserStatusKind::skError);
        return false;
    }
    // Nothing was marked, so the user is taken as gone. The list is reloaded before the message is
    // shown, so that a read error does not overwrite it.
    if (!marked) {
        LoadSessions();
        ShowStatus(Format(QStringLiteral("Użytkownik %s nie jest już zalogowany."), entry.UserName), TUserStatusKind::skNormal);
        return false;
    }
    LogInfo(Format(QStringLiteral("Administrator %s wylogował użytkownika %s%s."), FCurrentUser.Login, entry.Login, suffix));
    LoadSessions();
    ShowStatus(Format(QStringLiteral("Wysłano wylogowanie użytkownika %s - jego program wyloguje się w ciągu kilku sekund."), entry.UserName),
               TUserStatusKind::skNormal);
    return true;
}
