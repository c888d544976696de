/*
 * Keeps the monthly pay of employees from before the program took over their payroll, typed by
 * hand or imported from ZUS RCA reports. A month to be saved is normalized, validated and then
 * checked against the person, the stored rows, the approved payrolls and the contracts;
 * WageMonthError holds these checks, fed from the database for a single month or from records read
 * once for a batch. The RCA import makes the same decisions in its own loop and writes the
 * accepted months in one transaction. MonthMap ties the record's fields to the columns for reading
 * and writing alike. RegisterWageHistory has to run before the migrations for the table to be
 * created by them; until the table exists, reads give empty results.
 */
#include "payroll/storage/uWageHistory.h"

#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/storage/uPayrollSchemaText.h"
#include "payroll/storage/uRcaReports.h"

#include "db/uDbColumnMap.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollTypes.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include "db/uDbTransaction.h"

namespace {

// Equals the width of the uwagi column in CreateWageHistoryV44; raising it here alone would let
// through notes that the column was not made for.
constexpr int MaxNotes = 500;
constexpr int MaxHours = 744; // 31 days of 24 hours

const QString WageHistoryTable = QStringLiteral("historia_wynagrodzen");

TDateTime MonthFirst(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, 1);
}

// The length of the month comes from the calendar, so February 2024 ends on the 29th.
TDateTime MonthLast(int AYear, int AMonth)
{
    return EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth());
}

// Adding and changing are separate rights. DeleteMonth passes false, so a deletion asks for the
// right to edit.
void RequireHistoryRight(bool ANew)
{
    RequireSessionRight<EPayrollError>(EmploymentContractsFunction, ANew ? TUserPermission::upAdd : TUserPermission::upEdit);
}

// Runs as migration step 44. The column names have to match those of MonthMap, which reads and
// writes this table.
void CreateWageHistoryV44(TDbConnection& C)
{
    using namespace PayrollSchemaText;
    const TPlaceTypes T(C);
    const auto small = [&](const char* AName, const char* ADefault) { return Col(QString::fromLatin1(AName), T.Small, true, QString::fromLatin1(ADefault)); };
    QStringList cols = {Col(QStringLiteral("id_firma"), T.Integer, true), Col(QStringLiteral("id_umowa_wykonawca"), T.Integer, true),
                        Col(QStringLiteral("rok"), T.Small, true), Col(QStringLiteral("miesiac"), T.Small, true), small("pelny_miesiac", "1"),
                        small("etat_licznik", "0"), small("etat_mianownik", "0")};
    cols << Moneys(QStringLiteral("skladniki_stale, pomniejszenie, skladniki_zmienne, podstawa_emerytalna"));
    cols << small("dni_pracy", "0") << small("dni_przepracowane", "0") << small("dni_usprawiedliwione", "0");
    cols << Moneys(QStringLiteral("zmienne_urlop, godziny"));
    cols << small("premia_okres", "0") << Money(QStringLiteral("premia_kwota")) << Col(QStringLiteral("premia_za_od"), T.Date)
         << Col(QStringLiteral("premia_za_do"), T.Date) << small("zrodlo", "0") << Col(QStringLiteral("uwagi"), T.Text(500));
    // The unique constraint allows a person one row a month, whatever the company. It backs up the
    // checks made before a save, which cannot see a row that another session adds in between.
    C.ExecSQL(CreateTable(T, WageHistoryTable, cols, Audit::Modified,
                          {QStringLiteral("CONSTRAINT fk_historia_wynagrodzen_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                           QStringLiteral("CONSTRAINT fk_historia_wynagrodzen_osoba FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"),
                           QStringLiteral("CONSTRAINT uq_historia_wynagrodzen UNIQUE (id_umowa_wykonawca, rok, miesiac)")}));
}

// The month's columns besides id_firma and id_umowa_wykonawca, as a save writes and the reader reads them.
const TDbColumnMap<TWageHistoryMonth> MonthMap =
    TDbColumnMap<TWageHistoryMonth>()
        .Int("rok", &TWageHistoryMonth::Year)
        .Int("miesiac", &TWageHistoryMonth::Month)
        .Flag("pelny_miesiac", &TWageHistoryMonth::FullMonth)
        .Int("etat_licznik", &TWageHistoryMonth::WorkTimeNumerator)
        .Int("etat_mianownik", &TWageHistoryMonth::WorkTimeDenominator)
        .Money("skladniki_stale", &TWageHistoryMonth::FixedAmount)
        .Money("pomniejszenie", &TWageHistoryMonth::FixedDeduction)
        .Money("skladniki_zmienne", &TWageHistoryMonth::VariableAmount)
        .Money("podstawa_emerytalna", &TWageHistoryMonth::SocialBase)
        .Int("dni_pracy", &TWageHistoryMonth::RequiredDays)
        .Int("dni_przepracowane", &TWageHistoryMonth::WorkedDays)
        .Int("dni_usprawiedliwione", &TWageHistoryMonth::JustifiedDays)
        .Money("zmienne_urlop", &TWageHistoryMonth::LeaveVariable)
        .Money("godziny", &TWageHistoryMonth::WorkHours)
        .Coded("premia_okres", &TWageHistoryMonth::BonusPeriod, BonusPeriodToDb, BonusPeriodFromDb)
        .Money("premia_kwota", &TWageHistoryMonth::BonusAmount)
        .Day("premia_za_od", &TWageHistoryMonth::BonusFrom)
        .Day("premia_za_do", &TWageHistoryMonth::BonusTo)
        .Coded(
            "zrodlo", &TWageHistoryMonth::Source, [](TWageHistorySource A) { return A == TWageHistorySource::whsRca ? 1 : 0; },
            [](qint32 ACode) { return ACode == 1 ? TWageHistorySource::whsRca : TWageHistorySource::whsManual; })
        .Text("uwagi", &TWageHistoryMonth::Notes);

// Expects a row of TWageHistoryRepository::Query: besides the table's columns it needs the aliases
// osoba_nazwisko and osoba_imie from the join.
TWageHistoryMonth ReadMonth(const TDbQuery& Q)
{
    TWageHistoryMonth m;
    const TDbRow r(Q);
    m.Id = r.Int("id");
    m.CompanyId = r.Int("id_firma");
    m.PersonId = r.Int("id_umowa_wykonawca");
    MonthMap.Read(r, m);
    m.ModifiedBy = r.Text("zmienil");
    // Zero stands for a row without a modification time.
    m.ModifiedAt = r.IsNull("data_modyfikacji") ? TDateTime(0) : r.DateTime("data_modyfikacji");
    // The outer trim removes the joining space when one of the two names is empty.
    m.PersonName = (r.Text("osoba_nazwisko").trimmed() + u' ' + r.Text("osoba_imie").trimmed()).trimmed();
    return m;
}

// Orders by month in the asked direction and, within a month, by name A to Z in both directions.
void SortMonths(TWageHistoryMonths& A, bool ANewestFirst)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so rows with the same month and an equal name keep the order in which they were
    // read.
    std::stable_sort(A.begin(), A.end(), [&](const TWageHistoryMonth& L, const TWageHistoryMonth& R) {
        if (L.MonthKey() != R.MonthKey())
            return ANewestFirst ? L.MonthKey() > R.MonthKey() : L.MonthKey() < R.MonthKey();
        return collator.compare(L.PersonName, R.PersonName) < 0;
    });
}

