// The payments window of one invoice and the footer window: summaries, refunds, overpayment, the
// callbacks of another module, read-only states and the footer's limits.

#include "InvoiceWindowsFixture.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmInvoiceFooter.h"
#include "invoices/windows/ufrmInvoicePayments.h"
#include "ksef/uInvoiceXml.h"
#include "platform/widgets/NumberEdit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// An issued VAT invoice of 10 March 2026 whose one 23% line of 81,30 net makes 100,00 due.
int IssuedHundred(TInvoiceWindowsBase& ABase)
{
    // The default series have to exist before FindDefaultSeries looks one up below; the id found
    // there goes onto the draft before it is saved.
    ABase.Invoices.EnsureDefaultSeries();
    ABase.Db.Connection().ExecSQL(QStringLiteral("UPDATE firma SET adres_linia1 = 'ul. Polna 1', adres_linia2 = '00-950 Warszawa'"));
    // 81,30 × 23% = 18,699, rounded to 18,70 VAT, which brings the gross to exactly 100,00. The
    // round sum keeps the paid and remaining amounts in the tests easy to follow.
    TInvoice inv = DraftInvoice(ABase.CompanyId, {"81.30"});
    inv.IssueDate = EncodeDate(2026, 3, 10);
    inv.SaleDate = inv.IssueDate;
    TInvoiceSeries fv;
    ABase.Invoices.FindDefaultSeries(TInvoiceKind::ikVat, fv);
    inv.SeriesId = fv.Id;
    ABase.Invoices.Save(inv, QStringLiteral("jan"));
    // Issue works on the id that inv holds after Save, so the draft must be stored first.
    return ABase.Invoices.Issue(inv.Id, QStringLiteral("jan")).Id;
}

// Searches the unfiltered list, so the item carries the paid amounts stored at the moment of the
// call. An unknown id gives a default item instead of a failure.
TInvoiceListItem ListItem(TInvoiceWindowsBase& ABase, int AId)
{
    for (const TInvoiceListItem& it : ABase.Invoices.List(TInvoiceListFilter()))
        if (it.Id == AId)
            return it;
    return {};
}

// Each test gets its own base with one issued invoice of 100,00 and no payments. Windows opened
// through Open share that base, so a payment booked in one window is visible to the next.
class InvoicePaymentsFormTest : public ::testing::Test {
protected:
    // Base must stay declared above Id: members are initialised in declaration order, and the
    // initialiser of Id already writes to Base.
    TInvoiceWindowsBase Base;
    int Id = IssuedHundred(Base);

    // An AId of 0 stands for the fixture's own invoice. The list item is read again on each call,
    // so a reopened window starts from the payments stored so far.
    std::unique_ptr<TfrmInvoicePayments> Open(bool ACanEdit = true, int AId = 0)
    {
        auto form = std::make_unique<TfrmInvoicePayments>(nullptr);
        // The clock is fixed before Initialize, so nothing the window reads from it while loading
        // depends on the day the tests run.
        form->Clock() = [] { return EncodeDate(2026, 3, 20); };
        form->Initialize(&Base.Invoices, ListItem(Base, AId ? AId : Id), QStringLiteral("jan"), ACanEdit);
        form->show();
        return form;
    }
};

} // namespace

