/*
 * Reads and writes the settings of one user as text rows found by user id and key. Reading and
 * writing both go through PrepareQuery, which checks the key and the connection and binds the
 * parameters their statements share. Writing tries an update first and inserts only when no row
 * was there to change.
 */
#include "shell/uUserSettingsStore.h"

#include "db/uDbParams.h"
#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

TUserSettingsStore::TUserSettingsStore(TDbConnection* AConnection, int AUserId) : FConnection(AConnection), FUserId(AUserId)
{
    if (!AConnection) throw EArgumentNilException(QStringLiteral("Brak połączenia z bazą danych ustawień użytkownika."));
    if (AUserId < 1) throw EArgumentException(QStringLiteral("Ustawienia zapisuje się tylko dla zapisanego użytkownika."));
}

std::unique_ptr<TDbQuery> TUserSettingsStore::PrepareQuery(const QString& AKey, const QString& ASql)
{
    if (AKey.isEmpty() || AKey.size() > UserSettingKeyMaxLength)
        throw EArgumentException(QStringLiteral("Niepoprawny klucz ustawienia użytkownika „%1”.").arg(AKey));
    if (!FConnection->Connected())
        throw EDatabaseError(QStringLiteral("Brak połączenia z bazą danych ustawień użytkownika."));
    auto q = std::make_unique<TDbQuery>(*FConnection, ASql);
    // Bound by name, because the three statements list these parameters in different places; the
    // value and the time are left to Write.
    if (auto* p = q->FindParam(QStringLiteral("id_uzytkownik"))) p->SetAsInteger(FUserId);
    if (auto* p = q->FindParam(QStringLiteral("klucz"))) p->SetAsString(AKey);
    return q;
}

bool TUserSettingsStore::Read(const QString& AKey, QString& AValue)
{
    // Cleared before anything can throw, so the caller never keeps an old value. Only the result
    // tells a missing row from a stored empty text.
    AValue.clear();
    auto q = PrepareQuery(AKey, QStringLiteral("SELECT wartosc FROM uzytkownik_ustawienie "
                                               "WHERE id_uzytkownik = :id_uzytkownik AND klucz = :klucz"));
    q->Open();
    if (q->Eof()) return false;
    AValue = q->Fields(0).AsString();
    return true;
}

void TUserSettingsStore::Write(const QString& AKey, const QString& AValue)
{
    // Taken once, so the update and the insert would carry the same time.
    const TDateTime now = Now();
    auto update = PrepareQuery(AKey, QStringLiteral("UPDATE uzytkownik_ustawienie SET wartosc = :wartosc, "
                                                    "data_modyfikacji = :data_modyfikacji "
                                                    "WHERE id_uzytkownik = :id_uzytkownik AND klucz = :klucz"));
    SetParamMemo(*update, QStringLiteral("wartosc"), AValue);
    SetParamDateTime(*update, QStringLiteral("data_modyfikacji"), now);
    update->ExecSQL();
    // Zero rows means this user has no row for the key yet, so the insert follows.
    if (update->RowsAffected() > 0) return;
    auto insert = PrepareQuery(AKey, QStringLiteral("INSERT INTO uzytkownik_ustawienie "
                                                    "(id_uzytkownik, klucz, wartosc, data_modyfikacji) "
                                                    "VALUES (:id_uzytkownik, :klucz, :wartosc, :data_modyfikacji)"));
    SetParamMemo(*insert, QStringLiteral("wartosc"), AValue);
    SetParamDateTime(*insert, QStringLiteral("data_modyfikacji"), now);
    insert->ExecSQL();
}
