// PPK documents and refunds stored over the payroll test store: the memberships a declaration changes and
// undoes, the refunds of the resignation's month, the links between documents and the rights.

#include "payroll/additions/uPpkDocumentRepository.h"

#include "payroll/additions/uPayrollAdditionsLinks.h"

#include "payroll/additions/tests/PpkTestValues.h"
#include "payroll/storage/tests/PayrollTestRows.h"

#include "db/uAppDateText.h"
#include "platform/testing/MessageOf.h"

#include <functional>

namespace {

using K = TPpkDocumentKind;

using namespace ppktest;

// The refund slots filled while a test runs, as in the program.
struct TAdditionsRegistered {
    TAdditionsRegistered() { RegisterPayrollAdditions(); }
    ~TAdditionsRegistered() { UnregisterPayrollAdditions(); }
};

// Exercises PPK documents on top of the payroll test store. A resignation saved through the
// document repository sets the membership's resign day and, when contributions were taken in that
// month, creates refunds; later saves, deletes and payroll runs act on those rows. The constructor
// supplies one person and the company's PPK settings. Tests that need contributions save a
// membership first and then call the helper for the approved March, since contributions are taken
// from members.
class PpkDocumentRepositoryTest : public TPayrollRowsTest {
protected:
    PpkDocumentRepositoryTest()
    {
        // Fixed rates are handed to the repository that computes bills, so the bill amounts
        // expected below do not depend on rates stored elsewhere.
        Repo.Persons().SetRates(std::make_shared<TFixedContractRates>(Rates));
        Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
        TPpkSettings s = NewPpkSettings(Company, D(2025, 1, 1));
        s.Institution = QStringLiteral("PFR TFI");
        Repo.SavePpkSettings(s, QStringLiteral("anna"));
    }

    TPpkMember SavedMember(TDateTime AFrom)
    {
        TPpkMember m = NewPpkMember(Company, Person, AFrom);
        Repo.SavePpkMember(m, QStringLiteral("anna"));
        return m;
    }

    // Saves a new document and returns it with the id and links the save filled in. With the
    // default mode a resignation in a month with contributions throws the refund decision, so
    // tests with an approved March pass an explicit mode.
    TPpkDocument Saved(K AKind, TDateTime ADay, TPpkRefundMode AMode = TPpkRefundMode::prmAsk)
    {
        TPpkDocument d = NewPpkDocument(Company, Person, AKind, ADay);
        Docs.SaveDocument(d, QStringLiteral("anna"), AMode);
        return d;
    }

    int Count(const char* ATable) { return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(ATable)).toInt(); }

    // A March list paid on the 10th with the person's item, approved, and an approved mandate bill of
    // 1 000,00 paid on the 20th.
    void ApprovedMarch()
    {
        const qint32 contract = AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")});
        MarchItem = ItemOn(AddPayroll(QStringLiteral("LP/3/2025"), 2025, 3, QStringLiteral("2025-03-10")), contract);
        // The item is computed while the list is still a draft; this is where its PPK
        // contributions come from, given a membership saved beforehand.
        Repo.RecalculatePerson(Person, 0, true);
        // Approves the lists stored at this moment, as there is no condition in the statement.
        // Lists added later in a test stay drafts, which several tests rely on for April and May.
        Exec(QStringLiteral("UPDATE lista_plac SET stan = 2"));
        const TCivilContract mandate =
            AddMandate(Person, QStringLiteral("UZ/1/2025"), QStringLiteral("2025-01-02"), QStringLiteral("Porządki"));
        TContractBill bill = NewContractBill(mandate, D(2025, 3, 20));
        bill.Number = QStringLiteral("R/1/2025");
        bill.Gross = Currency::FromInt(1000);
        Repo.Persons().SaveBill(bill, QStringLiteral("anna"));
        Exec(QStringLiteral("UPDATE umowa_rachunek SET stan = 2"));
    }

    TPpkRefunds Refunds() { return Docs.GetRefunds(Company, Person); }

    // The refund's component on an item, as the payroll calculation stores it.
    void RefundComponent(qint32 AItem, qint32 ARefund)
    {
        // Written by SQL, so nothing of the item is recomputed. It lets a test place a refund on a
        // list of its choice, even an approved one; the link is the refund's id in the source
        // column.
        Exec(QStringLiteral("INSERT INTO lista_plac_skladnik (id_lista_plac_pozycja, rodzaj, nazwa, kwota, id_zrodla) "
                            "VALUES (%1, %2, 'Zwrot', 100, %3)")
                 .arg(AItem)
                 .arg(PayComponentKindToDb(TPayComponentKind::pckPpkRefund))
                 .arg(ARefund));
    }

    // Declared before the repository below, so the slots are filled before it exists and emptied
    // after it is gone.
    TAdditionsRegistered Additions;
    TPpkDocumentRepository Docs{&Repo};
    qint32 Person = 0;
    qint32 MarchItem = 0;
};

TEST_F(PpkDocumentRepositoryTest, SchemaStepIsRecorded)
{
    EXPECT_EQ(Scalar(QStringLiteral("SELECT opis FROM wersja_bazy WHERE modul = 'Place' AND wersja = 26")),
              U("Pelvan i płace: dokumenty PPK i zwroty wpłat"));
    // Person 0 and a missing connection both give an empty list and no error, so callers need not
    // check for them first.
    EXPECT_TRUE(TPpkDocumentRepository::PersonRefunds(&Db.Connection(), 0).isEmpty());
    EXPECT_TRUE(TPpkDocumentRepository::PersonRefunds(nullptr, Person).isEmpty());
}

