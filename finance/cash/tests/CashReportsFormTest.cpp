/*
 * Checks the window that lists a desk's cash reports and the window that shows one report with its
 * lines. The tests prepare desks and documents in the store, call the form's actions and compare
 * the buttons, questions and status texts with the state of the report. Confirm, Viewer and
 * PrintProc stand in for the dialogs and the printer, and Confirm has to be set before an action
 * that asks. At the end both windows are registered as samples, each with a new book of data.
 */
#include "finance/cash/tests/CashTestSupport.h"

#include "finance/cash/uCashDeskReportsForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Data for the sample windows: one desk opening with 100, a receipt of 20 and an open report for
// March. Db stands before Company and Store because both use it while they are being built. Desk
// and Report are kept as members because the single report window takes them as arguments.
struct TCashReportBook {
    TInvoiceTestSignIn SignIn;
    TCashSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TCashDeskRepository Store{&Db.Connection(), Company};
    TCashDesk Desk;
    TCashReport Report;
    TCashReportBook()
    {
        Store.CreateSchema();
        Desk = TCashDesk::NewDesk(Company, EncodeDate(2025, 3, 1));
        Desk.OpeningBalance = Currency::FromInt(100);
        Store.SaveDesk(Desk, QStringLiteral("jan"));
        TCashDocument kp = TCashDocument::NewDocument(Desk, cdkReceipt, EncodeDate(2025, 3, 5));
        kp.Amount = Currency::FromInt(20);
        kp.Category = ccOwnTransfer;
        Store.SaveDocument(kp, QStringLiteral("jan"));
        // Made last, so that the report returned here already includes the receipt: 100 + 20 = 120
        // at the end.
        Report = Store.NewReport(Desk.Id, EncodeDate(2025, 3, 31), QStringLiteral("jan"));
    }
};

class CashReportsFormTest : public CashBookTest {
protected:
    // Here the desk comes before the access rights. With 0, or an id that is not among the
    // company's desks, the list falls back to the first desk.
    std::unique_ptr<TfrmCashReports> List(int ADeskId = 0, const TCashDeskAccess& AAccess = CashAccess())
    {
        auto form = std::make_unique<TfrmCashReports>(nullptr, &Store, CashCompany(Company), AAccess, ADeskId);
        form->show();
        return form;
    }
};

