/*
 * Exercises the transfer repository against a real test database: transfers with their documents,
 * export batches, file formats, company accounts and the rights that guard writing. SetUp migrates
 * the database and stores a company with one account, on which the transfers built by the helpers
 * rest. Results are read back through the repository, or by plain SQL where the tests need a view
 * or a state that its methods do not offer. An administrator is signed in by the fixture, and the
 * tests of rights replace that user with weaker ones.
 */
#include "db/testing/FixedSessionUser.h"
#include "db/testing/RightsProbe.h"
#include "db/testing/TestDatabase.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/testing/QtPrinters.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Two different accounts: the first is the company's own and pays, the second belongs to the
// recipient.
const QString kStoreNrb = QStringLiteral("61109010140000071219812874");
const QString kStoreOtherNrb = QStringLiteral("10105000997603123456789123");

} // namespace

class TransferRepositoryTest : public TTestDatabaseTest {
protected:
    // The order matters: the tables must exist before the company is added, and the account needs
    // the company's id. Saving fills Account.Id, which Transfer puts into the transfers it builds.
    void SetUp() override
    {
        RegisterTransferMigrations();
        QString error;
        ASSERT_TRUE(TDbMigrator::Global().Migrate(Db.Connection(), error)) << error.toStdString();
        Company = Db.AddCompany();
        NewCompanyAccount(Account, Company);
        Account.AccountNumber = kStoreNrb;
        Account.Name = QStringLiteral("Główny");
        Repo.SaveAccount(Account);
    }
    // Builds a complete transfer in memory without storing it, so a test can change fields before
    // the first save.
    TTransfer Transfer(TDateTime ADate, TTransferStatus AStatus = TTransferStatus::tsDraft)
    {
        TTransfer t;
        InitTransfer(t, Company, ADate);
        t.Status = AStatus;
        t.CompanyAccountId = Account.Id;
        t.PayerAccount = Account.AccountNumber;
        t.RecipientName = QStringLiteral("Odbiorca");
        t.RecipientAccount = kStoreOtherNrb;
        t.Amount = Currency::FromInt(100);
        t.Title = QStringLiteral("Tytuł");
        return t;
    }
    // Saves the transfer and returns it with the Id the database gave it. Later calls get higher
    // ids, which the sorting test relies on.
    TTransfer Stored(TDateTime ADate, TTransferStatus AStatus = TTransferStatus::tsDraft,
                     const TTransferDocuments& ADocuments = {})
    {
        TTransfer t = Transfer(ADate, AStatus);
        t.Documents = ADocuments;
        Repo.SaveTransfer(t);
        return t;
    }
    // Reads the first column of the first row; a query without rows gives an empty string.
    QString Text(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    }
    // Must be in place before SetUp runs, because SaveAccount there already asks for the right to
    // edit.
    TSignedInAdmin SignedIn;
    TTransferRepository Repo{&Db.Connection()};
    TCompanyBankAccount Account;
    int Company = 0;
};

