// The VAT register's ledgers on a temporary database with purchases, register entries and stored JPK_VAT
// files whose state the test sets: the revert ledger's block and removal, the JPK_VAT tasks with their tax
// effect, and the road from a refused un-approval through the run to the refresh that closes the task.

#include "corrections/tests/CorrectionTestSupport.h"

#include "corrections/uCorrectionsSetup.h"
#include "corrections/uVatRegisterCorrections.h"
#include "corrections/uVatRegisterPurchaseLinks.h"
#include "db/uAppDateText.h"
#include "db/uDbParams.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "vat/jpk/uJpkVatService.h"
#include "vat/register/uVatSettings.h"

namespace {

// A monthly VAT payer from 2026 (quarterly when told) with the owner's e-mail.
class TCorrectionVatData : public TNoVatCompanyData {
public:
    // FindVatAt copies this into the settings on each call, so a test that changes it in the
    // middle affects only the lookups made afterwards.
    TVatPeriod Period = TVatPeriod::vpMonthly;
    bool FindVatAt(qint32 ACompanyId, TDateTime ADate, TVatSettings& ASettings) override
    {
        // The first day counts as a payer day: 31 December 2025 gives false with ASettings left
        // untouched, 1 January 2026 gives active settings.
        if (ADate < EncodeDate(2026, 1, 1))
            return false;
        // Reset first, so that nothing left in the caller's structure survives in the fields not
        // set below.
        ASettings = TVatSettings();
        ASettings.CompanyId = ACompanyId;
        ASettings.Status = TVatPayerStatus::vpsActive;
        ASettings.Period = Period;
        ASettings.TaxOfficeCode = QStringLiteral("1471");
        return true;
    }
    QString OwnerEmail(qint32, qint32, qint32, QString& AOwnerName) override
    {
        AOwnerName = QStringLiteral("Jan Nowak");
        return QStringLiteral("jan.nowak@przyklad.pl");
    }
};

// Puts the register's tables and the payer data above on top of the common correction fixture. A
// month is closed by writing a row into rejestr_vat_jpk, and opened by deleting it, so no test
// needs a real submission to reach a given state.
class VatCorrectionTest : public CorrectionTest {
protected:
    // Built on the base fixture's database, which exists by then because base members are
    // constructed first.
    TVatRegisterRepository Reg{&Db.Connection()};
    // Shared with the factory set in the constructor: a test changes this object and the code
    // under test sees the change.
    std::shared_ptr<TCorrectionVatData> VatData = std::make_shared<TCorrectionVatData>();
    TTempDir Schemas;

    VatCorrectionTest()
    {
        Reg.CreateSchema();
        // The lambda keeps its own shared pointer and returns the same object on each call,
        // whatever the connection, so it does not depend on the fixture's lifetime.
        SetVatCompanyDataFactory([data = VatData](TDbConnection*) { return data; });
    }
    ~VatCorrectionTest() override
    {
        // Ledger registrations sit in a static list that outlives the fixture; without this a test
        // that registered them would leave them to the next one.
        UnregisterCorrections();
        ClearVatCompanyDataFactory();
    }

    // An approved purchase of March 2026 (1 000,00 net, 230,00 VAT unless told), in the register when asked.
    TPurchaseInvoice Approved(const QString& ANumber, bool AInRegister, const char* ANet = "1000.00", const char* AVat = "230.00")
    {
        // The document is dated 10 March 2026 and saved first, because the import below finds it
        // by its Id.
        TPurchaseInvoice p = Saved(Purchase(ANumber, QStringLiteral("7251801126"), EncodeDate(2026, 3, 10), ANet, AVat));
        if (AInRegister)
            Reg.ImportPurchaseDocument(Company, p.Id, 2026, 3, false);
        return p;
    }

