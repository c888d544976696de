// Approving and reverting purchase documents on a temporary database, with fake revert ledgers that keep
// entries in a table of their own and fake correction hooks.

#include "purchases/storage/tests/PurchaseStoreTestSupport.h"

#include "assets/vehicles/uVehicleRepository.h"
#include "db/testing/LogText.h"
#include "db/uDbParams.h"
#include "db/uLogger.h"
#include "platform/testing/TempDir.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "users/uUsers.h"

#include <stdexcept>

namespace {

// A ledger whose entries are the rows of wpis_testowy under its name; it may block or fail on removal.
class TFakeRevertLedger : public IPurchaseRevertLedger {
public:
    // An empty ABlocker lets the revert go ahead and an empty ARemoveError lets Remove succeed, so
    // a ledger built with neither just hands over its rows.
    TFakeRevertLedger(TDbConnection* AConnection, QString AName, QString ABlocker, QString ARemoveError)
        : FConnection(AConnection), FName(std::move(AName)), FBlocker(std::move(ABlocker)), FRemoveError(std::move(ARemoveError))
    {
    }
    QString Blocker(const TPurchaseInvoice&) override { return FBlocker; }
    // Reads the descriptions before deleting the rows, because they are the result and cannot be
    // read afterwards. Ordering by id returns them in the order in which AddEntry wrote them.
    QStringList Remove(const TPurchaseInvoice& AInvoice, const QString&) override
    {
        QStringList removed;
        TDbQuery q(*FConnection, QStringLiteral("SELECT opis FROM wpis_testowy WHERE ewidencja = :e AND id_faktura_zakupu = :id ORDER BY id"));
        SetParamText(q, QStringLiteral("e"), FName);
        SetParamInt(q, QStringLiteral("id"), AInvoice.Id);
        for (q.Open(); !q.Eof(); q.Next())
            removed << q.Fields(0).AsString();
        TDbQuery d(*FConnection, QStringLiteral("DELETE FROM wpis_testowy WHERE ewidencja = :e AND id_faktura_zakupu = :id"));
        SetParamText(d, QStringLiteral("e"), FName);
        SetParamInt(d, QStringLiteral("id"), AInvoice.Id);
        d.ExecSQL();
        // The error comes after the DELETE has run, so the rows are already gone when the caller
        // sees it. Only a rollback by the caller can bring them back, and that is what the failing
        // ledger test relies on.
        if (!FRemoveError.isEmpty())
            throw EPurchaseLinkError(FRemoveError);
        return removed;
    }

private:
    // Borrowed from whoever calls the factory. The ledger does not close or delete it, so the
    // connection must outlive the ledger.
    TDbConnection* FConnection;
    QString FName, FBlocker, FRemoveError;
};

// Fixture of the approval tests. Ledgers and hooks are registered through free functions and so
// outlive a single test, while the database rows and the log folder belong to the fixture object.
// A test that registers a ledger under a new name must also see that it is unregistered.
class PurchaseApprovalTest : public PurchaseStoreTest {
protected:
    TTempDir Logs;
    const QString User = QStringLiteral("jan");

    void SetUp() override
    {
        // Some tests expect exactly one matching log line, so the variable points at a folder of
        // this test before its body runs.
        qputenv("QEV_LOG_DIRECTORY", Logs.Path().toUtf8());
        // SQLite fills an INTEGER PRIMARY KEY by itself with rising numbers, so ordering by id
        // means ordering by insertion.
        Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE wpis_testowy (id INTEGER PRIMARY KEY, ewidencja TEXT, id_faktura_zakupu INTEGER, opis TEXT)"));
    }
    void TearDown() override
    {
        // Both names are removed after each test, also when the test registered just one of them
        // or none.
        UnregisterPurchaseRevertLedger(QStringLiteral("EwidencjaVAT"));
        UnregisterPurchaseRevertLedger(QStringLiteral("KPiR"));
        // Some hooks capture locals of the test body by reference, such as hookRan. Those locals
        // are gone by now, so a hook left in place would write to dead memory if a later test
        // triggered it.
        ClearPurchaseCorrectionHooks();
        qunsetenv("QEV_LOG_DIRECTORY");
    }

    void RegisterLedger(const QString& AName, const QString& ABlocker = QString(), const QString& ARemoveError = QString())
    {
        // The factory runs later, when a revert needs the ledger. Capturing by value copies the
        // three strings, so it does not depend on the arguments of this call, which may be
        // temporaries.
        RegisterPurchaseRevertLedger(AName, [=](TDbConnection* C) {
            return std::make_shared<TFakeRevertLedger>(C, AName, ABlocker, ARemoveError);
        });
    }

