/*
 * Tests the read side of the contractor repository and the creation of its schema. Most tests
 * insert rows with plain SQL through the fixture and then compare what the repository returns, so
 * a fault in the write code cannot hide one in the reads. They cover the scope of a company,
 * Polish sorting, the search by tax number, and the agreement between the read of the whole
 * register and the read of one contractor. Nearly all rows share one tax number, so the searches
 * have to choose among several candidates.
 */
#include "contractors/register/uContractorCheckHistory.h"
#include "db/uSessionUser.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uCompanyRepository.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ContractorRepositoryReadTest : public ::testing::Test {
protected:
    ContractorRepositoryReadTest() { RegisterContractorMigrations(); }

    // A contractor row written directly: the reads are tested apart from the writes.
    int Insert(int ACompanyId, const QString& AShortName, const QString& AMore = QString(), const QString& AValues = QString())
    {
        // AMore and AValues are pasted in as they are: each must begin with a comma, and both must
        // name the same number of items in the same order. The tax number is fixed, so every
        // inserted row has the same one.
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO kontrahent (id_firma, nazwa_skrocona, nazwa, "
                                                   "identyfikator_podatkowy") + AMore
                                        + QStringLiteral(") VALUES (:f, :s, :s, '1234563218'") + AValues + u')');
        // An id of 0 or less writes NULL, which makes a contractor that belongs to no company.
        if (ACompanyId > 0)
            q.ParamByName(QStringLiteral("f")).SetAsInteger(ACompanyId);
        else
            q.ParamByName(QStringLiteral("f")).SetNull(TFieldType::Integer);
        q.ParamByName(QStringLiteral("s")).SetAsString(AShortName);
        q.ExecSQL();
        // The key of the row just written; it must be read before anything else is inserted on
        // this connection.
        return static_cast<int>(Db.Connection().LastInsertId());
    }
    void AddAccount(int AContractorId, const QString& ANumber, int AOrder)
    {
        // Each arg fills the lowest-numbered marker left, so the order of the calls matters. The
        // number goes between quotes unescaped and must contain none itself. Every account added
        // this way is marked as the default.
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kontrahent_rachunek (id_kontrahent, kolejnosc, numer_rachunku, "
                                               "domyslny) VALUES (%1, %2, '%3', 1)")
                                    .arg(AContractorId)
                                    .arg(AOrder)
                                    .arg(ANumber));
    }

    TTestDatabase Db;
};

// Keeps the order of the list, so a comparison of names also checks the sorting.
QStringList ShortNames(const TContractorList& AList)
{
    QStringList r;
    for (const TContractor& c : AList)
        r << c.ShortName;
    return r;
}

