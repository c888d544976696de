#pragma once
// Certificates and signers of every signed document of the program: the description of an X.509 certificate,
// the signing interface, the signer of a certificate of the current user's personal store, a throw-away
// self-signed signer for the KSeF test environment, and the functions behind the certificate pickers.
//
// The personal store is the folder of TUserCertificateStore (platform/crypto); its keys are PKCS#12 files
// whose password is asked, through KsefKeyPasswordPrompt, when the key is first opened. Cards that only their
// maker's program can reach are not available here: such users sign outside the program.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TPrivateKey;

enum class TKsefKeyAlgorithm { kkaUnknown, kkaRsa, kkaEcdsa };

ARDENO_DECLARE_EXCEPTION(EKsefCertificate, Exception);

struct TKsefCertificateInfo {
    QByteArray Der;
    QString Subject;
    QString Issuer;
    QString DisplayName;
    QString IssuerDisplayName;
    QString SerialNumber;    // decimal
    QString SerialNumberHex; // upper case, certificate byte order
    TDateTime NotBefore = 0; // UTC
    TDateTime NotAfter = 0;  // UTC
    TKsefKeyAlgorithm KeyAlgorithm = TKsefKeyAlgorithm::kkaUnknown;
    QString Thumbprint;        // SHA-1, 40 upper-case hexadecimal digits
    QString Sha256Fingerprint; // 64 upper-case hexadecimal digits
    bool HasPrivateKey = false;
    bool Qualified = false;
    bool DigitalSignature = false;
    bool HasKeyUsage = false;
    bool NonRepudiation = false;
    QString CommonName;
    QString OrganizationIdentifier;
    QString SubjectSerialNumber;

    bool IsEmpty() const { return Der.isEmpty(); }
    bool IsValidAt(TDateTime AUtc) const;
    bool IsSelfSigned() const { return Subject == Issuer; }
    bool IsKsefIssued() const;
    bool IsUsableForSigning(bool AIncludeKsef, TDateTime AUtc) const;
};
using TKsefCertificateInfos = QList<TKsefCertificateInfo>;
int KsefCertificateCount(const TKsefCertificateInfos& AList);
void AddKsefCertificate(TKsefCertificateInfos& AList, const TKsefCertificateInfo& AInfo);

class IKsefSigner {
public:
    virtual ~IKsefSigner() = default;
    virtual TKsefCertificateInfo Certificate() = 0;
    // The signature of SHA-256 of the data: PKCS#1 v1.5 for RSA, r‖s for ECDSA.
    virtual QByteArray SignSha256(const QByteArray& AData) = 0;
};
using IKsefSignerPtr = std::shared_ptr<IKsefSigner>;

TKsefCertificateInfo KsefCertificateInfoFromDer(const QByteArray& ADer);
QString KsefCertificateNip(const TKsefCertificateInfo& AInfo);
QString KsefCertificatePesel(const TKsefCertificateInfo& AInfo);
QString KsefCertificateCaption(const TKsefCertificateInfo& AInfo);
QString NormalizeKsefThumbprint(const QString& AText);
int IndexOfKsefCertificate(const TKsefCertificateInfos& AList, const QString& AThumbprint);

// The personal store: the program's certificate folder of the user, named in texts as
// "magazyn certyfikatów programu (folder „…”)".
QString KsefCertificateFolder();
TKsefCertificateInfos ListStoreCertificates();
TKsefCertificateInfos ListSigningCertificates(bool AIncludeKsef);
QString SigningCertificatesHint(int ACount);
QString ReadLastCertificate();
void RememberLastCertificate(const QString& AThumbprint);
int LastCertificateIndex(const TKsefCertificateInfos& AList, int ADefault);
// Puts the certificate and key of a PKCS#12 file into the personal store; gives the certificate.
TKsefCertificateInfo ImportStoreCertificate(const QString& AFileName, const QString& APassword);

// Asks the user for the password of a key in the personal store; false when the user cancels. Replaced by
// the windows (and by tests); when none is set, only an empty password is tried.
using TKsefKeyPasswordPrompt = std::function<bool(const TKsefCertificateInfo& ACertificate, QString& APassword)>;
extern TKsefKeyPasswordPrompt KsefKeyPasswordPrompt;

class TKsefStoreSigner : public IKsefSigner {
public:
    explicit TKsefStoreSigner(const QString& AThumbprint);
    ~TKsefStoreSigner() override;
    static IKsefSignerPtr Create(const QString& AThumbprint) { return std::make_shared<TKsefStoreSigner>(AThumbprint); }

    TKsefCertificateInfo Certificate() override { return FInfo; }
    QByteArray SignSha256(const QByteArray& AData) override;

    static QByteArray SignWithRetry(const std::function<bool()>& AKeyOpen, const std::function<void()>& AOpen,
                                    const std::function<void()>& AClose, const std::function<QByteArray()>& ASign);

private:
    void OpenKey();
    void CloseKey();

    TKsefCertificateInfo FInfo;
    std::unique_ptr<TPrivateKey> FKey;
};

class TKsefSelfSignedSigner : public IKsefSigner {
public:
    ~TKsefSelfSignedSigner() override;
    static std::shared_ptr<TKsefSelfSignedSigner> CreateSeal(const QString& ANip, const QString& AOrganizationName,
                                                             TKsefKeyAlgorithm AAlgorithm);
    static std::shared_ptr<TKsefSelfSignedSigner> CreatePerson(const QString& AGivenName, const QString& ASurname,
                                                               const QString& AIdentifier, TKsefKeyAlgorithm AAlgorithm);

    TKsefCertificateInfo Certificate() override { return FInfo; }
    QByteArray SignSha256(const QByteArray& AData) override;
    QByteArray DecryptRsaOaep(const QByteArray& AData);

    TKsefSelfSignedSigner(const QString& ASubject, TKsefKeyAlgorithm AAlgorithm);

private:
    std::unique_ptr<TPrivateKey> FKey;
    TKsefCertificateInfo FInfo;
};

// Times of KSeF and of certificates are UTC date-times; these convert at the edges. The clock is the
// program's (platform/rtl Now), so a test clock moves them too.
TDateTime KsefUtcFromQDateTime(const QDateTime& AValue);
QDateTime KsefUtcToQDateTime(TDateTime AUtc);
TDateTime KsefUtcNow();
TDateTime KsefUtcToLocal(TDateTime AUtc);

// Shared by the signers: SHA-256 of the data signed in the form of IKsefSigner.
QByteArray KsefSignWithKey(const TPrivateKey& AKey, TKsefKeyAlgorithm AAlgorithm, const QByteArray& AData);
// A value of a subject text: trimmed, quotation marks doubled, between quotation marks.
QString KsefQuoteX500Value(const QString& AValue);
