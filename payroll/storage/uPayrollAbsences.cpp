// Absences of employees: reading, the checks before a save or a delete, the guarded write with the person's
// recalculation, and the absence days the payroll consumes, classified and priced. Days are never stored.

#include "payroll/storage/uPayrollRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "payroll/storage/uWageHistory.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QScopeGuard>
#include <functional>
#include <utility>
#include <QDate>
#include <QSet>

// Keeps employees' absences and works out what each absence day costs. A save or a delete goes
// through one method, which computes the person's days before and after the change, refuses it if
// an approved payroll would differ, and then writes, recalculates and notifies, in that order. The
// day computation classifies the absences, sets each day's hours from the schedule or the
// calendar, and prices paid leave from the three months before the leave. Lists kept by the
// repository may answer a read in place of the database. The money helpers round to the grosz.
Currency PayrollGroszRatio(Currency A, qint64 ANumerator, qint64 ADenominator)
{
    // A missing or unfilled fraction gives zero in place of a division by zero.
    if (ADenominator < 1)
        return {};
    // A raw value has four decimal places, so 100 raw units make one grosz; dividing by the
    // denominator times 100 rounds to whole grosze in a single step. One third of 100.00 is
    // 1000000 / 300, rounded to 3333 grosze, then 333300 raw, which is 33.33. The 128-bit product
    // leaves room for large amounts.
    const __int128 grosze = RoundedDivide(static_cast<__int128>(A.Raw()) * ANumerator, static_cast<__int128>(ADenominator) * 100,
                                          TRoundingMode::HalfAwayFromZero);
    return Currency::FromRaw(static_cast<std::int64_t>(grosze * 100));
}

// When several contracts are active on the day, the last one in the list wins, so the order of
// AContracts matters. The pointer leads into that list and is good as long as the list lives
// unchanged; null means no contract on that day.
const TEmploymentContract* PayrollContractOfDay(const TEmploymentContracts& AContracts, TDateTime ADay)
{
    const TEmploymentContract* found = nullptr;
    for (const TEmploymentContract& c : AContracts)
        if (c.ActiveOn(ADay))
            found = &c;
    return found;
}

// Reads a contract's changes on the first question about it and answers later days from memory.
// Changes stored after that first read are not seen, so a cache should live no longer than one
// calculation.
TEmploymentTerms TPayrollTermsCache::On(const TEmploymentContract& AContract, TDateTime ADay)
{
    auto it = FChanges.find(AContract.Id);
    if (it == FChanges.end())
        it = FChanges.insert(AContract.Id, FRepo.GetChanges(AContract.Id));
    return EmploymentTermsOn(*it, AContract, ADay);
}

Currency PayrollMonthlyPay(const TEmploymentContract& AContract, const TEmploymentTerms& ATerms, int AYear, int AMonth,
                           int ADailyNormMinutes)
{
    // Pay that is not hourly comes straight from the terms; the month's hours and the work-time
    // fraction play no part in it.
    if (AContract.PayKind != TEmploymentPayKind::epkHourly)
        return ATerms.MonthlySalary;
    const Currency norm = ScaleToDailyNorm(Currency::FromInt(MonthNormHours(AYear, AMonth)), ADailyNormMinutes);
    // Without a work-time denominator the hourly pay is zero, not the full-time amount.
    if (ATerms.WorkTimeDenominator < 1)
        return {};
    // Hours times rate comes first and the work-time fraction last, rounded to the grosz. At 30.00
    // an hour, 168 hours and half time: 5040.00, then 2520.00.
    return PayrollGroszRatio(Currency::Multiply(ATerms.HourlyRate, norm, TRoundingMode::HalfAwayFromZero), ATerms.WorkTimeNumerator,
                             ATerms.WorkTimeDenominator);
}

