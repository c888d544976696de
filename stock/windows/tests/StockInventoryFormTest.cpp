// The stocktaking sheet and the stocktakings list over a real store: scanning, counting, the blind count,
// closing into PW and RW, the count times of a closed sheet, reopening, and creating and deleting sheets.

#include "stock/windows/uStockInventoriesForm.h"
#include "stock/windows/uStockInventoryForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>

using namespace stockwin;

// Holds the inventory repository and the questions asked, and builds sheets and their windows. The
// tests of the inventories list derive from it to reuse these helpers; GoogleTest does not run
// this class's tests again for the derived one.
class StockInventoryFormTest : public TStockWindowTest {
protected:
    // Stores a new sheet dated 31 January 2026 and returns it with its lines. With AIncludeZero
    // false just the items that have stock get a line, so without earlier stock lines the sheet is
    // empty.
    TStockInventory NewSheet(bool ABlind = false, bool AIncludeZero = true, const QString& AGroup = QString())
    {
        TStockInventory v;
        v.InitNew(Company, Day(31, 1, 2026));
        v.Blind = ABlind;
        v.Group = AGroup;
        Inventories.CreateInventory(v, AIncludeZero, S("admin"));
        return v;
    }
    // Opens the window on a stored sheet. Confirm agrees to whatever is asked and records it in
    // Asked, so a test can also prove that nothing was asked; the empty PrintProc keeps print jobs
    // away from a printer.
    std::unique_ptr<TfrmStockInventory> Sheet(const TStockInventory& AInventory)
    {
        auto form = std::make_unique<TfrmStockInventory>(nullptr, &Inventories, CompanyRecord(), AInventory, S("admin"));
        form->Confirm = [this](const QString& AQuestion) {
            Asked << AQuestion;
            return true;
        };
        form->PrintProc = [](const TPrintDocument&) {};
        return form;
    }
    // Sets the multiplier the next scan will use, not the counted quantity of a line.
    void SetQuantity(TfrmStockInventory& AForm, double AValue) { WindowPart<TNumberEdit>(&AForm, "edtQuantity")->SetValue(AValue); }
    // Looks in the window's current lines, so the index has to be taken again once lines were
    // added or removed.
    static int LineOf(const TfrmStockInventory& AForm, int AProductId)
    {
        return IndexOfInventoryProduct(AForm.Inventory().Lines, AProductId);
    }
    // The value of the stored document of that number; -1 when there is none.
    Currency DocumentValue(const QString& ANumber)
    {
        // A document carries its value as income or as outcome, so the sum serves PW and RW alike.
        // Year 0 and no kinds search the whole company; the -1 for a missing document cannot be
        // mistaken for one worth 0.
        for (const TStockDocument& d : Repo.GetDocuments(Company, 0, {}))
            if (StockDocumentNumber(d) == ANumber)
                return d.IncomeValue + d.OutcomeValue;
        return Currency::FromInt(-1);
    }

    // Keeps a pointer to Repo, which belongs to the base class and is therefore built earlier and
    // destroyed later than this member.
    TStockInventoryRepository Inventories{&Repo};
    QStringList Asked;
};

