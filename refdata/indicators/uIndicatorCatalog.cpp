/*
 * Defines what an indicator is and how its dated values are checked, shown and found. Definitions
 * come from a fixed table of rows and are looked up by normalized code. A value carries only its
 * code, so ValueText, Caption and Validate first find the definition, which supplies the name and
 * the unit; the unit in turn selects the number format and the upper limit. The functions return
 * copies and keep no changing state; the one shared object is the constant format settings.
 */
#include "refdata/indicators/uIndicatorCatalog.h"

#include "refdata/indicators/uIndicatorCatalogData.h"

#include "db/uAppDateText.h"

#include <QLocale>

namespace {

// In this pattern mm stands for the month, so 1 January 2026 reads 2026-01-01. Captions and
// validation messages use this form, while MissingIndicatorMessage uses DateToText.
QString IndicatorDayText(TDateTime ADay) { return FormatDateTime(QStringLiteral("yyyy-mm-dd"), ADay); }

// The row holds its texts as zero-terminated UTF-16. fromUtf16 copies them, so the definition does
// not depend on the row afterwards.
TIndicatorDefinition IndicatorDefinitionOfRow(const TIndicatorDefinitionRow& R)
{
    TIndicatorDefinition d;
    d.Code = QString::fromUtf16(R.Code);
    d.Group = R.Group;
    d.Name = QString::fromUtf16(R.Name);
    d.UnitKind = R.UnitKind;
    d.LegalBasis = QString::fromUtf16(R.LegalBasis);
    d.Optional = R.Optional;
    return d;
}

} // namespace

const TFormatSettings& IndicatorFormatSettings()
{
    // Built once on the first call and then shared. The static object lives until the program
    // ends, so callers may keep the reference.
    static const TFormatSettings settings = [] {
        TFormatSettings s = TFormatSettings::Invariant();
        s.DecimalSeparator = u',';
        s.ThousandSeparator = u' ';
        return s;
    }();
    return settings;
}

// Builds a new list on each call, in table order. A caller with many lookups does better to keep
// the list and use IndexOfIndicatorDefinition, or to call FindIndicatorDefinition, which converts
// a single row.
TIndicatorDefinitions IndicatorDefinitions()
{
    TIndicatorDefinitions all;
    for (const TIndicatorDefinitionRow* r = IndicatorDefinitionRowsBegin(); r != IndicatorDefinitionRowsEnd(); ++r)
        all.push_back(IndicatorDefinitionOfRow(*r));
    return all;
}

// Keeps the table order within the group and returns an empty list when no row belongs to it.
TIndicatorDefinitions IndicatorDefinitionsOfGroup(TIndicatorGroup AGroup)
{
    TIndicatorDefinitions list;
    for (const TIndicatorDefinitionRow* r = IndicatorDefinitionRowsBegin(); r != IndicatorDefinitionRowsEnd(); ++r)
        if (r->Group == AGroup)
            list.push_back(IndicatorDefinitionOfRow(*r));
    return list;
}

QString MissingIndicatorMessage(const QString& ACode, TDateTime ADay)
{
    TIndicatorDefinition definition;
    // A code outside the catalog has no name, so the message shows it as the caller wrote it, not
    // normalized.
    const QString name = FindIndicatorDefinition(ACode, definition) ? definition.Name : ACode;
    return Format(QStringLiteral("Brak wartości wskaźnika „%s” na dzień %s - uzupełnij ją w oknie „Wskaźniki” (Kartoteki → Kursy i "
                                 "wskaźniki): wpisz ją ręcznie albo zaktualizuj wskaźniki."),
                  name, DateToText(DateOf(ADay)));
}

// Searches the table from the start and converts only the row that matches. Just the given code is
// normalized, so the codes in the table must already be upper-case and free of spaces, or they can
// never be found.
bool FindIndicatorDefinition(const QString& ACode, TIndicatorDefinition& ADefinition)
{
    const QString code = NormalizeIndicatorCode(ACode);
    for (const TIndicatorDefinitionRow* r = IndicatorDefinitionRowsBegin(); r != IndicatorDefinitionRowsEnd(); ++r) {
        if (code == QStringView(r->Code)) {
            ADefinition = IndicatorDefinitionOfRow(*r);
            return true;
        }
    }
    // On failure the output is reset, so a definition left over from an earlier lookup cannot be
    // mistaken for a result.
    ADefinition = TIndicatorDefinition();
    return false;
}

