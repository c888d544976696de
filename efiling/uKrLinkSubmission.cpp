/*
 * Sends tax returns through one of two gateways picked by the structure's name: CIT-8 goes to
 * e-Deklaracje as a signed document, names starting with JPK_ go to the JPK gateway as a package
 * with separate metadata. Send obtains the options from a callback and passes them to SendWith,
 * which checks structure, right, method and content before the gateway-specific part runs. Signing
 * a JPK outside takes two calls on the same object: DocumentToSign stores the package in FPending
 * and SendJpk takes it out again. CheckStatus asks later about a reference and reports acceptance
 * only together with a receipt.
 */
#include "efiling/uKrLinkSubmission.h"

#include "db/uSessionUser.h"
#include "ksef/uKsefXades.h"
#include "ledger/core/uKrAccess.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"
#include "users/uUsers.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

const QString kUpoMissingSuffix = QStringLiteral(" - UPO jeszcze niedostępne, sprawdź stan później");

QString UnsupportedMessage(const QString& AStructure)
{
    return Format(QStringLiteral("Wysyłka struktury %s nie jest obsługiwana."), AStructure);
}

// The canonical form of an element with the whitespace-only text between elements dropped, so that an
// outside tool's indentation does not count as another content.
QString CanonicalContent(const TXmlDocument& ADocument, const TXmlNode& AElement)
{
    // Turns ">\n  <" into "><". Canonical XML escapes "<" in attribute values and ">" in text, so
    // the pattern can match only between two tags, never inside a value.
    static const QRegularExpression gap(QStringLiteral(">\\s+<"));
    return QString::fromUtf8(XmlExclusiveC14n(ADocument, AElement)).replace(gap, QStringLiteral("><")).trimmed();
}

// Skips leading characters up to code 32, because an XML declaration is allowed only at the very
// start of a document. The parse limit is in bytes while callers compare the text's length in
// UTF-16 units; a unit takes at most three bytes in UTF-8, so four times the cap leaves room for a
// text that passed their check.
TXmlDocument ParseXmlText(const QString& AText)
{
    qsizetype start = 0;
    while (start < AText.size() && AText.at(start).unicode() <= 32)
        ++start;
    return TXmlDocument::Parse(AText.mid(start).toUtf8(), KrSignedFileMaxBytes * 4);
}

// Whether the signed file carries this very return in one of its ds:Object elements.
bool SignedHoldsReturn(const QString& ASigned, const QString& AReturn)
{
    try {
        const TXmlDocument ret = ParseXmlText(AReturn);
        if (ret.Root().IsNull())
            return false;
        // Both sides go through the same canonical form, so attribute order, quoting and
        // indentation do not matter, while a changed amount does.
        const QString wanted = CanonicalContent(ret, ret.Root());
        const TXmlDocument signedDoc = ParseXmlText(ASigned);
        if (signedDoc.Root().IsNull())
            return false;
        TXmlXPath xpath(signedDoc);
        // XPath matches by namespace and not by prefix, so objects are found whichever prefix the
        // signing tool used.
        xpath.RegisterNamespace(QStringLiteral("ds"), QLatin1String(XadesDsNamespace));
        for (const TXmlNode& object : xpath.Select(signedDoc.Root(), QStringLiteral("//ds:Object")))
            for (const TXmlNode& child : object.Children())
                if (CanonicalContent(signedDoc, child) == wanted)
                    return true;
    } catch (const Exception&) {
        return false; // a file that does not parse holds no return
    }
    return false;
}

