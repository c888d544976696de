// Contracts and changes of terms written through the repository, and the person's items calculated and
// stored again after each write, with approved lists kept as they were.

#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/model/uPayrollTypes.h"
#include "payroll/storage/uPayrollAdditionsLink.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"

#include <functional>

namespace {

// Takes the amount as text, so a figure such as "388.31" is never written as a binary
// floating-point literal. The decimal sign in these texts is a dot.
Currency Money(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// Each test starts with one person, Anna Nowak, who has no contract yet. Tests write through Repo,
// then read the stored items back through Item, or compare them as text through StoredRows. States
// that would get in the way of a test are set directly in SQL.
class PayrollRecalcTest : public TPayrollRowsTest {
protected:
    PayrollRecalcTest()
    {
        // The person must be added before the UPDATE. It has no WHERE, but it reaches only
        // statements that already exist, so a test that adds more people runs it again for them.
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        // PIT-2 for one twelfth of the reducing amount.
        Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1"));
    }

    // Saves a monthly contract that is complete enough to be accepted. With APerson left at 0 it
    // goes to the fixture's person. The returned copy is the one SaveContract has filled in, so
    // its Id and Version can be used for later writes.
    TEmploymentContract SavedContract(const QString& ANumber, TDateTime AStart, const char* ASalary, qint32 APerson = 0)
    {
        TEmploymentContract c = NewEmploymentContract(Company, APerson ? APerson : Person, AStart);
        c.Number = ANumber;
        c.Position = QStringLiteral("Księgowa");
        c.MonthlySalary = Money(ASalary);
        Repo.SaveContract(c, QStringLiteral(" anna "));
        return c;
    }

    // An item of the contract on the list as a new one is made, stored before any calculation.
    qint32 ItemOn(qint32 APayroll, const TEmploymentContract& AContract)
    {
        // Only the id and the company of the list are filled in, as the item needs no more here.
        // The row goes in without a calculation, so its gross stays zero until something
        // recalculates the person.
        TPayroll list;
        list.Id = APayroll;
        list.CompanyId = Company;
        return Repo.InsertItem(NewPayrollItem(list, AContract));
    }

    TPayrollItem Item(qint32 AId)
    {
        TPayrollItem item;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A missing item is reported with its id and the test goes on with an empty one.
        EXPECT_TRUE(Repo.FindItem(AId, item)) << AId;
        return item;
    }

    // Turns an item into one text: its components as kind:amount:order, then its gross, tax, net
    // and period hours. Component ids are left out, so components deleted and written again
    // compare equal as long as their content and order are the same. The inner ordered SELECT
    // gives the joined text a steady order.
    QString StoredRows(qint32 AItem)
    {
        return Scalar(QStringLiteral("SELECT GROUP_CONCAT(rodzaj || ':' || kwota || ':' || kolejnosc, ' ') FROM "
                                     "(SELECT * FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = %1 ORDER BY kolejnosc, id)")
                          .arg(AItem)) +
               Scalar(QStringLiteral("SELECT brutto || ' ' || podatek || ' ' || do_wyplaty || ' ' || godziny_okresu FROM lista_plac_pozycja "
                                     "WHERE id = %1")
                          .arg(AItem));
    }

    qint32 Person = 0;
};

// Two people are on the same March list: one employed the whole month, the other from 17 March.
// The first proves the chain from gross to net, the second the reduction of basic pay by hours.
TEST_F(PayrollRecalcTest, AMonthsItemIsCalculatedFromTheContractAndStored)
{
    const qint32 march = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-04-10"));
    const TEmploymentContract whole = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    // Jan was added after the constructor ran, so his statement needs the PIT-2 flag set here,
    // before his item is calculated.
    Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1"));
    const TEmploymentContract part = SavedContract(QStringLiteral("UP/2/2025"), EncodeDate(2025, 3, 17), "5000", jan);
    const qint32 wholeItem = ItemOn(march, whole);
    const qint32 partItem = ItemOn(march, part);
    // A from-date of 0 sets no lower limit, so all of the person's draft items are calculated.
    Repo.RecalculatePerson(Person, 0, true);
    Repo.RecalculatePerson(jan, 0, true);

    // Social 9,76 + 1,5 + 2,45 % of 5 000,00 = 685,50; health 9 % of 4 314,50 = 388,31; costs 250,00;
    // base 4 064,50 → 4 065; 12 % = 487,80 less 300,00 = 187,80 → 188; net 5 000 − 685,50 − 388,31 − 188.
    const TPayrollItem item = Item(wholeItem);
    // Hours are held as Currency too, so they fit in the same table as the amounts. The employer's
    // cost of 6024 is the gross of 5000 plus 1024 of contributions, which is 20,48 % of it.
    const struct {
        const char* Name;
        Currency Actual;
        const char* Expected;
    } figures[] = {
        {"brutto", item.Gross, "5000"},          {"social", item.InsuredSocial(), "685.5"}, {"zdrowotna", item.Health, "388.31"},
        {"podstawa", item.TaxBase, "4065"},      {"podatek", item.Tax, "188"},              {"do_wyplaty", item.Net, "3738.19"},
        {"koszt", item.EmployerCost(), "6024"},  {"godziny_miesiaca", item.MonthHours, "168"}, {"godziny_okresu", item.PeriodHours, "168"},
    };
    for (const auto& f : figures)
        EXPECT_EQ(f.Actual, Money(f.Expected)) << f.Name;
    // Reads the column itself, so the check does not depend on FindItem loading what the
    // calculation stored.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT brutto FROM lista_plac_pozycja WHERE id = %1").arg(wholeItem)), QStringLiteral("5000"));

    const TPayrollItem later = Item(partItem);
    // The month's hours stay those of the full month, 21 working days × 8 = 168, though the
    // contract starts on the 17th. The period's hours count 17 to 31 March only: 11 working days ×
    // 8 = 88.
    EXPECT_EQ(later.MonthHours, Money("168"));
    EXPECT_EQ(later.PeriodHours, Money("88"));
    // ASSERT stops the test here, because the next lines read the first component and an empty
    // list has none.
    ASSERT_FALSE(later.Components.isEmpty());
    EXPECT_EQ(later.Components[0].Kind, TPayComponentKind::pckBasic);
    EXPECT_EQ(later.Components[0].Amount, Money("2619.05")) << "5 000,00 × 88 / 168";

    // A second run stores the same rows.
    const QString once = StoredRows(wholeItem) + StoredRows(partItem);
    Repo.RecalculatePerson(Person, 0, true);
    Repo.RecalculatePerson(jan, 0, true);
    EXPECT_EQ(StoredRows(wholeItem) + StoredRows(partItem), once);
}

// February's list is approved and March's is a draft, both for the same contract. Every write that
// follows must reach the draft and leave the approved gross at 5000.
TEST_F(PayrollRecalcTest, SavingAContractOrAChangeRecalculatesTheDraftItemsButNotAnApprovedOne)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 approved = ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 2, QStringLiteral("2025-03-10")), c);
    // The item has to be calculated while its list is still a draft. Once the state is 2,
    // recalculating the person keeps the item as it is, and a gross of zero would stay.
    Repo.RecalculatePerson(Person, 0, true);
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE numer = 'LP/1/2025'"));
    // This item is not calculated here. Its first gross comes from the recalculation that
    // SaveChange starts below, so the check for 6000 cannot pass on an older value.
    const qint32 draft = ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 3, QStringLiteral("2025-04-10")), c);

    TEmploymentChange raise = NewEmploymentChange(c, c.Terms(), EncodeDate(2025, 3, 1));
    raise.MonthlySalary = Money("6000");
    // An hourly rate that a monthly contract has no use for. SaveChange clears it in the caller's
    // object as well, which is what the check after the save reads.
    raise.HourlyRate = Money("40");
    Repo.SaveChange(raise, QStringLiteral("anna"));
    EXPECT_EQ(raise.HourlyRate, Currency()) << "a monthly contract keeps no hourly rate";
    EXPECT_EQ(Item(draft).Gross, Money("6000"));
    EXPECT_EQ(Item(approved).Gross, Money("5000"));

    // The copy dates from before the change was saved and is still accepted, so saving a change
    // does not make the contract's copies stale.
    TEmploymentContract edited = c;
    edited.MonthlySalary = Money("4000");
    edited.Position = QStringLiteral("Starsza księgowa");
    Repo.SaveContract(edited, QStringLiteral("anna"));
    EXPECT_EQ(edited.Version, 1);
    EXPECT_EQ(Item(draft).Gross, Money("6000")) << "the change's terms from March";
    // Without the change, the March draft falls back to the contract's own salary, by now 4000.
    // Deleting a change therefore has to recalculate as saving one does.
    Repo.DeleteChange(raise.Id);
    EXPECT_EQ(Item(draft).Gross, Money("4000"));
    EXPECT_EQ(Item(approved).Gross, Money("5000"));
}

