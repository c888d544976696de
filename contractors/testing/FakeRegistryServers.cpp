/*
 * Answers registry clients over loopback HTTP from data a test has put in memory. Each request
 * enters the handler built in the TFakeRegistryServer constructor, which numbers it, applies the
 * delay, offers it to the override and only then calls the virtual Answer of the concrete fake.
 * Answer checks the request in a fixed order, so the first failed check decides the error reply,
 * and then looks up the data. Test threads and server threads share the data and the records of
 * requests under FDataLock, while FLock guards just the override. Derived destructors must call
 * StopServing before their own members go.
 */
#include "contractors/testing/FakeRegistryServers.h"

#include "contractors/uOnlineRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <chrono>
#include <thread>

namespace {

// The target is a relative URL, so path() gives the part before the question mark. It is
// percent-decoded, so a list of NIPs sent with %2C still splits at commas later.
QString FakeRegistryPath(const TLoopbackRequest& ARequest)
{
    return QUrl(TFakeRegistryServer::Target(ARequest)).path();
}

// A missing parameter gives an empty string, which the callers' format and range checks then
// refuse.
QString FakeRegistryQuery(const TLoopbackRequest& ARequest, const QString& AName)
{
    return QUrlQuery(QUrl(TFakeRegistryServer::Target(ARequest))).queryItemValue(AName);
}

// The text of the first element of that local name in a request envelope (the fake's own light reading).
QString FakeRegonElement(const QString& AXml, const QString& AName)
{
    // Any namespace prefix is accepted, and after the name only white space or the closing bracket
    // may follow, so a search for "Nip" does not stop at "<dat:Nipy>". The lazy group ends at the
    // first closing tag, and the dot option lets the text span lines.
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?%1(?:\\s[^>]*)?>(.*?)</(?:\\w+:)?%1>").arg(AName),
                                QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(AXml);
    // A missing element and an empty one look the same to the callers, which is why they test with
    // isEmpty.
    return m.hasMatch() ? XmlDecodeText(m.captured(1)) : QString();
}

// The result is plain XML text. EnvelopeReply escapes it as a whole, so values already encoded in
// FakeRegonDane are escaped twice on the wire and the client has to decode twice.
QString FakeRegonData(const QString& AInner)
{
    return QStringLiteral("\r\n<root>\r\n") + AInner + QStringLiteral("</root>");
}

QString FakeRegonDane(const QMap<QString, QString>& AFields)
{
    QString d = QStringLiteral("  <dane>\r\n");
    // QMap iterates in key order, so the elements come out sorted by name, not in the order the
    // test wrote them. Both arguments go into one arg call, so a "%1" inside a value is left
    // alone.
    for (auto it = AFields.cbegin(); it != AFields.cend(); ++it)
        d += QStringLiteral("    <%1>%2</%1>\r\n").arg(it.key(), XmlEncodeText(it.value()));
    return d + QStringLiteral("  </dane>\r\n");
}

// A search without a hit is reported as an ordinary data record with an error code, inside a
// successful reply, and not as a SOAP fault.
QString FakeRegonNotFound()
{
    return FakeRegonDane({{QStringLiteral("ErrorCode"), QStringLiteral("4")},
                          {QStringLiteral("ErrorMessagePl"), QStringLiteral("Nie znaleziono podmiotu dla podanych kryteriów wyszukiwania.")},
                          {QStringLiteral("ErrorMessageEn"), QStringLiteral("No data found for the specified search criteria.")}});
}

// A constant keeps replies repeatable. The day comes first here, unlike the year-first date that
// the request must carry.
QString FakeWhiteListTime()
{
    return QStringLiteral("17-12-2026 19:05:30");
}

} // namespace

// ---------------------------------------------------------------------------------------------- base

