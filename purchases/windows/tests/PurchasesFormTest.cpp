// The purchase list offscreen on a temporary database: the filters, the search, the vehicle warning, opening
// a missing document, deleting with the archive's scan, and the bulk actions with replaced questions.

#include "purchases/windows/tests/PurchaseWindowsTestSupport.h"

#include "assets/vehicles/uVehicleRepository.h"
#include "contractors/register/uContractorRepository.h"
#include "platform/widgets/FilterComboBox.h"
#include "purchases/model/tests/PurchaseBooksFake.h"
#include "purchases/windows/uAppDocumentScans.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/windows/uPurchaseForm.h"
#include "purchases/windows/uPurchasesForm.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppListFilters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Answers that no scan exists, yet fails when told of a deletion, so a test can see what the list
// does when the archive breaks down after the document is gone. Separate instances also serve as
// distinguishable pointers where a test compares which scans the editor was given.
class TFailingScans : public IAppDocumentScans {
public:
    bool HasScan(int) override { return false; }
    void ShowScan(QWidget*, int) override {}
    void Saved(int) override {}
    // The text of this exception comes back at the end of the list's status, so the deletion test
    // compares it word for word.
    void Removed(int) override { throw Exception(QStringLiteral("archiwum jest niedostępne")); }
};

class PurchasesFormTest : public PurchaseStoreTest {
protected:
    TCompany CompanyRecord()
    {
        TCompany c;
        c.Id = Company;
        c.ShortName = QStringLiteral("Firma testowa");
        c.Nip = QStringLiteral("5265877635");
        return c;
    }

    // Builds the window the way the tests need it: the confirmation says yes and the editor
    // reports nothing saved, so neither stops the run with a dialog. Tests that need other answers
    // replace these functions afterwards. The window gets a pointer to the fixture's Repo, so a
    // test can change the store behind the list's back.
    std::unique_ptr<TfrmPurchases> List(bool ACanEdit = true, const QList<TVehicle>& AVehicles = {})
    {
        auto w = std::make_unique<TfrmPurchases>();
        w->Confirmer = [](const QString&, const QString&, bool, const QString&) { return true; };
        w->Editor = [](TPurchaseInvoice&) { return false; };
        w->Initialize(&Repo, CompanyRecord(), QStringLiteral("jan"), ACanEdit, {}, AVehicles);
        return w;
    }

    // Stores a purchase that still waits for checking and returns the stored copy with its id. The
    // state has to be set here, because a plain Purchase that is saved comes out approved, and
    // approved documents are skipped by approval and refused by rejection.
    TPurchaseInvoice ToCheck(const QString& ANumber, TDateTime AIssue = EncodeDate(2026, 3, 2), const char* ANet = "100.00",
                             const char* AVat = "23.00")
    {
        TPurchaseInvoice p = Purchase(ANumber, QStringLiteral("7251801126"), AIssue, ANet, AVat);
        p.State = TPurchaseState::pstToCheck;
        return Saved(p);
    }

    static QStringList Numbers(const TfrmPurchases& AList)
    {
        QStringList numbers;
        for (const TPurchaseInvoice& p : AList.Items())
            numbers << p.Number;
        return numbers;
    }

    // Gives the position in Items, which the tests also use as the record number in the grid, or
    // -1 when the current filters leave the document out. The position holds until the next load,
    // so it is looked up again after each change of the list.
    static int IndexOfNumber(const TfrmPurchases& AList, const QString& ANumber)
    {
        for (int i = 0; i < AList.Items().size(); ++i)
            if (AList.Items()[i].Number == ANumber)
                return i;
        return -1;
    }

    // Inserts the car with plain SQL and reads back the highest id, which is the new row's because
    // nothing else writes to the table in between. Mixed use is what matters: for such a passenger
    // car the list expects a 50 % VAT deduction. The car is in use from 2024, before the invoices
    // of 2026 that refer to it.
    int AddCarRow()
    {
        Db.Connection().ExecSQL(QStringLiteral("INSERT INTO pojazd (id_firma, numer_rejestracyjny, marka, rodzaj, sposob_uzytkowania, uzywany_od) "
                                               "VALUES (%1, 'WA 1', 'Skoda', %2, %3, '2024-01-01 00:00:00.000')")
                                    .arg(Company)
                                    .arg(VehicleKindCode(TVehicleKind::vkPassengerCar))
                                    .arg(VehicleUseCode(TVehicleUse::vuMixed)));
        return Scalar(QStringLiteral("SELECT MAX(id) FROM pojazd")).toInt();
    }
};

