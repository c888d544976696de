// Runs against a real SQL Server only when QEV_TEST_MSSQL_DSN names an ODBC data source
// (user and password from QEV_TEST_MSSQL_USER / QEV_TEST_MSSQL_PASSWORD when the DSN lacks them).

#include "db/testing/SqlServerTest.h"
#include "ledger/core/tests/mssql/KrSqlServerBooks.h"
#include "ledger/statements/uKrJpkRepository.h"

#include <QBuffer>

#include <gtest/gtest.h>

using KrJpkFileSqlServer = TSqlServerTest;

// A year's file streamed in is kept as chunks (varbinary rows) and read back whole and in pages across their
// edges; a short one stays in the record's row, as a bound text always did there.
TEST_F(KrJpkFileSqlServer, AStreamedFileIsKeptInChunksAndReadBackAsWritten)
{
    TKrRepository core(ConnectionPtr(), &Companies());
    TKrJpkRepository store(&core);
    store.CreateSchema();
    const TCompany firm = TestCompany(QStringLiteral("Test JPK_KR_PD"));
    core.RequireBooksCompany(firm.Id);
    StartRolledBack();
    const TKrYear year = KrSqlServerYear(core, firm.Id, 2031, false);

    QByteArray text = "<JPK>";
    for (int i = 0; text.size() < 3 * KrJpkChunkBytes; ++i)
        text += "  <Dziennik><D_1>" + QByteArray::number(i) + "</D_1></Dziennik>\r\n";
    text += "</JPK>";
    const auto save = [&](TKrJpkFile& AFile, QByteArray ABytes) {
        QBuffer device(&ABytes);
        device.open(QIODevice::ReadOnly);
        store.SaveFile(AFile, QStringLiteral("test"), &device);
    };
    TKrJpkFile big = TKrJpkFile::New(firm.Id, year.Id, year.DateFrom, year.DateTo);
    save(big, text);
    TKrJpkFile read;
    ASSERT_TRUE(store.FindFile(big.Id, read));
    EXPECT_EQ(read.XmlLength, text.size());
    EXPECT_TRUE(read.Xml.isEmpty());
    EXPECT_TRUE(store.FileXmlBytes(big.Id, KrJpkChunkBytes - 3, 10) == text.mid(KrJpkChunkBytes - 3, 10));
    QBuffer copy;
    copy.open(QIODevice::WriteOnly);
    store.CopyFileXml(big.Id, copy);
    EXPECT_TRUE(copy.data() == text);

    TKrJpkFile small = read;
    save(small, QByteArray("<JPK>zażółć</JPK>"));
    ASSERT_TRUE(store.FindFile(big.Id, read));
    EXPECT_EQ(read.Xml, QString::fromUtf8("<JPK>zażółć</JPK>"));
    TDbQuery chunks(Connection(), QStringLiteral("SELECT COUNT(*) FROM kr_jpk_plik_czesc WHERE id_kr_jpk = %1").arg(big.Id));
    chunks.Open();
    EXPECT_EQ(chunks.Fields(0).AsInteger(), 0);
}
