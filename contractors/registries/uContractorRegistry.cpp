/*
 * Runs registry look-ups for one contractor and writes the answers into its record, a Polish
 * message and a status kind. The card handlers lead to LookupContractor or CheckContractorVies,
 * which send service calls through RunQuery and pass the answers to the static Apply functions.
 * For VAT, a usable local store is consulted first and the on-line list is asked about what it
 * left open. Within a look-up the kind is raised step by step, so an early warning outlives later
 * good news. The VAT and VIES handlers copy the record beforehand, because RecordAndShare needs
 * both states to find what is new.
 */
#include "contractors/registries/uContractorRegistry.h"

#include "contractors/register/uContractorCheckHistory.h"
#include "contractors/register/uContractorRepository.h"
#include "contractors/register/uContractorShare.h"
#include "contractors/registries/uOnlineRegistryService.h"
#include "contractors/whitelist/uWhiteListService.h"
#include "db/uAppDateText.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Format.h"

#include <optional>

namespace {

QString RegistryNipLabel(const TContractor& AContractor) { return QStringLiteral("NIP ") + FormatNipDashed(AContractor.TaxId); }

// Derives the short name from Name, so callers run it after Name has been set. A short name that
// is already there is kept; otherwise the first 100 characters of Name are taken.
void FillRegistryShortName(TContractor& AContractor)
{
    if (AContractor.ShortName.trimmed().isEmpty())
        AContractor.ShortName = AContractor.Name.left(100);
}

// Exception is tried first because its text comes from Message(); other standard exceptions fall
// back to what(), read as UTF-8.
QString RegistryErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Compares the numeric values of the enum, so the order in which TStatusKind declares its members
// acts as the severity scale. Reordering them would change which outcome wins.
void RaiseKind(TStatusKind& AKind, TStatusKind ATo)
{
    if (static_cast<int>(ATo) > static_cast<int>(AKind))
        AKind = ATo;
}

// Brings its own leading space and brackets, so callers can append it without testing for an empty
// id.
QString RequestIdText(const QString& ARequestId)
{
    return ARequestId.isEmpty() ? QString() : QStringLiteral(" (identyfikator zapytania ") + ARequestId + u')';
}

// The time given by the registry wins over the local one; a value of zero or less counts as not
// given.
TDateTime EntryTime(const TVatWhiteListEntry& AEntry, TDateTime AFallback)
{
    return AEntry.RequestDateTime > 0 ? AEntry.RequestDateTime : AFallback;
}

// Status counts only for a found entry. Messages and warnings go through here so that an entry
// that was not found is reported as such whatever its Status holds.
TVatListStatus EntryStatus(const TVatWhiteListEntry& AEntry)
{
    return AEntry.Found ? AEntry.Status : TVatListStatus::vlsNotFound;
}

} // namespace

TContractorRegistry::TContractorRegistry(TOnlineRegistryService* AService) : FService(AService)
{
    // Rejected here because the look-ups use FService without testing it again.
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Rejestr kontrahentów wymaga usługi rejestrów."));
}

TDateTime TContractorRegistry::CurrentTime() const { return Clock ? Clock() : Now(); }

// Applying answers

void TContractorRegistry::ApplyRegon(TContractor& AContractor, const TRegonEntity& AEntity)
{
    AContractor.Name = CollapseWhitespace(AEntity.Name);
    FillRegistryShortName(AContractor);
    AContractor.Address.CountryCode = QStringLiteral("PL");
    AContractor.Address.Line1 = AEntity.Address.StreetLine();
    AContractor.Address.Line2 = AEntity.Address.CityLine();
    // An answer without a REGON number must not wipe the number already in the record.
    if (!AEntity.Regon.trimmed().isEmpty())
        AContractor.Regon = AEntity.Regon.trimmed();
    AContractor.Source = TContractorSource::csRegistry;
}

