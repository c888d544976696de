// e-ZLA certificates planned against the stored employees, contracts and absences, and the ticked rows saved.

#include "payroll/import/uEzlaImport.h"

#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uAppDateText.h"
#include "platform/testing/MessageOf.h"
#include "users/uUsers.h"

#include <functional>

namespace {

// Fixes the year and month, so the tests can name dates by day number alone: March(14) is
// 2025-03-14. ADay goes to EncodeDate unchanged and has to be a day of March, 1 to 31.
TDateTime March(int ADay)
{
    return EncodeDate(2025, 3, ADay);
}

// An expected absence in short form. Both ends count, so {akExcusedUnpaid, 10, 14} stands for the
// five days from 10 to 14 March.
struct TSpan {
    TAbsenceKind Kind;
    int From, To; // days of March 2025
};

// Turns planned or stored absences into one comparable string, "kind:from-to" for each, in list
// order. Comparing two such strings therefore checks the number and order of absences too, but not
// ids, notes or certificate numbers.
QString SpansText(const TAbsences& AAbsences)
{
    QStringList parts;
    // The kind fills %1 first; the two-argument arg then fills %2 and %3 in one pass.
    for (const TAbsence& a : AAbsences)
        parts << QStringLiteral("%1:%2-%3").arg(AbsenceKindToDb(a.Kind)).arg(DateToText(a.DateFrom), DateToText(a.DateTo));
    return parts.join(u' ');
}

// The same text built from expected spans. Its pattern must stay identical to the overload above,
// since the tests compare the two results as strings.
QString SpansText(const QList<TSpan>& ASpans)
{
    QStringList parts;
    for (const TSpan& s : ASpans)
        parts << QStringLiteral("%1:%2-%3").arg(AbsenceKindToDb(s.Kind)).arg(DateToText(March(s.From)), DateToText(March(s.To)));
    return parts.join(u' ');
}

// Google Test builds a new fixture object for each TEST_F, so the two employees and their
// contracts are added before every test body. Stored, Plan and Apply all work on the same Repo:
// what Stored writes is what the next Plan finds.
class EzlaImportTest : public TPayrollRowsTest {
protected:
    EzlaImportTest()
    {
        // The PESEL is stored with spaces, while the certificates carry AnnaPesel without them.
        // Each certificate matched to Anna relies on the import ignoring the spaces.
        Anna = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"), 0, QStringLiteral("85031 51000 1"));
        // No end date is given, so any March certificate of hers lies within the contract until a
        // test sets data_zakonczenia.
        AnnaContract = AddContract(Anna, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-01")});
        // Two contracts with 16 and 17 March between them.
        Jan = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"), 0, QStringLiteral("80010112345"));
        // A certificate for 10-17 March runs past this contract without reaching the next one, and
        // is cut to 10-15. One for 10-20 March touches both contracts and is refused, as it also
        // covers the gap.
        AddContract(Jan, {QStringLiteral("UP/2/2025"), QStringLiteral("2025-01-01"), QStringLiteral("2025-03-15")});
        AddContract(Jan, {QStringLiteral("UP/3/2025"), QStringLiteral("2025-03-18")});
    }

    // Builds an issued certificate that names Anna Nowak whatever PESEL is passed. With Jan's
    // number the names disagree on purpose of the check: a row called "Kowal Jan" can only have
    // got that name from the stored employee.
    TEzlaDocument Doc(const QString& ANumber, const QString& APesel, int AFrom, int ATo)
    {
        TEzlaDocument d;
        d.Series = QStringLiteral("ZA");
        d.Number = ANumber;
        d.Pesel = APesel;
        d.FirstName = QStringLiteral("Anna");
        d.LastName = QStringLiteral("Nowak");
        d.DateFrom = March(AFrom);
        d.DateTo = March(ATo);
        // This has to be the NIP of the tests' company: the "another payer" case changes nothing
        // but this field and gets an error row.
        d.PayerNip = QStringLiteral("5260250274");
        d.Status = esIssued;
        return d;
    }
    // The number comes last so that it can be left out. The default gives the certificate "ZA
    // 1000001", the number that most setups store. A test that plans several certificates for Anna
    // passes a different one for each, or they would be taken as the same certificate.
    TEzlaDocument AnnaDoc(int AFrom, int ATo, const QString& ANumber = QStringLiteral("1000001"))
    {
        return Doc(ANumber, AnnaPesel, AFrom, ATo);
    }

    // Saves an absence as if it had been there before the import. An empty ACertificate makes it a
    // hand entry, which the plan treats differently from one loaded earlier. The record is
    // returned after SaveAbsence because callers need the Id and Version that saving gives it.
    TAbsence Stored(qint32 APerson, TAbsenceKind AKind, int AFrom, int ATo, const QString& ACertificate = {})
    {
        TAbsence a = NewAbsence(Company, APerson, AKind, March(AFrom), March(ATo));
        a.Certificate = ACertificate;
        Repo.SaveAbsence(a, QStringLiteral("anna"));
        return a;
    }

    // Uses a new importer on every call, as Apply does, so the rows are the only thing carried
    // from planning to saving.
    TEzlaImportRows Plan(const TEzlaDocuments& ADocuments)
    {
        TEzlaImport import(&Repo, Repo.RequireCompany(Company));
        return import.Plan(ADocuments);
    }

    // Returns the number of rows saved. The rows are passed by reference because the outcome comes
    // back in them: Done, Result, and the ids and versions of the saved absences.
    int Apply(TEzlaImportRows& ARows)
    {
        TEzlaImport import(&Repo, Repo.RequireCompany(Company));
        return import.Apply(ARows, QStringLiteral("kadrowa"));
    }

    // March's list with Anna's item, calculated as a draft and then approved.
    void ApproveMarch()
    {
        const qint32 list = AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-03-31"));
        ItemOn(list, AnnaContract);
        Repo.RecalculatePerson(Anna, 0, false);
        // Set directly in the table and only after the calculation, which needs the list still in
        // draft. State 2 is what makes the plan warn that the list is approved.
        Exec(QStringLiteral("UPDATE lista_plac SET stan = 2 WHERE id = %1").arg(list));
    }

    // With zeros as the last two arguments the call is not tied to a period, so the string covers
    // the leave parts before and after a certificate as well.
    QString AnnaAbsences() { return SpansText(Repo.GetAbsences(Company, Anna, 0, 0)); }

    // The digits of the number that the constructor stores with spaces. Default member
    // initializers run before the constructor body, so the ids below start at 0 and are then
    // filled in.
    const QString AnnaPesel = QStringLiteral("85031510001");
    qint32 Anna = 0, AnnaContract = 0, Jan = 0;
};

TEST_F(EzlaImportTest, CertificatesArePlannedAsAbsencesWithTheirRemarks)
{
    using enum TAbsenceKind;
    // This helper and the two after it take the certificate by value and return the changed copy,
    // so a case can wrap AnnaDoc(...) in place without affecting any other case.
    const auto coded = [](TEzlaDocument d, const char* ACodes) {
        d.Codes = QString::fromLatin1(ACodes);
        return d;
    };
    // These two fields are the only difference from a plain certificate, and with them the plan
    // gives akCare instead of akSickness.
    const auto care = [](TEzlaDocument d) {
        d.CareBirthDate = EncodeDate(2019, 5, 1);
        d.Kinship = 1;
        return d;
    };
    // Number and dates stay as they were, since the number is how a cancellation finds the
    // absences loaded from the certificate.
    const auto cancelled = [](TEzlaDocument d) {
        d.Status = esCancelled;
        return d;
    };
    TEzlaDocument otherPayer = AnnaDoc(10, 14);
    otherPayer.PayerNip = QStringLiteral("1111111111");
    TEzlaDocument passport = AnnaDoc(10, 14);
    passport.Pesel.clear();
    passport.Passport = QStringLiteral("AB123456");
    // A ZLA/K notice carries the number of the certificate it shortens and a new last day, but no
    // first day. The first day has to come from the certificate in the same file or from the
    // stored absence: 10-20 March with this notice becomes 10-14.
    TEzlaDocument notice = AnnaDoc(10, 20);
    notice.IsEnd = true;
    notice.DateFrom = 0;
    notice.DateTo = March(14);

    // Has two reasons for a remark at once, the hospital stay on 11-12 March and code D, so its
    // expected message shows both remarks joined with "; ".
    TEzlaDocument hospital = coded(AnnaDoc(10, 14), "D");
    hospital.HospitalFrom = March(11);
    hospital.HospitalTo = March(12);

    // Each case must plan to exactly one row. From and To are the period of the row, while
    // Absences are the records to be written, and the two can differ: care for 12-18 March over a
    // leave lasting to the 14th keeps 12-18 as the row but writes only 15-18.
    const struct {
        const char* Name;
        std::function<void()> Setup;
        TEzlaDocuments Documents;
        TEzlaImportAction Action;
        TAbsenceKind Kind;
        int From, To;
        QList<TSpan> Absences;
        // What remains of a leave interrupted by sickness: a leave of 3-14 March with a
        // certificate for 5-7 gives 3-4 and 8-14.
        QList<TSpan> LeaveChanges;
        QString Message; // the whole remark, or its start when it ends with "…"
        // Whether the row comes already ticked. In these cases added, updated and
        // leave-interrupting rows do; skipped and error rows do not, and neither does a deletion,
        // which the user has to tick.
        bool Selected;
    } cases[] = {
        {"another payer", {}, {otherPayer}, eaError, akSickness, 10, 14, {}, {},
         QStringLiteral("zaświadczenie dla innego płatnika (NIP 1111111111)"), false},
        {"passport, no PESEL", {}, {passport}, eaError, akSickness, 10, 14, {}, {},
         QStringLiteral("zaświadczenie bez numeru PESEL (paszport AB123456) - wpisz nieobecność ręcznie"), false},
        {"PESEL with spaces on the card", {}, {AnnaDoc(10, 14)}, eaAdd, akSickness, 10, 14, {{akSickness, 10, 14}}, {},
         QString(), true},
        {"cancelled, never loaded", {}, {cancelled(AnnaDoc(10, 14))}, eaSkip, akSickness, 10, 14, {}, {},
         QStringLiteral("zaświadczenie anulowane - pominięte"), false},
        {"cancelled code C loaded as two parts",
         [&] {
             // A code C certificate is stored as two absences under one number, here 10-14 and
             // 15-17 March. Cancelling it has to find both, not just the first match.
             Stored(Anna, akExcusedUnpaid, 10, 14, QStringLiteral("ZA 1000001"));
             Stored(Anna, akSickness, 15, 17, QStringLiteral("ZA 1000001"));
         },
         {cancelled(AnnaDoc(10, 17))}, eaDelete, akSickness, 10, 17, {{akExcusedUnpaid, 10, 14}, {akSickness, 15, 17}}, {},
         QStringLiteral("zaświadczenie anulowane - zaznacz, aby usunąć nieobecność wczytaną wcześniej"), false},
        {"ZLA/K in the same file", {}, {AnnaDoc(10, 20), notice}, eaAdd, akSickness, 10, 14, {{akSickness, 10, 14}}, {},
         QStringLiteral("skrócone przez ZLA/K (kontrola lekarza orzecznika ZUS) do %1").arg(DateToText(March(14))), true},
        {"contract ends within", {}, {Doc(QStringLiteral("2000001"), QStringLiteral("80010112345"), 10, 17)}, eaAdd, akSickness, 10,
         15, {{akSickness, 10, 15}}, {},
         QStringLiteral("dni %1 - %2 po zakończeniu umowy o pracę pominięte (zasiłek po ustaniu zatrudnienia wypłaca ZUS)")
             .arg(DateToText(March(16)), DateToText(March(17))),
         true},
        {"days between contracts", {}, {Doc(QStringLiteral("2000001"), QStringLiteral("80010112345"), 10, 20)}, eaError, akSickness,
         10, 20, {}, {},
         QStringLiteral("zwolnienie obejmuje dni między umowami o pracę - wpisz nieobecności osobno dla każdej umowy"), false},
        {"leave interrupted", [&] { Stored(Anna, akLeave, 3, 14); }, {AnnaDoc(5, 7)}, eaInterruptLeave, akSickness, 5, 7,
         {{akSickness, 5, 7}}, {{akLeave, 3, 4}, {akLeave, 8, 14}},
         QStringLiteral("przerwanie urlopu (art. 166 KP): %5 %1 - %2 zostaje %1 - %3 i %4 - %2; 3 dni (24 godz.) "
                        "wraca do puli urlopu")
             .arg(DateToText(March(3)), DateToText(March(14)), DateToText(March(4)), DateToText(March(8)), AbsenceKindText(akLeave)),
         true},
        {"care wholly in leave", [&] { Stored(Anna, akLeave, 3, 14); }, {care(AnnaDoc(5, 7))}, eaSkip, akCare, 5, 7, {}, {},
         QStringLiteral("opieka w czasie urlopu wypoczynkowego (3 dni) - urlop trwa…"), false},
        {"care partly in leave", [&] { Stored(Anna, akLeave, 3, 14); }, {care(AnnaDoc(12, 18))}, eaAdd, akCare, 12, 18,
         {{akCare, 15, 18}}, {}, QStringLiteral("opieka w czasie urlopu wypoczynkowego (3 dni) - urlop trwa…"), true},
        {"code C on 8 days", {}, {coded(AnnaDoc(10, 17), "C")}, eaAdd, akSickness, 10, 17,
         {{akExcusedUnpaid, 10, 14}, {akSickness, 15, 17}}, {},
         QStringLiteral("kod C (nadużycie alkoholu): pierwsze 5 dni bez wynagrodzenia chorobowego - nieobecność usprawiedliwiona "
                        "niepłatna"),
         true},
        {"code C continuing an incapacity", [&] { Stored(Anna, akSickness, 3, 9, QStringLiteral("ZA 999")); },
         {coded(AnnaDoc(10, 17), "C")}, eaAdd, akSickness, 10, 17, {{akSickness, 10, 17}}, {},
         QStringLiteral("kod C - przedłużenie niezdolności, bez 5 dni bez wynagrodzenia"), true},
        {"hand-entered absence over the same days", [&] { Stored(Anna, akSickness, 10, 14); }, {AnnaDoc(10, 14)}, eaUpdate,
         akSickness, 10, 14, {{akSickness, 10, 14}}, {},
         QStringLiteral("uzupełnienie numeru zaświadczenia w nieobecności wpisanej ręcznie"), true},
        {"hand-entered absence over other days", [&] { Stored(Anna, akSickness, 10, 12); }, {AnnaDoc(10, 14)}, eaError,
         akSickness, 10, 14, {}, {},
         QStringLiteral("nakłada się na nieobecność %1 (%2 - %3) - popraw ręcznie")
             .arg(AbsenceKindText(akSickness), DateToText(March(10)), DateToText(March(12))),
         false},
        {"the same period again", [&] { Stored(Anna, akSickness, 10, 14, QStringLiteral("za 1000001")); }, {AnnaDoc(10, 14)}, eaSkip,
         akSickness, 10, 14, {{akSickness, 10, 14}}, {}, QStringLiteral("wczytane wcześniej"), false},
        {"shortened after being loaded", [&] { Stored(Anna, akSickness, 10, 20, QStringLiteral("ZA 1000001")); }, {AnnaDoc(10, 14)},
         eaUpdate, akSickness, 10, 14, {{akSickness, 10, 14}}, {},
         QStringLiteral("zmiana okresu wczytanego wcześniej: %1 - %2").arg(DateToText(March(10)), DateToText(March(20))), true},
        {"number stored at another employee", [&] { Stored(Jan, akSickness, 10, 14, QStringLiteral("ZA 1000001")); },
         {AnnaDoc(10, 14)}, eaError, akSickness, 10, 14, {}, {},
         QStringLiteral("numer zaświadczenia zapisany przy innym pracowniku (Kowal Jan)"), false},
        {"ZLA/K alone shortens a loaded sick leave", [&] { Stored(Anna, akSickness, 10, 20, QStringLiteral("ZA 1000001")); },
         {notice}, eaUpdate, akSickness, 10, 14, {{akSickness, 10, 14}}, {},
         QStringLiteral("skrócenie zwolnienia (ZLA/K - kontrola lekarza orzecznika ZUS): było do %1").arg(DateToText(March(20))), true},
        {"ZLA/K already taken into account", [&] { Stored(Anna, akSickness, 10, 12, QStringLiteral("ZA 1000001")); }, {notice},
         eaSkip, akSickness, 10, 12, {{akSickness, 10, 12}}, {},
         QStringLiteral("ZLA/K uwzględnione wcześniej (zwolnienie do %1)").arg(DateToText(March(12))), false},
        {"hospital stay and code D", {}, {hospital}, eaAdd, akSickness, 10, 14, {{akSickness, 10, 14}}, {},
         QStringLiteral("pobyt w szpitalu %1 - %2 (zasiłek chorobowy 70%); kod D (gruźlica): okres zasiłkowy 270 dni - program "
                        "przyjmuje 182")
             .arg(DateToText(March(11)), DateToText(March(12))),
         true},
        // Last: the list stays.
        {"approved payroll list", [&] { ApproveMarch(); },
         {AnnaDoc(10, 14)}, eaAdd, akSickness, 10, 14, {{akSickness, 10, 14}}, {},
         QStringLiteral("lista płac LP/3/2025 jest zatwierdzona - przed zapisem cofnij jej zatwierdzenie"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Clears what the previous case stored. Only absences are removed; employees, contracts
        // and payroll lists stay from case to case.
        Exec(QStringLiteral("DELETE FROM nieobecnosc"));
        // Most cases need no setup and leave the function empty. Calling an empty std::function
        // would throw std::bad_function_call.
        if (c.Setup)
            c.Setup();
        const TEzlaImportRows rows = Plan(c.Documents);
        // Stops here on a wrong count because first() needs a row. It also ends the whole test, so
        // the cases after a failing one are not run. The case with a ZLA/K notice passes two
        // documents and still must give one row.
        ASSERT_EQ(rows.size(), 1);
        const TEzlaImportRow& row = rows.first();
        // Comparing the texts instead of the enum values makes a failed check print readable
        // names.
        EXPECT_EQ(EzlaImportActionText(row.Action), EzlaImportActionText(c.Action));
        EXPECT_EQ(AbsenceKindText(row.Kind), AbsenceKindText(c.Kind));
        EXPECT_EQ(DateToText(row.DateFrom), DateToText(March(c.From)));
        EXPECT_EQ(DateToText(row.DateTo), DateToText(March(c.To)));
        EXPECT_EQ(SpansText(row.Absences), SpansText(c.Absences));
        EXPECT_EQ(SpansText(row.LeaveChanges), SpansText(c.LeaveChanges));
        // A closing "…" asks for a match of the start only, and chopped(1) removes that mark
        // before comparing. Otherwise the text must be the whole message or be followed by "; ",
        // which is how further remarks are attached. An empty expectation allows no remark at all.
        if (c.Message.endsWith(u'…'))
            EXPECT_TRUE(row.Message.startsWith(c.Message.chopped(1))) << row.Message.toStdString();
        else if (c.Message.isEmpty())
            EXPECT_EQ(row.Message, QString());
        else
            EXPECT_TRUE(row.Message == c.Message || row.Message.startsWith(c.Message + QStringLiteral("; ")))
                << row.Message.toStdString();
        EXPECT_EQ(row.Selected, c.Selected);
        // A row matched to an employee shows the name on record. Without a match PersonId is 0 and
        // the name is taken from the certificate, which is Anna Nowak in every case.
        EXPECT_EQ(row.PersonName, row.PersonId ? (row.PersonId == Anna ? QStringLiteral("Nowak Anna") : QStringLiteral("Kowal Jan"))
                                               : QStringLiteral("Nowak Anna"));
    }
}

TEST_F(EzlaImportTest, PlannedNotesCodeCPartsAndTheOrderOfRows)
{
    Stored(Anna, TAbsenceKind::akLeave, 3, 14);
    // Ten days with code C split into five unpaid days, 3-7 March, and sickness on 8-12. Both
    // parts lie within Jan's first contract, which lasts to the 15th.
    TEzlaDocument coded = Doc(QStringLiteral("2000001"), QStringLiteral("80010112345"), 3, 12);
    coded.LastName = QStringLiteral("Kowal");
    coded.Codes = QStringLiteral("C");
    // No employee has this number. The document still gives a row, with an error and the name
    // written on the certificate.
    TEzlaDocument unknown = Doc(QStringLiteral("3000001"), QStringLiteral("90010112345"), 1, 2);
    unknown.LastName = QStringLiteral("adamska");
    // Passed in the order Nowak, Kowal, adamska, and expected back in the opposite order, so the
    // result cannot be right just by keeping the input order.
    const TEzlaImportRows rows = Plan({AnnaDoc(5, 7), coded, unknown});
    ASSERT_EQ(rows.size(), 3);
    // Only a-z fold: "adamska" sorts with "A…", before "Kowal" and "Nowak".
    EXPECT_EQ(rows[0].PersonName, QStringLiteral("adamska Anna"));
    EXPECT_EQ(rows[0].Message, QStringLiteral("brak pracownika z numerem PESEL 90010112345 w firmie"));
    EXPECT_EQ(rows[1].PersonName, QStringLiteral("Kowal Jan"));
    ASSERT_EQ(rows[1].Absences.size(), 2);
    EXPECT_EQ(rows[1].Absences[0].Notes,
              QStringLiteral("e-ZLA kod C (nadużycie alkoholu) - bez wynagrodzenia za pierwsze 5 dni (art. 16 ustawy zasiłkowej)"));
    // The sick part names only the code; the reason for withholding pay belongs to the unpaid
    // part.
    EXPECT_EQ(rows[1].Absences[1].Notes, QStringLiteral("e-ZLA kod C"));
    // Series and number joined by one space. The other tests store earlier certificates in this
    // same form.
    EXPECT_EQ(rows[1].Absences[1].Certificate, QStringLiteral("ZA 2000001"));

    const TEzlaImportRow& leave = rows[2];
    ASSERT_EQ(leave.LeaveChanges.size(), 2);
    // LeavesBefore holds the one leave as it was stored, next to the two parts that are to replace
    // it.
    ASSERT_EQ(leave.LeavesBefore.size(), 1);
    // The first part keeps the id of the stored leave, so saving shortens that record. The second
    // has id 0 and is inserted as a new one.
    EXPECT_NE(leave.LeaveChanges[0].Id, 0);
    EXPECT_EQ(leave.LeaveChanges[1].Id, 0);
    // The certificate takes 5, 6 and 7 March 2025, Wednesday to Friday, out of the leave: three
    // working days, counted as 24 hours.
    EXPECT_EQ(leave.LeaveChanges[0].Notes, QStringLiteral("urlop przerwany zwolnieniem lekarskim 2025-03-05 - 2025-03-07 (art. 166 KP): "
                                                          "3 dni (24 godz.) do udzielenia w innym terminie"));
    EXPECT_EQ(leave.LeaveChanges[1].Notes, QStringLiteral("część urlopu po zwolnieniu lekarskim 2025-03-05 - 2025-03-07 (art. 166 KP)"));
    // Notes are cut at 500 characters, so the 600 characters here leave no room for the added
    // text.
    EXPECT_EQ(AppendEzlaNote(QString(600, u'x'), QStringLiteral("y")).size(), 500);
    // Spaces around the existing note are dropped before the separator is added.
    EXPECT_EQ(AppendEzlaNote(QStringLiteral(" a "), QStringLiteral("b")), QStringLiteral("a; b"));
}

TEST_F(EzlaImportTest, EachRowIsSavedWhollyOrNotAtAllAndCanBeSavedAgain)
{
    using enum TAbsenceKind;
    Stored(Anna, akLeave, 3, 7);
    TEzlaDocument coded = Doc(QStringLiteral("2000001"), QStringLiteral("80010112345"), 3, 12);
    coded.Codes = QStringLiteral("C");
    TEzlaDocument skipped = AnnaDoc(20, 22, QStringLiteral("1000009"));
    skipped.Status = esCancelled;
    // One document for each outcome: a leave interrupted (3-7 March cut by 5-6), an absence added
    // in two parts, a cancellation with nothing to delete, and a PESEL that matches nobody.
    TEzlaImportRows rows = Plan({AnnaDoc(5, 6), coded, skipped, Doc(QStringLiteral("4"), QStringLiteral("1"), 1, 2)});
    ASSERT_EQ(rows.size(), 4);
    for (TEzlaImportRow& row : rows)
        row.Selected = true; // skip and error rows stay unwritten even ticked
    // Jan's sick part (from day 8) now collides with a hand entry, and Anna's contract ending on the 6th leaves
    // the new leave part of the 7th outside it, refused after the shortened leave was written.
    const TAbsence obstacle = Stored(Jan, akUnexcused, 10, 10);
    // Changed after planning, so the row still holds what was right for an open-ended contract.
    // The refusal has to come from Apply.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET data_zakonczenia = '2025-03-06 00:00:00.000' WHERE id = %1").arg(AnnaContract));
    // Dates, notes and version in one string, to show that the record was not touched at all.
    // COALESCE is needed because joining a NULL note would make the whole string NULL. Anna has
    // just this one absence here.
    const QString leaveBefore = Scalar(QStringLiteral("SELECT data_od || data_do || COALESCE(uwagi, '') || wersja FROM nieobecnosc "
                                                      "WHERE id_umowa_wykonawca = %1").arg(Anna));

    EXPECT_EQ(Apply(rows), 0);
    // Both pointers lead into rows and are read again after the second Apply, so nothing may
    // resize or reassign rows in between.
    const TEzlaImportRow* annaRow = nullptr;
    const TEzlaImportRow* janRow = nullptr;
    for (const TEzlaImportRow& row : rows) {
        EXPECT_FALSE(row.Done);
        // Rows are sorted by name, so they are looked up by content. The person is enough for Jan,
        // who has one row; Anna has two, and only the action tells them apart.
        if (row.PersonId == Jan)
            janRow = &row;
        if (row.Action == eaInterruptLeave)
            annaRow = &row;
    }
    ASSERT_TRUE(janRow && annaRow);
    EXPECT_FALSE(janRow->Result.isEmpty());
    // The one record is the hand entry. Jan's unpaid part of 3-7 March does not collide with
    // anything, so this shows that it is not left behind when the second part fails.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM nieobecnosc WHERE id_umowa_wykonawca = %1").arg(Jan)), QStringLiteral("1"));
    // Ids go back to 0 after a failed save. A leftover id would make the next pass treat the part
    // as an existing record.
    for (const TAbsence& a : janRow->Absences)
        EXPECT_EQ(a.Id, 0);
    EXPECT_FALSE(annaRow->Result.isEmpty());
    ASSERT_EQ(annaRow->LeaveChanges.size(), 2);
    // The version in the row must again equal the stored one, because the same row is sent to
    // Apply a second time.
    EXPECT_EQ(annaRow->LeaveChanges[0].Version, annaRow->LeavesBefore[0].Version);
    // Only ids and versions are put back. The planned change itself, a leave ending on 4 March,
    // stays ready for the next attempt.
    EXPECT_EQ(annaRow->LeaveChanges[0].DateTo, March(4));
    EXPECT_EQ(annaRow->LeaveChanges[1].Id, 0);
    EXPECT_EQ(annaRow->Absences[0].Id, 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT data_od || data_do || COALESCE(uwagi, '') || wersja FROM nieobecnosc "
                                    "WHERE id_umowa_wykonawca = %1").arg(Anna)),
              leaveBefore);
    // These rows were ticked too, yet they are passed over without an attempt, so they carry no
    // result text.
    for (const TEzlaImportRow& row : rows)
        if (row.Action == eaSkip || row.Action == eaError) {
            EXPECT_EQ(row.Result, QString());
        }

    // The causes gone, a second pass saves the failed rows.
    Exec(QStringLiteral("UPDATE umowa_o_prace SET data_zakonczenia = NULL WHERE id = %1").arg(AnnaContract));
    Repo.DeleteAbsence(obstacle.Id);
    // The same rows are applied again without new planning, which works only because the failed
    // pass left them as planned.
    EXPECT_EQ(Apply(rows), 2);
    EXPECT_TRUE(janRow->Done && annaRow->Done);
    EXPECT_EQ(janRow->Result, QStringLiteral("zapisano"));
    EXPECT_EQ(SpansText(Repo.GetAbsences(Company, Jan, 0, 0)), SpansText(QList<TSpan>{{akExcusedUnpaid, 3, 7}, {akSickness, 8, 12}}));
    // The leave of 3-7 March is now 3-4 and 7, with the sickness of 5-6 between them.
    EXPECT_EQ(AnnaAbsences(), SpansText(QList<TSpan>{{akLeave, 3, 4}, {akSickness, 5, 6}, {akLeave, 7, 7}}));
    EXPECT_EQ(Apply(rows), 0) << "done rows are never saved again";

    // A cancellation deletes both parts.
    TEzlaDocument cancelled = coded;
    cancelled.Status = esCancelled;
    // Two stored absences share the number, but the cancellation is still one row.
    TEzlaImportRows cancel = Plan({cancelled});
    ASSERT_EQ(cancel.size(), 1);
    EXPECT_EQ(Apply(cancel), 0) << "unticked";
    cancel[0].Selected = true;
    // The result counts rows, not absences: two records are deleted and the count is 1.
    EXPECT_EQ(Apply(cancel), 1);
    EXPECT_EQ(cancel[0].Result, QStringLiteral("usunięto"));
    EXPECT_TRUE(Repo.GetAbsences(Company, Jan, 0, 0).isEmpty());

    // A hand entry gets the number: the stored record is updated, not added.
    const TAbsence hand = Stored(Anna, akSickness, 20, 21);
    // The days match the hand entry exactly, which is what makes this an update. The row comes
    // ticked, so it is applied without setting Selected.
    TEzlaImportRows fill = Plan({AnnaDoc(20, 21, QStringLiteral("1000020"))});
    ASSERT_EQ(fill.size(), 1);
    EXPECT_EQ(Apply(fill), 1);
    TAbsence stored;
    ASSERT_TRUE(Repo.FindAbsence(hand.Id, stored));
    EXPECT_EQ(stored.Certificate, QStringLiteral("ZA 1000020"));
    // The row receives the new version after saving, one above that of the hand entry.
    EXPECT_EQ(fill[0].Absences[0].Version, hand.Version + 1);
}

TEST_F(EzlaImportTest, RightsAreCheckedOnTheSessionUser)
{
    // A right is named by the function followed by a colon and the operation.
    const QString view = EmploymentContractsFunction + QStringLiteral(":podglad");
    const QString add = EmploymentContractsFunction + QStringLiteral(":dodawanie");
    const QString edit = EmploymentContractsFunction + QStringLiteral(":edycja");
    Stored(Anna, TAbsenceKind::akSickness, 20, 22, QStringLiteral("ZA 1000009"));
    TEzlaDocument cancelled = AnnaDoc(20, 22, QStringLiteral("1000009"));
    cancelled.Status = esCancelled;

    // With no rights at all, planning itself is refused, before any row is made.
    SignInWith({});
    EXPECT_EQ(MessageOf<EPayrollError>([&] { Plan({AnnaDoc(10, 14)}); }), NoPermissionMessage(upView));

    // The right to view is enough to plan, including rows that would add or delete.
    SignInWith({view});
    TEzlaImportRows rows = Plan({AnnaDoc(10, 14), cancelled});
    ASSERT_EQ(rows.size(), 2);
    for (TEzlaImportRow& row : rows)
        row.Selected = true;
    // Without any right to change data, Apply raises for the whole call instead of noting a
    // refusal in each row. The count after it shows that nothing was written.
    EXPECT_NE(MessageOf<EPayrollError>([&] { Apply(rows); }), QString());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM nieobecnosc")), QStringLiteral("1"));

    SignInWith({view, add, edit});
    // The missing right to delete stops only the row that needs it. The other row is saved, so the
    // count is 1.
    EXPECT_EQ(Apply(rows), 1);
    for (const TEzlaImportRow& row : rows)
        if (row.Action == eaDelete) {
            EXPECT_FALSE(row.Done);
            EXPECT_EQ(row.Result, NoPermissionMessage(upDelete));
        } else {
            EXPECT_EQ(row.Result, QStringLiteral("zapisano"));
        }
    // The absence that could not be deleted and the newly added one.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM nieobecnosc")), QStringLiteral("2"));
}

} // namespace
