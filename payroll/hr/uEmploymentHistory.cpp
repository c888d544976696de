/*
 * Turns typed rows about a person's employment before the move to the program into contracts and
 * changes of terms, and stores them. Plan works in memory: it checks the settings, builds the
 * contracts by date, then attaches each change to the contract whose period covers its day, so the
 * contracts must be planned first. The first problem found throws EPayrollError, and problems in a
 * row are reported with its number, counted from 1. Save plans against the stored contracts, fills
 * in the numbers and ids still open, and writes everything as one unit.
 */
#include "payroll/hr/uEmploymentHistory.h"

#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollRepository.h"

#include "db/uAppDateText.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <algorithm>
#include <numeric>

// Stands in for the number of a contract whose row has none. Save replaces it with a real number;
// a plan that was not saved still shows it.
const QString EmploymentHistoryAutoNumber = QStringLiteral("UP/przebieg");

namespace {

[[noreturn]] void Refuse(const QString& AMessage) { throw EPayrollError(AMessage); }

bool IsFirstOfMonth(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return d == 1;
}

void CheckPerson(const TEmploymentHistorySettings& ASettings, const TEmploymentHistoryRows& ARows)
{
    if (ASettings.PersonId == 0)
        Refuse(QStringLiteral("Wybierz pracownika."));
    // A missing day is refused before the test for the first of the month, so the user is asked
    // for the day and not told that it is the wrong one.
    if (ASettings.Transition == 0)
        Refuse(QStringLiteral("Podaj dzień przejścia do programu (pierwszy dzień rozliczeń w programie)."));
    if (!IsFirstOfMonth(ASettings.Transition))
        Refuse(QStringLiteral("Dzień przejścia do programu - pierwszy dzień miesiąca (listy płac w programie za pełne "
                              "miesiące; wcześniejsze - poprzedni program)."));
    if (ASettings.PriorMonths < 0 || ASettings.PriorMonths > EmploymentHistoryMaxPriorMonths)
        Refuse(QStringLiteral("Staż pracy przed pierwszą umową: 0-70 lat."));
    if (ARows.isEmpty())
        Refuse(QStringLiteral("Wpisz co najmniej jedną umowę o pracę."));
    if (ARows.size() > EmploymentHistoryMaxRows)
        Refuse(Format(QStringLiteral("Przebieg zatrudnienia - najwyżej %d wierszy."), EmploymentHistoryMaxRows));
    // Changes alone are not enough, because PlanChanges looks for their contract among the rows
    // and not among those already stored.
    if (std::none_of(ARows.begin(), ARows.end(),
                     [](const TEmploymentHistoryRow& r) { return r.Kind == TEmploymentHistoryRowKind::hrkContract; }))
        Refuse(QStringLiteral("Wpisz co najmniej jedną umowę o pracę (zmiany warunków dotyczą umów z wierszy)."));
}

// A row's amount is the hourly rate or the monthly salary, by the contract's kind of pay.
template <class TTerms>
void SetHistoryPay(TTerms& ATerms, TEmploymentPayKind APayKind, const Currency& AAmount)
{
    // Writes one of the two fields and leaves the other as it was. It is a template because
    // contracts and changes are separate types with the same pay fields.
    if (APayKind == TEmploymentPayKind::epkHourly)
        ATerms.HourlyRate = AAmount;
    else
        ATerms.MonthlySalary = AAmount;
}

// Starts from the defaults of a new contract and puts the row's values over them. ASeniority is
// the service in months before this contract, and AAutoNumber tells the caller that the number is
// still to be assigned.
TEmploymentContract ContractOfRow(const TEmploymentHistorySettings& ASettings, const TEmploymentHistoryRow& ARow,
                                  int ASeniority, bool& AAutoNumber)
{
    TEmploymentContract c = NewEmploymentContract(ASettings.CompanyId, ASettings.PersonId, ARow.DateFrom);
    c.Kind = ARow.ContractKind;
    c.EndDate = ARow.DateTo == 0 ? 0 : DateOf(ARow.DateTo);
    c.Number = ARow.Number.trimmed();
    AAutoNumber = c.Number.isEmpty();
    if (AAutoNumber)
        c.Number = EmploymentHistoryAutoNumber;
    c.Position = ARow.Position;
    c.WorkTimeNumerator = ARow.WorkTimeNumerator;
    c.WorkTimeDenominator = ARow.WorkTimeDenominator;
    c.PayKind = ARow.PayKind;
    SetHistoryPay(c, c.PayKind, ARow.Amount);
    c.Education = ASettings.Education;
    // The limit was checked for the typed months alone. The sum grows with each earlier contract
    // and can pass it, so it is capped again here.
    c.PriorExperienceMonths = std::min(ASeniority, EmploymentHistoryMaxPriorMonths);
    const TDateTime transition = DateOf(ASettings.Transition);
    // A contract that ended before the transition counts as settled from the day after its end,
    // others from the transition. With a transition on 1 January 2025, an end on 30 June 2024
    // gives 1 July 2024, and an open contract gives 1 January 2025.
    c.SettledFrom = c.EndDate != 0 && c.EndDate < transition ? c.EndDate + 1 : transition;
    c.Notes = QStringLiteral("Przebieg zatrudnienia sprzed programu (dane z poprzedniego programu).");
    return c;
}

void PlanContracts(const TEmploymentHistorySettings& ASettings, const TEmploymentHistoryRows& ARows,
                   const TEmploymentContracts& AExisting, TEmploymentHistoryPlan& APlan)
{
    // Sorts row indexes and not the rows, so messages can name a row by its place in the user's
    // list while the seniority builds up in date order.
    QList<int> order;
    for (int i = 0; i < ARows.size(); ++i)
        if (ARows[i].Kind == TEmploymentHistoryRowKind::hrkContract)
            order.append(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return DateOf(ARows[a].DateFrom) < DateOf(ARows[b].DateFrom); });

