/*
 * The monthly depreciation document is checked for its lines, values and totals, for the months a
 * range yields and for the plan, book or tax, that supplies the amounts. The fixture registers
 * migrations, opens a database and saves a company; tests add cards and ask a new
 * TKrDepreciationSource for documents. Further tests follow what is linked to it: dictionaries,
 * invoices of sold assets, the start of the books, fiscal years that switch the balance plan and
 * the VAT of a sale. Two tests drop tables and go on over a new connection.
 */
#include "assets/register/uFixedAssetBalanceRepository.h"
#include "assets/register/uFixedAssetConstruction.h"
#include "assets/register/uFixedAssetRepository.h"
#include "assets/vehicles/uVehicleRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/core/uKrRepository.h"
#include "ledger/links/uKrDepreciationSource.h"
#include "ledger/links/uKrLinkDictionaries.h"
#include "ledger/links/uKrLinkYearEvents.h"
#include "ledger/links/uKrSalesSource.h"
#include "ledger/links/uVerbilFixedAssetCompanyData.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"

#include <gtest/gtest.h>

namespace {

Currency KdAmount(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

Currency KdValue(const TKrNamedValues& AValues, const char* AName)
{
    return TKrNamedValueArrayHelper::ValueOf(AValues, QString::fromLatin1(AName));
}

// "NAME=amount" of the values, in order.
QStringList KdValues(const TKrNamedValues& AValues)
{
    QStringList r;
    for (const TKrNamedValue& v : AValues)
        r << v.Name + u'=' + v.Value.ToPlainString(2);
    return r;
}

TDateTime KdDate(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Members are initialised in the order they are declared, and that order is the set-up: the
// migrations are registered before Db is made, Companies exists before AddFirm saves through it,
// and Balance is built on Assets. Keep it when adding or moving a member.
class KrDepreciationSourceTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    bool FRegistered = RegisterKrMigrations() && RegisterFixedAssetMigrations() && RegisterVehicleMigrations()
        && RegisterVatRegisterMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TCompany Firm = AddFirm();
    TFixedAssetRepository Assets{&Db.Connection()};
    TFixedAssetBalanceRepository Balance{&Assets};

    TCompany AddFirm()
    {
        TCompany c;
        InitCompany(c, TCompanyKind::ckBusiness);
        c.ShortName = QStringLiteral("Alfa");
        c.Name = QStringLiteral("Alfa sp. z o.o.");
        c.Nip = QStringLiteral("5260250274");
        Companies.Save(c);
        return c;
    }

    // 12 000 zł at 20 %: 200,00 a month of tax from the month after AEntry.
    TFixedAsset Card(const char* ANumber, TDateTime AEntry, TFixedAssetKind AKind = fakTangible)
    {
        TFixedAsset a = NewFixedAsset(Firm.Id, AKind, AEntry);
        a.InventoryNumber = QString::fromUtf8(ANumber);
        a.Name = QStringLiteral("Laptop");
        a.KstSymbol = QStringLiteral("580");
        a.InitialValue = Currency::FromInt(12000);
        a.Rate = Currency::FromInt(20);
        Assets.Save(a);
        return a;
    }

    // Makes a new source for each call, so one test can switch between plans and connections. A
    // null AConnection means the fixture's own; one that is passed in has to live until the call
    // returns.
    TKrSourceDocuments Documents(TKrDepreciationPlanKind APlan, TDateTime AFrom, TDateTime ATo, TDbConnection* AConnection = nullptr)
    {
        TKrDepreciationSource source(AConnection ? AConnection : &Db.Connection(), APlan);
        return source.GetDocuments(Firm.Id, AFrom, ATo);
    }
};

} // namespace

// Works without a database: FromItems is static and turns hand-made items and construction moves
// into a document. The three items are a car with a non-deductible part, a sold machine and an
// intangible with an impairment, and each fills different values.
TEST(KrDepreciationSourceDocument, LinesValuesAndTotalsOfAMonth)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrDepreciationSource s(nullptr, kdpBook); }),
              u"Źródło amortyzacji wymaga połączenia z bazą danych.");

    TKrDepreciationItem car;
    car.AssetId = 3;
    car.Name = QStringLiteral("ST/2025/003 Samochód");
    car.Amount = KdAmount("2500");
    // The 500 neither raise nor lower the 2500 of the line: it shows AMORTYZACJA_ST=2500.00 with
    // AMORTYZACJA_NKUP=500.00 beside it.
    car.NonDeductible = KdAmount("500");
    car.VehicleId = 4;
    car.ProjectId = 9;
    TKrDepreciationItem sold;
    sold.AssetId = 5;
    sold.Name = QStringLiteral("ST/2020/001 Tokarka");
    sold.Amount = KdAmount("100");
    sold.Disposed = true;
    // The accumulated write-off is derived from base and net: 10000 - 4000 = 6000, expected below
    // as LIKWIDACJA_UMORZENIE_ST.
    sold.DisposalBase = KdAmount("10000");
    sold.DisposalNet = KdAmount("4000");
    sold.DisposalVat = KdAmount("2300");
    TKrDepreciationItem program;
    program.AssetId = 6;
    program.Intangible = true;
    program.Name = QStringLiteral("WNiP/2025/001 Program");
    program.Amount = KdAmount("50");
    program.Impairment = KdAmount("300");
    program.Reversal = KdAmount("20");
    // The leading flag tells a transfer to an asset, which gives PRZYJECIE_ST and a reference to
    // asset 8, from another outflow, which gives ROZCHOD_BUDOWY. The id 0 of the second move gives
    // no reference.
    const TKrConstructionMoves moves = {{true, KdAmount("70000"), 8, QStringLiteral("BUD/2025/001 Hala ST/2025/008")},
                                        {false, KdAmount("1500"), 0, QStringLiteral("BUD/2025/002 Wiata")}};

    // The book id is the year times 100 plus the month, 202503, and the tax id lies 50 higher,
    // 202553, so the documents of the two plans for one month do not share an id.
    const struct {
        TKrDepreciationPlanKind Plan;
        const char* Number;
        qint32 Id;
        const char* Kind;
    } plans[] = {{kdpBook, "AM/03/2025", 202503, "AM"}, {kdpTax, "AMP/03/2025", 202553, "AMP"}};
    for (const auto& p : plans) {
        const TKrSourceDocument d = TKrDepreciationSource::FromItems({car, sold, program}, moves, 2025, 3, p.Plan);
        EXPECT_EQ(d.Number, QString::fromLatin1(p.Number));
        EXPECT_EQ(d.Id, p.Id);
        EXPECT_EQ(d.DocumentKind, QString::fromLatin1(p.Kind));
        EXPECT_EQ(d.Kind, kskDepreciation);
        EXPECT_EQ(d.Description, u"Amortyzacja i środki trwałe za 03/2025");
        EXPECT_EQ(d.PostingDate, KdDate(2025, 3, 31));
        EXPECT_EQ(d.IssueDate, KdDate(2025, 3, 31));
        EXPECT_FALSE(d.Hash.isEmpty());
    }

    const TKrSourceDocument d = TKrDepreciationSource::FromItems({car, sold, program}, moves, 2025, 3, kdpBook);
    // Three items and two moves make five lines, the items first, each group in the order given.
    // The assertion also guards the indexes below.
    ASSERT_EQ(d.Lines.size(), 5);
    EXPECT_EQ(d.Lines[0].Category, u"SRODKI_TRWALE");
    EXPECT_EQ(KdValues(d.Lines[0].Values), (QStringList{"AMORTYZACJA_ST=2500.00", "AMORTYZACJA_NKUP=500.00"}));
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(d.Lines[0].Refs, QStringLiteral("POJAZD")), 4);
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(d.Lines[0].Refs, QStringLiteral("PROJEKT")), 9);
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(d.Lines[0].Refs, QStringLiteral("SRODEK_TRWALY")), 3);
    // A line leaves out values that are zero, such as an impairment here, while the totals of the
    // document further down name them with 0.00.
    EXPECT_EQ(KdValues(d.Lines[1].Values),
              (QStringList{"AMORTYZACJA_ST=100.00", "LIKWIDACJA_WARTOSC_ST=10000.00", "LIKWIDACJA_UMORZENIE_ST=6000.00",
                           "LIKWIDACJA_NETTO_ST=4000.00", "ZBYCIE_VAT=2300.00"}));
    EXPECT_EQ(d.Lines[1].Refs.size(), 1) << "no project, no vehicle";
    EXPECT_EQ(d.Lines[2].Category, u"WNIP");
    EXPECT_EQ(KdValues(d.Lines[2].Values),
              (QStringList{"AMORTYZACJA_WNIP=50.00", "ODPIS_AKTUALIZUJACY_WNIP=300.00", "ROZWIAZANIE_ODPISU_WNIP=20.00"}));
    EXPECT_EQ(d.Lines[3].Category, u"BUDOWA");
    EXPECT_EQ(d.Lines[3].Description, u"BUD/2025/001 Hala ST/2025/008");
    EXPECT_EQ(KdValues(d.Lines[3].Values), QStringList{"PRZYJECIE_ST=70000.00"});
    EXPECT_EQ(TKrNamedIdArrayHelper::IdOf(d.Lines[3].Refs, QStringLiteral("SRODEK_TRWALY")), 8);
    EXPECT_EQ(KdValues(d.Lines[4].Values), QStringList{"ROZCHOD_BUDOWY=1500.00"});
    EXPECT_TRUE(d.Lines[4].Refs.isEmpty());

    // Totals over the lines: AMORTYZACJA_ST is 2500 + 100 = 2600, while the 50 of the intangible
    // goes to the total ending in _WNIP. The list is compared by position, so the order of the
    // names counts as well.
    EXPECT_EQ(KdValues(d.Values),
              (QStringList{"AMORTYZACJA_ST=2600.00", "AMORTYZACJA_WNIP=50.00", "AMORTYZACJA_NKUP=500.00", "ODPIS_AKTUALIZUJACY_ST=0.00",
                           "ODPIS_AKTUALIZUJACY_WNIP=300.00", "ROZWIAZANIE_ODPISU_ST=0.00", "ROZWIAZANIE_ODPISU_WNIP=20.00",
                           "LIKWIDACJA_WARTOSC_ST=10000.00", "LIKWIDACJA_WARTOSC_WNIP=0.00", "LIKWIDACJA_UMORZENIE_ST=6000.00",
                           "LIKWIDACJA_UMORZENIE_WNIP=0.00", "LIKWIDACJA_NETTO_ST=4000.00", "LIKWIDACJA_NETTO_WNIP=0.00",
                           "ZBYCIE_VAT=2300.00", "PRZYJECIE_ST=70000.00", "ROZCHOD_BUDOWY=1500.00"}));
}

