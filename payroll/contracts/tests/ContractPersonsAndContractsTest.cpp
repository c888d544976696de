/*
 * Checks the writes around the bills: persons, their statements and their contracts. All three end
 * in the bills, as a contract with bills is partly frozen and a changed statement recalculates the
 * drafts it can touch. The fixture's Anna Nowak with contract UZ/1/2025 serves as the data already
 * there, and further persons and contracts are added beside her. Where a conflict is tested, a
 * copy taken before a save plays the window that another user still has open.
 */
#include "payroll/contracts/tests/ContractBillsTestSupport.h"

#include "payroll/model/uPayrollValidation.h"

#include <vector>

namespace {

// Fills in the same name and address each time; the company and the PESEL are what the tests vary.
TContractPerson NewPerson(int ACompany, const char* APesel)
{
    TContractPerson p = NewContractPerson(ACompany);
    p.FirstName = QStringLiteral("Jan");
    p.LastName = QStringLiteral("Kowal");
    p.Pesel = QString::fromLatin1(APesel);
    p.City = QStringLiteral("Kraków");
    p.HouseNumber = QStringLiteral("5");
    p.PostalCode = QStringLiteral("30-001");
    return p;
}

} // namespace

TEST_F(ContractBillsTest, PersonsAreSavedUnderTheirVersionAndAPeselOfTheCompanyOnce)
{
    Store.SetClock([] { return EncodeDateTime(2025, 6, 2, 9, 15, 0, 0); });
    TContractPerson p = NewPerson(Company, "85010154325");
    // The spaces around the user name are cut off before it is stored, as the next checks show.
    Store.SavePerson(p, QStringLiteral(" anna "));
    EXPECT_GT(p.Id, 0);
    EXPECT_EQ(p.CreatedBy, QStringLiteral("anna"));
    EXPECT_EQ(p.ModifiedBy, QStringLiteral("anna"));
    EXPECT_EQ(p.CreatedAt, p.ModifiedAt);
    // The first six digits, 850101, are year, month and day; a month written without an added
    // century offset means the 1900s.
    EXPECT_EQ(p.BirthDate, Day(1985, 1, 1)) << "taken from the PESEL";

    // Without its hyphens this is 85010112345, the PESEL of the fixture's Anna Nowak, so the
    // spelling does not hide the double.
    TContractPerson twin = NewPerson(Company, "850101-123-45");
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SavePerson(twin, QStringLiteral("anna")); }),
              QStringLiteral("Wykonawca z PESEL-em 85010112345 jest już w kartotece (Nowak Anna)."));

    p.Street = QStringLiteral("Długa");
    // Keeps version 0, while the save below brings the stored person to 1.
    const TContractPerson stale = p;
    Store.SavePerson(p, QStringLiteral("jan"));
    EXPECT_EQ(p.Version, 1) << "its own PESEL is no double";
    TContractPerson old = stale;
    EXPECT_EQ(MessageOf<ECivilContractConflictError>([&] { Store.SavePerson(old, QStringLiteral("ewa")); }),
              QStringLiteral("Wykonawcę Jan Kowal zmienił w międzyczasie inny użytkownik - zamknij okno i otwórz je ponownie."));
}

TEST_F(ContractBillsTest, APersonWithContractsOrAnotherModulesDataIsNotDeleted)
{
    TContractPerson anna;
    Store.FindPerson(Person, anna);
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.DeletePerson(Person); }),
              QStringLiteral("Wykonawca Anna Nowak ma umowy - nie można go usunąć (można go wyłączyć)."))
        << "a contract without bills is enough";

    // Has no contract, so the checks below depend on the other module alone.
    TContractPerson jan = NewPerson(Company, "85010154325");
    Store.SavePerson(jan, QStringLiteral("anna"));
    TPersonStatement s;
    s.PersonId = jan.Id;
    s.ValidFrom = Day(2025, 1, 1);
    Store.SaveStatement(s, QStringLiteral("anna"));
    // The check answers with the name of the data that uses the person, or with an empty text for
    // none. It is held by the class and refers to the local jan, so it must be unregistered before
    // the test ends.
    TCivilContractRepository::RegisterPersonUsageCheck(QStringLiteral("HistoriaWynagrodzen"), [&](TDbConnection&, qint32 AId) {
        return AId == jan.Id ? QStringLiteral("historia wynagrodzeń") : QString();
    });
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.DeletePerson(jan.Id); }),
              QStringLiteral("Osoba Jan Kowal ma historia wynagrodzeń - nie można jej usunąć (można ją wyłączyć)."));
    TCivilContractRepository::UnregisterPersonUsageCheck(QStringLiteral("HistoriaWynagrodzen"));
    // The statement does not stand in the way: it is deleted with its person.
    Store.DeletePerson(jan.Id);
    EXPECT_FALSE(Store.FindPerson(jan.Id, jan));
    EXPECT_TRUE(Store.GetStatements(jan.Id).isEmpty());
    // A person who is not there is passed over without an error.
    EXPECT_NO_THROW(Store.DeletePerson(jan.Id + 100));
}

