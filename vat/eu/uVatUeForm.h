/*
 * Declares the main window and two dialogs, built in code and reaching their data through a
 * borrowed TVatUeService or a copied item. The main window is constructed empty and receives its
 * service, company, login, edit right and period through Initialize; the loaded period then sits
 * in its own fields, which the accessors expose read-only. Its operations take explicit rows or
 * file ids and return a bool, so they do not depend on a click. Questions to the user, file
 * dialogs and printing are represented by replaceable public std::function members.
 */
#pragma once
// The window of the summary information of one company: a month prepared from the VAT register and the
// manual items, its numbers checked in VIES, the file created, sent, asked about, saved, previewed and
// printed; a filed month shown as its correction. Beside it the editor of one manual item and the list of
// the month's invoice corrections that may be shown in the month of the original transaction.

#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "vat/eu/uVatUeService.h"
#include "vat/eu/uVatUeVies.h"
#include "vat/jpk/uJpkVatService.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TAppGridSearch;
class TEDeclarationSendControls;
class TFilterComboBox;
class TOfficialSendPanel;
class TNumberEdit;

// The dialog works on FItem, its own copy of the item. The constructor takes the item as const, so
// a changed item can reach the caller's variable only through the mutable reference of Execute.
class TfrmVatUeItem : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmVatUeItem(QWidget* AOwner, const TVatUeItem& AItem);
    static bool Execute(TVatUeItem& AItem);

    // Const and returned by value: reading the fields into an item leaves FItem as it is.
    TVatUeItem EditedItem() const;
    QString Check() const;
    bool Save();

    TFilterComboBox* SectionCombo() const { return cbSection; }
    QLineEdit* CountryEdit() const { return edCountry; }
    QLineEdit* NumberEdit() const { return edNumber; }
    QLineEdit* NameEdit() const { return edName; }
    TNumberEdit* AmountEdit() const { return edAmount; }
    QCheckBox* TriangularCheck() const { return chkTriangular; }
    QLineEdit* ReplacedEdit() const { return edReplaced; }
    QCheckBox* ReturnCheck() const { return chkReturn; }
    QLineEdit* NotesEdit() const { return edNotes; }
    QPushButton* SaveButton() const { return btnSave; }
    const TVatUeItem& Item() const { return FItem; }

    QWidget* InitialFocus() override;

private:
    TVatUeSection SelectedSection() const;
    void ApplyFieldRule();

    TVatUeItem FItem;
    // The widget pointers start null and the class declares no destructor for them; in Qt a child
    // widget is deleted with its parent.
    TFilterComboBox* cbSection = nullptr;
    QLineEdit* edCountry = nullptr;
    QLineEdit* edNumber = nullptr;
    TNumberEdit* edAmount = nullptr;
    QLineEdit* edName = nullptr;
    QCheckBox* chkTriangular = nullptr;
    QLineEdit* edReplaced = nullptr;
    QCheckBox* chkReturn = nullptr;
    QLineEdit* edNotes = nullptr;
    QPushButton* btnSave = nullptr;
};

// FYear and FMonth keep the period the dialog was opened for, while the target period is a
// separate pair set with SetTarget. The repository accepts a target only if it is earlier than the
// month of the entry: for an entry of 2024-03 it takes 2024-02 and refuses 2024-03.
class TfrmVatUeCorrections : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmVatUeCorrections(QWidget* AOwner, TVatUeService* AService, const TCompany& ACompany, int AYear, int AMonth, const QString& ALogin,
                         bool ACanEdit);
    static bool Execute(TVatUeService* AService, const TCompany& ACompany, int AYear, int AMonth, const QString& ALogin, bool ACanEdit);

    void LoadCandidates();
    int FocusedIndex() const;
    void SetTarget(int AYear, int AMonth);
    int TargetYear() const;
    int TargetMonth() const;
    // The repository keeps one move per register entry and refuses a second, so a correction moved
    // to the wrong month has to be undone before it is moved again.
    bool MoveCorrection(int AIndex);
    bool UndoMove(int AIndex);

    bool MovesChanged() const { return FChanged; }
    const TVatUeCorrectionCandidates& Candidates() const { return FCandidates; }
    TGridTableView* View() const { return FView; }
    TFilterComboBox* YearCombo() const { return cbYear; }
    TFilterComboBox* MonthCombo() const { return cbMonth; }
    QPushButton* MoveButton() const { return btnMove; }
    QPushButton* UndoButton() const { return btnUndo; }

    QWidget* InitialFocus() override;