    // A stored JPK_VAT file of the month: sent (a reference) with a status, created at a time.
    int AddJpkFile(int AMonth, const char* AEnvironment, int AStatus, bool ASent, TDateTime ACreated = EncodeDate(2026, 4, 10),
                   const QString& AName = QStringLiteral("JPK.xml"))
    {
        // The row is inserted directly, so that environment, status and reference can be combined
        // freely. The year is fixed at 2026, which the months passed by the tests rely on.
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO rejestr_vat_jpk (id_firma, rok, miesiac, wariant, cel, srodowisko, nazwa_pliku, "
                                                   "plik_xml, skrot_pliku, numer_referencyjny, kod_statusu, data_utworzenia, korekta_otwarta) "
                                                   "VALUES (:f, 2026, :m, 1, 1, :s, :nazwa, '<JPK/>', 'skrot', :n, :k, :d, 0)"));
        SetParamInt(q, QStringLiteral("f"), Company);
        SetParamInt(q, QStringLiteral("m"), AMonth);
        SetParamText(q, QStringLiteral("s"), QString::fromLatin1(AEnvironment));
        SetParamText(q, QStringLiteral("nazwa"), AName);
        // The reference is built from month and status, so March with 200 gives REF-3-200. It is
        // not unique: two sent files of the same month and status share it.
        SetParamText(q, QStringLiteral("n"), ASent ? QStringLiteral("REF-%1-%2").arg(AMonth).arg(AStatus) : QString());
        SetParamInt(q, QStringLiteral("k"), AStatus);
        SetParamDateTime(q, QStringLiteral("d"), ACreated);
        q.ExecSQL();
        // The row's Id lets a test move this one file to another status later.
        return static_cast<int>(Db.Connection().LastInsertId());
    }
    // The state the tests treat as accepted: the production environment, status 200 and a
    // reference, created on 10 April 2026.
    void Accept(int AMonth) { AddJpkFile(AMonth, "PROD", 200, true); }

    // Asks a ledger built on the spot, so these tests work without RegisterCorrections and see
    // only this ledger's tasks, not those of the others.
    TCorrectionTasks LedgerTasks(const TPurchaseInvoice& AInvoice, TCorrectionEvent AEvent)
    {
        return TJpkVatCorrectionLedger(&Db.Connection()).PurchaseTasks(AInvoice, AEvent);
    }
};

// Follows one purchase with entries in three months through open, accepted and awaiting states. An
// empty Blocker text means that nothing stands in the way; Remove returns one text for each entry
// it took out.
TEST_F(VatCorrectionTest, TheRevertLedgerBlocksInTheFirstClosedMonthAndRemovesOtherwise)
{
    TVatRegisterPurchaseRevert revert(&Db.Connection());
    // Not passed through Saved, so the register cannot hold anything for it; both calls have to
    // cope with such a document quietly.
    TPurchaseInvoice unsaved = Purchase(QStringLiteral("FV/0"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 10));
    EXPECT_EQ(revert.Blocker(unsaved), QString());
    EXPECT_TRUE(revert.Remove(unsaved, User).isEmpty());

    // Entries in an open January and a February whose file is accepted (then awaiting UPO).
    const TPurchaseInvoice p = Approved(QStringLiteral("FV/1"), true);
    // The March entry is read once and copied into two more months. Clearing the Id before each
    // Save makes the copy a new entry instead of overwriting the one it came from, so one entry
    // becomes three.
    for (TVatRegisterEntry e : Reg.PurchaseEntries(Company, p.Id)) {
        e.Id = 0;
        e.Month = 1;
        Reg.Save(e);
        e.Id = 0;
        e.Month = 2;
        Reg.Save(e);
    }
    // The Id is kept because the same file is switched between 200 and 120 below.
    const int february = AddJpkFile(2, "PROD", 200, true);
    // January comes first but is open, and March has no file yet, so February is the month to be
    // named.
    EXPECT_EQ(revert.Blocker(p), TVatRegisterPurchaseRevert::LockedText(2026, 2));
    EXPECT_TRUE(revert.Blocker(p).contains(MonthYearToText(2026, 2)));
    EXPECT_TRUE(revert.Blocker(p).contains(QStringLiteral("przyjęło Ministerstwo Finansów (UPO)")));
    // Status 120 instead of 200 keeps the month closed and changes only the reason given in the
    // text.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat_jpk SET kod_statusu = 120 WHERE id = %1").arg(february));
    EXPECT_TRUE(revert.Blocker(p).startsWith(Format(QStringLiteral("Okres VAT %s jest zamknięty - JPK_VAT za ten miesiąc wysłano do Ministerstwa "
                                                                   "Finansów i czeka na UPO"),
                                                    MonthYearToText(2026, 2))));
    // Two closed months: the earlier is named.
    AddJpkFile(3, "PROD", 200, true);
    // February returns to accepted, so that both closed months have the same status and only their
    // order decides which one is named.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat_jpk SET kod_statusu = 200 WHERE id = %1").arg(february));
    EXPECT_EQ(revert.Blocker(p), TVatRegisterPurchaseRevert::LockedText(2026, 2));

    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat_jpk"));
    // The block comes from the stored files alone: with the table empty the same three entries no
    // longer stop the un-approval.
    EXPECT_EQ(revert.Blocker(p), QString());
    const QString march = QStringLiteral("ewidencja VAT ") + MonthYearToText(2026, 3) + QStringLiteral(" (zakup)");
    const QStringList removed = revert.Remove(p, User);
    // One text each for January, February and March.
    EXPECT_EQ(removed.size(), 3);
    EXPECT_TRUE(removed.contains(march));
    EXPECT_TRUE(Reg.PurchaseEntries(Company, p.Id).empty());
    // A second removal is not an error, it just returns an empty list.
    EXPECT_TRUE(revert.Remove(p, User).isEmpty()) << "nothing left";
}

