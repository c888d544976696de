// Around the documents by keys alone: a warehouse added from the list, a receipt line's batch and expiry set,
// 3 trays assembled from their recipe and the turnover saved as CSV.
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uStockAssemblyForm.h"
#include "stock/windows/uStockDocumentForm.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockLineBatchForm.h"
#include "stock/windows/uStockTurnoverForm.h"
#include "stock/windows/uWarehousesForm.h"

#include "StockWindowsTestSupport.h"
#include "ui/testing/uAppKeyScript.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace stockwin;

class StockReportKeysTest : public TStockDocumentWindowTest {};

TEST_F(StockReportKeysTest, WarehouseBatchAssemblyAndTurnoverByKeysOnly)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    // The 10 glasses serve twice: this line gets the batch and expiry, and its stock is what the
    // trays are later assembled from.
    const TStockLine receipt = SavedLine(pw, Glass, C("10"), C("1.00"));
    // A fresh directory, so the file cannot exist beforehand and its mere presence later proves
    // that the turnover was saved.
    QTemporaryDir dir;
    const QString csv = dir.filePath(S("obroty.csv"));
    TfrmStockDocuments list(nullptr, &Repo, CompanyRecord(), StockAccess(), StockTestClock());
    list.show();
    const auto listActive = [&list] { return WindowHasKeys(&list); };
    // Reads the line from the database on every call, which lets a step poll for a save. It looks
    // in the first receipt listed, so at least one must exist; an unknown id gives an empty line,
    // which fails a comparison instead of breaking the run.
    const auto stored = [this](int AId) {
        for (const TStockLine& l : Stored(Repo.GetDocuments(Company, 0, {TStockDocumentKind::sdkReceipt}).front().Id).Lines)
            if (l.Id == AId)
                return l;
        return TStockLine();
    };
    TKeyScript script;
    script.Then("the list", listActive, [&] { AltFor(&list, S("Magazyny...")); });
    script.Then("the warehouses", [] { return Modal<TfrmWarehouses>() != nullptr; },
                [] { AltFor(Modal<TfrmWarehouses>(), S("Dodaj")); });
    // The code is typed straight away because the form opens with the focus in that field; the
    // label's Alt key then moves on to the name.
    script.Then("the new warehouse", [] { return Modal<TfrmWarehouse>() != nullptr; }, [] {
        TypeText(S("BIURO"));
        AltFor(Modal<TfrmWarehouse>(), S("Nazwa:"));
        TypeText(S("Biuro handlowe"));
        AltFor(Modal<TfrmWarehouse>(), S("Zapisz"));
    });
    // This only waits for the warehouse list to be back in front. What was stored is checked after
    // the run, by looking the warehouse up by its code.
    script.Then("the warehouse saved", [] { return Modal<TfrmWarehouses>() != nullptr; },
                [] { AltFor(Modal<TfrmWarehouses>(), S("Zamknij")); });
    script.Then("the list again", listActive, [&] { AltFor(&list, S("Otwórz")); });
    script.Then("the receipt", [] { return Modal<TfrmStockDocument>() != nullptr; },
                [] { AltFor(Modal<TfrmStockDocument>(), S("Partia...")); });
    // The expiry is typed day first, so 01.05.2030 has to come back as 1 May and not 5 January.
    script.Then("the batch", [] { return Modal<TfrmStockLineBatch>() != nullptr; }, [] {
        TypeText(S("L-1"));
        AltFor(Modal<TfrmStockLineBatch>(), S("Data ważności:"));
        TypeText(S("01.05.2030"));
        AltFor(Modal<TfrmStockLineBatch>(), S("Zapisz"));
    });
    // Both halves matter: the document window must be back to receive Escape, and the batch must
    // already be in the database, not just shown in the grid.
    script.Then("the batch saved", [&] { return Modal<TfrmStockDocument>() && stored(receipt.Id).Batch == S("L-1"); },
                [] { PressKey(Qt::Key_Escape); });
    script.Then("the list for the assembly", listActive, [&] { AltFor(&list, S("Kompletacja")); });
    script.Then("the assembly", [] { return Modal<TfrmStockAssembly>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    script.Then("the pick", [] { return Modal<TfrmProductPick>() != nullptr; }, [] {
        TypeText(S("taca"));
        PressKey(Qt::Key_Return);
    });
    // The pick closes before the quantity is touched, hence the wait for a product id. Ctrl+A
    // selects what the field already holds, so the 3 replaces it and is not added to its digits.
    script.Then("the tray chosen", [] { return Modal<TfrmStockAssembly>() && Modal<TfrmStockAssembly>()->Product().Id != 0; }, [] {
        AltFor(Modal<TfrmStockAssembly>(), S("Ilość:"));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("3"));
        AltFor(Modal<TfrmStockAssembly>(), S("Kompletuj"));
    });
    // The list gets the keys back only after the assembly window has closed, so a refused assembly
    // would leave the script stuck at this step.
    script.Then("the list for the turnover", listActive, [&] { AltFor(&list, S("Obroty towarów...")); });
    // The function can be set only now, since the window does not exist when the script is
    // written. The comma expression stores the name and then returns true, meaning that a file was
    // chosen.
    script.Then("the turnover", [] { return Modal<TfrmStockTurnover>() != nullptr; }, [&csv] {
        // The file dialog is the system's; the test names the file it would return.
        Modal<TfrmStockTurnover>()->FileNameFunc = [&csv](QString& AName) { return AName = csv, true; };
        AltFor(Modal<TfrmStockTurnover>(), S("Zapisz CSV..."));
    });
    script.Then("the file saved", [&csv] { return Modal<TfrmStockTurnover>() && QFile::exists(csv); }, [] { PressKey(Qt::Key_Escape); });
    script.Then("back in the list", listActive, [] {});
    const QString stuck = script.Run(30000);
    // Asserted before the results, because after a stuck step the checks below would fail for
    // reasons that say nothing about the cause.
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << list.StatusText().toStdString();

    TWarehouse office;
    // If no warehouse has the code, office stays empty and the comparison of names fails.
    for (const TWarehouse& w : Repo.GetWarehouses(Company, true))
        if (w.Code == S("BIURO"))
            office = w;
    EXPECT_EQ(office.Name, S("Biuro handlowe"));
    EXPECT_EQ(stored(receipt.Id).Expiry, Day(1, 5, 2030));
    EXPECT_EQ(Repo.StockOf(Tray.Id, 0, -1), C("3"));
    // Each tray uses 2 glasses, so 3 trays take 6 of the 10 received and leave 4.
    EXPECT_EQ(Repo.StockOf(Glass.Id, 0, -1), C("4"));
}
