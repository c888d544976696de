/*
 * Creates, loads and uses the private key behind a KSeF certificate. A key comes from generation
 * or from a stored blob and then keeps one algorithm, which selects its signature form. The
 * stored-key signer takes a certificate and a blob only after a trial signature shows that they
 * belong together. The QR code link is built as a text first and then signed by the key. Refused
 * input surfaces as EKsefOfflineCertificate, and a library step run through OfflineStep fails as
 * EKsefCrypto.
 */
#include "ksef/uKsefOfflineKey.h"

#include "ksef/uKsefWinCrypt.h"
#include "platform/crypto/Certificates.h"
#include "platform/crypto/PrivateKey.h"
#include "platform/rtl/Format.h"

namespace {

// Runs a step of the key library and reports its failure as the KSeF cryptography error of that step.
template <typename F>
auto OfflineStep(const char* AStep, F&& AFunction) -> decltype(AFunction())
{
    try {
        return AFunction();
    } catch (const ECryptoError& e) {
        throw EKsefCrypto(KsefCryptoErrorText(QString::fromUtf8(AStep), e.Code()));
    }
}

// A kind outside the two supported ones becomes kkaUnknown, which Import turns into an error.
TKsefKeyAlgorithm OfflineAlgorithmOf(TPrivateKeyKind AKind)
{
    switch (AKind) {
    case TPrivateKeyKind::Rsa: return TKsefKeyAlgorithm::kkaRsa;
    case TPrivateKeyKind::EcP256: return TKsefKeyAlgorithm::kkaEcdsa;
    case TPrivateKeyKind::Unknown: break;
    }
    return TKsefKeyAlgorithm::kkaUnknown;
}

QByteArray OfflineSubject(const QString& AText)
{
    return OfflineStep("CertStrToName", [&] { return EncodeX500Name(AText); });
}

} // namespace

// Brings serials from different sources to one spelling, so that they can be compared as text: "00
// a1 b2" gives "A1B2".
QString NormalizeKsefCertificateSerial(const QString& AText)
{
    QString text = AText.trimmed().toUpper();
    text.remove(QLatin1Char(' '));
    // A leading 00 byte is dropped only before a byte of 80 or more, where DER adds it to keep the
    // number positive. "00A1B2" loses it, "0012" keeps it. The length test also guarantees that
    // text[2] exists.
    if (text.size() >= 4 && text.size() % 2 == 0 && text.startsWith(QLatin1String("00")) &&
        QStringView(u"89ABCDEF").contains(text[2]))
        text.remove(0, 2);
    return text;
}

QString KsefCertificateSerialOf(const TKsefCertificateInfo& AInfo)
{
    return NormalizeKsefCertificateSerial(AInfo.SerialNumberHex);
}

// ---- keys ----

TKsefOfflineKey::TKsefOfflineKey(std::unique_ptr<TPrivateKey> AKey, TKsefKeyAlgorithm AAlgorithm)
    : FKey(std::move(AKey)), FAlgorithm(AAlgorithm)
{
}

// Defined here because the header only declares TPrivateKey, and unique_ptr needs the complete
// type to delete it.
TKsefOfflineKey::~TKsefOfflineKey() = default;

std::unique_ptr<TKsefOfflineKey> TKsefOfflineKey::Generate()
{
    auto key = std::make_unique<TPrivateKey>(OfflineStep("NCryptFinalizeKey", [] { return TPrivateKey::GenerateEcP256(); }));
    // Plain new, since make_unique cannot reach the private constructor.
    return std::unique_ptr<TKsefOfflineKey>(new TKsefOfflineKey(std::move(key), TKsefKeyAlgorithm::kkaEcdsa));
}

std::unique_ptr<TKsefOfflineKey> TKsefOfflineKey::GenerateRsa(int ABits)
{
    // Checked before any key is made; exactly 2048 bits is accepted.
    if (ABits < 2048)
        throw EKsefOfflineCertificate(QStringLiteral("Klucz RSA certyfikatu KSeF musi mieć co najmniej 2048 bitów."));
    auto key = std::make_unique<TPrivateKey>(OfflineStep("NCryptFinalizeKey", [&] { return TPrivateKey::GenerateRsa(ABits); }));
    return std::unique_ptr<TKsefOfflineKey>(new TKsefOfflineKey(std::move(key), TKsefKeyAlgorithm::kkaRsa));
}

// Reads the kind from the blob alone, without importing the key.
TKsefKeyAlgorithm TKsefOfflineKey::BlobAlgorithm(const QByteArray& ABlob)
{
    return OfflineAlgorithmOf(TPrivateKey::CngBlobKind(ABlob));
}

