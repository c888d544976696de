/*
 * Starts detached worker threads, posts calls to the application object so that they run on its
 * thread, and writes a form's status line in the colour of its kind. Workers bring results back
 * through that queue because widgets may be used on the main thread alone.
 */
#include "db/windows/uDbFormWork.h"

#include "ui/uAppCodeForm.h"
#include "ui/uAppTheme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaObject>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

void StartWindowWorker(std::function<void()> AWork)
{
    QThread* thread = QThread::create(std::move(AWork));
    // Nobody keeps the thread pointer, so the finished signal frees it; connecting before start
    // means that even very short work cannot finish unnoticed.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void QueueToMainThread(std::function<void()> ACall)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(ACall), Qt::QueuedConnection);
}

void ShowFormStatus(TAppCodeForm* AForm, const QString& AText, TFormStatusColour AColour)
{
    // The form is told just error or not, so a warning goes in as false and differs by the palette
    // colour set below.
    AForm->SetStatus(AText, AColour == TFormStatusColour::Error);
    QLabel* label = AForm->StatusLabel();
    label->setToolTip(AText.isEmpty() ? QString() : AText);
    QColor colour = NormalTextColor();
    switch (AColour) {
    case TFormStatusColour::Normal: colour = NormalTextColor(); break;
    case TFormStatusColour::Success: colour = SuccessTextColor(); break;
    case TFormStatusColour::Warning: colour = WarningTextColor(); break;
    case TFormStatusColour::Error: colour = ErrorTextColor(); break;
    }
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

void SetupPlainListGrid(TGridTableView* AView)
{
    AView->SetGridMode(true);
    AView->SetGroupByBoxVisible(false);
    AView->SetAllowGrouping(false);
    AView->SetColumnFilterButtons(false);
}
