#include "ksef/session/uKsefCertificateFiles.h"
#include "platform/rtl/LibraryText.h"

#include "ksef/session/uKsefDerReader.h"
#include "ksef/uKsefOfflineKey.h"
#include "ksef/uKsefWinCrypt.h"
#include "platform/crypto/Crypto.h"
#include "platform/rtl/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <mutex>

namespace {

const char* const kKcfNoKeyText = "Plik nie zawiera klucza prywatnego (oczekiwany plik .key z Aplikacji Podatnika KSeF).";
const char* const kKcfKeyKindText = "Klucz prywatny musi być typu RSA albo EC P-256 (dopuszczone w KSeF).";
const char* const kKcfWrongPasswordText = "Nieprawidłowe hasło do klucza prywatnego (albo plik klucza jest uszkodzony).";
const char* const kKcfPasswordNeededText =
    "Klucz prywatny jest chroniony hasłem - wpisz hasło podane przy generowaniu certyfikatu w Aplikacji Podatnika KSeF.";
const char* const kKcfRewriteHint =
    "Zapisz klucz ponownie (np. openssl pkcs8 -topk8 -v2 aes-256-cbc) albo pobierz certyfikat ponownie z Aplikacji Podatnika KSeF.";
const char* const kKcfOidP256 = "1.2.840.10045.3.1.7";

[[noreturn]] void KcfFail(const char* AText)
{
    throw EKsefCertificateFile(QString::fromUtf8(AText));
}

[[noreturn]] void KcfFail(const QString& AText)
{
    throw EKsefCertificateFile(AText);
}

void KcfWipeText(QString& AText)
{
    if (!AText.isEmpty() && !AText.isDetached())
        AText = QString(); // shared: the owner wipes it
    std::fill(AText.begin(), AText.end(), QChar(0));
    AText.clear();
}

// Owns secret bytes for one scope and wipes them at its end.
struct TKcfSecret {
    QByteArray Bytes;
    TKcfSecret() = default;
    explicit TKcfSecret(QByteArray ABytes) : Bytes(std::move(ABytes)) {}
    ~TKcfSecret() { SecureWipe(Bytes); }
    TKcfSecret(const TKcfSecret&) = delete;
    TKcfSecret& operator=(const TKcfSecret&) = delete;
};

struct TKcfKeyGuard {
    TKeyParts& Key;
    ~TKcfKeyGuard() { Key.Wipe(); }
};

QByteArray KcfPasswordUtf8(const QString& APassword)
{
    return APassword.toUtf8();
}

// ---- files ----

QByteArray KcfReadFileBytes(const QString& AFileName, const QString& ARole)
{
    const QString name = AFileName.trimmed();
    if (name.isEmpty())
        KcfFail(Format(QStringLiteral("Wybierz plik %s."), ARole));
    const QFileInfo info(name);
    if (!info.exists() || !info.isFile())
        KcfFail(Format(QStringLiteral("Nie znaleziono pliku %s: %s."), ARole, name));
    if (info.size() > KsefCertificateFileMaxBytes)
        KcfFail(Format(QStringLiteral("Plik %s jest za duży (%s) - to nie jest plik certyfikatu KSeF."), ARole, name));
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        KcfFail(Format(QStringLiteral("Nie można odczytać pliku %s (%s): %s"), ARole, name, DeviceErrorText(file)));
    // The file may have grown since the size was read: never more than the limit.
    QByteArray data = file.read(KsefCertificateFileMaxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        SecureWipe(data);
        KcfFail(Format(QStringLiteral("Nie można odczytać pliku %s (%s): %s"), ARole, name, DeviceErrorText(file)));
    }
    if (data.size() > KsefCertificateFileMaxBytes) {
        SecureWipe(data);
        KcfFail(Format(QStringLiteral("Plik %s jest za duży (%s) - to nie jest plik certyfikatu KSeF."), ARole, name));
    }
    return data;
}

QString KcfCanonicalPath(const QString& AFileName)
{
    const QFileInfo info(AFileName.trimmed());
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// ---- key structures ----

bool KcfIsPkcs8Label(const QString& ALabel) { return ALabel == QLatin1String("PRIVATE KEY"); }
bool KcfIsEncryptedPkcs8Label(const QString& ALabel) { return ALabel == QLatin1String("ENCRYPTED PRIVATE KEY"); }
bool KcfIsRsaLabel(const QString& ALabel) { return ALabel == QLatin1String("RSA PRIVATE KEY"); }
bool KcfIsEcLabel(const QString& ALabel) { return ALabel == QLatin1String("EC PRIVATE KEY"); }

TKeyParts KcfParseRsa(const QByteArray& AData)
{
    TKeyParts key;
    try {
        TKsefDerReader outer(AData);
        TKsefDerReader r = outer.ReadSequence();
        r.ReadSmallInteger(); // version, not checked
        key.Modulus = r.ReadInteger();
        key.PublicExponent = r.ReadInteger();
        key.PrivateExponent = r.ReadInteger();
        key.Prime1 = r.ReadInteger();
        key.Prime2 = r.ReadInteger();
        key.Exponent1 = r.ReadInteger();
        key.Exponent2 = r.ReadInteger();
        key.Coefficient = r.ReadInteger();
    } catch (...) {
        key.Wipe();
        throw;
    }
    key.Algorithm = TKsefKeyAlgorithm::kkaRsa;
    return key;
}

TKeyParts KcfParseEc(const QByteArray& AData, const QString& ACurve)
{
    TKeyParts key;
    QString curve = ACurve;
    try {
        TKsefDerReader outer(AData);
        TKsefDerReader r = outer.ReadSequence();
        if (r.ReadSmallInteger() != 1)
            KcfFail("Nieobsługiwana wersja klucza EC.");
        key.EcPrivate = r.ReadOctetString();
        if (!r.AtEnd() && r.PeekTag() == 0xA0) {
            TKsefDerReader parameters = r.ReadConstructed(0xA0);
            curve = parameters.ReadOid();
        }
        if (!r.AtEnd() && r.PeekTag() == 0xA1) {
            TKsefDerReader point = r.ReadConstructed(0xA1);
            key.EcPublicPoint = point.ReadBitString();
        }
        QByteArray scalar = StripLeadingZeros(key.EcPrivate);
        const qsizetype scalarSize = scalar.size();
        if (scalar.constData() != key.EcPrivate.constData())
            SecureWipe(scalar);
        if ((!curve.isEmpty() && curve != QLatin1String(kKcfOidP256)) || scalarSize > 32)
            KcfFail(kKcfKeyKindText);
    } catch (...) {
        key.Wipe();
        throw;
    }
    key.Algorithm = TKsefKeyAlgorithm::kkaEcdsa;
    return key;
}

TKeyParts KcfParsePkcs8(const QByteArray& AData)
{
    TKcfSecret octets;
    QString algorithm;
    QString curve;
    bool hasCurve = false;
    {
        TKsefDerReader outer(AData);
        TKsefDerReader r = outer.ReadSequence();
        r.ReadSmallInteger(); // version
        TKsefDerReader identifier = r.ReadSequence();
        algorithm = identifier.ReadOid();
        if (!identifier.AtEnd() && identifier.PeekTag() == 0x06) {
            curve = identifier.ReadOid();
            hasCurve = true;
        }
        octets.Bytes = r.ReadOctetString();
    }
    if (algorithm == QLatin1String("1.2.840.113549.1.1.1") || algorithm == QLatin1String("1.2.840.113549.1.1.10"))
        return KcfParseRsa(octets.Bytes);
    if (algorithm == QLatin1String("1.2.840.10045.2.1")) {
        if (!hasCurve || curve != QLatin1String(kKcfOidP256))
            KcfFail(kKcfKeyKindText);
        return KcfParseEc(octets.Bytes, curve);
    }
    KcfFail(kKcfKeyKindText);
}

TKeyParts KcfParsePlain(const QByteArray& AData)
{
    int kind = 0; // 1 PKCS#1, 2 SEC1, 3 PKCS#8
    {
        TKsefDerReader outer(AData);
        TKsefDerReader r = outer.ReadSequence();
        const qint64 version = r.ReadSmallInteger();
        const quint8 next = r.PeekTag();
        if (next == 0x02)
            kind = 1;
        else if (next == 0x04 && version == 1)
            kind = 2;
        else if (next == 0x30)
            kind = 3;
    }
    switch (kind) {
    case 1: return KcfParseRsa(AData);
    case 2: return KcfParseEc(AData, QString());
    case 3: return KcfParsePkcs8(AData);
    default: KcfFail(kKcfNoKeyText);
    }
}

// CBC decryption of a key; the result must be one DER SEQUENCE with nothing after it.
QByteArray KcfDecryptKeyData(const QString& ACipher, const QByteArray& AKey, const QByteArray& AIv, const QByteArray& AData)
{
    QByteArray plain;
    try {
        plain = KsefCbcDecrypt(ACipher, AKey, AIv, AData);
    } catch (const EKsefCrypto&) {
        throw EKsefCertificatePassword(QString::fromUtf8(kKcfWrongPasswordText));
    }
    try {
        TKsefDerReader r(plain);
        if (r.PeekTag() != 0x30)
            throw EKsefDer(QStringLiteral("Nieprawidłowe dane ASN.1 (DER): oczekiwano struktury klucza."));
        r.ReadRaw();
        if (!r.AtEnd())
            throw EKsefDer(QStringLiteral("Dane po strukturze klucza."));
    } catch (const EKsefDer&) {
        SecureWipe(plain);
        throw EKsefCertificatePassword(QString::fromUtf8(kKcfWrongPasswordText));
    }
    return plain;
}

QString KcfIterationText(const char* AScheme, qint64 AIterations, qint64 AMax)
{
    return Format(QStringLiteral("Za duża liczba iteracji szyfrowania klucza prywatnego (%s): %s, program przyjmuje najwyżej %s. %s"),
                  QString::fromUtf8(AScheme), QString::number(AIterations), QString::number(AMax), QString::fromUtf8(kKcfRewriteHint));
}

struct TKcfPbes2 {
    QByteArray Salt;
    qint64 Iterations = 0;
    QString Hash = QStringLiteral("SHA1");
    QString Cipher;
    int KeyLength = 0;
    QByteArray Iv;
};

TKcfPbes2 KcfReadPbes2(TKsefDerReader AParameters)
{
    TKcfPbes2 p;
    qint64 givenKeyLength = -1;
    try {
        TKsefDerReader parameters = AParameters.ReadSequence();
        TKsefDerReader kdf = parameters.ReadSequence();
        const QString kdfOid = kdf.ReadOid();
        if (kdfOid != QLatin1String("1.2.840.113549.1.5.12"))
            KcfFail(Format(QStringLiteral("Klucz zaszyfrowano nieobsługiwaną funkcją wyprowadzania klucza (OID %s) - zapisz klucz ponownie "
                                          "z szyfrowaniem PBKDF2 i AES (PKCS#8)."),
                           kdfOid));
        TKsefDerReader pbkdf2 = kdf.ReadSequence();
        if (pbkdf2.PeekTag() != 0x04)
            KcfFail("Nieobsługiwane parametry PBKDF2 klucza prywatnego.");
        p.Salt = pbkdf2.ReadOctetString();
        p.Iterations = pbkdf2.ReadSmallInteger();
        if (!pbkdf2.AtEnd() && pbkdf2.PeekTag() == 0x02)
            givenKeyLength = pbkdf2.ReadSmallInteger();
        if (!pbkdf2.AtEnd() && pbkdf2.PeekTag() == 0x30) {
            TKsefDerReader prf = pbkdf2.ReadSequence();
            const QString prfOid = prf.ReadOid();
            static const std::pair<const char*, const char*> kPrfs[] = {{"1.2.840.113549.2.7", "SHA1"},
                                                                        {"1.2.840.113549.2.9", "SHA256"},
                                                                        {"1.2.840.113549.2.10", "SHA384"},
                                                                        {"1.2.840.113549.2.11", "SHA512"}};
            p.Hash.clear();
            for (const auto& [oid, hash] : kPrfs)
                if (prfOid == QLatin1String(oid))
                    p.Hash = QLatin1String(hash);
            if (p.Hash.isEmpty())
                KcfFail(Format(QStringLiteral("Klucz zaszyfrowano nieobsługiwaną funkcją PBKDF2 (OID %s) - zapisz klucz ponownie z "
                                              "szyfrowaniem AES (PKCS#8)."),
                               prfOid));
        }
        TKsefDerReader scheme = parameters.ReadSequence();
        const QString schemeOid = scheme.ReadOid();
        static const std::tuple<const char*, const char*, int> kCiphers[] = {{"2.16.840.1.101.3.4.1.2", "AES", 16},
                                                                             {"2.16.840.1.101.3.4.1.22", "AES", 24},
                                                                             {"2.16.840.1.101.3.4.1.42", "AES", 32},
                                                                             {"1.2.840.113549.3.7", "3DES", 24}};
        for (const auto& [oid, cipher, length] : kCiphers)
            if (schemeOid == QLatin1String(oid)) {
                p.Cipher = QLatin1String(cipher);
                p.KeyLength = length;
            }
        if (p.Cipher.isEmpty())
            KcfFail(Format(QStringLiteral("Klucz zaszyfrowano nieobsługiwanym algorytmem (OID %s) - zapisz klucz ponownie z szyfrowaniem "
                                          "AES (PKCS#8)."),
                           schemeOid));
        p.Iv = scheme.ReadOctetString();
    } catch (const EKsefDer&) {
        KcfFail("Nieprawidłowe parametry szyfrowania klucza prywatnego (PBES2).");
    }
    if (givenKeyLength >= 0 && givenKeyLength != p.KeyLength)
        KcfFail("Nieprawidłowa długość klucza w parametrach PBKDF2.");
    if (p.Iterations < 1)
        KcfFail("Nieprawidłowa liczba iteracji PBKDF2 klucza prywatnego.");
    if (p.Iterations > KsefPbkdf2MaxIterations)
        KcfFail(KcfIterationText("PBKDF2", p.Iterations, KsefPbkdf2MaxIterations));
    return p;
}

// The password of the PKCS#12 derivation: UTF-16 big-endian code units and a closing zero unit.
QByteArray KcfPkcs12Password(const QString& APassword)
{
    QByteArray out;
    out.reserve((APassword.size() + 1) * 2);
    for (const QChar c : APassword) {
        out.append(static_cast<char>(c.unicode() >> 8));
        out.append(static_cast<char>(c.unicode() & 0xFF));
    }
    out.append('\0');
    out.append('\0');
    return out;
}

QByteArray KcfDecryptPkcs8(const QByteArray& AData, const QString& APassword)
{
    QString oid;
    TKsefDerReader parameters;
    QByteArray encrypted;
    try {
        TKsefDerReader outer(AData);
        TKsefDerReader r = outer.ReadSequence();
        TKsefDerReader identifier = r.ReadSequence();
        oid = identifier.ReadOid();
        parameters = identifier;
        encrypted = r.ReadOctetString();
    } catch (const EKsefDer&) {
        KcfFail("Nieprawidłowy zaszyfrowany klucz prywatny (PKCS#8).");
    }
    if (APassword.isEmpty())
        throw EKsefCertificatePassword(QString::fromUtf8(kKcfPasswordNeededText));
    if (oid == QLatin1String("1.2.840.113549.1.5.13")) {
        const TKcfPbes2 p = KcfReadPbes2(parameters);
        TKcfSecret password(KcfPasswordUtf8(APassword));
        TKcfSecret key(KsefPbkdf2(p.Hash, password.Bytes, p.Salt, static_cast<std::uint32_t>(p.Iterations), p.KeyLength));
        return KcfDecryptKeyData(p.Cipher, key.Bytes, p.Iv, encrypted);
    }
    if (oid == QLatin1String("1.2.840.113549.1.12.1.3")) {
        QByteArray salt;
        qint64 iterations = 0;
        try {
            TKsefDerReader pbe = parameters.ReadSequence();
            salt = pbe.ReadOctetString();
            iterations = pbe.ReadSmallInteger();
        } catch (const EKsefDer&) {
            KcfFail("Nieprawidłowe parametry szyfrowania klucza prywatnego (PKCS#12).");
        }
        if (iterations < 1)
            KcfFail("Nieprawidłowa liczba iteracji klucza prywatnego.");
        if (iterations > KsefPkcs12MaxIterations)
            KcfFail(KcfIterationText("PKCS#12", iterations, KsefPkcs12MaxIterations));
        TKcfSecret password(KcfPkcs12Password(APassword));
        TKcfSecret key(Pkcs12KdfBytes(1, password.Bytes, salt, static_cast<int>(iterations), 24));
        TKcfSecret iv(Pkcs12KdfBytes(2, password.Bytes, salt, static_cast<int>(iterations), 8));
        return KcfDecryptKeyData(QStringLiteral("3DES"), key.Bytes, iv.Bytes, encrypted);
    }
    KcfFail(Format(QStringLiteral("Klucz zaszyfrowano nieobsługiwanym algorytmem (OID %s) - zapisz klucz ponownie z szyfrowaniem AES "
                                  "(PKCS#8, np. openssl pkcs8 -topk8 -v2 aes-256-cbc)."),
                   oid));
}

QByteArray KcfDecryptLegacyPem(const TKsefPemBlock& ABlock, const QString& APassword)
{
    const QStringList parts = ABlock.DekInfo.split(QLatin1Char(','));
    if (parts.size() != 2)
        KcfFail("Nieprawidłowy nagłówek DEK-Info klucza prywatnego.");
    const QString name = parts[0].trimmed().toUpper();
    QString cipher;
    int keyLength = 0;
    if (name == QLatin1String("AES-128-CBC") || name == QLatin1String("AES-192-CBC") || name == QLatin1String("AES-256-CBC")) {
        cipher = QStringLiteral("AES");
        keyLength = name.mid(4, 3).toInt() / 8;
    } else if (name == QLatin1String("DES-EDE3-CBC")) {
        cipher = QStringLiteral("3DES");
        keyLength = 24;
    } else {
        KcfFail(Format(QStringLiteral("Klucz zaszyfrowano starym formatem OpenSSL z szyfrem %s, którego program nie obsługuje - zapisz "
                                      "klucz w formacie PKCS#8 (np. openssl pkcs8 -topk8 -v2 aes-256-cbc) albo pobierz certyfikat "
                                      "ponownie z Aplikacji Podatnika KSeF."),
                       name));
    }
    if (APassword.isEmpty())
        throw EKsefCertificatePassword(QString::fromUtf8(kKcfPasswordNeededText));
    const QString ivText = parts[1].trimmed();
    QByteArray iv;
    bool hexOk = ivText.size() % 2 == 0;
    for (int i = 0; hexOk && i < ivText.size(); i += 2) {
        bool ok = false;
        const int byte = ivText.mid(i, 2).toInt(&ok, 16);
        hexOk = ok && ivText[i].isLetterOrNumber() && ivText[i + 1].isLetterOrNumber();
        iv.append(static_cast<char>(byte));
    }
    if (!hexOk || iv.size() != KsefCipherBlockLength(cipher))
        KcfFail("Nieprawidłowy wektor inicjujący w nagłówku DEK-Info klucza.");
    const QByteArray salt = iv.left(8);
    TKcfSecret password(KcfPasswordUtf8(APassword));
    TKcfSecret key;
    QByteArray previous;
    while (key.Bytes.size() < keyLength) {
        QByteArray input = previous + password.Bytes + salt;
        SecureWipe(previous);
        previous = KsefHash(QStringLiteral("MD5"), input);
        SecureWipe(input);
        key.Bytes += previous;
    }
    SecureWipe(previous);
    key.Bytes.truncate(keyLength);
    return KcfDecryptKeyData(cipher, key.Bytes, iv, ABlock.Data);
}

// ---- certificates ----

QByteArray KcfCertificatePublicKeyBits(const QByteArray& ACertificateDer)
{
    TKsefDerReader outer(ACertificateDer);
    TKsefDerReader certificate = outer.ReadSequence();
    TKsefDerReader tbs = certificate.ReadSequence();
    if (tbs.PeekTag() == 0xA0)
        tbs.Skip(); // version
    tbs.Skip();     // serial number
    tbs.Skip();     // signature algorithm
    tbs.Skip();     // issuer
    tbs.Skip();     // validity
    tbs.Skip();     // subject
    TKsefDerReader info = tbs.ReadSequence();
    info.Skip(); // algorithm
    return info.ReadBitString();
}

bool KcfIsPoint(const QByteArray& APoint)
{
    return APoint.size() == 65 && static_cast<quint8>(APoint[0]) == 0x04;
}

void KcfPutU32(QByteArray& ABlob, quint32 AValue)
{
    for (int i = 0; i < 4; ++i)
        ABlob.append(static_cast<char>((AValue >> (8 * i)) & 0xFF));
}

int KcfBitLength(const QByteArray& AValue)
{
    const QByteArray value = StripLeadingZeros(AValue);
    auto top = static_cast<quint8>(value[0]);
    int bits = (static_cast<int>(value.size()) - 1) * 8;
    while (top) {
        ++bits;
        top >>= 1;
    }
    return bits;
}

TKsefImportedCertificate KcfImportedOf(const QByteArray& ADer, const QByteArray& ABlob)
{
    TKsefImportedCertificate imported;
    imported.Certificate = KsefCertificateInfoFromDer(ADer);
    imported.KeyBlob = ABlob;
    imported.KeyAlgorithm = TKsefOfflineKey::BlobAlgorithm(ABlob);
    imported.Nip = KsefCertificateNip(imported.Certificate);
    imported.Pesel = KsefCertificatePesel(imported.Certificate);
    if (!CertificatePurposeOf(imported.Certificate, imported.Purpose)) {
        imported.Wipe();
        KcfFail("Nie można rozpoznać przeznaczenia certyfikatu (uwierzytelnianie albo tryb offline) - wczytaj certyfikat KSeF pobrany z "
                "Aplikacji Podatnika KSeF.");
    }
    return imported;
}

// The first certificate whose public key is the key's: its index, with the blob; -1 and no blob otherwise.
int KcfMatchKey(const TKeyParts& AKey, const QList<QByteArray>& ACertificates, QByteArray& ABlob)
{
    for (int i = 0; i < ACertificates.size(); ++i) {
        QByteArray blob;
        try {
            blob = CngPrivateKeyBlob(AKey, ACertificates[i]);
        } catch (const EKsefCertificateFile&) {
            continue;
        }
        bool matches = false;
        try {
            const std::unique_ptr<TKsefOfflineKey> key = TKsefOfflineKey::Import(blob);
            matches = key->PublicKeyMatches(ACertificates[i]);
        } catch (const EKsefOfflineCertificate&) {
            matches = false;
        }
        if (matches) {
            ABlob = blob;
            return i;
        }
        SecureWipe(blob);
    }
    return -1;
}

// ---- containers ----

void KcfLoadLegacyProvider()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Loading one provider by hand stops the automatic default: both are loaded, for RC2 of old containers.
        OSSL_PROVIDER_load(nullptr, "default");
        OSSL_PROVIDER_load(nullptr, "legacy");
        ERR_clear_error();
    });
}

