/*
 * Answers the year closing's question about the income tax of a year by trying three sources in
 * turn: a stored CIT-8 return that was not rejected, a return filled in memory from the books, and
 * the advance formula on the whole year's input. Only the last two need the turnover source, so a
 * stored return is enough without it. Every return path fills AInfo, with the origin of the amount
 * on success and the reason on failure, and a failure leaves the amount at zero.
 */
#include "ledger/cit/uKrCitIncomeTaxSource.h"

#include "ledger/cit/uKrCit8Builder.h"
#include "ledger/cit/uKrCitCalculator.h"
#include "ledger/cit/uKrCitRepository.h"
#include "ledger/core/uKrRepository.h"
#include "platform/rtl/Format.h"

TKrCitIncomeTaxSource::TKrCitIncomeTaxSource(TKrCitRepository* ACit, std::shared_ptr<IKrTurnoverSource> ATurnovers)
    : FCit(ACit), FTurnovers(std::move(ATurnovers))
{
    if (!FCit)
        throw EArgumentNilException(QStringLiteral("Podatek dochodowy z modułu CIT wymaga repozytorium CIT."));
}

bool TKrCitIncomeTaxSource::CurrentReturn(const TKrCit8Returns& AReturns, TKrCit8Return& AReturn)
{
    // The walk starts at the end, so the newest return wins only while the list comes in ascending
    // id order.
    for (qsizetype i = AReturns.size() - 1; i >= 0; --i)
        if (AReturns[i].State != c8sRejected) {
            AReturn = AReturns[i];
            return true;
        }
    AReturn = TKrCit8Return{};
    return false;
}

bool TKrCitIncomeTaxSource::AnnualIncomeTax(qint32 ACompanyId, qint32 AYearId, Currency& AAmount, QString& AInfo)
{
    AAmount = Currency();
    AInfo.clear();
    TKrYear year;
    // A year of another company is answered like a missing one, so a mixed-up id cannot bring in
    // that company's tax.
    if (!FCit->Books()->FindYear(AYearId, year) || year.CompanyId != ACompanyId) {
        AInfo = Format(QStringLiteral("Nie znaleziono roku obrotowego (id %d) firmy - podaj kwotę podatku."), AYearId);
        return false;
    }
    TKrCit8Return current;
    if (CurrentReturn(FCit->GetReturns(AYearId), current)) {
        AAmount = current.TaxDue();
        AInfo = Format(QStringLiteral("%s (%s) - podatek należny, poz. 148."), current.Caption(), KrCit8StateCaption(current.State));
        return true;
    }
    if (!FTurnovers) {
        AInfo = QStringLiteral("Brak zeznania CIT-8 roku, a program nie przekazał obrotów kont - podaj kwotę podatku.");
        return false;
    }
    try {
        TKrCitCalculator calculator(FCit->Books(), FCit, FTurnovers);
        TKrCit8Form form;
        if (KrCit8FormForDate(year.DateFrom, form)) {
            // The company data passed is empty and r is dropped once its tax is read; nothing is
            // stored here.
            const TKrCit8Input input = BuildKrCit8Input(&calculator, FCit->Books(), TCompany{}, AYearId, true);
            TKrCit8Return r = NewKrCit8Return(input);
            FillKrCit8Return(form, input, r);
            AAmount = r.TaxDue();
            AInfo = Format(QStringLiteral("Wyliczenie roku według wzoru %s (bez zeznania CIT-8) - podatek należny, poz. 148."), form.Name);
        } else {
            AAmount = CalculateKrCitAdvance(calculator.YearInput(AYearId, true)).Tax;
            AInfo = QStringLiteral("Wyliczenie roku według zasad zaliczek (brak wzoru zeznania CIT-8 dla roku) - podatek za cały rok.");
        }
        return true;
    } catch (const EKrError& e) {
        // Only an EKrError becomes a message; other exceptions reach the caller.
        AAmount = Currency();
        AInfo = QStringLiteral("Nie można wyliczyć podatku w module CIT: ") + e.Message();
        return false;
    }
}
