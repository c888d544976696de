/*
 * Works out which employees took a rest long enough for a yearly holiday benefit, stores at most
 * one benefit per person and year, and hands it to payroll as a pay component. Absences become
 * rest periods, the first entitling rest makes a candidate, and PayOut turns chosen candidates
 * into records through SaveBenefit, the same path a manual edit takes. Amounts are scaled by the
 * working time in force on the first leave day and capped by the social fund's basic write-off
 * scaled likewise. Once a benefit is on an approved payroll, it can be neither changed nor
 * deleted.
 */
#include "payroll/additions/uHolidayBenefit.h"
#include "payroll/additions/uAdditionsStoreVersion.h"

#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "payroll/additions/uSocialFund.h"
#include "payroll/additions/uSocialFundRepository.h"
#include "payroll/additions/uSocialFundStoreInternal.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/model/uPayrollCalc.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollNameOrder.h"
#include "payroll/model/uWorkSchedule.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Single list of the person-record columns: normalizing, the SELECT and the write all go through
// it, so a field added here reaches all three. The company id is not in it and is bound separately
// by PayrollBindCompanyRecord.
const TDbColumnMap<THolidayBenefit> HolidayBenefitMap = TDbColumnMap<THolidayBenefit>()
                                                           .Int("id_umowa_wykonawca", &THolidayBenefit::PersonId)
                                                           .Int("rok", &THolidayBenefit::Year)
                                                           .Day("urlop_od", &THolidayBenefit::LeaveFrom)
                                                           .Money("kwota", &THolidayBenefit::Amount)
                                                           .Int("rok_wyplaty", &THolidayBenefit::PayYear)
                                                           .Int("miesiac_wyplaty", &THolidayBenefit::PayMonth)
                                                           .Int("id_lista_plac", &THolidayBenefit::PayrollId)
                                                           .Text("uwagi", &THolidayBenefit::Notes);
// Compared with the trimmed text, so spaces around the notes do not count: 500 characters pass,
// 501 are refused.
constexpr int HolidayNotesMaxLength = 500;


// Both ends are included. An unset year of 0 fails as well, which is how the validators catch a
// missing benefit year or pay year.
bool HolidayYearValid(int AYear)
{
    return AYear >= 2000 && AYear <= 2099;
}

} // namespace

// The fund's common payout text, with a note added when the money went out on or after the first
// leave day. Without a payment date there is no note, so the record has to come through
// FillBenefitPayments first.
QString THolidayBenefit::PayoutText() const
{
    QString text = FundPayoutText(PayrollNumber, Approved, PayYear, PayMonth);
    if (PaidOnOrAfterLeaveStart(PaymentDate, LeaveFrom))
        text += Format(QStringLiteral("; wypłata %s - po rozpoczęciu urlopu %s (art. 3 ust. 5a)"), DateToText(PaymentDate), DateToText(LeaveFrom));
    return text;
}

// Counts both end days: 1 July to 14 July gives 14. An unset or reversed period gives 0, so a
// blank rest never reaches the entitlement threshold.
int TRestPeriod::Days() const
{
    if (DateFrom == 0 || DateFrom > DateTo)
        return 0;
    return int(DateOf(DateTo) - DateOf(DateFrom)) + 1;
}

