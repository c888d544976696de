// The yearly PIT exemption of fund benefits: the previous program's use per person and year, what this
// program paid exempt, and the benefit components on payroll items with their split at the limit and the
// warning of a negative net.

#include "payroll/additions/tests/SocialFundStoreTest.h"
#include "payroll/additions/uPayrollAdditionsLinks.h"
#include "payroll/additions/uSocialFundPayroll.h"

#include "payroll/storage/uPayrollAdditionsLink.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <gtest/gtest.h>

namespace socialfundpayroll {

using namespace socialfundtest;

// The base fixture brings the database, Repo and Fund; this one adds the registration of the
// payroll additions, since the tests here look at components and warnings that reach a payroll
// item through that link. Base members are built before Registered and destroyed after it, so both
// calls run while the store still exists.
class SocialFundPayrollTest : public SocialFundRepositoryTest {
protected:
    // Registering in a constructor and unregistering in a destructor ties the global link to one
    // test, so an ASSERT that leaves the test body early still leaves nothing registered for the
    // next one.
    struct TRegistered {
        TRegistered() { RegisterPayrollAdditions(); }
        ~TRegistered() { UnregisterPayrollAdditions(); }
    } Registered;

    // Gives an entry in memory only; it reaches the table when a test passes it to
    // SavePreviousExemption, which also fills its Id, PersonName and ProgramExempt.
    TSocialPreviousExemption Previous(qint32 APerson, int AYear, const char* AAmount)
    {
        TSocialPreviousExemption e = NewSocialPreviousExemption(Company, APerson, AYear);
        e.Amount = M(AAmount);
        return e;
    }

    // The form is set after Grant has built the record and before the save, so the stored row and
    // the recalculated items both see it. The returned copy carries the Id given by the save.
    // APayroll 0 ties the grant to no list, leaving the choice of item to its month.
    TSocialBenefitGrant SavedGrant(qint32 APerson, qint32 AType, int AYear, int AMonth, const char* AAmount, qint32 APayroll = 0,
                                   TSocialBenefitForm AForm = TSocialBenefitForm::sbfCash)
    {
        TSocialBenefitGrant g = Grant(APerson, AType, AYear, AMonth, AAmount, APayroll);
        g.Form = AForm;
        Fund.SaveGrant(g, u"anna"_s);
        return g;
    }

    // "amount:exempt" of the item's benefit components, in their order.
    QString BenefitComponents(qint32 AItem)
    {
        // A method returning QString can't use ASSERT_TRUE, which needs a void function. An item
        // that isn't found is therefore reported as a failure and the method still goes on to
        // return its text.
        TPayrollItem item;
        EXPECT_TRUE(Repo.FindItem(AItem, item));
        QStringList parts;
        // Other components, such as basic pay, are left out. An exempt part reads "200.00:zw" and
        // a taxed one "300.00:pit", so a split grant shows as two words in the order the item
        // keeps them.
        for (const TPayComponent& c : item.Components)
            if (c.Kind == TPayComponentKind::pckSocialBenefit)
                parts << c.Amount.ToPlainString() + (c.SocialExempt ? u":zw"_s : u":pit"_s);
        return parts.join(u' ');
    }

