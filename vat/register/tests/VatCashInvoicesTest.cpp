/*
 * Tests the cash method in the VAT register: payments, the choice of cash invoices, the buyer's
 * status, the import of a month's sales and the rights each write asks for. Invoices and payments
 * go in by SQL, the register computes entries from them, and the tests read the entries back by
 * invoice and month. Cash-method settings reach the register through a factory set for the whole
 * process, and the white list is played by a fake checker. The import fixture also fixes the
 * clock. These shared settings are undone in the destructors, or one test would change the next.
 */
#include "VatRegisterFixture.h"
#include "platform/testing/MessageOf.h"

#include "db/testing/RightsProbe.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

namespace {

// Plays the white list: it answers with the Status a test has set, or throws when Failure holds a
// text. Calls and Asked tell whether it was asked and for which day. It leaves the date, the time
// and the user of the check empty, so when those appear in a result the register has filled them
// in.
class TFakeBuyerStatusChecker : public IVatBuyerStatusChecker {
public:
    TVatBuyerStatus Status = TVatBuyerStatus::vbsActive;
    QString Failure;
    int Calls = 0;
    TVatBuyerStatusCheck Check(const QString& ANip, TDateTime ADate) override
    {
        // Counted before the failure is thrown, so a query that fails counts as well.
        ++Calls;
        // A plain Exception and not the register's own type, so the tests can show that the
        // register turns a foreign error into EVatRegisterError.
        if (!Failure.isEmpty())
            throw Exception(Failure);
        TVatBuyerStatusCheck c;
        c.Nip = ANip;
        c.Status = Status;
        c.RequestId = QStringLiteral("Z-1");
        Asked = ADate;
        return c;
    }
    TDateTime Asked = 0;
};

class VatCashInvoicesTest : public VatRegisterFixture {
protected:
    VatCashInvoicesTest()
    {
        Reg.CreateSchema();
        TVatSettingsRepository settings(&Db.Connection());
        settings.CreateSchema();
        TVatSettings s;
        // The cash method starts on 1 January 2026, and the tests lean on that date. An invoice
        // supplied in December 2025 is a cash invoice only by its own flag, and the imports of
        // November 2025 enter invoices in their ordinary period.
        TVatSettings::Init(s, Company, EncodeDate(2026, 1, 1));
        s.Period = TVatPeriod::vpQuarterly;
        s.CashMethod = true;
        s.CashMethodNoticeDate = EncodeDate(2025, 12, 1);
        s.TaxOfficeCode = QStringLiteral("0202");
        settings.SaveVat(s, TVatSettingsContext::Create(EncodeDate(2025, 12, 10)));
        SetVatCompanyDataFactory([](TDbConnection* C) { return std::make_shared<TStoredVatSettingsData>(C); });
        Reg.SetBuyerStatusChecker(Checker);
    }
    // The factory is shared by the whole process. Left in place, it would go on supplying settings
    // to tests that know nothing of it.
    ~VatCashInvoicesTest() override { ClearVatCompanyDataFactory(); }

    // An issued sales invoice of the company with one summary row and its buyer.
    int Invoice(const char* ANumber, const char* AIssued, const char* ASold, const char* AGross, const char* ACategory = "1",
                const char* ACountry = "PL", const char* ATaxId = "5265877635", int AOwnFlag = 0)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO faktura (id_firma, rodzaj_faktury, stan, numer, data_wystawienia, "
                                                   "data_sprzedazy, suma_brutto, metoda_kasowa) VALUES (:f, 'VAT', 2, :n, :w, :s, :b, :m)"));
        q.ParamByName(QStringLiteral("f")).SetAsInteger(Company);
        q.ParamByName(QStringLiteral("n")).SetAsString(QString::fromLatin1(ANumber));
        q.ParamByName(QStringLiteral("w")).SetAsString(QString::fromLatin1(AIssued));
        // A null sale date is stored as SQL null. The supply date of such an invoice is then its
        // issue date, as FV/2 shows below.
        if (ASold)
            q.ParamByName(QStringLiteral("s")).SetAsString(QString::fromLatin1(ASold));
        else
            q.ParamByName(QStringLiteral("s")).SetNull(TFieldType::WideString);
        q.ParamByName(QStringLiteral("b")).SetAsString(QString::fromLatin1(AGross));
        q.ParamByName(QStringLiteral("m")).SetAsInteger(AOwnFlag);
        q.ExecSQL();
        const int id = static_cast<int>(Db.Connection().LastInsertId());
        // The net amount is 100 whatever the gross says; tests that need matching sums update the
        // row afterwards. VAT of 23 goes to categories of one character up to "5" and null to the
        // others. The length is tested because "10" also begins with a character below "5".
        Db.Connection().ExecSQL(
            QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto, podatek) VALUES (%1, '%2', 100, %3)")
                .arg(id)
                .arg(QString::fromLatin1(ACategory))
                .arg(QLatin1String(ACategory).size() == 1 && ACategory[0] <= '5' ? QStringLiteral("23") : QStringLiteral("NULL")));
        TDbQuery b(Db.Connection(), QStringLiteral("INSERT INTO faktura_podmiot (id_faktura, rodzaj, nazwa, kraj_identyfikatora, "
                                                   "identyfikator_podatkowy) VALUES (:i, 2, 'Nabywca', :k, :n)"));
        b.ParamByName(QStringLiteral("i")).SetAsInteger(id);
        b.ParamByName(QStringLiteral("k")).SetAsString(QString::fromLatin1(ACountry));
        b.ParamByName(QStringLiteral("n")).SetAsString(QString::fromLatin1(ATaxId));
        b.ExecSQL();
        return id;
    }

    // The register and the test hold the same object, so a change of Status or Failure takes
    // effect at the next query. The member is created before the constructor body runs, which
    // hands it to the register.
    std::shared_ptr<TFakeBuyerStatusChecker> Checker = std::make_shared<TFakeBuyerStatusChecker>();
};

} // namespace