// The columns a save writes besides id_firma and id_umowa_wykonawca.
const QStringList& WageHistoryWriteColumns()
{
    static const QStringList columns = MonthMap.Names() << QStringLiteral("zmienil") << QStringLiteral("data_modyfikacji");
    return columns;
}

// The company and the person are written by an insert only. An update uses
// WageHistoryWriteColumns, which leaves them out, so it cannot move a row to someone else.
const QStringList& WageHistoryInsertColumns()
{
    static const QStringList columns = QStringList{QStringLiteral("id_firma"), QStringLiteral("id_umowa_wykonawca")} + WageHistoryWriteColumns();
    return columns;
}

// The month's parameters of an insert or update; the audit columns are bound apart.
void BindWageHistoryMonth(TDbQuery& Q, const TWageHistoryMonth& M)
{
    const auto i = [&](const char* AName, int AValue) { SetParamInt(Q, QString::fromLatin1(AName), AValue); };
    // One binder serves both statements: the insert has the company and person parameters but no
    // id, the update has id alone. Hence each is looked up before it is set.
    if (Q.FindParam(QStringLiteral("id_firma")))
        i("id_firma", M.CompanyId);
    if (Q.FindParam(QStringLiteral("id_umowa_wykonawca")))
        i("id_umowa_wykonawca", M.PersonId);
    if (Q.FindParam(QStringLiteral("id")))
        i("id", M.Id);
    MonthMap.Bind(Q, M);
}

// Only approved items count; a list in another state does not block a history month.
bool ItemsApproveMonth(const TPayrollItems& AItems, int AYear, int AMonth)
{
    return std::any_of(AItems.begin(), AItems.end(), [&](const TPayrollItem& I) {
        return I.PayrollStatus == TPayrollStatus::prsApproved && I.Year == AYear && I.Month == AMonth;
    });
}

bool ContractsSettleMonth(const TEmploymentContracts& AContracts, int AYear, int AMonth)
{
    // A contract settled here from a day settles every month whose first day is not before it, while it lasts.
    const TDateTime first = MonthFirst(AYear, AMonth);
    // With SettledFrom on 15 March 2024, March is not settled because 1 March comes before it, but
    // April is. With EndDate on 10 May 2024, May is still settled, since its first day is within
    // the contract, and June is not.
    return std::any_of(AContracts.begin(), AContracts.end(), [&](const TEmploymentContract& C) {
        return C.SettledFrom != 0 && first >= C.SettledFrom && (C.EndDate == 0 || first <= C.EndDate);
    });
}

// The employment entries, two titles of one person's month as one entry with summed bases (the first work
// time given kept), by PESEL and then month.
QList<TRcaMonth> MergedRcaEntries(const QList<TRcaMonth>& AReports)
{
    QList<TRcaMonth> merged;
    QHash<std::pair<QString, int>, qsizetype> byMonth;
    for (const TRcaMonth& r : AReports) {
        // Left out before the merge, so the bases of other insurance titles are not added to the
        // employment pay.
        if (!r.IsEmployee())
            continue;
        // The month is keyed as year * 100 + month, so March 2024 is 202403.
        const std::pair<QString, int> key(r.Pesel, r.Year * 100 + r.Month);
        const auto it = byMonth.constFind(key);
        if (it == byMonth.constEnd()) {
            // The position is stored, not a pointer, because a later append may move the list's
            // elements.
            byMonth.insert(key, merged.size());
            merged.append(r);
            continue;
        }
        TRcaMonth& same = merged[*it];
        same.PensionBase += r.PensionBase;
        same.SicknessBase += r.SicknessBase;
        same.HealthBase += r.HealthBase;
        // Work times are not added up. If the first entry gave 0/0 and the second 1/2, the result
        // is 1/2, and a third entry no longer changes it.
        if (same.WorkTimeDenominator == 0) {
            same.WorkTimeNumerator = r.WorkTimeNumerator;
            same.WorkTimeDenominator = r.WorkTimeDenominator;
        }
    }
    // Makes the order of the messages and of the stored rows independent of the order in the file.
    std::stable_sort(merged.begin(), merged.end(), [](const TRcaMonth& L, const TRcaMonth& R) {
        const int byPesel = L.Pesel.compare(R.Pesel, Qt::CaseSensitive);
        if (byPesel != 0)
            return byPesel < 0;
        return L.Year * 100 + L.Month < R.Year * 100 + R.Month;
    });
    return merged;
}

// Stays true once the migration step is added; UnregisterWageHistoryUsage does not reset it.
bool GWageHistoryRegistered = false;

} // namespace

QString WageHistorySourceText(TWageHistorySource ASource)
{
    return ASource == TWageHistorySource::whsRca ? QStringLiteral("raport RCA") : QStringLiteral("ręcznie");
}

// ---- the month record ---------------------------------------------------------------------------------

TSicknessBaseMonth TWageHistoryMonth::SicknessBaseMonth() const
{
    // Hands over only what the sickness base needs: SocialBase, LeaveVariable and WorkHours are
    // not passed on.
    TSicknessBaseMonth r;
    r.Year = Year;
    r.Month = Month;
    r.FullMonth = FullMonth;
    r.WorkTimeNumerator = WorkTimeNumerator;
    r.WorkTimeDenominator = WorkTimeDenominator;
    r.FixedAmount = FixedAmount;
    r.FixedDeduction = FixedDeduction;
    r.VariableAmount = VariableAmount;
    // A month typed from another program has no components to tell apart: its variable pay is supplemented whole.
    r.VariableReduced = VariableAmount;
    r.RequiredDays = RequiredDays;
    r.WorkedDays = WorkedDays;
    r.JustifiedDays = JustifiedDays;
    // Only a positive quarterly or annual bonus goes along, with the period it was earned for;
    // other bonus kinds add nothing to the list.
    if (BonusAmount > Currency() && (BonusPeriod == TBonusPeriod::bnpQuarterly || BonusPeriod == TBonusPeriod::bnpAnnual))
        r.Bonuses.append({BonusPeriod, BonusFrom, BonusTo, BonusAmount, QStringLiteral("premia z historii wynagrodzeń")});
    return r;
}