    // Reads the stored column instead of an item object. Items from ItemOn start with a gross of 0
    // and the test contracts pay 5000, so "5000" proves that a recalculation ran and "0" that none
    // did.
    QString Gross(qint32 AItem) { return Scalar(u"SELECT brutto FROM lista_plac_pozycja WHERE id = %1"_s.arg(AItem)); }
};

// Goes through the life of an entry: amounts at the limit, saving, the clash of two entries for
// one person and year, a move to another person, a stale copy and the deletion. Each person has
// one draft item, whose gross shows who was recalculated.
TEST_F(SocialFundPayrollTest, PreviousProgramEntriesAreOneAPersonAndYearUpToTheLimit)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 jan = AddPerson(u"Lis"_s, u"Jan"_s);
    const qint32 annaItem = ItemOn(AddPayroll(u"LP/3/2026"_s, 2026, 3, u"2026-04-10"_s), AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s}));
    const qint32 janItem = ItemOn(AddPayroll(u"LP/4/2026"_s, 2026, 4, u"2026-05-10"_s), AddContract(jan, {u"UP/2/2026"_s, u"2026-01-01"_s}));

    const struct {
        const char* Name;
        const char* Amount;
        QString Message;
    } amounts[] = {
        {"exactly the limit", "1000", {}},
        {"a grosz above it", "1000.01", u"Zwolnienie świadczeń z ZFŚS w roku - najwyżej 1 000,00 zł (art. 21 ust. 1 pkt 67 ustawy o PIT)."_s},
        {"nothing", "0", u"Podaj kwotę zwolnienia wykorzystanego u poprzedniego programu."_s},
    };
    // The cases use 2027 so that 2026 stays free for the steps below. An entry that was stored is
    // deleted at once, as the next case would otherwise be refused for the duplicate year and not
    // for its amount. An accepted amount gives an empty message.
    for (const auto& c : amounts) {
        TSocialPreviousExemption e = Previous(anna, 2027, c.Amount);
        EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SavePreviousExemption(e, u"anna"_s); }), c.Message) << c.Name;
        if (e.Id != 0)
            Fund.DeletePreviousExemption(e.Id);
    }

    // 800 is kept under 2026 alone, which is why the question about 2025 still answers zero until
    // the next entry is saved.
    TSocialPreviousExemption e = Previous(anna, 2026, "800");
    Fund.SavePreviousExemption(e, u"anna"_s);
    EXPECT_EQ(Gross(annaItem), u"5000"_s) << "the person's draft items are recalculated";
    EXPECT_EQ(e.PersonName, u"Nowak Anna"_s);
    EXPECT_EQ(Fund.PreviousExempt(anna, 2026), M("800"));
    EXPECT_EQ(Fund.PreviousExempt(anna, 2025), Currency());
    TSocialPreviousExemption earlier = Previous(anna, 2025, "100");
    Fund.SavePreviousExemption(earlier, u"anna"_s);

    const QString twice = u"Zwolnienie wykorzystane u poprzedniego programu w 2026 r. jest już wpisane dla pracownika - popraw je zamiast dodawać nowe."_s;
    TSocialPreviousExemption second = Previous(anna, 2026, "50");
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SavePreviousExemption(second, u"anna"_s); }), twice);
    // The copy keeps the Id of the 2025 entry, so this is an edit. The check has to cover edits as
    // well as new entries, or changing the year would give Anna two entries for 2026.
    TSocialPreviousExemption moved = earlier;
    moved.Year = 2026;
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SavePreviousExemption(moved, u"anna"_s); }), twice) << "a year onto one that has an entry";

    // Moved to another person: both are recalculated.
    Exec(u"UPDATE lista_plac_pozycja SET brutto = 0"_s);
    // The copy has the same Id as Anna's entry and differs in the person. The save must look up
    // the previous owner in the stored row, as the record passed in names only Jan; without that
    // Anna's items would keep a limit reduced by 800.
    TSocialPreviousExemption toJan = e;
    toJan.PersonId = jan;
    Fund.SavePreviousExemption(toJan, u"ewa"_s);
    EXPECT_EQ(Gross(annaItem) + u"/"_s + Gross(janItem), u"5000/5000"_s);
    // e still holds the version from before the move, so saving it would silently give the entry
    // back to Anna. The message names ewa, who made the last write.
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Fund.SavePreviousExemption(e, u"anna"_s); }),
              u"Wpis zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."_s);

    // Two entries are expected because the move changed a row and added none: Jan's 2026 and
    // Anna's 2025.
    const TSocialPreviousExemptions list = Fund.GetPreviousExemptions(Company, 0, 0);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].PersonId, jan);
    EXPECT_EQ(list[1].Year, 2025);

    // The gross is set to 0 again so that the 5000 below can come only from the deletion, which
    // frees 800 of Jan's limit and so has to recalculate his drafts.
    Exec(u"UPDATE lista_plac_pozycja SET brutto = 0"_s);
    Fund.DeletePreviousExemption(toJan.Id);
    Fund.DeletePreviousExemption(toJan.Id); // already gone: nothing happens
    EXPECT_EQ(Gross(janItem), u"5000"_s);
    EXPECT_EQ(Fund.PreviousExempt(jan, 2026), Currency());
}

