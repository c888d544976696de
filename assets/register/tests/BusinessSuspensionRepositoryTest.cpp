/*
 * Tests the repository of a company's business suspension periods: schema creation, date and
 * overlap rules, rights, and locking between two connections to one database. The fixture signs in
 * a session user and clears it at the end; that user decides what is allowed, while the name
 * passed to Save is the one recorded as the author. Tests call CreateSchema themselves, because
 * one of them needs a database that does not have the table yet.
 */
#include "assets/register/uBusinessSuspensionRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbMonitor.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbErrors.h"
#include "db/uDbParams.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace {

// Registers the migrations as a side effect of construction, so that a fixture member can do it
// ahead of the database member.
struct TBsSteps {
    TBsSteps() { RegisterBusinessSuspensionMigrations(); }
};

// Zero as ATo leaves the period open, without a day of resumption.
TBusinessSuspension BsPeriod(qint32 ACompany, TDateTime AFrom, TDateTime ATo)
{
    TBusinessSuspension p;
    p.CompanyId = ACompany;
    p.SuspendedFrom = AFrom;
    p.ResumedOn = ATo;
    return p;
}

// Members are built in the order of declaration, and the tests rely on it: migrations before the
// database, the database before the company and the store. The constructor's body signs the user
// in only after all of them.
class BusinessSuspensionRepositoryTest : public ::testing::Test {
protected:
    std::shared_ptr<TFixedSessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TBsSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TBusinessSuspensionRepository Store{&Db.Connection()};

    BusinessSuspensionRepositoryTest() { SetSessionUser(User); }
    ~BusinessSuspensionRepositoryTest() override { SetSessionUser(nullptr); }

    // Counts with plain SQL over all companies, so the check does not lean on the repository it
    // tests.
    qint64 Rows()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM firma_zawieszenie"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

} // namespace

TEST_F(BusinessSuspensionRepositoryTest, SchemaOnceAndEmptyWithoutTable)
{
    // Reading before the table exists gives an empty list rather than a database error.
    EXPECT_TRUE(Store.GetSuspensions(Company).isEmpty());
    Store.CreateSchema();
    Store.CreateSchema();
    EXPECT_TRUE(Store.SchemaExists());
    // The second CreateSchema must not record the module again, so the count stays at 1.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*), MAX(wersja), MAX(opis) FROM wersja_bazy WHERE modul = 'ZawieszenieDzialalnosci'"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    EXPECT_EQ(q.Fields(1).AsInteger(), 1);
    EXPECT_EQ(q.Fields(2).AsString(), u"Okresy zawieszenia działalności firmy");
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TBusinessSuspensionRepository r(nullptr); }),
              u"Okresy zawieszenia działalności wymagają połączenia z bazą danych.");
}

