/*
 * Runs the invoice repository against a migrated test database: versioned saving, child rows,
 * constraint messages, lookups, the cash method, rights and bulk loading. Tests build an invoice
 * with DraftInvoice, pass it to Repo.Save and check the outcome through Repo or, where the stored
 * form matters, with plain SQL on the tables. Save also writes back into the record it is given,
 * such as Id, Version and totals, so later steps of a test depend on the saves before them.
 * Several checks count whole tables and rely on the test having put nothing else there.
 */
#include "db/testing/FixedSessionUser.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "db/uDbParams.h"
#include "db/uSessionUser.h"

namespace {

// Returns the first column of the first row as text. No row gives "<brak>" and a NULL gives
// "<null>", so a test can tell both from each other and from an empty string.
QString StoreTextOf(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    return q.Eof() ? QStringLiteral("<brak>") : q.Fields(0).IsNull() ? QStringLiteral("<null>") : q.Fields(0).AsString();
}

} // namespace

// Walks one invoice through versions 0 and 1, then tries a save from an outdated copy and a save
// after the stored row has left the draft state. Both must be refused.
TEST_F(InvoiceStorageTest, SaveIsVersionedAndAStaleRecordChangesNothing)
{
    // Two 23% lines: 100.00 + 50.00 is 150.00 net, the VAT is 34.50, hence the 184.50 gross
    // expected below.
    TInvoice inv = DraftInvoice(Company, {"100.00", "50.00"});
    // The login is padded on purpose: CreatedBy must come back trimmed.
    Repo.Save(inv, QStringLiteral(" jan "));
    ASSERT_GT(inv.Id, 0);
    EXPECT_EQ(inv.Version, 0);
    EXPECT_EQ(inv.CreatedBy, QStringLiteral("jan"));
    EXPECT_EQ(inv.TotalGross, Amount("184.50")) << "the save calculates";
    // Copied while the version is still 0 and used again after the row has moved on to version 1.
    const TInvoice stale = inv;

    inv.Notes = QStringLiteral("druga wersja");
    // With one line fewer in memory, the save has to remove the stored row as well, not just write
    // the remaining one.
    inv.Lines.removeLast();
    Repo.Save(inv, QStringLiteral("jan"));
    EXPECT_EQ(inv.Version, 1);

    // Carries the id of the stored invoice but version 0, while the row is at 1, as a second
    // window opened before the last save would.
    TInvoice third = stale;
    third.Notes = QStringLiteral("nieaktualna");
    EXPECT_EQ(MessageOf<EInvoiceConflict>([&] { Repo.Save(third, QStringLiteral("ewa")); }),
              Utf8("Faktura została zmieniona w międzyczasie (inne okno lub stanowisko) - zmian nie zapisano. Wczytaj fakturę ponownie."));
    // Read afresh, so these values show what the refused save left in the tables: the second text,
    // one line and version 1.
    const TInvoice stored = Repo.Load(inv.Id);
    EXPECT_EQ(stored.Notes, QStringLiteral("druga wersja"));
    EXPECT_EQ(stored.Lines.size(), 1);
    EXPECT_EQ(stored.Version, 1);
    // Counts the lines of all invoices. Rows left over from the first save, or written by the
    // refused one, would raise it above 1.
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_wiersz")), 1);

    // Needs no WHERE, as this is the only invoice. The version column stays as it was, so the next
    // refusal comes from the state and not from a version conflict.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura SET stan = 2, numer = 'X/1'"));
    // Was read before the update, so in memory it is still a draft; the save has to judge by the
    // state in the database.
    TInvoice draftAgain = stored;
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(draftAgain, QStringLiteral("jan")); }),
              Utf8("Wystawionej faktury nie można zmieniać - błędy poprawia się fakturą korygującą."));
}

