/*
 * Answers the program's requests on loopback from data the tests put in, with signed pages,
 * question threads and installer chunks. A request enters Handle on the server's side, which
 * counts it, waits out the delay and picks the fault in force; faults of the whole reply are
 * answered there, the others travel on to ContentList, QuestionOperation or ReleaseOperation,
 * which falsify the payload before it is signed. Setters and handlers share their state under
 * FLock, which is not recursive: Touch and LimitJson expect the caller to hold it.
 */
#include "server/testing/uMakerServerFake.h"

#include "platform/crypto/Crypto.h"
#include "refdata/schemas/uLicenseSignature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>
#include <thread>

namespace {

// Two independent key pairs: tokens signed with OtherPrivate are well formed but do not verify
// against Public, which is what the OtherKey fault needs.
struct TMakerFakeKeys {
    QByteArray Private, Public, OtherPrivate, OtherPublic;
    TMakerFakeKeys()
    {
        TLicenseSignature::GenerateKeyPair(Private, Public);
        TLicenseSignature::GenerateKeyPair(OtherPrivate, OtherPublic);
    }
};

const TMakerFakeKeys& MakerFakeKeys()
{
    // Generated once per process, on first use, and shared by all fakes. The static PublicKey
    // therefore matches the tokens of whichever instance signs, even when it is asked for before a
    // fake exists.
    static const TMakerFakeKeys keys;
    return keys;
}

// Any status but 200 gets the reason phrase "Error"; the body is compact JSON either way. A
// refusal sent with 200 thus differs from a success only in its body.
QByteArray MakerFakeJson(int AStatus, const QJsonObject& AObject)
{
    return TLoopbackKeepAliveServer::Reply(AStatus, AStatus == 200 ? QByteArray("OK") : QByteArray("Error"),
                                           "application/json; charset=utf-8", QJsonDocument(AObject).toJson(QJsonDocument::Compact));
}

} // namespace

// The handler keeps this, so the object must stay where it is, which is why copying is deleted.
// FServer is declared last in the class: the other fields are initialised before the first request
// can come in.
TMakerServerFake::TMakerServerFake()
    : FServer(std::make_unique<TLoopbackKeepAliveServer>(
          [this](const TLoopbackRequest& ARequest, int) { return Handle(ARequest); }))
{
}

TMakerServerFake::~TMakerServerFake()
{
    // Set before the server goes, so that a handler still waiting out its delay leaves the loop
    // within about one 20 ms step and does not hold up the shutdown.
    FClosing = true;
    FServer.reset();
}

QString TMakerServerFake::BaseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(FServer->Port()); }

QByteArray TMakerServerFake::PublicKey() { return MakerFakeKeys().Public; }

QString TMakerServerFake::Sign(const QJsonObject& APayload, bool AOtherKey)
{
    const TMakerFakeKeys& k = MakerFakeKeys();
    // The token covers exactly these compact bytes. Any change a fault makes to a payload has to
    // come before this call, otherwise the program would be tested on a bad signature instead of
    // on the bad content.
    return TLicenseSignature::CreateToken(QJsonDocument(APayload).toJson(QJsonDocument::Compact), AOtherKey ? k.OtherPrivate : k.Private);
}

void TMakerServerFake::Put(const QString& AKind, const QJsonObject& AElement)
{
    std::lock_guard lock(FLock);
    // The revision is the key within a kind: a second element at the same revision replaces the
    // first, while a newer revision of the same id is added beside the older one. An element
    // without a revision lands at 0 and is not served to a request with since 0.
    FContent[AKind][AElement.value(QStringLiteral("revision")).toInteger()] = AElement;
}

QJsonObject TMakerServerFake::Element(qint32 AId, qint64 ARevision, const QString& ATitle, const QString& AContent,
                                      const QString& ACategory, const QString& APublishedAt)
{
    // All six keys are written even when a text is empty, so an element without a category carries
    // "category": "" and not a missing key.
    return {{QStringLiteral("id"), AId},           {QStringLiteral("revision"), ARevision},
            {QStringLiteral("title"), ATitle},     {QStringLiteral("category"), ACategory},
            {QStringLiteral("content"), AContent}, {QStringLiteral("publishedAt"), APublishedAt}};
}

