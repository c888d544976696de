/*
 * Parses a JSON body into an object and reads its fields as plain text, so callers need not care
 * whether a value came as a string, number or boolean.
 */
#include "contractors/registries/uRegistryJson.h"

#include <QJsonDocument>

QString RegistryJsonText(const QJsonObject& AObject, const QString& AName)
{
    return RegistryJsonValueText(AObject.value(AName));
}

QString RegistryJsonValueText(const QJsonValue& AValue)
{
    switch (AValue.type()) {
    case QJsonValue::String:
        return AValue.toString().trimmed();
    case QJsonValue::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Integers as written (identifiers may be numbers); others in the shortest form that reads back.
        const double d = AValue.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)) && qAbs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    // Null, arrays, objects and the Undefined value that a missing name yields all become empty
    // text, so callers can't tell them apart.
    default:
        return {};
    }
}

// AObject is cleared before the check, so a false result leaves no old fields behind. Valid JSON
// with an array at the top is refused too.
bool RegistryJsonObject(const QString& ABody, QJsonObject& AObject)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(ABody.toUtf8(), &error);
    AObject = QJsonObject();
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    AObject = document.object();
    return true;
}
