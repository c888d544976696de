/*
 * Works out which ZUS registrations a company's contracts call for and marks those already filed.
 * Registrations handles the two sides separately: civil ones come from ContractRegistrations and
 * are copied into the common record, while EmploymentRegistrations derives the others from
 * contracts merged into periods. Inside a period the statements drive title changes and the
 * contracts drive occupation code changes, with a running title carried from the first day to the
 * closing ZWUA. Filed marks on the employment side are looked up last, by the key that ToFiling
 * writes. The joined list is sorted by person and then by event day.
 */
#include "payroll/declarations/uPayerRegistrations.h"

#include "db/uDatabase.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uPayrollCalc.h"

#include <QSet>
#include <algorithm>

namespace {

// Added to the event day of a ZUA or of a title change, so insurance from 1 March is due on 8
// March; the closing ZWUA adds it to the last day of the period instead.
constexpr int RegistrationDays = 7;

// Fills what the employment kinds share. ReasonCode, OccupationCode, Termination, DataChange and
// InsuredFrom keep their defaults, so the caller sets those its case needs.
TPayerRegistration EmploymentRegistration(TContractRegistrationKind AKind, const TContractPerson& APerson, const TEmploymentPeriod& APeriod,
                                          const QString& ATitle, TDateTime AEvent, TDateTime ADue)
{
    TPayerRegistration r;
    r.Kind = AKind;
    r.Source = pzsPayroll;
    r.Person = APerson;
    r.ContractNumber = APeriod.Numbers;
    r.InsuranceCode = ATitle;
    r.EventDate = AEvent;
    r.DueDate = ADue;
    r.Insurance = TContractInsurance::ciObligatory;
    return r;
}

// Needs one person's contracts sorted by start, because each is compared with the last period
// alone. A contract starting no later than the day after that period's end joins it: after an end
// on 31 March, 1 April continues the insurance and 2 April opens a new period.
QList<TEmploymentPeriod> PeriodsOf(const TEmploymentContracts& AContracts)
{
    QList<TEmploymentPeriod> periods;
    for (const TEmploymentContract& c : AContracts) {
        if (periods.isEmpty() || (periods.last().EndDate != 0 && DateOf(c.StartDate) > DateOf(periods.last().EndDate) + 1)) {
            TEmploymentPeriod p;
            p.StartDate = DateOf(c.StartDate);
            p.EndDate = DateOf(c.EndDate);
            p.Numbers = c.Number;
            p.Contracts = {c};
            periods << p;
            continue;
        }
        TEmploymentPeriod& p = periods.last();
        p.Numbers += QStringLiteral(", ") + c.Number;
        p.Contracts << c;
        // An open end is final: once EndDate is 0, no later contract closes the period. Otherwise
        // max keeps the longer end when a contract lies inside an earlier one.
        if (p.EndDate != 0)
            p.EndDate = c.EndDate == 0 ? 0 : std::max(p.EndDate, DateOf(c.EndDate));
    }
    return periods;
}

} // namespace

bool TPayerTermination::IsEmpty() const
{
    return EndDate == 0 && ModeCode.trimmed().isEmpty() && LegalBasisCode.trimmed().isEmpty() && LegalBasisText.trimmed().isEmpty() &&
           InitiatedBy == 0;
}

bool TPayerRegistration::IsOverdue(TDateTime ADate) const
{
    // The due day itself is still in time, and a filed registration is not overdue however late it
    // was filed.
    return !IsFiled() && DueDate < DateOf(ADate);
}

QString TPayerRegistration::ContractKindText() const
{
    if (Source == pzsPayroll)
        return QString::fromUtf8("umowa o pracę");
    return Civil.Contract.Kind == ckSpecificWork ? QString::fromUtf8("umowa o dzieło") : QStringLiteral("umowa zlecenia");
}

QString TPayerRegistration::ReasonText() const
{
    if (Kind == TContractRegistrationKind::crkZua && DataChange)
        return QString::fromUtf8("zmiana kodu zawodu (zgłoszenie zmiany danych)");
    if (Kind != TContractRegistrationKind::crkZwua)
        return QString();
    if (ReasonCode == QStringLiteral("600"))
        return QString::fromUtf8("zmiana kodu tytułu ubezpieczenia (kod przyczyny 600)");
    return Source == pzsPayroll ? QString::fromUtf8("ustanie zatrudnienia (kod przyczyny 100)")
                                : QString::fromUtf8("zakończenie umowy (kod przyczyny 100)");
}