    // The ledger does not have to be registered. Rows of an unregistered one simply stay where
    // they are during a revert, because no ledger object asks for them.
    void AddEntry(const QString& ALedger, int AInvoiceId, const QString& AText)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("INSERT INTO wpis_testowy (ewidencja, id_faktura_zakupu, opis) VALUES (:e, :id, :o)"));
        SetParamText(q, QStringLiteral("e"), ALedger);
        SetParamInt(q, QStringLiteral("id"), AInvoiceId);
        SetParamText(q, QStringLiteral("o"), AText);
        q.ExecSQL();
    }

    // Reads across ledgers, so one comparison shows what is left of the document in the whole
    // table, for example "A1, B1". The result is an empty string when nothing is left.
    QString Entries(int AInvoiceId)
    {
        TDbQuery q(Db.Connection(), QStringLiteral("SELECT opis FROM wpis_testowy WHERE id_faktura_zakupu = :id ORDER BY id"));
        SetParamInt(q, QStringLiteral("id"), AInvoiceId);
        QStringList texts;
        for (q.Open(); !q.Eof(); q.Next())
            texts << q.Fields(0).AsString();
        return texts.join(QStringLiteral(", "));
    }

    // Puts the document straight into the wanted state by saving it, without a call to
    // TPurchaseApproval. The returned copy has the id and version that later checks compare
    // against.
    TPurchaseInvoice Stored(const QString& ANumber, TPurchaseState AState, TDateTime AIssue = EncodeDate(2026, 3, 2))
    {
        TPurchaseInvoice p = Purchase(ANumber, QStringLiteral("7251801126"), AIssue);
        p.State = AState;
        return Saved(p);
    }

    // An approved document with entries "A1" in ledger EwidencjaVAT and "B1" in ledger KPiR.
    TPurchaseInvoice ApprovedWithEntries()
    {
        const TPurchaseInvoice p = Stored(QStringLiteral("FV/1"), TPurchaseState::pstApproved);
        AddEntry(QStringLiteral("EwidencjaVAT"), p.Id, QStringLiteral("A1"));
        AddEntry(QStringLiteral("KPiR"), p.Id, QStringLiteral("B1"));
        return p;
    }

    // Loads the document afresh, so it carries the current version, and changes the state in
    // memory alone. RevertApproval expects an invoice that already has its target state, while the
    // database still says approved.
    TPurchaseInvoice ToRevert(int AId)
    {
        TPurchaseInvoice p = Repo.Load(AId);
        p.State = TPurchaseState::pstToCheck;
        return p;
    }

    // Takes the invoice by value, because RevertApproval changes the object it is given. The
    // caller's copy keeps its state and version.
    QString RevertError(TPurchaseInvoice AInvoice)
    {
        return MessageOf<EPurchaseError>([&] { TPurchaseApproval::RevertApproval(&Repo, AInvoice, User); });
    }

    // The company's vehicles: a car in mixed use (VAT 50 %) and one used only for business with VAT-26
    // filed (VAT 100 %, mileage log required), in that order.
    QList<TVehicle> Vehicles()
    {
        TVehicleRepository vehicles(&Db.Connection());
        const auto add = [&](const QString& ANumber, TVehicleUse AUse, const QString& AVat26) {
            // The VAT-26 value goes in without quotes of its own, so the caller passes either NULL
            // or a date that is already quoted. Each arg call fills the lowest marker still left,
            // so the calls must follow the order %1 to %5.
            Db.Connection().ExecSQL(QStringLiteral("INSERT INTO pojazd (id_firma, numer_rejestracyjny, marka, rodzaj, sposob_uzytkowania, data_vat26, "
                                                   "uzywany_od) VALUES (%1, '%2', 'Skoda', %3, %4, %5, '2024-01-01 00:00:00.000')")
                                        .arg(Company)
                                        .arg(ANumber)
                                        .arg(VehicleKindCode(TVehicleKind::vkPassengerCar))
                                        .arg(VehicleUseCode(AUse))
                                        .arg(AVat26));
        };
        add(QStringLiteral("WA 1"), TVehicleUse::vuMixed, QStringLiteral("NULL"));
        add(QStringLiteral("WA 2"), TVehicleUse::vuBusinessOnly, QStringLiteral("'2024-01-02 00:00:00.000'"));
        // Tests pick vehicles[0] for "WA 1" and vehicles[1] for "WA 2", so they depend on the
        // order of this list.
        return vehicles.GetVehicles(Company);
    }

    // A stored document to check of the vehicle with VAT deducted in full.
    TPurchaseInvoice FullyDeducted(const QString& ANumber, TDateTime ADay, int AVehicleId)
    {
        // The same 100 % deduction leads to two outcomes. With the mixed-use car it contradicts
        // the 50 % allowed and is an error, with the business-only car it is allowed but calls for
        // a mileage log.
        TPurchaseInvoice p = Purchase(ANumber, QStringLiteral("7251801126"), ADay);
        p.State = TPurchaseState::pstToCheck;
        p.VehicleId = AVehicleId;
        p.VatDeductionPercent = 100;
        return Saved(p);
    }

    // Changes a copy in memory and saves nothing. The vehicle checks depend on the state, so tests
    // work out the expected text on a copy that already counts as approved.
    static TPurchaseInvoice AsApproved(TPurchaseInvoice AInvoice)
    {
        AInvoice.State = TPurchaseState::pstApproved;
        return AInvoice;
    }


    // Makes the next purchase saved get id AId.
    void NextPurchaseId(int AId)
    {
        // SQLite gives an AUTOINCREMENT table the id after seq, so AId 17 is stored as 16. The old
        // row goes first because sqlite_sequence does not keep table names unique, and a second
        // row for the same table could be added. AId must be above the ids already in the table,
        // since SQLite also looks at the largest one present.
        Db.Connection().ExecSQL(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'faktura_zakupu'"));
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('faktura_zakupu', %1)").arg(AId - 1));
    }

    // Writes by SQL, past the repository, so a document that was stored with a number can lose it
    // afterwards. The version stays as it was.
    void BlankNumber(int AId) { Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET numer = '' WHERE id = %1").arg(AId)); }
};

// Four ids go in and each ends in one place: the one to check is changed, the rejected and the
// already approved ones are skipped, and the unknown one becomes an error. One bad id does not
// stop the rest.
TEST_F(PurchaseApprovalTest, ApproveMovesOnlyDocumentsToCheckAndNamesTheOthersTrouble)
{
    TPurchaseInvoice rejected = Stored(QStringLiteral("FV/R"), TPurchaseState::pstToCheck);
    // Rejecting leaves the state at pstToCheck, as the check near the end of the test shows.
    // Approve therefore has to look at the rejection as well as the state.
    Repo.SetRejected(rejected.Id, true, QStringLiteral("dubel"), User);
    const TPurchaseInvoice approved = Stored(QStringLiteral("FV/A"), TPurchaseState::pstApproved);
    const TPurchaseInvoice toCheck = Stored(QStringLiteral(" FV/C "), TPurchaseState::pstToCheck);

    const TPurchaseApprovalResult r = TPurchaseApproval::Approve(&Repo, {rejected.Id, approved.Id, toCheck.Id, 999}, {}, User);
    EXPECT_EQ(r.Changed, 1);
    EXPECT_EQ(r.Skipped, 2);
    // The unknown id 999 comes last in the list, yet LastId stays on the document that was really
    // changed.
    EXPECT_EQ(r.LastId, toCheck.Id);
    EXPECT_EQ(r.Errors, QStringList{QStringLiteral("id 999: Faktura zakupu o identyfikatorze 999 nie istnieje.")});
    EXPECT_TRUE(r.Warnings.isEmpty());
    EXPECT_EQ(Repo.Load(toCheck.Id).State, TPurchaseState::pstApproved);
    // One approval raises the version by exactly one. The skipped document below keeps its
    // version, which shows that it was not saved again.
    EXPECT_EQ(Repo.Load(toCheck.Id).Version, toCheck.Version + 1);
    EXPECT_EQ(Repo.Load(rejected.Id).State, TPurchaseState::pstToCheck);
    EXPECT_EQ(Repo.Load(approved.Id).Version, approved.Version);
}

// The caption normally comes from the number. With the number blank it falls back to the id, and
// the same caption must open the error entries of both Approve and Revert.
TEST_F(PurchaseApprovalTest, ADocumentWithoutNumberIsNamedByItsIdInEveryEntry)
{
    NextPurchaseId(17);
    const TPurchaseInvoice p = Stored(QStringLiteral("FV/17"), TPurchaseState::pstToCheck);
    // The SQL below and the expected texts have 17 written into them, so the test stops here if
    // the sequence trick did not work.
    ASSERT_EQ(p.Id, 17);
    BlankNumber(17);
    EXPECT_EQ(PurchaseDocumentCaption(Repo.Load(17)), QStringLiteral("id 17"));

    const TPurchaseApprovalResult approve = TPurchaseApproval::Approve(&Repo, {17}, {}, User);
    ASSERT_EQ(approve.Errors.size(), 1);
    EXPECT_TRUE(approve.Errors[0].startsWith(QStringLiteral("id 17: "))) << approve.Errors[0].toStdString();

    // Approve has just refused this document, so its state is set by SQL. Revert skips a document
    // that is still to check and would not get as far as asking the ledger.
    Db.Connection().ExecSQL(QStringLiteral("UPDATE faktura_zakupu SET stan = 2 WHERE id = 17"));
    RegisterLedger(QStringLiteral("KPiR"), QStringLiteral("Miesiąc w KPiR jest zamknięty."));
    // The second hook runs when a revert is blocked, and the lines it returns are added to the
    // reason for the block.
    SetPurchaseCorrectionHooks(nullptr,
                               [](TDbConnection*, const TPurchaseInvoice&, const QString&, const QString&) {
                                   return QStringList{QStringLiteral("Korekta 1.")};
                               },
                               nullptr, nullptr);
    const TPurchaseApprovalResult revert = TPurchaseApproval::Revert(&Repo, {17}, User);
    // The entry is built from three parts: the caption "id 17: ", the ledger's reason, and after a
    // space the hook's line "Korekta 1.".
    EXPECT_EQ(revert.Errors, QStringList{QStringLiteral("id 17: Miesiąc w KPiR jest zamknięty. Korekta 1.")});
}

TEST_F(PurchaseApprovalTest, ADeductionAgainstTheVehicleKeepsTheDocumentToCheck)
{
    const QList<TVehicle> vehicles = Vehicles();
    const TPurchaseInvoice p = FullyDeducted(QStringLiteral("FV/P"), EncodeDate(2026, 3, 2), vehicles[0].Id);
    // The expected text comes from the vehicle check itself, run on a copy marked as approved, so
    // the test does not depend on the wording.
    const QString vehicleError = CheckPurchaseVehicle(AsApproved(p), vehicles).Error;
    // Without this guard an empty error would leave the comparison below with nothing but the
    // prefix "FV/P: ".
    ASSERT_FALSE(vehicleError.isEmpty());

    const TPurchaseApprovalResult r = TPurchaseApproval::Approve(&Repo, {p.Id}, vehicles, User);
    EXPECT_EQ(r.Changed, 0);
    // LastId stays 0 when no document was changed.
    EXPECT_EQ(r.LastId, 0);
    EXPECT_EQ(r.Errors, QStringList{QStringLiteral("FV/P: ") + vehicleError.trimmed()});
    EXPECT_EQ(Repo.Load(p.Id).State, TPurchaseState::pstToCheck);
    // An unchanged version shows that the refused document was not written at all.
    EXPECT_EQ(Repo.Load(p.Id).Version, p.Version);
}

TEST_F(PurchaseApprovalTest, AFullyDeductedVehicleWithoutMileageLogIsWarnedAbout)
{
    const QList<TVehicle> vehicles = Vehicles();
    // The log is looked up by the month of the document, so 14 March 2025 must appear in the
    // warning as "03.2025".
    const TPurchaseInvoice p = FullyDeducted(QStringLiteral("FV/M"), EncodeDate(2025, 3, 14), vehicles[1].Id);
    const TPurchaseInvoice approvedCopy = AsApproved(p);
    const QString mileage = TPurchaseApproval::MileageWarning(&Repo, approvedCopy, vehicles);
    EXPECT_TRUE(mileage.contains(QStringLiteral("Brak ewidencji przebiegu w 03.2025."))) << mileage.toStdString();
    EXPECT_TRUE(mileage.startsWith(QStringLiteral("Pojazd WA 2"))) << mileage.toStdString();
    // Without a repository there is nothing to look the log up in, and the result is an empty text
    // instead of an exception.
    EXPECT_EQ(TPurchaseApproval::MileageWarning(nullptr, approvedCopy, vehicles), QString());
    // The document to check gets the vehicle check alone.
    EXPECT_EQ(TPurchaseApproval::CheckVehicles(&Repo, p, vehicles).Warning, CheckPurchaseVehicle(p, vehicles).Warning);

    const TPurchaseApprovalResult r = TPurchaseApproval::Approve(&Repo, {p.Id}, vehicles, User);
    EXPECT_EQ(r.Changed, 1);
    // A missing log does not stop the approval. What the vehicle check has to say about a document
    // is gathered into one entry.
    ASSERT_EQ(r.Warnings.size(), 1);
    EXPECT_TRUE(r.Warnings[0].startsWith(QStringLiteral("FV/M: ")));
    // Looks for the mileage text anywhere after the caption, so other remarks of the vehicle check
    // may stand beside it.
    EXPECT_TRUE(r.Warnings[0].contains(mileage)) << r.Warnings[0].toStdString();
}

// Goes through the obstacles to a revert one after another: a line linked to an asset card, an
// entry in the VAT register, and a ledger that gives its own reason. The document must stay as it
// was each time.
TEST_F(PurchaseApprovalTest, ARevertIsBlockedByAnAssetCardTheVatRegisterOrALedger)
{
    const TPurchaseInvoice asset = Stored(QStringLiteral("FV/ST"), TPurchaseState::pstApproved);
    // This test creates no card with id 5. The link in the document's line is enough to block the
    // revert.
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_zakupu_pozycja (id_faktura_zakupu, kolejnosc, nazwa, netto, stawka, vat, vat_pln, "
                                           "przeznaczenie, kolumna_kpir, id_srodek_trwaly) VALUES (%1, 1, 'Laptop', 100, '23', 23, 23, 2, 13, 5)")
                                .arg(asset.Id));
    // Makes sure that the link written by SQL really arrives in the loaded line, otherwise the
    // revert below would have nothing to be blocked by.
    ASSERT_EQ(Repo.Load(asset.Id).Lines.value(0).FixedAssetId, 5);
    EXPECT_EQ(RevertError(ToRevert(asset.Id)),
              QStringLiteral("Z dokumentu utworzono kartę środka trwałego / WNiP - usuń najpierw kartę (albo odłącz ją od dokumentu), zanim "
                             "cofniesz zatwierdzenie."));
    EXPECT_EQ(Repo.Load(asset.Id).Version, asset.Version);
    EXPECT_EQ(Repo.Load(asset.Id).State, TPurchaseState::pstApproved);

    const TPurchaseInvoice registered = Stored(QStringLiteral("FV/V"), TPurchaseState::pstApproved);
    // This CREATE would fail if the table were already there, so reverts in the other tests run on
    // a database without a VAT register.
    Db.Connection().ExecSQL(QStringLiteral("CREATE TABLE rejestr_vat (id INTEGER PRIMARY KEY, id_faktura_zakupu INTEGER)"));
    Db.Connection().ExecSQL(QStringLiteral("INSERT INTO rejestr_vat (id_faktura_zakupu) VALUES (%1)").arg(registered.Id));
    // A ledger for KPiR that blocks nothing does not lift the block by the VAT register. That
    // takes a ledger registered for the register itself.
    RegisterLedger(QStringLiteral("KPiR"));
    EXPECT_EQ(RevertError(ToRevert(registered.Id)),
              QStringLiteral("Dokument jest ujęty w ewidencji VAT - usuń jego wpisy w oknie JPK_VAT, zanim cofniesz zatwierdzenie."));
    // The register's own ledger decides instead.
    RegisterLedger(QStringLiteral("ewidencjavat"), QStringLiteral("JPK_VAT za 03.2026 jest wysłany."));
    // This ledger was registered as "ewidencjavat", while TearDown removes "EwidencjaVAT". Both
    // this case and the clean-up need ledger names to match regardless of letter case.
    SetPurchaseCorrectionHooks(nullptr,
                               [](TDbConnection*, const TPurchaseInvoice&, const QString& AReason, const QString&) {
                                   // The hook receives the ledger's bare reason, before any
                                   // correction lines are added to it.
                                   EXPECT_EQ(AReason, QStringLiteral("JPK_VAT za 03.2026 jest wysłany."));
                                   return QStringList{QStringLiteral(" Korekta zapisana. "), QStringLiteral("  "),
                                                      QStringLiteral("Zrób korektę JPK_VAT.")};
                               },
                               nullptr, nullptr);
    // The hook returned three lines. " Korekta zapisana. " is trimmed, the one made of spaces is
    // dropped, and the rest follow the reason, separated by single spaces.
    EXPECT_EQ(RevertError(ToRevert(registered.Id)),
              QStringLiteral("JPK_VAT za 03.2026 jest wysłany. Korekta zapisana. Zrób korektę JPK_VAT."));
    EXPECT_EQ(Repo.Load(registered.Id).Version, registered.Version);
}