TEST_F(StockInventoryFormTest, ScansAddPackagesTimesTheQuantityAndRefuseAServiceCode)
{
    AddStockLine(Water.Id, C("30"), 0, C("2.00"));
    auto form = Sheet(NewSheet());
    const int water = LineOf(*form, Water.Id);
    ASSERT_GE(water, 0);

    // The rows build on one another, so their order matters. Each Counted is the running total: 2
    // × 12 = 24, then 12 more is 36, then single pieces make 37 and 38. A quantity of 0 or below
    // counts as 1.
    struct TCase {
        double Quantity;
        const char* Code;
        const char* Counted;
    } cases[] = {
        {2, "15901234123454", "24"},  // a carton of 12 twice
        {0, "15901234123454", "36"},  // 0 counts as one carton
        {-3, "5901234123457", "37"},  // the item's own GTIN, one piece
        {1, " TOW-0001 ", "38"},      // the code, trimmed
    };
    for (const TCase& c : cases) {
        SetQuantity(*form, c.Quantity);
        EXPECT_TRUE(form->ScanCode(S(c.Code))) << c.Code;
        EXPECT_EQ(form->Inventory().Lines[water].Counted, C(c.Counted)) << c.Code;
        EXPECT_TRUE(form->Inventory().Lines[water].IsCounted);
    }
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_THAT(form->StatusText().toStdString(), testing::StartsWith("TOW-0001"));
    // The message gives the total so far and, in brackets, what the last scan added.
    EXPECT_THAT(form->StatusText().toStdString(), testing::EndsWith("spisano 38 szt. (+1 szt.)."));

    // A copy, not a reference, so it keeps the state from before the refused scans.
    const TStockInventory before = form->Inventory();
    // A service has no stock to count, so its code gets the same answer as an unknown one and adds
    // no line. A blank code is refused as well.
    EXPECT_FALSE(form->ScanCode(S("USL-0001")));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), S("Nieznany kod: USL-0001 - nie ma towaru o tym GTIN ani kodzie."));
    EXPECT_FALSE(form->ScanCode(S("   ")));
    EXPECT_EQ(form->Inventory().Lines.size(), before.Lines.size());
    // Still set by the four accepted scans; the refused ones do not clear it.
    EXPECT_TRUE(form->Modified());
    EXPECT_THAT(form->SummaryText().toStdString(), testing::EndsWith(" Zmiany niezapisane."));
}

