#pragma once
// The fiscal windows the documents hub opens by key, registered by the program's wiring.

#include <memory>

class TfrmFiscal;
class TProductRepository;
struct TCompany;
struct TUser;

bool RegisterFiscalWindows();
// The stock issues (WZ) of the window's reports and receipts over AProducts; each hook only with the stock
// right it needs. Nothing without a product repository.
void BindFiscalStockHooks(TfrmFiscal& AForm, const std::shared_ptr<TProductRepository>& AProducts, const TCompany& ACompany,
                          const TUser& AUser);
