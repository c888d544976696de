/*
 * Asks the CEIDG service for business entries over HTTP and turns its JSON replies into
 * TCeidgEntry values. A search normalises the NIP, builds the address and hands it to Get, which
 * adds the bearer token and sorts the reply into a body, "not found" or an exception. The body
 * then passes through CeidgEntries, which finds the entry list, and CeidgEntry, which maps one
 * JSON object. A lookup by NIP keeps the single best entry, while the partner search keeps the
 * whole list. A nested object or list that is missing counts as empty, but a reply of the wrong
 * overall shape raises ERegistryServiceError.
 */
#include "contractors/registries/uCeidgClient.h"

#include "contractors/registries/uRegistryHosts.h"
#include "contractors/registries/uRegistryHttp.h"
#include "contractors/registries/uRegistryJson.h"
#include "platform/rtl/Format.h"

#include <QJsonArray>

namespace {

[[noreturn]] void RaiseCeidgInvalid(const QString& ADetail)
{
    throw ERegistryServiceError(QStringLiteral("Nieprawidłowa odpowiedź usługi CEIDG (Hurtownia Danych CEIDG): ") + ADetail);
}

// A missing member or one of another type gives an empty object, so CeidgEntry can read nested
// fields such as the owner's without first testing that the owner is there.
QJsonObject CeidgObject(const QJsonObject& AObject, const char* AName)
{
    const QJsonValue value = AObject.value(QLatin1String(AName));
    return value.isObject() ? value.toObject() : QJsonObject();
}

// Falls back to an empty array in the same way, so a loop over a missing list runs zero times.
QJsonArray CeidgArray(const QJsonObject& AObject, const char* AName)
{
    const QJsonValue value = AObject.value(QLatin1String(AName));
    return value.isArray() ? value.toArray() : QJsonArray();
}

QString CeidgText(const QJsonObject& AObject, const char* AName)
{
    return RegistryJsonText(AObject, QLatin1String(AName));
}

TDateTime CeidgDate(const QJsonObject& AObject, const char* AName)
{
    return ParseRegistryDate(CeidgText(AObject, AName));
}

bool CeidgFlag(const QJsonObject& AObject, const char* AName)
{
    const QJsonValue value = AObject.value(QLatin1String(AName));
    if (value.isUndefined() || value.isNull())
        return false;
    if (value.isBool())
        return value.toBool();
    // A flag that is not a JSON boolean is judged by its text: "TRUE" and "1" give true, "0" gives
    // false.
    const QString text = RegistryJsonValueText(value);
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

TRegistryAddress CeidgAddress(const QJsonObject& AAddress)
{
    TRegistryAddress address;
    address.Street = CeidgText(AAddress, "ulica");
    address.BuildingNo = CeidgText(AAddress, "budynek");
    address.ApartmentNo = CeidgText(AAddress, "lokal");
    address.PostalCode = CeidgText(AAddress, "kod");
    address.City = CeidgText(AAddress, "miasto");
    address.Commune = CeidgText(AAddress, "gmina");
    address.County = CeidgText(AAddress, "powiat");
    address.Voivodeship = CeidgText(AAddress, "wojewodztwo");
    return address;
}

TCeidgEntry CeidgEntry(const QJsonObject& AEntry)
{
    TCeidgEntry entry;
    // Set before any field is read: it means that the reply held an object for this entry, not
    // that its fields were filled.
    entry.Found = true;
    entry.Id = CeidgText(AEntry, "id");
    entry.Name = CeidgText(AEntry, "nazwa");
    // Kept in upper case whatever the service sends, so code comparing the status has to use
    // upper-case values.
    entry.Status = CeidgText(AEntry, "status").toUpper();
    entry.StartDate = CeidgDate(AEntry, "dataRozpoczecia");
    entry.SuspensionDate = CeidgDate(AEntry, "dataZawieszenia");
    entry.ResumptionDate = CeidgDate(AEntry, "dataWznowienia");
    entry.EndDate = CeidgDate(AEntry, "dataZakonczenia");
    entry.RemovalDate = CeidgDate(AEntry, "dataWykreslenia");
    const QJsonObject owner = CeidgObject(AEntry, "wlasciciel");
    entry.FirstName = CeidgText(owner, "imie");
    entry.LastName = CeidgText(owner, "nazwisko");
    // The tax numbers come from the owner's object, not from the top level. When they are missing
    // there, SearchByNip puts the requested number into Nip.
    entry.Nip = CeidgText(owner, "nip");
    entry.Regon = CeidgText(owner, "regon");
    entry.NipRevoked = CeidgFlag(owner, "nipUchylony");
    entry.NipInvalidated = CeidgFlag(owner, "nipUniewaznienie");
    entry.Address = CeidgAddress(CeidgObject(AEntry, "adresDzialalnosci"));
    entry.CorrespondenceAddress = CeidgAddress(CeidgObject(AEntry, "adresKorespondencyjny"));
    entry.Phone = CeidgText(AEntry, "telefon");
    entry.Email = CeidgText(AEntry, "email");
    entry.Www = CeidgText(AEntry, "www");
    entry.EDeliveryAddress = CeidgText(AEntry, "adresDoreczenElektronicznych");
    entry.DeathDate = CeidgDate(AEntry, "dataZgonu");
    entry.MainPkd = CeidgText(CeidgObject(AEntry, "pkdGlowny"), "kod");
    // PartnershipNips holds bare numbers, so a partnership without a NIP is left out instead of
    // adding an empty string.
    for (const QJsonValue& v : CeidgArray(AEntry, "spolki")) {
        const QString nip = v.isObject() ? CeidgText(v.toObject(), "nip") : QString();
        if (!nip.isEmpty())
            entry.PartnershipNips.append(nip);
    }
    // Unlike the partnerships above, a bankruptcy or ban counts as soon as it is an object, even
    // when some of its fields are missing.
    for (const QJsonValue& v : CeidgArray(AEntry, "upadlosci")) {
        if (v.isObject())
            entry.Bankruptcies.append({CeidgText(v.toObject(), "rodzajInformacji"), CeidgDate(v.toObject(), "dataOrzeczenia")});
    }
    for (const QJsonValue& v : CeidgArray(AEntry, "zakazy")) {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            entry.Bans.append({CeidgText(o, "typ"), CeidgText(o, "opis"), CeidgText(o, "okres"), CeidgDate(o, "dataUprawomocnienia")});
        }
    }
    return entry;
}

// The entry list of a reply under AMember; an empty list for an empty body or a missing or null member.
QJsonArray CeidgEntries(const QString& AJson, const char* AMember)
{
    if (AJson.trimmed().isEmpty())
        return {};
    QJsonObject root;
    if (!RegistryJsonObject(AJson, root))
        RaiseCeidgInvalid(QStringLiteral("oczekiwano obiektu JSON."));
    // A missing list means no entries, a list of another type is an error: {"firma":null} gives an
    // empty result, {"firma":{}} raises.
    const QJsonValue list = root.value(QLatin1String(AMember));
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        RaiseCeidgInvalid(Format(QStringLiteral("lista wpisów (%s) nie jest tablicą."), QString::fromLatin1(AMember)));
    return list.toArray();
}

} // namespace

