/*
 * Stores a company's contractors with their bank accounts and their links to other contractors,
 * for SQLite and SQL Server. The file also registers the migrations that build these tables.
 * Single reads go through a cache of prepared statements kept per repository, while the whole
 * register is read in one pass and joined in memory. A write checks the user's right and the
 * company first, then normalizes and validates, and finally changes the rows and the change
 * history in one transaction. Writes that alter the VIES data also lead to a new reading of the
 * program-wide set of active NIPs.
 */
#include "contractors/register/uContractorRepository.h"
#include "contractors/register/uContractorChangeHistory.h"
#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/uContractorValidation.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "platform/data/DbErrors.h"
#include "platform/data/DbQuery.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"

#include <QCollator>
#include <QHash>
#include <algorithm>

namespace {

// The order of these columns is a contract with ReadContractorInto, which reads them by position 0
// to 36. A new column goes at the end; one put in the middle would shift the fields after it
// without any error. The text stops after WHERE, so each user adds its own condition.
const QString kContractorSelect = QStringLiteral(
    "SELECT id, id_firma, nazwa_skrocona, nazwa, rodzaj_identyfikatora, kraj_identyfikatora, identyfikator_podatkowy, "
    "eori, kod_kraju, adres_linia1, adres_linia2, gln, ma_adres_koresp, koresp_kod_kraju, koresp_adres_linia1, "
    "koresp_adres_linia2, koresp_gln, email, telefon, numer_klienta, id_kontrahent_nadrzedny, rola_podmiotu, "
    "forma_platnosci, termin_platnosci_dni, status_vat, data_statusu_vat, numer_zapytania_vat, zrodlo, aktywny, uwagi, "
    "data_utworzenia, data_modyfikacji, regon, podmiot_powiazany, vies_aktywny, data_vies, email_dokumenty "
    "FROM kontrahent WHERE ");

// Twelve columns, read by ReadBankAccountAt at offsets 0 to 11 from the place where the account
// starts. The owner, id_kontrahent, stands at offset 1, which GetContractors uses to group the
// rows.
const QString kAccountSelect = QStringLiteral(
    "SELECT id, id_kontrahent, kolejnosc, numer_rachunku, waluta, swift, nazwa_banku, opis, domyslny, "
    "status_bialej_listy, data_bialej_listy, numer_zapytania_bialej_listy FROM kontrahent_rachunek WHERE ");

// A link is read together with the data of the contractor it points to, so showing it needs no
// second query. The k columns are the related contractor's, not the owner's; the owner is
// p.id_kontrahent in column 1.
const QString kLinkSelect = QStringLiteral(
    "SELECT p.id, p.id_kontrahent, p.id_kontrahent_powiazany, p.rola, p.opis_roli, p.udzial, k.nazwa_skrocona, "
    "k.nazwa, k.rodzaj_identyfikatora, k.kraj_identyfikatora, k.identyfikator_podatkowy, k.kod_kraju, "
    "k.adres_linia1, k.adres_linia2, k.gln FROM kontrahent_powiazanie p "
    "JOIN kontrahent k ON k.id = p.id_kontrahent_powiazany WHERE ");

QString ProviderMessage(const QString& AProvider)
{
    return Format(QStringLiteral("Kontrahenci są obsługiwani w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

// The reads go by column position in the SELECTs above: a lookup by name for every field of every row
// cost more than the rest of reading a large register.
QString S(const TDbQuery& Q, int AIndex) { return Q.Fields(AIndex).AsString(); }
// These one-letter readers exist twice, for TDbQuery and for TSQLiteRows, with the same names and
// results. The row templates below call them without knowing which source they read, so a new
// reader must be added for both.
int I(const TDbQuery& Q, int AIndex) { return Q.Fields(AIndex).AsInteger(); }
// A missing date becomes 0, the value that the rest of the file uses for "no date", as in the test
// of CreatedAt in Save.
TDateTime D(const TDbQuery& Q, int AIndex)
{
    const TDbField& f = Q.Fields(AIndex);
    return f.IsNull() ? TDateTime(0) : f.AsDateTime();
}
bool B(const TDbQuery& Q, int AIndex) { return Q.Fields(AIndex).AsInteger() != 0; }
bool N(const TDbQuery& Q, int AIndex) { return Q.Fields(AIndex).IsNull(); }
double F(const TDbQuery& Q, int AIndex) { return Q.Fields(AIndex).AsFloat(); }

// The same read straight from SQLite's statement, for the whole register at once.
QString S(const TSQLiteRows& Q, int AIndex) { return Q.AsString(AIndex); }
int I(const TSQLiteRows& Q, int AIndex) { return Q.AsInteger(AIndex); }
TDateTime D(const TSQLiteRows& Q, int AIndex) { return Q.AsDateTime(AIndex); }
bool B(const TSQLiteRows& Q, int AIndex) { return Q.AsInteger(AIndex) != 0; }
bool N(const TSQLiteRows& Q, int AIndex) { return Q.IsNull(AIndex); }
double F(const TSQLiteRows& Q, int AIndex) { return Q.AsFloat(AIndex); }

// Fills a row already in its place: a large register is not moved once more after reading.
template <class TRow>
void ReadContractorInto(const TRow& Q, TContractor& c)
{
    c.Id = I(Q, 0);
    c.ShortName = S(Q, 2);
    c.Name = S(Q, 3);
    c.TaxIdType = TaxIdTypeFromDb(I(Q, 4));
    c.TaxIdCountry = S(Q, 5);
    c.TaxId = S(Q, 6);
    c.Eori = S(Q, 7);
    c.Address.CountryCode = S(Q, 8);
    c.Address.Line1 = S(Q, 9);
    c.Address.Line2 = S(Q, 10);
    c.Address.Gln = S(Q, 11);
    c.HasCorrespondenceAddress = B(Q, 12);
    c.CorrespondenceAddress.CountryCode = S(Q, 13);
    c.CorrespondenceAddress.Line1 = S(Q, 14);
    c.CorrespondenceAddress.Line2 = S(Q, 15);
    c.CorrespondenceAddress.Gln = S(Q, 16);
    c.Email = S(Q, 17);
    c.Phone = S(Q, 18);
    c.CustomerNo = S(Q, 19);
    // The row holds no more than the parent's id. LoadParent or GetContractors later replaces it
    // with the parent's data, or clears it when the parent is not found within the same company
    // scope.
    c.Parent.Id = I(Q, 20);
    c.Relation = RelationFromDb(I(Q, 21));
    c.PaymentMethod = PaymentMethodFromDb(I(Q, 22));
    c.PaymentDays = I(Q, 23);
    c.VatStatus = VatStatusFromDb(I(Q, 24));
    c.VatStatusDate = D(Q, 25);
    c.VatRequestId = S(Q, 26);
    c.Source = ContractorSourceFromDb(I(Q, 27));
    c.IsActive = B(Q, 28);
    c.Notes = S(Q, 29);
    c.CreatedAt = D(Q, 30);
    c.ModifiedAt = D(Q, 31);
    c.Regon = S(Q, 32);
    c.RelatedParty = B(Q, 33);
    c.ViesActive = B(Q, 34);
    c.ViesDate = D(Q, 35);
    c.DocumentEmail = S(Q, 36);
}

TContractor ReadContractor(const TDbQuery& Q)
{
    TContractor c;
    ReadContractorInto(Q, c);
    return c;
}

// The position of id_kontrahent in kAccountSelect. GetContractors compares it from row to row to
// see where one contractor's accounts end and the next one's begin.
constexpr int kAccountOwnerColumn = 1;

// The account's columns from AAt on: a joined row carries them after the contractor's.
template <class TRow>
TContractorBankAccount ReadBankAccountAt(const TRow& Q, int AAt)
{
    TContractorBankAccount a;
    a.Id = I(Q, AAt);
    a.AccountNumber = S(Q, AAt + 3);
    a.Currency = S(Q, AAt + 4);
    a.Swift = S(Q, AAt + 5);
    a.BankName = S(Q, AAt + 6);
    a.Description = S(Q, AAt + 7);
    a.IsDefault = B(Q, AAt + 8);
    a.WhiteListStatus = WhiteListStatusFromDb(I(Q, AAt + 9));
    a.WhiteListDate = D(Q, AAt + 10);
    a.WhiteListRequestId = S(Q, AAt + 11);
    return a;
}

TContractorBankAccount ReadBankAccount(const TDbQuery& Q) { return ReadBankAccountAt(Q, 0); }

// The columns of a "SELECT a, b FROM t WHERE " text, each with the alias before it.
QString ContractorSelectColumns(const QString& ASelect, const QString& AAlias)
{
    // Takes the text between "SELECT " (7 characters) and " FROM " and cuts it at each ", ". With
    // the alias r, "SELECT id, opis FROM t WHERE " gives "r.id, r.opis". It works for plain column
    // names alone: an expression with a comma inside, or a column that already has an alias, would
    // come out broken.
    const qsizetype from = ASelect.indexOf(QLatin1String("SELECT ")) + 7;
    QStringList columns = ASelect.mid(from, ASelect.indexOf(QLatin1String(" FROM ")) - from).split(QStringLiteral(", "));
    for (QString& c : columns)
        c.prepend(AAlias + u'.');
    return columns.join(QStringLiteral(", "));
}

// kContractorSelect gives 37 columns, numbered 0 to 36, so the joined account starts at 37, its
// owner is at 38 and its number at 40. Adding a column to kContractorSelect means raising this
// value by one, or FindRegistryTarget reads the accounts shifted.
constexpr int kRegistryTargetAccountColumn = 37; // the first account column after the contractor's

// The position of p.id_kontrahent in kLinkSelect, used to group link rows by owner in
// GetContractors.
constexpr int kLinkOwnerColumn = 1;

template <class TRow>
TContractorLink ReadLink(const TRow& Q)
{
    TContractorLink l;
    l.Id = I(Q, 0);
    l.Role = PartyRoleFromDb(I(Q, 3));
    l.OtherRoleDescription = S(Q, 4);
    // A NULL share means that none was given, which differs from a share of 0%. HasShare keeps
    // that difference, and SaveLink writes NULL back when it is false.
    l.HasShare = !N(Q, 5);
    l.Share = l.HasShare ? F(Q, 5) : 0;
    l.Related.Id = I(Q, 2);
    l.Related.ShortName = S(Q, 6);
    l.Related.Name = S(Q, 7);
    l.Related.TaxIdType = TaxIdTypeFromDb(I(Q, 8));
    l.Related.TaxIdCountry = S(Q, 9);
    l.Related.TaxId = S(Q, 10);
    l.Related.Address.CountryCode = S(Q, 11);
    l.Related.Address.Line1 = S(Q, 12);
    l.Related.Address.Line2 = S(Q, 13);
    l.Related.Address.Gln = S(Q, 14);
    return NormalizeLink(l);
}

// Runs the key through NormalizeContractor, the same step that Save applies before storing. The
// look-ups therefore compare with the form that is in the table, whatever form the caller typed.
// An empty result in ANormTaxId means there is nothing to look for, and the callers then answer
// "not found" without a query.
void NormalizeTaxIdKey(TTaxIdType AType, const QString& ACountry, const QString& ATaxId, QString& ANormCountry,
                       QString& ANormTaxId)
{
    TContractor c;
    c.TaxIdType = AType;
    c.TaxIdCountry = ACountry;
    c.TaxId = ATaxId;
    const TContractor n = NormalizeContractor(c);
    ANormCountry = n.TaxIdCountry;
    ANormTaxId = n.TaxId;
}

// SQL Server takes "ALTER TABLE t ADD x" and rejects the word COLUMN there, so the word is added
// for SQLite only.
QString ColumnWord(TDbConnection& C) { return IsSqlServer(C) ? QString() : QStringLiteral("COLUMN "); }

void AddContractorColumn(TDbConnection& C, const QString& ADefinition)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE kontrahent ADD ") + ColumnWord(C) + ADefinition);
}

// Creates the tables as they stood in version 1. Columns such as id_firma, regon or
// email_dokumenty are missing here on purpose: later versions add them with ALTER TABLE, and
// naming them here as well would make those steps fail on a new database. Each table is skipped
// with its indexes when it already exists.
void CreateContractorTablesV1(TDbConnection& C)
{
    if (!TContractorRepository::IsSupportedProvider(C.ProviderName()))
        throw EContractorError(ProviderMessage(C.ProviderName()));
    const auto t = [&](int n) { return DbVarCharType(C, n); };
    const QString dt = DbDateTimeType(C);
    const QString key = DbIdentityKeyType(C, false);
    if (!TableExists(C, QStringLiteral("kontrahent"))) {
        // The checks tie columns together. Identifier type 4 demands a NULL tax id, and types 1,
        // 2, 3 and 5 demand one that is not NULL. A contractor without a parent must have role 0,
        // and one with a parent must have role 2, 8 or 10. SetContractorParams writes the parent
        // and the role as a pair for this reason.
        C.ExecSQL(QStringLiteral("CREATE TABLE kontrahent (id ") + key + QStringLiteral(", nazwa_skrocona ") + t(100)
                  + QStringLiteral(" NOT NULL, nazwa ") + t(512)
                  + QStringLiteral(" NOT NULL, rodzaj_identyfikatora SMALLINT DEFAULT 1 NOT NULL, kraj_identyfikatora ")
                  + t(2) + QStringLiteral(", identyfikator_podatkowy ") + t(50) + QStringLiteral(", eori ") + t(256)
                  + QStringLiteral(", kod_kraju ") + t(2) + QStringLiteral(" DEFAULT 'PL' NOT NULL, adres_linia1 ") + t(512)
                  + QStringLiteral(", adres_linia2 ") + t(512) + QStringLiteral(", gln ") + t(13)
                  + QStringLiteral(", ma_adres_koresp SMALLINT DEFAULT 0 NOT NULL, koresp_kod_kraju ") + t(2)
                  + QStringLiteral(", koresp_adres_linia1 ") + t(512) + QStringLiteral(", koresp_adres_linia2 ") + t(512)
                  + QStringLiteral(", koresp_gln ") + t(13) + QStringLiteral(", email ") + t(255)
                  + QStringLiteral(", telefon ") + t(16) + QStringLiteral(", numer_klienta ") + t(256)
                  + QStringLiteral(", id_kontrahent_nadrzedny INTEGER, rola_podmiotu SMALLINT DEFAULT 0 NOT NULL, "
                                   "forma_platnosci SMALLINT DEFAULT 0 NOT NULL, termin_platnosci_dni SMALLINT DEFAULT 0 NOT NULL, "
                                   "status_vat SMALLINT DEFAULT 0 NOT NULL, data_statusu_vat ")
                  + dt + QStringLiteral(", numer_zapytania_vat ") + t(50)
                  + QStringLiteral(", zrodlo SMALLINT DEFAULT 1 NOT NULL, aktywny SMALLINT DEFAULT 1 NOT NULL, uwagi ")
                  + DbTextType(C) + QStringLiteral(", data_utworzenia ") + dt + QStringLiteral(", data_modyfikacji ") + dt
                  + QStringLiteral(", CONSTRAINT fk_kontrahent_nadrzedny FOREIGN KEY (id_kontrahent_nadrzedny) "
                                   "REFERENCES kontrahent (id), "
                                   "CONSTRAINT ck_kontrahent_rodzaj_identyfikatora CHECK (rodzaj_identyfikatora BETWEEN 1 AND 5), "
                                   "CONSTRAINT ck_kontrahent_identyfikator CHECK ((rodzaj_identyfikatora = 4 AND "
                                   "identyfikator_podatkowy IS NULL) OR (rodzaj_identyfikatora <> 4 AND "
                                   "identyfikator_podatkowy IS NOT NULL)), "
                                   "CONSTRAINT ck_kontrahent_nadrzedny CHECK ((id_kontrahent_nadrzedny IS NULL AND "
                                   "rola_podmiotu = 0) OR (id_kontrahent_nadrzedny IS NOT NULL AND rola_podmiotu IN (2, 8, 10))))"));
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_identyfikator ON kontrahent (rodzaj_identyfikatora, "
                                 "identyfikator_podatkowy)"));
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_nazwa_skrocona ON kontrahent (nazwa_skrocona)"));
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_nadrzedny ON kontrahent (id_kontrahent_nadrzedny)"));
    }
    if (!TableExists(C, QStringLiteral("kontrahent_rachunek"))) {
        // Accounts belong to their contractor and go with it through ON DELETE CASCADE. The table
        // has no company column, so a statement on accounts is limited to a company only through
        // the owner's row.
        C.ExecSQL(QStringLiteral("CREATE TABLE kontrahent_rachunek (id ") + key
                  + QStringLiteral(", id_kontrahent INTEGER NOT NULL, kolejnosc SMALLINT DEFAULT 0 NOT NULL, numer_rachunku ")
                  + t(34) + QStringLiteral(" NOT NULL, waluta ") + t(3) + QStringLiteral(" DEFAULT 'PLN' NOT NULL, swift ")
                  + t(11) + QStringLiteral(", nazwa_banku ") + t(256) + QStringLiteral(", opis ") + t(256)
                  + QStringLiteral(", domyslny SMALLINT DEFAULT 0 NOT NULL, status_bialej_listy SMALLINT DEFAULT 0 NOT NULL, "
                                   "data_bialej_listy ")
                  + dt + QStringLiteral(", numer_zapytania_bialej_listy ") + t(50)
                  + QStringLiteral(", CONSTRAINT fk_kontrahent_rachunek_kontrahent FOREIGN KEY (id_kontrahent) "
                                   "REFERENCES kontrahent (id) ON DELETE CASCADE)"));
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_rachunek_kontrahent ON kontrahent_rachunek (id_kontrahent)"));
    }
}

void CreateContractorLinksV2(TDbConnection& C)
{
    // The two foreign keys differ on purpose: deleting the owner removes its links, while a
    // contractor that others point to cannot be deleted. The checks allow a description for role 0
    // alone, where it is required, and a share for role 4 alone, between 0 and 100. A contractor
    // cannot be linked to itself.
    C.ExecSQL(QStringLiteral("CREATE TABLE kontrahent_powiazanie (id ") + DbIdentityKeyType(C, false)
              + QStringLiteral(", id_kontrahent INTEGER NOT NULL, id_kontrahent_powiazany INTEGER NOT NULL, "
                               "kolejnosc SMALLINT DEFAULT 0 NOT NULL, rola SMALLINT NOT NULL, opis_roli ")
              + DbVarCharType(C, 256)
              + QStringLiteral(", udzial DECIMAL(9,6) NULL, "
                               "CONSTRAINT fk_kontrahent_powiazanie_kontrahent FOREIGN KEY (id_kontrahent) "
                               "REFERENCES kontrahent (id) ON DELETE CASCADE, "
                               "CONSTRAINT fk_kontrahent_powiazanie_powiazany FOREIGN KEY (id_kontrahent_powiazany) "
                               "REFERENCES kontrahent (id), "
                               "CONSTRAINT ck_kontrahent_powiazanie_rola CHECK (rola BETWEEN 0 AND 11), "
                               "CONSTRAINT ck_kontrahent_powiazanie_opis CHECK ((rola = 0 AND opis_roli IS NOT NULL) OR "
                               "(rola <> 0 AND opis_roli IS NULL)), "
                               "CONSTRAINT ck_kontrahent_powiazanie_udzial CHECK (udzial IS NULL OR (rola = 4 AND "
                               "udzial BETWEEN 0 AND 100)), "
                               "CONSTRAINT ck_kontrahent_powiazanie_rozne CHECK (id_kontrahent <> id_kontrahent_powiazany))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_powiazanie_kontrahent ON kontrahent_powiazanie (id_kontrahent)"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_powiazanie_powiazany ON kontrahent_powiazanie "
                             "(id_kontrahent_powiazany)"));
}

// The columns that Save writes, for the INSERT and the UPDATE alike; id is absent because the
// database assigns it. A new contractor column needs a migration, a place at the end of
// kContractorSelect, a line in ReadContractorInto, a name here and a value in SetContractorParams,
// and kRegistryTargetAccountColumn has to grow by one.
const QString kContractorColumns = QStringLiteral(
    "id_firma, nazwa_skrocona, nazwa, rodzaj_identyfikatora, kraj_identyfikatora, identyfikator_podatkowy, eori, kod_kraju, "
    "adres_linia1, adres_linia2, gln, ma_adres_koresp, koresp_kod_kraju, koresp_adres_linia1, koresp_adres_linia2, "
    "koresp_gln, email, telefon, numer_klienta, id_kontrahent_nadrzedny, rola_podmiotu, forma_platnosci, "
    "termin_platnosci_dni, status_vat, data_statusu_vat, numer_zapytania_vat, zrodlo, aktywny, uwagi, data_utworzenia, "
    "data_modyfikacji, regon, podmiot_powiazany, vies_aktywny, data_vies, email_dokumenty");

QStringList ContractorColumnNames() { return kContractorColumns.split(QStringLiteral(", ")); }

QString ContractorMissingMessage(int AId)
{
    return Format(QStringLiteral("Kontrahent o identyfikatorze %d nie istnieje - mógł zostać usunięty."), AId);
}

// Only results of the error kind stop a write. A result of another kind passes without a word, so
// warnings have to be shown by whoever calls the repository.
void RaiseOnError(const TValidationResult& AResult)
{
    if (AResult.Kind == TStatusKind::skError)
        throw EContractorError(AResult.Message);
}

// Registers the migrations while the program's static objects are being set up, before the code
// needs a schema. An explicit call of RegisterContractorMigrations later does no harm, since it
// returns early once the module is known.
const bool kContractorMigrationsRegistered = RegisterContractorMigrations();

} // namespace

// May be called repeatedly: the steps are added just once, guarded by HasModule. The modules for
// changes and checks are registered before that guard, so they are asked for on each call. The
// steps run in order of their version numbers on databases already in use, so a change to the
// tables is a new version and not an edit of an older step.
bool RegisterContractorMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    const QString module = QStringLiteral("Kontrahenci");
    RegisterContractorChangeMigrations();
    RegisterContractorCheckMigrations();
    if (m.HasModule(module))
        return true;
    // Version 3 makes id_firma refer to the table firma, so the company module has to be known as
    // well. CreateSchema likewise migrates "Firmy" before "Kontrahenci".
    RegisterCompanyMigrations();
    // The writes check these first; the constraints still stop a write that went round them.
    for (const auto& [name, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"ck_kontrahent_identyfikator", "Identyfikator podatkowy kontrahenta nie pasuje do rodzaju identyfikatora."},
             {"ck_kontrahent_nadrzedny", "Jednostka podrzędna musi mieć kontrahenta nadrzędnego i relację z nim."},
             {"ck_kontrahent_powiazanie_rozne", "Kontrahent nie może być powiązany sam ze sobą."},
             {"ck_kontrahent_powiazanie_udzial",
              "Udział w powiązaniu ma tylko dodatkowy nabywca i mieści się w przedziale od 0 do 100%."},
             {"fk_kontrahent_powiazanie_powiazany",
              "Kontrahent jest wskazany w powiązaniach innych kontrahentów - najpierw usuń te powiązania."}})
        RegisterDbConstraintMessage(QString::fromLatin1(name), QString::fromUtf8(text));
    m.AddProc(module, 1, QStringLiteral("Tabele kontrahentów i rachunków bankowych"), CreateContractorTablesV1);
    m.AddProc(module, 2, QStringLiteral("Powiązania domyślne kontrahentów (podmioty trzecie na fakturach)"),
              CreateContractorLinksV2);
    m.AddProc(module, 3, QStringLiteral("Kontrahenci przypisani do firmy (id_firma)"), [](TDbConnection& C) {
        // The column allows NULL, so contractors stored before this version stay valid without a
        // company. A repository made without a company id works on exactly those rows, as
        // CompanyFilter shows.
        C.ExecSQL(IsSqlServer(C) ? QStringLiteral("ALTER TABLE kontrahent ADD id_firma INT NULL CONSTRAINT "
                                                  "fk_kontrahent_firma REFERENCES firma (id)")
                                 : QStringLiteral("ALTER TABLE kontrahent ADD COLUMN id_firma INTEGER CONSTRAINT "
                                                  "fk_kontrahent_firma REFERENCES firma (id)"));
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_firma ON kontrahent (id_firma)"));
    });
    m.AddProc(module, 4, QStringLiteral("REGON kontrahenta"),
              [](TDbConnection& C) { AddContractorColumn(C, QStringLiteral("regon ") + DbVarCharType(C, 14)); });
    m.AddProc(module, 5, QStringLiteral("Podmiot powiązany (art. 23m ustawy o PIT) - poza metodą kasową PIT"),
              [](TDbConnection& C) { AddContractorColumn(C, QStringLiteral("podmiot_powiazany SMALLINT DEFAULT 0 NOT NULL")); });
    m.AddProc(module, 6, QStringLiteral("Polski NIP aktywny w VIES (podatnik VAT UE)"), [](TDbConnection& C) {
        AddContractorColumn(C, QStringLiteral("vies_aktywny SMALLINT DEFAULT 0 NOT NULL"));
        AddContractorColumn(C, QStringLiteral("data_vies ") + DbDateTimeType(C));
    });
    m.AddProc(module, 7, QStringLiteral("E-mail kontrahenta do wysyłki dokumentów"),
              [](TDbConnection& C) { AddContractorColumn(C, QStringLiteral("email_dokumenty ") + DbVarCharType(C, 1000)); });
    // A tax id is shared by the same contractor in every company: looked up within one company, the company
    // comes first, or each look-up reads the rows of all the others.
    m.AddProc(module, 8, QStringLiteral("Indeks identyfikatora podatkowego kontrahenta w firmie"), [](TDbConnection& C) {
        C.ExecSQL(QStringLiteral("CREATE INDEX ix_kontrahent_firma_identyfikator ON kontrahent (id_firma, rodzaj_identyfikatora, "
                                 "identyfikator_podatkowy)"));
    });
    return true;
}