namespace {

// Ends with an open WHERE, so a reader has to append a condition, written with the aliases n and
// w. The inner join means that an absence whose person row is gone is not returned.
const char* const AbsenceSelect =
    "SELECT n.id, n.id_firma, n.id_umowa_wykonawca, n.rodzaj, n.data_od, n.data_do, n.zaswiadczenie, n.podstawa, n.urlop_rodzaj, "
    "n.szpital_od, n.szpital_do, n.inne_tytuly, n.zasilek_inne_tytuly, n.wyrownanie_wniosek, n.uwagi, n.utworzyl, n.data_utworzenia, "
    "n.zmienil, n.data_modyfikacji, n.wersja, n.poprzedni_program, w.nazwisko, w.imie FROM nieobecnosc n JOIN umowa_wykonawca w ON "
    "w.id = n.id_umowa_wykonawca WHERE ";

// The absence's own columns, the person's among them, for the write and the read.
const TDbColumnMap<TAbsence> AbsenceMap = TDbColumnMap<TAbsence>()
                                              .Int("id_umowa_wykonawca", &TAbsence::PersonId)
                                              .Coded("rodzaj", &TAbsence::Kind, AbsenceKindToDb, AbsenceKindFromDb)
                                              .Day("data_od", &TAbsence::DateFrom)
                                              .Day("data_do", &TAbsence::DateTo)
                                              .Text("zaswiadczenie", &TAbsence::Certificate)
                                              .Money("podstawa", &TAbsence::ManualBase)
                                              .Coded("urlop_rodzaj", &TAbsence::MaternityLeave, MaternityLeaveToDb, MaternityLeaveFromDb)
                                              .Day("szpital_od", &TAbsence::HospitalFrom)
                                              .Day("szpital_do", &TAbsence::HospitalTo)
                                              .Coded("inne_tytuly", &TAbsence::OtherTitles, MaternityOtherTitlesToDb,
                                                     MaternityOtherTitlesFromDb)
                                              .Money("zasilek_inne_tytuly", &TAbsence::OtherBenefit)
                                              .Day("wyrownanie_wniosek", &TAbsence::CompensationRequest)
                                              .Text("uwagi", &TAbsence::Notes)
                                              .Flag("poprzedni_program", &TAbsence::PriorProgram);

// A template so that SQLite's direct row and the general query row go through the same column map
// and give the same record.
template <class TRow>
TAbsence ReadAbsence(const TRow& R)
{
    return PayrollRowPersonRecord(R, AbsenceMap);
}

// The rows of an absence read, each passed to AKeep; straight from SQLite's statement there, as the window
// and the day pipeline read a company's absences at once.
void ReadAbsenceRows(TDbConnection& AConnection, const QString& ASql, const QStringList& ANames,
                     const QList<qint32>& AValues, const std::function<void(const TAbsence&)>& AKeep)
{
    if (AConnection.IsSQLite()) {
        TSQLiteRows q(AConnection, ASql);
        // Names and values are paired by position. QList::value gives 0 for a position past the
        // end, so a value left out binds as 0.
        for (int i = 0; i < ANames.size(); ++i)
            q.SetInt(ANames[i], AValues.value(i));
        // The row object is made once over the query and reads whichever row the query stands on,
        // so each pass of the loop has to build its record before Next.
        const TSQLiteNamedRow row(q);
        for (q.Open(); !q.Eof(); q.Next())
            AKeep(ReadAbsence(row));
        return;
    }
    TDbQuery q(AConnection, ASql);
    for (int i = 0; i < ANames.size(); ++i)
        q.ParamByName(ANames[i]).SetAsInteger(AValues.value(i));
    const TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        AKeep(ReadAbsence(row));
}

// Both forms of parental leave count; ChangeAbsence uses this to recalculate from a year earlier.
bool IsParentalLeave(const TAbsence& A)
{
    return A.Kind == TAbsenceKind::akMaternity &&
           (A.MaternityLeave == TMaternityLeave::mlParental || A.MaternityLeave == TMaternityLeave::mlParentalAll);
}

// Decides whether an approved payroll's day is unchanged. Date, kind, payer, percent and daily pay
// are compared; Hours and HourRate are not, so a day that differs in those two alone counts as the
// same.
bool SameDay(const TAbsenceDay& A, const TAbsenceDay& B)
{
    return DateOf(A.Date) == DateOf(B.Date) && A.Kind == B.Kind && A.Pay == B.Pay && A.Rate == B.Rate && A.DailyPay == B.DailyPay;
}

// Rate × hours × percent ÷ 100, the exact product rounded once to the grosz.
Currency LeaveDayPay(Currency AHourRate, Currency AHours, Currency APercent)
{
    // All three factors are raw values with four decimals, so dividing by the scale twice and by
    // 100 twice leaves grosze. For 31.25 an hour, 8 hours and 100 percent: 312500 × 80000 ×
    // 1000000 / 10^12 = 25000 grosze, or 250.00. Rounding after each multiplication could move the
    // result by a grosz.
    const __int128 product = static_cast<__int128>(AHourRate.Raw()) * AHours.Raw() * APercent.Raw();
    const __int128 scale = static_cast<__int128>(Currency::Scale) * Currency::Scale * 100 * 100;
    return Currency::FromRaw(static_cast<std::int64_t>(RoundedDivide(product, scale, TRoundingMode::HalfAwayFromZero) * 100));
}

TDateTime MonthStartOf(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return EncodeDate(d.year(), d.month(), 1);
}

} // namespace