// Checks the tasks for an added, a removed and a changed entry. Amount is the change of the VAT
// payable, new state minus registered state, where input tax counts as negative: a minus means
// less to pay.
TEST_F(VatCorrectionTest, JpkVatTasksCarryTheirTaxEffect)
{
    // Approval into an accepted March: the entry is to be added, the VAT payable falls by the input tax.
    const TPurchaseInvoice added = Approved(QStringLiteral("FV/1"), false);
    // The same call is repeated after Accept, so the closed month is the only difference between
    // no task and one task.
    EXPECT_TRUE(LedgerTasks(added, TCorrectionEvent::ceApprovedInClosedPeriod).isEmpty()) << "an open month";
    Accept(3);
    TCorrectionTasks tasks = LedgerTasks(added, TCorrectionEvent::ceApprovedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].Description, QStringLiteral("Korekta JPK_VAT 03.2026 - dopisać zakup FV/1"));
    EXPECT_EQ(tasks[0].Details, QStringLiteral("JPK_VAT przyjęty (UPO); podatek naliczony 230,00 zł. Zamiast korekty jest możliwość odliczenia VAT "
                                               "w bieżącym okresie (okres VAT dokumentu)."));
    // Nothing was registered and 230,00 of input tax comes in: (0 - 230,00) - 0 = -230,00.
    EXPECT_EQ(tasks[0].Amount, Money("-230.00"));
    EXPECT_EQ(tasks[0].LedgerKey, QStringLiteral("EwidencjaVAT"));
    // The source is the purchase itself, which ties the task to the document to be corrected.
    EXPECT_EQ(tasks[0].SourceId, added.Id);

    // Un-approval of a purchase in the register: the entry is to be removed, the VAT payable grows.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat_jpk"));
    // The files were cleared just above, so FV/2 enters the register while March is open, and only
    // then is the month closed again.
    TPurchaseInvoice changed = Approved(QStringLiteral("FV/2"), true);
    Accept(3);
    tasks = LedgerTasks(changed, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].Description, QStringLiteral("Korekta JPK_VAT 03.2026 - usunąć zakup FV/2"));
    // The registered input tax goes away: 0 - (0 - 230,00) = 230,00.
    EXPECT_EQ(tasks[0].Amount, Money("230.00"));
    EXPECT_TRUE(LedgerTasks(changed, TCorrectionEvent::ceChangedInClosedPeriod).isEmpty()) << "register and document agree";

    // The purchase raised to 1 200,00 / 276,00: (0 - 276,00) - (0 - 230,00).
    changed.Amounts[0].Net = Money("1200.00");
    changed.Amounts[0].Vat = Money("276.00");
    Repo.SetNotifyChanges(false);
    // Only the document changes. The register still holds 230,00, and this gap between the two is
    // what the ledger has to find.
    Repo.Save(changed, User);
    tasks = LedgerTasks(changed, TCorrectionEvent::ceChangedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].Description, QStringLiteral("Korekta JPK_VAT 03.2026 - poprawić zakup FV/2 (dokument zmieniony po zamknięciu okresu)"));
    EXPECT_EQ(tasks[0].Details, QStringLiteral("JPK_VAT przyjęty (UPO); podatek naliczony: było 230,00 zł, jest 276,00 zł"));
    EXPECT_EQ(tasks[0].Amount, Money("-46.00"));
    EXPECT_EQ(tasks[0].Event, TCorrectionEvent::ceChangedInClosedPeriod);

    // Another counterparty name: the same correction of other data, the tax unchanged.
    changed.Amounts[0].Net = Money("1000.00");
    changed.Amounts[0].Vat = Money("230.00");
    // The amounts are back at their registered values, so the name is the only difference left.
    changed.SupplierName = QStringLiteral("Dostawca Nowa Nazwa sp. z o.o.");
    Repo.Save(changed, User);
    tasks = LedgerTasks(changed, TCorrectionEvent::ceChangedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_TRUE(tasks[0].Details.endsWith(QStringLiteral("; podatek bez zmian - inne dane wpisu (np. data, kontrahent, numer, kwoty pól)")));
    // A zero tax effect does not suppress the task, since the file still has to be corrected.
    EXPECT_EQ(tasks[0].Amount, Money("0"));

    // A month awaiting UPO is closed as well.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE rejestr_vat_jpk SET kod_statusu = 120"));
    // FV/1 was never put in the register, so it again gives the adding task, this time with the
    // single stored file at status 120.
    tasks = LedgerTasks(added, TCorrectionEvent::ceApprovedInClosedPeriod);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_TRUE(tasks[0].Details.startsWith(QStringLiteral("JPK_VAT wysłany, czeka na UPO")));
    // A closed month is not enough: a change of income is not an event for which this ledger makes
    // purchase tasks.
    EXPECT_TRUE(LedgerTasks(added, TCorrectionEvent::ceIncomeChanged).isEmpty());
}