namespace {

// One collator per thread: building one costs far more than a comparison.
QCollator& PolishCollator()
{
    // Polish alphabetical order that ignores the case of letters. ComparePolishText and the sort
    // keys of GetContractors use this same collator, so a list sorted by either of them comes out
    // in the same order. Being thread_local, it is built once in each thread that asks for it and
    // is not shared between threads.
    thread_local QCollator collator = [] {
        QCollator c(QLocale(QStringLiteral("pl_PL")));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

QCollatorSortKey PolishSortKey(const QString& AText) { return PolishCollator().sortKey(AText); }

} // namespace

int ComparePolishText(const QString& A, const QString& B)
{
    // Reduces the collator's answer to -1, 0 or 1, so callers may compare the result with those
    // exact values. Texts that differ only in case give 0.
    const int r = PolishCollator().compare(A, B);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool TContractorRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// Without a company id the repository sees the contractors that have no company, and
// EnsureCompanyExists checks nothing. The connection is borrowed, not owned, and must outlive the
// repository along with the statements prepared on it.
TContractorRepository::TContractorRepository(TDbConnection* AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium kontrahentów wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EContractorError(ProviderMessage(AConnection->ProviderName()));
    FConnection = AConnection;
}

// Binds the repository to one company; ids below 1 are refused, because 0 would quietly select the
// rows without a company instead. The first constructor has already checked the connection, so the
// company repository and the anonymizing step can use it at once.
TContractorRepository::TContractorRepository(TDbConnection* AConnection, int ACompanyId)
    : TContractorRepository(AConnection)
{
    if (ACompanyId < 1)
        throw EContractorError(QStringLiteral("Wybierz firmę - kontrahenci należą do firmy."));
    FCompanyId = ACompanyId;
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
    TContractorChangeHistory::AnonymizeOnce(AConnection, ACompanyId);
}

// Defined here, where the included headers give the full types that the unique_ptr members have to
// destroy.
TContractorRepository::~TContractorRepository() = default;

// Tests that the three tables exist, not that they have the columns of the latest version. A
// database stopped at version 2 passes this test, yet kContractorSelect would fail on it until the
// later migrations have run.
bool TContractorRepository::SchemaExists()
{
    return TableExists(*FConnection, QStringLiteral("kontrahent")) && TableExists(*FConnection, QStringLiteral("kontrahent_rachunek"))
           && TableExists(*FConnection, QStringLiteral("kontrahent_powiazanie"));
}

// The order matters: contractors refer to companies, so "Firmy" goes first. The first module that
// fails stops the loop with its own message, and the modules migrated before it stay in place.
void TContractorRepository::CreateSchema()
{
    for (const QString& module :
         {QStringLiteral("Firmy"), QStringLiteral("Kontrahenci"), QStringLiteral("HistoriaKontrahentow")}) {
        QString error;
        if (!TDbMigrator::Global().MigrateModule(*FConnection, module, error))
            throw EContractorError(error);
    }
}

// Gives a condition with the parameter :id_firma for a company, and one with no parameter at all
// otherwise. A query built with this filter must be followed by SetCompanyParam, which copes with
// both forms. AAlias is needed in joins where more than one table could own the column.
QString TContractorRepository::CompanyFilter(const QString& AAlias) const
{
    const QString column = AAlias.isEmpty() ? QStringLiteral("id_firma") : AAlias + QStringLiteral(".id_firma");
    return FCompanyId > 0 ? column + QStringLiteral(" = :id_firma") : column + QStringLiteral(" IS NULL");
}

void TContractorRepository::SetCompanyParam(TDbQuery& AQuery) const
{
    // The "IS NULL" form of the filter has no :id_firma, so there is nothing to set. The branch
    // for no company below serves the INSERT and UPDATE of a contractor, where the column is
    // always a parameter and must become NULL.
    if (!AQuery.FindParam(QStringLiteral("id_firma")))
        return;
    if (FCompanyId > 0)
        SetParamInt(AQuery, QStringLiteral("id_firma"), FCompanyId);
    else
        SetParamIntOrNull(AQuery, QStringLiteral("id_firma"), 0);
}

// Returns the prepared query of the given kind, built on first use and kept for the life of the
// repository. The texts contain the company filter, so they hold as long as FCompanyId stays the
// same. Parameters keep their values from the last use, therefore each caller sets all of them
// before opening or executing.
TDbQuery& TContractorRepository::Statement(TStatement AKind)
{
    std::unique_ptr<TDbQuery>& q = FStatements.at(static_cast<size_t>(AKind));
    if (q) {
        // Closing here ends any result left open by the previous user, such as LoadBankAccounts,
        // which does not close its own. It also means that two reads of the same kind cannot
        // overlap: asking for a kind inside a loop over that kind would cut the loop short.
        q->Close();
        return *q;
    }
    QString sql;
    switch (AKind) {
    case stById:
    // The parent has a kind of its own though its text equals stById, so loading a parent does not
    // disturb a query for the contractor itself.
    case stParent:
        sql = kContractorSelect + QStringLiteral("id = :id AND ") + CompanyFilter();
        break;
    case stAccounts:
        sql = kAccountSelect + QStringLiteral("id_kontrahent = :id_kontrahent ORDER BY kolejnosc, id");
        break;
    case stLinks:
        sql = kLinkSelect + QStringLiteral("p.id_kontrahent = :id_kontrahent ORDER BY p.kolejnosc, p.id");
        break;
    case stTaxId:
        // Units below a parent are left out, so a tax id leads to the main contractor. Active
        // contractors come first, then lower ids: with 12 inactive and 30 and 41 active, the order
        // is 30, 41, 12. The country is returned for the caller to compare, ignoring case.
        sql = QStringLiteral("SELECT id, kraj_identyfikatora FROM kontrahent WHERE rodzaj_identyfikatora = :rodzaj_identyfikatora "
                             "AND identyfikator_podatkowy = :identyfikator_podatkowy AND id_kontrahent_nadrzedny IS NULL AND ")
              + CompanyFilter() + QStringLiteral(" ORDER BY aktywny DESC, id");
        break;
    case stExists:
        sql = QStringLiteral("SELECT COUNT(*) FROM kontrahent WHERE id = :id AND ") + CompanyFilter();
        break;
    case stUpdate: {
        // Builds "column = :column" for each written column except data_utworzenia, so an update
        // cannot move the date of creation. The row is found by id alone; Save has already read it
        // through FindById, which does apply the company filter.
        QStringList sets;
        for (const QString& c : ContractorColumnNames())
            if (c != QStringLiteral("data_utworzenia"))
                sets << c + QStringLiteral(" = :") + c;
        sql = QStringLiteral("UPDATE kontrahent SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id");
        break;
    }
    case stRegistryUpdate:
        // Only the registry's columns: none of them is indexed, so the row's indexes are left alone.
        sql = QStringLiteral("UPDATE kontrahent SET status_vat = :status_vat, data_statusu_vat = :data_statusu_vat, "
                             "numer_zapytania_vat = :numer_zapytania_vat, vies_aktywny = :vies_aktywny, data_vies = :data_vies, "
                             "regon = :regon, data_modyfikacji = :data_modyfikacji WHERE id = :id AND ")
              + CompanyFilter();
        break;
    case stAccountCheck:
        // The owner stands beside the account's id in the condition, so an account id that belongs
        // to another contractor changes no row.
        sql = QStringLiteral("UPDATE kontrahent_rachunek SET status_bialej_listy = :status_bialej_listy, data_bialej_listy = "
                             ":data_bialej_listy, numer_zapytania_bialej_listy = :numer_zapytania_bialej_listy WHERE id = :id "
                             "AND id_kontrahent = :id_kontrahent");
        break;
    case stRegistryTarget:
        // The contractor's row once per account, the accounts in their order; no account gives NULLs.
        sql = QStringLiteral("SELECT ") + ContractorSelectColumns(kContractorSelect, QStringLiteral("k")) + QStringLiteral(", ")
              + ContractorSelectColumns(kAccountSelect, QStringLiteral("r"))
              + QStringLiteral(" FROM kontrahent k LEFT JOIN kontrahent_rachunek r ON r.id_kontrahent = k.id WHERE "
                               "k.rodzaj_identyfikatora = :rodzaj_identyfikatora AND k.identyfikator_podatkowy = "
                               ":identyfikator_podatkowy AND k.id_kontrahent_nadrzedny IS NULL AND ")
              + CompanyFilter(QStringLiteral("k")) + QStringLiteral(" ORDER BY k.aktywny DESC, k.id, r.kolejnosc, r.id");
        break;
    case stCount:
        break;
    }
    q = std::make_unique<TDbQuery>(*FConnection, sql);
    return *q;
}

// True only for a contractor within the repository's company scope. The account and link
// statements have no company filter of their own, so this test is what keeps GetBankAccounts and
// GetLinks from answering for another company's contractor.
bool TContractorRepository::ContractorExists(int AId)
{
    TDbQuery& q = Statement(stExists);
    SetParamInt(q, QStringLiteral("id"), AId);
    SetCompanyParam(q);
    q.Open();
    const bool exists = q.Fields(0).AsInteger() > 0;
    q.Close();
    return exists;
}

// Replaces the bare parent id with the parent's data. When the contractor has no parent, or the
// parent is not in this company's scope, the whole parent is cleared, so callers never meet an id
// without the data behind it.
void TContractorRepository::LoadParent(TContractor& AContractor)
{
    if (AContractor.Parent.Id != 0) {
        TDbQuery& q = Statement(stParent);
        SetParamInt(q, QStringLiteral("id"), AContractor.Parent.Id);
        SetCompanyParam(q);
        q.Open();
        if (!q.Eof()) {
            AContractor.Parent = ContractorToParent(ReadContractor(q));
            q.Close();
            return;
        }
    }
    AContractor.Parent.Clear();
}

// Returns the accounts in their stored order, ties settled by id. NormalizeDefaultAccounts relies
// on this order to decide which account counts as the first of its currency. The contractor is not
// checked here, so the caller must already know it belongs to the company.
TContractorBankAccounts TContractorRepository::LoadBankAccounts(int AContractorId)
{
    TDbQuery& q = Statement(stAccounts);
    SetParamInt(q, QStringLiteral("id_kontrahent"), AContractorId);
    q.Open();
    TContractorBankAccounts r;
    for (; !q.Eof(); q.Next())
        r.append(ReadBankAccount(q));
    return r;
}

TContractorLinks TContractorRepository::LoadLinks(int AContractorId)
{
    TDbQuery& q = Statement(stLinks);
    SetParamInt(q, QStringLiteral("id_kontrahent"), AContractorId);
    q.Open();
    TContractorLinks r;
    for (; !q.Eof(); q.Next())
        r.append(ReadLink(q));
    return r;
}

// Reads the register with three queries instead of several per contractor, then joins the results
// by position in memory. The steps depend on each other: rows are read by ascending id, accounts,
// links and parents are attached while the positions hold, and only then are the rows sorted and
// the inactive ones dropped.
TContractorList TContractorRepository::GetContractors(bool AActiveOnly)
{
    // Holds the inactive contractors too, even when only active ones are wanted, because an active
    // unit may have an inactive parent whose data it needs. They are cut off at the end.
    QList<TContractor> all;
    std::vector<int> ids; // the rows' ids, ascending as read: a row is found by binary search
    {
        // The list is sized once: growing it moves every row again, and a row is a large struct.
        TDbQuery count(*FConnection, QStringLiteral("SELECT COUNT(*) FROM kontrahent WHERE ") + CompanyFilter());
        SetCompanyParam(count);
        count.Open();
        all.reserve(count.Fields(0).AsInteger());
        ids.reserve(static_cast<size_t>(all.capacity()));
    }
    // A large register is read straight from SQLite's statements, with no QVariant per column; elsewhere through
    // TDbQuery. Both give the same values.
    const bool direct = FConnection->IsSQLite();
    // Runs ARead on whichever row source fits the database, so ARead has to be generic and is
    // compiled for both. On the SQLite path the company is bound only when there is one, because
    // the filter otherwise has no parameter. Each query may thus contain :id_firma and no other
    // parameter.
    const auto withRows = [&](const QString& ASql, const auto& ARead) {
        if (direct) {
            TSQLiteRows q(*FConnection, ASql);
            if (FCompanyId > 0)
                q.SetInt(QStringLiteral("id_firma"), FCompanyId);
            q.Open();
            ARead(q);
        } else {
            TDbQuery q(*FConnection, ASql);
            SetCompanyParam(q);
            q.Open();
            ARead(q);
        }
    };
    // The company's index gives the rows by id already: the order costs no sort.
    withRows(kContractorSelect + CompanyFilter() + QStringLiteral(" ORDER BY id"), [&](auto& Q) {
        for (; !Q.Eof(); Q.Next()) {
            ReadContractorInto(Q, all.emplace_back());
            ids.push_back(all.back().Id);
        }
    });
    // The owners of accounts and links come in ascending order too, so the last place found is tried first.
    size_t lastFound = 0;
    // Returns the index in "all" of the contractor with this id, or -1. With ids 3, 5, 9 and the
    // last find at 3, asking for 5 is answered by the neighbour at once; asking for 9 next is
    // again one step. Anything else, such as a parent's id, goes to the binary search, which needs
    // the ids ascending.
    const auto position = [&](int AId) -> qsizetype {
        if (lastFound + 1 < ids.size() && ids[lastFound + 1] == AId)
            return static_cast<qsizetype>(++lastFound);
        const auto it = std::lower_bound(ids.begin(), ids.end(), AId);
        if (it == ids.end() || *it != AId)
            return -1;
        lastFound = static_cast<size_t>(it - ids.begin());
        return static_cast<qsizetype>(lastFound);
    };
    // Limits accounts and links to the contractors that will be returned, so nothing is read for
    // inactive ones that are dropped later. Both variants close the bracket opened at the start of
    // the text.
    const QString scope = QStringLiteral("(SELECT s.id FROM kontrahent s WHERE ") + CompanyFilter(QStringLiteral("s"))
                          + (AActiveOnly ? QStringLiteral(" AND s.aktywny = 1)") : QStringLiteral(")"));
    // The rows come ordered by owner: each run of one owner goes to its contractor in one move.
    const auto distribute = [&](auto& Q, int AOwnerColumn, const auto& ARead, auto AMember) {
        using TItems = std::remove_reference_t<decltype(all[0].*AMember)>;
        // A run is gathered first, so that each owner's list is allocated once at its size.
        std::vector<typename TItems::value_type> run;
        // Each pass takes one run of equal owners: owners 4, 4, 7 give a run of two and a run of
        // one. The query must be ordered by owner, because the finished list replaces the member
        // instead of adding to it, and a second run for the same owner would overwrite the first.
        while (!Q.Eof()) {
            const int owner = I(Q, AOwnerColumn);
            run.clear();
            for (; !Q.Eof() && I(Q, AOwnerColumn) == owner; Q.Next())
                run.push_back(ARead(Q));
            TItems items;
            items.reserve(static_cast<qsizetype>(run.size()));
            for (auto& item : run)
                items.append(std::move(item));
            // An owner that is not among the rows read earlier gives -1 and its items are dropped.
            const qsizetype at = position(owner);
            if (at >= 0)
                all[at].*AMember = std::move(items);
        }
    };
    withRows(kAccountSelect + QStringLiteral("id_kontrahent IN ") + scope + QStringLiteral(" ORDER BY id_kontrahent, kolejnosc, id"),
             [&](auto& Q) {
                 distribute(Q, kAccountOwnerColumn, [](const auto& R) { return ReadBankAccountAt(R, 0); }, &TContractor::BankAccounts);
             });
    withRows(kLinkSelect + QStringLiteral("p.id_kontrahent IN ") + scope + QStringLiteral(" ORDER BY p.id_kontrahent, p.kolejnosc, p.id"),
             [&](auto& Q) { distribute(Q, kLinkOwnerColumn, [](const auto& R) { return ReadLink(R); }, &TContractor::Links); });
    // Parents are taken while every row is still in place; the rows are moved, never copied, after.
    std::vector<std::pair<qsizetype, TContractorParent>> parents;
    // Collects the parents first and assigns them in a second loop. A parent not found in this
    // company is noted as an empty one, with id 0, which the second loop turns into a cleared
    // parent, the same outcome as in LoadParent.
    for (qsizetype i = 0; i < all.size(); ++i) {
        const TContractor& c = all.at(i);
        if (c.Parent.Id == 0 || (AActiveOnly && !c.IsActive))
            continue;
        const qsizetype parent = position(c.Parent.Id);
        parents.emplace_back(i, parent >= 0 ? ContractorToParent(all.at(parent)) : TContractorParent());
    }
    for (auto& [i, parent] : parents) {
        if (parent.Id == 0)
            all[i].Parent.Clear();
        else
            all[i].Parent = std::move(parent);
    }
    // One collation key per contractor instead of a collation per comparison.
    std::vector<qsizetype> order;
    // keys[n] belongs to the contractor at index order[n]; the two lists grow together and must
    // stay in step, since the sort below moves neither of them.
    std::vector<QCollatorSortKey> keys;
    order.reserve(static_cast<size_t>(all.size()));
    keys.reserve(static_cast<size_t>(all.size()));
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (AActiveOnly && !all.at(i).IsActive)
            continue;
        order.push_back(i);
        keys.push_back(PolishSortKey(all.at(i).ShortName));
    }
    // Sorting numbers that point into keys and order is cheap, while sorting the contractors
    // directly would move large structs many times.
    std::vector<size_t> byName(order.size());
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = i;
    std::sort(byName.begin(), byName.end(), [&](size_t A, size_t B) {
        // Contractors whose names collate as equal, for example by differing only in case, are
        // ordered by id. This gives one fixed order, which std::sort alone would not promise for
        // equal items.
        const int c = keys[A].compare(keys[B]);
        return c != 0 ? c < 0 : all.at(order[A]).Id < all.at(order[B]).Id;
    });
    // The rows are put in order where they are, each moved once; the inactive ones left out go last and are dropped.
    std::vector<qsizetype> from;
    from.reserve(static_cast<size_t>(all.size()));
    std::vector<bool> kept(static_cast<size_t>(all.size()), false);
    for (size_t k : byName) {
        from.push_back(order[k]);
        kept[static_cast<size_t>(order[k])] = true;
    }
    for (qsizetype i = 0; i < all.size(); ++i)
        if (!kept[static_cast<size_t>(i)])
            from.push_back(i);
    std::vector<bool> placed(from.size(), false);
    for (size_t i = 0; i < from.size(); ++i) {
        if (placed[i] || static_cast<size_t>(from[i]) == i) {
            placed[i] = true;
            continue;
        }
        // Follows one cycle of moves, with its first row set aside. For from = {2, 0, 1}: row 0 is
        // held, row 2 goes to place 0, row 1 goes to place 2, and then from[1] is 0, the start, so
        // the held row goes to place 1. All three places are marked, so the outer loop skips them
        // later.
        TContractor held = std::move(all[static_cast<qsizetype>(i)]);
        for (size_t j = i;;) {
            placed[j] = true;
            const size_t k = static_cast<size_t>(from[j]);
            if (k == i) {
                all[static_cast<qsizetype>(j)] = std::move(held);
                break;
            }
            all[static_cast<qsizetype>(j)] = std::move(all[static_cast<qsizetype>(k)]);
            j = k;
        }
    }
    // byName counts the kept rows, which now stand at the front, so shrinking the list removes
    // just the inactive ones.
    all.resize(static_cast<qsizetype>(byName.size()));
    RefreshViesActiveNips();
    return all;
}

// Loads a contractor with its parent, accounts and links. AContractor is emptied first, so after a
// false result it holds no data of an earlier contractor. The row is copied and the query closed
// before the further loads begin.
bool TContractorRepository::FindById(int AId, TContractor& AContractor)
{
    AContractor = TContractor();
    {
        TDbQuery& q = Statement(stById);
        SetParamInt(q, QStringLiteral("id"), AId);
        SetCompanyParam(q);
        q.Open();
        if (q.Eof())
            return false;
        AContractor = ReadContractor(q);
        q.Close();
    }
    LoadParent(AContractor);
    AContractor.BankAccounts = LoadBankAccounts(AContractor.Id);
    AContractor.Links = LoadLinks(AContractor.Id);
    return true;
}

// Finds the id by the normalized key and then loads the full contractor through FindById. The
// first row with a matching country wins, which by the order of the statement is an active
// contractor before an inactive one, and a lower id before a higher.
bool TContractorRepository::FindByTaxId(TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId,
                                        TContractor& AContractor)
{
    AContractor = TContractor();
    QString country, taxId;
    NormalizeTaxIdKey(ATaxIdType, ATaxIdCountry, ATaxId, country, taxId);
    if (taxId.isEmpty())
        return false;
    int found = 0;
    {
        TDbQuery& q = Statement(stTaxId);
        SetParamInt(q, QStringLiteral("rodzaj_identyfikatora"), TaxIdTypeToDb(ATaxIdType));
        SetParamTextAsIs(q, QStringLiteral("identyfikator_podatkowy"), taxId);
        SetCompanyParam(q);
        for (q.Open(); !q.Eof(); q.Next())
            if (q.Fields(1).AsString().compare(country, Qt::CaseInsensitive) == 0) {
                found = q.Fields(0).AsInteger();
                break;
            }
        q.Close();
    }
    return found != 0 && FindById(found, AContractor);
}

// Picks the same contractor as FindByTaxId but in a single query, and brings its accounts along.
// Links are not loaded, so the result suits SaveRegistryData and must not be taken for a fully
// loaded contractor.
bool TContractorRepository::FindRegistryTarget(TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId,
                                               TContractor& AContractor)
{
    AContractor = TContractor();
    QString country, taxId;
    NormalizeTaxIdKey(ATaxIdType, ATaxIdCountry, ATaxId, country, taxId);
    if (taxId.isEmpty())
        return false;
    TDbQuery& q = Statement(stRegistryTarget);
    SetParamInt(q, QStringLiteral("rodzaj_identyfikatora"), TaxIdTypeToDb(ATaxIdType));
    SetParamTextAsIs(q, QStringLiteral("identyfikator_podatkowy"), taxId);
    SetCompanyParam(q);
    q.Open();
    // Skips the rows of contractors with another country. A contractor with three accounts fills
    // three rows here, and all of them are passed over.
    while (!q.Eof() && q.Fields(5).AsString().compare(country, Qt::CaseInsensitive) != 0)
        q.Next();
    if (q.Eof()) {
        q.Close();
        return false;
    }
    ReadContractorInto(q, AContractor);
    // The rows of one contractor stand together because the query orders by k.id after the active
    // flag. The loop ends at the next contractor. A contractor without accounts has a single row
    // with NULL in the account's id, which adds nothing to the list.
    for (; !q.Eof() && I(q, 0) == AContractor.Id; q.Next())
        if (!q.Fields(kRegistryTargetAccountColumn).IsNull())
            AContractor.BankAccounts.append(ReadBankAccountAt(q, kRegistryTargetAccountColumn));
    q.Close();
    return true;
}

// Tells whether another contractor of the company has this tax id; AExceptId leaves out the one
// being edited, and 0 leaves out none. Unlike FindByTaxId, it counts units below a parent as well.
// An empty tax id is never reported as taken.
bool TContractorRepository::TaxIdExists(TTaxIdType ATaxIdType, const QString& ATaxIdCountry, const QString& ATaxId,
                                        int AExceptId)
{
    QString country, taxId;
    NormalizeTaxIdKey(ATaxIdType, ATaxIdCountry, ATaxId, country, taxId);
    if (taxId.isEmpty())
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT kraj_identyfikatora FROM kontrahent WHERE rodzaj_identyfikatora = "
                                            ":rodzaj_identyfikatora AND identyfikator_podatkowy = :identyfikator_podatkowy "
                                            "AND id <> :id AND ")
                                 + CompanyFilter());
    SetParamInt(q, QStringLiteral("rodzaj_identyfikatora"), TaxIdTypeToDb(ATaxIdType));
    SetParamTextAsIs(q, QStringLiteral("identyfikator_podatkowy"), taxId);
    SetParamInt(q, QStringLiteral("id"), AExceptId);
    SetCompanyParam(q);
    for (q.Open(); !q.Eof(); q.Next())
        if (q.Fields(0).AsString().compare(country, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The ids are collected and their query ended before the loads start. Each child then goes through
// FindById, so one that lies outside the company's scope is left out of the result.
TContractorList TContractorRepository::GetChildren(int AParentId)
{
    QList<int> ids;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM kontrahent WHERE id_kontrahent_nadrzedny = "
                                                ":id_kontrahent_nadrzedny ORDER BY id"));
        SetParamInt(q, QStringLiteral("id_kontrahent_nadrzedny"), AParentId);
        for (q.Open(); !q.Eof(); q.Next())
            ids.append(q.Fields(0).AsInteger());
    }
    TContractorList r;
    for (int id : std::as_const(ids)) {
        TContractor c;
        if (FindById(id, c))
            r.append(std::move(c));
    }
    return r;
}

