// PPK settings and memberships, deduction titles and the ZUS filing marks stored and carried into the
// items' calculation; the PPK month, files and reminders; what a civil-contract bill learns from the payroll.

#include "payroll/storage/tests/PayrollTestRows.h"

#include "payroll/storage/uPayrollAdditionsLink.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/MessageOf.h"

namespace {

// Amounts enter as text, so an expected value such as 2242.91 does not pass through a binary
// double before it is compared.
Currency Pk(const char* AText)
{
    return Currency::FromString(QString::fromLatin1(AText));
}

// The stored form of an account: 26 digits without the spaces a user types between the groups.
const QString PkAccount = QStringLiteral("60102010260000042270201111");

// A test starts with one person, Nowak Anna, in the company of the base class. The Saved… helpers
// write through Repo and return the object as the save left it, so a test can go on to edit or
// delete the stored row with it. Other helpers return unsaved objects or read item rows straight
// from the table.
class PayrollPpkTest : public TPayrollRowsTest {
protected:
    PayrollPpkTest()
    {
        // The person has to exist before the UPDATE below, which has no WHERE and reaches just the
        // declaration rows present at that moment. A test that adds a second person and expects
        // the same tax runs the UPDATE again.
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        // PIT-2 for one twelfth of the reducing amount.
        Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1"));
    }

    // Leaves the payment account unset, which the test of the company's own reminder relies on.
    // The default moment makes the employer's contribution of one month the person's income of the
    // next.
    TPpkSettings SavedSettings(TDateTime AFrom, TPpkIncomeMoment AMoment = TPpkIncomeMoment::pimNextMonth)
    {
        TPpkSettings s = NewPpkSettings(Company, AFrom);
        s.Institution = QStringLiteral("PFR TFI");
        s.IncomeMoment = AMoment;
        Repo.SavePpkSettings(s, QStringLiteral("anna"));
        return s;
    }

    // Sets the employee's 2 % and leaves the employer's rates as NewPpkMember gives them; the
    // tests then expect an employer's rate of 1,5 %.
    TPpkMember SavedMember(qint32 APerson, TDateTime AFrom)
    {
        TPpkMember m = NewPpkMember(Company, APerson, AFrom);
        m.EmployeeBasic = Currency::FromInt(2);
        Repo.SavePpkMember(m, QStringLiteral("anna"));
        return m;
    }

    // AColumns is an SQL expression, so several columns joined with || are compared as one string.
    // A NULL in one of them would make the whole result NULL. Amounts come back as the database
    // prints them, 100 and not 100,00. The expression must not contain a %n marker, because the
    // second arg() would replace it instead of the id.
    QString Column(qint32 AItem, const char* AColumns)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM lista_plac_pozycja WHERE id = %2").arg(QString::fromLatin1(AColumns)).arg(AItem));
    }

    // Returns an unsaved title so that a test can change the kind, scope or person first. The
    // scope stays at its default, with which a title is withheld from payroll items but not from
    // civil-contract bills.
    TDeductionTitle Alimony(TDateTime AFrom, const char* AMonthly)
    {
        TDeductionTitle t = NewDeductionTitle(Company, Person, AFrom);
        t.Kind = TDeductionKind::dkAlimony;
        t.Creditor = QStringLiteral("Komornik Jan Kowal");
        t.Reference = QStringLiteral("Km 12/25");
        t.MonthlyAmount = Pk(AMonthly);
        return t;
    }

    qint32 Person = 0;
};

// March shows the contributions themselves, April their effect on the tax. Without the 75,00
// April's tax would be 4 064,50 × 12 % less 300,00, about 188; with it the tax is 197. April's net
// is therefore March's 3 638,19 less 9,00 = 3 629,19.
TEST_F(PayrollPpkTest, PpkContributionsAndTheEmployersIncomeOfTheNextMonth)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")});
    SavedSettings(EncodeDate(2025, 3, 1));
    SavedMember(Person, EncodeDate(2025, 3, 1));
    const qint32 march = ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10")), contract);
    const qint32 april = ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 4, QStringLiteral("2025-04-10")), contract);
    // Both items must exist by now: April's ppk_przychod depends on the employer's contribution
    // calculated for March.
    Repo.RecalculatePerson(Person, 0, true);

    // 2 % and 1,5 % of 5 000,00; the net of 3 738,19 less the employee's 100,00.
    EXPECT_EQ(Column(march, "ppk_pracownik || ' ' || ppk_pracodawca || ' ' || do_wyplaty"), QStringLiteral("100 75 3638.19"));
    // The employer's 75,00 of March is April's income: 4 064,50 + 75,00 = 4 139,50 → 4 140 × 12 % less
    // 300,00 = 196,80 → 197, nine zloty more tax than without it.
    EXPECT_EQ(Column(april, "ppk_przychod || ' ' || podatek || ' ' || do_wyplaty"), QStringLiteral("75 197 3629.19"));

    // The rates are looked up by person and day. An unknown person gives inactive rates, not an
    // exception.
    const TPpkRates rates = Repo.PpkRatesOn(Person, EncodeDate(2025, 3, 10));
    EXPECT_TRUE(rates.Active);
    EXPECT_EQ(rates.EmployerBasic, Pk("1.5"));
    EXPECT_FALSE(Repo.PpkRatesOn(9999, EncodeDate(2025, 3, 10)).Active);
}

