/*
 * Carries support questions between the program and the maker's server. Settings supply the
 * server, database, author and technical data; builders turn them into JSON requests, and parsers
 * turn replies into threads, entries and limits. A send validates its input, posts it and returns
 * a result object whose Error is empty on success. A download pages through signed replies from a
 * known revision and touches no database; ApplyDownload then writes the outcome to the repository
 * as a separate step. Parsing helpers throw EAppQuestionError, and the send, download and apply
 * methods turn exceptions into error text, so callers look at Error instead of catching.
 */
#include "server/uAppQuestionUpdate.h"

#include "db/uAppDateText.h"
#include "db/uProgramParameters.h"
#include "platform/data/DbConnection.h"
#include "refdata/schemas/uLicenseSignature.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

namespace {

// Takes the message of the program's own Exception as a QString, so Polish letters need no
// conversion. Other standard exceptions give only bytes from what(), which are read in the local
// 8-bit encoding.
QString QuestionMessageOf(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromLocal8Bit(AError.what());
}

} // namespace

QString TAppQuestionHttpServer::Post(const QString& AOperation, const QString& ARequest, int& AStatusCode)
{
    // Cleared before the call, so if the post throws, the caller sees 0 and not a status left from
    // an earlier request.
    AStatusCode = 0;
    const TGatewayReply reply = MakerServerPost(FBaseUrl + AOperation, ARequest.toUtf8());
    AStatusCode = reply.Status;
    return QString::fromUtf8(reply.Body);
}

// An error replaces the counts entirely; the numbers appear only when Error is empty.
QString TAppQuestionUpdateResult::Summary() const
{
    if (!Error.isEmpty())
        return QStringLiteral("Pytania do QEV z serwera: ") + Error;
    return QStringLiteral("Pytania do QEV z serwera: nowych %1, zmienionych %2, usuniętych %3.")
        .arg(Applied.Added)
        .arg(Applied.Updated)
        .arg(Applied.Removed);
}

QString TAppQuestionSettings::ProductCode() const
{
    // Upper-cases by Polish rules whatever the system locale is, so the same product text gives
    // the same code on every computer.
    return QLocale(QLocale::Polish, QLocale::Poland).toUpper(Messages.Product.trimmed());
}

// Returns null both when there is no connection and when the repository does not support its
// provider. Callers such as Technical and PrivacyUrl therefore need one null check for both cases.
TDbConnection* TAppQuestionSettings::Database() const
{
    TDbConnection* c = Messages.Database();
    return c && TAppQuestionRepository::IsSupportedProvider(c->ProviderName()) ? c : nullptr;
}

// A server set in the settings wins over the HTTP one. Otherwise each call creates a new HTTP
// server for the base address, and an empty address gives null, which Precheck later turns into a
// "no connection" message.
std::shared_ptr<IAppQuestionServer> TAppQuestionSettings::QuestionServer() const
{
    if (Server)
        return Server;
    if (Messages.BaseUrl.isEmpty())
        return nullptr;
    return std::make_shared<TAppQuestionHttpServer>(Messages.BaseUrl);
}

// Follows the same order as QuestionServer: the set server, then HTTP, then null without a base
// address.
std::shared_ptr<IAppFaqServer> TAppQuestionSettings::FaqServerOrDefault() const
{
    if (FaqServer)
        return FaqServer;
    if (Messages.BaseUrl.isEmpty())
        return nullptr;
    return std::make_shared<TAppFaqHttpServer>(Messages.BaseUrl);
}

QStringList TAppQuestionSettings::AreaList() const { return NormalizeAppQuestionAreas(Areas); }

QString TAppQuestionSettings::AuthorName() const
{
    // Cleaning comes before cutting, so characters removed by the cleaning do not use up the
    // length limit. A name with nothing left falls back to the user's number, for example
    // "Użytkownik 12", so the author is never blank.
    const QString name = AppQuestionCut(AppQuestionCleanLine(UserName), AppQuestionMaxAuthor);
    return name.isEmpty() ? QStringLiteral("Użytkownik %1").arg(UserId()) : name;
}

