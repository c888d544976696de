/*
 * Exercises the contractor repository's writes against a test database and judges each one by the
 * rows left behind, the history rows written, the object handed back to the caller and the exact
 * Polish message of a refusal. GoogleTest builds a new fixture for each TEST_F, so those tests
 * start with one company and no contractors. The usual path is to build a contractor in memory,
 * save it, alter the same object and save again, with a row count taken before the step under
 * test. The session user and the set of VIES-active NIPs live outside the fixture, so tests that
 * depend on them set them first. The last test drives the change history class directly, without
 * the fixture.
 */
#include "contractors/register/uContractorChangeHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompany.h"
#include "contractors/register/tests/RegisterTestSupport.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

class ContractorRepositoryWriteTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    ContractorRepositoryWriteTest() : FCompany(Db.AddCompany()), Repo(&Db.Connection(), FCompany) {}
    // A test may install another session user, as the rights test does with "jan". Clearing it
    // here keeps that user from lasting into the next test.
    ~ContractorRepositoryWriteTest() override { SetSessionUser(nullptr); }

    // Builds the contractor in memory only; nothing is stored until Save. Tests that need a second
    // contractor pass another NIP so that the two can be told apart.
    static TContractor NewContractor(const QString& AShortName, const QString& ANip = QStringLiteral("1234563218"))
    {
        TContractor c;
        // Must come before the assignments, since it prepares the whole record. The country, data
        // source and active flag that the first test expects in the history are not set in this
        // helper.
        InitContractor(c);
        c.ShortName = AShortName;
        c.Name = AShortName + QStringLiteral(" sp. z o.o.");
        c.TaxId = ANip;
        c.Address.Line1 = QStringLiteral("ul. Polna 1");
        c.Address.Line2 = QStringLiteral("00-001 Warszawa");
        return c;
    }
    // Returns the object after Save has put the new Id into it. Saving that object again is
    // therefore an update of the same row, not a second insert.
    TContractor Saved(const QString& AShortName, const QString& ANip = QStringLiteral("1234563218"))
    {
        TContractor c = NewContractor(AShortName, ANip);
        Repo.Save(c, QString());
        return c;
    }
    // Leaves Id and IsDefault untouched, so SaveBankAccount treats the account as new and settles
    // the default flag itself.
    static TContractorBankAccount Account(const QString& ANumber, const QString& ACurrency = QStringLiteral("PLN"))
    {
        TContractorBankAccount a;
        a.AccountNumber = ANumber;
        a.Currency = ACurrency;
        return a;
    }
    int Count(const QString& ASql) { return CountOf(Db.Connection(), ASql); }
    // Members are built in this order, whatever the initialiser list says: FCompany needs Db to
    // add its row, and Repo needs both the connection and the company id. Destruction runs in
    // reverse, so Repo goes before the connection it points to.
    TTestDatabase Db;
    int FCompany;
    TContractorRepository Repo;
};

TEST_F(ContractorRepositoryWriteTest, SavingANewContractorRecordsItsSetFieldsInOrder)
{
    TContractor c = NewContractor(QStringLiteral("ABC"));
    Repo.Save(c, QString());
    // An ASSERT, because the query below looks up the history by this Id and would prove nothing
    // without a real one.
    ASSERT_GT(c.Id, 0);
    EXPECT_EQ(c.CreatedAt, c.ModifiedAt);

    // Ordering by id gives the rows in the order they were written, which is the order the
    // expected list checks.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT operacja, zrodlo, pole, bylo, jest, id_firma FROM kontrahent_zmiana "
                                               "WHERE kontrahent = :k ORDER BY id"));
    q.ParamByName(QStringLiteral("k")).SetAsInteger(c.Id);
    QStringList rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        EXPECT_EQ(q.Fields(0).AsInteger(), 1);
        EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("Kartoteka kontrahentów"));
        // A new contractor has no earlier value, so the old-value column must be NULL in each row.
        EXPECT_TRUE(q.Fields(3).IsNull());
        EXPECT_EQ(q.Fields(5).AsInteger(), FCompany);
        rows << q.Fields(2).AsString() + QStringLiteral("=") + q.Fields(4).AsString();
    }
    // Nine rows, one for each field that holds a value; fields left empty, such as the notes, add
    // none. Values are recorded in display form: the NIP set as 1234563218 appears as
    // 123-456-32-18, and the active flag as "tak".
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Skrót=ABC"), QStringLiteral("Nazwa=ABC sp. z o.o."),
                                 QStringLiteral("Rodzaj identyfikatora=NIP"),
                                 QStringLiteral("Identyfikator podatkowy=123-456-32-18"), QStringLiteral("Adres - kraj=PL"),
                                 QStringLiteral("Adres - linia 1=ul. Polna 1"),
                                 QStringLiteral("Adres - linia 2=00-001 Warszawa"),
                                 QStringLiteral("Źródło danych=Wprowadzony ręcznie"), QStringLiteral("Aktywny=tak")}));
}

