/*
 * Turns DER certificates into info records, offers those in the program's store for signing, and
 * signs data with their private keys. Every record comes from one reading routine, which the store
 * listing, the import and the test signer share, so thumbprints and identifiers compare alike
 * everywhere. The store signer finds its certificate by thumbprint when it is built, but opens the
 * key only at the first signature and keeps it until a signature fails or the signer is destroyed.
 * The test signer makes its own key and certificate in memory. Low-level crypto errors are mostly
 * rethrown as EKsefCertificate with a readable step.
 */
#include "ksef/uKsefCertificate.h"

#include "ksef/uKsefWinCrypt.h"
#include "platform/crypto/CertificateStore.h"
#include "platform/crypto/Certificates.h"
#include "platform/crypto/Pki.h"
#include "platform/crypto/PrivateKey.h"
#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Format.h"

// Asked by OpenKey each time a key is opened. Returning false means the user cancelled; with no
// prompt set, the key is tried with an empty password.
TKsefKeyPasswordPrompt KsefKeyPasswordPrompt;

namespace {

// ReadLastCertificate and RememberLastCertificate share this key and value name; changing either
// loses the choice already stored.
const QString kCertRegistryKey = QStringLiteral("Podpis");
const QString kCertRegistryValue = QStringLiteral("OstatniCertyfikat");

// Decimal text of a big-endian unsigned number: repeated division by 10.
QString CertDecimalSerial(const QByteArray& ABytes)
{
    QList<unsigned char> number;
    for (char c : ABytes)
        number.append(static_cast<unsigned char>(c));
    QString digits;
    bool zero = false;
    while (!zero) {
        int remainder = 0;
        zero = true;
        for (unsigned char& b : number) {
            // Each pass divides the whole number by 10 and yields one digit, lowest first. Bytes
            // 01 00 (256) leave 00 19 with remainder 6, then 00 02 with 5, then zero with 2,
            // giving "256". The remainder is at most 9, so value is at most 2559 and the quotient
            // fits a byte. Empty input gives "0".
            const int value = remainder * 256 + b;
            b = static_cast<unsigned char>(value / 10);
            remainder = value % 10;
            zero = zero && b == 0;
        }
        digits.prepend(QChar(u'0' + remainder));
    }
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    return digits;
}

// A DER header at APos: tag and content bounds; false when it does not fit in the data.
bool CertDerHeader(const QByteArray& AData, int APos, int& ATag, int& AStart, int& ALength)
{
    if (APos + 2 > AData.size())
        return false;
    ATag = static_cast<unsigned char>(AData[APos]);
    int length = static_cast<unsigned char>(AData[APos + 1]);
    int at = APos + 2;
    // With the high bit set, the low seven bits tell how many length bytes follow: 82 01 0A means
    // two bytes, 1 * 256 + 10 = 266. At most three are accepted, which keeps the length within
    // int, and a count of zero (indefinite length) is refused.
    if (length & 0x80) {
        const int count = length & 0x7F;
        if (count < 1 || count > 3 || at + count > AData.size())
            return false;
        length = 0;
        for (int i = 0; i < count; ++i)
            length = length * 256 + static_cast<unsigned char>(AData[at + i]);
        at += count;
    }
    // Checked against the end of the data, not of an enclosing element; a caller reading nested
    // elements must compare with the parent's end itself.
    if (at + length > AData.size())
        return false;
    AStart = at;
    ALength = length;
    return true;
}

void CertReadKeyUsage(const QByteArray& AValue, bool& ADigitalSignature, bool& ANonRepudiation)
{
    int tag = 0, start = 0, length = 0;
    // A value that is no BIT STRING, or holds no byte of bits, grants nothing: both flags become
    // false, replacing the default the caller had set.
    if (!CertDerHeader(AValue, 0, tag, start, length) || tag != 3 || length <= 1) {
        ADigitalSignature = false;
        ANonRepudiation = false;
        return;
    }
    // The first content byte of a BIT STRING counts unused bits, so the flags start one byte
    // later. 03 02 06 C0 sets both flags; 03 02 05 A0 sets only the digital signature.
    const auto bits = static_cast<unsigned char>(AValue[start + 1]);
    ADigitalSignature = (bits & 0x80) != 0;
    ANonRepudiation = (bits & 0x40) != 0;
}

bool CertHasQcCompliance(const QByteArray& AValue)
{
    // Content bytes of the object identifier without tag and length, which is why those two are
    // compared separately below.
    static const QByteArray compliance = QByteArray::fromHex("04008E460101");
    int tag = 0, start = 0, length = 0;
    if (!CertDerHeader(AValue, 0, tag, start, length) || tag != 0x30 || length == 0)
        return false;
    const int end = start + length;
    int at = start;
    // Walks the statements inside the outer SEQUENCE. Each header takes at least two bytes, so the
    // position always advances and the loop ends even on empty statements. An element that is not
    // a SEQUENCE ends the search with false.
    while (at < end) {
        int sTag = 0, sStart = 0, sLength = 0;
        if (!CertDerHeader(AValue, at, sTag, sStart, sLength) || sTag != 0x30)
            return false;
        int oTag = 0, oStart = 0, oLength = 0;
        // The identifier must also end inside its own statement; otherwise an empty or short one
        // could borrow bytes from its neighbour. A statement with another identifier is skipped.
        if (CertDerHeader(AValue, sStart, oTag, oStart, oLength) && oTag == 6 && oLength == 6 &&
            oStart + oLength <= sStart + sLength && AValue.mid(oStart, 6) == compliance)
            return true;
        at = sStart + sLength;
    }
    return false;
}

TKsefKeyAlgorithm CertAlgorithmOfOid(const QString& AOid)
{
    if (AOid == QLatin1String("1.2.840.113549.1.1.1"))
        return TKsefKeyAlgorithm::kkaRsa;
    if (AOid == QLatin1String("1.2.840.10045.2.1"))
        return TKsefKeyAlgorithm::kkaEcdsa;
    // The listing leaves out certificates of an unknown algorithm, and KsefSignWithKey refuses
    // them.
    return TKsefKeyAlgorithm::kkaUnknown;
}

// The extraction rule of identifiers in subject attributes.
QString CertIdentifier(const QString& AText, const QString& APrefix, int ALength)
{
    QString value = AText.trimmed();
    if (!APrefix.isEmpty()) {
        if (!value.startsWith(APrefix, Qt::CaseInsensitive))
            return {};
        value = value.mid(APrefix.size());
    }
    // Separators go after the prefix has been cut, so "VATPL-1234567890" becomes "-1234567890" and
    // then ten digits.
    value.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    if (value.size() != ALength)
        return {};
    // Compared with the ASCII digits because QChar::isDigit would also accept digits of other
    // scripts. No check digit is computed.
    for (QChar c : value)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return value;
}

TKsefCertificateInfo CertInfoFromFields(const QByteArray& ADer)
{
    TCertificateFields fields;
    try {
        fields = ReadCertificateFields(ADer);
    } catch (const ECryptoError& e) {
        throw EKsefCertificate(KsefCryptoErrorText(QString::fromUtf8(X509InvalidStep), e.Code()));
    }
    TKsefCertificateInfo info;
    info.Der = ADer;
    info.Subject = X500NameString(fields.Subject);
    info.Issuer = X500NameString(fields.Issuer);
    info.DisplayName = NameSimpleDisplay(fields.Subject);
    info.IssuerDisplayName = NameSimpleDisplay(fields.Issuer);
    info.SerialNumber = CertDecimalSerial(fields.SerialBytes);
    info.SerialNumberHex = KsefHexEncode(fields.SerialBytes);
    // A date that cannot be read becomes 0. For NotAfter this makes IsValidAt false at any present
    // date and leaves the date in the caption empty.
    info.NotBefore = fields.NotBefore.isValid() ? KsefUtcFromQDateTime(fields.NotBefore) : 0;
    info.NotAfter = fields.NotAfter.isValid() ? KsefUtcFromQDateTime(fields.NotAfter) : 0;
    info.KeyAlgorithm = CertAlgorithmOfOid(fields.KeyAlgorithmOid);
    // IndexOfKsefCertificate compares this with upper-case text directly, so the hex must be in
    // capitals and without separators.
    info.Thumbprint = KsefHexEncode(KsefSha1(ADer));
    info.Sha256Fingerprint = KsefHexEncode(KsefSha256(ADer));
    // A certificate without the key usage extension is not restricted, so the flag starts as true;
    // when the extension is present, its bits overwrite it.
    info.DigitalSignature = true;
    for (const TCertificateExtension& ext : fields.Extensions) {
        if (ext.Oid == QLatin1String("1.3.6.1.5.5.7.1.3")) {
            info.Qualified = CertHasQcCompliance(ext.Value);
        } else if (ext.Oid == QLatin1String("2.5.29.15")) {
            info.HasKeyUsage = true;
            CertReadKeyUsage(ext.Value, info.DigitalSignature, info.NonRepudiation);
        }
    }
    info.CommonName = NameAttributeValue(fields.Subject, QStringLiteral("2.5.4.3"));
    // This attribute and the subject serial number below are the sources from which
    // KsefCertificateNip and KsefCertificatePesel take their numbers.
    info.OrganizationIdentifier = NameAttributeValue(fields.Subject, QStringLiteral("2.5.4.97"));
    info.SubjectSerialNumber = NameAttributeValue(fields.Subject, QStringLiteral("2.5.4.5"));
    return info;
}

const QString kCertKeyAccessHint = QStringLiteral(" Jeśli certyfikat jest na karcie obsługiwanej tylko przez program producenta, podpisz dokument ") +
                                   QStringLiteral("uwierzytelnienia poza programem (podpis zewnętrzny).");

} // namespace

