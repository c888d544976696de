/*
 * Stores the register of de minimis aid, one applicant record per company and the downloaded base
 * rates, and brings their tables up to date through numbered migration steps. Public methods make
 * sure the schema is ready before they touch a table. Saving works on a normalized and validated
 * copy, writes it in a transaction and hands it back to the caller only after success. Changes to
 * aids and applicants ask for a session right first. The rates update loads the stored rates at
 * once, downloads on a pool thread and returns to the main thread to publish and store the result.
 */
#include "assets/register/uDeMinimisRepository.h"

#include "db/uAppDateText.h"
#include "db/uCompany.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

QString DmModule() { return QStringLiteral("PomocDeMinimis"); }

// Rights are looked up under the fixed assets function; the register has no function of its own
// here.
const QString DmFunction = QStringLiteral("FIXED_ASSETS");

void DmRequire(TUserPermission ARight) { RequireSessionRight<EDeMinimisError>(DmFunction, ARight); }

// SQL Server's ALTER TABLE takes ADD without the word COLUMN, so the word is left out there.
QString DmAddColumn(const TDbConnection& C, const QString& AColumn)
{
    return QStringLiteral("ALTER TABLE pomoc_de_minimis ADD ") + (IsSqlServer(C) ? QString() : QStringLiteral("COLUMN ")) + AColumn;
}

// First migration step. The text lengths here are repeated as cut lengths in DmBindAid, so the two
// must change together. Columns that came later are added by steps 3 and 4; a new one likewise
// needs a step of its own, or databases already created would not get it.
void DmCreateAids(TDbConnection& C)
{
    const QString dt = DbDateTimeType(C), in = DbIntegerType(C), si = DbSmallIntType(C);
    const auto vc = [&](int n) { return DbVarCharType(C, n); };
    C.ExecSQL(QStringLiteral("CREATE TABLE pomoc_de_minimis (id ") + DbIdentityKeyType(C) + QStringLiteral(", id_firma ") + in
              + QStringLiteral(" NOT NULL, rodzaj ") + si + QStringLiteral(" DEFAULT 1 NOT NULL, stan ") + si
              + QStringLiteral(" DEFAULT 1 NOT NULL, data_udzielenia ") + dt + QStringLiteral(" NOT NULL, podmiot ") + vc(300)
              + QStringLiteral(" NOT NULL, podstawa_prawna ") + vc(500) + QStringLiteral(", forma ") + vc(200)
              + QStringLiteral(", id_srodka_trwalego ") + in + QStringLiteral(", opis ") + vc(300)
              + QStringLiteral(" NOT NULL, wartosc_poczatkowa DECIMAL(15,2) DEFAULT 0 NOT NULL, kwota_odpisu DECIMAL(15,2) DEFAULT 0 "
                               "NOT NULL, miesiac_odpisu ")
              + dt
              + QStringLiteral(", stawka_amortyzacji DECIMAL(9,4) DEFAULT 0 NOT NULL, stawka_podatku DECIMAL(9,4) DEFAULT 0 NOT NULL, "
                               "stopa_referencyjna DECIMAL(9,4) DEFAULT 0 NOT NULL, wartosc_zl DECIMAL(15,2) DEFAULT 0 NOT NULL, "
                               "kurs_euro DECIMAL(9,4) DEFAULT 0 NOT NULL, nr_zaswiadczenia ")
              + vc(100) + QStringLiteral(", data_zaswiadczenia ") + dt + QStringLiteral(", uwagi ") + vc(1000)
              + QStringLiteral(", utworzyl ") + vc(50) + QStringLiteral(", data_utworzenia ") + dt + QStringLiteral(", data_modyfikacji ")
              + dt + u')');
    // Matches GetAids, which filters by company and sorts by grant date.
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_pomoc_de_minimis_firma ON pomoc_de_minimis (id_firma, data_udzielenia)"));
}

// The company id is itself the primary key, so a company has at most one applicant row and no id
// is generated. SaveApplicant therefore has to find out whether to insert or update.
void DmCreateApplicants(TDbConnection& C)
{
    const QString si = DbSmallIntType(C), dt = DbDateTimeType(C);
    const auto vc = [&](int n) { return DbVarCharType(C, n); };
    C.ExecSQL(QStringLiteral("CREATE TABLE pomoc_de_minimis_podmiot (id_firma ") + DbIntegerType(C)
              + QStringLiteral(" NOT NULL PRIMARY KEY, identyfikator_gminy ") + vc(7) + QStringLiteral(", forma_prawna ") + vc(200)
              + QStringLiteral(", wielkosc ") + si + QStringLiteral(" DEFAULT 1 NOT NULL, pkd ") + vc(10) + QStringLiteral(", pkd_2007 ")
              + si + QStringLiteral(" DEFAULT 0 NOT NULL, data_utworzenia ") + dt + QStringLiteral(", powiazania ") + si
              + QStringLiteral(" DEFAULT 0 NOT NULL, powiazane_nip ") + vc(500)
              + QStringLiteral(", powiazane_pomoc_euro DECIMAL(15,2) DEFAULT 0 NOT NULL, przeksztalcenia ") + si
              + QStringLiteral(" DEFAULT 0 NOT NULL, przeksztalcenia_opis ") + vc(1000) + QStringLiteral(", rybolowstwo ") + si
              + QStringLiteral(" DEFAULT 0 NOT NULL, rolnictwo ") + si + QStringLiteral(" DEFAULT 0 NOT NULL, pomoc_na_rolnictwo ") + si
              + QStringLiteral(" DEFAULT 0 NOT NULL, rozdzielnosc ") + vc(500) + QStringLiteral(", pomoc_te_same_koszty ") + si
              + QStringLiteral(" DEFAULT 0 NOT NULL, osoba ") + vc(100) + QStringLiteral(", stanowisko ") + vc(100)
              + QStringLiteral(", telefon ") + vc(30) + QStringLiteral(", data_modyfikacji ") + dt + u')');
}