// The starting point for a new entry: a full month, full time, with all its working days worked.
// ImportRca begins with it too and then narrows it to what the report and the contracts say.
TWageHistoryMonth NewWageHistoryMonth(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth)
{
    TWageHistoryMonth m;
    m.CompanyId = ACompanyId;
    m.PersonId = APersonId;
    m.Year = AYear;
    m.Month = AMonth;
    m.FullMonth = true;
    m.WorkTimeNumerator = 1;
    m.WorkTimeDenominator = 1;
    // The calendar is asked only for a month that exists. For another one the day counts stay as
    // the record initializes them, and ValidateWageHistoryMonth refuses the month later.
    if (AYear > 1999 && AMonth >= 1 && AMonth <= 12) {
        m.RequiredDays = WorkingDaysBetween(MonthFirst(AYear, AMonth), MonthLast(AYear, AMonth));
        m.WorkedDays = m.RequiredDays;
    }
    return m;
}

// Brings a month to the one form that validation and storage expect. A save runs it twice, in
// SaveMonth and again in WageMonthError, so a step added here must give the same result when
// repeated.
TWageHistoryMonth NormalizeWageHistoryMonth(const TWageHistoryMonth& AMonth)
{
    TWageHistoryMonth m = AMonth;
    // Goes through pointers so that the rounding changes the fields of m and not copies of them.
    for (Currency* v : {&m.FixedAmount, &m.FixedDeduction, &m.VariableAmount, &m.SocialBase, &m.LeaveVariable, &m.WorkHours, &m.BonusAmount})
        *v = RoundMoney(*v);
    // Dropping the time of day lets the bonus period be compared by whole days.
    m.BonusFrom = m.BonusFrom == 0 ? TDateTime(0) : DateOf(m.BonusFrom);
    m.BonusTo = m.BonusTo == 0 ? TDateTime(0) : DateOf(m.BonusTo);
    m.Notes = m.Notes.trimmed();
    // A bonus is kept whole or not at all: without an amount, or with a period other than
    // quarterly or annual, its kind, amount and dates are cleared together. A negative quarterly
    // or annual amount stays, so that validation can refuse it.
    if (m.BonusAmount == Currency() || (m.BonusPeriod != TBonusPeriod::bnpQuarterly && m.BonusPeriod != TBonusPeriod::bnpAnnual)) {
        m.BonusPeriod = TBonusPeriod::bnpNone;
        m.BonusAmount = Currency();
        m.BonusFrom = 0;
        m.BonusTo = 0;
    }
    // An incomplete work time such as 1/0 becomes 0/0, the form for "not given", which validation
    // accepts.
    if (m.WorkTimeNumerator < 1 || m.WorkTimeDenominator < 1) {
        m.WorkTimeNumerator = 0;
        m.WorkTimeDenominator = 0;
    }
    return m;
}

// Expects a normalized month and looks at nothing outside it. Returns the first broken rule as
// text for the user, or an empty string when the month is valid.
QString ValidateWageHistoryMonth(const TWageHistoryMonth& M)
{
    const Currency zero;
    if (M.PersonId == 0)
        return QStringLiteral("Wybierz pracownika.");
    if (M.Year < 2000 || M.Year > 2099 || M.Month < 1 || M.Month > 12)
        return QStringLiteral("Podaj miesiąc i rok (2000-2099).");
    // WorkHours is missing here because it has its own range check below, which also refuses
    // negative values.
    for (const Currency v : {M.FixedAmount, M.FixedDeduction, M.VariableAmount, M.SocialBase, M.LeaveVariable, M.BonusAmount})
        if (v < zero)
            return QStringLiteral("Kwoty historii wynagrodzeń nie mogą być ujemne.");
    // SocialBase and WorkHours do not count as pay: a month with only these filled in is refused.
    if (M.FixedAmount == zero && M.FixedDeduction == zero && M.VariableAmount == zero && M.LeaveVariable == zero && M.BonusAmount == zero)
        return QStringLiteral("Podaj wynagrodzenie miesiąca (składniki stałe, zmienne albo premię).");
    if (M.RequiredDays < 0 || M.RequiredDays > 31)
        return QStringLiteral("Dni pracy w miesiącu: 0-31.");
    // With 21 required days, 18 worked and 3 justified pass, while 19 and 3 make 22 and are
    // refused.
    if (M.WorkedDays < 0 || M.JustifiedDays < 0 || M.WorkedDays + M.JustifiedDays > M.RequiredDays)
        return QStringLiteral("Dni przepracowane i dni nieobecności usprawiedliwionych razem - nie więcej niż dni pracy w miesiącu.");
    // Skips 0/0, since the work time is optional.
    if (M.WorkTimeNumerator >= 1 && !IsValidWorkTime(M.WorkTimeNumerator, M.WorkTimeDenominator))
        return QStringLiteral("Wymiar etatu: licznik i mianownik dodatnie, licznik nie większy niż mianownik.");
    if (M.WorkHours < zero || M.WorkHours > Currency::FromInt(MaxHours))
        return Format(QStringLiteral("Godziny przepracowane w miesiącu: 0-%d."), MaxHours);
    if (M.BonusAmount > zero) {
        if (M.BonusFrom == 0 || M.BonusTo == 0 || M.BonusFrom > M.BonusTo)
            return QStringLiteral("Premia kwartalna / roczna: podaj okres, za który przysługuje (od - do).");
        int fy = 0, fm = 0, fd = 0, ty = 0, tm = 0, td = 0;
        DecodeDate(M.BonusFrom, fy, fm, fd);
        DecodeDate(M.BonusTo, ty, tm, td);
        // Counts calendar months with both ends included: November 2023 to January 2024 gives 12 +
        // 1 - 11 + 1 = 3 and passes, January to April 2024 gives 4 and is refused. The days within
        // the months do not matter.
        if (M.BonusPeriod == TBonusPeriod::bnpQuarterly && (ty - fy) * 12 + tm - fm + 1 > 3)
            return QStringLiteral("Premia kwartalna - za okres najwyżej 3 miesięcy.");
        // The period may be shorter than a year, but has to begin and end in the same one.
        if (M.BonusPeriod == TBonusPeriod::bnpAnnual && fy != ty)
            return QStringLiteral("Premia roczna - za okres w jednym roku kalendarzowym.");
    }
    if (M.Notes.size() > MaxNotes)
        return Format(QStringLiteral("Uwagi: najwyżej %d znaków."), MaxNotes);
    return {};
}

