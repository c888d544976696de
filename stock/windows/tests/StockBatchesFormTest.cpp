/*
 * Checks the batch report: expiry states, filters, totals, print range and warehouse choice, all
 * judged against a fixed day. The fixture stores one receipt document with three lines, and each
 * test opens its own window on them. The form keeps two lists: Batches() holds what was read, and
 * Shown() what passes the filter. Changing the day or the filter works on the rows already read,
 * while LoadBatches reads the store again. Grid rows are addressed by their position in Shown().
 */
#include "stock/windows/uStockBatchesForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"

using namespace stockwin;

// Three receipts: Water expiring on the filter day, Water expired the day before, Glass without batch data.
class StockBatchesFormTest : public TStockDocumentWindowTest {
protected:
    // A fixed day keeps the expected states independent of the date on which the tests run.
    const TDateTime FilterDay = Day(15, 6, 2030);
    void SetUp() override
    {
        TStockDocumentWindowTest::SetUp();
        const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
        // The lines are worth 4 x 2.50 = 10.00, 3 x 1.25 = 3.75 and 2 x 1.00 = 2.00, which gives
        // the total of 15.75 and the expired 3.75 expected below.
        Repo.SetLineBatch(SavedLine(pw, Water, C("4"), C("2.50")).Id, S("A1"), FilterDay, 0, S("admin"));
        // A TDateTime counts in days, so subtracting 1 gives the day before.
        Repo.SetLineBatch(SavedLine(pw, Water, C("3"), C("1.25")).Id, S("B2"), FilterDay - 1, 0, S("admin"));
        SavedLine(pw, Glass, C("2"), C("1.00"));
        // The document is read again for its number, which the grid must show as the batch's
        // receipt.
        Number = StockDocumentNumber(Stored(pw.Id));
    }
    std::unique_ptr<TfrmStockBatches> Open()
    {
        return std::make_unique<TfrmStockBatches>(nullptr, &Repo, CompanyRecord(), FilterDay);
    }
    // A batch without a name is listed under its product code, so the Glass line can be found as
    // well.
    static QStringList Batches(const TStockBatches& ABatches)
    {
        QStringList r;
        for (const TStockBatch& b : ABatches)
            r << (b.Batch.isEmpty() ? b.Code : b.Batch);
        return r;
    }
    QString Number;
};

