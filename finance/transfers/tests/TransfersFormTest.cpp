/*
 * Drives the transfer list window over a temporary store and compares its rows, status line and
 * return values with the statuses left in the database. The window's questions, editor and file
 * choice are callbacks that the tests replace, so no dialog has to be answered by hand. Transfers
 * are stored before the window opens; ones added or changed behind its back reach it through
 * LoadTransfers or ReloadList. The last block registers a sample of the window in the catalog.
 */
#include "finance/transfers/tests/TransferWindowsSupport.h"

#include "finance/transfers/uTransfersForm.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QPushButton>

namespace {

// Each test holds its window in a local variable, so the window is gone before Book, Questions and
// Answer, which it refers to.
class TransfersFormTest : public ::testing::Test {
protected:
    TTransferWindowBook Book;
    std::unique_ptr<TfrmTransfers> List(bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmTransfers>();
        form->Initialize(&Book.Service, Book.Company, QStringLiteral("Firma testowa"), ACanEdit, {});
        // Answer is read at the moment of the question, so a test can change it between two calls
        // on the same window.
        form->Confirm = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return Answer;
        };
        form->show();
        return form;
    }
    QStringList Questions;
    bool Answer = true;
};

TEST_F(TransfersFormTest, TheFilterStartsSixtyDaysBackAndHidesCancelledTransfers)
{
    // One day outside the filter: with Clock on 5 March 2026 the list starts on 4 January and this
    // transfer is dated 3 January.
    const TTransfer old = Book.Stored("10", TTransferStatus::tsDraft, QStringLiteral("Stary"), DateOf(Book.Clock) - 61);
    const TTransfer cancelled = Book.Stored("20", TTransferStatus::tsCancelled, QStringLiteral("Anulowany"));
    // Dated 25 March, later than Clock's day; it is listed because the end date is empty and sets
    // no upper bound.
    const TTransfer draft = Book.Stored("30", TTransferStatus::tsDraft, QStringLiteral("Roboczy"), DateOf(Book.Clock) + 20);
    auto list = List();
    EXPECT_EQ(list->DateFromEdit()->Date(), ToQDate(DateOf(Book.Clock) - 60));
    EXPECT_TRUE(list->DateToEdit()->IsEmpty());
    EXPECT_EQ(list->StateCombo()->currentText(), QStringLiteral("Bez anulowanych"));
    ASSERT_EQ(list->Transfers().size(), 1u);
    EXPECT_EQ(list->Transfers()[0].Id, draft.Id);
    list->StateCombo()->setCurrentText(QStringLiteral("anulowany"));
    ASSERT_EQ(list->Transfers().size(), 1u);
    EXPECT_EQ(list->Transfers()[0].Id, cancelled.Id);
    // Lifts only the condition on status, so the cancelled transfer joins the draft while the old
    // one is still held back by the start date. Clearing that date below brings in the third.
    list->StateCombo()->setCurrentText(QStringLiteral("Wszystkie"));
    EXPECT_EQ(list->Transfers().size(), 2u);
    list->DateFromEdit()->SetDate(QDate());
    EXPECT_EQ(list->Transfers().size(), 3u);
    EXPECT_NE(IndexOfTransfer(list->Transfers(), old.Id), -1);
}

TEST_F(TransfersFormTest, DeletingASelectionReportsTheRefusalOfTheExportedOne)
{
    const TTransfer a = Book.Stored("100");
    const TTransfer b = Book.Stored("200", TTransferStatus::tsExported);
    const TTransfer c = Book.Stored("300", TTransferStatus::tsApproved);
    auto list = List();
    list->SelectTransfers({a.Id, b.Id, c.Id});
    EXPECT_EQ(list->SelectedIds().size(), 3u);
    // Both sums are 100 + 200 + 300, since the whole list is selected.
    EXPECT_EQ(list->SummaryText(), QStringLiteral("Przelewów: 3, suma 600,00 zł  |  zaznaczonych: 3, suma 600,00 zł"));
    // Returns how many were deleted. The exported transfer is refused without stopping the others,
    // and an approved one can be deleted just like a draft.
    EXPECT_EQ(list->DeleteSelected(), 2);
    EXPECT_EQ(Questions, QStringList{QStringLiteral("Usunąć zaznaczone przelewy (3)?")});
    EXPECT_EQ(list->StatusText(), QStringLiteral("Usunięto przelewy: 2 z 3. Przelewu wyeksportowanego do pliku nie można usunąć - można go anulować."));
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_EQ(LabelColour(list->StatusLabel()), ErrorTextColor());
    ASSERT_EQ(list->Transfers().size(), 1u);
    EXPECT_EQ(list->SelectedIds(), TTransferIds{b.Id}) << "the remaining transfer of the selection stays selected";

    // A declined question returns 0 and leaves the list as it was.
    Answer = false;
    EXPECT_EQ(list->DeleteSelected(), 0);
    EXPECT_EQ(list->Transfers().size(), 1u);
}