// The version set in the settings takes precedence over the program's own when it is not blank.
// Database stays at its default when there is no supported connection, and Sanitized runs last so
// that it covers all the fields.
TAppQuestionTechnical TAppQuestionSettings::Technical() const
{
    TAppQuestionTechnical t;
    t.AppVersion = AppVersion.trimmed().isEmpty() ? AppQuestionProgramVersion() : AppVersion.trimmed();
    t.Os = AppQuestionOsText();
    if (TDbConnection* c = Database())
        t.Database = c->ProviderName();
    return t.Sanitized();
}

// Read from the program parameters in the database; empty when there is no supported connection.
QString TAppQuestionSettings::PrivacyUrl() const
{
    TDbConnection* c = Database();
    return c ? TProgramParameters(c).GetString(QString::fromLatin1(AppQuestionPrivacyUrlParam)).trimmed() : QString();
}

// Every request starts with these two fields. ParsePage compares the same pair with the signed
// reply, so the values sent here must be the ones passed there.
TMakerJsonFields TAppQuestionUpdater::RequestBase(const QString& AProduct, const QString& ADatabaseId)
{
    return {{QStringLiteral("product"), AProduct}, {QStringLiteral("databaseId"), ADatabaseId}};
}

TMakerJsonFields TAppQuestionUpdater::AuthorJson(qint32 AId, const QString& AName)
{
    return {{QStringLiteral("id"), AId}, {QStringLiteral("name"), AppQuestionCut(AppQuestionCleanLine(AName), AppQuestionMaxAuthor)}};
}

// Each byte becomes one character here and Post later encodes the text as UTF-8, so the body
// reaches the server unchanged as long as it is plain ASCII.
QString TAppQuestionUpdater::JsonText(const TMakerJsonFields& AObject) { return QString::fromLatin1(MakerServerJsonBody(AObject)); }

QString TAppQuestionUpdater::AskJson(const QString& AProduct, const QString& ADatabaseId, const TAppQuestionRequest& ARequest)
{
    // Only the sanitized copy is used below; the caller's request stays as it was.
    const TAppQuestionRequest r = ARequest.Sanitized();
    TMakerJsonFields body = RequestBase(AProduct, ADatabaseId);
    body.emplace_back(QStringLiteral("subject"), r.Subject);
    body.emplace_back(QStringLiteral("area"), r.Area);
    body.emplace_back(QStringLiteral("content"), r.Content);
    body.emplace_back(QStringLiteral("author"), AuthorJson(r.AuthorId, r.AuthorName));
    body.emplace_back(QStringLiteral("technical"), TMakerJsonFields{{QStringLiteral("appVersion"), r.Technical.AppVersion},
                                                                    {QStringLiteral("os"), r.Technical.Os},
                                                                    {QStringLiteral("database"), r.Technical.Database}});
    return JsonText(body);
}

QString TAppQuestionUpdater::ReplyJson(const QString& AProduct, const QString& ADatabaseId, qint32 AId, const QString& AContent,
                                       qint32 AAuthorId, const QString& AAuthorName)
{
    TMakerJsonFields body = RequestBase(AProduct, ADatabaseId);
    body.emplace_back(QStringLiteral("id"), AId);
    body.emplace_back(QStringLiteral("content"), AppQuestionCleanText(AContent));
    body.emplace_back(QStringLiteral("author"), AuthorJson(AAuthorId, AAuthorName));
    return JsonText(body);
}

QString TAppQuestionUpdater::CloseJson(const QString& AProduct, const QString& ADatabaseId, qint32 AId)
{
    TMakerJsonFields body = RequestBase(AProduct, ADatabaseId);
    body.emplace_back(QStringLiteral("id"), AId);
    return JsonText(body);
}

// ASince is the last revision already held; the server must repeat it in the signed page, where
// ParsePage checks it.
QString TAppQuestionUpdater::ListJson(const QString& AProduct, const QString& ADatabaseId, qint64 ASince)
{
    TMakerJsonFields body = RequestBase(AProduct, ADatabaseId);
    body.emplace_back(QStringLiteral("since"), ASince);
    return JsonText(body);
}

