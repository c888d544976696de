/*
 * Stores what the payroll knows about teachers (conditions of a contract, weekly plans with lesson
 * times, days without classes, realisation entries, substitutions) and turns it into pay. Writes
 * follow one path: validate a copy, refuse it when an approved payroll has settled the months it
 * touches, then save and recalculate the persons concerned in one transaction and read the row
 * back. MonthInput gathers a contract's month for ComputeTeacherMonth, whose result feeds the
 * payroll components and the leave averages. The module section at the end registers the schema
 * steps and the hooks through which the payroll calls in.
 */
#include "payroll/teachers/uTeacherRepository.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollLeave.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollModuleRows.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/storage/uPayrollStoreInternal.h"
#include "payroll/teachers/uTeacherLeaveRules.h"

#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uDbModuleRegistration.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/PolishText.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QDate>
#include <algorithm>

namespace {

// The messages hold Polish letters in plain char literals, so they are decoded explicitly as
// UTF-8. Text that misses this step would depend on an implicit conversion.
QString TrRepoText(const char* AText)
{
    return QString::fromUtf8(AText);
}

// These names are pasted straight into SQL text and also into constraint and index names, so they
// have to stay fixed constants.
const QString TeacherTable = QStringLiteral("nauczyciel_umowa");
const QString PlanTable = QStringLiteral("nauczyciel_plan");
const QString LessonTable = QStringLiteral("nauczyciel_plan_lekcja");
const QString FreeDayTable = QStringLiteral("nauczyciel_dzien_bez_zajec");
const QString EntryTable = QStringLiteral("nauczyciel_realizacja");
const QString SubstitutionTable = QStringLiteral("nauczyciel_zastepstwo");

// The plan's day columns, Monday first: the reader and the writer index them by day.
const char* const PlanDayColumns[7] = {"godziny_pon", "godziny_wt", "godziny_sr", "godziny_czw", "godziny_pt", "godziny_sob", "godziny_niedz"};

QString WrongContractMessage()
{
    return TrRepoText("Wybierz umowę o pracę nauczyciela z firmy.");
}

// Hours and money go to the column's two places, so both engines keep the same value.
Currency ColumnHours(Currency AHours)
{
    // Half away from zero is symmetric: 4.125 is stored as 4.13 and -4.125 as -4.13.
    return AHours.Round(2, TRoundingMode::HalfAwayFromZero);
}

TDateTime FirstOfMonthOf(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return EncodeDate(d.year(), d.month(), 1);
}

TDateTime LastOfMonthOf(TDateTime ADay)
{
    const QDate d = ToQDate(ADay);
    return EncodeDate(d.year(), d.month(), d.daysInMonth());
}

// A negative count steps forward: LeaveAverages passes -1 to reach the next month. The argument
// should be the first of a month, because addMonths shortens a day that the target month lacks,
// such as 31 January moved to February.
TDateTime MonthsBack(TDateTime AFirstOfMonth, int AMonths)
{
    return DateTimeFromQDate(ToQDate(AFirstOfMonth).addMonths(-AMonths));
}

// Tells whether the names differ and leaves the sign of the comparison in AOrder. The comparators
// return on true and go on to their next key on false, so two persons with equal names are still
// told apart.
bool PersonNameOrder(const QString& A, const QString& B, int& AOrder)
{
    AOrder = PolishCompare(A, B, true, false);
    return AOrder != 0;
}

// One map serves both directions: ReadTeacher reads through it and SaveTeacher hands it to
// SaveRow, so a column added here is read and written together. The contract number is not in it
// because it comes from a join and must not be written to this table.
const TDbColumnMap<TTeacherContract> TeacherColumns =
    TDbColumnMap<TTeacherContract>()
        .Int("id_firma", &TTeacherContract::CompanyId)
        .Int("id_umowa_wykonawca", &TTeacherContract::PersonId)
        .Int("id_umowa_o_prace", &TTeacherContract::ContractId)
        .Day("data_od", &TTeacherContract::DateFrom)
        .Day("data_do", &TTeacherContract::DateTo)
        .Coded("stanowisko", &TTeacherContract::Post, TeacherPostToDb, TeacherPostFromDb)
        .Text("stanowisko_opis", &TTeacherContract::PostName)
        .Money("pensum_bazowe", &TTeacherContract::BasePensum)
        .Coded("zmiana_pensum", &TTeacherContract::PensumChange, TeacherPensumChangeToDb, TeacherPensumChangeFromDb)
        .Money("pensum", &TTeacherContract::Pensum)
        .Text("podstawa_zmiany", &TTeacherContract::ChangeBasis)
        .Coded("szkola", &TTeacherContract::School, TeacherSchoolToDb, TeacherSchoolFromDb)
        .Flag("tydzien_4_dni", &TTeacherContract::FourDayWeek)
        .Money("wynagrodzenie_zasadnicze", &TTeacherContract::BasicSalary)
        .Money("dodatek_warunki", &TTeacherContract::ConditionsAllowance)
        .Flag("dodatek_w_stawce", &TTeacherContract::AllowanceInRate)
        .Flag("zgoda_ponad_1_4", &TTeacherContract::ExtraConsent)
        .Flag("przedmioty_zawodowe", &TTeacherContract::Vocational)
        .Int("godzina_minut", &TTeacherContract::LessonMinutes)
        .Money("pozostale_godziny", &TTeacherContract::OtherWeeklyHours)
        .Coded("wyplata", &TTeacherContract::PayMonth, TeacherPayMonthToDb, TeacherPayMonthFromDb)
        .Text("uwagi", &TTeacherContract::Notes);

// The rodzaj column exists only after UpdateTeacherTables, so reading or saving through this map
// needs the second schema step.
const TDbColumnMap<TTeacherFreeDay> FreeDayColumns =
    TDbColumnMap<TTeacherFreeDay>()
        .Int("id_firma", &TTeacherFreeDay::CompanyId)
        .Day("data_od", &TTeacherFreeDay::DateFrom)
        .Day("data_do", &TTeacherFreeDay::DateTo)
        .Coded("rodzaj", &TTeacherFreeDay::Kind, TeacherFreeDayKindToDb, TeacherFreeDayKindFromDb)
        .Text("opis", &TTeacherFreeDay::Description)
        .Text("uwagi", &TTeacherFreeDay::Notes);

// The entry's Description lives in the column uwagi, which other tables of this module use for
// their Notes.
const TDbColumnMap<TTeacherEntry> EntryColumns =
    TDbColumnMap<TTeacherEntry>()
        .Int("id_firma", &TTeacherEntry::CompanyId)
        .Int("id_umowa_wykonawca", &TTeacherEntry::PersonId)
        .Int("id_umowa_o_prace", &TTeacherEntry::ContractId)
        .Day("data", &TTeacherEntry::Date)
        .Coded("rodzaj", &TTeacherEntry::Kind, TeacherEntryKindToDb, TeacherEntryKindFromDb)
        .Coded("przyczyna", &TTeacherEntry::Reason, TeacherLostReasonToDb, TeacherLostReasonFromDb)
        .Money("godziny", &TTeacherEntry::Hours)
        .Text("uwagi", &TTeacherEntry::Description);

// The minutes and the consent stay apart: rows written before them have none of these columns.
const TDbColumnMap<TTeacherSubstitution> SubstitutionColumns =
    TDbColumnMap<TTeacherSubstitution>()
        .Int("id_firma", &TTeacherSubstitution::CompanyId)
        .Int("id_umowa_wykonawca", &TTeacherSubstitution::PersonId)
        .Int("id_umowa_o_prace", &TTeacherSubstitution::ContractId)
        .Day("data", &TTeacherSubstitution::Date)
        .Money("godziny", &TTeacherSubstitution::Hours)
        .Text("za_kogo", &TTeacherSubstitution::AbsentName)
        .IntOrNull("id_umowa_wykonawca_nieobecny", &TTeacherSubstitution::AbsentPersonId)
        .Flag("w_ramach_wynagrodzenia", &TTeacherSubstitution::WithinPay);

TTeacherContract ReadTeacher(const TDbRow& R)
{
    TTeacherContract t = PayrollReadJoinedRow(R, TeacherColumns);
    // This column is not in the table itself; SelectRows adds it by joining the employment
    // contract. A query written without that join cannot use this reader.
    t.ContractNumber = R.Text("numer_umowy");
    return t;
}

// Plans have no column map, because their seven day columns go into one array. Lessons are not
// part of this row either: the Lessons list stays empty until LoadLessons fills it.
TTeacherPlan ReadPlan(const TDbRow& R)
{
    TTeacherPlan p;
    p.Id = R.Int("id");
    p.CompanyId = R.Int("id_firma");
    p.PersonId = R.Int("id_umowa_wykonawca");
    p.ContractId = R.Int("id_umowa_o_prace");
    p.DateFrom = PayrollRowDay(R, "data_od");
    // Hours is indexed from 1 for Monday to 7 for Sunday, while PlanDayColumns starts at 0, so
    // Hours[1] reads godziny_pon and Hours[7] reads godziny_niedz.
    for (int d = 1; d <= 7; ++d)
        p.Hours[d] = R.Money(PlanDayColumns[d - 1]);
    p.Notes = R.Text("uwagi");
    PayrollRowAudit(R, p);
    p.PersonName = PayrollRowJoinedPersonName(R);
    p.ContractNumber = R.Text("numer_umowy");
    return p;
}

// Days without classes belong to a company, not to a person, so their rows carry no joined name or
// contract number and are read without PayrollReadJoinedRow.
TTeacherFreeDay ReadFreeDay(const TDbRow& R)
{
    TTeacherFreeDay d;
    d.Id = R.Int("id");
    FreeDayColumns.Read(R, d);
    PayrollRowAudit(R, d);
    return d;
}

TTeacherEntry ReadEntry(const TDbRow& R)
{
    return PayrollReadJoinedRow(R, EntryColumns);
}

TTeacherSubstitution ReadSubstitution(const TDbRow& R)
{
    TTeacherSubstitution s = PayrollReadJoinedRow(R, SubstitutionColumns);
    // Rows written before the times existed have none of these columns.
    if (const TDbField* f = R.FindField("od_minuty"))
        s.StartMinute = f->AsInteger();
    if (const TDbField* f = R.FindField("do_minuty"))
        s.EndMinute = f->AsInteger();
    if (const TDbField* f = R.FindField("zgoda_2cc"))
        s.Consent = f->AsInteger() == 1;
    // SubstitutionColumns leaves uwagi out, so the text is read here and bound by hand in
    // SaveSubstitution. The two places have to change together.
    s.Description = R.Text("uwagi");
    return s;
}

// By person name, contract, start (newest first when ANewestFirst), id.
template <class T>
void SortByPersonAndStart(QList<T>& AList, bool ANewestFirst)
{
    // Sorting in memory with PolishCompare makes the order independent of the collation of the
    // database. The id comes last, so rows equal in all other keys still have a fixed order.
    std::stable_sort(AList.begin(), AList.end(), [ANewestFirst](const T& A, const T& B) {
        if (int order = 0; PersonNameOrder(A.PersonName, B.PersonName, order))
            return order < 0;
        if (A.ContractId != B.ContractId)
            return A.ContractId < B.ContractId;
        if (A.DateFrom != B.DateFrom)
            return ANewestFirst ? A.DateFrom > B.DateFrom : A.DateFrom < B.DateFrom;
        return A.Id < B.Id;
    });
}

// By date, person name, id.
template <class T>
void SortByDateAndPerson(QList<T>& AList)
{
    std::stable_sort(AList.begin(), AList.end(), [](const T& A, const T& B) {
        if (A.Date != B.Date)
            return A.Date < B.Date;
        if (int order = 0; PersonNameOrder(A.PersonName, B.PersonName, order))
            return order < 0;
        return A.Id < B.Id;
    });
}

// Keeps the order of first appearance. A person with several teacher rows is then recalculated
// once, not once for each row.
void AddPersonOnce(QList<qint32>& APersons, qint32 APerson)
{
    if (!APersons.contains(APerson))
        APersons << APerson;
}

} // namespace

