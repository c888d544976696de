#pragma once
// What the register reads of the fiscal cash registers: the company's final daily reports of some days with
// their VAT summary. The fiscal module stands above the register and registers its source from its wiring;
// without one the register knows no reports.

#include "invoices/model/uInvoice.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <functional>
#include <vector>

class TDbConnection;

struct TVatFiscalReport {
    int Id = 0;
    int ReportNo = 0;
    TDateTime SaleDate = 0;
    // The register's unique number.
    QString DeviceNo;
    // The rate totals as summary rows, categories in order.
    TInvoiceSummary VatSummary;
};
using TVatFiscalReports = std::vector<TVatFiscalReport>;

// The company's final reports (no drafts) whose sale day lies from the start of AFrom to the end of ATo,
// ordered by sale day, register number and report number. The source makes sure its tables exist.
using TVatFiscalReportSource =
    std::function<TVatFiscalReports(TDbConnection& AConnection, qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)>;

void SetVatFiscalReportSource(TVatFiscalReportSource ASource);
void ClearVatFiscalReportSource();
// Empty while no fiscal module is linked.
TVatFiscalReportSource VatFiscalReportSource();
