/*
 * Translates X.509 names and certificates between DER, attribute lists and text, and signs new
 * requests and certificates. Reading goes from DER through CertReadName to a TNameAttributes list,
 * which the display functions turn into text; writing goes from text through EncodeX500Name to the
 * subject DER that the two builders take. OpenSSL objects sit in unique_ptr, so an exception from
 * a failed step still frees them. The reader, the encoder and the builders clear OpenSSL's error
 * queue first, so that errors of earlier calls are not left in it.
 */
#include "platform/crypto/Certificates.h"

#include "platform/crypto/OpenSslSupport.h"

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <memory>

namespace {

using TCertX509 = std::unique_ptr<X509, decltype(&X509_free)>;
using TCertName = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;
using TCertObject = std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)>;

// Used in both directions, by CertKeyOf and CertOidOfKey, and the first match wins; a new entry
// needs a key and an OID that are not in the table yet.
struct TCertShortName {
    const char* Key;
    const char* Oid;
};

// The short names the Windows X.500 string form uses; other types are written "OID.<dotted>".
constexpr TCertShortName kCertShortNames[] = {
    {"CN", "2.5.4.3"},       {"L", "2.5.4.7"},   {"O", "2.5.4.10"},  {"OU", "2.5.4.11"},
    {"E", "1.2.840.113549.1.9.1"}, {"C", "2.5.4.6"}, {"S", "2.5.4.8"}, {"STREET", "2.5.4.9"},
    {"T", "2.5.4.12"},       {"G", "2.5.4.42"},  {"I", "2.5.4.43"},  {"SN", "2.5.4.4"},
    {"DC", "0.9.2342.19200300.100.1.25"}, {"SERIALNUMBER", "2.5.4.5"}, {"PostalCode", "2.5.4.17"},
    {"Description", "2.5.4.13"},
};

QString CertObjectText(const ASN1_OBJECT* AObject)
{
    char buffer[128] = {};
    const int n = OBJ_obj2txt(buffer, sizeof buffer, AObject, 1);
    // OBJ_obj2txt returns the length the full text needs even when it had to cut it, so 128 or
    // more means a truncated identifier and is refused.
    if (n <= 0 || n >= static_cast<int>(sizeof buffer))
        OpenSslFail("OBJ_obj2txt");
    return QString::fromLatin1(buffer, n);
}

TNameAttributes CertReadName(const X509_NAME* AName)
{
    TNameAttributes out;
    const int count = X509_NAME_entry_count(AName);
    for (int i = 0; i < count; ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(AName, i);
        TNameAttribute attribute;
        attribute.Oid = CertObjectText(X509_NAME_ENTRY_get_object(entry));
        attribute.Set = X509_NAME_ENTRY_set(entry);
        unsigned char* utf8 = nullptr;
        const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(entry));
        // A value that cannot be converted becomes empty text, but the attribute stays in the
        // list, so the other attributes keep their place and one bad value does not make the
        // certificate unreadable.
        if (n < 0) {
            ERR_clear_error();
            attribute.Value = QString();
        } else {
            attribute.Value = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
            OPENSSL_free(utf8);
        }
        out.append(attribute);
    }
    return out;
}

