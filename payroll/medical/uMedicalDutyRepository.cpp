/*
 * Keeps a company's duty pay settings, duty and standby entries, medical norm periods and opt-out
 * consents in four tables, and turns them into pay components, night hours, daily norms and
 * working-time violations. Saves check a trimmed copy of the record before a transaction opens,
 * write the row and, where pay depends on it, recalculate the person in that same transaction.
 * Reads go through shared column maps and are sorted in memory. The payroll code reaches this data
 * through static provider functions installed as hooks; these first test that the table exists, so
 * payroll also works on a database whose migration has not run.
 */
#include "payroll/medical/uMedicalDutyRepository.h"

#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/model/uParentalRights.h"
#include "payroll/model/uPayrollCalendar.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/storage/uPayrollModuleRows.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollSchema.h"
#include "payroll/storage/uPayrollStoreInternal.h"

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
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// The Polish messages are narrow literals, so they must pass through fromUtf8 to keep their
// diacritics.
QString MrText(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Constraint and index names are built from these names, while several SQL texts below spell the
// table names out in full. A renamed constant therefore needs those texts changed too, and a
// migration for databases that already hold the tables.
const QString SettingsTable = QStringLiteral("dyzur_ustawienia");
const QString NormTable = QStringLiteral("pracownik_medyczny");
const QString DutyTable = QStringLiteral("dyzur_medyczny");
const QString OptOutTable = QStringLiteral("dyzur_zgoda_opt_out");

// Pay is worked out by whole months, so a change on 17 May has to recalculate from 1 May; the save
// and delete methods pass their dates through here first.
TDateTime FirstOfMonth(TDateTime ADate)
{
    const QDate d = ToQDate(ADate);
    return EncodeDate(d.year(), d.month(), 1);
}

// Minutes since day 0 of the entry's start, so entries of neighbouring days compare exactly.
qint64 StartMinuteOf(const TMedicalDuty& ADuty)
{
    // Whole minutes avoid the rounding of fractional days. Day 45000 with a start at 20:00 gives
    // 45000 * 1440 + 1200 = 64801200, and midnight four hours later is 64801440, the first minute
    // of day 45001.
    return qint64(std::lround(DateOf(ADuty.Date))) * 1440 + ADuty.StartMinute;
}

// Returns true when the names alone settle the order, with the sign in AOrder. On false the names
// are equal to the comparison and the caller goes on to its next sort key.
bool ByName(const QString& A, const QString& B, int& AOrder)
{
    AOrder = PolishCompare(A, B, true, false);
    return AOrder != 0;
}

// One map serves both reading and saving, so a column added here needs a migration step as well.
// PersonName has no entry because it is not a column of this table. ContractId 0 is kept as null,
// which means the contract is looked up by date each time it is needed.
const TDbColumnMap<TMedicalDuty> DutyColumns = TDbColumnMap<TMedicalDuty>()
                                                   .Int("id_firma", &TMedicalDuty::CompanyId)
                                                   .Int("id_umowa_wykonawca", &TMedicalDuty::PersonId)
                                                   .Coded("rodzaj", &TMedicalDuty::Kind, MedicalDutyKindToDb, MedicalDutyKindFromDb)
                                                   .IntOrNull("id_umowa_o_prace", &TMedicalDuty::ContractId)
                                                   .Day("data", &TMedicalDuty::Date)
                                                   .Int("minuta_od", &TMedicalDuty::StartMinute)
                                                   .Int("minuta_do", &TMedicalDuty::EndMinute)
                                                   .Text("miejsce", &TMedicalDuty::Place)
                                                   .Text("uwagi", &TMedicalDuty::Notes);

// Unlike a duty, a norm period must name its contract, so the contract is a plain Int over a NOT
// NULL column. A DateTo of 0 corresponds to an empty data_do, which DailyNormProvider tests with
// IS NULL.
const TDbColumnMap<TMedicalEmployee> NormColumns = TDbColumnMap<TMedicalEmployee>()
                                                       .Int("id_firma", &TMedicalEmployee::CompanyId)
                                                       .Int("id_umowa_wykonawca", &TMedicalEmployee::PersonId)
                                                       .Int("id_umowa_o_prace", &TMedicalEmployee::ContractId)
                                                       .Day("data_od", &TMedicalEmployee::DateFrom)
                                                       .Day("data_do", &TMedicalEmployee::DateTo)
                                                       .Int("norma_dobowa", &TMedicalEmployee::DailyMinutes)
                                                       .Int("norma_tygodniowa", &TMedicalEmployee::WeeklyMinutes)
                                                       .Text("uwagi", &TMedicalEmployee::Notes);

// The end, signing and revocation dates may be empty in the table; only data_od is required.
const TDbColumnMap<TMedicalOptOut> OptOutColumns = TDbColumnMap<TMedicalOptOut>()
                                                       .Int("id_firma", &TMedicalOptOut::CompanyId)
                                                       .Int("id_umowa_wykonawca", &TMedicalOptOut::PersonId)
                                                       .Day("data_od", &TMedicalOptOut::DateFrom)
                                                       .Day("data_do", &TMedicalOptOut::DateTo)
                                                       .Day("data_podpisania", &TMedicalOptOut::SignedOn)
                                                       .Day("data_cofniecia", &TMedicalOptOut::RevokedOn)
                                                       .Text("uwagi", &TMedicalOptOut::Notes);

// noc_od and noc_do are written as the HR settings give them and never read: the night follows those settings.
const TDbColumnMap<TMedicalDutySettings> SettingsColumns =
    TDbColumnMap<TMedicalDutySettings>()
        .Int("id_firma", &TMedicalDutySettings::CompanyId)
        .Coded("sposob", &TMedicalDutySettings::Method, MedicalPayMethodToDb, MedicalPayMethodFromDb)
        .Int("procent_dzien", &TMedicalDutySettings::DayPercent)
        .Int("procent_wyzszy", &TMedicalDutySettings::HigherPercent)
        .Money("stawka_dzien", &TMedicalDutySettings::DayRate)
        .Money("stawka_wyzsza", &TMedicalDutySettings::HigherRate)
        .Int("doba_swiateczna_od", &TMedicalDutySettings::HolidayStart)
        .Int("limit_opt_out", &TMedicalDutySettings::OptOutWeeklyMinutes)
        .Int("procent_gotowosc", &TMedicalDutySettings::StandbyPercent)
        .Money("stawka_gotowosc", &TMedicalDutySettings::StandbyRate)
        .Text("uwagi", &TMedicalDutySettings::Notes);

// The three readers are plain functions because FindRow takes a function pointer; the list methods
// call the same ones, so a row found by id and a row in a list are filled alike.
TMedicalDuty ReadDuty(const TDbRow& R)
{
    return PayrollReadJoinedRow(R, DutyColumns);
}

TMedicalEmployee ReadEmployee(const TDbRow& R)
{
    return PayrollReadJoinedRow(R, NormColumns);
}

TMedicalOptOut ReadOptOut(const TDbRow& R)
{
    return PayrollReadJoinedRow(R, OptOutColumns);
}

// By person name, the latest period first, then id.
template <class T>
void SortPeriods(QList<T>& AList)
{
    std::stable_sort(AList.begin(), AList.end(), [](const T& A, const T& B) {
        if (int order = 0; ByName(A.PersonName, B.PersonName, order))
            return order < 0;
        // MedicalNormOn hands this list to FindMedicalNorm, which takes the first active period,
        // so on a shared day the later start would win. SaveMedicalEmployee refuses overlapping
        // periods of one contract, which leaves at most one match among rows saved through it.
        if (A.DateFrom != B.DateFrom)
            return A.DateFrom > B.DateFrom;
        return A.Id < B.Id;
    });
}

} // namespace