    // Grows from contract to contract: with 24 months typed in and a first contract from 1 January
    // to 30 June, the second one starts with 24 + 6 = 30.
    int seniority = ASettings.PriorMonths;
    for (const int i : order) {
        const TEmploymentHistoryRow& row = ARows[i];
        const int n = i + 1;
        if (row.DateFrom == 0)
            Refuse(Format(QStringLiteral("Wiersz %d: podaj dzień rozpoczęcia umowy."), n));
        // The transition day itself is already too late; a contract has to start at least one day
        // before it.
        if (DateOf(row.DateFrom) >= DateOf(ASettings.Transition))
            Refuse(Format(QStringLiteral("Wiersz %d: umowa od dnia przejścia albo później - wpisz ją w oknie umowy o pracę "
                                         "(przebieg zatrudnienia - umowy rozpoczęte przed przejściem)."),
                          n));
        if (row.DateTo != 0 && DateOf(row.DateTo) < DateOf(row.DateFrom))
            Refuse(Format(QStringLiteral("Wiersz %d: zakończenie umowy przed jej rozpoczęciem."), n));
        for (const TEmploymentHistoryContract& planned : APlan)
            if (PeriodsOverlap(row.DateFrom, row.DateTo, planned.Contract.StartDate, planned.Contract.EndDate))
                Refuse(Format(QStringLiteral("Wiersz %d: umowa nakłada się na umowę z wiersza %d (umowy jedna po drugiej; "
                                             "umowę równoległą wpisz w oknie umowy o pracę)."),
                              n, planned.Row));
        // The list may hold contracts of other people, so the person is compared before the
        // periods.
        for (const TEmploymentContract& saved : AExisting)
            if (saved.PersonId == ASettings.PersonId
                && PeriodsOverlap(row.DateFrom, row.DateTo, saved.StartDate, saved.EndDate))
                Refuse(Format(QStringLiteral("Wiersz %d: umowa nakłada się na umowę %s zapisaną w programie (%s) - usuń ją "
                                             "albo popraw daty."),
                              n, saved.Number, PeriodText(saved.StartDate, saved.EndDate)));

        TEmploymentHistoryContract planned;
        planned.Row = n;
        const TEmploymentContract contract = ContractOfRow(ASettings, row, seniority, planned.AutoNumber);
        // The contract is checked as typed and normalized only after it has passed; the plan keeps
        // the normalized form, which the later steps work with.
        const TPayrollValidationResult check = ValidateEmploymentContract(contract);
        if (!check.Valid)
            Refuse(Format(QStringLiteral("Wiersz %d: %s"), n, check.Message));
        planned.Contract = NormalizeEmploymentContract(contract);
        APlan.append(planned);
        // A contract's own months count for the ones after it.
        if (planned.Contract.EndDate != 0)
            seniority += CompletedMonths(planned.Contract.StartDate, planned.Contract.EndDate);
    }
}

