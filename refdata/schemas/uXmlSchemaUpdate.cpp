/*
 * Brings the schema store up to date from a server in two stages. The download stage takes a
 * signed catalog, compares it with the keys of stored files, fetches what is absent and checks
 * each fetched text against its catalog hash, without touching the repository. The apply stage
 * writes those files, adjusts validity periods and then loads the form versions. Update runs both
 * stages in the caller's thread, while StartUpdate puts the first on the thread pool and the
 * second back on the application's thread. The keys must be collected before the download starts,
 * because the worker gets only that list.
 */
#include "refdata/schemas/uXmlSchemaUpdate.h"

#include "platform/net/HttpClient.h"
#include "refdata/schemas/uLicenseSignature.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

namespace {

// A value of another JSON type reads as empty, the same as a missing one, so callers test for
// empty where a field is required.
QString SchemaUpdateText(const QJsonObject& AObject, const QString& AName)
{
    const QJsonValue v = AObject.value(AName);
    return v.isString() ? v.toString() : QString();
}

// Missing, null and blank dates give 0. A JSON number also reads as empty text but is not a
// string, so it passes the blank test and throws. Only the first ten characters count:
// "2024-01-31T00:00" gives 2024, 1 and 31 from positions 0, 5 and 8.
TDateTime SchemaUpdateCatalogDate(const QJsonValue& AValue)
{
    if (AValue.isUndefined() || AValue.isNull())
        return 0;
    const QString text = AValue.toString().trimmed();
    if (text.isEmpty() && AValue.isString())
        return 0;
    bool y = false, m = false, d = false;
    const int year = text.mid(0, 4).toInt(&y), month = text.mid(5, 2).toInt(&m), day = text.mid(8, 2).toInt(&d);
    if (text.size() < 10 || !y || !m || !d)
        throw EXmlSchemaError(QString::fromUtf8("Nieprawidłowa data w katalogu schematów: %1.").arg(text));
    return EncodeDate(year, month, day);
}

// Both sides of the known-file test must build their keys here. The name is compared without
// regard to case, the hash exactly as written.
QString SchemaUpdateKnownKey(const QString& AFileName, const QString& AHash) { return AFileName.toLower() + QLatin1Char('|') + AHash; }

constexpr qint64 SchemaUpdateCatalogCap = 1024 * 1024;
constexpr qint64 SchemaUpdateFileCap = 16 * 1024 * 1024;

} // namespace

// The counts of periods and errors appear only when above zero. Error texts stay in Errors; the
// summary gives just their number.
QString TXmlSchemaUpdateResult::Summary() const
{
    QString text = QString::fromUtf8("Schematy XSD z serwera QEV: w katalogu %1, nowych %2.").arg(Checked).arg(Added);
    if (PeriodsChanged > 0)
        text += QString::fromUtf8(" Zmienione okresy: %1.").arg(PeriodsChanged);
    if (!Errors.isEmpty())
        text += QString::fromUtf8(" Błędy: %1.").arg(Errors.size());
    return text;
}

TXmlSchemaHttpServer::TXmlSchemaHttpServer(const QString& ABaseUrl) : FBaseUrl(ABaseUrl)
{
    // Request appends bare names such as "schemas", so the base must end in a slash.
    if (!FBaseUrl.endsWith(QLatin1Char('/')))
        FBaseUrl += QLatin1Char('/');
}

