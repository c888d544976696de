#pragma once
// The function types every stock window holds for the dialogs it opens, so that a caller (or a test)
// can replace any of them before the window is shown.

#include "stock/uProductModel.h"

#include <QString>
#include <functional>

// A question; True for Yes.
using TProductConfirmFunc = std::function<bool(const QString& AQuestion)>;

// The catalogue pick: True and the chosen item when the user picked one.
using TProductPickFunc = std::function<bool(const TProductFilter& AFilter, TProduct& AProduct)>;

class QWidget;

// The default question of a stock window: the Yes/No dialog titled with the window's caption, Yes first.
TProductConfirmFunc DefaultStockConfirm(QWidget* AWindow);
