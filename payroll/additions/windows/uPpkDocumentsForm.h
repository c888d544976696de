#pragma once
// A PPK participant's documents: the dialog of one document (resignations, requests, rate declarations,
// statements, objections and the information the employer issues) with what it sets in motion, the refund
// question of a resignation, and the entry points that read what a printout of documents or letters needs.

#include "db/uCompany.h"
#include "payroll/additions/uPpkDocumentRepository.h"
#include "payroll/additions/uPpkDocuments.h"
#include "payroll/model/uCivilContract.h"
#include "payroll/model/uPayrollPpk.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <QList>
#include <functional>

class TPayrollRepository;

// True when the document was stored; it then holds the stored id and version.
using TPpkDocumentEditorFunc = std::function<bool(TPpkDocument&)>;
// prmAsk: the user gave up.
using TPpkRefundDecisionFunc =
    std::function<TPpkRefundMode(const TPpkDocument& ADocument, const TPpkRefunds& ACandidates, bool ATransferred)>;
// False when cancelled; AReceipt asks for the receipt instead of the declaration form.
using TPpkPrintChoiceFunc = std::function<bool(bool& AReceipt)>;
using TPpkPrintPreviewProc = std::function<void(const TPrintDocument&)>;
// True when the refund was stored.
using TPpkRefundEditorFunc = std::function<bool(TPpkRefund&)>;
// True when a delivery of the information was recorded.
using TPpkIssueFunc =
    std::function<bool(TPpkDocumentKind AKind, const QList<qint32>& APersonIds, const TPpkTransferStatuses& ACases)>;
// True on OK; ADay 0 when the field was emptied.
using TPpkDateInputFunc = std::function<bool(const TPpkTransferStatus& ACase, TDateTime& ADay)>;

// The persons a document can be of: those with an employment contract or a live mandate contract of the
// company, and APersonId when not 0, in the order of the company's employees.
TContractPersons PpkDocumentPersons(TPayrollRepository& ARepository, qint32 ACompanyId, qint32 APersonId);
// Four-place fixed point of the editor; 0 when it is empty.
Currency CurrencyEditAmount(const TNumberEdit* AEdit);
QString PpkRefundQuestionText(const TPpkDocument& ADocument, const TPpkRefunds& ACandidates, bool ATransferred);
TPpkRefundMode AskPpkRefundMode(const TPpkDocument& ADocument, const TPpkRefunds& ACandidates, bool ATransferred);
// False when cancelled.
bool AskPpkResignationPrint(bool& AReceipt);

// Builds a printout and hands it to the preview; a failure to build goes to the form's status line instead.
bool ShowPpkPrintout(TAppCodeForm* AForm, const TPpkPrintPreviewProc& APreview, const std::function<TPrintDocument()>& ABuild);

// Cards of the ids in order, each once; ids that cannot be read are left out.
TContractPersons PpkPersonsByIds(TPayrollRepository& ARepository, const QList<qint32>& AIds);
// The institution of the settings in force on the day; empty when none is.
QString PpkInstitutionOn(TPayrollRepository& ARepository, qint32 ACompanyId, TDateTime ADay);
// The transfer-payment case a transfer information belongs to, or one built from the document alone.
TPpkTransferStatus PpkInfoTransferStatus(TPpkDocumentRepository& ARepository, const TPpkDocument& ADocument, TDateTime ADay);
// EPayrollError when the participant's card cannot be read.
TPrintDocument BuildPpkDocumentPrint(TPpkDocumentRepository& ARepository, const TCompany& ACompany, const TPpkDocument& ADocument,
                                     bool AReceipt, const QString& AUserName, TDateTime ADay);
TPrintDocument BuildPpkReenrolInfoPrint(TPpkDocumentRepository& ARepository, const TCompany& ACompany, const QList<qint32>& APersonIds,
                                        TDateTime AReenrolDay, TDateTime ADeliveryDay);
TPrintDocument BuildPpkTransferInfoPrint(TPpkDocumentRepository& ARepository, const TCompany& ACompany, const TPpkTransferStatuses& ACases,
                                         TDateTime ADeliveryDay);

