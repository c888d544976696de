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
#include "ledger/posting/uKrSourceTools.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "platform/rtl/Format.h"

namespace {

TKrDictionaryItem KrContractorItem(const TContractor& AContractor)
{
    const QString name = AContractor.Name.trimmed().isEmpty() ? AContractor.ShortName : AContractor.Name;
    return TKrSourceTools::DictionaryItem(kdkContractor, AContractor.Id, QString(), name, 5);
}

TKrDictionaryItem KrBankAccountItem(const TCompanyBankAccount& AAccount)
{
    return TKrSourceTools::DictionaryItem(kdkBankAccount, AAccount.Id, QString(), AAccount.DisplayText(), 3);
}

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
    if (!AConnection || !TableExists(*AConnection, QStringLiteral("umowa_wykonawca")))
        return {};
    TCivilContractRepository persons(AConnection);
    // The books' dictionary of employees under their own right (never for nobody signed in).
    const TCausedWriteScope books(GrantedRights(CivilContractsFunction, {upView}));
    return persons.GetPersons(ACompanyId, true);
}

bool TKrDictionaryProviderBase::HasTable(const char* ATable) const
{
    return FConnection && TableExists(*FConnection, QString::fromLatin1(ATable));
}

bool TKrContractorDictionary::Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem)
{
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
    for (const TContractPerson& p : KrCompanyPersons(FConnection, ACompanyId))
        items.append(KrEmployeeItem(p));
    return items;
}
