#pragma once
// The three KSeF environments: stored codes, Polish names, API and verification addresses, and the link that
// the first QR code of a printed invoice carries.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <atomic>

enum class TKsefEnvironment { keTest, keDemo, keProduction };

struct TKsefEnvironmentInfo {
    TKsefEnvironment Environment = TKsefEnvironment::keTest;
    QString Code;
    QString Name;
    QString Description;
    QString ApiBaseUrl;
    QString QrBaseUrl;
    bool IsProduction = false;
    bool AllowsSelfSignedCertificates = false;
    bool SharedTestData = false;
};

using TKsefEnvironments = QList<TKsefEnvironment>;

ARDENO_DECLARE_EXCEPTION(EKsefEnvironment, Exception);

// When on, the test and demo environments may be used besides production. It starts as the build chose
// (ARDENO_KSEF_TEST_ENVIRONMENTS, on unless a build turns it off); nothing in the program changes it.
extern const bool KsefTestEnvironmentsBuiltIn;
extern std::atomic<bool> KsefTestEnvironmentsEnabled;

TKsefEnvironmentInfo KsefEnvironmentInfo(TKsefEnvironment AEnvironment);
QString KsefEnvironmentCode(TKsefEnvironment AEnvironment);
QString KsefEnvironmentName(TKsefEnvironment AEnvironment);
bool IsKsefProduction(TKsefEnvironment AEnvironment);
TKsefEnvironments AllKsefEnvironments();
int KsefEnvironmentCount(const TKsefEnvironments& AEnvironments);
void AddKsefEnvironment(TKsefEnvironments& AEnvironments, TKsefEnvironment AEnvironment);
bool IsKsefEnvironmentAvailable(TKsefEnvironment AEnvironment);
TKsefEnvironments AvailableKsefEnvironments();
void EnsureKsefEnvironmentAvailable(TKsefEnvironment AEnvironment);
bool TryKsefEnvironmentFromCode(const QString& ACode, TKsefEnvironment& AEnvironment);
TKsefEnvironment KsefEnvironmentFromCode(const QString& ACode);
// The QR code I link: verification host, "/invoice/", tax number, "/", dd-mm-yyyy, "/", hash unchanged.
QString KsefInvoiceVerificationUrl(TKsefEnvironment AEnvironment, const QString& ASellerNip, TDateTime AIssueDate,
                                   const QString& AHash);