// Groups leave days into rests, joining days with no working day between them, then widens each
// rest over the free days around it. Leave on the ten weekdays from Monday 7 to Friday 18 July
// 2025, with weekends free, gives LeaveDays 10 and a rest from Saturday 5 to Sunday 20 July, so
// Days() is 16. No leave days give an empty list.
TRestPeriods BuildRestPeriods(const QList<TDateTime>& ALeaveDays, const std::function<bool(TDateTime)>& AIsWorkingDay)
{
    constexpr int widenAtMost = 7;
    QList<TDateTime> days;
    for (const TDateTime d : ALeaveDays)
        days << DateOf(d);
    // Grouping compares a day only with the end of the current rest, so unsorted input would split
    // rests or join them wrongly.
    std::sort(days.begin(), days.end());
    TRestPeriods periods;
    qsizetype i = 0;
    while (i < days.size()) {
        TRestPeriod p;
        p.LeaveFrom = p.LeaveTo = days[i];
        p.LeaveDays = 1;
        // The break leaves i on the day that opens the next rest, so the outer loop starts there
        // without skipping or repeating a day.
        for (++i; i < days.size(); ++i) {
            const TDateTime e = days[i];
            if (e == p.LeaveTo)
                continue; // the same day recorded twice
            bool worked = false;
            // For adjacent days the range is empty and they join at once. From Friday to Monday it
            // asks about Saturday and Sunday; one working day among them ends the rest.
            for (TDateTime d = p.LeaveTo + 1; d < e && !worked; d += 1)
                worked = AIsWorkingDay(d);
            if (worked)
                break;
            p.LeaveTo = e;
            ++p.LeaveDays;
        }
        p.DateFrom = p.LeaveFrom;
        // The limit of 7 days a side also guarantees an end when the predicate never reports a
        // working day. LeaveFrom and LeaveTo keep the real leave days, since the year, the
        // contract and the terms are taken from LeaveFrom and not from the widened start.
        for (int k = 0; k < widenAtMost && !AIsWorkingDay(p.DateFrom - 1); ++k)
            p.DateFrom -= 1;
        p.DateTo = p.LeaveTo;
        for (int k = 0; k < widenAtMost && !AIsWorkingDay(p.DateTo + 1); ++k)
            p.DateTo += 1;
        periods << p;
    }
    return periods;
}

// Takes the earliest rest of at least 14 calendar days, free days around the leave included. One
// Monday to Friday week gives 5 + 2 + 2 = 9 days and fails; two such weeks give 16 and pass. The
// year is that of the first leave day, even if the widened rest starts in the previous December.
// When nothing qualifies, ARest is reset, so no stale rest stays with the caller.
bool FirstEntitlingRest(const TRestPeriods& APeriods, int AYear, TRestPeriod& ARest)
{
    constexpr int entitlingDays = 14;
    for (const TRestPeriod& p : APeriods)
        if (YearOfDay(p.LeaveFrom) == AYear && p.Days() >= entitlingDays) {
            ARest = p;
            return true;
        }
    ARest = TRestPeriod();
    return false;
}

THolidayBenefit NewHolidayBenefit(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    return NewPersonYearRecord<THolidayBenefit>(ACompanyId, APersonId, AYear);
}

// Money is rounded, dates lose their time of day and texts are trimmed. A zero date stays zero
// because zero means "not given" to the checks that follow. SaveBenefit carries on with this copy,
// so what is validated is what gets written.
THolidayBenefit NormalizeHolidayBenefit(const THolidayBenefit& ABenefit)
{
    return HolidayBenefitMap.Normalized(
        ABenefit, [](Currency A) { return RoundMoney(A); }, [](TDateTime A) { return A == 0 ? TDateTime(0) : DateOf(A); },
        [](const QString& A) { return A.trimmed(); });
}

// An amount of 2000 at 3/4 time gives 1500. If either part of the fraction is zero or negative the
// whole amount is returned, which also keeps a zero denominator away from the division.
Currency ProRataAmount(Currency AAmount, qint32 ANumerator, qint32 ADenominator)
{
    if (ANumerator > 0 && ADenominator > 0)
        return RoundMoney(Currency::MulDiv(AAmount, ANumerator, ADenominator, TRoundingMode::HalfEven));
    return RoundMoney(AAmount);
}

// Payment on the first leave day itself already counts, whatever the time of day. An unknown date
// on either side gives false.
bool PaidOnOrAfterLeaveStart(TDateTime APaymentDate, TDateTime ALeaveFrom)
{
    return APaymentDate != 0 && ALeaveFrom != 0 && DateOf(APaymentDate) >= DateOf(ALeaveFrom);
}

// A benefit with no payroll number counts at its planned amount, one with a number at what was
// paid. Planned 1000 plus a listed benefit of 1000 with 800 paid totals 1800.
Currency HolidayBenefitsTotal(const THolidayBenefits& ABenefits)
{
    Currency total;
    for (const THolidayBenefit& b : ABenefits)
        total += b.PayrollNumber.isEmpty() ? b.Amount : b.PaidAmount;
    return total;
}