// ---- schema ------------------------------------------------------------------------------------------------

namespace {

// Step 36 alters tables that step 32 creates, so it has to keep the higher number.
void AddTeacherSteps()
{
    TDbMigrator::Global().AddProc(
        PayrollModule(), 32,
        TrRepoText("Pelvan i płace: nauczyciele (wymiar zajęć, plan, dni bez zajęć, godziny ponadwymiarowe, doraźne zastępstwa)"),
        CreateTeacherTables);
    TDbMigrator::Global().AddProc(
        PayrollModule(), 36,
        TrRepoText("Pelvan i płace: nauczyciele - ferie w kalendarzu szkoły, godziny lekcji planu i zastępstw (art. 42 ust. 2ca KN)"),
        UpdateTeacherTables);
}

} // namespace

// Creates the five base tables. The lesson table, the kind of a free day and the times and consent
// of a substitution are added by UpdateTeacherTables, so a new database needs both steps before
// the column maps match it.
void CreateTeacherTables(TDbConnection& C)
{
    const QString I = DbIntegerType(C);
    const QString S = DbSmallIntType(C);
    const QString D = DbDateTimeType(C);
    const QString H = QStringLiteral("DECIMAL(9,2)");
    const QString M = QStringLiteral("DECIMAL(18,2)");
    const QString zero = QStringLiteral("0");
    const QString one = QStringLiteral("1");
    const QString notes = DbColumn(QStringLiteral("uwagi"), DbVarCharType(C, 500), false);
    // The three leading columns shared by the tables that hang on a contract: company, person and
    // employment contract, none of them nullable. The free day table has only the company and does
    // not use them.
    const QString lead = DbColumn(QStringLiteral("id_firma"), I, true) + DbColumn(QStringLiteral("id_umowa_wykonawca"), I, true)
                         + DbColumn(QStringLiteral("id_umowa_o_prace"), I, true);
    // Only the company and the person get foreign keys. The contract column has none, so the link
    // to umowa_o_prace rests on RequireContract at each save, and SelectRows joins the contract
    // with a LEFT JOIN.
    const auto keys = [](const QString& ATable) {
        return QStringList{QStringLiteral("CONSTRAINT fk_%1_firma FOREIGN KEY (id_firma) REFERENCES firma (id)").arg(ATable),
                           QStringLiteral("CONSTRAINT fk_%1_osoba FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)").arg(ATable)};
    };
    const auto flag = [&](const char* AName) { return DbColumn(QLatin1String(AName), S, true, zero); };

    QStringList teacherConstraints = keys(TeacherTable);
    // The codes written by the ...ToDb functions have to fall in these ranges. A new post, pensum
    // change, school or pay month with a code outside them would be refused by the database until
    // a schema step widens the check.
    teacherConstraints << QStringLiteral("CONSTRAINT ck_nauczyciel_umowa_stanowisko CHECK (stanowisko BETWEEN 0 AND 30)")
                       << QStringLiteral("CONSTRAINT ck_nauczyciel_umowa_zmiana CHECK (zmiana_pensum BETWEEN 0 AND 9)")
                       << QStringLiteral("CONSTRAINT ck_nauczyciel_umowa_szkola CHECK (szkola BETWEEN 1 AND 2)")
                       << QStringLiteral("CONSTRAINT ck_nauczyciel_umowa_wyplata CHECK (wyplata BETWEEN 1 AND 2)");
    C.ExecSQL(DbCreateTable(
        C, TeacherTable,
        lead + DbColumn(QStringLiteral("data_od"), D, true) + DbColumn(QStringLiteral("data_do"), D, false)
            + DbColumn(QStringLiteral("stanowisko"), S, true, zero) + DbColumn(QStringLiteral("stanowisko_opis"), DbVarCharType(C, 200), false)
            + DbColumn(QStringLiteral("pensum_bazowe"), H, true, zero) + DbColumn(QStringLiteral("zmiana_pensum"), S, true, zero)
            + DbColumn(QStringLiteral("pensum"), H, true, zero) + DbColumn(QStringLiteral("podstawa_zmiany"), DbVarCharType(C, 200), false)
            + DbColumn(QStringLiteral("szkola"), S, true, one) + flag("tydzien_4_dni")
            + DbColumn(QStringLiteral("wynagrodzenie_zasadnicze"), M, true, zero) + DbColumn(QStringLiteral("dodatek_warunki"), M, true, zero)
            + flag("dodatek_w_stawce") + flag("zgoda_ponad_1_4") + flag("przedmioty_zawodowe")
            + DbColumn(QStringLiteral("godzina_minut"), S, true, QStringLiteral("45")) + DbColumn(QStringLiteral("pozostale_godziny"), H, true, zero)
            + DbColumn(QStringLiteral("wyplata"), S, true, one) + notes,
        true, teacherConstraints));

    // The columns come from the same array that ReadPlan and SavePlan use, so the names cannot
    // drift apart.
    QString days;
    for (const char* column : PlanDayColumns)
        days += DbColumn(QLatin1String(column), H, true, zero);
    QStringList planConstraints = keys(PlanTable);
    // A contract has one plan for each start day, since a plan holds until the next one begins.
    // SavePlan looks for such a row first and gives a readable message instead of a database
    // error.
    planConstraints << QStringLiteral("CONSTRAINT uq_nauczyciel_plan_umowa_od UNIQUE (id_umowa_o_prace, data_od)");
    C.ExecSQL(DbCreateTable(C, PlanTable, lead + DbColumn(QStringLiteral("data_od"), D, true) + days + notes, true, planConstraints));

    // Both ends of the period are required here, unlike data_do of a teacher row, where an empty
    // end means open. GetFreeDays and SaveFreeDay rely on this and have no case for a missing end.
    C.ExecSQL(DbCreateTable(C, FreeDayTable,
                            DbColumn(QStringLiteral("id_firma"), I, true) + DbColumn(QStringLiteral("data_od"), D, true)
                                + DbColumn(QStringLiteral("data_do"), D, true) + DbColumn(QStringLiteral("opis"), DbVarCharType(C, 200), true) + notes,
                            true, {QStringLiteral("CONSTRAINT fk_nauczyciel_dzien_bez_zajec_firma FOREIGN KEY (id_firma) REFERENCES firma (id)")}));

    QStringList entryConstraints = keys(EntryTable);
    entryConstraints << QStringLiteral("CONSTRAINT ck_nauczyciel_realizacja_rodzaj CHECK (rodzaj BETWEEN 1 AND 9)");
    C.ExecSQL(DbCreateTable(C, EntryTable,
                            lead + DbColumn(QStringLiteral("data"), D, true) + DbColumn(QStringLiteral("rodzaj"), S, true)
                                + DbColumn(QStringLiteral("przyczyna"), S, true, zero) + DbColumn(QStringLiteral("godziny"), H, true, zero) + notes,
                            true, entryConstraints));

    QStringList substitutionConstraints = keys(SubstitutionTable);
    // The absent teacher is optional: the column is nullable, and za_kogo can hold a name as plain
    // text instead.
    substitutionConstraints << QStringLiteral("CONSTRAINT fk_nauczyciel_zastepstwo_nieobecny FOREIGN KEY (id_umowa_wykonawca_nieobecny) "
                                              "REFERENCES umowa_wykonawca (id)");
    C.ExecSQL(DbCreateTable(C, SubstitutionTable,
                            lead + DbColumn(QStringLiteral("data"), D, true) + DbColumn(QStringLiteral("godziny"), H, true, zero)
                                + DbColumn(QStringLiteral("za_kogo"), DbVarCharType(C, 200), false)
                                + DbColumn(QStringLiteral("id_umowa_wykonawca_nieobecny"), I, false) + flag("w_ramach_wynagrodzenia") + notes,
                            true, substitutionConstraints));

    // arg fills both places of %1 with the table name, so nauczyciel_plan gets the index
    // ix_nauczyciel_plan_umowa. The contract is what most lookups of a month filter by.
    for (const QString& table : {TeacherTable, PlanTable, EntryTable, SubstitutionTable})
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_%1_umowa ON %1 (id_umowa_o_prace)").arg(table));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_nauczyciel_realizacja_data ON nauczyciel_realizacja (id_firma, data)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_nauczyciel_zastepstwo_data ON nauczyciel_zastepstwo (id_firma, data)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_nauczyciel_dzien_bez_zajec_firma ON nauczyciel_dzien_bez_zajec (id_firma, data_od)"));
}

