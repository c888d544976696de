/*
 * Turns records of other modules into analytic items for the ledger's chart of accounts. For the
 * six registers kept in tables, a small builder maps one record to one item, and both Find and
 * GetItems go through it, so a looked-up item matches its list entry. These providers check for
 * the module's table and then open a short-lived repository on the shared connection. Tax offices
 * come from the office list and currencies from a built-in code table, so both still answer
 * without a database. The providers hold no records between calls, and each Find clears its result
 * before it can fail.
 */
#include "ledger/links/uKrLinkDictionaries.h"

#include "db/uSessionUser.h"
#include "users/uUsers.h"
#include "payroll/model/uPayrollValidation.h"
#include "payroll/model/uCivilContract.h"

#include "assets/register/uFixedAssetRepository.h"
#include "assets/vehicles/uVehicleRepository.h"
#include "contractors/register/uContractorRepository.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "projects/uProjectRepository.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "vat/register/uTaxOffices.h"
#include "ledger/posting/uKrSourceTools.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "platform/rtl/Format.h"

namespace {

// Falls back to the short name only when the full one is blank after trimming; the full name
// itself is passed on untrimmed. No code is given, so the id becomes the code at the width of 5:
// contractor 42 gets 00042.
TKrDictionaryItem KrContractorItem(const TContractor& AContractor)
{
    const QString name = AContractor.Name.trimmed().isEmpty() ? AContractor.ShortName : AContractor.Name;
    return TKrSourceTools::DictionaryItem(kdkContractor, AContractor.Id, QString(), name, 5);
}

TKrDictionaryItem KrBankAccountItem(const TCompanyBankAccount& AAccount)
{
    return TKrSourceTools::DictionaryItem(kdkBankAccount, AAccount.Id, QString(), AAccount.DisplayText(), 3);
}

// Trims the inventory number but not the name; the space between them stays even when the number
// is blank.
TKrDictionaryItem KrFixedAssetItem(const TFixedAsset& AAsset)
{
    return TKrSourceTools::DictionaryItem(kdkFixedAsset, AAsset.Id, QString(), AAsset.InventoryNumber.trimmed() + u' ' + AAsset.Name, 5);
}

TKrDictionaryItem KrVehicleItem(const TVehicle& AVehicle)
{
    return TKrSourceTools::DictionaryItem(kdkVehicle, AVehicle.Id, QString(),
                                          Format(QStringLiteral("%s %s %s"), AVehicle.RegistrationNumber, AVehicle.Make, AVehicle.Model), 3);
}

TKrDictionaryItem KrProjectItem(const TProject& AProject)
{
    return TKrSourceTools::DictionaryItem(kdkProject, AProject.Id, QString(),
                                          AProject.Code.trimmed() + u' ' + AProject.Name, 4);
}

TKrDictionaryItem KrEmployeeItem(const TContractPerson& APerson)
{
    return TKrSourceTools::DictionaryItem(kdkEmployee, APerson.Id, QString(), APerson.FullName(), 4);
}

} // namespace

TContractPersons KrCompanyPersons(TDbConnection* AConnection, qint32 ACompanyId)
{
    // The connection is tested first because the table test dereferences it. Without the table no
    // repository is made.
    if (!AConnection || !TableExists(*AConnection, QStringLiteral("umowa_wykonawca")))
        return {};
    TCivilContractRepository persons(AConnection);
    // The books' dictionary of employees under their own right (never for nobody signed in).
    const TCausedWriteScope books(GrantedRights(CivilContractsFunction, {upView}));
    // The granted view right holds only while the scope object above lives, so the read has to
    // finish inside this block; the returned list is complete before the scope ends.
    return persons.GetPersons(ACompanyId, true);
}

bool TKrDictionaryProviderBase::HasTable(const char* ATable) const
{
    // The null test must stay on the left, as the right side dereferences the connection. A
    // provider built without a connection therefore gets false here instead of a crash.
    return FConnection && TableExists(*FConnection, QString::fromLatin1(ATable));
}

// Narrows to the company through the repository's constructor, not by comparing CompanyId
// afterwards as the other registers do; a shared contractor is therefore found as well.
bool TKrContractorDictionary::Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    // Cleared before the first exit, so a caller that reuses one item does not keep the previous
    // hit after a false return.
    AItem = TKrDictionaryItem();
    if (!HasTable("kontrahent"))
        return false;
    TContractorRepository contractors(FConnection, ACompanyId);
    TContractor c;
    if (!contractors.FindById(AObjectId, c))
        return false;
    AItem = KrContractorItem(c);
    return true;
}

TKrDictionaryItems TKrContractorDictionary::GetItems(qint32 ACompanyId)
{
    TKrDictionaryItems items;
    if (!HasTable("kontrahent"))
        return items;
    TContractorRepository contractors(FConnection, ACompanyId);
    for (const TContractor& c : contractors.GetContractors(false))
        items.append(KrContractorItem(c));
    return items;
}

