// Orders as stored: reading with realised quantities, numbering, saving with its guards, cancelling,
// deleting, and what open orders still reserve or expect.

#include "stock/uStockOrderRepository.h"

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"
#include "users/uUsers.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// Keeps only the digits 0 to 9, so "PL 123-45" and "12345" give the same text. An id without such
// digits gives an empty string, which SameParty takes as no tax id.
QString TaxDigits(const QString& ATaxId)
{
    QString digits;
    for (const QChar c : ATaxId)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

// A factor not above 0 (NULL too) is a base-unit line.
void ReadLineUnit(TStockOrderLine& ALine, const QString& AUnit, Currency AFactor)
{
    // The unit and factor are kept as a pair: an empty unit forces factor 1 whatever the column
    // holds, and a factor of 0 or below drops the unit name too. After this the factor is above 0,
    // so conversions can rely on it.
    ALine.LineUnit = AUnit.trimmed();
    ALine.Factor = ALine.LineUnit.isEmpty() ? Currency::FromInt(1) : AFactor;
    if (ALine.Factor <= Currency()) {
        ALine.LineUnit.clear();
        ALine.Factor = Currency::FromInt(1);
    }
}

// Binds the line columns for both the insert in InsertLine and the update in SaveOrder. The
// parameter names must match OrderLineColumns and the SET list of that update, so a new line
// column has to be added in all three places.
void BindLine(TDbQuery& AQuery, const TStockOrderLine& ALine)
{
    SetParamInt(AQuery, QStringLiteral("kolejnosc"), ALine.Position);
    SetParamInt(AQuery, QStringLiteral("id_towar"), ALine.ProductId);
    SetParamCurrency(AQuery, QStringLiteral("ilosc"), ALine.Quantity);
    SetParamCurrency(AQuery, QStringLiteral("cena"), ALine.Price);
    // A unit equal to the base unit is stored without a name and with a NULL factor, which
    // ReadLineUnit turns back into an empty unit and factor 1. Only a unit with another factor,
    // such as a box of 12, keeps its name and factor.
    const bool ownUnit = !ALine.LineUnit.isEmpty() && ALine.UnitFactor() != Currency::FromInt(1);
    SetParamText(AQuery, QStringLiteral("jednostka"), ownUnit ? ALine.LineUnit : QString());
    if (ownUnit)
        SetParamCurrency(AQuery, QStringLiteral("przelicznik"), ALine.UnitFactor());
    else
        SetParamNull(AQuery, QStringLiteral("przelicznik"), TFieldType::Currency);
}

const QString OrderLineColumns = QStringLiteral("kolejnosc, id_towar, ilosc, cena, jednostka, przelicznik");

} // namespace

TStockOrderRepository::TStockOrderRepository(TProductRepository* AProducts)
{
    if (!AProducts)
        throw EArgumentNilException(QStringLiteral("Repozytorium zamówień wymaga repozytorium kartoteki towarów."));
    // The repository and its connection are borrowed, not owned: the product repository must
    // outlive this object. The null check has to come first because the connection is taken from
    // the argument.
    FProducts = AProducts;
    FConnection = &AProducts->Connection();
    FIsSqlServer = AProducts->IsSqlServer();
}

// Each step decides alone when both sides have its data. Two different tax numbers mean different
// parties even if the ids or names agree; ids are compared only when at least one tax number is
// missing, and names only when the ids cannot decide.
bool TStockOrderRepository::SameParty(const TStockParty& A, const TStockParty& B)
{
    const QString a = TaxDigits(A.TaxId);
    const QString b = TaxDigits(B.TaxId);
    if (!a.isEmpty() && !b.isEmpty())
        return a == b;
    if (A.Id != 0 && B.Id != 0)
        return A.Id == B.Id;
    const QString name = A.Name.trimmed();
    // Two blank names do not match, so parties without any data are not treated as the same one.
    return !name.isEmpty() && name.compare(B.Name.trimmed(), Qt::CaseInsensitive) == 0;
}