// Success depends on the "ok" field alone. The HTTP status is only quoted in messages, so a 200
// reply with "ok" false is still a refusal, and a refusal sent with an error status still gets its
// proper text.
QJsonObject TAppQuestionUpdater::CheckReply(int AStatusCode, const QString& ABody)
{
    if (ABody.trimmed().isEmpty())
        throw EAppQuestionError(QStringLiteral("Pusta odpowiedź serwera QEV (kod HTTP %1).").arg(AStatusCode));
    const QJsonDocument doc = QJsonDocument::fromJson(ABody.toUtf8());
    if (!doc.isObject())
        throw EAppQuestionError(QStringLiteral("Nieprawidłowa odpowiedź serwera QEV (kod HTTP %1).").arg(AStatusCode));
    const QJsonObject reply = doc.object();
    if (MakerJsonBool(reply, QStringLiteral("ok")))
        return reply;
    const QString code = MakerJsonText(reply, QStringLiteral("code"));
    // The code travels with the exception beside the text, so SetError can hand it on and callers
    // can react to the kind of refusal without comparing Polish messages.
    throw EAppQuestionError(
        ErrorText(code, MakerJsonText(reply, QStringLiteral("error")), AStatusCode, ParseLimit(reply.value(QStringLiteral("limit")))), code);
}

QJsonObject TAppQuestionUpdater::PostChecked(IAppQuestionServer& AServer, const QString& AOperation, const QString& ARequest)
{
    int status = 0;
    const QString body = AServer.Post(AOperation, ARequest, status);
    return CheckReply(status, body);
}

// Known codes get a fixed Polish text. For an unknown code the server's own words are shown, and
// the HTTP status only when it sent none.
QString TAppQuestionUpdater::ErrorText(const QString& ACode, const QString& AError, int AStatusCode, const TAppQuestionLimit& ALimit)
{
    const QString error = AError.trimmed();
    if (ACode == QStringLiteral("QUESTIONS_UNAVAILABLE"))
        return QStringLiteral("Pytania do QEV są chwilowo niedostępne na serwerze - spróbuj później.");
    if (ACode == QStringLiteral("QUESTION_INVALID"))
        return QStringLiteral("Serwer QEV odrzucił dane pytania")
               + (error.isEmpty() ? QStringLiteral(" - sprawdź temat, obszar i treść.") : QStringLiteral(": ") + error);
    if (ACode == QStringLiteral("QUESTION_LIMIT")) {
        // The defaults stand in for a limit the reply did not give. With Max 10 and Days 30 the
        // text says 10 questions in 30 days; without a known limit it says 5 in 7 days.
        const int max = ALimit.IsKnown() ? ALimit.Max : 5;
        const int days = ALimit.IsKnown() && ALimit.Days >= 1 ? ALimit.Days : 7;
        QString text = QStringLiteral("Wykorzystano limit %1 pytań w ciągu %2 dni.").arg(max).arg(days);
        // Zero means no date is known, so the sentence about the next question is left out.
        if (ALimit.NextAt != 0)
            text += QStringLiteral(" Kolejne pytanie można zadać od ") + DateTimeToText(ALimit.NextAt) + u'.';
        return text;
    }
    if (ACode == QStringLiteral("QUESTION_NOT_FOUND"))
        return QStringLiteral("Tego pytania nie ma już na serwerze QEV (zostało usunięte).");
    if (ACode == QStringLiteral("QUESTION_CLOSED"))
        return QStringLiteral("Pytanie jest zamknięte - zadaj nowe pytanie.");
    if (ACode == QStringLiteral("QUESTION_WAIT"))
        return QStringLiteral("Poczekaj na odpowiedź QEV - przed odpowiedzią można dopisać tylko jeden wpis.");
    return error.isEmpty() ? QStringLiteral("Serwer QEV odrzucił żądanie (kod HTTP %1).").arg(AStatusCode) : error;
}

// A missing limit or a max of zero or less gives a default limit instead of an error, because the
// limit is additional information and must not spoil an otherwise good reply.
TAppQuestionLimit TAppQuestionUpdater::ParseLimit(const QJsonValue& AValue)
{
    if (!AValue.isObject())
        return {};
    const QJsonObject o = AValue.toObject();
    const qint64 max = MakerJsonInt(o, QStringLiteral("max"), 0);
    if (max <= 0)
        return {};
    TAppQuestionLimit limit;
    // Clamped before narrowing: 3000000000 becomes 2147483647 instead of wrapping to a negative
    // number.
    limit.Max = static_cast<qint32>(std::min<qint64>(max, 0x7fffffff));
    limit.Days = static_cast<qint32>(MakerJsonInt(o, QStringLiteral("days"), 7));
    limit.Used = static_cast<qint32>(MakerJsonInt(o, QStringLiteral("used"), 0));
    TDateTime next = 0;
    // An unreadable date leaves NextAt at its default and does not throw, unlike ParseDate, which
    // is used for the dates of threads and entries.
    if (TryParseMakerDate(MakerJsonText(o, QStringLiteral("nextAt")), next))
        limit.NextAt = next;
    return limit;
}