std::unique_ptr<TKsefOfflineKey> TKsefOfflineKey::Import(const QByteArray& ABlob)
{
    if (ABlob.isEmpty())
        throw EKsefOfflineCertificate(QStringLiteral("Brak klucza certyfikatu KSeF."));
    // The algorithm is settled before the import, so a key object built here is RSA or ECDSA and
    // the signing methods need no third branch.
    const TKsefKeyAlgorithm algorithm = BlobAlgorithm(ABlob);
    if (algorithm == TKsefKeyAlgorithm::kkaUnknown)
        throw EKsefOfflineCertificate(
            QStringLiteral("Nieprawidłowy klucz certyfikatu KSeF - nieznany rodzaj klucza (wymagany RSA albo ECDSA P-256)."));
    try {
        auto key = std::make_unique<TPrivateKey>(TPrivateKey::ImportCngBlob(ABlob));
        return std::unique_ptr<TKsefOfflineKey>(new TKsefOfflineKey(std::move(key), algorithm));
    } catch (const ECryptoError& e) {
        // Code 0 means the library gave no numeric code, so its own message is shown instead.
        const QString detail = e.Code() != 0 ? KsefCryptoErrorText(QStringLiteral("NCryptImportKey"), e.Code()) : e.Message();
        throw EKsefOfflineCertificate(QStringLiteral("Nieprawidłowy klucz certyfikatu KSeF - ") + detail);
    }
}

QByteArray TKsefOfflineKey::ExportBlob() const
{
    return OfflineStep("NCryptExportKey", [&] { return FKey->ExportCngBlob(); });
}

QByteArray TKsefOfflineKey::BuildCsr(const TKsefEnrollmentData& AData) const
{
    if (AData.CommonName.trimmed().isEmpty() || AData.CountryName.trimmed().isEmpty())
        throw EKsefOfflineCertificate(QStringLiteral("Brak danych podmiotu do wniosku o certyfikat KSeF (nazwa, kraj)."));
    const QByteArray subject = OfflineSubject(TKsefEnrollmentDataHelper::X500Name(AData));
    // The result is dropped on purpose of the call's error alone: a public key that cannot be
    // exported is reported under its own step name, before the request is signed.
    OfflineStep("CryptExportPublicKeyInfo", [&] { return FKey->PublicKeyInfoDer(); });
    return OfflineStep("CryptSignAndEncodeCertificate", [&] { return BuildCertificateRequest(*FKey, subject); });
}

// Used for the QR code link. RSA signs with PSS here, unlike SignXadesSha256; for ECDSA both
// methods give the same form.
QByteArray TKsefOfflineKey::SignSha256(const QByteArray& AData) const
{
    const QByteArray digest = KsefSha256(AData);
    if (FAlgorithm == TKsefKeyAlgorithm::kkaRsa)
        return OfflineStep("NCryptSignHash", [&] { return FKey->SignDigestPss(digest, 32); });
    return OfflineStep("NCryptSignHash", [&] { return FKey->SignDigestEcdsaRaw(digest); });
}

QByteArray TKsefOfflineKey::SignXadesSha256(const QByteArray& AData) const
{
    const QByteArray digest = KsefSha256(AData);
    if (FAlgorithm == TKsefKeyAlgorithm::kkaRsa)
        return OfflineStep("NCryptSignHash", [&] { return FKey->SignDigestPkcs1(digest); });
    return OfflineStep("NCryptSignHash", [&] { return FKey->SignDigestEcdsaRaw(digest); });
}

// Signs 32 random bytes and verifies the signature with the certificate's public key, so no key
// fields are compared. A failed cryptographic step counts as no match; other exceptions pass
// through.
bool TKsefOfflineKey::PublicKeyMatches(const QByteArray& ACertificateDer) const
{
    try {
        const QByteArray probe = KsefRandomBytes(32);
        return KsefVerifySignature(ACertificateDer, probe, SignXadesSha256(probe));
    } catch (const EKsefCrypto&) {
        return false;
    }
}

QByteArray TKsefOfflineKey::SelfSignedCertificate(const QString& ASubject) const
{
    const QByteArray subject = OfflineSubject(ASubject);
    try {
        // Validity starts an hour back, so a checker whose clock is slightly behind still accepts
        // the certificate. Made at 12:00 UTC, it is valid from 11:00 that day for 24 months
        // counted from 12:00.
        const QDateTime now = NowQDateTime().toUTC();
        return CreateSelfSignedCertificate(*FKey, subject, now.addSecs(-3600), now.addMonths(24));
    } catch (const ECryptoError& e) {
        throw EKsefOfflineCertificate(KsefCryptoErrorText(QStringLiteral("certyfikat samopodpisany"), e.Code()));
    }
}

// ---- stored-key signer ----

