/*
 * Builds monthly ledger documents from the payroll store's declaration figures, one source for ZUS
 * settlements and one for income-tax advances. Both walk the years of the asked range, keep the
 * months whose last day lies in it and skip months with nothing to post. ZusMonthDocument serves
 * the range and the single-month call alike, so the same figures give the same document.
 * MonthFrame fills in what the two kinds of document share.
 */
#include "ledger/links/uKrPayerSources.h"

#include "ledger/links/uKrPayrollSource.h"
#include "payroll/declarations/uPayerDeclarations.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QDate>

#include <algorithm>

namespace {

void AddAttribute(TKrSourceDocument& ADocument, const char* AName, const QString& AText)
{
    TKrNamedTextArrayHelper::Add(ADocument.Attributes, {QString::fromLatin1(AName), AText});
}

void AddValue(TKrSourceDocument& ADocument, const char* AName, Currency AValue)
{
    TKrNamedValueArrayHelper::Add(ADocument.Values, {QString::fromLatin1(AName), AValue});
}

// The month's document frame: kind, id year x 100 + month, the three dates its last day.
TKrSourceDocument MonthFrame(TKrSourceKind AKind, const char* ADocumentKind, int AYear, int AMonth)
{
    TKrSourceDocument d;
    d.Kind = AKind;
    // March 2024 gives id 202403 and, for a DRA, the number "DRA 03/2024". The id is unique only
    // within one kind and company.
    d.Id = AYear * 100 + AMonth;
    d.DocumentKind = QString::fromLatin1(ADocumentKind);
    d.Number = Format(QStringLiteral("%s %.2d/%d"), d.DocumentKind, AMonth, AYear);
    d.IssueDate = MonthEndDay(AYear, AMonth);
    d.OperationDate = d.IssueDate;
    d.PostingDate = d.IssueDate;
    return d;
}

// An unset start counts as empty as well, which keeps the callers' year loops from starting at
// date 0.
bool EmptyRange(TDateTime AFrom, TDateTime ATo)
{
    return AFrom == 0 || AFrom > ATo;
}

// The month's posting document; false, with an empty document, when the payer has neither contributions nor funds.
bool ZusMonthDocument(const TPayerZusMonth& AMonth, TKrSourceDocument& ADocument)
{
    ADocument = TKrSourceDocument();
    const TContractZusReport& t = AMonth.Totals;
    const Currency payer = t.PensionPayer + t.DisabilityPayer + t.Accident;
    const Currency funds = t.LaborFund + t.Fgsp + AMonth.Fep;
    // Only the payer's own cost decides: a month with nothing but insured contributions, health or
    // benefits gives no document.
    if ((payer + funds).IsZero())
        return false;
    const int year = AMonth.Year, month = AMonth.Month;
    TKrSourceDocument d = MonthFrame(kskZus, "DRA", year, month);
    d.Description = Format(QString::fromUtf8("Deklaracja rozliczeniowa ZUS DRA za %.2d.%d - składki płatnika"), month, year);
    AddAttribute(d, "RODZAJ", QStringLiteral("DRA"));
    AddAttribute(d, "MIESIAC", HrMonthKey(year, month));
    AddAttribute(d, "TERMIN", HrDateText(KrPayrollZusDeadline(year, month)));
    const Currency insured = t.PensionInsured + t.DisabilityInsured + t.Sickness;
    const Currency benefits = AMonth.BenefitsTotal();
    AddValue(d, "ZUS_PLATNIK", payer);
    AddValue(d, "FP", t.LaborFund);
    AddValue(d, "FGSP", t.Fgsp);
    AddValue(d, "FEP", AMonth.Fep);
    AddValue(d, "ZUS_UBEZPIECZONY", insured);
    AddValue(d, "ZDROWOTNA", t.Health);
    AddValue(d, "ZASILKI", benefits);
    AddValue(d, "BUDZET", AMonth.BudgetTotal());
    // Benefits paid out reduce the sum due. Insured 100, payer 200, health 90 and funds 30 less
    // benefits of 50 give 370. BUDZET is reported beside it and takes no part in this sum.
    AddValue(d, "DO_ZAPLATY", insured + payer + t.Health + funds - benefits);
    // Only the payer's contributions and the funds become lines; the insured's contributions and
    // health are given as document values alone.
    AddHrAmountLine(d, QStringLiteral("ZUS_PRACODAWCA"), QString::fromUtf8("Ubezpieczenia społeczne finansowane przez płatnika"), payer, 0);
    AddHrAmountLine(d, QStringLiteral("FUNDUSZE"), QString::fromUtf8("Fundusz Pracy i Solidarnościowy, FGŚP, FEP"), funds, 0);
    ADocument = d;
    return true;
}

} // namespace