void DmNoticeAndRates(TDbConnection& C)
{
    // NOT NULL needs the default here: rows already in the table get 0, which reads back as not
    // notified.
    C.ExecSQL(DmAddColumn(C, QStringLiteral("urzad_powiadomiony SMALLINT DEFAULT 0 NOT NULL")));
    const QString dt = DbDateTimeType(C);
    // The first day is the key, so two periods cannot start on the same day. data_do may be NULL
    // because the current period has no end.
    C.ExecSQL(QStringLiteral("CREATE TABLE pomoc_de_minimis_stopa (data_od ") + dt + QStringLiteral(" NOT NULL PRIMARY KEY, data_do ") + dt
              + QStringLiteral(", stopa_bazowa DECIMAL(9,4) NOT NULL, data_pobrania ") + dt + QStringLiteral(" NOT NULL)"));
}

// Owner, month and payment day may be NULL, as aids of other kinds have none. tryb_daty gets the
// default 1 so that rows stored before this step have a valid code.
void DmHolidays(TDbConnection& C)
{
    C.ExecSQL(DmAddColumn(C, QStringLiteral("id_wlasciciela ") + DbIntegerType(C)));
    C.ExecSQL(DmAddColumn(C, QStringLiteral("okres_wakacji ") + DbDateTimeType(C)));
    C.ExecSQL(DmAddColumn(C, QStringLiteral("tryb_daty SMALLINT DEFAULT 1 NOT NULL")));
    C.ExecSQL(DmAddColumn(C, QStringLiteral("data_zaplaty ") + DbDateTimeType(C)));
}

// The id must stay first: WriteAid cuts it off with mid(1) to get the columns it writes. Each
// other name is also the parameter name in the INSERT, so a column added here needs a binding in
// DmBindAid and a line in DmReadAid.
const QString DmAidColumns = QStringLiteral(
    "id, id_firma, rodzaj, stan, data_udzielenia, podmiot, podstawa_prawna, forma, id_srodka_trwalego, opis, wartosc_poczatkowa, "
    "kwota_odpisu, miesiac_odpisu, stawka_amortyzacji, stawka_podatku, stopa_referencyjna, wartosc_zl, kurs_euro, nr_zaswiadczenia, "
    "data_zaswiadczenia, uwagi, utworzyl, data_utworzenia, data_modyfikacji, urzad_powiadomiony, id_wlasciciela, okres_wakacji, "
    "tryb_daty, data_zaplaty");

// NULL becomes 0, the value that means "no date" throughout the register.
TDateTime DmDate(const TDbRow& ARow, const char* AName) { return ARow.IsNull(AName) ? 0 : ARow.DateTime(AName); }

// Columns are read by name, so their order in the SELECT does not matter, but each name used here
// must be in DmAidColumns.
TDeMinimisAid DmReadAid(const TDbRow& r)
{
    TDeMinimisAid a;
    a.Id = r.Int("id");
    a.CompanyId = r.Int("id_firma");
    a.Source = DeMinimisSourceFromCode(r.Int("rodzaj"));
    a.State = DeMinimisStateFromCode(r.Int("stan"));
    a.GrantDate = DmDate(r, "data_udzielenia");
    a.Grantor = r.Text("podmiot");
    a.LegalBasis = r.Text("podstawa_prawna");
    a.AidForm = r.Text("forma");
    a.AssetId = r.Int("id_srodka_trwalego");
    a.AssetName = r.Text("opis");
    a.InitialValue = r.Money("wartosc_poczatkowa");
    a.OneOffAmount = r.Money("kwota_odpisu");
    a.OneOffMonth = DmDate(r, "miesiac_odpisu");
    a.StandardRate = r.Money("stawka_amortyzacji");
    a.TaxRate = r.Money("stawka_podatku");
    a.DiscountRate = r.Money("stopa_referencyjna");
    a.ValuePln = r.Money("wartosc_zl");
    a.EuroRate = r.Money("kurs_euro").ToDouble();
    a.CertificateNo = r.Text("nr_zaswiadczenia");
    a.CertificateDate = DmDate(r, "data_zaswiadczenia");
    a.Notes = r.Text("uwagi");
    a.CreatedBy = r.Text("utworzyl");
    a.CreatedAt = DmDate(r, "data_utworzenia");
    a.ModifiedAt = DmDate(r, "data_modyfikacji");
    a.OfficeNotified = r.Int("urzad_powiadomiony") != 0;
    a.HolidayOwnerId = r.Int("id_wlasciciela");
    a.HolidayMonth = DmDate(r, "okres_wakacji");
    a.DateMode = DeMinimisGrantDateModeFromCode(r.Int("tryb_daty"));
    a.PaymentDate = DmDate(r, "data_zaplaty");
    return a;
}

// One statement's aids; AFirst stops after the first row.
TDeMinimisAids DmQueryAids(TDbQuery& q, bool AFirst = false)
{
    TDeMinimisAids r;
    // The row object reads whatever record the query stands on, so one object serves the whole
    // loop.
    TDbRow row(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        r.append(DmReadAid(row));
        if (AFirst)
            break;
    }
    return r;
}

// AAid is overwritten even when nothing is found, so a caller never keeps values of an earlier
// search. Where several rows match, the statement's ORDER BY decides which one is returned.
bool DmFirst(TDbQuery& q, TDeMinimisAid& AAid)
{
    const TDeMinimisAids found = DmQueryAids(q, true);
    AAid = found.isEmpty() ? TDeMinimisAid() : found.front();
    return !found.isEmpty();
}

