// The eight stock printouts. Widths are relative; every row carries one cell per column.

#include "stock/uStockPrints.h"

#include "platform/rtl/Format.h"

namespace {

using A = TPrintAlign;

// Stands in the notes under a table wherever a person signs or writes by hand.
const QString PrintDots = QStringLiteral("................................");

// One column of a table. Caption is a plain char literal that AddStockPrintColumns reads as UTF-8,
// so captions with Polish letters need this file compiled with UTF-8 string literals.
struct TStockPrintColumn {
    const char* Caption;
    double Width;
    TPrintAlign Align;
};

// Columns are appended in list order after those the section already has. A builder can therefore
// call this twice and put an optional column in between, as BuildInventorySheetPrint does.
void AddStockPrintColumns(TPrintSection& ASection, std::initializer_list<TStockPrintColumn> AColumns)
{
    for (const TStockPrintColumn& c : AColumns)
        ASection.AddColumn(QString::fromUtf8(c.Caption), c.Width, c.Align);
}

// A row of ACount cells, empty except ACells at their indexes.
QStringList StockPrintTotal(int ACount, std::initializer_list<std::pair<int, QString>> ACells)
{
    // All cells are created first, because the loop below writes by index and cannot grow the
    // list. Every index must stay below ACount. StockPrintTotal(7, {{2, "Razem"}, {6, sum}}) gives
    // seven cells with the label in the third, the sum in the last and the other five empty.
    QStringList cells;
    for (int i = 0; i < ACount; ++i)
        cells.append(QString());
    for (const auto& c : ACells)
        cells[c.first] = c.second;
    return cells;
}

// A zero becomes a blank cell, so a document row shows a figure only in the income or outcome
// column that really moves.
QString StockPrintQuantityOrEmpty(Currency AValue)
{
    return AValue.IsZero() ? QString() : FormatQuantity(AValue);
}

// Either part may be missing. With a batch alone, the space left for the expiry is trimmed off.
// With neither part the result is empty, and BuildStockDocumentPrint tests for that before it adds
// brackets.
QString StockLineBatchText(const TStockLine& ALine)
{
    QString text;
    if (!ALine.Batch.isEmpty())
        text = QStringLiteral("partia ") + ALine.Batch + QLatin1Char(' ');
    if (ALine.Expiry != 0)
        text += QStringLiteral("ważna do ") + PrintDate(ALine.Expiry);
    return text.trimmed();
}

QString StockPrintPeriodText(const TStockTurnoverFilter& AFilter)
{
    // A date of 0 means that end of the period is open. Both ends must be tested first, or a
    // closed period would be printed with its start only.
    if (AFilter.DateFrom != 0 && AFilter.DateTo != 0)
        return Format(QStringLiteral("od %s do %s"), PrintDate(AFilter.DateFrom), PrintDate(AFilter.DateTo));
    if (AFilter.DateFrom != 0)
        return QStringLiteral("od ") + PrintDate(AFilter.DateFrom);
    if (AFilter.DateTo != 0)
        return QStringLiteral("do ") + PrintDate(AFilter.DateTo);
    return QStringLiteral("wszystkie daty");
}

} // namespace

QString CompanyPrintCaption(const TCompany& ACompany)
{
    return Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText());
}

QString PrintPrice(Currency AValue)
{
    // The separators are set on a local copy, so the printed price does not depend on the
    // program's general settings. In the pattern the comma and the dot only mark where the
    // separators go: 1234.5 is printed as 1 234,50 and 0.1234 as 0,1234.
    TFormatSettings s;
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u' ';
    return FormatCurr(QStringLiteral("#,##0.00##"), AValue, s);
}

// Shared by the count sheet and the differences printout, so both identify the inventory in the
// same way. Group and description are left out when empty; the other pairs are always added.
void AddInventoryPrintHeader(TPrintSection& ASection, const TCompany& ACompany, const TStockInventory& AInventory)
{
    ASection.AddPair(QStringLiteral("Firma"), CompanyPrintCaption(ACompany));
    ASection.AddPair(QStringLiteral("Inwentaryzacja"), Format(QStringLiteral("%s (%s)"), AInventory.Number(), AInventory.StateText()));
    ASection.AddPair(QStringLiteral("Stan na koniec dnia"), PrintDate(AInventory.Date));
    ASection.AddPair(QStringLiteral("Magazyn"), AInventory.WarehouseName);
    if (!AInventory.Group.isEmpty())
        ASection.AddPair(QStringLiteral("Grupa towarów"), AInventory.Group);
    if (!AInventory.Description.isEmpty())
        ASection.AddPair(QStringLiteral("Opis"), AInventory.Description);
}