// ---- reading ----------------------------------------------------------------------------------------------

TAbsences TPayrollRepository::QueryAbsences(const QString& ACondition, const QString& AParam, qint32 AValue)
{
    // While FApprovedReads is set, a result is remembered under the value, the parameter's name
    // and the condition, so a repeated question costs no second read.
    if (FApprovedReads) {
        const QPair<qint32, QString> key(AValue, AParam + u'|' + ACondition);
        auto it = FApprovedReads->Absences.find(key);
        if (it == FApprovedReads->Absences.end()) {
            // The pointer is taken away for the inner call, which makes that call go to the
            // database instead of ending up here again. The guard puts it back even when the read
            // throws.
            TApprovedReads* const reads = std::exchange(FApprovedReads, nullptr);
            const auto restore = qScopeGuard([&] { FApprovedReads = reads; });
            it = reads->Absences.insert(key, QueryAbsences(ACondition, AParam, AValue));
        }
        return *it;
    }
    TAbsences list;
    ReadAbsenceRows(*FConnection, QString::fromLatin1(AbsenceSelect) + ACondition + QStringLiteral(" ORDER BY n.data_od, n.id"), {AParam},
                    {AValue}, [&](const TAbsence& A) { list << A; });
    return list;
}

TAbsences TPayrollRepository::GetAbsences(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    // The right is checked before anything else, so the kept list is behind it as well as the
    // database.
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    // Both ends are inclusive and a zero date leaves its side open. For 10 to 20 March, an absence
    // ending on the 10th stays and one starting on the 21st is left out.
    const auto within = [&](const TAbsence& A) { return !((from != 0 && A.DateTo < from) || (to != 0 && A.DateFrom > to)); };
    // The window's list and its persons' days read the company's absences once.
    if (APersonId == 0)
        if (std::optional<TAbsences> kept = KeptCompanyAbsences(ACompanyId)) {
            // Filters this call's own copy, so the kept list remains whole for the next window.
            kept->removeIf([&](const TAbsence& A) { return !within(A); });
            return *kept;
        }
    QString sql = QString::fromLatin1(AbsenceSelect) + QStringLiteral("n.id_firma = :id_firma");
    if (APersonId != 0)
        sql += QStringLiteral(" AND n.id_umowa_wykonawca = :id_osoby");
    QStringList names{QStringLiteral("id_firma")};
    QList<qint32> values{ACompanyId};
    // Names and values have to grow together and in the same order, as they are paired by position
    // when bound.
    if (APersonId != 0) {
        names << QStringLiteral("id_osoby");
        values << APersonId;
    }
    TAbsences list;
    ReadAbsenceRows(*FConnection, sql + QStringLiteral(" ORDER BY n.data_od, n.id"), names, values, [&](const TAbsence& A) {
        if (within(A))
            list << A;
    });
    return list;
}

// AAbsence is overwritten in either case: with the row found, or with an empty absence when there
// is none, so no old content is left in it.
bool TPayrollRepository::FindAbsence(qint32 AId, TAbsence& AAbsence)
{
    const TAbsences found = QueryAbsences(QStringLiteral("n.id = :id"), QStringLiteral("id"), AId);
    AAbsence = found.isEmpty() ? TAbsence() : found.first();
    return !found.isEmpty();
}