// A ledger can refuse by returning a reason or fail by throwing. The blocked hook belongs to the
// first case, so when Blocker throws, its message must reach the caller alone and no correction
// may be prepared.
TEST_F(PurchaseApprovalTest, ABlockerThatFailsNamesItsErrorWithoutTheBlockedHook)
{
    class TFailingBlocker : public IPurchaseRevertLedger {
    public:
        QString Blocker(const TPurchaseInvoice&) override { throw EPurchaseLinkError(QStringLiteral("Ewidencja jest niedostępna.")); }
        QStringList Remove(const TPurchaseInvoice&, const QString&) override { return {}; }
    };
    RegisterPurchaseRevertLedger(QStringLiteral("KPiR"), [](TDbConnection*) { return std::make_shared<TFailingBlocker>(); });
    bool hookRan = false;
    SetPurchaseCorrectionHooks(nullptr,
                               [&hookRan](TDbConnection*, const TPurchaseInvoice&, const QString&, const QString&) {
                                   hookRan = true;
                                   return QStringList{QStringLiteral("nota")};
                               },
                               nullptr, nullptr);
    const TPurchaseInvoice p = Stored(QStringLiteral("FV/1"), TPurchaseState::pstApproved);
    EXPECT_EQ(RevertError(ToRevert(p.Id)), QStringLiteral("Ewidencja jest niedostępna."));
    // Checked apart from the message, because a hook that ran and had its "nota" thrown away would
    // leave the same text.
    EXPECT_FALSE(hookRan);
}

