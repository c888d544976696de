// What the item window shows under a calculated item: the calculation's own checks, the year's overtime,
// the maternity benefit's contribution base, a reduced PPK rate that did not apply, and what the other
// payroll modules' providers add. Remarks only: nothing here stops a save.

#include "payroll/storage/uPayrollRepository.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"

namespace {

const Currency IwOvertimeLimit = Currency::FromInt(150);
const Currency IwPpkBasicRate = Currency::FromInt(2);

QString IwNumber(Currency AValue)
{
    return FormatCurr(QStringLiteral("0.##"), AValue);
}

} // namespace

QStringList TPayrollRepository::ItemWarnings(const TPayrollItem& AItem)
{
    QStringList warnings;
    TEmploymentContract contract;
    if (!FindContract(AItem.ContractId, contract) || !FRates || AItem.Year == 0)
        return warnings;
    try {
        warnings << PayrollItemWarnings(AItem, contract, RatesOnDay(EncodeDate(AItem.Year, AItem.Month, 1)));
    } catch (const EPayrollError& e) {
        // The window shows why the checks could not run; the remaining checks still add theirs.
        warnings = QStringList{e.Message()};
    }

    // The item as held in memory, not its stored copy, with the person's other items of the year.
    const qint32 person = contract.PersonId;
    Currency overtime = AItem.Overtime50 + AItem.Overtime100;
    for (const TPayrollItem& X : PersonItems(person))
        if (X.Id != AItem.Id && X.Year == AItem.Year)
            overtime += X.Overtime50 + X.Overtime100;
    for (const TPayrollOpening& O : PersonOpenings(person))
        if (O.Year == AItem.Year)
            overtime += O.OvertimeHours;
    if (overtime > IwOvertimeLimit)
        warnings << Format(QStringLiteral("Godziny nadliczbowe pracownika w %d r.: %s - ponad limit 150 godz. (art. 151 § 3 KP; inny limit "
                                          "tylko z układu, regulaminu pracy albo umowy)."),
                           AItem.Year, IwNumber(overtime));

    const Currency maternity = AItem.Maternity + AItem.ParentalTopUp;
    if (AItem.Maternity > Currency() && AItem.MaternityPensionBase < maternity)
        warnings << Format(QStringLiteral("Zasiłek macierzyński: podstawa składek emerytalnej i rentowych z budżetu państwa %s zamiast %s - "
                                          "przekroczona roczna podstawa (30-krotność; raport RCA 12 40 00)."),
                           FormatZloty(AItem.MaternityPensionBase), FormatZloty(maternity));

    if (AItem.PpkBase > Currency() && AItem.PaymentDate != 0) {
        // The calculation charges 2 % when the month's pay exceeded 1.2 times the minimum wage.
        const TPpkRates rates = PpkRatesOn(person, AItem.PaymentDate);
        if (rates.Active && rates.EmployeeBasic < IwPpkBasicRate && PercentOf(AItem.PpkBase, rates.EmployeeBasic) != AItem.PpkEmployee)
            warnings << Format(QStringLiteral("PPK: obniżona wpłata podstawowa %s%% nie przysługuje - wynagrodzenie wypłacone w miesiącu "
                                              "ponad 1,2 minimalnego; naliczono 2%% (art. 27 ust. 5 ustawy o PPK)."),
                               IwNumber(rates.EmployeeBasic));
    }

    for (const auto& [key, provider] : TPayrollExtensions::Global().ItemWarningProviders.Entries())
        warnings << provider(*this, AItem, contract);
    return warnings;
}