// While a TRecalcGathering lives, contract and change writes are stored at once but the
// recalculation they call for waits. Run carries it out. A gathering destroyed without Run drops
// it. Both ends are tested on one draft item.
TEST_F(PayrollRecalcTest, GatheredRecalculationsRunOnceAfterTheLastWriteOrNotAtAll)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 draft = ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-04-10")), c);
    Repo.RecalculatePerson(Person, 0, true);
    ASSERT_EQ(Item(draft).Gross, Money("5000"));

    {
        // A unit that fails before Run leaves the drafts as they were.
        TPayrollRepository::TRecalcGathering gathering(Repo);
        TEmploymentContract edited = c;
        edited.MonthlySalary = Money("4500");
        Repo.SaveContract(edited, QStringLiteral("anna"));
        EXPECT_EQ(Item(draft).Gross, Money("5000")) << "gathered, not recalculated at the write";
    }
    // The salary of 4500 was stored even though the gathering was dropped; only the item lagged
    // behind. A direct recalculation brings it up to date and gives the second half its starting
    // point.
    Repo.RecalculatePerson(Person, 0, true);
    ASSERT_EQ(Item(draft).Gross, Money("4500"));

    TPayrollRepository::TRecalcGathering gathering(Repo);
    TEmploymentContract edited = c;
    // The contract was saved again inside the block above, so c now carries an old version and
    // saving it would be refused as stale. The current row is read before editing.
    Repo.FindContract(c.Id, edited);
    edited.MonthlySalary = Money("4000");
    Repo.SaveContract(edited, QStringLiteral("anna"));
    TEmploymentChange raise = NewEmploymentChange(edited, edited.Terms(), EncodeDate(2025, 3, 1));
    raise.MonthlySalary = Money("6000");
    Repo.SaveChange(raise, QStringLiteral("anna"));
    // Two writes for the same person have gone by, a salary of 4000 and a change to 6000, and the
    // item still shows the amount from before both.
    EXPECT_EQ(Item(draft).Gross, Money("4500"));
    gathering.Run();
    EXPECT_EQ(Item(draft).Gross, Money("6000")) << "the change's terms from March, as recalculating at each write gives";
    const QString once = StoredRows(draft);
    // A direct recalculation after Run must find nothing to alter, which shows that the gathered
    // one did the complete work.
    Repo.RecalculatePerson(Person, 0, true);
    EXPECT_EQ(StoredRows(draft), once);
}

