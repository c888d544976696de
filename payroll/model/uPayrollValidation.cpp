/*
 * Decides who may read payroll data and whether a payroll record is acceptable. The access half
 * works on two function names: they are registered with their rights, asked about for the session,
 * and copied into a per-user snapshot. The validation half runs each record through a chain of
 * early returns, so a result carries one message and one field, and later rules lean on what
 * earlier ones have excluded. An item's validator also runs the component validator on its
 * components before it judges them together.
 */
#include "payroll/model/uPayrollValidation.h"

#include "db/uSessionUser.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uEmploymentTermination.h"
#include "platform/rtl/Format.h"

// Registration, the session check and the access snapshot all look the function up by this text,
// so they must go on sharing the constant.
const QString EmploymentContractsFunction = QStringLiteral("EMPLOYMENT_CONTRACTS");
const QString PayrollsFunction = QStringLiteral("PAYROLLS");

bool SessionMayReadPayrollData(const QStringList& AFunctions)
{
    // Who adds, edits, deletes or prints the function's records reads them too.
    static const QStringList rights{PermissionCode(upView), PermissionCode(upAdd), PermissionCode(upEdit), PermissionCode(upDelete),
                                    PermissionCode(upPrint)};
    // The first function that passes ends the search. An empty list answers false, which makes
    // RequirePayrollDataRead throw.
    for (const QString& function : AFunctions)
        if (SessionHasRight(function, rights))
            return true;
    return false;
}

QStringList PayrollListFunctions() { return {PayrollsFunction, CivilContractDeclarationsFunction}; }

QStringList PersonsRegisterFunctions()
{
    return {EmploymentContractsFunction, CivilContractsFunction, PayrollsFunction, CivilContractDeclarationsFunction};
}

QStringList EmploymentContractReadFunctions() { return {EmploymentContractsFunction, PayrollsFunction, CivilContractDeclarationsFunction}; }

QStringList CivilContractFunctions() { return {CivilContractsFunction, CivilContractDeclarationsFunction, PayrollsFunction}; }

QStringList PayrollCalculationReads()
{
    QStringList granted;
    // Only the view right is asked for, function by function, and the lists are joined.
    // PayrollWriteReads opens its scope with the result, so whatever is added here becomes
    // readable during those writes.
    for (const QString& function : {PayrollsFunction, EmploymentContractsFunction, CivilContractsFunction})
        granted += GrantedRights(function, {upView});
    return granted;
}

// The empty braces rely on the defaults of TPayrollValidationResult: valid, pfNone and no message.
TPayrollValidationResult PayrollValidationOk() { return {}; }

TPayrollValidationResult PayrollValidationError(TPayrollField AField, const QString& AMessage)
{
    // The values are matched by position, so the order Valid, Field, Message in the struct must
    // stay as it is.
    return {false, AField, AMessage};
}

bool IsValidWorkTime(int ANumerator, int ADenominator)
{
    // 3/4 passes, 4/3 fails the middle comparison and 0/1 the first. A pair that passes has a
    // denominator of at least 1, so it can be divided by.
    return 1 <= ANumerator && ANumerator <= ADenominator && ADenominator <= 100;
}

// The rights come from AUser, whereas SessionMayReadPayrollData asks the session; the two agree
// only when AUser is the one signed in.
TPayrollAccess PayrollAccessFor(const TUser& AUser)
{
    TPayrollAccess a;
    a.UserName = AUser.DisplayName();
    a.Employment = AUser.PermissionsFor(EmploymentContractsFunction);
    a.Payrolls = AUser.PermissionsFor(PayrollsFunction);
    return a;
}

void RegisterPayrollFunctions(const QString& AGroup)
{
    // The same five rights that SessionMayReadPayrollData accepts as leave to read; a right added
    // to one list has to be considered for the other.
    const TUserPermissions offered{upView, upAdd, upEdit, upDelete, upPrint};
    RegisterAppFunction(EmploymentContractsFunction, QStringLiteral("Pelvan - pracownicy i umowy o pracę"), AGroup,
                        offered);
    RegisterAppFunction(PayrollsFunction, QStringLiteral("Płace - listy płac"), AGroup, offered);
}