void UpdateTeacherTables(TDbConnection& C)
{
    const QString I = DbIntegerType(C);
    const QString S = DbSmallIntType(C);
    // The default gives existing rows the kind 0, which the updates below use as the mark of a row
    // not yet sorted into a kind.
    C.ExecSQL(QStringLiteral("ALTER TABLE nauczyciel_dzien_bez_zajec ADD rodzaj ") + S + QStringLiteral(" DEFAULT 0 NOT NULL"));
    // Periods stored before the kinds get the kind their description suggests: holidays, breaks, days off.
    C.ExecSQL(QStringLiteral("UPDATE nauczyciel_dzien_bez_zajec SET rodzaj = 1 WHERE LOWER(opis) LIKE '%ferie%'"));
    // The test for 0 lets the first match win. A description such as "Przerwa - ferie zimowe" was
    // already given 1 above and is not turned into 2 here.
    C.ExecSQL(QStringLiteral("UPDATE nauczyciel_dzien_bez_zajec SET rodzaj = 2 WHERE rodzaj = 0 AND LOWER(opis) LIKE '%przerw%'"));
    // Rows that match none of the patterns keep the kind 0.
    C.ExecSQL(QStringLiteral("UPDATE nauczyciel_dzien_bez_zajec SET rodzaj = 3 WHERE rodzaj = 0 AND (LOWER(opis) LIKE '%dyrektor%' "
                             "OR LOWER(opis) LIKE '%wolny od zaj%')"));
    // Lesson times are minutes of the day: 8:00 to 8:45 is 480 to 525. An end of 1440 is midnight,
    // and since the end must be greater than the start, a lesson cannot run over into the next
    // day.
    C.ExecSQL(DbCreateTable(C, LessonTable,
                            DbColumn(QStringLiteral("id_nauczyciel_plan"), I, true) + DbColumn(QStringLiteral("dzien"), S, true)
                                + DbColumn(QStringLiteral("od_minuty"), I, true) + DbColumn(QStringLiteral("do_minuty"), I, true),
                            false,
                            {QStringLiteral("CONSTRAINT fk_nauczyciel_plan_lekcja_plan FOREIGN KEY (id_nauczyciel_plan) REFERENCES nauczyciel_plan (id)"),
                             QStringLiteral("CONSTRAINT ck_nauczyciel_plan_lekcja_dzien CHECK (dzien BETWEEN 1 AND 7)"),
                             QStringLiteral("CONSTRAINT ck_nauczyciel_plan_lekcja_godziny CHECK (od_minuty >= 0 AND do_minuty <= 1440 AND "
                                            "do_minuty > od_minuty)")}));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_nauczyciel_plan_lekcja_plan ON nauczyciel_plan_lekcja (id_nauczyciel_plan)"));
    // The times are nullable: NULL stands for a substitution entered without a time, as 0 would be
    // a real minute, midnight. The consent below defaults to 0, so older rows count as having
    // none.
    C.ExecSQL(QStringLiteral("ALTER TABLE nauczyciel_zastepstwo ADD od_minuty ") + I);
    C.ExecSQL(QStringLiteral("ALTER TABLE nauczyciel_zastepstwo ADD do_minuty ") + I);
    C.ExecSQL(QStringLiteral("ALTER TABLE nauczyciel_zastepstwo ADD zgoda_2cc ") + S + QStringLiteral(" DEFAULT 0 NOT NULL"));
}

// ---- common helpers ----------------------------------------------------------------------------------------

TTeacherRepository::TTeacherRepository(TPayrollRepository* APayroll)
    : TPayrollModuleStore(APayroll, TrRepoText("Dane nauczycieli wymagają repozytorium kadr i płac."))
{
}

// The common reader of the module: it builds the query with the table as t, binds the values and
// calls AReader for each row. ACondition and ADateColumn go into the SQL as they are, so they must
// be fixed text, with values passed in AParams. The row object follows the query's position, so a
// reader has to copy what it wants to keep.
void TTeacherRepository::SelectRows(const QString& ATable, const QString& ACondition, const QList<TIntParam>& AParams,
                                    const TRowReader& AReader, TDateTime AFrom, TDateTime ATo, const QString& ADateColumn)
{
    // The free day table has no person or contract column, so the joins would fail on it. For the
    // other tables the person is a plain join, backed by a foreign key, while the contract is a
    // LEFT JOIN so that a row without its contract is still returned.
    const bool withPerson = ATable != FreeDayTable;
    QString sql = QStringLiteral("SELECT t.*");
    if (withPerson)
        sql += QStringLiteral(", w.nazwisko AS osoba_nazwisko, w.imie AS osoba_imie, u.numer AS numer_umowy");
    sql += QStringLiteral(" FROM ") + ATable + QStringLiteral(" t");
    if (withPerson)
        sql += QStringLiteral(" JOIN umowa_wykonawca w ON w.id = t.id_umowa_wykonawca LEFT JOIN umowa_o_prace u ON u.id = t.id_umowa_o_prace");
    sql += QStringLiteral(" WHERE ") + ACondition;
    // A bound of 0 means open on that side, and without a date column both bounds are ignored.
    const bool from = !ADateColumn.isEmpty() && AFrom != 0;
    const bool to = !ADateColumn.isEmpty() && ATo != 0;
    if (from)
        sql += QStringLiteral(" AND t.") + ADateColumn + QStringLiteral(" >= :data_zakres_od");
    if (to)
        sql += QStringLiteral(" AND t.") + ADateColumn + QStringLiteral(" < :data_zakres_do");
    TDbQuery q(Connection(), sql);
    // Callers such as GetTeachers and GetEntries pass id_umowa_o_prace even when their condition
    // does not mention it, so this loop counts on SetParamInt accepting a name that the SQL does
    // not contain.
    for (const TIntParam& p : AParams)
        SetParamInt(q, p.Name, p.Value);
    if (from)
        SetParamDate(q, QStringLiteral("data_zakres_od"), DateOf(AFrom));
    // The upper bound is the start of the next day with a strict comparison: a range up to 31
    // January becomes "before 1 February", which keeps rows of the 31st even if they carry a time.
    if (to)
        SetParamDate(q, QStringLiteral("data_zakres_do"), DateOf(ATo) + 1);
    const TDbRow R(q);
    for (q.Open(); !q.Eof(); q.Next())
        AReader(R);
}

// Looks up one row by id for the public Find methods, each of which gives its own table and
// reader. The template's body is in this source file, so it can be instantiated only here.
template <class T>
bool TTeacherRepository::FindRow(const QString& ATable, qint32 AId, T& ARecord, T (*AReader)(const TDbRow&))
{
    // The record is cleared first, so after a false result the caller holds an empty one with no
    // trace of earlier values. The Save methods depend on this when they test previous.Id.
    ARecord = T();
    // An id of 0 marks a record not saved yet, so no query is needed.
    if (AId == 0)
        return false;
    bool found = false;
    SelectRows(ATable, QStringLiteral("t.id = :id"), {{QStringLiteral("id"), AId}}, [&](const TDbRow& R) {
        if (!found)
            ARecord = AReader(R);
        found = true;
    });
    return found;
}

