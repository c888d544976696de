/*
 * Keeps the second sign-in factor of users in three tables: the row with the authenticator secret
 * and its counters, the hashed recovery codes, and the trusted computers. LoginNeed tells the
 * sign-in what to ask for. Set-up goes from BeginSetup, which stores a waiting secret, to
 * ConfirmSetup, which makes it the active one; later codes go through Verify. The free functions
 * at the top turn recovery codes and secrets into their stored forms and read several older forms
 * beside the current one. Changes that belong together run inside InTransaction.
 */
#include "users/uUserTwoFactor.h"
#include "db/uAppDateText.h"
#include "db/uDbMigrations.h"
#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uFileEncryption.h"
#include "db/uSessionUser.h"
#include "platform/crypto/Crypto.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "users/uPasswordHash.h"
#include "users/uTotp.h"
#include "users/uUserRepository.h" // RandomHex

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// A TDateTime counts days, so seconds are divided by this before they are added to one: 900
// seconds become 900 / 86400.0, about 0.0104 of a day. As a double it keeps the fraction that
// integer division would cut to 0.
constexpr double kTfSecondsPerDay = 86400.0;

int TfCount(TDbConnection& AConnection, const QString& ASql, qint32 AUserId, TDateTime ANow = 0)
{
    TDbQuery q(AConnection, ASql);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    SetParamDateTime(q, QStringLiteral("teraz"), ANow);
    q.Open();
    return q.Fields(0).AsInteger();
}

// A stored code of older versions: the unsalted SHA-256 of its digits. It is kept readable, wrapped in a
// salted derivation of that digest at the next check of the user's codes.
const QString kTfWrappedDigest = QStringLiteral("sha256:");

bool TfIsBareDigest(const QString& AStored)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(AStored).hasMatch();
}

// A code of eight digits has only 10^8 values: a derivation anyone can repeat lets a stolen database be
// searched. So the digits first go through an HMAC under a key derived from the installation key
// ("hmac:" + the salted derivation of that HMAC); a stored hash of older versions, whose digits are unknown,
// gets the HMAC on its derived key instead ("keyed:" + its scheme, iterations, salt and the keyed key).
const QString kTfKeyedCode = QStringLiteral("hmac:");
const QString kTfKeyedWrap = QStringLiteral("keyed:");

// The label is an input of the derivation. A different label gives a different key, and no "hmac:"
// or "keyed:" hash already stored would then match its code.
QByteArray TfRecoveryKey()
{
    return TFileEncryption::DerivedKey(QByteArrayLiteral("recovery codes"));
}

QString TfKeyedDigits(const QByteArray& AKey, const QString& ADigits)
{
    return BytesToHex(HmacSha256(AKey, ADigits.toUtf8()));
}

// Puts the keyed key where a password hash has its derived key and leaves iterations and salt as
// they were, so that ParsePasswordHash can read the text back when a code is matched.
QString TfFormatKeyedHash(const TPasswordHashParts& AParts, const QByteArray& AKeyedKey)
{
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(AParts.Iterations)
        .arg(QString::fromLatin1(AParts.Salt.toBase64()), QString::fromLatin1(AKeyedKey.toBase64()));
}

} // namespace

// Upgrades a stored hash without knowing the digits, by computing on the key the hash already
// holds. An empty result means that the text is keyed already or cannot be parsed, and
// FindRecoveryCode then leaves the row as it is.
QString KeyRecoveryCodeHash(const QString& AStored, const QByteArray& AKey)
{
    const QString stored = AStored.trimmed();
    if (stored.isEmpty() || stored.startsWith(kTfKeyedCode) || stored.startsWith(kTfKeyedWrap))
        return {};
    QString prefix;
    QString inner = stored;
    // A bare digest has no derived key to work on, so it first gets a derivation of its own with a
    // fresh salt. It is lowered before that because matching derives from the lower-case text of
    // HashRecoveryCode, and upper-case hex would give another key.
    if (TfIsBareDigest(stored)) {
        prefix = kTfWrappedDigest;
        inner = FormatPasswordHash(stored.toLower(), TFileEncryption::RandomBytes(PasswordHashSaltSize), RecoveryCodeHashIterations);
    } else if (stored.startsWith(kTfWrappedDigest)) {
        prefix = kTfWrappedDigest;
        inner = stored.mid(kTfWrappedDigest.size());
    }
    TPasswordHashParts parts;
    if (!ParsePasswordHash(inner, parts))
        return {};
    // The prefixes nest from the outside in. A bare digest ends as keyed:sha256:pbkdf2-sha256$...,
    // a plain derivation of the digits as keyed:pbkdf2-sha256$..., and RecoveryCodeMatches peels
    // them off in the same order.
    return kTfKeyedWrap + prefix + TfFormatKeyedHash(parts, HmacSha256(AKey, parts.Key));
}

