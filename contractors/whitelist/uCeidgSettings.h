#pragma once
// The CEIDG API token in the program parameters ("ceidg_token") and the GUS REGON user key
// ("gus_klucz_uzytkownika"): sealed with the installation key (TFileEncryption) and kept as Base64. Neither
// goes to the log or into a message. Saving either is an administrator's.

#include "platform/data/DbConnection.h"

#include <QString>
#include <functional>
#include <memory>

class TProgramParameters;

inline constexpr int CeidgTokenMaxLength = 2000;
inline constexpr int GusUserKeyMaxLength = 200;
inline const QString RegistrySettingsAdminMessage = QStringLiteral("Klucze i ustawienia rejestrów publicznych zmienia administrator programu.");

QString EncryptCeidgToken(const QString& AToken);         // empty gives empty
QString DecryptCeidgToken(const QString& AStored);        // raises EProgramParameterError
// The token, or empty text without parameters, without a stored token or when it cannot be read (then
// AError holds why; else it is empty). Other errors of the parameter store pass on.
QString LoadCeidgToken(TProgramParameters* AParameters, QString& AError);
QString ReadCeidgToken(TProgramParameters* AParameters);
// A trimmed non-empty token is stored sealed; an empty one removes the stored token.
void SaveCeidgToken(TProgramParameters* AParameters, const QString& AToken);

// The registry service's second source of the token: at each call the stored text is read through a new
// connection of AConnect (callable from any thread); empty text when anything fails. The same stored text
// is not opened twice (each opening costs a key derivation).
std::function<QString()> CeidgTokenFromParameters(std::function<std::unique_ptr<TDbConnection>()> AConnect);

// The GUS REGON user key, stored the same way; the registry service asks the environment variable first.
QString LoadGusUserKey(TProgramParameters* AParameters, QString& AError);
void SaveGusUserKey(TProgramParameters* AParameters, const QString& AKey);
std::function<QString()> GusUserKeyFromParameters(std::function<std::unique_ptr<TDbConnection>()> AConnect);