TFakeRegistryServer::TFakeRegistryServer()
    : FServer(std::make_unique<TLoopbackKeepAliveServer>([this](const TLoopbackRequest& ARequest, int) {
          // Numbers start at 1 and count each request that reaches the handler, including those
          // the override answers, so the number passed to Answer can have gaps.
          const int number = ++FNumber;
          const int now = ++FInProgress;
          // Raises the maximum without a lock. With a maximum of 2 and now at 3 the exchange
          // stores 3; if another thread stored 4 first, the exchange fails, seen becomes 4 and the
          // loop ends because 3 is not greater.
          for (int seen = FMaxConcurrent; now > seen && !FMaxConcurrent.compare_exchange_weak(seen, now);) {
          }
          // The wait comes after the request is counted as in progress and before any lock is
          // taken, so delayed requests can overlap and show up in MaxConcurrent.
          if (FDelayMs > 0)
              std::this_thread::sleep_for(std::chrono::milliseconds(FDelayMs.load()));
          TOverride override;
          {
              // The override is copied under the lock and called outside it, so it may block, run
              // for several requests at once or call SetOverride itself. Each request gets its own
              // copy: state a lambda captures by value does not carry over to the next request, so
              // counters have to be captured by reference or pointer.
              std::lock_guard lock(FLock);
              override = FOverride;
          }
          std::optional<QByteArray> reply;
          // When the override replies, Answer is not called, so the request leaves no trace in the
          // fake's own records such as Operations or RequestedNips, and opens no session.
          if (override)
              reply = override(ARequest, number);
          const QByteArray answer = reply ? *reply : Answer(ARequest, number);
          --FInProgress;
          return answer;
      }))
{
}

TFakeRegistryServer::~TFakeRegistryServer() = default;

// FServer is the first member and would otherwise be destroyed last, after the override and the
// lock its handler uses, and after the derived part that implements Answer. Root, Port and the
// other accessors that go through FServer must not be called afterwards.
void TFakeRegistryServer::StopServing()
{
    FServer.reset();
}

// Ends with a slash, so paths are appended without a leading one, as Url does.
QString TFakeRegistryServer::Root() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(FServer->Port());
}

void TFakeRegistryServer::SetOverride(TOverride AOverride)
{
    std::lock_guard lock(FLock);
    FOverride = std::move(AOverride);
}

QByteArray TFakeRegistryServer::JsonReply(int AStatus, const QByteArray& AReason, const QJsonObject& ABody)
{
    return TLoopbackKeepAliveServer::Reply(AStatus, AReason, "application/json; charset=utf-8",
                                           QJsonDocument(ABody).toJson(QJsonDocument::Compact));
}

QByteArray TFakeRegistryServer::TextReply(int AStatus, const QByteArray& AReason, const QByteArray& AContentType,
                                          const QByteArray& ABody)
{
    return TLoopbackKeepAliveServer::Reply(AStatus, AReason, AContentType, ABody);
}

// For "GET /api/x?y=1 HTTP/1.1" the second part is "/api/x?y=1". value(1) gives an empty array
// when the line has no second part, where an index would be out of range.
QString TFakeRegistryServer::Target(const TLoopbackRequest& ARequest)
{
    const QList<QByteArray> parts = ARequest.RequestLine.split(' ');
    return QString::fromUtf8(parts.value(1));
}

// ---------------------------------------------------------------------------------------------- REGON

TFakeRegonServer::TFakeRegonServer() = default;

TFakeRegonServer::~TFakeRegonServer()
{
    StopServing();
}

QString TFakeRegonServer::Url() const
{
    return Root() + QStringLiteral("wsBIR/UslugaBIRzewnPubl.svc");
}

// Entities are appended without a check for duplicates; several with the same NIP are all returned
// by a search for it.
void TFakeRegonServer::AddEntity(const QMap<QString, QString>& AFields)
{
    std::lock_guard lock(FDataLock);
    FEntities.append(AFields);
}

// Also decides whether the full report exists: a REGON with no start date gets the not-found
// record, even if an entity with that REGON was added. A second call replaces the date.
void TFakeRegonServer::SetStartDate(const QString& ARegon, const QString& ADate)
{
    std::lock_guard lock(FDataLock);
    FStartDates.insert(ARegon, ADate);
}

// Returns a copy taken under the lock, since server threads append meanwhile. A request whose
// action is not recognised adds an empty string, so positions still match the requests that
// reached Answer.
QStringList TFakeRegonServer::Operations() const
{
    std::lock_guard lock(FDataLock);
    return FOperations;
}