int TContractorRepository::ContractorCount()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM kontrahent WHERE ") + CompanyFilter());
    SetCompanyParam(q);
    q.Open();
    return q.Fields(0).AsInteger();
}

// Gives a text that can be compared with an earlier one to see whether a list read before may be
// stale. It begins with the company id, followed by counts, highest ids and the latest change
// date, parted by bars, and a NULL leaves an empty place. Accounts and links are counted for all
// companies, so a change elsewhere may alter the stamp too.
QString TContractorRepository::ChangeStamp()
{
    // The filter is written into the text: the id is an integer of ours, not input.
    const QString where = FCompanyId > 0 ? QStringLiteral("id_firma = ") + QString::number(FCompanyId)
                                         : QStringLiteral("id_firma IS NULL");
    QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM kontrahent WHERE %1), (SELECT MAX(id) FROM kontrahent WHERE %1), "
                                 "(SELECT MAX(data_modyfikacji) FROM kontrahent WHERE %1), "
                                 "(SELECT COUNT(*) FROM kontrahent_rachunek), (SELECT MAX(id) FROM kontrahent_rachunek), "
                                 "(SELECT COUNT(*) FROM kontrahent_powiazanie), (SELECT MAX(id) FROM kontrahent_powiazanie)")
                      .arg(where);
    // An account edited in place alters neither the number of accounts nor the highest id, and
    // leaves the contractor's change date alone. The highest id in the change history is the part
    // of the stamp that can show such an edit. The table may not exist yet, hence the test.
    if (TableExists(*FConnection, QStringLiteral("kontrahent_zmiana")))
        sql += QStringLiteral(", (SELECT MAX(id) FROM kontrahent_zmiana)");
    TDbQuery q(*FConnection, sql);
    q.Open();
    QString stamp = QString::number(FCompanyId);
    for (int i = 0; i < q.FieldCount(); ++i)
        stamp += u'|' + (q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString());
    return stamp;
}

