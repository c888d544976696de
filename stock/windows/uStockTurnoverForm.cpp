/*
 * Shows one company's goods turnover for a period, with a grid of products, a second grid of
 * totals by document kind and a summary line. The date, warehouse and group filters all lead to
 * the same reload, which turns the filter state into a report, keeps it in FReport and fills both
 * grids and the summary from it. Printing and CSV export work from that stored report instead of
 * building their own, so they match the last load. The constructor fixes the column order that the
 * reload later relies on, and only then attaches the filter handlers and loads for the first time.
 */
#include "stock/windows/uStockTurnoverForm.h"

#include "stock/uStockPrints.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/WholeFile.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppFileFolder.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppListFilters.h"

#include <QFileDialog>
#include <QLabel>

namespace {

// Column positions in the products grid, which must follow the order of the AddGridColumn calls in
// the constructor. The eight amounts from stcOpening to stcClosingValue have to stay adjacent
// because LoadReport fills them by offset. From stcFirstKind on there is one column per kind in
// StockTurnoverKindOrder, so nothing may be placed after it.
enum { stcId, stcCode, stcName, stcGroup, stcUnit, stcOpening, stcOpeningValue, stcIncome, stcIncomeValue, stcOutcome, stcOutcomeValue,
       stcClosing, stcClosingValue, stcFirstKind };

// Wraps the repository check so that it runs while the base class arguments are evaluated, before
// the constructor body first uses the repository.
const TCompany& TurnoverWindowCompany(const TProductRepository* ARepository, const TCompany& ACompany)
{
    RequireStockWindow(ARepository, QStringLiteral("Raport obrotów wymaga repozytorium kartoteki."));
    return ACompany;
}

// A zero becomes an empty cell, so in the kind columns only real movements stand out. The opening,
// income, outcome and closing amounts do not pass through here and show their zeros.
QVariant TurnoverCell(Currency AValue) { return AValue.IsZero() ? QVariant() : QVariant::fromValue(AValue); }

} // namespace

