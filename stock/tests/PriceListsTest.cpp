// Sales price lists: the price an entry gives an item, the rules of lists and entries, their storage with
// the contractors assigned to them, and the contractor card's choice.

#include "stock/uPriceLists.h"

#include "stock/testing/StockStoreFixture.h"
#include "stock/tests/StockTestSupport.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace {

using stocktest::C;
using stocktest::S;

// Tests sales price lists from the calculation up to the contractor card. PricedItem and ListWith
// build items and lists in memory for the pricing, discount factor and validation rules, which
// need no database. The repository tests then save lists through TPriceListRepository and check
// normalised names, version numbers, refusals and the assignment of contractors.
// TContractorPriceLists is tried last, on the same store, with full and with restricted rights.
TProduct PricedItem(const char* ANet, const char* AGross, bool AFromGross, const char* AGroup = "Napoje")
{
    TProduct p;
    p.Id = 7;
    p.Code = QStringLiteral("TOW-0007");
    p.Name = QStringLiteral("Sok");
    p.VatRate = QStringLiteral("23");
    p.NetPrice = C(ANet);
    p.GrossPrice = C(AGross);
    p.FromGross = AFromGross;
    p.Group = S(AGroup);
    return p;
}

TPriceList ListWith(const TPriceListItems& AItems, bool AActive = true)
{
    TPriceList list;
    list.InitNew(1);
    // A non-zero id makes the list count as saved; the unsaved case below sets it back to 0, and
    // the list then gives no price.
    list.Id = 3;
    list.Name = QStringLiteral("Hurt");
    list.Active = AActive;
    list.Items = AItems;
    return list;
}

} // namespace

TEST(PriceLists, AnEntryPricesTheItemToTheGrosz)
{
    // A null Description means that the text is not checked, whereas an empty one is expected to
    // be empty.
    struct TCase {
        const char* What;
        TProduct Product;
        TPriceList List;
        const char* Net;
        const char* Gross;
        bool FromList;
        const char* Description;
    };
    // The two items differ only in which price leads: the discount is taken from the leading
    // price, and the other is worked out from the result by VAT.
    const TProduct byNet = PricedItem("100.00", "123.00", false);
    const TProduct byGross = PricedItem("100.00", "123.00", true);
    // The blanks and the small letter are deliberate: the entry must still match the item's group
    // Napoje.
    const TPriceListItem group125 = MakeGroupPriceListItem(QStringLiteral(" napoje "), C("12.5"));
    // An entry's price keeps its four places, while a discounted net price is rounded to two, half
    // a grosz upwards: 10.005 becomes 10.01 even at 0%. An item without a group is not matched by
    // an entry whose group is blank.
    const TCase cases[] = {
        // 100.00 × 0.875 = 87.50; 87.50 × 1.23 = 107.625 → 107.63.
        {"group discount", byNet, ListWith({group125}), "87.50", "107.63", true, "cennik Hurt: rabat 12,5% (grupa napoje)"},
        // 123.00 × 0.90 = 110.70; 110.70 / 1.23 = 90.00.
        {"from gross", byGross, ListWith({MakeProductPriceListItem(7, false, C("10"))}), "90.00", "110.70", true,
         "cennik Hurt: rabat 10%"},
        // The stored price as is; 10.50 × 1.23 = 12.915 → 12.92.
        {"entry price", byNet, ListWith({MakeProductPriceListItem(7, true, C("10.5"))}), "10.5000", "12.92", true, nullptr},
        {"whole discount", byNet, ListWith({MakeProductPriceListItem(7, false, C("100"))}), "0.00", "0.00", true, nullptr},
        {"no discount", PricedItem("10.005", "12.31", false), ListWith({MakeProductPriceListItem(7, false, C("0"))}), "10.01", "12.31",
         true, nullptr},
        // The item's own entry (5 %: 95.00, 116.85) wins over its group's, whichever comes first.
        {"item beats group", byNet, ListWith({group125, MakeProductPriceListItem(7, false, C("5"))}), "95.00", "116.85", true,
         "cennik Hurt: rabat 5%"},
        {"inactive list", byNet, ListWith({group125}, false), "100.00", "123.00", false, ""},
        {"unsaved list", byNet, [&] { TPriceList l = ListWith({group125}); l.Id = 0; return l; }(), "100.00", "123.00", false, ""},
        {"no group", PricedItem("100.00", "123.00", false, ""), ListWith({MakeGroupPriceListItem(QStringLiteral(" "), C("5")), group125}),
         "100.00", "123.00", false, ""},
        {"other group", PricedItem("100.00", "123.00", false, "Słodycze"), ListWith({group125}), "100.00", "123.00", false, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // When no entry applies, the item's own prices come back with FromPriceList false, so
        // callers get a usable price either way.
        const TProductPrice price = PriceFromList(c.Product, c.List);
        EXPECT_EQ(price.NetPrice, C(c.Net));
        EXPECT_EQ(price.GrossPrice, C(c.Gross));
        EXPECT_EQ(price.FromPriceList, c.FromList);
        if (c.Description) {
            EXPECT_EQ(price.Description, S(c.Description));
        }
    }
}

TEST(PriceLists, TheDiscountFactorHasFourPlacesHalvesToEven)
{
    // The factor is 1 less the discount over 100. For 0.015 that is 0.99985, which goes to the
    // even 0.9998, and for 0.035 it is 0.99965, giving 0.9996; rounding halves up would give
    // 0.9999 and 0.9997. The trailing zero in 0.0050 changes nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"12.5", "0.875"}, {"33.3333", "0.6667"}, {"0.015", "0.9998"}, {"0.005", "1"}, {"0.0050", "1"}, {"100", "0"}, {"0", "1"},
        {"0.025", "0.9998"}, {"0.035", "0.9996"},
    };
    for (const auto& [discount, factor] : cases)
        EXPECT_EQ(PriceListDiscountFactor(C(discount)), C(factor)) << discount;
}