// Prepares one contract copy or change for each rule, tries them all in a table, and checks both
// the exact message and that no row moved. Two writes that look alike but are allowed follow at
// the end.
TEST_F(PayrollRecalcTest, ContractWritesRefuseWhatTheyMustNot)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 other = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    // Puts the contract on a list. That alone is what locks its person, its pay kind and its
    // deletion in the cases below.
    ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 2, QStringLiteral("2025-03-10"), 2), c);
    TEmploymentChange change = NewEmploymentChange(c, c.Terms(), EncodeDate(2025, 4, 1));
    change.MonthlySalary = Money("5500");
    Repo.SaveChange(change, QStringLiteral("anna"));

    // Both copies start with the same version. Saving the first moves the stored version on, so
    // the second becomes the stale copy, and the message must name the user of the save that
    // overtook it.
    TEmploymentContract stale = c;
    TEmploymentContract first = c;
    first.Notes = QStringLiteral("aneks");
    Repo.SaveContract(first, QStringLiteral("kadrowa"));
    // This copy and the two after it are taken from the contract as just saved, not from c. With
    // the old version they would be refused as stale and never reach the rule they are meant to
    // test.
    TEmploymentContract otherPerson = first;
    otherPerson.PersonId = other;
    TEmploymentContract hourly = first;
    hourly.PayKind = TEmploymentPayKind::epkHourly;
    // The rate is given so that an hourly contract without one cannot be the reason for the
    // refusal.
    hourly.HourlyRate = Money("40");
    TEmploymentContract late = first;
    // The start moves to the very day of the saved change, 1 April. This is the limit case: a
    // change has to take effect after the start day, not on it.
    late.StartDate = EncodeDate(2025, 4, 1);
    // A new change with no id of its own, on the day that already has one. Its salary differs, so
    // it is the date alone that clashes.
    TEmploymentChange sameDay = NewEmploymentChange(c, c.Terms(), EncodeDate(2025, 4, 1));
    sameDay.MonthlySalary = Money("5600");
    // Complete in every other respect and made for another person, so that only the number already
    // used in the company can be refused.
    TEmploymentContract duplicate = NewEmploymentContract(Company, other, EncodeDate(2025, 5, 1));
    duplicate.Number = QStringLiteral("UP/1/2025");
    duplicate.Position = QStringLiteral("Magazynier");
    duplicate.MonthlySalary = Money("4666");

    const QString onLists = QStringLiteral("Umowa jest na listach płac - pracownika i sposobu wynagradzania nie można zmienić "
                                           "(zmianę warunków wpisz jako zmianę od dnia).");
    // The lambdas hold references to the copies above and run only in the loop below, so those
    // copies must stay as prepared until then.
    const struct {
        const char* Case;
        std::function<void()> Write;
        QString Expected;
    } cases[] = {
        {"another person on a listed contract", [&] { Repo.SaveContract(otherPerson, QStringLiteral("anna")); }, onLists},
        {"another pay kind on a listed contract", [&] { Repo.SaveContract(hourly, QStringLiteral("anna")); }, onLists},
        {"a stale copy", [&] { Repo.SaveContract(stale, QStringLiteral("anna")); },
         QStringLiteral("Umowę UP/1/2025 zmienił w międzyczasie inny użytkownik (kadrowa) - zamknij okno i otwórz ją ponownie.")},
        {"a change on the start day", [&] { Repo.SaveContract(late, QStringLiteral("anna")); },
         QStringLiteral("Umowa ma zmianę warunków obowiązującą przed dniem rozpoczęcia albo w tym dniu - popraw datę zmiany.")},
        {"a second change on one day", [&] { Repo.SaveChange(sameDay, QStringLiteral("anna")); },
         QStringLiteral("Zmiana warunków od tego dnia już jest - popraw ją zamiast dodawać nową.")},
        {"a number of the company", [&] { Repo.SaveContract(duplicate, QStringLiteral("anna")); },
         QStringLiteral("Umowa o numerze UP/1/2025 już jest - zmień numer.")},
        {"deleting a listed contract", [&] { Repo.DeleteContract(c.Id); },
         QStringLiteral("Umowa UP/1/2025 jest na listach płac - nie można jej usunąć (można wpisać datę zakończenia).")},
    };
    // The version is part of the text, so a refused write that still raised it would show up as a
    // difference.
    const QString before = Scalar(QStringLiteral("SELECT GROUP_CONCAT(id || numer || id_umowa_wykonawca || wersja) FROM umowa_o_prace")) +
                           Scalar(QStringLiteral("SELECT GROUP_CONCAT(obowiazuje_od || wynagrodzenie) FROM umowa_o_prace_zmiana"));
    // The loop's c hides the contract of the same name only inside the loop. The lambda that
    // deletes the contract was bound earlier and still refers to the contract.
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.Write), c.Expected) << c.Case;
    EXPECT_EQ(Scalar(QStringLiteral("SELECT GROUP_CONCAT(id || numer || id_umowa_wykonawca || wersja) FROM umowa_o_prace")) +
                  Scalar(QStringLiteral("SELECT GROUP_CONCAT(obowiazuje_od || wynagrodzenie) FROM umowa_o_prace_zmiana")),
              before);

    // The same change edited under its own id is no second one; a number of another company is free.
    change.MonthlySalary = Money("5700");
    Repo.SaveChange(change, QStringLiteral("anna"));
    const qint32 second = Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454"));
    // The person is added to the second company too, so the contract, its number and its employee
    // all belong there.
    TEmploymentContract elsewhere = NewEmploymentContract(second, AddPerson(QStringLiteral("Kot"), QStringLiteral("Ewa"), second), EncodeDate(2025, 5, 1));
    elsewhere.Number = QStringLiteral("UP/1/2025");
    elsewhere.Position = QStringLiteral("Magazynier");
    elsewhere.MonthlySalary = Money("4666");
    Repo.SaveContract(elsewhere, QStringLiteral("anna"));
    EXPECT_NE(elsewhere.Id, 0);
}

