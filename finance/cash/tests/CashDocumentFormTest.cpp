/*
 * Tests the window that edits one cash document and the smaller window that picks an invoice to
 * settle, both driven through their widgets. Editor opens a form on a document; a test then fills
 * the editors, calls Save, AddSettlement or PrintDocument directly, and compares the status texts
 * with what the fixture's store holds afterwards. TPickRecorder takes the place of the picking
 * window, so a settlement can be added without opening it and the offer and limit handed to it can
 * be checked. The last part builds a filled book and registers a sample of each window with the
 * application's window catalog.
 */
#include "finance/cash/tests/CashTestSupport.h"

#include "finance/cash/uCashDeskDocumentForm.h"
#include "finance/cash/uCashDeskUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Searches the whole widget tree under the form, so buttons outside the footer are included too.
// The mnemonic ampersand is stripped, which lets a test compare the plain caption, "Zapisz" rather
// than "&Zapisz".
QStringList FooterCaptions(QWidget* AForm)
{
    QStringList captions;
    for (QPushButton* b : AForm->findChildren<QPushButton*>())
        captions << b->text().remove(u'&');
    return captions;
}

// Picks the offered invoice of number ANumber with AAmount (0: what the window would propose).
struct TPickRecorder {
    // Offered and Limit hold the arguments of the latest call, while Calls adds up over all
    // functions made by the same recorder. An unchanged Calls therefore shows that the form
    // refused before it asked for an invoice.
    TCashOpenInvoices Offered;
    Currency Limit;
    int Calls = 0;
    // The returned function captures the recorder by pointer and the number and amount by value.
    // The recorder must outlive each form that may still call its Picker; the tests assign a new
    // function whenever another invoice is to be picked.
    TCashSettlementPickFunc Pick(const QString& ANumber, const char* AAmount = "0")
    {
        const Currency amount = Zl(AAmount);
        // The form's side of the contract: it passes the invoices still on offer and the unsettled
        // part of the document, and takes the chosen invoice and amount back through the two
        // reference parameters when the result is true.
        return [this, ANumber, amount](const TCashOpenInvoices& AInvoices, Currency ALimit, TCashOpenInvoice& AInvoice, Currency& AAmount) {
            ++Calls;
            Offered = AInvoices;
            Limit = ALimit;
            for (const TCashOpenInvoice& i : AInvoices)
                if (i.Number == ANumber) {
                    AInvoice = i;
                    // A zero limit means no limit, so the whole available sum is taken. With a
                    // limit of 50 and 246 available the result is 50; with a limit of 0 and 123
                    // available it is 123. An explicit amount bypasses both bounds, so a test can
                    // pass any value.
                    AAmount = amount.IsZero() ? (ALimit > Currency() && ALimit < i.Available ? ALimit : i.Available) : amount;
                    return true;
                }
            // No offered invoice has the number, so both output parameters stay untouched and the
            // form is told that nothing was chosen.
            return false;
        };
    }
};

class CashDocumentFormTest : public CashBookTest {
protected:
    // Initialised while the fixture is being constructed, after the base class and before the test
    // body, so each test starts with a stored desk opened on 1 January 2025 with 500.
    TCashDesk Desk = SavedDesk(Day(2025, 1, 1), "500");

    // The desk is read back from the store by the document's DeskId, not taken from the fixture. A
    // test that changes a desk must save it before calling Editor, or the form works with the old
    // settings. The form also keeps a pointer to Store, so it must not outlive the fixture.
    std::unique_ptr<TfrmCashDocument> Editor(const TCashDocument& ADocument, bool ACanEdit = true,
                                             const TCashDeskAccess& AAccess = CashAccess())
    {
        const TCashDesk desk = Store.LoadDesk(ADocument.DeskId);
        auto form = std::make_unique<TfrmCashDocument>(nullptr, &Store, nullptr, CashCompany(Company), desk, ADocument, AAccess, ACanEdit);
        form->show();
        return form;
    }
};

