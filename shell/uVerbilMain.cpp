// The main block of the program: the application object, the start-up, the main window's message loop,
// and the end of the session whatever happened before.

#include "shell/uVerbilApp.h"

#include "db/uLogger.h"
#include "users/uAppStartup.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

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

// Until the main window of the program is part of the build: an empty window with the program's title.
std::unique_ptr<QWidget> VerbilPlaceholderMainWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(VerbilProgramTitle);
    auto* label = new QLabel(QStringLiteral("Baza danych jest gotowa. Logowanie i okno główne programu nie są jeszcze "
                                            "dostępne w tej wersji."),
                             window.get());
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    window->setCentralWidget(label);
    window->resize(1200, 800);
    return window;
}

void VerbilRunSession(TVerbilSession& ASession)
{
    if (!StartProgram(ASession))
        return;
    const auto& create = VerbilStartupSteps().CreateMainWindow;
    std::unique_ptr<QWidget> mainWindow = create ? create(&ASession) : VerbilPlaceholderMainWindow();
    if (!mainWindow)
        return;
    mainWindow->show();
    QApplication::setQuitOnLastWindowClosed(true);
    QApplication::exec();
    mainWindow.reset();
}

} // namespace

int ProgramMain(int argc, char** argv)
{
    TVerbilApplication app(argc, argv);
    QApplication::setApplicationDisplayName(VerbilProgramTitle);
    // Dialogs of the start-up close before the main window exists; that must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TVerbilSession& session = VerbilSession();
    ClearSession(session);
    int exitCode = 0;
    try {
        VerbilRunSession(session);
    } catch (const std::exception& e) {
        TAppStartup::ShowException(e);
        exitCode = 1;
    }
    CloseSession(session);
    RestartIfRequested();
    return exitCode;
}