// Three items of one contract have list month and payment day in different years on purpose. For
// 2026 the sum is 300 + 20 = 320, with the draft March item included; for 2025 it is the 50 paid
// on 31 December.
TEST_F(SocialFundPayrollTest, TheProgramsExemptionCountsByTheDayOfPayment)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 contract = AddContract(anna, {u"UP/1/2025"_s, u"2025-01-01"_s});
    // The last argument 2 makes the list approved, so the recalculation at the end of the test
    // leaves the amounts of December and January alone and resets only those of the March draft.
    const qint32 december = ItemOn(AddPayroll(u"LP/12/2025"_s, 2025, 12, u"2026-01-09"_s, 2), contract);
    const qint32 january = ItemOn(AddPayroll(u"LP/1/2026"_s, 2026, 1, u"2025-12-31"_s, 2), contract);
    const qint32 march = ItemOn(AddPayroll(u"LP/3/2026"_s, 2026, 3, u"2026-04-10"_s), contract);
    // The exempt amounts are written straight to the column, since no grant stands behind them.
    // They last only until the item is recalculated.
    Exec(u"UPDATE lista_plac_pozycja SET zfss_zwolniony = 300 WHERE id = %1"_s.arg(december));
    Exec(u"UPDATE lista_plac_pozycja SET zfss_zwolniony = 50 WHERE id = %1"_s.arg(january));
    Exec(u"UPDATE lista_plac_pozycja SET zfss_zwolniony = 20 WHERE id = %1"_s.arg(march));
    EXPECT_EQ(Fund.ProgramExempt(anna, 2026), M("320")) << "December 2025 paid in January counts, January paid in December does not";
    EXPECT_EQ(Fund.ProgramExempt(anna, 2025), M("50"));
    EXPECT_EQ(Fund.ProgramExempt(0, 2026), Currency());

    // The save recalculates the March draft, which has no benefit: 300,00 stays, 1 000 - 600 - 300 is left.
    TSocialPreviousExemption e = Previous(anna, 2026, "600");
    Fund.SavePreviousExemption(e, u"anna"_s);
    EXPECT_EQ(e.ProgramExempt, M("300"));
    EXPECT_EQ(e.Remaining(), M("100"));
}

// The table is dropped before the new repository is built, so it meets a database that lacks the
// table from the start. Both reads must answer with nothing instead of passing on a database
// error.
TEST_F(SocialFundPayrollTest, BeforeItsTableIsThereTheOldProgramsUseIsNothing)
{
    Exec(u"DROP TABLE zfss_poprzedni_program"_s);
    TSocialFundRepository fresh(&Repo);
    EXPECT_TRUE(fresh.GetPreviousExemptions(Company, 0, 0).isEmpty());
    EXPECT_EQ(fresh.PreviousExempt(1, 2026), Currency());
}

// No database is needed, as the component is derived from the grant alone. The name comes trimmed
// with a suffix for the form, and 300.004 is rounded to 300.00.
TEST(SocialFundComponents, AGrantsComponentFollowsItsForm)
{
    TSocialBenefitGrant g;
    g.Id = 41;
    g.TypeName = u" Wczasy pod gruszą "_s;
    g.Amount = M("300.004");
    const struct {
        TSocialBenefitForm Form;
        QString Name;
        bool NoPayout, Exempt;
    } forms[] = {
        {TSocialBenefitForm::sbfCash, u"Wczasy pod gruszą"_s, false, true},
        {TSocialBenefitForm::sbfFundTransfer, u"Wczasy pod gruszą (pieniężne - przelewem z rachunku funduszu - bez wypłaty)"_s, true, true},
        {TSocialBenefitForm::sbfInKind, u"Wczasy pod gruszą (rzeczowe - bez wypłaty)"_s, true, true},
        {TSocialBenefitForm::sbfVoucher, u"Wczasy pod gruszą (bon / karta podarunkowa - bez wypłaty)"_s, true, false},
    };
    // NoPayout and SocialExempt are separate: cash is paid out and exempt, a fund transfer and a
    // benefit in kind are exempt without a payout, and a voucher has neither payout nor exemption.
    // Pit is set in each case, because the exemption is a matter of the flag and not of leaving
    // the benefit out of the tax.
    for (const auto& f : forms) {
        g.Form = f.Form;
        const TPayComponent c = SocialGrantPayComponent(g);
        EXPECT_EQ(c.Kind, TPayComponentKind::pckSocialBenefit);
        EXPECT_EQ(c.Name, f.Name);
        EXPECT_EQ(c.Amount, M("300"));
        EXPECT_EQ(c.NoPayout, f.NoPayout) << f.Name.toStdString();
        EXPECT_EQ(c.SocialExempt, f.Exempt) << f.Name.toStdString();
        EXPECT_TRUE(c.Pit);
        EXPECT_FALSE(c.Zus || c.Fixed || c.SicknessBase);
        EXPECT_EQ(c.SourceId, 41);
    }
    // A name of spaces is empty once trimmed, so a general name stands in for it and the component
    // isn't left unnamed.
    g.TypeName = u"  "_s;
    g.Form = TSocialBenefitForm::sbfCash;
    EXPECT_EQ(SocialGrantPayComponent(g).Name, u"Świadczenie z ZFŚS"_s);
    // 90 letters and a suffix of 25 make 115 characters, and the name is cut to 100, here in the
    // middle of the suffix.
    g.TypeName = QString(90, u'x');
    g.Form = TSocialBenefitForm::sbfInKind;
    EXPECT_EQ(SocialGrantPayComponent(g).Name, (QString(90, u'x') + u" (rzeczowe - bez wypłaty)"_s).left(100));

    // 0.004 rounds to 0.00 and is dropped, so of the two grants only the second gives a component.
    TSocialBenefitGrant zero = g;
    zero.Amount = M("0.004");
    EXPECT_EQ(SocialGrantPayComponents({zero, g}).size(), 1) << "an amount of 0,00 zł gives no component";
}

