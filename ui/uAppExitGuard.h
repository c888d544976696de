#pragma once
// Exit guard of the main window: the question before the program closes (with an optional third choice
// offered by another part of the program) and the close after the chosen idle minutes
// ("Zamykanie\BezczynnoscMinuty") behind a 60-second countdown the user can stop.

#include "platform/rtl/DateTime.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QTimer;
class QWidget;
class TfrmAppDialog;

struct TAppCloseOption {
    QString Caption;
    std::function<bool()> Action; // True: the program may close
};
using TAppCloseOptionProvider = std::function<std::optional<TAppCloseOption>()>;

class TAppExitGuard : public QObject {
    Q_OBJECT
public:
    static void Initialize();
    static void Finalize();
    static bool IsInitialized();
    static TAppExitGuard* GuardOf(const QWidget* AForm);
    static TAppExitGuard* Install(QWidget* AForm);
    static void CloseWithoutQuestion(QWidget* AForm);
    static int IdleMinutes();
    static void SetIdleMinutes(int AMinutes);
    static void Activity();
    static TDateTime LastActivity();
    static bool IsIdle(TDateTime ANow, int AMinutes);
    static bool CheckIdle(QWidget* AForm);
    static void SetCloseOptionProvider(TAppCloseOptionProvider AProvider);
    // The close question's text for a program name ("Zamknąć program %s?").
    static QString QuestionText();
    // The countdown; replaceable so tests decide whether it ends (True) or the user stops it (False).
    using TCountdown = std::function<bool(int AMinutes, int ASeconds)>;
    static void SetCountdown(TCountdown ACountdown);
    static bool RunCountdown(int AMinutes, int ASeconds);

    bool Forced() const { return FForced; }
    bool Ending() const { return FEnding; }
    void SetEnding(bool AEnding) { FEnding = AEnding; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    explicit TAppExitGuard(QWidget* AForm);
    bool AskToClose();
    QWidget* FForm;
    bool FForced = false;
    bool FEnding = false;
};

class TAppIdleCountdown : public QObject {
    Q_OBJECT
public:
    TAppIdleCountdown(TfrmAppDialog* ADialog, int AMinutes, int ASeconds);
    static QString Text(int AMinutes, int ASeconds);
    int Left() const { return FLeft; }
    void Tick();

private:
    TfrmAppDialog* FDialog;
    int FMinutes;
    int FLeft;
};
