/*
 * Drives the cash document list and its modal editor through their public methods, buttons and
 * keys, and checks the texts, grid cells and stored rows that follow. Each test saves its desks
 * and documents in Store first and opens the list after that, because the list shows what it read
 * when it was built or last refreshed. Callbacks such as Editor, Confirm, DesksProc and PrintProc
 * take the place of the windows the list would open, so a test can record the call and decide its
 * result. The last part registers a sample list window that has a database of its own.
 */
#include "finance/cash/tests/CashTestSupport.h"

#include "db/uAppDateText.h"

#include "finance/cash/uCashDeskDocumentForm.h"
#include "finance/cash/uCashDeskDocumentsForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// What the list handed to its editor.
struct TEditorCall {
    // Desk and Document are copies taken at the moment of the call, so later changes to the
    // caller's objects do not show here. The tests fill the struct with a braced list, so the
    // order of the members matters.
    TCashDesk Desk;
    TCashDocument Document;
    bool CanEdit = false;
};

// Adds to the shared cash fixture a way to open the list on a fixed day and a second desk in
// another currency.
class CashDocumentsFormTest : public CashBookTest {
protected:
    // Today is pinned to 15 March 2025, which makes March the month shown at first and the 15th
    // the day of the balance in the summary. With ADeskId 0 the list chooses by itself: a single
    // desk is selected, while two desks leave the selection at 0, meaning every desk. The form is
    // shown because some tests need focus and visibility.
    std::unique_ptr<TfrmCashDocuments> List(const TCashDeskAccess& AAccess = CashAccess(), int ADeskId = 0)
    {
        auto form = std::make_unique<TfrmCashDocuments>(nullptr, &Store, nullptr, CashCompany(Company), AAccess, ADeskId, Day(2025, 3, 15));
        form->show();
        return form;
    }

    // SavedDesk writes the desk first, so the currency takes a second save. It is done here,
    // before any document is put on the desk. The symbol KE keeps it apart from the default desk
    // KG.
    TCashDesk EuroDesk()
    {
        TCashDesk euro = SavedDesk(Day(2025, 1, 1), "0", crpMonth, QStringLiteral("KE"));
        euro.CurrencyCode = QStringLiteral("EUR");
        Store.SaveDesk(euro, QStringLiteral("jan"));
        return euro;
    }
};

// With no desk the add buttons are disabled, and calling the actions directly must be refused as
// well, with the reason in the status line. The counter proves that ReportsProc was not reached by
// the refused call.
TEST_F(CashDocumentsFormTest, WithoutDesksNothingCanBeAddedNorReported)
{
    auto list = List();
    EXPECT_EQ(list->TitleText(), QStringLiteral("Kasa gotówkowa - dowody KP i KW"));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Brak kas - dodaj kasę przyciskiem „Kasy”."));
    EXPECT_FALSE(list->AddReceiptButton()->isEnabled());
    EXPECT_FALSE(list->AddPaymentButton()->isEnabled());
    int reports = 0;
    list->ReportsProc = [&](int) { ++reports; };
    EXPECT_FALSE(list->ShowReports());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Najpierw dodaj kasę (przycisk „Kasy”)."));
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_FALSE(list->AddDocument(cdkReceipt));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Najpierw dodaj kasę (przycisk „Kasy”)."));
    EXPECT_EQ(reports, 0);

    // The desks register adds one: the list takes it as the only desk.
    list->DesksProc = [&] { SavedDesk(Day(2025, 1, 1), "10"); };
    // ShowDesks runs DesksProc and then reads the desks again, which is how the desk saved inside
    // the callback becomes selected and the buttons become enabled without a new form. With no
    // documents the balance is just the opening 10.
    ASSERT_TRUE(list->ShowDesks());
    EXPECT_NE(list->SelectedDeskId(), 0);
    EXPECT_TRUE(list->AddReceiptButton()->isEnabled());
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Dowodów: 0. Stan kasy na ") + DateToText(Day(2025, 3, 15)) + QStringLiteral(": 10,00 PLN."));
    ASSERT_TRUE(list->ShowReports());
    EXPECT_EQ(reports, 1);
}

