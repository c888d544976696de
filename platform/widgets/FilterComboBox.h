#pragma once
// A combo box over a fixed list of items. With incremental filtering on, the user types into the box and a
// list under it shows the items that match the typed text, best first: those starting with it (the number
// or code), then those with a later word starting with it (the name), then those merely containing it
// (case ignored). The typed text is never overwritten by the list: it is completed only when one item is
// left, and Enter, Tab or leaving the box takes the item the text identifies. A text that identifies none
// stays as typed, with no item chosen.

#include <QComboBox>
#include <QList>
#include <QPointer>

class QAbstractItemView;
class QLineEdit;
class QListView;
class QStandardItemModel;

class TFilterComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFilterComboBox(QWidget* AParent = nullptr);
    ~TFilterComboBox() override;
    bool IncrementalFiltering() const { return FFiltering; }
    void SetIncrementalFiltering(bool AValue);
    // The field the user types in and the list of matches under it (nullptr without filtering).
    QLineEdit* SearchEdit() const;
    QAbstractItemView* DropDownList() const;
    bool IsDropDownVisible() const;
    // Item indexes matching AText, best first (see above); empty for a blank text.
    QList<int> MatchingItems(const QString& AText) const;
    // The item the text names: the whole text of an item, the number or code of exactly one item, or the
    // only match; -1 when none or several.
    int IdentifiedItem(const QString& AText) const;
    // The item of a row of the list of matches; -1 outside it.
    int ItemOfRow(int ARow) const;
    // Takes the identified item (or, with ATakeHighlighted or a highlight the user moved, the highlighted
    // match of the shown list); the typed text stays, with no item chosen, when there is none. True when
    // an item is chosen.
    bool AcceptTypedText(bool ATakeHighlighted);
    void HideDropDown();
    void showPopup() override;

signals:
    // After the list of matches was refilled for a new text.
    void MatchesChanged();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void TextEdited(const QString& AText);
    void ShowMatches(const QList<int>& AItems);
    void PlaceDropDown();
    void MoveHighlight(int ADelta);
    void TakeItem(int AIndex);
    void KeepText(const QString& AText);
    bool FFiltering = false;
    QListView* FList = nullptr;
    QStandardItemModel* FMatches = nullptr;
    bool FKeyInserts = false;    // the key being handled types a character (a deletion is never completed)
    bool FUserHighlight = false; // the highlight was moved by the user, not set for a new text
    QPointer<QWidget> FWatchedWindow;
};
