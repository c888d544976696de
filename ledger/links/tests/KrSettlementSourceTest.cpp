/*
 * Checks how settlement items in the books become a list of receivables and payables as of a given
 * day. The fixture's helpers insert rows straight into the document, posting, settlement and
 * clearing tables; the tests then call GetItems on a source built from a connection or a
 * repository and compare the result. An item carried into a new year points at its predecessor, so
 * a test has to write the oldest one first and pass its id on. Clearings likewise need the id that
 * Item returned.
 */
#include "ledger/links/testing/KrBooksFlowSupport.h"

#include "db/uDbParams.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/links/uKrSettlementSource.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

namespace {

class KrSettlementSourceTest : public KrBooksFlowTest {
protected:
    // Member initialisers run before this body, so Party is already saved when the settlement
    // schema is created. The schema has to be in place before the first insert by Item or
    // Clearing.
    KrSettlementSourceTest() { Context.Settlements().CreateSchema(); }

    // An aggregate that the tests fill by position, so reordering or inserting a field shifts the
    // values in their lists. Fields left out at the end keep the defaults given here.
    struct TLink {
        const char* Account = "201";
        const char* Number = "FV/1/2023";
        TDateTime Date = 0;
        TDateTime Due = 0;
        const char* Amount = "1000.00";
        int Previous = 0;
        TKrSourceKind Source = kskSalesInvoice;
        int SourceId = 0;
        const char* Currency = "";
        const char* CurrencyAmount = "0";
        int Contractor = -1; // the fixture's contractor
    };

    qint32 AccountId(const char* ANumber)
    {
        TKrAccount a;
        EXPECT_TRUE(Context.Books().FindAccountByNumber(Year.Id, QString::fromLatin1(ANumber), a)) << ANumber;
        return a.Id;
    }

    // A settlement item with its document and posting, written directly: the source only reads.
    int Item(const TLink& L)
    {
        TKrJournal pk;
        if (!Context.Journals().FindJournalByCode(Firm.Id, QStringLiteral("PK"), pk)) {
            Context.Journals().EnsureDefaultJournals(Firm.Id, Admin.Login);
            EXPECT_TRUE(Context.Journals().FindJournalByCode(Firm.Id, QStringLiteral("PK"), pk));
        }
        const TKrPeriods periods = Context.Books().GetPeriods(Year.Id);
        const qint32 account = AccountId(L.Account);
        // Account 201 and its subaccounts get side 1, all others side 2, and the posting and the
        // item share the value. The tests expect an item on 201 to be a receivable and one on 202
        // not to be.
        const int side = QString::fromLatin1(L.Account).startsWith(QLatin1String("201")) ? 1 : 2;
        TDbQuery doc(Db.Connection(), QStringLiteral("INSERT INTO kr_dokument (id_firma, id_kr_rok, id_kr_okres, id_kr_dziennik, numer_w_dzienniku, "
                                                     "numer, lp_dziennika, data_ksiegowania, zrodlo, id_zrodla, stan, edytowany, wersja) VALUES "
                                                     "(:f, :r, :o, :j, :n, :numer, :n, :data, :zrodlo, :id_zrodla, 2, 0, 1)"));
        SetParamInt(doc, QStringLiteral("f"), Firm.Id);
        SetParamInt(doc, QStringLiteral("r"), Year.Id);
        // The document goes to the fixture's year and its first period whatever L.Date says, so
        // items dated 2023 and 2025 differ by their dates and links, not by their year id.
        SetParamInt(doc, QStringLiteral("o"), periods.first().Id);
        SetParamInt(doc, QStringLiteral("j"), pk.Id);
        SetParamInt(doc, QStringLiteral("n"), ++FNumber);
        SetParamText(doc, QStringLiteral("numer"), QString::number(FNumber));
        SetParamDate(doc, QStringLiteral("data"), L.Date);
        SetParamInt(doc, QStringLiteral("zrodlo"), static_cast<int>(L.Source));
        SetParamInt(doc, QStringLiteral("id_zrodla"), L.SourceId, true);
        doc.ExecSQL();
        // Read before the next insert, which would replace the last id.
        const qint32 docId = static_cast<qint32>(Db.Connection().LastInsertId());
        TDbQuery entry(Db.Connection(), QStringLiteral("INSERT INTO kr_zapis (id_kr_dokument, lp, id_kr_konto, strona, kwota, kwota_waluta) "
                                                       "VALUES (:d, 1, :k, :s, :kwota, 0)"));
        SetParamInt(entry, QStringLiteral("d"), docId);
        SetParamInt(entry, QStringLiteral("k"), account);
        SetParamInt(entry, QStringLiteral("s"), side);
        SetParamCurrency(entry, QStringLiteral("kwota"), KrMoney(L.Amount));
        entry.ExecSQL();
        const qint32 entryId = static_cast<qint32>(Db.Connection().LastInsertId());
        TDbQuery item(Db.Connection(), QStringLiteral(
            "INSERT INTO kr_rozrachunek (id_firma, id_kr_rok, id_kr_konto, id_kontrahent, id_kr_zapis, id_kr_dokument, numer_dokumentu, "
            "data_dokumentu, data_ksiegowania, termin, strona, kwota, waluta, kwota_waluta, id_kr_rozrachunek_poprzedni, wersja) VALUES (:f, :r, "
            ":k, :c, :z, :d, :numer, :data, :data, :termin, :s, :kwota, :waluta, :kwota_waluta, :poprzedni, 1)"));
        SetParamInt(item, QStringLiteral("f"), Firm.Id);
        SetParamInt(item, QStringLiteral("r"), Year.Id);
        SetParamInt(item, QStringLiteral("k"), account);
        // A negative value stands for Party, while 0 is passed on as an item without a contractor
        // and 99999 as an id that no saved contractor has.
        SetParamInt(item, QStringLiteral("c"), L.Contractor < 0 ? Party : L.Contractor, true);
        SetParamInt(item, QStringLiteral("z"), entryId);
        SetParamInt(item, QStringLiteral("d"), docId);
        SetParamText(item, QStringLiteral("numer"), QString::fromLatin1(L.Number));
        SetParamDate(item, QStringLiteral("data"), L.Date);
        SetParamDate(item, QStringLiteral("termin"), L.Due);
        SetParamInt(item, QStringLiteral("s"), side);
        SetParamCurrency(item, QStringLiteral("kwota"), KrMoney(L.Amount));
        SetParamText(item, QStringLiteral("waluta"), QString::fromLatin1(L.Currency));
        SetParamCurrency(item, QStringLiteral("kwota_waluta"), KrMoney(L.CurrencyAmount));
        SetParamInt(item, QStringLiteral("poprzedni"), L.Previous, true);
        item.ExecSQL();
        return static_cast<int>(Db.Connection().LastInsertId());
    }

