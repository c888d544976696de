/*
 * Carries stock data in structs with public fields, so any combination of values can be built and
 * the rules apply only when the Validate functions are called. An id of 0 means not saved or not
 * linked, except for a warehouse, where it stands for the main one. The order of the enumerators
 * is part of the storage format, because the code functions derive the stored numbers from it.
 * Names and units sit beside the ids they describe and do not follow when an id is changed. Line
 * positions are likewise plain data that NumberStockLines has to renew after the list changes.
 */
#pragma once
// Stock documents as plain values: the seven kinds with their signs, sources and line roles, documents,
// lines, parties and warehouses, their numbers and captions, the locks that keep a document to its source,
// validation with its messages, and the records exchanged with source documents, counts and reports.
// Line quantities are signed in base units: positive enters the line's warehouse, negative leaves it.

#include "stock/uProductModel.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>

// Stored as the ordinal plus one.
enum class TStockDocumentKind { sdkReceipt, sdkIssue, sdkPurchase, sdkSale, sdkAssembly, sdkDisassembly, sdkTransfer };

// A set of kinds packed into one byte, one bit per ordinal, cheap to pass by value and usable in
// constant expressions.
class TStockDocumentKinds {
public:
    constexpr TStockDocumentKinds() = default;
    // Repeated kinds do no harm. {sdkReceipt, sdkPurchase} sets bits 0 and 2, so FBits becomes 5.
    constexpr TStockDocumentKinds(std::initializer_list<TStockDocumentKind> AKinds)
    {
        for (TStockDocumentKind k : AKinds) Include(k);
    }
    constexpr bool Contains(TStockDocumentKind AKind) const { return (FBits & Bit(AKind)) != 0; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr void Include(TStockDocumentKind AKind) { FBits = static_cast<std::uint8_t>(FBits | Bit(AKind)); }
    // The operators promote the byte to int, and the cast brings the result back to eight bits.
    constexpr void Exclude(TStockDocumentKind AKind) { FBits = static_cast<std::uint8_t>(FBits & ~Bit(AKind)); }
    friend constexpr bool operator==(TStockDocumentKinds A, TStockDocumentKinds B) = default;

private:
    // The seven kinds take bits 0 to 6. An ordinal of 8 would be cut off by the cast and give 0,
    // so the type of FBits must widen before a ninth kind is added.
    static constexpr std::uint8_t Bit(TStockDocumentKind AKind) { return static_cast<std::uint8_t>(1u << static_cast<int>(AKind)); }
    std::uint8_t FBits = 0;
};

// Stored as the ordinal itself (0 for none).
enum class TStockSource {
    // Add new sources at the end, since inserting one would change the meaning of stored codes,
    // and raise the bound of 7 in StockSourceFromCode with them.
    ssNone, ssSalesInvoice, ssPurchaseInvoice, ssStockCount, ssFiscalReceipt, ssFiscalReport, ssInventory, ssDelivery
};

// Stored as the ordinal plus one.
enum class TStockLineRole { slrItem, slrComponent, slrTransferOut };

// The supplier on a purchase, the recipient on an external issue. Validation asks for the name and
// not the Id, so a party typed by hand with Id 0 is accepted.
struct TStockParty {
    int Id = 0;
    QString Name;
    QString TaxId;

    static TStockParty Make(int AId, const QString& AName, const QString& ATaxId);
    QString Caption() const;
};
using TStockParties = QList<TStockParty>;
using TStockPartiesFunc = std::function<TStockParties()>;

struct TWarehouse {
    int Id = 0;
    int CompanyId = 0;
    QString Code;
    QString Name;
    QString Description;
    // Inactive by default; NewWarehouse turns it on.
    bool Active = false;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    QString Caption() const;
};
using TWarehouses = QList<TWarehouse>;

struct TWarehouseStock {
    TProduct Product; // Stock is the stock in this warehouse
    int WarehouseId = 0;
    QString WarehouseName;
};

// One movement of one product in one warehouse. Income and outcome are not stored but read from
// the sign of Quantity.
struct TStockLine {
    int Id = 0;
    int DocumentId = 0;
    int Position = 0;
    int ProductId = 0;
    Currency Quantity;
    // Per base unit, like Quantity; LinePrice gives the price in the line's own unit.
    Currency Price;
    TStockLineRole Role = TStockLineRole::slrItem;
    int SetId = 0;
    int WarehouseId = 0;
    // Works only together with Factor: unless stockdetail::HasLineUnit accepts the pair, the line
    // is shown in UnitName with a factor of 1.
    QString LineUnit;
    Currency Factor;
    QString Batch;
    TDateTime Expiry = 0;
    int BatchLineId = 0;
    QString Code;
    QString Name;
    QString UnitName;
    QString SetName;
    QString WarehouseName;

