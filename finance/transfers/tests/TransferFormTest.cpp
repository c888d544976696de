/*
 * Checks the window for editing a transfer and the one for picking its recipient, mostly by
 * setting fields and reading back labels, colours and stored rows. A test book supplies the
 * database, the service and ready transfers; the editor gets a pointer to that service and saves
 * through it. Other tests cover reading typed amounts and turning contractors into recipients. At
 * the end both windows are registered with sample data for the window catalogue.
 */
#include "finance/transfers/tests/TransferWindowsSupport.h"

#include "finance/transfers/uTransferForm.h"
#include "finance/transfers/uTransferRecipientSelectForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class TransferFormTest : public ::testing::Test {
protected:
    // The editors keep a pointer to Book.Service. As a fixture member the book outlives the forms,
    // which are local to each test.
    TTransferWindowBook Book;
    // Opens an editor on ATransfer. Without a picker function the button for choosing a recipient
    // stays hidden.
    std::unique_ptr<TfrmTransfer> Editor(const TTransfer& ATransfer, bool AReadOnly = false, TTransferSelectRecipientFunc APicker = {})
    {
        auto form = std::make_unique<TfrmTransfer>();
        form->Initialize(&Book.Service, ATransfer, AReadOnly, APicker);
        form->show();
        return form;
    }
};

TEST(TransferAmountTest, TypedAmountsAreReadAndRoundedOnTheirDigits)
{
    struct TCase {
        QString Text;
        bool Ok;
        const char* Value;
    };
    // Exact halves go to the even cent: 0,125 gives 0.12 and 0,375 gives 0.38, while 0,1251 is
    // past the half and gives 0.13. The digits are used because a double would go wrong: 0.545 is
    // stored slightly too high and would give 0.55, and 1.015 slightly too low and would give
    // 1.01. A dot and a comma in one text are refused, as is an amount as large as the last one.
    const TCase cases[] = {
        {QStringLiteral("1 234,56"), true, "1234.56"},
        {QStringLiteral("1\u00A0234,56"), true, "1234.56"},
        {QStringLiteral("1234.56"), true, "1234.56"},
        {QStringLiteral("0,125"), true, "0.12"},
        {QStringLiteral("0,375"), true, "0.38"},
        {QStringLiteral("0,545"), true, "0.54"},
        {QStringLiteral("1,015"), true, "1.02"},
        {QStringLiteral("0,1251"), true, "0.13"},
        {QStringLiteral("-5,5"), true, "-5.50"},
        {QStringLiteral("1.234,56"), false, "0"},
        {QString(), false, "0"},
        {QStringLiteral("abc"), false, "0"},
        {QStringLiteral("10000000000000"), false, "0"},
    };
    for (const TCase& c : cases) {
        // Starts at 7 to show that a failed read sets the value to 0 and does not leave the old
        // one.
        Currency value = Currency::FromInt(7);
        EXPECT_EQ(TfrmTransfer::TryParseAmount(c.Text, value), c.Ok) << c.Text.toStdString();
        EXPECT_EQ(value, Currency::FromString(QString::fromLatin1(c.Value))) << c.Text.toStdString();
    }
}

TEST_F(TransferFormTest, AnUnreadableAmountIsRefusedOnSaveAndNothingIsStored)
{
    // The draft itself has a valid amount. A save that fell back on it after unreadable text would
    // pay a sum the user no longer sees.
    auto form = Editor(Book.Draft("100"));
    for (const QString& text : {QStringLiteral("abc"), QString(), QStringLiteral("1.234,56")}) {
        form->AmountEdit()->setText(text);
        EXPECT_FALSE(form->Save());
        EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj kwotę przelewu, np. 1234,56."));
        EXPECT_TRUE(form->StatusIsError());
    }
    TTransferFilter all;
    all.CompanyId = Book.Company;
    // The draft was never stored, so any row found here would come from a refused save.
    EXPECT_TRUE(Book.Repo.GetTransfers(all).empty());
}