// Deleting a contract that is on no list removes its changes with it and calls the additions' slot
// once with its id. The slot is replaced for the length of the call so that the id can be
// recorded.
TEST_F(PayrollRecalcTest, DeletingAContractOffTheListsTakesItsChanges)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    TEmploymentChange change = NewEmploymentChange(c, c.Terms(), EncodeDate(2025, 4, 1));
    change.MonthlySalary = Money("5500");
    Repo.SaveChange(change, QStringLiteral("anna"));
    // The fixed components belong to the additions, which remove them through their slot.
    TDeleteContractRows& slot = TPayrollAdditionsLink::Global().DeleteContractRows;
    // The slot is global and outlives the test, while the recording function refers to a local
    // list. The earlier function has to be put back before the test ends, or a later deletion
    // would write to a list that is gone.
    const TDeleteContractRows kept = slot;
    QList<qint32> removed;
    slot = [&](TDbConnection&, qint32 AContractId) { removed << AContractId; };
    Repo.DeleteContract(c.Id);
    slot = kept;
    EXPECT_EQ(removed, QList<qint32>{c.Id});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace_zmiana")), QStringLiteral("0"));
    // Both rows are gone already. Deleting them again must pass quietly, as an exception here
    // would fail the test.
    Repo.DeleteContract(c.Id);
    Repo.DeleteChange(change.Id);
}

