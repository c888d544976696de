#pragma once
// The maker's server: one signed JSON protocol for every kind of content (the envelope), the settings of the
// server, and the paged background download of news messages.

#include "platform/net/GatewayTransport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/WorkCancel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThreadPool>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDbConnection;

ARDENO_DECLARE_EXCEPTION(EAppMessageError, Exception);

struct TAppMessage {
    qint32 Id = 0;
    qint64 Revision = 0;
    QString Title;
    QString Category;
    bool Important = false;
    TDateTime PublishedAt = 0;
    QString Content;
    bool Read = false;
    bool Withdrawn = false;
};
using TAppMessages = std::vector<TAppMessage>;

int AppMessageCount(const TAppMessages& AMessages);
void AppMessageAppend(TAppMessages& AMessages, const TAppMessage& AMessage);
int AppMessageIndexOf(const TAppMessages& AMessages, qint32 AId);

struct TAppMessagePage {
    qint64 Revision = 0;
    bool More = false;
    TAppMessages Messages;
};

struct TAppMessageDownload {
    qint64 Since = 0;
    qint64 Revision = 0;
    TAppMessages Messages;
    QString Error;
};

using TAppMessageDownloadDoneProc = std::function<void(const TAppMessageDownload&)>;

class IAppMessageCancel {
public:
    virtual ~IAppMessageCancel() = default;
    virtual bool Cancelled() const = 0;
    virtual void Cancel() = 0;
    // The stop request a background task installs while it runs, so that cancelling also breaks off the
    // request under way; none for a token that only drops the completion.
    virtual std::optional<TWorkCancelToken> WorkToken() const { return std::nullopt; }
};

class TAppMessageCancel : public IAppMessageCancel {
public:
    bool Cancelled() const override { return FToken.Cancelled(); }
    void Cancel() override { FToken.Cancel(); }
    std::optional<TWorkCancelToken> WorkToken() const override { return FToken; }

private:
    TWorkCancelToken FToken;
};

// The envelope. A request body: compact JSON, fields in the order given (nested objects too), every
// character below 32 and above 127 as a \u escape, so the body is plain ASCII whatever the server's charset.
struct TMakerJsonField;
using TMakerJsonFields = std::vector<TMakerJsonField>;
struct TMakerJsonField {
    TMakerJsonField(QString AName, QJsonValue AValue) : Name(std::move(AName)), Value(std::move(AValue)) {}
    TMakerJsonField(QString AName, TMakerJsonFields AObject) : Name(std::move(AName)), Object(std::move(AObject)), IsObject(true) {}
    QString Name;
    QJsonValue Value;
    TMakerJsonFields Object;
    bool IsObject = false;
};
QByteArray MakerServerJsonBody(const TMakerJsonFields& AFields);
// Fields of a reply or payload read as their type, or the default when missing, null or of another type.
QString MakerJsonText(const QJsonObject& AObject, const QString& AName);
qint64 MakerJsonInt(const QJsonObject& AObject, const QString& AName, qint64 ADefault);
bool MakerJsonBool(const QJsonObject& AObject, const QString& AName);
// An ISO 8601 moment in local time (a value without zone is local time); false for a blank or unreadable text.
bool TryParseMakerDate(const QString& AText, TDateTime& AValue);
// The limits of the content clients: 30 s to connect, 30 s of silence, replies up to 16 MB.
TGatewayLimits MakerServerLimits();
// Posts ABody to AUrl through the one gateway transport. No answer at all raises EAppMessageError
// "Brak połączenia z serwerem QEV: " and the platform's text; a stopped request raises ENetCancelled.
TGatewayReply MakerServerPost(const QString& AUrl, const QByteArray& ABody, const TGatewayLimits& ALimits = MakerServerLimits());

// The maker's server as the program parameters give it; nothing is built in. Parameters:
// schematy.serwer_adres (the API base), schematy.klucz_publiczny (Base64url of the 64-byte P-256 point),
// schematy.produkt (default VERBIL). An address that is not https counts as none unless its host is
// loopback; a key that is not 64 bytes counts as none.
struct TMakerServerSettings {
    QString BaseUrl; // ends in "/"; empty: no server
    QByteArray PublicKey;
    QString Product;
};
TMakerServerSettings MakerServerSettings(TDbConnection& AConnection);
// The API base of AAddress by the rule above ("" when it does not qualify).
QString MakerServerBaseUrl(const QString& AAddress);

class IAppMessageServer {
public:
    virtual ~IAppMessageServer() = default;
    // The signed token of one page of messages after ASince.
    virtual QString Messages(const QString& AProduct, qint64 ASince) = 0;
};