// SplitOverExemptLimit walks the components in order and hands each eligible one what remains.
// With 300 left, 150 goes to the first, so 150 remains for the second: of its 500, 150 stays
// exempt and 350 becomes a taxed copy.
TEST(SocialFundComponents, EligibleComponentsAreSplitAtWhatIsLeftOfTheLimit)
{
    const auto component = [](const char* AName, const char* AAmount, TSocialBenefitForm AForm) {
        TSocialBenefitGrant g;
        g.TypeName = QString::fromUtf8(AName);
        g.Amount = M(AAmount);
        g.Form = AForm;
        return SocialGrantPayComponent(g);
    };
    const TPayComponent cash = component("Wczasy", "500", TSocialBenefitForm::sbfCash);
    const TPayComponent small = component("Paczka", "150", TSocialBenefitForm::sbfCash);
    const TPayComponent voucher = component("Bon", "400", TSocialBenefitForm::sbfVoucher);
    // A bonus is no fund benefit, so it must come through the split unchanged and take nothing
    // from the limit.
    const TPayComponent bonus = NewPayComponent(TPayComponentKind::pckBonus, M("700"));
    const auto text = [](const TPayComponents& A) {
        QStringList parts;
        for (const TPayComponent& c : A)
            parts << c.Name + u' ' + c.Amount.ToPlainString() + (c.SocialExempt ? u" zw"_s : QString());
        return parts.join(u"; "_s);
    };
    const struct {
        const char* Name;
        TPayComponents Components;
        Currency Remaining;
        QString Expected;
    } cases[] = {
        {"200,00 left of a 500,00 grant", {cash}, M("200"), u"Wczasy 200.00 zw; Wczasy - ponad limit zwolnienia z PIT 300.00"_s},
        {"nothing left: no exempt copy of 0,00", {cash}, Currency(), u"Wczasy - ponad limit zwolnienia z PIT 500.00"_s},
        {"enough left", {cash}, M("600"), u"Wczasy 500.00 zw"_s},
        {"the first eligible uses the limit, the next goes over", {small, cash, bonus}, M("300"),
         u"Paczka 150.00 zw; Wczasy 150.00 zw; Wczasy - ponad limit zwolnienia z PIT 350.00; Premia 700.00"_s},
        {"a voucher is never split", {voucher}, Currency(), u"Bon (bon / karta podarunkowa - bez wypłaty) 400.00"_s},
        {"a negative remainder counts as none", {small}, M("-5"), u"Paczka - ponad limit zwolnienia z PIT 150.00"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(SplitOverExemptLimit(c.Components, c.Remaining)), c.Expected) << c.Name;

    // The suffix for the taxed part has 31 characters, so a name of 100 is shortened to 69 before
    // it is added. Cutting the joined text instead would drop the suffix and leave the two parts
    // with the same name.
    TPayComponent longName = cash;
    longName.Name = QString(100, u'y');
    const TPayComponents split = SplitOverExemptLimit({longName}, M("100"));
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[1].Name, QString(69, u'y') + u" - ponad limit zwolnienia z PIT"_s);
    EXPECT_EQ(split[1].Name.size(), 100);
}