// A gateway's status answer: accepted only with a receipt; an accepted code without one is still in progress.
TKrSubmissionResult StatusAnswer(qint32 ACode, const QString& AMessage, bool AAccepted, bool ARejected, const QString& AUpo)
{
    // With an accepted code and an empty receipt the state is kssInProgress and the message gets
    // the suffix, so the user asks again later; with the receipt present the same code gives
    // kssAccepted. Acceptance is tested first, then rejection, and whatever is left counts as in
    // progress.
    TKrSubmissionResult r;
    r.Code = ACode;
    r.Message = AMessage;
    if (AAccepted && !AUpo.trimmed().isEmpty()) {
        r.State = kssAccepted;
        r.Upo = AUpo;
    } else if (ARejected) {
        r.State = kssRejected;
    } else {
        r.State = kssInProgress;
        if (AAccepted)
            r.Message += kUpoMissingSuffix;
    }
    return r;
}

} // namespace

// Takes the first Potwierdzenie element and looks for NumerReferencyjny at any depth below it,
// both under any prefix. The number is trimmed but AReference is compared as given, so the caller
// passes it trimmed, as CheckStatus does.
bool IsJpkUpoOf(const QString& AUpo, const QString& AReference)
{
    try {
        const TXmlDocument upo = ParseXmlText(AUpo);
        if (upo.Root().IsNull())
            return false;
        TXmlXPath xpath(upo);
        const TXmlNode confirmation = xpath.SelectFirst(upo.Root(), QStringLiteral("//*[local-name()='Potwierdzenie']"));
        if (confirmation.IsNull())
            return false;
        const TXmlNode number = xpath.SelectFirst(confirmation, QStringLiteral(".//*[local-name()='NumerReferencyjny']"));
        return !number.IsNull() && number.Text().trimmed() == AReference;
    } catch (const Exception&) {
        return false; // not XML at all: not a receipt
    }
}


// Starts empty. Until something assigns a function here, or the object has its own FOptionsFunc,
// Send answers that the program has no sending window.
TKrSendOptionsFunc& DefaultSendOptionsFunc()
{
    static TKrSendOptionsFunc func;
    return func;
}

QString KrSignedFileTooLargeMessage() { return QStringLiteral("Plik podpisany jest większy niż 20 MB - wczytaj właściwy plik."); }

// Searches for the namespace as text, so it works with any prefix and without parsing the file.
bool KrHasXmlSignature(const QString& AText) { return AText.contains(QLatin1String(XadesDsNamespace)); }

TKrGatewaySubmission::TKrGatewaySubmission(TCompanyRepository* ACompanies, IEDeclarationTransportPtr AEDeclarationTransport,
                                           std::shared_ptr<IJpkTransport> AJpkTransport)
    : FCompanies(ACompanies), FEDeclarationTransport(std::move(AEDeclarationTransport)), FJpkTransport(std::move(AJpkTransport))
{
}

// The encryption keys of packages still waiting for a signature are wiped together with the
// object.
TKrGatewaySubmission::~TKrGatewaySubmission() { ClearPending(); }

bool TKrGatewaySubmission::IsEDeclaration(const QString& AStructure)
{
    return AStructure.trimmed().compare(QStringLiteral("CIT-8"), Qt::CaseInsensitive) == 0;
}

// Case and surrounding spaces are ignored, so " jpk_v7m " counts as supported and goes to the JPK
// gateway.
bool TKrGatewaySubmission::IsSupported(const QString& AStructure)
{
    return IsEDeclaration(AStructure) || AStructure.trimmed().startsWith(QStringLiteral("JPK_"), Qt::CaseInsensitive);
}

// SendWith refuses a method that is not in this set, so the sending functions rely on it:
// SendEDeclaration has no branch for authorisation data.
TKrSignMethods TKrGatewaySubmission::Methods(const QString& AStructure)
{
    if (IsEDeclaration(AStructure))
        return {ksmQualified, ksmSignedOutside};
    if (IsSupported(AStructure))
        return {ksmAuthData, ksmQualified, ksmSignedOutside};
    return {};
}

std::vector<TKrGateway> TKrGatewaySubmission::Gateways() { return {kgwProduction}; }

QString TKrGatewaySubmission::GatewayName(const QString& AStructure)
{
    return IsEDeclaration(AStructure) ? QStringLiteral("e-Deklaracje") : QStringLiteral("bramka JPK");
}

