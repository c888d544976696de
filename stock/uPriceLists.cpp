// Sales price lists: the entries' rules, the price they give, their storage and the contractor card's choice.

#include "stock/uPriceLists.h"

#include "stock/uProductRepository.h"

#include "db/uDbParams.h"
#include "db/uDbTransaction.h"
#include "db/uDbWrite.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextRules.h"
#include "users/uUsers.h"

#include <algorithm>

namespace {

// Highest net price an entry may fix, inclusive: ValidatePriceListItem accepts 99999999.99 and
// refuses 100000000.00.
const Currency MaxListPrice = Currency::FromString(QStringLiteral("99999999.99"));
// Counted on the name after whitespace is normalised, so surplus spaces typed by the user do not
// use up the limit.
constexpr int MaxListNameLength = 100;
constexpr int MaxListDescriptionLength = 500;

// Ignores letter case but not spaces, so callers trim or normalise both texts first.
bool SameListText(const QString& A, const QString& B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Tells whether two entries price the same thing. As soon as either has a product id, the ids
// decide alone, so ids 7 and 7 match, while 7 and 0 do not even if both carry the same group text.
// Group names are compared just when both ids are 0.
bool SameTarget(const TPriceListItem& A, const TPriceListItem& B)
{
    if (A.ProductId != 0 || B.ProductId != 0)
        return A.ProductId != 0 && A.ProductId == B.ProductId;
    return SameListText(A.Group.trimmed(), B.Group.trimmed());
}

// A fixed-point parameter, or NULL; a statement without the parameter is left alone.
void BindAmountOrNull(TDbQuery& AQuery, const QString& AName, Currency AValue, bool ANull)
{
    if (!AQuery.FindParam(AName))
        return;
    // NULL and zero must stay distinct here: ReadLists takes a non-NULL cena_netto to mean a fixed
    // price, so a price of 0.00 is stored as 0 and a missing one as NULL.
    if (ANull)
        SetParamNull(AQuery, AName, TFieldType::Currency);
    else
        SetParamCurrency(AQuery, AName, AValue);
}

} // namespace

QString TPriceListItem::Caption() const
{
    // Trimming drops the joining space when the code or the name is empty, as on an entry whose
    // catalogue texts have not been read yet.
    if (ProductId != 0)
        return (Code + QLatin1Char(' ') + Name).trimmed();
    return QStringLiteral("grupa: ") + Group;
}

QString TPriceListItem::ValueText() const
{
    if (HasPrice)
        return QStringLiteral("cena ") + FormatPrice(NetPrice);
    return QStringLiteral("rabat ") + FormatQuantity(Discount) + QLatin1Char('%');
}

// Id stays 0, which SavePriceList takes as a list to be inserted. Active has to be set by hand
// because a default list is inactive.
void TPriceList::InitNew(int ACompanyId)
{
    *this = TPriceList();
    CompanyId = ACompanyId;
    Active = true;
}

// Puts the value in the price or in the discount, never in both, and leaves the other at zero. Id
// stays 0, so saving inserts the entry. Code, Name and CatalogPrice are filled only when the list
// is read back.
TPriceListItem MakeProductPriceListItem(int AProductId, bool AHasPrice, Currency AValue)
{
    TPriceListItem item;
    item.ProductId = AProductId;
    item.HasPrice = AHasPrice;
    if (AHasPrice)
        item.NetPrice = AValue;
    else
        item.Discount = AValue;
    return item;
}

// ProductId 0 with HasPrice false is the one shape ValidatePriceListItem accepts for a group.
TPriceListItem MakeGroupPriceListItem(const QString& AGroup, Currency ADiscount)
{
    TPriceListItem item;
    item.Group = AGroup.trimmed();
    item.Discount = ADiscount;
    return item;
}

// Unsaved entries all share id 0, so a search for 0 gives the first of them rather than a
// particular one. SavePriceList therefore tests for 0 before it searches.
int IndexOfPriceListItem(const TPriceListItems& AItems, int AId)
{
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].Id == AId)
            return i;
    return -1;
}