TEST_F(CashDocumentFormTest, ANewReceiptShowsItsGroupsByCategoryAndSavesWithANumber)
{
    TCashDocument fresh = TCashDocument::NewDocument(Desk, cdkReceipt, Day(2025, 3, 10));
    // Chosen because it settles no invoices: the settlement group has to start hidden and appear
    // once a settling category is selected below.
    fresh.Category = ccOwnTransfer;
    auto form = Editor(fresh);
    EXPECT_EQ(form->TitleText(), QStringLiteral("Nowy dowód KP - kasa przyjmie"));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("KG - Kasa główna - Firma testowa"));
    EXPECT_EQ(form->NumberEdit()->text(), QStringLiteral("(nadawany przy zapisie)"));
    EXPECT_FALSE(form->NumberEdit()->isEnabled());
    EXPECT_FALSE(form->PrintButton()->isEnabled()) << "nothing stored to print yet";
    EXPECT_TRUE(form->RateRow()->isHidden()) << "a PLN desk";
    EXPECT_TRUE(form->SettlementGroup()->isHidden()) << "a category that settles nothing, no settlements";
    EXPECT_TRUE(form->EmployeeCombo()->isHidden()) << "no people registered";

    // Categories are selected by their position in the combo for a receipt: 0 is the customer's
    // receivable and 2 the bank or another desk. A change in that order breaks these indexes even
    // if the window still works.
    form->CategoryCombo()->setCurrentIndex(0);
    EXPECT_EQ(form->CategoryCombo()->currentText(), QStringLiteral("Należność od odbiorcy"));
    EXPECT_FALSE(form->SettlementGroup()->isHidden());
    EXPECT_TRUE(form->AddSettlementButton()->isEnabled());
    EXPECT_EQ(form->SettlementInfo()->text(), QStringLiteral("Bez rozliczeń faktur."));
    // Back to the transfer category, which EditedDocument must report as ccOwnTransfer further
    // down; this checks the way from combo position to stored value.
    form->CategoryCombo()->setCurrentIndex(2);

    form->AmountEdit()->SetValue(45.555);
    // The spaces at both ends check that EditedDocument trims the name before it can reach the
    // store.
    form->PartyEdit()->setText(QStringLiteral("  Bank PKO  "));
    form->TitleEdit()->setText(QStringLiteral("Pobranie z banku"));
    const TCashDocument edited = form->EditedDocument();
    EXPECT_EQ(edited.Amount, Zl("45.56")) << "to the grosz, half away from zero";
    EXPECT_EQ(edited.ContractorName, QStringLiteral("Bank PKO"));
    EXPECT_EQ(edited.Category, ccOwnTransfer);
    // The number is given by the store during the save, and the form has to take it over at once.
    // Printing becomes possible at the same moment, because from here on a stored document exists.
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(form->NumberEdit()->text(), QStringLiteral("KP/KG/1/2025"));
    EXPECT_TRUE(form->PrintButton()->isEnabled());
    EXPECT_EQ(Store.LoadDocument(form->Document().Id).Amount, Zl("45.56"));

    // The store's refusal stays in the window with the input.
    form->DateEdit()->SetDate(QDate(2024, 12, 31));
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());
    EXPECT_EQ(form->DateEdit()->Date(), QDate(2024, 12, 31));
}

