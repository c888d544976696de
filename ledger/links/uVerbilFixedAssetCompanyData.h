#pragma once
// The books' answers to the fixed-asset register about a company: the first day of its records in the
// program is the register's transition date.

#include "assets/register/uFixedAssetLinks.h"

class TKrRepository;

class TVerbilFixedAssetCompanyData : public IFixedAssetCompanyData {
public:
    // ABooks may be nil: the fiscal years are then read from the connection (not owned, nor is ABooks).
    explicit TVerbilFixedAssetCompanyData(TDbConnection* AConnection, TKrRepository* ABooks = nullptr);

    void CreateSchema() override {}
    TDateTime TransitionDate(qint32 ACompanyId) override;
    QString OwnersText(qint32, const TDepreciationEntries&) override { return {}; }

private:
    TDbConnection* FConnection;
    TKrRepository* FBooks;
};

// The factory of the books' provider, registered while the modules are linked.
void RegisterVerbilFixedAssetCompanyData();
void UnregisterVerbilFixedAssetCompanyData();
