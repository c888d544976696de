#pragma once
// Tests reach a window's buttons, editors and grids by name, not through a getter per widget:
//   WindowPart<QPushButton>(form, "Zapisz"), WindowPart<TNumberEdit>(form, "Kwota"),
//   WindowPart<TGridTableView>(form, "Numer").
// A name is the control's object name, the text of a button, check box or label, the caption the frame
// placed beside a field, or for a grid the caption of one of its columns; "&" and a closing ":" are ignored
// on both sides. A window without exactly one such control of that type fails the test with the window's
// class and the name looked for.

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <stdexcept>

// Whether AControl carries the name (see above).
bool WindowPartHasName(const QWidget* AControl, const QString& AName);
// Records the test's failure and raises: the window's class, the type and the name looked for, and how many
// it found.
[[noreturn]] void FailWindowPart(const QWidget* AWindow, const char* AType, const QString& AName, qsizetype AFound);

template <typename T>
QList<T*> WindowParts(const QWidget* AWindow, const QString& AName)
{
    QList<T*> found;
    if (!AWindow)
        return found;
    for (T* control : AWindow->findChildren<T*>())
        if (WindowPartHasName(control, AName))
            found << control;
    return found;
}

template <typename T>
T* WindowPart(const QWidget* AWindow, const QString& AName)
{
    const QList<T*> found = WindowParts<T>(AWindow, AName);
    if (found.size() != 1)
        FailWindowPart(AWindow, T::staticMetaObject.className(), AName, found.size());
    return found.front();
}

template <typename T>
T* WindowPart(const QWidget* AWindow, const char* AName)
{
    return WindowPart<T>(AWindow, QString::fromUtf8(AName));
}

template <typename T>
QList<T*> WindowParts(const QWidget* AWindow, const char* AName)
{
    return WindowParts<T>(AWindow, QString::fromUtf8(AName));
}

template <typename T, typename TWindow>
QList<T*> WindowParts(const std::unique_ptr<TWindow>& AWindow, const char* AName)
{
    return WindowParts<T>(AWindow.get(), QString::fromUtf8(AName));
}

// The window's one helper object of type T (a date filter, a grid search): not a widget, so found by type.
template <typename T>
T* WindowObject(const QWidget* AWindow)
{
    const QList<T*> found = AWindow ? AWindow->findChildren<T*>() : QList<T*>();
    if (found.size() != 1)
        FailWindowPart(AWindow, T::staticMetaObject.className(), QString(), found.size());
    return found.front();
}

template <typename T, typename TWindow>
T* WindowObject(const std::unique_ptr<TWindow>& AWindow)
{
    return WindowObject<T>(AWindow.get());
}

// A window a test holds by its owning pointer.
template <typename T, typename TWindow>
T* WindowPart(const std::unique_ptr<TWindow>& AWindow, const char* AName)
{
    return WindowPart<T>(AWindow.get(), QString::fromUtf8(AName));
}
