#include "ledger/statements/uKrStatementValidator.h"

#include "ledger/statements/uKrStatementXml.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

namespace {
TXmlSchemaRepository* GStatementSchemas = nullptr;
}

TXmlSchemaRepository* KrStatementSchemaRepository()
{
    return GStatementSchemas;
}

void SetKrStatementSchemaRepository(TXmlSchemaRepository* ARepository)
{
    GStatementSchemas = ARepository;
}

QString TKrStatementValidator::Validate(const QString& AXml, const TKrStatementSchema& ASchema) const
{
    try {
        return TXmlSchemaValidator::ValidateFile(KrStatementXmlWithoutDeclaration(AXml), ASchema.SchemaFile,
                                                 GStatementSchemas, QString(), false)
            .Error;
    } catch (const Exception& e) {
        // A store that cannot be read is a problem of the check, reported like the others.
        return e.Message();
    }
}
