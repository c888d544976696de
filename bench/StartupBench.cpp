// Time from the start of the program to its sign-in window drawn on the screen, on a database and
// connection file made by a first start in a private folder, beside its reference: one derivation of the
// connection file's key (600,000 PBKDF2 rounds), which the start pays once by design. The real sign-in
// step runs; its window is closed with "Anuluj" once it has been painted.

#include "bench/BenchMedian.h"
#include "db/uAppDataDirectory.h"
#include "db/uFileEncryption.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilSignIn.h"
#include "ui/uAppDialogs.h"
#include "users/windows/uLoginForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Notes the first paint of the sign-in window, then presses its cancel button.
class TShownLoginWatch : public QObject {
public:
    TShownLoginWatch(TfrmLogin* AForm, std::function<void()> AOnShown) : QObject(AForm), FForm(AForm), FOnShown(std::move(AOnShown)) {}

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (!FSeen && AObject == FForm && AEvent->type() == QEvent::Paint && FForm->isVisible()) {
            FSeen = true;
            FOnShown();
            TfrmLogin* form = FForm;
            QTimer::singleShot(0, form, [form] { form->CancelButton()->click(); });
        }
        return false;
    }

private:
    TfrmLogin* FForm;
    std::function<void()> FOnShown;
    bool FSeen = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    SetAppDataDirectory(folder.path());
    qputenv("QEV_LOG_DIRECTORY", folder.path().toUtf8());
    qunsetenv(TFileEncryption::KeyVariableName);
    SetAppDialogHandler([](const TAppDialogOptions& AOptions) {
        std::printf("unexpected dialog: %s\n", qPrintable(AOptions.Message));
        return int(mrCancel);
    });

    const int rounds = 7;
    QElapsedTimer clock;
    double atLogin = -1;
    std::uint64_t derivations = 0;
    std::uint64_t derivationsBefore = 0;
    RegisterVerbilSignIn();
    TfrmLogin::BeforeShowHook() = [&](TfrmLogin* AForm) {
        AForm->installEventFilter(new TShownLoginWatch(AForm, [&] {
            atLogin = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            derivations = TFileEncryption::DerivationCount() - derivationsBefore;
        }));
    };

    // The first start makes the key, the connection file and the database.
    TVerbilSession& session = VerbilSession();
    clock.start();
    StartProgram(session);
    const QString config = session.ConfigFileName;
    CloseSession(session);
    if (atLogin < 0) {
        std::printf("the first start did not show the sign-in window\n");
        return 1;
    }
    std::printf("first start to the sign-in window shown: %.1f ms (key file, connection file, database and schema made)\n", atLogin);

    // Each start is followed by its reference, so that both see the same load of the machine; the start
    // without the derivation is the median of the rounds' own differences.
    std::vector<double> starts, derivationTimes, rest;
    const QByteArray secret(32, 'k'), salt(16, 's');
    for (int i = 0; i < rounds; ++i) {
        session.ConfigFileName = config;
        derivationsBefore = TFileEncryption::DerivationCount();
        atLogin = -1;
        clock.start();
        StartProgram(session);
        CloseSession(session);
        if (atLogin < 0) {
            std::printf("the start did not show the sign-in window\n");
            return 1;
        }
        starts.push_back(atLogin);
        clock.start();
        TFileEncryption::Pbkdf2Sha256(secret, salt, TFileEncryption::Iterations, 32);
        derivationTimes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        rest.push_back(starts.back() - static_cast<double>(derivations) * derivationTimes.back());
    }
    const double start = BenchMedian(starts);
    const double derivation = BenchMedian(derivationTimes);
    const double without = BenchMedian(rest);
    std::printf("later start to the sign-in window shown: median %.1f ms over %d starts, %llu key derivation(s) per start\n",
                start, rounds, static_cast<unsigned long long>(derivations));
    if (without > 0)
        std::printf("reference, one key derivation (%u rounds): median %.1f ms; the start without it: median %.1f ms\n",
                    TFileEncryption::Iterations, derivation, without);
    else
        std::printf("reference, one key derivation (%u rounds): median %.1f ms; the rest of the start is below what this machine's "
                    "load lets the bench tell apart\n",
                    TFileEncryption::Iterations, derivation);
    TfrmLogin::BeforeShowHook() = nullptr;
    SetAppDialogHandler(nullptr);
    SetAppDataDirectory(QString());
    return 0;
}