    void Clearing(int AItem, const char* AAmount, TDateTime ADay, bool AValuation = false, const char* ACurrencyAmount = "0")
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO kr_rozliczenie (id_kr_rozrachunek, kwota, kwota_waluta, data, wycena) "
                                                   "VALUES (:i, :kwota, :kwota_waluta, :data, :wycena)"));
        SetParamInt(q, QStringLiteral("i"), AItem);
        SetParamCurrency(q, QStringLiteral("kwota"), KrMoney(AAmount));
        SetParamCurrency(q, QStringLiteral("kwota_waluta"), KrMoney(ACurrencyAmount));
        SetParamDate(q, QStringLiteral("data"), ADay);
        SetParamInt(q, QStringLiteral("wycena"), AValuation ? 1 : 0);
        q.ExecSQL();
    }

    int Party = SavedContractor(QStringLiteral("Alfa"), QStringLiteral("7251801126"));
    int FNumber = 0;
};

// Puts the payments into one string in list order, so a single comparison checks their number,
// order, days and amounts.
QString KrSsPayments(const TSettlementSourceItem& AItem)
{
    QStringList r;
    for (const TSettlementSourcePayment& p : AItem.Payments)
        r << FormatDateTime(QStringLiteral("yyyy-mm-dd"), p.PaymentDate) + QLatin1Char(' ') + p.Amount.ToPlainString();
    return r.join(QLatin1Char(','));
}

} // namespace

