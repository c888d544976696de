/*
 * Fetches signed content from the maker's server page by page and turns it into checked messages,
 * without storing them. Download calls Messages, which posts a JSON body and takes the signed
 * token out of the reply; ParsePage verifies that token before reading it, and DownloadAppContent
 * moves the cursor on while more pages are announced. The lower steps report trouble by throwing,
 * and DownloadAppContent turns that into an error text with no messages. The settings functions
 * supply the address, key, product, server and database that such a run needs.
 */
#include "server/uAppMessageServer.h"

#include "db/uDbWrite.h"
#include "db/uProgramParameters.h"
#include "platform/data/DbConnection.h"
#include "platform/net/NetError.h"
#include "refdata/schemas/uLicenseSignature.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <cmath>

namespace {

const QString MakerAddressParam = QStringLiteral("schematy.serwer_adres");
const QString MakerKeyParam = QStringLiteral("schematy.klucz_publiczny");
const QString MakerProductParam = QStringLiteral("schematy.produkt");

void MakerJsonWriteString(QByteArray& AOut, const QString& AText)
{
    AOut += '"';
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u == u'"')
            AOut += "\\\"";
        else if (u == u'\\')
            AOut += "\\\\";
        else if (u < 32 || u > 127)
            AOut += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
        else
            AOut += static_cast<char>(u);
    }
    AOut += '"';
}

// Declared ahead because objects and values call each other for nested data.
void MakerJsonWriteValue(QByteArray& AOut, const QJsonValue& AValue);

// Keeps the fields in the order given. A nested object keeps its order only when passed as Object;
// one inside a QJsonValue comes out sorted by key, as QJsonObject holds it.
void MakerJsonWriteObject(QByteArray& AOut, const TMakerJsonFields& AFields)
{
    AOut += '{';
    bool first = true;
    for (const TMakerJsonField& field : AFields) {
        if (!first)
            AOut += ',';
        first = false;
        MakerJsonWriteString(AOut, field.Name);
        AOut += ':';
        if (field.IsObject)
            MakerJsonWriteObject(AOut, field.Object);
        else
            MakerJsonWriteValue(AOut, field.Value);
    }
    AOut += '}';
}

void MakerJsonWriteValue(QByteArray& AOut, const QJsonValue& AValue)
{
    switch (AValue.type()) {
    case QJsonValue::Bool:
        AOut += AValue.toBool() ? "true" : "false";
        break;
    case QJsonValue::Double: {
        // toInteger gives 0 for a number that is not whole, and the comparison catches that: 12
        // stays 12 and is written as an integer, while 2.5 turns into 0, differs, and is written
        // as a double. With 17 significant digits the same double can be read back.
        const qint64 whole = AValue.toInteger();
        if (QJsonValue(whole) == AValue)
            AOut += QByteArray::number(whole);
        else
            AOut += QByteArray::number(AValue.toDouble(), 'g', 17);
        break;
    }
    case QJsonValue::String:
        MakerJsonWriteString(AOut, AValue.toString());
        break;
    case QJsonValue::Array: {
        AOut += '[';
        const QJsonArray items = AValue.toArray();
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                AOut += ',';
            MakerJsonWriteValue(AOut, items.at(i));
        }
        AOut += ']';
        break;
    }
    case QJsonValue::Object: {
        TMakerJsonFields fields;
        const QJsonObject o = AValue.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            fields.emplace_back(it.key(), it.value());
        MakerJsonWriteObject(AOut, fields);
        break;
    }
    // Null and undefined values end here, so the field still has a value and the text remains
    // valid JSON.
    default:
        AOut += "null";
    }
}

} // namespace

// A missing name, a null and a value of another type give an empty text alike; the number 5 is not
// turned into "5". Callers therefore test for emptiness, not for presence.
QString MakerJsonText(const QJsonObject& AObject, const QString& AName)
{
    const QJsonValue v = AObject.value(AName);
    return v.isString() ? v.toString() : QString();
}