TEST_F(PurchaseApprovalTest, RevertTakesEveryLedgersEntriesOutWithTheNewState)
{
    RegisterLedger(QStringLiteral("EwidencjaVAT"));
    RegisterLedger(QStringLiteral("KPiR"));
    const TPurchaseInvoice p = ApprovedWithEntries();
    // Gives KPiR a second row, so the result has to cover several ledgers as well as several
    // entries within one of them.
    AddEntry(QStringLiteral("KPiR"), p.Id, QStringLiteral("B2"));
    const TPurchaseInvoice toCheck = Stored(QStringLiteral("FV/2"), TPurchaseState::pstToCheck);

    const TPurchaseApprovalResult r = TPurchaseApproval::Revert(&Repo, {p.Id, toCheck.Id}, User);
    EXPECT_EQ(r.Changed, 1);
    // A document that is still to check counts as skipped and does not add an error.
    EXPECT_EQ(r.Skipped, 1);
    EXPECT_EQ(r.LastId, p.Id);
    EXPECT_TRUE(r.Errors.isEmpty()) << r.Errors.join(u'\n').toStdString();
    // The texts are joined with semicolons behind the caption, ledger by ledger and by id within a
    // ledger, so B1 and B2 follow A1.
    EXPECT_EQ(r.Removed, QStringList{QStringLiteral("FV/1: A1; B1; B2")});
    const TPurchaseInvoice stored = Repo.Load(p.Id);
    EXPECT_EQ(stored.State, TPurchaseState::pstToCheck);
    EXPECT_EQ(stored.Version, p.Version + 1);
    EXPECT_EQ(Entries(p.Id), QString());
}