// April is calculated and approved as the person's only income. An item added to March is paid
// earlier, on 10 April against 9 May, so it would raise the income that April's tax starts from.
TEST_F(PayrollRecalcTest, AChangeThatMovesAnApprovedListsTaxIsRolledBack)
{
    // Two months of 80 000,00 cross the first tax threshold: the second month's tax depends on the first.
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "80000");
    const qint32 april = AddPayroll(QStringLiteral("LP/4/2025"), 2025, 4, QStringLiteral("2025-05-09"));
    const qint32 approvedItem = ItemOn(april, c);
    Repo.RecalculatePerson(Person, 0, true);
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(april));
    const qint32 march = AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10"));
    // Taken while April stands alone. After the refused write the stored tax must still be this
    // one.
    const Currency tax = Item(approvedItem).Tax;

    EXPECT_EQ(MessageOf([&] { Repo.AddItem(march, c.Id, QStringLiteral("test")); }),
              QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonej listy płac LP/4/2025 (składki lub zaliczka pracownika, wpłaty PPK "
                             "albo potrącenia) - najpierw cofnij zatwierdzenie listy LP/4/2025."));
    // One item means that March's new row was taken back together with the recalculation, not just
    // that the message was shown.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja")), QStringLiteral("1"));
    EXPECT_EQ(Item(approvedItem).Tax, tax);

    // A later draft month does not move the approved one.
    const qint32 may = AddPayroll(QStringLiteral("LP/5/2025"), 2025, 5, QStringLiteral("2025-06-10"));
    Repo.AddItem(may, c.Id, QStringLiteral("test"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja")), QStringLiteral("2"));
}

// A change of lists and items is checked only from the earliest payment month it wrote: for changes of each
// kind that decides exactly as recalculating every approved month does.
TEST_F(PayrollRecalcTest, TheCheckFromTheChangedMonthDecidesAsTheWholeCheck)
{
    // Four approved months of 80 000,00: the tax threshold and the ZUS limit tie each month to the earlier ones.
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "80000");
    // A second employee makes each list hold more than one item, so the changes below run beside a
    // person they do not concern.
    SavedContract(QStringLiteral("UP/2/2025"), EncodeDate(2025, 1, 2), "5000", AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan")));
    // Goes through the repository's own calls, unlike ItemOn, so the items are calculated and
    // checked as they are added. SavePayroll fills in the id that AddEmployees needs.
    const auto listOf = [&](int AMonth) {
        TPayroll p = Repo.NewPayroll(Company, 2025, AMonth);
        Repo.SavePayroll(p, QStringLiteral("anna"));
        Repo.AddEmployees(p.Id, QStringLiteral("anna"));
        return p;
    };
    // Each month is approved before the next one is made, so every later month is calculated on
    // top of approved earlier ones.
    for (int month = 1; month <= 4; ++month)
        Repo.ApprovePayroll(listOf(month).Id, QStringLiteral("anna"));
    const TPayroll may = listOf(5);
    // May stays a draft and holds both employees, so the item has to be picked by its contract.
    TPayrollItem mayItem;
    for (const TPayrollItem& i : Repo.GetItems(may.Id))
        if (i.ContractId == c.Id)
            mayItem = i;
    // A second list for February. What decides whether it disturbs the approved months is the
    // payment date passed in, not the month the list is for.
    const auto correction = [&](const QString& APaid) {
        const qint32 list = AddPayroll(QStringLiteral("LP/K/2025"), 2025, 2, APaid);
        Repo.AddItem(list, c.Id, QStringLiteral("anna"));
        return list;
    };

    // Only the middle of the message is compared, because the full text names the list and differs
    // from case to case.
    const QString refused = QStringLiteral("zmienia wyliczenie zatwierdzonej listy płac");
    // Each change runs twice from the same stored state, so it must not alter what it captures.
    // That is why the May item is copied inside the lambdas before it is edited.
    const struct {
        const char* What;
        bool Refused;
        std::function<void()> Change;
    } changes[] = {
        {"employees on a later month's list", false, [&] { listOf(6); }},
        {"a correction of February paid before March's list", true, [&] { correction(QStringLiteral("2025-03-05")); }},
        {"a correction of February paid after the approved lists", false, [&] { correction(QStringLiteral("2025-06-20")); }},
        {"a correction of February paid after the approved lists, then paid before March's", true,
         [&] {
             // The list is first saved with a harmless date and only then moved ahead of March's
             // payment. The check must start from the new, earlier date, not from the June one the
             // list had before.
             TPayroll p;
             Repo.FindPayroll(correction(QStringLiteral("2025-06-20")), p);
             p.PaymentDate = EncodeDate(2025, 3, 5);
             Repo.SavePayroll(p, QStringLiteral("anna"));
         }},
        {"a correction paid later in April's month of payment, then its overtime", false,
         [&] {
             // The date is read from April's own list and moved three days on, so it follows
             // whatever payment date NewPayroll gave that list.
             const qint32 list = correction(
                 Scalar(QStringLiteral("SELECT date(data_wyplaty, '+3 day') FROM lista_plac WHERE rok = 2025 AND miesiac = 4")));
             TPayrollItem i = Repo.GetItems(list).first();
             i.Overtime50 = Money("10");
             Repo.SaveItem(i, QStringLiteral("anna"));
         }},
        {"overtime on the May item", false,
         [&] {
             TPayrollItem i = mayItem;
             i.Overtime50 = Money("10");
             Repo.SaveItem(i, QStringLiteral("anna"));
         }},
        {"the May item deleted", false, [&] { Repo.DeleteItem(mayItem.Id); }},
        {"the May list deleted", false, [&] { Repo.DeletePayroll(may.Id); }},
        {"the May list approved", false, [&] { Repo.ApprovePayroll(may.Id, QStringLiteral("anna")); }},
        {"April's approval withdrawn and the list recalculated", false,
         [&] {
             // April is the last approved month, so once its approval is withdrawn no approved
             // list comes after it.
             const qint32 april = Scalar(QStringLiteral("SELECT id FROM lista_plac WHERE rok = 2025 AND miesiac = 4")).toInt();
             Repo.UnapprovePayroll(april, QStringLiteral("anna"));
             Repo.RecalculatePayroll(april);
         }},
        {"a raise dated back to February", false,
         [&] {
             // Three approved months fall after this date, and the change is still expected to
             // pass.
             TEmploymentChange raise = NewEmploymentChange(c, c.Terms(), EncodeDate(2025, 2, 1));
             raise.MonthlySalary = Money("90000");
             Repo.SaveChange(raise, QStringLiteral("anna"));
         }},
        {"an alimony title since January", true,
         [&] {
             // The title reaches back over all four approved months, and deductions are among the
             // figures an approved list must keep.
             TDeductionTitle t = NewDeductionTitle(Company, Person, EncodeDate(2025, 1, 1));
             t.Kind = TDeductionKind::dkAlimony;
             t.Creditor = QStringLiteral("Komornik Jan Kowal");
             t.Reference = QStringLiteral("Km 12/25");
             t.MonthlyAmount = Money("500");
             Repo.SaveDeduction(t, QStringLiteral("anna"));
         }},
        {"a parental leave in approved January", true,
         [&] {
             TAbsence a = NewAbsence(Company, Person, TAbsenceKind::akParentalLeave, EncodeDate(2025, 1, 2), EncodeDate(2025, 1, 31));
             Repo.SaveAbsence(a, QStringLiteral("anna"));
         }},
    };
    // Each change from the same stored state, undone after it.
    const auto outcome = [&](const std::function<void()>& AChange, bool AWhole) {
        Repo.SetWholeApprovedCheck(AWhole);
        Db.Connection().StartTransaction();
        const QString message = MessageOf([&] { AChange(); });
        const QString stored = Scalar(QStringLiteral("SELECT GROUP_CONCAT(r, ' ') FROM (SELECT p.id || ':' || l.stan || ':' || brutto || ':' || "
                                                     "emerytalna_ubezpieczony || ':' || podatek || ':' || do_wyplaty AS r FROM lista_plac_pozycja p "
                                                     "JOIN lista_plac l ON l.id = p.id_lista_plac ORDER BY p.id)"));
        Db.Connection().Rollback();
        // Back to the usual setting, so that nothing run later keeps the whole check by accident.
        Repo.SetWholeApprovedCheck(false);
        return std::pair(message, stored);
    };
    for (const auto& change : changes) {
        const auto whole = outcome(change.Change, true);
        const auto fromChange = outcome(change.Change, false);
        EXPECT_EQ(fromChange, whole) << change.What;
        // The comparison above would also hold if both ways were wrong in the same manner. This
        // one ties the result to the expected decision.
        EXPECT_EQ(whole.first.contains(refused), change.Refused) << change.What << ": " << qPrintable(whole.first);
    }
}

// Builds a year full of cases where one month depends on another, runs it once with every approved
// item read whole and once without, and requires the same stored rows from both.
TEST_F(PayrollRecalcTest, AYearStoresTheSameItemsWhetherTheApprovedOnesAreReadWholeOrNot)
{
    // 80 000,00 a month crosses the tax threshold and the ZUS limit; PPK paid as next month's income; a second,
    // overlapping contract (costs limit); a contract ending in November (leave equivalent); an alimony title;
    // a correction of February paid in June's month of payment.
    const TEmploymentContract anna = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "80000");
    const qint32 jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    const TEmploymentContract jans = SavedContract(QStringLiteral("UP/2/2025"), EncodeDate(2025, 1, 2), "5000", jan);
    SavedContract(QStringLiteral("UP/3/2025"), EncodeDate(2025, 3, 1), "2000", jan);
    const qint32 ewa = AddPerson(QStringLiteral("Wrona"), QStringLiteral("Ewa"));
    TEmploymentContract ending = NewEmploymentContract(Company, ewa, EncodeDate(2025, 1, 2));
    ending.Number = QStringLiteral("UP/4/2025");
    ending.Position = QStringLiteral("Kadrowa");
    ending.MonthlySalary = Money("6000");
    ending.EndDate = EncodeDate(2025, 11, 30);
    Repo.SaveContract(ending, QStringLiteral("anna"));
    const qint32 piotr = AddPerson(QStringLiteral("Sowa"), QStringLiteral("Piotr"));
    const TEmploymentContract piotrs = SavedContract(QStringLiteral("UP/5/2025"), EncodeDate(2025, 1, 2), "7000", piotr);
    // Run after the last person is added, so that it reaches the statements of all four.
    Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1"));
    TPpkSettings ppk = NewPpkSettings(Company, EncodeDate(2025, 1, 1));
    ppk.Institution = QStringLiteral("PFR TFI");
    // The income from one month's PPK payment is counted in the next month, so each item depends
    // on what an earlier, approved list stored.
    ppk.IncomeMoment = TPpkIncomeMoment::pimNextMonth;
    Repo.SavePpkSettings(ppk, QStringLiteral("anna"));
    for (const qint32 member : {Person, jan}) {
        TPpkMember m = NewPpkMember(Company, member, EncodeDate(2025, 1, 1));
        m.EmployeeBasic = Currency::FromInt(2);
        Repo.SavePpkMember(m, QStringLiteral("anna"));
    }
    TDeductionTitle alimony = NewDeductionTitle(Company, piotr, EncodeDate(2025, 3, 1));
    alimony.Kind = TDeductionKind::dkAlimony;
    alimony.Creditor = QStringLiteral("Komornik Jan Kowal");
    alimony.Reference = QStringLiteral("Km 12/25");
    alimony.MonthlyAmount = Money("500");
    Repo.SaveDeduction(alimony, QStringLiteral("anna"));

    // Reads whatever columns the query returns, so with SELECT * a column added to a table later
    // is compared as well.
    const auto rows = [&](const QString& ASql) {
        TDbQuery q(Db.Connection(), ASql);
        QStringList all;
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row << q.Fields(i).AsString();
            all << row.join(QLatin1Char('|'));
        }
        return all;
    };
    // Runs the twelve months in a transaction and returns the rows of three tables before rolling
    // it back, so the second run starts from the same contracts and an empty set of lists. Row ids
    // are compared too, so both runs must also insert in the same order.
    const auto year = [&](bool AWhole) {
        Repo.SetWholeCalculationItems(AWhole);
        Db.Connection().StartTransaction();
        for (int month = 1; month <= 12; ++month) {
            TPayroll p = Repo.NewPayroll(Company, 2025, month);
            Repo.SavePayroll(p, QStringLiteral("anna"));
            Repo.AddEmployees(p.Id, QStringLiteral("anna"));
            // The correction is paid on the same day as June's list and approved while June is
            // still a draft. The recalculation of June below then works with it already in place.
            if (month == 6) {
                const qint32 correction = AddPayroll(QStringLiteral("LP/K/2025"), 2025, 2, ToQDate(p.PaymentDate).toString(Qt::ISODate));
                Repo.AddItem(correction, anna.Id, QStringLiteral("anna"));
                Repo.ApprovePayroll(correction, QStringLiteral("anna"));
            }
            if (month == 9) {
                // A draft left open to the end, older than every later list; an item added and deleted on it.
                const qint32 open = AddPayroll(QStringLiteral("LP/D/2025"), 2025, 9, ToQDate(p.PaymentDate).toString(Qt::ISODate));
                Repo.AddItem(open, piotrs.Id, QStringLiteral("anna"));
                // The item is added and deleted at once. Nothing of it may remain: the open draft
                // ends the year with Piotr's item alone, which the count of one below confirms.
                Repo.DeleteItem(Repo.AddItem(open, jans.Id, QStringLiteral("anna")).Id);
            }
            // The list is calculated again just before approval, because the extra lists above may
            // have changed the income paid on the same day.
            Repo.RecalculatePayroll(p.Id);
            Repo.ApprovePayroll(p.Id, QStringLiteral("anna"));
        }
        const QStringList stored = rows(QStringLiteral("SELECT * FROM lista_plac_pozycja ORDER BY id")) +
                                   rows(QStringLiteral("SELECT * FROM lista_plac_skladnik ORDER BY id")) +
                                   rows(QStringLiteral("SELECT * FROM lista_plac_potracenie ORDER BY id"));
        // The year reached what it means to show.
        const auto count = [&](const QString& AWhere) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + AWhere).toInt(); };
        // Two equal runs prove little if the year never met the hard cases. These counts fail when
        // changed rates or amounts stop it from crossing a limit.
        EXPECT_GT(count(QStringLiteral("lista_plac_pozycja WHERE podstawa_32 > 0")), 0) << "threshold crossed";
        EXPECT_GT(count(QStringLiteral("lista_plac_pozycja WHERE brutto = 80000 AND podstawa_emerytalna < 80000")), 0) << "ZUS limit";
        EXPECT_GT(count(QStringLiteral("lista_plac_pozycja WHERE ppk_przychod > 0")), 0) << "PPK income";
        EXPECT_GT(count(QStringLiteral("lista_plac_potracenie")), 0) << "alimony";
        EXPECT_EQ(count(QStringLiteral("lista_plac_pozycja p JOIN lista_plac l ON l.id = p.id_lista_plac WHERE l.stan <> 2")), 1) << "open draft";
        EXPECT_EQ(count(QStringLiteral("lista_plac_skladnik WHERE rodzaj = %1 AND kwota > 0")
                            .arg(PayComponentKindToDb(TPayComponentKind::pckLeaveEquivalent))),
                  1)
            << "leave equivalent";
        Db.Connection().Rollback();
        Repo.SetWholeCalculationItems(false);
        return stored;
    };
    const QStringList whole = year(true);
    EXPECT_EQ(year(false), whole);
}

