#pragma once
// The stock hub's tests: a main window with the tabbed frame, every stock key bound to a plain widget that
// records its making, dialogs answered and recorded, and users with chosen rights both as the session's
// copy and as the signed-in user.

#include "stock/hub/uStockWindows.h"

#include "db/testing/FixedSessionUser.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace stockhubtest {

inline QString S(const char* AText) { return QString::fromUtf8(AText); }

// "PRODUCTS:podglad" → the user's own right, and the same for the signed-in user.
inline TUser UserWith(const QStringList& AGranted)
{
    TUser user;
    user.Id = 7;
    user.Login = S("ola");
    for (const QString& grant : AGranted) {
        const QString code = grant.section(u':', 0, 0);
        const QString right = grant.section(u':', 1, 1);
        for (const TUserPermission p : {TUserPermission::upView, TUserPermission::upAdd, TUserPermission::upEdit, TUserPermission::upDelete})
            if (PermissionCode(p) == right) user.Permissions.append({code, TUserPermissions{p}});
    }
    return user;
}

class StockHubWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Main.setCentralWidget(new QMdiArea);
        Main.resize(900, 600);
        TAppMdi::Initialize(&Main);
        SavedCreators = StockWindowCreators();
        StockWindowCreators().clear();
        for (const TStockWindowEntry& entry : TStockWindows::AllEntries()) {
            const QString key = entry.Key;
            StockWindowCreators().insert(key, [this, key](TStockWindows&) -> QWidget* {
                Made.append(key);
                return new QWidget;
            });
        }
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Dialogs.append(AOptions.Title + S(": ") + AOptions.Message);
            return ButtonModalResult(AOptions.EffectiveDefaultButton());
        });
    }
    void TearDown() override
    {
        SetAppDialogHandler(nullptr);
        TAppMdi::FreeAll();
        TAppMdi::Finalize();
        StockWindowCreators() = SavedCreators;
        SetSessionUser(nullptr);
    }
    void SignIn(const QStringList& AGranted)
    {
        User = UserWith(AGranted);
        SetSessionUser(std::make_shared<TFixedSessionUser>(User.Login, AGranted));
    }

    QMainWindow Main;
    QHash<QString, TStockWindowCreateFunc> SavedCreators;
    QStringList Made;
    QStringList Dialogs;
    TUser User;
};

} // namespace stockhubtest
