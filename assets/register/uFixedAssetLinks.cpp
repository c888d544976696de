#include "assets/register/uFixedAssetLinks.h"

namespace {

TFixedAssetCompanyDataFactory& FaCompanyDataFactory()
{
    static TFixedAssetCompanyDataFactory factory;
    return factory;
}

} // namespace

void RegisterFixedAssetCompanyData(TFixedAssetCompanyDataFactory AFactory)
{
    FaCompanyDataFactory() = std::move(AFactory);
}

void UnregisterFixedAssetCompanyData()
{
    FaCompanyDataFactory() = nullptr;
}

IFixedAssetCompanyDataPtr CreateFixedAssetCompanyData(TDbConnection* AConnection)
{
    IFixedAssetCompanyDataPtr r;
    if (FaCompanyDataFactory())
        r = FaCompanyDataFactory()(AConnection);
    if (!r)
        r = std::make_shared<TNoFixedAssetCompanyData>();
    return r;
}

TFixedAssetUnlock FixedAssetUnlock(const QString& AUserLogin, bool AIsAdmin, const QString& AReason)
{
    return TFixedAssetUnlock{AUserLogin, AIsAdmin, AReason};
}