TEST(ContractorSchemaTest, CreateSchemaTwiceRecordsEveryStepOnceAndGrowsTheTableInOrder)
{
    RegisterContractorMigrations();
    TTempDir dir;
    // A new file of its own instead of the fixture's database, because the test needs to see the
    // state before any schema exists.
    TDbConnection c(QStringLiteral("SQLite"));
    c.SetDatabase(dir.FilePath(QStringLiteral("fresh.db")));
    c.SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c.Open();
    TContractorRepository r(&c);
    EXPECT_FALSE(r.SchemaExists());
    r.CreateSchema();
    // The second call must find every step recorded and do nothing.
    r.CreateSchema();
    EXPECT_TRUE(r.SchemaExists());

    // One group for each schema version. A count of 2 would mean that the second CreateSchema
    // recorded a step again.
    TDbQuery v(c, QStringLiteral("SELECT wersja, COUNT(*) FROM wersja_bazy WHERE modul = 'Kontrahenci' GROUP BY wersja ORDER BY wersja"));
    QList<int> versions;
    for (v.Open(); !v.Eof(); v.Next()) {
        versions << v.Fields(0).AsInteger();
        EXPECT_EQ(v.Fields(1).AsInteger(), 1);
    }
    // A new migration step of this module has to be added to this list.
    EXPECT_EQ(versions, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    TCompanyRepository companies(&c);
    TCompany company;
    InitCompany(company, TCompanyKind::ckBusiness);
    company.ShortName = company.Name = QStringLiteral("Firma");
    company.Nip = QStringLiteral("5260250274");
    {
        // The scope lasts only to the end of the block, so the rest of the test runs without
        // system rights.
        TSystemSessionScope preparing; // the fixture's company, added as the program prepares a database
        companies.Save(company);
    }
    TContractorCheckHistory checks(&c, company.Id);
    checks.CreateSchema();
    checks.CreateSchema();
    // The same proof for the histories: two calls of CreateSchema, and each step of both modules
    // is recorded once.
    TDbQuery h(c, QStringLiteral("SELECT modul, wersja, COUNT(*) FROM wersja_bazy WHERE modul IN ('HistoriaKontrahentow', "
                                 "'SprawdzeniaVat') GROUP BY modul, wersja ORDER BY modul, wersja"));
    QStringList steps;
    for (h.Open(); !h.Eof(); h.Next())
        steps << QStringLiteral("%1 %2 x%3").arg(h.Fields(0).AsString()).arg(h.Fields(1).AsInteger()).arg(h.Fields(2).AsInteger());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("HistoriaKontrahentow 1 x1"), QStringLiteral("SprawdzeniaVat 1 x1"),
                                  QStringLiteral("SprawdzeniaVat 2 x1")}));

    // cid is the position of the column in the table. The last six names must stay in this order,
    // so a column added by a later step belongs after email_dokumenty and moves this window.
    TDbQuery cols(c, QStringLiteral("SELECT name FROM pragma_table_info('kontrahent') ORDER BY cid"));
    QStringList names;
    for (cols.Open(); !cols.Eof(); cols.Next())
        names << cols.Fields(0).AsString();
    EXPECT_EQ(names.mid(names.size() - 6), (QStringList{QStringLiteral("id_firma"), QStringLiteral("regon"),
                                                         QStringLiteral("podmiot_powiazany"), QStringLiteral("vies_aktywny"),
                                                         QStringLiteral("data_vies"), QStringLiteral("email_dokumenty")}));
}

TEST(ContractorSchemaTest, RefusesAnotherProviderAndACompanyBelowOne)
{
    EXPECT_FALSE(TContractorRepository::IsSupportedProvider(QStringLiteral("PostgreSQL")));
    // The provider's name is compared without regard to case.
    EXPECT_TRUE(TContractorRepository::IsSupportedProvider(QStringLiteral("sql server")));
    EXPECT_THROW(TContractorRepository(nullptr), EArgumentNilException);
    TTestDatabase db;
    try {
        // Company 0 is refused here, while the constructor without a company is valid and reads
        // the contractors of no company. FAIL catches a constructor that accepts the 0 silently.
        TContractorRepository r(&db.Connection(), 0);
        FAIL();
    } catch (const EContractorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Wybierz firmę - kontrahenci należą do firmy."));
    }
}

TEST(ContractorSchemaTest, PolishOrderIgnoresCase)
{
    // Ć is a letter of its own after C. If the accent were ignored, "Ćma" would come before
    // "Cyna", since m precedes y.
    EXPECT_LT(ComparePolishText(QStringLiteral("Cyna"), QStringLiteral("Ćma")), 0);
    EXPECT_LT(ComparePolishText(QStringLiteral("Lis"), QStringLiteral("łoś")), 0);
    // A comparison by character code would put ł after every plain Latin letter, and so after M.
    EXPECT_LT(ComparePolishText(QStringLiteral("łoś"), QStringLiteral("Mama")), 0);
    EXPECT_EQ(ComparePolishText(QStringLiteral("ŁOŚ"), QStringLiteral("łoś")), 0);
}

