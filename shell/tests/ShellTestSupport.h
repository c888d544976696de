#pragma once
// A private folder with its own log file and connection file, dialogs answered by the test, and the
// program-wide hooks put back afterwards.

#include "db/uAppDataDirectory.h"
#include "db/testing/LogText.h"
#include "db/uDatabase.h"
#include "db/uDbConnectionConfig.h"
#include "db/uFileEncryption.h"
#include "db/uLogger.h"
#include "db/uSessionUser.h"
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
        // The data folder (connection file, installation key, the first start's database) is the test's own.
        SetAppDataDirectory(Temp.Path());
        FSavedKey = qgetenv(TFileEncryption::KeyVariableName);
        qunsetenv(TFileEncryption::KeyVariableName);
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
        SetAppDataDirectory(QString());
        if (!FSavedKey.isEmpty())
            qputenv(TFileEncryption::KeyVariableName, FSavedKey);
        VerbilModules() = TVerbilModuleHooks();
        VerbilStartupSteps() = TVerbilStartupSteps();
        TAppStartup::ConnectionWindow() = nullptr;
        ResetSqlServiceWaitEnvironment();
        RestartRequested() = false;
        SetSessionUser(nullptr);
    }

    QString LogText() const
    {
        return TestLogText();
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

    // The connection file with AParams as its default; a SQLite database that the params ask to create is made
    // here, as the first start does (the file never keeps that option).
    QString WriteConfig(const TDbConnectionParams& AParams) const
    {
        QString error;
        if (TdmDatabase::AsksToCreateDatabase(AParams) && !QFile::exists(AParams.Database)) {
            EXPECT_TRUE(TdmDatabase::CreateSQLiteDatabase(AParams.Database, error)) << error.toStdString();
        }
        const QString file = Temp.FilePath(QStringLiteral("Verbil_Polaczenia.dat"));
        TDbConnectionConfig config;
        config.AddOrUpdate(AParams);
        config.SetDefaultName(AParams.Name);
        config.SaveToFile(file);
        return file;
    }

    TTempDir Temp;
    QByteArray FSavedKey;
    QList<TAppDialogOptions> Dialogs;
    int DialogAnswer = mrCancel;
};
