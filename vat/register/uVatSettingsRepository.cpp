/*
 * Reads, adds, changes and deletes dated versions of a company's VAT settings, and lets a write
 * through only after a fixed chain of checks. Saving and deleting first ask for the signed-in
 * user's right, then check the company, load its versions and hand them to the validator.
 * VatSettingsUnlockCheck turns the verdict into an exception, a plain pass or a pass as an
 * unlocked change. One column list feeds the SELECT, INSERT and UPDATE texts, so row reading and
 * binding must stay in step with it. The company table must exist before this one, which
 * CreateSchema ensures by its order.
 */
#include "vat/register/uVatSettingsRepository.h"

#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QStringList>

namespace {

// The key "id" is left out because the database assigns it; SelectVat puts it in front and
// UpdateVat uses it in the condition. Each name also serves as the parameter name in
// VatSettingsBindRow, so a new column has to be added here, there and in VatSettingsReadRow.
const QString kVatSettingsColumns = QStringLiteral(
    "id_firma, data_od, status_vat, okres_vat, metoda_kasowa, data_zawiadomienia_mk, data_rejestracji_vat, kod_urzedu, odblokowal, "
    "powod_odblokowania, data_odblokowania, data_utworzenia, data_modyfikacji");

// Both limits equal the column widths in CreateTableV1. A reason that is too long is refused,
// while a login that is too long is cut.
constexpr int kVatUnlockReasonMax = 500;
constexpr int kVatUnlockLoginMax = 50;

QString VatSettingsProviderError(const QString& AProvider)
{
    return Format(QStringLiteral("Ustawienia VAT są obsługiwane w bazach SQL Server i SQLite (wybrano: %s)."), AProvider);
}

// The signed-in user as stored now must hold ARight on the VAT settings; nobody signed in holds none.
void RequireVatSettingsRight(TUserPermission ARight)
{
    RequireSessionRight(VatSettingsFunctionCode, ARight);
}

// Raises or tells whether the action goes through as an unlocked change. Whether the user is an
// administrator is asked of the signed-in user now, never taken from the caller.
bool VatSettingsUnlockCheck(const TVatValidationResult& AResult, const TVatSettingsUnlock& AUnlock, QString& AUnlockedBy)
{
    // Warnings and successes pass here as ordinary changes, so a warning never stops a save.
    if (!AResult.IsError())
        return false;
    // An error without the Locked mark breaks a rule of the settings themselves, so neither a
    // reason nor an administrator gets past it.
    if (!AResult.Locked)
        throw EVatSettingsError(AResult.Message);
    // The missing reason is reported before the user is looked at. The exception carries the
    // deadline, so the caller can tell a late change from a plain error.
    if (!AUnlock.HasReason())
        throw EVatSettingsLocked(AResult.Message, AResult.Deadline);
    const auto user = SessionUser();
    if (!user || !user->IsAdmin())
        throw EVatSettingsLocked(QStringLiteral("Zmianę po terminie może odblokować tylko administrator. ") + AResult.Message,
                                 AResult.Deadline);
    // The length is taken after trimming, the same form that SaveVat stores, so outer spaces don't
    // count against the limit.
    if (AUnlock.Reason.trimmed().size() > kVatUnlockReasonMax)
        throw EVatSettingsError(Format(QStringLiteral("Powód odblokowania może mieć najwyżej %d znaków."), kVatUnlockReasonMax));
    // AUnlockedBy is filled only on the path that returns true; on the others the caller's text
    // stays as it was.
    AUnlockedBy = user->Login().trimmed().left(kVatUnlockLoginMax);
    return true;
}

TVatSettings VatSettingsReadRow(const TDbQuery& Q)
{
    // NULL becomes 0, the value used throughout for "no date". The time of day is cut off here,
    // while the lambda below keeps it for the unlock, creation and modification stamps.
    auto day = [&Q](const char* AName) {
        const TDbField& f = Q.FieldByName(QString::fromLatin1(AName));
        return f.IsNull() ? 0 : DateOf(f.AsDateTime());
    };
    auto time = [&Q](const char* AName) {
        const TDbField& f = Q.FieldByName(QString::fromLatin1(AName));
        return f.IsNull() ? 0 : f.AsDateTime();
    };
    auto text = [&Q](const char* AName) { return Q.FieldByName(QString::fromLatin1(AName)).AsString(); };
    auto integer = [&Q](const char* AName) { return Q.FieldByName(QString::fromLatin1(AName)).AsInteger(); };
    TVatSettings s;
    s.Id = integer("id");
    s.CompanyId = integer("id_firma");
    s.ValidFrom = day("data_od");
    s.Status = VatPayerStatusFromDb(integer("status_vat"));
    s.Period = VatPeriodFromDb(integer("okres_vat"));
    s.CashMethod = integer("metoda_kasowa") != 0;
    s.CashMethodNoticeDate = day("data_zawiadomienia_mk");
    s.VatRegistrationDate = day("data_rejestracji_vat");
    s.TaxOfficeCode = text("kod_urzedu");
    s.UnlockedBy = text("odblokowal");
    s.UnlockReason = text("powod_odblokowania");
    s.UnlockedAt = time("data_odblokowania");
    s.CreatedAt = time("data_utworzenia");
    s.ModifiedAt = time("data_modyfikacji");
    return s;
}

// Binds the thirteen listed columns but not the id, which UpdateVat adds itself.
void VatSettingsBindRow(TDbQuery& Q, const TVatSettings& S)
{
    SetParamInt(Q, QStringLiteral("id_firma"), S.CompanyId);
    SetParamDate(Q, QStringLiteral("data_od"), S.ValidFrom);
    SetParamInt(Q, QStringLiteral("status_vat"), VatPayerStatusToDb(S.Status));
    SetParamInt(Q, QStringLiteral("okres_vat"), VatPeriodToDb(S.Period));
    SetParamInt(Q, QStringLiteral("metoda_kasowa"), S.CashMethod ? 1 : 0);
    SetParamDate(Q, QStringLiteral("data_zawiadomienia_mk"), S.CashMethodNoticeDate);
    SetParamDate(Q, QStringLiteral("data_rejestracji_vat"), S.VatRegistrationDate);
    SetParamText(Q, QStringLiteral("kod_urzedu"), S.TaxOfficeCode);
    SetParamText(Q, QStringLiteral("odblokowal"), S.UnlockedBy);
    SetParamText(Q, QStringLiteral("powod_odblokowania"), S.UnlockReason);
    SetParamDateTime(Q, QStringLiteral("data_odblokowania"), S.UnlockedAt);
    SetParamDateTime(Q, QStringLiteral("data_utworzenia"), S.CreatedAt);
    SetParamDateTime(Q, QStringLiteral("data_modyfikacji"), S.ModifiedAt);
}

// The list has spaces after its commas, so each piece is trimmed; otherwise the names would not
// match the parameters or the "data_utworzenia" test in UpdateVat.
QStringList VatSettingsColumnList()
{
    QStringList list;
    for (const QString& c : kVatSettingsColumns.split(u','))
        list << c.trimmed();
    return list;
}

} // namespace

