// Alternative units and components of catalogue items: reading, saving one row with its uniqueness rules,
// duplicate and cycle checks of recipes, deletion with renumbering and moving a component.

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "db/uDbWrite.h"
#include "platform/data/DbRow.h"
#include "platform/rtl/Format.h"

#include <QSet>

namespace {

// Units and recipe components hang on a product through id_towar and are listed by kolejnosc,
// which counts from 1. A save first checks the right, the owner and the rules on data read before
// the transaction, then inserts a row or updates it against its version, and at last reads the
// list again so the caller's object holds the stored row. Deleting or moving starts from a row id
// alone, so EditableOwnerOf finds and checks the owner first. Deletion closes the gap in the
// positions within its own transaction, because new rows take the count plus one as their place.
const QString UnitMissing = QStringLiteral("Nie znaleziono jednostki - mogła zostać usunięta.");
const QString ComponentMissing = QStringLiteral("Nie znaleziono składnika - mógł zostać usunięty.");

} // namespace

TProductUnit TProductRepository::ReadUnit(const TDbRow& R)
{
    TProductUnit u;
    u.Id = R.Int("id");
    u.ProductId = R.Int("id_towar");
    u.Position = R.Int("kolejnosc");
    u.Name = R.Text("jednostka");
    u.Factor = StockFieldAsCurrency(R.Field("przelicznik"));
    u.Gtin = R.Text("gtin");
    u.Version = R.Int("wersja");
    return u;
}

// Mixes two tables: id, position, quantity and version come from the recipe row, the rest from the
// joined item. A new field here also needs its column in the SELECT of GetComponents.
TProductComponent TProductRepository::ReadComponent(const TDbRow& R)
{
    TProductComponent c;
    c.Id = R.Int("id");
    c.ProductId = R.Int("id_towar");
    c.ComponentId = R.Int("id_towar_skladnik");
    c.Position = R.Int("kolejnosc");
    c.Quantity = StockFieldAsCurrency(R.Field("ilosc"));
    c.Version = R.Int("wersja");
    c.Code = R.Text("kod");
    c.Name = R.Text("nazwa");
    c.UnitName = R.Text("jednostka");
    c.Kind = ProductKindFromCode(R.Int("rodzaj"));
    c.VatRate = R.Text("stawka_vat");
    c.NetPrice = StockFieldAsCurrency(R.Field("cena_netto"));
    c.PurchasePrice = StockFieldAsCurrency(R.Field("cena_zakupu"));
    // Other kinds keep the default Stock, although the query returns a sum for them too.
    if (IsGoodsKind(c.Kind))
        c.Stock = StockFieldAsCurrency(R.Field("stan"));
    return c;
}

// Turns a row id into its owning product and refuses when the user or the company may not edit it.
// ATable goes straight into the SQL text, since a table name cannot be a bound parameter, so pass
// only constants.
TProduct TProductRepository::EditableOwnerOf(const QString& ATable, int ARowId, const QString& AMissing)
{
    RequireRight(ProductsFunctionCode, TUserPermission::upEdit);
    const int ownerId = QueryInt(QStringLiteral("SELECT id_towar FROM %1 WHERE id = :id").arg(ATable), {QStringLiteral("id")}, {ARowId});
    // An owner id of 0 counts as a row that no longer exists and is reported with the caller's
    // message.
    if (ownerId == 0)
        throw EProductError(AMissing);
    const TProduct owner = RequireProduct(ownerId);
    RequireEditable(owner.CompanyId);
    return owner;
}

// ---- Units ----

TProductUnits TProductRepository::GetUnits(int AProductId)
{
    TProductUnits units;
    // The id settles the order of rows that share a kolejnosc, so the list comes out the same each
    // time.
    auto q = NewQuery(QStringLiteral("SELECT * FROM towar_jednostka WHERE id_towar = :id ORDER BY kolejnosc, id"));
    SetParamInt(*q, QStringLiteral("id"), AProductId);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        units.append(ReadUnit(row));
    return units;
}