TEST_F(ContractorRepositoryReadTest, EachRepositorySeesOnlyItsScope)
{
    const int a = Db.AddCompany(QStringLiteral("A"), QStringLiteral("5260250274"));
    const int b = Db.AddCompany(QStringLiteral("B"), QStringLiteral("1234563218"));
    const int ofA = Insert(a, QStringLiteral("Kontrahent A"));
    const int ofB = Insert(b, QStringLiteral("Kontrahent B"));
    const int none = Insert(0, QStringLiteral("Bez firmy"));
    AddAccount(ofB, QStringLiteral("61109010140000071219812874"), 0);

    // ra is bound to company A; nobody has no company and sees only rows whose company is NULL.
    TContractorRepository ra(&Db.Connection(), a), nobody(&Db.Connection());
    EXPECT_EQ(ShortNames(ra.GetContractors(false)), QStringList{QStringLiteral("Kontrahent A")});
    EXPECT_EQ(ShortNames(nobody.GetContractors(false)), QStringList{QStringLiteral("Bez firmy")});
    TContractor c;
    // An existing id is not enough: a contractor of another company is reported as not found, and
    // so is one without a company below.
    EXPECT_FALSE(ra.FindById(ofB, c));
    EXPECT_EQ(c.Id, 0);
    EXPECT_FALSE(ra.FindById(none, c));
    EXPECT_TRUE(ra.FindById(ofA, c));
    // The accounts are held to the same scope. Company A gets an empty list for B's contractor,
    // although the account exists and B's own repository finds it.
    EXPECT_TRUE(ra.GetBankAccounts(ofB).isEmpty());
    EXPECT_EQ(TContractorRepository(&Db.Connection(), b).GetBankAccounts(ofB).size(), 1);
    EXPECT_EQ(ra.ContractorCount(), 1);
    EXPECT_TRUE(nobody.ChangeStamp().startsWith(QStringLiteral("0|")));
    EXPECT_EQ(nobody.ChangeStamp().count(u'|'), 8); // seven parts and the history's highest id
}

TEST_F(ContractorRepositoryReadTest, GetContractorsSortsPolishAndFillsParentsAccountsAndLinks)
{
    const int f = Db.AddCompany();
    // Inserted out of order and in mixed case, so neither the order of insertion nor a plain
    // character sort gives the expected list.
    for (const char* name : {"Zeta", "łoś", "Lis", "Ćma", "Cyna", "ala"})
        Insert(f, QString::fromUtf8(name));
    // Inactive, so it must be missing from the active list and still be filled in as the parent
    // and the link of the branch.
    const int parent = Insert(f, QStringLiteral("Nadrzędny"), QStringLiteral(", aktywny"), QStringLiteral(", 0"));
    // Role 8 is the stored code of crJstUnit, which is checked below.
    const int child = Insert(f, QStringLiteral("Oddział"), QStringLiteral(", id_kontrahent_nadrzedny, rola_podmiotu"),
                             QStringLiteral(", %1, 8").arg(parent));
    // Written in reverse: account 11 has the lower position, 0, and must be read first although it
    // was inserted last.
    AddAccount(child, QStringLiteral("22"), 1);
    AddAccount(child, QStringLiteral("11"), 0);
    // A link is kept apart from the parent relation; here both point to the same contractor and
    // each must be filled.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kontrahent_powiazanie (id_kontrahent, id_kontrahent_powiazany, rola) "
                                           "VALUES (%1, %2, 2)")
                                .arg(child)
                                .arg(parent));

    TContractorRepository r(&Db.Connection(), f);
    // Seven of the eight contractors, all but the inactive parent. Index 5 used below is the
    // branch "Oddział".
    const TContractorList active = r.GetContractors(true);
    EXPECT_EQ(ShortNames(active), (QStringList{QStringLiteral("ala"), QStringLiteral("Cyna"), QStringLiteral("Ćma"),
                                               QStringLiteral("Lis"), QStringLiteral("łoś"), QStringLiteral("Oddział"),
                                               QStringLiteral("Zeta")}));
    const TContractor& c = active.at(5);
    EXPECT_EQ(c.Parent.ShortName, QStringLiteral("Nadrzędny")); // inactive, yet the parent of an active one
    EXPECT_EQ(c.Relation, TContractorRelation::crJstUnit);
    ASSERT_EQ(c.BankAccounts.size(), 2);
    EXPECT_EQ(c.BankAccounts.at(0).AccountNumber, QStringLiteral("11"));
    ASSERT_EQ(c.Links.size(), 1);
    EXPECT_EQ(c.Links.at(0).Related.ShortName, QStringLiteral("Nadrzędny"));
    EXPECT_EQ(r.GetContractors(false).size(), 8);
    EXPECT_EQ(ShortNames(r.GetChildren(parent)), QStringList{QStringLiteral("Oddział")});

    TContractor viaId;
    // The read of one contractor must fill parent, accounts and links just as the list does.
    ASSERT_TRUE(r.FindById(child, viaId));
    EXPECT_EQ(viaId.Parent.Id, parent);
    EXPECT_EQ(viaId.BankAccounts.size(), 2);
    EXPECT_EQ(viaId.Links.size(), 1);
}

