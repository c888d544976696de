/*
 * Declares a window that works on its own copy of one archived document and keeps the purchase
 * lines apart from it, in FLines, with FLinesChange telling whether they were left alone, edited
 * or reset. The archive is reached through the service pointer, while confirming, editing a line,
 * opening the file and creating the purchase go through function members that a caller can
 * replace. The getters hand out the widgets and the state as they are, so outside code can read
 * and drive the window without its buttons.
 */
#pragma once
// Describing one archived scan: the file beside the description, recognition of its text with the fields
// and purchase lines it proposes, corrections of those lines, saving, and the purchase made from it.

#include "archive/store/uDocument.h"
#include "archive/store/uDocumentParser.h"
#include "archive/windows/uDocumentConfirm.h"
#include "archive/windows/uDocumentFilePreview.h"
#include "archive/windows/uDocumentLineForm.h"
#include "ocr/uDocumentLineRecords.h"
#include "ocr/uDocumentTemplate.h"
#include "ocr/uOcrKsefCode.h"
#include "ui/uAppCodeForm.h"

// Forward declarations suffice because these types appear here just as pointers and references. An
// inline body that calls into TDocumentService would need its full header.
class QPushButton;
class QSplitter;
class TDocumentService;
struct TDocumentRecognitionResult;
struct TDocumentRecognition;

// Keeps a hand edit and a reset apart as two different changes. dlcNone is the value a new window
// starts with.
enum class TDocumentLinesChange { dlcNone, dlcEdited, dlcReset };

