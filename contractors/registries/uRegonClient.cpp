/*
 * Queries the REGON register over SOAP and turns the XML replies into entities or a start date.
 * Both searches and the start-date lookup go through CallInSession, which wraps one CallOperation
 * between a login and a logout, so no session is kept between calls. CallOperation builds the
 * envelope, posts it and takes the text of the operation's result element. That text is itself
 * XML, unescaped by the first parse, and the static parsers read it a second time. The object
 * holds only constant settings, and problems found in a reply are raised as ERegistryServiceError
 * with a Polish message.
 */
#include "contractors/registries/uRegonClient.h"
#include "platform/rtl/LibraryText.h"

#include "contractors/registries/uRegistryHosts.h"
#include "contractors/registries/uRegistryHttp.h"
#include "platform/rtl/Format.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Used three ways in the envelope: as the "ns" namespace, with "/DataContract" added as the "dat"
// namespace, and as the start of the Action header. A change here alters all three at once.
const QString RegonNamespace = QStringLiteral("http://CIS/BIR/PUBL/2014/07");

// Being noreturn, it lets the callers go on after a failed check without a return of their own.
[[noreturn]] void RaiseRegonInvalid(const QString& ADetail)
{
    throw ERegistryServiceError(QStringLiteral("Nieprawidłowa odpowiedź usługi REGON (GUS BIR): ") + ADetail);
}

// One step of a reader that refuses a DOCTYPE (so no entity of the reply's own is ever declared) and
// reports a malformed text with the parser's reason.
QXmlStreamReader::TokenType RegonReadNext(QXmlStreamReader& AReader)
{
    const QXmlStreamReader::TokenType token = AReader.readNext();
    if (token == QXmlStreamReader::DTD)
        RaiseRegonInvalid(QStringLiteral("deklaracja DOCTYPE jest niedozwolona."));
    // The parser stops at an error and atEnd() then becomes true, so without this check the
    // reading loops would end quietly and pass on a partial result.
    if (token == QXmlStreamReader::Invalid)
        RaiseRegonInvalid(Format(QStringLiteral("niepoprawny XML (wiersz %d, kolumna %d: %s)."),
                                 static_cast<int>(AReader.lineNumber()), static_cast<int>(AReader.columnNumber()),
                                 LibraryErrorText(AReader.errorString(), QStringLiteral("odpowiedź nie jest poprawnym dokumentem XML"))));
    return token;
}

using TRegonRecord = QHash<QString, QString>;

// The first text of every element without child elements, per element named ARecord (local names);
// with an empty ARecord one record of the whole document.
QList<TRegonRecord> RegonLeafRecords(const QString& AXml, const QString& ARecord)
{
    QList<TRegonRecord> records;
    QXmlStreamReader reader(AXml);
    // Depth of the record being read; -1 means outside of one. With no record name it starts at 0
    // and stays there, so each element, the root included, lies deeper and can be stored.
    int recordDepth = ARecord.isEmpty() ? 0 : -1;
    int depth = 0;
    bool leaf = false;
    QString text;
    if (ARecord.isEmpty())
        records.append(TRegonRecord());
    while (!reader.atEnd()) {
        switch (RegonReadNext(reader)) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Taken only outside a record, so an element of the same name nested in a record does
            // not start another one. In root/dane/Regon, "dane" opens at depth 2 and "Regon" at
            // depth 3 is a field of it.
            if (recordDepth < 0 && reader.name() == ARecord) {
                recordDepth = depth;
                records.append(TRegonRecord());
            }
            // Each start tag is presumed a leaf until a closing tag inside it clears the flag.
            // Clearing the text drops the white space between the parent's tag and this one.
            leaf = true;
            text.clear();
            break;
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            // The record element itself is at recordDepth, so the strict comparison keeps an empty
            // record from storing itself as a field. A repeated name is skipped, which keeps the
            // first value.
            if (leaf && recordDepth >= 0 && depth > recordDepth && !records.last().contains(reader.name().toString()))
                records.last().insert(reader.name().toString(), text);
            // Must run before the depth is lowered, since it recognises the record's own closing
            // tag; the next element named ARecord can then open a new record.
            if (!ARecord.isEmpty() && depth == recordDepth)
                recordDepth = -1;
            --depth;
            leaf = false;
            break;
        default:
            break;
        }
    }
    return records;
}

