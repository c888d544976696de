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
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void QueueToMainThread(std::function<void()> ACall)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(ACall), Qt::QueuedConnection);
}

void ShowFormStatus(TAppCodeForm* AForm, const QString& AText, TFormStatusColour AColour)
{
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

namespace {

void FormWorkApplyMinimum(QWidget* AForm, int AWidth, int AHeight)
{
    AForm->setMinimumSize(std::max(AForm->minimumWidth(), AWidth), std::max(AForm->minimumHeight(), AHeight));
    if (AForm->width() < AWidth || AForm->height() < AHeight)
        AForm->resize(std::max(AForm->width(), AWidth), std::max(AForm->height(), AHeight));
}

// Puts the design size back whenever a later fitting of the window made it smaller.
class TFormWorkMinimumKeeper : public QObject {
public:
    TFormWorkMinimumKeeper(QWidget* AForm, int AWidth, int AHeight) : QObject(AForm), FWidth(AWidth), FHeight(AHeight)
    {
        setObjectName(QStringLiteral("MinimumKeeper"));
        AForm->installEventFilter(this);
    }
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        auto* form = static_cast<QWidget*>(AWatched);
        if (AEvent->type() == QEvent::Resize && (form->width() < FWidth || form->height() < FHeight)) {
            QPointer<QWidget> guard = form;
            const int w = FWidth, h = FHeight;
            QTimer::singleShot(0, form, [guard, w, h] {
                if (guard)
                    FormWorkApplyMinimum(guard, w, h);
            });
        }
        return false;
    }

private:
    int FWidth;
    int FHeight;
};

} // namespace

void KeepMinimumClientSize(QWidget* AForm, int AWidth, int AHeight)
{
    if (!AForm->findChild<TFormWorkMinimumKeeper*>(QStringLiteral("MinimumKeeper"), Qt::FindDirectChildrenOnly))
        new TFormWorkMinimumKeeper(AForm, AWidth, AHeight);
    FormWorkApplyMinimum(AForm, AWidth, AHeight);
}

void SetupPlainListGrid(TGridTableView* AView)
{
    AView->SetGridMode(true);
    AView->SetGroupByBoxVisible(false);
    AView->SetAllowGrouping(false);
    AView->SetColumnFilterButtons(false);
}