TEST_F(ContractBillsTest, AStatementRecalculatesTheDraftsFromItsMonthToTheEndOfNextYear)
{
    // The rates of 2025 stand in for 2024: the test is about which drafts are recalculated.
    TIndicatorValues of2024;
    for (TIndicatorValue v : BuiltInIndicatorValues())
        if (v.ValidFrom == Day(2025, 1, 1)) {
            // Changes the loop's own copy; the built-in values themselves stay as they are.
            v.ValidFrom = Day(2024, 1, 1);
            of2024.push_back(v);
        }
    Indicators.SaveCatalogValues(of2024);
    const int other = AddContract(Person, QStringLiteral("UZ/2/2024"), Day(2024, 1, 2));
    std::vector<std::pair<int, const char*>> drafts;
    // The days lie on both sides of the limits: the end of October is just before the statement's
    // month, the end of 2026 is the last day that counts and January 2027 is just after it. The
    // year 2026 follows the 2025 of the fixture's clock, not the 2024 of the statement.
    for (const auto& [number, paid] : {std::pair{"R/1/2024", Day(2024, 10, 31)}, std::pair{"R/2/2024", Day(2024, 11, 30)},
                                       std::pair{"R/3/2024", Day(2024, 12, 31)}, std::pair{"R/1/2025", Day(2025, 1, 31)},
                                       std::pair{"R/1/2026", Day(2026, 12, 31)}, std::pair{"R/1/2027", Day(2027, 1, 31)}})
        drafts.emplace_back(AddBill(other, Person, QString::fromLatin1(number), paid), number);
    std::vector<std::pair<qint32, TDateTime>> told;
    Store.SetStatementChanged([&](qint32 APerson, TDateTime ADay) { told.emplace_back(APerson, ADay); });

    TPersonStatement s;
    s.PersonId = Person;
    // Half a day added means noon; the store keeps the day alone and also reports it without the
    // time.
    s.ValidFrom = Day(2024, 11, 15) + 0.5;
    s.Pit2 = p2Twelfth;
    Store.SaveStatement(s, QStringLiteral("anna"));
    EXPECT_GT(s.Id, 0);
    EXPECT_EQ(s.ValidFrom, Day(2024, 11, 15));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(Person, Day(2024, 11, 15)));
    // In the order of drafts, as the loop compares the two lists by position. November is
    // recalculated as a whole although the statement begins on the 15th.
    const std::vector<std::pair<const char*, bool>> recalculated{{"R/1/2024", false}, {"R/2/2024", true}, {"R/3/2024", true},
                                                                 {"R/1/2025", true},  {"R/1/2026", true}, {"R/1/2027", false}};
    // AddBill fills in no contributions, so an amount other than zero means that the draft was
    // recalculated.
    for (size_t i = 0; i < drafts.size(); ++i)
        EXPECT_EQ(Stored(drafts[i].first).PensionInsured != Currency(), recalculated[i].second) << drafts[i].second;

    // Deleted over a second connection, as by another user. The statement still carries its id, so
    // saving it is an update of a missing row and must not quietly insert a new one.
    auto other2 = Db.OpenConnection();
    other2->ExecSQL(QStringLiteral("DELETE FROM umowa_oswiadczenie WHERE id = %1").arg(s.Id));
    s.Pit2 = p2None;
    EXPECT_EQ(MessageOf<ECivilContractConflictError>([&] { Store.SaveStatement(s, QStringLiteral("anna")); }),
              QStringLiteral("Nie znaleziono oświadczenia - mogło zostać usunięte."));

    // Put in with plain SQL, so the store has reported nothing about it and the one call expected
    // below comes from the deletion.
    const int later = AddStatement(Person, Day(2025, 2, 1));
    told.clear();
    Store.DeleteStatement(later);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].second, Day(2025, 2, 1)) << "its own day";
}

