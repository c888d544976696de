/*
 * Gives the fixed-asset register a company's transition date from the start of its books, through
 * a registered factory that hands out the empty provider when there is no connection.
 */
#include "ledger/links/uVerbilFixedAssetCompanyData.h"

#include "ledger/links/uCompanyBooksStart.h"

TVerbilFixedAssetCompanyData::TVerbilFixedAssetCompanyData(TDbConnection* AConnection, TKrRepository* ABooks)
    : FConnection(AConnection), FBooks(ABooks)
{
}

TDateTime TVerbilFixedAssetCompanyData::TransitionDate(qint32 ACompanyId)
{
    // Without a connection the answer is 0, the empty date.
    return FConnection ? CompanyBooksStart(FConnection, FBooks, ACompanyId) : 0;
}

void RegisterVerbilFixedAssetCompanyData()
{
    RegisterFixedAssetCompanyData([](TDbConnection* AConnection) -> IFixedAssetCompanyDataPtr {
        if (!AConnection)
            return std::make_shared<TNoFixedAssetCompanyData>();
        return std::make_shared<TVerbilFixedAssetCompanyData>(AConnection);
    });
}

void UnregisterVerbilFixedAssetCompanyData()
{
    UnregisterFixedAssetCompanyData();
}