TEST_F(KrDepreciationSourceTest, MonthsOfTheRangeFromTheBookOrTheTaxPlan)
{
    // In use from 15 February, so both plans write off from March: 200,00 a month for tax and 12
    // 000 / 120 = 100,00 by the balance plan below. The differing amounts show which plan a
    // document was made from.
    const TFixedAsset laptop = Card("ST/2025/001", KdDate(2025, 2, 15));
    TFixedAssetBalancePlan plan = NewBalancePlan(laptop.Id);
    plan.Method = bmLinear;
    plan.UsefulLifeMonths = 120; // 100,00 a month
    Balance.SavePlan(plan, QStringLiteral("jan"));
    Balance.Enable(Firm.Id, KdDate(2025, 1, 1), KdDate(2025, 12, 31), QStringLiteral("jan"));

    const struct {
        const char* Case;
        TKrDepreciationPlanKind Plan;
        TDateTime From, To;
        QStringList Numbers;
        const char* Amount;
    } cases[] = {
        {"March, book", kdpBook, KdDate(2025, 3, 1), KdDate(2025, 3, 31), {"AM/03/2025"}, "100"},
        {"March, tax", kdpTax, KdDate(2025, 3, 1), KdDate(2025, 3, 31), {"AMP/03/2025"}, "200"},
        {"the last day of April lies outside", kdpBook, KdDate(2025, 3, 10), KdDate(2025, 4, 9), {"AM/03/2025"}, "100"},
        {"nothing before the first write-off", kdpBook, KdDate(2025, 1, 1), KdDate(2025, 2, 28), {}, ""},
        {"a quarter", kdpTax, KdDate(2025, 3, 1), KdDate(2025, 5, 31), {"AMP/03/2025", "AMP/04/2025", "AMP/05/2025"}, "200"},
    };
    // A month belongs to the range when its last day does: 10 March to 9 April yields March alone,
    // though the range starts after the 1st and reaches into April. The line and the amount are
    // read only if there is a document, since the range up to 28 February expects none.
    for (const auto& c : cases) {
        const TKrSourceDocuments docs = Documents(c.Plan, c.From, c.To);
        QStringList numbers;
        for (const TKrSourceDocument& d : docs)
            numbers << d.Number;
        EXPECT_EQ(numbers, c.Numbers) << c.Case;
        if (!docs.isEmpty()) {
            ASSERT_EQ(docs.first().Lines.size(), 1) << c.Case;
            EXPECT_EQ(docs.first().Lines.first().Description, u"ST/2025/001 Laptop") << c.Case;
            EXPECT_EQ(KdValue(docs.first().Values, "AMORTYZACJA_ST"), KdAmount(c.Amount)) << c.Case;
        }
    }

    // A transfer of a finished investment gives its own line; outlays give none.
    TFixedAssetConstructionRepository constructions(&Assets);
    TFixedAssetConstruction hall = NewConstruction(Firm.Id, KdDate(2025, 5, 1));
    hall.Number = QStringLiteral("BUD/2025/001");
    hall.Name = QStringLiteral("Hala");
    constructions.SaveConstruction(hall, QStringLiteral("jan"));
    TFixedAssetConstructionItem outlay;
    outlay.ConstructionId = hall.Id;
    outlay.Date = KdDate(2025, 5, 10);
    outlay.Amount = Currency::FromInt(50000);
    constructions.AddItem(outlay, QStringLiteral("jan"));
    TFixedAsset building = NewFixedAsset(Firm.Id, fakTangible, KdDate(2025, 5, 31));
    building.InventoryNumber = QStringLiteral("ST/2025/002");
    building.Name = QStringLiteral("Hala");
    building.KstSymbol = QStringLiteral("580");
    building.Rate = Currency::FromInt(20);
    // The whole outlay of 50 000 passes to the building and becomes the PRZYJECIE_ST below. The
    // building comes into use on 31 May, so its own write-offs start in June, and May has two
    // lines: the laptop's and the transfer's.
    constructions.TransferToAsset(hall.Id, KdDate(2025, 5, 31), Currency(), building, QStringLiteral("jan"));
    const TKrSourceDocuments may = Documents(kdpBook, KdDate(2025, 5, 1), KdDate(2025, 5, 31));
    ASSERT_EQ(may.size(), 1);
    ASSERT_EQ(may.first().Lines.size(), 2);
    EXPECT_EQ(may.first().Lines.last().Category, u"BUDOWA");
    EXPECT_EQ(may.first().Lines.last().Description, u"BUD/2025/001 Hala ST/2025/002");
    EXPECT_EQ(KdValue(may.first().Values, "PRZYJECIE_ST"), Currency::FromInt(50000));

    // Without the balance tables the tax plans of the cards are posted, with no construction lines (a new
    // connection: each keeps what it knows of the tables).
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE srodek_trwaly_bilans_jednostki"));
    const auto withoutBalance = Db.OpenConnection();
    // Dropping one of the balance tables is enough for the book source to fall back: it takes the
    // tax plan's 200,00 instead of 100,00, still numbers the document AM, and the transfer line of
    // May is gone.
    const TKrSourceDocuments fallback = Documents(kdpBook, KdDate(2025, 5, 1), KdDate(2025, 5, 31), withoutBalance.get());
    ASSERT_EQ(fallback.size(), 1);
    EXPECT_EQ(fallback.first().Number, u"AM/05/2025");
    ASSERT_EQ(fallback.first().Lines.size(), 1);
    EXPECT_EQ(KdValue(fallback.first().Values, "AMORTYZACJA_ST"), Currency::FromInt(200));

    // Without the register there is nothing at all.
    Db.Connection().ExecSQL(QStringLiteral("PRAGMA foreign_keys = OFF"));
    Db.Connection().ExecSQL(QStringLiteral("DROP TABLE srodek_trwaly"));
    const auto withoutRegister = Db.OpenConnection();
    EXPECT_TRUE(Documents(kdpBook, KdDate(2025, 1, 1), KdDate(2025, 12, 31), withoutRegister.get()).isEmpty());
}