TEST_F(VatCashInvoicesTest, PaymentsShownOnTheInvoiceItsPaidMarkAndRecordedOnes)
{
    // Three sources of payment meet on one invoice of 100.00: 40 shown on the invoice itself, 10
    // recorded in the register, and the paid mark with its own date and no amount.
    const int id = Invoice("FV/1", "2026-03-02", "2026-03-02", "100.00");
    Db.Connection().ExecSQL(
        QStringLiteral("INSERT INTO faktura_zaplata (id_faktura, kolejnosc, kwota, data_zaplaty) VALUES (%1, 1, 40, '2026-03-05')").arg(id));
    Db.Connection().ExecSQL(
        QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota, opis, utworzyl) VALUES (%1, '2026-03-05', 10, 'przelew', "
                       "'anna')")
            .arg(id));
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET stan_zaplaty = 1, data_zaplaty = '2026-03-20' WHERE id = %1").arg(id));

    const TVatInvoicePayments p = Reg.GetInvoicePayments(id);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].Amount, Currency::FromInt(40));
    EXPECT_EQ(p[0].Notes, QStringLiteral("Zapłata wykazana na fakturze"));
    EXPECT_EQ(p[1].Source, TVatPaymentSource::vpsRegister) << "recorded on the same day, after the invoice's own";
    EXPECT_EQ(p[1].CreatedBy, QStringLiteral("anna"));
    // The paid mark stands for the gross less what the invoice itself shows as paid: 100 - 40 =
    // 60. The recorded 10 does not enter this sum.
    EXPECT_EQ(p[2].Amount, Currency::FromInt(60));
    EXPECT_EQ(p[2].PaymentDate, EncodeDate(2026, 3, 20));
    EXPECT_EQ(p[2].Notes, QStringLiteral("Faktura zapłacona"));
    // An unknown invoice gives an empty list and no error.
    EXPECT_TRUE(Reg.GetInvoicePayments(id + 100).empty());
}

TEST_F(VatCashInvoicesTest, WhichInvoicesAreCashInvoicesAndTheOpenOnesNewestFirst)
{
    const int older = Invoice("FV/1", "2026-02-10", "2026-02-10", "100.00");
    const int newer = Invoice("FV/2", "2026-03-10", nullptr, "200.00");
    const int paid = Invoice("FV/3", "2026-03-12", "2026-03-12", "100.00");
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET stan_zaplaty = 1, data_zaplaty = '2026-03-20' WHERE id = %1").arg(paid));
    // Three ways of not being a cash invoice follow: category 6_2, category 10, and a supply
    // before the method began. FV/7 has both the category and the early date against it and still
    // counts, because its own flag is set.
    const int wdt = Invoice("FV/4", "2026-03-01", "2026-03-01", "100.00", "6_2");
    const int exempt = Invoice("FV/5", "2026-03-01", "2026-03-01", "100.00", "10");
    const int before = Invoice("FV/6", "2025-12-20", "2025-12-20", "100.00");
    const int flagged = Invoice("FV/7", "2025-11-20", "2025-11-20", "100.00", "6_2", "PL", "5265877635", 1);

    TVatCashInvoice inv;
    for (int notCash : {wdt, exempt, before}) {
        EXPECT_FALSE(Reg.FindCashInvoice(notCash, inv)) << notCash;
        // A miss must also leave the result empty, so that a caller does not work on the data of
        // some invoice.
        EXPECT_EQ(inv.InvoiceId, 0);
    }
    ASSERT_TRUE(Reg.FindCashInvoice(flagged, inv)) << "its own flag decides alone";
    ASSERT_TRUE(Reg.FindCashInvoice(newer, inv));
    EXPECT_EQ(inv.Number, QStringLiteral("FV/2"));
    EXPECT_EQ(inv.SupplyDate(), EncodeDate(2026, 3, 10));
    EXPECT_EQ(inv.BuyerTaxId, QStringLiteral("5265877635"));
    // Nothing has been checked for this invoice yet, and reading it does not ask the white list.
    EXPECT_EQ(inv.BuyerStatus.Status, TVatBuyerStatus::vbsUnknown);
    EXPECT_EQ(inv.Remaining(), Currency::FromInt(200));

    // With true the paid invoice FV/3 is left out. The rest come by date, newest first: 10 March,
    // 10 February, 20 November of the year before. With false FV/3 is counted too, which makes
    // four.
    std::vector<int> open;
    for (const TVatCashInvoice& c : Reg.GetCashInvoices(Company, true))
        open.push_back(c.InvoiceId);
    EXPECT_EQ(open, (std::vector<int>{newer, older, flagged}));
    EXPECT_EQ(Reg.GetCashInvoices(Company, false).size(), 4u);
}