TEST_F(StockInventoryFormTest, EnterInTheCodeFieldScansAndEmptiesItWhateverTheResult)
{
    // No stock was entered and zero items are left out, so the sheet starts empty and a line can
    // only come from the scan.
    auto form = Sheet(NewSheet(false, false));
    ASSERT_TRUE(form->Inventory().Lines.isEmpty());
    form->show();
    QLineEdit* code = WindowPart<QLineEdit>(form.get(), "edtScan");
    code->setFocus();
    // A code reader types the characters and then Enter, which these two calls imitate.
    QTest::keyClicks(code, S("5901234123457"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(code->text().isEmpty());
    // A scanned item not on the sheet joins it, counted.
    ASSERT_EQ(form->Inventory().Lines.size(), 1);
    EXPECT_EQ(form->Inventory().Lines[0].Counted, C("1"));
    EXPECT_EQ(form->Inventory().Lines[0].Position, 1);
    // The field is emptied after an unknown code too; otherwise the next scan would be added to
    // the old text and fail as well.
    QTest::keyClicks(code, S("nic"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_TRUE(form->StatusIsError());

    TNumberEdit* counted = WindowPart<TNumberEdit>(form.get(), "edtCounted");
    counted->setFocus();
    // Selects the old figure so that the typed 7 takes its place instead of being joined to it.
    counted->selectAll();
    QTest::keyClicks(counted, S("7"));
    QTest::keyClick(counted, Qt::Key_Return);
    EXPECT_EQ(form->Inventory().Lines[0].Counted, C("7")); // replaces, not adds
}

TEST_F(StockInventoryFormTest, AZeroCountIsACountAndClosingWaitsForEveryLine)
{
    // Both items need stock to get a line, because this sheet leaves out items with none.
    AddStockLine(Water.Id, C("10"), 0, C("2.00"));
    AddStockLine(Glass.Id, C("4"), 0, C("1.00"));
    auto form = Sheet(NewSheet(false, false));
    ASSERT_EQ(form->Inventory().Lines.size(), 2);
    // Filter 1 shows the lines not yet counted. Water counted as 0 has to leave it, which proves
    // that the counted mark decides and not the quantity.
    form->SetFilter(1);
    EXPECT_TRUE(form->SetCounted(LineOf(*form, Water.Id), C("0")));
    EXPECT_EQ(GridRowCount(WindowPart<TGridTableView>(form, "Wartość różnicy")), 1); // only the glass is still uncounted

    // Both refused values, the negative one and 100000000, leave the glass uncounted; that is the
    // one line the closing complains about below.
    EXPECT_FALSE(form->SetCounted(LineOf(*form, Glass.Id), C("-1")));
    EXPECT_EQ(form->StatusText(), S("Ilość spisana nie może być ujemna ani zbyt duża."));
    EXPECT_FALSE(form->SetCounted(LineOf(*form, Glass.Id), C("100000000")));

    // Goes back to all lines first, so that the combo standing at 1 afterwards can only be the
    // work of the refused closing, which shows the user what is missing.
    form->SetFilter(0);
    EXPECT_FALSE(form->CloseInventory());
    EXPECT_EQ(form->StatusText(), S("Niespisane pozycje: 1 - wpisz ilości (albo „Niespisane = 0”) i zamknij ponownie."));
    EXPECT_EQ(WindowPart<QComboBox>(form.get(), "cmbShow")->currentIndex(), 1);
    // The check for uncounted lines comes before the question, so the user is not asked to confirm
    // a closing that cannot happen.
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_FALSE(form->Inventory().Closed);
}

TEST_F(StockInventoryFormTest, AnEmptySheetFailsInTheRepository)
{
    const TStockInventory v = NewSheet(false, false);
    ASSERT_TRUE(v.Lines.isEmpty());
    auto form = Sheet(v);
    EXPECT_EQ(form->SummaryText(), S("Arkusz jest pusty - dopisz towary („Dodaj towar...” albo czytnikiem)."));
    // The window has no uncounted line to stop at, so the call gets as far as the repository. Its
    // error ends up in the status line instead of leaving the method, and the sheet stays open for
    // editing.
    EXPECT_FALSE(form->CloseInventory());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), Format(S("Arkusz inwentaryzacji %s jest pusty - dopisz towary."), v.Number()));
    EXPECT_TRUE(WindowPart<QLineEdit>(form.get(), "Opis")->isEnabled());
}

// Figures by hand: water 10 at 2.35 counted 13 (+3 → 7.05), glass 4 at 1.3333 counted 1 (-3 → -3.9999 → 4.00),
// tray 0 counted 0.5 at 0.01 (+0.5 → 0.005 → 0.01).
TEST_F(StockInventoryFormTest, ClosingWritesThePwAndRwOfTheDifferencesToTheGrosz)
{
    Water.PurchasePrice = C("2.35");
    Repo.SaveProduct(Water, S("admin"));
    Glass.PurchasePrice = C("1.3333");
    Repo.SaveProduct(Glass, S("admin"));
    // The tray gets no stock line with a price, so its value on the sheet has to come from the
    // product's own purchase price.
    Tray.PurchasePrice = C("0.01");
    Repo.SaveProduct(Tray, S("admin"));
    AddStockLine(Water.Id, C("10"), 0, C("2.35"));
    AddStockLine(Glass.Id, C("4"), 0, C("1.3333"));
    auto form = Sheet(NewSheet(false, true));
    form->SetCounted(LineOf(*form, Water.Id), C("13"));
    form->SetCounted(LineOf(*form, Glass.Id), C("1"));
    form->SetCounted(LineOf(*form, Tray.Id), C("0.5"));
    // False fills the remaining lines with 0 and the result is how many were filled, here all but
    // the three counted above. Those items have no stock, so they add no differences and the
    // summary still speaks of 3.
    EXPECT_EQ(form->FillUncounted(false), StockInventoryLineCount(form->Inventory().Lines) - 3);

    struct TLineCase {
        int ProductId;
        const char* Value;
    } values[] = {{Water.Id, "7.05"}, {Glass.Id, "-4.00"}, {Tray.Id, "0.01"}};
    // The difference keeps its sign here: surpluses are positive and shortages negative.
    for (const TLineCase& c : values)
        EXPECT_EQ(form->Inventory().Lines[LineOf(*form, c.ProductId)].DifferenceValue(), C(c.Value)) << c.ProductId;
    // Surpluses and shortages are summed apart and not set off against each other: 7.05 + 0.01 =
    // 7.06 on one side, 4.00 without its sign on the other.
    EXPECT_THAT(form->SummaryText().toStdString(),
                testing::HasSubstr(Format(S(" Różnice: 3 poz. - nadwyżki %s, niedobory %s."), FormatPrice(C("7.06")), FormatPrice(C("4.00")))
                                       .toStdString()));

    // Taken before closing, so the question and the message are compared with the number the sheet
    // had while open.
    const QString number = form->Inventory().Number();
    ASSERT_TRUE(form->CloseInventory());
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_EQ(Asked[0], Format(S("Zamknąć inwentaryzację %s? Różnice (nadwyżki %s, niedobory %s) trafią do PW i RW z dniem %s, a spis nie "
                                 "będzie się zmieniał."),
                               number, FormatPrice(C("7.06")), FormatPrice(C("4.00")), DateToStr(Day(31, 1, 2026))));
    const TStockInventory& closed = form->Inventory();
    EXPECT_TRUE(closed.Closed);
    EXPECT_FALSE(WindowPart<QLineEdit>(form.get(), "Opis")->isEnabled());
    EXPECT_FALSE(closed.ReceiptNumber.isEmpty());
    EXPECT_FALSE(closed.IssueNumber.isEmpty());
    EXPECT_THAT(form->StatusText().toStdString(), testing::StartsWith(Format(S("Zamknięto inwentaryzację %s: "), number).toStdString()));
    // The start and end of the message are checked apart, leaving the middle free. The closing
    // hint about the count times appears because this sheet has none.
    EXPECT_THAT(form->StatusText().toStdString(),
                testing::EndsWith((S(" Nadwyżki - ") + closed.ReceiptNumber + S(". Niedobory - ") + closed.IssueNumber +
                                   S(". Uzupełnij początek i koniec spisu - bez nich inwentaryzacja nie trafi do pliku JPK_MAG (2)."))
                                      .toStdString()));
    // Reads the stored documents to show that they carry the same rounded totals as the question
    // did.
    EXPECT_EQ(DocumentValue(closed.ReceiptNumber), C("7.06"));
    EXPECT_EQ(DocumentValue(closed.IssueNumber), C("4.00"));
    EXPECT_THAT(form->HeaderText().toStdString(),
                testing::EndsWith(Format(S(" Różnice: %s, %s."), closed.ReceiptNumber, closed.IssueNumber).toStdString()));
}

TEST_F(StockInventoryFormTest, ABlindCountShowsItsStockOnlyOnceClosedAndKeepsItsDocumentsWhenTimesAreSaved)
{
    AddStockLine(Water.Id, C("10"), 0, C("2.00"));
    auto form = Sheet(NewSheet(true, false));
    TGridTableView* grid = WindowPart<TGridTableView>(form, "Wartość różnicy");
    // While a blind count is open these columns are hidden, so that whoever counts is not led by
    // the program's stock. Closing brings the same three back.
    for (int column : {6, 8, 10})
        EXPECT_FALSE(grid->Column(column)->Visible()) << column;
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), "Niespisane = stan")->isVisibleTo(form.get()));
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), "Drukuj różnice")->isVisibleTo(form.get()));
    EXPECT_EQ(WindowPart<QComboBox>(form.get(), "cmbShow")->count(), 2);
    // Filling with the stock would give the hidden figures away, so the call does nothing and
    // reports 0 lines, even though water is still uncounted. Hiding the button alone would not
    // stop a direct call.
    EXPECT_EQ(form->FillUncounted(true), 0);
    EXPECT_FALSE(form->PrintDifferences());
    EXPECT_THAT(form->SummaryText().toStdString(), testing::HasSubstr("Spis ślepy - stan programu i różnice po zamknięciu inwentaryzacji."));

    // Water is the only line, at index 0. Counting 8 of 10 leaves a shortage of 2, so closing
    // makes an RW and no PW, which is why ReceiptNumber stays empty.
    form->SetCounted(0, C("8"));
    ASSERT_TRUE(form->CloseInventory());
    // The question for a blind count leaves out the amounts that an ordinary one names, since they
    // would reveal the differences before the sheet is closed.
    EXPECT_EQ(Asked.back(), Format(S("Zamknąć inwentaryzację %s? Różnice trafią do PW i RW z dniem %s, a spis nie będzie się zmieniał."),
                                   form->Inventory().Number(), DateToStr(Day(31, 1, 2026))));
    for (int column : {6, 8, 10})
        EXPECT_TRUE(grid->Column(column)->Visible()) << column;
    EXPECT_EQ(WindowPart<QComboBox>(form.get(), "cmbShow")->count(), 3);
    // Kept to show later that saving the times leaves the document in place and that reopening
    // removes it.
    const QString rw = form->Inventory().IssueNumber;
    ASSERT_FALSE(rw.isEmpty());
    EXPECT_TRUE(form->Inventory().ReceiptNumber.isEmpty());

    // Only the count times may change now; end before start is refused and nothing stored.
    TDateEdit* start = WindowPart<TDateEdit>(form.get(), "Początek spisu");
    TDateEdit* end = WindowPart<TDateEdit>(form.get(), "Koniec spisu");
    // The end is set to 15:00, an hour before the start at 16:00, to have the order refused;
    // moving it to 18:30 then lets the same save pass.
    TfrmStockInventory::SetCountTime(start, EncodeDateTime(2026, 1, 31, 16, 0, 0, 0));
    TfrmStockInventory::SetCountTime(end, EncodeDateTime(2026, 1, 31, 15, 0, 0, 0));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Koniec spisu jest wcześniejszy niż jego początek."));
    TfrmStockInventory::SetCountTime(end, EncodeDateTime(2026, 1, 31, 18, 30, 0, 0));
    ASSERT_TRUE(form->Save());
    EXPECT_EQ(form->StatusText(), Format(S("Zapisano początek i koniec spisu inwentaryzacji %s."), form->Inventory().Number()));
    TStockInventory stored;
    // Reads the sheet back from the store: saving the times must not open it again or lose the
    // number of its RW.
    ASSERT_TRUE(Inventories.FindInventory(form->Inventory().Id, stored));
    EXPECT_TRUE(stored.Closed);
    EXPECT_EQ(stored.IssueNumber, rw);
    EXPECT_EQ(stored.CountEnd, EncodeDateTime(2026, 1, 31, 18, 30, 0, 0));
    EXPECT_TRUE(form->WasStored());

    // Reopening undoes the closing: the RW is deleted, the fields can be edited again and the
    // blind count's columns are hidden once more.
    ASSERT_TRUE(form->Reopen());
    EXPECT_EQ(Asked.back(), Format(S("Otworzyć ponownie inwentaryzację %s? Dokumenty różnic (%s) zostaną usunięte."), stored.Number(), rw));
    EXPECT_EQ(form->StatusText(), Format(S("Inwentaryzacja %s jest znów otwarta - dokumenty różnic usunięte."), stored.Number()));
    EXPECT_TRUE(WindowPart<QLineEdit>(form.get(), "Opis")->isEnabled());
    EXPECT_EQ(DocumentValue(rw), Currency::FromInt(-1));
    EXPECT_FALSE(grid->Column(6)->Visible()); // a blind count again
}

