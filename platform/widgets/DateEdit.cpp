/*
 * Reads dates typed in several forms, shows them in one, and reports changes as a date. The text
 * in the box is the value itself: it is parsed again on each read, and beside it only the last
 * announced date is stored, to keep repeats silent. Typing merely clears the error mark; leaving
 * the box, Enter or a day picked in the calendar runs Normalize, which either rewrites the text
 * and announces a new date or marks the text and refuses it. Values set by code skip that check
 * but share the stored date and its signal.
 */
#include "platform/widgets/DateEdit.h"

#include "platform/rtl/DateTime.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QIcon DateEditFallbackIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x50, 0x50, 0x50));
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0xC0, 0x39, 0x2B));
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.drawPoint(x, y);
    return QIcon(pixmap);
}

// Fixed locale for the calendar, so its month and day names stay Polish whatever the system
// language; built on the first call and shared after that.
const QLocale& DateEditPolish()
{
    static const QLocale polish(QLocale::Polish, QLocale::Poland);
    return polish;
}

} // namespace

TDateEdit::TDateEdit(QWidget* AParent) : QLineEdit(AParent)
{
    setMaxLength(10);
    setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    // Digits and the separators people type; whether the day exists is checked when the box is left.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-/ ]{0,10}")), this));
    QAction* open = addAction(DateEditFallbackIcon(), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("CalendarAction"));
    open->setToolTip(QStringLiteral("Kalendarz (F4)"));
    connect(open, &QAction::triggered, this, &TDateEdit::ShowCalendar);
    // textEdited comes from the user's typing and not from setText, so code that sets the text has
    // to clear the mark itself.
    connect(this, &QLineEdit::textEdited, this, [this] { ShowError(false); });
}

// Tries the separated form first, then exactly eight digits. The separators may differ within one
// text, so 1.3-2024 is read as 1 March 2024, while 132024 fits neither form. The patterns only
// check the shape: 31.02.2024 passes them and is turned down by QDate.
QDate TDateEdit::ParseDate(const QString& AText)
{
    const QString text = AText.trimmed();
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[.\\-/ ](\\d{1,2})[.\\-/ ](\\d{4})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    QRegularExpressionMatch m = separated.match(text);
    if (!m.hasMatch())
        m = digits.match(text);
    if (!m.hasMatch())
        return QDate();
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return date.isValid() ? date : QDate();
}