// Fills the lessons of all the given plans with one query instead of one for each plan. The plans
// need their ids, which is how each lesson row finds its owner, so their order in the list does
// not matter.
void TTeacherRepository::LoadLessons(TTeacherPlans& APlans)
{
    // An empty list would produce "IN ()", which is not valid SQL. The table itself is missing
    // until the second schema step has run, and plans then simply have no lessons.
    if (APlans.isEmpty() || !TableExists(Connection(), LessonTable))
        return;
    QStringList ids;
    for (const TTeacherPlan& p : APlans)
        ids << QString::number(p.Id);
    TDbQuery q(Connection(), QStringLiteral("SELECT id_nauczyciel_plan, dzien, od_minuty, do_minuty FROM nauczyciel_plan_lekcja WHERE "
                                            "id_nauczyciel_plan IN (")
                                 + ids.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY id_nauczyciel_plan, dzien, od_minuty, id"));
    const TDbRow R(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int at = IndexOfTeacherPlan(APlans, R.Int("id_nauczyciel_plan"));
        const TTeacherLesson lesson = NewTeacherLesson(R.Int("dzien"), R.Int("od_minuty"), R.Int("do_minuty"));
        if (at >= 0)
            AddTeacherLesson(APlans[at].Lessons, lesson);
    }
}

// Replaces the whole set of lessons: the old rows are deleted and the new ones inserted, so lesson
// ids change at every save. It has to run inside the caller's transaction, or a failure between
// the two steps would leave the plan without lessons.
void TTeacherRepository::SaveLessons(qint32 APlanId, const TTeacherLessons& ALessons)
{
    TDbQuery del(Connection(), QStringLiteral("DELETE FROM nauczyciel_plan_lekcja WHERE id_nauczyciel_plan = :id"));
    SetParamInt(del, QStringLiteral("id"), APlanId);
    del.ExecSQL();
    if (ALessons.isEmpty())
        return;
    // One query is reused for all lessons with new values each time, so each of the four
    // parameters has to be set in every pass.
    TDbQuery ins(Connection(), QStringLiteral("INSERT INTO nauczyciel_plan_lekcja (id_nauczyciel_plan, dzien, od_minuty, do_minuty) "
                                              "VALUES (:id_nauczyciel_plan, :dzien, :od_minuty, :do_minuty)"));
    for (const TTeacherLesson& L : SortedTeacherLessons(ALessons)) {
        SetParamInt(ins, QStringLiteral("id_nauczyciel_plan"), APlanId);
        SetParamInt(ins, QStringLiteral("dzien"), L.Day);
        SetParamInt(ins, QStringLiteral("od_minuty"), L.StartMinute);
        SetParamInt(ins, QStringLiteral("do_minuty"), L.EndMinute);
        ins.ExecSQL();
    }
}

// ---- reading -----------------------------------------------------------------------------------------------

TEmploymentContracts TTeacherRepository::Contracts(qint32 ACompanyId)
{
    return FPayroll->GetContracts(ACompanyId, 0);
}

// A contract id of 0 means the whole company. Unlike ContractTeachers and PersonTeachers, this
// method does not check that the table exists, so a caller that may run on a database without it
// has to check first.
TTeacherContracts TTeacherRepository::GetTeachers(qint32 ACompanyId, qint32 AContractId)
{
    TTeacherContracts rows;
    SelectRows(TeacherTable,
               AContractId == 0 ? QStringLiteral("t.id_firma = :id_firma")
                                : QStringLiteral("t.id_firma = :id_firma AND t.id_umowa_o_prace = :id_umowa_o_prace"),
               {{QStringLiteral("id_firma"), ACompanyId}, {QStringLiteral("id_umowa_o_prace"), AContractId}},
               [&](const TDbRow& R) { rows << ReadTeacher(R); });
    SortByPersonAndStart(rows, false);
    return rows;
}

// Returns the rows of one contract in the order the database gives them, as the query has no ORDER
// BY. Callers choose by dates and ids and must not rely on the position in the list.
TTeacherContracts TTeacherRepository::ContractTeachers(qint32 AContractId)
{
    TTeacherContracts rows;
    if (!TableExists(Connection(), TeacherTable))
        return rows;
    SelectRows(TeacherTable, QStringLiteral("t.id_umowa_o_prace = :id_umowa_o_prace"), {{QStringLiteral("id_umowa_o_prace"), AContractId}},
               [&](const TDbRow& R) { rows << ReadTeacher(R); });
    return rows;
}

bool TTeacherRepository::FindTeacher(qint32 AId, TTeacherContract& ATeacher)
{
    return FindRow(TeacherTable, AId, ATeacher, ReadTeacher);
}

TTeacherPlans TTeacherRepository::GetPlans(qint32 ACompanyId, qint32 AContractId)
{
    TTeacherPlans plans;
    SelectRows(PlanTable,
               AContractId == 0 ? QStringLiteral("t.id_firma = :id_firma")
                                : QStringLiteral("t.id_firma = :id_firma AND t.id_umowa_o_prace = :id_umowa_o_prace"),
               {{QStringLiteral("id_firma"), ACompanyId}, {QStringLiteral("id_umowa_o_prace"), AContractId}},
               [&](const TDbRow& R) { plans << ReadPlan(R); });
    // The newest plan of a contract comes first here, while teacher rows are sorted oldest first.
    SortByPersonAndStart(plans, true);
    LoadLessons(plans);
    return plans;
}

bool TTeacherRepository::FindPlan(qint32 AId, TTeacherPlan& APlan)
{
    if (!FindRow(PlanTable, AId, APlan, ReadPlan))
        return false;
    // LoadLessons works on a list, so the plan is wrapped in a list of one. The list holds a copy,
    // which is why it has to be assigned back afterwards.
    TTeacherPlans one{APlan};
    LoadLessons(one);
    APlan = one[0];
    return true;
}

// Selects by overlap, not by start day: a period counts when it ends on or after AFrom and starts
// no later than ATo. Holidays from 29 January to 11 February are thus returned for January and for
// February. The date filter of SelectRows looks at a single column and cannot express this, hence
// the separate query.
TTeacherFreeDays TTeacherRepository::GetFreeDays(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    QString sql = QStringLiteral("SELECT t.* FROM nauczyciel_dzien_bez_zajec t WHERE t.id_firma = :id_firma");
    if (AFrom != 0)
        sql += QStringLiteral(" AND t.data_do >= :data_od_filtr");
    if (ATo != 0)
        sql += QStringLiteral(" AND t.data_od < :data_do_filtr");
    sql += QStringLiteral(" ORDER BY t.data_od, t.id");
    TDbQuery q(Connection(), sql);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    if (AFrom != 0)
        SetParamDate(q, QStringLiteral("data_od_filtr"), DateOf(AFrom));
    if (ATo != 0)
        SetParamDate(q, QStringLiteral("data_do_filtr"), DateOf(ATo) + 1);
    TTeacherFreeDays days;
    const TDbRow R(q);
    for (q.Open(); !q.Eof(); q.Next())
        days << ReadFreeDay(R);
    return days;
}

bool TTeacherRepository::FindFreeDay(qint32 AId, TTeacherFreeDay& ADay)
{
    return FindRow(FreeDayTable, AId, ADay, ReadFreeDay);
}

// Both end days are included and a bound of 0 is open, as SelectRows does it; a contract id of 0
// takes the whole company.
TTeacherEntries TTeacherRepository::GetEntries(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, qint32 AContractId)
{
    TTeacherEntries entries;
    SelectRows(
        EntryTable,
        QStringLiteral("t.id_firma = :id_firma") + (AContractId != 0 ? QStringLiteral(" AND t.id_umowa_o_prace = :id_umowa_o_prace") : QString()),
        {{QStringLiteral("id_firma"), ACompanyId}, {QStringLiteral("id_umowa_o_prace"), AContractId}},
        [&](const TDbRow& R) { entries << ReadEntry(R); }, AFrom, ATo, QStringLiteral("data"));
    SortByDateAndPerson(entries);
    return entries;
}

bool TTeacherRepository::FindEntry(qint32 AId, TTeacherEntry& AEntry)
{
    return FindRow(EntryTable, AId, AEntry, ReadEntry);
}

TTeacherSubstitutions TTeacherRepository::GetSubstitutions(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, qint32 AContractId)
{
    TTeacherSubstitutions subs;
    SelectRows(
        SubstitutionTable,
        QStringLiteral("t.id_firma = :id_firma") + (AContractId != 0 ? QStringLiteral(" AND t.id_umowa_o_prace = :id_umowa_o_prace") : QString()),
        {{QStringLiteral("id_firma"), ACompanyId}, {QStringLiteral("id_umowa_o_prace"), AContractId}},
        [&](const TDbRow& R) { subs << ReadSubstitution(R); }, AFrom, ATo, QStringLiteral("data"));
    SortByDateAndPerson(subs);
    return subs;
}

bool TTeacherRepository::FindSubstitution(qint32 AId, TTeacherSubstitution& ASubstitution)
{
    return FindRow(SubstitutionTable, AId, ASubstitution, ReadSubstitution);
}

// Tells how many months after the month of ADay its hours are paid: 0 for the same month's list, 1
// for the next, -1 when no teacher row touches the month. If several rows do, the one starting
// last decides for the whole month. With a row of offset 0 up to 14 March and one of offset 1 from
// 15 March, all of March is paid in April.
int TTeacherRepository::PayMonthOffsetIn(const TTeacherContracts& ARows, TDateTime ADay)
{
    const TDateTime first = FirstOfMonthOf(ADay);
    const TDateTime last = LastOfMonthOf(ADay);
    const TTeacherContract* latest = nullptr;
    for (const TTeacherContract& row : ARows)
        if (TeacherContractOverlaps(row, first, last) && (!latest || DateOf(row.DateFrom) > DateOf(latest->DateFrom)))
            latest = &row;
    return latest ? TeacherPayMonthOffset(latest->PayMonth) : -1;
}

// ---- checks of the writes ----------------------------------------------------------------------------------

TEmploymentContract TTeacherRepository::RequireContract(qint32 ACompanyId, qint32 APersonId, qint32 AContractId)
{
    FPayroll->RequireCompany(ACompanyId);
    TEmploymentContract c;
    // A person id of 0 is accepted and means "take it from the contract"; the Save methods then
    // copy c.PersonId into their record. A given person must match, so a row can never join one
    // person with another's contract.
    if (AContractId == 0 || !FPayroll->FindContract(AContractId, c) || c.CompanyId != ACompanyId || (APersonId != 0 && c.PersonId != APersonId))
        throw EPayrollError(WrongContractMessage());
    return c;
}

// Entries and substitutions have no pensum or rate of their own, so they are accepted only on a
// day covered by a teacher row of the contract.
void TTeacherRepository::RequireTeacherOn(qint32 AContractId, TDateTime ADay)
{
    if (FindActiveTeacherContract(ContractTeachers(AContractId), AContractId, ADay) < 0)
        throw EPayrollError(Format(TrRepoText("Umowa nie ma danych nauczyciela w dniu %s - najpierw je wpisz (zakładka Nauczyciele)."),
                                   DateToText(ADay)));
}

// Throws when an approved payroll of this contract has already paid hours of a month touched by
// AFrom to ATo; an ATo of 0 has no end. ARows decide which list paid which month, so the answer
// depends on the pay month setting in the rows passed in. It has to run before the write, as
// nothing is checked again in the transaction.
void TTeacherRepository::RequireOpenMonths(const TEmploymentContract& AContract, const TTeacherContracts& ARows, TDateTime AFrom, TDateTime ATo)
{
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    const auto reads = PayrollWriteReads();
    for (const TPayrollItem& item : FPayroll->GetPersonItems(AContract.PersonId)) {
        if (item.ContractId != AContract.Id || item.PayrollStatus != TPayrollStatus::prsApproved)
            continue;
        const TDateTime paid = EncodeDate(item.Year, item.Month, 1);
        // The list of month P pays the hours of P itself or of the month before, as the rows say.
        for (int back = 0; back <= 1; ++back) {
            const TDateTime month = MonthsBack(paid, back);
            // For an approved March list, back 0 tests March and needs offset 0, while back 1
            // tests February and needs offset 1. A change from 10 to 20 February is then refused
            // if February has offset 1: the month starts before the 20th and ends after the 10th.
            // An offset of -1 matches neither pass.
            if (PayMonthOffsetIn(ARows, month) != back || (to != 0 && month > to) || LastOfMonthOf(month) < from)
                continue;
            const QDate m = ToQDate(month);
            throw EPayrollError(Format(TrRepoText("Godziny nauczyciela za %s są rozliczone na zatwierdzonej liście płac %s za %s - najpierw "
                                                  "cofnij zatwierdzenie listy."),
                                       MonthYearText(m.year(), m.month()), item.PayrollNumber, MonthYearText(item.Year, item.Month)));
        }
    }
}

// Checks a single day for a stored row that is about to be moved or deleted. If its contract can
// no longer be found, there are no payroll items to compare with and the day passes.
void TTeacherRepository::RequireOpenDay(qint32 AContractId, TDateTime ADay)
{
    TEmploymentContract c;
    if (FPayroll->FindContract(AContractId, c))
        RequireOpenMonths(c, ContractTeachers(AContractId), ADay, ADay);
}

// Does two jobs in one pass: it refuses the change if any teacher of the company has a settled
// month in the period, and it collects the persons to recalculate. One approved list is enough to
// stop the change for the whole company, because the period is shared by all its teachers.
QList<qint32> TTeacherRepository::FreeDayPersons(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    QList<qint32> persons;
    for (const TTeacherContract& row : GetTeachers(ACompanyId, 0)) {
        if (!TeacherContractOverlaps(row, AFrom, ATo))
            continue;
        if (TEmploymentContract c; FPayroll->FindContract(row.ContractId, c))
            RequireOpenMonths(c, ContractTeachers(row.ContractId), AFrom, ATo);
        AddPersonOnce(persons, row.PersonId);
    }
    return persons;
}

// ---- teacher data ------------------------------------------------------------------------------------------

void TTeacherRepository::SaveTeacher(TTeacherContract& ATeacher, const QString& AUser)
{
    RequireEmploymentRowSave(ATeacher.Id);
    // All checks work on a copy. ATeacher is not touched until the stored row is read back at the
    // end, so after a refused save the caller's form still holds what was entered.
    TTeacherContract t = NormalizedTeacherContract(ATeacher);
    const TEmploymentContract c = RequireContract(t.CompanyId, t.PersonId, t.ContractId);
    t.PersonId = c.PersonId;
    if (const QString error = ValidateTeacherContract(t); !error.isEmpty())
        throw EPayrollError(error);
    if (t.DateFrom < DateOf(c.StartDate))
        throw EPayrollError(Format(TrRepoText("Dane nauczyciela mogą obowiązywać od dnia rozpoczęcia umowy (%s)."), DateToText(c.StartDate)));
    // A row without an end has DateTo 0, which is less than any end date, so an open row is
    // accepted for a contract that does end. HolidayInputOf later cuts such a row at the
    // contract's end.
    if (c.EndDate != 0 && (t.DateFrom > DateOf(c.EndDate) || t.DateTo > DateOf(c.EndDate)))
        throw EPayrollError(Format(TrRepoText("Dane nauczyciela mogą obowiązywać najpóźniej do końca umowy (%s)."), DateToText(c.EndDate)));
    TTeacherContract previous;
    // For a new row previous stays empty with Id 0, and the code below uses that to tell an insert
    // from an edit. Comparing the company keeps a row of one company from being overwritten
    // through another.
    if (t.Id != 0 && (!FindTeacher(t.Id, previous) || previous.CompanyId != t.CompanyId))
        throw EPayrollError(TrRepoText("Nie znaleziono danych nauczyciela - mogły zostać usunięte."));
    const TTeacherContracts rows = ContractTeachers(t.ContractId);
    // Rows of one contract may not overlap, so on any day at most one of them is in force. The row
    // being edited is skipped, as it would otherwise collide with its own stored version.
    for (const TTeacherContract& other : rows)
        if (other.Id != t.Id && TeacherContractOverlaps(other, t.DateFrom, t.DateTo))
            throw EPayrollError(Format(TrRepoText("Dane nauczyciela tej umowy od %s już obowiązują w tym okresie - zakończ je dniem przed "
                                                  "nowymi danymi (zmiana warunków od dnia)."),
                                       DateToText(other.DateFrom)));
    // A picture of the contract's rows as they will be after the save. It is needed before
    // writing, because the change may itself move a month to a different payroll.
    TTeacherContracts after = rows;
    if (const int at = IndexOfTeacherContract(after, t.Id); t.Id != 0 && at >= 0)
        after[at] = t;
    else
        AddTeacherContract(after, t);
    TDateTime from = t.DateFrom;
    TDateTime to = t.DateTo;
    // An edit affects the days of both the old and the new period. Moving a row from March-June to
    // May-August has to check March to August, since March and April lose their data.
    if (previous.Id != 0) {
        from = std::min(from, previous.DateFrom);
        // An end of 0 means open but is also the smallest number, so std::max alone would take the
        // other date. If either period is open, the joined one is open too.
        to = (to == 0 || previous.DateTo == 0) ? TDateTime(0) : std::max(to, previous.DateTo);
        if (previous.ContractId != t.ContractId)
            throw EPayrollError(TrRepoText("Danych nauczyciela nie można przenieść do innej umowy - usuń je i dodaj nowe."));
    }
    // Months settled under the pay month before the change and under the one after it.
    RequireOpenMonths(c, rows, from, to);
    RequireOpenMonths(c, after, from, to);

    qint32 id = 0;
    // The row and the recalculated payroll are committed together; an exception from either undoes
    // both, so no payroll is left computed from data that was not saved.
    RunInTransaction(Connection(), [&] {
        TTeacherContract stored = t;
        stored.BasePensum = ColumnHours(t.BasePensum);
        stored.Pensum = ColumnHours(t.Pensum);
        stored.BasicSalary = RoundMoney(t.BasicSalary);
        stored.ConditionsAllowance = RoundMoney(t.ConditionsAllowance);
        stored.OtherWeeklyHours = ColumnHours(t.OtherWeeklyHours);
        id = SaveRow(TeacherTable, stored, TeacherColumns, AUser);
        RecalculatePersonCausedBy(*FPayroll, t.PersonId, 0);
    });
    // Reading back gives the caller the row as stored, with its id and with hours and money
    // rounded to the column's places.
    if (!FindTeacher(id, ATeacher))
        throw EPayrollError(TrRepoText("Nie odczytano zapisanych danych nauczyciela."));
}

// Deleting a row that no longer exists is not an error: the method returns without a message. The
// row is read first because its person, contract and period are needed for the checks and for the
// recalculation after it is gone.
void TTeacherRepository::DeleteTeacher(qint32 AId)
{
    RequireEmploymentRowDelete();
    TTeacherContract t;
    if (!FindTeacher(AId, t))
        return;
    FPayroll->RequireCompany(t.CompanyId);
    if (TEmploymentContract c; FPayroll->FindContract(t.ContractId, c))
        RequireOpenMonths(c, ContractTeachers(t.ContractId), t.DateFrom, t.DateTo);
    RunInTransaction(Connection(), [&] {
        DeleteRow(TeacherTable, AId);
        RecalculatePersonCausedBy(*FPayroll, t.PersonId, 0);
    });
}

// ---- timetables --------------------------------------------------------------------------------------------

void TTeacherRepository::SavePlan(TTeacherPlan& APlan, const QString& AUser)
{
    RequireEmploymentRowSave(APlan.Id);
    TTeacherPlan p = APlan;
    // The time of day is dropped before anything is compared, since the search for a plan with the
    // same start below uses plain equality.
    p.DateFrom = DateOf(p.DateFrom);
    p.Notes = p.Notes.trimmed();
    const TEmploymentContract c = RequireContract(p.CompanyId, p.PersonId, p.ContractId);
    p.PersonId = c.PersonId;
    if (const QString error = ValidateTeacherPlan(p); !error.isEmpty())
        throw EPayrollError(error);
    TTeacherPlan previous;
    if (p.Id != 0 && (!FindPlan(p.Id, previous) || previous.CompanyId != p.CompanyId))
        throw EPayrollError(TrRepoText("Nie znaleziono planu zajęć - mógł zostać usunięty."));
    // A plan stays with its contract. Entries and substitutions, in contrast, may move to another
    // one, and their Save methods then handle the old contract as well.
    if (previous.Id != 0 && previous.ContractId != p.ContractId)
        throw EPayrollError(TrRepoText("Planu zajęć nie można przenieść do innej umowy - usuń go i dodaj nowy."));
    for (const TTeacherPlan& other : GetPlans(p.CompanyId, p.ContractId))
        if (other.Id != p.Id && other.DateFrom == p.DateFrom)
            throw EPayrollError(Format(TrRepoText("Plan zajęć tej umowy od %s już jest zapisany - zmień go albo wybierz inny dzień."),
                                       DateToText(p.DateFrom)));
    // A plan holds until the next one, so every later month counts.
    RequireOpenMonths(c, ContractTeachers(p.ContractId), previous.Id != 0 ? std::min(p.DateFrom, previous.DateFrom) : p.DateFrom, 0);

    qint32 id = 0;
    // These names build the statement and the lambda below binds the values, so each column added
    // here needs its own parameter there.
    QStringList columns = DbColumnList(QStringLiteral("id_firma, id_umowa_wykonawca, id_umowa_o_prace, data_od"));
    for (const char* day : PlanDayColumns)
        columns << QLatin1String(day);
    columns << QStringLiteral("uwagi");
    RunInTransaction(Connection(), [&] {
        id = SaveRow(PlanTable, p.Id, p.Version, columns,
                     [&](TDbQuery& Q) {
                         SetParamInt(Q, QStringLiteral("id_firma"), p.CompanyId);
                         SetParamInt(Q, QStringLiteral("id_umowa_wykonawca"), p.PersonId);
                         SetParamInt(Q, QStringLiteral("id_umowa_o_prace"), p.ContractId);
                         SetParamDate(Q, QStringLiteral("data_od"), p.DateFrom);
                         for (int d = 1; d <= 7; ++d)
                             SetParamCurrency(Q, QLatin1String(PlanDayColumns[d - 1]), ColumnHours(p.Hours[d]));
                         SetParamText(Q, QStringLiteral("uwagi"), p.Notes);
                     },
                     AUser);
        // The lessons come after SaveRow because a new plan gets its id only there, and lesson
        // rows point to it.
        SaveLessons(id, p.Lessons);
        RecalculatePersonCausedBy(*FPayroll, p.PersonId, 0);
    });
    if (!FindPlan(id, APlan))
        throw EPayrollError(TrRepoText("Nie odczytano zapisanego planu zajęć."));
}

void TTeacherRepository::DeletePlan(qint32 AId)
{
    RequireEmploymentRowDelete();
    TTeacherPlan p;
    if (!FindPlan(AId, p))
        return;
    FPayroll->RequireCompany(p.CompanyId);
    // The end is 0, so all months from the plan's start are tested: once it is gone, an earlier
    // plan or none takes over for the whole time.
    if (TEmploymentContract c; FPayroll->FindContract(p.ContractId, c))
        RequireOpenMonths(c, ContractTeachers(p.ContractId), p.DateFrom, 0);
    RunInTransaction(Connection(), [&] {
        // Lessons go first, as their foreign key would block deleting the plan. The table check
        // covers a database that has only the first schema step.
        if (TableExists(Connection(), LessonTable)) {
            TDbQuery q(Connection(), QStringLiteral("DELETE FROM nauczyciel_plan_lekcja WHERE id_nauczyciel_plan = :id"));
            SetParamInt(q, QStringLiteral("id"), AId);
            q.ExecSQL();
        }
        DeleteRow(PlanTable, AId);
        RecalculatePersonCausedBy(*FPayroll, p.PersonId, 0);
    });
}

// ---- days without classes ----------------------------------------------------------------------------------

void TTeacherRepository::SaveFreeDay(TTeacherFreeDay& ADay, const QString& AUser)
{
    RequireEmploymentRowSave(ADay.Id);
    TTeacherFreeDay d = ADay;
    d.DateFrom = DateOf(d.DateFrom);
    d.DateTo = DateOf(d.DateTo);
    d.Description = d.Description.trimmed();
    d.Notes = d.Notes.trimmed();
    FPayroll->RequireCompany(d.CompanyId);
    if (const QString error = ValidateTeacherFreeDay(d); !error.isEmpty())
        throw EPayrollError(error);
    TTeacherFreeDay previous;
    if (d.Id != 0 && (!FindFreeDay(d.Id, previous) || previous.CompanyId != d.CompanyId))
        throw EPayrollError(TrRepoText("Nie znaleziono dni bez zajęć - mogły zostać usunięte."));
    // The period to check joins the old and the new dates. Unlike in SaveTeacher, plain min and
    // max are enough, because both ends of a free period are required.
    TDateTime from = d.DateFrom;
    TDateTime to = d.DateTo;
    if (previous.Id != 0) {
        from = std::min(from, previous.DateFrom);
        to = std::max(to, previous.DateTo);
    }
    // Runs before the transaction because it may throw on a settled month. It uses the joined
    // period, so a teacher touched only by the old dates is also recalculated.
    const QList<qint32> persons = FreeDayPersons(d.CompanyId, from, to);

    qint32 id = 0;
    RunInTransaction(Connection(), [&] {
        id = SaveRow(FreeDayTable, d, FreeDayColumns, AUser);
        for (const qint32 person : persons)
            RecalculatePersonCausedBy(*FPayroll, person, 0);
    });
    if (!FindFreeDay(id, ADay))
        throw EPayrollError(TrRepoText("Nie odczytano zapisanych dni bez zajęć."));
}

void TTeacherRepository::DeleteFreeDay(qint32 AId)
{
    RequireEmploymentRowDelete();
    TTeacherFreeDay d;
    if (!FindFreeDay(AId, d))
        return;
    FPayroll->RequireCompany(d.CompanyId);
    // Called for both of its effects: it throws on a settled month and returns the persons whose
    // pay changes once these days count as teaching days again.
    const QList<qint32> persons = FreeDayPersons(d.CompanyId, d.DateFrom, d.DateTo);
    RunInTransaction(Connection(), [&] {
        DeleteRow(FreeDayTable, AId);
        for (const qint32 person : persons)
            RecalculatePersonCausedBy(*FPayroll, person, 0);
    });
}

// ---- realisation entries -----------------------------------------------------------------------------------

void TTeacherRepository::SaveEntry(TTeacherEntry& AEntry, const QString& AUser)
{
    RequireEmploymentRowSave(AEntry.Id);
    TTeacherEntry e = AEntry;
    e.Date = DateOf(e.Date);
    e.Description = e.Description.trimmed();
    // These two kinds carry no reason for lost hours. Clearing it keeps a value chosen before the
    // user switched the kind from being stored.
    if (e.Kind == TTeacherEntryKind::tekCorrection || e.Kind == TTeacherEntryKind::tekHolidayWork)
        e.Reason = TTeacherLostReason::tlrNone;
    const TEmploymentContract c = RequireContract(e.CompanyId, e.PersonId, e.ContractId);
    e.PersonId = c.PersonId;
    if (const QString error = ValidateTeacherEntry(e); !error.isEmpty())
        throw EPayrollError(error);
    // Has to come before the holiday check below, which uses the index of the active row without
    // testing it for -1.
    RequireTeacherOn(e.ContractId, e.Date);
    if (e.Kind == TTeacherEntryKind::tekHolidayWork) {
        // Holiday work needs a day inside a period of the holiday kind; a period of another kind,
        // such as a break, does not count. The range is the single day, so only periods covering
        // it are read.
        if (!IsTeacherHolidayDay(GetFreeDays(e.CompanyId, e.Date, e.Date), e.Date))
            throw EPayrollError(Format(TrRepoText("Dzień %s nie przypada w ferie - wpisz ferie na zakładce Dni bez zajęć (rodzaj „ferie”)."),
                                       DateToText(e.Date)));
        const TTeacherContracts rows = ContractTeachers(e.ContractId);
        if (!TeacherHasHolidayLeave(rows[FindActiveTeacherContract(rows, e.ContractId, e.Date)]))
            throw EPayrollError(TrRepoText("Pracę w czasie ferii (art. 64 ust. 2 KN) wpisuje się nauczycielowi szkoły z feriami - szkoła bez "
                                           "ferii i stanowiska kierownicze mają urlop 35 dni roboczych."));
    }
    TTeacherEntry previous;
    if (e.Id != 0 && (!FindEntry(e.Id, previous) || previous.CompanyId != e.CompanyId))
        throw EPayrollError(TrRepoText("Nie znaleziono wpisu realizacji - mógł zostać usunięty."));
    // Both the new day and, for an edit, the stored day must lie in open months. Without the
    // second check an entry could be moved out of a month that is already paid.
    RequireOpenMonths(c, ContractTeachers(c.Id), e.Date, e.Date);
    if (previous.Id != 0)
        RequireOpenDay(previous.ContractId, previous.Date);

    qint32 id = 0;
    RunInTransaction(Connection(), [&] {
        TTeacherEntry stored = e;
        stored.Hours = ColumnHours(e.Hours);
        id = SaveRow(EntryTable, stored, EntryColumns, AUser);
        RecalculatePersonCausedBy(*FPayroll, e.PersonId, 0);
        // If the entry moved to another person, the former one lost hours and needs a new
        // calculation too. The same person is not recalculated twice.
        if (previous.Id != 0 && previous.PersonId != e.PersonId)
            RecalculatePersonCausedBy(*FPayroll, previous.PersonId, 0);
    });
    if (!FindEntry(id, AEntry))
        throw EPayrollError(TrRepoText("Nie odczytano zapisanego wpisu realizacji."));
}

void TTeacherRepository::DeleteEntry(qint32 AId)
{
    RequireEmploymentRowDelete();
    TTeacherEntry e;
    if (!FindEntry(AId, e))
        return;
    FPayroll->RequireCompany(e.CompanyId);
    // An entry affects only the month of its own day, so a single day is tested, not an open range
    // as for a plan.
    RequireOpenDay(e.ContractId, e.Date);
    RunInTransaction(Connection(), [&] {
        DeleteRow(EntryTable, AId);
        RecalculatePersonCausedBy(*FPayroll, e.PersonId, 0);
    });
}

// ---- substitutions -----------------------------------------------------------------------------------------

void TTeacherRepository::SaveSubstitution(TTeacherSubstitution& ASubstitution, const QString& AUser)
{
    RequireEmploymentRowSave(ASubstitution.Id);
    TTeacherSubstitution s = ASubstitution;
    s.Date = DateOf(s.Date);
    s.AbsentName = s.AbsentName.trimmed();
    s.Description = s.Description.trimmed();
    const TEmploymentContract c = RequireContract(s.CompanyId, s.PersonId, s.ContractId);
    s.PersonId = c.PersonId;
    if (const QString error = ValidateTeacherSubstitution(s); !error.isEmpty())
        throw EPayrollError(error);
    // Comes after PersonId was taken from the contract; tested earlier, it would miss a caller who
    // left the person at 0.
    if (s.AbsentPersonId == s.PersonId)
        throw EPayrollError(TrRepoText("Nauczyciel nie może zastępować samego siebie."));
    RequireTeacherOn(s.ContractId, s.Date);
    TTeacherSubstitution previous;
    if (s.Id != 0 && (!FindSubstitution(s.Id, previous) || previous.CompanyId != s.CompanyId))
        throw EPayrollError(TrRepoText("Nie znaleziono zastępstwa - mogło zostać usunięte."));
    RequireOpenMonths(c, ContractTeachers(c.Id), s.Date, s.Date);
    if (previous.Id != 0)
        RequireOpenDay(previous.ContractId, previous.Date);

    // Decided once for both time columns, so they are stored either both as minutes or both as
    // NULL.
    const bool timed = TeacherSubstitutionHasTime(s);
    qint32 id = 0;
    RunInTransaction(Connection(), [&] {
        TTeacherSubstitution stored = s;
        stored.Hours = ColumnHours(s.Hours);
        // The map covers the base columns and the list adds those kept out of it. Names and binds
        // must match one to one: the four columns listed here are the ones bound by hand below.
        id = SaveRow(SubstitutionTable, s.Id, s.Version,
                     SubstitutionColumns.Names() + DbColumnList(QStringLiteral("od_minuty, do_minuty, zgoda_2cc, uwagi")),
                     [&](TDbQuery& Q) {
                         SubstitutionColumns.Bind(Q, stored);
                         if (timed) {
                             SetParamInt(Q, QStringLiteral("od_minuty"), s.StartMinute);
                             SetParamInt(Q, QStringLiteral("do_minuty"), s.EndMinute);
                         } else {
                             SetParamNull(Q, QStringLiteral("od_minuty"), TFieldType::Integer);
                             SetParamNull(Q, QStringLiteral("do_minuty"), TFieldType::Integer);
                         }
                         SetParamInt(Q, QStringLiteral("zgoda_2cc"), s.Consent ? 1 : 0);
                         SetParamText(Q, QStringLiteral("uwagi"), s.Description);
                     },
                     AUser);
        RecalculatePersonCausedBy(*FPayroll, s.PersonId, 0);
        // A substitution may move to another contract and so to another person, whose payroll then
        // has to lose the amount.
        if (previous.Id != 0 && previous.PersonId != s.PersonId)
            RecalculatePersonCausedBy(*FPayroll, previous.PersonId, 0);
    });
    if (!FindSubstitution(id, ASubstitution))
        throw EPayrollError(TrRepoText("Nie odczytano zapisanego zastępstwa."));
}

void TTeacherRepository::DeleteSubstitution(qint32 AId)
{
    RequireEmploymentRowDelete();
    TTeacherSubstitution s;
    if (!FindSubstitution(AId, s))
        return;
    FPayroll->RequireCompany(s.CompanyId);
    RequireOpenDay(s.ContractId, s.Date);
    RunInTransaction(Connection(), [&] {
        DeleteRow(SubstitutionTable, AId);
        RecalculatePersonCausedBy(*FPayroll, s.PersonId, 0);
    });
}

// ---- monthly settlement -----------------------------------------------------------------------------------

TTeacherMonthInput TTeacherRepository::MonthInput(const TEmploymentContract& AContract, int AYear, int AMonth)
{
    // Gathers all that ComputeTeacherMonth needs for one contract and month and computes no pay
    // itself. The same input serves the monthly view, the payroll components and the leave
    // averages, so a change here shows in all three.
    TTeacherMonthInput in;
    in.Year = AYear;
    in.Month = AMonth;
    in.ContractId = AContract.Id;
    in.PersonId = AContract.PersonId;
    in.ContractNumber = AContract.Number;
    in.ContractFrom = AContract.StartDate;
    in.ContractTo = AContract.EndDate;
    in.IndefiniteContract = AContract.Kind == TEmploymentKind::ekIndefinite;
    if (TContractPerson person; FPayroll->Persons().FindPerson(AContract.PersonId, person))
        in.PersonName = person.LastFirstName();
    const TDateTime monthStart = EncodeDate(AYear, AMonth, 1);
    const TDateTime monthEnd = LastOfMonthOf(monthStart);
    in.Teachers = ContractTeachers(AContract.Id);
    // The plan table stands for the others read here, as one schema step creates them all. Plans
    // are read without dates, because one that started in an earlier month may still be in force.
    if (TableExists(Connection(), PlanTable)) {
        in.Plans = GetPlans(AContract.CompanyId, AContract.Id);
        in.FreeDays = GetFreeDays(AContract.CompanyId, monthStart, monthEnd);
        in.Entries = GetEntries(AContract.CompanyId, monthStart, monthEnd, AContract.Id);
        in.Substitutions = GetSubstitutions(AContract.CompanyId, monthStart, monthEnd, AContract.Id);
    }
    // The absences are asked for with 0, 0 instead of the month's bounds: a health leave has to be
    // seen with its full length, while the day list is cut to the month further down.
    for (const TAbsence& a : FPayroll->GetAbsences(AContract.CompanyId, AContract.PersonId, 0, 0)) {
        const TDateTime from = DateOf(a.DateFrom);
        const TDateTime to = DateOf(a.DateTo);
        // Leaves of 1-31 March and 1-30 April become one period, as 31 March is not before 1 April
        // minus a day. Only the last period in the list is compared, so joining depends on the
        // absences arriving with the earlier one first; the sort after the loop orders the periods
        // but does not join them.
        if (a.Kind == TAbsenceKind::akHealthLeave) {
            // A leave continued day to day is one period.
            if (!in.HealthLeaves.isEmpty() && in.HealthLeaves.last().DateTo >= from - 1 && in.HealthLeaves.last().DateFrom <= from)
                in.HealthLeaves.last().DateTo = std::max(in.HealthLeaves.last().DateTo, to);
            else
                in.HealthLeaves << TTeacherHealthLeave{from, to};
        }
        // Adds one record for each day inside the month. An absence wholly outside it starts after
        // its own cut end, so the loop does not run. The flag is false only for an unexcused
        // absence.
        for (TDateTime day = std::max(from, monthStart); day <= std::min(to, monthEnd); day += 1)
            in.Absences << TTeacherAbsenceDay{day, a.Kind != TAbsenceKind::akUnexcused, AbsenceKindText(a.Kind), a.Kind};
    }
    std::stable_sort(in.HealthLeaves.begin(), in.HealthLeaves.end(),
                     [](const TTeacherHealthLeave& A, const TTeacherHealthLeave& B) { return A.DateFrom < B.DateFrom; });
    // The terms are taken on the last day of the month, kept inside the contract. For June and a
    // contract ending on the 20th it is 20 June; for a month before the contract starts it is the
    // start day. The start is applied last, so it wins over the other two.
    TDateTime termsDay = monthEnd;
    if (AContract.EndDate != 0 && DateOf(AContract.EndDate) < termsDay)
        termsDay = DateOf(AContract.EndDate);
    if (DateOf(AContract.StartDate) > termsDay)
        termsDay = DateOf(AContract.StartDate);
    const TEmploymentTerms terms = FPayroll->TermsOn(AContract, termsDay);
    in.WorkTimeFraction = terms.WorkTimeFraction();
    in.Salary = TeacherFullTimeSalary(terms);
    if (TableExists(Connection(), QStringLiteral("pracownik_zgoda"))) {
        // The person's data is loaded once and kept by value in the function object, so it can be
        // called for many days and stays valid after this method returns.
        in.Consent = [data = TParentalRightsRepository(FPayroll).PersonData(AContract.PersonId)](TDateTime ADay) {
            return data.ExtraHoursConsentWarning(ADay);
        };
    }
    return in;
}

TTeacherMonth TTeacherRepository::Month(qint32 AContractId, int AYear, int AMonth)
{
    TEmploymentContract c;
    if (!FPayroll->FindContract(AContractId, c))
        return {};
    return ComputeTeacherMonth(MonthInput(c, AYear, AMonth));
}

TTeacherMonths TTeacherRepository::CompanyMonth(qint32 ACompanyId, int AYear, int AMonth)
{
    const TDateTime monthStart = EncodeDate(AYear, AMonth, 1);
    const TDateTime monthEnd = LastOfMonthOf(monthStart);
    QList<qint32> contracts;
    // A contract whose conditions change within the month has two rows but is settled once, so its
    // id is taken only the first time.
    for (const TTeacherContract& row : GetTeachers(ACompanyId, 0))
        if (TeacherContractOverlaps(row, monthStart, monthEnd) && !contracts.contains(row.ContractId))
            contracts << row.ContractId;
    TTeacherMonths months;
    for (const qint32 contract : contracts)
        if (const TTeacherMonth m = Month(contract, AYear, AMonth); m.HasTeacher)
            AddTeacherMonth(months, m);
    // The contracts were collected in the order of GetTeachers; the result is sorted again by the
    // name and contract of the computed months.
    std::stable_sort(months.begin(), months.end(), [](const TTeacherMonth& A, const TTeacherMonth& B) {
        if (int order = 0; PersonNameOrder(A.PersonName, B.PersonName, order))
            return order < 0;
        return A.ContractId < B.ContractId;
    });
    return months;
}

TPayComponents TTeacherRepository::PayrollComponents(const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain)
{
    TPayComponents result;
    // Only the item marked as main gets the teacher's components, so a second item does not pay
    // the same hours again. An item without a year or month has no month to settle.
    if (!AMain || AItem.Year == 0 || AItem.Month == 0)
        return result;
    const TTeacherContracts rows = ContractTeachers(AContract.Id);
    if (rows.isEmpty())
        return result;
    const TDateTime paid = EncodeDate(AItem.Year, AItem.Month, 1);
    // The month before first, then the item's own month.
    for (int back = 1; back >= 0; --back) {
        const TDateTime worked = MonthsBack(paid, back);
        // The April list pays March if March has offset 1, and April if April has offset 0. After
        // a change from "next month" to "same month" in April it pays both; after the opposite
        // change it pays neither, as March was paid in March and April waits for May. So each
        // month is paid exactly once.
        if (PayMonthOffsetIn(rows, worked) != back)
            continue;
        const QDate w = ToQDate(worked);
        const TTeacherMonth m = ComputeTeacherMonth(MonthInput(AContract, w.year(), w.month()));
        // A component is added only for an amount above zero, so a month with no extra hours
        // leaves no empty line on the payroll.
        if (m.ExtraAmount > Currency()) {
            TPayComponent c = NewPayComponent(TPayComponentKind::pckTeacherExtraHours, m.ExtraAmount);
            c.Name = TeacherExtraHoursComponentText(m);
            c.SourceId = m.Teacher.Id;
            result << c;
        }
        if (m.SubstitutionAmount > Currency()) {
            TPayComponent c = NewPayComponent(TPayComponentKind::pckTeacherSubstitution, m.SubstitutionAmount);
            c.Name = TeacherSubstitutionComponentText(m);
            c.SourceId = m.Teacher.Id;
            result << c;
        }
    }
    return result;
}

TPayComponents TTeacherRepository::PayrollComponentsProvider(TPayrollRepository& APayroll, const TPayrollItem& AItem,
                                                             const TEmploymentContract& AContract, bool AMain)
{
    // This runs for payroll items of all contracts, so it leaves early for other items and for a
    // database without teacher tables, before any store is created.
    if (!AMain || !TableExists(APayroll.Connection(), TeacherTable))
        return {};
    return TTeacherRepository(&APayroll).PayrollComponents(AItem, AContract, AMain);
}

// ---- holiday leave ----------------------------------------------------------------------------------------

TTeacherFreeDays TTeacherRepository::GetHolidays(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo)
{
    return TeacherHolidaysOnly(GetFreeDays(ACompanyId, AFrom, ATo));
}

TTeacherHolidayInput TTeacherRepository::HolidayInput(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    // The null list tells HolidayInputOf to read the entries itself.
    return HolidayInputOf(ACompanyId, APersonId, AFrom, ATo, nullptr);
}

// Builds the input for one person and a span of days. AEntries is an optional list of the
// company's entries, borrowed for this call only; HolidayPreview passes it so that the same query
// does not run for every teacher. Such a list has to cover the whole span, or work days would be
// missed.
TTeacherHolidayInput TTeacherRepository::HolidayInputOf(qint32 ACompanyId, qint32 APersonId, TDateTime AFrom, TDateTime ATo,
                                                        const TTeacherEntries* AEntries)
{
    TTeacherHolidayInput in;
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    if (!TableExists(Connection(), TeacherTable))
        return in;
    in.Holidays = GetHolidays(ACompanyId, from, to);
    for (const TTeacherContract& row : PersonTeachers(APersonId)) {
        TEmploymentContract c;
        if (row.CompanyId != ACompanyId || !TeacherHasHolidayLeave(row) || !FPayroll->FindContract(row.ContractId, c))
            continue;
        // The eligible time is where the teacher row and the contract overlap. An open row from 1
        // September on a contract from 1 September to 30 June gives 1 September to 30 June. If
        // both are open, the end stays 0.
        const TDateTime start = std::max(DateOf(row.DateFrom), DateOf(c.StartDate));
        TDateTime end = DateOf(row.DateTo);
        if (c.EndDate != 0 && (end == 0 || end > DateOf(c.EndDate)))
            end = DateOf(c.EndDate);
        // A row that lies wholly outside its contract would give an end before its start and is
        // dropped. An end of 0 is open, not early, so it is tested first.
        if (end == 0 || end >= start)
            in.Eligible << TTeacherPeriod{start, end};
    }
    for (const TAbsence& a : FPayroll->GetAbsences(ACompanyId, APersonId, from, to))
        for (TDateTime day = std::max(DateOf(a.DateFrom), from); day <= std::min(DateOf(a.DateTo), to); day += 1)
            in.Absences << TTeacherAbsenceDay{day, a.Kind != TAbsenceKind::akUnexcused, AbsenceKindText(a.Kind), a.Kind};
    // The entries are those of all teachers in the company; the person's own work days are picked
    // out here.
    in.WorkDays = TeacherHolidayWorkDates(AEntries ? *AEntries : GetEntries(ACompanyId, from, to, 0), APersonId, from, to);
    // Months are numbered through the years as Year * 12 + Month - 1: December 2025 is 24311 and
    // January 2026 is 24312, so neighbouring months differ by one across the new year. Several
    // approved items of one month are recorded once.
    for (const TPayrollItem& item : FPayroll->GetPersonItems(APersonId))
        if (item.PayrollStatus == TPayrollStatus::prsApproved && !in.ApprovedMonths.contains(item.Year * 12 + item.Month - 1))
            in.ApprovedMonths << item.Year * 12 + item.Month - 1;
    return in;
}

TTeacherHolidayYear TTeacherRepository::HolidayYear(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    // The whole calendar year is loaded, because the yearly totals would be too low if built from
    // a shorter span.
    return TeacherHolidayYearOf(HolidayInput(ACompanyId, APersonId, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31)), AYear);
}