// Returns the non-empty text of field AField from a reply whose "ok" is true; every other reply
// throws. Network errors are turned into EXmlSchemaError, the one type the interface promises.
QString TXmlSchemaHttpServer::Request(const QString& APath, const QByteArray& ABody, const QString& AField, qint64 AMaxReply)
{
    THttpRequest request;
    request.Method = "POST";
    request.Url = QUrl(FBaseUrl + APath);
    request.Headers = {{"Content-Type", "application/json; charset=utf-8"}};
    request.Body = ABody;
    request.ConnectTimeoutSeconds = 30;
    request.TimeoutSeconds = 30;
    request.MaxReplySize = AMaxReply;
    THttpResponse response;
    try {
        response = THttpClient::Send(request);
    } catch (const ENetError& e) {
        throw EXmlSchemaError(QString::fromUtf8("Brak połączenia z serwerem QEV: ") + e.Message());
    }
    // The HTTP status does not decide the outcome. The body is read whatever the code, so an error
    // text sent by the server can reach the user, and the code appears only in fallback messages.
    const QString body = QString::fromUtf8(response.Body);
    if (body.trimmed().isEmpty())
        throw EXmlSchemaError(QString::fromUtf8("Pusta odpowiedź serwera QEV (kod HTTP %1).").arg(response.Status));
    const QJsonDocument doc = QJsonDocument::fromJson(response.Body);
    if (!doc.isObject())
        throw EXmlSchemaError(QString::fromUtf8("Nieprawidłowa odpowiedź serwera QEV (kod HTTP %1).").arg(response.Status));
    const QJsonObject reply = doc.object();
    // Only a JSON true counts as success; a missing "ok", 1 or "true" falls to the error branch.
    if (reply.value(QStringLiteral("ok")).toBool(false)) {
        const QString value = SchemaUpdateText(reply, AField);
        if (value.isEmpty())
            throw EXmlSchemaError(QString::fromUtf8("Serwer QEV nie zwrócił danych schematów."));
        return value;
    }
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isUndefined() || error.isNull())
        throw EXmlSchemaError(QString::fromUtf8("Serwer QEV odrzucił żądanie (kod HTTP %1).").arg(response.Status));
    throw EXmlSchemaError(error.toVariant().toString());
}

QString TXmlSchemaHttpServer::Catalog(const QString& AProduct)
{
    const QJsonObject body{{QStringLiteral("product"), AProduct}};
    return Request(QStringLiteral("schemas"), QJsonDocument(body).toJson(QJsonDocument::Compact), QStringLiteral("catalog"),
                   SchemaUpdateCatalogCap);
}

// For the 16 MB cap the reply limit is 16777216 / 3 * 4 + 4096 = 22373716 bytes; the 4096 also
// covers what the integer division drops.
QByteArray TXmlSchemaHttpServer::FileContent(const QString& AProduct, const QString& AFileName)
{
    const QJsonObject body{{QStringLiteral("product"), AProduct}, {QStringLiteral("file"), AFileName}};
    // Base64 is 4/3 of the file, plus the JSON around it.
    const QString text = Request(QStringLiteral("schemafile"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                                 QStringLiteral("content"), SchemaUpdateFileCap / 3 * 4 + 4096);
    // The abort option makes a stray character fail the decoding; by default Qt would skip it and
    // return altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The size is tested again because the allowance for JSON in the reply limit lets slightly
    // more than the cap through.
    if (!decoded || decoded.decoded.size() > SchemaUpdateFileCap)
        throw EXmlSchemaError(QString::fromUtf8("Nieprawidłowa treść pliku %1 z serwera QEV.").arg(AFileName));
    return decoded.decoded;
}

TXmlSchemaUpdater::TXmlSchemaUpdater(TXmlSchemaRepository* ARepository, std::shared_ptr<IXmlSchemaServer> AServer,
                                     const QByteArray& APublicKey, const QString& AProduct)
    : FRepository(ARepository), FServer(std::move(AServer)), FPublicKey(APublicKey), FProduct(AProduct),
      FCancel(std::make_shared<TXmlSchemaUpdateCancel>())
{
    // Tests the members, not the parameters, since AServer has already been moved from.
    if (!FRepository || !FServer)
        throw EArgumentNilException(QString::fromUtf8("Aktualizacja schematów wymaga repozytorium i serwera."));
}

// A queued callback holds its own share of the cancel object, so it can still read the flag after
// this object is gone. Destroy the updater on the main thread, or it could vanish between that
// check and Apply.
TXmlSchemaUpdater::~TXmlSchemaUpdater() { FCancel->Cancel(); }

// The payload is parsed only after its signature has been verified. The result is all or nothing:
// one bad entry throws and the whole catalog is dropped.
std::vector<TXmlSchemaCatalogEntry> TXmlSchemaUpdater::ParseCatalog(const QString& AToken, const QByteArray& APublicKey)
{
    QByteArray payload;
    bool verified = false;
    try {
        verified = TLicenseSignature::VerifyToken(AToken, APublicKey, payload);
    } catch (const ELicenseSignature& e) {
        throw EXmlSchemaError(e.Message());
    }
    if (!verified)
        throw EXmlSchemaError(QString::fromUtf8("Katalog schematów z serwera ma nieprawidłowy podpis - aktualizacja pominięta."));
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject())
        throw EXmlSchemaError(QString::fromUtf8("Nieprawidłowe dane katalogu schematów."));
    const QJsonValue schemas = doc.object().value(QStringLiteral("schemas"));
    if (!schemas.isArray())
        throw EXmlSchemaError(QString::fromUtf8("Katalog schematów nie zawiera listy plików."));
    std::vector<TXmlSchemaCatalogEntry> entries;
    for (const QJsonValue& item : schemas.toArray()) {
        // Items that are not objects are skipped and so are not counted in Checked, unlike an
        // object with a bad name or no hash, which throws.
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        TXmlSchemaCatalogEntry e;
        e.FileName = SchemaUpdateText(o, QStringLiteral("file"));
        e.Structure = SchemaUpdateText(o, QStringLiteral("structure"));
        e.Code = SchemaUpdateText(o, QStringLiteral("code"));
        e.Sha256 = SchemaUpdateText(o, QStringLiteral("sha256"));
        if (!IsValidSchemaFileName(e.FileName) || e.Sha256.isEmpty())
            throw EXmlSchemaError(QString::fromUtf8("Nieprawidłowa pozycja katalogu schematów: %1.").arg(e.FileName));
        e.ValidFrom = SchemaUpdateCatalogDate(o.value(QStringLiteral("validFrom")));
        e.ValidTo = SchemaUpdateCatalogDate(o.value(QStringLiteral("validTo")));
        e.PeriodChanged = SchemaUpdateCatalogDate(o.value(QStringLiteral("periodChanged")));
        entries.push_back(std::move(e));
    }
    return entries;
}

