// The company bank account windows on a temporary database: a PL IBAN stored as digits and listed in
// groups, one default per currency, the read-only list and a deletion refused for an account in use.

#include "db/accounts/uCompanyAccountForm.h"
#include "db/accounts/uCompanyAccountsForm.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives each test its own migrated database with one company and a repository on it. The tests
// drive the windows through their public fields and replaceable callbacks, so no modal dialog
// waits for a user.
class CompanyAccountsFormTest : public TTestDatabaseTest {
protected:
    TTempDir Settings;
    TSignedInAdmin SignedIn; // the store's account writes ask the signed-in user's rights
    int Company = 0;
    std::unique_ptr<TTransferRepository> Repository;
    void SetUp() override
    {
        // Redirected before a window is built, so that whatever the windows keep in the user
        // registry lands in the temporary directory.
        TUserRegistry::SetFilePath(Settings.FilePath(QStringLiteral("Rejestr.ini")));
        RegisterTransferMigrations();
        QString error;
        // A fatal failure here leaves SetUp at once and GoogleTest skips the test body, so no test
        // runs with a null Repository.
        ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        Company = Db.AddCompany();
        Repository = std::make_unique<TTransferRepository>(&Db.Connection());
    }
    // Runs before the fixture's members are destroyed, so the registry no longer points into
    // Settings when that directory goes.
    void TearDown() override { TUserRegistry::SetFilePath(TestRegistryFilePath()); }
    // Fills the account window as a user would and saves it.
    bool EditInWindow(TCompanyBankAccount& AAccount, const QString& AName, const QString& ANumber, const QString& ACurrency, bool ADefault)
    {
        TfrmCompanyAccount form;
        form.Initialize(Repository.get(), AAccount);
        form.edName->setText(AName);
        form.edNumber->setText(ANumber);
        form.edCurrency->setText(ACurrency);
        form.chkDefault->setChecked(ADefault);
        if (!form.Save()) {
            // Copied out because the form, and its status line with it, ends with this function;
            // the assertions print it as the reason for a failed save.
            LastStatus = form.StatusText();
            return false;
        }
        // Hands back the saved account, including the id it got, which callers use to find it
        // again. After a failed save AAccount stays as it was.
        AAccount = form.Account();
        return true;
    }
    static void Shot(QWidget* AWindow, const QString& AName)
    {
        // Lets the event loop run for 50 ms so that the window is laid out and painted before it
        // is grabbed.
        QTest::qWait(50);
        QDir().mkpath(TestArtifactsDir());
        AWindow->grab().save(QDir(TestArtifactsDir()).filePath(AName + QStringLiteral(".png")));
    }
    QString LastStatus;
};

} // namespace

