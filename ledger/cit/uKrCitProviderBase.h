#pragma once
// What the seven automatic CIT adjustment providers share: the abstract base with the only text formats
// used inside their descriptions, payment lists, the helpers that build and add adjustments, and the source
// interfaces with their item records through which each provider reads its module (the adapters that
// implement them live with the ledger links).

#include "ledger/cit/uKrCit.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <memory>

// ---- Payments ----

struct TKrCitPayment {
    TDateTime Date = 0;
    Currency Amount;
};
using TKrCitPayments = QList<TKrCitPayment>;

void AddCitPayment(TKrCitPayments& APayments, TDateTime ADate, Currency AAmount);
// Payments whose day is on or before the day of ADay, negative amounts as they are.
Currency CitPaidUpTo(const TKrCitPayments& APayments, TDateTime ADay);
// By day ascending; payments of one day keep their order.
TKrCitPayments SortedCitPayments(const TKrCitPayments& APayments);

// ---- Adjustments ----

// Company, year and period from the context, the amount rounded to the grosz; origin, provider code, id and
// version are left for the calculation to fill.
TKrCitAdjustment NewCitProviderAdjustment(const TKrCitProviderContext& AContext, TDateTime ADate, TKrCitAdjustmentKind AKind,
                                          Currency AAmount, const QString& ADescription, TKrIncomeSource ASource);
// Appends only when the amount rounded to the grosz is not zero; a negative amount stays negative.
void AddCitProviderAdjustment(TKrCitAdjustments& AResult, const TKrCitProviderContext& AContext, TDateTime ADate,
                              TKrCitAdjustmentKind AKind, Currency AAmount, const QString& ADescription, TKrIncomeSource ASource);

// ---- Base ----

class TKrCitProvider : public IKrCitAdjustmentProvider {
public:
    // The formats of the descriptions, fixed whatever the user's regional settings.
    static QString DateText(TDateTime ADate);   // "yyyy-mm-dd", "-" for a zero date
    static QString MoneyText(Currency AValue);  // "1 234,50": a plain space between groups, decimal comma
    static QString MonthText(TDateTime ADate);  // "03/2025"
    static QString PercentText(double AShare);  // 0.75 gives "75,00%"
};

// What a provider says of itself in the settings: fixed texts and its origin.
struct TKrCitProviderFacts {
    QString Code;
    QString Name;
    TKrCitAdjustmentOrigin Origin;
    QString Description;
};

// A provider reading its module through one source, without which it cannot work.
template <class TSource>
class TKrCitSourceProvider : public TKrCitProvider {
public:
    QString Code() const override { return FFacts.Code; }
    QString Name() const override { return FFacts.Name; }
    TKrCitAdjustmentOrigin Origin() const override { return FFacts.Origin; }
    QString Description() const override { return FFacts.Description; }

protected:
    // Raises EArgumentNilException with AMissingSource without a source.
    TKrCitSourceProvider(std::shared_ptr<TSource> ASource, const QString& AMissingSource, TKrCitProviderFacts AFacts)
        : FSource(std::move(ASource)), FFacts(std::move(AFacts))
    {
        if (!FSource)
            throw EArgumentNilException(AMissingSource);
    }

    std::shared_ptr<TSource> FSource;

private:
    TKrCitProviderFacts FFacts;
};

// ---- Payroll source ----

enum class TKrCitPayrollItemKind { kpiWages, kpiContributions };
using enum TKrCitPayrollItemKind;

struct TKrCitPayrollItem {
    TKrCitPayrollItemKind Kind = kpiWages;
    TDateTime AccrualMonth = 0; // a day of the month the amount is due for; 0 = not set
    TDateTime BookedDate = 0;   // 0 = the last day of AccrualMonth
    TDateTime DueDate = 0;      // 0 = not set
    TDateTime PaidAt = 0;       // 0 = not paid
    Currency Amount;
    QString Description;
    TKrIncomeSource IncomeSource = kisOperating;
};
using TKrCitPayrollItems = QList<TKrCitPayrollItem>;