// Cuts the text to the column's length without telling the caller: a Grantor of 320 characters is
// stored as its first 300. The record in memory keeps the full text.
void DmText(TDbQuery& q, const QString& AName, const QString& AValue, int ALength) { SetParamText(q, AName, AValue.left(ALength)); }

// Serves both the INSERT and the UPDATE. The UPDATE names neither utworzyl nor data_utworzenia, so
// those two values reach the table only with a new row.
void DmBindAid(TDbQuery& q, const TDeMinimisAid& a)
{
    SetParamInt(q, QStringLiteral("id_firma"), a.CompanyId);
    SetParamInt(q, QStringLiteral("rodzaj"), DeMinimisSourceCode(a.Source));
    SetParamInt(q, QStringLiteral("stan"), DeMinimisStateCode(a.State));
    SetParamDate(q, QStringLiteral("data_udzielenia"), a.GrantDate);
    DmText(q, QStringLiteral("podmiot"), a.Grantor, 300);
    DmText(q, QStringLiteral("podstawa_prawna"), a.LegalBasis, 500);
    DmText(q, QStringLiteral("forma"), a.AidForm, 200);
    // A negative asset id is treated like a missing one and bound as 0; the owner id below follows
    // the same rule.
    SetParamInt(q, QStringLiteral("id_srodka_trwalego"), a.AssetId > 0 ? a.AssetId : 0, true);
    DmText(q, QStringLiteral("opis"), a.AssetName, 300);
    SetParamCurrency(q, QStringLiteral("wartosc_poczatkowa"), a.InitialValue);
    SetParamCurrency(q, QStringLiteral("kwota_odpisu"), a.OneOffAmount);
    SetParamDate(q, QStringLiteral("miesiac_odpisu"), a.OneOffMonth);
    SetParamCurrency(q, QStringLiteral("stawka_amortyzacji"), a.StandardRate);
    SetParamCurrency(q, QStringLiteral("stawka_podatku"), a.TaxRate);
    SetParamCurrency(q, QStringLiteral("stopa_referencyjna"), a.DiscountRate);
    SetParamCurrency(q, QStringLiteral("wartosc_zl"), a.ValuePln);
    SetParamCurrency(q, QStringLiteral("kurs_euro"), Currency::FromDouble(a.EuroRate));
    DmText(q, QStringLiteral("nr_zaswiadczenia"), a.CertificateNo, 100);
    SetParamDate(q, QStringLiteral("data_zaswiadczenia"), a.CertificateDate);
    DmText(q, QStringLiteral("uwagi"), a.Notes, 1000);
    DmText(q, QStringLiteral("utworzyl"), a.CreatedBy, 50);
    SetParamDateTime(q, QStringLiteral("data_utworzenia"), a.CreatedAt);
    SetParamDateTime(q, QStringLiteral("data_modyfikacji"), a.ModifiedAt);
    SetParamInt(q, QStringLiteral("urzad_powiadomiony"), a.OfficeNotified ? 1 : 0);
    SetParamInt(q, QStringLiteral("id_wlasciciela"), a.HolidayOwnerId > 0 ? a.HolidayOwnerId : 0, true);
    SetParamDate(q, QStringLiteral("okres_wakacji"), a.HolidayMonth);
    SetParamInt(q, QStringLiteral("tryb_daty"), DeMinimisGrantDateModeCode(a.DateMode));
    SetParamDate(q, QStringLiteral("data_zaplaty"), a.PaymentDate);
}

} // namespace

// The stored code is the enum's value plus one, so reordering the enum would change the meaning of
// rows already saved.
int DeMinimisEnterpriseSizeCode(TDeMinimisEnterpriseSize AValue) { return static_cast<int>(AValue) + 1; }

QString DeMinimisEnterpriseSizeText(TDeMinimisEnterpriseSize AValue)
{
    switch (AValue) {
    case desMicro: return QStringLiteral("mikroprzedsiębiorca");
    case desSmall: return QStringLiteral("mały przedsiębiorca");
    case desMedium: return QStringLiteral("średni przedsiębiorca");
    default: return QStringLiteral("inny przedsiębiorca");
    }
}

// Reverses the code: 1 gives enum value 0 and 4 gives 3. Anything else, such as 0 or 7, falls back
// to desMicro instead of producing an invalid enum value.
TDeMinimisEnterpriseSize DeMinimisEnterpriseSizeFromCode(int ACode)
{
    return ACode >= 1 && ACode <= 4 ? static_cast<TDeMinimisEnterpriseSize>(ACode - 1) : desMicro;
}

// Links holds one bit for each of five answers. With Links = 5 (binary 101), indexes 0 and 2 are
// true and 1, 3 and 4 are false. An index outside 0 to 4 gives false before any shift is done.
bool TDeMinimisApplicant::HasLink(int AIndex) const { return AIndex >= 0 && AIndex <= 4 && (Links & (1 << AIndex)) != 0; }

// The same scheme as HasLink, with four answers in bits 0 to 3.
bool TDeMinimisApplicant::HasReorganization(int AIndex) const
{
    return AIndex >= 0 && AIndex <= 3 && (Reorganization & (1 << AIndex)) != 0;
}

