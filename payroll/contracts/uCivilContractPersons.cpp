// Persons and their dated statements: saved with their checks, deleted with their refusals, and a change of
// statements carried to the person's drafts and to the payroll.

#include "payroll/contracts/uCivilContractRepository.h"

#include "payroll/contracts/uCivilContractStoreInternal.h"
#include "payroll/contracts/uPayrollRecordColumns.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "payroll/model/uPayrollValidation.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// Both windows that edit persons: civil contracts and employment.
void CcpRequirePersonRight()
{
    CcRequireAnyRight({{CivilContractsFunction, {upEdit}}, {EmploymentContractsFunction, {upEdit}}});
}

// One list from two maps. CcpBindPerson has to bind both of them, otherwise the parameters of one
// part would have no values in the insert and in the update.
const QStringList CcpPersonColumns = CcPersonMap().Names() + CcRegisteredAddressMap().Names();

void CcpBindPerson(TDbQuery& Q, const TContractPerson& P)
{
    CcPersonMap().Bind(Q, P);
    // The registered address is a record within the person, so its map is given that inner record
    // and not P.
    CcRegisteredAddressMap().Bind(Q, P.Registered);
}

const QStringList CcpStatementColumns = CcStatementMap().Names();

void CcpBindStatement(TDbQuery& Q, const TPersonStatement& S)
{
    CcStatementMap().Bind(Q, S);
}

} // namespace