// Reads the first KodFormularza element by pattern, without parsing the document. From
// <tns:KodFormularza kodSystemowy="ABC (1)" wersjaSchemy="1-0E">ABC</tns:KodFormularza> it gives
// "ABC", "ABC (1)" and "1-0E". It returns false when any of the three is empty, but the parts that
// were found stay in the outputs.
bool TKrGatewaySubmission::FormCode(const QString& AXml, QString& ACode, QString& ASystemCode, QString& ASchemaVersion)
{
    ACode.clear();
    ASystemCode.clear();
    ASchemaVersion.clear();
    static const QRegularExpression header(QStringLiteral("<(?:[\\w.\\-]+:)?KodFormularza\\b([^>]*)>([^<]*)<"));
    static const QRegularExpression systemCode(QStringLiteral("kodSystemowy=\"([^\"]*)\""));
    static const QRegularExpression schemaVersion(QStringLiteral("wersjaSchemy=\"([^\"]*)\""));
    const QRegularExpressionMatch m = header.match(AXml);
    if (!m.hasMatch())
        return false;
    ACode = m.captured(2).trimmed();
    const QString attributes = m.captured(1);
    if (const QRegularExpressionMatch s = systemCode.match(attributes); s.hasMatch())
        ASystemCode = s.captured(1).trimmed();
    if (const QRegularExpressionMatch v = schemaVersion.match(attributes); v.hasMatch())
        ASchemaVersion = v.captured(1).trimmed();
    return !ACode.isEmpty() && !ASystemCode.isEmpty() && !ASchemaVersion.isEmpty();
}

QString TKrGatewaySubmission::MethodHint(const QString& AStructure, TKrSignMethod AMethod)
{
    if (IsEDeclaration(AStructure)) {
        switch (AMethod) {
        case ksmQualified:
            return QStringLiteral("Podpis kwalifikowany osoby uprawnionej do reprezentowania spółki (np. członka zarządu) albo "
                                  "pełnomocnika, który złożył w urzędzie skarbowym pełnomocnictwo UPL-1. Certyfikat z magazynu "
                                  "Windows (karta, token, podpis w chmurze z aplikacją dostawcy).");
        case ksmSignedOutside:
            return QStringLiteral("„Zapisz do podpisu...” zapisuje zeznanie (XML) - podpisz je podpisem kwalifikowanym (XAdES) w "
                                  "programie do podpisu i wczytaj plik podpisany („Wczytaj podpisany...”). e-Deklaracje nie "
                                  "przyjmują profilu zaufanego ani podpisu osobistego; zeznania spółki nie podpisuje się danymi "
                                  "autoryzującymi.");
        default: return QString();
        }
    }
    switch (AMethod) {
    case ksmAuthData:
        return QStringLiteral("Dane autoryzujące - tylko podatnik będący osobą fizyczną (np. przedsiębiorca prowadzący księgi "
                              "rachunkowe); spółki i pełnomocnicy podpisują podpisem kwalifikowanym albo profilem zaufanym (poza "
                              "programem), pełnomocnik - po złożeniu UPL-1.");
    case ksmQualified:
        return QStringLiteral("Podpis kwalifikowany osoby uprawnionej do reprezentowania firmy albo pełnomocnika (UPL-1). "
                              "Certyfikat z magazynu Windows.");
    case ksmSignedOutside:
        return QStringLiteral("„Zapisz do podpisu...” zapisuje metadane pliku - podpisz je profilem zaufanym (gov.pl „Podpisz "
                              "dokument elektronicznie”, XAdES) albo podpisem kwalifikowanym i wczytaj plik podpisany („Wczytaj "
                              "podpisany...”) bez zamykania okna - klucz szyfrujący pliku jest tylko w pamięci programu.");
    default: return QString();
    }
}