// The iteration count of a password-based algorithm of a container (PKCS#12 PBE or PBES2), read before any
// derivation; 0 when it is not one of those.
qint64 KcfAlgorithmIterations(const X509_ALGOR* AAlgorithm, bool& APbes2)
{
    APbes2 = false;
    if (!AAlgorithm)
        return 0;
    unsigned char* der = nullptr;
    const int length = i2d_X509_ALGOR(AAlgorithm, &der);
    if (length <= 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(der), length);
    OPENSSL_free(der);
    try {
        TKsefDerReader outer(bytes);
        TKsefDerReader identifier = outer.ReadSequence();
        const QString oid = identifier.ReadOid();
        if (oid == QLatin1String("1.2.840.113549.1.5.13")) {
            APbes2 = true;
            TKsefDerReader parameters = identifier.ReadSequence();
            TKsefDerReader kdf = parameters.ReadSequence();
            kdf.ReadOid();
            TKsefDerReader pbkdf2 = kdf.ReadSequence();
            pbkdf2.Skip();
            return pbkdf2.ReadSmallInteger();
        }
        if (oid.startsWith(QLatin1String("1.2.840.113549.1.12.1."))) {
            TKsefDerReader pbe = identifier.ReadSequence();
            pbe.Skip();
            return pbe.ReadSmallInteger();
        }
    } catch (const EKsefDer&) {
        return 0;
    }
    return 0;
}