// ---- Validators ----

namespace {

using PvF = TPayrollField;

// For fixed messages, whose Polish letters need the UTF-8 conversion. Messages with a number or a
// kind put in are built first and go straight to PayrollValidationError.
TPayrollValidationResult PvFail(TPayrollField AField, const char* AMessage)
{
    return PayrollValidationError(AField, QString::fromUtf8(AMessage));
}

bool PvIsFirstOfMonth(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return d == 1;
}

// The day three calendar months on (the 31st of a shorter month becomes its last day).
TDateTime PvThreeMonthsOn(TDateTime ADate) { return DateTimeFromQDate(ToQDate(ADate).addMonths(3)); }

} // namespace

// The order of the rules matters: the start date is known to be set before other dates are
// compared with it, and the termination rules come last because they concern only some contracts.
TPayrollValidationResult ValidateEmploymentContract(const TEmploymentContract& AContract)
{
    const TEmploymentContract c = NormalizeEmploymentContract(AContract);
    if (c.PersonId == 0)
        return PvFail(PvF::pfPerson, "Wybierz pracownika (osobę z kartoteki).");
    if (c.Number.isEmpty())
        return PvFail(PvF::pfNumber, "Podaj numer umowy o pracę.");
    if (c.ConclusionDate == 0)
        return PvFail(PvF::pfConclusionDate, "Podaj datę zawarcia umowy.");
    if (c.StartDate == 0)
        return PvFail(PvF::pfStartDate, "Podaj datę rozpoczęcia pracy.");
    // An end date of 0 means none was given. An end equal to the start passes, which allows a
    // contract of one day.
    if (c.EndDate != 0 && c.EndDate < c.StartDate)
        return PvFail(PvF::pfEndDate, "Data zakończenia jest wcześniejsza niż data rozpoczęcia.");
    if (EmploymentKindHasEndDate(c.Kind) && c.EndDate == 0)
        return PayrollValidationError(PvF::pfEndDate, QStringLiteral("Umowa ") + EmploymentKindText(c.Kind).toLower() +
                                                          QString::fromUtf8(" wymaga daty zakończenia."));
    // The end date is the last day of employment, so a start on 1 January allows 31 March, while 1
    // April equals PvThreeMonthsOn and fails. An end date of 0 would pass this comparison; a
    // missing date is left to the rule before it.
    if (c.Kind == TEmploymentKind::ekProbation && c.EndDate >= PvThreeMonthsOn(c.StartDate))
        return PvFail(PvF::pfEndDate, "Umowa na okres próbny może trwać najwyżej 3 miesiące (art. 25 § 2 Kodeksu pracy).");
    if (c.Position.isEmpty())
        return PvFail(PvF::pfPosition, "Podaj stanowisko.");
    if (c.Position.size() > 200)
        return PayrollValidationError(PvF::pfPosition,
                                      Format(QString::fromUtf8("Stanowisko może mieć najwyżej %d znaków."), 200));
    // An empty workplace is accepted, so only its length is checked. TPayrollField has no value
    // for it, hence pfNone.
    if (c.WorkPlace.size() > 200)
        return PayrollValidationError(
            PvF::pfNone, Format(QString::fromUtf8("Miejsce wykonywania pracy może mieć najwyżej %d znaków."), 200));
    if (!IsValidWorkTime(c.WorkTimeNumerator, c.WorkTimeDenominator))
        return PvFail(PvF::pfWorkTime, "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik "
                                       "(np. 1/1, 1/2, 3/4).");
    // Only the amount that the pay kind uses has to be above zero; the other one is not looked at.
    if (c.PayKind == TEmploymentPayKind::epkMonthly && c.MonthlySalary <= Currency())
        return PvFail(PvF::pfSalary, "Podaj wynagrodzenie miesięczne.");
    if (c.PayKind == TEmploymentPayKind::epkHourly && c.HourlyRate <= Currency())
        return PvFail(PvF::pfHourlyRate, "Podaj stawkę za godzinę.");
    if (c.CopyrightPercent < 0 || c.CopyrightPercent > 100)
        return PvFail(PvF::pfCopyright, "Część wynagrodzenia za prawa autorskie: 0-100%.");
    // Zero means no date was given. The start date itself is the latest day accepted.
    if (c.SicknessInsuredFrom != 0 && c.SicknessInsuredFrom > c.StartDate)
        return PvFail(PvF::pfSicknessInsuredFrom,
                      "Ubezpieczenie chorobowe bez przerwy od dnia - nie później niż rozpoczęcie pracy (wcześniejsza "
                      "data - ubezpieczenie u poprzedniego pracodawcy z przerwą do 30 dni).");
    if (c.PreviousSickDays < 0 || c.PreviousSickDays > 33)
        return PvFail(PvF::pfPreviousSickDays,
                      "Dni wynagrodzenia chorobowego u poprzednich pracodawców w roku rozpoczęcia: 0-33 (świadectwo "
                      "pracy).");
    // The field counts months while the message speaks of years: 70 * 12 = 840.
    if (c.PriorExperienceMonths < 0 || c.PriorExperienceMonths > 840)
        return PvFail(PvF::pfPriorExperience, "Staż pracy przed umową: 0-70 lat.");
    // One day past the end is still allowed: a contract ended on 31 March may have 1 April here,
    // which says that none of it is settled in this program, but not 2 April.
    if (c.SettledFrom != 0 && c.EndDate != 0 && c.SettledFrom > c.EndDate + 1)
        return PvFail(PvF::pfStartDate, "Rozliczenia w programie od dnia - najpóźniej dzień po zakończeniu umowy "
                                        "(umowa rozliczona w całości w poprzednim programie).");
    // EndedBeforeProgram lifts this rule. Without that, a contract ended on 14 March and settled
    // from 15 March would be refused here although the rule above accepts it.
    if (c.SettledFrom != 0 && !c.EndedBeforeProgram() && !PvIsFirstOfMonth(c.SettledFrom))
        return PvFail(PvF::pfStartDate, "Rozliczenia w programie od dnia - pierwszy dzień miesiąca (listy płac w "
                                        "programie za pełne miesiące; wcześniejsze - poprzedni program).");
    if (c.SettlementMonths < 1 || c.SettlementMonths > 4)
        return PvFail(PvF::pfSettlementMonths, "Okres rozliczeniowy czasu pracy: 1-4 miesiące.");
    // The code is optional; its form is checked only when one was entered.
    if (!c.OccupationCode.isEmpty() && !IsValidOccupationCode(c.OccupationCode))
        return PvFail(PvF::pfOccupation,
                      "Kod wykonywanego zawodu ma 6 cyfr (klasyfikacja zawodów i specjalności, np. 411003).");
    // A contract without a termination is finished here, so a rule meant for every contract has to
    // stand above this line.
    if (!c.HasTermination())
        return PayrollValidationOk();
    // An end date could be missing until now for kinds that do not require one, but a termination
    // needs its last day.
    if (c.EndDate == 0)
        return PvFail(PvF::pfTermination,
                      "Rozwiązanie umowy: podaj datę zakończenia (ostatni dzień zatrudnienia) na zakładce Umowa.");
    if (!IsTerminationModeCode(c.TerminationModeCode))
        return PvFail(PvF::pfTermination, "Rozwiązanie umowy: wybierz tryb rozwiązania / wygaśnięcia stosunku pracy "
                                          "ze słownika ZUS (np. 22R, 23R, 28R).");
    if (!IsTerminationLegalCode(c.TerminationLegalCode))
        return PvFail(PvF::pfTermination,
                      "Rozwiązanie umowy: wybierz podstawę prawną ze słownika ZUS (np. 402, 403, 407).");
    // Code 550 stands for another basis, so it says nothing without the text. The length limit
    // below applies to the text whatever the code.
    if (c.TerminationLegalCode == QStringLiteral("550") && c.TerminationLegalText.isEmpty())
        return PvFail(PvF::pfTermination, "Rozwiązanie umowy: przy podstawie 550 (inna) wpisz podstawę prawną.");
    if (c.TerminationLegalText.size() > 72)
        return PayrollValidationError(
            PvF::pfTermination,
            Format(QString::fromUtf8("Rozwiązanie umowy: podstawa prawna może mieć najwyżej %d znaki (ZUS ZWUA)."), 72));
    if (c.TerminationInitiatedBy != 1 && c.TerminationInitiatedBy != 2)
        return PvFail(PvF::pfTermination, "Rozwiązanie umowy: wybierz stronę inicjującą (pracownik albo pracodawca; "
                                          "umowa terminowa z upływem czasu - pracodawca).");
    return PayrollValidationOk();
}