// Returns 0 for "no date" only where the caller allows an empty text; any other unreadable text
// throws. Only a thread's deleteAt may be empty.
TDateTime TAppQuestionUpdater::ParseDate(const QString& AText, bool AAllowEmpty)
{
    if (AAllowEmpty && AText.trimmed().isEmpty())
        return 0;
    TDateTime value = 0;
    if (!TryParseMakerDate(AText, value))
        throw EAppQuestionError(QStringLiteral("Nieprawidłowa data w danych pytań z serwera: %1.").arg(AText));
    return value;
}

TAppQuestionEntry TAppQuestionUpdater::ParseEntry(const QJsonObject& AObject, qint32 AThreadId)
{
    TAppQuestionEntry e;
    const qint64 id = MakerJsonInt(AObject, QStringLiteral("id"), 0);
    // Checked as a 64-bit number before the cast, since 4294967297 would otherwise turn into 1 and
    // pass for another entry.
    if (id < 1 || id > 0x7fffffff)
        throw EAppQuestionError(QStringLiteral("Nieprawidłowy numer wpisu pytania %1 z serwera.").arg(AThreadId));
    e.Id = static_cast<qint32>(id);
    if (!TryAppQuestionSenderFromApi(MakerJsonText(AObject, QStringLiteral("from")), e.From))
        throw EAppQuestionError(QStringLiteral("Nieznany autor wpisu %1 pytania %2 z serwera.").arg(e.Id).arg(AThreadId));
    e.Author = MakerJsonText(AObject, QStringLiteral("author")).trimmed();
    e.CreatedAt = ParseDate(MakerJsonText(AObject, QStringLiteral("createdAt")), false);
    e.Content = MakerJsonText(AObject, QStringLiteral("content"));
    return e;
}

// Any bad required field throws, and Download then drops the whole result. That is deliberate in
// effect: a thread skipped silently would be passed over by the stored revision and not asked for
// again.
TAppQuestionThread TAppQuestionUpdater::ParseThread(const QJsonObject& O)
{
    TAppQuestionThread t;
    const qint64 id = MakerJsonInt(O, QStringLiteral("id"), 0);
    t.Revision = MakerJsonInt(O, QStringLiteral("revision"), 0);
    t.Deleted = MakerJsonBool(O, QStringLiteral("deleted"));
    if (id < 1 || id > 0x7fffffff)
        throw EAppQuestionError(QStringLiteral("Nieprawidłowy numer pytania z serwera."));
    t.Id = static_cast<qint32>(id);
    // A deleted thread needs only its id and revision, so it returns before the checks on subject,
    // status and dates, which would reject it if those fields were absent.
    if (t.Deleted)
        return t;
    t.Subject = MakerJsonText(O, QStringLiteral("subject")).trimmed();
    if (t.Subject.isEmpty())
        throw EAppQuestionError(QStringLiteral("Pytanie %1 z serwera nie ma tematu.").arg(t.Id));
    t.Area = MakerJsonText(O, QStringLiteral("area")).trimmed();
    const QString status = MakerJsonText(O, QStringLiteral("status"));
    if (!TryAppQuestionStatusFromApi(status, t.Status))
        throw EAppQuestionError(QStringLiteral("Nieznany stan pytania %1 z serwera: %2.").arg(t.Id).arg(status));
    // The author is optional: without the object, AuthorId and AuthorName keep their defaults.
    const QJsonValue author = O.value(QStringLiteral("author"));
    if (author.isObject()) {
        t.AuthorId = static_cast<qint32>(MakerJsonInt(author.toObject(), QStringLiteral("id"), 0));
        t.AuthorName = MakerJsonText(author.toObject(), QStringLiteral("name")).trimmed();
    }
    t.CreatedAt = ParseDate(MakerJsonText(O, QStringLiteral("createdAt")), false);
    t.LastEntryAt = ParseDate(MakerJsonText(O, QStringLiteral("lastEntryAt")), false);
    if (!TryAppQuestionSenderFromApi(MakerJsonText(O, QStringLiteral("lastFrom")), t.LastFrom))
        throw EAppQuestionError(QStringLiteral("Nieznany autor ostatniego wpisu pytania %1 z serwera.").arg(t.Id));
    // Empty is allowed here, as a thread need not have a deletion date.
    t.DeleteAt = ParseDate(MakerJsonText(O, QStringLiteral("deleteAt")), true);
    const QJsonValue entries = O.value(QStringLiteral("entries"));
    if (entries.isArray())
        for (const QJsonValue& e : entries.toArray())
            if (e.isObject())
                t.Entries.push_back(ParseEntry(e.toObject(), t.Id));
    return t;
}