TEST_F(ContractorRepositoryWriteTest, UpdateKeepsCreationAndRecordsOnlyRealChanges)
{
    TContractor c = Saved(QStringLiteral("ABC"));
    const TDateTime created = c.CreatedAt;
    const int before = Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana"));
    // The caller's creation date is not taken over: Save keeps the stored one and puts it back
    // into the object, as the check below shows.
    c.CreatedAt = 1;
    // Save trims the ends and collapses repeated spaces, which gives "ABC sp. z o.o." again. That
    // equals the stored name, so it must not count as a change.
    c.Name = QStringLiteral("  ABC   sp. z o.o. ");
    c.Notes = QStringLiteral("Uwaga");
    // With the flag off, the correspondence address is dropped even though a line is filled in:
    // its column stays NULL and no history row appears for it.
    c.HasCorrespondenceAddress = false;
    c.CorrespondenceAddress.Line1 = QStringLiteral("nie zapisywać");
    Repo.Save(c, QStringLiteral("Test"));
    EXPECT_EQ(c.CreatedAt, created);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana")), before + 1); // only "Uwagi"
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent WHERE koresp_adres_linia1 IS NULL AND eori IS NULL")), 1);

    // Another company's repository never reaches it, and its refusal writes nothing.
    TContractorRepository other(&Db.Connection(), Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454")));
    // The Id is valid but belongs to the first company, so the answer is the same as for a
    // contractor that has been deleted.
    EXPECT_EQ(MessageOf([&] { other.Save(c, QString()); }),
              QStringLiteral("Kontrahent o identyfikatorze %1 nie istnieje - mógł zostać usunięty.").arg(c.Id));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana")), before + 1);
}

TEST_F(ContractorRepositoryWriteTest, AFailureInsideTheWriteRollsBackTheRowAndItsHistory)
{
    // "Aktywny" is the last of the nine history rows, so the trigger fires when the eight before
    // it are already inserted. Only a transaction around the whole save can leave both tables
    // empty afterwards.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TRIGGER tr_stop BEFORE INSERT ON kontrahent_zmiana "
                                           "WHEN NEW.pole = 'Aktywny' BEGIN SELECT RAISE(ABORT, 'stop'); END"));
    TContractor c = NewContractor(QStringLiteral("ABC"));
    EXPECT_FALSE(MessageOf([&] { Repo.Save(c, QString()); }).isEmpty());
    // The object must not keep an Id whose row was rolled back; with 0 it can still be saved as a
    // new contractor.
    EXPECT_EQ(c.Id, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana")), 0);
}

TEST_F(ContractorRepositoryWriteTest, WritesNeedTheSessionUsersRights)
{
    // Saved while the fixture's admin is still signed in, because the user installed next could
    // not create it.
    TContractor c = Saved(QStringLiteral("ABC"));
    TFixedSessionUser::Install(QStringLiteral("jan"), false); // no right at all
    const int rows = Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana"));
    TContractor n = NewContractor(QStringLiteral("Nowy"), QStringLiteral("5260250274"));
    TContractorBankAccount a = Account(QStringLiteral("61109010140000071219812874"));
    // One call for each kind of write: insert, update, bank account, delete and suspension of the
    // history. A new write method needs its own entry here to be covered by the rights check.
    const QList<std::function<void()>> writes{[&] { Repo.Save(n, QString()); },
                                              [&] { Repo.Save(c, QString()); },
                                              [&] { Repo.SaveBankAccount(c.Id, a, QString()); },
                                              [&] { Repo.Delete(c.Id, QString()); },
                                              [&] { Repo.ChangeHistory().SetSuspension(true, QStringLiteral("kontrola")); }};
    for (const auto& w : writes)
        EXPECT_THROW(w(), ESessionRights);
    // A count of 1 covers two refusals at once: an insert that slipped through would give 2, a
    // delete 0.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana")), rows);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_historia_firma")), 0);
}

