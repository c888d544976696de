#pragma once
// Where the ledger finds the other modules: the analytic dictionary joined from the modules' dictionary
// providers, and the registry of document sources with at most one source per source kind. The registry
// knows no module; whoever builds it registers the sources and providers.

#include "ledger/core/uKr.h"

#include <QList>
#include <memory>

// One module's analytic dictionary.
class IKrDictionaryProvider {
public:
    virtual ~IKrDictionaryProvider() = default;
    virtual TKrDictionaryKind Kind() = 0;
    // True with the item (code and name filled) when the company has that object.
    virtual bool Find(qint32 ACompanyId, qint32 AObjectId, TKrDictionaryItem& AItem) = 0;
    virtual TKrDictionaryItems GetItems(qint32 ACompanyId) = 0;
};
using IKrDictionaryProviderPtr = std::shared_ptr<IKrDictionaryProvider>;
using IKrDocumentSourcePtr = std::shared_ptr<IKrDocumentSource>;
using TKrDocumentSources = QList<IKrDocumentSourcePtr>;

// The single dictionary over the registered providers, at most one per kind, in registration order.
class TKrSourceDictionary : public IKrDictionary {
public:
    // A null provider is ignored; one of a kind already registered takes the old one's place.
    void Add(const IKrDictionaryProviderPtr& AProvider);
    void Clear() { FProviders.clear(); }
    bool HasKind(TKrDictionaryKind AKind) const;
    // False with an empty item, asking no provider, for a kind without a provider or an id below 1. A found
    // item carries the asked kind and id whatever the provider wrote there.
    bool Find(qint32 ACompanyId, TKrDictionaryKind AKind, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId, TKrDictionaryKind AKind) override;
    const QList<IKrDictionaryProviderPtr>& Providers() const { return FProviders; }

private:
    IKrDictionaryProviderPtr ProviderOf(TKrDictionaryKind AKind) const;

    QList<IKrDictionaryProviderPtr> FProviders;
};

class TKrSourceRegistry {
public:
    TKrSourceRegistry();
    TKrSourceRegistry(const TKrSourceRegistry&) = delete;
    TKrSourceRegistry& operator=(const TKrSourceRegistry&) = delete;

    // The posting planner runs a copy of these in order.
    const TKrDocumentSources& Sources() const { return FSources; }
    // Shared: a caller that keeps the dictionary may go on using it after the registry is gone.
    std::shared_ptr<IKrDictionary> Dictionary() const { return FDictionary; }
    TKrSourceDictionary& DictionaryObject() const { return *FDictionary; }

    // A null source is ignored; a source of a kind already registered takes the old one's position.
    void AddSource(const IKrDocumentSourcePtr& ASource);
    void RemoveSource(TKrSourceKind AKind);
    // False with a null source when no source of the kind is registered.
    bool FindSource(TKrSourceKind AKind, IKrDocumentSourcePtr& ASource) const;
    void AddDictionary(const IKrDictionaryProviderPtr& AProvider) { FDictionary->Add(AProvider); }

private:
    TKrDocumentSources FSources;
    std::shared_ptr<TKrSourceDictionary> FDictionary;
};
