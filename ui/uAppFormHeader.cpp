/*
 * Turns a window's header into one compact line: the logo is hidden, the title font and width are
 * limited, and the subtitle stands beside the title without the company text. The company text is
 * one string shared by the whole program, read when a header is applied, so a later change leaves
 * subtitles already cleaned as they are. The main window and windows marked by property are
 * skipped; the mark has to be set before the header is applied, because nothing here restores a
 * header.
 */
#include "ui/uAppFormHeader.h"

#include "platform/widgets/ElidedLabel.h"

#include "ui/uAppDesktop.h"
#include "ui/uAppScale.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QWidget>

namespace {

QString& HeaderCompany()
{
    static QString text;
    return text;
}

bool IsSubtitleSeparator(QChar AChar)
{
    return AChar == QLatin1Char(',') || AChar == QLatin1Char('-') || AChar == QLatin1Char(':') || AChar == QLatin1Char(';')
        || AChar == QChar(0x2013);
}

} // namespace

QString HeaderCompanyText() { return HeaderCompany(); }
void SetHeaderCompanyText(const QString& AText) { HeaderCompany() = AText; }

QString NormalizeSubtitle(const QString& AText)
{
    const QString company = HeaderCompany().trimmed();
    if (company.isEmpty())
        return AText;
    // Case-sensitive, and only the first occurrence is cut out.
    int start = static_cast<int>(AText.indexOf(company));
    if (start < 0)
        return AText;
    int length = static_cast<int>(company.size());
    // The prefix is 7 characters long and goes with the company: for "ABC", "Faktury - Firma: ABC"
    // has start 17, which becomes 10 with length 10, leaving "Faktury -" and, after the separator
    // loops, "Faktury".
    if (start >= 7 && AText.mid(start - 7, 7).compare(QStringLiteral("Firma: "), Qt::CaseInsensitive) == 0) {
        start -= 7;
        length += 7;
    }
    QString rest = (AText.left(start) + AText.mid(start + length)).trimmed();
    while (!rest.isEmpty() && IsSubtitleSeparator(rest.front()))
        rest = rest.mid(1).trimmed();
    while (!rest.isEmpty() && IsSubtitleSeparator(rest.back())) {
        rest.chop(1);
        rest = rest.trimmed();
    }
    if (!rest.isEmpty())
        rest = QLocale().toUpper(rest.left(1)) + rest.mid(1);
    return rest;
}

bool IsTrivialSubtitle(const QString& AText)
{
    // A subtitle holding just the company normalizes to empty and so counts as trivial.
    const QString text = NormalizeSubtitle(AText).trimmed();
    return text.isEmpty() || text.compare(AppTitle(), Qt::CaseInsensitive) == 0
        || text.compare(QStringLiteral("QEV Software"), Qt::CaseInsensitive) == 0;
}

void ShowProgramHeader(QWidget* AForm)
{
    if (AForm)
        AForm->setProperty("AppProgramHeader", true);
}

// The result tells whether a tracked property changed; alignment, stretch, the elision limit and
// the baseline margin are set without being reported.
bool ApplyFormHeader(QWidget* AForm)
{
    if (!AForm || AForm == AppMainForm() || AForm->property("AppProgramHeader").toBool())
        return false;
    QWidget* logo = AForm->findChild<QWidget*>(QStringLiteral("imgLogo"));
    if (!logo)
        return false;
    bool changed = false;
    // isHidden() also works before the window is shown, when isVisible() is false for every child.
    if (!logo->isHidden()) {
        logo->hide();
        changed = true;
    }
    auto* title = AForm->findChild<QLabel*>(QStringLiteral("lblTitle"));
    if (!title)
        return changed;
    QWidget* group = title->parentWidget();
    auto* box = group ? qobject_cast<QBoxLayout*>(group->layout()) : nullptr;
    // 13 points at 100 %, 19 at 150 %, never under 8. A font sized in pixels reports -1 and stays
    // as it is.
    const int limit = std::max(8, 13 * AppliedScale(AForm) / 100);
    QFont font = title->font();
    if (font.pointSize() > limit) {
        font.setPointSize(limit);
        title->setFont(font);
        changed = true;
    }
    if (box && box->direction() != QBoxLayout::LeftToRight) {
        box->setDirection(QBoxLayout::LeftToRight);
        box->setAlignment(title, Qt::AlignLeft | Qt::AlignBottom);
        changed = true;
    }
    // A title carrying a long value (a company's name) is cut with "…" rather than widening the window.
    const int cap = 520 * AppliedScale(AForm) / 100;
    if (auto* elided = qobject_cast<TElidedLabel*>(title))
        elided->SetPreferredLimit(cap);
    // At 150 % the padding is 12 and the cap 780 pixels, so a 900-pixel text gets 780.
    const int width = std::min(title->fontMetrics().horizontalAdvance(title->text()) + 8 * AppliedScale(AForm) / 100, cap);
    if (width >= 1 && title->minimumWidth() != width) {
        title->setMinimumWidth(width);
        changed = true;
    }
    if (auto* subtitle = AForm->findChild<QLabel*>(QStringLiteral("lblSubtitle"))) {
        if (auto* elided = qobject_cast<TElidedLabel*>(subtitle))
            elided->SetPreferredLimit(cap);
        if (box) {
            box->setAlignment(subtitle, Qt::AlignBottom);
            box->setStretchFactor(subtitle, 1);
            // Both texts stand on one baseline.
            const int offset = std::max(0, QFontMetrics(title->font()).descent() - QFontMetrics(subtitle->font()).descent());
            // Bottom alignment matches the labels' edges only: with descents of 5 and 3, a margin
            // of 2 lifts the subtitle to the title's baseline.
            subtitle->setContentsMargins(0, 0, 0, offset);
        }
        const QString cleaned = NormalizeSubtitle(subtitle->text());
        if (cleaned != subtitle->text()) {
            subtitle->setText(cleaned);
            changed = true;
        }
        const bool visible = !IsTrivialSubtitle(subtitle->text());
        // Equal values mean the current state is the opposite of the wanted one.
        if (subtitle->isHidden() == visible) {
            subtitle->setVisible(visible);
            changed = true;
        }
    }
    return changed;
}
