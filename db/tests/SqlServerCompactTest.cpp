/*
 * Checks the search for the SQL Server Compact library folder, the refusals when a database cannot
 * be created, and the recognition of Compact in connection options. The folder tests build small
 * trees of stub files under a temporary directory. The creation test relies on the libraries being
 * absent, so the order of the refusals shows in the message that comes back.
 */
#include "db/uSqlServerCompact.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns void because ASSERT_TRUE leaves the function with a bare return. A failed open therefore
// ends this helper only, and the calling test goes on.
void CompactTouch(const QString& APath, const QByteArray& AData = "x")
{
    QDir().mkpath(QFileInfo(APath).absolutePath());
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AData);
}

void CompactMakeLibraries(const QString& AFolder)
{
    CompactTouch(AFolder + QStringLiteral("/QEV.SqlCompact40.manifest"));
    CompactTouch(AFolder + QStringLiteral("/sqlceoledb40.dll"));
}

const QString CompactMissingMessage = QStringLiteral(
    "Brak bibliotek SQL Server Compact 4.0 (katalog SQLCompact/amd64 obok programu) i SQL Server Compact nie jest "
    "zainstalowany.");

class SqlServerCompactTest : public TTempDirTest {};

TEST_F(SqlServerCompactTest, FindsTheLibraryFolder)
{
    // Program folder nine levels deep: l1/l2/.../l8/prog.
    QString program = Temp.Path();
    QStringList levels{Temp.Path()};
    for (int i = 1; i <= 8; ++i) {
        program += QStringLiteral("/l%1").arg(i);
        // Prepending puts the nearest folder first: levels[0] ends in l8, levels[6] in l2,
        // levels[7] in l1, and levels[8] is the temporary folder itself.
        levels.prepend(program);
    }
    program += QStringLiteral("/prog");
    QDir().mkpath(program);
    // levels[0] is the program's parent, levels[k] its (k+1)-th ancestor.

    // Only the DLL: not a library folder.
    CompactTouch(program + QStringLiteral("/SQLCompact/amd64/sqlceoledb40.dll"));
    // The DLL without its manifest is not enough. This half-filled folder stays in place, so the
    // searches below must also pass over it and go on upwards.
    EXPECT_EQ(CompactLibraryFolder(program), QString());

    // Eight folders above the program: too far.
    CompactMakeLibraries(levels[7] + QStringLiteral("/Base/SQLCompact/amd64"));
    EXPECT_EQ(CompactLibraryFolder(program), QString());
    // The seventh ancestor is the last one tried.
    CompactMakeLibraries(levels[6] + QStringLiteral("/Base/SQLCompact/amd64"));
    // Folders are added from the farthest to the nearest and none is removed, so each new result
    // also shows that the nearer folder wins.
    EXPECT_EQ(CompactLibraryFolder(program), levels[6] + QStringLiteral("/Base/SQLCompact/amd64"));
    // Three levels above wins over farther ones.
    CompactMakeLibraries(levels[2] + QStringLiteral("/Base/SQLCompact/amd64"));
    EXPECT_EQ(CompactLibraryFolder(program), levels[2] + QStringLiteral("/Base/SQLCompact/amd64"));
    // The program's own folder comes first.
    CompactTouch(program + QStringLiteral("/SQLCompact/amd64/QEV.SqlCompact40.manifest"));
    EXPECT_EQ(CompactLibraryFolder(program), program + QStringLiteral("/SQLCompact/amd64"));
}

TEST_F(SqlServerCompactTest, NeverAvailableAndNothingCreated)
{
    EXPECT_FALSE(IsCompactProviderRegistered());
    EXPECT_FALSE(IsSqlServerCompactAvailable());
    QString message;
    EXPECT_FALSE(EnableSqlServerCompact(message));
    EXPECT_EQ(message, CompactMissingMessage);

    // A path of blanks is refused before the libraries are looked for, as the message shows.
    EXPECT_FALSE(CreateCompactDatabase(QStringLiteral("  "), message, 1045));
    EXPECT_EQ(message, QStringLiteral("Podaj plik bazy danych SQL Server Compact."));

    const QString existing = Temp.FilePath(QStringLiteral("firma.sdf"));
    CompactTouch(existing, "old contents");
    // The libraries are missing here as well, yet the message is about the file: an existing
    // database is noticed first and its contents stay untouched.
    EXPECT_FALSE(CreateCompactDatabase(existing, message, 1045));
    EXPECT_EQ(message, QStringLiteral("Plik bazy danych %1 już istnieje.").arg(existing));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));

    // The parent folder "nowa" does not exist either. The refusal must come before any folder is
    // made, so that a failed attempt leaves nothing behind.
    const QString fresh = Temp.FilePath(QStringLiteral("nowa/firma.sdf"));
    EXPECT_FALSE(CreateCompactDatabase(fresh, message, 1045));
    EXPECT_EQ(message, CompactMissingMessage);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_FALSE(QFileInfo::exists(Temp.FilePath(QStringLiteral("nowa"))));
}

TEST(SqlServerCompact, CompactOptions)
{
    // The key may carry the "SQL Server." prefix, and case and surrounding blanks are ignored. One
    // matching entry is enough, whatever the others say, but key and value must match whole:
    // prCompactX and OtherProvider do not count.
    const struct {
        QStringList options;
        bool compact;
    } cases[] = {
        {{QStringLiteral("Provider=prCompact")}, true},
        {{QStringLiteral("SQL Server.Provider=prDirect"), QStringLiteral("Provider=prCompact")}, true},
        {{QStringLiteral("sql server.provider= PRCOMPACT ")}, true},
        {{QStringLiteral("SQL Server.Provider=prCompact"), QStringLiteral("Provider=prDirect")}, true},
        {{QStringLiteral("SQL Server.Provider=prDirect")}, false},
        {{QStringLiteral("Provider=prCompactX")}, false},
        {{QStringLiteral("OtherProvider=prCompact")}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsCompactOptions(c.options), c.compact) << c.options.join(QLatin1Char('|')).toStdString();
}

} // namespace