// Applies only to hashes made from now on: each stored derivation carries its own iteration count,
// and matching uses that one. A change here therefore leaves existing codes usable.
qint32 RecoveryCodeHashIterations = 100000;

// The code is reduced by TotpDigitsOnly here and in RecoveryCodeMatches alike, so both hash the
// same text. Anything that does not leave eight characters gives an empty string, which
// RecoveryCodeMatches never accepts.
QString SealRecoveryCode(const QString& ACode)
{
    const QString digits = TotpDigitsOnly(ACode);
    if (digits.size() != 8)
        return {};
    return kTfKeyedCode + FormatPasswordHash(TfKeyedDigits(TfRecoveryKey(), digits), TFileEncryption::RandomBytes(PasswordHashSaltSize),
                                             RecoveryCodeHashIterations);
}

bool RecoveryCodeMatches(const QString& ACode, const QString& AStored)
{
    const QString stored = AStored.trimmed();
    const bool keyed = stored.startsWith(kTfKeyedCode) || stored.startsWith(kTfKeyedWrap);
    return RecoveryCodeMatches(ACode, AStored, keyed ? TfRecoveryKey() : QByteArray());
}

// The prefix, or the shape where there is none, decides how the digits are brought to the stored
// form. The last branch takes whatever is left as a password hash of the digits, so a new form has
// to be recognised before it. With an empty key both keyed forms fail.
bool RecoveryCodeMatches(const QString& ACode, const QString& AStored, const QByteArray& AKey)
{
    const QString digits = TotpDigitsOnly(ACode);
    const QString stored = AStored.trimmed();
    if (digits.size() != 8 || stored.isEmpty())
        return false;
    if (stored.startsWith(kTfKeyedCode))
        return !AKey.isEmpty() && VerifyPassword(TfKeyedDigits(AKey, digits), stored.mid(kTfKeyedCode.size()));
    if (stored.startsWith(kTfKeyedWrap)) {
        QString rest = stored.mid(kTfKeyedWrap.size());
        QString secret = digits;
        // Repeats the steps behind the stored key. For keyed:sha256:pbkdf2-sha256$100000$salt$key
        // the secret becomes the digest of the digits, that digest is derived with this salt and
        // 100000 iterations, and the HMAC of the result is compared with the stored key. Without
        // sha256: the digits themselves are derived.
        if (rest.startsWith(kTfWrappedDigest)) {
            rest = rest.mid(kTfWrappedDigest.size());
            secret = HashRecoveryCode(digits);
        }
        TPasswordHashParts parts;
        if (AKey.isEmpty() || !ParsePasswordHash(rest, parts))
            return false;
        return SameBytes(HmacSha256(AKey, DerivePasswordKey(secret, parts.Salt, parts.Iterations)), parts.Key);
    }
    if (stored.startsWith(kTfWrappedDigest))
        return VerifyPassword(HashRecoveryCode(digits), stored.mid(kTfWrappedDigest.size()));
    if (TfIsBareDigest(stored))
        return TotpSameText(stored.toLower(), HashRecoveryCode(digits));
    return VerifyPassword(digits, stored);
}

QString Sha256Hex(const QString& AText)
{
    return BytesToHex(Sha256(AText.toUtf8()));
}

QString TwoFactorSealSecret(const QString& ASecret)
{
    QByteArray plain = ASecret.toUtf8();
    const QByteArray sealed = TFileEncryption::Encrypt(plain);
    SecureWipe(plain);
    return QString::fromLatin1(sealed.toBase64());
}