QJsonObject TMakerServerFake::Withdrawn(qint32 AId, qint64 ARevision)
{
    // Only the marker is sent, without title or content, but the withdrawal still needs a revision
    // of its own to be reached by paging.
    return {{QStringLiteral("id"), AId}, {QStringLiteral("revision"), ARevision}, {QStringLiteral("withdrawn"), true}};
}

void TMakerServerFake::SetPageSize(int ASize)
{
    std::lock_guard lock(FLock);
    FPageSize = ASize;
}

// The number is compared with the count since the fake was made, not since this call. After three
// requests a fault set from 1 hits the fourth at once, and one set from 5 lets the fourth through.
void TMakerServerFake::SetFault(const TMakerFakeFault& AFault, int AFromRequest)
{
    std::lock_guard lock(FLock);
    FFault = AFault;
    FFaultFrom = AFromRequest;
}

QByteArray TMakerServerFake::Handle(const TLoopbackRequest& ARequest)
{
    // The number is taken before the delay, so it follows the order of arrival even when several
    // requests wait at the same time.
    const int number = ++FRequestCount;
    // Waits in steps of 20 ms to notice FClosing; the delay is rounded up to whole steps, so 50 ms
    // makes three steps, 60 ms.
    for (int waited = 0; waited < FDelayMs && !FClosing; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TMakerFakeFault fault;
    {
        // The fault is copied under the lock and the lock released at once, because the operations
        // below take FLock themselves and would deadlock on it. Before FFaultFrom the copy keeps
        // its default, None.
        std::lock_guard lock(FLock);
        if (number >= FFaultFrom)
            fault = FFault;
    }
    // These faults replace the whole reply and are decided before the path or body is looked at,
    // so they hit every operation alike. The remaining kinds fall through and take effect only in
    // an operation that checks for them.
    switch (fault.Kind) {
    case EMakerFakeFault::Status:
        return MakerFakeJson(fault.Status, {{QStringLiteral("ok"), false}});
    // "error" and "code" are left out when empty, so a test can send a refusal with either, both
    // or neither.
    case EMakerFakeFault::Refused: {
        QJsonObject o{{QStringLiteral("ok"), false}};
        if (!fault.Error.isEmpty())
            o.insert(QStringLiteral("error"), fault.Error);
        if (!fault.Code.isEmpty())
            o.insert(QStringLiteral("code"), fault.Code);
        return MakerFakeJson(fault.Status, o);
    }
    case EMakerFakeFault::Blank:
        return TLoopbackKeepAliveServer::Reply(fault.Status, "OK", "application/json", "   \r\n ");
    case EMakerFakeFault::Html:
        return TLoopbackKeepAliveServer::Reply(fault.Status, "Bad Gateway", "text/html",
                                               "<html><body><h1>502 Bad Gateway</h1></body></html>");
    case EMakerFakeFault::NoToken:
        return MakerFakeJson(200, {{QStringLiteral("ok"), true}, {QStringLiteral("messages"), QString()}});
    default:
        break;
    }
    const QJsonDocument body = QJsonDocument::fromJson(ARequest.Body);
    // The blank after the name ends the path in the request line; without it "release" would also
    // match "releasefile" and chunk requests would be answered as release queries. A body that is
    // no JSON object matches nothing and ends in the 404 below.
    for (const char* op : {"release", "releasefile"})
        if (ARequest.RequestLine.startsWith(QByteArray("POST /api/") + op + ' ') && body.isObject())
            return ReleaseOperation(QString::fromLatin1(op), body.object(), fault);
    for (const char* op : {"question", "questionreply", "questionclose", "questions"})
        if (ARequest.RequestLine.startsWith(QByteArray("POST /api/") + op + ' ') && body.isObject())
            return QuestionOperation(QString::fromLatin1(op), body.object(), fault);
    if (!ARequest.RequestLine.startsWith("POST /api/messages ") || !body.isObject())
        return MakerFakeJson(404, {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("Nieznana operacja.")}});
    return ContentList(body.object(), fault);
}

