// The dated store on a small table of its own: values in force on a day, imports, manual rows, the cache.

#include "db/testing/TestDatabase.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "platform/testing/MessageOf.h"
#include "refdata/dated/uDatedValueStore.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A type of its own lets MessageOf tell a refusal raised by the rules below from a database error.
ARDENO_DECLARE_EXCEPTION(EDatedTestError, Exception);

struct TTestValue {
    qint32 Id = 0;
    QString Code;
    TDateTime From = 0;
    Currency Value;
    bool Manual = false;
};

TDatedTable TestTable()
{
    // The id is read with the other columns but left out of writes, because it is also named as
    // the id column. The last condition has to agree with the 2 that Bind writes and Read tests.
    return {QStringLiteral("proba_wartosc"), QStringLiteral("kod"), QStringLiteral("data_od"), QStringLiteral("id"),
            {QStringLiteral("id"), QStringLiteral("kod"), QStringLiteral("data_od"), QStringLiteral("wartosc"), QStringLiteral("zrodlo")},
            QStringLiteral("zrodlo = 2")};
}

TDatedRecord<TTestValue> TestRecord()
{
    TDatedRecord<TTestValue> r;
    // Field numbers follow the column list of TestTable, so a column moved there has to move here
    // too.
    r.Read = [](TDbQuery& q) {
        return TTestValue{q.Fields(0).AsInteger(), q.Fields(1).AsString(), DateOf(q.Fields(2).AsDateTime()), q.Fields(3).AsCurrency(),
                          q.Fields(4).AsInteger() == 2};
    };
    r.Bind = [](TDbQuery& q, const TTestValue& v) {
        SetParamTextAsIs(q, QStringLiteral("kod"), v.Code);
        SetParamDate(q, QStringLiteral("data_od"), v.From);
        SetParamCurrency(q, QStringLiteral("wartosc"), v.Value);
        SetParamSmallInt(q, QStringLiteral("zrodlo"), v.Manual ? 2 : 1);
    };
    r.Key = [](const TTestValue& v) { return v.Code; };
    r.Day = [](const TTestValue& v) { return v.From; };
    return r;
}

// The store goes on after a rule returns, so each refusal must throw; otherwise SaveManual would
// reach its write.
TDatedManualRules<TTestValue> TestRules()
{
    TDatedManualRules<TTestValue> r;
    r.IsManual = [](const TTestValue& v) { return v.Manual; };
    r.Missing = [](qint32 AId) { throw EDatedTestError(QStringLiteral("brak %1").arg(AId)); };
    r.NotManual = [](const TTestValue& v) { throw EDatedTestError(QStringLiteral("dostarczona ") + v.Code); };
    r.DayTaken = [](const TTestValue& v) { throw EDatedTestError(QStringLiteral("zajęty ") + v.Code); };
    return r;
}

// Builds a row with Id 0, so the store takes it as new. The amount goes from text straight to
// Currency, without passing through a floating-point literal.
TTestValue V(const char* ACode, int AYear, int AMonth, int ADay, const char* AValue, bool AManual = false)
{
    return {0, QString::fromLatin1(ACode), EncodeDate(AYear, AMonth, ADay), Currency::FromString(QString::fromLatin1(AValue)), AManual};
}

QString Text(Currency A) { return QString::number(A.ToDouble()); }

class DatedValueStoreTest : public TTestDatabaseTest {
protected:
    std::unique_ptr<TDatedStore<TTestValue>> Store;
    void SetUp() override
    {
        CreateTable(Db.Connection());
        Store = std::make_unique<TDatedStore<TTestValue>>(&Db.Connection(), TestTable(), TestRecord());
    }
    static void CreateTable(TDbConnection& C)
    {
        // The unique pair of key and day is what makes a day given twice fail, and NOT NULL on the
        // key is what refuses an empty one sent as NULL. Days are stored as text, so sorting and
        // comparing them depends on a year-first form.
        C.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS proba_wartosc (id INTEGER PRIMARY KEY AUTOINCREMENT, kod TEXT NOT NULL, "
                                 "data_od TEXT NOT NULL, wartosc DECIMAL(18,4) NOT NULL, zrodlo SMALLINT NOT NULL, "
                                 "UNIQUE (kod, data_od))"));
    }
    // The result is the number of rows written, 4 on an empty table. Series A is then 10 from 1
    // January 2024, 12 from 1 July 2024 and 15 from 1 January 2025; B has only 99 from 1 July
    // 2024.
    int Seed()
    {
        return Store->Import({V("A", 2024, 1, 1, "10"), V("A", 2024, 7, 1, "12"), V("A", 2025, 1, 1, "15"), V("B", 2024, 7, 1, "99")},
                             TDatedImport<TTestValue>());
    }
    QString InForce(const QString& ACode, TDateTime ADay)
    {
        TTestValue v;
        return Store->InForce(ACode, ADay, v) ? Text(v.Value) : QStringLiteral("-");
    }
};

} // namespace

