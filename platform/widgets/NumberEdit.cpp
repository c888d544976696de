#include "platform/widgets/NumberEdit.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/DisplayFormat.h"

#include <QRegularExpressionValidator>

TNumberEdit::TNumberEdit(QWidget* AParent) : QLineEdit(AParent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9 \\x00A0]*([,.][0-9]*)?$")), this));
    connect(this, &QLineEdit::editingFinished, this, [this] { TakeText(); ShowValue(hasFocus()); });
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
    const_cast<TNumberEdit*>(this)->TakeText();
    return FValue;
}

double TNumberEdit::AsDouble() const { return Value().isNull() ? 0.0 : Value().toDouble(); }
Currency TNumberEdit::AsCurrency() const { return Value().isNull() ? Currency() : Currency::FromDouble(Value().toDouble()); }

void TNumberEdit::SetValue(const QVariant& AValue)
{
    FValue = AValue.isNull() || !AValue.isValid() ? QVariant() : QVariant(RoundTo(AValue.toDouble(), -FDecimals, TRoundingMode::HalfAwayFromZero));
    ShowValue(hasFocus());
    emit ValueChanged();
}

void TNumberEdit::TakeText()
{
    QString text = this->text().trimmed();
    text.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(DefaultFormatSettings().ThousandSeparator).replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty() || text == QLatin1String("-")) {
        FValue = QVariant();
        return;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok)
        FValue = RoundTo(value, -FDecimals, TRoundingMode::HalfAwayFromZero);
}

void TNumberEdit::ShowValue(bool AEditing)
{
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
    ShowValue(true);
    QLineEdit::focusInEvent(AEvent);
}

void TNumberEdit::focusOutEvent(QFocusEvent* AEvent)
{
    TakeText();
    QLineEdit::focusOutEvent(AEvent);
    ShowValue(false);
}
