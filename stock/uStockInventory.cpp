// Stocktaking sheets: their pure functions, and their storage with the settlement of a closed sheet by the
// PW of its surpluses and the RW of its shortages.

#include "stock/uStockInventory.h"

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TextRules.h"

#include <QLocale>
#include <QSet>
#include <algorithm>

namespace {

const QString InventoryNotFound = QStringLiteral("Nie znaleziono inwentaryzacji - mogła zostać usunięta.");
// Used by RequireSheetProduct for a product that is missing, belongs to another company or is not
// goods, so the user gets one message for the three cases.
const QString InventoryForeignProduct = QStringLiteral("Do arkusza dopisuje się towary z kartoteki firmy.");
constexpr int InventoryDescriptionMax = 500;

// Accepts the years 2000 to 2099, both ends included. It checks the sheet's day and the two count
// times, which catches a mistyped year such as 0204.
bool InventoryYearValid(TDateTime AValue)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(AValue, year, month, day);
    return year >= 2000 && year <= 2099;
}

// The year decides in which numbering series InsertInventory places the sheet.
int InventoryYearOf(TDateTime AValue)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(AValue, year, month, day);
    return year;
}

// For a conflict found on reading the sheet before a write: the stored record already holds the
// other change, so the user who made it can be named.
QString InventoryVersionConflict(const TStockInventory& AStored)
{
    return Format(QStringLiteral("Inwentaryzację %s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz ją ponownie."),
                  AStored.Number(), AStored.ModifiedBy);
}

// For a conflict that comes up in the update itself, after the sheet was read. The record at hand
// then dates from before the other change, so its ModifiedBy would name the wrong person and is
// left out.
[[noreturn]] void RaiseInventoryUpdateConflict(const TStockInventory& AStored)
{
    throw EProductConflictError(
        Format(QStringLiteral("Inwentaryzację %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."), AStored.Number()));
}

// The validators return a message or an empty text; this turns a message into an exception and
// lets an empty text pass.
void RaiseIfInventoryFault(const QString& AMessage)
{
    if (!AMessage.isEmpty())
        throw EProductError(AMessage);
}

// Compares without regard to case, so a product group " napoje " matches the sheet group "Napoje".
// Only the product's side is trimmed, because PrepareNew has already normalized the group of the
// sheet.
bool InventoryGroupMatches(const QString& ASheetGroup, const QString& AProductGroup)
{
    const QLocale locale;
    return locale.toLower(AProductGroup.trimmed()) == locale.toLower(ASheetGroup);
}

// spisano stays NULL while the line is not counted.
void BindInventoryCounted(TDbQuery& AQuery, const TStockInventoryLine& ALine)
{
    // A counted 0 is stored as 0 and not as NULL. LoadInventories takes IsCounted from this
    // difference, which separates a product that was not found from one nobody has counted yet.
    if (ALine.IsCounted)
        SetParamCurrency(AQuery, QStringLiteral("spisano"), ALine.Counted);
    else
        SetParamNull(AQuery, QStringLiteral("spisano"), TFieldType::Bcd);
}

} // namespace

// Counted minus book stock: with 10 in the books and 7 counted it is -3, a shortage. A line not
// counted gives zero and not minus its stock, so an unfinished sheet does not show false
// shortages.
Currency TStockInventoryLine::Difference() const
{
    return IsCounted ? Counted - Stock : Currency();
}

// Keeps the sign of the difference: -3 at 2.50 gives -7.50. It is rounded to two places on each
// line, so the totals below add rounded amounts.
Currency TStockInventoryLine::DifferenceValue() const
{
    return MultiplyRounded(Difference(), Price, 2);
}

// Trimmed, so that an empty code or name leaves no stray space in messages.
QString TStockInventoryLine::ProductText() const
{
    return (Code + QLatin1Char(' ') + Name).trimmed();
}

// Assigning a fresh object clears the lines, numbers and flags of the sheet held before, so the
// record can be used again. The day loses its time part.
void TStockInventory::InitNew(int ACompanyId, TDateTime ADate)
{
    *this = TStockInventory();
    CompanyId = ACompanyId;
    Date = DateOf(ADate);
}

// The closed state is tested first, so a blind count is mentioned only while the sheet is open.
QString TStockInventory::StateText() const
{
    if (Closed)
        return QStringLiteral("zamknięta");
    return Blind ? QStringLiteral("otwarta, spis ślepy") : QStringLiteral("otwarta");
}

int StockInventoryLineCount(const TStockInventoryLines& ALines) { return stockdetail::CountOf(ALines); }
int AppendStockInventoryLine(TStockInventoryLines& ALines, const TStockInventoryLine& ALine) { return stockdetail::AppendTo(ALines, ALine); }
int IndexOfStockInventoryLine(const TStockInventoryLines& ALines, int AId) { return stockdetail::IndexWhere(ALines, &TStockInventoryLine::Id, AId); }
// The callers rely on a negative result when the product is not on the sheet. The check for
// duplicates in SaveInventory also relies on getting the first match.
int IndexOfInventoryProduct(const TStockInventoryLines& ALines, int AProductId)
{
    return stockdetail::IndexWhere(ALines, &TStockInventoryLine::ProductId, AProductId);
}

