#pragma once
// Types shared by connections and queries: the data layer's error, field types and named parameters.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

// What kind of engine failure an error is; the Polish message is chosen by it (DbErrors.h).
enum class TDbErrorKind {
    Other,      // the engine's own text is the message (a fault of the program, not of the user's data)
    Busy,       // another workstation holds the lock
    DiskFull,
    Corrupt,    // damaged file, or not a database at all
    ReadOnly,
    Unique,     // unique key or primary key
    ForeignKey,
    NotNull,
    Check,
    Constraint  // any other constraint
};

// Every error the data layer raises. An engine failure keeps its kind, the engine's own text (for the
// log) and, for a constraint, the constraint's name where the engine tells it.
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const QString& AMessage) : Exception(AMessage) {}
    EDatabaseError(const QString& AMessage, TDbErrorKind AKind, const QString& AEngineText, const QString& AConstraint = {})
        : Exception(AMessage), FKind(AKind), FEngineText(AEngineText), FConstraint(AConstraint)
    {
    }
    TDbErrorKind Kind() const { return FKind; }
    const QString& EngineText() const { return FEngineText; }
    const QString& ConstraintName() const { return FConstraint; }
    bool IsConstraintViolation() const { return FKind >= TDbErrorKind::Unique; }

private:
    TDbErrorKind FKind = TDbErrorKind::Other;
    QString FEngineText;
    QString FConstraint;
};

enum class TFieldType {
    Unknown,
    WideString,
    WideMemo,
    SmallInt,
    Integer,
    LargeInt,
    Boolean,
    Float,
    Currency, // exact, four decimals
    Bcd,      // exact decimal column (DECIMAL/NUMERIC)
    DateTime,
    Blob
};

enum class TParamDirection { Unknown, Input, Output, InputOutput };

// One named parameter of a query. A parameter starts with an unknown type and no value; a value of
// NULL is still a value (SetNull), while Clear forgets the value and keeps the type.
class TDbParam {
public:
    explicit TDbParam(const QString& AName = {}) : FName(AName) {}

    const QString& Name() const { return FName; }
    TFieldType DataType() const { return FDataType; }
    void SetDataType(TFieldType AType) { FDataType = AType; }
    TParamDirection ParamType() const { return FDirection; }
    void SetParamType(TParamDirection ADirection) { FDirection = ADirection; }

    // True once a value (NULL included) was given after the last Clear.
    bool Assigned() const { return FAssigned; }
    bool IsNull() const { return !FValue.isValid() || FValue.isNull(); }
    const QVariant& Value() const { return FValue; }

    // Takes the value as it is; the type follows the variant when it is still unknown.
    void SetValue(const QVariant& AValue);
    void SetNull(TFieldType AType);
    void Clear();

    void SetAsString(const QString& AValue);
    void SetAsMemo(const QString& AValue);
    void SetAsSmallInt(qint16 AValue);
    void SetAsInteger(qint32 AValue);
    void SetAsInt64(qint64 AValue);
    void SetAsBoolean(bool AValue);
    void SetAsFloat(double AValue);
    void SetAsCurrency(Currency AValue);
    void SetAsDateTime(TDateTime AValue);
    void SetAsBlob(const QByteArray& AValue);

    QString AsString() const;

private:
    void Set(TFieldType AType, const QVariant& AValue);
    template <typename T>
    void SetPlain(TFieldType AType, const T& AValue);

    QString FName;
    TFieldType FDataType = TFieldType::Unknown;
    TParamDirection FDirection = TParamDirection::Unknown;
    QVariant FValue;
    bool FAssigned = false;
};

class TDbParams {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TDbParam& operator[](int AIndex) { return FItems.at(static_cast<size_t>(AIndex)); }
    const TDbParam& operator[](int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)); }
    // Names compare without regard to case; nullptr when missing.
    TDbParam* FindParam(const QString& AName);
    const TDbParam* FindParam(const QString& AName) const;
    int IndexOf(const QString& AName) const;
    // Raises EDatabaseError when missing.
    TDbParam& ParamByName(const QString& AName);

    void Assign(const QStringList& ANames);
    std::vector<TDbParam>::iterator begin() { return FItems.begin(); }
    std::vector<TDbParam>::iterator end() { return FItems.end(); }
    std::vector<TDbParam>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TDbParam>::const_iterator end() const { return FItems.end(); }

private:
    std::vector<TDbParam> FItems;
    QHash<QString, int> FIndex; // each name as written and case-folded -> index
};

// Value of a TDateTime parameter or field kept in a variant.
struct TDbDateTimeValue {
    TDateTime Value = 0;
};
Q_DECLARE_METATYPE(TDbDateTimeValue)

// The nearest double to an amount: what a REAL column holds for it, so `kwota = :kwota` matches.
double CurrencyToDouble(Currency AValue);
// An amount rounded half away from zero to AScale decimals (0..4).
Currency RoundCurrencyToScale(Currency AValue, int AScale);