int IndexOfPriceListProduct(const TPriceListItems& AItems, int AProductId)
{
    // Group entries hold product id 0, so without this check a search for 0 would return the first
    // group entry as if it were a product's.
    if (AProductId == 0)
        return -1;
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].ProductId == AProductId)
            return i;
    return -1;
}

int IndexOfPriceListGroup(const TPriceListItems& AItems, const QString& AGroup)
{
    const QString group = AGroup.trimmed();
    // A product without a group must not match an entry whose group text is blank.
    if (group.isEmpty())
        return -1;
    // The ProductId test keeps a product entry that also carries group text from pricing the whole
    // group.
    for (int i = 0; i < AItems.size(); ++i)
        if (AItems[i].ProductId == 0 && SameListText(AItems[i].Group.trimmed(), group))
            return i;
    return -1;
}

int IndexOfPriceList(const TPriceLists& ALists, int AId)
{
    for (int i = 0; i < ALists.size(); ++i)
        if (ALists[i].Id == AId)
            return i;
    return -1;
}

// Returns an empty string when the entry is valid. The messages start in lower case because
// ValidatePriceList puts the entry's caption and a colon before them.
QString ValidatePriceListItem(const TPriceListItem& AItem)
{
    if (AItem.ProductId == 0 && AItem.Group.trimmed().isEmpty())
        return QStringLiteral("wybierz towar albo grupę towarów.");
    // One net price cannot fit all the products of a group, so a group entry carries a discount
    // alone.
    if (AItem.ProductId == 0 && AItem.HasPrice)
        return QStringLiteral("dla grupy towarów podaje się rabat %, a cenę - dla towaru.");
    // Zero is allowed, so an entry may give a product away. Discount is not looked at here, as
    // BindItem stores NULL for it.
    if (AItem.HasPrice && (AItem.NetPrice < Currency() || AItem.NetPrice > MaxListPrice))
        return QStringLiteral("cena nie może być ujemna ani zbyt duża.");
    // Both ends are allowed: 0 leaves the catalogue price unchanged and 100 gives a factor of 0,
    // hence a price of zero.
    if (!AItem.HasPrice && (AItem.Discount < Currency() || AItem.Discount > Currency::FromInt(100)))
        return QStringLiteral("rabat musi być od 0 do 100%.");
    return {};
}

// Stops at the first problem and returns its message, or an empty string when the list may be
// stored. It does not touch the database; the unique name and the existence of the products are
// checked in SavePriceList.
QString ValidatePriceList(const TPriceList& AList)
{
    // SavePriceList stores the name normalised in the same way, so what is measured here is what
    // reaches the table.
    const QString name = NormalizeWhitespace(AList.Name);
    if (name.isEmpty())
        return QStringLiteral("Podaj nazwę cennika (np. Hurt, Detal).");
    if (name.size() > MaxListNameLength)
        return Format(QStringLiteral("Nazwa cennika może mieć najwyżej %d znaków."), MaxListNameLength);
    if (AList.Description.trimmed().size() > MaxListDescriptionLength)
        return Format(QStringLiteral("Opis cennika może mieć najwyżej %d znaków."), MaxListDescriptionLength);
    for (int i = 0; i < AList.Items.size(); ++i) {
        const TPriceListItem& item = AList.Items[i];
        const QString message = ValidatePriceListItem(item);
        if (!message.isEmpty())
            return Format(QStringLiteral("Pozycja %s: %s"), item.Caption(), message);
        // Compares the entry with the earlier ones only, which covers each pair once. Duplicates
        // are refused because PriceFromList uses the first match and would silently ignore the
        // second.
        for (int j = 0; j < i; ++j)
            if (SameTarget(AList.Items[j], item))
                return Format(QStringLiteral("Pozycja %s jest w cenniku dwa razy."), item.Caption());
    }
    return {};
}

