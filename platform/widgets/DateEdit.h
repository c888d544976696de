#pragma once
// The one date editor of the program: a text box that takes a date typed as dd.mm.yyyy (also without
// leading zeros or dots: 1.3.2024, 01032024), may be left empty, refuses a day that does not exist with a
// Polish message instead of changing it, and opens a Polish calendar on its date or today (F4, Alt+Down,
// or the calendar button).

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;

class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* AParent = nullptr);

    // The date shown; a null date when the box is empty or holds no valid date.
    QDate Date() const;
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
    QFrame* FPopup = nullptr;
    QCalendarWidget* FCalendar = nullptr;
    QDate FLastDate;
};