// Searches a list the caller already holds and returns the position in that list, or -1. As in the
// table lookup, the codes in the list must already be normalized.
int IndexOfIndicatorDefinition(const TIndicatorDefinitions& ADefinitions, const QString& ACode)
{
    const QString code = NormalizeIndicatorCode(ACode);
    for (size_t i = 0; i < ADefinitions.size(); ++i)
        if (ADefinitions[i].Code == code)
            return int(i);
    return -1;
}

// Brings a typed code into the catalog form: ordinary spaces go wherever they stand, then other
// white space at the two ends, and the rest is upper-cased. The padded code km_motocykl becomes
// KM_MOTOCYKL. A tab inside the code stays, so such a code will not be found.
QString NormalizeIndicatorCode(const QString& ACode)
{
    QString s = ACode;
    s.remove(QLatin1Char(' '));
    return QLocale::system().toUpper(s.trimmed());
}

QString IndicatorGroupCaption(TIndicatorGroup AGroup)
{
    // There is no default branch, so a compiler that checks switches over enums can point out a
    // new group without a caption. A number outside the enum ends in the empty text below.
    switch (AGroup) {
    case TIndicatorGroup::igMileageRates: return QStringLiteral("Stawki kilometrówki");
    case TIndicatorGroup::igMileageLimits: return QStringLiteral("Limity kilometrów dla miast");
    case TIndicatorGroup::igDomesticAllowances: return QStringLiteral("Diety w podróżach krajowych");
    case TIndicatorGroup::igZusRates: return QStringLiteral("Stawki składek ZUS");
    case TIndicatorGroup::igZusBases: return QStringLiteral("Podstawy i składki ZUS");
    case TIndicatorGroup::igStatutoryInterest: return QStringLiteral("Odsetki ustawowe");
    case TIndicatorGroup::igTaxArrearsInterest: return QStringLiteral("Odsetki od zaległości podatkowych");
    case TIndicatorGroup::igIncomeTaxRates: return QStringLiteral("Stawki podatku dochodowego");
    case TIndicatorGroup::igDeductibleCosts: return QStringLiteral("Koszty uzyskania przychodu");
    case TIndicatorGroup::igVatThresholds: return QStringLiteral("Progi podatku VAT");
    case TIndicatorGroup::igMinimumWage: return QStringLiteral("Wynagrodzenia minimalne");
    case TIndicatorGroup::igAverageWage: return QStringLiteral("Wynagrodzenia przeciętne");
    }
    return QString();
}

QString IndicatorGroupLegalBasis(TIndicatorGroup AGroup) { return QString::fromUtf16(IndicatorGroupLegalBasisText(AGroup)); }

