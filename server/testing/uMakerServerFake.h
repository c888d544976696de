#pragma once
// The maker's server on loopback: content lists ("messages", with "kind" "faq" for the catalogue) signed with
// keys of its own, served in pages by revision, and scripted faults from a given request on.

#include "server/uAppMessageServer.h"

#include "platform/testing/LoopbackKeepAliveServer.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

enum class EMakerFakeFault {
    None,
    Status,       // a JSON reply {"ok": false} without "error" at Status
    Refused,      // {"ok": false, "error": Error, "code": Code} (each only when set) at Status
    Blank,        // a body of blanks
    Html,         // an HTML error page
    NoToken,      // {"ok": true} without the list
    OtherKey,     // signed with a key the program does not hold
    OtherProduct, // the payload names another product
    NoSince,      // the payload lacks "since"
    NoKind,       // the payload lacks "kind"
    BadElement,   // the list holds an element with id 0
    AlwaysMore,   // every page says more, one revision further
    OtherDatabase, // a page of questions names another database
    Unavailable,  // questions refused with QUESTIONS_UNAVAILABLE
    ChunkOffset,  // an installer chunk from another offset
    ChunkTotal,   // an installer chunk naming another total size
    ChunkEmpty,   // an installer chunk without content
    ChunkOverlong, // an installer chunk running past the end
    ChunkBase64,  // an installer chunk whose content is no Base64
};

struct TMakerFakeFault {
    TMakerFakeFault(EMakerFakeFault AKind = EMakerFakeFault::None, int AStatus = 200, QString AError = {}, QString ACode = {})
        : Kind(AKind), Status(AStatus), Error(std::move(AError)), Code(std::move(ACode)) {}
    EMakerFakeFault Kind = EMakerFakeFault::None;
    int Status = 200;
    QString Error;
    QString Code;
};

class TMakerServerFake {
public:
    TMakerServerFake();
    ~TMakerServerFake();
    TMakerServerFake(const TMakerServerFake&) = delete;
    TMakerServerFake& operator=(const TMakerServerFake&) = delete;

    // "http://127.0.0.1:<port>/api/".
    QString BaseUrl() const;
    // The public half is the tests' setting; the private half never leaves the fake.
    static QByteArray PublicKey();
    static QString Sign(const QJsonObject& APayload, bool AOtherKey = false);

    // Content of a kind ("messages" or "faq"): the element as the server sends it, at its revision.
    void Put(const QString& AKind, const QJsonObject& AElement);
    static QJsonObject Element(qint32 AId, qint64 ARevision, const QString& ATitle, const QString& AContent = {},
                               const QString& ACategory = {}, const QString& APublishedAt = QStringLiteral("2026-03-02T10:00:00"));
    static QJsonObject Withdrawn(qint32 AId, qint64 ARevision);
    void SetPageSize(int ASize);
    // The fault answers every request from the AFromRequest-th on (counted from 1).
    void SetFault(const TMakerFakeFault& AFault, int AFromRequest = 1);
    // Each reply waits this long first (broken off when the fake ends).
    void SetReplyDelayMs(int AMs) { FDelayMs = AMs; }

    // Questions: the server keeps threads by number, raises a thread's revision on every change, answers
    // with the codes of a refusal and enforces its limit (Max questions; 0: none given).
    void SetQuestionLimit(int AMax, int ADays, const QString& ANextAt = {});
    // The retention a page announces; below 0 the page does not say.
    void SetRetentionDays(int ADays);
    // Support answers: a qev entry, the thread "answered".
    void Answer(qint32 AThreadId, const QString& AContent);
    // A thread removed on the server: the next pages carry it as deleted.
    void DeleteQuestion(qint32 AThreadId);
    void SetQuestionDeleteAt(qint32 AThreadId, const QString& ADeleteAt);
    QJsonObject Question(qint32 AThreadId) const;
    int QuestionCount() const;

    // Releases: "release" signs {product, platform, issuedAt, latest: {version, sha256, size, ...ALatest}} for
    // the requested product and platform; "releasefile" serves AInstaller in chunks of the given size.
    void SetRelease(const QByteArray& AInstaller, const QString& AVersion, const QJsonObject& ALatest = {});
    // The payload signed as it stands, for data the program must refuse; an empty object restores SetRelease's.
    void SetReleasePayload(const QJsonObject& APayload);
    void SetChunkSize(int ABytes);
    // Replies of the next "releasefile" requests, one each, before chunks are served again.
    void ScriptChunkReplies(const QList<TMakerFakeFault>& AReplies);
    // The offsets the "releasefile" requests asked for, in order.
    QList<qint64> ChunkOffsets() const;

    QList<TLoopbackRequest> Requests() const { return FServer->Requests(); }
    int RequestCount() const { return FRequestCount.load(); }

private:
    QByteArray Handle(const TLoopbackRequest& ARequest);
    QByteArray ContentList(const QJsonObject& ABody, const TMakerFakeFault& AFault);
    QByteArray QuestionOperation(const QString& AOperation, const QJsonObject& ABody, const TMakerFakeFault& AFault);
    QJsonObject LimitJson() const;
    QByteArray ReleaseOperation(const QString& AOperation, const QJsonObject& ABody, const TMakerFakeFault& AFault);
    void Touch(QJsonObject& AThread);

    mutable std::mutex FLock;
    std::map<QString, std::map<qint64, QJsonObject>> FContent; // kind → revision → element
    int FPageSize = 100;
    TMakerFakeFault FFault;
    int FFaultFrom = 1;
    std::map<qint32, QJsonObject> FQuestions;
    qint64 FQuestionRevision = 0;
    qint32 FNextQuestion = 1, FNextEntry = 1;
    int FLimitMax = 5, FLimitDays = 7, FLimitUsed = 0;
    QString FLimitNextAt;
    int FRetentionDays = 30;
    QByteArray FInstaller;
    QString FReleaseVersion;
    QJsonObject FReleaseLatest, FReleasePayload;
    int FChunkSize = 1024 * 1024;
    QList<TMakerFakeFault> FChunkScript;
    QList<qint64> FChunkOffsets;
    std::atomic<int> FDelayMs{0};
    std::atomic<int> FRequestCount{0};
    std::atomic<bool> FClosing{false};
    std::unique_ptr<TLoopbackKeepAliveServer> FServer;
};
