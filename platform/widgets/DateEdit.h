#pragma once
// The one date editor of the program: a text box that takes a date typed as dd.mm.yyyy (also without
// leading zeros or dots: 1.3.2024, 01032024), may be left empty, refuses a day that does not exist with a
// Polish message instead of changing it, and opens a Polish calendar on its date or today (F4, Alt+Down,
// or the calendar button). In its date-and-time form it takes "dd.mm.yyyy hh:nn" (also 5.3.2025 8:30) and
// keeps the time; a day or a time that does not exist is refused alike.

#include <QDate>
#include <QDateTime>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* AParent = nullptr);

    // The date-and-time form: the time is shown and kept (a date typed alone means midnight).
    void SetWithTime(bool AWithTime);
    bool WithTime() const { return FWithTime; }
    // The date shown; a null date when the box is empty or holds no valid date.
    QDate Date() const;
    // The date and time shown (midnight in the date form); invalid when empty or no valid value.
    QDateTime DateTime() const;
    void SetDateTime(const QDateTime& AValue);
    // A null date empties the box.
    void SetDate(const QDate& ADate);
    bool IsEmpty() const;
    // Empty or a valid date.
    bool IsValid() const;
    // The reason the text is no date, for the status line; empty when valid. ACaption names the field.
    QString ErrorText(const QString& ACaption = QString()) const;
    // The date a typed text stands for; null when it is none.
    static QDate ParseDate(const QString& AText);
    static QString DateText(const QDate& ADate);
    // A date with an optional time "h:mm"; invalid when it is none.
    static QDateTime ParseDateTime(const QString& AText);
    static QString DateTimeText(const QDateTime& AValue);
    // Opens the calendar on the date shown or, without one, on today.
    void ShowCalendar();
    QCalendarWidget* Calendar() const { return FCalendar; }
    bool IsCalendarVisible() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A date was chosen or typed (also emptied): the value changed.
    void DateChanged(const QDate& ADate);
    // The user left the box with a text that is no date.
    void DateRefused(const QString& AMessage);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    void Normalize();
    void ShowError(bool AError);
    QString ValueText(const QDateTime& AValue) const;
    QFrame* FPopup = nullptr;
    QCalendarWidget* FCalendar = nullptr;
    QDate FLastDate;
    bool FWithTime = false;
};