TEST_F(TransferRepositoryTest, TransfersListNewestFirstWithTheirDocumentsAndAStatusFilter)
{
    const Currency half = Currency::FromInt(50);
    // Transfers a and b fall on the same day, so only their ids can decide which comes first: b
    // was stored later and is listed before a.
    const TTransfer a = Stored(EncodeDate(2026, 10, 15), TTransferStatus::tsDraft,
                               {NewTransferDocument(3, QString(), QStringLiteral("ksef-1"), half, {}),
                                NewTransferDocument(0, QStringLiteral("FV 2"), {}, half, {})});
    const TTransfer b = Stored(EncodeDate(2026, 10, 15), TTransferStatus::tsApproved, {NewTransferDocument(0, QStringLiteral("FV 9"), {}, {}, {})});
    const TTransfer c = Stored(EncodeDate(2026, 10, 20), TTransferStatus::tsExported);
    const TTransfer older = Stored(EncodeDate(2026, 9, 1));

    TTransferFilter filter;
    filter.CompanyId = Company;
    const TTransfers all = Repo.GetTransfers(filter);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].Id, c.Id); // the newest day first, then the highest id
    EXPECT_EQ(all[1].Id, b.Id);
    EXPECT_EQ(all[2].Id, a.Id);
    EXPECT_EQ(all[3].Id, older.Id);
    ASSERT_EQ(all[2].Documents.size(), 2u);
    // The document came without a number and gets one from its position in the list; its KSeF
    // number is put into capitals.
    EXPECT_EQ(all[2].Documents[0].Number, QStringLiteral("Dokument 1")); // a document without a number
    EXPECT_EQ(all[2].Documents[0].KsefNumber, QStringLiteral("KSEF-1"));
    EXPECT_EQ(all[2].Documents[0].PurchaseId, 3);
    EXPECT_EQ(all[2].Documents[1].Number, QStringLiteral("FV 2"));
    EXPECT_EQ(all[1].Documents.size(), 1u);

    // Each condition excludes something different: the status drops b and c, while the date drops
    // the older draft of September.
    filter.Statuses = {TTransferStatus::tsDraft};
    filter.DateFrom = EncodeDate(2026, 10, 1);
    const TTransfers drafts = Repo.GetTransfers(filter);
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0].Id, a.Id);
    EXPECT_EQ(drafts[0].Documents.size(), 2u); // the approved transfer's document is attached to nobody

    TTransfer found;
    ASSERT_TRUE(Repo.FindTransfer(a.Id, found));
    EXPECT_EQ(found.Documents.size(), 2u);
    EXPECT_EQ(found.ExecutionDate, EncodeDate(2026, 10, 15));
    // A failed search also resets the result, so the transfer found before does not linger in it.
    EXPECT_FALSE(Repo.FindTransfer(9999, found));
    EXPECT_EQ(found.Id, 0);
}

TEST_F(TransferRepositoryTest, SavingKeepsTheCreatorAndRewritesTheDocuments)
{
    TTransfer t = Transfer(EncodeDate(2026, 10, 15));
    t.CreatedBy = QStringLiteral("anna");
    // Half a grosz is rounded up: 100.005 is read back as 100.01.
    t.Amount = Currency::FromString(QStringLiteral("100.005")); // stored to the grosz
    t.Documents = {NewTransferDocument(0, QStringLiteral("FV 1"), {}, {}, {})};
    Repo.SaveTransfer(t);
    EXPECT_GT(t.Id, 0);
    // Both times of a new transfer come from one moment, in the object as well as in the row.
    EXPECT_EQ(t.CreatedAt, t.ModifiedAt);
    EXPECT_EQ(Text(QStringLiteral("SELECT data_utworzenia FROM przelew")), Text(QStringLiteral("SELECT data_modyfikacji FROM przelew")));
    const TDateTime created = t.CreatedAt;

    // Another creator and another date are offered on purpose: changing a stored transfer must
    // ignore both, while the emptied document list must replace the old one.
    t.CreatedBy = QStringLiteral("piotr");
    t.CreatedAt = EncodeDate(2000, 1, 1);
    t.Documents.clear();
    Repo.SaveTransfer(t);
    TTransfer stored;
    ASSERT_TRUE(Repo.FindTransfer(t.Id, stored));
    EXPECT_EQ(stored.CreatedBy, QStringLiteral("anna"));
    // Compared with a small tolerance, as the time has been through the database and back.
    EXPECT_NEAR(stored.CreatedAt, created, 1e-8);
    EXPECT_TRUE(stored.Documents.empty());
    EXPECT_EQ(stored.Amount, Currency::FromString(QStringLiteral("100.01")));

    TTransfer gone = t;
    // An id other than 0 means a change of an existing row; if there is none, saving fails and
    // adds nothing in its place.
    gone.Id = 9999;
    EXPECT_EQ(MessageOf<ETransferError>([&] { Repo.SaveTransfer(gone); }), QStringLiteral("Nie znaleziono przelewu do zmiany."));

    // Export id 0 means that no batch is given. As the transfer had none before, it still has
    // none.
    Repo.SetTransferStatus(t.Id, TTransferStatus::tsExported, 0);
    ASSERT_TRUE(Repo.FindTransfer(t.Id, stored));
    EXPECT_EQ(stored.Status, TTransferStatus::tsExported);
    EXPECT_EQ(stored.ExportId, 0);
    TTransferExport batch;
    batch.CompanyId = Company;
    // Longer than the column allows; the name is cut to 260 characters and causes no error.
    batch.FileName = QString(300, u'f');
    batch.Total = Currency::FromInt(100);
    Repo.AddExport(batch);
    EXPECT_GT(batch.Id, 0);
    Repo.SetTransferStatus(t.Id, TTransferStatus::tsCancelled, batch.Id);
    Repo.SetTransferStatus(t.Id, TTransferStatus::tsCancelled, 0); // 0 keeps the batch
    ASSERT_TRUE(Repo.FindTransfer(t.Id, stored));
    EXPECT_EQ(stored.ExportId, batch.Id);
    EXPECT_EQ(MessageOf<ETransferError>([&] { Repo.SetTransferStatus(9999, TTransferStatus::tsDraft, 0); }), QStringLiteral("Nie znaleziono przelewu (id 9999)."));
    const TTransferExports exports = Repo.GetExports(Company);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0].FileName.size(), 260);
    // The batch was added without a format, which reads back as 0.
    EXPECT_EQ(exports[0].FormatId, 0);

    Repo.SetWhiteList(t.Id, TTransferWhiteListStatus::twsListed, EncodeDate(2026, 10, 15), QString(60, u'e'));
    // Differs from SetTransferStatus, which throws for an unknown id.
    Repo.SetWhiteList(9999, TTransferWhiteListStatus::twsListed, 0, QString()); // nothing to change, no error
    ASSERT_TRUE(Repo.FindTransfer(t.Id, stored));
    EXPECT_EQ(stored.WhiteListStatus, TTransferWhiteListStatus::twsListed);
    // The evidence is cut from 60 to 50 characters.
    EXPECT_EQ(stored.WhiteListEvidence, QString(50, u'e'));

    Repo.DeleteTransfer(t.Id);
    // Deleting a transfer that is already gone is no error.
    Repo.DeleteTransfer(t.Id);
    EXPECT_FALSE(Repo.FindTransfer(t.Id, stored));
}

