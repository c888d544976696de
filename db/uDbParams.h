#pragma once
// Typed setters of named query parameters. Each decides whether an empty text, a zero number or a zero
// date goes to the database as a typed NULL; a parameter the query does not have is skipped silently.

#include "platform/data/DbQuery.h"

#include <QString>
#include <QVariant>

void SetParamText(TDbQuery& AQuery, const QString& AName, const QString& AValue, bool AMemo = false);
void SetParamMemo(TDbQuery& AQuery, const QString& AName, const QString& AValue);
void SetParamNonBlankText(TDbQuery& AQuery, const QString& AName, const QString& AValue, bool AMemo = false);
void SetParamTrimmedText(TDbQuery& AQuery, const QString& AName, const QString& AValue, int AMaxLength = 0);
void SetParamTextAsIs(TDbQuery& AQuery, const QString& AName, const QString& AValue, bool AMemo = false);
void SetParamMemoAsIs(TDbQuery& AQuery, const QString& AName, const QString& AValue);
void SetParamInt(TDbQuery& AQuery, const QString& AName, qint32 AValue, bool ANullIfZero = false);
void SetParamIntOrNull(TDbQuery& AQuery, const QString& AName, qint32 AValue);
void SetParamSmallInt(TDbQuery& AQuery, const QString& AName, qint16 AValue);
void SetParamInt64(TDbQuery& AQuery, const QString& AName, qint64 AValue);
void SetParamBool(TDbQuery& AQuery, const QString& AName, bool AValue);
void SetParamFloat(TDbQuery& AQuery, const QString& AName, double AValue, bool ANullIfZero = false);
void SetParamCurrency(TDbQuery& AQuery, const QString& AName, Currency AValue, bool ANullIfZero = false);
void SetParamCurrencyAsFloat(TDbQuery& AQuery, const QString& AName, Currency AValue, bool ANullIfZero = false);
void SetParamDate(TDbQuery& AQuery, const QString& AName, TDateTime AValue);
void SetParamDateTime(TDbQuery& AQuery, const QString& AName, TDateTime AValue);
void SetParamValue(TDbQuery& AQuery, const QString& AName, const QVariant& AValue);
void SetParamNull(TDbQuery& AQuery, const QString& AName, TFieldType ADataType);
