#pragma once
// Analytic items of the chart over the modules' registers: one provider per dictionary kind, each reading
// its module through the module's repository on the connection it was given (not owned). A database
// without the module's table gives no items and finds nothing.

#include "ledger/posting/uKrSources.h"
#include "payroll/model/uCivilContract.h"

class TDbConnection;

// Every person of the company's civil-contract register, inactive ones included, in the register's order;
// empty without a connection or while the table "umowa_wykonawca" is missing.
TContractPersons KrCompanyPersons(TDbConnection* AConnection, qint32 ACompanyId);

class TKrDictionaryProviderBase : public IKrDictionaryProvider {
public:
    TKrDictionaryProviderBase(TDbConnection* AConnection, TKrDictionaryKind AKind) : FConnection(AConnection), FKind(AKind) {}
    TKrDictionaryKind Kind() override { return FKind; }

protected:
    // The connection is set and the module's table exists on it.
    bool HasTable(const char* ATable) const;

    TDbConnection* FConnection;
    TKrDictionaryKind FKind;
};

// Contractors of the company (its own and the shared ones): code the id in five digits, name the full
// name or else the short one.
class TKrContractorDictionary : public TKrDictionaryProviderBase {
public:
    explicit TKrContractorDictionary(TDbConnection* AConnection) : TKrDictionaryProviderBase(AConnection, kdkContractor) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;
};

// The company's bank accounts, active or not: code the id in three digits.
class TKrBankAccountDictionary : public TKrDictionaryProviderBase {
public:
    explicit TKrBankAccountDictionary(TDbConnection* AConnection) : TKrDictionaryProviderBase(AConnection, kdkBankAccount) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;
};

// The company's fixed-asset cards: code the id in five digits, name the inventory number and the name.
class TKrFixedAssetDictionary : public TKrDictionaryProviderBase {
public:
    explicit TKrFixedAssetDictionary(TDbConnection* AConnection) : TKrDictionaryProviderBase(AConnection, kdkFixedAsset) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;
};

// The company's vehicles: code the id in three digits, name the registration number, make and model.
class TKrVehicleDictionary : public TKrDictionaryProviderBase {
public:
    explicit TKrVehicleDictionary(TDbConnection* AConnection) : TKrDictionaryProviderBase(AConnection, kdkVehicle) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;
};

// The company's projects, closed ones included: code the id in four digits, name the code and the name; a
// project of another company is not found.
class TKrProjectDictionary : public TKrDictionaryProviderBase {
public:
    explicit TKrProjectDictionary(TDbConnection* AConnection) : TKrDictionaryProviderBase(AConnection, kdkProject) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;
};

// The tax offices of the official dictionary (else the built-in list): the office code as a number is the id.
class TKrTaxOfficeDictionary : public TKrDictionaryProviderBase {
public:
    TKrTaxOfficeDictionary() : TKrDictionaryProviderBase(nullptr, kdkTaxOffice) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;
};

struct TKrCurrencyCode {
    QString Letter;
    qint32 Numeric = 0;
};

// Currencies by their ISO 4217 number: those with stored rates, else the built-in ones; never the złoty.
class TKrCurrencyDictionary : public TKrDictionaryProviderBase {
public:
    explicit TKrCurrencyDictionary(TDbConnection* AConnection) : TKrDictionaryProviderBase(AConnection, kdkCurrency) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;

    static const QList<TKrCurrencyCode>& Codes();
    // 0 when the code is not in the table.
    static qint32 NumericCode(const QString& ACurrency);
    // Empty when the number is not in the table.
    static QString LetterCode(qint32 ANumeric);
};

// The persons of the company's civil-contract register, inactive ones included: code the id in four
// digits, name the full name; a person of another company is not found.
class TKrEmployeeDictionary : public TKrDictionaryProviderBase {
public:
    explicit TKrEmployeeDictionary(TDbConnection* AConnection) : TKrDictionaryProviderBase(AConnection, kdkEmployee) {}
    bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId) override;
};
