/*
 * Converts labour cost records into the items from which TKrCitPayrollProvider works out its
 * corrections. GetPayrollItems moves the start of the range back, asks the injected source for the
 * records and passes each one through ItemsOf, which drops the unusable ones and splits a partly
 * paid one. The items of an accepted record add up to its Amount.
 */
#include "ledger/cit/uKrCitLaborCosts.h"

#include "platform/rtl/Exception.h"

QString TKrLaborCost::KindText() const
{
    switch (Kind) {
    case klcWages: return QStringLiteral("Wynagrodzenia (lista płac)");
    case klcContractWages: return QStringLiteral("Wynagrodzenie z umowy cywilnoprawnej");
    case klcPayerContributions: return QStringLiteral("Składki płatnika (ZUS, FP, FS, FGŚP, FEP)");
    case klcPpkEmployer: return QStringLiteral("Wpłaty PPK pracodawcy");
    }
    return QString();
}

TDateTime TKrLaborCost::MonthEnd() const
{
    // Checked before QDate is built, because an invalid QDate has 0 days in its month.
    if (Year < 1900 || Month < 1 || Month > 12)
        return 0;
    const QDate first(Year, Month, 1);
    return DateTimeFromQDate(QDate(Year, Month, first.daysInMonth()));
}

TKrCitLaborCostPayrollSource::TKrCitLaborCostPayrollSource(std::shared_ptr<IKrLaborCostSource> ASource) : FSource(std::move(ASource))
{
    if (!FSource)
        throw EArgumentNilException(QStringLiteral("Korekty płac wymagają źródła kosztów pracy."));
}

TKrCitPayrollItems TKrCitLaborCostPayrollSource::GetPayrollItems(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TDateTime from = ADateFrom;
    if (ADateFrom != 0) {
        const QDate d = ToQDate(DateOf(ADateFrom));
        // Moving to the 1st keeps the start on a month boundary: 15 March gives 1 March of the
        // year before.
        from = DateTimeFromQDate(QDate(d.year(), d.month(), 1).addMonths(-12));
    }
    TKrCitPayrollItems result;
    for (const TKrLaborCost& cost : FSource->GetLaborCosts(ACompanyId, from, ADateTo))
        result.append(ItemsOf(cost));
    return result;
}

TKrCitPayrollItems TKrCitLaborCostPayrollSource::ItemsOf(const TKrLaborCost& ACost)
{
    TKrCitPayrollItems result;
    const TDateTime monthEnd = ACost.MonthEnd();
    // An unknown payment must not turn into an unpaid item, or the provider would take the cost
    // out of its month once the deadline passed.
    if (!ACost.PaymentKnown || ACost.DueDate == 0 || ACost.Amount <= Currency() || monthEnd == 0)
        return result;
    TKrCitPayrollItem item;
    // Employer PPK payments go with the contributions.
    item.Kind = ACost.IsWages() ? kpiWages : kpiContributions;
    item.AccrualMonth = monthEnd;
    // Zero makes BookDate fall back to the end of the accrual month.
    item.BookedDate = 0;
    item.DueDate = DateOf(ACost.DueDate);
    item.IncomeSource = kisOperating;
    item.Description =
        (ACost.Number + QStringLiteral(" ") + (ACost.PersonName.isEmpty() ? ACost.KindText() : ACost.PersonName)).trimmed();
    if (ACost.PaidDate != 0 && ACost.PaidAmount > Currency()) {
        TKrCitPayrollItem paid = item;
        paid.PaidAt = DateOf(ACost.PaidDate);
        // An overpayment is cut to the cost, so no negative rest can arise. A cost of 1000 with
        // 600 paid gives an item of 600 with its pay day and one of 400 unpaid.
        paid.Amount = std::min(ACost.PaidAmount, ACost.Amount);
        result.append(paid);
        if (paid.Amount < ACost.Amount) {
            TKrCitPayrollItem rest = item;
            rest.PaidAt = 0;
            rest.Amount = ACost.Amount - paid.Amount;
            rest.Description += QStringLiteral(" - część niewypłacona");
            result.append(rest);
        }
    } else {
        item.PaidAt = 0;
        item.Amount = ACost.Amount;
        result.append(item);
    }
    return result;
}