// Only kgwTest leads to the test environment; every other value means production. JpkEnvironmentOf
// follows the same rule, so both gateways agree on what a TKrGateway means.
TEDeclarationEnvironment TKrGatewaySubmission::EDeclarationEnvironmentOf(TKrGateway AGateway)
{
    return AGateway == kgwTest ? TEDeclarationEnvironment::edeTest : TEDeclarationEnvironment::edeProduction;
}

TJpkEnvironment TKrGatewaySubmission::JpkEnvironmentOf(TKrGateway AGateway)
{
    return AGateway == kgwTest ? TJpkEnvironment::jgeTest : TJpkEnvironment::jgeProduction;
}

// Fills in what the company record knows: NIP, names and birth date. With no repository or no such
// company the result stays at its defaults, which IsNaturalPerson then reads as "not a person".
TJpkAuthData TKrGatewaySubmission::DefaultAuthData(qint32 ACompanyId) const
{
    TJpkAuthData data;
    TCompany company;
    if (FCompanies && FCompanies->FindById(ACompanyId, company)) {
        data.Nip = company.Nip;
        data.FirstName = company.FirstName;
        data.LastName = company.LastName;
        data.BirthDate = company.BirthDate;
    }
    return data;
}

bool TKrGatewaySubmission::IsNaturalPerson(qint32 ACompanyId) const
{
    const TJpkAuthData data = DefaultAuthData(ACompanyId);
    // Told from the data alone: both names and a birth date must be present, and a date of 0
    // counts as not given.
    return !data.FirstName.trimmed().isEmpty() && !data.LastName.trimmed().isEmpty() && data.BirthDate != 0;
}

// FSigningTime, when set, must return local time, just as Now does, because the result is
// converted to UTC here. With the computer in the Polish zone 14:00 becomes 12:00 in July and
// 13:00 in January.
TDateTime TKrGatewaySubmission::SigningTimeUtc() const
{
    const TDateTime local = FSigningTime ? FSigningTime() : Now();
    // The zone's offset at that very moment, summer time included.
    return DateTimeFromQDateTime(ToQDateTime(local).toUTC());
}

// Names a prepared package by structure, gateway, file name and the SHA-256 of the content.
// DocumentToSign and SendJpk must build it from the same request: one changed character in the XML
// gives another key, and the package stored earlier is not found for it.
QString TKrGatewaySubmission::PendingKey(const TKrSubmissionRequest& ARequest, TKrGateway AGateway)
{
    const QByteArray digest = QCryptographicHash::hash(ARequest.Xml.toUtf8(), QCryptographicHash::Sha256).toHex();
    return Format(QStringLiteral("%s|%s|%s|%s"), ARequest.Structure.trimmed().toUpper(), KrGatewayCode(AGateway), ARequest.FileName,
                  QString::fromLatin1(digest));
}

// Builds the package for one gateway: the ministry certificate is chosen by environment, so a
// package prepared for test does not fit production. Throws EJpkGatewayError when the header lacks
// the form code, the system code or the schema version; the callers catch it and turn it into a
// message.
TJpkPackage TKrGatewaySubmission::PreparePackage(const TKrSubmissionRequest& ARequest, TKrGateway AGateway)
{
    QString code, systemCode, schemaVersion;
    if (!FormCode(ARequest.Xml, code, systemCode, schemaVersion))
        throw EJpkGatewayError(QStringLiteral("Plik nie zawiera nagłówka KodFormularza z kodem systemowym i wersją schematu - utwórz plik ponownie."));
    TJpkPackage package = BuildJpkPackage(ARequest.Xml.toUtf8(), ARequest.FileName, systemCode, schemaVersion,
                                          JpkMinistryCertificate(JpkEnvironmentOf(AGateway)), QByteArray(), QByteArray(), JpkPartSize);
    package.FormCode = code;
    // BuildJpkPackage is given only the system code and the schema version, so the form code is
    // added here, before a caller makes metadata from the package.
    return package;
}