// ---- schema ------------------------------------------------------------------------------------------------

namespace {

// Step 31 alters the tables that step 30 creates, so their order matters. Columns added by step 31
// must stay out of CreateMedicalDutyTables, or a database that runs both steps would fail on a
// duplicate column.
void AddMedicalDutySteps()
{
    AddPayrollMigrationStep(30, "dyżury medyczne (ustawienia, norma pracownika medycznego, dyżury, zgody opt-out)", CreateMedicalDutyTables);
    AddPayrollMigrationStep(31, "gotowość do udzielania świadczeń (rodzaj wpisu grafiku dyżurów, wynagrodzenie)", AddMedicalStandby);
}

} // namespace

// Creates the schema as of step 30. Later changes belong in steps of their own, since a database
// past this step does not run it again.
void CreateMedicalDutyTables(TDbConnection& C)
{
    const QString I = DbIntegerType(C);
    const QString S = DbSmallIntType(C);
    const QString D = DbDateTimeType(C);
    const QString M = QStringLiteral("DECIMAL(18,2)");
    // Column texts are joined by plain concatenation, so this optional column can end each of the
    // four lists, just as the company and person columns below open three of them.
    const QString notes = DbColumn(QStringLiteral("uwagi"), DbVarCharType(C, 500), false);
    const QString lead = DbColumn(QStringLiteral("id_firma"), I, true) + DbColumn(QStringLiteral("id_umowa_wykonawca"), I, true);
    const auto keys = [](const QString& ATable, const QString& AName) {
        return QStringList{Format(QStringLiteral("CONSTRAINT fk_%s_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"), AName),
                           Format(QStringLiteral("CONSTRAINT fk_%s_osoba FOREIGN KEY (id_umowa_wykonawca) REFERENCES umowa_wykonawca (id)"), ATable)};
    };

    // The unique constraint allows one settings row per company, which GetSettings relies on when
    // it reads just the first row. The check on sposob matches the stored codes, ordinal + 1 of a
    // two-value enum, so a third pay method needs a migration. The night defaults 1320 and 360 are
    // 22:00 and 6:00.
    C.ExecSQL(DbCreateTable(C, SettingsTable,
                            DbColumn(QStringLiteral("id_firma"), I, true) + DbColumn(QStringLiteral("sposob"), S, true, QStringLiteral("1"))
                                + DbColumn(QStringLiteral("procent_dzien"), I, true, QStringLiteral("50"))
                                + DbColumn(QStringLiteral("procent_wyzszy"), I, true, QStringLiteral("100"))
                                + DbColumn(QStringLiteral("stawka_dzien"), M, true, QStringLiteral("0"))
                                + DbColumn(QStringLiteral("stawka_wyzsza"), M, true, QStringLiteral("0"))
                                + DbColumn(QStringLiteral("noc_od"), I, true, QStringLiteral("1320"))
                                + DbColumn(QStringLiteral("noc_do"), I, true, QStringLiteral("360"))
                                + DbColumn(QStringLiteral("doba_swiateczna_od"), I, true, QStringLiteral("360"))
                                + DbColumn(QStringLiteral("limit_opt_out"), I, true, QStringLiteral("0")) + notes,
                            true,
                            {QStringLiteral("CONSTRAINT fk_dyzur_ustawienia_firma FOREIGN KEY (id_firma) REFERENCES firma (id)"),
                             QStringLiteral("CONSTRAINT uq_dyzur_ustawienia_firma UNIQUE (id_firma)"),
                             QStringLiteral("CONSTRAINT ck_dyzur_ustawienia_sposob CHECK (sposob BETWEEN 1 AND 2)")}));
    // The default norm is 455 minutes a day, that is 7 h 35 min, and 5 * 455 = 2275 minutes a
    // week, that is 37 h 55 min.
    C.ExecSQL(DbCreateTable(C, NormTable,
                            lead + DbColumn(QStringLiteral("id_umowa_o_prace"), I, true) + DbColumn(QStringLiteral("data_od"), D, true)
                                + DbColumn(QStringLiteral("data_do"), D, false)
                                + DbColumn(QStringLiteral("norma_dobowa"), I, true, QStringLiteral("455"))
                                + DbColumn(QStringLiteral("norma_tygodniowa"), I, true, QStringLiteral("2275")) + notes,
                            true, keys(NormTable, NormTable)));
    QStringList dutyConstraints = keys(DutyTable, DutyTable);
    // Both ends stay within 0..1439, so an end at midnight is stored as 0 and not as 1440. A duty
    // from 16:00 to midnight is 960 and 0; as the end is not later than the start, it falls on the
    // next day and the length is 1440 - 960 = 480 minutes.
    dutyConstraints << QStringLiteral("CONSTRAINT ck_dyzur_medyczny_minuty CHECK (minuta_od BETWEEN 0 AND 1439 AND minuta_do BETWEEN 0 AND 1439)");
    C.ExecSQL(DbCreateTable(C, DutyTable,
                            lead + DbColumn(QStringLiteral("id_umowa_o_prace"), I, false) + DbColumn(QStringLiteral("data"), D, true)
                                + DbColumn(QStringLiteral("minuta_od"), I, true) + DbColumn(QStringLiteral("minuta_do"), I, true)
                                + DbColumn(QStringLiteral("miejsce"), DbVarCharType(C, 200), false) + notes,
                            true, dutyConstraints));
    C.ExecSQL(DbCreateTable(C, OptOutTable,
                            lead + DbColumn(QStringLiteral("data_od"), D, true) + DbColumn(QStringLiteral("data_do"), D, false)
                                + DbColumn(QStringLiteral("data_podpisania"), D, false) + DbColumn(QStringLiteral("data_cofniecia"), D, false) + notes,
                            true, keys(OptOutTable, OptOutTable)));
    for (const QString& table : {NormTable, DutyTable, OptOutTable})
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_%1_osoba ON %1 (id_umowa_wykonawca)").arg(table));
    // Matches the way GetDuties filters: one company and a range of days.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_dyzur_medyczny_data ON dyzur_medyczny (id_firma, data)"));
}