// A missing element and an empty one both give an empty text, so the parsers cannot tell them
// apart.
QString RegonField(const TRegonRecord& ARecord, const char* AName)
{
    return ARecord.value(QLatin1String(AName)).trimmed();
}

} // namespace

// An empty key is accepted here and refused only when the first session is opened, so a client can
// be created before a key is configured.
TRegonClient::TRegonClient(const QString& AUserKey, const QString& AServiceUrl)
    : FUserKey(AUserKey.trimmed()),
      FServiceUrl(AServiceUrl.trimmed().isEmpty() ? RegistryHostAddress(TRegistryHost::rhRegon) : AServiceUrl.trimmed()),
      FConnectionTimeout(RegistryConnectionTimeout),
      FResponseTimeout(RegistryResponseTimeout)
{
}

// ABody is inserted as ready markup and must already have its values escaped; it may use the "ns"
// and "dat" prefixes declared here. The Action ends with the operation's name, so AOperation has
// to match the element in the body.
QString TRegonClient::BuildEnvelope(const QString& AServiceUrl, const QString& AOperation, const QString& ABody)
{
    return QStringLiteral("<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:ns=\"")
           + RegonNamespace + QStringLiteral("\" xmlns:dat=\"") + RegonNamespace + QStringLiteral("/DataContract\">")
           + QStringLiteral("<soap:Header xmlns:wsa=\"http://www.w3.org/2005/08/addressing\"><wsa:To>")
           + XmlEncodeText(AServiceUrl) + QStringLiteral("</wsa:To><wsa:Action>") + RegonNamespace
           + QStringLiteral("/IUslugaBIRzewnPubl/") + AOperation + QStringLiteral("</wsa:Action></soap:Header>")
           + QStringLiteral("<soap:Body>") + ABody + QStringLiteral("</soap:Body></soap:Envelope>");
}

// Finds the envelope by its tags, with or without a prefix, since the text around it need not be
// XML and would stop the parser. Part headers before the opening tag and a boundary after the
// closing one are cut off.
QString TRegonClient::ExtractEnvelope(const QString& AResponse)
{
    static const QRegularExpression open(QStringLiteral("<(?:[A-Za-z_][\\w.-]*:)?Envelope[\\s>]"));
    static const QRegularExpression close(QStringLiteral("</(?:[A-Za-z_][\\w.-]*:)?Envelope\\s*>"));
    const QRegularExpressionMatch start = open.match(AResponse);
    if (!start.hasMatch())
        RaiseRegonInvalid(QStringLiteral("brak koperty SOAP."));
    qsizetype end = -1;
    // Runs on to the last closing tag after the opening one, so the cut keeps everything up to the
    // outermost end. A reply broken off before that tag leaves end at -1 and is refused.
    for (auto it = close.globalMatch(AResponse, start.capturedStart()); it.hasNext();)
        end = it.next().capturedEnd();
    if (end < 0)
        RaiseRegonInvalid(QStringLiteral("niepełna koperta SOAP."));
    return AResponse.mid(start.capturedStart(), end - start.capturedStart());
}

// Stops reading once the element is closed, so whatever follows it is not checked. AFound is what
// separates an element with no text from a missing one, as both return an empty string.
QString TRegonClient::ElementText(const QString& AXml, const QString& AName, bool* AFound)
{
    if (AFound)
        *AFound = false;
    QXmlStreamReader reader(AXml);
    while (!reader.atEnd()) {
        if (RegonReadNext(reader) == QXmlStreamReader::StartElement && reader.name() == AName) {
            QString text;
            // The text of the element and its descendants; the reader checks what it passes.
            for (int depth = 1; depth > 0;) {
                // The reader decodes entities, so a result holding "&lt;dane&gt;" comes back as
                // the text "<dane>", ready to be parsed as XML in its turn.
                const QXmlStreamReader::TokenType token = RegonReadNext(reader);
                if (token == QXmlStreamReader::StartElement)
                    ++depth;
                else if (token == QXmlStreamReader::EndElement)
                    --depth;
                else if (token == QXmlStreamReader::Characters)
                    text += reader.text();
                else if (reader.atEnd())
                    break;
            }
            if (AFound)
                *AFound = true;
            return text;
        }
    }
    return {};
}