// Reads the repository, so it belongs on the caller's thread, before the worker starts. Contents
// are not requested, as the key needs only name and hash.
QStringList TXmlSchemaUpdater::KnownKeys(TXmlSchemaRepository& ARepository)
{
    QStringList keys;
    for (const TXmlSchemaFile& f : ARepository.GetSchemas(false))
        keys << SchemaUpdateKnownKey(f.FileName, f.Sha256);
    return keys;
}

// Reports failures in the result instead of throwing: Error means the catalog itself failed and
// nothing was fetched, while Errors lists single files that failed as the rest went on.
TXmlSchemaDownload TXmlSchemaUpdater::Download(IXmlSchemaServer& AServer, const QByteArray& APublicKey, const QString& AProduct,
                                               const QStringList& AKnownKeys)
{
    TXmlSchemaDownload result;
    std::vector<TXmlSchemaCatalogEntry> entries;
    try {
        entries = ParseCatalog(AServer.Catalog(AProduct), APublicKey);
    } catch (const Exception& e) {
        result.Error = e.Message();
        return result;
    }
    result.Checked = static_cast<qint32>(entries.size());
    for (const TXmlSchemaCatalogEntry& e : entries) {
        TXmlSchemaFile file;
        file.FileName = e.FileName;
        file.Structure = e.Structure;
        file.Code = e.Code;
        file.Sha256 = e.Sha256;
        file.ValidFrom = e.ValidFrom;
        file.ValidTo = e.ValidTo;
        file.PeriodChanged = e.PeriodChanged;
        file.Source = TXmlSchemaSource::xssServer;
        // A known file keeps its catalog hash and periods but has no content; Apply passes it to
        // UpdatePeriods.
        if (AKnownKeys.contains(SchemaUpdateKnownKey(e.FileName, e.Sha256))) {
            result.Known.push_back(std::move(file));
            continue;
        }
        try {
            // The byte order mark goes before hashing, so the catalog hash has to be that of the
            // text without it.
            const QString text = StripBom(QString::fromUtf8(AServer.FileContent(AProduct, e.FileName)));
            if (SchemaContentHash(text) != e.Sha256)
                throw EXmlSchemaError(QString::fromUtf8("Skrót pobranego schematu %1 nie zgadza się z katalogiem.").arg(e.FileName));
            file.Content = text;
            // The catalog hash describes the text as downloaded, whereas Apply looks files up by a
            // hash taken after FlattenSchemaLocations, so the former is not passed on.
            file.Sha256.clear();
            result.Schemas.push_back(std::move(file));
        } catch (const Exception& ex) {
            result.Errors << e.FileName + QStringLiteral(": ") + ex.Message();
        }
    }
    return result;
}

