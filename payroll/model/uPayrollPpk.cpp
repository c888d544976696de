/*
 * Works out who pays into PPK, at what rates, and where a month's contributions go, from arrays
 * the caller passes in; nothing is kept between calls. PpkSettingsOn and PkMemberIndexOn pick the
 * dated version in force on a day, and CalcPpkRates joins the two with the resignation and age
 * rules. BuildPpkMonth and PpkEmployerTransfers take payouts already calculated, look up the
 * settings of each payment day, and share templates for payroll items and civil-contract bills.
 * The reminders build on ThreeMonthsEmploymentDate and the re-enrolment dates. A date of 0 stands
 * for none.
 */
#include "payroll/model/uPayrollPpk.h"

#include "db/uAppDateText.h"
#include "payroll/model/uPayrollMonth.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Cuts the time of day, so that comparisons go by calendar day and two moments of one day count as
// equal.
TDateTime PkDay(TDateTime AValue) { return DateOf(AValue); }

TDateTime PkFirstOfMonth(TDateTime ADate)
{
    const QDate d = ToQDate(ADate);
    return EncodeDate(d.year(), d.month(), 1);
}

// QDate::addMonths keeps the day within the target month: 30 November plus 3 months gives the last
// day of February.
TDateTime PkAddMonths(TDateTime ADate, int AMonths) { return DateTimeFromQDate(ToQDate(ADate).addMonths(AMonths)); }

bool PkSameMonth(TDateTime A, TDateTime B)
{
    const QDate a = ToQDate(A);
    const QDate b = ToQDate(B);
    return a.year() == b.year() && a.month() == b.month();
}

bool PkInMonth(TDateTime ADate, int AYear, int AMonth)
{
    // A payout without a payment date belongs to no month; the test also keeps 0 from being read
    // as a real calendar day.
    if (ADate == 0)
        return false;
    const QDate d = ToQDate(ADate);
    return d.year() == AYear && d.month() == AMonth;
}

TPayrollValidationResult PkFail(TPayrollField AField, const char* AMessage)
{
    return PayrollValidationError(AField, QString::fromUtf8(AMessage));
}

// The index of the person's membership on the day; -1 when none.
int PkMemberIndexOn(const TPpkMembers& AMembers, qint32 APersonId, TDateTime ADate)
{
    const TDateTime day = PkDay(ADate);
    int found = -1;
    for (int i = 0; i < AMembers.size(); ++i) {
        const TPpkMember& m = AMembers.at(i);
        // Memberships carry no end day, so an entry stays in force until a later one of the same
        // person replaces it. A resigned entry is found too; callers judge ResignDate themselves.
        if (m.PersonId != APersonId || PkDay(m.DateFrom) > day)
            continue;
        if (found < 0) {
            found = i;
            continue;
        }
        const TPpkMember& best = AMembers.at(found);
        // Later start first, then higher id, so the result does not depend on the order of the
        // list. PpkSettingsOn ranks its versions the same way.
        if (PkDay(m.DateFrom) > PkDay(best.DateFrom) || (PkDay(m.DateFrom) == PkDay(best.DateFrom) && m.Id > best.Id))
            found = i;
    }
    return found;
}

// A null APerson makes a notice for the whole company, with PersonId left at 0.
TPpkNotice PkNotice(const TContractPerson* APerson, TPpkNoticeKind AKind, TDateTime ADate, const QString& AText)
{
    TPpkNotice n;
    if (APerson) {
        n.PersonId = APerson->Id;
        n.PersonName = APerson->LastFirstName();
    }
    n.Kind = AKind;
    n.Date = ADate;
    n.Text = AText;
    return n;
}

// Adds the entry to the one of the same person and source, or appends it. Payments of 75 on the
// 10th and 30 on the 28th end as one entry of 105 with the insurance code and work time of the
// 28th, whichever came first in the list.
void PkMergeTransfer(TPpkEmployerTransfers& ATransfers, const TPpkEmployerTransfer& AEntry)
{
    for (TPpkEmployerTransfer& t : ATransfers) {
        if (t.PersonId != AEntry.PersonId || t.FromBill != AEntry.FromBill)
            continue;
        t.Amount += AEntry.Amount;
        // The latest payment gives the code and the fraction; of one day the later entry.
        if (PkDay(AEntry.PaymentDate) >= PkDay(t.PaymentDate)) {
            t.InsuranceCode = AEntry.InsuranceCode;
            t.WorkTimeNumerator = AEntry.WorkTimeNumerator;
            t.WorkTimeDenominator = AEntry.WorkTimeDenominator;
            t.PaymentDate = AEntry.PaymentDate;
        }
        return;
    }
    ATransfers.append(AEntry);
}