private:
    void UpdateButtons();
    void FocusChanged();

    // Borrowed, and without a default value, as are FYear, FMonth and FCanEdit: a new constructor
    // has to set all four.
    TVatUeService* FService;
    TCompany FCompany;
    int FYear;
    int FMonth;
    QString FLogin;
    bool FCanEdit;
    bool FChanged = false;
    TVatUeCorrectionCandidates FCandidates;
    std::vector<int> FYears;
    TGridTableView* FView = nullptr;
    TFilterComboBox* cbYear = nullptr;
    TFilterComboBox* cbMonth = nullptr;
    QPushButton* btnMove = nullptr;
    QPushButton* btnUndo = nullptr;
};

using TVatUeItemEditor = std::function<bool(TVatUeItem& AItem)>;
using TVatUeInvoicesImporter = std::function<TVatDocumentsImport(int AYear, int AMonth)>;
using TVatUePrinterProc = std::function<void(const TPrintDocument& ADocument)>;
// The file dialogs: suggested name and filter for saving, filter for opening; the chosen path or empty.
using TVatUeSaveFileFunc = std::function<QString(const QString& ASuggested, const QString& AFilter, const QString& AExtension)>;
using TVatUeOpenFileFunc = std::function<QString(const QString& AFilter)>;

// Until Initialize and SetVies supply them, FService and FVies are null and FCanEdit is false.
class TfrmVatUe : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmVatUe(QWidget* AOwner = nullptr);
    // Declared here and defined in the source file because FPanel is a unique_ptr to a type that
    // is only forward-declared; deleting it needs the complete type.
    ~TfrmVatUe() override;

    void Initialize(TVatUeService* AService, const TCompany& ACompany, const QString& ALogin, bool ACanEdit, int AYear, int AMonth);
    // Sending is a right apart from FCanEdit: the repository asks for upSend when a sending or its
    // status is recorded, and for upEdit when items, files or moves are changed.
    bool CanSend() const;
    void SetCanSend(bool ACanSend);
    // Kept as a plain pointer without taking ownership, so the object must outlive its use here,
    // and Vies() can return null.
    void SetVies(TVatUeVies* AVies) { FVies = AVies; }
    TVatUeVies* Vies() const { return FVies; }

    int Year() const;
    int Month() const;
    void SetPeriod(int AYear, int AMonth);
    void LoadPeriod();
    bool LoadInvoices();
    int FocusedRow() const;
    // Returns a copy, which stays usable after FFiles is filled again.
    TVatUeFile FocusedFile() const;
    // Manual items are the records of vat_ue_pozycja. The id inside the item decides whether
    // saving inserts a record or updates one.
    bool AddManualItem();
    bool EditManualItem(int ARow);
    bool DeleteManualItem(int ARow);
    bool GenerateFile();
    // Files are addressed by their database id and not by a grid row, so refilling or sorting the
    // list cannot shift the operation to another file.
    bool SendFile(qint32 AFileId);
    bool RefreshFile(qint32 AFileId);
    bool DeleteFile(qint32 AFileId);
    bool ImportExternal(const QString& AXml, const QString& AFileName);
    bool ImportExternalFromDisk();
    bool PrintCurrent();
    bool PrintFile(qint32 AFileId);
    bool CheckVies();
    bool OpenCorrections();
    bool SaveXml();
    bool SaveUpo();
    bool PreviewFile();
    bool PreviewUpo();

    const TVatUeRequest& Request() const { return FRequest; }
    const TVatUeItems& Rows() const { return FRows; }
    const TVatUeFiles& Files() const { return FFiles; }
    const TVatUeViesResults& ViesChecks() const { return FViesChecks; }
    const TVatUeReminders& Reminders() const { return FReminders; }
    TEDeclarationSendControls* Send() const { return FSend; }
    // The send right and every exchange with e-Deklaracje, under its wait window with "Przerwij".
    TOfficialSendPanel& SendPanel() const { return *FPanel; }
    TGridTableView* View() const { return FView; }
    TGridTableView* CorrectionView() const { return FCorrectionView; }
    TGridTableView* FilesView() const { return FFilesView; }
    TGridTableView* IssuesView() const { return FIssuesView; }
    QLabel* SummaryLabel() const { return lblSummary; }
    QString IssuesText() const;
    QTabWidget* Tabs() const;
    TFilterComboBox* YearCombo() const { return cbYear; }
    TFilterComboBox* MonthCombo() const { return cbMonth; }
    QPushButton* AddItemButton() const { return btnAddItem; }
    QPushButton* EditItemButton() const { return btnEditItem; }
    QPushButton* DeleteItemButton() const { return btnDeleteItem; }
    QPushButton* GenerateButton() const { return btnGenerate; }
    QPushButton* SendButton() const { return btnSend; }
    QPushButton* RefreshButton() const { return btnRefresh; }
    QPushButton* SaveXmlButton() const { return btnSaveXml; }
    QPushButton* DeleteFileButton() const { return btnDeleteFile; }
    QPushButton* ImportButton() const { return btnImport; }
    QPushButton* LoadInvoicesButton() const { return btnLoadInvoices; }
    QPushButton* ViesButton() const { return btnVies; }
    QPushButton* CorrectionsButton() const { return btnCorrections; }

    // An empty std::function throws std::bad_function_call when it is called, so a hook that may
    // be unset has to be tested first.
    TVatUeItemEditor ItemEditor;
    TVatUeInvoicesImporter InvoicesImporter;
    TVatUePrinterProc Printer;
    std::function<bool(const QString& AText)> ConfirmFunc;
    std::function<void()> CorrectionsViewer;
    std::function<void()> OnChanged;
    TVatUeSaveFileFunc SaveFileFunc;
    TVatUeOpenFileFunc OpenFileFunc;

    QWidget* InitialFocus() override;

