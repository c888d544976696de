#pragma once
// The transfer store: for now the company's own bank accounts (table firma_rachunek, migration
// module "Przelewy"). One default account per company and currency; a number once per company.

#include "finance/uTransfer.h"
#include "platform/data/DbConnection.h"

class TTransferRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    // Raises EArgumentNilException without a connection, ETransferError for another provider.
    explicit TTransferRepository(TDbConnection* AConnection);

    TDbConnection& Connection() const { return *FConnection; }
    // Ordered by default first, then currency, description and id.
    TCompanyBankAccountList GetAccounts(int ACompanyId, bool AOnlyActive);
    bool FindAccount(int AId, TCompanyBankAccount& AAccount);
    // Normalises, validates and stores the account in one transaction; AAccount receives the stored form.
    void SaveAccount(TCompanyBankAccount& AAccount);
    // Deletes the account AId of company ACompanyId only; refuses one that transfers use; an account
    // that is not there (or belongs to another company) is no error and is left alone.
    void DeleteAccount(int ACompanyId, int AId);

private:
    TDbConnection* FConnection;
    bool FIsSqlServer;
};

// Registers module "Przelewy" with the global migrator (once).
bool RegisterTransferMigrations();