bool RegisterVatSettingsMigrations()
{
    TDbMigrator& m = TDbMigrator::Global();
    // A repeated call ends here, so every CreateSchema may register again without adding the step
    // twice.
    if (m.HasModule(VatSettingsModule))
        return true;
    m.AddProc(VatSettingsModule, 1,
              QStringLiteral("Ustawienia VAT firm (wersje od daty) - tabela wspólna z ustawieniami podatkowymi Solvik"),
              TVatSettingsRepository::CreateTableV1);
    return true;
}

TVatSettingsUnlock TVatSettingsUnlock::Create(const QString& AReason)
{
    TVatSettingsUnlock u;
    u.Reason = AReason;
    return u;
}

// ---- construction and schema ----------------------------------------------------------------------------

bool TVatSettingsRepository::IsSupportedProvider(const QString& AProvider)
{
    return DbIsSupportedProvider(AProvider);
}

void TVatSettingsRepository::CreateTableV1(TDbConnection& C)
{
    // An existing table is accepted as it is, so the step can run on a database that already has
    // it; neither its columns nor the provider are checked then.
    if (TableExists(C, QStringLiteral("ustawienie_vat")))
        return;
    if (!IsSupportedProvider(C.ProviderName()))
        throw EVatSettingsError(VatSettingsProviderError(C.ProviderName()));
    const QString dt = DbDateTimeType(C);
    // The constraints back up the validator: a company has at most one version per start date, and
    // a non-zero metoda_kasowa needs status_vat 1 with okres_vat 2. So status 1, period 2, cash 1
    // is accepted, but status 1, period 1, cash 1 is refused.
    C.ExecSQL(QStringLiteral("CREATE TABLE ustawienie_vat (id ") + DbIdentityKeyType(C) + QStringLiteral(", ")
              + QStringLiteral("id_firma INTEGER NOT NULL, ") + QStringLiteral("data_od ") + dt + QStringLiteral(" NOT NULL, ")
              + QStringLiteral("status_vat SMALLINT DEFAULT 1 NOT NULL, ") + QStringLiteral("okres_vat SMALLINT DEFAULT 1 NOT NULL, ")
              + QStringLiteral("metoda_kasowa SMALLINT DEFAULT 0 NOT NULL, ") + QStringLiteral("data_zawiadomienia_mk ") + dt
              + QStringLiteral(", ") + QStringLiteral("data_rejestracji_vat ") + dt + QStringLiteral(", ") + QStringLiteral("kod_urzedu ")
              + DbVarCharType(C, 4) + QStringLiteral(", ") + QStringLiteral("odblokowal ") + DbVarCharType(C, 50) + QStringLiteral(", ")
              + QStringLiteral("powod_odblokowania ") + DbVarCharType(C, 500) + QStringLiteral(", ") + QStringLiteral("data_odblokowania ")
              + dt + QStringLiteral(", ") + QStringLiteral("data_utworzenia ") + dt + QStringLiteral(", ")
              + QStringLiteral("data_modyfikacji ") + dt + QStringLiteral(", ")
              + QStringLiteral("CONSTRAINT fk_ustawienie_vat_firma FOREIGN KEY (id_firma) REFERENCES firma (id), "
                               "CONSTRAINT uq_ustawienie_vat_firma_data_od UNIQUE (id_firma, data_od), "
                               "CONSTRAINT ck_ustawienie_vat_status CHECK (status_vat BETWEEN 1 AND 3), "
                               "CONSTRAINT ck_ustawienie_vat_okres CHECK (okres_vat BETWEEN 1 AND 2), "
                               "CONSTRAINT ck_ustawienie_vat_metoda_kasowa CHECK (metoda_kasowa = 0 OR (status_vat = 1 AND okres_vat = 2)))"));
}