// Completes blank fields and leaves entered data alone. The result is true when the REGON number,
// the name or the address was filled; a short name filled on its own does not count as a change.
bool TContractorRegistry::FillFromRegon(TContractor& AContractor, const TRegonEntity& AEntity)
{
    bool changed = false;
    if (!AEntity.Regon.trimmed().isEmpty() && AContractor.Regon.trimmed().isEmpty()) {
        AContractor.Regon = AEntity.Regon.trimmed();
        changed = true;
    }
    if (AContractor.Name.trimmed().isEmpty() && !AEntity.Name.trimmed().isEmpty()) {
        AContractor.Name = CollapseWhitespace(AEntity.Name);
        changed = true;
    }
    // Runs also when the name was there before, so an old record without a short name gets one.
    if (!AContractor.Name.trimmed().isEmpty())
        FillRegistryShortName(AContractor);
    // The address is taken as a whole or not at all, which avoids mixing an entered street with a
    // city from the registry.
    if (AContractor.Address.IsEmpty() && !AEntity.Address.IsEmpty()) {
        AContractor.Address.CountryCode = QStringLiteral("PL");
        AContractor.Address.Line1 = AEntity.Address.StreetLine();
        AContractor.Address.Line2 = AEntity.Address.CityLine();
        changed = true;
    }
    return changed;
}

// Writes the VAT status with its date and request id, and leaves the bank accounts untouched. That
// makes it usable after the local store has already judged the accounts.
void TContractorRegistry::ApplyWhiteListStatus(TContractor& AContractor, const TVatWhiteListEntry& AEntry, TDateTime ACheckedAt)
{
    switch (AEntry.Status) {
    case TVatListStatus::vlsActive: AContractor.VatStatus = TVatStatus::vsActive; break;
    case TVatListStatus::vlsExempt: AContractor.VatStatus = TVatStatus::vsExempt; break;
    default: AContractor.VatStatus = TVatStatus::vsNotRegistered; break;
    }
    // Overrides the switch above: Status of an entry that was not found carries no meaning.
    if (!AEntry.Found)
        AContractor.VatStatus = TVatStatus::vsNotRegistered;
    AContractor.VatStatusDate = ACheckedAt;
    AContractor.VatRequestId = AEntry.RequestId;
    // A negative answer still leaves its status, date and request id as evidence, but has no name
    // or address to offer.
    if (!AEntry.Found)
        return;
    if (AContractor.Name.trimmed().isEmpty())
        AContractor.Name = CollapseWhitespace(AEntry.Name);
    FillRegistryShortName(AContractor);
    const QString address = AEntry.DisplayAddress();
    if (AContractor.Address.IsEmpty() && !address.isEmpty()) {
        SplitAddress(address, AContractor.Address.Line1, AContractor.Address.Line2);
        AContractor.Address.CountryCode = QStringLiteral("PL");
    }
}

// Marks each domestic account as listed or not and then sets the VAT status. Foreign accounts are
// skipped and keep their former marks. When the entry was not found, all domestic accounts become
// not listed.
void TContractorRegistry::ApplyWhiteList(TContractor& AContractor, const TVatWhiteListEntry& AEntry, TDateTime ACheckedAt)
{
    for (TContractorBankAccount& a : AContractor.BankAccounts) {
        if (!a.IsDomestic())
            continue;
        a.WhiteListStatus = AEntry.Found && AEntry.HasAccount(a.AccountNumber) ? TWhiteListStatus::wlListed
                                                                                : TWhiteListStatus::wlNotListed;
        a.WhiteListDate = ACheckedAt;
        a.WhiteListRequestId = AEntry.RequestId;
    }
    ApplyWhiteListStatus(AContractor, AEntry, ACheckedAt);
}

// For contractors identified by an EU VAT number, where VIES decides VatStatus itself. An invalid
// number changes the status, date and request id and leaves the name and address alone.
void TContractorRegistry::ApplyVies(TContractor& AContractor, const TViesResult& AResult, TDateTime ACheckedAt)
{
    AContractor.VatStatus = AResult.Valid ? TVatStatus::vsActive : TVatStatus::vsNotRegistered;
    AContractor.VatStatusDate = ACheckedAt;
    AContractor.VatRequestId = AResult.RequestIdentifier;
    if (!AResult.Valid)
        return;
    if (AContractor.Name.trimmed().isEmpty() && !AResult.Name.trimmed().isEmpty())
        AContractor.Name = CollapseWhitespace(AResult.Name);
    FillRegistryShortName(AContractor);
    if (AContractor.Address.IsEmpty() && !AResult.Address.trimmed().isEmpty()) {
        // The first line becomes Line1 and the others are joined into Line2. For example "Street
        // 1\r\n1000\r\nCity" gives "Street 1" and "1000, City"; a single line leaves Line2 empty.
        const QStringList lines = AResult.Address.split(QStringLiteral("\r\n"));
        AContractor.Address.CountryCode = AddressCountry(AResult.CountryCode);
        AContractor.Address.Line1 = CollapseWhitespace(lines.first());
        QStringList rest;
        for (qsizetype i = 1; i < lines.size(); ++i)
            rest << lines[i].trimmed();
        AContractor.Address.Line2 = CollapseWhitespace(rest.join(QStringLiteral(", ")));
    }
}

