#pragma once
// The history of the payer's annual declarations (PIT-4R, PIT-8AR, PIT-11) sent to e-Deklaracje: one row per
// send in table "platnik_wysylka" (module "Platnik") with its reference number, last status and UPO.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>

class TDbConnection;
class TDbQuery;

ARDENO_DECLARE_EXCEPTION(EPayerSendError, Exception);

inline const QString PayerSendsModule = QStringLiteral("Platnik");
// Sending the payer's declarations, and keeping their history, is the send right of this program function.
inline const QString PayerDeclarationsFunction = QStringLiteral("CIVIL_CONTRACT_DECLARATIONS");

// Raises EPayerSendError unless the session user holds the send right on the payer's declarations now.
void RequirePayerSendRight();
// Registers the module's steps with the program-wide migrator (once); true for use in initialisers.
bool RegisterPayerSendMigrations();

struct TPayerSend {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    QString Document;
    qint32 Year = 0;
    qint32 PersonId = 0;
    QString PersonName;
    bool Correction = false;
    QString Environment; // "PROD" or "TEST"
    QString ReferenceId;
    qint32 Status = 0;
    QString Description;
    QString Upo;
    TDateTime SentAt = 0;
    TDateTime CheckedAt = 0;
    QString SentBy;
    QString SchemaCode;

    bool IsAccepted() const { return Status == 200; }
    bool IsRejected() const { return Status == 100 || Status == 101 || Status == 300 || Status >= 400; }
    bool IsInProgress() const { return !IsAccepted() && !IsRejected(); }
    QString StateText() const;
};
using TPayerSends = QList<TPayerSend>;

class TPayerSendRepository {
public:
    // EArgumentNilException without a connection; the connection is the caller's.
    explicit TPayerSendRepository(TDbConnection* AConnection);
    TDbConnection* Connection() const { return FConnection; }
    TPayerSendRepository(const TPayerSendRepository&) = delete;
    TPayerSendRepository& operator=(const TPayerSendRepository&) = delete;

    void CreateSchema();
    void Add(TPayerSend& ASend);
    void UpdateStatus(qint32 AId, qint32 AStatus, const QString& ADescription, const QString& AUpo, TDateTime ACheckedAt);
    // Newest first; AYear 0 gives every year.
    TPayerSends GetSends(qint32 ACompanyId, qint32 AYear);
    bool FindSend(qint32 AId, TPayerSend& ASend);

private:
    TPayerSends Read(TDbQuery& AQuery);
    TDbConnection* FConnection;
};
