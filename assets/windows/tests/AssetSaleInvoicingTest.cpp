// The sale of an asset turned into an invoice draft, with the invoice window replaced by what its user does.

#include "assets/windows/uAssetSaleInvoicing.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "invoices/storage/uProjectRevenues.h"
#include "finance/transfers/uTransferRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "ui/drafts/uDocumentDrafts.h"

#include <gtest/gtest.h>

namespace {

// Turns the sale of a fixed asset into an invoice draft against a temporary database. A lambda in
// ExecuteFunc stands in for the invoice window: it gets the draft definition, the drafts and the
// draft's info, and the outcome and saved id it gives back decide what CreateInvoice reports. One
// test calls FillInvoice directly, the others go through CreateInvoice and then look at the tables
// or the repository. The migrations registered here have to come before the test database is made.
struct TSaleInvoiceSteps {
    TSaleInvoiceSteps()
    {
        RegisterInvoiceMigrations();
        RegisterProjectRevenueMigrations();
        RegisterTransferMigrations();
    }
};

// Members are built in the order they are declared: the signed-in user and the migrations first,
// then the database, the company, and last the draft owner, which takes the company's id. Moving
// Owner above Company would give it an unset id.
class AssetSaleInvoicingTest : public ::testing::Test {
protected:
    TSignedInAdmin Admin;
    TSaleInvoiceSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TDocumentDraftOwner Owner{Company, 1, QStringLiteral("jan"), QStringLiteral("STANOWISKO-1"), true};

    std::unique_ptr<TAssetSaleInvoicing> Invoicing()
    {
        // The repository goes in by unique_ptr, so the invoicing object owns it and the tests
        // reach it again through Repository(). The default series are ensured here, before a test
        // gets to issue an invoice.
        auto r = std::make_unique<TAssetSaleInvoicing>(std::make_unique<TInvoiceRepository>(&Db.Connection(), Company), nullptr, Owner);
        r->Repository()->EnsureDefaultSeries();
        return r;
    }

    qint64 Count(const QString& ATable)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + ATable);
        q.Open();
        return q.Fields(0).Value().toLongLong();
    }
};

} // namespace