TTeacherHolidayRows TTeacherRepository::HolidayPreview(qint32 ACompanyId, qint32 AFreeDayId)
{
    TTeacherHolidayRows rows;
    TTeacherFreeDay holidays;
    // A missing row, another company's or one of another kind gives an empty preview.
    // ApplyHolidayLeave treats the same cases as errors.
    if (!FindFreeDay(AFreeDayId, holidays) || holidays.CompanyId != ACompanyId || holidays.Kind != TTeacherFreeDayKind::fdkHolidays)
        return rows;
    // The span is widened to full calendar years, because each row shows the yearly totals beside
    // the holidays themselves. Holidays running over the new year load both years.
    const TDateTime spanFrom = EncodeDate(ToQDate(holidays.DateFrom).year(), 1, 1);
    const TDateTime spanTo = EncodeDate(ToQDate(holidays.DateTo).year(), 12, 31);
    // The company's entries once, not once a teacher.
    const TTeacherEntries entries = GetEntries(ACompanyId, spanFrom, spanTo, 0);
    for (const TTeacherContract& t : GetTeachers(ACompanyId, 0)) {
        if (!TeacherHasHolidayLeave(t) || !TeacherContractOverlaps(t, holidays.DateFrom, holidays.DateTo))
            continue;
        // The preview has one row for each person. A second contract or a second set of conditions
        // only adds its contract number, since the input already covers all the person's rows in
        // this company.
        if (const int at = IndexOfTeacherHolidayRow(rows, t.PersonId); at >= 0) {
            // The list is split before the search so that whole numbers are compared: "12" is not
            // taken as present just because "112" is.
            if (!rows[at].ContractNumbers.split(QStringLiteral(", ")).contains(t.ContractNumber))
                rows[at].ContractNumbers += QStringLiteral(", ") + t.ContractNumber;
            continue;
        }
        const TTeacherHolidayInput in = HolidayInputOf(ACompanyId, t.PersonId, spanFrom, spanTo, &entries);
        TTeacherHolidayRow row;
        row.PersonId = t.PersonId;
        row.PersonName = t.PersonName;
        row.ContractNumbers = t.ContractNumber;
        row.Period = TeacherHolidayPeriodOf(in, holidays.DateFrom, holidays.DateTo);
        // For holidays that run over the new year the totals are those of the year in which they
        // start.
        row.Year = TeacherHolidayYearOf(in, ToQDate(holidays.DateFrom).year());
        AddTeacherHolidayRow(rows, row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TTeacherHolidayRow& A, const TTeacherHolidayRow& B) {
        if (int order = 0; PersonNameOrder(A.PersonName, B.PersonName, order))
            return order < 0;
        return A.PersonId < B.PersonId;
    });
    return rows;
}