TEST_F(PayrollPpkTest, SettingsAndMembershipsAreStoredOnePerDay)
{
    // The half day makes this noon. The save cuts it back to midnight, and the rule of one entry
    // per day needs that, since two times of the same day would otherwise look different.
    TPpkSettings s = NewPpkSettings(Company, EncodeDate(2025, 3, 1) + 0.5);
    s.Institution = QStringLiteral("  PFR TFI ");
    s.Account = QStringLiteral("60 1020 1026 0000 0422 7020 1111");
    Repo.SavePpkSettings(s, QStringLiteral(" anna "));
    // The save writes the normalised values back into the caller's object, so these checks need no
    // second read.
    EXPECT_EQ(s.Account, PkAccount);
    EXPECT_EQ(s.Institution, QStringLiteral("PFR TFI"));
    EXPECT_EQ(s.ValidFrom, EncodeDate(2025, 3, 1));
    EXPECT_EQ(s.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(s.Version, 0);

    // The same refusal is expected twice, once for a new row and once for an existing row moved
    // onto a taken day.
    const QString sameDay = QStringLiteral("Ustawienia PPK od tego dnia już są - popraw je zamiast dodawać nowe.");
    TPpkSettings second = NewPpkSettings(Company, EncodeDate(2025, 3, 1));
    second.Institution = QStringLiteral("Inna TFI");
    EXPECT_EQ(MessageOf([&] { Repo.SavePpkSettings(second, QStringLiteral("anna")); }), sameDay);
    // June is free, so the entry is stored and gets its own row. Moving it back to 1 March then
    // tests the update path. That refusal leaves the June row in place, and the row is deleted by
    // its id at the end of the test.
    second.ValidFrom = EncodeDate(2025, 6, 1);
    Repo.SavePpkSettings(second, QStringLiteral("anna"));
    second.ValidFrom = EncodeDate(2025, 3, 1);
    EXPECT_EQ(MessageOf([&] { Repo.SavePpkSettings(second, QStringLiteral("anna")); }), sameDay);

    // An edit of an old copy.
    TPpkSettings stale = s;
    // The copy was taken at version 0. This save raises the row to version 1, so saving the copy
    // no longer matches, and the conflict message names ewa, who saved last.
    s.Notes = QStringLiteral("aneks");
    Repo.SavePpkSettings(s, QStringLiteral("ewa"));
    EXPECT_EQ(s.Version, 1);
    stale.Notes = QStringLiteral("inne");
    EXPECT_EQ(MessageOf<EPayrollConflictError>([&] { Repo.SavePpkSettings(stale, QStringLiteral("anna")); }),
              QStringLiteral("Ustawienia PPK zmienił w międzyczasie inny użytkownik (ewa) - zamknij okno i otwórz je ponownie."));

    // Codes written by another program.
    Exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    // The check constraints are switched off around this one statement so that the codes 3 and 0
    // can reach the table at all. Reading is expected to fall back to XML and to next-month
    // income.
    Exec(QStringLiteral("UPDATE ppk_ustawienia SET plik_format = 3, przychod_pracodawcy = 0 WHERE id = %1").arg(s.Id));
    Exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
    const TPpkSettings read = Repo.GetPpkSettings(Company).first();
    EXPECT_EQ(read.FileFormat, TPpkFileFormat::pffXml);
    EXPECT_EQ(read.IncomeMoment, TPpkIncomeMoment::pimNextMonth);

    TPpkMember m = NewPpkMember(Company, Person, EncodeDate(2025, 3, 1));
    // Without its own extra rate the member's 1,5 must not survive: the column is stored as 0.
    // Otherwise a rate that is switched off would still sit in the table.
    m.EmployerExtraOwn = false;
    m.EmployerExtra = Pk("1.5");
    Repo.SavePpkMember(m, QStringLiteral("anna"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT pracodawca_dodatkowa || ' ' || COALESCE(data_rezygnacji, 'NULL') FROM ppk_uczestnik")),
              QStringLiteral("0 NULL"));
    // Zero stands for no resignation in memory, and the query above shows that it is stored as
    // NULL and not as a date.
    EXPECT_EQ(m.ResignDate, 0);
    EXPECT_EQ(m.PersonName, QStringLiteral("Nowak Anna"));
    TPpkMember again = NewPpkMember(Company, Person, EncodeDate(2025, 3, 1));
    EXPECT_EQ(MessageOf([&] { Repo.SavePpkMember(again, QStringLiteral("anna")); }),
              QStringLiteral("Wpis PPK pracownika od tego dnia już jest - popraw go zamiast dodawać nowy."));
    // This person belongs to a second company while the membership still names the first, so the
    // save has to compare the two.
    const qint32 other = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"), Db.AddCompany(QStringLiteral("Druga"), QStringLiteral("7740001454")));
    again.PersonId = other;
    EXPECT_EQ(MessageOf([&] { Repo.SavePpkMember(again, QStringLiteral("anna")); }),
              QStringLiteral("Pracownik uczestnika PPK nie należy do firmy."));

    // Deleting an id that does not exist does nothing and does not throw. Of the two settings
    // stored above, the one from March is left.
    Repo.DeletePpkMember(9999);
    Repo.DeletePpkSettings(9999);
    Repo.DeletePpkSettings(second.Id);
    EXPECT_EQ(Repo.GetPpkSettings(Company).size(), 1);
}

// One membership is handed from Anna to Jan while both have an item on the same draft list. The
// save must recalculate the previous person as well as the new one, or Anna would keep a
// contribution without a membership.
TEST_F(PayrollPpkTest, MovingAMembershipRecalculatesBothPersons)
{
    const qint32 jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    // Jan's declaration did not exist when the fixture ran this statement. His expected net equals
    // Anna's, so he needs the same reducing amount.
    Exec(QStringLiteral("UPDATE umowa_oswiadczenie SET pit2 = 1"));
    const qint32 payroll = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10"));
    const qint32 anna = ItemOn(payroll, AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")}));
    const qint32 lis = ItemOn(payroll, AddContract(jan, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-02")}));
    SavedSettings(EncodeDate(2025, 1, 1));
    TPpkMember m = SavedMember(Person, EncodeDate(2025, 1, 1));
    // Saving the settings and the membership recalculated the drafts.
    EXPECT_EQ(Column(anna, "ppk_pracownik"), QStringLiteral("100"));
    EXPECT_EQ(Column(lis, "ppk_pracownik"), QStringLiteral("0"));

    // The same row changes its person. Anna returns from 3 638,19 to the full 3 738,19, and Jan's
    // net drops by the same 100,00.
    m.PersonId = jan;
    Repo.SavePpkMember(m, QStringLiteral("anna"));
    EXPECT_EQ(Column(anna, "ppk_pracownik || ' ' || do_wyplaty"), QStringLiteral("0 3738.19"));
    EXPECT_EQ(Column(lis, "ppk_pracownik || ' ' || do_wyplaty"), QStringLiteral("100 3638.19"));
    EXPECT_EQ(m.Version, 1);

    // An approved list keeps its contributions: the membership cannot go away under it.
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(payroll));
    // The state was set by SQL, without going through an approval. Removing the membership would
    // change the contribution of 100 on that list, so the delete is refused and the row stays.
    EXPECT_EQ(MessageOf([&] { Repo.DeletePpkMember(m.Id); }),
              QStringLiteral("Zmiana zmienia wyliczenie zatwierdzonej listy płac LP/1/2025 (składki lub zaliczka pracownika, wpłaty PPK albo "
                             "potrącenia) - najpierw cofnij zatwierdzenie listy LP/1/2025."));
    EXPECT_EQ(Repo.GetPpkMembers(Company, 0).size(), 1);
}

// SignInWith replaces the rights held so far, so the steps run from viewing to editing payrolls
// and then to the declarations' right alone. Settings and deduction titles follow the PAYROLLS
// rights, the ZUS filing mark follows CIVIL_CONTRACT_DECLARATIONS.
TEST_F(PayrollPpkTest, RightsOfPayrollListsGuardTheWrites)
{
    SignInWith({QStringLiteral("PAYROLLS:podglad"), QStringLiteral("CIVIL_CONTRACT_DECLARATIONS:podglad")});
    TPpkSettings s = NewPpkSettings(Company, EncodeDate(2025, 1, 1));
    s.Institution = QStringLiteral("PFR TFI");
    EXPECT_EQ(MessageOf([&] { Repo.SavePpkSettings(s, QStringLiteral("kadrowa")); }), NoPermissionMessage(upAdd));
    TDeductionTitle t = Alimony(EncodeDate(2025, 1, 1), "500");
    EXPECT_EQ(MessageOf([&] { Repo.SaveDeduction(t, QStringLiteral("kadrowa")); }), NoPermissionMessage(upAdd));
    TPayrollZusFiling f{Person, TContractRegistrationKind::crkZua, EncodeDate(2025, 1, 2), QStringLiteral("011000"), EncodeDate(2025, 1, 5), {}};
    EXPECT_EQ(MessageOf([&] { Repo.SaveZusFiling(Company, f, QStringLiteral("kadrowa")); }), NoPermissionMessage(upEdit));

    // The editing right is enough to add new settings, but not to delete them. It gives nothing
    // for the filing mark, which is refused just as before.
    SignInWith({QStringLiteral("PAYROLLS:edycja")});
    Repo.SavePpkSettings(s, QStringLiteral("kadrowa"));
    EXPECT_EQ(MessageOf([&] { Repo.DeletePpkSettings(s.Id); }), NoPermissionMessage(upDelete));
    EXPECT_EQ(MessageOf([&] { Repo.SaveZusFiling(Company, f, QStringLiteral("kadrowa")); }), NoPermissionMessage(upEdit));
    // Adding on the declarations is enough to store the mark, even though this user now has no
    // right to PAYROLLS.
    SignInWith({QStringLiteral("CIVIL_CONTRACT_DECLARATIONS:dodawanie")});
    Repo.SaveZusFiling(Company, f, QStringLiteral("kadrowa"));
    EXPECT_EQ(Repo.GetZusFilings(Company).size(), 1);
}

// ---- deductions -------------------------------------------------------------------------------------------

TEST_F(PayrollPpkTest, AnAlimonyTitleWithholdsThreeFifthsOfTheNet)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")});
    const qint32 item = ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10")), contract);
    // The monthly 4 000,00 is more than may be taken, so the limit decides: 3 738,19 × 3/5 = 2
    // 242,914, rounded to 2 242,91, which leaves 1 495,28 to pay out.
    TDeductionTitle t = Alimony(EncodeDate(2025, 3, 1), "4000");
    // Saving the title recalculates the draft by itself; the test never asks for a recalculation.
    Repo.SaveDeduction(t, QStringLiteral("anna"));

    // Three fifths of 3 738,19.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT id_potracenie || ' ' || kwota FROM lista_plac_potracenie WHERE id_lista_plac_pozycja = %1").arg(item)),
              QStringLiteral("%1 2242.91").arg(t.Id));
    EXPECT_EQ(Column(item, "potracenia || ' ' || do_wyplaty"), QStringLiteral("2242.91 1495.28"));
    // The totals come back in the saved object. Withholding on a draft counts as deducted but not
    // as deducted on approved documents.
    EXPECT_EQ(t.Deducted, Pk("2242.91"));
    EXPECT_EQ(t.DeductedApproved, Currency());

    // 4 666,00 less social 639,71, health 362,37 and tax 153.
    EXPECT_EQ(Repo.ContractFreeAmount(Person, EncodeDate(2025, 5, 15) + 0.25), Pk("3510.92"));
    // An unknown person gives zero, and so does a repository without rates; neither case throws.
    // The rates are taken away last because the calculation above still needs them.
    EXPECT_EQ(Repo.ContractFreeAmount(9999, EncodeDate(2025, 5, 15)), Currency());
    Repo.SetRates(nullptr);
    EXPECT_EQ(Repo.ContractFreeAmount(Person, EncodeDate(2025, 5, 15)), Currency());
}

TEST_F(PayrollPpkTest, TitlesAreNormalisedAndKeepTheirPersonOnceWithheld)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")});
    const qint32 payroll = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10"));
    ItemOn(payroll, contract);
    const qint32 jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));

    TDeductionTitle t = Alimony(EncodeDate(2025, 3, 1), "500");
    // An enforcement title with a debt and no monthly amount: the zero means no monthly limit, so
    // the debt itself is the most that can be withheld.
    t.Kind = TDeductionKind::dkEnforcement;
    // Outer spaces are cut and inner runs of spaces shrink to one. The debt of 100,005 is rounded
    // up to 100,01 before it is stored.
    t.Creditor = QStringLiteral("  Komornik   Jan  Kowal ");
    t.Debt = Pk("100.005");
    t.MonthlyAmount = Currency();
    Repo.SaveDeduction(t, QStringLiteral("anna"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT wierzyciel || '|' || kwota_zadluzenia FROM potracenie")), QStringLiteral("Komornik Jan Kowal|100.01"));

    // The draft withheld the whole debt: the title's person is fixed.
    EXPECT_EQ(t.Deducted, Pk("100.01"));
    // The change is made on a copy, so the refused save leaves t with its right person for the
    // steps below.
    TDeductionTitle moved = t;
    moved.PersonId = jan;
    EXPECT_EQ(MessageOf([&] { Repo.SaveDeduction(moved, QStringLiteral("anna")); }),
              QStringLiteral("Z tytułu potrącano już wynagrodzenie - pracownika nie można zmienić (dodaj nowy tytuł)."));

    // A title nothing was withheld on may move.
    TDeductionTitle later = Alimony(EncodeDate(2025, 9, 1), "300");
    // The title starts in September and the one list is for March, so nothing has been withheld on
    // it and its person may still change.
    Repo.SaveDeduction(later, QStringLiteral("anna"));
    later.PersonId = jan;
    Repo.SaveDeduction(later, QStringLiteral("anna"));
    EXPECT_EQ(later.PersonName, QStringLiteral("Lis Jan"));
    EXPECT_EQ(Repo.GetDeductions(Company, 0).first().PersonName, QStringLiteral("Lis Jan"));

    // Withheld on an approved list: refused with the amount; on drafts only: the rows go with it.
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(payroll));
    // The refusal counts approved documents, so the same title can be deleted as soon as the list
    // goes back to draft.
    EXPECT_EQ(MessageOf([&] { Repo.DeleteDeduction(t.Id); }),
              QStringLiteral("Z tytułu „%1” potrącono 100,01 zł na zatwierdzonych listach płac lub rachunkach - zamiast usuwać wpisz dzień „do”.")
                  .arg(t.DisplayText()));
    Exec(QStringLiteral("UPDATE lista_plac SET stan = 1 WHERE id = %1").arg(payroll));
    Repo.DeleteDeduction(t.Id);
    // The withholding row on the draft disappears together with its title. The one title left is
    // the September one, now Jan's.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM lista_plac_potracenie")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM potracenie")), QStringLiteral("1"));
    Repo.DeleteDeduction(9999);
}

