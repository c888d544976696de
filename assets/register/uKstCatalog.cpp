/*
 * Turns two semicolon-separated texts into a classification and a list of depreciation rates, and
 * answers questions about a typed symbol from them. The factories pick the texts, from the schema
 * store or the built-in copy, and Load or LoadRates parses them. After LoadRates the
 * classification is empty, and the symbol checks and descriptions fall back to the rate list. Rate
 * lookups go from the full symbol down to its first character. The functions after the class need
 * no loaded catalog: they decide by the leading digits of the symbol.
 */
#include "assets/register/uKstCatalog.h"

#include "db/uLogger.h"
#include "platform/rtl/Format.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaRepository.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString KstBuiltInSource = QStringLiteral("wbudowane w program");

// Up to and including the space, as the runtime's Trim does.
QString KstTrim(const QString& AText)
{
    // A text of blanks alone moves b up to e, so the result is empty. A no-break space (code 160)
    // is above the limit and stays.
    qsizetype b = 0, e = AText.size();
    while (b < e && AText.at(b).unicode() <= 32)
        ++b;
    while (e > b && AText.at(e - 1).unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}

// Empty lines are kept, so an index plus one is the line number shown in the error messages. A
// lone carriage return stays in its line, and KstTrim drops it at the end of a field.
QStringList KstLines(const QString& AText)
{
    QString t = AText;
    t.remove(QChar(0xFEFF));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

// Exactly ACount fields; the last takes the rest of the line. False when the line has too few semicolons.
bool KstSplit(const QString& ALine, int ACount, QStringList& AFields)
{
    // The caller reuses one list for its whole loop, so the fields of the previous line must go
    // first. With ACount 3, "a;b;c;d" gives "a", "b" and "c;d", so a name may itself contain
    // semicolons. After a false return the list holds just the fields found so far.
    AFields.clear();
    qsizetype from = 0;
    for (int i = 0; i < ACount - 1; ++i) {
        const qsizetype p = ALine.indexOf(u';', from);
        if (p < 0)
            return false;
        AFields << KstTrim(ALine.mid(from, p - from));
        from = p + 1;
    }
    AFields << KstTrim(ALine.mid(from));
    return true;
}

QString KstPercentText(Currency ARate)
{
    return FormatCurr(QStringLiteral("0.##"), ARate);
}

} // namespace

QString TKstRate::Text() const
{
    return KstPercentText(Rate) + QStringLiteral("% - poz. ") + Position + QStringLiteral(", KŚT ") + Symbol
        + QStringLiteral(": ") + Name;
}

void TKstCatalog::ReadItems(const QString& AItemsCsv)
{
    QStringList f;
    const QStringList items = KstLines(AItemsCsv);
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QString& line = items.at(i);
        if (KstTrim(line).isEmpty())
            continue;
        bool ok = KstSplit(line, 3, f);
        int level = 0;
        if (ok)
            level = f.at(1).toInt(&ok);
        // The order of the tests matters: after a failed split the list may be too short to index.
        // The symbol must have as many characters as its level, which lets Describe cut parent
        // symbols out of it by length.
        if (!ok || level < 1 || level > 3 || f.at(0).size() != level)
            throw EKstError(Format(QStringLiteral("Niepoprawny wiersz klasyfikacji KŚT (%d): %s"), int(i + 1), line));
        FItems.append(TKstItem{f.at(0), level, f.at(2)});
        // The index holds positions in FItems, so the list may only grow at its end. For a symbol
        // given twice both rows stay in the list, but the lookup finds the later one.
        FIndex.insert(f.at(0), int(FItems.size() - 1));
    }
}

