/*
 * Stores two registry secrets as sealed Base64 text in the program parameters and gives them back
 * as plain text. Both go through the same three helpers for loading, saving and repeated reading;
 * the public functions only supply the parameter name, the length limit and the messages. Saving
 * trims, checks and seals the value before it is written; loading reverses this and turns
 * unreadable text into an error message. The readers returned for the registry service open a
 * connection at each call and remember the last text they opened.
 */
#include "contractors/whitelist/uCeidgSettings.h"

#include "db/uFileEncryption.h"
#include "db/uProgramParameters.h"
#include "db/uSessionUser.h"
#include "platform/rtl/Format.h"

#include <mutex>

namespace {

// Stored values are found by these names, so a changed name would leave an already saved secret
// unread.
const QString kCeidgTokenParam = QStringLiteral("ceidg_token");
const QString kGusUserKeyParam = QStringLiteral("gus_klucz_uzytkownika");

// Has the same signature as GusUserKeyUnreadable, so that the shared helpers can take either as a
// function pointer.
QString CeidgTokenUnreadable(const QString& AReason)
{
    return QStringLiteral("Nie można odczytać zapisanego tokenu CEIDG (dane uszkodzone lub zapisane innym programem) - wpisz "
                          "token ponownie w „Parametrach programu”. ")
           + AReason;
}

QString GusUserKeyUnreadable(const QString& AReason)
{
    return QStringLiteral("Nie można odczytać zapisanego klucza użytkownika REGON (dane uszkodzone lub zapisane innym programem) - "
                          "wpisz klucz ponownie w „Parametrach programu” (strona „Rejestry”). ")
           + AReason;
}

// Blank text gives an empty result; bad Base64 and a failed decryption both end as
// EProgramParameterError, worded by AUnreadable.
QString RegistrySecretDecrypt(const QString& AStored, QString (*AUnreadable)(const QString&))
{
    const QString stored = AStored.trimmed();
    if (stored.isEmpty())
        return QString();
    // Without AbortOnBase64DecodingErrors Qt skips invalid characters, and damaged text would go
    // on to decryption as different bytes.
    const QByteArray::FromBase64Result sealed =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!sealed || sealed.decoded.isEmpty())
        throw EProgramParameterError(AUnreadable(QStringLiteral("Zapis nie jest poprawnym tekstem Base64.")));
    try {
        return QString::fromUtf8(TFileEncryption::Decrypt(sealed.decoded));
    } catch (const Exception& e) {
        // The type is changed because RegistrySecretLoad catches only EProgramParameterError here.
        throw EProgramParameterError(AUnreadable(e.Message()));
    }
}

QString RegistrySecretLoad(TProgramParameters* AParameters, const QString& AName, QString (*AUnreadable)(const QString&),
                           QString& AError)
{
    AError.clear();
    if (!AParameters)
        return QString();
    // Read outside the try block, so an error of the parameter store reaches the caller and is not
    // reported as an unreadable secret.
    const QString stored = AParameters->GetString(AName);
    if (stored.trimmed().isEmpty())
        return QString();
    try {
        return RegistrySecretDecrypt(stored, AUnreadable);
    } catch (const EProgramParameterError& e) {
        AError = e.Message();
    }
    return QString();
}

void RegistrySecretSave(TProgramParameters* AParameters, const QString& AName, const QString& AValue, int AMaxLength,
                        const QString& ATooLong)
{
    if (!AParameters)
        throw EProgramParameterError(QStringLiteral("Parametry programu: brak połączenia z bazą danych."));
    // The limit applies to the trimmed plain text, not to the longer sealed form: with a limit of
    // 2000, 2003 characters of which three are trailing spaces pass, while 2001 without spaces are
    // refused.
    const QString value = AValue.trimmed();
    if (value.size() > AMaxLength)
        throw EProgramParameterError(Format(ATooLong, AMaxLength));
    // Stands before both branches, so removing a secret needs the administrator just as storing
    // one does.
    RequireSessionAdmin(RegistrySettingsAdminMessage);
    if (!value.isEmpty())
        AParameters->SetString(AName, EncryptCeidgToken(value));
    else if (AParameters->Exists(AName))
        AParameters->Delete(AName);
}