private:
    bool AskConfirm(const QString& AText);
    void ShowIssues(const TVatUeIssues& AIssues);
    void FillItems();
    void FillCorrections();
    // AFocusId is a file id, not a row. The default 0 belongs to no stored file and so asks for
    // none in particular.
    void FillFiles(qint32 AFocusId = 0);
    void UpdateButtons();
    void Changed();
    void ReloadReminders();
    bool SaveText(const QString& AText, const QString& ASuggested, const QString& AFilter, const QString& AWord);
    void PeriodBoxChanged();

    TVatUeService* FService = nullptr;
    TCompany FCompany;
    QString FLogin;
    bool FCanEdit = false;
    bool FLoading = false;
    // Request(), Rows() and Files() return references to these fields, not copies. A reload
    // changes what a kept reference shows and can invalidate pointers to single elements.
    TVatUeRequest FRequest;
    TVatUeItems FRows;
    TVatUeFiles FFiles;
    std::vector<int> FYears;
    TVatUeVies* FVies = nullptr;
    TVatUeViesResults FViesChecks;
    TVatUeReminders FReminders;
    TEDeclarationSendControls* FSend = nullptr;
    // SendPanel() dereferences this pointer without a test, so it must be set before anyone asks
    // for the panel.
    std::unique_ptr<TOfficialSendPanel> FPanel;
    bool FUpoShown = false;

    TFilterComboBox* cbYear = nullptr;
    TFilterComboBox* cbMonth = nullptr;
    QLabel* lblSummary = nullptr;
    TAppGridSearch* FSearch = nullptr;
    // Held as a layout group, whereas Tabs() returns a QTabWidget; that is why Tabs() is not an
    // inline getter like its neighbours.
    TLayoutGroup* FTabs = nullptr;
    TGridTableView* FView = nullptr;
    TGridTableView* FIssuesView = nullptr;
    TGridTableView* FCorrectionView = nullptr;
    TGridTableView* FFilesView = nullptr;
    QPushButton* btnLoadInvoices = nullptr;
    QPushButton* btnAddItem = nullptr;
    QPushButton* btnEditItem = nullptr;
    QPushButton* btnDeleteItem = nullptr;
    QPushButton* btnVies = nullptr;
    QPushButton* btnCorrections = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnSaveXml = nullptr;
    QPushButton* btnDeleteFile = nullptr;
    QPushButton* btnImport = nullptr;
};