TContractorBankAccounts TContractorRepository::GetBankAccounts(int AContractorId)
{
    return ContractorExists(AContractorId) ? LoadBankAccounts(AContractorId) : TContractorBankAccounts();
}

TContractorLinks TContractorRepository::GetLinks(int AContractorId)
{
    return ContractorExists(AContractorId) ? LoadLinks(AContractorId) : TContractorLinks();
}

namespace {

// Tells whether a change affects the set built by RefreshViesActiveNips. A contractor counts when
// its identifier is a NIP and it is active in VIES. Starting or ceasing to count is a change, and
// so is a new NIP while it counts; a new NIP on one that does not count is not. A default
// TContractor stands for "did not exist" or "no longer exists".
bool ViesKeyChanged(const TContractor& AOld, const TContractor& ANew)
{
    const auto counts = [](const TContractor& C) { return C.TaxIdType == TTaxIdType::tiNip && C.ViesActive; };
    if (counts(AOld) != counts(ANew))
        return true;
    return counts(ANew) && NormalizeNip(AOld.TaxId) != NormalizeNip(ANew.TaxId);
}

} // namespace

// Replaces the whole set in one go, from contractors of all companies, active or not. NIPs are
// normalized on the way, and those that come out empty are left out.
void TContractorRepository::RefreshViesActiveNips()
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT identyfikator_podatkowy FROM kontrahent WHERE "
                                            "rodzaj_identyfikatora = :rodzaj AND vies_aktywny = 1"));
    SetParamInt(q, QStringLiteral("rodzaj"), TaxIdTypeToDb(TTaxIdType::tiNip));
    QStringList nips;
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString nip = NormalizeNip(q.Fields(0).AsString());
        if (!nip.isEmpty())
            nips.append(nip);
    }
    SetViesActiveNips(std::move(nips));
}

