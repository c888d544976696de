/*
 * Stores the company's bank accounts in table firma_rachunek and registers the migration that
 * creates it. Reads share one column list and one row reader. SaveAccount normalises, validates
 * and looks for a duplicate number before it writes, then clears the other defaults of the same
 * currency in the same transaction. SQL Server and the other supported provider differ in how a
 * new key is fetched, which the constructor settles once per repository.
 */
#include "finance/uTransferRepository.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

QString TransferProviderMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Przelewy są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

// ReadCompanyAccount looks these columns up by name, so a column added to the one must be added to
// the other.
const QString kAccountColumns = QStringLiteral("SELECT id, id_firma, nazwa, numer, waluta, domyslny, aktywny FROM firma_rachunek");

void CreateCompanyAccountTable(TDbConnection& AConnection)
{
    // The compact SQL Server edition is tested separately, on the connection, because the provider
    // name alone does not rule it out.
    if (!TTransferRepository::IsSupportedProvider(AConnection.ProviderName()) || IsSqlServerCompact(AConnection))
        throw ETransferError(TransferProviderMessage(DbEngineName(AConnection)));
    // The lengths 100, 26 and 3 match what Validate lets through. The unique key covers company
    // and number together, so two companies may hold the same number while one company cannot hold
    // it twice.
    AConnection.ExecSQL(QStringLiteral("CREATE TABLE firma_rachunek (id ") + DbIdentityKeyType(AConnection, false)
                        + QStringLiteral(", id_firma ") + DbIntegerType(AConnection) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("nazwa ") + DbVarCharType(AConnection, 100) + QStringLiteral(", ")
                        + QStringLiteral("numer ") + DbVarCharType(AConnection, 26) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("waluta ") + DbVarCharType(AConnection, 3) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("domyslny ") + DbSmallIntType(AConnection) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("aktywny ") + DbSmallIntType(AConnection) + QStringLiteral(" NOT NULL, ")
                        + QStringLiteral("CONSTRAINT fk_firma_rachunek_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
                        + QStringLiteral("CONSTRAINT uq_firma_rachunek_numer UNIQUE (id_firma, numer))"));
}

TCompanyBankAccount ReadCompanyAccount(const TDbQuery& Q)
{
    TCompanyBankAccount a;
    a.Id = Q.FieldByName(QStringLiteral("id")).AsInteger();
    a.CompanyId = Q.FieldByName(QStringLiteral("id_firma")).AsInteger();
    a.Name = Q.FieldByName(QStringLiteral("nazwa")).AsString();
    a.AccountNumber = Q.FieldByName(QStringLiteral("numer")).AsString();
    a.CurrencyCode = Q.FieldByName(QStringLiteral("waluta")).AsString();
    a.IsDefault = Q.FieldByName(QStringLiteral("domyslny")).AsInteger() != 0;
    a.Active = Q.FieldByName(QStringLiteral("aktywny")).AsInteger() != 0;
    return a;
}

// Initialising this constant runs the registration at program start, without an explicit call. The
// constructor refers to it so that it counts as used.
const bool kTransferMigrationsRegistered = RegisterTransferMigrations();

} // namespace

bool RegisterTransferMigrations()
{
    RegisterCompanyMigrations(); // firma_rachunek refers to firma
    TDbMigrator& m = TDbMigrator::Global();
    // The check makes repeated calls harmless: a second call finds the module and adds nothing.
    if (!m.HasModule(QStringLiteral("Przelewy")))
        m.AddProc(QStringLiteral("Przelewy"), 1, QStringLiteral("Przelewy - rachunki firmy"), CreateCompanyAccountTable);
    return true;
}

bool TTransferRepository::IsSupportedProvider(const QString& AProvider)
{
    return TCompanyRepository::IsSupportedProvider(AProvider);
}

TTransferRepository::TTransferRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    (void)kTransferMigrationsRegistered;
    // The null check must come first, because the provider test below already dereferences the
    // connection.
    if (!FConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium przelewów wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(FConnection->ProviderName()))
        throw ETransferError(TransferProviderMessage(FConnection->ProviderName()));
    FIsSqlServer = IsSqlServer(*FConnection);
}

TCompanyBankAccountList TTransferRepository::GetAccounts(int ACompanyId, bool AOnlyActive)
{
    QString sql = kAccountColumns + QStringLiteral(" WHERE id_firma = :id_firma");
    if (AOnlyActive)
        sql += QStringLiteral(" AND aktywny = 1");
    // Defaults hold 1 and the rest 0, so descending order puts the defaults first; a company can
    // have several, one per currency.
    sql += QStringLiteral(" ORDER BY domyslny DESC, waluta, nazwa, id");
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    TCompanyBankAccountList r;
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back(ReadCompanyAccount(q));
    return r;
}

