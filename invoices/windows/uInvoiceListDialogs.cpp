/*
 * Supplies the list windows with ready dialogs, mostly by passing the arguments on to shared ones;
 * only the save dialog has steps of its own, starting in the application's last folder and
 * remembering the new choice.
 */
#include "invoices/windows/uInvoiceListDialogs.h"

#include "ledger/windows/uPendingDraftsForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFileFolder.h"

#include <QApplication>
#include <QFileDialog>

bool ConfirmListAction(const QString& AMessage, const QString& ATitle, const QString& AYesCaption, bool ADefaultYes)
{
    return Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
}

QString AskListSaveFile(const QString& ATitle, const QString& AFilter, const QString& ASuffix, const QString& AProposed)
{
    QFileDialog dialog(QApplication::activeWindow(), ATitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(AFilter);
    // Qt adds the suffix when the typed name has none: with "pdf", "raport" becomes "raport.pdf".
    dialog.setDefaultSuffix(ASuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setDirectory(AppLastFolder());
    dialog.selectFile(InAppLastFolder(AProposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The folder is remembered only after acceptance, so a cancelled dialog leaves the previous
    // one in place.
    RememberAppFolder(dialog.selectedFiles().constFirst());
    return dialog.selectedFiles().constFirst();
}

void ShowListEmailFailure(const QString& AMessage)
{
    // An empty text shows nothing, so callers may pass their message without testing it.
    if (!AMessage.isEmpty())
        ShowError(AMessage, QStringLiteral("Wysyłka e-mailem"));
}

void ShowListPendingDrafts(TDbConnection* AConnection, const TDocumentDraftOwner& AOwner,
                           const std::function<bool(const TDocumentDraftInfo&)>& AOnOpen,
                           const std::function<void(const TDocumentDraftInfo&)>& AOnDiscard,
                           const std::function<QString(const QString&)>& AOnTypeName)
{
    TfrmPendingDrafts::Execute(AConnection, AOwner, AOnOpen, AOnDiscard, AOnTypeName);
}