TEST_F(CashReportsFormTest, WithoutDesksNothingButRefresh)
{
    auto list = List();
    EXPECT_EQ(list->SummaryLabel()->text(), QStringLiteral("Brak kas."));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Brak kas - najpierw dodaj kasę."));
    EXPECT_TRUE(list->StatusIsError());
    // Every action needs a desk to work on, so all six buttons must be off. The button's text is
    // added to the message to tell which one failed.
    for (QPushButton* b : {list->NewReportButton(), list->ShowButton(), list->CloseReportButton(), list->ReopenButton(), list->DeleteButton(),
                           list->PrintButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
}

TEST_F(CashReportsFormTest, AReportIsMadeClosedReopenedAndDeletedFromTheList)
{
    TCashDesk desk = SavedDesk(Day(2025, 3, 1), "100");
    Saved(desk, cdkReceipt, Day(2025, 3, 5), "20");
    auto list = List(desk.Id + 99); // not a desk of the company: the first one
    EXPECT_EQ(list->DeskCombo()->currentText(), QStringLiteral("KG - Kasa główna"));
    // The desk starts on 1 March and has no report yet, so the month's end is proposed.
    EXPECT_EQ(DateEditValue(list->EndDateEdit()), Day(2025, 3, 31));
    EXPECT_EQ(list->SummaryLabel()->text(),
              QStringLiteral("Raportów: 0, zamkniętych: 0. Następny raport od 01.03.2025; stan kasy na koniec ostatniego raportu: 100,00 PLN."));

    SetDateEditValue(list->EndDateEdit(), Day(2025, 3, 15));
    EXPECT_TRUE(list->NewReport());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Utworzono raport kasowy RK/KG/1/2025 (01.03.2025 - 15.03.2025) - sprawdź dowody i zamknij raport."));
    ASSERT_EQ(list->Reports().size(), 1);
    EXPECT_EQ(list->SelectedRow(), 0);
    // The buttons follow the state of the reports: an open one can be deleted and blocks a new
    // one, a closed one can be reopened and no longer blocks.
    EXPECT_FALSE(list->NewReportButton()->isEnabled());
    EXPECT_TRUE(list->DeleteButton()->isEnabled());
    EXPECT_FALSE(list->ReopenButton()->isEnabled());

    QStringList questions;
    // Keeps each question and agrees to it. It stays in place for the reopening further down, so
    // questions.last() is always the latest one.
    list->Confirm = [&](const QString& AQuestion) {
        questions << AQuestion;
        return true;
    };
    EXPECT_TRUE(list->CloseReport());
    EXPECT_EQ(questions.last(),
              QStringLiteral("Zamknąć raport kasowy RK/KG/1/2025? Dowodów z okresu 01.03.2025 - 15.03.2025 nie będzie można zmieniać ani usuwać."));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zamknięto raport kasowy RK/KG/1/2025."));
    EXPECT_TRUE(list->Reports().first().IsClosed());
    EXPECT_TRUE(list->ReopenButton()->isEnabled());
    EXPECT_FALSE(list->DeleteButton()->isEnabled());
    EXPECT_TRUE(list->NewReportButton()->isEnabled());
    // The closed report ends on the 15th, so the next starts on the 16th and is again proposed up
    // to the month's end.
    EXPECT_EQ(DateEditValue(list->EndDateEdit()), Day(2025, 3, 31)) << "the next proposal";

    // A refusal of the store lands in the status line.
    SetDateEditValue(list->EndDateEdit(), Day(2025, 3, 10));
    EXPECT_FALSE(list->NewReport());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Raport kasowy zaczyna się 16.03.2025 - podaj koniec raportu nie wcześniejszy."));
    // Zero empties the date field. This gives a message of its own, different from the one for an
    // end that is too early.
    SetDateEditValue(list->EndDateEdit(), 0);
    EXPECT_FALSE(list->NewReport());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Podaj koniec nowego raportu."));

    EXPECT_TRUE(list->ReopenReport());
    EXPECT_EQ(questions.last(), QStringLiteral("Otworzyć ponownie raport kasowy RK/KG/1/2025? Dowody z okresu raportu znów będzie można zmieniać."));
    EXPECT_EQ(list->StatusText(), QStringLiteral("Otwarto ponownie raport kasowy RK/KG/1/2025."));
    // Deleting is possible at this point only because the report was reopened. A refused question
    // must leave it in the list.
    list->Confirm = [](const QString&) { return false; };
    EXPECT_FALSE(list->DeleteReport());
    EXPECT_EQ(list->Reports().size(), 1);
    list->Confirm = [](const QString&) { return true; };
    EXPECT_TRUE(list->DeleteReport());
    EXPECT_EQ(list->StatusText(), QStringLiteral("Usunięto raport kasowy RK/KG/1/2025."));
    EXPECT_TRUE(list->Reports().isEmpty());
}

// Enter in the grid must open the selected report through Viewer and leave the list open. Printing
// hands over a finished document, so the test can read its title without a printer.
TEST_F(CashReportsFormTest, EnterShowsTheReportAndPrintGoesToThePrintout)
{
    TCashDesk desk = SavedDesk(Day(2025, 3, 1), "100");
    Saved(desk, cdkReceipt, Day(2025, 3, 5), "20");
    const TCashReport report = Store.NewReport(desk.Id, Day(2025, 3, 31), QStringLiteral("jan"));
    auto list = List();
    int shown = 0;
    list->Viewer = [&](const TCashDesk& ADesk, const TCashReport& AReport) {
        ++shown;
        EXPECT_EQ(ADesk.Id, desk.Id);
        EXPECT_EQ(AReport.Id, report.Id);
    };
    // Selects the report first, because Enter acts on the selected row.
    ASSERT_TRUE(LocateGridRow(list->View(), report.Id, 0));
    list->View()->setFocus();
    QTest::keyClick(list->View()->Table(), Qt::Key_Return);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(list->isVisible());

    TPrintDocument printed;
    list->PrintProc = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    EXPECT_TRUE(list->PrintReport());
    EXPECT_EQ(printed.Title, QStringLiteral("Raport kasowy nr RK/KG/1/2025"));

    // A viewer with the print right only: nothing to change, still the printout.
    auto viewerList = List(0, CashAccess({upView, upPrint}));
    ASSERT_TRUE(LocateGridRow(viewerList->View(), report.Id, 0));
    EXPECT_FALSE(viewerList->CloseReportButton()->isEnabled());
    EXPECT_FALSE(viewerList->DeleteButton()->isEnabled());
    EXPECT_TRUE(viewerList->PrintButton()->isEnabled());
}

TEST_F(CashReportsFormTest, TheReportViewShowsItsLinesAndClosesTheReport)
{
    TCashDesk desk = SavedDesk(Day(2025, 3, 1), "100");
    // The payment is saved first on purpose: on the same day the view must still list the receipt
    // before it.
    Saved(desk, cdkPayment, Day(2025, 3, 5), "30");
    Saved(desk, cdkReceipt, Day(2025, 3, 5), "20");
    const TCashReport report = Store.NewReport(desk.Id, Day(2025, 3, 31), QStringLiteral("jan"));
    TfrmCashReport view(nullptr, &Store, CashCompany(Company), desk, report, CashAccess());
    view.show();
    EXPECT_EQ(view.TitleText(), QStringLiteral("Raport kasowy RK/KG/1/2025"));
    EXPECT_EQ(view.SubtitleText(), QStringLiteral("KG - Kasa główna - Firma testowa"));
    ASSERT_EQ(view.Lines().size(), 2);
    EXPECT_EQ(GetGridValue(view.View(), 0, 4).toString(), QStringLiteral("KP"));
    // The running balance after the last line: 100 + 20 = 120, then 120 - 30 = 90, the same as the
    // closing balance in the summary.
    EXPECT_EQ(GetGridValue(view.View(), 1, 9).value<Currency>(), Zl("90"));
    EXPECT_EQ(view.SummaryLabel()->text(), QStringLiteral("Raport RK/KG/1/2025 (otwarty), 01.03.2025 - 31.03.2025. Stan początkowy 100,00 PLN, "
                                                          "przychody 20,00 PLN, rozchody 30,00 PLN, stan końcowy 90,00 PLN."));
    view.Confirm = [](const QString&) { return true; };
    EXPECT_TRUE(view.CloseReport());
    // The view must take over the closed state itself. The local report object still holds the
    // state from before the closing.
    EXPECT_TRUE(view.Report().IsClosed());
    EXPECT_FALSE(view.CloseReportButton()->isEnabled());
    EXPECT_TRUE(view.ReopenButton()->isEnabled());
    EXPECT_EQ(view.StatusText(), QStringLiteral("Zamknięto raport kasowy RK/KG/1/2025."));
    TPrintDocument printed;
    view.PrintProc = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    EXPECT_TRUE(view.PrintReport());
    // The view has two lines but the printed table has three rows, so the printout carries one row
    // beyond the documents.
    EXPECT_EQ(printed.Sections.first().Rows.size(), 3);
}

} // namespace

// The book is passed on with the window because the form points to the store inside it.
ARDENO_APP_WINDOW(CashReports, [] {
    auto book = std::make_shared<TCashReportBook>();
    return AppWindowSample(std::make_unique<TfrmCashReports>(nullptr, &book->Store, CashCompany(book->Company), CashAccess(), 0), book);
});
// Builds a second book instead of sharing the one above, so closing or deleting a report in one
// sample window cannot affect the other.
ARDENO_APP_WINDOW(CashReport, [] {
    auto book = std::make_shared<TCashReportBook>();
    return AppWindowSample(
        std::make_unique<TfrmCashReport>(nullptr, &book->Store, CashCompany(book->Company), book->Desk, book->Report, CashAccess()), book);
});
