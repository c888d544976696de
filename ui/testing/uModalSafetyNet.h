#pragma once
// A safety net while a test waits on a modal window: after a while it closes what is still modal, the
// innermost window first. It lives as long as the returned timer, so it never fires into a later test
// of the same process and closes that test's windows.
//   const auto net = CloseModalsAfter(8000);

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <memory>

[[nodiscard]] inline std::unique_ptr<QTimer> CloseModalsAfter(int AMs, int AWindows = 1)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, [AWindows] {
        for (int i = 0; i < AWindows && QApplication::activeModalWidget(); ++i)
            QApplication::activeModalWidget()->close();
    });
    timer->start(AMs);
    return timer;
}