TEST_F(CashDocumentFormTest, InvoicesAreSettledThroughThePickerAndPaidAtTheSave)
{
    const TInvoice first = Issued("100.00", Day(2025, 3, 1));  // 123,00
    const TInvoice second = Issued("200.00", Day(2025, 3, 2)); // 246,00
    // The amount is left at zero and the category at the default for a receipt, which is what lets
    // the first settlement set the amount by itself.
    TCashDocument kp = TCashDocument::NewDocument(Desk, cdkReceipt, Day(2025, 3, 10));
    auto form = Editor(kp);
    TPickRecorder picker;

    // Amount 0: no limit, the whole invoice is taken and the amount rises to it.
    form->Picker = picker.Pick(first.Number);
    // One call fills three editors: the amount, the title and the buyer's name. Both issued
    // invoices are offered, since neither has a payment yet.
    ASSERT_TRUE(form->AddSettlement());
    EXPECT_EQ(picker.Limit, Currency());
    EXPECT_EQ(picker.Offered.size(), 2);
    EXPECT_EQ(form->AmountEdit()->AsCurrency(), Zl("123"));
    EXPECT_EQ(form->TitleEdit()->text(), QStringLiteral("Zapłata za ") + first.Number);
    EXPECT_FALSE(form->PartyEdit()->text().isEmpty()) << "the buyer's name";
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Dodano rozliczenie faktury %s: 123,00 PLN."), first.Number));
    EXPECT_EQ(form->SettlementInfo()->text(), QStringLiteral("Rozliczono całą kwotę dowodu: 123,00 PLN."));

    // Fully settled: the button asks for a larger amount first.
    EXPECT_FALSE(form->AddSettlement());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Cała kwota dowodu jest już rozliczona - zwiększ kwotę, aby rozliczyć kolejną fakturę."));
    EXPECT_EQ(picker.Calls, 1);

    // A larger amount leaves a limit; an invoice already in the list is not offered again.
    form->AmountEdit()->SetValue(173.0);
    EXPECT_EQ(form->SettlementInfo()->text(), QStringLiteral("Rozliczono 123,00 PLN z 173,00 PLN (bez rozliczenia: 50,00 PLN)."));
    form->Picker = picker.Pick(second.Number);
    // With a limit in force the document's amount no longer rises: 50 of the second invoice's 246
    // is taken and the total stays at 173. The title gains the second number after a comma.
    ASSERT_TRUE(form->AddSettlement());
    EXPECT_EQ(picker.Limit, Zl("50"));
    ASSERT_EQ(picker.Offered.size(), 1);
    EXPECT_EQ(picker.Offered[0].Number, second.Number);
    EXPECT_EQ(form->TitleEdit()->text(), QStringLiteral("Zapłata za ") + first.Number + QStringLiteral(", ") + second.Number);
    EXPECT_EQ(form->AmountEdit()->AsCurrency(), Zl("173"));
    EXPECT_EQ(GridRowCount(form->SettlementView()), 2);

    // Removing a settlement changes no invoice until the save.
    ASSERT_TRUE(LocateGridRow(form->SettlementView(), 2, 0));
    ASSERT_TRUE(form->DeleteSettlement());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto rozliczenie faktury ") + second.Number + QStringLiteral(" (zapłata zostanie usunięta przy zapisie)."));
    // Puts the removed invoice back with a stated amount of 50, so the save below again has two
    // settlements that add up to 173.
    form->Picker = picker.Pick(second.Number, "50");
    ASSERT_TRUE(form->AddSettlement());
    // Adding settlements only changes the form's own list. If this step wrote payments, closing
    // the window without saving would leave an invoice marked as paid.
    EXPECT_TRUE(Store.Invoices().GetPayments(first.Id).isEmpty());

    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(Store.Invoices().PaidAmount(first.Id), Zl("123"));
    EXPECT_EQ(Store.Invoices().PaidAmount(second.Id), Zl("50"));
    // After the save the form's list must carry the payment ids from the store; without them a
    // later save could not tell which payments belong to this document.
    ASSERT_EQ(form->Settlements().size(), 2);
    EXPECT_GT(form->Settlements()[1].PaymentId, 0);

    // With settlements, a category that settles nothing keeps the group and the store refuses the save.
    form->CategoryCombo()->setCurrentIndex(2);
    EXPECT_FALSE(form->SettlementGroup()->isHidden());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Kategoria „Bank lub inna kasa” nie rozlicza faktur - usuń rozliczenia przed zapisem."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Store.Invoices().PaidAmount(second.Id), Zl("50"));
}