// ---- writing ----

TContractorChangeHistory& TContractorRepository::ChangeHistory()
{
    // Created on first use. Each writing method fetches it before opening its transaction, so that
    // EnsureSchema has done its work by then and is not mixed with the changes of data.
    if (!FChanges)
        FChanges = std::make_unique<TContractorChangeHistory>(FConnection, FCompanyId);
    FChanges->EnsureSchema();
    return *FChanges;
}

// Does nothing for a repository without a company, since FCompanies is created by the company
// constructor alone.
void TContractorRepository::EnsureCompanyExists()
{
    if (FCompanies)
        FCompanies->RequireEditable(FCompanyId);
}

// Serves the INSERT and the UPDATE in Save, so it must give a value to each name in
// kContractorColumns. The company comes from the repository and not from the contractor, which
// keeps a saved row within the repository's own scope.
void TContractorRepository::SetContractorParams(TDbQuery& Q, const TContractor& C) const
{
    SetCompanyParam(Q);
    const auto text = [&](const char* AName, const QString& AValue) { SetParamText(Q, QLatin1String(AName), AValue); };
    const auto flag = [&](const char* AName, bool AValue) { SetParamInt(Q, QLatin1String(AName), AValue ? 1 : 0); };
    const auto integer = [&](const char* AName, int AValue) { SetParamInt(Q, QLatin1String(AName), AValue); };
    const auto date = [&](const char* AName, TDateTime AValue) { SetParamDate(Q, QLatin1String(AName), AValue); };
    text("nazwa_skrocona", C.ShortName);
    text("nazwa", C.Name);
    text("kraj_identyfikatora", C.TaxIdCountry);
    text("identyfikator_podatkowy", C.TaxId);
    text("eori", C.Eori);
    text("regon", C.Regon);
    text("kod_kraju", C.Address.CountryCode);
    text("adres_linia1", C.Address.Line1);
    text("adres_linia2", C.Address.Line2);
    text("gln", C.Address.Gln);
    text("email", C.Email);
    text("email_dokumenty", C.DocumentEmail);
    text("telefon", C.Phone);
    text("numer_klienta", C.CustomerNo);
    text("numer_zapytania_vat", C.VatRequestId);
    // When the flag is off, the four address fields are stored empty even if the object still
    // holds text, so an address that was switched off does not stay behind in the table.
    const bool corr = C.HasCorrespondenceAddress;
    text("koresp_kod_kraju", corr ? C.CorrespondenceAddress.CountryCode : QString());
    text("koresp_adres_linia1", corr ? C.CorrespondenceAddress.Line1 : QString());
    text("koresp_adres_linia2", corr ? C.CorrespondenceAddress.Line2 : QString());
    text("koresp_gln", corr ? C.CorrespondenceAddress.Gln : QString());
    flag("ma_adres_koresp", C.HasCorrespondenceAddress);
    flag("podmiot_powiazany", C.RelatedParty);
    flag("vies_aktywny", C.ViesActive);
    flag("aktywny", C.IsActive);
    integer("rodzaj_identyfikatora", TaxIdTypeToDb(C.TaxIdType));
    integer("forma_platnosci", PaymentMethodToDb(C.PaymentMethod));
    integer("status_vat", VatStatusToDb(C.VatStatus));
    integer("zrodlo", ContractorSourceToDb(C.Source));
    integer("termin_platnosci_dni", C.PaymentDays);
    // Parent and role are written as a pair: without a parent the id is NULL and the role 0,
    // whatever Relation says. Any other mix would break the constraint ck_kontrahent_nadrzedny.
    SetParamIntOrNull(Q, QStringLiteral("id_kontrahent_nadrzedny"), C.HasParent() ? C.Parent.Id : 0);
    integer("rola_podmiotu", C.HasParent() ? RelationToDb(C.Relation) : 0);
    date("data_statusu_vat", C.VatStatusDate);
    date("data_vies", C.ViesDate);
    date("data_utworzenia", C.CreatedAt);
    date("data_modyfikacji", C.ModifiedAt);
    SetParamMemo(Q, QStringLiteral("uwagi"), C.Notes);
}

