/*
 * Declares a tabbed window that holds seven sets of plan data, each beside the grid view that
 * shows it, and two record dialogs for a single entry or a single settings version. What the
 * window needs from the user or its surroundings (editors, confirmation, file saving, clock, date
 * input, printing) is kept in std::function members. The accessors hand these out by non-const
 * reference, so a caller can replace them before an action runs, while the loaded data is handed
 * out read-only. The payroll repository is only borrowed, whereas the document repository belongs
 * to the window.
 */
#pragma once
// The company's employee capital plans: the participants' entries with their state on the window's day, the
// contributions of a pay month by institution with the files for the institutions, the reminders and the
// dated company settings; and the two dialogs of an entry and of a settings version.

#include "db/uCompany.h"
#include "payroll/additions/windows/uPayrollCompanyForm.h"
#include "payroll/additions/windows/uPpkDocumentsForm.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollPpk.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"
#include "ui/uAppRecordDialog.h"

#include <QByteArray>
#include <functional>
#include <memory>

// Forward declarations are enough here because the header only uses pointers, references and a
// unique_ptr to these classes. Code that calls their methods has to include their own headers.
class TPayrollRepository;
class TPpkDocumentRepository;

// Each edits its record in place; true when it was stored (the record then holds the stored id and version).
using TPpkMemberEditorFunc = std::function<bool(TPpkMember&)>;
using TPpkSettingsEditorFunc = std::function<bool(TPpkSettings&)>;
// False when the user gave up.
using TPpkFileSaveFunc = std::function<bool(const QString& AFileName, const QByteArray& ABytes)>;
using TPpkClockFunc = std::function<TDateTime()>;

// What is due on a document on the day: reported or not, the objection or request of a transfer information.
QString PpkDocumentStateText(const TPpkDocument& ADocument, const TPpkDocuments& ADocuments, TDateTime ADay);

class TfrmPpk : public TPayrollCompanyForm {
    Q_OBJECT
public:
    // AToday 0: the current date. Raises EArgumentNilException without the repository (not owned).
    TfrmPpk(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
            TDateTime AToday = 0);
    // Must be defined in a source file that includes the full TPpkDocumentRepository: the
    // unique_ptr below cannot delete an incomplete type, so defaulting the destructor here would
    // not compile for users of this header.
    ~TfrmPpk() override;

    void LoadAll();
    void LoadMembers(qint32 ASelectId);
    void LoadSettings(qint32 ASelectId);
    void SetMonth(int AYear, int AMonth);
    void LoadMonth();
    QString MonthSummaryText() const;
    void LoadNotices();
    void LoadDocuments(qint32 ASelectId);
    void LoadTransfers();
    void LoadRefunds(qint32 ASelectId);
    int SelectedDocumentIndex() const;
    int SelectedTransferIndex() const;
    int SelectedRefundIndex() const;
    bool AddDocument(TPpkDocumentKind AKind);
    bool EditDocument();
    bool DeleteDocument();
    bool PrintSelectedDocument();
    bool IssueTransferInfos();
    bool AddObjection();
    bool SaveTransferRequest();
    bool PrintTransferInfo();
    bool EditRefund();
    bool DeleteRefund();
    bool IssueReenrolInfos();
    // Static, so it sees none of the window's lists: the rates, the entry and the day all come
    // from the caller, and the text can be worked out without a window.
    static QString StateText(const TPpkRates& ARates, const TPpkMember& AMember, TDateTime ADate);
    int SelectedMemberIndex() const;
    int SelectedSettingsIndex() const;
    bool AddMember();
    bool EditMember();
    bool DeleteMember();
    bool AddSettings();
    bool EditSettings();
    bool DeleteSettings();
    void UpdateButtons();

    int SelectedYear() const;
    int SelectedMonth() const;
    bool SaveMonthFile();
    bool SaveRegistrationFile();
    bool SaveDeclarationsFile();

