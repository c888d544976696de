/*
 * Builds the two-button footer of an edit dialog and wires it: saving runs the caller's function,
 * closing rejects, and the edit right decides which button is the default.
 */
#include "invoices/windows/uInvoiceFormFooter.h"

#include "ui/uAppDialogs.h"

#include <QPushButton>

TEditFooterButtons AddEditFooter(TAppCodeForm* AForm, bool ACanEdit, const std::function<bool()>& ASave)
{
    TEditFooterButtons r;
    // ASave is copied into the handler, which may run long after this call returns.
    r.Save = AForm->AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [AForm, ASave] {
        if (ASave())
            AForm->accept();
    });
    if (ACanEdit) {
        r.Save->setDefault(true);
        r.Close = AForm->AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        r.Close = AForm->AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
        r.Close->setDefault(true);
    }
    AForm->SetControlEnabled(r.Save, ACanEdit);
    return r;
}