// A line counted as 0 is included. CloseInventory subtracts this from the number of lines to find
// out what is still to be counted.
int CountedLineCount(const TStockInventoryLines& ALines)
{
    return static_cast<int>(std::count_if(ALines.begin(), ALines.end(), [](const TStockInventoryLine& l) { return l.IsCounted; }));
}

// Lines not yet counted have a zero difference and so are left out, as are those where count and
// books agree.
int DifferenceLineCount(const TStockInventoryLines& ALines)
{
    return static_cast<int>(std::count_if(ALines.begin(), ALines.end(), [](const TStockInventoryLine& l) { return !l.Difference().IsZero(); }));
}

// Differences of +2 at 5.00 and -1 at 8.00 give 10.00 here and 8.00 as the shortage; the two are
// not set off against each other.
Currency InventorySurplusValue(const TStockInventoryLines& ALines)
{
    return stockdetail::SumOf(ALines, [](const TStockInventoryLine& l) { return l.Difference() > Currency() ? l.DifferenceValue() : Currency(); });
}

// The sign is turned, so that shortages come out as a positive amount.
Currency InventoryShortageValue(const TStockInventoryLines& ALines)
{
    return stockdetail::SumOf(ALines, [](const TStockInventoryLine& l) { return l.Difference() < Currency() ? -l.DifferenceValue() : Currency(); });
}

// Numbers the lines from 1 in the order of the list, so the list order at the time of the call
// becomes the printed and stored order.
void RenumberStockInventoryLines(TStockInventoryLines& ALines)
{
    for (qsizetype i = 0; i < ALines.size(); ++i)
        ALines[i].Position = static_cast<int>(i) + 1;
}

int StockInventoryCount(const TStockInventories& AInventories) { return stockdetail::CountOf(AInventories); }
int AppendStockInventory(TStockInventories& AInventories, const TStockInventory& AInventory) { return stockdetail::AppendTo(AInventories, AInventory); }
int IndexOfStockInventory(const TStockInventories& AInventories, int AId) { return stockdetail::IndexWhere(AInventories, &TStockInventory::Id, AId); }

// Returns the first problem found, or an empty text when there is none. It looks only at the
// record itself and not at the database, so the warehouse, the products and the version are
// checked by the callers.
QString ValidateStockInventory(const TStockInventory& AInventory)
{
    // A missing day is tested before its year, so it gets its own message and not the one about an
    // invalid day.
    if (AInventory.Date == 0)
        return QStringLiteral("Podaj dzień inwentaryzacji.");
    if (!InventoryYearValid(AInventory.Date))
        return QStringLiteral("Dzień inwentaryzacji jest nieprawidłowy.");
    if (AInventory.Description.trimmed().size() > InventoryDescriptionMax)
        return Format(QStringLiteral("Opis może mieć najwyżej %d znaków."), InventoryDescriptionMax);
    // Built from text, so the four decimal places are exact and do not pass through a
    // floating-point number.
    const Currency most = Currency::FromString(QStringLiteral("99999999.9999"));
    // Quantities are checked only on counted lines. A counted 0 passes and so does the upper limit
    // itself, while -1 is refused.
    for (const TStockInventoryLine& l : AInventory.Lines)
        if (l.IsCounted && (l.Counted < Currency() || l.Counted > most))
            return Format(QStringLiteral("Pozycja %s: ilość spisana nie może być ujemna ani zbyt duża."), l.ProductText());
    return ValidateStockInventoryTimes(AInventory);
}

// Separate from the full check so that SaveCountTimes can use it alone. Zero means a time not
// entered and is accepted for either end.
QString ValidateStockInventoryTimes(const TStockInventory& AInventory)
{
    for (TDateTime t : {AInventory.CountStart, AInventory.CountEnd})
        if (t != 0 && !InventoryYearValid(t))
            return QStringLiteral("Początek albo koniec spisu ma nieprawidłową datę.");
    // Compared only when both times are given, and equal ones are allowed.
    if (AInventory.CountStart != 0 && AInventory.CountEnd != 0 && AInventory.CountStart > AInventory.CountEnd)
        return QStringLiteral("Koniec spisu jest wcześniejszy niż jego początek.");
    return {};
}

// Keeps the pointer and the address of its connection, so the product repository has to outlive
// this object. The null test comes before the connection is taken from it.
TStockInventoryRepository::TStockInventoryRepository(TProductRepository* AProducts)
    : FProducts(AProducts)
{
    if (!AProducts)
        throw EArgumentNilException(QStringLiteral("Repozytorium inwentaryzacji wymaga repozytorium kartoteki towarów."));
    FConnection = &AProducts->Connection();
}