Currency PriceListDiscountFactor(Currency ADiscount)
{
    // Exact decimal division: the same four places the double would give, without its binary error.
    const Currency hundred = Currency::FromInt(100);
    // A discount of 15 gives 85 / 100 = 0.8500. A discount of 12.345 gives 87.655 / 100 = 0.87655,
    // which lies halfway and goes to the even neighbour, 0.8766.
    return Currency::Divide(hundred - ADiscount, hundred, TRoundingMode::HalfEven);
}

Currency PriceListItemPrice(const TPriceListItem& AItem)
{
    if (AItem.ProductId == 0)
        return Currency();
    // The discount branch needs CatalogPrice, which ReadLists fills from the catalogue. On an
    // entry fresh from MakeProductPriceListItem it is zero, and so is the result.
    return AItem.HasPrice ? AItem.NetPrice : MultiplyRounded(AItem.CatalogPrice, PriceListDiscountFactor(AItem.Discount), 2);
}

// FromPriceList stays false and Description empty, which tells the caller that no list took part
// in the price.
TProductPrice CatalogPrice(const TProduct& AProduct)
{
    TProductPrice price;
    price.NetPrice = AProduct.NetPrice;
    price.GrossPrice = AProduct.GrossPrice;
    return price;
}

TProductPrice PriceFromList(const TProduct& AProduct, const TPriceList& AList)
{
    // Starting from the catalogue price lets every early return below hand back a complete result.
    TProductPrice price = CatalogPrice(AProduct);
    if (AList.Id == 0 || !AList.Active)
        return price;
    // The product's own entry wins even when the group's entry would be cheaper: with 5% on the
    // product and 20% on its group, the product gets 5%.
    int index = IndexOfPriceListProduct(AList.Items, AProduct.Id);
    if (index < 0)
        index = IndexOfPriceListGroup(AList.Items, AProduct.Group);
    if (index < 0)
        return price;
    const TPriceListItem& entry = AList.Items[index];
    // A list price is a net price, so the gross follows from it at the product's VAT rate even
    // when the product itself is priced from gross.
    if (entry.HasPrice) {
        price.NetPrice = entry.NetPrice;
        price.GrossPrice = GrossFromNet(price.NetPrice, AProduct.VatRate);
    } else {
        const Currency factor = PriceListDiscountFactor(entry.Discount);
        // The discount is taken off the amount the product is priced from and the other amount is
        // derived, so the leading one stays exact. A gross of 123.00 less 10% becomes 110.70 and
        // the net is worked out from that; a net of 19.99 less 15% is 16.9915, rounded to 16.99.
        if (AProduct.FromGross) {
            price.GrossPrice = MultiplyRounded(AProduct.GrossPrice, factor, 2);
            price.NetPrice = NetFromGross(price.GrossPrice, AProduct.VatRate);
        } else {
            price.NetPrice = MultiplyRounded(AProduct.NetPrice, factor, 2);
            price.GrossPrice = GrossFromNet(price.NetPrice, AProduct.VatRate);
        }
    }
    // Set even when the entry leaves the amounts unchanged, for instance with a discount of 0,
    // because the price then still comes from the list.
    price.FromPriceList = true;
    const QString group = entry.ProductId == 0 ? QStringLiteral(" (grupa ") + entry.Group + QLatin1Char(')') : QString();
    price.Description = Format(QStringLiteral("cennik %s: %s%s"), AList.Name, entry.ValueText(), group);
    return price;
}

// Borrows the product repository and its connection, so that repository must outlive this one.
// Sharing the connection is what lets FProducts->InTransaction cover the statements run here
// directly on FConnection.
TPriceListRepository::TPriceListRepository(TProductRepository* AProducts)
{
    if (!AProducts)
        throw EArgumentNilException(QStringLiteral("Repozytorium cenników wymaga repozytorium kartoteki towarów."));
    FProducts = AProducts;
    FConnection = &AProducts->Connection();
    FIsSqlServer = AProducts->IsSqlServer();
}