// Person, kind, event day and insurance code form the key that EmploymentRegistrations searches
// by; a change to one of them here must be made in that search too, or filed registrations come
// back as pending.
TPayrollZusFiling TPayerRegistration::ToFiling(TDateTime AFiledOn) const
{
    TPayrollZusFiling f;
    f.PersonId = Person.Id;
    f.Kind = Kind;
    f.EventDate = EventDate;
    f.InsuranceCode = InsuranceCode;
    f.FiledOn = AFiledOn;
    return f;
}

// Code 600 is left out because there the employment goes on under another title, so there is no
// termination to report.
bool TPayerRegistration::NeedsTermination() const
{
    return Kind == TContractRegistrationKind::crkZwua && Source == pzsPayroll &&
           (ReasonCode == QStringLiteral("100") || ReasonCode == QStringLiteral("500")) && IsEmployeeInsuranceTitle(InsuranceCode);
}

bool IsEmployeeInsuranceTitle(const QString& ACode)
{
    // Other characters are dropped first, so "01 10 00" gives "0110" and passes; a code with fewer
    // than four digits matches nothing.
    const QString prefix = DigitsOnly(ACode).left(4);
    return prefix == QStringLiteral("0110") || prefix == QStringLiteral("0111") || prefix == QStringLiteral("0120") ||
           prefix == QStringLiteral("0125") || prefix == QStringLiteral("0126");
}

TEmploymentContract TEmploymentPeriod::ContractOn(TDateTime ADate) const
{
    const TEmploymentContract* chosen = nullptr;
    for (const TEmploymentContract& c : Contracts) {
        if (!c.ActiveOn(ADate))
            continue;
        // The first active contract stands unless it lacks an occupation code and a later one has
        // it; of two with codes the earlier in the list wins. With none active the caller gets a
        // default contract, not an error.
        if (!chosen || (chosen->OccupationCode.isEmpty() && !c.OccupationCode.isEmpty()))
            chosen = &c;
    }
    return chosen ? *chosen : TEmploymentContract();
}

TEmploymentContract TEmploymentPeriod::LastContract() const
{
    const TEmploymentContract* chosen = nullptr;
    // The >= lets the later in the list win when two contracts start on the same day. In an
    // open-ended period EndDate is 0, so the open-ended contracts are the ones that match.
    for (const TEmploymentContract& c : Contracts)
        if (DateOf(c.EndDate) == EndDate && (!chosen || DateOf(c.StartDate) >= DateOf(chosen->StartDate)))
            chosen = &c;
    return chosen ? *chosen : TEmploymentContract();
}

TPayerRegistrations PendingRegistrations(const TPayerRegistrations& AList)
{
    return RecordsWhere(AList, [](const TPayerRegistration& r) { return !r.IsFiled(); });
}

