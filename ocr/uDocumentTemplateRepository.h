#pragma once
// Supplier templates stored one row per company and supplier (table dokument_wzorzec of the archive's
// module "Dokumenty"), on the archive repository's connection. Reads answer empty before the module is
// migrated; writes need the right on DOCUMENTS.

#include "archive/store/uDocumentRepository.h"
#include "ocr/uDocumentTemplate.h"

class TDocumentTemplateRepository {
public:
    // Raises EArgumentNilException without the archive's repository.
    explicit TDocumentTemplateRepository(TDocumentRepository* ARepository);

    QList<TDocumentTemplate> GetTemplates(int32_t ACompanyId);
    bool FindTemplate(int32_t ACompanyId, const QString& ANip, TDocumentTemplate& ATemplate);
    bool FindById(int32_t AId, TDocumentTemplate& ATemplate);
    int TemplateCount(int32_t ACompanyId);
    // Inserts or updates; ATemplate receives the stored values.
    void SaveTemplate(TDocumentTemplate& ATemplate);
    void DeleteTemplate(int32_t AId);

private:
    bool HasTable();
    bool FindOne(const QString& ACondition, const std::function<void(TDbQuery&)>& ABind, TDocumentTemplate& ATemplate);

    TDbConnection* FConnection;
};