QString TwoFactorOpenSecret(const QString& AStored)
{
    const QString stored = AStored.trimmed();
    if (stored.isEmpty())
        return QString();
    const QByteArray decoded = QByteArray::fromBase64(stored.toLatin1());
    // fromBase64 skips characters it does not know, so Base32 text decodes to some bytes as well
    // and a failed decoding cannot tell the two forms apart. The check on the decoded bytes does.
    if (!TFileEncryption::IsEncrypted(decoded))
        return stored; // a plain Base32 secret
    QByteArray plain = TFileEncryption::Decrypt(decoded);
    const QString secret = QString::fromUtf8(plain).trimmed();
    SecureWipe(plain);
    return secret;
}

QString TTwoFactorState::Text() const
{
    if (Enabled) {
        QString s = QStringLiteral("Włączone");
        if (EnabledAt != 0)
            s += QStringLiteral(" od ") + DateToText(EnabledAt);
        return s + Format(QStringLiteral(" - kody zapasowe: %d, zaufane komputery: %d"), RecoveryCodesLeft, TrustedCount);
    }
    if (Required)
        return QStringLiteral("Wymagane przez administratora - do włączenia przy następnym logowaniu");
    return QStringLiteral("Wyłączone");
}

QString TwoFactorCheckText(TTwoFactorCheck AResult)
{
    switch (AResult) {
    case tfcWrongCode:
        return QStringLiteral("Niepoprawny kod. Wpisz aktualny kod z aplikacji (zmienia się co 30 sekund) albo kod zapasowy.");
    case tfcLocked:
        return Format(QStringLiteral("Zbyt wiele błędnych kodów - logowanie dwuetapowe zablokowane na %d minut."), TwoFactorLockSeconds / 60);
    case tfcNotEnabled:
        return QStringLiteral("Logowanie dwuetapowe nie jest włączone dla tego konta.");
    case tfcOk:
        break;
    }
    return QString();
}

// The connection is borrowed, not owned: the class has no destructor to release it and its queries
// keep using the pointer, so it has to outlive this object.
TUserTwoFactor::TUserTwoFactor(TDbConnection* AConnection) : FConnection(AConnection)
{
    if (!AConnection)
        throw EArgumentException(QStringLiteral("Logowanie dwuetapowe wymaga połączenia z bazą danych."));
}

TDateTime TUserTwoFactor::NowLocal() const
{
    return FClock ? FClock() : Now();
}

bool TUserTwoFactor::SchemaExists()
{
    return TableExists(*FConnection, QStringLiteral("uzytkownik_totp")) && TableExists(*FConnection, QStringLiteral("uzytkownik_totp_kod"))
        && TableExists(*FConnection, QStringLiteral("uzytkownik_totp_zaufane"));
}

void TUserTwoFactor::InTransaction(const std::function<void()>& AWork)
{
    RunInTransaction(*FConnection, AWork);
}

bool TUserTwoFactor::HasRow(qint32 AUserId)
{
    return TfCount(*FConnection, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_totp WHERE id_uzytkownik = :id_uzytkownik"), AUserId) > 0;
}

// An UPDATE does nothing for a user without a row, so BeginSetup and SetRequired call this before
// theirs. The new row has the factor off, not required and with no failures.
void TUserTwoFactor::EnsureRow(qint32 AUserId)
{
    if (AUserId < 1)
        throw ETwoFactorError(QStringLiteral("Brak użytkownika dla logowania dwuetapowego."));
    if (HasRow(AUserId))
        return;
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO uzytkownik_totp (id_uzytkownik, wlaczone, wymagane, ostatni_krok, bledy, data_modyfikacji) "
                                            "VALUES (:id_uzytkownik, 0, 0, 0, 0, :teraz)"));
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    SetParamDateTime(q, QStringLiteral("teraz"), NowLocal());
    q.ExecSQL();
}

