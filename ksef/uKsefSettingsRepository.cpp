/*
 * Stores a company's KSeF settings, its access data per environment and its KSeF certificates in
 * three tables, and registers the migration steps that build them. Public writing methods check
 * the edit right, validate their input, encrypt secrets and then write. Reads run the other way: a
 * row is mapped to a struct, with tokens and, on request, certificate keys decrypted. A
 * certificate row goes from pending (stan 1) to active (2) to retired (3), and a unique index
 * allows one active row per company, environment and purpose, so the older one is retired before
 * another is activated. The schema must exist before the other methods are used.
 */
#include "ksef/uKsefSettingsRepository.h"

#include "db/uSealedSecrets.h"
#include "db/uCompany.h"
#include "db/uCompanyRepository.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uFileEncryption.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "ksef/uKsefOfflineKey.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"

namespace {

// Must be defined above kKsefSettingsMigrationsRegistered, whose initializer already passes this
// name to the migrator. Within one source file such objects are initialized in the order they are
// written.
const QString kKsefModule = QStringLiteral("KSeF");

// The key column klucz is left out on purpose, so that listings do not fetch it. Queries that need
// the key append it to this list themselves, and a field read by CertificateRowWithoutDer has to
// be named here.
const QString kCertificateColumns = QStringLiteral("id, id_firma, srodowisko, stan, numer_wniosku, numer_seryjny, nazwa, certyfikat, "
                                                   "wazny_od, wazny_do, wnioskowal, data_wniosku, komunikat, przeznaczenie, "
                                                   "rodzaj_klucza, pochodzenie");

// ---- schema ---------------------------------------------------------------------------------------------

QString KsefSettingsProviderError(const QString& AProvider)
{
    return Format(QStringLiteral("Ustawienia KSeF są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

// Adds the table name to the constraint name, giving for example ck_ksef_dostep_srodowisko, so
// that the three tables do not share one. The codes in the list have to match what
// KsefEnvironmentCode writes, and a new environment would need a migration step that replaces the
// check.
QString EnvironmentCheck(const QString& ATable)
{
    return QStringLiteral("CONSTRAINT ck_") + ATable + QStringLiteral("_srodowisko CHECK (srodowisko IN ('TEST', 'DEMO', 'PROD'))");
}

// AMaxMethod is the highest sign-in method code the table accepts: 4 in step 1, 5 once step 6 has
// run. The arg() call binds to the last literal alone, so a %1 placed in an earlier piece would
// stay unreplaced. The UNIQUE pair gives one row per company and environment, which
// FindCredentials and SaveCredentials rely on. Code 4 is further limited to the TEST environment.
QString AccessBody(const TDbConnection& C, int AMaxMethod)
{
    return QStringLiteral("id ") + DbIdentityKeyType(C) + QStringLiteral(", id_firma INTEGER NOT NULL, srodowisko ")
        + DbVarCharType(C, 4) + QStringLiteral(" NOT NULL, metoda SMALLINT NOT NULL, token ") + DbTextType(C)
        + QStringLiteral(", certyfikat_odcisk ") + DbVarCharType(C, 40)
        + QStringLiteral(", identyfikator_podmiotu SMALLINT DEFAULT 1 NOT NULL, zmienil ") + DbVarCharType(C, 50)
        + QStringLiteral(", data_zmiany ") + DbDateTimeType(C)
        + QStringLiteral(", CONSTRAINT fk_ksef_dostep_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                         "CONSTRAINT uq_ksef_dostep_firma_srodowisko UNIQUE (id_firma, srodowisko), ")
        + EnvironmentCheck(QStringLiteral("ksef_dostep"))
        + QStringLiteral(", CONSTRAINT ck_ksef_dostep_metoda CHECK (metoda BETWEEN 1 AND %1), "
                         "CONSTRAINT ck_ksef_dostep_metoda_test CHECK (metoda <> 4 OR srodowisko = 'TEST'), "
                         "CONSTRAINT ck_ksef_dostep_identyfikator CHECK (identyfikator_podmiotu BETWEEN 1 AND 2)")
              .arg(AMaxMethod);
}

// AFinal: the form step 6 gives the table (purpose, key and origin; reference number optional).
QString CertificateBody(const TDbConnection& C, bool AFinal)
{
    // Step 2 asks for the early form and the SQLite branch of step 6 for the final one. The early
    // form has to stay as it was, because step 6 starts from exactly that table on a new database
    // too.
    QString body = QStringLiteral("id ") + DbIdentityKeyType(C) + QStringLiteral(", id_firma INTEGER NOT NULL, srodowisko ")
        + DbVarCharType(C, 4) + QStringLiteral(" NOT NULL, stan SMALLINT DEFAULT 1 NOT NULL, ");
    // The defaults describe rows that existed before these columns: purpose 2, key code 2 (ECDSA)
    // and origin 1.
    if (AFinal)
        body += QStringLiteral("przeznaczenie SMALLINT DEFAULT 2 NOT NULL, rodzaj_klucza SMALLINT DEFAULT 2 NOT NULL, "
                               "pochodzenie SMALLINT DEFAULT 1 NOT NULL, ");
    // The reference number becomes optional in the final form because a certificate imported from
    // a file has none. The key stays NOT NULL in both forms, since a row is created together with
    // its key. The check on stan 2 refuses an active row that lacks its serial number or its
    // certificate.
    body += QStringLiteral("numer_wniosku ") + DbVarCharType(C, 50) + (AFinal ? QString() : QStringLiteral(" NOT NULL"))
        + QStringLiteral(", numer_seryjny ") + DbVarCharType(C, 40) + QStringLiteral(", nazwa ") + DbVarCharType(C, 100)
        + QStringLiteral(", certyfikat ") + DbTextType(C) + QStringLiteral(", klucz ") + DbTextType(C)
        + QStringLiteral(" NOT NULL, wazny_od ") + DbDateTimeType(C) + QStringLiteral(", wazny_do ") + DbDateTimeType(C)
        + QStringLiteral(", wnioskowal ") + DbVarCharType(C, 50) + QStringLiteral(", data_wniosku ") + DbDateTimeType(C)
        + QStringLiteral(", komunikat ") + DbVarCharType(C, 512)
        + QStringLiteral(", CONSTRAINT fk_ksef_certyfikat_firma FOREIGN KEY (id_firma) REFERENCES firma (id), ")
        + EnvironmentCheck(QStringLiteral("ksef_certyfikat"))
        + QStringLiteral(", CONSTRAINT ck_ksef_certyfikat_stan CHECK (stan BETWEEN 1 AND 3), "
                         "CONSTRAINT ck_ksef_certyfikat_aktywny CHECK (stan <> 2 OR (numer_seryjny IS NOT NULL AND certyfikat IS NOT NULL))");
    // The last check restores for pending rows what the column gave up: stan 1 still needs a
    // reference number, while an imported row, inserted directly with stan 2, may leave it NULL.
    if (AFinal)
        body += QStringLiteral(", CONSTRAINT ck_ksef_certyfikat_przeznaczenie CHECK (przeznaczenie BETWEEN 1 AND 2), "
                               "CONSTRAINT ck_ksef_certyfikat_rodzaj_klucza CHECK (rodzaj_klucza BETWEEN 1 AND 2), "
                               "CONSTRAINT ck_ksef_certyfikat_pochodzenie CHECK (pochodzenie BETWEEN 1 AND 2), "
                               "CONSTRAINT ck_ksef_certyfikat_wniosek CHECK (stan <> 1 OR numer_wniosku IS NOT NULL)");
    return body;
}

void CreateTable(TDbConnection& C, const QString& AName, const QString& ABody)
{
    C.ExecSQL(QStringLiteral("CREATE TABLE ") + AName + QStringLiteral(" (") + ABody + QStringLiteral(")"));
}

// ---- reading rows ---------------------------------------------------------------------------------------

QString TextField(const TDbQuery& Q, const char* AName)
{
    const TDbField& f = Q.FieldByName(QString::fromLatin1(AName));
    // NULL and an empty text both come back as an empty string, so callers test isEmpty() and
    // cannot tell the two apart.
    return f.IsNull() ? QString() : f.AsString();
}

TDateTime DateField(const TDbQuery& Q, const char* AName)
{
    const TDbField& f = Q.FieldByName(QString::fromLatin1(AName));
    // NULL becomes 0, the value the settings structs use for a date that is not given.
    return f.IsNull() ? 0 : f.AsDateTime();
}

int IntField(const TDbQuery& Q, const char* AName)
{
    const TDbField& f = Q.FieldByName(QString::fromLatin1(AName));
    // NULL becomes 0, which is outside the code ranges that start at 1. For the state column,
    // KsefCertificateStateFromDb(0) then raises an error rather than picking a state.
    return f.IsNull() ? 0 : f.AsInteger();
}

TKsefKeyAlgorithm KeyAlgorithmFromDb(int ACode)
{
    // Any code other than 1 is read as ECDSA. The table's check admits 1 and 2 alone, so other
    // values are not expected here.
    return ACode == 1 ? TKsefKeyAlgorithm::kkaRsa : TKsefKeyAlgorithm::kkaEcdsa;
}

int KeyAlgorithmToDb(TKsefKeyAlgorithm AAlgorithm)
{
    // Relies on the numeric values of the enum. Changing them would alter the meaning of stored
    // rows and break the match with KeyAlgorithmFromDb.
    return static_cast<int>(AAlgorithm); // kkaRsa 1, kkaEcdsa 2
}

// Every column but the certificate and the key.
TKsefStoredOfflineCertificate CertificateRowWithoutDer(const TDbQuery& Q)
{
    TKsefStoredOfflineCertificate r;
    r.Id = IntField(Q, "id");
    r.CompanyId = IntField(Q, "id_firma");
    r.Environment = KsefEnvironmentFromCode(TextField(Q, "srodowisko"));
    // Throws on a code outside 1 to 3, so a row with an unknown state stops the read, also in
    // GetCertificates, where just the certificate decoding is guarded.
    r.State = KsefCertificateStateFromDb(IntField(Q, "stan"));
    r.ReferenceNumber = TextField(Q, "numer_wniosku");
    // Normalized on reading as well as on writing, so comparisons and messages see one spelling
    // even for a row saved before step 7 has run.
    r.SerialNumber = NormalizeKsefCertificateSerial(TextField(Q, "numer_seryjny"));
    r.Name = TextField(Q, "nazwa");
    r.ValidFrom = DateField(Q, "wazny_od");
    r.ValidTo = DateField(Q, "wazny_do");
    r.RequestedBy = TextField(Q, "wnioskowal");
    r.RequestedAt = DateField(Q, "data_wniosku");
    r.Message = TextField(Q, "komunikat");
    r.Purpose = KsefCertificatePurposeFromDb(IntField(Q, "przeznaczenie"));
    r.KeyAlgorithm = KeyAlgorithmFromDb(IntField(Q, "rodzaj_klucza"));
    r.Origin = KsefCertificateOriginFromDb(IntField(Q, "pochodzenie"));
    return r;
}

// Kept apart from the other columns because the decoding can throw EKsefCrypto on a damaged text.
// GetCertificates catches that for one row, while CertificateRow lets it through. A pending row
// has no certificate yet and gives an empty array.
QByteArray CertificateDerOf(const TDbQuery& Q)
{
    const QString text = TextField(Q, "certyfikat");
    return text.isEmpty() ? QByteArray() : KsefBase64Decode(text);
}

TKsefStoredOfflineCertificate CertificateRow(const TDbQuery& Q)
{
    TKsefStoredOfflineCertificate r = CertificateRowWithoutDer(Q);
    r.CertificateDer = CertificateDerOf(Q);
    return r;
}

QString TrimmedCut(const QString& AText, int AMax)
{
    // Trims before measuring, so outer spaces do not use up the limit: a name of 100 characters
    // with 5 leading spaces is kept whole, while one of 120 characters keeps its first 100. The
    // limits passed in equal the column widths, 100 for the name and 512 for the message.
    QString v = AText.trimmed();
    if (v.size() > AMax)
        v.truncate(AMax);
    return v;
}

QString UtcMinuteText(TDateTime AValue)
{
    // In this format style "nn" stands for minutes, because "mm" is the month. No conversion to
    // local time takes place; the callers pass the certificate's own end date.
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), AValue);
}


void EnsureEnvironmentForSettings(TKsefEnvironment AEnvironment)
{
    // Turns the environment error into EKsefSettingsError with the same message, so callers of the
    // repository have one exception type to handle for a refused environment.
    try {
        EnsureKsefEnvironmentAvailable(AEnvironment);
    } catch (const EKsefEnvironment& e) {
        throw EKsefSettingsError(e.Message());
    }
}

// The plain bytes of a stored secret (Base64 of TFileEncryption output); any failure becomes AMessage followed
// by its own message, which never holds the data.
QByteArray OpenStored(const QString& AStored, const QString& AMessage)
{
    // Both the Base64 decoding and the decryption sit inside the try block, so a text that is cut
    // short and one sealed with another key are reported in the same way. AMessage comes first
    // because it tells the user what to do next, such as entering the token again.
    try {
        return TFileEncryption::Decrypt(KsefBase64Decode(AStored));
    } catch (const Exception& e) {
        throw EKsefSettingsError(AMessage + e.Message());
    } catch (const std::exception& e) {
        throw EKsefSettingsError(AMessage + QString::fromLocal8Bit(e.what()));
    }
}

// Registers the steps while the program starts, before a repository is created. The initializer
// needs kKsefModule, so it has to stay below that definition.
const bool kKsefSettingsMigrationsRegistered = RegisterKsefSettingsMigrations();

} // namespace

// Each public method that changes company settings, access data or certificates reaches this check
// before its first write. Private helpers such as RetireOtherActive do not repeat it and count on
// their callers. Reading methods and CreateSchema do not ask for the right.
void RequireKsefEditRight()
{
    RequireSessionRight(QStringLiteral("KSEF_SETTINGS"), {upAdd, upEdit},
                        QStringLiteral("Brak uprawnienia do zmiany ustawień KSeF - nadaje je administrator w oknie użytkownika "
                                       "(zakładka „Uprawnienia”) albo w roli."));
}

// ---- free functions -------------------------------------------------------------------------------------

int KsefCertificateStateToDb(TKsefOfflineCertificateState AState)
{
    // The enum counts from 0 and the database from 1, so kosActive is stored as 2. Several SQL
    // texts and index conditions contain 1, 2 and 3 as literals, so reordering the enum would
    // silently separate the code from the stored rows.
    return static_cast<int>(AState) + 1;
}

TKsefOfflineCertificateState KsefCertificateStateFromDb(int ACode)
{
    // Checked before the cast, because casting a code such as 0 or 4 would give an enum value that
    // no branch expects.
    if (ACode < 1 || ACode > 3)
        throw EKsefSettingsError(Format(QStringLiteral("Nieznany stan certyfikatu KSeF w bazie: %d."), ACode));
    return static_cast<TKsefOfflineCertificateState>(ACode - 1);
}

// AMoment has to be in UTC like the validity dates, and both ends of the period count as valid.
// The key is part of the test, so a certificate read without it, for example from GetCertificates
// or with AWithKey false, is reported as not usable even when it is active and in date. A missing
// end date of 0 also fails, since a present-day moment is greater than 0.
bool IsKsefCertificateUsableAt(const TKsefStoredOfflineCertificate& ACertificate, TDateTime AMoment)
{
    return ACertificate.State == TKsefOfflineCertificateState::kosActive && !ACertificate.CertificateDer.isEmpty()
        && !ACertificate.KeyBlob.isEmpty() && ACertificate.ValidFrom <= AMoment && AMoment <= ACertificate.ValidTo;
}

TKsefCertificateInfo KsefCertificateInfoOf(const TKsefStoredOfflineCertificate& ACertificate)
{
    // A pending row has no certificate to parse, so the caller gets a default info object instead
    // of a parsing error.
    if (ACertificate.CertificateDer.isEmpty())
        return {};
    return KsefCertificateInfoFromDer(ACertificate.CertificateDer);
}

// ---- migration steps ------------------------------------------------------------------------------------

void CreateKsefSettingsTablesV1(TDbConnection& C)
{
    // Checked here as well as in the constructor, because the migrator can run this step without a
    // repository object.
    if (!TKsefSettingsRepository::IsSupportedProvider(C.ProviderName()))
        throw EKsefSettingsError(KsefSettingsProviderError(C.ProviderName()));
    // One row per company, enforced by UNIQUE (id_firma); SetEnvironment depends on that when it
    // chooses between INSERT and UPDATE. The foreign key needs the firma table, which is why
    // CreateSchema builds the company schema first.
    CreateTable(C, QStringLiteral("ksef_ustawienie"),
                QStringLiteral("id ") + DbIdentityKeyType(C) + QStringLiteral(", id_firma INTEGER NOT NULL, srodowisko ")
                    + DbVarCharType(C, 4) + QStringLiteral(" NOT NULL, zmienil ") + DbVarCharType(C, 50)
                    + QStringLiteral(", data_zmiany ") + DbDateTimeType(C)
                    + QStringLiteral(", CONSTRAINT fk_ksef_ustawienie_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                                     "CONSTRAINT uq_ksef_ustawienie_firma UNIQUE (id_firma), ")
                    + EnvironmentCheck(QStringLiteral("ksef_ustawienie")));
    // The access table starts with method codes 1 to 4; step 6 raises the limit to 5.
    CreateTable(C, QStringLiteral("ksef_dostep"), AccessBody(C, 4));
}

void CreateKsefCertificateTableV2(TDbConnection& C)
{
    CreateTable(C, QStringLiteral("ksef_certyfikat"), CertificateBody(C, false));
    // The serial is unique within one environment and across companies. The WHERE clause keeps
    // pending rows out, as they have no serial yet: SQL Server treats NULLs as equal in a unique
    // index, so without the filter a second pending request in the same environment would be
    // refused.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_ksef_certyfikat_numer ON ksef_certyfikat (srodowisko, numer_seryjny) "
                             "WHERE numer_seryjny IS NOT NULL"));
    C.ExecSQL(QStringLiteral("CREATE INDEX ix_ksef_certyfikat_firma ON ksef_certyfikat (id_firma, srodowisko, stan)"));
}

void AddKsefObligationDateV3(TDbConnection& C)
{
    // The column is nullable, and NULL is read back as 0, meaning that the company has no date of
    // its own and the general one applies.
    C.ExecSQL(QStringLiteral("ALTER TABLE ksef_ustawienie ADD obowiazek_od ") + DbDateTimeType(C));
}

void AddKsefAutoSendV4(TDbConnection& C)
{
    // NOT NULL with a default fills the existing rows with 0, so background sending stays off
    // until SetAutoSend turns it on. The INSERT in SetEnvironment also leaves the column to this
    // default.
    C.ExecSQL(QStringLiteral("ALTER TABLE ksef_ustawienie ADD wysylka_w_tle SMALLINT DEFAULT 0 NOT NULL"));
}

void AddKsefAutoDownloadV5(TDbConnection& C)
{
    C.ExecSQL(QStringLiteral("ALTER TABLE ksef_ustawienie ADD pobieranie_w_tle SMALLINT DEFAULT 0 NOT NULL"));
}

void AddKsefCertificatePurposeV6(TDbConnection& C)
{
    // SQL Server can change the tables in place, one statement at a time, so the checks find the
    // columns already added. SQLite's ALTER TABLE is too limited for changing a column's
    // nullability, so there the tables are rebuilt from the final definitions. Both branches must
    // end with the same columns and checks, and a change to one has to be repeated in the other.
    if (IsSqlServer(C)) {
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_certyfikat ADD przeznaczenie SMALLINT DEFAULT 2 NOT NULL"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_certyfikat ADD rodzaj_klucza SMALLINT DEFAULT 2 NOT NULL"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_certyfikat ADD pochodzenie SMALLINT DEFAULT 1 NOT NULL"));
        // Has to come before certificates are imported, because those rows have no reference
        // number. The check added below keeps the number required for pending rows; existing rows
        // satisfy it, since the column was NOT NULL until now.
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_certyfikat ALTER COLUMN numer_wniosku ") + DbVarCharType(C, 50) + QStringLiteral(" NULL"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_certyfikat ADD CONSTRAINT ck_ksef_certyfikat_przeznaczenie CHECK (przeznaczenie BETWEEN 1 AND 2)"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_certyfikat ADD CONSTRAINT ck_ksef_certyfikat_rodzaj_klucza CHECK (rodzaj_klucza BETWEEN 1 AND 2)"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_certyfikat ADD CONSTRAINT ck_ksef_certyfikat_pochodzenie CHECK (pochodzenie BETWEEN 1 AND 2)"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_certyfikat ADD CONSTRAINT ck_ksef_certyfikat_wniosek CHECK (stan <> 1 OR numer_wniosku IS NOT NULL)"));
        // The old limit of 4 cannot be widened, so the check is dropped and added again under the
        // same name. That makes room for code 5, sign-in with a KSeF certificate.
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_dostep DROP CONSTRAINT ck_ksef_dostep_metoda"));
        C.ExecSQL(QStringLiteral("ALTER TABLE ksef_dostep ADD CONSTRAINT ck_ksef_dostep_metoda CHECK (metoda BETWEEN 1 AND 5)"));
    } else {
        // The indexes of step 2 are recreated by the rebuild; the row ids and the id counter stay.
        RebuildSQLiteTable(C, QStringLiteral("ksef_certyfikat"), CertificateBody(C, true),
                           QStringLiteral("id, id_firma, srodowisko, stan, numer_wniosku, numer_seryjny, nazwa, certyfikat, klucz, "
                                          "wazny_od, wazny_do, wnioskowal, data_wniosku, komunikat"));
        // The list names the columns to carry over, and for this table those are all its columns,
        // because only the check on metoda differs. In the rebuild above, the three new columns
        // are missing from the list and take their defaults.
        RebuildSQLiteTable(C, QStringLiteral("ksef_dostep"), AccessBody(C, 5),
                           QStringLiteral("id, id_firma, srodowisko, metoda, token, certyfikat_odcisk, identyfikator_podmiotu, "
                                          "zmienil, data_zmiany"));
    }
    // Retires every active row that has a newer active one for the same company and environment.
    // With active rows 3, 5 and 8, rows 3 and 5 become retired and 8 stays. Purpose need not be
    // compared, since all rows have just received the same default. This has to run before the
    // index below is created, which would fail on such duplicates.
    TDbQuery retire(C, QStringLiteral("UPDATE ksef_certyfikat SET stan = 3, komunikat = :komunikat WHERE stan = 2 AND EXISTS "
                                      "(SELECT 1 FROM ksef_certyfikat n WHERE n.id_firma = ksef_certyfikat.id_firma AND "
                                      "n.srodowisko = ksef_certyfikat.srodowisko AND n.stan = 2 AND n.id > ksef_certyfikat.id)"));
    SetParamText(retire, QStringLiteral("komunikat"), QStringLiteral("Zastąpiony nowszym certyfikatem (porządkowanie bazy, 2026-11-16)."));
    retire.ExecSQL();
    // From here on the database itself refuses a second active certificate for the same company,
    // environment and purpose. Code that activates a row must therefore retire the previous one
    // first, as ActivateCertificate and SaveImportedCertificate do.
    C.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX uq_ksef_certyfikat_aktywny ON ksef_certyfikat (id_firma, srodowisko, przeznaczenie) "
                             "WHERE stan = 2"));
}