TEST_F(CashDocumentFormTest, ARefundTitleAnEmptyOfferAndTheTitleLimit)
{
    TInvoice invoice;
    // Issues nine invoices and keeps the last one in the variable. The first eight remain unpaid,
    // and the picker finds the overpaid one by its number.
    for (int i = 0; i < 9; ++i)
        invoice = Issued("100.00", Day(2025, 3, 1));
    TInvoiceReceivedPayment over; // 27,00 over the 123,00 due
    over.InvoiceId = invoice.Id;
    over.PaymentDate = Day(2025, 3, 2);
    over.Amount = Zl("150");
    over.Form = TPaymentForm::pfTransfer;
    Store.Invoices().RegisterPayment(over, QStringLiteral("jan"));

    // A payment out combined with the receivable category is a refund to the buyer. What can be
    // settled is then the overpaid sum, 150 - 123 = 27, and not what is still due.
    TCashDocument kw = TCashDocument::NewDocument(Desk, cdkPayment, Day(2025, 3, 6));
    kw.Category = ccReceivable;
    auto form = Editor(kw);
    TPickRecorder picker;
    form->Picker = picker.Pick(invoice.Number);
    ASSERT_TRUE(form->AddSettlement());
    EXPECT_EQ(form->TitleEdit()->text(), QStringLiteral("Zwrot - ") + invoice.Number);
    EXPECT_EQ(form->AmountEdit()->AsCurrency(), Zl("27"));

    // A purchase side with nothing open, and a contractor chosen or not.
    TCashDocument payable = TCashDocument::NewDocument(Desk, cdkPayment, Day(2025, 3, 6));
    auto empty = Editor(payable);
    empty->Picker = picker.Pick(QStringLiteral("-"));
    EXPECT_FALSE(empty->AddSettlement());
    EXPECT_EQ(empty->StatusText(), QStringLiteral("Brak faktur do rozliczenia (faktura zakupu, waluta PLN)."));

    // A title with the number already stays; a long one is cut after the number is appended.
    const TPurchaseInvoice purchase = SavedPurchase(QStringLiteral("FZ/7/2025"), "10.00", "2.30");
    empty->TitleEdit()->setText(QStringLiteral("Opłata FZ/7/2025"));
    empty->Picker = picker.Pick(QStringLiteral("FZ/7/2025"));
    ASSERT_TRUE(empty->AddSettlement());
    EXPECT_EQ(empty->TitleEdit()->text(), QStringLiteral("Opłata FZ/7/2025"));
    EXPECT_EQ(empty->PartyEdit()->text(), QStringLiteral("Dostawca sp. z o.o."));
    // The settlement is removed so that the same invoice is offered again; as long as it is in the
    // list it would be left out.
    ASSERT_TRUE(LocateGridRow(empty->SettlementView(), 1, 0));
    ASSERT_TRUE(empty->DeleteSettlement());
    empty->TitleEdit()->setText(QString(250, u'x'));
    ASSERT_TRUE(empty->AddSettlement());
    // 250 characters plus the 11 of the separator and number make 261, so the cut at 256 keeps
    // just ", FZ/7" of the addition.
    EXPECT_EQ(empty->TitleEdit()->text(), (QString(250, u'x') + QStringLiteral(", FZ/7/2025")).left(256));
    EXPECT_EQ(purchase.Number, QStringLiteral("FZ/7/2025"));
}