TEST_F(KrSettlementSourceTest, AnItemCarriedThroughYearsIsReportedOnceWithItsHistory)
{
    // Each amount is what the year before left open: 1230.00 less 200.00 gives 1030.00, and less
    // 300.00 gives 730.00. Only the first item has a source id, 77; the other two are opening
    // balances tied to it through Previous.
    const int y2023 = Item({"201", "FV/1/2023", EncodeDate(2023, 11, 5), EncodeDate(2023, 11, 19), "1230.00", 0, kskSalesInvoice, 77});
    const int y2024 = Item({"201", "BO/2024", EncodeDate(2024, 1, 1), EncodeDate(2024, 6, 30), "1030.00", y2023, kskOpeningBalance, 0});
    const int y2025 = Item({"201", "BO/2025", EncodeDate(2025, 1, 1), EncodeDate(2025, 9, 30), "730.00", y2024, kskOpeningBalance, 0});
    Clearing(y2023, "200.00", EncodeDate(2023, 12, 1));
    Clearing(y2024, "300.00", EncodeDate(2024, 5, 1));
    Clearing(y2025, "100.00", EncodeDate(2025, 3, 31));
    Clearing(y2025, "50.00", EncodeDate(2025, 4, 1));
    // Dated before the as-of day, so only the valuation flag can keep this row out of the
    // payments.
    Clearing(y2025, "7.00", EncodeDate(2025, 2, 1), true);

    TKrSettlementSource source(&Db.Connection());
    EXPECT_EQ(source.Caption(), QStringLiteral("konta rozrachunkowe ksiąg rachunkowych"));
    const QList<TSettlementSourceItem> items = source.GetItems(Firm.Id, EncodeDate(2025, 3, 31), false);
    ASSERT_EQ(items.size(), 1);
    const TSettlementSourceItem& i = items.first();
    EXPECT_TRUE(i.Receivable);
    // The id and the due date come from the newest item, while the invoice id, number, issue date
    // and gross come from the first. Reading only one end of the chain would fail one of the two
    // groups.
    EXPECT_EQ(i.SettlementId, y2025);
    EXPECT_EQ(i.InvoiceId, 77);
    EXPECT_EQ(i.Number, QStringLiteral("FV/1/2023"));
    EXPECT_EQ(i.IssueDate, EncodeDate(2023, 11, 5));
    EXPECT_EQ(i.DueDate, EncodeDate(2025, 9, 30));
    EXPECT_EQ(i.Gross, KrMoney("1230.00"));
    EXPECT_EQ(i.Counterparty, QStringLiteral("Alfa sp. z o.o."));
    EXPECT_EQ(i.TaxId, QStringLiteral("7251801126"));
    EXPECT_EQ(i.ContractorId, Party);
    // The items were stored with an empty currency, which is reported as PLN.
    EXPECT_EQ(i.CurrencyCode, QStringLiteral("PLN"));
    EXPECT_EQ(i.Account, QStringLiteral("201"));
    // The clearing on the as-of day counts, the next day's and the valuation do not.
    EXPECT_EQ(KrSsPayments(i), QStringLiteral("2023-12-01 200.00,2024-05-01 300.00,2025-03-31 100.00"));
}

TEST_F(KrSettlementSourceTest, OriginsCurrenciesPartiesAndTheDay)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrSettlementSource s(static_cast<TKrSettlementRepository*>(nullptr)); }),
              QString::fromUtf8("Pozycje rozrachunków z ksiąg wymagają repozytorium rozrachunków."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TKrSettlementSource s(static_cast<TDbConnection*>(nullptr)); }),
              QString::fromUtf8("Pozycje rozrachunków z ksiąg wymagają połączenia z bazą."));
    const TDateTime day = EncodeDate(2026, 3, 10);
    // A sales document on the payable side: its source id 12 must not come back as an invoice id,
    // unlike the 13 of the purchase below.
    const int payableFromSale = Item({"202", "FV/9/2026", day, day + 14, "100.00", 0, kskSalesInvoice, 12});
    const int payable = Item({"202", "FZ/1/2026", day, day + 14, "200.00", 0, kskPurchaseInvoice, 13});
    // The currency is stored in lower case, with 430.00 in the books and 100.00 in euro. Gross,
    // paid and payments are all expected in euro, so the clearing counts as 50.00 and not as
    // 215.00.
    const int euro = Item({"201", "FV/E/2026", day, day + 14, "430.00", 0, kskSalesInvoice, 14, "eur", "100.00"});
    Clearing(euro, "215.00", day + 1, false, "50.00");
    Item({"201", "PK/1", day, day, "10.00", 0, kskManual, 0, "", "0", 0});
    const int unknown = Item({"201", "PK/2", day, day, "20.00", 0, kskManual, 0, "", "0", 99999});
    const int settled = Item({"201", "FV/10/2026", day, day + 14, "40.00", 0, kskSalesInvoice, 15});
    Clearing(settled, "40.00", day + 2);

    int asked = 0;
    // This lookup knows Party alone and gives it an empty name, which covers both a nameless
    // contractor and an unknown id. The counter shows whether answers are kept between calls to
    // GetItems.
    TKrSettlementSource source(&Context.Settlements(), [&](qint32, qint32 AId, QString& AName, QString& ATaxId) {
        ++asked;
        if (AId != Party)
            return false;
        AName = QString();
        ATaxId = QStringLiteral("7251801126");
        return true;
    });
    const QList<TSettlementSourceItem> items = source.GetItems(Firm.Id, EncodeDate(2026, 3, 31), true);
    // Six items were written; besides the one without a contractor, the fully cleared one drops
    // out because only open items are asked for.
    ASSERT_EQ(items.size(), 4) << "the item without a contractor is never reported";
    QHash<int, TSettlementSourceItem> byId;
    for (const TSettlementSourceItem& i : items)
        byId.insert(i.SettlementId, i);
    EXPECT_EQ(byId.value(payableFromSale).InvoiceId, 0);
    EXPECT_FALSE(byId.value(payableFromSale).Receivable);
    EXPECT_EQ(byId.value(payable).InvoiceId, 13);
    const TSettlementSourceItem e = byId.value(euro);
    EXPECT_EQ(e.CurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(e.Gross, KrMoney("100.00"));
    EXPECT_EQ(e.Paid, KrMoney("50.00"));
    EXPECT_EQ(KrSsPayments(e), QStringLiteral("2026-03-11 50.00"));
    // A contractor known without a name is shown under the account's name, with its tax id; one unknown
    // has no tax id. Each contractor is asked for once.
    EXPECT_EQ(byId.value(payable).TaxId, QStringLiteral("7251801126"));
    EXPECT_FALSE(byId.value(payable).Counterparty.isEmpty());
    EXPECT_TRUE(byId.value(unknown).TaxId.isEmpty());
    EXPECT_EQ(asked, 2);
    // The settled item only among all items; the contractors are not asked again.
    EXPECT_EQ(source.GetItems(Firm.Id, EncodeDate(2026, 3, 31), false).size(), 5);
    EXPECT_EQ(asked, 2);

    // A day inside a year of the company's books is handled; company 0 and the last day of 2025
    // are refused.
    EXPECT_TRUE(source.Handles(Firm.Id, EncodeDate(2026, 3, 31)));
    EXPECT_FALSE(source.Handles(0, EncodeDate(2026, 3, 31)));
    EXPECT_FALSE(source.Handles(Firm.Id, EncodeDate(2025, 12, 31)));
}