void TXmlSchemaUpdater::StartDownload(std::shared_ptr<IXmlSchemaServer> AServer, const QByteArray& APublicKey,
                                      const QString& AProduct, const QStringList& AKnownKeys, TXmlSchemaDownloadDoneProc ADone)
{
    // The task captures copies, including a share of the server, so it does not depend on the
    // caller or an updater staying alive.
    QThreadPool::globalInstance()->start([AServer, APublicKey, AProduct, AKnownKeys, ADone]() {
        auto download = std::make_shared<TXmlSchemaDownload>(Download(*AServer, APublicKey, AProduct, AKnownKeys));
        // A queued call on the application object runs in that object's thread, and only once its
        // event loop is running.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [download, ADone]() { if (ADone) ADone(*download); }, Qt::QueuedConnection);
    });
}

// Each step catches its own errors, so one failed file does not stop the others, the periods or
// the form versions. A catalog error is just added to the list here.
TXmlSchemaUpdateResult TXmlSchemaUpdater::Apply(const TXmlSchemaDownload& ADownload)
{
    TXmlSchemaUpdateResult r;
    r.Checked = ADownload.Checked;
    r.Errors = ADownload.Errors;
    if (!ADownload.Error.isEmpty())
        r.Errors << ADownload.Error;
    // Copied by value because Add takes a modifiable reference and the download is const.
    for (TXmlSchemaFile file : ADownload.Schemas) {
        try {
            // Catches files already stored whose hash differs from the catalog's: they miss the
            // known keys and get downloaded, but must not be added twice.
            if (FRepository->Exists(file.FileName, SchemaContentHash(FlattenSchemaLocations(StripBom(file.Content)))))
                continue;
            FRepository->Add(file);
            ++r.Added;
        } catch (const Exception& e) {
            r.Errors << file.FileName + QStringLiteral(": ") + e.Message();
        }
    }
    try {
        r.PeriodsChanged = FRepository->UpdatePeriods(ADownload.Known);
    } catch (const Exception& e) {
        r.Errors << QString::fromUtf8("Okresy schematów: ") + e.Message();
    }
    try {
        // Comes last so that it works on the rows and periods just written.
        FRepository->LoadFormVersions();
    } catch (const Exception& e) {
        r.Errors << QString::fromUtf8("Rejestr wersji wzorów: ") + e.Message();
    }
    return r;
}

// Blocks the caller during the network requests. Unlike StartUpdate, it throws when the catalog
// fails, before anything is written.
TXmlSchemaUpdateResult TXmlSchemaUpdater::Update()
{
    const TXmlSchemaDownload download = Download(*FServer, FPublicKey, FProduct, KnownKeys(*FRepository));
    if (!download.Error.isEmpty())
        throw EXmlSchemaError(download.Error);
    return Apply(download);
}

// Reading the known keys can throw straight to the caller; later failures arrive in the result.
// ADone is not called if the updater was destroyed meanwhile.
void TXmlSchemaUpdater::StartUpdate(TXmlSchemaUpdateDoneProc ADone)
{
    const QStringList known = KnownKeys(*FRepository);
    std::shared_ptr<TXmlSchemaUpdateCancel> cancel = FCancel;
    TXmlSchemaUpdater* self = this;
    StartDownload(FServer, FPublicKey, FProduct, known, [cancel, self, ADone](const TXmlSchemaDownload& ADownload) {
        // The updater may be gone by now; the cancel object it shared says so.
        if (cancel->Cancelled())
            return;
        const TXmlSchemaUpdateResult result = self->Apply(ADownload);
        if (ADone)
            ADone(result);
    });
}