TEST_F(DatedValueStoreTest, ValueInForceOnADay)
{
    ASSERT_EQ(Seed(), 4);
    // The two lookups part on the day a value starts. On 1 July 2024 two rows of A are not after
    // the day, so InForce picks 12, while only one is before it, so LatestBefore picks 10. The
    // 0.75 is 18:00, cut off before days are compared.
    struct TCase {
        const char* Name;
        QString Code;
        TDateTime Day;
        QString InForce;
        QString Before;
    } cases[] = {
        {"before the first value", "A", EncodeDate(2023, 12, 31), "-", "-"},
        {"on the first day", "A", EncodeDate(2024, 1, 1), "10", "-"},
        {"between two changes", "A", EncodeDate(2024, 3, 15), "10", "10"},
        {"on the change day", "A", EncodeDate(2024, 7, 1), "12", "10"},
        {"the day before a change", "A", EncodeDate(2024, 6, 30), "10", "10"},
        {"after the last change, with a time", "A", EncodeDate(2026, 2, 1) + 0.75, "15", "15"},
        {"another key's own series", "B", EncodeDate(2024, 7, 1), "99", "-"},
        {"a key without values", "C", EncodeDate(2025, 1, 1), "-", "-"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(InForce(c.Code, c.Day), c.InForce) << c.Name;
        TTestValue v;
        EXPECT_EQ(Store->LatestBefore(c.Code, c.Day, v) ? Text(v.Value) : QStringLiteral("-"), c.Before) << c.Name;
    }
    TTestValue exact;
    EXPECT_TRUE(Store->At(QStringLiteral("A"), EncodeDate(2024, 7, 1), exact));
    EXPECT_EQ(Text(exact.Value), QStringLiteral("12"));
    EXPECT_FALSE(Store->At(QStringLiteral("A"), EncodeDate(2024, 7, 2), exact));
    // A miss overwrites the output with an empty record, so the row found before does not linger
    // in it.
    EXPECT_EQ(exact.Id, 0);
    EXPECT_EQ(Store->Series(QStringLiteral("A")).size(), 3u);
}

TEST_F(DatedValueStoreTest, ImportAddsReplacesOrSupersedes)
{
    ASSERT_EQ(Seed(), 4);
    TTestValue manual = V("A", 2024, 10, 1, "11", true);
    Store->SaveManual(manual, TestRules());

    // Adding only: stored days stay as they are, manual ones included; the new day is added.
    EXPECT_EQ(Store->Import({V("A", 2024, 7, 1, "13"), V("A", 2024, 10, 1, "14"), V("A", 2025, 7, 1, "16")}, TDatedImport<TTestValue>()), 1);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2024, 8, 1)), QStringLiteral("12"));
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2024, 11, 1)), QStringLiteral("11"));
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 7, 1)), QStringLiteral("16"));

    // Replacing what changed, never a manual row, an equal value not written again.
    TDatedImport<TTestValue> replace;
    replace.AddMissing = false;
    replace.ReplaceChanged = true;
    replace.MayReplace = [](const TTestValue& s) { return !s.Manual; };
    replace.Same = [](const TTestValue& s, const TTestValue& g) { return s.Value == g.Value; };
    // One row of four is written: July goes from 12 to 13, October is manual, January 2025 already
    // holds 15 and 2030 is not stored.
    EXPECT_EQ(Store->Import({V("A", 2024, 7, 1, "13"), V("A", 2024, 10, 1, "14"), V("A", 2025, 1, 1, "15"), V("A", 2030, 1, 1, "1")},
                            replace),
              1);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2024, 8, 1)), QStringLiteral("13"));
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2024, 11, 1)), QStringLiteral("11"));
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2031, 1, 1)), QStringLiteral("16"));

    // A table that supersedes itself: everything stored before goes.
    TDatedImport<TTestValue> all;
    all.ReplaceAll = true;
    EXPECT_EQ(Store->Import({V("B", 2020, 1, 1, "5")}, all), 1);
    EXPECT_EQ(Store->Count(), 1);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 1, 1)), QStringLiteral("-"));
    EXPECT_EQ(InForce(QStringLiteral("B"), EncodeDate(2025, 1, 1)), QStringLiteral("5"));
    // An empty list writes nothing and also deletes nothing, so a publication that came empty does
    // not wipe the table.
    EXPECT_EQ(Store->Import({}, all), 0);
    EXPECT_EQ(Store->Count(), 1);
    // Superseding takes the table as given: a day given twice fails it whole.
    EXPECT_ANY_THROW(Store->Import({V("C", 2021, 1, 1, "1"), V("C", 2021, 1, 1, "2")}, all));
    // The delete that came first is undone with the failed insert, so the earlier row of B is
    // back.
    EXPECT_EQ(InForce(QStringLiteral("B"), EncodeDate(2025, 1, 1)), QStringLiteral("5"));
}

