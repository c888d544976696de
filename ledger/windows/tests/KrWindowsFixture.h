/*
 * Prepares a working ledger in the member initialisers, so a test body starts with stored records
 * and their ids. Initialisation runs from top to bottom, and several members call helper methods
 * that read members declared above them, which makes the declaration order part of the logic. The
 * same helpers let tests add further years, accounts and documents. TearDown then undoes what is
 * registered outside the object, while the members still exist.
 */
#pragma once
// A temporary database with one company, its year 2025 (today is 15.03.2025), a small chart of accounts
// and the working copies of accounting documents, for the tests of the ledger windows.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "ledger/windows/uKrDocumentDraft.h"
#include "platform/testing/FakeClock.h"
#include "ui/uAppDialogs.h"
#include "platform/testing/QtPrinters.h"

#include <gtest/gtest.h>

// With AApprove false the user can still view approvals but not change them, while the other areas
// keep full rights; this lets a test isolate the approval right.
inline TKrJournalAccess KrWindowsAccess(bool AApprove = true)
{
    TKrJournalAccess a;
    a.UserName = QStringLiteral("Ewa");
    a.UserId = 7;
    const TUserPermissions all{upView, upAdd, upEdit, upDelete, upPrint};
    a.Journal = all;
    a.Approve = AApprove ? all : TUserPermissions{upView};
    a.Reports = all;
    a.Closing = all;
    a.Accounts = all;
    return a;
}

class KrWindowsFixture : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn; // first, so the fixture's own writes pass the rights checks
    // Declared ahead of the database and the records, so whatever reads the clock while they are
    // built already gets the fixed time.
    TFakeClock Clock{QDateTime(QDate(2025, 3, 15), QTime(14, 30))};
    bool FRegistered = RegisterKrMigrations() && RegisterKrJournalMigrations();
    TTestDatabase Db;
    TCompanyRepository Companies{&Db.Connection()};
    TKrRepository Repo{&Db.Connection(), &Companies};
    TKrJournalRepository Journal{&Repo};
    qint32 CompanyId = Db.AddCompany(QStringLiteral("Alfa"));
    TCompany Company = ReadCompany();
    TKrJournalAccess Access = KrWindowsAccess();
    // Must stay below Companies, Repo and CompanyId and above the accounts: AddYear uses the
    // former, and AddAccount reads Year.Id.
    TKrYear Year = AddYear(2025);
    TKrAccount Bank = AddAccount(QStringLiteral("130"));
    TKrAccount Clients = AddAccount(QStringLiteral("201"));
    TKrAccount Settlements = AddAccount(QStringLiteral("230"));
    TKrAccount Euro = AddAccount(QStringLiteral("230-01"), QStringLiteral("EUR"));
    TKrDocumentDraftDefinition Definition{&Journal, CompanyId};
    TDocumentDrafts Drafts{&Db.Connection(), &Definition, Access.DraftOwner(CompanyId)};

    void TearDown() override
    {
        // Removes a handler a test may have installed; it could otherwise capture locals of a
        // finished test and be called in the next one.
        SetAppDialogHandler(nullptr);
        UnregisterKrJournalModule();
    }

    TCompany ReadCompany()
    {
        TCompany c;
        Companies.FindById(CompanyId, c);
        return c;
    }
    TKrYear AddYear(int AYear)
    {
        TKrYear y;
        InitKrYear(y, CompanyId, EncodeDate(AYear, 1, 1), EncodeDate(AYear, 12, 31));
        // Storing the year gives y its id, so the returned copy can be used for accounts and
        // documents.
        Repo.CreateYear(y, QStringLiteral("test"));
        return y;
    }
    TKrAccount AddAccount(const QString& ANumber, const QString& ACurrency = QString(), bool AActive = true)
    {
        TKrAccount a;
        // Accounts go to the 2025 year held in Year, even after a test has added another year.
        InitKrAccount(a, 0, Year.Id);
        a.Number = ANumber;
        a.Name = QStringLiteral("Konto ") + ANumber;
        a.CurrencyCode = ACurrency;
        a.Active = AActive;
        Repo.SaveAccount(a, QStringLiteral("test"));
        return a;
    }
    // Amounts are given as text, so no floating-point literal takes part in the comparison of
    // money.
    static Currency Money(const char* AText) { return Currency::FromString(QString::fromLatin1(AText)); }
    static TKrEntry Entry(TKrSide ASide, qint32 AAccountId, const char* AAmount)
    {
        TKrEntry e;
        e.Side = ASide;
        e.AccountId = AAccountId;
        e.Amount = Money(AAmount);
        return e;
    }
    // A buffer document of AAmount on 130/201, posted on 03.03.2025.
    TKrDocument SavedDocument(const char* AAmount = "100")
    {
        TKrDocument d;
        InitKrDocument(d, CompanyId, Year.Id);
        d.PostingDate = EncodeDate(2025, 3, 3);
        d.JournalCode = QStringLiteral("PK");
        d.Description = QStringLiteral("Wpłata od odbiorcy");
        d.Entries = {Entry(ksDebit, Bank.Id, AAmount), Entry(ksCredit, Clients.Id, AAmount)};
        Journal.Save(d, QStringLiteral("anna"));
        return d;
    }
    qint64 Count(const QString& ATable)
    {
        // A table name cannot be a bound parameter, so it is joined into the statement. COUNT(*)
        // returns one row even for an empty table, which makes reading the first field valid.
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM ") + ATable);
        q.Open();
        return q.Fields(0).AsInt64();
    }
};