QByteArray TMakerServerFake::ContentList(const QJsonObject& ABody, const TMakerFakeFault& AFault)
{
    // A request without "kind" means "messages", and one without "since" starts from 0.
    const QString kind = ABody.value(QStringLiteral("kind")).toString(QStringLiteral("messages"));
    const qint64 since = ABody.value(QStringLiteral("since")).toInteger();
    QJsonArray list;
    qint64 revision = since;
    bool more = false;
    {
        std::lock_guard lock(FLock);
        const auto& items = FContent[kind];
        // upper_bound starts strictly above since, and the map runs by ascending revision, so a
        // page continues where the last one ended. With page size 2 and revisions 1, 2, 3, since 0
        // gives 1 and 2 with revision 2 and more true; since 2 gives 3 with more false.
        for (auto it = items.upper_bound(since); it != items.end(); ++it) {
            // Checked before appending, so more is set only when a further element really exists:
            // a last page that is exactly full does not announce another.
            if (list.size() >= FPageSize) {
                more = true;
                break;
            }
            list.append(it->second);
            revision = it->first;
        }
    }
    QJsonObject payload{{QStringLiteral("product"), ABody.value(QStringLiteral("product"))},
                        {QStringLiteral("since"), since}, {QStringLiteral("revision"), revision},
                        {QStringLiteral("more"), more}, {QStringLiteral("messages"), list}};
    // Pages of "messages" name no kind; pages of other kinds do, unless NoKind withholds it.
    if (kind != QStringLiteral("messages") && AFault.Kind != EMakerFakeFault::NoKind)
        payload.insert(QStringLiteral("kind"), kind);
    // Falsified before signing: the signature still holds, and the program has to notice the
    // content itself.
    switch (AFault.Kind) {
    case EMakerFakeFault::OtherProduct:
        payload.insert(QStringLiteral("product"), QStringLiteral("INNY"));
        break;
    case EMakerFakeFault::NoSince:
        payload.remove(QStringLiteral("since"));
        break;
    case EMakerFakeFault::BadElement:
        // The payload holds its own copy of the array, so the longer list has to be inserted
        // again.
        list.append(QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("revision"), revision}});
        payload.insert(QStringLiteral("messages"), list);
        break;
    case EMakerFakeFault::AlwaysMore:
        // One step past the request's since, whatever the list holds, so each page looks like
        // progress and a client that follows more would go on without end.
        payload.insert(QStringLiteral("revision"), since + 1);
        payload.insert(QStringLiteral("more"), true);
        break;
    default:
        break;
    }
    const QString token = Sign(payload, AFault.Kind == EMakerFakeFault::OtherKey);
    return MakerFakeJson(200, {{QStringLiteral("ok"), true}, {QStringLiteral("messages"), token}});
}

void TMakerServerFake::SetQuestionLimit(int AMax, int ADays, const QString& ANextAt)
{
    // FLimitUsed is left alone: questions asked earlier count against the new limit too.
    std::lock_guard lock(FLock);
    FLimitMax = AMax;
    FLimitDays = ADays;
    FLimitNextAt = ANextAt;
}

void TMakerServerFake::SetRetentionDays(int ADays)
{
    std::lock_guard lock(FLock);
    FRetentionDays = ADays;
}

void TMakerServerFake::Touch(QJsonObject& AThread)
{
    // One counter serves all threads, so no two threads share a revision and the paging by
    // revision can use it as a key. It is raised before use: the first revision is 1, above a
    // first request's since 0.
    AThread.insert(QStringLiteral("revision"), ++FQuestionRevision);
}

void TMakerServerFake::Answer(qint32 AThreadId, const QString& AContent)
{
    std::lock_guard lock(FLock);
    // An unknown number makes at() throw std::out_of_range here, in the test's own thread, instead
    // of creating an empty thread.
    QJsonObject& t = FQuestions.at(AThreadId);
    QJsonArray entries = t.value(QStringLiteral("entries")).toArray();
    entries.append(QJsonObject{{QStringLiteral("id"), FNextEntry++}, {QStringLiteral("from"), QStringLiteral("qev")},
                               {QStringLiteral("author"), QStringLiteral("Pomoc QEV")},
                               {QStringLiteral("createdAt"), QStringLiteral("2026-03-03T09:00:00")}, {QStringLiteral("content"), AContent}});
    // toArray gave a copy, so the entry counts only once the array is put back. Its "from" of
    // "qev" also ends the run of unanswered client entries that QuestionOperation counts.
    t.insert(QStringLiteral("entries"), entries);
    t.insert(QStringLiteral("status"), QStringLiteral("answered"));
    t.insert(QStringLiteral("lastFrom"), QStringLiteral("qev"));
    t.insert(QStringLiteral("lastEntryAt"), QStringLiteral("2026-03-03T09:00:00"));
    Touch(t);
}

