#pragma once
// A number editor: right-justified, a fixed number of decimals, shown in its display format
// (",0.00;-,0.00") while it has no focus and as a plain number while it is edited.
// ValueChanged comes once for every change of the value: set from code, or typed or pasted and then
// committed by Enter, by leaving the box, or by a reader asking for Value().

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
    // Null when the box is empty. What is typed and not yet committed is committed first.
    QVariant Value() const;
    double AsDouble() const;
    Currency AsCurrency() const;
    void SetValue(const QVariant& AValue);

signals:
    void ValueChanged();

protected:
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    void ShowValue(bool AEditing);
    QVariant TypedValue() const;
    void Commit();
    void Store(const QVariant& AValue, bool AShow);
    int FDecimals = 2;
    QString FDisplayFormat;
    QVariant FValue;
    bool FCommitting = false;
};