// For a NIP the white list decides VatStatus, so the VIES answer goes to separate fields and
// cannot overwrite it. Other kinds of tax id are ignored.
void TContractorRegistry::ApplyNipVies(TContractor& AContractor, const TViesResult& AResult, TDateTime ACheckedAt)
{
    if (AContractor.TaxIdType != TTaxIdType::tiNip)
        return;
    AContractor.ViesActive = AResult.Valid;
    AContractor.ViesDate = ACheckedAt;
}

// VIES uses EL for Greece and XI for Northern Ireland, while an address takes the ISO country
// codes GR and GB. Other codes pass through trimmed and in upper case, so " de " gives "DE".
QString TContractorRegistry::AddressCountry(const QString& AViesCountry)
{
    const QString code = AViesCountry.trimmed().toUpper();
    if (code == QLatin1String("EL"))
        return QStringLiteral("GR");
    if (code == QLatin1String("XI"))
        return QStringLiteral("GB");
    return code;
}

// Cuts at the first comma, so "A 1, B, C" gives "A 1" and "B, C". Without a comma the whole text
// goes to the first line and the second is cleared, so no old value stays behind.
void TContractorRegistry::SplitAddress(const QString& AText, QString& ALine1, QString& ALine2)
{
    const QString text = CollapseWhitespace(AText);
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0) {
        ALine1 = text;
        ALine2.clear();
        return;
    }
    ALine1 = text.left(comma).trimmed();
    ALine2 = text.mid(comma + 1).trimmed();
}

