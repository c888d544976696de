/*
 * Checks and normalizes tax numbers, then passes them to the REGON, VAT white-list, VIES and CEIDG
 * clients and logs the outcome. Single and batch NIP look-ups keep the answer or error of each
 * registry apart, so one that fails doesn't spoil the other. REGON and CEIDG clients need a key or
 * token, taken from the credentials object or a fallback and read when a client is wanted; the
 * other two clients are held from construction. CEIDG and VIES errors are logged and thrown on to
 * the caller.
 */
#include "contractors/registries/uOnlineRegistryService.h"

#include "contractors/registries/uCeidgClient.h"
#include "contractors/registries/uRegonClient.h"
#include "contractors/registries/uVatWhiteListClient.h"
#include "contractors/registries/uViesClient.h"
#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SecretEnvironment.h"

#include <algorithm>

namespace {

// Used by the batch look-up, where a bad number gets an error in its own result instead of
// stopping the whole batch.
const QString OnlineRegistryInvalidNip = QStringLiteral("Nieprawidłowy NIP - bez zapytania do rejestru.");

void RequireRegistries(TNipRegistries ARegistries)
{
    if (ARegistries.IsEmpty())
        throw EOnlineRegistryError(QStringLiteral("Nie wybrano rejestru do sprawdzenia."));
}

} // namespace

QString TEnvironmentOnlineRegistryCredentials::GusUserKey()
{
    // Trimmed so that stray spaces or a line end in the variable don't become part of the key.
    return QString::fromLocal8Bit(SecretEnvironmentValue("QEV_GUS_USER_KEY")).trimmed();
}

QString TEnvironmentOnlineRegistryCredentials::CeidgToken()
{
    return QString::fromLocal8Bit(SecretEnvironmentValue("QEV_CEIDG_TOKEN")).trimmed();
}

TOnlineRegistryService::TOnlineRegistryService(std::shared_ptr<IRegonClient> ARegon,
                                               std::shared_ptr<IVatWhiteListClient> AVatWhiteList,
                                               std::shared_ptr<IViesClient> AVies,
                                               std::shared_ptr<IOnlineRegistryCredentials> ACredentials)
    : FRegon(std::move(ARegon)), FVatWhiteList(std::move(AVatWhiteList)), FVies(std::move(AVies))
{
    // Goes through the setter so that null credentials are replaced here too.
    SetCredentials(std::move(ACredentials));
}

std::shared_ptr<TOnlineRegistryService> TOnlineRegistryService::CreateDefault(std::shared_ptr<IOnlineRegistryCredentials> ACredentials)
{
    // The REGON client is left null on purpose: RegonClient() then builds one from the current
    // key, so a key entered later works without creating the service again.
    return std::make_shared<TOnlineRegistryService>(nullptr, std::make_shared<TVatWhiteListClient>(),
                                                    std::make_shared<TViesClient>(QString(), QStringLiteral("check-vat-number")),
                                                    std::move(ACredentials));
}

// Null is replaced by an object without credentials, which lets GusUserKey and CeidgToken use
// FCredentials without a test.
void TOnlineRegistryService::SetCredentials(std::shared_ptr<IOnlineRegistryCredentials> ACredentials)
{
    FCredentials = ACredentials ? std::move(ACredentials) : std::make_shared<TNoOnlineRegistryCredentials>();
}

TDateTime TOnlineRegistryService::Today() const
{
    return DateOf(Clock ? Clock() : Now());
}

// Drops the time of day, so 45000.75 becomes 45000. Zero or a negative value stands for today.
TDateTime TOnlineRegistryService::QueryDate(TDateTime ADate) const
{
    return ADate > 0 ? DateOf(ADate) : Today();
}

// A client given at construction wins and needs no key. Otherwise a key is required and each call
// makes a new client, through the factory if one is set.
std::shared_ptr<IRegonClient> TOnlineRegistryService::RegonClient() const
{
    if (FRegon)
        return FRegon;
    const QString key = GusUserKey();
    if (key.isEmpty())
        throw ERegistryServiceError(QStringLiteral(
            "Nie podano klucza użytkownika usługi REGON (GUS BIR) - klucz wydaje GUS; administrator wpisuje go w "
            "„Parametrach programu” na stronie „Rejestry”."));
    if (RegonClientFactory)
        return RegonClientFactory(key);
    return std::make_shared<TRegonClient>(key);
}