bool TKrBankAccountDictionary::Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    AItem = TKrDictionaryItem();
    if (!HasTable("firma_rachunek"))
        return false;
    TTransferRepository accounts(FConnection);
    TCompanyBankAccount a;
    // The account is looked up by its id alone, so the company is compared afterwards: account 7
    // of company 2, asked for company 1, gives false and an empty item.
    if (!accounts.FindAccount(AObjectId, a) || a.CompanyId != ACompanyId)
        return false;
    AItem = KrBankAccountItem(a);
    return true;
}

TKrDictionaryItems TKrBankAccountDictionary::GetItems(qint32 ACompanyId)
{
    TKrDictionaryItems items;
    if (!HasTable("firma_rachunek"))
        return items;
    TTransferRepository accounts(FConnection);
    // The repository takes the company itself, so the list needs no ownership test; the false lets
    // inactive accounts in.
    for (const TCompanyBankAccount& a : accounts.GetAccounts(ACompanyId, false))
        items.append(KrBankAccountItem(a));
    return items;
}

bool TKrFixedAssetDictionary::Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    AItem = TKrDictionaryItem();
    if (!HasTable("srodek_trwaly"))
        return false;
    TFixedAssetRepository assets(FConnection);
    TFixedAsset a;
    // The company may be compared only after the look-up has succeeded, because until then the
    // card holds no record.
    if (!assets.FindById(AObjectId, a) || a.CompanyId != ACompanyId)
        return false;
    AItem = KrFixedAssetItem(a);
    return true;
}

TKrDictionaryItems TKrFixedAssetDictionary::GetItems(qint32 ACompanyId)
{
    TKrDictionaryItems items;
    if (!HasTable("srodek_trwaly"))
        return items;
    TFixedAssetRepository assets(FConnection);
    for (const TFixedAsset& a : assets.GetAssets(ACompanyId))
        items.append(KrFixedAssetItem(a));
    return items;
}

bool TKrVehicleDictionary::Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    AItem = TKrDictionaryItem();
    if (!HasTable("pojazd"))
        return false;
    TVehicleRepository vehicles(FConnection);
    TVehicle v;
    // A missing vehicle and one of another company give the same answer, so the caller cannot tell
    // them apart.
    if (!vehicles.FindById(AObjectId, v) || v.CompanyId != ACompanyId)
        return false;
    AItem = KrVehicleItem(v);
    return true;
}

TKrDictionaryItems TKrVehicleDictionary::GetItems(qint32 ACompanyId)
{
    TKrDictionaryItems items;
    if (!HasTable("pojazd"))
        return items;
    TVehicleRepository vehicles(FConnection);
    for (const TVehicle& v : vehicles.GetVehicles(ACompanyId))
        items.append(KrVehicleItem(v));
    return items;
}

bool TKrProjectDictionary::Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    AItem = TKrDictionaryItem();
    if (!HasTable("projekt"))
        return false;
    TProjectRepository projects(FConnection);
    TProject p;
    if (!projects.FindProject(AObjectId, p) || p.CompanyId != ACompanyId)
        return false;
    AItem = KrProjectItem(p);
    return true;
}

TKrDictionaryItems TKrProjectDictionary::GetItems(qint32 ACompanyId)
{
    TKrDictionaryItems items;
    if (!HasTable("projekt"))
        return items;
    TProjectRepository projects(FConnection);
    // True keeps closed projects in the list, in line with Find, which does not look at a
    // project's state.
    for (const TProject& p : projects.GetProjectList(ACompanyId, true))
        items.append(KrProjectItem(p));
    return items;
}

bool TKrEmployeeDictionary::Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    AItem = TKrDictionaryItem();
    if (!HasTable("umowa_wykonawca"))
        return false;
    TCivilContractRepository persons(FConnection);
    TContractPerson p;
    if (!persons.FindPerson(AObjectId, p) || p.CompanyId != ACompanyId)
        return false;
    AItem = KrEmployeeItem(p);
    return true;
}

TKrDictionaryItems TKrEmployeeDictionary::GetItems(qint32 ACompanyId)
{
    TKrDictionaryItems items;
    // No HasTable call is needed here: KrCompanyPersons tests the connection and the table itself
    // and brings the view right for the read. A missing table just leaves the loop empty.
    for (const TContractPerson& p : KrCompanyPersons(FConnection, ACompanyId))
        items.append(KrEmployeeItem(p));
    return items;
}

// Ignores the company and does not ask HasTable, because this provider is built with a null
// connection, for which that test is false.
bool TKrTaxOfficeDictionary::Find(qint32, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    AItem = TKrDictionaryItem();
    // Zero, negative ids and ids longer than four digits are refused before the list is fetched.
    if (AObjectId < 1 || AObjectId > 9999)
        return false;
    const TTaxOfficeList offices = TaxOfficeList();
    // Office codes are text with leading zeros while the id is a number, so the id is padded back:
    // 202 becomes 0202. Without the padding an office whose code starts with 0 would not be found.
    const int index = IndexOfTaxOffice(offices, QStringLiteral("%1").arg(AObjectId, 4, 10, QLatin1Char('0')));
    if (index < 0)
        return false;
    const TTaxOffice& office = offices[static_cast<size_t>(index)];
    AItem = TKrSourceTools::DictionaryItem(kdkTaxOffice, AObjectId, office.Code, office.DisplayName(), 4);
    return true;
}

