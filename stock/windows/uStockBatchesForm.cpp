/*
 * Lists stock batches in a grid, narrows them by expiry state and warehouse, and prints what is
 * left. Data moves in steps: LoadBatches reads FBatches for the chosen warehouse, ShowBatches
 * filters them into FShown and fills the grid, and VisibleBatches follows the grid's own display
 * order back to FShown for printing. A warehouse change goes back to the repository, while the
 * state, day and days filters work again on the batches already held. The day from FilterDay
 * decides which batches count as expired or expiring in the filter, the state column, the summary
 * and the printout.
 */
#include "stock/windows/uStockBatchesForm.h"

#include "stock/uStockPrints.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"

#include <QLabel>

namespace {

// Column indexes in the order the constructor adds the columns; a column inserted in one place
// must be inserted at the same position in the other.
enum { sbcNo, sbcCode, sbcName, sbcGroup, sbcWarehouse, sbcBatch, sbcExpiry, sbcDays, sbcState, sbcReceipt, sbcDate, sbcQuantity, sbcUnit,
       sbcPrice, sbcValue };

// Called from the base class initializer, so the repository check runs before the window is built
// and before the constructor body reads warehouses through the pointer.
const TCompany& BatchesWindowCompany(const TProductRepository* ARepository, const TCompany& ACompany)
{
    RequireStockWindow(ARepository, QStringLiteral("Raport partii wymaga repozytorium kartoteki."));
    return ACompany;
}

} // namespace