TEST_F(SocialFundPayrollTest, ANegativeNetWarnsAndNamesTheBenefitsNotPaidOut)
{
    // The item is built in memory with its net set by hand, because the warning is derived from
    // Net and Components and no list is needed.
    TPayrollItem item;
    item.Net = M("-50");
    TSocialBenefitGrant transfer;
    transfer.Amount = M("400");
    transfer.Form = TSocialBenefitForm::sbfFundTransfer;
    item.Components = {NewPayComponent(TPayComponentKind::pckBasic, M("100")), SocialGrantPayComponent(transfer)};
    const TEmploymentContract contract;
    // The lambda refers to item, so each call below sees the changes made since the one before.
    const auto warnings = [&] { return SocialBenefitItemWarnings(Repo, item, contract); };
    EXPECT_EQ(warnings(), QStringList{u"Kwota do wypłaty jest ujemna (-50,00 zł): świadczenia bez wypłaty (przelew z rachunku funduszu, rzeczowe, bon) - "
                                      "400,00 zł - są przychodem pracownika, a zaliczkę na podatek od nich pobiera się z wynagrodzenia, które jej nie "
                                      "pokrywa. Rozlicz świadczenie na liście z wyższym wynagrodzeniem, zmień formę na wypłatę z wynagrodzeniem albo "
                                      "uzgodnij z pracownikiem wpłatę brakującej kwoty."_s});
    // With the transfer gone only basic pay remains. No benefit without payout can explain the
    // negative net, so the general message is expected in place of the long one with 400,00 zł.
    item.Components.removeLast();
    EXPECT_EQ(warnings(), QStringList{u"Kwota do wypłaty jest ujemna (-50,00 zł) - sprawdź składniki pozycji."_s});
    // A net of exactly zero is not negative and gives no warning.
    item.Net = Currency();
    EXPECT_TRUE(warnings().isEmpty());
}

// Two lists of one month hold an item of the same contract, so the month alone can't tell where a
// grant belongs. A grant with no list goes to the first item and one tied to a list goes to that
// list; otherwise a benefit could be paid twice.
TEST_F(SocialFundPayrollTest, GrantsLandOnTheFirstItemOfTheirMonthOrOnTheirOwnList)
{
    SavedYear(2026);
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 contract = AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s});
    const TSocialBenefitType type = SavedType(u"Wczasy"_s);
    const qint32 first = AddPayroll(u"LP/3/2026"_s, 2026, 3, u"2026-04-10"_s);
    const qint32 second = AddPayroll(u"LP/3a/2026"_s, 2026, 3, u"2026-04-10"_s);
    const qint32 onFirst = ItemOn(first, contract);
    const qint32 onSecond = ItemOn(second, contract);

    const TSocialBenefitGrant month = SavedGrant(anna, type.Id, 2026, 3, "100");
    const TSocialBenefitGrant bound = SavedGrant(anna, type.Id, 2026, 3, "250", second);
    EXPECT_EQ(BenefitComponents(onFirst), u"100.00:zw"_s);
    EXPECT_EQ(BenefitComponents(onSecond), u"250.00:zw"_s);

    // The bound grant's list deleted: it falls back to the first item of its month.
    Exec(u"UPDATE zfss_swiadczenie SET id_lista_plac = 4711 WHERE id = %1"_s.arg(bound.Id));
    // The update above went past the repository, so nothing has been recalculated yet. List 4711
    // doesn't exist, and this call has to find the grant another item or it would be paid nowhere.
    Repo.RecalculatePerson(anna, 0, true);
    EXPECT_EQ(BenefitComponents(onFirst), u"100.00:zw 250.00:zw"_s);
    EXPECT_EQ(BenefitComponents(onSecond), QString());

    // The first item now carries 350 in benefits, yet the grant reports 100: the payment is
    // matched to the grant by its component and not by the item's total. The list is a draft,
    // hence not approved.
    TSocialBenefitGrant read;
    ASSERT_TRUE(Fund.FindGrant(month.Id, read));
    EXPECT_EQ(read.PayrollNumber, u"LP/3/2026"_s);
    EXPECT_EQ(read.PaidAmount, M("100"));
    EXPECT_FALSE(read.Approved);
}