// Compares the month alone, so the list has to belong to one person. Gives the first match, or -1.
int TWageHistoryMonthArrayHelper::IndexOfMonth(const TWageHistoryMonths& A, int AYear, int AMonth)
{
    for (int i = 0; i < A.size(); ++i)
        if (A[i].Year == AYear && A[i].Month == AMonth)
            return i;
    return -1;
}

// The counts come first, then one message per line.
QString TWageHistoryImport::Text() const
{
    QString r = Format(QStringLiteral("Dodano miesięcy: %d, pominięto: %d."), Added, Skipped);
    if (!Messages.isEmpty())
        r += QStringLiteral("\r\n") + Messages.join(QStringLiteral("\r\n"));
    return r;
}

// ---- the repository -----------------------------------------------------------------------------------

TWageHistoryRepository::TWageHistoryRepository(TPayrollRepository* APayroll) : FPayroll(APayroll)
{
    // The other methods use FPayroll straight away, so a missing repository is refused here.
    if (!APayroll)
        throw EArgumentNilException(QStringLiteral("Historia wynagrodzeń wymaga repozytorium kadr i płac."));
}

// The reader shared by the methods below. It checks no rights and sorts nothing; both are left to
// the callers. ACondition goes into the statement as it stands, so it must be SQL written in this
// file, with values passed as parameters or as plain numbers.
TWageHistoryMonths TWageHistoryRepository::Query(TDbConnection* AConnection, const QString& ACondition, qint32 AId, qint32 APersonId)
{
    // Without a connection, or in a database that has not reached the migration step, the history
    // simply counts as empty.
    if (!AConnection || !TableExists(*AConnection, WageHistoryTable))
        return {};
    TDbQuery q(*AConnection, QStringLiteral("SELECT t.*, w.nazwisko AS osoba_nazwisko, w.imie AS osoba_imie FROM historia_wynagrodzen t "
                                            "JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca WHERE ")
                                 + ACondition);
    // AId fills whichever of :id and :id_firma the condition names, and APersonId fills :id_osoba.
    // A condition without parameters, such as the id list of ReadMonths, passes zeros.
    for (const char* name : {"id", "id_firma"})
        if (TDbParam* p = q.FindParam(QString::fromLatin1(name)))
            p->SetAsInteger(AId);
    if (TDbParam* p = q.FindParam(QStringLiteral("id_osoba")))
        p->SetAsInteger(APersonId);
    TWageHistoryMonths r;
    for (q.Open(); !q.Eof(); q.Next())
        r.append(ReadMonth(q));
    return r;
}

// One person's months, oldest first, on a connection that the caller supplies. The right is
// checked even when there is no person to read.
TWageHistoryMonths TWageHistoryRepository::Load(TDbConnection* AConnection, qint32 APersonId)
{
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    if (APersonId == 0)
        return {};
    TWageHistoryMonths r = Query(AConnection, QStringLiteral("t.id_umowa_wykonawca = :id"), APersonId, 0);
    SortMonths(r, false);
    return r;
}

// Reads the whole company in one query and splits it by person. The company is that of the
// person's record, not the one stored in the history row. A person without history has no entry in
// the result.
QHash<qint32, TWageHistoryMonths> TWageHistoryRepository::LoadCompany(TDbConnection* AConnection, qint32 ACompanyId)
{
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    QHash<qint32, TWageHistoryMonths> byPerson;
    for (const TWageHistoryMonth& m : Query(AConnection, QStringLiteral("w.id_firma = :id_firma"), ACompanyId, 0))
        byPerson[m.PersonId] << m;
    // A person has one row a month, so sorting each person's rows gives Load's order.
    for (TWageHistoryMonths& months : byPerson)
        SortMonths(months, false);
    return byPerson;
}

// The answer for the person usage check that RegisterWageHistory sets up: a text naming this
// history when the person has rows in it, empty otherwise.
QString TWageHistoryRepository::PersonUsage(TDbConnection& AConnection, qint32 APersonId)
{
    if (!TableExists(AConnection, WageHistoryTable))
        return {};
    TDbQuery q(AConnection, QStringLiteral("SELECT COUNT(*) FROM historia_wynagrodzen WHERE id_umowa_wykonawca = :id"));
    SetParamInt(q, QStringLiteral("id"), APersonId);
    q.Open();
    return q.Fields(0).AsInteger() > 0 ? QStringLiteral("historia wynagrodzeń") : QString();
}

// Person 0 means the whole company. Neither sorted nor guarded by a rights check of its own:
// GetMonths and ImportRca do that around it.
TWageHistoryMonths TWageHistoryRepository::CompanyMonths(qint32 ACompanyId, qint32 APersonId)
{
    return APersonId == 0 ? Query(&FPayroll->Connection(), QStringLiteral("t.id_firma = :id_firma"), ACompanyId, 0)
                          : Query(&FPayroll->Connection(), QStringLiteral("t.id_firma = :id_firma AND t.id_umowa_wykonawca = :id_osoba"),
                                  ACompanyId, APersonId);
}

// Newest month first, the opposite of Load.
TWageHistoryMonths TWageHistoryRepository::GetMonths(qint32 ACompanyId, qint32 APersonId)
{
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    TWageHistoryMonths r = CompanyMonths(ACompanyId, APersonId);
    SortMonths(r, true);
    return r;
}

// AMonth is overwritten on a miss too, with an empty record, so the caller's earlier contents do
// not survive the call.
bool TWageHistoryRepository::FindMonth(qint32 AId, TWageHistoryMonth& AMonth)
{
    RequirePayrollDataRead<EPayrollError>(EmploymentContractReadFunctions());
    const TWageHistoryMonths r = Query(&FPayroll->Connection(), QStringLiteral("t.id = :id"), AId, 0);
    AMonth = r.isEmpty() ? TWageHistoryMonth() : r.first();
    return !r.isEmpty();
}

// Looks through the person's items without limiting them to a company.
bool TWageHistoryRepository::ApprovedListCovers(qint32 APersonId, int AYear, int AMonth) const
{
    return ItemsApproveMonth(FPayroll->PersonItems(APersonId), AYear, AMonth);
}