void TProductRepository::SaveUnit(TProductUnit& AUnit)
{
    RequireRight(ProductsFunctionCode, TUserPermission::upEdit);
    const TProduct owner = RequireProduct(AUnit.ProductId);
    RequireEditable(owner.CompanyId);
    // Work goes on in a copy: AUnit stays as the caller passed it if a check or the write throws.
    TProductUnit u = AUnit;
    u.ProductId = owner.Id;
    u.Name = NormalizeWhitespace(u.Name);
    // Inner spaces go too, so "590 1234 123457" is checked and stored as "5901234123457".
    u.Gtin = u.Gtin.trimmed().remove(u' ');
    // A non-zero id has to be among the owner's units, which stops a deleted row or one of another
    // product.
    if (u.Id != 0 && IndexOfProductUnit(owner.Units, u.Id) < 0)
        throw EProductError(UnitMissing);
    const QString error = ValidateUnit(owner, u);
    if (!error.isEmpty())
        throw EProductError(error);
    // A GTIN may sit on an item or on one of its units, so both are searched within the company. A
    // hit on the owner itself passes here, and an empty GTIN is not looked up.
    if (!u.Gtin.isEmpty()) {
        TProduct other;
        if (FindByGtin(owner.CompanyId, u.Gtin, other) && other.Id != owner.Id)
            throw EProductError(Format(QStringLiteral("GTIN %s ma już pozycja %s."), u.Gtin, other.Caption()));
        QString unitName;
        if (FindByBarcode(owner.CompanyId, u.Gtin, other, unitName) && other.Id != owner.Id)
            throw EProductError(Format(QStringLiteral("GTIN %s ma już jednostka „%s” pozycji %s."), u.Gtin, unitName, other.Caption()));
    }
    InTransaction([&] {
        auto bind = [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_towar"), u.ProductId);
            // A new unit goes last: with two units stored it gets 3. This counts on positions
            // without gaps.
            SetParamInt(Q, QStringLiteral("kolejnosc"), static_cast<int>(owner.Units.size()) + 1);
            SetParamText(Q, QStringLiteral("jednostka"), u.Name);
            SetParamCurrency(Q, QStringLiteral("przelicznik"), u.Factor);
            SetParamText(Q, QStringLiteral("gtin"), u.Gtin);
        };
        if (u.Id == 0) {
            // The new id is kept in u so that the read after the transaction can find the row.
            u.Id = DbInsertReturningId(*FConnection, QStringLiteral("towar_jednostka"),
                                       DbColumnList(QStringLiteral("id_towar, kolejnosc, jednostka, przelicznik, gtin")), bind);
            return;
        }
        // The column list leaves out id_towar and kolejnosc, so an edit keeps the unit's owner and
        // place even though the shared bind sets them.
        TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("towar_jednostka"), DbColumnList(QStringLiteral("jednostka, przelicznik, gtin"))));
        bind(q);
        // u.Version is the version the caller read; a row changed since then ends in
        // EProductConflictError instead of being overwritten.
        DbExecVersionedUpdate(q, QStringLiteral("towar_jednostka"), u.Id, u.Version, [&](const QString&) {
            throw EProductConflictError(Format(
                QStringLiteral("Jednostki pozycji %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), owner.Caption()));
        });
    });
    // Another workstation may have deleted the row right after the commit.
    const TProductUnits stored = GetUnits(owner.Id);
    const int i = IndexOfProductUnit(stored, u.Id);
    if (i < 0)
        throw EProductError(UnitMissing);
    // Also hands back the stored version, which the caller's next save will be compared with.
    AUnit = stored[i];
}

void TProductRepository::DeleteUnit(int AId)
{
    const int ownerId = EditableOwnerOf(QStringLiteral("towar_jednostka"), AId, UnitMissing).Id;
    InTransaction([&] {
        ExecSql(QStringLiteral("DELETE FROM towar_jednostka WHERE id = :id"), {QStringLiteral("id")}, {AId});
        // Read after the delete, in list order. Removing 2 from 1, 2, 3, 4 leaves 1, 3, 4, so the
        // last two rows are set to 2 and 3 and the first is not written.
        const TProductUnits rest = GetUnits(ownerId);
        for (int i = 0; i < rest.size(); ++i)
            if (rest[i].Position != i + 1)
                ExecSql(QStringLiteral("UPDATE towar_jednostka SET kolejnosc = :kolejnosc WHERE id = :id"),
                        {QStringLiteral("kolejnosc"), QStringLiteral("id")}, {i + 1, rest[i].Id});
    });
}

// ---- Components ----

TProductComponents TProductRepository::GetComponents(int AProductId)
{
    TProductComponents components;
    // COALESCE gives 0 for an item without stock rows, and adding 0.0 makes that a decimal value.
    // The inner join drops a component whose item is not in towar.
    auto q = NewQuery(QStringLiteral(
        "SELECT s.id, s.id_towar, s.id_towar_skladnik, s.kolejnosc, s.ilosc, s.wersja, t.kod, t.nazwa, t.jednostka, t.rodzaj, t.stawka_vat, "
        "t.cena_netto, t.cena_zakupu, (SELECT COALESCE(SUM(p.ilosc), 0) + 0.0 FROM magazyn_pozycja p WHERE p.id_towar = t.id) AS stan "
        "FROM towar_skladnik s INNER JOIN towar t ON t.id = s.id_towar_skladnik WHERE s.id_towar = :id ORDER BY s.kolejnosc, s.id"));
    SetParamInt(*q, QStringLiteral("id"), AProductId);
    const TDbRow row(*q);
    for (q->Open(); !q->Eof(); q->Next())
        components.append(ReadComponent(row));
    return components;
}

// Walks down the recipes from AStartId with its own stack instead of recursion. It returns true
// also when both ids are equal, before any query runs.
bool TProductRepository::ReachesProduct(int AStartId, int ATargetId)
{
    QList<int> stack{AStartId};
    QSet<int> visited;
    TDbQuery q(*FConnection, QStringLiteral("SELECT id_towar_skladnik FROM towar_skladnik WHERE id_towar = :id"));
    while (!stack.isEmpty()) {
        const int id = stack.takeLast();
        if (id == ATargetId)
            return true;
        // The visited list ends the search on data that already holds a cycle.
        if (visited.contains(id))
            continue;
        visited.insert(id);
        SetParamInt(q, QStringLiteral("id"), id);
        for (q.Open(); !q.Eof(); q.Next())
            stack.append(q.Fields(0).AsInteger());
        // One query serves all steps, so it is closed before the next id is bound.
        q.Close();
    }
    return false;
}

// Puts positions back to 1, 2, 3 in the order of GetComponents, writing only rows that differ.
// Call it inside the transaction that made the gap.
void TProductRepository::RenumberComponents(int AProductId)
{
    const TProductComponents components = GetComponents(AProductId);
    for (int i = 0; i < components.size(); ++i)
        if (components[i].Position != i + 1)
            ExecSql(QStringLiteral("UPDATE towar_skladnik SET kolejnosc = :kolejnosc WHERE id = :id"),
                    {QStringLiteral("kolejnosc"), QStringLiteral("id")}, {i + 1, components[i].Id});
}

void TProductRepository::SaveComponent(TProductComponent& AComponent)
{
    RequireRight(ProductsFunctionCode, TUserPermission::upEdit);
    const TProduct owner = RequireProduct(AComponent.ProductId);
    RequireEditable(owner.CompanyId);
    TProduct item;
    if (!FindProduct(AComponent.ComponentId, item))
        throw EProductError(QStringLiteral("Wybierz składnik z kartoteki."));
    const QString error = ValidateComponent(owner, item, AComponent.Quantity);
    if (!error.isEmpty())
        throw EProductError(error);
    // An item may stand only once in a recipe. If row 7 holds item 40, saving row 7 again passes,
    // while a new row with item 40 is refused.
    const int same = IndexOfComponentProduct(owner.Components, item.Id);
    if (same >= 0 && owner.Components[same].Id != AComponent.Id)
        throw EProductError(Format(QStringLiteral("Składnik %s jest już w składzie - zmień jego ilość."), item.Caption()));
    if (AComponent.Id != 0 && IndexOfProductComponent(owner.Components, AComponent.Id) < 0)
        throw EProductError(ComponentMissing);
    // The search starts at the new component and looks for the owner below it. If A contains B and
    // B contains C, adding A to C visits A, B, C and is refused. Kinds other than goods skip the
    // walk.
    if (IsGoodsKind(item.Kind) && ReachesProduct(item.Id, owner.Id))
        throw EProductError(Format(QStringLiteral("Towar %s zawiera już (także pośrednio) %s - receptura nie może tworzyć cyklu."),
                                   item.Caption(), owner.Caption()));
    // The id is held apart from AComponent, which keeps its 0 if the insert fails.
    int id = AComponent.Id;
    InTransaction([&] {
        auto bind = [&](TDbQuery& Q) {
            SetParamInt(Q, QStringLiteral("id_towar"), owner.Id);
            SetParamInt(Q, QStringLiteral("id_towar_skladnik"), item.Id);
            SetParamInt(Q, QStringLiteral("kolejnosc"), static_cast<int>(owner.Components.size()) + 1);
            SetParamCurrency(Q, QStringLiteral("ilosc"), AComponent.Quantity);
        };
        if (id == 0) {
            id = DbInsertReturningId(*FConnection, QStringLiteral("towar_skladnik"),
                                     DbColumnList(QStringLiteral("id_towar, id_towar_skladnik, kolejnosc, ilosc")), bind);
            return;
        }
        // An edit may change the item and the quantity, but the row keeps its position.
        TDbQuery q(*FConnection,
                   DbVersionedUpdateSql(QStringLiteral("towar_skladnik"), DbColumnList(QStringLiteral("id_towar_skladnik, ilosc"))));
        bind(q);
        DbExecVersionedUpdate(q, QStringLiteral("towar_skladnik"), id, AComponent.Version, [&](const QString&) {
            throw EProductConflictError(Format(
                QStringLiteral("Skład pozycji %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), owner.Caption()));
        });
    });
    const TProductComponents stored = GetComponents(owner.Id);
    const int i = IndexOfProductComponent(stored, id);
    if (i < 0)
        throw EProductError(ComponentMissing);
    // The fresh row also brings the code, prices and stock of the item, which matter when the item
    // was changed.
    AComponent = stored[i];
}

void TProductRepository::DeleteComponent(int AId)
{
    // The owner must be read before the delete, because the row itself holds the link to it.
    const int ownerId = EditableOwnerOf(QStringLiteral("towar_skladnik"), AId, ComponentMissing).Id;
    InTransaction([&] {
        ExecSql(QStringLiteral("DELETE FROM towar_skladnik WHERE id = :id"), {QStringLiteral("id")}, {AId});
        RenumberComponents(ownerId);
    });
}

// Swaps the row with the one ADelta places away; rows between them stay. Moving the first of three
// by 2 gives it 3, the third gets 1 and the middle keeps 2.
void TProductRepository::MoveComponent(int AId, int ADelta)
{
    const int ownerId = EditableOwnerOf(QStringLiteral("towar_skladnik"), AId, ComponentMissing).Id;
    const TProductComponents components = GetComponents(ownerId);
    const int a = IndexOfProductComponent(components, AId);
    const int t = a + ADelta;
    // A missing row has a negative index, and with ADelta 1 the target could still look valid, so
    // a is tested too. A move past either end does nothing.
    if (a < 0 || t < 0 || t >= components.size())
        return;
    InTransaction([&] {
        const QStringList names{QStringLiteral("kolejnosc"), QStringLiteral("id")};
        const QString sql = QStringLiteral("UPDATE towar_skladnik SET kolejnosc = :kolejnosc WHERE id = :id");
        // Positions come from the list indexes, not from the stored values, so two rows with equal
        // kolejnosc are still told apart.
        ExecSql(sql, names, {t + 1, components[a].Id});
        ExecSql(sql, names, {a + 1, components[t].Id});
    });
}

// Finds direct parents only, each once even if several rows match; recipes higher up are not
// followed.
TProducts TProductRepository::GetParents(int AProductId)
{
    return QueryProducts(QStringLiteral("t.id IN (SELECT s.id_towar FROM towar_skladnik s WHERE s.id_towar_skladnik = :id)"),
                         {QStringLiteral("id")}, {AProductId});
}