// Works on a copy and leaves the object as it was. Besides trimming, it empties the details of
// questions answered with "no", so that an answer withdrawn later leaves no old text or amount
// behind.
TDeMinimisApplicant TDeMinimisApplicant::Normalized() const
{
    TDeMinimisApplicant a = *this;
    a.CommuneId = a.CommuneId.remove(u' ').trimmed();
    a.LegalForm = a.LegalForm.trimmed();
    a.LinkedTaxIds = a.LinkedTaxIds.trimmed();
    a.ReorganizationNotes = a.ReorganizationNotes.trimmed();
    a.Separation = a.Separation.trimmed();
    a.PersonName = a.PersonName.trimmed();
    a.Position = a.Position.trimmed();
    a.Phone = a.Phone.trimmed();
    a.Pkd = a.Pkd.trimmed().toUpper();
    a.FoundedDate = DateOf(a.FoundedDate);
    // Keeps just the bits that HasLink and HasReorganization can read: 0x25 becomes 0x05. This has
    // to precede the tests for 0 below, or a stray high bit alone would count as an answer.
    a.Links &= 0x1F;
    a.Reorganization &= 0x0F;
    if (a.Links == 0) {
        a.LinkedTaxIds.clear();
        a.LinkedAidEur = Currency();
    }
    if (a.Reorganization == 0)
        a.ReorganizationNotes.clear();
    // Separate accounts and aid for these sectors matter only if the applicant works in at least
    // one of them.
    if (!a.Fishery && !a.Agriculture) {
        a.AidForAgriFishery = false;
        a.Separation.clear();
    }
    return a;
}

// Returns the first problem found, or an empty string when the record can be saved. It normalizes
// for itself, so raw input may be passed, and a text made of spaces counts as missing.
QString TDeMinimisApplicant::Validate() const
{
    const TDeMinimisApplicant a = Normalized();
    static const QRegularExpression teryt(QStringLiteral("^[0-9]{7}$"));
    if (a.CompanyId < 1)
        return QStringLiteral("Dane podmiotu bez firmy.");
    // An empty commune id is accepted. Spaces were removed by Normalized, so "10 61 011" passes as
    // 1061011.
    if (!a.CommuneId.isEmpty() && !teryt.match(a.CommuneId).hasMatch())
        return QStringLiteral("Identyfikator gminy (TERYT) ma 7 cyfr, np. 1061011 - wyszukiwarka TERYT na stronie GUS.");
    if (a.LegalForm.isEmpty())
        return QStringLiteral("Podaj formę prawną podmiotu (np. osoba fizyczna prowadząca działalność gospodarczą).");
    // Only the length is checked, against the ten characters of the pkd column; the form of the
    // code is not.
    if (a.Pkd.size() > 10)
        return QStringLiteral("Klasa PKD ma postać np. 62.10.");
    // A missing date is 0 and passes, and so does today.
    if (a.FoundedDate > DateOf(Date()))
        return QStringLiteral("Data utworzenia podmiotu nie może być z przyszłości.");
    if (a.Links != 0 && a.LinkedTaxIds.isEmpty())
        return QStringLiteral("Podaj NIP powiązanych przedsiębiorców (część A pkt 9).");
    if (a.Reorganization != 0 && a.ReorganizationNotes.isEmpty())
        return QStringLiteral("Podaj NIP i pomoc de minimis przedsiębiorców z połączenia, przejęcia, podziału lub przekształcenia "
                              "(część A pkt 10).");
    if (a.LinkedAidEur < Currency())
        return QStringLiteral("Pomoc de minimis powiązanych przedsiębiorców nie może być ujemna.");
    if (a.PersonName.isEmpty())
        return QStringLiteral("Podaj imię i nazwisko osoby upoważnionej do przedstawienia informacji (część E).");
    return {};
}

// A proposal for the form, not yet stored; only the id, names, start date and phone come from the
// company.
TDeMinimisApplicant TDeMinimisApplicant::Defaults(const TCompany& ACompany)
{
    TDeMinimisApplicant a;
    a.CompanyId = ACompany.Id;
    a.LegalForm = QStringLiteral("osoba fizyczna prowadząca działalność gospodarczą");
    a.Size = desMicro;
    a.FoundedDate = DateOf(ACompany.StartDate);
    // The outer trim removes the joining space when one of the names is missing. With both missing
    // the text is empty, and the company's name takes their place.
    a.PersonName = (ACompany.FirstName.trimmed() + u' ' + ACompany.LastName.trimmed()).trimmed();
    if (a.PersonName.isEmpty())
        a.PersonName = ACompany.Name.trimmed();
    a.Position = QStringLiteral("właściciel");
    a.Phone = ACompany.Phone.trimmed();
    return a;
}

bool RegisterDeMinimisMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    // The migrator is shared by the whole process and CreateSchema calls this for each new
    // repository, so steps that are already registered must not be added again.
    if (m.HasModule(DmModule()))
        return true;
    // The numbers give the order of the steps, and the order matters: steps 3 and 4 alter the
    // table that step 1 creates.
    m.AddProc(DmModule(), 1, QStringLiteral("Rejestr pomocy de minimis"), DmCreateAids);
    m.AddProc(DmModule(), 2, QStringLiteral("Pomoc de minimis: dane podmiotu do formularza informacji"), DmCreateApplicants);
    m.AddProc(DmModule(), 3, QStringLiteral("Pomoc de minimis: powiadomienie urzędu, stopy bazowe UOKiK"), DmNoticeAndRates);
    m.AddProc(DmModule(), 4, QStringLiteral("Pomoc de minimis: wakacje składkowe (właściciel, miesiąc, dzień udzielenia)"), DmHolidays);
    return true;
}