TEST_F(KrDepreciationSourceTest, DictionariesAndTheBooksTransitionDate)
{
    const TFixedAsset laptop = Card("ST/2025/001", KdDate(2025, 2, 15));
    TKrFixedAssetDictionary assets(&Db.Connection());
    TKrDictionaryItem item;
    ASSERT_TRUE(assets.Find(Firm.Id, laptop.Id, item));
    // The id is padded with zeros to five digits, so id 1 reads 00001.
    EXPECT_EQ(item.Code, QStringLiteral("%1").arg(laptop.Id, 5, 10, QChar(u'0')));
    EXPECT_EQ(item.Name, u"ST/2025/001 Laptop");
    EXPECT_FALSE(assets.Find(Firm.Id + 1, laptop.Id, item)) << "a card of another company";
    EXPECT_EQ(assets.GetItems(Firm.Id).size(), 1);
    TKrVehicleDictionary vehicles(&Db.Connection());
    EXPECT_TRUE(vehicles.GetItems(Firm.Id).isEmpty());
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO pojazd (id, id_firma, numer_rejestracyjny, marka, model, uzywany_od) "
                                           "VALUES (1234, %1, 'WA 12345', 'Skoda', 'Octavia', '2025-01-02 00:00:00.000')")
                                .arg(Firm.Id));
    ASSERT_TRUE(vehicles.Find(Firm.Id, 1234, item));
    EXPECT_EQ(item.Code, u"1234") << "more digits than the three stay";
    EXPECT_EQ(item.Name, u"WA 12345 Skoda Octavia");
    EXPECT_EQ(vehicles.GetItems(Firm.Id).size(), 1);

    // A card sold on an invoice makes that invoice an asset sale; one not yet disposed does not.
    EXPECT_TRUE(TKrSalesInvoiceSource::AssetSaleInvoiceIds(&Db.Connection(), Firm.Id).isEmpty());
    // The ids come from the cards themselves: this test stores no invoice 77, and the list still
    // names it.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE srodek_trwaly SET sposob_zbycia = 1, id_faktura_sprzedazy = 77, "
                                           "data_zbycia = '2025-06-30 00:00:00.000' WHERE id = %1").arg(laptop.Id));
    EXPECT_EQ(TKrSalesInvoiceSource::AssetSaleInvoiceIds(&Db.Connection(), Firm.Id), QList<int>{77});
    // The invoice id stays on the card; clearing the disposal date alone takes it off the list.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE srodek_trwaly SET data_zbycia = NULL WHERE id = %1").arg(laptop.Id));
    EXPECT_TRUE(TKrSalesInvoiceSource::AssetSaleInvoiceIds(&Db.Connection(), Firm.Id).isEmpty());

    // The books start: the first fiscal year's start without a stored opening balance.
    TKrRepository books(&Db.Connection(), &Companies);
    TVerbilFixedAssetCompanyData data(&Db.Connection(), &books);
    // Zero stands for no date, as the company has no fiscal year yet. The same object gives the
    // right date after CreateYear, so an earlier answer of zero must not be kept.
    EXPECT_EQ(data.TransitionDate(Firm.Id), 0);
    TKrYear year;
    InitKrYear(year, Firm.Id, KdDate(2025, 1, 1), KdDate(2025, 12, 31));
    books.CreateYear(year, QStringLiteral("jan"));
    EXPECT_EQ(data.TransitionDate(Firm.Id), KdDate(2025, 1, 1));

    // While the modules are linked a register made without company data asks the books; afterwards nobody.
    RegisterVerbilFixedAssetCompanyData();
    // This register is given no company data and takes what the registered factory makes. The
    // registration is process-wide, so it is undone below, after which TNoFixedAssetCompanyData is
    // made and the date is zero again.
    EXPECT_EQ(TFixedAssetRepository(&Db.Connection()).TransitionDate(Firm.Id), KdDate(2025, 1, 1));
    EXPECT_NE(std::dynamic_pointer_cast<TVerbilFixedAssetCompanyData>(CreateFixedAssetCompanyData(&Db.Connection())), nullptr);
    UnregisterVerbilFixedAssetCompanyData();
    EXPECT_EQ(TFixedAssetRepository(&Db.Connection()).TransitionDate(Firm.Id), 0);
    EXPECT_NE(std::dynamic_pointer_cast<TNoFixedAssetCompanyData>(CreateFixedAssetCompanyData(&Db.Connection())), nullptr);
}

