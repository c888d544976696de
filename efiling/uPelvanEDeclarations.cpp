/*
 * Takes one yearly declaration of a payer from its XML to a row in the send history, and later
 * brings that row's status up to date. PelvanSendRequest bundles the document with its schema
 * code, and the dialog's constructor decides from that code and the user's right whether the send
 * button works. Send then gathers the signing input, asks for confirmation and hands over to
 * SendPayerDeclaration, which repeats the checks, calls the gateway, logs the reference and adds
 * the row. Refusals travel as EPayerSendError, which the dialog shows in its status line; a
 * stopped exchange travels as ENetCancelled, which Execute raises again once the dialog has
 * closed.
 */
#include "efiling/uPelvanEDeclarations.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "db/uLogger.h"
#include "ksef/uKsefXades.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"
#include "platform/xml/Xml.h"
#include "refdata/schemas/uFormVersions.h"
#include "refdata/schemas/uPayerDeclarationVariants.h"
#include "ui/uAppDialogs.h"
#include "users/uUsers.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Removes white space that stands between two tags, so indentation does not count as a difference:
// "<a> <b>1 2</b> </a>" becomes "<a><b>1 2</b></a>". Blanks inside a text stay, because there they
// are content.
QString PelvanWithoutBlankText(const QByteArray& ACanonical)
{
    static const QRegularExpression blanks(QStringLiteral(">\\s+<"));
    return QString::fromUtf8(ACanonical).replace(blanks, QStringLiteral("><")).trimmed();
}

// Whether a ds:Object of the signed file holds exactly this document.
bool SignedFileHoldsDocument(const QString& ASignedXml, const QString& AXml)
{
    try {
        // Both sides must pass through canonical form and the same blank removal; otherwise
        // attribute order or quoting could make equal documents compare as different.
        const QString expected = PelvanWithoutBlankText(EDeclarationCanonicalXml(AXml).toUtf8());
        const TXmlDocument signedDoc = TXmlDocument::Parse(ASignedXml.toUtf8());
        TXmlXPath xpath(signedDoc);
        // XPath knows no prefix of its own, so "ds" has to be bound here whatever prefix the
        // signed file uses for that namespace.
        xpath.RegisterNamespace(QStringLiteral("ds"), QLatin1String(XadesDsNamespace));
        // A signed file may hold several ds:Object elements, for instance one for the signature's
        // own properties. Those do not match and are passed over; one matching child is enough.
        for (const TXmlNode& object : xpath.Select(signedDoc.Root(), QStringLiteral("//ds:Object")))
            for (const TXmlNode& child : object.Children())
                if (PelvanWithoutBlankText(XmlExclusiveC14n(signedDoc, child)) == expected)
                    return true;
    } catch (const Exception&) {
        return false; // a file that does not parse holds no document
    }
    return false;
}

} // namespace

// Gives, for example, "PIT-11 za 2024 r. (korekta) - " and the person's name. Without a PersonName
// the text ends after the year or the correction mark. The dialog, its question and the log all
// use it.
QString TPelvanSendRequest::Caption() const
{
    QString text = Format(QStringLiteral("%s za %d r."), Document, Year);
    if (Correction)
        text += QStringLiteral(" (korekta)");
    if (!PersonName.isEmpty())
        text += QStringLiteral(" - ") + PersonName;
    return text;
}

TPelvanSendRequest PelvanSendRequest(qint32 ACompanyId, const QString& ADocument, qint32 AYear, qint32 APersonId, const QString& APersonName,
                                     bool ACorrection, const QString& AXml)
{
    TPelvanSendRequest r;
    r.CompanyId = ACompanyId;
    r.Document = ADocument;
    r.Year = AYear;
    r.PersonId = APersonId;
    r.PersonName = APersonName;
    r.Correction = ACorrection;
    r.Xml = AXml;
    // The code is fixed when the request is built, so the dialog and the send judge the same
    // schema.
    r.SchemaCode = LatestDeclarationVariant(ADocument, AYear);
    return r;
}