// Needs the finished list of contracts, since it writes the changes into them. Rows are taken in
// the order typed, and each change is checked against those already attached to the same contract.
void PlanChanges(const TEmploymentHistoryRows& ARows, TEmploymentHistoryPlan& APlan)
{
    for (int i = 0; i < ARows.size(); ++i) {
        const TEmploymentHistoryRow& row = ARows[i];
        if (row.Kind != TEmploymentHistoryRowKind::hrkChange)
            continue;
        const int n = i + 1;
        if (row.DateFrom == 0)
            Refuse(Format(QStringLiteral("Wiersz %d: podaj dzień, od którego obowiązuje zmiana warunków."), n));
        const TDateTime day = DateOf(row.DateFrom);
        // The first and the last day both belong to the contract, and an end of 0 leaves it open.
        // The planned contracts do not overlap, so at most one can match.
        const auto owner = std::find_if(APlan.begin(), APlan.end(), [&](const TEmploymentHistoryContract& p) {
            return p.Contract.StartDate <= day && (p.Contract.EndDate == 0 || p.Contract.EndDate >= day);
        });
        if (owner == APlan.end())
            Refuse(Format(QStringLiteral("Wiersz %d: zmiana od %s - poza okresami umów z wierszy."), n, DateToText(day)));
        const TEmploymentContract& contract = owner->Contract;
        if (contract.StartDate == day)
            Refuse(Format(QStringLiteral("Wiersz %d: zmiana od dnia rozpoczęcia umowy z wiersza %d - warunki od rozpoczęcia "
                                         "wpisz w wierszu umowy."),
                          n, owner->Row));
        if (std::any_of(owner->Changes.begin(), owner->Changes.end(),
                        [&](const TEmploymentChange& c) { return DateOf(c.ValidFrom) == day; }))
            Refuse(Format(QStringLiteral("Wiersz %d: dwie zmiany warunków od %s."), n, DateToText(day)));

        // A change holds complete terms, not just the difference. It therefore starts from the
        // terms of the day before, and an empty position or work time in the row keeps what
        // applied then. The amount is always taken from the row.
        TEmploymentChange change =
            NewEmploymentChange(contract, EmploymentTermsOn(owner->Changes, contract, day - 1), day);
        const QString position = row.Position.trimmed();
        if (!position.isEmpty())
            change.Position = position;
        // One positive number is enough to take over both, so a half-filled fraction such as 1/0
        // reaches the check below and is not passed over as empty.
        if (row.WorkTimeNumerator > 0 || row.WorkTimeDenominator > 0) {
            change.WorkTimeNumerator = row.WorkTimeNumerator;
            change.WorkTimeDenominator = row.WorkTimeDenominator;
        }
        SetHistoryPay(change, contract.PayKind, row.Amount);
        change.Notes = QStringLiteral("Przebieg zatrudnienia sprzed programu.");
        // The check wants a stored contract; this one is stored only with the plan.
        change.ContractId = -1;
        const TPayrollValidationResult check = ValidateEmploymentChange(change, contract);
        change.ContractId = 0;
        if (!check.Valid)
            Refuse(Format(QStringLiteral("Wiersz %d: %s"), n, check.Message));
        owner->Changes.append(change);
        // Kept in date order whatever the order of the rows; Save writes them in this order.
        std::stable_sort(owner->Changes.begin(), owner->Changes.end(),
                         [](const TEmploymentChange& a, const TEmploymentChange& b) { return a.ValidFrom < b.ValidFrom; });
    }
}

} // namespace

QString EmploymentHistoryRowKindText(TEmploymentHistoryRowKind AKind)
{
    return AKind == TEmploymentHistoryRowKind::hrkContract ? QStringLiteral("Umowa o pracę")
                                                           : QStringLiteral("Zmiana warunków");
}

// A new row starts as a full-time contract, 1/1, for an indefinite period with monthly pay.
TEmploymentHistoryRow TEmploymentHistoryRow::NewContract(TDateTime ADate)
{
    TEmploymentHistoryRow r;
    r.Kind = TEmploymentHistoryRowKind::hrkContract;
    r.DateFrom = DateOf(ADate);
    r.ContractKind = TEmploymentKind::ekIndefinite;
    r.WorkTimeNumerator = 1;
    r.WorkTimeDenominator = 1;
    r.PayKind = TEmploymentPayKind::epkMonthly;
    return r;
}