    // These references stay bound to the window's own lists, so a later load shows through them.
    // Copy the value when it has to survive a reload.
    const TPpkMembers& Members() const { return FMembers; }
    const TPpkMonth& MonthData() const { return FMonthData; }
    const TPpkNotices& Notices() const { return FNotices; }
    const TPpkSettingsList& Settings() const { return FSettings; }
    const TPpkDocuments& DocumentList() const { return FDocumentList; }
    const TPpkTransferStatuses& Transfers() const { return FTransfers; }
    TGridTableView* TransferView() const { return FTransferView; }
    const TPpkRefunds& Refunds() const { return FRefunds; }
    // Dereferences the owned pointer without a test. The reference is valid only while the window
    // lives and FDocuments is set.
    TPpkDocumentRepository& DocumentRepository() const { return *FDocuments; }

    // Assigning through this reference replaces the editor, so an action can run without opening
    // the dialog. A replacement has to keep the contract of its type: true only when the record
    // was stored.
    TPpkMemberEditorFunc& MemberEditor() { return FMemberEditor; }
    TPpkSettingsEditorFunc& SettingsEditor() { return FSettingsEditor; }
    TContractConfirmFunc& Confirm() { return FConfirm; }
    TPpkFileSaveFunc& SaveFile() { return FSaveFile; }
    // The moment written into the files as their generation time.
    TPpkClockFunc& Clock() { return FClock; }
    TPpkDocumentEditorFunc& DocumentEditor() { return FDocumentEditor; }
    TPpkRefundEditorFunc& RefundEditor() { return FRefundEditor; }
    TPpkIssueFunc& IssueEditor() { return FIssueEditor; }
    TPpkDateInputFunc& RequestDateInput() { return FRequestDateInput; }
    TPpkPrintChoiceFunc& PrintChoice() { return FPrintChoice; }
    TPpkPrintPreviewProc& PrintPreview() { return FPrintPreview; }

private:
    void BuildMembersPage();
    TGridTableView* AddPageGrid(TLayoutGroup* APage, const QString& AKeyCaption = QStringLiteral("Id"));
    void BuildDocumentsPage();
    void BuildTransfersPage();
    void BuildRefundsPage();
    void BuildMonthPage();
    void BuildNoticesPage();
    void BuildSettingsPage();
    void ShowFileSummary(const QString& AText, const QStringList& AWarnings);
    void ShowMembers(qint32 ASelectId, const TPpkMembers& AMembers, const TPpkSettingsList& ASettings, const TContractPersons& APersons);
    void ShowNotices(const TPpkNotices& ANotices);

    // The raw pointers start as nullptr, so code that may run while the pages are still being
    // built can test whether a widget exists yet.
    TLayoutGroup* FTabs = nullptr;
    TPpkMembers FMembers;
    TGridTableView* FMemberView = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    TAppGridSearch* FMonthSearch = nullptr;
    TAppGridSearch* FNoticeSearch = nullptr;
    QPushButton* FAddMemberButton = nullptr;
    QPushButton* FEditMemberButton = nullptr;
    QPushButton* FDeleteMemberButton = nullptr;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FMonth = nullptr;
    TPpkMonth FMonthData;
    TGridTableView* FMonthView = nullptr;
    QLabel* FMonthSummary = nullptr;
    QPushButton* FSaveFileButton = nullptr;
    QPushButton* FSaveRegistrationButton = nullptr;
    QPushButton* FSaveDeclarationsButton = nullptr;
    // A std::function without a target throws std::bad_function_call when called, so this and the
    // other function members need a target before an action uses them.
    TPpkFileSaveFunc FSaveFile;
    TPpkClockFunc FClock;
    TPpkNotices FNotices;
    TGridTableView* FNoticeView = nullptr;
    TPpkSettingsList FSettings;
    TGridTableView* FSettingsView = nullptr;
    QPushButton* FAddSettingsButton = nullptr;
    QPushButton* FEditSettingsButton = nullptr;
    QPushButton* FDeleteSettingsButton = nullptr;
    TPpkMemberEditorFunc FMemberEditor;
    TPpkSettingsEditorFunc FSettingsEditor;
    TContractConfirmFunc FConfirm;
    // Owned by the window and destroyed with it. DocumentRepository() hands out a plain reference
    // to it, which must not be kept longer than the window.
    std::unique_ptr<TPpkDocumentRepository> FDocuments;
    TPpkDocuments FDocumentList;
    TGridTableView* FDocumentView = nullptr;
    TAppGridSearch* FDocumentSearch = nullptr;
    QPushButton* FAddDocumentButton = nullptr;
    QPushButton* FEditDocumentButton = nullptr;
    QPushButton* FDeleteDocumentButton = nullptr;
    QPushButton* FPrintDocumentButton = nullptr;
    TPpkTransferStatuses FTransfers;
    TGridTableView* FTransferView = nullptr;
    QPushButton* FIssueTransferButton = nullptr;
    QPushButton* FObjectionButton = nullptr;
    QPushButton* FRequestButton = nullptr;
    QPushButton* FPrintTransferButton = nullptr;
    TPpkRefunds FRefunds;
    TGridTableView* FRefundView = nullptr;
    QPushButton* FEditRefundButton = nullptr;
    QPushButton* FDeleteRefundButton = nullptr;
    QPushButton* FReenrolButton = nullptr;
    TPpkDocumentEditorFunc FDocumentEditor;
    TPpkRefundEditorFunc FRefundEditor;
    TPpkIssueFunc FIssueEditor;
    TPpkDateInputFunc FRequestDateInput;
    TPpkPrintChoiceFunc FPrintChoice;
    TPpkPrintPreviewProc FPrintPreview;
};