TEST_F(SocialFundPayrollTest, ThePreviousProgramsUseSplitsTheBenefitAtTheLimit)
{
    SavedYear(2026);
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    const qint32 contract = AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s});
    const TSocialBenefitType type = SavedType(u"Wczasy"_s);
    const qint32 april = ItemOn(AddPayroll(u"LP/4/2026"_s, 2026, 4, u"2026-05-08"_s), contract);
    const qint32 june = ItemOn(AddPayroll(u"LP/6/2026"_s, 2026, 6, u"2026-07-10"_s), contract);

    // Without the previous program's use nothing is split here: the item calculation keeps the limit.
    SavedGrant(anna, type.Id, 2026, 6, "1200");
    EXPECT_EQ(BenefitComponents(june), u"1200.00:zw"_s);
    // The row is deleted without a recalculation, so the 1200 component stays on the item until
    // the save of the next entry or grant rebuilds it.
    Exec(u"DELETE FROM zfss_swiadczenie"_s);

    // 800,00 used before: of a 500,00 grant 200,00 is exempt and 300,00 taxed.
    TSocialPreviousExemption e = Previous(anna, 2026, "800");
    Fund.SavePreviousExemption(e, u"anna"_s);
    const TSocialBenefitGrant juneGrant = SavedGrant(anna, type.Id, 2026, 6, "500");
    EXPECT_EQ(BenefitComponents(june), u"200.00:zw 300.00:pit"_s);
    TPayrollItem item;
    Repo.FindItem(june, item);
    EXPECT_EQ(item.SocialExempt, M("200"));
    TSocialBenefitGrant read;
    Fund.FindGrant(juneGrant.Id, read);
    EXPECT_EQ(read.PaidAmount, M("500")) << "both parts are the grant's payment";

    // A 200,00 grant paid in April takes the rest of the limit: the whole June grant is taxed.
    SavedGrant(anna, type.Id, 2026, 4, "200");
    // Both items are calculated anew, since the April grant changes what is left for June. April
    // is paid on 8 May and uses 200 of the 1000 - 800; June, paid on 10 July, finds 0 and gets one
    // taxed component with no exempt part of 0.00.
    Repo.RecalculatePerson(anna, 0, true);
    EXPECT_EQ(BenefitComponents(april), u"200.00:zw"_s);
    EXPECT_EQ(BenefitComponents(june), u"500.00:pit"_s);
}

// Shows that the slot and the warning depend on the registration: both are there at first, and
// both are gone after UnregisterPayrollAdditions while the item stays the same.
TEST_F(SocialFundPayrollTest, TheAdditionsFillTheFundsSlotAndWarningWhileRegistered)
{
    EXPECT_TRUE(bool(TPayrollAdditionsLink::Global().SocialFundComponents));
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    TPayrollItem item;
    item.Net = M("-1");
    item.PersonId = anna;
    item.ContractId = AddContract(anna, {u"UP/1/2026"_s, u"2026-01-01"_s});
    item.Year = 2026;
    item.Month = 3;
    const auto has = [&] { return Repo.ItemWarnings(item).contains(u"Kwota do wypłaty jest ujemna (-1,00 zł) - sprawdź składniki pozycji."_s); };
    EXPECT_TRUE(has());
    UnregisterPayrollAdditions();
    EXPECT_FALSE(bool(TPayrollAdditionsLink::Global().SocialFundComponents));
    EXPECT_FALSE(has());
    // Registers again so that the fixture's destructor finds the link in the state its constructor
    // left.
    RegisterPayrollAdditions();
}

TEST_F(SocialFundPayrollTest, PreviousProgramEntriesAskThePayrollsRights)
{
    const qint32 anna = AddPerson(u"Nowak"_s, u"Anna"_s);
    // Saved before the sign-in below, while the right to add is still there; edited and the
    // deletion need a stored row to work on.
    TSocialPreviousExemption stored = Previous(anna, 2025, "100");
    Fund.SavePreviousExemption(stored, u"anna"_s);
    TSocialPreviousExemption fresh = Previous(anna, 2026, "100");
    TSocialPreviousExemption edited = stored;
    edited.Amount = M("150");
    // The user may only view payrolls. Each write must name the right it lacks, so a new entry
    // asks for adding and one with an Id for editing.
    SignInWith({u"PAYROLLS:podglad"_s});
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SavePreviousExemption(fresh, u"anna"_s); }), NoPermissionMessage(upAdd));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.SavePreviousExemption(edited, u"anna"_s); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Fund.DeletePreviousExemption(stored.Id); }), NoPermissionMessage(upDelete));
    // One row, amount 100 and version 0: neither the new entry, the edit to 150 nor the deletion
    // reached the table.
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) || '/' || SUM(kwota) || '/' || SUM(wersja) FROM zfss_poprzedni_program"_s), u"1/100/0"_s);
}

} // namespace socialfundpayroll
