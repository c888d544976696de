/*
 * Drives the window that records payments of one purchase invoice, working on a real repository
 * over a test database. Each test saves an invoice, opens the window on its id and then acts
 * through the form's methods, buttons or keys. Results are read from the status and summary texts
 * and, where storage matters, from the repository itself. The form holds a pointer to the
 * repository, so the book with the database must outlive it.
 */
#include "finance/settlements/uPurchasePaymentsForm.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/testing/QtPrinters.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/NumberEdit.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Reads amounts from text with a decimal point, as in "50.25", so the expected values do not pass
// through a binary fraction.
Currency Zloty(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

struct TPurchasePaymentsBook {
    // The order of the members matters: the admin is signed in before the database is built, the
    // company needs the database, and Store needs both. They are destroyed in reverse.
    TSignedInAdmin SignedIn;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TPurchaseRepository Store{&Db.Connection(), Company};
    TPurchasePaymentsBook() { Store.CreateSchema(); }

    // Stores an invoice issued on 1 March 2025 and returns it as loaded back, so tests see what
    // was stored. Net and VAT are given apart and add up to the amount to pay: "100" and "23" make
    // 123. A due date of 0 means there is none.
    TPurchaseInvoice Saved(const char* ANet, const char* AVat, TDateTime ADue = EncodeDate(2025, 3, 15), const QString& ACountry = QString(),
                           const QString& ATaxId = QStringLiteral("5260250274"))
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, EncodeDate(2025, 3, 1));
        p.Number = QStringLiteral("FZ/1/2025");
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierCountry = ACountry;
        p.SupplierTaxId = ATaxId;
        p.DueDate = ADue;
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Zloty(ANet), Zloty(AVat), false)};
        // With no lines the invoice rests on the single amount set above.
        p.Lines.clear();
        Store.Save(p, QStringLiteral("jan"));
        return Store.Load(p.Id);
    }
};

class PurchasePaymentsFormTest : public ::testing::Test {
protected:
    TPurchasePaymentsBook Book;
    std::unique_ptr<TfrmPurchasePayments> Window(int AId, bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmPurchasePayments>();
        form->Initialize(&Book.Store, AId, QStringLiteral("jan"), ACanEdit);
        // Agrees to each question, so a deletion goes through without a message box waiting for a
        // user.
        form->Confirm = [](const QString&) { return true; };
        form->show();
        return form;
    }
};

TEST_F(PurchasePaymentsFormTest, WithoutADueDateTheDueButtonIsOffAndSaysWhy)
{
    auto form = Window(Book.Saved("100", "23", 0).Id);
    EXPECT_TRUE(form->InfoText().endsWith(QStringLiteral(", bez terminu płatności."))) << form->InfoText().toStdString();
    EXPECT_FALSE(form->AtDueButton()->isEnabled());
    EXPECT_EQ(form->AtDueButton()->toolTip(), QStringLiteral("Faktura nie ma terminu płatności"));
    EXPECT_TRUE(form->AtIssueButton()->isEnabled());
    EXPECT_EQ(form->AmountEdit()->AsCurrency(), Zloty("123")) << "the remaining amount is proposed";
    // The method refuses as well, not just the disabled button.
    EXPECT_FALSE(form->AddPaymentAtDue());
}