TEST_F(CashDocumentFormTest, ADocumentOfAClosedReportIsShownAndPrintedOnly)
{
    TCashDocument kp = Saved(Desk, cdkReceipt, Day(2025, 1, 10), "40");
    const TCashReport report = Store.NewReport(Desk.Id, Day(2025, 1, 31), QStringLiteral("jan"));
    Store.CloseReport(report.Id, QStringLiteral("jan"));
    // The document is loaded again because kp was read before the report was closed. Edit
    // permission is passed as true on purpose: the closed report alone must make the window
    // read-only.
    auto form = Editor(Store.LoadDocument(kp.Id), true);
    EXPECT_EQ(form->TitleText(), QStringLiteral("KP KP/KG/1/2025"));
    EXPECT_FALSE(form->CanEdit());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Dowód jest w zamkniętym raporcie kasowym - tylko podgląd."));
    // Being read-only is a normal state here, so the notice must not be shown as an error,
    // although Save still returns false.
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(form->AmountEdit()->isEnabled());
    EXPECT_FALSE(form->Save());
    const QStringList footer = FooterCaptions(form.get());
    EXPECT_TRUE(footer.contains(QStringLiteral("Zamknij")));
    EXPECT_FALSE(footer.contains(QStringLiteral("Zapisz")));

    // The stored document is printed, not what the editors show.
    form->AmountEdit()->SetValue(999.0);
    QList<TPrintDocument> printed;
    // PrintProc receives the finished print document in place of a printer. The lambda refers to
    // the local list, so that list must exist for as long as the form may print.
    form->PrintProc = [&](const TPrintDocument& ADocument) { printed << ADocument; };
    ASSERT_TRUE(form->PrintButton()->isEnabled());
    ASSERT_TRUE(form->PrintDocument());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Title, QStringLiteral("KP - Kasa przyjmie nr KP/KG/1/2025"));
    ASSERT_EQ(printed[0].Sections.size(), 1u);
    // Starts as false, so the check below fails both when the amount is wrong and when the section
    // has no "Kwota" pair at all.
    bool amount = false;
    for (const TPrintPair& p : printed[0].Sections[0].Pairs)
        if (p.Caption == QStringLiteral("Kwota"))
            amount = p.Value == QStringLiteral("40,00 PLN");
    EXPECT_TRUE(amount);

    // Without the edit flag: the view-only notice; without the print right nothing prints.
    auto viewer = Editor(Store.LoadDocument(kp.Id), false, CashAccess({upView}));
    EXPECT_FALSE(viewer->PrintButton()->isEnabled());
    EXPECT_FALSE(viewer->PrintDocument());
    // Dated after the report that ended on 31 January, so this document is still open and the
    // notice can come only from the missing edit flag.
    TCashDocument open = Saved(Desk, cdkReceipt, Day(2025, 2, 10), "5");
    auto readOnly = Editor(open, false);
    EXPECT_EQ(readOnly->StatusText(), QStringLiteral("Tylko podgląd dowodu - zmiany wymagają prawa „Kasa gotówkowa”."));
}

TEST_F(CashDocumentFormTest, AForeignDeskShowsTheRateAndKeepsItInTheDocument)
{
    TCashDesk euro = SavedDesk(Day(2025, 1, 1), "100", crpMonth, QStringLiteral("KE"));
    euro.CurrencyCode = QStringLiteral("EUR");
    // This second save is needed because Editor reads the desk from the store; without it the form
    // would open in the desk's first currency and hide the rate row.
    Store.SaveDesk(euro, QStringLiteral("jan"));
    TCashDocument kw = TCashDocument::NewDocument(euro, cdkPayment, Day(2025, 6, 30));
    kw.Category = ccOtherCosts;
    auto form = Editor(kw);
    EXPECT_FALSE(form->RateRow()->isHidden());
    form->AmountEdit()->SetValue(10.0);
    form->RateEdit()->SetValue(4.295);
    form->RateDateEdit()->SetDate(QDate(2025, 6, 27));
    // The surrounding spaces check that the table number is trimmed on its way into the document,
    // as the party's name is.
    form->RateTableEdit()->setText(QStringLiteral(" 123/A/NBP/2025 "));
    const TCashDocument d = form->EditedDocument();
    EXPECT_DOUBLE_EQ(d.ExchangeRate, 4.295);
    EXPECT_EQ(d.RateDate, Day(2025, 6, 27));
    EXPECT_EQ(d.RateTable, QStringLiteral("123/A/NBP/2025"));

    // On a PLN desk the stored rate fields stay as they are.
    TCashDocument pln = TCashDocument::NewDocument(Desk, cdkPayment, Day(2025, 6, 30));
    pln.ExchangeRate = 1.5;
    pln.RateTable = QStringLiteral("X");
    auto plnForm = Editor(pln);
    // The rate row is hidden on such a desk, so a value in its editor is ignored: the document
    // keeps 1.5 instead of 9.0. Otherwise saving could overwrite stored data through a field the
    // user cannot see.
    plnForm->RateEdit()->SetValue(9.0);
    EXPECT_DOUBLE_EQ(plnForm->EditedDocument().ExchangeRate, 1.5);
    EXPECT_EQ(plnForm->EditedDocument().RateTable, QStringLiteral("X"));
}

