/*
 * Gathers a payer's monthly ZUS reports and yearly tax figures from payroll items and
 * civil-contract bills. ZusMonths loads the year's registers once into TZusYearData, and
 * ZusMonthOf then builds month after month from them: payroll and bill reports are merged by
 * person and title, the budget-financed, PPK and FEP parts are added, the reports are sorted and
 * totalled, and the RSA lines come last because they take their titles from the finished reports.
 * Days, statements and contract changes are fetched on first need and shared by the months. The
 * PIT-11 and tax-advance functions read the repository themselves and do not use these caches.
 */
#include "payroll/declarations/uPayerDeclarations.h"

#include "db/uDatabase.h"
#include "payroll/model/uPayrollMonth.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/ZlotyRounding.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Takes the length from the calendar, so February 2024 ends on the 29th. The month must be 1 to
// 12.
TDateTime MonthEndOf(int AYear, int AMonth) { return EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth()); }

// Gives 0 for two persons with the same name, so a caller that must keep them apart needs a
// further key.
int ComparePersons(const TContractPerson& A, const TContractPerson& B)
{
    return TdmDatabase::ComparePolish(A.LastFirstName(), B.LastFirstName(), true, false);
}

// The 5th and 6th characters of a title, which the budget-financed titles keep of the employee's.
QString TitleTail(const QString& ACode) { return ACode.mid(4, 2); }

// What the months of one year read of the company once and look up in memory.
struct TZusYearData {
    // Holds the repository by reference, so it must outlive this object. The lists stay empty
    // until Load is called.
    TZusYearData(TPayrollRepository& ARepo, qint32 ACompanyId, int AYear) : Repo(ARepo), CompanyId(ACompanyId), Year(AYear) {}
    TPayrollRepository& Repo;
    qint32 CompanyId = 0;
    int Year = 0;
    TContractPersons Persons;
    // Person id to position in Persons; the list must not be reordered or shortened once this is
    // filled.
    QHash<qint32, int> PersonIndex;
    TContractBills Bills;
    TPayrollItems Items;
    TAbsences Absences;
    TEmploymentContracts Contracts;
    TCivilContracts Civil;
    TPpkSettingsList PpkSettings;
    TPpkExclusions PpkRefunds;
    // Whether the payer itself pays the benefits, by year; Load fills just the previous and the
    // current year.
    QHash<int, bool> PayerPays;
    // This cache and the next two start empty and are filled through TZusMonthData, so a person or
    // contract is queried once however many months are built.
    QHash<qint32, TAbsenceDays> Days;
    QHash<qint32, TPersonStatements> Statements;
    QHash<qint32, TEmploymentChanges> Changes;

    // Call once, before any TZusMonthData is made. The registers are read for the whole company
    // and the whole year, so building twelve months costs no more of these queries than building
    // one.
    void Load()
    {
        Persons = Repo.Persons().GetPersons(CompanyId, true);
        for (int i = 0; i < Persons.size(); ++i)
            PersonIndex.insert(Persons[i].Id, i);
        // Month 0 asks for the whole year.
        Bills = Repo.Persons().GetBills(CompanyId, TContractBillFilter::ForMonth(Year, 0));
        Items = Repo.GetCompanyItems(CompanyId, Year);
        Absences = Repo.GetAbsences(CompanyId, 0, 0, 0);
        Contracts = Repo.GetContracts(CompanyId, 0);
        Civil = Repo.Persons().GetContracts(CompanyId, 0, 0);
        PpkSettings = Repo.GetPpkSettings(CompanyId);
        PpkRefunds = PpkRefundsOf(TPayrollAdditionsLink::Global().CompanyRefundExclusions, Repo.Connection(), CompanyId);
        // The previous year is needed because an item paid in January can cover days of December,
        // and the rule follows the year of the day.
        PayerPays.insert(Year - 1, Repo.BenefitsPayer(CompanyId, Year - 1).PayerPays);
        PayerPays.insert(Year, Repo.BenefitsPayer(CompanyId, Year).PayerPays);
    }
};

// One month of a year: the year's registers and caches, and the absences that concern the month.
struct TZusMonthData {
    // MonthStart and MonthEnd are computed from the member Year, which works because Year is
    // declared before them; members are initialised in order of declaration.
    TZusMonthData(TZusYearData& AYearData, int AMonth)
        : YearData(AYearData), Repo(AYearData.Repo), CompanyId(AYearData.CompanyId), Year(AYearData.Year), Month(AMonth),
          MonthStart(EncodeDate(Year, AMonth, 1)), MonthEnd(MonthEndOf(Year, AMonth)), Bills(AYearData.Bills), Items(AYearData.Items)
    {
    }
    TZusYearData& YearData;
    TPayrollRepository& Repo;
    qint32 CompanyId = 0;
    int Year = 0;
    int Month = 0;
    TDateTime MonthStart = 0;
    TDateTime MonthEnd = 0;
    // These two refer to the year's full lists, not the month's, so every step has to filter by
    // month itself.
    const TContractBills& Bills;
    const TPayrollItems& Items;
    // The company's absences overlapping the month, and the persons with one overlapping the earliest
    // payroll month of an item paid in it: nobody else has days to report.
    TAbsences MonthAbsences;
    QSet<qint32> AbsentPersons;

