/*
 * Opens SQLite connections for the data tests and reads single values through them.
 */
#pragma once

#include "platform/data/DbConnection.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/TempDir.h"

#include <memory>

// A fresh SQLite file in a private folder.
inline std::unique_ptr<TDbConnection> OpenTestSQLite(const QString& APath, const QStringList& AOptions = {})
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(APath);
    QStringList options = AOptions;
    // Added to a copy of the caller's options, so that a missing file is created.
    options << QStringLiteral("SQLite.ForceCreateDatabase=True");
    c->SetSpecificOptions(options);
    c->Open();
    return c;
}

inline QVariant ScalarOf(TDbConnection& AConnection, const QString& ASql)
{
    TDbQuery q(AConnection, ASql);
    q.Open();
    // A result without rows gives an invalid QVariant.
    return q.Eof() ? QVariant() : q.Fields(0).Value();
}