// Sums are kept per currency and never added across them: PLN has 150 in and 20 out, EUR has 10
// in. The balance of a desk appears only once a single desk is selected.
TEST_F(CashDocumentsFormTest, TotalsPerCurrencyAndTheDeskBalance)
{
    const TCashDesk pln = SavedDesk(Day(2025, 1, 1), "100");
    const TCashDesk euro = EuroDesk();
    Saved(pln, cdkReceipt, Day(2025, 3, 2), "150");
    Saved(euro, cdkReceipt, Day(2025, 3, 3), "10");
    Saved(pln, cdkPayment, Day(2025, 3, 4), "20");
    Saved(pln, cdkReceipt, Day(2025, 2, 4), "1"); // outside the month

    auto list = List();
    EXPECT_EQ(list->SelectedDeskId(), 0) << "two desks: every desk";
    EXPECT_EQ(list->DeskCombo()->currentText(), QStringLiteral("Wszystkie kasy"));
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Dowodów: 3. PLN: wpływy 150,00, wypłaty 20,00; EUR: wpływy 10,00, wypłaty 0,00."));
    ASSERT_EQ(GridRowCount(list->View()), 3);
    // Rows come in date order, so row 0 is the receipt of 2 March and row 1 the euro one of 3
    // March. A receipt fills column 8 and leaves column 9 null instead of zero.
    EXPECT_EQ(GetGridValue(list->View(), 0, 2).toString(), QStringLiteral("KP"));
    EXPECT_EQ(GetGridValue(list->View(), 0, 8).value<Currency>(), Zl("150"));
    EXPECT_TRUE(GetGridValue(list->View(), 0, 9).isNull());
    EXPECT_EQ(GetGridValue(list->View(), 1, 10).toString(), QStringLiteral("EUR"));

    list->SelectDesk(pln.Id);
    // The counts and sums cover only the month shown, but the balance covers everything up to the
    // 15th: 100 + 150 - 20 + 1 = 231. The 1 is the February receipt, which has no row in the list.
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Dowodów: 2. PLN: wpływy 150,00, wypłaty 20,00. Stan kasy na ") +
                                                DateToText(Day(2025, 3, 15)) + QStringLiteral(": 231,00 PLN."));
    // Index 2 of the combo stands for payments and index 1 for receipts. Changing it reloads the
    // rows at once, with no separate refresh call.
    list->KindCombo()->setCurrentIndex(2);
    EXPECT_EQ(list->Rows().size(), 1);
    EXPECT_EQ(list->Filter().Kinds, QList<TCashDocumentKind>{cdkPayment});
    // Without the month limit the February receipt joins the one of 2 March, so the receipt filter
    // then gives two rows.
    list->Dates()->SetRange(TAppDateRange::All());
    list->KindCombo()->setCurrentIndex(1);
    EXPECT_EQ(list->Rows().size(), 2);

}