TEmploymentContracts TPayrollRepository::PersonContracts(qint32 APersonId)
{
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    // A kept list is taken as it is, without looking the person up.
    if (std::optional<TEmploymentContracts> kept = KeptContracts(APersonId))
        return *kept;
    TEmploymentContracts all;
    TContractPerson person;
    // The person's record supplies the company that the contracts are read for. Person 0 or an
    // unknown one gives an empty list, not an error.
    if (APersonId == 0 || !FPersons->FindPerson(APersonId, person))
        return all;
    return GetContracts(person.CompanyId, APersonId);
}

// ---- saving and deleting ----------------------------------------------------------------------------------

void TPayrollRepository::SaveAbsence(TAbsence& AAbsence, const QString& AUser)
{
    // Id 0 marks a new absence and needs the add right; any other needs the edit right.
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, AAbsence.Id == 0 ? upAdd : upEdit);
    ChangeAbsence(AAbsence, 0, AUser);
}

// Deletes without naming a user; the notification then gets an empty one.
void TPayrollRepository::DeleteAbsence(qint32 AId)
{
    DeleteAbsence(AId, QString());
}

void TPayrollRepository::DeleteAbsence(qint32 AId, const QString& AUser)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, upDelete);
    TAbsence stored;
    // An absence already gone is no error, so a repeated delete ends quietly, without a
    // recalculation or a notification.
    if (!FindAbsence(AId, stored))
        return;
    ChangeAbsence(stored, AId, AUser);
}