TEST_F(StockBatchesFormTest, ExpiryStatesOnTheFilterDayAndTheFilters)
{
    auto form = Open();
    ASSERT_EQ(form->Shown().size(), 3);
    EXPECT_EQ(form->SummaryText(), Format(S("Partii: 3, wartość: %s. Po terminie ważności: 1 (wartość %s)."), FormatPrice(C("15.75")),
                                          FormatPrice(C("3.75"))));
    const TStockBatches& all = form->Shown();
    // Rows are looked up by name, so the test does not rely on the order in which the report lists
    // them.
    const int a = Batches(all).indexOf(S("A1")), b = Batches(all).indexOf(S("B2")), g = Batches(all).indexOf(Glass.Code);
    ASSERT_TRUE(a >= 0 && b >= 0 && g >= 0);
    // The expiry day itself still counts as valid: 0 days left means expiring, and only -1 means
    // expired.
    EXPECT_EQ(form->StateText(all[a]), S("kończy się"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Dni do końca"), a, 7).toInt(), 0);
    EXPECT_EQ(form->StateText(all[b]), S("po terminie"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Dni do końca"), b, 7).toInt(), -1);
    EXPECT_EQ(form->StateText(all[g]), QString());
    // Without an expiry date the cell is null; a 0 would read as expiring today.
    EXPECT_TRUE(GetGridValue(WindowPart<TGridTableView>(form, "Dni do końca"), g, 7).isNull());
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Dni do końca"), g, 9).toString(), Number);

    struct Case {
        int Show;
        int Days;
        QStringList Listed;
    };
    // Marked batches are the expired and the expiring ones together. A limit of 0 days still
    // includes A1, which has exactly 0 left, and B2 is never listed as expiring. The names are
    // written in sorted order to match the sorted result.
    const Case cases[] = {
        {sbsMarked, 30, {S("A1"), S("B2")}},
        {sbsExpired, 30, {S("B2")}},
        {sbsExpiring, 0, {S("A1")}},
        {sbsExpiring, 30, {S("A1")}},
        {sbsAll, 30, {S("A1"), S("B2"), Glass.Code}},
    };
    for (const Case& c : cases) {
        form->SetFilter(c.Show, c.Days);
        QStringList listed = Batches(form->Shown());
        listed.sort();
        EXPECT_EQ(listed, c.Listed) << c.Show << " " << c.Days;
    }
    form->SetFilter(sbsExpired, 30);
    // The totals follow the filter: only B2 is left, so both amounts are 3.75.
    EXPECT_EQ(form->SummaryText(), Format(S("Partii: 1, wartość: %s. Po terminie ważności: 1 (wartość %s)."), FormatPrice(C("3.75")),
                                          FormatPrice(C("3.75"))));
    form->SetFilter(sbsExpired, 30);
    EXPECT_EQ(form->RangeText(), S("Po terminie ważności"));
    form->SetFilter(sbsExpiring, 7);
    EXPECT_EQ(form->RangeText(), S("Kończy się ważność (w ciągu 7 dni)"));
}

TEST_F(StockBatchesFormTest, MovingTheDayReadsNothingAndTurnsValidIntoExpiring)
{
    auto form = Open();
    // From 1 January to 15 June 2030 is 165 days, far enough for A1 to be plainly valid. With
    // nothing expired, the summary drops its second sentence.
    WindowPart<TDateEdit>(form, "Na dzień")->SetDate(QDate(2030, 1, 1));
    // This receipt is stored after the window was opened. The count staying at 3 through both date
    // changes proves that they do not read the store; LoadBatches then finds the fourth.
    const TStockDocument later = SavedDocument(TStockDocumentKind::sdkReceipt);
    SavedLine(later, Glass, C("1"), C("1.00"));
    ASSERT_EQ(form->Batches().size(), 3);
    int a = Batches(form->Shown()).indexOf(S("A1"));
    EXPECT_EQ(form->StateText(form->Shown()[a]), S("ważna"));
    EXPECT_EQ(form->SummaryText(), Format(S("Partii: 3, wartość: %s."), FormatPrice(C("15.75"))));
    WindowPart<TDateEdit>(form, "Na dzień")->SetDate(QDate(2030, 6, 16));
    EXPECT_EQ(form->Batches().size(), 3);
    a = Batches(form->Shown()).indexOf(S("A1"));
    EXPECT_EQ(form->StateText(form->Shown()[a]), S("po terminie"));
    form->LoadBatches();
    EXPECT_EQ(form->Batches().size(), 4);
}

TEST_F(StockBatchesFormTest, PrintFollowsTheQuickSearchAndTheSortButTheSummaryDoesNot)
{
    auto form = Open();
    WindowObject<TAppGridSearch>(form)->SetSearchText(S("Woda"));
    WindowPart<TGridTableView>(form, "Dni do końca")->Columns()[14]->SetSortOrder(TGridSortOrder::Ascending);
    // The search drops Glass and the ascending sort puts B2 before A1, which is the order
    // VisibleBatches must keep for printing.
    EXPECT_EQ(Batches(form->VisibleBatches()), (QStringList{S("B2"), S("A1")}));
    // The summary still counts all three batches although the search leaves two visible.
    EXPECT_TRUE(form->SummaryText().startsWith(S("Partii: 3,")));
    EXPECT_EQ(form->RangeText(), S("Wszystkie partie, szukaj: „Woda”"));
    int printed = 0;
    form->PrintProc = [&printed](const TPrintDocument&) { ++printed; };
    EXPECT_TRUE(form->PrintBatches());
    EXPECT_EQ(printed, 1);
}

TEST_F(StockBatchesFormTest, WarehouseChoiceOnlyWithWarehousesAndReadsThatWarehouse)
{
    auto form = Open();
    auto* warehouse = WindowPart<TFilterComboBox>(form, "Magazyn");
    EXPECT_TRUE(warehouse->isVisibleTo(form.get()));
    EXPECT_EQ(warehouse->itemText(1), S("Magazyn główny"));
    // Two fixed entries come before the company's warehouses in the list, hence the 2 added to the
    // index.
    warehouse->setCurrentIndex(2 + IndexOfWarehouse(Repo.GetWarehouses(Company, true), Shop.Id));
    EXPECT_TRUE(form->Shown().isEmpty());
    EXPECT_EQ(form->SummaryText(), S("Brak partii dla wybranych filtrów."));
    EXPECT_EQ(form->RangeText(), S("Wszystkie partie, ") + Shop.Caption());
    // The receipts name no warehouse of their own, so their batches belong to the main one.
    warehouse->setCurrentIndex(1);
    EXPECT_EQ(form->Shown().size(), 3);

    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmStockBatches(nullptr, nullptr, TCompany(), 0); }),
              S("Raport partii wymaga repozytorium kartoteki."));
}

TEST_F(StockBatchesFormTest, StockFromBeforeFifoShowsSoAsItsReceipt)
{
    // The row is inserted directly because a saved receipt would always bring its line and
    // document. Here both Ids are 0, the price is 2 and the quantity 5, so the value is 10.00 and
    // the receipt column falls back to a fixed text.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO magazyn_partia (id_towar, id_magazyn, id_pozycja_przychodu, id_dokument, cena, ilosc, "
                                           "kolejnosc) VALUES (%1, 0, 0, 0, 2, 5, 0)")
                                .arg(Tray.Id));
    auto form = Open();
    ASSERT_EQ(form->Shown().size(), 4);
    const int tray = Batches(form->Shown()).indexOf(Tray.Code);
    ASSERT_GE(tray, 0);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Dni do końca"), tray, 9).toString(), S("stan sprzed FIFO"));
    EXPECT_EQ(form->Shown()[tray].Value(), C("10.00"));
}
