#pragma once
// The JPK_ST_KR files of the books (table kr_jpk_st, migration module "VerbilJpkSt"): the number of
// assets in DocumentCount, the sums of the tax and book write-offs of the year in DebitTotal and CreditTotal.

#include "ledger/statements/uKrJpkFileStore.h"

class TKrJpkStRepository : public TKrJpkFileStore {
public:
    explicit TKrJpkStRepository(TKrRepository* ABooks);

protected:
    void RegisterMigrations() override;
};

// Registers module "VerbilJpkSt" with the global migrator (once).
bool RegisterKrJpkStMigrations();
// Steps 1 and 2 of "VerbilJpkSt".
void CreateKrJpkStTablesV1(TDbConnection& AConnection);
void UpdateKrJpkStTablesV2(TDbConnection& AConnection);