// Saves when ARemoveId is 0 and otherwise deletes that row, with AAbsence then holding the stored
// absence. The checks come before the write, so a refusal by any of them leaves the table as it
// was.
void TPayrollRepository::ChangeAbsence(TAbsence& AAbsence, qint32 ARemoveId, const QString& AUser)
{
    const bool saving = ARemoveId == 0;
    // The work is done on a normalised copy. AAbsence is replaced near the end, after a successful
    // read back, so a refused save leaves the caller's record untouched.
    TAbsence a = NormalizeAbsence(AAbsence);
    const QString user = AUser.trimmed();

    TAbsence stored;
    const bool hasStored = a.Id != 0;
    if (hasStored) {
        if (!FindAbsence(a.Id, stored))
            throw EPayrollError(QStringLiteral("Nie znaleziono nieobecności - mogła zostać usunięta."));
        // The version the user opened has to be the one still stored. A delete has just read the
        // row itself, so there is no older version to compare.
        if (saving && stored.Version != a.Version)
            throw EPayrollConflictError(
                Format(QStringLiteral("Nieobecność zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz ją ponownie."), stored.ModifiedBy));
    }
    const qint32 personId = hasStored ? stored.PersonId : a.PersonId;

    if (saving) {
        const TAbsenceValidationResult valid = ValidateAbsence(a);
        if (!valid.Valid)
            throw EPayrollError(valid.Message);
        TContractPerson person;
        if (!FPersons->FindPerson(a.PersonId, person) || person.CompanyId != a.CompanyId)
            throw EPayrollError(QStringLiteral("Pracownik nieobecności nie należy do firmy."));
        // The overlap check, the day comparison and the recalculation below handle one person, and
        // a change of person would need them for two.
        if (hasStored && stored.PersonId != a.PersonId)
            throw EPayrollError(QStringLiteral("Pracownika nieobecności nie można zmienić - usuń ją i dodaj nową."));
        // Contracts with another company do not cover an absence in this one.
        TEmploymentContracts own;
        for (const TEmploymentContract& c : PersonContracts(a.PersonId))
            if (c.CompanyId == a.CompanyId)
                own << c;
        // Walks the days one by one, both ends included, as contracts may follow one another or
        // leave a gap. With a contract ending on 15 March, an absence of 10 to 20 March is refused
        // at the 16th.
        for (TDateTime day = a.DateFrom; day <= a.DateTo; day += 1) {
            bool covered = false;
            bool settled = false;
            for (const TEmploymentContract& c : own)
                if (c.ActiveOn(day)) {
                    covered = true;
                    // One settled contract among those active on the day is enough to make the day
                    // settled.
                    settled = settled || c.IsSettledOn(day);
                }
            if (!covered)
                throw EPayrollError(Format(QStringLiteral("Dzień %s nieobecności jest poza okresem umowy o pracę pracownika."), DateToStr(day)));
            // An absence marked as settled in the previous program may not reach a day that this
            // program settles, or the day would belong to both.
            if (a.PriorProgram && settled)
                throw EPayrollError(Format(QStringLiteral("Nieobecność rozliczona w poprzednim programie - dzień %s jest już rozliczany w programie "
                                                          "(umowa - „W programie od”); podziel nieobecność albo usuń zaznaczenie."),
                                           DateToStr(day)));
        }
    }

    // The person's absences as stored, the old form of this one included. The list after the
    // change leaves that form out and, on a save, adds the new one; on a delete nothing takes its
    // place.
    const TAbsences before = QueryAbsences(QStringLiteral("n.id_umowa_wykonawca = :id"), QStringLiteral("id"), personId);
    TAbsences after;
    for (const TAbsence& other : before) {
        if (other.Id == a.Id)
            continue;
        // The absence itself was skipped above by its Id, so moving it by a day does not clash
        // with its own old dates.
        if (saving && other.Overlaps(a.DateFrom, a.DateTo))
            throw EPayrollError(Format(QStringLiteral("Nieobecność nakłada się na inną nieobecność pracownika (%s, %s - %s)."),
                                       AbsenceKindText(other.Kind), DateToStr(other.DateFrom), DateToStr(other.DateTo)));
        after << other;
    }
    if (saving)
        after << a;

    const TPayrollItems items = PersonItems(personId);
    // Both computations get the same payroll items, so a difference between them comes from the
    // changed absence.
    const TAbsenceDays afterDays = ComputeAbsenceDays(personId, items, after);
    const TAbsenceDays beforeDays = ComputeAbsenceDays(personId, items, before);
    CheckApprovedAbsenceDays(items, beforeDays, afterDays);
    // Leave settled in the previous program is not held against the limits, and a delete has
    // nothing to check.
    if (saving && !a.PriorProgram)
        CheckLeaveLimits(a, items, afterDays);

    // The earlier of the old and the new start. An absence moved from 3 to 10 March has to be
    // recalculated from the 3rd, since the days it left change too.
    TDateTime start = a.DateFrom;
    if (hasStored && stored.DateFrom < start)
        start = stored.DateFrom;
    // Parental leave takes the start back 12 months, from 15 May 2025 to 15 May 2024. The old form
    // counts as well as the new, so turning parental leave into another kind still reaches back.
    if (IsParentalLeave(a) || (hasStored && IsParentalLeave(stored)))
        start = DateTimeFromQDate(ToQDate(start).addMonths(-12));

    const TDateTime now = Now();
    // The write is handed over as a callback together with the person and the start date, so that
    // it and the recalculation are run by one call.
    ChangeAndRecalculate({personId}, [&] {
        if (!saving) {
            PayrollDeleteById(*FConnection, {"DELETE FROM nieobecnosc WHERE id = :id"}, ARemoveId);
        } else if (a.Id != 0) {
            TDbQuery u(*FConnection, QStringLiteral(
                "UPDATE nieobecnosc SET rodzaj = :rodzaj, data_od = :data_od, data_do = :data_do, zaswiadczenie = :zaswiadczenie, "
                "podstawa = :podstawa, urlop_rodzaj = :urlop_rodzaj, szpital_od = :szpital_od, szpital_do = :szpital_do, "
                "inne_tytuly = :inne_tytuly, zasilek_inne_tytuly = :zasilek_inne_tytuly, wyrownanie_wniosek = :wyrownanie_wniosek, "
                "uwagi = :uwagi, poprzedni_program = :poprzedni_program, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                "wersja = wersja + 1 WHERE id = :id AND wersja = :wersja"));
            AbsenceMap.Bind(u, a);
            SetParamText(u, QStringLiteral("zmienil"), user);
            SetParamDateTime(u, QStringLiteral("data_modyfikacji"), now);
            SetParamInt(u, QStringLiteral("id"), a.Id);
            // Repeats the version check within the statement, as another user may save between the
            // read above and this write. If the row has moved from version 4 to 5, the WHERE
            // matches nothing and the zero row count becomes the conflict error.
            SetParamInt(u, QStringLiteral("wersja"), a.Version);
            u.ExecSQL();
            if (u.RowsAffected() == 0)
                throw EPayrollConflictError(QStringLiteral("Nieobecność zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."));
        } else {
            // The column list and the value list have to keep the same order. A new row starts at
            // version 0, which the first edit raises to 1. The Id returned here is what the read
            // back below looks for.
            a.Id = DbInsertReturningId(
                *FConnection, QStringLiteral("nieobecnosc"),
                DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, rodzaj, data_od, data_do, zaswiadczenie, podstawa, urlop_rodzaj, "
                                            "szpital_od, szpital_do, inne_tytuly, zasilek_inne_tytuly, wyrownanie_wniosek, uwagi, utworzyl, "
                                            "data_utworzenia, zmienil, data_modyfikacji, wersja, poprzedni_program")),
                DbColumnList(QStringLiteral(":id_firma, :id_umowa_wykonawca, :rodzaj, :data_od, :data_do, :zaswiadczenie, :podstawa, "
                                            ":urlop_rodzaj, :szpital_od, :szpital_do, :inne_tytuly, :zasilek_inne_tytuly, :wyrownanie_wniosek, "
                                            ":uwagi, :utworzyl, :data_utworzenia, :zmienil, :data_modyfikacji, 0, :poprzedni_program")),
                [&](TDbQuery& Q) {
                    PayrollBindCompanyRecord(AbsenceMap, a)(Q);
                    PayrollBindNewRowAudit(Q, user, now);
                });
        }
    }, start);

    if (!saving) {
        // Reached after the write and the recalculation have returned, so a refused delete is not
        // announced.
        NotifyAbsenceChange(true, stored, stored, user);
        return;
    }
    // The stored row carries what the write set by itself, such as the raised version; without it
    // the caller's next save would be taken for a conflict.
    TAbsence readBack;
    if (!FindAbsence(a.Id, readBack))
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanej nieobecności."));
    AAbsence = readBack;
    // For a new absence the state before is an empty one.
    NotifyAbsenceChange(false, hasStored ? stored : TAbsence(), readBack, user);
}

