/*
 * Checks that documents kept by other modules come back as costs and revenues of a project. The
 * fixture prepares the tables of purchases, fixed assets and invoices in one database, then saves
 * the project, because each document refers to it by id. Its helper methods store a purchase
 * through its repository and invoices through plain SQL; the tests read them back through the
 * repository with providers. Billing ties the two sides together: a billed cost leaves the
 * unbilled list, and an invoice named by a billing is not counted as separate revenue.
 */
#include "ProjectTestSupport.h"

#include "projects/uProjectProviders.h"

#include "assets/register/uFixedAssetRepository.h"
#include "db/uDbMigrations.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "invoices/storage/uProjectRevenues.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "purchases/storage/uPurchaseRepository.h"

namespace {

Currency ProviderMoney(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

// Purchases, fixed assets and sales invoices in the same database as the projects, read by the providers.
class ProjectProvidersFixture : public ProjectRepositoryFixture {
protected:
    // Set near the end of SetUp, once the tables it reads exist. As a member of the derived
    // fixture it is destroyed before the members of the base, so the connection it uses is still
    // there.
    std::unique_ptr<TProjectRepository> Full;
    // Saved in SetUp, so its Id is filled in when the helpers link documents to it.
    TProject Www;

    void SetUp() override
    {
        // The base fixture has to run first, since everything below uses its connection and
        // company.
        ProjectRepositoryFixture::SetUp();
        TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true));
        TPurchaseRepository(&Db.Connection(), Company).CreateSchema();
        RegisterFixedAssetMigrations();
        TFixedAssetRepository(&Db.Connection()).CreateSchema();
        EnsureInvoiceTables(&Db.Connection());
        // The steps have to be registered before the migrator is asked to run the module by name.
        RegisterProjectRevenueMigrations();
        QString error;
        // A fatal failure here leaves SetUp at once with Full still empty; GoogleTest then skips
        // the test body, so the empty pointer is not used.
        ASSERT_TRUE(TDbMigrator::Global().MigrateModule(Db.Connection(), QStringLiteral("FakturyProjekty"), error))
            << error.toStdString();
        Full = ProjectRepositoryWithProviders(Db.Connection());
        // A fixed clock makes the results independent of the real day. The depreciation expected
        // below ends with February, the last month that is complete on 15 March.
        Full->SetClock([] { return EncodeDateTime(2025, 3, 15, 10, 0, 0, 0); });
        Www = NewProject(QStringLiteral("WWW"));
        Www.ClientName = QStringLiteral("Klient SA");
        Www.ClientNip = QStringLiteral("5260250274");
        // Differs from the 10 % of the purchase on purpose of comparison: a billed cost of 1000.00
        // would be 1030.00 with this rate and 1100.00 with the other.
        Www.CostMarkup = ProviderMoney("3");
        Full->SaveProject(Www, QStringLiteral("anna"));
    }

