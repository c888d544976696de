// The bonus store over a payroll database: names of types, thresholds, grants against approved lists, group
// grants, the sales register guarded by the bonuses computed from it, stale copies and the rights asked.

#include "payroll/additions/uPayrollBonusRepository.h"

#include "payroll/additions/tests/BonusTestValues.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"

#include "payroll/model/uPayrollTypes.h"
#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

namespace bonustest {

// Every test starts with one person who has a contract from the start of 2025. SavedContract, List
// and SavedType write to the store, whereas January and Sales just build an object that the test
// may alter before saving. PaidOn writes a pay component directly with SQL.
class BonusRepositoryTest : public TPayrollStoreTest {
protected:
    BonusRepositoryTest()
    {
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        // The contract needs the id of the person, so the person has to be stored first.
        Contract = SavedContract(Person);
    }

    // A company of 0 means the company of the fixture. The id is filled in by the save and is what
    // the payroll items refer to.
    qint32 SavedContract(qint32 APerson, qint32 ACompany = 0, Currency ASalary = M("6000"))
    {
        TEmploymentContract c = NewEmploymentContract(ACompany ? ACompany : Company, APerson, D(2025, 1, 1));
        c.Number = QStringLiteral("UP/%1/2025").arg(APerson);
        c.Position = QStringLiteral("Handlowiec");
        c.MonthlySalary = ASalary;
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c.Id;
    }

    // A list of the month with the person's item on it, approved when asked.
    TPayroll List(int AMonth, bool AApproved, qint32 AContract = 0)
    {
        TPayroll p = Repo.NewPayroll(Company, 2025, AMonth);
        // The item and the approval work through the id of the list, so the list is saved first,
        // and the approval comes last because the item has to be on it by then.
        Repo.SavePayroll(p, QStringLiteral("anna"));
        Repo.AddItem(p.Id, AContract ? AContract : Contract, QStringLiteral("anna"));
        if (AApproved)
            Repo.ApprovePayroll(p.Id, QStringLiteral("anna"));
        // The item and the approval were given the id alone, so p is read again to carry what they
        // changed.
        Repo.FindPayroll(p.Id, p);
        return p;
    }

    TBonusType SavedType(const QString& AName, TBonusMethod AMethod = TBonusMethod::bmAmount)
    {
        TBonusType t = TBonusType::New(Company);
        t.Name = AName;
        t.Method = AMethod;
        // The 500 is a fixed amount by default. It also serves as a valid percentage, being under
        // the limit of 1000, until a test sets its own.
        t.Value = M("500");
        // The steps are given in falling order so that a test can see them come back sorted.
        if (AMethod == TBonusMethod::bmSales)
            t.Thresholds = {{M("10000"), M("2")}, {M("0"), M("1")}};
        // The blanks around the user name let a test check that it is trimmed. The save also
        // updates t, so the caller gets the stored state with its id and version.
        Bonus.SaveBonusType(t, QStringLiteral(" anna "));
        return t;
    }

    // A grant for January paid in February: the month it is for and the month of its list differ,
    // so a test can tell which of them a rule looks at.
    TBonusGrant January(const TBonusType& AType, qint32 APerson = 0)
    {
        TBonusGrant g = TBonusGrant::New(Company, AType.Id, APerson ? APerson : Person);
        g.ForFrom = D(2025, 1, 1);
        g.ForTo = D(2025, 1, 31);
        g.PayYear = 2025;
        g.PayMonth = 2;
        return g;
    }

    TBonusSales Sales(TDateTime AFrom, TDateTime ATo, const char* AAmount)
    {
        TBonusSales s = TBonusSales::New(Company, Person);
        s.DateFrom = AFrom;
        s.DateTo = ATo;
        s.Amount = M(AAmount);
        return s;
    }

