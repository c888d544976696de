// The reminders window offscreen: the list of a day, checking one row and all shown rows, sending with one
// refused by the server, stopping between two messages, the payment demand of an overdue reminder, the
// rights, the keyboard.

#include "PaymentReminderBook.h"

#include "finance/settlements/uPaymentRemindersForm.h"
#include "finance/settlements/uSettlementSurplus.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The due dates in the book are laid out around this day: FV/1 is 15 days late, FV/2 14, FV/3 13
// and FV/5 12, while FV/4 has two days left.
const TDateTime FormDay = EncodeDate(2025, 3, 20);

// A company with three overdue invoices (FV/1 and FV/3 to a good address, FV/2 to one the server refuses),
// one before its due date and one without an address.
struct TReminderWindowBook {
    TReminderBook Book;
    // FV/2 carries the refused address, so a batch holding it gets both outcomes in one run.
    TFakeSmtpServer Server{{{}, {}, {QStringLiteral("zly@x.pl")}}};
    // Collects the text of each confirmation the window asks for; its size tells how often the
    // user was asked.
    QStringList Questions;

    TReminderWindowBook()
    {
        Book.Invoice("FV/1", "2025-03-01", "2025-03-05", 100, 0, "a@x.pl");
        Book.Invoice("FV/2", "2025-03-01", "2025-03-06", 200, 0, "zly@x.pl");
        Book.Invoice("FV/3", "2025-03-01", "2025-03-07", 300, 0, "c@x.pl");
        Book.Invoice("FV/4", "2025-03-01", "2025-03-22", 400, 0, "d@x.pl");
        Book.Invoice("FV/5", "2025-03-01", "2025-03-08", 500);
    }
    // Opens the window on the book as user "jan". The hooks go in before Initialize, because
    // Initialize already prepares the list: RowCount is right as soon as this returns. The form
    // keeps pointers into Book and lambdas over this object, so it must be destroyed first.
    std::unique_ptr<TfrmPaymentReminders> Window(bool AEnabled = true)
    {
        if (AEnabled)
            Book.EnableReminders();
        auto form = std::make_unique<TfrmPaymentReminders>();
        form->MailSettingsFunc() = [this] { return TReminderBook::Mail(Server.Port()); };
        form->Confirm() = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return true;
        };
        // Runs the send in place and leaves the stop flag alone, so the whole batch is finished
        // when SendChecked returns.
        form->MailRunner() = [](const std::function<void()>& ASend, bool&) { ASend(); };
        form->CurrentUser() = QStringLiteral("jan");
        form->Initialize(&Book.Invoices, Book.Company, FormDay);
        return form;
    }
    // Looks a row up by document number among the current rows, -1 when it is not there. Indexes
    // change with the range filter and with a new day, so look the row up again after either.
    int RowOf(const TfrmPaymentReminders& AForm, const char* ANumber)
    {
        for (int i = 0; i < AForm.RowCount(); ++i)
            if (AForm.RowReminder(i).Item.Number == QString::fromLatin1(ANumber))
                return i;
        return -1;
    }
};

class PaymentRemindersFormTest : public ::testing::Test {
protected:
    TReminderWindowBook W;
};

// Sends the key to the focused widget, or to the active window when nothing has focus. It returns
// void because ASSERT_TRUE needs that; a failed assertion leaves just this function, not the
// calling test.
void PrKey(int AKey)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_TRUE(target);
    QTest::keyClick(target, static_cast<Qt::Key>(AKey));
}

} // namespace

TEST_F(PaymentRemindersFormTest, SwitchedOffRemindersShowAnEmptyList)
{
    // The invoices are in the book all the same; the list is empty because the reminders are off.
    auto form = W.Window(false);
    EXPECT_FALSE(form->RemindersEnabled());
    EXPECT_EQ(form->RowCount(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przypomnienia o płatnościach są wyłączone - włącz je przyciskiem „Ustawienia”."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Przypomnienia na dzień 20.03.2025: 0."));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Beta (NIP 526-025-02-74)"));
    // Window() sets no MailSettingsEditor, and without one the mail button is hidden.
    EXPECT_FALSE(form->MailButton()->isVisibleTo(form.get())) << "no mail settings editor";
}