bool TWageHistoryRepository::ContractSettles(qint32 ACompanyId, qint32 APersonId, int AYear, int AMonth) const
{
    return ContractsSettleMonth(FPayroll->GetContracts(ACompanyId, APersonId), AYear, AMonth);
}

namespace {

// What a month is checked against, read as each check needs it: from the database for one month, from
// what an import read once for many.
struct TWageMonthFacts {
    // WageMonthError calls these without testing them, and an empty std::function throws, so
    // whoever builds the struct has to set each one.
    std::function<bool(const TWageHistoryMonth&)> PersonOfCompany;
    std::function<bool(const TWageHistoryMonth&)> StoredMonthOfPerson; // the stored row of m.Id belongs to the person
    std::function<bool(const TWageHistoryMonth&)> OtherRowOfMonth; // another stored row of the person's month
    std::function<bool(const TWageHistoryMonth&)> ApprovedListCovers;
    std::function<bool(const TWageHistoryMonth&)> ContractSettles;
};

// Returns the first reason against saving the month, or an empty string. The month's own rules
// come first because they need no reading; each later check runs only when the earlier ones
// passed, which spares the database in the single-month case.
QString WageMonthError(const TWageHistoryMonth& AMonth, const TWageMonthFacts& AFacts)
{
    const TWageHistoryMonth m = NormalizeWageHistoryMonth(AMonth);
    const QString invalid = ValidateWageHistoryMonth(m);
    if (!invalid.isEmpty())
        return invalid;
    if (!AFacts.PersonOfCompany(m))
        return QStringLiteral("Wybierz pracownika firmy.");
    // Id 0 is a month not yet stored. For another id the row must still exist and belong to the
    // same person, so an edit cannot take over somebody else's row.
    if (m.Id != 0 && !AFacts.StoredMonthOfPerson(m))
        return QStringLiteral("Nie znaleziono miesiąca historii wynagrodzeń - mógł zostać usunięty.");
    const QString monthText = MonthYearText(m.Year, m.Month);
    // The row being edited is not counted as a duplicate of itself: the fact skips the month's own
    // id.
    if (AFacts.OtherRowOfMonth(m))
        return Format(QStringLiteral("%s jest już w historii wynagrodzeń pracownika - popraw ten wpis."), monthText);
    if (AFacts.ApprovedListCovers(m))
        return Format(QStringLiteral("Za %s jest zatwierdzona lista płac w programie - wynagrodzenie tego miesiąca program bierze z listy "
                                     "(historia wynagrodzeń - miesiące sprzed programu)."),
                      monthText);
    if (AFacts.ContractSettles(m))
        return Format(QStringLiteral("Miesiąc %s jest rozliczany w programie (umowa o pracę - „W programie od”) - historia wynagrodzeń obejmuje "
                                     "miesiące sprzed przejścia do programu."),
                      monthText);
    return {};
}

} // namespace

// Each fact asks the database at the moment it is needed. The lambdas capture by reference, which
// is enough because facts does not outlive this call.
QString TWageHistoryRepository::MonthError(const TWageHistoryMonth& AMonth)
{
    TWageMonthFacts facts;
    facts.PersonOfCompany = [&](const TWageHistoryMonth& m) {
        TContractPerson person;
        return FPayroll->Persons().FindPerson(m.PersonId, person) && person.CompanyId == m.CompanyId;
    };
    facts.StoredMonthOfPerson = [&](const TWageHistoryMonth& m) {
        TWageHistoryMonth stored;
        return FindMonth(m.Id, stored) && stored.PersonId == m.PersonId;
    };
    // Goes through GetMonths, so saving a month also requires the right to read the history.
    facts.OtherRowOfMonth = [&](const TWageHistoryMonth& m) {
        const TWageHistoryMonths months = GetMonths(m.CompanyId, m.PersonId);
        return std::any_of(months.begin(), months.end(), [&](const TWageHistoryMonth& AOther) {
            return AOther.Id != m.Id && AOther.Year == m.Year && AOther.Month == m.Month;
        });
    };
    facts.ApprovedListCovers = [&](const TWageHistoryMonth& m) { return ApprovedListCovers(m.PersonId, m.Year, m.Month); };
    facts.ContractSettles = [&](const TWageHistoryMonth& m) { return ContractSettles(m.CompanyId, m.PersonId, m.Year, m.Month); };
    return WageMonthError(AMonth, facts);
}

// Checks the right, normalizes, checks the month and then inserts or updates depending on the id.
// AMonth is assigned only at the end, so an exception leaves the caller's record as it was.
void TWageHistoryRepository::SaveMonth(TWageHistoryMonth& AMonth, const QString& AUser)
{
    RequireHistoryRight(AMonth.Id == 0);
    TWageHistoryMonth m = NormalizeWageHistoryMonth(AMonth);
    const QString error = MonthError(m);
    if (!error.isEmpty())
        throw EPayrollError(error);
    TContractPerson person;
    // Read again only for the name shown afterwards; MonthError has already established that the
    // person exists in the company.
    FPayroll->Persons().FindPerson(m.PersonId, person);
    const TDbAudit audit{AUser.trimmed(), FPayroll->Now()};
    TDbConnection& c = FPayroll->Connection();
    const auto bind = [&](TDbQuery& Q) {
        BindWageHistoryMonth(Q, m);
        BindDbAudit(Q, audit);
    };
    // An id means an update of the stored row; the SET list comes from the same columns that the
    // binder fills.
    if (m.Id != 0) {
        QStringList sets;
        for (const QString& col : WageHistoryWriteColumns())
            sets << col + QStringLiteral(" = :") + col;
        TDbQuery q(c, QStringLiteral("UPDATE historia_wynagrodzen SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"));
        bind(q);
        q.ExecSQL();
    } else {
        m.Id = DbInsertReturningId(c, WageHistoryTable, WageHistoryInsertColumns(), bind);
    }
    // Fills in what the database row now holds, so the caller can show the record without reading
    // it again.
    m.ModifiedBy = audit.User;
    m.ModifiedAt = audit.At;
    m.PersonName = person.LastFirstName();
    AMonth = m;
}