// Unlike the contract, the change is not normalized first, so the position is trimmed here and the
// dates are compared by day, without their time.
TPayrollValidationResult ValidateEmploymentChange(const TEmploymentChange& AChange, const TEmploymentContract& AContract)
{
    if (AChange.ContractId == 0)
        return PvFail(PvF::pfNone, "Zmiana wymaga zapisanej umowy o pracę.");
    if (AChange.ValidFrom == 0)
        return PvFail(PvF::pfValidFrom, "Podaj datę, od której obowiązuje zmiana.");
    const TDateTime day = DateOf(AChange.ValidFrom);
    // The start day itself is refused because its terms belong to the contract. For a contract
    // from 1 to 31 March a change may begin from 2 to 31 March, the last day included.
    if (day <= DateOf(AContract.StartDate))
        return PvFail(PvF::pfValidFrom,
                      "Zmiana obowiązuje po dniu rozpoczęcia umowy (warunki od rozpoczęcia zmienia się w umowie).");
    if (AContract.EndDate != 0 && DateOf(AContract.EndDate) < day)
        return PvFail(PvF::pfValidFrom, "Zmiana obowiązuje po zakończeniu umowy.");
    if (AChange.Position.trimmed().isEmpty())
        return PvFail(PvF::pfPosition, "Podaj stanowisko.");
    if (!IsValidWorkTime(AChange.WorkTimeNumerator, AChange.WorkTimeDenominator))
        return PvFail(PvF::pfWorkTime, "Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik.");
    // The pay kind is read from the contract, and it decides which amount of the change must be
    // above zero.
    if (AContract.PayKind == TEmploymentPayKind::epkMonthly && AChange.MonthlySalary <= Currency())
        return PvFail(PvF::pfSalary, "Podaj wynagrodzenie miesięczne.");
    if (AContract.PayKind == TEmploymentPayKind::epkHourly && AChange.HourlyRate <= Currency())
        return PvFail(PvF::pfHourlyRate, "Podaj stawkę za godzinę.");
    return PayrollValidationOk();
}