TEST_F(KrDepreciationSourceTest, FiscalYearsSwitchTheBalancePlan)
{
    TKrLinkYearEvents::Register();
    // Registers the same function under its name in capitals. Names are matched without regard to
    // case, so this must not add a second entry, or each year event would be handled twice.
    TKrRepository::RegisterYearHandler(TKrLinkYearEvents::HandlerName.toUpper(), &TKrLinkYearEvents::OnYear);
    int handlers = 0;
    for (const auto& h : TKrRepository::YearHandlers())
        handlers += h.Name.compare(TKrLinkYearEvents::HandlerName, Qt::CaseInsensitive) == 0;
    EXPECT_EQ(handlers, 1);

    TKrRepository books(&Db.Connection(), &Companies);
    TKrYear y2025, y2026;
    InitKrYear(y2025, Firm.Id, KdDate(2025, 1, 1), KdDate(2025, 12, 31));
    books.CreateYear(y2025, QStringLiteral("jan"));
    InitKrYear(y2026, Firm.Id, KdDate(2026, 1, 1), KdDate(2026, 12, 31));
    // 2026 begins the day after 2025 ends, so the range is extended to 2026-12-31 and no second
    // one is added. Deleting the year further down cuts it back to 2025-12-31.
    books.CreateYear(y2026, QStringLiteral("ola"));
    TFixedAssetBalanceRanges ranges = Balance.GetRanges(Firm.Id);
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges.first().DateFrom, KdDate(2025, 1, 1));
    EXPECT_EQ(ranges.first().DateTo, KdDate(2026, 12, 31));
    EXPECT_TRUE(TKrLinkYearEvents::EnableFixedAssetBalance(books, y2025, QStringLiteral("jan")));
    EXPECT_EQ(Balance.GetRanges(Firm.Id).size(), 1) << "enabling again merges";

    books.DeleteYear(y2026.Id);
    ranges = Balance.GetRanges(Firm.Id);
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges.first().DateTo, KdDate(2025, 12, 31));

    // Without the balance tables a year is made and the register is left alone.
    for (const char* t : {"srodek_trwaly_bilans_okres", "srodek_trwaly_bilansowy", "srodek_trwaly_odpis_aktualizujacy",
                          "srodek_trwaly_bilans_jednostki"})
        Db.Connection().ExecSQL(QStringLiteral("DROP TABLE ") + QString::fromLatin1(t));
    // The old connection may still count the dropped tables as present, so the repositories below
    // are made anew over this one.
    const auto fresh = Db.OpenConnection();
    TCompanyRepository freshCompanies(fresh.get());
    TKrRepository freshBooks(fresh.get(), &freshCompanies);
    TKrYear y2027;
    InitKrYear(y2027, Firm.Id, KdDate(2027, 1, 1), KdDate(2027, 12, 31));
    EXPECT_NO_THROW(freshBooks.CreateYear(y2027, QStringLiteral("jan")));
    EXPECT_GT(y2027.Id, 0);
    // Missing tables are reported by false, not by an exception, so CreateYear above can go
    // through while the handler is still registered.
    EXPECT_FALSE(TKrLinkYearEvents::EnableFixedAssetBalance(freshBooks, y2027, QStringLiteral("jan")));
    // The list of handlers is static and outlives the fixture, so the test removes its own and
    // checks that neither spelling is left.
    TKrLinkYearEvents::Unregister();
    for (const auto& h : TKrRepository::YearHandlers())
        EXPECT_NE(h.Name.compare(TKrLinkYearEvents::HandlerName, Qt::CaseInsensitive), 0);
}

