#pragma once
// Value types of the journal repository, the rules it shares with the ledger windows (one posting against
// its account, a journal's number pattern and the number built from it) and what a user may do in the books.
// Nothing here touches the database.

#include "ledger/core/uKr.h"
#include "ui/drafts/uDocumentDraftDefs.h"
#include "users/uUsers.h"

#include <QList>
#include <QString>
#include <QStringList>

// What one user may do in the books.
struct TKrJournalAccess {
    QString UserName;
    qint32 UserId = 0;
    bool IsAdmin = false;
    TUserPermissions Journal;  // KR_JOURNAL: documents
    TUserPermissions Approve;  // KR_APPROVE: approval and storno
    TUserPermissions Reports;  // KR_REPORTS: journal, turnovers, account card
    TUserPermissions Closing;  // KR_CLOSING: periods
    TUserPermissions Accounts; // KR_ACCOUNTS: chart of accounts and journals

    bool CanAddDocuments() const { return Journal.Contains(upAdd); }
    bool CanEditJournal() const { return Journal.Contains(upEdit); }
    bool CanDeleteDocuments() const { return Journal.Contains(upDelete); }
    bool CanApprove() const { return Approve.Contains(upEdit); }
    bool CanPrintReports() const { return Reports.Contains(upPrint); }
    bool CanClosePeriods() const { return Closing.Contains(upEdit); }
    // Only an administrator reopens periods.
    bool CanReopenPeriods() const { return IsAdmin && Closing.Contains(upEdit); }
    bool CanEditJournals() const { return Accounts.Contains(upEdit); }
    TDocumentDraftOwner DraftOwner(qint32 ACompanyId) const;
};
TKrJournalAccess KrJournalAccessFor(const TUser& AUser);
// The signed-in user's access as stored now; with nobody signed in it holds no right, as with RequireKrPermission.
TKrJournalAccess KrJournalAccessForSessionUser();

enum class TKrStateFilter { ksfAll, ksfBuffer, ksfApproved };
using enum TKrStateFilter;
QString KrStateFilterCaption(TKrStateFilter AValue);
QStringList KrStateFilterCaptions();

struct TKrDocumentFilter {
    qint32 YearId = 0;
    int PeriodNumber = -1; // -1 all periods
    qint32 JournalId = 0;  // 0 all journals
    TKrStateFilter State = ksfAll;
    TDateTime DateFrom = 0;
    TDateTime DateTo = 0; // inclusive
};
TKrDocumentFilter InitKrDocumentFilter(qint32 AYearId);

struct TKrDocumentRow {
    qint32 Id = 0;
    qint32 YearId = 0;
    qint32 PeriodId = 0;
    int PeriodNumber = 0;
    TDateTime PeriodDateFrom = 0;
    qint32 JournalId = 0;
    QString JournalCode;
    int NumberInJournal = 0;
    QString Number;
    int JournalLp = 0;
    QString DocumentKind;
    QString DocumentNumber;
    TDateTime OperationDate = 0;
    TDateTime DocumentDate = 0;
    TDateTime PostingDate = 0;
    qint32 ContractorId = 0;
    QString Description;
    QString CurrencyCode;
    TKrSourceKind Source = kskManual;
    qint32 SourceId = 0;
    TKrDocumentState State = kdsBuffer;
    QString CreatedBy;
    QString ApprovedBy;
    TDateTime ApprovedAt = 0;
    qint32 CorrectedDocumentId = 0;
    bool Edited = false;
    Currency TotalDebit;
    Currency TotalCredit;
    int EntryCount = 0;
    qint32 Version = 0;

    bool IsApproved() const { return State == kdsApproved; }
};
using TKrDocumentRows = QList<TKrDocumentRow>;

struct TKrJournalRow {
    TKrJournal Journal;
    int DocumentCount = 0;
};
using TKrJournalRows = QList<TKrJournalRow>;

struct TKrPeriodInfo {
    TKrPeriod Period;
    int DocumentCount = 0;
    int BufferCount = 0;
};
using TKrPeriodInfos = QList<TKrPeriodInfo>;

enum class TKrPeriodAction { kpaClose, kpaReopen };
using enum TKrPeriodAction;
int KrPeriodActionToDb(TKrPeriodAction AValue);
TKrPeriodAction KrPeriodActionFromDb(int ACode);
QString KrPeriodActionCaption(TKrPeriodAction AValue);

struct TKrPeriodHistory {
    qint32 Id = 0;
    qint32 PeriodId = 0;
    int PeriodNumber = 0;
    TDateTime PeriodDateFrom = 0;
    TKrPeriodAction Action = kpaClose;
    QString Reason;
    QString UserName;
    TDateTime ChangedAt = 0;
};
using TKrPeriodHistories = QList<TKrPeriodHistory>;

enum class TKrReversalKind { krkRed, krkBlack };
using enum TKrReversalKind;
QString KrReversalKindCaption(TKrReversalKind AValue);