TEST_F(VatCashInvoicesTest, TheWhiteListGivesTheBuyerStatusOrTheQueryIsRefused)
{
    // Sold on 10 March and issued on 12 March. The two days differ so that the query can be seen
    // to use the day of supply.
    const int id = Invoice("FV/1", "2026-03-12", "2026-03-10", "123.00");
    const int foreign = Invoice("FV/DE", "2026-03-12", "2026-03-10", "123.00", "1", "DE", "DE123456789");
    const int noTaxId = Invoice("FV/B", "2026-03-12", "2026-03-10", "123.00", "1", "PL", "brak");
    const int wdt = Invoice("FV/W", "2026-03-12", "2026-03-10", "123.00", "6_2");

    // The fake answers with vbsNoTaxId, which is no usable status. The last row is refused for
    // that answer, the first three for the invoice itself: its kind, its buyer's country, and a
    // tax number that is not a number.
    Checker->Status = TVatBuyerStatus::vbsNoTaxId;
    const struct {
        const char* Case;
        int Invoice;
        QString Message;
    } refused[] = {
        {"not a cash invoice", wdt, QStringLiteral("Status nabywcy sprawdza się dla faktury sprzedaży z metodą kasową.")},
        {"foreign buyer", foreign, QStringLiteral("Nabywca faktury FV/DE nie ma polskiego NIP-u - Wykaz podatników VAT go nie obejmuje.")},
        {"no tax id", noTaxId, QStringLiteral("Nabywca faktury FV/B nie ma polskiego NIP-u - Wykaz podatników VAT go nie obejmuje.")},
        {"no usable status", id, QStringLiteral("Wykaz podatników VAT nie podał statusu nabywcy.")},
    };
    for (const auto& r : refused)
        EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.QueryBuyerStatus(r.Invoice, QStringLiteral("program")); }), r.Message)
            << r.Case;
    TVatCashInvoice inv;
    // The foreign status is derived from the buyer's country on the invoice. No check is stored
    // for it, as the empty status table further down confirms.
    ASSERT_TRUE(Reg.FindCashInvoice(foreign, inv));
    EXPECT_EQ(inv.BuyerStatus.Status, TVatBuyerStatus::vbsForeign);

    // The text of the foreign error is kept behind the register's own introduction, so the user
    // learns the cause.
    Checker->Failure = QStringLiteral("przekroczono czas");
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.QueryBuyerStatus(id, QStringLiteral("program")); }),
              QStringLiteral("Nie udało się sprawdzić statusu VAT nabywcy: przekroczono czas"));
    Checker->Failure.clear();
    // Neither the refused queries nor the failed one may leave a row, or a later read would take
    // it for a real answer.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_status_nabywcy")), 0);

    Checker->Status = TVatBuyerStatus::vbsActive;
    const TVatBuyerStatusCheck c = Reg.QueryBuyerStatus(id, QStringLiteral("program"));
    EXPECT_EQ(Checker->Asked, EncodeDate(2026, 3, 10)) << "asked for the supply day";
    EXPECT_EQ(c.AsOfDate, EncodeDate(2026, 3, 10));
    EXPECT_EQ(c.CheckedBy, QStringLiteral("program"));
    EXPECT_NE(c.CheckedAt, 0);
    // The successful query has also stored its answer: the invoice read afresh knows its buyer as
    // a VAT payer, with the request number of the fake.
    ASSERT_TRUE(Reg.FindCashInvoice(id, inv));
    EXPECT_TRUE(inv.BuyerIsVatPayer());
    EXPECT_EQ(inv.BuyerStatus.RequestId, QStringLiteral("Z-1"));

    // The register can work without a checker; asking for a status is then an error of its own.
    Reg.SetBuyerStatusChecker(nullptr);
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.QueryBuyerStatus(id, QStringLiteral("program")); }),
              QStringLiteral("Sprawdzanie statusu w Wykazie podatników VAT jest niedostępne."));
}

namespace {

class VatSalesImportTest : public VatCashInvoicesTest {
protected:
    // Fixes the clock on 18 December 2026, later than every invoice and payment used below. The
    // day on which the tests run then does not decide which months are due.
    VatSalesImportTest() { SetNowProvider([] { return QDateTime(QDate(2026, 12, 18), QTime(10, 0)); }); }
    // An empty provider takes the fixed clock away again.
    ~VatSalesImportTest() override { SetNowProvider({}); }

    void Sql(const QString& AText) { Db.Connection().ExecSQL(AText); }

    // The result of the search is ignored on purpose of the callers: without an entry the returned
    // object is untouched and its Id is 0, which the tests read as "no entry in this month".
    TVatRegisterEntry EntryOf(int AInvoice, int AYear, int AMonth)
    {
        TVatRegisterEntry e;
        Reg.FindInvoiceEntry(AInvoice, AYear, AMonth, e);
        return e;
    }
    Currency Field(int AInvoice, int AYear, int AMonth, TJpkField AField) { return EntryOf(AInvoice, AYear, AMonth).Amounts.GetValue(AField); }
};

Currency ImpPln(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }

} // namespace

