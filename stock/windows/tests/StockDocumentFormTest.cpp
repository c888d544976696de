/*
 * Checks the stock document window: scanning, editing lines, saving the header, printing and the
 * ways a document gets locked. A test opens the form on a new or stored document, replaces its
 * dialogs with hooks and then compares the form's status text with what the repository holds.
 * Lines can be added only to a saved document, so a first scan or added line on a new one must go
 * through ConfirmSave. Locks come from three sides: the rights handed to the window, the
 * document's link to an invoice, and the signed-in user, whom the store checks itself.
 */
#include "stock/windows/uStockDocumentForm.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowParts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace stockwin;

class StockDocumentFormTest : public TStockDocumentWindowTest {
protected:
    // The rights default to the full set, so a test about a lock passes its own. The document is
    // handed over as it stands, so one changed in the store has to be read again before opening.
    std::unique_ptr<TfrmStockDocument> Open(const TStockDocument& ADocument, const TProductAccess& AAccess = StockAccess(),
                                            const TStockParties& AParties = {})
    {
        return std::make_unique<TfrmStockDocument>(nullptr, &Repo, CompanyRecord(), ADocument, AAccess, AParties);
    }
    // Gives the captions that would be visible, in the order asked for. A caption borne by no
    // button, or by several, is left out, so WindowPart is reached only when there is exactly one
    // match.
    static QStringList Buttons(const std::unique_ptr<TfrmStockDocument>& AForm, const QStringList& ACaptions)
    {
        QStringList shown;
        for (const QString& c : ACaptions)
            if (WindowParts<QPushButton>(AForm.get(), c).size() == 1 && WindowPart<QPushButton>(AForm.get(), c)->isVisibleTo(AForm.get()))
                shown << c;
        return shown;
    }
    // The column is found by its caption, which keeps the tests free of column positions. A
    // caption that does not exist gives "?", so the comparison fails with a readable value.
    static QString Cell(const std::unique_ptr<TfrmStockDocument>& AForm, int ARow, const char* ACaption)
    {
        TGridTableView* v = WindowPart<TGridTableView>(AForm, "Zestaw / rola");
        for (int c = 0; c < static_cast<int>(v->Columns().size()); ++c)
            if (v->Columns()[c]->Caption() == S(ACaption))
                return v->DisplayText(ARow, v->Columns()[c]);
        return S("?");
    }
};

TEST_F(StockDocumentFormTest, PackageScansGrowOneLineAndTheItemCodeStartsAnother)
{
    // An issue may not take stock below zero, so there must be enough Water for the scans to be
    // saved.
    AddStockLine(Water.Id, C("100"));
    auto form = Open(NewStockDocument(Company, TStockDocumentKind::sdkIssue, StockTestClock()));
    EXPECT_EQ(form->TitleText(), S("Nowy dokument RW"));
    QStringList asked;
    // The first scan has to save the new document and asks for consent; the second finds it saved,
    // so exactly one question is expected.
    form->ConfirmSave = [&asked](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    ASSERT_TRUE(form->ScanCode(S("15901234123454")));
    // The surrounding spaces must be trimmed, or the second scan would not find the same package.
    ASSERT_TRUE(form->ScanCode(S(" 15901234123454 ")));
    EXPECT_EQ(asked.size(), 1);
    ASSERT_NE(form->Document().Id, 0);
    TStockLines lines = Stored(form->Document().Id).Lines;
    ASSERT_EQ(lines.size(), 1);
    // Two scans of one carton make 24 pieces, so a carton holds 12. Issues are stored with a minus
    // sign, while the grid shows the quantity unsigned and in the line's own unit, 2.
    EXPECT_EQ(lines[0].Quantity, C("-24"));
    EXPECT_EQ(lines[0].LineUnit, S("karton"));
    EXPECT_EQ(Cell(form, 0, "Rozchód"), S("2"));
    EXPECT_EQ(form->StatusText(), Water.Caption() + S(": 2 karton."));
    // The item's own code means a single piece without a package unit. It must not be merged into
    // the carton line, whose quantity is shown in cartons.
    ASSERT_TRUE(form->ScanCode(Water.Code));
    lines = Stored(form->Document().Id).Lines;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].Quantity, C("-1"));
    EXPECT_EQ(lines[1].LineUnit, QString());
    EXPECT_TRUE(form->WasSaved());
}