void TMakerServerFake::DeleteQuestion(qint32 AThreadId)
{
    std::lock_guard lock(FLock);
    QJsonObject& t = FQuestions.at(AThreadId);
    // The new object drops everything, the old revision included, so Touch has to follow; it gives
    // the deletion a revision that later pages pick up. The number stays in the map, so
    // QuestionCount still counts the thread.
    t = QJsonObject{{QStringLiteral("id"), AThreadId}, {QStringLiteral("deleted"), true}};
    Touch(t);
}

void TMakerServerFake::SetQuestionDeleteAt(qint32 AThreadId, const QString& ADeleteAt)
{
    std::lock_guard lock(FLock);
    QJsonObject& t = FQuestions.at(AThreadId);
    t.insert(QStringLiteral("deleteAt"), ADeleteAt);
    Touch(t);
}

QJsonObject TMakerServerFake::Question(qint32 AThreadId) const
{
    std::lock_guard lock(FLock);
    const auto it = FQuestions.find(AThreadId);
    // A copy, so the caller can read it after the lock is gone; an unknown number gives an empty
    // object.
    return it == FQuestions.end() ? QJsonObject() : it->second;
}

int TMakerServerFake::QuestionCount() const
{
    std::lock_guard lock(FLock);
    return static_cast<int>(FQuestions.size());
}

QJsonObject TMakerServerFake::LimitJson() const
{
    // Without a limit the object is empty, and callers use that to tell whether there is a limit
    // to report.
    if (FLimitMax <= 0)
        return {};
    return {{QStringLiteral("max"), FLimitMax}, {QStringLiteral("days"), FLimitDays}, {QStringLiteral("used"), FLimitUsed},
            {QStringLiteral("nextAt"), FLimitNextAt}};
}