// Five documents, each made to fall on a different side of one filter: a rejected one, a negative
// correction, a zero amount, a late receipt and a missing receipt date.
TEST_F(PurchasesFormTest, FiltersOfStatePaymentAndDates)
{
    const TPurchaseInvoice rejected = ToCheck(QStringLiteral("FV/R"));
    Repo.SetRejected(rejected.Id, true, QStringLiteral("wydatek prywatny"), QStringLiteral("jan"));
    const TPurchaseInvoice correction = ToCheck(QStringLiteral("KOR/1"), EncodeDate(2026, 3, 3), "-100.00", "0.00");
    const TPurchaseInvoice zero = ToCheck(QStringLiteral("ZERO/1"), EncodeDate(2026, 3, 4), "0.00", "0.00");
    TPurchaseInvoice late = Purchase(QStringLiteral("FV/L"), QStringLiteral("7251801126"), EncodeDate(2026, 1, 30));
    late.State = TPurchaseState::pstToCheck;
    late.ReceiptDate = EncodeDate(2026, 2, 10);
    late = Saved(late);
    TPurchaseInvoice noReceipt = Purchase(QStringLiteral("FV/N"), QStringLiteral("7251801126"), EncodeDate(2026, 2, 5));
    noReceipt.State = TPurchaseState::pstToCheck;
    noReceipt.ReceiptDate = 0;
    noReceipt = Saved(noReceipt);

    auto w = List();
    EXPECT_FALSE(Numbers(*w).contains(QStringLiteral("FV/R")));
    // The rejected FV/R is left out by default, so four of the five remain: KOR/1, ZERO/1, FV/L
    // and FV/N.
    EXPECT_EQ(w->Items().size(), 4);
    // Entry 3 of the state filter is the rejected state; ticking it reloads the list at once, so
    // the row can be looked up right after.
    w->StateFilter()->SetChecked(3, true);
    const int r = IndexOfNumber(*w, QStringLiteral("FV/R"));
    ASSERT_GE(r, 0);
    // The state column carries the reason after the colon. Column 6 has to be empty for a rejected
    // document, either as a null value or as an empty text.
    EXPECT_EQ(GetGridValue(w->View(), r, 11).toString(), QStringLiteral("odrzucona: wydatek prywatny"));
    EXPECT_TRUE(GetGridValue(w->View(), r, 6).isNull() || GetGridValue(w->View(), r, 6).toString().isEmpty());
    w->StateFilter()->SetChecked(3, false);

    // Choice 2 keeps the correction of -100.00, since a negative total still has to be settled.
    // The document of 0.00 has nothing to settle, so it is absent here and is the one result of
    // choice 1.
    w->PaidFilterCombo()->setCurrentIndex(2);
    EXPECT_TRUE(Numbers(*w).contains(QStringLiteral("KOR/1")));
    EXPECT_FALSE(Numbers(*w).contains(QStringLiteral("ZERO/1")));
    w->PaidFilterCombo()->setCurrentIndex(1);
    EXPECT_EQ(Numbers(*w), QStringList{QStringLiteral("ZERO/1")});
    w->PaidFilterCombo()->setCurrentIndex(0);

    // February by receipt: the late invoice by its receipt, the one without a receipt date by its issue date.
    w->DateFilter()->SetDateKind(1);
    // FV/L was issued on 30 January and received on 10 February; FV/N was issued on 5 February and
    // has the date 0, meaning no receipt. The three documents of March stay outside the range.
    w->DateFilter()->SetRange(TAppDateRange::Make(EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28)));
    QStringList february = Numbers(*w);
    february.sort();
    EXPECT_EQ(february, (QStringList{QStringLiteral("FV/L"), QStringLiteral("FV/N")}));
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Dokumenty zakupu: 2 (data wpływu: "))) << w->StatusText().toStdString();

    // Focusing a document outside the range shows all dates.
    w->LoadItems(zero.Id);
    // ZERO/1 is dated 4 March, so the February range would hide the very document to be focused.
    // The list gives up the range rather than the focus.
    EXPECT_TRUE(w->DateFilter()->Range().IsAll());
    ASSERT_GE(w->SelectedIndex(), 0);
    EXPECT_EQ(w->Items()[w->SelectedIndex()].Id, zero.Id);
    // Loading without a document to focus never changes the range.
    w->DateFilter()->SetRange(TAppDateRange::Make(EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28)));
    w->LoadItems(0);
    EXPECT_FALSE(w->DateFilter()->Range().IsAll());
}

