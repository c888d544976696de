#include "VatRegisterFixture.h"

#include "vat/register/uVatSettingsRepository.h"

namespace {

// The company's VAT settings from their store, as the books give them to the register.
class TStoredVatSettingsData : public TNoVatCompanyData {
public:
    explicit TStoredVatSettingsData(TDbConnection* AConnection) : FSettings(AConnection) {}
    bool HasVatSettings() override { return FSettings.SchemaExists(); }
    TVatSettingsList GetVatSettings(qint32 ACompanyId) override { return FSettings.GetVatSettings(ACompanyId); }
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        return FSettings.FindVatAt(ACompanyId, ADate, ASettings);
    }

private:
    TVatSettingsRepository FSettings;
};

class TFakeBuyerStatusChecker : public IVatBuyerStatusChecker {
public:
    TVatBuyerStatus Status = TVatBuyerStatus::vbsActive;
    QString Failure;
    int Calls = 0;
    TVatBuyerStatusCheck Check(const QString& ANip, TDateTime ADate) override
    {
        ++Calls;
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
        TVatSettings::Init(s, Company, EncodeDate(2026, 1, 1));
        s.Period = TVatPeriod::vpQuarterly;
        s.CashMethod = true;
        s.CashMethodNoticeDate = EncodeDate(2025, 12, 1);
        s.TaxOfficeCode = QStringLiteral("0202");
        settings.SaveVat(s, TVatSettingsContext::Create(EncodeDate(2025, 12, 10)));
        SetVatCompanyDataFactory([](TDbConnection* C) { return std::make_shared<TStoredVatSettingsData>(C); });
        Reg.SetBuyerStatusChecker(Checker);
    }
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
        if (ASold)
            q.ParamByName(QStringLiteral("s")).SetAsString(QString::fromLatin1(ASold));
        else
            q.ParamByName(QStringLiteral("s")).SetNull(TFieldType::WideString);
        q.ParamByName(QStringLiteral("b")).SetAsString(QString::fromLatin1(AGross));
        q.ParamByName(QStringLiteral("m")).SetAsInteger(AOwnFlag);
        q.ExecSQL();
        const int id = static_cast<int>(Db.Connection().LastInsertId());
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

    std::shared_ptr<TFakeBuyerStatusChecker> Checker = std::make_shared<TFakeBuyerStatusChecker>();
};

} // namespace

TEST_F(VatCashInvoicesTest, PaymentsShownOnTheInvoiceItsPaidMarkAndRecordedOnes)
{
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
    EXPECT_EQ(p[2].Amount, Currency::FromInt(60));
    EXPECT_EQ(p[2].PaymentDate, EncodeDate(2026, 3, 20));
    EXPECT_EQ(p[2].Notes, QStringLiteral("Faktura zapłacona"));
    EXPECT_TRUE(Reg.GetInvoicePayments(id + 100).empty());
}

