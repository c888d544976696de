/*
 * Checks the bank accounts from which a company pays its transfers: validation, display text,
 * saving, default flags, listing and deletion. Validation runs on a plain account object without a
 * database. The other tests go through the repository on a migrated test database with two
 * companies, and some read or change the tables by SQL to see what is really stored and what the
 * database itself refuses. Repository calls run under the session user, whose rights decide
 * whether a deletion is allowed.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "users/uUsers.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

const QString kNrb = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
// The form in which kNrb is stored: without the PL prefix and the blanks.
const QString kNrbDigits = QStringLiteral("61109010140000071219812874");
const QString kOtherNrb = QStringLiteral("10105000997603123456789123");

// The account is taken by value, so the Id and the tidied fields that SaveAccount writes back do
// not reach the caller's object. The result is empty when the save succeeds.
QString SaveAccountError(TTransferRepository& ARepository, TCompanyBankAccount AAccount)
{
    return MessageOf<ETransferError>([&] { ARepository.SaveAccount(AAccount); });
}

} // namespace

class TransferAccountsTest : public TTestDatabaseTest {
protected:
    void SetUp() override
    {
        RegisterTransferMigrations();
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        Company = Db.AddCompany();
        Other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7680002466"));
    }
    // Builds an account of Company without saving it, so a test can still change the fields or
    // expect the save to fail.
    TCompanyBankAccount Account(const QString& ANumber, const QString& AName = {}, const QString& ACurrency = QStringLiteral("PLN"))
    {
        TCompanyBankAccount a;
        NewCompanyAccount(a, Company);
        a.AccountNumber = ANumber;
        a.Name = AName;
        a.CurrencyCode = ACurrency;
        return a;
    }
    // A stored transfer debiting AAccountId, with the status code given.
    void AddTransferOn(int AAccountId, TTransferStatus AStatus)
    {
        TTransfer t;
        InitTransfer(t, Company, EncodeDate(2026, 10, 15));
        t.CompanyAccountId = AAccountId;
        t.PayerAccount = kNrbDigits;
        t.RecipientName = QStringLiteral("Odbiorca");
        t.RecipientAccount = kOtherNrb;
        t.Amount = Currency::FromInt(10);
        t.Title = QStringLiteral("Tytuł");
        t.Status = AStatus;
        Repo.SaveTransfer(t);
    }
    // Set up with the fixture, before SetUp and the test body run, so an administrator is signed
    // in for the repository calls.
    TSignedInAdmin SignedIn;
    int Company = 0;
    int Other = 0;
    TTransferRepository Repo{&Db.Connection()};
};

TEST(TransferAccount, ValidateInOrderAndDisplay)
{
    TCompanyBankAccount a;
    NewCompanyAccount(a, 0);
    EXPECT_TRUE(a.Active);
    EXPECT_EQ(a.CurrencyCode, QStringLiteral("PLN"));
    a.AccountNumber = kNrb;
    // The number is valid already, so the missing company is the one thing left to report.
    EXPECT_EQ(a.Validate(), QStringLiteral("Rachunek musi należeć do firmy."));
    a.CompanyId = 1;
    EXPECT_EQ(a.Validate(), QString());
    // The first number differs from a valid one in its last digit and fails the checksum; the
    // second has 25 digits. The currency may have blanks around it, be in lower case or be empty,
    // but two letters or a digit among three characters are refused.
    const struct {
        const char* Number;
        const char* Name;
        const char* Currency;
        const char* Message;
    } cases[] = {
        {"PL61 1090 1014 0000 0712 1981 2875", "", "PLN", "Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną."},
        {"61 1090 1014 0000 0712 1981 287", "", "PLN", "Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną."},
        {"61109010140000071219812874", "", " eur ", ""},
        {"61109010140000071219812874", "", "", ""},
        {"61109010140000071219812874", "", "EU", "Podaj kod waluty ISO 4217, np. PLN."},
        {"61109010140000071219812874", "", "1EU", "Podaj kod waluty ISO 4217, np. PLN."},
    };
    for (const auto& c : cases) {
        TCompanyBankAccount b = a;
        b.AccountNumber = QString::fromLatin1(c.Number);
        b.Name = QString::fromUtf8(c.Name);
        b.CurrencyCode = QString::fromLatin1(c.Currency);
        EXPECT_EQ(b.Validate(), QString::fromUtf8(c.Message)) << c.Number << " " << c.Currency;
    }
    // One character over the limit of 100.
    a.Name = QString(101, u'x');
    EXPECT_EQ(a.Validate(), QStringLiteral("Opis rachunku może mieć najwyżej 100 znaków."));
    a.Name = QStringLiteral(" Główny ");
    // The name is trimmed and the number grouped. The currency is shown for EUR below but left out
    // for PLN.
    EXPECT_EQ(a.DisplayText(), QStringLiteral("Główny - 61 1090 1014 0000 0712 1981 2874"));
    a.Name.clear();
    a.CurrencyCode = QStringLiteral("EUR");
    EXPECT_EQ(a.DisplayText(), QStringLiteral("61 1090 1014 0000 0712 1981 2874 (EUR)"));
}

TEST_F(TransferAccountsTest, SaveStoresTheDigitsAndRefusesBadOrRepeatedNumbers)
{
    TCompanyBankAccount a = Account(kNrb, QStringLiteral(" Główny "));
    Repo.SaveAccount(a);
    EXPECT_GT(a.Id, 0);
    // SaveAccount also changes the object passed in: it receives the new Id, the bare digits and
    // the trimmed name.
    EXPECT_EQ(a.AccountNumber, kNrbDigits);
    EXPECT_EQ(a.Name, QStringLiteral("Główny"));
    // Reads the column directly, because the object alone would not prove what was stored.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT numer, nazwa FROM firma_rachunek"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), kNrbDigits);
    q.Close();

    TCompanyBankAccount bad = Account(QStringLiteral("PL61 1090 1014 0000 0712 1981 2875"));
    EXPECT_EQ(SaveAccountError(Repo, bad), QStringLiteral("Podaj polski numer rachunku NRB (26 cyfr) z poprawną sumą kontrolną."));
    // The first save used the spaced form with PL. The repeat is still found, because both are
    // reduced to the same digits.
    EXPECT_EQ(SaveAccountError(Repo, Account(kNrbDigits)), QStringLiteral("Ten rachunek jest już zapisany w firmie."));
    TCompanyBankAccount elsewhere = Account(kNrb);
    elsewhere.CompanyId = Other;
    EXPECT_EQ(SaveAccountError(Repo, elsewhere), QString()); // another company may hold the same number
    // Keeps the Id of an account of Company but names the other company, so no row fits both. The
    // different number matters: the other company already holds kNrbDigits, and a repeat would be
    // refused with another message.
    TCompanyBankAccount moved = a;
    moved.CompanyId = Other;
    moved.AccountNumber = kOtherNrb;
    EXPECT_EQ(SaveAccountError(Repo, moved), QStringLiteral("Nie znaleziono rachunku firmy do zmiany."));
    EXPECT_EQ(Repo.GetAccounts(Company, false).size(), 1u);
}

TEST_F(TransferAccountsTest, OneDefaultPerCurrencyAndTheListOrder)
{
    TCompanyBankAccount pln1 = Account(kNrb, QStringLiteral("B"));
    pln1.IsDefault = true;
    Repo.SaveAccount(pln1);
    TCompanyBankAccount eur = Account(kOtherNrb, QStringLiteral("Euro"), QStringLiteral("eur"));
    eur.IsDefault = true;
    Repo.SaveAccount(eur);
    // Saved last, as a PLN default, so it takes the flag from pln1 even though it is inactive. The
    // EUR default is untouched, because the flag is kept per currency.
    TCompanyBankAccount pln2 = Account(QStringLiteral("27114020040000300201355387"), QStringLiteral("A"));
    pln2.IsDefault = true;
    pln2.Active = false;
    Repo.SaveAccount(pln2);
    const TCompanyBankAccountList all = Repo.GetAccounts(Company, false);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Id, eur.Id);  // defaults first, then by currency
    EXPECT_EQ(all[1].Id, pln2.Id);
    EXPECT_EQ(all[2].Id, pln1.Id);
    EXPECT_FALSE(all[2].IsDefault); // the new PLN default took the flag
    const TCompanyBankAccountList active = Repo.GetAccounts(Company, true);
    // The inactive pln2 is left out; eur and pln1 remain.
    EXPECT_EQ(active.size(), 2u);
}

TEST_F(TransferAccountsTest, DeleteOnlyTheCompanysUnusedAccount)
{
    TCompanyBankAccount a = Account(kNrb, QStringLiteral("Główny"));
    Repo.SaveAccount(a);
    // A wrong company or an unknown id is passed over without an exception, so the row count has
    // to show that nothing was deleted.
    Repo.DeleteAccount(Other, a.Id); // not that company's account
    Repo.DeleteAccount(Company, 999);
    EXPECT_EQ(Repo.GetAccounts(Company, false).size(), 1u);
    AddTransferOn(a.Id, TTransferStatus::tsDraft);
    AddTransferOn(a.Id, TTransferStatus::tsCancelled); // a cancelled transfer still holds the account
    try {
        Repo.DeleteAccount(Company, a.Id);
        // FAIL returns from the test and throws nothing, so the catch below cannot hide a missing
        // exception.
        FAIL();
    } catch (const ETransferError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Rachunku Główny - 61 1090 1014 0000 0712 1981 2874 nie można usunąć - jest użyty w przelewach (2). "
                                              "Oznacz go jako nieaktywny."));
    }
    // Removes the transfers so that the missing right is the only reason left to refuse the
    // deletion.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM przelew"));
    // This user may view transfers but not edit them.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ewa"), QStringList{QStringLiteral("TRANSFERS:podglad")}));
    try {
        Repo.DeleteAccount(Company, a.Id);
        FAIL();
    } catch (const ETransferError& e) {
        EXPECT_EQ(e.Message(), NoPermissionMessage(TUserPermission::upEdit));
    }
    // Signs an administrator in again, so the same call that was just refused now succeeds.
    TSignedInAdmin again;
    Repo.DeleteAccount(Company, a.Id);
    EXPECT_TRUE(Repo.GetAccounts(Company, false).empty());
}

TEST_F(TransferAccountsTest, TheMigrationStepAndTheCompanyForeignKey)
{
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'Przelewy'"));
    q.Open();
    // The highest step recorded for this module. A further migration step raises it, and this
    // number must follow.
    EXPECT_EQ(q.Fields(0).AsInteger(), 2);
    q.Close();
    TCompanyBankAccount a = Account(kNrb);
    Repo.SaveAccount(a);
    // Plain SQL goes past the repository's checks, so these two refusals come from the database: a
    // company with an account cannot be deleted, and the same number cannot be entered twice for
    // one company.
    EXPECT_THROW(Db.Connection().ExecSQL(QStringLiteral("DELETE FROM firma WHERE id = %1").arg(Company)), EDatabaseError);
    EXPECT_THROW(Db.Connection().ExecSQL(QStringLiteral("INSERT INTO firma_rachunek (id_firma, numer, waluta, domyslny, aktywny) "
                                                        "VALUES (%1, '%2', 'PLN', 0, 1)").arg(Company).arg(kNrbDigits)),
                 EDatabaseError);
    EXPECT_THROW(TTransferRepository(nullptr), EArgumentNilException);
}