TEST_F(DatedValueStoreTest, AFailedImportLeavesTheStoreAsItWas)
{
    ASSERT_EQ(Seed(), 4);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 6, 1)), QStringLiteral("15"));
    TTestValue broken = V("A", 2025, 6, 1, "20");
    broken.Code.clear();
    // A row the table refuses (the key is NOT NULL once empty text goes as NULL) ends the whole batch.
    TDatedRecord<TTestValue> record = TestRecord();
    record.Bind = [](TDbQuery& q, const TTestValue& v) {
        SetParamText(q, QStringLiteral("kod"), v.Code);
        SetParamDate(q, QStringLiteral("data_od"), v.From);
        SetParamCurrency(q, QStringLiteral("wartosc"), v.Value);
        SetParamSmallInt(q, QStringLiteral("zrodlo"), 1);
    };
    TDatedStore<TTestValue> strict(&Db.Connection(), TestTable(), record);
    // The good row goes first: had it stayed, the count would be 5 and the value on 1 June 18.
    EXPECT_ANY_THROW(strict.Import({V("A", 2025, 5, 1, "18"), broken}, TDatedImport<TTestValue>()));
    EXPECT_EQ(strict.Count(), 4);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 6, 1)), QStringLiteral("15"));

    // Inside the caller's transaction, rolled back: neither the table nor the cache keeps the row.
    Db.Connection().StartTransaction();
    // The import joins the open transaction and does not commit, so the caller's rollback takes
    // its row away.
    Store->Import({V("A", 2025, 5, 1, "18")}, TDatedImport<TTestValue>());
    // Inside a transaction the series is read from the table and not kept, so the 18 cannot
    // outlive the rollback in the cache.
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 6, 1)), QStringLiteral("18"));
    Db.Connection().Rollback();
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 6, 1)), QStringLiteral("15"));
}

TEST_F(DatedValueStoreTest, ManualRowsAndTheirRefusals)
{
    ASSERT_EQ(Seed(), 4);
    TTestValue manual = V("A", 2024, 10, 1, "11", true);
    Store->SaveManual(manual, TestRules());
    // The id comes back through the reference; the next save needs it to update this row instead
    // of inserting another.
    ASSERT_GT(manual.Id, 0);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2024, 12, 31)), QStringLiteral("11"));
    manual.Value = Currency::FromString(QStringLiteral("11.5"));
    // The row found on this key and day is the one being saved, with the same id, so the day does
    // not count as taken.
    Store->SaveManual(manual, TestRules());
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2024, 12, 31)), QStringLiteral("11.5"));

    TTestValue supplied;
    ASSERT_TRUE(Store->At(QStringLiteral("A"), EncodeDate(2024, 7, 1), supplied));
    TTestValue taken = V("A", 2024, 7, 1, "1", true);
    EXPECT_EQ(MessageOf<EDatedTestError>([&] { Store->SaveManual(taken, TestRules()); }), QStringLiteral("zajęty A"));
    // Marking the caller's copy changes nothing, because the rule is asked about the row read back
    // by id.
    supplied.Manual = true;
    EXPECT_EQ(MessageOf<EDatedTestError>([&] { Store->SaveManual(supplied, TestRules()); }), QStringLiteral("dostarczona A"));
    EXPECT_EQ(MessageOf<EDatedTestError>([&] { Store->DeleteManual(supplied.Id, TestRules()); }), QStringLiteral("dostarczona A"));
    TTestValue gone = manual;
    // The id is checked before the day, so the answer is that the row is missing although October
    // is held by the real manual row.
    gone.Id = 9999;
    EXPECT_EQ(MessageOf<EDatedTestError>([&] { Store->SaveManual(gone, TestRules()); }), QStringLiteral("brak 9999"));

    Store->DeleteManual(manual.Id, TestRules());
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2024, 12, 31)), QStringLiteral("12"));
    EXPECT_EQ(Store->Count(), 4);
}

