#pragma once
// The JPK_KR_PD files of the books (table kr_jpk, migration module "VerbilJpk").

#include "ledger/statements/uKrJpkFileStore.h"

class TKrJpkRepository : public TKrJpkFileStore {
public:
    explicit TKrJpkRepository(TKrRepository* ABooks);

protected:
    void RegisterMigrations() override;
};

// Registers module "VerbilJpk" with the global migrator (once).
bool RegisterKrJpkModule();
// Steps 1 and 2 of "VerbilJpk".
void CreateKrJpkTablesV1(TDbConnection& AConnection);
void UpdateKrJpkTablesV2(TDbConnection& AConnection);
void UpdateKrJpkTablesV3(TDbConnection& AConnection);
void UpdateKrJpkTablesV4(TDbConnection& AConnection);
