/*
 * Declares the records of an investment and its movements, free functions that compute, describe
 * and check them without a database, and a repository that loads and stores them. A movement holds
 * a kind and an amount, and the sign of the kind turns the amount into its effect on the balance.
 * The functions that add to a list take it by value and return the new list, so a caller has to
 * keep the result.
 */
#pragma once
// Assets under construction: investments that gather outlays until all or part of their value becomes a new
// asset card, or is written off. The model with its texts and checks, and the store that numbers investments,
// keeps transfers and write-offs within the outlays, and makes the card of a transfer through the register.

#include "assets/register/uFixedAsset.h"

#include <functional>

class TDbConnection;
class TFixedAssetRepository;

enum class TConstructionItemKind { cikOutlay, cikTransfer, cikWriteOff };
using enum TConstructionItemKind;

// The code is what the rodzaj column holds. Its CHECK constraint in FaStep7 lets in 1, 2 and 3, so
// a new kind needs a migration as well as a code.
int ConstructionItemKindCode(TConstructionItemKind AKind);
// Raises EArgumentOutOfRange for a code outside 1..3.
TConstructionItemKind ConstructionItemKindFromCode(int ACode);
QString ConstructionItemKindText(TConstructionItemKind AKind);
// The table demands kwota > 0, so the direction of a movement has to come from its kind and not
// from the amount.
int ConstructionItemKindSign(TConstructionItemKind AKind);

struct TFixedAssetConstruction {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Number;
    QString Name;
    TDateTime StartDate = 0;
    QString Notes;
    qint32 Version = 0;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    // Outlays, Transferred and WrittenOff have no column in srodek_trwaly_budowa. They have to be
    // worked out from the movements, and setting them here stores nothing.
    Currency Outlays;
    Currency Transferred;
    Currency WrittenOff;
};
using TFixedAssetConstructions = QList<TFixedAssetConstruction>;

struct TFixedAssetConstructionItem {
    qint32 Id = 0;
    qint32 ConstructionId = 0;
    TDateTime Date = 0;
    TConstructionItemKind Kind = cikOutlay;
    Currency Amount;
    // 0 means no card. The column is nullable and has no foreign key to srodek_trwaly, unlike the
    // link to the investment.
    qint32 AssetId = 0;
    qint32 PurchaseInvoiceId = 0;
    QString Document;
    QString Description;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    // Read with the movement, not stored in its row.
    qint32 CompanyId = 0;
    QString ConstructionNumber;
    QString ConstructionName;
    QString AssetNumber;
};
using TFixedAssetConstructionItems = QList<TFixedAssetConstructionItem>;

Currency ConstructionItemSignedAmount(const TFixedAssetConstructionItem& AItem);
QString ConstructionItemText(const TFixedAssetConstructionItem& AItem);
TFixedAssetConstruction NewConstruction(qint32 ACompanyId, TDateTime ADay);
Currency ConstructionBalance(const TFixedAssetConstruction& AConstruction);
QString ConstructionStateText(const TFixedAssetConstruction& AConstruction);
QString ConstructionDisplayText(const TFixedAssetConstruction& AConstruction);
Currency ConstructionBalanceAt(const TFixedAssetConstructionItems& AItems, TDateTime ADay);
TFixedAssetConstructions AddConstruction(TFixedAssetConstructions AList, const TFixedAssetConstruction& AConstruction);
int IndexOfConstruction(const TFixedAssetConstructions& AList, qint32 AId);
TFixedAssetConstructionItems AddConstructionItem(TFixedAssetConstructionItems AItems, const TFixedAssetConstructionItem& AItem);
int IndexOfConstructionItem(const TFixedAssetConstructionItems& AItems, qint32 AId);
// The first error message, or the empty text.
QString ValidateConstruction(const TFixedAssetConstruction& AConstruction);
QString ValidateConstructionItem(const TFixedAssetConstructionItem& AItem);

class TFixedAssetConstructionRepository {
public:
    // AAssets is not owned and outlives this repository.
    explicit TFixedAssetConstructionRepository(TFixedAssetRepository* AAssets);
    TFixedAssetConstructionRepository(const TFixedAssetConstructionRepository&) = delete;
    TFixedAssetConstructionRepository& operator=(const TFixedAssetConstructionRepository&) = delete;

    bool SchemaExists();
    void CreateSchema();

    TFixedAssetConstructions GetConstructions(qint32 ACompanyId);
    bool FindConstruction(qint32 AId, TFixedAssetConstruction& AConstruction);
    // A proposed number reserves nothing: the unique constraint on id_firma and numer decides when
    // two users take the same one.
    QString NextNumber(qint32 ACompanyId, int AYear);
    void SaveConstruction(TFixedAssetConstruction& AConstruction, const QString& AUser);
    void DeleteConstruction(qint32 AId);

    TFixedAssetConstructionItems GetItems(qint32 AConstructionId);
    TFixedAssetConstructionItems Movements(qint32 ACompanyId, TDateTime AFrom, TDateTime ATo);
    Currency BalanceAt(qint32 AConstructionId, TDateTime ADay);
    void AddItem(TFixedAssetConstructionItem& AItem, const QString& AUser);
    void DeleteItem(qint32 AId);
    TFixedAssetConstructionItem TransferToAsset(qint32 AConstructionId, TDateTime ADay, Currency AAmount, TFixedAsset& AAsset,
                                                const QString& AUser);

private:
    void RequireCompany(qint32 ACompanyId);
    TFixedAssetConstruction RequireConstruction(qint32 AId);
    TFixedAssetConstructions SelectConstructions(const QString& ACondition, qint32 AId);
    // Writing class TDbQuery inside the parameter also declares the type, so the header needs no
    // include for it.
    TFixedAssetConstructionItems SelectItems(const QString& ACondition, const std::function<void(class TDbQuery&)>& ABind);
    qint32 InsertItem(const TFixedAssetConstructionItem& AItem);

    TFixedAssetRepository* FAssets;
    TDbConnection* FConnection;
    bool FIsSqlServer = false;
};
