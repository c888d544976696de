#pragma once
// The store of official schema files in table schemat_xml: rows only grow, the newest row of a file name
// wins, and only a row's validity period may change later (by a source with a later PeriodChanged).

#include "platform/data/DbConnection.h"
#include "refdata/schemas/uXmlSchema.h"

class TDbQuery;

class TXmlSchemaRepository {
public:
    // EArgumentNilException without a connection; EXmlSchemaError for a provider other than SQL Server or SQLite.
    explicit TXmlSchemaRepository(TDbConnection* AConnection);

    static bool IsSupportedProvider(const QString& AProvider);
    bool SchemaExists();
    void CreateSchema();

    TXmlSchemaFiles GetSchemas(bool AWithContent);
    bool FindByFileName(const QString& AFileName, TXmlSchemaFile& AFile);
    bool FindMain(const QString& AStructure, TDateTime ADate, TXmlSchemaFile& AFile);
    bool Exists(const QString& AFileName, const QString& AHash);
    void Add(TXmlSchemaFile& AFile);
    int AddMissing(const TXmlSchemaFiles& AFiles);
    // AddMissing of the program's built-in schemas. Their content (megabytes) is read only when the built-in set
    // differs from the one this database took last, or a built-in file name is gone from the table.
    int AddMissingBuiltIn();
    int UpdatePeriods(const TXmlSchemaFiles& AFiles);
    TXmlSchemaFiles GetMainSchemas();
    void LoadFormVersions();
    TXmlSchemaFiles Resolve(const TXmlSchemaFile& AMain);

    TDbConnection& Connection() const { return *FConnection; }

private:
    TXmlSchemaFiles Select(const QString& ACondition, bool AWithContent, const std::function<void(TDbQuery&)>& AParams = {});
    bool UpdatePeriod(const TXmlSchemaFile& AFile);

    TDbConnection* FConnection;
};

// Registers the "Schematy" migration steps with the program-wide migrator (idempotent).
bool RegisterXmlSchemaMigrations();