TEST_F(StockDocumentFormTest, ScanRefusalsAndTheEnterOfTheScanField)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    auto form = Open(pw);
    // Showing the window lets the key presses below run as they would for a user, and lets the
    // last check prove that Enter did not close it.
    form->show();
    // A service has no stock, so its code is reported as unknown even though the item exists. A
    // set is refused as well.
    EXPECT_FALSE(form->ScanCode(Transport.Code));
    EXPECT_EQ(form->StatusText(), Format(S("Nieznany kod: %s - nie ma towaru o tym GTIN ani kodzie."), Transport.Code));
    EXPECT_FALSE(form->ScanCode(GiftSet.Code));
    EXPECT_TRUE(form->StatusIsError());
    auto* scan = WindowPart<QLineEdit>(form, "Kod (czytnik)");
    // Enter empties the field after both an unknown and a known code, ready for the next scan.
    // Only the second code adds a line, which is why exactly one, for Glass, is expected.
    for (const char* code : {"nieznany", "TOW-0002"}) {
        scan->setText(S(code));
        QTest::keyClick(scan, Qt::Key_Return);
        EXPECT_TRUE(scan->text().isEmpty()) << code;
    }
    const TStockLines lines = Stored(pw.Id).Lines;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].ProductId, Glass.Id);
    // The PW takes the item's purchase price.
    ASSERT_TRUE(form->ScanCode(Water.Gtin));
    EXPECT_EQ(Stored(pw.Id).Lines.back().Price, Water.PurchasePrice);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(StockDocumentFormTest, DecliningTheSaveAddsNothing)
{
    auto form = Open(NewStockDocument(Company, TStockDocumentKind::sdkReceipt, StockTestClock()));
    form->ConfirmSave = [](const QString&) { return false; };
    bool edited = false;
    // The assignment is also the return value: the hook notes that it was opened and reports
    // success, so a wrongly opened editor would show in both checks.
    form->LineEditor = [&edited](const TStockDocument&, TStockLine&) { return edited = true; };
    EXPECT_FALSE(form->AddLine());
    EXPECT_FALSE(edited);
    EXPECT_EQ(form->StatusText(), S("Najpierw zapisz dokument - pozycje można dodać tylko do zapisanego dokumentu."));
    // Saying no to the question is the user's choice, so the message is a hint and not an error.
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(form->ScanCode(Water.Code));
    EXPECT_EQ(form->Document().Id, 0);
}

TEST_F(StockDocumentFormTest, AWzOfASalesInvoiceIsOnlyShown)
{
    AddStockLine(Water.Id, C("10"));
    // The issue is created from an invoice by the store's synchronisation, the way such documents
    // arise, and is then read back by its Id.
    const TStockSyncResult sync = Repo.SyncSourceDocument(Company, TStockDocumentKind::sdkSale, TStockSource::ssSalesInvoice, 77, S("FV 5/2026"),
                                                          StockTestClock(), {MakeStockSourceItem(Water.Id, C("2"), C("2.50"), QString())},
                                                          S("admin"));
    auto form = Open(Stored(sync.DocumentId));
    // The buttons that change the document disappear altogether, while closing, printing and the
    // batch button remain; the batch button even stays enabled.
    EXPECT_EQ(Buttons(form, {S("Zamknij"), S("Drukuj"), S("Zapisz"), S("Anuluj"), S("Dodaj"), S("Edytuj"), S("Usuń"), S("Partia...")}),
              (QStringList{S("Zamknij"), S("Drukuj"), S("Partia...")}));
    EXPECT_FALSE(WindowPart<QLineEdit>(form, "Kod (czytnik)")->isVisibleTo(form.get()));
    EXPECT_FALSE(WindowPart<TDateEdit>(form, "Data")->isEnabled());
    EXPECT_FALSE(WindowPart<QLineEdit>(form, "Faktura")->isEnabled());
    EXPECT_EQ(WindowParts<QLabel>(form.get(), Format(S("Dokument powstał z faktury %s - zmienia się i jest usuwany razem z nią (pozycje z "
                                                       "kartoteki; zestaw - jego składniki towarowe)."),
                                                     S("FV 5/2026")))
                  .size(),
              1);
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Partia...")->isEnabled());
    EXPECT_FALSE(form->ScanCode(Water.Code));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Tylko podgląd - zmiany dokumentu są zablokowane."));
}

