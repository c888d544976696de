// The main block of the program: the application object, the start-up, the main window's message loop,
// and the end of the session whatever happened before.

#include "shell/uVerbilApp.h"
#include "shell/uVerbilMainForm.h"

#include "db/uLogger.h"
#include "db/uProgramTitle.h"
#include "ui/uAppDesktop.h"
#include "users/uAppStartup.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <openssl/crypto.h>
#include <sys/stat.h>

namespace {

// Exceptions that reach the message loop are shown once instead of ending the process.
class TVerbilApplication : public QApplication {
public:
    TVerbilApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* AReceiver, QEvent* AEvent) override
    {
        try {
            return QApplication::notify(AReceiver, AEvent);
        } catch (const std::exception& e) {
            TAppStartup::ShowException(e);
        }
        return false;
    }
};

// The program's main window with a copy of the started session.
std::unique_ptr<QWidget> VerbilDefaultMainWindow(TVerbilSession& ASession)
{
    auto window = std::make_unique<TfrmVerbilMain>();
    window->Initialize(ASession);
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return window;
}

class TVerbilMainCloseWatch : public QObject {
public:
    explicit TVerbilMainCloseWatch(QWidget* AMain) : FMain(AMain) { AMain->installEventFilter(this); }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FMain && AEvent->type() == QEvent::Close)
            QTimer::singleShot(0, this, [this] {
                if (FMain && !FMain->isVisible())
                    QCoreApplication::quit();
            });
        return false;
    }

private:
    QPointer<QWidget> FMain;
};

} // namespace

std::unique_ptr<QWidget> CreateProgramMainWindow(TVerbilSession& ASession)
{
    const auto& create = VerbilStartupSteps().CreateMainWindow;
    std::unique_ptr<QWidget> mainWindow = create ? create(&ASession) : VerbilDefaultMainWindow(ASession);
    // The exit guard attaches itself to this window once it shows.
    SetAppMainForm(mainWindow.get());
    return mainWindow;
}

bool RunProgram(TVerbilSession& ASession)
{
    if (!StartProgram(ASession))
        return false;
    std::unique_ptr<QWidget> mainWindow = CreateProgramMainWindow(ASession);
    if (!mainWindow)
        return false;
    // The run ends when the main window has closed (also when it closed itself without a question,
    // which does not count as the last window closed); a refused close keeps it open.
    TVerbilMainCloseWatch watch(mainWindow.get());
    mainWindow->show();
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(false);
    SetAppMainForm(nullptr);
    mainWindow.reset();
    return true;
}

int ProgramMain(int argc, char** argv)
{
    // Everything this program writes (database, its journal, backups, exports, logs, keys) is its user's
    // alone, also what libraries create; the places that make files give 0600 themselves as well.
    ::umask(077);
    // No OpenSSL clean-up at exit: a pool thread still ending then would use it after it was torn down.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    TVerbilApplication app(argc, argv);
    // The program's title, not the application display name: the desktop would append that to every
    // window title.
    SetProgramTitle(VerbilProgramTitle);
    QApplication::setApplicationVersion(ProgramVersionText());
    // Dialogs of the start-up close before the main window exists; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TVerbilSession& session = VerbilSession();
    ClearSession(session);
    int exitCode = 0;
    try {
        RunProgram(session);
    } catch (const std::exception& e) {
        TAppStartup::ShowException(e);
        exitCode = 1;
    }
    CloseSession(session);
    // Background work ends here, not in the exit handlers after the libraries it uses were cleaned up.
    QThreadPool::globalInstance()->waitForDone(60000);
    RestartIfRequested();
    return exitCode;
}
