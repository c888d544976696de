#pragma once
// The fixture of the contractor windows' tests: a company register on a temporary database, dialogs
// answered by the test, and the helpers that drive a window the way a user does.

#include "contractors/register/uContractorRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TestEnvironment.h"
#include "ui/uAppDialogs.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class ContractorWindowsTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    ContractorWindowsTest()
    {
        RegisterContractorMigrations();
        Db = std::make_unique<TTestDatabase>();
        Company = Db->AddCompany();
        Repo = std::make_unique<TContractorRepository>(&Db->Connection(), Company);
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Asked << AOptions.Message;
            return Answer;
        });
    }
    ~ContractorWindowsTest() override { SetAppDialogHandler(nullptr); }

    static TContractor NewContractor(const QString& AShortName, const QString& ANip = QStringLiteral("1234563218"))
    {
        TContractor c;
        InitContractor(c);
        c.ShortName = AShortName;
        c.Name = AShortName + QStringLiteral(" sp. z o.o.");
        c.TaxId = ANip;
        c.Address.CountryCode = QStringLiteral("PL");
        c.Address.Line1 = QStringLiteral("ul. Polna 1");
        c.Address.Line2 = QStringLiteral("00-001 Warszawa");
        return c;
    }
    TContractor Stored(const QString& AShortName, const QString& ANip = QStringLiteral("1234563218"))
    {
        TContractor c = NewContractor(AShortName, ANip);
        Repo->Save(c, QString());
        return c;
    }
    int Count(const QString& ASql)
    {
        TDbQuery q(Db->Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }
    QString Text(const QString& ASql)
    {
        TDbQuery q(Db->Connection(), ASql);
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    }

    // Replaces what the editor holds by typing: the whole text arrives as one key event, as a paste would.
    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->setFocus();
        AEdit->selectAll();
        if (AText.isEmpty())
            QTest::keyClick(AEdit, Qt::Key_Delete);
        else
            QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, AText, Qt::NoModifier);
    }
    // Leaves the editor, as Tab would.
    static void Leave(QLineEdit* AEdit) { emit AEdit->editingFinished(); }

    // Runs AAction on the modal dialog of type T that the next call opens.
    template <class T>
    static void OnNextModal(std::function<void(T*)> AAction)
    {
        QTimer::singleShot(0, [AAction] {
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget()))
                AAction(dialog);
        });
    }

    static void KeepGrab(QWidget* AWindow, const QString& AName)
    {
        const QString dir = TestArtifactsDir() + QStringLiteral("/contractors");
        QDir().mkpath(dir);
        AWindow->grab().save(dir + QStringLiteral("/") + AName + QStringLiteral(".png"));
    }

    std::unique_ptr<TTestDatabase> Db;
    int Company = 0;
    std::unique_ptr<TContractorRepository> Repo;
    QStringList Asked;
    int Answer = mrYes;
};
