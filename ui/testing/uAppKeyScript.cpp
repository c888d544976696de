#include "ui/testing/uAppKeyScript.h"

#include "ui/uAppMnemonics.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTabBar>
#include <QtCore/private/qobject_p.h>
#include <QtCore/private/qthread_p.h>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iostream>

namespace {

int KeyOfChar(QChar AChar)
{
    const char16_t c = AChar.toLower().unicode();
    return c >= u'0' && c <= u'9' ? Qt::Key_0 + (c - u'0') : Qt::Key_A + (c - u'a');
}

QString ShownCaption(QWidget* AWindow, const QString& ACaption)
{
    for (QWidget* w : AWindow->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && PlainCaption(button->text()) == ACaption)
            return button->text();
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() && PlainCaption(label->text()) == ACaption)
            return label->text();
        if (auto* bar = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < bar->count(); ++i)
                if (PlainCaption(bar->tabText(i)) == ACaption)
                    return bar->tabText(i);
    }
    return {};
}

QString WidgetText(const QWidget* AWidget)
{
    if (!AWidget)
        return QStringLiteral("none");
    QString text = QString::fromLatin1(AWidget->metaObject()->className());
    if (!AWidget->objectName().isEmpty())
        text += QLatin1Char(' ') + AWidget->objectName();
    if (!AWidget->isVisible())
        text += QStringLiteral(" (hidden)");
    return text;
}

// A window closed by a timer of the same pass of its event loop as the script's own timer is hidden, but its
// exec() has not returned: the caller has not yet read what the window did (the document has not loaded the
// line just saved), so a step ready on the window beneath would act on a state the user never sees.
bool InnermostLoopRunning()
{
    const QThreadData* data = QObjectPrivate::get(QCoreApplication::instance())->threadData.loadRelaxed();
    return data->eventLoops.isEmpty() || data->eventLoops.top()->isRunning();
}

} // namespace

QString KeyStateText()
{
    QWidget* focus = QApplication::focusWidget();
    return QStringLiteral("active window %1, modal %2, focus %3 in %4, popup %5")
        .arg(WidgetText(QApplication::activeWindow()), WidgetText(QApplication::activeModalWidget()), WidgetText(focus),
             WidgetText(focus ? focus->window() : nullptr), WidgetText(QApplication::activePopupWidget()));
}

QWidget* KeyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

void PressKey(int AKey, Qt::KeyboardModifiers AModifiers)
{
    QWidget* target = KeyTarget();
    ASSERT_TRUE(target) << "no window takes keys";
    QTest::keyClick(target, static_cast<Qt::Key>(AKey), AModifiers);
}

void TypeText(const QString& AText)
{
    for (QChar c : AText) {
        QWidget* target = KeyTarget();
        ASSERT_TRUE(target);
        if (c.unicode() < 128)
            QTest::keyClicks(target, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void AltFor(QWidget* AWindow, const QString& ACaption)
{
    const QString shown = ShownCaption(AWindow, ACaption);
    const QChar letter = MnemonicLetter(shown);
    ASSERT_FALSE(letter.isNull()) << "no letter on " << ACaption.toStdString() << " (" << shown.toStdString() << ")";
    PressKey(KeyOfChar(letter), Qt::AltModifier);
}

void TKeyScript::Then(const QString& AName, std::function<bool()> AReady, std::function<void()> ADo)
{
    FSteps.push_back({AName, std::move(AReady), std::move(ADo)});
}

QString TKeyScript::Run(int ATimeoutMs)
{
    FDeadline.start();
    FTimeout = ATimeoutMs;
    QTimer::singleShot(0, &FContext, [this] { Tick(); });
    // Each step has the time to become ready, so a loaded machine slows the script without failing it; the
    // whole wait is bounded by every step's share.
    const int bound = static_cast<int>(std::min<qint64>((static_cast<qint64>(FSteps.size()) + 1) * (ATimeoutMs + 2000), INT_MAX));
    static_cast<void>(QTest::qWaitFor([this] { return FNext >= FSteps.size() || FStuck; }, bound));
    return FNext >= FSteps.size() && !FStuck ? QString() : FSteps[FNext].Name;
}

void TKeyScript::Tick()
{
    if (FNext >= FSteps.size() || FStuck)
        return;
    if (FDeadline.elapsed() > FTimeout) {
        FStuck = true;
        std::cerr << "key script stuck at " << FSteps[FNext].Name.toStdString() << ": " << KeyStateText().toStdString() << std::endl;
        if (OnStuck)
            OnStuck();
        // Past the windows' own done(): a question asked on closing would start a loop of its own inside
        // this timer, which then could not fire again to close it.
        QObject::connect(&FCloser, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->QDialog::done(QDialog::Rejected);
        });
        FCloser.start(50);
        return;
    }
    if (!InnermostLoopRunning() || !FSteps[FNext].Ready()) {
        QTimer::singleShot(20, &FContext, [this] { Tick(); });
        return;
    }
    const TStep& step = FSteps[FNext++];
    FDeadline.restart();
    QTimer::singleShot(20, &FContext, [this] { Tick(); });
    step.Do();
}

bool ModalHasKeys(QWidget* AWindow)
{
    if (!AWindow || QApplication::activeModalWidget() != AWindow || !AWindow->isVisible())
        return false;
    if (QApplication::activeWindow() != AWindow)
        QApplication::setActiveWindow(AWindow);
    return AWindow->isAncestorOf(QApplication::focusWidget());
}

bool WindowHasKeys(QWidget* AWindow)
{
    if (QApplication::activeModalWidget())
        return false;
    QApplication::setActiveWindow(AWindow);
    return AWindow->isAncestorOf(QApplication::focusWidget());
}
