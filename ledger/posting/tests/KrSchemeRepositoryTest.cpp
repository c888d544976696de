/*
 * Drives the scheme repository against a test database, checking both the objects a save hands
 * back and, through raw SQL, the rows it leaves behind. A save tidies the object in place, sets
 * its id and version, and refuses a copy whose version is behind the stored one. The tests go
 * through schemes, the standard sets, category accounts, a migration from the older table form and
 * the rights checks. Later steps in a test build on rows left by earlier ones, so their order
 * matters.
 */
#include "KrPostingTestSupport.h"
#include "db/testing/FixedSessionUser.h"
#include "db/uDbMigrations.h"
#include "ledger/posting/uKrSchemeTemplates.h"
#include "platform/testing/MessageOf.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

namespace {

class KrSchemeRepositoryTest : public KrPostingDatabaseTest {
protected:
    // Builds a scheme in memory only; nothing reaches the database until a test saves it. The
    // debit and credit lines share one amount expression, so the two sides balance.
    TKrScheme NewScheme(const QString& AName, TKrSourceKind AKind = kskSalesInvoice)
    {
        TKrScheme s;
        InitKrScheme(s, Company, AKind);
        s.Name = AName;
        TKrSchemeLine l;
        InitKrSchemeLine(l, ksDebit);
        l.AccountPattern = QStringLiteral("201-{KONTRAHENT}");
        l.AmountExpression = QStringLiteral("BRUTTO");
        s.Lines << l;
        // The list already holds its own copy of the debit line, so reusing the variable changes
        // only the second line, which keeps the BRUTTO amount.
        l.Side = ksCredit;
        l.AccountPattern = QStringLiteral("700");
        s.Lines << l;
        return s;
    }
    // Reads the first column of the first row, so it suits queries that yield a single value.
    QString Text(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsString();
    }
};

} // namespace