// A request filled in by hand may lack a code; the newest variant for its document and year is
// used then. The result can still be empty, which the dialog's constructor treats as a document
// that cannot be sent.
QString SendRequestSchemaCode(const TPelvanSendRequest& ARequest)
{
    const QString code = ARequest.SchemaCode.trimmed();
    return code.isEmpty() ? LatestDeclarationVariant(ARequest.Document, ARequest.Year) : code;
}

// True when both names hold more than blanks and the birth date is set, 0 meaning not set. The
// dialog picks its label text by it; the refusal of incomplete data comes from Validate in
// SendPayerDeclaration.
bool CompanyHasPersonData(const TCompany& ACompany)
{
    return !ACompany.FirstName.trimmed().isEmpty() && !ACompany.LastName.trimmed().isEmpty() && ACompany.BirthDate != 0;
}

TJpkAuthData CompanyAuthData(const TCompany& ACompany, Currency AAmount)
{
    TJpkAuthData a;
    a.Nip = ACompany.Nip;
    // Just the first given name is used: " Jan  Maria " gives "Jan". Skipping empty sections keeps
    // doubled blanks from yielding an empty name.
    a.FirstName = ACompany.FirstName.trimmed().section(u' ', 0, 0, QString::SectionSkipEmpty);
    a.LastName = ACompany.LastName.trimmed();
    a.BirthDate = ACompany.BirthDate;
    a.Amount = AAmount;
    return a;
}

