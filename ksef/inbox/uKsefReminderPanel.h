#pragma once
// The main window's reminder of offline invoices past their KSeF send deadline: a status-bar panel with
// the reminder's line (its hint lists the invoices), shown only while there are such invoices; a click
// opens the invoice list showing just them. Read again when told (a session change, a KSeF run of the
// invoice list) and every hour, since a deadline passes with the day.

#include "ksef/outbox/uInvoiceKsefOutbox.h"

#include <QObject>
#include <QPointer>
#include <QToolButton>
#include <functional>

class QStatusBar;
class QTimer;


inline constexpr int KsefReminderIntervalMs = 3600000;

class TKsefReminderPanel : public QObject {
    Q_OBJECT
public:
    // AReminders: what waits in KSeF now (empty without a company or KSeF); AOpen: the filtered invoice list.
    TKsefReminderPanel(QObject* AOwner, QStatusBar* AStatusBar, std::function<TKsefReminders()> AReminders, std::function<void()> AOpen);
    ~TKsefReminderPanel() override;

    QToolButton* Panel() const { return FPanel; }
    QTimer* Timer() const { return FTimer; }
    // Reads the reminders again; a failure is logged and hides the panel.
    void Refresh();
    void Stop();

private:
    std::function<TKsefReminders()> FReminders;
    std::function<void()> FOpen;
    QPointer<QToolButton> FPanel;
    QTimer* FTimer = nullptr;
};
