#include "contractors/whitelist/uCeidgSettings.h"

#include "db/uFileEncryption.h"
#include "db/uProgramParameters.h"
#include "platform/rtl/Format.h"

#include <mutex>

namespace {

const QString kCeidgTokenParam = QStringLiteral("ceidg_token");

QString CeidgTokenUnreadable(const QString& AReason)
{
    return QStringLiteral("Nie można odczytać zapisanego tokenu CEIDG (dane uszkodzone lub zapisane innym programem) - wpisz "
                          "token ponownie w „Parametrach programu”. ")
           + AReason;
}

} // namespace

QString EncryptCeidgToken(const QString& AToken)
{
    if (AToken.isEmpty())
        return QString();
    return QString::fromLatin1(TFileEncryption::Encrypt(AToken.toUtf8()).toBase64());
}

QString DecryptCeidgToken(const QString& AStored)
{
    const QString stored = AStored.trimmed();
    if (stored.isEmpty())
        return QString();
    const QByteArray::FromBase64Result sealed =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!sealed || sealed.decoded.isEmpty())
        throw EProgramParameterError(CeidgTokenUnreadable(QStringLiteral("Zapis nie jest poprawnym tekstem Base64.")));
    try {
        return QString::fromUtf8(TFileEncryption::Decrypt(sealed.decoded));
    } catch (const Exception& e) {
        throw EProgramParameterError(CeidgTokenUnreadable(e.Message()));
    }
}

QString LoadCeidgToken(TProgramParameters* AParameters, QString& AError)
{
    AError.clear();
    if (!AParameters)
        return QString();
    const QString stored = AParameters->GetString(kCeidgTokenParam);
    if (stored.trimmed().isEmpty())
        return QString();
    try {
        return DecryptCeidgToken(stored);
    } catch (const EProgramParameterError& e) {
        AError = e.Message();
    }
    return QString();
}

QString ReadCeidgToken(TProgramParameters* AParameters)
{
    QString error;
    return LoadCeidgToken(AParameters, error);
}

void SaveCeidgToken(TProgramParameters* AParameters, const QString& AToken)
{
    if (!AParameters)
        throw EProgramParameterError(QStringLiteral("Parametry programu: brak połączenia z bazą danych."));
    const QString token = AToken.trimmed();
    if (token.size() > CeidgTokenMaxLength)
        throw EProgramParameterError(Format(QStringLiteral("Token CEIDG może mieć najwyżej %d znaków."), CeidgTokenMaxLength));
    if (!token.isEmpty())
        AParameters->SetString(kCeidgTokenParam, EncryptCeidgToken(token));
    else if (AParameters->Exists(kCeidgTokenParam))
        AParameters->Delete(kCeidgTokenParam);
}

std::function<QString()> CeidgTokenFromParameters(std::function<std::unique_ptr<TDbConnection>()> AConnect)
{
    struct TOpened {
        std::mutex Lock;
        QString Stored;
        QString Token;
    };
    auto opened = std::make_shared<TOpened>();
    return [AConnect = std::move(AConnect), opened]() -> QString {
        try {
            const std::unique_ptr<TDbConnection> connection = AConnect ? AConnect() : nullptr;
            if (!connection)
                return QString();
            TProgramParameters parameters(connection.get());
            const QString stored = parameters.GetString(kCeidgTokenParam).trimmed();
            {
                std::lock_guard<std::mutex> guard(opened->Lock);
                if (!stored.isEmpty() && stored == opened->Stored)
                    return opened->Token;
            }
            const QString token = ReadCeidgToken(&parameters);
            std::lock_guard<std::mutex> guard(opened->Lock);
            opened->Stored = stored;
            opened->Token = token;
            return token;
        } catch (const std::exception&) {
            // No token is the answer when the database cannot be read; the service then names what is missing.
            return QString();
        }
    };
}
