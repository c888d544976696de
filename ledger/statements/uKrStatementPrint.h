#pragma once
// The printed financial statement: the introduction, the parts the statement makes and the additional
// information as a tabular print document.

#include "ledger/statements/uKrStatementXml.h"
#include "ui/print/uPrintDocument.h"

class TKrStatementPrint {
public:
    static TPrintDocument Document(const TKrStatementXmlInput& AInput);
};