// Makes one entity of each "dane" record. A record may carry an error in place of an entity; any
// code but "4" raises and drops the entities already collected, so a batch gives either a full
// list or an exception.
TRegonEntities TRegonClient::ParseSearchResult(const QString& AXml)
{
    if (AXml.trimmed().isEmpty())
        throw ERegistryServiceError(QStringLiteral(
            "Usługa REGON (GUS BIR) nie zwróciła danych - sesja wygasła lub klucz użytkownika jest nieprawidłowy."));
    const QList<TRegonRecord> records = RegonLeafRecords(AXml, QStringLiteral("dane"));
    // A reply that is XML but has no record is an error. "Not found" has to arrive as a record
    // with code 4, and only then can the returned list be empty.
    if (records.isEmpty())
        RaiseRegonInvalid(QStringLiteral("brak danych podmiotu."));
    TRegonEntities entities;
    for (const TRegonRecord& d : records) {
        const QString code = RegonField(d, "ErrorCode");
        if (!code.isEmpty()) {
            if (code == QLatin1String("4"))
                continue; // no entity for this NIP
            QString message = RegonField(d, "ErrorMessagePl");
            if (message.isEmpty())
                message = RegonField(d, "ErrorMessageEn");
            throw ERegistryServiceError(Format(QStringLiteral("Usługa %s zgłosiła błąd %s: %s"), RegonServiceName, code, message));
        }
        TRegonEntity entity;
        entity.Regon = RegonField(d, "Regon");
        entity.Nip = RegonField(d, "Nip");
        entity.NipStatus = RegonField(d, "StatusNip");
        entity.Name = RegonField(d, "Nazwa");
        entity.EntityType = RegonField(d, "Typ");
        bool ok = false;
        // A missing or non-numeric value becomes 0, for which StartDateReport has no report when
        // the type is F.
        entity.SilosId = RegonField(d, "SilosID").toInt(&ok);
        if (!ok)
            entity.SilosId = 0;
        entity.EndDate = ParseRegistryDate(RegonField(d, "DataZakonczeniaDzialalnosci"));
        entity.Address.Street = RegonField(d, "Ulica");
        entity.Address.BuildingNo = RegonField(d, "NrNieruchomosci");
        entity.Address.ApartmentNo = RegonField(d, "NrLokalu");
        entity.Address.PostalCode = RegonField(d, "KodPocztowy");
        entity.Address.City = RegonField(d, "Miejscowosc");
        entity.Address.PostOffice = RegonField(d, "MiejscowoscPoczty");
        entity.Address.Commune = RegonField(d, "Gmina");
        entity.Address.County = RegonField(d, "Powiat");
        entity.Address.Voivodeship = RegonField(d, "Wojewodztwo");
        // A record needs at least one of the two to count as an entity; this catches a reply whose
        // field names are not the expected ones, which would otherwise yield blank entities.
        if (entity.Regon.isEmpty() && entity.Name.isEmpty())
            RaiseRegonInvalid(QStringLiteral("podmiot bez numeru REGON i nazwy."));
        entities.append(entity);
    }
    return entities;
}

// Chooses the report to ask for, or an empty text when there is none, which GetStartDate takes as
// "no date". The silo matters only for type F: "P" gives the same report with any silo, while " f
// " with 3 gives the "Pozostala" one.
QString TRegonClient::StartDateReport(const QString& AEntityType, int ASilosId)
{
    const QString type = AEntityType.trimmed().toUpper();
    if (type == QLatin1String("P"))
        return QStringLiteral("BIR11OsPrawna");
    if (type != QLatin1String("F"))
        return {};
    switch (ASilosId) {
    case 1:
        return QStringLiteral("BIR11OsFizycznaDzialalnoscCeidg");
    case 2:
        return QStringLiteral("BIR11OsFizycznaDzialalnoscRolnicza");
    case 3:
        return QStringLiteral("BIR11OsFizycznaDzialalnoscPozostala");
    case 4:
        return QStringLiteral("BIR11OsFizycznaDzialalnoscSkreslonaDo20141108");
    default:
        return {};
    }
}

