#pragma once
// Schema update from the maker's server: a signed catalog of schema files; files the store lacks are
// downloaded and checked on a worker thread and written to the store on the main thread only.

#include "refdata/schemas/uXmlSchema.h"

#include <QByteArray>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class TXmlSchemaRepository;

class IXmlSchemaServer {
public:
    virtual ~IXmlSchemaServer() = default;
    // Both raise EXmlSchemaError on every failure.
    virtual QString Catalog(const QString& AProduct) = 0;
    virtual QByteArray FileContent(const QString& AProduct, const QString& AFileName) = 0;
};

// Replies are capped: the catalog at 1 MB, a file at 16 MB.
class TXmlSchemaHttpServer : public IXmlSchemaServer {
public:
    explicit TXmlSchemaHttpServer(const QString& ABaseUrl);
    QString Catalog(const QString& AProduct) override;
    QByteArray FileContent(const QString& AProduct, const QString& AFileName) override;

private:
    QString Request(const QString& APath, const QByteArray& ABody, const QString& AField, qint64 AMaxReply);
    QString FBaseUrl;
};

struct TXmlSchemaCatalogEntry {
    QString FileName, Structure, Code;
    TDateTime ValidFrom = 0, ValidTo = 0, PeriodChanged = 0;
    QString Sha256;
};

struct TXmlSchemaDownload {
    qint32 Checked = 0;
    TXmlSchemaFiles Schemas;
    TXmlSchemaFiles Known;
    QStringList Errors;
    QString Error;
};

struct TXmlSchemaUpdateResult {
    qint32 Checked = 0;
    qint32 Added = 0;
    qint32 PeriodsChanged = 0;
    QStringList Errors;
    QString Summary() const;
};

using TXmlSchemaDownloadDoneProc = std::function<void(const TXmlSchemaDownload&)>;
using TXmlSchemaUpdateDoneProc = std::function<void(const TXmlSchemaUpdateResult&)>;

class TXmlSchemaUpdateCancel {
public:
    bool Cancelled() const { return FCancelled.load(); }
    void Cancel() { FCancelled.store(true); }

private:
    std::atomic<bool> FCancelled{false};
};

class TXmlSchemaUpdater {
public:
    // EArgumentNilException without a repository or a server.
    TXmlSchemaUpdater(TXmlSchemaRepository* ARepository, std::shared_ptr<IXmlSchemaServer> AServer,
                      const QByteArray& APublicKey, const QString& AProduct);
    ~TXmlSchemaUpdater(); // cancels: a pending result is dropped
    TXmlSchemaUpdater(const TXmlSchemaUpdater&) = delete;
    TXmlSchemaUpdater& operator=(const TXmlSchemaUpdater&) = delete;

    static std::vector<TXmlSchemaCatalogEntry> ParseCatalog(const QString& AToken, const QByteArray& APublicKey);
    static QStringList KnownKeys(TXmlSchemaRepository& ARepository);
    static TXmlSchemaDownload Download(IXmlSchemaServer& AServer, const QByteArray& APublicKey, const QString& AProduct,
                                       const QStringList& AKnownKeys);
    // Runs Download on the shared thread pool and hands its result to the callback on the main thread.
    static void StartDownload(std::shared_ptr<IXmlSchemaServer> AServer, const QByteArray& APublicKey, const QString& AProduct,
                              const QStringList& AKnownKeys, TXmlSchemaDownloadDoneProc ADone);
    TXmlSchemaUpdateResult Apply(const TXmlSchemaDownload& ADownload);
    TXmlSchemaUpdateResult Update();
    void StartUpdate(TXmlSchemaUpdateDoneProc ADone = {});

private:
    TXmlSchemaRepository* FRepository;
    std::shared_ptr<IXmlSchemaServer> FServer;
    QByteArray FPublicKey;
    QString FProduct;
    std::shared_ptr<TXmlSchemaUpdateCancel> FCancel;
};
