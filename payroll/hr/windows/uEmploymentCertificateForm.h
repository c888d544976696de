#pragma once
// The employment certificates of one person: the register window with its list and actions, and the window
// of one certificate in which its positions are reworded, recomputed, previewed and saved.

#include "payroll/hr/uEmploymentCertificateRepository.h"
#include "payroll/hr/windows/uEmployeeRecordsForm.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppFormWidgets.h"

#include <functional>
#include <memory>

using TCertificateDocumentProc = std::function<void(const TPrintDocument&)>;

class TfrmEmploymentCertificates : public TEmployeeRecordsForm<TSavedCertificate> {
    Q_OBJECT
public:
    // AToday 0: the system date. EArgumentNilException without the repository (not owned).
    TfrmEmploymentCertificates(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId,
                               const QString& APersonName, const TPayrollAccess& AAccess, TDateTime AToday = 0);
    ~TfrmEmploymentCertificates() override;
    static void Execute(TPayrollRepository* ARepository, const TCompany& ACompany, qint32 APersonId, const QString& APersonName,
                        const TPayrollAccess& AAccess);

    // ASelectId 0 keeps the focused certificate.
    void LoadCertificates(qint32 ASelectId);
    bool SelectCertificate(qint32 AId) { return SelectRecord(AId); }
    bool NewCertificate();
    bool EditCertificate();
    bool CorrectCertificate();
    bool PreviewCertificate();
    bool DeleteCertificate();

    TEmploymentCertificateRepository* Certificates() const { return FCertificates.get(); }
    TCertificateDocumentProc& ShowDocument() { return FShowDocument; }

private:
    void Reload(qint32 ASelectId) override { LoadCertificates(ASelectId); }
    void UpdateButtons() override;
    // The editor over ACertificate; true when it came back saved with an id. The list then focuses it.
    bool RunEditor(TSavedCertificate& ACertificate);

    std::unique_ptr<TEmploymentCertificateRepository> FCertificates;
    QPushButton* FCorrectButton = nullptr;
    QPushButton* FPreviewButton = nullptr;
    TCertificateDocumentProc FShowDocument;
};

class TfrmEmploymentCertificate : public TAppCodeForm {
    Q_OBJECT
public:
    // EArgumentNilException without the register (not owned).
    TfrmEmploymentCertificate(QWidget* AOwner, TEmploymentCertificateRepository* ACertificates, const TSavedCertificate& ACertificate,
                              const QString& AUserName, bool ACanEdit, bool ACanPrint);
    // True when the window closed by a successful save; ACertificate then holds the saved certificate.
    // Own Execute: keeps "Zapisz" without the right and refuses with its own message, unlike the shared record dialog.
    static bool Execute(TEmploymentCertificateRepository* ACertificates, TSavedCertificate& ACertificate, const QString& AUserName,
                        bool ACanEdit, bool ACanPrint);

    bool SelectField(const QString& AKey);
    // As if typed into the memo.
    void SetFieldText(const QString& AText);
    bool RestoreField();
    bool Recompute();
    bool Preview();
    bool Save();

    const TSavedCertificate& Certificate() const { return FCertificate; }
    TCertificateDocumentProc& ShowDocument() { return FShowDocument; }

protected:
    QWidget* InitialFocus() override;

private:
    void ShowCertificate();
    void LoadFields();
    void LoadWarnings();
    void ShowField(int AIndex);
    void ValueChanged();
    void ReadEditors();
    bool ValidField() const;

    TEmploymentCertificateRepository* FCertificates;
    TSavedCertificate FCertificate;
    QString FUserName;
    bool FCanEdit;
    bool FCanPrint;
    bool FLoading = false;
    int FFieldIndex = -1;
    QLineEdit* FNumber = nullptr;
    TDateEdit* FIssueDate = nullptr;
    TDateEdit* FDeliveryDate = nullptr;
    QCheckBox* FIncludePay = nullptr;
    QLineEdit* FNotes = nullptr;
    QLabel* FInfo = nullptr;
    TGridTableView* FFieldsView = nullptr;
    QPlainTextEdit* FValue = nullptr;
    QPushButton* FRestoreButton = nullptr;
    QPushButton* FRecomputeButton = nullptr;
    TGridTableView* FWarningsView = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QPushButton* FSaveButton = nullptr;
    TCertificateDocumentProc FShowDocument;
};
