#pragma once
// Interest on arrears of seven kinds over any number of debts with dated payments, from a timeline of rates
// and limits by indicator code, and the process-wide slot through which a window opens the calculator.
// Pure computation: a calculation that cannot be done returns its reason in Error.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum class TArrearsInterestKind : quint8 { aikStatutory, aikCommercial, aikCommercialMedical, aikCapital, aikContract, aikTax, aikZus };
inline constexpr int ArrearsInterestKindCount = 7;
enum class TArrearsTaxRate : quint8 { atrBasic, atrReduced, atrIncreased };
enum class TArrearsPaymentOrder : quint8 { apoPrincipalFirst, apoInterestFirst };
enum class TArrearsEventKind : quint8 { aekPayment, aekBalance };

struct TArrearsPayment {
    TDateTime PaymentDate = 0;
    Currency Amount;
};

struct TArrearsDebt {
    QString Description;
    Currency Amount;
    TDateTime DueDate = 0;
    QList<TArrearsPayment> Payments;

    Currency PaidAmount() const;
};

struct TArrearsInterestRequest {
    QString Title;
    TArrearsInterestKind Kind = TArrearsInterestKind::aikStatutory;
    TArrearsTaxRate TaxRate = TArrearsTaxRate::atrBasic;
    Currency ContractRate;
    TArrearsPaymentOrder PaymentOrder = TArrearsPaymentOrder::apoPrincipalFirst;
    TDateTime CalculationDate = 0;
    QString CurrencyCode;
    QList<TArrearsDebt> Debts;

    static TArrearsInterestRequest Make(TArrearsInterestKind AKind, TDateTime ACalculationDate);
    int AddDebt(const QString& ADescription, Currency AAmount, TDateTime ADueDate);
    // EArgumentOutOfRange "Brak zaległości %d." for a debt index outside the list.
    void AddPayment(int ADebtIndex, TDateTime APaymentDate, Currency AAmount);
    QString CurrencyText() const;
};

struct TArrearsRateItem {
    QString Code;
    TDateTime ValidFrom = 0;
    Currency Value;
};

// Items ordered by code (upper case, ordinal) and day, one per code and day.
class TArrearsRateTimeline {
public:
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    QList<TArrearsRateItem> Items() const { return FItems; }
    void Add(const QString& ACode, TDateTime AValidFrom, Currency AValue);
    bool TryValue(const QString& ACode, TDateTime ADay, Currency& AValue) const;
    QList<TDateTime> ChangeDays(const QString& ACode, TDateTime AFrom, TDateTime ATo) const;

private:
    QList<TArrearsRateItem> FItems;
};

struct TArrearsPeriod {
    int DebtIndex = 0;
    TDateTime FromDate = 0;
    TDateTime ToDate = 0;
    int Days = 0;
    Currency Principal;
    Currency Rate;
    Currency Interest;
    QString Note;
};

struct TArrearsEvent {
    int DebtIndex = 0;
    TArrearsEventKind Kind = TArrearsEventKind::aekPayment;
    TDateTime EventDate = 0;
    Currency Amount;
    Currency Interest;
    Currency ToInterest;
    Currency ToPrincipal;
    Currency PrincipalAfter;
    Currency InterestUnpaidAfter;
    QString Note;
};

struct TArrearsDebtResult {
    QString Description;
    Currency Amount;
    TDateTime DueDate = 0;
    Currency Paid;
    Currency Interest;
    Currency InterestPaid;
    Currency InterestUnpaid;
    Currency PrincipalUnpaid;
    int DaysLate = 0;
    Currency Waived;
};

struct TArrearsInterestResult {
    TArrearsInterestRequest Request;
    TDateTime CalculationDate = 0;
    QList<TArrearsDebtResult> Debts;
    QList<TArrearsPeriod> Periods;
    QList<TArrearsEvent> Events;
    Currency Interest;
    Currency InterestPaid;
    Currency InterestUnpaid;
    Currency PrincipalUnpaid;
    Currency Overpaid;
    Currency Waived;
    QStringList Warnings;
    QString Error;

    bool IsValid() const { return Error.isEmpty(); }
    Currency TotalDue() const { return PrincipalUnpaid + InterestUnpaid; }
    QString DebtName(int AIndex) const;
    QString Summary() const;
};

bool IsTaxArrearsKind(TArrearsInterestKind AKind);
QString ArrearsKindCaption(TArrearsInterestKind AKind);
QString ArrearsKindName(TArrearsInterestKind AKind);
QString ArrearsKindLegalBasis(TArrearsInterestKind AKind);
// The code of the annual rate; for the tax kind the basic rate's code (the request's rate: ArrearsRequestRateCode).
QString ArrearsRateCode(TArrearsInterestKind AKind);
QString ArrearsRequestRateCode(const TArrearsInterestRequest& ARequest);
QString TaxRateCaption(TArrearsTaxRate ARate);
QString TaxRateIndicatorCode(TArrearsTaxRate ARate);
QString PaymentOrderCaption(TArrearsPaymentOrder AOrder);
QString IndicatorCaption(const QString& ACode);

TArrearsInterestResult CalculateArrearsInterest(const TArrearsInterestRequest& ARequest, const TArrearsRateTimeline& ATimeline);
bool TryGetArrearsRate(const TArrearsInterestRequest& ARequest, const TArrearsRateTimeline& ATimeline, TDateTime ADay, Currency& ARate);
bool TryGetArrearsThreshold(TArrearsInterestKind AKind, TDateTime ADay, const TArrearsRateTimeline& ATimeline, Currency& AThreshold);
TDateTime EffectiveDueDate(TDateTime ADueDate);
Currency RoundToWholeZloty(double AValue);
QString FormatArrearsAmount(Currency AAmount);
QString FormatArrearsRate(Currency ARate);

// Set on the main thread by the main window; empty when no calculator window is available.
using TArrearsInterestViewer = std::function<void(const TArrearsInterestRequest&)>;
TArrearsInterestViewer& ArrearsInterestViewer();
// To the viewer when one is set; otherwise nothing.
void ShowArrearsInterest(const TArrearsInterestRequest& ARequest);
// To AViewer, else to ArrearsInterestViewer; EArgumentException when neither is set.
void OpenArrearsInterest(const TArrearsInterestRequest& ARequest, const TArrearsInterestViewer& AViewer);
