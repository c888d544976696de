/*
 * Keeps one company's choices for sending JPK_VAT in the table rejestr_vat_jpk_wysylka: how the
 * sender is authenticated, the certificate thumbprint, the gateway environment and the revenue
 * from a past tax return. Save checks the values and writes the row, sealing the revenue on the
 * way. Get opens the seal again and falls back to defaults where nothing is stored. A company has
 * its row updated or, failing that, inserted, and the caller's record is then reloaded from the
 * database. RevenueFor looks for the revenue in these settings first and in the company's VAT data
 * second. The amount helpers turn typed text into Currency and back in the Polish notation.
 */
#include "vat/jpk/uJpkSendSettings.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "db/uFileEncryption.h"
#include "db/uSessionUser.h"
#include "invoices/storage/uInvoiceSchema.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"
#include "vat/register/uVatRegisterSchema.h"
#include "vat/register/uVatSettings.h"
#include "vat/register/uVatSettingsRepository.h"

namespace {

// The VALUES list of the INSERT in Save. Its order must match the column list there, and each name
// must be bound by BindJpkSendSettings.
const QString kJpkSendSettingsParams =
    QStringLiteral(":id_firma, :sposob, :certyfikat, :rok, :przychod, :przychod_zapieczetowany, :srodowisko, :zmienil, :data_zmiany");

// The revenue is the secret part of the authorisation data (NIP, names and birth date are printed in every
// file's header): it is stored sealed under the installation key, never in the clear.
QString SealJpkRevenue(Currency ARevenue)
{
    // The amount becomes plain text with a point and two decimals before encryption, so 1234.5 is
    // sealed as "1234.50". Base64 then lets the encrypted bytes fit a text column. OpenJpkRevenue
    // undoes these steps in reverse order, so the two must change together.
    return QString::fromLatin1(TFileEncryption::Encrypt(ARevenue.Round(2).ToPlainString(2).toLatin1()).toBase64());
}

Currency OpenJpkRevenue(const QString& ASealed)
{
    // There are two separate failures: the bytes cannot be decrypted, or they decrypt to something
    // that is not an amount. Both end as EJpkSendSettingsError with a message telling the user to
    // type the revenue again.
    QByteArray plain;
    try {
        plain = TFileEncryption::Decrypt(QByteArray::fromBase64(ASealed.toLatin1()));
    } catch (const EFileEncryption& e) {
        throw EJpkSendSettingsError(QStringLiteral("Nie można odczytać zapisanego przychodu z zeznania - wpisz go ponownie w danych wysyłki JPK_VAT. ")
                                    + e.Message());
    }
    Currency amount;
    if (!Currency::TryFromString(QString::fromLatin1(plain), amount))
        throw EJpkSendSettingsError(QStringLiteral("Zapisany przychód z zeznania jest uszkodzony - wpisz go ponownie w danych wysyłki JPK_VAT."));
    return amount;
}

// Binds the parameters shared by the UPDATE and the INSERT of Save, so both statements must use
// the same parameter names.
void BindJpkSendSettings(TDbQuery& Q, const TJpkSendSettings& S, const QString& ALogin)
{
    SetParamInt(Q, QStringLiteral("id_firma"), S.CompanyId);
    SetParamInt(Q, QStringLiteral("sposob"), static_cast<int>(S.AuthMethod));
    SetParamText(Q, QStringLiteral("certyfikat"), S.CertificateThumbprint);
    // The clear-text column is written as NULL on every save, so saving also removes an amount
    // still held there.
    SetParamNull(Q, QStringLiteral("przychod"), TFieldType::Currency);
    // Year 0 means that no revenue is given. The year and the sealed amount are then both NULL,
    // and S.Revenue is dropped whatever it holds.
    if (S.RevenueYear != 0) {
        SetParamInt(Q, QStringLiteral("rok"), S.RevenueYear);
        SetParamText(Q, QStringLiteral("przychod_zapieczetowany"), SealJpkRevenue(S.Revenue));
    } else {
        SetParamNull(Q, QStringLiteral("rok"), TFieldType::Integer);
        SetParamNull(Q, QStringLiteral("przychod_zapieczetowany"), TFieldType::WideString);
    }
    SetParamText(Q, QStringLiteral("srodowisko"), JpkEnvironmentCode(S.Environment));
    SetParamText(Q, QStringLiteral("zmienil"), ALogin);
    SetParamDateTime(Q, QStringLiteral("data_zmiany"), Now());
}

} // namespace

TJpkSendSettings TJpkSendSettings::Defaults(qint32 ACompanyId)
{
    TJpkSendSettings s;
    s.CompanyId = ACompanyId;
    s.AuthMethod = TJpkVatAuthMethod::jamAuthData;
    s.Environment = TJpkEnvironment::jgeProduction;
    return s;
}