// A revert succeeds or fails as a whole. The KPiR ledger deletes B1 and then throws, so finding
// "A1, B1" afterwards proves that the deletion was undone.
TEST_F(PurchaseApprovalTest, ALedgerFailingToRemoveLeavesTheDocumentAndTheOtherLedgersAsTheyWere)
{
    RegisterLedger(QStringLiteral("EwidencjaVAT"));
    RegisterLedger(QStringLiteral("KPiR"), QString(), QStringLiteral("KPiR: miesiąc zamknięty."));
    const TPurchaseInvoice p = ApprovedWithEntries();

    // Both passes use the same document. The second one can do so because the first must leave it
    // approved, with its entries in place.
    for (const bool callerTransaction : {false, true}) {
        SCOPED_TRACE(callerTransaction ? "inside the caller's transaction" : "own transaction");
        if (callerTransaction)
            Db.Connection().StartTransaction();
        TPurchaseInvoice work = ToRevert(p.Id);
        EXPECT_EQ(RevertError(work), QStringLiteral("KPiR: miesiąc zamknięty."));
        // A transaction opened by the revert must be closed again after the failure, while one
        // opened by the caller must still be open.
        EXPECT_EQ(Db.Connection().InTransaction(), callerTransaction);
        // Committing would make permanent whatever the failed revert left behind. The checks below
        // therefore show that it undid its own work inside the caller's transaction and did not
        // leave that to the caller.
        if (callerTransaction)
            Db.Connection().Commit();
        const TPurchaseInvoice stored = Repo.Load(p.Id);
        EXPECT_EQ(stored.State, TPurchaseState::pstApproved);
        EXPECT_EQ(stored.Version, p.Version);
        EXPECT_EQ(Entries(p.Id), QStringLiteral("A1, B1"));
    }

    // A revert inside the caller's transaction is the caller's to commit or roll back.
    UnregisterPurchaseRevertLedger(QStringLiteral("KPiR"));
    Db.Connection().StartTransaction();
    TPurchaseInvoice work = ToRevert(p.Id);
    // KPiR is no longer registered, so its entry B1 is neither removed nor reported, and A1 is the
    // whole result.
    EXPECT_EQ(TPurchaseApproval::RevertApproval(&Repo, work, User), QStringList{QStringLiteral("A1")});
    EXPECT_TRUE(Db.Connection().InTransaction());
    // The object in memory moves to the new version at once. After the rollback below it is one
    // ahead of the database, so a caller that rolls back has to load the document again.
    EXPECT_EQ(work.Version, p.Version + 1);
    Db.Connection().Rollback();
    EXPECT_EQ(Repo.Load(p.Id).State, TPurchaseState::pstApproved);
    EXPECT_EQ(Entries(p.Id), QStringLiteral("A1, B1"));
}

