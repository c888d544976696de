/*
 * Checks the named settings that TProgramParameters keeps as text in the table parametr_programu:
 * conversion and defaults on reading, update or insert on writing, limits on names and values, and
 * listing by prefix. The tests write and read through P, and query the table directly where the
 * stored row itself matters.
 */
#include "db/testing/TestDatabase.h"
#include "db/uProgramParameters.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

class ProgramParametersTest : public TTestDatabaseTest {
protected:
    TProgramParameters P{&Db.Connection()};
    // Counts in the database itself, so a duplicate row that GetString would hide still shows up.
    int RowCount()
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM parametr_programu"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(ProgramParametersTest, ReadsTextsIntegersAndBooleansWithDefaults)
{
    // Integers are read with surrounding spaces ignored; text such as 1.5 or an empty value gives
    // the default, -1 or true. With true as the default, "0" is the row that proves the stored
    // value is used.
    const struct {
        const char* Stored;
        int Integer;
        bool Boolean;
    } cases[] = {{" 1", 1, true}, {"0", 0, false}, {"12 ", 12, true}, {"1.5", -1, true}, {"true", -1, true}, {"", -1, true}};
    for (const auto& c : cases) {
        P.SetString(QStringLiteral("p"), QString::fromLatin1(c.Stored));
        // The text comes back unchanged, spaces included, and a stored empty text is returned
        // instead of the default.
        EXPECT_EQ(P.GetString(QStringLiteral("p"), QStringLiteral("dom")), QString::fromLatin1(c.Stored));
        EXPECT_EQ(P.GetInteger(QStringLiteral("p"), -1), c.Integer) << c.Stored;
        EXPECT_EQ(P.GetBoolean(QStringLiteral("p"), true), c.Boolean) << c.Stored;
    }
    EXPECT_EQ(P.GetString(QStringLiteral("brak"), QStringLiteral("dom")), QStringLiteral("dom"));
    EXPECT_EQ(P.GetInteger(QStringLiteral("brak"), 7), 7);
    EXPECT_FALSE(P.Exists(QStringLiteral("brak")));
    P.SetInteger(QStringLiteral("i"), -42);
    P.SetBoolean(QStringLiteral("b"), true);
    EXPECT_EQ(P.GetString(QStringLiteral("i")), QStringLiteral("-42"));
    EXPECT_EQ(P.GetString(QStringLiteral("b")), QStringLiteral("1"));
}

TEST_F(ProgramParametersTest, UpdatesFirstAndInsertsOnlyNewNames)
{
    P.SetString(QStringLiteral("kopia_katalog"), QStringLiteral("/a"));
    EXPECT_EQ(RowCount(), 1);
    P.SetString(QStringLiteral("kopia_katalog"), QStringLiteral("/b"));
    EXPECT_EQ(RowCount(), 1);
    EXPECT_EQ(P.GetString(QStringLiteral("kopia_katalog")), QStringLiteral("/b"));
    // There is no WHERE clause: the query relies on the table holding exactly one row.
    TDbQuery q(Db.Connection(), QStringLiteral("SELECT wartosc IS NULL, data_modyfikacji IS NOT NULL FROM parametr_programu"));
    P.SetString(QStringLiteral("kopia_katalog"), QString());
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0); // an empty value is an empty text, not NULL
    EXPECT_EQ(q.Fields(1).AsInteger(), 1);
    q.Close();
    P.Delete(QStringLiteral("kopia_katalog"));
    // Deleting a name that is already gone is not an error.
    P.Delete(QStringLiteral("kopia_katalog"));
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(ProgramParametersTest, NamesAndValuesAreChecked)
{
    // Exactly 100 characters is still accepted; 101 in the first case below is not.
    EXPECT_NO_THROW(P.SetString(QString(100, u'n'), QStringLiteral("x")));
    const struct {
        std::function<void()> Call;
        QString Message;
    } cases[] = {
        {[&] { P.SetString(QString(101, u'n'), QString()); }, QStringLiteral("Parametry programu: nazwa parametru dłuższa niż 100 znaków.")},
        {[&] { P.GetString(QStringLiteral("   ")); }, QStringLiteral("Parametry programu: podaj nazwę parametru.")},
        {[&] { P.Delete(QString()); }, QStringLiteral("Parametry programu: podaj nazwę parametru.")},
        {[&] { P.SetString(QStringLiteral("w"), QString(4001, u'x')); }, QStringLiteral("Parametr w: wartość dłuższa niż 4000 znaków.")},
        {[&] { TProgramParameters none(nullptr); }, QStringLiteral("Parametry programu: brak połączenia z bazą danych.")},
    };
    for (const auto& c : cases) {
        // Without an exception the failure is recorded and the loop goes on; an exception of
        // another type leaves the test.
        try {
            c.Call();
            ADD_FAILURE() << c.Message.toStdString();
        } catch (const EProgramParameterError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
}

TEST_F(ProgramParametersTest, NamesKeepOnlyTheExactPrefix)
{
    // In a plain SQL LIKE the underscore matches any character, which would let kopiaXdni through,
    // and a comparison that ignores case would add KOPIA_x.
    for (const char* n : {"kopia_dni", "KOPIA_x", "kopiaXdni", "kopia_a", "inna"})
        P.SetString(QString::fromLatin1(n), QStringLiteral("1"));
    // kopia_dni was stored first, so the result is sorted by name and not by insertion.
    EXPECT_EQ(P.Names(QStringLiteral("kopia_")), (QStringList{"kopia_a", "kopia_dni"}));
    EXPECT_EQ(P.Names().size(), 5);
}