TEST_F(ContractorRepositoryWriteTest, AccountsKeepOneDefaultPerCurrencyAndForgetTheCheckOfAChangedNumber)
{
    TContractor c = Saved(QStringLiteral("ABC"));
    TContractorBankAccount first = Account(QStringLiteral("61109010140000071219812874"));
    Repo.SaveBankAccount(c.Id, first, QString());
    EXPECT_TRUE(first.IsDefault); // the only account of its currency
    TContractorBankAccount second = Account(QStringLiteral("27114020040000300201355387"));
    // Asking for the flag on a second PLN account must take it away from the first, since a
    // currency has one default.
    second.IsDefault = true;
    Repo.SaveBankAccount(c.Id, second, QString());
    // Read back from the database, because the local "first" still holds IsDefault as true from
    // its own save.
    TContractorBankAccounts stored = Repo.GetBankAccounts(c.Id);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(stored.at(0).IsDefault);
    EXPECT_TRUE(stored.at(1).IsDefault);

    second.WhiteListStatus = TWhiteListStatus::wlListed;
    second.WhiteListDate = 46000;
    second.WhiteListRequestId = QStringLiteral("X");
    Repo.SaveBankAccount(c.Id, second, QString());
    EXPECT_EQ(second.WhiteListStatus, TWhiteListStatus::wlListed); // same number: kept
    // The white list result belongs to a number, not to the account row. A new number under the
    // same Id resets the status and the date, and Save writes the reset into the caller's object.
    second.AccountNumber = QStringLiteral("10105000997603123456789123");
    Repo.SaveBankAccount(c.Id, second, QString());
    EXPECT_EQ(second.WhiteListStatus, TWhiteListStatus::wlNotChecked);
    EXPECT_EQ(second.WhiteListDate, 0);

    Repo.DeleteBankAccount(second.Id, QString());
    stored = Repo.GetBankAccounts(c.Id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.at(0).IsDefault); // the flag passed to the remaining account

    TContractor other = Saved(QStringLiteral("XYZ"), QStringLiteral("5260250274"));
    // The copy keeps the Id of an account owned by ABC. Saving it under XYZ must be refused, or
    // the account would move to another contractor.
    TContractorBankAccount foreign = stored.at(0);
    EXPECT_EQ(MessageOf([&] { Repo.SaveBankAccount(other.Id, foreign, QString()); }),
              QStringLiteral("Rachunek o identyfikatorze %1 nie istnieje lub należy do innego kontrahenta.").arg(foreign.Id));
}

TEST_F(ContractorRepositoryWriteTest, DeleteIsRefusedWhileAnyTableRefersToTheContractor)
{
    const TContractor abc = Saved(QStringLiteral("ABC"));
    const TContractor other = Saved(QStringLiteral("XYZ"), QStringLiteral("5260250274"));
    auto& c = Db.Connection();
    // The scan finds tables by their column names; this one declares no foreign key at all.
    c.ExecSQL(QStringLiteral("CREATE TABLE faktura (id INTEGER PRIMARY KEY, id_kontrahent INTEGER, id_kontrahent_rachunek INTEGER)"));
    // QString::arg fills both %1 markers with the same number. The three rows hold six values, yet
    // the message reports faktura (3): id_kontrahent_rachunek refers to a bank account, so it is
    // not counted even when its number equals the contractor's Id.
    for (int i = 0; i < 3; ++i)
        c.ExecSQL(QStringLiteral("INSERT INTO faktura (id_kontrahent, id_kontrahent_rachunek) VALUES (%1, %1)").arg(abc.Id));
    // Names of a shared database are data, never SQL: neither of these may rewrite a statement or stop the scan.
    c.ExecSQL(QStringLiteral("CREATE TABLE \"x\"\"; DELETE FROM kontrahent; --\" (id_kontrahent INTEGER)"));
    // The row refers to XYZ, so this table must be missing from the message about ABC and show up
    // in the lookup for XYZ at the end.
    c.ExecSQL(QStringLiteral("INSERT INTO \"x\"\"; DELETE FROM kontrahent; --\" VALUES (%1)").arg(other.Id));
    c.ExecSQL(QStringLiteral("CREATE TABLE tymczasowa (id_kontrahent INTEGER)"));
    c.ExecSQL(QStringLiteral("CREATE VIEW widok AS SELECT id_kontrahent FROM tymczasowa"));
    // The view still lists an id_kontrahent column, but reading it now fails. The scan has to get
    // past it and still report the other tables.
    c.ExecSQL(QStringLiteral("DROP TABLE tymczasowa"));

    const int changes = Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana"));
    EXPECT_EQ(MessageOf([&] { Repo.Delete(abc.Id, QString()); }),
              QStringLiteral("Nie można usunąć kontrahenta ABC - są do niego przypisane dane: dane w tabelach: faktura (3)."));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_zmiana")), changes);
    // The name comes back exactly as the table is called: the doubled quote in the CREATE
    // statement is SQL escaping for a single one.
    EXPECT_EQ(Repo.FindReferences(QStringLiteral("id_kontrahent"), other.Id, {QStringLiteral("kontrahent")}),
              QStringLiteral("x\"; DELETE FROM kontrahent; -- (1)"));
}