// Four rows share the number: an inactive one inserted first, two active main contractors and an
// active branch. The earlier of the two active main ones is expected.
TEST_F(ContractorRepositoryReadTest, FindByTaxIdPrefersTheActiveMainContractor)
{
    const int f = Db.AddCompany();
    const int inactive = Insert(f, QStringLiteral("Stary"), QStringLiteral(", aktywny"), QStringLiteral(", 0"));
    const int first = Insert(f, QStringLiteral("Pierwszy"));
    Insert(f, QStringLiteral("Drugi"));
    Insert(f, QStringLiteral("Oddział"), QStringLiteral(", id_kontrahent_nadrzedny, rola_podmiotu"),
           QStringLiteral(", %1, 2").arg(first));
    TContractorRepository r(&Db.Connection(), f);
    TContractor c;
    // The number is given with a country prefix, a blank and dashes, but stored as bare digits, so
    // the search has to normalise it.
    ASSERT_TRUE(r.FindByTaxId(TTaxIdType::tiNip, QString(), QStringLiteral("PL 123-456-32-18"), c));
    EXPECT_EQ(c.Id, first);
    EXPECT_FALSE(r.FindByTaxId(TTaxIdType::tiNip, QString(), QStringLiteral("  "), c));
    EXPECT_FALSE(r.FindByTaxId(TTaxIdType::tiNip, QString(), QStringLiteral("5260250274"), c));
    // The last argument is the contractor left out of the search. The number still exists, because
    // other rows carry it too.
    EXPECT_TRUE(r.TaxIdExists(TTaxIdType::tiNip, QString(), QStringLiteral("1234563218"), inactive));
    // The rows belong to a company, so a repository without one must not see their number.
    EXPECT_FALSE(TContractorRepository(&Db.Connection()).TaxIdExists(TTaxIdType::tiNip, QString(),
                                                                     QStringLiteral("1234563218"), 0));
}