// The percent sign and the underscore are wildcards in an SQL LIKE pattern, so the samples come in
// pairs that a pattern would confuse and a literal search tells apart.
TEST_F(PurchasesFormTest, TheSearchMatchesNumberNameAndTaxIdLiterally)
{
    ToCheck(QStringLiteral("FV/1/2026"));
    ToCheck(QStringLiteral("FV/10"));
    ToCheck(QStringLiteral("FVX1"));
    ToCheck(QStringLiteral("RAB 50% marzec"));
    ToCheck(QStringLiteral("RAB 500 marzec"));
    // The one document with another tax number and a supplier name in capitals with a Polish
    // letter; the searches for the number and for the lower-case name must both lead to it alone.
    TPurchaseInvoice zuk = Purchase(QStringLiteral("Z/1"), QStringLiteral("1132853869"), EncodeDate(2026, 3, 2));
    zuk.State = TPurchaseState::pstToCheck;
    zuk.SupplierName = QStringLiteral("ŻUK Sp. z o.o.");
    Saved(zuk);

    auto w = List();
    struct {
        const char* Text;
        // As a pattern, "50%" would also find "RAB 500 marzec", and "FV_1" would find FVX1 as well
        // as the FV/1 numbers. Taken literally, the first has one match and the second none.
        QStringList Expected;
    } cases[] = {
        {"FV/1", {QStringLiteral("FV/1/2026"), QStringLiteral("FV/10")}},
        {"50%", {QStringLiteral("RAB 50% marzec")}},
        {"żuk", {QStringLiteral("Z/1")}},
        {"1132853869", {QStringLiteral("Z/1")}},
        {"FV_1", {}},
    };
    for (const auto& c : cases) {
        // Setting the text is enough to filter; no key press or separate load is needed. Both
        // lists are sorted before comparing, so the order of the rows plays no part here.
        w->SearchEdit()->setText(QString::fromUtf8(c.Text));
        QStringList found = Numbers(*w);
        found.sort();
        QStringList expected = c.Expected;
        expected.sort();
        EXPECT_EQ(found, expected) << c.Text;
    }
}

// Covers two warnings in the status line: vehicles whose deduction disagrees with the register,
// and a document that vanished from the store while the list was open.
TEST_F(PurchasesFormTest, VehicleMismatchesAreNamedAndAMissingDocumentIsReported)
{
    const int car = AddCarRow();
    TVehicleRepository vehicles(&Db.Connection());
    const QList<TVehicle> fleet = vehicles.GetVehicles(Company);
    for (int i = 1; i <= 6; ++i) {
        TPurchaseInvoice p = Purchase(QStringLiteral("PAL/%1").arg(i), QStringLiteral("7251801126"), EncodeDate(2026, 3, i));
        p.State = TPurchaseState::pstToCheck;
        p.VehicleId = car;
        // Full deduction contradicts the mixed use of the car, so each of the six invoices is a
        // mismatch.
        p.VatDeductionPercent = 100;
        Saved(p);
    }
    auto w = List(true, fleet);
    // The count tells all six, but five numbers at most are written out and the rest become dots.
    // The order is newest first: PAL/6 is dated 6 March, and PAL/1 is the one cut off.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Faktury z pojazdem i odliczeniem VAT niezgodnym z kartoteką pojazdów: 6 (PAL/6, PAL/5, PAL/4, PAL/3, "
                                              "PAL/2, ...) - otwórz je i ustaw odliczenie według pojazdu; sprawdź, czy nie trafiły do złożonego "
                                              "JPK_V7."));
    EXPECT_TRUE(w->StatusIsError());

    // The suggested run leaves documents that have a vehicle alone.
    const TVehicleAssignResult suggested = w->AssignSuggestedVehicles({0, 1, 2});
    EXPECT_EQ(suggested.Unchanged, 3);
    EXPECT_EQ(suggested.Changed, 0);

    const TPurchaseInvoice gone = ToCheck(QStringLiteral("DEL/1"));
    // Deleted directly in the store, as another workstation would do it. Opening must then return
    // false and name the id, because there is no number left to show.
    Repo.Delete(gone.Id);
    EXPECT_FALSE(w->EditInvoiceById(gone.Id));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Dokument zakupu o identyfikatorze %1 nie istnieje - mógł zostać usunięty na innym stanowisku.").arg(gone.Id));
    EXPECT_TRUE(w->StatusIsError());
}

