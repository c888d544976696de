#pragma once
// The CIT-8 return of one company's fiscal year: the positions computed from the approved books and
// those typed by hand, the attachments, the checks, the XML checked against the form's schema, the
// printout, the sending to e-Deklaracje with the status and the official receipt, corrections and
// deletion. Every dialog, clock, file and viewer goes through a hook that a caller or a test replaces.

#include "db/uCompany.h"
#include "ledger/cit/uKrCit.h"
#include "ledger/cit/uKrCit8.h"
#include "ledger/cit/uKrCit8ValueForm.h"
#include "efiling/uOfficialSendPanel.h"
#include "ledger/core/uKr.h"
#include "ui/uAppCodeForm.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPushButton;
class QTabWidget;
class TAppGridSearch;
class TFilterComboBox;
class TKrCitCalculator;
class TKrCitRepository;
class TKrRepository;
struct TPrintDocument;

using TKrCit8ValueEditorFunc = std::function<bool(const QStringList& APartCodes, const QString& AKey, TKrCit8ValueEdit& AEdit)>;
using TKrCit8TaxpayerEditorFunc = std::function<bool(TKrCit8Return& AReturn)>;
using TKrCit8ConfirmFunc = std::function<bool(const QString& AQuestion)>;
using TKrCit8ClockFunc = std::function<TDateTime()>;
using TKrCit8PrintFunc = std::function<void(const TPrintDocument& ADocument)>;
using TKrCit8ViewerFunc = std::function<void(const QString& ATitle, const QString& AXml)>;
// Empty when the XML matches the form's schema, else the message.
using TKrCit8SchemaCheckFunc = std::function<QString(const TKrCit8Form& AForm, const QString& AXml)>;

// A receipt larger than this is no receipt of ours: refused unread.
inline constexpr qint64 KrCit8UpoMaxBytes = qint64(2) * 1024 * 1024;
QString KrCit8NotUpoMessage();
// Empty when the text is the receipt of the sending with AReference (parsed without DTD or entities,
// root Potwierdzenie with that NumerReferencyjny), else the message to show.
QString KrCit8UpoRefusal(const QString& AUpo, const QString& AReference);
// Writes the text as UTF-8 without a byte-order mark through a temporary file renamed over the target,
// so a failed write leaves the old file whole; a new file is private to the user. Raises EKrCit8Error.
void SaveKrCit8File(const QString& AText, const QString& AFileName);

class TfrmKrCit8 : public TAppCodeForm, public TOfficialSendHost {
    Q_OBJECT
public:
    enum { KrCit8ChecksTab = 2 };

    // Raises EArgumentNilException without the books or the CIT store (neither owned). AYearId 0 picks the
    // year that contains the day twelve months before AClock's today (the system clock without one).
    TfrmKrCit8(QWidget* AOwner, TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany, const TKrCitAccess& AAccess,
               std::shared_ptr<IKrTurnoverSource> ATurnovers, std::shared_ptr<IKrSubmission> ASubmission, qint32 AYearId,
               TKrCit8ClockFunc AClock = {});
    ~TfrmKrCit8() override;

    static void Execute(TKrRepository* ABooks, TKrCitRepository* ACit, const TCompany& ACompany, const TKrCitAccess& AAccess,
                        std::shared_ptr<IKrTurnoverSource> ATurnovers, std::shared_ptr<IKrSubmission> ASubmission);
    // Reloads the open windows of the company (0: all) and gives how many there were.
    static int RefreshOpen(qint32 ACompanyId);

    void RefreshData();
    void SelectYear(qint32 AYearId);
    bool SelectReturn(qint32 AId);
    TKrFormCheck FormCheck() const;
    QString SelectedKey(bool AAttachments) const;
    QStringList AttachmentPartCodes() const;

    bool NewReturn();
    bool Recalculate();
    bool EditTaxpayer();
    bool EditValue(const QStringList& APartCodes, const QString& AKey);
    bool DeleteAttachment(const QString& APartCode);
    bool CheckReturn();
    bool CreateXml();
    bool SaveFile();
    bool ViewXml();
    bool Print();
    bool CreateCorrection();
    bool DeleteReturn();
    bool Send();
    bool CheckStatus();
    bool LoadUpo();
    bool ViewUpo();
    bool SaveUpo();

    bool CanChange() const;
    bool CanEditCurrent() const;
    static bool IsTestSubmission(const TKrCit8Return& AReturn);

    const TKrCit8ValueEditorFunc& ValueEditor() const { return FValueEditor; }
    void SetValueEditor(TKrCit8ValueEditorFunc AFunc) { FValueEditor = std::move(AFunc); }
    const TKrCit8TaxpayerEditorFunc& TaxpayerEditor() const { return FTaxpayerEditor; }
    void SetTaxpayerEditor(TKrCit8TaxpayerEditorFunc AFunc) { FTaxpayerEditor = std::move(AFunc); }
    const TKrCit8ConfirmFunc& ConfirmFunc() const { return FConfirm; }
    void SetConfirm(TKrCit8ConfirmFunc AFunc) { FConfirm = std::move(AFunc); }
    const TKrCit8ClockFunc& Clock() const { return FClock; }
    void SetClock(TKrCit8ClockFunc AFunc) { FClock = std::move(AFunc); }
    const TKrCit8PrintFunc& PrintProc() const { return FPrintProc; }
    void SetPrintProc(TKrCit8PrintFunc AFunc) { FPrintProc = std::move(AFunc); }
    const TKrCit8ViewerFunc& Viewer() const { return FViewer; }
    void SetViewer(TKrCit8ViewerFunc AFunc) { FViewer = std::move(AFunc); }
    // The check of the XML against the form's schema, before it is stored and again before it is sent.
    const TKrCit8SchemaCheckFunc& SchemaCheck() const { return FSchemaCheck; }
    // A check put in its place names no stand-in until SetSchemaNote says which.
    void SetSchemaCheck(TKrCit8SchemaCheckFunc AFunc)
    {
        FSchemaCheck = std::move(AFunc);
        FSchemaNote = nullptr;
    }
    // How the schema check is named in the messages (the stand-ins it used).
    void SetSchemaNote(std::function<QString(const TKrCit8Form&)> AFunc) { FSchemaNote = std::move(AFunc); }