TEST_F(ContractorRepositoryWriteTest, BlockersNameSubUnitsLinksAndTablesInThatOrder)
{
    TContractor parent = Saved(QStringLiteral("Matka"));
    TContractor child = NewContractor(QStringLiteral("Córka"), QStringLiteral("5260250274"));
    // A sub-unit is made by a dependent relation together with the parent's Id; the parent then
    // lists it as a blocker by its short name.
    child.Relation = TContractorRelation::crRecipient;
    child.Parent.Id = parent.Id;
    Repo.Save(child, QString());
    TContractor linker = Saved(QStringLiteral("Zleceniodawca"), QStringLiteral("7740001454"));
    TContractorLink l;
    l.Related.Id = parent.Id;
    l.Related.Name = parent.Name;
    l.Role = TPartyRole::rlPayer;
    // The link is stored under the linker and points at the parent, so the blocker text names the
    // linker, the contractor a user would have to open to remove it.
    Repo.SaveLink(linker.Id, l, QString());
    EXPECT_GT(l.Id, 0);
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE faktura (id_kontrahent INTEGER, id_kontrahent_detaliczny INTEGER)"));
    // One row gives faktura (2), because both columns refer to the contractor: the number counts
    // references, not rows.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura VALUES (%1, %1)").arg(parent.Id));
    EXPECT_EQ(Repo.DeleteBlockers(parent.Id), QStringLiteral("jednostki podrzędne: Córka; powiązania kontrahentów: "
                                                             "Zleceniodawca; dane w tabelach: faktura (2)"));

    // A sub-unit cannot become a parent.
    TContractor grandchild = NewContractor(QStringLiteral("Wnuczka"), QStringLiteral("1132191233"));
    grandchild.Relation = TContractorRelation::crRecipient;
    // The parent chosen here has a parent of its own, which would make a third level. Save allows
    // two and names the offending parent in its message.
    grandchild.Parent.Id = child.Id;
    EXPECT_EQ(MessageOf([&] { Repo.Save(grandchild, QString()); }),
              QStringLiteral("Córka sam jest jednostką podrzędną - nie może być kontrahentem nadrzędnym."));
}

TEST_F(ContractorRepositoryWriteTest, DeleteRecordsTheContractorThenRemovesItsRows)
{
    TContractor c = Saved(QStringLiteral("ABC"));
    TContractorBankAccount a = Account(QStringLiteral("61109010140000071219812874"));
    Repo.SaveBankAccount(c.Id, a, QString());
    TContractorBankAccount b = Account(QStringLiteral("27114020040000300201355387"), QStringLiteral("EUR"));
    Repo.SaveBankAccount(c.Id, b, QString());
    Repo.Delete(c.Id, QStringLiteral("Test"));
    Repo.Delete(c.Id, QStringLiteral("Test")); // gone: no error, no effect
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_rachunek")), 0);
    // The history outlives the contractor and can still be read by the old Id. The deletion was
    // written last and comes first in the list.
    const TContractorChanges h = Repo.ChangeHistory().ForContractor(c.Id);
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.first().Operation, TContractorChangeOperation::coDeleted);
    EXPECT_EQ(h.first().Field, QStringLiteral("Kontrahent"));
    // The deletion row sums up what was removed, here the two accounts, since their own rows are
    // gone.
    EXPECT_TRUE(h.first().OldValue.endsWith(QStringLiteral(", rachunki: 2")));
}

