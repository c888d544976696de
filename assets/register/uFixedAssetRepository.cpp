/*
 * Stores fixed asset cards and their value changes for SQL Server and SQLite, and builds the
 * tables through numbered migration steps. A write goes through the user's right, the company
 * check, validation and a comparison with the posted write-offs, and then one transaction stores
 * the row and refreshes the card's write-offs. Reads of cards share one column list and one row
 * reader, so whatever a step adds to the card table must be added to the list, the binder and the
 * reader as well. Plans, one-off totals and disposals are not stored by the code here but worked
 * out from the cards, their changes, the company's transition date and its suspensions.
 * CreateSchema has to run before the card methods, because they name columns from the later steps.
 */
#include "assets/register/uFixedAssetRepository.h"

#include "assets/register/uBusinessSuspensionRepository.h"
#include "assets/register/uKstCatalog.h"
#include "assets/vehicles/uVehicleRepository.h"
#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "invoices/storage/uProjectCostLinks.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/data/SQLiteRows.h"
#include "platform/rtl/Format.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "users/uUsers.h"

#include <QLocale>

namespace {

// HasModule, AddProc and MigrateModule must be given the same key. With another spelling in one of
// them the migrator would not find the steps registered under this one.
const QString FaModule = QStringLiteral("SrodkiTrwale");
const QString FaFunction = QStringLiteral("FIXED_ASSETS");
// Shared by the two places in Save that detect a concurrent edit: the version comparison after
// reading and the conditional UPDATE.
const QString FaConflictMessage = QStringLiteral("Kartę zmienił w międzyczasie inny użytkownik - otwórz ją ponownie.");

// The error type is passed as a template argument, so a missing right reaches the caller as the
// same class of error as the other refusals of the register.
void FaRequire(TUserPermission ARight)
{
    RequireSessionRight<EFixedAssetError>(FaFunction, ARight);
}

// Every column of srodek_trwaly but id, in the order of the insert.
const QStringList& FaCardColumns()
{
    // Built once and used by the SELECT, the INSERT and the UPDATE. Save derives the parameter
    // names from these column names, so a name here without a matching line in FaBindCard leaves a
    // parameter without a value.
    static const QStringList c = DbColumnList(QStringLiteral(
        "id_firma, rodzaj, numer_inwentarzowy, nazwa, symbol_kst, rodzaj_wnip, data_nabycia, data_przyjecia, "
        "data_wprowadzenia, dokument, zrodlo, wartosc_poczatkowa, procent_wykorzystania, metoda, stawka, wspolczynnik, "
        "okres_indywidualny, podstawa_indywidualna, budynek_krotki, lata_uzywania, czestotliwosc, kwota_jednorazowa, "
        "id_pojazd, limit_wartosci, umorzenie_poczatkowe, odpisy_roku_przejscia, data_zbycia, sposob_zbycia, "
        "przyczyna_zbycia, uwagi, wersja, data_utworzenia, data_modyfikacji, id_faktura_zakupu, sezon_miesiace, "
        "vat_naliczony, vat_odliczenie, zbycie_zwolnione, vat_proporcja, id_projekt, zbycie_wartosc, zbycie_stawka_vat, "
        "zbycie_vat, id_faktura_sprzedazy, id_rejestr_vat_zbycie"));
    return c;
}

// Fills the parameters named after FaCardColumns, for both the insert and the update. The id is
// left out because the database assigns it on insert, and Save binds it separately for the update.
void FaBindCard(TDbQuery& q, const TFixedAsset& a)
{
    SetParamInt(q, QStringLiteral("id_firma"), a.CompanyId);
    SetParamInt(q, QStringLiteral("rodzaj"), FixedAssetKindCode(a.Kind));
    SetParamText(q, QStringLiteral("numer_inwentarzowy"), a.InventoryNumber);
    SetParamText(q, QStringLiteral("nazwa"), a.Name);
    SetParamText(q, QStringLiteral("symbol_kst"), a.KstSymbol);
    SetParamInt(q, QStringLiteral("rodzaj_wnip"), IntangibleKindCode(a.IntangibleKind));
    SetParamDate(q, QStringLiteral("data_nabycia"), a.AcquisitionDate);
    SetParamDate(q, QStringLiteral("data_przyjecia"), a.UseDate);
    SetParamDate(q, QStringLiteral("data_wprowadzenia"), a.EntryDate);
    SetParamText(q, QStringLiteral("dokument"), a.Document);
    SetParamInt(q, QStringLiteral("zrodlo"), AssetSourceCode(a.Source));
    SetParamCurrencyAsFloat(q, QStringLiteral("wartosc_poczatkowa"), a.InitialValue);
    SetParamCurrencyAsFloat(q, QStringLiteral("procent_wykorzystania"), a.BusinessUsePercent);
    SetParamInt(q, QStringLiteral("metoda"), DepreciationMethodCode(a.Method));
    SetParamCurrencyAsFloat(q, QStringLiteral("stawka"), a.Rate);
    SetParamCurrencyAsFloat(q, QStringLiteral("wspolczynnik"), a.Coefficient);
    SetParamInt(q, QStringLiteral("okres_indywidualny"), a.IndividualMonths);
    SetParamInt(q, QStringLiteral("podstawa_indywidualna"), IndividualBasisCode(a.IndividualBasis));
    SetParamInt(q, QStringLiteral("budynek_krotki"), a.ShortBuilding ? 1 : 0);
    SetParamInt(q, QStringLiteral("lata_uzywania"), a.YearsUsedBefore);
    SetParamInt(q, QStringLiteral("czestotliwosc"), DepreciationFrequencyCode(a.Frequency));
    SetParamCurrencyAsFloat(q, QStringLiteral("kwota_jednorazowa"), a.OneOffAmount);
    SetParamInt(q, QStringLiteral("id_pojazd"), a.VehicleId);
    SetParamCurrencyAsFloat(q, QStringLiteral("limit_wartosci"), a.CostLimit);
    SetParamCurrencyAsFloat(q, QStringLiteral("umorzenie_poczatkowe"), a.OpeningAccumulated);
    SetParamCurrencyAsFloat(q, QStringLiteral("odpisy_roku_przejscia"), a.OpeningYearDepreciation);
    SetParamDate(q, QStringLiteral("data_zbycia"), a.DisposalDate);
    SetParamInt(q, QStringLiteral("sposob_zbycia"), DisposalKindCode(a.DisposalKind));
    SetParamText(q, QStringLiteral("przyczyna_zbycia"), a.DisposalReason);
    SetParamText(q, QStringLiteral("uwagi"), a.Notes);
    // This is the new version number. The version that was read goes into the differently named
    // parameter wersja_odczytana, so that one UPDATE can test the old number and write the new
    // one.
    SetParamInt(q, QStringLiteral("wersja"), a.Version);
    SetParamDateTime(q, QStringLiteral("data_utworzenia"), a.CreatedAt);
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), a.ModifiedAt);
    SetParamInt(q, QStringLiteral("id_faktura_zakupu"), a.PurchaseInvoiceId);
    SetParamInt(q, QStringLiteral("sezon_miesiace"), a.SeasonMonths);
    SetParamCurrencyAsFloat(q, QStringLiteral("vat_naliczony"), a.InputVat);
    SetParamCurrencyAsFloat(q, QStringLiteral("vat_odliczenie"), a.VatDeductionPercent);
    SetParamInt(q, QStringLiteral("zbycie_zwolnione"), a.DisposalVatExempt ? 1 : 0);
    SetParamInt(q, QStringLiteral("vat_proporcja"), a.VatProportion ? 1 : 0);
    // id_projekt is the one id on the card added as a nullable column (FaStep5), so it is bound
    // with an extra flag. A negative id is brought to 0 first.
    SetParamInt(q, QStringLiteral("id_projekt"), a.ProjectId > 0 ? a.ProjectId : 0, true);
    SetParamCurrencyAsFloat(q, QStringLiteral("zbycie_wartosc"), a.DisposalValue);
    SetParamText(q, QStringLiteral("zbycie_stawka_vat"), a.DisposalVatRate);
    SetParamCurrencyAsFloat(q, QStringLiteral("zbycie_vat"), a.DisposalVat);
    SetParamInt(q, QStringLiteral("id_faktura_sprzedazy"), a.DisposalInvoiceId);
    SetParamInt(q, QStringLiteral("id_rejestr_vat_zbycie"), a.DisposalVatEntryId);
}

template <class TRow>
TDateTime FaDay(const TRow& r, const char* AName)
{
    // A NULL date becomes 0, the value the register uses for no date. The time part is cut off, so
    // that days compare equal whatever time was stored with them.
    return r.IsNull(AName) ? 0 : DateOf(r.DateTime(AName));
}

template <class TRow>
TDateTime FaTime(const TRow& r, const char* AName)
{
    // Unlike FaDay this keeps the time of day, which the creation and modification stamps need.
    return r.IsNull(AName) ? 0 : r.DateTime(AName);
}