    // Civil and payroll records can name a person outside the register; check here before calling
    // Person.
    bool Known(qint32 APersonId) const { return YearData.PersonIndex.contains(APersonId); }
    // Requires Known to be true: for an unknown id the lookup gives position 0, which is somebody
    // else.
    const TContractPerson& Person(qint32 APersonId) const { return YearData.Persons[YearData.PersonIndex.value(APersonId)]; }
    // Returns a reference into the hash. Use it at once, since a later insert for another person
    // can move the entries.
    const TAbsenceDays& DaysOf(qint32 APersonId)
    {
        auto it = YearData.Days.find(APersonId);
        if (it == YearData.Days.end())
            it = YearData.Days.insert(APersonId, Repo.AbsenceDays(APersonId));
        return *it;
    }
    // Persons without an absence near the month get an empty list straight away, which spares a
    // query for the many who were never away.
    TAbsenceDays DaysBetween(qint32 APersonId, TDateTime AFrom, TDateTime ATo)
    {
        return AbsentPersons.contains(APersonId) ? TAbsenceDayArrayHelper::Between(DaysOf(APersonId), AFrom, ATo) : TAbsenceDays();
    }
    // Cached per contract; as with DaysOf, do not keep the reference across another call.
    const TEmploymentChanges& ChangesOf(qint32 AContractId)
    {
        auto it = YearData.Changes.find(AContractId);
        if (it == YearData.Changes.end())
            it = YearData.Changes.insert(AContractId, Repo.GetChanges(AContractId));
        return *it;
    }
    // Caches all statements of the person and picks the one for the day, so asking about several
    // days costs one query.
    QString EmployeeCodeOn(qint32 APersonId, TDateTime ADay)
    {
        auto it = YearData.Statements.find(APersonId);
        if (it == YearData.Statements.end())
            it = YearData.Statements.insert(APersonId, Repo.Persons().GetStatements(APersonId));
        return EmployeeInsuranceCode(TPersonStatementArrayHelper::StatementOn(*it, ADay));
    }
    // Years that Load did not read count as not paid by the payer.
    bool PayerPays(int AYear) const { return YearData.PayerPays.value(AYear, false); }
    // Employer sick pay counts always, a ZUS benefit only if the payer pays benefits in the year
    // of that day. For 30 December paid in January the old year's rule decides.
    bool PayerPaidDay(const TAbsenceDay& ADay) const
    {
        return ADay.Pay == TAbsencePay::apEmployer || (ADay.Pay == TAbsencePay::apZus && PayerPays(ToQDate(ADay.Date).year()));
    }
};

// The title of the person's last "0110" report; empty when none.
QString LastEmploymentTitle(const TPayerZusReports& AReports, qint32 APersonId)
{
    // Goes backwards, so the result depends on the order of the list. After the sort in
    // ZusMonthOf, a person with 011000 and 011010 gets 011010.
    for (int i = int(AReports.size()) - 1; i >= 0; --i)
        if (AReports[i].Report.Person.Id == APersonId && AReports[i].Report.InsuranceCode.startsWith(QLatin1String("0110")))
            return AReports[i].Report.InsuranceCode;
    return {};
}

// Prefers a title actually reported this month, so that the RSA line agrees with the reports. A
// person without an employment report gets the code from the statement for ADay.
QString RsaTitle(TZusMonthData& AData, const TPayerZusReports& AReports, qint32 APersonId, TDateTime ADay)
{
    const QString title = LastEmploymentTitle(AReports, APersonId);
    return title.isEmpty() ? AData.EmployeeCodeOn(APersonId, ADay) : title;
}

// Returns the first match at or after AFrom, or -1; AFrom lets a caller continue behind a match it
// has already rejected.
int IndexOfPersonReport(const TPayerZusReports& AReports, qint32 APersonId, const std::function<bool(const TPayerZusReport&)>& AWhich,
                        int AFrom = 0)
{
    for (int i = AFrom; i < AReports.size(); ++i)
        if (AReports[i].Report.Person.Id == APersonId && AWhich(AReports[i]))
            return i;
    return -1;
}

// Amounts start at their defaults and are added by the caller.
TPayerZusReport NewReport(const TContractPerson& APerson, const QString& ATitle, TPayerZusSource ASource)
{
    TPayerZusReport r;
    r.Report.Person = APerson;
    r.Report.InsuranceCode = ATitle;
    r.Sources = TPayerZusSources::Of(ASource);
    return r;
}

// Steps 5 and 6: the budget-financed maternity titles.
void AddMaternity(TZusMonthData& AData, TPayerZusMonth& AMonth)
{
    for (const TPayrollItem& item : AData.Items) {
        // Goes by the payment date, not the payroll month: a March item paid in April belongs to
        // April. A top-up alone is enough to need the report.
        if (item.PayrollStatus != TPayrollStatus::prsApproved || !DateInMonth(item.PaymentDate, AData.Year, AData.Month) ||
            item.Maternity + item.ParentalTopUp <= Currency() || !AData.Known(item.PersonId))
            continue;
        // For an employee coded 011010 the tail is 10 and the title becomes 124010.
        const QString title = QStringLiteral("1240") + TitleTail(AData.EmployeeCodeOn(item.PersonId, item.PaymentDate));
        // A second item of the same person and title adds to the first one's report.
        int i = TPayerZusReportArrayHelper::IndexOf(AMonth.Reports, item.PersonId, title);
        if (i < 0)
            i = TPayerZusReportArrayHelper::Add(AMonth.Reports, NewReport(AData.Person(item.PersonId), title, pzsPayroll));
        AMonth.Reports[i].Report.PensionBase += item.MaternityPensionBase;
        AMonth.Reports[i].PensionBudget += item.MaternityPension;
        AMonth.Reports[i].DisabilityBudget += item.MaternityDisability;
        AMonth.ParentalTopUps += item.ParentalTopUp;
    }
    // What follows reports maternity without a payment, which is done only by a payer that pays
    // the benefits itself.
    if (!AData.PayerPays(AData.Year))
        return;
    QSet<qint32> seen;
    for (const TAbsence& a : AData.MonthAbsences) {
        if (a.Kind != TAbsenceKind::akMaternity || !AData.Known(a.PersonId) || seen.contains(a.PersonId))
            continue;
        seen.insert(a.PersonId);
        const TAbsenceDays days = AData.DaysBetween(a.PersonId, AData.MonthStart, AData.MonthEnd);
        TDateTime last = 0;
        // Leaves the last benefit day in the month, whose date then selects the statement for the
        // title; 0 means there was no such day.
        for (const TAbsenceDay& d : days)
            if (d.Kind == TAbsenceKind::akMaternity && d.Pay == TAbsencePay::apZus)
                last = d.Date;
        if (last == 0)
            continue;
        // The first loop has already reported a payment for this person, so a zero-base report
        // would contradict it.
        if (IndexOfPersonReport(AMonth.Reports, a.PersonId, [](const TPayerZusReport& r) { return r.IsMaternity(); }) >= 0)
            continue;
        // An unapproved item that pays maternity this month holds the zero report back, because
        // "no payment" may stop being true on approval.
        const bool draftPaid = std::any_of(AData.Items.cbegin(), AData.Items.cend(), [&](const TPayrollItem& item) {
            return item.PersonId == a.PersonId && item.PayrollStatus != TPayrollStatus::prsApproved && item.Maternity > Currency() &&
                   DateInMonth(item.PaymentDate, AData.Year, AData.Month);
        });
        if (draftPaid)
            continue;
        TPayerZusReport r =
            NewReport(AData.Person(a.PersonId), QStringLiteral("1240") + TitleTail(AData.EmployeeCodeOn(a.PersonId, last)), pzsPayroll);
        r.MaternityNoPayment = true;
        AMonth.Reports.append(r);
    }
}