// ---- civil-contract bills -----------------------------------------------------------------------------------

class PayrollBillAdaptersTest : public PayrollPpkTest {
protected:
    // The base constructor has already run, so Person is valid here. The contract is written by
    // SQL and not through Repo, so its columns are exactly the values given.
    PayrollBillAdaptersTest()
    {
        Exec(QStringLiteral("INSERT INTO umowa (id_firma, id_umowa_wykonawca, rodzaj, numer, data_zawarcia, data_rozpoczecia, przedmiot, "
                            "sposob_wynagrodzenia, kwota, stan, ochrona_egzekucja) VALUES (%1, %2, 1, 'UZ/1/2025', '2025-01-02 00:00:00.000', "
                            "'2025-01-02 00:00:00.000', 'Porządki', 1, 1000, 1, 1)")
                 .arg(Company)
                 .arg(Person));
        // Taken right after the insert, the highest id is that of the new row.
        CivilContract = Scalar(QStringLiteral("SELECT MAX(id) FROM umowa")).toInt();
    }

    // A bill row with its employer PPK; AStatus 1 draft, 2 approved.
    qint32 AddBill(const QString& ANumber, const QString& APaid, const char* AEmployerPpk, int AStatus)
    {
        // Gross, PPK base and payout are fixed at 1000, 1000 and 800; the parameters are what the
        // tests vary. The three texts go through one arg() call, which replaces their markers in a
        // single pass, so a percent sign in one of them is not taken for a marker.
        Exec(QStringLiteral("INSERT INTO umowa_rachunek (id_firma, id_umowa, id_umowa_wykonawca, numer, data_wyplaty, brutto, ppk_podstawa, "
                            "ppk_podmiot, do_wyplaty, stan) VALUES (%1, %2, %3, '%4', '%5 00:00:00.000', 1000, 1000, %6, 800, %7)")
                 .arg(Company)
                 .arg(CivilContract)
                 .arg(Person)
                 .arg(ANumber, APaid, QString::fromLatin1(AEmployerPpk))
                 .arg(AStatus));
        return Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_rachunek")).toInt();
    }