TEST_F(TransferFormTest, AnExportedTransferOpensAsAViewAndAnApprovedOneCanBeEdited)
{
    const TTransfer exported = Book.Stored("100", TTransferStatus::tsExported);
    // Read-only was not asked for; the exported state alone turns the editor into a view.
    auto view = Editor(exported);
    EXPECT_TRUE(view->ReadOnly());
    EXPECT_EQ(view->StatusText(), QStringLiteral("Przelew w stanie \"wyeksportowany\" - tylko podgląd."));
    EXPECT_FALSE(view->StatusIsError());
    EXPECT_EQ(view->SubtitleText(), QStringLiteral("Przelew nr %1 - wyeksportowany").arg(exported.Id));
    for (QWidget* w : std::initializer_list<QWidget*>{view->KindCombo(), view->AccountCombo(), view->AmountEdit(), view->RecipientNameEdit(),
                                                      view->RecipientAccountEdit(), view->TitleEdit(), view->NotesEdit(), view->SaveButton(),
                                                      view->CheckWhiteListButton()})
        EXPECT_FALSE(w->isEnabled());
    // Save must refuse by itself too, since it can be called without the disabled button.
    EXPECT_FALSE(view->Save());

    const TTransfer approved = Book.Stored("100", TTransferStatus::tsApproved);
    auto editor = Editor(approved);
    EXPECT_FALSE(editor->ReadOnly());
    EXPECT_TRUE(editor->SaveButton()->isEnabled());
    editor->TitleEdit()->setText(QStringLiteral("Zmieniony"));
    EXPECT_TRUE(editor->Save()) << editor->StatusText().toStdString();
    TTransfer stored;
    // Read back from the repository, because the form's own copy would not prove that the change
    // was stored.
    ASSERT_TRUE(Book.Repo.FindTransfer(approved.Id, stored));
    EXPECT_EQ(stored.Title, QStringLiteral("Zmieniony"));
}

TEST_F(TransferFormTest, TheWhiteListLabelFollowsTheAmountAndTheCheckedAccount)
{
    Book.WriteTodaysStore();
    auto form = Editor(Book.Draft("15000"));
    // Exactly 15 000 is still within the limit; one grosz more, as set below, brings up the
    // warning.
    EXPECT_EQ(form->WhiteListText(), QStringLiteral("Nie dotyczy - przelew do 15 000 zł lub podatkowy."));
    form->AmountEdit()->setText(QStringLiteral("15 000,01"));
    const QString warning = QStringLiteral("Kwota powyżej 15 000 zł - sprawdź rachunek odbiorcy na białej liście w dniu zlecenia.");
    EXPECT_EQ(form->WhiteListText(), warning);
    EXPECT_EQ(LabelColour(form->WhiteListLabel()), WarningTextColor());

    EXPECT_TRUE(form->CheckWhiteList()) << form->StatusText().toStdString();
    const QString listed = form->WhiteListText();
    // Only the start, up to the date, is compared with fixed text. The whole label is kept in
    // listed for the comparison further down.
    EXPECT_TRUE(listed.startsWith(QStringLiteral("Rachunek na wykazie (2026-03-05, "))) << listed.toStdString();
    EXPECT_EQ(LabelColour(form->WhiteListLabel()), SuccessTextColor());
    // The result belongs to the account that was checked. Another number brings the warning back,
    // and returning to the checked one restores the result without a new check, even when it is
    // typed with blanks.
    form->RecipientAccountEdit()->setText(kWindowOtherNrb);
    EXPECT_EQ(form->WhiteListText(), warning) << "another account is not the one checked";
    form->RecipientAccountEdit()->setText(FormatNrb(kWindowListedNrb));
    EXPECT_EQ(form->WhiteListText(), listed) << "back to the checked account";

    // The enum value is used as the combo index, so the items must stay in the order of
    // TTransferKind. The amount is still 15 000,01, so it is the tax kind that makes the check not
    // applicable.
    form->KindCombo()->setCurrentIndex(static_cast<int>(TTransferKind::tkTax));
    EXPECT_EQ(form->WhiteListText(), QStringLiteral("Nie dotyczy - przelew do 15 000 zł lub podatkowy."));
    EXPECT_FALSE(form->WhiteListGroup()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->TaxGroup()->isVisibleTo(form.get()));
}

