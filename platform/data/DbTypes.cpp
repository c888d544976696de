/*
 * Holds named parameters as variants with a field type beside each, and converts amounts to
 * doubles and to a column's scale. TDbParams keeps the parameters in a vector in the order given
 * and finds them through a hash from name to index, which Assign builds anew together with the
 * vector. The typed setters fix both type and value, while SetValue derives the type from the
 * variant only if none is known yet.
 */
#include "platform/data/DbTypes.h"

#include <QStringList>
#include <charconv>
#include <cstdlib>
#include <cstring>

void TDbParam::Set(TFieldType AType, const QVariant& AValue)
{
    FDataType = AType;
    FValue = AValue;
    FAssigned = true;
}

// The write in place needs the variant to hold exactly T; data() detaches a shared variant first,
// so copies of the old value taken earlier keep it. After a NULL or a value of another type a new
// variant is made.
template <typename T>
void TDbParam::SetPlain(TFieldType AType, const T& AValue)
{
    FDataType = AType;
    FAssigned = true;
    // A parameter set again and again in a loop keeps its variant and only takes the new value.
    if (FValue.metaType() == QMetaType::fromType<T>() && !FValue.isNull())
        *static_cast<T*>(FValue.data()) = AValue;
    else
        FValue = QVariant::fromValue(AValue);
}

// A type once known is kept: after SetAsInteger, a text given here is stored under Integer. An
// invalid variant (NULL) tells nothing about the type and leaves it Unknown.
void TDbParam::SetValue(const QVariant& AValue)
{
    if (FDataType == TFieldType::Unknown && AValue.isValid()) {
        switch (AValue.typeId()) {
        case QMetaType::QString: FDataType = TFieldType::WideString; break;
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Int: FDataType = TFieldType::Integer; break;
        // Unsigned 32-bit values go up to 4294967295, beyond Integer, so they count as LargeInt.
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: FDataType = TFieldType::LargeInt; break;
        case QMetaType::Bool: FDataType = TFieldType::Boolean; break;
        case QMetaType::Float:
        case QMetaType::Double: FDataType = TFieldType::Float; break;
        case QMetaType::QDate:
        case QMetaType::QDateTime: FDataType = TFieldType::DateTime; break;
        case QMetaType::QByteArray: FDataType = TFieldType::Blob; break;
        // These two types get their metatype ids at run time, so they cannot be case labels. Any
        // other type stays Unknown.
        default:
            if (AValue.metaType() == QMetaType::fromType<Currency>())
                FDataType = TFieldType::Currency;
            else if (AValue.metaType() == QMetaType::fromType<TDbDateTimeValue>())
                FDataType = TFieldType::DateTime;
            break;
        }
    }
    FValue = AValue;
    FAssigned = true;
}

void TDbParam::SetNull(TFieldType AType)
{
    Set(AType, QVariant());
}

void TDbParam::Clear()
{
    FValue = QVariant();
    FAssigned = false;
}

void TDbParam::SetAsString(const QString& AValue) { Set(TFieldType::WideString, AValue); }
void TDbParam::SetAsMemo(const QString& AValue) { Set(TFieldType::WideMemo, AValue); }
void TDbParam::SetAsSmallInt(qint16 AValue) { Set(TFieldType::SmallInt, static_cast<int>(AValue)); }
void TDbParam::SetAsInteger(qint32 AValue) { SetPlain(TFieldType::Integer, AValue); }
void TDbParam::SetAsInt64(qint64 AValue) { SetPlain(TFieldType::LargeInt, AValue); }
void TDbParam::SetAsBoolean(bool AValue) { Set(TFieldType::Boolean, AValue); }
void TDbParam::SetAsFloat(double AValue) { SetPlain(TFieldType::Float, AValue); }
void TDbParam::SetAsCurrency(Currency AValue) { SetPlain(TFieldType::Currency, AValue); }
// The wrapper keeps a date apart from a plain number: AsString tests for it to write date text.
void TDbParam::SetAsDateTime(TDateTime AValue) { Set(TFieldType::DateTime, QVariant::fromValue(TDbDateTimeValue{AValue})); }
void TDbParam::SetAsBlob(const QByteArray& AValue) { Set(TFieldType::Blob, AValue); }

QString TDbParam::AsString() const
{
    if (IsNull())
        return {};
    if (FValue.metaType() == QMetaType::fromType<Currency>())
        return FValue.value<Currency>().ToPlainString(4);
    if (FValue.metaType() == QMetaType::fromType<TDbDateTimeValue>())
        return DateTimeToDbText(FValue.value<TDbDateTimeValue>().Value);
    return FValue.toString();
}

TDbParam* TDbParams::FindParam(const QString& AName)
{
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : &FItems[static_cast<size_t>(i)];
}

const TDbParam* TDbParams::FindParam(const QString& AName) const
{
    const int i = IndexOf(AName);
    return i < 0 ? nullptr : &FItems[static_cast<size_t>(i)];
}

int TDbParams::IndexOf(const QString& AName) const
{
    // Callers mostly give a name as the SQL text writes it; any other spelling is found case-folded.
    const auto it = FIndex.constFind(AName);
    if (it != FIndex.constEnd())
        return it.value();
    // One leading colon is dropped and the rest case-folded, so ":NIP" finds the parameter written
    // as "nip"; -1 means there is none.
    QStringView name(AName);
    if (name.startsWith(u':'))
        name = name.mid(1);
    return FIndex.value(name.toString().toCaseFolded(), -1);
}

TDbParam& TDbParams::ParamByName(const QString& AName)
{
    TDbParam* p = FindParam(AName);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parametr '%1' nie istnieje.").arg(AName));
    return *p;
}

void TDbParams::Assign(const QStringList& ANames)
{
    // The old parameters are destroyed with their values, so pointers and references from
    // FindParam or ParamByName are no longer valid.
    FItems.clear();
    FIndex.clear();
    FItems.reserve(static_cast<size_t>(ANames.size()));
    for (const QString& n : ANames) {
        const int index = static_cast<int>(FItems.size());
        FItems.emplace_back(n);
        // A name "Nip" gets the keys "nip" and "Nip", both with the same index, so the usual
        // spelling needs no folding.
        FIndex.insert(n.toCaseFolded(), index);
        FIndex.insert(n, index);
    }
}

double CurrencyToDouble(Currency AValue)
{
    const std::int64_t raw = AValue.Raw();
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if (raw > -kExact && raw < kExact)
        return static_cast<double>(raw) / 10000.0; // both exact, so the quotient is correctly rounded
    // From 2^53 on, casting the raw value could round once and the division again. Text such as
    // "9007199254740993e-4" lets strtod round only once.
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof buf - 4, raw);
    // Four bytes are copied: the three characters and the terminating zero, for which to_chars was
    // kept out of the buffer's last four bytes.
    std::memcpy(res.ptr, "e-4", 4);
    return std::strtod(buf, nullptr);
}

Currency RoundCurrencyToScale(Currency AValue, int AScale)
{
    // The amount has no more than four decimals to round. With scale 2, 12.345 becomes 12.35 and
    // -12.345 becomes -12.35; a negative scale counts as 0.
    if (AScale >= 4)
        return AValue;
    return AValue.Round(AScale < 0 ? 0 : AScale, TRoundingMode::HalfAwayFromZero);
}