// The connection is borrowed and never deleted here, so it must outlive the repository. The
// company repository is owned and works on the same connection, which keeps both in one
// transaction scope.
TVatSettingsRepository::TVatSettingsRepository(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Repozytorium ustawień VAT wymaga połączenia z bazą danych."));
    if (!IsSupportedProvider(AConnection->ProviderName()))
        throw EVatSettingsError(VatSettingsProviderError(AConnection->ProviderName()));
    FSqlServer = IsSqlServer(*AConnection);
    FCompanies = std::make_unique<TCompanyRepository>(AConnection);
}

TVatSettingsRepository::~TVatSettingsRepository() = default;

bool TVatSettingsRepository::SchemaExists()
{
    // Both parts are needed, because each write looks up the company and the table refers to it by
    // foreign key.
    return FCompanies->SchemaExists() && TableExists(*FConnection, QStringLiteral("ustawienie_vat"));
}

void TVatSettingsRepository::CreateSchema()
{
    try {
        // The company tables come first because the foreign key of ustawienie_vat points at firma
        // (id). Their own exception type is turned into this module's, so callers handle one type
        // for both steps.
        FCompanies->CreateSchema();
    } catch (const ECompanyError& e) {
        throw EVatSettingsError(e.Message());
    }
    // Registration has to come before MigrateModule, which finds the step by the module name.
    RegisterVatSettingsMigrations();
    QString error;
    if (!TDbMigrator::Global().MigrateModule(*FConnection, VatSettingsModule, error))
        throw EVatSettingsError(error);
}

// ---- reading --------------------------------------------------------------------------------------------