TPayrollValidationResult ValidatePayroll(const TPayroll& APayroll)
{
    if (APayroll.Number.trimmed().isEmpty())
        return PvFail(PvF::pfNumber, "Podaj numer listy płac.");
    // This must come before MonthStart is used below, so that it works with a real year and month.
    if (APayroll.Year < 2000 || APayroll.Year > 2100 || APayroll.Month < 1 || APayroll.Month > 12)
        return PvFail(PvF::pfMonth, "Wybierz miesiąc, za który jest lista płac.");
    if (APayroll.PaymentDate == 0)
        return PvFail(PvF::pfPaymentDate, "Podaj dzień wypłaty (miesiąc zaliczki PIT).");
    // A list for May may be paid on 1 May but not on 30 April. There is no upper limit, as payment
    // may fall in a later month.
    if (DateOf(APayroll.PaymentDate) < APayroll.MonthStart())
        return PvFail(PvF::pfPaymentDate, "Dzień wypłaty jest wcześniejszy niż miesiąc listy płac.");
    // The rate is held in percent, so the limit is the number 10 and not 0.10; both ends are
    // accepted.
    if (APayroll.AccidentRate < Currency() || APayroll.AccidentRate > Currency::FromInt(10))
        return PvFail(PvF::pfAccidentRate, "Stopa składki wypadkowej: 0-10%.");
    return PayrollValidationOk();
}