// Reads lists in three passes: headers, entries, contractors. The same condition is pasted into
// each query, so it must be fixed SQL that refers to cennik by the alias c, with its values passed
// as named parameters paired by position.
TPriceLists TPriceListRepository::ReadLists(const QString& ACondition, const QStringList& ANames, const QList<int>& AValues)
{
    TPriceLists lists;
    const QString where = QStringLiteral(" WHERE ") + ACondition;
    TDbQuery q(*FConnection,
               QStringLiteral("SELECT c.id, c.id_firma, c.nazwa, c.opis, c.aktywny, c.utworzyl, c.data_utworzenia, c.zmienil, "
                              "c.data_modyfikacji, c.wersja FROM cennik c")
                   + where);
    BindQueryInts(q, ANames, AValues);
    for (q.Open(); !q.Eof(); q.Next()) {
        TPriceList list;
        list.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
        list.CompanyId = q.FieldByName(QStringLiteral("id_firma")).AsInteger();
        list.Name = q.FieldByName(QStringLiteral("nazwa")).AsString();
        list.Description = q.FieldByName(QStringLiteral("opis")).AsString();
        list.Active = q.FieldByName(QStringLiteral("aktywny")).AsInteger() == 1;
        list.CreatedBy = q.FieldByName(QStringLiteral("utworzyl")).AsString();
        list.CreatedAt = StockFieldAsDateTime(q, QStringLiteral("data_utworzenia"));
        list.ModifiedBy = q.FieldByName(QStringLiteral("zmienil")).AsString();
        list.ModifiedAt = StockFieldAsDateTime(q, QStringLiteral("data_modyfikacji"));
        list.Version = q.FieldByName(QStringLiteral("wersja")).AsInteger();
        lists.append(list);
    }
    // Without headers there is nothing to attach entries or contractors to, so the other two
    // queries are skipped.
    if (lists.isEmpty())
        return lists;

    // The left join keeps group entries, which have no row in towar; an inner join would lose
    // them.
    q.SetSQL(QStringLiteral("SELECT p.id, p.id_cennik, p.id_towar, p.grupa, p.cena_netto, p.rabat, t.kod, t.nazwa, t.jednostka, "
                            "t.cena_netto AS cena_kartoteki FROM cennik_pozycja p JOIN cennik c ON c.id = p.id_cennik "
                            "LEFT JOIN towar t ON t.id = p.id_towar")
             + where + QStringLiteral(" ORDER BY p.id"));
    // The statement text was replaced, so the same parameters have to be bound again before
    // opening.
    BindQueryInts(q, ANames, AValues);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int index = IndexOfPriceList(lists, q.FieldByName(QStringLiteral("id_cennik")).AsInteger());
        // A row whose list is missing from the first result is skipped, since an index of -1 must
        // not be used below.
        if (index < 0)
            continue;
        TPriceListItem item;
        item.Id = q.FieldByName(QStringLiteral("id")).AsInteger();
        item.PriceListId = lists[index].Id;
        // A NULL product id becomes 0, the mark of a group entry throughout this code.
        item.ProductId = q.FieldByName(QStringLiteral("id_towar")).IsNull() ? 0 : q.FieldByName(QStringLiteral("id_towar")).AsInteger();
        item.Group = q.FieldByName(QStringLiteral("grupa")).AsString();
        // The entry's type is not stored separately: a price that is present makes it a price
        // entry, otherwise it is a discount entry.
        item.HasPrice = !q.FieldByName(QStringLiteral("cena_netto")).IsNull();
        item.NetPrice = StockFieldAsCurrency(q, QStringLiteral("cena_netto"));
        item.Discount = StockFieldAsCurrency(q, QStringLiteral("rabat"));
        item.Code = q.FieldByName(QStringLiteral("kod")).AsString();
        item.Name = q.FieldByName(QStringLiteral("nazwa")).AsString();
        item.UnitName = q.FieldByName(QStringLiteral("jednostka")).AsString();
        item.CatalogPrice = StockFieldAsCurrency(q, QStringLiteral("cena_kartoteki"));
        lists[index].Items.append(item);
    }

    q.SetSQL(QStringLiteral("SELECT k.id_cennik, k.id_kontrahent FROM cennik_kontrahent k JOIN cennik c ON c.id = k.id_cennik")
             + where + QStringLiteral(" ORDER BY k.id"));
    BindQueryInts(q, ANames, AValues);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int index = IndexOfPriceList(lists, q.FieldByName(QStringLiteral("id_cennik")).AsInteger());
        if (index >= 0)
            lists[index].ContractorIds.append(q.FieldByName(QStringLiteral("id_kontrahent")).AsInteger());
    }

    // Sorted here so that the order follows the user's locale and ignores case instead of
    // depending on the database. Lists with equal names keep the order in which they were read.
    std::stable_sort(lists.begin(), lists.end(), [](const TPriceList& A, const TPriceList& B) {
        return QString::localeAwareCompare(A.Name.toLower(), B.Name.toLower()) < 0;
    });
    return lists;
}