class TfrmPpkDocument : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: the current date. EArgumentNilException without the repository (not owned).
    TfrmPpkDocument(QWidget* AOwner, TPpkDocumentRepository* ADocuments, const TCompany& ACompany, const TPpkDocument& ADocument,
                    const QString& AUserName, bool ACanEdit, TDateTime AToday = 0);
    // On a save the record becomes the stored one; otherwise it is untouched.
    // Own Execute: saving a resignation may stop to ask whether the payments are refunded, outside one check and write.
    static bool Execute(TPpkDocumentRepository* ADocuments, const TCompany& ACompany, TPpkDocument& ADocument, const QString& AUserName,
                        bool ACanEdit, TDateTime AToday = 0);

    // Selects the kind as if the user had chosen it.
    void SetKind(TPpkDocumentKind AKind);
    TPpkDocument ReadDocument() const;
    void UpdateState();
    // The control's layout item and every group above it are shown.
    bool IsFieldVisible(const QWidget* AControl) const;
    QString FieldCaption(const QWidget* AControl) const;
    bool Save();
    bool Print(bool AReceipt);

    const TPpkDocument& Document() const { return FDocument; }
    const TPpkMemberChange& MemberChange() const { return FMemberChange; }
    const QList<TPpkDocumentKind>& Kinds() const { return FKinds; }
    const TContractPersons& Persons() const { return FPersons; }
    const TPpkDocuments& Infos() const { return FInfos; }

    TPpkRefundDecisionFunc& RefundDecision() { return FRefundDecision; }
    TPpkPrintChoiceFunc& PrintChoice() { return FPrintChoice; }
    TPpkPrintPreviewProc& PrintPreview() { return FPreview; }

private:
    TPpkDocumentKind SelectedKind() const;
    qint32 SelectedPersonId() const;
    QString SourceText() const;
    void LoadInfos();
    void ApplyKindLayout();
    void ApplyKindDefaults();
    void KindChanged();
    void PersonChanged();
    void DateChanged();
    void FieldChanged();
    void PrintClick();
    QStringList KindSentences(const TPpkDocument& ADocument) const;
    // Runs a step that fills controls with the change handlers quiet, also when it fails.
    void WhileLoading(const std::function<void()>& AStep);

    TPpkDocumentRepository* FDocuments;
    TCompany FCompany;
    TPpkDocument FDocument;
    QString FUserName;
    bool FCanEdit = false;
    bool FLoading = true;
    TDateTime FToday = 0;
    QList<TPpkDocumentKind> FKinds;
    TContractPersons FPersons;
    TPpkMembers FMembers;
    TPpkSettingsList FSettings;
    TPpkDocuments FInfos;
    TFilterComboBox* FKind = nullptr;
    TFilterComboBox* FPerson = nullptr;
    TFilterComboBox* FRelated = nullptr;
    TDateEdit* FDate = nullptr;
    TDateEdit* FEffectiveFrom = nullptr;
    TDateEdit* FRequestDate = nullptr;
    TDateEdit* FReportedDate = nullptr;
    TLayoutGroup* FRatesGroup = nullptr;
    TNumberEdit* FEmployeeBasic = nullptr;
    TNumberEdit* FEmployeeExtra = nullptr;
    QLineEdit* FIdentity = nullptr;
    QLineEdit* FSource = nullptr;
    QPlainTextEdit* FInstitutions = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FState = nullptr;
    QPushButton* FPrintButton = nullptr;
    TPpkMemberChange FMemberChange;
    TPpkRefundDecisionFunc FRefundDecision;
    TPpkPrintChoiceFunc FPrintChoice;
    TPpkPrintPreviewProc FPreview;
};