    // Puts the grant on the list's item as the payroll calculation stores a bonus component (after the
    // approval: its last recalculation would put the calculated components anew).
    void PaidOn(const TPayroll& AList, qint32 AGrantId)
    {
        // The SELECT finds the items of the list, so one component is added per item, and a list
        // made by List has one. The component points to the grant through id_zrodla, which is how
        // the grant is later recognised as paid. The amount is always 300, unlike the 500 of the
        // type, so the two cannot be confused.
        Exec(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, kolejnosc, id_zrodla) SELECT p.id, %1, "
                            "'Premia', 300, 90, %2 FROM lista_plac_pozycja p WHERE p.id_lista_plac = %3")
                 .arg(PayComponentKindToDb(TPayComponentKind::pckBonusGrant))
                 .arg(AGrantId)
                 .arg(AList.Id));
    }

    // Counts of types, thresholds, grants and sales, in this order. One text lets a test check at
    // once that a refused write left nothing behind in the four tables.
    QString Stored()
    {
        return Scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM premia_rodzaj) || '/' || (SELECT COUNT(*) FROM premia_rodzaj_prog) || '/' || "
                                     "(SELECT COUNT(*) FROM premia) || '/' || (SELECT COUNT(*) FROM premia_sprzedaz)"));
    }

    TPayrollBonusRepository Bonus{&Repo};
    qint32 Person = 0;
    qint32 Contract = 0;
};

TEST_F(BonusRepositoryTest, TypeNamesAreUniqueWithoutTheCaseOfLatinLetters)
{
    TBonusType bonus = SavedType(QStringLiteral("Bonus"));
    EXPECT_EQ(bonus.CreatedBy, QStringLiteral("anna")) << "the user trimmed";
    TBonusType shouted = TBonusType::New(Company);
    shouted.Name = QStringLiteral("BONUS");
    // The message quotes the name as typed now, not the stored spelling.
    EXPECT_EQ(MessageOf([&] { Bonus.SaveBonusType(shouted, QStringLiteral("anna")); }),
              QStringLiteral("Rodzaj premii „BONUS” już jest - popraw go zamiast dodawać nowy."));
    // Only A to Z are folded: "Ł" and "ł" are two names.
    SavedType(QStringLiteral("Łączna"));
    TBonusType lower = TBonusType::New(Company);
    lower.Name = QStringLiteral("łączna");
    EXPECT_NO_THROW(Bonus.SaveBonusType(lower, QStringLiteral("anna")));

    bonus.Name = QStringLiteral("BONUS");
    // A type is not compared with itself, otherwise changing the case of its own name would be
    // refused as a duplicate.
    Bonus.SaveBonusType(bonus, QStringLiteral("anna"));
    EXPECT_EQ(bonus.Name, QStringLiteral("BONUS")) << "its own name in another case";
    // One update after the first save gives version 1, so a new row starts at 0.
    EXPECT_EQ(bonus.Version, 1);
}

TEST_F(BonusRepositoryTest, ThresholdsAreReplacedAndDroppedWithTheSalesMethod)
{
    TBonusType sales = SavedType(QStringLiteral("Od sprzedaży"), TBonusMethod::bmSales);
    ASSERT_EQ(sales.Thresholds.size(), 2);
    EXPECT_EQ(sales.Thresholds[0].SalesFrom, M("0")) << "stored sorted";
    // This column follows from the absence kinds: it is 1 for the default set and becomes 0 below,
    // once the set is emptied.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT zmniejszana FROM premia_rodzaj WHERE id = %1").arg(sales.Id)), QStringLiteral("1"));

    // The new list replaces the stored one and is not merged with it: two steps before, one after.
    sales.Thresholds = {{M("5000"), M("3")}};
    Bonus.SaveBonusType(sales, QStringLiteral("anna"));
    ASSERT_EQ(sales.Thresholds.size(), 1);
    EXPECT_EQ(sales.Thresholds[0].SalesFrom, M("5000"));

    // The object still holds a step when it is saved. Since the method no longer uses steps, the
    // save deletes the stored ones and empties the list in the object as well.
    sales.Method = TBonusMethod::bmAmount;
    sales.AbsenceKinds = {};
    Bonus.SaveBonusType(sales, QStringLiteral("anna"));
    EXPECT_TRUE(sales.Thresholds.isEmpty());
    EXPECT_EQ(Stored(), QStringLiteral("1/0/0/0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT zmniejszana FROM premia_rodzaj WHERE id = %1").arg(sales.Id)), QStringLiteral("0"));
}