// Passes itself and its record type to the base template, so the shared dialog code works on a
// concrete TPpkSettings instead of a common record class.
class TfrmPpkSettings : public TAppRecordDialogOf<TfrmPpkSettings, TPpkSettings> {
    Q_OBJECT
public:
    TfrmPpkSettings(QWidget* AOwner, TPayrollRepository* ARepository, const TPpkSettings& ASettings, const QString& AUserName,
                    bool ACanEdit);

    // Const and returning by value: a caller can look at the current input without changing the
    // record the dialog holds.
    TPpkSettings ReadSettings() const;

protected:
    bool DoSave() override;

private:
    // Has no default value, unlike the widget pointers below, so the constructor must set it. It
    // is a plain pointer, so the repository has to outlive the dialog.
    TPayrollRepository* FRepository;
    TDateEdit* FValidFrom = nullptr;
    QLineEdit* FInstitution = nullptr;
    QLineEdit* FAccount = nullptr;
    QLineEdit* FContractNumber = nullptr;
    TFilterComboBox* FFileFormat = nullptr;
    TNumberEdit* FEmployerExtra = nullptr;
    TFilterComboBox* FIncomeMoment = nullptr;
    QPlainTextEdit* FNotes = nullptr;
};

// Unlike the settings dialog this one also carries a day, a person list and a state label, so what
// it shows can depend on more than the edited record.
class TfrmPpkMember : public TAppRecordDialogOf<TfrmPpkMember, TPpkMember> {
    Q_OBJECT
public:
    // AToday 0: the current date (the day of the age rule when the entry has no day).
    TfrmPpkMember(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPpkMember& AMember,
                  const QString& AUserName, bool ACanEdit, TDateTime AToday = 0);

    TPpkMember ReadMember() const;
    void UpdateState();
    const TContractPersons& Persons() const { return FPersons; }

protected:
    bool DoSave() override;

private:
    void FillPersons(const TCompany& ACompany);

    TPayrollRepository* FRepository;
    // Starts true, so the dialog counts as loading from the moment it exists. It has to be cleared
    // once the fields are filled if change handlers test it.
    bool FLoading = true;
    // A plain day number in which 0 stands for no day given, as in the constructor's default
    // argument.
    TDateTime FToday = 0;
    TContractPersons FPersons;
    TFilterComboBox* FPerson = nullptr;
    TDateEdit* FDateFrom = nullptr;
    TDateEdit* FResignDate = nullptr;
    TNumberEdit* FEmployeeBasic = nullptr;
    TNumberEdit* FEmployeeExtra = nullptr;
    QCheckBox* FEmployerOwn = nullptr;
    TNumberEdit* FEmployerExtra = nullptr;
    QLabel* FState = nullptr;
};
