/*
 * Keeps a nullable number behind a line edit, with the text as its view. Typed text reaches the
 * value through Commit and TypedValue, a value from code through SetValue; both end in Store, the
 * one place that changes FValue and emits ValueChanged. ShowValue goes the other way, from value
 * to text, in one form for editing and another for display.
 */
#include "platform/widgets/NumberEdit.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DisplayFormat.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>

TNumberEdit::TNumberEdit(QWidget* AParent) : QLineEdit(AParent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9 \\x00A0]*([,.][0-9]*)?$")), this));
    // Enter finishes editing without losing focus, so the text is then rewritten in its editing
    // form.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        Commit();
        ShowValue(hasFocus());
    });
}

void TNumberEdit::SetDecimals(int ADecimals)
{
    FDecimals = std::clamp(ADecimals, 0, 4);
    ShowValue(hasFocus());
}

void TNumberEdit::SetDisplayFormat(const QString& AFormat)
{
    FDisplayFormat = AFormat;
    ShowValue(hasFocus());
}

QVariant TNumberEdit::Value() const
{
    // Reading may therefore change FValue and emit ValueChanged, although the method is const.
    const_cast<TNumberEdit*>(this)->Commit();
    return FValue;
}

// An empty box reads as zero here; only Value() tells it from a typed 0.
double TNumberEdit::AsDouble() const { return Value().isNull() ? 0.0 : Value().toDouble(); }
Currency TNumberEdit::AsCurrency() const { return Value().isNull() ? Currency() : Currency::FromDouble(Value().toDouble()); }

void TNumberEdit::SetValue(const QVariant& AValue)
{
    // The text shows the new value before anyone hears of it: a reader commits what the text says.
    Store(AValue.isNull() || !AValue.isValid() ? QVariant() : QVariant(RoundTo(AValue.toDouble(), -FDecimals, TRoundingMode::HalfAwayFromZero)),
          true);
}

// The value the text stands for; a text that is no number keeps the last value.
QVariant TNumberEdit::TypedValue() const
{
    QString text = this->text().trimmed();
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(DefaultFormatSettings().ThousandSeparator).replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty() || text == QLatin1String("-"))
        return QVariant();
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QVariant(RoundTo(value, -FDecimals, TRoundingMode::HalfAwayFromZero)) : FValue;
}

void TNumberEdit::Commit()
{
    // A handler of ValueChanged that reads this box again sees the value just stored.
    if (FCommitting)
        return;
    FCommitting = true;
    // The text is left alone, so a commit in the middle of typing does not move the cursor.
    Store(TypedValue(), false);
    FCommitting = false;
}

void TNumberEdit::Store(const QVariant& AValue, bool AShow)
{
    // Null and 0 count as different values.
    const bool changed = AValue.isNull() != FValue.isNull() || (!AValue.isNull() && AValue.toDouble() != FValue.toDouble());
    FValue = AValue;
    if (AShow)
        ShowValue(hasFocus());
    if (changed)
        emit ValueChanged();
}

void TNumberEdit::ShowValue(bool AEditing)
{
    // Silences setText only; the block ends with this method, before Store emits ValueChanged.
    const QSignalBlocker block(this);
    if (FValue.isNull()) {
        setText(QString());
        return;
    }
    const double v = FValue.toDouble();
    if (AEditing)
        setText(FormatFloat(FDecimals > 0 ? QStringLiteral("0.") + QString(FDecimals, QLatin1Char('#')) : QStringLiteral("0"), v));
    else
        setText(DisplayFormat::FormatNumber(FDisplayFormat.isEmpty() ? QStringLiteral(",0.") + QString(FDecimals, QLatin1Char('0')) : FDisplayFormat, v));
}

void TNumberEdit::focusInEvent(QFocusEvent* AEvent)
{
    // The text is replaced before the base class runs, because setText would clear the selection
    // made on entering by Tab.
    ShowValue(true);
    QLineEdit::focusInEvent(AEvent);
}

void TNumberEdit::focusOutEvent(QFocusEvent* AEvent)
{
    // The typed text must be stored before ShowValue overwrites it.
    Commit();
    QLineEdit::focusOutEvent(AEvent);
    ShowValue(false);
}

void TNumberEdit::keyPressEvent(QKeyEvent* AEvent)
{
    QLineEdit::keyPressEvent(AEvent);
    // A pasted number is a whole entry: the fields computed from it follow at once.
    if (AEvent == QKeySequence::Paste)
        Commit();
}

void TNumberEdit::contextMenuEvent(QContextMenuEvent* AEvent)
{
    QLineEdit::contextMenuEvent(AEvent);
    Commit();
}