TTeacherHolidayApply TTeacherRepository::ApplyHolidayLeave(qint32 ACompanyId, qint32 AFreeDayId, const QString& AUser)
{
    RequireEmploymentRowSave(0);
    TTeacherFreeDay holidays;
    if (!FindFreeDay(AFreeDayId, holidays) || holidays.CompanyId != ACompanyId)
        throw EPayrollError(TrRepoText("Nie znaleziono ferii - mogły zostać usunięte."));
    if (holidays.Kind != TTeacherFreeDayKind::fdkHolidays)
        throw EPayrollError(TrRepoText("Urlop wpisuje się tylko w ferie (rodzaj dni bez zajęć „ferie”) - przerwy świąteczne i dni wolne od zajęć "
                                       "nie są feriami (art. 64 ust. 1 KN)."));
    const QString note = (TrRepoText("Urlop w czasie ferii (art. 64 ust. 1 KN): ") + TeacherFreeDayText(holidays)).left(500);
    TTeacherHolidayApply result;
    // The free ranges come from the preview, computed for all teachers before the first absence is
    // saved. There is no common transaction: each range is saved by itself, and those already
    // saved stay when a later one fails.
    for (const TTeacherHolidayRow& row : HolidayPreview(ACompanyId, AFreeDayId)) {
        bool saved = false;
        for (const TTeacherPeriod& range : row.Period.Ranges) {
            TAbsence absence = NewAbsence(ACompanyId, row.PersonId, TAbsenceKind::akLeave, range.DateFrom, range.DateTo);
            absence.Notes = note;
            try {
                FPayroll->SaveAbsence(absence, AUser);
            } catch (const EPayrollError& e) {
                // One teacher's closed month or exhausted leave must not stop the school's leave.
                result.Errors << Format(QStringLiteral("%s (%s - %s): %s"), row.PersonName, DateToText(range.DateFrom), DateToText(range.DateTo),
                                        e.Message());
                // Skips only this range; the teacher's other ranges are still tried. Exceptions
                // other than EPayrollError are not caught and end the whole run.
                continue;
            }
            saved = true;
            ++result.Absences;
            result.Days += TeacherPeriodDays(range);
        }
        // A teacher counts once however many ranges were saved, and not at all if each of them
        // failed.
        if (saved)
            ++result.Persons;
    }
    return result;
}