    // An approved purchase: a line for the project with its mark-up, and a line of no project.
    TPurchaseInvoice HostingPurchase(const QString& ANumber)
    {
        TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true));
        TPurchaseInvoice p = NewPurchaseInvoice(Company, EncodeDate(2025, 2, 10));
        p.State = TPurchaseState::pstApproved;
        p.Number = ANumber;
        p.SupplierName = QStringLiteral("Serwery sp. z o.o.");
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = QStringLiteral("7740001454");
        p.IssueDate = EncodeDate(2025, 2, 10);
        // The three dates are not all the same, so the test can tell which one dates the cost: it
        // expects 8 February, the purchase date.
        p.PurchaseDate = EncodeDate(2025, 2, 8);
        p.ReceiptDate = EncodeDate(2025, 2, 10);
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        // The flag goes with the rate and shows up in the cost as HasMarkup, where depreciation
        // has none.
        p.HasProjectMarkup = true;
        p.ProjectMarkup = ProviderMoney("10");
        // The rate total matches the two lines below: 1000.00 + 100.00 net and 230.00 + 23.00 tax.
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), ProviderMoney("1100.00"), ProviderMoney("253.00"), false)};
        p.Lines = {MakePurchaseLine(QStringLiteral("Hosting"), QStringLiteral("23"), ProviderMoney("1000.00"),
                                    ProviderMoney("230.00"), TPurchaseLineUse::pluCost),
                   MakePurchaseLine(QStringLiteral("Biuro"), QStringLiteral("23"), ProviderMoney("100.00"),
                                    ProviderMoney("23.00"), TPurchaseLineUse::pluCost)};
        // The second line keeps no project, so its 100.00 must not appear among the costs.
        p.Lines[0].ProjectId = Www.Id;
        // The record is returned after the save because the tests match costs and billings by its
        // Id.
        TPurchaseRepository(&Db.Connection(), Company).Save(p, QStringLiteral("jan"));
        return p;
    }

    // ARate and ASaleDay go into the statement as they stand, so the caller passes NULL, a number
    // or a date with its own quotes; ANumber and ACurrency get their quotes here. The issue date
    // is fixed at 5 March, which lets a test see when it stands in for a missing sale day.
    void Invoice(int AState, const char* ANumber, const char* ACurrency, const char* ARate, const char* ANet,
                 const char* ASaleDay, bool AForProject = true)
    {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, "
                                               "data_sprzedazy, waluta, kurs_waluty, suma_netto) VALUES (%1, 'VAT', %2, "
                                               "'%3', '2025-03-05 00:00:00.000', %4, '%5', %6, %7)")
                                    .arg(Company)
                                    .arg(AState)
                                    .arg(QString::fromLatin1(ANumber))
                                    .arg(QString::fromLatin1(ASaleDay))
                                    .arg(QString::fromLatin1(ACurrency), QString::fromLatin1(ARate),
                                         QString::fromLatin1(ANet)));
        // The highest id belongs to the row just added, as nothing else inserts invoices in
        // between.
        const int id = Scalar(QStringLiteral("SELECT MAX(id) FROM faktura"));
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, nazwa) VALUES "
                                               "(%1, 2, 0, 'Klient SA')")
                                    .arg(id));
        // The project is not a column of the invoice but a row in a link table; leaving it out
        // gives an invoice of no project.
        if (AForProject)
            Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_projekt (id_firma, id_faktura, id_projekt) VALUES "
                                                   "(%1, %2, %3)")
                                        .arg(Company)
                                        .arg(id)
                                        .arg(Www.Id));
    }
};

} // namespace

// Costs from both sources come in one list ordered by date, so the purchase of 8 February stands
// between two month-end depreciation charges. The test then bills the purchase line and follows
// what changes.
TEST_F(ProjectProvidersFixture, PurchaseLinesAndDepreciationMonthsAreCosts)
{
    const TPurchaseInvoice purchase = HostingPurchase(QStringLiteral("FZ/12/2025"));
    {
        TSessionUserScope admin(std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true));
        // 6 000 zł at 20 % a year: 100 zł a month from January.
        TFixedAsset a = NewFixedAsset(Company, fakTangible, EncodeDate(2024, 12, 15));
        a.InventoryNumber = QStringLiteral("ST/7");
        a.Name = QStringLiteral("Serwer");
        a.KstSymbol = QStringLiteral("487");
        a.InitialValue = ProviderMoney("6000");
        a.Rate = Currency::FromInt(20);
        // This link is what turns the monthly charges of the asset into costs of the project.
        a.ProjectId = Www.Id;
        TFixedAssetRepository(&Db.Connection()).Save(a);
    }
    const TProjectCosts costs = Full->GetCosts(Company, Www.Id);
    // Each cost becomes one line of text, so a single comparison covers the order, the number of
    // items and their values.
    QStringList lines;
    for (const TProjectCost& c : costs)
        lines << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                     .arg(CostSourceCode(c.Source))
                     .arg(c.LineNo)
                     .arg(FormatDateTime(QStringLiteral("yyyy-mm-dd"), c.Date), CostCaption(c), c.Amount.ToPlainString())
                     .arg(c.HasMarkup)
                     .arg(c.Counterparty);
    // For depreciation the line number is the year and month, 202501 for January 2025, which tells
    // the charges of one asset apart. A purchase uses the number of its line. The empty last part
    // means that depreciation has no counterparty.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("3|202501|2025-01-31|Amortyzacja ST/7 01/2025 - Serwer|100.00|0|"),
                                  QStringLiteral("1|1|2025-02-08|Faktura zakupu FZ/12/2025 - Hosting|1000.00|1|Serwery sp. z o.o."),
                                  QStringLiteral("3|202502|2025-02-28|Amortyzacja ST/7 02/2025 - Serwer|100.00|0|")}));
    // Stops the test before costs[1] is read from a shorter list.
    ASSERT_EQ(costs.size(), 3u);
    EXPECT_EQ(costs[1].SourceId, purchase.Id);
    EXPECT_EQ(costs[1].VatRate, QStringLiteral("23"));
    EXPECT_TRUE(Full->GetCosts(Company, Www.Id + 1).empty());

    // Re-invoiced: the cost item is marked up by the purchase's own 10 %, the document names the billing.
    TProjectBilling b;
    b.CompanyId = Company;
    b.Date = EncodeDate(2025, 3, 14);
    TProjectBillingCost wanted;
    // Source, document id and line number together identify a cost. The request carries no amount;
    // saving fills in Net as 1000.00 plus 10 %, that is 1100.00.
    wanted.Source = TProjectCostSource::pcsPurchase;
    wanted.SourceId = purchase.Id;
    wanted.LineNo = costs[1].LineNo;
    b.Costs = {wanted};
    Full->SaveBilling(b, QStringLiteral("anna"));
    EXPECT_EQ(b.Costs.front().Net, ProviderMoney("1100.00"));
    EXPECT_EQ(Full->BilledCostNumbers(TProjectCostSource::pcsPurchase, purchase.Id), QStringLiteral("1/2025"));
    // Project 0 asks for the whole company. Of the three costs the purchase line is now billed,
    // which leaves the two depreciation charges.
    EXPECT_EQ(Full->GetUnbilledCosts(Company, 0).size(), 2u);
    // The count in the refusal covers billed costs too, so it is still 3.
    EXPECT_EQ(MessageOf<EProjectError>([&] { Full->DeleteProject(Www.Id); }),
              QStringLiteral("Do projektu WWW przypisano koszty (3) - zamiast usuwać, oznacz go jako zakończony albo "
                             "anulowany."));
}