// Periods are written as year times 100 plus month, so May 2026 is 202605. The result has to be
// ascending and free of duplicates.
TEST_F(VatCorrectionTest, APaymentInALaterMonthAddsThatMonthToTheCandidates)
{
    const TPurchaseInvoice p = Approved(QStringLiteral("FV/3"), false);
    // Given out of order on purpose. May is added, 30 March falls into the document's own month
    // and is not repeated, and February, earlier than the document, is left out.
    for (const TDateTime day : {EncodeDate(2026, 5, 20), EncodeDate(2026, 2, 1), EncodeDate(2026, 3, 30)}) {
        TPurchasePayment z;
        z.PurchaseId = p.Id;
        z.PaymentDate = day;
        z.Amount = Money("100.00");
        Repo.AddPayment(z, User);
    }
    TJpkVatCorrectionLedger ledger(&Db.Connection());
    EXPECT_EQ(ledger.CandidatePeriods(p), (TVatCorrectionPeriods{202603, 202605}));
}

// Two lists are equal when each entry has a counterpart with the same content, wherever it stands
// in the list.
TEST_F(VatCorrectionTest, EntriesAreTheSameRegardlessOfOrderAndIds)
{
    TJpkVatCorrectionLedger ledger(&Db.Connection());
    TVatRegisterEntry a, b;
    InitVatRegisterEntry(a, Company, TVatRegisterKind::vrkPurchase, 2026, 3);
    a.DocumentNumber = QStringLiteral("A");
    a.Amounts.SetValue(TJpkField::jf43, Money("23.00"));
    // Has the number and the amount of the first entry but another kind and another field, so the
    // two must not be taken for each other.
    InitVatRegisterEntry(b, Company, TVatRegisterKind::vrkSales, 2026, 3);
    b.DocumentNumber = QStringLiteral("A");
    b.Amounts.SetValue(TJpkField::jf20, Money("23.00"));
    TVatRegisterEntry a2 = a, b2 = b;
    // The Id here and the note below are set on the copies only, to show that neither takes part
    // in the comparison.
    a2.Id = 17;
    b2.Notes = QStringLiteral("uwaga");
    EXPECT_TRUE(ledger.SameEntries({a, b}, {b2, a2}));
    // A difference of 0,01 in one field is enough to make the lists unequal.
    b2.Amounts.SetValue(TJpkField::jf20, Money("23.01"));
    EXPECT_FALSE(ledger.SameEntries({a, b}, {b2, a2}));
    // An entry without a counterpart makes the lists differ even though the rest agrees.
    EXPECT_FALSE(ledger.SameEntries({a, b}, {a}));
}