TEST_F(KrDepreciationSourceTest, ASoldCardTakesTheOutputVatOfItsSalesEntry)
{
    const TFixedAsset sold = Card("ST/2025/001", KdDate(2025, 2, 15));
    TVatRegisterRepository vat(&Db.Connection());
    // Saves a June 2025 entry of 10 000 net with 2300 VAT and returns the id that Save put into
    // it. The kind chooses the fields, jf19 and jf20 for a sale, jf42 and jf43 for a purchase, and
    // also goes into the document number, so the two entries differ in it.
    auto entry = [&](TVatRegisterKind AKind, qint32 ACompany) {
        TVatRegisterEntry e;
        InitVatRegisterEntry(e, ACompany, AKind, 2025, 6);
        e.DocumentNumber = QStringLiteral("FV/%1/06/2025").arg(int(AKind));
        e.IssueDate = KdDate(2025, 6, 20);
        e.CounterpartyTaxId = QStringLiteral("7740001454");
        e.CounterpartyName = QStringLiteral("Kupiec S.A.");
        e.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        const bool sales = AKind == TVatRegisterKind::vrkSales;
        e.Amounts.SetValue(sales ? TJpkField::jf19 : TJpkField::jf42, Currency::FromInt(10000));
        e.Amounts.SetValue(sales ? TJpkField::jf20 : TJpkField::jf43, Currency::FromInt(2300));
        vat.Save(e);
        return e.Id;
    };
    const qint32 sale = entry(TVatRegisterKind::vrkSales, Firm.Id);
    // Points the card's sale at the given entry and returns the totals of June. Each call updates
    // the same card, so a second one replaces the earlier link.
    auto sellOn = [&](qint32 AEntry) {
        Db.Connection().ExecSQL(QStringLiteral("UPDATE srodek_trwaly SET sposob_zbycia = 1, data_zbycia = '2025-06-20 00:00:00.000', "
                                               "id_rejestr_vat_zbycie = %1 WHERE id = %2")
                                    .arg(AEntry)
                                    .arg(sold.Id));
        const TKrSourceDocuments june = Documents(kdpTax, KdDate(2025, 6, 1), KdDate(2025, 6, 30));
        EXPECT_EQ(june.size(), 1);
        // ASSERT_EQ cannot be used in a lambda that returns a value, as it leaves with a plain
        // return. An empty list is therefore handled here, before first() is called on it.
        return june.isEmpty() ? TKrNamedValues() : june.first().Values;
    };
    const TKrNamedValues values = sellOn(sale);
    // Four months of 200,00 written off (March to June): 800,00 of the 12 000,00.
    EXPECT_EQ(KdValue(values, "AMORTYZACJA_ST"), Currency::FromInt(200));
    EXPECT_EQ(KdValue(values, "LIKWIDACJA_WARTOSC_ST"), Currency::FromInt(12000));
    EXPECT_EQ(KdValue(values, "LIKWIDACJA_UMORZENIE_ST"), Currency::FromInt(800));
    // 12 000 - 800 = 11 200 is the value not yet written off; the sale's net price of 10 000 plays
    // no part in it.
    EXPECT_EQ(KdValue(values, "LIKWIDACJA_NETTO_ST"), Currency::FromInt(11200));
    EXPECT_EQ(KdValue(values, "ZBYCIE_VAT"), Currency::FromInt(2300));
    // A purchase entry is no sale: no output VAT.
    EXPECT_EQ(KdValue(sellOn(entry(TVatRegisterKind::vrkPurchase, Firm.Id)), "ZBYCIE_VAT"), Currency());
}