class IKrCitPayrollSource {
public:
    virtual ~IKrCitPayrollSource() = default;
    // Every amount whose accrual month lies in the range or the twelve months before it, each wholly paid
    // on one day or wholly unpaid.
    virtual TKrCitPayrollItems GetPayrollItems(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
};

// ---- Unpaid invoices source ----

// A cost the invoice reaches the result through later: a tax write-off of the asset bought with it, a tax
// month of the accrual made from it.
struct TKrCitLaterCost {
    TDateTime Date = 0;
    Currency Amount;
    QString Caption;
};
using TKrCitLaterCosts = QList<TKrCitLaterCost>;

struct TKrCitUnpaidInvoice {
    qint32 InvoiceId = 0;
    QString Number;
    QString ContractorName;
    TDateTime IssueDate = 0;
    TDateTime DueDate = 0;
    TDateTime CostDate = 0;
    Currency Gross;
    Currency CostAmount;
    TKrCitPayments Payments;
    TKrIncomeSource IncomeSource = kisOperating;
    TKrCitLaterCosts LaterCosts; // up to the end of the range
};
using TKrCitUnpaidInvoices = QList<TKrCitUnpaidInvoice>;

class IKrCitUnpaidInvoiceSource {
public:
    virtual ~IKrCitUnpaidInvoiceSource() = default;
    // Every cost invoice whose reduction day, or a payment after it, may fall in the range, with all its
    // settlements up to the end of the range.
    virtual TKrCitUnpaidInvoices GetUnpaidInvoices(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
};

// ---- Interest notes source ----

struct TKrCitInterestItem {
    qint32 Id = 0;
    QString Number;
    QString ContractorName;
    bool Received = false; // received: interest the company owes, a cost; issued: a revenue
    TDateTime BookedDate = 0;
    Currency Amount;
    TKrCitPayments Payments;
    TKrIncomeSource IncomeSource = kisOperating;
};
using TKrCitInterestItems = QList<TKrCitInterestItem>;

class IKrCitInterestSource {
public:
    virtual ~IKrCitInterestSource() = default;
    // Notes booked in the range and earlier notes with a payment in it, each with all its payments.
    virtual TKrCitInterestItems GetInterestNotes(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
};

// ---- Depreciation source ----

struct TKrCitDepreciationItem {
    TDateTime Date = 0;
    qint32 AssetId = 0;
    QString AssetName;
    Currency BookAmount;
    Currency TaxAmount;
    Currency Impairment;
    Currency ImpairmentReversal;
    TKrIncomeSource IncomeSource = kisOperating;
};
using TKrCitDepreciationItems = QList<TKrCitDepreciationItem>;

class IKrCitDepreciationSource {
public:
    virtual ~IKrCitDepreciationSource() = default;
    virtual TKrCitDepreciationItems GetDepreciation(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
};

// ---- Accruals source ----

enum class TKrCitAccrualKind { kraCosts, kraRevenues };
using enum TKrCitAccrualKind;

struct TKrCitAccrualItem {
    TDateTime Date = 0;
    qint32 AccrualId = 0;
    QString Name;
    TKrCitAccrualKind Kind = kraCosts;
    Currency BookAmount;
    Currency TaxAmount;
    TKrIncomeSource IncomeSource = kisOperating;
};
using TKrCitAccrualItems = QList<TKrCitAccrualItem>;

class IKrCitAccrualSource {
public:
    virtual ~IKrCitAccrualSource() = default;
    virtual TKrCitAccrualItems GetAccruals(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo, bool AApprovedOnly) = 0;
};

// ---- FX differences source ----

enum class TKrCitFxItemKind { kfiRealized, kfiValuation, kfiReversal };
using enum TKrCitFxItemKind;

struct TKrCitFxItem {
    TKrCitFxItemKind Kind = kfiRealized;
    TDateTime Date = 0;
    qint32 DocumentId = 0;
    QString DocumentNumber;
    QString Description;
    Currency Gain;
    Currency Loss; // as a positive amount
    TKrIncomeSource IncomeSource = kisOperating;
};
using TKrCitFxItems = QList<TKrCitFxItem>;

class IKrCitFxSource {
public:
    virtual ~IKrCitFxSource() = default;
    virtual TKrCitFxItems GetFxDifferences(qint32 ACompanyId, qint32 AYearId, TDateTime ADateTo, bool AApprovedOnly) = 0;
};

// ---- Passenger-car costs source ----

enum class TKrCitVehicleCostKind { kvcOperating, kvcInsurance, kvcLeaseCapital, kvcLeaseInterest, kvcDepreciation };
using enum TKrCitVehicleCostKind;

struct TKrCitVehicleCost {
    TDateTime Date = 0;
    qint32 VehicleId = 0;
    QString VehicleName;
    TKrCitVehicleCostKind Kind = kvcOperating;
    Currency Amount;
    bool MixedUse = false;
    Currency VehicleValue;
    Currency CostLimit; // 0 = none
    QString Description;
    TKrIncomeSource IncomeSource = kisOperating;
};
using TKrCitVehicleCosts = QList<TKrCitVehicleCost>;

class IKrCitVehicleSource {
public:
    virtual ~IKrCitVehicleSource() = default;
    virtual TKrCitVehicleCosts GetVehicleCosts(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
};