TEST_F(BusinessSuspensionRepositoryTest, SavesRefusesOverlapsAndDeletes)
{
    Store.CreateSchema();
    // The time of 10:30 and the spaces in the notes are there to be removed: Save changes the
    // caller's record, giving it an Id, a bare date and trimmed notes.
    TBusinessSuspension may = BsPeriod(Company, EncodeDateTime(2025, 5, 1, 10, 30, 0, 0), EncodeDate(2025, 5, 10));
    may.Notes = QStringLiteral("  urlop ");
    Store.Save(may, QStringLiteral("jan"));
    EXPECT_NE(may.Id, 0);
    EXPECT_EQ(may.SuspendedFrom, EncodeDate(2025, 5, 1));
    EXPECT_EQ(may.Notes, u"urlop");

    // The stored period ends on 10 May and this one starts that day; sharing a single day already
    // counts as an overlap.
    TBusinessSuspension overlap = BsPeriod(Company, EncodeDate(2025, 5, 10), EncodeDate(2025, 5, 20));
    EXPECT_EQ(MessageOf<EBusinessSuspensionError>([&] { Store.Save(overlap, QStringLiteral("jan")); }),
              u"Okres nakłada się na zawieszenie od 01.05.2025 do 10.05.2025.");
    TBusinessSuspension sameDay = BsPeriod(Company, EncodeDate(2025, 6, 1), EncodeDate(2025, 6, 1));
    EXPECT_EQ(MessageOf<EBusinessSuspensionError>([&] { Store.Save(sameDay, QStringLiteral("jan")); }),
              u"Dzień wznowienia musi być późniejszy niż dzień zawieszenia.");
    // Neither refused period left a row behind.
    EXPECT_EQ(Rows(), 1);

    TBusinessSuspension open = BsPeriod(Company, EncodeDate(2025, 9, 1), 0);
    Store.Save(open, QStringLiteral("jan"));
    may.ResumedOn = EncodeDate(2025, 5, 12); // editing does not meet itself
    Store.Save(may, QStringLiteral("jan"));

    const TBusinessSuspensions stored = Store.GetSuspensions(Company);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).Id, may.Id);
    EXPECT_EQ(stored.at(0).ResumedOn, EncodeDate(2025, 5, 12));
    EXPECT_EQ(stored.at(0).CreatedBy, u"jan");
    EXPECT_NE(stored.at(0).CreatedAt, 0);
    EXPECT_TRUE(stored.at(1).IsOpen());
    EXPECT_TRUE(stored.at(1).Notes.isEmpty());
    EXPECT_TRUE(Store.GetSuspensions(Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("1132853869"))).isEmpty());

    Store.Delete(Company, open.Id);
    // Deleting a period that is already gone passes silently.
    Store.Delete(Company, open.Id);
    EXPECT_EQ(Rows(), 1);
    // The record still carries its old Id, so Save takes it for an edit and must refuse instead of
    // inserting it anew.
    TBusinessSuspension gone = open;
    EXPECT_EQ(MessageOf<EBusinessSuspensionError>([&] { Store.Save(gone, QStringLiteral("jan")); }),
              u"Okres zawieszenia nie istnieje - mógł zostać usunięty.");
}