TEST_F(PurchasePaymentsFormTest, PaymentsRefundsAndOverpaymentsAreReported)
{
    auto form = Window(Book.Saved("100", "23").Id);
    // Zero in the field means "pay what remains", so the button at the issue date records the full
    // 123. After that nothing remains, both quick buttons go off and the proposed amount is zero.
    form->AmountEdit()->SetValue(0.0);
    EXPECT_TRUE(form->AddPaymentAtIssue()) << form->StatusText().toStdString();
    ASSERT_EQ(form->Payments().size(), 1);
    EXPECT_EQ(form->Payments()[0].Amount, Zloty("123")) << "an empty amount pays what remains";
    EXPECT_EQ(form->Payments()[0].PaymentDate, EncodeDate(2025, 3, 1));
    EXPECT_TRUE(form->SummaryText().endsWith(QStringLiteral("zapłacona w całości."))) << form->SummaryText().toStdString();
    EXPECT_FALSE(form->AtIssueButton()->isEnabled());
    EXPECT_FALSE(form->AtDueButton()->isEnabled());
    EXPECT_EQ(form->AmountEdit()->AsCurrency(), Currency());
    EXPECT_TRUE(form->Changed());

    // A negative amount is a refund from the supplier: 123 - 100 leaves 23 paid, so 100 of the 123
    // is open again.
    EXPECT_TRUE(form->AddPayment(EncodeDate(2025, 3, 20), Zloty("-100"), TPaymentForm::pfTransfer, QStringLiteral(" zwrot ")));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Zarejestrowano zwrot z dnia "))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->SummaryText().contains(QStringLiteral("pozostało: 100,00 PLN"))) << form->SummaryText().toStdString();

    // 23 + 150 = 173 against 123 gives 50 too much. An overpayment is still stored; it is reported
    // as a warning in the error colour.
    EXPECT_TRUE(form->AddPayment(EncodeDate(2025, 3, 21), Zloty("150"), TPaymentForm::pfCash, QString()));
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" Uwaga: suma zapłat przekracza kwotę faktury (nadpłata)."))) << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusLabel()->palette().color(QPalette::WindowText), ErrorTextColor());
    EXPECT_TRUE(form->SummaryText().contains(QStringLiteral("nadpłata: 50,00 PLN")));

    // Here zero is refused, unlike the empty field with the quick button, because AddPayment takes
    // the amount as given. The list stays at three.
    EXPECT_FALSE(form->AddPayment(EncodeDate(2025, 3, 22), Currency(), TPaymentForm::pfCash, QString()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj kwotę zapłaty (ujemna - zwrot od dostawcy)."));
    EXPECT_EQ(form->Payments().size(), 3);
    EXPECT_TRUE(form->DeleteSelected());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto zapłatę."));
    // Counted in the repository, to show that the row left the database and not just the grid.
    EXPECT_EQ(Book.Store.GetPayments(form->Invoice().Id).size(), 2);
}

TEST_F(PurchasePaymentsFormTest, TheSuppliersTaxNumberIsShownByItsCountry)
{
    struct TCase {
        QString Country;
        QString TaxId;
        QString Shown;
    };
    // No country is treated as Poland and shown as NIP. Greece uses the VAT prefix EL instead of
    // its country code GR, and a country outside the EU shows its own code before the number.
    for (const TCase& c : {TCase{QString(), QStringLiteral("5260250274"), QStringLiteral("(NIP 5260250274)")},
                           TCase{QStringLiteral("GR"), QStringLiteral("123456789"), QStringLiteral("(VAT UE EL123456789)")},
                           TCase{QStringLiteral("US"), QStringLiteral("12-3456789"), QStringLiteral("(US 12-3456789)")}}) {
        auto form = Window(Book.Saved("100", "23", EncodeDate(2025, 3, 15), c.Country, c.TaxId).Id);
        EXPECT_TRUE(form->InfoText().contains(QStringLiteral("Dostawca: Dostawca sp. z o.o. ") + c.Shown)) << form->InfoText().toStdString();
    }
}

TEST_F(PurchasePaymentsFormTest, WithoutTheRightEverythingButCloseIsOff)
{
    auto form = Window(Book.Saved("100", "23").Id, false);
    for (QWidget* w : std::initializer_list<QWidget*>{form->DateEdit(), form->AmountEdit(), form->DescriptionEdit(), form->AddButton(),
                                                      form->AtIssueButton(), form->AtDueButton(), form->DeleteButton()})
        EXPECT_FALSE(w->isEnabled());
    // The method checks the right itself, so a call that goes around the disabled controls stores
    // nothing and Changed stays false.
    EXPECT_FALSE(form->AddPayment(EncodeDate(2025, 3, 2), Zloty("1"), TPaymentForm::pfCash, QString()));
    EXPECT_FALSE(form->Changed());
    EXPECT_FALSE(form->StatusText().isEmpty());
}

TEST_F(PurchasePaymentsFormTest, ADateAndAnAmountTypedByKeysAreStoredWithTheAddButton)
{
    auto form = Window(Book.Saved("100", "23").Id);
    QApplication::setActiveWindow(form.get());
    // Moving by Tab and reading focusWidget need the window to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->DateEdit()->setFocus();
    // Selected first so that the typed date replaces the one shown instead of mixing with it; the
    // proposed amount below is handled the same way.
    form->DateEdit()->selectAll();
    QTest::keyClicks(form->DateEdit(), QStringLiteral("10.03.2025"));
    QTest::keyClick(form->DateEdit(), Qt::Key_Tab);
    // Tab must lead from the date straight to the amount; this holds the tab order in place.
    ASSERT_EQ(QApplication::focusWidget(), form->AmountEdit());
    form->AmountEdit()->selectAll();
    QTest::keyClicks(form->AmountEdit(), QStringLiteral("50,25"));
    // Moving the focus ends the editing of the amount before Space presses the button. The amount
    // is typed with a decimal comma and stored as 50.25.
    form->AddButton()->setFocus();
    QTest::keyClick(form->AddButton(), Qt::Key_Space);
    const QList<TPurchasePayment> stored = Book.Store.GetPayments(form->Invoice().Id);
    ASSERT_EQ(stored.size(), 1) << form->StatusText().toStdString();
    EXPECT_EQ(stored[0].PaymentDate, EncodeDate(2025, 3, 10));
    EXPECT_EQ(stored[0].Amount, Zloty("50.25"));
}

} // namespace

ARDENO_APP_WINDOW(PurchasePayments, [] {
    // Shared with the sample, because the form works on this book's repository for as long as it
    // is open.
    auto book = std::make_shared<TPurchasePaymentsBook>();
    auto form = std::make_unique<TfrmPurchasePayments>();
    form->Initialize(&book->Store, book->Saved("100", "23").Id, QStringLiteral("jan"), true);
    return AppWindowSample(std::move(form), book);
});