    // An unsaved bill with a net of 800,00 for deductions to be taken from. With both period days
    // left at 0, the payment day counts as the period.
    TContractBill Bill(TDateTime APaid, TDateTime AFrom = 0, TDateTime ATo = 0)
    {
        TContractBill b;
        b.CompanyId = Company;
        b.ContractId = CivilContract;
        b.PersonId = Person;
        b.PaymentDate = APaid;
        b.PeriodFrom = AFrom;
        b.PeriodTo = ATo;
        b.Net = Pk("800");
        return b;
    }

    // The context starts empty, so what a test finds in it was added by the payroll's side.
    TContractCalcContext AddedTo(const TContractBill& ABill)
    {
        TContractCalcContext c;
        Repo.Persons().OtherIncome()->AddTo(ABill, c);
        return c;
    }

    // A failed lookup is recorded with EXPECT because ASSERT cannot be used in a function that
    // returns a value. The test then goes on with an empty contract.
    TCivilContract Civil()
    {
        TCivilContract c;
        EXPECT_TRUE(Repo.Persons().FindContract(CivilContract, c));
        return c;
    }

    qint32 CivilContract = 0;
};

TEST_F(PayrollBillAdaptersTest, AnEmploymentEndingBeforeTheBillsPeriodDoesNotMakeAnEmployee)
{
    AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02"), QStringLiteral("2025-03-31")});
    // The employment ends on 31 March. A period from 1 April misses it by a day, while one from 31
    // March shares that single day and makes the person an employee.
    const struct {
        TDateTime From, To;
        bool Employed;
    } cases[] = {
        {EncodeDate(2025, 4, 1), EncodeDate(2025, 4, 30), false},
        {EncodeDate(2025, 3, 31), EncodeDate(2025, 4, 30), true},
        {0, 0, false}, // the payment day of 10 April is the whole period
    };
    // The payment day is the same in the three cases, so the difference between the results comes
    // from the period alone.
    for (const auto& c : cases)
        EXPECT_EQ(AddedTo(Bill(EncodeDate(2025, 4, 10), c.From, c.To)).EmployedByPayer, c.Employed) << ToQDate(c.From).toString().toStdString();
    // The flag may already have been set by someone else. In June there is no employment, yet it
    // must stay true: the payroll may raise it but not clear it.
    TContractCalcContext preset;
    preset.EmployedByPayer = true;
    Repo.Persons().OtherIncome()->AddTo(Bill(EncodeDate(2025, 6, 10)), preset);
    EXPECT_TRUE(preset.EmployedByPayer);
}

