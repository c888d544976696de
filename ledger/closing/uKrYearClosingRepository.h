#pragma once
// The store of the year-end closing over the journal repository: the closing accounts of each company, the
// confirmed and executed steps of a fiscal year, the closing documents registered per step, the history of
// closing and reopening (migration module "VerbilZamkniecie"), the closing status computed from the books,
// the closing steps with their documents and undo, closing, reopening and opening the next year, the next
// year's opening balance and the result distribution.

#include "db/uSessionUser.h"
#include "ledger/closing/uKrYearClosing.h"
#include "ledger/core/uKrJournalRepository.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class TKrYearClosingRepository {
public:
    // Raises EArgumentNilException without a journal repository, which is not owned.
    explicit TKrYearClosingRepository(TKrJournalRepository* AJournals);

    TKrJournalRepository& Journals() const { return *FJournals; }
    const std::shared_ptr<IKrIncomeTaxSource>& IncomeTaxSource() const { return FIncomeTaxSource; }
    void SetIncomeTaxSource(std::shared_ptr<IKrIncomeTaxSource> ASource) { FIncomeTaxSource = std::move(ASource); }
    const TKrOpenItemsFunc& OpenItems() const { return FOpenItems; }
    void SetOpenItems(TKrOpenItemsFunc AOpenItems) { FOpenItems = std::move(AOpenItems); }

    bool SchemaExists();
    // The journal's tables, then the pending steps of "VerbilZamkniecie".
    void CreateSchema();

    // Every write below first asks the signed-in user for the edit right on KR_CLOSING.

    // The stored settings of the company, else its defaults (Id 0, Version 0).
    TKrClosingSettings GetSettings(qint32 ACompanyId);
    // ASettings becomes what was stored; a stale copy, or defaults over a stored row, raise EKrConflictError.
    void SaveSettings(TKrClosingSettings& ASettings, const QString& AUser);
    // Writes nothing.
    TKrClosingStatus GetStatus(qint32 AYearId);
    // Newest first.
    TKrYearHistories GetHistory(qint32 AYearId);
    bool FindNextYear(qint32 AYearId, TKrYear& ANext);

    // ---- Closing steps ----
    void ConfirmStep(qint32 AYearId, TKrClosingStep AStep, const QString& ANote, const QString& AUser);
    void CancelConfirmation(qint32 AYearId, TKrClosingStep AStep);
    // Each posts one approved closing document and returns it as read back.
    TKrDocument ExecuteCostSettlement(qint32 AYearId, const QString& AUser);
    TKrDocument ExecuteResultTransfer(qint32 AYearId, const QString& AUser);
    bool IncomeTaxFromSource(qint32 AYearId, Currency& AAmount, QString& AInfo);
    // An empty document (Id 0) when the tax booked already equals the amount.
    TKrDocument ExecuteIncomeTax(qint32 AYearId, Currency AAmount, const QString& AUser);
    TKrDocument ExecuteTaxTransfer(qint32 AYearId, const QString& AUser);
    // The number of storno documents made.
    int UndoStep(qint32 AYearId, TKrClosingStep AStep, const QString& AUser);
    // The documents of the steps that move balances onto other accounts (the cost settlement and the transfers
    // to the result account) with any storno of one of them: the statements read a closed year without them,
    // so that its revenues, costs and tax stay where they were booked. Empty without the closing's tables.
    QSet<qint32> TransferDocumentIds(qint32 AYearId);

    // ---- The fiscal year ----
    // The regenerated opening balance of the next year, or an empty document.
    TKrDocument CloseYear(qint32 AYearId, const QString& AUser);
    // Only an administrator signed in now may reopen, whatever AIsAdmin says.
    void ReopenYear(qint32 AYearId, const QString& AReason, const QString& AUser, bool AIsAdmin);
    TKrYear OpenNextYear(qint32 AYearId, const QString& AUser, int AMonths);

    // ---- Opening balance and result distribution ----
    // The buffer opening-balance document of the next year, or an empty document when nothing was written.
    TKrDocument GenerateOpeningBalance(qint32 AYearId, const QString& AUser);
    // Positive: a profit to distribute; negative: a loss to cover.
    Currency AvailableResult(qint32 AYearId);
    TKrDocument DistributeResult(qint32 AYearId, TDateTime APostingDate, const TKrDistributionLines& ALines, const QString& AUser);