TEST_F(TransferFormTest, TheBankTitleCountsItsLengthAgainstTheLimit)
{
    auto form = Editor(Book.Draft("100"));
    // QLineEdit cuts text to its maximum length, so the limit is raised to let 141 characters in
    // and reach the form's own check.
    form->TitleEdit()->setMaxLength(200);
    const QString title(141, u'x');
    form->TitleEdit()->setText(title);
    EXPECT_EQ(form->FullTitleText(), QStringLiteral("Tytuł dla banku (141/140): ") + title);
    EXPECT_EQ(LabelColour(form->FullTitleLabel()), ErrorTextColor());
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    // 140 is the last length allowed, so the colour returns to normal.
    form->TitleEdit()->setText(QString(140, u'x'));
    EXPECT_EQ(LabelColour(form->FullTitleLabel()), NormalTextColor());
    form->TitleEdit()->clear();
    EXPECT_EQ(form->FullTitleText(), QStringLiteral("Tytuł dla banku (0/140): -"));
}

TEST_F(TransferFormTest, AnInactiveOwnAccountIsListedOnlyForTheTransferThatUsesIt)
{
    const TTransfer stored = Book.Stored("100");
    // Deactivated after the stored transfer has used it, which is the case the combo box has to
    // handle.
    Book.Account.Active = false;
    Book.Repo.SaveAccount(Book.Account);
    TCompanyBankAccount second;
    NewCompanyAccount(second, Book.Company);
    second.Name = QStringLiteral("Drugi");
    second.AccountNumber = QStringLiteral("27114020040000300201355387");
    Book.Repo.SaveAccount(second);

    auto existing = Editor(stored);
    // The inactive account in use and the active second one. Without the first, opening the old
    // transfer would lose its account.
    ASSERT_EQ(existing->AccountCombo()->count(), 2);
    EXPECT_EQ(existing->AccountCombo()->currentText(), Book.Account.DisplayText() + QStringLiteral(" - nieaktywny"));

    // With both ids at 0 the copy counts as a new transfer that uses no account yet, so the
    // inactive one is not offered.
    TTransfer fresh = stored;
    fresh.Id = 0;
    fresh.CompanyAccountId = 0;
    auto created = Editor(fresh);
    ASSERT_EQ(created->AccountCombo()->count(), 1);
    EXPECT_EQ(created->AccountCombo()->currentIndex(), 0) << "a new transfer gets the first listed account";
}

TEST_F(TransferFormTest, ThePickedRecipientFillsTheRecipientFields)
{
    TTransferRecipient r;
    r.ContractorId = 7;
    r.Name = QStringLiteral("Żółw sp. z o.o.");
    r.Address1 = QStringLiteral("ul. Długa 1");
    r.Address2 = QStringLiteral("00-001 Warszawa");
    // The hyphens here and the PL prefix below are dropped by the form: the NIP field shows bare
    // digits and the account field grouped ones.
    r.Nip = QStringLiteral("526-104-08-28");
    r.AccountNumber = QStringLiteral("PL10 1050 0099 7603 1234 5678 9123");
    // Stands in for the picker window: it fills the recipient and returns true for "chosen".
    auto form = Editor(Book.Draft("100"), false, [&](TTransferRecipient& ARecipient) {
        ARecipient = r;
        return true;
    });
    EXPECT_TRUE(form->SelectRecipientButton()->isVisibleTo(form.get()));
    EXPECT_TRUE(form->SelectRecipient());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybrano odbiorcę: Żółw sp. z o.o."));
    EXPECT_EQ(form->NipEdit()->text(), kWindowListedNip);
    EXPECT_EQ(form->RecipientAccountEdit()->text(), FormatNrb(kWindowListedNrb));
    // The contractor id has no field checked here, so it is read from the transfer the form
    // builds.
    EXPECT_EQ(form->GetTransfer().ContractorId, 7);
    auto plain = Editor(Book.Draft("100"));
    EXPECT_FALSE(plain->SelectRecipientButton()->isVisibleTo(plain.get()));
}

