#include "ledger/links/uKrLinkDictionaries.h"

#include "contractors/register/uContractorRepository.h"
#include "db/uDbMigrations.h"
#include "finance/transfers/uTransferRepository.h"
#include "ledger/posting/uKrSourceTools.h"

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

} // namespace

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