// One card from TDbRow or, for the many cards of a generation, from SQLite's statement.
template <class TRow>
TFixedAsset FaReadCard(const TRow& r)
{
    // Fields are read by column name, so the order of the SELECT does not matter here, but a
    // column missing from it does. Both row types must offer the same Int, Text, Money, DateTime
    // and IsNull calls for the template to compile.
    TFixedAsset a;
    a.Id = r.Int("id");
    a.CompanyId = r.Int("id_firma");
    // Enumerations are stored as codes. A new enumerator therefore needs its code in both
    // directions before a card that uses it can be saved and read back.
    a.Kind = FixedAssetKindFromCode(r.Int("rodzaj"));
    a.InventoryNumber = r.Text("numer_inwentarzowy");
    a.Name = r.Text("nazwa");
    a.KstSymbol = r.Text("symbol_kst");
    a.IntangibleKind = IntangibleKindFromCode(r.Int("rodzaj_wnip"));
    a.AcquisitionDate = FaDay(r, "data_nabycia");
    a.UseDate = FaDay(r, "data_przyjecia");
    a.EntryDate = FaDay(r, "data_wprowadzenia");
    a.Document = r.Text("dokument");
    a.Source = AssetSourceFromCode(r.Int("zrodlo"));
    a.InitialValue = r.Money("wartosc_poczatkowa");
    a.BusinessUsePercent = r.Money("procent_wykorzystania");
    a.Method = DepreciationMethodFromCode(r.Int("metoda"));
    a.Rate = r.Money("stawka");
    a.Coefficient = r.Money("wspolczynnik");
    a.IndividualMonths = r.Int("okres_indywidualny");
    a.IndividualBasis = IndividualBasisFromCode(r.Int("podstawa_indywidualna"));
    // Flags are SMALLINT columns: FaBindCard writes 1 or 0, and a value other than 0 is read as
    // true.
    a.ShortBuilding = r.Int("budynek_krotki") != 0;
    a.YearsUsedBefore = r.Int("lata_uzywania");
    a.Frequency = DepreciationFrequencyFromCode(r.Int("czestotliwosc"));
    a.OneOffAmount = r.Money("kwota_jednorazowa");
    a.VehicleId = r.Int("id_pojazd");
    a.CostLimit = r.Money("limit_wartosci");
    a.OpeningAccumulated = r.Money("umorzenie_poczatkowe");
    a.OpeningYearDepreciation = r.Money("odpisy_roku_przejscia");
    a.DisposalDate = FaDay(r, "data_zbycia");
    a.DisposalKind = DisposalKindFromCode(r.Int("sposob_zbycia"));
    a.DisposalReason = r.Text("przyczyna_zbycia");
    a.Notes = r.Text("uwagi");
    a.Version = r.Int("wersja");
    a.CreatedAt = FaTime(r, "data_utworzenia");
    a.ModifiedAt = FaTime(r, "data_modyfikacji");
    a.PurchaseInvoiceId = r.Int("id_faktura_zakupu");
    a.SeasonMonths = r.Int("sezon_miesiace");
    a.InputVat = r.Money("vat_naliczony");
    a.VatDeductionPercent = r.Money("vat_odliczenie");
    a.DisposalVatExempt = r.Int("zbycie_zwolnione") != 0;
    a.VatProportion = r.Int("vat_proporcja") != 0;
    a.ProjectId = r.Int("id_projekt");
    a.DisposalValue = r.Money("zbycie_wartosc");
    a.DisposalVatRate = r.Text("zbycie_stawka_vat");
    a.DisposalVat = r.Money("zbycie_vat");
    a.DisposalInvoiceId = r.Int("id_faktura_sprzedazy");
    a.DisposalVatEntryId = r.Int("id_rejestr_vat_zbycie");
    return a;
}

// Ends with WHERE, so a user of this text has to append a condition, and a sort order where one
// matters. The columns are those that FaReadChanges reads by name.
const QString FaChangeSelect = QStringLiteral(
    "SELECT id, id_srodek_trwaly, data, rodzaj, kwota, stawka, opis, dokument, data_utworzenia FROM srodek_trwaly_zmiana WHERE ");

// The caller binds the parameters beforehand; the query is opened here. The order of the result is
// that of the query's ORDER BY, which the single-row lookup in DeleteChange does without.
TFixedAssetChanges FaReadChanges(TDbQuery& q)
{
    TFixedAssetChanges r;
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TFixedAssetChange c;
        c.Id = row.Int("id");
        c.AssetId = row.Int("id_srodek_trwaly");
        c.Date = FaDay(row, "data");
        c.Kind = FixedAssetChangeKindFromCode(row.Int("rodzaj"));
        c.Amount = row.Money("kwota");
        c.Rate = row.Money("stawka");
        c.Description = row.Text("opis");
        c.Document = row.Text("dokument");
        c.CreatedAt = FaTime(row, "data_utworzenia");
        r.append(c);
    }
    return r;
}

// --- migrations -------------------------------------------------------------------------------------------

void FaStep1(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    auto vc = [&](int n) { return DbVarCharType(C, n); };
    C.ExecSQL(QStringLiteral("CREATE TABLE srodek_trwaly (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, rodzaj SMALLINT DEFAULT 1 NOT NULL, numer_inwentarzowy ") + vc(30)
              + QStringLiteral(" NOT NULL, nazwa ") + vc(200) + QStringLiteral(" NOT NULL, symbol_kst ") + vc(3)
              + QStringLiteral(", rodzaj_wnip SMALLINT DEFAULT 1 NOT NULL, data_nabycia ") + dt + QStringLiteral(" NOT NULL, data_przyjecia ")
              + dt + QStringLiteral(" NOT NULL, data_wprowadzenia ") + dt + QStringLiteral(" NOT NULL, dokument ") + vc(100)
              + QStringLiteral(", zrodlo SMALLINT DEFAULT 1 NOT NULL, wartosc_poczatkowa DECIMAL(15,2) NOT NULL, "
                               "procent_wykorzystania DECIMAL(7,2) DEFAULT 100 NOT NULL, metoda SMALLINT DEFAULT 1 NOT NULL, "
                               "stawka DECIMAL(7,2) DEFAULT 0 NOT NULL, wspolczynnik DECIMAL(5,2) DEFAULT 1 NOT NULL, "
                               "okres_indywidualny INTEGER DEFAULT 0 NOT NULL, podstawa_indywidualna SMALLINT DEFAULT 0 NOT NULL, "
                               "budynek_krotki SMALLINT DEFAULT 0 NOT NULL, lata_uzywania INTEGER DEFAULT -1 NOT NULL, "
                               "czestotliwosc SMALLINT DEFAULT 1 NOT NULL, kwota_jednorazowa DECIMAL(15,2) DEFAULT 0 NOT NULL, "
                               "id_pojazd INTEGER DEFAULT 0 NOT NULL, limit_wartosci DECIMAL(15,2) DEFAULT 0 NOT NULL, "
                               "umorzenie_poczatkowe DECIMAL(15,2) DEFAULT 0 NOT NULL, "
                               "odpisy_roku_przejscia DECIMAL(15,2) DEFAULT 0 NOT NULL, data_zbycia ")
              + dt + QStringLiteral(", sposob_zbycia SMALLINT DEFAULT 0 NOT NULL, przyczyna_zbycia ") + vc(500)
              + QStringLiteral(", uwagi ") + vc(500) + QStringLiteral(", wersja INTEGER DEFAULT 1 NOT NULL, data_utworzenia ") + dt
              + QStringLiteral(", data_modyfikacji ") + dt
              + QStringLiteral(", CONSTRAINT fk_srodek_trwaly_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT uq_srodek_trwaly_numer UNIQUE (id_firma, numer_inwentarzowy), "
                               "CONSTRAINT ck_srodek_trwaly_wartosc CHECK (wartosc_poczatkowa > 0))"));
    // A change stores both an amount and a rate, with 0 as the default of each, so one table
    // serves the different kinds in rodzaj.
    C.ExecSQL(QStringLiteral("CREATE TABLE srodek_trwaly_zmiana (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_srodek_trwaly INTEGER NOT NULL, data ") + dt
              + QStringLiteral(" NOT NULL, rodzaj SMALLINT NOT NULL, kwota DECIMAL(15,2) DEFAULT 0 NOT NULL, "
                               "stawka DECIMAL(7,2) DEFAULT 0 NOT NULL, opis ")
              + vc(500) + QStringLiteral(", dokument ") + vc(100) + QStringLiteral(", data_utworzenia ") + dt
              + QStringLiteral(", CONSTRAINT fk_srodek_trwaly_zmiana_srodek FOREIGN KEY (id_srodek_trwaly) "
                               "REFERENCES srodek_trwaly (id))"));
    // One row per card and month, held by the unique constraint, so a month cannot be written off
    // twice. A row with stan 2 is posted, and Delete refuses a card that has one. The accumulated
    // and net values are stored with the month's amount.
    C.ExecSQL(QStringLiteral("CREATE TABLE amortyzacja_odpis (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, id_srodek_trwaly INTEGER NOT NULL, rok SMALLINT NOT NULL, "
                               "miesiac SMALLINT NOT NULL, kwota DECIMAL(15,2) NOT NULL, "
                               "kwota_niekosztowa DECIMAL(15,2) DEFAULT 0 NOT NULL, umorzenie DECIMAL(15,2) NOT NULL, "
                               "wartosc_netto DECIMAL(15,2) NOT NULL, jednorazowy SMALLINT DEFAULT 0 NOT NULL, "
                               "stan SMALLINT DEFAULT 1 NOT NULL, data_zaksiegowania ")
              + dt + QStringLiteral(", zaksiegowal ") + vc(100) + QStringLiteral(", data_utworzenia ") + dt
              + QStringLiteral(", data_modyfikacji ") + dt
              + QStringLiteral(", CONSTRAINT fk_amortyzacja_odpis_srodek FOREIGN KEY (id_srodek_trwaly) REFERENCES srodek_trwaly (id), "
                               "CONSTRAINT uq_amortyzacja_odpis_miesiac UNIQUE (id_srodek_trwaly, rok, miesiac), "
                               "CONSTRAINT ck_amortyzacja_odpis_stan CHECK (stan IN (1, 2)))"));
    // The company id is repeated in each write-off, so a company's month can be found through this
    // index without joining the cards.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_amortyzacja_odpis_firma ON amortyzacja_odpis (id_firma, rok, miesiac)"));
}

