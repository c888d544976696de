#pragma once
// The scheme engine turns a neutral source document into an accounting document by a posting scheme.
// Here: how it reads a source document — the texts and amounts that conditions and expressions name,
// the posting and due dates, the header of the document to be built and the text of each entry.
// None of these needs an engine object or raises for bad content.
// The engine object itself chooses the scheme, finds the year and period, expands the positions, resolves
// the accounts and checks the balance. Problems of a document are issues of the result, never exceptions;
// database and dictionary failures pass through.

#include "ledger/posting/uKrSchemes.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <memory>

class TKrRepository;
class TKrSchemeRepository;

// What the engine built from one source document.
struct TKrPostingResult {
    TKrDocument Document; // buffer state, Id 0
    qint32 SchemeId = 0;  // 0 when no scheme was found
    QString SchemeName;
    TKrPostingIssues Issues;

    bool Succeeded() const { return !TKrPostingIssueArrayHelper::HasErrors(Issues); }
    QString FirstError() const { return TKrPostingIssueArrayHelper::FirstError(Issues); }
};

class TKrSchemeEngine {
public:
    // Raises EArgumentNilException without the books; neither repository is owned; ASchemes and
    // ADictionary may be empty.
    TKrSchemeEngine(TKrRepository* ABooks, TKrSchemeRepository* ASchemes, std::shared_ptr<IKrDictionary> ADictionary,
                    const QString& AUser);

    TKrRepository& Books() const { return *FBooks; }
    TKrSchemeRepository* Schemes() const { return FSchemes; }
    const std::shared_ptr<IKrDictionary>& Dictionary() const { return FDictionary; }
    void SetDictionary(std::shared_ptr<IKrDictionary> ADictionary) { FDictionary = std::move(ADictionary); }
    const QString& User() const { return FUser; }
    void SetUser(const QString& AUser) { FUser = AUser; }

    // Forgets years, periods, chart, category accounts and schemes read so far.
    void ClearCache();
    // The company's active schemes of the kind when it has any scheme of that kind (AStandard False), else
    // the standard ones; in selection order.
    TKrSchemes SchemesFor(qint32 ACompanyId, TKrSourceKind AKind, bool& AStandard, TKrUnitType AUnitType);
    // The first non-default scheme whose condition holds, else the first default one.
    bool SelectScheme(const TKrSchemes& ACandidates, const TKrSourceDocument& ASource, TKrScheme& AScheme);
    // ACreateAccounts False only reads: sub-accounts still missing are reported as to be created, id 0.
    TKrPostingResult Build(qint32 ACompanyId, const TKrSourceDocument& ASource, const TKrScheme& AScheme, bool ACreateAccounts);
    TKrPostingResult BuildAuto(qint32 ACompanyId, const TKrSourceDocument& ASource, bool ACreateAccounts);

    // What one position sees of the document in one repetition: a line, a group of lines, or (HasLine
    // False) the document as a whole.
    struct TLineContext {
        TKrNamedValues Values;
        TKrNamedIds Refs;
        TKrNamedTexts Attributes;
        QString Category;      // trimmed, upper-cased
        QString VatRate;       // trimmed
        QString AccountNumber; // normalised
        QString Description;
        qint32 ProjectId = 0;
        bool HasLine = false;
    };

    // An attribute of the name (any ASCII case) or the built-in WALUTA, RODZAJ_DOWODU, NUMER.
    static bool DocumentText(const TKrSourceDocument& ASource, const QString& AName, QString& AText);
    // The document's amount of the name, else the total of its lines' amounts of that name.
    static Currency DocumentValue(const TKrSourceDocument& ASource, const QString& AName);
    static bool FindText(const TKrNamedTexts& ATexts, const QString& AName, QString& AText);
    // The day of the posting date, else of the operation date, else of the issue date; 0 without any.
    static TDateTime PostingDateOf(const TKrSourceDocument& ASource);
    // From the attribute TERMIN (yyyy-mm-dd) or the value TERMIN_DNI (days after the issue date); 0 when
    // there is none. A bad one gives 0 and a warning text in AError.
    static TDateTime DueDateOf(const TKrSourceDocument& ASource, QString& AError);
    // The ledger document of the source without year, period, journal and entries.
    static TKrDocument BaseDocument(qint32 ACompanyId, const TKrSourceDocument& ASource);
    // The text of one entry from the position's template with {NUMER} {OPIS} {KONTRAHENT} {KATEGORIA}
    // {STAWKA} {POZYCJA}; at most 200 characters.
    static QString EntryText(const TKrSourceDocument& ASource, const TLineContext& AContext, const QString& ATemplate);

    struct TResolvedAccount {
        qint32 Id = 0; // 0 for an account created only when the document is posted
        QString Number;
    };

private:
    const TKrYears& YearsOf(qint32 ACompanyId);
    const TKrPeriods& PeriodsOf(qint32 AYearId);
    const TKrAccounts& AccountsOf(qint32 AYearId);
    void IndexAccount(int AIndex);
    const TKrCategoryAccounts& CategoriesOf(qint32 ACompanyId);
    const TKrCategoryAccounts& StandardCategoriesOf(TKrUnitType AUnitType);
    const TKrSchemes& CompanySchemesOf(qint32 ACompanyId);
    bool YearOfDate(qint32 ACompanyId, TDateTime ADate, TKrYear& AYear);

    QList<TLineContext> ContextsOf(const TKrSourceDocument& ASource, TKrSchemeRepeat AMode) const;
    bool ResolveAccount(qint32 ACompanyId, const TKrYear& AYear, const TKrSourceDocument& ASource, const TLineContext& AContext,
                        const QString& APattern, bool ACreateAccounts, int ALine, TKrPostingIssues& AIssues,
                        TResolvedAccount& AAccount);
    bool ResolveAccountVariant(qint32 ACompanyId, const TKrYear& AYear, const TKrSourceDocument& ASource,
                               const TLineContext& AContext, const QString& AVariant, bool ACreateAccounts, int ALine,
                               TKrPostingIssues& AIssues, TResolvedAccount& AAccount, bool& AHinted);
    bool ResolveDictionaryAccount(const TKrYear& AYear, const QString& ABase, const TKrDictionaryItem& AItem,
                                  bool ACreateAccounts, int ALine, TKrPostingIssues& AIssues, TResolvedAccount& AAccount);

    TKrRepository* FBooks;
    TKrSchemeRepository* FSchemes;
    std::shared_ptr<IKrDictionary> FDictionary;
    QString FUser;
    qint32 FYearsCompany = 0;
    TKrYears FYears;
    qint32 FPeriodsYear = 0;
    TKrPeriods FPeriods;
    qint32 FAccountsYear = 0;
    TKrAccounts FAccounts;
    QHash<qint32, QString> FParentUsage; // dictionary parents without analytics: what entries stop their first one
    QSet<qint32> FParents;
    QHash<QString, int> FAccountByNumber;                 // into FAccounts
    QHash<QString, QStringList> FPatternVariants;         // an account pattern's variants, by the pattern as written
    QHash<QPair<qint32, qint32>, int> FAccountByObject;   // (parent id, object id) into FAccounts
    qint32 FCategoriesCompany = 0;
    TKrCategoryAccounts FCategories;
    bool FStandardLoaded = false;
    TKrUnitType FStandardUnitType = kutSmall;
    TKrCategoryAccounts FStandardCategories;
    qint32 FSchemesCompany = 0;
    TKrSchemes FCompanySchemes;
    QHash<QPair<int, int>, TKrSchemes> FStandardSchemes; // (source kind, unit type)
};