TEST_F(TransferFormTest, TheInvoicesOfAMultiInvoiceTransferAreListed)
{
    // The two invoices, 100 and 200, add up to the transfer's 300.
    TTransfer t = Book.Draft("300");
    t.CollectiveId = QStringLiteral("ZB-1");
    t.Documents = {NewTransferDocument(1, QStringLiteral("FV/1"), QStringLiteral("KSEF-1"), Currency::FromInt(100), Currency()),
                   NewTransferDocument(2, QStringLiteral("FV/2"), QString(), Currency::FromInt(200), Currency())};
    auto form = Editor(t);
    EXPECT_EQ(form->DocumentsText(), QStringLiteral("Identyfikator zbiorczy KSeF ZB-1 - Faktury (2): FV/1, FV/2"));
    // One line per invoice. The KSeF part is left out for the second, which has no such number.
    EXPECT_EQ(form->DocumentsLabel()->toolTip(), QStringLiteral("FV/1: 100,00 PLN (KSeF KSEF-1)\r\nFV/2: 200,00 PLN"));
    auto single = Editor(Book.Draft("300"));
    EXPECT_TRUE(single->DocumentsText().isEmpty());
}

TEST_F(TransferFormTest, AmountRecipientAccountAndTitleTypedByKeysAreSavedWithEnter)
{
    TTransfer t = Book.Service.NewTransfer(Book.Company);
    auto form = std::make_unique<TfrmTransfer>();
    form->Initialize(&Book.Service, t, false, {});
    form->show();
    // The fields take focus and typed keys properly only in an active window, so the test waits
    // for that before typing.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->AmountEdit()->setFocus();
    QTest::keyClicks(form->AmountEdit(), QStringLiteral("1 234,56"));
    form->RecipientNameEdit()->setFocus();
    QTest::keyClicks(form->RecipientNameEdit(), QStringLiteral("Hurtownia Alfa"));
    form->RecipientAccountEdit()->setFocus();
    QTest::keyClicks(form->RecipientAccountEdit(), kWindowListedNrb);
    form->TitleEdit()->setFocus();
    QTest::keyClicks(form->TitleEdit(), QStringLiteral("Faktura FV/7"));
    // Return in the last field has to save and close the window, without a click on the button.
    QTest::keyClick(form->TitleEdit(), Qt::Key_Return);
    EXPECT_EQ(form->result(), QDialog::Accepted) << form->StatusText().toStdString();
    // An Id other than 0 shows that the new transfer was stored and that the form took over its
    // number.
    ASSERT_NE(form->Transfer().Id, 0);
    TTransfer stored;
    ASSERT_TRUE(Book.Repo.FindTransfer(form->Transfer().Id, stored));
    EXPECT_EQ(stored.Amount, Currency::FromString(QStringLiteral("1234.56")));
    EXPECT_EQ(stored.RecipientAccount, kWindowListedNrb);
    EXPECT_EQ(stored.Title, QStringLiteral("Faktura FV/7"));
}

TEST(TransferRecipientsTest, ActiveContractorsGiveTheirDomesticPlnAccountsDefaultFirst)
{
    auto account = [](const char* ANumber, const char* ACurrency, bool ADefault) {
        TContractorBankAccount a;
        a.AccountNumber = QString::fromLatin1(ANumber);
        a.Currency = QString::fromLatin1(ACurrency);
        a.IsDefault = ADefault;
        return a;
    };
    TContractor turtle;
    turtle.Id = 1;
    turtle.Name = QStringLiteral("Żółw sp. z o.o.");
    turtle.IsActive = true;
    turtle.TaxId = kWindowListedNip;
    turtle.Address.Line1 = QStringLiteral("ul. Długa 1");
    // The default account is given second but must come out first, and " pln " must pass as PLN.
    turtle.BankAccounts = {account("27114020040000300201355387", " pln ", false), account("10105000997603123456789123", "PLN", true)};
    TContractor euro = turtle;
    euro.Id = 2;
    euro.Name = QStringLiteral("Euro GmbH");
    euro.TaxIdType = TTaxIdType::tiEuVat;
    // None of these gives a recipient: the first is foreign, the second a domestic number kept in
    // EUR, and the third has no currency, which is not taken as PLN here.
    euro.BankAccounts = {account("DE89370400440532013000", "EUR", true), account("10105000997603123456789123", "EUR", false),
                         account("10105000997603123456789123", "", false)};
    // Keeps the two good accounts of turtle, so being inactive is the only reason to leave it out.
    TContractor inactive = turtle;
    inactive.Id = 3;
    inactive.IsActive = false;
    const TTransferRecipients list = TransferRecipientsFromContractors({turtle, euro, inactive});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].AccountNumber, QStringLiteral("10105000997603123456789123")) << "the default account first";
    EXPECT_EQ(list[1].AccountNumber, QStringLiteral("27114020040000300201355387"));
    EXPECT_EQ(list[0].Nip, kWindowListedNip);
    EXPECT_EQ(list[0].Address1, QStringLiteral("ul. Długa 1"));
}