// Inactive lists are read in full, with entries and contractors, and dropped afterwards.
TPriceLists TPriceListRepository::GetPriceLists(int ACompanyId, bool AIncludeInactive)
{
    TPriceLists lists = ReadLists(QStringLiteral("c.id_firma = :id_firma"), {QStringLiteral("id_firma")}, {ACompanyId});
    if (!AIncludeInactive)
        lists.removeIf([](const TPriceList& AList) { return !AList.Active; });
    return lists;
}

bool TPriceListRepository::FindPriceList(int AId, TPriceList& AList)
{
    // Cleared first, so a failed search leaves an empty list and not the caller's earlier data.
    AList = TPriceList();
    const TPriceLists lists = ReadLists(QStringLiteral("c.id = :id"), {QStringLiteral("id")}, {AId});
    if (lists.isEmpty())
        return false;
    AList = lists.first();
    return true;
}

// False, with AList empty, when the contractor is 0, has no list or the list is gone. An inactive
// list is still returned; callers that want prices rely on PriceFromList to ignore it.
bool TPriceListRepository::PriceListOf(int ACompanyId, int AContractorId, TPriceList& AList)
{
    AList = TPriceList();
    if (AContractorId == 0)
        return false;
    const int id = FProducts->QueryInt(
                            QStringLiteral("SELECT id_cennik FROM cennik_kontrahent WHERE id_firma = :id_firma AND id_kontrahent = :id_kontrahent"),
                            {QStringLiteral("id_firma"), QStringLiteral("id_kontrahent")}, {ACompanyId, AContractorId});
    return id != 0 && FindPriceList(id, AList);
}

// Falls back to the catalogue price for an unknown contractor or one without a list. An inactive
// list ends in the same price by way of PriceFromList.
TProductPrice TPriceListRepository::PriceFor(int ACompanyId, int AContractorId, const TProduct& AProduct)
{
    TPriceList list;
    if (AContractorId != 0 && PriceListOf(ACompanyId, AContractorId, list))
        return PriceFromList(AProduct, list);
    return CatalogPrice(AProduct);
}

// Stores one target and one amount whatever else the entry holds: a product entry loses its group
// text, and of price and discount the unused one becomes NULL. ReadLists depends on this to tell
// the types apart.
void TPriceListRepository::BindItem(TDbQuery& AQuery, const TPriceListItem& AItem)
{
    SetParamIntOrNull(AQuery, QStringLiteral("id_towar"), AItem.ProductId);
    SetParamText(AQuery, QStringLiteral("grupa"), AItem.ProductId == 0 ? AItem.Group.trimmed() : QString());
    BindAmountOrNull(AQuery, QStringLiteral("cena_netto"), AItem.NetPrice, !AItem.HasPrice);
    BindAmountOrNull(AQuery, QStringLiteral("rabat"), AItem.Discount, AItem.HasPrice);
}

// The new id is not passed back to the entry; SavePriceList picks it up when it reads the list
// again.
void TPriceListRepository::InsertItem(int APriceListId, const TPriceListItem& AItem)
{
    DbInsertReturningId(*FConnection, QStringLiteral("cennik_pozycja"),
                        DbColumnList(QStringLiteral("id_cennik, id_towar, grupa, cena_netto, rabat")), [&](TDbQuery& q) {
                            SetParamInt(q, QStringLiteral("id_cennik"), APriceListId);
                            BindItem(q, AItem);
                        });
}