QString TOnlineRegistryService::GusUserKey() const
{
    // The credentials object has priority; the fallback is asked only when its key is blank after
    // trimming.
    QString key = FCredentials->GusUserKey().trimmed();
    if (key.isEmpty() && GusUserKeyFallback)
        key = GusUserKeyFallback().trimmed();
    return key;
}

QString TOnlineRegistryService::CeidgToken() const
{
    QString token = FCredentials->CeidgToken().trimmed();
    if (token.isEmpty() && CeidgTokenFallback)
        token = CeidgTokenFallback().trimmed();
    return token;
}

// Validates the NIP before looking for the token, so a mistyped number is reported first. Callers
// must search with ANormalized, not with the text they passed in.
std::shared_ptr<ICeidgClient> TOnlineRegistryService::CeidgClient(const QString& ANip, QString& ANormalized) const
{
    ANormalized = NormalizeRegistryNip(ANip);
    if (!IsValidRegistryNip(ANormalized))
        throw EOnlineRegistryError(Format(QStringLiteral("Nieprawidłowy NIP \"%s\" - sprawdź numer przed zapytaniem do CEIDG."),
                                          ANip.trimmed()));
    const QString token = CeidgToken();
    if (token.isEmpty())
        throw ERegistryServiceError(QStringLiteral(
            "Brak tokenu usługi CEIDG (Hurtownia Danych CEIDG) - token hurtowni danych CEIDG, wydawany bezpłatnie na "
            "wniosek, administrator wpisuje w „Parametrach programu” na stronie „Rejestry”."));
    if (CeidgClientFactory)
        return CeidgClientFactory(token);
    return std::make_shared<TCeidgClient>(token);
}

// Asks the chosen registries one after the other about a single NIP. An invalid number or an empty
// choice throws before any query is sent.
TNipLookup TOnlineRegistryService::LookupNip(const QString& ANip, TNipRegistries ARegistries, TDateTime ADate)
{
    RequireRegistries(ARegistries);
    const QString nip = NormalizeRegistryNip(ANip);
    if (!IsValidRegistryNip(nip))
        throw EOnlineRegistryError(
            Format(QStringLiteral("Nieprawidłowy NIP \"%s\" - sprawdź numer przed zapytaniem do rejestru."), ANip.trimmed()));
    TNipLookup lookup;
    lookup.Nip = nip;
    lookup.Registries = ARegistries;
    const TDateTime day = QueryDate(ADate);
    if (ARegistries.Contains(TNipRegistry::nrRegon)) {
        // Each registry has its own try, and the checked flag is set after the search has
        // returned. A failure thus leaves the flag false and the error text filled.
        try {
            lookup.RegonEntities = RegonClient()->SearchByNip(nip);
            lookup.RegonChecked = true;
        } catch (const EOnlineRegistryError& e) {
            lookup.RegonError = e.Message();
        }
    }
    if (ARegistries.Contains(TNipRegistry::nrVat)) {
        try {
            lookup.Vat = FVatWhiteList->SearchByNip(nip, day);
            lookup.VatChecked = true;
        } catch (const EOnlineRegistryError& e) {
            lookup.VatError = e.Message();
        }
    }
    const QString log = Format(QStringLiteral("Dane z rejestrów dla NIP %s: %s"), FormatNipWithDashes(nip), lookup.Summary());
    // Throws only when no registry answered. If REGON fails and the VAT list answers, the lookup
    // is returned with RegonError set and logged as a warning.
    if (!lookup.RegonChecked && !lookup.VatChecked) {
        LogError(log);
        throw ERegistryServiceError(lookup.Summary());
    }
    if (lookup.HasError())
        LogWarning(log);
    else
        LogInfo(log);
    return lookup;
}