QString TUserTwoFactor::ReadColumn(qint32 AUserId, const QString& AColumn)
{
    // AColumn is one of this unit's constant column names, never outside text.
    TDbQuery q(*FConnection, QStringLiteral("SELECT %1 FROM uzytkownik_totp WHERE id_uzytkownik = :id_uzytkownik").arg(AColumn));
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.Open();
    return q.Eof() ? QString() : q.Fields(0).AsString().trimmed();
}

// A user without a row keeps the defaults and so counts as neither enabled nor required.
// LockedUntil is filled only while the lock still runs; a lock that has passed may stay in the
// table but reads as 0 here.
TTwoFactorState TUserTwoFactor::State(qint32 AUserId)
{
    const TDateTime now = NowLocal();
    TTwoFactorState s;
    s.UserId = AUserId;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT wlaczone, wymagane, data_wlaczenia, blokada_do FROM uzytkownik_totp "
                                                "WHERE id_uzytkownik = :id_uzytkownik"));
        SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
        q.Open();
        if (!q.Eof()) {
            s.Enabled = q.FieldByName(QStringLiteral("wlaczone")).AsInteger() != 0;
            s.Required = q.FieldByName(QStringLiteral("wymagane")).AsInteger() != 0;
            if (!q.FieldByName(QStringLiteral("data_wlaczenia")).IsNull())
                s.EnabledAt = q.FieldByName(QStringLiteral("data_wlaczenia")).AsDateTime();
            const TDbField& lock = q.FieldByName(QStringLiteral("blokada_do"));
            if (!lock.IsNull() && lock.AsDateTime() > now)
                s.LockedUntil = lock.AsDateTime();
        }
    }
    s.RecoveryCodesLeft = TfCount(*FConnection, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_totp_kod WHERE id_uzytkownik = :id_uzytkownik AND uzyty IS NULL"), AUserId);
    s.TrustedCount = TfCount(*FConnection, QStringLiteral("SELECT COUNT(*) FROM uzytkownik_totp_zaufane WHERE id_uzytkownik = :id_uzytkownik AND wazny_do > :teraz"),
                             AUserId, now);
    return s;
}

// The selector finds the row and the secret is checked against the digest that Trust stored. The
// row must also belong to the user signing in, so trust given to one user does nothing for
// another. At the exact moment of wazny_do the trust is over, in agreement with the count in State
// and the clean-up in Trust.
bool TUserTwoFactor::IsTrusted(qint32 AUserId, const QString& ASelector, const QString& ASecret)
{
    const QString selector = ASelector.trimmed();
    const QString secret = ASecret.trimmed();
    if (AUserId < 1 || selector.isEmpty() || secret.isEmpty())
        return false;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_uzytkownik, skrot_klucza, wazny_do FROM uzytkownik_totp_zaufane WHERE selektor = :selektor"));
    SetParamTextAsIs(q, QStringLiteral("selektor"), selector);
    q.Open();
    if (q.Eof() || q.FieldByName(QStringLiteral("id_uzytkownik")).AsInteger() != AUserId)
        return false;
    const QString stored = q.FieldByName(QStringLiteral("skrot_klucza")).AsString().trimmed().toLower();
    return TotpSameText(stored, Sha256Hex(secret)) && q.FieldByName(QStringLiteral("wazny_do")).AsDateTime() > NowLocal();
}

// Trust can only spare the code of a factor that is on. A user who is required but not enabled
// gets tfnSetup even on a trusted computer, and one who is neither gets tfnNone.
TTwoFactorNeed TUserTwoFactor::LoginNeed(qint32 AUserId, const QString& ASelector, const QString& ASecret)
{
    const TTwoFactorState s = State(AUserId);
    if (s.Enabled)
        return IsTrusted(AUserId, ASelector, ASecret) ? tfnNone : tfnCode;
    return s.Required ? tfnSetup : tfnNone;
}

// The new secret goes to sekret_nowy only. A factor that is already on keeps working with the old
// secret until ConfirmSetup accepts a code, so an abandoned set-up does not lock the user out. A
// second call replaces the waiting secret.
QString TUserTwoFactor::BeginSetup(qint32 AUserId)
{
    EnsureRow(AUserId);
    const QString secret = TotpNewSecret();
    TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik_totp SET sekret_nowy = :sekret_nowy, data_modyfikacji = :teraz WHERE id_uzytkownik = :id_uzytkownik"));
    SetParamMemoAsIs(q, QStringLiteral("sekret_nowy"), TwoFactorSealSecret(secret));
    SetParamDateTime(q, QStringLiteral("teraz"), NowLocal());
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.ExecSQL();
    return secret;
}

