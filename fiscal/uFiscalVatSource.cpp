/*
 * Supplies the VAT side with a company's daily reports for a date range, through a function that
 * registration installs and unregistration clears. Each call builds a repository on the caller's
 * connection, reads the reports and copies them into the VAT side's own type, so nothing is kept
 * here between calls.
 */
#include "fiscal/uFiscalVatSource.h"

#include "fiscal/uFiscalRepository.h"

#include "db/uDbMigrations.h"
#include "vat/register/uVatFiscalReportSource.h"

namespace {

TVatFiscalReports FiscalReportsForVat(TDbConnection& AConnection, qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    TVatFiscalReports result;
    // A database that never had the fiscal module has no reports; reading creates no tables.
    if (!TableExists(AConnection, QStringLiteral("raport_dobowy")))
        return result;
    TFiscalRepository repository(&AConnection, ACompanyId);
    for (const TFiscalDailyReport& report : repository.GetReports(AFrom, ATo)) {
        TVatFiscalReport item;
        item.Id = report.Id;
        item.ReportNo = report.ReportNo;
        item.SaleDate = report.SaleDate;
        item.DeviceNo = report.DeviceNo;
        // Totals go over per report, so two reports of one day stay two items.
        item.VatSummary = report.VatSummary();
        result.push_back(item);
    }
    return result;
}

}  // namespace

void RegisterFiscalVatSource()
{
    SetVatFiscalReportSource(FiscalReportsForVat);
}

void UnregisterFiscalVatSource()
{
    ClearVatFiscalReportSource();
}
