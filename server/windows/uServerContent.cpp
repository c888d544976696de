/*
 * Connects the main window to its notices and to the message and question notifiers through two
 * hooks. The attach hook creates them and remembers both notifiers in function-local statics; the
 * start hook builds settings from the session and hands them to whichever notifier still exists.
 * Attaching must therefore come first, or there is nothing to start.
 */
#include "server/windows/uServerContent.h"

#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "server/windows/uAppMessagesForm.h"
#include "server/windows/uAppNotices.h"
#include "server/windows/uAppQuestionsForm.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilMainForm.h"

#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

namespace {

// The notifier of the main window that is open (one at a time).
QPointer<TAppMessagesNotifier>& ContentMessagesNotifier()
{
    // QPointer turns null when the notifier is destroyed, so a later start sees null instead of a
    // dangling pointer.
    static QPointer<TAppMessagesNotifier> notifier;
    return notifier;
}

QPointer<TAppQuestionsNotifier>& ContentQuestionsNotifier()
{
    static QPointer<TAppQuestionsNotifier> notifier;
    return notifier;
}

// Guards each attach separately: a std::exception from one is logged and the next still runs.
template <class F>
void ContentAttachLogged(F&& AAttach)
{
    try {
        AAttach();
    } catch (const std::exception& e) {
        LogError(QString::fromUtf8(e.what()));
    }
}

} // namespace

TAppMessageSettings VerbilMessageSettings(const TVerbilSession& ASession)
{
    TAppMessageSettings s;
    s.ProgramTitle = QStringLiteral("Ardeno");
    s.UserId = ASession.User.Id;
    std::shared_ptr<TdmDatabase> database = ASession.Database;
    // The lambda holds its own shared_ptr, so the database lives as long as any copy of it;
    // without a database it returns null.
    s.Connection = [database]() -> TDbConnection* { return database ? &database->UniConnection() : nullptr; };
    s.Product = QStringLiteral("VERBIL");
    if (TDbConnection* connection = s.Database()) {
        // MakerServerSettings runs before the assignments, so if it throws, Product stays
        // "VERBIL", the key and address keep their defaults, and only a warning is logged.
        try {
            const TMakerServerSettings maker = MakerServerSettings(*connection);
            s.Product = maker.Product;
            s.PublicKey = maker.PublicKey;
            s.BaseUrl = maker.BaseUrl;
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("Wiadomości z serwera QEV: ") + QString::fromUtf8(e.what()));
        }
    }
    return s;
}

TAppQuestionSettings VerbilQuestionSettings(const TVerbilSession& ASession)
{
    TAppQuestionSettings s;
    s.Messages = VerbilMessageSettings(ASession);
    s.UserName = ASession.User.DisplayName();
    s.IsAdmin = ASession.User.IsAdmin;
    s.AppVersion = ProgramVersionText();
    return s;
}

void RegisterServerContent()
{
    TVerbilMainHooks& hooks = VerbilMainHooks();
    hooks.NotifiersAttach = [](QToolBar* AHelpBar, QStatusBar* AStatusBar, QWidget* AWelcome) {
        ContentAttachLogged([AStatusBar] { TAppNoticePanel::Attach(AStatusBar); });
        ContentAttachLogged([AWelcome] { TAppNoticeLabel::Attach(AWelcome ? AWelcome->window() : nullptr, AWelcome); });
        ContentAttachLogged([AHelpBar] { ContentMessagesNotifier() = TAppMessagesNotifier::Attach(AHelpBar); });
        ContentAttachLogged([AHelpBar] { ContentQuestionsNotifier() = TAppQuestionsNotifier::Attach(AHelpBar); });
    };
    hooks.NotifiersStart = [](const TVerbilSession& ASession) {
        // Null if attaching threw or the notifier is already destroyed; the other one is started
        // regardless.
        if (TAppMessagesNotifier* notifier = ContentMessagesNotifier()) notifier->Start(VerbilMessageSettings(ASession));
        if (TAppQuestionsNotifier* notifier = ContentQuestionsNotifier()) notifier->Start(VerbilQuestionSettings(ASession));
    };
}
