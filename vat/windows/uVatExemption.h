/*
 * Declares the data and steps behind the exemption limit: documents are grouped into days, and
 * days into the summary of a year. TVatExemptionReader fetches the data, and TVatExemptionRules
 * holds the decisions as static functions that need no connection. The summary is a plain value
 * that can be shown or printed later without the reader.
 */
#pragma once
// The art. 113 exemption limit of a year with the daily sales register (art. 109 ust. 1), worked out from the
// invoices issued, the daily fiscal reports and the opening sales; nothing here is stored.

#include "db/uCompany.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "ui/print/uPrintDocument.h"
#include "vat/register/uVatSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

class TDbConnection;

// The source decides a document's column in the register and its place within a day.
enum class TVatExemptionSource : std::uint8_t { vesInvoice, vesFiscalReport, vesOpening };

// One item of the register, with amounts in zł net of what its summary lines put on either side of
// the limit.
struct TVatExemptionDocument {
    TVatExemptionSource Source = TVatExemptionSource::vesInvoice;
    // Zero for opening sales, which have no record of their own.
    qint32 Id = 0;
    // The day on which the sale counts, not always the issue date.
    TDateTime Date = 0;
    QString Number;
    QString Counterparty;
    Currency Counted;
    Currency Excluded;
    // Why Excluded was left out; several reasons are joined by "; ".
    QString Reason;

    static TVatExemptionDocument Make(TVatExemptionSource ASource, qint32 AId, TDateTime ADate, const QString& ANumber,
                                      const QString& ACounterparty, Currency ACounted, Currency AExcluded, const QString& AReason);
};

struct TVatExemptionDay {
    TDateTime Date = 0;
    Currency Invoices;
    Currency Fiscal;
    Currency Excluded;
    // Counted sales from the start of the year to the end of this day.
    Currency Cumulative;
    qint32 Documents = 0;

    Currency Total() const { return Invoices + Fiscal; }
};

struct TVatExemptionSummary {
    qint32 Year = 0;
    // True if the exemption covered any day of the year.
    bool Exempt = false;
    Currency BaseLimit;
    Currency Limit;
    // Set only when the limit is proportional.
    TDateTime StartDate = 0;
    QList<TVatExemptionDocument> Documents;
    QList<TVatExemptionDay> Days;
    Currency Total;
    Currency Excluded;
    // The first day the running total went above the limit, or 0.
    TDateTime ExceededOn = 0;
    QStringList Warnings;

    bool HasLimit() const { return Limit > Currency(); }
    double Percent() const;
    // Negative once the total is above the limit.
    Currency Remaining() const { return Limit - Total; }
    QString StatusText() const;
    bool NeedsReminder() const;
    QString ReminderText() const;
    QString LimitText() const;
    TPrintDocument ToPrintDocument(const QString& ACompanyName) const;
};

struct TVatStatusProfile {
    bool HasSettings = false;
    bool EverActive = false;
    bool EverExempt = false;

    // Without any settings the registers stay visible.
    bool ShowsVatRegisters() const { return !HasSettings || EverActive; }
};

struct TVatExemptionRules {
    static TVatExemptionSummary Build(int AYear, bool AExempt, Currency ALimit, TDateTime AStartDate,
                                      QList<TVatExemptionDocument> ADocuments);
    static Currency ProportionalLimit(Currency ALimit, int AYear, TDateTime AStartDate);
    static bool IsArt43Basis(const QString& ABasis);
    static QString ExclusionReason(const QString& ACategory, const QString& ABasis);
    static TInvoiceVatDefaults InvoiceDefaults(bool AExempt, TExemptionBasis ALastKind, const QString& ALastText, TDateTime AStartDate,
                                               TDateTime ADate);
    static TVatStatusProfile Profile(const TVatSettingsList& AVersions);
    static bool IsExemptAt(const TVatSettingsList& AVersions, TDateTime ADate);
    static bool IsExemptInYear(const TVatSettingsList& AVersions, int AYear);
};

class TVatExemptionReader {
public:
    TVatExemptionReader(TDbConnection* AConnection, const TCompany& ACompany);

    TVatSettingsList VatSettings();
    TVatStatusProfile Profile();
    bool IsExemptAt(TDateTime ADate);
    TVatExemptionSummary Summary(int AYear);
    bool Monitor(TDateTime AToday, TVatExemptionSummary& ASummary);
    // A date below 1 means today.
    TInvoiceVatDefaults InvoiceDefaults(TDateTime ADate);

private:
    TVatSettingsList ReadVersions(int AYear, Currency* ALimit);
    void ReadInvoices(int AYear, TDateTime ATransition, QList<TVatExemptionDocument>& ADocuments, QStringList& AWarnings);
    void ReadFiscalReports(int AYear, QList<TVatExemptionDocument>& ADocuments);

    // Not deleted here, so it must outlive the reader.
    TDbConnection* FConnection;
    TCompany FCompany;
};