// Returns the first match, or -1 when the person has no benefit in the list. Candidates passes the
// benefits of a single year, so a match there means that year.
int HolidayBenefitIndexOfPerson(const THolidayBenefits& ABenefits, qint32 APersonId)
{
    for (int i = 0; i < ABenefits.size(); ++i)
        if (ABenefits[i].PersonId == APersonId)
            return i;
    return -1;
}

// A zero amount is accepted while the company does not pay the benefit. The amount may equal the
// write-off but not exceed it, and a write-off of zero means it is not known yet, so the limit is
// skipped here; ValidateHolidayBenefit refuses in that case.
TPayrollValidationResult ValidateHolidayBenefitSettings(const THolidayBenefitSettings& ASettings, Currency AWriteOff)
{
    using F = TPayrollField;
    if (!HolidayYearValid(ASettings.Year))
        return PayrollValidationError(F::pfMonth, QStringLiteral("Podaj rok świadczenia urlopowego."));
    if (ASettings.FullTimeAmount < Currency())
        return PayrollValidationError(F::pfComponentAmount, QStringLiteral("Kwota świadczenia urlopowego nie może być ujemna."));
    // Negative amounts were refused above, so what this catches is zero in a year marked as
    // paying.
    if (ASettings.Pays && ASettings.FullTimeAmount <= Currency())
        return PayrollValidationError(F::pfComponentAmount, QStringLiteral("Podaj kwotę świadczenia urlopowego na pełny etat."));
    if (ASettings.Pays && AWriteOff > Currency() && AWriteOff < ASettings.FullTimeAmount)
        return PayrollValidationError(F::pfComponentAmount,
                            Format(QStringLiteral("Świadczenie urlopowe nie może przekroczyć odpisu podstawowego na ZFŚS (%s na pełny etat w %d r. - "
                                                  "art. 3 ust. 4 ustawy o ZFŚS)."),
                                   FormatZloty(AWriteOff), ASettings.Year));
    return {};
}

// ACap is the write-off already scaled to the person's working time, not the full-time figure. The
// checks run in order and the first failure is returned, so later ones may rely on earlier ones.
TPayrollValidationResult ValidateHolidayBenefit(const THolidayBenefit& ABenefit, Currency ACap)
{
    using F = TPayrollField;
    const THolidayBenefit b = NormalizeHolidayBenefit(ABenefit);
    if (b.PersonId == 0)
        return PayrollValidationError(F::pfPerson, QStringLiteral("Wybierz pracownika."));
    if (!HolidayYearValid(b.Year))
        return PayrollValidationError(F::pfMonth, QStringLiteral("Podaj rok świadczenia urlopowego."));
    // Zero is tested first so that no year is taken from a missing date.
    if (b.LeaveFrom == 0 || YearOfDay(b.LeaveFrom) != b.Year)
        return PayrollValidationError(F::pfDateFrom, Format(QStringLiteral("Podaj pierwszy dzień urlopu wypoczynkowego w %d r. (art. 3 ust. 5 ustawy o ZFŚS)."), b.Year));
    if (b.Amount <= Currency())
        return PayrollValidationError(F::pfComponentAmount, QStringLiteral("Podaj kwotę świadczenia urlopowego."));
    // Has to come before the comparison below: with a cap of zero any amount would be reported as
    // too high, while the real cause is that the year's write-off has not been entered.
    if (ACap <= Currency())
        return PayrollValidationError(F::pfComponentAmount,
                            Format(QStringLiteral("Uzupełnij odpis podstawowy na ZFŚS na %d r. (okno „Fundusz socjalny”) - świadczenie urlopowe nie "
                                                  "może go przekroczyć (art. 3 ust. 4 ustawy o ZFŚS)."),
                                   b.Year));
    if (ACap < b.Amount)
        return PayrollValidationError(F::pfComponentAmount,
                            Format(QStringLiteral("Świadczenie urlopowe nie może przekroczyć odpisu podstawowego według etatu pracownika (%s - art. 3 "
                                                  "ust. 4 ustawy o ZFŚS)."),
                                   FormatZloty(ACap)));
    // The pay year is checked only for its range and need not equal the benefit year, so leave in
    // late December can be paid in January.
    if (!HolidayYearValid(b.PayYear) || b.PayMonth < 1 || b.PayMonth > 12)
        return PayrollValidationError(F::pfMonth, QStringLiteral("Podaj miesiąc listy płac, na której świadczenie ma być wypłacone."));
    if (b.Notes.size() > HolidayNotesMaxLength)
        return PayrollValidationError(F::pfNone, Format(QStringLiteral("Uwagi - najwyżej %d znaków."), HolidayNotesMaxLength));
    return {};
}