TStockInventories TStockInventoryRepository::GetInventories(int ACompanyId)
{
    return LoadInventories(QStringLiteral("i.id_firma = :id_firma"), QStringLiteral("id_firma"), ACompanyId);
}

// AInventory is overwritten in both cases: when the id is not found it becomes an empty sheet, and
// nothing of its former content remains.
bool TStockInventoryRepository::FindInventory(int AId, TStockInventory& AInventory)
{
    const TStockInventories found = LoadInventories(QStringLiteral("i.id = :id"), QStringLiteral("id"), AId);
    AInventory = found.isEmpty() ? TStockInventory() : found.first();
    return !found.isEmpty();
}

// Loads headers and then lines with the same condition, so a list of sheets takes two queries and
// not one more for each sheet. ACondition goes into both texts, so it may refer only to the alias
// i and to the one integer parameter named in AParam.
TStockInventories TStockInventoryRepository::LoadInventories(const QString& ACondition, const QString& AParam, int AValue)
{
    TStockInventories result;
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT i.id, i.id_firma, i.rok, i.numer_kolejny, i.data, i.id_magazyn, i.grupa, i.opis, i.slepa, "
                                                "i.zamknieta, i.spis_od, i.spis_do, i.utworzyl, i.data_utworzenia, i.zmienil, i.data_modyfikacji, "
                                                "i.wersja, m.nazwa AS magazyn_nazwa FROM inwentaryzacja i LEFT JOIN magazyn m ON m.id = i.id_magazyn "
                                                "WHERE ")
                                     + ACondition + QStringLiteral(" ORDER BY i.data DESC, i.rok DESC, i.numer_kolejny DESC"));
        SetParamInt(q, AParam, AValue);
        for (q.Open(); !q.Eof(); q.Next()) {
            TStockInventory s;
            s.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
            s.CompanyId = q.FieldByName(QStringLiteral("id_firma")).AsInteger();
            s.Year = q.FieldByName(QStringLiteral("rok")).AsInteger();
            s.Sequence = q.FieldByName(QStringLiteral("numer_kolejny")).AsInteger();
            s.Date = StockFieldAsDay(q.FieldByName(QStringLiteral("data")));
            s.WarehouseId = q.FieldByName(QStringLiteral("id_magazyn")).AsInteger();
            s.Group = q.FieldByName(QStringLiteral("grupa")).AsString();
            s.Description = q.FieldByName(QStringLiteral("opis")).AsString();
            s.Blind = q.FieldByName(QStringLiteral("slepa")).AsInteger() == 1;
            s.Closed = q.FieldByName(QStringLiteral("zamknieta")).AsInteger() == 1;
            s.CountStart = StockFieldAsDateTime(q, QStringLiteral("spis_od"));
            s.CountEnd = StockFieldAsDateTime(q, QStringLiteral("spis_do"));
            s.CreatedBy = q.FieldByName(QStringLiteral("utworzyl")).AsString();
            s.CreatedAt = StockFieldAsDateTime(q, QStringLiteral("data_utworzenia"));
            s.ModifiedBy = q.FieldByName(QStringLiteral("zmienil")).AsString();
            s.ModifiedAt = StockFieldAsDateTime(q, QStringLiteral("data_modyfikacji"));
            s.Version = q.FieldByName(QStringLiteral("wersja")).AsInteger();
            // A NULL warehouse is the main one, which gets its fixed name. It is told by the id
            // and not by the joined name, which is also NULL when a warehouse row is not found.
            s.WarehouseName = q.FieldByName(QStringLiteral("id_magazyn")).IsNull() ? MainWarehouseName
                                                                                     : q.FieldByName(QStringLiteral("magazyn_nazwa")).AsString();
            result.append(s);
        }
    }
    {
        TDbQuery q(*FConnection, QStringLiteral("SELECT l.id, l.id_inwentaryzacja, l.kolejnosc, l.id_towar, l.stan, l.spisano, l.cena, t.kod, "
                                                "t.nazwa, t.jednostka, t.grupa FROM inwentaryzacja_pozycja l "
                                                "JOIN inwentaryzacja i ON i.id = l.id_inwentaryzacja JOIN towar t ON t.id = l.id_towar WHERE ")
                                     + ACondition + QStringLiteral(" ORDER BY l.id_inwentaryzacja, l.kolejnosc, l.id"));
        SetParamInt(q, AParam, AValue);
        for (q.Open(); !q.Eof(); q.Next()) {
            TStockInventoryLine l;
            l.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
            l.InventoryId = q.FieldByName(QStringLiteral("id_inwentaryzacja")).AsInteger();
            l.Position = q.FieldByName(QStringLiteral("kolejnosc")).AsInteger();
            l.ProductId = q.FieldByName(QStringLiteral("id_towar")).AsInteger();
            l.Stock = StockFieldAsCurrency(q, QStringLiteral("stan"));
            // Taken from the NULL state before the value is read, since the number alone would not
            // show whether 0 was counted.
            l.IsCounted = !q.FieldByName(QStringLiteral("spisano")).IsNull();
            l.Counted = StockFieldAsCurrency(q, QStringLiteral("spisano"));
            l.Price = StockFieldAsCurrency(q, QStringLiteral("cena"));
            l.Code = q.FieldByName(QStringLiteral("kod")).AsString();
            l.Name = q.FieldByName(QStringLiteral("nazwa")).AsString();
            l.UnitName = q.FieldByName(QStringLiteral("jednostka")).AsString();
            l.Group = q.FieldByName(QStringLiteral("grupa")).AsString();
            // Lines come ordered by sheet and not in the order of the result, so the owner is
            // looked up by its id. A line whose sheet the first query did not return is passed
            // over.
            const int index = IndexOfStockInventory(result, l.InventoryId);
            if (index >= 0)
                result[index].Lines.append(l);
        }
    }
    // The numbers of the settling documents are not stored on the sheet but found through its
    // source link. The look-up is made for closed sheets only, as ReopenInventory removes those
    // documents.
    for (TStockInventory& s : result) {
        if (!s.Closed)
            continue;
        for (const TStockDocument& d : FProducts->GetSourceDocuments(s.CompanyId, TStockSource::ssInventory, s.Id)) {
            if (d.Kind == TStockDocumentKind::sdkReceipt)
                s.ReceiptNumber = StockDocumentNumber(d);
            else if (d.Kind == TStockDocumentKind::sdkIssue)
                s.IssueNumber = StockDocumentNumber(d);
        }
    }
    return result;
}

