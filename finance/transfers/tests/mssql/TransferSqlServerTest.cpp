// The transfer store's SQL Server branch (OUTPUT INSERTED.id, NVARCHAR and DATETIME2 columns, the step that
// completes an accounts-only schema), run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "db/uCompanyRepository.h"
#include "finance/transfers/uTransferRepository.h"

#include <gtest/gtest.h>

using TransferSqlServer = TSqlServerTest;

// Takes one transfer from saving to export on a real server. The schema and the company are
// created before StartRolledBack, so they lie outside the transaction that holds the rows added
// later.
TEST_F(TransferSqlServer, AccountsTransfersFormatsAndExportsInsideARolledBackTransaction)
{
    TDbConnection* c = ConnectionPtr();
    TTransferRepository repo(c);
    repo.CreateSchema();
    // The second call checks that creating the schema over an existing one does no harm.
    repo.CreateSchema();
    ASSERT_TRUE(repo.SchemaExists());

    TCompany firm = TestCompany(QStringLiteral("Test przelewów"));

    StartRolledBack();
    TCompanyBankAccount account;
    NewCompanyAccount(account, firm.Id);
    account.AccountNumber = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
    account.Name = QStringLiteral("Główny");
    account.IsDefault = true;
    repo.SaveAccount(account);
    ASSERT_GT(account.Id, 0);

    TTransfer t;
    InitTransfer(t, firm.Id, EncodeDate(2092, 10, 15));
    t.Kind = TTransferKind::tkSplitPayment;
    t.CompanyAccountId = account.Id;
    t.PayerAccount = account.AccountNumber;
    // Letters such as Ł and ź would be lost in a column that is not Unicode, so reading this name
    // back unchanged tests the NVARCHAR columns.
    t.RecipientName = QStringLiteral("Hurtownia Łódź");
    t.RecipientAccount = QStringLiteral("10105000997603123456789123");
    t.RecipientNip = QStringLiteral("5261040828");
    // The amount includes the VAT: 15 000 net plus 23 percent, 3 450, makes 18 450.
    t.Amount = Currency::FromString(QStringLiteral("18450.00"));
    t.VatAmount = Currency::FromString(QStringLiteral("3450.00"));
    t.InvoiceNumber = QStringLiteral("FV/2092/10/1");
    t.Documents = {NewTransferDocument(0, QString(), QStringLiteral("ksef-1"), {}, {})};
    repo.SaveTransfer(t);
    ASSERT_GT(t.Id, 0);
    TTransfer stored;
    ASSERT_TRUE(repo.FindTransfer(t.Id, stored));
    EXPECT_EQ(stored.RecipientName, QStringLiteral("Hurtownia Łódź"));
    EXPECT_EQ(stored.VatAmount, t.VatAmount);
    EXPECT_EQ(stored.ExecutionDate, EncodeDate(2092, 10, 15));
    ASSERT_EQ(stored.Documents.size(), 1u);
    // No such text was passed to NewTransferDocument, so the number is generated on the way,
    // counting from 1.
    EXPECT_EQ(stored.Documents[0].Number, QStringLiteral("Dokument 1"));

    repo.EnsureBuiltInFormats();
    TTransferFileFormat elixir;
    // Ids are assigned by the database, so the format is looked up by name, and only after the
    // built-in ones have been added.
    ASSERT_TRUE(repo.FindFormatByName(QStringLiteral("Elixir-O (PLI)"), elixir));
    TTransferExport batch;
    batch.CompanyId = firm.Id;
    batch.FormatId = elixir.Id;
    batch.FormatName = elixir.Name;
    batch.FileName = QStringLiteral("przelewy.pli");
    batch.Count = 1;
    batch.Total = t.Amount;
    // Has to come before the status change, which stores the new batch.Id in the transfer.
    repo.AddExport(batch);
    ASSERT_GT(batch.Id, 0);
    repo.SetTransferStatus(t.Id, TTransferStatus::tsExported, batch.Id);
    ASSERT_TRUE(repo.FindTransfer(t.Id, stored));
    EXPECT_EQ(stored.ExportId, batch.Id);
    TTransferFilter filter;
    filter.CompanyId = firm.Id;
    // The transfer is dated 15 October 2092, so it falls inside a range starting on the 1st.
    filter.DateFrom = EncodeDate(2092, 10, 1);
    EXPECT_EQ(repo.GetTransfers(filter).size(), 1u);
}