// A month's line of a payout's PPK contributions, paid to the institution in force then.
TPpkMonthLine PkMonthLine(const TPayoutResults& APayout, const TPpkSettings& ASettings)
{
    // Reads only the results that items and bills share through TPayoutResults; PkLineSource and
    // PkAddMonthLines fill in the rest.
    TPpkMonthLine l;
    l.Base = APayout.PpkBase;
    l.EmployeeBasic = APayout.PpkEmployee;
    l.EmployeeExtra = APayout.PpkEmployeeExtra;
    l.EmployerBasic = APayout.PpkEmployer;
    l.EmployerExtra = APayout.PpkEmployerExtra;
    l.Institution = ASettings.Institution;
    l.Account = ASettings.Account;
    return l;
}

// What differs between a payroll item and a civil-contract bill in the month's lines and transfers.
bool PkApproved(const TPayrollItem& I) { return I.PayrollStatus == TPayrollStatus::prsApproved; }
bool PkApproved(const TContractBill& B) { return B.Status == cbsApproved; }
// Items and bills have separate id lists, so an item and a bill with the same id are not mistaken
// for each other.
bool PkRefunded(const TPpkExclusions& AExclusions, const TPayrollItem& I) { return AExclusions.HasItem(I.Id); }
bool PkRefunded(const TPpkExclusions& AExclusions, const TContractBill& B) { return AExclusions.HasBill(B.Id); }
void PkLineSource(TPpkMonthLine& L, const TPayrollItem& I)
{
    L.ItemId = I.Id;
    L.PayrollId = I.PayrollId;
    L.PayrollNumber = I.PayrollNumber;
}
void PkLineSource(TPpkMonthLine& L, const TContractBill& B)
{
    // ItemId and PayrollId stay 0 for a bill, which is how a line shows where it came from.
    L.BillId = B.Id;
    L.PayrollNumber = B.Number;
}
TPpkEmployerTransfer PkTransfer(const TPayrollItem& I)
{
    // The values follow the field order of TPpkEmployerTransfer. Numerator and denominator have
    // the same type, so swapping them would compile unnoticed.
    return {I.PersonId, false, I.InsuranceCode, I.WorkTimeNumerator, I.WorkTimeDenominator, I.PaymentDate, I.PpkEmployerTotal()};
}
TPpkEmployerTransfer PkTransfer(const TContractBill& B)
{
    // A bill gives no work-time fraction, hence 0 and 0; the true flag keeps its amount apart from
    // the same person's payroll items.
    return {B.PersonId, true, B.InsuranceCode, 0, 0, B.PaymentDate, B.PpkEmployerTotal()};
}

// The month's lines of the payouts (items or bills) paid in it with PPK contributions.
template <class TPayouts>
void PkAddMonthLines(TPpkMonth& AMonth, const TPayouts& APayouts, const TPpkSettingsList& ASettings, const TPpkExclusions& AExclusions)
{
    for (const auto& p : APayouts) {
        // The month is that of the payment, not the one the pay was earned in. Payouts whose
        // employee and employer contributions add up to nothing get no line.
        if (!PkInMonth(p.PaymentDate, AMonth.Year, AMonth.Month) || p.PpkEmployeeTotal() + p.PpkEmployerTotal() <= Currency())
            continue;
        // The settings of the payment day, not today's, so a payout made before a change of
        // institution stays with the old one.
        TPpkMonthLine l = PkMonthLine(p, PpkSettingsOn(ASettings, p.PaymentDate));
        PkLineSource(l, p);
        l.PersonId = p.PersonId;
        l.PersonName = p.PersonName;
        l.PaymentDate = p.PaymentDate;
        l.Approved = PkApproved(p);
        // Must be set before AddLine, which reads Refunded and Approved to decide on the group and
        // its sums.
        l.Refunded = PkRefunded(AExclusions, p);
        AMonth.AddLine(l);
    }
}

// The employer's contributions of the approved payouts whose income falls in AMonth, none refunded.
template <class TPayouts>
void PkAddTransfers(TPpkEmployerTransfers& ATransfers, const TPayouts& APayouts, const TPpkSettingsList& ASettings, TDateTime AMonth,
                    const TPpkExclusions& AExclusions)
{
    // AMonth has to be the first day of a month, since PpkIncomeMonth returns one and the two are
    // compared for equality. The test for a payment date stands before that call because && stops
    // at the first false. Two payment months can meet in one: if next-month settings give way to
    // same-month ones on 1 April, payments of March and of April both count in April.
    for (const auto& p : APayouts)
        if (PkApproved(p) && p.PpkEmployerTotal() > Currency() && p.PaymentDate != 0 && PpkIncomeMonth(ASettings, p.PaymentDate) == AMonth &&
            !PkRefunded(AExclusions, p))
            PkMergeTransfer(ATransfers, PkTransfer(p));
}

} // namespace

