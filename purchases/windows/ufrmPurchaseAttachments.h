#pragma once
// The files attached to one saved purchase invoice: added with a description, opened through a private
// copy, saved elsewhere and deleted. Each add and delete is stored at once.

#include "purchases/storage/uPurchaseRepository.h"
#include "ui/uAppCodeForm.h"

#include <QList>
#include <functional>

class QLineEdit;
class QPushButton;

// Asks for the file to add; empty when cancelled.
using TPurchaseAttachmentPickFunc = std::function<QString()>;
// Asks where to save, given the suggested file name; empty when cancelled.
using TPurchaseAttachmentSaveFunc = std::function<QString(const QString& ASuggestedName)>;
// Opens a file in the program the desktop associates with it.
using TPurchaseAttachmentOpenProc = std::function<void(const QString& APath)>;

class TfrmPurchaseAttachments : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentException without a repository.
    TfrmPurchaseAttachments(QWidget* AOwner, TPurchaseRepository* ARepository, int AInvoiceId, const QString& AInvoiceNumber,
                            const QString& ALogin, bool ACanEdit);

    static void Execute(TPurchaseRepository* ARepository, int AInvoiceId, const QString& AInvoiceNumber, const QString& ALogin,
                        bool ACanEdit);

    // The folder of the copies that "Otwórz" opens: "QEV-Zalaczniki" in the user's runtime folder, created
    // private to the user; empty with AError when it cannot be used safely.
    static QString CopyFolder(QString& AError);

    void LoadItems();
    bool AddFile(const QString& APath);
    bool OpenSelected();
    bool SaveSelectedAs(const QString& APath);
    bool DeleteSelected();

    const QList<TPurchaseAttachment>& Items() const { return FItems; }
    TGridTableView* View() const { return FView; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    QPushButton* AddFileButton() const { return FAddButton; }
    QPushButton* OpenButton() const { return FOpenButton; }
    QPushButton* SaveAsButton() const { return FSaveAsButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }

    TPurchaseAttachmentPickFunc FilePicker;
    TPurchaseAttachmentSaveFunc SavePicker;
    TPurchaseAttachmentOpenProc FileOpener;

    QWidget* InitialFocus() override;

private:
    const TPurchaseAttachment* Selected() const;
    void SelectId(int AId);
    void UpdateButtons();
    void AddClick();
    void SaveAsClick();

    TPurchaseRepository* FRepository;
    int FInvoiceId;
    QString FLogin;
    bool FCanEdit;
    QList<TPurchaseAttachment> FItems;
    TGridTableView* FView = nullptr;
    QLineEdit* FDescription = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FOpenButton = nullptr;
    QPushButton* FSaveAsButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FCloseButton = nullptr;
};
