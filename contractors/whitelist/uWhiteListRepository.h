#pragma once
// What the white-list service shares between users and workstations of one database (module "BialaLista"):
// the download attempts of each day's flat file, the register of flat files turned into local stores, and
// every white-list check made, kept as proof and never changed. The tables are program-wide (no company).

#include "contractors/uWhiteList.h"
#include "platform/data/DbConnection.h"

#include <QList>
#include <QString>
#include <functional>

class TDbQuery;

using TWhiteListFileInfos = QList<TWhiteListFileInfo>;
using TWhiteListChecks = QList<TWhiteListCheck>;

class TWhiteListRepository {
public:
    static bool IsSupportedProvider(const QString& AProvider);

    // Raises EArgumentNilException without a connection and EWhiteListError for another provider;
    // the schema is not touched.
    explicit TWhiteListRepository(TDbConnection* AConnection);

    TDbConnection& Connection() const { return *FConnection; }
    bool SchemaExists();
    void CreateSchema(); // raises EWhiteListError with the migrator's message

    // A new running attempt; StartedAt 0 becomes now. Id, State and FinishedAt are written back.
    void StartDownload(TWhiteListDownloadSession& ASession);
    // An unknown id changes nothing.
    void FinishDownload(int AId, TWhiteListDownloadState AState, const QString& AMessage, TDateTime AFinishedAt);
    // The newest attempt of the day still running, started at or after AStartedAfter, other than AExcludeId.
    bool FindRunningDownload(TDateTime AFileDate, TDateTime AStartedAfter, int AExcludeId, TWhiteListDownloadSession& ASession);
    bool FindDownload(int AId, TWhiteListDownloadSession& ASession);

    bool FindFile(TDateTime AFileDate, TWhiteListFileInfo& AInfo);
    // False with the stored row in AInfo when the day is registered already (also by another station meanwhile).
    bool RegisterFile(TWhiteListFileInfo& AInfo);
    TWhiteListFileInfos GetFiles(int ALimit = 0); // newest day first; 0 means all

    // Appends a check (a saved one cannot be saved again); Id and a zero CheckedAt are written back.
    void SaveCheck(TWhiteListCheck& ACheck);
    bool FindCheck(int AId, TWhiteListCheck& ACheck);
    TWhiteListChecks GetChecks(const QString& ANip, TDateTime AFrom, TDateTime ATo);
    // The latest check of the NIP with that account, or with an empty account the latest of the NIP alone.
    bool FindLastCheck(const QString& ANip, const QString& AAccount, TWhiteListCheck& ACheck);
    int CheckCount();

private:
    TDbConnection* FConnection;
};

// Registers module "BialaLista" with the global migrator (once).
bool RegisterWhiteListMigrations();