// Reads in two passes, first the headers and then the lines of all of them, to avoid one query per
// order. ACondition is pasted into both statements, so it must use the alias o and named integer
// parameters; values belong in ANames and AValues, not in the text.
TStockOrders TStockOrderRepository::ReadOrders(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues)
{
    TStockOrders orders;
    TDbQuery q(*FConnection, QStringLiteral("SELECT o.* FROM zamowienie o WHERE ") + ACondition + QStringLiteral(" ORDER BY o.data DESC, o.id DESC"));
    BindQueryInts(q, ANames, AValues);
    {
        // This row reader lives only in the inner block, so it is gone before q is given its
        // second statement; the line pass makes its own.
        const TDbRow r(q);
        for (q.Open(); !q.Eof(); q.Next()) {
            TStockOrder o;
            o.Id = r.Int("id");
            o.CompanyId = r.Int("id_firma");
            o.Kind = StockOrderKindFromCode(r.Int("rodzaj"));
            o.Year = r.Int("rok");
            o.Sequence = r.Int("numer_kolejny");
            o.Date = StockFieldAsDay(r.Field("data"));
            o.DueDate = StockFieldAsDay(r.Field("termin"));
            o.Party = TStockParty::Make(r.Int("id_kontrahent"), r.Text("kontrahent_nazwa"), r.Text("kontrahent_identyfikator"));
            o.PartyReference = r.Text("numer_kontrahenta");
            o.Notes = r.Text("uwagi");
            o.Cancelled = r.Int("anulowane") == 1;
            o.CreatedBy = r.Text("utworzyl");
            o.CreatedAt = StockFieldAsDateTime(q, QStringLiteral("data_utworzenia"));
            o.ModifiedBy = r.Text("zmienil");
            o.ModifiedAt = StockFieldAsDateTime(q, QStringLiteral("data_modyfikacji"));
            o.Version = r.Int("wersja");
            orders.append(o);
        }
    }
    if (orders.isEmpty())
        return orders;

    // The order is joined again only so that ACondition can be applied here too. The realised sum
    // comes from a subquery, so a line without realisations stays in the result with 0. The line's
    // unit gets an alias because the item's base unit has the same column name.
    q.SetSQL(QStringLiteral("SELECT p.id, p.id_zamowienie, p.kolejnosc, p.id_towar, p.ilosc, p.cena, p.jednostka AS jednostka_pozycji, "
                            "p.przelicznik, t.kod, t.nazwa, t.jednostka, t.rodzaj, "
                            "(SELECT COALESCE(SUM(r.ilosc), 0) + 0.0 FROM zamowienie_realizacja r WHERE r.id_zamowienie_pozycja = p.id) "
                            "AS zrealizowano FROM zamowienie_pozycja p JOIN towar t ON t.id = p.id_towar "
                            "JOIN zamowienie o ON o.id = p.id_zamowienie WHERE ")
             + ACondition + QStringLiteral(" ORDER BY p.id_zamowienie, p.kolejnosc, p.id"));
    BindQueryInts(q, ANames, AValues);
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        // The two statements run one after the other, so the second can return lines of an order
        // that the first did not see. Such lines are skipped.
        const int index = IndexOfStockOrder(orders, r.Int("id_zamowienie"));
        if (index < 0)
            continue;
        TStockOrderLine line;
        line.Id = r.Int("id");
        line.OrderId = orders[index].Id;
        line.Position = r.Int("kolejnosc");
        line.ProductId = r.Int("id_towar");
        line.Quantity = StockFieldAsCurrency(r.Field("ilosc"));
        line.Price = StockFieldAsCurrency(r.Field("cena"));
        // Quantity stays in the line's own unit, while the realised sum read next is in base
        // units. Comparing them needs the factor set here: 5 boxes of 12 with 20 realised leave 40
        // pieces.
        ReadLineUnit(line, r.Text("jednostka_pozycji"), StockFieldAsCurrency(r.Field("przelicznik")));
        line.Realized = StockFieldAsCurrency(r.Field("zrealizowano"));
        line.Code = r.Text("kod");
        line.Name = r.Text("nazwa");
        line.UnitName = r.Text("jednostka");
        line.ProductKind = ProductKindFromCode(r.Int("rodzaj"));
        orders[index].Lines.append(line);
    }
    return orders;
}