TEST_F(CashDocumentsFormTest, AddingChoosesTheDeskAndShowsTheSavedDocument)
{
    const TCashDesk main = SavedDesk(Day(2025, 1, 1), "100");
    TCashDesk spare = SavedDesk(Day(2025, 1, 1), "0", crpMonth, QStringLiteral("KX"));
    // The inactive desk still counts as a desk of the list, so the selection stays at 0, yet it is
    // left out when a desk for a new document is sought.
    spare.Active = false;
    Store.SaveDesk(spare, QStringLiteral("jan"));

    auto list = List();
    ASSERT_EQ(list->SelectedDeskId(), 0);
    QList<TEditorCall> calls;
    list->Editor = [&](const TCashDesk& ADesk, TCashDocument& ADocument, bool ACanEdit) {
        // Recorded before the fields below are changed, so calls[0].Document holds what the list
        // proposed: the category ccPayable for a payment and today's date.
        calls << TEditorCall{ADesk, ADocument, ACanEdit};
        ADocument.Amount = Zl("12.50");
        ADocument.Category = ccOwnTransfer;
        ADocument.ContractorName = QStringLiteral("Bank");
        ADocument.Date = Day(2025, 1, 20); // outside the month shown
        // The editor does the saving itself, and true tells the list that it was done. The list
        // takes the number for its status text from the document passed by reference.
        Store.SaveDocument(ADocument, QStringLiteral("jan"));
        return true;
    };
    // One active desk among two: that one.
    ASSERT_TRUE(list->AddDocument(cdkPayment)) << list->StatusText().toStdString();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Desk.Id, main.Id);
    EXPECT_TRUE(calls[0].CanEdit);
    EXPECT_EQ(calls[0].Document.Kind, cdkPayment);
    EXPECT_EQ(calls[0].Document.Category, ccPayable);
    EXPECT_EQ(calls[0].Document.Date, Day(2025, 3, 15));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano dowód KW KW/KG/1/2025."));
    // The document was dated 20 January while March was shown. The list drops the date limit,
    // since otherwise the new row could not be found and selected.
    EXPECT_TRUE(list->Dates()->Range().IsAll()) << "widened to show the document";
    ASSERT_GE(list->SelectedRow(), 0);
    EXPECT_EQ(list->Rows()[list->SelectedRow()].Number, QStringLiteral("KW/KG/1/2025"));

    // The inactive desk chosen: refused with its name.
    list->SelectDesk(spare.Id);
    EXPECT_FALSE(list->AddDocument(cdkReceipt));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Kasa KX - Kasa główna jest nieaktywna - nie można dodawać do niej dowodów."));

    // Two active desks and every desk shown: the user must choose.
    list->DesksProc = [&] {
        spare.Active = true;
        Store.SaveDesk(spare, QStringLiteral("jan"));
    };
    // Goes back to every desk first. The spare desk was selected above, and a selected desk would
    // be used without asking.
    list->SelectDesk(0);
    ASSERT_TRUE(list->ShowDesks());
    EXPECT_EQ(list->SelectedDeskId(), 0);
    EXPECT_FALSE(list->AddDocument(cdkReceipt));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Wybierz kasę na liście „Kasa:”."));
    // Still the one call from the first add: both refusals came before the editor was opened.
    EXPECT_EQ(calls.size(), 1);

    // An editor that did not save: nothing said, False.
    list->SelectDesk(spare.Id);
    // The spare desk is active by now, so this add does reach the editor, and the False comes from
    // the editor's own result.
    list->Editor = [](const TCashDesk&, TCashDocument&, bool) { return false; };
    EXPECT_FALSE(list->AddDocument(cdkReceipt));
}