// Gives the benefits to be paid on one payroll item. Benefits tied to the item's own payroll come
// on any call; those without an existing list come only with AMain, by pay year and month, so that
// a person with several items in the month is not paid twice.
TPayComponents HolidayBenefitPayComponents(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain)
{
    TPayComponents list;
    if (!APayroll.IsGrantContract(AItem, AContract))
        return list;
    // The parenthesis opened here is closed when the query is created, after the optional OR, so
    // that the person condition covers both branches. The test for a nonzero list keeps an item
    // with PayrollId 0 from matching benefits that have no list.
    QString sql = QStringLiteral("SELECT b.id, b.rok, b.kwota FROM swiadczenie_urlopowe b WHERE b.id_umowa_wykonawca = :id_osoby AND "
                                 "((b.id_lista_plac <> 0 AND b.id_lista_plac = :id_lista_plac)");
    // A benefit whose list was deleted falls back to the first item of its pay month.
    if (AMain)
        sql += QStringLiteral(" OR ((b.id_lista_plac = 0 OR NOT EXISTS (SELECT 1 FROM lista_plac l WHERE l.id = b.id_lista_plac)) AND "
                              "b.rok_wyplaty = :rok AND b.miesiac_wyplaty = :miesiac)");
    TDbQuery q(APayroll.Connection(), sql + QStringLiteral(") ORDER BY b.id"));
    SetParamInt(q, QStringLiteral("id_osoby"), AContract.PersonId);
    SetParamInt(q, QStringLiteral("id_lista_plac"), AItem.PayrollId);
    // These two parameters appear in the SQL only with the AMain branch, so they are bound under
    // the same condition.
    if (AMain) {
        SetParamInt(q, QStringLiteral("rok"), AItem.Year);
        SetParamInt(q, QStringLiteral("miesiac"), AItem.Month);
    }
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        if (r.Money("kwota") <= Currency())
            continue;
        // The kind's own flags: taxed, outside every contribution base, paid with the pay.
        TPayComponent c = NewPayComponent(TPayComponentKind::pckHolidayBenefit, RoundMoney(r.Money("kwota")));
        c.Name = Format(QStringLiteral("Świadczenie urlopowe za %d r."), r.Int("rok"));
        // Ties the component to its benefit. RequireBenefitNotApproved looks for the approved list
        // by the same component kind and benefit id.
        c.SourceId = r.Int("id");
        list << c;
    }
    return list;
}

// The payroll repository is kept as a plain pointer and is not owned, so it must outlive this
// object.
THolidayBenefitRepository::THolidayBenefitRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    if (!APayroll)
        throw EArgumentNilException(QStringLiteral("Świadczenie urlopowe wymaga repozytorium kadr i płac."));
    // Captures the pointer and not this, so the function does not depend on where this object
    // lives. A social fund repository is created for each call.
    FBasicWriteOff = [payroll = APayroll](qint32 ACompanyId, int AYear) { return TSocialFundRepository(payroll).BasicWriteOff(ACompanyId, AYear); };
}

TDbConnection& THolidayBenefitRepository::Connection() const
{
    return FPayroll->Connection();
}

// Zero stands for "no write-off known", also when no function is set. Settings and candidates then
// go uncapped, but SaveBenefit refuses the record.
Currency THolidayBenefitRepository::BasicWriteOff(qint32 ACompanyId, int AYear)
{
    return FBasicWriteOff ? FBasicWriteOff(ACompanyId, AYear) : Currency();
}