void TPayrollRepository::CheckApprovedAbsenceDays(const TPayrollItems& AItems, const TAbsenceDays& ABefore, const TAbsenceDays& AAfter)
{
    for (const TPayrollItem& item : AItems) {
        // Lists that are not approved may still change, and an item without a period start gives
        // no range to compare.
        if (item.PayrollStatus != TPayrollStatus::prsApproved || item.PeriodFrom == 0)
            continue;
        const TAbsenceDays b = TAbsenceDayArrayHelper::Between(ABefore, item.PeriodFrom, item.PeriodTo);
        const TAbsenceDays a = TAbsenceDayArrayHelper::Between(AAfter, item.PeriodFrom, item.PeriodTo);
        // A different number of days settles it at once; otherwise the days are compared pair by
        // pair up to the first difference. This relies on both lists holding their days in the
        // same order.
        bool same = a.size() == b.size();
        for (int i = 0; same && i < a.size(); ++i)
            same = SameDay(a[i], b[i]);
        if (!same)
            throw EPayrollError(Format(QStringLiteral("Zmiana nieobecności zmienia wyliczenie zatwierdzonej listy płac %s (%s) - najpierw cofnij "
                                                      "zatwierdzenie listy %s."),
                                       item.PayrollNumber, item.PersonName, item.PayrollNumber));
    }
}

void TPayrollRepository::NotifyAbsenceChange(bool ADeleted, const TAbsence& ABefore, const TAbsence& AAfter, const QString& AUser)
{
    // The receiver is optional; without one the change goes unannounced.
    if (!FAbsenceNotify)
        return;
    if (ADeleted)
        FAbsenceNotify->AbsenceDeleted(ABefore, AUser.trimmed());
    else
        FAbsenceNotify->AbsenceSaved(ABefore, AAfter, AUser.trimmed());
}

// ---- absence days ----------------------------------------------------------------------------------------

TAbsenceDays TPayrollRepository::AbsenceDays(qint32 APersonId)
{
    return ComputeAbsenceDays(APersonId, PersonItems(APersonId),
                              PersonAbsences(APersonId));
}