// The column is NOT NULL, so it needs a default for the cards already stored: they get 0, which
// stands for no purchase invoice.
void FaStep2(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD id_faktura_zakupu INTEGER DEFAULT 0 NOT NULL"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_srodek_trwaly_faktura ON srodek_trwaly (id_faktura_zakupu)"));
}

void FaStep3(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD sezon_miesiace INTEGER DEFAULT 0 NOT NULL"));
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD vat_naliczony DECIMAL(15,2) DEFAULT 0 NOT NULL"));
    // Existing cards get 100 percent here, while their input VAT above starts at 0. A default of 0
    // would have turned them into cards without any deduction.
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD vat_odliczenie DECIMAL(7,2) DEFAULT 100 NOT NULL"));
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD zbycie_zwolnione SMALLINT DEFAULT 0 NOT NULL"));
}

void FaStep4(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD vat_proporcja SMALLINT DEFAULT 0 NOT NULL"));
}

void FaStep5(TDbConnection& C)
{
    // Nullable and without a default, so existing cards hold NULL here and not 0 as in the other
    // id columns added to this table.
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD id_projekt INTEGER"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_srodek_trwaly_projekt ON srodek_trwaly (id_projekt)"));
}

// Holds write-offs taken over from an earlier program in a table of their own, so they do not mix
// with the rows of amortyzacja_odpis. There is no stan column, because these rows are not posted
// from here. Delete clears them together with the card.
void FaStep6(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C);
    C.ExecSQL(QStringLiteral("CREATE TABLE amortyzacja_odpis_poprzedni (id ") + DbIdentityKeyType(C)
              + QStringLiteral(", id_firma INTEGER NOT NULL, id_srodek_trwaly INTEGER NOT NULL, rok SMALLINT NOT NULL, "
                               "miesiac SMALLINT NOT NULL, kwota DECIMAL(15,2) NOT NULL, "
                               "kwota_niekosztowa DECIMAL(15,2) DEFAULT 0 NOT NULL, umorzenie DECIMAL(15,2) NOT NULL, "
                               "wartosc_netto DECIMAL(15,2) NOT NULL, zrodlo ")
              + DbVarCharType(C, 50) + QStringLiteral(", data_utworzenia ") + dt
              + QStringLiteral(", CONSTRAINT fk_amortyzacja_poprzedni_srodek FOREIGN KEY (id_srodek_trwaly) "
                               "REFERENCES srodek_trwaly (id), "
                               "CONSTRAINT uq_amortyzacja_poprzedni_miesiac UNIQUE (id_srodek_trwaly, rok, miesiac))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_amortyzacja_poprzedni_firma ON amortyzacja_odpis_poprzedni (id_firma, rok, miesiac)"));
}