TEST_F(PaymentRemindersFormTest, SendsTheCheckedRemindersAndTellsWhichFailed)
{
    auto form = W.Window();
    ASSERT_EQ(form->RowCount(), 5);
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Przypomnienia na dzień 20.03.2025: 5, nie do wysłania (brak adresu e-mail): 1."));

    // A row without an address stays unchecked and says why.
    const int noAddress = W.RowOf(*form, "FV/5");
    TAppCheckList::Toggle(form->View(), noAddress);
    EXPECT_FALSE(form->IsChecked(noAddress));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przypomnienia FV/5 nie można wysłać: Brak adresu e-mail kontrahenta - nie do wysłania "
                                                 "(uzupełnij adres w kartotece kontrahenta)."));
    EXPECT_FALSE(form->SendButton()->isEnabled());
    // Nothing is checked, so the call ends before the confirmation; the single entry expected in
    // Questions further down relies on that.
    EXPECT_EQ(form->SendChecked(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz przypomnienia do wysłania (pole wyboru w pierwszej kolumnie)."));

    form->SetChecked(W.RowOf(*form, "FV/1"), true);
    form->SetChecked(W.RowOf(*form, "FV/2"), true);
    form->SetChecked(W.RowOf(*form, "FV/3"), true);
    EXPECT_TRUE(form->SendButton()->isEnabled());
    // The result counts messages that went out, not attempts: three checked, FV/2 refused, two
    // sent. The refusal in the middle does not keep FV/3 from going.
    EXPECT_EQ(form->SendChecked(), 2);
    EXPECT_EQ(W.Questions, QStringList{QStringLiteral("Wysłać zaznaczone przypomnienia (3) z adresu biuro@beta.pl? Każdy kontrahent dostanie "
                                                      "wiadomość pokazaną w podglądzie.")});
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano przypomnienia: 2 z 3. Nie wysłano: FV/2 - powód w kolumnie „Stan”."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(W.Server.Messages().size(), 2);
    // A failed attempt is recorded too: two sent and one refused make three history rows, against
    // two messages on the server.
    EXPECT_EQ(form->History().size(), 3);
    EXPECT_EQ(GridRowCount(form->HistoryView()), 3);
    // An attempt clears the check mark whatever its outcome, so FV/2 has to be checked again by
    // hand before another try.
    EXPECT_TRUE(form->CheckedRows().isEmpty());
    const int sent = W.RowOf(*form, "FV/1");
    // Column 12 holds the state text: the address after a success, the error after a failure.
    EXPECT_EQ(GetGridValue(form->View(), sent, 12).toString(), QStringLiteral("wysłano: a@x.pl"));
    EXPECT_FALSE(form->SetChecked(sent, true)) << "a sent reminder cannot be checked again";
    EXPECT_TRUE(GetGridValue(form->View(), W.RowOf(*form, "FV/2"), 12).toString().startsWith(QStringLiteral("błąd: ")));
    EXPECT_TRUE(form->SummaryLabel()->text().endsWith(QStringLiteral(", wysłane: 2.")));
}

TEST_F(PaymentRemindersFormTest, CheckAllTakesTheShownRowsAndSkipsOverpayingDebtors)
{
    // The fake source has to be in place before Window(), since the overpayment is looked up while
    // the list is prepared. It ignores the company and the day and reports 50 PLN for the debtor
    // that the book's invoices belong to, so each row gets the warning.
    SetSurplusSourceFactoryForTests([](TDbConnection*) {
        struct TSource : ISettlementSurplusSource {
            TSettlementSurpluses GetSurpluses(int, TDateTime) override
            {
                TSettlementSurplus s;
                s.Receivable = true;
                s.Counterparty = QStringLiteral("Dłużnik sp. z o.o.");
                s.TaxId = QStringLiteral("526-587-76-35");
                s.Amount = Currency::FromInt(50);
                s.CurrencyCode = QStringLiteral("PLN");
                return {s};
            }
        };
        return std::make_shared<TSource>();
    });
    auto form = W.Window();
    // Put back before the first assertion, so a failing test cannot leave the fake source to later
    // ones. The rows keep the warnings they already got.
    SetSurplusSourceFactoryForTests(nullptr);
    ASSERT_EQ(form->RowCount(), 5);
    EXPECT_EQ(form->RowReminder(0).Warning,
              QStringLiteral("Kontrahent ma nierozliczoną nadpłatę 50,00 PLN - rozlicz ją przed wysłaniem przypomnienia (okno wyciągów bankowych)."));

    // One checked by hand counts; the others with a warning are skipped.
    form->SetChecked(W.RowOf(*form, "FV/3"), true);
    form->GridSearch()->SetSearchText(QStringLiteral("FV/3"));
    int skipped = -1;
    // FV/3 is the one row left by the search and is already checked, so it counts as checked and
    // not as skipped, in spite of its warning.
    EXPECT_EQ(form->CheckAll(true, skipped), 1);
    EXPECT_EQ(skipped, 0);
    form->GridSearch()->SetSearchText(QString());
    // All five rows are shown again: FV/3 stays checked, FV/1, FV/2 and FV/4 are skipped for the
    // overpayment, and FV/5 is left out of the count of three because it has no address.
    form->CheckAllButton()->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznaczono przypomnienia do wysłania: 1. Pominięte - kontrahent z nierozliczoną nadpłatą: 3 "
                                                 "(można je zaznaczyć ręcznie)."));
    EXPECT_EQ(form->CheckedRows().size(), 1);
    // Checking by hand overrides the warning, but the question then repeats it with the number of
    // such reminders, here one.
    form->SendChecked();
    ASSERT_EQ(W.Questions.size(), 1);
    EXPECT_TRUE(W.Questions.first().endsWith(
        QStringLiteral("\n\nUwaga: w tym przypomnienia kontrahentów z nierozliczoną nadpłatą: 1 (ostrzeżenie w kolumnie „Stan”).")));
    EXPECT_EQ(form->CheckAll(false), 0);
}

