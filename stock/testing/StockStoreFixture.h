#pragma once
// The stock tests' store: a temporary SQLite database with modules "Firmy" and "Towary", two companies, the
// first with two warehouses and a small catalogue (goods sold in cartons of 12, a set, goods assembled by a
// recipe, a service), the product repository on a fixed clock and a session user with chosen rights.
//
//   class MyStockTest : public TStockStoreTest {};
//   TEST_F(MyStockTest, Issues) { AddStockLine(Water.Id, Currency::FromInt(5)); ... }

#include "stock/uProductRepository.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/TestDatabase.h"
#include "db/uSessionUser.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

// Registers "Firmy" and "Towary" (each once per process).
bool RegisterStockTestMigrations();

// The moment every time stamp of the fixture's repository carries: 15 January 2026, 10:00.
TDateTime StockTestClock();

class TStockStoreTest : public ::testing::Test {
protected:
    TStockStoreTest();

    // An administrator is signed in; a test signs in someone with exactly these rights ("FUNCTION:right").
    void SignInWith(const QStringList& AGranted);
    void SignInAdmin();

    QString Scalar(const QString& ASql);
    void Exec(const QString& ASql);
    // A stock line written straight into the tables, under a PW of the day: stock without the document
    // writer. Returns the line's id.
    int AddStockLine(int AProductId, Currency AQuantity, int AWarehouseId = 0, Currency APrice = {}, int ACompanyId = 0);
    // A catalogue item of the company saved through the repository.
    TProduct AddProduct(TProductKind AKind, const QString& ACode, const QString& AName, int ACompanyId = 0);
    TProductComponent AddComponent(int AOwnerId, int AComponentId, Currency AQuantity);

    bool Registered = RegisterStockTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    int Company = Db.AddCompany(QStringLiteral("Hurtownia Alfa"));
    int OtherCompany = Db.AddCompany(QStringLiteral("Sklep Beta"), QStringLiteral("7740001454"));
    TProductRepository Repo{&Db.Connection()};

    TWarehouse Shop;       // "SKLEP" of Company
    TWarehouse Wholesale;  // "HURT" of Company
    TProduct Water;        // goods "TOW-0001", GTIN 5901234123457, unit "karton" of 12 with GTIN 15901234123454
    TProduct Glass;        // goods "TOW-0002"
    TProduct Tray;         // goods "TOW-0003", assembled from 2 × Glass (a recipe)
    TProduct Transport;    // service "USL-0001"
    TProduct GiftSet;      // set "ZES-0001": 2 × Water, 1 × Glass, 1 × Transport
    TProductUnit Carton;   // Water's carton

private:
    std::optional<TSessionUserScope> FUser;
    int FDocuments = 0;
};