// 7 and 7.0 are accepted; "7", 7.5 and a missing name give ADefault. Callers choose a default that
// their next check handles, such as 0 for an id, where the lowest valid one is 1.
qint64 MakerJsonInt(const QJsonObject& AObject, const QString& AName, qint64 ADefault)
{
    const QJsonValue v = AObject.value(AName);
    if (!v.isDouble())
        return ADefault;
    const double d = v.toDouble();
    // The limit lies below 2^53, up to which a double holds each whole number exactly, so a value
    // rounded on the way is not taken for a real one.
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return ADefault;
    return v.toInteger(ADefault);
}

// Only a JSON true counts: 1, "true" and a missing name read as false.
bool MakerJsonBool(const QJsonObject& AObject, const QString& AName)
{
    const QJsonValue v = AObject.value(AName);
    return v.isBool() && v.toBool();
}

// AValue is written only on success, so the caller's start value survives a bad text. A time with
// a zone is turned into the computer's own: 10:00Z on a machine at UTC+2 gives 12:00.
bool TryParseMakerDate(const QString& AText, TDateTime& AValue)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return false;
    QDateTime value = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    if (!value.isValid())
        return false;
    // Without a zone designator Qt reads local time, which is what a bare value means here.
    AValue = DateTimeFromQDateTime(value.toLocalTime());
    return true;
}

int AppMessageCount(const TAppMessages& AMessages) { return static_cast<int>(AMessages.size()); }

void AppMessageAppend(TAppMessages& AMessages, const TAppMessage& AMessage) { AMessages.push_back(AMessage); }

// The first match wins when an id is repeated. The result is -1 when the id is absent, so it has
// to be tested before it is used as an index.
int AppMessageIndexOf(const TAppMessages& AMessages, qint32 AId)
{
    for (size_t i = 0; i < AMessages.size(); ++i)
        if (AMessages[i].Id == AId)
            return static_cast<int>(i);
    return -1;
}

QByteArray MakerServerJsonBody(const TMakerJsonFields& AFields)
{
    QByteArray out;
    MakerJsonWriteObject(out, AFields);
    return out;
}

TGatewayLimits MakerServerLimits() { return {30000, 30000, 16 * 1024 * 1024}; }

// Makes no test of the status itself: the reply goes back whole, and ParseResponse judges it by
// its body.
TGatewayReply MakerServerPost(const QString& AUrl, const QByteArray& ABody, const TGatewayLimits& ALimits)
{
    const TGatewayTransport transport(QStringLiteral("serwerem QEV"), ALimits);
    TGatewayRequest request;
    request.Method = "POST";
    request.Url = AUrl;
    request.Headers = {{"Content-Type", "application/json; charset=utf-8"}};
    request.Body = ABody;
    return transport.Execute<EAppMessageError>(request);
}

// Gives an empty text, not an exception, for an address it cannot use. MessageServer in turn
// returns no server for an empty BaseUrl.
QString MakerServerBaseUrl(const QString& AAddress)
{
    const QString address = AAddress.trimmed();
    if (address.isEmpty())
        return {};
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    // Content is signed, yet the questions carry the users' texts: plain http only towards a local fake.
    if (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && IsGatewayLoopbackHost(url.host())))
        return {};
    // The closing slash lets callers append a bare name such as "messages", which would otherwise
    // run into the end of the address.
    return address.endsWith(u'/') ? address : address + u'/';
}

TMakerServerSettings MakerServerSettings(TDbConnection& AConnection)
{
    TProgramParameters params(&AConnection);
    TMakerServerSettings s;
    s.BaseUrl = MakerServerBaseUrl(params.GetString(MakerAddressParam));
    QByteArray key;
    // The key is taken only if it decodes and has exactly 64 bytes; otherwise PublicKey keeps its
    // initial value, and no partial key is passed on.
    if (TLicenseSignature::TryBase64UrlDecode(params.GetString(MakerKeyParam).trimmed(), key) && key.size() == 64)
        s.PublicKey = key;
    s.Product = params.GetString(MakerProductParam, QStringLiteral("VERBIL")).trimmed();
    // A value made only of spaces is empty after the trim, so the default is applied once more
    // here.
    if (s.Product.isEmpty())
        s.Product = QStringLiteral("VERBIL");
    return s;
}