TfrmStockBatches::TfrmStockBatches(QWidget* AOwner, TProductRepository* ARepository, const TCompany& ACompany, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Partie towarów"), StockCompanySubtitle(BatchesWindowCompany(ARepository, ACompany))),
      FRepository(ARepository), FCompany(ACompany)
{
    resize(1180, 600);
    // The order of this list is kept, because WarehouseArgument turns a combo position back into
    // an element of it.
    FWarehouses = FRepository->GetWarehouses(FCompany.Id, true);
    TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
    AddButton(tools, QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { PrintBatches(); });
    AddButton(tools, QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [this] { LoadBatches(); });
    TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
    FShow = AddCombo(filters, QStringLiteral("Pokaż:"),
                     {QStringLiteral("Wszystkie partie"), QStringLiteral("Z numerem albo datą ważności"), QStringLiteral("Po terminie ważności"),
                      QStringLiteral("Kończy się ważność")},
                     230);
    FShow->setCurrentIndex(0);
    FDays = AddNumber(filters, QStringLiteral("Dni:"), 0, 60);
    FDays->SetValue(30);
    FDays->setToolTip(QStringLiteral("Kończy się ważność - partie z datą ważności w ciągu tylu dni od dnia filtra"));
    FDay = AddDate(filters, QStringLiteral("Na dzień:"));
    // AToday of 0 stands for the current date; a time part in any other value is dropped.
    FDay->SetDate(ToQDate(AToday == 0 ? Date() : DateOf(AToday)));
    // Two fixed entries come before the listed warehouses, which is the offset of 2 used in
    // WarehouseArgument.
    QStringList warehouses{QStringLiteral("Wszystkie magazyny"), MainWarehouseName};
    for (const TWarehouse& w : FWarehouses)
        warehouses << w.Caption();
    FWarehouse = AddCombo(filters, QStringLiteral("Magazyn:"), warehouses, 230);
    FWarehouse->setCurrentIndex(0);
    const bool usesWarehouses = FRepository->UsesWarehouses(FCompany.Id);
    SetControlVisible(FWarehouse, usesWarehouses);

    FView = AddGrid(Body(), 320);
    SetupReadOnlyGrid(FView);
    FView->setObjectName(QStringLiteral("grdBatches"));
    AddGridColumn(FView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QStringLiteral("Kod"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Nazwa"), TGridValueType::String, 220);
    AddGridColumn(FView, QStringLiteral("Grupa"), TGridValueType::String, 110);
    AddGridColumn(FView, QStringLiteral("Magazyn"), TGridValueType::String, 130, !usesWarehouses);
    AddGridColumn(FView, QStringLiteral("Partia"), TGridValueType::String, 110);
    AddGridDateColumn(FView, QStringLiteral("Ważna do"), 85);
    AddGridColumn(FView, QStringLiteral("Dni do końca"), TGridValueType::Integer, 80);
    AddGridColumn(FView, QStringLiteral("Stan ważności"), TGridValueType::String, 100);
    AddGridColumn(FView, QStringLiteral("Przyjęcie"), TGridValueType::String, 110);
    AddGridDateColumn(FView, QStringLiteral("Dzień przyjęcia"), 90);
    SetColumnDisplayFormat(AddGridAmountColumn(FView, QStringLiteral("Ilość"), 80), QStringLiteral(",0.####"));
    AddGridColumn(FView, QStringLiteral("J.m."), TGridValueType::String, 50);
    SetColumnDisplayFormat(AddGridAmountColumn(FView, QStringLiteral("Cena"), 90), QStringLiteral(",0.00##"));
    AddGridAmountColumn(FView, QStringLiteral("Wartość"), 100);
    SetGridStretchColumn(FView, sbcName);
    FGridSearch = new TAppGridSearch(this, filters, {FView}, 200);
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    PrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // Connected after the starting values are set, so filling the controls does not trigger a load
    // for each one; the single LoadBatches below does the first read.
    connect(FShow, &QComboBox::currentIndexChanged, this, [this] { ShowBatches(); });
    connect(FDays, &TNumberEdit::ValueChanged, this, [this] { ShowBatches(); });
    connect(FDay, &TDateEdit::DateChanged, this, [this] { ShowBatches(); });
    connect(FWarehouse, &QComboBox::currentIndexChanged, this, [this] { LoadBatches(); });
    LoadBatches();
}

void TfrmStockBatches::Execute(TProductRepository* ARepository, const TCompany& ACompany)
{
    TfrmStockBatches form(nullptr, ARepository, ACompany, 0);
    form.exec();
}

QWidget* TfrmStockBatches::InitialFocus() { return FView->Table(); }

QString TfrmStockBatches::SummaryText() const { return FSummary->text(); }

// An empty or invalid date falls back to today, so the filters have a day to compare with while
// the user is still typing.
TDateTime TfrmStockBatches::FilterDay() const
{
    return FDay->IsEmpty() || !FDay->IsValid() ? Date() : DateTimeFromQDate(FDay->Date());
}

int TfrmStockBatches::Days() const { return static_cast<int>(FDays->AsCurrency().Trunc()); }

// Turns the combo position into the repository argument: -1 for all warehouses, 0 for the main
// one, otherwise an Id. With two listed warehouses, positions 0, 1, 2 and 3 give -1, 0,
// FWarehouses[0].Id and FWarehouses[1].Id.
int TfrmStockBatches::WarehouseArgument() const
{
    const int item = FWarehouse->currentIndex();
    if (item <= 0)
        return -1;
    if (item == 1 || item - 2 >= FWarehouses.size())
        return 0;
    return FWarehouses[item - 2].Id;
}

void TfrmStockBatches::LoadBatches()
{
    FBatches = FRepository->GetBatches(FCompany.Id, 0, WarehouseArgument());
    ShowBatches();
}

// Tests one batch against the state filter alone; the warehouse was already applied when the
// batches were read. A position outside the named cases lets the batch through.
bool TfrmStockBatches::BatchVisible(const TStockBatch& ABatch) const
{
    const TDateTime day = FilterDay();
    switch (FShow->currentIndex()) {
    case sbsMarked:
        return !ABatch.Batch.isEmpty() || ABatch.Expiry != 0;
    case sbsExpired:
        return ABatch.IsExpired(day);
    case sbsExpiring:
        // Expired batches are left out here, so the two expiry filters do not overlap. The limit
        // is inclusive: with 30 days set, a batch with 30 days left passes and one with 31 does
        // not.
        return ABatch.Expiry != 0 && !ABatch.IsExpired(day) && ABatch.DaysLeft(day) <= Days();
    default:
        return true;
    }
}

// Uses the same day and limit as BatchVisible, so a batch listed as expiring also reads as
// expiring in its state column. A batch without an expiry date has no state.
QString TfrmStockBatches::StateText(const TStockBatch& ABatch) const
{
    if (ABatch.Expiry == 0)
        return QString();
    const TDateTime day = FilterDay();
    if (ABatch.IsExpired(day))
        return QStringLiteral("po terminie");
    return ABatch.DaysLeft(day) > Days() ? QStringLiteral("ważna") : QStringLiteral("kończy się");
}

void TfrmStockBatches::ShowBatches()
{
    const TDateTime day = FilterDay();
    FShown.clear();
    for (const TStockBatch& b : FBatches)
        if (BatchVisible(b))
            FShown.append(b);
    TStockBatches expired;
    FView->BeginUpdate();
    SetGridRowCount(FView, FShown.size());
    for (int i = 0; i < FShown.size(); ++i) {
        const TStockBatch& b = FShown[i];
        if (b.IsExpired(day))
            expired.append(b);
        // The row number doubles as the key back to FShown: VisibleBatches subtracts 1 from it, so
        // it must stay i + 1.
        SetGridValue(FView, i, sbcNo, i + 1);
        SetGridValue(FView, i, sbcCode, b.Code);
        SetGridValue(FView, i, sbcName, b.Name);
        SetGridValue(FView, i, sbcGroup, b.Group);
        SetGridValue(FView, i, sbcWarehouse, b.WarehouseName);
        SetGridValue(FView, i, sbcBatch, b.Batch);
        SetGridDate(FView, i, sbcExpiry, b.Expiry);
        // Without an expiry date the cell stays null, as a 0 would read as a batch ending on the
        // filter day.
        SetGridValue(FView, i, sbcDays, b.Expiry != 0 ? QVariant(b.DaysLeft(day)) : QVariant());
        SetGridValue(FView, i, sbcState, StateText(b));
        SetGridValue(FView, i, sbcReceipt, b.SourceLineId != 0 ? b.DocumentNumber : QStringLiteral("stan sprzed FIFO"));
        SetGridDate(FView, i, sbcDate, b.Date);
        SetGridValue(FView, i, sbcQuantity, QVariant::fromValue(b.Quantity));
        SetGridValue(FView, i, sbcUnit, b.UnitName);
        SetGridValue(FView, i, sbcPrice, QVariant::fromValue(b.Price));
        SetGridValue(FView, i, sbcValue, QVariant::fromValue(b.Value()));
    }
    FView->EndUpdate();
    QString text;
    if (FShown.isEmpty()) {
        text = QStringLiteral("Brak partii dla wybranych filtrów.");
    } else {
        // Count and value cover FShown, that is the combo and date filters; text typed in the grid
        // search does not change them.
        text = Format(QStringLiteral("Partii: %d, wartość: %s."), static_cast<int>(FShown.size()), FormatPrice(StockBatchesValue(FShown)));
        if (!expired.isEmpty())
            text += Format(QStringLiteral(" Po terminie ważności: %d (wartość %s)."), static_cast<int>(expired.size()),
                           FormatPrice(StockBatchesValue(expired)));
    }
    FSummary->setText(text);
}

void TfrmStockBatches::SetFilter(int AShow, int ADays)
{
    // Both controls are blocked while they change, so the grid is rebuilt once with both new
    // values and not first with one new and one old. The blockers last until the method returns.
    const QSignalBlocker days(FDays);
    const QSignalBlocker show(FShow);
    FDays->SetValue(ADays);
    FShow->setCurrentIndex(AShow);
    ShowBatches();
}

QString TfrmStockBatches::RangeText() const
{
    QString text = FShow->currentText();
    if (FShow->currentIndex() == sbsExpiring)
        text += Format(QStringLiteral(" (w ciągu %d dni)"), Days());
    if (FWarehouse->currentIndex() > 0)
        text += QStringLiteral(", ") + FWarehouse->currentText();
    const QString search = FGridSearch->SearchText();
    if (!search.isEmpty())
        text += QStringLiteral(", szukaj: „") + search + QStringLiteral("”");
    return text;
}

// Walks the displayed rows instead of FShown, so the result has the grid's order and search
// applied. A display row is not an index into FShown; the hidden number links them, for example a
// cell holding 5 leads to FShown[4].
TStockBatches TfrmStockBatches::VisibleBatches() const
{
    TStockBatches r;
    for (int row = 0; row < FView->DisplayRowCount(); ++row) {
        const TGridDisplayRow& shown = FView->DisplayRow(row);
        // Rows that are not data, or that have no record behind them, carry no batch.
        if (shown.Kind != TGridRowKind::Data || shown.Record < 0)
            continue;
        const QVariant no = GetGridValue(FView, shown.Record, sbcNo);
        const int index = no.isNull() ? -1 : no.toInt() - 1;
        if (index >= 0 && index < FShown.size())
            r.append(FShown[index]);
    }
    return r;
}

bool TfrmStockBatches::PrintBatches()
{
    TPrintDocument document;
    // The printout gets the same day and a text of the filters in force, so the paper states what
    // the rows were limited by.
    BuildStockBatchesPrint(document, FCompany, VisibleBatches(), FilterDay(), RangeText());
    if (PrintProc)
        PrintProc(document);
    return true;
}
