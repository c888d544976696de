/*
 * Turns assets with their calculated plans into print documents: the yearly register, the monthly
 * depreciation table, and the OT and LT sheets of one asset. Each builder reads figures from
 * TFixedAssetPlanned, formats them into rows or label and value pairs, and adds finished sections
 * to the document it returns. The register and the table both take the year's amount from
 * YearAmount, which keeps their totals in agreement. No state passes from one call to the next,
 * and the plans must be calculated beforehand.
 */
#include "assets/windows/uFixedAssetPrints.h"

#include "platform/rtl/Format.h"

#include <QLocale>

namespace {

// Built at run time during static initialization, so another file's static initializer must not
// call the builders: it could find this text still empty.
const QString FpSignatureDots = QString(35, u'.');

// Indexed by month minus one. The depreciation table also walks the whole array to make its month
// columns, so the order and the length of twelve matter in both places.
const char* const FpRoman[12] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

// Puts the unit into the text, for single values on the OT and LT sheets; table cells use
// PrintAmount without it.
QString FpMoney(Currency AAmount)
{
    return PrintAmount(AAmount) + QString::fromUtf8(" zł");
}

// Only an exact zero becomes a blank cell; a negative amount is still printed.
QString FpMoneyOrEmpty(Currency AAmount)
{
    return AAmount == Currency() ? QString() : PrintAmount(AAmount);
}

int FpYearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

int FpMonthOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return m;
}

QString FpTitleOf(const TFixedAsset& AAsset)
{
    return AAsset.InventoryNumber + u' ' + AAsset.Name;
}

// Fourteen columns. AddRow and AddTotal in FixedAssetRegisterDocument list their cells by
// position, so a column added or moved here needs the same change in both.
void FpAddRegisterColumns(TPrintSection& ASection)
{
    ASection.AddColumn(QStringLiteral("Lp."), 4, TPrintAlign::paRight);
    ASection.AddColumn(QStringLiteral("Nr inw."), 9, TPrintAlign::paLeft);
    ASection.AddColumn(QStringLiteral("Nabycie"), 8, TPrintAlign::paLeft);
    ASection.AddColumn(QStringLiteral("Przyjęcie"), 8, TPrintAlign::paLeft);
    ASection.AddColumn(QStringLiteral("Dokument"), 10, TPrintAlign::paLeft);
    ASection.AddColumn(QString::fromUtf8("Określenie"), 20, TPrintAlign::paLeft);
    ASection.AddColumn(QString::fromUtf8("KŚT"), 5, TPrintAlign::paLeft);
    ASection.AddColumn(QString::fromUtf8("Wartość pocz."), 10, TPrintAlign::paRight);
    ASection.AddColumn(QStringLiteral("Ulepszenia"), 9, TPrintAlign::paRight);
    ASection.AddColumn(QString::fromUtf8("Wartość zaktual."), 10, TPrintAlign::paRight);
    ASection.AddColumn(QStringLiteral("Stawka / metoda"), 11, TPrintAlign::paLeft);
    ASection.AddColumn(QStringLiteral("Odpis w roku"), 9, TPrintAlign::paRight);
    ASection.AddColumn(QStringLiteral("Umorzenie"), 10, TPrintAlign::paRight);
    ASection.AddColumn(QStringLiteral("Likwidacja / zbycie"), 12, TPrintAlign::paLeft);
}

} // namespace

// Takes copies, so later edits to the sources do not reach the print. Nothing is recalculated: the
// plan must already belong to this asset and these changes, or the sheet will mix figures.
TFixedAssetPlanned TFixedAssetPlanned::Make(const TFixedAsset& AAsset, const TDepreciationPlan& APlan, const TFixedAssetChanges& AChanges)
{
    TFixedAssetPlanned r;
    r.Asset = AAsset;
    r.Plan = APlan;
    r.Changes = AChanges;
    return r;
}

Currency TFixedAssetPlanned::YearAmount(int AYear) const
{
    Currency r = Plan.YearTotal(AYear);
    // Adds what was written off before the program took over, and only in the opening year. With a
    // plan total of 2,400 and an opening amount of 1,200, that year gives 3,600 and the next one
    // just its plan total. An OpeningYear of 0 means there is no opening data.
    if (Plan.OpeningYear != 0 && AYear == Plan.OpeningYear)
        r += Plan.OpeningYearAmount;
    return r;
}