int PpkIncomeMomentToDb(TPpkIncomeMoment AValue) { return int(AValue) + 1; }
TPpkIncomeMoment PpkIncomeMomentFromDb(int ACode)
{
    return ACode == 2 ? TPpkIncomeMoment::pimSameMonth : TPpkIncomeMoment::pimNextMonth;
}
QString PpkIncomeMomentText(TPpkIncomeMoment AValue)
{
    return AValue == TPpkIncomeMoment::pimSameMonth
               ? QString::fromUtf8("W miesiącu wypłaty wynagrodzenia (wpłata do instytucji w tym samym miesiącu)")
               : QString::fromUtf8("W miesiącu następnym (wpłata do instytucji do 15. dnia - przychód z wynagrodzeniem "
                                   "wypłaconym w tym miesiącu)");
}

int PpkFileFormatToDb(TPpkFileFormat AValue) { return int(AValue) + 1; }
TPpkFileFormat PpkFileFormatFromDb(int ACode) { return ACode == 2 ? TPpkFileFormat::pffCsv : TPpkFileFormat::pffXml; }
QString PpkFileFormatText(TPpkFileFormat AValue)
{
    return AValue == TPpkFileFormat::pffCsv ? QString::fromUtf8("CSV (średnik, Windows-1250, wiersz nagłówków)")
                                            : QString::fromUtf8("XML (plik .PPK, UTF-8)");
}
QString PpkFileExtension(TPpkFileFormat AValue)
{
    return AValue == TPpkFileFormat::pffCsv ? QStringLiteral(".csv") : QStringLiteral(".PPK");
}

// Only the company, the day and the income moment are set; with no institution yet, the draft does
// not pass ValidatePpkSettings until one is entered.
TPpkSettings NewPpkSettings(qint32 ACompanyId, TDateTime ADate)
{
    TPpkSettings s;
    s.CompanyId = ACompanyId;
    s.ValidFrom = PkDay(ADate);
    s.IncomeMoment = TPpkIncomeMoment::pimNextMonth;
    return s;
}

TPpkSettings NormalizePpkSettings(const TPpkSettings& ASettings)
{
    TPpkSettings s = ASettings;
    s.ValidFrom = PkDay(s.ValidFrom);
    s.Institution = s.Institution.trimmed();
    s.ContractNumber = s.ContractNumber.trimmed();
    s.Notes = s.Notes.trimmed();
    // Accounts are often typed in groups of digits. AddLine compares them exactly, so a leftover
    // space would split one account into two groups.
    s.Account = s.Account.trimmed().remove(u' ');
    return s;
}

TPpkSettings PpkSettingsOn(const TPpkSettingsList& ASettings, TDateTime ADate)
{
    const TDateTime day = PkDay(ADate);
    const TPpkSettings* best = nullptr;
    for (const TPpkSettings& s : ASettings) {
        if (PkDay(s.ValidFrom) > day)
            continue;
        if (!best || PkDay(s.ValidFrom) > PkDay(best->ValidFrom) ||
            (PkDay(s.ValidFrom) == PkDay(best->ValidFrom) && s.Id > best->Id))
            best = &s;
    }
    // The empty record has Id 0 and ValidFrom 0, which PpkEnrolmentNotices takes as no settings;
    // its default income moment is the next month.
    return best ? *best : TPpkSettings();
}

bool TPpkMember::ResignedFromStart() const
{
    // CalcPpkRates stops contributions from the first day of the resignation month, so an entry
    // that starts in that month never yields any under its original enrolment. From 10 May and
    // resigned 20 May: 10 May is not before 1 May, so true. From 30 April with the same
    // resignation: false.
    return ResignDate != 0 && PkDay(DateFrom) >= PkFirstOfMonth(ResignDate);
}

QString TPpkMember::EmployeeRatesText() const
{
    QString text = PpkPercentText(EmployeeBasic);
    if (EmployeeExtra > Currency())
        text += QStringLiteral(" + ") + PpkPercentText(EmployeeExtra);
    return text;
}

// Shows at most two decimals and drops trailing zeros, so 2.0000 reads as 2%.
QString PpkPercentText(Currency AValue) { return FormatCurr(QStringLiteral("0.##"), AValue) + u'%'; }

bool TPpkMemberArrayHelper::FindOn(const TPpkMembers& A, qint32 APersonId, TDateTime ADate, TPpkMember& AMember)
{
    const int i = PkMemberIndexOn(A, APersonId, ADate);
    // AMember is overwritten also when nothing is found, so a caller's variable cannot keep the
    // data of an earlier search.
    AMember = i < 0 ? TPpkMember() : A.at(i);
    return i >= 0;
}

TPpkMember NewPpkMember(qint32 ACompanyId, qint32 APersonId, TDateTime ADate)
{
    TPpkMember m;
    m.CompanyId = ACompanyId;
    m.PersonId = APersonId;
    m.DateFrom = PkDay(ADate);
    // Starts at the full basic rate; the zero default would fall below the 0.5 minimum of
    // ValidatePpkMember.
    m.EmployeeBasic = Currency::FromInt(2);
    return m;
}