// The balance-sheet plan and the assets under construction; their repositories read these tables.
void FaStep7(TDbConnection& C)
{
    const QString key = DbIdentityKeyType(C);
    const QString dt = DbDateTimeType(C);
    auto vc = [&](int n) { return DbVarCharType(C, n); };
    // A company cannot have two periods starting on the same day, and a period may be as short as
    // one day, since data_do may equal data_od.
    C.ExecSQL(QStringLiteral("CREATE TABLE srodek_trwaly_bilans_okres (id ") + key
              + QStringLiteral(", id_firma INTEGER NOT NULL, data_od ") + dt + QStringLiteral(" NOT NULL, data_do ") + dt
              + QStringLiteral(" NOT NULL, utworzyl ") + vc(100) + QStringLiteral(", data_utworzenia ") + dt
              + QStringLiteral(", CONSTRAINT fk_srodek_trwaly_bilans_okres_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT uq_srodek_trwaly_bilans_okres_od UNIQUE (id_firma, data_od), "
                               "CONSTRAINT ck_srodek_trwaly_bilans_okres_daty CHECK (data_do >= data_od))"));
    // The unique constraint on id_srodek_trwaly allows one balance-sheet plan per card. miesiac_od
    // and miesiac_przejscia may be NULL, while the amounts and the rate fall back to defaults.
    C.ExecSQL(QStringLiteral("CREATE TABLE srodek_trwaly_bilansowy (id ") + key
              + QStringLiteral(", id_srodek_trwaly INTEGER NOT NULL, metoda SMALLINT DEFAULT 1 NOT NULL, "
                               "stawka DECIMAL(7,2) DEFAULT 0 NOT NULL, wspolczynnik DECIMAL(5,2) DEFAULT 1 NOT NULL, "
                               "okres_uzytkowania INTEGER DEFAULT 0 NOT NULL, wartosc_rezydualna DECIMAL(18,2) DEFAULT 0 NOT NULL, "
                               "wartosc_poczatkowa DECIMAL(18,2) DEFAULT 0 NOT NULL, miesiac_od ")
              + dt + QStringLiteral(", jednostki_razem DECIMAL(18,4) DEFAULT 0 NOT NULL, "
                                    "umorzenie_poczatkowe DECIMAL(18,2) DEFAULT 0 NOT NULL, miesiac_przejscia ")
              + dt + QStringLiteral(", uwagi ") + vc(500) + QStringLiteral(", utworzyl ") + vc(100) + QStringLiteral(", data_utworzenia ")
              + dt + QStringLiteral(", zmienil ") + vc(100) + QStringLiteral(", data_modyfikacji ") + dt
              + QStringLiteral(", wersja INTEGER DEFAULT 1 NOT NULL, "
                               "CONSTRAINT fk_srodek_trwaly_bilansowy_srodek FOREIGN KEY (id_srodek_trwaly) REFERENCES srodek_trwaly (id), "
                               "CONSTRAINT uq_srodek_trwaly_bilansowy_srodek UNIQUE (id_srodek_trwaly), "
                               "CONSTRAINT ck_srodek_trwaly_bilansowy_metoda CHECK (metoda BETWEEN 1 AND 6))"));
    // Several rows per card are allowed, even on the same day. The index that follows is ordered
    // by card and date, which suits reading one card's history in order.
    C.ExecSQL(QStringLiteral("CREATE TABLE srodek_trwaly_odpis_aktualizujacy (id ") + key
              + QStringLiteral(", id_srodek_trwaly INTEGER NOT NULL, data ") + dt
              + QStringLiteral(" NOT NULL, rodzaj SMALLINT NOT NULL, kwota DECIMAL(18,2) NOT NULL, opis ") + vc(500)
              + QStringLiteral(", dokument ") + vc(100) + QStringLiteral(", utworzyl ") + vc(100) + QStringLiteral(", data_utworzenia ") + dt
              + QStringLiteral(", CONSTRAINT fk_srodek_trwaly_odpis_akt_srodek FOREIGN KEY (id_srodek_trwaly) REFERENCES srodek_trwaly (id), "
                               "CONSTRAINT ck_srodek_trwaly_odpis_akt_rodzaj CHECK (rodzaj IN (1, 2)), "
                               "CONSTRAINT ck_srodek_trwaly_odpis_akt_kwota CHECK (kwota > 0))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_srodek_trwaly_odpis_akt_srodek ON srodek_trwaly_odpis_aktualizujacy (id_srodek_trwaly, data)"));
    // Units have four decimal places, so fractional quantities can be stored. A card has at most
    // one row for a month, and a correction therefore has to replace that row.
    C.ExecSQL(QStringLiteral("CREATE TABLE srodek_trwaly_bilans_jednostki (id ") + key
              + QStringLiteral(", id_srodek_trwaly INTEGER NOT NULL, rok SMALLINT NOT NULL, miesiac SMALLINT NOT NULL, "
                               "jednostki DECIMAL(18,4) NOT NULL, "
                               "CONSTRAINT fk_srodek_trwaly_bilans_jedn_srodek FOREIGN KEY (id_srodek_trwaly) REFERENCES srodek_trwaly (id), "
                               "CONSTRAINT ck_srodek_trwaly_bilans_jedn_miesiac CHECK (miesiac BETWEEN 1 AND 12), "
                               "CONSTRAINT uq_srodek_trwaly_bilans_jedn_miesiac UNIQUE (id_srodek_trwaly, rok, miesiac))"));
    // Investments are created before their movements because the movement table refers to this
    // one. The number is unique within a company, so two companies may use the same number.
    C.ExecSQL(QStringLiteral("CREATE TABLE srodek_trwaly_budowa (id ") + key
              + QStringLiteral(", id_firma INTEGER NOT NULL, numer ") + vc(30) + QStringLiteral(" NOT NULL, nazwa ") + vc(200)
              + QStringLiteral(" NOT NULL, data_rozpoczecia ") + dt + QStringLiteral(" NOT NULL, uwagi ") + vc(500)
              + QStringLiteral(", utworzyl ") + vc(100) + QStringLiteral(", data_utworzenia ") + dt + QStringLiteral(", zmienil ") + vc(100)
              + QStringLiteral(", data_modyfikacji ") + dt
              + QStringLiteral(", wersja INTEGER DEFAULT 1 NOT NULL, "
                               "CONSTRAINT fk_srodek_trwaly_budowa_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT uq_srodek_trwaly_budowa_numer UNIQUE (id_firma, numer))"));
    // The amount must be above zero for all three kinds, so direction lies in rodzaj.
    // id_srodek_trwaly is nullable and has no foreign key, which means the database does not clear
    // it when a card goes; Delete removes the rows of kind 2 itself.
    C.ExecSQL(QStringLiteral("CREATE TABLE srodek_trwaly_budowa_pozycja (id ") + key
              + QStringLiteral(", id_srodek_trwaly_budowa INTEGER NOT NULL, data ") + dt
              + QStringLiteral(" NOT NULL, rodzaj SMALLINT NOT NULL, kwota DECIMAL(18,2) NOT NULL, id_srodek_trwaly INTEGER, "
                               "id_faktura_zakupu INTEGER DEFAULT 0 NOT NULL, dokument ")
              + vc(100) + QStringLiteral(", opis ") + vc(500) + QStringLiteral(", utworzyl ") + vc(100) + QStringLiteral(", data_utworzenia ") + dt
              + QStringLiteral(", CONSTRAINT fk_srodek_trwaly_budowa_poz_budowa FOREIGN KEY (id_srodek_trwaly_budowa) "
                               "REFERENCES srodek_trwaly_budowa (id), "
                               "CONSTRAINT ck_srodek_trwaly_budowa_poz_rodzaj CHECK (rodzaj IN (1, 2, 3)), "
                               "CONSTRAINT ck_srodek_trwaly_budowa_poz_kwota CHECK (kwota > 0))"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_srodek_trwaly_budowa_poz_budowa ON srodek_trwaly_budowa_pozycja (id_srodek_trwaly_budowa, data)"));
    // Lets the deletion of a card find the movements that point at it without reading the whole
    // table.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_srodek_trwaly_budowa_poz_srodek ON srodek_trwaly_budowa_pozycja (id_srodek_trwaly)"));
}

void FaStep8(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD zbycie_wartosc DECIMAL(15,2) DEFAULT 0 NOT NULL"));
    // The VAT rate is text and may be NULL, unlike the numeric columns around it, which give
    // existing cards 0.
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD zbycie_stawka_vat ") + DbVarCharType(C, 10));
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD zbycie_vat DECIMAL(15,2) DEFAULT 0 NOT NULL"));
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD id_faktura_sprzedazy INTEGER DEFAULT 0 NOT NULL"));
    C.ExecSQL(QStringLiteral("ALTER TABLE srodek_trwaly ADD id_rejestr_vat_zbycie INTEGER DEFAULT 0 NOT NULL"));
    // Serves FindBySaleInvoice, which looks up a card by this column alone.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_srodek_trwaly_faktura_sprzedazy ON srodek_trwaly (id_faktura_sprzedazy)"));
}

// Per card, the months up to which its stored write-offs are known to equal its plan, and the plan's digest: a
// month's generation then compares only later rows. On SQLite any write of a row in a covered month drops the
// mark, whoever makes it; other engines never use the marks.
void FaStep9(TDbConnection& C)
{
    // The two digest columns need 64 bits. INTEGER in SQLite already holds that much, while in SQL
    // Server it has 32 bits and BIGINT is required.
    const QString big = C.IsSQLite() ? QStringLiteral("INTEGER") : QStringLiteral("BIGINT");
    C.ExecSQL(DbCreateTable(C, QStringLiteral("amortyzacja_zgodnosc"),
                            DbColumn(QStringLiteral("id_srodek_trwaly"), DbIntegerType(C), true)
                                + DbColumn(QStringLiteral("okres"), DbIntegerType(C), true)
                                + DbColumn(QStringLiteral("skrot1"), big, true) + DbColumn(QStringLiteral("skrot2"), big, true),
                            false,
                            {QStringLiteral("CONSTRAINT fk_amortyzacja_zgodnosc_srodek FOREIGN KEY (id_srodek_trwaly) "
                                            "REFERENCES srodek_trwaly (id)"),
                             QStringLiteral("CONSTRAINT uq_amortyzacja_zgodnosc_srodek UNIQUE (id_srodek_trwaly)")}));
    if (!C.IsSQLite())
        return;
    // Months are counted as year * 12 + month - 1, so March 2024 is 2024 * 12 + 3 - 1 = 24290.
    // Writing that month drops a mark of 24290 or later and leaves a mark of 24289, which ends in
    // February. The %1 becomes NEW or OLD, and the closing semicolon is required inside a trigger
    // body.
    const QString drop = QStringLiteral("DELETE FROM amortyzacja_zgodnosc WHERE id_srodek_trwaly = %1.id_srodek_trwaly "
                                        "AND okres >= %1.rok * 12 + %1.miesiac - 1;");
    C.ExecSQL(QStringLiteral("CREATE TRIGGER tr_amortyzacja_odpis_zgodnosc_ins AFTER INSERT ON amortyzacja_odpis BEGIN ")
              + drop.arg(QStringLiteral("NEW")) + QStringLiteral(" END"));
    // The column list leaves out stan and the posting stamps, so posting a month does not drop the
    // mark. OLD and NEW are both cleared because an update may move a row to another month or
    // card, which affects the place it left as well as the one it reaches.
    C.ExecSQL(QStringLiteral("CREATE TRIGGER tr_amortyzacja_odpis_zgodnosc_upd AFTER UPDATE OF id_srodek_trwaly, rok, miesiac, kwota, "
                             "kwota_niekosztowa, umorzenie, wartosc_netto, jednorazowy ON amortyzacja_odpis BEGIN ")
              + drop.arg(QStringLiteral("OLD")) + u' ' + drop.arg(QStringLiteral("NEW")) + QStringLiteral(" END"));
    C.ExecSQL(QStringLiteral("CREATE TRIGGER tr_amortyzacja_odpis_zgodnosc_del AFTER DELETE ON amortyzacja_odpis BEGIN ")
              + drop.arg(QStringLiteral("OLD")) + QStringLiteral(" END"));
}

// ARate as its shortest decimal text, rounded to four places with halves to even.
Currency FaRateToFourPlaces(double ARate)
{
    // Written as a negated comparison so that NaN is caught too. The upper bound keeps whole *
    // 10000 far inside 64 bits: 1e9 gives 1e13. Such rates yield zero, which DeMinimisOneOffLimit
    // takes as no rate.
    if (!(ARate > 0) || ARate > 1e9)
        return Currency();
    // The shortest text that reads back as the same double drops the binary tail, so 4.28465 is
    // rounded as the decimal number it stands for and not as a value slightly beside it.
    const QString text = QString::number(ARate, 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(u'.');
    const qint64 whole = (dot < 0 ? text : text.left(dot)).toLongLong();
    const QString frac = dot < 0 ? QString() : text.mid(dot + 1);
    // Padding with zeros makes short fractions line up: for 4.5 the fraction 5 becomes 5000, and
    // raw is 4 * 10000 + 5000 = 45000, a count of ten-thousandths.
    qint64 raw = whole * 10000 + (frac.left(4) + QStringLiteral("0000")).left(4).toLongLong();
    const QString rest = frac.mid(4);
    if (!rest.isEmpty()) {
        const int first = rest.at(0).digitValue();
        // Tells an exact half from more than a half: it turns true when a digit other than 0
        // follows the first dropped one.
        bool beyond = false;
        for (qsizetype i = 1; i < rest.size(); ++i)
            beyond = beyond || rest.at(i) != u'0';
        // Halves go to the even neighbour. 4.28465 has raw 42846 and rest 5, and stays 4.2846
        // because 42846 is even; 4.28475 has raw 42847 and goes up to 4.2848. With 4.284651 the
        // digit after the 5 is not 0, so it goes up to 4.2847.
        if (first > 5 || (first == 5 && (beyond || raw % 2 != 0)))
            ++raw;
    }
    return Currency::FromRaw(raw);
}

} // namespace

bool RegisterFixedAssetMigrations()
{
    // Registered on every call, before the test for this module, so the suspension steps are there
    // even if the register's own steps were added earlier.
    RegisterBusinessSuspensionMigrations();
    TDbMigrator& m = TDbMigrator::Global();
    // Makes repeated calls harmless: without this test, CreateSchema would add the nine steps
    // again each time it runs.
    if (m.HasModule(FaModule))
        return true;
    // The number gives a step its place, and later steps alter or refer to the tables of earlier
    // ones. A new change belongs at the end under the next number.
    m.AddProc(FaModule, 1, QStringLiteral("Ewidencja środków trwałych i WNiP, zmiany wartości i odpisy amortyzacyjne"), FaStep1);
    m.AddProc(FaModule, 2, QStringLiteral("Środki trwałe: faktura zakupu, z której utworzono kartę"), FaStep2);
    m.AddProc(FaModule, 3, QStringLiteral("Środki trwałe: amortyzacja sezonowa, VAT naliczony (korekta art. 91)"), FaStep3);
    m.AddProc(FaModule, 4, QStringLiteral("Środki trwałe: odliczenie VAT według proporcji (art. 90)"), FaStep4);
    m.AddProc(FaModule, 5, QStringLiteral("Środki trwałe: projekt (amortyzacja kosztem projektu - moduł Projekty)"), FaStep5);
    m.AddProc(FaModule, 6, QStringLiteral("Środki trwałe: odpisy z poprzedniego programu sprzed dnia przejścia (podgląd)"), FaStep6);
    m.AddProc(FaModule, 7, QStringLiteral("Środki trwałe: plan amortyzacji bilansowej, odpisy aktualizujące, środki trwałe w budowie"), FaStep7);
    m.AddProc(FaModule, 8, QStringLiteral("Środki trwałe: zbycie z ceną / wartością rynkową i VAT (faktura sprzedaży, wpis WEW)"), FaStep8);
    m.AddProc(FaModule, 9, QStringLiteral("Środki trwałe: miesiące odpisów zgodne z planem (szybsze generowanie odpisów)"), FaStep9);
    return true;
}

// Works out 50 000 euro in zloty for the year. Zero means the limit is unknown, because there is
// no rate store or no usable rate, and CheckOneOffLimits then skips its comparison when such a
// value comes from the function it was given.
Currency DeMinimisOneOffLimit(TExchangeRateRepository* ARates, int AYear)
{
    if (!ARates)
        return Currency();
    // The rate comes from the October before the tax year: for 2025 the range is 1 to 10 October
    // 2024. Ten days are asked for because the first days of the month may have no published rate.
    const TExchangeRates rates = ARates->GetRates(QStringLiteral("EUR"), EncodeDate(AYear - 1, 10, 1), EncodeDate(AYear - 1, 10, 10));
    // Picks the earliest day by comparing dates, so the result does not depend on the order in
    // which the rates arrive. If two share a date, the first one in the list stays.
    const TExchangeRate* first = nullptr;
    for (const TExchangeRate& r : rates)
        if (!first || r.RateDate < first->RateDate)
            first = &r;
    if (!first)
        return Currency();
    const Currency rate = FaRateToFourPlaces(first->Rate);
    // Catches a rate that rounded to zero as well as one that FaRateToFourPlaces rejected.
    if (rate < Currency::FromRaw(1))
        return Currency();
    // Rounds to whole thousands of zloty by multiplying by 50, rounding to units and then
    // multiplying by 1000. A rate of 4.2900 gives 214.5, which goes to the even 214 and so to 214
    // 000; 4.3100 gives 215.5, then 216 and 216 000.
    return (rate * 50).Round(0, TRoundingMode::HalfEven) * 1000;
}

// --- the repository ---------------------------------------------------------------------------------------

TFixedAssetRepository::TFixedAssetRepository(TDbConnection* AConnection, IFixedAssetCompanyDataPtr ACompanyData)
    : FConnection(AConnection)
{
    // The pointer has to be tested before the provider checks, which already call through it.
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Ewidencja środków trwałych wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EFixedAssetError(Format(QStringLiteral("Ewidencja środków trwałych jest obsługiwana w bazach SQL Server i SQLite (wybrano: %s)."),
                                      AConnection->ProviderName()));
    FIsSqlServer = AConnection->ProviderName().compare(QStringLiteral("SQL Server"), Qt::CaseInsensitive) == 0;
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
    // Data passed in by the caller wins. Otherwise the registered factory is asked, and its
    // fallback object guarantees a result, which is why the other methods use FCompanyData without
    // a null test.
    FCompanyData = ACompanyData ? std::move(ACompanyData) : CreateFixedAssetCompanyData(AConnection);
}

// Defaulted here, where TCompanyRepository is a complete type, as the smart pointer made with
// make_unique needs in order to destroy it.
TFixedAssetRepository::~TFixedAssetRepository() = default;

bool TFixedAssetRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// Looks at the three tables of step 1 and the company schema. A true result therefore says nothing
// about columns from later steps, which CreateSchema brings in.
bool TFixedAssetRepository::SchemaExists()
{
    return FCompanies->SchemaExists() && TableExists(*FConnection, QStringLiteral("srodek_trwaly"))
        && TableExists(*FConnection, QStringLiteral("srodek_trwaly_zmiana"))
        && TableExists(*FConnection, QStringLiteral("amortyzacja_odpis"));
}

// The order matters: the card table has a foreign key to firma, so the company schema is created
// first and the register's own module is migrated last.
void TFixedAssetRepository::CreateSchema()
{
    try {
        FCompanies->CreateSchema();
        FCompanyData->CreateSchema();
        TBusinessSuspensionRepository(FConnection).CreateSchema();
    } catch (const ECompanyError& e) {
        // Errors of the two helper repositories are turned into EFixedAssetError with the same
        // text, so a caller can handle one type for them. Other exceptions pass through unchanged.
        throw EFixedAssetError(e.Message());
    } catch (const EBusinessSuspensionError& e) {
        throw EFixedAssetError(e.Message());
    }
    RegisterFixedAssetMigrations();
    QString error;
    // MigrateModule reports failure by its result and not by an exception, so the result has to be
    // turned into one here or a half-built schema would go unnoticed.
    if (!TDbMigrator::Global().MigrateModule(*FConnection, FaModule, error))
        throw EFixedAssetError(error);
}

// Loads the classification on first use and keeps it in FCatalog, which stays the owner of the
// returned object. The result is null when loading failed, and callers have to allow for that.
const TKstCatalog* TFixedAssetRepository::Catalog()
{
    if (!FCatalogTried) {
        // Set before the attempt, so a failed load is not repeated on each call and the warning is
        // logged once. The register goes on working without a catalogue.
        FCatalogTried = true;
        try {
            // FToday replaces the current date when it is set, so the catalogue can be chosen for
            // a given day.
            FCatalog = TKstCatalog::CreateFrom(FSchemas, FToday != 0 ? DateOf(FToday) : Date());
        } catch (const EKstError& e) {
            LogWarning(QStringLiteral("Ewidencja środków trwałych bez klasyfikacji KŚT: ") + e.Message());
        }
    }
    return FCatalog.get();
}

// Tells the user what is missing from the classification data: the general message when there is
// no catalogue at all, otherwise whatever the loaded one reports about itself.
QString TFixedAssetRepository::CatalogNotice()
{
    const TKstCatalog* catalog = Catalog();
    if (!catalog)
        return KstNoDataMessage + QStringLiteral(" Symbol i stawka nie są sprawdzane z wykazem - sprawdź je sam.");
    return catalog->MissingDataText();
}

// Gate for the operations that change the register. The company has to exist and has to be one
// that settles with the tax office; id 0 is refused without a query.
TCompany TFixedAssetRepository::RequireBusinessCompany(qint32 ACompanyId)
{
    TCompany c;
    if (ACompanyId == 0 || !FCompanies->FindById(ACompanyId, c))
        throw EFixedAssetError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), ACompanyId));
    if (!c.IsBusiness())
        throw EFixedAssetError(Format(QStringLiteral("%s prowadzi ewidencję przychodów bez rozliczeń z urzędem skarbowym - "
                                                     "ewidencja środków trwałych jej nie dotyczy."),
                                      c.ShortName));
    return c;
}