TEST_F(BonusRepositoryTest, StaleCopiesAreRefusedWithWhoChangedThem)
{
    TBonusType type = SavedType(QStringLiteral("Kwartalna"));
    // The copy keeps the version from before the next save. A save compares that version with the
    // stored one, which is how the conflict is noticed.
    TBonusType stale = type;
    type.Notes = QStringLiteral("zmiana");
    Bonus.SaveBonusType(type, QStringLiteral("beata"));
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Bonus.SaveBonusType(stale, QStringLiteral("anna")); }),
              QStringLiteral("Rodzaj premii zmienił w międzyczasie inny użytkownik (beata) - zamknij okno i otwórz je ponownie."));

    TBonusGrant grant = January(type);
    Bonus.SaveBonusGrant(grant, QStringLiteral("anna"));
    TBonusGrant staleGrant = grant;
    // Nothing in the grant was changed, but the save still counts as one and makes the copy stale.
    Bonus.SaveBonusGrant(grant, QStringLiteral("beata"));
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Bonus.SaveBonusGrant(staleGrant, QStringLiteral("anna")); }),
              QStringLiteral("Premię zmienił w międzyczasie inny użytkownik (beata) - zamknij okno i otwórz je ponownie."));

    // The grant saved above refers to the type, which therefore cannot be deleted; the message
    // offers making it inactive as the other way out.
    EXPECT_EQ(MessageOf([&] { Bonus.DeleteBonusType(type.Id); }),
              QStringLiteral("Rodzaj premii „Kwartalna” ma przyznane premie - usuń je albo oznacz rodzaj jako nieaktywny."));
}

TEST_F(BonusRepositoryTest, GrantsGoToDraftListsOnly)
{
    const TBonusType type = SavedType(QStringLiteral("Uznaniowa"));
    const TPayroll approved = List(2, true);
    TBonusGrant onApproved = January(type);
    // The list is named outright here, so the refusal is about that list. Further below no list is
    // named, and the month decides.
    onApproved.PayrollId = approved.Id;
    EXPECT_EQ(MessageOf([&] { Bonus.SaveBonusGrant(onApproved, QStringLiteral("anna")); }),
              QStringLiteral("Lista płac %1 jest zatwierdzona - premię można wypłacić na liście roboczej.").arg(approved.Number));

    // No list chosen: the approved item of the month refuses it though a draft list of the month exists.
    TPayroll draft = Repo.NewPayroll(Company, 2025, 2);
    Repo.SavePayroll(draft, QStringLiteral("anna"));
    // The pay month set by January is February, the month of the approved list that already holds
    // the person.
    TBonusGrant noList = January(type);
    EXPECT_EQ(MessageOf([&] { Bonus.SaveBonusGrant(noList, QStringLiteral("anna")); }),
              QStringLiteral("Lista płac %1 za %2 z pracownikiem jest zatwierdzona - wskaż listę roboczą (np. listę premii) albo cofnij "
                             "zatwierdzenie.")
                  .arg(approved.Number, MonthYearText(2025, 2)));

    const qint32 other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454"));
    // A list of another company is treated as not found, although its id exists.
    TPayroll foreign = Repo.NewPayroll(other, 2025, 3);
    Repo.SavePayroll(foreign, QStringLiteral("anna"));
    TBonusGrant onForeign = January(type);
    onForeign.PayrollId = foreign.Id;
    EXPECT_EQ(MessageOf([&] { Bonus.SaveBonusGrant(onForeign, QStringLiteral("anna")); }),
              QStringLiteral("Nie znaleziono listy płac do wypłaty - wybierz listę jeszcze raz."));

    TBonusGrant onDraft = January(type);
    onDraft.PayrollId = draft.Id;
    // July contradicts the chosen list on purpose. The list wins, and the save writes its month
    // back into the object together with the names of the type and the person.
    onDraft.PayMonth = 7;
    Bonus.SaveBonusGrant(onDraft, QStringLiteral("anna"));
    EXPECT_EQ(onDraft.PayMonth, 2) << "the list's month";
    EXPECT_EQ(onDraft.TypeName, QStringLiteral("Uznaniowa"));
    EXPECT_EQ(onDraft.PersonName, QStringLiteral("Nowak Anna"));
    EXPECT_EQ(Stored(), QStringLiteral("1/0/1/0"));

    // Once paid on an approved list the grant is neither changed nor deleted.
    const TPayroll march = List(3, true);
    // The grant was planned for the February draft but is put on the March list. What counts as
    // paid is the component that refers to the grant, not the list chosen in it, so the number
    // read back below is the one of March.
    PaidOn(march, onDraft.Id);
    const QString paid = QStringLiteral("Premia jest na zatwierdzonej liście płac %1 - najpierw cofnij zatwierdzenie listy.").arg(march.Number);
    EXPECT_EQ(MessageOf([&] { Bonus.SaveBonusGrant(onDraft, QStringLiteral("anna")); }), paid);
    EXPECT_EQ(MessageOf([&] { Bonus.DeleteBonusGrant(onDraft.Id); }), paid);
    TBonusGrant read;
    ASSERT_TRUE(Bonus.FindBonusGrant(onDraft.Id, read));
    EXPECT_TRUE(read.Approved);
    EXPECT_EQ(read.PayrollNumber, march.Number);
    // The amount is taken from the component on the list, not computed from the type, which would
    // give 500.
    EXPECT_EQ(read.PaidAmount, M("300"));
    EXPECT_EQ(read.PaymentText(), QStringLiteral("na liście %1 (zatwierdzona)").arg(march.Number));
}