void TContractorRepository::UpdateContractor(const TContractor& AContractor)
{
    TDbQuery& q = Statement(stUpdate);
    SetContractorParams(q, AContractor);
    SetParamInt(q, QStringLiteral("id"), AContractor.Id);
    q.ExecSQL();
    // No changed row means that the contractor was deleted after it had been read. The exception
    // leaves the transaction opened by Save, so no history entry is kept for a write that did not
    // happen.
    if (q.RowsAffected() == 0)
        throw EContractorError(ContractorMissingMessage(AContractor.Id));
}

// Returns the place after the last one, or 0 for the first item. With places 0, 1 and 4 in use the
// answer is 5: gaps left by deleted items are not filled. ATable is pasted into the text and must
// be a name fixed in the code.
int TContractorRepository::NextOrder(const QString& ATable, int AContractorId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT MAX(kolejnosc) FROM ") + ATable + QStringLiteral(" WHERE id_kontrahent = :id_kontrahent"));
    SetParamInt(q, QStringLiteral("id_kontrahent"), AContractorId);
    q.Open();
    return q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger() + 1;
}

// Returns the contractor that owns an account or a link, or 0 when the item does not exist or its
// owner belongs to another company. Callers treat both cases alike. The table and alias are pasted
// into the text, so they must be constants of the code.
int TContractorRepository::OwnerOf(const QString& ATable, const QString& AAlias, int AId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT %1.id_kontrahent FROM %2 %1 JOIN kontrahent k ON k.id = %1.id_kontrahent "
                                            "WHERE %1.id = :id AND ")
                                     .arg(AAlias, ATable)
                                 + CompanyFilter(QStringLiteral("k")));
    SetParamInt(q, QStringLiteral("id"), AId);
    SetCompanyParam(q);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}

// Leaves exactly one default account in each currency a contractor has. The first default in
// stored order wins, or else the first account of that currency. With EUR accounts 5 and 8, both
// marked, 5 stays and 8 is cleared; with neither marked, 5 becomes the default. Only rows whose
// flag differs are updated. It must run inside the caller's transaction, after the change.
void TContractorRepository::NormalizeDefaultAccounts(int AContractorId)
{
    const TContractorBankAccounts accounts = LoadBankAccounts(AContractorId);
    for (const TContractorBankAccount& a : accounts) {
        int chosen = 0;
        for (const TContractorBankAccount& o : accounts)
            if (o.Currency.compare(a.Currency, Qt::CaseInsensitive) == 0 && o.IsDefault) {
                chosen = o.Id;
                break;
            }
        if (chosen == 0)
            for (const TContractorBankAccount& o : accounts)
                if (o.Currency.compare(a.Currency, Qt::CaseInsensitive) == 0) {
                    chosen = o.Id;
                    break;
                }
        const bool shouldBe = chosen == a.Id;
        if (a.IsDefault != shouldBe) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE kontrahent_rachunek SET domyslny = :domyslny WHERE id = :id"));
            SetParamInt(q, QStringLiteral("domyslny"), shouldBe ? 1 : 0);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            q.ExecSQL();
        }
    }
}

// Writes the contractor's own row; accounts and links have their own methods and are not saved
// from AContractor. The object is replaced only after the transaction has succeeded, so after an
// exception the caller still has its input, including id 0 for a new contractor.
void TContractorRepository::Save(TContractor& AContractor, const QString& ASource)
{
    RequireContractorRight(AContractor.Id != 0 ? upEdit : upAdd);
    EnsureCompanyExists();
    TContractor c = NormalizeContractor(AContractor);
    RaiseOnError(ValidateContractor(c));
    if (c.HasParent()) {
        TContractor parent;
        if (!FindById(c.Parent.Id, parent))
            throw EContractorError(Format(QStringLiteral("Kontrahent nadrzędny (identyfikator %d) nie istnieje."), c.Parent.Id));
        // Together with the test for children below, this keeps the hierarchy one level deep: a
        // parent may not have a parent, and a contractor that has children may not be given one.
        // LoadParent and GetContractors depend on it, as they go up a single step.
        if (parent.Relation != TContractorRelation::crNone)
            throw EContractorError(Format(QStringLiteral("%s sam jest jednostką podrzędną - nie może być kontrahentem nadrzędnym."),
                                          parent.ShortName));
        if (c.Id != 0) {
            const QString children = ChildNames(c.Id);
            if (!children.isEmpty())
                throw EContractorError(Format(QStringLiteral("%s jest kontrahentem nadrzędnym dla: %s - nie może mieć własnego "
                                                             "kontrahenta nadrzędnego."),
                                              c.ShortName, children));
        }
    }
    const TDateTime stamp = Now();
    TContractor stored;
    if (c.Id != 0) {
        // The stored state serves three ends: it proves that the contractor exists in this
        // company, it supplies the original date of creation, and it is the old side of the
        // history entry. For a new contractor it stays empty, and the history compares with that.
        if (!FindById(c.Id, stored))
            throw EContractorError(ContractorMissingMessage(c.Id));
        c.CreatedAt = stored.CreatedAt;
    }
    if (c.CreatedAt == 0)
        c.CreatedAt = stamp;
    c.ModifiedAt = stamp;
    TContractorChangeHistory& history = ChangeHistory();
    RunInTransaction(*FConnection, [&] {
        if (c.Id != 0) {
            UpdateContractor(c);
        } else {
            // The new id is needed at once, because the history entry in the same transaction
            // refers to it.
            c.Id = DbInsertReturningId(*FConnection, QStringLiteral("kontrahent"), ContractorColumnNames(),
                                       [&](TDbQuery& Q) { SetContractorParams(Q, c); });
        }
        history.Add(c.Id, TContractorChangeHistory::Diff(stored, c), ASource, stamp);
    });
    TContractor saved;
    // The contractor is read again, so the caller gets what the database really holds, with the
    // parent's data, accounts and links filled in.
    AContractor = FindById(c.Id, saved) ? saved : c;
    // The set is read from the whole table; a batch of saves that leaves the VIES data alone must not rescan it each time.
    if (ViesKeyChanged(stored, AContractor))
        RefreshViesActiveNips();
}