TVatSettingsList TVatSettingsRepository::SelectVat(const QString& AWhere, qint32 AValue)
{
    // AWhere is one of the two constant conditions below, never outside text.
    TDbQuery q(*FConnection, QStringLiteral("SELECT id, ") + kVatSettingsColumns + QStringLiteral(" FROM ustawienie_vat ") + AWhere);
    // The parameter is chosen by searching for the longer name, since ":id" is also the beginning
    // of ":id_firma". "WHERE id = :id" lacks the longer one and so binds "id". A condition with
    // another parameter would need a new case here.
    SetParamInt(q, AWhere.contains(QLatin1String(":id_firma")) ? QStringLiteral("id_firma") : QStringLiteral("id"), AValue);
    q.Open();
    TVatSettingsList list;
    for (; !q.Eof(); q.Next())
        list.push_back(VatSettingsReadRow(q));
    return list;
}

TVatSettingsList TVatSettingsRepository::GetVatSettings(qint32 ACompanyId)
{
    return SelectVat(QStringLiteral("WHERE id_firma = :id_firma ORDER BY data_od"), ACompanyId);
}

bool TVatSettingsRepository::FindVatById(qint32 AId, TVatSettings& ASettings)
{
    const TVatSettingsList rows = SelectVat(QStringLiteral("WHERE id = :id"), AId);
    // On a miss the output is reset to defaults, so old contents can't be taken for a found row.
    ASettings = rows.empty() ? TVatSettings() : rows.front();
    return !rows.empty();
}

bool TVatSettingsRepository::FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings)
{
    const TVatSettingsList versions = GetVatSettings(ACompanyId);
    // IndexAt picks the version in force on ADate and gives a negative index when there is none;
    // the output is then reset as in FindVatById.
    const int i = TVatSettingsArrayHelper::IndexAt(versions, ADate);
    ASettings = i >= 0 ? versions[static_cast<size_t>(i)] : TVatSettings();
    return i >= 0;
}

// ---- writing --------------------------------------------------------------------------------------------

QString TVatSettingsRepository::RequireVatCompany(qint32 ACompanyId)
{
    TCompany company;
    // Id 0 means no company was chosen and is refused without a lookup.
    if (ACompanyId == 0 || !FCompanies->FindById(ACompanyId, company))
        throw EVatSettingsError(Format(QStringLiteral("Firma o identyfikatorze %d nie istnieje - wybierz firmę."), ACompanyId));
    if (!company.IsBusiness())
        throw EVatSettingsError(Format(QStringLiteral("%s prowadzi ewidencję przychodów bez rozliczeń z urzędem skarbowym - ustawienia "
                                                      "VAT jej nie dotyczą."),
                                       company.ShortName));
    return company.ShortName;
}

void TVatSettingsRepository::InsertVat(TVatSettings& ARow)
{
    // The new key is written back into ARow, and SaveVat needs it there to read the stored row
    // again.
    ARow.Id = DbInsertReturningId(*FConnection, QStringLiteral("ustawienie_vat"), VatSettingsColumnList(),
                                  [&](TDbQuery& q) { VatSettingsBindRow(q, ARow); });
}

void TVatSettingsRepository::UpdateVat(const TVatSettings& ARow)
{
    // Builds "id_firma = :id_firma, data_od = :data_od" and so on from the column list.
    QStringList sets;
    for (const QString& c : VatSettingsColumnList())
        if (c != QLatin1String("data_utworzenia")) // the creation time is never changed
            sets << c + QStringLiteral(" = :") + c;
    TDbQuery q(*FConnection, QStringLiteral("UPDATE ustawienie_vat SET ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE id = :id"));
    VatSettingsBindRow(q, ARow);
    SetParamInt(q, QStringLiteral("id"), ARow.Id);
    q.ExecSQL();
    // No row touched means the version disappeared after SaveVat had read it; without this test
    // the change would be lost silently.
    if (q.RowsAffected() == 0)
        throw EVatSettingsError(Format(QStringLiteral("Ustawienia o identyfikatorze %d nie istnieją - mogły zostać usunięte."), ARow.Id));
}

void TVatSettingsRepository::SaveVat(TVatSettings& ASettings, const TVatSettingsContext& AContext)
{
    // An empty unlock has no reason, so a change to a settled month ends in EVatSettingsLocked
    // even for an administrator.
    SaveVat(ASettings, AContext, TVatSettingsUnlock());
}