// Prints one warehouse document: heading pairs, one row per line, up to two total rows and the
// signature notes. The table has nine columns, and the row cells and both StockPrintTotal calls
// must be changed together with them.
void BuildStockDocumentPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockDocument& AStockDocument)
{
    const TStockDocument& d = AStockDocument;
    const QString number = StockDocumentNumber(d);
    ADocument = TPrintDocument::Make(Format(QStringLiteral("%s %s"), d.KindCaption(), number), CompanyPrintCaption(ACompany), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Dokument magazynowy"));
    s.AddPair(QStringLiteral("Firma"), CompanyPrintCaption(ACompany));
    s.AddPair(QStringLiteral("Dokument"), Format(QStringLiteral("%s (%s)"), number, d.KindCaption()));
    s.AddPair(QStringLiteral("Data"), PrintDate(d.Date));
    // The recipient is shown for external issues only, and the invoice number only for those
    // external issues that are also invoiced.
    if (d.IsExternalIssue()) {
        s.AddPair(QStringLiteral("Odbiorca"), d.Party.Caption());
        if (d.IsInvoicedIssue())
            s.AddPair(QStringLiteral("Faktura"), d.InvoiceNumber);
    }
    if (!d.SourceNumber.isEmpty()) {
        using Src = TStockSource;
        QString caption;
        // These four sources are captioned with their own names. Any other source is taken to be
        // an invoice, and the document kind decides whose: our own for a sale, the supplier's
        // otherwise. A new source that is not an invoice has to be added to this condition.
        if (d.Source == Src::ssStockCount || d.Source == Src::ssFiscalReceipt || d.Source == Src::ssFiscalReport || d.Source == Src::ssInventory)
            caption = StockSourceName(d.Source);
        else
            caption = d.Kind == TStockDocumentKind::sdkSale ? QStringLiteral("Faktura") : QStringLiteral("Faktura dostawcy");
        s.AddPair(caption, d.SourceNumber);
    }
    if (!d.Description.isEmpty())
        s.AddPair(QStringLiteral("Opis"), d.Description);
    AddStockPrintColumns(s, {{"Lp.", 4, A::paRight}, {"Kod", 11, A::paLeft}, {"Nazwa", 30, A::paLeft}, {"J.m.", 6, A::paLeft},
                             {"Przychód", 9, A::paRight}, {"Rozchód", 9, A::paRight}, {"Cena (zł)", 10, A::paRight},
                             {"Wartość (zł)", 11, A::paRight}, {"Zestaw / rola", 12, A::paLeft}});
    for (const TStockLine& l : d.Lines) {
        QString name = l.Name;
        const QString batch = StockLineBatchText(l);
        // Batch and expiry are added to the name only for lines with a quantity above zero; a zero
        // or negative line shows the bare name.
        if (l.Quantity > Currency() && !batch.isEmpty())
            name += QStringLiteral(" (") + batch + QLatin1Char(')');
        QString role;
        // A line that belongs to a set names that set. A component without a set id gets the bare
        // word, and any other line leaves the cell empty.
        if (l.SetId != 0)
            role = QStringLiteral("składnik: ") + l.SetName;
        else if (l.Role == TStockLineRole::slrComponent)
            role = QStringLiteral("składnik");
        // Both quantities are converted from base units with the line's own factor, so they agree
        // with the unit printed in the same row. The value is printed without its sign, since the
        // filled quantity column already shows the direction.
        s.AddRow({QString::number(l.Position), l.Code, name, l.EffectiveUnit(),
                  StockPrintQuantityOrEmpty(FromBaseQuantity(l.IncomeQuantity(), l.UnitFactor())),
                  StockPrintQuantityOrEmpty(FromBaseQuantity(l.OutcomeQuantity(), l.UnitFactor())), PrintPrice(l.LinePrice()),
                  PrintAmount(l.Value().Abs()), role});
    }
    // Income and outcome are summed apart because one document may contain both. Each gets its own
    // total row only when it is not zero.
    const Currency income = StockLinesIncomeValue(d.Lines);
    const Currency outcome = StockLinesOutcomeValue(d.Lines);
    if (!income.IsZero())
        s.AddTotal(StockPrintTotal(9, {{2, QStringLiteral("Wartość przychodu")}, {7, PrintAmount(income)}}));
    if (!outcome.IsZero())
        s.AddTotal(StockPrintTotal(9, {{2, QStringLiteral("Wartość rozchodu")}, {7, PrintAmount(outcome)}}));
    // The signature caption follows the totals: outcome alone gives "Wydał", income alone
    // "Przyjął", and a document with both asks for "Przyjął / wydał".
    const QString signature = income.IsZero() ? QStringLiteral("Wydał") : outcome.IsZero() ? QStringLiteral("Przyjął") : QStringLiteral("Przyjął / wydał");
    s.Notes = Format(QStringLiteral("Pozycji: %d.   Wystawił: %s   Zatwierdził: %s   %s: %s"), StockLineCount(d.Lines), PrintDots, PrintDots, signature,
                     PrintDots);
    if (d.IsExternalIssue())
        s.Notes += QStringLiteral("   Odebrał: ") + PrintDots;
    AddPrintSection(ADocument, s);
}

// ADate only labels the printout. Quantities, prices and values are taken from AProducts as they
// are, so the caller must pass items that already carry the stock of that day.
void BuildStockStatePrint(TPrintDocument& ADocument, const TCompany& ACompany, TDateTime ADate, const TProducts& AProducts)
{
    ADocument = TPrintDocument::Make(QStringLiteral("Stan magazynu"),
                                     Format(QStringLiteral("%s - na koniec dnia %s"), CompanyPrintCaption(ACompany), PrintDate(ADate)), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Stan towarów (wycena według partii FIFO)"));
    AddStockPrintColumns(s, {{"Lp.", 4, A::paRight}, {"Kod", 12, A::paLeft}, {"Nazwa", 36, A::paLeft}, {"J.m.", 6, A::paLeft},
                             {"Stan", 10, A::paRight}, {"Cena zakupu (zł)", 12, A::paRight}, {"Wartość (zł)", 12, A::paRight}});
    Currency total;
    int n = 0;
    for (const TProduct& p : AProducts) {
        // Anything other than goods is skipped before the counter and the total are touched, so
        // the numbering has no gaps and the total covers just the printed rows.
        if (p.Kind != TProductKind::pkGoods)
            continue;
        // The value comes from StockValue(), not from multiplying the printed quantity by the
        // printed purchase price. The same figure goes to the row and to the total.
        const Currency value = p.StockValue();
        total += value;
        s.AddRow({QString::number(++n), p.Code, p.Name, p.UnitName, FormatQuantity(p.Stock), PrintPrice(p.PurchasePrice), PrintAmount(value)});
    }
    s.AddTotal(StockPrintTotal(7, {{2, QStringLiteral("Razem")}, {6, PrintAmount(total)}}));
    // The counter is tested rather than AProducts, because a list without any goods also gives an
    // empty table. The total row is printed even then.
    if (n == 0)
        s.Notes = QStringLiteral("Brak towarów na stanie.");
    AddPrintSection(ADocument, s);
}

void BuildStockOrderPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockOrder& AOrder)
{
    const TStockOrder& o = AOrder;
    // This flag picks the captions and the table layout. Every kind other than a supplier order is
    // printed as a customer's order, with our company as the seller.
    const bool supplier = o.Kind == TStockOrderKind::sokSupplier;
    const QString number = StockOrderNumber(o);
    ADocument = TPrintDocument::Make(Format(QStringLiteral("%s %s"), StockOrderKindName(o.Kind), number), CompanyPrintCaption(ACompany), false);
    TPrintSection s = TPrintSection::Make(StockOrderKindName(o.Kind));
    s.AddPair(supplier ? QStringLiteral("Zamawiający") : QStringLiteral("Sprzedawca"),
              Format(QStringLiteral("%s, %s %s, NIP %s"), ACompany.Name, ACompany.AddressLine1, ACompany.AddressLine2, ACompany.NipText()).trimmed());
    s.AddPair(StockOrderPartyRole(o.Kind), o.Party.Caption());
    s.AddPair(QStringLiteral("Numer zamówienia"), number);
    s.AddPair(QStringLiteral("Data zamówienia"), PrintDate(o.Date));
    // A due date of 0 means that none was agreed, so the pair is left out.
    if (o.DueDate != 0)
        s.AddPair(QStringLiteral("Termin realizacji"), PrintDate(o.DueDate));
    if (!o.PartyReference.isEmpty())
        s.AddPair(supplier ? QStringLiteral("Numer dostawcy") : QStringLiteral("Numer zamówienia klienta"), o.PartyReference);
    if (o.Cancelled)
        s.AddPair(QStringLiteral("Stan"), QStringLiteral("ANULOWANE"));
    if (!o.Notes.isEmpty())
        s.AddPair(QStringLiteral("Uwagi"), o.Notes);
    AddStockPrintColumns(s, {{"Lp.", 4, A::paRight}, {"Kod", 11, A::paLeft}, {"Nazwa", 32, A::paLeft}, {"J.m.", 6, A::paLeft},
                             {"Ilość", 9, A::paRight}, {"Cena netto (zł)", 11, A::paRight}, {"Wartość netto (zł)", 12, A::paRight}});
    // The realized quantity is added as the last column, so indexes 2 and 6 of the total row fit
    // both layouts. The same condition must hold in three places: here, where the cells are
    // filled, and in the cell count of the total.
    if (!supplier)
        s.AddColumn(QStringLiteral("Zrealizowano"), 10, A::paRight);
    for (const TStockOrderLine& l : o.Lines) {
        QStringList cells{QString::number(l.Position), l.Code, l.Name, l.EffectiveUnit(), FormatQuantity(l.Quantity), PrintPrice(l.Price),
                          PrintAmount(l.Value())};
        // A blank cell means nothing has been realized yet. The test is made on Realized, while
        // the printed figure comes from RealizedLineQuantity().
        if (!supplier)
            cells.append(l.Realized.IsZero() ? QString() : FormatQuantity(l.RealizedLineQuantity()));
        s.AddRow(cells);
    }
    // Seven cells for a supplier order and eight for a customer's, where the last one, under the
    // realized quantity, stays empty.
    s.AddTotal(StockPrintTotal(supplier ? 7 : 8, {{2, QStringLiteral("Razem")}, {6, PrintAmount(o.Value())}}));
    s.Notes = Format(QStringLiteral("Pozycji: %d.   %s: %s"), StockOrderLineCount(o.Lines),
                     supplier ? QStringLiteral("Zamawiający") : QStringLiteral("Przyjął zamówienie"), PrintDots);
    AddPrintSection(ADocument, s);
}

// Prints a report that is already calculated: first the turnover of each item, then, if there are
// any, a second section with the document kinds. Nothing is filtered here, so the filter in
// AReport only supplies the captions for the period and the group.
void BuildStockTurnoverPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockTurnoverReport& AReport, const QString& AWarehouseText)
{
    const QString period = StockPrintPeriodText(AReport.Filter);
    ADocument = TPrintDocument::Make(QStringLiteral("Obroty towarów"), Format(QStringLiteral("%s - %s"), CompanyPrintCaption(ACompany), period), true);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Obroty towarów (ilości i wartości z dokumentów magazynowych)"));
    s.AddPair(QStringLiteral("Okres"), period);
    // An empty text stands for all warehouses. The caption then says that MM transfers are left
    // out, so the report passed in must have been calculated that way.
    s.AddPair(QStringLiteral("Magazyn"), AWarehouseText.isEmpty() ? QStringLiteral("wszystkie (bez przesunięć MM)") : AWarehouseText);
    if (!AReport.Filter.Group.isEmpty())
        s.AddPair(QStringLiteral("Grupa towarów"), AReport.Filter.Group);
    AddStockPrintColumns(s, {{"Lp.", 4, A::paRight}, {"Kod", 10, A::paLeft}, {"Nazwa", 24, A::paLeft}, {"J.m.", 5, A::paLeft},
                             {"Stan pocz.", 8, A::paRight}, {"Wartość pocz.", 10, A::paRight}, {"Przychód", 8, A::paRight},
                             {"Wartość przych.", 10, A::paRight}, {"Rozchód", 8, A::paRight}, {"Wartość rozch.", 10, A::paRight},
                             {"Stan końc.", 8, A::paRight}, {"Wartość końc.", 10, A::paRight}});
    int n = 0;
    for (const TStockTurnoverRow& r : AReport.Rows)
        s.AddRow({QString::number(++n), r.Code, r.Name, r.UnitName, FormatQuantity(r.OpeningQuantity), PrintAmount(r.OpeningValue),
                  FormatQuantity(r.IncomeQuantity), PrintAmount(r.IncomeValue), FormatQuantity(r.OutcomeQuantity), PrintAmount(r.OutcomeValue),
                  FormatQuantity(r.ClosingQuantity()), PrintAmount(r.ClosingValue())});
    // Only the value columns 5, 7, 9 and 11 are totalled. The quantity columns stay empty because
    // the items are counted in different units.
    s.AddTotal(StockPrintTotal(12, {{2, QStringLiteral("Razem")}, {5, PrintAmount(AReport.OpeningValue())}, {7, PrintAmount(AReport.IncomeValue())},
                                    {9, PrintAmount(AReport.OutcomeValue())}, {11, PrintAmount(AReport.ClosingValue())}}));
    s.Notes = n > 0 ? Format(QStringLiteral("Towarów: %d."), n) : QStringLiteral("Brak towarów ze stanem albo ruchem w okresie.");
    // The item section is added before the early return below, so a report without document kinds
    // still prints its main table.
    AddPrintSection(ADocument, s);
    if (AReport.Kinds.isEmpty())
        return;
    TPrintSection k = TPrintSection::Make(QStringLiteral("Rodzaje dokumentów w okresie"));
    AddStockPrintColumns(k, {{"Rodzaj", 40, A::paLeft}, {"Dokumentów", 12, A::paRight}, {"Przychód (zł)", 16, A::paRight}, {"Rozchód (zł)", 16, A::paRight}});
    for (const TStockTurnoverKind& kind : AReport.Kinds)
        k.AddRow({Format(QStringLiteral("%s - %s"), StockDocumentKindSymbol(kind.Kind), StockDocumentKindName(kind.Kind)), QString::number(kind.DocumentCount),
                  PrintAmount(kind.IncomeValue), PrintAmount(kind.OutcomeValue)});
    // The totals are those of the whole report, the same as in the first section, and are not
    // summed from the rows above. The cell under the document count stays empty.
    k.AddTotal({QStringLiteral("Razem"), QString(), PrintAmount(AReport.IncomeValue()), PrintAmount(AReport.OutcomeValue())});
    AddPrintSection(ADocument, k);
}