// Returns 0 when the report has code 4 or no matching start-date element; other error codes raise.
// The report is read twice: as XML for the values, and by pattern for the name of the date
// element, whose prefix differs between reports.
TDateTime TRegonClient::ParseStartDate(const QString& AXml)
{
    if (AXml.trimmed().isEmpty())
        throw ERegistryServiceError(QStringLiteral(
            "Usługa REGON (GUS BIR) nie zwróciła raportu - sesja wygasła lub klucz użytkownika jest nieprawidłowy."));
    const QList<TRegonRecord> records = RegonLeafRecords(AXml, {});
    // first() is valid even for a document without fields, because an empty record name makes
    // RegonLeafRecords add its one record before reading.
    const TRegonRecord& all = records.first();
    const QString code = RegonField(all, "ErrorCode");
    if (!code.isEmpty()) {
        if (code == QLatin1String("4"))
            return 0;
        throw ERegistryServiceError(Format(QStringLiteral("Usługa %s zgłosiła błąd %s: %s"), RegonServiceName, code,
                                           RegonField(all, "ErrorMessagePl")));
    }
    // The element's prefix names the report ("praw_", "fiz_"); its first occurrence in the report counts.
    static const QRegularExpression startElement(QStringLiteral("<(\\w+_dataRozpoczeciaDzialalnosci)\\s*>"));
    // The hash has no order, so the raw text is searched to learn which name comes first. Only a
    // plain opening tag matches: a self-closed element or one with attributes is passed over.
    const QRegularExpressionMatch m = startElement.match(AXml);
    if (!m.hasMatch())
        return 0;
    return ParseRegistryDate(all.value(m.captured(1)).trimmed());
}

// Posts one operation and returns the text of its result element, which may be empty; the meaning
// of an empty text is left to the caller. A status other than 200 always ends in an exception.
QString TRegonClient::CallOperation(const QString& AOperation, const QString& ABody, const QString& ASessionId) const
{
    TRegistryHeaders headers;
    // The session travels as an HTTP header, not in the envelope. Login passes an empty id, so no
    // header is sent with it.
    if (!ASessionId.isEmpty())
        headers.append({QStringLiteral("sid"), ASessionId});
    const TRegistryHttpResponse response =
        RegistryHttpPost(RegonServiceName, FServiceUrl, BuildEnvelope(FServiceUrl, AOperation, ABody),
                         QStringLiteral("application/soap+xml; charset=utf-8"), QString(), headers, FConnectionTimeout,
                         FResponseTimeout);
    if (response.StatusCode == 200) {
        bool found = false;
        // The element is named after the operation, e.g. "ZalogujResult" for "Zaloguj". Its
        // absence is an error of its own, distinct from an empty result.
        const QString result = ElementText(ExtractEnvelope(response.Content), AOperation + QStringLiteral("Result"), &found);
        if (!found)
            throw ERegistryServiceError(Format(QStringLiteral("Nieprawidłowa odpowiedź usługi %s: brak wyniku operacji %s."),
                                               RegonServiceName, AOperation));
        return result;
    }
    QString details;
    // A fault may explain itself in its "Text" element, which is added after the status. The test
    // for "Envelope" avoids an attempt on bodies such as a proxy's HTML page.
    if (response.Content.contains(QLatin1String("Envelope"))) {
        try {
            details = ElementText(ExtractEnvelope(response.Content), QStringLiteral("Text")).trimmed();
        } catch (const EOnlineRegistryError&) {
            // A fault that cannot be read still has its status: that is the message.
        }
    }
    throw ERegistryServiceError(Format(QStringLiteral("Usługa %s zwróciła błąd %d (%s)%s"), RegonServiceName,
                                       response.StatusCode, response.StatusText,
                                       details.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + details));
}

