/*
 * Drives the warehouse editor and the warehouse list against a real repository, without showing
 * them. The tests find controls by caption, act through the windows' public methods and then
 * compare status texts, grid cells and stored records. The list's dialogs are replaced by its
 * Editor and Confirm functions, which have to be set before the action that calls them. Wrong
 * input, missing rights and a null repository are covered beside the working paths.
 */
#include "stock/windows/uWarehousesForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/testing/MessageOf.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace stockwin;

class WarehousesFormTest : public TStockDocumentWindowTest {
protected:
    // The user is "jan", unlike the "admin" that StockAccess gives, so CreatedBy can show that the
    // name passed to the editor reached the record.
    std::unique_ptr<TfrmWarehouse> Editor(const TWarehouse& AWarehouse, bool ACanEdit = true)
    {
        return std::make_unique<TfrmWarehouse>(nullptr, &Repo, CompanyRecord(), AWarehouse, QStringLiteral("jan"), ACanEdit);
    }
    std::unique_ptr<TfrmWarehouses> List(TUserPermissions AStock = {upView, upAdd, upEdit, upDelete, upPrint})
    {
        return std::make_unique<TfrmWarehouses>(nullptr, &Repo, CompanyRecord(), StockAccess(AStock));
    }
    static void Type(const std::unique_ptr<TfrmWarehouse>& AForm, const char* ACode, const char* AName)
    {
        WindowPart<QLineEdit>(AForm, "Skrót")->setText(S(ACode));
        WindowPart<QLineEdit>(AForm, "Nazwa")->setText(S(AName));
    }
    // Looks for the warehouse id in column 0 and returns -1 when it is not there. Id 0 is a valid
    // search, as the main warehouse's row has it.
    static int RowOf(const std::unique_ptr<TfrmWarehouses>& AForm, int AId)
    {
        for (int r = 0; r < GridRowCount(WindowPart<TGridTableView>(AForm, "Skrót")); ++r)
            if (GetGridValue(WindowPart<TGridTableView>(AForm, "Skrót"), r, 0).toInt() == AId)
                return r;
        return -1;
    }
};

TEST_F(WarehousesFormTest, EditorChecksInOrderAndTheRepositoryRefusesADuplicateCode)
{
    struct Case {
        const char* Code;
        const char* Name;
        const char* Error;
    };
    // Each row passes the checks of the rows before it and fails on the next one. The last has a
    // valid form and is refused for its code, since "sklep" equals the stored SKLEP when case is
    // ignored.
    const Case cases[] = {
        {"", "Sklep", "Podaj skrót magazynu (np. SKLEP)."},
        {"S2", "  ", "Podaj nazwę magazynu."},
        // Only A to Z are compared without case, as the repository does.
        {"S2", "MAGAZYN GłóWNY", "Nazwa „Magazyn główny” jest zarezerwowana dla magazynu głównego."},
        {"sklep", "Drugi sklep", "Skrót magazynu „sklep” jest już używany w tej firmie."},
    };
    for (const Case& c : cases) {
        auto form = Editor(NewWarehouse(Company));
        EXPECT_EQ(form->TitleText(), S("Nowy magazyn"));
        Type(form, c.Code, c.Name);
        EXPECT_FALSE(form->Save()) << c.Code;
        EXPECT_EQ(form->StatusText(), S(c.Error));
        EXPECT_TRUE(form->StatusIsError());
    }
    // Four refused saves leave the fixture's two warehouses. The main warehouse is not counted, as
    // it is no stored record.
    EXPECT_EQ(Repo.GetWarehouses(Company, true).size(), 2);

    auto form = Editor(NewWarehouse(Company));
    // Covers the clean-up of input: the spaces around BIURO are cut, and the double space inside
    // the name becomes a single one.
    Type(form, " BIURO ", "Biuro  handlowe");
    WindowPart<QLineEdit>(form, "Opis (np. adres)")->setText(S("ul. Polna 1"));
    ASSERT_TRUE(form->Save());
    EXPECT_NE(form->Warehouse().Id, 0);
    EXPECT_EQ(form->Warehouse().Code, S("BIURO"));
    EXPECT_EQ(form->Warehouse().Name, S("Biuro handlowe"));
    EXPECT_EQ(form->Warehouse().CreatedBy, S("jan"));
}

TEST_F(WarehousesFormTest, ReadOnlyEditorShowsTheNoticeAndSavesNothing)
{
    auto form = Editor(Shop, false);
    EXPECT_EQ(form->TitleText(), Shop.Caption());
    EXPECT_EQ(form->StatusText(), WarehousesReadOnlyText);
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(WindowPart<QLineEdit>(form, "Skrót")->isEnabled());
    EXPECT_FALSE(WindowPart<QCheckBox>(form, "Aktywny (na listach wyboru dokumentów)")->isEnabled());
    // The save button is missing altogether, not just disabled. Save() is then called directly to
    // show that the method refuses too.
    EXPECT_TRUE(WindowParts<QPushButton>(form.get(), S("Zapisz")).isEmpty());
    EXPECT_FALSE(form->Save());
}