TEST_F(VatCashInvoicesTest, WhichInvoicesAreCashInvoicesAndTheOpenOnesNewestFirst)
{
    const int older = Invoice("FV/1", "2026-02-10", "2026-02-10", "100.00");
    const int newer = Invoice("FV/2", "2026-03-10", nullptr, "200.00");
    const int paid = Invoice("FV/3", "2026-03-12", "2026-03-12", "100.00");
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET stan_zaplaty = 1, data_zaplaty = '2026-03-20' WHERE id = %1").arg(paid));
    const int wdt = Invoice("FV/4", "2026-03-01", "2026-03-01", "100.00", "6_2");
    const int exempt = Invoice("FV/5", "2026-03-01", "2026-03-01", "100.00", "10");
    const int before = Invoice("FV/6", "2025-12-20", "2025-12-20", "100.00");
    const int flagged = Invoice("FV/7", "2025-11-20", "2025-11-20", "100.00", "6_2", "PL", "5265877635", 1);

    TVatCashInvoice inv;
    for (int notCash : {wdt, exempt, before}) {
        EXPECT_FALSE(Reg.FindCashInvoice(notCash, inv)) << notCash;
        EXPECT_EQ(inv.InvoiceId, 0);
    }
    ASSERT_TRUE(Reg.FindCashInvoice(flagged, inv)) << "its own flag decides alone";
    ASSERT_TRUE(Reg.FindCashInvoice(newer, inv));
    EXPECT_EQ(inv.Number, QStringLiteral("FV/2"));
    EXPECT_EQ(inv.SupplyDate(), EncodeDate(2026, 3, 10));
    EXPECT_EQ(inv.BuyerTaxId, QStringLiteral("5265877635"));
    EXPECT_EQ(inv.BuyerStatus.Status, TVatBuyerStatus::vbsUnknown);
    EXPECT_EQ(inv.Remaining(), Currency::FromInt(200));

    std::vector<int> open;
    for (const TVatCashInvoice& c : Reg.GetCashInvoices(Company, true))
        open.push_back(c.InvoiceId);
    EXPECT_EQ(open, (std::vector<int>{newer, older, flagged}));
    EXPECT_EQ(Reg.GetCashInvoices(Company, false).size(), 4u);
}

TEST_F(VatCashInvoicesTest, TheWhiteListGivesTheBuyerStatusOrTheQueryIsRefused)
{
    const int id = Invoice("FV/1", "2026-03-12", "2026-03-10", "123.00");
    const int foreign = Invoice("FV/DE", "2026-03-12", "2026-03-10", "123.00", "1", "DE", "DE123456789");
    const int noTaxId = Invoice("FV/B", "2026-03-12", "2026-03-10", "123.00", "1", "PL", "brak");
    const int wdt = Invoice("FV/W", "2026-03-12", "2026-03-10", "123.00", "6_2");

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
        EXPECT_EQ(VatRegisterErrorOf<EVatRegisterError>([&] { Reg.QueryBuyerStatus(r.Invoice, QStringLiteral("program")); }), r.Message)
            << r.Case;
    TVatCashInvoice inv;
    ASSERT_TRUE(Reg.FindCashInvoice(foreign, inv));
    EXPECT_EQ(inv.BuyerStatus.Status, TVatBuyerStatus::vbsForeign);

    Checker->Failure = QStringLiteral("przekroczono czas");
    EXPECT_EQ(VatRegisterErrorOf<EVatRegisterError>([&] { Reg.QueryBuyerStatus(id, QStringLiteral("program")); }),
              QStringLiteral("Nie udało się sprawdzić statusu VAT nabywcy: przekroczono czas"));
    Checker->Failure.clear();
    EXPECT_EQ(Count(QStringLiteral("rejestr_vat_status_nabywcy")), 0);

    Checker->Status = TVatBuyerStatus::vbsActive;
    const TVatBuyerStatusCheck c = Reg.QueryBuyerStatus(id, QStringLiteral("program"));
    EXPECT_EQ(Checker->Asked, EncodeDate(2026, 3, 10)) << "asked for the supply day";
    EXPECT_EQ(c.AsOfDate, EncodeDate(2026, 3, 10));
    EXPECT_EQ(c.CheckedBy, QStringLiteral("program"));
    EXPECT_NE(c.CheckedAt, 0);
    ASSERT_TRUE(Reg.FindCashInvoice(id, inv));
    EXPECT_TRUE(inv.BuyerIsVatPayer());
    EXPECT_EQ(inv.BuyerStatus.RequestId, QStringLiteral("Z-1"));

    Reg.SetBuyerStatusChecker(nullptr);
    EXPECT_EQ(VatRegisterErrorOf<EVatRegisterError>([&] { Reg.QueryBuyerStatus(id, QStringLiteral("program")); }),
              QStringLiteral("Sprawdzanie statusu w Wykazie podatników VAT jest niedostępne."));
}