// Applies an answer fetched earlier and returns short fragments joined by commas, or an empty text
// when there is nothing to tell. REGON data only fills gaps here, unlike in LookupContractor,
// which overwrites. AUsedFile says that the local store has judged the accounts, AFileStatusKnown
// that it has also settled the VAT status.
QString TContractorRegistry::ApplyLookup(TContractor& AContractor, const TNipLookup& ALookup, bool AUsedFile, bool AFileStatusKnown,
                                         TDateTime ACheckedAt)
{
    QStringList parts;
    // The order matters: an entity wins, then an error, and "not in REGON" is reported only when
    // the registry was really asked. A registry that was not asked adds nothing.
    if (ALookup.HasRegonEntity()) {
        const TRegonEntity entity = ALookup.MainRegonEntity();
        parts << (FillFromRegon(AContractor, entity) ? QStringLiteral("uzupełniono dane z REGON") : QStringLiteral("dane w REGON zgodne"));
        if (!entity.IsActive())
            parts << Format(QStringLiteral("podmiot zakończył działalność %s"), DateToText(entity.EndDate));
    } else if (!ALookup.RegonError.isEmpty()) {
        parts << QStringLiteral("REGON: ") + ALookup.RegonError;
    } else if (ALookup.RegonChecked) {
        parts << QStringLiteral("brak podmiotu w REGON");
    }
    if (!AFileStatusKnown) {
        if (ALookup.VatChecked) {
            const TDateTime at = EntryTime(ALookup.Vat, ACheckedAt);
            // After a file check the account marks come from the file, so only the status is taken
            // from the on-line entry.
            if (AUsedFile)
                ApplyWhiteListStatus(AContractor, ALookup.Vat, at);
            else
                ApplyWhiteList(AContractor, ALookup.Vat, at);
            parts << VatListStatusText(EntryStatus(ALookup.Vat));
        } else if (!ALookup.VatError.isEmpty()) {
            parts << QStringLiteral("Wykaz VAT: ") + ALookup.VatError;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// Stored where an on-line answer would leave its request id, so the result can be traced to the
// file's date and the number of the check.
QString TContractorRegistry::WhiteListEvidence(const TWhiteListCheck& ACheck)
{
    return Format(QStringLiteral("Plik płaski %s nr %d"), FormatDateTime(QStringLiteral("yyyy-mm-dd"), ACheck.FileDate), ACheck.Id);
}

// Builds one sentence from all the risks, separated by semicolons. CeidgNote treats an empty
// result as "no risk", so no text may be returned for an entry without warnings.
QString TContractorRegistry::CeidgRiskText(const TCeidgEntry& AEntry)
{
    if (!AEntry.HasWarnings())
        return QString();
    QStringList risks;
    if (AEntry.NipRevoked)
        risks << QStringLiteral("NIP uchylony");
    if (AEntry.NipInvalidated)
        risks << QStringLiteral("NIP unieważniony");
    if (AEntry.DeathDate != 0)
        risks << QStringLiteral("zgon przedsiębiorcy ") + DateToText(AEntry.DeathDate);
    for (const TCeidgBankruptcy& b : AEntry.Bankruptcies)
        risks << (b.Kind.isEmpty() ? QStringLiteral("upadłość / restrukturyzacja") : b.Kind)
                     + (b.Date != 0 ? QStringLiteral(" (orzeczenie ") + DateToText(b.Date) + u')' : QString());
    // Missing details drop out of the text. A ban with no kind, the period "2 lata" and no final
    // date reads "zakaz na okres 2 lata".
    for (const TCeidgBan& b : AEntry.Bans)
        risks << (b.Kind.isEmpty() ? QStringLiteral("zakaz") : b.Kind)
                     + (b.Period.isEmpty() ? QString() : QStringLiteral(" na okres ") + b.Period)
                     + (b.FinalDate != 0 ? QStringLiteral(" (prawomocny ") + DateToText(b.FinalDate) + u')' : QString());
    return QStringLiteral("CEIDG - uwaga: ") + risks.join(QStringLiteral("; ")) + QStringLiteral(". Sprawdź kontrahenta przed transakcją.");
}

// The local white-list store

bool TContractorRegistry::HasWhiteListFile() const { return WhiteList && WhiteList->HasData(WhiteList->Today()); }

// Checks each domestic account together with the NIP in the local store and derives the VAT status
// from a hit. WhiteList is used without a test, so HasWhiteListFile must have returned true first.
// AKind is raised but not initialised here; the caller has to set it.
void TContractorRegistry::CheckWhiteListFile(TContractor& AContractor, QString& AMessage, TStatusKind& AKind, bool& AStatusKnown)
{
    // Read once, so that the checks and the date in the message stay the same even if midnight
    // passes meanwhile.
    const TDateTime day = WhiteList->Today();
    int counted = 0;
    int listed = 0;
    int virtualListed = 0;
    std::optional<TWhiteListCheck> evidence;
    QString errors;
    // Declared at method level so that it lives through all the Check calls, including the one
    // without an account further down.
    TWhiteListCheckBatch batch(WhiteList);
    for (TContractorBankAccount& a : AContractor.BankAccounts) {
        if (!a.IsDomestic())
            continue;
        ++counted;
        // Each account has its own try: a failed check leaves that account's old marks in place
        // and the remaining ones are still checked. The errors are collected, each with a leading
        // space, for the end of the message.
        try {
            const TWhiteListCheck c = WhiteList->Check(AContractor.TaxId, a.AccountNumber, day, QString());
            a.WhiteListStatus = c.IsOnList() ? TWhiteListStatus::wlListed : TWhiteListStatus::wlNotListed;
            a.WhiteListDate = c.CheckedAt;
            a.WhiteListRequestId = WhiteListEvidence(c);
            if (c.IsOnList()) {
                ++listed;
                if (c.HasMask())
                    ++virtualListed;
                // The first listed account becomes the evidence for the VAT status; later hits
                // only add to the counts.
                if (!evidence)
                    evidence = c;
            }
        } catch (const EWhiteListError& e) {
            errors += u' ' + e.Message();
        }
    }
    // No account matched, so the NIP is asked alone, with an empty account number. This can still
    // establish the VAT status when the contractor's accounts are missing or different.
    if (listed == 0) {
        try {
            const TWhiteListCheck c = WhiteList->Check(AContractor.TaxId, QString(), day, QString());
            if (c.IsOnList())
                evidence = c;
        } catch (const EWhiteListError& e) {
            errors += u' ' + e.Message();
        }
    }
    // Only a hit settles the status. Without one VatStatus is left as it was, and LookupContractor
    // goes on to ask the on-line list.
    AStatusKnown = evidence.has_value();
    const QString dayText = FormatDateTime(QStringLiteral("yyyy-mm-dd"), day);
    if (evidence) {
        AContractor.VatStatus = evidence->Outcome == TWhiteListResult::wlrExempt ? TVatStatus::vsExempt : TVatStatus::vsActive;
        AContractor.VatStatusDate = evidence->CheckedAt;
        AContractor.VatRequestId = WhiteListEvidence(*evidence);
        AMessage = Format(QStringLiteral("%s: %s (biała lista - plik płaski MF z dnia %s)."), RegistryNipLabel(AContractor),
                          WhiteListResultText(evidence->Outcome), dayText);
        if (evidence->Outcome != TWhiteListResult::wlrActive)
            RaiseKind(AKind, TStatusKind::skWarning);
    } else {
        AMessage = Format(QStringLiteral("%s: brak na białej liście z pliku płaskiego MF z dnia %s"), RegistryNipLabel(AContractor), dayText)
                   + (counted == 0 ? QStringLiteral(" - podatnik bez rachunków nie występuje na wykazie (podaj rachunek kontrahenta).")
                                   : QStringLiteral(" - żaden z rachunków nie jest na wykazie."));
    }
    // With 3 domestic accounts, 2 of them listed and 1 of those through a mask, this adds
    // "Rachunki w wykazie: 2 z 3, w tym wirtualne: 1." and a warning. An account whose check
    // failed is counted but not listed, so it leads to the warning too.
    if (counted > 0) {
        AMessage += Format(QStringLiteral(" Rachunki w wykazie: %d z %d"), listed, counted);
        if (virtualListed > 0)
            AMessage += Format(QStringLiteral(", w tym wirtualne: %d"), virtualListed);
        AMessage += u'.';
        if (listed < counted)
            RaiseKind(AKind, TStatusKind::skWarning);
    }
    if (!errors.isEmpty()) {
        AMessage += errors;
        RaiseKind(AKind, TStatusKind::skWarning);
    }
}

// Offers the file check without any on-line query. A true result says that the store was
// consulted, not that it found the contractor; AStatusKnown tells that.
bool TContractorRegistry::CheckFile(TContractor& AContractor, bool& AStatusKnown, QString& AMessage)
{
    AMessage.clear();
    AStatusKnown = false;
    if (AContractor.TaxIdType != TTaxIdType::tiNip || !HasWhiteListFile())
        return false;
    // This interface returns no kind, so the raised value is discarded. It still needs a starting
    // value because RaiseKind compares with it.
    TStatusKind dropped = TStatusKind::skSuccess;
    CheckWhiteListFile(AContractor, AMessage, dropped, AStatusKnown);
    return true;
}

// Look-ups of the handlers

void TContractorRegistry::LookupContractor(TContractor& AContractor, TNipRegistries ARegistries, QString& AMessage, TStatusKind& AKind)
{
    if (AContractor.TaxIdType != TTaxIdType::tiNip) {
        AMessage = QStringLiteral("Dane z rejestrów REGON i Wykazu podatników VAT można pobrać tylko dla NIP.");
        AKind = TStatusKind::skError;
        return;
    }
    // Set before the file check, since from here on the kind is only raised, or replaced by an
    // error when the query fails without a file result.
    AKind = TStatusKind::skSuccess;
    const bool usedFile = ARegistries.Contains(TNipRegistry::nrVat) && HasWhiteListFile();
    QString fileText;
    bool fileKnown = false;
    if (usedFile)
        CheckWhiteListFile(AContractor, fileText, AKind, fileKnown);
    // Holds what is left for the on-line query. Asking for REGON and VAT with the status known
    // from the file leaves REGON; asking for VAT alone leaves nothing, and the query is skipped,
    // as LookupNip refuses an empty set.
    TNipRegistries asked = ARegistries;
    if (fileKnown)
        asked.Exclude(TNipRegistry::nrVat);
    TNipLookup lookup;
    QString apiError;
    if (!asked.IsEmpty()) {
        try {
            // The query may run on another thread, so it only fills the local lookup; the record
            // is changed after RunQuery has returned. The date 0 makes the service use today.
            RunQuery(Format(QStringLiteral("Pobieranie danych z rejestrów dla %s..."), RegistryNipLabel(AContractor)),
                     [&] { lookup = FService->LookupNip(AContractor.TaxId, asked, 0); });
        } catch (const EOnlineRegistryError& e) {
            // Without a file result there is nothing to show, so the error becomes the whole
            // message. With one, the file's findings are kept and the error is added to them
            // below.
            if (!usedFile) {
                AMessage = e.Message();
                AKind = TStatusKind::skError;
                return;
            }
            apiError = e.Message();
            // Emptied so that the steps below don't take the blank lookup for an answer and report
            // the contractor as not found.
            asked = TNipRegistries();
        }
    }
    QStringList parts;
    if (asked.Contains(TNipRegistry::nrRegon)) {
        if (!lookup.RegonError.isEmpty()) {
            parts << QStringLiteral("REGON: ") + lookup.RegonError;
            RaiseKind(AKind, TStatusKind::skWarning);
        } else if (lookup.HasRegonEntity()) {
            const TRegonEntity entity = lookup.MainRegonEntity();
            ApplyRegon(AContractor, entity);
            QString s = QStringLiteral("Pobrano dane z rejestru REGON: ") + AContractor.Name + u'.';
            if (!entity.IsActive()) {
                s += Format(QStringLiteral(" Podmiot zakończył działalność %s."), DateToText(entity.EndDate));
                RaiseKind(AKind, TStatusKind::skWarning);
            }
            parts << s;
        } else {
            parts << Format(QStringLiteral("Nie znaleziono podmiotu o %s w rejestrze REGON."), RegistryNipLabel(AContractor));
            RaiseKind(AKind, TStatusKind::skWarning);
        }
    }
    // The text from the file comes first, followed by the on-line status if it had to be asked
    // for.
    if (usedFile) {
        QString s = fileText;
        bool apiStatus = false;
        if (asked.Contains(TNipRegistry::nrVat)) {
            if (!lookup.VatError.isEmpty()) {
                s += QStringLiteral(" Wykaz VAT (API): ") + lookup.VatError;
            } else {
                // The status-only variant keeps the account marks and evidence that
                // CheckWhiteListFile has just written.
                ApplyWhiteListStatus(AContractor, lookup.Vat, EntryTime(lookup.Vat, CurrentTime()));
                s += QStringLiteral(" Status z Wykazu VAT (API): ") + VatListStatusText(EntryStatus(lookup.Vat))
                     + RequestIdText(lookup.Vat.RequestId) + u'.';
                if (EntryStatus(lookup.Vat) != TVatListStatus::vlsActive)
                    RaiseKind(AKind, TStatusKind::skWarning);
                apiStatus = true;
            }
        }
        // Neither source gave a status, so the user is told that the one on the card is the old
        // one.
        if (!fileKnown && !apiStatus) {
            s += QStringLiteral(" Status VAT bez zmian.");
            RaiseKind(AKind, TStatusKind::skWarning);
        }
        if (!apiError.isEmpty()) {
            s += u' ' + apiError;
            RaiseKind(AKind, TStatusKind::skWarning);
        }
        parts << s;
    } else if (ARegistries.Contains(TNipRegistry::nrVat)) {
        // No file was used, and a failed query has already returned, so the lookup holds a real
        // answer about VAT or its error.
        if (!lookup.VatError.isEmpty()) {
            parts << QStringLiteral("Wykaz VAT: ") + lookup.VatError;
            RaiseKind(AKind, TStatusKind::skWarning);
        } else {
            const TVatWhiteListEntry& entry = lookup.Vat;
            ApplyWhiteList(AContractor, entry, EntryTime(entry, CurrentTime()));
            QString s = Format(QStringLiteral("%s: %s"), RegistryNipLabel(AContractor), VatListStatusText(EntryStatus(entry)))
                        + RequestIdText(entry.RequestId) + u'.';
            if (EntryStatus(entry) != TVatListStatus::vlsActive)
                RaiseKind(AKind, TStatusKind::skWarning);
            // Counted after ApplyWhiteList, which has just refreshed the marks of the domestic
            // accounts.
            int domestic = 0;
            int listed = 0;
            for (const TContractorBankAccount& a : AContractor.BankAccounts) {
                if (!a.IsDomestic())
                    continue;
                ++domestic;
                if (a.WhiteListStatus == TWhiteListStatus::wlListed)
                    ++listed;
            }
            if (domestic > 0) {
                s += Format(QStringLiteral(" Rachunki w wykazie: %d z %d."), listed, domestic);
                if (listed < domestic) {
                    RaiseKind(AKind, TStatusKind::skWarning);
                    // A virtual account may be covered by a mask in the list instead of appearing
                    // under its full number, so a miss here is not conclusive.
                    if (entry.HasVirtualAccounts)
                        s += QStringLiteral(" Podmiot ma rachunki wirtualne - sprawdź numer w wykazie ręcznie.");
                }
            }
            parts << s;
        }
    }
    // CEIDG accompanies REGON queries only. It is skipped when the main query failed or was
    // cancelled, because asked is empty then.
    if (asked.Contains(TNipRegistry::nrRegon) && FService->CanUseCeidg()) {
        bool risky = false;
        const QString note = CeidgNote(AContractor, risky);
        if (!note.isEmpty())
            parts << note;
        if (risky)
            RaiseKind(AKind, TStatusKind::skWarning);
    }
    parts.removeAll(QString());
    AMessage = parts.join(u' ');
}

// A failed CEIDG check returns a note but leaves ARisky false, so it is mentioned without turning
// the result into a warning. The registry data already applied stays valid either way.
QString TContractorRegistry::CeidgNote(const TContractor& AContractor, bool& ARisky)
{
    ARisky = false;
    try {
        TCeidgEntry entry;
        RunQuery(QStringLiteral("Sprawdzanie w CEIDG..."), [&] { entry = FService->LookupCeidg(AContractor.TaxId); });
        const QString text = CeidgRiskText(entry);
        ARisky = !text.isEmpty();
        return text;
    } catch (const EOnlineRegistryError& e) {
        return QStringLiteral("CEIDG nie sprawdzono: ") + e.Message();
    }
}

void TContractorRegistry::CheckContractorVies(TContractor& AContractor, QString& AMessage, TStatusKind& AKind)
{
    // A NIP is held without a country, so PL is supplied; an EU VAT number brings its own country.
    QString country;
    if (AContractor.TaxIdType == TTaxIdType::tiNip)
        country = QStringLiteral("PL");
    else if (AContractor.TaxIdType == TTaxIdType::tiEuVat)
        country = AContractor.TaxIdCountry;
    else {
        AMessage = QStringLiteral("W VIES można sprawdzić tylko NIP lub numer VAT UE.");
        AKind = TStatusKind::skError;
        return;
    }
    TViesResult result;
    try {
        // The requester is our own NIP under PL. CheckVies in the service drops it when it is not
        // valid, and the check then runs without it.
        RunQuery(Format(QStringLiteral("Sprawdzanie numeru %s%s w VIES..."), country, AContractor.TaxId),
                 [&] { result = FService->CheckVies(country, AContractor.TaxId, QStringLiteral("PL"), RequesterNip); });
    } catch (const EOnlineRegistryError& e) {
        AMessage = e.Message();
        AKind = TStatusKind::skError;
        return;
    }
    const QString consultation =
        result.RequestIdentifier.isEmpty() ? QString() : QStringLiteral(" (numer konsultacji ") + result.RequestIdentifier + u')';
    const TDateTime at = result.RequestDate > 0 ? result.RequestDate : CurrentTime();
    AKind = result.Valid ? TStatusKind::skSuccess : TStatusKind::skWarning;
    // The two kinds of id store the answer differently: for an EU VAT number it is the VAT status,
    // for a NIP only the separate VIES mark.
    if (AContractor.TaxIdType == TTaxIdType::tiEuVat) {
        ApplyVies(AContractor, result, at);
        AMessage = Format(result.Valid ? QStringLiteral("Numer %s jest ważny w VIES%s.") : QStringLiteral("Numer %s jest nieważny w VIES%s."),
                          result.FullVatNumber(), consultation);
    } else {
        ApplyNipVies(AContractor, result, at);
        AMessage = Format(result.Valid ? QStringLiteral("%s jest aktywny w VIES - kontrahent jest zarejestrowany jako podatnik VAT UE%s.")
                                       : QStringLiteral("%s nie jest aktywny w VIES - kontrahent nie jest zarejestrowany jako podatnik "
                                                        "VAT UE%s."),
                          RegistryNipLabel(AContractor), consultation);
    }
}

// Derives history records from the difference between the two states, then saves them and passes
// the result to other companies. With no records neither step runs. The contractor's own result is
// already applied, so failures here only extend the message and raise a warning.
void TContractorRegistry::RecordAndShare(const TContractor& ABefore, const TContractor& AAfter, QString& AMessage, TStatusKind& AKind)
{
    const TDateTime now = CurrentTime();
    const TContractorChecks records = TContractorCheckHistory::FromContractor(ABefore, AAfter, UserName, now, QString(), 0, QString());
    if (records.isEmpty())
        return;
    if (History) {
        try {
            History->Add(records);
        } catch (const std::exception& e) {
            AMessage += QStringLiteral(" Historia sprawdzeń nie została zapisana: ") + RegistryErrorText(e);
            RaiseKind(AKind, TStatusKind::skWarning);
        }
    }
    // Has its own try, so a history that could not be saved doesn't stop the sharing.
    if (Contractors) {
        try {
            const TContractorShareResult shared = ShareResults(*Contractors, {AAfter}, now, UserName, false);
            const QString summary = ShareResultSummary(shared);
            if (!summary.isEmpty())
                AMessage += u' ' + summary;
            // Only the first message is shown, to keep the status line short.
            if (!shared.Messages.isEmpty()) {
                AMessage += u' ' + shared.Messages.first();
                RaiseKind(AKind, TStatusKind::skWarning);
            }
        } catch (const std::exception& e) {
            AMessage += QStringLiteral(" Wyniku nie przeniesiono do innych firm: ") + RegistryErrorText(e);
            RaiseKind(AKind, TStatusKind::skWarning);
        }
    }
}

// Handlers

QString TContractorRegistry::QueryCancelledMessage()
{
    return QStringLiteral("Zapytanie do rejestru przerwano.");
}

// Runs the query through the host's runner or in place. A cancel is turned into
// EOnlineRegistryError, so the catch blocks of the callers handle it like a registry failure;
// other exceptions pass unchanged.
void TContractorRegistry::RunQuery(const QString& AStep, const std::function<void()>& AQuery)
{
    try {
        if (QueryRunner)
            QueryRunner(AStep, AQuery);
        else
            AQuery();
    } catch (const ENetCancelled&) {
        throw EOnlineRegistryError(QueryCancelledMessage());
    }
}

// No copy is taken and nothing is recorded, as this command brings identification data and not a
// VAT check.
void TContractorRegistry::FetchRegon(QObject*, TContractor& AContractor, QString& AMessage, TStatusKind& AKind)
{
    LookupContractor(AContractor, {TNipRegistry::nrRegon}, AMessage, AKind);
}

void TContractorRegistry::CheckVat(QObject*, TContractor& AContractor, QString& AMessage, TStatusKind& AKind)
{
    // Copied before the look-up, which changes the record in place; afterwards the old state would
    // be lost.
    const TContractor before = AContractor;
    // EU VAT numbers are checked in VIES. Other ids go to LookupContractor, which refuses those
    // that are not a NIP.
    if (AContractor.TaxIdType == TTaxIdType::tiEuVat)
        CheckContractorVies(AContractor, AMessage, AKind);
    else
        LookupContractor(AContractor, {TNipRegistry::nrVat}, AMessage, AKind);
    RecordAndShare(before, AContractor, AMessage, AKind);
}

void TContractorRegistry::FetchAll(QObject*, TContractor& AContractor, QString& AMessage, TStatusKind& AKind)
{
    const TContractor before = AContractor;
    LookupContractor(AContractor, {TNipRegistry::nrRegon, TNipRegistry::nrVat}, AMessage, AKind);
    // Called after a failed look-up as well: a file result may have been applied, and an unchanged
    // record gives nothing new to compare.
    RecordAndShare(before, AContractor, AMessage, AKind);
}

void TContractorRegistry::CheckVies(QObject*, TContractor& AContractor, QString& AMessage, TStatusKind& AKind)
{
    const TContractor before = AContractor;
    CheckContractorVies(AContractor, AMessage, AKind);
    RecordAndShare(before, AContractor, AMessage, AKind);
}