class TfrmDocument : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a service.
    TfrmDocument(QWidget* AOwner, TDocumentService* AService, const TArchiveDocument& ADocument, bool ACanEdit);

    // Modal; true when "Zapisz", "Utwórz zakup" or "Odłącz od programu" succeeded.
    static bool Execute(TDocumentService* AService, const TArchiveDocument& ADocument, bool ACanEdit, TDocumentCostFunc ACostCreator);

    // Refers to the window's own FDocument, not to the object passed to the constructor, and is
    // valid as long as the window lives. DescribedDocument returns a separate value instead.
    const TArchiveDocument& Document() const { return FDocument; }
    void SetCostCreator(TDocumentCostFunc ACreator);
    bool CanEdit() const { return FCanEdit; }
    bool CanUnlink() const { return FCanUnlink; }

    TArchiveDocument DescribedDocument() const;
    bool Save();
    bool OpenFile();
    bool Recognize();
    bool CreateCost();
    bool Unlink();
    void ShowPage(int AIndex);

    // AddLine and ChangeLine receive a finished line, so a dialog that produced it has done its
    // work before the call. The returned bool reports the outcome and should be checked.
    bool AddLine(const TDocumentLineProposal& ALine);
    bool ChangeLine(int AIndex, const TDocumentLineProposal& ALine);
    bool DeleteLine(int AIndex);
    bool ResetLines();
    int SelectedLine() const;
    // The buttons' actions, asking and editing through the replaceable functions.
    void AddLineClicked();
    void EditLineClicked();
    void DeleteLineClicked();
    void ResetLinesClicked();
    void UnlinkClicked();

    QPushButton* CostButton() const { return FCostButton; }
    QPushButton* UnlinkButton() const { return FUnlinkButton; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* RecognizeButton() const { return FRecognizeButton; }
    QPushButton* CloseButton() const { return FCloseButton; }
    TFilterComboBox* KindCombo() const { return FKind; }
    QLineEdit* NumberEdit() const { return FNumber; }
    TDateEdit* DateEdit() const { return FDate; }
    QLineEdit* NipEdit() const { return FNip; }
    QLineEdit* ContractorEdit() const { return FContractor; }
    QLineEdit* KsefNumberEdit() const { return FKsefNumber; }
    TNumberEdit* AmountEdit() const { return FAmount; }
    QLineEdit* CurrencyEdit() const { return FCurrency; }
    QPlainTextEdit* NotesMemo() const { return FNotes; }
    QPlainTextEdit* TextMemo() const { return FTextMemo; }
    QLabel* RecognitionInfo() const { return FRecognitionInfo; }
    QLabel* FileInfo() const { return FFileInfo; }
    // A reference to the live proposal, so later line changes show through it; copy it to keep a
    // snapshot.
    const TDocumentLinesProposal& Lines() const { return FLines; }
    TGridTableView* LinesView() const { return FLinesView; }
    QLabel* LinesInfo() const { return FLinesInfo; }
    TDocumentLinesChange LinesChange() const { return FLinesChange; }
    QPushButton* AddLineButton() const { return FAddLineButton; }
    QPushButton* EditLineButton() const { return FEditLineButton; }
    QPushButton* DeleteLineButton() const { return FDeleteLineButton; }
    QPushButton* ResetLinesButton() const { return FResetLinesButton; }
    QSplitter* Splitter() const { return FSplitter; }
    TLayoutGroup* DescriptionTabs() const { return FTabs; }
    TDocumentFilePreview* Preview() const { return FPreview; }
    // This getter and the four below it go through FPreview without a null check, so they may be
    // called once the preview exists, not earlier during construction.
    TPdfViewer* PdfViewer() const { return FPreview->PdfViewer(); }
    QWidget* ImageView() const { return FPreview->ImageView(); }
    QLabel* PreviewInfo() const { return FPreview->Info(); }
    int PageIndex() const { return FPreview->PageIndex(); }
    int PageCount() const { return FPreview->PageCount(); }

    const TDocumentFileOpenProc& FileOpener() const { return FFileOpener; }
    // Takes the function by value and moves it in, replacing the previous one at once; an empty
    // function is accepted here and stored as it is.
    void SetFileOpener(TDocumentFileOpenProc AOpener) { FFileOpener = std::move(AOpener); }
    const TDocumentLineEditFunc& LineEditor() const { return FLineEditor; }
    void SetLineEditor(TDocumentLineEditFunc AEditor) { FLineEditor = std::move(AEditor); }
    void SetConfirm(TDocumentConfirmFunc AConfirm) { FConfirm = std::move(AConfirm); }

    void ApplyTheme() override;

protected:
    QWidget* InitialFocus() override;

private:
    void ShowDescription(const TArchiveDocument& ADocument);
    TDocumentProposalFields ApplyProposalToForm(const TDocumentProposal& AProposal);
    TDocumentProposalFields ReplaceDifferences(const TDocumentProposal& AProposal);
    void ShowRecognition(const TDocumentRecognition& ARecognition);
    void LoadLines(bool ARecognized);
    void FillLines(int AFocus);
    void UpdateLineButtons();
    QString LinesInformation() const;
    void RefreshLinesInfo();
    bool SaveLines();
    void UpdateActions();

    // Borrowed: the class declares no destructor and holds a bare pointer, so the caller has to
    // keep the service alive for as long as the window.
    TDocumentService* FService;
    TArchiveDocument FDocument;
    // Neither permission flag has a default value, so the constructor has to set both before
    // anything reads them.
    bool FCanEdit;
    bool FCanUnlink;
    bool FLoading = false;
    TDocumentCostFunc FCostCreator;
    TDocumentFileOpenProc FFileOpener;
    TDocumentLineEditFunc FLineEditor;
    TDocumentConfirmFunc FConfirm;
    TDocumentLinesProposal FLines;
    TDocumentLinesChange FLinesChange = TDocumentLinesChange::dlcNone;
    // The widget pointers start as null and a getter called too early returns that null. With no
    // destructor here to delete them, the widgets depend on Qt's parent-child ownership.
    TDocumentFilePreview* FPreview = nullptr;

    TFilterComboBox* FKind = nullptr;
    QLineEdit* FNumber = nullptr;
    TDateEdit* FDate = nullptr;
    QLineEdit* FNip = nullptr;
    QLineEdit* FContractor = nullptr;
    QLineEdit* FKsefNumber = nullptr;
    TNumberEdit* FAmount = nullptr;
    QLineEdit* FCurrency = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FFileInfo = nullptr;
    QLabel* FRecognitionInfo = nullptr;
    QPlainTextEdit* FTextMemo = nullptr;
    QLabel* FLinesInfo = nullptr;
    TGridTableView* FLinesView = nullptr;
    QPushButton* FAddLineButton = nullptr;
    QPushButton* FEditLineButton = nullptr;
    QPushButton* FDeleteLineButton = nullptr;
    QPushButton* FResetLinesButton = nullptr;
    QPushButton* FRecognizeButton = nullptr;
    QPushButton* FUnlinkButton = nullptr;
    QPushButton* FCostButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FCloseButton = nullptr;
    QSplitter* FSplitter = nullptr;
    TLayoutGroup* FTabs = nullptr;
};