// Only the pointer is kept, so the connection must outlive the repository. No table is touched
// yet; that waits for the first call that runs CreateSchema.
TDeMinimisRepository::TDeMinimisRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EDeMinimisError(QStringLiteral("Brak połączenia z bazą danych (rejestr pomocy de minimis)."));
    TDatedRecord<TDeMinimisStoredRate> record;
    // Fields are taken by position: 0 data_od, 1 data_do, 2 stopa_bazowa, 3 data_pobrania. This
    // must agree with the column list passed to TDatedTable below.
    record.Read = [](TDbQuery& q) {
        const auto date = [&](int i) { return q.Fields(i).IsNull() ? 0 : q.Fields(i).AsDateTime(); };
        return TDeMinimisStoredRate{TDeMinimisBaseRate::Make(date(0), date(1), q.Fields(2).AsCurrency().ToDouble()), date(3)};
    };
    record.Bind = [](TDbQuery& q, const TDeMinimisStoredRate& v) {
        SetParamDate(q, QStringLiteral("data_od"), v.Rate.DateFrom);
        SetParamDate(q, QStringLiteral("data_do"), v.Rate.DateTo);
        SetParamCurrency(q, QStringLiteral("stopa_bazowa"), Currency::FromDouble(v.Rate.BaseRate));
        SetParamDateTime(q, QStringLiteral("data_pobrania"), v.DownloadedAt);
    };
    // The first day of validity identifies a stored period, in line with the table's primary key.
    record.Day = [](const TDeMinimisStoredRate& v) { return v.Rate.DateFrom; };
    FRates = std::make_unique<TDatedStore<TDeMinimisStoredRate>>(
        AConnection,
        TDatedTable{QStringLiteral("pomoc_de_minimis_stopa"), QString(), QStringLiteral("data_od"), QString(),
                    DbColumnList(QStringLiteral("data_od, data_do, stopa_bazowa, data_pobrania")), QString()},
        std::move(record));
}

// Does its work once per repository object. The flag is set only after the migration succeeded, so
// after a failure the next call tries again.
void TDeMinimisRepository::CreateSchema()
{
    if (FSchemaReady)
        return;
    RegisterDeMinimisMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, DmModule(), error))
        throw EDeMinimisError(error);
    FSchemaReady = true;
}