// Rewrites stored serial numbers to the normalized spelling, so that lookups by serial find them.
// Two spellings of one serial in the same environment may turn out to be the same certificate;
// then one row keeps the serial and the other is retired without it. Rows that are already normal
// are left alone unless they lose such a conflict.
void NormalizeKsefCertificateSerialsV7(TDbConnection& C)
{
    struct TRow {
        int Id;
        QString Environment;
        TKsefOfflineCertificateState State;
        QString Serial;
    };
    // The rows are collected first and changed afterwards, so the table is not updated while a
    // query is still reading it.
    QList<TRow> rows;
    {
        TDbQuery q(C, QStringLiteral("SELECT id, srodowisko, stan, numer_seryjny FROM ksef_certyfikat WHERE numer_seryjny IS NOT NULL "
                                     "ORDER BY id"));
        for (q.Open(); !q.Eof(); q.Next()) {
            const QString stored = TextField(q, "numer_seryjny");
            const QString normal = NormalizeKsefCertificateSerial(stored);
            if (normal != stored)
                rows.append({IntField(q, "id"), TextField(q, "srodowisko"), KsefCertificateStateFromDb(IntField(q, "stan")), normal});
        }
    }
    // Each row looks for its rival at its own turn, so it also sees rows normalized earlier in
    // this loop. If rows 4 and 9 both normalize to the same serial, row 4 is rewritten first and
    // then row 9 finds it as the other one.
    for (const TRow& row : rows) {
        int otherId = 0;
        bool otherActive = false;
        {
            // At most one row can match, because the index from step 2 keeps the serial unique
            // within the environment.
            TDbQuery q(C, QStringLiteral("SELECT id, stan FROM ksef_certyfikat WHERE srodowisko = :srodowisko AND "
                                         "numer_seryjny = :numer_seryjny AND id <> :id"));
            SetParamText(q, QStringLiteral("srodowisko"), row.Environment);
            SetParamText(q, QStringLiteral("numer_seryjny"), row.Serial);
            SetParamInt(q, QStringLiteral("id"), row.Id);
            q.Open();
            if (!q.Eof()) {
                otherId = IntField(q, "id");
                otherActive = IntField(q, "stan") == KsefCertificateStateToDb(TKsefOfflineCertificateState::kosActive);
            }
        }
        bool rowLost = false;
        if (otherId > 0) {
            const bool rowActive = row.State == TKsefOfflineCertificateState::kosActive;
            // An active row beats an inactive one; when both are active or both are not, the
            // higher id wins. For example, active row 4 beats retired row 9, but if both are
            // active, 9 wins.
            const bool rowWins = rowActive != otherActive ? rowActive : row.Id > otherId;
            rowLost = !rowWins;
            // The loser gives up its serial before the winner receives the normalized one; in the
            // other order the unique index would reject the second UPDATE. Retiring the loser is
            // also what permits the NULL, since an active row must have a serial. The message
            // names the id of the winning row.
            TDbQuery lose(C, QStringLiteral("UPDATE ksef_certyfikat SET stan = 3, numer_seryjny = NULL, komunikat = :komunikat WHERE id = :id"));
            SetParamText(lose, QStringLiteral("komunikat"),
                         Format(QStringLiteral("Duplikat certyfikatu %s zapisanego też w wierszu %d (porządkowanie bazy, 2026-11-19)."),
                                row.Serial, rowWins ? row.Id : otherId));
            SetParamInt(lose, QStringLiteral("id"), rowWins ? otherId : row.Id);
            lose.ExecSQL();
        }
        // A losing row has just had its serial cleared, and writing it back would clash with the
        // row that kept it.
        if (!rowLost) {
            TDbQuery up(C, QStringLiteral("UPDATE ksef_certyfikat SET numer_seryjny = :numer_seryjny WHERE id = :id"));
            SetParamText(up, QStringLiteral("numer_seryjny"), row.Serial);
            SetParamInt(up, QStringLiteral("id"), row.Id);
            up.ExecSQL();
        }
    }
}