QString TDateEdit::DateText(const QDate& ADate)
{
    return ADate.isValid() ? ADate.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// The time is split off only when the text ends in h:mm after white space: "5.3.2025 8:30" gives
// the date part "5.3.2025", then 8 and 30. Without such an ending the whole text must be a date,
// which gets midnight. An hour such as 24:00 makes QTime invalid and with it the whole result.
QDateTime TDateEdit::ParseDateTime(const QString& AText)
{
    static const QRegularExpression withTime(QStringLiteral("^(\\S+)\\s+(\\d{1,2}):(\\d{2})$"));
    const QString text = AText.trimmed();
    const QRegularExpressionMatch m = withTime.match(text);
    if (!m.hasMatch()) {
        const QDate date = ParseDate(text);
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    const QDate date = ParseDate(m.captured(1));
    const QTime time(m.captured(2).toInt(), m.captured(3).toInt());
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

QString TDateEdit::DateTimeText(const QDateTime& AValue)
{
    return AValue.isValid() ? AValue.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

void TDateEdit::SetWithTime(bool AWithTime)
{
    // Read before anything changes: parsing depends on FWithTime, and the shorter limit of the
    // date form would cut the text. Going from "05.03.2025 08:30" to the date form leaves
    // "05.03.2025"; a text that is no value is not rewritten.
    const QDateTime value = DateTime();
    FWithTime = AWithTime;
    setMaxLength(AWithTime ? 16 : 10);
    setPlaceholderText(AWithTime ? QStringLiteral("dd.mm.rrrr gg:mm") : QStringLiteral("dd.mm.rrrr"));
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(AWithTime ? QStringLiteral("[0-9.\\-/ :]{0,16}") : QStringLiteral("[0-9.\\-/ ]{0,10}")), this));
    if (value.isValid())
        setText(ValueText(value));
    updateGeometry();
}

QString TDateEdit::ValueText(const QDateTime& AValue) const
{
    return FWithTime ? DateTimeText(AValue) : DateText(AValue.date());
}

QDate TDateEdit::Date() const { return DateTime().date(); }

QDateTime TDateEdit::DateTime() const
{
    if (!FWithTime) {
        const QDate date = ParseDate(text());
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    return ParseDateTime(text());
}

void TDateEdit::SetDate(const QDate& ADate)
{
    // A valid date goes on as midnight of that day, a null one as an invalid value, which empties
    // the box.
    SetDateTime(ADate.isValid() ? QDateTime(ADate, QTime(0, 0)) : QDateTime());
}

void TDateEdit::SetDateTime(const QDateTime& AValue)
{
    // The date form drops the time here, so the value always matches what the text can show.
    const QDateTime value = AValue.isValid() ? (FWithTime ? AValue : QDateTime(AValue.date(), QTime(0, 0))) : QDateTime();
    setText(ValueText(value));
    ShowError(false);
    const QDate date = value.date();
    if (date != FLastDate) {
        // Stored before the signal goes out, so a slot that sets the same date again does not
        // start another round.
        FLastDate = date;
        emit DateChanged(date);
    }
}

bool TDateEdit::IsEmpty() const { return text().trimmed().isEmpty(); }
bool TDateEdit::IsValid() const { return IsEmpty() || DateTime().isValid(); }

QString TDateEdit::ErrorText(const QString& ACaption) const
{
    if (IsValid())
        return QString();
    // Both arguments go into one arg call, so a "%2" inside the text or the caption is not taken
    // for a placeholder. Without a caption the second place stays empty.
    const QString field = ACaption.isEmpty() ? QString() : QStringLiteral(" w polu „%1”").arg(ACaption);
    if (FWithTime)
        return QStringLiteral("Niepoprawna data i godzina „%1”%2 - wpisz istniejący dzień i godzinę jako dd.mm.rrrr gg:mm, np. 01.03.2024 08:30.")
            .arg(text().trimmed(), field);
    return QStringLiteral("Niepoprawna data „%1”%2 - wpisz istniejący dzień jako dd.mm.rrrr, np. 01.03.2024.")
        .arg(text().trimmed(), field);
}

// Decides what a finished entry means. A refused text stays in the box for correction, and
// FLastDate keeps the date announced before it. An empty box counts as valid: spaces are removed,
// and a null date is announced if there was a date before.
void TDateEdit::Normalize()
{
    if (!IsValid()) {
        ShowError(true);
        emit DateRefused(ErrorText());
        return;
    }
    const QDateTime value = DateTime();
    // The typed form is shown as the program shows dates: 1.3.2024 becomes 01.03.2024.
    if (text() != ValueText(value))
        setText(ValueText(value));
    ShowError(false);
    const QDate date = value.date();
    if (date != FLastDate) {
        FLastDate = date;
        emit DateChanged(date);
    }
}

void TDateEdit::ShowError(bool AError)
{
    // An unchanged state returns early, so the tooltip keeps the message made when the mark was
    // set; typing clears the mark, and the next refusal builds a new one.
    if (property("DateError").toBool() == AError)
        return;
    setProperty("DateError", AError);
    QPalette p = palette();
    if (AError)
        p.setColor(QPalette::Text, QColor(0xD1, 0x1C, 0x1C));
    else
        p = QPalette();
    setPalette(p);
    setToolTip(AError ? ErrorText() : QString());
}

void TDateEdit::focusOutEvent(QFocusEvent* AEvent)
{
    QLineEdit::focusOutEvent(AEvent);
    // Opening the calendar takes the focus from the box; a half-typed text must not be refused
    // while the user is picking a day.
    if (!IsCalendarVisible())
        Normalize();
}

void TDateEdit::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_F4 || (AEvent->key() == Qt::Key_Down && (AEvent->modifiers() & Qt::AltModifier))) {
        ShowCalendar();
        return;
    }
    // Enter takes the typed date first, so the default button sees the value.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        Normalize();
    QLineEdit::keyPressEvent(AEvent);
}

bool TDateEdit::IsCalendarVisible() const { return FPopup && FPopup->isVisible(); }

void TDateEdit::ShowCalendar()
{
    if (!FPopup) {
        FPopup = new QFrame(this, Qt::Popup);
        FPopup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(FPopup);
        layout->setContentsMargins(1, 1, 1, 1);
        FCalendar = new QCalendarWidget(FPopup);
        FCalendar->setLocale(DateEditPolish());
        FCalendar->setFirstDayOfWeek(Qt::Monday);
        FCalendar->setGridVisible(true);
        FCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(FCalendar);
        // Hidden first, so the box no longer counts as having an open calendar when the focus
        // moves back. With "05.03.2025 08:30" in the box, picking the 7th gives "07.03.2025
        // 08:30"; without a valid value the time is midnight.
        connect(FCalendar, &QCalendarWidget::activated, this, [this](const QDate& ADate) {
            FPopup->hide();
            // A day picked keeps the time typed before it.
            const QDateTime before = DateTime();
            setText(ValueText(QDateTime(ADate, before.isValid() ? before.time() : QTime(0, 0))));
            Normalize();
            setFocus();
        });
        // One click takes the same path as Enter on a day.
        connect(FCalendar, &QCalendarWidget::clicked, FCalendar, &QCalendarWidget::activated);
    }
    const QDate shown = Date().isValid() ? Date() : ToQDate(::Date());
    FCalendar->setSelectedDate(shown);
    FCalendar->setCurrentPage(shown.year(), shown.month());
    // Sized before it is shown, because the placing below needs its width and height.
    FPopup->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect work = s->availableGeometry();
        if (at.y() + FPopup->height() > work.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - FPopup->height());
        // The left edge wins when the popup is wider than the screen. With a work area from 0 to
        // 1919 and a popup 250 wide, a box at 1800 puts it at 1669.
        at.setX(std::max(work.left(), std::min(at.x(), work.right() - FPopup->width())));
    }
    FPopup->move(at);
    FPopup->show();
    FCalendar->setFocus();
}

QSize TDateEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    // Room for "00.00.0000" (with " 00:00" in the date-and-time form) and the calendar button.
    const int text = fontMetrics().horizontalAdvance(FWithTime ? QStringLiteral("00.00.0000 00:000") : QStringLiteral("00.00.00000"));
    size.setWidth(text + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + fontMetrics().height() + 16);
    return size;
}

// As wide as the preferred size, so a tight layout cannot cut off part of the date.
QSize TDateEdit::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QLineEdit::minimumSizeHint().height());
}
