// The company's PPK settings by date and the persons' memberships: stored under their versions, one a day,
// with the affected persons' drafts recalculated in the write's transaction; and a person's rates on a day.

#include "payroll/contracts/uPayrollRecordColumns.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "payroll/storage/uPayrollStoreInternal.h"

#include "db/uDbColumnMap.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uSessionUser.h"
#include "payroll/model/uPayrollNameOrder.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <algorithm>

namespace {

// The columns a save writes besides id_firma and the audit; the readers read them back the same way.
const TDbColumnMap<TPpkSettings> SettingsMap = TDbColumnMap<TPpkSettings>()
                                                   .Day("obowiazuje_od", &TPpkSettings::ValidFrom)
                                                   .Text("instytucja", &TPpkSettings::Institution)
                                                   .Text("rachunek", &TPpkSettings::Account)
                                                   .Text("numer_umowy", &TPpkSettings::ContractNumber)
                                                   .Coded("plik_format", &TPpkSettings::FileFormat, PpkFileFormatToDb, PpkFileFormatFromDb)
                                                   .Money("pracodawca_dodatkowa", &TPpkSettings::EmployerExtra)
                                                   .Coded("przychod_pracodawcy", &TPpkSettings::IncomeMoment, PpkIncomeMomentToDb,
                                                          PpkIncomeMomentFromDb)
                                                   .Text("uwagi", &TPpkSettings::Notes);
// Taken from the map, so the written columns and their bindings cannot drift apart. The map has to
// stay above this line, as constants in a file are initialised from top to bottom. The SELECT in
// GetPpkSettings lists its columns by hand, so a new column must be added there too.
const QStringList SettingsColumns = SettingsMap.Names();
// The person's name is not among the columns: it is read from the joined person table in
// QueryPpkMembers, whose SELECT must also be extended when a column is added here.
const TDbColumnMap<TPpkMember> MemberMap = TDbColumnMap<TPpkMember>()
                                               .Int("id_umowa_wykonawca", &TPpkMember::PersonId)
                                               .Day("data_od", &TPpkMember::DateFrom)
                                               .Day("data_rezygnacji", &TPpkMember::ResignDate)
                                               .Money("wplata_podstawowa", &TPpkMember::EmployeeBasic)
                                               .Money("wplata_dodatkowa", &TPpkMember::EmployeeExtra)
                                               .Flag("pracodawca_indywidualna", &TPpkMember::EmployerExtraOwn)
                                               .Money("pracodawca_dodatkowa", &TPpkMember::EmployerExtra)
                                               .Text("uwagi", &TPpkMember::Notes);
const QStringList MemberColumns = MemberMap.Names();

// Deleting needs a right of its own; the saves check theirs through RequirePayrollWrite, which is
// told whether the record is new.
void RequirePayrollDelete()
{
    RequireSessionRight<EPayrollError>(PayrollsFunction, TUserPermission::upDelete);
}

} // namespace

// A new row also counts as modified by its creator at the same moment, so the modification columns
// are filled from the first write.
void PayrollBindNewRowAudit(TDbQuery& Q, const QString& AUser, TDateTime AAt)
{
    SetParamText(Q, QStringLiteral("utworzyl"), AUser);
    SetParamDateTime(Q, QStringLiteral("data_utworzenia"), AAt);
    SetParamText(Q, QStringLiteral("zmienil"), AUser);
    SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), AAt);
}

// Inserts when AId is 0 and otherwise updates under an optimistic lock, returning the row's id in
// both cases. Two users who both read version 3 show the rule: the first update makes it 4, the
// second finds no row with version 3 and throws AConflict. The table and column names become part
// of the SQL text, so they must be constants of the program; only the values travel as parameters.
qint32 PayrollWriteVersioned(TDbConnection& AConnection, const QString& ATable, const QStringList& AColumns, qint32 AId, qint32 AVersion,
                             const QString& AUser, TDateTime AAt, const std::function<void(TDbQuery&)>& ABind, const QString& AConflict)
{
    const auto bind = [&](TDbQuery& Q) {
        ABind(Q);
        PayrollBindNewRowAudit(Q, AUser, AAt);
    };
    if (AId == 0) {
        // The company is written on insert only; the update below leaves id_firma as it was.
        QStringList columns{QStringLiteral("id_firma")};
        columns << AColumns;
        QStringList values;
        // The placeholders are made before the audit columns are appended, because those bring
        // their own list. Both lists must keep the same order and length. The version starts as a
        // literal 0 and needs no parameter.
        for (const QString& c : columns)
            values << u':' + c;
        columns << DbColumnList(QStringLiteral("utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja"));
        values << DbColumnList(QStringLiteral(":utworzyl, :data_utworzenia, :zmienil, :data_modyfikacji, 0"));
        return DbInsertReturningId(AConnection, ATable, columns, values, bind);
    }
    // A column such as uwagi becomes "uwagi = :uwagi", so ABind can use the same parameter names
    // for insert and update.
    QStringList sets;
    for (const QString& c : AColumns)
        sets << c + QStringLiteral(" = :") + c;
    // The version is compared and raised in one statement, which leaves no gap between the check
    // and the write. The creation columns are not in the SET list and keep their first values.
    TDbQuery q(AConnection, QStringLiteral("UPDATE %1 SET %2, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                           "wersja = wersja + 1 WHERE id = :id AND wersja = :wersja")
                                .arg(ATable, sets.join(QStringLiteral(", "))));
    bind(q);
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("wersja"), AVersion);
    q.ExecSQL();
    // No row is hit when the version has moved on, but also when the row was deleted meanwhile;
    // both end as the same conflict.
    if (q.RowsAffected() == 0)
        throw EPayrollConflictError(AConflict);
    return AId;
}