QString TUserTwoFactor::PendingSecret(qint32 AUserId)
{
    return TwoFactorOpenSecret(ReadColumn(AUserId, QStringLiteral("sekret_nowy")));
}

// Repeats are drawn again, so the list holds ten different codes. Two equal ones would be stored
// as two rows, and the same code could then be used twice.
QStringList TUserTwoFactor::GenerateRecoveryCodes()
{
    QStringList codes;
    QSet<QString> seen;
    while (codes.size() < TwoFactorRecoveryCodeCount) {
        const QString code = NewRecoveryCode();
        if (!seen.contains(code)) {
            seen.insert(code);
            codes.append(code);
        }
    }
    return codes;
}

// Deletes used and unused codes alike, so the previous list stops working as a whole. Both callers
// wrap this in InTransaction, since a failure between the delete and the last insert would
// otherwise leave an incomplete list.
void TUserTwoFactor::ReplaceRecoveryCodes(qint32 AUserId, const QStringList& ACodes)
{
    {
        TDbQuery del(*FConnection, QStringLiteral("DELETE FROM uzytkownik_totp_kod WHERE id_uzytkownik = :id_uzytkownik"));
        SetParamInt(del, QStringLiteral("id_uzytkownik"), AUserId);
        del.ExecSQL();
    }
    TDbQuery ins(*FConnection, QStringLiteral("INSERT INTO uzytkownik_totp_kod (id_uzytkownik, skrot_kodu) VALUES (:id_uzytkownik, :skrot_kodu)"));
    for (const QString& code : ACodes) {
        SetParamInt(ins, QStringLiteral("id_uzytkownik"), AUserId);
        SetParamTextAsIs(ins, QStringLiteral("skrot_kodu"), SealRecoveryCode(code));
        ins.ExecSQL();
    }
}

// Checks the code against the waiting secret, so the factor goes on only once the authenticator is
// shown to hold it. The plain codes reach ARecoveryCodes after the transaction; if that throws,
// the caller has an empty list and not codes that were never stored.
TTwoFactorCheck TUserTwoFactor::ConfirmSetup(qint32 AUserId, const QString& ACode, QStringList& ARecoveryCodes)
{
    ARecoveryCodes.clear();
    const QString pending = PendingSecret(AUserId);
    if (pending.isEmpty())
        return tfcNotEnabled;
    std::int64_t step = 0;
    if (!TotpVerify(pending, ACode, LocalToUtcDateTime(NowLocal()), 0, step))
        return tfcWrongCode; // not counted during set-up
    const QStringList codes = GenerateRecoveryCodes();
    InTransaction([&] {
        const TDateTime now = NowLocal();
        // The right-hand sides of an UPDATE see the row as it was, so sekret gets the waiting
        // secret although the same statement clears it. Storing the step makes the code that
        // confirmed the set-up count as used at the next Verify.
        TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik_totp SET sekret = sekret_nowy, sekret_nowy = NULL, wlaczone = 1, "
                                                "ostatni_krok = :krok, bledy = 0, blokada_do = NULL, data_wlaczenia = :teraz, "
                                                "data_modyfikacji = :teraz WHERE id_uzytkownik = :id_uzytkownik"));
        SetParamInt64(q, QStringLiteral("krok"), step);
        SetParamDateTime(q, QStringLiteral("teraz"), now);
        SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
        q.ExecSQL();
        ReplaceRecoveryCodes(AUserId, codes);
    });
    ARecoveryCodes = codes;
    return tfcOk;
}

