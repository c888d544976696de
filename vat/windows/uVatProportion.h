#pragma once
// The yearly deduction proportion of a company (art. 90): the preliminary percent used during the year,
// the final one worked out from the year's turnover, and the rules between them.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <cstdint>

enum class TVatProportionBasis : std::uint8_t { vpbPreviousYear, vpbEstimate };

QString VatProportionBasisText(TVatProportionBasis ABasis);
int VatProportionBasisToDb(TVatProportionBasis ABasis);
// 2 is the estimate; every other code is the previous year's turnover.
TVatProportionBasis VatProportionBasisFromDb(int ACode);

struct TVatProportionYear {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 Year = 0;
    qint32 PreliminaryPercent = 0;
    TVatProportionBasis Basis = TVatProportionBasis::vpbPreviousYear;
    // -1: not yet determined.
    qint32 FinalPercent = 0;
    Currency TaxableTurnover;
    Currency ExemptTurnover;
    QString Notes;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;

    static TVatProportionYear Make(qint32 ACompanyId, qint32 AYear);
    bool HasFinal() const { return FinalPercent >= 0; }
    int TurnoverPercent() const;
    // Empty, or the first error message.
    QString Validate() const;
};

// Art. 90 ust. 4: the taxable share of the turnover rounded up to a whole percent; -1 when it cannot be
// computed (no positive total, or a negative amount).
int VatProportionPercent(Currency ATaxable, Currency AExempt);
// Art. 90 ust. 10: what the user may choose instead of 99 or 1; empty otherwise.
QString VatProportionThresholdHint(int APercent);
