/*
 * Checks how a company's duty to keep a cash register is worked out: invoices, daily reports and
 * registered outside sources are turned into dated sales, settings decide how these count, and
 * notices tell the user the result. The fixture fills the invoice tables by plain SQL, and the
 * tests read them through a TFiscalObligationRepository built for the fixture's company. The
 * yearly limit provider and the registered sources are shared outside the fixture, so a test that
 * sets them has to take them back. Table names, category codes and message texts are repeated here
 * literally and must follow changes in the program.
 */
#include "fiscal/uFiscalObligationRepository.h"
#include "fiscal/uFiscalRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace {

Currency OrZl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Reads UTF-8, needed for the Polish letters in names and messages; the plain ASCII amounts and
// codes can use Latin-1.
QString OrU(const char* AText)
{
    return QString::fromUtf8(AText);
}

TDateTime OrD(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// Takes the first column of the first row, so it needs a query that yields one, such as COUNT(*)
// or MAX(id).
int OrCount(TDbConnection& C, const QString& ASql)
{
    TDbQuery q(C, ASql);
    q.Open();
    return q.Fields(0).AsInteger();
}

// One invoice of the fixture as its tables hold it.
struct TOrInvoice {
    // The defaults describe an issued PLN invoice of kind VAT, unpaid, without payment form or
    // buyer. Tests set the fields that matter by name, and such initialisers must follow the order
    // of declaration, so moving a field here can stop those calls from compiling.
    const char* Number = "";
    TDateTime Issued = 0;
    // A zero is stored as NULL, and the sale then counts on the day of issue, as FV/NOV shows.
    TDateTime Sold = 0;
    // The tests use "KOR" for a correction.
    const char* Kind = "VAT";
    const char* CurrencyCode = "PLN";
    double Rate = 0;          // 0: NULL
    // The tests pass 1 for cash and 6 for a transfer.
    int PaymentForm = 0;      // 0: NULL
    int Paid = 0;             // stan_zaplaty
    // In the tests a type 1 correction counts on the day of the corrected invoice, type 2 on its
    // own day of issue.
    int CorrectionType = 0;   // 0: NULL
    // Kind 1 goes with a Polish NIP. Kind 2 is used once, for a buyer that must stay out of the
    // list of NIP buyers.
    int BuyerIdKind = 0;      // 0: no buyer row
    const char* BuyerTaxId = "";
    const char* BuyerName = "Jan Kowalski";
    bool ReceiptInvoice = false;
    // State 2 is an issued invoice. State 1 is a draft, which AddInvoice stores without a number.
    int State = 2;
};

// Gives each test a company with the invoice and fiscal tables in place and an administrator
// signed in. The repository under test is built inside the tests, because some need it before and
// some after the data is added.
class FiscalObligationRepositoryTest : public ::testing::Test {
protected:
    // Loads the full company record, since the obligation repository takes a TCompany and not just
    // an id. The fiscal schema also brings the kasa_obowiazek tables that hold the settings.
    FiscalObligationRepositoryTest()
    {
        TCompanyRepository companies(&Db.Connection());
        companies.FindById(CompanyId, Company);
        Fiscal.CreateSchema();
    }
    // The limit provider outlives the fixture. Clearing it here covers a test that stops early at
    // a failed ASSERT and would otherwise hand its limit to the next one.
    ~FiscalObligationRepositoryTest() override { ClearFiscalYearlyLimitProvider(); }

    // Runs one statement, with parameters filled in by ABind if it is given. The check is needed
    // because calling an empty std::function throws.
    void Exec(const QString& ASql, const std::function<void(TDbQuery&)>& ABind = {})
    {
        TDbQuery q(Db.Connection(), ASql);
        if (ABind)
            ABind(q);
        q.ExecSQL();
    }

    // Writes the invoice header and, if asked for, its buyer, and returns the id that the other
    // helpers attach totals, lines and payments to. No amount is stored here: an invoice without
    // AddTotal has no net value.
    int AddInvoice(const TOrInvoice& A)
    {
        Exec(QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, data_sprzedazy, waluta, "
                            "kurs_waluty, forma_platnosci, stan_zaplaty, typ_korekty, faktura_do_paragonu) VALUES (:f, :k, :s, :n, "
                            ":d, :ds, :w, :kurs, :fp, :sz, :tk, :p)"),
             [&](TDbQuery& q) {
                 q.ParamByName(QStringLiteral("f")).SetAsInteger(CompanyId);
                 q.ParamByName(QStringLiteral("k")).SetAsString(OrU(A.Kind));
                 q.ParamByName(QStringLiteral("s")).SetAsInteger(A.State);
                 // Drafts have no number, so the Number field is ignored for them and NULL is
                 // stored.
                 if (A.State == 1)
                     q.ParamByName(QStringLiteral("n")).SetNull(TFieldType::WideString);
                 else
                     q.ParamByName(QStringLiteral("n")).SetAsString(OrU(A.Number));
                 q.ParamByName(QStringLiteral("d")).SetAsDateTime(A.Issued);
                 // Zero in the struct stands for a missing value. It has to reach the table as
                 // NULL, otherwise the sale would have a real date at the zero of TDateTime.
                 if (A.Sold != 0)
                     q.ParamByName(QStringLiteral("ds")).SetAsDateTime(A.Sold);
                 else
                     q.ParamByName(QStringLiteral("ds")).SetNull(TFieldType::DateTime);
                 q.ParamByName(QStringLiteral("w")).SetAsString(OrU(A.CurrencyCode));
                 // A missing rate must be NULL and not 0, as FV/BEZKURSU depends on being an
                 // invoice without a rate.
                 if (A.Rate != 0)
                     q.ParamByName(QStringLiteral("kurs")).SetAsFloat(A.Rate);
                 else
                     q.ParamByName(QStringLiteral("kurs")).SetNull(TFieldType::Float);
                 if (A.PaymentForm != 0)
                     q.ParamByName(QStringLiteral("fp")).SetAsInteger(A.PaymentForm);
                 else
                     q.ParamByName(QStringLiteral("fp")).SetNull(TFieldType::Integer);
                 q.ParamByName(QStringLiteral("sz")).SetAsInteger(A.Paid);
                 if (A.CorrectionType != 0)
                     q.ParamByName(QStringLiteral("tk")).SetAsInteger(A.CorrectionType);
                 else
                     q.ParamByName(QStringLiteral("tk")).SetNull(TFieldType::Integer);
                 q.ParamByName(QStringLiteral("p")).SetAsInteger(A.ReceiptInvoice ? 1 : 0);
             });
        // Must be read before further invoices are added: the highest id is then the row just
        // written.
        const int id = OrCount(Db.Connection(), QStringLiteral("SELECT MAX(id) FROM faktura"));
        // Without this row the buyer is unknown, and the tests expect such an invoice to count as
        // a private sale.
        if (A.BuyerIdKind != 0)
            Exec(QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, kolejnosc, rodzaj_identyfikatora, "
                                "identyfikator_podatkowy, nazwa) VALUES (:i, 2, 0, :r, :t, :n)"),
                 [&](TDbQuery& q) {
                     q.ParamByName(QStringLiteral("i")).SetAsInteger(id);
                     q.ParamByName(QStringLiteral("r")).SetAsInteger(A.BuyerIdKind);
                     q.ParamByName(QStringLiteral("t")).SetAsString(OrU(A.BuyerTaxId));
                     q.ParamByName(QStringLiteral("n")).SetAsString(OrU(A.BuyerName));
                 });
        return id;
    }

    // Adds the net sum of one category. Both texts go straight into the SQL and the amount is
    // unquoted, so it must be a number with a dot. Category "1" is counted in the tests, while "5"
    // and "8" end up as excluded.
    void AddTotal(int AInvoice, const char* ACategory, const char* ANet)
    {
        Exec(QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto) VALUES (%1, '%2', %3)")
                 .arg(AInvoice)
                 .arg(QString::fromLatin1(ACategory), QString::fromLatin1(ANet)));
    }

    // Lines decide what the totals can't: which part is a fixed asset and which has a PKWiU code.
    // An empty code leaves the line uncoded, and ABefore = 1 marks the state before a correction,
    // which must not be counted.
    void AddLine(int AInvoice, int ANo, const char* AName, const char* ANet, const char* APkwiu = "", int ABefore = 0)
    {
        Exec(QStringLiteral("INSERT INTO faktura_wiersz (id_faktura, nr_wiersza, stan_przed, nazwa, pkwiu, wartosc_netto) "
                            "VALUES (:i, :nr, :sp, :n, :p, :w)"),
             [&](TDbQuery& q) {
                 q.ParamByName(QStringLiteral("i")).SetAsInteger(AInvoice);
                 q.ParamByName(QStringLiteral("nr")).SetAsInteger(ANo);
                 q.ParamByName(QStringLiteral("sp")).SetAsInteger(ABefore);
                 q.ParamByName(QStringLiteral("n")).SetAsString(OrU(AName));
                 q.ParamByName(QStringLiteral("p")).SetAsString(QString::fromLatin1(APkwiu));
                 q.ParamByName(QStringLiteral("w")).SetAsFloat(QString::fromLatin1(ANet).toDouble());
             });
    }

    // Order number and date are fixed; what the tests vary is the amount and the payment form.
    void AddPartPayment(int AInvoice, const char* AAmount, int AForm)
    {
        Exec(QStringLiteral("INSERT INTO faktura_zaplata (id_faktura, kolejnosc, kwota, data_zaplaty, forma_platnosci) "
                            "VALUES (%1, 1, %2, '2025-02-01', %3)")
                 .arg(AInvoice)
                 .arg(QString::fromLatin1(AAmount))
                 .arg(AForm));
    }

    // Ties a correction to the invoice it corrects. The stored number FV/X belongs to no invoice
    // of the fixture, so it can't be what leads to the right one.
    void AddCorrected(int ACorrection, int ACorrected, TDateTime AIssued)
    {
        Exec(QStringLiteral("INSERT INTO faktura_korygowana (id_faktura, kolejnosc, id_faktura_korygowana, numer, data_wystawienia) "
                            "VALUES (:i, 1, :k, 'FV/X', :d)"),
             [&](TDbQuery& q) {
                 q.ParamByName(QStringLiteral("i")).SetAsInteger(ACorrection);
                 q.ParamByName(QStringLiteral("k")).SetAsInteger(ACorrected);
                 q.ParamByName(QStringLiteral("d")).SetAsDateTime(AIssued);
             });
    }

    // Returns a pointer into the passed list, valid as long as that list lives unchanged, or null
    // if the number isn't there. The tests use the null to assert that an invoice was left out.
    const TFiscalObligationSale* SaleOf(const TFiscalObligationSales& ASales, const QString& ANumber)
    {
        for (const TFiscalObligationSale& sale : ASales)
            if (sale.Number == ANumber)
                return &sale;
        return nullptr;
    }

    // The order matters: the company id and the repository are initialised from Db, which must
    // therefore come first and is destroyed last. Company is filled later, in the constructor's
    // body.
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TCompany Company;
    TSessionUserScope Admin{std::make_shared<TFixedSessionUser>(QStringLiteral("admin"), true)};
    TFiscalRepository Fiscal{&Db.Connection(), CompanyId};
};

