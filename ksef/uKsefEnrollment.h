#pragma once
// A request to KSeF for a certificate of the signed-in company (authentication or offline): limits, subject
// data, a new ECDSA P-256 key, the PKCS#10 request, the wait for the certificate and its check against the
// key. Nothing is stored here: the result carries the reference number and the key blob for the caller.

#include "ksef/uKsefApi.h"
#include "ksef/uKsefOfflineKey.h"

#include <functional>

struct TKsefOfflineEnrollmentResult {
    QString ReferenceNumber;
    TKsefEnrollmentStatus Status;
    QByteArray KeyBlob;
    QString SerialNumber;
    QByteArray CertificateDer;
    TKsefCertificateLimits Limits;
    bool HasCertificate() const { return !CertificateDer.isEmpty(); }
};

class TKsefCertificateEnrollment {
public:
    using TAccessToken = std::function<QString()>;
    using TSleep = std::function<void(int)>;

    TKsefCertificateEnrollment(TKsefApiClient* AApi, const TAccessToken& AAccessToken, TKsefCertificateType AType);

    static QString SignatureRequiredText();
    TKsefOfflineEnrollmentResult Start(const QString& AName);
    TKsefOfflineEnrollmentResult Complete(const QString& AReferenceNumber, const QByteArray& AKeyBlob);

    TKsefCertificateType CertificateType() const { return FCertificateType; }
    TSleep Sleep;
    int Timeout = 60000;
    // Called by Start as soon as KSeF has accepted the request, before the wait for the certificate, so that
    // the caller can keep the reference number and key; a failure here comes back as a pending result.
    std::function<void(const QString& AReferenceNumber, const QByteArray& AKeyBlob)> Filed;

private:
    template <typename F>
    auto RefusalForTokenSession(F&& ACall) -> decltype(ACall());

    TKsefApiClient* FApi = nullptr;
    TAccessToken FAccessToken;
    TKsefCertificateType FCertificateType;
};
