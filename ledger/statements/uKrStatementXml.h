#pragma once
// The e-statement file of a financial statement: the input gathered from the store, the completeness
// check, the writer of the official structures in złoty or thousands, and the reader of last year's file
// whose amounts become the comparatives of a working statement.

#include "db/uCompanyRepository.h"
#include "ledger/statements/uKrStatement.h"

#include <functional>

class TKrStatementRepository;

// Bytes read into ABuffer, at most ASize; 0 at the end.
using TKrStatementReadProc = std::function<qint64(char* ABuffer, qint64 ASize)>;

// Everything the writer and the printout read, copied so that neither touches the database.
struct TKrStatementXmlInput {
    TKrStatement Statement;
    TKrYear Year;
    TCompany Company;
    TKrCompanyData CompanyData;
    TKrStatementTexts Texts;
    TKrStatementNotes Notes;
    TKrStatementLines Balance;
    TKrStatementLines Income;
    // Zero means today.
    TDateTime PreparedAt = 0;
    TKrStatementOptions Options;
    TKrStatementLines CashFlow;
    TKrStatementLines Equity;
    TKrStatementLines Tax;
};

struct TKrStatementImportItem {
    TKrStatementPart Part = kspBalance;
    QString Element;
    // In złoty: a file in thousands is multiplied by 1000.
    Currency Current;
    Currency Previous;
};
using TKrStatementImportItems = QList<TKrStatementImportItem>;

struct TKrStatementImport {
    TKrStatementStructure Structure = kssMicro;
    TKrStatementPart IncomePart = kspIncome;
    QString ReportCode;
    bool InThousands = false;
    TDateTime PeriodFrom = 0;
    TDateTime PeriodTo = 0;
    TKrStatementImportItems Items;
    // Amounts and dates present in the file but not readable as such; each was taken as 0.
    int Unreadable = 0;
};

struct TKrStatementComparativeReport {
    int Imported = 0;
    QStringList Unmatched;
    QStringList Warnings;
};

class TKrStatementXml {
public:
    static TKrStatementXmlInput LoadInput(TKrStatementRepository& AStore, const TKrStatement& AStatement,
                                          TDateTime APreparedAt);
    // Captions of what is missing or invalid, in the order of the check; empty when the file can be written.
    static QStringList MissingData(const TKrStatementXmlInput& AInput);
    // Raises EKrStatementError while MissingData is not empty.
    static QString Build(const TKrStatementXmlInput& AInput);

    static TKrStatementImport Read(const QString& AXml);
    // The same over a file handed over piece by piece, node after node, with no tree of it held: checked as
    // UTF-8 on the way, its byte-order mark and XML declaration left out. What ARead raises passes through.
    static TKrStatementImport Read(const TKrStatementReadProc& ARead);
    // Raises EKrStatementError when nothing matches; then nothing is stored.
    static TKrStatementComparativeReport ApplyComparative(TKrStatementRepository& AStore, const TKrStatement& AStatement,
                                                          const TKrStatementImport& AImport, const QString& AUser);
};

// The fixed namespaces of the common data structures and of the other unit's structures.
QString KrStatementDtsfNamespace();
QString KrStatementJinNamespace();
// The text without a leading byte-order mark and without its XML declaration.
QString KrStatementXmlWithoutDeclaration(const QString& AXml);
