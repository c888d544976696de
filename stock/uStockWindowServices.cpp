/*
 * Keeps one shared set of hooks, created on first call.
 */
#include "stock/uStockWindowServices.h"

TStockWindowServices& StockWindowServices()
{
    static TStockWindowServices services;
    return services;
}