// Used before a value change is added or deleted, because a change needs a card that already has
// an id. It also puts the card's company through the same gate as Save.
TFixedAsset TFixedAssetRepository::RequireStoredAsset(qint32 AAssetId)
{
    TFixedAsset a;
    if (AAssetId == 0 || !FindById(AAssetId, a))
        throw EFixedAssetError(QStringLiteral("Najpierw zapisz kartę środka trwałego."));
    RequireBusinessCompany(a.CompanyId);
    return a;
}

// ACondition becomes part of the SQL text, so it must be fixed text from the code, with :id as its
// one parameter. The sort order also settles which card comes first for callers that take a single
// one.
TFixedAssets TFixedAssetRepository::SelectAssets(const QString& ACondition, qint32 AId)
{
    const QString sql = QStringLiteral("SELECT id, ") + FaCardColumns().join(QStringLiteral(", ")) + QStringLiteral(" FROM srodek_trwaly WHERE ")
                        + ACondition + QStringLiteral(" ORDER BY numer_inwentarzowy, id");
    TFixedAssets r;
    // SQLite reads straight from its statement, which helps with many cards. Both branches run the
    // same SQL and the same FaReadCard, so a change to the card has to work with both row types.
    if (FConnection->IsSQLite()) {
        TSQLiteRows rows(*FConnection, sql);
        rows.SetInt(QStringLiteral("id"), AId);
        TSQLiteNamedRow row(rows);
        for (rows.Open(); !rows.Eof(); rows.Next())
            r.append(FaReadCard(row));
        return r;
    }
    TDbQuery q(*FConnection, sql);
    SetParamInt(q, QStringLiteral("id"), AId);
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next())
        r.append(FaReadCard(row));
    return r;
}