// Works on a copy and assigns AList in the last line. The order is rights, rules, products, name
// and version, all outside the transaction, then the writes inside it, then the reading back.
void TPriceListRepository::SavePriceList(TPriceList& AList, const QString& AUser)
{
    TPriceList list = AList;
    list.Name = NormalizeWhitespace(list.Name);
    list.Description = list.Description.trimmed();
    FProducts->RequireRight(StockFunctionCode, list.Id == 0 ? TUserPermission::upAdd : TUserPermission::upEdit);
    FProducts->RequireEditable(list.CompanyId);
    const QString message = ValidatePriceList(list);
    if (!message.isEmpty())
        throw EProductError(message);
    // Each product must exist and belong to the list's company, as the entry's own data cannot
    // show either. Group entries have no product to look up.
    for (const TPriceListItem& item : list.Items) {
        if (item.ProductId == 0)
            continue;
        TProduct product;
        if (!FProducts->FindProduct(item.ProductId, product) || product.CompanyId != list.CompanyId)
            throw EProductError(QStringLiteral("Pozycja cennika: nie znaleziono towaru w kartotece firmy."));
    }
    {
        // Names are compared in the program because both sides need the same normalisation and
        // case rule: "Hurt" and " hurt " count as one name. The list's own row is left out, so
        // saving it under an unchanged name passes.
        TDbQuery q(*FConnection, QStringLiteral("SELECT nazwa FROM cennik WHERE id_firma = :id_firma AND id <> :id"));
        SetParamInt(q, QStringLiteral("id_firma"), list.CompanyId);
        SetParamInt(q, QStringLiteral("id"), list.Id);
        for (q.Open(); !q.Eof(); q.Next())
            if (SameListText(NormalizeWhitespace(q.Fields(0).AsString()), list.Name))
                throw EProductError(Format(QStringLiteral("Cennik „%s” już jest w firmie - wybierz inną nazwę."), list.Name));
    }
    // Stays empty for a new list, so the look-up in stored.Items below finds nothing and every
    // entry is inserted.
    TPriceList stored;
    if (list.Id != 0) {
        if (!FindPriceList(list.Id, stored))
            throw EProductError(QStringLiteral("Nie znaleziono cennika - mógł zostać usunięty."));
        if (stored.CompanyId != list.CompanyId)
            throw EProductError(QStringLiteral("Cennik należy do innej firmy."));
        // An early check that can name the other user. The versioned update repeats it within the
        // transaction, which catches a change made after this point.
        if (stored.Version != list.Version)
            throw EProductConflictError(Format(
                QStringLiteral("Cennik %s zmienił w międzyczasie inny użytkownik (%s) - zamknij okno i otwórz je ponownie."),
                stored.Name, stored.ModifiedBy));
    }
    const TDbAudit audit{AUser, FProducts->Now()};

    // Header, entries and contractors change together, so a failure part way must undo them all.
    FProducts->InTransaction([&] {
        const auto bindHeader = [&](TDbQuery& q) {
            SetParamText(q, QStringLiteral("nazwa"), list.Name);
            SetParamText(q, QStringLiteral("opis"), list.Description);
            SetParamInt(q, QStringLiteral("aktywny"), StockBoolToInt(list.Active));
        };
        if (list.Id == 0) {
            // The copy takes the new id at once because the entries and contractors written below
            // refer to it.
            list.Id = DbInsertReturningId(
                *FConnection, QStringLiteral("cennik"),
                DbColumnList(QStringLiteral("id_firma, nazwa, opis, aktywny, utworzyl, data_utworzenia, zmienil, data_modyfikacji, wersja")),
                [&](TDbQuery& q) {
                    SetParamInt(q, QStringLiteral("id_firma"), list.CompanyId);
                    bindHeader(q);
                    BindDbAudit(q, audit, true);
                    SetParamInt(q, QStringLiteral("wersja"), 0);
                });
        } else {
            TDbQuery q(*FConnection, DbVersionedUpdateSql(QStringLiteral("cennik"),
                                                          DbColumnList(QStringLiteral("nazwa, opis, aktywny, zmienil, data_modyfikacji"))));
            bindHeader(q);
            BindDbAudit(q, audit);
            DbExecVersionedUpdate(q, QStringLiteral("cennik"), list.Id, list.Version, [&](const QString&) {
                throw EProductConflictError(Format(
                    QStringLiteral("Cennik %s zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."), stored.Name));
            });
            // Entries stored earlier but absent from the new list were removed by the user. With
            // stored ids 1, 2, 3 and new ids 1, 3, row 2 is deleted.
            for (const TPriceListItem& old : stored.Items)
                if (IndexOfPriceListItem(list.Items, old.Id) < 0)
                    FProducts->ExecSql(QStringLiteral("DELETE FROM cennik_pozycja WHERE id = :id"), {QStringLiteral("id")}, {old.Id});
        }
        for (const TPriceListItem& item : list.Items) {
            // An id that this list does not have in the database, such as one carried over from a
            // copied list, is inserted as new, so another list's row is not overwritten.
            if (item.Id == 0 || IndexOfPriceListItem(stored.Items, item.Id) < 0) {
                InsertItem(list.Id, item);
                continue;
            }
            TDbQuery q(*FConnection, QStringLiteral("UPDATE cennik_pozycja SET id_towar = :id_towar, grupa = :grupa, cena_netto = :cena_netto, "
                                                    "rabat = :rabat WHERE id = :id AND id_cennik = :id_cennik"));
            BindItem(q, item);
            SetParamInt(q, QStringLiteral("id"), item.Id);
            SetParamInt(q, QStringLiteral("id_cennik"), list.Id);
            q.ExecSQL();
        }
        // Contractors are replaced as a whole: all the list's rows go first and those still chosen
        // are written again below.
        FProducts->ExecSql(QStringLiteral("DELETE FROM cennik_kontrahent WHERE id_cennik = :id_cennik"), {QStringLiteral("id_cennik")}, {list.Id});
        for (const int contractor : list.ContractorIds) {
            if (contractor == 0)
                continue;
            const QStringList names{QStringLiteral("id_firma"), QStringLiteral("id_kontrahent"), QStringLiteral("id_cennik")};
            const QList<int> values{list.CompanyId, contractor, list.Id};
            // A contractor has at most one list per company, so a row pointing to another list is
            // removed before the insert. The same step keeps a contractor entered twice from
            // getting two rows. The first two names and values must stay the company and the
            // contractor.
            FProducts->ExecSql(QStringLiteral("DELETE FROM cennik_kontrahent WHERE id_firma = :id_firma AND id_kontrahent = :id_kontrahent"),
                    names.mid(0, 2), values.mid(0, 2));
            FProducts->ExecSql(DbInsertSql(*FConnection, QStringLiteral("cennik_kontrahent"), names, false), names, values);
        }
    });

    // Reading back brings the new entry ids, the current version and the catalogue texts, which
    // the next save or display needs.
    TPriceList reloaded;
    if (!FindPriceList(list.Id, reloaded))
        throw EProductError(QStringLiteral("Nie znaleziono zapisanego cennika."));
    AList = reloaded;
}