TEST_F(VatSalesImportTest, InvoicesOfTheMonthBecomeEntriesOrNamedSkips)
{
    // November 2025, before the company's cash method: each invoice is entered in its own period.
    const int eur = Invoice("FV/EUR", "2025-11-05 00:00:00.000", "2025-11-05 00:00:00.000", "123.00", "1");
    // At a rate of 4.25 the net 100 EUR gives 425.00 PLN and the VAT of 23 EUR gives 97.75 PLN.
    Sql(QStringLiteral("UPDATE faktura SET waluta = 'EUR', kurs_waluty = 4.25 WHERE id = %1").arg(eur));
    const int eurPln = Invoice("FV/EUR2", "2025-11-06 00:00:00.000", "2025-11-06 00:00:00.000", "123.00", "1");
    Sql(QStringLiteral("UPDATE faktura SET waluta = 'EUR', kurs_waluty = 4.25 WHERE id = %1").arg(eurPln));
    // The VAT in PLN is stated on the invoice as 97.74, one grosz less than the conversion gives.
    // The stated amount must win.
    Sql(QStringLiteral("UPDATE faktura_podsumowanie SET podatek_pln = 97.74 WHERE id_faktura = %1").arg(eurPln));
    const int twoRates = Invoice("FV/2", "2025-11-07 00:00:00.000", "2025-11-07 00:00:00.000", "223.00", "1");
    // A second row of category 9 without VAT: its 50 goes to both K_11 and K_12, while the taxed
    // row stays in K_19.
    Sql(QStringLiteral("INSERT INTO faktura_podsumowanie (id_faktura, kategoria, netto) VALUES (%1, '9', 50)").arg(twoRates));
    const int oss = Invoice("FV/OSS", "2025-11-08 00:00:00.000", "2025-11-08 00:00:00.000", "123.00", "5");
    const int noRate = Invoice("FV/BEZ", "2025-11-09 00:00:00.000", "2025-11-09 00:00:00.000", "123.00", "1");
    Sql(QStringLiteral("UPDATE faktura SET waluta = 'EUR' WHERE id = %1").arg(noRate));
    const int ksef = Invoice("FV/K", "2025-11-10 00:00:00.000", "2025-11-10 00:00:00.000", "123.00", "1");
    // A KSeF number gives the entry its number marker. The next invoice is flagged offline and has
    // no number yet, so it gets the offline marker.
    Sql(QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, numer_ksef, plik_xml, skrot_pliku) VALUES (%1, 'PROD', 3, "
                       "'5260250274-20251110-0A1B2C3D4E5F-12', '<F/>', 'x')")
            .arg(ksef));
    const int offline = Invoice("FV/OFF", "2025-11-11 00:00:00.000", "2025-11-11 00:00:00.000", "123.00", "1");
    Sql(QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku, tryb_offline) VALUES (%1, 'PROD', 2, "
                       "'<F/>', 'x', 1)")
            .arg(offline));
    // The month follows the sale and not the issue: sold on 28 November and issued on 2 December,
    // the invoice belongs to November, and the December import must pass it over.
    const int late = Invoice("FV/LUTY", "2025-12-02 00:00:00.000", "2025-11-28 00:00:00.000", "123.00", "1");

    TVatRegisterImportResult r = Reg.ImportSalesInvoices(Company, 2025, 11);
    // Eight invoices, two of them skipped with the reason: one has a category that needs manual
    // entry, the other a foreign currency without a rate.
    EXPECT_EQ(r.Added, 6);
    EXPECT_EQ(r.Skipped, (QStringList{QStringLiteral("FV/OSS - kategoria 5 (P_13_5) wymaga ręcznego ujęcia w ewidencji"),
                                      QStringLiteral("FV/BEZ - faktura w walucie bez kursu")}));
    Q_UNUSED(oss);
    Q_UNUSED(noRate);
    EXPECT_EQ(Field(eur, 2025, 11, TJpkField::jf19), ImpPln("425.00"));
    EXPECT_EQ(Field(eur, 2025, 11, TJpkField::jf20), ImpPln("97.75"));
    EXPECT_EQ(Field(eurPln, 2025, 11, TJpkField::jf20), ImpPln("97.74"));
    EXPECT_EQ(Field(twoRates, 2025, 11, TJpkField::jf19), ImpPln("100.00"));
    EXPECT_EQ(Field(twoRates, 2025, 11, TJpkField::jf11), ImpPln("50.00"));
    EXPECT_EQ(Field(twoRates, 2025, 11, TJpkField::jf12), ImpPln("50.00"));
    EXPECT_EQ(EntryOf(ksef, 2025, 11).KsefMarker, TJpkKsefMarker::jkmKsefNumber);
    EXPECT_EQ(EntryOf(ksef, 2025, 11).KsefNumber, QStringLiteral("5260250274-20251110-0A1B2C3D4E5F-12"));
    EXPECT_EQ(EntryOf(offline, 2025, 11).KsefMarker, TJpkKsefMarker::jkmOffline);
    EXPECT_NE(EntryOf(late, 2025, 11).Id, 0) << "sold in November, issued in December";
    EXPECT_EQ(Reg.ImportSalesInvoices(Company, 2025, 12).Added, 0) << "December passes it over";

    // Re-importing updates and keeps the note typed on the entry.
    TVatRegisterEntry noted = EntryOf(twoRates, 2025, 11);
    noted.Notes = QStringLiteral("uzgodnione z klientem");
    Reg.Save(noted);
    const TDateTime created = EntryOf(twoRates, 2025, 11).CreatedAt;
    // The second import finds the six entries and updates them, so nothing is doubled. The two
    // skipped invoices do not count.
    r = Reg.ImportSalesInvoices(Company, 2025, 11);
    EXPECT_EQ(r.Added, 0);
    EXPECT_EQ(r.Updated, 6);
    EXPECT_EQ(EntryOf(twoRates, 2025, 11).Notes, QStringLiteral("uzgodnione z klientem"));
    // Its amounts are replaced and it keeps the time it was entered.
    EXPECT_EQ(Field(twoRates, 2025, 11, TJpkField::jf19), ImpPln("100.00"));
    EXPECT_EQ(Field(twoRates, 2025, 11, TJpkField::jf11), ImpPln("50.00"));
    EXPECT_EQ(EntryOf(twoRates, 2025, 11).CreatedAt, created);

    // An accepted file closes November, and the import then throws as a whole; it does not list
    // the invoices as skipped.
    AddJpkFile(2025, 11, "PROD", 200, "R1");
    EXPECT_THROW(Reg.ImportSalesInvoices(Company, 2025, 11), EVatRegisterLocked);
}