TPpkMember NormalizePpkMember(const TPpkMember& AMember)
{
    TPpkMember m = AMember;
    m.DateFrom = PkDay(m.DateFrom);
    m.ResignDate = PkDay(m.ResignDate);
    m.Notes = m.Notes.trimmed();
    // Without an own rate the company's applies, so a leftover value is cleared and cannot fail
    // the range check or come back later.
    if (!m.EmployerExtraOwn)
        m.EmployerExtra = Currency();
    return m;
}

// The age is reached on the birthday itself. An unknown birth date gives false, so such a person
// is treated as below the age limits tested here.
bool HasReachedAge(TDateTime ABirthDate, TDateTime ADate, int AYears)
{
    return ABirthDate != 0 && PkDay(ADate) >= PkAddMonths(PkDay(ABirthDate), 12 * AYears);
}

TDateTime NextPpkReenrolDate(TDateTime ADate)
{
    const TDateTime day = PkDay(ADate);
    int year = 2023;
    // The limit is 1 March, though the date returned is 1 April: a resignation of 28 February 2023
    // gives 1 April 2023, while one of 1 March 2023 already gives 1 April 2027.
    while (day >= EncodeDate(year, 3, 1))
        year += 4;
    return EncodeDate(year, 4, 1);
}

TDateTime EndOfFebruary(TDateTime ADate)
{
    const int year = ToQDate(ADate).year();
    // The length of February is taken from the calendar, so leap years give the 29th.
    return EncodeDate(year, 2, QDate(year, 2, 1).daysInMonth());
}

// Rates stay inactive and zero without a membership on the day or while a resignation holds. A
// resignation of 10 May 2024 stops them from 1 May 2024 to 31 March 2027; from 1 April 2027 the
// same entry is active again with its old rates, unless the person was 55 by then.
TPpkRates CalcPpkRates(const TPpkMembers& AMembers, const TPpkSettingsList& ASettings, const TContractPerson& APerson,
                       TDateTime ADate)
{
    TPpkRates rates;
    TPpkMember m;
    if (!TPpkMemberArrayHelper::FindOn(AMembers, APerson.Id, ADate, m))
        return rates;
    // A resignation reaches back to the first day of its month, so a payment made earlier in that
    // month loses its contributions too.
    if (m.ResignDate != 0 && PkDay(ADate) >= PkFirstOfMonth(m.ResignDate)) {
        const TDateTime reenrol = NextPpkReenrolDate(m.ResignDate);
        // Age is measured on the re-enrolment day, not on ADate: someone who turns 55 after that
        // day stays enrolled.
        if (PkDay(ADate) < reenrol || HasReachedAge(APerson.BirthDate, reenrol, 55))
            return rates;
        rates.Reenrolled = true;
    }
    const TPpkSettings settings = PpkSettingsOn(ASettings, ADate);
    rates.Active = true;
    rates.MemberId = m.Id;
    // Stays 0 when the company has no settings for the day; the rates are active all the same,
    // with the company's extra rate at zero.
    rates.SettingsId = settings.Id;
    rates.EmployeeBasic = m.EmployeeBasic;
    rates.EmployeeExtra = m.EmployeeExtra;
    // The employer's basic rate is the same for everyone, so it is held neither in the settings
    // nor in the membership.
    rates.EmployerBasic = Currency::FromString(QStringLiteral("1.5"));
    // An own rate wins even at zero, which lets one person be left out of the company's extra
    // contribution.
    rates.EmployerExtra = m.EmployerExtraOwn ? m.EmployerExtra : settings.EmployerExtra;
    return rates;
}

TPpkRates CalcPpkRatesBeforeResignation(const TPpkMembers& AMembers, const TPpkSettingsList& ASettings,
                                        const TContractPerson& APerson, TDateTime ADate)
{
    // Works on a copy, so the caller's memberships keep their resignation.
    TPpkMembers copy = AMembers;
    const int i = PkMemberIndexOn(copy, APerson.Id, ADate);
    // Only a resignation in the month of ADate is lifted, and only on the entry in force that day.
    // One from an earlier month stays, and the result then equals that of CalcPpkRates.
    if (i >= 0 && copy[i].ResignDate != 0 && PkSameMonth(copy[i].ResignDate, ADate))
        copy[i].ResignDate = 0;
    return CalcPpkRates(copy, ASettings, APerson, ADate);
}