// At each call the stored text is read through a new connection; the same text is not opened twice.
std::function<QString()> RegistrySecretReader(std::function<std::unique_ptr<TDbConnection>()> AConnect, const QString& AName,
                                              QString (*AUnreadable)(const QString&))
{
    // Held by shared pointer because std::function must be copyable and a mutex is not; copies of
    // one reader therefore share one remembered value.
    struct TOpened {
        std::mutex Lock;
        QString Stored;
        QString Value;
    };
    auto opened = std::make_shared<TOpened>();
    return [AConnect = std::move(AConnect), opened, AName, AUnreadable]() -> QString {
        try {
            const std::unique_ptr<TDbConnection> connection = AConnect ? AConnect() : nullptr;
            if (!connection)
                return QString();
            TProgramParameters parameters(connection.get());
            const QString stored = parameters.GetString(AName).trimmed();
            {
                // The lock is not held during decryption, so two threads that meet a new text
                // together may both open it.
                std::lock_guard<std::mutex> guard(opened->Lock);
                if (!stored.isEmpty() && stored == opened->Stored)
                    return opened->Value;
            }
            QString error;
            // A failed opening gives an empty value, which is remembered as well: the same
            // unreadable text is not tried again until the stored text changes. The error text is
            // dropped here.
            const QString value = RegistrySecretLoad(&parameters, AName, AUnreadable, error);
            std::lock_guard<std::mutex> guard(opened->Lock);
            opened->Stored = stored;
            opened->Value = value;
            return value;
        } catch (const std::exception&) {
            // Nothing is the answer when the database cannot be read; the service then names what is missing.
            return QString();
        }
    };
}

} // namespace

QString EncryptCeidgToken(const QString& AToken)
{
    if (AToken.isEmpty())
        return QString();
    // Base64 is plain ASCII, so Latin-1 loses nothing; the token itself goes through UTF-8, which
    // RegistrySecretDecrypt expects.
    return QString::fromLatin1(TFileEncryption::Encrypt(AToken.toUtf8()).toBase64());
}

QString DecryptCeidgToken(const QString& AStored) { return RegistrySecretDecrypt(AStored, CeidgTokenUnreadable); }

QString LoadCeidgToken(TProgramParameters* AParameters, QString& AError)
{
    return RegistrySecretLoad(AParameters, kCeidgTokenParam, CeidgTokenUnreadable, AError);
}

// Drops the error text, so the caller cannot tell a missing token from an unreadable one;
// LoadCeidgToken keeps them apart.
QString ReadCeidgToken(TProgramParameters* AParameters)
{
    QString error;
    return LoadCeidgToken(AParameters, error);
}

void SaveCeidgToken(TProgramParameters* AParameters, const QString& AToken)
{
    RegistrySecretSave(AParameters, kCeidgTokenParam, AToken, CeidgTokenMaxLength, QStringLiteral("Token CEIDG może mieć najwyżej %d znaków."));
}

std::function<QString()> CeidgTokenFromParameters(std::function<std::unique_ptr<TDbConnection>()> AConnect)
{
    return RegistrySecretReader(std::move(AConnect), kCeidgTokenParam, CeidgTokenUnreadable);
}

QString LoadGusUserKey(TProgramParameters* AParameters, QString& AError)
{
    return RegistrySecretLoad(AParameters, kGusUserKeyParam, GusUserKeyUnreadable, AError);
}

void SaveGusUserKey(TProgramParameters* AParameters, const QString& AKey)
{
    RegistrySecretSave(AParameters, kGusUserKeyParam, AKey, GusUserKeyMaxLength,
                       QStringLiteral("Klucz użytkownika REGON może mieć najwyżej %d znaków."));
}

// Each call makes a reader with its own remembered value, separate from the token's.
std::function<QString()> GusUserKeyFromParameters(std::function<std::unique_ptr<TDbConnection>()> AConnect)
{
    return RegistrySecretReader(std::move(AConnect), kGusUserKeyParam, GusUserKeyUnreadable);
}
