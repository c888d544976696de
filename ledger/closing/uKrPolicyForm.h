#pragma once
// The accounting-policy documentation of each fiscal year of a company: the year's versions, the one
// draft with its 25 section texts, the template's parameters, the adoption through the directive dialog,
// the history of versions, and the printout or its PDF. Every change goes to the policy store at once.

#include "db/uCompany.h"
#include "ledger/closing/uKrPolicyAdoptForm.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrPolicy.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TAppGridSearch;
class TDateEdit;
class TFilterComboBox;
class TKrJournalRepository;
class TKrPolicyRepository;
class TKrSchemeRepository;
class TNumberEdit;

using TKrPolicyConfirmFunc = std::function<bool(const QString& AText)>;
using TKrPolicyPrintProc = std::function<void(const TPrintDocument& ADocument)>;
// The file to write for the proposed name; empty when the user cancelled.
using TKrPolicyFileFunc = std::function<QString(const QString& AProposedName)>;
using TKrPolicyTodayFunc = std::function<TDateTime()>;

class TfrmKrPolicy : public TAppCodeForm {
    Q_OBJECT
public:
    // AJournals and ASchemes may be none (their annexes say so); EArgumentNilException without APolicies.
    // AYearId 0: the company's last year.
    TfrmKrPolicy(QWidget* AOwner, TKrPolicyRepository* APolicies, TKrJournalRepository* AJournals,
                 TKrSchemeRepository* ASchemes, const TCompany& ACompany, const TKrAccess& AAccess,
                 const TKrPolicySystemInfo& ASystem, qint32 AYearId);
    static void Execute(TKrPolicyRepository* APolicies, TKrJournalRepository* AJournals, TKrSchemeRepository* ASchemes,
                        const TCompany& ACompany, const TKrAccess& AAccess, const TKrPolicySystemInfo& ASystem,
                        qint32 AYearId);

    // Reads the years again and shows AYearId (0: the year chosen in the list, else the last).
    void LoadData(qint32 AYearId);
    bool SelectYear(qint32 AYearId);
    bool SelectVersion(qint32 AVersionId);
    bool SelectSection(TKrPolicySection ASection);
    // The index in Texts() of the focused section row; -1 for none.
    int SelectedIndex() const;
    // The user may change settings and the shown version is a stored draft.
    bool CanEditTexts() const;

    bool NewVersion();
    bool SaveSection();
    bool RestoreTemplate();
    bool Adopt();
    bool DeleteDraft();
    bool SaveOptions();
    bool Print();
    bool SavePdf();
    bool ShowHistoryVersion();
    TPrintDocument PrintDocument();
    // "Zasady rachunkowosci <short name> <year>.pdf" with the characters a file name cannot hold made "_".
    QString ProposedPdfName() const;