    const TKrYear& Year() const { return FYear; }
    const TCompany& Company() const { return FCompany; }
    const TKrCit8Form& Cit8Form() const { return FForm; }
    const TKrCit8Returns& Returns() const { return FReturns; }
    const TKrCit8Return& Current() const { return FCurrent; }
    const TKrCit8Issues& Issues() const { return FIssues; }
    TFilterComboBox* YearCombo() const { return FYearCombo; }
    TAppGridSearch* Search() const { return FSearch; }
    QLabel* SummaryLabel() const { return FSummary; }
    QTabWidget* Tabs() const;
    TGridTableView* MainView() const { return FMainView; }
    TGridTableView* AttachmentsView() const { return FAttachmentsView; }
    TGridTableView* IssuesView() const { return FIssuesView; }
    TGridTableView* XmlView() const { return FXmlView; }
    TGridTableView* ReturnsView() const { return FReturnsView; }
    QPushButton* NewButton() const { return FNewButton; }
    QPushButton* RecalculateButton() const { return FRecalculateButton; }
    QPushButton* TaxpayerButton() const { return FTaxpayerButton; }
    QPushButton* EditValueButton() const { return FEditValueButton; }
    QPushButton* PrintButton() const { return FPrintButton; }
    QPushButton* EditAttachmentButton() const { return FEditAttachmentButton; }
    QPushButton* DeleteAttachmentButton() const { return FDeleteAttachmentButton; }
    QPushButton* CheckButton() const { return FCheckButton; }
    QPushButton* CreateXmlButton() const { return FCreateXmlButton; }
    QPushButton* SaveFileButton() const { return FSaveFileButton; }
    QPushButton* ViewButton() const { return FViewButton; }
    QWidget* InitialFocus() override;

protected:
    void SubmissionChanged() override;

private:
    // The form's name, with the stand-ins the schema check used.
    QString SchemaName() const;
    void BuildLayout();
    void ChangeTab(int AIndex);
    void LoadReturns(qint32 AId);
    void FillReturns();
    void ShowCurrent();
    void FillPositions();
    void FillIssuesAndXml();
    void UpdateButtons();
    void ActivateChecks();
    void MakeCurrent(const TKrCit8Return& AReturn);
    QString DisplayValue(const TKrCit8Position& APosition, const QString& AValue) const;
    bool CalculateAndSave(TKrCit8Return AReturn, const QString& AMessage);
    bool CanSend() const;
    QString ReturnFileName() const;
    QString ReturnTitle() const;

    TKrRepository* FBooks;
    TKrCitRepository* FCit;
    TCompany FCompany;
    TKrCitAccess FAccess;
    std::unique_ptr<TKrCitCalculator> FCalculator;
    TKrYears FYears;
    TKrYear FYear;
    TKrCit8Form FForm;
    TKrCit8Returns FReturns;
    TKrCit8Return FCurrent;
    TKrCit8Issues FIssues;
    bool FLoading = false;

    TFilterComboBox* FYearCombo = nullptr;
    TAppGridSearch* FSearch = nullptr;
    QLabel* FSummary = nullptr;
    TLayoutGroup* FTabs = nullptr;
    std::vector<TLayoutGroup*> FTabTools;
    TGridTableView* FMainView = nullptr;
    TGridTableView* FAttachmentsView = nullptr;
    TGridTableView* FIssuesView = nullptr;
    TGridTableView* FXmlView = nullptr;
    TGridTableView* FReturnsView = nullptr;
    QPushButton* FNewButton = nullptr;
    QPushButton* FRecalculateButton = nullptr;
    QPushButton* FTaxpayerButton = nullptr;
    QPushButton* FEditValueButton = nullptr;
    QPushButton* FPrintButton = nullptr;
    QPushButton* FEditAttachmentButton = nullptr;
    QPushButton* FDeleteAttachmentButton = nullptr;
    QPushButton* FCheckButton = nullptr;
    QPushButton* FCreateXmlButton = nullptr;
    QPushButton* FSaveFileButton = nullptr;
    QPushButton* FViewButton = nullptr;

    TKrCit8ValueEditorFunc FValueEditor;
    TKrCit8TaxpayerEditorFunc FTaxpayerEditor;
    TKrCit8ConfirmFunc FConfirm;
    TKrCit8ClockFunc FClock;
    TKrCit8PrintFunc FPrintProc;
    TKrCit8ViewerFunc FViewer;
    TKrCit8SchemaCheckFunc FSchemaCheck;
    std::function<QString(const TKrCit8Form&)> FSchemaNote;
};