TDateTime ThreeMonthsEmploymentDate(const TEmploymentContracts& AContracts, qint32 APersonId, TDateTime ADate,
                                    TDateTime& AStart)
{
    // Cleared first, so that AStart is 0 whenever the function returns 0.
    AStart = 0;
    TEmploymentContracts own;
    for (const TEmploymentContract& c : AContracts)
        if (c.PersonId == APersonId && c.StartDate != 0)
            own.append(c);
    // Of several contracts in force on the day, the one that began first sets the starting point.
    TDateTime start = 0;
    for (const TEmploymentContract& c : own)
        if (c.ActiveOn(ADate) && (start == 0 || PkDay(c.StartDate) < start))
            start = PkDay(c.StartDate);
    if (start == 0)
        return 0;
    // Contracts that run on into this one make one continuous employment.
    for (bool moved = true; moved;) {
        // The list need not be sorted, so the pass repeats until no contract moves the start. It
        // ends because the start only goes back. A contract ending on the day before the start, or
        // later, joins: 1 January to 31 March followed by one from 1 April gives 1 January.
        moved = false;
        for (const TEmploymentContract& c : own)
            if (PkDay(c.StartDate) < start && (c.EndDate == 0 || PkDay(c.EndDate) >= start - 1)) {
                start = PkDay(c.StartDate);
                moved = true;
            }
    }
    // Employment before a gap counts only within the 12 months before the continuous start.
    const TDateTime limit = PkAddMonths(start, -12);
    int earlier = 0;
    for (const TEmploymentContract& c : own) {
        // Contracts that reach the start are already part of the continuous employment; counting
        // them here would count their days twice.
        if (c.EndDate == 0 || PkDay(c.EndDate) >= start - 1)
            continue;
        // Cuts off the part before the window. With a start of 1 September 2024, a contract from 1
        // August to 30 September 2023 counts from 1 September 2023, which is 30 days, both ends
        // included.
        const TDateTime from = std::max(PkDay(c.StartDate), limit);
        if (PkDay(c.EndDate) >= from)
            earlier += int(PkDay(c.EndDate) - from) + 1;
    }
    AStart = start;
    // Without earlier employment, three calendar months are used: a start on 1 September gives 30
    // November.
    if (earlier == 0)
        return PkAddMonths(start, 3) - 1;
    // With earlier days, the count goes by 90 days instead of months. After 30 earlier days and a
    // start on 1 September, 60 are left, and the last of them is 30 October.
    if (earlier < 90)
        return start + (90 - earlier) - 1;
    // Ninety or more earlier days complete the period on the very first day.
    return start;
}

TDateTime PpkEnrolDeadline(TDateTime ADate)
{
    // The month is moved before the day is set; addMonths turns 31 January into the end of
    // February, so no month is skipped. A period completed on 30 November gives 10 December.
    const QDate next = ToQDate(ADate).addMonths(1);
    return EncodeDate(next.year(), next.month(), 10);
}

QString PpkNoticeKindText(TPpkNoticeKind AValue)
{
    // The texts stand in the order of TPpkNoticeKind and are picked by its ordinal, so a new kind
    // needs its text at the same position.
    static const char* const texts[] = {"Ustawienia",
                                        "Zapis do PPK",
                                        "Zapis po terminie",
                                        "Na wniosek (55+)",
                                        "Ponowne wpłaty",
                                        "Ponowne wpłaty na wniosek",
                                        "Przychód bez zaliczki",
                                        "Przekazanie do instytucji",
                                        "Oświadczenie o rachunkach PPK",
                                        "Wypłata transferowa",
                                        "Zmiana instytucji",
                                        "Zwrot wpłat"};
    return QString::fromUtf8(texts[int(AValue)]);
}

