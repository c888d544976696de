#pragma once
// The window "Import z innego programu": the kind of data chosen, a file loaded (or a template saved first),
// the file's columns matched to the program's fields, the file checked line by line and, after a question,
// imported through the same steps. Its dialogs go through replaceable hooks.

#include "payroll/import/uPayrollImport.h"
#include "payroll/import/uPayrollKeduFile.h"
#include "payroll/model/uPayrollValidation.h"
#include "ui/uAppCodeForm.h"

#include "db/uCompany.h"
#include "ui/uAppFormWidgets.h"

#include <functional>
#include <memory>

class TPayrollRepository;

using TPayrollImportFileFunc = std::function<bool(TPayrollImportKind AKind, QString& AFileName)>;
using TPayrollImportSaveFunc = std::function<bool(const QString& AProposed, QString& AFileName)>;
using TPayrollImportConfirmFunc = std::function<bool(const QString& AMessage)>;
using TPayrollImportMessageProc = std::function<void(const QString& AMessage)>;
// Reads a table file; runs on the worker that loads the file.
using TPayrollImportReadFunc = std::function<TPayrollTableFile(const QString& AFileName)>;

class TfrmPayrollImport : public TAppCodeForm {
    Q_OBJECT
public:
    // AToday 0: today. EArgumentNilException without a repository.
    TfrmPayrollImport(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess,
                      TDateTime AToday = 0);
    ~TfrmPayrollImport() override;
    // Modal; true when anything was saved.
    // Own Execute: an import of many rows, no one record to hand back.
    static bool Execute(TPayrollRepository& ARepository, const TCompany& ACompany, const TPayrollAccess& AAccess);

    TPayrollImportSettings Settings() const;
    void SetKind(TPayrollImportKind AKind);
    bool SelectFile();
    bool LoadFile(const QString& AFileName);
    bool SaveTemplate();
    bool AutoColumns();
    int SelectedField() const;
    bool SelectField(int AField);
    bool SetColumn(int AField, int AColumn);
    bool Check();
    bool ImportData();

    TPayrollImportKind Kind() const { return FKind; }
    const TPayrollImportMapping& Mapping() const { return FMapping; }
    const TPayrollImportResult& Result() const { return FResult; }
    bool IsLoaded() const { return FLoaded; }
    bool IsChecked() const { return FChecked; }
    bool Imported() const { return FImported; }
    QString MappingInfo() const;
    QString SummaryText() const;

    QTabWidget* Tabs() const { return FTabs; }
    QWidget* MappingTab() const { return FMappingTab; }
    QWidget* LinesTab() const { return FLinesTab; }

    TPayrollImportFileFunc FileFunc;
    TPayrollImportReadFunc ReadTableFunc = &TPayrollTableFile::LoadFromFile;
    TPayrollImportSaveFunc SaveFunc;
    TPayrollImportConfirmFunc ConfirmFunc;
    TPayrollImportMessageProc MessageProc;

protected:
    QWidget* InitialFocus() override;

private:
    void SettingsChanged();
    void ForgetFile();
    void FillMapping();
    void FillColumnCombo();
    void FillLines();
    void UpdateButtons();
    QString ColumnText(int AColumn) const;
    // The check or the saving run of the current kind.
    TPayrollImportResult RunImport(bool ASave);
    // The run into FResult; false, with the store's refusal in the status line, when it was refused.
    bool TryImport(bool ASave);
    // The result's lines on their tab and its first line in the status line.
    void ShowResult();

    TPayrollRepository* FRepository = nullptr;
    std::unique_ptr<TPayrollImporter> FImporter;
    TCompany FCompany;
    TPayrollAccess FAccess;
    bool FCanEdit = false;
    TDateTime FToday = 0;

    TPayrollImportKind FKind = pikEmployees;
    QString FFileName;
    TPayrollTableFile FTable;
    TPayrollKeduFile FKedu;
    bool FLoaded = false;
    TPayrollImportFieldList FFields;
    TPayrollImportMapping FMapping;
    bool FRemembered = false;
    TPayrollImportResult FResult;
    bool FChecked = false;
    bool FImported = false;
    bool FLoading = false;

    TFilterComboBox* FKindCombo = nullptr;
    QLabel* FDescription = nullptr;
    QLineEdit* FFileEdit = nullptr;
    QPushButton* FFileButton = nullptr;
    QPushButton* FTemplateButton = nullptr;
    TDateEdit* FTransitionEdit = nullptr;
    QCheckBox* FUpdateCheck = nullptr;
    QPushButton* FCheckButton = nullptr;
    QTabWidget* FTabs = nullptr;
    QWidget* FMappingTab = nullptr;
    QWidget* FLinesTab = nullptr;
    TGridTableView* FMappingView = nullptr;
    TFilterComboBox* FColumnCombo = nullptr;
    QPushButton* FAutoButton = nullptr;
    QLabel* FMappingInfo = nullptr;
    TGridTableView* FLinesView = nullptr;
    QLabel* FSummary = nullptr;
    QPushButton* FImportButton = nullptr;
};