TEST_F(TransfersFormTest, ApprovingCountsAnApprovedTransferAsDoneAndTheSelectionSurvives)
{
    const TTransfer a = Book.Stored("100");
    const TTransfer b = Book.Stored("200", TTransferStatus::tsApproved);
    Book.Stored("300");
    auto list = List();
    list->SelectTransfers({a.Id, b.Id});
    // The already approved transfer counts as done, so the result is 2 and no refusal is added to
    // the status text.
    EXPECT_EQ(list->ApproveSelected(), 2);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zatwierdzono do wysłania: 2."));
    EXPECT_EQ(Book.StatusOf(a.Id), TTransferStatus::tsApproved);
    TTransferIds selected = list->SelectedIds();
    // Sorting takes the row order out of the comparison; the expected list relies on the transfer
    // stored first having the smaller id.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (TTransferIds{a.Id, b.Id}));
    EXPECT_EQ(list->CancelSelected(), 2);
    EXPECT_EQ(Book.StatusOf(b.Id), TTransferStatus::tsCancelled);
    EXPECT_EQ(list->Transfers().size(), 1u) << "cancelled transfers leave the default filter";
}

TEST_F(TransfersFormTest, ACompanyWithoutAnAccountOpensNoEditor)
{
    // A second book without an account, so the fixture's List, which is bound to Book, cannot be
    // used. It is declared before the window and therefore outlives it.
    TTransferWindowBook bare(false);
    TfrmTransfers list;
    list.Initialize(&bare.Service, bare.Company, QStringLiteral("Bez rachunku"), true, {});
    bool opened = false;
    // Assigns and returns true, so a call to the editor would show both in the flag and in the
    // result of NewTransfer.
    list.EditTransfer = [&](TTransfer&, bool) { return opened = true; };
    EXPECT_FALSE(list.NewTransfer());
    EXPECT_FALSE(opened);
    EXPECT_EQ(list.StatusText(), QStringLiteral("Firma nie ma rachunku bankowego - dodaj rachunek w oknie \"Rachunki firmy\"."));
    EXPECT_TRUE(list.StatusIsError());
}

TEST_F(TransfersFormTest, NewAndEditGoThroughTheEditorAndAViewChangesNothing)
{
    auto list = List();
    // Stands in for the editor: the transfer arrives with the company's account already chosen,
    // and the callback itself saves it. Returning true only tells the window that something was
    // saved.
    list->EditTransfer = [&](TTransfer& ATransfer, bool AReadOnly) {
        EXPECT_FALSE(AReadOnly);
        EXPECT_EQ(ATransfer.CompanyAccountId, Book.Account.Id);
        ATransfer.RecipientName = QStringLiteral("Nowy odbiorca");
        ATransfer.RecipientAccount = kWindowListedNrb;
        ATransfer.Amount = Currency::FromInt(50);
        ATransfer.Title = QStringLiteral("Tytuł");
        Book.Service.Save(ATransfer);
        return true;
    };
    EXPECT_TRUE(list->NewTransfer());
    ASSERT_EQ(list->Transfers().size(), 1u);
    EXPECT_TRUE(list->StatusText().startsWith(QStringLiteral("Dodano przelew: 50,00"))) << list->StatusText().toStdString();

    // The status changes behind the window's back, so the list has to be reloaded before the
    // button can turn into a view.
    Book.Repo.SetTransferStatus(list->Transfers()[0].Id, TTransferStatus::tsExported, 0);
    list->ReloadList(0);
    EXPECT_EQ(list->EditButton()->text().remove(u'&'), QStringLiteral("Podgląd"));
    bool readOnly = false;
    list->EditTransfer = [&](TTransfer&, bool AReadOnly) {
        readOnly = AReadOnly;
        return true;
    };
    // The callback returns true, yet the result is false, because a read-only view does not count
    // as a change.
    EXPECT_FALSE(list->EditFocused());
    EXPECT_TRUE(readOnly);
}

