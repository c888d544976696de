#include "stock/hub/uStockWindowCatalog.h"

#include "stock/hub/uStockWindows.h"
#include "stock/uStockWindowServices.h"
#include "stock/windows/uProductPickForm.h"

#include <QList>
#include <utility>

namespace {

// One row per window built, by the window's key; each window adds its row as it joins the program.
const QList<std::pair<QString, TStockWindowCreateFunc>>& BuiltStockWindows()
{
    static const QList<std::pair<QString, TStockWindowCreateFunc>> windows = {};
    return windows;
}

} // namespace

void BindStockWindowCatalog()
{
    QHash<QString, TStockWindowCreateFunc>& creators = StockWindowCreators();
    for (const auto& [key, create] : BuiltStockWindows()) creators.insert(key, create);
    // The invoice line's catalogue pick in a chosen unit.
    StockWindowServices().PickProductUnit = [](TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter,
                                               TProduct& AProduct, QString& AUnitName, bool AShowStock, const QString& ATitle) {
        return TfrmProductPick::ExecuteUnit(ARepository, ACompany, AFilter, AProduct, AUnitName, AShowStock, ATitle);
    };
}