bool RegisterKsefSettingsMigrations()
{
    // Company migrations are registered first because the KSeF tables refer to firma. This call
    // and the two column registrations below run on every call of this function; the HasModule
    // test protects just the steps.
    RegisterCompanyMigrations();
    // Names the columns that hold TFileEncryption output, with the key column of each table. A new
    // column with a sealed secret in these tables needs its own registration here.
    RegisterSealedSecretColumn({QStringLiteral("ksef_dostep"), QStringLiteral("id"), QStringLiteral("token")});
    RegisterSealedSecretColumn({QStringLiteral("ksef_certyfikat"), QStringLiteral("id"), QStringLiteral("klucz")});
    TDbMigrator& m = TDbMigrator::Global();
    // Makes repeated calls harmless for the step list. The function runs at program start and
    // again from CreateSchema, and the steps must not be added twice.
    if (m.HasModule(kKsefModule))
        return true;
    m.AddProc(kKsefModule, 1, QStringLiteral("Ustawienia KSeF firm: środowisko i dane dostępowe"), CreateKsefSettingsTablesV1);
    m.AddProc(kKsefModule, 2, QStringLiteral("Certyfikat KSeF typu Offline (kod QR II faktur offline)"), CreateKsefCertificateTableV2);
    m.AddProc(kKsefModule, 3, QStringLiteral("Obowiązek wystawiania faktur w KSeF od dnia"), AddKsefObligationDateV3);
    m.AddProc(kKsefModule, 4, QStringLiteral("Wysyłka faktur do KSeF w tle"), AddKsefAutoSendV4);
    m.AddProc(kKsefModule, 5, QStringLiteral("Pobieranie faktur z KSeF w tle"), AddKsefAutoDownloadV5);
    // Registered as a rebuild step because on SQLite it recreates whole tables, unlike the other
    // steps, which add to tables or change rows.
    m.AddRebuildProc(kKsefModule, 6,
                     QStringLiteral("Certyfikat KSeF do uwierzytelniania: przeznaczenie, rodzaj klucza, pochodzenie, metoda 5"),
                     AddKsefCertificatePurposeV6);
    m.AddProc(kKsefModule, 7, QStringLiteral("Numer seryjny certyfikatu KSeF jak w API KSeF (certyfikaty wczytane z pliku)"),
              NormalizeKsefCertificateSerialsV7);
    return true;
}