TEST_F(StockInventoryFormTest, WithoutTheEditRightSavingIsRefusedAndTheCountsStay)
{
    // Items without stock are included so that the sheet has a line to count although no stock was
    // entered.
    auto form = Sheet(NewSheet(false, true));
    ASSERT_FALSE(form->Inventory().Lines.isEmpty());
    form->SetCounted(0, C("3"));
    // The right is taken away after the window was opened and a count typed, as may happen during
    // work. The save must fail without losing what the user typed.
    SignInWith({S("STOCK:view")});
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->Inventory().Lines[0].Counted, C("3"));
    TStockInventory stored;
    // The store still has the line as uncounted, so the refused save wrote no part of the sheet.
    ASSERT_TRUE(Inventories.FindInventory(form->Inventory().Id, stored));
    EXPECT_FALSE(stored.Lines[0].IsCounted);
    // With no rights at all even opening the window fails: the exception comes while Sheet()
    // builds it.
    SignInWith({});
    EXPECT_THROW(Sheet(stored), Exception);
}

class StockInventoriesFormTest : public StockInventoryFormTest {
protected:
    // Builds the list window with its day set to 31 January 2026. OpenSheet records the sheet's id
    // instead of showing a window and returns false, which the list passes on as the result of
    // OpenInventory().
    std::unique_ptr<TfrmStockInventories> List()
    {
        auto form = std::make_unique<TfrmStockInventories>(nullptr, &Inventories, CompanyRecord(), S("admin"), Day(31, 1, 2026));
        form->OpenSheet = [this](TStockInventory& AInventory) {
            Opened << AInventory.Id;
            return false;
        };
        form->Confirm = [this](const QString& AQuestion) {
            Asked << AQuestion;
            return true;
        };
        return form;
    }
    QList<int> Opened;
};