// A year with no stored row comes back as default settings carrying the requested company and
// year, not as an error.
THolidayBenefitSettings THolidayBenefitRepository::GetSettings(qint32 ACompanyId, int AYear)
{
    THolidayBenefitSettings s;
    s.CompanyId = ACompanyId;
    s.Year = AYear;
    TDbQuery q(Connection(), QStringLiteral("SELECT wyplaca, kwota_etat, zmienil, data_modyfikacji FROM swiadczenie_urlopowe_ustawienia "
                                            "WHERE id_firma = :id_firma AND rok = :rok"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("rok"), AYear);
    const TDbRow r(q);
    q.Open();
    if (!q.Eof()) {
        s.Pays = PayrollRowFlag(r, "wyplaca");
        s.FullTimeAmount = r.Money("kwota_etat");
        s.ModifiedBy = r.Text("zmienil");
        s.ModifiedAt = r.IsNull("data_modyfikacji") ? TDateTime(0) : r.DateTime("data_modyfikacji");
    }
    return s;
}

// Passing false asks for the right to change, where SaveBenefit passes true for a new record. The
// amount is rounded before validation, so the value checked is the value stored.
void THolidayBenefitRepository::SaveSettings(const THolidayBenefitSettings& ASettings, const QString& AUser)
{
    FundRequireWrite(false, PayrollsFunction);
    THolidayBenefitSettings s = ASettings;
    s.FullTimeAmount = RoundMoney(s.FullTimeAmount);
    if (const TPayrollValidationResult v = ValidateHolidayBenefitSettings(s, BasicWriteOff(s.CompanyId, s.Year)); !v.Valid)
        throw EPayrollError(v.Message);
    FPayroll->RequireCompany(s.CompanyId);
    const TDateTime at = FPayroll->Now();
    // Delete and insert keep one row per company and year whether or not one existed. They share a
    // transaction so that a failed insert does not lose the previous settings.
    RunInTransaction(Connection(), [&] {
        TDbQuery d(Connection(), QStringLiteral("DELETE FROM swiadczenie_urlopowe_ustawienia WHERE id_firma = :id_firma AND rok = :rok"));
        SetParamInt(d, QStringLiteral("id_firma"), s.CompanyId);
        SetParamInt(d, QStringLiteral("rok"), s.Year);
        d.ExecSQL();
        DbInsertReturningId(Connection(), QStringLiteral("swiadczenie_urlopowe_ustawienia"),
                            DbColumnList(QStringLiteral("id_firma, rok, wyplaca, kwota_etat, zmienil, data_modyfikacji")), [&](TDbQuery& Q) {
                                SetParamInt(Q, QStringLiteral("id_firma"), s.CompanyId);
                                SetParamInt(Q, QStringLiteral("rok"), s.Year);
                                SetParamInt(Q, QStringLiteral("wyplaca"), s.Pays ? 1 : 0);
                                SetParamCurrency(Q, QStringLiteral("kwota_etat"), s.FullTimeAmount);
                                SetParamText(Q, QStringLiteral("zmienil"), AUser.trimmed());
                                SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), at);
                            });
    });
}

THolidayBenefit THolidayBenefitRepository::ReadBenefit(const TDbRow& R)
{
    return PayrollRowPersonRecord(R, HolidayBenefitMap);
}

// ACondition is appended directly to the select, so it is a bare condition without WHERE, using
// the alias b. ANames and AValues are paired by position and must have equal length.
THolidayBenefits THolidayBenefitRepository::QueryBenefits(const QString& ACondition, const QStringList& ANames, const QList<qint32>& AValues)
{
    const QString select = FundPersonRecordSelect(QStringLiteral("swiadczenie_urlopowe"), QStringLiteral("b"), HolidayBenefitMap.Names());
    return PayrollReadRows(Connection(), select + ACondition, ANames, AValues, ReadBenefit);
}

// Takes the payment date from the payroll side, as it is not a column of the benefit. Both
// GetBenefits and FindBenefit call it, so records from either can show the late payment note.
void THolidayBenefitRepository::FillBenefitPayments(qint32 ACompanyId, THolidayBenefits& ABenefits)
{
    FundFillPayments(Connection(), TPayComponentKind::pckHolidayBenefit, ACompanyId, ABenefits,
                     [](THolidayBenefit& B, const TFundComponentPayment& P) { B.PaymentDate = P.PaymentDate; });
}

