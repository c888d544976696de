/*
 * Decides whether a control answers to a name a test gives, and ends the test when a lookup by
 * name went wrong. The matching tries the exact object name first, then the texts a user sees, and
 * stops at the first that fits. The failing side both records the fault with GoogleTest and
 * throws, so a caller never gets control back from it.
 */
#include "ui/testing/uAppWindowParts.h"

#include "platform/widgets/GridView.h"
#include "platform/widgets/LayoutGroup.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Both the name looked for and the control's text pass through here, so "&Kwota :" and "Kwota"
// meet: "&" goes, then the colon, and the second trim takes the space left before it. Case still
// counts, and one closing colon is dropped at most.
QString PartNameKey(QString AText)
{
    AText.remove(QLatin1Char('&'));
    AText = AText.trimmed();
    if (AText.endsWith(QLatin1Char(':')))
        AText.chop(1);
    return AText.trimmed();
}

} // namespace

bool WindowPartHasName(const QWidget* AControl, const QString& AName)
{
    if (!AControl)
        return false;
    if (!AControl->objectName().isEmpty() && AControl->objectName() == AName)
        return true;
    // The object name above is compared as it stands; from here on the reduced texts are compared.
    // An empty key must stop here, or a name such as "&" would match each button or label without
    // text.
    const QString key = PartNameKey(AName);
    if (key.isEmpty())
        return false;
    if (const auto* button = qobject_cast<const QAbstractButton*>(AControl); button && PartNameKey(button->text()) == key)
        return true;
    if (const auto* label = qobject_cast<const QLabel*>(AControl); label && PartNameKey(label->text()) == key)
        return true;
    if (const auto* group = qobject_cast<const QGroupBox*>(AControl); group && PartNameKey(group->title()) == key)
        return true;
    if (const auto* group = qobject_cast<const TLayoutGroup*>(AControl); group && PartNameKey(group->Caption()) == key)
        return true;
    // One matching column is enough, so two grids that share a column caption both carry the name,
    // and a lookup that wants a single control fails on them.
    if (const auto* grid = qobject_cast<const TGridTableView*>(AControl))
        for (const TGridColumn* column : grid->Columns())
            if (PartNameKey(column->Caption()) == key)
                return true;
    // An editor has no caption of its own, so it is found through the label its layout item holds
    // beside it.
    if (const TLayoutItem* item = TLayoutItem::Of(AControl); item && item->CaptionLabel() && PartNameKey(item->CaptionLabel()->text()) == key)
        return true;
    return false;
}

void FailWindowPart(const QWidget* AWindow, const char* AType, const QString& AName, qsizetype AFound)
{
    const QString window = AWindow ? QString::fromLatin1(AWindow->metaObject()->className()) : QStringLiteral("(no window)");
    const QString message = AFound == 0 ? QStringLiteral("%1 has no %2 named \"%3\"").arg(window, QString::fromLatin1(AType), AName)
                                        : QStringLiteral("%1 has %2 controls %3 named \"%4\"")
                                              .arg(window)
                                              .arg(AFound)
                                              .arg(QString::fromLatin1(AType), AName);
    // ADD_FAILURE does not leave the function, so the throw below is still needed to keep the
    // [[noreturn]] promise.
    ADD_FAILURE() << message.toStdString();
    // The test stops here rather than on a null control.
    throw std::logic_error(message.toStdString());
}