TEST_F(PpkDocumentRepositoryTest, ResignationWithoutMembershipCreatesOneAndDeletingRemovesIt)
{
    TPpkDocument d = Saved(K::pdkResignation, D(2025, 5, 12));
    const TPpkMembers members = Repo.GetPpkMembers(Company, Person);
    ASSERT_EQ(members.size(), 1);
    // With no membership to end, the save creates one that starts and is resigned on the same day,
    // at the basic 2 %. The document remembers its id, and that link is what lets the delete below
    // remove the membership again.
    EXPECT_EQ(members.first().DateFrom, D(2025, 5, 12));
    EXPECT_EQ(members.first().ResignDate, D(2025, 5, 12));
    EXPECT_EQ(members.first().EmployeeBasic, Currency::FromInt(2));
    EXPECT_EQ(d.MemberId, members.first().Id);
    EXPECT_EQ(d.CreatedBy, QStringLiteral("anna"));

    Docs.DeleteDocument(d.Id);
    EXPECT_TRUE(Repo.GetPpkMembers(Company, Person).isEmpty());
    EXPECT_EQ(Count("ppk_dokument"), 0);
    Docs.DeleteDocument(d.Id); // gone already: nothing happens
}

TEST_F(PpkDocumentRepositoryTest, ResignationEndsAMembershipAndDeletingClearsItsDay)
{
    const TPpkMember m = SavedMember(D(2025, 1, 1));
    TPpkDocument d = Saved(K::pdkResignation, D(2025, 5, 12));
    EXPECT_EQ(d.MemberId, m.Id);
    EXPECT_EQ(Repo.GetPpkMembers(Company, Person).first().ResignDate, D(2025, 5, 12));

    // Notes only: the row is rewritten and keeps its link.
    d.Notes = QStringLiteral("oryginał w aktach");
    Docs.SaveDocument(d, QStringLiteral("ewa"), TPpkRefundMode::prmAsk);
    EXPECT_EQ(d.Version, 1);
    EXPECT_EQ(d.MemberId, m.Id);
    // The change is tried on a copy, so the original keeps its person and can still be deleted
    // further down.
    TPpkDocument changed = d;
    changed.PersonId = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"));
    EXPECT_EQ(MessageOf([&] { Docs.SaveDocument(changed, QStringLiteral("ewa"), TPpkRefundMode::prmAsk); }),
              U("Rodzaju dokumentu i pracownika nie można zmienić - usuń dokument i dodaj nowy."));

    Docs.DeleteDocument(d.Id);
    const TPpkMembers members = Repo.GetPpkMembers(Company, Person);
    ASSERT_EQ(members.size(), 1);
    // The membership existed before the document, so deleting the document clears the resign day
    // (0 means none) and leaves the membership in place. Compare the case above, where the
    // document had created it.
    EXPECT_EQ(members.first().ResignDate, 0);
}

TEST_F(PpkDocumentRepositoryTest, SecondResignationOfTheCycleIsRefusedAndNothingWritten)
{
    SavedMember(D(2024, 1, 1));
    Saved(K::pdkResignation, D(2025, 5, 10));
    // June 2026 falls before contributions start again on 1 April 2027, so the resignation of May
    // 2025 still holds. The refusal leaves the single document already stored.
    const QString message = MessageOf([&] { Saved(K::pdkResignation, D(2026, 6, 1)); });
    EXPECT_TRUE(message.startsWith(U("Uczestnik złożył już deklarację rezygnacji z ") + DateToText(D(2025, 5, 10))))
        << message.toStdString();
    EXPECT_EQ(Count("ppk_dokument"), 1);
    // In March 2027, just ahead of the new start on 1 April, a new resignation is accepted. The
    // first membership is already resigned, so this one gets its own.
    Saved(K::pdkResignation, D(2027, 3, 2));
    EXPECT_EQ(Count("ppk_dokument"), 2);
    EXPECT_EQ(Repo.GetPpkMembers(Company, Person).size(), 2);
}

