// The reading side of PPK: a company month's contributions by institution, the month's files for the
// institutions and the reminders of a day. Nothing here writes.

#include "payroll/storage/uPayrollRepository.h"

#include "db/uCompanyRepository.h"
#include "payroll/model/uPayrollNameOrder.h"
#include "payroll/model/uPpkFileBuilder.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Gathers a company's rows through the repository and hands them to the PPK builders, so most
// methods here only select and combine. The file methods load the company first and throw
// EPayrollError when it is missing; the contributions file is built from the same PpkMonth result
// that callers can show. The notices have logic of their own: insured mandates join the employment
// contracts, enrolment notices come from that joined list and are cut by the settled-from day, and
// a window of past payments is then searched for income months without a payout. Payments and
// months are matched by one packed key of person and month.
TCompany RequirePpkCompany(TPayrollRepository& ARepo, qint32 ACompanyId)
{
    TCompany company;
    if (!ARepo.Companies().FindById(ACompanyId, company))
        throw EPayrollError(QStringLiteral("Nie znaleziono firmy."));
    return company;
}

// The person fills the high 32 bits and the month the low ones, so two pairs never share a key:
// person 7 in 202403 gives 7 * 2^32 + 202403. The cast to quint32 keeps a negative month from
// spreading its sign over the person.
qint64 PersonMonthKey(qint32 APersonId, int AYearMonth)
{
    return (static_cast<qint64>(APersonId) << 32) | static_cast<quint32>(AYearMonth);
}

// March 2024 becomes 202403; the value serves only as part of a key, so the gap between 202312 and
// 202401 does no harm.
int YearMonthOfDay(const QDate& ADay)
{
    return ADay.year() * 100 + ADay.month();
}

// What a person was paid in a payment month: whether anything, and the employer contributions not refunded.
struct TPaidMonth {
    // Set by any dated item, even one whose contributions are refunded or zero, so EmployerPpk of
    // 0 does not mean there was no payout.
    bool Paid = false;
    Currency EmployerPpk;
};

} // namespace

TPpkMonth TPayrollRepository::PpkMonth(qint32 ACompanyId, int AYear, int AMonth)
{
    // Only the month's payments make its lines: the years before stay unread.
    const TPayrollItems items = AMonth >= 1 && AMonth <= 12
                                    ? GetCompanyItemsPaid(ACompanyId, EncodeDate(AYear, AMonth, 1),
                                                          DateTimeFromQDate(QDate(AYear, AMonth, 1).addMonths(1)))
                                    : TPayrollItems();
    // A month outside 1 to 12 gives no items, because no date could be made from it, yet the bills
    // and settings are still asked for and the month is still built.
    const TContractBills bills = FPersons->GetBills(ACompanyId, TContractBillFilter::ForMonth(AYear, AMonth));
    const TPpkExclusions excluded = PpkRefundsOf(TPayrollAdditionsLink::Global().CompanyRefundExclusions, *FConnection, ACompanyId);
    TPpkMonth month = BuildPpkMonth(items, bills, GetPpkSettings(ACompanyId), AYear, AMonth, excluded);
    // Namesakes are ordered by item id, so the lines keep the same order from one reading to the
    // next.
    PayrollSortByName(month.Lines, &TPpkMonthLine::PersonName, [](const TPpkMonthLine& l) { return l.ItemId; });
    return month;
}

TPpkFile TPayrollRepository::PpkFile(qint32 ACompanyId, int AYear, int AMonth, int AGroupIndex)
{
    const TCompany company = RequirePpkCompany(*this, ACompanyId);
    // The month is read anew, so AGroupIndex must come from a month built on the same data; a
    // payment changed in between can shift the groups.
    const TPpkMonth month = PpkMonth(ACompanyId, AYear, AMonth);
    return TPpkFileBuilder::Contributions(month, AGroupIndex, FPersons->GetPersons(ACompanyId, true), GetPpkSettings(ACompanyId), company);
}

QList<TPpkRegistrationFile> TPayrollRepository::PpkRegistrationFiles(qint32 ACompanyId, int AYear, int AMonth)
{
    const TCompany company = RequirePpkCompany(*this, ACompanyId);
    // Person 0 asks GetPpkMembers for the memberships of the whole company.
    return TPpkFileBuilder::Registrations(AYear, AMonth, GetPpkMembers(ACompanyId, 0), FPersons->GetPersons(ACompanyId, true),
                                          GetPpkSettings(ACompanyId), GetContracts(ACompanyId, 0), company);
}

QList<TPpkDeclarationFile> TPayrollRepository::PpkDeclarationFiles(qint32 ACompanyId, int AYear, int AMonth)
{
    const TCompany company = RequirePpkCompany(*this, ACompanyId);
    return TPpkFileBuilder::Declarations(AYear, AMonth, GetPpkMembers(ACompanyId, 0), FPersons->GetPersons(ACompanyId, true),
                                         GetPpkSettings(ACompanyId), company);
}

// Collects what the notices need apart from bills and payments, so a caller can read it once and
// pass it to the longer PpkNotices for several days.
TPpkNoticeSources TPayrollRepository::PpkNoticeSources(qint32 ACompanyId)
{
    TPpkNoticeSources s;
    s.Persons = GetEmployees(ACompanyId, true);
    s.Contracts = GetContracts(ACompanyId, 0);
    s.CivilContracts = FPersons->GetContracts(ACompanyId, 0, 0);
    s.Members = GetPpkMembers(ACompanyId, 0);
    s.Settings = GetPpkSettings(ACompanyId);
    return s;
}

TPpkNotices TPayrollRepository::PpkNotices(qint32 ACompanyId, TDateTime AToday)
{
    return PpkNotices(ACompanyId, AToday, PpkNoticeSources(ACompanyId));
}