TKrDictionaryItems TKrTaxOfficeDictionary::GetItems(qint32)
{
    TKrDictionaryItems items;
    for (const TTaxOffice& office : TaxOfficeList()) {
        bool ok = false;
        // The reverse of the padding in Find: code 0202 gives id 202. A code that is not a number,
        // or comes to 0, is left out, since it yields no usable id.
        const int id = office.Code.trimmed().toInt(&ok);
        if (ok && id > 0)
            items.append(TKrSourceTools::DictionaryItem(kdkTaxOffice, id, office.Code, office.DisplayName(), 4));
    }
    return items;
}

// The number serves as the object id of a currency item, so changing one here changes the id under
// which that currency is found. The list is built on the first call and lives as long as the
// program, which makes the returned reference lasting.
const QList<TKrCurrencyCode>& TKrCurrencyDictionary::Codes()
{
    static const QList<TKrCurrencyCode> codes{
        {QStringLiteral("AUD"), 36},  {QStringLiteral("BGN"), 975}, {QStringLiteral("BRL"), 986}, {QStringLiteral("CAD"), 124},
        {QStringLiteral("CHF"), 756}, {QStringLiteral("CLP"), 152}, {QStringLiteral("CNY"), 156}, {QStringLiteral("CZK"), 203},
        {QStringLiteral("DKK"), 208}, {QStringLiteral("EUR"), 978}, {QStringLiteral("GBP"), 826}, {QStringLiteral("HKD"), 344},
        {QStringLiteral("HUF"), 348}, {QStringLiteral("IDR"), 360}, {QStringLiteral("ILS"), 376}, {QStringLiteral("INR"), 356},
        {QStringLiteral("ISK"), 352}, {QStringLiteral("JPY"), 392}, {QStringLiteral("KRW"), 410}, {QStringLiteral("MXN"), 484},
        {QStringLiteral("MYR"), 458}, {QStringLiteral("NOK"), 578}, {QStringLiteral("NZD"), 554}, {QStringLiteral("PHP"), 608},
        {QStringLiteral("RON"), 946}, {QStringLiteral("SEK"), 752}, {QStringLiteral("SGD"), 702}, {QStringLiteral("THB"), 764},
        {QStringLiteral("TRY"), 949}, {QStringLiteral("UAH"), 980}, {QStringLiteral("USD"), 840}, {QStringLiteral("XDR"), 960},
        {QStringLiteral("ZAR"), 710}};
    return codes;
}

// Only the argument is trimmed and upper-cased, so the table has to hold capital letters: "eur "
// gives 978. No row has the number 0, which leaves it free to mean unknown.
qint32 TKrCurrencyDictionary::NumericCode(const QString& ACurrency)
{
    const QString letter = ACurrency.trimmed().toUpper();
    for (const TKrCurrencyCode& code : Codes())
        if (code.Letter == letter)
            return code.Numeric;
    return 0;
}

QString TKrCurrencyDictionary::LetterCode(qint32 ANumeric)
{
    for (const TKrCurrencyCode& code : Codes())
        if (code.Numeric == ANumeric)
            return code.Letter;
    return QString();
}

// Answers from the built-in table without touching the connection, so a currency is found even
// when no rates are stored for it and GetItems leaves it out.
bool TKrCurrencyDictionary::Find(qint32, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    AItem = TKrDictionaryItem();
    const QString letter = LetterCode(AObjectId);
    if (letter.isEmpty())
        return false;
    AItem = TKrSourceTools::DictionaryItem(kdkCurrency, AObjectId, letter, letter, 3);
    return true;
}

TKrDictionaryItems TKrCurrencyDictionary::GetItems(qint32)
{
    QStringList letters;
    if (HasTable("kurs_waluty"))
        letters = TExchangeRateRepository(FConnection).GetCurrencies(0, 0);
    // A missing table and a table without currencies end the same way, with the built-in codes.
    // Stored currencies replace that list and do not extend it: with rates for EUR and USD alone,
    // just those two are offered.
    if (letters.isEmpty())
        for (const TKrCurrencyCode& code : Codes())
            letters << code.Letter;
    TKrDictionaryItems items;
    for (const QString& letter : letters) {
        const qint32 numeric = NumericCode(letter);
        // A stored currency without a row in the code table has no id and is dropped, as Find
        // could not resolve it later.
        if (numeric > 0)
            items.append(TKrSourceTools::DictionaryItem(kdkCurrency, numeric, letter, letter, 3));
    }
    return items;
}