// Step 7: parental leave, financed by the budget on a base of its own.
void AddParentalLeave(TZusMonthData& AData, TPayerZusMonth& AMonth)
{
    // Without a rates provider neither the contributions nor the health base can be worked out, so
    // no parental leave is reported.
    if (!AData.Repo.Rates())
        return;
    // Both ends count: 1 to 30 April is a difference of 29 plus 1.
    const int daysInMonth = int(AData.MonthEnd - AData.MonthStart) + 1;
    QSet<qint32> seen;
    for (const TAbsence& a : AData.MonthAbsences) {
        if (a.Kind != TAbsenceKind::akParentalLeave || !AData.Known(a.PersonId) || seen.contains(a.PersonId))
            continue;
        // One report covers all of the person's leaves in the month, so later records of the same
        // person are passed over.
        seen.insert(a.PersonId);
        TAbsences leaves;
        // Reads the person's leaves of all dates, because the chain below may reach back well
        // before this month.
        for (const TAbsence& l : AData.Repo.GetAbsences(AData.CompanyId, a.PersonId, 0, 0))
            if (l.Kind == TAbsenceKind::akParentalLeave)
                leaves.append(l);
        int leaveDays = 0;
        TDateTime chainStart = 0;
        for (const TAbsence& l : leaves) {
            if (!l.Overlaps(AData.MonthStart, AData.MonthEnd))
                continue;
            // The part of the leave inside the month: 20 March to 10 April gives, for April, 10
            // minus 1 plus 1, so 10 days.
            leaveDays += int(std::min(l.DateTo, AData.MonthEnd) - std::max(l.DateFrom, AData.MonthStart)) + 1;
            if (chainStart == 0 || l.DateFrom < chainStart)
                chainStart = l.DateFrom;
        }
        if (leaveDays <= 0)
            continue;
        // Moves the start back while another leave ends on the day before it. With leaves of 1
        // January to 31 March and 1 April to 30 June, May starts from 1 April and ends up at 1
        // January. Passes repeat because the list need not be in date order.
        for (bool moved = true; moved;) {
            moved = false;
            for (const TAbsence& l : leaves)
                if (l.DateTo == chainStart - 1) {
                    chainStart = l.DateFrom;
                    moved = true;
                }
        }
        QString rule;
        Currency base = AData.Repo.ParentalLeaveBase(a.PersonId, chainStart, AData.MonthStart, rule);
        // A partial month takes a share by calendar days: a base of 3000 with 10 of 30 days gives
        // 1000.
        if (leaveDays < daysInMonth)
            base = RoundMoney(Currency::MulDiv(base, leaveDays, daysInMonth, TRoundingMode::HalfEven));
        const TPayrollRates rates = AData.Repo.Rates()->RatesOn(AData.MonthStart);
        TPayerZusReport r = NewReport(AData.Person(a.PersonId),
                                      QStringLiteral("1211") + TitleTail(AData.EmployeeCodeOn(a.PersonId, AData.MonthEnd)), pzsPayroll);
        r.Report.PensionBase = base;
        // Unlike the pension base, the health base is not reduced for a partial month.
        r.Report.HealthBase = rates.ParentalLeaveHealthBase;
        // The budget bears both shares, so the payer's and the insured's rates are added before
        // the percentage is taken.
        r.PensionBudget = PercentOf(base, rates.PensionPayer + rates.PensionInsured);
        r.DisabilityBudget = PercentOf(base, rates.DisabilityPayer + rates.DisabilityInsured);
        r.HealthBudget = PercentOf(rates.ParentalLeaveHealthBase, rates.Health);
        AMonth.Reports.append(r);
    }
}

// True when the contract overlaps the month by at least a day; an end of 0 means it is open-ended.
bool RunsIn(TDateTime AStart, TDateTime AEnd, const TZusMonthData& AData)
{
    return AStart <= AData.MonthEnd && (AEnd == 0 || AEnd >= AData.MonthStart);
}