TEST_F(CashDocumentsFormTest, DeletingAReceiptTakesItsInvoicePaymentsAlong)
{
    const TCashDesk desk = SavedDesk(Day(2025, 1, 1), "100");
    Saved(desk, cdkReceipt, Day(2025, 3, 1), "1");
    Saved(desk, cdkReceipt, Day(2025, 3, 1), "1");
    const TInvoice first = Issued("100.00", Day(2025, 3, 1));
    const TInvoice second = Issued("10.00", Day(2025, 3, 1));
    TCashDocument kp = Doc(desk, cdkReceipt, Day(2025, 3, 5), "135.30", ccReceivable);
    // The two settlements, 123 and 12.30, add up to the document's 135.30. The two small receipts
    // saved before it make this one number 3.
    kp.Settlements << Settles(cskSale, first.Id, "123") << Settles(cskSale, second.Id, "12.30");
    Store.SaveDocument(kp, QStringLiteral("jan"));
    ASSERT_EQ(kp.Number, QStringLiteral("KP/KG/3/2025"));

    auto list = List();
    // Moves the grid's selection to the document. The delete action works on the selected row, so
    // this has to come first.
    ASSERT_TRUE(LocateGridRow(list->View(), kp.Id, 0));
    EXPECT_EQ(GetGridValue(list->View(), list->SelectedRow(), 11).toString(), first.Number + QStringLiteral(", ") + second.Number);
    QString asked;
    list->Confirm = [&](const QString& AQuestion) {
        asked = AQuestion;
        return false;
    };
    EXPECT_FALSE(list->DeleteDocument());
    EXPECT_EQ(asked, Format(QStringLiteral("Usunąć dowód KP KP/KG/3/2025? Usunięte zostaną też zapłaty faktur: %s, %s."), first.Number, second.Number));
    // A declined question must leave the payment as it was, so the invoice still counts 123 as
    // paid.
    EXPECT_EQ(Store.Invoices().PaidAmount(first.Id), Zl("123"));

    list->Confirm = [](const QString&) { return true; };
    ASSERT_TRUE(list->DeleteDocument()) << list->StatusText().toStdString();
    EXPECT_EQ(list->StatusText(), QStringLiteral("Usunięto dowód KP KP/KG/3/2025."));
    // Saving the receipt had created a payment for each settled invoice, and deleting it has to
    // remove both. Only the two small receipts remain in the list.
    EXPECT_TRUE(Store.Invoices().GetPayments(first.Id).isEmpty());
    EXPECT_TRUE(Store.Invoices().GetPayments(second.Id).isEmpty());
    EXPECT_EQ(list->Rows().size(), 2);

    // A stale row: the store's conflict shows and the list stays.
    ASSERT_TRUE(LocateGridRow(list->View(), list->Rows()[0].Id, 0));
    TCashDocument changed = Store.LoadDocument(list->Rows()[0].Id);
    changed.Title = QStringLiteral("zmiana z innego stanowiska");
    // Saved straight through the store, so the list still holds the row as it read it before. The
    // delete must notice that the stored document is newer and leave it alone.
    Store.SaveDocument(changed, QStringLiteral("ola"));
    EXPECT_FALSE(list->DeleteDocument());
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_EQ(list->Rows().size(), 2);
}

TEST_F(CashDocumentsFormTest, AViewerOpensReadOnlyAndPrintsAndAClosedReportKeepsItsDocuments)
{
    const TCashDesk desk = SavedDesk(Day(2025, 1, 1), "100");
    const TCashDocument january = Saved(desk, cdkReceipt, Day(2025, 1, 10), "40");
    const TCashDocument march = Saved(desk, cdkPayment, Day(2025, 3, 10), "5");
    // The report runs from the desk's first day to 31 January, so closing it locks the January
    // receipt and leaves the March payment free.
    const TCashReport report = Store.NewReport(desk.Id, Day(2025, 1, 31), QStringLiteral("jan"));
    Store.CloseReport(report.Id, QStringLiteral("jan"));

    auto list = List(CashAccess({upView, upPrint}));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Tylko podgląd - zmiany wymagają prawa „Kasa gotówkowa”."));
    EXPECT_FALSE(list->AddReceiptButton()->isEnabled());
    EXPECT_FALSE(list->AddPaymentButton()->isEnabled());
    ASSERT_TRUE(LocateGridRow(list->View(), march.Id, 0));
    EXPECT_FALSE(list->DeleteButton()->isEnabled());
    EXPECT_TRUE(list->PrintButton()->isEnabled());
    QList<TEditorCall> calls;
    list->Editor = [&](const TCashDesk& ADesk, TCashDocument& ADocument, bool ACanEdit) {
        calls << TEditorCall{ADesk, ADocument, ACanEdit};
        return true;
    };
    EXPECT_FALSE(list->EditDocument()) << "read-only: nothing saved";
    ASSERT_EQ(calls.size(), 1);
    EXPECT_FALSE(calls[0].CanEdit);
    QList<TPrintDocument> printed;
    list->PrintProc = [&](const TPrintDocument& ADocument) { printed << ADocument; };
    ASSERT_TRUE(list->PrintDocument());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Title, QStringLiteral("KW - Kasa wypłaci nr KW/KG/1/2025"));
    for (const TPrintPair& p : printed[0].Sections[0].Pairs)
        EXPECT_NE(p.Caption, QStringLiteral("Pracownik"));

    // With every right: a document of the closed report is kept, and Enter opens it read-only.
    auto full = List();
    full->Dates()->SetRange(TAppDateRange::All());
    ASSERT_TRUE(LocateGridRow(full->View(), january.Id, 0));
    EXPECT_EQ(GetGridValue(full->View(), full->SelectedRow(), 12).toString(), QStringLiteral("zamknięty"));
    EXPECT_FALSE(full->DeleteButton()->isEnabled());
    EXPECT_FALSE(full->DeleteDocument()) << "the button is disabled, the action refuses too";
    // The copied callback still writes to the same calls list, which is why the next call is
    // expected to be the second one.
    full->Editor = list->Editor;
    full->View()->setFocus();
    // The key goes to the inner table of the grid. If the grid let Enter through, the form could
    // act on it with one of its buttons, hence the visibility check below.
    QTest::keyClick(full->View()->Table(), Qt::Key_Return);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].Document.Id, january.Id);
    EXPECT_FALSE(calls[1].CanEdit);
    EXPECT_TRUE(full->isVisible()) << "Enter opened the document, not a footer button";
    ASSERT_TRUE(LocateGridRow(full->View(), march.Id, 0));
    EXPECT_TRUE(full->DeleteButton()->isEnabled());
    EXPECT_FALSE(full->EditDocumentButton()->isHidden());
    // The second argument is the store. A null one must stop the constructor with a readable
    // message instead of failing later at the first read.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmCashDocuments(nullptr, nullptr, nullptr, TCompany(), CashAccess()); }),
              QStringLiteral("Lista dowodów kasowych wymaga repozytorium kasy gotówkowej."));
}