// Returns the explanatory text for a group. The rates and limits in it are prose that nothing here
// reads, so a change in the data rows does not change these sentences and they need their own
// edit. The unit tests hold each text to between 280 and 924 characters.
QString IndicatorGroupRequirements(TIndicatorGroup AGroup)
{
    switch (AGroup) {
    case TIndicatorGroup::igMileageRates:
        return QStringLiteral(
            "Stawki za 1 km przebiegu są stawkami maksymalnymi, zależnymi od rodzaju pojazdu (samochód osobowy do 900 cm³ i "
            "powyżej 900 cm³, motocykl, motorower). Zwrot kosztów = liczba kilometrów z ewidencji przebiegu × stawka nie wyższa "
            "od maksymalnej. Ewidencja przebiegu zawiera m.in.: numer rejestracyjny i pojemność silnika, kolejny numer wpisu, "
            "datę i cel wyjazdu, opis trasy, liczbę kilometrów, stawkę, kwotę oraz podpis pracodawcy. Przepisy nie przewidują "
            "odrębnej stawki dla pojazdów elektrycznych i hybrydowych; zapowiadane nowe rozporządzenie nie zostało jeszcze "
            "opublikowane (stan na 13.10.2026).");
    case TIndicatorGroup::igMileageLimits:
        return QStringLiteral(
            "Miesięczny limit kilometrów na jazdy lokalne zależy od liczby mieszkańców gminy lub miasta: 300 km do 100 000 "
            "mieszkańców, 500 km od 100 001 do 200 000 i 700 km powyżej 200 000. Miesięczny ryczałt = limit × stawka za 1 km; "
            "zmniejsza się go o 1/22 za każdy roboczy dzień nieobecności pracownika (urlop, choroba, delegacja powyżej 8 godzin). "
            "Wymagana jest umowa z pracodawcą o używanie pojazdu oraz miesięczne oświadczenie pracownika o używaniu pojazdu do "
            "jazd lokalnych.");
    case TIndicatorGroup::igDomesticAllowances:
        return QStringLiteral(
            "Dieta przysługuje za dobę podróży krajowej: za podróż do 8 godzin nie przysługuje, od 8 do 12 godzin - 50% diety, "
            "powyżej 12 godzin - 100%. Zapewnione posiłki zmniejszają dietę: śniadanie o 25%, obiad o 50%, kolacja o 25%. Nocleg "
            "zwraca się według rachunku do 20-krotności diety za dobę albo ryczałtem 150% diety; na dojazdy komunikacją miejscową "
            "przysługuje ryczałt 20% diety za każdą rozpoczętą dobę. Do rozliczenia potrzebne są: godziny wyjazdu i powrotu, "
            "zapewnione posiłki, rachunki za noclegi i przejazdy.");
    case TIndicatorGroup::igZusRates:
        return QStringLiteral(
            "Stopy składek: emerytalna 19,52% (płatnik 9,76%, ubezpieczony 9,76%), rentowe 8% (płatnik 6,5%, ubezpieczony 1,5%), "
            "chorobowa 2,45% (ubezpieczony), wypadkowa według stopy płatnika - 1,67% dla zgłaszającego do 9 ubezpieczonych, "
            "Fundusz Pracy i Fundusz Solidarnościowy 2,45%, FGŚP 0,10%, FEP 1,5% oraz zdrowotna 9% (4,9% przy podatku liniowym). "
            "Przedsiębiorca nie opłaca Funduszu Pracy, gdy podstawa jego składek jest niższa od minimalnego wynagrodzenia.");
    case TIndicatorGroup::igZusBases:
        return QStringLiteral(
            "Najniższa podstawa składek przedsiębiorcy to 60% prognozowanego przeciętnego wynagrodzenia; podstawa preferencyjna "
            "to 30% minimalnego wynagrodzenia przez pierwsze 24 miesiące działalności. Mały ZUS plus wymaga przychodu z "
            "poprzedniego roku nie wyższego od limitu. Roczna podstawa składek emerytalnej i rentowych nie może przekroczyć "
            "30-krotności prognozowanego przeciętnego wynagrodzenia. Podstawy składki zdrowotnej zależą od formy opodatkowania "
            "(skala, podatek liniowy, ryczałt według progów przychodu). Kwoty wolne od potrąceń z zasiłków chronią część "
            "świadczenia przy egzekucji alimentów i innych należności.");
    case TIndicatorGroup::igStatutoryInterest:
        return QStringLiteral(
            "Odsetki ustawowe (kapitałowe) = stopa referencyjna NBP + 3,5 punktu procentowego, odsetki ustawowe za opóźnienie = "
            "stopa referencyjna + 5,5 punktu; odsetki maksymalne to dwukrotność każdej z nich. W transakcjach handlowych "
            "odsetki za opóźnienie = stopa referencyjna NBP z 1 stycznia lub 1 lipca + 10 punktów procentowych (+ 8 punktów, gdy "
            "dłużnikiem jest publiczny podmiot leczniczy); wierzycielowi przysługuje też rekompensata 40, 70 lub 100 euro "
            "zależnie od kwoty świadczenia.");
    case TIndicatorGroup::igTaxArrearsInterest:
        return QStringLiteral(
            "Stawka podstawowa odsetek za zwłokę = 200% stopy lombardowej NBP + 2%, nie mniej niż 8%. Stawka obniżona (50%) "
            "dotyczy m.in. korekty deklaracji złożonej w ciągu 6 miesięcy od terminu płatności, a podwyższona (150%) - "
            "zaległości ujawnionych w wyniku kontroli w VAT i akcyzie. Odsetki = kwota zaległości × liczba dni × stawka / 365, "
            "zaokrąglone do pełnych złotych; nie pobiera się ich, gdy nie przekraczają 8,70 zł.");
    case TIndicatorGroup::igIncomeTaxRates:
        return QStringLiteral(
            "Skala podatkowa (12% i 32% z progiem dochodu, kwota wolna i kwota zmniejszająca podatek), podatek liniowy 19% z "
            "limitem odliczenia składki zdrowotnej, IP Box 5%, danina solidarnościowa 4% od nadwyżki dochodów ponad próg, stawki "
            "ryczałtu od przychodów ewidencjonowanych oraz limity przychodu uprawniające do ryczałtu, ryczałtu kwartalnego i "
            "metody kasowej. Limity są używane w ustawieniach PIT firmy.");
    case TIndicatorGroup::igDeductibleCosts:
        return QStringLiteral(
            "Koszty uzyskania przychodu pracownika: miesięczne i roczne najwyżej (przy kilku stosunkach pracy), wyższe dla "
            "pracownika dojeżdżającego z innej miejscowości; 20% przychodu z umów zlecenia i o dzieło; 50% przychodu z praw "
            "autorskich i pokrewnych, łącznie w roku nie więcej niż roczny limit kosztów. Wartości są używane przy naliczaniu "
            "zaliczek na podatek od wynagrodzeń i umów.");
    case TIndicatorGroup::igVatThresholds:
        return QStringLiteral(
            "Limit sprzedaży uprawniający do zwolnienia podmiotowego z VAT, limit małego podatnika wyrażony w euro i przeliczony "
            "według kursu NBP z pierwszego dnia roboczego października poprzedniego roku, próg sprzedaży na odległość w UE, "
            "kwota faktury, od której obowiązuje mechanizm podzielonej płatności, oraz limit zwolnienia z kasy rejestrującej. "
            "Limity są używane w ustawieniach PIT i VAT firmy.");
    case TIndicatorGroup::igMinimumWage:
        return QStringLiteral(
            "Minimalne wynagrodzenie miesięczne i minimalna stawka godzinowa (umowy zlecenia i o świadczenie usług) od 1 "
            "stycznia każdego roku. Zależą od nich m.in.: preferencyjna podstawa ZUS (30%), najniższa składka zdrowotna, Fundusz "
            "Pracy, kwota wolna od potrąceń, dodatek za pracę w nocy.");
    case TIndicatorGroup::igAverageWage:
        return QStringLiteral(
            "Prognozowane przeciętne wynagrodzenie z ustawy budżetowej wyznacza najniższą podstawę składek przedsiębiorcy (60%) i "
            "roczny limit podstawy składek emerytalnej i rentowych (30-krotność). Przeciętne wynagrodzenie w sektorze "
            "przedsiębiorstw w IV kwartale z wypłatami z zysku wyznacza podstawy składki zdrowotnej na ryczałcie. Przeciętne "
            "wynagrodzenia kwartalne i roczne ogłasza Prezes GUS; wartość kwartalna lub roczna obowiązuje od pierwszego dnia "
            "okresu, którego dotyczy.");
    }
    return QString();
}