TPpkNotices TPayrollRepository::PpkNotices(qint32 ACompanyId, TDateTime AToday, const TPpkNoticeSources& ASources)
{
    const TPpkSettingsList& settings = ASources.Settings;
    const TContractPersons& employees = ASources.Persons;
    // Copied, unlike the settings and persons, because mandates are appended to it below.
    TEmploymentContracts contracts = ASources.Contracts;

    // A mandate with a bill under obligatory insurance counts as employment for PPK.
    QSet<qint32> insured;
    for (const TContractBill& B : FPersons->GetBills(ACompanyId, TContractBillFilter()))
        if (B.Insurance == ciObligatory)
            insured.insert(B.ContractId);
    for (const TCivilContract& C : ASources.CivilContracts) {
        // One bill under obligatory insurance is enough, whatever its date; a cancelled mandate
        // never counts.
        if (C.Kind != ckMandate || C.Status == cstCancelled || !insured.contains(C.Id))
            continue;
        TEmploymentContract e = NewEmploymentContract(ACompanyId, C.PersonId, C.StartDate);
        // An end date of 0 means the mandate is open-ended, and it then keeps the kind that
        // NewEmploymentContract gave it.
        if (C.EndDate != 0) {
            e.Kind = TEmploymentKind::ekFixedTerm;
            e.EndDate = C.EndDate;
        }
        contracts << e;
    }

    TPpkNotices notices = PpkEnrolmentNotices(contracts, employees, settings, ASources.Members, AToday);
    // Nothing before the day from which the program settles the person's contracts.
    QHash<qint32, TDateTime> settledFrom;
    // With several contracts the latest day wins: settled from 1 January and from 1 March gives 1
    // March.
    for (const TEmploymentContract& c : contracts)
        if (c.SettledFrom != 0 && DateOf(c.SettledFrom) > settledFrom.value(c.PersonId, 0))
            settledFrom.insert(c.PersonId, DateOf(c.SettledFrom));
    // Notices without a person stay, and so does one dated on the settled-from day itself. The
    // income notices are added later and do not pass this filter.
    notices.removeIf([&](const TPpkNotice& N) {
        return N.PersonId != 0 && settledFrom.contains(N.PersonId) && DateOf(N.Date) < settledFrom.value(N.PersonId);
    });

    // Employer contributions become the employee's income in the next month; without a payout then the
    // income has no payroll item to go with. Only the income months of the last year are told, so only the
    // payments from the month before the first of them up to the last month are read; they are indexed once
    // by person and payment month.
    const QDate today = ToQDate(AToday);
    const QDate thisMonth(today.year(), today.month(), 1);
    // On 15 May 2024 the income months run from May 2023 to April 2024, and the payments are read
    // from 1 April 2023 up to 1 May 2024.
    const QDate earliest = thisMonth.addMonths(-12);
    const TPayrollItems items = GetCompanyItemsPaid(ACompanyId, DateTimeFromQDate(earliest.addMonths(-1)), DateTimeFromQDate(thisMonth));
    const TPpkExclusions excluded = PpkRefundsOf(TPayrollAdditionsLink::Global().CompanyRefundExclusions, *FConnection, ACompanyId);
    QHash<qint64, TPaidMonth> paid;
    for (const TPayrollItem& X : items) {
        if (X.PaymentDate == 0)
            continue;
        // The index creates an empty entry on first use, so several payments in one month add up
        // under one key.
        TPaidMonth& m = paid[PersonMonthKey(X.PersonId, YearMonthOfDay(ToQDate(X.PaymentDate)))];
        m.Paid = true;
        if (!excluded.HasItem(X.Id))
            m.EmployerPpk += X.PpkEmployerTotal();
    }
    QSet<qint64> reported;
    for (const TPayrollItem& X : items) {
        if (X.PaymentDate == 0 || X.PpkEmployerTotal() <= Currency() || excluded.HasItem(X.Id))
            continue;
        // The settings in force on the payment day decide, not today's.
        if (PpkSettingsOn(settings, X.PaymentDate).IncomeMoment != TPpkIncomeMoment::pimNextMonth)
            continue;
        const QDate payment = ToQDate(X.PaymentDate);
        const QDate incomeMonth = QDate(payment.year(), payment.month(), 1).addMonths(1);
        // The current month is skipped because a payout may still come in it.
        if (incomeMonth >= thisMonth || incomeMonth < earliest)
            continue;
        const qint64 key = PersonMonthKey(X.PersonId, YearMonthOfDay(incomeMonth));
        // Several items of one person in a month give one notice, which carries the month's whole
        // sum: 30 and 20 are told once as 50.
        if (paid.value(key).Paid || reported.contains(key))
            continue;
        reported.insert(key);
        TPpkNotice n;
        n.PersonId = X.PersonId;
        n.PersonName = X.PersonName;
        n.Kind = TPpkNoticeKind::pnkIncome;
        n.Date = DateTimeFromQDate(incomeMonth.addMonths(1).addDays(-1));
        n.Text = Format(QStringLiteral("Wpłaty PPK pracodawcy z wynagrodzeń wypłaconych w %s (%s) - brak wypłaty w %s: przychód pracownika bez "
                                       "pobranej zaliczki (nie trafia do listy płac ani PIT-11 z programu) - uwzględnij go ręcznie."),
                        MonthYearText(payment.year(), payment.month()),
                        FormatZloty(paid.value(PersonMonthKey(X.PersonId, YearMonthOfDay(payment))).EmployerPpk),
                        MonthYearText(incomeMonth.year(), incomeMonth.month()));
        notices << n;
    }
    return notices;
}
