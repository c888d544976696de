/*
 * Gives the registry clients and their callers one set of types: a client behind one of the
 * abstract interfaces turns a NIP or VAT number into a record, and a TNipLookup holds the REGON
 * and VAT answers for one NIP side by side. A fresh record has its flags false, its dates 0 and
 * its lists empty, so a client fills in just what the registry returned. A date of 0 means that
 * there is no date. An absent taxpayer is therefore an ordinary result, while a failure travels as
 * an exception or, in batch and lookup records, as an error text.
 */
#pragma once
// The shared vocabulary of the public-registry clients (GUS REGON, the VAT white list, VIES, CEIDG):
// result records, the combined per-NIP lookup, client interfaces, exceptions and small text helpers.
// No I/O and no state.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

// The numeric values serve as bit positions in TNipRegistries, so reordering them changes what
// Bits() returns for the same set.
enum class TNipRegistry : std::uint8_t { nrRegon, nrVat };

// Set of registries: REGON bit 0, VAT bit 1.
class TNipRegistries {
public:
    constexpr TNipRegistries() = default;
    constexpr TNipRegistries(std::initializer_list<TNipRegistry> ARegistries)
    {
        for (TNipRegistry r : ARegistries)
            Include(r);
    }
    constexpr bool Contains(TNipRegistry ARegistry) const { return (FBits & Bit(ARegistry)) != 0; }
    constexpr void Include(TNipRegistry ARegistry) { FBits = static_cast<std::uint8_t>(FBits | Bit(ARegistry)); }
    // The complement is computed as an int, and the cast brings the result back to eight bits.
    // With both registries set, 3 & ~1 leaves 2, which is VAT alone. Excluding an absent registry
    // changes nothing.
    constexpr void Exclude(TNipRegistry ARegistry) { FBits = static_cast<std::uint8_t>(FBits & ~Bit(ARegistry)); }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr std::uint8_t Bits() const { return FBits; }
    // Compares the bits, so two sets are equal whatever order their registries were added in.
    constexpr bool operator==(const TNipRegistries&) const = default;

private:
    // Shifts 1 by the ordinal: nrRegon gives 1, nrVat gives 2, and both together make 3. An
    // enumerator with a value above 7 would lose its bit in the cast, so more registries than that
    // need a wider FBits.
    static constexpr std::uint8_t Bit(TNipRegistry ARegistry)
    {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(ARegistry));
    }
    std::uint8_t FBits = 0;
};

enum class TVatListStatus : std::uint8_t { vlsNotFound, vlsActive, vlsExempt, vlsNotRegistered };

using TRegistryTextArray = QStringList;

struct TRegistryAddress {
    QString Street;
    QString BuildingNo;
    QString ApartmentNo;
    QString PostalCode;
    QString City;
    QString PostOffice;
    QString Commune;
    QString County;
    QString Voivodeship;

    QString StreetLine() const;
    QString CityLine() const;
    // Judged by the two composed lines and not field by field, so a part that neither line prints
    // does not count as content. Both strings are built on the call.
    bool IsEmpty() const { return StreetLine().isEmpty() && CityLine().isEmpty(); }
};

struct TRegonEntity {
    QString Regon;
    QString Nip;
    QString NipStatus;
    QString Name;
    QString EntityType; // "P" legal person, "F" natural person
    int SilosId = 0;    // of a natural person: 1 CEIDG, 2 farming, 3 other, 4 removed before 2014-11-08
    TDateTime EndDate = 0;
    TRegistryAddress Address;

    // Any end date makes the entity inactive, even one still to come, because the date is not
    // compared with today.
    bool IsActive() const { return EndDate == 0; }
};

using TRegonEntities = QList<TRegonEntity>;

// A default entry already reads as "not found" in both Found and Status, with an empty Error. In a
// batch answer look at Error first, because a failed NIP may otherwise pass for one missing from
// the list.
struct TVatWhiteListEntry {
    QString Nip;
    bool Found = false;
    TVatListStatus Status = TVatListStatus::vlsNotFound;
    QString Name;
    QString Regon;
    QString Krs;
    QString ResidenceAddress;
    QString WorkingAddress;
    TDateTime RegistrationLegalDate = 0;
    TDateTime RemovalDate = 0;
    TRegistryTextArray AccountNumbers;
    bool HasVirtualAccounts = false;
    TDateTime CheckDate = 0;
    QString RequestId;
    TDateTime RequestDateTime = 0;
    QString Error; // per-NIP error of a batch answer

    QString DisplayAddress() const;
    bool HasAccount(const QString& AAccount) const;
};

using TVatWhiteListEntries = QList<TVatWhiteListEntry>;

struct TViesResult {
    QString CountryCode;
    QString VatNumber; // without the country prefix
    bool Valid = false;
    QString Name;
    QString Address; // lines joined by CR LF
    TDateTime RequestDate = 0;
    QString RequestIdentifier;

    // Plain concatenation, so VatNumber must come without its prefix: "DE" and "123456789" give
    // "DE123456789", while a number that kept the prefix would show it twice.
    QString FullVatNumber() const { return CountryCode + VatNumber; }
};

struct TCeidgBankruptcy {
    QString Kind;
    TDateTime Date = 0;
};

struct TCeidgBan {
    QString Kind;
    QString Description;
    QString Period;
    TDateTime FinalDate = 0;
};