// Loads the sheet anew from the database and throws when it is gone. The writing methods use it
// before a change to check the stored state, and several of them afterwards to return what was
// really saved.
TStockInventory TStockInventoryRepository::RequireInventory(int AId)
{
    TStockInventory s;
    if (!FindInventory(AId, s))
        throw EProductError(InventoryNotFound);
    return s;
}

// Stops changes to a sheet that has been settled. SaveInventory, CloseInventory and
// DeleteInventory call it on the sheet as stored, not on the caller's copy, whose flag may be out
// of date.
void TStockInventoryRepository::RequireOpen(const TStockInventory& AInventory)
{
    if (AInventory.Closed)
        throw EProductError(Format(QStringLiteral("Inwentaryzacja %s jest zamknięta - aby ją zmienić, otwórz ją ponownie."), AInventory.Number()));
}

// Gives the book quantities by product for the day and warehouse of the sheet. Zero entries are
// removed, so callers read it with value(), which yields zero for a missing product.
QHash<int, Currency> TStockInventoryRepository::BookStocks(const TStockInventory& AInventory)
{
    // The quantities of the day alone: the sheet values its differences at purchase prices, not FIFO.
    QHash<int, Currency> stocks = FProducts->StockSumsAt(AInventory.CompanyId, AInventory.Date, AInventory.WarehouseId);
    stocks.removeIf([](const QHash<int, Currency>::iterator& it) { return it.value().IsZero(); });
    return stocks;
}

// Prepares a line for the window and stores nothing. SaveInventory works out the stock again for a
// line without an id, but the price is saved as it is set here.
TStockInventoryLine TStockInventoryRepository::NewLine(const TStockInventory& AInventory, const TProduct& AProduct)
{
    TStockInventoryLine l;
    l.InventoryId = AInventory.Id;
    l.ProductId = AProduct.Id;
    l.Code = AProduct.Code;
    l.Name = AProduct.Name;
    l.UnitName = AProduct.UnitName;
    l.Group = AProduct.Group;
    l.Price = AProduct.PurchasePrice;
    l.Stock = BookStocks(AInventory).value(AProduct.Id);
    return l;
}

// Warehouse 0 is the main one and has no record to find. Any other has to exist and belong to the
// company of the sheet.
void TStockInventoryRepository::RequireSheetWarehouse(const TStockInventory& AInventory)
{
    if (AInventory.WarehouseId == 0)
        return;
    TWarehouse w;
    if (!FProducts->FindWarehouse(AInventory.WarehouseId, w) || w.CompanyId != AInventory.CompanyId)
        throw EProductError(QStringLiteral("Nie znaleziono magazynu inwentaryzacji."));
}

// The company is compared because the id comes from the caller, and a product of another company
// would otherwise get onto the sheet.
TProduct TStockInventoryRepository::RequireSheetProduct(int ACompanyId, int AProductId)
{
    TProduct p;
    if (!FProducts->FindProduct(AProductId, p) || p.CompanyId != ACompanyId || p.Kind != TProductKind::pkGoods)
        throw EProductError(InventoryForeignProduct);
    return p;
}