// Turns one signed token into a page. The data is read only from the payload that the signature
// check yields, never from the unsigned reply around it.
TAppQuestionPage TAppQuestionUpdater::ParsePage(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct,
                                                const QString& ADatabaseId, qint64 ASince)
{
    QByteArray payload;
    if (!TLicenseSignature::VerifyToken(AToken, APublicKey, payload))
        throw EAppQuestionError(QStringLiteral("Pytania z serwera mają nieprawidłowy podpis - pominięto je."));
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject())
        throw EAppQuestionError(QStringLiteral("Nieprawidłowe dane pytań z serwera."));
    const QJsonObject o = doc.object();
    // A valid signature is not enough: the page must also answer this very request. A token made
    // for another product or database, or for since 40 when 55 was asked, is refused. A missing
    // "since" reads as -1, which matches no revision from zero up.
    if (MakerJsonText(o, QStringLiteral("product")).compare(AProduct, Qt::CaseInsensitive) != 0
        || MakerJsonText(o, QStringLiteral("databaseId")).compare(ADatabaseId, Qt::CaseInsensitive) != 0
        || MakerJsonInt(o, QStringLiteral("since"), -1) != ASince)
        throw EAppQuestionError(QStringLiteral("Pytania z serwera dotyczą innego zapytania - pominięto je."));
    TAppQuestionPage page;
    // A missing revision counts as no progress: it equals ASince, passes the check below and makes
    // Download stop after this page.
    page.Revision = MakerJsonInt(o, QStringLiteral("revision"), ASince);
    page.More = MakerJsonBool(o, QStringLiteral("more"));
    if (page.Revision < ASince)
        throw EAppQuestionError(QStringLiteral("Nieprawidłowa rewizja pytań z serwera."));
    // An absent field keeps the page's default, and an unreadable one becomes -1; Download ignores
    // negative values.
    if (o.contains(QStringLiteral("retentionDays")))
        page.RetentionDays = static_cast<int>(MakerJsonInt(o, QStringLiteral("retentionDays"), -1));
    page.Limit = ParseLimit(o.value(QStringLiteral("limit")));
    const QJsonValue list = o.value(QStringLiteral("questions"));
    // An empty list is fine and means no changes, but a missing one is an error, so an incomplete
    // page cannot move the revision forward.
    if (!list.isArray())
        throw EAppQuestionError(QStringLiteral("Dane z serwera nie zawierają listy pytań."));
    for (const QJsonValue& t : list.toArray())
        if (t.isObject())
            page.Threads.push_back(ParseThread(t.toObject()));
    return page;
}

std::shared_ptr<IAppMessageCancel> TAppQuestionUpdater::NewCancel() { return std::make_shared<TAppQuestionCancel>(); }

// Returns the error text, or an empty string when the request may go out. The senders and Download
// call it before they dereference the server pointer.
QString TAppQuestionUpdater::Precheck(const IAppQuestionServer* AServer, const QString& ADatabaseId)
{
    if (!AServer)
        return QStringLiteral("Brak połączenia z serwerem QEV.");
    if (!IsValidAppQuestionDatabaseId(ADatabaseId))
        return QStringLiteral("Nieprawidłowy identyfikator bazy programu.");
    return {};
}

// Only EAppQuestionError carries a server code. For other exceptions the code is cleared, so an
// old one cannot stay beside a new message.
void TAppQuestionUpdater::SetError(TAppQuestionSendResult& AResult, const std::exception& AError)
{
    AResult.Error = QuestionMessageOf(AError);
    const auto* question = dynamic_cast<const EAppQuestionError*>(&AError);
    AResult.ErrorCode = question ? question->Code() : QString();
}

