/*
 * Turns a reminder callback into a status-bar button that shows only while at least one overdue
 * offline invoice is reported. Refresh calls the callback, starts the timer if it is idle, then
 * shows or hides the button; the timer calls Refresh again. The constructor leaves the button
 * hidden and the timer idle, so nothing is read until the first Refresh.
 */
#include "ksef/inbox/uKsefReminderPanel.h"

#include "db/uLogger.h"

#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

TKsefReminderPanel::TKsefReminderPanel(QObject* AOwner, QStatusBar* AStatusBar, std::function<TKsefReminders()> AReminders,
                                       std::function<void()> AOpen)
    : QObject(AOwner), FReminders(std::move(AReminders)), FOpen(std::move(AOpen))
{
    FTimer = new QTimer(this);
    FTimer->setInterval(KsefReminderIntervalMs);
    connect(FTimer, &QTimer::timeout, this, [this] { Refresh(); });
    if (AStatusBar) {
        auto* panel = new QToolButton(AStatusBar);
        panel->setObjectName(QStringLiteral("KsefReminderPanel"));
        panel->setAutoRaise(true);
        panel->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(panel, &QToolButton::clicked, this, [this] {
            if (FOpen)
                FOpen();
        });
        AStatusBar->addWidget(panel);
        panel->hide();
        // The status bar is the button's parent and may delete it first; FPanel is a QPointer, so
        // it then reads as null and Refresh stops early.
        FPanel = panel;
    }
}

TKsefReminderPanel::~TKsefReminderPanel()
{
    FTimer->stop();
}

void TKsefReminderPanel::Refresh()
{
    TKsefReminders reminders;
    try {
        if (FReminders)
            reminders = FReminders();
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const Exception*>(&e);
        LogWarning(QStringLiteral("Przypomnienia KSeF: ") + (error ? error->Message() : QString::fromUtf8(e.what())));
        reminders = TKsefReminders();
    }
    const bool overdue = reminders.Count(TKsefReminderKind::krOfflineOverdue) > 0;
    // Also reached after a failed read, so the next hour tries again; a Refresh after Stop sets
    // the timer going once more.
    if (!FTimer->isActive())
        FTimer->start();
    if (!FPanel)
        return;
    FPanel->setText(overdue ? reminders.StatusText() : QString());
    FPanel->setToolTip(overdue ? reminders.Text() + QStringLiteral("\r\n\r\nKliknij: lista faktur offline po terminie wysyłki.")
                               : QString());
    FPanel->setVisible(overdue);
}

void TKsefReminderPanel::Stop()
{
    FTimer->stop();
}