TEST_F(StockDocumentFormTest, HeaderSaveRefusesAnMmToItsOwnWarehouseAndLinesLockTheWarehouses)
{
    TStockDocument mm = NewStockDocument(Company, TStockDocumentKind::sdkTransfer, StockTestClock());
    mm.WarehouseId = Shop.Id;
    // Source and target are the same on purpose: Save must refuse this and leave no row in the
    // document table.
    mm.TargetWarehouseId = Shop.Id;
    auto form = Open(mm);
    EXPECT_EQ(form->WarehouseChoices().front().Name, S("Magazyn główny"));
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), S("Wybierz magazyn docelowy przesunięcia - inny niż magazyn źródłowy."));
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument")), S("0"));

    WindowPart<TFilterComboBox>(form, "Do magazynu")->setCurrentIndex(IndexOfWarehouse(form->WarehouseChoices(), Wholesale.Id));
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), Format(S("Zapisano dokument %s."), StockDocumentNumber(form->Document())));
    EXPECT_EQ(form->TitleText(), StockDocumentNumber(form->Document()));
    // The header is saved but has no lines yet, so the warehouses can still be changed.
    EXPECT_TRUE(WindowPart<TFilterComboBox>(form, "Z magazynu")->isEnabled());
    // The transfer takes from Shop, so the stock has to lie there before its line can be saved.
    AddStockLine(Water.Id, C("5"), Shop.Id);
    SavedLine(form->Document(), Water, C("2"));
    // The line was saved past the window, so the form must load its lines again before it can lock
    // the warehouses. Changing them under existing lines would move stock already booked.
    form->LoadLines(0);
    EXPECT_FALSE(WindowPart<TFilterComboBox>(form, "Z magazynu")->isEnabled());
    EXPECT_FALSE(WindowPart<TFilterComboBox>(form, "Do magazynu")->isEnabled());
    EXPECT_EQ(WindowPart<TGridTableView>(form, "Zestaw / rola")->RecordCount(), 1);
}

TEST_F(StockDocumentFormTest, LineActionsGoThroughTheirHooksAndReportByName)
{
    AddStockLine(Water.Id, C("10"));
    const TStockDocument rw = SavedDocument(TStockDocumentKind::sdkIssue);
    auto form = Open(rw);
    // The hook stores the line itself, as the window expects of its editor; the window then only
    // reloads the lines, selects the new one and reports it by name.
    form->LineEditor = [this](const TStockDocument& ADocument, TStockLine& ALine) {
        ALine.ProductId = Water.Id;
        ALine.Quantity = C("3");
        Repo.SaveLine(ADocument.Id, ALine, S("admin"));
        return true;
    };
    ASSERT_TRUE(form->AddLine());
    EXPECT_EQ(form->StatusText(), S("Dodano pozycję ") + Water.Name + S("."));
    EXPECT_EQ(form->SelectedLineIndex(), 0);
    QStringList asked;
    form->Confirm = [&asked](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    ASSERT_TRUE(form->DeleteLine());
    EXPECT_EQ(asked, QStringList{Format(S("Usunąć pozycję %s z dokumentu %s?"), Water.Name, StockDocumentNumber(rw))});
    EXPECT_EQ(form->StatusText(), S("Usunięto pozycję ") + Water.Name + S("."));
    EXPECT_TRUE(Stored(rw.Id).Lines.isEmpty());
    // With the last line gone, the selection is -1 and there is nothing left for the delete button
    // to act on.
    EXPECT_EQ(form->SelectedLineIndex(), -1);
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Usuń")->isEnabled());
}

TEST_F(StockDocumentFormTest, WithoutTheEditRightASavedDocumentIsOnlyShown)
{
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    // The right to add is not enough here: changing a document that is already saved needs the
    // right to edit.
    auto form = Open(pw, StockAccess({upView, upAdd}));
    EXPECT_EQ(form->StatusText(), S("Tylko podgląd - brak uprawnienia do zmian dokumentów magazynowych."));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Dodaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QLineEdit>(form, "Kod (czytnik)")->isEnabled());
    EXPECT_FALSE(form->ScanCode(Water.Code));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmStockDocument(nullptr, nullptr, CompanyRecord(), pw, StockAccess()); }),
              S("Okno dokumentu magazynowego wymaga repozytorium kartoteki."));
}