bool TTransferRepository::FindAccount(int AId, TCompanyBankAccount& AAccount)
{
    // Cleared before the search, so a caller that gets false holds an empty record and not the
    // data of an earlier lookup.
    AAccount = TCompanyBankAccount();
    TDbQuery q(*FConnection, kAccountColumns + QStringLiteral(" WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.Open();
    if (q.Eof())
        return false;
    AAccount = ReadCompanyAccount(q);
    return true;
}

void TTransferRepository::SaveAccount(TCompanyBankAccount& AAccount)
{
    // All work is done on a copy. AAccount is assigned in the last line, so after an exception the
    // caller still has its own input, with Id 0 for an account that was not stored.
    TCompanyBankAccount a = NormalizeCompanyAccount(AAccount);
    const QString invalid = a.Validate();
    if (!invalid.isEmpty())
        throw ETransferError(invalid);
    {
        // Excluding the account's own id lets an existing account be saved again with its number
        // unchanged. The query gives a readable message where the unique key would raise a
        // database error.
        TDbQuery dup(*FConnection, QStringLiteral("SELECT COUNT(*) FROM firma_rachunek WHERE id_firma = :id_firma AND numer = :numer AND id <> :id"));
        SetParamInt(dup, QStringLiteral("id_firma"), a.CompanyId);
        SetParamText(dup, QStringLiteral("numer"), a.AccountNumber);
        SetParamInt(dup, QStringLiteral("id"), a.Id);
        dup.Open();
        if (dup.Fields(0).AsInteger() > 0)
            throw ETransferError(QStringLiteral("Ten rachunek jest już zapisany w firmie."));
    }
    // A transaction of its own, or the caller's when one is open.
    const bool own = !FConnection->InTransaction();
    if (own)
        FConnection->StartTransaction();
    try {
        const auto bindAccount = [&a](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), a.CompanyId);
            SetParamText(Q, QStringLiteral("nazwa"), a.Name);
            SetParamText(Q, QStringLiteral("numer"), a.AccountNumber);
            SetParamText(Q, QStringLiteral("waluta"), a.CurrencyCode);
            SetParamBool(Q, QStringLiteral("domyslny"), a.IsDefault);
            SetParamBool(Q, QStringLiteral("aktywny"), a.Active);
        };
        // Id 0 marks an account that is not stored yet.
        if (a.Id != 0) {
            // The company is part of the condition, so an update cannot move an account to another
            // company. A wrong id or company then changes no row, which is reported below as an
            // error instead of passing as a save.
            TDbQuery q(*FConnection, QStringLiteral("UPDATE firma_rachunek SET nazwa = :nazwa, numer = :numer, waluta = :waluta, "
                                                    "domyslny = :domyslny, aktywny = :aktywny WHERE id = :id AND id_firma = :id_firma"));
            bindAccount(q);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            q.ExecSQL();
            if (q.RowsAffected() == 0)
                throw ETransferError(QStringLiteral("Nie znaleziono rachunku firmy do zmiany."));
        } else {
            const QString insert = QStringLiteral("INSERT INTO firma_rachunek (id_firma, nazwa, numer, waluta, domyslny, aktywny)");
            const QString values = QStringLiteral(" VALUES (:id_firma, :nazwa, :numer, :waluta, :domyslny, :aktywny)");
            if (FIsSqlServer) {
                // SQL Server returns the new key from the INSERT itself, so the statement is
                // opened like a query and not executed.
                TDbQuery q(*FConnection, insert + QStringLiteral(" OUTPUT INSERTED.id") + values);
                bindAccount(q);
                q.Open();
                a.Id = q.Fields(0).AsInteger();
            } else {
                TDbQuery q(*FConnection, insert + values);
                bindAccount(q);
                q.ExecSQL();
                // The last rowid belongs to the connection, so it must be read on the same one and
                // before another insert.
                q.SetSQL(QStringLiteral("SELECT last_insert_rowid()"));
                q.Open();
                a.Id = q.Fields(0).AsInteger();
            }
        }
        // Runs after the insert because the condition needs the new id. Saving account 7 as the
        // EUR default clears the flag on the company's other EUR accounts and leaves its PLN
        // default alone. Saving an account without the flag appoints no other default.
        if (a.IsDefault) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE firma_rachunek SET domyslny = 0 WHERE id_firma = :id_firma AND waluta = :waluta AND id <> :id"));
            SetParamInt(q, QStringLiteral("id_firma"), a.CompanyId);
            SetParamText(q, QStringLiteral("waluta"), a.CurrencyCode);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            q.ExecSQL();
        }
        if (own)
            FConnection->Commit();
    } catch (...) {
        // A transaction opened by the caller is left open for the caller to roll back; the
        // rethrown error tells it to.
        if (own) {
            try {
                FConnection->Rollback();
            } catch (const Exception&) {
                // the write's own error is the one to report
            }
        }
        throw;
    }
    AAccount = a;
}

void TTransferRepository::DeleteAccount(int ACompanyId, int AId)
{
    TCompanyBankAccount a;
    // The company is compared as well, so a foreign account is treated like a missing one before
    // its use is counted.
    if (!FindAccount(AId, a) || a.CompanyId != ACompanyId)
        return;
    // Until the transfer tables exist no transfer can use the account.
    if (TableExists(*FConnection, QStringLiteral("przelew"))) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM przelew WHERE id_firma_rachunek = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.Open();
        const int uses = q.Fields(0).AsInteger();
        if (uses > 0)
            throw ETransferError(Format(QStringLiteral("Rachunku %s nie można usunąć - jest użyty w przelewach (%d). Oznacz go jako nieaktywny."),
                                        a.DisplayText(), uses));
    }
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM firma_rachunek WHERE id = :id AND id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.ExecSQL();
}
