#pragma once
// The run "Wykonaj korekty": for every source document with open tasks it opens the ledgers' closed periods,
// lets the document's module undo what the event requires, lets each ledger take the change, closes the
// periods again and closes the tasks now satisfied; then the refresh and the period tasks one by one. Every
// step goes into the report. There is no transaction of its own: each ledger and action commits its work,
// and a group that fails closes again what it opened and leaves its tasks open.

#include "corrections/uCorrectionTask.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TDbConnection;
class TCorrectionRepository;

// What the document's module does to the document for the event before the ledgers take the change; a text
// for the report (empty for nothing to say); raises when it cannot.
using TCorrectionSourceAction = std::function<QString(TDbConnection* AConnection, qint32 ACompanyId, qint32 ASourceId,
                                                      TCorrectionEvent AEvent, const QString& AUser, const QString& AReason)>;

struct TCorrectionRunReport {
    QStringList Lines;
    int Done = 0;
    int Failed = 0;
};

class TCorrectionRunner {
public:
    static void RegisterSourceAction(TCorrectionSourceKind AKind, TCorrectionSourceAction AAction);
    static void UnregisterSourceAction(TCorrectionSourceKind AKind);
    static TCorrectionSourceAction SourceAction(TCorrectionSourceKind AKind);

    // Refuses a blank reason before anything else, then a missing repository; the signed-in user must be an
    // active administrator with the edit right on CORRECTIONS.
    static TCorrectionRunReport Run(TCorrectionRepository* ARepository, TDbConnection* AConnection, qint32 ACompanyId,
                                    const QString& AUser, const QString& AReason);
};

class TCorrectionRun {
public:
    TCorrectionRun(TCorrectionRepository* ARepository, TDbConnection* AConnection, qint32 ACompanyId, const QString& AUser,
                   const QString& AReason);
    void Execute();
    const TCorrectionRunReport& Report() const { return FReport; }

private:
    void AddLine(const QString& ALine);
    void ExecuteGroup(const TCorrectionTasks& ATasks, bool ADocumentGroup);

    TCorrectionRepository* FRepository;
    TDbConnection* FConnection;
    qint32 FCompanyId;
    QString FUser;
    QString FReason;
    TCorrectionRunReport FReport;
};

// "JPK_VAT 03.2025", "Dziennik ksiąg 2024".
QString CorrectionTaskTitle(const TCorrectionTask& ATask);
// The trimmed label, else "id %d".
QString CorrectionTaskSourceText(const TCorrectionTask& ATask);
// By year, month (a whole year after December), kind, key, event, id.
bool CorrectionRunOrderLess(const TCorrectionTask& A, const TCorrectionTask& B);
// Tasks of one source document together (period tasks left out), each group in run order, the groups by the
// period of their first task, source kind and id.
QList<TCorrectionTasks> DocumentGroups(const TCorrectionTasks& ATasks);
