#pragma once
// The contractor value types passed around the whole program (register, invoices, KSeF, bank,
// registry checks), their enumerations with database codes and Polish texts, the normalisation
// every writer applies before validating or saving, and the display helpers.
// Plain value code: no database, no windows, no threads.

#include "platform/rtl/DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

enum class TTaxIdType : std::uint8_t { tiNip, tiEuVat, tiOther, tiNone, tiInternal };

// FA(3) roles of a third party; the ordinal is the FA(3) role number.
enum class TPartyRole : std::uint8_t {
    rlOther,
    rlFactor,
    rlRecipient,
    rlOriginalEntity,
    rlAdditionalBuyer,
    rlIssuer,
    rlPayer,
    rlJstIssuer,
    rlJstRecipient,
    rlVatGroupIssuer,
    rlVatGroupRecipient,
    rlEmployee
};

enum class TContractorRelation : std::uint8_t { crNone, crRecipient, crJstUnit, crVatGroupMember };
enum class TVatStatus : std::uint8_t { vsNotChecked, vsActive, vsExempt, vsNotRegistered, vsNotApplicable };
enum class TWhiteListStatus : std::uint8_t { wlNotChecked, wlListed, wlNotListed, wlNotApplicable };
enum class TPaymentMethod : std::uint8_t { pmNone, pmCash, pmCard, pmVoucher, pmCheque, pmCredit, pmTransfer, pmMobile };
enum class TContractorSource : std::uint8_t { csManual, csKsef, csRegistry };

// A set of party roles, one bit per role number.
class TPartyRoles {
public:
    constexpr TPartyRoles(std::initializer_list<TPartyRole> ARoles)
    {
        for (TPartyRole r : ARoles)
            FBits |= Bit(r);
    }
    constexpr bool Contains(TPartyRole ARole) const { return (FBits & Bit(ARole)) != 0; }

private:
    static constexpr std::uint32_t Bit(TPartyRole ARole)
    {
        const auto n = static_cast<unsigned>(ARole);
        return n < 32 ? (std::uint32_t{1} << n) : 0;
    }
    std::uint32_t FBits = 0;
};

// Roles 3, 5, 7, 9 belong to the seller's side; 8 and 10 come only from the parent relation.
inline constexpr TPartyRoles ContractorLinkRoles{TPartyRole::rlOther, TPartyRole::rlFactor, TPartyRole::rlRecipient,
                                                 TPartyRole::rlAdditionalBuyer, TPartyRole::rlPayer,
                                                 TPartyRole::rlEmployee};

int TaxIdTypeToDb(TTaxIdType AValue);
TTaxIdType TaxIdTypeFromDb(int ACode); // raises EArgumentOutOfRange
QString TaxIdTypeName(TTaxIdType AValue);

int PartyRoleToDb(TPartyRole AValue);
TPartyRole PartyRoleFromDb(int ACode);
QString PartyRoleName(TPartyRole AValue);
QString PartyRoleHint(TPartyRole AValue); // the rlOther text for anything but roles 1 to 11
bool PartyRoleAllowsShare(TPartyRole AValue);
bool IsParentRole(TPartyRole AValue);

int RelationToDb(TContractorRelation AValue);
TContractorRelation RelationFromDb(int ACode);
QString RelationName(TContractorRelation AValue);
QString RelationHint(TContractorRelation AValue);
TPartyRole RelationRole(TContractorRelation AValue);
int RelationJstMarker(TContractorRelation AValue);
int RelationGvMarker(TContractorRelation AValue);

int VatStatusToDb(TVatStatus AValue);
TVatStatus VatStatusFromDb(int ACode);
QString VatStatusName(TVatStatus AValue, bool AVies);

int WhiteListStatusToDb(TWhiteListStatus AValue);
TWhiteListStatus WhiteListStatusFromDb(int ACode);
QString WhiteListStatusName(TWhiteListStatus AValue);

int PaymentMethodToDb(TPaymentMethod AValue);
TPaymentMethod PaymentMethodFromDb(int ACode);
QString PaymentMethodName(TPaymentMethod AValue);

int ContractorSourceToDb(TContractorSource AValue);
TContractorSource ContractorSourceFromDb(int ACode);
QString ContractorSourceName(TContractorSource AValue);

struct TContractorAddress {
    QString CountryCode;
    QString Line1;
    QString Line2;
    QString Gln;

    void Clear() { *this = TContractorAddress(); }
    bool IsEmpty() const;
    QString Text() const;
};

struct TContractorBankAccount {
    int Id = 0;
    QString AccountNumber;
    QString Currency;
    QString Swift;
    QString BankName;
    QString Description;
    bool IsDefault = false;
    TWhiteListStatus WhiteListStatus = TWhiteListStatus::wlNotChecked;
    TDateTime WhiteListDate = 0;
    QString WhiteListRequestId;

    bool IsDomestic() const;
    QString DisplayNumber() const;
};

struct TContractorParent {
    int Id = 0;
    QString ShortName;
    QString Name;
    TTaxIdType TaxIdType = TTaxIdType::tiNip;
    QString TaxIdCountry;
    QString TaxId;
    TContractorAddress Address;

    void Clear() { *this = TContractorParent(); }
    bool IsSet() const { return Id > 0; }
    QString DisplayName() const;
    QString DisplayShortName() const;
};

struct TContractorLink {
    int Id = 0;
    TContractorParent Related;
    TPartyRole Role = TPartyRole::rlOther;
    QString OtherRoleDescription;
    bool HasShare = false;
    double Share = 0;
};