// Finds the persons with at least one item on any of the company's payrolls, each once. A person
// without items has no draft to recalculate and is left out.
QList<qint32> TPayrollRepository::CompanyPersons(qint32 ACompanyId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT p.id_umowa_wykonawca FROM lista_plac_pozycja p JOIN lista_plac l ON "
                                            "l.id = p.id_lista_plac WHERE l.id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    QList<qint32> persons;
    for (q.Open(); !q.Eof(); q.Next())
        persons << q.Fields(0).AsInteger();
    return persons;
}

// ---- settings -------------------------------------------------------------------------------------------

TPpkSettingsList TPayrollRepository::GetPpkSettings(qint32 ACompanyId)
{
    return PayrollReadRows(*FConnection,
                           QStringLiteral("SELECT id, id_firma, obowiazuje_od, instytucja, rachunek, numer_umowy, plik_format, "
                                          "pracodawca_dodatkowa, przychod_pracodawcy, uwagi, utworzyl, data_utworzenia, zmienil, "
                                          "data_modyfikacji, wersja FROM ppk_ustawienia WHERE id_firma = :id_firma ORDER BY obowiazuje_od, id"),
                           {QStringLiteral("id_firma")}, {ACompanyId}, [](const TDbRow& r) {
                               TPpkSettings s;
                               PayrollRowCompanyRecord(r, SettingsMap, s);
                               return s;
                           });
}

