#pragma once
// The program's built-in posting knowledge: standard schemes of the source kinds, standard category
// accounts, and the registry through which other modules add their own (template providers).
// Both sets depend on the kind of accounting unit of the company's fiscal year.

#include "ledger/posting/uKrSchemes.h"

#include <functional>

using TKrTemplateSchemes = std::function<TKrSchemes(TKrUnitType AUnitType)>;
using TKrTemplateCategories = std::function<TKrCategoryAccounts(TKrUnitType AUnitType)>;
// Fills a sample source document for the scheme at the date; True when it did.
using TKrTemplateSample = std::function<bool(const TKrScheme& AScheme, TDateTime ADate, TKrSourceDocument& ASample)>;

// One module's contribution; any of the three may be empty.
struct TKrTemplateProvider {
    QString Name;
    TKrTemplateSchemes Schemes;
    TKrTemplateCategories Categories;
    TKrTemplateSample Sample;
};
using TKrTemplateProviders = QList<TKrTemplateProvider>;

class TKrStandardSchemes {
public:
    // Adds the provider, or replaces the one of the same name (trimmed, any ASCII case) in its place.
    // A blank name raises EArgumentException "Rejestracja wzorców schematów wymaga nazwy modułu.".
    static void RegisterProvider(const QString& AName, TKrTemplateSchemes ASchemes, TKrTemplateCategories ACategories,
                                 TKrTemplateSample ASample);
    static void UnregisterProvider(const QString& AName);
    // The providers in registration order, as they are now.
    static TKrTemplateProviders Providers();

    // The twelve built-in schemes; a non-profit unit has no EU and export sales (ten).
    static TKrSchemes BuiltInSchemes(TKrUnitType AUnitType);
    // The built-in schemes merged with every provider's schemes, providers in registration order, but for
    // the providers named in AExcept (any ASCII case).
    static TKrSchemes Schemes(TKrUnitType AUnitType, const QStringList& AExcept = {});
    // The active standard schemes of one source kind, by Order and then Id.
    static TKrSchemes ForSource(TKrSourceKind AKind, TKrUnitType AUnitType);
    static TKrCategoryAccounts BuiltInCategoryAccounts(TKrUnitType AUnitType);
    // The built-in category accounts, then the providers' ones whose kind and code are not there yet, but for
    // the providers named in AExcept.
    static TKrCategoryAccounts CategoryAccounts(TKrUnitType AUnitType, const QStringList& AExcept = {});

    // Puts a copy of a provider's scheme into the list: in place of the scheme of the same source and
    // name (any ASCII case), else of the first default one of its source when it is itself default,
    // else at the end.
    static void MergeScheme(TKrSchemes& AList, const TKrScheme& AScheme);
    // The EU and export sales schemes: receivable, revenue by the line's account or the given one for
    // products and services, by category account otherwise, output VAT.
    // A made-up source document for the preview of the scheme: a provider's sample, else the built-in
    // one, with the first of the usual attribute variants that satisfies the scheme's condition.
    static TKrSourceDocument SampleDocument(const TKrScheme& AScheme, TDateTime ADate);
    static TKrSourceDocument BuiltInSample(TKrSourceKind AKind, TDateTime ADate);
    static TKrScheme ForeignSalesScheme(const QString& AName, const QString& ACondition, const QString& ARevenueAccount,
                                        const QString& ALabel, int AOrder, const QString& ADescription);
};

// The scheme's condition on the document as the engine reads it; an unreadable condition gives False.
bool SchemeConditionHolds(const QString& ACondition, const TKrSourceDocument& ASource);

// A made-up analytic dictionary for previews: every object id above 0 of every kind is an item.
class TKrSampleDictionary : public IKrDictionary {
public:
    bool Find(qint32 ACompanyId, TKrDictionaryKind AKind, qint32 AObjectId, TKrDictionaryItem& AItem) override;
    TKrDictionaryItems GetItems(qint32 ACompanyId, TKrDictionaryKind AKind) override;
};