TEST_F(BonusRepositoryTest, GroupGrantIsAllOrNothing)
{
    const TBonusType type = SavedType(QStringLiteral("Świąteczna"));
    const qint32 second = AddPerson(QStringLiteral("Kowalski"), QStringLiteral("Jan"));
    const qint32 other = Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454"));
    const qint32 stranger = AddPerson(QStringLiteral("Obcy"), QStringLiteral("Piotr"), other);
    // The stranger comes last, after two persons who are accepted, so the zero grants counted next
    // prove that the first two were undone or never written.
    EXPECT_EQ(MessageOf([&] { Bonus.GrantToGroup(January(type), {Person, second, stranger}, QStringLiteral("anna")); }),
              QStringLiteral("Pracownik nie należy do firmy."));
    EXPECT_EQ(Stored(), QStringLiteral("1/0/0/0"));

    EXPECT_EQ(Bonus.GrantToGroup(January(type), {Person, second}, QStringLiteral("anna")), 2);
    // A person of 0 means everyone, and below a year of 0 means every year.
    const TBonusGrants grants = Bonus.GetBonusGrants(Company, 2025, 0);
    ASSERT_EQ(grants.size(), 2);
    // Anna was granted first, so this order comes from the sorting by name and not from the order
    // of saving.
    EXPECT_EQ(grants[0].PersonName, QStringLiteral("Kowalski Jan")) << "by name within the month";
    EXPECT_EQ(Bonus.GetBonusGrants(Company, 2024, 0).size(), 0);
    EXPECT_EQ(Bonus.GetBonusGrants(Company, 0, Person).size(), 1);
}