    TKrPolicyRepository* Policies() const { return FPolicies; }
    const TKrYears& Years() const { return FYears; }
    const TKrPolicyVersions& Versions() const { return FVersions; }
    const TKrPolicyVersion& Version() const { return FVersion; }
    const TKrPolicyTexts& Texts() const { return FTexts; }
    const TKrPolicySections& ChangedSections() const { return FChanged; }
    const TKrPolicyHistoryItems& History() const { return FHistory; }
    bool CanChange() const { return FCanChange; }
    bool TextModified() const { return FTextModified; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TFilterComboBox* VersionCombo() const { return FVersionCombo; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    TLayoutGroup* Tabs() const { return FTabs; }
    TGridTableView* SectionsView() const { return FSectionsView; }
    QLabel* SectionLabel() const { return FSectionLabel; }
    QPlainTextEdit* TextMemo() const { return FTextMemo; }
    QPushButton* NewVersionButton() const { return FNewVersionButton; }
    QPushButton* SaveTextButton() const { return FSaveTextButton; }
    QPushButton* RestoreButton() const { return FRestoreButton; }
    QPushButton* AdoptButton() const { return FAdoptButton; }
    QPushButton* DeleteButton() const { return FDeleteButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* PdfButton() const { return FPdfButton; }
    TDateEdit* StartDateEdit() const { return FStartDateEdit; }
    TNumberEdit* MaterialityEdit() const { return FMaterialityEdit; }
    TNumberEdit* LowValueEdit() const { return FLowValueEdit; }
    TFilterComboBox* StockCombo() const { return FStockCombo; }
    TFilterComboBox* FxCombo() const { return FFxCombo; }
    TFilterComboBox* DepreciationCombo() const { return FDepreciationCombo; }
    QPushButton* SaveOptionsButton() const { return FSaveOptionsButton; }
    TGridTableView* HistoryView() const { return FHistoryView; }
    QPushButton* ShowVersionButton() const { return FShowVersionButton; }
    // Replaceable after construction, so tests answer instead of the dialogs.
    TKrPolicyAdoptEditorFunc& AdoptEditor() { return FAdoptEditor; }
    TKrPolicyConfirmFunc& Confirm() { return FConfirm; }
    TKrPolicyPrintProc& PrintProc() { return FPrintProc; }
    TKrPolicyFileFunc& FileFunc() { return FFileFunc; }
    TKrPolicyTodayFunc& Today() { return FToday; }
    QWidget* InitialFocus() override;

protected:
    void done(int AResult) override;

private:
    const TKrYear* SelectedYear() const;
    bool RunPolicyAction(const std::function<void()>& AAction);
    bool SavePendingText();
    bool HasSection() const { return FCurrentIndex >= 0 && FCurrentIndex < FTexts.size(); }
    void ClearVersionState();
    void LoadVersions(qint32 APreferredId);
    void ShowVersion();
    void ShowSection();
    void FillSections();
    void RefreshSectionRow(int AIndex);
    void FillHistory();
    void ShowParameters();
    void RefreshSummary();
    void RefreshButtons();
    void SetSummary(const QString& AText);
    void ReplaceText(const TKrPolicyText& AText);
    QString SectionHeading(int AIndex) const;
    TDateTime TodayDate() const;

    TKrPolicyRepository* FPolicies;
    TKrJournalRepository* FJournals;
    TKrSchemeRepository* FSchemes;
    TCompany FCompany;
    TKrAccess FAccess;
    TKrPolicySystemInfo FSystem;
    bool FCanChange = false;
    TKrYears FYears;
    TKrPolicyVersions FVersions;
    TKrPolicyVersion FVersion;
    TKrPolicyTexts FTexts;
    TKrPolicySections FChanged;
    TKrPolicyHistoryItems FHistory;
    int FCurrentIndex = -1;
    bool FLoadingText = false;
    bool FTextModified = false;
    bool FUpdating = false;
    TFilterComboBox* FYearCombo = nullptr;
    TFilterComboBox* FVersionCombo = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TLayoutGroup* FTabs = nullptr;
    TGridTableView* FSectionsView = nullptr;
    QLabel* FSectionLabel = nullptr;
    QPlainTextEdit* FTextMemo = nullptr;
    QPushButton* FNewVersionButton = nullptr;
    QPushButton* FSaveTextButton = nullptr;
    QPushButton* FRestoreButton = nullptr;
    QPushButton* FAdoptButton = nullptr;
    QPushButton* FDeleteButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FPdfButton = nullptr;
    TDateEdit* FStartDateEdit = nullptr;
    TNumberEdit* FMaterialityEdit = nullptr;
    TNumberEdit* FLowValueEdit = nullptr;
    TFilterComboBox* FStockCombo = nullptr;
    TFilterComboBox* FFxCombo = nullptr;
    TFilterComboBox* FDepreciationCombo = nullptr;
    QPushButton* FSaveOptionsButton = nullptr;
    TGridTableView* FHistoryView = nullptr;
    QPushButton* FShowVersionButton = nullptr;
    TKrPolicyAdoptEditorFunc FAdoptEditor;
    TKrPolicyConfirmFunc FConfirm;
    TKrPolicyPrintProc FPrintProc;
    TKrPolicyFileFunc FFileFunc;
    TKrPolicyTodayFunc FToday;
};