struct TKrJournalLine {
    qint32 DocumentId = 0;
    int JournalLp = 0;
    QString Number;
    QString JournalCode;
    int PeriodNumber = 0;
    TDateTime PostingDate = 0;
    TDateTime OperationDate = 0;
    QString DocumentKind;
    QString DocumentNumber;
    QString DocumentDescription;
    int EntryLp = 0;
    QString AccountNumber;
    QString AccountName;
    TKrSide Side = ksDebit;
    Currency Amount;
    QString CurrencyCode;
    Currency CurrencyAmount;
    QString Description;
    Currency DocumentTotal;
    Currency CumulativeDebit;
    Currency CumulativeCredit;
};
using TKrJournalLines = QList<TKrJournalLine>;

struct TKrJournalReport {
    qint32 YearId = 0;
    int PeriodFrom = 0;
    int PeriodTo = 0;
    bool ApprovedOnly = false;
    Currency CarriedDebit;
    Currency CarriedCredit;
    Currency TotalDebit;
    Currency TotalCredit;
    int DocumentCount = 0;
    TKrJournalLines Lines;

    Currency EndDebit() const { return CarriedDebit + TotalDebit; }
    Currency EndCredit() const { return CarriedCredit + TotalCredit; }
};

struct TKrLedgerLine {
    qint32 EntryId = 0;
    qint32 DocumentId = 0;
    int PeriodNumber = 0;
    TDateTime PostingDate = 0;
    TDateTime OperationDate = 0;
    int JournalLp = 0;
    QString Number;
    QString DocumentKind;
    QString DocumentNumber;
    QString Description;
    qint32 AccountId = 0;
    QString AccountNumber;
    Currency Debit;
    Currency Credit;
    Currency Balance;
    QString CurrencyCode;
    Currency CurrencyAmount;
    TKrDocumentState State = kdsBuffer;
};
using TKrLedgerLines = QList<TKrLedgerLine>;

struct TKrLedger {
    TKrAccount Account;
    int PeriodFrom = 0;
    int PeriodTo = 0;
    bool ApprovedOnly = false;
    Currency OpeningDebit;
    Currency OpeningCredit;
    Currency PriorDebit;
    Currency PriorCredit;
    Currency TotalDebit;
    Currency TotalCredit;
    TKrLedgerLines Lines;

    // A positive balance is a debit balance.
    Currency OpeningBalance() const { return OpeningDebit + PriorDebit - OpeningCredit - PriorCredit; }
    Currency ClosingBalance() const { return OpeningBalance() + TotalDebit - TotalCredit; }
};

// Count, Add and, where the rows have one, IndexOfId.
template <typename T, auto IdOf>
struct TKrIdArrayHelper : TKrArrayHelper<T> {
    static int IndexOfId(const QList<T>& AArray, qint32 AId)
    {
        for (int i = 0; i < AArray.size(); ++i)
            if (IdOf(AArray.at(i)) == AId)
                return i;
        return -1;
    }
};
inline qint32 KrDocumentRowId(const TKrDocumentRow& ARow) { return ARow.Id; }
inline qint32 KrJournalRowId(const TKrJournalRow& ARow) { return ARow.Journal.Id; }
inline qint32 KrPeriodInfoId(const TKrPeriodInfo& AInfo) { return AInfo.Period.Id; }
using TKrDocumentRowArrayHelper = TKrIdArrayHelper<TKrDocumentRow, KrDocumentRowId>;
using TKrJournalRowArrayHelper = TKrIdArrayHelper<TKrJournalRow, KrJournalRowId>;
using TKrPeriodInfoArrayHelper = TKrIdArrayHelper<TKrPeriodInfo, KrPeriodInfoId>;
using TKrPeriodHistoryArrayHelper = TKrArrayHelper<TKrPeriodHistory>;
using TKrJournalLineArrayHelper = TKrArrayHelper<TKrJournalLine>;
using TKrLedgerLineArrayHelper = TKrArrayHelper<TKrLedgerLine>;

// The default pattern of a journal's document numbers.
inline const QString KrDefaultNumberPattern = QStringLiteral("{KOD}/{NR}/{RRRR}");

// The first fault of a posting against the account it resolves to (an empty record when none was found), or "".
QString ValidateKrEntry(const TKrEntry& AEntry, const TKrAccount& AAccount, bool AHasChildren,
                        bool AAllowZeroCurrencyAmount = false);
QString ValidateNumberPattern(const QString& APattern);
// {KOD}, {NR}, {RRRR}, {RR} and {MM} in any letter case; with ADate 0 the date tokens stay.
QString FormatJournalNumber(const QString& APattern, const QString& AJournalCode, int ANumber, TDateTime ADate);
QString KrPeriodCaptionOf(int APeriodNumber, TDateTime APeriodDateFrom);
// 0 opening balance, 99 closing, -1 when the posting date decides.
int KrJournalKindPeriodNumber(TKrJournalKind AKind);