TEST_F(AssetSaleInvoicingTest, TheLineAndTheNoteOfTheSale)
{
    EXPECT_EQ(MessageOf([&] { TAssetSaleInvoicing(nullptr, nullptr, Owner); }),
              QString::fromUtf8("Faktura sprzedaży środka trwałego wymaga repozytorium faktur."));
    auto s = Invoicing();
    // The padded name and number and the hour of 14:00 show what Make tidies: the texts lose their
    // outer spaces and the sale keeps the day alone.
    const TAssetSaleData sale =
        TAssetSaleData::Make(QStringLiteral(" Laptop "), QStringLiteral(" ST/2025/001 "), EncodeDateTime(2025, 6, 10, 14, 0, 0, 0),
                             Currency::FromInt(3000), QStringLiteral(" 8 "));
    EXPECT_EQ(sale.SaleDate, EncodeDate(2025, 6, 10));
    EXPECT_EQ(sale.LineName(), QStringLiteral("Laptop (nr inw. ST/2025/001)"));

    // Each case starts with the invoice's sale date on 1 June and an asset sold on 10 June. Issued
    // on 12 June, the invoice takes the 10th; issued on the 10th itself, it keeps the 1st. An
    // empty or unknown rate becomes 23, an empty number leaves the brackets out of the line's
    // name, and notes already there are trimmed and stay in front.
    struct TCase {
        const char* Rate;
        const char* Number;
        const char* Notes;
        TDateTime Issue;
        const char* LineName;
        const char* LineRate;
        const char* ExpectedNotes;
        TDateTime ExpectedSale;
    } cases[] = {
        {"8", "ST/2025/001", "", EncodeDate(2025, 6, 12), "Laptop (nr inw. ST/2025/001)", "8",
         "Sprzedaż środka trwałego ST/2025/001 z ewidencji środków trwałych.", EncodeDate(2025, 6, 10)},
        {"", "", "  Dziękujemy  ", EncodeDate(2025, 6, 10), "Laptop", "23",
         "Dziękujemy\r\nSprzedaż środka trwałego  z ewidencji środków trwałych.", EncodeDate(2025, 6, 1)},
        {"xx", "ST/9", "", EncodeDate(2025, 6, 12), "Laptop (nr inw. ST/9)", "23",
         "Sprzedaż środka trwałego ST/9 z ewidencji środków trwałych.", EncodeDate(2025, 6, 10)},
    };
    for (const TCase& c : cases) {
        TInvoice invoice;
        invoice.IssueDate = c.Issue;
        invoice.SaleDate = EncodeDate(2025, 6, 1);
        invoice.Notes = QString::fromUtf8(c.Notes);
        // Two blank lines are put in beforehand to show that FillInvoice replaces the lines
        // instead of adding to them.
        invoice.Lines.append(TInvoiceLine());
        invoice.Lines.append(TInvoiceLine());
        s->FillInvoice(invoice, TAssetSaleData::Make(QStringLiteral("Laptop"), QString::fromUtf8(c.Number),
                                                     EncodeDate(2025, 6, 10),
                                                     Currency::FromInt(3000), QString::fromUtf8(c.Rate)));
        ASSERT_EQ(invoice.Lines.size(), 1) << c.Rate;
        const TInvoiceLine& l = invoice.Lines[0];
        EXPECT_EQ(l.LineNo, 1);
        EXPECT_EQ(l.Name, QString::fromUtf8(c.LineName));
        EXPECT_EQ(l.UnitName, QStringLiteral("szt."));
        EXPECT_EQ(l.Quantity, 1);
        EXPECT_EQ(l.NetPrice, 3000);
        EXPECT_EQ(l.VatRate, QString::fromUtf8(c.LineRate));
        EXPECT_EQ(invoice.Notes, QString::fromUtf8(c.ExpectedNotes));
        EXPECT_EQ(invoice.SaleDate, c.ExpectedSale) << c.Rate;
    }
}

TEST_F(AssetSaleInvoicingTest, TheInvoiceWindowDecidesWhatIsSaved)
{
    const TAssetSaleData sale = TAssetSaleData::Make(QStringLiteral("Laptop"), QStringLiteral("ST/1"), EncodeDate(2025, 6, 10),
                                                     Currency::FromInt(3000), QStringLiteral("23"));
    // Closed without saving: no invoice and the draft gone.
    auto s = Invoicing();
    TInvoice shown;
    // The draft is loaded before it is discarded, so the test can check afterwards what the window
    // was given to show.
    s->ExecuteFunc() = [&](TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, const TDocumentDraftInfo& AInfo, int& ASavedId) {
        shown = ADefinition->Load(*ADrafts, AInfo);
        ADrafts->Discard(AInfo.Id);
        ASavedId = 0;
        return TInvoiceFormOutcome::ifoDiscarded;
    };
    int saved = 0;
    s->OnInvoiceSaved() = [&] { ++saved; };
    // Both start with values CreateInvoice must overwrite, so the 0 and the empty number below
    // prove that it resets them when nothing is saved.
    int id = -1;
    QString number = QStringLiteral("x");
    EXPECT_FALSE(s->CreateInvoice(sale, id, number));
    EXPECT_EQ(id, 0);
    EXPECT_TRUE(number.isEmpty());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(Count(QStringLiteral("faktura")), 0);
    ASSERT_EQ(shown.Lines.size(), 1);
    EXPECT_EQ(shown.Lines[0].Name, QStringLiteral("Laptop (nr inw. ST/1)"));
    EXPECT_EQ(shown.Kind, TInvoiceKind::ikVat);

    // Saved as a working invoice: its id, no number.
    s->ExecuteFunc() = [&](TInvoiceDraftDefinition*, TDocumentDrafts* ADrafts, const TDocumentDraftInfo& AInfo, int& ASavedId) {
        // Commit makes a stored invoice of the draft and gives its id. Issue is not called, so
        // there is no number, yet CreateInvoice counts this as success.
        ASavedId = ADrafts->Commit(AInfo.Id);
        return TInvoiceFormOutcome::ifoSaved;
    };
    ASSERT_TRUE(s->CreateInvoice(sale, id, number));
    EXPECT_GT(id, 0);
    EXPECT_TRUE(number.isEmpty());
    EXPECT_EQ(saved, 1);
    TInvoice stored;
    ASSERT_TRUE(s->Repository()->FindById(id, stored));
    EXPECT_EQ(stored.Notes, QString::fromUtf8("Sprzedaż środka trwałego ST/1 z ewidencji środków trwałych."));
    // Zero after both runs: the first draft was discarded and the second went away with its
    // commit.
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 0);

    // A draft kept for later is no invoice.
    s->ExecuteFunc() = [&](TInvoiceDraftDefinition*, TDocumentDrafts*, const TDocumentDraftInfo&, int& ASavedId) {
        // Neither Commit nor Discard is called, so the draft's row stays. The id still holds the
        // invoice of the previous run and has to fall back to 0.
        ASavedId = 0;
        return TInvoiceFormOutcome::ifoKeptDraft;
    };
    EXPECT_FALSE(s->CreateInvoice(sale, id, number));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 1);
}

