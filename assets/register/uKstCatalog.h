#pragma once
// The fixed-asset classification (KŚT 2016) and the list of annual depreciation rates held in memory,
// read from two semicolon-separated texts, with the rules keyed on a symbol's group that the card
// validation applies.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class TXmlSchemaRepository;

ARDENO_DECLARE_EXCEPTION(EKstError, Exception);

inline const QString KstNoDataMessage = QStringLiteral("Brak danych klasyfikacji KŚT lub wykazu stawek amortyzacyjnych.");
// What a register on the rate list alone still does, said once where a symbol is chosen.
inline const QString KstNoClassificationMessage = QStringLiteral(
    "Brak danych klasyfikacji KŚT 2016 - symbol sprawdzany jest z wykazem stawek amortyzacyjnych: stawka z wykazu, "
    "najwyższa stawka wykazu i obniżenie stawki są sprawdzane, symbol wpisuje się ręcznie (3 cyfry), bez listy i opisu rodzajów.");

struct TKstItem {
    QString Symbol;
    qint32 Level = 0;
    QString Name;

    QString Text() const { return Symbol + u' ' + Name; }
};

struct TKstRate {
    QString Position;
    Currency Rate;
    QString Symbol;
    bool WholeSymbol = false;
    QString Name;

    QString Text() const;
};

class TKstCatalog {
public:
    TKstCatalog() = default;

    // Replaces the whole content; a bad line raises EKstError and leaves what was read before it.
    void Load(const QString& AItemsCsv, const QString& ARatesCsv, const QString& ASource);
    // The rate list without the classification: symbols are then checked against the list's symbols only.
    void LoadRates(const QString& ARatesCsv, const QString& ASource);

    // Over the copy that comes with the program; a load error propagates.
    static std::unique_ptr<TKstCatalog> CreateBuiltIn();
    // Over the versions of the schema store valid on ADate, else the built-in copy.
    static std::unique_ptr<TKstCatalog> CreateFrom(TXmlSchemaRepository* ARepository, TDateTime ADate);

    const QList<TKstItem>& Items() const { return FItems; }
    const QList<TKstRate>& Rates() const { return FRates; }
    const QString& Source() const { return FSource; }
    bool HasClassification() const { return !FItems.isEmpty(); }
    // KstNoClassificationMessage when the classification is missing, else empty.
    QString MissingDataText() const;
    // The first error of a symbol typed on a card, checked as far as the catalog reaches; empty when none.
    QString SymbolError(const QString& ASymbol) const;
    // Without the classification: the notice for a symbol the rate list does not cover; empty otherwise.
    QString UnlistedSymbolText(const QString& ASymbol) const;

    bool TryFind(const QString& ASymbol, TKstItem& AItem) const;
    QList<TKstItem> Kinds() const;
    QString Describe(const QString& ASymbol) const;
    QList<TKstRate> RatesFor(const QString& ASymbol) const;
    bool DefaultRate(const QString& ASymbol, TKstRate& ARate) const;

private:
    void ReadItems(const QString& AItemsCsv);
    void ReadRates(const QString& ARatesCsv);

    QList<TKstItem> FItems;
    QList<TKstRate> FRates;
    QHash<QString, int> FIndex;
    QString FSource;
};

// The group: the first character of the trimmed symbol, the character 0 for an empty one.
QChar KstGroup(const QString& ASymbol);
QString KstNotDepreciableText(const QString& ASymbol);
bool IsPassengerCarKst(const QString& ASymbol);
bool IsBuildingKst(const QString& ASymbol);
bool IsDegressiveKst(const QString& ASymbol);
bool IsDeMinimisOneOffKst(const QString& ASymbol);
bool IsNewAssetOneOffKst(const QString& ASymbol);
Currency KstMaxCoefficient(const QString& ASymbol);
// The shortest period in months of an individual rate; 0 for a group without one.
int IndividualMinMonths(const QString& ASymbol, Currency AValue, bool AShortBuilding, int AYearsUsedBefore);