// ASent is reset first and filled last, so after an exception it holds an empty record. Keep the
// order of checks, gateway, log and history: a refusal must come before the exchange, and the log
// entry before the database write.
void SendPayerDeclaration(TPayerSend& ASent, TPayerSendRepository* ASends, const TPelvanSendRequest& ARequest,
                          TEDeclarationEnvironment AEnvironment, TEDeclarationSendMethod AMethod, const TJpkAuthData& AAuthData,
                          const IKsefSignerPtr& ASigner, const QString& ASignedXml, const QString& ALogin,
                          const IEDeclarationTransportPtr& ATransport)
{
    ASent = TPayerSend();
    if (!ASends)
        throw EArgumentNilException(QStringLiteral("Wysyłka do e-Deklaracji wymaga historii wysyłek."));
    // Refused before the gateway hears of it: a send the history may not keep is never made.
    RequirePayerSendRight();
    if (ARequest.Xml.trimmed().isEmpty())
        throw EPayerSendError(QStringLiteral("Brak dokumentu do wysłania."));
    const QString code = SendRequestSchemaCode(ARequest);
    try {
        // The first of January stands for the whole yearly period. The error is turned into
        // EPayerSendError because the dialog's Send shows that type in its status line.
        CheckStoredFormVersion(ARequest.Document, EncodeDate(ARequest.Year, 1, 1), code, TFormPeriodKind::fpkYear);
    } catch (const EFormVersionError& e) {
        throw EPayerSendError(e.Message());
    }
    TEDeclarationResult result;
    // ENetCancelled has no handler here on purpose of the callers: it must reach Send unchanged,
    // which tells a stopped exchange from a refused one.
    try {
        TEDeclarationGateway gateway(AEnvironment, ATransport);
        switch (AMethod) {
        case TEDeclarationSendMethod::esmSignature:
            if (!ASigner)
                throw EPayerSendError(QStringLiteral("Wybierz certyfikat podpisu kwalifikowanego."));
            // The signing time is passed in UTC, so it does not depend on the computer's time
            // zone.
            result = gateway.SendSigned(EDeclarationSignXades(ARequest.Xml, ASigner, DateTimeFromQDateTime(NowQDateTime().toUTC())));
            break;
        case TEDeclarationSendMethod::esmSignedFile:
            // The document kind alone would let another person's or year's return be filed and recorded here.
            if (ASignedXml.size() > EDeclarationMaxSignedFileBytes || !SignedFileHoldsDocument(ASignedXml, ARequest.Xml))
                throw EPayerSendError(Format(QStringLiteral("Wybrany plik podpisany nie zawiera dokumentu %s."), ARequest.Document));
            // The file goes out exactly as the user supplied it; changing its text could break the
            // signature.
            result = gateway.SendSigned(ASignedXml);
            break;
        case TEDeclarationSendMethod::esmAuthData: {
            // An empty text from Validate means the data is complete; otherwise its message is
            // extended with where the owner's data comes from.
            const QString problem = AAuthData.Validate();
            if (!problem.isEmpty())
                throw EPayerSendError(problem + QStringLiteral(" Dane autoryzujące - imię, nazwisko i data urodzenia właściciela ")
                                      + QStringLiteral("w danych firmy (tylko płatnik będący osobą fizyczną)."));
            result = gateway.SendWithAuthData(ARequest.Xml, AAuthData);
            break;
        }
        }
    } catch (const EEDeclarationError& e) {
        throw EPayerSendError(e.Message() + TEDeclarationGateway::DuplicateHint(e.Status(), ARequest.Correction, ARequest.Document));
    } catch (const EKsefCertificate& e) {
        throw EPayerSendError(e.Message());
    }
    // Written before the history is touched: a reference lost with a failed write cannot be asked for again.
    LogInfoFmt(QStringLiteral("e-Deklaracje: %s wysłano (%s), numer referencyjny %s."), ARequest.Caption(),
               EDeclarationEnvironmentCode(AEnvironment), result.ReferenceId);
    // The row combines what was asked (document, year, person, correction) with what the gateway
    // answered (reference, status, description, UPO).
    TPayerSend s;
    s.CompanyId = ARequest.CompanyId;
    s.Document = ARequest.Document;
    s.Year = ARequest.Year;
    s.PersonId = ARequest.PersonId;
    s.PersonName = ARequest.PersonName;
    s.Correction = ARequest.Correction;
    s.Environment = EDeclarationEnvironmentCode(AEnvironment);
    s.ReferenceId = result.ReferenceId;
    s.Status = result.Status;
    s.Upo = result.Upo;
    s.Description = result.Description + TEDeclarationGateway::DuplicateHint(result.Status, ARequest.Correction, ARequest.Document);
    s.SentAt = Now();
    // The answer to the send is also the first known status, so both times start equal.
    s.CheckedAt = s.SentAt;
    s.SentBy = ALogin;
    // Stores the code that passed the version check, not ARequest.SchemaCode, which may be blank.
    s.SchemaCode = code;
    try {
        ASends->Add(s);
    } catch (const Exception& e) {
        // At this point the declaration has already been sent although the function throws. The
        // message therefore carries the reference number, both to the log and to the user.
        const QString message = Format(QStringLiteral("Dokument wysłano do e-Deklaracji (numer referencyjny %s), ale nie zapisano tego w "
                                                      "historii wysyłek: %s"),
                                       result.ReferenceId, e.Message());
        LogError(message);
        throw EPayerSendError(message);
    }
    ASent = s;
}