// Goes the whole way: the refusal adds a task, the run opens the month, un-approves the document
// and creates a correction file, and the refresh closes the task only after a production file has
// been accepted.
TEST_F(VatCorrectionTest, ARefusedUnApprovalIsCarriedOutByTheRunAndClosedOnceTheCorrectionIsAccepted)
{
    // Needed here, because Refresh reaches the ledgers only through their registrations.
    RegisterCorrections();
    const TPurchaseInvoice p = Approved(QStringLiteral("FV/4"), true);
    Accept(3);
    // March is closed by now, so the un-approval is refused; the error joins the blocker's text
    // with the description of the task just added.
    const TPurchaseApprovalResult refused = TPurchaseApproval::Revert(&Repo, {p.Id}, User);
    ASSERT_EQ(refused.Errors.size(), 1);
    EXPECT_EQ(refused.Errors[0], QStringLiteral("FV/4: ") + TVatRegisterPurchaseRevert::LockedText(2026, 3)
                                     + QStringLiteral(" Dodano do listy »Korekty do zrobienia«: Korekta JPK_VAT 03.2026 - usunąć zakup FV/4."));
    ASSERT_EQ(Tasks.OpenCount(Company), 1);
    // Taking the first element relies on the assertion above that exactly one task is open.
    const TCorrectionTask task = Tasks.List(Company, true).first();
    EXPECT_TRUE(task.Details.startsWith(QStringLiteral("JPK_VAT przyjęty (UPO); podatek naliczony 230,00 zł"))) << "the ledger's own details stay";
    EXPECT_EQ(task.Amount, Money("230.00"));

    // The report lines follow the stages of the work: opening the month, un-approving the
    // document, creating the correction, and the attempt to close the month.
    const TCorrectionRunReport r = TCorrectionRunner::Run(&Tasks, &Db.Connection(), Company, User, QStringLiteral("faktura anulowana"));
    // The joined text serves the checks for parts of a line, where the generated file name is not
    // known in advance, and is printed when a check fails.
    const QString lines = r.Lines.join(u'\n');
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("  otwarcie JPK_VAT 03.2026: otwarto okres 03.2026 do korekty (JPK_VAT JPK.xml)"))) << qPrintable(lines);
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("  dokument: cofnięto zatwierdzenie dokumentu zakupu FV/4 - usunięto wpisy: ewidencja VAT ")
                                 + MonthYearToText(2026, 3) + QStringLiteral(" (zakup)."))) << qPrintable(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("  ujęcie JPK_VAT 03.2026: utworzono korektę JPK_VAT "))) << qPrintable(lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("(niewysłany) - wyślij go w oknie JPK_VAT"))) << qPrintable(lines);
    EXPECT_TRUE(r.Lines.contains(QStringLiteral("  zamknięcie JPK_VAT 03.2026: okres 03.2026 zostaje otwarty do wysłania pliku JPK_VAT (wysyłka w "
                                                "oknie JPK_VAT zamyka okres)"))) << qPrintable(lines);
    // The run has carried out the un-approval that was refused at the start.
    EXPECT_EQ(Repo.Load(p.Id).State, TPurchaseState::pstToCheck);
    EXPECT_EQ(Tasks.OpenCount(Company), 1) << "open until the correction is accepted";

    // The generated correction is the month's one unsent file; accepted in the test environment it does not count.
    TJpkVatSubmissionRepository files(&Db.Connection());
    TJpkVatSubmission correction;
    // The file stored by Accept has a reference, so the unsent one can only be the file made by
    // the run. If there is none, the Id check below stops the test.
    for (const TJpkVatSubmission& s : files.GetPeriodSubmissions(Company, 2026, 3))
        if (!s.IsSent())
            correction = s;
    ASSERT_NE(correction.Id, 0);
    EXPECT_EQ(correction.Purpose, TJpkVatPurpose::jpCorrection);
    // Status 200 alone would look accepted; the test environment is what must keep it from
    // counting.
    files.MarkSent(correction.Id, TJpkEnvironment::jgeTest, TJpkVatAuthMethod::jamAuthData, QStringLiteral("T1"), User);
    files.UpdateStatus(correction.Id, TJpkStatus{200, QStringLiteral("OK"), {}, QStringLiteral("<UPO/>"), {}});
    // The refresh asks the ledger whether the task is done, and the answer has to be no here.
    EXPECT_EQ(TCorrectionLinks::Refresh(&Tasks, &Db.Connection(), Company, User).Closed, 0);
    // Dated a day ahead, so that it is later than the correction the run has just created.
    AddJpkFile(3, "PROD", 200, true, Now() + 1);
    // The ledger now reports the task as done, so the refresh closes it and counts one.
    EXPECT_EQ(TCorrectionLinks::Refresh(&Tasks, &Db.Connection(), Company, User).Closed, 1);
}

