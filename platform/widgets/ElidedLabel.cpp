/*
 * Measures each line of the text against the current width and paints shortened copies only when
 * one does not fit. The stored text stays whole, so text() returns the full value and a wider
 * label shows more of it again. The size hints let a layout make the label narrower than its text.
 */
#include "platform/widgets/ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

TElidedLabel::TElidedLabel(QWidget* AParent) : TElidedLabel(QString(), AParent) {}

TElidedLabel::TElidedLabel(const QString& AText, QWidget* AParent) : QLabel(AText, AParent)
{
    setProperty("ElidesText", true);
    setWordWrap(false);
    // Markup would be measured and cut as if it were text, so the text is taken literally.
    setTextFormat(Qt::PlainText);
}

void TElidedLabel::SetPreferredLimit(int APixels)
{
    FLimit = std::max(0, APixels);
    updateGeometry();
}

bool TElidedLabel::IsElided() const
{
    const int width = contentsRect().width();
    for (const QString& line : text().split(u'\n'))
        if (fontMetrics().horizontalAdvance(line) > width)
            return true;
    return false;
}

QSize TElidedLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    if (FLimit > 0)
        size.setWidth(std::min(size.width(), FLimit));
    return size;
}

// Room for about four "…" plus margins, or less when the text itself needs less.
QSize TElidedLabel::minimumSizeHint() const
{
    const QSize size = QLabel::minimumSizeHint();
    const int margins = contentsMargins().left() + contentsMargins().right();
    return QSize(std::min(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 4 + margins), size.height());
}

void TElidedLabel::paintEvent(QPaintEvent* AEvent)
{
    if (!IsElided()) {
        QLabel::paintEvent(AEvent);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    QStringList lines = text().split(u'\n');
    for (QString& line : lines)
        line = fontMetrics().elidedText(line, Qt::ElideRight, area.width());
    // Joined again with the same breaks, so alignment applies to the block as a whole.
    const QString shown = lines.join(u'\n');
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

void TElidedLabel::changeEvent(QEvent* AEvent)
{
    QLabel::changeEvent(AEvent);
    // Both hints depend on the font, so the layout has to ask again.
    if (AEvent->type() == QEvent::FontChange)
        updateGeometry();
}