TEST_F(AssetSaleInvoicingTest, AnIssuedInvoiceGivesItsNumber)
{
    auto s = Invoicing();
    // The user picks the buyer and issues the invoice on 12 June 2025.
    s->ExecuteFunc() = [&](TInvoiceDraftDefinition* ADefinition, TDocumentDrafts* ADrafts, const TDocumentDraftInfo& AInfo, int& ASavedId) {
        TInvoice invoice = ADefinition->Load(*ADrafts, AInfo);
        invoice.IssueDate = EncodeDate(2025, 6, 12);
        invoice.SaleDate = invoice.IssueDate;
        TInvoiceParty seller;
        seller.TaxId = QStringLiteral("5260250274");
        seller.TaxIdCountry = QStringLiteral("PL");
        seller.Name = QStringLiteral("Firma testowa sp. z o.o.");
        seller.Address = {QStringLiteral("PL"), QStringLiteral("ul. Polna 1"), QStringLiteral("00-950 Warszawa"), QString()};
        invoice.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkSeller, seller));
        TInvoiceParty buyer;
        buyer.TaxId = QStringLiteral("7251801126");
        buyer.TaxIdCountry = QStringLiteral("PL");
        buyer.Name = QStringLiteral("Nabywca S.A.");
        buyer.Address = {QStringLiteral("PL"), QString::fromUtf8("ul. Długa 5"), QString::fromUtf8("90-001 Łódź"), QString()};
        invoice.Parties.append(MakePartyEntry(TInvoicePartyKind::ipkBuyer, buyer));
        // The edited invoice must be stored before the commit, because Commit is given only the
        // draft's id and not the parties and dates set here. Issue comes last, as it needs the id
        // that Commit returns.
        ADefinition->Store(*ADrafts, AInfo, invoice);
        ASavedId = ADrafts->Commit(AInfo.Id);
        s->Repository()->Issue(ASavedId, QStringLiteral("jan"));
        return TInvoiceFormOutcome::ifoIssued;
    };
    int id = 0;
    QString number;
    ASSERT_TRUE(s->CreateInvoice(TAssetSaleData::Make(QStringLiteral("Laptop"), QStringLiteral("ST/1"), EncodeDate(2025, 6, 12),
                                                      Currency::FromInt(3000), QStringLiteral("23")),
                                 id, number));
    EXPECT_EQ(number, QStringLiteral("FV/1/06/2025"));
    TInvoice issued;
    ASSERT_TRUE(s->Repository()->FindById(id, issued));
    EXPECT_EQ(issued.State, TInvoiceState::isIssued);
    EXPECT_EQ(issued.Number, number);
    ASSERT_EQ(issued.Lines.size(), 1);
    EXPECT_EQ(issued.Lines[0].NetValue, Currency::FromInt(3000));
}