TEST_F(InvoicePaymentsFormTest, SummaryProposalRefundAndOverpayment)
{
    {
        // This window is destroyed at the end of the block. The sums checked further down must
        // therefore come from the stored payment, not from what a window remembers.
        auto form = Open();
        ASSERT_TRUE(form->AddPayment(EncodeDate(2026, 3, 15), Currency::FromString(QStringLiteral("60")), TPaymentForm::pfTransfer, QString()));
    }
    auto form = Open();
    // The buyer's name ends in a full stop: no second one after it.
    EXPECT_EQ(form->InfoLabel()->text(), QStringLiteral("Nabywca: Nabywca S.A. Wystawiona: 10.03.2026, bez terminu płatności."));
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Do zapłaty: 100,00 PLN, zapłacono: 60,00 PLN, pozostało: 40,00 PLN."));
    // The proposed amount is what is still owed: 100,00 - 60,00 = 40,00.
    EXPECT_EQ(form->AmountEdit()->AsCurrency(), Currency::FromString(QStringLiteral("40")));
    EXPECT_TRUE(form->AtIssueButton()->isEnabled());

    // A negative amount is booked as a refund and gets its own status text. Paid falls from 60,00
    // to 40,00, so 60,00 remains.
    ASSERT_TRUE(form->AddPayment(EncodeDate(2026, 3, 18), Currency::FromString(QStringLiteral("-20")), TPaymentForm::pfCash, QString()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zarejestrowano zwrot z dnia 18.03.2026."));
    EXPECT_TRUE(form->SummaryLabel()->text().endsWith(QStringLiteral("pozostało: 60,00 PLN.")));

    // The issue-date shortcut with the amount at 0 books exactly what remains.
    form->AmountEdit()->SetValue(0.0);
    ASSERT_TRUE(form->AddPaymentAtIssue());
    EXPECT_TRUE(form->SummaryLabel()->text().endsWith(QStringLiteral("zapłacona w całości.")));
    // With nothing left to pay, the shortcut has no amount to book and its button goes off.
    EXPECT_FALSE(form->AtIssueButton()->isEnabled());

    // An overpayment is accepted, not refused: AddPayment returns true and paid becomes 105,00,
    // yet the status is marked as an error to carry the warning.
    ASSERT_TRUE(form->AddPayment(EncodeDate(2026, 3, 19), Currency::FromString(QStringLiteral("5")), TPaymentForm::pfCash, QString()));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral("Uwaga: suma zapłat przekracza kwotę do zapłaty (nadpłata).")));
    EXPECT_TRUE(form->SummaryLabel()->text().endsWith(QStringLiteral("nadpłata: 5,00 PLN.")));
    EXPECT_TRUE(form->Changed());
}

