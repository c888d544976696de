/*
 * Tests how the repository stores a company's data record and the persons attached to it. Tests
 * read or build a record, save it and check the copy that Repo filled in, then compare it with the
 * table by a fresh read or an SQL count. Two copies of one record stand for two users: the first
 * save raises the version, and the second must be refused and leave the row alone.
 */
#include "KrTestSupport.h"
#include "platform/rtl/Format.h"
#include "platform/testing/MessageOf.h"

namespace {

const QString KrCompanyConflict = QString::fromUtf8(
    "Dane spółki zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie.");

class KrCompanyDataTest : public KrDatabaseTest {
protected:
    qint32 FirmId = AddBooksCompany();

    // Only fills a struct; nothing is stored until SavePerson is called. The dates are left alone,
    // so a test sets the ones it needs.
    TKrPerson NewPerson(const QString& AFirst, const QString& ALast, TKrPersonRole ARole)
    {
        TKrPerson p;
        p.CompanyId = FirmId;
        p.FirstName = AFirst;
        p.LastName = ALast;
        p.Role = ARole;
        return p;
    }
};

} // namespace

TEST_F(KrCompanyDataTest, FirstSaveInsertsAndLaterSavesCompareTheVersion)
{
    // No row exists yet, and reading still succeeds: the result is a blank record that carries the
    // company id, with Id 0 marking it as not stored.
    TKrCompanyData d = Repo.GetCompanyData(FirmId);
    EXPECT_EQ(d.Id, 0);
    EXPECT_EQ(d.Version, 0);
    EXPECT_EQ(d.CompanyId, FirmId);
    EXPECT_EQ(d.LegalForm, klfNone);

    d.LegalForm = klfLimitedLiability;
    d.Krs = QStringLiteral("  0000123456 ");
    d.ShareCapital = Currency::FromString(QStringLiteral("5000.00"));
    Repo.SaveCompanyData(d, QStringLiteral("anna"));
    EXPECT_GT(d.Id, 0);
    EXPECT_EQ(d.Version, 1);
    // Read from the struct that was passed in, so trimming reaches the caller as well as the
    // table.
    EXPECT_EQ(d.Krs, QStringLiteral("0000123456"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_firma WHERE utworzyl = 'anna' AND wersja = 1")), 1);

    // Two copies of the same row: the second save is late.
    TKrCompanyData first = Repo.GetCompanyData(FirmId);
    // Both copies hold version 1. The first save moves the row to 2, so the second, still carrying
    // 1, is refused and its new Krs is not stored.
    TKrCompanyData second = first;
    first.ShareCapital = Currency::FromString(QStringLiteral("8000.50"));
    Repo.SaveCompanyData(first, QStringLiteral("anna"));
    EXPECT_EQ(first.Version, 2);
    second.Krs = QStringLiteral("0000999999");
    EXPECT_EQ(MessageOf([&] { Repo.SaveCompanyData(second, QStringLiteral("piotr")); }), KrCompanyConflict);
    const TKrCompanyData stored = Repo.GetCompanyData(FirmId);
    EXPECT_EQ(stored.Krs, QStringLiteral("0000123456"));
    EXPECT_EQ(stored.ShareCapital, Currency::FromString(QStringLiteral("8000.50")));
    EXPECT_EQ(stored.Version, 2);

    // A record never read (Id 0) updates the company's row whatever version it carries.
    TKrCompanyData fresh;
    fresh.CompanyId = FirmId;
    fresh.LegalForm = klfJointStock;
    // Version 17 matches nothing, but with Id 0 it isn't compared. The row is found by company and
    // goes from version 2 to 3. The whole record is replaced, so the empty Krs clears the stored
    // one to NULL.
    fresh.Version = 17;
    Repo.SaveCompanyData(fresh, QStringLiteral("piotr"));
    EXPECT_EQ(fresh.Id, stored.Id);
    EXPECT_EQ(fresh.Version, 3);
    EXPECT_EQ(fresh.LegalForm, klfJointStock);
    EXPECT_EQ(fresh.Krs, QString());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_firma WHERE krs IS NULL AND zmienil = 'piotr'")), 1);
}

TEST_F(KrCompanyDataTest, RefusedSavesChangeNothing)
{
    TKrCompanyData d = Repo.GetCompanyData(FirmId);
    // Saving the blank record is enough to insert a row, so both companies now have one at version
    // 1.
    Repo.SaveCompanyData(d, QStringLiteral("anna"));
    const qint32 otherFirm = AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    TKrCompanyData other = Repo.GetCompanyData(otherFirm);
    Repo.SaveCompanyData(other, QStringLiteral("anna"));

    TKrCompanyData wrongRow = Repo.GetCompanyData(FirmId);
    // The record names one company and the row id of another. Going by the id alone would
    // overwrite the other company's data.
    wrongRow.Id = other.Id;
    EXPECT_EQ(MessageOf([&] { Repo.SaveCompanyData(wrongRow, QStringLiteral("x")); }),
              QString::fromUtf8("Dane spółki należą do innej firmy."));

    TKrCompanyData badKrs = Repo.GetCompanyData(FirmId);
    badKrs.Krs = QStringLiteral(" 12345 ");
    EXPECT_EQ(MessageOf([&] { Repo.SaveCompanyData(badKrs, QStringLiteral("x")); }), QStringLiteral("Numer KRS ma 10 cyfr."));
    // Trimming happens before the length check, so the caller's copy is already trimmed although
    // the save was refused.
    EXPECT_EQ(badKrs.Krs, QStringLiteral("12345"));

    // Two rows at version 1 each give 2. A refused save that still updated a row would raise the
    // sum or fill in zmienil.
    EXPECT_EQ(Count(QStringLiteral("SELECT SUM(wersja) FROM kr_firma")), 2);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_firma WHERE zmienil IS NOT NULL")), 0);
}

TEST_F(KrCompanyDataTest, PersonsComeBoardPresidentFirstWithWholeDays)
{
    TKrPerson keeper = NewPerson(QStringLiteral("Ewa"), QStringLiteral("Abacka"), kprBookkeeper);
    TKrPerson memberB = NewPerson(QStringLiteral("Jan"), QStringLiteral("Bąk"), kprBoardMember);
    TKrPerson memberA = NewPerson(QStringLiteral(" Zofia "), QStringLiteral(" Adamska "), kprBoardMember);
    TKrPerson president = NewPerson(QStringLiteral("Piotr"), QStringLiteral("Zieliński"), kprBoardPresident);
    president.DateFrom = EncodeDateTime(2024, 3, 15, 14, 30, 0, 0);
    // Saved in an order that matches neither role nor name, so the expected list can't come from
    // insertion order.
    for (TKrPerson* p : {&keeper, &memberB, &memberA, &president}) {
        Repo.SavePerson(*p, QStringLiteral("anna"));
        EXPECT_GT(p->Id, 0);
        EXPECT_EQ(p->Version, 1);
    }
    EXPECT_EQ(memberA.LastName, QStringLiteral("Adamska"));

    QStringList order;
    for (const TKrPerson& p : Repo.GetPersons(FirmId))
        order << p.LastName;
    // Role goes first and surname second: the president leads, the two board members follow as
    // Adamska and Bąk, and Abacka, first in the alphabet, comes last as bookkeeper.
    EXPECT_EQ(order, QStringList({QString::fromUtf8("Zieliński"), QStringLiteral("Adamska"), QString::fromUtf8("Bąk"),
                                  QStringLiteral("Abacka")}));
    const TKrPerson stored = Repo.GetPersons(FirmId).first();
    // The time 14:30 is dropped on saving and the day remains. A date that was never set reads
    // back as 0.
    EXPECT_EQ(stored.DateFrom, EncodeDate(2024, 3, 15));
    EXPECT_EQ(stored.DateTo, 0);
}

TEST_F(KrCompanyDataTest, PersonUpdatesCompareTheVersionAndTheCompany)
{
    TKrPerson p = NewPerson(QStringLiteral("Jan"), QStringLiteral("Nowak"), kprBoardMember);
    Repo.SavePerson(p, QStringLiteral("anna"));
    TKrPerson late = p;
    p.LastName = QStringLiteral("Nowak-Kowalski");
    Repo.SavePerson(p, QStringLiteral("anna"));
    EXPECT_EQ(p.Version, 2);

    late.FirstName = QStringLiteral("Janusz");
    EXPECT_EQ(MessageOf([&] { Repo.SavePerson(late, QStringLiteral("piotr")); }),
              QString::fromUtf8("Dane osoby zmienił w międzyczasie inny użytkownik. Odśwież dane i wprowadź zmiany ponownie."));

    const qint32 otherFirm = AddBooksCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    // Id and version are right and only the company differs, so a matching version is not enough
    // to change another company's person.
    TKrPerson foreign = p;
    foreign.CompanyId = otherFirm;
    foreign.FirstName = QStringLiteral("Obcy");
    EXPECT_EQ(MessageOf([&] { Repo.SavePerson(foreign, QStringLiteral("piotr")); }),
              QString::fromUtf8("Nie znaleziono osoby w tej firmie."));
    EXPECT_EQ(foreign.Version, 2);

    // No row has this id, so the save must report a missing person and not a conflict with another
    // user.
    TKrPerson gone = p;
    gone.Id = p.Id + 100;
    EXPECT_EQ(MessageOf([&] { Repo.SavePerson(gone, QStringLiteral("piotr")); }),
              Format(QStringLiteral("Nie znaleziono: Dane osoby (id %d)."), gone.Id));
    // Neither Janusz nor Obcy reached the table; the row is still the one from the second save.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_osoba WHERE imie = 'Jan' AND wersja = 2")), 1);

    TKrPerson noName = NewPerson(QStringLiteral("Jan"), QStringLiteral("  "), kprProxy);
    EXPECT_EQ(MessageOf([&] { Repo.SavePerson(noName, QStringLiteral("x")); }), QStringLiteral("Podaj nazwisko."));

    Repo.DeletePerson(p.Id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kr_osoba")), 0);
    // The first deletion removed the row, so repeating it must give an error and not pass
    // silently.
    EXPECT_EQ(MessageOf([&] { Repo.DeletePerson(p.Id); }), Format(QStringLiteral("Nie znaleziono osoby (id %d)."), p.Id));
}