// How one refund of a resignation's month is paid out: the month of the paying list, or the day of a separate
// payout of a bill's refund; amounts and sources are the store's.
class TfrmPpkRefund : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: the current date. EArgumentNilException without the repository (not owned).
    TfrmPpkRefund(QWidget* AOwner, TPpkDocumentRepository* ADocuments, const TPpkRefund& ARefund, const QString& AUserName,
                  bool ACanEdit, TDateTime AToday = 0);
    // Own Execute: the refund itself can make it read only (on an approved list), with a notice of its own.
    static bool Execute(TPpkDocumentRepository* ADocuments, TPpkRefund& ARefund, const QString& AUserName, bool ACanEdit,
                        TDateTime AToday = 0);
    static QString StateText(const TPpkRefund& ARefund);

    TPpkRefund ReadRefund() const;
    bool Save();
    const TPpkRefund& Refund() const { return FRefund; }
    bool CanEdit() const { return FCanEdit; }

private:
    TPpkDocumentRepository* FDocuments;
    TPpkRefund FRefund;
    QString FUserName;
    bool FCanEdit = false;
    QLineEdit* FSource = nullptr;
    TNumberEdit* FEmployee = nullptr;
    TNumberEdit* FEmployer = nullptr;
    TLayoutGroup* FPayPanel = nullptr;
    TFilterComboBox* FPayYear = nullptr;
    TFilterComboBox* FPayMonth = nullptr;
    TDateEdit* FPaidOn = nullptr;
    QPlainTextEdit* FNotes = nullptr;
    QLabel* FState = nullptr;
};

// The information handed to several participants at once (re-enrolment, transfer payment): the rows marked,
// printed, and their delivery recorded.
class TfrmPpkIssue : public TAppCodeForm {
    Q_OBJECT
public:
    // AKind: one of the two information kinds, else EArgumentException. AToday 0: the current date.
    TfrmPpkIssue(QWidget* AOwner, TPpkDocumentRepository* ADocuments, const TCompany& ACompany, TPpkDocumentKind AKind,
                 const QList<qint32>& APersonIds, const TPpkTransferStatuses& AStatuses, const QString& AUserName, bool ACanEdit,
                 TDateTime AToday = 0);
    // True once a delivery was recorded.
    // Own Execute: records a delivery of several documents, no one record to hand back.
    static bool Execute(TPpkDocumentRepository* ADocuments, const TCompany& ACompany, TPpkDocumentKind AKind,
                        const QList<qint32>& APersonIds, const TPpkTransferStatuses& AStatuses, const QString& AUserName, bool ACanEdit,
                        TDateTime AToday = 0);

    int RowCount() const;
    bool IsSelected(int ARow) const;
    void SetSelected(int ARow, bool ASelected);
    QList<qint32> SelectedPersonIds() const;
    TPpkTransferStatuses SelectedStatuses() const;
    // The re-enrolment day of the delivery day (today while the field is empty).
    TDateTime Reenrolment() const;
    bool Print();
    bool Save();

    const TPpkDocuments& Issued() const { return FIssued; }
    TPpkPrintPreviewProc& Preview() { return FPreview; }

private:
    void ToggleFocused();
    void SetAll(bool ASelected);

    TPpkDocumentRepository* FDocuments;
    TCompany FCompany;
    TPpkDocumentKind FKind;
    QString FUserName;
    bool FCanEdit = false;
    TDateTime FToday = 0;
    TContractPersons FPersons;
    TPpkTransferStatuses FStatuses;
    QList<bool> FSelected;
    TGridTableView* FView = nullptr;
    TDateEdit* FDelivered = nullptr;
    TPpkDocuments FIssued;
    TPpkPrintPreviewProc FPreview;
};

// One day with its caption and an explanation; an emptied field gives day 0.
class TfrmPpkDate : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmPpkDate(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& ACaption, const QString& AInfo,
                TDateTime ADay);
    // Own Execute: asks for a day only, nothing stored.
    static bool Execute(const QString& ATitle, const QString& ASubtitle, const QString& ACaption, const QString& AInfo, TDateTime& ADay);

    TDateTime Value() const { return FValue; }

private:
    TDateEdit* FDate = nullptr;
    TDateTime FValue = 0;
};
