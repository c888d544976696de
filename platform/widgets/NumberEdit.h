#pragma once
// A number editor: right-justified, a fixed number of decimals, shown in its display format
// (",0.00;-,0.00") while it has no focus and as a plain number while it is edited.

#include "platform/rtl/Currency.h"

#include <QLineEdit>

class TNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumberEdit(QWidget* AParent = nullptr);
    int Decimals() const { return FDecimals; }
    void SetDecimals(int ADecimals);
    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& AFormat);
    // Null when the box is empty.
    QVariant Value() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    void SetValue(const QVariant& AValue);

signals:
    void ValueChanged();

protected:
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    void ShowValue(bool AEditing);
    void TakeText();
    int FDecimals = 2;
    QString FDisplayFormat;
    QVariant FValue;
};