// Saves an invoice with several kinds of child rows, checks in SQL how empty values and positions
// are stored, then checks the order in which Load returns them.
TEST_F(InvoiceStorageTest, ChildRowsKeepTheirNullRulesPositionsAndReadingOrder)
{
    TInvoice inv = DraftInvoice(Company);
    TInvoicePartyEntry& buyer = inv.Parties[1];
    // The first contact holds only blanks and must not be stored. The other two take positions 1
    // and 2, so the dropped one leaves no gap.
    buyer.Party.Contacts = {{QStringLiteral(" \t"), QString()}, {QStringLiteral("a@b.pl"), QString()}, {QString(), QStringLiteral("123")}};
    inv.Lines.append(NetLine("10.00", "zw", 2));
    // Shares number 1 with the ordinary line from DraftInvoice. That is allowed because Before
    // sets the two apart; two ordinary lines with one number are refused in the constraint test
    // below.
    TInvoiceLine before = NetLine("1.00", "23", 1);
    before.Before = true;
    inv.Lines.append(before);
    inv.Payments.append({Amount("5.00"), EncodeDate(2026, 3, 6), TPaymentForm::pfCash, QString()});
    inv.PaymentTerms.append({EncodeDate(2026, 3, 20), 0, QString(), QString()});
    Repo.Save(inv, QStringLiteral("jan"));

    TDbConnection& c = Db.Connection();
    // COALESCE reaches the phone only when the e-mail is NULL. Were an empty e-mail stored as '',
    // the second entry would read "2:" instead of "2:123".
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT group_concat(kolejnosc || ':' || COALESCE(email, telefon)) FROM faktura_podmiot_kontakt")),
              QStringLiteral("1:a@b.pl,2:123"));
    // Positions of parties start at 0 here, unlike those of contacts, which start at 1.
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT kolejnosc FROM faktura_podmiot WHERE rodzaj = 2")), QStringLiteral("0"));
    // "<null>" instead of "<brak>" shows that the summary row exists and that its tax is unset,
    // which is not the same as a tax of 0.
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT podatek FROM faktura_podsumowanie WHERE kategoria = '7'")), QStringLiteral("<null>"));
    // The invoice is in the home currency, so the PLN amounts of the summary and of the header
    // stay NULL. The euro invoice below gets a value there.
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT podatek_pln FROM faktura_podsumowanie WHERE kategoria = '1'")), QStringLiteral("<null>"));
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT suma_vat_pln FROM faktura")), QStringLiteral("<null>"));

    const TInvoice back = Repo.Load(inv.Id);
    // Three lines: the one from DraftInvoice, the "zw" line and the Before line, which was
    // appended last and yet has to be read first.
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

    // An empty list gives an invoice without lines, which can still be saved as a draft. Its VAT
    // in PLN is a real 0 and not NULL, because the currency is foreign, and the lower-case code is
    // stored in capitals.
    TInvoice euro = DraftInvoice(Company, {});
    euro.CurrencyCode = QStringLiteral("eur");
    euro.ExchangeRate = 4.25;
    Repo.Save(euro, QStringLiteral("jan"));
    EXPECT_EQ(StoreTextOf(c, QStringLiteral("SELECT suma_vat_pln || '|' || waluta FROM faktura WHERE id = ") + QString::number(euro.Id)),
              QStringLiteral("0|EUR"));

    // FindById answers an unknown id with false, where Load raises an error. The id 100 higher
    // lies beyond the few rows made here.
    TInvoice read;
    ASSERT_TRUE(Repo.FindById(inv.Id, read));
    EXPECT_FALSE(Repo.FindById(inv.Id + 100, read));
}

// Spoils a valid draft in one way per case and expects an EInvoiceError with a readable text and
// no rows left behind.
TEST_F(InvoiceStorageTest, ConstraintsTheSaveDoesNotCheckGiveAPolishMessageAndRollBack)
{
    struct Case {
        const char* Name;
        std::function<void(TInvoice&)> Spoil;
        const char* Message;
    };
    // Name only labels a failing case in the output. Spoil changes the draft just before the save,
    // and Message is the whole expected text, so rewording it in the storage means changing it
    // here too.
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
        // A fresh draft for each case keeps one fault from hiding another.
        TInvoice inv = DraftInvoice(Company);
        c.Spoil(inv);
        EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(inv, QStringLiteral("jan")); }), Utf8(c.Message)) << c.Name;
        // Both tables must be empty: a header without its lines would mean that the save was only
        // partly undone. A row left by one case would make the later ones fail as well.
        EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura")), 0) << c.Name;
        EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura_wiersz")), 0) << c.Name;
    }
    // The buyer from DraftInvoice has no contacts, so the loop gives exactly four, one above the
    // limit of three.
    TInvoice four = DraftInvoice(Company);
    for (int i = 0; i < 4; ++i)
        four.Parties[1].Party.Contacts.append({QStringLiteral("k%1@b.pl").arg(i), QString()});
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(four, QStringLiteral("jan")); }),
              Utf8("Podmiot faktury: można podać najwyżej trzy kontakty (e-mail, telefon)."));
}

