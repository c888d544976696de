#pragma once
// The list "Korekty do zrobienia" in table korekta_do_zrobienia (every company in one table), and the steps
// of migration module "Korekty".

#include "corrections/uCorrectionTask.h"

#include <QString>

class TDbConnection;

QString CorrectionModule(); // "Korekty"

// Registers the two steps of "Korekty" with the program's migrator, once per process.
bool RegisterCorrectionMigrations();
void CreateCorrectionTasksV1(TDbConnection& AConnection);
// The right CORRECTIONS for every role and user holding a right on the VAT register or the journal.
void GrantCorrectionsRightV2(TDbConnection& AConnection);

class TCorrectionRepository {
public:
    // Raises EArgumentNilException without a connection, ECorrectionError for a provider other than SQL
    // Server and SQLite. Reads nothing yet.
    explicit TCorrectionRepository(TDbConnection* AConnection);

    static int KindCode(TCorrectionLedgerKind AKind);
    static int EventCode(TCorrectionEvent AEvent);
    static int StateCode(TCorrectionState AState);
    static int SourceKindCode(TCorrectionSourceKind AKind);
    // Any other code raises ECorrectionError.
    static TCorrectionLedgerKind KindFromCode(int ACode);
    static TCorrectionEvent EventFromCode(int ACode);
    static TCorrectionSourceKind SourceKindFromCode(int ACode);
    static TCorrectionState StateFromCode(int ACode);
    static bool IsSupportedProvider(const QString& AProvider);

    TDbConnection& Connection() const { return *FConnection; }
    bool SchemaExists();
    void CreateSchema();

    // Stores the task, or refreshes the equal open one (description, details, amount, time, user); true
    // only for a new row. On return ATask is the stored row. Checks no right: it is written under the
    // authority of the write that causes it.
    bool Add(TCorrectionTask& ATask, const QString& AUser);
    TCorrectionTask Load(qint32 AId);
    // By year, month, kind and id.
    TCorrectionTasks List(qint32 ACompanyId, bool AOpenOnly);
    int OpenCount(qint32 ACompanyId);
    TCorrectionTasks OpenForSource(qint32 ACompanyId, TCorrectionSourceKind ASourceKind, qint32 ASourceId);
    // Closes an open task as done or dismissed (a dismissal needs a note); the signed-in user needs the
    // edit right on CORRECTIONS.
    void Close(qint32 AId, TCorrectionState AState, const QString& AUser, const QString& ANote);

private:
    void EnsureSchema();
    TCorrectionTasks Read(const QString& AWhere, const std::function<void(class TDbQuery&)>& ABind);

    TDbConnection* FConnection;
    bool FIsSqlServer = false;
    bool FSchemaReady = false;
};
