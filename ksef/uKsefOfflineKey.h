#pragma once
// Private keys of the certificates KSeF issues to a company, held by the program as Windows key-store
// private-key blobs: generation, import and export, the PKCS#10 request, the two signature forms, the test
// of a key against a certificate; the signer over a stored certificate and key; the QR code II link of an
// offline invoice; and the normal form of certificate serial numbers.

#include "ksef/uKsefApi.h"
#include "ksef/uKsefCertificate.h"
#include "ksef/uKsefEnvironment.h"

#include <memory>

class TPrivateKey;

ARDENO_DECLARE_EXCEPTION(EKsefOfflineCertificate, Exception);
ARDENO_DECLARE_EXCEPTION(EKsefEnrollmentNeedsSignature, EKsefOfflineCertificate);

QString NormalizeKsefCertificateSerial(const QString& AText);
QString KsefCertificateSerialOf(const TKsefCertificateInfo& AInfo);

class TKsefOfflineKey {
public:
    ~TKsefOfflineKey();
    TKsefOfflineKey(const TKsefOfflineKey&) = delete;
    TKsefOfflineKey& operator=(const TKsefOfflineKey&) = delete;

    static std::unique_ptr<TKsefOfflineKey> Generate();
    static std::unique_ptr<TKsefOfflineKey> GenerateRsa(int ABits);
    static TKsefKeyAlgorithm BlobAlgorithm(const QByteArray& ABlob);
    static std::unique_ptr<TKsefOfflineKey> Import(const QByteArray& ABlob);

    TKsefKeyAlgorithm Algorithm() const { return FAlgorithm; }
    QByteArray ExportBlob() const;
    QByteArray BuildCsr(const TKsefEnrollmentData& AData) const;
    // RSA-PSS (SHA-256, salt 32) or ECDSA r‖s.
    QByteArray SignSha256(const QByteArray& AData) const;
    // RSASSA-PKCS1-v1_5 or ECDSA r‖s.
    QByteArray SignXadesSha256(const QByteArray& AData) const;
    bool PublicKeyMatches(const QByteArray& ACertificateDer) const;
    QByteArray SelfSignedCertificate(const QString& ASubject) const;

private:
    TKsefOfflineKey(std::unique_ptr<TPrivateKey> AKey, TKsefKeyAlgorithm AAlgorithm);
    std::unique_ptr<TPrivateKey> FKey;
    TKsefKeyAlgorithm FAlgorithm = TKsefKeyAlgorithm::kkaUnknown;
};

class TKsefStoredKeySigner : public IKsefSigner {
public:
    TKsefStoredKeySigner(const QByteArray& ACertificateDer, const QByteArray& AKeyBlob);
    static IKsefSignerPtr Create(const QByteArray& ACertificateDer, const QByteArray& AKeyBlob)
    {
        return std::make_shared<TKsefStoredKeySigner>(ACertificateDer, AKeyBlob);
    }
    TKsefCertificateInfo Certificate() override { return FInfo; }
    QByteArray SignSha256(const QByteArray& AData) override;

private:
    TKsefCertificateInfo FInfo;
    std::unique_ptr<TKsefOfflineKey> FKey;
};

class TKsefOfflineQr {
public:
    static QString SignedText(TKsefEnvironment AEnvironment, const QString& AContextNip, const QString& ASellerNip,
                              const QString& ACertificateSerial, const QString& AInvoiceHash);
    static QString Url(TKsefEnvironment AEnvironment, const QString& AContextNip, const QString& ASellerNip,
                       const QString& ACertificateSerial, const QString& AInvoiceHash, const TKsefOfflineKey* AKey);
};

// The subject text of a certificate request: "CN=\"...\", ..., C=\"PL\"".
struct TKsefEnrollmentDataHelper {
    static QString X500Name(const TKsefEnrollmentData& AData);
};
