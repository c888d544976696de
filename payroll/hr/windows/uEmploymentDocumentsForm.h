#pragma once
// The HR documents of one employment contract: the kind, its day and options, and the print preview; the
// employment certificate's register of the contract's person opens from here.

#include "db/uCompany.h"
#include "payroll/hr/uEmploymentDocuments.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppFormWidgets.h"

#include <functional>

class TPayrollRepository;

using TEmploymentDocumentProc = std::function<void(const TPrintDocument&)>;

class TfrmEmploymentDocuments : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: the system date. EArgumentNilException without the repository (not owned).
    TfrmEmploymentDocuments(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TEmploymentContract& AContract,
                            const TPayrollAccess& AAccess, TDateTime AToday = 0);
    static void Execute(TPayrollRepository* ARepository, const TCompany& ACompany, const TEmploymentContract& AContract,
                        const TPayrollAccess& AAccess);

    TEmploymentDocumentRequest ReadRequest() const;
    void SelectKind(TEmploymentDocumentKind AKind);
    bool Preview();
    bool ShowCertificates();
    void UpdateControls();

    TEmploymentDocumentProc& ShowDocument() { return FShowDocument; }
    std::function<void()>& CertificatesProc() { return FCertificatesProc; }

private:
    TPayrollRepository* FRepository;
    TCompany FCompany;
    TEmploymentContract FContract;
    TPayrollAccess FAccess;
    TEmploymentChanges FChanges;
    TFilterComboBox* FKind = nullptr;
    TDateEdit* FDate = nullptr;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FChange = nullptr;
    QCheckBox* FIncludePay = nullptr;
    QLabel* FInfo = nullptr;
    QPushButton* FPreviewButton = nullptr;
    QPushButton* FCertificatesButton = nullptr;
    TEmploymentDocumentProc FShowDocument;
    std::function<void()> FCertificatesProc;
};