qint64 TUserTwoFactor::FindRecoveryCode(qint32 AUserId, const QString& ADigits)
{
    // The derivations run before the check's write transaction, so a wrong code keeps no workstation waiting.
    struct TStoredCode {
        qint64 Id;
        QString Hash;
    };
    QList<TStoredCode> unused;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT id, skrot_kodu FROM uzytkownik_totp_kod WHERE id_uzytkownik = :id_uzytkownik "
                                                "AND uzyty IS NULL ORDER BY id"));
        SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
        for (q.Open(); !q.Eof(); q.Next())
            unused.append({q.Fields(0).AsInt64(), q.Fields(1).AsString().trimmed()});
    }
    if (unused.isEmpty())
        return 0;
    const QByteArray key = TfRecoveryKey();
    // Hashes of older versions are keyed now, whether or not this code matches: none stays searchable.
    QList<QPair<TStoredCode, QString>> keyed;
    for (TStoredCode& c : unused) {
        const QString wrapped = KeyRecoveryCodeHash(c.Hash, key);
        if (wrapped.isEmpty())
            continue;
        // The pair copies c before its hash is replaced, so it still holds the text read from the
        // table, which the UPDATE needs for its condition. c then carries the new form for the
        // matching below.
        keyed.append({c, wrapped});
        c.Hash = wrapped;
    }
    if (!keyed.isEmpty())
        InTransaction([&] {
            for (const auto& [before, after] : keyed) {
                // Another workstation may have keyed or used it meanwhile: only the text read is replaced.
                TDbQuery up(*FConnection, QStringLiteral("UPDATE uzytkownik_totp_kod SET skrot_kodu = :skrot_kodu WHERE id = :id "
                                                         "AND skrot_kodu = :dotad"));
                SetParamTextAsIs(up, QStringLiteral("skrot_kodu"), after);
                SetParamInt64(up, QStringLiteral("id"), before.Id);
                SetParamTextAsIs(up, QStringLiteral("dotad"), before.Hash);
                up.ExecSQL();
            }
        });
    qint64 found = 0;
    for (const TStoredCode& c : unused)
        if (found == 0 && RecoveryCodeMatches(ADigits, c.Hash, key))
            found = c.Id;
    return found;
}

// The id 0 of a code that was not found ends here as a failure. So does an id whose row has been
// used or deleted since the search, because the UPDATE then changes no row.
bool TUserTwoFactor::UseRecoveryCode(qint64 ACodeId)
{
    if (ACodeId <= 0)
        return false;
    // Of two uses of one code only the first finds it unused.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik_totp_kod SET uzyty = :teraz WHERE id = :id AND uzyty IS NULL"));
    SetParamDateTime(q, QStringLiteral("teraz"), NowLocal());
    SetParamInt64(q, QStringLiteral("id"), ACodeId);
    q.ExecSQL();
    return q.RowsAffected() > 0;
}

// With a limit of 5, the first four wrong codes store 1 to 4 and return false. The fifth stores 0
// and a lock 15 minutes ahead, so after the lock the user has five tries again. The count is read
// and written in separate statements, so this has to run inside the transaction of Verify.
bool TUserTwoFactor::RegisterFailure(qint32 AUserId)
{
    const int count = ReadColumn(AUserId, QStringLiteral("bledy")).toInt() + 1;
    const bool locked = count >= TwoFactorMaxFailures;
    TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik_totp SET bledy = :bledy, blokada_do = :blokada_do WHERE id_uzytkownik = :id_uzytkownik"));
    SetParamInt(q, QStringLiteral("bledy"), locked ? 0 : count);
    if (locked)
        SetParamDateTime(q, QStringLiteral("blokada_do"), NowLocal() + TwoFactorLockSeconds / kTfSecondsPerDay);
    else
        SetParamNull(q, QStringLiteral("blokada_do"), TFieldType::DateTime);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.ExecSQL();
    return locked;
}

// A step of 0 stands for a sign-in by recovery code. It leaves ostatni_krok alone, because writing
// 0 would let an authenticator code that was already used pass again.
void TUserTwoFactor::ResetFailures(qint32 AUserId, qint64 AStep)
{
    TDbQuery q(*FConnection, AStep > 0
                                 ? QStringLiteral("UPDATE uzytkownik_totp SET bledy = 0, blokada_do = NULL, ostatni_krok = :krok WHERE id_uzytkownik = :id_uzytkownik")
                                 : QStringLiteral("UPDATE uzytkownik_totp SET bledy = 0, blokada_do = NULL WHERE id_uzytkownik = :id_uzytkownik"));
    SetParamInt64(q, QStringLiteral("krok"), AStep);
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.ExecSQL();
}