// Of six invoices two count as revenue. The others differ from them in one respect each: the
// state, the missing project link or a billing that names the invoice.
TEST_F(ProjectProvidersFixture, IssuedInvoicesOfTheProjectAreRevenues)
{
    // The sale day differs from the issue date and must win, so this revenue is dated 1 March. The
    // next one has no sale day and falls back to 5 March.
    Invoice(2, "FV/1/2025", "PLN", "NULL", "1000.00", "'2025-03-01 00:00:00.000'");
    Invoice(2, "FV/2/2025", "EUR", "4.123456", "100.01", "NULL"); // 412.388... → 412.39
    Invoice(1, "FV/3/2025", "PLN", "NULL", "50.00", "NULL");       // draft
    Invoice(3, "FV/4/2025", "PLN", "NULL", "60.00", "NULL");       // cancelled
    Invoice(2, "FV/5/2025", "PLN", "NULL", "70.00", "NULL", false); // of no project
    Invoice(2, "FV/6/2025", "PLN", "NULL", "80.00", "NULL");       // named by a billing below
    // INSERT with SELECT looks the invoice up by its number, so the billing gets the right id
    // without a separate query.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO projekt_rozliczenie (id_firma, rok, numer_kolejny, data, "
                                           "klient_nazwa, podstawa, stan, id_faktura) SELECT %1, 2025, 1, "
                                           "'2025-03-05 00:00:00.000', 'Klient SA', 2, 2, id FROM faktura WHERE numer = "
                                           "'FV/6/2025'")
                                .arg(Company));
    QStringList seen;
    // Even for the whole company, an invoice linked to no project stays out.
    for (const TProjectRevenue& r : Full->GetRevenues(Company, 0))
        seen << QStringLiteral("%1|%2|%3|%4")
                    .arg(FormatDateTime(QStringLiteral("yyyy-mm-dd"), r.Date), r.DocumentNo, r.Counterparty,
                         r.Amount.ToPlainString());
    EXPECT_EQ(seen, (QStringList{QStringLiteral("2025-03-01|FV/1/2025|Klient SA|1000.00"),
                                 QStringLiteral("2025-03-05|FV/2/2025|Klient SA|412.39")}));
    EXPECT_TRUE(Full->GetRevenues(Company, Www.Id + 1).empty());
    const TProjects projects = Full->GetProjects(Company, true, EncodeDate(2025, 3, 15));
    ASSERT_EQ(projects.size(), 1u);
    // The list shows the sum of the same two revenues in złoty: 1000.00 + 412.39.
    EXPECT_EQ(projects.front().InvoicedAmount, ProviderMoney("1412.39"));
}