// The defaults give existing rows a value for the NOT NULL columns. Entries made before this step
// become kind 1, a duty, so their pay does not change. A standby rate of 0 leaves the 50 percent
// in force, because only a rate above 0 replaces it.
void AddMedicalStandby(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE dyzur_medyczny ADD rodzaj ") + DbSmallIntType(C) + QStringLiteral(" DEFAULT 1 NOT NULL"));
    C.ExecSQL(QStringLiteral("ALTER TABLE dyzur_ustawienia ADD procent_gotowosc ") + DbIntegerType(C) + QStringLiteral(" DEFAULT 50 NOT NULL"));
    C.ExecSQL(QStringLiteral("ALTER TABLE dyzur_ustawienia ADD stawka_gotowosc DECIMAL(18,2) DEFAULT 0 NOT NULL"));
}

// ---- the store ---------------------------------------------------------------------------------------------

TMedicalDutyRepository::TMedicalDutyRepository(TPayrollRepository* APayroll)
    : TPayrollModuleStore(APayroll, MrText("Dyżury medyczne wymagają repozytorium kadr i płac."))
{
}

// Reads either one row by id or a company's rows narrowed by person and AExtra; with an id the
// other filters are ignored. AExtra enters the SQL as it stands, so it must hold parameter names,
// with their values set in ABind, and refer to the table as t.
void TMedicalDutyRepository::SelectRows(const QString& ATable, qint32 AId, qint32 ACompanyId, qint32 APersonId, const QString& AExtra,
                                        const std::function<void(TDbQuery&)>& ABind, const TRowReader& AReader)
{
    QString condition;
    if (AId != 0) {
        condition = QStringLiteral("t.id = :id");
    } else {
        condition = QStringLiteral("t.id_firma = :id_firma");
        if (APersonId != 0)
            condition += QStringLiteral(" AND t.id_umowa_wykonawca = :id_umowa_wykonawca");
        if (!AExtra.isEmpty())
            condition += QStringLiteral(" AND ") + AExtra;
    }
    // The three parameters are set whichever condition was built, so this relies on SetParamInt
    // accepting a name that the SQL does not contain. ABind in GetDuties relies on the same for
    // its dates.
    PayrollSelectJoinedRows(FPayroll->Connection(), ATable, QStringLiteral("t"), condition, [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id"), AId);
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamInt(q, QStringLiteral("id_umowa_wykonawca"), APersonId);
        if (ABind)
            ABind(q);
    }, AReader);
}

// Resets ARecord first, so after false the caller holds a blank record and not its earlier
// content. Id 0 is an unsaved record and is not looked up; it would otherwise fall into the
// company branch of SelectRows.
template <class T>
bool TMedicalDutyRepository::FindRow(const QString& ATable, qint32 AId, T& ARecord, T (*AReader)(const TDbRow&))
{
    ARecord = T();
    bool found = false;
    if (AId != 0)
        SelectRows(ATable, AId, 0, 0, {}, {}, [&](const TDbRow& R) {
            ARecord = AReader(R);
            found = true;
        });
    return found;
}

// A person of another company is refused with the same message as a missing one, which keeps a row
// from joining one company to another company's employee.
TContractPerson TMedicalDutyRepository::RequirePerson(qint32 ACompanyId, qint32 APersonId)
{
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(APersonId, person) || person.CompanyId != ACompanyId)
        throw EPayrollError(MrText("Wybierz pracownika firmy."));
    return person;
}

// Checks that the contract belongs to the person but not that it is in force; SaveDuty compares
// the dates itself. AContract is filled for that purpose.
void TMedicalDutyRepository::RequireContractOf(qint32 AContractId, qint32 APersonId, TEmploymentContract& AContract)
{
    if (!FPayroll->FindContract(AContractId, AContract) || AContract.PersonId != APersonId)
        throw EPayrollError(MrText("Wybierz umowę o pracę pracownika."));
}

// Throws when an approved payroll of that month includes the person, since a changed duty would
// alter pay that is already settled. Payrolls of other months or in another status do not block. A
// date of 0 has no month and passes.
void TMedicalDutyRepository::RequireOpenMonth(qint32 APersonId, TDateTime ADate)
{
    if (ADate == 0)
        return;
    const QDate day = ToQDate(ADate);
    for (const TPayrollItem& item : FPayroll->GetPersonItems(APersonId))
        if (item.PayrollStatus == TPayrollStatus::prsApproved && item.Year == day.year() && item.Month == day.month())
            throw EPayrollError(Format(MrText("Lista płac %s za %s z pracownikiem jest zatwierdzona - najpierw cofnij zatwierdzenie "
                                              "(dyżury zmieniają wynagrodzenie za miesiąc)."),
                                       item.PayrollNumber, MonthYearText(item.Year, item.Month)));
}

// Both contract days are inclusive and an EndDate of 0 is open-ended. When several contracts cover
// the day, the first in the order of GetContracts is taken; ContractDuties depends on this giving
// one answer, so that a duty without a contract is assigned once.
bool TMedicalDutyRepository::ContractOn(qint32 APersonId, TDateTime ADate, TEmploymentContract& AContract)
{
    AContract = TEmploymentContract();
    TContractPerson person;
    if (!FPayroll->Persons().FindPerson(APersonId, person))
        return false;
    // Without the time of day, a moment in the afternoon of the contract's last day still counts
    // as covered.
    const TDateTime day = DateOf(ADate);
    for (const TEmploymentContract& c : FPayroll->GetContracts(person.CompanyId, APersonId))
        if (c.StartDate <= day && (c.EndDate == 0 || c.EndDate >= day)) {
            AContract = c;
            return true;
        }
    return false;
}

// Keeps the employees who have an employment contract, whatever its dates, so a person whose
// contract has ended can still be chosen for earlier duties.
TContractPersons TMedicalDutyRepository::Employees(qint32 ACompanyId)
{
    QSet<qint32> withContract;
    for (const TEmploymentContract& c : FPayroll->GetContracts(ACompanyId, 0))
        withContract.insert(c.PersonId);
    TContractPersons persons;
    for (const TContractPerson& p : FPayroll->GetEmployees(ACompanyId, true))
        if (withContract.contains(p.Id))
            persons << p;
    std::stable_sort(persons.begin(), persons.end(), [](const TContractPerson& A, const TContractPerson& B) {
        if (int order = 0; ByName(A.LastFirstName(), B.LastFirstName(), order))
            return order < 0;
        return A.Id < B.Id;
    });
    return persons;
}

// ---- settings ----------------------------------------------------------------------------------------------

