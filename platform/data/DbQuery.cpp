/*
 * Runs one statement on a connection and holds its current row as typed fields that convert when
 * read. SetSQL finds the parameters, Run executes with them and ReadRow moves a fetched row into
 * the fields; Open and ExecSQL differ only in whether rows are wanted. The driver's statement is
 * prepared at the first run and reused until the text changes or the connection goes down, which
 * the query learns through a listener.
 */
#include "platform/data/DbQuery.h"
#include "platform/data/DbMonitor.h"

#include <QHash>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void DbFieldConvertError(const TDbField& AField, const QString& AKind)
{
    throw EConvertError(QStringLiteral("Wartość pola %1 (\"%2\") nie jest poprawną wartością typu %3.")
                            .arg(AField.FieldName(), AField.Value().toString(), AKind));
}

} // namespace

QString TDbField::AsString() const
{
    // Text read as text is nearly every call: taken as it is, without the general conversion.
    if (FValue.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString*>(FValue.constData());
    if (IsNull())
        return {};
    switch (FValue.typeId()) {
    case QMetaType::Double: {
        // Shortest text that reads back as the same double.
        return QString::number(FValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QByteArray:
        return QString::fromUtf8(FValue.toByteArray());
    default:
        // A column scale of 2 asks for two decimals; a scale not known (-1) or above 4 asks for
        // four.
        if (FValue.metaType() == QMetaType::fromType<Currency>())
            return FValue.value<Currency>().ToPlainString(FScale >= 0 && FScale <= 4 ? FScale : 4);
        if (FValue.metaType() == QMetaType::fromType<TDbDateTimeValue>())
            return DateTimeToDbText(FValue.value<TDbDateTimeValue>().Value);
        return FValue.toString();
    }
}

qint64 TDbField::AsInt64() const
{
    if (FValue.metaType() == QMetaType::fromType<qint64>())
        return *static_cast<const qint64*>(FValue.constData());
    if (IsNull())
        return 0;
    switch (FValue.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return FValue.toLongLong();
    case QMetaType::Bool:
        return FValue.toBool() ? 1 : 0;
    case QMetaType::Double:
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        return RoundToInt64(FValue.toDouble(), TRoundingMode::HalfEven);
    default:
        if (FValue.metaType() == QMetaType::fromType<Currency>())
            return RoundToInt64(FValue.value<Currency>().ToDouble(), TRoundingMode::HalfEven);
        // The whole trimmed text must be an integer: " 12 " gives 12, while "12.5" raises, and so
        // does an empty text that is not NULL.
        bool ok = false;
        const qint64 v = FValue.toString().trimmed().toLongLong(&ok);
        if (!ok)
            DbFieldConvertError(*this, QStringLiteral("liczba całkowita"));
        return v;
    }
}

qint32 TDbField::AsInteger() const
{
    // The range is checked before the cast, so 2147483648 raises instead of wrapping to a negative
    // number.
    const qint64 v = AsInt64();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        DbFieldConvertError(*this, QStringLiteral("liczba całkowita"));
    return static_cast<qint32>(v);
}

double TDbField::AsFloat() const
{
    if (IsNull())
        return 0;
    if (FValue.metaType() == QMetaType::fromType<Currency>())
        return CurrencyToDouble(FValue.value<Currency>());
    if (FValue.metaType() == QMetaType::fromType<TDbDateTimeValue>())
        return FValue.value<TDbDateTimeValue>().Value;
    if (FValue.typeId() == QMetaType::QString) {
        bool ok = false;
        // Reads a decimal point whatever the user's locale: "1.5" is accepted, "1,5" raises.
        const double v = FValue.toString().trimmed().toDouble(&ok);
        if (!ok)
            DbFieldConvertError(*this, QStringLiteral("liczba"));
        return v;
    }
    return FValue.toDouble();
}

Currency TDbField::AsCurrency() const
{
    if (IsNull())
        return {};
    switch (FValue.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return Currency::FromInt(FValue.toLongLong());
    case QMetaType::Double:
        return Currency::FromDouble(FValue.toDouble());
    case QMetaType::QString:
        return Currency::FromString(FValue.toString());
    default:
        if (FValue.metaType() == QMetaType::fromType<Currency>())
            return FValue.value<Currency>();
        return Currency::FromDouble(FValue.toDouble());
    }
}

TDateTime TDbField::AsDateTime() const
{
    if (IsNull())
        return 0;
    if (FValue.metaType() == QMetaType::fromType<TDbDateTimeValue>())
        return FValue.value<TDbDateTimeValue>().Value;
    switch (FValue.typeId()) {
    case QMetaType::QString: {
        // Blank text gives the zero date, as NULL does, without reaching the parser.
        const QString t = FValue.toString().trimmed();
        if (t.isEmpty())
            return 0;
        return DbTextToDateTime(t);
    }
    case QMetaType::QDateTime:
        return DateTimeFromQDateTime(FValue.toDateTime());
    case QMetaType::QDate:
        return DateTimeFromQDate(FValue.toDate());
    default:
        return FValue.toDouble();
    }
}

bool TDbField::AsBoolean() const
{
    if (IsNull())
        return false;
    if (FValue.typeId() == QMetaType::QString) {
        // Besides these two words, text must be an integer: "1" is True, "0" is False, and "tak"
        // raises from AsInt64.
        const QString t = FValue.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return AsInt64() != 0;
}

QByteArray TDbField::AsBytes() const
{
    if (IsNull())
        return {};
    if (FValue.typeId() == QMetaType::QByteArray)
        return FValue.toByteArray();
    return AsString().toUtf8();
}

TDbQuery::TDbQuery(TDbConnection& AConnection, const QString& ASql) : FConnection(AConnection)
{
    // The prepared statement must go before its connection does, so both events drop it. The
    // callback holds this object's address, which is why the query cannot be copied and must
    // remove the listener when it dies first.
    FListenerId = FConnection.AddListener([this](TDbConnectionEvent AEvent) {
        if (AEvent == TDbConnectionEvent::BeforeDisconnect || AEvent == TDbConnectionEvent::Destroying) {
            Close();
            FStatement.reset();
        }
        if (AEvent == TDbConnectionEvent::Destroying)
            FConnectionGone = true;
    });
    SetSQL(ASql);
}

TDbQuery::~TDbQuery()
{
    // After Destroying, FConnection refers to a dead object and must not be touched; the callback
    // has already dropped the statement by then.
    if (!FConnectionGone) {
        FStatement.reset();
        FConnection.RemoveListener(FListenerId);
    }
}

void TDbQuery::SetSQL(const QString& ASql)
{
    // Closing comes first because it may still have to reset the old statement. The fields of the
    // last result stay until a run brings other columns.
    Close();
    FStatement.reset();
    FSql = ASql;
    // Repositories make a query for every call: the same texts are parsed once per thread.
    static thread_local QHash<QString, TSqlParamLayout> layouts;
    const auto known = layouts.constFind(ASql);
    if (known != layouts.constEnd()) {
        FLayout = *known;
    } else {
        // The cache is emptied whole at 512 texts, which bounds its memory when SQL is built with
        // varying literals. The query keeps its own layout, so emptying does not disturb it, and
        // one cache per thread needs no lock.
        FLayout = ParseSqlParams(ASql);
        if (layouts.size() >= 512)
            layouts.clear();
        layouts.insert(ASql, FLayout);
    }
    FParams.Assign(FLayout.Names);
}

void TDbQuery::Run(bool AWantRows)
{
    // Order matters: rows still being read are given up first, then the hooks are told, and only
    // then is anything prepared or executed. A hook that raises therefore leaves the query closed
    // and the statement not run.
    Close();
    if (FConnectionGone)
        throw EDatabaseError(QStringLiteral("Połączenie z bazą danych nie jest otwarte."));
    if (SqlMonitorsActive())
        NotifySqlMonitors({TDbTraceFlag::Execute, FSql, &FParams, &FConnection});
    if (!FStatement)
        FStatement = FConnection.Driver().Prepare(FSql, FLayout);
    FStatement->Execute(FParams);
    FRowsAffected = FStatement->RowsAffected();
    FRowNumber = 0;
    if (!AWantRows) {
        FStatement->Reset();
        return;
    }
    // The fields stay as they are while the statement's columns do (a query opened again and again).
    const std::vector<TDbColumnInfo>& columns = FStatement->Columns();
    // Name, type and scale must match column by column. Then the field objects keep their
    // addresses, so pointers held by a TDbRow stay valid even if the SQL text has changed.
    bool same = columns.size() == FFields.size();
    for (size_t i = 0; same && i < columns.size(); ++i)
        same = FFields[i].DataType() == columns[i].DataType && FFields[i].Scale() == columns[i].Scale
            && FFields[i].FieldName() == columns[i].Name;
    if (!same) {
        ++FFieldsVersion;
        FFields.clear();
        FFields.reserve(columns.size());
        for (const TDbColumnInfo& c : columns)
            FFields.emplace_back(c.Name, c.DataType, c.Scale);
    }
    FActive = true;
    FEof = false;
    ReadRow();
}

void TDbQuery::ReadRow()
{
    // At the end the statement is reset at once, without waiting for Close, and the fields become
    // NULL, so a read past the last row gives empty values instead of the previous row's.
    if (!FStatement->Fetch(FRow)) {
        FEof = true;
        FStatement->Reset();
        for (TDbField& f : FFields)
            f.SetValueInternal(QVariant());
        return;
    }
    // FRow is only a buffer for Fetch, so its values are moved out rather than copied.
    for (size_t i = 0; i < FFields.size() && i < FRow.size(); ++i)
        FFields[i].SetValueInternal(std::move(FRow[i]));
}

void TDbQuery::Open()
{
    Run(true);
}

void TDbQuery::ExecSQL()
{
    Run(false);
}

void TDbQuery::Close()
{
    // Past the last row ReadRow has already reset the statement, so only a result left halfway
    // needs it here.
    if (FActive && !FEof && FStatement)
        FStatement->Reset();
    FActive = false;
    FEof = true;
}

void TDbQuery::Next()
{
    if (!FActive || FEof)
        return;
    // IsEmpty relies on this count: a result of one row ends with 1 here and is not empty, while
    // one without rows reaches the end with 0.
    ++FRowNumber;
    ReadRow();
}

const TDbField* TDbQuery::FindField(const QString& AName) const
{
    // Callers nearly always write the name as the statement does: the exact comparison is much cheaper,
    // and a row of a wide table asks for every one of its fields.
    for (const TDbField& f : FFields)
        if (f.FieldName() == AName)
            return &f;
    // Reached only when no name matches exactly; among names differing in case alone, the first
    // column wins.
    for (const TDbField& f : FFields)
        if (f.FieldName().compare(AName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

const TDbField& TDbQuery::FieldByName(const QString& AName) const
{
    const TDbField* f = FindField(AName);
    if (!f)
        throw EDatabaseError(QStringLiteral("Pole '%1' nie istnieje.").arg(AName));
    return *f;
}
