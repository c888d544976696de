/*
 * Keeps the suspension periods in a database table and stores one only after the checks of
 * TBusinessSuspension have passed. The schema comes first: CreateSchema sets up the companies'
 * schema, registers the migration and runs it; while the table is absent, GetSuspensions returns
 * an empty list. Save relies on that same read to compare a cleaned copy with the company's stored
 * periods inside its transaction. Saving and deleting ask for a session right, reading does not.
 */
#include "assets/register/uBusinessSuspensionRepository.h"

#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "users/uUsers.h"

namespace {

QString BsModule()
{
    return QStringLiteral("ZawieszenieDzialalnosci");
}

const QString BsFunction = QStringLiteral("FIXED_ASSETS");

void BsRequire(TUserPermission ARight)
{
    RequireSessionRight<EBusinessSuspensionError>(BsFunction, ARight);
}

// The unique key on company and day of suspension is more than a guard against duplicates: Save
// finds the id of a freshly inserted row by exactly these two columns. The day of resumption may
// be NULL, which stands for an open period.
void CreateBusinessSuspensionTable(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    C.ExecSQL(QStringLiteral("CREATE TABLE firma_zawieszenie (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, data_zawieszenia ") + dt + QStringLiteral(" NOT NULL, data_wznowienia ")
              + dt + QStringLiteral(", uwagi ") + DbVarCharType(C, 500) + QStringLiteral(", utworzyl ") + DbVarCharType(C, 100)
              + QStringLiteral(", data_utworzenia ") + dt
              + QStringLiteral(", CONSTRAINT fk_firma_zawieszenie_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT uq_firma_zawieszenie_dzien UNIQUE (id_firma, data_zawieszenia))"));
}

} // namespace

bool RegisterBusinessSuspensionMigrations()
{
    // The table has a foreign key to firma, so the companies' migrations are registered ahead of
    // this module's.
    RegisterCompanyMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // Both program start-up code and CreateSchema may call this; the test keeps the step from
    // being added twice.
    if (m.HasModule(BsModule()))
        return true;
    m.AddProc(BsModule(), 1, QStringLiteral("Okresy zawieszenia działalności firmy"), CreateBusinessSuspensionTable);
    return true;
}

TBusinessSuspensionRepository::TBusinessSuspensionRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Okresy zawieszenia działalności wymagają połączenia z bazą danych."));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

// Defined here, where TCompanyRepository is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
TBusinessSuspensionRepository::~TBusinessSuspensionRepository() = default;

bool TBusinessSuspensionRepository::SchemaExists()
{
    return TableExists(*FConnection, QStringLiteral("firma_zawieszenie"));
}

void TBusinessSuspensionRepository::CreateSchema()
{
    // Callers of this class get one exception type, so a company schema error is rethrown with its
    // message unchanged.
    try {
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        throw EBusinessSuspensionError(e.Message());
    }
    RegisterBusinessSuspensionMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, BsModule(), error))
        throw EBusinessSuspensionError(error);
}

TBusinessSuspensions TBusinessSuspensionRepository::GetSuspensions(qint32 ACompanyId)
{
    TBusinessSuspensions r;
    if (!SchemaExists())
        return r;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_firma, data_zawieszenia, data_wznowienia, uwagi, utworzyl, "
                                            "data_utworzenia FROM firma_zawieszenie WHERE id_firma = :id_firma "
                                            "ORDER BY data_zawieszenia, id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    for (q.Open(); !q.Eof(); q.Next()) {
        TBusinessSuspension s;
        s.Id = q.Fields(0).AsInteger();
        s.CompanyId = q.Fields(1).AsInteger();
        s.SuspendedFrom = DateOf(q.Fields(2).AsDateTime());
        // NULL becomes 0, the value by which IsOpen recognises a lasting suspension.
        s.ResumedOn = q.Fields(3).IsNull() ? 0 : DateOf(q.Fields(3).AsDateTime());
        s.Notes = q.Fields(4).AsString();
        s.CreatedBy = q.Fields(5).AsString();
        s.CreatedAt = q.Fields(6).IsNull() ? 0 : q.Fields(6).AsDateTime();
        r.append(s);
    }
    return r;
}