// Step 8: the employer's PPK contributions transferred in the month.
void AddPpk(TZusMonthData& AData, TPayerZusMonth& AMonth)
{
    const TEmploymentContracts& contracts = AData.YearData.Contracts;
    const TCivilContracts& civilContracts = AData.YearData.Civil;
    // Copies, because January appends last year's records and the year's shared lists must stay as
    // they are for the later months.
    TPayrollItems items = AData.Items;
    TContractBills bills = AData.Bills;
    // January's transfers can come from payments made late last year, which this year's lists do
    // not cover.
    if (AData.Month == 1) {
        // Takes items that were paid last year and do not belong to this year either, so that an
        // item this year's list may already hold is not counted twice.
        for (const TPayrollItem& item : AData.Repo.GetCompanyItems(AData.CompanyId, AData.Year - 1))
            if (item.PaymentDate != 0 && ToQDate(item.PaymentDate).year() == AData.Year - 1 && item.Year != AData.Year)
                items.append(item);
        bills += AData.Repo.Persons().GetBills(AData.CompanyId, TContractBillFilter::ForMonth(AData.Year - 1, 12));
    }
    const TPpkEmployerTransfers transfers =
        PpkEmployerTransfers(items, bills, AData.YearData.PpkSettings, AData.Year, AData.Month, AData.YearData.PpkRefunds);
    for (const TPpkEmployerTransfer& t : transfers) {
        const TPayerZusSource source = t.FromBill ? pzsBills : pzsPayroll;
        // The report is sought in stages: the same person and title first, then any report not
        // financed by the budget, then a new one.
        int target = TPayerZusReportArrayHelper::IndexOf(AMonth.Reports, t.PersonId, t.InsuranceCode);
        // Budget-financed reports do not take the employer's contribution, even when the title
        // matches.
        if (target >= 0 && AMonth.Reports[target].IsBudgetFinanced())
            target = -1;
        if (target < 0) {
            const auto notBudget = [](const TPayerZusReport& r) { return !r.IsBudgetFinanced(); };
            target = IndexOfPersonReport(AMonth.Reports, t.PersonId, notBudget);
            // The first candidate comes from the other source, so look for one of the same source.
            // The search starts behind it, since it was the first that qualified; if none is
            // found, it is used after all.
            if (target >= 0 && !AMonth.Reports[target].Sources.Has(source)) {
                const int better = IndexOfPersonReport(
                    AMonth.Reports, t.PersonId, [&](const TPayerZusReport& r) { return notBudget(r) && r.Sources.Has(source); }, target + 1);
                if (better >= 0)
                    target = better;
            }
        }
        if (target < 0) {
            if (!AData.Known(t.PersonId))
                continue; // outside the register: nobody to report it under
            // Whether the person still has a contract in this month; money can be transferred
            // after the contract has ended.
            bool running = false;
            if (t.FromBill) {
                // For a transfer from a bill only a mandate contract that was not cancelled counts
                // as running.
                for (const TCivilContract& c : civilContracts)
                    running = running || (c.PersonId == t.PersonId && c.Kind == ckMandate && c.Status != TContractStatus::cstCancelled &&
                                          RunsIn(c.StartDate, c.EndDate, AData));
            } else {
                for (const TEmploymentContract& c : contracts)
                    running = running || (c.PersonId == t.PersonId && RunsIn(c.StartDate, c.EndDate, AData));
            }
            // A running contract keeps its own title. After it ended, 011010 becomes 300010, the
            // tail being kept.
            TPayerZusReport r = NewReport(AData.Person(t.PersonId),
                                          running ? t.InsuranceCode : QStringLiteral("3000") + TitleTail(t.InsuranceCode), source);
            // Keeps the person out of InsuredCount, as the report carries nothing but the PPK
            // amount.
            r.PpkOnly = true;
            if (running) {
                r.WorkTimeNumerator = t.WorkTimeNumerator;
                r.WorkTimeDenominator = t.WorkTimeDenominator;
            }
            // The new report is in the list for the person's next transfer to find.
            target = TPayerZusReportArrayHelper::Add(AMonth.Reports, r);
        }
        AMonth.Reports[target].PpkEmployer += t.Amount;
    }
}

// Step 9: the bridging-pension fund.
void AddFep(TZusMonthData& AData, TPayerZusMonth& AMonth)
{
    const TEmploymentContracts& contracts = AData.YearData.Contracts;
    QSet<qint32> persons;
    QSet<QString> positions;
    for (const TPayrollItem& item : AData.Items) {
        // Goes by the payroll month, unlike the steps that go by the payment date.
        if (item.PayrollStatus != TPayrollStatus::prsApproved || item.Year != AData.Year || item.Month != AData.Month ||
            item.Fep <= Currency())
            continue;
        AMonth.Fep += item.Fep;
        // A person with two items adds both amounts but is counted once.
        persons.insert(item.PersonId);
        const int c = TEmploymentContractArrayHelper::IndexOf(contracts, item.ContractId);
        // The amount and the person are already counted; without the contract only the position
        // stays unknown.
        if (c < 0)
            continue;
        // The position as it stands at the end of the month, after contract changes. Trimming and
        // lower case make "Spawacz " and "spawacz" one position.
        const QString position =
            EmploymentTermsOn(AData.ChangesOf(contracts[c].Id), contracts[c], AData.MonthEnd).Position.trimmed().toLower();
        if (!position.isEmpty())
            positions.insert(position);
    }
    AMonth.FepCount = int(persons.size());
    // When no position is known at all, the number of persons stands in for it.
    AMonth.FepPositions = positions.isEmpty() ? AMonth.FepCount : int(positions.size());
}

