#pragma once
// The company of the register (table firma) as the whole program sees it: record, kinds, clean-up of
// typed values, checks of NIP, REGON, BDO and e-mail, and validation with the field at fault.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <functional>
#include <vector>

enum class TCompanyKind { ckBusiness, ckRevenueRecords };

enum class TCompanyField {
    cpfNone, cpfKind, cpfShortName, cpfName, cpfNip, cpfEmail, cpfFirstName, cpfLastName, cpfBirthDate, cpfPhone,
    cpfAddressLine1, cpfAddressLine2, cpfRegon, cpfStartDate, cpfBdo, cpfCorrAddressLine1, cpfCorrAddressLine2,
    cpfVoivodeship, cpfCounty, cpfCommune, cpfZusShortName
};

struct TCompany {
    int Id = 0;
    TCompanyKind Kind = TCompanyKind::ckBusiness;
    QString ShortName;
    QString Name;
    QString Nip;
    QString Regon;
    QString Bdo;
    QString Email;
    QString FirstName;
    QString LastName;
    TDateTime BirthDate = 0;
    QString Phone;
    QString AddressLine1;
    QString AddressLine2;
    QString CorrAddressLine1;
    QString CorrAddressLine2;
    QString Voivodeship;
    QString County;
    QString Commune;
    TDateTime StartDate = 0;
    TDateTime CreatedAt = 0;
    TDateTime ModifiedAt = 0;
    QString ZusShortName;

    bool IsBusiness() const { return Kind == TCompanyKind::ckBusiness; }
    bool HasId() const { return Id != 0; }
    // The NIP's digits; ten digits as 3-3-2-2 joined by "-".
    QString NipText() const;
    QString ZusDisplayName() const;
};

struct TCompanyValidationResult {
    TCompanyField Field = TCompanyField::cpfNone;
    QString Message;
    bool HasError() const { return !Message.isEmpty(); }
};

using TCompanyList = std::vector<TCompany>;
using TCompanyFilterFunc = std::function<bool(const TCompany&)>;

ARDENO_DECLARE_EXCEPTION(ECompanyError, Exception);

QString CompanyKindText(TCompanyKind AKind);
int CompanyKindCode(TCompanyKind AKind);
// Raises EArgumentOutOfRange "Nieznany rodzaj firmy: %d." for any other code.
TCompanyKind CompanyKindFromCode(int ACode);
void InitCompany(TCompany& ACompany, TCompanyKind AKind);

TCompany NormalizeCompany(const TCompany& ACompany);
TCompanyValidationResult ValidateCompany(const TCompany& ACompany);

QString DigitsOnly(const QString& AText);
bool IsValidNip(const QString& ANip);
bool IsValidRegon(const QString& ARegon);
bool IsValidBdo(const QString& ABdo);
bool IsValidEmail(const QString& AEmail);

int CompanyListCount(const TCompanyList& AList);
void AppendCompany(TCompanyList& AList, const TCompany& ACompany);
int IndexOfCompanyId(const TCompanyList& AList, int AId);