// FBaseUrl is const, so the lambda does the trimming, the choice of the default and the slash
// within the initialiser.
TCeidgClient::TCeidgClient(const QString& AToken, const QString& ABaseUrl)
    : FToken(AToken.trimmed()),
      FBaseUrl([&] {
          QString url = ABaseUrl.trimmed().isEmpty() ? RegistryHostAddress(TRegistryHost::rhCeidg) : ABaseUrl.trimmed();
          // BuildUrl and BuildPartnersUrl append "api/..." directly, so without the slash the path
          // would run into the host name.
          if (!url.endsWith(u'/'))
              url += u'/';
          return url;
      }()),
      FConnectionTimeout(RegistryConnectionTimeout),
      FResponseTimeout(RegistryResponseTimeout)
{
    // Tests the trimmed member, so a token of blanks is refused here and not first by the service.
    if (FToken.isEmpty())
        throw ERegistryServiceError(QStringLiteral("Brak tokenu usługi CEIDG (Hurtownia Danych CEIDG)."));
}

// ANip goes into the query as it is, without escaping, so the caller must pass a normalised
// number, as SearchByNip does.
QString TCeidgClient::BuildUrl(const QString& ABaseUrl, const QString& ANip)
{
    return ABaseUrl + QStringLiteral("api/ceidg/v3/firma?nip=") + ANip;
}