TEST_F(StockInventoriesFormTest, CreatesAGroupSheetAndOpensItAtOnce)
{
    // Goes through pointers so that the fixture's own products are changed, not copies. The group
    // is saved before the list window is built, so its combo can offer it.
    for (TProduct* p : {&Water, &Glass, &Tray}) {
        p->Group = S("Napoje");
        Repo.SaveProduct(*p, S("admin"));
    }
    // Stock below zero is still stock to be counted, so the glass at -2 gets a line next to the
    // water, while the tray without stock does not.
    AddStockLine(Water.Id, C("5"));
    AddStockLine(Glass.Id, C("-2"));
    // Tray: no stock at all.
    auto form = List();
    EXPECT_EQ(form->SummaryText().left(22), S("Brak inwentaryzacji. U"));
    EXPECT_EQ(WindowParts<QComboBox>(form.get(), "cmbWarehouse").size(), 1); // the fixture has warehouses
    QComboBox* group = WindowPart<QComboBox>(form.get(), "cmbGroup");
    group->setCurrentIndex(group->findText(S("Napoje")));
    WindowPart<QLineEdit>(form.get(), "edtDescription")->setText(S("Napoje na koniec stycznia"));
    ASSERT_TRUE(form->CreateInventory());
    ASSERT_EQ(form->Items().size(), 1);
    const TStockInventory& v = form->Items()[0];
    EXPECT_EQ(v.Group, S("Napoje"));
    EXPECT_EQ(v.Description, S("Napoje na koniec stycznia"));
    QList<int> products;
    for (const TStockInventoryLine& l : v.Lines)
        products << l.ProductId;
    // The order of the lines does not matter here, just that these two items and no others are on
    // the sheet.
    EXPECT_THAT(products, testing::UnorderedElementsAre(Water.Id, Glass.Id));
    EXPECT_EQ(form->StatusText(), Format(S("Utworzono inwentaryzację %s - pozycji w arkuszu: 2."), v.Number()));
    // Creating a sheet opens it once, with no further call. The description is then emptied so
    // that it does not pass to the next sheet.
    EXPECT_EQ(Opened, QList<int>{v.Id});
    EXPECT_TRUE(WindowPart<QLineEdit>(form.get(), "edtDescription")->text().isEmpty());
    EXPECT_EQ(form->SummaryText(), S("Inwentaryzacji: 1."));

    ASSERT_TRUE(form->SelectInventory(v.Id));
    // False comes from the OpenSheet callback, not from a refusal; the second entry in Opened
    // shows that the sheet was handed over.
    EXPECT_FALSE(form->OpenInventory());
    EXPECT_EQ(Opened.size(), 2);
}