// Repo keeps approved items between operations. Here a second repository changes January behind
// its back, and February recalculated by Repo must still follow what is stored.
TEST_F(PayrollRecalcTest, ApprovedItemsKeptBetweenOperationsFollowAnotherStationsWrites)
{
    // 80 000,00 a month: February's tax depends on January's income (the threshold).
    SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "80000");
    const qint32 january = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 1, QStringLiteral("2025-01-31"));
    const qint32 february = AddPayroll(QStringLiteral("LP/2/2025"), 2025, 2, QStringLiteral("2025-02-28"));
    // Another station, and one that has kept nothing, over the same database; this one first reads the
    // person's items with January approved.
    TPayrollRepository other{&Db.Connection(), Rates, {}};
    other.AddEmployees(january, QStringLiteral("ewa"));
    other.ApprovePayroll(january, QStringLiteral("ewa"));
    other.AddEmployees(february, QStringLiteral("ewa"));
    // There is one contract, so February's list has a single item.
    const qint32 item = Repo.GetItems(february).first().Id;
    const QString asApproved = StoredRows(item);
    // Recalculates February twice, first with Repo and what it has kept, then with a repository
    // made on the spot that has kept nothing. Both must store the same rows; the text is returned
    // for comparison with earlier states.
    const auto recalculated = [&] {
        Repo.RecalculatePayroll(february);
        const QString kept = StoredRows(item);
        TPayrollRepository fresh{&Db.Connection(), Rates, {}};
        fresh.RecalculatePayroll(february);
        EXPECT_EQ(kept, StoredRows(item));
        return kept;
    };
    // The first run also gives Repo its reading of the approved January, which the writes below
    // then make out of date.
    EXPECT_EQ(recalculated(), asApproved);

    // Withdrawn, paid more and approved again.
    other.UnapprovePayroll(january, QStringLiteral("ewa"));
    TPayrollItem paid = other.GetItems(january).first();
    // Twenty hours of overtime raise January's income and so February's tax. If Repo still used
    // its old January, the result would equal asApproved.
    paid.Overtime50 = Money("20");
    other.SaveItem(paid, QStringLiteral("ewa"));
    other.ApprovePayroll(january, QStringLiteral("ewa"));
    EXPECT_NE(recalculated(), asApproved);

    // Withdrawn and its item deleted: February stands alone.
    other.UnapprovePayroll(january, QStringLiteral("ewa"));
    other.DeleteItem(other.GetItems(january).first().Id);
    EXPECT_NE(recalculated(), asApproved);
    // Only February's item is left, so its last result rests on no earlier income.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_pozycja")), QStringLiteral("1"));
}

