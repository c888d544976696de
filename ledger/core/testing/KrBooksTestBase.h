#pragma once
// What the books' fixtures share: a temporary database with the module registered before it migrates, the
// company "Alfa" kept in books, the ledger repositories and a signed-in administrator.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "ledger/core/uKrJournalRepository.h"
#include "platform/data/DbQuery.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

// A debit entry on ADebit and a credit entry on ACredit, both of AAmount, the accounts named by number.
inline void KrAddEntryPair(TKrDocument& ADocument, const QString& ADebit, const QString& ACredit, Currency AAmount)
{
    for (const TKrSide side : {ksDebit, ksCredit}) {
        TKrEntry e;
        e.Side = side;
        e.AccountNumber = side == ksDebit ? ADebit : ACredit;
        e.Amount = AAmount;
        ADocument.Entries.append(e);
    }
}

class KrBooksTestBase : public ::testing::Test {
protected:
    // ARegistered: the module's registration, run before the database (and its migration) is made.
    explicit KrBooksTestBase(bool ARegistered) : FRegistered(ARegistered) {}

    // The company and the fixed clock of the books.
    void AddFirm()
    {
        Repo.SetClock([] { return EncodeDateTime(2026, 2, 10, 9, 30, 0, 0); });
        Firm = Db.AddCompany(QStringLiteral("Alfa"));
    }
    // The calendar year AYear of the company.
    TKrYear AddYear(qint32 AFirm, int AYear = 2025)
    {
        TKrYear y;
        InitKrYear(y, AFirm, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
        Repo.CreateYear(y, QStringLiteral("test"));
        return y;
    }
    qint64 Count(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Fields(0).AsInt64();
    }
    // The first field of the first row, empty without a row.
    QString Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    }
    TKrAccount SaveAccount(qint32 AYearId, const QString& ANumber, TKrAccountKind AKind,
                           const std::function<void(TKrAccount&)>& AChange = {})
    {
        TKrAccount a;
        InitKrAccount(a, 0, AYearId);
        a.Number = ANumber;
        a.Name = QStringLiteral("Konto ") + ANumber;
        a.Kind = AKind;
        if (AChange)
            AChange(a);
        Repo.SaveAccount(a, QStringLiteral("test"));
        return a;
    }

    bool FRegistered;
    TSignedInAdmin SignedIn; // before the fixture's own writes, so they pass the rights checks
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journals{&Repo};
    qint32 Firm = 0;
};
