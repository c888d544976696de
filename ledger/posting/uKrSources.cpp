/*
 * Keeps two lists keyed by kind, dictionary providers and document sources, and answers lookups by
 * scanning them from the front. Registering overwrites the entry of the same kind or appends, so a
 * scan may stop at its first match and a replaced entry keeps its place. Dictionary questions go
 * through ProviderOf to a single provider.
 */
#include "ledger/posting/uKrSources.h"

void TKrSourceDictionary::Add(const IKrDictionaryProviderPtr& AProvider)
{
    if (!AProvider)
        return;
    const TKrDictionaryKind kind = AProvider->Kind();
    for (IKrDictionaryProviderPtr& p : FProviders)
        if (p && p->Kind() == kind) {
            p = AProvider;
            return;
        }
    FProviders.append(AProvider);
}

IKrDictionaryProviderPtr TKrSourceDictionary::ProviderOf(TKrDictionaryKind AKind) const
{
    for (const IKrDictionaryProviderPtr& p : FProviders)
        if (p && p->Kind() == AKind)
            return p;
    return {};
}

bool TKrSourceDictionary::HasKind(TKrDictionaryKind AKind) const { return ProviderOf(AKind) != nullptr; }

bool TKrSourceDictionary::Find(qint32 ACompanyId, TKrDictionaryKind AKind, qint32 AObjectId, TKrDictionaryItem& AItem)
{
    // Cleared before the checks, so a caller reusing one item does not see the previous object's
    // data after an early false.
    AItem = TKrDictionaryItem{};
    const IKrDictionaryProviderPtr provider = ProviderOf(AKind);
    if (!provider || AObjectId < 1)
        return false;
    if (!provider->Find(ACompanyId, AObjectId, AItem))
        return false;
    AItem.Kind = AKind;
    AItem.Id = AObjectId;
    return true;
}

TKrDictionaryItems TKrSourceDictionary::GetItems(qint32 ACompanyId, TKrDictionaryKind AKind)
{
    const IKrDictionaryProviderPtr provider = ProviderOf(AKind);
    return provider ? provider->GetItems(ACompanyId) : TKrDictionaryItems{};
}

TKrSourceRegistry::TKrSourceRegistry() : FDictionary(std::make_shared<TKrSourceDictionary>()) {}

void TKrSourceRegistry::AddSource(const IKrDocumentSourcePtr& ASource)
{
    if (!ASource)
        return;
    const TKrSourceKind kind = ASource->Kind();
    // Null sources are turned away above, so the entries are used here without a null test.
    for (IKrDocumentSourcePtr& s : FSources)
        if (s->Kind() == kind) {
            s = ASource;
            return;
        }
    FSources.append(ASource);
}

void TKrSourceRegistry::RemoveSource(TKrSourceKind AKind)
{
    // Runs backwards because removeAt shifts the later entries down; a forward index would step
    // over the one after a removal.
    for (qsizetype i = FSources.size() - 1; i >= 0; --i)
        if (FSources.at(i)->Kind() == AKind)
            FSources.removeAt(i);
}

bool TKrSourceRegistry::FindSource(TKrSourceKind AKind, IKrDocumentSourcePtr& ASource) const
{
    ASource.reset();
    for (const IKrDocumentSourcePtr& s : FSources)
        if (s->Kind() == AKind) {
            ASource = s;
            return true;
        }
    return false;
}