TPayrollValidationResult ValidatePayComponent(const TPayComponent& AComponent)
{
    const TPayComponent& c = AComponent;
    if (c.Name.trimmed().isEmpty())
        return PvFail(PvF::pfComponentName, "Podaj nazwę składnika wynagrodzenia.");
    // Zero is refused only for an amount typed by hand; automatic and contract components may
    // still stand at zero. A negative amount passes here and is weighed in the total by
    // ValidatePayrollItem.
    if (c.Amount.IsZero() && !c.Auto && !c.IsContractComponent())
        return PvFail(PvF::pfComponentAmount, "Podaj kwotę składnika.");
    if (c.Auto && c.Kind != TPayComponentKind::pckBasic && !c.IsContractComponent())
        return PvFail(PvF::pfComponentAmount, "Z umowy wylicza się tylko wynagrodzenie zasadnicze i składniki stałe "
                                              "umowy (zakładka „Składniki stałe” umowy o pracę).");
    if (c.Kind == TPayComponentKind::pckSickPay && c.Zus)
        return PvFail(PvF::pfComponentAmount, "Wynagrodzenie chorobowe nie jest podstawą składek społecznych.");
    return PayrollValidationOk();
}

// The hours are checked first, then each component alone, then the components together, so the
// totals are judged only once the single components are valid.
TPayrollValidationResult ValidatePayrollItem(const TPayrollItem& AItem)
{
    if (AItem.PayrollId == 0)
        return PvFail(PvF::pfNone, "Pozycja wymaga zapisanej listy płac.");
    if (AItem.ContractId == 0)
        return PvFail(PvF::pfNone, "Pozycja wymaga umowy o pracę.");
    if (AItem.WorkHours < Currency())
        return PvFail(PvF::pfHours, "Liczba godzin nie może być ujemna.");
    const Currency hours[] = {AItem.Overtime50, AItem.Overtime100, AItem.NightHours};
    // A separate pass, so a negative value is reported before one that is too high: with
    // Overtime50 at 450 and NightHours at -1 the user sees the message about negative hours.
    for (Currency h : hours)
        if (h < Currency())
            return PvFail(PvF::pfOvertime, "Godziny nadliczbowe i nocne nie mogą być ujemne.");
    // Each of the three numbers is compared on its own, and 400 itself passes.
    for (Currency h : hours)
        if (h > Currency::FromInt(400))
            return PvFail(PvF::pfOvertime, "Godziny nadliczbowe i nocne w miesiącu: najwyżej 400.");
    for (const TPayComponent& c : AItem.Components) {
        const TPayrollValidationResult r = ValidatePayComponent(c);
        // The component's own result is handed on unchanged, so its field and message reach the
        // user.
        if (!r.Valid)
            return r;
    }
    // Only automatic basic pay is counted, since two such components would both take the
    // contract's salary. Basic pay entered by hand may appear beside it.
    int autoBasic = 0;
    for (const TPayComponent& c : AItem.Components)
        if (c.Auto && c.Kind == TPayComponentKind::pckBasic)
            ++autoBasic;
    if (autoBasic >= 2)
        return PvFail(PvF::pfComponentAmount, "Wynagrodzenie zasadnicze z umowy może być tylko jedno.");
    // Single components may be negative as long as the sum is not: 500 and -200 pass, 200 and -500
    // fail, and a sum of zero passes.
    if (TPayComponentArrayHelper::Total(AItem.Components) < Currency())
        return PvFail(PvF::pfComponentAmount, "Suma składników wynagrodzenia nie może być ujemna.");
    return PayrollValidationOk();
}