    Currency Value() const;
    Currency IncomeQuantity() const;
    Currency OutcomeQuantity() const;
    Currency UnitFactor() const;
    QString EffectiveUnit() const;
    Currency LineQuantity() const;
    Currency LinePrice() const;
};
using TStockLines = QList<TStockLine>;

// Holds three separate links to other documents: Source with SourceId and SourceNumber for what
// created it, InvoiceId for a sales invoice issued afterwards, and PurchaseInvoiceId for an
// invoice attached to a delivery receipt.
struct TStockDocument {
    int Id = 0;
    int CompanyId = 0;
    TStockDocumentKind Kind = TStockDocumentKind::sdkReceipt;
    int Year = 0;
    // Numbered from 1 together with Year; 0 means that no number has been given yet.
    int Sequence = 0;
    TDateTime Date = 0;
    QString Description;
    TStockSource Source = TStockSource::ssNone;
    int SourceId = 0;
    QString SourceNumber;
    int WarehouseId = 0;
    // Must be 0 unless the document is a transfer. In a transfer 0 is a real choice, the main
    // warehouse.
    int TargetWarehouseId = 0;
    // Cleared by NormalizeStockDocument unless the document is a purchase or an external issue.
    TStockParty Party;
    int InvoiceId = 0;
    QString InvoiceNumber;
    int OrderId = 0;
    QString OrderNumber;
    // Written by LinkPurchaseInvoice and cleared by UnlinkPurchaseInvoice; 0 means the receipt
    // still waits for its invoice.
    int PurchaseInvoiceId = 0;
    QString PurchaseInvoiceNumber;
    TStockLines Lines;
    QString WarehouseName;
    QString TargetWarehouseName;
    // This count and the two values below are stored apart from Lines, so adding or deleting a
    // line does not update them. StockLinesIncomeValue and StockLinesOutcomeValue compute the
    // values from the lines.
    int LineCount = 0;
    Currency IncomeValue;
    Currency OutcomeValue;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    QString KindCaption() const;
    bool IsSourceLocked() const;
    bool IsExternalIssue() const;
    bool IsRetailIssue() const;
    bool IsInvoicedIssue() const;
    bool IsPurchaseReceipt() const;
    bool IsDeliveryReceipt() const;
    QString SourceLockText() const;
    QString InvoicedIssueText() const;
    QString PurchaseReceiptText() const;
};
using TStockDocuments = QList<TStockDocument>;

// Tells the caller which input a message belongs to; sfNone goes with a message about the document
// as a whole.
enum class TStockField { sfNone, sfDate, sfDescription, sfSourceNumber, sfProduct, sfQuantity, sfPrice, sfWarehouse, sfTargetWarehouse, sfParty };

// A default-constructed result means success, which is why the validators end with an empty pair
// of braces.
struct TStockValidationResult {
    TStockField Field = TStockField::sfNone;
    QString Message;

    static TStockValidationResult Make(TStockField AField, const QString& AMessage) { return {AField, AMessage}; }
    // Only the message decides. A result that names a field but has an empty message still counts
    // as valid.
    bool IsValid() const { return Message.isEmpty(); }
};

// What a source document hands to the stock; Quantity signed as on the source, in the unit of UnitName.
struct TStockSourceItem {
    int ProductId = 0;
    Currency Quantity;
    Currency Price;
    QString UnitName;
};
using TStockSourceItems = QList<TStockSourceItem>;

// A quantity of one product to issue, with the batch line it refers to. A product may occur in
// several items, and IssueItemQuantity gives their total.
struct TStockIssueItem {
    int ProductId = 0;
    Currency Quantity;
    int BatchLineId = 0;
    QString UnitName;

