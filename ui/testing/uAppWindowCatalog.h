#pragma once
// The windows a library builds, registered by that library's test executable, so the frame's checks
// (text that fits at every scale, the focus chain) run on every window. A library adds one registration
// per window to a file of its tests:
//
//   ARDENO_APP_WINDOW(CompanyForm, [] { return AppWindowSample(std::make_unique<TfrmCompany>()); });
//
// A window that needs a database or services returns them as the sample's context.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

struct TAppWindowSample {
    // Whatever the window works on (a temporary database, repositories); freed after the window.
    std::shared_ptr<void> Context;
    std::unique_ptr<QWidget> Window;
};

using TAppWindowMaker = std::function<TAppWindowSample()>;

struct TAppWindowEntry {
    QString Name;
    TAppWindowMaker Make;
};

bool RegisterAppWindow(const QString& AName, TAppWindowMaker AMake);
const std::vector<TAppWindowEntry>& AppWindowCatalog();
// A test executable whose windows keep their Alt letters apart on every page of their tabs asks the catalog's
// check to turn each page (a static bool of one of its files holds the answer, always true).
bool CheckAcceleratorsOnEveryPage();
bool AcceleratorsCheckedOnEveryPage();

template <class TContext = void>
TAppWindowSample AppWindowSample(std::unique_ptr<QWidget> AWindow, std::shared_ptr<TContext> AContext = nullptr)
{
    TAppWindowSample s;
    s.Context = std::move(AContext);
    s.Window = std::move(AWindow);
    return s;
}

#define ARDENO_APP_WINDOW(NAME, ...) \
    static const bool ArdenoAppWindow_##NAME = RegisterAppWindow(QStringLiteral(#NAME), __VA_ARGS__)
