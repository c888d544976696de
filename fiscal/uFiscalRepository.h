#pragma once
// Storage of one company's daily reports with their rate lines, receipts and register cards (module "Kasa").
// No version column: the later save wins, and the unique constraints stop two stores of one number.

#include "fiscal/uFiscalReport.h"

#include <functional>

class TDbConnection;
class TDbQuery;
class TDbRow;

class TFiscalRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    TFiscalRepository(TDbConnection* AConnection, int ACompanyId);
    TFiscalRepository(const TFiscalRepository&) = delete;
    TFiscalRepository& operator=(const TFiscalRepository&) = delete;

    // The connection the repository works on; a caller joins its writes to one transaction there.
    TDbConnection& Connection() const { return *FConnection; }
    bool SchemaExists();
    // The invoice tables first (receipts refer to invoices), then the steps of "Kasa" still to run.
    void CreateSchema();

    // Daily reports.
    bool FindReport(int AId, TFiscalDailyReport& AReport);
    TFiscalDailyReport LoadReport(int AId);
    // Final reports only, of the days AFrom to ATo; what books or declares sales reads these.
    TFiscalDailyReports GetReports(TDateTime AFrom, TDateTime ATo);
    TFiscalDailyReports GetReportList(TDateTime AFrom, TDateTime ATo);
    void SaveReport(TFiscalDailyReport& AReport, const QString& AUser);
    void DeleteReport(int AId);
    bool KeepsNumber(const TFiscalDailyReport& AReport, bool AWithDate);
    QString NumberingError(const TFiscalDailyReport& AReport);
    QString NumberingWarning(const TFiscalDailyReport& AReport);
    int NextReportNo(const QString& ADeviceNo);
    TFiscalNumberGaps SequenceGaps(const TFiscalDailyReport& AReport);
    TFiscalNumberGaps NumberingGaps();

    // Register cards.
    TFiscalDevices GetDevices();
    bool FindDevice(int AId, TFiscalDevice& ADevice);
    bool FindDeviceByNo(const QString& ADeviceNo, TFiscalDevice& ADevice);
    TFiscalDevices ActiveDevices(TDateTime ADate);
    void SaveDevice(TFiscalDevice& ADevice);
    void DeleteDevice(int AId);

    // Receipts, ordered by sale day, register and number.
    bool FindReceipt(int AId, TFiscalReceipt& AReceipt);
    TFiscalReceipts GetReceipts(TDateTime AFrom, TDateTime ATo);
    TFiscalReceipts GetReportReceipts(int AReportId);
    TFiscalReceipts GetInvoiceReceipts(int AInvoiceId);
    void SaveReceipt(TFiscalReceipt& AReceipt, const QString& AUser);
    void DeleteReceipt(int AId);
    void LinkReceiptToInvoice(int AReceiptId, int AInvoiceId);
    void UnlinkReceipt(int AReceiptId);

private:
    using TBind = std::function<void(TDbQuery&)>;

    int InsertRow(const QString& ATable, const QString& AColumns, const TBind& ASetParams);
    void InTransaction(const std::function<void()>& ABody);

    TFiscalDailyReports QueryReports(TDateTime AFrom, TDateTime ATo, bool AWithDrafts);
    void LoadRates(TDbQuery& ARates, TFiscalDailyReport& AReport);
    TFiscalDailyReports OtherDeviceReports(const QString& ADeviceNo, int AExcludeId);
    int LastReportBeforeOf(const QString& ADeviceNo);
    QString DuplicateNumberError(const TFiscalDailyReport& AReport);
    QString OrderConflict(const TFiscalDailyReport& AReport);
    QString ChangedOrderError(const TFiscalDailyReport& AReport);
    int DeviceReportCount(const QString& ADeviceNo);

    TFiscalReceipts QueryReceipts(const QString& ACondition, const TBind& ASetParams);
    void InvoiceInfo(int AInvoiceId, int& AState, bool& AReceiptInvoice, QString& ANumber);

    TDbConnection* FConnection = nullptr;
    int FCompanyId = 0;
    bool FIsSqlServer = false;
};
