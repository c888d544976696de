#pragma once
// The final daily reports of the fiscal registers in the books: one document per report with a line per VAT
// rate and the cash desk that receives the day's takings. Reads the fiscal store only.

#include "fiscal/uFiscalReport.h"
#include "ledger/posting/uKrSourceSettings.h"
#include "ledger/posting/uKrSources.h"

class TDbConnection;

// The desk of the register's own entry (desk above 0), else of the entry for every register, else 0.
qint32 CashDeskForDevice(const TKrFiscalCashDesks& ADesks, const QString& ADeviceNo);

class TKrFiscalReportSource : public IKrDocumentSource {
public:
    // EArgumentNilException without a connection (not owned); an empty category gives "TOWARY".
    TKrFiscalReportSource(TDbConnection* AConnection, const QString& ACategory);

    TKrSourceKind Kind() override { return kskFiscalReport; }
    QString Caption() override { return QStringLiteral("Raporty dobowe z kas fiskalnych"); }
    TKrSourceDocuments GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;

    void SetDesks(const TKrFiscalCashDesks& ADesks) { FDesks = ADesks; }
    const QString& Category() const { return FCategory; }

    static TKrSourceDocument FromReport(const TFiscalDailyReport& AReport, const QString& ACategory, qint32 ACashDeskId,
                                        const QString& AHint);
    static QString MissingDeskHint(const QString& ADeviceNo);
    // Any desk of the company, active or not; none without the cash tables.
    bool HasCashDesks(qint32 ACompanyId);

private:
    TDbConnection* FConnection;
    QString FCategory;
    TKrFiscalCashDesks FDesks;
};
