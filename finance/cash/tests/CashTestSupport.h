/*
 * Sets up every cash test the same way and builds its data through the repositories rather than
 * with direct SQL. The fixture's members register the migrations, open the database, add the
 * company and bind the store, in that order; the constructor then creates the schema and the
 * default invoice series. A test saves a desk first, since documents copy the desk's id and
 * currency. The builders return the object they saved, or the issued invoice, for the test to go
 * on with.
 */
#pragma once
// The cash tests' book: a temporary database with the cash, invoice and purchase tables, one company, an
// administrator signed in, and builders of desks, documents and invoices.

#include "finance/cash/uCashDeskRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "invoices/storage/tests/InvoiceStorageTestSupport.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <gtest/gtest.h>

inline Currency Zl(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

inline TDateTime Day(int AYear, int AMonth, int ADay)
{
    return EncodeDate(AYear, AMonth, ADay);
}

// The rights a window is opened with, as user "jan".
inline TCashDeskAccess CashAccess(TUserPermissions ARights = {upView, upAdd, upEdit, upDelete, upPrint})
{
    // IsAdmin stays false, so CanReopen depends on whether ARights holds upDelete.
    TCashDeskAccess a;
    a.UserName = QStringLiteral("jan");
    a.Permissions = ARights;
    return a;
}

// The company a window shows, as the fixture's company is saved.
inline TCompany CashCompany(int AId)
{
    TCompany c;
    c.Id = AId;
    c.ShortName = QStringLiteral("Firma testowa");
    c.Name = QStringLiteral("Firma testowa sp. z o.o.");
    return c;
}

// Registration sits in a constructor so that it can run as a member of the fixture, ahead of the
// database member.
struct TCashSteps {
    TCashSteps()
    {
        RegisterInvoiceMigrations();
        RegisterProjectRevenueMigrations();
        RegisterCashDeskMigrations();
    }
};

class CashBookTest : public ::testing::Test {
protected:
    // Members are built in declaration order and this order matters: Steps registers the
    // migrations before Db exists, Company needs Db, and Store needs both. Destruction runs
    // backwards, so Store goes before the connection it was given.
    TInvoiceTestSignIn SignIn;
    TCashSteps Steps;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TCashDeskRepository Store{&Db.Connection(), Company};

    CashBookTest()
    {
        Store.CreateSchema();
        Store.Invoices().EnsureDefaultSeries();
    }

    qint64 Value(const QString& ASql) { return ValueOf(Db.Connection(), ASql); }

    // The main desk KG, opened on AOpening with ABalance in it.
    TCashDesk SavedDesk(TDateTime AOpening = Day(2025, 1, 1), const char* ABalance = "0", TCashReportPeriod APeriod = crpMonth,
                        const QString& ASymbol = QStringLiteral("KG"))
    {
        TCashDesk d = TCashDesk::NewDesk(Company, AOpening);
        d.Symbol = ASymbol;
        d.OpeningBalance = Zl(ABalance);
        d.ReportPeriod = APeriod;
        Store.SaveDesk(d, QStringLiteral("jan"));
        return d;
    }

    // Builds the document without saving it. The default ccOwnTransfer is allowed on both KP and
    // KW and settles no invoices, so one builder serves both kinds.
    TCashDocument Doc(const TCashDesk& ADesk, TCashDocumentKind AKind, TDateTime ADay, const char* AAmount,
                      TCashCategory ACategory = ccOwnTransfer)
    {
        TCashDocument d = TCashDocument::NewDocument(ADesk, AKind, ADay);
        d.Amount = Zl(AAmount);
        d.Category = ACategory;
        d.ContractorName = QStringLiteral("Jan Nowak");
        return d;
    }

    TCashDocument Saved(const TCashDesk& ADesk, TCashDocumentKind AKind, TDateTime ADay, const char* AAmount)
    {
        TCashDocument d = Doc(ADesk, AKind, ADay, AAmount);
        Store.SaveDocument(d, QStringLiteral("jan"));
        return d;
    }

    // An issued sales invoice of the test buyer: the net at 23 % gives the gross due.
    TInvoice Issued(const char* ANet, TDateTime AIssue)
    {
        // Issue works on the Id that inv holds after Save, so the draft must be saved first. The
        // caller gets the result of Issue, not the draft.
        TInvoice inv = DraftInvoice(Company, {ANet});
        inv.IssueDate = inv.SaleDate = AIssue;
        Store.Invoices().Save(inv, QStringLiteral("jan"));
        return Store.Invoices().Issue(inv.Id, QStringLiteral("jan"));
    }

    TPurchaseInvoice SavedPurchase(const QString& ANumber, const char* ANet, const char* AVat, const QString& ACurrency = QString())
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, Day(2025, 3, 1));
        p.Number = ANumber;
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierTaxId = QStringLiteral("5260250274");
        p.CurrencyCode = ACurrency;
        // The VAT is taken as given and not computed from the net, so a test can choose any pair.
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Zl(ANet), Zl(AVat), false)};
        p.Lines.clear();
        Store.Purchases().Save(p, QStringLiteral("jan"));
        return p;
    }

    static TCashSettlement Settles(TCashSettlementKind AKind, int AInvoiceId, const char* AAmount)
    {
        // InvoiceNumber stays empty, so validation messages that quote it show a blank there.
        TCashSettlement s;
        s.Kind = AKind;
        s.InvoiceId = AInvoiceId;
        s.Amount = Zl(AAmount);
        return s;
    }
};