TEST_F(BonusRepositoryTest, SalesFeedingAnApprovedBonusStayAsTheyAre)
{
    const TBonusType type = SavedType(QStringLiteral("Od sprzedaży"), TBonusMethod::bmSales);
    TBonusSales january = Sales(D(2025, 1, 1), D(2025, 1, 31), "12000");
    Bonus.SaveSales(january, QStringLiteral("anna"));
    // Two grants for the same month: this one takes its sales from the register, the other brings
    // its own figure. They differ in whether a change of the register can alter them.
    TBonusGrant fromRegister = January(type);
    Bonus.SaveBonusGrant(fromRegister, QStringLiteral("anna"));
    TBonusGrant ownFigure = January(type);
    ownFigure.Sales = M("1000");
    Bonus.SaveBonusGrant(ownFigure, QStringLiteral("anna"));
    // 12 000 reaches the step from 10 000, and its 2 % applies to the whole amount. Tiered steps
    // would give 100 + 40 = 140 instead.
    EXPECT_EQ(Bonus.GrantComputation(fromRegister).Amount, M("240")) << "2 % of the register's 12 000";
    EXPECT_EQ(Bonus.GrantComputation(ownFigure).Amount, M("10")) << "1 % of its own 1 000";

    const TPayroll february = List(2, true);
    // The grant with its own figure is paid first and alone, so the save below shows that
    // overlapping dates are not enough to block the register.
    PaidOn(february, ownFigure.Id);
    january.Amount = M("13000");
    EXPECT_NO_THROW(Bonus.SaveSales(january, QStringLiteral("anna"))) << "a grant with its own figure does not block";

    // From here a paid amount rests on the January entry, so changing or deleting that entry would
    // leave the approved list at odds with its source.
    PaidOn(february, fromRegister.Id);
    const QString used = QStringLiteral("Premia „Od sprzedaży” za %1 liczona z tej sprzedaży jest na zatwierdzonej liście płac %2 - najpierw "
                                        "cofnij zatwierdzenie listy.")
                             .arg(MonthYearText(2025, 1), february.Number);
    january.Amount = M("14000");
    EXPECT_EQ(MessageOf([&] { Bonus.SaveSales(january, QStringLiteral("anna")); }), used);
    EXPECT_EQ(MessageOf([&] { Bonus.DeleteSales(january.Id); }), used);
    TBonusSales march = Sales(D(2025, 3, 1), D(2025, 3, 31), "500");
    EXPECT_NO_THROW(Bonus.SaveSales(march, QStringLiteral("anna"))) << "another period";
    // Entries are chosen by overlap: the January one starts before the range but reaches into it,
    // while the March one lies outside.
    EXPECT_EQ(Bonus.GetSales(Company, D(2025, 1, 15), D(2025, 2, 28), 0).size(), 1);
    // 13 000 + 500: the change to 13 000 was stored, and the refused one to 14 000 was not.
    EXPECT_EQ(Bonus.SalesTotal(Person, D(2025, 1, 1), D(2025, 3, 31)), M("13500"));
}

TEST_F(BonusRepositoryTest, GrantComputationUsesTheContractOfThePeriod)
{
    TBonusType percent = SavedType(QStringLiteral("Procentowa"), TBonusMethod::bmPercent);
    // Replaces the 500 from the helper, so the grant is 10 % of the salary.
    percent.Value = M("10");
    Bonus.SaveBonusType(percent, QStringLiteral("anna"));
    TBonusGrant quarter = January(percent);
    // The monthly base is multiplied by the months of the period: 6 000 × 10 % × 3 = 1 800.
    quarter.ForTo = D(2025, 3, 31);
    EXPECT_EQ(Bonus.GrantAmount(quarter), M("1800")) << "10 % of 6 000 over three months";

    const qint32 hourlyPerson = AddPerson(QStringLiteral("Zając"), QStringLiteral("Ewa"));
    TEmploymentContract hourly = NewEmploymentContract(Company, hourlyPerson, D(2025, 1, 1));
    hourly.Number = QStringLiteral("UP/9/2025");
    hourly.Position = QStringLiteral("Kasjer");
    // An hourly contract has no monthly salary, so the base is built from the rate, the working
    // hours of the month and the part of full time. January 2025 has 21 working days after two
    // public holidays, and 21 × 8 = 168.
    hourly.PayKind = TEmploymentPayKind::epkHourly;
    hourly.HourlyRate = M("30");
    hourly.WorkTimeNumerator = 1;
    hourly.WorkTimeDenominator = 2;
    Repo.SaveContract(hourly, QStringLiteral("anna"));
    TBonusGrant half = January(percent, hourlyPerson);
    // 30,00 × 168 hours of January 2025 × 1/2 = 2 520,00, of which 10 %.
    EXPECT_EQ(Bonus.GrantAmount(half), M("252"));

    // A type that does not exist does not throw: the computation comes back with no threshold,
    // shown as -1, and an amount of 0.
    TBonusGrant unknownType = January(percent);
    unknownType.TypeId = 999;
    EXPECT_EQ(Bonus.GrantComputation(unknownType).Threshold, -1);
    EXPECT_EQ(Bonus.GrantAmount(unknownType), M("0"));
}