// Returns the bare symbol without a leading space. FormatIndicatorAmount writes its own endings,
// so a new unit needs a case in both functions and in IndicatorUnitMaxValue.
QString IndicatorUnitSymbol(TIndicatorUnit AUnit)
{
    switch (AUnit) {
    case TIndicatorUnit::iuAmount: return QStringLiteral("zł");
    case TIndicatorUnit::iuPercent: return QStringLiteral("%");
    case TIndicatorUnit::iuRatePerKm: return QStringLiteral("zł/km");
    case TIndicatorUnit::iuKilometers: return QStringLiteral("km");
    }
    return QString();
}

QString FormatIndicatorAmount(TIndicatorUnit AUnit, Currency AAmount)
{
    const TFormatSettings& fs = IndicatorFormatSettings();
    switch (AUnit) {
    // In the patterns 0 is a digit that is always shown and # one that appears only when needed;
    // the comma asks for groups of thousands. So 5652 becomes 5 652,00 and 1399.8125 becomes 1
    // 399,8125. Percentages and rates per kilometre go without grouping, as their limit is 100.
    case TIndicatorUnit::iuAmount: return FormatCurr(QStringLiteral("#,##0.00##"), AAmount, fs) + QStringLiteral(" zł");
    case TIndicatorUnit::iuPercent: return FormatCurr(QStringLiteral("0.00##"), AAmount, fs) + QStringLiteral("%");
    case TIndicatorUnit::iuRatePerKm: return FormatCurr(QStringLiteral("0.00##"), AAmount, fs) + QStringLiteral(" zł/km");
    case TIndicatorUnit::iuKilometers: return FormatCurr(QStringLiteral("#,##0.####"), AAmount, fs) + QStringLiteral(" km");
    }
    return QString();
}