// Sets the kind and the day and nothing more; PlanChanges reads an empty position, or a fraction
// without a positive number, as unchanged.
TEmploymentHistoryRow TEmploymentHistoryRow::NewChange(TDateTime ADate)
{
    TEmploymentHistoryRow r;
    r.Kind = TEmploymentHistoryRowKind::hrkChange;
    r.DateFrom = DateOf(ADate);
    return r;
}

QString TEmploymentHistoryRow::WorkTimeText() const
{
    // An unfilled fraction gives an empty text and not "0/0".
    if (WorkTimeNumerator < 1 || WorkTimeDenominator < 1)
        return {};
    return Format(QStringLiteral("%d/%d"), WorkTimeNumerator, WorkTimeDenominator);
}

// Counts whole months with both end days included, which is why the end moves on by one day first.
// From 1 January to 30 June it compares 1 January with 1 July and gets 6. From 15 January to 13
// March it compares with 14 March: 2 months less 1, since 14 is before 15.
int CompletedMonths(TDateTime AStart, TDateTime AEnd)
{
    // No start, or an end before the start, gives 0 months; an open end, stored as 0, does the
    // same for ordinary dates.
    if (AStart == 0 || DateOf(AStart) > DateOf(AEnd))
        return 0;
    int ys = 0, ms = 0, ds = 0, ye = 0, me = 0, de = 0;
    DecodeDate(AStart, ys, ms, ds);
    DecodeDate(DateOf(AEnd) + 1, ye, me, de);
    int months = (ye - ys) * 12 + (me - ms);
    if (de < ds)
        --months;
    return std::max(months, 0);
}

QString PeriodText(TDateTime AFrom, TDateTime ATo)
{
    return DateToText(AFrom) + QStringLiteral(" - ") + (ATo == 0 ? QStringLiteral("bez daty zakończenia") : DateToText(ATo));
}

// Writes nothing, so it can be used to show the result before saving. The numbers of unnumbered
// contracts and the contract ids in the changes are still provisional.
TEmploymentHistoryPlan TEmploymentHistory::Plan(const TEmploymentHistorySettings& ASettings,
                                                const TEmploymentHistoryRows& ARows, const TEmploymentContracts& AExisting)
{
    CheckPerson(ASettings, ARows);
    TEmploymentHistoryPlan plan;
    PlanContracts(ASettings, ARows, AExisting, plan);
    PlanChanges(ARows, plan);
    return plan;
}

// Returns the plan as stored, with the numbers and ids filled in, because the work below changes
// the plan in place. The user's right is checked before anything is read.
TEmploymentHistoryPlan TEmploymentHistory::Save(TPayrollRepository* ARepository, const TEmploymentHistorySettings& ASettings,
                                                const TEmploymentHistoryRows& ARows, const QString& AUser)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Zapis przebiegu zatrudnienia wymaga repozytorium kadr i płac."));
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, upAdd);
    TEmploymentHistoryPlan plan =
        Plan(ASettings, ARows, ARepository->GetContracts(ASettings.CompanyId, ASettings.PersonId));
    // One unit for the whole history: a contract saved before a failing one must not stay behind.
    const auto work = [&] {
        for (TEmploymentHistoryContract& planned : plan) {
            if (planned.AutoNumber) {
                int year = 0, month = 0, day = 0;
                DecodeDate(planned.Contract.StartDate, year, month, day);
                // The number belongs to the year in which the contract starts. It is requested
                // just before the contract is saved, so an earlier contract of the same history is
                // already stored by then.
                planned.Contract.Number = ARepository->NextContractNumber(ASettings.CompanyId, year);
            }
            ARepository->SaveContract(planned.Contract, AUser);
            for (TEmploymentChange& change : planned.Changes) {
                // The id exists only after SaveContract, so the contract has to be written before
                // its changes.
                change.ContractId = planned.Contract.Id;
                ARepository->SaveChange(change, AUser);
            }
        }
    };
    TDbConnection& connection = ARepository->Connection();
    // Inside a caller's transaction a savepoint is used, so a failure undoes this history alone
    // and the caller still decides about the rest. Otherwise the work gets a transaction of its
    // own.
    if (connection.InTransaction())
        RunInSavepoint(connection, work);
    else
        RunInTransaction(connection, work);
    return plan;
}