TEST_F(VatSalesImportTest, AnInvoiceTheRegisterRefusesIsNamedAndTheOthersAreEntered)
{
    const int before = Invoice("FV/1", "2025-11-05 00:00:00.000", "2025-11-05 00:00:00.000", "123.00", "1");
    // The buyer's country "P1" is not two letters, so the register refuses this entry. It stands
    // between two good invoices to show that the one before it is kept and the one after it still
    // gets its turn.
    const int refused = Invoice("FV/ZLY", "2025-11-06 00:00:00.000", "2025-11-06 00:00:00.000", "123.00", "1", "P1");
    const int after = Invoice("FV/3", "2025-11-07 00:00:00.000", "2025-11-07 00:00:00.000", "123.00", "1");

    const TVatRegisterImportResult r = Reg.ImportSalesInvoices(Company, 2025, 11);
    EXPECT_EQ(r.Added, 2);
    EXPECT_EQ(r.Skipped, QStringList{QStringLiteral("FV/ZLY - Kod kraju kontrahenta to dwie litery, np. DE.")});
    EXPECT_NE(EntryOf(before, 2025, 11).Id, 0);
    EXPECT_NE(EntryOf(after, 2025, 11).Id, 0);
    EXPECT_EQ(EntryOf(refused, 2025, 11).Id, 0);
    // The text passed to Count runs on into a condition. It looks for amounts whose entry does not
    // exist, the trace a half-written entry would leave.
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_kwota WHERE id_rejestr_vat NOT IN (SELECT id FROM rejestr_vat)")), 0);
    // The import must close its transaction also when one invoice was refused on the way.
    EXPECT_FALSE(Db.Connection().InTransaction());
}

TEST_F(VatSalesImportTest, ADatabaseFailureMidInvoiceLeavesNoHalfWrittenEntry)
{
    Invoice("FV/1", "2025-11-05 00:00:00.000", "2025-11-05 00:00:00.000", "123.00", "1");
    const int failing = Invoice("FV/2", "2025-11-06 00:00:00.000", "2025-11-06 00:00:00.000", "123.00", "1");
    // The entry row goes in, then its amounts fail.
    Sql(QStringLiteral("CREATE TRIGGER t_fail BEFORE INSERT ON rejestr_vat_kwota WHEN (SELECT id_faktura FROM rejestr_vat WHERE id = "
                       "NEW.id_rejestr_vat) = %1 BEGIN SELECT RAISE(ABORT, 'dysk pełny'); END")
            .arg(failing));

    // A database error is treated unlike a refused invoice: it leaves the import as an exception
    // and takes FV/1 with it, although that invoice had nothing wrong.
    EXPECT_ANY_THROW(Reg.ImportSalesInvoices(Company, 2025, 11));
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat")), 0) << "the batch is undone whole";
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_kwota")), 0);
    EXPECT_FALSE(Db.Connection().InTransaction());

    // With the trigger gone the same import enters both invoices, so the failed run has left
    // nothing in its way.
    Sql(QStringLiteral("DROP TRIGGER t_fail"));
    EXPECT_EQ(Reg.ImportSalesInvoices(Company, 2025, 11).Added, 2);
}