TEST_F(DatedValueStoreTest, TheCacheFollowsWritesOfThisAndOtherConnections)
{
    ASSERT_EQ(Seed(), 4);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 6, 1)), QStringLiteral("15"));
    // Written through another store on this connection, then by another workstation.
    TDatedStore<TTestValue> other(&Db.Connection(), TestTable(), TestRecord());
    // Each store has a cache of its own, so the first one learns of this row only from the stamp,
    // whose count of changed rows moves for writes on the same connection.
    other.Import({V("A", 2025, 3, 1, "17")}, TDatedImport<TTestValue>());
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 6, 1)), QStringLiteral("17"));

    // A second connection does not share that count; its commits show in data_version instead.
    std::unique_ptr<TDbConnection> workstation = Db.OpenConnection();
    TDatedStore<TTestValue> remote(workstation.get(), TestTable(), TestRecord());
    EXPECT_EQ(remote.Import({V("A", 2025, 5, 1, "19")}, TDatedImport<TTestValue>()), 1);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 6, 1)), QStringLiteral("19"));
    // Plain SQL passes by the stores altogether. It removes 17 from March and 19 from May, which
    // leaves 15 from January.
    workstation->ExecSQL(QStringLiteral("DELETE FROM proba_wartosc WHERE data_od >= '2025-03-01'"));
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2025, 6, 1)), QStringLiteral("15"));
}

TEST_F(DatedValueStoreTest, SeveralThreadsReadOneStore)
{
    ASSERT_EQ(Seed(), 4);
    std::atomic<int> wrong{0};
    std::atomic<bool> written{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                TTestValue v;
                // Days run from 1 January 2024 over 700 days, up to 30 November 2025, so a value
                // is in force on each of them and a miss is an error.
                const TDateTime day = EncodeDate(2024, 1, 1) + (i * 7 + t) % 700;
                if (!Store->InForce(QStringLiteral("A"), day, v))
                    ++wrong;
                const TDateTime change = EncodeDate(2024, 7, 1), next = EncodeDate(2025, 1, 1);
                const char* expected = day < change ? "10" : day < next ? "12" : "15";
                // The flag is read after the value. Read before it, the flag could still be false
                // while the lookup returned the newly committed 11, and a right answer would count
                // as wrong. Only October to December 2024 is excused, the span the manual row
                // changes.
                const bool afterWrite = written.load() && day >= EncodeDate(2024, 10, 1) && day < next;
                if (!(v.Value == Currency::FromString(QString::fromLatin1(expected))) && !afterWrite)
                    ++wrong;
                if (t == 0 && i == 150) {
                    // Told before the write: a reader may see the new value as soon as it is committed.
                    written = true;
                    TTestValue manual = V("A", 2024, 10, 1, "11", true);
                    Store->SaveManual(manual, TestRules());
                }
            }
        });
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(InForce(QStringLiteral("A"), EncodeDate(2024, 11, 1)), QStringLiteral("11"));
}

TEST_F(DatedValueStoreTest, UpdateMarkMovesOnlyForward)
{
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE proba_pobranie (id INTEGER PRIMARY KEY AUTOINCREMENT, tabela TEXT NOT NULL UNIQUE, "
                                           "sprawdzono_do TEXT NOT NULL, data_pobrania TEXT NOT NULL)"));
    TDatedUpdateMark mark(&Db.Connection(), QStringLiteral("proba_pobranie"), QStringLiteral("tabela"), QStringLiteral("A"),
                          QStringLiteral("sprawdzono_do"), QStringLiteral("data_pobrania"));
    EXPECT_EQ(mark.CheckedUntil(), 0);
    // No row exists yet, so the update touches none and an insert follows; the noon part is cut
    // off.
    mark.SetCheckedUntil(EncodeDate(2025, 3, 10) + 0.5);
    EXPECT_EQ(mark.CheckedUntil(), EncodeDate(2025, 3, 10));
    mark.SetCheckedUntil(EncodeDate(2025, 3, 1));
    EXPECT_EQ(mark.CheckedUntil(), EncodeDate(2025, 3, 10));
    mark.SetCheckedUntil(EncodeDate(2025, 3, 12));
    EXPECT_EQ(mark.CheckedUntil(), EncodeDate(2025, 3, 12));
    TDatedUpdateMark other(&Db.Connection(), QStringLiteral("proba_pobranie"), QStringLiteral("tabela"), QStringLiteral("C"),
                           QStringLiteral("sprawdzono_do"), QStringLiteral("data_pobrania"));
    EXPECT_EQ(other.CheckedUntil(), 0);

    EXPECT_TRUE(DatedUpdateDue(0, EncodeDate(2025, 3, 12)));
    // Calendar days count, not hours: yesterday at 21:36 is due even shortly after midnight.
    EXPECT_TRUE(DatedUpdateDue(EncodeDate(2025, 3, 11) + 0.9, EncodeDate(2025, 3, 12)));
    // On the same day the clock does not matter, even when the last update is later than the
    // moment asked about.
    EXPECT_FALSE(DatedUpdateDue(EncodeDate(2025, 3, 12) + 0.1, EncodeDate(2025, 3, 12) + 0.05));
}