    static TStockIssueItem Make(int AProductId, Currency AQuantity, int ABatchLineId, const QString& AUnitName);
};
using TStockIssueItems = QList<TStockIssueItem>;

// A part of a quantity that belongs to one batch with its expiry date; BatchSplitQuantity adds the
// parts up again.
struct TStockLineBatchSplit {
    Currency Quantity;
    QString Batch;
    TDateTime Expiry = 0;

    static TStockLineBatchSplit Make(Currency AQuantity, const QString& ABatch, TDateTime AExpiry);
};
using TStockLineBatchSplits = QList<TStockLineBatchSplit>;

struct TStockShortage {
    int ProductId = 0;
    QString Code;
    QString Name;
    QString UnitName;
    Currency Stock;
    Currency Required;
    int WarehouseId = 0;
    QString WarehouseName;

    // "A1 Śruba: potrzeba 3 szt., na stanie 2 szt. (Sklep)" (uStockLineBuilders).
    QString Text() const;
};
using TStockShortages = QList<TStockShortage>;

struct TStockSyncResult {
    int DocumentId = 0;
    QString Number;
    TStockShortages Shortages;
    QStringList Warnings;
};

struct TStockMovement {
    int DocumentId = 0;
    TStockDocumentKind Kind = TStockDocumentKind::sdkReceipt;
    QString Number;
    TDateTime Date = 0;
    Currency Quantity;
    Currency Price;
    Currency Balance;
    QString SourceNumber;
    QString Description;
    int WarehouseId = 0;
    QString WarehouseName;
};
using TStockMovements = QList<TStockMovement>;

// The fields must stay in the order of the parameters of Make, which fills them by position.
struct TStockTurnoverMovement {
    int ProductId = 0;
    int DocumentId = 0;
    TStockDocumentKind Kind = TStockDocumentKind::sdkReceipt;
    TDateTime Date = 0;
    Currency Quantity;
    Currency Price;
    int WarehouseId = 0;

    static TStockTurnoverMovement Make(int AProductId, int ADocumentId, TStockDocumentKind AKind, TDateTime ADate,
                                       Currency AQuantity, Currency APrice, int AWarehouseId);
    Currency Value() const;
};
using TStockTurnoverMovements = QList<TStockTurnoverMovement>;

struct TStockCountItem {
    int ProductId = 0;
    Currency Quantity;
    Currency Price;
    int WarehouseId = 0;
};
using TStockCountItems = QList<TStockCountItem>;

// Compares one product in one warehouse: what the records show against what was counted.
struct TStockCountDifference {
    int ProductId = 0;
    QString Code;
    QString Name;
    QString UnitName;
    Currency Stock;
    Currency Counted;
    // Counted is 0 both for a product counted as none and for one left out of the count; this flag
    // tells the two apart.
    bool InCount = false;
    Currency Price;
    int WarehouseId = 0;
    QString WarehouseName;

    // Positive for a surplus, negative for a shortage: 12 counted against a stock of 10 gives 2.
    Currency Difference() const { return Counted - Stock; }
    // Without a sign, unlike the Value of a line or a turnover movement.
    Currency Value() const;
};
using TStockCountDifferences = QList<TStockCountDifference>;

// The counts, values, lines and summary are built in uStockLineBuilders.
struct TStockCountPlan {
    TDateTime Date = 0;
    TStockCountDifferences Differences;