TEST_F(PayrollRecalcTest, ABillsGuardReadsTheApprovedItemsForAUserOfCivilContractsAlone)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 april = AddPayroll(QStringLiteral("LP/4/2025"), 2025, 4, QStringLiteral("2025-05-09"));
    ItemOn(april, c);
    Repo.RecalculatePerson(Person, 0, true);
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(april));

    // The user changes only after the lists are prepared, because this one has no right to payroll
    // data.
    SignInWith({QStringLiteral("CIVIL_CONTRACTS:edycja")});
    EXPECT_EQ(MessageOf([&] { Repo.GetPersonItems(Person); }), NoPermissionMessage(upView)) << "the items are not his to read";
    // BillsChanging returns a function, which is called here with a date. An empty message means
    // that it raised no error, although the same user was refused the person's items a line
    // earlier.
    EXPECT_EQ(MessageOf([&] { Repo.BillsChanging(Person)(EncodeDate(2025, 1, 1)); }), QString()) << "his bill's guard reads them";
}

// December 2024 is paid on 10 January 2025, so a recalculation from 1 January 2025 must include
// it. November, paid on 29 November 2024, is left out.
TEST_F(PayrollRecalcTest, TheFromYearCountsThePaymentYearToo)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2024"), EncodeDate(2024, 1, 2), "5000");
    const qint32 december = ItemOn(AddPayroll(QStringLiteral("LP/12/2024"), 2024, 12, QStringLiteral("2025-01-10")), c);
    const qint32 november = ItemOn(AddPayroll(QStringLiteral("LP/11/2024"), 2024, 11, QStringLiteral("2024-11-29")), c);
    Repo.RecalculatePerson(Person, EncodeDate(2025, 1, 1), false);
    EXPECT_EQ(Item(december).Gross, Money("5000"));
    // A gross of zero is what ItemOn stored, so the item was not touched at all.
    EXPECT_EQ(Item(november).Gross, Currency()) << "left as stored";
    Repo.RecalculatePerson(Person, 0, false);
    EXPECT_EQ(Item(november).Gross, Money("5000"));
}

TEST_F(PayrollRecalcTest, NoRatesFailBeforeAnythingIsRead)
{
    Repo.SetRates({});
    TPayrollItem item;
    // No contract with this id was saved. The message about rates therefore shows that they are
    // checked before the contract is looked for.
    item.ContractId = 12345;
    EXPECT_EQ(MessageOf([&] { Repo.CalculateWith(item, {}, {}, true, {}); }),
              QStringLiteral("Brak stawek składek i podatku (moduł Wskaźniki) - nie można wyliczyć listy płac."));
}