// Makes a clean header from what the caller filled in, working on a copy. Data that belongs to an
// existing sheet, such as its id, lines and document numbers, is dropped, so an old sheet can
// serve as a pattern for a new one.
TStockInventory TStockInventoryRepository::PrepareNew(const TStockInventory& AInventory)
{
    TStockInventory s = AInventory;
    s.Id = 0;
    s.Closed = false;
    s.Date = DateOf(s.Date);
    s.Group = NormalizeWhitespace(s.Group);
    s.Description = s.Description.trimmed();
    s.Lines.clear();
    s.WarehouseName.clear();
    s.ReceiptNumber.clear();
    s.IssueNumber.clear();
    // Runs after the text was trimmed and the lines were cleared, so it judges the header in the
    // form that will be stored.
    RaiseIfInventoryFault(ValidateStockInventory(s));
    RequireSheetWarehouse(s);
    return s;
}

// Fills a new sheet from the catalogue: goods with stock on the day and, when AIncludeZero is set,
// active goods without any. The caller's record is replaced only after the insert, so it stays as
// it was if something throws.
void TStockInventoryRepository::CreateInventory(TStockInventory& AInventory, bool AIncludeZero, const QString& AUser)
{
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upAdd);
    const TDateTime now = FProducts->Now();
    TStockInventory s = PrepareNew(AInventory);
    const QHash<int, Currency> stocks = BookStocks(s);
    for (const TProduct& p : FProducts->GetCatalogue(s.CompanyId, MakeProductFilter({TProductKind::pkGoods}, true))) {
        // An empty group on the sheet puts no limit on the products.
        if (!s.Group.isEmpty() && !InventoryGroupMatches(s.Group, p.Group))
            continue;
        const Currency stock = stocks.value(p.Id);
        // With AIncludeZero, an active product with stock 0 is listed and an inactive one is not.
        // A stock other than zero is listed in either case, negative ones too, because it has to
        // be cleared up by the count.
        if (stock.IsZero() && !(AIncludeZero && p.Active))
            continue;
        TStockInventoryLine l;
        l.ProductId = p.Id;
        l.Stock = stock;
        l.Price = p.PurchasePrice;
        s.Lines.append(l);
    }
    RenumberStockInventoryLines(s.Lines);
    InsertInventory(s, AUser, now);
    AInventory = RequireInventory(s.Id);
}

// Creates a sheet of chosen products. The group is cleared, as the list alone decides what is
// counted, and a product with zero stock is kept because it was asked for.
void TStockInventoryRepository::CreateInventoryOf(TStockInventory& AInventory, const QList<int>& AProductIds, const QString& AUser)
{
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upAdd);
    const TDateTime now = FProducts->Now();
    TStockInventory copy = AInventory;
    copy.Group.clear();
    TStockInventory s = PrepareNew(copy);
    const QHash<int, Currency> stocks = BookStocks(s);
    for (int id : AProductIds) {
        // An id given twice yields one line, since a sheet may hold a product only once.
        if (IndexOfInventoryProduct(s.Lines, id) >= 0)
            continue;
        const TProduct p = RequireSheetProduct(s.CompanyId, id);
        TStockInventoryLine l;
        l.ProductId = p.Id;
        l.Stock = stocks.value(p.Id);
        l.Price = p.PurchasePrice;
        s.Lines.append(l);
    }
    RenumberStockInventoryLines(s.Lines);
    InsertInventory(s, AUser, now);
    AInventory = RequireInventory(s.Id);
}

// Stores one line and does not hand back its new id. Callers get the ids by loading the sheet
// again.
void TStockInventoryRepository::InsertLine(int AInventoryId, const TStockInventoryLine& ALine)
{
    DbInsertReturningId(*FConnection, QStringLiteral("inwentaryzacja_pozycja"),
                        DbColumnList(QStringLiteral("id_inwentaryzacja, kolejnosc, id_towar, stan, spisano, cena")), [&](TDbQuery& Q) {
                            SetParamInt(Q, QStringLiteral("id_inwentaryzacja"), AInventoryId);
                            SetParamInt(Q, QStringLiteral("kolejnosc"), ALine.Position);
                            SetParamInt(Q, QStringLiteral("id_towar"), ALine.ProductId);
                            SetParamCurrency(Q, QStringLiteral("stan"), ALine.Stock);
                            BindInventoryCounted(Q, ALine);
                            SetParamCurrency(Q, QStringLiteral("cena"), ALine.Price);
                        });
}