// Prints the sheet for the physical count. With both flags off it shows neither the recorded stock
// nor the counted quantities, so the people counting have to write down what they find.
void BuildInventorySheetPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockInventory& AInventory, bool AShowStock,
                              bool AShowCounted)
{
    ADocument = TPrintDocument::Make(QStringLiteral("Arkusz spisu ") + AInventory.Number(), CompanyPrintCaption(ACompany), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Arkusz spisu z natury - inwentaryzacja magazynowa"));
    AddInventoryPrintHeader(s, ACompany, AInventory);
    AddStockPrintColumns(s, {{"Lp.", 4, A::paRight}, {"Kod", 12, A::paLeft}, {"Nazwa", 34, A::paLeft}, {"J.m.", 6, A::paLeft}});
    // The stock column belongs between the unit and the counted quantity, which is why the columns
    // are added in two calls. The cells of each row below are appended in the same order and under
    // the same flag.
    if (AShowStock)
        s.AddColumn(QStringLiteral("Stan"), 10, A::paRight);
    AddStockPrintColumns(s, {{"Spisano", 12, A::paRight}, {"Uwagi", 16, A::paLeft}});
    for (const TStockInventoryLine& l : AInventory.Lines) {
        QStringList cells{QString::number(l.Position), l.Code, l.Name, l.UnitName};
        if (AShowStock)
            cells.append(FormatQuantity(l.Stock));
        // A line not yet counted stays blank even when counted quantities are requested. This
        // keeps it apart from a line counted as zero, which prints its zero.
        cells.append(AShowCounted && l.IsCounted ? FormatQuantity(l.Counted) : QString());
        // The remarks cell is left empty to be filled in by hand, but it must exist because each
        // row needs a cell for every column.
        cells.append(QString());
        s.AddRow(cells);
    }
    s.Notes = Format(QStringLiteral("Pozycji: %d.   Komisja: %s   %s   Osoba odpowiedzialna: %s"), StockInventoryLineCount(AInventory.Lines), PrintDots,
                     PrintDots, PrintDots);
    AddPrintSection(ADocument, s);
}

// Lists only the lines where the count differs from the stock, and values surpluses and shortages
// separately.
void BuildInventoryDifferencesPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockInventory& AInventory)
{
    ADocument = TPrintDocument::Make(QStringLiteral("Różnice inwentaryzacji ") + AInventory.Number(), CompanyPrintCaption(ACompany), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Różnice inwentaryzacyjne (wycena według ceny zakupu)"));
    AddInventoryPrintHeader(s, ACompany, AInventory);
    // The number of the receipt is shown for the surpluses and the number of the issue for the
    // shortages, each only once it is filled in.
    if (!AInventory.ReceiptNumber.isEmpty())
        s.AddPair(QStringLiteral("Nadwyżki"), AInventory.ReceiptNumber);
    if (!AInventory.IssueNumber.isEmpty())
        s.AddPair(QStringLiteral("Niedobory"), AInventory.IssueNumber);
    AddStockPrintColumns(s, {{"Lp.", 4, A::paRight}, {"Kod", 11, A::paLeft}, {"Nazwa", 28, A::paLeft}, {"J.m.", 6, A::paLeft},
                             {"Stan", 9, A::paRight}, {"Spisano", 9, A::paRight}, {"Różnica", 9, A::paRight}, {"Cena (zł)", 10, A::paRight},
                             {"Wartość (zł)", 11, A::paRight}});
    int n = 0;
    for (const TStockInventoryLine& l : AInventory.Lines) {
        // Lines that agree are left out and the rest are numbered afresh. The number in this table
        // can therefore differ from the position of the same item on the count sheet.
        if (l.Difference().IsZero())
            continue;
        s.AddRow({QString::number(++n), l.Code, l.Name, l.UnitName, FormatQuantity(l.Stock), FormatQuantity(l.Counted), FormatQuantity(l.Difference()),
                  PrintPrice(l.Price), PrintAmount(l.DifferenceValue())});
    }
    // Surpluses and shortages are not set off against each other: a surplus of 100 and a shortage
    // of 100 show as two amounts, not as zero. Both rows are printed even when no line differs.
    s.AddTotal(StockPrintTotal(9, {{2, QStringLiteral("Nadwyżki")}, {8, PrintAmount(InventorySurplusValue(AInventory.Lines))}}));
    s.AddTotal(StockPrintTotal(9, {{2, QStringLiteral("Niedobory")}, {8, PrintAmount(InventoryShortageValue(AInventory.Lines))}}));
    s.Notes = n > 0 ? Format(QStringLiteral("Pozycji z różnicą: %d.   Komisja: %s   Zatwierdził: %s"), n, PrintDots, PrintDots)
                    : QStringLiteral("Stan zgodny ze spisem - bez różnic.");
    AddPrintSection(ADocument, s);
}

// Prints the rules of one price list next to the catalogue prices. An inactive list can be printed
// too and is marked as such beside its name.
void BuildPriceListPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TPriceList& APriceList)
{
    ADocument = TPrintDocument::Make(QStringLiteral("Cennik ") + APriceList.Name, CompanyPrintCaption(ACompany), false);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Cennik sprzedaży (ceny netto)"));
    s.AddPair(QStringLiteral("Firma"), CompanyPrintCaption(ACompany));
    s.AddPair(QStringLiteral("Cennik"), APriceList.Name + (APriceList.Active ? QString() : QStringLiteral(" (nieaktywny)")));
    if (!APriceList.Description.isEmpty())
        s.AddPair(QStringLiteral("Opis"), APriceList.Description);
    s.AddPair(QStringLiteral("Kontrahentów z cennikiem"), QString::number(APriceList.ContractorIds.size()));
    AddStockPrintColumns(s, {{"Lp.", 4, A::paRight}, {"Towar / grupa", 40, A::paLeft}, {"J.m.", 6, A::paLeft}, {"Reguła", 18, A::paLeft},
                             {"Cena z kartoteki", 13, A::paRight}, {"Cena w cenniku", 13, A::paRight}});
    int n = 0;
    for (const TPriceListItem& i : APriceList.Items) {
        QString catalog, listed;
        // An entry without a product id is a rule for a group. It has no single price, so both
        // price cells stay blank and only the rule text describes it.
        if (i.ProductId != 0) {
            catalog = PrintPrice(i.CatalogPrice);
            listed = PrintPrice(PriceListItemPrice(i));
        }
        s.AddRow({QString::number(++n), i.Caption(), i.UnitName, i.ValueText(), catalog, listed});
    }
    // The note explains to the reader which price applies. Nothing here applies that order; the
    // listed prices come from PriceListItemPrice().
    s.Notes = n > 0 ? Format(QStringLiteral("Pozycji: %d. Cena towaru ma pierwszeństwo przed rabatem grupy; towary spoza cennika - cena z kartoteki."), n)
                    : QStringLiteral("Cennik jest pusty - obowiązują ceny z kartoteki.");
    AddPrintSection(ADocument, s);
}