// Cumulative up to December of AYear, not the changes of that year alone, because the register
// adds the result to the initial value. With 10,000 at the start, 2,000 added last year and 500
// this year, it yields 2,500 and the updated value is 12,500.
Currency TFixedAssetPlanned::ValueChanges(int AYear) const
{
    return ValueChangesUpTo(Changes, EncodeDate(AYear, 12, 1));
}

// The NIP is trimmed only for the test, so one made of spaces counts as missing and the short name
// stands alone.
QString CompanyPrintName(const TCompany& ACompany)
{
    QString r = ACompany.ShortName;
    if (!ACompany.Nip.trimmed().isEmpty())
        r += QStringLiteral(" (NIP ") + ACompany.NipText() + u')';
    return r;
}

// Goes through the items once for each kind, giving every kind its own section, numbering and
// totals. Disposed assets keep their rows; only the kind and the entry date decide what is listed.
TPrintDocument FixedAssetRegisterDocument(const TCompany& ACompany, const TFixedAssetPlannedList& AItems, int AYear)
{
    const TDateTime yearEnd = EncodeDate(AYear, 12, 31);
    TPrintDocument doc = TPrintDocument::Make(QString::fromUtf8("Ewidencja środków trwałych oraz wartości niematerialnych i prawnych"),
                                              Format(QStringLiteral("%s - stan na %s"), CompanyPrintName(ACompany), PrintDate(yearEnd)),
                                              true);
    // The order of this array is the order of the printed sections. The titles are plain UTF-8
    // bytes, hence the fromUtf8 conversion below.
    const struct {
        TFixedAssetKind Kind;
        const char* Title;
    } kinds[] = {{fakTangible, "Środki trwałe"}, {fakIntangible, "Wartości niematerialne i prawne"}};
    for (const auto& kind : kinds) {
        TPrintSection s = TPrintSection::Make(QString::fromUtf8(kind.Title));
        FpAddRegisterColumns(s);
        int number = 0;
        Currency initial, changes, updated, year, accumulated;
        for (const TFixedAssetPlanned& item : AItems) {
            const TFixedAsset& a = item.Asset;
            // An entry dated 31 December of AYear is still in; one dated 1 January of the next
            // year is out.
            if (a.Kind != kind.Kind || a.EntryDate > yearEnd)
                continue;
            const Currency change = item.ValueChanges(AYear);
            const Currency amount = item.YearAmount(AYear);
            // The balance at the end of December, so it includes earlier years, while amount
            // covers AYear alone.
            const Currency acc = item.Plan.AccumulatedAt(AYear, 12);
            QString disposal;
            if (a.DisposalDate != 0) {
                disposal = Format(QStringLiteral("%s %s%s"), DisposalKindName(a.DisposalKind), PrintDate(a.DisposalDate),
                                  a.DisposalReason.isEmpty() ? QString() : QStringLiteral(" - ") + a.DisposalReason);
            }
            // The number is raised before it is printed, so rows start at 1, and afterwards it
            // also tells whether the section has any rows.
            s.AddRow({QString::number(++number), a.InventoryNumber, PrintDate(a.AcquisitionDate), PrintDate(a.UseDate), a.Document,
                      a.Name, a.KstSymbol, PrintAmount(a.InitialValue), FpMoneyOrEmpty(change), PrintAmount(a.InitialValue + change),
                      a.MethodText(), PrintAmount(amount), PrintAmount(acc), disposal});
            initial += a.InitialValue;
            changes += change;
            updated += a.InitialValue + change;
            year += amount;
            accumulated += acc;
        }
        // A kind without rows leaves no empty table with zero totals behind.
        if (number == 0)
            continue;
        s.AddTotal({QString(), QStringLiteral("Razem"), QString(), QString(), QString(), QString(), QString(), PrintAmount(initial),
                    PrintAmount(changes), PrintAmount(updated), QString(), PrintAmount(year), PrintAmount(accumulated), QString()});
        s.Notes = QString::fromUtf8("Odpis w roku obejmuje odpisy sprzed przejścia do programu (dane początkowe). "
                                    "Umorzenie - narastająco na koniec roku.");
        AddPrintSection(doc, s);
    }
    // Reached when neither kind had a row. One section with a note keeps the printout from being
    // blank.
    if (doc.Sections.isEmpty()) {
        TPrintSection s = TPrintSection::Make(QString::fromUtf8("Środki trwałe"));
        s.Notes = Format(QString::fromUtf8("W ewidencji nie ma środków trwałych ani WNiP wprowadzonych do końca %d r."), AYear);
        AddPrintSection(doc, s);
    }
    return doc;
}