// A year of 0 returns the benefits of all years. For one name the newest year comes first, because
// the negated year sorts -2025 before -2024, and the id settles what is left.
THolidayBenefits THolidayBenefitRepository::GetBenefits(qint32 ACompanyId, int AYear)
{
    THolidayBenefits list = AYear == 0 ? QueryBenefits(QStringLiteral("b.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId})
                                       : QueryBenefits(QStringLiteral("b.id_firma = :id_firma AND b.rok = :rok"),
                                                       {QStringLiteral("id_firma"), QStringLiteral("rok")}, {ACompanyId, AYear});
    FillBenefitPayments(ACompanyId, list);
    PayrollSortByName(list, &THolidayBenefit::PersonName, [](const THolidayBenefit& b) { return std::tuple(-b.Year, b.Id); });
    return list;
}

// Payments are looked up by company, which is not known until the record is read, so the helper
// passes the found company to the lambda.
bool THolidayBenefitRepository::FindBenefit(qint32 AId, THolidayBenefit& ABenefit)
{
    return FundFindWithPayments(QueryBenefits(QStringLiteral("b.id = :id"), {QStringLiteral("id")}, {AId}), ABenefit,
                                [this](qint32 ACompanyId, THolidayBenefits& AList) { FillBenefitPayments(ACompanyId, AList); });
}

// The first contract active on the day wins, in the order GetContracts returns them. False covers
// both an unknown person and a day with no contract, and AContract is then left as it was.
bool THolidayBenefitRepository::ContractOnDay(qint32 APersonId, TDateTime ADay, TEmploymentContract& AContract)
{
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(APersonId, person))
        return false;
    for (const TEmploymentContract& c : FPayroll->GetContracts(person.CompanyId, APersonId))
        if (c.ActiveOn(ADay)) {
            AContract = c;
            return true;
        }
    return false;
}

// Guards both changing and deleting. An empty list number means that no approved payroll holds the
// benefit.
void THolidayBenefitRepository::RequireBenefitNotApproved(qint32 AId)
{
    if (const QString number = FundApprovedListOf(Connection(), TPayComponentKind::pckHolidayBenefit, AId); !number.isEmpty())
        throw EPayrollError(Format(QStringLiteral("Świadczenie urlopowe jest na zatwierdzonej liście płac %s - najpierw cofnij zatwierdzenie listy."), number));
}

// Adds the benefit when Id is 0, otherwise changes it. All the work is done on a normalized copy;
// ABenefit is refilled only after the write, from the database, so the caller gets the stored id
// and version and can save again.
void THolidayBenefitRepository::SaveBenefit(THolidayBenefit& ABenefit, const QString& AUser)
{
    FundRequireWrite(ABenefit.Id == 0, PayrollsFunction);
    THolidayBenefit b = NormalizeHolidayBenefit(ABenefit);
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(b.PersonId, person) || person.CompanyId != b.CompanyId)
        throw EPayrollError(QStringLiteral("Pracownik nie należy do firmy."));
    Currency cap;
    // Without a leave date no contract can be chosen and the cap stays zero. Validation reports
    // the missing date before it looks at the cap, so the user sees the right message.
    if (b.LeaveFrom != 0) {
        TEmploymentContract contract;
        if (!ContractOnDay(b.PersonId, b.LeaveFrom, contract))
            throw EPayrollError(Format(QStringLiteral("Pracownik nie ma umowy o pracę w dniu %s (pierwszy dzień urlopu)."), DateToText(b.LeaveFrom)));
        const TEmploymentTerms terms = FPayroll->TermsOn(contract, b.LeaveFrom);
        cap = ProRataAmount(BasicWriteOff(b.CompanyId, b.Year), terms.WorkTimeNumerator, terms.WorkTimeDenominator);
    }
    if (const TPayrollValidationResult v = ValidateHolidayBenefit(b, cap); !v.Valid)
        throw EPayrollError(v.Message);
    // One benefit per person and year. The record being changed is left out by its id, so saving
    // it again does not collide with itself.
    for (const THolidayBenefit& other : QueryBenefits(QStringLiteral("b.id_umowa_wykonawca = :id_osoby AND b.rok = :rok"),
                                                      {QStringLiteral("id_osoby"), QStringLiteral("rok")}, {b.PersonId, b.Year}))
        if (other.Id != b.Id)
            throw EPayrollError(Format(QStringLiteral("Świadczenie urlopowe za %d r. dla pracownika %s jest już zapisane - wypłaca się je raz w roku "
                                                      "(art. 3 ust. 5 ustawy o ZFŚS)."),
                                       b.Year, other.PersonName));
    // Everyone whose pay must be recalculated. If the benefit is moved to another employee, the
    // previous one is added below, or that person's pay would still include it.
    QList<qint32> persons{b.PersonId};
    if (b.Id != 0) {
        const THolidayBenefit stored =
            RequireStoredRecord(*this, &THolidayBenefitRepository::FindBenefit, b,
                                QStringLiteral("Nie znaleziono świadczenia urlopowego - mogło zostać usunięte."), QStringLiteral("Świadczenie urlopowe"));
        // Asked about the stored record before anything is written, so an edit cannot pull a
        // benefit off an approved list by choosing another payroll.
        RequireBenefitNotApproved(stored.Id);
        if (stored.PersonId != b.PersonId)
            persons << stored.PersonId;
    }
    FundRequireDraftPayroll(*FPayroll, b.CompanyId, b.PersonId, b.PayrollId, b.PayYear, b.PayMonth,
                            QStringLiteral("Nie znaleziono listy płac do wypłaty - wybierz listę jeszcze raz."),
                            QStringLiteral("Lista płac %s jest zatwierdzona - świadczenie urlopowe można wypłacić na liście roboczej."));
    // The version goes along once more, although RequireStoredRecord has compared it, to catch a
    // change made between that read and this write.
    b.Id = FundWriteAndRecalculate(*FPayroll, QStringLiteral("swiadczenie_urlopowe"), HolidayBenefitMap.Names(), b.Id, b.Version, AUser,
                                     PayrollBindCompanyRecord(HolidayBenefitMap, b),
                                     QStringLiteral("Świadczenie urlopowe zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."),
                                     persons);
    if (!FindBenefit(b.Id, ABenefit))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego świadczenia urlopowego."));
}

