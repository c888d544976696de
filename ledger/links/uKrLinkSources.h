#pragma once
// The full registry of the books' sources for the program's services, and the contractors as the ledger's
// JPK files name them.

#include "ledger/core/uKrJpkParties.h"
#include "ledger/links/uKrLinkContext.h"

#include <memory>

struct TKrLinkSources {
    // The standard registry over the program's connection with the settings' rate look-up, else the
    // program's, else the stored NBP rates; then the payroll, civil-contract, stock and trip sources of
    // the program's linked stores.
    static std::unique_ptr<TKrSourceRegistry> BuildRegistry(const TKrProgramData& AData, const TKrCompanySourceSettings& ASettings);
};

class TKrContractorJpkParties : public IKrJpkParties {
public:
    // EArgumentNilException without a connection (not owned).
    explicit TKrContractorJpkParties(TDbConnection* AConnection);
    // False, never raising, for an id below 1, a database without contractors or an unknown contractor.
    bool Find(qint32 ACompanyId, qint32 AContractorId, TKrJpkParty& AParty) override;

private:
    TDbConnection* FConnection;
};