// A correction hook runs beside the approval or revert and has no say in it. When it fails, the
// state still changes, the user gets a remark and the log gets one line.
TEST_F(PurchaseApprovalTest, HooksReportCorrectionsAndTheirFailuresNeverStopTheMove)
{
    const TPurchaseInvoice reverted = Stored(QStringLiteral("FV/1"), TPurchaseState::pstApproved);
    const TPurchaseInvoice written = Stored(QStringLiteral("FV/2"), TPurchaseState::pstApproved);
    const TPurchaseInvoice toApprove = Stored(QStringLiteral("FV/3"), TPurchaseState::pstToCheck);
    // The first hook is asked after an approval and the third during a revert. The third returns a
    // function that delivers the correction lines later.
    SetPurchaseCorrectionHooks(
        [](TDbConnection*, const TPurchaseInvoice&, const QString&) -> QStringList { throw EPurchaseLinkError(QStringLiteral("brak okresu")); },
        nullptr,
        [](TDbConnection*, const TPurchaseInvoice& AInvoice, const QString&) -> TPurchaseRevertCommit {
            // The hook already sees the document in its new state, not as approved.
            EXPECT_EQ(AInvoice.State, TPurchaseState::pstToCheck);
            // Throws a standard exception, not one of the program's own classes, so handling
            // EPurchaseLinkError alone would not be enough. FV/2 takes the normal path through the
            // same hook.
            if (AInvoice.Number == QStringLiteral("FV/1"))
                throw std::runtime_error("hak niedostępny");
            // These lines are cleaned up like those of the blocked hook: the first is trimmed and
            // the empty one dropped, which leaves a single warning for FV/2.
            return [] { return QStringList{QStringLiteral(" Korekta JPK_VAT 03.2026. "), QString()}; };
        },
        nullptr);

    TPurchaseInvoice work = ToRevert(reverted.Id);
    QStringList corrections;
    // This overload passes the remarks back in a list of their own, apart from the entries taken
    // out of the ledgers.
    TPurchaseApproval::RevertApproval(&Repo, work, User, corrections);
    EXPECT_EQ(Repo.Load(reverted.Id).State, TPurchaseState::pstToCheck);
    EXPECT_EQ(corrections, QStringList{QStringLiteral("Nie sprawdzono korekt do zrobienia: hak niedostępny")});
    EXPECT_EQ(TestLogLines(QStringLiteral("Cofnięcie zatwierdzenia dokumentu zakupu FV/1 - błąd haka korekt: hak niedostępny")).size(), 1);

    const TPurchaseApprovalResult r = TPurchaseApproval::Revert(&Repo, {written.Id}, User);
    EXPECT_EQ(r.Changed, 1);
    EXPECT_EQ(r.Warnings, QStringList{QStringLiteral("FV/2: Korekta JPK_VAT 03.2026.")});

    const TPurchaseApprovalResult a = TPurchaseApproval::Approve(&Repo, {toApprove.Id}, {}, User);
    EXPECT_EQ(a.Changed, 1);
    EXPECT_EQ(a.Warnings, QStringList{QStringLiteral("FV/3: Nie sprawdzono korekt do zrobienia: brak okresu")});
    EXPECT_EQ(TestLogLines(QStringLiteral("Zatwierdzenie dokumentu zakupu FV/3 - błąd haka korekt: brak okresu")).size(), 1);
    // The approval hook is asked about approved documents only.
    EXPECT_TRUE(TPurchaseApproval::ApprovalCorrections(&Repo, Repo.Load(reverted.Id), User).isEmpty());
}

