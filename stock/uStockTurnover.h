#pragma once
// The stock turnover of a period: per goods item the stock and value at its start, what came in and went out
// (split by document kind) and the stock at its end, with the documents and values per kind, and its export
// as semicolon-separated text.

#include "stock/uStockDocumentModel.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <array>

class TProductRepository;

struct TStockTurnoverFilter {
    TDateTime DateFrom = 0; // 0: no start
    TDateTime DateTo = 0;   // 0: no end
    int WarehouseId = 0;    // negative: every warehouse together
    QString Group;          // empty: every group

    static TStockTurnoverFilter Make(TDateTime ADateFrom, TDateTime ADateTo, int AWarehouseId, const QString& AGroup);
    QString PeriodText() const;
};

// The signed quantities of one item per document kind, indexed by the kind.
using TStockTurnoverKindQuantities = std::array<Currency, 7>;

struct TStockTurnoverRow {
    int ProductId = 0;
    QString Code;
    QString Name;
    QString Group;
    QString UnitName;
    Currency OpeningQuantity;
    Currency OpeningValue;
    Currency IncomeQuantity;
    Currency IncomeValue;
    Currency OutcomeQuantity; // positive for issues
    Currency OutcomeValue;
    TStockTurnoverKindQuantities KindQuantities{};

    Currency ClosingQuantity() const { return OpeningQuantity + IncomeQuantity - OutcomeQuantity; }
    Currency ClosingValue() const { return OpeningValue + IncomeValue - OutcomeValue; }
    bool HasMovement() const { return !IncomeQuantity.IsZero() || !OutcomeQuantity.IsZero(); }
    Currency KindQuantity(TStockDocumentKind AKind) const { return KindQuantities[static_cast<size_t>(AKind)]; }
};
using TStockTurnoverRows = QList<TStockTurnoverRow>;

struct TStockTurnoverKind {
    TStockDocumentKind Kind = TStockDocumentKind::sdkReceipt;
    int DocumentCount = 0;
    Currency IncomeValue;
    Currency OutcomeValue;
};
using TStockTurnoverKinds = QList<TStockTurnoverKind>;

struct TStockTurnoverReport {
    TStockTurnoverFilter Filter;
    TStockTurnoverRows Rows;
    TStockTurnoverKinds Kinds;

    Currency OpeningValue() const;
    Currency IncomeValue() const;
    Currency OutcomeValue() const;
    Currency ClosingValue() const;
    int IndexOfProduct(int AProductId) const;
};

// PW, PZ, RW, WZ, KPL, DKP, MM.
const QList<TStockDocumentKind>& StockTurnoverKindOrder();

class TStockTurnover {
public:
    TStockTurnover() = delete;
    static TStockTurnoverReport BuildForCompany(TProductRepository& AProducts, int ACompanyId, const TStockTurnoverFilter& AFilter);
    static TStockTurnoverReport Build(const TProducts& AProducts, const TStockTurnoverMovements& AMovements, const TStockTurnoverFilter& AFilter);
    // Lines end with CR LF; texts quoted, numbers in their shortest form with a decimal comma.
    static QString Csv(const TStockTurnoverReport& AReport);
};
