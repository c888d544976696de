#pragma once
// Stocktaking sheets as plain values: a sheet of one warehouse (or one item group in it) on one day, and its
// lines with the book stock and the counted quantity.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

#include <QList>
#include <QString>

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
};
using TStockInventories = QList<TStockInventory>;