TEST_F(PaymentRemindersFormTest, StopsBeforeTheNextReminderAndRefusesWithoutMail)
{
    auto form = W.Window();
    // Four of the five rows can be checked; FV/5 has no address, and without the fake source no
    // row is held back for an overpayment.
    form->CheckAll(true);
    ASSERT_EQ(form->CheckedRows().size(), 4);
    // The flag is raised after ASend, so the first message still counts and the form stops before
    // the second: one sent, one history row, and three of the four rows still checked for a later
    // run.
    form->MailRunner() = [](const std::function<void()>& ASend, bool& AStop) {
        ASend();
        AStop = true; // "Przerwij" pressed while the first message went
    };
    EXPECT_EQ(form->SendChecked(), 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano przypomnienia: 1 z 4. Wysyłkę przerwano - niewysłane (3) pozostały zaznaczone."));
    EXPECT_EQ(form->CheckedRows().size(), 3);
    EXPECT_EQ(form->History().size(), 1);

    // The settings are asked for again at each send, so a new function works on an open window.
    // Three rows are still checked here, which means the refusal comes from the empty settings and
    // not from an empty selection.
    form->MailSettingsFunc() = [] { return TMailSettings(); };
    form->MailSettingsEditor() = [] {};
    EXPECT_EQ(form->SendChecked(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Poczta firmy nie jest ustawiona - ustaw ją przyciskiem „Poczta...”."));
    EXPECT_EQ(form->History().size(), 1);
}

TEST_F(PaymentRemindersFormTest, PaymentDemandOfAnOverdueReminder)
{
    W.Book.Exec(QStringLiteral("UPDATE firma SET nazwa = 'Beta Spółka Akcyjna', adres_linia1 = 'ul. Polna 1', adres_linia2 = '00-950 Warszawa'"));
    // Window() hands Book.Company to the form, so the changed row must be read back into it;
    // otherwise the demand would carry the old name and address.
    TCompanyRepository(&W.Book.Db.Connection()).FindById(W.Book.CompanyId, W.Book.Company);
    auto form = W.Window();
    form->CreditorAccount() = [](const QString&) { return QStringLiteral("61 1090 1014 0000 0712 1981 2874"); };
    QList<TDebtLetterRequest> shown;
    // Catches the finished request instead of showing a letter window, so its fields can be
    // compared below.
    form->DebtLetterViewer() = [&shown](const TDebtLetterRequest& ARequest) { shown << ARequest; };

    const int before = W.RowOf(*form, "FV/4");
    // The button follows the focused row. FV/4 is due on 22 March, two days after FormDay, so
    // there is nothing to demand yet, and OpenDebtLetter refuses it on its own account as well.
    form->View()->FocusRecord(before);
    EXPECT_FALSE(form->DebtLetterButton()->isEnabled());
    EXPECT_FALSE(form->OpenDebtLetter(before));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wezwanie do zapłaty dotyczy należności po terminie - wybierz przypomnienie po terminie."));
    // No row at all gets a message of its own, different from the one for a row that is not
    // overdue.
    EXPECT_FALSE(form->OpenDebtLetter(-1));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz należność na liście."));

    const int overdue = W.RowOf(*form, "FV/2");
    form->View()->FocusRecord(overdue);
    EXPECT_TRUE(form->DebtLetterButton()->isEnabled());
    form->DebtLetterButton()->click();
    ASSERT_EQ(shown.size(), 1);
    const TDebtLetterRequest& q = shown.first();
    EXPECT_EQ(q.Kind, TDebtLetterKind::dlkPaymentDemand);
    EXPECT_EQ(q.Creditor.Name, QStringLiteral("Beta Spółka Akcyjna"));
    EXPECT_EQ(q.Creditor.TaxId, QStringLiteral("526-025-02-74"));
    // Taken from the second address line without its postal code: "00-950 Warszawa" gives
    // "Warszawa".
    EXPECT_EQ(q.Place, QStringLiteral("Warszawa"));
    EXPECT_EQ(q.CreditorAccount, QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    EXPECT_EQ(q.Debtor.Name, QStringLiteral("Dłużnik sp. z o.o."));
    EXPECT_EQ(q.Debtor.AddressLine1, QStringLiteral("ul. Krótka 2"));
    EXPECT_EQ(q.Debtor.AddressLine2, QStringLiteral("30-001 Kraków"));
    EXPECT_EQ(q.DocumentDate, FormDay);
    EXPECT_EQ(q.CurrentUser, QStringLiteral("jan"));
    QStringList invoices;
    for (const TDebtInvoice& i : q.Invoices)
        invoices << i.Number;
    // Sorted so that the check does not depend on the order of the request. The demand starts from
    // FV/2 but also takes in FV/4, not yet due, and FV/5, which has no address.
    invoices.sort();
    EXPECT_EQ(invoices.join(u','), QStringLiteral("FV/1,FV/2,FV/3,FV/4,FV/5")) << "every receivable of the debtor";
    EXPECT_TRUE(q.Surpluses.isEmpty());
}

TEST_F(PaymentRemindersFormTest, WithoutTheEditRightNothingIsSentNorSetUp)
{
    auto form = W.Window();
    form->SetSettingsCanEdit(false);
    EXPECT_FALSE(form->SettingsButton()->isEnabled());
    // The right is checked in the method too, not just through the disabled button.
    EXPECT_FALSE(form->EditSettings());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak prawa zmiany ustawień przypomnień o płatnościach."));

    // The user is replaced after the window was opened, so this tests the right at the time of
    // sending. The refusal shows up as a failed row, and neither the reminder table nor the server
    // gets anything.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("SETTLEMENTS:podglad")});
    form->SetChecked(W.RowOf(*form, "FV/1"), true);
    EXPECT_EQ(form->SendChecked(), 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano przypomnienia: 0 z 1. Nie wysłano: FV/1 - powód w kolumnie „Stan”."));
    EXPECT_EQ(W.Book.Count(QStringLiteral("SELECT COUNT(*) FROM windykacja_przypomnienie")), 0);
    EXPECT_TRUE(W.Server.Messages().isEmpty());
}

TEST_F(PaymentRemindersFormTest, SettingsSavedInTheDialogPrepareTheListAgain)
{
    auto form = W.Window(false);
    // Stands in for the dialog: it switches the reminders on and returns true for "saved", on
    // which the form prepares the list again.
    form->SettingsEditor() = [this] {
        W.Book.EnableReminders();
        return true;
    };
    EXPECT_TRUE(form->EditSettings());
    EXPECT_EQ(form->RowCount(), 5);
    EXPECT_TRUE(form->RemindersEnabled());

    // The range filter refills from the prepared list; the day editor prepares anew.
    form->DateFilter()->SetRange(TAppDateRange::Make(EncodeDate(2025, 3, 6), EncodeDate(2025, 3, 7)));
    EXPECT_EQ(form->RowCount(), 2);
    // The range must be opened first, or FV/1, due on 5 March, would stay hidden.
    form->DateFilter()->SetRange(TAppDateRange::All());
    // On 12 March FV/1 is exactly 7 days late; FV/2, FV/3 and FV/5 are 6, 5 and 4 days late and
    // FV/4 is not due, so none of those is listed.
    form->DayEdit()->SetDate(QDate(2025, 3, 12));
    ASSERT_EQ(form->RowCount(), 1) << "FV/1 at 7 days after its due date";
    EXPECT_EQ(form->RowReminder(0).Item.Number, QStringLiteral("FV/1"));
}

TEST_F(PaymentRemindersFormTest, KeyboardChecksARowWithSpaceAndSendsWithEnter)
{
    auto form = W.Window();
    form->show();
    QApplication::setActiveWindow(form.get());
    // Without an active window there is no dependable focus widget, and PrKey would have no sure
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->View()->Table()->setFocus();
    form->View()->FocusRecord(W.RowOf(*form, "FV/3"));
    QApplication::processEvents();
    PrKey(Qt::Key_Space);
    EXPECT_EQ(form->CheckedRows(), QList<int>{W.RowOf(*form, "FV/3")});
    // Enter in the grid sends the checked rows after the usual question, without a click on the
    // button.
    PrKey(Qt::Key_Return);
    EXPECT_EQ(W.Questions.size(), 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wysłano przypomnienia: 1 z 1."));
    ASSERT_EQ(W.Server.Messages().size(), 1);
    EXPECT_EQ(W.Server.Messages().first().Recipients, QStringList{QStringLiteral("c@x.pl")});
    form->close();
}

ARDENO_APP_WINDOW(PaymentReminders, [] {
    // The book is handed over together with the form because the form points into it and must not
    // outlive it.
    auto book = std::make_shared<TReminderWindowBook>();
    auto form = book->Window();
    form->MailSettingsEditor() = [] {};
    // Initialized a second time so that the form is set up with the mail settings editor, which
    // was assigned after Window() had run.
    form->Initialize(&book->Book.Invoices, book->Book.Company, FormDay);
    return AppWindowSample(std::unique_ptr<QWidget>(form.release()), book);
});