TKrZusSource::TKrZusSource(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    if (!FPayroll)
        throw EArgumentNilException(QString::fromUtf8("Źródło deklaracji ZUS wymaga repozytorium kadr."));
}

bool TKrZusSource::MonthDocument(qint32 ACompanyId, int AYear, int AMonth, TKrSourceDocument& ADocument)
{
    ADocument = TKrSourceDocument();
    return ZusMonthDocument(TPayerDeclarations::ZusMonth(*FPayroll, ACompanyId, AYear, AMonth), ADocument);
}

TKrSourceDocuments TKrZusSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (EmptyRange(ADateFrom, ADateTo))
        return result;
    const QDate first = ToQDate(ADateFrom), last = ToQDate(ADateTo);
    for (int year = first.year(); year <= last.year(); ++year) {
        // The months of the year whose last day lies in the range, read together.
        int fromMonth = 13, toMonth = 0;
        // Only the first and last years are cut short. For 15 November 2023 to 10 February 2024,
        // the year 2023 tests months 11 and 12 and keeps both; 2024 tests 1 and 2 and keeps
        // January, as February ends after the range does.
        for (int month = year == first.year() ? first.month() : 1, end = year == last.year() ? last.month() : 12; month <= end; ++month)
            if (InDateRange(MonthEndDay(year, month), ADateFrom, ADateTo)) {
                // Months come in ascending order, so the minimum keeps the first match and the
                // plain assignment the last. Without a match the pair stays 13 and 0, a span that
                // holds no month.
                fromMonth = std::min(fromMonth, month);
                toMonth = month;
            }
        for (const TPayerZusMonth& m : TPayerDeclarations::ZusMonths(*FPayroll, ACompanyId, year, fromMonth, toMonth)) {
            TKrSourceDocument d;
            if (ZusMonthDocument(m, d))
                result.append(d);
        }
    }
    return result;
}

TKrPit4Source::TKrPit4Source(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    if (!FPayroll)
        throw EArgumentNilException(QString::fromUtf8("Źródło zaliczek PIT wymaga repozytorium kadr."));
}

TKrSourceDocuments TKrPit4Source::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    if (EmptyRange(ADateFrom, ADateTo))
        return result;
    for (int year = ToQDate(ADateFrom).year(), lastYear = ToQDate(ADateTo).year(); year <= lastYear; ++year) {
        // Read once for the whole year; the month loop then picks from its arrays.
        const TContractYearTax tax = TPayerDeclarations::YearTax(*FPayroll, ACompanyId, year);
        for (int month = 1; month <= 12; ++month) {
            if (!InDateRange(MonthEndDay(year, month), ADateFrom, ADateTo))
                continue;
            // The arrays count from 0, so January is at index 0.
            const Currency employment = tax.EmploymentAdvances[month - 1];
            const Currency contracts = tax.Advances[month - 1];
            const Currency lumpSum = tax.LumpSum[month - 1];
            const Currency pit = employment + contracts + lumpSum;
            // The test is on the sum, so parts that cancel out, such as 100 and -100, give no
            // document either.
            if (pit.IsZero())
                continue;
            // Unlike the ZUS document, this one carries values only and no lines.
            TKrSourceDocument d = MonthFrame(kskPit4, "PIT", year, month);
            d.Description = Format(QString::fromUtf8("Zaliczki PIT płatnika (PIT-4R, PIT-8AR) pobrane w %.2d.%d"), month, year);
            AddAttribute(d, "RODZAJ", QStringLiteral("PIT4R"));
            AddAttribute(d, "MIESIAC", HrMonthKey(year, month));
            AddAttribute(d, "TERMIN", HrDateText(PitDeadline(year, month)));
            AddValue(d, "ZALICZKI_PRACA", employment);
            AddValue(d, "ZALICZKI_UMOWY", contracts);
            AddValue(d, "RYCZALT", lumpSum);
            AddValue(d, "PIT", pit);
            result.append(d);
        }
    }
    return result;
}