QList<QStringList> TFakeRegonServer::SearchedNips() const
{
    std::lock_guard lock(FDataLock);
    return FSearches;
}

QStringList TFakeRegonServer::ReportNames() const
{
    std::lock_guard lock(FDataLock);
    return FReports;
}

// The reply has status 200 even when AResult is empty; an empty result element is how a refused
// key and an unknown session are reported.
QByteArray TFakeRegonServer::EnvelopeReply(const QString& AOperation, const QString& AResult)
{
    // As the service sends it: an MTOM package whose one part is the SOAP 1.2 envelope.
    const QByteArray boundary = "uuid:7c1f6a4e-3b52-4a51-9a5e-2f0d8c1b9e11+id=1";
    // For "Zaloguj" the action ends in "ZalogujResponse" and the body holds ZalogujResponse with
    // ZalogujResult inside. All values are filled in by one arg call, so percent signs in the
    // result are not taken for placeholders.
    const QString envelope =
        QStringLiteral("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:a=\"http://www.w3.org/2005/08/addressing\">"
                       "<s:Header><a:Action s:mustUnderstand=\"1\">%1/IUslugaBIRzewnPubl/%2Response</a:Action></s:Header>"
                       "<s:Body><%2Response xmlns=\"%1\"><%2Result>%3</%2Result></%2Response></s:Body></s:Envelope>")
            .arg(Namespace, AOperation, XmlEncodeText(AResult));
    // The part opens with two dashes and the boundary and closes with two more dashes after it;
    // the empty line separates the part's headers from the envelope. The same boundary has to
    // stand in the Content-Type below, in quotes because it contains a colon and an equals sign.
    const QByteArray body = "\r\n--" + boundary + "\r\nContent-ID: <http://tempuri.org/0>\r\nContent-Transfer-Encoding: 8bit\r\n"
                            "Content-Type: application/xop+xml;charset=utf-8;type=\"application/soap+xml\"\r\n\r\n"
                            + envelope.toUtf8() + "\r\n--" + boundary + "--\r\n";
    return TLoopbackKeepAliveServer::Reply(
        200, "OK",
        "multipart/related; type=\"application/xop+xml\"; start=\"<http://tempuri.org/0>\"; boundary=\"" + boundary
            + "\"; start-info=\"application/soap+xml\"",
        body);
}

// Unlike EnvelopeReply, this sends the bare envelope with no MIME parts, so a client has to read
// both forms.
QByteArray TFakeRegonServer::FaultReply(int AStatus, const QByteArray& AReason, const QString& AReasonText)
{
    const QString envelope =
        QStringLiteral("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body><s:Fault>"
                       "<s:Code><s:Value>s:Receiver</s:Value></s:Code><s:Reason><s:Text xml:lang=\"pl-PL\">%1</s:Text>"
                       "</s:Reason></s:Fault></s:Body></s:Envelope>")
            .arg(XmlEncodeText(AReasonText));
    return TLoopbackKeepAliveServer::Reply(AStatus, AReason, "application/soap+xml; charset=utf-8", envelope.toUtf8());
}