void KcfCheckContainerIterations(const X509_ALGOR* AAlgorithm)
{
    bool pbes2 = false;
    const qint64 iterations = KcfAlgorithmIterations(AAlgorithm, pbes2);
    if (pbes2 && iterations > KsefPbkdf2MaxIterations)
        KcfFail(KcfIterationText("PBKDF2", iterations, KsefPbkdf2MaxIterations));
    if (!pbes2 && iterations > KsefPkcs12MaxIterations)
        KcfFail(KcfIterationText("PKCS#12", iterations, KsefPkcs12MaxIterations));
}

struct TKcfPfxKey {
    QByteArray LocalKeyId;
    EVP_PKEY* Key = nullptr;
};
struct TKcfPfxCertificate {
    QByteArray LocalKeyId;
    QByteArray Der;
};

QByteArray KcfLocalKeyId(const PKCS12_SAFEBAG* ABag)
{
    const ASN1_TYPE* attribute = PKCS12_SAFEBAG_get0_attr(ABag, NID_localKeyID);
    if (!attribute || attribute->type != V_ASN1_OCTET_STRING)
        return {};
    return QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(attribute->value.octet_string)),
                      ASN1_STRING_length(attribute->value.octet_string));
}

// The private key of an OpenSSL key as PKCS#8 bytes, read back by the key reader of this unit.
TKeyParts KcfKeyPartsOf(EVP_PKEY* AKey)
{
    std::unique_ptr<PKCS8_PRIV_KEY_INFO, decltype(&PKCS8_PRIV_KEY_INFO_free)> info(EVP_PKEY2PKCS8(AKey), &PKCS8_PRIV_KEY_INFO_free);
    if (!info)
        KcfFail(kKcfKeyKindText);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
    if (length <= 0)
        KcfFail(kKcfKeyKindText);
    TKcfSecret bytes(QByteArray(reinterpret_cast<const char*>(der), length));
    OPENSSL_clear_free(der, static_cast<size_t>(length));
    try {
        return KcfParsePkcs8(bytes.Bytes);
    } catch (const EKsefDer&) {
        KcfFail("Nieprawidłowy klucz prywatny (PKCS#8).");
    }
}

} // namespace