// ---- TKsefSettingsRepository: the class and company settings -------------------------------------------

bool TKsefSettingsRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

// The connection is borrowed: the repository keeps the pointer, and the connection must outlive
// it. Null and unsupported providers are refused here, so the other methods use FConnection
// without testing it. The company repository is created last, on the same connection, so company
// lookups see the same transaction.
TKsefSettingsRepository::TKsefSettingsRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    (void)kKsefSettingsMigrationsRegistered;
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium ustawień KSeF wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EKsefSettingsError(KsefSettingsProviderError(AConnection->ProviderName()));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

TKsefSettingsRepository::~TKsefSettingsRepository() = default;

bool TKsefSettingsRepository::SchemaExists()
{
    // Tests that the tables exist, not that the migrations are complete: a database at step 2
    // already has all three.
    return FCompanies->SchemaExists() && TableExists(*FConnection, QStringLiteral("ksef_ustawienie"))
        && TableExists(*FConnection, QStringLiteral("ksef_dostep")) && TableExists(*FConnection, QStringLiteral("ksef_certyfikat"));
}

void TKsefSettingsRepository::CreateSchema()
{
    try {
        // Comes first because the foreign keys of the KSeF tables point to firma. A company error
        // is passed on as EKsefSettingsError.
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        throw EKsefSettingsError(e.Message());
    }
    RegisterKsefSettingsMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, kKsefModule, error))
        throw EKsefSettingsError(error);
}

// Refuses id 0, an unknown company and a company without a NIP. Callers that write log lines use
// the returned record for the short name and the NIP; others call it for the check alone.
TCompany TKsefSettingsRepository::RequireKsefCompany(int ACompanyId)
{
    TCompany company;
    if (ACompanyId == 0 || !FCompanies->FindById(ACompanyId, company))
        throw EKsefSettingsError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), ACompanyId));
    if (company.Nip.isEmpty())
        throw EKsefSettingsError(Format(QStringLiteral("%s nie ma numeru NIP - KSeF dotyczy tylko firm z NIP-em."), company.ShortName));
    return company;
}

// Needed by the methods that do nothing but UPDATE the settings row. Without the row such an
// UPDATE would change nothing and report no error, so the user is told to configure KSeF first.
void TKsefSettingsRepository::RequireSettingsRow(int ACompanyId)
{
    TKsefEnvironment env;
    if (!TryGetEnvironment(ACompanyId, env))
        throw EKsefSettingsError(QStringLiteral("Najpierw skonfiguruj KSeF firmy (środowisko i dane dostępowe)."));
}

void TKsefSettingsRepository::InTransaction(const std::function<void()>& AWork)
{
    RunInTransaction(*FConnection, AWork);
}

