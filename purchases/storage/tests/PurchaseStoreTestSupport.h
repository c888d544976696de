/*
 * Gives each test its own database, company and repository, with a user signed in for as long as
 * the test object lives. A test usually builds an invoice with Purchase, changes what matters to
 * it, stores it through Saved and then reads the result back through the repository or with
 * Scalar.
 */
#pragma once
// A temporary database with the purchase store's modules, a signed-in administrator and purchases that pass
// validation.

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "purchases/storage/uPurchaseRepository.h"

#include <gtest/gtest.h>
#include <functional>

inline Currency Money(const char* AText)
{
    return Currency::FromString(QString::fromUtf8(AText));
}

// Sets the session user on construction and clears it on destruction, so no test leaves its user
// to the next one.
struct TPurchaseTestSignIn {
    std::shared_ptr<ISessionUser> User = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TPurchaseTestSignIn() { SetSessionUser(User); }
    ~TPurchaseTestSignIn() { SetSessionUser(nullptr); }
};

class PurchaseStoreTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the user is signed in before the
    // database opens and until it is gone, and Repo needs both Db and Company.
    TPurchaseTestSignIn SignIn;
    TTestDatabase Db;
    int Company = Db.AddCompany();
    TPurchaseRepository Repo{&Db.Connection(), Company};

    // An approved domestic purchase at 23 % received on its issue day.
    TPurchaseInvoice Purchase(const QString& ANumber, const QString& ATaxId, TDateTime AIssue, const char* ANet = "100.00",
                              const char* AVat = "23.00")
    {
        TPurchaseInvoice p = NewPurchaseInvoice(Company, AIssue);
        p.State = TPurchaseState::pstApproved;
        p.Number = ANumber;
        p.SupplierName = QStringLiteral("Dostawca sp. z o.o.");
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = ATaxId;
        p.IssueDate = AIssue;
        p.PurchaseDate = AIssue;
        p.ReceiptDate = AIssue;
        // A marker that needs no KSeF number, so the invoice can be stored without one.
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        p.Amounts = {MakePurchaseAmount(QStringLiteral("23"), Money(ANet), Money(AVat), false)};
        p.Lines.clear();
        return p;
    }

    // Save works on the copy, so the id it assigns is found only in the returned invoice, not in
    // the caller's argument.
    TPurchaseInvoice Saved(TPurchaseInvoice AInvoice)
    {
        Repo.Save(AInvoice, QStringLiteral("jan"));
        return AInvoice;
    }

    // Returns the first field of the first row as text, or an empty string when there is no row,
    // which toInt then turns into 0.
    QString Scalar(const QString& ASql)
    {
        TDbQuery q(Db.Connection(), ASql);
        q.Open();
        return q.Eof() ? QString() : q.Fields(0).AsString();
    }

    int Count(const QString& ATable) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + ATable).toInt(); }
};