// Calls Open, Apply and IsDone directly on the ledger, to see how each answers for an open month,
// a month awaiting UPO and one with stale unsent files.
TEST_F(VatCorrectionTest, TheJpkVatLedgerRefusesWhatTheRunCannotDo)
{
    const TPurchaseInvoice p = Approved(QStringLiteral("FV/5"), true);
    TJpkVatCorrectionLedger ledger(&Db.Connection());
    // The task names February although the purchase is in March: the state of the task's own month
    // is what is tested.
    TCorrectionTask t = Task(QStringLiteral("EwidencjaVAT"), 2026, 2, QStringLiteral("korekta"), TCorrectionEvent::ceRevertBlocked, p.Id);
    // February has no file, so there is nothing to open; this is a plain message and not an
    // exception.
    EXPECT_EQ(ledger.Open(t, User, QStringLiteral("x")), QStringLiteral("okres JPK_VAT 02.2026 jest otwarty"));
    AddJpkFile(2, "PROD", 120, true);
    // A file awaiting UPO may still be accepted or rejected, so Open throws. Its message adds a
    // hint to the lock text, while Apply below gives the lock text alone.
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { ledger.Open(t, User, QStringLiteral("x")); }),
              TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAwaitingUpo, 2026, 2)
                  + QStringLiteral(" Automat otwiera do korekty tylko okres z przyjętym plikiem JPK_VAT."));
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { ledger.Apply(t, User, QStringLiteral("x")); }),
              TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAwaitingUpo, 2026, 2));

    // A quarterly payer's February names the quarter's file; two unsent files of the month give way to the new one.
    VatData->Period = TVatPeriod::vpQuarterly;
    // February still holds the file at status 120, on which Apply throws, so the task moves to
    // January.
    t.Month = 1;
    // Status 0 and no reference make the file unsent. The two differ in creation date, which shows
    // the order in which they are reported.
    AddJpkFile(1, "PROD", 0, false, EncodeDate(2026, 2, 1), QStringLiteral("stary-1.xml"));
    AddJpkFile(1, "PROD", 0, false, EncodeDate(2026, 2, 2), QStringLiteral("stary-2.xml"));
    const QString applied = ledger.Apply(t, User, QStringLiteral("x"));
    // The removed files are listed from the newest to the oldest.
    EXPECT_TRUE(applied.contains(QStringLiteral("usunięto nieaktualne niewysłane pliki: stary-2.xml, stary-1.xml"))) << qPrintable(applied);
    // January belongs to the first quarter, whose declaration goes with the file for March, hence
    // 03.2026.
    EXPECT_TRUE(applied.contains(QStringLiteral("rozliczenie kwartalne - deklaracja za kwartał jest w pliku za 03.2026: sprawdź, czy także on "
                                                "wymaga korekty"))) << qPrintable(applied);
    // The two old files are gone and the new one is there: 2 - 2 + 1 = 1.
    EXPECT_EQ(TJpkVatSubmissionRepository(&Db.Connection()).GetPeriodSubmissions(Company, 2026, 1).size(), 1);

    // An approval whose purchase gives no entry any more, with none in the register: nothing to correct.
    TPurchaseInvoice gone = Approved(QStringLiteral("FV/6"), false);
    // Back in the state to be checked, the purchase is no longer approved and gives no register
    // entry.
    gone.State = TPurchaseState::pstToCheck;
    Repo.Save(gone, User);
    // Both the expected and the registered entries are empty, so they agree and the task counts as
    // done, even with no file for March.
    EXPECT_TRUE(ledger.IsDone(Task(QStringLiteral("EwidencjaVAT"), 2026, 3, QStringLiteral("dopisać"), TCorrectionEvent::ceApprovedInClosedPeriod, gone.Id)));
}