// Gives the sheet its year, number and id, which are written back into AInventory, and stores
// header and lines in one transaction. A failure on a line therefore leaves no header without its
// lines.
void TStockInventoryRepository::InsertInventory(TStockInventory& AInventory, const QString& AUser, TDateTime ANow)
{
    FProducts->InTransaction([&] {
        TStockInventory& s = AInventory;
        s.Year = InventoryYearOf(s.Date);
        // One more than the highest number of the company in that year: after 1 to 4 comes 5, and
        // the first sheet of a year gets 1 because COALESCE turns the missing maximum into 0. When
        // the sheet with the highest number is deleted, its number is given out again.
        s.Sequence = FProducts->QueryInt(QStringLiteral("SELECT COALESCE(MAX(numer_kolejny), 0) FROM inwentaryzacja WHERE id_firma = :id_firma "
                                                        "AND rok = :rok"),
                                         {QStringLiteral("id_firma"), QStringLiteral("rok")}, {s.CompanyId, s.Year})
                     + 1;
        // The header goes first, because its id is needed by the lines.
        s.Id = DbInsertReturningId(*FConnection, QStringLiteral("inwentaryzacja"),
                                   DbColumnList(QStringLiteral("id_firma, rok, numer_kolejny, data, id_magazyn, grupa, opis, slepa, zamknieta, "
                                                               "spis_od, spis_do, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja")),
                                   [&](TDbQuery& Q) {
                                       SetParamInt(Q, QStringLiteral("id_firma"), s.CompanyId);
                                       SetParamInt(Q, QStringLiteral("rok"), s.Year);
                                       SetParamInt(Q, QStringLiteral("numer_kolejny"), s.Sequence);
                                       SetParamDate(Q, QStringLiteral("data"), s.Date);
                                       SetParamIntOrNull(Q, QStringLiteral("id_magazyn"), s.WarehouseId);
                                       SetParamText(Q, QStringLiteral("grupa"), s.Group);
                                       SetParamText(Q, QStringLiteral("opis"), s.Description);
                                       SetParamInt(Q, QStringLiteral("slepa"), StockBoolToInt(s.Blind));
                                       SetParamInt(Q, QStringLiteral("zamknieta"), 0);
                                       SetParamDateTime(Q, QStringLiteral("spis_od"), s.CountStart);
                                       SetParamDateTime(Q, QStringLiteral("spis_do"), s.CountEnd);
                                       BindDbAudit(Q, TDbAudit{AUser, ANow}, true);
                                       SetParamInt(Q, QStringLiteral("wersja"), 0);
                                   });
        for (const TStockInventoryLine& l : s.Lines)
            InsertLine(s.Id, l);
    });
}

// Saves an edited sheet: checks it against the stored one, finds the removed lines, refreshes book
// stocks where needed, and writes it all in one transaction. Changes go to a copy, and AInventory
// is replaced by the reloaded sheet only at the end, so after an error the user's edits are still
// there.
void TStockInventoryRepository::SaveInventory(TStockInventory& AInventory, const QString& AUser)
{
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upEdit);
    const TDateTime now = FProducts->Now();
    // 1.-5.
    TStockInventory s = AInventory;
    s.Date = DateOf(s.Date);
    s.Description = s.Description.trimmed();
    const TStockInventory stored = RequireInventory(s.Id);
    RequireOpen(stored);
    // Catches a change made since the window was opened, before any work is done. A change made
    // after this read is left to the versioned update in the transaction.
    if (stored.Version != s.Version)
        throw EProductConflictError(InventoryVersionConflict(stored));
    RaiseIfInventoryFault(ValidateStockInventory(s));
    // 6.-7.
    QSet<int> storedIds, keptIds;
    for (const TStockInventoryLine& l : stored.Lines)
        storedIds.insert(l.Id);
    for (int i = 0; i < s.Lines.size(); ++i) {
        const TStockInventoryLine& l = s.Lines[i];
        // For the second of two equal products the search finds the first, whose index is lower:
        // with the product at 1 and 4, the test is true at i = 4.
        if (IndexOfInventoryProduct(s.Lines, l.ProductId) < i)
            throw EProductError(Format(QStringLiteral("Towar %s jest w arkuszu dwa razy."), l.ProductText()));
        // Only new lines are checked against the catalogue. A product already on the sheet may
        // have changed since, and that must not block saving it.
        if (l.Id == 0)
            RequireSheetProduct(stored.CompanyId, l.ProductId);
        if (l.Id != 0)
            keptIds.insert(l.Id);
    }
    QList<int> removed;
    for (const TStockInventoryLine& l : stored.Lines) {
        if (keptIds.contains(l.Id))
            continue;
        // Judged by the stored line, not the edited one. To remove a counted line, the user first
        // has to clear the count and save, and then delete it.
        if (l.IsCounted)
            throw EProductError(Format(QStringLiteral("Pozycja %s jest spisana - nie można jej usunąć z arkusza (wyczyść spis)."), l.ProductText()));
        removed.append(l.Id);
    }
    // 8.-9.
    RenumberStockInventoryLines(s.Lines);
    // Company and warehouse are taken from the stored sheet and only the day from the edited one,
    // since those two cannot be changed by saving.
    TStockInventory bookSheet = stored;
    bookSheet.Date = s.Date;
    const QHash<int, Currency> stocks = BookStocks(bookSheet);
    // A new day makes the former book stocks void, so all the lines are read anew. On the same day
    // only added lines get a stock, and the others keep the figure they came with.
    const bool dayMoved = s.Date != stored.Date;
    for (TStockInventoryLine& l : s.Lines)
        if (dayMoved || l.Id == 0 || !storedIds.contains(l.Id))
            l.Stock = stocks.value(l.ProductId);
    // 10.
    FProducts->InTransaction([&] {
        // Only these header columns can be changed by saving. The number, year, warehouse, group
        // and blind flag stay as they were set on creation.
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("inwentaryzacja"),
                                                      DbColumnList(QStringLiteral("data, opis, spis_od, spis_do, zmienil, data_modyfikacji"))));
        SetParamDate(q, QStringLiteral("data"), s.Date);
        SetParamText(q, QStringLiteral("opis"), s.Description);
        SetParamDateTime(q, QStringLiteral("spis_od"), s.CountStart);
        SetParamDateTime(q, QStringLiteral("spis_do"), s.CountEnd);
        BindDbAudit(q, TDbAudit{AUser, now});
        // Comes before the line changes, so that a conflict throws out of the transaction while
        // the lines are still untouched.
        DbExecVersionedUpdate(q, QStringLiteral("inwentaryzacja"), s.Id, s.Version, [&](const QString&) { RaiseInventoryUpdateConflict(stored); });
        for (int id : removed)
            FProducts->ExecSql(QStringLiteral("DELETE FROM inwentaryzacja_pozycja WHERE id = :id"), {QStringLiteral("id")}, {id});
        for (const TStockInventoryLine& l : s.Lines) {
            // A line whose id the stored sheet does not have is inserted as new; an UPDATE would
            // find no row and the line would be lost without notice.
            if (l.Id == 0 || !storedIds.contains(l.Id)) {
                InsertLine(s.Id, l);
                continue;
            }
            // The price is not among the columns, so a line keeps the one it was added with, even
            // if the purchase price has changed since. The sheet id in the condition keeps the
            // update to lines of this sheet.
            TDbQuery u(*FConnection, QStringLiteral("UPDATE inwentaryzacja_pozycja SET kolejnosc = :kolejnosc, stan = :stan, spisano = :spisano "
                                                    "WHERE id = :id AND id_inwentaryzacja = :id_inwentaryzacja"));
            SetParamInt(u, QStringLiteral("kolejnosc"), l.Position);
            SetParamCurrency(u, QStringLiteral("stan"), l.Stock);
            BindInventoryCounted(u, l);
            SetParamInt(u, QStringLiteral("id"), l.Id);
            SetParamInt(u, QStringLiteral("id_inwentaryzacja"), s.Id);
            u.ExecSQL();
        }
    });
    // 11.
    AInventory = RequireInventory(s.Id);
}