// A benefit that is already gone is not an error: the call returns without doing anything. The
// person is read before deletion because the recalculation needs the id afterwards.
void THolidayBenefitRepository::DeleteBenefit(qint32 AId)
{
    FundRequireDelete(PayrollsFunction);
    THolidayBenefit b;
    if (!FindBenefit(AId, b))
        return;
    RequireBenefitNotApproved(b.Id);
    FundDeleteAndRecalculate(*FPayroll, "swiadczenie_urlopowe", AId, b.PersonId);
}

// ---- Entitlement and payout ----

TRestPeriods THolidayBenefitRepository::PersonRestPeriods(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    // A rest of the year may begin two weeks before it and run well into the next one.
    const TDateTime from = EncodeDate(AYear, 1, 1) - 14;
    // With the extra days a rest from 22 December to 9 January stays whole instead of being cut at
    // the year's end. Likewise, leave begun on 29 December is seen from its true start, so
    // FirstEntitlingRest does not credit it to the new year.
    const TDateTime to = EncodeDate(AYear, 12, 31) + 45;
    QList<TDateTime> leave;
    // Only these two kinds of leave count towards the rest. Each absence is spread into single
    // days, and overlapping ones do no harm because BuildRestPeriods drops repeated days.
    for (const TAbsence& a : FPayroll->GetAbsences(ACompanyId, APersonId, from, to))
        if (a.Kind == TAbsenceKind::akLeave || a.Kind == TAbsenceKind::akLeaveOnDemand)
            for (TDateTime d = DateOf(a.DateFrom); d <= DateOf(a.DateTo); d += 1)
                leave << d;
    if (leave.isEmpty())
        return {};
    QHash<qint64, TScheduleDayKind> schedule;
    // The 7 days added on each side match the widening limit in BuildRestPeriods, so the days
    // around a rest at the edge of the range are also looked up in the schedule.
    for (const TScheduleDay& d : FPayroll->GetSchedule(APersonId, from - 7, to + 7))
        schedule.insert(qint64(DateOf(d.Date)), d.Kind);
    return BuildRestPeriods(leave, [&](TDateTime ADay) {
        // The person's own schedule decides, and the general calendar only for days it lacks. A
        // Saturday scheduled as work therefore splits a rest, and a weekday scheduled as free does
        // not.
        const auto it = schedule.constFind(qint64(DateOf(ADay)));
        return it != schedule.constEnd() ? *it == TScheduleDayKind::sdkWork : IsWorkingDay(ADay);
    });
}