TEST_F(InvoicePaymentsFormTest, CallbacksRefuseOrAddToTheStatus)
{
    auto form = Open();
    // A non-empty text from PaymentCheck refuses the payment and becomes the status as it stands.
    form->PaymentCheck() = [](const TInvoiceReceivedPayment&) { return QStringLiteral("Okres VAT zamknięty."); };
    EXPECT_FALSE(form->AddPayment(EncodeDate(2026, 3, 15), Currency::FromString(QStringLiteral("10")), TPaymentForm::pfCash, QString()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Okres VAT zamknięty."));
    EXPECT_TRUE(form->Payments().isEmpty());

    // What the payment causes in another module is part of its write: a failure there takes the payment back.
    form->PaymentCheck() = nullptr;
    // The return type is spelled out because a lambda that just throws would be deduced as
    // returning void.
    form->OnPaymentsChanged() = [](int) -> QString { throw EInvoiceError(QStringLiteral("Rejestr VAT niedostępny.")); };
    EXPECT_FALSE(form->AddPayment(EncodeDate(2026, 3, 15), Currency::FromString(QStringLiteral("10")), TPaymentForm::pfCash, QString()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Rejestr VAT niedostępny."));
    // Both sides are checked after the failure: the window's own list here, the stored payments on
    // the next line.
    EXPECT_TRUE(form->Payments().isEmpty());
    EXPECT_TRUE(Base.Invoices.GetPayments(Id).isEmpty()) << "nothing stored";
    // A text returned without an exception leaves the payment in place and is appended to the
    // window's own status after a space.
    form->OnPaymentsChanged() = [](int) { return QStringLiteral("Zmieniono rozliczenie VAT."); };
    ASSERT_TRUE(form->AddPayment(EncodeDate(2026, 3, 15), Currency::FromString(QStringLiteral("10")), TPaymentForm::pfCash, QString()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zarejestrowano zapłatę z dnia 15.03.2026. Zmieniono rozliczenie VAT."));
    EXPECT_TRUE(form->DeleteButton()->isEnabled());
    // The payment just added is already selected, so no row is picked here. Deleting runs the same
    // callback, hence the same ending in the status.
    ASSERT_TRUE(form->DeleteSelected());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto zapłatę. Zmieniono rozliczenie VAT."));

    // A repository refusal comes through unchanged.
    EXPECT_FALSE(form->AddPayment(0, Currency::FromString(QStringLiteral("10")), TPaymentForm::pfCash, QString()));
    // A date of 0 means no date. The callback is still installed, but its text doesn't appear
    // because nothing was written.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj datę zapłaty."));
}

TEST_F(InvoicePaymentsFormTest, ADraftOpensReadOnly)
{
    TInvoice draft = DraftInvoice(Base.CompanyId);
    Base.Invoices.Save(draft, QStringLiteral("jan"));
    // Editing is allowed here, so the read-only state comes from the invoice being a draft and not
    // from missing rights.
    auto form = Open(true, draft.Id);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapłaty dotyczą tylko faktur wystawionych."));
    // The element type is named because the pointers are of different widget classes and no common
    // type could be deduced from them.
    for (QWidget* w : std::initializer_list<QWidget*>{form->AddButton(), form->AtIssueButton(), form->AtDueButton(), form->DeleteButton(),
                                                      form->AmountEdit()})
        EXPECT_FALSE(w->isEnabled());
    // Disabled buttons aren't the whole guard: a direct call is refused as well.
    EXPECT_FALSE(form->AddPayment(EncodeDate(2026, 3, 15), Currency::FromString(QStringLiteral("10")), TPaymentForm::pfCash, QString()));
    auto viewer = Open(false);
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Tylko podgląd - brak prawa zmian"));
}

TEST_F(InvoicePaymentsFormTest, TheListReportsNewPaidAndRemainingAmounts)
{
    auto list = std::make_unique<TfrmInvoices>(nullptr, &Base.Invoices, nullptr, Base.Owner, Base.Company(), true);
    list->LoadInvoices(Id);
    // Takes the place of the payments window: it books 60,00 through a window of its own and
    // returns true to report a change. The payment is made before the id is compared, so a wrong
    // item fails the test but doesn't stop the booking.
    list->PaymentsEditor() = [this](const TInvoiceListItem& AItem) {
        auto form = Open();
        return form->AddPayment(EncodeDate(2026, 3, 15), Currency::FromString(QStringLiteral("60")), TPaymentForm::pfCash, QString())
               && AItem.Id == Id;
    };
    ASSERT_TRUE(list->ShowPayments(list->SelectedIndex()));
    // The new amounts, 60,00 paid and 100,00 - 60,00 = 40,00 remaining, were stored after
    // LoadInvoices ran, so the list can't take them from its first load.
    EXPECT_TRUE(list->StatusText().endsWith(QStringLiteral(": zapłacono 60,00, pozostało 40,00 PLN."))) << list->StatusText().toStdString();
}

TEST(InvoiceFooterFormTest, LimitsTrimmingAndTheProgramLine)
{
    TInvoiceWindowsBase base;
    TfrmInvoiceFooter form(nullptr, &base.Invoices, base.Company(), true);
    form.show();
    EXPECT_EQ(form.GeneratedLineText(), GeneratedFooterLine());
    // One character over the limit of 3500, the smallest length that must be refused.
    form.Text1Memo()->setPlainText(QString(3501, u'x'));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Pierwszy tekst stopki ma 3501 znaków - najwyżej 3500."));
    // A refused Save leaves the stored settings untouched.
    EXPECT_TRUE(base.Invoices.FooterSettings().Text1.isEmpty());

    // Blank lines and spaces around the text are cut before storing; the spaces inside it stay, as
    // the "5 000" of the second text shows.
    form.Text1Memo()->setPlainText(QStringLiteral("\n  Dziękujemy za zakupy.  \n\n"));
    form.Text2Memo()->setPlainText(QStringLiteral("Kapitał zakładowy 5 000 zł"));
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(base.Invoices.FooterSettings().Text1, QStringLiteral("Dziękujemy za zakupy."));
    EXPECT_EQ(base.Invoices.FooterSettings().Text2, QStringLiteral("Kapitał zakładowy 5 000 zł"));

    TfrmInvoiceFooter readOnly(nullptr, &base.Invoices, base.Company(), false);
    EXPECT_FALSE(readOnly.SaveButton()->isEnabled());
    EXPECT_FALSE(readOnly.Text1Memo()->isEnabled());
    // Without the right to edit, Save itself refuses too, not just its disabled button.
    EXPECT_FALSE(readOnly.Save());
}