void TKstCatalog::ReadRates(const QString& ARatesCsv)
{
    QStringList f;
    const QStringList rates = KstLines(ARatesCsv);
    for (qsizetype i = 1; i < rates.size(); ++i) {
        const QString& line = rates.at(i);
        if (KstTrim(line).isEmpty())
            continue;
        // The fields are position, rate, symbol, C or W, and name.
        bool ok = KstSplit(line, 5, f);
        Currency rate;
        // A comma is the only decimal separator of the list.
        if (ok)
            ok = !f.at(1).contains(u'.') && Currency::TryFromString(f.at(1), rate);
        // The leading ok keeps the field accesses off a line that failed to split. The rate must
        // be above 0 and at most 100; C marks a rate for the whole symbol, W one for a part of it.
        ok = ok && rate > Currency() && rate <= Currency::FromInt(100)
            && (f.at(3) == u"C" || f.at(3) == u"W") && !f.at(2).isEmpty();
        if (!ok)
            throw EKstError(Format(QStringLiteral("Niepoprawny wiersz wykazu stawek amortyzacyjnych (%d): %s"),
                                   int(i + 1), line));
        FRates.append(TKstRate{f.at(0), rate, f.at(2), f.at(3) == u"C", f.at(4)});
    }
}

void TKstCatalog::Load(const QString& AItemsCsv, const QString& ARatesCsv, const QString& ASource)
{
    FItems.clear();
    FRates.clear();
    FIndex.clear();
    FSource = ASource;
    ReadItems(AItemsCsv);
    ReadRates(ARatesCsv);
    // Both lists are required here; a catalog with rates alone has to come through LoadRates.
    if (FItems.isEmpty() || FRates.isEmpty())
        throw EKstError(KstNoDataMessage);
}

void TKstCatalog::LoadRates(const QString& ARatesCsv, const QString& ASource)
{
    // The items are cleared too, since HasClassification looks at FItems: leftovers of an earlier
    // Load would switch the symbol checks back to the old classification.
    FItems.clear();
    FRates.clear();
    FIndex.clear();
    FSource = ASource;
    ReadRates(ARatesCsv);
    if (FRates.isEmpty())
        throw EKstError(KstNoDataMessage);
}

QString TKstCatalog::MissingDataText() const
{
    return HasClassification() ? QString() : KstNoClassificationMessage;
}

QString TKstCatalog::SymbolError(const QString& ASymbol) const
{
    const QString s = KstTrim(ASymbol);
    // A blank symbol is no error here; whether one is required is left to the caller.
    if (s.isEmpty())
        return QString();
    if (HasClassification()) {
        TKstItem item;
        // Groups and subgroups are in the index too, so a found symbol must also be of level 3.
        if (!TryFind(s, item) || item.Level != 3)
            return Format(QStringLiteral("Symbol %s nie jest rodzajem KŚT 2016 - wybierz rodzaj z klasyfikacji."), s);
        return QString();
    }
    static const QRegularExpression kind(QStringLiteral("^[0-9]{3}$"));
    if (!kind.match(s).hasMatch())
        return Format(QStringLiteral("Symbol %s nie jest rodzajem KŚT - wpisz rodzaj (3 cyfry)."), s);
    return QString();
}

QString TKstCatalog::UnlistedSymbolText(const QString& ASymbol) const
{
    const QString s = KstTrim(ASymbol);
    // Land and dwellings are not depreciated, so the rate list need not name them.
    if (HasClassification() || s.isEmpty() || !RatesFor(s).isEmpty() || !KstNotDepreciableText(s).isEmpty())
        return QString();
    return Format(QStringLiteral("Symbolu %s (ani jego grupy i podgrupy) nie ma w wykazie stawek amortyzacyjnych, a klasyfikacji KŚT "
                                 "brak - sprawdź symbol."),
                  s);
}

namespace {

void KstBuiltInTexts(QString& AItems, QString& ARates)
{
    // An argument whose structure is not among the files keeps its value, so callers pass empty
    // strings and test for emptiness afterwards.
    for (const TXmlSchemaFile& f : BuiltInSchemaFiles()) {
        if (f.Structure == u"KST")
            AItems = f.Content;
        else if (f.Structure == u"KST_STAWKI")
            ARates = f.Content;
    }
}

} // namespace

std::unique_ptr<TKstCatalog> TKstCatalog::CreateBuiltIn()
{
    QString items, rates;
    KstBuiltInTexts(items, rates);
    auto c = std::make_unique<TKstCatalog>();
    // The classification is not shipped yet: the rate list alone still answers the rate checks.
    if (items.isEmpty() && !rates.isEmpty())
        c->LoadRates(rates, KstBuiltInSource);
    else
        c->Load(items, rates, KstBuiltInSource);
    return c;
}

