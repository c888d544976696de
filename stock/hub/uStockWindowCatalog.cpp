#include "stock/hub/uStockWindowCatalog.h"

#include "stock/hub/uStockWindows.h"
#include "stock/uStockWindowServices.h"
#include "stock/windows/uProductPickForm.h"

#include <QList>
#include <memory>
#include <utility>

namespace {

// The stock documents, all kinds or only assembly, with what the registry holds for them.
QWidget* MakeStockDocuments(TStockWindows& ARegistry, bool AAssemblyOnly)
{
    auto form = std::make_unique<TfrmStockDocuments>(nullptr, ARegistry.Products(), ARegistry.Company(), ARegistry.Access(),
                                                     ARegistry.Today(), AAssemblyOnly);
    if (TStockImportFunc import = ARegistry.PurchaseImport()) form->SetPurchaseImport(std::move(import));
    if (ARegistry.JpkMagInvoices) form->JpkMagInvoices = ARegistry.JpkMagInvoices;
    if (ARegistry.JpkMagTaxOffice) form->JpkMagTaxOffice = ARegistry.JpkMagTaxOffice;
    form->JpkMagCounts = ARegistry.JpkMagCounts;
    if (ARegistry.Parties) form->Parties = ARegistry.Parties;
    if (ARegistry.Invoicing) form->SetInvoicing(ARegistry.Invoicing);
    return form.release();
}

// One row per window built, by the window's key; each window adds its row as it joins the program.
const QList<std::pair<QString, TStockWindowCreateFunc>>& BuiltStockWindows()
{
    static const QList<std::pair<QString, TStockWindowCreateFunc>> windows = {
        {QStringLiteral("STOCK"), [](TStockWindows& ARegistry) { return MakeStockDocuments(ARegistry, false); }},
        {QStringLiteral("STOCK_ASSEMBLY"), [](TStockWindows& ARegistry) { return MakeStockDocuments(ARegistry, true); }},
    };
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