TEST_F(KrSettlementSourceTest, VatItemsStoredWithTheContractorAreNotTheContractors)
{
    // Items as approvals stored them before: the sale's and the purchase's VAT with the document's contractor.
    const TDateTime day = EncodeDate(2026, 2, 10);
    // The gross of 615.00 includes VAT of 115.00, and the 98.40 below includes 18.40. The VAT rows
    // on 222 and 221 share the contractor, document number and source id with the gross rows, so
    // none of these can serve to leave them out.
    const int sale = Item({"201", "FV/2/2026", day, day + 14, "615.00", 0, kskSalesInvoice, 21});
    Item({"222", "FV/2/2026", day, day + 14, "115.00", 0, kskSalesInvoice, 21});
    const int purchase = Item({"202", "FZ/2/2026", day, day + 14, "98.40", 0, kskPurchaseInvoice, 22});
    Item({"221", "FZ/2/2026", day, day + 14, "18.40", 0, kskPurchaseInvoice, 22});
    const int other = Item({"240", "PK/3", day, day, "50.00", 0, kskManual, 0});

    TKrSettlementSource source(&Db.Connection());
    QStringList reported;
    for (const TSettlementSourceItem& i : source.GetItems(Firm.Id, EncodeDate(2026, 3, 31), true))
        reported << i.Account + u':' + QString::number(i.SettlementId);
    reported.sort();
    EXPECT_EQ(reported, QStringList({QStringLiteral("201:%1").arg(sale), QStringLiteral("202:%1").arg(purchase),
                                     QStringLiteral("240:%1").arg(other)}));
}

TEST_F(KrSettlementSourceTest, AChainStopsAfterAHundredLinks)
{
    int previous = 0;
    for (int i = 0; i < 102; ++i) {
        const QByteArray number = "L/" + QByteArray::number(i);
        // Each id becomes the next item's predecessor, giving one chain from L/0 to L/101. The
        // last is dated 12 April 2026, so the whole chain lies before the as-of day.
        previous = Item({"201", number.constData(), EncodeDate(2026, 1, 1) + i, EncodeDate(2026, 6, 1), "10.00", previous, kskManual, 0});
    }
    TKrSettlementSource source(&Db.Connection());
    const QList<TSettlementSourceItem> items = source.GetItems(Firm.Id, EncodeDate(2026, 6, 30), false);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().SettlementId, previous);
    // Counting back from L/101 as the first item, the hundredth is L/2, so the walk ends there and
    // L/1 and L/0 are not reached.
    EXPECT_EQ(items.first().Number, QStringLiteral("L/2"));
}
