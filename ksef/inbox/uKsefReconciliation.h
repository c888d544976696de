#pragma once
// One month of a company compared between KSeF and the program: the KSeF inbox and its downloads, the
// purchases, the sales invoices with their KSeF state and the VAT register. Read only; every query runs
// only where its tables exist.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "ui/print/uPrintDocument.h"

#include <QList>
#include <QString>

class TDbConnection;
class TDbQuery;

enum class TKsefIssueSeverity { kisvInfo, kisvWarning, kisvError };

enum class TKsefIssueKind {
    kikNotSynced,
    kikPurchaseNotImported,
    kikPurchaseSkipped,
    kikPurchaseToCheck,
    kikPurchaseNotInRegister,
    kikPurchaseAmountDiffers,
    kikPurchaseUnknownKsef,
    kikSaleNotInKsef,
    kikSaleNotImported,
    kikSaleAmountDiffers,
    kikSaleUnknownKsef
};

QString KsefIssueSeverityText(TKsefIssueSeverity AValue);
TKsefIssueSeverity KsefIssueSeverityOf(TKsefIssueKind AKind);
QString KsefIssueKindText(TKsefIssueKind AKind);

struct TKsefReconciliationIssue {
    TKsefIssueKind Kind = TKsefIssueKind::kikNotSynced;
    QString Document;
    QString Counterparty;
    QString KsefNumber;
    bool HasAmounts = false;
    Currency ProgramAmount;
    Currency KsefAmount;
    QString Message;
};

struct TKsefReconciliationResult {
    int Year = 0;
    int Month = 0;
    QString EnvironmentCode; // empty when KSeF is not configured
    TDateTime SyncedTo = 0;  // local time
    QList<TKsefReconciliationIssue> Issues;

    int Count(TKsefIssueSeverity ASeverity) const;
    bool HasErrors() const { return Count(TKsefIssueSeverity::kisvError) > 0; }
    QString Summary() const;
    TPrintDocument ToPrintDocument(const QString& ACompanyName) const;
};

class TKsefReconciliation {
public:
    // Raises EArgumentNilException without a connection.
    TKsefReconciliation(TDbConnection* AConnection, int ACompanyId);

    TKsefReconciliationResult Check(int AYear, int AMonth, bool ABuyerCashMethod);

private:
    bool HasTable(const QString& AName);
    void AddIssue(TKsefIssueKind AKind, const QString& ADocument, const QString& ACounterparty, const QString& AKsefNumber,
                  const QString& AMessage);
    // An issue for every row of ASql (over the company, the environment and the month) whose two gross amounts differ.
    void AddAmountIssues(const QString& ASql, TKsefIssueKind AKind);
    QString ReadEnvironment();
    void CheckSync();
    void CheckPurchases(bool ABuyerCashMethod);
    void CheckSales();
    bool InMonth(TDateTime ALocalDate) const { return ALocalDate >= FFrom && ALocalDate < FTo; }
    void BindCompany(TDbQuery& AQuery) const;

    TDbConnection* FConnection;
    int FCompanyId;
    TKsefReconciliationResult FResult;
    TDateTime FFrom = 0;
    TDateTime FTo = 0;
};