// Does not throw for a failed request: the outcome is in the result. Id is set only after the
// server returns a number in range, while Limit may be filled even when Error is.
TAppQuestionSendResult TAppQuestionUpdater::SendQuestion(IAppQuestionServer* AServer, const QString& AProduct, const QString& ADatabaseId,
                                                         const TAppQuestionRequest& ARequest)
{
    TAppQuestionSendResult result;
    result.Error = Precheck(AServer, ADatabaseId);
    if (result.Error.isEmpty())
        result.Error = ARequest.Validate();
    if (!result.Error.isEmpty())
        return result;
    try {
        int status = 0;
        const QString body = AServer->Post(QStringLiteral("question"), AskJson(AProduct, ADatabaseId, ARequest), status);
        // A refusal brings the server's limit too, so the ask window can show it.
        const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
        // Must come before CheckReply, which throws on a refusal; the catch below keeps what was
        // already put in the result. A body that is not JSON is passed over here and reported by
        // CheckReply.
        if (doc.isObject())
            result.Limit = ParseLimit(doc.object().value(QStringLiteral("limit")));
        const QJsonObject reply = CheckReply(status, body);
        const qint64 id = MakerJsonInt(reply, QStringLiteral("id"), 0);
        result.Revision = MakerJsonInt(reply, QStringLiteral("revision"), 0);
        if (id < 1 || id > 0x7fffffff)
            throw EAppQuestionError(QStringLiteral("Serwer QEV nie zwrócił numeru pytania."));
        result.Id = static_cast<qint32>(id);
    } catch (const std::exception& e) {
        SetError(result, e);
    }
    return result;
}

TAppQuestionSendResult TAppQuestionUpdater::SendReply(IAppQuestionServer* AServer, const QString& AProduct, const QString& ADatabaseId,
                                                      qint32 AId, const QString& AContent, qint32 AAuthorId, const QString& AAuthorName)
{
    TAppQuestionSendResult result;
    // Set before any check, so a failed result still tells which thread it concerns. CloseQuestion
    // does the same.
    result.Id = AId;
    result.Error = Precheck(AServer, ADatabaseId);
    if (result.Error.isEmpty())
        result.Error = ValidateAppQuestionContent(AContent);
    if (!result.Error.isEmpty())
        return result;
    try {
        const QJsonObject reply =
            PostChecked(*AServer, QStringLiteral("questionreply"), ReplyJson(AProduct, ADatabaseId, AId, AContent, AAuthorId, AAuthorName));
        result.Revision = MakerJsonInt(reply, QStringLiteral("revision"), 0);
    } catch (const std::exception& e) {
        SetError(result, e);
    }
    return result;
}

// Sends no text or author, so Precheck is the only check before the request.
TAppQuestionSendResult TAppQuestionUpdater::CloseQuestion(IAppQuestionServer* AServer, const QString& AProduct, const QString& ADatabaseId,
                                                          qint32 AId)
{
    TAppQuestionSendResult result;
    result.Id = AId;
    result.Error = Precheck(AServer, ADatabaseId);
    if (!result.Error.isEmpty())
        return result;
    try {
        const QJsonObject reply = PostChecked(*AServer, QStringLiteral("questionclose"), CloseJson(AProduct, ADatabaseId, AId));
        result.Revision = MakerJsonInt(reply, QStringLiteral("revision"), 0);
    } catch (const std::exception& e) {
        SetError(result, e);
    }
    return result;
}