QString TKrGatewaySubmission::SendRight(const QString& AStructure) { return IsEDeclaration(AStructure) ? KrFunctionCit : KrFunctionJpk; }

namespace {

// Sending is a right of its own; the session user is asked as stored now.
bool MaySend(const QString& AFunction)
{
    return SessionHasRight(AFunction, TUserPermission::upSend);
}

} // namespace

// Gives the text the user signs in another program. For e-Deklaracje that is the return itself and
// nothing is remembered; for JPK it is the upload metadata, and the package they describe must
// stay in memory until SendJpk gets them back signed.
bool TKrGatewaySubmission::DocumentToSign(const TKrSubmissionRequest& ARequest, TKrGateway AGateway, QString& ADocument, QString& AError)
{
    ADocument.clear();
    AError.clear();
    if (!IsSupported(ARequest.Structure)) {
        AError = UnsupportedMessage(ARequest.Structure);
        return false;
    }
    if (!MaySend(SendRight(ARequest.Structure))) {
        AError = NoPermissionMessage(TUserPermission::upSend);
        return false;
    }
    if (ARequest.Xml.trimmed().isEmpty()) {
        AError = QStringLiteral("Brak treści dokumentu do podpisu.");
        return false;
    }
    if (IsEDeclaration(ARequest.Structure)) {
        ADocument = ARequest.Xml;
        return true;
    }
    try {
        TJpkPackage package = PreparePackage(ARequest, AGateway);
        const QString key = PendingKey(ARequest, AGateway);
        // A second save for the same request replaces the first package, so its key is wiped
        // before insert overwrites the entry. From then on signed metadata are compared with the
        // new package.
        if (auto old = FPending.find(key); old != FPending.end())
            old->Clear();
        ADocument = JpkInitUploadForSigning(package);
        // Stored only after the metadata were made, so a failure there adds no package for SendJpk
        // to find.
        FPending.insert(key, package);
        return true;
    } catch (const std::exception& e) {
        // One handler serves the program's own exceptions, which carry a QString message, and
        // those of the standard library, whose what() is read as UTF-8.
        const auto* own = dynamic_cast<const Exception*>(&e);
        AError = own ? own->Message() : QString::fromUtf8(e.what());
        ADocument.clear();
        return false;
    }
}

TKrSubmissionResult TKrGatewaySubmission::Send(const TKrSubmissionRequest& ARequest)
{
    if (!IsSupported(ARequest.Structure))
        return KrSubmissionError(UnsupportedMessage(ARequest.Structure), 0);
    // Nobody fills in the window for a send he may not make.
    if (!MaySend(SendRight(ARequest.Structure)))
        return KrSubmissionError(NoPermissionMessage(TUserPermission::upSend), 0);
    // A function set on this object takes precedence over the program-wide one.
    const TKrSendOptionsFunc func = FOptionsFunc ? FOptionsFunc : DefaultSendOptionsFunc();
    if (!func)
        return KrSubmissionError(QStringLiteral("Program nie ma okna wysyłki - wysyłka niedostępna."), 0);
    TKrSendOptions options;
    if (!func(*this, ARequest, options))
        return KrSubmissionCancelled();
    // SendWith repeats the checks, because it can also be called directly and because the user's
    // right may have changed while the window was open.
    return SendWith(ARequest, options);
}