// Stores the start and end of the count alone. Unlike SaveInventory it does not ask for an open
// sheet, so the times can be filled in after closing.
void TStockInventoryRepository::SaveCountTimes(TStockInventory& AInventory, const QString& AUser)
{
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upEdit);
    const TDateTime now = FProducts->Now();
    const TStockInventory stored = RequireInventory(AInventory.Id);
    if (stored.Version != AInventory.Version)
        throw EProductConflictError(InventoryVersionConflict(stored));
    // Only the two times are checked, because nothing else of the caller's record is written here.
    RaiseIfInventoryFault(ValidateStockInventoryTimes(AInventory));
    TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("inwentaryzacja"), DbColumnList(QStringLiteral("spis_od, spis_do, zmienil, data_modyfikacji"))));
    SetParamDateTime(q, QStringLiteral("spis_od"), AInventory.CountStart);
    SetParamDateTime(q, QStringLiteral("spis_do"), AInventory.CountEnd);
    BindDbAudit(q, TDbAudit{AUser, now});
    DbExecVersionedUpdate(q, QStringLiteral("inwentaryzacja"), stored.Id, AInventory.Version, [&](const QString&) { RaiseInventoryUpdateConflict(stored); });
    // Brings in the new version, without which the next save would be taken for a conflict. It
    // also replaces the lines in AInventory with the stored ones, so edits not yet saved have to
    // be saved before this call or kept elsewhere.
    AInventory = RequireInventory(stored.Id);
}