TEST_F(KrSchemeRepositoryTest, SavesNormalisedPositionsInOrderAndGuardsTheVersion)
{
    TKrScheme s = NewScheme(QStringLiteral("  Sprzedaż "));
    s.JournalCode = QStringLiteral(" spż ");
    s.Lines.clear();
    // The orders hold a tie, a gap and a zero. The expected result is d1, a2, c3, b4: 2 comes
    // first, the two fives keep their insertion order, and 0 counts as not set and goes last.
    for (const auto& [order, label] : {std::pair{5, "a"}, {0, "b"}, {5, "c"}, {2, "d"}}) {
        TKrSchemeLine l;
        InitKrSchemeLine(l, order == 0 ? ksCredit : ksDebit);
        l.Order = order;
        l.AccountPattern = QStringLiteral(" 201 - {kontrahent} ");
        l.AmountExpression = QStringLiteral(" BRUTTO ");
        l.Description = QString::fromLatin1(label);
        s.Lines << l;
    }
    Schemes.SaveScheme(s, QStringLiteral("anna"));
    EXPECT_EQ(s.Version, 1);
    EXPECT_EQ(s.Name, QStringLiteral("Sprzedaż"));
    // Upper-casing reaches only the ASCII letters: "spż" becomes "SPż", with the last letter left
    // as it was.
    EXPECT_EQ(s.JournalCode, QStringLiteral("SPż"));
    QStringList order;
    for (const TKrSchemeLine& l : s.Lines)
        order << QStringLiteral("%1%2").arg(l.Description).arg(l.Order);
    EXPECT_EQ(order, (QStringList{"d1", "a2", "c3", "b4"}));
    // Account patterns lose their inner spaces as well as the outer ones, and the placeholder is
    // upper-cased.
    EXPECT_EQ(s.Lines.at(0).AccountPattern, QStringLiteral("201-{KONTRAHENT}"));
    EXPECT_EQ(s.Lines.at(0).AmountExpression, QStringLiteral("BRUTTO"));

    // Taken while the version is 1. The next save raises the stored version to 2, which makes this
    // copy out of date.
    TKrScheme stale = s;
    s.Description = QStringLiteral("zmiana");
    Schemes.SaveScheme(s, QStringLiteral("anna"));
    EXPECT_EQ(s.Version, 2);
    EXPECT_EQ(s.Lines.size(), 4);
    // Four rows and not eight: saving again replaces the lines instead of adding a second set.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat_pozycja")), 4);
    stale.Description = QStringLiteral("inna zmiana");
    EXPECT_EQ(MessageOf([&] { Schemes.SaveScheme(stale, QStringLiteral("ewa")); }),
              QStringLiteral("Schemat „Sprzedaż” zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));
    // The same object is saved twice, once for the message and once for the exception type, so a
    // refused save must not bring its version up to date.
    EXPECT_THROW(Schemes.SaveScheme(stale, QStringLiteral("ewa")), EKrConflictError);
    EXPECT_EQ(Text(QStringLiteral("SELECT opis FROM kr_schemat")), QStringLiteral("zmiana"));

    Schemes.DeleteScheme(s.Id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat_pozycja")), 0);
    // The row is already gone, so a repeated delete is reported as an error and does not pass
    // silently.
    EXPECT_EQ(MessageOf([&] { Schemes.DeleteScheme(s.Id); }), QStringLiteral("Nie znaleziono schematu (id %1).").arg(s.Id));
}

TEST_F(KrSchemeRepositoryTest, NamesAreUniquePerSourceAndOneDefaultRemains)
{
    TKrScheme a = NewScheme(QStringLiteral("Podstawowy"));
    a.IsDefault = true;
    Schemes.SaveScheme(a, QStringLiteral("anna"));
    TKrScheme same = NewScheme(QStringLiteral("Podstawowy"));
    EXPECT_EQ(MessageOf([&] { Schemes.SaveScheme(same, QStringLiteral("anna")); }),
              QStringLiteral("Schemat „Podstawowy” dla źródła „Faktura sprzedaży” już jest."));
    // The same name is accepted here because uniqueness is checked within one source kind.
    TKrScheme purchase = NewScheme(QStringLiteral("Podstawowy"), kskPurchaseInvoice);
    purchase.IsDefault = true;
    Schemes.SaveScheme(purchase, QStringLiteral("anna"));
    TKrScheme b = NewScheme(QStringLiteral("Drugi"));
    b.IsDefault = true;
    Schemes.SaveScheme(b, QStringLiteral("anna"));
    // One default for sales and one for purchases. Saving the second sales default took the flag
    // from the first, while the purchase default kept its own.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat WHERE domyslny = 1")), 2);
    TKrScheme reloaded;
    // The object in memory still says it is the default, so the cleared flag shows only after a
    // reload.
    ASSERT_TRUE(Schemes.FindScheme(a.Id, reloaded));
    EXPECT_FALSE(reloaded.IsDefault);
    EXPECT_EQ(Schemes.GetSchemes(Company).size(), 3);
}

TEST_F(KrSchemeRepositoryTest, StandardSetIsInstalledOnlyWhereMissing)
{
    TKrScheme own = NewScheme(QStringLiteral("Własny"));
    // Even an inactive scheme counts as present for its source, so none of the standard sales
    // schemes may be added next to it.
    own.Active = false;
    Schemes.SaveScheme(own, QStringLiteral("anna"));
    const int added = Schemes.InstallStandardSchemes(Company, QStringLiteral("anna"));
    int expected = 0;
    // The expected number follows the standard set instead of being fixed. With just the twelve
    // built-in schemes, four of them for sales, it comes to 8.
    for (const TKrScheme& s : TKrStandardSchemes::Schemes(kutSmall))
        expected += s.Source == kskSalesInvoice ? 0 : 1;
    EXPECT_EQ(added, expected);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat WHERE zrodlo = 1")), 1);
    EXPECT_EQ(Schemes.InstallStandardSchemes(Company, QStringLiteral("anna")), 0);

    const int categories = Schemes.InstallStandardCategoryAccounts(Company, QStringLiteral("anna"));
    EXPECT_EQ(categories, TKrStandardSchemes::CategoryAccounts(kutSmall).size());
    EXPECT_EQ(Schemes.InstallStandardCategoryAccounts(Company, QStringLiteral("anna")), 0);
}

TEST_F(KrSchemeRepositoryTest, CategoryAccountsByKindAndCode)
{
    TKrCategoryAccount a;
    InitKrCategoryAccount(a, Company, kckBankOperation);
    a.Code = QStringLiteral(" prowizja ");
    a.AccountNumber = QStringLiteral(" 402 ");
    Schemes.SaveCategoryAccount(a, QStringLiteral("anna"));
    EXPECT_EQ(a.Code, QStringLiteral("PROWIZJA"));
    EXPECT_EQ(a.Version, 1);
    TKrCategoryAccount found;
    // The lookup ignores letter case: the stored code is PROWIZJA.
    ASSERT_TRUE(Schemes.FindCategoryAccount(Company, kckBankOperation, QStringLiteral("Prowizja"), found));
    EXPECT_EQ(found.Id, a.Id);

    TKrCategoryAccount twin;
    InitKrCategoryAccount(twin, Company, kckBankOperation);
    twin.Code = QStringLiteral("PROWIZJA");
    twin.AccountNumber = QStringLiteral("403");
    // The message quotes the account already stored, 402, not the 403 that was being saved.
    EXPECT_EQ(MessageOf([&] { Schemes.SaveCategoryAccount(twin, QStringLiteral("anna")); }),
              QStringLiteral("Kategoria „PROWIZJA” (%1) ma już konto 402.").arg(KrCategoryKindCaption(kckBankOperation)));

    TKrCategoryAccount stale = a;
    a.AccountNumber = QStringLiteral("403");
    // The code is unchanged here, so the duplicate check must not count the row being saved as its
    // own twin.
    Schemes.SaveCategoryAccount(a, QStringLiteral("anna"));
    EXPECT_EQ(a.Version, 2);
    EXPECT_THROW(Schemes.SaveCategoryAccount(stale, QStringLiteral("ewa")), EKrConflictError);
    Schemes.DeleteCategoryAccount(a.Id);
    EXPECT_TRUE(Schemes.GetCategoryAccounts(Company).isEmpty());
}

TEST_F(KrSchemeRepositoryTest, WideningTheCategoryKindRebuildsTheTableAndKeepsItsRows)
{
    // Back to the first form of the table, with rows in it.
    TDbConnection& c = Db.Connection();
    c.ExecSQL(QStringLiteral("DROP TABLE kr_schemat_pozycja"));
    c.ExecSQL(QStringLiteral("DROP TABLE kr_schemat"));
    c.ExecSQL(QStringLiteral("DROP TABLE kr_konto_kategorii"));
    CreateKrSchemeTablesV1(c);
    // The tables were replaced by raw SQL, so whatever the cache holds for this connection must be
    // dropped before the repository uses them again.
    TDbTableCache::Forget(c);
    // Both %2 markers take the kind, so kind 3 gives code K3 and account 403.
    for (int kind = 1; kind <= 4; ++kind)
        c.ExecSQL(QStringLiteral("INSERT INTO kr_konto_kategorii (id_firma, rodzaj, kod, numer_konta, wersja) VALUES (%1, %2, 'K%2', '40%2', 1)")
                      .arg(Company)
                      .arg(kind));
    // Shows that the old limit is really in force; without this the later save would prove nothing
    // about the migration.
    EXPECT_THROW(c.ExecSQL(QStringLiteral("INSERT INTO kr_konto_kategorii (id_firma, rodzaj, kod, numer_konta) VALUES (%1, 5, 'X', '1')")
                               .arg(Company)),
                 Exception);

    TDbMigrator m;
    m.AddRebuildProc(QStringLiteral("SchematyTest"), 1, QStringLiteral("zakres rodzajów"), WidenKrCategoryKindV2);
    QString error;
    ASSERT_TRUE(m.Migrate(c, error)) << error.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_konto_kategorii")), 4);
    TKrCategoryAccount bank;
    InitKrCategoryAccount(bank, Company, kckBankOperation);
    bank.Code = QStringLiteral("PROWIZJA");
    bank.AccountNumber = QStringLiteral("402");
    Schemes.SaveCategoryAccount(bank, QStringLiteral("anna"));
    EXPECT_GT(bank.Id, 4); // ids are not reused
    // The four rows carried over plus the one just saved, all readable through the repository.
    EXPECT_EQ(Schemes.GetCategoryAccounts(Company).size(), 5);
    EXPECT_EQ(Text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pragma_foreign_key_check")), 0);
    // Looks into the stored table definition, so the wider range must be part of the table itself,
    // under its old name.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'kr_konto_kategorii' AND sql LIKE '%rodzaj BETWEEN 1 AND 20)%'")), 1);
}

TEST_F(KrSchemeRepositoryTest, WritesNeedTheChartOfAccountsRight)
{
    TKrScheme s = NewScheme(QStringLiteral("Podstawowy"));
    Schemes.SaveScheme(s, QStringLiteral("anna")); // by the fixture's administrator
    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    // Clears the session user on every way out of the test, so the user without rights does not
    // leak into later tests.
    auto cleanup = qScopeGuard([] { SetSessionUser(nullptr); });
    TKrScheme other = NewScheme(QStringLiteral("Drugi"));
    // The right that is checked depends on the object: an unsaved scheme needs the right to add, a
    // stored one the right to edit.
    EXPECT_EQ(MessageOf([&] { Schemes.SaveScheme(other, QStringLiteral("jan")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(MessageOf([&] { Schemes.SaveScheme(s, QStringLiteral("jan")); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf([&] { Schemes.DeleteScheme(s.Id); }), NoPermissionMessage(upDelete));
    EXPECT_EQ(MessageOf([&] { Schemes.InstallStandardSchemes(Company, QStringLiteral("jan")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_schemat")), 1);
}

TEST_F(KrSchemeRepositoryTest, CategoryAccountWritesNeedTheChartOfAccountsRight)
{
    TKrCategoryAccount a;
    InitKrCategoryAccount(a, Company, kckRevenue);
    a.Code = QStringLiteral("USLUGI");
    a.AccountNumber = QStringLiteral("701");
    Schemes.SaveCategoryAccount(a, QStringLiteral("anna")); // by the fixture's administrator
    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    auto cleanup = qScopeGuard([] { SetSessionUser(nullptr); });
    TKrCategoryAccount other;
    InitKrCategoryAccount(other, Company, kckRevenue);
    other.Code = QStringLiteral("TOWARY");
    other.AccountNumber = QStringLiteral("731");
    // Edits a copy, so the original stays as saved and can be compared with the stored row at the
    // end.
    TKrCategoryAccount changed = a;
    changed.AccountNumber = QStringLiteral("702");
    EXPECT_EQ(MessageOf([&] { Schemes.SaveCategoryAccount(other, QStringLiteral("jan")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(MessageOf([&] { Schemes.SaveCategoryAccount(changed, QStringLiteral("jan")); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf([&] { Schemes.DeleteCategoryAccount(a.Id); }), NoPermissionMessage(upDelete));
    EXPECT_EQ(MessageOf([&] { Schemes.InstallStandardCategoryAccounts(Company, QStringLiteral("jan")); }), NoPermissionMessage(upAdd));
    SetSessionUser(nullptr);
    const TKrCategoryAccounts stored = Schemes.GetCategoryAccounts(Company);
    ASSERT_EQ(stored.size(), 1);
    // Compares the whole record, so a refused edit that still changed the account or the version
    // would show.
    EXPECT_EQ(stored.at(0), a);
}