TKrSubmissionResult TKrGatewaySubmission::SendWith(const TKrSubmissionRequest& ARequest, const TKrSendOptions& AOptions)
{
    if (!IsSupported(ARequest.Structure))
        return KrSubmissionError(UnsupportedMessage(ARequest.Structure), 0);
    if (!MaySend(SendRight(ARequest.Structure)))
        return KrSubmissionError(NoPermissionMessage(TUserPermission::upSend), 0);
    if (!Methods(ARequest.Structure).Contains(AOptions.Method))
        return KrSubmissionError(Format(QStringLiteral("Sposób podpisu „%s” nie dotyczy struktury %s (%s)."), KrSignMethodCaption(AOptions.Method),
                                        ARequest.Structure, GatewayName(ARequest.Structure)),
                                 0);
    if (ARequest.Xml.trimmed().isEmpty())
        return KrSubmissionError(QStringLiteral("Brak treści dokumentu do wysłania."), 0);
    // Both functions report failures as results, so the gateway and method set below are present
    // on an error or a rejection as well.
    TKrSubmissionResult r = IsEDeclaration(ARequest.Structure) ? SendEDeclaration(ARequest, AOptions) : SendJpk(ARequest, AOptions);
    r.Gateway = AOptions.Gateway;
    r.Method = AOptions.Method;
    return r;
}