QString TTeacherRepository::HolidayWorkWarning(qint32 ACompanyId, qint32 APersonId, int AYear)
{
    const TTeacherHolidayYear year = HolidayYear(ACompanyId, APersonId, AYear);
    // Being exactly at the limit gives no warning, only going above it does. The text is the first
    // of the year's warnings, so their order in TeacherHolidayYearOf matters here.
    return year.WorkDays > TeacherHolidayWorkDaysLimit && !year.Warnings.isEmpty() ? year.Warnings.first() : QString();
}

// ---- leave pay --------------------------------------------------------------------------------------------

TTeacherContracts TTeacherRepository::PersonTeachers(qint32 APersonId)
{
    // Takes the person's rows from all contracts and all companies. Callers narrow them:
    // HolidayInputOf compares the company, and the leave rules search by contract or by day.
    TTeacherContracts rows;
    if (!TableExists(Connection(), TeacherTable))
        return rows;
    SelectRows(TeacherTable, QStringLiteral("t.id_umowa_wykonawca = :id_umowa_wykonawca"), {{QStringLiteral("id_umowa_wykonawca"), APersonId}},
               [&](const TDbRow& R) { rows << ReadTeacher(R); });
    return rows;
}

// Settles again each month of the school year before the month of ADate and collects its hours.
// With a school year starting on 1 September, a leave on 10 February uses September to January.
// Each month costs a full MonthInput with its queries, so callers with many days should keep the
// result, as TeacherLeavePay does.
TTeacherLeaveAverages TTeacherRepository::LeaveAverages(qint32 AContractId, TDateTime ADate)
{
    TEmploymentContract c;
    if (!FPayroll->FindContract(AContractId, c))
        return {};
    const TDateTime ownMonth = FirstOfMonthOf(ADate);
    QList<Currency> hours;
    QList<int> months;
    for (TDateTime month = SchoolYearStart(ADate); month < ownMonth; month = MonthsBack(month, -1)) {
        const QDate m = ToQDate(month);
        // A month without teacher data is left out altogether, but a month with it and no extra
        // hours goes in as zero.
        if (const TTeacherMonth settled = ComputeTeacherMonth(MonthInput(c, m.year(), m.month())); settled.HasTeacher) {
            hours << settled.ExtraHours + settled.SubstitutionHours;
            months << m.year() * 12 + m.month() - 1;
        }
    }
    // A leave in the first month of the school year, or a contract with no teacher data before it,
    // has nothing to average and gets empty averages.
    if (months.isEmpty())
        return {};
    Currency other;
    for (const TPayrollItem& item : FPayroll->GetPersonItems(c.PersonId)) {
        // The other variable pay comes only from approved payrolls of this contract, and only for
        // the months that were counted above. Items are matched by their own year and month, using
        // the same month number.
        if (item.ContractId != c.Id || item.PayrollStatus != TPayrollStatus::prsApproved || !months.contains(item.Year * 12 + item.Month - 1))
            continue;
        for (const TPayComponent& pc : item.Components)
            if (pc.Kind == TPayComponentKind::pckOvertime || pc.Kind == TPayComponentKind::pckNightWork)
                other += pc.Amount;
    }
    const QDate own = ToQDate(ownMonth);
    // The rate is that of the month in which the leave falls, not of the months averaged.
    const Currency rate = ComputeTeacherMonth(MonthInput(c, own.year(), own.month())).HourRate;
    return MakeTeacherLeaveAverages(hours, rate, other);
}

