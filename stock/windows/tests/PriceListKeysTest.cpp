// A price list by keys alone: "Hurt" with an item price, a 10 % item discount and a group discount, one
// contractor assigned, printed and saved from the lists window.
#include "stock/windows/uPriceListForm.h"
#include "stock/windows/uPriceListsForm.h"
#include "stock/windows/uProductPickForm.h"

#include "StockWindowsTestSupport.h"
#include "ui/print/uPrintDocument.h"
#include "ui/testing/uAppKeyScript.h"

#include <QApplication>

using namespace stockwin;

class PriceListKeysTest : public TStockWindowTest {};

// The script is queued first and runs only inside Run. Each step names itself, waits for its
// condition and then sends keys, so no step types into a window that has not opened yet. The
// conditions look at the edited list, which proves that the previous keys took effect.
TEST_F(PriceListKeysTest, AListWithAPriceADiscountAGroupAndAContractorIsTypedByKeysOnly)
{
    TPriceListRepository lists(&Repo);
    const TStockParties parties{TStockParty::Make(41, S("Hurtownia Żuraw"), S("5260250274"))};
    QString printed;
    TfrmPriceLists list(nullptr, &lists, CompanyRecord(), S("admin"));
    // Editing blocks in a nested exec, so the steps from "the new list" to "the printout" run
    // while this lambda is still on the stack. AList changes only after the dialog was accepted; a
    // cancelled one returns false and leaves it as it was.
    list.Editor = [&](TPriceList& AList) {
        TfrmPriceList form(nullptr, &lists, CompanyRecord(), AList, S("admin"), parties);
        // Keeps the text of the document in place of printing it; the "the printout" step waits
        // for this string to fill.
        form.PrintProc = [&](const TPrintDocument& ADocument) { printed = ADocument.Text(); };
        if (form.exec() != QDialog::Accepted)
            return false;
        AList = form.List();
        return true;
    };
    list.show();
    const auto listActive = [&list] { return WindowHasKeys(&list); };
    const auto dialog = [] { return Modal<TfrmPriceList>(); };
    // Conditions may be asked while no editor is open, so this answers with an empty list then and
    // spares each step a null check.
    const auto items = [&] { return dialog() ? dialog()->List().Items : TPriceListItems(); };
    const auto pick = [](const QString& AText) {
        TypeText(AText);
        PressKey(Qt::Key_Return);
    };
    // Ctrl+A selects the old content first, so the typed text replaces it and is not appended.
    const auto value = [&](const QString& AText) {
        AltFor(dialog(), S("Wartość:"));
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(AText);
        AltFor(dialog(), S("Zastosuj"));
    };
    TKeyScript script;
    script.Then("the list", listActive, [&] { AltFor(&list, S("Nowy cennik")); });
    script.Then("the new list", [&] { return dialog() != nullptr; }, [&] {
        TypeText(S("Hurt"));
        AltFor(dialog(), S("Dodaj towar..."));
    });
    script.Then("the first pick", [] { return Modal<TfrmProductPick>() != nullptr; }, [&] { pick(S("woda")); });
    script.Then("the water", [&] { return items().size() == 1; }, [&] { value(S("11,50")); });
    script.Then("its price", [&] { return items().size() == 1 && items()[0].NetPrice == C("11.50"); },
                [&] { AltFor(dialog(), S("Dodaj towar...")); });
    script.Then("the second pick", [] { return Modal<TfrmProductPick>() != nullptr; }, [&] { pick(S("szklanka")); });
    // The water's value landed in NetPrice with no key before it. Here Down is pressed in this
    // field first, and the 10 is then expected in Discount.
    script.Then("the glass", [&] { return items().size() == 2; }, [&] {
        AltFor(dialog(), S("Zaznaczona pozycja:"));
        PressKey(Qt::Key_Down);
        value(S("10"));
    });
    script.Then("its discount", [&] { return items().size() == 2 && items()[1].Discount == C("10"); }, [&] {
        AltFor(dialog(), S("Grupa:"));
        PressKey(Qt::Key_Down);
        AltFor(dialog(), S("Dodaj grupę"));
    });
    script.Then("the group", [&] { return items().size() == 3; }, [&] { value(S("5")); });
    // Only contractor 41 was handed to the form, so one Down is enough to reach it.
    script.Then("its discount", [&] { return items().size() == 3 && items()[2].Discount == C("5"); }, [&] {
        AltFor(dialog(), S("Kontrahenci"));
        AltFor(dialog(), S("Kontrahent:"));
        PressKey(Qt::Key_Down);
        AltFor(dialog(), S("Przypisz"));
    });
    script.Then("the contractor", [&] { return dialog() && dialog()->List().ContractorIds.size() == 1; },
                [&] { AltFor(dialog(), S("Drukuj")); });
    script.Then("the printout", [&] { return !printed.isEmpty(); }, [&] { AltFor(dialog(), S("Zapisz")); });
    // Nothing is left to press; the step only holds the script until the editor has closed and the
    // list shows the new row.
    script.Then("back in the list", [&] { return listActive() && list.Items().size() == 1; }, [] {});
    const QString stuck = script.Run(20000);
    // A stall names the waiting step and quotes the status of the window that is open at that
    // moment.
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ", status "
                                 << (dialog() ? dialog()->StatusText() : list.StatusText()).toStdString();

    // Read back through the repository, so the checks below cover what was stored and not what the
    // editor held.
    TPriceList stored;
    ASSERT_TRUE(lists.FindPriceList(list.Items()[0].Id, stored));
    EXPECT_EQ(stored.Name, S("Hurt"));
    ASSERT_EQ(stored.Items.size(), 3);
    EXPECT_TRUE(stored.Items[0].HasPrice);
    EXPECT_EQ(stored.Items[0].NetPrice, C("11.50"));
    EXPECT_FALSE(stored.Items[1].HasPrice);
    EXPECT_EQ(stored.Items[1].Discount, C("10"));
    EXPECT_EQ(stored.Items[2].Group, Repo.GetGroups(Company).value(0));  // Down: the first group of the list
    EXPECT_FALSE(stored.Items[2].Group.isEmpty());
    EXPECT_EQ(stored.Items[2].Discount, C("5"));
    EXPECT_EQ(stored.ContractorIds, QList<int>{41});
    EXPECT_TRUE(printed.contains(S("Hurt")));
    EXPECT_EQ(list.StatusText(), S("Dodano cennik Hurt."));
}