TFixedAssets TFixedAssetRepository::GetAssets(qint32 ACompanyId)
{
    return SelectAssets(QStringLiteral("id_firma = :id"), ACompanyId);
}

bool TFixedAssetRepository::FindById(qint32 AId, TFixedAsset& AAsset)
{
    const TFixedAssets found = SelectAssets(QStringLiteral("id = :id"), AId);
    // Clears the output when nothing is found, so a caller that ignores the result does not go on
    // with an earlier card.
    AAsset = found.isEmpty() ? TFixedAsset() : found.first();
    return !found.isEmpty();
}

// Proposes one more than the highest number in use under the stem. With ST/2024/001 and
// ST/2024/007 stored, the answer is ST/2024/008: gaps are not filled. Nothing is reserved, so Save
// checks the number again.
QString TFixedAssetRepository::NextInventoryNumber(qint32 ACompanyId, TFixedAssetKind AKind, int AYear)
{
    const QString stem = Format(QStringLiteral("%s/%d/"), AKind == fakIntangible ? QStringLiteral("WNiP") : QStringLiteral("ST"), AYear);
    TDbQuery q(*FConnection, QStringLiteral("SELECT numer_inwentarzowy FROM srodek_trwaly WHERE id_firma = :id"));
    SetParamInt(q, QStringLiteral("id"), ACompanyId);
    qint64 highest = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString number = q.Fields(0).AsString();
        // The kind and the year are told apart by the stem alone, because the query returns the
        // numbers of the whole company.
        if (!number.startsWith(stem, Qt::CaseInsensitive))
            continue;
        const QString rest = number.mid(stem.size());
        bool ok = false;
        const qint64 n = rest.toLongLong(&ok);
        // The rest must be a plain positive number, so ST/2024/7A is passed over. toLongLong
        // accepts a leading plus, which is why that is refused separately.
        if (ok && n > 0 && !rest.startsWith(u'+') && n > highest)
            highest = n;
    }
    // Three digits is the least width, not a limit: 8 becomes 008 and 1000 stays 1000.
    return stem + Format(QStringLiteral("%.3d"), int(highest + 1));
}

