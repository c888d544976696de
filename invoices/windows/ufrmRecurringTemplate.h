#pragma once
// One recurring-invoice template: name and state, the source invoice, cycle, days, period and sale-date
// rules, first and last issue, sending options and notes; the names the copied lines will carry; and the
// invoices issued from it. A line under the fields shows whether the template is valid and what comes next.

#include "invoices/recurring/uRecurringInvoiceRepository.h"
#include "ui/uAppCodeForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAppDateRangeFilter;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

class TfrmRecurringTemplate : public TAppCodeForm {
    Q_OBJECT
public:
    // Raises EArgumentNilException without a repository.
    TfrmRecurringTemplate(QWidget* AOwner, TRecurringInvoiceRepository* ARepository, const TRecurringTemplate& ATemplate, bool ACanEdit,
                          const QString& AUserName, TDateTime AToday);

    // True after a save; ASavedId is the stored template's id.
    static bool Execute(TRecurringInvoiceRepository* ARepository, const TRecurringTemplate& ATemplate, bool ACanEdit,
                        const QString& AUserName, TDateTime AToday, int& ASavedId);
    // The template proposed from an issued invoice; ERecurringInvoiceError when it cannot be a source.
    static TRecurringTemplate FromInvoice(TRecurringInvoiceRepository* ARepository, int AInvoiceId);

    void ApplyControls();
    bool SelectSource(int AIndex);
    bool SetLineName(int AIndex, const QString& AName);
    void RefreshSchedule();
    bool Save();

    const TRecurringTemplate& Template() const { return FTemplate; }
    int SavedId() const { return FSavedId; }
    const TInvoiceListItems& Sources() const { return FSources; }
    QLineEdit* NameEdit() const { return FName; }
    TFilterComboBox* SourceCombo() const { return FSourceCombo; }
    TFilterComboBox* CycleCombo() const { return FCycle; }
    TNumberEdit* MonthsEdit() const { return FMonths; }
    TNumberEdit* IssueDayEdit() const { return FIssueDay; }
    TFilterComboBox* PeriodModeCombo() const { return FPeriodMode; }
    TFilterComboBox* SaleDateCombo() const { return FSaleDate; }
    TNumberEdit* PaymentDaysEdit() const { return FPaymentDays; }
    TDateEdit* FirstDateEdit() const { return FFirstDate; }
    TDateEdit* LastDateEdit() const { return FLastDate; }
    QCheckBox* NoEndCheck() const { return FNoEnd; }
    QCheckBox* SendKsefCheck() const { return FSendKsef; }
    QCheckBox* SendEmailCheck() const { return FSendEmail; }
    QCheckBox* ActiveCheck() const { return FActive; }
    QLineEdit* NotesEdit() const { return FNotes; }
    QLabel* ScheduleLabel() const { return FSchedule; }
    TGridTableView* LinesView() const { return FLinesView; }
    QLineEdit* LineNameEdit() const { return FLineName; }
    QPushButton* LineButton() const { return FLineButton; }
    TGridTableView* HistoryView() const { return FHistoryView; }
    TAppDateRangeFilter* HistoryDates() const { return FHistoryDates; }
    QPushButton* SaveButton() const { return FSaveButton; }
    QPushButton* CloseButton() const { return FCloseButton; }

    QWidget* InitialFocus() override;

private:
    void FillSources();
    void FillControls();
    void FieldChanged(bool AFromCycle);
    void NoEndChanged();
    void SourceChanged();
    void LoadLines();
    void LineFocusChanged();
    void RenameLineClick();
    void LoadHistory();
    bool PeriodTaken(TDateTime APeriodFrom) const;
    void UpdateEditability();

    TRecurringInvoiceRepository* FRepository;
    TRecurringTemplate FTemplate;
    bool FCanEdit;
    QString FUserName;
    TDateTime FToday;
    int FSavedId = 0;
    TInvoiceListItems FSources;
    TInvoice FSource;
    TRecurringHistoryItems FHistory;
    bool FLoading = false;
    QLineEdit* FName = nullptr;
    TFilterComboBox* FSourceCombo = nullptr;
    TFilterComboBox* FCycle = nullptr;
    TNumberEdit* FMonths = nullptr;
    TNumberEdit* FIssueDay = nullptr;
    TFilterComboBox* FPeriodMode = nullptr;
    TFilterComboBox* FSaleDate = nullptr;
    TNumberEdit* FPaymentDays = nullptr;
    TDateEdit* FFirstDate = nullptr;
    TDateEdit* FLastDate = nullptr;
    QCheckBox* FNoEnd = nullptr;
    QCheckBox* FSendKsef = nullptr;
    QCheckBox* FSendEmail = nullptr;
    QCheckBox* FActive = nullptr;
    QLineEdit* FNotes = nullptr;
    QLabel* FSchedule = nullptr;
    TGridTableView* FLinesView = nullptr;
    QLineEdit* FLineName = nullptr;
    QPushButton* FLineButton = nullptr;
    TAppDateRangeFilter* FHistoryDates = nullptr;
    TGridTableView* FHistoryView = nullptr;
    QPushButton* FSaveButton = nullptr;
    QPushButton* FCloseButton = nullptr;
};

// "number - buyer (amount currency, issue date)" of a source invoice in the list.
QString SourceItemText(const TInvoiceListItem& AItem);