// Follows one external and one own invoice through the searches by number, the duplicate check and
// the cash method flag, which is worked out again on each save.
TEST_F(InvoiceStorageTest, LookupsExternalNumbersAndCashMethod)
{
    TInvoice ext = DraftInvoice(Company);
    ext.External = true;
    ext.Number = QStringLiteral("A/1");
    ext.ExternalKsefNumber = QStringLiteral("5260250274-20260305-0a1b2c3d4e5f-ab");
    Repo.Save(ext, QStringLiteral("jan"));
    Repo.Save(ext, QStringLiteral("jan")) /* its own number is no duplicate */;
    int id = 0;
    // The number was saved in lower case. It must be found in capitals and, in the next search,
    // with blanks around it.
    EXPECT_TRUE(Repo.FindByKsefNumber(QStringLiteral("5260250274-20260305-0A1B2C3D4E5F-AB"), id));
    EXPECT_TRUE(Repo.FindByKsefNumber(QStringLiteral(" 5260250274-20260305-0a1b2c3d4e5f-ab "), id));
    EXPECT_EQ(id, ext.Id);
    EXPECT_TRUE(Repo.FindByNumber(QStringLiteral("A/1"), id));
    EXPECT_TRUE(Repo.NumberExists(QStringLiteral("A/1"), 0));
    // An empty number never counts as taken; the invoice named own below is saved without being
    // given one.
    EXPECT_FALSE(Repo.NumberExists(QString(), 0));
    // A different record with the same number, so unlike the repeated save of ext this one is a
    // duplicate.
    TInvoice twin = DraftInvoice(Company);
    twin.External = true;
    twin.Number = QStringLiteral("A/1");
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.Save(twin, QStringLiteral("jan")); }), Utf8("Faktura o numerze A/1 jest już w programie."));
    // Not external, so the number typed into ExternalKsefNumber has to be gone after the save.
    TInvoice own = DraftInvoice(Company);
    own.ExternalKsefNumber = QStringLiteral("5260250274-20260305-0A1B2C3D4E5F-AC");
    Repo.Save(own, QStringLiteral("jan"));
    EXPECT_TRUE(Repo.Load(own.Id).ExternalKsefNumber.isEmpty()) << "only external invoices keep a typed KSeF number";

    // Without the VAT settings of the register the cash method is off; with them the day decides.
    EXPECT_FALSE(Repo.CompanyCashMethod(EncodeDate(2026, 3, 5)));
    EXPECT_FALSE(own.CashMethod);
    // The table does not exist before this statement, so the lookup above had to answer false
    // without it and not fail.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE ustawienie_vat (id_firma INTEGER, data_od TIMESTAMP, metoda_kasowa INTEGER)"));
    TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO ustawienie_vat VALUES (:f, :d, 1)"));
    SetParamInt(q, QStringLiteral("f"), Company);
    // The setting holds from 1 March 2026: 28 February is still outside it, while the issue date
    // of own, 5 March, falls within it.
    SetParamDateTime(q, QStringLiteral("d"), EncodeDate(2026, 3, 1));
    q.ExecSQL();
    EXPECT_FALSE(Repo.CompanyCashMethod(EncodeDate(2026, 2, 28)));
    // The first save left the flag off. Saving the same record again picks up the new setting,
    // with nothing else changed.
    Repo.Save(own, QStringLiteral("jan"));
    EXPECT_TRUE(own.CashMethod);
    // One line with this rate is enough to switch the flag off again, although the company setting
    // still applies on that day.
    own.Lines[0].VatRate = QStringLiteral("0 WDT");
    Repo.Save(own, QStringLiteral("jan"));
    EXPECT_FALSE(own.CashMethod) << "intra-community supply is never under the cash method";
}