TEST_F(StockInventoriesFormTest, AnEmptyDayCreatesNothingAndAClosedSheetIsNotDeleted)
{
    auto form = List();
    // An invalid QDate leaves the field empty, as when the user clears it.
    WindowPart<TDateEdit>(form.get(), "edtDay")->SetDate(QDate());
    EXPECT_FALSE(form->CreateInventory());
    EXPECT_EQ(form->StatusText(), S("Podaj dzień inwentaryzacji."));
    EXPECT_TRUE(Opened.isEmpty());
    // Asks the table itself, so a sheet stored but not shown in the list would be noticed too.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM inwentaryzacja")).toInt(), 0);

    AddStockLine(Water.Id, C("3"));
    TStockInventory closed = NewSheet(false, false);
    closed.Lines[0].Counted = C("3");
    // The mark has to be set along with the quantity, because a count of 0 is valid and the number
    // alone cannot say whether the line was counted.
    closed.Lines[0].IsCounted = true;
    // Closing gets just the id and works on what is stored, so the count has to be saved first.
    // Counted 3 against a stock of 3 leaves no difference.
    Inventories.SaveInventory(closed, S("admin"));
    Inventories.CloseInventory(closed.Id, S("admin"));
    const TStockInventory open = NewSheet(true, false);
    // Loads the two sheets made after the window opened and focuses the closed one.
    form->LoadInventories(closed.Id);
    EXPECT_FALSE(WindowPart<QPushButton>(form.get(), "btnDelete")->isEnabled());
    EXPECT_FALSE(form->DeleteInventory());
    EXPECT_EQ(form->StatusText(), Format(S("Inwentaryzacja %s jest zamknięta - otwórz ją ponownie, aby usunąć."), closed.Number()));
    // The refusal comes before the question, so nothing was asked yet; the one question expected
    // further down belongs to the open sheet.
    EXPECT_TRUE(Asked.isEmpty());

    ASSERT_TRUE(form->SelectInventory(open.Id));
    EXPECT_TRUE(GetGridValue(WindowPart<TGridTableView>(form, "Spisanych"), FocusedGridRow(WindowPart<TGridTableView>(form, "Spisanych")), 8).isNull()); // an open blind count shows no differences
    ASSERT_TRUE(form->DeleteInventory());
    EXPECT_EQ(Asked, QStringList{Format(S("Usunąć inwentaryzację %s z arkuszem (pozycji: 1, spisanych: 0)?"), open.Number())});
    EXPECT_EQ(form->StatusText(), Format(S("Usunięto inwentaryzację %s."), open.Number()));
    EXPECT_EQ(form->Items().size(), 1);

    // Deleted by someone else meanwhile.
    Exec(Format(S("DELETE FROM inwentaryzacja_pozycja WHERE id_inwentaryzacja = %d"), closed.Id));
    // The sheet's lines point to it by id_inwentaryzacja, so they are deleted before the sheet
    // itself. Plain SQL leaves the window unaware, with the row still listed.
    Exec(Format(S("DELETE FROM inwentaryzacja WHERE id = %d"), closed.Id));
    // Opening looks the sheet up again, finds it gone, says so and reloads the list, which is then
    // empty because the other sheet was deleted above.
    EXPECT_FALSE(form->OpenInventory());
    EXPECT_EQ(form->StatusText(), S("Inwentaryzacja została usunięta."));
    EXPECT_TRUE(form->Items().isEmpty());
}
