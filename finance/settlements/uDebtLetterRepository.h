#pragma once
// The register of a company's payment demands and interest notes: numbers per kind and year, the letters as
// issued with their invoices and the printout kept as ASCII JSON for printing again, cancelling, and what
// interest notes already charged for each invoice.

#include "finance/settlements/uDebtCollection.h"
#include "platform/rtl/Exception.h"
#include "ui/print/uPrintDocument.h"

#include <QHash>
#include <QList>
#include <memory>

class TDbConnection;

ARDENO_DECLARE_EXCEPTION(EDebtLetterRegisterError, Exception);

struct TDebtLetterRecord {
    int Id = 0;
    TDebtLetterKind Kind = TDebtLetterKind::dlkPaymentDemand;
    QString Number;
    int Year = 0;
    int Sequence = 0;
    TDateTime DocumentDate = 0;
    TDateTime InterestDate = 0;
    TDateTime PaymentDeadline = 0;
    QString DebtorName;
    QString DebtorTaxId;
    int ContractorId = 0;
    QString CurrencyCode;
    Currency Outstanding;
    Currency Interest;
    Currency Compensation;
    bool Cancelled = false;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
};

struct TDebtNotedInvoice {
    int InvoiceId = 0;
    TDateTime NotedUntil = 0;
    bool CompensationCharged = false;
};
using TDebtNotedInvoices = QHash<int, TDebtNotedInvoice>;

class TDebtLetterRepository {
public:
    // EArgumentNilException without a connection; EDebtLetterRegisterError for a company id below 1.
    TDebtLetterRepository(TDbConnection* AConnection, int ACompanyId);

    TDbConnection* Connection() const { return FConnection; }
    int CompanyId() const { return FCompanyId; }

    static int KindCode(TDebtLetterKind AKind);
    static QString Prefix(TDebtLetterKind AKind);

    void CreateSchema();
    QString NextNumber(TDebtLetterKind AKind, int AYear);
    // Needs "dodawanie" or "edycja" on "SETTLEMENTS".
    int Save(const TDebtLetter& ALetter, const QString& AUser);
    QList<TDebtLetterRecord> List();
    TPrintDocument LoadDocument(int AId);
    // Needs "edycja" on "SETTLEMENTS".
    void Cancel(int AId, const QString& AUser);
    std::unique_ptr<TDebtNotedInvoices> NotedInvoices();

    static QString DocumentToJson(const TPrintDocument& ADocument);
    // Refuses a text that does not hold every key with its type, or a row whose cells differ from the columns.
    static TPrintDocument DocumentFromJson(const QString& AJson);

private:
    int NextSequence(TDebtLetterKind AKind, int AYear);

    TDbConnection* FConnection;
    int FCompanyId;
};

bool RegisterDebtLetterMigrations();
