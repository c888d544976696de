/*
 * Checks the parts of the repository that its other operations rest on: what the constructor
 * accepts, how seller data, bank accounts and footers are taken from the company, how transactions
 * nest and how column values are read. It also covers the working-copy mode, in which SetDraftId
 * redirects document tables to their twins with the _rob suffix. In that mode the insert methods
 * add the link to the draft and to the parent row, so rows have to be inserted from the header
 * down.
 */
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"

#include "db/uCompanyRepository.h"
#include "platform/data/DbRow.h"

TEST(InvoiceRepositoryFrame, ConstructionRefusesWhatItCannotServe)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TInvoiceRepository r(nullptr, 1); }),
              Utf8("Repozytorium faktur wymaga połączenia z bazą danych."));
    // The provider is checked before the company.
    TDbConnection other(QStringLiteral("PostgreSQL"));
    // The company id 0 is wrong as well, so the message about the provider shows which check comes
    // first.
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { TInvoiceRepository r(&other, 0); }),
              Utf8("Faktury są obsługiwane w bazach SQL Server i SQLite (wybrano: PostgreSQL)."));
    // The provider name is compared without regard to case but as a whole; a longer name that
    // merely begins with it is not accepted.
    EXPECT_TRUE(TInvoiceRepository::IsSupportedProvider(QStringLiteral("sql server")));
    EXPECT_FALSE(TInvoiceRepository::IsSupportedProvider(QStringLiteral("SQL Server Compact")));
}

TEST_F(InvoiceStorageTest, CompanyIdMustBeGiven)
{
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { TInvoiceRepository r(&Db.Connection(), 0); }),
              Utf8("Wybierz firmę, której faktury mają być wystawiane."));
    // The other tests of this fixture use the tables without creating them, so they already exist
    // here and a repeated CreateSchema has to pass without an error.
    EXPECT_NO_THROW(Repo.CreateSchema());
}

TEST_F(InvoiceStorageTest, SellerComesFromTheCompany)
{
    TCompany c;
    InitCompany(c, TCompanyKind::ckBusiness);
    c.ShortName = QStringLiteral("Krótka");
    // A name made only of spaces counts as missing, so the short name is used instead.
    c.Name = QStringLiteral("  ");
    c.Nip = QStringLiteral("5260250274");
    c.AddressLine1 = QStringLiteral("ul. Polna 1");
    c.AddressLine2 = QStringLiteral("00-001 Warszawa");
    TInvoicePartyEntry seller = Repo.SellerFromCompany(c);
    EXPECT_EQ(seller.Kind, TInvoicePartyKind::ipkSeller);
    EXPECT_EQ(seller.Party.Name, Utf8("Krótka"));
    EXPECT_EQ(seller.Party.TaxIdType, TTaxIdType::tiNip);
    EXPECT_EQ(seller.Party.TaxId, QStringLiteral("5260250274"));
    EXPECT_EQ(seller.Party.TaxIdCountry, QStringLiteral("PL"));
    EXPECT_EQ(seller.Party.Address.CountryCode, QStringLiteral("PL"));
    EXPECT_EQ(seller.Party.Address.Line2, QStringLiteral("00-001 Warszawa"));
    EXPECT_FALSE(seller.Party.HasCorrespondenceAddress);
    EXPECT_TRUE(seller.Party.Contacts.isEmpty());

    c.Name = QStringLiteral("Pełna Nazwa sp. z o.o.");
    // One filled line is enough to turn the correspondence address on, and a phone number alone
    // creates a contact. Before this change both were absent rather than present and empty.
    c.CorrAddressLine1 = QStringLiteral("skr. poczt. 5");
    c.Phone = QStringLiteral("123456789");
    // With both names filled the full one wins over the short one.
    seller = Repo.SellerFromCompany(c);
    EXPECT_EQ(seller.Party.Name, Utf8("Pełna Nazwa sp. z o.o."));
    EXPECT_TRUE(seller.Party.HasCorrespondenceAddress);
    EXPECT_EQ(seller.Party.CorrespondenceAddress.Line1, QStringLiteral("skr. poczt. 5"));
    ASSERT_EQ(seller.Party.Contacts.size(), 1);
    EXPECT_EQ(seller.Party.Contacts[0].Phone, QStringLiteral("123456789"));
}