// Employer PPK of March becomes income in April. The approved 15,00 counts and the draft's 7,00
// does not, so the result is 15,00 and not 22,00.
TEST_F(PayrollBillAdaptersTest, AnApprovedBillsEmployerPpkIsIncomeOfTheNextMonthsFirstBill)
{
    SavedSettings(EncodeDate(2025, 1, 1));
    SavedMember(Person, EncodeDate(2025, 1, 1));
    const qint32 approved = AddBill(QStringLiteral("R/1/2025"), QStringLiteral("2025-03-31"), "15", 2);
    AddBill(QStringLiteral("R/2/2025"), QStringLiteral("2025-03-20"), "7", 1);

    TContractCalcContext first = AddedTo(Bill(EncodeDate(2025, 4, 10)));
    EXPECT_TRUE(first.PpkActive);
    EXPECT_EQ(first.PpkEmployerBasic, Pk("1.5"));
    EXPECT_EQ(first.PpkEmployerIncome, Pk("15"));

    // A later bill of April is not the first: a stored one is paid earlier.
    const qint32 aprilFirst = AddBill(QStringLiteral("R/3/2025"), QStringLiteral("2025-04-05"), "0", 1);
    EXPECT_EQ(AddedTo(Bill(EncodeDate(2025, 4, 10))).PpkEmployerIncome, Currency());
    // The stored April bill has to go, or the zero expected below would come from it and not from
    // the refund.
    Exec(QStringLiteral("DELETE FROM umowa_rachunek WHERE id = %1").arg(aprilFirst));

    // Refunded and not kept: nothing.
    TPayrollAdditionsLink& link = TPayrollAdditionsLink::Global();
    // The link is shared by the whole process, so the hook is saved and put back for the tests
    // that run later.
    const TPpkRefundExclusionsOf saved = link.PersonRefundExclusions;
    link.PersonRefundExclusions = [approved](TDbConnection&, qint32) {
        TPpkExclusions x;
        x.BillIds << approved;
        return x;
    };
    // The result is kept in a variable so that the hook is restored before the comparison is made.
    const Currency refunded = AddedTo(Bill(EncodeDate(2025, 4, 10))).PpkEmployerIncome;
    link.PersonRefundExclusions = saved;
    EXPECT_EQ(refunded, Currency());
}

