// Warehouses and the catalogue of the product repository: reading, look-ups by code and bar code, the next
// free code, saving with the consistency rules and the version check, usage and deletion.

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The columns of an inserted item. Each needs a value from CatBindProduct, from the version set in
// SaveProduct or from the audit data; SaveProduct derives the update's columns from the same list.
const QStringList CatProductColumns = DbColumnList(QStringLiteral(
    "id_firma, rodzaj, kod, nazwa, jednostka, stawka_vat, cena_netto, cena_brutto, od_brutto, cena_zakupu, pkwiu, cn, gtin, gtu, "
    "grupa, opis, stan_minimalny, aktywny, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja, partie"));

// Used for inserting a warehouse. The update in SaveWarehouse names its own shorter list, so a new
// editable column has to be added in both places.
const QStringList CatWarehouseColumns = DbColumnList(QStringLiteral(
    "id_firma, kod, nazwa, opis, aktywny, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja"));

// Case ignored under the user's locale, as the catalogue lists are sorted.
QCollator CatCollator()
{
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
}

// Bar codes are often typed or printed in blocks, so inner spaces go too: " 590 1234 " becomes
// "5901234". Only ordinary spaces are removed from inside the text.
QString CatWithoutSpaces(const QString& AText)
{
    QString r = AText.trimmed();
    r.remove(u' ');
    return r;
}

// Accepts the digits 0 to 9 alone and refuses an empty text. NextCode needs this before
// converting, because a number conversion would also take a sign, as in "-5".
bool CatAllDigits(QStringView AText)
{
    return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Binds the item's own columns for both insert and update. The version and the audit fields are
// left to SaveProduct.
void CatBindProduct(TDbQuery& Q, const TProduct& P)
{
    SetParamInt(Q, QStringLiteral("id_firma"), P.CompanyId);
    SetParamInt(Q, QStringLiteral("rodzaj"), ProductKindCode(P.Kind));
    SetParamText(Q, QStringLiteral("kod"), P.Code);
    SetParamText(Q, QStringLiteral("nazwa"), P.Name);
    SetParamText(Q, QStringLiteral("jednostka"), P.UnitName);
    SetParamText(Q, QStringLiteral("stawka_vat"), P.VatRate);
    SetParamCurrency(Q, QStringLiteral("cena_netto"), P.NetPrice);
    SetParamCurrency(Q, QStringLiteral("cena_brutto"), P.GrossPrice);
    SetParamInt(Q, QStringLiteral("od_brutto"), StockBoolToInt(P.FromGross));
    SetParamCurrency(Q, QStringLiteral("cena_zakupu"), P.PurchasePrice);
    SetParamText(Q, QStringLiteral("pkwiu"), P.Pkwiu);
    SetParamText(Q, QStringLiteral("cn"), P.Cn);
    SetParamText(Q, QStringLiteral("gtin"), P.Gtin);
    SetParamText(Q, QStringLiteral("gtu"), P.Gtu);
    SetParamText(Q, QStringLiteral("grupa"), P.Group);
    SetParamText(Q, QStringLiteral("opis"), P.Description);
    SetParamCurrency(Q, QStringLiteral("stan_minimalny"), P.MinStock);
    SetParamInt(Q, QStringLiteral("aktywny"), StockBoolToInt(P.Active));
    SetParamInt(Q, QStringLiteral("partie"), StockBoolToInt(P.TrackBatches));
}

} // namespace

namespace {

// Without stock the item's stock and FIFO value read as 0: for callers that compute both themselves.
QString ProductItemSelect(bool AWithStock)
{
    // The text ends in WHERE, so a condition must follow. Both forms return columns called stan
    // and wartosc, which lets ReadProduct read either one without knowing which it got.
    return QStringLiteral(
               "SELECT t.id, t.id_firma, t.rodzaj, t.kod, t.nazwa, t.jednostka, t.stawka_vat, t.cena_netto, t.cena_brutto, t.od_brutto, "
               "t.cena_zakupu, t.pkwiu, t.cn, t.gtin, t.gtu, t.grupa, t.opis, t.stan_minimalny, t.aktywny, t.utworzyl, t.data_utworzenia, "
               "t.zmienil, t.data_modyfikacji, t.wersja, t.partie, "
               "(SELECT COUNT(*) FROM towar_skladnik s WHERE s.id_towar = t.id) AS liczba_skladnikow, ")
           + (AWithStock ? QStringLiteral("(SELECT COALESCE(SUM(p.ilosc), 0) + 0.0 FROM magazyn_pozycja p WHERE p.id_towar = t.id) AS stan, "
                                          "(SELECT ROUND(COALESCE(SUM(b.ilosc * b.cena), 0), 4) + 0.0 FROM magazyn_partia b "
                                          "WHERE b.id_towar = t.id) AS wartosc ")
                         : QStringLiteral("0.0 AS stan, 0.0 AS wartosc "))
           + QStringLiteral("FROM towar t WHERE ");
}

} // namespace

