#pragma once
// The UPO monitor at work for the signed-in user: a timer starts a check 20 seconds after a company is
// opened and then every hour, a status-bar panel shows which sends still wait for their receipt and
// which receipts were fetched last, and the user is warned when the gateway rejected a document or has
// not issued a receipt for more than a day.

#include "efiling/upo/uKrLinkUpoMonitor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QStatusBar;
class QTimer;

inline constexpr int UpoFirstCheckMs = 20000;
inline constexpr int UpoCheckIntervalMs = 3600000;
inline const QString UpoWarningTitle = QStringLiteral("UPO ksiąg rachunkowych");

// "UPO pobrane hh:nn: " and the titles of the accepted items; empty when none was accepted.
QString UpoAcceptedText(const TKrUpoOutcome& AOutcome, TDateTime ANow);
// One line per rejected item: the title, ": " and the status message.
QString UpoRejectedText(const TKrUpoOutcome& AOutcome);
// The pending items sent more than a day before now and not yet in AWarned (their keys are added).
QString UpoLateText(const TKrUpoOutcome& AOutcome, TDateTime ANow, QStringList& AWarned);

class TVerbilUpo : public QObject {
    Q_OBJECT
public:
    // Without a status bar no panel is made; everything else works the same.
    TVerbilUpo(QObject* AOwner, QStatusBar* AStatusBar, TKrUpoBooksFunc ABooksFunc);
    ~TVerbilUpo() override;

    TKrUpoMonitor* Monitor() const { return FMonitor.get(); }
    QTimer* Timer() const { return FTimer; }
    QLabel* Panel() const { return FPanel; }
    // The current time; unassigned: the local clock.
    const std::function<TDateTime()>& Clock() const { return FClock; }
    void SetClock(std::function<TDateTime()> AClock) { FClock = std::move(AClock); }
    // The warning dialog (message, title); replaceable for tests.
    std::function<void(const QString& AMessage, const QString& ATitle)> FShowWarning;

    // The signed-in user or the open company may have changed: another one starts the timer over at 20 s.
    void SessionChanged();
    // One run of the monitor; a failure is logged and gives False.
    bool Check();
    void Stop();
    // The reminder of pending sends and the note of the receipts fetched, joined by " - ".
    QString StatusText() const;

private:
    TKrBooksContext* BooksContext() const { return FBooksFunc ? FBooksFunc() : nullptr; }
    TDateTime Now() const;
    void TimerTick();
    void RefreshPending();
    void UpdatePanel();
    void ChecksDone(const TKrUpoOutcome& AOutcome);

    TKrUpoBooksFunc FBooksFunc;
    std::unique_ptr<TKrUpoMonitor> FMonitor;
    QTimer* FTimer = nullptr;
    QPointer<QLabel> FPanel;
    qint32 FCompanyId = 0;
    qint32 FUserId = 0;
    QString FPendingText;
    QString FAcceptedText;
    QStringList FLateWarned;
    std::function<TDateTime()> FClock;
};
