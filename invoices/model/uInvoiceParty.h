#pragma once
// Parties of an invoice (buyer and third parties): records, cleaning, derivation from the contractor
// register and the checks the e-invoice format imposes on them.

#include "contractors/uContractor.h"

#include <QList>
#include <functional>

struct TPartyContact {
    QString Email;
    QString Phone;
};
using TPartyContacts = QList<TPartyContact>;

bool IsContactEmpty(const TPartyContact& AContact);
void AddPartyContact(TPartyContacts& AContacts, const TPartyContact& AContact);

struct TInvoiceParty {
    int ContractorId = 0;
    QString BuyerKey;
    QString Eori;
    TTaxIdType TaxIdType = TTaxIdType::tiNip;
    QString TaxIdCountry;
    QString TaxId;
    QString Name;
    TContractorAddress Address;
    bool HasCorrespondenceAddress = false;
    TContractorAddress CorrespondenceAddress;
    TPartyContacts Contacts;
    TPartyRole Role = TPartyRole::rlOther;
    QString OtherRoleDescription;
    bool HasShare = false;
    double Share = 0;
    QString CustomerNo;

    TInvoiceParty Normalized() const;
    QString RoleText() const;
};

struct TInvoiceParties {
    TInvoiceParty Buyer;
    QList<TInvoiceParty> ThirdParties;

    TInvoiceParties Normalized() const;
    TContractor ToContractor() const;
};

// Fills AContractor with the contractor of the id; false when there is none.
using TContractorLookup = std::function<bool(int AId, TContractor& AContractor)>;

TInvoiceParty PartyFromContractor(const TContractor& AContractor, TPartyRole ARole);
TInvoiceParty PartyFromParent(const TContractorParent& AParent, TPartyRole ARole);
TInvoiceParties InvoicePartiesFromContractor(const TContractor& AContractor, const TContractorLookup& ALookup = {});

int ThirdPartyIndex(const TInvoiceParties& AParties, TPartyRole ARole);
bool HasThirdPartyRole(const TInvoiceParties& AParties, TPartyRole ARole);
double AdditionalBuyerShareSum(const TInvoiceParties& AParties);
int JstFlag(const TInvoiceParties& AParties);   // 1 with a local-government recipient, else 2
int GvFlag(const TInvoiceParties& AParties);    // 1 with a VAT-group member recipient, else 2

// The message of the first failing rule, or an empty text.
QString ValidateInvoiceParty(const TInvoiceParty& AParty, const QString& ALabel);
bool ValidateInvoiceParties(const TInvoiceParties& AParties, QString& AMessage);
