#pragma once
// Daily fiscal reports, their rate lines, receipts and register cards as typed in from the printouts, with
// their checks and the gaps in the report numbering. No database code and no state.

#include "invoices/model/uInvoice.h"
#include "invoices/model/uInvoiceValidator.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EFiscalError, Exception);

class EFiscalValidation : public EFiscalError {
public:
    // The message is the caption, CR LF, then the messages of the errors only, joined by CR LF.
    explicit EFiscalValidation(const TInvoiceIssues& AIssues);
    const TInvoiceIssues& Issues() const noexcept { return FIssues; }

private:
    TInvoiceIssues FIssues;
};

// A report number that does not grow with the sale day: kept apart so a caller can tell it from the rest.
ARDENO_DECLARE_EXCEPTION(EFiscalNumberingError, EFiscalError);

struct TFiscalRateTotal {
    QString VatRate;
    QString PtuLetter;
    Currency Gross;
    Currency Vat;

    Currency Net() const { return Gross - Vat; }
    // The tax contained in the gross amount at the rate's percentage; 0 for a rate without one.
    Currency ExpectedVat() const;
};
using TFiscalRateTotals = QList<TFiscalRateTotal>;

struct TFiscalDailyReport {
    int Id = 0;
    int CompanyId = 0;
    int ReportNo = 0;
    TDateTime SaleDate = 0;
    QString DeviceNo;
    QString DeviceRegistrationNo;
    int ReceiptCount = 0;
    int CancelledCount = 0;
    Currency CancelledGross;
    TFiscalRateTotals Rates;
    QString Notes;
    bool Draft = false;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    Currency GrossTotal() const;
    Currency VatTotal() const;
    Currency NetTotal() const { return GrossTotal() - VatTotal(); }
    // The rate lines as the VAT register takes them: net and tax per category, categories in order.
    TInvoiceSummary VatSummary() const;
};
using TFiscalDailyReports = QList<TFiscalDailyReport>;

struct TFiscalReceipt {
    int Id = 0;
    int CompanyId = 0;
    int ReportId = 0;
    int InvoiceId = 0;
    QString ReceiptNo;
    TDateTime SaleDate = 0;
    QString DeviceNo;
    Currency Gross;
    QString BuyerNip;
    QString Notes;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    int Version = 0;

    // A receipt with the buyer's NIP up to 450.00 counts as a simplified invoice until the end of 2026.
    bool IsSimplifiedInvoice() const;
};
using TFiscalReceipts = QList<TFiscalReceipt>;

struct TFiscalDevice {
    int Id = 0;
    int CompanyId = 0;
    QString DeviceNo;
    QString RegistrationNo;
    QString Name;
    TDateTime ActiveFrom = 0;
    TDateTime ActiveTo = 0;
    int LastReportBefore = 0;
    QString Notes;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    bool IsActiveOn(TDateTime ADate) const;
    QString DisplayText() const;
};
using TFiscalDevices = QList<TFiscalDevice>;

struct TFiscalNumberGap {
    QString DeviceNo;
    int FromNo = 0;
    int ToNo = 0;

    int Count() const { return ToNo - FromNo + 1 > 0 ? ToNo - FromNo + 1 : 0; }
    QString Text() const;
};
using TFiscalNumberGaps = QList<TFiscalNumberGap>;

bool IsFiscalDeviceNo(const QString& S);
bool IsTenDigitNip(const QString& S);

TFiscalRateTotal MakeFiscalRateTotal(const QString& AVatRate, Currency AGross, Currency AVat,
                                     const QString& APtuLetter = QString());
int IndexOfFiscalRate(const TFiscalRateTotals& ARates, const QString& ACode);
Currency FiscalReceiptsGross(const TFiscalReceipts& AReceipts);
int IndexOfFiscalDeviceId(const TFiscalDevices& ADevices, int AId);
int IndexOfFiscalDeviceNo(const TFiscalDevices& ADevices, const QString& ADeviceNo);
TFiscalDevices FiscalDevicesActiveOn(const TFiscalDevices& ADevices, TDateTime ADate);
// The registers a document of a day may name: the active ones, then the wanted one when it is not among
// them (inactive that day: its text gets AInactiveSuffix; unknown: kept by its number), so a stored
// document never loses its register.
struct TFiscalDeviceChoice
{
    TFiscalDevices Devices;
    QStringList Texts;
    QString WantedNo;
};
TFiscalDeviceChoice FiscalDeviceChoiceOn(const TFiscalDevices& AAll, TDateTime ADay, const QString& AWantedNo,
                                         const QString& AInactiveSuffix);
TFiscalNumberGap MakeFiscalNumberGap(const QString& ADeviceNo, int AFromNo, int AToNo);
// The number to suggest for the next report; 0 for none.
int NextFiscalReportNo(int AMaxNo, int ALastBefore);

TInvoiceIssues ValidateFiscalReport(const TFiscalDailyReport& AReport);
TInvoiceIssues ValidateFiscalReceipt(const TFiscalReceipt& AReceipt);
// The message of the first rule the card breaks; empty for a valid card.
QString FiscalDeviceError(const TFiscalDevice& ADevice);

// Runs missing between the first number (or the one after ALastBefore) and the highest number.
TFiscalNumberGaps FiscalNumberGaps(const QString& ADeviceNo, const QList<int>& ANumbers, int ALastBefore);
int FiscalGapsMissingCount(const TFiscalNumberGaps& AGaps);
TFiscalNumberGaps FiscalGapsOfDevice(const TFiscalNumberGaps& AGaps, const QString& ADeviceNo);
QStringList FiscalGapDevices(const TFiscalNumberGaps& AGaps);
QString FiscalGapsText(const TFiscalNumberGaps& AGaps, int AMaxItems);
QString FiscalDeviceGapsMessage(const TFiscalNumberGaps& AGaps, const QString& ADeviceNo);
QString FiscalGapsSummary(const TFiscalNumberGaps& AGaps);
