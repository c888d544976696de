#pragma once
// The correction ledgers of the program, registered by key: each tells whether a task is already satisfied,
// finds the corrections still missing and carries one out. The refresh closes what the ledgers find done and
// adds what they detect. Also the hook through which the corrections list opens a task's document.

#include "corrections/uCorrectionTask.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TDbConnection;
class TCorrectionRepository;

class ICorrectionLedger {
public:
    virtual ~ICorrectionLedger() = default;
    virtual QString Key() = 0;
    virtual TCorrectionLedgerKind Kind() = 0;
    virtual bool IsDone(const TCorrectionTask& ATask) = 0;
    // A task may leave CompanyId 0 and LedgerKey empty: the refresh fills them in.
    virtual TCorrectionTasks Detect(qint32 ACompanyId) = 0;
    // Open, Apply and Close: one call per ledger and period of a run, with the first open task of them;
    // each returns a text for the run's report (may be empty).
    virtual QString Open(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) = 0;
    virtual QString Apply(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) = 0;
    virtual QString Close(const TCorrectionTask& ATask, const QString& AUser, const QString& AReason) = 0;
};

using TCorrectionLedgerFactory = std::function<std::shared_ptr<ICorrectionLedger>(TDbConnection* AConnection)>;

struct TCorrectionRefreshResult {
    int Closed = 0;
    int Added = 0;
    QStringList Errors;
};

class TCorrectionLinks {
public:
    struct TRegistration {
        QString Key;
        TCorrectionLedgerFactory Factory;
    };

    // Keys are compared trimmed and ignoring case; a key registered again takes the place of the first.
    static void RegisterLedger(const QString& AKey, TCorrectionLedgerFactory AFactory);
    static void UnregisterLedger(const QString& AKey);
    static QStringList RegisteredKeys();
    // Factories that give nothing are skipped; a factory's error passes on.
    static QList<std::shared_ptr<ICorrectionLedger>> Ledgers(TDbConnection* AConnection);
    // Null for a key not registered.
    static std::shared_ptr<ICorrectionLedger> Ledger(TDbConnection* AConnection, const QString& AKey);
    // The signed-in user needs the edit right on CORRECTIONS. One ledger's or task's failure becomes one text
    // of Errors; only reading the open tasks ends it with an error.
    static TCorrectionRefreshResult Refresh(TCorrectionRepository* ARepository, TDbConnection* AConnection, qint32 ACompanyId,
                                            const QString& AUser);
};

// Opens a task's source document for the user, or raises ECorrectionError why not; empty until the documents
// hub sets it.
using TCorrectionDocumentOpener = std::function<void(TCorrectionSourceKind AKind, qint32 ASourceId)>;
TCorrectionDocumentOpener& CorrectionDocumentOpener();
