#pragma once
// The month's VAT register of the company and its JPK_V7M / JPK_V7K files: the register with its totals,
// the month's documents taken in, manual entries, cash-method payments, the check against KSeF; and the
// files created, sent to the Ministry of Finance in one of three ways, followed to their UPO, and an
// accepted month opened for correction. Everything runs synchronously: the window waits for the gateway.

#include "db/uCompany.h"
#include "ksef/uKsefCertificate.h"
#include "ui/print/uPrintDocument.h"
#include "ui/uAppCodeForm.h"
#include "users/uUsers.h"
#include "vat/jpk/uJpkVatService.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TAppGridSearch;
class TDbConnection;
class TFilterComboBox;
class TOfficialSendPanel;

// "#,##0.00" and "#,##0" with a plain space between thousands and a decimal comma.
QString JpkVatAmountText(Currency AAmount);
QString JpkVatWholeZlotyText(std::int64_t AValue);
// The domain of the government portal where the user signs documents (a per-user setting, "gov.pl" unless set).
QString JpkSigningPortalDomain();

// What the comparison of the month's invoices in KSeF with the register found.
struct TJpkKsefCheck {
    bool HasErrors = false;
    QString Summary;
};
// The comparison and its window come from the KSeF module; until it registers them the window reports
// that the comparison is not available (and a file is still created).
using TJpkKsefChecker = std::function<TJpkKsefCheck(TDbConnection& AConnection, qint32 ACompanyId, int AYear, int AMonth, bool ACashMethod)>;
using TJpkKsefReconciliationRunner =
    std::function<void(TDbConnection& AConnection, const TCompany& ACompany, int AYear, int AMonth, bool ACashMethod)>;
void SetJpkKsefChecker(TJpkKsefChecker AChecker);
void SetJpkKsefReconciliationRunner(TJpkKsefReconciliationRunner ARunner);