    int SurplusCount() const;
    int ShortageCount() const;
    int UncountedCount() const;
    Currency SurplusValue() const;
    Currency ShortageValue() const;
    // The PW lines of the surpluses (positive) or the RW lines of the shortages (negative).
    TStockLines Lines(bool ASurplus) const;
    QString Summary() const;
};

// The plan together with the numbers of the two documents a count can lead to, a receipt for
// surpluses and an issue for shortages.
struct TStockCountResult {
    TStockCountPlan Plan;
    QString ReceiptNumber;
    QString IssueNumber;
};

// The name reserved for warehouse id 0. ValidateWarehouse refuses it for any other warehouse.
inline const QString MainWarehouseName = QStringLiteral("Magazyn główny");

// Kinds, sources and roles.
int StockDocumentKindCode(TStockDocumentKind AKind);
TStockDocumentKind StockDocumentKindFromCode(int ACode);
QString StockDocumentKindSymbol(TStockDocumentKind AKind);
QString StockDocumentKindName(TStockDocumentKind AKind);
int StockDocumentKindSign(TStockDocumentKind AKind);
bool HasManualLines(TStockDocumentKind AKind);
bool IsAssemblyKind(TStockDocumentKind AKind);
bool IsPurchasePricedKind(TStockDocumentKind AKind);
int StockSourceCode(TStockSource ASource);
TStockSource StockSourceFromCode(int ACode);
QString StockSourceName(TStockSource ASource);
int StockLineRoleCode(TStockLineRole ARole);
TStockLineRole StockLineRoleFromCode(int ACode);

// Warehouses.
TWarehouse NewWarehouse(int ACompanyId);
TWarehouse MainWarehouse(int ACompanyId);
int WarehouseCount(const TWarehouses& AWarehouses);
int AppendWarehouse(TWarehouses& AWarehouses, const TWarehouse& AWarehouse);
// Returns a negative index when no warehouse has the id, so test it before using it.
int IndexOfWarehouse(const TWarehouses& AWarehouses, int AId);
QString WarehouseName(const TWarehouses& AWarehouses, int AId);
QString ValidateWarehouse(const TWarehouse& AWarehouse);

// Documents.
TStockDocument NewStockDocument(int ACompanyId, TStockDocumentKind AKind, TDateTime ADate);
QString StockDocumentNumber(const TStockDocument& ADocument);
// Call this before saving: the validator accepts values it has cleaned in its own copy, not in the
// caller's document.
TStockDocument NormalizeStockDocument(const TStockDocument& ADocument);
int StockDocumentCount(const TStockDocuments& ADocuments);
int AppendStockDocument(TStockDocuments& ADocuments, const TStockDocument& ADocument);
int IndexOfStockDocument(const TStockDocuments& ADocuments, int AId);
TStockValidationResult ValidateStockDocument(const TStockDocument& ADocument);

// Lines.
TStockLine MakeStockLine(int AProductId, Currency AQuantity, Currency APrice, TStockLineRole ARole);
int StockLineCount(const TStockLines& ALines);
int AppendStockLine(TStockLines& ALines, const TStockLine& ALine);
// Searches by the line's Id, not its Position. New lines all have Id 0 and cannot be told apart
// this way.
int IndexOfStockLine(const TStockLines& ALines, int AId);
// Raises ERangeError for an index outside the lines; positions are not renumbered.
void DeleteStockLine(TStockLines& ALines, int AIndex);
Currency SumProductQuantity(const TStockLines& ALines, int AProductId);
Currency SumProductWarehouseQuantity(const TStockLines& ALines, int AProductId, int AWarehouseId);
// For display; totals and stock changes need the full list, hidden lines included.
TStockLines VisibleStockLines(const TStockLines& ALines);
QList<int> StockLineProductIds(const TStockLines& ALines);
Currency StockLinesIncomeValue(const TStockLines& ALines);
Currency StockLinesOutcomeValue(const TStockLines& ALines);
void NumberStockLines(TStockLines& ALines);
// AQuantity as typed (positive), APrice per base unit.
TStockValidationResult ValidateStockLine(const TStockDocument& ADocument, const TProduct& AProduct, Currency AQuantity, Currency APrice);
// Returns the message itself and not a TStockValidationResult, so no field is named; empty means
// valid.
QString ValidateAssembly(const TProduct& AProduct, Currency AQuantity);

// Exchange records.
TStockSourceItem MakeStockSourceItem(int AProductId, Currency AQuantity, Currency APrice, const QString& AUnitName);
int StockSourceItemCount(const TStockSourceItems& AItems);
int AppendStockSourceItem(TStockSourceItems& AItems, const TStockSourceItem& AItem);
int StockIssueItemCount(const TStockIssueItems& AItems);
int AppendStockIssueItem(TStockIssueItems& AItems, const TStockIssueItem& AItem);
Currency IssueItemQuantity(const TStockIssueItems& AItems, int AProductId);
int BatchSplitCount(const TStockLineBatchSplits& ASplits);
Currency BatchSplitQuantity(const TStockLineBatchSplits& ASplits);
int StockShortageCount(const TStockShortages& AShortages);
int AppendStockShortage(TStockShortages& AShortages, const TStockShortage& AShortage);
int StockMovementCount(const TStockMovements& AMovements);
int AppendStockMovement(TStockMovements& AMovements, const TStockMovement& AMovement);
TStockCountItem MakeStockCountItem(int AProductId, Currency AQuantity, Currency APrice, int AWarehouseId);
