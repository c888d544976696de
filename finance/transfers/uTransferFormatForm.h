/*
 * Holds the format in two states: the fields carry the current edits, while FFormat carries what
 * was loaded or last saved. The constructor only builds the controls, so Initialize has to run
 * before the form means anything; Execute does both and shows the dialog. GetFormat returns the
 * first state and FileFormat the second, and a successful Save brings them together.
 */
#pragma once
// The editor of one bank file format: general settings, the header, line and footer templates with the
// mnemonics and modifiers to insert, a check that puts the caret on the faulty character, and a preview
// of the file for the chosen transfers or for sample data.

#include "finance/transfers/uTransferFormat.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFilterComboBox;
class TTransferService;

class TfrmTransferFormat : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmTransferFormat(QWidget* AOwner = nullptr);
    ~TfrmTransferFormat() override;

    // Returns true only when the dialog was accepted. An empty AIds means a preview with sample
    // data.
    static bool Execute(TTransferService* AService, TTransferFileFormat& AFormat, bool AReadOnly, int ACompanyId, const TTransferIds& AIds);

    // Can be called again on the same form: it reloads the fields, clears the preview and resets
    // the insertion target.
    void Initialize(TTransferService* AService, const TTransferFileFormat& AFormat, bool AReadOnly, int ACompanyId, const TTransferIds& AIds);
    TTransferFileFormat GetFormat() const;
    // Ignores a memo that is not one of the three templates.
    void SetActiveTemplate(QPlainTextEdit* AMemo);
    bool SelectedMnemonic(TTransferMnemonic& AMnemonic) const;
    // True only if the token was inserted; a refusal for an unknown name or a wrong scope is
    // explained in the status.
    bool InsertMnemonic(const QString& AName);
    bool Check();
    bool Preview();
    bool Save();

    const TTransferFileFormat& FileFormat() const { return FFormat; }
    bool ReadOnly() const { return FReadOnly; }
    QPlainTextEdit* ActiveTemplate() const { return FActiveTemplate; }
    const std::vector<TTransferMnemonic>& Mnemonics() const { return FMnemonics; }
    QLineEdit* NameEdit() const { return FName; }
    QLineEdit* DescriptionEdit() const { return FDescription; }
    TFilterComboBox* EncodingCombo() const { return FEncoding; }
    TFilterComboBox* LineBreakCombo() const { return FLineBreak; }
    QLineEdit* ExtensionEdit() const { return FExtension; }
    QCheckBox* ActiveCheck() const { return FActive; }
    QPlainTextEdit* HeaderMemo() const { return FHeader; }
    QPlainTextEdit* LineMemo() const { return FLine; }
    QPlainTextEdit* FooterMemo() const { return FFooter; }
    QPlainTextEdit* PreviewMemo() const { return FPreview; }
    TGridTableView* MnemonicsView() const { return FMnemonicsView; }
    TGridTableView* ModifiersView() const { return FModifiersView; }
    QPushButton* InsertButton() const { return FInsert; }
    QPushButton* CheckButton() const { return FCheck; }
    QPushButton* PreviewButton() const { return FPreviewButton; }
    QPushButton* SaveButton() const { return FSave; }
    QWidget* InitialFocus() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // The template a check message names, with the caret before its reported character.
    void LocateError(const QString& AMessage);

    // Not owned, and may be null: Save then refuses and Preview falls back to sample data.
    TTransferService* FService = nullptr;
    TTransferFileFormat FFormat;
    // Also true for a built-in format, whatever the caller passed.
    bool FReadOnly = false;
    int FCompanyId = 0;
    TTransferIds FIds;
    // A copy of the catalogue in grid row order.
    std::vector<TTransferMnemonic> FMnemonics;
    // Points to the header, line or footer memo from the end of the constructor on, never to the
    // preview.
    QPlainTextEdit* FActiveTemplate = nullptr;
    QLineEdit* FName = nullptr;
    QLineEdit* FDescription = nullptr;
    TFilterComboBox* FEncoding = nullptr;
    TFilterComboBox* FLineBreak = nullptr;
    QLineEdit* FExtension = nullptr;
    QCheckBox* FActive = nullptr;
    QPlainTextEdit* FHeader = nullptr;
    QPlainTextEdit* FLine = nullptr;
    QPlainTextEdit* FFooter = nullptr;
    QPlainTextEdit* FPreview = nullptr;
    TGridTableView* FMnemonicsView = nullptr;
    TGridTableView* FModifiersView = nullptr;
    QPushButton* FInsert = nullptr;
    QPushButton* FCheck = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QPushButton* FSave = nullptr;
};
