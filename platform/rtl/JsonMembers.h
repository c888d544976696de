#pragma once
// The members of a JSON object in the order of its text, each with its value's text as it stands there:
// QJsonObject sorts its keys and keeps only the last of two equal ones, while stored texts keep their
// order. The text must already be known to be well-formed; one that is not an object gives nothing.

#include <QJsonValue>
#include <QString>
#include <utility>
#include <vector>

std::vector<std::pair<QString, QString>> JsonMembersInOrder(const QString& AObjectText);
// One value's text, as JsonMembersInOrder gives it, parsed.
QJsonValue JsonValueOfText(const QString& AValueText);
