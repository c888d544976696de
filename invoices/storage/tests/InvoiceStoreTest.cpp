#include "db/testing/FixedSessionUser.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "db/uDbParams.h"
#include "db/uSessionUser.h"

namespace {

QString StoreTextOf(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Eof() ? QStringLiteral("<brak>") : q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
}

} // namespace

TEST_F(InvoiceStorageTest, SaveIsVersionedAndAStaleRecordChangesNothing)
{
    TInvoice inv = DraftInvoice(Company, {"100.00", "50.00"});
    Repo.Save(inv, QStringLiteral(" jan "));
    ASSERT_GT(inv.Id, 0);
    EXPECT_EQ(inv.Version, 0);
    EXPECT_EQ(inv.CreatedBy, QStringLiteral("jan"));
    EXPECT_EQ(inv.TotalGross, Amount("184.50")) << "the save calculates";
    const TInvoice stale = inv;

    inv.Notes = QStringLiteral("druga wersja");
    inv.Lines.removeLast();
    Repo.Save(inv, QStringLiteral("jan"));
    EXPECT_EQ(inv.Version, 1);

    TInvoice third = stale;
    third.Notes = QStringLiteral("nieaktualna");
    EXPECT_EQ(MessageOf<EInvoiceConflict>([&] { Repo.Save(third, QStringLiteral("ewa")); }),
              Utf8("Faktura została zmieniona w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj fakturę ponownie."));
    const TInvoice stored = Repo.Load(inv.Id);
    EXPECT_EQ(stored.Notes, QStringLiteral("druga wersja"));
    EXPECT_EQ(stored.Lines.size(), 1);
    EXPECT_EQ(stored.Version, 1);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_wiersz")), 1);

    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET stan = 2, numer = 'X/1'"));
    TInvoice draftAgain = stored;
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(draftAgain, QStringLiteral("jan")); }),
              Utf8("Wystawionej faktury nie można zmieniać - błędy poprawia się fakturą korygującą."));
}

TEST_F(InvoiceStorageTest, ChildRowsKeepTheirNullRulesPositionsAndReadingOrder)
{
    TInvoice inv = DraftInvoice(Company);
    TInvoicePartyEntry& buyer = inv.Parties[1];
    buyer.Party.Contacts = {{QStringLiteral(" \t"), QString()}, {QStringLiteral("a@b.pl"), QString()}, {QString(), QStringLiteral("123")}};
    inv.Lines.append(NetLine("10.00", "zw", 2));
    TInvoiceLine before = NetLine("1.00", "23", 1);
    before.Before = true;
    inv.Lines.append(before);
    inv.Payments.append({Amount("5.00"), EncodeDate(2026, 3, 6), TPaymentForm::pfCash, QString()});
    inv.PaymentTerms.append({EncodeDate(2026, 3, 20), 0, QString(), QString()});
    Repo.Save(inv, QStringLiteral("jan"));

    TDbConnection& c = Db.Connection();
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT group_concat(kolejnosc || ':' || COALESCE(email, telefon)) FROM faktura_podmiot_kontakt")),
              QStringLiteral("1:a@b.pl,2:123"));
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT kolejnosc FROM faktura_podmiot WHERE rodzaj = 2")), QStringLiteral("0"));
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT podatek FROM faktura_podsumowanie WHERE kategoria = '7'")), QStringLiteral("<null>"));
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT podatek_pln FROM faktura_podsumowanie WHERE kategoria = '1'")), QStringLiteral("<null>"));
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT suma_vat_pln FROM faktura")), QStringLiteral("<null>"));

    const TInvoice back = Repo.Load(inv.Id);
    ASSERT_EQ(back.Lines.size(), 3);
    EXPECT_TRUE(back.Lines[0].Before) << "the state before correction comes first";
    EXPECT_EQ(back.Lines[1].LineNo, 1);
    EXPECT_EQ(back.Lines[2].LineNo, 2);
    EXPECT_GT(back.Lines[1].Id, 0);
    EXPECT_EQ(back.Parties[1].Party.Contacts.size(), 2);
    EXPECT_EQ(back.Payments.size(), 1);
    EXPECT_EQ(back.Payments[0].Amount, Amount("5.00"));
    EXPECT_EQ(back.PaymentTerms[0].DueDate, EncodeDate(2026, 3, 20));
    EXPECT_EQ(back.Parties[0].Party.Address.Line2, QStringLiteral("00-950 Warszawa"));
    EXPECT_EQ(back.TotalGross, inv.TotalGross);

    TInvoice euro = DraftInvoice(Company, {});
    euro.CurrencyCode = QStringLiteral("eur");
    euro.ExchangeRate = 4.25;
    Repo.Save(euro, QStringLiteral("jan"));
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT suma_vat_pln || '|' || waluta FROM faktura WHERE id = ") + QString::number(euro.Id)),
              QStringLiteral("0|EUR"));

    TInvoice read;
    ASSERT_TRUE(Repo.FindById(inv.Id, read));
    EXPECT_FALSE(Repo.FindById(inv.Id + 100, read));
}