// Newest grant first; among aids of one day, the one entered last comes first. Cancelled aids are
// included.
TDeMinimisAids TDeMinimisRepository::GetAids(qint32 ACompanyId)
{
    CreateSchema();
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + DmAidColumns
                                 + QStringLiteral(" FROM pomoc_de_minimis WHERE id_firma = :id_firma ORDER BY data_udzielenia DESC, id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    return DmQueryAids(q);
}

bool TDeMinimisRepository::FindById(qint32 AId, TDeMinimisAid& AAid)
{
    CreateSchema();
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + DmAidColumns + QStringLiteral(" FROM pomoc_de_minimis WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    return DmFirst(q, AAid);
}

// Finds the live one-off depreciation aid of an asset. The numbers 1 and 3 in the statement are
// stored codes and must stay in step with DeMinimisSourceCode and DeMinimisStateCode. Should
// several rows match, the highest id is returned.
bool TDeMinimisRepository::FindByAsset(qint32 ACompanyId, qint32 AAssetId, TDeMinimisAid& AAid)
{
    CreateSchema();
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + DmAidColumns
                                 + QStringLiteral(" FROM pomoc_de_minimis WHERE id_firma = :id_firma AND id_srodka_trwalego = :id_st "
                                                  "AND rodzaj = 1 AND stan <> 3 ORDER BY id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_st"), AAssetId);
    return DmFirst(q, AAid);
}

bool TDeMinimisRepository::FindHoliday(qint32 ACompanyId, qint32 AOwnerId, TDateTime AMonth, TDeMinimisAid& AAid, bool AIncludeCancelled)
{
    AAid = TDeMinimisAid();
    // Without a month there is nothing to look for, and the database is not asked.
    if (AMonth <= 0)
        return false;
    CreateSchema();
    const QDate d = ToQDate(AMonth);
    // Any day may be passed: 17.03.2025 becomes 1.03.2025. The search then covers that single day,
    // from 1.03 inclusive to 2.03 exclusive, so it finds rows whose okres_wakacji holds the first
    // of the month, whatever time is stored with it.
    const TDateTime first = EncodeDate(d.year(), d.month(), 1);
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + DmAidColumns
                                 + QStringLiteral(" FROM pomoc_de_minimis WHERE id_firma = :id_firma AND rodzaj = 4 AND "
                                                  "id_wlasciciela = :wlasciciel AND okres_wakacji >= :od AND okres_wakacji < :do")
                                 + (AIncludeCancelled ? QString() : QStringLiteral(" AND stan <> 3")) + QStringLiteral(" ORDER BY id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("wlasciciel"), AOwnerId);
    SetParamDateTime(q, QStringLiteral("od"), first);
    SetParamDateTime(q, QStringLiteral("do"), first + 1);
    return DmFirst(q, AAid);
}

void TDeMinimisRepository::Save(TDeMinimisAid& AAid, const QString& AUser)
{
    // An Id of 0 means a new aid, and that decides which right is needed. The check comes first,
    // so a user without the right changes nothing.
    DmRequire(AAid.Id == 0 ? upAdd : upEdit);
    // Has to run before the transaction: FindByAsset and FindHoliday call CreateSchema again
    // inside it, and by then it returns at once instead of migrating in the middle of a write.
    CreateSchema();
    TDeMinimisAid aid = TDeMinimisRules::Normalize(AAid);
    const QString message = TDeMinimisRules::Validate(aid);
    if (!message.isEmpty())
        throw EDeMinimisError(message);
    if (aid.CompanyId < 1)
        throw EDeMinimisError(QStringLiteral("Pomoc de minimis bez firmy."));
    // The duplicate checks and the write under one write lock: two workstations cannot both store one aid.
    RunInTransaction(*FConnection, [&] { WriteAid(aid, AUser); });
    // Reached only when the transaction went through. After an exception the caller's record still
    // has its old values, including an Id of 0 for a new aid.
    AAid = aid;
}

// Checks for a duplicate and then updates or inserts. It must be called inside a transaction, as
// Save does, because the check is worth something only if no other write can come between it and
// the statement.
void TDeMinimisRepository::WriteAid(TDeMinimisAid& AAid, const QString& AUser)
{
    TDeMinimisAid found;
    // Only an aid that counts towards the limit can collide with another one for the same asset.
    // Comparing the ids lets an aid already in the register be saved again without colliding with
    // itself.
    if (AAid.Source == dmsOneOffDepreciation && AAid.AssetId > 0 && TDeMinimisRules::CountsTowardsLimit(AAid)
        && FindByAsset(AAid.CompanyId, AAid.AssetId, found) && found.Id != AAid.Id)
        throw EDeMinimisError(Format(QStringLiteral("Pomoc z jednorazowego odpisu tego środka trwałego jest już w rejestrze "
                                                    "(dzień udzielenia %s)."),
                                     DateToText(found.GrantDate)));
    // A contribution holiday is unique per company, owner and month. Cancelled entries are ignored
    // on both sides, so a month can be entered again after a cancellation.
    if (TDeMinimisRules::IsContributionHoliday(AAid) && AAid.State != dmtCancelled
        && FindHoliday(AAid.CompanyId, AAid.HolidayOwnerId, AAid.HolidayMonth, found) && found.Id != AAid.Id)
        throw EDeMinimisError(Format(QStringLiteral("Wakacje składkowe za %s są już w rejestrze."),
                                     FormatDateTime(QStringLiteral("mm\".\"yyyy"), AAid.HolidayMonth)));
    AAid.ModifiedAt = Now();
    if (AAid.Id != 0) {
        const QStringList columns = DbColumnList(DmAidColumns).mid(1);
        QStringList set;
        // The creator and the creation time stay as first stored, whatever the record passed in
        // says.
        for (const QString& c : columns)
            if (c != QStringLiteral("utworzyl") && c != QStringLiteral("data_utworzenia"))
                set << c + QStringLiteral(" = :") + c;
        TDbQuery q(*FConnection, QStringLiteral("UPDATE pomoc_de_minimis SET ") + set.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"));
        DmBindAid(q, AAid);
        SetParamInt(q, QStringLiteral("id"), AAid.Id);
        q.ExecSQL();
        // No row matched the id, so another user has deleted the aid. The exception keeps Save
        // from reporting success for something that is no longer stored.
        if (q.RowsAffected() == 0)
            throw EDeMinimisError(QStringLiteral("Pomocy nie ma już w rejestrze (usunięta w międzyczasie)."));
        return;
    }
    // Taken from ModifiedAt rather than a second Now(), so both times of a new aid are equal.
    AAid.CreatedAt = AAid.ModifiedAt;
    AAid.CreatedBy = AUser;
    AAid.Id = DbInsertReturningId(*FConnection, QStringLiteral("pomoc_de_minimis"), DbColumnList(DmAidColumns).mid(1),
                                  [&](TDbQuery& q) { DmBindAid(q, AAid); });
    // The column took at most 50 characters; the record is cut likewise so that it equals what a
    // later read returns.
    AAid.CreatedBy = AUser.left(50);
}

// Cancels the asset's aid but keeps it in the register with a note. It returns false with an empty
// AAid when there is no live aid, which is also the result of a second call for the same asset,
// since FindByAsset skips cancelled ones.
bool TDeMinimisRepository::CancelForReturnedAsset(qint32 ACompanyId, qint32 AAssetId, TDateTime AReturnDate, const QString& ADocument,
                                                  const QString& AUser, TDeMinimisAid& AAid)
{
    DmRequire(upEdit);
    TDeMinimisAid aid;
    if (!FindByAsset(ACompanyId, AAssetId, aid)) {
        AAid = TDeMinimisAid();
        return false;
    }
    // The document is optional: with the date 14.03.2025 and document K/7 the note has "2025-03-14
    // (K/7)", and without a document just the date.
    QString note = Format(QStringLiteral("Anulowana - zwrot środka trwałego do sprzedawcy %s%s, odpisy wycofane z kosztów."),
                          FormatDateTime(QStringLiteral("yyyy-mm-dd"), AReturnDate),
                          ADocument.isEmpty() ? QString() : QStringLiteral(" (") + ADocument + u')');
    // An issued certificate still states the old amount, so the note reminds the user to inform
    // the office.
    if (!aid.CertificateNo.trimmed().isEmpty())
        note += QStringLiteral(" Poinformuj urząd o zwrocie (korekta zaświadczenia).");
    aid.State = dmtCancelled;
    // With no earlier notes the text would begin with the line break, which trimmed() removes.
    QString notes = (aid.Notes + QStringLiteral("\r\n") + note).trimmed();
    // The column holds 1 000 characters: the oldest notes give way, the cancellation's own note stays whole.
    if (notes.size() > 1000)
        notes = notes.right(1000);
    aid.Notes = notes;
    // The Id is set, so Save takes the update path with all its checks and hands back the
    // normalized record that AAid receives.
    Save(aid, AUser);
    AAid = aid;
    return true;
}

// Deleting an id that no longer exists passes silently, unlike Save, which reports a vanished row.
void TDeMinimisRepository::Delete(qint32 AId)
{
    DmRequire(upDelete);
    CreateSchema();
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM pomoc_de_minimis WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

bool TDeMinimisRepository::FindApplicant(qint32 ACompanyId, TDeMinimisApplicant& AApplicant)
{
    CreateSchema();
    // Reset before the query, so that after a false the caller holds an empty record and not
    // another company's data.
    AApplicant = TDeMinimisApplicant();
    TDbQuery q(*FConnection, QStringLiteral("SELECT * FROM pomoc_de_minimis_podmiot WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    TDbRow r(q);
    q.Open();
    if (q.Eof())
        return false;
    TDeMinimisApplicant& a = AApplicant;
    a.CompanyId = r.Int("id_firma");
    a.CommuneId = r.Text("identyfikator_gminy");
    a.LegalForm = r.Text("forma_prawna");
    // An unknown stored code becomes desMicro here instead of failing the read.
    a.Size = DeMinimisEnterpriseSizeFromCode(r.Int("wielkosc"));
    a.Pkd = r.Text("pkd");
    a.Pkd2007 = r.Int("pkd_2007") != 0;
    a.FoundedDate = DmDate(r, "data_utworzenia");
    a.Links = r.Int("powiazania");
    a.LinkedTaxIds = r.Text("powiazane_nip");
    a.LinkedAidEur = r.Money("powiazane_pomoc_euro");
    a.Reorganization = r.Int("przeksztalcenia");
    a.ReorganizationNotes = r.Text("przeksztalcenia_opis");
    a.Fishery = r.Int("rybolowstwo") != 0;
    a.Agriculture = r.Int("rolnictwo") != 0;
    a.AidForAgriFishery = r.Int("pomoc_na_rolnictwo") != 0;
    a.Separation = r.Text("rozdzielnosc");
    a.SameCostsAid = r.Int("pomoc_te_same_koszty") != 0;
    a.PersonName = r.Text("osoba");
    a.Position = r.Text("stanowisko");
    a.Phone = r.Text("telefon");
    a.ModifiedAt = DmDate(r, "data_modyfikacji");
    return true;
}

// The form has no separate "new" state, so the method looks for the company's row and then updates
// or inserts. AApplicant receives the normalized record only after the transaction has succeeded.
void TDeMinimisRepository::SaveApplicant(TDeMinimisApplicant& AApplicant)
{
    CreateSchema();
    // Validate normalizes a copy of its own, so the record to be stored has to be normalized here
    // as well.
    TDeMinimisApplicant a = AApplicant.Normalized();
    const QString message = a.Validate();
    if (!message.isEmpty())
        throw EDeMinimisError(message);
    a.ModifiedAt = Now();
    // id_firma must stay first: the UPDATE skips it with mid(1) and uses it in its WHERE instead.
    // Each name needs a binding in the lambda below.
    static const QStringList columns = DbColumnList(QStringLiteral(
        "id_firma, identyfikator_gminy, forma_prawna, wielkosc, pkd, pkd_2007, data_utworzenia, powiazania, powiazane_nip, "
        "powiazane_pomoc_euro, przeksztalcenia, przeksztalcenia_opis, rybolowstwo, rolnictwo, pomoc_na_rolnictwo, rozdzielnosc, "
        "pomoc_te_same_koszty, osoba, stanowisko, telefon, data_modyfikacji"));
    // Shared by both statements. It captures the record by reference, so it binds the ModifiedAt
    // set above.
    const auto bind = [&](TDbQuery& q) {
        SetParamInt(q, QStringLiteral("id_firma"), a.CompanyId);
        DmText(q, QStringLiteral("identyfikator_gminy"), a.CommuneId, 7);
        DmText(q, QStringLiteral("forma_prawna"), a.LegalForm, 200);
        SetParamInt(q, QStringLiteral("wielkosc"), DeMinimisEnterpriseSizeCode(a.Size));
        DmText(q, QStringLiteral("pkd"), a.Pkd, 10);
        SetParamInt(q, QStringLiteral("pkd_2007"), a.Pkd2007 ? 1 : 0);
        SetParamDate(q, QStringLiteral("data_utworzenia"), a.FoundedDate);
        SetParamInt(q, QStringLiteral("powiazania"), a.Links);
        DmText(q, QStringLiteral("powiazane_nip"), a.LinkedTaxIds, 500);
        SetParamCurrency(q, QStringLiteral("powiazane_pomoc_euro"), a.LinkedAidEur);
        SetParamInt(q, QStringLiteral("przeksztalcenia"), a.Reorganization);
        DmText(q, QStringLiteral("przeksztalcenia_opis"), a.ReorganizationNotes, 1000);
        SetParamInt(q, QStringLiteral("rybolowstwo"), a.Fishery ? 1 : 0);
        SetParamInt(q, QStringLiteral("rolnictwo"), a.Agriculture ? 1 : 0);
        SetParamInt(q, QStringLiteral("pomoc_na_rolnictwo"), a.AidForAgriFishery ? 1 : 0);
        DmText(q, QStringLiteral("rozdzielnosc"), a.Separation, 500);
        SetParamInt(q, QStringLiteral("pomoc_te_same_koszty"), a.SameCostsAid ? 1 : 0);
        DmText(q, QStringLiteral("osoba"), a.PersonName, 100);
        DmText(q, QStringLiteral("stanowisko"), a.Position, 100);
        DmText(q, QStringLiteral("telefon"), a.Phone, 30);
        SetParamDateTime(q, QStringLiteral("data_modyfikacji"), a.ModifiedAt);
    };
    RunInTransaction(*FConnection, [&] {
        TDeMinimisApplicant stored;
        const bool exists = FindApplicant(a.CompanyId, stored);
        // Which right is needed is known only after the lookup, so the check sits inside the
        // transaction; a refusal leaves before anything is written.
        DmRequire(exists ? upEdit : upAdd);
        if (exists) {
            QStringList set;
            for (const QString& c : columns.mid(1))
                set << c + QStringLiteral(" = :") + c;
            TDbQuery q(*FConnection, QStringLiteral("UPDATE pomoc_de_minimis_podmiot SET ") + set.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE id_firma = :id_firma"));
            bind(q);
            q.ExecSQL();
        } else {
            TDbQuery q(*FConnection, DbInsertSql(*FConnection, QStringLiteral("pomoc_de_minimis_podmiot"), columns, false));
            bind(q);
            q.ExecSQL();
        }
    });
    AApplicant = a;
}

TDeMinimisBaseRates TDeMinimisRepository::GetBaseRates(TDateTime& ADownloadedAt)
{
    CreateSchema();
    ADownloadedAt = 0;
    TDeMinimisBaseRates r;
    const std::vector<TDeMinimisStoredRate> stored = FRates->Series();
    // Walks the stored series backwards while collecting the latest download time. With an empty
    // table that time stays 0, which StartRatesUpdate passes on when it asks whether an update is
    // due.
    for (auto it = stored.rbegin(); it != stored.rend(); ++it) {
        r.append(it->Rate);
        ADownloadedAt = std::max(ADownloadedAt, it->DownloadedAt);
    }
    return r;
}

void TDeMinimisRepository::SaveBaseRates(const TDeMinimisBaseRates& ARates, TDateTime ADownloadedAt)
{
    // The authority's public table: the rates update writes it on its own system scope, never a user.
    if (!SessionIsAdmin())
        throw EDeMinimisError(QStringLiteral("Stopy bazowe UOKiK zapisuje tylko aktualizacja stóp programu."));
    // An empty list is ignored, since the import below replaces the whole table and would
    // otherwise leave no rates.
    if (ARates.isEmpty())
        return;
    CreateSchema();
    std::vector<TDeMinimisStoredRate> rows;
    // All rows of one download carry the same time stamp.
    for (const TDeMinimisBaseRate& rate : ARates)
        rows.push_back({rate, ADownloadedAt});
    TDatedImport<TDeMinimisStoredRate> rules;
    // The new file replaces the stored periods as a set, so one that it no longer lists does not
    // linger beside the new rows.
    rules.ReplaceAll = true;
    FRates->Import(rows, rules);
}

// Puts the stored rates into use at once and starts a download only if they are due for renewal.
// Call it on the main thread, as it sets the shared list directly. It reports failures to the log
// and not to the caller.
void TDeMinimisRepository::StartRatesUpdate(TDbConnection* AConnection, std::function<bool()> AIsAlive, TDateTime AToday,
                                             const TWorkCancelToken& ACancel)
{
    TDateTime downloadedAt = 0;
    try {
        TDeMinimisRepository store(AConnection);
        const TDeMinimisBaseRates stored = store.GetBaseRates(downloadedAt);
        // An empty table leaves the process's list alone, so rates downloaded earlier in this run
        // are kept.
        if (!stored.isEmpty())
            SetDownloadedDeMinimisRates(stored);
    } catch (const Exception& e) {
        LogWarning(QStringLiteral("Nie odczytano stóp bazowych UOKiK (de minimis): ") + e.Message());
        // If the stored rates cannot be read, no download is started either: its result would have
        // to go through the same connection.
        return;
    }
    if (!DatedUpdateDue(downloadedAt, AToday))
        return;
    // The task captures its values by copy, as this method returns long before it ends. The
    // connection is merely passed along and is not used on the pool thread.
    QThreadPool::globalInstance()->start([AConnection, AIsAlive = std::move(AIsAlive), ACancel] {
        // Shared pointers keep the rows and the error text alive after the task has ended, until
        // the queued call has used them.
        auto rows = std::make_shared<TDeMinimisBaseRates>();
        auto error = std::make_shared<QString>();
        bool ok = false;
        // Nothing may leave a pool task: it would end the program.
        try {
            const TWorkCancelScope scope(ACancel);
            ok = FetchDeMinimisRates(*rows, *error);
        } catch (const std::exception& e) {
            *error = QString::fromUtf8(e.what());
        } catch (...) {
            *error = QStringLiteral("nieznany błąd pobierania.");
        }
        // The application object lives on the main thread, so the queued call runs there; both the
        // shared list and the connection are to be used from that thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [AConnection, AIsAlive, rows, error, ok] {
                if (!ok) {
                    LogWarning(QStringLiteral("Nie pobrano stóp bazowych UOKiK (de minimis): ") + *error);
                    return;
                }
                // Set before the session is asked about, because the new rates are valid for the
                // process even if that session has ended.
                SetDownloadedDeMinimisRates(*rows);
                // The session may have closed its connection meanwhile: without a yes, nothing is written.
                if (!AIsAlive || !AIsAlive())
                    return;
                try {
                    // SaveBaseRates refuses anyone but an administrator; this scope lets the
                    // update through whoever is logged in, and ends with the block.
                    const TSystemWorkScope update;
                    // A new repository is needed because the one above was local to its try block.
                    TDeMinimisRepository store(AConnection);
                    store.SaveBaseRates(*rows, Now());
                    LogInfo(Format(QStringLiteral("Pobrano stopy bazowe UOKiK (de minimis): okresów %d."), rows->size()));
                } catch (const Exception& e) {
                    // Only the storing failed: the downloaded rates stay in use until the program
                    // ends.
                    LogWarning(QStringLiteral("Nie zapisano stóp bazowych UOKiK (de minimis): ") + e.Message());
                }
            },
            Qt::QueuedConnection);
    });
}
