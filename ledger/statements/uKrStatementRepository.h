#pragma once
// The store of the financial statements (migration module "VerbilSprawozdania"): one statement per fiscal
// year with its lifecycle dates and prepared XML, the manual amounts of positions, the texts of the general
// information and the items of the additional information; the calculation of a whole statement from the
// books with its extra parts, and the lifecycle draft - prepared - approved - filed.

#include "ledger/core/uKrRepository.h"
#include "ledger/statements/uKrStatementCalculator.h"
#include "ledger/statements/uKrStatementExtraCalculator.h"

#include <memory>

class TDbQuery;

// The outcome of a calculation.
struct TKrStatementResult {
    TKrStatement Statement;
    TKrYear Year;
    TKrStatementLines Balance;
    TKrStatementLines Income;
    TKrStatementAccounts Accounts;
    TKrStatementIssues Issues;
    bool HasPrevious = false;
    QString PreviousSource;
    Currency NetResult;
    TKrStatementOptions Options;
    TKrStatementLines CashFlow;
    TKrStatementLines Equity;
    TKrStatementLines Tax;
    TKrStatementTaxData TaxData;
    bool HasTaxData = false;

    TKrStatementLines Lines(TKrStatementPart APart) const;
};

class TKrStatementRepository {
public:
    // Raises EArgumentNilException without the books, which are not owned. Without a turnover source the
    // accounts of a calculation carry no amounts. A calculation reads every period of the year, the closing
    // one included, so the source is to leave out the closing's transfers of the result accounts.
    TKrStatementRepository(TKrRepository* ACore, std::shared_ptr<IKrTurnoverSource> ATurnovers);

    TKrRepository& Core() const { return *FCore; }
    TDbConnection& Connection() const { return *FConnection; }
    const std::shared_ptr<IKrTurnoverSource>& Turnovers() const { return FTurnovers; }
    void SetTurnovers(std::shared_ptr<IKrTurnoverSource> ATurnovers) { FTurnovers = std::move(ATurnovers); }
    // The income tax of the CIT module; empty until the books context links it.
    const std::shared_ptr<IKrStatementTaxSource>& TaxSource() const { return FTaxSource; }
    void SetTaxSource(std::shared_ptr<IKrStatementTaxSource> ASource) { FTaxSource = std::move(ASource); }

    bool SchemaExists();
    // The books' tables, then the pending steps of "VerbilSprawozdania".
    void CreateSchema();

    bool Find(qint32 AId, TKrStatement& AStatement);
    bool FindForYear(qint32 AYearId, TKrStatement& AStatement);
    TKrStatement GetStatement(qint32 AId);
    TKrStatementAmounts GetAmounts(qint32 AStatementId);
    // An empty amount removes the position's entry. Writes ask the edit right on KR_STATEMENTS.
    void SaveAmount(qint32 AStatementId, const TKrStatementAmount& AAmount, const QString& AUser);
    // Keeps the corrections, replaces every previous-year amount; positions the structure lacks are skipped.
    void SetPreviousAmounts(qint32 AStatementId, const TKrStatementAmounts& AAmounts, const QString& AUser);
    void ClearPreviousAmounts(qint32 AStatementId, const QString& AUser);
    TKrStatementTexts GetTexts(qint32 AStatementId);
    // Keys not given keep their texts; a given key with an empty text loses its entry.
    void SaveTexts(qint32 AStatementId, const TKrStatementTexts& ATexts, const QString& AUser);
    TKrStatementNotes GetNotes(qint32 AStatementId);
    // Sets Id and Lp of a new note (Lp 0 numbers it after the stored ones).
    void SaveNote(TKrStatementNote& ANote, const QString& AUser);
    void DeleteNote(qint32 AId);
    TKrStatementOptions GetOptions(const TKrStatement& AStatement);

    // The year's statement, created as a draft from the year's settings when missing (add right).
    TKrStatement Ensure(qint32 AYearId, const QString& AUser);
    void RefreshSettings(TKrStatement& AStatement, const QString& AUser);
    // A draft with everything attached (delete right).
    void Delete(qint32 AId);
    // Writes nothing, works in every state.
    TKrStatementResult Calculate(const TKrStatement& AStatement);
    void Prepare(TKrStatement& AStatement, const QString& AXml, TDateTime APreparedAt, const QString& AUser);
    void Approve(TKrStatement& AStatement, TDateTime AApprovedAt, const QString& AUser);
    void MarkFiled(TKrStatement& AStatement, TDateTime AFiledAt, const QString& ANotes, const QString& AUser);
    void Reopen(TKrStatement& AStatement, const QString& AUser);

    // Cash received and paid per counter-account in the year's months, documents of the buffer included.
    TKrStatementCashItems CashItems(const TKrYear& AYear, TKrStatementStructure AStructure);

private:
    std::unique_ptr<TDbQuery> NewQuery(const QString& ASql) const;
    TDateTime Now() const;
    TKrStatement ReadStatement(const TDbQuery& AQuery) const;
    void Touch(qint32 AStatementId, const QString& AUser);
    TKrStatement LoadForChange(qint32 AStatementId, bool ARequireDraft);
    void CheckVersion(const TKrStatement& AStatement);
    void InsertAmount(TDbQuery& AQuery, qint32 AStatementId, const TKrStatementAmount& AAmount, const QString& ANote);
    // The stored amounts of a part carried onto its lines: corrections, and previous amounts entered by hand.
    static void ApplyAmounts(TKrStatementLines& ALines, TKrStatementPart APart, const TKrStatementAmounts& AAmounts);
    TKrStatementAccounts YearAccounts(const TKrYear& AYear, TKrStatementStructure AStructure);
    // The accounts with their opening balances only, as the year before closed them.
    TKrStatementAccounts OpeningAccounts(const TKrYear& AYear, TKrStatementStructure AStructure);
    void SaveState(TKrStatement& AStatement, TKrStatementState AState, const QString& AUser);
    void CalculateExtras(TKrStatementResult& AResult, const TKrStatementAmounts& AAmounts, const TKrYear& APreviousYear,
                         bool APreviousFound, const TKrStatementAccounts& APreviousAccounts);

    TKrRepository* FCore;
    TDbConnection* FConnection;
    bool FIsSqlServer;
    std::shared_ptr<IKrTurnoverSource> FTurnovers;
    std::shared_ptr<IKrStatementTaxSource> FTaxSource;
};

// "ma sprawozdanie finansowe" when the year has a statement, else empty.
QString KrStatementYearUsage(TDbConnection& AConnection, qint32 AYearId);
// Registers module "VerbilSprawozdania" with the global migrator (once) and the year usage check.
bool RegisterKrStatementModule();
// Removes the year usage check (the migration steps stay registered).
void UnregisterKrStatementModule();
// Steps 1 and 2 of "VerbilSprawozdania".
void CreateKrStatementTablesV1(TDbConnection& AConnection);
void WidenKrStatementPartsV2(TDbConnection& AConnection);