// ASend is cleared before AStored is read, so the two must be different objects. If the gateway
// refuses or the exchange is stopped, the exception leaves before UpdateStatus and the stored row
// keeps its last status.
void RefreshPayerSendStatus(TPayerSend& ASend, TPayerSendRepository* ASends, const TPayerSend& AStored, const IEDeclarationTransportPtr& ATransport)
{
    ASend = TPayerSend();
    if (!ASends)
        throw EArgumentNilException(QStringLiteral("Stan wysyłki wymaga historii wysyłek."));
    RequirePayerSendRight();
    // The receipt must name the payer the declaration was filed for: the company's NIP.
    QString nip;
    TCompany company;
    if (ASends->Connection() && TCompanyRepository(ASends->Connection()).FindById(AStored.CompanyId, company))
        nip = DigitsOnly(company.Nip);
    TEDeclarationResult result;
    try {
        // The question goes to the environment recorded with the send, since a reference number
        // belongs to the system that issued it.
        result = TEDeclarationGateway(EDeclarationEnvironmentFromCode(AStored.Environment), ATransport).RequestUpo(AStored.ReferenceId, nip);
    } catch (const EEDeclarationError& e) {
        throw EPayerSendError(e.Message());
    }
    const QString description = result.Description + TEDeclarationGateway::DuplicateHint(result.Status, AStored.Correction, AStored.Document);
    ASends->UpdateStatus(AStored.Id, result.Status, description, result.Upo, Now());
    // The row is read back, so the caller gets what the history now holds, including the new check
    // time.
    if (!ASends->FindSend(AStored.Id, ASend))
        throw EPayerSendError(QStringLiteral("Nie znaleziono wysyłki w historii."));
}

TfrmPelvanEDeclarationSend::TfrmPelvanEDeclarationSend(QWidget* AOwner, TPayerSendRepository* ASends, const TCompany& ACompany,
                                                       const TPelvanSendRequest& ARequest, const QString& ALogin, bool ACanSend)
    : TAppCodeForm(AOwner, QStringLiteral("Wysyłka do e-Deklaracji"), ARequest.Caption()), FSends(ASends), FCompany(ACompany),
      FRequest(ARequest), FLogin(ALogin)
{
    if (!FSends)
        throw EArgumentNilException(QStringLiteral("Okno wysyłki wymaga historii wysyłek."));
    setWindowTitle(QStringLiteral("Wysyłka do e-Deklaracji"));
    resize(980, height());
    // A default that callers can replace through the public member; Send asks whatever function is
    // set here.
    ConfirmFunc = [](const QString& AQuestion) { return Confirm(AQuestion, QStringLiteral("Wysyłka do e-Deklaracji"), false); };
    TLayoutGroup* document = AddGroup(Body(), QStringLiteral("Dokument"));
    AddLabel(document, Format(QStringLiteral("%s. Płatnik: %s, NIP %s."), FRequest.Caption(), FCompany.Name, FCompany.NipText()), true)
        ->setWordWrap(true);
    TLayoutGroup* sending = AddGroup(Body(), QStringLiteral("Wysyłka"));
    TLayoutGroup* panel = AddPanel(sending);
    FSendControls = new TEDeclarationSendControls(this, panel, FRequest.Caption() + QStringLiteral(" podpisany poza programem"));
    FSendControls->SetCanSend(ACanSend);
    // The revenue year follows today's date, not the year of the declaration: a dialog opened in
    // 2025 names 2023, even for an older document.
    const int revenueYear = QDate::currentDate().year() - 2;
    const QString authText =
        CompanyHasPersonData(FCompany)
            ? Format(QStringLiteral("Dane autoryzujące płatnika (dane firmy): NIP %s, %s %s, data urodzenia %s; przychód - z zeznania (PIT-36, "
                                    "PIT-36L, PIT-28) za %d r., brak zeznania - 0."),
                     FCompany.NipText(), CompanyAuthData(FCompany, Currency()).FirstName, FCompany.LastName.trimmed(),
                     DateToText(FCompany.BirthDate), revenueYear)
            : QStringLiteral("Firma bez danych właściciela (imię, nazwisko, data urodzenia) - dane autoryzujące niedostępne; wyślij z podpisem "
                             "kwalifikowanym.");
    FAuthDataLabel = AddLabel(sending, authText, true);
    FAuthDataLabel->setWordWrap(true);
    AddLabel(Body(),
             QStringLiteral("Plik podpisany poza programem: zapisz dokument przyciskiem „Zapisz ...” w oknie ZUS i PIT płatnika i podpisz go "
                            "podpisem kwalifikowanym (XAdES). Po wysłaniu pobierz stan i UPO w zakładce „e-Deklaracje”."),
             true)
        ->setWordWrap(true);
    // The dialog closes with mrOk just when Send succeeds. After a refusal it stays open with its
    // choices, so the user can correct them and try again.
    FSendButton = AddFooterButton(QStringLiteral("Wyślij"), TAppIcon::aiMail, [this] {
        if (Send())
            done(mrOk);
    });
    FSendButton->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    const QString code = SendRequestSchemaCode(FRequest);
    TFormVersionCheck check;
    bool possible = false;
    // Without a schema code there is nothing to check, so possible stays false and the status line
    // below reports the missing form instead of a version problem.
    if (!code.isEmpty()) {
        check = CheckFormVersionForYear(FRequest.Document, FRequest.Year, {code});
        possible = check.IsCurrent();
    }
    // Both conditions are tested again by SendPayerDeclaration, because the right may change while
    // the dialog is open.
    FSendButton->setEnabled(ACanSend && possible);
    if (!ACanSend)
        SetStatus(NoPermissionMessage(TUserPermission::upSend), true);
    else if (!possible)
        SetStatus(code.isEmpty() ? Format(QStringLiteral("Wysyłka wstrzymana. Program nie ma wzoru dokumentu %s."), FRequest.Document)
                                 : check.SendBlockedMessage(),
                  true);
}