// Moves one contractor between lists without loading and saving either list as a whole.
void TPriceListRepository::AssignContractor(int ACompanyId, int AContractorId, int APriceListId)
{
    if (AContractorId == 0)
        throw EProductError(QStringLiteral("Zapisz kontrahenta przed przypisaniem cennika."));
    TPriceList current;
    const int currentId = PriceListOf(ACompanyId, AContractorId, current) ? current.Id : 0;
    // An unchanged choice returns before the rights check, so a user without the right to edit
    // stock can still save the contractor card.
    if (currentId == APriceListId)
        return;
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upEdit);
    FProducts->RequireEditable(ACompanyId);
    if (APriceListId != 0) {
        TPriceList target;
        if (!FindPriceList(APriceListId, target) || target.CompanyId != ACompanyId)
            throw EProductError(QStringLiteral("Nie znaleziono cennika - mógł zostać usunięty."));
    }
    FProducts->InTransaction([&] {
        const QStringList names{QStringLiteral("id_firma"), QStringLiteral("id_kontrahent"), QStringLiteral("id_cennik")};
        const QList<int> values{ACompanyId, AContractorId, APriceListId};
        FProducts->ExecSql(QStringLiteral("DELETE FROM cennik_kontrahent WHERE id_firma = :id_firma AND id_kontrahent = :id_kontrahent"),
                names.mid(0, 2), values.mid(0, 2));
        if (APriceListId != 0)
            FProducts->ExecSql(DbInsertSql(*FConnection, QStringLiteral("cennik_kontrahent"), names, false), names, values);
        // Both lists' contractors have changed, so both versions rise. A window still holding the
        // old version is then refused by SavePriceList, which would otherwise write back its
        // outdated contractors. Moving from list 3 to 5 raises both; id 0 stands for no list.
        FProducts->ExecSql(QStringLiteral("UPDATE cennik SET wersja = wersja + 1 WHERE id IN (:stary, :nowy)"),
                {QStringLiteral("stary"), QStringLiteral("nowy")}, {currentId, APriceListId});
    });
}