private:
    struct TOpeningLine {
        TKrAccount Account;
        Currency Amount;
        QString CurrencyCode;
        Currency CurrencyAmount;
        qint32 SettlementId = 0;
        QString Description;
    };
    using TOpeningLines = QList<TOpeningLine>;
    using TRowFilter = std::function<bool(const TKrTurnover&)>;

    TKrRepository& Core() const { return FJournals->Core(); }
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    TDateTime Now() const;
    // Refuses without the edit right on KR_CLOSING; otherwise the closing's documents, approvals and stornos,
    // the next year with its accounts and the opening balance are written under the scope it returns, by the
    // closing's right and not the journal's or the chart's.
    [[nodiscard]] TCausedWriteScope ClosingWrite() const;
    // Inside a write transaction: makes another workstation's closing of the same year wait for this one.
    void LockYear(qint32 AYearId);
    TKrYear LoadYear(qint32 AYearId);
    TKrTurnovers YearTurnovers(qint32 AYearId);
    // The status from the year's turnovers as read once by the caller, which hands them on to what it builds.
    TKrClosingStatus StatusOf(qint32 AYearId, const TKrTurnovers& ATurnovers);
    static Currency BalanceUnder(const TKrTurnovers& ATurnovers, const QString& ANumber);
    static Currency ResultAccountsBalance(const TKrTurnovers& ATurnovers, const TKrClosingSettings& ASettings);
    TKrAccount RequireAccount(const TKrYear& AYear, const QString& ANumber, const QString& ACaption);
    bool LoadStepRow(qint32 AYearId, TKrClosingStep AStep, TKrClosingStepState& AState);
    void SaveStepRow(qint32 AYearId, TKrClosingStep AStep, const QString& ANote, Currency AAmount, const QString& AUser);
    void DeleteStepRow(qint32 AYearId, TKrClosingStep AStep);
    QList<qint32> StepDocumentIds(qint32 AYearId, TKrClosingStep AStep);
    void AddStepDocument(qint32 AYearId, TKrClosingStep AStep, qint32 ADocumentId, const QString& AUser);
    void DeleteStepDocuments(qint32 AYearId, TKrClosingStep AStep);
    void AddHistory(qint32 AYearId, TKrYearHistoryAction AAction, const QString& AReason, const QString& AUser);
    Currency TransferredIncomeTax(qint32 AYearId, const TKrClosingSettings& ASettings);
    void CountSourceDocuments(qint32 AYearId, TKrSourceKind ASource, int& ACount, int& APeriods);
    QString FxValuationInfo(const TKrYear& AYear);

    // ATurnovers gets the year's turnovers the status was computed from.
    TKrClosingStatus RequireStepReady(qint32 AYearId, TKrClosingStep AStep, TKrTurnovers& ATurnovers);
    TKrDocument NewClosingDocument(const TKrYear& AYear, const QString& ADescription);
    TKrDocument BuildTransferDocument(const TKrYear& AYear, const TKrTurnovers& ATurnovers, const TRowFilter& AFilter,
                                      qint32 ATargetId, const QString& ADescription, bool ASeparate);
    // Saves, approves and registers the document; the caller's transaction holds it.
    qint32 PostClosingDocument(const TKrYear& AYear, TKrClosingStep AStep, TKrDocument& ADocument, const QString& AUser);
    TKrDocument ReadPosted(const TKrYear& AYear, TKrClosingStep AStep, qint32 AId, const QString& AUser);
    // A document step: the status and balances read, the document built and posted in one write transaction.
    using TStepBuilder = std::function<TKrDocument(const TKrClosingStatus&, const TKrTurnovers&)>;
    TKrDocument RunDocumentStep(qint32 AYearId, TKrClosingStep AStep, const TStepBuilder& ABuild, const QString& AUser);

    Currency CurrencyBalance(qint32 AAccountId);
    TKrAccount EnsureAccount(const TKrYear& ATarget, const TKrAccount& ASource, const QString& AUser);
    static void AddOpeningLine(TOpeningLines& ALines, const TKrAccount& AAccount, Currency AAmount, const QString& ACurrencyCode,
                               Currency ACurrencyAmount, qint32 ASettlementId, const QString& ADescription);
    // ATurnovers: the year's turnovers when the caller has them at hand, else read here.
    TKrDocument WriteOpeningBalance(const TKrYear& AYear, const QString& AUser, const TKrTurnovers* ATurnovers = nullptr);
    // The log line of an opening balance written from AYear, after its commit.
    void LogOpeningBalance(const TKrYear& AYear, const TKrDocument& ADocument, const QString& AUser);

    TKrJournalRepository* FJournals;
    TDbConnection* FConnection;
    bool FIsSqlServer;
    std::shared_ptr<IKrIncomeTaxSource> FIncomeTaxSource;
    TKrOpenItemsFunc FOpenItems;
};

// Empty when the year has no step, closing document or history row.
QString KrClosingYearUsage(TDbConnection& AConnection, qint32 AYearId);
// Registers module "VerbilZamkniecie" with the global migrator (once) and the year usage check.
bool RegisterKrClosingModule();
// Removes the year usage check (the migration step stays registered).
void UnregisterKrClosingModule();
// Step 1 of "VerbilZamkniecie".
void CreateKrClosingTablesV1(TDbConnection& AConnection);