Currency TTeacherRepository::LeaveVariablePay(qint32 AContractId, TDateTime ADate)
{
    // Returns only the part for hours. The overtime and night work gathered by LeaveAverages are
    // not in it; the leave rules take them in through TeacherLeaveAveragesTotal.
    return LeaveAverages(AContractId, ADate).HoursPay;
}

// ---- warnings ----------------------------------------------------------------------------------------------

QString TTeacherRepository::SubstitutionWarning(const TTeacherSubstitution& ASubstitution)
{
    const TTeacherSubstitution& s = ASubstitution;
    // An empty text means no warning. There is nothing to compare when the substitution has no
    // time, and none is wanted when it is within the normal pay or the teacher has consented. It
    // works on the record itself, so it can be asked before saving.
    if (!TeacherSubstitutionHasTime(s) || s.WithinPay || s.Consent || s.ContractId == 0 || !TableExists(Connection(), PlanTable))
        return {};
    const TTeacherPlans plans = GetPlans(s.CompanyId, s.ContractId);
    const int at = FindTeacherPlanInForce(plans, s.ContractId, s.Date);
    if (at < 0)
        return {};
    // A public holiday goes before a free period. The note tells the conflict test that the plan's
    // lessons may not take place on that day.
    const QString note =
        IsPublicHoliday(DateOf(s.Date)) ? TrRepoText("święto") : TeacherFreeDayNote(GetFreeDays(s.CompanyId, s.Date, s.Date), s.Date);
    return TeacherSubstitutionConflict(plans[at], s, note);
}

QString TTeacherRepository::ExtraHoursConsentWarning(qint32 APersonId, TDateTime ADate)
{
    // The table of consents comes from the schema of the parental rights and can be missing here;
    // no warning is given then.
    if (!TableExists(Connection(), QStringLiteral("pracownik_zgoda")))
        return {};
    return TParentalRightsRepository(FPayroll).ExtraHoursConsentWarning(APersonId, ADate);
}

QString TTeacherRepository::PersonUsage(TDbConnection& AConnection, qint32 APersonId)
{
    // Lists the module's tables that have a person column, so that a person in use can be reported
    // with the kind of data found. Days without classes are not listed because they name no
    // person. A new table with a person has to be added here.
    return PersonUsageText(AConnection, APersonId, "dane nauczyciela",
                           {{TeacherTable, "wymiar zajęć"},
                            {PlanTable, "plan zajęć"},
                            {EntryTable, "realizacja godzin"},
                            {SubstitutionTable, "doraźne zastępstwa"}});
}

// ---- module ------------------------------------------------------------------------------------------------

namespace {

// The same key registers and removes the hooks. Changing it in only one place would leave them
// installed after the module is unregistered.
const QString TeacherHookKey = QStringLiteral("Nauczyciele");

void InstallTeacherHooks()
{
    TCivilContractRepository::RegisterPersonUsageCheck(TeacherHookKey, &TTeacherRepository::PersonUsage);
    TPayrollRepository::RegisterComponentProvider(TeacherHookKey, &TTeacherRepository::PayrollComponentsProvider);
    // Registers the three leave rules together. From here on the payroll can reach
    // uTeacherLeaveRules without including it.
    TPayrollRepository::RegisterLeaveRules(&TeacherLeaveContract, &TeacherLeavePay, &TeacherLeaveEquivalent);
}

void RemoveTeacherHooks()
{
    TCivilContractRepository::UnregisterPersonUsageCheck(TeacherHookKey);
    TPayrollRepository::UnregisterComponentProvider(TeacherHookKey);
    // Passing empty functions takes the rules out again, as they are held without a key, unlike
    // the two hooks above.
    TPayrollRepository::RegisterLeaveRules({}, {}, {});
}

// The object is created on first use, so it does not depend on the order in which static objects
// of different source files are built. All three public functions share this one registration.
TDbModuleRegistration& TeacherModule()
{
    static TDbModuleRegistration m(AddTeacherSteps, InstallTeacherHooks, RemoveTeacherHooks);
    return m;
}

} // namespace

void RegisterTeacherMigrations()
{
    TeacherModule().RegisterMigrations();
}

void RegisterTeacherModule()
{
    TeacherModule().Register();
}

void UnregisterTeacherModule()
{
    TeacherModule().Unregister();
}
