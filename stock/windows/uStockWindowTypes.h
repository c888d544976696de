#pragma once
// The function types every stock window holds for the dialogs it opens, so that a caller (or a test)
// can replace any of them before the window is shown.

#include "stock/uProductModel.h"

#include "db/uCompany.h"
#include "ui/uAppCatchToStatus.h"

#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;
class TProductRepository;

// A question; True for Yes.
using TProductConfirmFunc = std::function<bool(const QString& AQuestion)>;

// The catalogue pick: True and the chosen item when the user picked one.
using TProductPickFunc = std::function<bool(const TProductFilter& AFilter, TProduct& AProduct)>;

// An extra test of the pick dialog's items: False leaves the item out.
using TProductMatchFunc = std::function<bool(const TProduct& AProduct)>;

// The default question of a stock window: the Yes/No dialog titled with the window's caption, Yes first.
TProductConfirmFunc DefaultStockConfirm(QWidget* AWindow);
// The question dialog with a title of its own, the default answer and the caption of the Yes button.
TProductConfirmFunc StockConfirm(const QString& ATitle, bool ADefaultYes, const QString& AYesCaption);

// Enter or the keypad's Enter without Shift, Ctrl or Alt.
bool IsPlainEnterKey(const QKeyEvent* AKey);

// "Short name (NIP ...)", the subtitle of the company's stock windows.
QString StockCompanySubtitle(const TCompany& ACompany);

// The first check of a stock window: a repository (else the argument error with AMessage) and the signed-in
// user's right to view stock; fail-closed, before anything is read.
void RequireStockWindow(const TProductRepository* ARepository, const QString& AMessage);

// Runs a repository call of a window: the module's and the company register's refusals go to the window's
// status line unchanged; anything else reaches the program's general handler.
template <class TForm, class TAction>
bool CatchStockErrors(TForm& AForm, TAction&& AAction)
{
    return CatchToStatus<EProductError, ECompanyError>(AForm, std::forward<TAction>(AAction));
}