// Two things keep a title off a bill: a scope that does not cover contracts, and a kind that is
// voluntary even when its scope does. The first two titles stand for one reason each, so nothing
// is allocated.
TEST_F(PayrollBillAdaptersTest, OnlyEnforcementOnContractsIsDeductedFromABill)
{
    TDeductionTitle wages = Alimony(EncodeDate(2025, 1, 1), "300");
    Repo.SaveDeduction(wages, QStringLiteral("anna"));
    // A voluntary title written by another program with the scope of contracts.
    Exec(QStringLiteral("INSERT INTO potracenie (id_firma, id_umowa_wykonawca, rodzaj, kwota_miesieczna, data_od, kolejnosc, zakres, wersja) "
                        "VALUES (%1, %2, 5, 100, '2025-01-01 00:00:00.000', 0, 3, 0)")
                 .arg(Company)
                 .arg(Person));
    TBillDeductions none = Repo.Persons().BillDeductions()->Allocate(Bill(EncodeDate(2025, 4, 10)), Civil(), {});
    EXPECT_TRUE(none.isEmpty());

    // The same alimony with the scope of both is withheld from the bill in full, 300,00 of the net
    // of 800,00.
    TDeductionTitle both = Alimony(EncodeDate(2025, 1, 1), "300");
    both.Scope = TDeductionScope::dsBoth;
    Repo.SaveDeduction(both, QStringLiteral("anna"));
    const TBillDeductions one = Repo.Persons().BillDeductions()->Allocate(Bill(EncodeDate(2025, 4, 10)), Civil(), {});
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().TitleId, both.Id);
    EXPECT_EQ(one.first().KindCode, 1);
    EXPECT_EQ(one.first().Amount, Pk("300"));

    // With nothing to pay out there is no deduction line at all, rather than a line with a zero
    // amount.
    TContractBill zero = Bill(EncodeDate(2025, 4, 10));
    zero.Net = Currency();
    EXPECT_TRUE(Repo.Persons().BillDeductions()->Allocate(zero, Civil(), {}).isEmpty());
}

// Lines run from the newest payment day to the oldest, and on 10 March the payroll item precedes
// the bill. The February bill is inserted last, so the order of insertion would not give its place
// away.
TEST_F(PayrollBillAdaptersTest, TheHistoryListsAPayrollLineBeforeTheBillLineOfItsDay)
{
    const qint32 item = ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10")),
                               AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")}));
    TDeductionTitle t = Alimony(EncodeDate(2025, 1, 1), "100");
    t.Scope = TDeductionScope::dsBoth;
    Repo.SaveDeduction(t, QStringLiteral("anna"));
    // Writes the withheld amount straight to the bill's table, so the amounts of 40 and 30 are
    // given here and not worked out by the allocation.
    const auto withheld = [&](qint32 ABill, const char* AAmount) {
        Exec(QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota) VALUES (%1, %2, 1, %3)")
                 .arg(ABill)
                 .arg(t.Id)
                 .arg(QString::fromLatin1(AAmount)));
    };
    const qint32 sameDay = AddBill(QStringLiteral("R/1/2025"), QStringLiteral("2025-03-10"), "0", 2);
    withheld(sameDay, "40");
    const qint32 earlier = AddBill(QStringLiteral("R/2/2025"), QStringLiteral("2025-02-10"), "0", 1);
    withheld(earlier, "30");

    const TDeductionHistoryLines lines = Repo.GetDeductionHistory(Company, t.Id);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].ItemId, item);
    EXPECT_EQ(lines[0].Amount, Pk("100"));
    EXPECT_EQ(lines[1].BillId, sameDay);
    EXPECT_TRUE(lines[1].Approved);
    EXPECT_EQ(lines[1].Month, 3);
    EXPECT_EQ(lines[2].BillId, earlier);
    EXPECT_EQ(lines[2].PayrollNumber, QStringLiteral("R/2/2025"));
    // Reading the title again refreshes its totals: 100 + 40 + 30 = 170 over payroll and bills, of
    // which the 40 of the approved bill counts as approved.
    ASSERT_TRUE(Repo.FindDeduction(t.Id, t));
    EXPECT_EQ(t.Deducted, Pk("170"));
    EXPECT_EQ(t.DeductedApproved, Pk("40"));
    EXPECT_TRUE(Repo.GetDeductionHistory(Company, 9999).isEmpty());
}

// A monthly amount is shared by the bills of a month, so what earlier bills took must be
// subtracted first. While several bills are recalculated, their new versions are passed in and
// take the place of the stored ones.
TEST_F(PayrollBillAdaptersTest, EarlierBillsOfTheMonthCountWithTheVersionsBeingRecalculated)
{
    TDeductionTitle t = Alimony(EncodeDate(2025, 1, 1), "300");
    t.Scope = TDeductionScope::dsBoth;
    Repo.SaveDeduction(t, QStringLiteral("anna"));
    const qint32 earlier = AddBill(QStringLiteral("R/1/2025"), QStringLiteral("2025-04-05"), "0", 1);
    Exec(QStringLiteral("INSERT INTO umowa_rachunek_potracenie (id_umowa_rachunek, id_potracenie, rodzaj, kwota) VALUES (%1, %2, 1, 200)")
             .arg(earlier)
             .arg(t.Id));
    // Brings the bill's own totals into line with its deduction row: 800 less 200 leaves 600.
    Exec(QStringLiteral("UPDATE umowa_rachunek SET potracenia = 200, do_wyplaty = 600 WHERE id = %1").arg(earlier));
    // Of the month's 300,00 the stored earlier bill took 200,00; its new version only 50,00.
    EXPECT_EQ(Repo.Persons().BillDeductions()->Allocate(Bill(EncodeDate(2025, 4, 10)), Civil(), {}).value(0).Amount, Pk("100"));
    TContractBill recalculated;
    ASSERT_TRUE(Repo.Persons().FindBill(earlier, recalculated));
    ASSERT_EQ(recalculated.Deductions.size(), 1);
    // The change stays in memory and the table still says 200,00. The 250,00 left of 300,00
    // therefore shows that the version passed in was used.
    recalculated.Deductions[0].Amount = Pk("50");
    EXPECT_EQ(Repo.Persons().BillDeductions()->Allocate(Bill(EncodeDate(2025, 4, 10)), Civil(), {recalculated}).value(0).Amount, Pk("250"));
    // A bill of the same day stored with a smaller id is earlier too; an unsaved one comes after it.
    TContractBill sameDay = Bill(EncodeDate(2025, 4, 5));
    // The new bill has no id yet, so it ranks after the stored bill of 5 April and again gets
    // 300,00 less 200,00.
    EXPECT_EQ(Repo.Persons().BillDeductions()->Allocate(sameDay, Civil(), {}).value(0).Amount, Pk("100"));
}