TEST_F(PpkDocumentRepositoryTest, ResignationMonthRefundsAskFirstThenComeOnceEach)
{
    SavedMember(D(2025, 1, 1));
    ApprovedMarch();
    TPpkDocument d = NewPpkDocument(Company, Person, K::pdkResignation, D(2025, 3, 25));
    try {
        // March holds contributions of the item and the bill, and nothing has been decided about
        // them. The save reports them as candidates by throwing, listed in order of payment: the
        // item of the 10th, then the bill of the 20th.
        Docs.SaveDocument(d, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
        FAIL() << "no decision asked";
    } catch (const EPpkRefundDecision& e) {
        const QString text = e.Message();
        EXPECT_TRUE(text.startsWith(
            U("W miesiącu deklaracji rezygnacji pobrano wpłaty PPK - podlegają zwrotowi (art. 23 ust. 4):")));
        ASSERT_EQ(e.Candidates().size(), 2);
        EXPECT_LT(text.indexOf(QStringLiteral("LP/3/2025")), text.indexOf(QStringLiteral("R/1/2025")));
        EXPECT_FALSE(e.Transferred());
    }
    // The throw must leave no trace: no document and no resign day. That is why the same object
    // can be saved again below once a decision is given.
    EXPECT_EQ(Count("ppk_dokument"), 0);
    EXPECT_EQ(Repo.GetPpkMembers(Company, Person).first().ResignDate, 0);

    Docs.SaveDocument(d, QStringLiteral("anna"), TPpkRefundMode::prmRefund);
    TPpkRefunds refunds = Refunds();
    ASSERT_EQ(refunds.size(), 2);
    // Newest source payment first: the bill of the 20th, then the item of the 10th.
    const TPpkRefund bill = refunds.at(0);
    const TPpkRefund item = refunds.at(1);
    EXPECT_EQ(item.ItemId, MarchItem);
    EXPECT_EQ(item.EmployeeTotal(), Currency::FromInt(100)); // 2 % of 5 000,00
    EXPECT_EQ(item.EmployerTotal(), Currency::FromInt(75));  // 1,5 %
    // The refund is planned for April, the month after the resignation's month. The bill has no
    // payroll list to go on, so its refund is paid separately; its employer's part is 1,5 % of 1
    // 000,00 = 15,00.
    EXPECT_EQ(item.PayYear, 2025);
    EXPECT_EQ(item.PayMonth, 4);
    EXPECT_EQ(bill.SourceNumber, QStringLiteral("R/1/2025"));
    EXPECT_EQ(bill.EmployerTotal(), Currency::FromInt(15));
    EXPECT_FALSE(bill.OnPayroll());
    EXPECT_EQ(bill.PayoutText(), QStringLiteral("osobno"));
    // The refunded item is excluded from what goes to the institution. With refunds that are kept,
    // in the next test, this list is empty.
    EXPECT_EQ(Docs.Exclusions(Company).ItemIds, QList<qint32>{MarchItem});

    // Saved again: nothing repeated, nothing asked.
    d.Notes = QStringLiteral("ponownie");
    // The mode is to ask, and yet nothing is asked: both payments of the month already have their
    // refund, so no candidates remain.
    Docs.SaveDocument(d, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
    EXPECT_EQ(Refunds().size(), 2);

    // The item's refund on April's first item of the person.
    const qint32 april = AddPayroll(QStringLiteral("LP/4/2025"), 2025, 4, QStringLiteral("2025-04-10"));
    // The March helper does not hand out the contract's id, so it is read back as the highest one;
    // a single contract is stored here.
    const qint32 aprilItem = ItemOn(april, Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_o_prace")).toInt());
    TPayrollItem found;
    for (const TPayrollItem& i : Repo.GetPersonItems(Person))
        if (i.Id == aprilItem)
            found = i;
    ASSERT_EQ(found.Id, aprilItem);
    const TPayComponents components =
        PpkRefundComponents(Repo, found, Contract(Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_o_prace")).toInt()), true);
    ASSERT_EQ(components.size(), 1);
    EXPECT_EQ(components.first().Kind, TPayComponentKind::pckPpkRefund);
    EXPECT_EQ(components.first().Name, QStringLiteral("Zwrot wpłaty PPK (LP/3/2025)"));
    // The component points back to its refund by id. This link is how the payout of a refund is
    // later recognised on a list.
    EXPECT_EQ(components.first().SourceId, item.Id);

    // The bill's refund paid out: the declaration can no longer move to April.
    TPpkRefund paid = bill;
    // Moving the declaration to another month would drop the March refunds. That is allowed while
    // they are unpaid; a payment day on one of them is enough to block the move, and the message
    // names that refund.
    paid.PaidOn = D(2025, 3, 28);
    Docs.SaveRefund(paid, QStringLiteral("anna"));
    d.Date = D(2025, 4, 2);
    EXPECT_EQ(MessageOf([&] { Docs.SaveDocument(d, QStringLiteral("anna"), TPpkRefundMode::prmAsk); }),
              U("Zwrot wpłat PPK z R/1/2025 (wypłata ") + DateToText(D(2025, 3, 20)) +
                  U(") jest wypłacony (osobno - wypłacono ") + DateToText(D(2025, 3, 28)) +
                  U(") - dnia deklaracji nie można przenieść na inny miesiąc."));
}

TEST_F(PpkDocumentRepositoryTest, KeptRefundsAndRefundsOfDeletedItems)
{
    SavedMember(D(2025, 1, 1));
    ApprovedMarch();
    // Records the decision that the contributions stay with the institution. Refund rows are still
    // written, marked as kept and without a pay month, so the same payments are not proposed
    // again.
    const TPpkDocument d = Saved(K::pdkResignation, D(2025, 3, 25), TPpkRefundMode::prmNoRefund);
    TPpkRefunds refunds = Refunds();
    ASSERT_EQ(refunds.size(), 2);
    for (const TPpkRefund& r : refunds) {
        EXPECT_TRUE(r.Kept);
        EXPECT_EQ(r.PayMonth, 0);
    }
    // Kept contributions remain part of the transfer, so they are not excluded, but the list of
    // sources that already have a record still names the item. The two lists answer different
    // questions.
    EXPECT_TRUE(Docs.Exclusions(Company).ItemIds.isEmpty());
    EXPECT_EQ(PpkRefundSources(refunds).ItemIds, QList<qint32>{MarchItem});
    EXPECT_EQ(MessageOf([&] { Docs.DeleteRefund(refunds.first().Id); }),
              U("Zapis bez zwrotu (wpłaty przekazane instytucji) usuwa się razem z deklaracją rezygnacji."));

    // Rows are removed by SQL, the item's components before the item they refer to. The refunds
    // outlive their sources and still show the source's number, with a note that the item or bill
    // is deleted.
    Exec(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE id_lista_plac_pozycja = %1").arg(MarchItem));
    Exec(QStringLiteral("DELETE FROM lista_plac_pozycja WHERE id = %1").arg(MarchItem));
    Exec(QStringLiteral("DELETE FROM umowa_rachunek"));
    TPpkRefund item, bill;
    ASSERT_TRUE(Docs.FindRefund(refunds.at(1).Id, item));
    ASSERT_TRUE(Docs.FindRefund(refunds.at(0).Id, bill));
    EXPECT_EQ(item.SourceNumber, U("LP/3/2025 (pozycja usunięta)"));
    EXPECT_EQ(bill.SourceNumber, U("R/1/2025 (rachunek usunięty)"));

    // A kept record cannot be deleted alone, as shown above, but goes with its declaration, even
    // when its source no longer exists.
    Docs.DeleteDocument(d.Id);
    EXPECT_EQ(Count("ppk_zwrot"), 0);
}

TEST_F(PpkDocumentRepositoryTest, GivingUpARefundKeepsTheRecordAndAnApprovedListWins)
{
    SavedMember(D(2025, 1, 1));
    ApprovedMarch();
    const TPpkDocument d = Saved(K::pdkResignation, D(2025, 3, 25), TPpkRefundMode::prmRefund);
    const TPpkRefund item = Refunds().at(1);
    ASSERT_EQ(item.ItemId, MarchItem);

    // The refund's component on a draft and on an approved list.
    const qint32 draft = ItemOn(AddPayroll(QStringLiteral("LP/4/2025"), 2025, 4, QStringLiteral("2025-04-10")),
                                Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_o_prace")).toInt());
    // On a draft list the refund shows where it will be paid and does not count as paid. Once a
    // component stands on the approved list as well, that list is the one reported, and the refund
    // is paid.
    RefundComponent(draft, item.Id);
    TPpkRefund r;
    ASSERT_TRUE(Docs.FindRefund(item.Id, r));
    EXPECT_EQ(r.PayoutText(), QStringLiteral("LP/4/2025 (robocza)"));
    EXPECT_FALSE(r.IsPaid());
    RefundComponent(MarchItem, item.Id);
    ASSERT_TRUE(Docs.FindRefund(item.Id, r));
    EXPECT_EQ(r.PayoutText(), QStringLiteral("LP/3/2025 (zatwierdzona)"));
    EXPECT_TRUE(r.IsPaid());
    // Takes the components off both lists, which makes the refund unpaid again. Giving up a paid
    // refund is refused, so the next step would otherwise fail.
    Exec(QStringLiteral("DELETE FROM lista_plac_skladnik WHERE rodzaj = %1")
             .arg(PayComponentKindToDb(TPayComponentKind::pckPpkRefund)));

    // Deleting a refund does not remove its row: it turns into a kept record without a pay year,
    // and its version rises. The decision stays on file for as long as the declaration does.
    Docs.DeleteRefund(item.Id);
    ASSERT_TRUE(Docs.FindRefund(item.Id, r));
    EXPECT_TRUE(r.Kept);
    EXPECT_EQ(r.PayYear, 0);
    EXPECT_EQ(r.Version, 1);

    // The declaration deleted with its refunds: the approved March list keeps its contributions.
    Docs.DeleteDocument(d.Id);
    EXPECT_EQ(Count("ppk_zwrot"), 0);
    EXPECT_EQ(Repo.GetPpkMembers(Company, Person).first().ResignDate, 0);
}

TEST_F(PpkDocumentRepositoryTest, LinkedDocumentsGuardEachOther)
{
    TPpkDocument statement = NewPpkDocument(Company, Person, K::pdkAccountsStatement, D(2025, 3, 3));
    statement.Institutions = QStringLiteral("Inna TFI");
    Docs.SaveDocument(statement, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
    TPpkDocument info = NewPpkDocument(Company, Person, K::pdkTransferInfo, D(2025, 3, 10));
    info.TransferSource = TPpkTransferSource::ptsNewEmployer;
    // The information answers the statement through this id. The chain built here is statement,
    // information, objection, and the checks below walk along it.
    info.RelatedId = statement.Id;
    Docs.SaveDocument(info, QStringLiteral("anna"), TPpkRefundMode::prmAsk);

    TPpkDocument second = info;
    // Without an id and version the copy counts as a new document. It is refused because the
    // statement already has its information, and the message gives both days.
    second.Id = 0;
    second.Version = 0;
    EXPECT_EQ(MessageOf([&] { Docs.SaveDocument(second, QStringLiteral("anna"), TPpkRefundMode::prmAsk); }),
              U("Informację do oświadczenia z ") + DateToText(D(2025, 3, 3)) + U(" już wydano (") +
                  DateToText(D(2025, 3, 10)) + U(")."));

    // Delivered on 10 March, the information leaves seven days, up to and including 17 March. The
    // 18th is one day late and the 17th, tried next, is accepted.
    TPpkDocument objection = NewPpkDocument(Company, Person, K::pdkTransferObjection, D(2025, 3, 18));
    objection.RelatedId = info.Id;
    EXPECT_EQ(MessageOf([&] { Docs.SaveDocument(objection, QStringLiteral("anna"), TPpkRefundMode::prmAsk); }),
              U("Termin na brak zgody minął ") + DateToText(D(2025, 3, 17)) + U(" (7 dni od doręczenia informacji ") +
                  DateToText(D(2025, 3, 10)) +
                  U(" - art. 19 ust. 3, art. 12 ust. 3): pracodawca składa wniosek o wypłatę transferową."));
    objection.Date = D(2025, 3, 17);
    Docs.SaveDocument(objection, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
    // The stored objection blocks the transfer request whatever its day.
    EXPECT_EQ(MessageOf([&] { Docs.SaveTransferRequest(info.Id, D(2025, 3, 20), QStringLiteral("anna")); }),
              U("Uczestnik nie zgodził się na wypłatę transferową (") + DateToText(D(2025, 3, 17)) +
                  U(") - wniosku się nie składa, środki zostają w dotychczasowej instytucji (art. 19 ust. 5, art. 12 "
                    "ust. 5)."));

    EXPECT_EQ(MessageOf([&] { Docs.DeleteDocument(statement.Id); }),
              U("Do dokumentu odnosi się: ") + info.Caption() + U(" - najpierw usuń tamten dokument."));
    // Deletion has to run against the links: objection first, then the information it refers to,
    // then the statement. The refusal above shows what happens when the statement is tried first.
    Docs.DeleteDocument(objection.Id);
    Docs.DeleteDocument(info.Id);
    Docs.DeleteDocument(statement.Id);
    EXPECT_EQ(Count("ppk_dokument"), 0);
}

TEST_F(PpkDocumentRepositoryTest, ViewOnlyUserWritesNothing)
{
    SavedMember(D(2025, 1, 1));
    ApprovedMarch();
    // Prepared while the user still has full rights, so that the refused edits and deletes have an
    // existing document and refund to aim at.
    const TPpkDocument stored = Saved(K::pdkResignation, D(2025, 3, 25), TPpkRefundMode::prmRefund);
    const TPpkRefund refund = Refunds().first();
    SignInWith({QStringLiteral("PAYROLLS:podglad")});
    // A second resignation in the same cycle would be refused anyway. The message about the
    // missing permission shows that the right is checked before that rule.
    TPpkDocument d = NewPpkDocument(Company, Person, K::pdkResignation, D(2025, 6, 2));
    EXPECT_EQ(MessageOf([&] { Docs.SaveDocument(d, QStringLiteral("anna"), TPpkRefundMode::prmRefund); }),
              NoPermissionMessage(upAdd));
    TPpkRefund r = refund;
    r.Notes = QStringLiteral("x");
    EXPECT_EQ(MessageOf([&] { Docs.SaveRefund(r, QStringLiteral("anna")); }), NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf([&] { Docs.MarkReported(Company, 2025, 3, D(2025, 4, 1), QStringLiteral("anna")); }),
              NoPermissionMessage(upEdit));
    EXPECT_EQ(MessageOf([&] { Docs.DeleteDocument(stored.Id); }), NoPermissionMessage(upDelete));
    EXPECT_EQ(Count("ppk_dokument"), 1);
    // The refused marking must not have set a handover day on the one stored document, and the
    // refund's notes must still be empty.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ppk_dokument WHERE data_przekazania IS NULL")), QStringLiteral("1"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COALESCE(uwagi, '') FROM ppk_zwrot WHERE id = %1").arg(refund.Id)), QString());
}

TEST_F(PpkDocumentRepositoryTest, MarkReportedPassesTheUnpassedDeclarationsOfTheMonth)
{
    EXPECT_EQ(MessageOf([&] { Docs.MarkReported(Company, 2025, 3, 0, QStringLiteral("anna")); }),
              U("Podaj dzień przekazania dokumentów instytucji finansowej."));
    // A month without declarations is no error; the call returns how many documents it marked,
    // here 0.
    EXPECT_EQ(Docs.MarkReported(Company, 2025, 3, D(2025, 4, 1), QStringLiteral("anna")), 0);

    SavedMember(D(2025, 1, 1));
    Saved(K::pdkResignation, D(2025, 3, 10));
    const qint32 other = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"));
    TPpkDocument late = NewPpkDocument(Company, other, K::pdkResignation, D(2025, 3, 31));
    Docs.SaveDocument(late, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
    TPpkDocument april = NewPpkDocument(Company, AddPerson(QStringLiteral("Lis"), QStringLiteral("Ewa")),
                                        K::pdkResignation, D(2025, 4, 2));
    Docs.SaveDocument(april, QStringLiteral("anna"), TPpkRefundMode::prmAsk);

    // The 20th is fine for the declaration of 10 March but too early for the one of 31 March. One
    // unsuitable document stops the whole call, and the count below confirms that the earlier one
    // was not marked either.
    EXPECT_EQ(MessageOf([&] { Docs.MarkReported(Company, 2025, 3, D(2025, 3, 20), QStringLiteral("ewa")); }),
              late.Caption() + U(" - dzień przekazania instytucji (") + DateToText(D(2025, 3, 20)) +
                  U(") nie może być wcześniejszy niż dzień złożenia."));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ppk_dokument WHERE data_przekazania IS NOT NULL")), QStringLiteral("0"));

    // Two of the three declarations belong to March. Each marked row gets the trimmed user name
    // and a higher version, while the April one keeps handover day 0.
    EXPECT_EQ(Docs.MarkReported(Company, 2025, 3, D(2025, 4, 1), QStringLiteral(" ewa ")), 2);
    TPpkDocument marked;
    ASSERT_TRUE(Docs.FindDocument(late.Id, marked));
    EXPECT_EQ(marked.ReportedDate, D(2025, 4, 1));
    EXPECT_EQ(marked.ModifiedBy, QStringLiteral("ewa"));
    EXPECT_EQ(marked.Version, late.Version + 1);
    ASSERT_TRUE(Docs.FindDocument(april.Id, marked));
    EXPECT_EQ(marked.ReportedDate, 0);
    // Documents already passed on are skipped, so a second call marks nothing and the first day
    // stays.
    EXPECT_EQ(Docs.MarkReported(Company, 2025, 3, D(2025, 4, 2), QStringLiteral("ewa")), 0);
}

TEST_F(PpkDocumentRepositoryTest, TransferInformationsAreIssuedAllOrNoneAndTheRequestWaitsSevenDays)
{
    AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")});
    SavedMember(D(2025, 1, 2));
    // Settings that begin on 1 March with another institution open a second transfer case next to
    // the one from the statement. Its information is due within seven days, by 8 March.
    TPpkSettings change = NewPpkSettings(Company, D(2025, 3, 1));
    change.Institution = QStringLiteral("Nowa TFI");
    Repo.SavePpkSettings(change, QStringLiteral("anna"));
    TPpkDocument statement = NewPpkDocument(Company, Person, K::pdkAccountsStatement, D(2025, 3, 3));
    statement.Institutions = QStringLiteral("Inna TFI");
    Docs.SaveDocument(statement, QStringLiteral("anna"), TPpkRefundMode::prmAsk);

    const TPpkTransferStatuses open = Docs.TransferStatuses(Company, D(2025, 3, 5));
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open.at(0).Source, TPpkTransferSource::ptsNewEmployer);
    EXPECT_EQ(open.at(1).Source, TPpkTransferSource::ptsInstitutionChange);
    EXPECT_EQ(open.at(1).Deadline, D(2025, 3, 8));

    // The change's information may go on the 2nd, the statement's not before the 3rd: neither stays.
    EXPECT_EQ(MessageOf([&] { Docs.IssueTransferInfos(Company, {open.at(1), open.at(0)}, D(2025, 3, 2), QStringLiteral("anna")); }),
              U("Informacji nie można doręczyć przed złożeniem oświadczenia (") + DateToText(D(2025, 3, 3)) + U(")."));
    EXPECT_EQ(Count("ppk_dokument"), 1);

    const TPpkDocuments issued = Docs.IssueTransferInfos(Company, open, D(2025, 3, 10), QStringLiteral("anna"));
    ASSERT_EQ(issued.size(), 2);
    EXPECT_EQ(issued.at(0).RelatedId, statement.Id);
    // The two informations keep different origins: the first refers to the statement, the second
    // to the settings that changed the institution.
    EXPECT_EQ(issued.at(1).SettingsId, change.Id);
    const TPpkTransferStatuses waiting = Docs.TransferStatuses(Company, D(2025, 3, 17));
    ASSERT_EQ(waiting.size(), 2);
    // Informed on the 10th, both cases wait for an objection through the 17th. Issuing for such
    // waiting cases returns an empty list and writes nothing.
    EXPECT_EQ(waiting.at(0).State, TPpkTransferState::pxsWaitObjection);
    EXPECT_EQ(waiting.at(0).Deadline, D(2025, 3, 17));
    EXPECT_TRUE(Docs.IssueTransferInfos(Company, waiting, D(2025, 3, 17), QStringLiteral("anna")).isEmpty());

    // The 17th is still the participant's day to object, so the request can go on the 18th at the
    // earliest.
    EXPECT_EQ(MessageOf([&] { Docs.SaveTransferRequest(issued.at(0).Id, D(2025, 3, 17), QStringLiteral("anna")); }),
              U("Wniosek o wypłatę transferową składa się po upływie 7 dni od doręczenia informacji bez sprzeciwu - "
                "najwcześniej ") +
                  DateToText(D(2025, 3, 18)) + u'.');
    Docs.SaveTransferRequest(issued.at(0).Id, D(2025, 3, 18), QStringLiteral("anna"));
    EXPECT_EQ(Docs.TransferStatuses(Company, D(2025, 3, 20)).at(0).State, TPpkTransferState::pxsSubmitted);
    // The id belongs to a stored document, but to a statement and not to an information. It is
    // answered as not found.
    EXPECT_EQ(MessageOf([&] { Docs.SaveTransferRequest(statement.Id, D(2025, 3, 18), QStringLiteral("anna")); }),
              U("Nie znaleziono informacji o wniosku o wypłatę transferową - mogła zostać usunięta."));
}

TEST_F(PpkDocumentRepositoryTest, ReenrolInformationsOncePerPersonAndYear)
{
    const qint32 other = AddPerson(QStringLiteral("Kowal"), QStringLiteral("Jan"));
    const qint32 foreign = AddPerson(QStringLiteral("Lis"), QStringLiteral("Ewa"), Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454")));
    // One person from another company makes the whole call fail, and the first person's
    // information is not kept either.
    EXPECT_EQ(MessageOf([&] { Docs.IssueReenrolInfos(Company, {Person, foreign}, D(2027, 2, 20), QStringLiteral("anna")); }),
              U("Pracownik nie należy do firmy."));
    EXPECT_EQ(Count("ppk_dokument"), 0);

    // The repeated person is counted once, so three entries give two documents. Handed over on 20
    // February 2027, they announce contributions from 1 April 2027.
    const TPpkDocuments issued = Docs.IssueReenrolInfos(Company, {Person, Person, other}, D(2027, 2, 20), QStringLiteral("anna"));
    ASSERT_EQ(issued.size(), 2);
    EXPECT_EQ(issued.at(0).EffectiveFrom, D(2027, 4, 1));
    // Another day of the same re-enrolment year: skipped here, refused when saved by hand.
    EXPECT_TRUE(Docs.IssueReenrolInfos(Company, {Person}, D(2027, 3, 1), QStringLiteral("anna")).isEmpty());
    TPpkDocument again = NewPpkDocument(Company, other, K::pdkReenrolInfo, D(2027, 3, 5));
    EXPECT_EQ(MessageOf([&] { Docs.SaveDocument(again, QStringLiteral("anna"), TPpkRefundMode::prmAsk); }),
              U("Informację o ponownym dokonywaniu wpłat od ") + DateToText(D(2027, 4, 1)) + U(" już wydano (") +
                  DateToText(D(2027, 2, 20)) + U(")."));
    EXPECT_EQ(Count("ppk_dokument"), 2);
}

TEST_F(PpkDocumentRepositoryTest, MovingTheDayToAnotherMonthDropsTheUnpaidRefunds)
{
    SavedMember(D(2025, 1, 1));
    ApprovedMarch();
    TPpkDocument d = Saved(K::pdkResignation, D(2025, 3, 25), TPpkRefundMode::prmRefund);
    ASSERT_EQ(Refunds().size(), 2);

    d.Date = D(2025, 4, 2);
    // April has no contributions in this setup, so nothing is asked. The two unpaid March refunds
    // are removed and the membership's resign day follows the document to 2 April.
    Docs.SaveDocument(d, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
    EXPECT_TRUE(Refunds().isEmpty());
    EXPECT_EQ(Repo.GetPpkMembers(Company, Person).first().ResignDate, D(2025, 4, 2));

    // Back into March: the month's payments are proposed again.
    d.Date = D(2025, 3, 31);
    try {
        // The refunds dropped by the move are not remembered, so the decision has to be taken
        // anew. As it is thrown and not answered, the membership keeps 2 April.
        Docs.SaveDocument(d, QStringLiteral("anna"), TPpkRefundMode::prmAsk);
        FAIL() << "no decision asked";
    } catch (const EPpkRefundDecision& e) {
        EXPECT_EQ(e.Candidates().size(), 2);
    }
    EXPECT_EQ(Repo.GetPpkMembers(Company, Person).first().ResignDate, D(2025, 4, 2));
}

TEST_F(PpkDocumentRepositoryTest, RefundPayoutChangesAndTheirRefusals)
{
    SavedMember(D(2025, 1, 1));
    ApprovedMarch();
    const TPpkDocument d = Saved(K::pdkResignation, D(2025, 3, 25), TPpkRefundMode::prmRefund);
    const TPpkRefund bill = Refunds().at(0);
    const TPpkRefund item = Refunds().at(1);
    const qint32 march = Scalar(QStringLiteral("SELECT id FROM lista_plac WHERE numer = 'LP/3/2025'")).toInt();
    const qint32 may = AddPayroll(QStringLiteral("LP/5/2025"), 2025, 5, QStringLiteral("2025-05-10"));
    // A list of the same month in another company. Naming it for a refund must give the same
    // answer as a list that does not exist.
    const qint32 elsewhere = AddPayroll(QStringLiteral("LP/X"), 2025, 5, QStringLiteral("2025-05-10"), 1,
                                        Db.AddCompany(QStringLiteral("Inna"), QStringLiteral("7740001454")));

    // Each row starts from one of the two stored refunds, changes a single field and names the
    // expected refusal. The lambdas with captures read the list ids declared above.
    const struct {
        const TPpkRefund* From;
        std::function<void(TPpkRefund&)> Change;
        QString Message;
    } refusals[] = {
        {&bill, [](TPpkRefund& r) { r.PaidOn = D(2025, 3, 19); },
         U("Dzień wypłaty zwrotu nie może być wcześniejszy niż wypłata, z której pobrano wpłaty (") +
             DateToText(D(2025, 3, 20)) + U(").")},
        {&item, [&](TPpkRefund& r) { r.PayrollId = march; },
         U("Lista płac LP/3/2025 jest zatwierdzona - zwrot można wypłacić na liście roboczej.")},
        {&item, [&](TPpkRefund& r) { r.PayrollId = elsewhere; },
         U("Nie znaleziono listy płac do zwrotu - wybierz listę jeszcze raz.")},
        {&item, [](TPpkRefund& r) { r.PayMonth = 3; },
         U("Lista płac LP/3/2025 za ") + MonthYearText(2025, 3) +
             U(" z pracownikiem jest zatwierdzona - wskaż listę roboczą albo cofnij zatwierdzenie.")},
        {&item, [](TPpkRefund& r) { r.PayMonth = 13; }, U("Miesiąc listy płac ze zwrotem: 1-12.")},
        {&item, [](TPpkRefund& r) { r.Version = 5; },
         U("Zwrot wpłat PPK zmienił w międzyczasie inny użytkownik (anna) - zamknij okno i otwórz je ponownie.")},
        {&item, [](TPpkRefund& r) { r.Id = 999; },
         U("Nie znaleziono zwrotu wpłat PPK - mógł zostać usunięty (zwroty powstają przy zapisie deklaracji rezygnacji).")},
    };
    for (const auto& c : refusals) {
        // A fresh copy per row keeps one change from leaking into the next case. The versions
        // checked after the loop are still 0, so none of the refused saves wrote anything.
        TPpkRefund r = *c.From;
        c.Change(r);
        EXPECT_EQ(MessageOf([&] { Docs.SaveRefund(r, QStringLiteral("ewa")); }), c.Message);
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MAX(wersja) FROM ppk_zwrot")), QStringLiteral("0"));

    // On May's draft list: its month, whatever month was typed; amounts never change here.
    TPpkRefund r = item;
    // The chosen list decides the month: May replaces the typed 7. The changed basic amount is
    // ignored, and the save refreshes the object with the stored amounts, trimmed notes and
    // version 1.
    r.PayrollId = may;
    r.PayMonth = 7;
    r.EmployeeBasic = Currency::FromInt(1);
    r.Notes = QStringLiteral("  na liście majowej ");
    Docs.SaveRefund(r, QStringLiteral(" ewa "));
    EXPECT_EQ(r.PayMonth, 5);
    EXPECT_EQ(r.PayrollId, may);
    EXPECT_EQ(r.EmployeeTotal(), item.EmployeeTotal());
    EXPECT_EQ(r.Notes, QStringLiteral("na liście majowej"));
    EXPECT_EQ(r.ModifiedBy, QStringLiteral("ewa"));
    EXPECT_EQ(r.Version, 1);

    // Its component on the approved March list: paid, so nothing more can change.
    RefundComponent(MarchItem, item.Id);
    // Reloaded so that the object carries the current version and payout; the refusal below is
    // then due to the approved list and not to an outdated copy.
    ASSERT_TRUE(Docs.FindRefund(item.Id, r));
    EXPECT_EQ(MessageOf([&] { Docs.SaveRefund(r, QStringLiteral("ewa")); }),
              U("Zwrot wpłat PPK jest na zatwierdzonej liście płac LP/3/2025 - najpierw cofnij zatwierdzenie listy."));
    const QString paid = U("Zwrot wpłat PPK z LP/3/2025 (wypłata ") + DateToText(D(2025, 3, 10)) +
                         U(") jest wypłacony (LP/3/2025 (zatwierdzona)) - ");
    // A paid refund blocks giving it up and also blocks deleting its declaration. Both messages
    // share the opening built above and differ in the ending.
    EXPECT_EQ(MessageOf([&] { Docs.DeleteRefund(item.Id); }), paid + U("nie można z niego zrezygnować."));
    EXPECT_EQ(MessageOf([&] { Docs.DeleteDocument(d.Id); }), paid + U("dokumentu nie można usunąć."));
    EXPECT_EQ(Count("ppk_zwrot"), 2);
}

TEST_F(PpkDocumentRepositoryTest, DeletingAResumeRequestUndoesOnlyTheMembershipItStarted)
{
    // Two passes share one fixture, so the documents and then the memberships are cleared at the
    // start. The second pass changes the new membership before the request is deleted.
    for (const bool edited : {false, true}) {
        Exec(QStringLiteral("DELETE FROM ppk_dokument"));
        Exec(QStringLiteral("DELETE FROM ppk_uczestnik"));
        SavedMember(D(2025, 1, 1));
        Saved(K::pdkResignation, D(2025, 3, 10));
        // Handed in on 12 May: contributions again from 1 June, in a membership of its own.
        const TPpkDocument resume = Saved(K::pdkResume, D(2025, 5, 12));
        EXPECT_EQ(resume.EffectiveFrom, D(2025, 6, 1));
        TPpkMembers members = Repo.GetPpkMembers(Company, Person);
        ASSERT_EQ(members.size(), 2) << edited;
        // The request keeps the id of the membership it started, which picks the right one of the
        // two without relying on their order.
        const int i = TPpkMemberArrayHelper::IndexOf(members, resume.MemberId);
        ASSERT_GE(i, 0);
        if (edited) {
            TPpkMember moved = members.at(i);
            // Once its start is moved to 1 July, the membership no longer matches the 1 June the
            // request gave it. Deleting the request then leaves it alone, so two remain instead of
            // one.
            moved.DateFrom = D(2025, 7, 1);
            Repo.SavePpkMember(moved, QStringLiteral("ewa"));
        }
        Docs.DeleteDocument(resume.Id);
        members = Repo.GetPpkMembers(Company, Person);
        EXPECT_EQ(members.size(), edited ? 2 : 1) << edited;
    }
}

TEST_F(PpkDocumentRepositoryTest, PersonsDueForReenrolInformationUntilInformed)
{
    AddContract(Person, {QStringLiteral("UP/1/2025"), QStringLiteral("2025-01-02")});
    SavedMember(D(2025, 1, 2));
    Saved(K::pdkResignation, D(2025, 3, 10));
    // Contributions start again on 1 April 2027; the payroll reminds of it until the information is issued.
    EXPECT_EQ(Docs.ReenrolInfoPersons(Company, D(2027, 2, 1)), QList<qint32>{Person});
    Docs.IssueReenrolInfos(Company, Docs.ReenrolInfoPersons(Company, D(2027, 2, 1)), D(2027, 2, 20), QStringLiteral("anna"));
    // Issuing the information takes the person off the list, and the notices must agree: none of
    // the re-enrolment kind may be left on the following day.
    EXPECT_TRUE(Docs.ReenrolInfoPersons(Company, D(2027, 2, 21)).isEmpty());
    for (const TPpkNotice& n : Docs.Notices(Company, D(2027, 2, 21)))
        EXPECT_NE(n.Kind, TPpkNoticeKind::pnkReenrol) << n.Text.toStdString();
}

TEST_F(PpkDocumentRepositoryTest, ThePayrollPaysTheRefundAndLeavesItOutOfTheMonthsTransfer)
{
    SavedMember(D(2025, 1, 1));
    ApprovedMarch();
    Saved(K::pdkResignation, D(2025, 3, 25), TPpkRefundMode::prmRefund);
    const TPpkRefund item = Refunds().at(1);

    // April's list: the registered slot puts the refund on the person's item when it is computed.
    const qint32 april = AddPayroll(QStringLiteral("LP/4/2025"), 2025, 4, QStringLiteral("2025-04-10"));
    const qint32 aprilItem = ItemOn(april, Scalar(QStringLiteral("SELECT MAX(id) FROM umowa_o_prace")).toInt());
    // Run a second time, now with a stored refund. The April draft receives the component by
    // itself, 100,00 being the employee's 2 % of 5 000,00; no row is inserted by hand as in the
    // other tests.
    Repo.RecalculatePerson(Person, 0, true);
    TPayrollItem computed;
    ASSERT_TRUE(Repo.FindItem(aprilItem, computed));
    EXPECT_EQ(TPayComponentArrayHelper::KindTotal(computed.Components, TPayComponentKind::pckPpkRefund), Currency::FromInt(100));
    TPpkRefund r;
    ASSERT_TRUE(Docs.FindRefund(item.Id, r));
    // The payout text comes from the component just computed, which shows that the payroll run
    // linked it to this refund. The list is a draft, as it was added after the March approval.
    EXPECT_EQ(r.PayoutText(), QStringLiteral("LP/4/2025 (robocza)"));

    // March's transfer: the refunded item and bill are marked and paid to nobody.
    const TPpkMonth march = Repo.PpkMonth(Company, 2025, 3);
    // Counts marked lines across the month's transfer. Two are expected: the item and the bill,
    // although the bill's refund is not paid on any list.
    int refunded = 0;
    for (const TPpkMonthLine& line : march.Lines)
        refunded += line.Refunded ? 1 : 0;
    EXPECT_EQ(refunded, 2);
}

} // namespace