TEST_F(WarehousesFormTest, ListShowsTheMainRowFirstWithStockValuesPerWarehouse)
{
    // A receipt without a warehouse id counts for the main warehouse: 10 at 1.80 gives 18.00 in
    // its row. The second receipt names Shop, where 3 at 2.50 gives 7.50.
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    SavedLine(pw, Water, C("10"), C("1.80"));
    const TStockDocument shop = SavedDocument(TStockDocumentKind::sdkReceipt, Shop.Id);
    SavedLine(shop, Glass, C("3"), C("2.50"));
    auto form = List();
    // The main row and the fixture's two warehouses. Wholesale has no documents, so its value is
    // expected to be zero further down.
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Skrót")), 3);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Skrót"), 0, 0).toInt(), 0);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Skrót"), 0, 2).toString(), S("Magazyn główny"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Skrót"), 0, 3).toString(), S("Magazyn domyślny firmy"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Skrót"), 0, 5).value<Currency>(), C("18.00"));
    const int shopRow = RowOf(form, Shop.Id);
    ASSERT_GE(shopRow, 0);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Skrót"), shopRow, 5).value<Currency>(), C("7.50"));
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Skrót"), RowOf(form, Wholesale.Id), 5).value<Currency>(), Currency());
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(form, "Skrót"), shopRow, 4).toString(), S("tak"));

    // The main row is synthetic: neither edited nor deleted.
    WindowPart<TGridTableView>(form, "Skrót")->FocusRecord(0);
    EXPECT_EQ(form->SelectedIndex(), -1);
    EXPECT_FALSE(form->EditWarehouse());
    EXPECT_EQ(form->StatusText(), S("Zaznacz magazyn na liście (magazynu głównego się nie zmienia)."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->DeleteWarehouse());
}

TEST_F(WarehousesFormTest, TheTargetOfATransferIsNotDeletedAndAFreeWarehouseIs)
{
    // The transfer has no lines and leaves from the main warehouse, so being its target is the
    // only thing that ties Wholesale to a document.
    SavedDocument(TStockDocumentKind::sdkTransfer, 0, Wholesale.Id);
    auto form = List();
    TAnsweredDialogs never;
    QStringList asked;
    form->Confirm = [&asked](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Skrót"), Wholesale.Id, 0));
    EXPECT_FALSE(form->DeleteWarehouse());
    EXPECT_EQ(form->StatusText(),
              S("Magazyn HURT - Magazyn hurtowy ma dokumenty magazynowe albo inwentaryzacje - zamiast usuwać, oznacz go jako nieaktywny."));
    // One question was asked even though the deletion failed: the user confirms first, and the
    // refusal follows.
    EXPECT_EQ(asked, QStringList{S("Usunąć magazyn HURT - Magazyn hurtowy?")});
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(form, "Skrót"), Shop.Id, 0));
    EXPECT_TRUE(form->DeleteWarehouse());
    EXPECT_EQ(form->StatusText(), S("Usunięto magazyn SKLEP - Sklep firmowy."));
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Skrót")), 2);
}

TEST_F(WarehousesFormTest, AddThroughTheEditorAndButtonsFollowTheRightAndTheReload)
{
    auto form = List();
    // Takes the place of the editor dialog and, like it, saves the warehouse itself before
    // answering true. AddWarehouse then has a stored record to find and select.
    form->Editor = [this](TWarehouse& AWarehouse) {
        AWarehouse.Code = S("BIURO");
        AWarehouse.Name = S("Biuro");
        Repo.SaveWarehouse(AWarehouse, S("admin"));
        return true;
    };
    ASSERT_TRUE(form->AddWarehouse());
    EXPECT_EQ(form->StatusText(), S("Zapisano magazyn BIURO - Biuro."));
    EXPECT_EQ(form->Items()[form->SelectedIndex()].Code, S("BIURO"));
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Usuń")->isEnabled());

    auto viewer = List({upView});
    EXPECT_EQ(viewer->StatusText(), WarehousesReadOnlyText);
    EXPECT_FALSE(viewer->StatusIsError());
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Dodaj")->isEnabled());
    EXPECT_FALSE(viewer->AddWarehouse());
    // Buttons follow reloads only, so a focus change to a record is seen after the reload.
    ASSERT_TRUE(LocateGridRow(WindowPart<TGridTableView>(viewer, "Skrót"), Shop.Id, 0));
    viewer->LoadWarehouses(0);
    EXPECT_TRUE(WindowPart<QPushButton>(viewer, "Edytuj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Usuń")->isEnabled());
    bool opened = false;
    // The comma operator sets opened and then returns false. Without the edit right the window
    // still opens its editor, and EditWarehouse passes on that nothing was saved.
    viewer->Editor = [&opened](TWarehouse&) { return opened = true, false; };
    EXPECT_FALSE(viewer->EditWarehouse());
    EXPECT_TRUE(opened);
}

// Needs no fixture, because the constructor has to refuse the null before it reads anything from a
// store.
TEST(WarehousesFormNil, NullRepositoryIsRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmWarehouses(nullptr, nullptr, TCompany(), TProductAccess()); }),
              QStringLiteral("Okno magazynów wymaga repozytorium kartoteki."));
}