// Steps 12 to 14: the RSA lines.
void AddRsa(TZusMonthData& AData, TPayerZusMonth& AMonth)
{
    // Shared by both item loops, and by the search for top-ups, so that they agree on which items
    // count as paid this month.
    const auto inMonth = [&](const TPayrollItem& item) {
        return item.PayrollStatus == TPayrollStatus::prsApproved && DateInMonth(item.PaymentDate, AData.Year, AData.Month) &&
               AData.Known(item.PersonId);
    };
    QSet<qint64> seen;
    for (const TPayrollItem& item : AData.Items) {
        if (!inMonth(item))
            continue;
        // Person 12 with March 2025 gives 12202503. Year and month together stay below 1000000, so
        // two persons cannot share a key. Several items for one payroll month would otherwise list
        // the same days again.
        const qint64 key = qint64(item.PersonId) * 1000000 + item.Year * 100 + item.Month;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const TContractPerson& person = AData.Person(item.PersonId);
        // The days come from the payroll month that the item settles, so March days paid on 10
        // April are reported in April.
        const TDateTime itemStart = EncodeDate(item.Year, item.Month, 1);
        const TDateTime itemEnd = MonthEndOf(item.Year, item.Month);
        const QString title = RsaTitle(AData, AMonth.Reports, person.Id, itemEnd);
        Currency topUps;
        // Sums the top-ups of all the person's items for that payroll month, because the others
        // are skipped by the key above.
        for (const TPayrollItem& other : AData.Items)
            if (other.PersonId == item.PersonId && other.Year == item.Year && other.Month == item.Month && inMonth(other))
                topUps += other.ParentalTopUp;
        bool topUpDay = false;
        for (const TAbsenceDay& d : AData.DaysBetween(item.PersonId, itemStart, itemEnd)) {
            if (!AData.PayerPaidDay(d))
                continue;
            // Days arrive one at a time and AddRsaDay joins neighbours into one line.
            TPayerDeclarations::AddRsaDay(AMonth.Rsa, person, title, d.ZusCode(), d.Date, d.DailyPay);
            if (topUps > Currency() && d.Pay == TAbsencePay::apZus && d.Kind == TAbsenceKind::akMaternity &&
                MaternityLeaveIsMaternal(d.MaternityLeave)) {
                // A maternal leave day covered by a top-up gets a second line, code 329. Its
                // amount is left at zero here, since the top-up is known as a sum and not by day.
                TPayerDeclarations::AddRsaDay(AMonth.Rsa, person, title, QStringLiteral("329"), d.Date, {});
                topUpDay = true;
            }
            // Only ZUS benefits enter the monthly sums; employer sick pay is reported in the lines
            // but not added here.
            if (d.Pay == TAbsencePay::apZus)
                (d.FromAccidentInsurance() ? AMonth.AccidentBenefits : AMonth.SicknessBenefits) += d.DailyPay;
        }
        // Puts the whole top-up on the person's most recent 329 line. The flag ensures that this
        // item's days produced one, so an earlier month's line is not charged.
        if (topUpDay)
            for (int i = int(AMonth.Rsa.size()) - 1; i >= 0; --i)
                if (AMonth.Rsa[i].Person.Id == item.PersonId && AMonth.Rsa[i].Code == QLatin1String("329")) {
                    AMonth.Rsa[i].Amount += topUps;
                    break;
                }
    }

    // Hands the year rule to MaternityBenefitDays as a function, since the days of one absence may
    // fall in two years.
    const auto payerPays = [&](int AYear) { return AData.PayerPays(AYear); };
    for (const TPayrollItem& item : AData.Items) {
        if (!inMonth(item))
            continue;
        for (const TPayComponent& c : item.Components) {
            // Needs a source to find the days by and an amount to report.
            if (c.Kind != TPayComponentKind::pckMaternity || c.SourceId == 0 || c.Amount.IsZero())
                continue;
            const TAbsenceDays days = MaternityBenefitDays(AData.DaysOf(item.PersonId), c.SourceId, payerPays);
            if (days.isEmpty())
                continue;
            TPayerRsaEntry e;
            e.Person = AData.Person(item.PersonId);
            e.InsuranceCode = RsaTitle(AData, AMonth.Reports, e.Person.Id, AData.MonthEnd);
            e.Code = QStringLiteral("311");
            // The line runs from the first to the last day found, while Days is the number of days
            // in the list.
            e.DateFrom = days.first().Date;
            e.DateTo = days.last().Date;
            e.Days = int(days.size());
            e.Amount = c.Amount;
            AMonth.Rsa.append(e);
            AMonth.SicknessBenefits += c.Amount;
        }
    }

    // The last pass adds the days that the payer does not pay, with a zero amount. It goes by the
    // calendar month, because there is no payment to date them by.
    QSet<qint32> persons;
    for (const TAbsence& a : AData.MonthAbsences) {
        if (!AData.Known(a.PersonId) || persons.contains(a.PersonId))
            continue;
        persons.insert(a.PersonId);
        const TContractPerson& person = AData.Person(a.PersonId);
        const QString title = RsaTitle(AData, AMonth.Reports, person.Id, AData.MonthEnd);
        for (const TAbsenceDay& d : AData.DaysBetween(a.PersonId, AData.MonthStart, AData.MonthEnd)) {
            const QString code = d.ZusCode();
            // Days paid by the payer are left to the first pass, which reports them when their
            // item is paid; listing them here would report them twice.
            if (!code.isEmpty() && !AData.PayerPaidDay(d))
                TPayerDeclarations::AddRsaDay(AMonth.Rsa, person, title, code, d.Date, {});
        }
    }
}

} // namespace

void TPayerZusReport::AddAmounts(const TContractZusReport& A) { AddZusAmounts(Report, A); }

// Adds the amounts and the bill count and leaves the person and title alone, so it serves both for
// merging two reports and for the month's totals. A new amount in TContractZusReport must be added
// here, or it drops out of both.
void AddZusAmounts(TContractZusReport& Report, const TContractZusReport& A)
{
    Report.PensionBase += A.PensionBase;
    Report.SocialBase += A.SocialBase;
    Report.HealthBase += A.HealthBase;
    Report.PensionInsured += A.PensionInsured;
    Report.PensionPayer += A.PensionPayer;
    Report.DisabilityInsured += A.DisabilityInsured;
    Report.DisabilityPayer += A.DisabilityPayer;
    Report.Sickness += A.Sickness;
    Report.Accident += A.Accident;
    Report.LaborFund += A.LaborFund;
    Report.Fgsp += A.Fgsp;
    Report.Health += A.Health;
    Report.BillCount += A.BillCount;
}