// A short way to store register answers for many contractors: it updates the VAT, VIES and REGON
// columns and the white-list results of accounts, without reading the contractor first. AStored
// must be the state as last read. The result is true when the set of active NIPs has become stale;
// unlike Save, this method does not refresh it, so the caller does so once after the batch.
bool TContractorRepository::SaveRegistryData(const TContractor& AStored, TContractor& ATarget, const QString& ASource)
{
    RequireContractorRight(upEdit);
    // The company is checked once per repository, not for each contractor of a batch. Without a
    // company the flag stays false, but then the check itself does nothing.
    if (!FCompanyChecked) {
        EnsureCompanyExists();
        FCompanyChecked = FCompanies != nullptr;
    }
    // Both arguments must describe the same saved contractor. A difference between them would put
    // one contractor's data into another's row and history.
    if (AStored.Id == 0 || ATarget.Id != AStored.Id)
        throw EContractorError(ContractorMissingMessage(ATarget.Id));
    TContractor c = NormalizeContractor(ATarget);
    RaiseOnError(ValidateContractor(c));
    const TDateTime stamp = Now();
    c.CreatedAt = AStored.CreatedAt;
    c.ModifiedAt = stamp;
    TContractorChangeHistory& history = ChangeHistory();
    RunInTransaction(*FConnection, [&] {
        TDbQuery& u = Statement(stRegistryUpdate);
        SetParamInt(u, QStringLiteral("status_vat"), VatStatusToDb(c.VatStatus));
        SetParamDate(u, QStringLiteral("data_statusu_vat"), c.VatStatusDate);
        SetParamText(u, QStringLiteral("numer_zapytania_vat"), c.VatRequestId);
        SetParamInt(u, QStringLiteral("vies_aktywny"), c.ViesActive ? 1 : 0);
        SetParamDate(u, QStringLiteral("data_vies"), c.ViesDate);
        SetParamText(u, QStringLiteral("regon"), c.Regon);
        SetParamDate(u, QStringLiteral("data_modyfikacji"), c.ModifiedAt);
        SetParamInt(u, QStringLiteral("id"), c.Id);
        SetCompanyParam(u);
        u.ExecSQL();
        if (u.RowsAffected() == 0)
            throw EContractorError(ContractorMissingMessage(c.Id));
        history.Add(c.Id, TContractorChangeHistory::Diff(AStored, c), ASource, stamp);
        TDbQuery& q = Statement(stAccountCheck);
        for (const TContractorBankAccount& a : std::as_const(c.BankAccounts)) {
            const auto old = std::find_if(AStored.BankAccounts.cbegin(), AStored.BankAccounts.cend(),
                                          [&](const TContractorBankAccount& B) { return B.Id == a.Id; });
            // An account is written only if it is saved, was present in AStored and has a new
            // white-list date. The date decides whether there was a new check, so a caller that
            // changes the status must change the date with it. Changes to other account fields are
            // not stored here.
            if (a.Id == 0 || old == AStored.BankAccounts.cend() || old->WhiteListDate == a.WhiteListDate)
                continue;
            SetParamInt(q, QStringLiteral("status_bialej_listy"), WhiteListStatusToDb(a.WhiteListStatus));
            SetParamDate(q, QStringLiteral("data_bialej_listy"), a.WhiteListDate);
            SetParamText(q, QStringLiteral("numer_zapytania_bialej_listy"), a.WhiteListRequestId);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            SetParamInt(q, QStringLiteral("id_kontrahent"), c.Id);
            q.ExecSQL();
        }
        history.Add(c.Id, TContractorChangeHistory::DiffAccounts(AStored.BankAccounts, c.BankAccounts), ASource, stamp);
    });
    ATarget = std::move(c);
    return ViesKeyChanged(AStored, ATarget);
}

// Adds or changes one account and puts the defaults of its currency in order. The caller's object
// is refreshed from the table at the end, because the default flag may differ from what was asked:
// the first EUR account of a contractor becomes the default even if it was saved without the flag.
void TContractorRepository::SaveBankAccount(int AContractorId, TContractorBankAccount& AAccount, const QString& ASource)
{
    RequireContractorRight(AAccount.Id != 0 ? upEdit : upAdd);
    EnsureCompanyExists();
    if (AContractorId == 0 || !ContractorExists(AContractorId))
        throw EContractorError(QStringLiteral("Najpierw zapisz kontrahenta - rachunek można dodać tylko do zapisanego kontrahenta."));
    TContractorBankAccount a = NormalizeBankAccount(AAccount);
    // Taken before any change, this list serves both the validation against the other accounts and
    // the old side of the history entry.
    const TContractorBankAccounts before = LoadBankAccounts(AContractorId);
    TContractorChangeHistory& history = ChangeHistory();
    if (a.Id != 0) {
        // Confirms that the account belongs to this contractor. Without it the UPDATE below would
        // match no row and the save would seem to have worked.
        if (OwnerOf(QStringLiteral("kontrahent_rachunek"), QStringLiteral("r"), a.Id) != AContractorId)
            throw EContractorError(
                Format(QStringLiteral("Rachunek o identyfikatorze %d nie istnieje lub należy do innego kontrahenta."), a.Id));
        for (const TContractorBankAccount& s : before)
            if (s.Id == a.Id && s.AccountNumber != a.AccountNumber) {
                // A new number was never checked against the white list.
                a.WhiteListStatus = a.IsDomestic() ? TWhiteListStatus::wlNotChecked : TWhiteListStatus::wlNotApplicable;
                a.WhiteListDate = 0;
                a.WhiteListRequestId.clear();
            }
    }
    RaiseOnError(ValidateBankAccount(a, before));
    const auto setParams = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_kontrahent"), AContractorId);
        SetParamText(Q, QStringLiteral("numer_rachunku"), a.AccountNumber);
        SetParamText(Q, QStringLiteral("waluta"), a.Currency);
        SetParamText(Q, QStringLiteral("swift"), a.Swift);
        SetParamText(Q, QStringLiteral("nazwa_banku"), a.BankName);
        SetParamText(Q, QStringLiteral("opis"), a.Description);
        SetParamInt(Q, QStringLiteral("domyslny"), a.IsDefault ? 1 : 0);
        SetParamInt(Q, QStringLiteral("status_bialej_listy"), WhiteListStatusToDb(a.WhiteListStatus));
        SetParamDate(Q, QStringLiteral("data_bialej_listy"), a.WhiteListDate);
        SetParamText(Q, QStringLiteral("numer_zapytania_bialej_listy"), a.WhiteListRequestId);
    };
    RunInTransaction(*FConnection, [&] {
        // The flag is taken from the other accounts first. Otherwise NormalizeDefaultAccounts
        // would find two defaults and keep the earlier one in stored order, undoing the user's
        // choice. A new account still has id 0 here, so the condition on id spares none of the
        // existing ones.
        if (a.IsDefault) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE kontrahent_rachunek SET domyslny = 0 WHERE id_kontrahent = "
                                                    ":id_kontrahent AND waluta = :waluta AND id <> :id"));
            SetParamInt(q, QStringLiteral("id_kontrahent"), AContractorId);
            SetParamText(q, QStringLiteral("waluta"), a.Currency);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            q.ExecSQL();
        }
        if (a.Id != 0) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE kontrahent_rachunek SET numer_rachunku = :numer_rachunku, waluta = "
                                                    ":waluta, swift = :swift, nazwa_banku = :nazwa_banku, opis = :opis, "
                                                    "domyslny = :domyslny, status_bialej_listy = :status_bialej_listy, "
                                                    "data_bialej_listy = :data_bialej_listy, numer_zapytania_bialej_listy = "
                                                    ":numer_zapytania_bialej_listy WHERE id = :id AND id_kontrahent = "
                                                    ":id_kontrahent"));
            setParams(q);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            q.ExecSQL();
        } else {
            const int order = NextOrder(QStringLiteral("kontrahent_rachunek"), AContractorId);
            a.Id = DbInsertReturningId(*FConnection, QStringLiteral("kontrahent_rachunek"),
                                       DbColumnList(QStringLiteral("id_kontrahent, kolejnosc, numer_rachunku, waluta, swift, nazwa_banku, opis, "
                                                                   "domyslny, status_bialej_listy, data_bialej_listy, "
                                                                   "numer_zapytania_bialej_listy")),
                             [&](TDbQuery& Q) {
                                 setParams(Q);
                                 SetParamInt(Q, QStringLiteral("kolejnosc"), order);
                             });
        }
        NormalizeDefaultAccounts(AContractorId);
        // The accounts are read again inside the transaction, so the history also records default
        // flags that moved on other accounts.
        history.Add(AContractorId, TContractorChangeHistory::DiffAccounts(before, LoadBankAccounts(AContractorId)), ASource, Now());
    });
    for (const TContractorBankAccount& s : LoadBankAccounts(AContractorId))
        if (s.Id == a.Id)
            AAccount = s;
}

// Works on a fresh copy of the stored account and passes it to SaveBankAccount, so the right, the
// validation, the clearing of the old default and the history entry all come from there.
void TContractorRepository::SetDefaultBankAccount(int AAccountId, const QString& ASource)
{
    const int owner = OwnerOf(QStringLiteral("kontrahent_rachunek"), QStringLiteral("r"), AAccountId);
    if (owner == 0)
        throw EContractorError(Format(QStringLiteral("Rachunek o identyfikatorze %d nie istnieje."), AAccountId));
    for (TContractorBankAccount a : LoadBankAccounts(owner))
        if (a.Id == AAccountId) {
            a.IsDefault = true;
            SaveBankAccount(owner, a, ASource);
            return;
        }
}

void TContractorRepository::DeleteBankAccount(int AAccountId, const QString& ASource)
{
    RequireContractorRight(upDelete);
    EnsureCompanyExists();
    const int owner = OwnerOf(QStringLiteral("kontrahent_rachunek"), QStringLiteral("r"), AAccountId);
    // An account that is already gone, or is outside this company, is no error: the wanted state
    // is reached.
    if (owner == 0)
        return;
    // Looks through the other tables for columns that name this account. The accounts' own table
    // is left out, as it holds the row about to go.
    const QString usage = FindReferences(QStringLiteral("id_kontrahent_rachunek"), AAccountId, {QStringLiteral("kontrahent_rachunek")});
    if (!usage.isEmpty())
        throw EContractorError(Format(QStringLiteral("Nie można usunąć rachunku - jest używany w danych: %s."), usage));
    const TContractorBankAccounts before = LoadBankAccounts(owner);
    TContractorChangeHistory& history = ChangeHistory();
    RunInTransaction(*FConnection, [&] {
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM kontrahent_rachunek WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), AAccountId);
        q.ExecSQL();
        // If the deleted account was the default, the first one left in its currency takes over.
        // Deleting the default EUR account 5 while 8 remains makes 8 the default, and the history
        // entry below shows both changes.
        NormalizeDefaultAccounts(owner);
        history.Add(owner, TContractorChangeHistory::DiffAccounts(before, LoadBankAccounts(owner)), ASource, Now());
    });
}