TEST_F(InvoiceStorageTest, DefaultBankAccountByCurrency)
{
    TInvoiceBankAccount account;
    EXPECT_FALSE(Repo.DefaultBankAccount(QString(), account)) << "no accounts yet";
    TTransferRepository transfers(&Db.Connection());
    const struct {
        const char* Number;
        const char* Currency;
    } accounts[] = {{"61109010140000071219812874", "PLN"}, {"10105000997603123456789123", "EUR"}};
    for (const auto& a : accounts) {
        TCompanyBankAccount c;
        NewCompanyAccount(c, Company);
        c.AccountNumber = QString::fromLatin1(a.Number);
        c.CurrencyCode = QString::fromLatin1(a.Currency);
        transfers.SaveAccount(c);
    }
    // The currency is trimmed and compared without regard to case, so " eur " finds the EUR
    // account. An empty currency gives the PLN account.
    ASSERT_TRUE(Repo.DefaultBankAccount(QStringLiteral(" eur "), account));
    EXPECT_EQ(account.Number, QStringLiteral("10105000997603123456789123"));
    EXPECT_FALSE(account.Factor);
    ASSERT_TRUE(Repo.DefaultBankAccount(QString(), account));
    EXPECT_EQ(account.Number, QStringLiteral("61109010140000071219812874"));
    // The variable still holds the PLN account from the call above. A failed search has to clear
    // it, so that a caller who ignores the result does not use the wrong account.
    EXPECT_FALSE(Repo.DefaultBankAccount(QStringLiteral("USD"), account));
    EXPECT_TRUE(account.Number.isEmpty());
}

TEST_F(InvoiceStorageTest, FooterTextsAreTrimmedAndLimited)
{
    EXPECT_EQ(Repo.FooterSettings().Text1, QString());
    TInvoiceFooterSettings s;
    // 3504 characters as given but 3500 after trimming: the limit applies to the trimmed text, and
    // 3500 itself is still allowed.
    s.Text1 = QStringLiteral("  ") + QString(3500, u'a') + QStringLiteral("  ");
    s.Text2 = QStringLiteral(" Dziękujemy ");
    Repo.SaveFooterSettings(s);
    EXPECT_EQ(Repo.FooterSettings().Text1, QString(3500, u'a'));
    EXPECT_EQ(Repo.FooterSettings().Text2, Utf8("Dziękujemy"));

    s.Text1 = QString(3501, u'b');
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SaveFooterSettings(s); }), Utf8("Pierwszy tekst stopki ma 3501 znaków - najwyżej 3500."));
    // The first text is emptied so that the second is the only one over the limit and its own
    // message appears.
    s.Text1.clear();
    s.Text2 = QString(3600, u'c');
    EXPECT_EQ(MessageOf<EInvoiceError>([&] { Repo.SaveFooterSettings(s); }), Utf8("Drugi tekst stopki ma 3600 znaków - najwyżej 3500."));
    EXPECT_EQ(Repo.FooterSettings().Text2, Utf8("Dziękujemy")) << "a refused save changes nothing";
    // Footers belong to their company.
    TInvoiceRepository other(&Db.Connection(), Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7680002466")));
    EXPECT_EQ(other.FooterSettings().Text2, QString());
}