void TPriceListRepository::DeletePriceList(int AId)
{
    // Loaded first because the company is needed to check that it may be edited.
    TPriceList list;
    if (!FindPriceList(AId, list))
        throw EProductError(QStringLiteral("Nie znaleziono cennika - mógł zostać usunięty."));
    FProducts->RequireRight(StockFunctionCode, TUserPermission::upDelete);
    FProducts->RequireEditable(list.CompanyId);
    FProducts->InTransaction([&] {
        // Rows that refer to the list go before the list itself. Assigned contractors do not block
        // the deletion; PriceFor then gives them catalogue prices.
        for (const QString& table : {QStringLiteral("cennik_kontrahent"), QStringLiteral("cennik_pozycja")})
            FProducts->ExecSql(QStringLiteral("DELETE FROM %1 WHERE id_cennik = :id").arg(table), {QStringLiteral("id")}, {AId});
        FProducts->ExecSql(QStringLiteral("DELETE FROM cennik WHERE id = :id"), {QStringLiteral("id")}, {AId});
    });
}

// Owns its price-list repository but only borrows AProducts, which must stay alive as long as this
// object. A null AProducts makes the inner constructor throw.
TContractorPriceLists::TContractorPriceLists(TProductRepository* AProducts, int ACompanyId)
    : FPriceLists(std::make_unique<TPriceListRepository>(AProducts)), FCompanyId(ACompanyId)
{
}

int TContractorPriceLists::PriceListOf(int AContractorId)
{
    // A contractor not saved yet has no id and therefore no list, so the database is not asked.
    if (AContractorId < 1)
        return 0;
    TPriceList list;
    return FPriceLists->PriceListOf(FCompanyId, AContractorId, list) ? list.Id : 0;
}

// Fills two parallel lists: the name at a position belongs to the id at the same position.
void TContractorPriceLists::Choices(int AContractorId, QList<int>& AIds, QStringList& ANames)
{
    AIds.clear();
    ANames.clear();
    const int current = PriceListOf(AContractorId);
    for (const TPriceList& list : FPriceLists->GetPriceLists(FCompanyId, true)) {
        // An inactive list is offered just when the contractor already has it. Otherwise the card
        // could not show the current choice, and a new assignment to an inactive list is not
        // suggested.
        if (!list.Active && list.Id != current)
            continue;
        AIds.append(list.Id);
        ANames.append(list.Active ? list.Name : list.Name + QStringLiteral(" (nieaktywny)"));
    }
}

bool TContractorPriceLists::CanEdit()
{
    return SessionHasRight(StockFunctionCode, TUserPermission::upEdit);
}

// AssignContractor checks rights again, so a wrong answer from CanEdit in the window does not let
// a change through.
void TContractorPriceLists::Assign(int AContractorId, int APriceListId)
{
    FPriceLists->AssignContractor(FCompanyId, AContractorId, APriceListId);
}