struct TCeidgEntry {
    bool Found = false;
    QString Id;
    QString Name;
    QString FirstName;
    QString LastName;
    QString Nip;
    QString Regon;
    QString Status; // upper case
    TDateTime StartDate = 0;
    TDateTime SuspensionDate = 0;
    TDateTime ResumptionDate = 0;
    TDateTime EndDate = 0;
    TDateTime RemovalDate = 0;
    TRegistryAddress Address;
    QString MainPkd;
    TRegistryTextArray PartnershipNips;
    TRegistryAddress CorrespondenceAddress;
    QString Phone;
    QString Email;
    QString Www;
    QString EDeliveryAddress;
    bool NipRevoked = false;
    bool NipInvalidated = false;
    TDateTime DeathDate = 0;
    QList<TCeidgBankruptcy> Bankruptcies;
    QList<TCeidgBan> Bans;

    bool IsActive() const;
    QString StatusText() const;
    bool HasWarnings() const;
};

using TCeidgEntries = QList<TCeidgEntry>;

// Each registry has its own checked flag, result and error text, so a failure in one can be
// recorded next to a good answer from the other. The flags tell an empty result that was asked for
// from one that was not.
struct TNipLookup {
    QString Nip; // normalised
    TNipRegistries Registries;
    bool RegonChecked = false;
    TRegonEntities RegonEntities;
    QString RegonError;
    bool VatChecked = false;
    TVatWhiteListEntry Vat;
    QString VatError;

    bool HasRegonEntity() const { return !RegonEntities.isEmpty(); }
    TRegonEntity MainRegonEntity() const;
    bool HasError() const { return !RegonError.isEmpty() || !VatError.isEmpty(); }
    QString Summary() const;
};

using TNipLookups = QList<TNipLookup>;

// The root of the registry errors: a handler for it also catches ERegistryServiceError, so where
// both are handled the derived type must come first.
ARDENO_DECLARE_EXCEPTION(EOnlineRegistryError, Exception);
// Connection failures, HTTP and service errors and malformed replies of the registry clients.
ARDENO_DECLARE_EXCEPTION(ERegistryServiceError, EOnlineRegistryError);

class IRegonClient {
public:
    virtual ~IRegonClient() = default;
    virtual TRegonEntities SearchByNip(const QString& ANip) = 0;
    // The answer is one flat list with no slot for a NIP that has no entity, and a NIP may have
    // several. Match entities to the request by their Nip field and not by position.
    virtual TRegonEntities SearchByNips(const QStringList& ANips) = 0;
};

class IRegonReportClient {
public:
    virtual ~IRegonReportClient() = default;
    virtual TDateTime GetStartDate(const TRegonEntity& AEntity) = 0; // 0 when unknown
};

class IVatWhiteListClient {
public:
    virtual ~IVatWhiteListClient() = default;
    virtual TVatWhiteListEntry SearchByNip(const QString& ANip, TDateTime ADay) = 0;
    // One entry per NIP, in the given order.
    virtual TVatWhiteListEntries SearchByNips(const QStringList& ANips, TDateTime ADay) = 0;
};

class IViesClient {
public:
    virtual ~IViesClient() = default;
    // Both the checked party and the requester are given as a country code and a number apart, the
    // same split that TViesResult keeps.
    virtual TViesResult CheckVat(const QString& ACountryCode, const QString& AVatNumber,
                                 const QString& ARequesterCountryCode, const QString& ARequesterNumber) = 0;
};

class ICeidgClient {
public:
    virtual ~ICeidgClient() = default;
    virtual TCeidgEntry SearchByNip(const QString& ANip) = 0; // Found false when there is none
    virtual TCeidgEntries SearchPartners(const QString& APartnershipNip) = 0;
};

// The 28 VIES country codes (Greece EL, Northern Ireland XI).
const QStringList& ViesCountryCodes();

QString VatListStatusText(TVatListStatus AStatus);
TVatListStatus ParseVatListStatus(const QString& AText);
QString NormalizeRegistryNip(const QString& AText);
bool IsValidRegistryNip(const QString& AText);
QString FormatNipWithDashes(const QString& AText);
bool IsViesCountry(const QString& AText);
QString NormalizeViesCountry(const QString& AText);
QString NormalizeViesNumber(const QString& ACountry, const QString& ANumber);
QString JoinRegistryTexts(const QStringList& ATexts, const QString& ASeparator);
TDateTime ParseRegistryDate(const QString& AText); // 0 when not a date
QString XmlDecodeText(const QString& AText);
QString XmlEncodeText(const QString& AText);
int IndexOfVatEntry(const TVatWhiteListEntries& AEntries, const QString& ANip);
int IndexOfNipLookup(const TNipLookups& ALookups, const QString& ANip);

void AppendRegistryText(TRegistryTextArray& AArray, const QString& AText);
void AppendRegonEntity(TRegonEntities& AArray, const TRegonEntity& AEntity);
void AppendVatEntry(TVatWhiteListEntries& AArray, const TVatWhiteListEntry& AEntry);
void AppendNipLookup(TNipLookups& AArray, const TNipLookup& ALookup);
int RegistryTextCount(const TRegistryTextArray& AArray);
int RegonEntityCount(const TRegonEntities& AArray);
int VatEntryCount(const TVatWhiteListEntries& AArray);
int NipLookupCount(const TNipLookups& AArray);