TMedicalDutySettings TMedicalDutyRepository::GetSettings(qint32 ACompanyId)
{
    TMedicalDutySettings s = TMedicalDutySettings::Default(ACompanyId);
    // The night comes from the payroll settings and lasts 8 hours, wrapping past midnight: 1320 +
    // 480 = 1800, and 1800 % 1440 = 360, so 22:00 to 6:00. It is set before the early returns so
    // that the defaults carry it too.
    s.NightStart = FPayroll->NightStartMinute(ACompanyId);
    s.NightEnd = (s.NightStart + 480) % 1440;
    TDbConnection& c = FPayroll->Connection();
    if (!TableExists(c, SettingsTable))
        return s;
    TDbQuery q(c, QStringLiteral("SELECT * FROM dyzur_ustawienia WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.Open();
    // Without a row the defaults go back with Id 0, and SaveSettings uses that 0 to tell a first
    // save from an update.
    if (q.Eof())
        return s;
    const TDbRow R(q);
    // The column map does not cover the id or the audit columns, so they are read by hand. The id
    // and the version must come back right, because the next save compares them.
    s.Id = R.Int("id");
    SettingsColumns.Read(R, s);
    s.ModifiedBy = R.Text("zmienil");
    s.ModifiedAt = R.IsNull("data_modyfikacji") ? TDateTime(0) : R.DateTime("data_modyfikacji");
    s.Version = R.Int("wersja");
    return s;
}

// Stores the settings and recalculates the persons who have duties. Id 0 is correct only while the
// company has no row, and any other Id must be that of the stored row.
void TMedicalDutyRepository::SaveSettings(TMedicalDutySettings& ASettings, const QString& AUser)
{
    RequireEmploymentRowSave(ASettings.Id);
    if (const QString error = ASettings.Validate(); !error.isEmpty())
        throw EPayrollError(error);
    const TMedicalDutySettings stored = GetSettings(ASettings.CompanyId);
    // Another station stored or deleted the company's row since this copy was read.
    if (stored.Id != ASettings.Id) {
        // The copy has an id but no row is left, so it was deleted. In the other case a row exists
        // under a different id, for example when two stations both began from the defaults and the
        // other saved first.
        if (stored.Id == 0)
            throw EPayrollError(PayrollRowGoneMessage());
        throw EPayrollConflictError(PayrollRowConflictMessage());
    }
    // Both engines keep the grosz the column holds.
    TMedicalDutySettings s = SettingsColumns.Normalized(
        ASettings, [](Currency A) { return RoundMoney(A); }, [](TDateTime A) { return A; }, [](const QString& A) { return A; });
    // The night in the caller's copy is dropped in favour of the one GetSettings worked out, so
    // editing NightStart on the record has no effect here.
    s.NightStart = stored.NightStart;
    s.NightEnd = stored.NightEnd;
    // The settings carry no start date, so a new rate or percent bears on duties of any month.
    // That is why the duties are read without date limits and the recalculation below gets 0 in
    // place of a first month.
    QList<qint32> persons;
    for (const TMedicalDuty& d : GetDuties(s.CompanyId, 0, 0, 0))
        if (!persons.contains(d.PersonId))
            persons << d.PersonId;
    // The row and the recalculated pay belong to one transaction, so a failed recalculation does
    // not leave new settings beside old amounts.
    RunInTransaction(FPayroll->Connection(), [&] {
        // The two night columns are added by hand because the map leaves them out; the list of
        // names and the bound parameters must be extended together.
        SaveRow(SettingsTable, stored.Id, s.Version, SettingsColumns.Names() + QStringList{QStringLiteral("noc_od"), QStringLiteral("noc_do")},
                [&](TDbQuery& Q) {
                    SettingsColumns.Bind(Q, s);
                    SetParamInt(Q, QStringLiteral("noc_od"), s.NightStart);
                    SetParamInt(Q, QStringLiteral("noc_do"), s.NightEnd);
                },
                AUser);
        for (const qint32 person : persons)
            RecalculatePersonCausedBy(*FPayroll, person, 0);
    });
    // Reading back gives the caller the row's id, version and rounded amounts; with the old copy,
    // a second save after a first insert would still hold Id 0 and be refused as a conflict.
    ASettings = GetSettings(s.CompanyId);
}

// ---- duties ------------------------------------------------------------------------------------------------

TMedicalDuties TMedicalDutyRepository::GetDuties(qint32 ACompanyId, TDateTime AFirst, TDateTime ALast, qint32 APersonId)
{
    QStringList extra;
    if (AFirst != 0)
        extra << QStringLiteral("t.data >= :od");
    if (ALast != 0)
        extra << QStringLiteral("t.data <= :do");
    TMedicalDuties duties;
    SelectRows(
        DutyTable, 0, ACompanyId, APersonId, extra.join(QStringLiteral(" AND ")),
        [&](TDbQuery& Q) {
            SetParamDate(Q, QStringLiteral("od"), DateOf(AFirst));
            SetParamDate(Q, QStringLiteral("do"), DateOf(ALast));
        },
        [&](const TDbRow& R) { duties << ReadDuty(R); });
    // Orders by actual start across days, then by person and id, so entries that start at the same
    // minute keep a fixed order.
    std::stable_sort(duties.begin(), duties.end(), [](const TMedicalDuty& A, const TMedicalDuty& B) {
        if (const qint64 a = StartMinuteOf(A), b = StartMinuteOf(B); a != b)
            return a < b;
        if (int order = 0; ByName(A.PersonName, B.PersonName, order))
            return order < 0;
        return A.Id < B.Id;
    });
    return duties;
}

bool TMedicalDutyRepository::FindDuty(qint32 AId, TMedicalDuty& ADuty)
{
    return FindRow(DutyTable, AId, ADuty, ReadDuty);
}

// Checks run in order: the record itself, the person, the contract, overlaps, then the open
// months, and a failure throws before anything is written. The work is done on a copy, so after a
// refusal ADuty still holds what the caller passed in.
void TMedicalDutyRepository::SaveDuty(TMedicalDuty& ADuty, const QString& AUser)
{
    RequireEmploymentRowSave(ADuty.Id);
    TMedicalDuty d = ADuty;
    // The overlap test, the contract dates and the day filters compare whole days, so a time of
    // day must not remain in Date.
    d.Date = DateOf(d.Date);
    d.Place = d.Place.trimmed();
    d.Notes = d.Notes.trimmed();
    if (const QString error = d.Validate(); !error.isEmpty())
        throw EPayrollError(error);
    RequirePerson(d.CompanyId, d.PersonId);
    TEmploymentContract contract;
    // A chosen contract must cover the day the duty starts. With 0 some contract must cover it,
    // but the one found is not written into the duty: ContractId stays 0 and ContractDuties
    // resolves it again, so a later change to the contracts can move the duty.
    if (d.ContractId != 0) {
        RequireContractOf(d.ContractId, d.PersonId, contract);
        if (d.Date < contract.StartDate || (contract.EndDate != 0 && d.Date > contract.EndDate))
            throw EPayrollError(MrText("Umowa o pracę nie obowiązuje w dniu dyżuru."));
    } else if (!ContractOn(d.PersonId, d.Date, contract)) {
        throw EPayrollError(MrText("Pracownik nie ma umowy o pracę w dniu dyżuru (art. 95 ustawy o działalności leczniczej - dyżur pełni pracownik)."));
    }
    // An entry lasts at most 1440 minutes, so one that began two days earlier has ended before
    // d.Date, and one starting two days later cannot be reached. The day before and the day after
    // are therefore enough to search.
    const qint64 start = StartMinuteOf(d);
    const qint64 end = start + d.Minutes();
    for (const TMedicalDuty& other : GetDuties(d.CompanyId, d.Date - 1, d.Date + 1, d.PersonId)) {
        const qint64 otherStart = StartMinuteOf(other);
        // The ends are exclusive, so entries may touch. A duty from 20:00 to 8:00 spans 1200 to
        // 1920 counted from its day's midnight; an entry at 8:00 next day starts at 1440 + 480 =
        // 1920 and is accepted, while one at 7:59 is refused. The kind is not looked at, so a
        // standby may not overlap a duty either.
        if (other.Id != d.Id && otherStart < end && start < otherStart + other.Minutes())
            throw EPayrollError(Format(MrText("Wpis nakłada się na inny wpis pracownika: %s %s %s."), MedicalDutyKindText(other.Kind).toLower(),
                                       FormatDateTime(QStringLiteral("yyyy-mm-dd"), other.Date), other.TimeText()));
    }
    // The stored row is needed beside the new one, since an edit may move the duty to another
    // month or person. For a new duty previous stays blank with Id 0.
    TMedicalDuty previous;
    if (d.Id != 0 && !FindDuty(d.Id, previous))
        throw EPayrollError(MrText("Nie znaleziono dyżuru - mógł zostać usunięty przez innego użytkownika."));
    // Moving a duty changes the pay of two months, so both the new one and the old one must be
    // open.
    RequireOpenMonth(d.PersonId, d.Date);
    if (previous.Id != 0)
        RequireOpenMonth(previous.PersonId, previous.Date);

    qint32 id = 0;
    RunInTransaction(FPayroll->Connection(), [&] {
        id = SaveRow(DutyTable, d, DutyColumns, AUser);
        // When the duty passes to another person, each of the two is recalculated from their own
        // month. For the same person one run from the earlier month covers both: a duty moved from
        // March to May starts at 1 March.
        TDateTime from = FirstOfMonth(d.Date);
        if (previous.Id != 0 && previous.PersonId != d.PersonId)
            RecalculatePersonCausedBy(*FPayroll, previous.PersonId, FirstOfMonth(previous.Date));
        else if (previous.Id != 0)
            from = std::min(from, FirstOfMonth(previous.Date));
        RecalculatePersonCausedBy(*FPayroll, d.PersonId, from);
    });
    // Reading back fills in what the caller's copy lacks, such as the new id and the person's
    // name.
    FindDuty(id, ADuty);
}

// An id that no longer exists is ignored without an error. The duty is read before the delete
// because its person and date are needed afterwards for the recalculation.
void TMedicalDutyRepository::DeleteDuty(qint32 AId)
{
    RequireEmploymentRowDelete();
    TMedicalDuty d;
    if (!FindDuty(AId, d))
        return;
    RequireOpenMonth(d.PersonId, d.Date);
    RunInTransaction(FPayroll->Connection(), [&] {
        DeleteRow(DutyTable, AId);
        RecalculatePersonCausedBy(*FPayroll, d.PersonId, FirstOfMonth(d.Date));
    });
}

// ---- medical norm periods ----------------------------------------------------------------------------------

TMedicalEmployees TMedicalDutyRepository::GetMedicalEmployees(qint32 ACompanyId, qint32 APersonId)
{
    TMedicalEmployees periods;
    SelectRows(NormTable, 0, ACompanyId, APersonId, {}, {}, [&](const TDbRow& R) { periods << ReadEmployee(R); });
    for (TMedicalEmployee& p : periods) {
        TEmploymentContract c;
        if (FPayroll->FindContract(p.ContractId, c))
            p.ContractNumber = c.Number;
    }
    SortPeriods(periods);
    return periods;
}

bool TMedicalDutyRepository::FindMedicalEmployee(qint32 AId, TMedicalEmployee& APeriod)
{
    const bool found = FindRow(NormTable, AId, APeriod, ReadEmployee);
    if (TEmploymentContract c; found && FPayroll->FindContract(APeriod.ContractId, c))
        APeriod.ContractNumber = c.Number;
    return found;
}

// Validates a copy with whole days, requires that the contract belong to the person, and then
// stores the period.
void TMedicalDutyRepository::SaveMedicalEmployee(TMedicalEmployee& APeriod, const QString& AUser)
{
    RequireEmploymentRowSave(APeriod.Id);
    TMedicalEmployee p = APeriod;
    p.DateFrom = DateOf(p.DateFrom);
    p.DateTo = DateOf(p.DateTo);
    p.Notes = p.Notes.trimmed();
    if (const QString error = p.Validate(); !error.isEmpty())
        throw EPayrollError(error);
    RequirePerson(p.CompanyId, p.PersonId);
    TEmploymentContract contract;
    RequireContractOf(p.ContractId, p.PersonId, contract);
    // Only periods of the same contract compete, so a person with two contracts may have a norm
    // period on each at the same time. The record's own row is skipped, or an edit would collide
    // with itself.
    for (const TMedicalEmployee& other : GetMedicalEmployees(p.CompanyId, p.PersonId))
        if (other.Id != p.Id && other.ContractId == p.ContractId && PeriodsOverlap(p.DateFrom, p.DateTo, other.DateFrom, other.DateTo))
            throw EPayrollError(MrText("Okres normy pracownika medycznego nakłada się na inny okres tej umowy."));
    qint32 id = 0;
    RunInTransaction(FPayroll->Connection(), [&] {
        id = SaveRow(NormTable, p, NormColumns, AUser);
        RecalculatePersonCausedBy(*FPayroll, p.PersonId, FirstOfMonth(p.DateFrom));
    });
    FindMedicalEmployee(id, APeriod);
}

void TMedicalDutyRepository::DeleteMedicalEmployee(qint32 AId)
{
    RequireEmploymentRowDelete();
    TMedicalEmployee p;
    if (!FindMedicalEmployee(AId, p))
        return;
    RunInTransaction(FPayroll->Connection(), [&] {
        DeleteRow(NormTable, AId);
        // The period is read before its row goes, because pay is recalculated from the month in
        // which it began: the hourly rate of those months was based on its norm.
        RecalculatePersonCausedBy(*FPayroll, p.PersonId, FirstOfMonth(p.DateFrom));
    });
}

// The list of periods is kept by company and person, so the contract is loaded first to find both.
// Returns false with a blank period for contract 0, an unknown contract, a missing table or a day
// without a period.
bool TMedicalDutyRepository::MedicalNormOn(qint32 AContractId, TDateTime ADate, TMedicalEmployee& APeriod)
{
    APeriod = TMedicalEmployee();
    TEmploymentContract c;
    if (AContractId == 0 || !TableExists(FPayroll->Connection(), NormTable) || !FPayroll->FindContract(AContractId, c))
        return false;
    return FindMedicalNorm(GetMedicalEmployees(c.CompanyId, c.PersonId), AContractId, DateOf(ADate), APeriod);
}

// ---- opt-out consents --------------------------------------------------------------------------------------

TMedicalOptOuts TMedicalDutyRepository::GetOptOuts(qint32 ACompanyId, qint32 APersonId)
{
    TMedicalOptOuts consents;
    SelectRows(OptOutTable, 0, ACompanyId, APersonId, {}, {}, [&](const TDbRow& R) { consents << ReadOptOut(R); });
    SortPeriods(consents);
    return consents;
}

bool TMedicalDutyRepository::FindOptOut(qint32 AId, TMedicalOptOut& AConsent)
{
    return FindRow(OptOutTable, AId, AConsent, ReadOptOut);
}

// Stores the consent without a recalculation: it decides which weekly limit Check applies and does
// not enter the pay.
void TMedicalDutyRepository::SaveOptOut(TMedicalOptOut& AConsent, const QString& AUser)
{
    RequireEmploymentRowSave(AConsent.Id);
    TMedicalOptOut o = AConsent;
    o.DateFrom = DateOf(o.DateFrom);
    o.DateTo = DateOf(o.DateTo);
    o.SignedOn = DateOf(o.SignedOn);
    o.RevokedOn = DateOf(o.RevokedOn);
    o.Notes = o.Notes.trimmed();
    if (const QString error = o.Validate(); !error.isEmpty())
        throw EPayrollError(error);
    RequirePerson(o.CompanyId, o.PersonId);
    // Compares effective ends and not DateTo, because a revoked consent runs on for a month. One
    // revoked on 10 March still collides with a new one from 1 April, while an open-ended consent,
    // once revoked, stops blocking later dates.
    for (const TMedicalOptOut& other : GetOptOuts(o.CompanyId, o.PersonId))
        if (other.Id != o.Id && PeriodsOverlap(o.DateFrom, o.EffectiveEnd(), other.DateFrom, other.EffectiveEnd()))
            throw EPayrollError(MrText("Okres zgody nakłada się na inną zgodę pracownika."));
    qint32 id = 0;
    RunInTransaction(FPayroll->Connection(), [&] {
        id = SaveRow(OptOutTable, o, OptOutColumns, AUser);
    });
    FindOptOut(id, AConsent);
}

void TMedicalDutyRepository::DeleteOptOut(qint32 AId)
{
    RequireEmploymentRowDelete();
    TMedicalOptOut o;
    if (!FindOptOut(AId, o))
        return;
    RunInTransaction(FPayroll->Connection(), [&] { DeleteRow(OptOutTable, AId); });
}

// ---- pay ---------------------------------------------------------------------------------------------------

Currency TMedicalDutyRepository::HourlyRateFor(const TEmploymentContract& AContract, int AYear, int AMonth)
{
    // The terms and the norm are taken on the last day of the month, or on the contract's last day
    // if that is earlier. For a contract that ends on 18 April the April rate uses the terms of
    // the 18th, since none are in force on the 30th.
    TDateTime day = EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth());
    if (AContract.EndDate != 0 && AContract.EndDate < day)
        day = DateOf(AContract.EndDate);
    const TEmploymentTerms terms = EmploymentTermsOn(FPayroll->GetChanges(AContract.Id), AContract, day);
    TMedicalEmployee norm;
    // A medical norm period takes precedence over the contract's usual daily norm. The month's
    // hours are scaled to that norm before the salary is divided by them, so adding or removing a
    // period changes the rate.
    const int daily = MedicalNormOn(AContract.Id, day, norm) ? norm.DailyMinutes : FPayroll->DailyNormMinutes(AContract.Id, day);
    return HourlyRateFromNorm(terms, ScaleToDailyNorm(Currency::FromInt(MonthNormHours(AYear, AMonth)), daily));
}

// A duty belongs to the month in which it starts, with its whole length: one from 20:00 on 31 May
// to 8:00 on 1 June is paid in May.
TMedicalDuties TMedicalDutyRepository::ContractDuties(const TEmploymentContract& AContract, int AYear, int AMonth)
{
    TMedicalDuties result;
    if (!TableExists(FPayroll->Connection(), DutyTable))
        return result;
    const TDateTime first = EncodeDate(AYear, AMonth, 1);
    const TDateTime last = EncodeDate(AYear, AMonth, QDate(AYear, AMonth, 1).daysInMonth());
    for (const TMedicalDuty& d : GetDuties(AContract.CompanyId, first, last, AContract.PersonId)) {
        TEmploymentContract inForce;
        // A duty that names its contract goes to that contract alone. One with ContractId 0 goes
        // to the contract ContractOn returns for its day, so with two contracts in force it is
        // counted under one of them and not paid twice.
        if (d.ContractId == AContract.Id || (d.ContractId == 0 && ContractOn(d.PersonId, d.Date, inForce) && inForce.Id == AContract.Id))
            result << d;
    }
    return result;
}

TMedicalDutyPay TMedicalDutyRepository::MonthPay(const TEmploymentContract& AContract, int AYear, int AMonth)
{
    return PriceMedicalDuties(ContractDuties(AContract, AYear, AMonth), GetSettings(AContract.CompanyId), HourlyRateFor(AContract, AYear, AMonth));
}

// Prices a single entry under the settings passed in, which need not be the stored ones. When no
// contract is found or the date is not set, the hourly rate stays 0.
TMedicalDutyPay TMedicalDutyRepository::DutyPay(const TMedicalDuty& ADuty, const TMedicalDutySettings& ASettings)
{
    TEmploymentContract contract;
    const bool found = ADuty.ContractId != 0 ? FPayroll->FindContract(ADuty.ContractId, contract) : ContractOn(ADuty.PersonId, ADuty.Date, contract);
    Currency rate;
    if (found && ADuty.Date != 0) {
        const QDate day = ToQDate(ADuty.Date);
        rate = HourlyRateFor(contract, day.year(), day.month());
    }
    return PriceMedicalDuties({ADuty}, ASettings, rate);
}

// Uses NightAll because NightMinutes leaves out nights that fall on Sundays and holidays. With a
// night from 22:00 to 6:00, a duty from 20:00 on Saturday to 8:00 on Sunday adds 480 minutes, that
// is 8 hours. Standby is left out, and the minutes are summed before the single conversion to
// hours.
Currency TMedicalDutyRepository::NightHoursFor(const TEmploymentContract& AContract, int AYear, int AMonth)
{
    const TMedicalDutySettings settings = GetSettings(AContract.CompanyId);
    qint64 minutes = 0;
    for (const TMedicalDuty& d : MedicalDutiesOfKind(ContractDuties(AContract, AYear, AMonth), TMedicalDutyKind::mdkDuty))
        minutes += ClassifyMedicalDuty(d, settings).NightAll;
    return PayrollMinutesAsHours(minutes);
}

// ---- payroll link ------------------------------------------------------------------------------------------

TPayComponents TMedicalDutyRepository::PayrollComponents(const TPayrollItem& AItem, const TEmploymentContract& AContract, bool AMain)
{
    TPayComponents result;
    if (!AMain || AItem.Year == 0 || AItem.Month == 0 || AContract.Id == 0)
        return result;
    const TMedicalDutyPay pay = MonthPay(AContract, AItem.Year, AItem.Month);
    const QString period = MonthYearText(AItem.Year, AItem.Month);
    const TDateTime first = EncodeDate(AItem.Year, AItem.Month, 1);
    const TDateTime last = EncodeDate(AItem.Year, AItem.Month, QDate(AItem.Year, AItem.Month, 1).daysInMonth());
    // The name texts passed in take two %s, the period first and the length second. The component
    // covers the whole month, whatever the days of the duties behind it.
    const auto add = [&](Currency AAmount, const char* AName, int AMinutes) {
        TPayComponent c = NewPayComponent(TPayComponentKind::pckMedicalDuty, AAmount);
        c.Name = Format(MrText(AName), period, MedicalMinutesText(AMinutes));
        c.ForFrom = first;
        c.ForTo = last;
        result << c;
    };
    // An entry with minutes but no amount adds no component, so the payroll item does not show a
    // line of zero.
    if (pay.Hours.Total() > 0 && pay.DutyAmount() > Currency())
        add(pay.DutyAmount(), "Dyżur medyczny - %s (%s)", pay.Hours.Total());
    if (pay.StandbyMinutes > 0 && pay.StandbyAmount > Currency())
        add(pay.StandbyAmount, "Gotowość do udzielania świadczeń - %s (%s)", pay.StandbyMinutes);
    return result;
}

// Checks the persons who have a duty in the range; standby alone does not bring a person in. For
// each it collects worked time and duties over whole settlement periods, runs the weekly, rest and
// parental checks, and keeps the results that concern the range. An unset start or a start after
// the end gives an empty list.
TMedicalViolations TMedicalDutyRepository::Check(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo, qint32 APersonId)
{
    TMedicalViolations result;
    if (AFrom == 0 || AFrom > ATo)
        return result;
    const TDateTime from = DateOf(AFrom);
    const TDateTime to = DateOf(ATo);
    const TMedicalDutySettings settings = GetSettings(ACompanyId);
    // A check function set on the object replaces the default one. The default may be empty, and
    // then the parental check reports nothing.
    const TMedicalParentalCheckFunc parental = FParentalCheck ? FParentalCheck : DefaultParentalCheck();
    const TMedicalOptOuts consents = GetOptOuts(ACompanyId, APersonId);

    QList<qint32> persons;
    for (const TMedicalDuty& d : MedicalDutiesOfKind(GetDuties(ACompanyId, from, to, APersonId), TMedicalDutyKind::mdkDuty))
        if (!persons.contains(d.PersonId))
            persons << d.PersonId;

    for (const qint32 person : persons) {
        TScheduleSettings schedule;
        // The second attempt serves a person without schedule settings on the first day, for
        // example one employed later in the range. If both fail, the default values of
        // TScheduleSettings apply.
        if (!FPayroll->ScheduleSettingsOn(person, from, schedule))
            FPayroll->ScheduleSettingsOn(person, to, schedule);
        // The weekly average holds only over full periods, so each period the range touches is
        // taken from its first to its last day. As from is not after to, the loop runs at least
        // once and first() and last() below have an element.
        QList<TSettlementPeriod> periods;
        for (TDateTime d = from; d <= to; d = periods.last().DateTo + 1)
            periods << TSettlementPeriod::Containing(d, schedule.PeriodMonths);
        const TDateTime first = periods.first().DateFrom;
        const TDateTime last = periods.last().DateTo;

        TMedicalWorkIntervals intervals;
        const QDate lastMonth = ToQDate(last);
        // Worked time is read by month for the whole span of the periods, not just the requested
        // days. Each day becomes one block from its start: 480 worked minutes from minute 480 run
        // from 8:00 to 16:00, and a late start carries the block past midnight.
        for (QDate month = ToQDate(first); month <= lastMonth; month = month.addMonths(1))
            for (const TWorkTimeCardDay& day : FPayroll->WorkTimeCard(person, month.year(), month.month()).Days)
                if (day.WorkedMinutes > 0)
                    AddMedicalWorkInterval(intervals, TMedicalWorkInterval::Make(day.Date + day.StartMinute / 1440.0,
                                                                                 day.Date + (day.StartMinute + day.WorkedMinutes) / 1440.0, false, 0));

        // From the day before, so that a duty begun on the evening before the first period counts.
        TMedicalDuties inRange;
        QString name;
        for (TMedicalDuty& d : MedicalDutiesOfKind(GetDuties(ACompanyId, first - 1, last, person), TMedicalDutyKind::mdkDuty)) {
            if (name.isEmpty())
                name = d.PersonName;
            d.PersonName = name;
            AddMedicalWorkInterval(intervals, TMedicalWorkInterval::OfDuty(d));
            // Duties outside the requested days still count in the averages and rest times through
            // intervals, but only those within the range go to the parental check.
            if (d.Date >= from && d.Date <= to)
                inRange << d;
        }

        TMedicalViolations own;
        for (const TSettlementPeriod& p : periods)
            AddMedicalViolations(own, CheckMedicalWeeklyAverage(intervals, p.DateFrom, p.DateTo,
                                                                HasMedicalOptOut(consents, person, p.DateFrom, p.DateTo),
                                                                settings.OptOutWeeklyMinutes));
        // A rest breach after a duty that ends on the morning after the range still counts.
        for (const TMedicalViolation& v : CheckMedicalRest(intervals))
            if (DateOf(v.Date) >= from && DateOf(v.Date) <= to + 1)
                own << v;
        for (TMedicalViolation& v : own) {
            // The checks work on bare intervals and do not know the person, so the name is put in
            // front here. Parental violations are added after this loop and do not pass through
            // it.
            v.Text = name + QStringLiteral(": ") + v.Text;
            result << v;
        }
        AddMedicalViolations(result, CheckMedicalParental(person, inRange, settings, parental));
    }
    return result;
}

// Reports which medical duty data a person has, so the civil contract module can learn of it
// through its usage hook. A new table that refers to a person has to be listed here, or its rows
// go unreported.
QString TMedicalDutyRepository::PersonUsage(TDbConnection& AConnection, qint32 APersonId)
{
    return PersonUsageText(AConnection, APersonId, "dane dyżurów medycznych",
                           {{DutyTable, "dyżury medyczne"},
                            {NormTable, "norma pracownika medycznego"},
                            {OptOutTable, "zgoda na pracę ponad 48 godz. tygodniowo"}});
}

TMedicalParentalCheckFunc TMedicalDutyRepository::DefaultParentalCheck()
{
    // Without the parental rights table there is nothing to check against, and an empty function
    // tells CheckMedicalParental to skip the check.
    if (!TableExists(FPayroll->Connection(), QStringLiteral("pracownik_ciaza")))
        return {};
    // The function keeps the plain payroll pointer, so it must not be used after the payroll
    // repository is gone.
    return [payroll = FPayroll](qint32 APersonId, const TParentalWorkDay& ADay) {
        TParentalRightsRepository rights(payroll);
        return rights.CheckWorkDay(APersonId, ADay);
    };
}

// Hook called by payroll. The table test comes before the repository is built, so a database
// without this module's tables yields no components and no error.
TPayComponents TMedicalDutyRepository::PayrollComponentsProvider(TPayrollRepository& APayroll, const TPayrollItem& AItem,
                                                                 const TEmploymentContract& AContract, bool AMain)
{
    if (!AMain || !TableExists(APayroll.Connection(), DutyTable))
        return {};
    return TMedicalDutyRepository(&APayroll).PayrollComponents(AItem, AContract, AMain);
}

// Returns the daily norm in minutes, or 0 when no medical period covers the day. Both ends are
// inclusive and an empty data_do is open-ended, the same rule as for the norm used in pricing.
int TMedicalDutyRepository::DailyNormProvider(TPayrollRepository& APayroll, qint32 AContractId, TDateTime ADay)
{
    if (AContractId == 0 || !TableExists(APayroll.Connection(), NormTable))
        return 0;
    TDbQuery q(APayroll.Connection(), QStringLiteral("SELECT norma_dobowa FROM pracownik_medyczny WHERE id_umowa_o_prace = :id AND data_od <= :dzien "
                                                     "AND (data_do IS NULL OR data_do >= :dzien)"));
    SetParamInt(q, QStringLiteral("id"), AContractId);
    SetParamDate(q, QStringLiteral("dzien"), DateOf(ADay));
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

// Loads the person's duties for the range once and returns a function that gives the duty minutes
// of a day. Days outside AFrom..ATo were not loaded, so the function gives 0 for them. An empty
// function is returned when there is no table or no duty.
TDutyDayFunc TMedicalDutyRepository::DutyMinutesProvider(TPayrollRepository& APayroll, qint32 APersonId, TDateTime AFrom, TDateTime ATo)
{
    if (!TableExists(APayroll.Connection(), DutyTable))
        return {};
    // rodzaj = 1 is the stored code of a duty (ordinal 0 + 1), so standby minutes do not count.
    // The literal must change along with MedicalDutyKindToDb.
    TDbQuery q(APayroll.Connection(), QStringLiteral("SELECT data, minuta_od, minuta_do FROM dyzur_medyczny WHERE id_umowa_wykonawca = :id "
                                                     "AND data >= :od AND data <= :do AND rodzaj = 1"));
    SetParamInt(q, QStringLiteral("id"), APersonId);
    SetParamDate(q, QStringLiteral("od"), DateOf(AFrom));
    SetParamDate(q, QStringLiteral("do"), DateOf(ATo));
    QList<qint64> days;
    QList<int> minutes;
    const TDbRow R(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        // A temporary duty is filled with the two times so that Minutes() applies its midnight
        // rule: 1200 to 480 gives 720 minutes, not a negative number.
        TMedicalDuty d;
        d.StartMinute = R.Int("minuta_od");
        d.EndMinute = R.Int("minuta_do");
        // The two lists run in parallel, one entry per duty. Days are rounded to whole numbers so
        // that the lookup can compare them exactly.
        days << qint64(std::lround(PayrollRowDay(R, "data")));
        minutes << d.Minutes();
    }
    if (days.isEmpty())
        return {};
    // A duty counts with its whole length on the day it starts.
    return [days = std::move(days), minutes = std::move(minutes)](TDateTime ADay) {
        const qint64 day = qint64(std::lround(DateOf(ADay)));
        int total = 0;
        // Adds up the duties that start on the same day: two of 480 minutes give 960.
        for (qsizetype i = 0; i < days.size(); ++i)
            if (days[i] == day)
                total += minutes[i];
        return total;
    };
}

// Tests AMain, the period, the contract and the table before it builds a repository, and returns
// zero hours if one of them is missing.
Currency TMedicalDutyRepository::NightHoursProvider(TPayrollRepository& APayroll, const TPayrollItem& AItem, const TEmploymentContract& AContract,
                                                    bool AMain)
{
    if (!AMain || AItem.Year == 0 || AItem.Month == 0 || AContract.Id == 0 || !TableExists(APayroll.Connection(), DutyTable))
        return {};
    return TMedicalDutyRepository(&APayroll).NightHoursFor(AContract, AItem.Year, AItem.Month);
}

// ---- module ------------------------------------------------------------------------------------------------

namespace {

// Registration and removal must use the same key, or the removal would leave the hook in place.
const QString MedicalHookKey = QStringLiteral("DyzuryMedyczne");

// Each hook registered here needs its counterpart in RemoveMedicalDutyHooks, or payroll would go
// on calling into the module after it is unregistered.
void InstallMedicalDutyHooks()
{
    TCivilContractRepository::RegisterPersonUsageCheck(MedicalHookKey, &TMedicalDutyRepository::PersonUsage);
    TPayrollRepository::RegisterComponentProvider(MedicalHookKey, &TMedicalDutyRepository::PayrollComponentsProvider);
    TPayrollRepository::RegisterDailyNormProvider(&TMedicalDutyRepository::DailyNormProvider);
    TPayrollRepository::RegisterDutyMinutesProvider(&TMedicalDutyRepository::DutyMinutesProvider);
    TPayrollRepository::RegisterNightHoursProvider(&TMedicalDutyRepository::NightHoursProvider);
}

// The last three providers are registered without a key, so they are cleared by registering an
// empty function in their place.
void RemoveMedicalDutyHooks()
{
    TCivilContractRepository::UnregisterPersonUsageCheck(MedicalHookKey);
    TPayrollRepository::UnregisterComponentProvider(MedicalHookKey);
    TPayrollRepository::RegisterDailyNormProvider({});
    TPayrollRepository::RegisterDutyMinutesProvider({});
    TPayrollRepository::RegisterNightHoursProvider({});
}

// Being local to the function, the registration object is created on the first call and does not
// depend on the order in which global objects of different source files are initialised. The three
// functions below share this one object.
TDbModuleRegistration& MedicalDutyModule()
{
    static TDbModuleRegistration m(AddMedicalDutySteps, InstallMedicalDutyHooks, RemoveMedicalDutyHooks);
    return m;
}

} // namespace

// Uses the registration object's migration part by itself, apart from the full Register() below,
// which is the counterpart of Unregister().
void RegisterMedicalDutyMigrations()
{
    MedicalDutyModule().RegisterMigrations();
}

void RegisterMedicalDutyModule()
{
    MedicalDutyModule().Register();
}

void UnregisterMedicalDutyModule()
{
    MedicalDutyModule().Unregister();
}