// Shows the days an absence would get, without writing anything. It does not refuse what a save
// would, such as an overlap or a day outside the contracts.
TAbsenceDays TPayrollRepository::PreviewAbsence(const TAbsence& AAbsence)
{
    const TAbsence a = NormalizeAbsence(AAbsence);
    // A missing end date is covered too: 0 is less than any start, so the result is empty.
    if (a.PersonId == 0 || a.DateFrom == 0 || a.DateFrom > a.DateTo)
        return {};
    TAbsences list;
    // Leaves out the stored form of this absence and those it overlaps, so the previewed one takes
    // their days.
    for (const TAbsence& other : PersonAbsences(a.PersonId))
        if (other.Id != a.Id && !other.Overlaps(a.DateFrom, a.DateTo))
            list << other;
    list << a;
    // The days are computed with the person's other absences in the list, as on a save, and then
    // cut down to this absence by its Id, which is 0 for a new one.
    return TAbsenceDayArrayHelper::OfAbsence(ComputeAbsenceDays(a.PersonId, PersonItems(a.PersonId), list), a.Id);
}

// Turns absences into priced days. The items supply the pay and hours of earlier months, and
// AAbsences may be a list not yet stored, which is how a change is tried out before it is written.
TAbsenceDays TPayrollRepository::ComputeAbsenceDays(qint32 APersonId, const TPayrollItems& AItems, const TAbsences& AAbsences)
{
    if (AAbsences.isEmpty())
        return {};
    TAbsenceDays days = TAbsenceCalc::Classify(AAbsences, SicknessSettings(APersonId, AAbsences));
    const TEmploymentContracts contracts = PersonContracts(APersonId);
    TPayrollTermsCache terms(*this);
    QHash<qint32, Currency> leaveRates;
    const Currency fullDay = Currency::FromInt(8);
    // The planned days of the whole span, read once.
    QHash<std::int64_t, TScheduleDay> planned;
    if (!days.isEmpty()) {
        // Finds the span with min and max instead of relying on the order of the days, then reads
        // the schedule for it in one go rather than once a day.
        TDateTime first = DateOf(days.first().Date), last = first;
        for (const TAbsenceDay& d : days) {
            first = std::min(first, DateOf(d.Date));
            last = std::max(last, DateOf(d.Date));
        }
        const std::optional<TScheduleDays> kept = KeptSchedule(APersonId, first, last);
        for (const TScheduleDay& s : kept ? *kept : GetSchedule(APersonId, first, last))
            planned.insert(ScheduleDayNumber(s.Date), s);
    }

    for (TAbsenceDay& d : days) {
        const TDateTime day = DateOf(d.Date);
        // A day without a contract keeps empty terms and a norm of 0.
        const TEmploymentContract* contract = PayrollContractOfDay(contracts, day);
        TEmploymentTerms t;
        if (contract)
            t = terms.On(*contract, day);
        const bool hourly = contract && contract->PayKind == TEmploymentPayKind::epkHourly;
        const int norm = contract ? DailyNormMinutes(contract->Id, day) : 0;
        // A planned day overrides the calendar: a planned Saturday counts its minutes and a
        // planned day off on a weekday counts none. Without a plan, a working day takes 8 hours
        // adjusted to the daily norm and then the work-time fraction; 8 hours at 1/3 give 2.67.
        if (const auto plan = planned.constFind(ScheduleDayNumber(day)); plan != planned.cend())
            d.Hours = ScheduleDayKindIsWork(plan->Kind) ? PayrollMinutesAsHours(plan->Minutes) : Currency();
        else
            d.Hours = IsWorkingDay(day) ? PayrollGroszRatio(ScaleToDailyNorm(fullDay, norm), t.WorkTimeNumerator, t.WorkTimeDenominator)
                                        : Currency();

        // Pricing below is for paid leave that uses the leave rate. Other days leave the loop with
        // their hours set, and days of the previous program are not priced here.
        if (d.Pay != TAbsencePay::apPaidLeave || !AbsenceKindUsesLeavePay(d.Kind) || d.Prior)
            continue;
        auto rate = leaveRates.find(d.AbsenceId);
        if (rate == leaveRates.end()) {
            // The rate hangs on the start of the absence, not on the day, so leave from 28 March
            // to 4 April has one rate throughout, taken from December, January and February.
            TDateTime reference = day;
            for (const TAbsence& a : AAbsences)
                if (a.Id == d.AbsenceId) {
                    reference = a.DateFrom;
                    break;
                }
            const TPayrollLeavePayBase base = LeavePayBase(AItems, contracts, MonthStartOf(reference));
            // Variable pay over hours worked: 900.00 over 300 hours gives 3.00 an hour. No hours
            // means a zero rate, not a division by zero.
            const Currency hourRate = base.Hours > Currency() ? Currency::Divide(base.VariablePay, base.Hours, TRoundingMode::HalfAwayFromZero)
                                                              : Currency();
            rate = leaveRates.insert(d.AbsenceId, hourRate);
        }
        d.HourRate = *rate;
        // An hourly employee with no variable pay in the base falls back to the hourly rate of
        // that day's terms; under other kinds of pay the rate stays zero.
        if (d.HourRate == Currency() && hourly)
            d.HourRate = t.HourlyRate;
        d.DailyPay = LeaveDayPay(d.HourRate, d.Hours, d.Rate);
    }

    // Runs after the built-in pricing, so an extension sees priced days, and before the loop
    // below, so paid leave of the previous program ends at zero whatever was set earlier.
    if (const TPayrollLeavePayProc hook = TPayrollExtensions::Global().LeavePay)
        hook(*this, APersonId, days);
    for (TAbsenceDay& d : days)
        if (d.Prior && d.Pay == TAbsencePay::apPaidLeave) {
            d.HourRate = Currency();
            d.DailyPay = Currency();
        }
    // The benefit bases are worked out when rates are available and at least one day is paid by
    // the employer or ZUS; otherwise the step is skipped.
    if (FRates && std::any_of(days.begin(), days.end(), [](const TAbsenceDay& d) {
            return d.Pay == TAbsencePay::apEmployer || d.Pay == TAbsencePay::apZus;
        }))
        ApplyBenefitBases(days, AAbsences, AItems, contracts);
    return days;
}