TEST_F(VatSalesImportTest, CashMethodPutsTheVatIntoTheMonthsOfThePayments)
{
    const int id = Invoice("FV/MK", "2026-03-10 00:00:00.000", "2026-03-10 00:00:00.000", "1230.00", "1");
    // The helper stores 100 and 23; the row is changed to agree with the gross of 1230. The
    // payment of 615 is then exactly half of the invoice.
    Sql(QStringLiteral("UPDATE faktura_podsumowanie SET netto = 1000, podatek = 230 WHERE id_faktura = %1").arg(id));
    Sql(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '2026-04-05 00:00:00.000', 615)").arg(id));
    Checker->Status = TVatBuyerStatus::vbsActive;

    // March is the month of supply, but nothing was paid in it and the buyer is an active VAT
    // payer, so no VAT is due there yet.
    EXPECT_EQ(Reg.ImportSalesInvoices(Company, 2026, 3).Added, 0);
    EXPECT_EQ(EntryOf(id, 2026, 3).Id, 0);
    EXPECT_EQ(Reg.ImportSalesInvoices(Company, 2026, 4).Added, 1);
    // The payment covers 615 of 1230, one half, which brings half of the VAT (115.00) and half of
    // the net (500.00) into April.
    EXPECT_EQ(Field(id, 2026, 4, TJpkField::jf20), ImpPln("115.00"));
    EXPECT_EQ(Field(id, 2026, 4, TJpkField::jf19), ImpPln("500.00"));

    TVatInvoicePayment second;
    second.InvoiceId = id;
    second.PaymentDate = EncodeDate(2026, 5, 20);
    second.Amount = ImpPln("615.00");
    // AddPayment stores the payment, writes the new id into the object it was given and recomputes
    // the invoice itself. No import is called here, yet the May entry with the other half appears
    // and LastRefresh reports it.
    Reg.AddPayment(second, QStringLiteral("anna"));
    EXPECT_GT(second.Id, 0);
    EXPECT_EQ(Reg.LastRefresh().Added, 1);
    EXPECT_EQ(Field(id, 2026, 5, TJpkField::jf20), ImpPln("115.00"));

    // A register error of the recalculation is kept for the window; what started it stays.
    Sql(QStringLiteral("UPDATE faktura_podmiot SET nazwa = '' WHERE id_faktura = %1").arg(id));
    // The buyer's name was blanked above, which makes the register refuse the entry. The call does
    // not throw; the reason arrives as a warning in LastRefresh.
    Reg.RecalculateCashInvoice(id);
    ASSERT_EQ(Reg.LastRefresh().Warnings.size(), 1);
    EXPECT_TRUE(Reg.LastRefresh().Warnings[0].startsWith(QStringLiteral("Ewidencja VAT nie została przeliczona: ")))
        << Reg.LastRefresh().Warnings[0].toStdString();
}

TEST_F(VatSalesImportTest, UnknownBuyersOweTheWholeVatOnTheHundredAndEightiethDay)
{
    // Without a checker the buyer's status stays unknown. The register then takes the cautious
    // course for the company: the VAT falls due on the 180th day even though nothing was paid.
    Reg.SetBuyerStatusChecker(nullptr);
    const int id = Invoice("FV/180", "2026-03-10 00:00:00.000", "2026-03-10 00:00:00.000", "1230.00", "1");
    Sql(QStringLiteral("UPDATE faktura_podsumowanie SET netto = 1000, podatek = 230 WHERE id_faktura = %1").arg(id));
    // The refresh is given no month. It finds the due month from the supply date, which lies
    // before the fixed clock, and adds a warning that asks for the status to be checked.
    const TVatRegisterImportResult r = Reg.RefreshCashInvoice(id);
    EXPECT_EQ(r.Added, 1);
    EXPECT_EQ(Field(id, 2026, 9, TJpkField::jf20), ImpPln("230.00")) << "10.03 + 180 days is 06.09.2026";
    ASSERT_EQ(r.Warnings.size(), 1);
    EXPECT_TRUE(r.Warnings[0].endsWith(QStringLiteral("sprawdź lub potwierdź status w oknie zapłat."))) << r.Warnings[0].toStdString();

    // Supplied before February 2026: nothing is computed for the months before it.
    const int old = Invoice("FV/STARA", "2025-12-10 00:00:00.000", "2025-12-10 00:00:00.000", "1230.00", "1", "PL", "5265877635", 1);
    // Two payments on either side of February 2026: the one of January leaves no entry in its
    // month, the one of March gives an entry. The invoice itself counts as a cash invoice by its
    // own flag.
    Sql(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '2026-01-15 00:00:00.000', 615)").arg(old));
    Sql(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '2026-03-15 00:00:00.000', 100)").arg(old));
    Reg.RefreshCashInvoice(old);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE id_faktura = %1 AND rok = 2026 AND miesiac = 1").arg(old)), 0);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE id_faktura = %1 AND rok = 2026 AND miesiac = 3").arg(old)), 1);
}

