#pragma once
// The company's labour costs as the CIT payroll rule needs them: the month each is due for, its deadline and
// whether and when it was paid. The source that reads payroll lists, bills and contributions lives with the
// ledger links (it knows the payroll module); here are the neutral record, its source interface and the
// adapter that turns the records into the payroll provider's items.

#include "ledger/cit/uKrCitProviderBase.h"

enum class TKrLaborCostKind { klcWages, klcContractWages, klcPayerContributions, klcPpkEmployer };
using enum TKrLaborCostKind;

struct TKrLaborCost {
    TKrLaborCostKind Kind = klcWages;
    TKrSourceKind Source = kskPayroll;
    qint32 SourceId = 0;        // list or bill id; year x 100 + month for contributions
    QString Number;             // "DRA 03/2025" for contributions
    qint32 PersonId = 0;        // bills only
    QString PersonName;         // bills only
    int Year = 0;               // the month the cost is due for
    int Month = 0;
    TDateTime DueDate = 0;
    bool PaymentKnown = false;  // whether it is known that the cost was paid or not
    TDateTime PaidDate = 0;     // 0 = not paid
    Currency Amount;
    Currency PaidAmount;        // the part paid on PaidDate
    QString Description;

    QString KindText() const;
    bool IsWages() const { return Kind == klcWages || Kind == klcContractWages; }
    // The last day of Year/Month; 0 for a year below 1900 or a month outside 1..12.
    TDateTime MonthEnd() const;
};
using TKrLaborCosts = QList<TKrLaborCost>;

class IKrLaborCostSource {
public:
    virtual ~IKrLaborCostSource() = default;
    virtual TKrLaborCosts GetLaborCosts(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) = 0;
};

class TKrCitLaborCostPayrollSource : public IKrCitPayrollSource {
public:
    // Raises EArgumentNilException without a source.
    explicit TKrCitLaborCostPayrollSource(std::shared_ptr<IKrLaborCostSource> ASource);
    // The costs from the first day of the month twelve months before ADateFrom, so that last year's costs
    // paid late inside the range are seen.
    TKrCitPayrollItems GetPayrollItems(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo) override;
    // Nothing unless the payment is known, the deadline and month set and the amount above 0; a partly paid
    // cost gives a paid and an unpaid item.
    static TKrCitPayrollItems ItemsOf(const TKrLaborCost& ACost);

private:
    std::shared_ptr<IKrLaborCostSource> FSource;
};
