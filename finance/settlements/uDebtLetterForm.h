#pragma once
// The payment demand / interest note window: the user picks the kind, number, days, interest and
// compensation, sees the letter rebuilt on every change and prints it; printing with a register at hand
// stores the letter there first. The central bank's rates are downloaded on a worker with its own connection.

#include "finance/settlements/uDebtCollection.h"
#include "finance/settlements/uSettlementSurplus.h"
#include "ui/uAppCodeForm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class TDateEdit;
class TDbConnection;
class TDebtLetterRepository;
class TFilterComboBox;
class TInterestRateRepository;
class TNumberEdit;

// A new open connection for a worker thread (the rate download writes through it).
using TDebtWorkerConnectionFunc = std::function<std::unique_ptr<TDbConnection>()>;

struct TDebtLetterRequest {
    TDebtLetterKind Kind = TDebtLetterKind::dlkPaymentDemand;
    TDebtParty Creditor;
    QString CreditorAccount;
    QString Place;
    TDebtParty Debtor;
    QList<TDebtInvoice> Invoices;
    TDateTime DocumentDate = 0;
    TInterestRateRepository* Rates = nullptr;
    TDebtEurRateFunc EurRate;
    TDebtLetterRepository* Register = nullptr;
    QString CurrentUser;
    TSettlementSurpluses Surpluses;
    // Empty: a connection with the settings of the rate store's own.
    TDebtWorkerConnectionFunc WorkerConnection;
};

using TDebtLetterPrinterProc = std::function<void(const TPrintDocument&)>;

class TfrmDebtLetter : public TAppCodeForm {
    Q_OBJECT
public:
    explicit TfrmDebtLetter(QWidget* AOwner);

    static void Execute(const TDebtLetterRequest& ARequest);
    static QString PlaceFromAddress(const QString& AAddressLine2);
    static QString SurplusWarning(const TSettlementSurpluses& ASurpluses, TDebtLetterKind AKind);

    void Initialize(const TDebtLetterRequest& ARequest);
    bool Rebuild();
    bool Print();
    bool UpdateRates();

    const TDebtLetter& Letter() const { return FLetter; }
    int SavedId() const { return FSavedId; }
    bool HasLetter() const { return FHasLetter; }
    TFilterComboBox* KindCombo() const { return FKind; }
    QLineEdit* NumberEdit() const { return FNumber; }
    QLineEdit* PlaceEdit() const { return FPlace; }
    TDateEdit* DocumentDateEdit() const { return FDocumentDate; }
    TDateEdit* InterestDateEdit() const { return FInterestDate; }
    TNumberEdit* PaymentDaysEdit() const { return FPaymentDays; }
    TFilterComboBox* InterestKindCombo() const { return FInterestKind; }
    QCheckBox* CompensationCheck() const { return FCompensation; }
    TDateEdit* PaidFromEdit() const { return FPaidFrom; }
    QLabel* SummaryLabel() const { return FSummary; }
    QLabel* RatesLabel() const { return FRatesInfo; }
    QLabel* SurplusLabel() const { return FSurplusInfo; }
    TGridTableView* View() const { return FView; }
    QPushButton* PrintButton() const { return FPrintButton; }
    TDebtLetterPrinterProc& Printer() { return FPrinter; }

    void ApplyTheme() override;
    QWidget* InitialFocus() override;

private:
    enum class TChangeSource { csOther, csKind, csNumber };
    TDebtLetterOptions ReadOptions() const;
    QString ProposeNumber(TDebtLetterKind AKind, TDateTime ADay);
    void RefreshRates();
    void ShowSurplusWarning(const QString& AWarning);
    void OptionsChanged(TChangeSource ASource);

    TDebtLetterRequest FRequest;
    TReferenceRates FRates;
    TDebtLetter FLetter;
    bool FHasLetter = false;
    bool FLoading = false;
    TFilterComboBox* FKind;
    QLineEdit* FNumber;
    QLineEdit* FPlace;
    TDateEdit* FDocumentDate;
    TDateEdit* FInterestDate;
    TNumberEdit* FPaymentDays;
    TFilterComboBox* FInterestKind;
    QCheckBox* FCompensation;
    TDateEdit* FPaidFrom;
    QLabel* FSummary;
    QLabel* FRatesInfo;
    QLabel* FSurplusInfo;
    TGridTableView* FView;
    QPushButton* FPrintButton;
    TDebtLetterPrinterProc FPrinter;
    int FSavedId = 0;
    QString FSavedNumber;
};
