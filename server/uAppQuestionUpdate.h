/*
 * Declares how support questions travel between a window, the server and the local store. A send
 * turns its arguments into request JSON, posts it and ends as a TAppQuestionSendResult, while a
 * download is collected into a TAppQuestionDownload that ApplyDownload writes to the repository as
 * a separate step. The Start methods take shared pointers and callbacks for background work; their
 * plain counterparts borrow a server pointer and return the result directly. The result structs
 * carry failures as text in Error, so read that field before relying on the others.
 */
#pragma once
// Questions to the maker's support on the wire ("question", "questionreply", "questionclose", "questions")
// and the work between the windows and the server: sends, the paged download, background tasks whose
// results are dropped once cancelled, and the apply of a download to the store.

#include "server/uAppFaq.h"
#include "server/uAppMessageServer.h"
#include "server/uAppQuestion.h"
#include "server/uAppQuestionRepository.h"

#include <QJsonObject>
#include <functional>
#include <memory>

class IAppQuestionServer {
public:
    // Implementations are held through shared_ptr to this interface, so deletion has to reach the
    // derived class.
    virtual ~IAppQuestionServer() = default;
    // The reply body whatever the status; a network failure raises EAppMessageError.
    virtual QString Post(const QString& AOperation, const QString& ARequest, int& AStatusCode) = 0;
};

class TAppQuestionHttpServer : public IAppQuestionServer {
public:
    // The address is kept exactly as passed; nothing is trimmed or appended here.
    explicit TAppQuestionHttpServer(const QString& ABaseUrl) : FBaseUrl(ABaseUrl) {}
    const QString& BaseUrl() const { return FBaseUrl; }
    QString Post(const QString& AOperation, const QString& ARequest, int& AStatusCode) override;

private:
    QString FBaseUrl;
};

// One page of the list as ParsePage returns it. RetentionDays starts at -1, which is no possible
// number of days, so a value that was never set stays distinct from 0 days.
struct TAppQuestionPage {
    qint64 Revision = 0;
    bool More = false;
    int RetentionDays = -1;
    TAppQuestionLimit Limit;
    TAppQuestionThreads Threads;
};

// The outcome of a whole download, handed over as one value. Since keeps the starting revision
// next to the Revision reached, so the apply step can see which span the threads cover.
struct TAppQuestionDownload {
    qint64 Since = 0;
    qint64 Revision = 0;
    int RetentionDays = -1;
    TAppQuestionLimit Limit;
    TAppQuestionThreads Threads;
    QString Error;
};

// Pairs what was applied with an error text, so a caller gets both from one return value.
struct TAppQuestionUpdateResult {
    TAppQuestionApplyResult Applied;
    QString Error;
    QString Summary() const;
};

// A default-constructed result has an empty Error and therefore already counts as succeeded. Code
// that fails must set Error; filling ErrorCode alone still leaves Succeeded() true.
struct TAppQuestionSendResult {
    qint32 Id = 0;
    qint64 Revision = 0;
    TAppQuestionLimit Limit;
    QString Error;
    QString ErrorCode;
    bool Succeeded() const { return Error.isEmpty(); }
};

using TAppQuestionDownloadDoneProc = std::function<void(const TAppQuestionDownload&)>;
using TAppQuestionSendFunc = std::function<TAppQuestionSendResult()>;
using TAppQuestionSendDoneProc = std::function<void(const TAppQuestionSendResult&)>;

// Adds no behaviour to TAppMessageCancel; it only gives question tasks a cancel type of their own.
class TAppQuestionCancel : public TAppMessageCancel {};

// Everything a question window needs, in one copyable value. Copies share the same server objects
// through shared_ptr, while the texts and the area list belong to each copy.
struct TAppQuestionSettings {
    TAppMessageSettings Messages;
    std::shared_ptr<IAppQuestionServer> Server;
    std::shared_ptr<IAppFaqServer> FaqServer;
    QString UserName;
    bool IsAdmin = false;
    QString AppVersion;
    QStringList Areas;

    QString ProductCode() const;
    // Forwarded from Messages rather than stored again, so user and key cannot drift apart from
    // the message settings.
    qint32 UserId() const { return Messages.UserId; }
    QByteArray PublicKey() const { return Messages.PublicKey; }
    TDbConnection* Database() const;
    // Server when set, else the client on the maker's API base; none without an address.
    std::shared_ptr<IAppQuestionServer> QuestionServer() const;
    std::shared_ptr<IAppFaqServer> FaqServerOrDefault() const;
    QStringList AreaList() const;
    QString AuthorName() const;
    TAppQuestionTechnical Technical() const;
    // The maker's privacy page for the privacy note: the program parameter pytania.polityka_prywatnosci,
    // empty without a database or a value.
    QString PrivacyUrl() const;
};

