#pragma once
// Which stock windows are built into the program: the creator of each, the catalogue pick of the invoice
// lines, the purchase-receipt window and the purchase side's catalogue, bound into their slots.

// Puts every built window's creator into StockWindowCreators() and fills the slots; a window not yet
// built stays out of the registry and its slot empty.
void BindStockWindowCatalog();
