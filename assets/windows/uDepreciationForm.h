#pragma once
// The month's tax write-offs of a company: generated from the cards' plans, marked as posted (which freezes
// them), set back to pending by an administrator giving a reason, and printed as the booking document.

#include "assets/register/uFixedAssetRepository.h"
#include "db/uCompany.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TFilterComboBox;

using TDepreciationEntryEditor = std::function<void()>;
using TDepreciationPrinterProc = std::function<void(const TPrintDocument& ADocument)>;

class TfrmDepreciation : public TAppCodeForm {
    Q_OBJECT
public:
    // ARepository is not owned; none raises EArgumentNilException. AToday 0 means the system date.
    TfrmDepreciation(QWidget* AOwner, TFixedAssetRepository* ARepository, const TCompany& ACompany, const TUser& AUser,
                     bool ACanEdit, TDateTime AToday);
    // A year before the year box or a month outside 1..12 keeps the working day's month.
    static void Execute(TFixedAssetRepository* ARepository, const TCompany& ACompany, const TUser& AUser, bool ACanEdit,
                        int AYear, int AMonth, const TDepreciationEntryEditor& AEntryEditor = nullptr);

    void SetPeriod(int AYear, int AMonth, bool AWholeYear);
    int Year() const;
    int Month() const;
    bool WholeYear() const;
    QString PeriodText() const;
    void LoadRecords();
    void SetLedgerTexts(TDateTime ADay);
    bool Generate();
    bool MarkPosted();
    bool UnmarkPosted();
    bool Print();
    TPrintDocument PrintDocument() const;
    QString OwnersText() const;

    const TDepreciationRecords& Records() const { return FRecords; }
    TGridTableView* View() const { return FView; }
    QString SummaryText() const;
    TFilterComboBox* YearCombo() const { return FYear; }
    TFilterComboBox* MonthCombo() const { return FMonth; }
    QCheckBox* WholeYearCheck() const { return FWholeYear; }
    QLineEdit* UnlockReasonEdit() const { return FUnlockReason; }
    QPushButton* GenerateButton() const { return FGenerateButton; }
    QPushButton* PostButton() const { return FPostButton; }
    QPushButton* UnpostButton() const { return FUnpostButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* EntryButton() const { return FEntryButton; }
    bool KeepsBooks() const { return FBooks; }
    const TDepreciationEntryEditor& EntryEditor() const { return FEntryEditor; }
    void SetEntryEditor(const TDepreciationEntryEditor& AEditor);
    TDepreciationPrinterProc& Printer() { return FPrinter; }

private:
    void PeriodChanged();

    TFixedAssetRepository* FRepository;
    TCompany FCompany;
    TUser FUser;
    bool FCanEdit;
    TDateTime FToday = 0;
    int FFirstYear = 0;
    bool FLoading = false;
    // The company keeps books of account in the chosen period.
    bool FBooks = false;
    TDepreciationRecords FRecords;
    TFilterComboBox* FYear = nullptr;
    TFilterComboBox* FMonth = nullptr;
    QCheckBox* FWholeYear = nullptr;
    TGridTableView* FView = nullptr;
    QLabel* FSummary = nullptr;
    QLineEdit* FUnlockReason = nullptr;
    QPushButton* FGenerateButton = nullptr;
    QPushButton* FPostButton = nullptr;
    QPushButton* FUnpostButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FEntryButton = nullptr;
    TDepreciationEntryEditor FEntryEditor;
    TDepreciationPrinterProc FPrinter;
};
