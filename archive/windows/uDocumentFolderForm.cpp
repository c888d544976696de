/*
 * Lets the user choose the folder in which the archive keeps its documents. The constructor builds
 * the window and fills it from the service; from then on PickFolder writes only to the edit field,
 * while Save hands the typed path and the move option to the service. Execute runs the window
 * modally and reports true when Save has succeeded, since the save button closes the window with
 * mrOk on no other outcome.
 */
#include "archive/windows/uDocumentFolderForm.h"

#include "archive/windows/uDocumentService.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

TfrmDocumentFolder::TfrmDocumentFolder(QWidget* AOwner, TDocumentService* AService)
    : TAppCodeForm(AOwner, QStringLiteral("Folder dokumentów"), QStringLiteral("Skany archiwum - folder wspólny dla wszystkich stanowisk"))
    , FService(AService)
{
    // The check runs after the base class and FService are initialised, so it has to precede
    // Folder and InfoText, which use the pointer.
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Okno folderu wymaga archiwum dokumentów."));
    setObjectName(QStringLiteral("frmDocumentFolder"));
    resize(720, 260);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Folder"));
    TLayoutGroup* row = AddPanel(group, TLayoutDirection::Horizontal);
    FFolder = AddText(row, QStringLiteral("Folder:"), 500, 460);
    AddButton(row, QStringLiteral("Wybierz..."), TAppIcon::aiFolder, [this] { PickFolder(); });
    FMove = AddCheck(group, QStringLiteral("Przenieś pliki do nowego folderu"));
    FMove->setChecked(true);
    FInfo = AddLabel(group, QString(), true);
    FInfo->setWordWrap(true);

    AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    // Only existing folders; the dialog opens in the typed folder when there is one.
    FFolderPicker = [this](const QString& AInitial) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Folder dokumentów"),
                                                 QFileInfo(AInitial).isDir() ? AInitial : QString(), QFileDialog::ShowDirsOnly);
    };

    FFolder->setText(FService->Folder());
    FInfo->setText(InfoText());
}

bool TfrmDocumentFolder::Execute(TDocumentService* AService)
{
    TfrmDocumentFolder window(nullptr, AService);
    return window.exec() == mrOk;
}

QWidget* TfrmDocumentFolder::InitialFocus() { return FFolder; }

QString TfrmDocumentFolder::InfoText()
{
    const QString folder = FService->Folder();
    const int count = static_cast<int>(FService->Repository().GetAllDocuments().size());
    return Format(QStringLiteral("Bieżący folder: %s (%s). Dokumentów w archiwum: %d."),
                  folder.isEmpty() ? QStringLiteral("nieustawiony") : folder,
                  FService->FolderIsDefault() ? QStringLiteral("domyślny, obok bazy danych") : QStringLiteral("ustawiony dla bazy"), count);
}

bool TfrmDocumentFolder::PickFolder()
{
    if (!FFolderPicker)
        return false;
    // The picker is a replaceable function, and an empty answer means cancelled, so the typed text
    // stays as it was.
    const QString chosen = FFolderPicker(FFolder->text());
    if (chosen.isEmpty())
        return false;
    // Qt returns paths with forward slashes; on Windows "D:/Skany" becomes "D:\Skany" in the
    // field.
    FFolder->setText(QDir::toNativeSeparators(chosen));
    return true;
}

bool TfrmDocumentFolder::Save()
{
    int moved = 0;
    try {
        // ChangeFolder returns the number of moved files for the status. On an EDocumentError the
        // message appears in the window, which stays open with the typed path intact.
        moved = FService->ChangeFolder(FFolder->text(), FMove->isChecked());
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    SetStatus(Format(QStringLiteral("Folder dokumentów: %s (przeniesiono plików: %d)."), FService->Folder(), moved));
    return true;
}
