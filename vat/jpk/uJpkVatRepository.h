#pragma once
// The stored JPK_VAT files of every company in table "rejestr_vat_jpk": generated files and accepted files
// of a previous program, with their sending data, gateway state and UPO, and the opening of an accepted month
// for correction.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "users/uUsers.h"
#include "vat/jpk/uJpkGateway.h"
#include "vat/jpk/uJpkVat.h"

#include <QList>
#include <QString>

class TDbConnection;
class TDbQuery;

enum class TJpkVatAuthMethod : std::uint8_t { jamNone, jamAuthData, jamQualifiedSignature, jamExternalSignature };

QString JpkVatAuthMethodCaption(TJpkVatAuthMethod AMethod);
// Raises EArgumentOutOfRange outside 0 to 3.
TJpkVatAuthMethod JpkVatAuthMethodFromOrdinal(int AOrdinal);

ARDENO_DECLARE_EXCEPTION(EJpkVatSubmissionError, Exception);

// The program function whose rights gate the JPK_VAT files.
inline const QString JpkVatFunctionCode = QStringLiteral("JPK_VAT");
// ESessionRights with NoPermissionMessage unless the session user holds the right on JPK_VAT now.
void RequireJpkVatRight(TUserPermission ARight);

struct TJpkVatSubmission {
    qint32 Id = 0;
    qint32 CompanyId = 0;
    qint32 Year = 0;
    qint32 Month = 0;
    TJpkVatVariant Variant = TJpkVatVariant::jvMonthly;
    TJpkVatPurpose Purpose = TJpkVatPurpose::jpFiling;
    TJpkEnvironment Environment = TJpkEnvironment::jgeProduction;
    QString FileName;
    QString Xml;
    QString Sha256;
    QString SchemaCode;
    QString SchemaSha256;
    bool HasDeclaration = false;
    Currency Payable;
    Currency CarryForward;
    TJpkVatAuthMethod AuthMethod = TJpkVatAuthMethod::jamNone;
    QString ReferenceNumber;
    qint32 StatusCode = 0;
    QString StatusDescription;
    QString Upo;
    TDateTime CreatedAt = 0;
    QString CreatedBy;
    TDateTime SentAt = 0;
    QString SentBy;
    TDateTime StatusAt = 0;
    bool CorrectionOpen = false;
    QString OpenReason;
    QString OpenedBy;
    TDateTime OpenedAt = 0;
    bool External = false;

    bool IsSent() const { return !ReferenceNumber.isEmpty(); }
    bool IsAccepted() const { return StatusCode == 200; }
    bool IsRejected() const { return StatusCode == 300 || StatusCode >= 400; }
    bool IsInProgress() const { return IsSent() && !IsAccepted() && !IsRejected(); }
    QString PeriodText() const;
    QString StateText() const;
};
using TJpkVatSubmissions = QList<TJpkVatSubmission>;

int JpkVatSubmissionCount(const TJpkVatSubmissions& AList);
void AddJpkVatSubmission(TJpkVatSubmissions& AList, const TJpkVatSubmission& ASubmission);
// -1 when no record has that id.
int IndexOfJpkVatSubmission(const TJpkVatSubmissions& AList, qint32 AId);

class TJpkVatSubmissionRepository {
public:
    // Raises EArgumentNilException without a connection, EJpkVatSubmissionError for another provider.
    explicit TJpkVatSubmissionRepository(TDbConnection* AConnection);
    TJpkVatSubmissionRepository(const TJpkVatSubmissionRepository&) = delete;
    TJpkVatSubmissionRepository& operator=(const TJpkVatSubmissionRepository&) = delete;

    bool IsSqlServer() const { return FIsSqlServer; }
    void CreateSchema();

    // Newest first; AYear 0 lists every year.
    TJpkVatSubmissions GetSubmissions(qint32 ACompanyId, qint32 AYear);
    TJpkVatSubmissions GetPeriodSubmissions(qint32 ACompanyId, qint32 AYear, qint32 AMonth);
    bool FindById(qint32 AId, TJpkVatSubmission& ASubmission);
    bool FindAccepted(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TJpkVatSubmission& ASubmission);
    bool FindPreviousDeclaration(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TJpkVatVariant AVariant, TJpkVatSubmission& ASubmission);
    Currency PreviousCarryForward(qint32 ACompanyId, qint32 AYear, qint32 AMonth, TJpkVatVariant AVariant);
    bool FindByReference(qint32 ACompanyId, qint32 AYear, qint32 AMonth, const QString& AReferenceNumber, TJpkVatSubmission& ASubmission);

    // Each write checks the session user's right on "JPK_VAT" first: adding ("dodawanie"), sending and its
    // status ("wysylanie"), opening for correction and deleting ("edycja").
    void Add(TJpkVatSubmission& ASubmission);
    void AddExternal(TJpkVatSubmission& ASubmission);
    void MarkSent(qint32 AId, TJpkEnvironment AEnvironment, TJpkVatAuthMethod AAuthMethod, const QString& AReferenceNumber,
                  const QString& ALogin);
    void UpdateStatus(qint32 AId, const TJpkStatus& AStatus);
    void OpenForCorrection(qint32 AId, const QString& ALogin, const QString& AReason);
    void Delete(qint32 AId);

private:
    TJpkVatSubmissions Select(const QString& AWhere, const std::function<void(TDbQuery&)>& ABind);
    TJpkVatSubmission RequireSubmission(qint32 AId);
    void Insert(const QString& AColumns, TJpkVatSubmission& ASubmission, const std::function<void(TDbQuery&)>& ABind);

    TDbConnection* FConnection;
    bool FIsSqlServer = false;
};
