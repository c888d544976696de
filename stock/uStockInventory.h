#pragma once
// Stocktaking sheets as plain values: a sheet of one warehouse (or one item group in it) on one day, and its
// lines with the book stock and the counted quantity.

#include "stock/uStockDocumentModel.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <QList>
#include <QString>

class TDbConnection;

struct TStockInventoryLine {
    int Id = 0;
    int InventoryId = 0;
    int Position = 0;
    int ProductId = 0;
    Currency Stock;   // book stock at the end of the sheet's day, base units
    Currency Counted; // meaningful only when IsCounted
    bool IsCounted = false;
    Currency Price;
    QString Code;
    QString Name;
    QString UnitName;
    QString Group;

    // Counted minus the book stock; 0 while not counted.
    Currency Difference() const;
    // The difference at the line's price to the grosz; negative for a shortage.
    Currency DifferenceValue() const;
    QString ProductText() const;
};
using TStockInventoryLines = QList<TStockInventoryLine>;

struct TStockInventory {
    int Id = 0;
    int CompanyId = 0;
    int Year = 0;
    int Sequence = 0;
    TDateTime Date = 0;
    int WarehouseId = 0; // 0: the main warehouse
    QString Group;       // empty: all goods
    QString Description;
    bool Blind = false;
    bool Closed = false;
    TDateTime CountStart = 0; // 0: not given
    TDateTime CountEnd = 0;
    TStockInventoryLines Lines;
    QString WarehouseName;
    QString ReceiptNumber;
    QString IssueNumber;
    QString CreatedBy;
    TDateTime CreatedAt = 0;
    QString ModifiedBy;
    TDateTime ModifiedAt = 0;
    int Version = 0;

    QString Number() const
    {
        return Sequence != 0 ? Format(QStringLiteral("INW %d/%d"), Sequence, Year) : QStringLiteral("INW (nowa)");
    }
    bool HasCountTimes() const { return CountStart != 0 && CountEnd != 0 && CountStart <= CountEnd; }

    void InitNew(int ACompanyId, TDateTime ADate);
    QString StateText() const;
    // Whether the book stock and the differences may be shown: not during a blind count.
    bool ShowsStock() const { return Closed || !Blind; }
};
using TStockInventories = QList<TStockInventory>;

int StockInventoryLineCount(const TStockInventoryLines& ALines);
int AppendStockInventoryLine(TStockInventoryLines& ALines, const TStockInventoryLine& ALine);
int IndexOfStockInventoryLine(const TStockInventoryLines& ALines, int AId);
int IndexOfInventoryProduct(const TStockInventoryLines& ALines, int AProductId);
int CountedLineCount(const TStockInventoryLines& ALines);
int DifferenceLineCount(const TStockInventoryLines& ALines);
Currency InventorySurplusValue(const TStockInventoryLines& ALines);
// A positive figure.
Currency InventoryShortageValue(const TStockInventoryLines& ALines);
void RenumberStockInventoryLines(TStockInventoryLines& ALines);
int StockInventoryCount(const TStockInventories& AInventories);
int AppendStockInventory(TStockInventories& AInventories, const TStockInventory& AInventory);
int IndexOfStockInventory(const TStockInventories& AInventories, int AId);

// The first fault as a message, empty when the sheet is valid.
QString ValidateStockInventory(const TStockInventory& AInventory);
QString ValidateStockInventoryTimes(const TStockInventory& AInventory);

class TProductRepository;
struct TProduct;

// Sheets in inwentaryzacja and inwentaryzacja_pozycja over the product repository's connection, clock and
// rights; closing settles the differences by one PW and one RW of the stock count.
class TStockInventoryRepository {
public:
    explicit TStockInventoryRepository(TProductRepository* AProducts);
    TProductRepository* Products() const { return FProducts; }

    TStockInventories GetInventories(int ACompanyId);
    bool FindInventory(int AId, TStockInventory& AInventory);
    TStockInventoryLine NewLine(const TStockInventory& AInventory, const TProduct& AProduct);
    void CreateInventory(TStockInventory& AInventory, bool AIncludeZero, const QString& AUser);
    void CreateInventoryOf(TStockInventory& AInventory, const QList<int>& AProductIds, const QString& AUser);
    void SaveInventory(TStockInventory& AInventory, const QString& AUser);
    void SaveCountTimes(TStockInventory& AInventory, const QString& AUser);
    TStockCountResult CloseInventory(int AId, const QString& AUser);
    void ReopenInventory(int AId, const QString& AUser);
    void DeleteInventory(int AId);

private:
    TStockInventories LoadInventories(const QString& ACondition, const QString& AParam, int AValue);
    TStockInventory RequireInventory(int AId);
    static void RequireOpen(const TStockInventory& AInventory);
    QHash<int, Currency> BookStocks(const TStockInventory& AInventory);
    // The copy prepared for a new sheet, validated, its warehouse checked.
    TStockInventory PrepareNew(const TStockInventory& AInventory);
    void InsertInventory(TStockInventory& AInventory, const QString& AUser, TDateTime ANow);
    void InsertLine(int AInventoryId, const TStockInventoryLine& ALine);
    void RequireSheetWarehouse(const TStockInventory& AInventory);
    // The item of a line added to a sheet: found, of the company and goods.
    TProduct RequireSheetProduct(int ACompanyId, int AProductId);
    void StampHeader(int AId, const QString& AUser, TDateTime ANow, const QString& ASet);

    TProductRepository* FProducts = nullptr;
    TDbConnection* FConnection = nullptr;
};