// ---- records ----

void TKeyParts::Wipe()
{
    for (QByteArray* part : {&Modulus, &PublicExponent, &PrivateExponent, &Prime1, &Prime2, &Exponent1, &Exponent2, &Coefficient,
                             &EcPrivate, &EcPublicPoint})
        SecureWipe(*part);
    Algorithm = TKsefKeyAlgorithm::kkaUnknown;
}

void TKsefImportedCertificate::Wipe()
{
    SecureWipe(KeyBlob);
    *this = TKsefImportedCertificate();
}

// ---- PEM ----

bool LooksLikePem(const QByteArray& AData)
{
    return AData.left(4096).contains("-----BEGIN ");
}

TKsefPemBlocks ParsePemBlocks(const QByteArray& AData)
{
    TKsefPemBlocks blocks;
    QString text = QString::fromUtf8(AData);
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    KcfWipeText(text);
    bool inside = false;
    bool inHeaders = true;
    TKsefPemBlock block;
    QString body;
    for (QString& raw : lines) {
        QString line = raw.trimmed();
        if (!inside) {
            if (line.startsWith(QLatin1String("-----BEGIN ")) && line.endsWith(QLatin1String("-----")) && line.size() >= 16) {
                inside = true;
                inHeaders = true;
                block = TKsefPemBlock();
                block.Kind = line.mid(11, line.size() - 16).trimmed();
                body.clear();
            }
        } else if (line.startsWith(QLatin1String("-----END "))) {
            try {
                block.Data = KsefBase64Decode(body);
            } catch (const EKsefCrypto&) {
                KcfWipeText(body);
                for (QString& l : lines)
                    KcfWipeText(l);
                KcfFail(Format(QStringLiteral("Uszkodzony blok PEM „%s” (Base64)."), block.Kind));
            }
            KcfWipeText(body);
            blocks.append(block);
            block = TKsefPemBlock();
            inside = false;
        } else if (line.isEmpty()) {
            inHeaders = false;
        } else if (inHeaders && line.contains(QLatin1Char(':'))) {
            const int colon = static_cast<int>(line.indexOf(QLatin1Char(':')));
            const QString name = line.left(colon).trimmed();
            const QString value = line.mid(colon + 1).trimmed();
            if (name.compare(QLatin1String("Proc-Type"), Qt::CaseInsensitive) == 0)
                block.ProcType = value;
            else if (name.compare(QLatin1String("DEK-Info"), Qt::CaseInsensitive) == 0)
                block.DekInfo = value;
        } else {
            inHeaders = false;
            body.append(line);
        }
        KcfWipeText(line);
        KcfWipeText(raw);
    }
    KcfWipeText(body);
    return blocks;
}

