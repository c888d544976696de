#pragma once
// A combo box over a fixed list of items. With incremental filtering on, the user types into the box and
// the drop-down list shows only the items that contain the typed text (case ignored); the box still
// accepts only items of the list.

#include <QComboBox>

class QAbstractItemView;
class QCompleter;
class QLineEdit;

class TFilterComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFilterComboBox(QWidget* AParent = nullptr);
    bool IncrementalFiltering() const { return FFiltering; }
    void SetIncrementalFiltering(bool AValue);
    // The field the user searches in and the filtered drop-down list (nullptr without filtering).
    QLineEdit* SearchEdit() const;
    QAbstractItemView* DropDownList() const;
    QCompleter* Filter() const { return FCompleter; }
    // Item indexes whose text holds AText (case ignored), in list order.
    QList<int> MatchingItems(const QString& AText) const;

private:
    void RestoreItemText();
    bool FFiltering = false;
    QCompleter* FCompleter = nullptr;
};