TEST_F(VatSalesImportTest, PaymentsAndStatusChangesAreCheckedBeforeAnythingIsStored)
{
    const int id = Invoice("FV/Z", "2026-03-10 00:00:00.000", "2026-03-10 00:00:00.000", "1230.00", "1");
    Sql(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '2026-04-05 00:00:00.000', 615)").arg(id));
    // Returns an action and does not pay at once, so that the table can hold it and the check can
    // run it later. The amount and the day are captured by copy because the action outlives the
    // call that made it.
    auto pay = [&](const char* AAmount, TDateTime ADay) {
        return [this, id, AAmount, ADay] {
            TVatInvoicePayment p;
            p.InvoiceId = id;
            p.PaymentDate = ADay;
            p.Amount = ImpPln(AAmount);
            Reg.AddPayment(p, QStringLiteral("anna"));
        };
    };
    const TDateTime may = EncodeDate(2026, 5, 4);
    // After the payment of 615 the invoice has 615.00 left, so 615.01 is the smallest amount that
    // is too much. The day 31 December 2005 lies just before the accepted range. A reason of
    // blanks counts as none, and the foreign status cannot be confirmed by hand because it follows
    // from the invoice data.
    const struct {
        const char* Case;
        std::function<void()> Action;
        QString Message;
    } refused[] = {
        {"three decimals", pay("10.005", may), QStringLiteral("Kwota zapłaty może mieć najwyżej dwa miejsca po przecinku.")},
        {"zero", pay("0", may), QStringLiteral("Kwota zapłaty musi być dodatnia.")},
        {"a grosz too much", pay("615.01", may), QStringLiteral("Kwota zapłaty przekracza pozostałą należność (615,00 PLN).")},
        {"before 2006", pay("10", EncodeDate(2005, 12, 31)), QStringLiteral("Podaj datę zapłaty.")},
        {"blank reason", [&] { Reg.ConfirmBuyerStatus(id, TVatBuyerStatus::vbsActive, QStringLiteral("  "), QStringLiteral("anna")); },
         QStringLiteral("Podaj powód ręcznego potwierdzenia statusu (np. wydruk z Wykazu VAT).")},
        {"status from the invoice data", [&] { Reg.ConfirmBuyerStatus(id, TVatBuyerStatus::vbsForeign, QStringLiteral("x"), QStringLiteral("anna")); },
         QStringLiteral("Wybierz status: czynny, zwolniony albo niezarejestrowany.")},
    };
    for (const auto& r : refused)
        EXPECT_EQ(MessageOf<EVatRegisterError>(r.Action), r.Message) << r.Case;
    // The one payment left is the one put in by SQL; none of the refused calls has added another.
    EXPECT_EQ(Count(QStringLiteral("faktura_wplata")), 1);

    Checker->Status = TVatBuyerStatus::vbsNoTaxId;
    EXPECT_EQ(MessageOf<EVatRegisterError>([&] { Reg.CheckBuyerStatus(id, QStringLiteral("anna")); }),
              QStringLiteral("Wykaz podatników VAT nie podał statusu nabywcy."));
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_status_nabywcy")), 0);

    // The April entry lies in a month whose file awaits its UPO: the status cannot change.
    Checker->Status = TVatBuyerStatus::vbsActive;
    // The refresh creates the April entry, and the lock needs it: the months that count are those
    // in which the invoice has entries.
    Reg.RefreshCashInvoice(id);
    ASSERT_EQ(Count(QStringLiteral("rejestr_vat WHERE id_faktura = %1 AND miesiac = 4").arg(id)), 1);
    // Clears a status the refresh may have stored, so that the count of zero below speaks for the
    // two refused calls alone.
    Sql(QStringLiteral("DELETE FROM rejestr_vat_status_nabywcy"));
    AddJpkFile(2026, 4, "PROD", 120, "R1");
    const QString locked = QStringLiteral("Status nabywcy wpływa na ujęcie faktury w zamkniętym okresie 04.2026 (JPK_VAT wysłany, czeka na "
                                          "UPO) - zmiana jest możliwa po odrzuceniu pliku albo po otwarciu okresu do korekty (po UPO).");
    EXPECT_EQ(MessageOf<EVatRegisterLocked>([&] { Reg.CheckBuyerStatus(id, QStringLiteral("anna")); }), locked);
    EXPECT_EQ(MessageOf<EVatRegisterLocked>(
                  [&] { Reg.ConfirmBuyerStatus(id, TVatBuyerStatus::vbsActive, QStringLiteral("wydruk"), QStringLiteral("anna")); }),
              locked);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_status_nabywcy")), 0);
    // The first pair of brackets builds the action, the second runs it. A payment dated in the
    // closed month is refused as well, since it would change that month's VAT.
    EXPECT_THROW(pay("10", EncodeDate(2026, 4, 20))(), EVatRegisterLocked);

    // A payment equal to what remains passes; deleting it recomputes the invoice again.
    TVatInvoicePayment rest;
    rest.InvoiceId = id;
    rest.PaymentDate = may;
    rest.Amount = ImpPln("615.00");
    // The payment falls in May, which is open, so April's lock does not stop it. It equals the
    // remaining 615.00 exactly, the highest amount allowed.
    Reg.AddPayment(rest, QStringLiteral("anna"));
    EXPECT_EQ(rest.Source, TVatPaymentSource::vpsRegister);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE id_faktura = %1 AND miesiac = 5").arg(id)), 1);
    Reg.DeletePayment(rest.Id);
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat WHERE id_faktura = %1 AND miesiac = 5").arg(id)), 0);
    // Deleting a payment that is already gone passes without an error.
    Reg.DeletePayment(rest.Id);

    // The user may only view the register, so an otherwise valid payment fails on the right alone.
    TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("JPK_VAT:podglad")});
    EXPECT_THROW(pay("1", may)(), ESessionRights);
}