bool TKsefSettingsRepository::TryGetEnvironment(int ACompanyId, TKsefEnvironment& AEnvironment)
{
    // Set before the query, so the caller gets a defined value even when the company has no row.
    // The return value, not the environment, tells whether KSeF has been configured.
    AEnvironment = TKsefEnvironment::keTest;
    TDbQuery q(*FConnection, QStringLiteral("SELECT srodowisko FROM ksef_ustawienie WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.Open();
    if (q.Eof())
        return false;
    AEnvironment = KsefEnvironmentFromCode(TextField(q, "srodowisko"));
    return true;
}

bool TKsefSettingsRepository::FindSettings(int ACompanyId, TKsefCompanySettings& ASettings)
{
    ASettings = TKsefCompanySettings();
    // The result is gathered in a local copy and handed over at the end. If reading fails halfway,
    // for instance on a token that cannot be decrypted, the caller is left with defaults rather
    // than half-filled settings.
    TKsefCompanySettings s;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT srodowisko, zmienil, data_zmiany, obowiazek_od, wysylka_w_tle, pobieranie_w_tle "
                                                "FROM ksef_ustawienie WHERE id_firma = :id_firma"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        q.Open();
        if (q.Eof())
            return false;
        s.CompanyId = ACompanyId;
        s.Environment = KsefEnvironmentFromCode(TextField(q, "srodowisko"));
        s.ChangedBy = TextField(q, "zmienil");
        s.ChangedAt = DateField(q, "data_zmiany");
        s.ObligationFrom = DateOf(DateField(q, "obowiazek_od"));
        s.AutoSend = IntField(q, "wysylka_w_tle") != 0;
        s.AutoDownload = IntField(q, "pobieranie_w_tle") != 0;
    }
    // Access data are read for each environment, not just the chosen one, so that a screen can
    // show them together. Environments without a row are left out, and the list may be empty.
    for (TKsefEnvironment env : AllKsefEnvironments()) {
        TKsefCredentials c;
        if (FindCredentials(ACompanyId, env, c))
            AddKsefCredentials(s.Credentials, c);
    }
    ASettings = s;
    return true;
}

// Creates the settings row on first use and later changes its environment. Access data and
// certificates are stored per environment, so a switch leaves them untouched, and those of the
// earlier environment are there again after switching back.
void TKsefSettingsRepository::SetEnvironment(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AUser)
{
    RequireKsefEditRight();
    EnsureEnvironmentForSettings(AEnvironment);
    const TCompany company = RequireKsefCompany(ACompanyId);
    TKsefEnvironment old;
    const bool exists = TryGetEnvironment(ACompanyId, old);
    // Choosing the same environment again writes nothing, so the record of who changed it and when
    // keeps describing the last real change.
    if (exists && old == AEnvironment)
        return;
    const QString user = AUser.trimmed();
    const TDateTime now = Now();
    InTransaction([&] {
        // Both statements use the same four parameters, so a single set of bindings serves either
        // one. On INSERT the remaining columns take their defaults: no obligation date, and both
        // background switches off.
        TDbQuery q(*FConnection, exists ? QStringLiteral("UPDATE ksef_ustawienie SET srodowisko = :srodowisko, zmienil = :zmienil, "
                                                         "data_zmiany = :data_zmiany WHERE id_firma = :id_firma")
                                        : QStringLiteral("INSERT INTO ksef_ustawienie (id_firma, srodowisko, zmienil, data_zmiany) "
                                                         "VALUES (:id_firma, :srodowisko, :zmienil, :data_zmiany)"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamText(q, QStringLiteral("srodowisko"), KsefEnvironmentCode(AEnvironment));
        SetParamText(q, QStringLiteral("zmienil"), user);
        SetParamDate(q, QStringLiteral("data_zmiany"), now);
        q.ExecSQL();
    });
    // A change of environment on a configured company is logged as a warning, with the old and new
    // codes, because it redirects later work; the first choice is just information.
    if (exists)
        LogWarningFmt(QStringLiteral("KSeF: zmiana środowiska firmy %s (NIP %s) z %s na %s - %s."), company.ShortName, company.Nip,
                      KsefEnvironmentCode(old), KsefEnvironmentCode(AEnvironment), user);
    else
        LogInfoFmt(QStringLiteral("KSeF: firma %s (NIP %s) - wybrano środowisko %s - %s."), company.ShortName, company.Nip,
                   KsefEnvironmentCode(AEnvironment), user);
}

void TKsefSettingsRepository::SetObligationFrom(int ACompanyId, TDateTime ADate, const QString& AUser)
{
    RequireKsefEditRight();
    const TCompany company = RequireKsefCompany(ACompanyId);
    RequireSettingsRow(ACompanyId);
    // A date of 0 passes the range test on purpose: it removes the company's own date, and the log
    // line then speaks of the general term.
    if (ADate != 0 && (ADate < KsefObligationDateLarge() || ADate > EncodeDate(2030, 12, 31)))
        throw EKsefSettingsError(QStringLiteral("Data obowiązku KSeF musi przypadać od 1.02.2026."));
    const TDateTime day = DateOf(ADate);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE ksef_ustawienie SET obowiazek_od = :obowiazek_od WHERE id_firma = :id_firma"));
    SetParamDate(q, QStringLiteral("obowiazek_od"), day);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.ExecSQL();
    LogInfoFmt(QStringLiteral("KSeF: firma %s (NIP %s) - obowiązek wystawiania faktur w KSeF od %s - %s."), company.ShortName, company.Nip,
               day == 0 ? QStringLiteral("terminu ogólnego") : FormatDateTime(QStringLiteral("yyyy-mm-dd"), day), AUser.trimmed());
}

// Shared by SetAutoSend and SetAutoDownload. ALogFormat must hold four %s in this order: company
// name, NIP, on or off text, user.
void TKsefSettingsRepository::SetSwitch(int ACompanyId, const QString& AColumn, bool AEnabled, const QString& ALogFormat,
                                        const QString& AOnText, const QString& AOffText, const QString& AUser)
{
    RequireKsefEditRight();
    const TCompany company = RequireKsefCompany(ACompanyId);
    RequireSettingsRow(ACompanyId);
    // A column name cannot be bound as a parameter, so it is put into the text, and arg() replaces
    // both places: wysylka_w_tle = :wysylka_w_tle. The two callers pass fixed names; text from
    // outside must not be passed as AColumn.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE ksef_ustawienie SET %1 = :%1 WHERE id_firma = :id_firma").arg(AColumn));
    SetParamInt(q, AColumn, AEnabled ? 1 : 0);
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.ExecSQL();
    LogInfoFmt(ALogFormat, company.ShortName, company.Nip, AEnabled ? AOnText : AOffText, AUser.trimmed());
}

void TKsefSettingsRepository::SetAutoSend(int ACompanyId, bool AEnabled, const QString& AUser)
{
    SetSwitch(ACompanyId, QStringLiteral("wysylka_w_tle"), AEnabled, QStringLiteral("KSeF: firma %s (NIP %s) - wysyłka faktur w tle %s - %s."),
              QStringLiteral("włączona"), QStringLiteral("wyłączona"), AUser);
}

void TKsefSettingsRepository::SetAutoDownload(int ACompanyId, bool AEnabled, const QString& AUser)
{
    // Takes its own on and off texts because the Polish ending differs from the one used for
    // sending.
    SetSwitch(ACompanyId, QStringLiteral("pobieranie_w_tle"), AEnabled,
              QStringLiteral("KSeF: firma %s (NIP %s) - pobieranie faktur w tle %s - %s."), QStringLiteral("włączone"),
              QStringLiteral("wyłączone"), AUser);
}

// ---- access data ----------------------------------------------------------------------------------------

QString TKsefSettingsRepository::EncryptTokenSecret(const TKsefSecret& AToken)
{
    // An empty token is stored as an empty text, not as an encrypted empty value, and
    // DecryptTokenSecret turns it back into an empty secret. Rows of the other sign-in methods
    // depend on this.
    if (AToken.IsEmpty())
        return {};
    QByteArray plain = AToken.RevealUtf8();
    QByteArray sealed;
    try {
        sealed = TFileEncryption::Encrypt(plain);
    } catch (...) {
        // The plain bytes are wiped on both ways out, so a failed encryption does not leave the
        // token in this buffer.
        TKsefSecret::Wipe(plain);
        throw;
    }
    TKsefSecret::Wipe(plain);
    return KsefBase64Encode(sealed);
}

TKsefSecret TKsefSettingsRepository::DecryptTokenSecret(const QString& AEncrypted, QString* APreview)
{
    // Cleared before anything can fail or return early, so the caller does not keep the preview of
    // an earlier token.
    if (APreview)
        APreview->clear();
    if (AEncrypted.isEmpty())
        return {};
    QByteArray plain = OpenStored(AEncrypted, QStringLiteral("Nie można odczytać zapisanego tokena KSeF (dane uszkodzone lub zapisane "
                                                             "innym programem) - wpisz token ponownie. "));
    TKsefSecret secret;
    try {
        secret = TKsefSecret::FromUtf8(plain);
        // The preview is made here, while the plain bytes are at hand, so that later display does
        // not have to reveal the token again.
        if (APreview)
            *APreview = TKsefCredentials::PreviewOf(plain);
    } catch (...) {
        TKsefSecret::Wipe(plain);
        throw;
    }
    TKsefSecret::Wipe(plain);
    return secret;
}

QString TKsefSettingsRepository::EncryptToken(const QString& AToken)
{
    return EncryptTokenSecret(TKsefSecret::FromString(AToken));
}

// Gives the token back as plain text, while DecryptTokenSecret keeps it in a TKsefSecret; prefer
// the latter where the text itself is not needed.
QString TKsefSettingsRepository::DecryptToken(const QString& AEncrypted)
{
    return DecryptTokenSecret(AEncrypted, nullptr).Reveal();
}

// Returns an empty certificate (Id 0) when there is none, which IsEmpty() recognizes. The key
// stays encrypted in EncryptedKey and has to go through DecryptCertificateKey before use.
TKsefAuthCertificate TKsefSettingsRepository::ActiveAuthCertificate(int ACompanyId, TKsefEnvironment AEnvironment)
{
    TKsefAuthCertificate a;
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + kCertificateColumns
                                 + QStringLiteral(", klucz FROM ksef_certyfikat WHERE id_firma = :id_firma AND srodowisko = :srodowisko "
                                                  "AND przeznaczenie = 1 AND stan = 2 ORDER BY id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(q, QStringLiteral("srodowisko"), KsefEnvironmentCode(AEnvironment));
    q.Open();
    if (q.Eof())
        return a;
    const TKsefStoredOfflineCertificate r = CertificateRow(q);
    a.Id = r.Id;
    a.SerialNumber = r.SerialNumber;
    a.Name = r.Name;
    a.CertificateDer = r.CertificateDer;
    a.KeyAlgorithm = r.KeyAlgorithm;
    a.Origin = r.Origin;
    a.ValidFrom = r.ValidFrom;
    a.ValidTo = r.ValidTo;
    a.EncryptedKey = TextField(q, "klucz");
    return a;
}

bool TKsefSettingsRepository::FindCredentials(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCredentials& ACredentials)
{
    ACredentials = TKsefCredentials();
    TKsefCredentials c;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_firma, srodowisko, metoda, token, certyfikat_odcisk, identyfikator_podmiotu, "
                                                "zmienil, data_zmiany FROM ksef_dostep WHERE id_firma = :id_firma AND srodowisko = :srodowisko"));
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamText(q, QStringLiteral("srodowisko"), KsefEnvironmentCode(AEnvironment));
        q.Open();
        if (q.Eof())
            return false;
        c.Id = IntField(q, "id");
        c.CompanyId = IntField(q, "id_firma");
        c.Environment = KsefEnvironmentFromCode(TextField(q, "srodowisko"));
        const int method = IntField(q, "metoda");
        // A code without a matching method stops the read, since a default would make the program
        // sign in some other way than the one saved.
        if (!TryKsefAuthMethodFromDb(method, c.Method))
            throw EKsefSettingsError(Format(QStringLiteral("Nieznana metoda uwierzytelnienia KSeF w bazie: %d."), method));
        QString preview;
        const TKsefSecret token = DecryptTokenSecret(TextField(q, "token"), &preview);
        c.AssignToken(token, preview);
        c.CertificateThumbprint = TextField(q, "certyfikat_odcisk");
        // Code 2 selects the certificate fingerprint; any other value counts as the certificate
        // subject, which is also the column default. SaveCredentials writes the same two codes.
        c.SubjectType = IntField(q, "identyfikator_podmiotu") == 2 ? TKsefSubjectIdentifierType::ksiCertificateFingerprint
                                                                   : TKsefSubjectIdentifierType::ksiCertificateSubject;
        c.ChangedBy = TextField(q, "zmienil");
        c.ChangedAt = DateField(q, "data_zmiany");
    }
    // The access row does not store which KSeF certificate is used; the active one is looked up on
    // each read. A renewed certificate therefore takes effect without saving the access data
    // again. The query above is closed by its block before this one runs.
    if (c.Method == TKsefAuthMethod::kamKsefCertificate)
        c.KsefCertificate = ActiveAuthCertificate(ACompanyId, AEnvironment);
    ACredentials = c;
    return true;
}

// Updates the row of the company and environment or creates it, then brings ACredentials in line
// with what was stored. An Id of 0 does not force a new row: if one already exists for the pair,
// it is overwritten.
void TKsefSettingsRepository::SaveCredentials(TKsefCredentials& ACredentials, const QString& AUser)
{
    RequireKsefEditRight();
    // Taken fresh from the database before validation, so the check works on the certificate that
    // sign-in will use and not on a copy held by the caller. This changes ACredentials even when
    // validation then fails.
    if (ACredentials.Method == TKsefAuthMethod::kamKsefCertificate)
        ACredentials.KsefCertificate = ActiveAuthCertificate(ACredentials.CompanyId, ACredentials.Environment);
    else
        ACredentials.KsefCertificate = TKsefAuthCertificate();
    const QString problem = KsefCredentialsProblem(ACredentials);
    if (!problem.isEmpty())
        throw EKsefSettingsError(problem);
    EnsureEnvironmentForSettings(ACredentials.Environment);
    RequireKsefCompany(ACredentials.CompanyId);

    // Only the data of the chosen method are kept. Switching from a token to a certificate
    // therefore erases the stored token, and the thumbprint is dropped for every method but
    // kamCertificate.
    const bool isToken = ACredentials.Method == TKsefAuthMethod::kamToken;
    const TKsefSecret token = isToken ? ACredentials.Token() : TKsefSecret();
    const QString preview = isToken ? ACredentials.TokenPreview() : QString();
    const QString thumbprint =
        ACredentials.Method == TKsefAuthMethod::kamCertificate ? NormalizeKsefThumbprint(ACredentials.CertificateThumbprint) : QString();
    const QString environment = KsefEnvironmentCode(ACredentials.Environment);

    auto existingId = [&] {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id FROM ksef_dostep WHERE id_firma = :id_firma AND srodowisko = :srodowisko"));
        SetParamInt(q, QStringLiteral("id_firma"), ACredentials.CompanyId);
        SetParamText(q, QStringLiteral("srodowisko"), environment);
        q.Open();
        return q.Eof() ? 0 : IntField(q, "id");
    };
    const int existing = existingId();
    // Stops an edited object from landing in another row. If it was loaded with Id 7 and its
    // environment was then changed to one stored in row 9, or in no row at all (0), 7 differs from
    // the id found and the save is refused.
    if (ACredentials.Id != 0 && ACredentials.Id != existing)
        throw EKsefSettingsError(QStringLiteral("Danych dostępowych nie można przenieść do innej firmy ani innego środowiska."));

    const TDateTime now = Now();
    const QString user = AUser.trimmed();
    // Encrypted before the transaction begins, so a failure here leaves the database untouched.
    const QString sealedToken = EncryptTokenSecret(token);
    InTransaction([&] {
        TDbQuery q(*FConnection,
                   existing > 0
                       ? QStringLiteral("UPDATE ksef_dostep SET metoda = :metoda, token = :token, certyfikat_odcisk = :certyfikat_odcisk, "
                                        "identyfikator_podmiotu = :identyfikator_podmiotu, zmienil = :zmienil, data_zmiany = :data_zmiany "
                                        "WHERE id = :id")
                       : QStringLiteral("INSERT INTO ksef_dostep (id_firma, srodowisko, metoda, token, certyfikat_odcisk, "
                                        "identyfikator_podmiotu, zmienil, data_zmiany) VALUES (:id_firma, :srodowisko, :metoda, :token, "
                                        ":certyfikat_odcisk, :identyfikator_podmiotu, :zmienil, :data_zmiany)"));
        // One list of bindings serves both texts, though each names just part of them: the INSERT
        // has no :id, and the UPDATE has no :id_firma or :srodowisko.
        SetParamInt(q, QStringLiteral("id"), existing);
        SetParamInt(q, QStringLiteral("id_firma"), ACredentials.CompanyId);
        SetParamText(q, QStringLiteral("srodowisko"), environment);
        SetParamInt(q, QStringLiteral("metoda"), KsefAuthMethodToDb(ACredentials.Method));
        SetParamMemo(q, QStringLiteral("token"), sealedToken);
        SetParamText(q, QStringLiteral("certyfikat_odcisk"), thumbprint);
        SetParamInt(q, QStringLiteral("identyfikator_podmiotu"),
                    ACredentials.SubjectType == TKsefSubjectIdentifierType::ksiCertificateFingerprint ? 2 : 1);
        SetParamText(q, QStringLiteral("zmienil"), user);
        SetParamDate(q, QStringLiteral("data_zmiany"), now);
        q.ExecSQL();
    });

    // Read again because a new row gets its id from the database. The object can then be saved a
    // second time without failing the Id check above.
    ACredentials.Id = existingId();
    ACredentials.AssignToken(token, preview);
    ACredentials.CertificateThumbprint = thumbprint;
    ACredentials.ChangedBy = user;
    ACredentials.ChangedAt = now;
    LogInfoFmt(QStringLiteral("KSeF: zapisano dane dostępowe firmy %d, środowisko %s, metoda: %s%s - %s."), ACredentials.CompanyId,
               environment, KsefAuthMethodText(ACredentials.Method),
               ACredentials.Method == TKsefAuthMethod::kamKsefCertificate
                   ? QStringLiteral(" (certyfikat ") + ACredentials.KsefCertificate.SerialNumber + QStringLiteral(")")
                   : QString(),
               user);
}

// Removes the access row alone; the company settings and the certificates stay. If there is no
// such row, nothing happens and no error is raised.
void TKsefSettingsRepository::DeleteCredentials(int ACompanyId, TKsefEnvironment AEnvironment)
{
    RequireKsefEditRight();
    RequireKsefCompany(ACompanyId);
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM ksef_dostep WHERE id_firma = :id_firma AND srodowisko = :srodowisko"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(q, QStringLiteral("srodowisko"), KsefEnvironmentCode(AEnvironment));
    q.ExecSQL();
}

// ---- certificates ---------------------------------------------------------------------------------------

QString TKsefSettingsRepository::EncryptCertificateKey(const QByteArray& AKeyBlob)
{
    // Unlike an empty token, an empty key is an error: a certificate row without a key could not
    // be used for signing.
    if (AKeyBlob.isEmpty())
        throw EKsefSettingsError(QStringLiteral("Brak klucza certyfikatu KSeF do zapisu."));
    return KsefBase64Encode(TFileEncryption::Encrypt(AKeyBlob));
}

QByteArray TKsefSettingsRepository::DecryptCertificateKey(const QString& AEncrypted)
{
    // Reported separately from a damaged key, because there is nothing to decrypt. Both messages
    // tell the user to import the certificate again or request another.
    if (AEncrypted.trimmed().isEmpty())
        throw EKsefSettingsError(QStringLiteral("Brak klucza certyfikatu KSeF w bazie - wczytaj certyfikat ponownie albo zamów nowy."));
    return OpenStored(AEncrypted, QStringLiteral("Nie można odczytać klucza certyfikatu KSeF (dane uszkodzone lub zapisane innym programem) "
                                                 "- wczytaj certyfikat ponownie albo zamów nowy. "));
}

// Saves a certificate request as a pending row and returns its id. The key is stored now, because
// ActivateCertificate later receives just the serial and the certificate and relies on the key
// already in the row. Serial, certificate and validity dates stay NULL until then.
int TKsefSettingsRepository::SaveEnrollment(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose,
                                            const QString& AReferenceNumber, const QString& AName, const QByteArray& AKeyBlob,
                                            const QString& AUser)
{
    RequireKsefEditRight();
    EnsureEnvironmentForSettings(AEnvironment);
    RequireKsefCompany(ACompanyId);
    const QString reference = AReferenceNumber.trimmed();
    if (reference.isEmpty() || AKeyBlob.isEmpty())
        throw EKsefSettingsError(QStringLiteral("Wniosek o certyfikat KSeF wymaga numeru wniosku i klucza."));
    // The key type is read from the key itself, so rodzaj_klucza cannot disagree with klucz. An
    // unrecognized key is refused before anything is written.
    const TKsefKeyAlgorithm algorithm = TKsefOfflineKey::BlobAlgorithm(AKeyBlob);
    if (algorithm == TKsefKeyAlgorithm::kkaUnknown)
        throw EKsefSettingsError(QStringLiteral("Nieznany rodzaj klucza certyfikatu KSeF (wymagany RSA albo ECDSA P-256)."));
    const QString user = AUser.trimmed();
    const QString sealedKey = EncryptCertificateKey(AKeyBlob);
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO ksef_certyfikat (id_firma, srodowisko, stan, przeznaczenie, rodzaj_klucza, "
                                            "pochodzenie, numer_wniosku, nazwa, klucz, wnioskowal, data_wniosku) VALUES (:id_firma, "
                                            ":srodowisko, 1, :przeznaczenie, :rodzaj_klucza, :pochodzenie, :numer_wniosku, :nazwa, :klucz, "
                                            ":wnioskowal, :data_wniosku)"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(q, QStringLiteral("srodowisko"), KsefEnvironmentCode(AEnvironment));
    SetParamInt(q, QStringLiteral("przeznaczenie"), KsefCertificatePurposeToDb(APurpose));
    SetParamInt(q, QStringLiteral("rodzaj_klucza"), KeyAlgorithmToDb(algorithm));
    SetParamInt(q, QStringLiteral("pochodzenie"), KsefCertificateOriginToDb(TKsefCertificateOrigin::kcoEnrolled));
    SetParamText(q, QStringLiteral("numer_wniosku"), reference);
    SetParamText(q, QStringLiteral("nazwa"), TrimmedCut(AName, 100));
    SetParamMemo(q, QStringLiteral("klucz"), sealedKey);
    SetParamText(q, QStringLiteral("wnioskowal"), user);
    SetParamDate(q, QStringLiteral("data_wniosku"), Now());
    q.ExecSQL();
    // Finds the id of the inserted row by company and reference number, in a way that works on
    // both databases. MAX picks the newest row should the same number have been saved more than
    // once.
    TDbQuery idq(*FConnection, QStringLiteral("SELECT MAX(id) FROM ksef_certyfikat WHERE id_firma = :id_firma AND numer_wniosku = :numer_wniosku"));
    SetParamInt(idq, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(idq, QStringLiteral("numer_wniosku"), reference);
    idq.Open();
    const int id = idq.Fields(0).AsInteger();
    LogInfoFmt(QStringLiteral("KSeF: wniosek o certyfikat %s firmy %d, środowisko %s, numer %s - %s."), KsefCertificatePurposeText(APurpose),
               ACompanyId, KsefEnvironmentCode(AEnvironment), AReferenceNumber, user);
    return id;
}

// Retires the active rows of one company, environment and purpose, except AKeepId. It has to run
// before the new row becomes active, because the unique index allows one active row in this group,
// and in the same transaction, so that a failure brings the old certificate back. An AKeepId of 0
// spares none, which suits an import that has no row yet.
void TKsefSettingsRepository::RetireOtherActive(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose, int AKeepId,
                                                const QString& ASerial)
{
    TDbQuery q(*FConnection, QStringLiteral("UPDATE ksef_certyfikat SET stan = 3, komunikat = :komunikat WHERE id_firma = :id_firma AND "
                                            "srodowisko = :srodowisko AND przeznaczenie = :przeznaczenie AND stan = 2 AND id <> :id"));
    SetParamText(q, QStringLiteral("komunikat"), QStringLiteral("Zastąpiony certyfikatem ") + ASerial.trimmed() + QStringLiteral("."));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(q, QStringLiteral("srodowisko"), KsefEnvironmentCode(AEnvironment));
    SetParamInt(q, QStringLiteral("przeznaczenie"), KsefCertificatePurposeToDb(APurpose));
    SetParamInt(q, QStringLiteral("id"), AKeepId);
    q.ExecSQL();
}

void TKsefSettingsRepository::ActivateCertificate(int AId, const QString& ASerialNumber, const QByteArray& ACertificateDer)
{
    RequireKsefEditRight();
    TKsefStoredOfflineCertificate row;
    {
        // Company, environment and purpose come from the stored request, so the caller needs to
        // know just the row id.
        TDbQuery q(*FConnection, QStringLiteral("SELECT ") + kCertificateColumns + QStringLiteral(" FROM ksef_certyfikat WHERE id = :id"));
        SetParamInt(q, QStringLiteral("id"), AId);
        q.Open();
        if (q.Eof())
            throw EKsefSettingsError(Format(QStringLiteral("Wniosek o certyfikat KSeF %d nie istnieje."), AId));
        row = CertificateRow(q);
    }
    RequireKsefCompany(row.CompanyId);
    // Parsed before the transaction, so data that cannot be read as a certificate stop the
    // activation while the previous one is still active. The validity dates come from the
    // certificate itself.
    const TKsefCertificateInfo info = KsefCertificateInfoFromDer(ACertificateDer);
    const QString serial = NormalizeKsefCertificateSerial(ASerialNumber);
    // Retiring the old certificate and activating the new one succeed or fail together, so an
    // error in the second UPDATE does not leave the company without an active certificate.
    InTransaction([&] {
        RetireOtherActive(row.CompanyId, row.Environment, row.Purpose, AId, serial);
        TDbQuery q(*FConnection, QStringLiteral("UPDATE ksef_certyfikat SET stan = 2, numer_seryjny = :numer_seryjny, certyfikat = :certyfikat, "
                                                "wazny_od = :wazny_od, wazny_do = :wazny_do, komunikat = NULL WHERE id = :id"));
        SetParamText(q, QStringLiteral("numer_seryjny"), serial);
        SetParamMemo(q, QStringLiteral("certyfikat"), KsefBase64Encode(ACertificateDer));
        SetParamDate(q, QStringLiteral("wazny_od"), info.NotBefore);
        SetParamDate(q, QStringLiteral("wazny_do"), info.NotAfter);
        SetParamInt(q, QStringLiteral("id"), AId);
        q.ExecSQL();
    });
    LogInfoFmt(QStringLiteral("KSeF: certyfikat %s %s firmy %d (środowisko %s) ważny do %s."), KsefCertificatePurposeText(row.Purpose), serial,
               row.CompanyId, KsefEnvironmentCode(row.Environment), UtcMinuteText(info.NotAfter));
}

// The row is retired, not deleted: its serial and key remain, so SaveImportedCertificate can find
// it by serial and bring it back. An id that does not exist changes nothing.
void TKsefSettingsRepository::DeactivateCertificate(int AId, const QString& AMessage)
{
    RequireKsefEditRight();
    TDbQuery q(*FConnection, QStringLiteral("UPDATE ksef_certyfikat SET stan = 3, komunikat = :komunikat WHERE id = :id"));
    SetParamText(q, QStringLiteral("komunikat"), TrimmedCut(AMessage, 512));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Saves a certificate read from a file, with its key, as active at once. A certificate already
// known in this environment reuses its row, in whatever state that row is; otherwise a new row is
// inserted. Returns the id of the row used.
int TKsefSettingsRepository::SaveImportedCertificate(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose,
                                                     const QString& AName, const QByteArray& ACertificateDer, const QByteArray& AKeyBlob,
                                                     const QString& AUser)
{
    RequireKsefEditRight();
    EnsureEnvironmentForSettings(AEnvironment);
    const TCompany company = RequireKsefCompany(ACompanyId);
    if (ACertificateDer.isEmpty() || AKeyBlob.isEmpty())
        throw EKsefSettingsError(QStringLiteral("Certyfikat KSeF z pliku wymaga certyfikatu i klucza prywatnego."));
    const TKsefKeyAlgorithm algorithm = TKsefOfflineKey::BlobAlgorithm(AKeyBlob);
    if (algorithm == TKsefKeyAlgorithm::kkaUnknown)
        throw EKsefSettingsError(QStringLiteral("Nieznany rodzaj klucza certyfikatu KSeF (wymagany RSA albo ECDSA P-256)."));
    const TKsefCertificateInfo info = KsefCertificateInfoFromDer(ACertificateDer);
    // Taken from the certificate, not from the caller, and used as the identity of the import.
    const QString serial = KsefCertificateSerialOf(info);
    const QString environment = KsefEnvironmentCode(AEnvironment);

    // Searches across companies and states, because the unique index on the serial covers the
    // environment alone. A search limited to this company would miss a clash, and the INSERT would
    // then fail with a database error.
    auto findBySerial = [&](int* ACompany) {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id, id_firma FROM ksef_certyfikat WHERE srodowisko = :srodowisko AND "
                                                "numer_seryjny = :numer_seryjny"));
        SetParamText(q, QStringLiteral("srodowisko"), environment);
        SetParamText(q, QStringLiteral("numer_seryjny"), serial);
        q.Open();
        if (q.Eof())
            return 0;
        if (ACompany)
            *ACompany = IntField(q, "id_firma");
        return IntField(q, "id");
    };
    int owner = 0;
    const int reused = findBySerial(&owner);
    // If the serial is found in row 12 of company 3, an import for company 3 updates row 12, while
    // an import for company 5 is refused here.
    if (reused > 0 && owner != ACompanyId)
        throw EKsefSettingsError(Format(QStringLiteral("Certyfikat KSeF %s jest już zapisany w programie przy innej firmie."), serial));

    // A blank name falls back to the display name from the certificate; the result is cut to the
    // column width either way.
    const QString name = TrimmedCut(AName.trimmed().isEmpty() ? info.DisplayName : AName, 100);
    const QString sealedKey = EncryptCertificateKey(AKeyBlob);
    const QString user = AUser.trimmed();
    const TDateTime now = Now();
    InTransaction([&] {
        // With reused at 0 every active row of this purpose is retired. With a reused row, that
        // row is spared and set active by the statement below, even if it was retired before.
        RetireOtherActive(ACompanyId, AEnvironment, APurpose, reused, serial);
        // The UPDATE does not touch the serial, since the row was found by it, nor the reference
        // number, so a row that began as a request keeps it although its origin becomes imported.
        TDbQuery q(*FConnection,
                   reused > 0
                       ? QStringLiteral("UPDATE ksef_certyfikat SET stan = 2, przeznaczenie = :przeznaczenie, rodzaj_klucza = :rodzaj_klucza, "
                                        "pochodzenie = :pochodzenie, nazwa = :nazwa, certyfikat = :certyfikat, klucz = :klucz, "
                                        "wazny_od = :wazny_od, wazny_do = :wazny_do, wnioskowal = :wnioskowal, data_wniosku = :data_wniosku, "
                                        "komunikat = NULL WHERE id = :id")
                       : QStringLiteral("INSERT INTO ksef_certyfikat (id_firma, srodowisko, stan, przeznaczenie, rodzaj_klucza, pochodzenie, "
                                        "numer_seryjny, nazwa, certyfikat, klucz, wazny_od, wazny_do, wnioskowal, data_wniosku) VALUES "
                                        "(:id_firma, :srodowisko, 2, :przeznaczenie, :rodzaj_klucza, :pochodzenie, :numer_seryjny, :nazwa, "
                                        ":certyfikat, :klucz, :wazny_od, :wazny_do, :wnioskowal, :data_wniosku)"));
        SetParamInt(q, QStringLiteral("id"), reused);
        SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
        SetParamText(q, QStringLiteral("srodowisko"), environment);
        SetParamInt(q, QStringLiteral("przeznaczenie"), KsefCertificatePurposeToDb(APurpose));
        SetParamInt(q, QStringLiteral("rodzaj_klucza"), KeyAlgorithmToDb(algorithm));
        SetParamInt(q, QStringLiteral("pochodzenie"), KsefCertificateOriginToDb(TKsefCertificateOrigin::kcoImported));
        SetParamText(q, QStringLiteral("numer_seryjny"), serial);
        SetParamText(q, QStringLiteral("nazwa"), name);
        SetParamMemo(q, QStringLiteral("certyfikat"), KsefBase64Encode(ACertificateDer));
        SetParamMemo(q, QStringLiteral("klucz"), sealedKey);
        SetParamDate(q, QStringLiteral("wazny_od"), info.NotBefore);
        SetParamDate(q, QStringLiteral("wazny_do"), info.NotAfter);
        SetParamText(q, QStringLiteral("wnioskowal"), user);
        SetParamDate(q, QStringLiteral("data_wniosku"), now);
        q.ExecSQL();
    });
    // A new row is looked up by its serial, which is unique within the environment, so this finds
    // exactly the row just inserted.
    const int id = reused > 0 ? reused : findBySerial(nullptr);
    LogInfoFmt(QStringLiteral("KSeF: wczytano z pliku certyfikat %s %s firmy %s (NIP %s, środowisko %s), ważny do %s - %s."),
               KsefCertificatePurposeText(APurpose), serial, company.ShortName, company.Nip, environment, UtcMinuteText(info.NotAfter), user);
    return id;
}

// Shared search behind the active and pending lookups. The unique index covers active rows alone,
// so several pending requests may exist, and the order by id makes the newest one win.
// ACertificate is reset first and filled at the end, so after false or an exception it holds no
// old data.
bool TKsefSettingsRepository::FindCertificateByState(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose,
                                                     TKsefOfflineCertificateState AState, TKsefStoredOfflineCertificate& ACertificate,
                                                     bool AWithKey)
{
    ACertificate = TKsefStoredOfflineCertificate();
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + kCertificateColumns
                                 + QStringLiteral(", klucz FROM ksef_certyfikat WHERE id_firma = :id_firma AND srodowisko = :srodowisko AND "
                                                  "przeznaczenie = :przeznaczenie AND stan = :stan ORDER BY id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(q, QStringLiteral("srodowisko"), KsefEnvironmentCode(AEnvironment));
    SetParamInt(q, QStringLiteral("przeznaczenie"), KsefCertificatePurposeToDb(APurpose));
    SetParamInt(q, QStringLiteral("stan"), KsefCertificateStateToDb(AState));
    q.Open();
    if (q.Eof())
        return false;
    TKsefStoredOfflineCertificate r = CertificateRow(q);
    // The key is decrypted just on request, so a caller who needs the certificate alone is not
    // stopped by a damaged key. Without it KeyBlob stays empty, and IsKsefCertificateUsableAt then
    // returns false.
    if (AWithKey)
        r.KeyBlob = DecryptCertificateKey(TextField(q, "klucz"));
    ACertificate = r;
    return true;
}

bool TKsefSettingsRepository::FindActiveCertificate(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose,
                                                    TKsefStoredOfflineCertificate& ACertificate, bool AWithKey)
{
    return FindCertificateByState(ACompanyId, AEnvironment, APurpose, TKsefOfflineCertificateState::kosActive, ACertificate, AWithKey);
}

bool TKsefSettingsRepository::FindPendingCertificate(int ACompanyId, TKsefEnvironment AEnvironment, TKsefCertificateType APurpose,
                                                     TKsefStoredOfflineCertificate& ACertificate)
{
    // Asks for the key as well, so a pending request whose key cannot be opened raises an error
    // instead of being returned without it.
    return FindCertificateByState(ACompanyId, AEnvironment, APurpose, TKsefOfflineCertificateState::kosPending, ACertificate, true);
}

// Lists the certificates of one purpose in every state, newest first, for display and management.
// Keys are not loaded, so an item of this list cannot be used for signing; read the active
// certificate with its key for that.
TKsefStoredOfflineCertificates TKsefSettingsRepository::GetCertificates(int ACompanyId, TKsefEnvironment AEnvironment,
                                                                        TKsefCertificateType APurpose)
{
    TKsefStoredOfflineCertificates list;
    TDbQuery q(*FConnection, QStringLiteral("SELECT ") + kCertificateColumns
                                 + QStringLiteral(" FROM ksef_certyfikat WHERE id_firma = :id_firma AND srodowisko = :srodowisko AND "
                                                  "przeznaczenie = :przeznaczenie ORDER BY id DESC"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(q, QStringLiteral("srodowisko"), KsefEnvironmentCode(AEnvironment));
    SetParamInt(q, QStringLiteral("przeznaczenie"), KsefCertificatePurposeToDb(APurpose));
    for (q.Open(); !q.Eof(); q.Next()) {
        TKsefStoredOfflineCertificate r = CertificateRowWithoutDer(q);
        try {
            // On a decoding error the certificate stays empty and the error text replaces the
            // stored message in the returned item; the database row is not changed.
            r.CertificateDer = CertificateDerOf(q);
        } catch (const EKsefCrypto& e) {
            // One damaged row must not hide the others, nor itself: it is listed so that it can be retired.
            r.Message = e.Message();
        }
        list.append(r);
    }
    return list;
}

// This and the methods below fix the purpose to kctOffline, or just pass the row id on, and hold
// no rules of their own. Changes belong in the general methods they call.
int TKsefSettingsRepository::SaveOfflineEnrollment(int ACompanyId, TKsefEnvironment AEnvironment, const QString& AReferenceNumber,
                                                   const QString& AName, const QByteArray& AKeyBlob, const QString& AUser)
{
    return SaveEnrollment(ACompanyId, AEnvironment, TKsefCertificateType::kctOffline, AReferenceNumber, AName, AKeyBlob, AUser);
}

void TKsefSettingsRepository::ActivateOfflineCertificate(int AId, const QString& ASerialNumber, const QByteArray& ACertificateDer)
{
    ActivateCertificate(AId, ASerialNumber, ACertificateDer);
}

void TKsefSettingsRepository::DeactivateOfflineCertificate(int AId, const QString& AMessage)
{
    DeactivateCertificate(AId, AMessage);
}

bool TKsefSettingsRepository::FindActiveOfflineCertificate(int ACompanyId, TKsefEnvironment AEnvironment,
                                                           TKsefStoredOfflineCertificate& ACertificate)
{
    // Always asks for the key, so the result can be passed to IsKsefCertificateUsableAt directly;
    // a key that cannot be decrypted raises an error here.
    return FindActiveCertificate(ACompanyId, AEnvironment, TKsefCertificateType::kctOffline, ACertificate, true);
}

bool TKsefSettingsRepository::FindPendingOfflineCertificate(int ACompanyId, TKsefEnvironment AEnvironment,
                                                            TKsefStoredOfflineCertificate& ACertificate)
{
    return FindPendingCertificate(ACompanyId, AEnvironment, TKsefCertificateType::kctOffline, ACertificate);
}

TKsefStoredOfflineCertificates TKsefSettingsRepository::GetOfflineCertificates(int ACompanyId, TKsefEnvironment AEnvironment)
{
    return GetCertificates(ACompanyId, AEnvironment, TKsefCertificateType::kctOffline);
}