TEST_F(CashDocumentFormTest, ThePickerProposesAndChecksTheAmount)
{
    TCashOpenInvoice a;
    a.Number = QStringLiteral("FV/1/2025");
    a.CurrencyCode = QStringLiteral("PLN");
    a.Total = Zl("123");
    a.Available = Zl("100");
    TCashOpenInvoice b = a;
    b.Number = QStringLiteral("FV/2/2025");
    b.Available = Zl("30");
    // Opens on the first invoice and proposes the smaller of what is available and the limit: 40
    // out of 100 for the first, and 30 for the second, where the limit of 40 has no effect.
    TfrmCashSettlement picker(nullptr, {a, b}, Zl("40"), QStringLiteral("PLN"));
    picker.show();
    EXPECT_EQ(picker.SubtitleText(), QStringLiteral("Faktury z kwotą do rozliczenia w walucie PLN"));
    EXPECT_EQ(picker.InfoLabel()->text(), QStringLiteral("Faktur: 2. Kwota dowodu bez rozliczeń: 40,00 PLN."));
    EXPECT_EQ(picker.SelectedIndex(), 0);
    EXPECT_EQ(picker.AmountEdit()->AsCurrency(), Zl("40")) << "lowered to the limit";
    ASSERT_TRUE(LocateGridRow(picker.View(), 2, 0));
    EXPECT_EQ(picker.AmountEdit()->AsCurrency(), Zl("30"));

    TCashOpenInvoice chosen;
    Currency amount;
    struct TCase {
        const char* What;
        double Amount;
        QString Status;
    };
    // Both cases run on the second invoice, selected above with 30 available. The sum of 30.01
    // lies below the limit of 40, so the refusal can come only from the invoice itself.
    const TCase cases[] = {
        {"zero", 0, QStringLiteral("Podaj kwotę rozliczenia większą od zera.")},
        {"above what is open", 30.01, QStringLiteral("Kwota rozliczenia jest większa niż do rozliczenia faktury FV/2/2025 (30,00 PLN).")},
    };
    for (const TCase& c : cases) {
        picker.AmountEdit()->SetValue(c.Amount);
        EXPECT_FALSE(picker.Choose(chosen, amount)) << c.What;
        EXPECT_EQ(picker.StatusText(), c.Status) << c.What;
    }
    // An amount lower than the proposed 30 is accepted, since an invoice may be settled in part.
    picker.AmountEdit()->SetValue(25.0);
    ASSERT_TRUE(picker.Choose(chosen, amount));
    EXPECT_EQ(chosen.Number, QStringLiteral("FV/2/2025"));
    EXPECT_EQ(amount, Zl("25"));

    // An empty list and a zero limit: the information line drops its sentence about the amount,
    // and Choose fails for want of a selected row before looking at the amount.
    TfrmCashSettlement none(nullptr, {}, Currency(), QStringLiteral("EUR"));
    EXPECT_EQ(none.InfoLabel()->text(), QStringLiteral("Faktur: 0."));
    EXPECT_FALSE(none.Choose(chosen, amount));
    EXPECT_EQ(none.StatusText(), QStringLiteral("Zaznacz fakturę na liście."));
    // The form cannot work without a store, so its constructor throws at once with a readable
    // message instead of failing later at the first read.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] {
                  TfrmCashDocument(nullptr, nullptr, nullptr, TCompany(), Desk, TCashDocument(), CashAccess(), true);
              }),
              QStringLiteral("Okno dowodu kasowego wymaga repozytorium kasy gotówkowej."));
}

