/*
 * Declares a window whose editor and question are callbacks, so its commands can be driven without
 * opening dialogs. The commands return true only after a stored change, and the accessors expose
 * the loaded list and the controls.
 */
#pragma once
// The bank file formats shared by all companies: the built-in and the user's ones, with new, change (or
// view), copy and delete.

#include "finance/transfers/uTransferFormat.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QPushButton;
class TTransferService;

// The format by reference and a read-only flag; true when the format was saved.
using TTransferFormatEditFunc = std::function<bool(TTransferFileFormat& AFormat, bool AReadOnly)>;
using TTransferFormatConfirmFunc = std::function<bool(const QString& AQuestion)>;

class TfrmTransferFormats : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransferFormats(QWidget* AOwner = nullptr);
    ~TfrmTransferFormats() override;

    static void Execute(TTransferService* AService, int ACompanyId, const TTransferIds& AIds, bool ACanEdit);

    // Has to be called before the commands; it sets the context and loads the list.
    void Initialize(TTransferService* AService, int ACompanyId, const TTransferIds& AIds, bool ACanEdit);
    // Focuses the format with this id after loading; 0 means the first row.
    void LoadFormats(int ASelectId);
    bool SelectFormat(int AId);
    bool SelectedFormat(TTransferFileFormat& AFormat) const;
    QString CopyName(const QString& AName) const;
    bool AddFormat();
    bool EditSelected();
    bool CopySelected();
    bool DeleteSelected();

    const TTransferFileFormats& Formats() const { return FFormats; }
    bool CanEdit() const { return FCanEdit; }
    TGridTableView* View() const { return FView; }
    QPushButton* AddFormatButton() const { return FAdd; }
    QPushButton* EditButton() const { return FEdit; }
    QPushButton* CopyButton() const { return FCopy; }
    QPushButton* DeleteButton() const { return FDelete; }
    QWidget* InitialFocus() override;

    // Set by the constructor. An empty EditFormat or Confirm makes the commands that need it
    // return false.
    TTransferFormatEditFunc EditFormat;
    TTransferFormatConfirmFunc Confirm;

private:
    void UpdateButtons();

    // Held as a plain pointer and not deleted here, so the service must outlive the window.
    TTransferService* FService = nullptr;
    int FCompanyId = 0;
    TTransferIds FIds;
    bool FCanEdit = false;
    // Parallel to the grid rows: index i here is row i there.
    TTransferFileFormats FFormats;
    TGridTableView* FView = nullptr;
    QPushButton* FAdd = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FCopy = nullptr;
    QPushButton* FDelete = nullptr;
};