// Company notices come first, then at most one per person, in the order of APersons. A person with
// a membership is checked for re-enrolment only, one without for enrolment only; people with no
// employment contract in force on the day are passed over.
TPpkNotices PpkEnrolmentNotices(const TEmploymentContracts& AContracts, const TContractPersons& APersons,
                                const TPpkSettingsList& ASettings, const TPpkMembers& AMembers, TDateTime ADate)
{
    using N = TPpkNoticeKind;
    TPpkNotices notices;
    const TDateTime today = PkDay(ADate);
    const TPpkSettings settings = PpkSettingsOn(ASettings, today);
    // Both fields are tested, so a version that has a day but no id yet still counts as settings.
    if (settings.Id == 0 && settings.ValidFrom == 0) {
        // A company without participants is not asked for settings.
        if (!AMembers.isEmpty())
            notices.append(PkNotice(nullptr, N::pnkSettings, 0,
                                    QString::fromUtf8("Wpisz ustawienia PPK firmy (instytucja finansowa, rachunek do "
                                                      "wpłat, wpłata dodatkowa pracodawcy) obowiązujące od dnia umowy o "
                                                      "zarządzanie PPK.")));
    } else if (settings.Account.trimmed().isEmpty()) {
        notices.append(PkNotice(nullptr, N::pnkSettings, 0,
                                QString::fromUtf8("Ustawienia PPK bez rachunku do wpłat - przelew wpłat do ") +
                                    settings.Institution + QString::fromUtf8(" niemożliwy.")));
    }

    // A company of thousands: each person looks only at its own contracts and memberships.
    const QHash<qint32, TEmploymentContracts> contractsOf = RecordsByPerson(AContracts);
    const QHash<qint32, TPpkMembers> membersOf = RecordsByPerson(AMembers);
    for (const TContractPerson& p : APersons) {
        const auto own = contractsOf.constFind(p.Id);
        if (own == contractsOf.cend())
            continue;
        TDateTime start = 0;
        const TDateTime complete = ThreeMonthsEmploymentDate(*own, p.Id, today, start);
        if (complete == 0)
            continue;
        if (const auto entries = membersOf.constFind(p.Id); entries != membersOf.cend()) {
            TPpkMember latest;
            // The far date takes in entries that start after today, so a person already entered
            // for a coming day gets no enrolment reminder.
            TPpkMemberArrayHelper::FindOn(*entries, p.Id, EncodeDate(2099, 12, 31), latest);
            // Still enrolled, so there is nothing to remind of.
            if (latest.ResignDate == 0)
                continue;
            const TDateTime reenrol = NextPpkReenrolDate(latest.ResignDate);
            const TDateTime february = EndOfFebruary(reenrol);
            // From 70 on the re-enrolment day no reminder is made at all, not even the one about a
            // request.
            if (HasReachedAge(p.BirthDate, reenrol, 70))
                continue;
            // From 55 the contributions come back only on the employee's request.
            const bool onRequest = HasReachedAge(p.BirthDate, reenrol, 55);
            // Both texts take the same three dates in the same order: resignation, re-enrolment,
            // end of February. A changed text has to keep that order.
            const char* const text = onRequest ? "Deklaracja rezygnacji z %s: wznowienie wpłat od %s tylko na wniosek "
                                                 "pracownika złożony do %s (art. 23 ust. 9) - wniosek: nowy wpis od 1. dnia "
                                                 "następnego miesiąca."
                                               : "Deklaracja rezygnacji z %s: od %s wpłaty naliczane ponownie (art. 23 ust. "
                                                 "6) - poinformuj pracownika do %s (ust. 5). Ponowna deklaracja (od 1 "
                                                 "marca) - nowy wpis z dniem od i dniem rezygnacji równym dniu deklaracji.";
            notices.append(PkNotice(&p, onRequest ? N::pnkReenrolOnRequest : N::pnkReenrol, february,
                                    Format(QString::fromUtf8(text), DateToText(PkDay(latest.ResignDate)), DateToText(reenrol),
                                           DateToText(february))));
            continue;
        }
        // Without a membership the age is taken today, whereas after a resignation it is taken on
        // the re-enrolment day.
        if (HasReachedAge(p.BirthDate, today, 70))
            continue;
        if (HasReachedAge(p.BirthDate, today, 55)) {
            // Enrolment at the person's own request has no deadline, hence the date 0.
            notices.append(PkNotice(&p, N::pnkOnRequest, 0,
                                    QString::fromUtf8("Pracownik ma ukończone 55 lat - umowę o prowadzenie PPK zawiera "
                                                      "się tylko na jego wniosek (art. 15 ust. 2 ustawy o PPK); bez "
                                                      "wniosku wpłat nie nalicza się.")));
            continue;
        }
        const TDateTime deadline = PpkEnrolDeadline(complete);
        // The deadline day itself is still in time. For a start on 1 September the deadline is 10
        // December: that day gives pnkEnrol, 11 December gives pnkEnrolLate.
        if (deadline < today)
            notices.append(PkNotice(&p, N::pnkEnrolLate, deadline,
                                    Format(QString::fromUtf8("Termin zawarcia umowy o prowadzenie PPK minął %s - umowa "
                                                             "zawarta z mocy prawa (art. 17); wpisz uczestnika od dnia "
                                                             "umowy i przelicz listy płac (zaległe wpłaty)."),
                                           DateToText(deadline))));
        else
            notices.append(PkNotice(
                &p, N::pnkEnrol, deadline,
                Format(QString::fromUtf8("3 miesiące zatrudnienia upływają %s. Umowa o prowadzenie PPK - nie wcześniej "
                                         "niż %s, najpóźniej do %s (art. 16 ust. 1), chyba że pracownik złoży deklarację "
                                         "rezygnacji (wpis z dniem od równym dniu deklaracji)."),
                       DateToText(complete), DateToText(start + 14), DateToText(deadline))));
    }
    return notices;
}

bool TPpkMonthLine::Reduced() const
{
    // Compares amounts, not rates: on a base of 5000, 2 % is 100, so a contribution of 50 is
    // reduced. Without a base the answer is false.
    return Base > Currency() && EmployeeBasic < PercentOf(Base, Currency::FromInt(2));
}