// Costs three requests for each operation: login, the call itself, logout. Callers pass a body
// with its values already escaped.
QString TRegonClient::CallInSession(const QString& AOperation, const QString& ABody) const
{
    if (FUserKey.isEmpty())
        throw ERegistryServiceError(QStringLiteral("Nie podano klucza użytkownika usługi REGON (GUS BIR) - klucz wydaje GUS."));
    const QString sessionId =
        CallOperation(QStringLiteral("Zaloguj"),
                      QStringLiteral("<ns:Zaloguj><ns:pKluczUzytkownika>") + XmlEncodeText(FUserKey)
                          + QStringLiteral("</ns:pKluczUzytkownika></ns:Zaloguj>"),
                      QString())
            .trimmed();
    // A refused key shows as a successful reply with an empty session id, so the status alone does
    // not reveal it.
    if (sessionId.isEmpty())
        throw ERegistryServiceError(
            QStringLiteral("Usługa REGON (GUS BIR) odrzuciła klucz użytkownika - sprawdź klucz wydany przez GUS."));
    // Swallows its own exceptions because it also runs while the operation's exception is being
    // handled; one escaping from here would replace the original error, or discard a result
    // already received.
    const auto logout = [&] {
        try {
            CallOperation(QStringLiteral("Wyloguj"),
                          QStringLiteral("<ns:Wyloguj><ns:pIdentyfikatorSesji>") + XmlEncodeText(sessionId)
                              + QStringLiteral("</ns:pIdentyfikatorSesji></ns:Wyloguj>"),
                          sessionId);
        } catch (const Exception&) {
            // The session ends by itself on the server; a failed logout never hides the operation's outcome.
        }
    };
    QString result;
    try {
        result = CallOperation(AOperation, ABody, sessionId);
    } catch (...) {
        // Logs out first, then rethrows the operation's own exception unchanged.
        logout();
        throw;
    }
    logout();
    return result;
}

// AParameters is markup, not text: the callers escape the numbers and wrap them in the "dat"
// element that selects the kind of search.
TRegonEntities TRegonClient::SearchEntities(const QString& AParameters) const
{
    return ParseSearchResult(CallInSession(QStringLiteral("DaneSzukajPodmioty"),
                                           QStringLiteral("<ns:DaneSzukajPodmioty><ns:pParametryWyszukiwania>") + AParameters
                                               + QStringLiteral("</ns:pParametryWyszukiwania></ns:DaneSzukajPodmioty>")));
}

TRegonEntities TRegonClient::SearchByNip(const QString& ANip)
{
    return SearchEntities(QStringLiteral("<dat:Nip>") + XmlEncodeText(NormalizeRegistryNip(ANip)) + QStringLiteral("</dat:Nip>"));
}

// An empty list returns at once without opening a session, and one above the limit is refused
// before any request. The result holds the entities found, so it can be shorter than ANips and
// must be matched by NIP, not by position.
TRegonEntities TRegonClient::SearchByNips(const QStringList& ANips)
{
    if (ANips.isEmpty())
        return {};
    if (ANips.size() > RegonMaxBatch)
        throw ERegistryServiceError(Format(QStringLiteral("%s: zapytanie zbiorcze obejmuje najwyżej %d numerów NIP."),
                                           RegonServiceName, RegonMaxBatch));
    // The numbers are normalized one by one before joining, as the service gets them as a single
    // comma-separated text.
    QStringList nips;
    for (const QString& nip : ANips)
        nips.append(NormalizeRegistryNip(nip));
    return SearchEntities(QStringLiteral("<dat:Nipy>") + XmlEncodeText(nips.join(u','))
                          + QStringLiteral("</dat:Nipy>"));
}

// Makes no request when no report fits the entity or its REGON is blank. The 0 returned then is
// the same as for a report without a date, while a failed call raises.
TDateTime TRegonClient::GetStartDate(const TRegonEntity& AEntity)
{
    const QString report = StartDateReport(AEntity.EntityType, AEntity.SilosId);
    if (report.isEmpty() || AEntity.Regon.trimmed().isEmpty())
        return 0;
    return ParseStartDate(CallInSession(QStringLiteral("DanePobierzPelnyRaport"),
                                        QStringLiteral("<ns:DanePobierzPelnyRaport><ns:pRegon>")
                                            + XmlEncodeText(AEntity.Regon.trimmed())
                                            + QStringLiteral("</ns:pRegon><ns:pNazwaRaportu>") + report
                                            + QStringLiteral("</ns:pNazwaRaportu></ns:DanePobierzPelnyRaport>")));
}
