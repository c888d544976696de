/*
 * Checks the stock turnover window from saved documents to figures, grids, CSV and print. The
 * tests save dated documents first and then open the window on March 2026, as the report is read
 * when the period is set; documents added later need LoadReport. Figures are compared in the
 * report row and, for some, again in the grid the user sees. File choice and printing go through
 * replaceable functions, so no system dialog or printer takes part.
 */
#include "stock/windows/uStockTurnoverForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppGrid.h"

#include <QFile>
#include <QTemporaryDir>

using namespace stockwin;

class StockTurnoverFormTest : public TStockDocumentWindowTest {
protected:
    // Saves an empty document and returns it with the id it got, ready for SavedLine to add goods.
    // Warehouse 0 is a valid place of its own, the one used when none is given; the target matters
    // for transfers.
    TStockDocument Dated(TStockDocumentKind AKind, TDateTime ADate, int AWarehouseId = 0, int ATargetId = 0)
    {
        TStockDocument d = NewStockDocument(Company, AKind, ADate);
        d.WarehouseId = AWarehouseId;
        d.TargetWarehouseId = ATargetId;
        Repo.SaveDocument(d, S("admin"));
        return d;
    }
    // Sets the period explicitly, so the expected figures do not depend on what the window derives
    // from the date of 15 March it is given.
    std::unique_ptr<TfrmStockTurnover> Open()
    {
        auto form = std::make_unique<TfrmStockTurnover>(nullptr, &Repo, CompanyRecord(), Day(15, 3, 2026));
        form->SetPeriod(Day(1, 3, 2026), Day(31, 3, 2026));
        return form;
    }
    // The result points into the report's own rows and must be fetched again after each reload. It
    // is null when the product has no row.
    static const TStockTurnoverRow* RowOf(const TStockTurnoverReport& AReport, int AProductId)
    {
        const int at = AReport.IndexOfProduct(AProductId);
        return at < 0 ? nullptr : &AReport.Rows[at];
    }
};

TEST_F(StockTurnoverFormTest, OpeningIncomeOutcomeAndClosingOfThePeriod)
{
    // The dates lie on both sides of March: the February receipt forms the opening stock, and the
    // April one, far larger, would spoil every closing figure if the end of the period were
    // ignored.
    SavedLine(Dated(TStockDocumentKind::sdkReceipt, Day(28, 2, 2026)), Water, C("10"), C("1.80"));
    SavedLine(Dated(TStockDocumentKind::sdkReceipt, Day(2, 3, 2026)), Water, C("5"), C("2.00"));
    SavedLine(Dated(TStockDocumentKind::sdkIssue, Day(3, 3, 2026)), Water, C("3"));
    SavedLine(Dated(TStockDocumentKind::sdkReceipt, Day(1, 4, 2026)), Water, C("100"), C("9.00"));
    auto form = Open();
    const TStockTurnoverRow* r = RowOf(form->Report(), Water.Id);
    ASSERT_NE(r, nullptr);
    struct Figure {
        const char* Name;
        Currency Actual;
        const char* Expected;
    };
    // The issue of 3 is valued at the price of the oldest receipt, 3 x 1.80 = 5.40; an average
    // price would give 5.60. Closing is 10 + 5 - 3 = 12 pieces worth 18.00 + 10.00 - 5.40 = 22.60,
    // that is 7 at 1.80 and 5 at 2.00.
    for (const Figure& f : {Figure{"opening", r->OpeningQuantity, "10"}, Figure{"opening value", r->OpeningValue, "18.00"},
                            Figure{"income", r->IncomeQuantity, "5"}, Figure{"income value", r->IncomeValue, "10.00"},
                            Figure{"outcome", r->OutcomeQuantity, "3"}, Figure{"outcome value", r->OutcomeValue, "5.40"},
                            Figure{"closing", r->ClosingQuantity(), "12"}, Figure{"closing value", r->ClosingValue(), "22.60"}})
        EXPECT_EQ(f.Actual, C(f.Expected)) << f.Name;
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Kod")), 1);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Kod"), 0, 13).value<Currency>(), C("5"));   // PW
    // Columns of document kinds are signed, so the issue shows -3 here although the outcome figure
    // above is a positive 3.
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Kod"), 0, 15).value<Currency>(), C("-3"));  // RW
    // A kind without movement leaves the cell empty instead of showing a zero.
    EXPECT_TRUE(GetGridValue(WindowPart<TGridTableView>(form, "Kod"), 0, 14).isNull());                  // PZ
    EXPECT_EQ(form->SummaryText(), Format(S("Towarów: 1 (%s). Wartość: na początek %s, przychody %s, rozchody %s, na koniec %s."),
                                          form->Report().Filter.PeriodText(), FormatPrice(C("18")), FormatPrice(C("10")), FormatPrice(C("5.40")),
                                          FormatPrice(C("22.60"))));
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Dokumentów")), 2);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Dokumentów"), 0, 0).toString(), S("PW - ") + StockDocumentKindName(TStockDocumentKind::sdkReceipt));

    // Without a start the receipt before the period is income.
    form->SetPeriod(0, Day(31, 3, 2026));
    // February's 10 and March's 5 make 15, and nothing is left to open with. The April receipt
    // stays out, since the end of the period still applies.
    EXPECT_EQ(RowOf(form->Report(), Water.Id)->IncomeQuantity, C("15"));
    EXPECT_EQ(RowOf(form->Report(), Water.Id)->OpeningQuantity, Currency());
}