// The authorisation revenue comes from the return for two years back: a date in 2024 gives 2022. A
// zero date stands for today.
qint32 TJpkSendSettings::RevenueYearFor(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate == 0 ? Date() : ADate, y, m, d);
    return y - 2;
}

// Blank text counts as a valid zero. On failure AAmount is left as it was. For example "1 234,50"
// loses its space, becomes "1234.50" and is accepted.
bool TJpkSendSettings::TryParseAmount(const QString& AText, Currency& AAmount)
{
    QString t = AText;
    // Non-breaking spaces go as well as plain ones, since amounts pasted from formatted text often
    // contain them.
    t.remove(u' ').remove(QChar(0x00A0)).replace(u',', u'.');
    if (t.isEmpty()) {
        AAmount = Currency();
        return true;
    }
    // Only a sign, digits and one point remain in a valid amount: no grouping or other blank survives.
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const bool sign = i == 0 && (c == u'+' || c == u'-');
        if (!sign && !(c.unicode() >= u'0' && c.unicode() <= u'9') && c != u'.')
            return false;
    }
    Currency v;
    // The loop above lets a leading minus and repeated points through. A text such as "-5" is
    // refused here by the comparison with zero, and the conversion decides on the number of
    // points.
    if (!Currency::TryFromString(t, v) || v < Currency())
        return false;
    AAmount = v;
    return true;
}

// Formats 1234.5 as "1 234,50", a form that TryParseAmount reads back.
QString TJpkSendSettings::FormatAmount(Currency AAmount)
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    return FormatCurr(QStringLiteral("#,##0.00"), AAmount, fs);
}