TEST_F(PayrollBillAdaptersTest, AMandateWithObligatoryInsuranceTakesPartInTheEnrolmentReminders)
{
    SavedSettings(EncodeDate(2024, 1, 1));
    // The second and third case each change one thing in the first: the insurance of the bill or
    // the state of the mandate. Either one is enough to stop the reminder.
    const struct {
        int Insurance;   // of the bill: 2 obligatory, 3 voluntary
        int Status;      // of the mandate: 1 active, 3 cancelled
        bool Reminded;
    } cases[] = {{2, 1, true}, {3, 1, false}, {2, 3, false}};
    for (const auto& c : cases) {
        // The bill of the previous round is removed first. With one bill and one mandate in the
        // tables, the updates below need no WHERE.
        Exec(QStringLiteral("DELETE FROM umowa_rachunek"));
        AddBill(QStringLiteral("R/1/2025"), QStringLiteral("2025-02-10"), "0", 2);
        Exec(QStringLiteral("UPDATE umowa_rachunek SET tytul_ubezpieczenia = %1").arg(c.Insurance));
        Exec(QStringLiteral("UPDATE umowa SET stan = %1").arg(c.Status));
        bool reminded = false;
        // Person, kind and date must match in the same notice, because the list can also hold
        // notices about the company itself.
        for (const TPpkNotice& n : Repo.PpkNotices(Company, EncodeDate(2025, 6, 15)))
            reminded = reminded || (n.PersonId == Person && n.Kind == TPpkNoticeKind::pnkEnrolLate && n.Date == EncodeDate(2025, 5, 10));
        EXPECT_EQ(reminded, c.Reminded) << c.Insurance << " " << c.Status;
    }
}

TEST_F(PayrollPpkTest, AReminderBeforeTheDaySettledFromIsDropped)
{
    SavedSettings(EncodeDate(2024, 1, 1));
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")});
    const auto enrolLate = [&] {
        int count = 0;
        for (const TPpkNotice& n : Repo.PpkNotices(Company, EncodeDate(2025, 6, 15)))
            count += n.PersonId == Person && n.Kind == TPpkNoticeKind::pnkEnrolLate;
        return count;
    };
    EXPECT_EQ(enrolLate(), 1);
    // The contract still starts in January, but the payroll settles it from 1 June, so a reminder
    // that falls earlier is no longer this payroll's concern.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET rozliczana_od = '2025-06-01 00:00:00.000' WHERE id = %1").arg(contract));
    EXPECT_EQ(enrolLate(), 0);
    // The company's own reminder (no account for the payments) stays.
    const TPpkNotices notices = Repo.PpkNotices(Company, EncodeDate(2025, 6, 15));
    // A notice with person 0 belongs to the company, so the contract's settling day does not
    // affect it.
    EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const TPpkNotice& N) { return N.PersonId == 0; }));
}

// ---- the PPK month, files, reminders and filing marks -------------------------------------------------------

TEST_F(PayrollPpkTest, AJanuaryPaymentWithoutAFebruaryOneIsRemindedOnce)
{
    const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2024-01-02")});
    SavedSettings(EncodeDate(2024, 1, 1));
    SavedMember(Person, EncodeDate(2024, 1, 1));
    // Two January payouts carry 75,00 of employer contributions each. They must end in one
    // reminder with the sum of 150,00, not in two.
    ItemOn(AddPayroll(QStringLiteral("LP/1/2025"), 2025, 1, QStringLiteral("2025-01-10")), contract);
    ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 1, QStringLiteral("2025-01-20")), contract);
    Repo.RecalculatePerson(Person, 0, true);

    const auto income = [&](TDateTime AToday) {
        TPpkNotices found;
        for (const TPpkNotice& n : Repo.PpkNotices(Company, AToday))
            if (n.Kind == TPpkNoticeKind::pnkIncome)
                found << n;
        return found;
    };
    // By mid-March February has passed without a payout that could take the income, so the notice
    // is dated on the last day of February.
    const TPpkNotices notices = income(EncodeDate(2025, 3, 15));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().Date, EncodeDate(2025, 2, 28));
    EXPECT_EQ(notices.first().PersonId, Person);
    EXPECT_TRUE(notices.first().Text.startsWith(QStringLiteral("Wpłaty PPK pracodawcy z wynagrodzeń wypłaconych w "))) << notices.first().Text.toStdString();
    EXPECT_TRUE(notices.first().Text.contains(QStringLiteral("(150,00 zł)"))) << notices.first().Text.toStdString();
    // February is still the current month; more than 12 months later it is forgotten.
    EXPECT_TRUE(income(EncodeDate(2025, 2, 15)).isEmpty());
    // The two days mark the edge: on 28 February 2026 the reminder is still shown, one day later
    // it is not.
    EXPECT_TRUE(income(EncodeDate(2026, 3, 1)).isEmpty());
    EXPECT_EQ(income(EncodeDate(2026, 2, 28)).size(), 1);
    // A payout in February, the last month before the day, carries the income.
    ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 2, QStringLiteral("2025-02-28")), contract);
    // The recalculation gives the February item the income from January, and with that the reason
    // for the reminder is gone.
    Repo.RecalculatePerson(Person, 0, true);
    EXPECT_TRUE(income(EncodeDate(2025, 3, 15)).isEmpty());
}