void TVatSettingsRepository::SaveVat(TVatSettings& ASettings, const TVatSettingsContext& AContext, const TVatSettingsUnlock& AUnlock)
{
    // Id 0 marks a new version, which decides between the right to add and the right to edit, and
    // later between insert and update.
    RequireVatSettingsRight(ASettings.Id == 0 ? upAdd : upEdit);
    const QString companyName = RequireVatCompany(ASettings.CompanyId);
    TVatSettings stored;
    if (ASettings.Id != 0) {
        if (!FindVatById(ASettings.Id, stored))
            throw EVatSettingsError(
                Format(QStringLiteral("Ustawienia VAT o identyfikatorze %d nie istnieją - mogły zostać usunięte."), ASettings.Id));
        // Only the versions of one company are checked below, so moving a version would leave the
        // history of the company it came from unchecked.
        if (stored.CompanyId != ASettings.CompanyId)
            throw EVatSettingsError(QStringLiteral("Nie można przenieść ustawień podatkowych do innej firmy."));
    }
    const TVatSettingsList versions = GetVatSettings(ASettings.CompanyId);
    QString unlockedBy;
    // For a new version "stored" is still at its defaults; the validator takes its missing start
    // date as the sign of an addition.
    const bool unlocked = VatSettingsUnlockCheck(ValidateVatSettings(ASettings, stored, versions, AContext), AUnlock, unlockedBy);

    TVatSettings row = ASettings.Normalized();
    const TDateTime now = Now();
    // A fresh unlock replaces the earlier one. An ordinary save keeps what was stored, so the
    // trace of an unlock survives later edits, and unlock values set by the caller are ignored.
    if (unlocked) {
        row.UnlockedBy = unlockedBy;
        row.UnlockReason = AUnlock.Reason.trimmed();
        row.UnlockedAt = now;
    } else {
        row.UnlockedBy = stored.UnlockedBy;
        row.UnlockReason = stored.UnlockReason;
        row.UnlockedAt = stored.UnlockedAt;
    }
    // A stored row is recognised by its start date and keeps its creation time; a new one gets the
    // current time.
    row.CreatedAt = stored.HasValidFrom() ? stored.CreatedAt : now;
    row.ModifiedAt = now;

    // The lambda works on row by reference, so the id set by InsertVat is still there for the
    // reading below.
    RunInTransaction(*FConnection, [&] {
        if (row.Id != 0)
            UpdateVat(row);
        else
            InsertVat(row);
    });
    // Logged after the transaction has returned, so a write that raised is not reported as a
    // change.
    if (unlocked)
        LogWarningFmt(QStringLiteral("Ustawienia VAT firmy %s od %s zmienione po terminie: odblokował %s, powód: %s"), companyName,
                      FormatDateTime(QStringLiteral("yyyy-mm-dd"), row.ValidFrom), row.UnlockedBy, row.UnlockReason);
    // Reading again gives the caller the values as the database holds them; if the row is already
    // gone, the written copy is returned.
    if (!FindVatById(row.Id, ASettings))
        ASettings = row;
}

void TVatSettingsRepository::DeleteVat(qint32 AId, const TVatSettingsContext& AContext)
{
    DeleteVat(AId, AContext, TVatSettingsUnlock());
}

void TVatSettingsRepository::DeleteVat(qint32 AId, const TVatSettingsContext& AContext, const TVatSettingsUnlock& AUnlock)
{
    RequireVatSettingsRight(upDelete);
    TVatSettings version;
    // The caller passes just an id, so the company, the start date for the log and the data for
    // the check come from the stored version.
    if (!FindVatById(AId, version))
        throw EVatSettingsError(Format(QStringLiteral("Ustawienia VAT o identyfikatorze %d nie istnieją."), AId));
    const QString companyName = RequireVatCompany(version.CompanyId);
    const TVatSettingsList versions = GetVatSettings(version.CompanyId);
    QString unlockedBy;
    const bool unlocked = VatSettingsUnlockCheck(ValidateVatSettingsDelete(version, versions, AContext), AUnlock, unlockedBy);
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM ustawienie_vat WHERE id = :id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
    // The row and its unlock columns are gone by now, so who unlocked the deletion and why is
    // written only to the log.
    if (unlocked)
        LogWarningFmt(QStringLiteral("Ustawienia VAT firmy %s od %s usunięte po terminie: odblokował %s, powód: %s"), companyName,
                      FormatDateTime(QStringLiteral("yyyy-mm-dd"), version.ValidFrom), unlockedBy, AUnlock.Reason.trimmed());
}
