#pragma once
// The balance-sheet FX valuation: the source of NBP average rates it asks, the valued lines of open
// currency items and currency-account balances, the stored valuation of a year and the FX tax report.

#include "ledger/core/uKr.h"

#include <QList>
#include <QString>

class IKrRateSource {
public:
    virtual ~IKrRateSource() = default;
    // The NBP average rate that applies to ADate, the date of its table and the table's number; false when
    // there is none.
    virtual bool AverageRate(const QString& ACurrency, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable) = 0;
};

enum class TKrFxValuationKind { kvkSettlement, kvkAccount };
using enum TKrFxValuationKind;
int KrFxValuationKindToDb(TKrFxValuationKind AKind);
// Raises EKrError "Nieznany rodzaj pozycji wyceny: %d." for a code other than 1 or 2.
TKrFxValuationKind KrFxValuationKindFromDb(int ACode);
QString KrFxValuationKindCaption(TKrFxValuationKind AKind);

struct TKrFxValuationLine {
    TKrFxValuationKind Kind = kvkSettlement;
    qint32 SettlementId = 0;
    qint32 AccountId = 0;
    QString AccountNumber;
    QString AccountName;
    QString DocumentNumber;
    qint32 ContractorId = 0;
    TKrSide Side = ksDebit;
    QString CurrencyCode;
    Currency CurrencyAmount;
    Currency BookValue;
    double Rate = 0;
    TDateTime RateDate = 0;
    QString RateTable;
    Currency ValuedAmount;

    Currency Difference() const { return ValuedAmount - BookValue; }
    // An asset valued up or a liability valued down.
    bool IsGain() const;
    TKrSide EntrySide() const;
    QString Caption() const;
};
using TKrFxValuationLines = QList<TKrFxValuationLine>;
using TKrFxValuationLineArrayHelper = TKrArrayHelper<TKrFxValuationLine>;
// CurrencyAmount at ARate: to four places halves to even, then to the grosz halves away from zero.
Currency KrFxValuedAmount(Currency ACurrencyAmount, double ARate);

struct TKrFxValuation {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    TDateTime ValuationDate = 0;
    qint32 DocumentId = 0;
    qint32 ReversalDocumentId = 0;
    QString MissingRates;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    TKrFxValuationLines Lines;

    Currency TotalGain() const;
    Currency TotalLoss() const;
};

enum class TKrFxTaxRowKind { kfkRealized, kfkValuation, kfkReversal };
using enum TKrFxTaxRowKind;
QString KrFxTaxRowKindCaption(TKrFxTaxRowKind AKind);

struct TKrFxTaxRow {
    TKrFxTaxRowKind Kind = kfkRealized;
    qint32 DocumentId = 0;
    QString DocumentNumber;
    TDateTime PostingDate = 0;
    QString Description;
    Currency Gain; // net credit on the positive-difference account
    Currency Loss; // net debit on the negative-difference account
};
using TKrFxTaxRows = QList<TKrFxTaxRow>;
using TKrFxTaxRowArrayHelper = TKrArrayHelper<TKrFxTaxRow>;

struct TKrFxTaxReport {
    qint32 YearId = 0;
    TKrFxTaxMethod Method = kfmTax;
    TKrFxTaxRows Rows;

    Currency GainOf(TKrFxTaxRowKind AKind) const;
    Currency LossOf(TKrFxTaxRowKind AKind) const;
    Currency TaxRevenue() const;
    Currency TaxCost() const;
    // Under the tax method the unrealised differences taken out of the accounting result.
    Currency ResultCorrection() const;
};