// Adds or changes one link. The owner is loaded in full, because the validation needs to know
// whether it has a parent and which links it already has. The related contractor must belong to
// the same company scope, which ContractorExists checks.
void TContractorRepository::SaveLink(int AContractorId, TContractorLink& ALink, const QString& ASource)
{
    RequireContractorRight(ALink.Id != 0 ? upEdit : upAdd);
    EnsureCompanyExists();
    TContractor owner;
    if (AContractorId == 0 || !FindById(AContractorId, owner))
        throw EContractorError(
            QStringLiteral("Najpierw zapisz kontrahenta - powiązanie można dodać tylko do zapisanego kontrahenta."));
    TContractorLink l = NormalizeLink(ALink);
    if (l.Id != 0 && OwnerOf(QStringLiteral("kontrahent_powiazanie"), QStringLiteral("p"), l.Id) != AContractorId)
        throw EContractorError(
            Format(QStringLiteral("Powiązanie o identyfikatorze %d nie istnieje lub należy do innego kontrahenta."), l.Id));
    if (l.Related.Id > 0 && !ContractorExists(l.Related.Id))
        throw EContractorError(Format(QStringLiteral("Kontrahent %s (identyfikator %d) nie istnieje."), l.Related.Name, l.Related.Id));
    RaiseOnError(ValidateLink(l, AContractorId, owner.HasParent(), owner.Links));
    const TContractorLinks before = owner.Links;
    TContractorChangeHistory& history = ChangeHistory();
    const auto setParams = [&](TDbQuery& Q) {
        SetParamInt(Q, QStringLiteral("id_kontrahent"), AContractorId);
        SetParamInt(Q, QStringLiteral("id_kontrahent_powiazany"), l.Related.Id);
        SetParamInt(Q, QStringLiteral("rola"), PartyRoleToDb(l.Role));
        SetParamText(Q, QStringLiteral("opis_roli"), l.OtherRoleDescription);
        if (l.HasShare)
            SetParamFloat(Q, QStringLiteral("udzial"), l.Share);
        else
            SetParamNull(Q, QStringLiteral("udzial"), TFieldType::Float);
    };
    RunInTransaction(*FConnection, [&] {
        if (l.Id != 0) {
            TDbQuery q(*FConnection, QStringLiteral("UPDATE kontrahent_powiazanie SET id_kontrahent_powiazany = "
                                                    ":id_kontrahent_powiazany, rola = :rola, opis_roli = :opis_roli, udzial = "
                                                    ":udzial WHERE id = :id AND id_kontrahent = :id_kontrahent"));
            setParams(q);
            SetParamInt(q, QStringLiteral("id"), l.Id);
            q.ExecSQL();
        } else {
            // A new link goes after the existing ones. The UPDATE above does not touch kolejnosc,
            // so an edited link keeps its place.
            const int order = NextOrder(QStringLiteral("kontrahent_powiazanie"), AContractorId);
            l.Id = DbInsertReturningId(*FConnection, QStringLiteral("kontrahent_powiazanie"),
                                       DbColumnList(QStringLiteral("id_kontrahent, id_kontrahent_powiazany, kolejnosc, rola, opis_roli, udzial")),
                             [&](TDbQuery& Q) {
                                 setParams(Q);
                                 SetParamInt(Q, QStringLiteral("kolejnosc"), order);
                             });
        }
        history.Add(AContractorId, TContractorChangeHistory::DiffLinks(before, LoadLinks(AContractorId)), ASource, Now());
    });
    for (const TContractorLink& s : LoadLinks(AContractorId))
        if (s.Id == l.Id)
            ALink = s;
}

// Removes a link without asking whether it is in use. A link that is already gone, or belongs to
// another company's contractor, is passed over silently.
void TContractorRepository::DeleteLink(int ALinkId, const QString& ASource)
{
    RequireContractorRight(upDelete);
    EnsureCompanyExists();
    const int owner = OwnerOf(QStringLiteral("kontrahent_powiazanie"), QStringLiteral("p"), ALinkId);
    if (owner == 0)
        return;
    const TContractorLinks before = LoadLinks(owner);
    TContractorChangeHistory& history = ChangeHistory();
    RunInTransaction(*FConnection, [&] {
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM kontrahent_powiazanie WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), ALinkId);
        q.ExecSQL();
        history.Add(owner, TContractorChangeHistory::DiffLinks(before, LoadLinks(owner)), ASource, Now());
    });
}

// Gives the short names of the units below a contractor, or an empty text when it has none. Save
// and DeleteBlockers use that emptiness as the answer to "has it children?".
QString TContractorRepository::ChildNames(int AId)
{
    TDbQuery q(*FConnection, QStringLiteral("SELECT nazwa_skrocona FROM kontrahent WHERE id_kontrahent_nadrzedny = "
                                            ":id_kontrahent_nadrzedny ORDER BY id"));
    SetParamInt(q, QStringLiteral("id_kontrahent_nadrzedny"), AId);
    QStringList names;
    for (q.Open(); !q.Eof(); q.Next())
        names << q.Fields(0).AsString();
    return names.join(QStringLiteral(", "));
}

QString TContractorRepository::LinkingContractorNames(int AId)
{
    // The id is selected beside the name so that DISTINCT works per contractor. One that points
    // here through several links is named once, while two different contractors with the same
    // short name are both listed.
    TDbQuery q(*FConnection, QStringLiteral("SELECT DISTINCT k.id, k.nazwa_skrocona FROM kontrahent_powiazanie p JOIN kontrahent k "
                                            "ON k.id = p.id_kontrahent WHERE p.id_kontrahent_powiazany = :id ORDER BY k.id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    QStringList names;
    for (q.Open(); !q.Eof(); q.Next())
        names << q.Fields(1).AsString();
    return names.join(QStringLiteral(", "));
}

QString TContractorRepository::QuotedName(const QString& AName) const
{
    return DbQuotedName(*FConnection, AName);
}

QStringList TContractorRepository::ColumnsOf(const QString& ATable)
{
    // The name is bound, never pasted: a table of a shared database may be named anything.
    TDbQuery q(*FConnection, IsSqlServer(*FConnection)
                                 ? QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = :t "
                                                  "ORDER BY ORDINAL_POSITION")
                                 : QStringLiteral("SELECT name FROM pragma_table_info(:t)"));
    SetParamTextAsIs(q, QStringLiteral("t"), ATable);
    QStringList r;
    for (q.Open(); !q.Eof(); q.Next())
        r << q.Fields(0).AsString();
    return r;
}

// Finds rows that refer to a record by the naming of columns, not by foreign keys, so tables that
// declare no key are covered too. It returns text such as "name (3)" for each table with matches,
// or an empty text. AColumn must begin with "id_", as the table's name is taken from what follows.
QString TContractorRepository::FindReferences(const QString& AColumn, int AId, const QStringList& AExcludedTables)
{
    const QStringList tables = FConnection->GetTableNames();
    const auto bare = [](const QString& AName) { return AName.mid(AName.lastIndexOf(u'.') + 1); };
    // For id_kontrahent the prefix is "kontrahent_". A table kontrahent_rachunek then yields the
    // key id_kontrahent_rachunek, which begins like our column but points to accounts. Such keys
    // are refused by isChildKey, while id_kontrahent_nadrzedny passes, because no table has that
    // name.
    const QString prefix = AColumn.mid(3) + u'_';
    QStringList childKeys;
    for (const QString& t : tables)
        if (bare(t).startsWith(prefix, Qt::CaseInsensitive))
            childKeys << QStringLiteral("id_") + bare(t);
    const auto isChildKey = [&](const QString& AName) {
        return std::any_of(childKeys.begin(), childKeys.end(), [&](const QString& K) {
            return AName.compare(K, Qt::CaseInsensitive) == 0 || AName.startsWith(K + u'_', Qt::CaseInsensitive);
        });
    };
    QList<QPair<QString, QString>> noted; // table, column
    for (const QString& t : tables) {
        if (AExcludedTables.contains(bare(t), Qt::CaseInsensitive))
            continue;
        QStringList columns;
        try {
            columns = ColumnsOf(t);
        } catch (const Exception&) {
            continue; // a view over a dropped table and the like: nothing can refer through it
        }
        // Takes the column itself and those that continue it after an underscore, as in a second
        // reference to the same kind of record. The underscore keeps out names that merely start
        // with the same letters.
        for (const QString& c : std::as_const(columns))
            if ((c.compare(AColumn, Qt::CaseInsensitive) == 0 || c.startsWith(AColumn + u'_', Qt::CaseInsensitive)) && !isChildKey(c))
                noted.append({t, c});
    }
    QStringList order;
    QHash<QString, qint64> totals;
    QHash<QString, QString> shown;
    for (const auto& [table, column] : std::as_const(noted)) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT COUNT(*) FROM ") + QuotedName(table) + QStringLiteral(" WHERE ")
                                     + QuotedName(column) + QStringLiteral(" = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.Open();
        const qint64 n = q.Fields(0).AsInt64();
        if (n <= 0)
            continue;
        // Totals are kept per table name regardless of case. If one column has 2 matching rows and
        // another column of the same table has 1, the table is shown with 3, so a row that refers
        // through both columns is counted twice.
        const QString key = bare(table).toLower();
        if (!totals.contains(key)) {
            order << key;
            shown.insert(key, bare(table));
        }
        totals[key] += n;
    }
    QStringList parts;
    for (const QString& key : std::as_const(order))
        parts << Format(QStringLiteral("%s (%s)"), shown.value(key), QString::number(totals.value(key)));
    return parts.join(QStringLiteral(", "));
}

// Lists in one text all that stands in the way of deleting a contractor, so the user sees the
// whole list at once. An empty text means that Delete may go on.
QString TContractorRepository::DeleteBlockers(int AId)
{
    QStringList items;
    const QString children = ChildNames(AId);
    if (!children.isEmpty())
        items << QStringLiteral("jednostki podrzędne: ") + children;
    const QString linking = LinkingContractorNames(AId);
    if (!linking.isEmpty())
        items << QStringLiteral("powiązania kontrahentów: ") + linking;
    // The three tables are left out because they are dealt with elsewhere: parents by ChildNames,
    // links from others by LinkingContractorNames, while the contractor's own accounts and links
    // are deleted along with it and must not block it.
    const QString tables = FindReferences(QStringLiteral("id_kontrahent"), AId,
                                          {QStringLiteral("kontrahent"), QStringLiteral("kontrahent_rachunek"),
                                           QStringLiteral("kontrahent_powiazanie")});
    if (!tables.isEmpty())
        items << QStringLiteral("dane w tabelach: ") + tables;
    return items.join(QStringLiteral("; "));
}

// Deletes a contractor that nothing refers to. One that does not exist in this company is passed
// over silently. The blockers are gathered before the transaction, and the foreign keys still
// stand behind them for a reference that appears in between.
void TContractorRepository::Delete(int AId, const QString& ASource)
{
    RequireContractorRight(upDelete);
    EnsureCompanyExists();
    if (!ContractorExists(AId))
        return;
    TContractor deleted;
    const bool found = FindById(AId, deleted);
    const QString blockers = DeleteBlockers(AId);
    if (!blockers.isEmpty())
        throw EContractorError(Format(QStringLiteral("Nie można usunąć kontrahenta %s - są do niego przypisane dane: %s."),
                                      found ? deleted.ShortName : QString::number(AId), blockers));
    TContractorChangeHistory& history = ChangeHistory();
    RunInTransaction(*FConnection, [&] {
        history.Add(AId, TContractorChangeHistory::Deleted(deleted), ASource, Now());
        // Accounts and links go before the contractor they refer to, so no foreign key is broken
        // on the way and the result does not hang on the cascade.
        for (const char* sql : {"DELETE FROM kontrahent_rachunek WHERE id_kontrahent = :id",
                                "DELETE FROM kontrahent_powiazanie WHERE id_kontrahent = :id", "DELETE FROM kontrahent WHERE id = :id"}) {
            TDbQuery q(*FConnection, QString::fromLatin1(sql));
            SetParamInt(q, QStringLiteral("id"), AId);
            q.ExecSQL();
        }
    });
    // An empty TContractor stands for the state after deletion, so the set of NIPs is read again
    // only when the deleted contractor counted in it.
    if (found && ViesKeyChanged(deleted, TContractor()))
        RefreshViesActiveNips();
}
