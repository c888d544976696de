#pragma once
// The archive's shared folder, common to all workstations of the database: shows the current one and
// whether it is the default, and changes it through the service, moving the files when asked.

#include "ui/uAppCodeForm.h"

#include <functional>

class QCheckBox;
class TDocumentService;

// The chosen folder, or an empty text when the user cancelled.
using TDocumentFolderPickFunc = std::function<QString(const QString& AInitial)>;

class TfrmDocumentFolder : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a service.
    TfrmDocumentFolder(QWidget* AOwner, TDocumentService* AService);

    // Modal; true only after a successful save.
    static bool Execute(TDocumentService* AService);

    bool PickFolder();
    bool Save();

    QLineEdit* FolderEdit() const { return FFolder; }
    QCheckBox* MoveCheck() const { return FMove; }
    QLabel* InfoLabel() const { return FInfo; }
    const TDocumentFolderPickFunc& FolderPicker() const { return FFolderPicker; }
    void SetFolderPicker(TDocumentFolderPickFunc APicker) { FFolderPicker = std::move(APicker); }

protected:
    QWidget* InitialFocus() override;

private:
    QString InfoText();

    TDocumentService* FService;
    QLineEdit* FFolder = nullptr;
    QCheckBox* FMove = nullptr;
    QLabel* FInfo = nullptr;
    TDocumentFolderPickFunc FFolderPicker;
};