// Follows the same path as SaveContract: normalised copy, checks, a write under the version, then
// a read of the stored row into APerson. No transaction is opened, because either branch makes a
// single write.
void TCivilContractRepository::SavePerson(TContractPerson& APerson, const QString& AUser)
{
    CcpRequirePersonRight();
    const TContractPerson copy = NormalizeContractPerson(APerson);
    CompanyById(copy.CompanyId);
    const TContractValidationResult check = ValidateContractPerson(copy);
    if (!check.Valid)
        throw ECivilContractError(check.Message);
    // The PESEL has to be unique within one company only; the same person may stand in the
    // registers of two companies. The id condition lets a person be saved again under an unchanged
    // PESEL.
    TDbQuery same(*FConnection, QStringLiteral("SELECT nazwisko, imie FROM umowa_wykonawca WHERE id_firma = :id_firma AND pesel = :pesel "
                                               "AND id <> :id"));
    SetParamInt(same, QStringLiteral("id_firma"), copy.CompanyId);
    SetParamText(same, QStringLiteral("pesel"), copy.Pesel);
    SetParamInt(same, QStringLiteral("id"), copy.Id);
    same.Open();
    // The names are selected instead of a count so that the message can say who already has this
    // PESEL.
    if (!same.Eof())
        throw ECivilContractError(Format(QStringLiteral("Wykonawca z PESEL-em %s jest już w kartotece (%s %s)."), copy.Pesel,
                                         same.Fields(0).AsString(), same.Fields(1).AsString()));
    same.Close();

    const TDbAudit audit{AUser.trimmed(), FClock()};
    qint32 id = copy.Id;
    if (copy.Id != 0) {
        // id_firma is missing from the updated columns, so saving an existing person does not move
        // the row to another company.
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("umowa_wykonawca"),
                                                      CcpPersonColumns + QStringList{QStringLiteral("zmienil"), QStringLiteral("data_modyfikacji")}));
        CcpBindPerson(q, copy);
        BindDbAudit(q, audit);
        // The versions are compared only here, at the write; no earlier read does it as in
        // SaveContract, so the message names the person and not the user who made the change.
        DbExecVersionedUpdate(q, QStringLiteral("umowa_wykonawca"), copy.Id, copy.Version, [&](const QString&) {
            throw ECivilContractConflictError(Format(
                QStringLiteral("Wykonawcę %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), copy.FullName()));
        });
    } else {
        id = DbInsertReturningId(*FConnection, QStringLiteral("umowa_wykonawca"),
                                 QStringList{QStringLiteral("id_firma")} + CcpPersonColumns
                                     + QStringList{QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia"), QStringLiteral("zmienil"),
                                                   QStringLiteral("data_modyfikacji"), QStringLiteral("wersja")},
                                 [&](TDbQuery& q) {
                                     SetParamInt(q, QStringLiteral("id_firma"), copy.CompanyId);
                                     CcpBindPerson(q, copy);
                                     BindDbAudit(q, audit, true);
                                     SetParamInt(q, QStringLiteral("wersja"), 0);
                                 });
    }
    if (!FindPerson(id, APerson))
        throw ECivilContractError(QStringLiteral("Nie odczytano zapisanego wykonawcy."));
}

// Contracts are tested before other uses so that each refusal has its own message. A person
// already gone is no error.
void TCivilContractRepository::DeletePerson(qint32 AId)
{
    CcpRequirePersonRight();
    TContractPerson person;
    if (!FindPerson(AId, person))
        return;
    CompanyById(person.CompanyId);
    TDbQuery contracts(*FConnection, QStringLiteral("SELECT COUNT(*) FROM umowa WHERE id_umowa_wykonawca = :id"));
    SetParamInt(contracts, QStringLiteral("id"), AId);
    contracts.Open();
    if (contracts.Fields(0).AsInteger() > 0)
        throw ECivilContractError(
            Format(QStringLiteral("Wykonawca %s ma umowy - nie można go usunąć (można go wyłączyć)."), person.FullName()));
    contracts.Close();
    // The text goes straight into the refusal below, after the person's name, so an empty one is
    // the sign that nothing else holds the person.
    const QString usage = PersonUsageText(AId);
    if (!usage.isEmpty())
        throw ECivilContractError(
            Format(QStringLiteral("Osoba %s ma %s - nie można jej usunąć (można ją wyłączyć)."), person.FullName(), usage));
    RunInTransaction(*FConnection, [&] {
        // Statements go first because they point to the person; the other order would leave them
        // pointing to a deleted row or be refused by a foreign key. The transaction removes both
        // or neither.
        for (const char* sql : {"DELETE FROM umowa_oswiadczenie WHERE id_umowa_wykonawca = :id", "DELETE FROM umowa_wykonawca WHERE id = :id"}) {
            TDbQuery q(*FConnection, QString::fromLatin1(sql));
            SetParamInt(q, QStringLiteral("id"), AId);
            q.ExecSQL();
        }
    });
}

// Called by SaveStatement and DeleteStatement from within their transactions, after the write, so
// the recalculation reads the new set of statements and an exception here undoes the change.
void TCivilContractRepository::StatementsChanged(qint32 APersonId, TDateTime AFirstDay)
{
    const int firstYear = YearOfDay(AFirstDay);
    // One year past the current one, so that drafts already dated into the next year are reached.
    // With today in 2025 and a first day of 20 May 2024, the loop takes 2024 from month 5, then
    // 2025 and 2026 from month 1. A first day in 2028 gives no pass at all, but the callback is
    // still called.
    const int lastYear = YearOfDay(Today()) + 1;
    for (int year = firstYear; year <= lastYear; ++year)
        RecalculateDraftBills(APersonId, year, year == firstYear ? MonthOfDay(AFirstDay) : 1, 0);
    // The callback is optional, and it runs before the caller's transaction ends.
    if (FStatementChanged)
        FStatementChanged(APersonId, AFirstDay);
}

void TCivilContractRepository::SaveStatement(TPersonStatement& AStatement, const QString& AUser)
{
    CcpRequirePersonRight();
    // The copy collects the new id and the creation stamp. It reaches AStatement only after the
    // transaction, so a failed save leaves the caller's record without an id that was never kept.
    TPersonStatement copy = AStatement;
    copy.ValidFrom = DateOf(copy.ValidFrom);
    copy.Notes = copy.Notes.trimmed();
    TContractPerson person;
    if (!FindPerson(copy.PersonId, person))
        throw ECivilContractError(QStringLiteral("Nie znaleziono wykonawcy oświadczenia."));
    CompanyById(person.CompanyId);
    const TContractValidationResult check = ValidatePersonStatement(copy);
    if (!check.Valid)
        throw ECivilContractError(check.Message);
    // The start day stored so far, read before the update overwrites it. It stays 0 for a new
    // statement, and the choice of the first day below relies on that.
    TDateTime previous = 0;
    if (copy.Id != 0)
        for (const TPersonStatement& s : GetStatements(copy.PersonId))
            if (s.Id == copy.Id)
                previous = s.ValidFrom;

    RunInTransaction(*FConnection, [&] {
        if (copy.Id != 0) {
            // Statements are matched by id alone, without a version, unlike persons and contracts.
            TDbQuery q(*FConnection, PayrollUpdateSql(QStringLiteral("umowa_oswiadczenie"), CcpStatementColumns, QStringLiteral("id = :id")));
            CcpBindStatement(q, copy);
            SetParamInt(q, QStringLiteral("id"), copy.Id);
            q.ExecSQL();
            // Deleted on another workstation meanwhile: saving nothing must not look like saving.
            if (q.RowsAffected() == 0)
                throw ECivilContractConflictError(QStringLiteral("Nie znaleziono oświadczenia - mogło zostać usunięte."));
        } else {
            const TDbAudit audit{AUser.trimmed(), FClock()};
            // Set on the copy because the statement is not read back after saving.
            copy.CreatedBy = audit.User;
            copy.CreatedAt = audit.At;
            copy.Id = DbInsertReturningId(*FConnection, QStringLiteral("umowa_oswiadczenie"),
                                          QStringList{QStringLiteral("id_umowa_wykonawca")} + CcpStatementColumns
                                              + QStringList{QStringLiteral("utworzyl"), QStringLiteral("data_utworzenia")},
                                          [&](TDbQuery& q) {
                                              SetParamInt(q, QStringLiteral("id_umowa_wykonawca"), copy.PersonId);
                                              CcpBindStatement(q, copy);
                                              SetParamText(q, QStringLiteral("utworzyl"), audit.User);
                                              SetParamDateTime(q, QStringLiteral("data_utworzenia"), audit.At);
                                          });
        }
        // The earlier of the old and the new start day. A statement moved from 1 March to 1 June
        // also changes March to May, so the work starts in March; moved the other way it starts in
        // March as well. A new statement has previous 0 and starts on its own day.
        StatementsChanged(copy.PersonId, previous != 0 && previous < copy.ValidFrom ? previous : copy.ValidFrom);
    });
    AStatement = copy;
}

void TCivilContractRepository::DeleteStatement(qint32 AId)
{
    CcpRequirePersonRight();
    // The join is there for the company, which the statement's row does not hold.
    TDbQuery q(*FConnection, QStringLiteral("SELECT o.id_umowa_wykonawca, o.obowiazuje_od, w.id_firma FROM umowa_oswiadczenie o "
                                            "JOIN umowa_wykonawca w ON w.id = o.id_umowa_wykonawca WHERE o.id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return;
    // The person and the day are taken out before the deletion, since the row can no longer supply
    // them afterwards.
    const qint32 personId = q.Fields(0).AsInteger();
    const TDateTime firstDay = DateOf(q.Fields(1).AsDateTime());
    const qint32 companyId = q.Fields(2).AsInteger();
    q.Close();
    CompanyById(companyId);
    RunInTransaction(*FConnection, [&] {
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM umowa_oswiadczenie WHERE id = :id"));
        SetParamInt(del, QStringLiteral("id"), AId);
        del.ExecSQL();
        // Comes after the deletion, so that the drafts are counted without the removed statement.
        StatementsChanged(personId, firstDay);
    });
}