QList<QByteArray> ReadCertificateDers(const QByteArray& AData)
{
    QList<QByteArray> result;
    if (AData.isEmpty())
        return result;
    if (LooksLikePem(AData)) {
        TKsefPemBlocks blocks = ParsePemBlocks(AData);
        for (TKsefPemBlock& block : blocks) {
            if (block.Kind.compare(QLatin1String("CERTIFICATE"), Qt::CaseInsensitive) == 0 ||
                block.Kind.compare(QLatin1String("X509 CERTIFICATE"), Qt::CaseInsensitive) == 0)
                result.append(block.Data);
            else
                SecureWipe(block.Data); // a key beside the certificate
        }
        return result;
    }
    QByteArray der = AData;
    if (static_cast<quint8>(AData[0]) != 0x30) {
        try {
            der = KsefBase64Decode(QString::fromLatin1(AData));
        } catch (const EKsefCrypto&) {
            return result;
        }
    }
    if (der.isEmpty())
        return result;
    try {
        KsefCertificateInfoFromDer(der);
        result.append(der);
    } catch (const Exception&) {
        // not a certificate: the caller reports the missing certificate
    }
    return result;
}

// ---- keys ----

TKeyParts ParsePrivateKeyFile(const QByteArray& AData, const QString& APassword)
{
    if (LooksLikePem(AData)) {
        TKsefPemBlocks blocks = ParsePemBlocks(AData);
        const auto wipeBlocks = [&] {
            for (TKsefPemBlock& b : blocks)
                SecureWipe(b.Data);
        };
        int index = -1;
        QString label;
        for (int i = 0; i < blocks.size() && index < 0; ++i) {
            const QString upper = blocks[i].Kind.toUpper();
            if (KcfIsEncryptedPkcs8Label(upper) || KcfIsPkcs8Label(upper) || KcfIsRsaLabel(upper) || KcfIsEcLabel(upper)) {
                index = i;
                label = upper;
            }
        }
        if (index < 0) {
            wipeBlocks();
            KcfFail(kKcfNoKeyText);
        }
        const TKsefPemBlock& block = blocks[index];
        try {
            if (KcfIsEncryptedPkcs8Label(label)) {
                TKcfSecret plain(KcfDecryptPkcs8(block.Data, APassword));
                TKeyParts key = KcfParsePkcs8(plain.Bytes);
                wipeBlocks();
                return key;
            }
            TKcfSecret plain(block.IsEncrypted() ? KcfDecryptLegacyPem(block, APassword) : QByteArray());
            const QByteArray& data = block.IsEncrypted() ? plain.Bytes : block.Data;
            TKeyParts key = KcfIsPkcs8Label(label) ? KcfParsePkcs8(data) : KcfIsRsaLabel(label) ? KcfParseRsa(data) : KcfParseEc(data, QString());
            wipeBlocks();
            return key;
        } catch (const EKsefDer&) {
            wipeBlocks();
            KcfFail(QStringLiteral("Nieprawidłowy klucz prywatny w pliku (") + block.Kind + QStringLiteral(")."));
        } catch (...) {
            wipeBlocks();
            throw;
        }
    }
    try {
        bool encrypted = false;
        {
            TKsefDerReader outer(AData);
            TKsefDerReader r = outer.ReadSequence();
            encrypted = r.PeekTag() == 0x30;
        }
        if (encrypted) {
            TKcfSecret plain(KcfDecryptPkcs8(AData, APassword));
            return KcfParsePkcs8(plain.Bytes);
        }
        return KcfParsePlain(AData);
    } catch (const EKsefDer&) {
        KcfFail(kKcfNoKeyText);
    }
}

QByteArray Pkcs12KdfBytes(quint8 AId, const QByteArray& APassword, const QByteArray& ASalt, int AIterations, int ALength)
{
    constexpr int v = 64;
    constexpr int u = 20; // SHA-1
    const auto repeated = [](const QByteArray& AValue) {
        QByteArray out;
        if (AValue.isEmpty())
            return out;
        const qsizetype length = v * ((AValue.size() + v - 1) / v);
        out.reserve(length);
        while (out.size() < length)
            out.append(AValue.left(length - out.size()));
        return out;
    };
    const QByteArray d(v, static_cast<char>(AId));
    TKcfSecret i(repeated(ASalt) + repeated(APassword));
    TKcfSecret out;
    unsigned char a[u];
    unsigned char b[v];
    std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> sha1(EVP_MD_fetch(nullptr, "SHA1", nullptr), &EVP_MD_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!sha1 || !ctx)
        throw EKsefCrypto(KsefCryptoErrorText(QStringLiteral("SHA1"), static_cast<std::uint32_t>(ERR_get_error())));
    const auto digest = [&](const unsigned char* AFirst, size_t AFirstLength, const unsigned char* ASecond, size_t ASecondLength) {
        if (EVP_DigestInit_ex(ctx.get(), sha1.get(), nullptr) != 1 || EVP_DigestUpdate(ctx.get(), AFirst, AFirstLength) != 1 ||
            (ASecondLength > 0 && EVP_DigestUpdate(ctx.get(), ASecond, ASecondLength) != 1) ||
            EVP_DigestFinal_ex(ctx.get(), a, nullptr) != 1)
            throw EKsefCrypto(KsefCryptoErrorText(QStringLiteral("SHA1"), static_cast<std::uint32_t>(ERR_get_error())));
    };
    while (out.Bytes.size() < ALength) {
        digest(reinterpret_cast<const unsigned char*>(d.constData()), v, reinterpret_cast<const unsigned char*>(i.Bytes.constData()),
               static_cast<size_t>(i.Bytes.size()));
        for (int round = 1; round < AIterations; ++round)
            digest(a, u, nullptr, 0);
        out.Bytes.append(reinterpret_cast<const char*>(a), u);
        if (out.Bytes.size() >= ALength)
            break;
        for (int k = 0; k < v; ++k)
            b[k] = a[k % u];
        auto* data = reinterpret_cast<unsigned char*>(i.Bytes.data());
        for (qsizetype block = 0; block < i.Bytes.size(); block += v) {
            unsigned carry = 1;
            for (int k = v - 1; k >= 0; --k) {
                carry += data[block + k] + b[k];
                data[block + k] = static_cast<unsigned char>(carry & 0xFF);
                carry >>= 8;
            }
        }
    }
    OPENSSL_cleanse(a, sizeof a);
    OPENSSL_cleanse(b, sizeof b);
    QByteArray result = out.Bytes.left(ALength);
    return result;
}