class TAppMessageHttpServer : public IAppMessageServer {
public:
    explicit TAppMessageHttpServer(const QString& ABaseUrl) : FBaseUrl(ABaseUrl) {}
    const QString& BaseUrl() const { return FBaseUrl; }
    QString Messages(const QString& AProduct, qint64 ASince) override;
    // The text of AField of an accepted reply; every other reply raises EAppMessageError with its text.
    static QString ParseResponse(int AStatusCode, const QString& ABody, const QString& AField);
    // The body of an empty reply raises "Pusta odpowiedź ..."; otherwise the reply's text.
    static QString ReplyText(const TGatewayReply& AReply);

private:
    QString FBaseUrl;
};

struct TAppMessageSettings {
    QString Product;
    QString ProgramTitle;
    QByteArray PublicKey;
    std::shared_ptr<IAppMessageServer> Server;
    std::function<TDbConnection*()> Connection;
    qint32 UserId = 0;
    QString BaseUrl; // the maker's API base (MakerServerSettings); empty: no server

    // Server when set, else the HTTP server on BaseUrl, else none.
    std::shared_ptr<IAppMessageServer> MessageServer() const;
    // The connection when it is open and of a supported provider, else none.
    TDbConnection* Database() const;
};

// The texts and the one difference of a kind of content list (messages, the catalogue).
struct TAppContentListTexts {
    QString Kind; // the "kind" the payload must carry; empty: none asked
    bool ReadsImportant = false;
    QString BadSignature, BadData, OtherRequest, NotKind, BadRevision, NoList, BadId, NoTitle, BadDate;
};
const TAppContentListTexts& AppMessageListTexts();
TAppMessagePage ParseAppContentPage(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct,
                                    qint64 ASince, const TAppContentListTexts& ATexts);
TDateTime ParseAppContentDate(const QString& AText, const QString& ABadDateText);

// The paging loop: at most 50 pages; any failure empties the result and keeps Revision at ASince.
using TAppContentPageProc = std::function<TAppMessagePage(qint64 ACursor)>;
constexpr int AppContentMaxRequests = 50;
TAppMessageDownload DownloadAppContent(qint64 ASince, const TAppContentPageProc& APage);
// Runs AWork on the shared pool under ACancel's stop request and hands its result to the main thread, where
// it is dropped once ACancel is cancelled.
template <class R>
void StartMakerTask(std::function<R()> AWork, std::shared_ptr<IAppMessageCancel> ACancel, std::function<void(const R&)> ADone)
{
    const std::optional<TWorkCancelToken> stop = ACancel ? ACancel->WorkToken() : std::nullopt;
    QThreadPool::globalInstance()->start([AWork = std::move(AWork), ACancel, ADone = std::move(ADone), stop]() {
        std::optional<TWorkCancelScope> scope;
        if (stop)
            scope.emplace(*stop);
        auto result = std::make_shared<R>(AWork());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [result, ACancel, ADone]() {
                if (ACancel && ACancel->Cancelled())
                    return;
                if (ADone)
                    ADone(*result);
            },
            Qt::QueuedConnection);
    });
}
inline void StartAppContentTask(std::function<TAppMessageDownload()> AWork, std::shared_ptr<IAppMessageCancel> ACancel,
                                TAppMessageDownloadDoneProc ADone)
{
    StartMakerTask<TAppMessageDownload>(std::move(AWork), std::move(ACancel), std::move(ADone));
}

class TAppMessageRepository;
struct TAppMessageUpdateResult;

class TAppMessageUpdater {
public:
    static void StartDownload(std::shared_ptr<IAppMessageServer> AServer, const QByteArray& APublicKey, const QString& AProduct,
                              qint64 ASince, std::shared_ptr<IAppMessageCancel> ACancel, TAppMessageDownloadDoneProc AOnDone);
    // Never raises: every failure ends in Error. Without a server: "Brak połączenia z serwerem QEV.".
    static TAppMessageDownload Download(IAppMessageServer* AServer, const QByteArray& APublicKey, const QString& AProduct,
                                        qint64 ASince);
    static TAppMessagePage ParsePage(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct, qint64 ASince);
    static TDateTime ParseDate(const QString& AText);
    static std::shared_ptr<IAppMessageCancel> NewCancel();
    // Stores a finished download (uAppMessageRepository).
    static TAppMessageUpdateResult ApplyDownload(TAppMessageRepository& ARepository, const TAppMessageDownload& ADownload);
};