// Returns one result for each distinct non-empty NIP, in input order. Failures end up in the
// results: unlike LookupNip, this method doesn't throw when no registry answered.
TNipLookups TOnlineRegistryService::LookupNips(const QStringList& ANips, TNipRegistries ARegistries, TDateTime ADate)
{
    RequireRegistries(ARegistries);
    const TDateTime day = QueryDate(ADate);
    TNipLookups lookups;
    QList<int> toAsk; // positions in lookups, in input order
    for (const QString& text : ANips) {
        const QString nip = NormalizeRegistryNip(text);
        // Compared after normalizing, so the same number written with and without dashes is asked
        // about once.
        if (nip.isEmpty() || IndexOfNipLookup(lookups, nip) >= 0)
            continue;
        TNipLookup lookup;
        lookup.Nip = nip;
        lookup.Registries = ARegistries;
        if (IsValidRegistryNip(nip)) {
            // Positions stay valid because lookups only grows in this loop and keeps its size
            // afterwards.
            toAsk.append(static_cast<int>(lookups.size()));
        } else {
            if (ARegistries.Contains(TNipRegistry::nrRegon))
                lookup.RegonError = OnlineRegistryInvalidNip;
            if (ARegistries.Contains(TNipRegistry::nrVat))
                lookup.VatError = OnlineRegistryInvalidNip;
        }
        lookups.append(lookup);
    }
    // Cuts the valid numbers into requests of at most ASize. With 45 numbers and a size of 20 the
    // slices hold 20, 20 and 5; with no valid number AAsk isn't called.
    const auto slices = [&](int ASize, const std::function<void(const QList<int>&, const QStringList&)>& AAsk) {
        for (qsizetype start = 0; start < toAsk.size(); start += ASize) {
            const QList<int> slice = toAsk.mid(start, ASize);
            QStringList nips;
            for (int i : slice)
                nips.append(lookups[i].Nip);
            AAsk(slice, nips);
        }
    };
    if (ARegistries.Contains(TNipRegistry::nrRegon)) {
        slices(OnlineRegistryRegonBatch, [&](const QList<int>& ASlice, const QStringList& ANipsOfSlice) {
            try {
                const TRegonEntities entities = RegonClient()->SearchByNips(ANipsOfSlice);
                // Set for the whole slice, including numbers without an entity: checked with an
                // empty list means that REGON doesn't know the number.
                for (int i : ASlice)
                    lookups[i].RegonChecked = true;
                for (const TRegonEntity& entity : entities) {
                    // Matched by NIP and not by position, because one number can have several
                    // entities and another none.
                    const int index = IndexOfNipLookup(lookups, entity.Nip);
                    if (index >= 0) // an entity of a NIP nobody asked for is dropped
                        lookups[index].RegonEntities.append(entity);
                }
            } catch (const EOnlineRegistryError& e) {
                for (int i : ASlice)
                    lookups[i].RegonError = e.Message();
            }
        });
    }
    if (ARegistries.Contains(TNipRegistry::nrVat)) {
        slices(OnlineRegistryVatBatch, [&](const QList<int>& ASlice, const QStringList& ANipsOfSlice) {
            try {
                const TVatWhiteListEntries entries = FVatWhiteList->SearchByNips(ANipsOfSlice, day);
                for (int i : ASlice) {
                    const int index = IndexOfVatEntry(entries, lookups[i].Nip);
                    // A number absent from the answer is an error, not a "not found" status, since
                    // the list said nothing about it.
                    if (index < 0) {
                        lookups[i].VatError = QStringLiteral("Wykaz VAT nie zwrócił wyniku dla tego numeru.");
                    } else if (!entries[index].Error.isEmpty()) {
                        lookups[i].VatError = entries[index].Error;
                    } else {
                        lookups[i].Vat = entries[index];
                        lookups[i].VatChecked = true;
                    }
                }
            } catch (const EOnlineRegistryError& e) {
                // The error marks this slice only; the next one is still sent.
                for (int i : ASlice)
                    lookups[i].VatError = e.Message();
            }
        });
    }
    for (const TNipLookup& lookup : lookups) {
        const QString log = Format(QStringLiteral("Dane z rejestrów dla NIP %s (zapytanie zbiorcze): %s"),
                                   FormatNipWithDashes(lookup.Nip), lookup.Summary());
        if (lookup.HasError())
            LogWarning(log);
        else
            LogInfo(log);
    }
    return lookups;
}

// Reports are an optional ability of a REGON client, hence the cast. The result is 0 when the
// client lacks it. The shared pointer keeps the client alive while the plain pointer is in use.
TDateTime TOnlineRegistryService::RegonStartDate(const TRegonEntity& AEntity)
{
    const std::shared_ptr<IRegonClient> client = RegonClient();
    auto* report = dynamic_cast<IRegonReportClient*>(client.get());
    return report ? report->GetStartDate(AEntity) : 0;
}