void TBusinessSuspensionRepository::Save(TBusinessSuspension& AItem, const QString& AUser)
{
    BsRequire(AItem.Id == 0 ? upAdd : upEdit);
    // All work is done on a copy, so the caller's item stays as it was when a check or the write
    // throws.
    TBusinessSuspension item = AItem;
    // Times are cut off before validation and binding, so the day that is checked is also the day
    // that is written and later searched for.
    item.SuspendedFrom = DateOf(item.SuspendedFrom);
    item.ResumedOn = DateOf(item.ResumedOn);
    item.Notes = item.Notes.trimmed();
    const QString message = item.Validate();
    if (!message.isEmpty())
        throw EBusinessSuspensionError(message);

    // The overlap check and the write under one write lock, so two workstations cannot both store
    // overlapping periods.
    RunInTransaction(*FConnection, [&] {
        TBusinessSuspension found;
        // The list is read inside the transaction, not before it, or it could be out of date by
        // the time of the write. When editing, the item's own row is skipped by its Id.
        if (FindOverlappingSuspension(GetSuspensions(item.CompanyId), item, found))
            throw EBusinessSuspensionError(QStringLiteral("Okres nakłada się na zawieszenie ") + found.Text() + u'.');
        // Binds the parameters that UPDATE and INSERT have in common; each statement adds its own
        // afterwards.
        auto bind = [&](TDbQuery& q) {
            SetParamInt(q, QStringLiteral("id_firma"), item.CompanyId);
            SetParamDate(q, QStringLiteral("od"), item.SuspendedFrom);
            SetParamDate(q, QStringLiteral("do"), item.ResumedOn);
            SetParamText(q, QStringLiteral("uwagi"), item.Notes);
        };
        if (item.Id != 0) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE firma_zawieszenie SET data_zawieszenia = :od, data_wznowienia = :do, "
                                                    "uwagi = :uwagi WHERE id = :id AND id_firma = :id_firma"));
            bind(q);
            SetParamInt(q, QStringLiteral("id"), item.Id);
            q.ExecSQL();
            // No row matches when the period has been deleted in the meantime or the id belongs to
            // another company.
            if (q.RowsAffected() == 0)
                throw EBusinessSuspensionError(QStringLiteral("Okres zawieszenia nie istnieje - mógł zostać usunięty."));
        } else {
            item.CreatedBy = AUser;
            item.CreatedAt = Now();
            TDbQuery q(*FConnection, QStringLiteral("INSERT INTO firma_zawieszenie (id_firma, data_zawieszenia, data_wznowienia, "
                                                    "uwagi, utworzyl, data_utworzenia) VALUES (:id_firma, :od, :do, :uwagi, "
                                                    ":utworzyl, :teraz)"));
            bind(q);
            SetParamText(q, QStringLiteral("utworzyl"), AUser);
            SetParamDateTime(q, QStringLiteral("teraz"), item.CreatedAt);
            q.ExecSQL();
            // Reads the new id back by company and day; the unique key guarantees at most one such
            // row.
            TDbQuery n(*FConnection, QStringLiteral("SELECT id FROM firma_zawieszenie WHERE id_firma = :id_firma AND "
                                                    "data_zawieszenia = :od"));
            SetParamInt(n, QStringLiteral("id_firma"), item.CompanyId);
            SetParamDate(n, QStringLiteral("od"), item.SuspendedFrom);
            n.Open();
            item.Id = n.Fields(0).AsInteger();
        }
    });
    // Reached only when the transaction has ended without an exception; this hands the new Id, the
    // author and the trimmed values to the caller.
    AItem = item;
}

void TBusinessSuspensionRepository::Delete(qint32 ACompanyId, qint32 AId)
{
    BsRequire(upDelete);
    // The company is part of the condition, so an id of another company's period deletes nothing.
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM firma_zawieszenie WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.ExecSQL();
}