// Joins neighbouring suspended months into ranges of Roman numerals. Suspended months 3, 4, 5 and
// 8 give "III-V, VIII". A year without suspension gives an empty string, which the caller uses to
// leave out its note.
QString SuspendedMonthsText(const TBusinessSuspensions& ASuspensions, int AYear)
{
    QStringList runs;
    int start = 0;
    // The thirteenth step is never suspended and closes a run that lasts to December; without it,
    // November and December would be lost instead of giving "XI-XII".
    for (int m = 1; m <= 13; ++m) {
        // The month test comes first, so EncodeDate is never asked for month 13. Each month is
        // judged by its first day.
        const bool suspended = m <= 12 && IsSuspended(ASuspensions, EncodeDate(AYear, m, 1));
        if (suspended && start == 0)
            start = m;
        if (!suspended && start != 0) {
            const int end = m - 1;
            runs.append(end > start ? QString::fromLatin1(FpRoman[start - 1]) + u'-' + QString::fromLatin1(FpRoman[end - 1])
                                    : QString::fromLatin1(FpRoman[start - 1]));
            start = 0;
        }
    }
    return runs.join(QStringLiteral(", "));
}

// One row for each asset with an amount in the year: two text cells, twelve months, then the year
// total and its non-deductible part. Rows and totals must keep this sixteen-cell order.
TPrintDocument DepreciationTableDocument(const TCompany& ACompany, const TFixedAssetPlannedList& AItems, int AYear,
                                         const TBusinessSuspensions& ASuspensions)
{
    TPrintDocument doc = TPrintDocument::Make(Format(QStringLiteral("Tabela amortyzacyjna %d"), AYear), CompanyPrintName(ACompany), true);
    TPrintSection s = TPrintSection::Make(Format(QStringLiteral("Odpisy amortyzacyjne w %d r."), AYear));
    s.AddColumn(QStringLiteral("Nr inw."), 8, TPrintAlign::paLeft);
    s.AddColumn(QString::fromUtf8("Określenie"), 15, TPrintAlign::paLeft);
    for (const char* numeral : FpRoman)
        s.AddColumn(QString::fromLatin1(numeral), 6, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Razem"), 8, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Niekosztowe"), 7, TPrintAlign::paRight);
    Currency months[12];
    Currency total, nonDeductible;
    bool opening = false;
    for (const TFixedAssetPlanned& item : AItems) {
        const Currency amount = item.YearAmount(AYear);
        // The amount includes opening data, so an asset written off only before the takeover still
        // gets a row, with blank months and a filled year total.
        if (amount == Currency())
            continue;
        QStringList cells{item.Asset.InventoryNumber, item.Asset.Name};
        for (int m = 1; m <= 12; ++m) {
            const Currency v = item.Plan.AmountFor(AYear, m);
            cells.append(FpMoneyOrEmpty(v));
            months[m - 1] += v;
        }
        // Shown beside the total as a part of it, so it is not subtracted from amount.
        const Currency nd = item.Plan.YearNonDeductible(AYear);
        cells.append(PrintAmount(amount));
        cells.append(FpMoneyOrEmpty(nd));
        s.AddRow(cells);
        total += amount;
        nonDeductible += nd;
        // In such a year the month cells add up to less than the year total if the opening amount
        // is above zero. The flag adds a note that explains the gap, once for the whole table.
        if (item.Plan.OpeningYear == AYear)
            opening = true;
    }
    QStringList totals{QString(), QStringLiteral("Razem")};
    // Totals print zeros as amounts, unlike the rows, where a zero month stays blank.
    for (const Currency& v : months)
        totals.append(PrintAmount(v));
    totals.append(PrintAmount(total));
    totals.append(PrintAmount(nonDeductible));
    s.AddTotal(totals);
    s.Notes = QString::fromUtf8("Niekosztowe - część odpisów od wartości samochodu osobowego ponad limit (art. 23 ust. 1 pkt 4 ustawy o PIT).");
    if (opening)
        s.Notes += QString::fromUtf8(" Razem obejmuje odpisy sprzed przejścia do programu (miesięcy nie podano).");
    // Depends on the suspensions alone, so the note appears even when the table has no rows.
    const QString suspended = SuspendedMonthsText(ASuspensions, AYear);
    if (!suspended.isEmpty())
        s.Notes += QString::fromUtf8(" Zawieszenie działalności - bez odpisów w miesiącach: ") + suspended
            + QStringLiteral(" (art. 22h ust. 1 pkt 1 ustawy o PIT).");
    AddPrintSection(doc, s);
    return doc;
}