TEST_F(PayrollPpkTest, TheMonthsLinesByPersonAndTheFilesOfAnUnknownCompany)
{
    // Added after Nowak but expected first, so the month's lines are sorted by the person's name
    // and not by id.
    const qint32 jan = AddPerson(QStringLiteral("Adamczyk"), QStringLiteral("Jan"));
    const qint32 payroll = AddPayroll(QStringLiteral("LP/1/2025"), 2025, 3, QStringLiteral("2025-03-10"));
    ItemOn(payroll, AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")}));
    const qint32 janContract = AddContract(jan, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-02")});
    ItemOn(payroll, janContract);
    SavedSettings(EncodeDate(2025, 1, 1));
    SavedMember(Person, EncodeDate(2025, 1, 1));
    SavedMember(jan, EncodeDate(2025, 1, 1));

    const TPpkMonth month = Repo.PpkMonth(Company, 2025, 3);
    ASSERT_EQ(month.Lines.size(), 2);
    EXPECT_EQ(month.Lines[0].PersonName, QStringLiteral("Adamczyk Jan"));
    EXPECT_EQ(month.Lines[1].EmployeeBasic, Pk("100"));
    ASSERT_EQ(month.Groups.size(), 1);
    // Two members with 100,00 of their own and 75,00 from the employer make 350,00, counted as
    // draft because the list is not approved.
    EXPECT_EQ(month.Groups.first().Draft, Pk("350"));

    // The month is the payment's: a February list paid on 31 March is in it, a March list paid on 1 April
    // is in April.
    ItemOn(AddPayroll(QStringLiteral("LP/2/2025"), 2025, 2, QStringLiteral("2025-03-31")), janContract);
    ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-04-01")), janContract);
    Repo.RecalculatePerson(jan, 0, true);
    QStringList lists;
    // February yields no line although LP/2 is a February list. In March the lines go person by
    // person: both lists of Adamczyk come first, then Nowak's LP/1.
    for (const int m : {2, 3, 4})
        for (const TPpkMonthLine& l : Repo.PpkMonth(Company, 2025, m).Lines)
            lists << QString::number(m) + u':' + l.PayrollNumber;
    EXPECT_EQ(lists.join(u' '), QStringLiteral("3:LP/1/2025 3:LP/2/2025 3:LP/1/2025 4:LP/3/2025"));

    // The three kinds of file refuse an unknown company with the same message instead of returning
    // an empty file.
    EXPECT_EQ(MessageOf([&] { Repo.PpkFile(9999, 2025, 3, 0); }), QStringLiteral("Nie znaleziono firmy."));
    EXPECT_EQ(MessageOf([&] { Repo.PpkRegistrationFiles(9999, 2025, 3); }), QStringLiteral("Nie znaleziono firmy."));
    EXPECT_EQ(MessageOf([&] { Repo.PpkDeclarationFiles(9999, 2025, 3); }), QStringLiteral("Nie znaleziono firmy."));
}

TEST_F(PayrollPpkTest, AFilingMarkIsSetMovedAndCleared)
{
    // A kind outside the three named in the message is refused before the code is looked at.
    TPayrollZusFiling f{Person, TContractRegistrationKind::crkRud, EncodeDate(2025, 1, 2), QStringLiteral(" 011000 "), EncodeDate(2025, 1, 5), {}};
    EXPECT_EQ(MessageOf([&] { Repo.SaveZusFiling(Company, f, QStringLiteral("anna")); }),
              QStringLiteral("Zgłoszenie pracownika do ZUS: ZUA, ZZA albo ZWUA."));
    f.Kind = TContractRegistrationKind::crkZza;
    // A code made of spaces counts as missing, so it is trimmed before the check.
    f.InsuranceCode = QStringLiteral("   ");
    EXPECT_EQ(MessageOf([&] { Repo.SaveZusFiling(Company, f, QStringLiteral("anna")); }),
              QStringLiteral("Zgłoszenie do ZUS: brak osoby, daty albo kodu tytułu ubezpieczenia."));

    f.InsuranceCode = QStringLiteral(" 011000 ");
    Repo.SaveZusFiling(Company, f, QStringLiteral("anna"));
    // Person, kind, start day and code are unchanged, so the second save moves the existing mark
    // and does not add another. The day and the user are those of the last save.
    f.FiledOn = EncodeDate(2025, 1, 7);
    Repo.SaveZusFiling(Company, f, QStringLiteral("ewa"));
    const TPayrollZusFilings marks = Repo.GetZusFilings(Company);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.first().Kind, TContractRegistrationKind::crkZza);
    EXPECT_EQ(marks.first().InsuranceCode, QStringLiteral("011000"));
    EXPECT_EQ(marks.first().FiledOn, EncodeDate(2025, 1, 7));
    EXPECT_EQ(marks.first().FiledBy, QStringLiteral("ewa"));

    // A filing day of 0 is the way to clear a mark: the save removes the row instead of
    // complaining about a missing date.
    f.FiledOn = 0;
    Repo.SaveZusFiling(Company, f, QStringLiteral("ewa"));
    EXPECT_TRUE(Repo.GetZusFilings(Company).isEmpty());
}

} // namespace