void TPpkMonth::AddLine(const TPpkMonthLine& ALine)
{
    // The line is kept even when refunded, so it can be shown while the sums leave it out.
    Lines.append(ALine);
    if (ALine.Refunded)
        return;
    TPpkMonthGroup* group = nullptr;
    for (TPpkMonthGroup& g : Groups)
        if (g.Institution.compare(ALine.Institution, Qt::CaseInsensitive) == 0 && g.Account == ALine.Account) {
            group = &g;
            break;
        }
    if (!group) {
        TPpkMonthGroup g;
        g.Institution = ALine.Institution;
        g.Account = ALine.Account;
        Groups.append(g);
        // The pointer is taken after the append, because growing the list may move its elements.
        // The new group keeps the spelling of the institution from its first line.
        group = &Groups.last();
    }
    // Counts drafts as well, so Count can be above zero while the group's Total is still zero.
    ++group->Count;
    if (ALine.Approved) {
        group->Employee += ALine.EmployeeBasic + ALine.EmployeeExtra;
        group->Employer += ALine.EmployerBasic + ALine.EmployerExtra;
    } else {
        group->Draft += ALine.Total();
    }
}

TPpkMonth BuildPpkMonth(const TPayrollItems& AItems, const TContractBills& ABills, const TPpkSettingsList& ASettings,
                        int AYear, int AMonth, const TPpkExclusions& AExclusions)
{
    TPpkMonth month;
    month.Year = AYear;
    month.Month = AMonth;
    // Follows the ZUS payment day of the same month.
    month.DueDate = ZusPaymentDueDate(AYear, AMonth);
    PkAddMonthLines(month, AItems, ASettings, AExclusions);
    PkAddMonthLines(month, ABills, ASettings, AExclusions);
    return month;
}

TDateTime PpkIncomeMonth(const TPpkSettingsList& ASettings, TDateTime APaymentDate)
{
    const TDateTime first = PkFirstOfMonth(APaymentDate);
    // Adding a month to the first day rather than to the payment day keeps the result a first day,
    // as PkAddTransfers needs. Paid on 31 January with next-month settings: 1 January, then 1
    // February.
    return PpkSettingsOn(ASettings, APaymentDate).IncomeMoment == TPpkIncomeMoment::pimSameMonth
               ? first
               : PkAddMonths(first, 1);
}

TPpkEmployerTransfers PpkEmployerTransfers(const TPayrollItems& AItems, const TContractBills& ABills,
                                           const TPpkSettingsList& ASettings, int AYear, int AMonth,
                                           const TPpkExclusions& AExclusions)
{
    TPpkEmployerTransfers transfers;
    // A month outside 1 to 12 gives an empty list before EncodeDate has to build a date from it.
    if (AMonth < 1 || AMonth > 12)
        return transfers;
    const TDateTime month = EncodeDate(AYear, AMonth, 1);
    PkAddTransfers(transfers, AItems, ASettings, month, AExclusions);
    PkAddTransfers(transfers, ABills, ASettings, month, AExclusions);
    return transfers;
}

QList<TPpkInstitutionChange> TPpkCalc::InstitutionChanges(const TPpkSettingsList& ASettings)
{
    TPpkSettingsList sorted = ASettings;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TPpkSettings& A, const TPpkSettings& B) {
        // Within one day the higher id comes last, so the version PpkSettingsOn would choose is
        // the one compared with the next day's.
        return A.ValidFrom != B.ValidFrom ? A.ValidFrom < B.ValidFrom : A.Id < B.Id;
    });
    QList<TPpkInstitutionChange> changes;
    // Starts at the second version: the first has nothing before it and is not a change, and an
    // empty or single-entry list gives none.
    for (int i = 1; i < sorted.size(); ++i) {
        const QString before = sorted.at(i - 1).Institution.trimmed();
        const QString now = sorted.at(i).Institution.trimmed();
        // A new account or another letter case alone is not a change of institution, which matches
        // the grouping in AddLine.
        if (before.compare(now, Qt::CaseInsensitive) != 0)
            changes.append({sorted.at(i).Id, sorted.at(i).ValidFrom, before, now});
    }
    return changes;
}

namespace {

// An entry that only records a resignation made at the start does not count as a contract. Entries
// without a start day are left out because 0 means none in the results.
bool CountsAsPpkContract(const TPpkMember& AMember) { return !AMember.ResignedFromStart() && AMember.DateFrom != 0; }

} // namespace

TDateTime EarliestPpkMembership(const TPpkMembers& AMembers, qint32 APersonId)
{
    TDateTime earliest = 0;
    for (const TPpkMember& m : AMembers)
        if (m.PersonId == APersonId && CountsAsPpkContract(m) && (earliest == 0 || PkDay(m.DateFrom) < earliest))
            earliest = PkDay(m.DateFrom);
    return earliest;
}

QHash<qint32, TDateTime> EarliestPpkMemberships(const TPpkMembers& AMembers)
{
    QHash<qint32, TDateTime> earliest;
    for (const TPpkMember& m : AMembers) {
        if (!CountsAsPpkContract(m))
            continue;
        // A person's first access creates the entry with 0, which the next test fills at once;
        // people without a counting membership get no key.
        TDateTime& day = earliest[m.PersonId];
        if (day == 0 || PkDay(m.DateFrom) < day)
            day = PkDay(m.DateFrom);
    }
    return earliest;
}

