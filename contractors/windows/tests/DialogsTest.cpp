/*
 * Drives the bank-account and the contractor-link dialogs without a modal loop: a test loads or
 * types the data, clicks Save and reads the status line and the dialog result. Storing is a
 * replaceable function on the form, so a test can make it fail, give a reason, count its calls or
 * pass the entry on to a real repository. Validation runs before that function, and only a
 * successful save closes the dialog. The fields are also watched while they change, because they
 * decide which white-list answer, share and description apply.
 */
#include "contractors/windows/tests/ContractorWindowsTestSupport.h"
#include "contractors/windows/uBankAccountForm.h"
#include "contractors/windows/uContractorLinkForm.h"

#include <QCheckBox>
#include <QComboBox>
#include "platform/widgets/FilterComboBox.h"
#include <QLabel>
#include <QPushButton>

namespace {

using BankAccountAndLinkDialogTest = ContractorWindowsTest;

TEST_F(BankAccountAndLinkDialogTest, AFailingSaveFunctionKeepsTheAccountDialogOpen)
{
    TfrmBankAccount form;
    int calls = 0;
    // Fails without filling in the message, so the dialog has to fall back on its own general
    // text.
    form.SaveFunc() = [&calls](TContractorBankAccount&, QString&) {
        ++calls;
        return false;
    };
    form.show();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wpisz numer rachunku i wybierz walutę."));
    Type(form.NumberEdit(), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    form.SaveButton()->click();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Nie udało się zapisać rachunku."));
    EXPECT_EQ(form.StatusKind(), TStatusKind::skError);
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(form.result(), QDialog::Accepted);

    // This one gives a reason, which must be shown in place of the general text.
    form.SaveFunc() = [](TContractorBankAccount&, QString& AMessage) {
        AMessage = QStringLiteral("Rachunek jest już na liście kontrahenta.");
        return false;
    };
    form.SaveButton()->click();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Rachunek jest już na liście kontrahenta."));

    // A wrong number never reaches the save function.
    calls = 0;
    // Would report success if it were called, so a wrong number slipping through would raise the
    // count and close the dialog.
    form.SaveFunc() = [&calls](TContractorBankAccount&, QString&) { return ++calls > 0; };
    // Only the last digit differs from the valid number, 2875 for 2874, so the check digits 61 no
    // longer fit.
    Type(form.NumberEdit(), QStringLiteral("61 1090 1014 0000 0712 1981 2875"));
    form.SaveButton()->click();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(form.StatusKind(), TStatusKind::skError);
    EXPECT_EQ(form.focusWidget(), form.NumberEdit());
}

TEST_F(BankAccountAndLinkDialogTest, ANewNumberForgetsTheWhiteListAnswerOfTheOldOne)
{
    TContractorBankAccount a;
    a.Id = 3;
    a.AccountNumber = QStringLiteral("61109010140000071219812874");
    a.Currency = QStringLiteral("XAU");
    a.WhiteListStatus = TWhiteListStatus::wlListed;
    // A date above zero makes the label add it in parentheses, which the check for " (" below
    // relies on.
    a.WhiteListDate = 46000;
    TfrmBankAccount form;
    form.LoadAccount(a, QStringLiteral("ABC"));
    form.show();
    EXPECT_EQ(form.TitleText(), QStringLiteral("Rachunek bankowy"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Kontrahent: ABC"));
    EXPECT_EQ(form.CurrencyCombo()->currentText(), QStringLiteral("XAU"));
    const QString listed = form.WhiteListLabel()->text();
    EXPECT_TRUE(listed.contains(QStringLiteral(" ("))) << listed.toStdString();

    // Another domestic number has not been checked yet, while the German IBAN below lies outside
    // the white list, so the two get different statuses.
    Type(form.NumberEdit(), QStringLiteral("10 1010 1010 0000 0000 0000 0000"));
    EXPECT_EQ(form.GetAccount().WhiteListStatus, TWhiteListStatus::wlNotChecked);
    EXPECT_EQ(form.WhiteListLabel()->text(), WhiteListStatusName(TWhiteListStatus::wlNotChecked));
    Type(form.NumberEdit(), QStringLiteral("DE89370400440532013000"));
    EXPECT_EQ(form.GetAccount().WhiteListStatus, TWhiteListStatus::wlNotApplicable);
    // Typing the first number again brings its answer back, because the form compares with the
    // loaded account and does not erase the stored answer.
    Type(form.NumberEdit(), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    EXPECT_EQ(form.WhiteListLabel()->text(), listed);

    // Without a save function the dialog closes after validation alone.
    Type(form.SwiftEdit(), QStringLiteral(" bpkopl pw "));
    // Leaving the field is what tidies the text: " bpkopl pw " loses its spaces and becomes
    // BPKOPLPW.
    Leave(form.SwiftEdit());
    EXPECT_EQ(form.SwiftEdit()->text(), QStringLiteral("BPKOPLPW"));
    form.SaveButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.Account().Currency, QStringLiteral("XAU"));
}

TEST_F(BankAccountAndLinkDialogTest, LinkShareIsStoredToSixDecimals)
{
    TContractor buyer = Stored(QStringLiteral("ABC"));
    TContractor second = Stored(QStringLiteral("Drugi"), QStringLiteral("5260250274"));
    TfrmContractorLink form;
    TContractorLink link;
    link.Role = TPartyRole::rlPayer;
    form.LoadLink(link, {ContractorToParent(second)}, QStringLiteral("ABC"));
    // Turns a repository exception into a message and a false result, so a refused link would
    // leave the dialog open with the reason. The function holds buyer by reference, so buyer has
    // to outlive the save.
    form.SaveFunc() = [this, &buyer](TContractorLink& ALink, QString& AMessage) {
        try {
            Repo->SaveLink(buyer.Id, ALink, QString());
        } catch (const Exception& e) {
            AMessage = e.Message();
            return false;
        }
        return true;
    };
    form.show();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wybierz kontrahenta i rolę."));
    EXPECT_EQ(form.RoleCombo()->currentText(), QStringLiteral("Dokonujący płatności (rola 6)"));
    // A payer has no share; the tick box opens only for the additional buyer chosen below, and the
    // number field only once the box is ticked.
    EXPECT_FALSE(form.ShareCheck()->isEnabled());

    form.RelatedCombo()->setCurrentIndex(0);
    // The rows of the combo follow OfferedRoles, so the row is looked up there and not written as
    // a fixed number.
    form.RoleCombo()->setCurrentIndex(static_cast<int>(TfrmContractorLink::OfferedRoles().indexOf(TPartyRole::rlAdditionalBuyer)));
    EXPECT_TRUE(form.ShareCheck()->isEnabled());
    EXPECT_FALSE(form.ShareSpin()->isEnabled());
    EXPECT_FALSE(form.DescriptionEdit()->isEnabled());
    form.ShareCheck()->setChecked(true);
    EXPECT_TRUE(form.ShareSpin()->isEnabled());
    form.ShareSpin()->setFocus();
    form.ShareSpin()->selectAll();
    // Seven decimals are typed, 33.3333333, and six remain: 33.333333.
    QTest::keyClicks(form.ShareSpin(), QStringLiteral("33.3333333"));
    KeepGrab(&form, QStringLiteral("ContractorLinkForm"));
    form.SaveButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted) << form.StatusText().toStdString();
    // Read as text, so that the digits in the column are compared and not a rounded floating-point
    // value.
    EXPECT_EQ(Text(QStringLiteral("SELECT CAST(udzial AS TEXT) FROM kontrahent_powiazanie")), QStringLiteral("33.333333"));
    EXPECT_DOUBLE_EQ(form.Link().Share, 33.333333);
    // The new link's Id comes back through the reference handed to the save function.
    EXPECT_GT(form.Link().Id, 0);
}

TEST_F(BankAccountAndLinkDialogTest, OtherRoleNeedsADescriptionAndAStoredLinkKeepsItsContractor)
{
    TContractorLink link;
    link.Id = 4;
    link.Related.Id = 99;
    link.Related.Name = QStringLiteral("Dawny odbiorca");
    link.Role = TPartyRole::rlOther;
    TfrmContractorLink form;
    // No contractors are offered, yet the stored one, Id 99, must still appear as the single,
    // selected row, or opening the link would lose it.
    form.LoadLink(link, {}, QStringLiteral("ABC"));
    form.show();
    EXPECT_EQ(form.TitleText(), QStringLiteral("Powiązanie kontrahenta"));
    ASSERT_EQ(form.RelatedCombo()->count(), 1);
    EXPECT_EQ(form.RelatedCombo()->currentIndex(), 0);
    EXPECT_TRUE(form.DescriptionEdit()->isEnabled());
    // The other role has no description here, which is an error that keeps the dialog open.
    form.SaveButton()->click();
    EXPECT_EQ(form.StatusKind(), TStatusKind::skError);
    EXPECT_NE(form.result(), QDialog::Accepted);

    // No role row: treated as the other role.
    form.RoleCombo()->setCurrentIndex(-1);
    EXPECT_EQ(form.SelectedRole(), TPartyRole::rlOther);
    EXPECT_TRUE(form.DescriptionEdit()->isEnabled());
}

} // namespace