class TfrmJpkVat : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmJpkVat(QWidget* AOwner = nullptr);
    ~TfrmJpkVat() override;
    static void Execute(TJpkVatService* AService, const TCompany& ACompany, const TUser& AUser, bool ACanSend);

    // ADate 0 is today; the month before it opens, January 2022 at the earliest.
    void Initialize(TJpkVatService* AService, const TCompany& ACompany, const TUser& AUser, TDateTime ADate);
    void LoadPeriod(int AYear, int AMonth);
    void SetStatus(const QString& AText, bool AIsError = false);
    static bool TryParseAmount(const QString& AText, Currency& AAmount) { return TJpkSendSettings::TryParseAmount(AText, AAmount); }

    // Register tab.
    bool ImportInvoices();
    bool AddEntry(TVatRegisterKind AKind);
    bool EditEntry(int AIndex);
    bool DeleteEntry(int AIndex);
    void EditPayments();
    int SelectedEntryIndex() const;
    bool SelectEntry(int AIndex);
    TJpkKsefCheck CheckKsef();
    bool ReconcileWithKsef();
    bool PrintRegister();

    // Files tab.
    bool GenerateFile();
    bool SaveXml();
    bool PreviewFile();
    bool DeleteFile();
    bool SendSelected();
    bool SendWithSigner(const IKsefSignerPtr& ASigner);
    bool ExportUnsigned(QString& AXml);
    bool SendSigned(const QString& ASignedXml);
    bool RefreshSelected();
    bool OpenCorrection();
    bool SaveUpo();
    bool PrintDeclaration();
    bool PrintUpo();
    void SelectSubmission(int AIndex);
    bool ResolveCertificate(TKsefCertificateInfo& ACertificate, QString& AMessage);
    QString SendDescription(bool& AError);
    // The buttons with their confirmations.
    void DeleteEntryClick();
    void DeleteFileClick();
    void SendClick();
    void OpenCorrectionClick();
    void SendWithExternalSignature();

    // Replaceable, so that every path runs offscreen.
    std::function<bool(const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption)> ConfirmFunc;
    // Empty when cancelled.
    std::function<QString(const QString& ASuggestedName, const QString& AFilter, const QString& ADefaultExtension)> SaveFileNameFunc;
    std::function<QString(const QString& AFolder, const QString& AFilter)> OpenFileNameFunc;
    std::function<void(const TPrintDocument& ADocument)> ShowPrintDocument;
    std::function<TKsefCertificateInfos()> ReadCertificates;
    std::function<IKsefSignerPtr(const QString& AThumbprint)> CreateSigner;

    const TVatRegisterEntries& Entries() const { return FEntries; }
    const TJpkVatSubmissions& Submissions() const { return FSubmissions; }
    TJpkVatSubmission SelectedSubmission() const;
    QCheckBox* WholeYearCheck() const { return FWholeYear; }
    TJpkEnvironment Environment() const { return FEnvironment; }
    const TJpkSendSettings& SendSettings() const { return FSendSettings; }
    void SetSendSettings(const TJpkSendSettings& ASettings);
    TJpkVatAuthMethod AuthMethod() const { return FSendSettings.AuthMethod; }
    void SetAuthMethod(TJpkVatAuthMethod AMethod);
    const TKsefCertificateInfos& Certificates();
    bool CanSend() const { return FCanSend; }
    void SetCanSend(bool ACanSend);
    int Year() const { return FYear; }
    int Month() const { return FMonth; }
    const QString& DeclarationText() const { return FDeclarationText; }

    QSpinBox* YearEdit() const { return seYear; }
    TFilterComboBox* MonthCombo() const { return cbMonth; }
    QLabel* PeriodInfoLabel() const { return lblPeriodInfo; }
    QLabel* TotalsLabel() const { return lblTotals; }
    QLabel* FileInfoLabel() const { return lblFileInfo; }
    QLineEdit* ReasonEdit() const { return edReason; }
    TGridTableView* EntryGrid() const { return FEntryView; }
    TGridTableView* FileGrid() const { return FFileView; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    QTabWidget* Tabs() const;
    QPushButton* ImportButton() const { return btnImport; }
    QPushButton* ReconcileButton() const { return btnReconcile; }
    QPushButton* GenerateButton() const { return btnGenerate; }
    QPushButton* SaveXmlButton() const { return btnSaveXml; }
    QPushButton* PreviewButton() const { return FPreviewButton; }
    QPushButton* DeleteFileButton() const { return btnDeleteFile; }
    QPushButton* SendButton() const { return btnSend; }
    QPushButton* SaveUpoButton() const { return btnSaveUpo; }
    QPushButton* OpenCorrectionButton() const { return btnOpenCorrection; }
    QPushButton* PrintDeclarationButton() const { return btnPrintDeclaration; }
    QPushButton* PrintUpoButton() const { return btnPrintUpo; }
    // The send right and every exchange with the gateway, under its wait window with "Przerwij".
    TOfficialSendPanel& SendPanel() const { return *FPanel; }

protected:
    QWidget* InitialFocus() override;

private:
    bool RunAction(const std::function<void()>& AAction, const QString& ASuccess);
    // The exchanges with the gateway run on a worker with "Przerwij"; a stopped one says ACancelled.
    bool RunGatewayAction(const std::function<void()>& AAction, const QString& ASuccess, const QString& AStep,
                          const QString& ACancelled);
    bool RequireCanSend();
    bool CashMethodInMonth();
    QString DeclarationSummaryText(const TJpkVatRequest& ARequest) const;
    void LoadSubmissions();
    void FillEntries();
    void FillSubmissions(qint32 AFocusId);
    void UpdateFileButtons();
    void UpdateWholeYearVisibility();
    void WholeYearChanged();
    void PeriodChanged();
    bool OpenEntryWindow(TVatRegisterEntry& AEntry);
    void ReloadAfterSend(const TJpkVatSubmission& AFile);
    bool SelectedFile(TJpkVatSubmission& AFile) const;
    // The printout ABuild makes of the selected file, or AMissing without one.
    bool PrintFromFile(const QString& AMissing, const std::function<TPrintDocument(const TJpkVatSubmission&)>& ABuild, const QString& ADone);
    void ApplyColours();
    bool AskConfirm(const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption);
    bool WriteText(const QString& APath, const QString& AText);

    std::unique_ptr<TOfficialSendPanel> FPanel;
    TJpkVatService* FService = nullptr;
    TCompany FCompany;
    TUser FUser;
    int FYear = 0;
    int FMonth = 0;
    TVatRegisterEntries FEntries;
    QString FDeclarationText;
    TJpkVatSubmissions FSubmissions;
    TJpkSendSettings FSendSettings;
    TJpkEnvironment FEnvironment = TJpkEnvironment::jgeProduction;
    TKsefCertificateInfos FCertificates;
    bool FCertificatesLoaded = false;
    int FSendMode = -1;
    bool FLoading = false;
    bool FCanSend = false;
    QCheckBox* FWholeYear = nullptr;
    QPushButton* FPreviewButton = nullptr;
    TAppGridSearch* FGridSearch = nullptr;

    TLayoutGroup* FTabs = nullptr;
    QSpinBox* seYear = nullptr;
    TFilterComboBox* cbMonth = nullptr;
    QLabel* lblPeriodInfo = nullptr;
    QLabel* lblTotals = nullptr;
    QLabel* lblFileInfo = nullptr;
    QLineEdit* edReason = nullptr;
    TGridTableView* FEntryView = nullptr;
    TGridTableView* FFileView = nullptr;
    QPushButton* btnImport = nullptr;
    QPushButton* btnReconcile = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnSaveXml = nullptr;
    QPushButton* btnDeleteFile = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnSaveUpo = nullptr;
    QPushButton* btnOpenCorrection = nullptr;
    QPushButton* btnPrintDeclaration = nullptr;
    QPushButton* btnPrintUpo = nullptr;
};