void BuildStockBatchesPrint(TPrintDocument& ADocument, const TCompany& ACompany, const TStockBatches& ABatches, TDateTime ADate,
                            const QString& AScopeText)
{
    ADocument = TPrintDocument::Make(QStringLiteral("Partie towarów"),
                                     Format(QStringLiteral("%s - na dzień %s"), CompanyPrintCaption(ACompany), PrintDate(ADate)), true);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Partie towarów w magazynie (pozostała ilość, wycena FIFO)"));
    s.AddPair(QStringLiteral("Firma"), CompanyPrintCaption(ACompany));
    s.AddPair(QStringLiteral("Na dzień"), PrintDate(ADate));
    if (!AScopeText.isEmpty())
        s.AddPair(QStringLiteral("Zakres"), AScopeText);
    AddStockPrintColumns(s, {{"Lp.", 4, A::paRight}, {"Kod", 12, A::paLeft}, {"Nazwa", 30, A::paLeft}, {"Magazyn", 14, A::paLeft},
                             {"Partia", 14, A::paLeft}, {"Ważna do", 11, A::paLeft}, {"Przyjęcie", 14, A::paLeft}, {"Ilość", 10, A::paRight},
                             {"J.m.", 6, A::paLeft}, {"Cena (zł)", 11, A::paRight}, {"Wartość (zł)", 12, A::paRight}});
    // The time of day is dropped here and in the comparison below, so a batch is still good on its
    // expiry day. With an expiry of 10 May it is not marked on a printout for 10 May at 14:00, but
    // it is on 11 May.
    const TDateTime day = DateOf(ADate);
    Currency total;
    int n = 0, expired = 0;
    for (const TStockBatch& b : ABatches) {
        QString expiry = PrintDate(b.Expiry);
        // An expiry of 0 means the batch has no date. Without that test 0 would count as earlier
        // than the day, and undated batches would be marked as expired.
        if (b.Expiry != 0 && DateOf(b.Expiry) < day) {
            expiry += QStringLiteral(" (po terminie)");
            ++expired;
        }
        const Currency value = b.Value();
        total += value;
        // Stock without a source receipt line has no document to name, so the text says that it
        // dates from before FIFO.
        s.AddRow({QString::number(++n), b.Code, b.Name, b.WarehouseName, b.Batch, expiry,
                  b.SourceLineId != 0 ? b.DocumentNumber : QStringLiteral("stan sprzed FIFO"), FormatQuantity(b.Quantity), b.UnitName, PrintPrice(b.Price),
                  PrintAmount(value)});
    }
    // Eleven cells, with the sum under the value column. Quantities are not added up, since the
    // batches may be in different units.
    s.AddTotal(StockPrintTotal(11, {{2, QStringLiteral("Razem")}, {10, PrintAmount(total)}}));
    // The expired batches are included in the first number, so 12 and 3 mean three expired out of
    // twelve.
    s.Notes = n > 0 ? Format(QStringLiteral("Partii: %d, w tym po terminie ważności: %d."), n, expired) : QStringLiteral("Brak partii dla wybranego zakresu.");
    AddPrintSection(ADocument, s);
}