QByteArray CngPrivateKeyBlob(const TKeyParts& AKey, const QByteArray& ACertificateDer)
{
    QByteArray blob;
    try {
        if (AKey.Algorithm == TKsefKeyAlgorithm::kkaRsa) {
            const QByteArray modulus = StripLeadingZeros(AKey.Modulus);
            const QByteArray exponent = StripLeadingZeros(AKey.PublicExponent);
            const QByteArray prime1 = StripLeadingZeros(AKey.Prime1);
            const QByteArray prime2 = StripLeadingZeros(AKey.Prime2);
            KcfPutU32(blob, 0x33415352); // "RSA3"
            KcfPutU32(blob, static_cast<quint32>(KcfBitLength(modulus)));
            KcfPutU32(blob, static_cast<quint32>(exponent.size()));
            KcfPutU32(blob, static_cast<quint32>(modulus.size()));
            KcfPutU32(blob, static_cast<quint32>(prime1.size()));
            KcfPutU32(blob, static_cast<quint32>(prime2.size()));
            blob += exponent;
            blob += modulus;
            blob += prime1;
            blob += prime2;
            for (const auto& [part, width] : {std::pair{&AKey.Exponent1, prime1.size()}, std::pair{&AKey.Exponent2, prime2.size()},
                                              std::pair{&AKey.Coefficient, prime1.size()}, std::pair{&AKey.PrivateExponent, modulus.size()}}) {
                QByteArray fixed = FixedWidthUnsigned(*part, static_cast<int>(width));
                blob += fixed;
                SecureWipe(fixed);
            }
            return blob;
        }
        if (AKey.Algorithm == TKsefKeyAlgorithm::kkaEcdsa) {
            QByteArray point = AKey.EcPublicPoint;
            if (!KcfIsPoint(point)) {
                try {
                    point = KcfCertificatePublicKeyBits(ACertificateDer);
                } catch (const EKsefDer&) {
                    point.clear();
                }
            }
            if (!KcfIsPoint(point))
                KcfFail("Brak klucza publicznego EC (P-256) w kluczu i w certyfikacie.");
            KcfPutU32(blob, 0x32534345); // "ECS2"
            KcfPutU32(blob, 32);
            blob += point.mid(1, 64);
            QByteArray scalar = FixedWidthUnsigned(AKey.EcPrivate, 32);
            blob += scalar;
            SecureWipe(scalar);
            return blob;
        }
    } catch (...) {
        SecureWipe(blob);
        throw;
    }
    KcfFail(kKcfKeyKindText);
}

bool CertificatePurposeOf(const TKsefCertificateInfo& AInfo, TKsefCertificateType& APurpose)
{
    if (AInfo.HasKeyUsage) {
        if (AInfo.DigitalSignature && !AInfo.NonRepudiation) {
            APurpose = TKsefCertificateType::kctAuthentication;
            return true;
        }
        if (AInfo.NonRepudiation && !AInfo.DigitalSignature) {
            APurpose = TKsefCertificateType::kctOffline;
            return true;
        }
    }
    const QString names = (AInfo.CommonName + QLatin1Char(' ') + AInfo.Subject).toLower();
    if (names.contains(QLatin1String("offline"))) {
        APurpose = TKsefCertificateType::kctOffline;
        return true;
    }
    if (names.contains(QLatin1String("uwierzytel")) || names.contains(QLatin1String("authentication"))) {
        APurpose = TKsefCertificateType::kctAuthentication;
        return true;
    }
    return false;
}

// ---- imports ----

TKsefImportedCertificate ImportCertificateData(const QByteArray& ACertificateData, const QByteArray& AKeyData, const QString& APassword)
{
    QList<QByteArray> certificates = ReadCertificateDers(ACertificateData);
    if (!AKeyData.isEmpty() && LooksLikePem(AKeyData))
        certificates += ReadCertificateDers(AKeyData);
    if (certificates.isEmpty())
        KcfFail("Plik certyfikatu nie zawiera certyfikatu X.509 (oczekiwany plik .crt z Aplikacji Podatnika KSeF, w formacie PEM albo DER).");
    const QByteArray& keyBytes = !AKeyData.isEmpty() ? AKeyData : LooksLikePem(ACertificateData) ? ACertificateData : AKeyData;
    if (keyBytes.isEmpty())
        KcfFail(kKcfNoKeyText);
    TKeyParts key = ParsePrivateKeyFile(keyBytes, APassword);
    TKcfKeyGuard keyGuard{key};
    QByteArray blob;
    TWipeGuard blobGuard(blob);
    const int index = KcfMatchKey(key, certificates, blob);
    if (index < 0) {
        const TKsefCertificateInfo first = KsefCertificateInfoFromDer(certificates.first());
        KcfFail(Format(QStringLiteral("Klucz prywatny nie pasuje do certyfikatu %s (%s) - wybierz plik .key pobrany razem z tym certyfikatem."),
                       first.SerialNumberHex, first.DisplayName));
    }
    return KcfImportedOf(certificates[index], blob);
}

TKsefImportedCertificate ImportCertificateFiles(const QString& ACertificateFile, const QString& AKeyFile, const QString& APassword)
{
    // One PEM file may hold the key too: its bytes are wiped as well.
    QByteArray certificateData = KcfReadFileBytes(ACertificateFile, QStringLiteral("certyfikatu"));
    TWipeGuard certificateGuard(certificateData);
    QByteArray keyData;
    TWipeGuard keyGuard(keyData);
    // Two names of one file are one file only when their canonical paths are equal: letter case counts here.
    if (!AKeyFile.trimmed().isEmpty() && KcfCanonicalPath(AKeyFile) != KcfCanonicalPath(ACertificateFile))
        keyData = KcfReadFileBytes(AKeyFile, QStringLiteral("klucza prywatnego"));
    return ImportCertificateData(certificateData, keyData, APassword);
}

bool IsPfxFile(const QString& AFileName)
{
    const QString suffix = QFileInfo(AFileName.trimmed()).suffix();
    if (suffix.compare(QLatin1String("pfx"), Qt::CaseInsensitive) == 0 || suffix.compare(QLatin1String("p12"), Qt::CaseInsensitive) == 0)
        return true;
    try {
        const QFileInfo info(AFileName.trimmed());
        if (AFileName.trimmed().isEmpty() || !info.isFile() || info.size() > KsefCertificateFileMaxBytes)
            return false;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = file.read(KsefCertificateFileMaxBytes + 1);
        if (data.isEmpty() || data.size() > KsefCertificateFileMaxBytes)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
        PKCS12* pfx = d2i_PKCS12(nullptr, &p, static_cast<long>(data.size()));
        ERR_clear_error();
        const bool ok = pfx != nullptr;
        PKCS12_free(pfx);
        return ok;
    } catch (...) {
        // any fault means "not a container" here
        return false;
    }
}