TEST_F(PurchaseApprovalTest, ACommitThatFailsIsLoggedAndTheRevertStands)
{
    // The hook itself succeeds here, and the failure comes from the function it returned.
    SetPurchaseCorrectionHooks(nullptr, nullptr,
                               [](TDbConnection*, const TPurchaseInvoice&, const QString&) -> TPurchaseRevertCommit {
                                   return []() -> QStringList { throw EPurchaseLinkError(QStringLiteral("dysk pełny")); };
                               },
                               nullptr);
    const TPurchaseInvoice p = Stored(QStringLiteral("FV/1"), TPurchaseState::pstApproved);
    TPurchaseInvoice work = ToRevert(p.Id);
    QStringList corrections;
    TPurchaseApproval::RevertApproval(&Repo, work, User, corrections);
    EXPECT_EQ(Repo.Load(p.Id).State, TPurchaseState::pstToCheck);
    // The user sees the same remark as when the hook itself fails. The log line below tells the
    // two apart, with "błąd zapisu korekt" in place of "błąd haka korekt".
    EXPECT_EQ(corrections, QStringList{QStringLiteral("Nie sprawdzono korekt do zrobienia: dysk pełny")});
    EXPECT_EQ(TestLogLines(QStringLiteral("Cofnięcie zatwierdzenia dokumentu zakupu FV/1 - błąd zapisu korekt: dysk pełny")).size(), 1);
}