// Runs the bulk actions on mixed selections, where the question must state how many documents will
// change and not how many are selected. The later steps build on the state left by the earlier
// ones.
TEST_F(PurchasesFormTest, ApprovingRejectingAndDeletingTheSelection)
{
    ToCheck(QStringLiteral("A/1"));
    Saved(Purchase(QStringLiteral("A/2"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    Saved(Purchase(QStringLiteral("A/3"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    auto w = List();
    QList<int> asked;
    w->ApprovePrompt = [&](int ACount) {
        asked << ACount;
        return true;
    };
    // SelectRecord adds to the selection, so it is cleared first; otherwise a row selected earlier
    // would be counted too.
    w->View()->ClearSelection();
    for (int i = 0; i < 3; ++i)
        w->View()->SelectRecord(i);
    w->ApproveClick();
    // Of the three selected documents A/1 alone waits for checking, so the question is asked once,
    // for 1, and the two approved ones are counted as skipped.
    EXPECT_EQ(asked, QList<int>{1});
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zatwierdzono dokumenty zakupu: 1, pominięte: 2."));

    // One rejected and two to check: the two are rejected, nothing is restored.
    const TPurchaseInvoice r1 = ToCheck(QStringLiteral("R/1"));
    const TPurchaseInvoice r2 = ToCheck(QStringLiteral("R/2"));
    const TPurchaseInvoice r3 = ToCheck(QStringLiteral("R/3"));
    Repo.SetRejected(r3.Id, true, QStringLiteral("duplikat"), QStringLiteral("jan"));
    // R/3 is already rejected and must be visible to be selected. The change of filter also loads
    // the three documents stored after the window was built.
    w->StateFilter()->SetChecked(3, true);
    QList<int> rejectAsked;
    w->RejectPrompt = [&](int ACount, QString& AReason) {
        rejectAsked << ACount;
        // A reason of blanks counts as no reason: it is accepted, and the store ends up with an
        // empty text, as the check of R/1 below shows.
        AReason = QStringLiteral("   ");
        return true;
    };
    w->View()->ClearSelection();
    for (const QString& n : {QStringLiteral("R/1"), QStringLiteral("R/2"), QStringLiteral("R/3")})
        w->View()->SelectRecord(IndexOfNumber(*w, n));
    w->RejectClick();
    EXPECT_EQ(rejectAsked, QList<int>{2});
    EXPECT_EQ(w->StatusText(), QStringLiteral("Odrzucone faktury: 2 - pokażesz je filtrem „Stan: odrzucona”."));
    EXPECT_TRUE(Repo.Load(r1.Id).Rejected);
    EXPECT_TRUE(Repo.Load(r1.Id).RejectReason.isEmpty());
    EXPECT_TRUE(Repo.Load(r2.Id).Rejected);
    // The old reason survives, which proves that the bulk rejection passed over R/3 and did not
    // write the blank reason onto it.
    EXPECT_EQ(Repo.Load(r3.Id).RejectReason, QStringLiteral("duplikat"));

    // An approved document is refused by the store; its number names the error.
    const TPurchaseRejectResult refused = w->RejectInvoices({IndexOfNumber(*w, QStringLiteral("A/2"))}, QString());
    ASSERT_EQ(refused.Errors.size(), 1);
    EXPECT_TRUE(refused.Errors[0].startsWith(QStringLiteral("A/2: ")));

    w->Scans = std::make_shared<TFailingScans>();
    const int index = IndexOfNumber(*w, QStringLiteral("A/1"));
    const int id = w->Items()[index].Id;
    Repo.SetRejected(id, false, QString(), QStringLiteral("jan"));
    // The document goes first and the archive is told afterwards, so the failing Removed cannot
    // bring the row back. The call still returns true, and the status reports both the deletion
    // and the link that was left. Removed is called although HasScan answers false.
    ASSERT_TRUE(w->DeleteInvoice(index));
    TPurchaseInvoice found;
    EXPECT_FALSE(Repo.FindById(id, found));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Usunięto fakturę zakupu A/1. Skanu w archiwum dokumentów nie odłączono: archiwum jest niedostępne"));
    EXPECT_TRUE(w->StatusIsError());
}

// Four suppliers with neither tax number nor country cannot be matched to a contractor; the
// message names three of them and counts the rest.
TEST_F(PurchasesFormTest, SuppliersWithoutTaxIdAreNamedThreeAtATime)
{
    for (int i = 1; i <= 4; ++i) {
        TPurchaseInvoice p = Purchase(QStringLiteral("BEZ/%1").arg(i), QString(), EncodeDate(2026, 3, i));
        p.State = TPurchaseState::pstToCheck;
        p.SupplierCountry.clear();
        Saved(p);
    }
    // Declared before the window, so it is destroyed after it; the list works with the pointer it
    // is given.
    TContractorRepository contractors(&Db.Connection(), Company);
    auto w = List();
    // Linking needs the contractor register, so the button stays disabled until the repository is
    // set.
    EXPECT_FALSE(w->LinkSuppliersButton()->isEnabled());
    w->SetContractorRepository(&contractors);
    EXPECT_TRUE(w->LinkSuppliersButton()->isEnabled());
    EXPECT_EQ(w->UnlinkedCount(), 4);
    // The result is true although nothing was linked: the run took place, and its outcome is told
    // by the counts and the error flag of the status.
    ASSERT_TRUE(w->LinkSuppliers());
    const QString status = w->StatusText();
    EXPECT_TRUE(status.startsWith(QStringLiteral("Nowi kontrahenci w kartotece: 0, powiązane faktury: 0, pominięte faktury: 4."))) << status.toStdString();
    // Three reasons are written out for four skipped invoices; the fourth is the "1 innych" at the
    // end.
    EXPECT_EQ(status.count(QStringLiteral("brak NIP / numeru VAT dostawcy")), 3);
    EXPECT_TRUE(status.endsWith(QStringLiteral(" (i 1 innych - dodaj tych dostawców w oknie faktury)."))) << status.toStdString();
    EXPECT_TRUE(w->StatusIsError());
}

// A user without the right to edit may still open a document, so the edit button stays enabled.
// The methods behind the disabled buttons have to refuse as well, since other code can call them
// directly.
TEST_F(PurchasesFormTest, AViewOnlyListOpensButChangesNothing)
{
    ToCheck(QStringLiteral("V/1"));
    auto w = List(false);
    EXPECT_FALSE(w->StatusText().isEmpty());
    EXPECT_TRUE(w->EditButton()->isEnabled());
    for (QPushButton* b : {w->AddButton(), w->DeleteButton(), w->ApproveButton(), w->RejectButton(), w->VehicleButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(w->AddInvoiceFrom(TPurchaseInvoice(), nullptr, QString(), false));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->ApproveInvoices({0}).Changed, 0);
    EXPECT_FALSE(w->DeleteInvoice(0));
    // One row at the end means that neither the addition nor the deletion reached the store.
    EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 1);
}

// The list's bulk questions and tips speak of the books in a company keeping books of account; a KPiR company keeps its texts.
TEST_F(PurchasesFormTest, InACompanyWithBooksTheApprovalQuestionsAndTipsSpeakOfTheBooks)
{
    // Collects three tips, two questions and the note in the rejection window. The sizes checked
    // below must be 6, so a label that is missing or found twice fails the test before any wording
    // is compared.
    const auto texts = [](const TfrmPurchases& AList) {
        QLineEdit* reason = nullptr;
        const auto reject = TfrmPurchases::RejectPromptForm(2, AList.KeepsBooks(), reason);
        QStringList found{AList.RejectButton()->toolTip(), AList.ApproveButton()->toolTip(), AList.RevertButton()->toolTip(),
                          TfrmPurchases::ApprovePromptText(2, AList.KeepsBooks()), TfrmPurchases::RevertPromptText(2, AList.KeepsBooks())};
        for (const QLabel* label : reject->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("Odrzucone faktury")))
                found << label->text();
        return found;
    };

    SetPurchaseAccountsFactory([](TDbConnection*) { return std::make_shared<TPurchaseBooksFake>(); });
    auto books = List();
    // The list decides whether the company keeps books while it is being built, so the factory can
    // be removed at once and KeepsBooks stays true. Leaving it installed would turn the second
    // list into a books list too.
    ClearPurchaseAccountsFactory();
    ASSERT_TRUE(books->KeepsBooks());
    const QStringList booksTexts = texts(*books);
    ASSERT_EQ(booksTexts.size(), 6);
    for (const QString& text : booksTexts) {
        EXPECT_FALSE(text.contains(QStringLiteral("KPiR"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ksiąg"))) << text.toStdString();
    }

    auto kpir = List();
    ASSERT_FALSE(kpir->KeepsBooks());
    const QStringList kpirTexts = texts(*kpir);
    ASSERT_EQ(kpirTexts.size(), 6);
    for (const QString& text : kpirTexts)
        EXPECT_TRUE(text.contains(QStringLiteral("KPiR"))) << text.toStdString();
}

// Scans handed over with a prepared document belong to that one opening; the next new document
// must get the list's own scans again, and no leftover status text.
TEST_F(PurchasesFormTest, TheEditorGetsTheScansOfTheDocumentItOpens)
{
    auto w = List();
    auto own = std::make_shared<TFailingScans>();
    auto pending = std::make_shared<TFailingScans>();
    w->Scans = own;
    QList<std::shared_ptr<IAppDocumentScans>> seen;
    QStringList statuses;
    // Stands in for the editor window: it saves the document itself and returns true. The new
    // number is given back through the reference, and so the list's status says Z/SKAN/1 and not
    // X.
    w->Editor = [&](TPurchaseInvoice& AInvoice) {
        seen << w->EditorScans();
        statuses << w->EditorStatus();
        AInvoice.Number = QStringLiteral("Z/SKAN/1");
        Repo.Save(AInvoice, QStringLiteral("jan"));
        return true;
    };
    TPurchaseInvoice prepared = Purchase(QStringLiteral("X"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2));
    // An id that no stored row has. The prepared document must still be added as a new one, which
    // the single item below confirms.
    prepared.Id = 99;
    prepared.State = TPurchaseState::pstToCheck;
    ASSERT_TRUE(w->AddInvoiceFrom(prepared, pending, QStringLiteral("z archiwum"), false));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Zapisano fakturę zakupu Z/SKAN/1."));
    EXPECT_EQ(w->Items().size(), 1);
    w->Editor = [&](TPurchaseInvoice&) {
        seen << w->EditorScans();
        statuses << w->EditorStatus();
        return false;
    };
    EXPECT_FALSE(w->AddInvoice());
    ASSERT_EQ(seen.size(), 2);
    // Shared pointers compare by address, so this checks for the same object and not for an equal
    // one.
    EXPECT_EQ(seen[0], pending);
    EXPECT_EQ(seen[1], own);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("z archiwum"), QString()}));
}

// Assigning a vehicle normally brings the deduction into line with its use, but 0 % is a decision
// that the purchase gives no right to deduct, and it must survive.
TEST_F(PurchasesFormTest, AChosenVehicleKeepsAZeroDeduction)
{
    const int car = AddCarRow();
    TVehicleRepository vehicles(&Db.Connection());
    TPurchaseInvoice none = Purchase(QStringLiteral("P/0"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2));
    none.State = TPurchaseState::pstToCheck;
    none.VatDeductionPercent = 0;
    none = Saved(none);
    TPurchaseInvoice full = Purchase(QStringLiteral("P/100"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 1));
    full.State = TPurchaseState::pstToCheck;
    full = Saved(full);
    auto w = List(true, vehicles.GetVehicles(Company));
    int asked = 0;
    // Replaces the picker window; the chosen vehicle goes back through AId, and true means that a
    // choice was made.
    w->VehiclePicker = [&](const QList<TVehicle>&, int ACount, int& AId) {
        asked = ACount;
        AId = car;
        return true;
    };
    w->View()->ClearSelection();
    w->View()->SelectRecord(0);
    w->View()->SelectRecord(1);
    w->VehicleClick();
    EXPECT_EQ(asked, 2);
    // Both count as changed, since both received the vehicle, even though the deduction of P/0
    // stayed as it was. P/100 moves to the 50 % of the mixed-use car.
    EXPECT_EQ(w->StatusText(), QStringLiteral("Pojazd WA 1 Skoda: przypisano do faktur: 2, bez zmian: 0.")) << w->StatusText().toStdString();
    EXPECT_EQ(Repo.Load(none.Id).VehicleId, car);
    EXPECT_EQ(Repo.Load(none.Id).VatDeductionPercent, 0);
    EXPECT_EQ(Repo.Load(full.Id).VatDeductionPercent, 50);
}

// The window works on a pointer to the book's store, so the shared book is passed along with the
// window to stay alive with it. The amounts agree with the rate: 23 % of 123456 is 28394.88.
TAppWindowSample PurchasesFormSample()
{
    auto c = std::make_shared<TPurchaseSampleBook>();
    TCompany company;
    company.Id = c->Company;
    company.ShortName = QStringLiteral("Firma testowa sp. z o.o.");
    company.Nip = QStringLiteral("5265877635");
    c->Stored(QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe Dostawca sp. z o.o."), Currency::FromInt(123456),
              Currency::FromString(QStringLiteral("28394.88")));
    auto w = std::make_unique<TfrmPurchases>();
    w->Initialize(&c->Repo, company, QStringLiteral("jan"), true, {}, {});
    return AppWindowSample(std::move(w), c);
}

ARDENO_APP_WINDOW(PurchasesForm, PurchasesFormSample);

// Shows the question for 3 documents in the wording of a KPiR company, which the false selects.
TAppWindowSample RejectPromptSample()
{
    QLineEdit* reason = nullptr;
    return AppWindowSample(TfrmPurchases::RejectPromptForm(3, false, reason));
}

ARDENO_APP_WINDOW(PurchaseRejectPrompt, RejectPromptSample);

// The vehicle exists in memory alone; the picker is built from the list it is given and needs no
// database.
TAppWindowSample VehiclePickerSample()
{
    TVehicle v;
    v.Id = 1;
    v.RegistrationNumber = QStringLiteral("WA 12345");
    v.Make = QStringLiteral("Skoda");
    v.Model = QStringLiteral("Octavia Combi");
    TFilterComboBox* vehicle = nullptr;
    return AppWindowSample(TfrmPurchases::VehiclePickerForm({v}, 3, vehicle));
}

ARDENO_APP_WINDOW(PurchaseVehiclePicker, VehiclePickerSample);

} // namespace

// Each case grants one right alone, so a button tied to the wrong right shows up as enabled in one
// case and disabled in another.
TEST_F(PurchasesFormTest, AddingChangingAndDeletingAreRightsApart)
{
    ToCheck(QStringLiteral("R/1"));
    // The state as stored before any attempt; comparing with it after each case shows that a
    // refused approval did not write.
    const QString toCheck = Scalar(QStringLiteral("SELECT stan FROM faktura_zakupu"));
    const struct {
        const char* Case;
        bool Add, Change, Delete;
    } cases[] = {
        {"add only", true, false, false},
        {"edit only", false, true, false},
        {"delete only", false, false, true},
    };
    for (const auto& c : cases) {
        auto w = List(true);
        w->SetRights(c.Add, c.Change, c.Delete);
        EXPECT_EQ(w->AddButton()->isEnabled(), c.Add) << c.Case;
        EXPECT_EQ(w->DeleteButton()->isEnabled(), c.Delete) << c.Case;
        for (QPushButton* b : {w->ApproveButton(), w->RevertButton(), w->RejectButton(), w->VehicleButton()})
            EXPECT_EQ(b->isEnabled(), c.Change) << c.Case << ": " << b->text().toStdString();
        // Called anyway, what the buttons refuse writes nothing.
        if (!c.Change) {
            EXPECT_EQ(w->ApproveInvoices({0}).Changed, 0) << c.Case;
        }
        if (!c.Delete) {
            EXPECT_FALSE(w->DeleteInvoice(0)) << c.Case;
        }
        EXPECT_EQ(Count(QStringLiteral("faktura_zakupu")), 1) << c.Case;
        EXPECT_EQ(Scalar(QStringLiteral("SELECT stan FROM faktura_zakupu")), toCheck) << c.Case;
    }
    // Comes after the loop because it really approves the document, and the cases above rely on
    // the state being untouched.
    auto w = List(true);
    w->SetRights(false, true, false);
    EXPECT_EQ(w->ApproveInvoices({0}).Changed, 1) << "the edit right approves";
}

// The editor closes on saving: what its save told about the books (a correction task added) is left on the
// list, and a later save without such notes does not repeat them.
TEST_F(PurchasesFormTest, TheEditorsNotesOnTheBooksStayOnTheListAfterItCloses)
{
    const TPurchaseInvoice p = Saved(Purchase(QStringLiteral("FV 9"), QStringLiteral("7251801126"), EncodeDate(2026, 3, 2)));
    ASSERT_EQ(p.State, TPurchaseState::pstApproved);
    // A failed assertion leaves the test early, so the hooks are cleared by a destructor;
    // otherwise they would stay installed for the tests that follow.
    struct THooksClearedAtEnd {
        ~THooksClearedAtEnd() { ClearPurchaseCorrectionHooks(); }
    } clearedAtEnd;
    SetPurchaseCorrectionHooks(nullptr, nullptr, nullptr, [](TDbConnection*, const TPurchaseInvoice& AInvoice, const QString&) {
        return QStringList{QString::fromUtf8("Dodano do listy »Korekty do zrobienia«: %1.").arg(AInvoice.Number)};
    });
    // Built without List, because that helper replaces the editor, and this test needs the real
    // window to open and save.
    TfrmPurchases w;
    w.Confirmer = [](const QString&, const QString&, bool, const QString&) { return true; };
    w.Initialize(&Repo, CompanyRecord(), QStringLiteral("jan"), true, {}, {});
    const auto typeAndSave = [](const QString& ASuffix) {
        // EditInvoice does not return while the modal editor is open, so the typing is queued
        // beforehand and runs inside the editor's event loop. It waits up to 3000 ms for the
        // editor to become the active modal window.
        QTimer::singleShot(0, [ASuffix] {
            static_cast<void>(QTest::qWaitFor([] { return qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
            auto* editor = qobject_cast<TfrmPurchase*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            editor->NumberEdit()->setFocus();
            // Moves the cursor to the end without selecting, so the suffix is appended: "FV 9"
            // becomes "FV 9/K". The ampersand is taken out of the button text below because it
            // marks the keyboard shortcut.
            editor->NumberEdit()->end(false);
            QTest::keyClicks(editor->NumberEdit(), ASuffix);
            for (QPushButton* b : editor->Footer()->findChildren<QPushButton*>())
                if (b->text().remove(QLatin1Char('&')) == u"Zapisz")
                    b->click();
        });
    };
    {
        typeAndSave(QStringLiteral("/K"));
        const auto net = CloseModalsAfter(5000);
        ASSERT_TRUE(w.EditInvoice(IndexOfNumber(w, QStringLiteral("FV 9"))));
    }
    EXPECT_EQ(w.StatusText(), QString::fromUtf8("Zapisano fakturę zakupu FV 9/K. Dodano do listy »Korekty do zrobienia«: FV 9/K."));
    // Notes about the books raise the error flag even though the save succeeded, so that the user
    // notices them.
    EXPECT_TRUE(w.StatusIsError());

    // Without the hooks the second save has no notes, so the status must be the plain message
    // again, with the flag lowered.
    ClearPurchaseCorrectionHooks();
    {
        typeAndSave(QStringLiteral("/2"));
        const auto net = CloseModalsAfter(5000);
        ASSERT_TRUE(w.EditInvoice(IndexOfNumber(w, QStringLiteral("FV 9/K"))));
    }
    EXPECT_EQ(w.StatusText(), QString::fromUtf8("Zapisano fakturę zakupu FV 9/K/2."));
    EXPECT_FALSE(w.StatusIsError());
}