TEST_F(InvoiceStorageTest, ConstraintsTheSaveDoesNotCheckGiveAPolishMessageAndRollBack)
{
    struct Case {
        const char* Name;
        std::function<void(TInvoice&)> Spoil;
        const char* Message;
    };
    const Case cases[] = {
        {"zwolnienie", [](TInvoice& A) { A.Exemption = TExemptionBasis::ebAct; },
         "Faktura: przy zwolnieniu z VAT podaj podstawę zwolnienia."},
        {"gtu", [](TInvoice& A) { A.Lines[0].Gtu = QStringLiteral("GTU_99"); }, "Pozycja faktury: nieznany kod GTU."},
        {"numer wiersza", [](TInvoice& A) { A.Lines.append(NetLine("1.00", "23", 1)); },
         "Pozycja faktury: numer pozycji powtarza się na fakturze."},
        {"opis", [](TInvoice& A) { A.Descriptions.append({0, QString(), QStringLiteral("x")}); },
         "Dodatkowy opis faktury: podaj nazwę (klucz) opisu."},
    };
    for (const Case& c : cases) {
        TInvoice inv = DraftInvoice(Company);
        c.Spoil(inv);
        EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(inv, QStringLiteral("jan")); }), Utf8(c.Message)) << c.Name;
        EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura")), 0) << c.Name;
        EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_wiersz")), 0) << c.Name;
    }
    TInvoice four = DraftInvoice(Company);
    for (int i = 0; i < 4; ++i)
        four.Parties[1].Party.Contacts.append({QStringLiteral("k%1@b.pl").arg(i), QString()});
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(four, QStringLiteral("jan")); }),
              Utf8("Podmiot faktury: można podać najwyżej trzy kontakty (e-mail, telefon)."));
}

TEST_F(InvoiceStorageTest, LookupsExternalNumbersAndCashMethod)
{
    TInvoice ext = DraftInvoice(Company);
    ext.External = true;
    ext.Number = QStringLiteral("A/1");
    ext.ExternalKsefNumber = QStringLiteral("5260250274-20260305-0a1b2c3d4e5f-ab");
    Repo.Save(ext, QStringLiteral("jan"));
    Repo.Save(ext, QStringLiteral("jan")) /* its own number is no duplicate */;
    int id = 0;
    EXPECT_TRUE(Repo.FindByKsefNumber(QStringLiteral("5260250274-20260305-0A1B2C3D4E5F-AB"), id));
    EXPECT_TRUE(Repo.FindByKsefNumber(QStringLiteral(" 5260250274-20260305-0a1b2c3d4e5f-ab "), id));
    EXPECT_EQ(id, ext.Id);
    EXPECT_TRUE(Repo.FindByNumber(QStringLiteral("A/1"), id));
    EXPECT_TRUE(Repo.NumberExists(QStringLiteral("A/1"), 0));
    EXPECT_FALSE(Repo.NumberExists(QString(), 0));
    TInvoice twin = DraftInvoice(Company);
    twin.External = true;
    twin.Number = QStringLiteral("A/1");
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(twin, QStringLiteral("jan")); }), Utf8("Faktura o numerze A/1 jest już w programie."));
    TInvoice own = DraftInvoice(Company);
    own.ExternalKsefNumber = QStringLiteral("5260250274-20260305-0A1B2C3D4E5F-AC");
    Repo.Save(own, QStringLiteral("jan"));
    EXPECT_TRUE(Repo.Load(own.Id).ExternalKsefNumber.isEmpty()) << "only external invoices keep a typed KSeF number";

    // Without the VAT settings of the register the cash method is off; with them the day decides.
    EXPECT_FALSE(Repo.CompanyCashMethod(EncodeDate(2026, 3, 5)));
    EXPECT_FALSE(own.CashMethod);
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE ustawienie_vat (id_firma INTEGER, data_od TIMESTAMP, metoda_kasowa INTEGER)"));
    TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO ustawienie_vat VALUES (:f, :d, 1)"));
    SetParamInt(q, QStringLiteral("f"), Company);
    SetParamDateTime(q, QStringLiteral("d"), EncodeDate(2026, 3, 1));
    q.ExecSQL();
    EXPECT_FALSE(Repo.CompanyCashMethod(EncodeDate(2026, 2, 28)));
    Repo.Save(own, QStringLiteral("jan"));
    EXPECT_TRUE(own.CashMethod);
    own.Lines[0].VatRate = QStringLiteral("0 WDT");
    Repo.Save(own, QStringLiteral("jan"));
    EXPECT_FALSE(own.CashMethod) << "intra-community supply is never under the cash method";
}

TEST_F(InvoiceStorageTest, WritesNeedTheRightToAddOrEditInvoices)
{
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("INVOICES:podglad")}, 7);
    TInvoice inv = DraftInvoice(Company);
    EXPECT_THROW(Repo.Save(inv, QStringLiteral("ola")), ESessionRights);
    SetSessionUser(nullptr);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura")), 0);
}
