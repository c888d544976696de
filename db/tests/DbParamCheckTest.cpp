/*
 * Runs statements with unset parameters against an in-memory SQLite database while the parameter
 * check is installed, then once more after its removal. With the check on, such a statement raises
 * EDbParamNotSet before it writes; intended NULLs pass. The check is switched by free functions
 * that take no connection, so the test removes it at the end.
 */
#include "db/uDbParamCheck.h"
#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"

#include <gtest/gtest.h>

TEST(DbParamCheck, AnUpdateWithAnUnsetParameterIsStopped)
{
    // The blanks around the 1 must be tolerated. The variable can be unset right after the install
    // call, since the check stays on without it.
    qputenv("QEV_PARAM_CHECK", " 1 ");
    InstallParamCheckFromEnvironment();
    qunsetenv("QEV_PARAM_CHECK");
    ASSERT_TRUE(IsParamCheckInstalled());
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(QStringLiteral(":memory:"));
    c.Open();
    c.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER, a VARCHAR(10), b VARCHAR(10))"));
    c.ExecSQL(QStringLiteral("INSERT INTO t VALUES (1, 'x', 'y')"));
    // The message shows each line break character as one blank, so \r\n becomes two blanks and \n
    // one.
    TDbQuery q(c, QStringLiteral("UPDATE t\r\nSET a = :a, b = :b\nWHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), 1);
    try {
        q.ExecSQL();
        FAIL() << "ran with unset parameters";
    } catch (const EDbParamNotSet& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Parametr zapytania bez wartości: :a, :b - warstwa danych zapisałaby NULL (kontrola wersji Debug, "
                                              "uDbParamCheck). Ustaw wartość; zamierzony NULL: typ parametru przed Clear albo "
                                              "Value := Null. SQL: UPDATE t  SET a = :a, b = :b WHERE id = :id"));
    }
    TDbQuery check(c, QStringLiteral("SELECT a FROM t"));
    check.Open();
    EXPECT_EQ(check.Fields(0).AsString(), QStringLiteral("x")); // nothing was written
    check.Close();

    // A type set before Clear, or an explicit NULL, is an intended NULL.
    q.ParamByName(QStringLiteral("a")).SetDataType(TFieldType::WideString);
    q.ParamByName(QStringLiteral("a")).Clear();
    q.ParamByName(QStringLiteral("b")).SetValue(QVariant());
    q.ExecSQL();
    check.Open();
    EXPECT_TRUE(check.Fields(0).IsNull());
    check.Close();

    // Long statements are cut to 300 characters in the message.
    TDbQuery longQuery(c, QStringLiteral("SELECT :x") + QString(400, u' ') + QStringLiteral("+ 1"));
    try {
        longQuery.Open();
        FAIL();
    } catch (const EDbParamNotSet& e) {
        const QString sql = e.Message().mid(e.Message().indexOf(QStringLiteral("SQL: ")) + 5);
        // The 9 characters of "SELECT :x" and 291 of the 400 blanks make up the 300 that are kept;
        // the dots are added on top.
        EXPECT_EQ(sql, QStringLiteral("SELECT :x") + QString(291, u' ') + QStringLiteral("..."));
    }
    RemoveParamCheck();
    EXPECT_FALSE(IsParamCheckInstalled());
    // The same kind of statement that was stopped above now runs with its parameter unset.
    TDbQuery after(c, QStringLiteral("UPDATE t SET a = :a"));
    EXPECT_NO_THROW(after.ExecSQL());
}