TEST_F(TransferRepositoryTest, AnUnknownStoredCodeFailsTheRead)
{
    const TTransfer t = Stored(EncodeDate(2026, 10, 15));
    // Plain SQL is used because 7 is not a known status. Reading must fail with a message that
    // names the code, not hand out an undefined status.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE przelew SET status_bialej_listy = 7"));
    TTransfer found;
    try {
        Repo.FindTransfer(t.Id, found);
        FAIL();
    } catch (const EArgumentOutOfRange& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieznany status białej listy przelewu: 7."));
    }
}

TEST_F(TransferRepositoryTest, BuiltInFormatsAreAddedOnceAndRefreshedKeepingTheirActiveFlag)
{
    // The result counts the rows added or refreshed: 2 on the first call, 0 when nothing differs,
    // and 1 below, after one row has been altered.
    EXPECT_EQ(Repo.EnsureBuiltInFormats(), 2);
    EXPECT_EQ(Repo.EnsureBuiltInFormats(), 0);
    TTransferFileFormat elixir;
    ASSERT_TRUE(Repo.FindFormatByName(QStringLiteral("  elixir-o (pli) "), elixir));
    EXPECT_TRUE(elixir.BuiltIn);
    // Simulates a row with an outdated template that a user has switched off. The refresh has to
    // restore the template but respect the user's choice.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE przelew_format SET pozycja = 'stary {LP}', aktywny = 0 WHERE id = %1").arg(elixir.Id));
    EXPECT_EQ(Repo.EnsureBuiltInFormats(), 1);
    TTransferFileFormat refreshed;
    ASSERT_TRUE(Repo.FindFormat(elixir.Id, refreshed));
    EXPECT_EQ(refreshed.LineTemplate, elixir.LineTemplate);
    EXPECT_FALSE(refreshed.Active);
    // The argument asks for active formats only, so the switched-off one is missing here and
    // present in the next line.
    EXPECT_EQ(Repo.GetFormats(true).size(), 1u);
    EXPECT_EQ(Repo.GetFormats(false).size(), 2u);
}