// The limit asks for up to CeidgMaxPartners (50) entries in one reply; SearchPartners sends a
// single request and does not page.
QString TCeidgClient::BuildPartnersUrl(const QString& ABaseUrl, const QString& ANipSc)
{
    return ABaseUrl + QStringLiteral("api/ceidg/v3/firmy?nip_sc=") + ANipSc + QStringLiteral("&limit=")
           + QString::number(CeidgMaxPartners);
}

// Gives an empty string for an unknown code, which ErrorMessage takes as the sign to use the
// service's own message. The code is trimmed and compared without regard to case.
QString TCeidgClient::ErrorCodeText(const QString& ACode)
{
    static const std::pair<const char*, const char*> texts[] = {
        {"NIEPOPRAWNY_ZAKRES_DAT", "nieprawidłowy zakres dat"},
        {"NIEPOPRAWNY_NUMER_NIP", "nieprawidłowy numer NIP"},
        {"NIEPOPRAWNY_NUMER_NIP_SC", "nieprawidłowy NIP spółki cywilnej"},
        {"NIEPOPRAWNY_NUMER_STRONY", "nieprawidłowy numer strony wyników"},
        {"NIEPOPRAWNY_ROZMIAR_STRONY", "nieprawidłowy rozmiar strony wyników"},
        {"NIEPOPRAWNY_KOD_POCZTOWY", "nieprawidłowy kod pocztowy"},
        {"NIEPOPRAWNY_NUMER_REGON", "nieprawidłowy numer REGON"},
        {"NIEPOPRAWNY_NUMER_REGON_SC", "nieprawidłowy REGON spółki cywilnej"},
        {"BRAK_PARAMETROW_ZAPYTANIA", "brak parametrów zapytania"},
        {"NIEPOPRAWNA_LISTA_PARAMETROW", "nieprawidłowa lista parametrów zapytania"},
        {"NIEDOZWOLONE_POLE_SORTOWANIA", "niedozwolone pole sortowania"},
        {"NIEPOPRAWNA_ILOSC_IDENTYFIKATOROW", "nieprawidłowa liczba identyfikatorów"},
        {"BRAK_IDENTYFIKATORA", "brak identyfikatora wpisu"},
        {"NIEPOPRAWNY_STATUS", "nieprawidłowy status działalności"},
        {"NIEDOZWOLONE_POLE", "niedozwolone pole zapytania"},
        {"NIECZYTELNY_IDENTYFIKATOR", "nieczytelny identyfikator wpisu"},
    };
    const QString code = ACode.trimmed();
    for (const auto& [name, text] : texts)
        if (code.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(text);
    return {};
}

QString TCeidgClient::ErrorMessage(int AStatusCode, const QString& AStatusText, const QString& ABody)
{
    QJsonObject root;
    RegistryJsonObject(ABody.trimmed(), root); // a body that is no object gives neither code nor message
    const QString code = RegistryJsonText(root, QStringLiteral("code"));
    QString detail = ErrorCodeText(code);
    if (detail.isEmpty())
        detail = RegistryJsonText(root, QStringLiteral("message"));
    // The raw code follows the text, as in "nieprawidłowy numer NIP (NIEPOPRAWNY_NUMER_NIP)". With
    // an unknown code and no message, detail stays empty and the cases below use their own
    // wording.
    if (!detail.isEmpty() && !code.isEmpty())
        detail += QStringLiteral(" (") + code + QStringLiteral(")");
    const QString prefix = CeidgServiceName + QStringLiteral(": ");
    switch (AStatusCode) {
    case 400:
        return prefix + (detail.isEmpty() ? QStringLiteral("nieprawidłowe zapytanie (sprawdź NIP)") : detail) + u'.';
    case 401:
    // Both statuses point the user to the token setting, and whatever detail the service sent is
    // left out.
    case 403:
        return prefix + QStringLiteral("token dostępu jest nieprawidłowy lub wygasł - sprawdź token CEIDG w parametrach programu.");
    case 429:
        return prefix + QStringLiteral("przekroczono limit zapytań (1000 na godzinę) - spróbuj ponownie później.");
    case 503:
        return prefix + QStringLiteral("usługa jest chwilowo niedostępna")
               + (detail.isEmpty() ? QString() : QStringLiteral(" - ") + detail) + QStringLiteral(". Spróbuj ponownie później.");
    default:
        return Format(QStringLiteral("%s: błąd HTTP %d (%s)%s."), CeidgServiceName, AStatusCode, AStatusText,
                      detail.isEmpty() ? QString() : QStringLiteral(" - ") + detail);
    }
}

// Reduces the "firma" list to one entry. Given an inactive entry from 2020, then active ones from
// 2015 and 2018, the result moves from the first to the second, because active beats inactive, and
// on to the third, because it started later. Without any object in the list the default entry is
// returned.
TCeidgEntry TCeidgClient::ParseResponse(const QString& AJson)
{
    TCeidgEntry result;
    for (const QJsonValue& v : CeidgEntries(AJson, "firma")) {
        if (!v.isObject())
            continue;
        const TCeidgEntry candidate = CeidgEntry(v.toObject());
        // An active entry wins over an inactive one, then the later start; on a tie the earlier entry stays.
        if (!result.Found || (candidate.IsActive() && !result.IsActive())
            || (candidate.IsActive() == result.IsActive() && candidate.StartDate > result.StartDate))
            result = candidate;
    }
    return result;
}

// Keeps all entries in the order of the reply, without the ranking used in ParseResponse; elements
// that are not objects are skipped.
TCeidgEntries TCeidgClient::ParsePartners(const QString& AJson)
{
    TCeidgEntries entries;
    for (const QJsonValue& v : CeidgEntries(AJson, "firmy"))
        if (v.isObject())
            entries.append(CeidgEntry(v.toObject()));
    return entries;
}

QString TCeidgClient::Get(const QString& AUrl, bool& ANotFound) const
{
    const TRegistryHttpResponse response =
        RegistryHttpGet(CeidgServiceName, AUrl, QStringLiteral("application/json"),
                        {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + FToken}}, FConnectionTimeout, FResponseTimeout);
    // The two "nothing there" statuses are an ordinary outcome, reported through ANotFound. Any
    // other status except 200 becomes an exception, so a caller that gets a return value needs no
    // status check.
    ANotFound = response.StatusCode == 204 || response.StatusCode == 404;
    if (response.StatusCode == 200 || ANotFound)
        return ANotFound ? QString() : response.Content;
    throw ERegistryServiceError(ErrorMessage(response.StatusCode, response.StatusText, response.Content));
}

TCeidgEntry TCeidgClient::SearchByNip(const QString& ANip)
{
    const QString nip = NormalizeRegistryNip(ANip);
    bool notFound = false;
    const QString body = Get(BuildUrl(FBaseUrl, nip), notFound);
    TCeidgEntry entry = notFound ? TCeidgEntry() : ParseResponse(body);
    // The result carries the requested number even when nothing was found, so callers must look at
    // Found, not at Nip, to learn whether an entry exists.
    if (entry.Nip.isEmpty())
        entry.Nip = nip;
    return entry;
}

TCeidgEntries TCeidgClient::SearchPartners(const QString& ANipSc)
{
    bool notFound = false;
    const QString body = Get(BuildPartnersUrl(FBaseUrl, NormalizeRegistryNip(ANipSc)), notFound);
    return notFound ? TCeidgEntries() : ParsePartners(body);
}
