#pragma once
// The posting schemes and category accounts the module sources need beyond the built-in ones: offered
// as the template provider "VerbilZrodla" and installed when a company's books are set up.

#include "ledger/posting/uKrSchemeRepository.h"

struct TKrSchemeInstallCounts {
    int StandardSchemes = 0;
    int StandardCategoryAccounts = 0;
    int SourceSchemes = 0;
    int SourceCategoryAccounts = 0;
};

struct TKrSourceSchemes {
    static const char* const ProviderName; // "VerbilZrodla"

    // The VAT settlement (with account 224 for small and other units, without it for micro and
    // non-profit ones), the purchase with self-assessed VAT, the cash documents and the depreciation with
    // the fixed assets (non-deductible depreciation on 400 for non-profit units, else on 408); company 0.
    static TKrSchemes Templates(TKrUnitType AUnitType);
    static TKrCategoryAccounts CategoryAccounts(TKrUnitType AUnitType);
    // One builder per variant, for the installer, which chooses by the company's chart.
    static TKrScheme VatSettlementTemplate(bool AWith224);
    static TKrScheme SelfChargedPurchaseTemplate();
    static TKrScheme CashTemplate();
    // The accruals' month: each schedule line between its two accounts, as the accruals window posts it.
    static TKrScheme AccrualTemplate();
    // ANonDeductible: the account of the depreciation that is no tax cost ("408" or "400").
    static TKrScheme DepreciationTemplate(const QString& ANonDeductible);
    // Lines 16 and 17 of the depreciation template, which an older copy of it lacks.
    static TKrSchemeLines DisposalVatLines();

    // Registers (or replaces) the provider "VerbilZrodla"; UnregisterTemplates removes it.
    static void RegisterTemplates();
    static void UnregisterTemplates();

    // The standard schemes and category accounts of the company's unit type (without what "VerbilZrodla"
    // offers, which is chosen here by the company's actual chart), then the source schemes and source
    // category accounts that are missing. Every step checks first, so a second run saves nothing.
    // Raises EArgumentNilException without a repository.
    static TKrSchemeInstallCounts Install(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, qint32 ACompanyId,
                                          const QString& AUser);
};