TCeidgEntry TOnlineRegistryService::LookupCeidg(const QString& ANip)
{
    QString nip;
    // Outside the try below, so an invalid NIP or a missing token is thrown without a log entry;
    // the log is for queries really sent.
    const std::shared_ptr<ICeidgClient> client = CeidgClient(ANip, nip);
    TCeidgEntry entry;
    try {
        entry = client->SearchByNip(nip);
    } catch (const EOnlineRegistryError& e) {
        LogWarning(Format(QStringLiteral("CEIDG dla NIP %s: %s"), FormatNipWithDashes(nip), e.Message()));
        throw;
    }
    // Filled in so that the caller can tell which number the entry belongs to, even when CEIDG
    // found nothing.
    if (entry.Nip.isEmpty())
        entry.Nip = nip;
    if (entry.Found)
        LogInfo(Format(QStringLiteral("CEIDG dla NIP %s: %s, działalność %s, rozpoczęcie %s."), FormatNipWithDashes(nip),
                       entry.Name, entry.StatusText(),
                       entry.StartDate == 0 ? QStringLiteral("-") : FormatDateTime(QStringLiteral("yyyy-mm-dd"), entry.StartDate)));
    else
        LogInfo(Format(QStringLiteral("CEIDG dla NIP %s: brak wpisu."), FormatNipWithDashes(nip)));
    return entry;
}

// Takes the NIP of a civil partnership and returns the entries of its partners. An empty list is a
// normal answer and is logged as 0.
TCeidgEntries TOnlineRegistryService::LookupCeidgPartners(const QString& ANipSc)
{
    QString nip;
    const std::shared_ptr<ICeidgClient> client = CeidgClient(ANipSc, nip);
    TCeidgEntries entries;
    try {
        entries = client->SearchPartners(nip);
    } catch (const EOnlineRegistryError& e) {
        LogWarning(Format(QStringLiteral("CEIDG - wspólnicy spółki cywilnej NIP %s: %s"), FormatNipWithDashes(nip), e.Message()));
        throw;
    }
    LogInfo(Format(QStringLiteral("CEIDG - wspólnicy spółki cywilnej NIP %s: %d."), FormatNipWithDashes(nip),
                   static_cast<int>(entries.size())));
    return entries;
}

// Normalizes and checks the country first, because the form of the number depends on it. A bad
// country, an empty number or an invalid Polish NIP throws before VIES is asked; a bad requester
// doesn't.
TViesResult TOnlineRegistryService::CheckVies(const QString& ACountryCode, const QString& AVatNumber,
                                              const QString& ARequesterCountryCode, const QString& ARequesterNumber)
{
    const QString country = NormalizeViesCountry(ACountryCode);
    if (!IsViesCountry(country))
        throw EOnlineRegistryError(
            Format(QStringLiteral("Kod kraju \"%s\" nie należy do systemu VIES (kraje UE; Grecja = EL, Irlandia Północna = XI)."),
                   ACountryCode.trimmed()));
    const QString number = NormalizeViesNumber(country, AVatNumber);
    if (number.isEmpty())
        throw EOnlineRegistryError(QStringLiteral("Podaj numer VAT do sprawdzenia w VIES."));
    if (country == QLatin1String("PL") && !IsValidRegistryNip(number))
        throw EOnlineRegistryError(
            Format(QStringLiteral("Nieprawidłowy NIP \"%s\" - sprawdź numer przed zapytaniem do VIES."), AVatNumber.trimmed()));
    QString requesterCountry = NormalizeViesCountry(ARequesterCountryCode);
    QString requesterNumber = NormalizeViesNumber(requesterCountry, ARequesterNumber);
    // Both parts are cleared together, so VIES gets a complete requester or none. For example PL
    // with an empty number is dropped; the validity answer still comes, but without a consultation
    // number.
    if (!IsViesCountry(requesterCountry) || requesterNumber.isEmpty()
        || (requesterCountry == QLatin1String("PL") && !IsValidRegistryNip(requesterNumber))) {
        // A requester VIES would refuse: the check runs without one.
        requesterCountry.clear();
        requesterNumber.clear();
    }
    TViesResult result;
    try {
        result = FVies->CheckVat(country, number, requesterCountry, requesterNumber);
    } catch (const EOnlineRegistryError& e) {
        LogWarning(Format(QStringLiteral("VIES %s%s: %s"), country, number, e.Message()));
        throw;
    }
    // Gaps are filled from the query, because FullVatNumber() is used in the log below and in
    // messages to the user.
    if (result.CountryCode.isEmpty())
        result.CountryCode = country;
    if (result.VatNumber.isEmpty())
        result.VatNumber = number;
    LogInfo(Format(QStringLiteral("VIES %s: numer %s%s."), result.FullVatNumber(),
                   result.Valid ? QStringLiteral("ważny") : QStringLiteral("nieważny"),
                   result.RequestIdentifier.isEmpty() ? QString()
                                                      : QStringLiteral(" (numer konsultacji ") + result.RequestIdentifier + u')'));
    return result;
}
