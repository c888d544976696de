#include "platform/widgets/FilterComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>

TFilterComboBox::TFilterComboBox(QWidget* AParent) : QComboBox(AParent)
{
    setMaxVisibleItems(20);
}

void TFilterComboBox::SetIncrementalFiltering(bool AValue)
{
    if (AValue == FFiltering)
        return;
    FFiltering = AValue;
    if (!AValue) {
        setEditable(false);
        FCompleter = nullptr;
        return;
    }
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    FCompleter = new QCompleter(model(), this);
    FCompleter->setCompletionMode(QCompleter::PopupCompletion);
    FCompleter->setFilterMode(Qt::MatchContains);
    FCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    FCompleter->setMaxVisibleItems(20);
    setCompleter(FCompleter);
    connect(FCompleter, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& AText) {
        const int index = findText(AText, Qt::MatchFixedString);
        if (index >= 0)
            setCurrentIndex(index);
    });
    // Only items of the list: a typed text that is none of them goes back to the chosen item.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { RestoreItemText(); });
}

void TFilterComboBox::RestoreItemText()
{
    if (!FFiltering || !lineEdit())
        return;
    const int index = findText(lineEdit()->text(), Qt::MatchFixedString);
    if (index >= 0) {
        setCurrentIndex(index);
        lineEdit()->setText(itemText(index));
    } else {
        lineEdit()->setText(currentIndex() >= 0 ? itemText(currentIndex()) : QString());
    }
}

QLineEdit* TFilterComboBox::SearchEdit() const { return FFiltering ? lineEdit() : nullptr; }
QAbstractItemView* TFilterComboBox::DropDownList() const { return FCompleter ? FCompleter->popup() : nullptr; }

QList<int> TFilterComboBox::MatchingItems(const QString& AText) const
{
    QList<int> result;
    for (int i = 0; i < count(); ++i)
        if (itemText(i).contains(AText, Qt::CaseInsensitive))
            result << i;
    return result;
}
