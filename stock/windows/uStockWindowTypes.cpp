/*
 * Small helpers that stock windows share: question dialogs, the company subtitle, the test for a
 * plain Enter and the entry check. The two question makers only return closures; the dialog runs
 * when a window calls them later, so they hold their captures by value.
 */
#include "stock/windows/uStockWindowTypes.h"

#include "db/uCompany.h"
#include "platform/rtl/Exception.h"
#include "users/uUsers.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

TProductConfirmFunc DefaultStockConfirm(QWidget* AWindow)
{
    // The caption is read at question time: a window may retitle itself after construction.
    QPointer<QWidget> window(AWindow);
    return [window](const QString& AQuestion) {
        // QPointer becomes null once the window is destroyed, so a late question gets an empty
        // title, not a dangling pointer.
        return Confirm(AQuestion, window ? window->windowTitle() : QString());
    };
}

TProductConfirmFunc StockConfirm(const QString& ATitle, bool ADefaultYes, const QString& AYesCaption)
{
    return [ATitle, ADefaultYes, AYesCaption](const QString& AQuestion) { return Confirm(AQuestion, ATitle, ADefaultYes, AYesCaption); };
}

QString StockCompanySubtitle(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

bool IsPlainEnterKey(const QKeyEvent* AKey)
{
    // Qt marks the keypad's Enter with KeypadModifier; left in, it would fail the comparison with
    // NoModifier.
    const Qt::KeyboardModifiers mods = AKey->modifiers() & ~Qt::KeypadModifier;
    return (AKey->key() == Qt::Key_Return || AKey->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

void RequireStockWindow(const TProductRepository* ARepository, const QString& AMessage)
{
    if (!ARepository)
        throw EArgumentNilException(AMessage);
    RequireSessionRight<EProductError>(StockFunctionCode, TUserPermission::upView);
}