TEST_F(InvoiceStorageTest, WorkingCopyInsertsFillTheDraftColumns)
{
    TDbConnection& C = Db.Connection();
    // The draft row has to exist first, as the working rows refer to it. Its id is read right
    // after the insert, before another insert on this connection can replace it.
    C.ExecSQL(QStringLiteral("INSERT INTO dokument_roboczy (typ_dokumentu, rozpoczeto, zmieniono) VALUES ('FAKTURA_SPRZEDAZY', "
                             "'2026-03-01 10:00:00.000', '2026-03-01 10:00:00.000')"));
    const int draft = static_cast<int>(C.LastInsertId());
    // From here on the repository maps document tables to their working twins, although the calls
    // below still name the plain tables.
    Repo.SetDraftId(draft);
    EXPECT_EQ(Repo.TableName(QStringLiteral("faktura_podmiot")), QStringLiteral("faktura_podmiot_rob"));
    int header = 0, party = 0;
    Repo.RunInTransaction([&] {
        // The callback fills only the columns listed by the caller; the draft id is added by the
        // repository. As a header has no parent, its id_nadrzedny_roboczy has to stay NULL.
        header = Repo.InsertRowReturningId(QStringLiteral("faktura"), {QStringLiteral("id_firma"), QStringLiteral("rodzaj_faktury")},
                                        [&](TDbQuery& Q) {
                                            Q.ParamByName(QStringLiteral("id_firma")).SetAsInteger(Company);
                                            Q.ParamByName(QStringLiteral("rodzaj_faktury")).SetAsString(QStringLiteral("VAT"));
                                        });
        party = Repo.InsertRowReturningId(QStringLiteral("faktura_podmiot"), {QStringLiteral("id_faktura"), QStringLiteral("rodzaj")},
                                       [&](TDbQuery& Q) {
                                           // The lambda captures header by reference and reads it
                                           // when the insert runs, so the header has to be
                                           // inserted first. The same goes for party in the
                                           // contact below.
                                           Q.ParamByName(QStringLiteral("id_faktura")).SetAsInteger(header);
                                           Q.ParamByName(QStringLiteral("rodzaj")).SetAsInteger(2);
                                       });
        Repo.InsertRow(QStringLiteral("faktura_podmiot_kontakt"),
                       {QStringLiteral("id_faktura_podmiot"), QStringLiteral("kolejnosc"), QStringLiteral("email")}, [&](TDbQuery& Q) {
                           Q.ParamByName(QStringLiteral("id_faktura_podmiot")).SetAsInteger(party);
                           Q.ParamByName(QStringLiteral("kolejnosc")).SetAsInteger(1);
                           Q.ParamByName(QStringLiteral("email")).SetAsString(QStringLiteral("a@b.pl"));
                       });
        Repo.InsertRow(QStringLiteral("faktura_wiersz"), {QStringLiteral("id_faktura"), QStringLiteral("nr_wiersza")}, [&](TDbQuery& Q) {
            Q.ParamByName(QStringLiteral("id_faktura")).SetAsInteger(header);
            Q.ParamByName(QStringLiteral("nr_wiersza")).SetAsInteger(1);
        });
    });
    EXPECT_GT(party, 0);
    EXPECT_EQ(ValueOf(C, QStringLiteral("SELECT COUNT(*) FROM faktura")), 0) << "nothing reached the document tables";
    EXPECT_EQ(ValueOf(C, QStringLiteral("SELECT COUNT(*) FROM faktura_rob WHERE id_dokument_roboczy = %1 AND "
                                        "id_nadrzedny_roboczy IS NULL")
                             .arg(draft)),
              1);
    // The parent column follows the real nesting: the party and the line point to the header,
    // while the contact points to the party and not to the header.
    EXPECT_EQ(ValueOf(C, QStringLiteral("SELECT id_nadrzedny_roboczy FROM faktura_podmiot_rob WHERE id_dokument_roboczy = %1").arg(draft)),
              header);
    EXPECT_EQ(ValueOf(C, QStringLiteral("SELECT id_nadrzedny_roboczy FROM faktura_podmiot_kontakt_rob")), party);
    EXPECT_EQ(ValueOf(C, QStringLiteral("SELECT id_nadrzedny_roboczy FROM faktura_wiersz_rob")), header);
    // Numbering ignores the working-copy mode: the series tables have no twins.
    TInvoiceSeries s = NewInvoiceSeries(Company, TInvoiceKind::ikVat, QStringLiteral("FV"), QString(), QStringLiteral("FV/{NR}/{RRRR}"),
                                        TNumberingPeriod::npYearly);
    Repo.SaveSeries(s);
    int n = 0;
    EXPECT_EQ(Repo.NextNumber(s, EncodeDate(2026, 3, 1), n), QStringLiteral("FV/1/2026"));
    // Deleting the draft removes every working row through the cascades.
    C.ExecSQL(QStringLiteral("DELETE FROM dokument_roboczy WHERE id = %1").arg(draft));
    // Only the draft row was deleted by hand, so a twin table left with rows here would mean that
    // its cascade is missing.
    for (const char* t : {"faktura_rob", "faktura_podmiot_rob", "faktura_podmiot_kontakt_rob", "faktura_wiersz_rob"})
        EXPECT_EQ(ValueOf(C, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(t)), 0) << t;
}