// Collects all changes after ASince, page by page. The result is all or nothing with respect to
// errors: either threads with a matching revision, or an error with the starting revision and no
// threads.
TAppQuestionDownload TAppQuestionUpdater::Download(IAppQuestionServer* AServer, const QByteArray& APublicKey, const QString& AProduct,
                                                   const QString& ADatabaseId, qint64 ASince)
{
    // Kept as the clean starting state that the catch below goes back to.
    TAppQuestionDownload start;
    start.Since = start.Revision = ASince;
    TAppQuestionDownload result = start;
    result.Error = Precheck(AServer, ADatabaseId);
    if (!result.Error.isEmpty())
        return result;
    try {
        qint64 cursor = ASince;
        // Asks again from the revision the last page reached. From since 10, a page with revision
        // 40 and "more" leads to a request since 40; a page with 55 and no "more" ends the loop
        // with revision 55. When the request limit ends it earlier, Revision matches the pages
        // received, so the next download can continue from there.
        for (int request = 1; request <= AppContentMaxRequests; ++request) {
            const QJsonObject reply = PostChecked(*AServer, QStringLiteral("questions"), ListJson(AProduct, ADatabaseId, cursor));
            const QString token = MakerJsonText(reply, QStringLiteral("questions"));
            if (token.isEmpty())
                throw EAppQuestionError(QStringLiteral("Serwer QEV nie zwrócił pytań."));
            TAppQuestionPage page = ParsePage(token, APublicKey, AProduct, ADatabaseId, cursor);
            for (TAppQuestionThread& t : page.Threads)
                result.Threads.push_back(std::move(t));
            result.Revision = page.Revision;
            // Later pages override earlier ones only when they bring a value, so a page without
            // retention or limit does not erase what is known.
            if (page.RetentionDays >= 0)
                result.RetentionDays = page.RetentionDays;
            if (page.Limit.IsKnown())
                result.Limit = page.Limit;
            // The second condition stops a server that announces more but does not advance; the
            // next request would repeat the same cursor.
            if (!page.More || page.Revision <= cursor)
                break;
            cursor = page.Revision;
        }
    } catch (const std::exception& e) {
        // Throws away pages already collected, so their threads are not applied with a revision
        // that does not match them.
        result = start;
        result.Error = QuestionMessageOf(e);
    }
    return result;
}

void TAppQuestionUpdater::StartDownload(std::shared_ptr<IAppQuestionServer> AServer, const QByteArray& APublicKey, const QString& AProduct,
                                        const QString& ADatabaseId, qint64 ASince, std::shared_ptr<IAppMessageCancel> ACancel,
                                        TAppQuestionDownloadDoneProc AOnDone)
{
    // The work captures everything by value, and the shared pointer keeps the server alive while
    // Download uses the raw one. Only the download runs in the task; writing the result needs a
    // separate call to ApplyDownload.
    StartMakerTask<TAppQuestionDownload>(
        [AServer, APublicKey, AProduct, ADatabaseId, ASince]() { return Download(AServer.get(), APublicKey, AProduct, ADatabaseId, ASince); },
        std::move(ACancel), std::move(AOnDone));
}

// An empty function yields a default result. An exception thrown by the work becomes Error and
// ErrorCode, so it does not leave the task.
TAppQuestionSendResult TAppQuestionUpdater::RunSend(const TAppQuestionSendFunc& ASendWork)
{
    TAppQuestionSendResult result;
    if (!ASendWork)
        return result;
    try {
        result = ASendWork();
    } catch (const std::exception& e) {
        SetError(result, e);
    }
    return result;
}

void TAppQuestionUpdater::StartSend(TAppQuestionSendFunc ASendWork, std::shared_ptr<IAppMessageCancel> ACancel,
                                    TAppQuestionSendDoneProc AOnDone)
{
    // The function is moved into the task, so it may own what it captured and does not depend on
    // the caller's variables.
    StartMakerTask<TAppQuestionSendResult>([ASendWork = std::move(ASendWork)]() { return RunSend(ASendWork); }, std::move(ACancel),
                                           std::move(AOnDone));
}

TAppQuestionUpdateResult TAppQuestionUpdater::ApplyDownload(TAppQuestionRepository& ARepository, const TAppQuestionDownload& ADownload)
{
    TAppQuestionUpdateResult result;
    // A failed download returns before the repository is touched, so the stored revision and the
    // last check stay as they were.
    result.Error = ADownload.Error;
    if (!result.Error.isEmpty())
        return result;
    try {
        // The database may have moved on during the download: if it already holds revision 60 and
        // this result ends at 55, applying it would bring back older data. Only the check is
        // recorded then, and the counts stay zero. An equal revision still goes to Apply, which
        // also receives the limit and retention.
        if (ADownload.Revision < ARepository.Revision()) {
            ARepository.MarkChecked();
            return result;
        }
        result.Applied = ARepository.Apply(ADownload.Threads, ADownload.Revision, ADownload.Limit, ADownload.RetentionDays);
    } catch (const std::exception& e) {
        // The prefix tells a database failure apart from a download error, which is passed on
        // above without one.
        result.Error = QStringLiteral("Nie zapisano pytań w bazie: ") + QuestionMessageOf(e);
    }
    return result;
}