QDateTime CertTime(const ASN1_TIME* ATime)
{
    struct tm t = {};
    // The null test matters: ASN1_TIME_to_tm takes a null time as the current time, which would
    // pass for a real date.
    if (!ATime || ASN1_TIME_to_tm(ATime, &t) != 1) {
        ERR_clear_error();
        return {};
    }
    // struct tm counts years from 1900 and months from 0: tm_year 126 with tm_mon 0 is January
    // 2026.
    const QDate date(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    const QTime time(t.tm_hour, t.tm_min, t.tm_sec);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

QString CertKeyOf(const QString& AOid)
{
    for (const TCertShortName& item : kCertShortNames)
        if (AOid == QLatin1String(item.Oid))
            return QString::fromLatin1(item.Key);
    return QStringLiteral("OID.") + AOid;
}

// Covers the values an unquoted form would lose: EncodeX500Name trims outer blanks and ends an
// unquoted value at a comma. An empty value is written as "".
bool CertNeedsQuotes(const QString& AValue)
{
    if (AValue.isEmpty() || AValue.front().isSpace() || AValue.back().isSpace())
        return true;
    for (QChar c : AValue)
        if (QStringView(u",+=\"\n<>#;").contains(c))
            return true;
    return false;
}

// Tests for the PrintableString character set. "Firma (1)" passes; "A&B", an underscore or a
// Polish letter does not, and EncodeX500Name then falls back to UTF8String. Empty text passes.
bool CertIsPrintable(const QString& AValue)
{
    for (QChar c : AValue) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                        QStringView(u" '()+,-./:=?").contains(c);
        if (!ok)
            return false;
    }
    return true;
}

[[noreturn]] void CertNameSyntax(const QString& AWhat)
{
    throw ECryptoError(QStringLiteral("Błąd kryptograficzny (CertStrToName): %1").arg(AWhat), QStringLiteral("CertStrToName"), 0);
}

QString CertOidOfKey(const QString& AKey)
{
    const QString key = AKey.trimmed();
    for (const TCertShortName& item : kCertShortNames)
        if (key.compare(QLatin1String(item.Key), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(item.Oid);
    QString oid = key;
    if (oid.startsWith(QLatin1String("OID."), Qt::CaseInsensitive))
        oid = oid.mid(4);
    static const QString digits = QStringLiteral("0123456789.");
    bool ok = !oid.isEmpty() && !oid.startsWith(QLatin1Char('.')) && !oid.endsWith(QLatin1Char('.')) && oid.contains(QLatin1Char('.'));
    for (QChar c : oid)
        ok = ok && digits.contains(c);
    if (!ok)
        CertNameSyntax(QStringLiteral("nieznany typ atrybutu nazwy „%1”.").arg(key));
    return oid;
}

TCertName CertNameFromDer(const QByteArray& ADer)
{
    // d2i functions move the pointer they are given, hence a local one. Empty input skips the
    // parser and ends in the same error as bytes that do not parse.
    const auto* p = reinterpret_cast<const unsigned char*>(ADer.constData());
    TCertName name(ADer.isEmpty() ? nullptr : d2i_X509_NAME(nullptr, &p, static_cast<long>(ADer.size())), &X509_NAME_free);
    if (!name)
        OpenSslFail("d2i_X509_NAME");
    return name;
}

} // namespace

TCertificateFields ReadCertificateFields(const QByteArray& ADer)
{
    ERR_clear_error();
    const auto* p = reinterpret_cast<const unsigned char*>(ADer.constData());
    TCertX509 cert(ADer.isEmpty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(ADer.size())), &X509_free);
    if (!cert)
        OpenSslFail(X509InvalidStep);
    TCertificateFields fields;
    fields.Subject = CertReadName(X509_get_subject_name(cert.get()));
    fields.Issuer = CertReadName(X509_get_issuer_name(cert.get()));
    const QByteArray serialDer = OpenSslDer(X509_get0_serialNumber(cert.get()), i2d_ASN1_INTEGER, "i2d_ASN1_INTEGER");
    // The shortest DER INTEGER has three bytes: tag, length and one byte of content.
    if (serialDer.size() <= 2)
        OpenSslFail("i2d_ASN1_INTEGER");
    // Tag, then a short or long length: the content follows.
    int at = 2;
    // With the high bit set, the low seven bits count the length bytes that follow. 02 03 01 02 03
    // has its content at 2; 02 81 C8 ..., a 200-byte serial, has it at 3.
    if (static_cast<unsigned char>(serialDer[1]) & 0x80)
        at += static_cast<unsigned char>(serialDer[1]) & 0x7F;
    fields.SerialBytes = serialDer.mid(at);
    fields.NotBefore = CertTime(X509_get0_notBefore(cert.get()));
    fields.NotAfter = CertTime(X509_get0_notAfter(cert.get()));
    ASN1_OBJECT* algorithm = nullptr;
    // The algorithm pointer belongs to the certificate and must not be freed. If it cannot be
    // read, KeyAlgorithmOid stays empty.
    if (X509_PUBKEY_get0_param(&algorithm, nullptr, nullptr, nullptr, X509_get_X509_PUBKEY(cert.get())) == 1 && algorithm)
        fields.KeyAlgorithmOid = CertObjectText(algorithm);
    const int extensions = X509_get_ext_count(cert.get());
    for (int i = 0; i < extensions; ++i) {
        X509_EXTENSION* ext = X509_get_ext(cert.get(), i);
        const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(ext);
        fields.Extensions.append({CertObjectText(X509_EXTENSION_get_object(ext)),
                                  QByteArray(reinterpret_cast<const char*>(ASN1_STRING_get0_data(data)), ASN1_STRING_length(data))});
    }
    ERR_clear_error();
    return fields;
}

QString X500NameString(const TNameAttributes& AName)
{
    // Relative names from the last encoded to the first; attributes of one relative name joined with " + ".
    QString out;
    int i = static_cast<int>(AName.size()) - 1;
    while (i >= 0) {
        const int set = AName[i].Set;
        int first = i;
        // Finds the start of the run with the same Set; the run is then written forwards, although
        // the runs go backwards. Sets 0, 1, 1, 2 for C, O, OU, CN give "CN=..., O=... + OU=...,
        // C=...".
        while (first > 0 && AName[first - 1].Set == set)
            --first;
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        for (int k = first; k <= i; ++k) {
            if (k > first)
                out += QStringLiteral(" + ");
            const QString& value = AName[k].Value;
            out += CertKeyOf(AName[k].Oid) + QLatin1Char('=');
            // A quote inside the value is doubled, so A "B" becomes "A ""B""", which
            // EncodeX500Name turns back into the same text.
            if (CertNeedsQuotes(value))
                out += QLatin1Char('"') + QString(value).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
            else
                out += value;
        }
        i = first - 1;
    }
    return out;
}

QString NameSimpleDisplay(const TNameAttributes& AName)
{
    // An empty value counts as absent: with an empty CN and O "Firma" the result is "Firma". The
    // last resort is the first attribute in encoded order, whatever its type, and it may be empty
    // too.
    for (const char* oid : {"2.5.4.3", "2.5.4.11", "2.5.4.10", "1.2.840.113549.1.9.1"}) {
        const QString value = NameAttributeValue(AName, QLatin1String(oid));
        if (!value.isEmpty())
            return value;
    }
    return AName.isEmpty() ? QString() : AName.first().Value;
}

QString NameAttributeValue(const TNameAttributes& AName, const QString& AOid)
{
    for (const TNameAttribute& attribute : AName)
        if (attribute.Oid == AOid)
            return attribute.Value;
    return {};
}

// Each pass of the loop takes one KEY=value pair and leaves the position at the next key. In
// CN=Jan, O="A, B" the first value ends at the comma at 6 and the next key starts at 8; the comma
// inside the quotes is plain text. Attributes are encoded in the order of the text, whereas
// X500NameString prints them reversed, so passing its output back here turns the name round. A "+"
// does not join attributes but stays part of the value. Empty text gives an empty name, and a
// trailing comma is accepted.
QByteArray EncodeX500Name(const QString& AText)
{
    ERR_clear_error();
    TCertName name(X509_NAME_new(), &X509_NAME_free);
    if (!name)
        OpenSslFail("X509_NAME_new");
    const qsizetype length = AText.size();
    qsizetype at = 0;
    const auto skipBlanks = [&] {
        while (at < length && AText[at].isSpace())
            ++at;
    };
    skipBlanks();
    while (at < length) {
        // The key runs to the next "=", even across a comma: "CN, O=x" yields the key "CN, O",
        // which CertOidOfKey rejects.
        const qsizetype equals = AText.indexOf(QLatin1Char('='), at);
        if (equals < 0)
            CertNameSyntax(QStringLiteral("brak znaku „=” w „%1”.").arg(AText.mid(at)));
        const QString oid = CertOidOfKey(AText.mid(at, equals - at));
        at = equals + 1;
        skipBlanks();
        QString value;
        if (at < length && AText[at] == QLatin1Char('"')) {
            ++at;
            bool closed = false;
            while (at < length) {
                if (AText[at] == QLatin1Char('"')) {
                    // Two quotes in a row stand for one in the value; a single one closes it.
                    if (at + 1 < length && AText[at + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        at += 2;
                        continue;
                    }
                    ++at;
                    closed = true;
                    break;
                }
                value += AText[at++];
            }
            if (!closed)
                CertNameSyntax(QStringLiteral("niezamknięty cudzysłów."));
            skipBlanks();
            // Otherwise the rest, as in "A"B, would be read as the start of the next key.
            if (at < length && AText[at] != QLatin1Char(','))
                CertNameSyntax(QStringLiteral("tekst po zamkniętym cudzysłowie."));
        } else {
            const qsizetype comma = AText.indexOf(QLatin1Char(','), at);
            const qsizetype end = comma < 0 ? length : comma;
            value = AText.mid(at, end - at).trimmed();
            at = end;
        }
        if (at < length) // the comma
            ++at;
        skipBlanks();

        // The string type follows from the attribute and its characters: IA5String for e-mail and
        // domain component, PrintableString where the characters allow it, else UTF8String. The
        // country check below relies on this choice and has to come after it.
        int type = V_ASN1_UTF8STRING;
        if (oid == QLatin1String("1.2.840.113549.1.9.1") || oid == QLatin1String("0.9.2342.19200300.100.1.25"))
            type = V_ASN1_IA5STRING;
        else if (CertIsPrintable(value))
            type = V_ASN1_PRINTABLESTRING;
        if (oid == QLatin1String("2.5.4.6") && (value.size() != 2 || type != V_ASN1_PRINTABLESTRING))
            CertNameSyntax(QStringLiteral("kod kraju musi mieć dwie litery."));
        if (type == V_ASN1_IA5STRING)
            for (QChar c : value)
                if (c.unicode() > 127)
                    CertNameSyntax(QStringLiteral("adres e-mail może zawierać tylko znaki ASCII."));
        TCertObject object(OBJ_txt2obj(oid.toLatin1().constData(), 1), &ASN1_OBJECT_free);
        if (!object)
            OpenSslFail("OBJ_txt2obj");
        const QByteArray bytes = value.toUtf8();
        // The type is a plain ASN.1 tag, so OpenSSL stores the bytes without converting them; the
        // checks above make sure that UTF-8 bytes fit the tag. Position -1 appends, and set 0
        // opens a new relative name for each attribute. The entry takes its own copies, so the
        // object and bytes may go at the end of the pass.
        OpenSslCheck(X509_NAME_add_entry_by_OBJ(name.get(), object.get(), type, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                             static_cast<int>(bytes.size()), -1, 0),
                  "X509_NAME_add_entry_by_OBJ");
    }
    return OpenSslDer(name.get(), i2d_X509_NAME, "i2d_X509_NAME");
}

TNameAttributes DecodeX500Name(const QByteArray& ANameDer)
{
    TCertName name = CertNameFromDer(ANameDer);
    return CertReadName(name.get());
}

QByteArray BuildCertificateRequest(const TPrivateKey& AKey, const QByteArray& ASubjectDer)
{
    ERR_clear_error();
    TCertName subject = CertNameFromDer(ASubjectDer);
    std::unique_ptr<X509_REQ, decltype(&X509_REQ_free)> request(X509_REQ_new(), &X509_REQ_free);
    if (!request)
        OpenSslFail("X509_REQ_new");
    OpenSslCheck(X509_REQ_set_version(request.get(), 0), "X509_REQ_set_version");
    OpenSslCheck(X509_REQ_set_subject_name(request.get(), subject.get()), "X509_REQ_set_subject_name");
    OpenSslCheck(X509_REQ_set_pubkey(request.get(), AKey.Handle()), "X509_REQ_set_pubkey");
    // Signing comes last because the signature covers the version, subject and public key set
    // above. On success the call returns the signature's size, not 1.
    OpenSslCheck(X509_REQ_sign(request.get(), AKey.Handle(), EVP_sha256()), "X509_REQ_sign");
    return OpenSslDer(request.get(), i2d_X509_REQ, "i2d_X509_REQ");
}

QByteArray CreateSelfSignedCertificate(const TPrivateKey& AKey, const QByteArray& ASubjectDer, const QDateTime& ANotBefore,
                                       const QDateTime& ANotAfter)
{
    ERR_clear_error();
    TCertName subject = CertNameFromDer(ASubjectDer);
    TCertX509 cert(X509_new(), &X509_free);
    if (!cert)
        OpenSslFail("X509_new");
    // Versions are numbered from 0, so 2 means v3.
    OpenSslCheck(X509_set_version(cert.get(), 2), "X509_set_version");
    QByteArray serial = CryptoRandomBytes(16);
    // Clearing the top bit keeps the INTEGER positive without a leading 00; setting the lowest bit
    // keeps the first byte from being zero, which would shorten the number. 0x80 becomes 0x01,
    // 0xFE becomes 0x7F.
    serial[0] = static_cast<char>((static_cast<unsigned char>(serial[0]) & 0x7F) | 0x01); // positive, 16 bytes long
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.constData()), 16, nullptr),
                                                   &BN_free);
    // Writes into the serial number the certificate already owns; the BIGNUM is a separate object
    // that unique_ptr frees.
    if (!bn || !BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(cert.get())))
        OpenSslFail("BN_to_ASN1_INTEGER");
    OpenSslCheck(X509_set_subject_name(cert.get(), subject.get()), "X509_set_subject_name");
    OpenSslCheck(X509_set_issuer_name(cert.get(), subject.get()), "X509_set_issuer_name");
    // Seconds since the epoch do not depend on the time zone of the QDateTime, so local times come
    // out right in UTC; fractions of a second are dropped.
    if (!ASN1_TIME_set(X509_getm_notBefore(cert.get()), static_cast<time_t>(ANotBefore.toSecsSinceEpoch())) ||
        !ASN1_TIME_set(X509_getm_notAfter(cert.get()), static_cast<time_t>(ANotAfter.toSecsSinceEpoch())))
        OpenSslFail("ASN1_TIME_set");
    OpenSslCheck(X509_set_pubkey(cert.get(), AKey.Handle()), "X509_set_pubkey");
    // Any field set after this point would no longer match the signature.
    OpenSslCheck(X509_sign(cert.get(), AKey.Handle(), EVP_sha256()), "X509_sign");
    return OpenSslDer(cert.get(), i2d_X509, "i2d_X509");
}