// Maps the dialog's end to three outcomes: true with ASent filled, false when the user left it
// unsent, and ENetCancelled when the exchange was stopped. ASent is empty in the last two.
bool TfrmPelvanEDeclarationSend::Execute(TPayerSendRepository* ASends, const TCompany& ACompany, const TPelvanSendRequest& ARequest,
                                         const QString& ALogin, bool ACanSend, TPayerSend& ASent)
{
    ASent = TPayerSend();
    TfrmPelvanEDeclarationSend form(nullptr, ASends, ACompany, ARequest, ALogin, ACanSend);
    if (form.exec() != mrOk) {
        // "Przerwij" of the caller's wait ended the exchange: the caller says so, once the dialog is gone.
        if (form.Stopped())
            throw ENetCancelled(QStringLiteral("Przerwano wysyłkę do e-Deklaracji."));
        return false;
    }
    ASent = form.Sent();
    return true;
}

QWidget* TfrmPelvanEDeclarationSend::InitialFocus() { return FSendControls->MethodCombo(); }

bool TfrmPelvanEDeclarationSend::Send()
{
    IKsefSignerPtr signer;
    QString signedXml, how, error;
    // Prepare may fail without an error text; the status line then keeps what it showed before.
    if (!FSendControls->Prepare(signer, signedXml, how, error)) {
        if (!error.isEmpty())
            SetStatus(error, true);
        return false;
    }
    const QString question = Format(QStringLiteral("Wysłać %s przez e-Deklaracje (%s) %s?"), FRequest.Caption(),
                                    EDeclarationEnvironmentCaption(FSendControls->Environment()), how);
    if (!ConfirmFunc(question))
        return false;
    try {
        // Environment, method and amount are read from the controls at this moment, while the
        // signer and the signed file come from Prepare above.
        SendPayerDeclaration(FSent, FSends, FRequest, FSendControls->Environment(), FSendControls->Method(),
                             CompanyAuthData(FCompany, FSendControls->AuthAmount()), signer, signedXml, FLogin, Transport);
    } catch (const EPayerSendError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const ENetCancelled&) {
        // Stopped under a wait of the window that opened the dialog; nothing was stored.
        FStopped = true;
        // FStopped is set before the dialog ends because Execute looks at it right after exec
        // returns. Returning false keeps the button's handler from calling done again with mrOk.
        done(mrCancel);
        return false;
    }
    return true;
}