TStockOrders TStockOrderRepository::GetOrders(int ACompanyId, TStockOrderKinds AKinds)
{
    // The orders of the company are read with their lines first and the kinds filtered in memory,
    // so a narrow set of kinds does not make the reading cheaper.
    TStockOrders orders = ReadOrders(QStringLiteral("o.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId});
    if (!AKinds.IsEmpty())
        orders.removeIf([&](const TStockOrder& o) { return !AKinds.Contains(o.Kind); });
    return orders;
}

bool TStockOrderRepository::FindOrder(int AId, TStockOrder& AOrder)
{
    // Cleared before the lookup, so a caller that gets false holds an empty order and not the
    // previous one.
    AOrder = TStockOrder();
    const TStockOrders orders = ReadOrders(QStringLiteral("o.id = :id"), {QStringLiteral("id")}, {AId});
    if (orders.isEmpty())
        return false;
    AOrder = orders.first();
    // A realisation row points to an order line and not to an item, so the item's id and text are
    // taken through the line. This is why SaveOrder refuses to change the item of a realised line.
    TDbQuery q(*FConnection, QStringLiteral("SELECT r.id, r.id_zamowienie_pozycja, r.zrodlo, r.id_dokument, r.numer_dokumentu, r.data, "
                                            "r.ilosc, p.id_towar, t.kod, t.nazwa FROM zamowienie_realizacja r "
                                            "JOIN zamowienie_pozycja p ON p.id = r.id_zamowienie_pozycja JOIN towar t ON t.id = p.id_towar "
                                            "WHERE p.id_zamowienie = :id ORDER BY r.data, r.id"));
    SetParamInt(q, QStringLiteral("id"), AId);
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        TStockOrderRealization z;
        z.Id = r.Int("id");
        z.LineId = r.Int("id_zamowienie_pozycja");
        z.Source = StockOrderSourceFromCode(r.Int("zrodlo"));
        z.DocumentId = r.Int("id_dokument");
        z.DocumentNumber = r.Text("numer_dokumentu");
        z.Date = StockFieldAsDay(r.Field("data"));
        z.Quantity = StockFieldAsCurrency(r.Field("ilosc"));
        z.ProductId = r.Int("id_towar");
        z.ProductText = (r.Text("kod") + QLatin1Char(' ') + r.Text("nazwa")).trimmed();
        AOrder.Realizations.append(z);
    }
    return true;
}

// For callers that cannot go on without the order: a missing one raises an error instead of
// returning false, for instance when another user has deleted it meanwhile.
TStockOrder TStockOrderRepository::RequireOrder(int AId)
{
    TStockOrder order;
    if (!FindOrder(AId, order))
        throw EProductError(QStringLiteral("Nie znaleziono zamówienia - mogło zostać usunięte."));
    return order;
}

bool TStockOrderRepository::FindByNumber(int ACompanyId, const QString& ANumber, TStockOrder& AOrder)
{
    AOrder = TStockOrder();
    // The groups are the kind, the sequence and a four-digit year: " zk12 / 2025" gives a customer
    // order, sequence 12, year 2025. Text before or after the number makes the match fail.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(ZK|ZD)\\s*(\\d+)\\s*/\\s*(\\d{4})\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(ANumber);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    // The pattern does not limit the length of the sequence, so a number too large for an int
    // passes the match and is rejected here as not found.
    const int sequence = m.captured(2).toInt(&ok);
    if (!ok)
        return false;
    const TStockOrderKind kind =
        m.captured(1).compare(QLatin1String("ZD"), Qt::CaseInsensitive) == 0 ? TStockOrderKind::sokSupplier : TStockOrderKind::sokCustomer;
    // Company, kind, year and sequence together identify an order. Only its id is looked up here;
    // FindOrder then loads the lines and realisations, and 0 stands for no such order.
    const int id = FProducts->QueryInt(
        QStringLiteral("SELECT id FROM zamowienie WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND rok = :rok AND numer_kolejny = :numer"),
        {QStringLiteral("id_firma"), QStringLiteral("rodzaj"), QStringLiteral("rok"), QStringLiteral("numer")},
        {ACompanyId, StockOrderKindCode(kind), m.captured(3).toInt(), sequence});
    return id != 0 && FindOrder(id, AOrder);
}

// Numbers run separately for each company, kind and year, continuing from the highest one stored.
// The first order of a year gets 1, counting on QueryInt to give 0 when there is no maximum. After
// 1, 2 and 3, deleting 2 leaves a gap, while deleting 3 lets the next order take 3 again.
int TStockOrderRepository::NextSequence(int ACompanyId, TStockOrderKind AKind, int AYear)
{
    return FProducts->QueryInt(QStringLiteral("SELECT MAX(numer_kolejny) FROM zamowienie WHERE id_firma = :id_firma AND rodzaj = :rodzaj AND rok = :rok"),
                               {QStringLiteral("id_firma"), QStringLiteral("rodzaj"), QStringLiteral("rok")},
                               {ACompanyId, StockOrderKindCode(AKind), AYear})
           + 1;
}

void TStockOrderRepository::InsertLine(int AOrderId, const TStockOrderLine& ALine)
{
    // The new line id is not passed on; SaveOrder learns it when it reads the order back.
    DbInsertReturningId(*FConnection, QStringLiteral("zamowienie_pozycja"), DbColumnList(QStringLiteral("id_zamowienie, ") + OrderLineColumns),
                        [&](TDbQuery& q) {
                            SetParamInt(q, QStringLiteral("id_zamowienie"), AOrderId);
                            BindLine(q, ALine);
                        });
}

// Works on a normalized copy: the rights, the comparison with the stored order and the checks of
// lines and header all come before the transaction. AOrder is assigned only at the very end, from
// what was stored.
void TStockOrderRepository::SaveOrder(TStockOrder& AOrder, const QString& AUser)
{
    TStockOrder o = NormalizeStockOrder(AOrder);
    // Id 0 marks an order not yet stored, which needs the right to add; any other id needs the
    // right to edit.
    FProducts->RequireRight(StockFunctionCode, o.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    TStockOrder stored;
    if (o.Id != 0) {
        stored = RequireOrder(o.Id);
        const QString number = StockOrderNumber(stored);
        if (stored.CompanyId != o.CompanyId)
            throw EProductError(QStringLiteral("Zamówienie należy do innej firmy."));
        if (stored.Kind != o.Kind)
            throw EProductError(Format(QStringLiteral("Rodzaju zamówienia %s nie zmienia się po zapisaniu."), number));
        // Cancelled orders are locked for editing. SetCancelled is the way back, and since it
        // raises the version, the order must be loaded again before it can be saved.
        if (stored.Cancelled)
            throw EProductError(Format(QStringLiteral("Zamówienie %s jest anulowane - przywróć je, aby wprowadzić zmiany."), number));
        // An early check that can still name the other user: if the caller loaded version 4 and
        // the stored order is at 5, the save stops here. The versioned update below repeats the
        // check for a change made after this read.
        if (stored.Version != o.Version)
            throw EProductConflictError(
                Format(QStringLiteral("Zamówienie %s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."), number,
                       stored.ModifiedBy));
        // The realised quantities given by the caller are replaced with the stored ones, so the
        // later checks work on real figures. A line that is new or not found in the stored order
        // counts as unrealised.
        for (TStockOrderLine& line : o.Lines) {
            const int index = line.Id == 0 ? -1 : IndexOfStockOrderLine(stored.Lines, line.Id);
            line.Realized = index < 0 ? Currency() : stored.Lines[index].Realized;
        }
        // Only lines with something realised are protected; the others may be removed or given
        // another item.
        for (const TStockOrderLine& old : stored.Lines) {
            if (old.Realized <= Currency())
                continue;
            const int index = IndexOfStockOrderLine(o.Lines, old.Id);
            if (index < 0)
                throw EProductError(Format(QStringLiteral("Pozycja %s ma realizację (%s %s) - nie można jej usunąć; zmniejsz ilość do zrealizowanej."),
                                           old.ProductText(), FormatQuantity(old.RealizedLineQuantity()), old.EffectiveUnit()));
            if (o.Lines[index].ProductId != old.ProductId)
                throw EProductError(Format(QStringLiteral("Pozycja %s ma realizację - nie można zmienić jej towaru."), old.ProductText()));
        }
    } else {
        // A new order cannot have realisations yet, so whatever the caller left in its lines is
        // cleared.
        for (TStockOrderLine& line : o.Lines)
            line.Realized = {};
    }
    // Must come before the loop below, whose messages name lines by position, and before the
    // writing, which stores that position.
    RenumberStockOrderLines(o.Lines);
    for (TStockOrderLine& line : o.Lines) {
        TProduct product;
        // The item must exist and belong to the company of the order; an item of another company
        // is reported as not found.
        if (!FProducts->FindProduct(line.ProductId, product) || product.CompanyId != o.CompanyId)
            throw EProductError(Format(QStringLiteral("Pozycja %d: nie znaleziono towaru w kartotece firmy."), line.Position));
        const QString unit = line.LineUnit.trimmed();
        Currency factor = Currency::FromInt(1);
        if (!unit.isEmpty()) {
            // A factor of 0 means that the item does not have this unit, which is refused below.
            factor = product.UnitFactor(unit);
            // The stored factor applies only while both the item and the unit of the line stay the
            // same. If a line was saved with a box of 12 and the item's box is now 10, the line
            // keeps 12; choosing another unit or item takes the current factor. It also lets a
            // line be saved again after its unit was removed from the item.
            const int index = line.Id == 0 ? -1 : IndexOfStockOrderLine(stored.Lines, line.Id);
            if (index >= 0 && stored.Lines[index].ProductId == line.ProductId
                && stored.Lines[index].LineUnit.compare(unit, Qt::CaseInsensitive) == 0)
                factor = stored.Lines[index].UnitFactor();  // a later change of the item's units leaves stored lines alone
        }
        if (factor == Currency())
            throw EProductError(Format(QStringLiteral("Pozycja %d: towar %s nie ma jednostki „%s”."), line.Position, product.Caption(), unit));
        // A unit with factor 1 is the base unit under some name, so the line is turned into a
        // plain base-unit line, as BindLine would store it. Otherwise the unit name is the one the
        // item resolves it to.
        line.LineUnit = factor == Currency::FromInt(1) ? QString() : product.ResolveUnitName(unit);
        line.Factor = factor;
        // Refreshed from the item for the checks and messages that follow; BindLine does not store
        // these fields.
        line.UnitName = product.UnitName;
        line.Code = product.Code;
        line.Name = product.Name;
        line.ProductKind = product.Kind;
        // Runs once the unit, factor and item data of the line are set. The first line that fails
        // stops the save, with its position in the message.
        const TStockOrderValidationResult check = ValidateStockOrderLine(o.Kind, product, line.Quantity, line.Price);
        if (!check.IsValid())
            throw EProductError(Format(QStringLiteral("Pozycja %d (%s): %s"), line.Position, product.Caption(), check.Message));
    }
    const TStockOrderValidationResult check = ValidateStockOrder(o);
    if (!check.IsValid())
        throw EProductError(check.Message);
    // Taken once, so that the creation and modification times of a new order are identical.
    const TDbAudit audit{AUser, FProducts->Now()};

    // Shared by the insert and the update. Each column list below must contain the names bound
    // here; the columns that only one of them writes are bound outside.
    const auto bindHeader = [&](TDbQuery& q) {
        SetParamDateTime(q, QStringLiteral("data"), o.Date);
        // A due date of 0 means none and is stored as NULL, not as a real day.
        if (o.DueDate == 0)
            SetParamNull(q, QStringLiteral("termin"), TFieldType::DateTime);
        else
            SetParamDateTime(q, QStringLiteral("termin"), o.DueDate);
        SetParamIntOrNull(q, QStringLiteral("id_kontrahent"), o.Party.Id);
        SetParamText(q, QStringLiteral("kontrahent_nazwa"), o.Party.Name);
        SetParamText(q, QStringLiteral("kontrahent_identyfikator"), o.Party.TaxId);
        SetParamText(q, QStringLiteral("numer_kontrahenta"), o.PartyReference);
        SetParamText(q, QStringLiteral("uwagi"), o.Notes);
    };
    // The header and its lines are written in one transaction, so an error in a line must not
    // leave a half-saved order behind.
    FProducts->InTransaction([&] {
        if (o.Id == 0) {
            // The year of the number comes from the order date and is fixed at the first save.
            // Moving the date of an order from December 2025 to January 2026 later keeps its 2025
            // number, because the update does not touch year or sequence.
            int year = 0, month = 0, day = 0;
            DecodeDate(o.Date, year, month, day);
            o.Year = year;
            // The number is taken inside the same transaction as the insert that uses it.
            o.Sequence = NextSequence(o.CompanyId, o.Kind, o.Year);
            o.Id = DbInsertReturningId(
                *FConnection, QStringLiteral("zamowienie"),
                DbColumnList(QStringLiteral("id_firma, rodzaj, rok, numer_kolejny, data, termin, id_kontrahent, kontrahent_nazwa, "
                                            "kontrahent_identyfikator, numer_kontrahenta, uwagi, anulowane, utworzyl, data_utworzenia, "
                                            "zmienil, data_modyfikacji, wersja")),
                [&](TDbQuery& q) {
                    SetParamInt(q, QStringLiteral("id_firma"), o.CompanyId);
                    SetParamInt(q, QStringLiteral("rodzaj"), StockOrderKindCode(o.Kind));
                    SetParamInt(q, QStringLiteral("rok"), o.Year);
                    SetParamInt(q, QStringLiteral("numer_kolejny"), o.Sequence);
                    bindHeader(q);
                    SetParamInt(q, QStringLiteral("anulowane"), 0);
                    BindDbAudit(q, audit, true);
                    SetParamInt(q, QStringLiteral("wersja"), 0);
                });
            for (const TStockOrderLine& line : o.Lines)
                InsertLine(o.Id, line);
            // Leaves only the transaction's function; the order is still read back after it.
            return;
        }
        // Company, kind, year, sequence, the cancelled flag and the creation data are not in this
        // list: an edit keeps them as stored.
        TDbQuery q(*FConnection,
                   DbVersionedUpdateSql(QStringLiteral("zamowienie"),
                                        DbColumnList(QStringLiteral("data, termin, id_kontrahent, kontrahent_nazwa, kontrahent_identyfikator, "
                                                                    "numer_kontrahenta, uwagi, zmienil, data_modyfikacji"))));
        bindHeader(q);
        BindDbAudit(q, audit);
        // The update applies only to the version the caller loaded. If another save came in after
        // the check above, the function given here throws, before any line has been changed.
        DbExecVersionedUpdate(q, QStringLiteral("zamowienie"), o.Id, o.Version, [&](const QString&) {
            throw EProductConflictError(Format(
                QStringLiteral("Zamówienie %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), StockOrderNumber(stored)));
        });
        // Stored lines missing from the new set are deleted. Those with realisations cannot get
        // here, as the save was refused for them earlier.
        for (const TStockOrderLine& old : stored.Lines)
            if (IndexOfStockOrderLine(o.Lines, old.Id) < 0)
                FProducts->ExecSql(QStringLiteral("DELETE FROM zamowienie_pozycja WHERE id = :id"), {QStringLiteral("id")}, {old.Id});
        for (const TStockOrderLine& line : o.Lines) {
            if (line.Id == 0) {
                InsertLine(o.Id, line);
                continue;
            }
            // The order id in the condition confines the update to lines of this order; a line id
            // from another order matches no row.
            TDbQuery u(*FConnection, QStringLiteral("UPDATE zamowienie_pozycja SET kolejnosc = :kolejnosc, id_towar = :id_towar, ilosc = :ilosc, "
                                                    "cena = :cena, jednostka = :jednostka, przelicznik = :przelicznik "
                                                    "WHERE id = :id AND id_zamowienie = :id_zamowienie"));
            BindLine(u, line);
            SetParamInt(u, QStringLiteral("id"), line.Id);
            SetParamInt(u, QStringLiteral("id_zamowienie"), o.Id);
            u.ExecSQL();
        }
    });
    // Reading back gives the caller the new line ids and the current version, without which the
    // next save of the same object would be taken for a conflict.
    AOrder = RequireOrder(o.Id);
}

void TStockOrderRepository::SetCancelled(int AId, bool ACancelled, const QString& AUser)
{
    const TStockOrder order = RequireOrder(AId);
    // Asking for the state the order already has does nothing: no right is needed and the version
    // stays the same.
    if (order.Cancelled == ACancelled)
        return;
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upEdit);
    // Only cancelling is refused for a fully realised order. A partly realised one can be
    // cancelled, and its realisations stay in place.
    if (ACancelled && order.Status() == TStockOrderStatus::sosRealized)
        throw EProductError(Format(QStringLiteral("Zamówienie %s jest zrealizowane - nie anuluje się go."), StockOrderNumber(order)));
    // The version goes up here as well, so an editor opened before the change gets a conflict when
    // it saves.
    TDbQuery q(*FConnection, QStringLiteral("UPDATE zamowienie SET anulowane = :anulowane, zmienil = :zmienil, data_modyfikacji = :data_modyfikacji, "
                                            "wersja = wersja + 1 WHERE id = :id"));
    SetParamInt(q, QStringLiteral("anulowane"), ACancelled ? 1 : 0);
    BindDbAudit(q, TDbAudit{AUser, FProducts->Now()});
    SetParamInt(q, QStringLiteral("id"), AId);
    q.ExecSQL();
}

void TStockOrderRepository::DeleteOrder(int AId)
{
    const TStockOrder order = RequireOrder(AId);
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upDelete);
    if (order.HasRealizations())
        throw EProductError(Format(QStringLiteral("Zamówienie %s ma realizacje - zamiast usuwać, anuluj je."), StockOrderNumber(order)));
    // An issue document can point to the order even when no realisation is recorded, so it is
    // checked separately; deleting the order would leave that document with a link to nothing.
    if (FProducts->QueryInt(QStringLiteral("SELECT COUNT(*) FROM magazyn_dokument WHERE id_zamowienie = :id"), {QStringLiteral("id")}, {AId}) > 0)
        throw EProductError(Format(QStringLiteral("Do zamówienia %s są wydania (WZ) - zamiast usuwać, anuluj je."), StockOrderNumber(order)));
    FProducts->InTransaction([&] {
        // Lines go before the header, because they refer to the order by its id.
        FProducts->ExecSql(QStringLiteral("DELETE FROM zamowienie_pozycja WHERE id_zamowienie = :id"), {QStringLiteral("id")}, {AId});
        FProducts->ExecSql(QStringLiteral("DELETE FROM zamowienie WHERE id = :id"), {QStringLiteral("id")}, {AId});
    });
}

// The left join keeps lines without realisations, with a sum of 0. Grouping by line id keeps two
// lines of the same item apart, because Quantities settles each line on its own. Cancelled orders
// and the order in :id_wyjatek are left out; passing 0 leaves out no stored order, since 0 marks
// an unsaved one.
const QString& StockOrderQuantitiesQuery()
{
    static const QString sql = QStringLiteral(
        "SELECT o.rodzaj, p.id_towar, p.ilosc, p.przelicznik, COALESCE(SUM(r.ilosc), 0) + 0.0 AS zrealizowano "
        "FROM zamowienie_pozycja p JOIN zamowienie o ON o.id = p.id_zamowienie JOIN towar t ON t.id = p.id_towar "
        "LEFT JOIN zamowienie_realizacja r ON r.id_zamowienie_pozycja = p.id "
        "WHERE o.id_firma = :id_firma AND o.anulowane = 0 AND o.id <> :id_wyjatek AND t.rodzaj = 1 "
        "GROUP BY p.id, o.rodzaj, p.id_towar, p.ilosc, p.przelicznik");
    return sql;
}

TStockOrderQuantities TStockOrderRepository::Quantities(int ACompanyId, int AExceptOrderId)
{
    TStockOrderQuantities result;
    // Maps an item id to its place in the result, so each item gets one entry however many lines
    // it has.
    QHash<int, int> indexOf;
    TDbQuery q(*FConnection, StockOrderQuantitiesQuery());
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_wyjatek"), AExceptOrderId);
    const TDbRow r(q);
    for (q.Open(); !q.Eof(); q.Next()) {
        Currency factor = StockFieldAsCurrency(r.Field("przelicznik"));
        // The same rule as in ReadLineUnit: a missing or non-positive factor means a base-unit
        // line. It is repeated because this query does not go through ReadOrders.
        if (factor <= Currency())
            factor = Currency::FromInt(1);
        // The ordered quantity is converted to base units first, as realisations are already in
        // them: 3 boxes of 10 with 12 realised leave 18.
        const Currency remaining = ToBaseQuantity(StockFieldAsCurrency(r.Field("ilosc")), factor) - StockFieldAsCurrency(r.Field("zrealizowano"));
        // A line realised in full or beyond its quantity adds nothing. With 10 ordered and 12
        // realised, the extra 2 do not reduce what another line of the same item still needs.
        if (remaining <= Currency())
            continue;
        const int product = r.Int("id_towar");
        auto it = indexOf.find(product);
        if (it == indexOf.end()) {
            // The size before the append is the index of the entry about to be added, so the
            // insert into the map must come first.
            it = indexOf.insert(product, int(result.size()));
            result.append(TStockOrderQuantity{product, {}, {}});
        }
        TStockOrderQuantity& entry = result[*it];
        if (StockOrderKindFromCode(r.Int("rodzaj")) == TStockOrderKind::sokSupplier)
            entry.Ordered = entry.Ordered + remaining;
        else
            entry.Reserved = entry.Reserved + remaining;
    }
    return result;
}

Currency StockOrderQuantityReserved(const TStockOrderQuantities& AQuantities, int AProductId)
{
    // Quantities makes one entry per item, so the first match holds the whole total.
    for (const TStockOrderQuantity& q : AQuantities)
        if (q.ProductId == AProductId)
            return q.Reserved;
    return {};
}

Currency StockOrderQuantityOrdered(const TStockOrderQuantities& AQuantities, int AProductId)
{
    for (const TStockOrderQuantity& q : AQuantities)
        if (q.ProductId == AProductId)
            return q.Ordered;
    return {};
}

// Computes the quantities of the whole company for a single item. A caller with many items should
// call Quantities once and look them up with StockOrderQuantityReserved.
Currency TStockOrderRepository::ReservedOf(int ACompanyId, int AProductId, int AExceptOrderId)
{
    return StockOrderQuantityReserved(Quantities(ACompanyId, AExceptOrderId), AProductId);
}

TStockOrders TStockOrderRepository::OpenOrders(int ACompanyId, TStockOrderKind AKind)
{
    TStockOrders orders = GetOrders(ACompanyId, {AKind});
    orders.removeIf([](const TStockOrder& o) { return !o.IsOpen(); });
    // GetOrders returns the newest first, by date and then id; reversing gives the oldest first,
    // also among orders of the same day.
    std::reverse(orders.begin(), orders.end());
    return orders;
}

TStockOrders TStockOrderRepository::OpenSupplierOrders(int ACompanyId, const TStockParty& ASupplier)
{
    TStockOrders orders = OpenOrders(ACompanyId, TStockOrderKind::sokSupplier);
    // The supplier is matched in memory, since SameParty compares cleaned tax numbers and falls
    // back to ids and names. Removing the others keeps the order oldest first.
    orders.removeIf([&](const TStockOrder& o) { return !SameParty(o.Party, ASupplier); });
    return orders;
}

TStockParty TStockOrderRepository::LastSupplier(int ACompanyId, int AProductId)
{
    // Only documents that carry a supplier name count, so a newer receipt without one is passed
    // over for an older one that has it. On the same day the higher document id wins.
    TDbQuery q(*FConnection,
               DbFirstRowsSql(*FConnection, QStringLiteral("SELECT d.id_kontrahent, d.kontrahent_nazwa, d.kontrahent_identyfikator FROM magazyn_dokument d "
                                                           "JOIN magazyn_pozycja p ON p.id_magazyn_dokument = d.id WHERE d.id_firma = :id_firma "
                                                           "AND d.rodzaj = 3 AND p.id_towar = :id_towar AND d.kontrahent_nazwa IS NOT NULL "
                                                           "ORDER BY d.data DESC, d.id DESC")));
    SetParamInt(q, QStringLiteral("id_firma"), ACompanyId);
    SetParamInt(q, QStringLiteral("id_towar"), AProductId);
    q.Open();
    if (q.Eof())
        return {};
    const TDbRow r(q);
    return TStockParty::Make(r.Int("id_kontrahent"), r.Text("kontrahent_nazwa"), r.Text("kontrahent_identyfikator"));
}