// One purchase is followed through two ledgers: JPK_VAT, where its input and output tax cancel
// out, and VAT-UE, where only the acquisition itself matters. The VAT-UE file goes through filed,
// corrected and awaiting UPO.
TEST_F(VatCorrectionTest, AnIntraCommunityAcquisitionReachesBothSidesAndTheVatUeInformation)
{
    RegisterCorrections();
    TPurchaseInvoice p = Purchase(QStringLiteral("FV/UE/1"), QStringLiteral("123456789"), EncodeDate(2026, 3, 10), "10000.00", "2300.00");
    // This kind of transaction makes the import below write a second entry, the self-assessed
    // output tax on the sales side.
    p.Transaction = TPurchaseTransaction::ptrIntraEuGoods;
    p.SupplierCountry = QStringLiteral("DE");
    p = Saved(p);
    Reg.ImportPurchaseDocument(Company, p.Id, 2026, 3, false);
    // The checks below count on both entries, so the test stops here if one is missing.
    ASSERT_EQ(Reg.PurchaseEntries(Company, p.Id).size(), 2u);

    // The VAT-UE information of March is filed; the JPK_VAT month is accepted.
    const auto addUeFile = [&](bool AExternal, int AStatus, const char* AName) {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO vat_ue_plik (id_firma, rok, miesiac, rodzaj, nazwa_pliku, plik_xml, poza_programem, srodowisko, "
                                               "numer_referencyjny, kod_statusu, data_utworzenia) VALUES (%1, 2026, 3, 1, '%2', '<VATUE/>', %3, "
                                               "'PROD', %4, %5, '2026-04-12 10:00:00.000')")
                                    .arg(Company)
                                    .arg(QLatin1String(AName))
                                    .arg(AExternal ? 1 : 0)
                                    .arg(AExternal ? QStringLiteral("NULL") : QStringLiteral("'R-UE'"))
                                    .arg(AStatus));
        return static_cast<int>(Db.Connection().LastInsertId());
    };
    // Status 0 and no reference, yet it counts as filed, because it is marked as sent outside the
    // program.
    addUeFile(true, 0, "VATUE-03.xml");
    Accept(3);

    TVatUeCorrectionLedger ue(&Db.Connection());
    TCorrectionTasks tasks = ue.PurchaseTasks(p, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks[0].Description, QStringLiteral("Korekta VAT-UE 03.2026 - usunąć nabycie wewnątrzwspólnotowe (WNT, część D) FV/UE/1"));
    EXPECT_EQ(tasks[0].Details, QStringLiteral("informacja VAT-UE wykazana w urzędzie (VATUE-03.xml); kwota WNT 10 000,00 zł"));
    // The task has no tax effect; the value of the acquisition appears only in its details.
    EXPECT_EQ(tasks[0].Amount, Money("0"));
    const TCorrectionTasks jpk = LedgerTasks(p, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(jpk.size(), 1);
    EXPECT_EQ(jpk[0].Description, QStringLiteral("Korekta JPK_VAT 03.2026 - usunąć zakup i samonaliczenie (podatek należny) FV/UE/1"));
    EXPECT_EQ(jpk[0].Details, QStringLiteral("JPK_VAT przyjęty (UPO); podatek naliczony 2 300,00 zł; podatek należny 2 300,00 zł"));
    // The removed input and output tax are equal, so the VAT payable does not move: 0 - (2 300,00
    // - 2 300,00) = 0.
    EXPECT_EQ(jpk[0].Amount, Money("0"));

    // Apply while the JPK_VAT month is still closed: the register is not touched.
    TCorrectionTask task = tasks[0];
    // Unlike the JPK_VAT ledger, this one does not throw on a closed JPK_VAT month: it says so and
    // builds the information from the register as it stands.
    const QString applied = ue.Apply(task, User, QStringLiteral("x"));
    EXPECT_TRUE(applied.startsWith(QStringLiteral("ewidencja VAT 03.2026 jest zamknięta (JPK_VAT) - informacja z bieżącej ewidencji; "))) << qPrintable(applied);
    EXPECT_TRUE(applied.contains(QStringLiteral("; utworzono korektę VAT-UEK "))) << qPrintable(applied);
    EXPECT_TRUE(applied.endsWith(QStringLiteral(" (niewysłana) - wyślij ją w oknie VAT-UE"))) << qPrintable(applied);
    EXPECT_FALSE(ue.IsDone(task)) << "the correction is not filed yet";
    // Once the correction is accepted, the register's items equal the filed ones.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE vat_ue_plik SET numer_referencyjny = 'R-K', kod_statusu = 200, srodowisko = 'PROD', "
                                           "data_utworzenia = '2026-04-20 10:00:00.000' WHERE poza_programem = 0"));
    // The update touches only the program's own file. With a reference, status 200 and the date of
    // 20 April it follows the external file of 12 April and becomes the one to compare with.
    EXPECT_TRUE(ue.IsDone(task));
    // Repeating Apply after acceptance makes no further correction, because there is no difference
    // left to report.
    const QString again = ue.Apply(task, User, QStringLiteral("x"));
    EXPECT_TRUE(again.contains(QStringLiteral("VAT-UE 03.2026: pozycje zgodne z informacją wykazaną w urzędzie (VAT-UEK_"))) << qPrintable(again);
    EXPECT_TRUE(again.endsWith(QStringLiteral(") - korekta nie jest potrzebna"))) << qPrintable(again);
    // Neither Apply removed anything from the register; both entries are still there.
    EXPECT_EQ(Reg.PurchaseEntries(Company, p.Id).size(), 2u);
    // Close only returns a text that points to the window where the file is sent.
    EXPECT_EQ(ue.Close(task, User, QStringLiteral("x")), QStringLiteral("informacja VAT-UE 03.2026 - wysyłka w oknie VAT-UE"));

    // An information awaiting UPO: the task says so and the run may neither open nor apply.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM vat_ue_plik"));
    addUeFile(false, 120, "VATUE-03-k.xml");
    tasks = ue.PurchaseTasks(p, TCorrectionEvent::ceRevertBlocked);
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_TRUE(tasks[0].Details.startsWith(QStringLiteral("informacja VAT-UE VATUE-03-k.xml wysłana, czeka na UPO")));
    // Open and Apply have to refuse with the same text, so it is written once.
    const QString awaiting = QStringLiteral("Informacja VAT-UE VATUE-03-k.xml za 03.2026 czeka na UPO - sprawdź jej stan w oknie VAT-UE (po przyjęciu "
                                            "albo odrzuceniu pliku uruchom automat ponownie).");
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { ue.Open(task, User, QStringLiteral("x")); }), awaiting);
    EXPECT_EQ(MessageOf<ECorrectionError>([&] { ue.Apply(task, User, QStringLiteral("x")); }), awaiting);

    // With the months open the un-approval removes both sides.
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM vat_ue_plik"));
    Db.Connection().ExecSQL(QStringLiteral("DELETE FROM rejestr_vat_jpk"));
    TVatRegisterPurchaseRevert revert(&Db.Connection());
    // Both tables of files are empty now, so neither JPK_VAT nor VAT-UE closes March.
    const QStringList removed = revert.Remove(p, User);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_TRUE(removed.contains(QStringLiteral("ewidencja VAT ") + MonthYearToText(2026, 3) + QStringLiteral(" (zakup)")));
    EXPECT_TRUE(removed.contains(QStringLiteral("ewidencja VAT ") + MonthYearToText(2026, 3) + QStringLiteral(" (sprzedaż - samonaliczenie)")));
}