TEST_F(BonusRepositoryTest, EveryWriteAsksTheRightFirst)
{
    TBonusType type = SavedType(QStringLiteral("Roczna"));
    TBonusGrant grant = January(type);
    Bonus.SaveBonusGrant(grant, QStringLiteral("anna"));
    TBonusSales sales = Sales(D(2025, 1, 1), D(2025, 1, 31), "100");
    Bonus.SaveSales(sales, QStringLiteral("anna"));
    // The counts show inserts and deletes, and the sum of versions shows an update of a type,
    // which would leave the counts unchanged.
    const QString before = Stored() + Scalar(QStringLiteral("SELECT SUM(wersja) FROM premia_rodzaj"));

    // From here the user may just view. The stored rows had to be made before, while writing was
    // still allowed.
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    // The stored objects are copied inside the lambdas, so running a write does not alter the
    // type, grant or sales that the other cases use. Two entries are called again by index below,
    // so new cases belong at the end.
    const struct {
        const char* Name;
        std::function<void()> Write;
    } writes[] = {
        {"new type", [&] { TBonusType t = TBonusType::New(Company); t.Name = QStringLiteral("Nowa"); Bonus.SaveBonusType(t, QStringLiteral("anna")); }},
        {"stored type", [&] { TBonusType t = type; Bonus.SaveBonusType(t, QStringLiteral("anna")); }},
        {"type delete", [&] { Bonus.DeleteBonusType(type.Id); }},
        {"new grant", [&] { TBonusGrant g = January(type); Bonus.SaveBonusGrant(g, QStringLiteral("anna")); }},
        {"stored grant", [&] { TBonusGrant g = grant; Bonus.SaveBonusGrant(g, QStringLiteral("anna")); }},
        {"group grant", [&] { Bonus.GrantToGroup(January(type), {Person}, QStringLiteral("anna")); }},
        {"grant delete", [&] { Bonus.DeleteBonusGrant(grant.Id); }},
        {"new sales", [&] { TBonusSales s = Sales(D(2025, 2, 1), D(2025, 2, 28), "1"); Bonus.SaveSales(s, QStringLiteral("anna")); }},
        {"stored sales", [&] { TBonusSales s = sales; Bonus.SaveSales(s, QStringLiteral("anna")); }},
        {"sales delete", [&] { Bonus.DeleteSales(sales.Id); }},
        {"import", [&] { Bonus.ImportSales(Company, QStringLiteral("Nowak Anna;2025-04;100"), QStringLiteral("anna")); }},
    };
    for (const auto& w : writes)
        EXPECT_THROW(w.Write(), EPayrollError) << w.Name;
    // Throwing is not enough: the refusal has to come before anything is written.
    EXPECT_EQ(Stored() + Scalar(QStringLiteral("SELECT SUM(wersja) FROM premia_rodzaj")), before);

    // With the right to add but not to edit, updating the stored type still fails while a new
    // grant goes through, so the two rights are asked separately.
    SignInWith({QStringLiteral("PAYROLLS:dodawanie")});
    EXPECT_THROW(writes[1].Write(), EPayrollError) << "a stored type needs the edit right";
    EXPECT_NO_THROW(writes[3].Write());
}

} // namespace bonustest