TfrmStockTurnover::TfrmStockTurnover(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Obroty towarów"), StockCompanySubtitle(TurnoverWindowCompany(ARepository, ACompany))),
      FRepository(ARepository), FCompany(ACompany)
{
    resize(1180, 620);
    FWarehouses = FRepository->GetWarehouses(FCompany.Id, true);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintReport(); });
    AddButton(tools, QStringLiteral("Zapisz CSV..."), TAppIcon::aiSave, [this] { SaveCsv(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadReport(); });
    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
    FDates = new TAppDateRangeFilter(this, filters, QStringLiteral("Okres:"), drpThisMonth, {}, AToday);
    // Two fixed entries come before the warehouses, so entry n from 2 up stands for FWarehouses[n
    // - 2]. GetFilter decodes the index by this layout and must change with it.
    QStringList warehouses{QStringLiteral("Wszystkie (bez przesunięć MM)"), MainWarehouseName};
    for (const TWarehouse& w : FWarehouses)
        warehouses << w.Caption();
    FWarehouse = AddCombo(filters, QStringLiteral("Magazyn:"), warehouses, 230);
    FWarehouse->setCurrentIndex(0);
    // A company without warehouses does not see the choice; the hidden combo stays at index 0,
    // which GetFilter reads as all warehouses.
    SetControlVisible(FWarehouse, !FWarehouses.isEmpty());
    FGroup = AddCombo(filters, QStringLiteral("Grupa:"), QStringList{QStringLiteral("Wszystkie grupy")} + FRepository->GetGroups(FCompany.Id), 200);
    FGroup->setCurrentIndex(0);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* goods = AddGroup(tabs, QStringLiteral("Towary"));
    FView = AddGrid(goods, 320);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdTurnover"));
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Grupa"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("J.m."), TGridValueType::String, 45);
    // The captions follow the enum from stcOpening to stcClosingValue. Their text also picks the
    // format: "Wartość pocz." gets two fixed decimals as a value, while "Przychód" gets up to four
    // as a quantity.
    for (const char* caption : {"Stan pocz.", "Wartość pocz.", "Przychód", "Wartość przychodu", "Rozchód", "Wartość rozchodu", "Stan końc.",
                                "Wartość końc."}) {
        const QString text = QString::fromUtf8(caption);
        SetColumnDisplayFormat(AddGridAmountColumn(FView, text, 90),
                               text.startsWith(QStringLiteral("Wartość")) ? QStringLiteral(",0.00") : QStringLiteral(",0.####"));
    }
    for (TStockDocumentKind kind : StockTurnoverKindOrder()) {
        TGridColumn* column = AddGridAmountColumn(FView, StockDocumentKindSymbol(kind), 65);
        SetColumnDisplayFormat(column, QStringLiteral(",0.####"));
        column->SetHeaderHint(StockDocumentKindName(kind) + QStringLiteral(" - ilość ze znakiem (+ przychód, - rozchód)"));
        // The transfer column is hidden, not left out, because LoadReport still writes a cell for
        // it and the columns after it would otherwise shift by one.
        if (kind == TStockDocumentKind::sdkTransfer && FWarehouses.isEmpty())
            column->SetVisible(false);
    }
    SetGridStretchColumn(FView, stcName);
    TLayoutGroup* kinds = AddGroup(tabs, QStringLiteral("Rodzaje dokumentów"));
    FKindsView = AddGrid(kinds, 320);
    SetupReadOnlyGrid(FKindsView);
    FKindsView->setObjectName(QStringLiteral("grdTurnoverKinds"));
    AddGridColumn(FKindsView, QStringLiteral("Rodzaj"), TGridValueType::String, 260);
    AddGridColumn(FKindsView, QStringLiteral("Dokumentów"), TGridValueType::Integer, 90);
    SetColumnDisplayFormat(AddGridAmountColumn(FKindsView, QStringLiteral("Przychód (zł)"), 120), QStringLiteral(",0.00"));
    SetColumnDisplayFormat(AddGridAmountColumn(FKindsView, QStringLiteral("Rozchód (zł)"), 120), QStringLiteral(",0.00"));
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    PrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // Returns False on cancel and leaves the name untouched; the folder is remembered only once a
    // file was accepted.
    FileNameFunc = [this](QString& AFileName) {
        QFileDialog dialog(this, QStringLiteral("Zapisz obroty towarów"), InAppLastFolder(QStringLiteral("Obroty towarów.csv")),
                           QStringLiteral("Plik CSV (*.csv)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        dialog.selectFile(QStringLiteral("Obroty towarów.csv"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        AFileName = dialog.selectedFiles().front();
        RememberAppFolder(AFileName);
        return true;
    };
    // Attached after the combos got their starting index and both grids and the summary exist,
    // since LoadReport writes to all of them.
    FDates->OnChange = [this] { LoadReport(); };
    connect(FWarehouse, &QComboBox::currentIndexChanged, this, [this] { LoadReport(); });
    connect(FGroup, &QComboBox::currentIndexChanged, this, [this] { LoadReport(); });
    LoadReport();
}

void TfrmStockTurnover::Execute(TProductRepository* ARepository, const TCompany& ACompany)
{
    TfrmStockTurnover form(nullptr, ARepository, ACompany, 0);
    form.exec();
}

QWidget* TfrmStockTurnover::InitialFocus() { return FView->Table(); }

QString TfrmStockTurnover::SummaryText() const { return FSummary->text(); }

// Translates the filter controls: warehouse -1 means all, 0 the main one, otherwise a warehouse's
// id. With two warehouses the combo has four entries, and index 3 gives FWarehouses[1].Id. The
// group is judged by index, not text, so the first entry yields an empty group.
TStockTurnoverFilter TfrmStockTurnover::GetFilter() const
{
    const TAppDateRange range = FDates->Range();
    const int item = FWarehouse->currentIndex();
    int warehouse = -1;
    if (item == 1)
        warehouse = 0;
    else if (item >= 2 && item - 2 < FWarehouses.size())
        warehouse = FWarehouses[item - 2].Id;
    const QString group = FGroup->currentIndex() > 0 ? FGroup->currentText() : QString();
    return TStockTurnoverFilter::Make(range.DateFrom, range.DateTo, warehouse, group);
}

// Empty when all warehouses are chosen, so the printout receives a name only for a narrowed
// report.
QString TfrmStockTurnover::WarehouseText() const
{
    return FWarehouse->currentIndex() > 0 ? FWarehouse->currentText() : QString();
}

void TfrmStockTurnover::LoadReport()
{
    FReport = TStockTurnover::BuildForCompany(*FRepository, FCompany.Id, GetFilter());
    FView->BeginUpdate();
    SetGridRowCount(FView, FReport.Rows.size());
    for (int i = 0; i < FReport.Rows.size(); ++i) {
        const TStockTurnoverRow& r = FReport.Rows[i];
        SetGridValue(FView, i, stcId, r.ProductId);
        SetGridValue(FView, i, stcCode, r.Code);
        SetGridValue(FView, i, stcName, r.Name);
        SetGridValue(FView, i, stcGroup, r.Group);
        SetGridValue(FView, i, stcUnit, r.UnitName);
        const Currency amounts[] = {r.OpeningQuantity, r.OpeningValue, r.IncomeQuantity, r.IncomeValue, r.OutcomeQuantity, r.OutcomeValue,
                                    r.ClosingQuantity(), r.ClosingValue()};
        // The array order mirrors the enum: a = 3 is IncomeValue and lands in stcOpening + 3,
        // which is stcIncomeValue. A new amount needs the enum, the captions, this array and the
        // bound changed together.
        for (int a = 0; a < 8; ++a)
            SetGridValue(FView, i, stcOpening + a, QVariant::fromValue(amounts[a]));
        // Walks the same kind order as the constructor, which keeps each quantity under its own
        // symbol.
        int column = stcFirstKind;
        for (TStockDocumentKind kind : StockTurnoverKindOrder())
            SetGridValue(FView, i, column++, TurnoverCell(r.KindQuantity(kind)));
    }
    FView->EndUpdate();
    FKindsView->BeginUpdate();
    SetGridRowCount(FKindsView, FReport.Kinds.size());
    for (int i = 0; i < FReport.Kinds.size(); ++i) {
        const TStockTurnoverKind& k = FReport.Kinds[i];
        SetGridValue(FKindsView, i, 0, Format(QStringLiteral("%s - %s"), StockDocumentKindSymbol(k.Kind), StockDocumentKindName(k.Kind)));
        SetGridValue(FKindsView, i, 1, k.DocumentCount);
        SetGridValue(FKindsView, i, 2, QVariant::fromValue(k.IncomeValue));
        SetGridValue(FKindsView, i, 3, QVariant::fromValue(k.OutcomeValue));
    }
    FKindsView->EndUpdate();
    const QString period = FReport.Filter.PeriodText();
    if (FReport.Rows.isEmpty())
        FSummary->setText(Format(QStringLiteral("Brak towarów ze stanem albo ruchem (%s)."), period));
    else
        FSummary->setText(Format(QStringLiteral("Towarów: %d (%s). Wartość: na początek %s, przychody %s, rozchody %s, na koniec %s."),
                                 static_cast<int>(FReport.Rows.size()), period, FormatPrice(FReport.OpeningValue()),
                                 FormatPrice(FReport.IncomeValue()), FormatPrice(FReport.OutcomeValue()), FormatPrice(FReport.ClosingValue())));
}

// The handler is taken off while the range is set, so the change leads to one load, made
// explicitly at the end. It is cleared by hand because a moved-from function object is not
// guaranteed to be empty.
void TfrmStockTurnover::SetPeriod(TDateTime AFrom, TDateTime ATo)
{
    TAppNotify notify = std::move(FDates->OnChange);
    FDates->OnChange = nullptr;
    FDates->SetRange(TAppDateRange::Make(AFrom, ATo));
    FDates->OnChange = std::move(notify);
    LoadReport();
}

bool TfrmStockTurnover::PrintReport()
{
    if (!PrintProc)
        return false;
    TPrintDocument document;
    BuildStockTurnoverPrint(document, FCompany, FReport, WarehouseText());
    PrintProc(document);
    return true;
}

// Returns False without a status message when no name was chosen; a failed write is reported in
// the status and also gives False.
bool TfrmStockTurnover::SaveCsv()
{
    QString name;
    if (!FileNameFunc || !FileNameFunc(name) || name.isEmpty())
        return false;
    try {
        // UTF-8 with a byte-order mark, so that a spreadsheet reads the Polish letters; the old file is replaced whole.
        WriteWholeFile(name, QByteArray("\xEF\xBB\xBF") + TStockTurnover::Csv(FReport).toUtf8());
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie zapisano pliku: ") + QString::fromUtf8(e.what()), true);
        return false;
    }
    SetStatus(QStringLiteral("Zapisano plik ") + name + QStringLiteral("."));
    return true;
}