TEST_F(BusinessSuspensionRepositoryTest, WritesNeedTheRightsOfFixedAssets)
{
    Store.CreateSchema();
    TBusinessSuspension may = BsPeriod(Company, EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 10));
    Store.Save(may, QStringLiteral("jan"));

    // This user holds only the podglad right. Save asks for the adding right for june, which has
    // no Id, and for the editing right for the copy of a stored period.
    auto viewer = std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:podglad")});
    SetSessionUser(viewer);
    TBusinessSuspension june = BsPeriod(Company, EncodeDate(2025, 6, 1), EncodeDate(2025, 6, 10));
    TBusinessSuspension edited = may;
    edited.Notes = QStringLiteral("x");
    EXPECT_EQ(MessageOf<EBusinessSuspensionError>([&] { Store.Save(june, QStringLiteral("ola")); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(MessageOf<EBusinessSuspensionError>([&] { Store.Save(edited, QStringLiteral("ola")); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf<EBusinessSuspensionError>([&] { Store.Delete(Company, may.Id); }), NoPermissionMessage(upDelete));
    // Without a signed-in user the answer is the same as without the right.
    SetSessionUser(nullptr);
    EXPECT_EQ(MessageOf<EBusinessSuspensionError>([&] { Store.Save(june, QStringLiteral("ola")); }), NoPermissionMessage(upAdd));
    viewer->SetGranted({QStringLiteral("FIXED_ASSETS:dodawanie")});
    SetSessionUser(viewer);
    Store.Save(june, QStringLiteral("ola"));
    EXPECT_EQ(Rows(), 2);
    // The refused edit left the stored notes empty.
    EXPECT_TRUE(Store.GetSuspensions(Company).at(0).Notes.isEmpty());
}

// Two workstations on one file: the overlap is looked for under the write lock, so a period stored by the other
// one just before the lock is seen, and while the other one holds the lock the save waits and then fails whole.
TEST_F(BusinessSuspensionRepositoryTest, TwoWorkstationsNeverStoreOverlappingPeriods)
{
    Store.CreateSchema();
    const auto other = Db.OpenConnection();
    TBusinessSuspensionRepository otherStore(other.get());

    bool done = false;
    // The hook fires at the BEGIN of the connection under test and stores the rival period through
    // the other connection at that moment. Setting done first makes it act once, and the
    // connection test keeps it from reacting to the transaction it causes itself.
    const int hook = AddSqlMonitor([&](const TDbMonitorEvent& AEvent) {
        if (done || AEvent.Connection != &Db.Connection() || AEvent.Flag != TDbTraceFlag::Transaction
            || AEvent.SQL != QLatin1String("BEGIN"))
            return;
        done = true;
        TBusinessSuspension first = BsPeriod(Company, EncodeDate(2025, 5, 1), EncodeDate(2025, 5, 10));
        otherStore.Save(first, QStringLiteral("ola"));
    });
    TBusinessSuspension mine = BsPeriod(Company, EncodeDate(2025, 5, 5), EncodeDate(2025, 5, 20));
    const QString refused = MessageOf<EBusinessSuspensionError>([&] { Store.Save(mine, QStringLiteral("jan")); });
    // Removed before the second half, where further transactions begin; it also refers to local
    // variables of this test.
    RemoveSqlMonitor(hook);
    EXPECT_TRUE(done);
    EXPECT_EQ(refused, u"Okres nakłada się na zawieszenie od 01.05.2025 do 10.05.2025.");
    EXPECT_EQ(Rows(), 1);
    // A refusal found inside the transaction must still end it, or the lock would stay held.
    EXPECT_FALSE(Db.Connection().InTransaction());

    // The other workstation holds the lock with an overlapping period not yet committed.
    TDbConnection impatient(QStringLiteral("SQLite"));
    impatient.SetDatabase(Db.FileName());
    // A short busy timeout makes the blocked save give up soon instead of stalling the test.
    impatient.SetSpecificOptions({QStringLiteral("SQLite.BusyTimeout=200")});
    impatient.Open();
    TBusinessSuspensionRepository impatientStore(&impatient);
    // The insert inside an explicit transaction keeps SQLite's write lock until the Commit below.
    other->StartTransaction();
    TDbQuery held(*other, QStringLiteral("INSERT INTO firma_zawieszenie (id_firma, data_zawieszenia, data_wznowienia) "
                                         "VALUES (:f, :od, :do)"));
    SetParamInt(held, QStringLiteral("f"), Company);
    SetParamDate(held, QStringLiteral("od"), EncodeDate(2025, 7, 1));
    SetParamDate(held, QStringLiteral("do"), EncodeDate(2025, 7, 31));
    held.ExecSQL();
    TBusinessSuspension july = BsPeriod(Company, EncodeDate(2025, 7, 15), EncodeDate(2025, 8, 15));
    // The failure is the database's, not an overlap message, because the rival row is not
    // committed and cannot be seen yet.
    EXPECT_THROW(impatientStore.Save(july, QStringLiteral("jan")), EDatabaseError);
    // The Id must stay 0, so that the same record can be tried again as a new one, which happens
    // below.
    EXPECT_EQ(july.Id, 0);
    EXPECT_FALSE(impatient.InTransaction());
    other->Commit();
    EXPECT_EQ(Rows(), 2);
    // Once the rival period is committed the same record is refused by the rule instead: 15 July
    // lies between 1 and 31 July.
    EXPECT_EQ(MessageOf<EBusinessSuspensionError>([&] { impatientStore.Save(july, QStringLiteral("jan")); }),
              u"Okres nakłada się na zawieszenie od 01.07.2025 do 31.07.2025.");
    EXPECT_EQ(Rows(), 2);
}
