/*
 * Puts values into a query's named parameters and decides, per kind of value, between the value
 * itself and a typed NULL. Several functions only reshape their argument and pass it to a basic
 * setter such as SetParamText, SetParamInt or SetParamFloat, so a change there reaches them too.
 * No state is kept: the parameter is looked up by name on each call, and the query is left as it
 * was when the lookup gives nothing.
 */
#include "db/uDbParams.h"

void SetParamText(TDbQuery& AQuery, const QString& AName, const QString& AValue, bool AMemo)
{
    TDbParam* p = AQuery.FindParam(AName);
    if (!p)
        return;
    // The NULL carries the same kind of type as the value would, memo or string, because an empty
    // value has nothing to take a type from.
    const TFieldType type = AMemo ? TFieldType::WideMemo : TFieldType::WideString;
    if (AValue.isEmpty())
        p->SetNull(type);
    else if (AMemo)
        p->SetAsMemo(AValue);
    else
        p->SetAsString(AValue);
}

void SetParamMemo(TDbQuery& AQuery, const QString& AName, const QString& AValue)
{
    SetParamText(AQuery, AName, AValue, true);
}

void SetParamNonBlankText(TDbQuery& AQuery, const QString& AName, const QString& AValue, bool AMemo)
{
    // Blanks alone count as no text and become NULL, but other text keeps its outer blanks: "  "
    // gives NULL, " a " is stored as " a ".
    SetParamText(AQuery, AName, AValue.trimmed().isEmpty() ? QString() : AValue, AMemo);
}

void SetParamTrimmedText(TDbQuery& AQuery, const QString& AName, const QString& AValue, int AMaxLength)
{
    QString v = AValue.trimmed();
    // The cut comes after trimming, so outer blanks do not use up the limit: "  abcd " with a
    // limit of 3 gives "abc". A limit of 0 or less means no cut.
    if (AMaxLength > 0 && v.size() > AMaxLength)
        v.truncate(AMaxLength);
    SetParamText(AQuery, AName, v, false);
}

void SetParamTextAsIs(TDbQuery& AQuery, const QString& AName, const QString& AValue, bool AMemo)
{
    TDbParam* p = AQuery.FindParam(AName);
    if (!p)
        return;
    // An empty text stays an empty text, not NULL.
    const QString v = AValue.isNull() ? QStringLiteral("") : AValue;
    if (AMemo)
        p->SetAsMemo(v);
    else
        p->SetAsString(v);
}

void SetParamMemoAsIs(TDbQuery& AQuery, const QString& AName, const QString& AValue)
{
    SetParamTextAsIs(AQuery, AName, AValue, true);
}

void SetParamInt(TDbQuery& AQuery, const QString& AName, qint32 AValue, bool ANullIfZero)
{
    TDbParam* p = AQuery.FindParam(AName);
    if (!p)
        return;
    // Zero becomes NULL only on request; by default 0 is stored as a number.
    if (ANullIfZero && AValue == 0)
        p->SetNull(TFieldType::Integer);
    else
        p->SetAsInteger(AValue);
}

void SetParamIntOrNull(TDbQuery& AQuery, const QString& AName, qint32 AValue)
{
    SetParamInt(AQuery, AName, AValue, true);
}

void SetParamSmallInt(TDbQuery& AQuery, const QString& AName, qint16 AValue)
{
    if (TDbParam* p = AQuery.FindParam(AName))
        p->SetAsSmallInt(AValue);
}

void SetParamInt64(TDbQuery& AQuery, const QString& AName, qint64 AValue)
{
    if (TDbParam* p = AQuery.FindParam(AName))
        p->SetAsInt64(AValue);
}

void SetParamBool(TDbQuery& AQuery, const QString& AName, bool AValue)
{
    // Stored as integer 1 or 0. Passing false for ANullIfZero keeps a false value from turning
    // into NULL.
    SetParamInt(AQuery, AName, AValue ? 1 : 0, false);
}

void SetParamFloat(TDbQuery& AQuery, const QString& AName, double AValue, bool ANullIfZero)
{
    TDbParam* p = AQuery.FindParam(AName);
    if (!p)
        return;
    if (ANullIfZero && AValue == 0.0)
        p->SetNull(TFieldType::Float);
    else
        p->SetAsFloat(AValue);
}

void SetParamCurrency(TDbQuery& AQuery, const QString& AName, Currency AValue, bool ANullIfZero)
{
    TDbParam* p = AQuery.FindParam(AName);
    if (!p)
        return;
    if (ANullIfZero && AValue.IsZero())
        p->SetNull(TFieldType::Bcd);
    else
        p->SetAsCurrency(AValue);
}

void SetParamCurrencyAsFloat(TDbQuery& AQuery, const QString& AName, Currency AValue, bool ANullIfZero)
{
    // Raw() counts ten-thousandths, so a raw 12345 is sent as 1.2345. The zero test is made on the
    // exact Currency before the division.
    SetParamFloat(AQuery, AName, static_cast<double>(AValue.Raw()) / 10000.0, ANullIfZero && AValue.IsZero());
}

void SetParamDate(TDbQuery& AQuery, const QString& AName, TDateTime AValue)
{
    TDbParam* p = AQuery.FindParam(AName);
    if (!p)
        return;
    // A zero date means no date here; SetParamDateTime stores the same value as it stands.
    if (AValue == 0)
        p->SetNull(TFieldType::DateTime);
    else
        p->SetAsDateTime(AValue);
}

void SetParamDateTime(TDbQuery& AQuery, const QString& AName, TDateTime AValue)
{
    if (TDbParam* p = AQuery.FindParam(AName))
        p->SetAsDateTime(AValue);
}

void SetParamValue(TDbQuery& AQuery, const QString& AName, const QVariant& AValue)
{
    if (TDbParam* p = AQuery.FindParam(AName))
        p->SetValue(AValue); // an empty or null variant stores NULL
}

void SetParamNull(TDbQuery& AQuery, const QString& AName, TFieldType ADataType)
{
    if (TDbParam* p = AQuery.FindParam(AName))
        p->SetNull(ADataType);
}
