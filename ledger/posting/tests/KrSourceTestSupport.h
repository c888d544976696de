#pragma once
// Shared pieces of the source-framework tests: the message of what an action raised and an empty
// SQLite file with no table at all.

#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/testing/TempDir.h"

#include <functional>
#include <memory>

inline std::unique_ptr<TDbConnection> KrOpenEmptySqliteFile(const TTempDir& ADir)
{
    auto c = std::make_unique<TDbConnection>(QStringLiteral("SQLite"));
    c->SetDatabase(ADir.FilePath(QStringLiteral("pusta.db")));
    c->SetSpecificOptions({QStringLiteral("SQLite.ForceCreateDatabase=True")});
    c->Open();
    return c;
}
