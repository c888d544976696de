#pragma once
// Storage of a company's posting schemes with their positions and of its category accounts, over the
// connection of the books (migration module "VerbilSchematy"), and the installation of the standard set.

#include "ledger/core/uKrRepository.h"
#include "ledger/posting/uKrSchemes.h"

class TKrSchemeRepository {
public:
    // Raises EArgumentNilException without the books repository, which is not owned.
    explicit TKrSchemeRepository(TKrRepository* ABooks);

    TKrRepository& Books() const { return *FBooks; }

    // The core tables first, then the pending steps of "VerbilSchematy".
    void CreateSchema();

    TKrSchemes GetSchemes(qint32 ACompanyId);
    bool FindScheme(qint32 AId, TKrScheme& AScheme);
    // Normalises, validates and stores the scheme with all its positions; AScheme becomes the stored one.
    void SaveScheme(TKrScheme& AScheme, const QString& AUser);
    void DeleteScheme(qint32 AId);

    // The kind of accounting unit of the company's latest fiscal year; kutSmall without one.
    TKrUnitType CompanyUnitType(qint32 ACompanyId);
    // The standard schemes of the source kinds the company has no scheme of; returns how many were added.
    int InstallStandardSchemes(qint32 ACompanyId, const QString& AUser);
    // AExcept names template providers whose schemes are left out.
    int InstallStandardSchemes(qint32 ACompanyId, TKrUnitType AUnitType, const QString& AUser,
                               const QStringList& AExcept = {});

    TKrCategoryAccounts GetCategoryAccounts(qint32 ACompanyId);
    bool FindCategoryAccount(qint32 ACompanyId, TKrCategoryKind AKind, const QString& ACode, TKrCategoryAccount& AItem);
    void SaveCategoryAccount(TKrCategoryAccount& AItem, const QString& AUser);
    void DeleteCategoryAccount(qint32 AId);
    int InstallStandardCategoryAccounts(qint32 ACompanyId, const QString& AUser);
    int InstallStandardCategoryAccounts(qint32 ACompanyId, TKrUnitType AUnitType, const QString& AUser,
                                        const QStringList& AExcept = {});

private:
    TKrScheme ReadScheme(const TDbQuery& AQuery) const;
    TKrSchemeLine ReadLine(const TDbQuery& AQuery) const;
    TKrCategoryAccount ReadCategoryAccount(const TDbQuery& AQuery) const;
    bool FindCategoryAccountById(qint32 AId, TKrCategoryAccount& AItem);
    void SaveSchemeUnchecked(TKrScheme& AScheme, const QString& AUser);
    void SaveCategoryAccountUnchecked(TKrCategoryAccount& AItem, const QString& AUser);

    TKrRepository* FBooks;
    TDbConnection* FConnection;
    bool FIsSqlServer;
};

// Registers module "VerbilSchematy" with the global migrator (once).
bool RegisterKrSchemeMigrations();
// Step 1: kr_schemat, kr_schemat_pozycja with its index, kr_konto_kategorii.
void CreateKrSchemeTablesV1(TDbConnection& AConnection);
// Step 2: the category kind may be 1..20 (bank operations are kind 5). A table rebuild on SQLite.
void WidenKrCategoryKindV2(TDbConnection& AConnection);