// The connection is kept and used by the later calls, so it must outlive the repository. It is
// checked for null before its provider name is read.
TJpkSendSettingsRepository::TJpkSendSettingsRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Dane wysyłki JPK_VAT wymagają połączenia z bazą danych."));
    const QString provider = AConnection->ProviderName();
    if (!DbIsSupportedProvider(provider))
        throw EJpkSendSettingsError(
            Format(QStringLiteral("Dane wysyłki JPK_VAT są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), provider));
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

TJpkSendSettingsRepository::~TJpkSendSettingsRepository() = default;

// The invoice tables are ensured first, and the VAT register migrations must be registered before
// MigrateModule can run them.
void TJpkSendSettingsRepository::CreateSchema()
{
    try {
        EnsureInvoiceTables(FConnection);
    } catch (const Exception& e) {
        throw EJpkSendSettingsError(e.Message());
    }
    RegisterVatRegisterMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, VatRegisterModule, error))
        throw EJpkSendSettingsError(error);
}

bool TJpkSendSettingsRepository::SchemaExists() { return TableExists(*FConnection, QStringLiteral("rejestr_vat_jpk_wysylka")); }

TJpkSendSettings TJpkSendSettingsRepository::Get(qint32 ACompanyId)
{
    TJpkSendSettings s = TJpkSendSettings::Defaults(ACompanyId);
    // A database without the table reads like one without a row: the caller gets defaults with
    // Stored left unset, not an error.
    if (!SchemaExists())
        return s;
    TDbQuery q(*FConnection, QStringLiteral("SELECT sposob_uwierzytelnienia, certyfikat, rok_przychodu, przychod, przychod_zapieczetowany, "
                                            "srodowisko, zmienil, data_zmiany FROM rejestr_vat_jpk_wysylka WHERE id_firma = :id_firma"));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    q.Open();
    if (q.Eof())
        return s;
    s.AuthMethod = JpkVatAuthMethodFromOrdinal(q.FieldByName(QStringLiteral("sposob_uwierzytelnienia")).AsInteger());
    s.CertificateThumbprint = q.FieldByName(QStringLiteral("certyfikat")).AsString();
    const TDbField& year = q.FieldByName(QStringLiteral("rok_przychodu"));
    const TDbField& clear = q.FieldByName(QStringLiteral("przychod"));
    const QString sealed = q.FieldByName(QStringLiteral("przychod_zapieczetowany")).AsString();
    bool reseal = false;
    // The sealed amount wins over the clear one, and neither is used without a year. With no
    // usable pair, the default revenue fields stay.
    if (!year.IsNull() && !sealed.isEmpty()) {
        s.RevenueYear = year.AsInteger();
        s.Revenue = OpenJpkRevenue(sealed);
    } else if (!year.IsNull() && !clear.IsNull()) {
        // Written in the clear by an earlier version: read, and sealed at once.
        s.RevenueYear = year.AsInteger();
        s.Revenue = clear.AsCurrency();
        reseal = true;
    }
    // JpkEnvironmentFromCode raises for text other than PROD or TEST, so a row with another code
    // makes the whole read fail.
    s.Environment = JpkEnvironmentFromCode(q.FieldByName(QStringLiteral("srodowisko")).AsString());
    s.ModifiedBy = q.FieldByName(QStringLiteral("zmienil")).AsString();
    const TDbField& modified = q.FieldByName(QStringLiteral("data_zmiany"));
    s.ModifiedAt = modified.IsNull() ? 0 : modified.AsDateTime();
    s.Stored = true;
    // The field values have all been copied into s by now; the query is closed before the same row
    // is updated below.
    q.Close();
    // Reading can therefore write to the database. The condition on przychod makes the update do
    // nothing if the clear amount has gone in the meantime, so a newer sealed value is not
    // overwritten.
    if (reseal) {
        TDbQuery seal(*FConnection, QStringLiteral("UPDATE rejestr_vat_jpk_wysylka SET przychod_zapieczetowany = :przychod_zapieczetowany, "
                                                   "przychod = NULL WHERE id_firma = :id_firma AND przychod IS NOT NULL"));
        SetParamText(seal, QStringLiteral("przychod_zapieczetowany"), SealJpkRevenue(s.Revenue));
        SetParamInt(seal, QStringLiteral("id_firma"), ACompanyId);
        seal.ExecSQL();
    }
    return s;
}

// ASettings is both input and output. The edit right is required before anything else, and the
// checks come before the first statement, so a refused save changes nothing.
void TJpkSendSettingsRepository::Save(TJpkSendSettings& ASettings, const QString& ALogin)
{
    RequireSessionRight(VatSettingsFunctionCode, upEdit);
    if (ASettings.AuthMethod != TJpkVatAuthMethod::jamAuthData && ASettings.AuthMethod != TJpkVatAuthMethod::jamQualifiedSignature
        && ASettings.AuthMethod != TJpkVatAuthMethod::jamExternalSignature)
        throw EJpkSendSettingsError(QStringLiteral("Wybierz sposób uwierzytelnienia wysyłki JPK_VAT."));
    // The sign matters only with a year, because without one the amount is not stored.
    if (ASettings.RevenueYear != 0 && ASettings.Revenue < Currency())
        throw EJpkSendSettingsError(QStringLiteral("Przychód z zeznania nie może być ujemny."));
    TDbQuery update(*FConnection, QStringLiteral("UPDATE rejestr_vat_jpk_wysylka SET sposob_uwierzytelnienia = :sposob, certyfikat = :certyfikat, "
                                                 "rok_przychodu = :rok, przychod = :przychod, przychod_zapieczetowany = :przychod_zapieczetowany, "
                                                 "srodowisko = :srodowisko, zmienil = :zmienil, "
                                                 "data_zmiany = :data_zmiany WHERE id_firma = :id_firma"));
    BindJpkSendSettings(update, ASettings, ALogin);
    update.ExecSQL();
    // No updated row means the company has no settings yet, so the first save inserts them.
    if (update.RowsAffected() == 0) {
        TDbQuery insert(*FConnection, QStringLiteral("INSERT INTO rejestr_vat_jpk_wysylka (id_firma, sposob_uwierzytelnienia, certyfikat, "
                                                     "rok_przychodu, przychod, przychod_zapieczetowany, srodowisko, zmienil, data_zmiany) VALUES (")
                                          + kJpkSendSettingsParams + u')');
        BindJpkSendSettings(insert, ASettings, ALogin);
        insert.ExecSQL();
    }
    // Reloading gives the caller what was really stored: the user and time of the change, the
    // Stored mark and the revenue rounded to two decimals.
    ASettings = Get(ASettings.CompanyId);
}

// Returns the revenue for AYear with a Polish label of its source for display. When neither source
// has it, the result is false with a zero amount and an empty label, so callers must test the
// result and not the amount.
bool TJpkSendSettingsRepository::RevenueFor(const TJpkSendSettings& ASettings, qint32 AYear, Currency& AAmount, QString& ASource)
{
    if (ASettings.HasRevenueFor(AYear)) {
        AAmount = ASettings.Revenue;
        ASource = QStringLiteral("ustawienia wysyłki");
        return true;
    }
    Currency revenue;
    bool found = false;
    // Only database errors count as "not found" here; any other exception reaches the caller.
    try {
        found = CreateVatCompanyData(FConnection)->TaxReturnRevenue(ASettings.CompanyId, AYear, revenue);
    } catch (const EDatabaseError&) {
        // A store that cannot answer is no answer: the user types the revenue instead.
        found = false;
    }
    if (found) {
        AAmount = revenue;
        ASource = QStringLiteral("dane początkowe");
        return true;
    }
    AAmount = Currency();
    ASource.clear();
    return false;
}
