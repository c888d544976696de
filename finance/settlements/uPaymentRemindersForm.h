/*
 * Keeps the day's reminders, their ticks and the visible rows in three lists tied by index, and
 * leaves mail, questions, editors and letters to replaceable callbacks. Row numbers in the public
 * methods are positions in FRows; the values stored there index FReminders and FChecked. A caller
 * creates the form, assigns the callbacks and stores through the reference accessors, and then
 * calls Initialize, which creates the service and loads both tabs. Loading and sending pass the
 * current callbacks on to the service.
 */
#pragma once
// The payment reminders of a day: the list with the message preview, checking and sending by the company's
// mail (each message handed to the server on a worker, "Przerwij" stops before the next one), the payment
// demand for an overdue receivable, the reminder and mail settings, and the history of sent reminders.

#include "finance/settlements/uDebtLetterForm.h"
#include "finance/settlements/uPaymentReminderService.h"
#include "ui/uAppCodeForm.h"
#include "users/uMailSettings.h"

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class TAppDateRangeFilter;
class TAppGridSearch;
class TDateEdit;
class TDebtLetterRepository;
class TInterestRateRepository;
class TProgramParameters;

using TPaymentRemindersDebtLetterProc = std::function<void(const TDebtLetterRequest& ARequest)>;
using TPaymentRemindersMailSettingsFunc = std::function<TMailSettings()>;
using TPaymentRemindersConfirmFunc = std::function<bool(const QString& AQuestion)>;
// Hands one message to the mail server; AStop set: the user asked to stop before the next one.
using TPaymentRemindersMailRunner = std::function<void(const std::function<void()>& ASend, bool& AStop)>;

class TfrmPaymentReminders : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmPaymentReminders(QWidget* AOwner = nullptr);
    ~TfrmPaymentReminders() override;

    // EArgumentNilException without an invoice store; ADay 0: today.
    void Initialize(TInvoiceRepository* AInvoices, const TCompany& ACompany, TDateTime ADay = 0);
    // Discards all ticks and prepares the reminders anew; does nothing before Initialize.
    void LoadList();
    void LoadHistory();
    // ERangeError for a row outside the shown rows.
    const TPaymentReminder& RowReminder(int ARow) const;
    int RowCount() const { return static_cast<int>(FRows.size()); }
    int FocusedRow() const;
    bool IsChecked(int ARow) const;
    // Returns the tick as it ended up, which is false for a reminder that cannot be sent.
    bool SetChecked(int ARow, bool AValue);
    int CheckAll(bool AValue);
    // Returns how many shown rows are ticked; ASkipped receives the rows left unticked because of
    // a warning.
    int CheckAll(bool AValue, int& ASkipped);
    QList<int> CheckedRows() const;
    int SendChecked();
    // Throws when the row is not valid or not overdue; OpenDebtLetter reports the same cases in
    // the status line.
    TDebtLetterRequest DebtLetterRequest(int ARow);
    bool OpenDebtLetter(int ARow);
    bool EditSettings();

    // Null until Initialize has run. A further Initialize destroys the object, so the pointer
    // should not be stored.
    TPaymentReminderService* Service() const { return FService.get(); }
    // All reminders of the day, including those the date filter hides, so an index here is not a
    // row number.
    const TPaymentReminders& Reminders() const { return FReminders; }
    const TPaymentReminderHistory& History() const { return FHistory; }
    bool RemindersEnabled() const { return FEnabled; }
    TDateEdit* DayEdit() const { return FDay; }
    TAppDateRangeFilter* DateFilter() const { return FDates; }
    TAppDateRangeFilter* HistoryDateFilter() const { return FHistoryDates; }
    TAppGridSearch* GridSearch() const { return FGridSearch; }
    TGridTableView* View() const { return FView; }
    TGridTableView* HistoryView() const { return FHistoryView; }
    QPlainTextEdit* Preview() const { return FPreview; }
    QLabel* SummaryLabel() const { return FSummary; }
    TLayoutGroup* Tabs() const { return FTabs; }
    QPushButton* SendButton() const { return FSendButton; }
    QPushButton* DebtLetterButton() const { return FDebtLetterButton; }
    QPushButton* SettingsButton() const { return FSettingsButton; }
    QPushButton* MailButton() const { return FMailButton; }
    QPushButton* CheckAllButton() const { return FCheckAllButton; }

    // A reference to the pointer, so the caller assigns through it; the form does not delete the
    // object.
    TProgramParameters*& Parameters() { return FParameters; }
    TPaymentRemindersMailSettingsFunc& MailSettingsFunc() { return FMailSettingsFunc; }
    std::function<void()>& MailSettingsEditor() { return FMailSettingsEditor; }
    std::function<bool()>& SettingsEditor() { return FSettingsEditor; }
    bool SettingsCanEdit() const { return FSettingsCanEdit; }
    void SetSettingsCanEdit(bool AValue);
    // Once emptied, SendChecked sends nothing, because a missing question counts as a refusal.
    TPaymentRemindersConfirmFunc& Confirm() { return FConfirm; }
    TPaymentRemindersDebtLetterProc& DebtLetterViewer() { return FDebtLetterViewer; }
    TPaymentReminderAccountFunc& CreditorAccount() { return FCreditorAccount; }
    TPaymentReminderPdfProc& PdfWriter() { return FPdfWriter; }
    TInterestRateRepository*& InterestRates() { return FInterestRates; }
    TDebtEurRateFunc& EurRate() { return FEurRate; }
    TDebtLetterRepository*& DebtLetters() { return FDebtLetters; }
    QString& CurrentUser() { return FCurrentUser; }
    // Empty: each message on a worker with "Przerwij". Tests replace it.
    TPaymentRemindersMailRunner& MailRunner() { return FMailRunner; }

    QWidget* InitialFocus() override;

