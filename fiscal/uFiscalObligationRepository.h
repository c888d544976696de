#pragma once
// The cash-register obligation of one company: its settings stored in the obligation tables of "Kasa", the
// sales of a period gathered from the issued invoices, the final daily reports and any other registered sale
// source, and the summary of a year. Also the two notices shown outside the obligation window.

#include "fiscal/uFiscalObligation.h"

#include "db/uCompany.h"
#include "platform/rtl/Exception.h"

#include <functional>

class TDbConnection;
class TDbQuery;

ARDENO_DECLARE_EXCEPTION(EFiscalObligationError, Exception);

// The sales of a company from another part of the program, the days AFrom to ATo.
using TFiscalObligationSourceFunc =
    std::function<TFiscalObligationSales(TDbConnection& AConnection, int ACompanyId, TDateTime AFrom, TDateTime ATo)>;

// A name compared without regard to case replaces its entry.
void RegisterFiscalObligationSource(const QString& AName, TFiscalObligationSourceFunc AFunc);
void UnregisterFiscalObligationSource(const QString& AName);

// The statutory yearly limit of the turnover exemption (indicator VAT_KASA_ZWOLNIENIE on 1 January of the
// year). The program sets it from the session's indicators; without it, or when it gives no value above 0,
// the built-in value of the indicator is taken.
using TFiscalYearlyLimitFunc = std::function<Currency(int AYear)>;
void SetFiscalYearlyLimitProvider(TFiscalYearlyLimitFunc AProvider);
void ClearFiscalYearlyLimitProvider();
Currency FiscalYearlyLimitOf(int AYear);

class TFiscalObligationRepository {
public:
    TFiscalObligationRepository(TDbConnection* AConnection, const TCompany& ACompany);
    TFiscalObligationRepository(const TFiscalObligationRepository&) = delete;
    TFiscalObligationRepository& operator=(const TFiscalObligationRepository&) = delete;

    TDbConnection& Connection() const { return *FConnection; }
    const TCompany& Company() const { return FCompany; }

    bool SchemaExists();
    void CreateSchema();

    TFiscalObligationSettings LoadSettings();
    // Raises EFiscalObligationError without the add or edit right on FISCAL, or for an invalid setting,
    // before anything is written; the tables are written in one transaction.
    void SaveSettings(TFiscalObligationSettings& ASettings, const QString& AUser);

    TFiscalObligationSales ReadSales(TDateTime AFrom, TDateTime ATo, const TFiscalObligationSettings& ASettings,
                                     TFiscalNotes& AWarnings);
    TDateTime DeviceFrom(TDateTime ADate);
    TFiscalFarmers BuyersWithNip(int AYear, const TFiscalObligationSettings& ASettings);
    TFiscalObligationSummary Summary(int AYear, TDateTime AToday);
    bool InvoiceSale(int AInvoiceId, TFiscalObligationSale& ASale);

    // How many statements the reads ran since the repository was made (for the benchmark).
    int StatementCount() const { return FStatements; }

private:
    void ReadInvoices(TDateTime AFrom, TDateTime ATo, int AInvoiceId, const TFiscalObligationSettings& ASettings,
                      TFiscalObligationSales& ASales, TFiscalNotes& AWarnings);
    void ReadFiscalReports(TDateTime AFrom, TDateTime ATo, TFiscalObligationSales& ASales);
    void ReadOtherFiscalSales(TDateTime AFrom, TDateTime ATo, TFiscalObligationSales& ASales, TFiscalNotes& AWarnings);
    void Count() { ++FStatements; }

    TDbConnection* FConnection = nullptr;
    TCompany FCompany;
    int FStatements = 0;
};

// The reminder after sign-in and a change of company: empty unless the obligation tables exist and the
// summary of AToday's year calls for it.
QString FiscalObligationNotice(TDbConnection& AConnection, const TCompany& ACompany, TDateTime AToday);
// The warning after an invoice was issued: empty when the invoice brings nothing to record on a register.
QString FiscalObligationInvoiceWarning(TDbConnection& AConnection, const TCompany& ACompany, int AInvoiceId,
                                       TDateTime AToday);
