#pragma once
// How the stock module, which has no widgets, reaches the stock windows: the stock hub installs the
// functions here when it is built into the program; until then a caller finds them empty.

#include "stock/uProductModel.h"

#include <QString>
#include <functional>

struct TCompany;
class TProductRepository;

// The catalogue pick in a chosen unit: True when the user chose an item; AUnitName receives the unit chosen.
using TStockPickProductUnitFunc =
    std::function<bool(TProductRepository* ARepository, const TCompany& ACompany, const TProductFilter& AFilter,
                       TProduct& AProduct, QString& AUnitName, bool AShowStock, const QString& ATitle)>;

struct TStockWindowServices {
    TStockPickProductUnitFunc PickProductUnit;
};

// The program-wide registration point; read afresh at every use.
TStockWindowServices& StockWindowServices();