// Lists everyone with an entitling rest in the year, including those who already have a benefit,
// whose BenefitId is then set. It does not look at whether the company pays the benefit; PayOut
// checks that.
THolidayCandidates THolidayBenefitRepository::Candidates(qint32 ACompanyId, int AYear)
{
    const THolidayBenefitSettings settings = GetSettings(ACompanyId, AYear);
    const Currency writeOff = BasicWriteOff(ACompanyId, AYear);
    const THolidayBenefits benefits = GetBenefits(ACompanyId, AYear);
    const TDateTime first = EncodeDate(AYear, 1, 1), last = EncodeDate(AYear, 12, 31);
    QList<qint32> persons;
    // Keeps contracts that overlap the year by at least a day, an end date of 0 meaning
    // open-ended. A person with several contracts is taken once.
    for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, 0))
        if (DateOf(c.StartDate) <= last && (c.EndDate == 0 || DateOf(c.EndDate) >= first) && !persons.contains(c.PersonId))
            persons << c.PersonId;
    THolidayCandidates list;
    for (const qint32 person : persons) {
        THolidayCandidate cand;
        TEmploymentContract contract;
        TContractPerson card;
        // The order matters: the first call fills cand.Rest, and the second needs its first leave
        // day to find the contract.
        if (!FirstEntitlingRest(PersonRestPeriods(ACompanyId, person, AYear), AYear, cand.Rest) ||
            !ContractOnDay(person, cand.Rest.LeaveFrom, contract) || !FPayroll->Persons().FindPerson(person, card))
            continue;
        const TEmploymentTerms terms = FPayroll->TermsOn(contract, cand.Rest.LeaveFrom);
        cand.PersonId = person;
        cand.PersonName = card.LastFirstName();
        cand.WorkTimeNumerator = terms.WorkTimeNumerator;
        cand.WorkTimeDenominator = terms.WorkTimeDenominator;
        cand.Amount = ProRataAmount(settings.FullTimeAmount, terms.WorkTimeNumerator, terms.WorkTimeDenominator);
        // With a full-time amount of 2000, a write-off of 1800 and half time, 1000 is lowered to
        // 900. An unknown write-off is skipped, since taking the minimum with zero would wipe out
        // the amount.
        if (writeOff > Currency())
            cand.Amount = std::min(cand.Amount, ProRataAmount(writeOff, terms.WorkTimeNumerator, terms.WorkTimeDenominator));
        if (const int at = HolidayBenefitIndexOfPerson(benefits, person); at >= 0)
            cand.BenefitId = benefits[at].Id;
        list << cand;
    }
    PayrollSortByName(list, &THolidayCandidate::PersonName);
    return list;
}

// Creates benefits for the chosen people and returns how many were saved. Ids with no entitling
// rest or with a benefit already stored are passed over silently, so the count can be lower than
// the number of ids. With APayrollId 0 the benefit is tied only to its pay month.
int THolidayBenefitRepository::PayOut(qint32 ACompanyId, int AYear, const QList<qint32>& APersonIds, int APayYear, int APayMonth, qint32 APayrollId,
                                      const QString& AUser)
{
    FundRequireWrite(true, PayrollsFunction);
    if (!GetSettings(ACompanyId, AYear).Pays)
        throw EPayrollError(Format(QStringLiteral("Firma nie wypłaca świadczenia urlopowego w %d r. - zaznacz to w ustawieniach roku i podaj kwotę na "
                                                  "pełny etat."),
                                   AYear));
    const THolidayCandidates candidates = Candidates(ACompanyId, AYear);
    int saved = 0;
    // One transaction for the whole batch: if SaveBenefit throws for the third person, the first
    // two are not kept either.
    RunInTransaction(Connection(), [&] {
        for (const THolidayCandidate& c : candidates) {
            if (c.BenefitId != 0 || !APersonIds.contains(c.PersonId))
                continue;
            THolidayBenefit b = NewHolidayBenefit(ACompanyId, c.PersonId, AYear);
            b.LeaveFrom = c.Rest.LeaveFrom;
            b.Amount = c.Amount;
            b.PayYear = APayYear;
            b.PayMonth = APayMonth;
            b.PayrollId = APayrollId;
            SaveBenefit(b, AUser);
            ++saved;
        }
    });
    return saved;
}