// The company is valid while the connection is null, and the other way round, so each refusal has
// a single cause.
TEST(FiscalObligationRepositorySetUp, RefusalsOfConstruction)
{
    TCompany company;
    company.Id = 1;
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TFiscalObligationRepository(nullptr, company); }),
              OrU("Kontrola obowiązku kasy wymaga połączenia z bazą danych."));
    TTestDatabase db;
    company.Id = 0;
    EXPECT_EQ(MessageOf<EFiscalObligationError>([&] { TFiscalObligationRepository(&db.Connection(), company); }),
              OrU("Wybierz firmę, dla której program ma sprawdzić obowiązek kasy."));
}

// Puts fifteen invoices into one database and compares the resulting sales with a table of
// expected rows. Ten become sales; the other five must be missing, one of them with a warning.
TEST_F(FiscalObligationRepositoryTest, InvoicesAsSales)
{
    // Issued 5 January with the sale on 28 December: December of the year before.
    const int late = AddInvoice({.Number = "FV/LATE", .Issued = OrD(2025, 1, 5), .Sold = OrD(2024, 12, 28), .PaymentForm = 1, .Paid = 1});
    AddTotal(late, "1", "500");
    // A type-1 correction of March to a November invoice counts on the November day.
    const int november = AddInvoice({.Number = "FV/NOV", .Issued = OrD(2024, 11, 20), .PaymentForm = 1, .Paid = 1});
    AddTotal(november, "1", "1000");
    // Has no payment form of its own. The expected table still says cash, taken over from FV/NOV,
    // which was paid that way.
    const int correction = AddInvoice({.Number = "KOR/1", .Issued = OrD(2025, 3, 10), .Kind = "KOR", .CorrectionType = 1});
    AddTotal(correction, "1", "-200");
    AddCorrected(correction, november, OrD(2024, 11, 20));
    const int otherCorrection = AddInvoice({.Number = "KOR/2", .Issued = OrD(2025, 3, 12), .Kind = "KOR", .CorrectionType = 2});
    AddTotal(otherCorrection, "1", "-50");
    AddCorrected(otherCorrection, november, OrD(2024, 11, 20));
    // The text "nr inw." would mark a fixed asset on an ordinary invoice.
    AddLine(otherCorrection, 1, "Samochód (nr inw. 7/2020)", "-50");   // on a correction no asset is recognised
    // EUR at 4.30: 100.00 counts 430.00; without a rate it is left out with a warning.
    const int euro = AddInvoice({.Number = "FV/EUR", .Issued = OrD(2025, 4, 1), .CurrencyCode = "EUR", .Rate = 4.30});
    AddTotal(euro, "1", "100");
    const int noRate = AddInvoice({.Number = "FV/BEZKURSU", .Issued = OrD(2025, 4, 2), .CurrencyCode = "EUR"});
    AddTotal(noRate, "1", "100");
    // A fixed asset among the lines: 2 000 of 3 000 excluded, the part I ratio over the other 1 000.
    const int asset = AddInvoice({.Number = "FV/ST", .Issued = OrD(2025, 5, 6), .PaymentForm = 1, .Paid = 1});
    // The total must be split as 2000 excluded and 1000 counted, and the lines below are what the
    // split is taken from.
    AddTotal(asset, "1", "3000");
    AddLine(asset, 1, "Samochód (nr inw. 12/2020)", "2000");
    AddLine(asset, 2, "Usługa finansowa", "600", "64.19");
    AddLine(asset, 3, "Towar", "400");
    AddLine(asset, 3, "Towar przed korektą", "999", "64.19", 1);
    // OSS and services abroad are not counted.
    const int oss = AddInvoice({.Number = "FV/OSS", .Issued = OrD(2025, 5, 7)});
    // Category 1 gives the 100 that count; 300 and 40 from the other two add up to the 340
    // expected as excluded.
    AddTotal(oss, "1", "100");
    AddTotal(oss, "5", "300");
    AddTotal(oss, "8", "40");
    // Paid by a planned transfer without payment rows: through the bank; a cash part-payment makes it cash.
    const int transfer = AddInvoice({.Number = "FV/PRZELEW", .Issued = OrD(2025, 6, 2), .PaymentForm = 6, .Paid = 1});
    AddTotal(transfer, "1", "200");
    // A planned transfer like the invoice before it, but with 50 actually paid in cash. That one
    // payment turns the whole 200 into a cash sale.
    const int partCash = AddInvoice({.Number = "FV/GOTOWKA", .Issued = OrD(2025, 6, 3), .PaymentForm = 6, .Paid = 1});
    AddTotal(partCash, "1", "200");
    AddPartPayment(partCash, "50", 1);
    // A planned transfer not paid yet, which has its own payment kind: due through the bank, not
    // received.
    const int due = AddInvoice({.Number = "FV/DOZAPLATY", .Issued = OrD(2025, 6, 4), .PaymentForm = 6});
    AddTotal(due, "1", "80");
    // Left out: a business, a receipt invoice, a draft, an invoice of another year's window.
    const int business = AddInvoice({.Number = "FV/FIRMA", .Issued = OrD(2025, 6, 5), .BuyerIdKind = 1, .BuyerTaxId = "5260250274"});
    // This NIP returns at the end of the test, where the same invoice starts to count once its
    // buyer is listed as a farmer.
    AddTotal(business, "1", "700");
    AddTotal(AddInvoice({.Number = "FP/1", .Issued = OrD(2025, 6, 6), .ReceiptInvoice = true}), "1", "70");
    AddTotal(AddInvoice({.Number = "", .Issued = OrD(2025, 6, 7), .State = 1}), "1", "70");
    AddTotal(AddInvoice({.Number = "FV/2026", .Issued = OrD(2026, 4, 1)}), "1", "70");

    TFiscalObligationRepository repo(&Db.Connection(), Company);
    TFiscalObligationSettings settings = DefaultFiscalObligationSettings(CompanyId);
    // Without this choice no code would belong to part I, and FV/ST would give 0 instead of 600.
    settings.PartOne = {28};
    TFiscalNotes warnings;
    // The range spans two years, so both the November and December 2024 sales and those of 2025
    // are in it.
    const TFiscalObligationSales sales = repo.ReadSales(OrD(2024, 1, 1), OrD(2025, 12, 31), settings, warnings);

    // One expected sale. PartOne is not a stored field: the test computes it from the sale and the
    // settings, so it depends on the PartOne items chosen above.
    struct Row { const char* Number; TDateTime Day; const char* Net; const char* Excluded; TFiscalPaymentKind Payment; const char* PartOne; };
    const Row rows[] = {
        {"FV/LATE", OrD(2024, 12, 28), "500", "0", TFiscalPaymentKind::fpkCash, "0"},
        {"FV/NOV", OrD(2024, 11, 20), "1000", "0", TFiscalPaymentKind::fpkCash, "0"},
        {"KOR/1", OrD(2024, 11, 20), "-200", "0", TFiscalPaymentKind::fpkCash, "0"},   // payment of the corrected invoice
        {"KOR/2", OrD(2025, 3, 12), "-50", "0", TFiscalPaymentKind::fpkCash, "0"},
        {"FV/EUR", OrD(2025, 4, 1), "430", "0", TFiscalPaymentKind::fpkNone, "0"},
        {"FV/ST", OrD(2025, 5, 6), "1000", "2000", TFiscalPaymentKind::fpkCash, "600"},  // 1 000 × 600 / 1 000
        {"FV/OSS", OrD(2025, 5, 7), "100", "340", TFiscalPaymentKind::fpkNone, "0"},
        {"FV/PRZELEW", OrD(2025, 6, 2), "200", "0", TFiscalPaymentKind::fpkBank, "0"},
        {"FV/GOTOWKA", OrD(2025, 6, 3), "200", "0", TFiscalPaymentKind::fpkCash, "0"},
        {"FV/DOZAPLATY", OrD(2025, 6, 4), "80", "0", TFiscalPaymentKind::fpkBankDue, "0"},
    };
    // Comparing the size also catches an invoice that should have been left out; looking up the
    // numbers alone would not notice an extra one.
    EXPECT_EQ(sales.size(), std::size(rows));
    for (const Row& row : rows) {
        const TFiscalObligationSale* sale = SaleOf(sales, QString::fromLatin1(row.Number));
        // Stops the test when a sale is missing, so neither the lines below nor the unchecked
        // lookups after the loop use a null pointer.
        ASSERT_TRUE(sale) << row.Number;
        EXPECT_EQ(sale->Date, row.Day) << row.Number;
        EXPECT_EQ(sale->Net, OrZl(row.Net)) << row.Number;
        EXPECT_EQ(sale->Excluded, OrZl(row.Excluded)) << row.Number;
        EXPECT_EQ(sale->Payment, row.Payment) << row.Number;
        EXPECT_EQ(sale->PartOneValue(settings), OrZl(row.PartOne)) << row.Number;
    }
    EXPECT_EQ(SaleOf(sales, QStringLiteral("FV/ST"))->Reason, OrU("sprzedaż środka trwałego (poz. 50 załącznika)"));
    EXPECT_EQ(SaleOf(sales, QStringLiteral("FV/ST"))->Uncoded, OrZl("400"));
    // Its line looks like a fixed asset, but on a correction it is ignored: nothing is excluded
    // and no reason is given.
    EXPECT_EQ(SaleOf(sales, QStringLiteral("KOR/2"))->Reason, QString());
    // Two categories were excluded, and their reasons are joined with a semicolon into one text.
    EXPECT_EQ(SaleOf(sales, QStringLiteral("FV/OSS"))->Reason,
              OrU("sprzedaż OSS - miejsce dostawy poza krajem; usługi poza terytorium kraju (np)"));
    // Only the missing rate is worth a warning. The business, the receipt invoice, the draft and
    // the invoice of 2026 are left out silently.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.at(0).Kind, QStringLiteral("Uwaga"));
    EXPECT_EQ(warnings.at(0).Text, OrU("Faktura FV/BEZKURSU w walucie bez kursu - nie wliczona."));

    // The period decides by the sale day: 2025 alone leaves out the December sale issued in January.
    TFiscalNotes none;
    const TFiscalObligationSales year = repo.ReadSales(OrD(2025, 1, 1), OrD(2025, 12, 31), settings, none);
    EXPECT_FALSE(SaleOf(year, QStringLiteral("FV/LATE")));
    // Issued in March 2025, yet absent from 2025, since it counts on the November day of the
    // invoice it corrects.
    EXPECT_FALSE(SaleOf(year, QStringLiteral("KOR/1")));
    EXPECT_TRUE(SaleOf(year, QStringLiteral("KOR/2")));

    // The summary puts it in December of the year before; one statement per table.
    const TFiscalObligationSummary summary = repo.Summary(2025, OrD(2025, 7, 1));
    // Months is indexed by month number, so 12 is December.
    EXPECT_EQ(summary.Previous.Months[12].Invoices, OrZl("500"));
    // FV/NOV 1000 less the type 1 correction of 200. The 50 of the type 2 correction belong to
    // March 2025 and don't touch this month.
    EXPECT_EQ(summary.Previous.Months[11].Invoices, OrZl("800"));

    // A buyer with a NIP counts once the NIP is among the farmers.
    TFiscalObligationSale sale;
    // For an invoice that doesn't count the method returns false.
    EXPECT_FALSE(repo.InvoiceSale(business, sale));
    settings.Farmers = {MakeFiscalFarmer(QStringLiteral("526-025-02-74"), QStringLiteral("Rolnik"))};
    // InvoiceSale takes no settings argument and works with the stored ones, so the farmer has to
    // be saved first. The NIP is entered with dashes and still matches the plain digits on the
    // invoice.
    repo.SaveSettings(settings, QStringLiteral("ewa"));
    ASSERT_TRUE(repo.InvoiceSale(business, sale));
    EXPECT_EQ(sale.BuyerKind, TFiscalBuyerKind::fbkFarmer);
    EXPECT_EQ(sale.Net, OrZl("700"));
    // An invoice in a foreign currency without a rate gives no sale here either.
    EXPECT_FALSE(repo.InvoiceSale(noRate, sale));
}