// ASettings is assigned only at the very end, from the row read back, so after a success it
// carries the new id and version and can be saved again, while an exception on the way leaves it
// without the stored values.
void TPayrollRepository::SavePpkSettings(TPpkSettings& ASettings, const QString& AUser)
{
    RequirePayrollWrite(ASettings.Id == 0);
    // The checks and the write use the normalised copy; the comparison of days below takes its
    // ValidFrom as it stands and cuts the time only from the stored ones.
    const TPpkSettings s = NormalizePpkSettings(ASettings);
    if (const TPayrollValidationResult v = ValidatePpkSettings(s); !v.Valid)
        throw EPayrollError(v.Message);
    const TPpkSettingsList versions = GetPpkSettings(s.CompanyId);
    // The record's own id is passed over, otherwise correcting settings without moving their day
    // would be refused.
    for (const TPpkSettings& other : versions)
        if (other.Id != s.Id && DateOf(other.ValidFrom) == s.ValidFrom)
            throw EPayrollError(QStringLiteral("Ustawienia PPK od tego dnia już są - popraw je zamiast dodawać nowe."));
    if (s.Id != 0) {
        const int i = TPpkSettingsArrayHelper::IndexOf(versions, s.Id);
        if (i < 0)
            throw EPayrollError(QStringLiteral("Nie znaleziono ustawień PPK - mogły zostać usunięte."));
        // This early check can name the user who made the change. The version test inside the
        // UPDATE still catches a change made between this reading and the write.
        if (versions[i].Version != s.Version)
            throw EPayrollConflictError(QStringLiteral("Ustawienia PPK zmienił w międzyczasie inny użytkownik (%1) - zamknij okno i otwórz je ponownie.")
                                            .arg(versions[i].ModifiedBy));
    }
    const TDateTime at = Now();
    const QString user = AUser.trimmed();
    qint32 id = s.Id;
    // Settings apply to the whole company, so everyone with a payroll item is passed for
    // recalculation, not a single person as with a membership.
    ChangeAndRecalculate(CompanyPersons(s.CompanyId), [&] {
        id = PayrollWriteVersioned(
            *FConnection, QStringLiteral("ppk_ustawienia"), SettingsColumns, s.Id, s.Version, user, at,
            PayrollBindCompanyRecord(SettingsMap, s),
            QStringLiteral("Ustawienia PPK zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
    });
    // Read back because the version and audit values are set during the write and are not in the
    // local copy.
    const TPpkSettingsList stored = GetPpkSettings(s.CompanyId);
    const int i = TPpkSettingsArrayHelper::IndexOf(stored, id);
    if (i < 0)
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanych ustawień PPK."));
    ASettings = stored[i];
}

void TPayrollRepository::DeletePpkSettings(qint32 AId)
{
    RequirePayrollDelete();
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_firma FROM ppk_ustawienia WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    // A row already gone is treated as deleted, without an error.
    if (q.Eof())
        return;
    // The company must be known before the row goes, since the list of persons to recalculate
    // depends on it.
    const qint32 company = q.Fields(0).AsInteger();
    q.Close();
    DeleteAndRecalculate(AId, {"DELETE FROM ppk_ustawienia WHERE id = :id"}, CompanyPersons(company));
}

// ---- memberships ----------------------------------------------------------------------------------------

TPpkMembers TPayrollRepository::QueryPpkMembers(const QString& ACondition, const QStringList& AParamNames, const QList<qint32>& AParamValues)
{
    // ACondition is placed in the SQL as it is and refers to the membership as c and the person as
    // w. Values belong in the parameters, whose names and values are paired by position.
    return PayrollReadRows(*FConnection,
               QStringLiteral("SELECT c.id, c.id_firma, c.id_umowa_wykonawca, c.data_od, c.data_rezygnacji, c.wplata_podstawowa, "
                              "c.wplata_dodatkowa, c.pracodawca_indywidualna, c.pracodawca_dodatkowa, c.uwagi, c.utworzyl, "
                              "c.data_utworzenia, c.zmienil, c.data_modyfikacji, c.wersja, w.nazwisko, w.imie FROM ppk_uczestnik c "
                              "JOIN umowa_wykonawca w ON w.id = c.id_umowa_wykonawca WHERE ")
                   + ACondition + QStringLiteral(" ORDER BY c.data_od, c.id"),
               AParamNames, AParamValues, [](const TDbRow& r) { return PayrollRowPersonRecord(r, MemberMap); });
}

// Person 0 returns the whole company. The query's order by date is replaced by name, then person
// id, day and entry id, so namesakes do not mix and each person's entries run in time order.
TPpkMembers TPayrollRepository::GetPpkMembers(qint32 ACompanyId, qint32 APersonId)
{
    TPpkMembers list = APersonId != 0 ? QueryPpkMembers(QStringLiteral("c.id_firma = :id_firma AND c.id_umowa_wykonawca = :id_osoby"),
                                                        {QStringLiteral("id_firma"), QStringLiteral("id_osoby")}, {ACompanyId, APersonId})
                                      : QueryPpkMembers(QStringLiteral("c.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId});
    PayrollSortByName(list, &TPpkMember::PersonName, [](const TPpkMember& m) { return std::tuple(m.PersonId, DateOf(m.DateFrom), m.Id); });
    return list;
}

void TPayrollRepository::SavePpkMember(TPpkMember& AMember, const QString& AUser)
{
    RequirePayrollWrite(AMember.Id == 0);
    const TPpkMember m = NormalizePpkMember(AMember);
    if (const TPayrollValidationResult v = ValidatePpkMember(m); !v.Valid)
        throw EPayrollError(v.Message);
    TContractPerson person;
    // The person must exist and belong to the company named in the entry, so a membership cannot
    // tie one company to another's employee.
    if (!FPersons->FindPerson(m.PersonId, person) || person.CompanyId != m.CompanyId)
        throw EPayrollError(QStringLiteral("Pracownik uczestnika PPK nie należy do firmy."));
    // Stays empty for a new entry; the later test of stored.Id relies on that to tell that there
    // is no previous person.
    TPpkMember stored;
    if (m.Id != 0) {
        // Searched by id alone, so the entry is found even when the edit moves it to another
        // person.
        const TPpkMembers found = QueryPpkMembers(QStringLiteral("c.id = :id"), {QStringLiteral("id")}, {m.Id});
        if (found.isEmpty())
            throw EPayrollError(QStringLiteral("Nie znaleziono wpisu uczestnika PPK - mógł zostać usunięty."));
        stored = found.first();
        if (stored.Version != m.Version)
            throw EPayrollConflictError(
                QStringLiteral("Wpis PPK pracownika %1 zmienił w międzyczasie inny użytkownik (%2) - zamknij okno i otwórz je ponownie.")
                    .arg(stored.PersonName, stored.ModifiedBy));
    }
    // The day must be free under the person the entry will belong to; the entry's own id is passed
    // over so that it can keep its day.
    for (const TPpkMember& other : GetPpkMembers(m.CompanyId, m.PersonId))
        if (other.Id != m.Id && DateOf(other.DateFrom) == m.DateFrom)
            throw EPayrollError(QStringLiteral("Wpis PPK pracownika od tego dnia już jest - popraw go zamiast dodawać nowy."));
    // When an entry moves from person 12 to person 15, both are recalculated: 15 gains the
    // membership and 12 loses it.
    QList<qint32> persons{m.PersonId};
    if (stored.Id != 0 && stored.PersonId != m.PersonId)
        persons << stored.PersonId;
    const TDateTime at = Now();
    const QString user = AUser.trimmed();
    qint32 id = m.Id;
    ChangeAndRecalculate(persons, [&] {
        id = PayrollWriteVersioned(
            *FConnection, QStringLiteral("ppk_uczestnik"), MemberColumns, m.Id, m.Version, user, at,
            PayrollBindCompanyRecord(MemberMap, m),
            QStringLiteral("Wpis PPK zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
    });
    // The second reading goes through the join, so AMember also gets the person's name along with
    // the new version.
    const TPpkMembers found = QueryPpkMembers(QStringLiteral("c.id = :id"), {QStringLiteral("id")}, {id});
    if (found.isEmpty())
        throw EPayrollError(QStringLiteral("Nie odczytano zapisanego wpisu uczestnika PPK."));
    AMember = found.first();
}

void TPayrollRepository::DeletePpkMember(qint32 AId)
{
    RequirePayrollDelete();
    // The row is read before the delete because it alone tells whose drafts have to be
    // recalculated. A missing row ends the call quietly.
    const TPpkMembers found = QueryPpkMembers(QStringLiteral("c.id = :id"), {QStringLiteral("id")}, {AId});
    if (found.isEmpty())
        return;
    DeleteAndRecalculate(AId, {"DELETE FROM ppk_uczestnik WHERE id = :id"}, {found.first().PersonId});
}

// An unknown person gives default rates instead of an exception. The company is taken from the
// person, so the caller need not know it.
TPpkRates TPayrollRepository::PpkRatesOn(qint32 APersonId, TDateTime ADate)
{
    TContractPerson person;
    if (!FPersons->FindPerson(APersonId, person))
        return {};
    return CalcPpkRates(GetPpkMembers(person.CompanyId, APersonId), GetPpkSettings(person.CompanyId), person, ADate);
}

// ---- the run's memory -------------------------------------------------------------------------------------

TPpkSettingsList TPayrollRepository::RunPpkSettings(qint32 ACompanyId)
{
    if (FRunDepth == 0)
        return GetPpkSettings(ACompanyId);
    if (const auto it = FRunPpkSettings.constFind(ACompanyId); it != FRunPpkSettings.cend())
        return *it;
    return *FRunPpkSettings.insert(ACompanyId, GetPpkSettings(ACompanyId));
}

// Collects a person's memberships, deduction titles and refund data in one piece for the run. The
// memory is keyed by the person alone: ACompanyId matters only on the first call in a run, and a
// later call for the same person gets that first result whatever company it names.
TPayrollRepository::TRunPersonData TPayrollRepository::RunPersonData(qint32 ACompanyId, qint32 APersonId)
{
    if (FRunDepth != 0)
        if (const auto it = FRunPersonData.constFind(APersonId); it != FRunPersonData.cend())
            return *it;
    const TPayrollAdditionsLink& link = TPayrollAdditionsLink::Global();
    TRunPersonData d;
    d.Members = GetPpkMembers(ACompanyId, APersonId);
    d.Titles = QueryDeductionTitles(QStringLiteral("t.id_umowa_wykonawca = :id_osoby"), {QStringLiteral("id_osoby")}, {APersonId}, false);
    d.RefundsNotKept = PpkRefundsOf(link.PersonRefundExclusions, *FConnection, APersonId);
    d.RefundSources = PpkRefundsOf(link.PersonRefundSources, *FConnection, APersonId);
    // Stored only inside a run, matching the test at the top, so a reading made outside one cannot
    // turn up later as old data.
    if (FRunDepth != 0)
        FRunPersonData.insert(APersonId, d);
    return d;
}

// The remembered values carry no version check and stay as first read until they are cleared here.
// Deduction titles and refunds are dropped along with the PPK data, as they share the person's
// entry.
void TPayrollRepository::ForgetRunPpk()
{
    FRunPpkSettings.clear();
    FRunPersonData.clear();
}