// Adds a card when the id is 0 and updates it otherwise. The checks run before the transaction on
// a normalised copy, and the caller's object is replaced after the commit, so it keeps its
// contents when an error is raised.
TFixedAssetValidationResult TFixedAssetRepository::Save(TFixedAsset& AAsset)
{
    FaRequire(AAsset.Id == 0 ? upAdd : upEdit);
    TFixedAsset a = AAsset.Normalized();
    RequireBusinessCompany(a.CompanyId);

    TFixedAsset stored;
    TFixedAssetChanges changes;
    if (a.Id != 0) {
        if (!FindById(a.Id, stored))
            throw EFixedAssetError(Format(QStringLiteral("Karta o identyfikatorze %d nie istnieje - mogła zostać usunięta."), a.Id));
        // The number, vehicle and one-off checks below work within one company, and the stored
        // write-offs carry the company id, so a card cannot change its company.
        if (stored.CompanyId != a.CompanyId)
            throw EFixedAssetError(QStringLiteral("Nie można przenieść środka trwałego do innej firmy."));
        // Refuses an outdated card early, before the costlier checks. A change made between this
        // read and the write is caught by the version condition of the UPDATE.
        if (stored.Version != a.Version)
            throw EFixedAssetError(FaConflictMessage);
        // Depreciation already reinvoiced from the old project ties the card to it. The helper
        // returns an empty text when nothing stands in the way.
        if (a.ProjectId != stored.ProjectId) {
            const QString m = ReinvoicedCostMessage(TProjectCostSource::pcsDepreciation, a.Id,
                                                    QStringLiteral("karta ") + stored.Caption(),
                                                    QStringLiteral("nie można zmienić projektu"));
            if (!m.isEmpty())
                throw EFixedAssetError(m);
        }
        // Stays empty for a new card. The list is needed twice below: for the value at the
        // transition day and for the check against posted write-offs.
        changes = GetChanges(a.Id);
    }

    // The vehicle must be in this company's own list, so an id from another company counts as
    // missing.
    if (a.VehicleId != 0) {
        bool found = false;
        TVehicleRepository vehicles(FConnection);
        if (vehicles.SchemaExists())
            for (const TVehicle& v : vehicles.GetVehicles(a.CompanyId))
                if (v.Id == a.VehicleId) {
                    // The limit is taken from the vehicle each time the card is saved and replaces
                    // what the caller passed in. For a card without a vehicle the value passed in
                    // stays.
                    a.CostLimit = VehicleTaxLimits(v, 0).Limit;
                    found = true;
                    break;
                }
        if (!found)
            throw EFixedAssetError(QStringLiteral("Wybrany pojazd nie istnieje w kartotece pojazdów firmy."));
    }

    // Sum of the value changes up to the transition day, handed to the validation. It stays zero
    // for a new card, which has no changes, and for a company without a transition day.
    Currency before;
    const TDateTime transition = a.Id != 0 ? TransitionDate(a.CompanyId) : 0;
    if (a.Id != 0 && transition != 0)
        before = ValueChangesUpTo(changes, transition);

    // The catalogue may be null here. A result that is not an error does not stop the save and
    // goes back to the caller at the end.
    const TFixedAssetValidationResult result = ValidateFixedAsset(a, Catalog(), before);
    if (result.IsError())
        throw EFixedAssetError(result.Message);

    // Compares without regard to case, which the unique constraint does not do in SQLite by
    // default: st/2024/001 would get past it next to ST/2024/001. It also lets the message name
    // the card that holds the number. The card's own row is skipped by its id.
    for (const TFixedAsset& other : GetAssets(a.CompanyId))
        if (other.Id != a.Id && other.InventoryNumber.compare(a.InventoryNumber, Qt::CaseInsensitive) == 0)
            throw EFixedAssetError(Format(QStringLiteral("Numer inwentarzowy %s ma już %s."), a.InventoryNumber, other.Name));

    // Both checks raise an error on refusal and come before the first write, so a refused card
    // leaves the database as it was.
    CheckOneOffLimits(a);
    CheckPostedDepreciation(a, changes);

    const TDateTime now = Now();
    a.CreatedAt = a.Id != 0 ? stored.CreatedAt : now;
    a.ModifiedAt = now;
    // A new card starts at 1, and an update adds one to the stored number, so 4 becomes 5 and
    // another user still holding 4 is refused.
    a.Version = a.Id != 0 ? stored.Version + 1 : 1;

    // The card and its write-offs land together: a card reported as failed is never left saved.
    RunInTransaction(*FConnection, [&] {
        if (a.Id == 0) {
            a.Id = DbInsertReturningId(*FConnection, QStringLiteral("srodek_trwaly"), FaCardColumns(),
                                       [&](TDbQuery& q) { FaBindCard(q, a); });
        } else {
            QStringList set;
            // The creation stamp is left out of the SET list, so an update cannot change it.
            for (const QString& c : FaCardColumns())
                if (c != u"data_utworzenia")
                    set << c + QStringLiteral(" = :") + c;
            TDbQuery q(*FConnection, QStringLiteral("UPDATE srodek_trwaly SET ") + set.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE id = :id AND wersja = :wersja_odczytana"));
            FaBindCard(q, a);
            SetParamInt(q, QStringLiteral("id"), a.Id);
            SetParamInt(q, QStringLiteral("wersja_odczytana"), stored.Version);
            q.ExecSQL();
            // No row matches when someone else raised the version or deleted the card after it was
            // read. Raising inside the transaction keeps the write-offs from being refreshed for a
            // card that was not written.
            if (q.RowsAffected() == 0)
                throw EFixedAssetError(FaConflictMessage);
        }
        // Needs the id, which for a new card exists from the insert above onwards, and reads the
        // new data inside the same transaction.
        RefreshAsset(a.Id);
    });

    TFixedAsset back;
    // The caller gets the card as the database holds it, with the new id and version, and can save
    // it again without a conflict. The written copy serves if the row cannot be read back.
    AAsset = FindById(a.Id, back) ? back : a;
    return result;
}

// Guards the yearly limits of the two one-off methods; cards with other methods pass. The year is
// that of the entry date. The card's own stored amount is left out of the total, so saving it
// again does not count it twice.
void TFixedAssetRepository::CheckOneOffLimits(const TFixedAsset& AAsset)
{
    const int year = FixedAssetYearOf(AAsset.EntryDate);
    if (AAsset.Method == dmOneOffNew) {
        const Currency others = OneOffTotal(AAsset.CompanyId, year, dmOneOffNew, AAsset.Id);
        // Reaching the limit exactly is allowed: 70 000 used and 30 000 here pass, while 30 000.01
        // is refused.
        if (others + AAsset.OneOffValue() > Currency::FromInt(100000))
            throw EFixedAssetError(Format(QStringLiteral("Jednorazowe odpisy fabrycznie nowych środków trwałych w %d r. przekroczyłyby "
                                                         "100 000 zł (wykorzystano %s) - zmniejsz kwotę odpisu jednorazowego; resztę "
                                                         "amortyzuje się od następnego roku (art. 22k ust. 14)."),
                                          year, MoneyText(others)));
        const Currency tenThousand = Currency::FromInt(10000);
        // A card below 10 000 needs company: at least two new assets of the year worth 10 000
        // together. Counting starts with this card. Cards of 4 000 and 6 000 make two and 10 000,
        // which passes; 4 000 and 5 999 make 9 999 and are refused.
        if (AAsset.InitialValue < tenThousand) {
            int count = 1;
            Currency sum = AAsset.InitialValue;
            for (const TFixedAsset& o : GetAssets(AAsset.CompanyId))
                if (o.Id != AAsset.Id && o.Method == dmOneOffNew && FixedAssetYearOf(o.EntryDate) == year
                    && o.InitialValue > Currency::FromInt(3500)) {
                    // Other cards count when they use the same method, were entered in the same
                    // year and are worth more than 3 500; one of exactly 3 500 is left out.
                    ++count;
                    sum += o.InitialValue;
                }
            if (count < 2 || sum < tenThousand)
                throw EFixedAssetError(QStringLiteral("Jednorazowy odpis fabrycznie nowego środka poniżej 10 000 zł - wymagane co najmniej "
                                                      "dwa nowe środki nabyte w roku o łącznej wartości 10 000 zł (art. 22k ust. 15 pkt 2)."));
        }
    } else if (AAsset.Method == dmOneOffDeMinimis && FDeMinimisLimitFunc) {
        const Currency limit = FDeMinimisLimitFunc(year);
        // The check needs a limit function and a limit above zero. Without a known rate the limit
        // is zero, and comparing with it would refuse every amount.
        if (limit > Currency()) {
            const Currency others = OneOffTotal(AAsset.CompanyId, year, dmOneOffDeMinimis, AAsset.Id);
            if (others + AAsset.OneOffValue() > limit)
                throw EFixedAssetError(Format(QStringLiteral("Jednorazowe odpisy de minimis w %d r. przekroczyłyby limit %s (50 000 euro; "
                                                             "wykorzystano %s) - zmniejsz kwotę odpisu jednorazowego (art. 22k ust. 7)."),
                                              year, MoneyText(limit), MoneyText(others)));
        }
    }
}

void TFixedAssetRepository::Delete(qint32 AId)
{
    FaRequire(upDelete);
    TFixedAsset a;
    // An id that no longer exists is not an error: the card is gone already, which is what the
    // caller wanted.
    if (!FindById(AId, a))
        return;
    RequireBusinessCompany(a.CompanyId);
    // Reads the posted rows of the card (stan 2). One is enough to refuse, while rows that are not
    // posted are removed with the card below.
    const TDepreciationRecords posted = SelectDepreciation(QStringLiteral("o.id_srodek_trwaly = :id AND o.stan = 2"),
                                                           [&](TDbQuery& q) { SetParamInt(q, QStringLiteral("id"), AId); });
    if (!posted.isEmpty())
        throw EFixedAssetLocked(Format(QStringLiteral("Nie można usunąć karty %s - ma odpisy zaksięgowane. Środek wyksięgowuje się "
                                                      "datą zbycia lub likwidacji."),
                                       a.Caption()));
    // Also refused when the card's depreciation was charged on to a customer through a project,
    // since that settlement would lose its source.
    const QString m = ReinvoicedCostMessage(TProjectCostSource::pcsDepreciation, AId, QStringLiteral("karta ") + a.Caption(),
                                            QStringLiteral("nie można jej usunąć"));
    if (!m.isEmpty())
        throw EFixedAssetError(m);

    // Rows that refer to the card go before the card itself, as the foreign keys require. One
    // transaction keeps a failure halfway from leaving a card without its history.
    RunInTransaction(*FConnection, [&] {
        auto exec = [&](const QString& ASql) {
            TDbQuery q(*FConnection, ASql);
            SetParamInt(q, QStringLiteral("id"), AId);
            q.ExecSQL();
        };
        // Tables from later steps or from other modules may be absent, and a DELETE on a missing
        // table would fail and undo the whole removal.
        auto has = [&](const char* ATable) { return TableExists(*FConnection, QString::fromLatin1(ATable)); };
        exec(QStringLiteral("DELETE FROM amortyzacja_odpis WHERE id_srodek_trwaly = :id"));
        // The SQLite triggers clear a mark when a covered write-off is deleted, but a card may
        // have a mark and no such row, and other engines have no triggers. The foreign key would
        // then hold the card back.
        if (has("amortyzacja_zgodnosc"))
            exec(QStringLiteral("DELETE FROM amortyzacja_zgodnosc WHERE id_srodek_trwaly = :id"));
        if (has("amortyzacja_odpis_poprzedni"))
            exec(QStringLiteral("DELETE FROM amortyzacja_odpis_poprzedni WHERE id_srodek_trwaly = :id"));
        for (const char* t : {"srodek_trwaly_bilansowy", "srodek_trwaly_odpis_aktualizujacy", "srodek_trwaly_bilans_jednostki"})
            if (has(t))
                exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t) + QStringLiteral(" WHERE id_srodek_trwaly = :id"));
        // Removes the movements of kind 2 that point at this card, so the amount no longer counts
        // as moved out of the investment. Movements of other kinds stay.
        if (has("srodek_trwaly_budowa_pozycja"))
            exec(QStringLiteral("DELETE FROM srodek_trwaly_budowa_pozycja WHERE rodzaj = 2 AND id_srodek_trwaly = :id"));
        exec(QStringLiteral("DELETE FROM srodek_trwaly_zmiana WHERE id_srodek_trwaly = :id"));
        exec(QStringLiteral("DELETE FROM srodek_trwaly WHERE id = :id"));
        // The purchase invoice line stays and loses its link, so that it does not point at a card
        // that is gone.
        if (has("faktura_zakupu_pozycja"))
            exec(QStringLiteral("UPDATE faktura_zakupu_pozycja SET id_srodek_trwaly = NULL WHERE id_srodek_trwaly = :id"));
    });
}

TFixedAssetChanges TFixedAssetRepository::GetChanges(qint32 AAssetId)
{
    TDbQuery q(*FConnection, FaChangeSelect + QStringLiteral("id_srodek_trwaly = :id ORDER BY data, id"));
    SetParamInt(q, QStringLiteral("id"), AAssetId);
    return FaReadChanges(q);
}

