#pragma once
// Supplied indicator values: the built-in list that comes with the program and the maker's indicator
// file (structure "WSKAZNIKI" of the schema store, semicolon-separated text). Nothing here writes.

#include "refdata/indicators/uIndicatorCatalog.h"

#include <QStringList>
#include <functional>

class TXmlSchemaRepository;

struct TIndicatorCatalogFile {
    QString Source;
    TIndicatorValues Values;
    QStringList Warnings;

    QString WarningText() const { return Warnings.join(QStringLiteral("; ")); }
};

inline const QString IndicatorFileStructure = QStringLiteral("WSKAZNIKI");
inline const QString IndicatorFileHeader = QStringLiteral("kod;obowiazuje_od;wartosc;akt_prawny");

// Never raises for bad content: each problem becomes a warning and its line is left out.
TIndicatorCatalogFile ParseIndicatorFile(const QString& AText, const QString& ASource);

using TIndicatorCatalogReader = std::function<TIndicatorCatalogFile()>;

class TIndicatorSchemaSource {
public:
    // The file valid on the day (0 = today); the empty record without a repository or a file.
    static TIndicatorCatalogFile ReadFile(TXmlSchemaRepository* ARepository, TDateTime ADay);
    static TIndicatorCatalogReader Reader(TXmlSchemaRepository* ARepository);
};

// The day from which the built-in values cover every indicator: 1 January 2025. The domestic per diem and
// the mileage maxima reach further back, for business trips settled by the rules of their own day.
TDateTime IndicatorCatalogStart();
TIndicatorValues BuiltInIndicatorValues();
// Overriding values replace base values of the same code and day in place; the rest are appended.
TIndicatorValues MergeIndicatorValues(const TIndicatorValues& ABase, const TIndicatorValues& AOverriding);