TEST_F(TransfersFormTest, AnExportWarningAnsweredNoLeavesEveryTransferApproved)
{
    const TTransfer big = Book.Stored("20000", TTransferStatus::tsApproved);
    const TTransfer small = Book.Stored("100", TTransferStatus::tsApproved);
    auto list = List();
    QString proposed;
    // Replaces the file dialog: it keeps the proposed name and sends the export to the book's
    // temporary folder. The extension comes without its dot, which is why "eksport." ends with
    // one.
    list->SelectFile = [&](const QString& AProposed, const QString& AExtension, QString& AFileName) {
        proposed = AProposed;
        AFileName = Book.Temp.FilePath(QStringLiteral("eksport.") + AExtension);
        return true;
    };
    list->SelectTransfers({big.Id, small.Id});
    Answer = false;
    // Answering no stops the whole batch, so the small transfer stays approved along with the big
    // one.
    EXPECT_FALSE(list->ExportSelected());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].endsWith(QStringLiteral("\n\nWyeksportować przelewy mimo to?")));
    EXPECT_TRUE(list->StatusText().startsWith(QStringLiteral("Eksport przerwany - "))) << list->StatusText().toStdString();
    EXPECT_TRUE(list->StatusIsError());
    // The proposed name carries Clock's day, 5 March 2026 as 20260305. It is filled although the
    // export was refused, so the window had already asked for a file.
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("przelewy_20260305."))) << proposed.toStdString();
    EXPECT_EQ(Book.StatusOf(big.Id), TTransferStatus::tsApproved);
    EXPECT_EQ(Book.StatusOf(small.Id), TTransferStatus::tsApproved);

    Answer = true;
    // The selection outlives the refused attempt, so the same two transfers are exported without
    // being selected again.
    EXPECT_TRUE(list->ExportSelected()) << list->StatusText().toStdString();
    EXPECT_TRUE(list->StatusText().startsWith(QStringLiteral("Przelewy: zapisano plik "))) << list->StatusText().toStdString();
    EXPECT_EQ(Book.StatusOf(big.Id), TTransferStatus::tsExported);

    // A draft cannot be exported: the call fails with an error in the status line even though
    // Answer is now true.
    const TTransfer draft = Book.Stored("10");
    list->LoadTransfers({draft.Id});
    EXPECT_FALSE(list->ExportSelected());
    EXPECT_TRUE(list->StatusText().startsWith(QStringLiteral("Przelewy: "))) << list->StatusText().toStdString();
    EXPECT_TRUE(list->StatusIsError());
}

TEST_F(TransfersFormTest, TheWhiteListCheckSaysWhenNoTransferNeedsIt)
{
    // Exactly 15 000 still falls under the limit, so neither transfer needs the check and the
    // result is 0 without an error.
    const TTransfer limit = Book.Stored("15000");
    const TTransfer small = Book.Stored("100");
    auto list = List();
    list->SelectTransfers({limit.Id, small.Id});
    EXPECT_EQ(list->CheckWhiteListSelected(), 0);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zaznaczone przelewy nie wymagają sprawdzenia białej listy (kwota do 15 000 zł lub podatkowy)."));
    EXPECT_FALSE(list->StatusIsError());

    Book.WriteTodaysStore();
    TTransfer off = Book.Draft("20000");
    // The stored list pairs the NIP with kWindowListedNrb only, so this transfer misses it while
    // the next one, with the same NIP and amount, matches.
    off.RecipientAccount = kWindowOtherNrb;
    Book.Service.Save(off);
    const TTransfer on = Book.Stored("20000");
    // Loading also selects the rows: without a call to SelectTransfers, all three are counted
    // below, two checked and one not needing it.
    list->LoadTransfers({off.Id, on.Id, small.Id});
    // Returns the number checked, not the number found on the list. One account off the list is
    // enough to show the status as an error.
    EXPECT_EQ(list->CheckWhiteListSelected(), 2);
    EXPECT_EQ(list->StatusText(), QStringLiteral("Biała lista: sprawdzono 2 - na wykazie 1, spoza wykazu 1, nie wymagają sprawdzenia 1."));
    EXPECT_TRUE(list->StatusIsError());
}

TEST_F(TransfersFormTest, WithoutTheRightTheListOnlyShows)
{
    Book.Stored("100");
    auto list = List(false);
    for (QPushButton* b : {list->NewButton(), list->DeleteButton(), list->ApproveButton(), list->CancelTransferButton(), list->CheckWhiteListButton(),
                           list->ExportButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // Editing stays enabled because without the right it opens a view, as its text shows.
    EXPECT_TRUE(list->EditButton()->isEnabled());
    EXPECT_EQ(list->EditButton()->text().remove(u'&'), QStringLiteral("Podgląd"));
    EXPECT_TRUE(list->AccountsButton()->isEnabled());
    EXPECT_FALSE(list->StatusText().isEmpty());
    EXPECT_EQ(list->DeleteSelected(), 0);
}

TEST_F(TransfersFormTest, TheStoreRefusesAUserWithoutTheRightWhateverTheWindowAllows)
{
    const TTransfer t = Book.Stored("100");
    // The user is switched only after the transfer is stored, while the window is still told that
    // editing is allowed. The refusal therefore comes from below the window.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), QStringList{QStringLiteral("TRANSFERS:podglad")}));
    auto list = List(true);
    // Nothing was selected explicitly, yet the text counts "0 z 1", so the only row is taken as
    // the selection.
    EXPECT_EQ(list->ApproveSelected(), 0);
    EXPECT_TRUE(list->StatusText().startsWith(QStringLiteral("Zatwierdzono do wysłania: 0 z 1. "))) << list->StatusText().toStdString();
    EXPECT_EQ(Book.StatusOf(t.Id), TTransferStatus::tsDraft);
}

} // namespace

// The window keeps a plain pointer to the book's service, so the book is handed over with it and
// must live as long as the window does.
ARDENO_APP_WINDOW(Transfers, [] {
    auto book = std::make_shared<TTransferWindowBook>();
    book->Stored("20000");
    auto form = std::make_unique<TfrmTransfers>();
    form->Initialize(&book->Service, book->Company, QStringLiteral("Firma testowa"), true, {});
    return AppWindowSample(std::move(form), book);
});