// The tests run from the special cases to the general one: a PPK-only report also has a source and
// would otherwise be described as a payroll or bill report.
QString TPayerZusReport::Description() const
{
    if (PpkOnly)
        return QStringLiteral("tylko wpłata PPK pracodawcy");
    if (IsMaternity())
        return MaternityNoPayment ? QStringLiteral("zasiłek macierzyński - bez wypłaty w miesiącu (zerowa podstawa)")
                                  : QStringLiteral("zasiłek macierzyński (składki z budżetu państwa)");
    if (IsParentalLeave())
        return QStringLiteral("urlop wychowawczy (składki z budżetu państwa)");
    if (Sources.Bills && Sources.Payroll)
        return QStringLiteral("lista płac i rachunki");
    return Sources.Payroll ? QStringLiteral("lista płac") : QStringLiteral("rachunki");
}

// Counts persons, not reports: someone with an employment and a mandate title is one insured.
int TPayerZusMonth::InsuredCount() const
{
    QSet<qint32> persons;
    for (const TPayerZusReport& r : Reports)
        if (!r.PpkOnly)
            persons.insert(r.Report.Person.Id);
    return int(persons.size());
}

// Summed from the reports, because Totals does not hold the parts paid by the budget.
Currency TPayerZusMonth::BudgetTotal() const
{
    Currency r;
    for (const TPayerZusReport& report : Reports)
        r += report.PensionBudget + report.DisabilityBudget + report.HealthBudget;
    return r;
}

Currency TPayerZusMonth::PpkEmployerTotal() const
{
    Currency r;
    for (const TPayerZusReport& report : Reports)
        r += report.PpkEmployer;
    return r;
}

// December runs over into the next year: 12/2025 gives 15 January 2026.
TDateTime TPayerZusMonth::DueDate() const { return Month == 12 ? EncodeDate(Year + 1, 1, 15) : EncodeDate(Year, Month + 1, 15); }

// First report with exactly this person and title, or -1. The same title of another person does
// not match.
int TPayerZusReportArrayHelper::IndexOf(const TPayerZusReports& A, qint32 APersonId, const QString& AInsuranceCode)
{
    for (int i = 0; i < A.size(); ++i)
        if (A[i].Report.Person.Id == APersonId && A[i].Report.InsuranceCode == AInsuranceCode)
            return i;
    return -1;
}

// The index returned holds until the list is sorted, so use it before that step of ZusMonthOf.
int TPayerZusReportArrayHelper::Add(TPayerZusReports& A, const TPayerZusReport& AReport)
{
    A.append(AReport);
    return int(A.size()) - 1;
}

// The same rule as RsaTitle for a caller without the year's caches; the statement is queried only
// when the reports give no title.
QString TPayerDeclarations::RsaInsuranceCode(TPayrollRepository& ARepository, const TPayerZusReports& AReports,
                                             const TContractPerson& APerson, TDateTime ADay)
{
    const QString title = LastEmploymentTitle(AReports, APerson.Id);
    return title.isEmpty() ? EmployeeInsuranceCode(ARepository.Persons().StatementOn(APerson.Id, ADay)) : title;
}

void TPayerDeclarations::AddRsaDay(TPayerRsaEntries& AEntries, const TContractPerson& APerson, const QString& AInsuranceCode,
                                   const QString& ACode, TDateTime ADay, Currency AAmount)
{
    // Extends a line of the same person and code that ended the day before, so days must come in
    // ascending order: 3, 4 and 5 March become one line of 3 days, while 7 March starts another.
    // The extended line keeps the title it began with.
    for (int i = int(AEntries.size()) - 1; i >= 0; --i) {
        TPayerRsaEntry& e = AEntries[i];
        if (e.Person.Id == APerson.Id && e.Code == ACode && e.DateTo == ADay - 1) {
            e.DateTo = ADay;
            ++e.Days;
            e.Amount += AAmount;
            return;
        }
    }
    AEntries.append({APerson, AInsuranceCode, ACode, ADay, ADay, 1, AAmount});
}

// A positive rate on one of the month's payrolls wins over the general rates, which serve when
// there is no such payroll. Zero means that no rate was found.
Currency TPayerDeclarations::MonthAccidentRate(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AMonth)
{
    for (const TPayroll& p : ARepository.GetPayrolls(ACompanyId, 0, 0))
        if (p.Year == AYear && p.Month == AMonth && p.AccidentRate > Currency())
            return p.AccidentRate;
    const IContractRatesProviderPtr& rates = ARepository.Persons().Rates();
    if (!rates)
        return {};
    try {
        return rates->RatesOn(EncodeDate(AYear, AMonth, 1)).Accident;
    } catch (const ECivilContractError&) {
        return {}; // no rates of the day: the file's check names the missing rate
    }
}

