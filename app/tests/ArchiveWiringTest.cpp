// The document archive as the program's entry wires it: its tables wait for the archive's first use, and the
// rights editor offers its function.

#include "AppTestSupport.h"
#include "archive/store/uDocumentRepository.h"
#include "platform/data/DbQuery.h"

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

} // namespace