TEST_F(ContractBillsTest, ContractsAreNumberedSavedAndFrozenByTheirBills)
{
    const int jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"), QStringLiteral("85010154325"));
    // UZ/7/2025 is the largest that counts: UZ/abc/2025 has no number, UZ/3/2024 is of another
    // year and Z/9/2025 has another prefix. Contracts for specific work have their own series
    // under UD, which is still empty and starts at 1.
    for (const char* number : {"UZ/7/2025", "UZ/abc/2025", "UZ/3/2024", "Z/9/2025", "uz/5/2025"})
        AddContract(jan, QString::fromLatin1(number), Day(2025, 2, 1));
    EXPECT_EQ(Store.NextContractNumber(Company, ckMandate, 2025), QStringLiteral("UZ/8/2025"));
    EXPECT_EQ(Store.NextContractNumber(Company, ckSpecificWork, 2025), QStringLiteral("UD/1/2025"));

    TCivilContract c = NewCivilContract(Company, jan, ckSpecificWork, Day(2025, 3, 1));
    // The spaces are cut off before the comparison, otherwise the number would pass as different
    // from the fixture's UZ/1/2025.
    c.Number = QStringLiteral(" UZ/1/2025 ");
    c.Subject = QStringLiteral("Projekt logo");
    c.Amount = Zl("3000");
    // Set on purpose for a kind of contract that does not have it: the save has to clear it.
    c.AtPayerPremises = true;
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SaveContract(c, QStringLiteral("anna")); }),
              QStringLiteral("Umowa o numerze UZ/1/2025 już jest - zmień numer."));
    c.Number = QStringLiteral("UD/1/2025");
    Store.SaveContract(c, QStringLiteral("anna"));
    EXPECT_FALSE(c.AtPayerPremises) << "no premises for a contract for specific work";
    EXPECT_EQ(c.PersonName, QStringLiteral("Lis Jan"));

    // Taken before the next save, so its version is behind the stored one when it is saved in
    // turn.
    const TCivilContract stale = c;
    c.Subject = QStringLiteral("Projekt logo i wizytówek");
    Store.SaveContract(c, QStringLiteral("jan"));
    TCivilContract old = stale;
    EXPECT_EQ(MessageOf<ECivilContractConflictError>([&] { Store.SaveContract(old, QStringLiteral("ewa")); }),
              QStringLiteral("Umowę UD/1/2025 zmienił w międzyczasie inny użytkownik (jan) - zamknij okno i otwórz ją ponownie."));

    // From here the fixture's contract has a bill: its person can no longer be changed and it
    // cannot be deleted, while the other contract, without bills, can.
    const TContractBill bill = Saved(Day(2025, 3, 10));
    Store.ApproveBill(bill.Id, QStringLiteral("anna"));
    TCivilContract mine;
    Store.FindContract(Contract, mine);
    mine.PersonId = jan;
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SaveContract(mine, QStringLiteral("anna")); }),
              QStringLiteral("Umowa ma rachunki - rodzaju umowy i wykonawcy nie można zmienić."));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.DeleteContract(Contract); }),
              QStringLiteral("Umowa UZ/1/2025 ma rachunki - najpierw usuń rachunki albo anuluj umowę."));
    Store.DeleteContract(c.Id);
    EXPECT_FALSE(Store.FindContract(c.Id, c));

    // Works on a contract that already has an approved bill. The 0.4 is a time of day and is cut
    // off, and 0 means that there is no date.
    Store.SetRegistrationDates(Contract, Day(2025, 1, 3) + 0.4, 0, Day(2025, 1, 10), QStringLiteral("ewa"));
    Store.FindContract(Contract, mine);
    EXPECT_EQ(mine.ZusRegisteredOn, Day(2025, 1, 3));
    EXPECT_EQ(mine.ZusDeregisteredOn, 0);
    EXPECT_EQ(mine.RudSentOn, Day(2025, 1, 10));
    EXPECT_EQ(mine.ModifiedBy, QStringLiteral("ewa"));
}