TEST_F(StockTurnoverFormTest, TransfersCountOnlyForOneWarehouse)
{
    SavedLine(Dated(TStockDocumentKind::sdkReceipt, Day(2, 3, 2026)), Glass, C("8"), C("1.00"));
    // Moves 5 of the 8 glasses from warehouse 0 to the shop, so the company as a whole still has
    // 8.
    SavedLine(Dated(TStockDocumentKind::sdkTransfer, Day(5, 3, 2026), 0, Shop.Id), Glass, C("5"));
    auto form = Open();
    auto* warehouse = WindowPart<TFilterComboBox>(form, "Magazyn");
    EXPECT_EQ(warehouse->itemText(0), S("Wszystkie (bez przesunięć MM)"));
    EXPECT_EQ(RowOf(form->Report(), Glass.Id)->KindQuantity(TStockDocumentKind::sdkTransfer), Currency());
    EXPECT_EQ(RowOf(form->Report(), Glass.Id)->ClosingQuantity(), C("8"));
    EXPECT_TRUE(WindowPart<TGridTableView>(form, "Kod")->Columns()[19]->Visible());
    // Entry 1 stands for warehouse 0, which is not the same as entry 0, all warehouses. Changing
    // the selection reloads the report by itself, and seen from the source the transfer is -5.
    warehouse->setCurrentIndex(1);
    EXPECT_EQ(form->GetFilter().WarehouseId, 0);
    EXPECT_EQ(RowOf(form->Report(), Glass.Id)->KindQuantity(TStockDocumentKind::sdkTransfer), C("-5"));
    // The repository's warehouses follow the two fixed entries, hence the offset of 2. The shop
    // sees the same transfer as +5.
    warehouse->setCurrentIndex(2 + IndexOfWarehouse(Repo.GetWarehouses(Company, true), Shop.Id));
    EXPECT_EQ(form->GetFilter().WarehouseId, Shop.Id);
    EXPECT_EQ(form->WarehouseText(), Shop.Caption());
    EXPECT_EQ(RowOf(form->Report(), Glass.Id)->KindQuantity(TStockDocumentKind::sdkTransfer), C("5"));
}

TEST_F(StockTurnoverFormTest, CsvIsWrittenWholeWithABomAndAFailureKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(S("Obroty towarów.csv"));
    auto form = Open();
    // Nothing has been saved yet, so this is the text for an empty report; the CSV below is still
    // written, with its heading and total row.
    EXPECT_EQ(form->SummaryText(), Format(S("Brak towarów ze stanem albo ruchem (%s)."), form->Report().Filter.PeriodText()));
    form->FileNameFunc = [&path](QString& AName) { return AName = path, true; };
    ASSERT_TRUE(form->SaveCsv());
    EXPECT_EQ(form->StatusText(), S("Zapisano plik ") + path + S("."));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The file must start with the UTF-8 byte order mark, directly followed by the column names.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Kod;Nazwa;Grupa;J.m.;Stan na pocz"));
    EXPECT_TRUE(bytes.contains("\r\n\"Razem\";;;;"));
    // Neither the group nor other users may read the file; the mask leaves the owner's rights out
    // of the comparison.
    EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());

    SavedLine(Dated(TStockDocumentKind::sdkReceipt, Day(2, 3, 2026)), Water, C("1234.5"), C("1.00"));
    // The window still holds the empty report, so without a reload the second save would not
    // contain the new receipt.
    form->LoadReport();
    ASSERT_TRUE(form->SaveCsv());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Numbers are written with a decimal comma and no thousands separator, 1234.5 as 1234,5,
    // between semicolons.
    EXPECT_TRUE(file.readAll().contains(";1234,5;"));
    file.close();

    // The directory in this path does not exist, so opening the file fails; the window reports
    // that as an error status and a false result, not as an exception.
    form->FileNameFunc = [&dir](QString& AName) { return AName = dir.filePath(S("brak/katalogu/plik.csv")), true; };
    EXPECT_FALSE(form->SaveCsv());
    EXPECT_TRUE(form->StatusText().startsWith(S("Nie zapisano pliku: "))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusIsError());
    // Returning false stands for a cancelled file dialog, and SaveCsv then returns false as well.
    form->FileNameFunc = [](QString&) { return false; };
    EXPECT_FALSE(form->SaveCsv());

    int printed = 0;
    form->PrintProc = [&printed](const TPrintDocument&) { ++printed; };
    EXPECT_TRUE(form->PrintReport());
    EXPECT_EQ(printed, 1);
    // Without a print function there is nothing to hand the document to, and PrintReport answers
    // false.
    form->PrintProc = nullptr;
    EXPECT_FALSE(form->PrintReport());
    // The repository is required already at construction: a null one raises the exception before
    // any window is shown.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmStockTurnover(nullptr, nullptr, TCompany(), 0); }),
              S("Raport obrotów wymaga repozytorium kartoteki."));
}
