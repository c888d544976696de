#pragma once
// Art. 15b of the CIT act: a liability still unpaid 90 days after its due day takes back the deductible cost
// it carries, and a later payment restores it. Reckoned afresh on every call from the ledger's settlement
// items (credit side), their clearings and the deductible-cost postings of their documents; nothing stored.

#include "ledger/core/uKrSettlementRepository.h"

#include <QList>
#include <QString>

inline constexpr int KrArt15bDeadlineDays = 90;
// A liability is followed through at most this many carried-over items.
inline constexpr int KrArt15bChainLimit = 100;

struct TKrUnpaidPayment {
    TDateTime PaymentDate = 0;
    Currency Amount;       // PLN; a currency payment at the booking's rate
    Currency CostIncrease; // 0 on or before the deadline
};
using TKrUnpaidPayments = QList<TKrUnpaidPayment>;

struct TKrUnpaidLiability {
    qint32 SettlementId = 0;     // the item that carries the liability now (last of the chain)
    qint32 RootSettlementId = 0; // the item booked with the cost document
    qint32 DocumentId = 0;
    TKrSourceKind SourceKind = kskManual;
    qint32 SourceId = 0;
    qint32 ContractorId = 0;
    QString AccountNumber; // of the last item of the chain
    QString DocumentNumber;
    TDateTime DocumentDate = 0;
    TDateTime PostingDate = 0;
    TDateTime DueDate = 0;
    TDateTime DeadlineDate = 0;
    TDateTime CorrectionDate = 0;
    QString CurrencyCode; // upper case; empty for PLN
    Currency Amount;
    Currency CurrencyAmount;
    Currency CostAmount;
    Currency UnpaidAtDeadline;
    Currency CostDecrease;
    Currency PaidAfterDeadline;
    Currency CostIncreaseToDate;
    bool LongPaymentTerm = false;
    TKrIncomeSource IncomeSource = kisOperating;
    TKrUnpaidPayments Payments;    // after the deadline
    TKrUnpaidPayments AllPayments; // every payment up to the as-of day, by day
};
using TKrUnpaidLiabilityList = QList<TKrUnpaidLiability>;

struct TKrUnpaidCorrection {
    TDateTime Date = 0;
    bool IsIncrease = false;
    Currency Amount;
    qint32 SettlementId = 0;
    QString DocumentNumber;
    qint32 ContractorId = 0;
    QString Description;
};
using TKrUnpaidCorrections = QList<TKrUnpaidCorrection>;

class TKrUnpaidLiabilities {
public:
    struct TPart {
        TDateTime Date = 0;
        Currency Amount;
        Currency CurrencyAmount;
    };
    struct TOrigin {
        TKrSourceKind Source = kskManual;
        qint32 SourceId = 0;
    };

    // The repository is not owned; nil raises EArgumentNilException.
    explicit TKrUnpaidLiabilities(TKrSettlementRepository* ASettlements);

    static TDateTime DeadlineOf(TDateTime ADueDate);
    // amount × part ÷ whole: the product and the quotient to four places (halves to even), then to the grosz.
    static Currency ShareOf(Currency AAmount, Currency APart, Currency AWhole);

    // Liabilities reckoned as of the day whose correction day has come.
    TKrUnpaidLiabilityList GetItems(qint32 ACompanyId, TDateTime AAsOf);
    // Past their deadline by ADateTo, not paid by it, and not paid in full before ADateFrom.
    TKrUnpaidLiabilityList GetUnpaidSince(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo);
    // The dated cost decreases and increases of the period, by day, decreases first.
    TKrUnpaidCorrections GetCorrections(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo);

    // The statements behind one computation, each over the whole company (:id_firma).
    static QString ClearingsSql();
    static QString OriginsSql();
    static QString CostsSql();

private:
    TKrUnpaidLiabilityList Compute(qint32 ACompanyId, TDateTime AAsOf, TDateTime AStart);

    TKrSettlementRepository* FSettlements;
};