// Where the keys go: the focused control of the active (modal) window.
QWidget* CashKeyTarget()
{
    // An open popup receives the keyboard ahead of the focused control, so it is asked for first.
    // The modal window is the last resort, and the result is null when none of the three exists.
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeModalWidget();
}

// The target is looked up again for each key, because the key before may have moved the focus. A
// failed ASSERT_TRUE leaves only this helper, and the calling test goes on.
void CashKey(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QWidget* target = CashKeyTarget();
    ASSERT_TRUE(target);
    QTest::keyClick(target, static_cast<Qt::Key>(AKey), AModifiers);
}

// The whole text goes to the one control that had the focus at the start. The text is read as
// Latin-1, so Polish letters outside that set cannot be typed this way.
void CashType(const char* AText)
{
    QWidget* target = CashKeyTarget();
    ASSERT_TRUE(target);
    QTest::keyClicks(target, QString::fromLatin1(AText));
}

// The space key at the end opens the editor and returns only after it has closed. The typing is
// therefore queued beforehand and runs inside the editor's own event loop. Problems are collected
// as text and checked once the editor is gone.
TEST_F(CashDocumentsFormTest, AReceiptIsAddedByKeysOnly)
{
    const TCashDesk desk = SavedDesk(Day(2025, 1, 1), "100");
    auto list = List();
    list->activateWindow();
    QApplication::setActiveWindow(list.get());
    list->AddReceiptButton()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), list->AddReceiptButton());

    QString editorTitle, category, failure;
    // The editor opens modally: its keys are typed once it is up; a guard closes it should they miss.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<TfrmCashDocument*>(QApplication::activeModalWidget());
        if (!editor) {
            failure = QStringLiteral("no modal editor");
            return;
        }
        // The pointer turns null when the editor is destroyed, so the timer, which may fire long
        // after a normal close, then does nothing.
        QPointer<TfrmCashDocument> guard(editor);
        QTimer::singleShot(5000, [guard] {
            if (guard)
                guard->reject();
        });
        QApplication::setActiveWindow(editor);
        // Focus is only reported for the active window, so the checks and keys below would miss
        // without this wait.
        if (!QTest::qWaitForWindowActive(editor))
            failure += QStringLiteral("the editor is not active ");
        editorTitle = editor->TitleText();
        if (QApplication::focusWidget() != editor->DateEdit())
            failure += QStringLiteral("the date is not focused first ");
        // Selects the proposed date, so that the typed one replaces it instead of being inserted
        // into it. The amount is treated in the same way.
        CashKey(Qt::Key_A, Qt::ControlModifier);
        CashType("20.03.2025");
        CashKey(Qt::Key_Tab);
        if (QApplication::focusWidget() != editor->AmountEdit())
            failure += QStringLiteral("Tab does not reach the amount ");
        CashKey(Qt::Key_A, Qt::ControlModifier);
        CashType("120,50");
        CashKey(Qt::Key_Tab);
        if (QApplication::focusWidget() != editor->CategoryCombo())
            failure += QStringLiteral("Tab does not reach the category ");
        // Two steps down from the preset category lead to "Bank lub inna kasa", which is stored as
        // ccOwnTransfer.
        CashKey(Qt::Key_Down);
        CashKey(Qt::Key_Down);
        category = editor->CategoryCombo()->currentText();
        // Two Tabs, because one more control takes the focus between the category and the payer.
        CashKey(Qt::Key_Tab);
        CashKey(Qt::Key_Tab);
        if (QApplication::focusWidget() != editor->PartyEdit())
            failure += QStringLiteral("Tab does not reach the payer");
        CashType("Bank");
        // Enter in the payer field accepts the editor, which saves the document and ends the modal
        // loop.
        CashKey(Qt::Key_Return);
    });
    CashKey(Qt::Key_Space);

    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(editorTitle, QStringLiteral("Nowy dowód KP - kasa przyjmie"));
    EXPECT_EQ(category, QStringLiteral("Bank lub inna kasa"));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano dowód KP KP/KG/1/2025."));
    // Read back from the store and not from the list, so the typed texts are checked as stored
    // values: "120,50" has become 120.50.
    const TCashDocuments stored = Store.GetDocuments(TCashDocumentFilter::Create(desk.Id, 0, 0), false);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Date, Day(2025, 3, 20));
    EXPECT_EQ(stored[0].Amount, Zl("120.50"));
    EXPECT_EQ(stored[0].Category, ccOwnTransfer);
    EXPECT_EQ(stored[0].ContractorName, QStringLiteral("Bank"));
}

