/*
 * Declares the window in which a user downloads the VAT white list file, checks a NIP with an
 * account against it and looks through earlier checks. Initialize hands over the service and the
 * right to check, so it has to come before the download, check and history calls. DownloadFile can
 * run in the background; its end is taken by DownloadFinished, and a token shared with the
 * callbacks tells them whether the window still exists. The outcome of a check is held as a text
 * and a numeric kind, both readable from outside.
 */
#pragma once
// The window of the VAT white list kept from the Ministry's daily flat file: which day is stored, the
// download of a day in the background with progress (and a warning when another workstation downloads
// it), the check of a NIP with an account against a stored day, and the history of saved checks.

#include "contractors/whitelist/uWhiteListService.h"
#include "platform/rtl/DateTime.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class TAppGridSearch;
class TDateEdit;

// Shared with the download's callbacks: false once the window is gone.
struct TWhiteListFormToken {
    bool Alive = true;
};
using TWhiteListConfirmFunc = std::function<bool(const QString& AQuestion)>;

class TfrmWhiteList : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmWhiteList(QWidget* AOwner = nullptr);
    ~TfrmWhiteList() override;

    static void Execute(TWhiteListService* AService, bool ACanCheck);

    void Initialize(TWhiteListService* AService, bool ACanCheck);
    void RefreshFileInfo();
    bool DownloadFile(bool ABackground);
    void SetCheckData(const QString& ANip, const QString& AAccount, TDateTime ADay, const QString& AReference);
    bool CheckContractor();
    void SetHistoryFilter(const QString& ANip, TDateTime AFrom, TDateTime ATo);
    void LoadHistory();
    void CancelDownload();

    QString CheckResultText() const;
    QString FileInfoText() const;
    int CheckResultKind() const { return FCheckResultKind; }
    // Refers to the form's own list, so the reference ends with the form and its content changes
    // whenever that list is filled again.
    const TWhiteListChecks& Checks() const { return FChecks; }
    TDateTime Today() const;
    QWidget* InitialFocus() override;
    void ApplyTheme() override;

    QLabel* FileInfoLabel() const { return FFileInfo; }
    QLabel* CheckResultLabel() const { return FCheckResult; }
    QProgressBar* ProgressBar() const { return FProgress; }
    QPushButton* DownloadButton() const { return FDownload; }
    QPushButton* CancelDownloadButton() const { return FCancelDownload; }
    QLineEdit* NipEdit() const { return FNip; }
    QLineEdit* AccountEdit() const { return FAccount; }
    TDateEdit* DateEdit() const { return FDate; }
    QLineEdit* ReferenceEdit() const { return FReference; }
    QPushButton* CheckButton() const { return FCheck; }
    QLineEdit* HistoryNipEdit() const { return FHistoryNip; }
    TDateEdit* FromEdit() const { return FFrom; }
    TDateEdit* ToEdit() const { return FTo; }
    QPushButton* ShowButton() const { return FShow; }
    TGridTableView* ChecksView() const { return FView; }
    QTimer* RefreshTimer() const { return FRefreshTimer; }

    // Replaceable from outside: a caller can assign a function that answers the question without a
    // dialog. An empty std::function throws when it is called.
    TWhiteListConfirmFunc FConfirm;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    // In a Qt dialog Escape ends through reject and done without a close event, so handling
    // closeEvent alone would miss that way out.
    void done(int AResult) override;

private:
    void UpdateControls();
    void ShowStatus(const QString& AText, bool AIsError);
    void ShowCheckResult(const QString& AText, int AKind);
    TDateTime CheckDay() const;
    void DownloadFinished(const TWhiteListDownloadResult& AResult);

    TWhiteListService* FService = nullptr;
    bool FCanCheck = false;
    TWhiteListChecks FChecks;
    int FCheckResultKind = 0;
    int FFileInfoKind = 0;
    // Held by shared_ptr so that a callback with its own copy can still read Alive after the form
    // is destroyed; a plain member would vanish with the form. Test it before touching a widget
    // from a callback.
    std::shared_ptr<TWhiteListFormToken> FToken;
    QTimer* FRefreshTimer = nullptr;
    TAppGridSearch* FGridSearch = nullptr;
    QLabel* FFileInfo = nullptr;
    QProgressBar* FProgress = nullptr;
    QPushButton* FDownload = nullptr;
    QPushButton* FCancelDownload = nullptr;
    QLineEdit* FNip = nullptr;
    QLineEdit* FAccount = nullptr;
    TDateEdit* FDate = nullptr;
    QLineEdit* FReference = nullptr;
    QPushButton* FCheck = nullptr;
    QLabel* FCheckResult = nullptr;
    QLineEdit* FHistoryNip = nullptr;
    TDateEdit* FFrom = nullptr;
    TDateEdit* FTo = nullptr;
    QPushButton* FShow = nullptr;
    TGridTableView* FView = nullptr;
};