// Sets a part of the header given as SQL text, together with the user and time. The version is
// raised without being compared, so a window that still holds the former sheet gets a conflict
// when it saves.
void TStockInventoryRepository::StampHeader(int AId, const QString& AUser, TDateTime ANow, const QString& ASet)
{
    TDbQuery q(*FConnection, QStringLiteral("UPDATE inwentaryzacja SET ") + ASet
                                 + QStringLiteral(", zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, wersja = wersja + 1 WHERE id = :id"));
    BindDbAudit(q, TDbAudit{AUser, ANow});
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

// Closes a fully counted sheet and settles its differences with stock documents. The documents,
// the final book stocks and the closed flag go into one transaction, so a sheet is not marked
// closed without its settlement. Returns the result of the stock count for the caller to show.
TStockCountResult TStockInventoryRepository::CloseInventory(int AId, const QString& AUser)
{
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upEdit);
    const TDateTime now = FProducts->Now();
    const TStockInventory s = RequireInventory(AId);
    RequireOpen(s);
    if (s.Lines.isEmpty())
        throw EProductError(Format(QStringLiteral("Arkusz inwentaryzacji %s jest pusty - dopisz towary."), s.Number()));
    // With 10 lines of which 8 are counted it is 2, and closing is refused. A blank line could
    // otherwise pass for stock that is missing.
    const int uncounted = StockInventoryLineCount(s.Lines) - CountedLineCount(s.Lines);
    if (uncounted > 0)
        throw EProductError(Format(
            QStringLiteral("Niespisane pozycje: %d - wpisz ilości (towar nieznaleziony - 0) i zamknij inwentaryzację ponownie."), uncounted));
    TStockCountItems items;
    // All lines are handed over, also those that seem to agree, because the books may have moved
    // since the sheet was made.
    for (const TStockInventoryLine& l : s.Lines)
        items.append(MakeStockCountItem(l.ProductId, l.Counted, Currency(), s.WarehouseId));
    TStockCountResult result;
    FProducts->InTransaction([&] {
        result = FProducts->SyncStockCount(s.CompanyId, s.Id, s.Number(), s.Date, items, AUser, TStockSource::ssInventory, true);
        QHash<int, Currency> settled;
        for (const TStockCountDifference& d : result.Plan.Differences)
            settled.insert(d.ProductId, d.Stock);
        for (const TStockInventoryLine& l : s.Lines) {
            TDbQuery u(*FConnection, QStringLiteral("UPDATE inwentaryzacja_pozycja SET stan = :stan WHERE id = :id"));
            // Stores the book stock used in the settlement in place of the older one. If the sheet
            // said 10, the books now say 9 and 8 were counted, stan becomes 9 and the line shows
            // -1. A product absent from the differences agreed with its count, so the counted
            // quantity is its stock.
            SetParamCurrency(u, QStringLiteral("stan"), settled.value(l.ProductId, l.Counted));
            SetParamInt(u, QStringLiteral("id"), l.Id);
            u.ExecSQL();
        }
        StampHeader(s.Id, AUser, now, QStringLiteral("zamknieta = 1"));
    });
    return result;
}

// Undoes a closing by removing the settling documents and clearing the flag; the counted
// quantities stay on the lines. A sheet that is open already is left as it is without an error.
void TStockInventoryRepository::ReopenInventory(int AId, const QString& AUser)
{
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upEdit);
    const TDateTime now = FProducts->Now();
    const TStockInventory s = RequireInventory(AId);
    if (!s.Closed)
        return;
    for (const TStockDocument& d : FProducts->GetSourceDocuments(s.CompanyId, TStockSource::ssInventory, s.Id)) {
        // Only the receipt of surpluses needs the check: without it stock goes down, while taking
        // back the issue of shortages raises it.
        if (d.Kind != TStockDocumentKind::sdkReceipt)
            continue;
        // If a surplus of 5 was received, 3 of it were issued later and there was nothing else,
        // removing the receipt would leave -3, so the sheet stays closed.
        for (const TStockLine& l : d.Lines)
            if (FProducts->StockOf(l.ProductId, d.Id, l.WarehouseId) < Currency())
                throw EProductError(Format(QStringLiteral("Nie można otworzyć inwentaryzacji %s: towar %s z nadwyżki (%s) został już wydany - stan "
                                                          "spadłby poniżej zera."),
                                           s.Number(), (l.Code + QLatin1Char(' ') + l.Name).trimmed(), StockDocumentNumber(d)));
    }
    FProducts->InTransaction([&] {
        // Removed together with the flag in one transaction, since an open sheet with its
        // documents still in place would be settled on top of them at the next closing.
        FProducts->RemoveStockCount(s.CompanyId, s.Id, TStockSource::ssInventory);
        StampHeader(s.Id, AUser, now, QStringLiteral("zamknieta = 0"));
    });
}

// Deletes an open sheet only. A closed one has settling documents that point to it as their
// source, so it has to be reopened first, which removes them.
void TStockInventoryRepository::DeleteInventory(int AId)
{
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upDelete);
    const TStockInventory s = RequireInventory(AId);
    RequireOpen(s);
    FProducts->InTransaction([&] {
        // The lines go before the header, because they refer to it by its id.
        FProducts->ExecSql(QStringLiteral("DELETE FROM inwentaryzacja_pozycja WHERE id_inwentaryzacja = :id"), {QStringLiteral("id")}, {s.Id});
        FProducts->ExecSql(QStringLiteral("DELETE FROM inwentaryzacja WHERE id = :id"), {QStringLiteral("id")}, {s.Id});
    });
}