// Catches a blank body first, so the user reads that the answer was empty and not that it was
// malformed. Other bodies are returned untrimmed.
QString TAppMessageHttpServer::ReplyText(const TGatewayReply& AReply)
{
    const QString body = QString::fromUtf8(AReply.Body);
    if (body.trimmed().isEmpty())
        throw EAppMessageError(QStringLiteral("Pusta odpowiedź serwera QEV (kod HTTP %1).").arg(AReply.Status));
    return body;
}

// Returns the signed token as it came; verifying and reading it is left to ParsePage.
QString TAppMessageHttpServer::Messages(const QString& AProduct, qint64 ASince)
{
    const QByteArray body = MakerServerJsonBody({{QStringLiteral("product"), AProduct}, {QStringLiteral("since"), ASince}});
    const TGatewayReply reply = MakerServerPost(FBaseUrl + QStringLiteral("messages"), body);
    return ParseResponse(reply.Status, ReplyText(reply), QStringLiteral("messages"));
}

// Success is decided by "ok" in the body; the HTTP status serves only for the error texts. An ok
// reply without text under AField is an error too, so the caller gets either a non-empty text or
// an exception.
QString TAppMessageHttpServer::ParseResponse(int AStatusCode, const QString& ABody, const QString& AField)
{
    const QJsonDocument doc = QJsonDocument::fromJson(ABody.toUtf8());
    if (!doc.isObject())
        throw EAppMessageError(QStringLiteral("Nieprawidłowa odpowiedź serwera QEV (kod HTTP %1).").arg(AStatusCode));
    const QJsonObject reply = doc.object();
    if (MakerJsonBool(reply, QStringLiteral("ok"))) {
        const QString value = MakerJsonText(reply, AField);
        if (value.isEmpty())
            throw EAppMessageError(QStringLiteral("Serwer QEV nie zwrócił wiadomości."));
        return value;
    }
    // The server's own reason is passed on unchanged when it gives one. If it is missing or blank,
    // the status is all there is to report.
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (!error.isString() || error.toString().trimmed().isEmpty())
        throw EAppMessageError(QStringLiteral("Serwer QEV odrzucił żądanie (kod HTTP %1).").arg(AStatusCode));
    throw EAppMessageError(error.toString());
}

// A Server that has been set wins over the address, so another implementation can take the place
// of HTTP. With neither, the result is null, which Download turns into an error result.
std::shared_ptr<IAppMessageServer> TAppMessageSettings::MessageServer() const
{
    if (Server)
        return Server;
    if (BaseUrl.isEmpty())
        return nullptr;
    return std::make_shared<TAppMessageHttpServer>(BaseUrl);
}

// Asks Connection on each call and keeps no pointer, so a connection closed or replaced in the
// meantime is noticed. Null means that there is no database to use now, and callers have to test
// for it.
TDbConnection* TAppMessageSettings::Database() const
{
    if (!Connection)
        return nullptr;
    TDbConnection* c = Connection();
    if (!c || !c->Connected() || !DbIsSupportedProvider(c->ProviderName()))
        return nullptr;
    return c;
}

const TAppContentListTexts& AppMessageListTexts()
{
    // Built on the first call and kept, so the returned reference stays valid. The values go by
    // position, so a new one has to stand at the place of its member in TAppContentListTexts.
    static const TAppContentListTexts texts{
        QString(),
        true,
        QStringLiteral("Wiadomości z serwera mają nieprawidłowy podpis - pominięto je."),
        QStringLiteral("Nieprawidłowe dane wiadomości z serwera."),
        QStringLiteral("Wiadomości z serwera dotyczą innego zapytania - pominięto je."),
        QString(),
        QStringLiteral("Nieprawidłowa rewizja wiadomości z serwera."),
        QStringLiteral("Dane z serwera nie zawierają listy wiadomości."),
        QStringLiteral("Nieprawidłowy numer wiadomości z serwera."),
        QStringLiteral("Wiadomość %1 z serwera nie ma tytułu."),
        QStringLiteral("Nieprawidłowa data w wiadomości z serwera: %1."),
    };
    return texts;
}