// Fetches the changes of a whole company in one query in place of one per card. Sorting by card
// first keeps the changes of a card together, in the same order as GetChanges gives them.
TFixedAssetChanges TFixedAssetRepository::GetCompanyChanges(qint32 ACompanyId)
{
    TDbQuery q(*FConnection, FaChangeSelect
                                 + QStringLiteral("id_srodek_trwaly IN (SELECT id FROM srodek_trwaly WHERE id_firma = :id_firma) "
                                                  "ORDER BY id_srodek_trwaly, data, id"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    return FaReadChanges(q);
}

// Adds a change and brings the card's write-offs up to date. A stored change is not edited: a
// correction means DeleteChange and a new SaveChange, each with its own check against the posted
// months.
void TFixedAssetRepository::SaveChange(TFixedAssetChange& AChange)
{
    FaRequire(upAdd);
    const TFixedAsset asset = RequireStoredAsset(AChange.AssetId);
    if (AChange.Id != 0)
        throw EFixedAssetError(QStringLiteral("Zapisanej zmiany nie poprawia się - usuń ją i dodaj ponownie."));
    const QString message = ValidateFixedAssetChange(AChange, asset);
    if (!message.isEmpty())
        throw EFixedAssetError(message);
    TFixedAssetChange c = AChange;
    // The day is stored without a time, so changes made on one day are ordered by id and not by
    // the hour they were entered.
    c.Date = DateOf(c.Date);
    c.Description = c.Description.trimmed();
    c.Document = c.Document.trimmed();
    c.CreatedAt = Now();
    // The new change is put into the list before it is stored, so the check sees the history as it
    // would become and can refuse it while nothing is written yet.
    CheckPostedDepreciation(asset, GetChanges(asset.Id) << c);

    RunInTransaction(*FConnection, [&] {
        c.Id = DbInsertReturningId(*FConnection, QStringLiteral("srodek_trwaly_zmiana"),
                                   DbColumnList(QStringLiteral("id_srodek_trwaly, data, rodzaj, kwota, stawka, opis, dokument, data_utworzenia")),
                                   [&](TDbQuery& q) {
                                       SetParamInt(q, QStringLiteral("id_srodek_trwaly"), c.AssetId);
                                       SetParamDate(q, QStringLiteral("data"), c.Date);
                                       SetParamInt(q, QStringLiteral("rodzaj"), FixedAssetChangeKindCode(c.Kind));
                                       SetParamCurrencyAsFloat(q, QStringLiteral("kwota"), c.Amount);
                                       SetParamCurrencyAsFloat(q, QStringLiteral("stawka"), c.Rate);
                                       SetParamText(q, QStringLiteral("opis"), c.Description);
                                       SetParamText(q, QStringLiteral("dokument"), c.Document);
                                       SetParamDateTime(q, QStringLiteral("data_utworzenia"), c.CreatedAt);
                                   });
        // A value change alters the plan, so the write-offs are refreshed in the same transaction.
        // Otherwise the stored rows could disagree with the history.
        RefreshAsset(asset.Id);
    });
    // The id, the trimmed texts and the creation stamp reach the caller after the commit; on an
    // error the object stays as it was.
    AChange = c;
}

void TFixedAssetRepository::DeleteChange(qint32 AId)
{
    FaRequire(upDelete);
    TDbQuery q(*FConnection, FaChangeSelect + QStringLiteral("id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    const TFixedAssetChanges found = FaReadChanges(q);
    // A change that is already gone is passed over without an error, as in Delete.
    if (found.isEmpty())
        return;
    const TFixedAsset asset = RequireStoredAsset(found.first().AssetId);
    // The history as it would be without this change, checked before anything is removed. A change
    // that posted months rest on is refused here.
    TFixedAssetChanges rest;
    for (const TFixedAssetChange& c : GetChanges(asset.Id))
        if (c.Id != AId)
            rest.append(c);
    CheckPostedDepreciation(asset, rest);
    RunInTransaction(*FConnection, [&] {
        TDbQuery d(*FConnection, QStringLiteral("DELETE FROM srodek_trwaly_zmiana WHERE id = :id"));
        SetParamInt(d, QStringLiteral("id"), AId);
        d.ExecSQL();
        RefreshAsset(asset.Id);
    });
}

TDateTime TFixedAssetRepository::TransitionDate(qint32 ACompanyId)
{
    // A result of 0 means there is no transition day, and Save then leaves the value changes out
    // of its validation.
    return FCompanyData->TransitionDate(ACompanyId);
}

TBusinessSuspensions TFixedAssetRepository::GetSuspensions(qint32 ACompanyId)
{
    return TBusinessSuspensionRepository(FConnection).GetSuspensions(ACompanyId);
}

// Calculates a plan from the given card and changes without storing anything, so both may hold
// data that is not saved yet. The transition date and the suspensions are read anew on each call.
TDepreciationPlan TFixedAssetRepository::PlanWith(const TFixedAsset& AAsset, const TFixedAssetChanges& AChanges)
{
    TDepreciationPlan plan;
    CalculateDepreciationPlan(plan, AAsset, AChanges, TransitionDate(AAsset.CompanyId), GetSuspensions(AAsset.CompanyId));
    return plan;
}

TDepreciationPlan TFixedAssetRepository::Plan(const TFixedAsset& AAsset)
{
    // A card without an id has no stored changes, so the query is skipped and the plan rests on
    // the card alone.
    return PlanWith(AAsset, AAsset.Id != 0 ? GetChanges(AAsset.Id) : TFixedAssetChanges());
}

// Sums the one-off amounts of the cards entered in the year with the given method. AExceptId
// leaves out the card being saved; for a new card it is 0 and matches no stored one.
Currency TFixedAssetRepository::OneOffTotal(qint32 ACompanyId, int AYear, TDepreciationMethod AMethod, qint32 AExceptId)
{
    Currency sum;
    for (const TFixedAsset& a : GetAssets(ACompanyId))
        if (a.Id != AExceptId && a.Method == AMethod && FixedAssetYearOf(a.EntryDate) == AYear)
            sum += a.OneOffValue();
    return sum;
}

QList<TVehicle> TFixedAssetRepository::GetVehicles(qint32 ACompanyId)
{
    TVehicleRepository vehicles(FConnection);
    // The vehicle tables belong to another module. Without them the answer is an empty list and
    // not an error.
    if (!vehicles.SchemaExists())
        return {};
    return vehicles.GetVehicles(ACompanyId);
}

// Lists the cards disposed of in one month, with their net value on that day. The plan is
// recalculated for each match, so the cards are filtered by date first to avoid needless queries.
TFixedAssetDisposals TFixedAssetRepository::GetDisposals(qint32 ACompanyId, int AYear, int AMonth)
{
    TFixedAssetDisposals r;
    for (const TFixedAsset& a : GetAssets(ACompanyId)) {
        if (!a.IsDisposed() || FixedAssetYearOf(a.DisposalDate) != AYear || FixedAssetMonthOf(a.DisposalDate) != AMonth)
            continue;
        const TDepreciationPlan plan = Plan(a);
        TFixedAssetDisposal d;
        d.AssetId = a.Id;
        d.InventoryNumber = a.InventoryNumber;
        d.Name = a.Name;
        d.Date = a.DisposalDate;
        d.Kind = a.DisposalKind;
        d.Reason = a.DisposalReason;
        d.NetValue = plan.DisposalNetValue;
        // The whole net value is deductible unless the cost limit below applies.
        d.DeductibleNetValue = d.NetValue;
        // Applies when the plan's base exceeds the limit. As the limit is above zero, the base is
        // too, and the division below cannot meet a zero. The deductible part is the net value *
        // limit / base: 60 000 * 150 000 / 200 000 = 45 000.
        if (a.CostLimit > Currency() && plan.Base > a.CostLimit && d.NetValue > Currency())
            // One exact step to the grosz, halves to even.
            d.DeductibleNetValue = Currency::FromRaw(
                std::int64_t(RoundedDivide(__int128(d.NetValue.Raw()) * a.CostLimit.Raw(), __int128(plan.Base.Raw()) * 100,
                                           TRoundingMode::HalfEven))
                * 100);
        // For a return, the costs deducted so far are reported so they can be taken back. Other
        // kinds of disposal report zero.
        d.ReturnedCosts = a.DisposalKind == dkReturn ? plan.DeductibleTotal() : Currency();
        d.Value = a.DisposalValue;
        d.VatRate = a.DisposalVatRate;
        d.Vat = a.DisposalVat;
        d.InvoiceId = a.DisposalInvoiceId;
        d.VatEntryId = a.DisposalVatEntryId;
        r.append(d);
    }
    return r;
}

bool TFixedAssetRepository::FindBySaleInvoice(qint32 AInvoiceId, TFixedAsset& AAsset)
{
    AAsset = TFixedAsset();
    // Cards without a sale invoice store 0 in this column, so a search for 0 would return an
    // unrelated card. The output has been cleared by then, as in FindById.
    if (AInvoiceId < 1)
        return false;
    const TFixedAssets found = SelectAssets(QStringLiteral("id_faktura_sprzedazy = :id"), AInvoiceId);
    if (found.isEmpty())
        return false;
    // If one invoice sold several cards, the one with the lowest inventory number is returned,
    // following the sort order of SelectAssets.
    AAsset = found.first();
    return true;
}

// Collects the sale invoices of cards sold in the year, by the day of disposal and not the date of
// the invoice. An invoice that covers several cards appears once for each of them.
QList<qint32> TFixedAssetRepository::SaleInvoiceIds(qint32 ACompanyId, int AYear)
{
    QList<qint32> r;
    for (const TFixedAsset& a : GetAssets(ACompanyId))
        if (a.DisposalKind == dkSale && a.DisposalInvoiceId != 0 && a.IsDisposed() && FixedAssetYearOf(a.DisposalDate) == AYear)
            r.append(a.DisposalInvoiceId);
    return r;
}