// Every write of the register, the buyer's status among them, as nobody, a user who may only view the register
// and one holding every right but its own: refused with nothing written; the right holder writes.
TEST_F(VatSalesImportTest, EveryWriteOfTheRegisterAsksItsRight)
{
    const int id = Invoice("FV/P", "2026-03-10 00:00:00.000", "2026-03-10 00:00:00.000", "1230.00", "1");
    Sql(QStringLiteral("INSERT INTO faktura_wplata (id_faktura, data_zaplaty, kwota) VALUES (%1, '2026-04-05 00:00:00.000', 615)").arg(id));
    // Gives the invoice an entry for its April payment, so that the writes below have stored data
    // to change.
    Reg.RefreshCashInvoice(id);
    TVatRegisterEntry stored = SalesEntry(2026, 3, QStringLiteral("FV/R/2026"));
    Reg.Save(stored);
    const int paymentId = Scalar(QStringLiteral("SELECT MAX(id) FROM faktura_wplata")).toInt();
    // Puts the entries, their amounts, the statuses and the payments into one string; two equal
    // strings mean that nothing visible here was written. In SQL a null joined to text makes the
    // whole result null, so an empty status table is shown as "-".
    const auto state = [&] {
        return Scalar(QStringLiteral("SELECT (SELECT group_concat(id || ':' || numer_dokumentu, ',') FROM rejestr_vat) || '|' || "
                                     "(SELECT COUNT(*) || ':' || TOTAL(kwota) FROM rejestr_vat_kwota) || '|' || "
                                     "COALESCE((SELECT group_concat(id_faktura || ':' || status || ':' || zrodlo, ',') FROM "
                                     "rejestr_vat_status_nabywcy), '-') || '|' || "
                                     "(SELECT group_concat(id || ':' || kwota, ',') FROM faktura_wplata)"))
            .toString();
    };
    TVatBuyerStatusCheck manual;
    manual.InvoiceId = id;
    manual.Nip = QStringLiteral("5265877635");
    manual.Status = TVatBuyerStatus::vbsActive;
    manual.Source = TVatBuyerStatusSource::vbssManual;
    manual.AsOfDate = EncodeDate(2026, 3, 10);
    manual.Reason = QStringLiteral("wydruk");
    // The order of the rows matters in the second loop, where they really write. The stored entry
    // is edited through a copy before it is deleted by its id, and a payment is added before the
    // old one goes, so the list of payments does not run empty.
    const struct {
        const char* Write;
        std::function<void()> Call;
        TUserPermission Right;
    } writes[] = {
        {"Save of a new entry", [&] { TVatRegisterEntry e = SalesEntry(2026, 3, QStringLiteral("FV/N/2026")); Reg.Save(e); }, upAdd},
        {"Save of a stored entry", [&] { TVatRegisterEntry e = stored; e.DocumentNumber = QStringLiteral("FV/X/2026"); Reg.Save(e); }, upEdit},
        {"Delete", [&] { Reg.Delete(stored.Id); }, upDelete},
        {"AddPayment", [&] { TVatInvoicePayment p; p.InvoiceId = id; p.PaymentDate = EncodeDate(2026, 5, 4); p.Amount = ImpPln("10"); Reg.AddPayment(p, QStringLiteral("jan")); }, upAdd},
        {"DeletePayment", [&] { Reg.DeletePayment(paymentId); }, upDelete},
        {"CheckBuyerStatus", [&] { Reg.CheckBuyerStatus(id, QStringLiteral("jan")); }, upEdit},
        {"ConfirmBuyerStatus", [&] { Reg.ConfirmBuyerStatus(id, TVatBuyerStatus::vbsExempt, QStringLiteral("wydruk"), QStringLiteral("jan")); }, upEdit},
        {"SaveBuyerStatus", [&] { Reg.SaveBuyerStatus(manual); }, upEdit},
        {"QueryBuyerStatus", [&] { Reg.QueryBuyerStatus(id, QStringLiteral("jan")); }, upEdit},
    };
    // The refresh above may already have asked the white list, so the calls are compared with this
    // count and not with zero.
    const int asked = Checker->Calls;
    for (const auto& w : writes)
        ExpectRefusedWithNothingWritten(QStringLiteral("JPK_VAT"), w.Write, w.Call, state, NoPermissionMessage(w.Right));
    EXPECT_EQ(Checker->Calls, asked) << "a refused check asked the white list";

    // Each holder's write shows: the white list now answers otherwise than the status stored at the start.
    Checker->Status = TVatBuyerStatus::vbsExempt;

    // Each status write must differ from the one before it, and the order sees to that: the check
    // stores exempt from the white list, the confirmation exempt by hand, the save active by hand,
    // and the query exempt from the white list again.
    for (const auto& w : writes) {
        const QString before = state();
        // The user gets this one right and no other. A payment also recomputes register entries,
        // so that follow-up work must succeed without asking for a further right.
        TFixedSessionUser::InstallGranted(QStringLiteral("jan"), {QStringLiteral("JPK_VAT:") + PermissionCode(w.Right)});
        EXPECT_EQ(MessageOf(w.Call).toStdString(), "") << w.Write << " as its right holder";
        EXPECT_NE(state().toStdString(), before.toStdString()) << w.Write << " as its right holder wrote nothing";
    }
    // Removes the session user, or the tests that follow would run with the single right granted
    // last.
    SetSessionUser(nullptr);
}