TKsefImportedCertificate ImportPfxData(const QByteArray& AData, const QString& APassword)
{
    ERR_clear_error();
    const auto* p = reinterpret_cast<const unsigned char*>(AData.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> pfx(AData.isEmpty() ? nullptr : d2i_PKCS12(nullptr, &p, static_cast<long>(AData.size())),
                                                        &PKCS12_free);
    ERR_clear_error();
    if (!pfx)
        KcfFail("Plik nie jest kontenerem PFX / P12 z certyfikatem.");
    KcfLoadLegacyProvider();

    // The MAC's iterations are checked before the password is derived.
    if (PKCS12_mac_present(pfx.get())) {
        const ASN1_INTEGER* iterations = nullptr;
        PKCS12_get0_mac(nullptr, nullptr, nullptr, &iterations, pfx.get());
        const long count = iterations ? ASN1_INTEGER_get(iterations) : 1;
        if (count < 0 || count > KsefPkcs12MaxIterations)
            KcfFail(KcfIterationText("PKCS#12", count < 0 ? KsefPkcs12MaxIterations + 1 : count, KsefPkcs12MaxIterations));
    }
    TKcfSecret password(KcfPasswordUtf8(APassword));
    const char* pass = password.Bytes.constData();
    int passLength = static_cast<int>(password.Bytes.size());
    if (PKCS12_mac_present(pfx.get())) {
        bool opened = PKCS12_verify_mac(pfx.get(), pass, passLength) == 1;
        if (!opened && APassword.isEmpty()) {
            opened = PKCS12_verify_mac(pfx.get(), nullptr, 0) == 1;
            if (opened) {
                pass = nullptr;
                passLength = 0;
            }
        }
        ERR_clear_error();
        if (!opened)
            throw EKsefCertificatePassword(APassword.isEmpty() ? QStringLiteral("Kontener PFX jest chroniony hasłem - wpisz hasło.")
                                                               : QStringLiteral("Nieprawidłowe hasło do kontenera PFX."));
    }

    QList<TKcfPfxKey> keys;
    QList<TKcfPfxCertificate> certificates;
    const auto freeKeys = [&] {
        for (TKcfPfxKey& k : keys)
            EVP_PKEY_free(k.Key);
        keys.clear();
    };
    const auto containerFault = [&]() -> EKsefCertificateFile {
        const unsigned long code = ERR_get_error();
        ERR_clear_error();
        return EKsefCertificateFile(QStringLiteral("Nie można odczytać kontenera PFX: ") +
                                    KsefCryptoErrorText(QStringLiteral("PFXImportCertStore"), static_cast<std::uint32_t>(code)));
    };
    try {
        std::unique_ptr<STACK_OF(PKCS7), void (*)(STACK_OF(PKCS7)*)> safes(
            PKCS12_unpack_authsafes(pfx.get()), [](STACK_OF(PKCS7)* s) { sk_PKCS7_pop_free(s, PKCS7_free); });
        if (!safes)
            throw containerFault();
        for (int s = 0; s < sk_PKCS7_num(safes.get()); ++s) {
            PKCS7* safe = sk_PKCS7_value(safes.get(), s);
            STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
            const int kind = OBJ_obj2nid(safe->type);
            if (kind == NID_pkcs7_data) {
                bags = PKCS12_unpack_p7data(safe);
            } else if (kind == NID_pkcs7_encrypted) {
                if (safe->d.encrypted && safe->d.encrypted->enc_data)
                    KcfCheckContainerIterations(safe->d.encrypted->enc_data->algorithm);
                bags = PKCS12_unpack_p7encdata(safe, pass, passLength);
            } else {
                continue;
            }
            if (!bags)
                throw containerFault();
            std::unique_ptr<STACK_OF(PKCS12_SAFEBAG), void (*)(STACK_OF(PKCS12_SAFEBAG)*)> owned(
                bags, [](STACK_OF(PKCS12_SAFEBAG)* b) { sk_PKCS12_SAFEBAG_pop_free(b, PKCS12_SAFEBAG_free); });
            for (int b = 0; b < sk_PKCS12_SAFEBAG_num(bags); ++b) {
                const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, b);
                const int type = PKCS12_SAFEBAG_get_nid(bag);
                if (type == NID_certBag && PKCS12_SAFEBAG_get_bag_nid(bag) == NID_x509Certificate) {
                    X509* x509 = PKCS12_SAFEBAG_get1_cert(bag);
                    if (!x509)
                        throw containerFault();
                    unsigned char* der = nullptr;
                    const int length = i2d_X509(x509, &der);
                    X509_free(x509);
                    if (length <= 0)
                        throw containerFault();
                    certificates.append({KcfLocalKeyId(bag), QByteArray(reinterpret_cast<const char*>(der), length)});
                    OPENSSL_free(der);
                } else if (type == NID_keyBag || type == NID_pkcs8ShroudedKeyBag) {
                    PKCS8_PRIV_KEY_INFO* info = nullptr;
                    if (type == NID_keyBag) {
                        EVP_PKEY* plain = EVP_PKCS82PKEY(PKCS12_SAFEBAG_get0_p8inf(bag));
                        if (!plain)
                            throw containerFault();
                        keys.append({KcfLocalKeyId(bag), plain});
                        continue;
                    } else {
                        const X509_SIG* shrouded = PKCS12_SAFEBAG_get0_pkcs8(bag);
                        const X509_ALGOR* algorithm = nullptr;
                        X509_SIG_get0(shrouded, &algorithm, nullptr);
                        KcfCheckContainerIterations(algorithm);
                        info = PKCS8_decrypt(shrouded, pass, passLength);
                    }
                    if (!info)
                        throw containerFault();
                    EVP_PKEY* key = EVP_PKCS82PKEY(info);
                    PKCS8_PRIV_KEY_INFO_free(info);
                    if (!key)
                        throw containerFault();
                    keys.append({KcfLocalKeyId(bag), key});
                }
            }
        }
    } catch (...) {
        freeKeys();
        throw;
    }

    QByteArray chosenDer;
    QByteArray chosenBlob;
    TWipeGuard chosenGuard(chosenBlob);
    bool chosenKsef = false;
    QString lastFault;
    for (const TKcfPfxCertificate& certificate : certificates) {
        try {
            const TKsefCertificateInfo info = KsefCertificateInfoFromDer(certificate.Der);
            EVP_PKEY* key = nullptr;
            for (const TKcfPfxKey& k : keys)
                if (!certificate.LocalKeyId.isEmpty() && k.LocalKeyId == certificate.LocalKeyId)
                    key = k.Key;
            if (!key) {
                // Without a key id the key whose public half is the certificate's belongs to it.
                std::unique_ptr<X509, decltype(&X509_free)> x509(nullptr, &X509_free);
                const auto* d = reinterpret_cast<const unsigned char*>(certificate.Der.constData());
                x509.reset(d2i_X509(nullptr, &d, static_cast<long>(certificate.Der.size())));
                for (const TKcfPfxKey& k : keys)
                    if (x509 && X509_get0_pubkey(x509.get()) && EVP_PKEY_eq(X509_get0_pubkey(x509.get()), k.Key) == 1)
                        key = k.Key;
                ERR_clear_error();
            }
            if (!key)
                continue;
            if (info.KeyAlgorithm != TKsefKeyAlgorithm::kkaRsa && info.KeyAlgorithm != TKsefKeyAlgorithm::kkaEcdsa)
                KcfFail(kKcfKeyKindText);
            if (!chosenDer.isEmpty() && (chosenKsef || !info.IsKsefIssued()))
                continue;
            TKeyParts parts = KcfKeyPartsOf(key);
            TKcfKeyGuard partsGuard{parts};
            QByteArray blob = CngPrivateKeyBlob(parts, certificate.Der);
            bool matches = false;
            try {
                matches = TKsefOfflineKey::Import(blob)->PublicKeyMatches(certificate.Der);
            } catch (const EKsefOfflineCertificate&) {
                matches = false;
            }
            if (!matches) {
                SecureWipe(blob);
                KcfFail("Klucz w kontenerze PFX nie pasuje do certyfikatu.");
            }
            SecureWipe(chosenBlob);
            chosenBlob = std::move(blob);
            chosenDer = certificate.Der;
            chosenKsef = info.IsKsefIssued();
        } catch (const Exception& e) {
            lastFault = e.Message();
        }
    }
    freeKeys();
    if (chosenDer.isEmpty()) {
        QString tail;
        if (!lastFault.isEmpty())
            tail = QLatin1Char(' ') + lastFault;
        KcfFail(Format(QStringLiteral("Kontener PFX nie zawiera certyfikatu z kluczem prywatnym RSA albo EC P-256, który program może wczytać "
                                      "(certyfikaty: %d).%s"),
                       static_cast<int>(certificates.size()), tail));
    }
    return KcfImportedOf(chosenDer, chosenBlob);
}

