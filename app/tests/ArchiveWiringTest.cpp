// The document archive as the program's entry wires it: its tables wait for the archive's first use, and the
// rights editor offers its function.

#include "AppTestSupport.h"
#include "archive/store/uDocumentFolderUsers.h"
#include "archive/store/uDocumentRepository.h"
#include "archive/windows/uDocumentArchiveLinks.h"
#include "archive/windows/uDocumentService.h"
#include "platform/data/DbQuery.h"

#include <QDir>
#include <QFileInfo>

namespace {

class ArchiveWiringTest : public AppTest {
protected:
    int DocumentSteps()
    {
        TDbQuery q(Session.Database->UniConnection(), QStringLiteral("SELECT COUNT(*) FROM wersja_bazy WHERE modul = 'Dokumenty'"));
        q.Open();
        return q.Fields(0).AsInteger();
    }
};

TEST_F(ArchiveWiringTest, TablesComeWithTheFirstUseAndTheFunctionIsOffered)
{
    EXPECT_EQ(DocumentSteps(), 0);
    EXPECT_TRUE(IsAppFunctionRegistered(QString::fromLatin1(DocumentsFunctionCode)));
    TDocumentRepository repository(&Session.Database->UniConnection());
    EXPECT_FALSE(repository.SchemaExists());
    repository.CreateSchema();
    EXPECT_EQ(DocumentSteps(), 6);
}

// A database restored beside another one is on its archive folder's list from its first session, before
// either of them adds or deletes a file.
TEST_F(ArchiveWiringTest, EachSessionPutsItsDatabaseOnTheArchiveFoldersList)
{
    TDbConnection& connection = Session.Database->UniConnection();
    TDocumentRepository repository(&connection);
    repository.CreateSchema();
    const QString folder = TDocumentService::DefaultFolderFor(&connection);
    const QString self = TDocumentFolderUsers::DatabaseName(connection);
    EXPECT_FALSE(JoinArchiveFolderUsers(Session)) << "no folder yet: nothing is made";
    EXPECT_FALSE(QFileInfo::exists(folder));

    ASSERT_TRUE(QDir().mkpath(folder));
    UnlinkModules(Session);
    TVerbilApp::LinkModules(Session);
    EXPECT_EQ(TDocumentFolderUsers(folder, connection).Users(), QStringList{self});
    EXPECT_TRUE(JoinArchiveFolderUsers(Session));
    EXPECT_EQ(TDocumentFolderUsers(folder, connection).Users(), QStringList{self}) << "once";
}

} // namespace