// The text received goes into the error through %1. A missing date throws as well, since it
// arrives here as an empty text, which TryParseMakerDate rejects.
TDateTime ParseAppContentDate(const QString& AText, const QString& ABadDateText)
{
    TDateTime value = 0;
    if (!TryParseMakerDate(AText, value))
        throw EAppMessageError(ABadDateText.arg(AText));
    return value;
}

// Either returns a page whose entries passed the checks or throws, so one bad entry costs the
// whole page. The exception is an array element that is not an object, which is skipped.
TAppMessagePage ParseAppContentPage(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct,
                                    qint64 ASince, const TAppContentListTexts& T)
{
    QByteArray payload;
    // Verified before it is parsed, so nothing in the payload is acted on until its signature fits
    // the key.
    if (!TLicenseSignature::VerifyToken(AToken, APublicKey, payload))
        throw EAppMessageError(T.BadSignature);
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject())
        throw EAppMessageError(T.BadData);
    const QJsonObject o = doc.object();
    // The signature does not tell which request a page answers, so product and since are compared
    // as well. A missing since becomes -1 and fails for a cursor of 0 or more. Ignoring case
    // matters because AppStoreProduct upper-cases the code.
    if (MakerJsonText(o, QStringLiteral("product")).compare(AProduct, Qt::CaseInsensitive) != 0
        || MakerJsonInt(o, QStringLiteral("since"), -1) != ASince)
        throw EAppMessageError(T.OtherRequest);
    // An empty Kind turns this check off. Otherwise the page has to name the same kind, so that a
    // signed list of one kind is not taken for another.
    if (!T.Kind.isEmpty() && MakerJsonText(o, QStringLiteral("kind")).compare(T.Kind, Qt::CaseInsensitive) != 0)
        throw EAppMessageError(T.NotKind);
    TAppMessagePage page;
    // A missing revision falls back to ASince, which counts as no progress and ends the loop in
    // DownloadAppContent. A revision below ASince is refused, since storing it would move the
    // state backwards.
    page.Revision = MakerJsonInt(o, QStringLiteral("revision"), ASince);
    page.More = MakerJsonBool(o, QStringLiteral("more"));
    if (page.Revision < ASince)
        throw EAppMessageError(T.BadRevision);
    const QJsonValue list = o.value(QStringLiteral("messages"));
    if (!list.isArray())
        throw EAppMessageError(T.NoList);
    for (const QJsonValue& element : list.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject e = element.toObject();
        TAppMessage m;
        const qint64 id = MakerJsonInt(e, QStringLiteral("id"), 0);
        // Checked as a 64-bit number before the cast, because 2147483648 no longer fits a qint32.
        // A missing id reads as 0 and fails here too.
        if (id < 1 || id > 0x7fffffff)
            throw EAppMessageError(T.BadId);
        m.Id = static_cast<qint32>(id);
        m.Revision = MakerJsonInt(e, QStringLiteral("revision"), 0);
        m.Withdrawn = MakerJsonBool(e, QStringLiteral("withdrawn"));
        // Deleting needs only the id, so a withdrawn entry keeps the defaults in its other fields
        // and may lack a title and a date.
        if (!m.Withdrawn) {
            m.Title = MakerJsonText(e, QStringLiteral("title")).trimmed();
            m.Category = MakerJsonText(e, QStringLiteral("category")).trimmed();
            if (T.ReadsImportant)
                m.Important = MakerJsonBool(e, QStringLiteral("important"));
            m.PublishedAt = ParseAppContentDate(MakerJsonText(e, QStringLiteral("publishedAt")), T.BadDate);
            m.Content = MakerJsonText(e, QStringLiteral("content"));
            // The title is already trimmed, so one made of spaces fails here, before the store
            // would have to undo a batch for it.
            if (m.Title.isEmpty())
                throw EAppMessageError(T.NoTitle.arg(m.Id));
        }
        page.Messages.push_back(std::move(m));
    }
    return page;
}

