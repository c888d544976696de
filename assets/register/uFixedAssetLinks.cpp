/*
 * Keeps one process-wide factory for company data, with an object without data where it yields
 * nothing, and builds the unlock request from the signed-in user.
 */
#include "assets/register/uFixedAssetLinks.h"

#include "db/uSessionUser.h"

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
    // An empty std::function throws when called, so it is tested first. A factory that returns
    // null also ends at TNoFixedAssetCompanyData.
    if (FaCompanyDataFactory())
        r = FaCompanyDataFactory()(AConnection);
    if (!r)
        r = std::make_shared<TNoFixedAssetCompanyData>();
    return r;
}

TFixedAssetUnlock FixedAssetUnlock(const QString& AReason)
{
    const std::shared_ptr<ISessionUser> user = SessionUser();
    if (!user)
        return TFixedAssetUnlock{QString(), false, AReason};
    return TFixedAssetUnlock{user->Login(), user->IsAdmin(), AReason};
}
