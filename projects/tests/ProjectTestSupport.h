#pragma once
// A temporary SQLite database with the users' and the projects' tables, a company or two and a session
// user holding every right on the projects.
#include "projects/uProjectRepository.h"
#include "projects/uProjectSchema.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uSessionUser.h"
#include "platform/data/DbQuery.h"
#include "users/uUserSchema.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

struct TProjectModulesFirst {
    TProjectModulesFirst()
    {
        RegisterUserMigrations();
        RegisterProjectModule();
    }
};

// A write of a rights table and the one projects' right that opens it.
struct TProjectRightsWrite {
    const char* What;
    QString Right;
    std::function<void()> Run;
};

// Each write is refused with no right and with all the others (the projects' view and other writes, the invoices'
// same right), leaving ASnapshot as it was, and goes through with its own right alone.
inline void ExpectWritesNeedTheirRights(const std::vector<TProjectRightsWrite>& AWrites, const std::function<int()>& ASnapshot)
{
    for (const TProjectRightsWrite& w : AWrites) {
        QStringList others{QStringLiteral("PROJECTS:podglad"), QStringLiteral("INVOICES:") + w.Right};
        for (const char* r : {"dodawanie", "edycja", "kasowanie"})
            if (w.Right != QLatin1String(r))
                others << QStringLiteral("PROJECTS:") + QLatin1String(r);
        for (const QStringList& rights : {QStringList{}, others}) {
            TSessionUserScope user(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), rights));
            const int before = ASnapshot();
            EXPECT_THROW(w.Run(), EProjectError) << w.What << " with " << rights.join(u',').toStdString();
            EXPECT_EQ(ASnapshot(), before) << w.What;
        }
        TSessionUserScope user(
            std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("PROJECTS:") + w.Right}));
        const int before = ASnapshot();
        EXPECT_NO_THROW(w.Run()) << w.What;
        EXPECT_NE(ASnapshot(), before) << w.What;
    }
}

class ProjectRepositoryFixture : public ::testing::Test {
protected:
    TProjectModulesFirst Modules;
    TTestDatabase Db;
    TSessionUserScope User{std::make_shared<TFixedSessionUser>(
        QStringLiteral("anna"),
        QStringList{QStringLiteral("PROJECTS:dodawanie"), QStringLiteral("PROJECTS:edycja"),
                    QStringLiteral("PROJECTS:kasowanie")})};
    TProjectRepository Repo{&Db.Connection()};
    int Company = 0;

    void SetUp() override
    {
        Repo.CreateSchema();
        Company = Db.AddCompany();
    }

    TProject NewProject(const QString& ACode, int ACompany = 0)
    {
        TProject p;
        p.CompanyId = ACompany ? ACompany : Company;
        p.Code = ACode;
        p.Name = QStringLiteral("Sklep internetowy");
        return p;
    }

    TProject Saved(const QString& ACode, int ACompany = 0)
    {
        TProject p = NewProject(ACode, ACompany);
        Repo.SaveProject(p, QStringLiteral("anna"));
        return p;
    }

    int Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInteger();
    }

    // A task row written directly: the task operations are not part of this library yet.
    int AddTask(int AProjectId, int AColumnId, int ANumber, const QString& AExtraColumns = {}, const QString& AExtraValues = {})
    {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO zadanie (id_projekt, id_projekt_kolumna, numer, tytul%1) "
                                               "VALUES (%2, %3, %4, 'Zadanie'%5)")
                                    .arg(AExtraColumns)
                                    .arg(AProjectId)
                                    .arg(AColumnId)
                                    .arg(ANumber)
                                    .arg(AExtraValues));
        return Scalar(QStringLiteral("SELECT MAX(id) FROM zadanie"));
    }
};