void TWageHistoryRepository::DeleteMonth(qint32 AId)
{
    // The right to edit covers deletion as well.
    RequireHistoryRight(false);
    TWageHistoryMonth stored;
    // Looked up first because deleting a missing row would succeed silently; the user is told that
    // it is gone instead.
    if (!FindMonth(AId, stored))
        throw EPayrollError(QStringLiteral("Nie znaleziono miesiąca historii wynagrodzeń - mógł zostać usunięty."));
    TDbQuery q(FPayroll->Connection(), QStringLiteral("DELETE FROM historia_wynagrodzen WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// ---- many months of an import ------------------------------------------------------------------------

struct TWageHistoryMonthBatch::TState {
    TPayrollRepository* Payroll = nullptr;
    qint32 CompanyId = 0;
    TContractPersons PersonList;
    QHash<qint32, qsizetype> Persons; // index in PersonList by id
    QHash<qint32, TWageHistoryMonths> Months; // of the persons read so far
    // Reads a person's months on first use and keeps them, an empty result included. The reference
    // points into the hash, so it must not be held across a call that may add another person.
    const TWageHistoryMonths& MonthsOf(qint32 APersonId)
    {
        auto it = Months.find(APersonId);
        if (it == Months.end())
            it = Months.insert(APersonId, TWageHistoryRepository::Query(&Payroll->Connection(), QStringLiteral("t.id_umowa_wykonawca = :id"),
                                                                        APersonId, 0));
        return *it;
    }
    QHash<qint32, TEmploymentContracts> Contracts;
    QHash<qint32, QSet<int>> Approved; // month keys of approved lists, by person
    TWageMonthFacts Facts;
    // Remember which of the two rights were already confirmed for this batch.
    bool MayAdd = false, MayEdit = false;
    // Set by the first save and used for all the rows of the batch, so they share one user and one
    // time.
    std::optional<TDbAudit> Audit;
    // Created when first needed and then run again with new values, instead of being built for
    // each month.
    std::unique_ptr<TDbQuery> Insert, Update;
    // Stays empty; it gives Months something to refer to for a person outside the company.
    TWageHistoryMonths None;
};

// Reads the employees, contracts and approved months once, so the checks of many months need no
// query for them. They are a snapshot: a contract or an approval stored after this point is not
// seen by the batch. The history rows are left for ReadMonths or MonthsOf.
TWageHistoryMonthBatch::TWageHistoryMonthBatch(TPayrollRepository* APayroll, qint32 ACompanyId) : F(std::make_unique<TState>())
{
    if (!APayroll)
        throw EArgumentNilException(QStringLiteral("Historia wynagrodzeń wymaga repozytorium kadr i płac."));
    F->Payroll = APayroll;
    F->CompanyId = ACompanyId;
    F->PersonList = APayroll->GetEmployees(ACompanyId, true);
    F->Persons.reserve(F->PersonList.size());
    for (qsizetype i = 0; i < F->PersonList.size(); ++i)
        F->Persons.insert(F->PersonList[i].Id, i);
    for (const TEmploymentContract& c : APayroll->GetContracts(ACompanyId, 0))
        F->Contracts[c.PersonId] << c;
    {
        // Which months the approved lists settled, read for the history's own check whoever keeps the lists.
        const TCausedWriteScope reads(GrantedRights(PayrollsFunction, {upView}));
        // The key has to agree with TWageHistoryMonth::MonthKey, which ApprovedListCovers below
        // looks up in this set.
        for (const TPayrollItem& i : APayroll->GetCompanyItems(ACompanyId, 0))
            if (i.PayrollStatus == TPayrollStatus::prsApproved)
                F->Approved[i.PersonId].insert(i.Year * 100 + i.Month);
    }
    // The lambdas hold the address of the state. It lives on the heap and owns them, so the
    // pointer lasts as long as they do.
    TState* s = F.get();
    s->Facts.PersonOfCompany = [s](const TWageHistoryMonth& m) {
        return m.CompanyId == s->CompanyId && s->Persons.contains(m.PersonId);
    };
    s->Facts.StoredMonthOfPerson = [s](const TWageHistoryMonth& m) {
        const TWageHistoryMonths& months = s->MonthsOf(m.PersonId);
        return std::any_of(months.begin(), months.end(), [&](const TWageHistoryMonth& AStored) { return AStored.Id == m.Id; });
    };
    // Works on the lists that SaveMonth extends, so a month added earlier in the batch already
    // counts as taken.
    s->Facts.OtherRowOfMonth = [s](const TWageHistoryMonth& m) {
        const TWageHistoryMonths& months = s->MonthsOf(m.PersonId);
        return std::any_of(months.begin(), months.end(), [&](const TWageHistoryMonth& AOther) {
            return AOther.Id != m.Id && AOther.Year == m.Year && AOther.Month == m.Month;
        });
    };
    s->Facts.ApprovedListCovers = [s](const TWageHistoryMonth& m) {
        const auto it = s->Approved.constFind(m.PersonId);
        return it != s->Approved.cend() && it->contains(m.MonthKey());
    };
    s->Facts.ContractSettles = [s](const TWageHistoryMonth& m) {
        const auto it = s->Contracts.constFind(m.PersonId);
        return it != s->Contracts.cend() && ContractsSettleMonth(*it, m.Year, m.Month);
    };
}

// Defined here because the unique_ptr needs the complete TState to delete it, and TState is
// complete only in this file.
TWageHistoryMonthBatch::~TWageHistoryMonthBatch() = default;

const TContractPersons& TWageHistoryMonthBatch::Persons() const
{
    return F->PersonList;
}

// Loads the histories of many persons ahead of the checks. It is optional: without it MonthsOf
// reads them one person at a time, with a query for each.
void TWageHistoryMonthBatch::ReadMonths(const QList<qint32>& APersonIds)
{
    // The ids are the company's own persons' numbers, written into the statement in slices of a few hundred.
    QList<qint32> wanted;
    QSet<qint32> taken;
    // Passes over ids that are not the company's, already read or repeated. Reading a person twice
    // would append the rows twice.
    for (const qint32 id : APersonIds)
        if (F->Persons.contains(id) && !F->Months.contains(id) && !taken.contains(id)) {
            taken.insert(id);
            wanted << id;
        }
    // An empty list first for each wanted person, so someone without rows counts as read and
    // MonthsOf does not ask the database again.
    for (const qint32 id : wanted)
        F->Months.insert(id, {});
    constexpr qsizetype Slice = 500;
    // 1200 ids make three statements, with 500, 500 and 200 ids.
    for (qsizetype from = 0; from < wanted.size(); from += Slice) {
        QStringList ids;
        for (qsizetype i = from; i < std::min(wanted.size(), from + Slice); ++i)
            ids << QString::number(wanted[i]);
        for (const TWageHistoryMonth& m : TWageHistoryRepository::Query(
                 &F->Payroll->Connection(), QStringLiteral("t.id_umowa_wykonawca IN (%1)").arg(ids.join(u',')), 0, 0))
            F->Months[m.PersonId] << m;
    }
}

// May read from the database on the first request for a person. Use the reference before the next
// read or save of the batch, as either can change the list behind it.
const TWageHistoryMonths& TWageHistoryMonthBatch::Months(qint32 APersonId) const
{
    return F->Persons.contains(APersonId) ? F->MonthsOf(APersonId) : F->None;
}

// The same rules and texts as the repository's MonthError, answered from the records held in the
// state.
QString TWageHistoryMonthBatch::MonthError(const TWageHistoryMonth& AMonth) const
{
    return WageMonthError(AMonth, F->Facts);
}

// Follows the steps of the repository's SaveMonth, but reuses the confirmed rights, the audit data
// and the prepared statements, and adds the result to the cached months so that the next check
// sees it.
void TWageHistoryMonthBatch::SaveMonth(TWageHistoryMonth& AMonth, const QString& AUser)
{
    // The rights once per kind of write: the batch is one write of the user.
    bool& granted = AMonth.Id == 0 ? F->MayAdd : F->MayEdit;
    if (!granted) {
        RequireHistoryRight(AMonth.Id == 0);
        granted = true;
    }
    TWageHistoryMonth m = NormalizeWageHistoryMonth(AMonth);
    const QString error = MonthError(m);
    if (!error.isEmpty())
        throw EPayrollError(error);
    // The time is taken once, at the first month that passes the checks.
    if (!F->Audit)
        F->Audit = TDbAudit{AUser.trimmed(), F->Payroll->Now()};
    TDbConnection& c = F->Payroll->Connection();
    if (m.Id != 0) {
        // The text of the statement is the same for each month, so only the parameters change
        // between runs.
        if (!F->Update) {
            QStringList sets;
            for (const QString& col : WageHistoryWriteColumns())
                sets << col + QStringLiteral(" = :") + col;
            F->Update = std::make_unique<TDbQuery>(c, QStringLiteral("UPDATE historia_wynagrodzen SET ") + sets.join(QStringLiteral(", ")) +
                                                          QStringLiteral(" WHERE id = :id"));
        }
        BindWageHistoryMonth(*F->Update, m);
        BindDbAudit(*F->Update, *F->Audit);
        F->Update->ExecSQL();
    } else {
        if (!F->Insert)
            F->Insert = std::make_unique<TDbQuery>(c, DbInsertSql(c, WageHistoryTable, WageHistoryInsertColumns(), true));
        BindWageHistoryMonth(*F->Insert, m);
        BindDbAudit(*F->Insert, *F->Audit);
        // The new id goes into the record, and through it into the cached list, where
        // OtherRowOfMonth compares ids.
        m.Id = DbExecInsertReturningId(*F->Insert);
    }
    m.ModifiedBy = F->Audit->User;
    m.ModifiedAt = F->Audit->At;
    // The index is valid because MonthError has refused persons who are not in the list.
    m.PersonName = F->PersonList[F->Persons.value(m.PersonId)].LastFirstName();
    // Called for its effect: the stored rows must be loaded before operator[] below. That operator
    // would otherwise create an empty list, which would then pass for a person already read.
    F->MonthsOf(m.PersonId);
    TWageHistoryMonths& months = F->Months[m.PersonId];
    const int stored = TWageHistoryMonthArrayHelper::IndexOfMonth(months, m.Year, m.Month);
    if (stored >= 0)
        months[stored] = m;
    else
        months << m;
    AMonth = m;
}

// ---- RCA import ---------------------------------------------------------------------------------------

TWageHistoryImport TWageHistoryRepository::ImportRca(qint32 ACompanyId, const QList<TRcaMonth>& AReports, const QString& AUser, qint32 APersonId)
{
    // Needs only the right to add: the import inserts new months and leaves existing rows alone.
    RequireHistoryRight(true);
    TWageHistoryImport result;
    const TContractPersons employees = FPayroll->Persons().GetPersons(ACompanyId, true);
    // Points into employees, which is constant and lives to the end of the method, so the pointers
    // stay valid.
    QHash<QString, const TContractPerson*> byPesel;
    for (const TContractPerson& e : employees)
        if (!e.Pesel.isEmpty())
            byPesel.insert(e.Pesel, &e); // of two with one PESEL the later one
    const QList<TRcaMonth> merged = MergedRcaEntries(AReports);

    // The months are decided on the records read once, then written; all in one transaction, so a refused
    // month leaves nothing of the import stored.
    RunInTransaction(FPayroll->Connection(), [&] {
        // Accepted months are collected here first; nothing is written until the whole list has
        // been decided.
        TWageHistoryMonths toStore;
        {
            // Only the one person's records when the import is for one person.
            std::optional<TPayrollRepository::TCompanyReads> reads;
            // The object lives to the end of the enclosing block, so it is gone before the rows
            // are written.
            if (APersonId == 0)
                reads.emplace(*FPayroll, ACompanyId);
            // Month keys already in the history, by person.
            QHash<qint32, QSet<int>> kept;
            for (const TWageHistoryMonth& m : CompanyMonths(ACompanyId, APersonId))
                kept[m.PersonId].insert(m.MonthKey());
            QHash<qint32, TEmploymentContracts> contracts;
            for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, APersonId))
                contracts[c.PersonId] << c;
            QHash<qint32, QSet<int>> approved;
            // Reads a person's payroll items on first request and keeps the keys of the approved
            // months, so several reports of one person cost one read. Persons who are not matched
            // are not read at all.
            const auto approvedOf = [&](qint32 APerson) -> const QSet<int>& {
                auto it = approved.find(APerson);
                if (it == approved.end()) {
                    QSet<int> keys;
                    for (const TPayrollItem& i : FPayroll->PersonItems(APerson))
                        if (i.PayrollStatus == TPayrollStatus::prsApproved)
                            keys.insert(i.Year * 100 + i.Month);
                    it = approved.insert(APerson, keys);
                }
                return *it;
            };

            // The checks run in a fixed order and the first that applies gives the reason, so an
            // entry is counted as skipped at most once.
            for (const TRcaMonth& entry : merged) {
                const QString monthText = MonthYearText(entry.Year, entry.Month);
                const TContractPerson* person = byPesel.value(entry.Pesel);
                if (!person) {
                    // Reported only in an import for the whole company. For one person, the other
                    // people in the file are expected and are passed over without a message or a
                    // count.
                    if (APersonId == 0) {
                        ++result.Skipped;
                        result.Messages << Format(QStringLiteral("%s %s (PESEL %s), %s - brak pracownika w firmie."), entry.LastName, entry.FirstName,
                                                  entry.Pesel, monthText);
                    }
                    continue;
                }
                // Also silent, for the same reason: the entry belongs to another employee.
                if (APersonId != 0 && person->Id != APersonId)
                    continue;
                const QString name = person->LastFirstName();
                const auto skip = [&](const char* AFormat) {
                    ++result.Skipped;
                    result.Messages << Format(QString::fromUtf8(AFormat), name, monthText);
                };
                const int key = entry.Year * 100 + entry.Month;
                QSet<int>& months = kept[person->Id];
                if (months.contains(key)) {
                    skip("%s, %s - miesiąc jest już w historii wynagrodzeń.");
                    continue;
                }
                if (approvedOf(person->Id).contains(key)) {
                    skip("%s, %s - zatwierdzona lista płac w programie.");
                    continue;
                }
                // Without a sickness base there is no pay to record. An amount that could not be
                // read from the file arrives as zero and ends here too.
                if (entry.SicknessBase <= Currency()) {
                    skip("%s, %s - bez podstawy składki chorobowej (np. cały miesiąc zasiłku albo urlopu bezpłatnego).");
                    continue;
                }
                TWageHistoryMonth m = NewWageHistoryMonth(ACompanyId, person->Id, entry.Year, entry.Month);
                // A missing or impossible work time keeps the 1/1 set by NewWageHistoryMonth.
                if (entry.WorkTimeDenominator > 0 && IsValidWorkTime(entry.WorkTimeNumerator, entry.WorkTimeDenominator)) {
                    m.WorkTimeNumerator = entry.WorkTimeNumerator;
                    m.WorkTimeDenominator = entry.WorkTimeDenominator;
                }
                // operator[] gives an empty list for a person without contracts; such a month is
                // not settled here and stays a full one.
                const TEmploymentContracts& own = contracts[person->Id];
                if (ContractsSettleMonth(own, entry.Year, entry.Month)) {
                    skip("%s, %s - miesiąc rozliczany w programie (umowa - „W programie od”).");
                    continue;
                }
                // The days of the month the person was employed by any contract.
                if (!own.isEmpty()) {
                    const TDateTime first = MonthFirst(entry.Year, entry.Month);
                    const TDateTime last = MonthLast(entry.Year, entry.Month);
                    TDateTime firstEmployed = 0, lastEmployed = 0;
                    bool all = true;
                    // Day by day, since several contracts may cover the month between them: one
                    // ending on the 10th and the next starting on the 11th still make a full
                    // month.
                    for (TDateTime day = first; day <= last; day += 1) {
                        const bool employed = std::any_of(own.begin(), own.end(), [&](const TEmploymentContract& C) {
                            return C.StartDate <= day && (C.EndDate == 0 || C.EndDate >= day);
                        });
                        all = all && employed;
                        if (employed) {
                            if (firstEmployed == 0)
                                firstEmployed = day;
                            lastEmployed = day;
                        }
                    }
                    m.FullMonth = all;
                    // For a contract starting on 15 March, firstEmployed is the 15th and
                    // lastEmployed the 31st, so only the working days between them are required
                    // and counted as worked.
                    if (!all && firstEmployed != 0) {
                        m.RequiredDays = WorkingDaysBetween(firstEmployed, lastEmployed);
                        m.WorkedDays = m.RequiredDays;
                    }
                }
                // The report gives one base without splitting it into components, so the whole
                // amount is entered as variable pay and FixedAmount is not set. SicknessBaseMonth
                // then passes it on as pay to be supplemented in full.
                m.VariableAmount = entry.SicknessBase;
                m.SocialBase = entry.PensionBase;
                m.Source = TWageHistorySource::whsRca;
                m.Notes = QStringLiteral("Z raportu ZUS RCA (podstawa składki chorobowej) - sprawdź dni nieobecności w miesiącu i składniki do średniej urlopowej.");
                // The person, the month and the payroll were checked above; the month's own rules as a save checks them.
                m = NormalizeWageHistoryMonth(m);
                const QString invalid = ValidateWageHistoryMonth(m);
                // Unlike the skips above, this stops the whole import: a negative pension base,
                // for example, becomes SocialBase and is refused here.
                if (!invalid.isEmpty())
                    throw EPayrollError(invalid);
                months.insert(key);
                toStore << m;
                ++result.Added;
            }
        }
        // Returns from the lambda only; the result with its skip messages still reaches the
        // caller.
        if (toStore.isEmpty())
            return;
        TDbConnection& c = FPayroll->Connection();
        const TDbAudit audit{AUser.trimmed(), FPayroll->Now()};
        // One statement for all the rows. The last argument is false, unlike in the batch, because
        // the new ids are not used here.
        TDbQuery insert(c, DbInsertSql(c, WageHistoryTable, WageHistoryInsertColumns(), false));
        for (const TWageHistoryMonth& m : toStore) {
            BindWageHistoryMonth(insert, m);
            BindDbAudit(insert, audit);
            insert.ExecSQL();
        }
    });
    // The reminder makes sense only when months were added, as the import assumes every employed
    // working day was worked.
    if (result.Added > 0)
        result.Messages << QStringLiteral("Miesiące z RCA mają pełny miesiąc pracy - w miesiącach z chorobą albo innymi nieobecnościami popraw dni "
                                          "(uzupełnienie podstawy, art. 38 ustawy zasiłkowej).");
    return result;
}

// ---- registration -------------------------------------------------------------------------------------

void RegisterWageHistory()
{
    // A repeated call must not add step 44 a second time.
    if (!GWageHistoryRegistered) {
        GWageHistoryRegistered = true;
        AddPayrollMigrationStep(44, "historia wynagrodzeń sprzed programu (podstawa chorobowego, Z-3, urlop)", CreateWageHistoryV44);
    }
    // Outside the guard above, so calling this again after UnregisterWageHistoryUsage puts the
    // check back.
    TCivilContractRepository::RegisterPersonUsageCheck(QStringLiteral("HistoriaWynagrodzen"), [](TDbConnection& AConnection, qint32 APersonId) {
        return TWageHistoryRepository::PersonUsage(AConnection, APersonId);
    });
}

// Removes only the usage check, under the same name it was registered with; the migration step
// stays in place.
void UnregisterWageHistoryUsage()
{
    TCivilContractRepository::UnregisterPersonUsageCheck(QStringLiteral("HistoriaWynagrodzen"));
}