// Sums the variable pay and hours of the three calendar months before AMonthStart. A month comes
// from the approved payrolls or, failing those, from the wage history, and a month with neither is
// passed over.
TPayrollLeavePayBase TPayrollRepository::LeavePayBase(const TPayrollItems& AItems, const TEmploymentContracts& AContracts, TDateTime AMonthStart)
{
    TPayrollLeavePayBase result;
    // The person is taken from the contracts, then from the items; with both lists empty it is 0.
    const qint32 person = !AContracts.isEmpty() ? AContracts.first().PersonId : !AItems.isEmpty() ? AItems.first().PersonId : 0;
    const TWageHistoryMonths history = WageHistoryOf(person);
    const QDate first = ToQDate(AMonthStart);
    for (int back = 1; back <= 3; ++back) {
        const QDate m = first.addMonths(-back);
        bool withData = false;
        Currency hours;
        for (const TPayrollItem& item : AItems) {
            // Payrolls that are not approved are passed over, so a draft does not move the leave
            // rate.
            if (item.PayrollStatus != TPayrollStatus::prsApproved || item.Year != m.year() || item.Month != m.month())
                continue;
            withData = true;
            const int c = TEmploymentContractArrayHelper::IndexOf(AContracts, item.ContractId);
            // Whether a component is fixed depends on the kind of pay. An item whose contract is
            // not in the list is treated as not hourly.
            const bool hourly = c >= 0 && AContracts[c].PayKind == TEmploymentPayKind::epkHourly;
            for (const TPayComponent& pc : item.Components)
                if (pc.CountsInLeaveBase() && !pc.IsFixedPart(hourly))
                    result.VariablePay += pc.Amount;
            // Pay is summed over the month's items but hours take the largest: items of 160 and 20
            // hours give 160, not 180.
            hours = std::max(hours, item.WorkHours + item.Overtime50 + item.Overtime100);
        }
        // The history is asked when no approved item was found for the month, so a month present
        // in both is not counted twice.
        if (!withData) {
            const int h = TWageHistoryMonthArrayHelper::IndexOfMonth(history, m.year(), m.month());
            if (h >= 0) {
                withData = true;
                result.VariablePay += history[h].LeaveVariable;
                hours = history[h].WorkHours;
            }
        }
        // A month without data adds neither hours nor to the month count, so it does not water
        // down the rate.
        if (withData) {
            ++result.Months;
            result.Hours += hours;
        }
    }
    return result;
}
