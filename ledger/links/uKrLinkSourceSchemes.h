#pragma once
// The posting schemes and category accounts a company gets when its books are set up.

#include "ledger/posting/uKrSchemeRepository.h"

struct TKrSchemeInstallCounts {
    int StandardSchemes = 0;
    int StandardCategoryAccounts = 0;
    int SourceSchemes = 0;
    int SourceCategoryAccounts = 0;
};

struct TKrSourceSchemes {
    // The standard schemes of the source kinds the company has none of and the missing standard category
    // accounts, both for the unit type of its latest year. The schemes of the module sources come with
    // those sources; until then their counts stay 0. Raises EArgumentNilException without a repository.
    static TKrSchemeInstallCounts Install(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, qint32 ACompanyId,
                                          const QString& AUser);
};