QByteArray TFakeRegonServer::Answer(const TLoopbackRequest& ARequest, int)
{
    const QString envelope = QString::fromUtf8(ARequest.Body);
    const QString action = FakeRegonElement(envelope, QStringLiteral("Action"));
    const QString prefix = Namespace + QStringLiteral("/IUslugaBIRzewnPubl/");
    // Only the part after the service's prefix is kept, for example "Zaloguj". Any other action
    // leaves it empty and ends in the fault below.
    const QString operation = action.startsWith(prefix) ? action.mid(prefix.size()) : QString();
    // Held to the end, so requests to this fake are answered one at a time from here on. The mutex
    // is not recursive: calling Operations, AddEntity or another locking method from here would
    // deadlock.
    std::lock_guard lock(FDataLock);
    // Recorded before the checks, so refused requests are listed too.
    FOperations.append(operation);
    if (!ARequest.RequestLine.startsWith("POST ") || !ARequest.Header("Content-Type").startsWith("application/soap+xml"))
        return TextReply(415, "Unsupported Media Type", "text/plain", "SOAP 1.2 expected");
    if (operation.isEmpty())
        return FaultReply(500, "Internal Server Error", QStringLiteral("Nieznana akcja: ") + action);
    if (operation == QLatin1String("Zaloguj")) {
        // A wrong key gives a normal reply with an empty session id, so the client has to test the
        // id and cannot rely on the HTTP status.
        if (FakeRegonElement(envelope, QStringLiteral("pKluczUzytkownika")) != UserKey)
            return EnvelopeReply(operation, QString());
        // Id128 gives 32 hexadecimal digits without dashes, of which the first 20 are used.
        // Earlier sessions stay valid after a new login, until Wyloguj names them.
        const QString sid = QUuid::createUuid().toString(QUuid::Id128).left(20);
        FSessions.append(sid);
        return EnvelopeReply(operation, sid);
    }
    const QString sid = QString::fromUtf8(ARequest.Header("sid"));
    // Taken before the logout branch removes anything, so logging out of a live session answers
    // "true" and repeating it answers "false".
    const bool inSession = FSessions.contains(sid);
    if (operation == QLatin1String("Wyloguj")) {
        FSessions.removeAll(FakeRegonElement(envelope, QStringLiteral("pIdentyfikatorSesji")));
        return EnvelopeReply(operation, inSession ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Has to follow the login and logout branches, which must also answer without a live session.
    // Searches refused here are not added to FSearches.
    if (!inSession)
        return EnvelopeReply(operation, QString()); // the service answers an unknown session with no data
    if (operation == QLatin1String("DaneSzukajPodmioty")) {
        const QString one = FakeRegonElement(envelope, QStringLiteral("Nip"));
        const QString many = FakeRegonElement(envelope, QStringLiteral("Nipy"));
        // A single Nip takes precedence over the list. A list "1111111111,2222222222" gives two
        // searches, and empty items between commas are dropped.
        const QStringList nips = one.isEmpty() ? many.split(u',', Qt::SkipEmptyParts) : QStringList{one};
        FSearches.append(nips);
        QString inner;
        // Records follow the order of the requested NIPs, and each NIP without an entity gets its
        // own not-found record. With one known and one unknown NIP the reply holds a data record
        // and an error record side by side.
        for (const QString& nip : nips) {
            bool found = false;
            for (const auto& entity : FEntities) {
                if (entity.value(QStringLiteral("Nip")) == nip) {
                    inner += FakeRegonDane(entity);
                    found = true;
                }
            }
            if (!found)
                inner += FakeRegonNotFound();
        }
        return EnvelopeReply(operation, FakeRegonData(inner));
    }
    if (operation == QLatin1String("DanePobierzPelnyRaport")) {
        const QString regon = FakeRegonElement(envelope, QStringLiteral("pRegon"));
        const QString report = FakeRegonElement(envelope, QStringLiteral("pNazwaRaportu"));
        FReports.append(report);
        if (!FStartDates.contains(regon))
            return EnvelopeReply(operation, FakeRegonData(FakeRegonNotFound()));
        // The element name depends on the report: BIR11OsPrawna gives
        // "praw_dataRozpoczeciaDzialalnosci", every other report name the same with "fiz_".
        const QString field = (report == QLatin1String("BIR11OsPrawna") ? QStringLiteral("praw_") : QStringLiteral("fiz_"))
                              + QStringLiteral("dataRozpoczeciaDzialalnosci");
        return EnvelopeReply(operation, FakeRegonData(FakeRegonDane({{QStringLiteral("praw_regon9"), regon}, {field, FStartDates.value(regon)}})));
    }
    return FaultReply(500, "Internal Server Error", QStringLiteral("Operacja nieobsługiwana: ") + operation);
}

// ---------------------------------------------------------------------------------------------- white list

TFakeWhiteListServer::TFakeWhiteListServer() = default;

TFakeWhiteListServer::~TFakeWhiteListServer()
{
    StopServing();
}

// The subject is keyed by its own "nip" field, so adding the same NIP again replaces the earlier
// subject.
void TFakeWhiteListServer::AddSubject(const QJsonObject& ASubject)
{
    std::lock_guard lock(FDataLock);
    FSubjects.insert(ASubject.value(QStringLiteral("nip")).toString(), ASubject);
}

// Fields without a value are sent as JSON null, not left out, and no accounts gives an empty
// array, so a client meets the keys in every subject built here.
QJsonObject TFakeWhiteListServer::Subject(const QString& ANip, const QString& AName, const QString& AStatusVat,
                                          const QStringList& AAccounts)
{
    return QJsonObject{{QStringLiteral("name"), AName},
                       {QStringLiteral("nip"), ANip},
                       {QStringLiteral("statusVat"), AStatusVat},
                       {QStringLiteral("regon"), QStringLiteral("123456785")},
                       {QStringLiteral("krs"), QJsonValue::Null},
                       {QStringLiteral("residenceAddress"), QJsonValue::Null},
                       {QStringLiteral("workingAddress"), QStringLiteral("UL. PROSTA 1, 00-001 WARSZAWA")},
                       {QStringLiteral("registrationLegalDate"), QStringLiteral("2015-03-01")},
                       {QStringLiteral("removalDate"), QJsonValue::Null},
                       {QStringLiteral("accountNumbers"), QJsonArray::fromStringList(AAccounts)},
                       {QStringLiteral("hasVirtualAccounts"), false}};
}

QString TFakeWhiteListServer::LastRequestId() const
{
    std::lock_guard lock(FDataLock);
    return FLastRequestId;
}

QList<QStringList> TFakeWhiteListServer::RequestedNips() const
{
    std::lock_guard lock(FDataLock);
    return FRequestedNips;
}

QStringList TFakeWhiteListServer::RequestedDates() const
{
    std::lock_guard lock(FDataLock);
    return FRequestedDates;
}

QByteArray TFakeWhiteListServer::Answer(const TLoopbackRequest& ARequest, int ANumber)
{
    const QString path = FakeRegistryPath(ARequest);
    const QString date = FakeRegistryQuery(ARequest, QStringLiteral("date"));
    static const QRegularExpression nipPattern(QStringLiteral("^\\d{10}$"));
    std::lock_guard lock(FDataLock);
    // The request number is padded to four digits: request 7 gives "Fk0007-8a2c". A test can thus
    // tell which request an id belongs to.
    const QString requestId = QStringLiteral("Fk%1-8a2c").arg(ANumber, 4, 10, QLatin1Char('0'));
    const auto error = [](const QString& ACode, const QString& AMessage) {
        return JsonReply(400, "Bad Request", {{QStringLiteral("code"), ACode}, {QStringLiteral("message"), AMessage}});
    };
    if (!ARequest.RequestLine.startsWith("GET "))
        return TextReply(405, "Method Not Allowed", "text/plain", "");
    // Checks only the shape of the date, not whether the day exists. It runs before the path
    // check, so an unknown path without a date is answered 400 and not 404.
    if (!QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(date).hasMatch())
        return error(QStringLiteral("WL-103"), QStringLiteral("Pole 'data' ma nieprawidłowy format."));
    // The slash after "nips" and "nip" keeps the two paths apart, since one name begins with the
    // other.
    const bool batch = path.startsWith(QLatin1String("/api/search/nips/"));
    if (!batch && !path.startsWith(QLatin1String("/api/search/nip/")))
        return TextReply(404, "Not Found", "text/html", "<html><body>Nie znaleziono</body></html>");
    // The path starts with a slash, so section 0 is empty and "/api/search/nip/123" has "123" as
    // section 4.
    const QStringList nips = path.section(u'/', 4).split(u',', Qt::SkipEmptyParts);
    // Recorded before the NIPs are checked, so requests refused for an empty, too long or invalid
    // list are still listed; those refused above are not.
    FRequestedNips.append(nips);
    FRequestedDates.append(date);
    FLastRequestId = requestId;
    // Must come before the single search, which calls first() on the list.
    if (nips.isEmpty())
        return error(QStringLiteral("WL-112"), QStringLiteral("Pole 'NIP' nie może być puste."));
    if (batch && nips.size() > 30)
        return error(QStringLiteral("WL-130"), QStringLiteral("Przekroczono maksymalną liczbę 30 NIP w zapytaniu."));
    QJsonObject result{{QStringLiteral("requestDateTime"), FakeWhiteListTime()}, {QStringLiteral("requestId"), requestId}};
    // In a single search an invalid NIP fails the whole request with 400, while a valid but
    // unknown one is a success with a null subject.
    if (!batch) {
        if (!nipPattern.match(nips.first()).hasMatch() || !IsValidRegistryNip(nips.first()))
            return error(QStringLiteral("WL-113"), QStringLiteral("Pole 'NIP' ma nieprawidłową wartość."));
        result.insert(QStringLiteral("subject"), FSubjects.contains(nips.first()) ? QJsonValue(FSubjects.value(nips.first()))
                                                                                  : QJsonValue(QJsonValue::Null));
        return JsonReply(200, "OK", {{QStringLiteral("result"), result}});
    }
    QJsonArray entries;
    // In a batch an invalid NIP spoils only its own entry and the reply stays 200. An unknown NIP
    // gets an empty "subjects" array, and entries keep the order of the request.
    for (const QString& nip : nips) {
        QJsonObject entry{{QStringLiteral("identifier"), nip}};
        if (!IsValidRegistryNip(nip))
            entry.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QStringLiteral("WL-113")},
                                                              {QStringLiteral("message"), QStringLiteral("Pole 'NIP' ma nieprawidłową wartość.")}});
        else
            entry.insert(QStringLiteral("subjects"), FSubjects.contains(nip) ? QJsonArray{FSubjects.value(nip)} : QJsonArray());
        entries.append(entry);
    }
    result.insert(QStringLiteral("entries"), entries);
    return JsonReply(200, "OK", {{QStringLiteral("result"), result}});
}