// Starts from ASince and goes on from the revision of each page. From 10, a page at 15 that
// announces more leads to a request from 15; if that one ends at 20 with no more, the result holds
// both pages and Revision 20. If the second request fails, the first page is dropped as well and
// Revision is 10 again.
TAppMessageDownload DownloadAppContent(qint64 ASince, const TAppContentPageProc& APage)
{
    TAppMessageDownload result;
    result.Since = ASince;
    result.Revision = ASince;
    try {
        qint64 cursor = ASince;
        // Reaching the cap is not an error: Revision is that of the last page read, so a later
        // download can go on from there.
        for (int request = 1; request <= AppContentMaxRequests; ++request) {
            TAppMessagePage page = APage(cursor);
            for (TAppMessage& m : page.Messages)
                result.Messages.push_back(std::move(m));
            result.Revision = page.Revision;
            // A page that announces more without passing the cursor would lead to the same request
            // again, so it ends the loop as well.
            if (!page.More || page.Revision <= cursor)
                break;
            cursor = page.Revision;
        }
    } catch (const Exception& e) {
        result.Error = e.Message();
    } catch (const std::exception& e) {
        result.Error = QString::fromLocal8Bit(e.what());
    }
    if (!result.Error.isEmpty()) {
        result.Messages.clear();
        result.Revision = ASince;
    }
    return result;
}

void TAppMessageUpdater::StartDownload(std::shared_ptr<IAppMessageServer> AServer, const QByteArray& APublicKey,
                                       const QString& AProduct, qint64 ASince, std::shared_ptr<IAppMessageCancel> ACancel,
                                       TAppMessageDownloadDoneProc AOnDone)
{
    // The lambda holds its own copies of the key, product and revision and a share in the server,
    // so they last until the task has run, even if the caller's own are gone by then.
    StartAppContentTask([AServer, APublicKey, AProduct, ASince]() { return Download(AServer.get(), APublicKey, AProduct, ASince); },
                        std::move(ACancel), std::move(AOnDone));
}

// A null server gives an error result, not an exception, so callers treat it like other failed
// downloads. Since and Revision are equal in it, which shows no progress.
TAppMessageDownload TAppMessageUpdater::Download(IAppMessageServer* AServer, const QByteArray& APublicKey,
                                                 const QString& AProduct, qint64 ASince)
{
    if (!AServer) {
        TAppMessageDownload none;
        none.Since = none.Revision = ASince;
        none.Error = QStringLiteral("Brak połączenia z serwerem QEV.");
        return none;
    }
    // The request and the check both use ACursor, not ASince: a page has to name the cursor it was
    // asked from, and that differs from ASince from the second page on.
    return DownloadAppContent(ASince, [&](qint64 ACursor) {
        return ParsePage(AServer->Messages(AProduct, ACursor), APublicKey, AProduct, ACursor);
    });
}

TAppMessagePage TAppMessageUpdater::ParsePage(const QString& AToken, const QByteArray& APublicKey, const QString& AProduct,
                                              qint64 ASince)
{
    return ParseAppContentPage(AToken, APublicKey, AProduct, ASince, AppMessageListTexts());
}

// Applies the date rule and error text of the page parser to a single text.
TDateTime TAppMessageUpdater::ParseDate(const QString& AText)
{
    return ParseAppContentDate(AText, AppMessageListTexts().BadDate);
}

// StartDownload takes a share of its own, so the caller has to keep this pointer to be able to
// cancel later.
std::shared_ptr<IAppMessageCancel> TAppMessageUpdater::NewCancel() { return std::make_shared<TAppMessageCancel>(); }
