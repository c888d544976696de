// A receipt typed by keys alone: from the list a new PW, its header saved at the question before the first
// line, a line through the line window and the catalogue pick, a scanned GTIN, a line deleted, the header
// saved again.
#include "stock/windows/uProductPickForm.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockLineForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/uAppDialogs.h"

#include <QApplication>
#include <QLineEdit>

using namespace stockwin;

class StockDocumentKeysTest : public TStockDocumentWindowTest {};

TEST_F(StockDocumentKeysTest, AReceiptIsTypedScannedAndCorrectedByKeysOnly)
{
    TfrmStockDocuments list(nullptr, &Repo, CompanyRecord(), StockAccess(), StockTestClock());
    list.show();
    const auto listActive = [&list] { return WindowHasKeys(&list); };
    const auto document = [] { return Modal<TfrmStockDocument>(); };
    const auto focusedProduct = [] {
        TfrmStockDocument* d = Modal<TfrmStockDocument>();
        const int at = d ? d->SelectedLineIndex() : -1;
        return at >= 0 ? d->Document().Lines[at].ProductId : 0;
    };
    const auto lines = [this] {
        TStockDocuments all = Repo.GetDocuments(Company, 0, {});
        return all.isEmpty() ? TStockLines() : Stored(all.front().Id).Lines;
    };
    TKeyScript script;
    script.Then("the list", listActive, [&] { AltFor(&list, S("Przyjęcie (PW)")); });
    script.Then("the new receipt", [&] { return document() != nullptr; }, [&] {
        AltFor(document(), S("Opis:"));
        TypeText(S("Stan początkowy"));
        AltFor(document(), S("Dodaj"));
    });
    script.Then("the save question", [] { return Modal<TfrmAppDialog>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    script.Then("the line", [] { return Modal<TfrmStockLine>() != nullptr; }, [] { PressKey(Qt::Key_Return); });
    script.Then("the pick", [] { return Modal<TfrmProductPick>() != nullptr; }, [] {
        TypeText(S("szklanka"));
        PressKey(Qt::Key_Return);
    });
    script.Then("the line with its item", [] { return Modal<TfrmStockLine>() && Modal<TfrmStockLine>()->Chosen().Id != 0; }, [] {
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(S("4"));
        AltFor(Modal<TfrmStockLine>(), S("Zapisz"));
    });
    script.Then("the line saved", [&] { return document() && lines().size() == 1; }, [&] {
        AltFor(document(), S("Kod (czytnik):"));
        TypeText(Water.Gtin);
        PressKey(Qt::Key_Return);
    });
    script.Then("the scan stored", [&] { return document() && lines().size() == 2 && focusedProduct() == Water.Id; },
                [&] { AltFor(document(), S("Usuń")); });
    script.Then("the delete question", [] { return Modal<TfrmAppDialog>() != nullptr; }, [] {
        // "Nie" is the default answer: the user goes back to "Usuń" and presses Enter.
        PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
        PressKey(Qt::Key_Return);
    });
    script.Then("the line deleted", [&] { return document() && lines().size() == 1; }, [&] { AltFor(document(), S("Zapisz")); });
    script.Then("back in the list", listActive, [] {});
    // What the document said and showed when stuck: its lines against the stored ones tell a scan lost from one
    // the document has not loaded yet.
    QString whenStuck;
    script.OnStuck = [&] {
        if (auto* d = qobject_cast<TfrmStockDocument*>(QApplication::activeModalWidget()))
            whenStuck = Format(S("document: %s, %d lines shown, %d stored"), d->StatusText(), d->Document().Lines.size(), lines().size());
    };
    const QString stuck = script.Run(20000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status " << list.StatusText().toStdString() << "; " << whenStuck.toStdString();

    const TStockDocuments all = Repo.GetDocuments(Company, 0, {});
    ASSERT_EQ(all.size(), 1);
    const TStockDocument pw = Stored(all.front().Id);
    EXPECT_EQ(pw.Kind, TStockDocumentKind::sdkReceipt);
    EXPECT_EQ(pw.Description, S("Stan początkowy"));
    ASSERT_EQ(pw.Lines.size(), 1);
    EXPECT_EQ(pw.Lines[0].ProductId, Glass.Id);
    EXPECT_EQ(pw.Lines[0].Quantity, C("4"));
    EXPECT_EQ(list.Items().size(), 1);
    EXPECT_EQ(list.StatusText(), Format(S("Zapisano dokument %s (przyjęcie wewnętrzne)."), StockDocumentNumber(pw)));
}