TEST_F(ContractorRepositoryReadTest, RegistryTargetIsTheContractorOfFindByTaxIdWithItsAccountsInOneRead)
{
    const int f = Db.AddCompany();
    const int inactive = Insert(f, QStringLiteral("Stary"), QStringLiteral(", aktywny"), QStringLiteral(", 0"));
    // The inactive contractor gets an account as well, so choosing it by mistake would also show
    // in the list of accounts.
    AddAccount(inactive, QStringLiteral("11111111111111111111111111"), 0);
    // An active branch before the main contractors: a branch is never the one found.
    Insert(f, QStringLiteral("Oddział"), QStringLiteral(", id_kontrahent_nadrzedny, rola_podmiotu"), QStringLiteral(", %1, 2").arg(inactive));
    const int first = Insert(f, QStringLiteral("Pierwszy"));
    // Positions 2 and 1, the reverse of insertion, so the account of threes is expected before
    // that of twos.
    AddAccount(first, QStringLiteral("22222222222222222222222222"), 2);
    AddAccount(first, QStringLiteral("33333333333333333333333333"), 1);
    Insert(f, QStringLiteral("Drugi"));
    // The country is stored in lower case and searched for as DE. The same number under FR must
    // find nothing, so the country takes part in the match.
    const int eu = Insert(f, QStringLiteral("Niemiec"), QStringLiteral(", rodzaj_identyfikatora, kraj_identyfikatora"),
                          QStringLiteral(", %1, 'de'").arg(TaxIdTypeToDb(TTaxIdType::tiEuVat)));
    // Another company holds the same number with an account of its own, which must not appear in
    // the results of the first.
    const int other = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    AddAccount(Insert(other, QStringLiteral("Obcy")), QStringLiteral("44444444444444444444444444"), 0);

    TContractorRepository r(&Db.Connection(), f);
    // Want is the expected contractor's id, and 0 means that none is found.
    const struct {
        TTaxIdType Type;
        const char* Country;
        const char* TaxId;
        int Want;
        QStringList Accounts;
    } cases[] = {
        {TTaxIdType::tiNip, "", "PL 123-456-32-18", first, {"33333333333333333333333333", "22222222222222222222222222"}},
        {TTaxIdType::tiEuVat, "DE", "1234563218", eu, {}},
        {TTaxIdType::tiEuVat, "FR", "1234563218", 0, {}},
        {TTaxIdType::tiNip, "", "  ", 0, {}},
        {TTaxIdType::tiNip, "", "5260250274", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TaxId);
        TContractor target, found;
        // FindRegistryTarget and FindByTaxId are two separate reads. For every case they must
        // agree on success, on the contractor and on its accounts, in the same order.
        EXPECT_EQ(r.FindRegistryTarget(c.Type, QString::fromUtf8(c.Country), QString::fromUtf8(c.TaxId), target), c.Want != 0);
        EXPECT_EQ(r.FindByTaxId(c.Type, QString::fromUtf8(c.Country), QString::fromUtf8(c.TaxId), found), c.Want != 0);
        // A failed search must leave the id at 0, because Want is 0 in those cases.
        EXPECT_EQ(target.Id, c.Want);
        QStringList accounts;
        for (const TContractorBankAccount& a : target.BankAccounts)
            accounts << a.AccountNumber;
        EXPECT_EQ(accounts, c.Accounts);
        EXPECT_EQ(target.BankAccounts.size(), found.BankAccounts.size());
        // The sizes are compared above without stopping the test, so the shorter list limits the
        // loop and no index runs past the end.
        for (qsizetype i = 0; i < std::min(target.BankAccounts.size(), found.BankAccounts.size()); ++i)
            EXPECT_EQ(target.BankAccounts[i].Id, found.BankAccounts[i].Id);
        EXPECT_EQ(target.ShortName, found.ShortName);
        EXPECT_EQ(target.TaxIdCountry, found.TaxIdCountry);
    }
    // The same read in a company of its own and in no company.
    TContractor target;
    // The other company finds its own contractor under the same number, with only its one account.
    ASSERT_TRUE(TContractorRepository(&Db.Connection(), other).FindRegistryTarget(TTaxIdType::tiNip, QString(), QStringLiteral("1234563218"), target));
    EXPECT_EQ(target.ShortName, "Obcy");
    EXPECT_EQ(target.BankAccounts.size(), 1);
    EXPECT_FALSE(TContractorRepository(&Db.Connection()).FindRegistryTarget(TTaxIdType::tiNip, QString(), QStringLiteral("1234563218"), target));
}

namespace {

// Qt treats a null QString and an empty one as equal, so a direct comparison would miss a NULL
// read as an empty text. The marker and the quotes make the two differ.
QString Shown(const QString& AText) { return AText.isNull() ? QStringLiteral("<null>") : u'"' + AText + u'"'; }
// Seventeen significant digits are enough to tell any two different doubles apart, so even the
// smallest difference in a date shows.
QString Shown(double AValue) { return QString::number(AValue, 'g', 17); }

QStringList Shown(const TContractorAddress& A) { return {Shown(A.CountryCode), Shown(A.Line1), Shown(A.Line2), Shown(A.Gln)}; }

QStringList Shown(const TContractorParent& P)
{
    return QStringList{QString::number(P.Id), Shown(P.ShortName), Shown(P.Name), QString::number(int(P.TaxIdType)),
                       Shown(P.TaxIdCountry), Shown(P.TaxId)}
        + Shown(P.Address);
}

// Every field the reads fill, NULL texts told from empty ones.
QStringList Shown(const TContractor& C)
{
    QStringList r{QString::number(C.Id), Shown(C.ShortName), Shown(C.Name), QString::number(int(C.TaxIdType)), Shown(C.TaxIdCountry),
                  Shown(C.TaxId), Shown(C.Eori)};
    r += Shown(C.Address);
    r << QString::number(C.HasCorrespondenceAddress);
    r += Shown(C.CorrespondenceAddress);
    r << Shown(C.Email) << Shown(C.Phone) << Shown(C.CustomerNo);
    r += Shown(C.Parent);
    r << QString::number(int(C.Relation)) << QString::number(int(C.PaymentMethod)) << QString::number(C.PaymentDays)
      << QString::number(int(C.VatStatus)) << Shown(C.VatStatusDate) << Shown(C.VatRequestId) << QString::number(int(C.Source))
      << QString::number(C.IsActive) << Shown(C.Notes) << Shown(C.CreatedAt) << Shown(C.ModifiedAt) << Shown(C.Regon)
      << QString::number(C.RelatedParty) << QString::number(C.ViesActive) << Shown(C.ViesDate) << Shown(C.DocumentEmail);
    // The leading word marks where each account starts, and another does so for links, so values
    // of one list cannot pass for those of the other.
    for (const TContractorBankAccount& a : C.BankAccounts)
        r << QStringLiteral("rachunek") << QString::number(a.Id) << Shown(a.AccountNumber) << Shown(a.Currency) << Shown(a.Swift)
          << Shown(a.BankName) << Shown(a.Description) << QString::number(a.IsDefault) << QString::number(int(a.WhiteListStatus))
          << Shown(a.WhiteListDate) << Shown(a.WhiteListRequestId);
    for (const TContractorLink& l : C.Links) {
        r << QStringLiteral("powiązanie") << QString::number(l.Id) << QString::number(int(l.Role)) << Shown(l.OtherRoleDescription)
          << QString::number(l.HasShare) << Shown(l.Share);
        r += Shown(l.Related);
    }
    return r;
}

} // namespace

