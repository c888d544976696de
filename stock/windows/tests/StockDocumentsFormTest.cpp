/*
 * Opens the stock documents list over the fixture's repository and checks what it lists, sums up,
 * refuses and reports. The tests store documents through Repo, mostly before Open() builds the
 * window, then call the window's methods or set its filters and read back items, status text and
 * buttons. Where the window would need a user or a printer, a callback such as Editor, Confirm,
 * PrintProc or the invoicing function stands in, and its return value decides how the window goes
 * on. The window's day is fixed in June 2025, and the default filter follows from it, so document
 * dates are chosen around that year.
 */
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockWindowCreators.h"

#include "StockWindowsTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowParts.h"
#include "ui/uAppListFilters.h"

#include <QComboBox>
#include <QPushButton>

using namespace stockwin;

class StockDocumentsFormTest : public TStockDocumentWindowTest {
protected:
    // The day is fixed at 20 June 2025 because the window first lists that day's year; with the
    // real date the expectations would change with the calendar. ACompany replaces just the id in
    // the fixture's company record, and 0 keeps the fixture's own company.
    std::unique_ptr<TfrmStockDocuments> Open(bool AAssemblyOnly = false, const TProductAccess& AAccess = StockAccess(), int ACompany = 0)
    {
        TCompany c = CompanyRecord();
        if (ACompany != 0)
            c.Id = ACompany;
        return std::make_unique<TfrmStockDocuments>(nullptr, &Repo, c, AAccess, Day(20, 6, 2025), AAssemblyOnly);
    }
    // Returns the document after the save, so the tests can use its Id and number to select it,
    // add lines to it or delete it.
    TStockDocument Dated(TStockDocumentKind AKind, TDateTime ADate)
    {
        TStockDocument d = NewStockDocument(Company, AKind, ADate);
        // An external issue gets a recipient, and the same one each time, so two such documents
        // can go on one invoice. Other kinds are saved without a party.
        if (d.IsExternalIssue())
            d.Party = TStockParty::Make(0, S("Odbiorca"), {});
        Repo.SaveDocument(d, S("admin"));
        return d;
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // content.
    static QStringList Numbers(const TfrmStockDocuments& AForm)
    {
        QStringList r;
        for (const TStockDocument& d : AForm.Items())
            r << StockDocumentNumber(d);
        return r;
    }
    // The part of the empty list's hint that stays the same with and without purchase import; the
    // tests add the ending that differs.
    static const QString EmptyHintStart;
};

const QString StockDocumentsFormTest::EmptyHintStart =
    QStringLiteral("Brak dokumentów w wybranym okresie - stan początkowy wprowadź przyjęciem wewnętrznym (PW), ");


// The four dates lie on both sides of the range's two ends: 30 November and 1 February fall just
// outside, 1 December and 31 January just inside. Both end days therefore have to count as part of
// the range.
TEST_F(StockDocumentsFormTest, ARangeOverTheYearsEndAsksEveryYearAndKeepsTheDocumentsInside)
{
    const TStockDocument nov = Dated(TStockDocumentKind::sdkReceipt, Day(30, 11, 2024));
    const TStockDocument dec = Dated(TStockDocumentKind::sdkReceipt, Day(1, 12, 2024));
    const TStockDocument jan = Dated(TStockDocumentKind::sdkIssue, Day(31, 1, 2025));
    const TStockDocument feb = Dated(TStockDocumentKind::sdkIssue, Day(1, 2, 2025));
    auto form = Open();
    // With a day in 2025 the list starts with that year alone, the newest document first.
    EXPECT_EQ(Numbers(*form), (QStringList{StockDocumentNumber(feb), StockDocumentNumber(jan)}));
    // Setting the range on the filter widget is enough to load the list again. This range touches
    // 2024 and 2025, so documents of both years must be fetched and then cut to the exact days.
    WindowObject<TAppDateRangeFilter>(form)->SetRange(TAppDateRange::Make(Day(1, 12, 2024), Day(31, 1, 2025)));
    EXPECT_EQ(Numbers(*form), (QStringList{StockDocumentNumber(jan), StockDocumentNumber(dec)}));
    WindowObject<TAppDateRangeFilter>(form)->SetRange(TAppDateRange::All());
    EXPECT_EQ(form->Items().size(), 4);
    // A year and a set of kinds work together: 2024 alone holds the two receipts, while the issues
    // belong to 2025.
    form->SetFilter(2024, {TStockDocumentKind::sdkReceipt});
    EXPECT_EQ(Numbers(*form), (QStringList{StockDocumentNumber(dec), StockDocumentNumber(nov)}));
    // Year 0 stands for all years and an empty set for all kinds, so the four documents come back.
    form->SetFilter(0, {});
    EXPECT_EQ(form->Items().size(), 4);
}

TEST_F(StockDocumentsFormTest, SummarySumsTheShownValuesAndAnEmptyListNamesThePzRoadOnlyWithImport)
{
    auto empty = Open();
    EXPECT_EQ(empty->SummaryText(), EmptyHintStart + S("także towar bez faktury zakupu. Wydania ze sprzedaży powstają z faktur."));
    EXPECT_FALSE(WindowPart<QPushButton>(empty, "Przyjęcie z zakupu (PZ)...")->isVisibleTo(empty.get()));
    // Having the callback is what changes the hint and shows the button; both follow at once,
    // without reopening the window. What the callback returns plays no part here.
    empty->SetPurchaseImport([](TStockDocument&) { return false; });
    EXPECT_EQ(empty->SummaryText(), EmptyHintStart + S("zakupy - przyjęciem z faktury zakupu (PZ). Wydania ze sprzedaży powstają z faktur."));
    EXPECT_TRUE(WindowPart<QPushButton>(empty, "Przyjęcie z zakupu (PZ)...")->isVisibleTo(empty.get()));

    // The receipt is worth 10 × 1.25 = 12.50. The issue line is saved without a price, yet 4
    // pieces are expected at 4 × 1.25 = 5.00, the purchase price.
    const TStockDocument pw = Dated(TStockDocumentKind::sdkReceipt, Day(2, 6, 2025));
    SavedLine(pw, Water, C("10"), C("1.25"));
    const TStockDocument rw = Dated(TStockDocumentKind::sdkIssue, Day(3, 6, 2025));
    SavedLine(rw, Water, C("4"));
    auto form = Open();
    EXPECT_EQ(form->SummaryText(), Format(S("Dokumentów: 2. Wartość przychodów: %s, rozchodów: %s (według cen zakupu)."), FormatPrice(C("12.50")),
                                          FormatPrice(C("5"))));
}

TEST_F(StockDocumentsFormTest, ATransferNeedsAWarehouseRow)
{
    auto form = Open(false, StockAccess(), OtherCompany);
    int opened = 0;
    // The comma expression counts the call and then returns false, as an editor closed without
    // saving would. The counter tells a transfer refused beforehand from one given up in the
    // editor.
    form->Editor = [&opened](TStockDocument&) { return ++opened, false; };
    EXPECT_FALSE(form->AddTransfer());
    EXPECT_EQ(form->StatusText(), S("Dodaj magazyn (przycisk „Magazyny...”) - przesunięcie wymaga co najmniej dwóch magazynów."));
    EXPECT_EQ(opened, 0);
    // The fixture's own company has warehouses, so this time the editor is reached. AddTransfer()
    // still returns false because the editor does; the counter going from 0 to 1 is what shows the
    // difference.
    auto withRows = Open();
    withRows->Editor = [&opened](TStockDocument& ADocument) {
        EXPECT_EQ(ADocument.Kind, TStockDocumentKind::sdkTransfer);
        return ++opened, false;
    };
    EXPECT_FALSE(withRows->AddTransfer());
    EXPECT_EQ(opened, 1);
}

TEST_F(StockDocumentsFormTest, ADocumentSavedInAnotherYearSwitchesTheFiltersAndIsFocused)
{
    auto form = Open();
    // This filter would hide the new document twice over, by its year and by its kind, so the
    // window has to change both to show it.
    form->SetFilter(2025, {TStockDocumentKind::sdkIssue});
    // Plays a user who moves the date back to 2024 and saves. True tells the window that a
    // document was stored, and the changed date reaches it through the reference.
    form->Editor = [this](TStockDocument& ADocument) {
        ADocument.Date = Day(5, 3, 2024);
        Repo.SaveDocument(ADocument, S("admin"));
        return true;
    };
    ASSERT_TRUE(form->AddReceipt());
    ASSERT_EQ(form->Items().size(), 1);
    // Refers to an element of the window's own list, so it must not be used after anything that
    // loads the list again.
    const TStockDocument& saved = form->Items().front();
    // The range becomes the whole year of the saved document, not just its day, and the kinds are
    // cleared instead of being set to receipts.
    EXPECT_EQ(WindowObject<TAppDateRangeFilter>(form)->Range().DateFrom, Day(1, 1, 2024));
    EXPECT_EQ(WindowObject<TAppDateRangeFilter>(form)->Range().DateTo, Day(31, 12, 2024));
    EXPECT_TRUE(form->SelectedKinds().IsEmpty());
    EXPECT_EQ(form->SelectedIndex(), 0);
    EXPECT_EQ(form->StatusText(), Format(S("Zapisano dokument %s (%s)."), StockDocumentNumber(saved), S("przyjęcie wewnętrzne")));
}

TEST_F(StockDocumentsFormTest, AWzOfASalesInvoiceIsDeletedOnlyWithItsInvoice)
{
    // Brings in 10 pieces first, so the sale of 2 made by the sync has stock to draw on.
    AddStockLine(Water.Id, C("10"));
    const TStockSyncResult sync = Repo.SyncSourceDocument(Company, TStockDocumentKind::sdkSale, TStockSource::ssSalesInvoice, 77, S("FV 5/2026"),
                                                          StockTestClock(), {MakeStockSourceItem(Water.Id, C("2"), C("2.50"), QString())},
                                                          S("admin"));
    auto form = Open();
    // The sync gets its date from StockTestClock(), not from the day passed to the window, so the
    // filter asks for all years.
    form->SetFilter(0, {TStockDocumentKind::sdkSale});
    ASSERT_TRUE(form->SelectDocument(sync.DocumentId));
    // The disabled button and the refusal inside DeleteDocument() are checked apart, since the
    // method can be called without the button. The last check reads the store to show that the
    // document is still there.
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Usuń")->isEnabled());
    EXPECT_FALSE(form->DeleteDocument());
    EXPECT_EQ(form->StatusText(), Format(S("Dokument %s powstał z faktury %s - usuwa się go razem z fakturą."), sync.Number, S("FV 5/2026")));
    EXPECT_EQ(Stored(sync.DocumentId).Id, sync.DocumentId);
}

TEST_F(StockDocumentsFormTest, DeletionAsksWithNoFirstAndReportsTheNumber)
{
    const TStockDocument pw = Dated(TStockDocumentKind::sdkReceipt, Day(2, 6, 2025));
    SavedLine(pw, Glass, C("3"));
    auto form = Open();
    QStringList asked;
    // Answers yes and keeps the text, so the wording and the number of questions can be compared
    // after the deletion.
    form->Confirm = [&asked](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    ASSERT_TRUE(form->SelectDocument(pw.Id));
    ASSERT_TRUE(form->DeleteDocument());
    EXPECT_EQ(asked, QStringList{Format(S("Usunąć dokument %s (przyjęcie wewnętrzne) z 1 pozycjami? Stany towarów zmienią się."),
                                        StockDocumentNumber(pw))});
    EXPECT_EQ(form->StatusText(), Format(S("Usunięto dokument %s."), StockDocumentNumber(pw)));
    EXPECT_TRUE(form->Items().isEmpty());
    // Without the right the button is off and the call does nothing.
    const TStockDocument rw = Dated(TStockDocumentKind::sdkIssue, Day(2, 6, 2025));
    // The issue is saved before this window opens, so there is something to delete and the refusal
    // comes from the missing right, not from an empty list.
    auto viewer = Open(false, StockAccess({upView}));
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Usuń")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(viewer, "Przyjęcie (PW)")->isEnabled());
    EXPECT_FALSE(viewer->DeleteDocument());
    EXPECT_FALSE(viewer->AddReceipt());
    EXPECT_EQ(Stored(rw.Id).Id, rw.Id);
}

// CheckIssuesForInvoice() works on documents alone, so these are built in memory and not stored.
// An empty result means the issues may be invoiced together; otherwise the text is the reason
// shown to the user.
TEST_F(StockDocumentsFormTest, IssuesForOneInvoiceNeedOneRecipient)
{
    // The number goes into Sequence so that messages can name the document. A source number is set
    // just when there is a source, and the invoice fields just when an invoice text is given.
    const auto issue = [](int ANumber, const TStockParty& AParty, TStockSource ASource = TStockSource::ssNone, const char* AInvoice = "") {
        TStockDocument d = NewStockDocument(1, TStockDocumentKind::sdkSale, Day(2, 6, 2025));
        d.Sequence = ANumber;
        d.Party = AParty;
        d.Source = ASource;
        d.SourceNumber = ASource == TStockSource::ssNone ? QString() : S("PAR 7");
        // The default argument is an empty literal, whose first character is the terminating zero,
        // so the test is false and the issue stays without an invoice.
        if (*AInvoice) {
            d.InvoiceId = 9;
            d.InvoiceNumber = S(AInvoice);
        }
        return d;
    };
    // Without an id, parties are compared by name and letter case is ignored, Polish letters
    // included. The third party has the same name but the id 12, and an id on one side alone makes
    // them different recipients.
    const TStockParty shopA = TStockParty::Make(0, S("Sklep Łąka"), {});
    const TStockParty shopB = TStockParty::Make(0, S("SKLEP ŁĄKA"), {});
    const TStockParty firm = TStockParty::Make(12, S("Sklep Łąka"), {});
    TStockDocument rw = NewStockDocument(1, TStockDocumentKind::sdkIssue, Day(2, 6, 2025));
    rw.Sequence = 4;
    const struct {
        const char* Case;
        TStockDocuments Issues;
        QString Expected;
    } cases[] = {
        {"nothing", {}, S("Zaznacz wydania zewnętrzne (WZ bez faktury) na liście.")},
        {"names by case", {issue(1, shopA), issue(2, shopB)}, QString()},
        {"an id on one", {issue(1, shopA), issue(2, firm)}, S("Zaznaczone wydania mają różnych odbiorców - faktura dotyczy jednego nabywcy.")},
        {"not an issue", {rw}, Format(S("Dokument %s nie jest wydaniem zewnętrznym bez faktury - fakturę wystawia się do wydań zewnętrznych (WZ)."),
                                      StockDocumentNumber(rw))},
        {"retail", {issue(3, shopA, TStockSource::ssFiscalReceipt)},
         Format(S("Wydanie %s jest do sprzedaży na paragon (%s) - fakturę do paragonu (FP) wystawia się w oknie faktur; nie zdejmie ona drugi "
                  "raz towaru z tego wydania."),
                StockDocumentNumber(issue(3, shopA)), S("PAR 7"))},
        {"invoiced", {issue(5, firm, TStockSource::ssNone, "FV 1/2025")},
         Format(S("Do wydania %s wystawiono już fakturę %s."), StockDocumentNumber(issue(5, firm)), S("FV 1/2025"))},
    };
    // The case name goes into the failure message, because the loop would otherwise not tell which
    // row failed.
    for (const auto& c : cases)
        EXPECT_EQ(CheckIssuesForInvoice(c.Issues), c.Expected) << c.Case;
}

TEST_F(StockDocumentsFormTest, InvoicingReportsAnIssuedInvoiceOrADraft)
{
    auto empty = Open();
    // The callback would report success, so the false expected below comes from the window's own
    // check of the empty selection.
    empty->SetInvoicing([](const TStockDocuments&, QString&) { return true; });
    EXPECT_FALSE(empty->InvoiceIssues());
    EXPECT_EQ(empty->StatusText(), S("Zaznacz wydania zewnętrzne (WZ bez faktury) na liście."));

    const TStockDocument wz1 = Dated(TStockDocumentKind::sdkSale, Day(2, 6, 2025));
    const TStockDocument wz2 = Dated(TStockDocumentKind::sdkSale, Day(3, 6, 2025));
    auto form = Open();
    QString number;
    int passed = 0;
    // Reads number by reference at the time of the call, so one callback serves both outcomes: an
    // empty number means a draft was saved, a filled one that the invoice was issued.
    form->SetInvoicing([&](const TStockDocuments& AIssues, QString& AInvoiceNumber) {
        passed = StockDocumentCount(AIssues);
        AInvoiceNumber = number;
        return true;
    });
    ASSERT_TRUE(form->SelectDocument(wz1.Id));
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Faktura do WZ...")->isEnabled());
    // SelectRecord() adds to the selection rather than replacing it, so both issues end up
    // selected.
    WindowPart<TGridTableView>(form, "Faktura / spis")->SelectRecord(0);
    WindowPart<TGridTableView>(form, "Faktura / spis")->SelectRecord(1);
    ASSERT_EQ(form->SelectedIndexes().size(), 2);
    ASSERT_TRUE(form->InvoiceIssues());
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(form->StatusText(), S("Zapisano fakturę roboczą do wydań: 2 - wydania łączą się z fakturą przy jej wystawieniu."));
    number = S("FV 8/2025");
    // Selecting a document by id drops the earlier selection of two, hence the 1 in the message
    // that follows.
    ASSERT_TRUE(form->SelectDocument(wz2.Id));
    ASSERT_TRUE(form->InvoiceIssues());
    EXPECT_EQ(form->StatusText(), S("Wystawiono fakturę FV 8/2025 do wydań: 1."));
}

TEST_F(StockDocumentsFormTest, AssemblyOnlyModeListsAssembliesUnderItsOwnTitle)
{
    auto form = Open(true);
    EXPECT_EQ(form->TitleText(), S("Kompletacja towarów"));
    EXPECT_TRUE(form->SelectedKinds() == (TStockDocumentKinds{TStockDocumentKind::sdkAssembly, TStockDocumentKind::sdkDisassembly}));
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Przyjęcie (PW)")->isEnabled());
    EXPECT_EQ(Open()->TitleText(), S("Magazyn - dokumenty"));
    // The window cannot work without a repository, so its constructor throws at once with a
    // readable message instead of failing at the first query.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmStockDocuments(nullptr, nullptr, CompanyRecord(), StockAccess()); }),
              S("Okno magazynu wymaga repozytorium kartoteki."));
}

TEST_F(StockDocumentsFormTest, OpenAndPrintOfADocumentDeletedMeanwhile)
{
    const TStockDocument pw = Dated(TStockDocumentKind::sdkReceipt, Day(2, 6, 2025));
    auto form = Open();
    int printed = 0;
    form->PrintProc = [&printed](const TPrintDocument&) { ++printed; };
    // Nothing is selected by the test: the window focuses the one listed document when it opens,
    // and printing takes that one.
    ASSERT_TRUE(form->PrintDocument());
    ASSERT_TRUE(form->PrintStock(0));
    EXPECT_EQ(printed, 2);
    // Deletes through the repository, behind the window's back, so the row is still listed
    // although the document is gone.
    Repo.DeleteDocument(pw.Id);
    // Printing finds the document missing but leaves the list alone and asks for a refresh.
    // Opening, tried next, loads the list again and empties it. The order matters: after opening,
    // printing has no row left and gives the other message.
    EXPECT_FALSE(form->PrintDocument());
    EXPECT_EQ(form->StatusText(), S("Nie znaleziono dokumentu - mógł zostać usunięty. Odśwież listę."));
    EXPECT_FALSE(form->OpenDocument());
    EXPECT_EQ(form->StatusText(), S("Dokument został usunięty."));
    EXPECT_TRUE(form->Items().isEmpty());
    EXPECT_FALSE(form->PrintDocument());
    EXPECT_EQ(form->StatusText(), S("Zaznacz dokument na liście."));
}

TEST_F(StockDocumentsFormTest, TheHubsTwoKeysCreateTheDocumentsWindowInTheirModes)
{
    const struct {
        QString Key;
        bool Created;
        QString Kinds;
    } cases[] = {{S("STOCK"), true, S("Wszystkie rodzaje")}, {S("STOCK_ASSEMBLY"), true, S("Kompletacja i dekompletacja")}, {S("PRODUCTS"), false, QString()}};
    for (const auto& c : cases) {
        // The factory returns a plain pointer that the caller owns, and null for a key that is not
        // its own, so a hub can ask it about any key.
        std::unique_ptr<TfrmStockDocuments> form(CreateStockDocumentsWindow(c.Key, &Repo, CompanyRecord(), StockAccess(), Day(1, 6, 2025)));
        ASSERT_EQ(form != nullptr, c.Created) << c.Key.toStdString();
        if (form) {
            EXPECT_EQ(WindowPart<TFilterComboBox>(form.get(), "Rodzaj")->currentText(), c.Kinds) << c.Key.toStdString();
        }
    }
}

TEST_F(StockDocumentsFormTest, TheKindFilterListsAllKindsEachKindAndTheAssemblies)
{
    auto form = Open();
    auto* kinds = WindowPart<QComboBox>(form, "Rodzaj");
    // One entry for all kinds, seven for the single kinds and one for both assembly kinds: 1 + 7 +
    // 1 = 9.
    ASSERT_EQ(kinds->count(), 9);
    EXPECT_EQ(kinds->itemText(0), S("Wszystkie rodzaje"));
    EXPECT_EQ(kinds->itemText(1), S("Przyjęcie wewnętrzne (PW)"));
    EXPECT_EQ(kinds->itemText(7), S("Przesunięcie międzymagazynowe (MM)"));
    EXPECT_EQ(kinds->itemText(8), S("Kompletacja i dekompletacja"));
    const TStockDocument pw = Dated(TStockDocumentKind::sdkReceipt, Day(2, 6, 2025));
    const TStockDocument rw = Dated(TStockDocumentKind::sdkIssue, Day(3, 6, 2025));
    // Both documents were saved after the window opened, so finding the issue here also shows that
    // changing the combo loads the list again.
    kinds->setCurrentIndex(2);
    EXPECT_EQ(Numbers(*form), QStringList{StockDocumentNumber(rw)});
    form->SetFilter(2025, {TStockDocumentKind::sdkAssembly, TStockDocumentKind::sdkDisassembly});
    EXPECT_EQ(kinds->currentIndex(), 8);
    EXPECT_TRUE(form->Items().isEmpty());
    // These two kinds together have no entry of their own, so the combo falls back to the first
    // one while the list holds both documents. The receipt of 2 June comes last because the newest
    // is first.
    form->SetFilter(2025, {TStockDocumentKind::sdkReceipt, TStockDocumentKind::sdkIssue});
    EXPECT_EQ(kinds->currentIndex(), 0);
    EXPECT_EQ(form->Items().size(), 2);
    EXPECT_EQ(Numbers(*form).last(), StockDocumentNumber(pw));
}