// ---------------------------------------------------------------------------------------------- VIES

TFakeViesServer::TFakeViesServer() = default;

TFakeViesServer::~TFakeViesServer()
{
    StopServing();
}

// Country and number are joined into one key, and Answer must join them the same way to find it.
void TFakeViesServer::AddNumber(const QString& ACountry, const QString& ANumber, const QString& AName, const QString& AAddress)
{
    std::lock_guard lock(FDataLock);
    FNumbers.insert(ACountry + ANumber, {AName, AAddress});
}

QByteArray TFakeViesServer::Answer(const TLoopbackRequest& ARequest, int ANumber)
{
    // fetch_sub returns the value before the subtraction: set to 2, the first two requests see 2
    // and 1 and are refused, the third sees 0 and goes on. Any request that gets here uses one up,
    // whatever its path.
    if (FBusy.fetch_sub(1) > 0)
        return TextReply(429, "Too Many Requests", "text/plain", "Too many requests");
    if (!ARequest.RequestLine.startsWith("POST ") || !FakeRegistryPath(ARequest).endsWith(QLatin1String("/check-vat-number")))
        return TextReply(404, "Not Found", "text/html", "<html><body>Not Found</body></html>");
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(ARequest.Body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return JsonReply(400, "Bad Request",
                         {{QStringLiteral("actionSucceed"), false},
                          {QStringLiteral("errorWrappers"), QJsonArray{QJsonObject{{QStringLiteral("error"), QStringLiteral("INVALID_INPUT")}}}}});
    const QJsonObject request = document.object();
    const QString country = request.value(QStringLiteral("countryCode")).toString();
    const QString number = request.value(QStringLiteral("vatNumber")).toString();
    if (!IsViesCountry(country) || number.isEmpty())
        return JsonReply(400, "Bad Request",
                         {{QStringLiteral("actionSucceed"), false},
                          {QStringLiteral("errorWrappers"), QJsonArray{QJsonObject{{QStringLiteral("error"), QStringLiteral("INVALID_INPUT")}}}}});
    // Only the presence of the key counts, so even an empty requester number brings an identifier,
    // such as "WAPIAAAAZ000007" for request 7.
    const bool withRequester = request.contains(QStringLiteral("requesterNumber"));
    std::lock_guard lock(FDataLock);
    // An unregistered number is not an error: the reply is still 200, with "valid" false and
    // dashes for name and address.
    const bool valid = FNumbers.contains(country + number);
    return JsonReply(200, "OK",
                     {{QStringLiteral("countryCode"), country},
                      {QStringLiteral("vatNumber"), number},
                      {QStringLiteral("requestDate"), QStringLiteral("2026-12-17T18:05:30.123Z")},
                      {QStringLiteral("valid"), valid},
                      {QStringLiteral("requestIdentifier"),
                       withRequester ? QStringLiteral("WAPIAAAAZ%1").arg(ANumber, 6, 10, QLatin1Char('0')) : QString()},
                      {QStringLiteral("name"), valid ? FNumbers.value(country + number).first : QStringLiteral("---")},
                      {QStringLiteral("address"), valid ? FNumbers.value(country + number).second : QStringLiteral("---")},
                      {QStringLiteral("traderName"), QStringLiteral("---")},
                      {QStringLiteral("userError"), valid ? QStringLiteral("VALID") : QStringLiteral("INVALID")}});
}

// ---------------------------------------------------------------------------------------------- CEIDG

TFakeCeidgServer::TFakeCeidgServer() = default;

TFakeCeidgServer::~TFakeCeidgServer()
{
    StopServing();
}

// To list one owner under two partnerships the entry is added twice; a search by the owner's NIP
// then returns it twice.
void TFakeCeidgServer::AddEntry(const QJsonObject& AEntry, const QString& APartnershipNip)
{
    std::lock_guard lock(FDataLock);
    FEntries.append({AEntry, APartnershipNip});
}

QByteArray TFakeCeidgServer::Answer(const TLoopbackRequest& ARequest, int)
{
    // Checked before the path and the parameters, so a wrong token gives 401 for any request.
    if (ARequest.Header("Authorization") != "Bearer " + Token.toUtf8())
        return TextReply(401, "Unauthorized", "", "");
    const QString path = FakeRegistryPath(ARequest);
    const bool one = path.endsWith(QLatin1String("/api/ceidg/v3/firma"));
    const bool partners = path.endsWith(QLatin1String("/api/ceidg/v3/firmy"));
    if (!one && !partners)
        return TextReply(404, "Not Found", "text/html", "<html><body>Not Found</body></html>");
    const QString nip = FakeRegistryQuery(ARequest, one ? QStringLiteral("nip") : QStringLiteral("nip_sc"));
    if (!IsValidRegistryNip(nip))
        return JsonReply(400, "Bad Request",
                         {{QStringLiteral("code"), one ? QStringLiteral("NIEPOPRAWNY_NUMER_NIP") : QStringLiteral("NIEPOPRAWNY_NUMER_NIP_SC")},
                          {QStringLiteral("message"), QStringLiteral("Niepoprawny numer NIP")}});
    // toInt gives 0 for a missing or non-numeric limit, which the range check then refuses; 1 and
    // 50 are both accepted. The search for one firm has no limit.
    const int limit = partners ? FakeRegistryQuery(ARequest, QStringLiteral("limit")).toInt() : 0;
    if (partners && (limit < 1 || limit > 50))
        return JsonReply(400, "Bad Request", {{QStringLiteral("code"), QStringLiteral("NIEPOPRAWNY_ROZMIAR_STRONY")}});
    std::lock_guard lock(FDataLock);
    QJsonArray found;
    // Entries are taken in the order they were added. With limit 2 and three partners the first
    // two are returned, and nothing in the reply says that more exist.
    for (const auto& [entry, partnership] : FEntries) {
        const QString ownerNip = entry.value(QStringLiteral("wlasciciel")).toObject().value(QStringLiteral("nip")).toString();
        if ((one && ownerNip == nip) || (partners && partnership == nip && found.size() < limit))
            found.append(entry);
    }
    // No match is a 204 without a body, not an empty list, so the client must check the status
    // before parsing JSON.
    if (found.isEmpty())
        return TextReply(204, "No Content", "", "");
    // The value is an array under either key, even when "firma" holds a single entry.
    return JsonReply(200, "OK", {{one ? QStringLiteral("firma") : QStringLiteral("firmy"), found},
                                 {QStringLiteral("properties"), QJsonObject{{QStringLiteral("dc:title"), QStringLiteral("Wynik wyszukiwania")}}}});
}