TEST_F(TransferRepositoryTest, FormatsOfUsersAreCheckedAndGuarded)
{
    Repo.EnsureBuiltInFormats();
    TTransferFileFormat builtIn;
    ASSERT_TRUE(Repo.FindFormatByName(QStringLiteral("Elixir-O (PLI)"), builtIn));
    TTransferFileFormat mine = CopyTransferFileFormat(builtIn, QStringLiteral(" Mój bank "));
    mine.FileExtension = QStringLiteral(".TXT");
    // Saving writes the normalized values back into its argument: the name loses its outer blanks
    // and ".TXT" becomes "txt".
    Repo.SaveFormat(mine);
    EXPECT_GT(mine.Id, 0);
    EXPECT_EQ(mine.Name, QStringLiteral("Mój bank"));
    EXPECT_EQ(mine.FileExtension, QStringLiteral("txt"));

    TTransferFileFormat bad = mine;
    bad.LineTemplate = QStringLiteral("{X}");
    // A copy has no Id and so counts as a new format. Its name differs from the stored one in case
    // only, and "Ó" against "ó" needs more than the ASCII folding built into SQLite.
    TTransferFileFormat twin = CopyTransferFileFormat(mine, QStringLiteral("MÓJ BANK"));
    TTransferFileFormat missing = mine;
    missing.Id = 9999;
    // A free name, so the refusal of a taken name cannot hide the one expected for a missing row.
    missing.Name = QStringLiteral("Inny");
    TTransferFileFormat storedBuiltIn = builtIn;
    // Clearing the flag in memory must not open the row: the repository has to look at what is
    // stored under the Id.
    storedBuiltIn.BuiltIn = false;
    // The actions capture the formats above by reference and run only in the loop below, one at a
    // time.
    const struct {
        const char* Name;
        std::function<void()> Action;
        QString Message;
    } cases[] = {
        {"a built-in format", [&] { Repo.SaveFormat(builtIn); }, QStringLiteral("Formatu wbudowanego nie można zmieniać - utwórz kopię i zmień kopię.")},
        {"a stored built-in row", [&] { Repo.SaveFormat(storedBuiltIn); },
         QStringLiteral("Formatu wbudowanego nie można zmieniać - utwórz kopię i zmień kopię.")},
        {"a template error", [&] { Repo.SaveFormat(bad); }, QStringLiteral("Pozycja - Znak 1: Nieznany mnemonik {X}.")},
        {"a name taken", [&] { Repo.SaveFormat(twin); }, QStringLiteral("Format o nazwie \"MÓJ BANK\" już istnieje.")},
        {"a format not stored", [&] { Repo.SaveFormat(missing); }, QStringLiteral("Nie znaleziono formatu do zmiany.")},
        {"deleting a built-in format", [&] { Repo.DeleteFormat(builtIn.Id); }, QStringLiteral("Formatu wbudowanego nie można usunąć.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<ETransferError>(c.Action), c.Message) << c.Name;

    TTransferExport batch;
    batch.CompanyId = Company;
    batch.FormatId = mine.Id;
    Repo.AddExport(batch);
    // An export batch refers to the format, so the row has to stay; the message points to marking
    // it inactive instead.
    EXPECT_EQ(MessageOf<ETransferError>([&] { Repo.DeleteFormat(mine.Id); }),
              QStringLiteral("Formatu \"Mój bank\" nie można usunąć - użyto go w eksportach przelewów. Oznacz go jako nieaktywny."));
    // With the batches gone nothing refers to the format any more, so the first deletion succeeds
    // and the second finds nothing to do.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM przelew_eksport"));
    Repo.DeleteFormat(mine.Id);
    Repo.DeleteFormat(mine.Id);
    EXPECT_FALSE(Repo.FindFormat(mine.Id, mine));
}

TEST_F(TransferRepositoryTest, DefaultAccountPayerAndTheRightsOfAccountWrites)
{
    TCompanyBankAccount a;
    // The currency is matched whatever its case.
    EXPECT_TRUE(Repo.DefaultAccount(Company, QStringLiteral("pln"), a));
    EXPECT_EQ(a.Id, Account.Id);
    Account.Active = false;
    Repo.SaveAccount(Account);
    EXPECT_FALSE(Repo.DefaultAccount(Company, QStringLiteral("PLN"), a)); // the only PLN account is inactive
    // The account found before is cleared from the result when no active one is left.
    EXPECT_EQ(a.Id, 0);

    const TTransferPayer payer = Repo.Payer(Company);
    EXPECT_EQ(payer.Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(MessageOf<ETransferError>([&] { Repo.Payer(9999); }), QStringLiteral("Nie znaleziono firmy (id 9999)."));

    // Accounts can be changed by those who may edit either invoices or transfers. The right to add
    // transfers is not enough.
    const struct {
        const char* Who;
        QStringList Granted;
        bool Allowed;
    } users[] = {
        {"viewer of transfers", {QStringLiteral("TRANSFERS:podglad")}, false},
        {"adder of transfers", {QStringLiteral("TRANSFERS:dodawanie")}, false},
        {"editor of invoices", {QStringLiteral("INVOICES:edycja")}, true},
        {"editor of transfers", {QStringLiteral("TRANSFERS:edycja")}, true},
    };
    for (const auto& u : users) {
        TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), u.Granted);
        // A copy is edited, so Account keeps its old name and the last check can tell whose save
        // was the last to succeed.
        TCompanyBankAccount edited = Account;
        edited.Name = QString::fromUtf8(u.Who);
        // MessageOf gives an empty text when nothing is thrown, which is what an allowed save must
        // produce.
        EXPECT_EQ(MessageOf<ETransferError>([&] { Repo.SaveAccount(edited); }), u.Allowed ? QString() : NoPermissionMessage(TUserPermission::upEdit)) << u.Who;
    }
    // No session user at all counts as a user without rights.
    SetSessionUser(nullptr);
    EXPECT_EQ(MessageOf<ETransferError>([&] { Repo.SaveAccount(Account); }), NoPermissionMessage(TUserPermission::upEdit)) << "nobody signed in";
    // The name from the last permitted save is still there, so the refused save wrote nothing. The
    // account is inactive by now, hence the false.
    EXPECT_EQ(Repo.GetAccounts(Company, false).front().Name, QStringLiteral("editor of transfers"));
}

TEST_F(TransferRepositoryTest, AnAccountsOnlyDatabaseMigratesToAllTablesAndKeepsItsAccounts)
{
    // The form of a database made by the earlier accounts-only store: "Przelewy" 1 and firma_rachunek alone.
    TDbConnection& c = Db.Connection();
    // Dropped from the dependent tables to those they refer to: documents before transfers,
    // transfers before batches, batches before formats.
    for (const char* table : {"przelew_dokument", "przelew", "przelew_eksport", "przelew_format"})
        c.ExecSQL(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
    // Without its version row the second migration counts as not run, so CreateSchema has to carry
    // it out again.
    c.ExecSQL(QStringLiteral("DELETE FROM wersja_bazy WHERE modul = 'Przelewy' AND wersja = 2"));
    // The tables were dropped behind the cache's back, so what it remembers about this connection
    // must go before SchemaExists is asked.
    TDbTableCache::Forget(c);
    EXPECT_FALSE(Repo.SchemaExists());

    Repo.CreateSchema();
    EXPECT_TRUE(Repo.SchemaExists());
    EXPECT_EQ(Text(QStringLiteral("SELECT MAX(wersja) FROM wersja_bazy WHERE modul = 'Przelewy'")), QStringLiteral("2"));
    // Looks up tables and indexes by name in SQLite's own catalogue; exactly one entry of each is
    // expected.
    for (const char* name : {"firma_rachunek", "przelew_format", "przelew_eksport", "przelew", "przelew_dokument", "ix_przelew_firma_data",
                             "ix_przelew_identyfikator_zbiorczy", "ix_przelew_dokument_faktura"})
        EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(name))), QStringLiteral("1"))
            << name;
    // The account stored by SetUp was in the one table left alone and has to survive the
    // migration.
    ASSERT_EQ(Repo.GetAccounts(Company, false).size(), 1u);
    TTransfer t = Transfer(EncodeDate(2026, 10, 15));
    t.CollectiveId = QStringLiteral("kolektywny");
    t.Documents = {NewTransferDocument(0, QStringLiteral("FV 1"), {}, {}, {})};
    Repo.SaveTransfer(t);
    TTransfer stored;
    ASSERT_TRUE(Repo.FindTransfer(t.Id, stored));
    // The collective id is stored in capitals, whatever was typed.
    EXPECT_EQ(stored.CollectiveId, QStringLiteral("KOLEKTYWNY"));
    EXPECT_EQ(stored.Documents.size(), 1u);
    // Deleting a transfer takes its documents along.
    c.ExecSQL(QStringLiteral("DELETE FROM przelew"));
    EXPECT_EQ(Text(QStringLiteral("SELECT COUNT(*) FROM przelew_dokument")), QStringLiteral("0"));
}