TEST(TransferRecipientSelectTest, TheSearchIgnoresPolishLettersCaseBlanksAndHyphens)
{
    TTransferRecipient turtle;
    turtle.Name = QStringLiteral("Żółw sp. z o.o.");
    turtle.Nip = kWindowListedNip;
    turtle.AccountNumber = kWindowListedNrb;
    TTransferRecipient other;
    other.Name = QStringLiteral("Alfa");
    other.Nip = QStringLiteral("7680002466");
    other.AccountNumber = kWindowOtherNrb;
    TfrmTransferRecipientSelect picker;
    picker.Initialize({turtle, other});
    picker.show();
    EXPECT_EQ(picker.StatusText(), QStringLiteral("Kontrahentów z rachunkami: 2 z 2."));
    struct TCase {
        QString Search;
        int Count;
    };
    // The letter ł does not decompose into l plus an accent in Unicode, so "zolw" finds "Żółw"
    // only if ł is replaced explicitly. "526-104" must match the NIP and "1010 5000" the account,
    // both stored as bare digits. An empty search shows both rows.
    for (const TCase& c : {TCase{QStringLiteral("zolw"), 1}, TCase{QStringLiteral("ŻÓŁW"), 1}, TCase{QStringLiteral("526-104"), 1},
                           TCase{QStringLiteral("1010 5000"), 1}, TCase{QStringLiteral("nikt"), 0}, TCase{QString(), 2}}) {
        picker.SetFilter(c.Search);
        EXPECT_EQ(static_cast<int>(picker.Visible().size()), c.Count) << c.Search.toStdString();
    }
    picker.SetFilter(QStringLiteral("zolw"));
    EXPECT_EQ(picker.SearchEdit()->text(), QStringLiteral("zolw"));
    // No row was clicked, so filtering must leave a matching row focused for this to succeed.
    EXPECT_TRUE(picker.SelectFocused());
    EXPECT_EQ(picker.Selected().Name, turtle.Name);
    picker.SetFilter(QStringLiteral("nikt"));
    // With no row left the selection is refused and the status line asks for one.
    EXPECT_FALSE(picker.SelectFocused());
    EXPECT_EQ(picker.StatusText(), QStringLiteral("Zaznacz kontrahenta na liście."));
}

} // namespace

// The form points into the book's service, so the shared book is handed over with the form. Held
// by this function alone, it would be destroyed on return and leave the pointer dangling.
ARDENO_APP_WINDOW(Transfer, [] {
    auto book = std::make_shared<TTransferWindowBook>();
    auto form = std::make_unique<TfrmTransfer>();
    // 20000 is above the 15 000 limit, so the sample shows the white-list warning. The picker
    // chooses nothing, but its presence makes the recipient button visible.
    form->Initialize(&book->Service, book->Draft("20000"), false, [](TTransferRecipient&) { return false; });
    return AppWindowSample(std::move(form), book);
});
// Initialize receives the rows directly, so this sample needs no book to keep alive.
ARDENO_APP_WINDOW(TransferRecipientSelect, [] {
    auto form = std::make_unique<TfrmTransferRecipientSelect>();
    TTransferRecipient r;
    r.Name = QStringLiteral("Żółw sp. z o.o.");
    r.Nip = kWindowListedNip;
    r.AccountNumber = kWindowListedNrb;
    r.Address1 = QStringLiteral("ul. Długa 1");
    form->Initialize({r});
    return AppWindowSample(std::move(form));
});
