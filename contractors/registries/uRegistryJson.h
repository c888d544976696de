#pragma once
// JSON reading shared by the REST registry clients.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The member's text, trimmed: a string's content, a number's or a Boolean's literal; empty when the member is
// missing or null, and for an object or an array.
QString RegistryJsonText(const QJsonObject& AObject, const QString& AName);
QString RegistryJsonValueText(const QJsonValue& AValue);
// The body as a JSON object; false (and an empty object) when it is not one.
bool RegistryJsonObject(const QString& ABody, QJsonObject& AObject);