QList<qint32> PpkMembersBefore(const TPpkMembers& AMembers, TDateTime ADate)
{
    // Many participants: the earliest days once, not per membership.
    const QHash<qint32, TDateTime> earliest = EarliestPpkMemberships(AMembers);
    QList<qint32> persons;
    QSet<qint32> seen;
    for (const TPpkMember& m : AMembers) {
        // One entry per person, in the order in which they first appear in AMembers.
        if (seen.contains(m.PersonId))
            continue;
        seen.insert(m.PersonId);
        const TDateTime day = earliest.value(m.PersonId);
        // Strictly before: a membership that begins on ADate itself does not count. The value is 0
        // for someone with no counting membership.
        if (day != 0 && day < PkDay(ADate))
            persons.append(m.PersonId);
    }
    return persons;
}

TPayrollValidationResult ValidatePpkSettings(const TPpkSettings& ASettings)
{
    using F = TPayrollField;
    // Checks a normalised copy, so outer spaces do not count towards the lengths. The caller's
    // record is left as it was, and only the first fault is reported.
    const TPpkSettings s = NormalizePpkSettings(ASettings);
    if (s.ValidFrom == 0)
        return PkFail(F::pfValidFrom, "Podaj dzień, od którego obowiązują ustawienia (umowa o zarządzanie PPK albo jej zmiana).");
    if (s.Institution.isEmpty())
        return PkFail(F::pfInstitution, "Podaj instytucję finansową (umowa o zarządzanie PPK).");
    if (s.Institution.size() > 200)
        return PayrollValidationError(F::pfInstitution,
                                      Format(QString::fromUtf8("Instytucja finansowa - najwyżej %d znaków."), 200));
    // The account may be left empty; PpkEnrolmentNotices then reminds of it.
    if (!s.Account.isEmpty() && !IsValidZusAccount(s.Account))
        return PkFail(F::pfAccount, "Rachunek do wpłat: 26 cyfr (NRB) z poprawną liczbą kontrolną.");
    if (s.ContractNumber.size() > 50)
        return PayrollValidationError(
            F::pfNone, Format(QString::fromUtf8("Numer umowy o zarządzanie PPK - najwyżej %d znaków."), 50));
    if (s.EmployerExtra < Currency() || s.EmployerExtra > Currency::FromString(QStringLiteral("2.5")))
        return PkFail(F::pfPpkRate, "Wpłata dodatkowa pracodawcy: 0-2,5% wynagrodzenia (art. 26 ust. 2 ustawy o PPK).");
    if (s.Notes.size() > 500)
        return PayrollValidationError(F::pfNone, Format(QString::fromUtf8("Uwagi - najwyżej %d znaków."), 500));
    return PayrollValidationOk();
}

TPayrollValidationResult ValidatePpkMember(const TPpkMember& AMember)
{
    using F = TPayrollField;
    const TPpkMember m = NormalizePpkMember(AMember);
    if (m.PersonId == 0)
        return PkFail(F::pfPerson, "Wybierz pracownika.");
    if (m.DateFrom == 0)
        return PkFail(F::pfDateFrom, "Podaj dzień od (umowa o prowadzenie PPK, wznowienie wpłat albo zmiana wysokości "
                                     "wpłat; deklaracja przed zapisem - dzień deklaracji).");
    // Both days are already cut to whole days, so a resignation on the start day passes; that is
    // how a declaration made before enrolment is recorded.
    if (m.ResignDate != 0 && m.ResignDate < m.DateFrom)
        return PkFail(F::pfDateTo, "Deklaracja rezygnacji nie może być wcześniejsza niż dzień od (deklaracja przed "
                                   "zapisem - wpis z dniem od równym dniu deklaracji).");
    if (m.EmployeeBasic < Currency::FromString(QStringLiteral("0.5")) || m.EmployeeBasic > Currency::FromInt(2))
        return PkFail(F::pfPpkRate, "Wpłata podstawowa pracownika: 2% albo obniżona 0,5-2% (art. 27 ust. 1-2 ustawy o PPK).");
    if (m.EmployeeExtra < Currency() || m.EmployeeExtra > Currency::FromInt(2))
        return PkFail(F::pfPpkRate, "Wpłata dodatkowa pracownika: 0-2% (art. 27 ust. 3 ustawy o PPK).");
    // Checked only for an own rate; otherwise normalising has already set it to zero.
    if (m.EmployerExtraOwn &&
        (m.EmployerExtra < Currency() || m.EmployerExtra > Currency::FromString(QStringLiteral("2.5"))))
        return PkFail(F::pfPpkRate, "Wpłata dodatkowa pracodawcy: 0-2,5% (art. 26 ust. 2 ustawy o PPK).");
    if (m.Notes.size() > 500)
        return PayrollValidationError(F::pfNone, Format(QString::fromUtf8("Uwagi - najwyżej %d znaków."), 500));
    return PayrollValidationOk();
}