// The draft itself is valid, so the refusal can only come from the rights of the signed-in user.
TEST_F(InvoiceStorageTest, WritesNeedTheRightToAddOrEditInvoices)
{
    // Replaces the administrator signed in by the fixture with a user who holds a single right,
    // "INVOICES:podglad", which does not cover saving.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("INVOICES:podglad")}, 7);
    TInvoice inv = DraftInvoice(Company);
    EXPECT_THROW(Repo.Save(inv, QStringLiteral("ola")), ESessionRights);
    // The fixture signs out only the user it installed itself, so this one has to be removed here
    // or it would stay for the next test. The count below is plain SQL and needs no user.
    SetSessionUser(nullptr);
    EXPECT_EQ(ValueOf(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM faktura")), 0);
}

namespace {

// What the children of an invoice hold, one text, so two readings can be compared whole.
QString ChildrenText(const TInvoice& A)
{
    // Entries follow the order of the lists, so the same children in another order give another
    // text. Fields not written here, such as the Gtu of a line, are not compared; add new ones
    // that LoadMany has to fill.
    QStringList t;
    t << QStringLiteral("%1 %2 %3 v%4").arg(A.Id).arg(A.Number).arg(A.TotalGross.ToPlainString()).arg(A.Version);
    for (const TInvoiceLine& l : A.Lines)
        t << QStringLiteral("wiersz %1 %2 %3 %4 %5").arg(l.Id).arg(l.LineNo).arg(l.Before).arg(l.NetValue.ToPlainString(), l.VatRate);
    for (const TInvoiceLine& l : A.OrderLines)
        t << QStringLiteral("zamowienie %1 %2").arg(l.LineNo).arg(l.NetValue.ToPlainString());
    // Contacts are written right under their party, so one attached to the wrong party changes the
    // text.
    for (const TInvoicePartyEntry& p : A.Parties) {
        t << QStringLiteral("podmiot %1 %2 %3").arg(static_cast<int>(p.Kind)).arg(p.Party.Name, p.Party.TaxId);
        for (const auto& c : p.Party.Contacts)
            t << QStringLiteral("  kontakt %1 %2").arg(c.Email, c.Phone);
    }
    for (const auto& s : A.Summary)
        t << QStringLiteral("podsumowanie %1 %2 %3").arg(static_cast<int>(s.Category)).arg(s.Net.ToPlainString(), s.Vat.ToPlainString());
    for (const TInvoiceCorrectedRef& r : A.Corrected)
        t << QStringLiteral("korygowana %1 %2").arg(r.InvoiceId).arg(r.Number);
    for (const TInvoiceDocumentRef& d : A.Documents)
        t << QStringLiteral("dokument %1 %2").arg(static_cast<int>(d.Kind)).arg(d.Number);
    for (const TInvoiceDescription& d : A.Descriptions)
        t << QStringLiteral("opis %1 %2=%3").arg(d.LineNo).arg(d.Key, d.Value);
    for (const TInvoicePaymentTerm& p : A.PaymentTerms)
        t << QStringLiteral("termin %1 %2").arg(p.DueDate).arg(p.Quantity);
    for (const auto& p : A.Payments)
        t << QStringLiteral("zaplata %1 %2").arg(p.Amount.ToPlainString()).arg(p.PaymentDate);
    for (const TInvoiceBankAccount& b : A.BankAccounts)
        t << QStringLiteral("rachunek %1 %2").arg(b.Factor).arg(b.Number);
    t << QStringLiteral("ksef %1 %2 %3 %4").arg(A.Ksef.Exists).arg(A.Ksef.KsefNumber).arg(A.Ksef.OutsideKsef).arg(A.Ksef.FileHash);
    // One entry per line lets GoogleTest show the differing lines when the texts are compared as
    // std::string.
    return t.join(u'\n');
}

} // namespace

// Compares LoadMany with single Load calls on three invoices whose children differ in kind and
// number, so a child handed to the wrong invoice shows up.
TEST_F(InvoiceStorageTest, LoadManyReadsEveryInvoiceAsLoadDoesInTheOrderAsked)
{
    TInvoice rich = DraftInvoice(Company, {"100.00", "40.00"});
    rich.Parties[1].Party.Contacts = {{QStringLiteral("a@b.pl"), QString()}, {QString(), QStringLiteral("123")}};
    TInvoiceLine before = NetLine("1.00", "23", 1);
    before.Before = true;
    rich.Lines.append(before);
    rich.Payments.append({Amount("5.00"), EncodeDate(2026, 3, 6), TPaymentForm::pfCash, QString()});
    rich.PaymentTerms = {{EncodeDate(2026, 3, 20), 0, QString(), QString()}, {EncodeDate(2026, 4, 20), 0, QString(), QString()}};
    rich.Descriptions = {{1, QStringLiteral("kolor"), QStringLiteral("zielony")}, {0, QStringLiteral("uwagi"), QStringLiteral("pilne")}};
    rich.Documents = {{TInvoiceDocumentKind::idkDeliveryNote, QStringLiteral("WZ/7"), EncodeDate(2026, 3, 4)}};
    Repo.Save(rich, QStringLiteral("jan"));
    // Has some of the same kinds of children as rich, but with other values and counts.
    TInvoice other = DraftInvoice(Company, {"7.00"});
    other.Parties[1].Party.Contacts = {{QStringLiteral("x@y.pl"), QString()}};
    other.PaymentTerms = {{EncodeDate(2026, 5, 1), 14, QStringLiteral("dni"), QString()}};
    Repo.Save(other, QStringLiteral("jan"));
    // Has no contacts, terms or payments, so anything taken over from its neighbours would be
    // visible.
    TInvoice plain = DraftInvoice(Company, {"3.00"});
    Repo.Save(plain, QStringLiteral("jan"));
    TDbConnection& c = Db.Connection();
    // The KSeF rows go in by plain SQL: rich gets a KSeF entry, other is marked as outside KSeF,
    // and plain has neither.
    c.ExecSQL(QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, numer_ksef, plik_xml, skrot_pliku) VALUES (%1, 'TEST', 3, "
                             "'5265877635-20260305-ABCDEF-12', '<Faktura/>', 'skrot')")
                  .arg(rich.Id));
    c.ExecSQL(QStringLiteral("INSERT INTO faktura_poza_ksef (id_faktura, data_oznaczenia) VALUES (%1, '2026-03-05 00:00:00.000')").arg(other.Id));

    // Out of id order, one asked twice: each as Load reads it, in the order asked.
    const QList<int> ids{other.Id, rich.Id, plain.Id, rich.Id};
    const QList<TInvoice> many = Repo.LoadMany(ids);
    ASSERT_EQ(many.size(), ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        EXPECT_EQ(ChildrenText(many[i]).toStdString(), ChildrenText(Repo.Load(ids[i])).toStdString()) << "position " << i;
    // Fixed numbers guard against both readings being wrong in the same way. Position 1 is rich:
    // two net amounts and the Before line make three lines.
    EXPECT_EQ(many[1].Lines.size(), 3);
    EXPECT_EQ(many[1].Parties[1].Party.Contacts.size(), 2);
    EXPECT_TRUE(many[1].Ksef.Exists);
    EXPECT_TRUE(many[0].Ksef.OutsideKsef);
    EXPECT_FALSE(many[2].Ksef.Exists || many[2].Ksef.OutsideKsef);
    // An empty list is a valid request and gives an empty result.
    EXPECT_TRUE(Repo.LoadMany({}).isEmpty());

    // Another company's invoice is not found, as by Load.
    const int otherCompany = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7251801126"));
    // Same connection, other company: the row is there, but one id that cannot be found makes the
    // whole call fail instead of being left out of the result.
    TInvoiceRepository elsewhere(&c, otherCompany);
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { elsewhere.LoadMany({rich.Id}); }),
              QStringLiteral("Faktura o identyfikatorze %1 nie istnieje w tej firmie.").arg(rich.Id));
}
