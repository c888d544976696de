#pragma once
// Small helpers the reference-data windows share.

#include <QApplication>
#include <QString>

class TAppCodeForm;

// The hourglass for the length of a scope, restored on every way out.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The status line in the error colour for errors, the success colour for other texts, normal when empty.
void ShowRefDataStatus(TAppCodeForm* AForm, const QString& AText, bool AIsError);
