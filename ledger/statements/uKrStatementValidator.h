#pragma once
// The check of an e-statement against the published schema of its structure, in the program's schema
// store that the books context hands over (the built-in set while none is set).

#include "ledger/statements/uKrStatement.h"

class TXmlSchemaRepository;

class TKrStatementValidator {
public:
    TKrStatementValidator() = default;
    // Empty when the text is valid, else the first problem in Polish; never raises.
    QString Validate(const QString& AXml, const TKrStatementSchema& ASchema) const;
};

TXmlSchemaRepository* KrStatementSchemaRepository();
void SetKrStatementSchemaRepository(TXmlSchemaRepository* ARepository);