// Largest amount a unit permits; the limit itself is still valid. An unknown unit gives zero, and
// since Validate also demands more than zero, no amount would pass for it.
Currency IndicatorUnitMaxValue(TIndicatorUnit AUnit)
{
    switch (AUnit) {
    case TIndicatorUnit::iuAmount: return Currency::FromInt(100000000);
    case TIndicatorUnit::iuPercent: return Currency::FromInt(100);
    case TIndicatorUnit::iuRatePerKm: return Currency::FromInt(100);
    case TIndicatorUnit::iuKilometers: return Currency::FromInt(100000);
    }
    return Currency();
}

// Stores the enum number plus one. The reverse function reads 1 as isCatalog and 2 as isManual, so
// the two agree only while isCatalog is 0 and isManual is 1. Reordering the enum would change the
// meaning of rows already stored.
int IndicatorSourceToDb(TIndicatorSource ASource) { return static_cast<int>(ASource) + 1; }

TIndicatorSource IndicatorSourceFromDb(int ACode)
{
    if (ACode == 1)
        return TIndicatorSource::isCatalog;
    if (ACode == 2)
        return TIndicatorSource::isManual;
    // An unknown code raises an error instead of being taken for one of the two sources, because
    // supplied and manual values follow different rules for saving and deleting.
    throw EIndicatorError(Format(QStringLiteral("Nieznane źródło wartości wskaźnika (kod %d)."), ACode));
}

QString IndicatorSourceText(TIndicatorSource ASource)
{
    // A source other than isCatalog is shown as manual, so a third source would need its own text
    // here.
    return ASource == TIndicatorSource::isCatalog ? QStringLiteral("QEV") : QStringLiteral("Ręczny");
}

// First and last start day that Validate accepts; both days are themselves permitted.
TDateTime IndicatorMinValidFrom() { return EncodeDate(1990, 1, 1); }
TDateTime IndicatorMaxValidFrom() { return EncodeDate(2099, 12, 31); }

// Joins the normalized code and the day number. Two values get the same key exactly when they mean
// the same indicator on the same day, whatever the spelling of the code or the time of day:
// zus_rentowa at noon and ZUS_RENTOWA at midnight share one.
QString IndicatorValueKey(const QString& ACode, TDateTime ADate)
{
    return NormalizeIndicatorCode(ACode) + QLatin1Char('|') + QString::number(static_cast<qint64>(DateOf(ADate)));
}

// Returns a cleaned copy and leaves the object itself unchanged. Amount, source and Id pass
// through as they are. Validate does not clean anything, so this step belongs before it when the
// input was typed or read from a file.
TIndicatorValue TIndicatorValue::Normalized() const
{
    TIndicatorValue v = *this;
    v.Code = NormalizeIndicatorCode(Code);
    v.ValidFrom = DateOf(ValidFrom);
    v.LegalAct = LegalAct.trimmed();
    v.EnteredBy = EnteredBy.trimmed();
    return v;
}

