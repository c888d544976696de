#pragma once
// The ledger accounts a purchase line may name: checked against, and picked from, the chart of the
// fiscal year that contains the purchase date. Installed in the purchases while a books context exists.

#include "db/uCompany.h"
#include "ledger/core/uKrRepository.h"
#include "purchases/model/uPurchaseLinks.h"

#include <functional>
#include <memory>

// The pick dialog: (accounts of the year, the year, var number) -> True when the user chose one.
using TKrAccountPickFunc = std::function<bool(const TKrAccounts&, const TKrYear&, QString&)>;

class TKrPurchaseAccounts : public IPurchaseAccounts {
public:
    // EArgumentNilException without a connection (not owned); owns its company register and books.
    explicit TKrPurchaseAccounts(TDbConnection* AConnection);

    bool HasBooks(int ACompanyId, TDateTime ADay) override;
    QString CheckAccount(int ACompanyId, TDateTime ADay, const QString& ANumber, TPurchaseAccount& AAccount) override;
    bool PickAccount(int ACompanyId, TDateTime ADay, TPurchaseAccount& AAccount) override;

    static std::shared_ptr<IPurchaseAccounts> Factory(TDbConnection* AConnection);
    static void Register();
    static void Unregister();
    // TfrmKrAccountPick::Execute unless replaced; empty restores it.
    static void SetPickFunction(TKrAccountPickFunc AFunction);

private:
    bool YearFor(int ACompanyId, TDateTime ADay, TKrYear& AYear);

    std::unique_ptr<TCompanyRepository> FCompanies;
    std::unique_ptr<TKrRepository> FBooks;
};
