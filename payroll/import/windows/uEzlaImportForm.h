#pragma once
// The e-ZLA import window: certificates from a file downloaded from eZUS or straight from the ZUS report
// service, planned against the company's employees, reviewed, ticked and saved as absences; and the small
// password dialog of encrypted archives.

#include "payroll/import/uEzlaFiles.h"
#include "payroll/import/uEzlaImport.h"
#include "payroll/import/uEzlaService.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"

#include "db/uCompany.h"
#include "ui/uAppFormWidgets.h"

#include <functional>
#include <memory>

class TPayrollRepository;

using TEzlaOpenFileFunc = std::function<QString()>;
using TEzlaPasswordFunc = std::function<bool(const QString& AFileName, const QString& AMessage, QString& APassword)>;
// Reads a file of e-ZLA certificates; runs on the worker that loads the file.
using TEzlaReadFileFunc = std::function<TEzlaDocuments(const QString& AFileName, const QString& APassword)>;

class TfrmEzlaPassword : public TAppCodeForm {
    Q_OBJECT
public:
    TfrmEzlaPassword(QWidget* AOwner, const QString& AFileName, const QString& AMessage);
    // True only for OK with a password typed.
    // Own Execute: asks for a file's password, nothing stored.
    static bool Execute(const QString& AFileName, const QString& AMessage, QString& APassword);

protected:
    QWidget* InitialFocus() override;

private:
    QLineEdit* FPassword = nullptr;
};

class TfrmEzlaImport : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: today. EArgumentNilException without a repository.
    TfrmEzlaImport(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                   TDateTime AToday = 0);
    ~TfrmEzlaImport() override;
    // Modal; true when at least one row was saved, so the caller reloads its absences.
    // Own Execute: an import of many rows, no one record to hand back.
    static bool Execute(TPayrollRepository& ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess);

    bool OpenFile();
    bool LoadFile(const QString& AFileName);
    void LoadDocuments(const TEzlaDocuments& ADocuments, const QString& ASource);
    bool DownloadFromZus();
    TEzlaServiceSettings ServiceSettings() const;
    void SetSelected(int AIndex, bool ASelected);
    bool ToggleFocused();
    void SelectAll(bool ASelected);
    int ApplySelected();
    QString SummaryText() const;

    const TEzlaImportRows& Rows() const { return FRows; }
    int SavedCount() const { return FSavedCount; }
    QTabWidget* SourceTabs() const { return FSourceTabs; }
    QWidget* ServiceTab() const { return FServiceTab; }
    QLabel* SummaryLabel() const { return FSummary; }

    TEzlaOpenFileFunc OpenFileFunc;
    TEzlaPasswordFunc AskPassword;
    TEzlaReadFileFunc ReadFileFunc = &ReadEzlaFile;
    TEzlaSoapTransport ServiceTransport; // empty: the HTTPS transport

private:
    void RefreshGrid();
    void WriteRow(int AIndex);
    void UpdateControls();
    bool CanTick(int AIndex) const;

    TPayrollRepository* FRepository = nullptr;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    std::unique_ptr<TEzlaImport> FImport;
    TEzlaImportRows FRows;
    QString FFileName;
    int FSavedCount = 0;
    TDateTime FToday = 0;

    QLabel* FFileLabel = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FToggleButton = nullptr;
    QPushButton* FSelectAllButton = nullptr;
    QPushButton* FSelectNoneButton = nullptr;
    QPushButton* FApplyButton = nullptr;
    QTabWidget* FSourceTabs = nullptr;
    QWidget* FServiceTab = nullptr;
    QLineEdit* FServiceLogin = nullptr;
    QLineEdit* FServicePassword = nullptr;
    QLineEdit* FServiceZipPassword = nullptr;
    TDateEdit* FServiceFrom = nullptr;
    QCheckBox* FRemember = nullptr;
    QPushButton* FDownloadButton = nullptr;
};

// Fills the absences window's slot with this window and the contracts window's with the payroll import.
void RegisterPayrollImportWindows();