using TContractorBankAccounts = QList<TContractorBankAccount>;
using TContractorLinks = QList<TContractorLink>;
using TContractorParents = QList<TContractorParent>;

struct TContractor {
    int Id = 0;
    QString ShortName;
    QString Name;
    TTaxIdType TaxIdType = TTaxIdType::tiNip;
    QString TaxIdCountry;
    QString TaxId;
    QString Eori;
    QString Regon;
    TContractorAddress Address;
    bool HasCorrespondenceAddress = false;
    TContractorAddress CorrespondenceAddress;
    QString Email;
    QString DocumentEmail;
    QString Phone;
    QString CustomerNo;
    TContractorRelation Relation = TContractorRelation::crNone;
    TContractorParent Parent;
    TPaymentMethod PaymentMethod = TPaymentMethod::pmNone;
    int PaymentDays = 0;
    TVatStatus VatStatus = TVatStatus::vsNotChecked;
    TDateTime VatStatusDate = 0;
    QString VatRequestId;
    bool ViesActive = false;
    TDateTime ViesDate = 0;
    TContractorSource Source = TContractorSource::csManual;
    bool IsActive = false;
    QString Notes;
    bool RelatedParty = false;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;
    TContractorBankAccounts BankAccounts;
    TContractorLinks Links;

    bool HasParent() const { return Relation != TContractorRelation::crNone && Parent.IsSet(); }
    bool IsEuVat() const { return TaxIdType == TTaxIdType::tiEuVat; }
    QString TaxIdText() const;
    QString VatStatusText() const;
};

using TContractorList = QList<TContractor>;

struct TCountryInfo {
    QString Code;
    QString Name;
};

// Text normalisation.
QString CollapseWhitespace(const QString& AText);
QString RemoveWhitespace(const QString& AText);
QString KeepDigits(const QString& AText);
QString NormalizeNip(const QString& AText);
QString NormalizeDocumentEmails(const QString& AText);

// Record normalisation: each returns a normalised copy.
TContractorAddress NormalizeAddress(const TContractorAddress& AAddress);
TContractorBankAccount NormalizeBankAccount(const TContractorBankAccount& AAccount);
TContractorLink NormalizeLink(const TContractorLink& ALink);
TContractor NormalizeContractor(const TContractor& AContractor);

void InitContractor(TContractor& AContractor);
TContractorParent ContractorToParent(const TContractor& AContractor);
double TotalLinkShare(const TContractorLinks& ALinks);

int BankAccountCount(const TContractorBankAccounts& AAccounts);
int LinkCount(const TContractorLinks& ALinks);
int ContractorListCount(const TContractorList& AList);
void AppendBankAccount(TContractorBankAccounts& AAccounts, const TContractorBankAccount& AAccount);
void AppendLink(TContractorLinks& ALinks, const TContractorLink& ALink);
void AppendParent(TContractorParents& AParents, const TContractorParent& AParent);
void AppendContractor(TContractorList& AList, const TContractor& AContractor);
int IndexOfContractor(const TContractorList& AList, int AId);
int IndexOfParent(const TContractorParents& AList, int AId);
int IndexOfDefaultAccount(const TContractorBankAccounts& AAccounts, const QString& ACurrency);
int IndexOfLink(const TContractorLinks& ALinks, int ARelatedId, TPartyRole ARole, const QString& ADescription);

// Display texts.
QString FormatNipDashed(const QString& AText);
QString NameWithTaxId(const TContractorParent& AParent, const QString& AName);
QString ContractorNameWithTaxId(const TContractor& AContractor);
QString FormatTaxIdWithCountry(const QString& ACountry, const QString& ATaxId, bool APlPrefix);
QString DisplayTaxId(const QString& ACountry, const QString& ATaxId);
QString LinkRoleText(const TContractorLink& ALink);
bool SplitEuVatNumber(const QString& AText, QString& ACountry, QString& ANumber);

// Countries and currencies.
const QList<TCountryInfo>& EuCountryTable();
const QList<TCountryInfo>& CountryTable();
const QStringList& CurrencyCodes();
bool IsEuCountry(const QString& ACode);
QString CountryName(const QString& ACode);
QString CountryDisplayText(const QString& ACode);
QString CountryCodeFromDisplay(const QString& AText);
void FillCountryList(QStringList& AList, bool AEuOnly);
void FillCurrencyList(QStringList& AList);

// The NIPs of contractors active in VIES, sorted. The repository replaces the list as a whole while
// batch checks read it on worker threads: readers take an immutable snapshot, a writer swaps it.
struct TViesNipSet {
    QStringList Nips;                 // as set, sorted (ordinal order)
    std::vector<std::uint64_t> Keys;  // the ten-digit ones as numbers, sorted
};
std::shared_ptr<const QStringList> ViesActiveNips();
void SetViesActiveNips(QStringList ANips); // sorted here (ordinal order)
void ClearViesActiveNips();                // at shutdown

// The list as it was when taken, for a batch of rows: taking the shared list costs a lock that threads
// contend for, so a batch takes it once and asks the snapshot for every row.
class TViesNipSnapshot {
public:
    TViesNipSnapshot();
    bool Contains(const QString& ATaxId) const; // the digits of the text, exactly ten, are on the list
private:
    std::shared_ptr<const TViesNipSet> FSet;
};
bool IsViesActiveNip(const QString& AText); // a snapshot of its own for one question
QString DisplayTaxId(const TViesNipSnapshot& AVies, const QString& ACountry, const QString& ATaxId);
