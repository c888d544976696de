#pragma once
// The archive's storage: documents (dokument), their recognised text (dokument_tekst), the shared folder
// (dokument_ustawienie) and the lines corrected by hand. The migration module "Dokumenty" also creates the
// supplier-template table. The files themselves are the file store's.

#include "archive/store/uDocument.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "users/uUsers.h"

#include <functional>

#include <memory>

class TDocumentRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);
    // Raises EArgumentNilException without a connection, EDocumentError for another provider.
    explicit TDocumentRepository(TDbConnection* AConnection);

    TDbConnection& Connection() const { return *FConnection; }
    TCompanyRepository& Companies() const { return *FCompanies; }

    bool SchemaExists();
    // The company tables, then module "Dokumenty"; raises EDocumentError with the migrator's text.
    void CreateSchema();

    QString GetFolder();
    void SetFolder(const QString& AFolder, const QString& AUser);

    // Newest added first; the dates filter the day of adding.
    TArchiveDocuments GetDocuments(const TDocumentFilter& AFilter);
    TArchiveDocuments GetAllDocuments();
    bool FindDocument(qint32 AId, TArchiveDocument& ADocument);
    bool FindBySha256(qint32 ACompanyId, const QString& ASha256, TArchiveDocument& ADocument);
    bool FindByLink(qint32 ACompanyId, const QString& ALinkKind, qint32 ALinkId, TArchiveDocument& ADocument);
    int DocumentCount(qint32 ACompanyId);
    // Some row of any company other than AExceptId names this file ("\\" read as "/").
    bool RelativePathInUse(const QString& ARelativePath, qint32 AExceptId);
    // Inserts or updates the normalised document; ADocument receives it as stored.
    void SaveDocument(TArchiveDocument& ADocument);
    void DeleteDocument(qint32 AId);
    void SetRelativePath(qint32 AId, const QString& ARelativePath);
    void SaveRecognition(const TDocumentRecognition& ARecognition);
    bool FindRecognition(qint32 ADocumentId, TDocumentRecognition& ARecognition);
    bool FindLines(qint32 ADocumentId, QString& AText);
    void SaveLines(qint32 ADocumentId, const QString& AText, const QString& AUser);

private:
    TArchiveDocuments ReadDocuments(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind);
    TDbConnection* FConnection;
    std::unique_ptr<TCompanyRepository> FCompanies;
};

// The session user as stored now must hold ARight on the archive (DOCUMENTS); nobody signed in holds none.
void RequireDocumentRight(TUserPermission ARight);

// Registers module "Dokumenty" (six steps) with the global migrator, once.
bool RegisterDocumentMigrations();