TEST_F(CompanyAccountsFormTest, IbanIsStoredAsDigitsAndOneDefaultPerCurrency)
{
    TfrmCompanyAccounts list;
    list.Initialize(Repository.get(), Company, QStringLiteral("Firma testowa"), true);
    EXPECT_EQ(list.SubtitleText(), QStringLiteral("Firma testowa"));
    EXPECT_TRUE(list.btnAdd->isEnabled());
    EXPECT_FALSE(list.btnEdit->isEnabled());
    std::vector<TCompanyBankAccount> offered;
    QString number = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
    QString name = QStringLiteral("Główny");
    QString currency = QStringLiteral("PLN");
    // Stands in for the modal account window. The proposal is recorded before the edit changes it,
    // and its default flag is passed on untouched, so the test sees what the list itself
    // suggested.
    list.EditAccount() = [&](TCompanyBankAccount& AAccount) {
        offered.push_back(AAccount);
        return EditInWindow(AAccount, name, number, currency, AAccount.IsDefault);
    };
    ASSERT_TRUE(list.AddAccount()) << LastStatus.toStdString();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_TRUE(offered[0].IsDefault); // the first account is proposed as default
    EXPECT_TRUE(offered[0].Active);
    EXPECT_EQ(offered[0].CurrencyCode, QStringLiteral("PLN"));
    ASSERT_EQ(list.Accounts().size(), 1u);
    // The typed text loses its PL prefix and its spaces, which leaves the 26 digits of the NRB.
    // The grid then shows them as one group of two and six groups of four.
    EXPECT_EQ(list.Accounts()[0].AccountNumber, QStringLiteral("61109010140000071219812874"));
    EXPECT_EQ(GetGridValue(list.tvAccounts, 0, 1).toString(), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    EXPECT_EQ(GetGridValue(list.tvAccounts, 0, 3).toString(), QStringLiteral("tak"));
    EXPECT_EQ(list.StatusText(), QStringLiteral("Dodano rachunek: Główny - 61 1090 1014 0000 0712 1981 2874."));

    // Two EUR accounts, each saved as the default: the second takes the flag, PLN keeps its own.
    TCompanyBankAccount eur1, eur2;
    // These two accounts are saved past the list, which goes on holding just the PLN account until
    // LoadAccounts is called below.
    NewCompanyAccount(eur1, Company);
    NewCompanyAccount(eur2, Company);
    // The currency is given in lower case on purpose. setText does not emit textEdited, so the
    // field's own upper-casing is not triggered, yet the stored code must be EUR. Otherwise the
    // two accounts would not count as one currency for the default flag.
    ASSERT_TRUE(EditInWindow(eur1, QStringLiteral("Euro 1"), QStringLiteral("27 1140 2004 0000 3002 0135 5387"), QStringLiteral("eur"), true)) << LastStatus.toStdString();
    ASSERT_TRUE(EditInWindow(eur2, QStringLiteral("Euro 2"), QStringLiteral("PL 58 1020 1026 0000 0420 0203 1455"), QStringLiteral("EUR"), true)) << LastStatus.toStdString();
    TCompanyBankAccount stored;
    // Read back from the database because eur1 in memory dates from its own save and still says it
    // is the default.
    ASSERT_TRUE(Repository->FindAccount(eur1.Id, stored));
    EXPECT_FALSE(stored.IsDefault);
    EXPECT_EQ(stored.CurrencyCode, QStringLiteral("EUR"));
    ASSERT_TRUE(Repository->FindAccount(eur2.Id, stored));
    EXPECT_TRUE(stored.IsDefault);
    // The list has not been reloaded, so its first entry is still the PLN account.
    ASSERT_TRUE(Repository->FindAccount(list.Accounts()[0].Id, stored));
    EXPECT_TRUE(stored.IsDefault);

    // Reloads the list, which does not know the EUR accounts yet, and selects the one with the
    // given id.
    list.LoadAccounts(eur2.Id);
    TCompanyBankAccount selected;
    ASSERT_TRUE(list.SelectedAccount(selected));
    EXPECT_EQ(selected.Id, eur2.Id);
    list.show();
    Shot(&list, QStringLiteral("CompanyAccountsForm"));
}

TEST_F(CompanyAccountsFormTest, AccountWindowChecksAndShowsItsAccount)
{
    TCompanyBankAccount account;
    NewCompanyAccount(account, Company);
    // Set to inactive so that the ticked box below can come only from the rule for accounts with
    // Id 0.
    account.Active = false;
    TfrmCompanyAccount form;
    form.Initialize(Repository.get(), account);
    EXPECT_TRUE(form.chkActive->isChecked()); // always for a new account
    EXPECT_EQ(form.edCurrency->text(), QStringLiteral("PLN"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Nowy rachunek firmy"));
    // Differs from the valid number in the last digit, 5 instead of 4. The length is still 26, so
    // only the check sum can reject it; a modulo 97 check catches any single changed digit.
    form.edNumber->setText(QStringLiteral("61 1090 1014 0000 0712 1981 2875"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.edNumber->text(), QStringLiteral("61 1090 1014 0000 0712 1981 2875")); // input kept
    form.edNumber->setText(QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    // Has the right length of three but starts with a digit. The number was corrected first, so
    // the currency is the fault left to report.
    form.edCurrency->setText(QStringLiteral("1AB"));
    EXPECT_FALSE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj kod waluty ISO 4217, np. PLN."));
    form.edCurrency->setText(QStringLiteral("PLN"));
    form.edName->setText(QStringLiteral("Rachunek VAT"));
    form.show();
    Shot(&form, QStringLiteral("CompanyAccountForm"));
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano rachunek: Rachunek VAT - 61 1090 1014 0000 0712 1981 2874."));
    EXPECT_FALSE(form.StatusIsError());

    TCompanyBankAccount same;
    NewCompanyAccount(same, Company);
    TfrmCompanyAccount second;
    second.Initialize(Repository.get(), same);
    // The same account as above, typed without spaces. The duplicate must be found whichever way
    // the number is written. The refusal comes from the repository, not from Validate, hence the
    // prefix that Save puts before the message.
    second.edNumber->setText(QStringLiteral("61109010140000071219812874"));
    EXPECT_FALSE(second.Save());
    EXPECT_EQ(second.StatusText(), QStringLiteral("Nie zapisano rachunku: Ten rachunek jest już zapisany w firmie."));

    TfrmCompanyAccount edit;
    // After the save the form's account carries its id, so this window opens as a change, not as a
    // new account, and groups the stored digits again.
    edit.Initialize(Repository.get(), form.Account());
    EXPECT_EQ(edit.SubtitleText(), QStringLiteral("Zmiana rachunku firmy"));
    EXPECT_EQ(edit.edNumber->text(), QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
}

TEST_F(CompanyAccountsFormTest, ReadOnlyListAndAnAccountUsedInTransfers)
{
    TCompanyBankAccount account;
    NewCompanyAccount(account, Company);
    account.Name = QStringLiteral("Główny");
    account.AccountNumber = QStringLiteral("61109010140000071219812874");
    // Default and inactive at once, so that the status line checked below has to show both
    // remarks.
    account.IsDefault = true;
    account.Active = false;
    Repository->SaveAccount(account);

    TfrmCompanyAccounts viewer;
    int edits = 0;
    viewer.Initialize(Repository.get(), Company, QStringLiteral("Firma testowa"), false);
    // Counts the calls and would accept the edit, so a count of zero proves that the read-only
    // list never got as far as editing.
    viewer.EditAccount() = [&](TCompanyBankAccount&) { return ++edits > 0; };
    EXPECT_EQ(viewer.StatusText(), QStringLiteral("Brak uprawnień do zmian - tylko podgląd rachunków."));
    EXPECT_FALSE(viewer.btnAdd->isEnabled());
    viewer.show();
    ASSERT_TRUE(viewer.SelectAccount(account.Id));
    EXPECT_EQ(viewer.btnEdit->text(), QStringLiteral("Podgląd"));
    EXPECT_FALSE(viewer.btnDelete->isEnabled());
    // Return on the focused row must not start an edit without the right to change; the status
    // line describes the account instead.
    QTest::keyClick(viewer.tvAccounts->Table(), Qt::Key_Return);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(viewer.StatusText(), QStringLiteral("Główny - 61 1090 1014 0000 0712 1981 2874 (domyślny) - nieaktywny."));
    EXPECT_FALSE(viewer.StatusIsError());

    // A transfer uses the account: the deletion is refused and the account stays.
    TTransfer transfer;
    InitTransfer(transfer, Company, EncodeDate(2026, 10, 15));
    // Ties the transfer to the account by id; the payer number is filled in to match.
    transfer.CompanyAccountId = account.Id;
    transfer.PayerAccount = account.AccountNumber;
    transfer.RecipientName = QStringLiteral("Odbiorca");
    transfer.RecipientAccount = QStringLiteral("10105000997603123456789123");
    transfer.Amount = Currency::FromInt(10);
    transfer.Title = QStringLiteral("Faktura");
    Repository->SaveTransfer(transfer);
    TfrmCompanyAccounts editor;
    editor.Initialize(Repository.get(), Company, QStringLiteral("Firma testowa"), true);
    QString asked;
    // Answers yes and keeps the question, so the refusal below cannot be the user's own and the
    // wording can be checked.
    editor.Confirm() = [&](const QString& AText) {
        asked = AText;
        return true;
    };
    ASSERT_TRUE(editor.SelectAccount(account.Id));
    EXPECT_FALSE(editor.DeleteSelected());
    EXPECT_EQ(asked, QStringLiteral("Usunąć rachunek Główny - 61 1090 1014 0000 0712 1981 2874?"));
    EXPECT_TRUE(editor.StatusIsError());
    // The number in brackets is the count of transfers using the account, here the one saved
    // above.
    EXPECT_EQ(editor.StatusText(), QStringLiteral("Rachunku Główny - 61 1090 1014 0000 0712 1981 2874 nie można usunąć - jest użyty w przelewach (1). Oznacz go jako nieaktywny."));
    EXPECT_EQ(editor.Accounts().size(), 1u);

    // Removes the transfer behind the window's back. The same editor then deletes the account
    // without a reload, so use is checked at each deletion, and the row is still selected after
    // the refusal.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM przelew"));
    EXPECT_TRUE(editor.DeleteSelected());
    EXPECT_TRUE(editor.Accounts().empty());
    EXPECT_EQ(editor.StatusText(), QStringLiteral("Usunięto rachunek: Główny - 61 1090 1014 0000 0712 1981 2874."));
}