// A book for the window checks of the catalog: a desk with a KP settling an invoice, and one more invoice open.
struct TCashDocumentWindowBook {
    // The order of the members matters: C++ initialises them as declared, and Store needs the
    // connection of Db and the id in Company. Destruction runs backwards, so Store goes before the
    // database it points to.
    TInvoiceTestSignIn SignIn;
    TCashSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TCashDeskRepository Store{&Db.Connection(), Company};
    TCashDesk Desk;
    TCashDocument Document;
    TCashDocumentWindowBook()
    {
        Store.CreateSchema();
        Store.Invoices().EnsureDefaultSeries();
        Desk = TCashDesk::NewDesk(Company, Day(2025, 1, 1));
        Store.SaveDesk(Desk, QStringLiteral("jan"));
        int first = 0;
        // Net 100.00 and 20.00 give two issued invoices. The id of the first is kept for the
        // settlement, and the second stays wholly unpaid.
        for (const char* net : {"100.00", "20.00"}) {
            TInvoice inv = DraftInvoice(Company, {net});
            inv.IssueDate = inv.SaleDate = Day(2025, 3, 1);
            Store.Invoices().Save(inv, QStringLiteral("jan"));
            const int id = Store.Invoices().Issue(inv.Id, QStringLiteral("jan")).Id;
            if (first == 0)
                first = id;
        }
        Document = TCashDocument::NewDocument(Desk, cdkReceipt, Day(2025, 3, 5));
        Document.Category = ccReceivable;
        Document.Amount = Zl("50");
        Document.ContractorName = QStringLiteral("Jan Nowak");
        TCashSettlement s;
        s.InvoiceId = first;
        // Equal to the document's amount, so the KP is fully settled, while the invoice of 123,00
        // still has 73,00 open for the picker sample.
        s.Amount = Zl("50");
        Document.Settlements << s;
        Store.SaveDocument(Document, QStringLiteral("jan"));
    }
};

} // namespace

// The form holds a pointer into the book, whose local shared pointer ends with this lambda.
// Handing the book over together with the window gives the sample its own share of it. The
// document is loaded afresh, so the window shows stored data.
ARDENO_APP_WINDOW(CashDocument, [] {
    auto book = std::make_shared<TCashDocumentWindowBook>();
    return AppWindowSample(std::make_unique<TfrmCashDocument>(nullptr, &book->Store, nullptr, CashCompany(book->Company), book->Desk,
                                                              book->Store.LoadDocument(book->Document.Id), CashAccess(), true),
                           book);
});
// A new, unsaved receipt is used as the question to OpenInvoices, so the payment made by the
// stored KP counts as paid. The limit of 10 is below both open sums, which makes it the proposed
// amount.
ARDENO_APP_WINDOW(CashSettlement, [] {
    auto book = std::make_shared<TCashDocumentWindowBook>();
    TCashDocument kp = TCashDocument::NewDocument(book->Desk, cdkReceipt, Day(2025, 3, 6));
    kp.Category = ccReceivable;
    return AppWindowSample(std::make_unique<TfrmCashSettlement>(nullptr, book->Store.OpenInvoices(kp), Zl("10"), QStringLiteral("PLN")), book);
});