TPayerRegistrations TPayerDeclarations::EmploymentRegistrations(const TEmploymentContracts& AContracts, const TContractPersons& APersons,
                                                                const std::function<TPersonStatements(qint32)>& AStatements,
                                                                const TPayrollZusFilings& AFilings, TDateTime ADate)
{
    // Sorted on a copy, since both the walk by person and PeriodsOf rely on this order; Id settles
    // contracts that start on the same day.
    TEmploymentContracts contracts = AContracts;
    std::stable_sort(contracts.begin(), contracts.end(), [](const TEmploymentContract& A, const TEmploymentContract& B) {
        if (A.PersonId != B.PersonId)
            return A.PersonId < B.PersonId;
        if (DateOf(A.StartDate) != DateOf(B.StartDate))
            return DateOf(A.StartDate) < DateOf(B.StartDate);
        return A.Id < B.Id;
    });
    TPayerRegistrations result;
    const TDateTime today = DateOf(ADate);
    // Each turn handles the run from..to of one person's contracts. Every path has to move from on
    // to to, also the one that skips a person absent from APersons, or the loop would not end.
    for (qsizetype from = 0; from < contracts.size();) {
        qsizetype to = from;
        while (to < contracts.size() && contracts[to].PersonId == contracts[from].PersonId)
            ++to;
        const qint32 personId = contracts[from].PersonId;
        const int personAt = TContractPersonArrayHelper::IndexOf(APersons, personId);
        if (personAt < 0) {
            from = to;
            continue;
        }
        const TContractPerson& person = APersons[personAt];
        const TPersonStatements statements = AStatements ? AStatements(personId) : TPersonStatements();
        // Distinct days on which a statement takes effect, the only ones tested for a title
        // change; they are sorted because the running title below moves forward in time.
        QList<TDateTime> statementDays;
        for (const TPersonStatement& s : statements)
            if (!statementDays.contains(DateOf(s.ValidFrom)))
                statementDays << DateOf(s.ValidFrom);
        std::sort(statementDays.begin(), statementDays.end());
        const auto titleOn = [&](TDateTime ADay) { return EmployeeInsuranceCode(TPersonStatementArrayHelper::StatementOn(statements, ADay)); };

        for (const TEmploymentPeriod& period : PeriodsOf(contracts.mid(from, to - from))) {
            // The running title: it starts as the one valid on the first day, moves with each
            // change and ends as the title the closing ZWUA carries.
            QString title = titleOn(period.StartDate);
            const TEmploymentContract first = period.ContractOn(period.StartDate);
            if (first.IsSettledOn(period.StartDate)) {
                TPayerRegistration zua = EmploymentRegistration(TContractRegistrationKind::crkZua, person, period, title, period.StartDate,
                                                                period.StartDate + RegistrationDays);
                zua.OccupationCode = first.OccupationCode;
                result << zua;
            }
            QList<TDateTime> titleChanges;
            for (const TDateTime day : statementDays) {
                // A statement valid from the first day is already in the opening ZUA; one taking
                // effect on the last day still counts.
                if (day <= period.StartDate || (period.EndDate != 0 && day > period.EndDate))
                    continue;
                const QString next = titleOn(day);
                if (next == title)
                    continue;
                const TEmploymentContract on = period.ContractOn(day);
                if (on.IsSettledOn(day)) {
                    // One change gives a pair on the same day: a ZWUA under the old title and a
                    // ZUA under the new one. If the new title holds from 1 June, both have event
                    // day 1 June and are due on 8 June.
                    TPayerRegistration out = EmploymentRegistration(TContractRegistrationKind::crkZwua, person, period, title, day, day + RegistrationDays);
                    out.ReasonCode = QStringLiteral("600");
                    result << out;
                    TPayerRegistration in = EmploymentRegistration(TContractRegistrationKind::crkZua, person, period, next, day, day + RegistrationDays);
                    in.OccupationCode = on.OccupationCode;
                    result << in;
                }
                // Recorded even when IsSettledOn held the pair back, so that the next day is
                // compared with the title in force and not with an outdated one.
                titleChanges << day;
                title = next;
            }
            for (const TEmploymentContract& c : period.Contracts) {
                const TDateTime start = DateOf(c.StartDate);
                // A contract starting with the period or on the day of a title change needs no
                // report of its own, as the ZUA built for that day takes its code from ContractOn.
                if (start <= period.StartDate || c.OccupationCode.isEmpty() || titleChanges.contains(start))
                    continue;
                const TEmploymentContract before = period.ContractOn(start - 1);
                // A change counts only between two known codes, and only if ContractOn picks the
                // new code for that day. While an earlier contract with its own code still runs, a
                // parallel one changes nothing.
                if (before.OccupationCode.isEmpty() || before.OccupationCode == c.OccupationCode || period.ContractOn(start).OccupationCode != c.OccupationCode)
                    continue;
                if (!c.IsSettledOn(start))
                    continue;
                // The title is asked for again because the running one already stands at the end
                // of the period and may have begun after this contract.
                TPayerRegistration change = EmploymentRegistration(TContractRegistrationKind::crkZua, person, period, titleOn(start), start,
                                                                   start + RegistrationDays);
                change.OccupationCode = c.OccupationCode;
                change.DataChange = true;
                change.InsuredFrom = period.StartDate;
                // Moves InsuredFrom to the latest title change before this day. With a period from
                // 1 January, a new title from 1 March and a new occupation code from 1 May, it
                // becomes 1 March.
                for (const TDateTime day : titleChanges)
                    if (day < start)
                        change.InsuredFrom = std::max(change.InsuredFrom, day);
                result << change;
            }
            // A period ending today or later gets no closing ZWUA yet.
            if (period.EndDate != 0 && period.EndDate < today) {
                const TEmploymentContract last = period.LastContract();
                if (last.IsSettledOn(period.EndDate)) {
                    // The event is the first day without insurance, but the term runs from the
                    // last day with it: an end on 31 March gives event day 1 April and due day 7
                    // April.
                    TPayerRegistration end = EmploymentRegistration(TContractRegistrationKind::crkZwua, person, period, title, period.EndDate + 1,
                                                                    period.EndDate + RegistrationDays);
                    end.ReasonCode = QStringLiteral("100");
                    if (last.HasTermination())
                        end.Termination = {period.EndDate, last.TerminationModeCode, last.TerminationLegalCode, last.TerminationLegalText,
                                           last.TerminationInitiatedBy};
                    result << end;
                }
            }
        }
        from = to;
    }
    // The first filing with the same person, kind, event day and title marks the registration. If
    // a title or a contract date is changed after filing, the key no longer matches and the
    // registration shows as not filed.
    for (TPayerRegistration& r : result)
        for (const TPayrollZusFiling& f : AFilings)
            if (f.PersonId == r.Person.Id && f.Kind == r.Kind && DateOf(f.EventDate) == DateOf(r.EventDate) &&
                f.InsuranceCode.compare(r.InsuranceCode, Qt::CaseInsensitive) == 0) {
                r.FiledOn = f.FiledOn;
                break;
            }
    return result;
}