QByteArray TMakerServerFake::QuestionOperation(const QString& AOperation, const QJsonObject& ABody, const TMakerFakeFault& AFault)
{
    // Refusals of questions go out with HTTP 200; the program learns the reason from "code", and
    // for the limit also from the figures sent along.
    const auto refuse = [](const char* ACode, const QJsonObject& ALimit = {}) {
        QJsonObject o{{QStringLiteral("ok"), false}, {QStringLiteral("code"), QString::fromLatin1(ACode)}};
        if (!ALimit.isEmpty())
            o.insert(QStringLiteral("limit"), ALimit);
        return MakerFakeJson(200, o);
    };
    // Held for the whole operation, so that checking the limit, numbering the thread and raising
    // its revision form one step for concurrent requests.
    std::lock_guard lock(FLock);
    if (AFault.Kind == EMakerFakeFault::Unavailable)
        return refuse("QUESTIONS_UNAVAILABLE");
    // A missing id becomes 0, which no thread has since numbering starts at 1, so it ends as
    // QUESTION_NOT_FOUND.
    const qint32 id = ABody.value(QStringLiteral("id")).toInt();
    if (AOperation == QStringLiteral("question")) {
        // Checked before the limit, so an invalid question is not counted as used.
        if (ABody.value(QStringLiteral("subject")).toString().isEmpty())
            return refuse("QUESTION_INVALID");
        // With the default maximum of 5 the fifth question passes at used 4 and the sixth is
        // refused at used 5. Nothing lowers the count again, neither closing nor deleting a
        // thread.
        if (FLimitMax > 0 && FLimitUsed >= FLimitMax)
            return refuse("QUESTION_LIMIT", LimitJson());
        ++FLimitUsed;
        const qint32 number = FNextQuestion++;
        const QJsonObject author = ABody.value(QStringLiteral("author")).toObject();
        QJsonObject t{{QStringLiteral("id"), number},
                      {QStringLiteral("subject"), ABody.value(QStringLiteral("subject"))},
                      {QStringLiteral("area"), ABody.value(QStringLiteral("area"))},
                      {QStringLiteral("status"), QStringLiteral("new")},
                      {QStringLiteral("author"), author},
                      {QStringLiteral("createdAt"), QStringLiteral("2026-03-02T10:00:00")},
                      {QStringLiteral("lastEntryAt"), QStringLiteral("2026-03-02T10:00:00")},
                      {QStringLiteral("lastFrom"), QStringLiteral("client")},
                      {QStringLiteral("entries"),
                       QJsonArray{QJsonObject{{QStringLiteral("id"), FNextEntry++}, {QStringLiteral("from"), QStringLiteral("client")},
                                              {QStringLiteral("author"), author.value(QStringLiteral("name"))},
                                              {QStringLiteral("createdAt"), QStringLiteral("2026-03-02T10:00:00")},
                                              {QStringLiteral("content"), ABody.value(QStringLiteral("content"))}}}}};
        // Before storing and replying, so that the stored thread and the reply carry the same
        // revision. The limit in the reply already counts this question.
        Touch(t);
        FQuestions[number] = t;
        return MakerFakeJson(200, {{QStringLiteral("ok"), true}, {QStringLiteral("id"), number},
                                   {QStringLiteral("revision"), t.value(QStringLiteral("revision"))}, {QStringLiteral("limit"), LimitJson()}});
    }
    if (AOperation == QStringLiteral("questionreply") || AOperation == QStringLiteral("questionclose")) {
        const auto it = FQuestions.find(id);
        // A deleted thread is still in the map but is refused just like an unknown number.
        if (it == FQuestions.end() || it->second.value(QStringLiteral("deleted")).toBool())
            return refuse("QUESTION_NOT_FOUND");
        // A reference into the map: the changes below are made to the stored thread itself.
        QJsonObject& t = it->second;
        if (t.value(QStringLiteral("status")).toString() == QStringLiteral("closed"))
            return refuse("QUESTION_CLOSED");
        if (AOperation == QStringLiteral("questionclose")) {
            t.insert(QStringLiteral("status"), QStringLiteral("closed"));
        } else {
            QJsonArray entries = t.value(QStringLiteral("entries")).toArray();
            int pending = 0;
            // Counts the client entries at the end, back to the last one from "qev". A new thread
            // has one, so a first reply passes; with two the next is refused as QUESTION_WAIT.
            // After Answer the count is 0 again and two more replies pass.
            for (qsizetype i = entries.size() - 1; i >= 0 && entries.at(i).toObject().value(QStringLiteral("from")).toString() != QStringLiteral("qev"); --i)
                ++pending;
            if (pending >= 2)
                return refuse("QUESTION_WAIT");
            entries.append(QJsonObject{{QStringLiteral("id"), FNextEntry++}, {QStringLiteral("from"), QStringLiteral("client")},
                                       {QStringLiteral("author"), ABody.value(QStringLiteral("author")).toObject().value(QStringLiteral("name"))},
                                       {QStringLiteral("createdAt"), QStringLiteral("2026-03-04T10:00:00")},
                                       {QStringLiteral("content"), ABody.value(QStringLiteral("content"))}});
            // The status is not touched by a reply; that the client spoke last shows in
            // "lastFrom".
            t.insert(QStringLiteral("entries"), entries);
            t.insert(QStringLiteral("lastFrom"), QStringLiteral("client"));
            t.insert(QStringLiteral("lastEntryAt"), QStringLiteral("2026-03-04T10:00:00"));
        }
        // Reached only after a change was made; the refusals above return earlier and leave the
        // revision as it was.
        Touch(t);
        return MakerFakeJson(200, {{QStringLiteral("ok"), true}, {QStringLiteral("revision"), t.value(QStringLiteral("revision"))}});
    }
    // "questions": the threads changed after since, by revision, a page at a time.
    const qint64 since = ABody.value(QStringLiteral("since")).toInteger();
    // FQuestions is ordered by number, but pages must run by revision. With threads 1 and 2 at
    // revisions 1 and 2, a reply to thread 1 raises it to 3, and the order becomes 2, 1; paging by
    // number could skip a changed thread.
    std::map<qint64, QJsonObject> byRevision;
    for (const auto& [number, t] : FQuestions)
        if (t.value(QStringLiteral("revision")).toInteger() > since)
            byRevision[t.value(QStringLiteral("revision")).toInteger()] = t;
    QJsonArray list;
    qint64 revision = since;
    bool more = false;
    for (const auto& [rev, t] : byRevision) {
        // The same rule as in ContentList: revision names the last thread sent, or stays at since
        // on an empty page, and more needs a thread left over.
        if (list.size() >= FPageSize) {
            more = true;
            break;
        }
        list.append(t);
        revision = rev;
    }
    // Added after the loop, so it neither moves the revision nor counts towards the page size.
    if (AFault.Kind == EMakerFakeFault::BadElement)
        list.append(QJsonObject{{QStringLiteral("id"), 0}});
    QJsonObject payload{{QStringLiteral("product"), ABody.value(QStringLiteral("product"))},
                        {QStringLiteral("databaseId"), AFault.Kind == EMakerFakeFault::OtherDatabase
                                                           ? QStringLiteral("00000000-0000-0000-0000-000000000000")
                                                           : ABody.value(QStringLiteral("databaseId")).toString()},
                        {QStringLiteral("since"), since},
                        {QStringLiteral("revision"), AFault.Kind == EMakerFakeFault::AlwaysMore ? since + 1 : revision},
                        {QStringLiteral("more"), more || AFault.Kind == EMakerFakeFault::AlwaysMore},
                        {QStringLiteral("questions"), list}};
    // 0 is announced as a value; only a negative number leaves the key out.
    if (FRetentionDays >= 0)
        payload.insert(QStringLiteral("retentionDays"), FRetentionDays);
    if (FLimitMax > 0)
        payload.insert(QStringLiteral("limit"), LimitJson());
    if (AFault.Kind == EMakerFakeFault::OtherProduct)
        payload.insert(QStringLiteral("product"), QStringLiteral("INNY"));
    if (AFault.Kind == EMakerFakeFault::NoSince)
        payload.remove(QStringLiteral("since"));
    return MakerFakeJson(200, {{QStringLiteral("ok"), true},
                               {QStringLiteral("questions"), Sign(payload, AFault.Kind == EMakerFakeFault::OtherKey)}});
}