TTwoFactorCheck TUserTwoFactor::Verify(qint32 AUserId, const QString& ACode)
{
    // The slow parts (opening the sealed secret, deriving recovery-code hashes) come first; then reading the
    // state, checking the code, counting a failure and recording the step are one write transaction
    // (BEGIN IMMEDIATE on SQLite): workstations checking at once take turns, so one code is spent once and
    // racing wrong codes can neither slip past the lock nor clear it.
    const QString digits = TotpDigitsOnly(ACode);
    const QString sealedBefore = ReadColumn(AUserId, QStringLiteral("sekret"));
    const QString secretBefore = TwoFactorOpenSecret(sealedBefore);
    const qint64 recoveryCode = digits.size() == 8 ? FindRecoveryCode(AUserId, digits) : 0;
    // Stays tfcNotEnabled through the early returns for a missing row, a factor that is off and an
    // empty secret.
    TTwoFactorCheck result = tfcNotEnabled;
    InTransaction([&] {
        QString sealed;
        bool enabled = false;
        qint64 lastStep = 0;
        TDateTime lockedUntil = 0;
        {
            TDbQuery q(*FConnection, QStringLiteral("SELECT sekret, wlaczone, ostatni_krok, blokada_do FROM uzytkownik_totp "
                                                    "WHERE id_uzytkownik = :id_uzytkownik"));
            SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
            q.Open();
            if (q.Eof())
                return;
            sealed = q.FieldByName(QStringLiteral("sekret")).AsString().trimmed();
            enabled = q.FieldByName(QStringLiteral("wlaczone")).AsInteger() != 0;
            lastStep = q.FieldByName(QStringLiteral("ostatni_krok")).AsInt64();
            if (!q.FieldByName(QStringLiteral("blokada_do")).IsNull())
                lockedUntil = q.FieldByName(QStringLiteral("blokada_do")).AsDateTime();
        }
        // Reuses the secret opened before the transaction unless the stored text has changed
        // since, for example by a set-up confirmed on another workstation.
        const QString secret = sealed == sealedBefore ? secretBefore : TwoFactorOpenSecret(sealed);
        if (!enabled || secret.isEmpty())
            return;
        const TDateTime now = NowLocal();
        // The lock is tested before the code, so even a right code is refused while it runs, and
        // wrong ones do not lengthen it.
        if (lockedUntil != 0 && now < lockedUntil) {
            result = tfcLocked;
            return;
        }
        bool ok = false;
        std::int64_t step = 0;
        if (digits.size() == TotpDigits)
            ok = TotpVerify(secret, digits, LocalToUtcDateTime(now), lastStep, step);
        else if (digits.size() == 8)
            ok = UseRecoveryCode(recoveryCode);
        if (!ok) {
            result = RegisterFailure(AUserId) ? tfcLocked : tfcWrongCode;
            return;
        }
        ResetFailures(AUserId, digits.size() == TotpDigits ? step : 0);
        result = tfcOk;
    });
    return result;
}

QStringList TUserTwoFactor::NewRecoveryCodes(qint32 AUserId)
{
    // Codes that open another user's account are his or an administrator's to make.
    RequireSessionSelfOrAdmin(AUserId, QStringLiteral("Kody zapasowe innego użytkownika może utworzyć tylko administrator."));
    if (!State(AUserId).Enabled)
        throw ETwoFactorError(QStringLiteral("Kody zapasowe są dostępne po włączeniu logowania dwuetapowego."));
    const QStringList codes = GenerateRecoveryCodes();
    InTransaction([&] { ReplaceRecoveryCodes(AUserId, codes); });
    return codes;
}

