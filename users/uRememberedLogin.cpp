#include "users/uRememberedLogin.h"
#include "platform/crypto/Crypto.h"
#include "platform/data/DbConnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// Fixed head of the entropy; the same in every build (35 characters, ending with "|").
constexpr char kRememberedEntropyHead[] = "QEV Software|Verbil|Zapamietane-v1|";
static_assert(sizeof(kRememberedEntropyHead) - 1 == 35);

} // namespace

QString ProtectedJsonString(const QString& AText)
{
    QString out = QStringLiteral("\"");
    for (QChar c : AText) {
        const char16_t u = c.unicode();
        if (u == u'"')
            out += QStringLiteral("\\\"");
        else if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 32 || u > 127)
            out += QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

QString ProtectedValueName(const QString& AText)
{
    return BytesToHex(Sha256(AText.toUtf8())).left(32);
}

QString ProtectedScopeText(const QString& AScope)
{
    return QLocale().toLower(AScope.trimmed());
}

TRememberedLoginStore TRememberedLoginStore::Make(const QString& AProgram, const QString& AScope, const QString& ARegistryKey)
{
    QString key = ARegistryKey;
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    key += QLatin1Char('\\') + AProgram.trimmed();
    const QString scope = ProtectedScopeText(AScope);
    const QString entropy = QLatin1String(kRememberedEntropyHead) + QLocale().toLower(key) + QLatin1Char('|') + scope;
    TRememberedLoginStore store;
    store.FValue = TProtectedRegistryValue::Make(key, ProtectedValueName(scope), entropy.toUtf8());
    return store;
}

QString TRememberedLoginStore::ScopeOf(const TDbConnection* AConnection)
{
    if (!AConnection)
        return QString();
    const QString scope = AConnection->ProviderName().trimmed() + QLatin1Char('|') + AConnection->Server().trimmed()
        + QLatin1Char('|') + AConnection->Database().trimmed();
    return QLocale().toLower(scope);
}

bool TRememberedLoginStore::Load(TRememberedLogin& ALogin) const
{
    ALogin = TRememberedLogin();
    QString text;
    if (!FValue.LoadText(text))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (doc.isObject() && doc.object().value(QStringLiteral("v")).toDouble(0) == 1) {
        const QJsonObject o = doc.object();
        ALogin.Selector = o.value(QStringLiteral("selector")).toString();
        ALogin.Secret = o.value(QStringLiteral("secret")).toString();
        ALogin.UserId = o.value(QStringLiteral("userId")).toInt(0);
        ALogin.Login = o.value(QStringLiteral("login")).toString();
        ALogin.DisplayName = o.value(QStringLiteral("name")).toString();
        if (!ALogin.IsEmpty())
            return true;
    }
    ALogin = TRememberedLogin();
    Clear();
    return false;
}

void TRememberedLoginStore::Save(const TRememberedLogin& ALogin) const
{
    if (ALogin.IsEmpty())
        throw ERememberedLogin(QStringLiteral("Brak klucza zapamiętanego logowania."));
    const QString json = QStringLiteral("{\"v\":1,\"selector\":%1,\"secret\":%2,\"userId\":%3,\"login\":%4,\"name\":%5}")
                             .arg(ProtectedJsonString(ALogin.Selector), ProtectedJsonString(ALogin.Secret),
                                  QString::number(ALogin.UserId), ProtectedJsonString(ALogin.Login),
                                  ProtectedJsonString(ALogin.DisplayName));
    FValue.SaveText(json);
}

void TRememberedLoginStore::Clear() const
{
    FValue.Clear();
}