// Signs the return here or takes a file signed elsewhere, then sends it. A file from outside must
// be within the size limit, contain a signature and hold this very return before anything goes to
// the gateway.
TKrSubmissionResult TKrGatewaySubmission::SendEDeclaration(const TKrSubmissionRequest& ARequest, const TKrSendOptions& AOptions)
{
    try {
        TEDeclarationGateway gateway(EDeclarationEnvironmentOf(AOptions.Gateway), FEDeclarationTransport);
        QString signedText;
        if (AOptions.Method == ksmQualified) {
            if (!AOptions.Signer)
                return KrSubmissionError(QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."), 0);
            signedText = EDeclarationSignXades(ARequest.Xml, AOptions.Signer, SigningTimeUtc());
        } else {
            signedText = AOptions.SignedDocument;
            if (signedText.trimmed().isEmpty())
                return KrSubmissionError(QStringLiteral("Wczytaj dokument podpisany poza programem."), 0);
            if (signedText.size() > KrSignedFileMaxBytes)
                return KrSubmissionError(KrSignedFileTooLargeMessage(), 0);
            if (!KrHasXmlSignature(signedText))
                return KrSubmissionError(QStringLiteral("Wczytany plik nie zawiera podpisu elektronicznego (XAdES)."), 0);
            bool ours = true;
            static const QRegularExpression nip(QStringLiteral("<(?:[\\w.\\-]+:)?NIP>(\\d{10})</"));
            // A return without a ten-digit NIP element skips this test and leaves the decision to
            // the ones below.
            if (const QRegularExpressionMatch m = nip.match(ARequest.Xml); m.hasMatch())
                ours = signedText.contains(m.captured(1));
            QString code, systemCode, schemaVersion;
            // The result is ignored on purpose: only the system code matters here, and FormCode
            // leaves it empty when it finds none, which skips the next test.
            FormCode(ARequest.Xml, code, systemCode, schemaVersion);
            if (ours && !systemCode.isEmpty())
                ours = signedText.contains(systemCode);
            // The NIP and the form alone would let an earlier version of the same return through.
            if (ours)
                ours = SignedHoldsReturn(signedText, ARequest.Xml);
            if (!ours)
                return KrSubmissionError(QStringLiteral("Wczytany plik podpisany nie dotyczy wysyłanego dokumentu (inny NIP albo wzór) - "
                                                        "podpisz zapisany dokument."),
                                         0);
        }
        const TEDeclarationResult answer = gateway.SendSigned(signedText);
        TKrSubmissionResult r;
        // The gateway has only taken the document in. Whether it is accepted comes later from
        // CheckStatus, which needs the reference stored here.
        r.State = kssSent;
        r.Reference = answer.ReferenceId;
        r.Code = answer.Status;
        r.Message = answer.Description;
        return r;
    } catch (const EEDeclarationConnectionError& e) {
        // This handler must stand before the one for EEDeclarationError, its base class. A gateway
        // that was not reached has judged nothing, so the result is an error with code 0 and not a
        // rejection.
        return KrSubmissionError(e.Message(), 0);
    } catch (const EEDeclarationError& e) {
        TKrSubmissionResult r = KrSubmissionError(
            e.Message() + TEDeclarationGateway::DuplicateHint(e.Status(), ARequest.Correction, QStringLiteral("zeznanie za ten rok")), e.Status());
        // Status 400 and above means the gateway refused the document itself, so the state becomes
        // kssRejected; 399 and below stays a plain error.
        if (e.Status() > 399)
            r.State = kssRejected;
        return r;
    } catch (const Exception& e) {
        return KrSubmissionError(e.Message(), 0);
    } catch (const std::exception& e) {
        return KrSubmissionError(QString::fromUtf8(e.what()), 0);
    }
}

// Obtains a package in one of three ways, uploads it and wipes it. The early returns all stand
// before taken becomes true; one added after that point would leave the function without wiping
// the key.
TKrSubmissionResult TKrGatewaySubmission::SendJpk(const TKrSubmissionRequest& ARequest, const TKrSendOptions& AOptions)
{
    TJpkPackage package;
    bool taken = false;
    TKrSubmissionResult r;
    try {
        QString initUpload;
        if (AOptions.Method == ksmAuthData) {
            // Checked before the package is built, so wrong personal data cost no compression or
            // encryption.
            const QString error = AOptions.AuthData.Validate();
            if (!error.isEmpty())
                return KrSubmissionError(error, 0);
            package = PreparePackage(ARequest, AOptions.Gateway);
            taken = true;
            initUpload = JpkInitUploadWithAuthData(package, AOptions.AuthData);
        } else if (AOptions.Method == ksmQualified) {
            if (!AOptions.Signer)
                return KrSubmissionError(QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."), 0);
            package = PreparePackage(ARequest, AOptions.Gateway);
            taken = true;
            initUpload = SignJpkInitUpload(package, AOptions.Signer, SigningTimeUtc());
        } else {
            // Metadata signed outside are useless without the package they describe, so it must
            // have been prepared by DocumentToSign on this object, for the same content and the
            // same gateway.
            const QString key = PendingKey(ARequest, AOptions.Gateway);
            const auto pending = FPending.find(key);
            if (pending == FPending.end())
                return KrSubmissionError(QStringLiteral("Najpierw zapisz metadane do podpisu - klucz szyfrujący pliku nie jest zapisywany, "
                                                        "więc podpisany plik musi pochodzić z tej samej sesji programu (i tej samej bramki)."),
                                         0);
            initUpload = AOptions.SignedDocument;
            if (initUpload.trimmed().isEmpty())
                return KrSubmissionError(QStringLiteral("Wczytaj metadane podpisane poza programem."), 0);
            if (initUpload.size() > KrSignedFileMaxBytes)
                return KrSubmissionError(KrSignedFileTooLargeMessage(), 0);
            // Both values are part of the prepared package, so metadata saved for another file or
            // in an earlier round do not match. The package stays in FPending after this refusal,
            // and the user can load the right file without preparing it again.
            if (!initUpload.contains(pending->EncryptedKey) || !initUpload.contains(pending->Sha256))
                return KrSubmissionError(QStringLiteral("Podpisany plik metadanych nie dotyczy przygotowanej wysyłki - podpisz metadane "
                                                        "zapisane ostatnio dla tego pliku."),
                                         0);
            if (!KrHasXmlSignature(initUpload))
                return KrSubmissionError(QStringLiteral("Plik metadanych nie zawiera podpisu."), 0);
            package = pending.value();
            // Removed before the upload, and only after its value was copied, since erase
            // invalidates the iterator. If the upload then fails, the metadata must be saved and
            // signed anew.
            FPending.erase(pending);
            taken = true;
        }
        TJpkGatewayClient client(JpkEnvironmentOf(AOptions.Gateway), FJpkTransport);
        r.Reference = client.Send(package, initUpload);
        // Set only after Send returned; if it throws, the handlers replace the whole result with
        // an error.
        r.State = kssSent;
        r.Message = QStringLiteral("Plik przesłany, trwa weryfikacja");
    } catch (const EJpkConnectionError& e) {
        r = KrSubmissionError(e.Message(), 0);
    } catch (const EJpkGatewayError& e) {
        r = KrSubmissionError(e.Message(), e.Code());
    } catch (const Exception& e) {
        r = KrSubmissionError(e.Message(), 0);
    } catch (const std::exception& e) {
        r = KrSubmissionError(QString::fromUtf8(e.what()), 0);
    }
    // A package goes up once: its key is wiped whatever came of it.
    if (taken)
        package.Clear();
    return r;
}

// Asks one gateway about a document sent earlier. The structure must be the one it was sent under,
// because it decides which gateway is asked, and AGateway must name the same environment.
TKrSubmissionResult TKrGatewaySubmission::CheckStatus(const QString& AStructure, const QString& AReference, TKrGateway AGateway)
{
    if (!IsSupported(AStructure))
        return KrSubmissionError(UnsupportedMessage(AStructure), 0);
    const QString reference = AReference.trimmed();
    if (reference.isEmpty())
        return KrSubmissionError(QStringLiteral("Brak numeru referencyjnego przesyłki."), 0);
    TKrSubmissionResult r = IsEDeclaration(AStructure) ? CheckEDeclaration(reference, AGateway) : CheckJpk(reference, AGateway);
    r.Gateway = AGateway;
    // Written over whatever the check returned, so the reference is kept even when the query
    // failed and the caller can ask again.
    r.Reference = reference;
    return r;
}

TKrSubmissionResult TKrGatewaySubmission::CheckEDeclaration(const QString& AReference, TKrGateway AGateway)
{
    try {
        TEDeclarationGateway gateway(EDeclarationEnvironmentOf(AGateway), FEDeclarationTransport);
        // No NIP is passed on, so the receipt is matched by its reference number.
        const TEDeclarationResult answer = gateway.RequestUpo(AReference);
        return StatusAnswer(answer.Status, answer.Description, answer.IsAccepted(), answer.IsRejected(), answer.Upo);
    } catch (const Exception& e) {
        return KrSubmissionError(e.Message(), 0);
    } catch (const std::exception& e) {
        return KrSubmissionError(QString::fromUtf8(e.what()), 0);
    }
}

TKrSubmissionResult TKrGatewaySubmission::CheckJpk(const QString& AReference, TKrGateway AGateway)
{
    try {
        TJpkGatewayClient client(JpkEnvironmentOf(AGateway), FJpkTransport);
        const TJpkStatus status = client.Status(AReference);
        QString message = status.Description;
        // The details are added to the message only for a rejection, where they tell the user what
        // to correct.
        if (!status.Details.isEmpty() && status.IsRejected())
            message += QStringLiteral(" (") + status.Details + u')';
        // A code alone is no receipt: the UPO must be one, and of this upload.
        if (status.IsAccepted() && !status.Upo.trimmed().isEmpty() && !IsJpkUpoOf(status.Upo, AReference))
            return KrSubmissionError(Format(QStringLiteral("UPO z bramki JPK nie dotyczy przesyłki %s - sprawdź stan później."), AReference), 0);
        // An accepted code with an empty receipt skips the test above and ends here as still in
        // progress; a receipt of another upload has already returned as an error.
        return StatusAnswer(status.Code, message, status.IsAccepted(), status.IsRejected(), status.Upo);
    } catch (const Exception& e) {
        // A failed query says nothing about the document, so the result is an error and not a
        // rejection.
        return KrSubmissionError(e.Message(), 0);
    } catch (const std::exception& e) {
        return KrSubmissionError(QString::fromUtf8(e.what()), 0);
    }
}

void TKrGatewaySubmission::ClearPending()
{
    // Iterates by reference, so the keys are wiped in the stored packages and not in copies. After
    // this call, metadata saved earlier for signing can no longer be sent.
    for (TJpkPackage& package : FPending)
        package.Clear();
    FPending.clear();
}