// Follows one set of settings through loading defaults, saving, loading, saving again and being
// refused. Each list lives in a table of its own, so the tests count rows there as well as
// comparing the loaded object.
TEST_F(FiscalObligationRepositoryTest, SettingsStoredWholeAndOnlyWithTheRight)
{
    TFiscalObligationRepository repo(&Db.Connection(), Company);
    // Nothing is stored yet, so the defaults come back: bank payments for services and card
    // payments count as exempt forms, and Saved is false.
    TFiscalObligationSettings loaded = repo.LoadSettings();
    EXPECT_FALSE(loaded.Saved);
    EXPECT_TRUE(loaded.BankServices);
    EXPECT_TRUE(loaded.CardAsBank);

    // The wrong company id 99 is deliberate. Saving must replace it with the repository's own
    // company, or the settings would go to another one.
    TFiscalObligationSettings s = DefaultFiscalObligationSettings(99);
    s.HasRegister = false;
    s.RegisterFrom = OrD(2025, 3, 1);   // ignored while the box is cleared
    // The added 0.75 is 18:00. Only the day may remain after saving.
    s.SalesStart = OrD(2024, 5, 6) + 0.75;
    s.MobileAsBank = true;
    s.RemoteServices = true;
    // Activities and items are given out of order on purpose; loading has to return them in
    // ascending order.
    s.Activities = {TFiscalActivity::fa2f, TFiscalActivity::fa1a};
    s.PartOne = {38, 2};
    s.UncodedAsPartOne = true;
    // The same NIP twice, once with dashes. After normalising they are equal, and the first entry
    // stays with its name trimmed to "Zenon".
    s.Farmers = {MakeFiscalFarmer(QStringLiteral("526-025-02-74"), QStringLiteral(" Zenon ")),
                 MakeFiscalFarmer(QStringLiteral("5260250274"), QStringLiteral("Drugi raz"))};
    repo.SaveSettings(s, QStringLiteral(" ewa "));
    // Saving tidies the passed object as well, so a window that goes on using it shows what was
    // stored.
    EXPECT_TRUE(s.Saved);
    EXPECT_EQ(s.CompanyId, CompanyId);
    EXPECT_EQ(s.RegisterFrom, 0);
    EXPECT_EQ(s.SalesStart, OrD(2024, 5, 6));
    EXPECT_EQ(s.ModifiedBy, QStringLiteral("ewa"));
    EXPECT_EQ(OrCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kasa_obowiazek_rolnik")), 1);
    // With the register box cleared the date becomes 0 in the object and NULL in the table.
    EXPECT_EQ(OrCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kasa_obowiazek WHERE kasa_od IS NULL")), 1);

    loaded = repo.LoadSettings();
    EXPECT_TRUE(loaded.Saved);
    EXPECT_FALSE(loaded.HasRegister);
    EXPECT_EQ(loaded.SalesStart, OrD(2024, 5, 6));
    EXPECT_TRUE(loaded.MobileAsBank && loaded.RemoteServices && loaded.UncodedAsPartOne && loaded.BankServices);
    // Options left unset must come back false; this would catch a flag read from the wrong column.
    EXPECT_FALSE(loaded.PredictedPartOne || loaded.BankMailOrder);
    EXPECT_EQ(loaded.Activities, (TFiscalActivities{TFiscalActivity::fa1a, TFiscalActivity::fa2f}));
    EXPECT_EQ(loaded.PartOne, (TFiscalPartOneItems{2, 38}));
    ASSERT_EQ(loaded.Farmers.size(), 1);
    EXPECT_EQ(loaded.Farmers.at(0).Nip, QStringLiteral("5260250274"));
    EXPECT_EQ(loaded.Farmers.at(0).Name, QStringLiteral("Zenon"));
    EXPECT_EQ(loaded.ModifiedBy, QStringLiteral("ewa"));

    // Saved again: the one row is updated, the lists replaced.
    loaded.HasRegister = true;
    // The register date is kept this time, because HasRegister is now true.
    loaded.RegisterFrom = OrD(2025, 2, 1);
    loaded.Activities.clear();
    repo.SaveSettings(loaded, QStringLiteral("ewa"));
    EXPECT_EQ(OrCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kasa_obowiazek")), 1);
    // An emptied list has to delete its old rows. Only adding new ones would leave the two earlier
    // activities behind.
    EXPECT_EQ(OrCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kasa_obowiazek_czynnosc")), 0);
    EXPECT_EQ(repo.LoadSettings().RegisterFrom, OrD(2025, 2, 1));

    // Refused before anything is written: invalid settings, and a user who may only look.
    TFiscalObligationSettings bad = loaded;
    // Validation works on the digits alone, so "12-34" appears in the message as 1234, too short
    // for a NIP of ten digits.
    bad.Farmers = {MakeFiscalFarmer(QStringLiteral("12-34"), QStringLiteral("X"))};
    EXPECT_EQ(MessageOf<EFiscalObligationError>([&] { repo.SaveSettings(bad, QStringLiteral("ewa")); }),
              OrU("NIP rolnika ryczałtowego „1234” jest niepoprawny - podaj 10 cyfr."));
    {
        // The braces limit how long this user is signed in; the administrator is back after them.
        TSessionUserScope viewer{std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FISCAL:podglad")})};
        TFiscalObligationSettings changed = loaded;
        changed.HasRegister = false;
        // Clears a list so that a save that got past the rights check would show: the count after
        // this block would fall from 2 to 0.
        changed.PartOne.clear();
        changed.UncodedAsPartOne = false;
        EXPECT_EQ(MessageOf<EFiscalObligationError>([&] { repo.SaveSettings(changed, QStringLiteral("ola")); }),
                  NoPermissionMessage(upEdit));
        EXPECT_TRUE(repo.LoadSettings().HasRegister);   // reads ask nothing
    }
    EXPECT_EQ(OrCount(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM kasa_obowiazek_pozycja")), 2);
    {
        // The right to add is enough here, even though the settings row exists already and is
        // merely updated. The object is also still current, because the refused saves changed
        // nothing.
        TSessionUserScope adder{std::make_shared<TFixedSessionUser>(QStringLiteral("adam"), QStringList{QStringLiteral("FISCAL:dodawanie")})};
        EXPECT_NO_THROW(repo.SaveSettings(loaded, QStringLiteral("adam")));
    }
}

// Two workstations edit the settings from the same copy: the later save is refused, the first one's lists stay.
TEST_F(FiscalObligationRepositoryTest, SettingsFromAStaleCopyAreRefused)
{
    TFiscalObligationRepository repo(&Db.Connection(), Company);
    // The first load finds nothing stored. Saving creates the row, and loading again gives both
    // copies the same version to start from.
    TFiscalObligationSettings first = repo.LoadSettings();
    repo.SaveSettings(first, QStringLiteral("ewa"));
    first = repo.LoadSettings();
    TFiscalObligationSettings stale = first;

    first.Activities = {TFiscalActivity::fa1a};
    repo.SaveSettings(first, QStringLiteral("ewa"));
    repo.SaveSettings(first, QStringLiteral("ewa"));   // the saved copy carries the new version
    // The stale copy differs in a list and in a flag, so a save that went through would be visible
    // in both the list table and the main row.
    stale.Activities.clear();
    stale.RemoteServices = true;
    EXPECT_EQ(MessageOf<EFiscalObligationError>([&] { repo.SaveSettings(stale, QStringLiteral("jan")); }),
              OrU("Ustawienia obowiązku kasy zmienił w międzyczasie użytkownik ewa - zamknij okno i otwórz je ponownie."));
    const TFiscalObligationSettings stored = repo.LoadSettings();
    EXPECT_EQ(stored.Activities, TFiscalActivities{TFiscalActivity::fa1a});
    EXPECT_FALSE(stored.RemoteServices);
    EXPECT_EQ(stored.ModifiedBy, QStringLiteral("ewa"));
}

// Three separate subjects share this test: sales from daily reports and outside sources, the day a
// register starts, and the list of buyers with a NIP.
TEST_F(FiscalObligationRepositoryTest, ReportsSourcesBuyersAndDevices)
{
    TFiscalDailyReport report;
    report.ReportNo = 7;
    report.SaleDate = OrD(2025, 2, 3);
    report.DeviceNo = QStringLiteral("ABC12345678");
    // Gross 123.00 less VAT 23.00 gives the net 100.00 expected for the report's sale.
    report.Rates = {MakeFiscalRateTotal("23", OrZl("123.00"), OrZl("23.00"))};
    TFiscalDevice device;
    device.DeviceNo = QStringLiteral("ABC12345678");
    device.ActiveFrom = OrD(2025, 1, 15);
    // The card goes first: a final report is accepted only when its register has a card active on
    // the sale day, here from 15 January for a sale on 3 February.
    Fiscal.SaveDevice(device);
    Fiscal.SaveReport(report, QStringLiteral("ewa"));

    // The callback labels its sale as an invoice and gives it a time of noon. Reading must
    // overrule both: the sale comes out as one of another source, named after the registration, on
    // the plain day.
    RegisterFiscalObligationSource(QStringLiteral("Sklep"), [](TDbConnection&, int, TDateTime, TDateTime) {
        TFiscalObligationSale sale = MakeFiscalObligationSale(TFiscalSaleSource::fssInvoice, 5, OrD(2025, 3, 1) + 0.5,
                                                              QStringLiteral("S/1"), QString(), TFiscalBuyerKind::fbkPrivate,
                                                              OrZl("40"), TFiscalPaymentKind::fpkCash);
        return TFiscalObligationSales{sale};
    });
    // This source fails on purpose. Its exception has to become a warning while the other sales
    // are still returned.
    RegisterFiscalObligationSource(QStringLiteral("Zepsute"), [](TDbConnection&, int, TDateTime, TDateTime) -> TFiscalObligationSales {
        throw Exception(QStringLiteral("brak pliku"));
    });
    TFiscalObligationRepository repo(&Db.Connection(), Company);
    TFiscalNotes warnings;
    const TFiscalObligationSales sales =
        repo.ReadSales(OrD(2025, 1, 1), OrD(2025, 12, 31), DefaultFiscalObligationSettings(CompanyId), warnings);
    // The registry outlives the fixture, so both sources are removed, and before the first ASSERT,
    // which could end the test early. The names are written in another letter case than at
    // registration, since the lookup ignores it.
    UnregisterFiscalObligationSource(QStringLiteral("SKLEP"));
    UnregisterFiscalObligationSource(QStringLiteral("zepsute"));
    ASSERT_EQ(sales.size(), 2);
    // Sales come in date order: the report of 3 February before the shop's sale of 1 March.
    EXPECT_EQ(sales.at(0).Source, TFiscalSaleSource::fssFiscalReport);
    EXPECT_EQ(sales.at(0).Number, QStringLiteral("Raport dobowy nr 7"));
    EXPECT_EQ(sales.at(0).Buyer, QStringLiteral("Kasa ABC12345678"));
    EXPECT_EQ(sales.at(0).Net, OrZl("100"));
    // Neither a daily report nor this outside sale has PKWiU codes, so their whole net value
    // counts as uncoded.
    EXPECT_EQ(sales.at(0).Uncoded, OrZl("100"));
    EXPECT_EQ(sales.at(0).Payment, TFiscalPaymentKind::fpkRegister);
    EXPECT_EQ(sales.at(1).Source, TFiscalSaleSource::fssOther);
    EXPECT_EQ(sales.at(1).SourceText(), QStringLiteral("Sklep"));
    EXPECT_EQ(sales.at(1).Date, OrD(2025, 3, 1));
    EXPECT_EQ(sales.at(1).Uncoded, OrZl("40"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.at(0).Text, OrU("Nie udało się odczytać sprzedaży ze źródła „Zepsute”: brak pliku"));

    // Gives the start of the register active on the day asked about. One day before the card's
    // start there is none, and the result is 0.
    EXPECT_EQ(repo.DeviceFrom(OrD(2025, 6, 1)), OrD(2025, 1, 15));
    EXPECT_EQ(repo.DeviceFrom(OrD(2025, 1, 14)), 0);
    // An active register settles the question, whatever the sales add up to.
    EXPECT_EQ(repo.Summary(2025, OrD(2025, 6, 1)).State, TFiscalObligationState::fosRegister);

    // Buyers with a NIP: the newest name, sorted by the Polish order ignoring case, the settings' farmers added.
    AddInvoice({.Number = "A1", .Issued = OrD(2024, 3, 1), .BuyerIdKind = 1, .BuyerTaxId = "111-111-11-11", .BuyerName = "Stara nazwa"});
    // The same NIP as in A1, written without dashes. The two are one buyer, shown under the name
    // from this later invoice.
    AddInvoice({.Number = "A2", .Issued = OrD(2025, 3, 1), .BuyerIdKind = 1, .BuyerTaxId = "1111111111", .BuyerName = "żaneta"});
    AddInvoice({.Number = "A3", .Issued = OrD(2025, 3, 2), .BuyerIdKind = 1, .BuyerTaxId = "2222222222", .BuyerName = "Zbigniew"});
    // Three digits aren't a NIP, so this buyer is dropped.
    AddInvoice({.Number = "A4", .Issued = OrD(2025, 3, 3), .BuyerIdKind = 1, .BuyerTaxId = "123", .BuyerName = "Krótki"});
    // Two years before the year asked about, so too old for the list.
    AddInvoice({.Number = "A5", .Issued = OrD(2023, 3, 3), .BuyerIdKind = 1, .BuyerTaxId = "3333333333", .BuyerName = "Dawny"});
    AddInvoice({.Number = "A6", .Issued = OrD(2025, 3, 4), .BuyerIdKind = 2, .BuyerTaxId = "4444444444", .BuyerName = "Unijny"});
    TFiscalObligationSettings settings = DefaultFiscalObligationSettings(CompanyId);
    // The farmer is on no invoice and is not saved. He must appear all the same, because the
    // settings are passed in by the caller.
    settings.Farmers = {MakeFiscalFarmer(QStringLiteral("9999999999"), QStringLiteral("ania"))};
    const TFiscalFarmers buyers = repo.BuyersWithNip(2025, settings);
    QStringList names;
    for (const TFiscalFarmer& f : buyers)
        names << f.Name + u'/' + f.Nip;
    // Comparing code points would put the capital Z before "ania". In Polish order case is ignored
    // and ż follows z, which gives this sequence.
    EXPECT_EQ(names, (QStringList{QStringLiteral("ania/9999999999"), QStringLiteral("Zbigniew/2222222222"),
                                  OrU("żaneta/1111111111")}));
}

// The test raises the year's cash sales step by step: first near the limit, then above it. The
// same date, 10 June 2025, is used throughout, so the invoices alone change the result.
TEST_F(FiscalObligationRepositoryTest, NoticesAfterSignInAndAfterAnInvoice)
{
    TFiscalObligationRepository repo(&Db.Connection(), Company);
    // 16 500 of 20 000 by June: past 80 %.
    AddTotal(AddInvoice({.Number = "FV/1", .Issued = OrD(2025, 2, 3), .PaymentForm = 1, .Paid = 1}), "1", "16500");
    // 16 500 / 20 000 is 82.5 %, shown as 82 %.
    const QString reminder = FiscalObligationNotice(Db.Connection(), Company, OrD(2025, 6, 10));
    EXPECT_TRUE(reminder.startsWith(OrU("Zwolnienie z kasy w roku 2025: wykorzystano 82% limitu"))) << reminder.toStdString();
    EXPECT_TRUE(reminder.endsWith(OrU("Szczegóły: okno „Obowiązek kasy”.")));

    // The indicator's limit, when the program gives one.
    SetFiscalYearlyLimitProvider([](int) { return Currency::FromInt(40000); });
    // Against 40 000 the same sales are about 41 %, well below the share that calls for a
    // reminder, so the text is empty.
    EXPECT_EQ(FiscalObligationNotice(Db.Connection(), Company, OrD(2025, 6, 10)), QString());
    // Has to go back to the built-in 20 000 here; with 40 000 the next invoice would not exceed
    // the limit.
    ClearFiscalYearlyLimitProvider();

    // Exceeded on 10 February: the obligation from 1 May; a cash invoice after it must go on the register.
    AddTotal(AddInvoice({.Number = "FV/2", .Issued = OrD(2025, 2, 10), .PaymentForm = 1, .Paid = 1}), "1", "4000");
    // 16 500 + 4 000 = 20 500 is over the limit on 10 February. This cash sale of 12 May falls
    // after the obligation began on 1 May, so the warning is about the invoice itself.
    const int cash = AddInvoice({.Number = "FV/3", .Issued = OrD(2025, 5, 12), .PaymentForm = 1, .Paid = 1});
    AddTotal(cash, "1", "123.45");
    EXPECT_EQ(FiscalObligationInvoiceWarning(Db.Connection(), Company, cash, OrD(2025, 6, 10)),
              OrU("Faktura FV/3 z 12.05.2025 (123,45 zł; nabywca: osoba prywatna; zapłata: gotówka / inna forma) - sprzedaż trzeba "
                  "zaewidencjonować na kasie rejestrującej, obowiązek od 01.05.2025 (art. 111 ust. 1 ustawy o VAT; rozporządzenie MF "
                  "z 17.12.2024 (Dz.U. 2024 poz. 1902))."));
    // Paid through a bank with the bank exemption on: nothing about the invoice itself, only the year's state.
    const int bank = AddInvoice({.Number = "FV/4", .Issued = OrD(2025, 5, 13), .PaymentForm = 6, .Paid = 1});
    AddTotal(bank, "1", "100");
    // Computed for the same day as the warning below, so that both describe the same state and
    // their texts can be compared.
    const TFiscalObligationSummary s = repo.Summary(2025, OrD(2025, 6, 10));
    EXPECT_EQ(s.State, TFiscalObligationState::fosExceeded);
    EXPECT_EQ(FiscalObligationInvoiceWarning(Db.Connection(), Company, bank, OrD(2025, 6, 10)), FiscalObligationStateText(s));
    // An invoice to a business brings nothing.
    const int business = AddInvoice({.Number = "FV/5", .Issued = OrD(2025, 5, 14), .BuyerIdKind = 1, .BuyerTaxId = "5260250274"});
    AddTotal(business, "1", "100");
    // Empty although the year's limit is exceeded: a sale that doesn't count must not bring up the
    // year's state either.
    EXPECT_EQ(FiscalObligationInvoiceWarning(Db.Connection(), Company, business, OrD(2025, 6, 10)), QString());

    // Without the obligation tables both notices are empty.
    for (const char* table : {"kasa_obowiazek_pozycja", "kasa_obowiazek_rolnik", "kasa_obowiazek_czynnosc", "kasa_obowiazek"})
        Exec(QStringLiteral("DROP TABLE ") + QString::fromLatin1(table));
    // The tables were dropped by plain SQL, so what is remembered about them must be forgotten.
    // Otherwise the notices would go on to query tables that are gone.
    TDbTableCache::Forget(Db.Connection());
    EXPECT_EQ(FiscalObligationNotice(Db.Connection(), Company, OrD(2025, 6, 10)), QString());
    // This invoice gave a warning earlier, so the empty text is due to the dropped tables alone.
    EXPECT_EQ(FiscalObligationInvoiceWarning(Db.Connection(), Company, cash, OrD(2025, 6, 10)), QString());
    // Loading copes without the tables too: it returns defaults for this company, marked as not
    // saved.
    EXPECT_EQ(repo.LoadSettings().CompanyId, CompanyId);
    EXPECT_FALSE(repo.LoadSettings().Saved);
}

TEST(FiscalObligationLimit, BuiltInValueWithoutTheProgramsIndicators)
{
    // This test has no fixture, so it puts the provider into a known state itself before asking
    // for the built-in value.
    ClearFiscalYearlyLimitProvider();
    EXPECT_EQ(FiscalYearlyLimitOf(2025), Currency::FromInt(20000));
    EXPECT_EQ(FiscalYearlyLimitOf(2021), Currency::FromInt(20000));
    // Returns a zero amount for years other than 2026. Zero means the program has no value for
    // that year, not a limit of nothing, so 2025 falls back to 20 000.
    SetFiscalYearlyLimitProvider([](int AYear) { return AYear == 2026 ? Currency::FromInt(30000) : Currency(); });
    EXPECT_EQ(FiscalYearlyLimitOf(2026), Currency::FromInt(30000));
    EXPECT_EQ(FiscalYearlyLimitOf(2025), Currency::FromInt(20000));   // no value: the built-in one
    // No fixture destructor does this here, and a provider left behind would change the limit for
    // later tests.
    ClearFiscalYearlyLimitProvider();
}

} // namespace