TEST_F(StockDocumentFormTest, PrintingWantsASavedDocument)
{
    auto fresh = Open(NewStockDocument(Company, TStockDocumentKind::sdkReceipt, StockTestClock()));
    // Both windows share this counter, so the final 1 proves that the unsaved document was refused
    // without printing anything.
    int printed = 0;
    fresh->PrintProc = [&printed](const TPrintDocument&) { ++printed; };
    EXPECT_FALSE(fresh->PrintDocument());
    EXPECT_EQ(fresh->StatusText(), S("Zapisz dokument przed wydrukiem."));
    const TStockDocument pw = SavedDocument(TStockDocumentKind::sdkReceipt);
    auto form = Open(pw);
    form->PrintProc = [&printed](const TPrintDocument&) { ++printed; };
    EXPECT_TRUE(form->PrintDocument());
    EXPECT_EQ(printed, 1);
}

TEST_F(StockDocumentFormTest, AnInvoicedIssueOpensReadOnlyWithItsLinesOnlyShown)
{
    AddStockLine(Water.Id, C("10"));
    const TStockDocument wz = SavedDocument(TStockDocumentKind::sdkSale);
    SavedLine(wz, Water, C("2"));
    QStringList warnings;
    Repo.LinkInvoice(Company, {StockDocumentNumber(wz)}, 41, S("FV 9/2026"), warnings);
    // The link was made in the store by document number, so the earlier copy does not carry it;
    // the window must be given the document as it is now.
    const TStockDocument invoiced = Stored(wz.Id);
    ASSERT_TRUE(invoiced.IsInvoicedIssue());
    auto form = Open(invoiced);
    EXPECT_FALSE(WindowPart<TDateEdit>(form, "Data")->isEnabled());
    EXPECT_EQ(WindowParts<QLabel>(form.get(), invoiced.InvoicedIssueText()).size(), 1);
    // Unlike a document created from an invoice, this one keeps its line buttons in view but
    // disabled. The edit button stays enabled because it opens the line for viewing.
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Dodaj")->isVisibleTo(form.get()));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Dodaj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Usuń")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Edytuj")->isEnabled());
    EXPECT_EQ(form->StatusText(), QString()) << "no missing-right notice for a document locked by its invoice";
    bool opened = false;
    // The comma expression notes the opening and then returns false, like an editor closed without
    // saving. EditLine therefore reports false although the editor was opened.
    form->LineEditor = [&opened](const TStockDocument&, TStockLine&) { return opened = true, false; };
    EXPECT_FALSE(form->EditLine());
    EXPECT_TRUE(opened);
}

TEST_F(StockDocumentFormTest, TheStoreAsksTheSignedInUserAgainWhateverTheWindowWasGiven)
{
    // The signed-in user may only view, while the window is opened with the default full rights.
    // Its controls are therefore enabled, and the refusal can come only from the store when Save
    // reaches it.
    SignInWith({S("STOCK:podglad")});
    auto form = Open(NewStockDocument(Company, TStockDocumentKind::sdkReceipt, StockTestClock()));
    ASSERT_TRUE(WindowPart<TDateEdit>(form, "Data")->isEnabled());
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());
    EXPECT_FALSE(form->WasSaved());
    // The empty table confirms that the refusal came before anything was written.
    EXPECT_EQ(Scalar(S("SELECT COUNT(*) FROM magazyn_dokument")), S("0"));
}
