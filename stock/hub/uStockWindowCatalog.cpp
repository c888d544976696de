#include "stock/hub/uStockWindowCatalog.h"

#include "stock/hub/uStockWindows.h"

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
}
