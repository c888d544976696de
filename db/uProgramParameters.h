#pragma once
// Program-wide named values kept in table parametr_programu; every call reads or writes the database.

#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>

ARDENO_DECLARE_EXCEPTION(EProgramParameterError, Exception);

class TProgramParameters {
public:
    static constexpr int MaxNameLength = 100;
    static constexpr int MaxValueLength = 4000;

    // Raises EProgramParameterError without a connection.
    explicit TProgramParameters(TDbConnection* AConnection);
    TDbConnection& Connection() const { return *FConnection; }

    bool Exists(const QString& AName);
    QString GetString(const QString& AName, const QString& ADefault = QString());
    int GetInteger(const QString& AName, int ADefault = 0);
    bool GetBoolean(const QString& AName, bool ADefault = false);
    // Update first, insert when no row changed; joins a transaction the caller has open.
    void SetString(const QString& AName, const QString& AValue);
    void SetInteger(const QString& AName, int AValue);
    void SetBoolean(const QString& AName, bool AValue);
    void Delete(const QString& AName);
    // Names beginning with APrefix exactly (case-sensitive), in the database's order.
    QStringList Names(const QString& APrefix = QString());

private:
    bool Read(const QString& AName, QString& AValue);

    TDbConnection* FConnection;
};

// Registers module "ParametryProgramu" with the global migrator (once).
bool RegisterProgramParametersMigrations();