void TMakerServerFake::SetRelease(const QByteArray& AInstaller, const QString& AVersion, const QJsonObject& ALatest)
{
    std::lock_guard lock(FLock);
    FInstaller = AInstaller;
    FReleaseVersion = AVersion;
    FReleaseLatest = ALatest;
}

void TMakerServerFake::SetReleasePayload(const QJsonObject& APayload)
{
    std::lock_guard lock(FLock);
    FReleasePayload = APayload;
}

void TMakerServerFake::SetChunkSize(int ABytes)
{
    std::lock_guard lock(FLock);
    FChunkSize = ABytes;
}

void TMakerServerFake::ScriptChunkReplies(const QList<TMakerFakeFault>& AReplies)
{
    std::lock_guard lock(FLock);
    FChunkScript = AReplies;
}

QList<qint64> TMakerServerFake::ChunkOffsets() const
{
    std::lock_guard lock(FLock);
    return FChunkOffsets;
}

QByteArray TMakerServerFake::ReleaseOperation(const QString& AOperation, const QJsonObject& ABody, const TMakerFakeFault& AFault)
{
    std::lock_guard lock(FLock);
    if (AOperation == QStringLiteral("release")) {
        QJsonObject payload = FReleasePayload;
        if (payload.isEmpty()) {
            // Built from the request, so the product and platform match what was asked. Without a
            // version there is no "latest", which makes a signed reply that offers no release.
            payload = {{QStringLiteral("product"), ABody.value(QStringLiteral("product"))},
                       {QStringLiteral("platform"), ABody.value(QStringLiteral("platform"))},
                       {QStringLiteral("issuedAt"), QStringLiteral("2026-03-02T10:00:00Z")}};
            if (!FReleaseVersion.isEmpty()) {
                // Hash and size are computed from the installer itself, so they agree with the
                // chunks served later.
                QJsonObject latest{{QStringLiteral("version"), FReleaseVersion},
                                   {QStringLiteral("sha256"), QString::fromLatin1(Sha256(FInstaller).toBase64())},
                                   {QStringLiteral("size"), static_cast<qint64>(FInstaller.size())}};
                // Copied last, so a key of FReleaseLatest replaces the computed one; a test can
                // give a wrong "sha256" or "size" this way while the rest stays true.
                for (auto it = FReleaseLatest.begin(); it != FReleaseLatest.end(); ++it)
                    latest.insert(it.key(), it.value());
                payload.insert(QStringLiteral("latest"), latest);
            }
        }
        // Applied to a payload set by SetReleasePayload as well.
        if (AFault.Kind == EMakerFakeFault::OtherProduct)
            payload.insert(QStringLiteral("product"), QStringLiteral("INNY"));
        return MakerFakeJson(200, {{QStringLiteral("ok"), true},
                                   {QStringLiteral("release"), Sign(payload, AFault.Kind == EMakerFakeFault::OtherKey)}});
    }
    const qint64 offset = ABody.value(QStringLiteral("offset")).toInteger();
    // Noted before any scripted reply, so an offset that was refused and asked for again appears
    // twice.
    FChunkOffsets << offset;
    TMakerFakeFault script;
    // Each request uses up one entry, and a None entry stands for a normal chunk: the script None,
    // Status lets the first chunk through and fails the second. Chunk faults come from this script
    // alone; the fault handed in by Handle is not consulted here.
    if (!FChunkScript.isEmpty())
        script = FChunkScript.takeFirst();
    switch (script.Kind) {
    case EMakerFakeFault::Refused:
    case EMakerFakeFault::Status: {
        QJsonObject o{{QStringLiteral("ok"), false}};
        if (!script.Error.isEmpty())
            o.insert(QStringLiteral("error"), script.Error);
        return MakerFakeJson(script.Status, o);
    }
    case EMakerFakeFault::Html:
        return TLoopbackKeepAliveServer::Reply(script.Status, "Bad Gateway", "text/html", "<html></html>");
    default:
        break;
    }
    // mid cuts the last piece short. With 10 bytes and chunks of 4, offsets 0, 4 and 8 give 4, 4
    // and 2 bytes; offset 10 or a negative one gives empty content.
    const QByteArray piece = offset >= 0 && offset < FInstaller.size() ? FInstaller.mid(offset, FChunkSize) : QByteArray();
    QJsonObject chunk{{QStringLiteral("offset"), offset},
                      {QStringLiteral("size"), static_cast<qint64>(FInstaller.size())},
                      {QStringLiteral("content"), QString::fromLatin1(piece.toBase64())}};
    // Each kind spoils one field of an otherwise correct chunk, so a test sees which check of the
    // program responds.
    switch (script.Kind) {
    case EMakerFakeFault::ChunkOffset:
        chunk.insert(QStringLiteral("offset"), offset + 1);
        break;
    case EMakerFakeFault::ChunkTotal:
        chunk.insert(QStringLiteral("size"), static_cast<qint64>(FInstaller.size()) + 1);
        break;
    case EMakerFakeFault::ChunkEmpty:
        chunk.insert(QStringLiteral("content"), QString());
        break;
    case EMakerFakeFault::ChunkOverlong:
        // The padding alone is one byte longer than the installer, so the chunk runs past the end
        // from whatever offset it was asked for: for 10 bytes at offset 0 with chunks of 4 it
        // holds 4 + 11 = 15.
        chunk.insert(QStringLiteral("content"), QString::fromLatin1((piece + QByteArray(FInstaller.size() + 1, 'x')).toBase64()));
        break;
    case EMakerFakeFault::ChunkBase64:
        // The asterisk is not in the Base64 alphabet, so a strict decoder has to reject it.
        chunk.insert(QStringLiteral("content"), QStringLiteral("***"));
        break;
    default:
        break;
    }
    chunk.insert(QStringLiteral("ok"), true);
    return MakerFakeJson(200, chunk);
}