TEST_F(TransferRepositoryTest, EveryWriteOfTheRepositoryAsksTheTransfersRightsItself)
{
    TTransfer stored = Stored(EncodeDate(2026, 10, 15));
    // Condenses the tables into one text, so that a single comparison shows whether a write
    // changed anything. COALESCE is needed because joining a NULL would turn the entry of that
    // transfer into NULL, and group_concat would skip it.
    const auto state = [this] {
        return Text(QStringLiteral("SELECT (SELECT COUNT(*) FROM przelew) || '/' || (SELECT group_concat(stan || ':' || tytul || ':' || "
                                   "COALESCE(status_bialej_listy, '') || ':' || COALESCE(id_przelew_eksport, ''), ',') FROM przelew) "
                                   "|| '/' || (SELECT COUNT(*) FROM przelew_format) || '/' || (SELECT COUNT(*) FROM przelew_eksport)"));
    };
    TTransferExport batch;
    batch.CompanyId = Company;
    batch.FormatName = QStringLiteral("Elixir-O");
    batch.FileName = QStringLiteral("przelewy.pli");
    batch.Count = 1;
    // The rows run in this order on the same data. DeleteTransfer has to come last, since earlier
    // rows change the transfer it removes. The transfer added by the first row remains, which
    // keeps the state text from turning NULL once the other is deleted. The calls work on local
    // copies where the repository writes back into its argument, because a call is made again
    // after its refusal.
    const struct {
        const char* Write;
        TUserPermission Right;
        std::function<void()> Call;
    } writes[] = {
        {"SaveTransfer (new)", upAdd, [&] { TTransfer t = Transfer(EncodeDate(2026, 10, 16)); Repo.SaveTransfer(t); }},
        {"SaveTransfer (stored)", upEdit, [&] { TTransfer t = stored; t.Title = QStringLiteral("Zmiana"); Repo.SaveTransfer(t); }},
        {"SetTransferStatus", upEdit, [&] { Repo.SetTransferStatus(stored.Id, TTransferStatus::tsApproved, 0); }},
        {"SetWhiteList", upEdit,
         [&] { Repo.SetWhiteList(stored.Id, TTransferWhiteListStatus::twsListed, EncodeDate(2026, 10, 15), QStringLiteral("plik")); }},
        {"AddExport", upEdit, [&] { TTransferExport b = batch; Repo.AddExport(b); }},
        {"EnsureBuiltInFormats", upEdit, [&] { Repo.EnsureBuiltInFormats(); }},
        {"DeleteTransfer", upDelete, [&] { Repo.DeleteTransfer(stored.Id); }},
    };
    for (const auto& w : writes) {
        ExpectRefusedWithNothingWritten(QStringLiteral("TRANSFERS"), w.Write, w.Call, state, NoPermissionMessage(w.Right));
        // Grants just the one right named in the row, so a write that asked for a different right
        // would be refused here.
        TFixedSessionUser::InstallGranted(QStringLiteral("ewa"), {QStringLiteral("TRANSFERS:") + PermissionCode(w.Right)});
        const QString before = state();
        EXPECT_NO_THROW(w.Call()) << w.Write;
        // Guards the refusal check as well: if a call changed nothing that the state text shows,
        // an unchanged state after a refusal would prove nothing.
        EXPECT_NE(state(), before) << w.Write << " as the holder of its right";
    }
}