TEST(PriceLists, ValidationGivesTheFirstFailingRule)
{
    // Starts from a list that is otherwise in order, so each case breaks just the rule it names.
    const auto named = [](const TPriceListItems& AItems, const QString& AName = QStringLiteral("Hurt")) {
        TPriceList l = ListWith(AItems);
        l.Name = AName;
        return l;
    };
    // The factory makes group entries with a discount only, so the price flag is set by hand to
    // reach the rule against group prices.
    TPriceListItem groupPrice = MakeGroupPriceListItem(QStringLiteral("Napoje"), {});
    groupPrice.HasPrice = true;
    // This price is still accepted, while the one in tooDear, 0.0001 higher, is refused.
    TPriceListItem item = MakeProductPriceListItem(7, true, C("99999999.99"));
    // Messages name an entry by its code and name; the entries below without them give the bare
    // "Pozycja :" texts.
    item.Code = QStringLiteral("TOW-0007");
    item.Name = QStringLiteral("Sok");
    TPriceListItem tooDear = item;
    tooDear.NetPrice = C("99999999.9901");
    TPriceListItem negative = item;
    negative.NetPrice = C("-0.01");
    // An empty message stands for a valid list. Group names that differ only in case count as the
    // same entry, and so do two entries for one item even when one has a price and the other a
    // discount.
    const struct {
        TPriceList List;
        const char* Message;
    } cases[] = {
        {named({item}), ""},
        {named({}, QStringLiteral("  \t ")), "Podaj nazwę cennika (np. Hurt, Detal)."},
        {named({}, QString(101, QLatin1Char('x'))), "Nazwa cennika może mieć najwyżej 100 znaków."},
        {[&] { TPriceList l = named({}); l.Description = QString(501, QLatin1Char('o')); return l; }(),
         "Opis cennika może mieć najwyżej 500 znaków."},
        {named({MakeGroupPriceListItem(QStringLiteral("  "), C("5"))}), "Pozycja grupa: : wybierz towar albo grupę towarów."},
        {named({groupPrice}), "Pozycja grupa: Napoje: dla grupy towarów podaje się rabat %, a cenę - dla towaru."},
        {named({tooDear}), "Pozycja TOW-0007 Sok: cena nie może być ujemna ani zbyt duża."},
        {named({negative}), "Pozycja TOW-0007 Sok: cena nie może być ujemna ani zbyt duża."},
        {named({MakeProductPriceListItem(7, false, C("100.0001"))}), "Pozycja : rabat musi być od 0 do 100%."},
        {named({MakeGroupPriceListItem(QStringLiteral("Napoje"), C("5")), MakeGroupPriceListItem(QStringLiteral("NAPOJE"), C("6"))}),
         "Pozycja grupa: NAPOJE jest w cenniku dwa razy."},
        {named({item, MakeProductPriceListItem(7, false, C("3"))}), "Pozycja  jest w cenniku dwa razy."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidatePriceList(c.List), S(c.Message)) << c.Message;
}

namespace {

class PriceListRepositoryTest : public TStockStoreTest {
protected:
    TPriceList NewList(const QString& AName, const TPriceListItems& AItems = {})
    {
        TPriceList list;
        list.InitNew(Company);
        list.Name = AName;
        list.Items = AItems;
        // The save writes the id, the tidied name and the version back into the list, so the
        // returned object can be changed and saved again.
        Lists.SavePriceList(list, QStringLiteral("jan"));
        return list;
    }
    // Reads the version from the table, because assigning a contractor raises it without touching
    // the list objects a test holds.
    int Version(int AListId) { return Scalar(QStringLiteral("SELECT wersja FROM cennik WHERE id = %1").arg(AListId)).toInt(); }

    TPriceListRepository Lists{&Repo};
};

} // namespace

TEST_F(PriceListRepositoryTest, ASavedListIsReadBackWithItsEntriesAndContractors)
{
    TPriceList list = NewList(QStringLiteral("  Hurt   dla  sklepów "),
                              {MakeProductPriceListItem(Water.Id, true, C("10.5")), MakeGroupPriceListItem(QStringLiteral(" Napoje "), C("12.5"))});
    // The ends are trimmed and each inner run of blanks shrinks to one.
    EXPECT_EQ(list.Name, QStringLiteral("Hurt dla sklepów"));
    ASSERT_EQ(list.Items.size(), 2);
    EXPECT_TRUE(list.Items[0].HasPrice);
    EXPECT_EQ(list.Items[0].NetPrice, C("10.5"));
    // The entry was made from the item's id alone; the code was filled in by the save.
    EXPECT_EQ(list.Items[0].Code, Water.Code);
    EXPECT_FALSE(list.Items[1].HasPrice);
    EXPECT_EQ(list.Items[1].Group, QStringLiteral("Napoje"));
    EXPECT_EQ(list.Items[1].Discount, C("12.5"));
    EXPECT_EQ(list.Version, 0);
    EXPECT_EQ(list.CreatedBy, QStringLiteral("jan"));

    // An entry dropped, one changed, one added, a contractor assigned: one save, the version raised.
    list.Items.removeAt(0);
    // After the removal, index 0 is the group entry, no longer the one for Water.
    list.Items[0].Discount = C("7");
    list.Items.append(MakeProductPriceListItem(Glass.Id, false, C("3")));
    list.ContractorIds = {41};
    // Kept to show that a changed entry is updated under its own id, not deleted and inserted
    // anew.
    const int groupEntry = list.Items[0].Id;
    Lists.SavePriceList(list, QStringLiteral("ewa"));
    ASSERT_EQ(list.Items.size(), 2);
    EXPECT_EQ(list.Items[0].Id, groupEntry);
    EXPECT_EQ(list.Items[0].Discount, C("7"));
    EXPECT_EQ(list.Items[1].ProductId, Glass.Id);
    EXPECT_EQ(list.ContractorIds, QList<int>{41});
    EXPECT_EQ(list.Version, 1);
    // Two entries less the dropped one plus the added one; a third row would mean that the dropped
    // entry had stayed in the table.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM cennik_pozycja")), QStringLiteral("2"));

    // Water's own entry is gone, so the group entry applies: 7% off gives the factor 0.93, and the
    // group matches despite the small letter.
    TProduct juice = Water;
    juice.Group = QStringLiteral("napoje");
    const TProductPrice price = Lists.PriceFor(Company, 41, juice);
    EXPECT_TRUE(price.FromPriceList);
    EXPECT_EQ(price.NetPrice, MultiplyRounded(Water.NetPrice, C("0.93"), 2));
    // Neither contractor 0 nor one without a list gets a list price, even though the list has a
    // matching entry.
    EXPECT_FALSE(Lists.PriceFor(Company, 0, juice).FromPriceList);
    EXPECT_FALSE(Lists.PriceFor(Company, 42, juice).FromPriceList);
}

TEST_F(PriceListRepositoryTest, SavesAreRefusedWithTheirMessagesAndLeaveTheListAsItWas)
{
    TPriceList hurt = NewList(QStringLiteral("Hurt"));
    TPriceList twin;
    twin.InitNew(Company);
    twin.Name = QStringLiteral(" hURT ");
    // The name is compared trimmed and without regard to case, yet the message quotes it as typed,
    // only trimmed.
    EXPECT_EQ(MessageOf<EProductError>([&] { Lists.SavePriceList(twin, QStringLiteral("jan")); }),
              QStringLiteral("Cennik „hURT” już jest w firmie - wybierz inną nazwę."));
    // A refused save leaves the id at 0, so the same object can be saved as new for the other
    // company below.
    EXPECT_EQ(twin.Id, 0);
    twin.CompanyId = OtherCompany;
    Lists.SavePriceList(twin, QStringLiteral("jan"));  // another company may use the name

    // The check for a taken name must leave out the list being saved, or changing the case of its
    // own name would be refused.
    TPriceList renamed = hurt;
    renamed.Name = QStringLiteral("HURT");  // its own name in another case
    Lists.SavePriceList(renamed, QStringLiteral("jan"));
    EXPECT_EQ(renamed.Name, QStringLiteral("HURT"));

    // This copy still carries the version from before the rename, and the mismatch is what makes
    // the save fail.
    TPriceList stale = hurt;  // read before the rename
    stale.Description = QStringLiteral("x");
    EXPECT_EQ(MessageOf<EProductConflictError>([&] { Lists.SavePriceList(stale, QStringLiteral("ewa")); }),
              QStringLiteral("Cennik HURT zmienił w międzyczasie inny użytkownik (jan) - zamknij okno i otwórz je ponownie."));
    // The user's edit stays in the object after the conflict; the refused save does not overwrite
    // it with stored data.
    EXPECT_EQ(stale.Description, QStringLiteral("x"));

    TPriceList foreignItem = renamed;
    // The item exists, but in the other company, and is treated as not found.
    foreignItem.Items = {MakeProductPriceListItem(AddProduct(TProductKind::pkGoods, QStringLiteral("B-1"), QStringLiteral("Obcy"), OtherCompany).Id, true, C("1"))};
    EXPECT_EQ(MessageOf<EProductError>([&] { Lists.SavePriceList(foreignItem, QStringLiteral("jan")); }),
              QStringLiteral("Pozycja cennika: nie znaleziono towaru w kartotece firmy."));

    TPriceList twice = renamed;
    twice.Items = {MakeGroupPriceListItem(QStringLiteral("Napoje"), C("1")), MakeGroupPriceListItem(QStringLiteral("napoje"), C("2"))};
    EXPECT_EQ(MessageOf<EProductError>([&] { Lists.SavePriceList(twice, QStringLiteral("jan")); }),
              QStringLiteral("Pozycja grupa: napoje jest w cenniku dwa razy."));
    // Neither refused save left an entry behind.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM cennik_pozycja")), QStringLiteral("0"));
}

TEST_F(PriceListRepositoryTest, AssigningMovesTheContractorAndRaisesBothVersions)
{
    const TPriceList hurt = NewList(QStringLiteral("Hurt"));
    const TPriceList detal = NewList(QStringLiteral("Detal"));
    // Contractor id 0 means a card not saved yet, which has nothing a list could be assigned to.
    EXPECT_EQ(MessageOf<EProductError>([&] { Lists.AssignContractor(Company, 0, hurt.Id); }),
              QStringLiteral("Zapisz kontrahenta przed przypisaniem cennika."));

    // An assignment counts as a change of the list, so its version goes from 0 to 1 and a copy
    // read earlier becomes stale.
    Lists.AssignContractor(Company, 41, hurt.Id);
    EXPECT_EQ(Version(hurt.Id), 1);
    Lists.AssignContractor(Company, 41, hurt.Id);  // already its list: nothing written
    EXPECT_EQ(Version(hurt.Id), 1);
    // A contractor has at most one list, so the new assignment takes it off Hurt (version 2) and
    // adds it to Detal (version 1).
    Lists.AssignContractor(Company, 41, detal.Id);
    EXPECT_EQ(Version(hurt.Id), 2);
    EXPECT_EQ(Version(detal.Id), 1);
    TPriceList of;
    ASSERT_TRUE(Lists.PriceListOf(Company, 41, of));
    EXPECT_EQ(of.Id, detal.Id);
    EXPECT_FALSE(Lists.PriceListOf(OtherCompany, 41, of));

    TPriceList foreign;
    foreign.InitNew(OtherCompany);
    foreign.Name = QStringLiteral("Obcy");
    Lists.SavePriceList(foreign, QStringLiteral("jan"));
    // A list of another company gives the same message as a deleted one.
    EXPECT_EQ(MessageOf<EProductError>([&] { Lists.AssignContractor(Company, 41, foreign.Id); }),
              QStringLiteral("Nie znaleziono cennika - mógł zostać usunięty."));

    // List id 0 removes the assignment, which also raises the version of the list that lost the
    // contractor.
    Lists.AssignContractor(Company, 41, 0);
    EXPECT_FALSE(Lists.PriceListOf(Company, 41, of));
    EXPECT_EQ(Version(detal.Id), 2);

    // Assigned once more so that the deletion has a contractor row to take along; otherwise the
    // count of 0 would prove nothing.
    Lists.AssignContractor(Company, 41, hurt.Id);
    Lists.DeletePriceList(hurt.Id);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM cennik_kontrahent")), QStringLiteral("0"));
    // Deleting a list that is already gone is an error, not a silent success.
    EXPECT_EQ(MessageOf<EProductError>([&] { Lists.DeletePriceList(hurt.Id); }),
              QStringLiteral("Nie znaleziono cennika - mógł zostać usunięty."));
}

TEST_F(PriceListRepositoryTest, TheCardListsActiveListsAndTheContractorsInactiveOne)
{
    // The lists are created out of alphabetical order, so the order expected below comes from
    // sorting by name.
    TPriceList zeta = NewList(QStringLiteral("zeta"));
    const TPriceList alfa = NewList(QStringLiteral("Alfa"));
    TPriceList off = NewList(QStringLiteral("Mała"));
    TPriceList otherOff = NewList(QStringLiteral("Stara"));
    off.Active = false;
    Lists.SavePriceList(off, QStringLiteral("jan"));
    otherOff.Active = false;
    Lists.SavePriceList(otherOff, QStringLiteral("jan"));

    const auto card = std::make_shared<TContractorPriceLists>(&Repo, Company);
    // An inactive list can still be assigned, and that is how contractor 41 comes to hold one.
    card->Assign(41, off.Id);
    QList<int> ids;
    QStringList names;
    // The contractor's own inactive list is offered with a remark so that the card can show the
    // current choice; Stara, inactive and not assigned to it, is left out.
    card->Choices(41, ids, names);
    EXPECT_EQ(ids, (QList<int>{alfa.Id, off.Id, zeta.Id}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Mała (nieaktywny)"), QStringLiteral("zeta")}));
    // Without a contractor there is no inactive list to keep, so just the active ones remain.
    card->Choices(0, ids, names);
    EXPECT_EQ(ids, (QList<int>{alfa.Id, zeta.Id}));
    EXPECT_EQ(card->PriceListOf(41), off.Id);
    // An unknown contractor gives 0, the same value that stands for no list.
    EXPECT_EQ(card->PriceListOf(-1), 0);
    EXPECT_TRUE(card->CanEdit());

    // The right to add alone does not allow changes: assigning, saving an existing list and
    // deleting are each refused. The tests ask only for some message, not for its wording.
    SignInWith({QStringLiteral("STOCK:dodawanie")});
    EXPECT_FALSE(card->CanEdit());
    EXPECT_FALSE(MessageOf<EProductError>([&] { card->Assign(41, alfa.Id); }).isEmpty());
    EXPECT_FALSE(MessageOf<EProductError>([&] { Lists.SavePriceList(zeta, QStringLiteral("jan")); }).isEmpty());
    EXPECT_FALSE(MessageOf<EProductError>([&] { Lists.DeletePriceList(zeta.Id); }).isEmpty());
    // The refused assignment left the contractor on its former list.
    EXPECT_EQ(card->PriceListOf(41), off.Id);
    TPriceList fresh;
    fresh.InitNew(Company);
    fresh.Name = QStringLiteral("Nowy");
    // A list with id 0 is an addition, so the remaining right is enough to save it.
    Lists.SavePriceList(fresh, QStringLiteral("jan"));
    EXPECT_NE(fresh.Id, 0);
}