// The whole register and the single contractor are read in two ways that must give the same
// result. Each contractor is turned into a list of texts by Shown and the lists are compared, so a
// field filled by only one of the reads fails the test. A new field of the contractor is covered
// only once Shown includes it.
TEST_F(ContractorRepositoryReadTest, TheWholeRegisterReadsEveryFieldAsASingleContractorDoes)
{
    const int f = Db.AddCompany();
    const int other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("1234563218"));
    // Bare rows (NULLs and defaults), full rows with Polish letters, empty texts, dates (one padded, one empty),
    // a number kept in a text column, parents, accounts and links with and without a share.
    const int bare = Insert(f, QStringLiteral("Bez danych"));
    // These columns and the values of the next insert are matched by position; a column added here
    // needs its value at the same place there.
    const QString full = QStringLiteral(
        ", nazwa, rodzaj_identyfikatora, kraj_identyfikatora, eori, kod_kraju, adres_linia1, adres_linia2, gln, ma_adres_koresp, "
        "koresp_kod_kraju, koresp_adres_linia1, koresp_adres_linia2, koresp_gln, email, telefon, numer_klienta, rola_podmiotu, "
        "forma_platnosci, termin_platnosci_dni, status_vat, data_statusu_vat, numer_zapytania_vat, zrodlo, aktywny, uwagi, "
        "data_utworzenia, data_modyfikacji, regon, podmiot_powiazany, vies_aktywny, data_vies, email_dokumenty");
    const int rich = Insert(f, QStringLiteral("Żółty Ług"), full,
                            QStringLiteral(", 'Żółty Ług sp. z o.o.', 1, 'PL', 'PL123', 'PL', 'ul. Źródlana 5', '00-950 Łódź', "
                                           "'5901234123457', 1, 'DE', 'Straße 1', '10115 Berlin', '', 'biuro@zolty.pl', 604123456, "
                                           "'K/1', 0, 2, 14, 1, ' 2024-01-02 ', 'R-1', 1, 1, 'Uwagi\nw dwóch wierszach', "
                                           "'2024-01-02 10:11:12.345', '', '123456785', 1, 1, '2024-02-03', ''"));
    // A branch whose parent is the full row, so the parent's address and tax data are compared
    // too.
    const int child = Insert(f, QStringLiteral("Oddział"), QStringLiteral(", id_kontrahent_nadrzedny, rola_podmiotu"),
                             QStringLiteral(", %1, 8").arg(rich));
    const int inactive = Insert(f, QStringLiteral("Dawny"), QStringLiteral(", aktywny"), QStringLiteral(", 0"));
    Insert(other, QStringLiteral("Obcy"));
    AddAccount(rich, QStringLiteral("61109010140000071219812874"), 2);
    AddAccount(rich, QStringLiteral("11"), 0);
    AddAccount(child, QStringLiteral("22"), 0);
    // Only account 11 gets the extra values. The other accounts keep their defaults, so both kinds
    // are read in the same pass.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE kontrahent_rachunek SET waluta = 'EUR', swift = 'BIGBPLPW', nazwa_banku = 'Bank Łąka', "
                                           "opis = '', status_bialej_listy = 1, data_bialej_listy = '2024-03-04 05:06:07', "
                                           "numer_zapytania_bialej_listy = 'Z-1' WHERE numer_rachunku = '11'"));
    // Three links: branch to full row with a share of 12.5 and no description, branch to bare row
    // with a description and no share, and full row back to branch with an empty description. The
    // last one makes two contractors point at each other.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO kontrahent_powiazanie (id_kontrahent, id_kontrahent_powiazany, rola, opis_roli, "
                                           "udzial) VALUES (%1, %2, 4, NULL, 12.5), (%1, %3, 0, 'wspólnik cichy', NULL), (%2, %1, 0, '', NULL)")
                                .arg(child)
                                .arg(rich)
                                .arg(bare));

    TContractorRepository r(&Db.Connection(), f);
    const TContractorList all = r.GetContractors(false);
    // The bare, the full, the branch and the inactive row; the contractor of the other company
    // must be missing.
    ASSERT_EQ(all.size(), 4);
    for (const TContractor& c : all) {
        TContractor one;
        ASSERT_TRUE(r.FindById(c.Id, one));
        EXPECT_EQ(Shown(c), Shown(one)) << c.ShortName.toStdString();
    }
    // Meant only for ids known to be in the list, because the result of the search is dereferenced
    // without a test for the end. It returns a copy.
    const auto byId = [&](int AId) {
        return *std::find_if(all.begin(), all.end(), [AId](const TContractor& c) { return c.Id == AId; });
    };
    // The phone was written as a number, without quotes, and must still come back as text.
    EXPECT_EQ(byId(rich).Phone, QStringLiteral("604123456"));
    // The stored date has a blank on each side, which the read must ignore.
    EXPECT_EQ(byId(rich).VatStatusDate, EncodeDate(2024, 1, 2));
    // An empty text in a date column reads as 0, the value for no date, and does not fail.
    EXPECT_EQ(byId(rich).ModifiedAt, 0);
    // An empty text stays empty but not null, while the NULL e-mail of the bare row further down
    // stays null.
    EXPECT_TRUE(byId(rich).CorrespondenceAddress.Gln.isEmpty());
    EXPECT_FALSE(byId(rich).CorrespondenceAddress.Gln.isNull());
    EXPECT_TRUE(byId(bare).Email.isNull());
    ASSERT_EQ(byId(child).Links.size(), 2);
    EXPECT_EQ(byId(child).Links.at(0).Share, 12.5);
    // A NULL share is told by HasShare and not by a value of 0, which could be a real share.
    EXPECT_FALSE(byId(child).Links.at(1).HasShare);
    // Account 11 has position 0 and therefore comes first, although it was added second.
    EXPECT_EQ(byId(rich).BankAccounts.at(0).WhiteListRequestId, QStringLiteral("Z-1"));
    const TContractorList active = r.GetContractors(true);
    EXPECT_EQ(active.size(), 3);
    // The size of 3 alone would not show which contractor was left out; it must be the inactive
    // one.
    EXPECT_TRUE(std::none_of(active.begin(), active.end(), [&](const TContractor& c) { return c.Id == inactive; }));
}

// A status of 9 matches no value of the enumeration, and the read must raise instead of passing it
// on. One such row fails the read of the whole list too, not just that of its own contractor.
TEST_F(ContractorRepositoryReadTest, AStoredCodeOutsideItsEnumerationFailsTheRead)
{
    const int f = Db.AddCompany();
    const int id = Insert(f, QStringLiteral("Zły"), QStringLiteral(", status_vat"), QStringLiteral(", 9"));
    TContractorRepository r(&Db.Connection(), f);
    TContractor c;
    EXPECT_THROW(r.FindById(id, c), Exception);
    EXPECT_THROW(r.GetContractors(false), Exception);
}

} // namespace
