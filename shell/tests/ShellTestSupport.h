#pragma once
// A private folder with its own log file and connection file, dialogs answered by the test, and the
// program-wide hooks put back afterwards.

#include "db/uSessionUser.h"
#include "db/uDbConnectionConfig.h"
#include "db/uLogger.h"
#include "platform/testing/TempDir.h"
#include "shell/uVerbilApp.h"
#include "ui/uAppDialogs.h"
#include "users/uAppStartup.h"

#include <QFile>
#include <QList>
#include <gtest/gtest.h>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toUtf8());
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Dialogs.append(AOptions);
            return Dialogs.size() > 20 ? mrNo : DialogAnswer; // a loop that keeps asking ends the test
        });
    }
    void TearDown() override
    {
        SetAppDialogHandler(nullptr);
        qunsetenv("QEV_LOG_DIRECTORY");
        VerbilModules() = TVerbilModuleHooks();
        VerbilStartupSteps() = TVerbilStartupSteps();
        TAppStartup::ConnectionWindow() = nullptr;
        ResetSqlServiceWaitEnvironment();
        RestartRequested() = false;
        SetSessionUser(nullptr);
    }

    QString LogText() const
    {
        QFile f(LogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TDbConnectionParams SqliteParams(const QString& AName = QStringLiteral("Testowa")) const
    {
        TDbConnectionParams p;
        p.Name = AName;
        p.Provider = QStringLiteral("SQLite");
        p.Database = Temp.FilePath(QStringLiteral("baza.db"));
        p.SpecificOptions = QStringLiteral("SQLite.ForceCreateDatabase=True");
        return p;
    }

    QString WriteConfig(const TDbConnectionParams& AParams) const
    {
        const QString file = Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat"));
        TDbConnectionConfig config;
        config.AddOrUpdate(AParams);
        config.SetDefaultName(AParams.Name);
        config.SaveToFile(file);
        return file;
    }

    TTempDir Temp;
    QList<TAppDialogOptions> Dialogs;
    int DialogAnswer = mrCancel;
};