// Everything is prepared under the fixture's user, then tried with a right to view only and after
// that with a right to add. Neither may edit or delete.
TEST_F(PayrollRecalcTest, RightsAreAskedOfTheSessionUser)
{
    const TEmploymentContract stored = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    TEmploymentContract fresh = NewEmploymentContract(Company, Person, EncodeDate(2025, 6, 1));
    fresh.Number = QStringLiteral("UP/2/2025");
    fresh.Position = QStringLiteral("Księgowa");
    fresh.MonthlySalary = Money("5000");
    TEmploymentContract edited = stored;
    edited.Notes = QStringLiteral("aneks");
    TEmploymentChange change = NewEmploymentChange(stored, stored.Terms(), EncodeDate(2025, 4, 1));
    change.MonthlySalary = Money("5500");

    // The sum of versions is included next to the count, so an edit that got through would show
    // even though it adds no row.
    const auto count = [&] {
        return Scalar(QStringLiteral("SELECT COUNT(*) || '/' || SUM(wersja) FROM umowa_o_prace")) +
               Scalar(QStringLiteral("SELECT COUNT(*) FROM umowa_o_prace_zmiana"));
    };
    const QString before = count();
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:podglad")});
    for (const auto& write : std::initializer_list<std::function<void()>>{
             [&] { Repo.SaveContract(fresh, QStringLiteral("anna")); }, [&] { Repo.SaveContract(edited, QStringLiteral("anna")); },
             [&] { Repo.SaveChange(change, QStringLiteral("anna")); }, [&] { Repo.DeleteContract(stored.Id); }})
        EXPECT_THROW(write(), EPayrollError);
    EXPECT_EQ(count(), before);

    // Adding is not editing, and the recalculation runs under the write's right.
    SignInWith({QStringLiteral("EMPLOYMENT_CONTRACTS:dodawanie")});
    // The same object was refused under the view right a moment ago. It must still count as new,
    // or this save would be taken for an edit and refused.
    Repo.SaveContract(fresh, QStringLiteral("anna"));
    Repo.SaveChange(change, QStringLiteral("anna"));
    EXPECT_THROW(Repo.SaveContract(edited, QStringLiteral("anna")), EPayrollError);
    EXPECT_THROW(Repo.DeleteChange(change.Id), EPayrollError);
}

// February's list is paid in March and approved, March's is paid in April and open. A statement
// valid from 1 April must change the tax of the second only.
TEST_F(PayrollRecalcTest, AStatementSavedInTheRegisterRecalculatesTheDraftItemsFromItsDay)
{
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 approved = ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 2, QStringLiteral("2025-03-10")), c);
    Repo.RecalculatePerson(Person, 0, true);
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = (SELECT id_lista_plac FROM lista_plac_pozycja WHERE id = %1)").arg(approved));
    const qint32 draft = ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 3, QStringLiteral("2025-04-10")), c);
    Repo.RecalculatePerson(Person, 0, true);
    // The starting point: 12 % of 4 065 is 487,80, less the reduction of 300,00 gives 187,80,
    // rounded to 188.
    ASSERT_EQ(Item(draft).Tax, Money("188"));

    // The PIT-2 withdrawn from April on: the March list paid in April loses the reduction, February keeps it.
    TPersonStatement withdrawn = Repo.Persons().StatementOn(Person, EncodeDate(2025, 4, 1));
    // An id of 0 turns the copy of the statement in force into a new one, so the earlier statement
    // stays for the days before April.
    withdrawn.Id = 0;
    withdrawn.ValidFrom = EncodeDate(2025, 4, 1);
    withdrawn.Pit2 = p2None;
    Repo.Persons().SaveStatement(withdrawn, QStringLiteral("anna"));
    // Without the reduction the whole 487,80 is due, rounded to 488.
    EXPECT_EQ(Item(draft).Tax, Money("488"));
    EXPECT_EQ(Item(approved).Tax, Money("188"));
}

// The payroll's hook on the register's bills: a bill saved for an employee recalculates the person's draft
// items inside the bill's write, so a stale stored item is put right.
TEST_F(PayrollRecalcTest, ABillSavedInTheRegisterRecalculatesTheDraftItems)
{
    Repo.Persons().SetRates(std::make_shared<TFixedContractRates>(Rates));
    const TEmploymentContract c = SavedContract(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
    const qint32 draft = ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-10")), c);
    Repo.RecalculatePerson(Person, 0, true);
    // Plants figures that no calculation gives, straight in the table so that nothing recalculates
    // them. They can disappear only if saving the bill recalculates the item.
    Exec(QStringLiteral("UPDATE lista_plac_pozycja SET podatek = 1, do_wyplaty = 1 WHERE id = %1").arg(draft));
    const TCivilContract mandate =
        AddMandate(Person, QStringLiteral("UZ/1/2025"), QStringLiteral("2025-03-01"), QStringLiteral("Porządkowanie archiwum"));
    TContractBill bill = NewContractBill(mandate, EncodeDate(2025, 3, 20));
    bill.Number = QStringLiteral("R/1/2025");
    bill.Gross = Money("1000");
    Repo.Persons().SaveBill(bill, QStringLiteral("anna"));

    const TPayrollItem afterSave = Item(draft);
    EXPECT_NE(afterSave.Tax, Money("1")) << "the bill's save left the draft item as it was stored";
    // Recalculating directly must give the same tax and net, so the hook stored a full result and
    // not merely a different one.
    Repo.RecalculatePerson(Person, 0, true);
    EXPECT_EQ(Item(draft).Tax, afterSave.Tax);
    EXPECT_EQ(Item(draft).Net, afterSave.Net);
}

} // namespace