// Pairs that say nothing for the given asset are left out: full business use, a missing first
// month, and a zero car limit or input VAT.
TPrintDocument AssetReceiptDocument(const TCompany& ACompany, const TFixedAssetPlanned& AItem)
{
    const TFixedAsset& a = AItem.Asset;
    const bool intangible = a.Kind == fakIntangible;
    TPrintDocument doc = TPrintDocument::Make(
        Format(QStringLiteral("OT - przyjęcie %s"), intangible ? QString::fromUtf8("wartości niematerialnej i prawnej") : QString::fromUtf8("środka trwałego")),
        CompanyPrintName(ACompany), false);
    TPrintSection s = TPrintSection::Make(FpTitleOf(a));
    s.AddPair(QStringLiteral("Numer inwentarzowy"), a.InventoryNumber);
    s.AddPair(QString::fromUtf8("Określenie"), a.Name);
    if (intangible)
        s.AddPair(QStringLiteral("Rodzaj"), IntangibleKindName(a.IntangibleKind));
    else
        s.AddPair(QString::fromUtf8("Symbol KŚT"), a.KstSymbol);
    s.AddPair(QString::fromUtf8("Źródło nabycia"), AssetSourceName(a.Source));
    s.AddPair(QStringLiteral("Data nabycia"), PrintDate(a.AcquisitionDate));
    s.AddPair(QString::fromUtf8("Data przyjęcia do używania"), PrintDate(a.UseDate));
    s.AddPair(QStringLiteral("Data wprowadzenia do ewidencji"), PrintDate(a.EntryDate));
    s.AddPair(QStringLiteral("Dokument nabycia"), a.Document);
    s.AddPair(QString::fromUtf8("Wartość początkowa"), FpMoney(a.InitialValue));
    if (a.BusinessUsePercent != Currency::FromInt(100))
        s.AddPair(QString::fromUtf8("Część używana w działalności"), PercentText(a.BusinessUsePercent));
    s.AddPair(QStringLiteral("Metoda amortyzacji"), a.MethodText());
    s.AddPair(QStringLiteral("Odpisy"), DepreciationFrequencyName(a.Frequency));
    // A FirstMonth of 0 means the plan has no first write-off. Otherwise only year and month are
    // printed, so March 2025 reads "2025.03".
    if (AItem.Plan.FirstMonth != 0)
        s.AddPair(QStringLiteral("Pierwszy odpis"), FormatDateTime(QStringLiteral("yyyy.mm"), AItem.Plan.FirstMonth));
    if (a.CostLimit > Currency())
        s.AddPair(QString::fromUtf8("Limit wartości samochodu"), FpMoney(a.CostLimit));
    if (a.InputVat > Currency())
        s.AddPair(QStringLiteral("VAT naliczony (odliczono)"),
                  Format(QString::fromUtf8("%s zł (%s)"), PrintAmount(a.InputVat), PercentText(a.VatDeductionPercent)));
    s.Notes = QString::fromUtf8("Przyjął do używania: ") + FpSignatureDots + QString::fromUtf8("    Zatwierdził: ") + FpSignatureDots;
    AddPrintSection(doc, s);
    return doc;
}