// A filed month alone must not produce a task: the purchase also has to contain an intra-Community
// acquisition.
TEST_F(VatCorrectionTest, TheVatUeLedgerLeavesPurchasesWithoutAcquisitionsAlone)
{
    const TPurchaseInvoice domestic = Approved(QStringLiteral("FV/7"), true);
    // March is filed outside the program, as in the test above, so the empty results below come
    // from the domestic purchase and not from an open month.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO vat_ue_plik (id_firma, rok, miesiac, rodzaj, nazwa_pliku, plik_xml, poza_programem, srodowisko, "
                                           "kod_statusu, data_utworzenia) VALUES (%1, 2026, 3, 1, 'VATUE-03.xml', '<VATUE/>', 1, 'PROD', 0, "
                                           "'2026-04-12 10:00:00.000')")
                                .arg(Company));
    TVatUeCorrectionLedger ue(&Db.Connection());
    for (TCorrectionEvent event : {TCorrectionEvent::ceRevertBlocked, TCorrectionEvent::ceApprovedInClosedPeriod, TCorrectionEvent::ceChangedInClosedPeriod})
        EXPECT_TRUE(ue.PurchaseTasks(domestic, event).isEmpty()) << CorrectionEventText(event).toStdString();
    // A month with no intra-Community transaction and nothing filed: no information is made.
    const TCorrectionTask may = Task(QStringLiteral("VAT-UE"), 2026, 5, QStringLiteral("sprawdzić maj"), TCorrectionEvent::ceIncomeChanged);
    // Apply ends with a message and leaves no empty information behind.
    EXPECT_EQ(ue.Apply(may, User, QStringLiteral("x")),
              QStringLiteral("VAT-UE 05.2026: brak transakcji wewnątrzwspólnotowych - informacji się nie składa"));
    // With nothing filed for May, Open has nothing to do and says so instead of throwing.
    EXPECT_EQ(ue.Open(may, User, QStringLiteral("x")), QStringLiteral("informacja VAT-UE 05.2026 nie wymaga otwarcia okresu"));
}

} // namespace
