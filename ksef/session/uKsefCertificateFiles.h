#pragma once
// A KSeF certificate with its private key read from files: the certificate and key files of the taxpayer's
// KSeF application (PEM or DER, the key usually under a password) or a PFX/P12 container. The key must belong
// to the certificate and be RSA or EC P-256; it is turned into the key-store blob the program stores. The
// purpose (sign-in or offline) is recognised, the certificate checked against the company and described.
//
// Everything is read in memory; the key bytes, decrypted data and derived keys are wiped on every path.

#include "ksef/uKsefCertificate.h"
#include "ksef/uKsefEnvironment.h"
#include "ksef/uKsefSettings.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>

ARDENO_DECLARE_EXCEPTION(EKsefCertificateFile, Exception);
// A password is missing or wrong (or the encrypted key is damaged): another password may help.
ARDENO_DECLARE_EXCEPTION(EKsefCertificatePassword, EKsefCertificateFile);

struct TKsefPemBlock {
    QString Kind;
    QString ProcType;
    QString DekInfo;
    QByteArray Data;
    bool IsEncrypted() const { return ProcType.contains(QLatin1String("ENCRYPTED"), Qt::CaseInsensitive); }
};
using TKsefPemBlocks = QList<TKsefPemBlock>;

// A private key as read; numbers big-endian unsigned.
struct TKeyParts {
    TKsefKeyAlgorithm Algorithm = TKsefKeyAlgorithm::kkaUnknown;
    QByteArray Modulus;
    QByteArray PublicExponent;
    QByteArray PrivateExponent;
    QByteArray Prime1;
    QByteArray Prime2;
    QByteArray Exponent1;
    QByteArray Exponent2;
    QByteArray Coefficient;
    QByteArray EcPrivate;
    QByteArray EcPublicPoint;
    void Wipe();
};

struct TKsefImportedCertificate {
    TKsefCertificateInfo Certificate;
    TKsefCertificateType Purpose = TKsefCertificateType::kctAuthentication;
    TKsefKeyAlgorithm KeyAlgorithm = TKsefKeyAlgorithm::kkaUnknown;
    QByteArray KeyBlob;
    QString Nip;
    QString Pesel;
    QString Notice;
    void Wipe();
};

inline constexpr qint64 KsefCertificateFileMaxBytes = 1048576;
inline constexpr qint64 KsefPbkdf2MaxIterations = 10000000;
inline constexpr qint64 KsefPkcs12MaxIterations = 1000000;

TKsefImportedCertificate ImportCertificateFiles(const QString& ACertificateFile, const QString& AKeyFile, const QString& APassword);
TKsefImportedCertificate ImportPfxFile(const QString& AFileName, const QString& APassword);
bool IsPfxFile(const QString& AFileName);
void CheckImportedCertificate(TKsefImportedCertificate& AImported, const QString& ACompanyNip, TKsefEnvironment AEnvironment,
                              TDateTime AUtcNow);
QString ImportedCertificateSummary(const TKsefImportedCertificate& AImported);
QString MaskPesel(const QString& APesel);

// The steps, reachable for the import window and for tests.
bool LooksLikePem(const QByteArray& AData);
TKsefPemBlocks ParsePemBlocks(const QByteArray& AData);
QList<QByteArray> ReadCertificateDers(const QByteArray& AData);
TKeyParts ParsePrivateKeyFile(const QByteArray& AData, const QString& APassword);
QByteArray Pkcs12KdfBytes(quint8 AId, const QByteArray& APassword, const QByteArray& ASalt, int AIterations, int ALength);
QByteArray CngPrivateKeyBlob(const TKeyParts& AKey, const QByteArray& ACertificateDer);
TKsefImportedCertificate ImportCertificateData(const QByteArray& ACertificateData, const QByteArray& AKeyData, const QString& APassword);
TKsefImportedCertificate ImportPfxData(const QByteArray& AData, const QString& APassword);
// Null purpose when neither the key usage nor the names tell it.
bool CertificatePurposeOf(const TKsefCertificateInfo& AInfo, TKsefCertificateType& APurpose);