TPrintDocument AssetLiquidationDocument(const TCompany& ACompany, const TFixedAssetPlanned& AItem)
{
    const TFixedAsset& a = AItem.Asset;
    // Checked before anything is built, because the year and month of this date select the
    // accumulated depreciation below.
    if (a.DisposalDate == 0)
        throw EFixedAssetError(Format(QStringLiteral("%s nie ma daty zbycia ani likwidacji."), a.Caption()));
    const QString kind = DisposalKindName(a.DisposalKind);
    // Lowercased by Polish rules to follow the dash in the title; the pair further down keeps the
    // name as it is.
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("LT - ") + QLocale(QLocale::Polish).toLower(kind), CompanyPrintName(ACompany), false);
    TPrintSection s = TPrintSection::Make(FpTitleOf(a));
    s.AddPair(QStringLiteral("Numer inwentarzowy"), a.InventoryNumber);
    s.AddPair(QString::fromUtf8("Określenie"), a.Name);
    if (a.Kind == fakTangible)
        s.AddPair(QString::fromUtf8("Symbol KŚT"), a.KstSymbol);
    s.AddPair(QString::fromUtf8("Data przyjęcia do używania"), PrintDate(a.UseDate));
    s.AddPair(QStringLiteral("Sposób"), kind);
    s.AddPair(QStringLiteral("Data"), PrintDate(a.DisposalDate));
    // Decides what DisposalReason means on paper: a document for disposals that carry a value, a
    // cause for the others.
    const bool withValue = DisposalHasValue(a.DisposalKind);
    if (!a.DisposalReason.isEmpty())
        s.AddPair(withValue ? QStringLiteral("Dokument") : QStringLiteral("Przyczyna"), a.DisposalReason);
    // A zero value is still printed when a VAT rate was given; with neither, both the value and
    // the VAT pair are dropped.
    if (withValue && (a.DisposalValue != Currency() || !a.DisposalVatRate.isEmpty())) {
        s.AddPair(a.DisposalKind == dkSale ? QString::fromUtf8("Cena sprzedaży netto") : QString::fromUtf8("Wartość rynkowa netto"),
                  FpMoney(a.DisposalValue));
        // An empty rate means no VAT and "zw" is printed as it stands. Any other rate is followed
        // by the stored DisposalVat, which is not recalculated from the value here.
        QString vat;
        if (a.DisposalVatRate.isEmpty())
            vat = QStringLiteral("bez VAT (art. 7 ust. 2 ustawy o VAT)");
        else if (a.DisposalVatRate == u"zw")
            vat = QStringLiteral("zw");
        else
            vat = Format(QString::fromUtf8("%s - %s zł"), DisposalVatRateText(a.DisposalVatRate), PrintAmount(a.DisposalVat));
        s.AddPair(QStringLiteral("VAT"), vat);
    }
    s.AddPair(QString::fromUtf8("Wartość początkowa (zaktualizowana)"), FpMoney(AItem.Plan.Base));
    // Asks for the month of the disposal itself, so a disposal on 14 May 2025 reads the balance at
    // month 5 of 2025.
    s.AddPair(QString::fromUtf8("Umorzenie (z odpisem za miesiąc wyksięgowania)"),
              FpMoney(AItem.Plan.AccumulatedAt(FpYearOf(a.DisposalDate), FpMonthOf(a.DisposalDate))));
    // Taken ready from the plan, not worked out here as base less accumulated depreciation, so all
    // three figures rest on the same calculated plan.
    s.AddPair(QString::fromUtf8("Wartość niezamortyzowana"), FpMoney(AItem.Plan.DisposalNetValue));
    s.Notes = QString::fromUtf8("Wartość niezamortyzowana przy sprzedaży jest kosztem uzyskania przychodu (art. 23 ust. 1 pkt 1 lit. b); "
                                "przy likwidacji - gdy nie wynika ze zmiany rodzaju działalności (art. 23 ust. 1 pkt 6); "
                                "przy wycofaniu do majątku prywatnego i darowiźnie nie jest kosztem.")
        + QStringLiteral("\r\n") + QStringLiteral("Komisja: ") + FpSignatureDots + QString::fromUtf8("    Zatwierdził: ") + FpSignatureDots;
    AddPrintSection(doc, s);
    return doc;
}