// wymagane is left out of the UPDATE, so a user for whom the factor is required gets tfnSetup at
// the next sign-in. The codes and trusted computers go in the same transaction, so none is left
// over for a later set-up.
void TUserTwoFactor::Disable(qint32 AUserId)
{
    RequireSessionSelfOrAdmin(AUserId, QStringLiteral("Logowanie dwuetapowe innego użytkownika może wyłączyć tylko administrator."));
    if (!HasRow(AUserId))
        return;
    InTransaction([&] {
        TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik_totp SET sekret = NULL, sekret_nowy = NULL, blokada_do = NULL, "
                                                "data_wlaczenia = NULL, wlaczone = 0, ostatni_krok = 0, bledy = 0, data_modyfikacji = :teraz "
                                                "WHERE id_uzytkownik = :id_uzytkownik"));
        SetParamDateTime(q, QStringLiteral("teraz"), NowLocal());
        SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
        q.ExecSQL();
        TDbQuery codes(*FConnection, QStringLiteral("DELETE FROM uzytkownik_totp_kod WHERE id_uzytkownik = :id_uzytkownik"));
        SetParamInt(codes, QStringLiteral("id_uzytkownik"), AUserId);
        codes.ExecSQL();
        ForgetTrusted(AUserId);
    });
}

void TUserTwoFactor::SetRequired(qint32 AUserId, bool ARequired)
{
    RequireSessionAdmin(QStringLiteral("Logowanie dwuetapowe może wymagać od użytkownika tylko administrator."));
    EnsureRow(AUserId);
    TDbQuery q(*FConnection, QStringLiteral("UPDATE uzytkownik_totp SET wymagane = :wymagane, data_modyfikacji = :teraz WHERE id_uzytkownik = :id_uzytkownik"));
    SetParamInt(q, QStringLiteral("wymagane"), ARequired ? 1 : 0);
    SetParamDateTime(q, QStringLiteral("teraz"), NowLocal());
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.ExecSQL();
}

// Hands the selector and the plain secret to the caller, who has to keep both for IsTrusted. The
// table gets only the digest of the secret, so it cannot be read back later.
void TUserTwoFactor::Trust(qint32 AUserId, const QString& AStation, QString& ASelector, QString& ASecret, TDateTime& AValidTo)
{
    ASelector = RandomHex(16);
    ASecret = RandomHex(32);
    const TDateTime now = NowLocal();
    // A whole number added to a TDateTime is days: 1 March 10:00 gives 31 March 10:00.
    AValidTo = now + TwoFactorTrustDays;
    {
        TDbQuery q(*FConnection, QStringLiteral("DELETE FROM uzytkownik_totp_zaufane WHERE id_uzytkownik = :id_uzytkownik AND wazny_do <= :teraz"));
        SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
        SetParamDateTime(q, QStringLiteral("teraz"), now);
        q.ExecSQL();
    }
    TDbQuery q(*FConnection, QStringLiteral("INSERT INTO uzytkownik_totp_zaufane (id_uzytkownik, selektor, skrot_klucza, stanowisko, utworzono, wazny_do) "
                                            "VALUES (:id_uzytkownik, :selektor, :skrot_klucza, :stanowisko, :utworzono, :wazny_do)"));
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    SetParamTextAsIs(q, QStringLiteral("selektor"), ASelector);
    SetParamTextAsIs(q, QStringLiteral("skrot_klucza"), Sha256Hex(ASecret));
    SetParamTextAsIs(q, QStringLiteral("stanowisko"), AStation.trimmed().left(100));
    SetParamDateTime(q, QStringLiteral("utworzono"), now);
    SetParamDateTime(q, QStringLiteral("wazny_do"), AValidTo);
    q.ExecSQL();
}

void TUserTwoFactor::DeleteTrusted(const QString& ASelector)
{
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM uzytkownik_totp_zaufane WHERE selektor = :selektor"));
    SetParamTextAsIs(q, QStringLiteral("selektor"), ASelector.trimmed());
    q.ExecSQL();
}

void TUserTwoFactor::ForgetTrusted(qint32 AUserId)
{
    TDbQuery q(*FConnection, QStringLiteral("DELETE FROM uzytkownik_totp_zaufane WHERE id_uzytkownik = :id_uzytkownik"));
    SetParamInt(q, QStringLiteral("id_uzytkownik"), AUserId);
    q.ExecSQL();
}