TEST_F(InvoiceStorageTest, TransactionRunnerJoinsAnOpenTransaction)
{
    TDbConnection& C = Db.Connection();
    C.StartTransaction();
    // With a transaction already open, RunInTransaction only runs the work inside it. The rollback
    // below therefore removes series A too, even though the inner call ended without an error.
    Repo.RunInTransaction([&] { SavedSeries(QStringLiteral("A"), QStringLiteral("A/{NR}"), TNumberingPeriod::npContinuous); });
    EXPECT_TRUE(C.InTransaction()) << "the inner runner neither commits nor ends the outer transaction";
    C.Rollback();
    EXPECT_TRUE(Repo.GetSeries(false).isEmpty());
    // Now no transaction is open, so the runner starts its own. On the exception it rolls back and
    // lets the exception go on to the caller.
    EXPECT_THROW(Repo.RunInTransaction([&] {
        SavedSeries(QStringLiteral("B"), QStringLiteral("B/{NR}"), TNumberingPeriod::npContinuous);
        throw EInvoiceError(QStringLiteral("przerwano"));
    }),
                 EInvoiceError);
    EXPECT_FALSE(C.InTransaction());
    EXPECT_TRUE(Repo.GetSeries(false).isEmpty()) << "its own transaction was rolled back";
}

TEST(InvoiceRepositoryReaders, ReadTypedColumnsAndNulls)
{
    TTestDatabase db;
    // One row with a column for each case: a null, a number as text with spaces, text that is no
    // number, a fraction, an integer and a date as text.
    TDbQuery q(db.Connection(), QStringLiteral("SELECT NULL AS n, ' 12.345 ' AS t, 'abc' AS x, 2.675 AS d, 7 AS i, "
                                               "'2026-03-02 10:00:00.000' AS dt"));
    q.Open();
    const TDbRow row(q);
    // A null is read as the empty value of the type asked for, with no error, so callers cannot
    // tell it from a stored zero or empty text.
    EXPECT_EQ(row.Text("n"), QString());
    EXPECT_EQ(row.Int("n"), 0);
    EXPECT_FALSE(row.Bool("n"));
    EXPECT_EQ(row.DateTime("n"), 0);
    EXPECT_EQ(TInvoiceRepository::ReadDouble(q, QStringLiteral("n")), 0);
    EXPECT_EQ(TInvoiceRepository::ReadDouble(q, QStringLiteral("t")), 12.345);
    // Text that is not a number gives 0 instead of an exception.
    EXPECT_EQ(TInvoiceRepository::ReadDouble(q, QStringLiteral("x")), 0);
    // Amounts are rounded to two places with halves going up: 12.345 gives 12.35.
    EXPECT_EQ(TInvoiceRepository::ReadCurrency(q, QStringLiteral("t")), Currency::FromString(QStringLiteral("12.35")));
    // As a binary fraction 2.675 is slightly below its decimal value, so simple rounding of the
    // double could give 2.67. The reader has to give 2.68.
    EXPECT_EQ(TInvoiceRepository::ReadCurrency(q, QStringLiteral("d")), Currency::FromString(QStringLiteral("2.68")));
    // A non-zero integer reads as true, not only 1.
    EXPECT_TRUE(row.Bool("i"));
    EXPECT_EQ(row.DateTime("dt"), EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
}