// The right is taken from the session user. The calls still pass "jan" as the name, yet they are
// refused because "ola" is the one logged in.
TEST_F(PurchaseApprovalTest, AUserWhoMayNotEditPurchasesIsRefusedBeforeAnyWrite)
{
    RegisterLedger(QStringLiteral("EwidencjaVAT"));
    const TPurchaseInvoice approved = ApprovedWithEntries();
    const TPurchaseInvoice toCheck = Stored(QStringLiteral("FV/2"), TPurchaseState::pstToCheck);
    // Switched after the documents have been stored, so the fixture's own writes are made under
    // the earlier user. The new one may view and add purchases but not edit them.
    TFixedSessionUser::InstallGranted(QStringLiteral("ola"), {QStringLiteral("PURCHASES:podglad"), QStringLiteral("PURCHASES:dodawanie")});

    const std::function<void()> calls[] = {
        [&] { TPurchaseApproval::Approve(&Repo, {toCheck.Id}, {}, User); },
        [&] { TPurchaseApproval::Revert(&Repo, {approved.Id}, User); },
        [&] {
            // RevertApproval updates the invoice it is given, so it needs a variable and not the
            // temporary that ToRevert returns.
            TPurchaseInvoice work = ToRevert(approved.Id);
            TPurchaseApproval::RevertApproval(&Repo, work, User);
        },
    };
    for (const auto& call : calls)
        EXPECT_EQ(MessageOf<EPurchaseError>(call), NoPermissionMessage(upEdit));
    EXPECT_EQ(Repo.Load(toCheck.Id).State, TPurchaseState::pstToCheck);
    EXPECT_EQ(Repo.Load(approved.Id).Version, approved.Version);
    // The ledger for EwidencjaVAT is registered and would have taken A1 out, so an entry still in
    // place shows that the refusal came first.
    EXPECT_EQ(Entries(approved.Id), QStringLiteral("A1, B1"));
}

TEST_F(PurchaseApprovalTest, EveryOperationButTheVehicleChecksNeedsARepository)
{
    TPurchaseInvoice p;
    QStringList corrections;
    // The id lists are empty and the invoice is blank, so the error can come only from the missing
    // repository. The check must therefore come before any loop over the ids.
    const std::function<void()> calls[] = {
        [] { TPurchaseApproval::Approve(nullptr, {}, {}, QString()); },
        [] { TPurchaseApproval::Revert(nullptr, {}, QString()); },
        [&] { TPurchaseApproval::RevertApproval(nullptr, p, QString(), corrections); },
        [&] { TPurchaseApproval::ApprovalCorrections(nullptr, p, QString()); },
    };
    for (const auto& call : calls)
        EXPECT_EQ(MessageOf<EArgumentNilException>(call),
                  QStringLiteral("Zatwierdzanie dokumentów zakupu wymaga repozytorium faktur zakupu."));
    // The mileage part concerns approved documents, so the state is set to bring it in. The
    // vehicle check has to accept a null repository and return no warning.
    p.State = TPurchaseState::pstApproved;
    EXPECT_EQ(TPurchaseApproval::CheckVehicles(nullptr, p, {}).Warning, QString());
}

} // namespace