private:
    TDateTime SelectedDay() const;
    void PassCollaborators();
    void FillRows();
    void ShowRow(int ARow);
    void UpdateSummary();
    void UpdatePreview();
    void UpdateButtons();
    void CheckChanged(int ARow, bool AValue);
    QString SummaryText() const;

    // Not owned; set by Initialize and used by the service and the debt letter.
    TInvoiceRepository* FInvoices = nullptr;
    TCompany FCompany;
    std::unique_ptr<TPaymentReminderService> FService;
    TPaymentReminders FReminders;
    // Same length and order as FReminders; LoadList resets both together.
    QList<bool> FChecked;
    // For each grid row, the index of its reminder in FReminders.
    QList<int> FRows;
    TPaymentReminderHistory FHistory;
    // The setting as last read by LoadList; it selects the status text.
    bool FEnabled = false;
    // True while Initialize sets the day, to hold back the reload on a date change.
    bool FLoading = false;
    // The widget pointers have no initial value here; the constructor assigns them before anything
    // reads them.
    TDateEdit* FDay;
    TAppDateRangeFilter* FDates;
    TAppDateRangeFilter* FHistoryDates;
    TAppGridSearch* FGridSearch;
    QLabel* FSummary;
    TLayoutGroup* FTabs;
    TGridTableView* FView;
    TGridTableView* FHistoryView;
    QPlainTextEdit* FPreview;
    QPushButton* FCheckAllButton;
    QPushButton* FSendButton;
    QPushButton* FDebtLetterButton;
    QPushButton* FSettingsButton;
    QPushButton* FMailButton;

    // Needed only when FMailSettingsFunc is empty and the mail settings come from the store.
    TProgramParameters* FParameters = nullptr;
    TPaymentRemindersMailSettingsFunc FMailSettingsFunc;
    std::function<void()> FMailSettingsEditor;
    std::function<bool()> FSettingsEditor;
    bool FSettingsCanEdit = true;
    TPaymentRemindersConfirmFunc FConfirm;
    // Empty: the letter opens in TfrmDebtLetter.
    TPaymentRemindersDebtLetterProc FDebtLetterViewer;
    TPaymentReminderAccountFunc FCreditorAccount;
    TPaymentReminderPdfProc FPdfWriter;
    TInterestRateRepository* FInterestRates = nullptr;
    TDebtEurRateFunc FEurRate;
    TDebtLetterRepository* FDebtLetters = nullptr;
    QString FCurrentUser;
    TPaymentRemindersMailRunner FMailRunner;
};