TEST_F(ContractBillsTest, PersonAndContractWritesNeedTheEditRight)
{
    const QString view = PermissionCode(upView);
    // Two view rights, for civil and employment contracts, since an edit right to either could
    // open some of these writes.
    TSessionUserScope viewer(std::make_shared<TFixedSessionUser>(
        QStringLiteral("jan"), QStringList{CivilContractsFunction + u':' + view, EmploymentContractsFunction + u':' + view}));
    TContractPerson p = NewPerson(Company, "85010154325");
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SavePerson(p, QStringLiteral("jan")); }), NoPermissionMessage(upEdit));
    TCivilContract c = NewCivilContract(Company, Person, ckMandate, Day(2025, 3, 1));
    c.Number = QStringLiteral("UZ/5/2025");
    c.Subject = QStringLiteral("Sprzątanie");
    c.Amount = Zl("1000");
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SaveContract(c, QStringLiteral("jan")); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf<ECivilContractError>([&] { Store.SetRegistrationDates(Contract, Day(2025, 1, 3), 0, 0, QStringLiteral("jan")); }),
              NoPermissionMessage(upEdit));
    // Still the one person and the one contract of the fixture: the refused writes have stored
    // nothing.
    EXPECT_EQ(Count("umowa_wykonawca"), 1);
    EXPECT_EQ(Count("umowa"), 1);
    {
        // The right to add declarations is enough to set the registration dates, though not held
        // together with any right to the contracts themselves.
        TSessionUserScope declarations(std::make_shared<TFixedSessionUser>(
            QStringLiteral("ewa"), QStringList{CivilContractDeclarationsFunction + u':' + PermissionCode(upAdd)}));
        EXPECT_NO_THROW(Store.SetRegistrationDates(Contract, Day(2025, 1, 3), 0, 0, QStringLiteral("ewa"))) << "the filed mark";
    }
    {
        TSessionUserScope employment(std::make_shared<TFixedSessionUser>(
            QStringLiteral("ewa"), QStringList{EmploymentContractsFunction + u':' + PermissionCode(upEdit)}));
        // The person refused above is saved now with the same data, so the right alone makes the
        // difference.
        EXPECT_NO_THROW(Store.SavePerson(p, QStringLiteral("ewa"))) << "the employment window edits persons too";
    }
}

TEST_F(ContractBillsTest, MovingAStatementRecalculatesFromTheEarlierOfItsTwoDays)
{
    const int march = AddBill(Contract, Person, QStringLiteral("R/1/2025"), Day(2025, 3, 31));
    const int june = AddBill(Contract, Person, QStringLiteral("R/2/2025"), Day(2025, 6, 30));
    // Names the months whose bills have been recalculated since the last call. It then sets the
    // contribution of all bills back to 0, so a second call shows the effect of the next save
    // alone; without that reset March would appear in the last check too.
    const auto recalculated = [&] {
        QStringList months;
        for (const auto& [id, name] : {std::pair{march, "marzec"}, std::pair{june, "czerwiec"}})
            if (Stored(id).PensionInsured != Currency())
                months << QString::fromLatin1(name);
        Exec(QStringLiteral("UPDATE umowa_rachunek SET emerytalna_ubezpieczony = 0"));
        return months.join(u' ');
    };
    TPersonStatement s;
    s.PersonId = Person;
    s.ValidFrom = Day(2025, 3, 1);
    Store.SaveStatement(s, QStringLiteral("anna"));
    EXPECT_EQ(recalculated(), QStringLiteral("marzec czerwiec"));
    // Between March and June the statement no longer applies, so the March bill has to be
    // calculated again as well, not just those from the new day on.
    s.ValidFrom = Day(2025, 6, 1);
    Store.SaveStatement(s, QStringLiteral("anna"));
    EXPECT_EQ(recalculated(), QStringLiteral("marzec czerwiec")) << "moved from March to June: from March";
    // April is the earlier of the two days now, and the bill of 31 March lies before it and stays
    // untouched.
    s.ValidFrom = Day(2025, 4, 1);
    Store.SaveStatement(s, QStringLiteral("anna"));
    EXPECT_EQ(recalculated(), QStringLiteral("czerwiec")) << "moved from June to April: from April";
}