TPayerRegistrations TPayerDeclarations::Registrations(TPayrollRepository& ARepository, qint32 ACompanyId, TDateTime ADate)
{
    TCivilContractRepository& civil = ARepository.Persons();
    if (!civil.Rates())
        throw ECivilContractError(QString::fromUtf8("Brak stawek (moduł Wskaźniki) - nie można ustalić zgłoszeń do ZUS."));
    const TContractPersons persons = civil.GetPersons(ACompanyId, true);
    const TCivilContracts civilContracts = civil.GetContracts(ACompanyId, 0, 0);
    const TContractRates rates = civil.Rates()->RatesOn(DateOf(ADate));
    // Each person's statements read once, when first needed, and kept for the call.
    QHash<qint32, TPersonStatements> statements;
    const auto statementsOf = [&](qint32 APersonId) {
        // The list is returned by value, so what a caller holds stays valid when a later insert
        // rehashes the table.
        auto it = statements.find(APersonId);
        if (it == statements.end())
            it = statements.insert(APersonId, civil.GetStatements(APersonId));
        return *it;
    };
    const TEmploymentContracts employment = ARepository.GetContracts(ACompanyId, 0);
    const auto employedOn = [&](qint32 APersonId, TDateTime ADay) {
        const TDateTime day = DateOf(ADay);
        return std::any_of(employment.begin(), employment.end(), [&](const TEmploymentContract& C) {
            return C.PersonId == APersonId && DateOf(C.StartDate) <= day && (C.EndDate == 0 || DateOf(C.EndDate) >= day);
        });
    };

    TPayerRegistrations result;
    for (const TContractRegistration& c : ContractRegistrations(civilContracts, persons, statementsOf, rates, DateOf(ADate))) {
        // The day tested against employment: the last day for a ZWUA, the conclusion day for a
        // RUD, the start otherwise. If an employment contract of the person covers it, both ends
        // included, the civil registration is left out.
        const TDateTime day = c.Kind == TContractRegistrationKind::crkZwua  ? c.Contract.EndDate
                              : c.Kind == TContractRegistrationKind::crkRud ? c.Contract.ConclusionDate
                                                                           : c.Contract.StartDate;
        if (employedOn(c.Person.Id, day))
            continue;
        TPayerRegistration r;
        r.Kind = c.Kind;
        r.Source = pzsBills;
        r.Person = c.Person;
        r.Civil = c;
        r.ContractNumber = c.Contract.Number;
        r.InsuranceCode = c.InsuranceCode;
        r.Insurance = c.Insurance;
        r.VoluntarySickness = c.VoluntarySickness;
        r.OccupationCode = c.Contract.OccupationCode;
        if (c.Kind == TContractRegistrationKind::crkZwua) {
            // The event is the day after the contract ends, so an end on 30 June gives 1 July,
            // although the employment test above looks at 30 June.
            r.EventDate = DateOf(c.Contract.EndDate) + 1;
            r.ReasonCode = QStringLiteral("100");
        } else {
            r.EventDate = DateOf(day);
        }
        r.DueDate = c.DueDate;
        r.FiledOn = c.FiledOn;
        result << r;
    }
    result << EmploymentRegistrations(employment, persons, statementsOf, ARepository.GetZusFilings(ACompanyId), ADate);
    std::stable_sort(result.begin(), result.end(), [](const TPayerRegistration& A, const TPayerRegistration& B) {
        const int byName = TdmDatabase::ComparePolish(A.Person.LastFirstName(), B.Person.LastFirstName(), true, false);
        if (byName != 0)
            return byName < 0;
        if (A.Person.Id != B.Person.Id)
            return A.Person.Id < B.Person.Id;
        if (DateOf(A.EventDate) != DateOf(B.EventDate))
            return DateOf(A.EventDate) < DateOf(B.EventDate);
        // On the same day the ZWUA goes first, so a title change reads as leaving the old title
        // and then entering the new one; other ties keep the order in which they were added.
        return A.Kind == TContractRegistrationKind::crkZwua && B.Kind != TContractRegistrationKind::crkZwua;
    });
    return result;
}