TKsefStoredKeySigner::TKsefStoredKeySigner(const QByteArray& ACertificateDer, const QByteArray& AKeyBlob)
{
    FInfo = KsefCertificateInfoFromDer(ACertificateDer);
    // The info is read from the certificate alone, so the presence of the key has to be recorded
    // by hand.
    FInfo.HasPrivateKey = true;
    FKey = TKsefOfflineKey::Import(AKeyBlob);
    // The cheap algorithm comparison comes first and spares the trial signature. Throwing from the
    // constructor means that no signer exists with a mismatched pair.
    if (FInfo.KeyAlgorithm != FKey->Algorithm() || !FKey->PublicKeyMatches(ACertificateDer))
        throw EKsefOfflineCertificate(Format(QStringLiteral("Klucz zapisany w programie nie pasuje do certyfikatu KSeF %s - wczytaj certyfikat "
                                                            "ponownie albo zamów nowy."),
                                             KsefCertificateSerialOf(FInfo)));
}

// Deliberately not the key's method of the same name: signer callers get the PKCS#1 v1.5 form for
// RSA, not PSS.
QByteArray TKsefStoredKeySigner::SignSha256(const QByteArray& AData)
{
    return FKey->SignXadesSha256(AData);
}

// ---- QR code II ----

QString TKsefOfflineQr::SignedText(TKsefEnvironment AEnvironment, const QString& AContextNip, const QString& ASellerNip,
                                   const QString& ACertificateSerial, const QString& AInvoiceHash)
{
    QString base = KsefEnvironmentInfo(AEnvironment).QrBaseUrl;
    // The signed text carries no scheme, so its 8 characters are cut off; Url puts them back in
    // front.
    if (base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base = base.mid(8);
    // Trailing slashes go, because the path appended below starts with its own.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // "111-222-33-44" becomes "1112223344"; other characters are left in and not checked.
    const auto clean = [](QString ANip) { return ANip.remove(QLatin1Char('-')).remove(QLatin1Char(' ')); };
    const QString context = clean(AContextNip);
    const QString seller = clean(ASellerNip);
    if (context.isEmpty() || seller.isEmpty())
        throw EKsefOfflineCertificate(QStringLiteral("Kod QR II wymaga NIP-u kontekstu i sprzedawcy."));
    const QString serial = NormalizeKsefCertificateSerial(ACertificateSerial);
    if (serial.isEmpty())
        throw EKsefOfflineCertificate(QStringLiteral("Kod QR II wymaga numeru seryjnego certyfikatu KSeF trybu offline."));
    // The hash is only trimmed and enters the path as given, so the caller must supply it already
    // encoded for a link.
    const QString hash = AInvoiceHash.trimmed();
    if (hash.isEmpty())
        throw EKsefOfflineCertificate(QStringLiteral("Kod QR II wymaga skrótu pliku faktury."));
    return base + QStringLiteral("/certificate/Nip/") + context + QLatin1Char('/') + seller + QLatin1Char('/') + serial + QLatin1Char('/') +
           hash;
}

QString TKsefOfflineQr::Url(TKsefEnvironment AEnvironment, const QString& AContextNip, const QString& ASellerNip,
                            const QString& ACertificateSerial, const QString& AInvoiceHash, const TKsefOfflineKey* AKey)
{
    if (!AKey)
        throw EKsefOfflineCertificate(QStringLiteral("Kod QR II wymaga klucza certyfikatu KSeF trybu offline."));
    // The signature covers exactly this text in UTF-8, without the scheme and without the
    // signature segment. Any change to the text after signing makes the link fail verification.
    const QString text = SignedText(AEnvironment, AContextNip, ASellerNip, ACertificateSerial, AInvoiceHash);
    return QStringLiteral("https://") + text + QLatin1Char('/') + KsefBase64UrlEncode(AKey->SignSha256(text.toUtf8()));
}

// ---- subject text of a request ----

QString TKsefEnrollmentDataHelper::X500Name(const TKsefEnrollmentData& AData)
{
    // The order of this table is the order of the attributes in the subject. Attributes without a
    // short name here are given by their OID.
    const std::pair<const char*, const QString*> attributes[] = {
        {"CN", &AData.CommonName},          {"OID.2.5.4.42", &AData.GivenName},         {"OID.2.5.4.4", &AData.Surname},
        {"O", &AData.OrganizationName},     {"OID.2.5.4.97", &AData.OrganizationIdentifier}, {"OID.2.5.4.5", &AData.SerialNumber},
        {"OID.2.5.4.45", &AData.UniqueIdentifier}, {"C", &AData.CountryName}};
    QStringList parts;
    for (const auto& [name, value] : attributes)
        if (!value->trimmed().isEmpty())
            parts.append(QLatin1String(name) + QLatin1Char('=') + KsefQuoteX500Value(*value));
    return parts.join(QStringLiteral(", "));
}