std::unique_ptr<TKstCatalog> TKstCatalog::CreateFrom(TXmlSchemaRepository* ARepository, TDateTime ADate)
{
    if (!ARepository)
        return CreateBuiltIn();
    TXmlSchemaFile items, rates;
    // These lookups stand outside the try, so an exception from the store reaches the caller
    // instead of leading to the built-in copy.
    const bool haveItems = ARepository->FindMain(QStringLiteral("KST"), ADate, items);
    const bool haveRates = ARepository->FindMain(QStringLiteral("KST_STAWKI"), ADate, rates);
    auto c = std::make_unique<TKstCatalog>();
    try {
        // The delivered texts replace the built-in ones as a pair. A classification delivered
        // without rates is not used.
        if (haveItems && haveRates) {
            c->Load(items.Content, rates.Content, items.Code + QStringLiteral(", ") + rates.Code);
            return c;
        }
        QString builtInItems, builtInRates;
        KstBuiltInTexts(builtInItems, builtInRates);
        // A delivered rate list is newer than the program's, and neither has the classification to go with it.
        if (haveRates && builtInItems.isEmpty()) {
            c->LoadRates(rates.Content, rates.Code);
            return c;
        }
    } catch (const Exception& e) {
        // The user keeps working on the built-in copy; the log says why the delivered one was not taken.
        LogWarning(QStringLiteral("Klasyfikacja KŚT z magazynu schematów odrzucona: ") + e.Message());
    }
    // Reached after a rejected load or when the store had no usable set. A fresh catalog is built,
    // so rows read before the bad line are dropped with c.
    return CreateBuiltIn();
}

bool TKstCatalog::TryFind(const QString& ASymbol, TKstItem& AItem) const
{
    const auto it = FIndex.constFind(KstTrim(ASymbol));
    if (it == FIndex.constEnd()) {
        // The output is reset so that a caller reusing its variable does not keep the previous
        // item.
        AItem = TKstItem();
        return false;
    }
    AItem = FItems.at(it.value());
    return true;
}

QList<TKstItem> TKstCatalog::Kinds() const
{
    QList<TKstItem> r;
    for (const TKstItem& i : FItems)
        if (i.Level == 3)
            r.append(i);
    return r;
}

QString TKstCatalog::Describe(const QString& ASymbol) const
{
    TKstItem item;
    if (!HasClassification()) {
        const QList<TKstRate> rates = RatesFor(ASymbol);
        if (rates.isEmpty())
            return Format(QStringLiteral("Symbol KŚT %s nie występuje w wykazie stawek amortyzacyjnych."), ASymbol);
        // The first rate is the one with the longest matching prefix, so the text names the
        // closest entry of the list.
        return Format(QStringLiteral("Symbol KŚT %s - w wykazie stawek: KŚT %s %s."), ASymbol, rates.first().Symbol, rates.first().Name);
    }
    if (!TryFind(ASymbol, item))
        return Format(QStringLiteral("Symbol KŚT %s nie występuje w klasyfikacji."), ASymbol);
    QStringList parts;
    // For 741 the parents are 7 (group) and 74 (subgroup). A parent absent from the classification
    // is left out of the text.
    for (int i = 1; i < item.Level; ++i) {
        TKstItem parent;
        if (TryFind(item.Symbol.left(i), parent))
            parts << (i == 1 ? QStringLiteral("grupa ") : QStringLiteral("podgrupa ")) + parent.Symbol
                    + QStringLiteral(": ") + parent.Name;
    }
    QString r = item.Text();
    if (!parts.isEmpty())
        r += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    return r;
}

QList<TKstRate> TKstCatalog::RatesFor(const QString& ASymbol) const
{
    QList<TKstRate> r;
    const QString s = KstTrim(ASymbol);
    // For 491 the prefixes tried are 491, 49 and 4, so closer entries come first. Within one
    // length, whole-symbol rates precede partial ones; DefaultRate and Describe rely on this
    // order. A blank symbol gives an empty list.
    for (qsizetype len = s.size(); len >= 1; --len) {
        const QString prefix = s.left(len);
        for (bool whole : {true, false})
            for (const TKstRate& rate : FRates)
                if (rate.WholeSymbol == whole && rate.Symbol == prefix)
                    r.append(rate);
    }
    return r;
}