// A book of its own for the catalog's checks: two desks and documents in two currencies.
struct TCashDocumentsWindowBook {
    // Members are built in this order and destroyed in reverse. Db must stand before Company and
    // Store, which use it while they are initialised, and so it also outlives the store's pointer
    // to its connection.
    TInvoiceTestSignIn SignIn;
    TCashSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TCashDeskRepository Store{&Db.Connection(), Company};
    TCashDocumentsWindowBook()
    {
        // The tables must exist before the first save, and the desk must be saved before a
        // document is made for it.
        Store.CreateSchema();
        TCashDesk d = TCashDesk::NewDesk(Company, Day(2025, 1, 1));
        Store.SaveDesk(d, QStringLiteral("jan"));
        TCashDocument kp = TCashDocument::NewDocument(d, cdkReceipt, Day(2025, 3, 2));
        kp.Amount = Zl("150");
        kp.Category = ccOwnTransfer;
        kp.ContractorName = QStringLiteral("Bank");
        kp.Title = QStringLiteral("Pobranie z banku");
        Store.SaveDocument(kp, QStringLiteral("jan"));
    }
};

} // namespace

// The form keeps a plain pointer to the book's store. The book is therefore handed over together
// with the window, since the local shared pointer ends when this function returns.
ARDENO_APP_WINDOW(CashDocuments, [] {
    auto book = std::make_shared<TCashDocumentsWindowBook>();
    return AppWindowSample(
        std::make_unique<TfrmCashDocuments>(nullptr, &book->Store, nullptr, CashCompany(book->Company), CashAccess(), 0, Day(2025, 3, 15)), book);
});