class TAppQuestionUpdater {
public:
    // The wire.
    static TMakerJsonFields RequestBase(const QString& AProduct, const QString& ADatabaseId);
    static TMakerJsonFields AuthorJson(qint32 AId, const QString& AName);
    static QString JsonText(const TMakerJsonFields& AObject);
    static QString AskJson(const QString& AProduct, const QString& ADatabaseId, const TAppQuestionRequest& ARequest);
    static QString ReplyJson(const QString& AProduct, const QString& ADatabaseId, qint32 AId, const QString& AContent, qint32 AAuthorId,
                             const QString& AAuthorName);
    static QString CloseJson(const QString& AProduct, const QString& ADatabaseId, qint32 AId);
    static QString ListJson(const QString& AProduct, const QString& ADatabaseId, qint64 ASince);
    // The reply object when "ok" is true; otherwise EAppQuestionError with the message and the code.
    static QJsonObject CheckReply(int AStatusCode, const QString& ABody);
    static QJsonObject PostChecked(IAppQuestionServer& AServer, const QString& AOperation, const QString& ARequest);
    static QString ErrorText(const QString& ACode, const QString& AError, int AStatusCode, const TAppQuestionLimit& ALimit);
    static TAppQuestionLimit ParseLimit(const QJsonValue& AValue);
    static TDateTime ParseDate(const QString& AText, bool AAllowEmpty);
    // The thread id is handed in by the caller, which ties the entry to its thread.
    static TAppQuestionEntry ParseEntry(const QJsonObject& AObject, qint32 AThreadId);
    static TAppQuestionThread ParseThread(const QJsonObject& AObject);
    // Works on a token text and the expected key, product and database, with no server involved,
    // so it can be exercised on a prepared token.
    static TAppQuestionPage ParsePage(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct,
                                      const QString& ADatabaseId, qint64 ASince);

    // The work.
    static std::shared_ptr<IAppMessageCancel> NewCancel();
    // The server pointer is const and Post is not, so this check cannot send anything through it.
    static QString Precheck(const IAppQuestionServer* AServer, const QString& ADatabaseId);
    // Takes the exception by reference, which keeps its real type available when the result is
    // filled in.
    static void SetError(TAppQuestionSendResult& AResult, const std::exception& AError);
    static TAppQuestionSendResult SendQuestion(IAppQuestionServer* AServer, const QString& AProduct, const QString& ADatabaseId,
                                               const TAppQuestionRequest& ARequest);
    static TAppQuestionSendResult SendReply(IAppQuestionServer* AServer, const QString& AProduct, const QString& ADatabaseId, qint32 AId,
                                            const QString& AContent, qint32 AAuthorId, const QString& AAuthorName);
    static TAppQuestionSendResult CloseQuestion(IAppQuestionServer* AServer, const QString& AProduct, const QString& ADatabaseId, qint32 AId);
    // Never raises.
    static TAppQuestionDownload Download(IAppQuestionServer* AServer, const QByteArray& APublicKey, const QString& AProduct,
                                         const QString& ADatabaseId, qint64 ASince);
    // Server, cancel object and callback are passed by value because the work goes on after this
    // call has returned.
    static void StartDownload(std::shared_ptr<IAppQuestionServer> AServer, const QByteArray& APublicKey, const QString& AProduct,
                              const QString& ADatabaseId, qint64 ASince, std::shared_ptr<IAppMessageCancel> ACancel,
                              TAppQuestionDownloadDoneProc AOnDone);
    // The synchronous half of a send: it takes the same kind of function as StartSend but returns
    // the result directly.
    static TAppQuestionSendResult RunSend(const TAppQuestionSendFunc& ASendWork);
    static void StartSend(TAppQuestionSendFunc ASendWork, std::shared_ptr<IAppMessageCancel> ACancel, TAppQuestionSendDoneProc AOnDone);
    // Download has no repository parameter, so changes to the store are confined to this step and
    // can run apart from the network work.
    static TAppQuestionUpdateResult ApplyDownload(TAppQuestionRepository& ARepository, const TAppQuestionDownload& ADownload);
};
