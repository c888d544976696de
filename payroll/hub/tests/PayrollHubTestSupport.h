#pragma once
// A session of the running program on a temporary SQLite database, a ribbon with its layout whose tab and
// groups are made by caption, and fake payroll windows for the catalog.

#include "db/testing/LogText.h"
#include "db/uDatabase.h"
#include "payroll/windows/uPayrollWindowCatalog.h"
#include "platform/testing/TempDir.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilMainForm.h"
#include "ui/uAppMdi.h"

#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QToolBar>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

class PayrollHubTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toUtf8());
        ClearSession(Session);
        Main.setCentralWidget(new QMdiArea);
        Main.resize(900, 600);
        TAppMdi::Initialize(&Main);
        Ribbon.Tab = [this](const QString& ACaption) {
            if (!Tabs.contains(ACaption)) Tabs.insert(ACaption, Layout.AddTab(ACaption, -1));
            return Tabs.value(ACaption);
        };
        Ribbon.Group = [this](const QString& ACaption) {
            if (!Groups.contains(ACaption)) Groups.insert(ACaption, Layout.AddBar(ACaption));
            return Groups.value(ACaption);
        };
        Ribbon.Session = &Session;
    }
    void TearDown() override
    {
        TAppMdi::FreeAll();
        TAppMdi::Finalize();
        TPayrollWindowCatalog::BuiltInRows() = nullptr;
        qunsetenv("QEV_LOG_DIRECTORY");
    }

    // The session's database on a new SQLite file.
    void Connect(const QString& AFile = QStringLiteral("baza.db"))
    {
        TDbConnectionParams params;
        params.Provider = QStringLiteral("SQLite");
        params.Database = Temp.FilePath(AFile);
        QString error;
        ASSERT_TRUE(TdmDatabase::CreateSQLiteDatabase(params.Database, error)) << error.toStdString();
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(params));
    }

    // A window of the fake catalog: a plain widget that records its opening.
    TPayrollWindowCreateFunc Creator(const QString& AKey)
    {
        return [this, AKey](const TPayrollWindowContext&) -> QWidget* {
            Opened.append(AKey);
            return new QWidget;
        };
    }
    // The hub's rows as the tests see them: one per group in the hub's order, shared ones where the hub has them.
    void FakeRows()
    {
        TPayrollWindowCatalog::BuiltInRows() = [this] {
            auto row = [this](const char* AKey, TPayrollRibbonGroup AGroup, const QStringList& AFunctions, bool AShared = false) {
                TPayrollWindowEntry entry = MakePayrollWindowEntry(QLatin1String(AKey), QLatin1String(AKey), QString(), TAppIcon::aiUser,
                                                                   AGroup, AFunctions, Creator(QLatin1String(AKey)));
                entry.Shared = AShared;
                entry.RequiresCompany = false;
                return entry;
            };
            return TPayrollWindowEntries{
                row("PELVAN_OSOBY", prgStaff, {"CIVIL_CONTRACTS", "EMPLOYMENT_CONTRACTS"}),
                row("PELVAN_UMOWY_O_PRACE", prgStaff, {"EMPLOYMENT_CONTRACTS"}),
                row("PELVAN_LISTY_PLAC", prgPay, {"PAYROLLS"}),
                row("PELVAN_PRZELEWY", prgPayer, {"TRANSFERS"}, true),
                row("PELVAN_UMOWY", prgContracts, {"CIVIL_CONTRACTS"}),
                row("INDICATORS", prgRegisters, {"INDICATORS"}, true),
            };
        };
    }

    TTempDir Temp;
    QMainWindow Main;
    TVerbilSession Session;
    TAppRibbon AppRibbon;
    TAppRibbonLayout Layout{&AppRibbon};
    TVerbilRibbonContext Ribbon;
    QMap<QString, QWidget*> Tabs;
    QMap<QString, QToolBar*> Groups;
    QStringList Opened;
};