namespace {

// The order of steps matters: the absences are narrowed first, AddPpk needs the payroll and bill
// reports to attach to, and AddRsa needs them sorted.
TPayerZusMonth ZusMonthOf(TZusYearData& AYearData, int AMonth)
{
    const int year = AYearData.Year;
    TPayerZusMonth r;
    r.Year = year;
    r.Month = AMonth;
    TZusMonthData data(AYearData, AMonth);
    // The window starts as the month and widens to the payroll months of the items paid in it. For
    // April with a March item it becomes 1 March to 30 April, so that March absences are looked up
    // too.
    TDateTime windowFrom = data.MonthStart, windowTo = data.MonthEnd;
    // The year and month are tested before they are turned into dates, because a month outside 1
    // to 12 has no first or last day.
    for (const TPayrollItem& item : data.Items)
        if (item.PayrollStatus == TPayrollStatus::prsApproved && DateInMonth(item.PaymentDate, year, AMonth) && item.Year > 0 &&
            item.Month >= 1 && item.Month <= 12) {
            windowFrom = std::min(windowFrom, EncodeDate(item.Year, item.Month, 1));
            windowTo = std::max(windowTo, MonthEndOf(item.Year, item.Month));
        }
    for (const TAbsence& a : AYearData.Absences) {
        if (a.DateTo < windowFrom || a.DateFrom > windowTo)
            continue;
        // Anyone absent within the window may have days to report, but only an absence touching
        // the month itself goes into MonthAbsences.
        data.AbsentPersons.insert(a.PersonId);
        if (a.Overlaps(data.MonthStart, data.MonthEnd))
            data.MonthAbsences.append(a);
    }

    const TContractZusMonth civil = ContractZusMonth(AYearData.Persons, data.Bills, year, AMonth);
    const TPayrollZusMonth payroll = BuildPayrollZusMonth(AYearData.Persons, data.Items, year, AMonth);
    r.BillDrafts = civil.DraftCount;
    r.PayrollDrafts = payroll.DraftCount;
    for (const TPayrollZusReport& p : payroll.Reports) {
        TPayerZusReport report;
        report.Report = p.Report;
        report.Sources = TPayerZusSources::Of(pzsPayroll);
        report.WorkTimeNumerator = p.WorkTimeNumerator;
        report.WorkTimeDenominator = p.WorkTimeDenominator;
        r.Reports.append(report);
    }
    for (const TContractZusReport& c : civil.Reports) {
        // A bill with the same person and title joins the payroll report, which then carries both
        // sources; a different title stays a report of its own.
        const int i = TPayerZusReportArrayHelper::IndexOf(r.Reports, c.Person.Id, c.InsuranceCode);
        if (i < 0) {
            TPayerZusReport report;
            report.Report = c;
            report.Sources = TPayerZusSources::Of(pzsBills);
            r.Reports.append(report);
        } else {
            r.Reports[i].AddAmounts(c);
            r.Reports[i].Sources.Add(pzsBills);
        }
    }

    AddMaternity(data, r);
    AddParentalLeave(data, r);
    AddPpk(data, r);
    AddFep(data, r);

    // By name and then title. LastEmploymentTitle relies on this order when AddRsa runs.
    std::stable_sort(r.Reports.begin(), r.Reports.end(), [](const TPayerZusReport& A, const TPayerZusReport& B) {
        const int c = ComparePersons(A.Report.Person, B.Report.Person);
        return c != 0 ? c < 0 : A.Report.InsuranceCode < B.Report.InsuranceCode;
    });
    for (const TPayerZusReport& report : r.Reports)
        AddZusAmounts(r.Totals, report.Report);

    // Comes after the sort and after AddMaternity, which has already summed the parental top-ups
    // for the month.
    AddRsa(data, r);

    // Daily amounts are added unrounded and rounded once here, so that small differences do not
    // pile up over the days.
    r.SicknessBenefits = RoundMoney(r.SicknessBenefits);
    r.AccidentBenefits = RoundMoney(r.AccidentBenefits);
    r.ParentalTopUps = RoundMoney(r.ParentalTopUps);
    // A paid line with one of these codes counts as one, whatever its dates, while a zero-amount
    // line keeps its number of days. It has to wait until AddRsa is done, because AddRsaDay still
    // counts the days up.
    for (TPayerRsaEntry& e : r.Rsa)
        if ((e.Code == QLatin1String("321") || e.Code == QLatin1String("322")) && e.Amount > Currency())
            e.Days = 1;
    std::stable_sort(r.Rsa.begin(), r.Rsa.end(), [](const TPayerRsaEntry& A, const TPayerRsaEntry& B) {
        const int c = ComparePersons(A.Person, B.Person);
        if (c != 0)
            return c < 0;
        // Two persons with the same name are told apart by id, so that their lines do not mix by
        // date.
        if (A.Person.Id != B.Person.Id)
            return A.Person.Id < B.Person.Id;
        return A.DateFrom < B.DateFrom;
    });
    return r;
}

} // namespace

// A range of one month gives exactly one element, so first() has something to return. For several
// months call ZusMonths, which loads the year once.
TPayerZusMonth TPayerDeclarations::ZusMonth(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AMonth)
{
    return ZusMonths(ARepository, ACompanyId, AYear, AMonth, AMonth).first();
}

QList<TPayerZusMonth> TPayerDeclarations::ZusMonths(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear, int AFromMonth,
                                                    int AToMonth)
{
    QList<TPayerZusMonth> months;
    // An empty range returns before anything is read from the database.
    if (AFromMonth > AToMonth)
        return months;
    TZusYearData year(ARepository, ACompanyId, AYear);
    year.Load();
    for (int month = AFromMonth; month <= AToMonth; ++month)
        months.append(ZusMonthOf(year, month));
    return months;
}

// Exempt revenue is kept apart from the taxed rows, so it has to be added for the full sum.
// Maternity and other sources are separate from EmploymentTotal and are added as well.
Currency TPayerPit11::RevenueTotal() const
{
    return Civil.SpecificWork.Revenue + Civil.Mandate.Revenue + Civil.MandateYouth.Revenue + Civil.MandateSenior.Revenue +
           Civil.ExemptYouth + Civil.ExemptOther + Payroll.EmploymentTotal().Revenue + Payroll.ExemptYouth + Payroll.ExemptOther +
           Payroll.OtherSources.Revenue + Payroll.Maternity.Revenue + Payroll.MaternityYouth.Revenue + Payroll.MaternitySenior.Revenue +
           Payroll.ExemptYouthMaternity + Payroll.ExemptOtherMaternity;
}

// Covers the civil rows and employment; maternity and other sources add no costs here.
Currency TPayerPit11::CostsTotal() const
{
    return Civil.SpecificWork.Costs + Civil.Mandate.Costs + Civil.MandateYouth.Costs + Civil.MandateSenior.Costs +
           Payroll.EmploymentTotal().Costs;
}

