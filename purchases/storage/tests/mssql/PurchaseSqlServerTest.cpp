// The purchase store's SQL Server branch (the steps' ALTER statements, the filtered unique index, OUTPUT
// INSERTED.id), run only when QEV_TEST_MSSQL_DSN names an ODBC data source.

#include "db/testing/SqlServerTest.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbQuery.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <gtest/gtest.h>

using PurchaseSqlServer = TSqlServerTest;

// Takes one purchase through the store on a real server: schema steps, save, load, payment and a
// refused duplicate. The steps run before StartRolledBack, so the tables are not part of the
// transaction that holds the purchase and its payment.
TEST_F(PurchaseSqlServer, StepsSaveAndPaymentsInsideARolledBackTransaction)
{
    TDbConnection* c = ConnectionPtr();
    TCompanyRepository& companies = Companies();
    companies.CreateSchema();
    TCompany firm = TestCompany(QStringLiteral("Test zakupów"));
    TPurchaseRepository repo(c, firm.Id);
    repo.CreateSchema();
    // The repeat must find the steps recorded and not try to alter the tables again.
    repo.CreateSchema();
    ASSERT_TRUE(repo.SchemaExists());

    StartRolledBack();
    TPurchaseInvoice p = NewPurchaseInvoice(firm.Id, EncodeDate(2092, 3, 5));
    p.State = TPurchaseState::pstToCheck;
    p.Number = QStringLiteral("FV 1/2092");
    p.SupplierName = QStringLiteral("Dostawca");
    p.SupplierTaxId = QStringLiteral("7251801126");
    p.KsefMarker = TJpkKsefMarker::jkmKsefNumber;
    p.KsefNumber = QStringLiteral("7251801126-20920305-0123456789AB-CD");
    // The net amount has three decimals while the line and its part say 100.01, which is 100.005
    // rounded half up to two places.
    p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Currency::FromString(QStringLiteral("100.005")), Currency::FromString(QStringLiteral("23")), false)};
    p.Lines = {MakePurchaseLine(QStringLiteral("Rata"), QStringLiteral("23"), Currency::FromString(QStringLiteral("100.01")),
                                Currency::FromString(QStringLiteral("23")), TPurchaseLineUse::pluCost)};
    p.Lines[0].Parts = {TPurchaseLinePart::Make(TPurchaseLinePartKind::plpGreenCard, Currency::FromString(QStringLiteral("100.01")), Currency())};
    repo.Save(p, QStringLiteral("test"));
    EXPECT_GT(p.Id, 0);
    const TPurchaseInvoice back = repo.Load(p.Id);
    ASSERT_EQ(back.Lines.size(), 1);
    EXPECT_EQ(back.Lines[0].Parts[0].Kind, TPurchaseLinePartKind::plpGreenCard) << "step 11 widened the kinds";
    TPurchasePayment z;
    z.PurchaseId = p.Id;
    z.PaymentDate = EncodeDate(2092, 3, 6);
    // Payments carry a sign: a negative one is accepted and takes PaidAmount from 0 to -100.00.
    z.Amount = Currency::FromString(QStringLiteral("-100.00"));
    repo.AddPayment(z, QStringLiteral("test"));
    EXPECT_EQ(repo.Load(p.Id).PaidAmount, Currency::FromString(QStringLiteral("-100.00")));
    TPurchaseInvoice twin = p;
    // Id 0 makes Save insert a new purchase instead of updating the first. The invoice number is
    // changed as well, so the KSeF number is what collides.
    twin.Id = 0;
    twin.Number = QStringLiteral("FV 2/2092");
    EXPECT_THROW(repo.Save(twin, QStringLiteral("test")), EPurchaseError) << "one purchase per KSeF number";
}