const QString& ProductItemQuery()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QString sql = ProductItemSelect(true);
    return sql;
}

// ---- Warehouses ----

TWarehouse TProductRepository::ReadWarehouse(const TDbRow& R)
{
    TWarehouse w;
    w.Id = R.Int("id");
    w.CompanyId = R.Int("id_firma");
    w.Code = R.Text("kod");
    w.Name = R.Text("nazwa");
    w.Description = R.Text("opis");
    w.Active = R.Int("aktywny") != 0;
    w.CreatedBy = R.Text("utworzyl");
    // A missing date is read as 0, the same value an unsaved record has.
    w.CreatedAt = R.IsNull("data_utworzenia") ? 0 : R.DateTime("data_utworzenia");
    w.ModifiedBy = R.Text("zmienil");
    w.ModifiedAt = R.IsNull("data_modyfikacji") ? 0 : R.DateTime("data_modyfikacji");
    w.Version = R.Int("wersja");
    return w;
}

// Inactive warehouses count as well, so marking the last one inactive does not turn warehouses off
// for the company.
bool TProductRepository::UsesWarehouses(int ACompanyId)
{
    return QueryInt(QStringLiteral("SELECT COUNT(*) FROM magazyn WHERE id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId}) > 0;
}

TWarehouses TProductRepository::GetWarehouses(int ACompanyId, bool AIncludeInactive)
{
    TWarehouses list;
    auto q = NewQuery(QStringLiteral("SELECT * FROM magazyn WHERE id_firma = :id_firma") + (AIncludeInactive ? QString() : QStringLiteral(" AND aktywny = 1"))
                      + QStringLiteral(" ORDER BY kod, id"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    // One row reader serves the whole loop, since it reads from the query's current record.
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        list.append(ReadWarehouse(row));
    return list;
}

bool TProductRepository::FindWarehouse(int AId, TWarehouse& AWarehouse)
{
    // Cleared first, so the caller never goes on with an old warehouse after a failed search.
    AWarehouse = TWarehouse();
    auto q = NewQuery(QStringLiteral("SELECT * FROM magazyn WHERE id = :id"));
    SetParamInt(*q, QStringLiteral("id"), AId);
    q->Open();
    if (q->Eof())
        return false;
    AWarehouse = ReadWarehouse(TDbRow(*q));
    return true;
}

// Empty both for 0, which means no warehouse, and for one that has been deleted.
QString TProductRepository::WarehouseName(int AId)
{
    TWarehouse w;
    return AId != 0 && FindWarehouse(AId, w) ? w.Name : QString();
}

void TProductRepository::RequireWarehouse(int ACompanyId, int AWarehouseId, bool ARequireActive)
{
    // No warehouse is a valid choice here, so 0 passes without even the check that the company may
    // be edited.
    if (AWarehouseId == 0)
        return;
    RequireEditable(ACompanyId);
    TWarehouse w;
    if (!FindWarehouse(AWarehouseId, w) || w.CompanyId != ACompanyId)
        throw EProductError(QStringLiteral("Nie znaleziono magazynu - mógł zostać usunięty."));
    // Callers pass false when an inactive warehouse is acceptable; it must still exist and belong
    // to the company.
    if (ARequireActive && !w.Active)
        throw EProductError(Format(QStringLiteral("Magazyn %s jest nieaktywny - wybierz inny magazyn."), w.Caption()));
}

void TProductRepository::SaveWarehouse(TWarehouse& AWarehouse, const QString& AUserName)
{
    // Adding a warehouse needs the edit right too, unlike items, where SaveProduct asks for a
    // separate right to add.
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    // Changes go to a copy, so when a check or the database refuses the save, AWarehouse keeps
    // what the user entered.
    TWarehouse w = AWarehouse;
    w.Code = NormalizeWhitespace(w.Code);
    w.Name = NormalizeWhitespace(w.Name);
    w.Description = NormalizeWhitespace(w.Description);
    const QString error = ValidateWarehouse(w);
    if (!error.isEmpty())
        throw EProductError(error);
    RequireEditable(w.CompanyId);
    {
        // Short codes are unique within a company regardless of case. The warehouse's own id is
        // left out, as it would otherwise clash with itself on every later save.
        auto q = NewQuery(QStringLiteral("SELECT COUNT(*) FROM magazyn WHERE id_firma = :id_firma AND id <> :id AND UPPER(kod) = :kod"));
        SetParamInt(*q, QStringLiteral("id_firma"), w.CompanyId);
        SetParamInt(*q, QStringLiteral("id"), w.Id);
        SetParamText(*q, QStringLiteral("kod"), w.Code.toUpper());
        q->Open();
        if (q->Fields(0).AsInteger() > 0)
            throw EProductError(Format(QStringLiteral("Skrót magazynu „%s” jest już używany w tej firmie."), w.Code));
    }
    const TDbAudit audit{AUserName, Now()};
    InTransaction([&] {
        // Shared by both branches. Version 0 is the starting value of a new row; for an update,
        // the version that must match is passed to DbExecVersionedUpdate after this binding.
        auto bind = [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_firma"), w.CompanyId);
            SetParamText(Q, QStringLiteral("kod"), w.Code);
            SetParamText(Q, QStringLiteral("nazwa"), w.Name);
            SetParamText(Q, QStringLiteral("opis"), w.Description);
            SetParamInt(Q, QStringLiteral("aktywny"), StockBoolToInt(w.Active));
            SetParamInt(Q, QStringLiteral("wersja"), 0);
            BindDbAudit(Q, audit, true);
        };
        if (w.Id == 0) {
            w.Id = DbInsertReturningId(*FConnection, QStringLiteral("magazyn"), CatWarehouseColumns, bind);
            return;
        }
        // The company and the creation data are not among the updated columns, so they stay as
        // they were first stored.
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("magazyn"),
                                                      DbColumnList(QStringLiteral("kod, nazwa, opis, aktywny, zmienil, data_modyfikacji"))));
        bind(q);
        // The handler runs when the row no longer has the version this copy was read with. Its
        // exception leaves the transaction, so nothing is written.
        DbExecVersionedUpdate(q, QStringLiteral("magazyn"), w.Id, w.Version, [&](const QString&) {
            throw EProductConflictError(
                Format(QStringLiteral("Magazyn %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), w.Code));
        });
    });
    // Reads the row back so the caller holds the new id and version; saving again with the old
    // version would be taken for a conflict.
    TWarehouse stored;
    if (!FindWarehouse(w.Id, stored))
        throw EProductError(QStringLiteral("Nie znaleziono zapisanego magazynu."));
    AWarehouse = stored;
}

void TProductRepository::DeleteWarehouse(int AId)
{
    RequireRight(StockFunctionCode, TUserPermission::upEdit);
    TWarehouse w;
    // A warehouse that is already gone counts as deleted, so this ends quietly instead of
    // reporting an error.
    if (!FindWarehouse(AId, w))
        return;
    RequireEditable(w.CompanyId);
    const QStringList id{QStringLiteral("id")};
    // Adds up three kinds of use. For documents the target warehouse counts as well as the source,
    // as a transfer would otherwise lose the place it went to. One use is enough to refuse the
    // deletion.
    const int uses = QueryInt(QStringLiteral("SELECT COUNT(*) FROM magazyn_pozycja WHERE id_magazyn = :id"), id, {AId})
                     + QueryInt(QStringLiteral("SELECT COUNT(*) FROM magazyn_dokument WHERE id_magazyn = :id OR id_magazyn_docelowy = :id2"),
                                {QStringLiteral("id"), QStringLiteral("id2")}, {AId, AId})
                     + QueryInt(QStringLiteral("SELECT COUNT(*) FROM inwentaryzacja WHERE id_magazyn = :id"), id, {AId});
    if (uses > 0)
        throw EProductError(Format(
            QStringLiteral("Magazyn %s ma dokumenty magazynowe albo inwentaryzacje - zamiast usuwać, oznacz go jako nieaktywny."), w.Caption()));
    InTransaction([&] { ExecSql(QStringLiteral("DELETE FROM magazyn WHERE id = :id"), id, {AId}); });
}

// ---- Reading items ----

TProduct TProductRepository::ReadProduct(const TDbRow& R)
{
    // Needs a row from ProductItemSelect, as it reads calculated columns such as liczba_skladnikow
    // that the table itself lacks. Units and Components are left empty for the callers to fill.
    TProduct p;
    p.Id = R.Int("id");
    p.CompanyId = R.Int("id_firma");
    p.Kind = ProductKindFromCode(R.Int("rodzaj"));
    p.Code = R.Text("kod");
    p.Name = R.Text("nazwa");
    p.UnitName = R.Text("jednostka");
    p.VatRate = R.Text("stawka_vat");
    p.NetPrice = StockFieldAsCurrency(R.Field("cena_netto"));
    p.GrossPrice = StockFieldAsCurrency(R.Field("cena_brutto"));
    p.FromGross = R.Int("od_brutto") == 1;
    p.PurchasePrice = StockFieldAsCurrency(R.Field("cena_zakupu"));
    p.Pkwiu = R.Text("pkwiu");
    p.Cn = R.Text("cn");
    p.Gtin = R.Text("gtin");
    p.Gtu = R.Text("gtu");
    p.Group = R.Text("grupa");
    p.Description = R.Text("opis");
    p.MinStock = StockFieldAsCurrency(R.Field("stan_minimalny"));
    p.Active = R.Int("aktywny") == 1;
    p.CreatedBy = R.Text("utworzyl");
    p.CreatedAt = R.IsNull("data_utworzenia") ? 0 : R.DateTime("data_utworzenia");
    p.ModifiedBy = R.Text("zmienil");
    p.ModifiedAt = R.IsNull("data_modyfikacji") ? 0 : R.DateTime("data_modyfikacji");
    p.Version = R.Int("wersja");
    p.ComponentCount = R.Int("liczba_skladnikow");
    // Stock, batches and FIFO value belong to goods alone. For other kinds they keep their
    // defaults even if the row holds something, and a set's Available is worked out later in
    // FillSetAvailability.
    const bool goods = IsGoodsKind(p.Kind);
    if (goods) {
        p.Stock = StockFieldAsCurrency(R.Field("stan"));
        p.Available = p.Stock;
        p.TrackBatches = R.Int("partie") == 1;
        // The query rounds the value to four places, this step to two.
        p.FifoValue = RoundTo2Decimals(StockFieldAsCurrency(R.Field("wartosc")));
    }
    // Depends on the kind alone, so goods read without stock also have it set, with a value of 0.
    p.HasFifoValue = goods;
    return p;
}

// ACondition is pasted into the SQL, so it must be fixed text using the alias t, with its values
// passed as parameters. Names and values are paired by position and any surplus on one side is
// ignored.
TProducts TProductRepository::QueryProducts(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues, bool AWithStock)
{
    TProducts list;
    static const QString withoutStock = ProductItemSelect(false);
    auto q = NewQuery((AWithStock ? ProductItemQuery() : withoutStock) + ACondition);
    for (int i = 0; i < ANames.size() && i < AValues.size(); ++i)
        SetParamInt(*q, ANames[i], AValues[i]);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        list.append(ReadProduct(row));
    return list;
}

// A light list for comparing codes: id, company, kind, code and name are filled and the rest keeps
// its defaults. These items must not be saved or shown as full ones; FindByCode loads the chosen
// one again by id.
TProducts TProductRepository::CatalogueCodes(int ACompanyId)
{
    TProducts list;
    auto q = NewQuery(QStringLiteral("SELECT id, rodzaj, kod, nazwa FROM towar WHERE id_firma = :id_firma"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        TProduct p;
        p.Id = row.Int("id");
        p.CompanyId = ACompanyId;
        p.Kind = ProductKindFromCode(row.Int("rodzaj"));
        p.Code = row.Text("kod");
        p.Name = row.Text("nazwa");
        list.append(p);
    }
    return list;
}

// Works out how many whole sets the current stock allows, in two queries for the entire company
// rather than one per set. Stock is summed over all warehouses.
void TProductRepository::FillSetAvailability(TProducts& AProducts, int ACompanyId)
{
    // Without a set in the list neither query has any effect, so both are skipped.
    if (std::none_of(AProducts.cbegin(), AProducts.cend(), [](const TProduct& p) { return p.Kind == TProductKind::pkSet; }))
        return;
    QHash<int, double> stock;
    {
        // Only the components of the company's sets: their lines come by the item index, not the whole table.
        auto q = NewQuery(QStringLiteral("SELECT p.id_towar, SUM(p.ilosc) AS stan FROM magazyn_pozycja p WHERE p.id_towar IN "
                                         "(SELECT s.id_towar_skladnik FROM towar_skladnik s INNER JOIN towar o ON o.id = s.id_towar "
                                         "WHERE o.id_firma = :id_firma AND o.rodzaj = 3) GROUP BY p.id_towar"));
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        const TDbRow row(*q);
        for (q->Open(); !q->Eof(); q->Next())
            stock.insert(row.Int("id_towar"), StockFieldAsCurrency(row.Field("stan")).ToDouble());
    }
    // The fewest sets any goods component allows; a set without goods components allows none.
    QHash<int, double> allowed;
    {
        auto q = NewQuery(QStringLiteral(
            "SELECT s.id_towar, s.id_towar_skladnik, s.ilosc FROM towar_skladnik s INNER JOIN towar o ON o.id = s.id_towar "
            "INNER JOIN towar c ON c.id = s.id_towar_skladnik WHERE o.id_firma = :id_firma AND o.rodzaj = 3 AND c.rodzaj = 1"));
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        const TDbRow row(*q);
        for (q->Open(); !q->Eof(); q->Next()) {
            const double quantity = StockFieldAsCurrency(row.Field("ilosc")).ToDouble();
            // A component without stock lines is missing from the first result and counts as 0.
            const double s = stock.value(row.Int("id_towar_skladnik"), 0.0);
            // The addend keeps a quotient such as 0.3 / 0.1 from falling short of 3.
            const double sets = quantity > 0 && s > 0 ? std::floor(s / quantity + 1e-9) : 0.0;
            const int set = row.Int("id_towar");
            const auto it = allowed.find(set);
            // The first component sets the limit and later ones may only lower it. Starting from 0
            // instead would hold the minimum at 0. If one component allows 5 sets and the next 3,
            // the result is 3.
            if (it == allowed.end())
                allowed.insert(set, sets);
            else
                *it = std::min(*it, sets);
        }
    }
    for (TProduct& p : AProducts)
        if (p.Kind == TProductKind::pkSet)
            p.Available = Currency::FromDouble(allowed.value(p.Id, 0.0));
}

// Reads the units of the whole company once and hands them out by item, which avoids a query per
// item. Units are appended, so the items must arrive with empty lists, as ReadProduct leaves them.
void TProductRepository::FillUnits(TProducts& AProducts, int ACompanyId)
{
    if (AProducts.isEmpty())
        return;
    // Maps an item's id to its position, so each unit row finds its item without a search.
    QHash<int, int> index;
    for (int i = 0; i < AProducts.size(); ++i)
        index.insert(AProducts[i].Id, i);
    auto q = NewQuery(QStringLiteral("SELECT j.* FROM towar_jednostka j INNER JOIN towar t ON t.id = j.id_towar WHERE t.id_firma = :id_firma "
                                     "ORDER BY j.id_towar, j.kolejnosc, j.id"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next()) {
        const auto it = index.constFind(row.Int("id_towar"));
        // Items dropped by the filter still have unit rows in the result; those are passed over.
        if (it != index.constEnd())
            AProducts[*it].Units.append(ReadUnit(row));
    }
}

TProducts TProductRepository::GetProducts(int ACompanyId, const TProductFilter& AFilter)
{
    return ListProducts(ACompanyId, AFilter, true);
}

// For callers that do not need stock: Stock, Available and FifoValue of goods read as 0. Sets
// still get their availability, because ListProducts calculates it in both modes.
TProducts TProductRepository::GetCatalogue(int ACompanyId, const TProductFilter& AFilter)
{
    return ListProducts(ACompanyId, AFilter, false);
}

// Reads the company's items, filters them, fills in sets and units and sorts the rest. The filter
// runs before sets and units are filled, so it cannot depend on either.
TProducts TProductRepository::ListProducts(int ACompanyId, const TProductFilter& AFilter, bool AWithStock)
{
    TProducts all = QueryProducts(QStringLiteral("t.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId}, AWithStock);
    TProducts list;
    list.reserve(all.size());
    // Matching items are moved, not copied, so the entries of all are used up by this loop.
    for (TProduct& p : all)
        if (AFilter.Matches(p))
            list.append(std::move(p));
    all.clear();
    FillSetAvailability(list, ACompanyId);
    FillUnits(list, ACompanyId);
    // Sort keys once per item: a collator comparison per pair would cost more than the query.
    const QCollator collator = CatCollator();
    struct TKey {
        QCollatorSortKey Name;
        QCollatorSortKey Code;
        // The position in list before sorting; sorting moves these small records and leaves the
        // items in place.
        int Index;
    };
    std::vector<TKey> keys;
    keys.reserve(list.size());
    for (int i = 0; i < list.size(); ++i)
        keys.push_back({collator.sortKey(list[i].Name), collator.sortKey(list[i].Code), i});
    // Items with the same name are ordered by code, and those equal in both keep the order in
    // which they were read.
    std::stable_sort(keys.begin(), keys.end(), [](const TKey& A, const TKey& B) {
        const int byName = A.Name.compare(B.Name);
        return byName != 0 ? byName < 0 : A.Code.compare(B.Code) < 0;
    });
    TProducts sorted;
    sorted.reserve(list.size());
    // Each index occurs once, so moving an item out of list cannot leave an empty one to be read
    // later.
    for (const TKey& k : keys)
        sorted.append(std::move(list[k.Index]));
    return sorted;
}

// Loads a full item, with components, units and a set's availability. AProduct is filled at the
// end, and a failed search leaves it empty.
bool TProductRepository::FindProduct(int AId, TProduct& AProduct)
{
    AProduct = TProduct();
    TProducts found = QueryProducts(QStringLiteral("t.id = :id"), {QStringLiteral("id")}, {AId});
    if (found.isEmpty())
        return false;
    found[0].Components = GetComponents(AId);
    // GetUnits asks for this item alone, where FillUnits would read the units of the whole
    // company.
    found[0].Units = GetUnits(AId);
    // FillSetAvailability works on a list, which is why the single result stays in found until it
    // is done.
    if (found[0].Kind == TProductKind::pkSet)
        FillSetAvailability(found, found[0].CompanyId);
    AProduct = found[0];
    return true;
}

// For callers that cannot go on without the item: a missing one ends in an exception and not in an
// empty product.
TProduct TProductRepository::RequireProduct(int AId)
{
    TProduct p;
    if (!FindProduct(AId, p))
        throw EProductError(Format(QStringLiteral("Nie znaleziono pozycji kartoteki (id %d) - mogła zostać usunięta."), AId));
    return p;
}

bool TProductRepository::FindByCode(int ACompanyId, const QString& ACode, TProduct& AProduct)
{
    AProduct = TProduct();
    // Codes are compared in the program, so this search follows the same rule for equal codes as
    // the uniqueness check in SaveProduct and as NextCode. Inactive items are found as well.
    const TProducts codes = CatalogueCodes(ACompanyId);
    const int i = IndexOfProductCode(codes, ACode);
    return i >= 0 && FindProduct(codes[i].Id, AProduct);
}

// If several items share the GTIN, the one with the lowest id is returned. Inactive items are
// found too, so FindByBarcode checks that itself.
bool TProductRepository::FindByGtin(int ACompanyId, const QString& AGtin, TProduct& AProduct)
{
    AProduct = TProduct();
    const QString gtin = CatWithoutSpaces(AGtin);
    // Items without a GTIN must not be matched by an empty search text.
    if (gtin.isEmpty())
        return false;
    auto q = NewQuery(QStringLiteral("SELECT id FROM towar WHERE id_firma = :id_firma AND gtin = :gtin ORDER BY id"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    SetParamText(*q, QStringLiteral("gtin"), gtin);
    q->Open();
    if (q->Eof())
        return false;
    const int id = q->Fields(0).AsInteger();
    // The query is released before FindProduct runs its own queries on the same connection.
    q.reset();
    return FindProduct(id, AProduct);
}

// Tries three meanings of a scanned code in a fixed order and stops at the first active match.
// AUnitName tells the caller which unit was scanned, so that a carton is not counted as a single
// piece.
bool TProductRepository::FindByBarcode(int ACompanyId, const QString& ACode, TProduct& AProduct, QString& AUnitName)
{
    AUnitName.clear();
    AProduct = TProduct();
    const QString code = CatWithoutSpaces(ACode);
    if (code.isEmpty())
        return false;
    // Each attempt loads into this variable, so an inactive match that is rejected does not reach
    // the caller through AProduct.
    TProduct found;
    // 1. The item's own GTIN.
    if (FindByGtin(ACompanyId, code, found) && found.Active) {
        AProduct = found;
        AUnitName = found.UnitName;
        return true;
    }
    // 2. The GTIN of an alternative unit.
    {
        // Inactive items are excluded in the query, so that the first row is the first usable one.
        auto q = NewQuery(QStringLiteral("SELECT j.id_towar, j.jednostka FROM towar_jednostka j INNER JOIN towar t ON t.id = j.id_towar "
                                         "WHERE j.gtin = :gtin AND t.id_firma = :id_firma AND t.aktywny = 1 ORDER BY j.id"));
        SetParamText(*q, QStringLiteral("gtin"), code);
        SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
        q->Open();
        if (!q->Eof()) {
            // Both values are copied out before the query is released in the next step.
            const int id = q->Fields(0).AsInteger();
            const QString unit = q->Fields(1).AsString();
            q.reset();
            if (FindProduct(id, found)) {
                AProduct = found;
                // The unit that carries the code is returned, not the item's base unit as in the
                // other two cases.
                AUnitName = unit;
                return true;
            }
        }
    }
    // 3. The item code.
    if (FindByCode(ACompanyId, code, found) && found.Active) {
        AProduct = found;
        AUnitName = found.UnitName;
        return true;
    }
    return false;
}

QStringList TProductRepository::GetGroups(int ACompanyId)
{
    const QCollator collator = CatCollator();
    QStringList groups;
    auto q = NewQuery(QStringLiteral("SELECT DISTINCT grupa FROM towar WHERE id_firma = :id_firma AND grupa IS NOT NULL"));
    SetParamInt(*q, QStringLiteral("id_firma"), ACompanyId);
    for (q->Open(); !q->Eof(); q->Next()) {
        const QString g = q->Fields(0).AsString();
        // DISTINCT may still return spellings that differ in case. The collator treats them as one
        // group, and the first spelling met is kept.
        if (g.isEmpty() || std::any_of(groups.cbegin(), groups.cend(), [&](const QString& x) { return collator.compare(x, g) == 0; }))
            continue;
        groups.append(g);
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const QString& A, const QString& B) { return collator.compare(A, B) < 0; });
    return groups;
}

// Proposes a code from the highest number in use for the kind, so gaps left by deleted items are
// not filled. With endings 0007 and 12 the highest is 12 and the proposal ends in 0013. Nothing is
// reserved: SaveProduct checks the code again.
QString TProductRepository::NextCode(int ACompanyId, TProductKind AKind)
{
    const QString prefix = ProductKindPrefix(AKind) + u'-';
    const TProducts codes = CatalogueCodes(ACompanyId);
    qint64 n = 0;
    for (const TProduct& p : codes) {
        if (!p.Code.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView rest = QStringView(p.Code).mid(prefix.size());
        // A number past the integer range is no proposal the program could count on from.
        bool ok = false;
        // An ending such as "12A" is no number and leaves ok false, as does a run of digits too
        // long to convert. Neither affects the count.
        const qint64 number = CatAllDigits(rest) ? rest.toLongLong(&ok) : 0;
        if (ok && number <= std::numeric_limits<qint32>::max())
            n = std::max(n, number);
    }
    // Numbers over 2147483647 were skipped above, so the next candidate may already exist and has
    // to be tested. The list of codes is finite, so a free one is found in the end.
    for (qint64 candidate = n + 1;; ++candidate) {
        // Padded to at least four digits: 13 becomes 0013, while 10000 keeps its five digits.
        const QString code = prefix + QStringLiteral("%1").arg(candidate, 4, 10, QLatin1Char('0'));
        if (IndexOfProductCode(codes, code) < 0)
            return code;
    }
}

// Saves the item's own row. Its units and components are not written here, so changes to them in
// AProduct are lost when the stored item is read back at the end.
void TProductRepository::SaveProduct(TProduct& AProduct, const QString& AUserName)
{
    RequireRight(ProductsFunctionCode, AProduct.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    // 1. The normalised copy, validated.
    TProduct p = NormalizeProduct(AProduct);
    const TProductValidationResult valid = ValidateProduct(p);
    if (!valid.IsValid())
        throw EProductError(valid.Message);
    // 2.
    RequireEditable(p.CompanyId);
    // 3. The stored item; its layers are valued again when batches or the purchase price change.
    bool revalue = false;
    if (p.Id != 0) {
        const TProduct s = RequireProduct(p.Id);
        // Worked out now, while the stored values are at hand; after the update the old ones can
        // no longer be compared.
        revalue = s.TrackBatches != p.TrackBatches || s.PurchasePrice != p.PurchasePrice;
        // Without this check an item could be changed under the rights and editing state of a
        // company it does not belong to.
        if (s.CompanyId != p.CompanyId)
            throw EProductError(QStringLiteral("Pozycja należy do kartoteki innej firmy."));
        if (s.Kind != p.Kind)
            throw EProductError(Format(QStringLiteral("Rodzaju pozycji nie można zmienić po zapisaniu (%s) - dodaj nową pozycję."),
                                       ProductKindName(s.Kind).toLower()));
        // Checked before the transaction so that the message can name the other user. The
        // versioned update below still catches a change made between the two.
        if (s.Version != p.Version)
            throw EProductConflictError(
                Format(QStringLiteral("Pozycję %s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz ją ponownie."),
                       s.Caption(), s.ModifiedBy));
        // The stored units are tested, since they stay valid after this save whatever
        // AProduct.Units holds.
        for (const TProductUnit& u : s.Units) {
            // The unit is wrapped in a list of one, which reuses the usual comparison of unit
            // names and still tells which unit clashes.
            if (IndexOfUnitName(TProductUnits{u}, p.UnitName) >= 0)
                throw EProductError(Format(QStringLiteral("Jednostka „%s” jest już jednostką alternatywną pozycji - zmień jednostkę "
                                                          "podstawową albo usuń jednostkę alternatywną."),
                                           u.Name));
            // FindByBarcode tries the item's GTIN before those of its units, so with a shared code
            // the alternative unit could not be scanned.
            if (!p.Gtin.isEmpty() && p.Gtin == u.Gtin.trimmed())
                throw EProductError(Format(QStringLiteral("GTIN %s ma jednostka alternatywna „%s” tej pozycji."), p.Gtin, u.Name));
        }
    }
    // 4. The code is unique in the company's catalogue.
    {
        const TProducts codes = CatalogueCodes(p.CompanyId);
        const int i = IndexOfProductCode(codes, p.Code);
        // Finding the item itself is fine, as it keeps its own code on a later save.
        if (i >= 0 && codes[i].Id != p.Id)
            throw EProductError(Format(QStringLiteral("Kod %s ma już pozycja „%s” (%s) - kod musi być unikalny w kartotece firmy."), p.Code,
                                       codes[i].Name, ProductKindName(codes[i].Kind).toLower()));
    }
    // 5.-6. One time stamp, one transaction.
    const TDbAudit audit{AUserName, Now()};
    InTransaction([&] {
        // One binding for both statements; the values of columns that the update leaves out are
        // set all the same.
        auto bind = [&](TDbQuery& Q) {
            CatBindProduct(Q, p);
            SetParamInt(Q, QStringLiteral("wersja"), 0);
            BindDbAudit(Q, audit, true);
        };
        if (p.Id == 0) {
            p.Id = DbInsertReturningId(*FConnection, QStringLiteral("towar"), CatProductColumns, bind);
            // A new item has no stock layers yet, so the revaluation below is skipped.
            return;
        }
        QStringList set = CatProductColumns;
        // These columns are dropped because company, kind and creation data must not change after
        // the first save, and the version is handled by DbVersionedUpdateSql.
        for (const char* fixed : {"id_firma", "rodzaj", "utworzyl", "data_utworzenia", "wersja"})
            set.removeAll(QLatin1String(fixed));
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("towar"), set));
        bind(q);
        DbExecVersionedUpdate(q, QStringLiteral("towar"), p.Id, p.Version, [&](const QString&) {
            throw EProductConflictError(Format(
                QStringLiteral("Pozycję %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz ją ponownie."), p.Caption()));
        });
        // Runs after the update, so it works with the new purchase price and batch setting, and in
        // the same transaction, so item and layers cannot end up disagreeing.
        if (revalue)
            RebuildFifo({p.Id});
    });
    // 7.
    AProduct = RequireProduct(p.Id);
}

// Collects the reasons why an item cannot be deleted, joined by semicolons; an empty result means
// it is free. The parts start in lower case because DeleteProduct places them inside its own
// sentence.
QString TProductRepository::ProductUsage(int AId)
{
    QStringList parts;
    const QStringList id{QStringLiteral("id")};
    // The table name goes straight into the SQL, so only fixed names from this method may be
    // passed.
    auto count = [&](const QString& ATable) { return QueryInt(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE id_towar = :id").arg(ATable), id, {AId}); };
    // A document line can refer to the item directly or as the set it came from, and either one
    // blocks the deletion. A line that does both is counted once.
    if (const int n = QueryInt(QStringLiteral("SELECT COUNT(*) FROM magazyn_pozycja WHERE id_towar = :id OR id_towar_zestaw = :id2"),
                               {QStringLiteral("id"), QStringLiteral("id2")}, {AId, AId}))
        parts << Format(QStringLiteral("ma pozycje dokumentów magazynowych (%d)"), n);
    if (const int n = count(QStringLiteral("zamowienie_pozycja")))
        parts << Format(QStringLiteral("jest w zamówieniach (pozycji: %d)"), n);
    if (const int n = count(QStringLiteral("cennik_pozycja")))
        parts << Format(QStringLiteral("jest w cennikach (pozycji: %d)"), n);
    if (const int n = count(QStringLiteral("inwentaryzacja_pozycja")))
        parts << Format(QStringLiteral("jest w inwentaryzacjach (pozycji: %d)"), n);
    const TProducts parents = GetParents(AId);
    if (!parents.isEmpty()) {
        QStringList captions;
        for (const TProduct& p : parents)
            captions << p.Caption();
        parts << QStringLiteral("jest składnikiem: ") + captions.join(QStringLiteral(", "));
    }
    // Other parts of the program can add their own checks here. An entry without a function is
    // skipped, and an empty answer means no use was found.
    for (const TUsageEntry& e : UsageChecks()) {
        const QString answer = e.Check ? e.Check(*FConnection, AId) : QString();
        if (!answer.isEmpty())
            parts << answer;
    }
    return parts.join(QStringLiteral("; "));
}

// Refuses an item that is used anywhere and suggests marking it inactive instead. A missing item
// is an error here, unlike in DeleteWarehouse.
void TProductRepository::DeleteProduct(int AId)
{
    RequireRight(ProductsFunctionCode, TUserPermission::upDelete);
    const TProduct p = RequireProduct(AId);
    RequireEditable(p.CompanyId);
    const QString usage = ProductUsage(AId);
    if (!usage.isEmpty())
        throw EProductError(
            Format(QStringLiteral("Nie można usunąć pozycji %s: %s. Zamiast usuwać, oznacz ją jako nieaktywną."), p.Caption(), usage));
    InTransaction([&] {
        const QStringList id{QStringLiteral("id")};
        // Components, units and FIFO opening rows belong to this item, so they are removed with it
        // and before the row they refer to. Sets that contain the item were already ruled out by
        // ProductUsage.
        ExecSql(QStringLiteral("DELETE FROM towar_skladnik WHERE id_towar = :id"), id, {AId});
        ExecSql(QStringLiteral("DELETE FROM towar_jednostka WHERE id_towar = :id"), id, {AId});
        ExecSql(QStringLiteral("DELETE FROM magazyn_fifo_otwarcie WHERE id_towar = :id"), id, {AId});
        ExecSql(QStringLiteral("DELETE FROM towar WHERE id = :id"), id, {AId});
    });
}

// Restates source lines in base units, so the code that follows can ignore alternative units. The
// result has the same number of lines in the same order, and no line with a unit name.
TStockSourceItems TProductRepository::BaseItems(const TStockSourceItems& AItems)
{
    TStockSourceItems result;
    result.reserve(AItems.size());
    // Keeps each product once loaded, because several lines may name the same one. An unknown id
    // is kept as well and is not searched for again.
    QHash<int, TProduct> loaded;
    // Taken by value on purpose: the line is changed below while the caller's list stays as it
    // was.
    for (TStockSourceItem item : AItems) {
        if (!item.UnitName.trimmed().isEmpty()) {
            auto it = loaded.find(item.ProductId);
            if (it == loaded.end()) {
                TProduct p;
                FindProduct(item.ProductId, p); // an unknown id is an item without units
                it = loaded.insert(item.ProductId, p);
            }
            const Currency f = it->UnitFactor(item.UnitName);
            // A factor of 1 changes nothing, and one of zero or less cannot be used to convert, so
            // in both cases quantity and price stay as given.
            if (f > Currency() && f != Currency::FromInt(1)) {
                // Quantity and price are converted by the same factor; changing just one of them
                // would alter the value of the line.
                item.Quantity = ToBaseQuantity(item.Quantity, f);
                item.Price = ToBasePrice(item.Price, f);
            }
            // Cleared even when nothing was converted. A name left behind would make a second pass
            // through this method convert the line again.
            item.UnitName.clear();
        }
        result.append(item);
    }
    return result;
}