// The program-wide set of VIES-active NIPs follows saves and deletes without a fresh list load.
TEST_F(ContractorRepositoryWriteTest, TheViesActiveSetFollowsSavesAndDeletes)
{
    const auto active = [] { return *ViesActiveNips(); };
    // The set is shared by the whole program, so it is emptied first; otherwise NIPs left by other
    // tests could decide the result.
    SetViesActiveNips({});
    TContractor c = NewContractor(QStringLiteral("ABC"));
    c.ViesActive = true;
    Repo.Save(c, QString());
    EXPECT_EQ(active(), QStringList{QStringLiteral("1234563218")});

    c.Name = QStringLiteral("ABC S.A."); // nothing of VIES changes: the set stays as it was
    // A marker that no stored contractor has. A rebuild from the database would drop it, so its
    // survival proves that this save left the set alone.
    SetViesActiveNips({QStringLiteral("1111111111")});
    Repo.Save(c, QString());
    EXPECT_EQ(active(), QStringList{QStringLiteral("1111111111")});

    // A new NIP on an active contractor does matter: the set now holds only the new number, and
    // both the old one and the marker are gone.
    c.TaxId = QStringLiteral("5260250274");
    Repo.Save(c, QString());
    EXPECT_EQ(active(), QStringList{QStringLiteral("5260250274")});

    // Two contractors of one company may share a NIP, so the set must ask whether any active one
    // is left, not just remove the number of the one being saved.
    TContractor other = NewContractor(QStringLiteral("XYZ"), QStringLiteral("5260250274"));
    other.ViesActive = true;
    Repo.Save(other, QString());
    c.ViesActive = false; // another contractor still has the NIP active
    Repo.Save(c, QString());
    EXPECT_EQ(active(), QStringList{QStringLiteral("5260250274")});

    // This was the last contractor with the NIP active, as the first one was switched off above,
    // so the number leaves the set.
    Repo.Delete(other.Id, QString());
    EXPECT_TRUE(active().isEmpty());
}

TEST_F(ContractorRepositoryWriteTest, AConstraintNamesItsBreachInPolish)
{
    const TContractor c = Saved(QStringLiteral("ABC"));
    // The INSERT goes past the repository, so the table's own constraint has to catch a link from
    // a contractor to itself.
    EXPECT_EQ(MessageOf([&] {
                  Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kontrahent_powiazanie (id_kontrahent, id_kontrahent_powiazany, "
                                                         "rola) VALUES (%1, %1, 2)")
                                              .arg(c.Id));
              }),
              QStringLiteral("Kontrahent nie może być powiązany sam ze sobą."));
}

TEST_F(ContractorRepositoryWriteTest, AWriteForADeletedCompanyIsRefused)
{
    // Building a repository for an unknown company raises nothing; the company is checked when
    // something is written.
    TContractorRepository r(&Db.Connection(), 999);
    TContractor c = NewContractor(QStringLiteral("ABC"));
    EXPECT_EQ(MessageOf([&] { r.Save(c, QString()); }), QStringLiteral("Firma o identyfikatorze 999 nie istnieje."));
}

TEST(ContractorChangeHistoryTest, HoldNeedsAReasonAndAccountChangesNameTheField)
{
    TSignedInAdmin admin;
    TTestDatabase db;
    TContractorChangeHistory h(&db.Connection(), db.AddCompany());
    try {
        h.SetSuspension(true, QStringLiteral("   "));
        // Reached only if no exception came; a reason made of spaces counts as no reason.
        FAIL();
    } catch (const EContractorChangeHistoryError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Podaj powód wstrzymania anonimizacji (np. kontrola podatkowa)."));
    }
    h.SetSuspension(true, QStringLiteral(" kontrola "));
    QString reason, user;
    TDateTime date = 0;
    EXPECT_TRUE(h.IsSuspended(reason, user, date));
    EXPECT_EQ(reason, QStringLiteral("kontrola"));
    // Lifting the hold, unlike setting it, needs no reason.
    h.SetSuspension(false, QString());
    EXPECT_FALSE(h.IsSuspended());

    TContractorBankAccount a;
    a.Id = 5;
    a.AccountNumber = QStringLiteral("61109010140000071219812874");
    a.Currency = QStringLiteral("PLN");
    TContractorBankAccount b = a;
    b.Currency = QStringLiteral("EUR");
    // The accounts are paired by Id 5, so the differing currency is one changed field and not a
    // removal plus an addition.
    const TContractorChanges d = TContractorChangeHistory::DiffAccounts({a}, {b});
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d.at(0).Field, QStringLiteral("Rachunek ") + a.DisplayNumber() + QStringLiteral(" - waluta"));
    b.Id = 0;
    b.IsDefault = true;
    // With nothing to pair it with, a new account becomes a single entry that describes it as a
    // whole, the default flag at its end.
    const TContractorChanges added = TContractorChangeHistory::DiffAccounts({}, {b});
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(added.at(0).NewValue.endsWith(QStringLiteral(", domyślny")));
}

} // namespace