bool TKstCatalog::DefaultRate(const QString& ASymbol, TKstRate& ARate) const
{
    // Partial rates are passed over: if 491 has just a partial rate and 49 a whole one, the rate
    // of 49 is taken.
    for (const TKstRate& r : RatesFor(ASymbol))
        if (r.WholeSymbol) {
            ARate = r;
            return true;
        }
    ARate = TKstRate();
    return false;
}

QChar KstGroup(const QString& ASymbol)
{
    const QString s = KstTrim(ASymbol);
    return s.isEmpty() ? QChar(0) : s.at(0);
}

QString KstNotDepreciableText(const QString& ASymbol)
{
    const QString s = KstTrim(ASymbol);
    if (s.isEmpty())
        return QString();
    if (s.at(0) == u'0')
        return QStringLiteral("Grunty nie podlegają amortyzacji (art. 22c pkt 1 ustawy o PIT).");
    // Of the symbols starting with 12, just those under 122 count here; 121 gives an empty text.
    if (s.startsWith(u"11") || s.startsWith(u"122"))
        return QStringLiteral("Budynki i lokale mieszkalne nie podlegają amortyzacji (art. 22c pkt 2 ustawy o PIT).");
    return QString();
}

bool IsPassengerCarKst(const QString& ASymbol)
{
    return KstTrim(ASymbol).startsWith(u"741");
}

bool IsBuildingKst(const QString& ASymbol)
{
    const QChar g = KstGroup(ASymbol);
    return g == u'1' || g == u'2';
}

bool IsDegressiveKst(const QString& ASymbol)
{
    const QChar g = KstGroup(ASymbol);
    // Group 7 qualifies except for the symbols under 741.
    if (g == u'7')
        return !IsPassengerCarKst(ASymbol);
    return g != QChar(0) && QStringLiteral("34568").contains(g);
}

bool IsDeMinimisOneOffKst(const QString& ASymbol)
{
    const QChar g = KstGroup(ASymbol);
    // Groups 3 to 8 including 7, unlike IsNewAssetOneOffKst: 743 passes here and fails there.
    return g >= u'3' && g <= u'8' && !IsPassengerCarKst(ASymbol);
}

bool IsNewAssetOneOffKst(const QString& ASymbol)
{
    const QChar g = KstGroup(ASymbol);
    return g != QChar(0) && QStringLiteral("34568").contains(g);
}

Currency KstMaxCoefficient(const QString& ASymbol)
{
    const QChar g = KstGroup(ASymbol);
    if (g == u'1' || g == u'2' || g == u'3' || g == u'7')
        return Currency::FromString(QStringLiteral("1.4"));
    if (g == u'4' || g == u'5' || g == u'6' || g == u'8')
        return Currency::FromInt(2);
    // Groups 0 and 9, an empty symbol and anything else get 1, which leaves a rate unchanged when
    // multiplied.
    return Currency::FromInt(1);
}

int IndividualMinMonths(const QString& ASymbol, Currency AValue, bool AShortBuilding, int AYearsUsedBefore)
{
    const QChar g = KstGroup(ASymbol);
    if (g == u'1' || g == u'2') {
        // The short-building flag goes first and makes the years of use irrelevant.
        if (AShortBuilding)
            return 36;
        if (AYearsUsedBefore < 0)
            return 120;
        // Forty years less the years used, but at least ten: 5 years give 12 × 35 = 420 months,
        // and 35 years give 12 × 10 = 120. A negative count was answered above, as the formula
        // would go past 40 years.
        return 12 * std::max(40 - AYearsUsedBefore, 10);
    }
    if (g == u'3' || g == u'4' || g == u'5' || g == u'6' || g == u'8') {
        // Both limits belong to the lower band: 25000 gives 24 months, 25000.01 and 50000 give 36,
        // 50000.01 gives 60.
        if (AValue <= Currency::FromInt(25000))
            return 24;
        if (AValue > Currency::FromInt(50000))
            return 60;
        return 36;
    }
    if (g == u'7')
        return 30;
    return 0;
}
