#pragma once
// Settlement items (receivables and payables tracked item by item) and their clearings, the filter, aging
// and contractor-balance records, the company's settlement settings and the settlement rights; the tables
// of migration module "VerbilRozrachunki". Nothing here touches the database except the migration steps.

#include "ledger/core/uKrJournal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class TDbConnection;

inline const QString KrSettlementModule = QStringLiteral("VerbilRozrachunki");
inline const QString KrFunctionSettlements = QStringLiteral("SETTLEMENTS");

enum class TKrAgingBucket { kabNotDue, kabNoDueDate, kab1To30, kab31To60, kab61To90, kabOver90 };
using enum TKrAgingBucket;
enum class TKrSettlementKindFilter { kkfAll, kkfReceivables, kkfLiabilities };
using enum TKrSettlementKindFilter;

// Public-law settlements: a synthetic account of 220-229 (taxes, ZUS, PPK) or an account of the tax
// offices' dictionary, its own or its parent's. They are settled with the office, never with a contractor.
bool KrIsPublicLawAccount(const TKrAccount& AAccount, TKrDictionaryKind AParentDictionary);

QString KrAgingBucketCaption(TKrAgingBucket ABucket);
TKrAgingBucket KrAgingBucketOf(int ADaysPastDue, bool AHasDueDate);
QString KrSettlementKindFilterCaption(TKrSettlementKindFilter AKind);
QStringList KrSettlementKindFilterCaptions();

struct TKrSettlement {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 YearId = 0;
    qint32 AccountId = 0;
    QString AccountNumber;
    QString AccountName;
    qint32 ContractorId = 0;
    qint32 EntryId = 0;
    qint32 DocumentId = 0;
    QString DocumentNumber;
    TDateTime DocumentDate = 0;
    TDateTime PostingDate = 0;
    TDateTime DueDate = 0;
    TKrSide Side = ksDebit;
    Currency Amount;
    QString CurrencyCode;
    Currency CurrencyAmount;
    double Rate = 0;
    QString Description;
    Currency SettledAmount;
    Currency SettledCurrencyAmount;
    qint32 PreviousId = 0;
    qint32 Version = 0;

    bool IsReceivable() const { return Side == ksDebit; }
    bool IsCurrency() const;
    Currency Remaining() const { return Amount - SettledAmount; }
    Currency RemainingCurrency() const;
    bool IsOpen() const;
    QString KindText() const;
    int DaysOverdue(TDateTime AReferenceDate) const;
    TKrAgingBucket AgingBucket(TDateTime AReferenceDate) const;
    // The PLN book value of a currency part: its share of Amount with one rounding to the grosz; the part
    // that closes the open currency amount takes the PLN remainder, so rounding leaves no residue.
    Currency BookShare(Currency APart, Currency ASettledCurrency, Currency ASettledAmount) const;
};
using TKrSettlements = QList<TKrSettlement>;
inline qint32 KrSettlementId(const TKrSettlement& AItem) { return AItem.Id; }
using TKrSettlementArrayHelper = TKrIdArrayHelper<TKrSettlement, KrSettlementId>;

struct TKrClearing {
    qint32 Id = 0;
    qint32 SettlementId = 0;
    qint32 EntryId = 0;
    qint32 DocumentId = 0;
    QString DocumentNumber;
    qint32 CounterSettlementId = 0;
    qint32 PairId = 0;
    Currency Amount;
    Currency CurrencyAmount;
    TDateTime ClearingDate = 0;
    qint32 FxDocumentId = 0;
    bool Valuation = false;
    QString CreatedBy;
    TDateTime CreatedAt = 0;

    // A manual pairing, which may be undone.
    bool IsPairing() const { return EntryId == 0 && CounterSettlementId != 0; }
};
using TKrClearings = QList<TKrClearing>;
inline qint32 KrClearingId(const TKrClearing& AItem) { return AItem.Id; }
using TKrClearingArrayHelper = TKrIdArrayHelper<TKrClearing, KrClearingId>;

struct TKrSettlementFilter {
    qint32 YearId = 0;
    qint32 AccountId = 0; // with its sub-accounts
    qint32 ContractorId = 0;
    TKrSettlementKindFilter Kind = kkfAll;
    bool OpenOnly = false;
    TDateTime AsOfDate = 0;
};
TKrSettlementFilter InitKrSettlementFilter(qint32 AYearId);

using TKrAgingAmounts = std::array<Currency, 6>;

struct TKrAgingRow {
    qint32 AccountId = 0;
    QString AccountNumber;
    QString AccountName;
    qint32 ContractorId = 0;
    TKrSide Side = ksDebit;
    TKrAgingAmounts Amounts{};
    int Count = 0;

    Currency Total() const;
};
using TKrAgingRows = QList<TKrAgingRow>;
struct TKrAgingRowArrayHelper : TKrArrayHelper<TKrAgingRow> {
    static int IndexOf(const TKrAgingRows& ARows, qint32 AAccountId, TKrSide ASide);
};

struct TKrContractorBalance {
    qint32 ContractorId = 0;
    Currency Receivables;
    Currency Liabilities;
    Currency OverdueReceivables;
    Currency OverdueLiabilities;
    int OpenCount = 0;

    Currency Balance() const { return Receivables - Liabilities; }
};

struct TKrSettlementSettings {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString FxGainAccount;
    QString FxLossAccount;
    qint32 Version = 0;

    QString Validate() const;
};
TKrSettlementSettings KrDefaultSettlementSettings(qint32 ACompanyId);

struct TKrSettlementAccess {
    QString UserName;
    TUserPermissions Settlements;
    TUserPermissions Journal;
    TUserPermissions Reports;

    bool CanEdit() const { return Settlements.Contains(upEdit); }
    bool CanCompensate() const { return Settlements.Contains(upEdit) && Journal.Contains(upAdd); }
    bool CanPostDocuments() const { return Journal.Contains(upAdd); }
    bool CanPrint() const { return Settlements.Contains(upPrint) || Reports.Contains(upPrint); }
};
TKrSettlementAccess KrSettlementAccessForUser(const TUser& AUser);

// APart × AAmount ÷ ACurrencyAmount on the exact amounts, rounded once to the grosz, halves away from zero.
Currency KrProportionalAmount(Currency APart, Currency AAmount, Currency ACurrencyAmount);
// The signed amount by which a posting settles an item: a posting on the item's own side increases it.
Currency KrClearingAmount(TKrSide AItemSide, TKrSide APostingSide, Currency AAmount);
// The posting of a realised FX difference on the settlement account; a debit there is a gain.
void KrFxDifferenceSide(TKrSide AItemSide, Currency ADifference, TKrSide& ASide, Currency& AAmount, bool& AGain);

void CreateKrSettlementTablesV1(TDbConnection& AConnection);
void AddKrSettlementValuationV2(TDbConnection& AConnection);
