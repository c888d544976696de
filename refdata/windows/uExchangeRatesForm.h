/*
 * Declares a window that lists stored exchange rates, takes one rate at a time through entry
 * fields, and looks up the rate for an event day. The constructor takes just an owner; the service
 * and the edit right arrive through Initialize, so before that call the service pointer is null
 * and editing is off. The loaded rates, the id being edited and the status flags are kept in the
 * object between calls. The widgets are public members, so calling code can read and fill them
 * directly.
 */
#pragma once
// "Kursy walut": the stored rates of a year, NBP downloads, manual rates for users with the right, and
// the look-up of the rate the NBP rule gives for an event day.

#include "refdata/rates/uExchangeRateService.h"
#include "ui/uAppCodeForm.h"

class QLabel;
class QLineEdit;
class TAppGridSearch;

using TExchangeRateConfirmFunc = std::function<bool(const QString& AMessage)>;

class TfrmExchangeRates : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmExchangeRates(QWidget* AOwner = nullptr);
    ~TfrmExchangeRates() override;

    static void Execute(TExchangeRateService* AService, bool ACanEdit);
    // Static, so a text can be tested without a window. The return value tells whether AValue may
    // be used.
    static bool TryParseRate(const QString& AText, double& AValue);

    void Initialize(TExchangeRateService* AService, bool ACanEdit);
    int SelectedYear() const;
    QString SelectedCurrency() const;
    void SetFilter(int AYear, const QString& ACurrency);
    void LoadRates(int ASelectId);
    bool SelectRate(int AId);
    int SelectedRateId() const;
    void NewManualRate();
    void SetManualRate(const QString& ACurrency, TDateTime ADay, const QString& ARateText, const QString& ATableNo);
    bool EditSelectedRate();
    bool SaveManualRate();
    bool DeleteSelectedRate();
    bool DownloadRates();
    bool LookupPreviousDayRate(const QString& ACurrency, TDateTime AEventDay);

    // Hands out the window's own list, not a copy, so the reference must not outlive the window.
    const TExchangeRates& Rates() const { return FRates; }
    int EditId() const { return FEditId; }
    bool CanEdit() const { return FCanEdit; }
    // A mutable reference: assigning to it replaces the question, for example with a function that
    // answers true without a dialog.
    TExchangeRateConfirmFunc& Confirm() { return FConfirm; }
    QString LookupResultText() const;
    void SetStatus(const QString& AText, bool AIsError);
    void ApplyTheme() override;

    TFilterComboBox* cbYear = nullptr;
    TFilterComboBox* cbCurrency = nullptr;
    QPushButton* btnDownload = nullptr;
    QPushButton* btnDelete = nullptr;
    TGridTableView* tvRates = nullptr;
    QLineEdit* edManualCurrency = nullptr;
    TDateEdit* edManualDate = nullptr;
    QLineEdit* edManualRate = nullptr;
    QLineEdit* edManualTable = nullptr;
    QPushButton* btnNewRate = nullptr;
    QPushButton* btnSaveRate = nullptr;
    QLineEdit* edLookupCurrency = nullptr;
    TDateEdit* edLookupDate = nullptr;
    QPushButton* btnLookup = nullptr;
    QLabel* lblLookupResult = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TNbpFetchRunner BackgroundFetch(const QString& AStep) const;
    TDateTime Today() const;
    void FillYears();
    void FillCurrencies();
    void UpdateButtons();
    void SetLookupResult(const QString& AText, bool AIsError);
    bool SelectedRate(TExchangeRate& ARate) const;

    TExchangeRateService* FService = nullptr;
    bool FCanEdit = false;
    TExchangeRates FRates;
    int FEditId = 0;
    bool FStatusIsError = false;
    bool FLoading = false;
    bool FLookupIsError = false;
    // A std::function starts empty, and calling an empty one throws std::bad_function_call, so it
    // needs a target or a test before use.
    TExchangeRateConfirmFunc FConfirm;
    TAppGridSearch* FGridSearch = nullptr;
};