QString TIndicatorValue::ValueText() const
{
    TIndicatorDefinition d;
    if (FindIndicatorDefinition(Code, d))
        return FormatIndicatorAmount(d.UnitKind, Value);
    // Without a definition there is no unit, so the number stands alone, in the same pattern as
    // amounts.
    return FormatCurr(QStringLiteral("#,##0.00##"), Value, IndicatorFormatSettings());
}

// Gives for example Składka chorobowa: 2,45% od 2026-01-01. A code outside the catalog takes the
// place of the name.
QString TIndicatorValue::Caption() const
{
    TIndicatorDefinition d;
    const QString name = FindIndicatorDefinition(Code, d) ? d.Name : Code;
    return Format(QStringLiteral("%s: %s od %s"), name, ValueText(), IndicatorDayText(ValidFrom));
}

// Reports the first broken rule only, and the order matters: the lookup has to succeed before the
// amount is checked, because the messages use the name in d and the limit depends on its unit.
// Lengths are measured untrimmed and the day is compared with its time, so noon on the last
// permitted day is refused unless the value has been normalized.
bool TIndicatorValue::Validate(QString& AError) const
{
    AError.clear();
    TIndicatorDefinition d;
    if (Code.isEmpty())
        AError = QStringLiteral("Wybierz wskaźnik.");
    else if (!FindIndicatorDefinition(Code, d))
        AError = Format(QStringLiteral("Nieznany wskaźnik \"%s\"."), Code);
    else if (ValidFrom < IndicatorMinValidFrom() || ValidFrom > IndicatorMaxValidFrom())
        AError = Format(QStringLiteral("Podaj datę, od której obowiązuje wartość (%s - %s)."), IndicatorDayText(IndicatorMinValidFrom()),
                        IndicatorDayText(IndicatorMaxValidFrom()));
    else if (!(Value > Currency()))
        AError = Format(QStringLiteral("Wartość wskaźnika \"%s\" musi być większa od zera."), d.Name);
    else if (Value > IndicatorUnitMaxValue(d.UnitKind))
        AError = Format(QStringLiteral("Wartość wskaźnika \"%s\" nie może przekraczać %s."), d.Name,
                        FormatIndicatorAmount(d.UnitKind, IndicatorUnitMaxValue(d.UnitKind)));
    else if (LegalAct.size() > IndicatorLegalActMaxLength)
        AError = Format(QStringLiteral("Akt prawny może mieć najwyżej %d znaków."), IndicatorLegalActMaxLength);
    else if (EnteredBy.size() > IndicatorUserMaxLength)
        AError = Format(QStringLiteral("Nazwa użytkownika może mieć najwyżej %d znaków."), IndicatorUserMaxLength);
    // The text is the only record of the outcome, so the result and AError cannot disagree.
    return AError.isEmpty();
}

// Finds the value in force on a day, which is the one with the latest start not after it. The list
// may be in any order. With starts on 1 January 2025 and 1 January 2026, a day in June 2025 gets
// the first, and a day in 2024 gets none.
bool FindValidIndicatorValue(const TIndicatorValues& AValues, const QString& ACode, TDateTime ADay, TIndicatorValue& AValue)
{
    const QString code = NormalizeIndicatorCode(ACode);
    const TDateTime day = DateOf(ADay);
    const TIndicatorValue* best = nullptr;
    for (const TIndicatorValue& v : AValues) {
        // Case is ignored, but spaces inside the codes of the list are not removed, so these
        // should be normalized beforehand.
        if (v.Code.compare(code, Qt::CaseInsensitive) != 0 || v.ValidFrom > day)
            continue;
        // The strict comparison keeps the earlier entry when two share the same start day.
        if (!best || v.ValidFrom > best->ValidFrom)
            best = &v;
    }
    // Without a match the output is an empty value, so nothing of an earlier search remains in it.
    AValue = best ? *best : TIndicatorValue();
    return best != nullptr;
}