Currency TPayerPit11::AdvanceTotal() const { return Civil.TotalAdvance() + Payroll.TotalAdvance(); }

// Includes the contributions on exempt revenue as well as the deductible ones, so it can exceed
// what lowers the tax.
Currency TPayerPit11::SocialTotal() const
{
    return Civil.SocialDeductible + Civil.SocialYouthSenior + Civil.SocialExempt + Payroll.SocialDeductible + Payroll.SocialYouthSenior +
           Payroll.SocialExempt;
}

Currency TPayerPit11::HealthTotal() const { return Civil.Health + Payroll.Health; }

// Starts from a copy of the civil part and lays the payroll part over it, leaving both originals
// unchanged.
TContractPit11 TPayerPit11::Merged() const
{
    TContractPit11 r = Civil;
    // The civil part of a person without bills may have no year, and then the payroll's is used.
    r.Year = Civil.Year != 0 ? Civil.Year : Payroll.Year;
    r.Person = Person;
    if (!HasPayroll())
        return r;
    // Rows that come from payroll are assigned; those to which both parts contribute, such as
    // social and health contributions, are added.
    r.Employment = Payroll.Employment;
    r.EmploymentYouth = Payroll.EmploymentYouth;
    r.EmploymentSenior = Payroll.EmploymentSenior;
    r.Maternity = Payroll.Maternity;
    r.MaternityYouth = Payroll.MaternityYouth;
    r.MaternitySenior = Payroll.MaternitySenior;
    r.OtherSources.AddRow(Payroll.OtherSources);
    r.EmploymentCostsCode = Payroll.CostsCode;
    r.SocialDeductible += Payroll.SocialDeductible;
    r.SocialYouthSenior += Payroll.SocialYouthSenior;
    r.SocialExempt += Payroll.SocialExempt;
    r.ExemptYouthEmployment = Payroll.ExemptYouth;
    r.ExemptOtherEmployment = Payroll.ExemptOther;
    r.ExemptYouthMaternity = Payroll.ExemptYouthMaternity;
    r.ExemptOtherMaternity = Payroll.ExemptOtherMaternity;
    // An exemption used on either side is shown on the joint form.
    r.ExemptReturn = r.ExemptReturn || Payroll.ExemptReturn;
    r.ExemptFamily = r.ExemptFamily || Payroll.ExemptFamily;
    r.ExemptSenior = r.ExemptSenior || Payroll.ExemptSenior;
    r.Health += Payroll.Health;
    r.EmploymentItemCount = Payroll.ItemCount;
    return r;
}

// The civil part comes from ContractYearTax; this adds the employment advances, arranged by the
// month of payment.
TContractYearTax TPayerDeclarations::YearTax(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear)
{
    TContractYearTax r = ContractYearTax(ARepository.Persons().GetBills(ACompanyId, TContractBillFilter::ForMonth(AYear, 0)), AYear);
    std::array<QSet<qint32>, 12> persons;
    for (const TPayrollItem& item : ARepository.GetCompanyItems(ACompanyId, AYear)) {
        // An item without a payment date belongs to no month of the year.
        if (item.PayrollStatus != TPayrollStatus::prsApproved || item.PaymentDate == 0)
            continue;
        const QDate paid = ToQDate(item.PaymentDate);
        // Payment decides the year: a December 2024 item paid in January 2025 counts in January
        // 2025.
        if (paid.year() != AYear)
            continue;
        r.EmploymentAdvances[paid.month() - 1] += item.Tax;
        // A set per month, so a person paid twice in a month is one taxpayer.
        persons[paid.month() - 1].insert(item.PersonId);
    }
    for (int m = 0; m < 12; ++m)
        r.EmploymentTaxpayers[m] = int(persons[m].size());
    return r;
}

// Goes through the whole register and keeps the persons with something to declare, in the
// register's order.
TPayerPit11List TPayerDeclarations::Pit11List(TPayrollRepository& ARepository, qint32 ACompanyId, int AYear)
{
    const TContractBills bills = ARepository.Persons().GetBills(ACompanyId, TContractBillFilter::ForMonth(AYear, 0));
    const TPayrollItems items = ARepository.GetCompanyItems(ACompanyId, AYear);
    const TEmploymentContracts contracts = ARepository.GetContracts(ACompanyId, 0);
    const TPayrollOpenings openings = ARepository.GetOpenings(ACompanyId, 0);
    // Grouped by person once, so the list does not scan every row for every person.
    const QHash<qint32, TContractBills> billsOf = RecordsByPerson(bills);
    const QHash<qint32, TPayrollItems> itemsOf = RecordsByPerson(items);
    const QHash<qint32, TEmploymentContracts> contractsOf = RecordsByPerson(contracts);
    const QHash<qint32, TPayrollOpenings> openingsOf = RecordsByPerson(openings);

    TPayerPit11List r;
    for (const TContractPerson& person : ARepository.Persons().GetPersons(ACompanyId, true)) {
        TPayerPit11 entry;
        entry.Person = person;
        // A person missing from the grouped lists gets an empty one, so both parts can be computed
        // for everyone and tested afterwards.
        entry.Civil = ContractPit11(person, billsOf.value(person.Id), AYear);
        entry.Payroll = PayrollPit11(person, itemsOf.value(person.Id), contractsOf.value(person.Id), openingsOf.value(person.Id), AYear);
        if (entry.HasCivil() || entry.HasPayroll())
            r.append(entry);
    }
    return r;
}

// The tax office comes from the payer settings, the rest from the company record.
TContractPayer TPayerDeclarations::DeclarationPayer(TPayrollRepository& ARepository, const TCompany& ACompany)
{
    return ContractPayerFromCompany(ACompany, ARepository.Persons().GetPayerSettings(ACompany.Id).TaxOfficeCode);
}