TDateTime KsefUtcFromQDateTime(const QDateTime& AValue)
{
    // Converted before the parts are taken, because the date can change with the zone: 01:30 at
    // UTC+2 is 23:30 of the previous day.
    const QDateTime utc = AValue.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

QDateTime KsefUtcToQDateTime(TDateTime AUtc)
{
    int h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(AUtc, h, mi, s, ms);
    return QDateTime(ToQDate(AUtc), QTime(h, mi, s, ms), Qt::UTC);
}

TDateTime KsefUtcNow()
{
    return KsefUtcFromQDateTime(NowQDateTime());
}

// The conversion goes through Qt so that the offset in force at that moment is used, summer or
// winter time, rather than today's.
TDateTime KsefUtcToLocal(TDateTime AUtc)
{
    return DateTimeFromQDateTime(KsefUtcToQDateTime(AUtc).toLocalTime());
}

bool TKsefCertificateInfo::IsValidAt(TDateTime AUtc) const
{
    // Both ends belong to the validity period, and an empty record is never valid. The argument
    // must be UTC like the stored dates.
    return !IsEmpty() && NotBefore <= AUtc && AUtc <= NotAfter;
}

bool TKsefCertificateInfo::IsKsefIssued() const
{
    // Only the end of the issuer's name is compared, in any letter case, so an issuer with words
    // before "CCK KSeF" matches too.
    return !IsSelfSigned() && IssuerDisplayName.trimmed().endsWith(QLatin1String("CCK KSeF"), Qt::CaseInsensitive);
}

bool TKsefCertificateInfo::IsUsableForSigning(bool AIncludeKsef, TDateTime AUtc) const
{
    // A qualified certificate passes whatever its key usage says; one issued by KSeF passes only
    // if the caller asked for such certificates and it allows digital signatures.
    return IsValidAt(AUtc) && (Qualified || (AIncludeKsef && IsKsefIssued() && DigitalSignature));
}

int KsefCertificateCount(const TKsefCertificateInfos& AList)
{
    return static_cast<int>(AList.size());
}

void AddKsefCertificate(TKsefCertificateInfos& AList, const TKsefCertificateInfo& AInfo)
{
    AList.append(AInfo);
}

// HasPrivateKey is not set from the DER; callers that know they hold the key set it themselves.
TKsefCertificateInfo KsefCertificateInfoFromDer(const QByteArray& ADer)
{
    if (ADer.isEmpty())
        throw EKsefCertificate(QStringLiteral("Brak danych certyfikatu."));
    return CertInfoFromFields(ADer);
}

QString KsefCertificateNip(const TKsefCertificateInfo& AInfo)
{
    // The order is the priority: prefixed forms in either attribute come before bare digits, since
    // a prefix says what the number is. A rule whose number is not exactly ten digits yields
    // nothing and the next one is tried, so a bare 11-digit PESEL is never taken for a NIP. The
    // entries refer to strings in AInfo and live only during the call.
    const struct {
        const QString& Text;
        const char* Prefix;
    } rules[] = {{AInfo.OrganizationIdentifier, "VATPL"}, {AInfo.OrganizationIdentifier, "NIP"}, {AInfo.SubjectSerialNumber, "TINPL"},
                 {AInfo.SubjectSerialNumber, ""},         {AInfo.OrganizationIdentifier, ""}};
    for (const auto& rule : rules) {
        const QString value = CertIdentifier(rule.Text, QLatin1String(rule.Prefix), 10);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString KsefCertificatePesel(const TKsefCertificateInfo& AInfo)
{
    const QString value = CertIdentifier(AInfo.SubjectSerialNumber, QStringLiteral("PNOPL"), 11);
    // Bare digits count only when the prefixed form fails; the length of 11 keeps a ten-digit NIP
    // out.
    return value.isEmpty() ? CertIdentifier(AInfo.SubjectSerialNumber, QString(), 11) : value;
}

QString KsefCertificateCaption(const TKsefCertificateInfo& AInfo)
{
    // Shown as a local day: a certificate that ends at 23:59 UTC shows the next date in a zone
    // ahead of UTC.
    const QString until = AInfo.NotAfter == 0 ? QString() : DateToStr(DateOf(KsefUtcToLocal(AInfo.NotAfter)));
    return Format(QStringLiteral("%s (wystawca: %s, ważny do %s)"), AInfo.DisplayName, AInfo.IssuerDisplayName, until);
}

// Accepts text as copied from a certificate window: "ab:cd 12" becomes "ABCD12". Everything but
// hex digits is dropped and the length is not checked, so callers that need a full SHA-1
// thumbprint test for 40 characters.
QString NormalizeKsefThumbprint(const QString& AText)
{
    QString out;
    for (QChar c : AText.toUpper())
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            out += c;
    return out;
}

int IndexOfKsefCertificate(const TKsefCertificateInfos& AList, const QString& AThumbprint)
{
    const QString thumbprint = NormalizeKsefThumbprint(AThumbprint);
    for (int i = 0; i < AList.size(); ++i)
        if (AList[i].Thumbprint == thumbprint)
            return i;
    return -1;
}

QString KsefCertificateFolder()
{
    return QDir::toNativeSeparators(TUserCertificateStore::Folder());
}

// Expired certificates stay in this list; ListSigningCertificates filters by date and purpose. A
// store that cannot be opened raises an error, while a single unreadable entry is just skipped.
TKsefCertificateInfos ListStoreCertificates()
{
    TKsefCertificateInfos out;
    QList<TStoredCertificate> stored;
    try {
        stored = TUserCertificateStore::List();
    } catch (const ECryptoError& e) {
        throw EKsefCertificate(KsefCryptoErrorText(Format(QStringLiteral("otwarcie magazynu certyfikatów programu (folder „%s”)"), KsefCertificateFolder()), e.Code()));
    }
    for (const TStoredCertificate& item : stored) {
        if (!item.HasPrivateKey || item.CertificateDer.isEmpty())
            continue;
        TKsefCertificateInfo info;
        try {
            info = CertInfoFromFields(item.CertificateDer);
        } catch (const EKsefCertificate&) {
            continue; // a damaged file in the store is no certificate to offer
        }
        info.HasPrivateKey = true;
        // KsefSignWithKey can use only RSA and ECDSA keys, so others are not offered.
        if (info.KeyAlgorithm != TKsefKeyAlgorithm::kkaUnknown)
            out.append(info);
    }
    return out;
}

TKsefCertificateInfos ListSigningCertificates(bool AIncludeKsef)
{
    // Read once so that the whole list is judged at the same moment.
    const TDateTime now = KsefUtcNow();
    TKsefCertificateInfos out;
    for (const TKsefCertificateInfo& info : ListStoreCertificates())
        if (info.IsUsableForSigning(AIncludeKsef, now))
            out.append(info);
    return out;
}

QString SigningCertificatesHint(int ACount)
{
    if (ACount < 1)
        return Format(QStringLiteral("Na tym komputerze nie ma ważnego certyfikatu kwalifikowanego (magazyn certyfikatów programu, folder „%s”)."),
                      KsefCertificateFolder());
    return Format(QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego (magazyn certyfikatów programu, folder „%s”)."), KsefCertificateFolder());
}

QString ReadLastCertificate()
{
    try {
        return NormalizeKsefThumbprint(TUserRegistry::ReadString(kCertRegistryKey, kCertRegistryValue, QString()));
    } catch (const std::exception&) {
        return {}; // the remembered choice is only a convenience
    }
}

void RememberLastCertificate(const QString& AThumbprint)
{
    const QString thumbprint = NormalizeKsefThumbprint(AThumbprint);
    // An unchanged choice returns before the store is listed, so signing repeatedly with one
    // certificate neither reads the folder nor writes the registry.
    if (thumbprint.size() != 40 || thumbprint == ReadLastCertificate())
        return;
    try {
        // Only a certificate in the store is remembered; the thumbprint of a test signer, for
        // example, could not be found again later.
        if (IndexOfKsefCertificate(ListStoreCertificates(), thumbprint) < 0)
            return;
        TUserRegistry::WriteString(kCertRegistryKey, kCertRegistryValue, thumbprint);
    } catch (const std::exception&) {
        // Remembering the choice never stops the signing that follows it.
    }
}

// The remembered certificate wins over ADefault, which is used only if it lies within the list.
// With two entries and nothing remembered, a default of 1 gives 1 and a default of 5 gives -1.
int LastCertificateIndex(const TKsefCertificateInfos& AList, int ADefault)
{
    if (AList.isEmpty())
        return -1;
    const QString last = ReadLastCertificate();
    const int index = last.isEmpty() ? -1 : IndexOfKsefCertificate(AList, last);
    if (index >= 0)
        return index;
    return ADefault >= 0 && ADefault < AList.size() ? ADefault : -1;
}

TKsefCertificateInfo ImportStoreCertificate(const QString& AFileName, const QString& APassword)
{
    QByteArray der;
    try {
        der = TUserCertificateStore::Import(AFileName, APassword);
    } catch (const ECryptoError& e) {
        throw EKsefCertificate(e.Message());
    }
    TKsefCertificateInfo info = KsefCertificateInfoFromDer(der);
    info.HasPrivateKey = true;
    return info;
}

// Both signers end here. The data is hashed in this function, so callers pass the full data and
// not a digest. An unknown algorithm leaves the switch and reaches the last throw.
QByteArray KsefSignWithKey(const TPrivateKey& AKey, TKsefKeyAlgorithm AAlgorithm, const QByteArray& AData)
{
    const QByteArray digest = KsefSha256(AData);
    try {
        switch (AAlgorithm) {
        case TKsefKeyAlgorithm::kkaRsa: return AKey.SignDigestPkcs1(digest);
        case TKsefKeyAlgorithm::kkaEcdsa: return AKey.SignDigestEcdsaRaw(digest);
        case TKsefKeyAlgorithm::kkaUnknown: break;
        }
    } catch (const ECryptoError& e) {
        throw EKsefCertificate(KsefCryptoErrorText(QStringLiteral("NCryptSignHash"), e.Code()));
    }
    throw EKsefCertificate(QStringLiteral("Nieobsługiwany algorytm klucza certyfikatu - wymagany RSA lub ECDSA."));
}

// Quotes inside the value are doubled, so A "B", C becomes "A ""B"", C". Within the quotes a comma
// or an equals sign in a company name does not start a new attribute.
QString KsefQuoteX500Value(const QString& AValue)
{
    return QLatin1Char('"') + AValue.trimmed().replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// ---- store signer ----

TKsefStoreSigner::TKsefStoreSigner(const QString& AThumbprint)
{
    // Normalized before the length test, so a thumbprint written with spaces or colons is
    // accepted.
    const QString thumbprint = NormalizeKsefThumbprint(AThumbprint);
    if (thumbprint.size() != 40)
        throw EKsefCertificate(QStringLiteral("Nieprawidłowy odcisk certyfikatu (wymagane 40 znaków szesnastkowych SHA-1)."));
    const TKsefCertificateInfos list = ListStoreCertificates();
    const int index = IndexOfKsefCertificate(list, thumbprint);
    if (index < 0)
        throw EKsefCertificate(Format(QStringLiteral("Nie znaleziono certyfikatu z kluczem prywatnym o odcisku %s w magazynie certyfikatów "
                                                     "programu (folder „%s”)."),
                                      thumbprint, KsefCertificateFolder()));
    // Only the record is kept. The key and its password are not touched until the first signature.
    FInfo = list[index];
}

TKsefStoreSigner::~TKsefStoreSigner()
{
    CloseKey();
}

void TKsefStoreSigner::OpenKey()
{
    // The store is listed again because the certificate may have been removed since this signer
    // was built, and the user should learn that before being asked for a password.
    if (IndexOfKsefCertificate(ListStoreCertificates(), FInfo.Thumbprint) < 0)
        throw EKsefCertificate(Format(QStringLiteral("Certyfikat %s został usunięty z magazynu certyfikatów programu (folder „%s”)."), FInfo.DisplayName,
                                      KsefCertificateFolder()));
    const QString step = QStringLiteral("dostęp do klucza prywatnego certyfikatu");
    QString password;
    const bool given = KsefKeyPasswordPrompt ? KsefKeyPasswordPrompt(FInfo, password) : true;
    auto key = std::make_unique<TPrivateKey>();
    bool opened = false;
    try {
        // A cancelled prompt skips the store call. A false result from that call is reported as a
        // wrong password, while other failures arrive as ECryptoError.
        opened = given && TUserCertificateStore::OpenPrivateKey(FInfo.Der, password, *key);
    } catch (const ECryptoError& e) {
        // The password is overwritten on this path and on the normal one below, as soon as it is
        // no longer needed.
        password.fill(QLatin1Char('\0'));
        throw EKsefCertificate(KsefCryptoErrorText(step, e.Code()) + kCertKeyAccessHint);
    }
    password.fill(QLatin1Char('\0'));
    if (!opened) {
        QString text = KsefCryptoErrorText(step, 0);
        // Cuts the last character, the closing full stop, so that the colon and the reason
        // continue the same sentence.
        text.chop(1);
        throw EKsefCertificate(text + (given ? QStringLiteral(": nieprawidłowe hasło klucza.") : QStringLiteral(": anulowano podanie hasła klucza.")) +
                               kCertKeyAccessHint);
    }
    // FKey is set only once the key is open, so a failed attempt leaves no half-opened key that
    // would count as open.
    FKey = std::move(key);
}

// May be called with no key open; the destructor and the retry both rely on that.
void TKsefStoreSigner::CloseKey()
{
    FKey.reset();
}

QByteArray TKsefStoreSigner::SignSha256(const QByteArray& AData)
{
    // KsefSignWithKey dereferences FKey, which holds because SignWithRetry signs only when the key
    // was already open or OpenKey has returned without throwing.
    return SignWithRetry([this] { return FKey != nullptr; }, [this] { OpenKey(); }, [this] { CloseKey(); },
                         [&] { return KsefSignWithKey(*FKey, FInfo.KeyAlgorithm, AData); });
}

QByteArray TKsefStoreSigner::SignWithRetry(const std::function<bool()>& AKeyOpen, const std::function<void()>& AOpen,
                                           const std::function<void()>& AClose, const std::function<QByteArray()>& ASign)
{
    for (int attempt = 1;; ++attempt) {
        const bool wasOpen = AKeyOpen();
        // Outside the try block, so a wrong password or a cancelled prompt goes straight to the
        // caller and is not asked for again.
        if (!wasOpen)
            AOpen();
        try {
            return ASign();
        } catch (...) {
            // Closed after any failure, so the next attempt or the next call starts with a fresh
            // key. With a kept key, attempt 1 fails, the key closes, and attempt 2 reopens it and
            // signs; a second failure is thrown. A key opened in this same call gets no retry. The
            // attempt limit ends the loop even if AKeyOpen still reports true after closing.
            AClose();
            // A key kept from an earlier call may have gone stale (a card taken out and put back): one fresh try.
            if (!wasOpen || attempt > 1)
                throw;
        }
    }
}

// ---- self-signed test signer ----

TKsefSelfSignedSigner::TKsefSelfSignedSigner(const QString& ASubject, TKsefKeyAlgorithm AAlgorithm)
{
    if (AAlgorithm != TKsefKeyAlgorithm::kkaRsa && AAlgorithm != TKsefKeyAlgorithm::kkaEcdsa)
        throw EKsefCertificate(QStringLiteral("Certyfikat testowy wymaga klucza RSA lub ECDSA."));
    QByteArray der;
    try {
        // The key comes first, because the certificate below is created from it and signed with
        // it.
        FKey = std::make_unique<TPrivateKey>(AAlgorithm == TKsefKeyAlgorithm::kkaRsa ? TPrivateKey::GenerateRsa(2048)
                                                                                    : TPrivateKey::GenerateEcP256());
    } catch (const ECryptoError& e) {
        throw EKsefCertificate(KsefCryptoErrorText(QStringLiteral("NCryptFinalizeKey"), e.Code()));
    }
    QByteArray subject;
    try {
        subject = EncodeX500Name(ASubject);
    } catch (const ECryptoError& e) {
        throw EKsefCertificate(e.Message());
    }
    try {
        const QDateTime now = NowQDateTime().toUTC();
        // Validity starts an hour in the past, so a verifier whose clock runs slightly behind does
        // not find the certificate not yet valid.
        der = CreateSelfSignedCertificate(*FKey, subject, now.addSecs(-3600), now.addMonths(24));
    } catch (const ECryptoError& e) {
        throw EKsefCertificate(KsefCryptoErrorText(QStringLiteral("utworzenie certyfikatu testowego"), e.Code()));
    }
    // The record is read back from the finished DER, so the test certificate passes through the
    // same parsing as one from the store.
    FInfo = KsefCertificateInfoFromDer(der);
    FInfo.HasPrivateKey = true;
}

// Defined here, where TPrivateKey is a complete type, as deleting FKey requires.
TKsefSelfSignedSigner::~TKsefSelfSignedSigner() = default;

std::shared_ptr<TKsefSelfSignedSigner> TKsefSelfSignedSigner::CreateSeal(const QString& ANip, const QString& AOrganizationName,
                                                                         TKsefKeyAlgorithm AAlgorithm)
{
    if (AOrganizationName.trimmed().isEmpty())
        throw EKsefCertificate(QStringLiteral("Podaj nazwę firmy do certyfikatu testowego."));
    // The organization identifier is written as "VATPL-" plus the NIP, the form KsefCertificateNip
    // tries first. ANip is inserted as given, so anything but ten digits would not be recognized
    // when read back.
    const QString subject = QStringLiteral("O=") + KsefQuoteX500Value(AOrganizationName) + QStringLiteral(", OID.2.5.4.97=") +
                            KsefQuoteX500Value(QStringLiteral("VATPL-") + ANip) + QStringLiteral(", CN=") +
                            KsefQuoteX500Value(AOrganizationName) + QStringLiteral(", C=PL");
    return std::make_shared<TKsefSelfSignedSigner>(subject, AAlgorithm);
}

std::shared_ptr<TKsefSelfSignedSigner> TKsefSelfSignedSigner::CreatePerson(const QString& AGivenName, const QString& ASurname,
                                                                           const QString& AIdentifier, TKsefKeyAlgorithm AAlgorithm)
{
    if (AGivenName.trimmed().isEmpty() || ASurname.trimmed().isEmpty())
        throw EKsefCertificate(QStringLiteral("Podaj imię i nazwisko do certyfikatu testowego."));
    // AIdentifier goes into the subject serial number as given, so the caller adds the prefix:
    // "PNOPL-" with 11 digits is read back as a PESEL, "TINPL-" with ten as a NIP. The names are
    // trimmed before joining because quoting trims only the outer ends.
    const QString subject = QStringLiteral("OID.2.5.4.42=") + KsefQuoteX500Value(AGivenName) + QStringLiteral(", OID.2.5.4.4=") +
                            KsefQuoteX500Value(ASurname) + QStringLiteral(", OID.2.5.4.5=") + KsefQuoteX500Value(AIdentifier) +
                            QStringLiteral(", CN=") + KsefQuoteX500Value(AGivenName.trimmed() + QLatin1Char(' ') + ASurname.trimmed()) +
                            QStringLiteral(", C=PL");
    return std::make_shared<TKsefSelfSignedSigner>(subject, AAlgorithm);
}

QByteArray TKsefSelfSignedSigner::SignSha256(const QByteArray& AData)
{
    // The key has been in memory since construction, so there is nothing to open or retry.
    return KsefSignWithKey(*FKey, FInfo.KeyAlgorithm, AData);
}

QByteArray TKsefSelfSignedSigner::DecryptRsaOaep(const QByteArray& AData)
{
    // An ECDSA key cannot decrypt, so the algorithm is tested before the key is used.
    if (FInfo.KeyAlgorithm != TKsefKeyAlgorithm::kkaRsa)
        throw EKsefCertificate(QStringLiteral("Odszyfrowanie RSA-OAEP wymaga klucza RSA."));
    try {
        return FKey->RsaOaepSha256Decrypt(AData);
    } catch (const ECryptoError& e) {
        throw EKsefCertificate(KsefCryptoErrorText(QStringLiteral("NCryptDecrypt"), e.Code()));
    }
}