TKsefImportedCertificate ImportPfxFile(const QString& AFileName, const QString& APassword)
{
    QByteArray data = KcfReadFileBytes(AFileName, QStringLiteral("PFX / P12"));
    TWipeGuard guard(data);
    return ImportPfxData(data, APassword);
}

// ---- checks and texts ----

QString MaskPesel(const QString& APesel)
{
    const QString text = APesel.trimmed();
    if (text.size() < 5)
        return QString(text.size(), QLatin1Char('*'));
    return QString(text.size() - 4, QLatin1Char('*')) + text.right(4);
}

void CheckImportedCertificate(TKsefImportedCertificate& AImported, const QString& ACompanyNip, TKsefEnvironment AEnvironment,
                              TDateTime AUtcNow)
{
    const TKsefCertificateInfo& c = AImported.Certificate;
    if (c.IsEmpty())
        KcfFail("Brak certyfikatu do sprawdzenia.");
    const QString issuer = c.IssuerDisplayName.trimmed();
    if (!c.IsKsefIssued())
        KcfFail(Format(QStringLiteral("Certyfikat nie został wydany przez KSeF (wystawca: %s). Wczytaj certyfikat KSeF pobrany z Aplikacji "
                                      "Podatnika KSeF - certyfikat kwalifikowany albo pieczęć wybierz w metodzie „Certyfikat (podpis XAdES)”."),
                       issuer));
    const bool productionIssuer = issuer.compare(QLatin1String("CCK KSeF"), Qt::CaseInsensitive) == 0;
    if (IsKsefProduction(AEnvironment) && !productionIssuer)
        KcfFail(Format(QStringLiteral("Certyfikat wydano w środowisku testowym KSeF (wystawca: %s) - w środowisku produkcyjnym potrzebny jest "
                                      "certyfikat z produkcyjnej Aplikacji Podatnika KSeF."),
                       issuer));
    if (!IsKsefProduction(AEnvironment) && productionIssuer)
        KcfFail(Format(QStringLiteral("Certyfikat wydano w środowisku produkcyjnym KSeF - firma ma wybrane środowisko %s, w którym potrzebny "
                                      "jest certyfikat z tego środowiska."),
                       KsefEnvironmentName(AEnvironment)));
    if (c.NotBefore > 0 && AUtcNow < c.NotBefore)
        KcfFail(Format(QStringLiteral("Certyfikat jest ważny dopiero od %s."), KsefLocalDateText(c.NotBefore)));
    if (c.NotAfter > 0 && AUtcNow > c.NotAfter)
        KcfFail(KsefCertificateExpiredText(AImported.Purpose, c.NotAfter));
    QStringList remarks;
    QString companyNip = ACompanyNip;
    companyNip.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (!AImported.Nip.isEmpty()) {
        if (AImported.Nip != companyNip)
            KcfFail(Format(QStringLiteral("Certyfikat wydano dla NIP %s, a firma ma NIP %s - wczytaj certyfikat tej firmy."), AImported.Nip,
                           companyNip));
    } else if (!AImported.Pesel.isEmpty()) {
        remarks << Format(QStringLiteral("Certyfikat wydano dla osoby (PESEL %s). Uprawnienia tej osoby do działania w imieniu firmy (NIP %s) "
                                         "KSeF sprawdzi przy pierwszym połączeniu."),
                          MaskPesel(AImported.Pesel), companyNip);
    } else {
        remarks << QStringLiteral("Certyfikat nie zawiera NIP-u ani PESEL-u - uprawnienia KSeF sprawdzi przy pierwszym połączeniu.");
    }
    const QString validity = KsefCertificateExpiryWarning(AImported.Purpose, c.NotAfter, KsefUtcToLocal(AUtcNow));
    if (!validity.isEmpty())
        remarks << validity;
    AImported.Notice = remarks.join(QLatin1Char(' '));
}

QString ImportedCertificateSummary(const TKsefImportedCertificate& AImported)
{
    const TKsefCertificateInfo& c = AImported.Certificate;
    if (c.IsEmpty())
        return {};
    const QString who = !AImported.Nip.isEmpty()     ? QStringLiteral("NIP ") + AImported.Nip
                        : !AImported.Pesel.isEmpty() ? QStringLiteral("PESEL ") + MaskPesel(AImported.Pesel)
                                                     : QStringLiteral("bez NIP-u i PESEL-u");
    const QString key = AImported.KeyAlgorithm == TKsefKeyAlgorithm::kkaRsa ? QStringLiteral("RSA") : QStringLiteral("ECDSA P-256");
    return Format(QStringLiteral("Certyfikat KSeF %s: %s (%s), numer %s, ważny od %s do %s, klucz %s, wystawca %s."),
                  KsefCertificatePurposeText(AImported.Purpose), c.DisplayName, who, c.SerialNumberHex, KsefLocalDateText(c.NotBefore),
                  KsefLocalDateText(c.NotAfter), key, c.IssuerDisplayName);
}
