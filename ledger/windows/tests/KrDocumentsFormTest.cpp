/*
 * Exercises the window that lists the ledger documents of a year and starts the actions on them,
 * from adding and approving to reversal and printing. Open builds the form on the fixture's
 * journal and replaces its questions and printing with callbacks that answer at once, because a
 * modal window would block the test. A test that needs other answers sets its own callbacks after
 * Open and before the action. Actions work on the focused row, so Focus first finds the document
 * by id. Results are read from the form's rows and status text, and from the database.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "ledger/windows/uPendingDraftsForm.h"

#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppMnemonics.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Looks the id up in column 0 of the grid as shown, so the result is a grid row; -1 means that the
// document is not listed.
int KrDocsGridRow(TfrmKrDocuments& AForm, qint32 AId)
{
    for (int i = 0; i < GridRowCount(AForm.View()); ++i)
        if (GetGridValue(AForm.View(), i, 0).toInt() == AId)
            return i;
    return -1;
}

} // namespace

class KrDocumentsFormTest : public KrWindowsFixture {
protected:
    std::unique_ptr<TfrmKrDocuments> Open(const TKrJournalAccess& AAccess)
    {
        auto form = std::make_unique<TfrmKrDocuments>(nullptr, &Journal, Company, AAccess, 0);
        // Every question is answered yes unless a test sets its own callback.
        form->Confirm() = [](const QString&) { return true; };
        form->PrintProc() = [](const TPrintDocument&) {};
        return form;
    }
    void Focus(TfrmKrDocuments& AForm, qint32 AId)
    {
        const int row = KrDocsGridRow(AForm, AId);
        // A failed ASSERT leaves only this helper; the calling test goes on with whatever row has
        // the focus.
        ASSERT_GE(row, 0);
        AForm.View()->FocusRecord(row);
    }
};

TEST_F(KrDocumentsFormTest, NewDocumentSavedAndApprovedIsFocused)
{
    // An older document is listed first, so focusing the new one is a real choice between two
    // rows.
    SavedDocument("30");
    auto form = Open(Access);
    form->show();
    // Stands in for the document window: it fills the draft, commits and approves it, and reports
    // back through ASavedId and the returned outcome. The list needs the id to focus the new row.
    form->DraftEditor() = [&](const TDocumentDraftInfo& AInfo, bool ARestored, qint32& ASavedId) {
        EXPECT_FALSE(ARestored);
        TKrDocument d = form->Definition()->Load(*form->Drafts(), AInfo);
        EXPECT_EQ(d.PostingDate, EncodeDate(2025, 3, 15));
        d.Entries = {Entry(ksDebit, Bank.Id, "12.5"), Entry(ksCredit, Clients.Id, "12.5")};
        form->Definition()->Store(*form->Drafts(), AInfo, d);
        // Commit turns the draft into a document and gives its id, so the approval can only come
        // after it.
        ASavedId = form->Drafts()->Commit(AInfo.Id);
        Journal.Approve(ASavedId, Access.UserName);
        return kfoApproved;
    };
    form->AddDocumentButton()->click();
    ASSERT_EQ(form->Rows().size(), 2);
    const int row = form->SelectedRow();
    // The index is checked before use, because SelectedRow is negative when nothing is selected.
    ASSERT_GE(row, 0);
    const TKrDocumentRow saved = form->Rows()[row];
    EXPECT_TRUE(saved.IsApproved());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano i zatwierdzono dokument ") + saved.Number + QLatin1Char('.'));
    EXPECT_FALSE(form->StatusIsError());
    // An approved document can no longer be deleted, only reversed, so the two buttons are in
    // opposite states.
    EXPECT_TRUE(form->StornoButton()->isEnabled());
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
    const QString dir = qEnvironmentVariable("ARDENO_TEST_ARTIFACTS");
    if (!dir.isEmpty())
        form->grab().save(dir + QStringLiteral("/KrDocuments.png"));
}

TEST_F(KrDocumentsFormTest, RedStornoLeavesABufferDocument)
{
    const TKrDocument d = SavedDocument("40");
    // The document is approved before the list is opened, so the form loads it as approved and
    // offers the reversal.
    Journal.Approve(d.Id, Access.UserName);
    auto form = Open(Access);
    QString asked;
    form->ReversalChoice() = [&](const QString& AQuestion) {
        asked = AQuestion;
        // Choice 1 is the reversal with negative amounts: the debit of 40 comes back as a debit of
        // -40.
        return 1;
    };
    Focus(*form, d.Id);
    ASSERT_TRUE(form->StornoDocument());
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Utworzyć storno dokumentu ")));
    // After the reversal the selection is on the new document, which points back to the reversed
    // one through CorrectedDocumentId.
    const TKrDocumentRow storno = form->Rows()[form->SelectedRow()];
    EXPECT_NE(storno.Id, d.Id);
    EXPECT_EQ(storno.CorrectedDocumentId, d.Id);
    EXPECT_FALSE(storno.IsApproved());
    EXPECT_EQ(storno.TotalDebit, Money("-40"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Utworzono storno ") + storno.Number + QStringLiteral(" w buforze - sprawdź i zatwierdź."));
    EXPECT_TRUE(GetGridValue(form->View(), KrDocsGridRow(*form, storno.Id), 12).toString().contains(QStringLiteral("(storno)")));
}

TEST_F(KrDocumentsFormTest, CompanyWithoutYears)
{
    // Only the id is switched, before the form is opened; the new company has no year yet.
    Company.Id = Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("7740001454"));
    auto form = Open(Access);
    EXPECT_EQ(form->YearCombo()->count(), 0);
    EXPECT_EQ(GridRowCount(form->View()), 0);
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Brak roku obrotowego - najpierw załóż rok w ustawieniach ksiąg."));
    // Each of these actions needs a year. Pending drafts and refreshing do not, so those two
    // buttons stay enabled.
    for (QPushButton* b : {form->AddDocumentButton(), form->EditButton(), form->CopyButton(), form->DeleteButton(),
                           form->ApproveButton(), form->ApprovePeriodButton(), form->StornoButton(), form->PrintButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(form->PendingButton()->isEnabled());
    EXPECT_TRUE(form->RefreshButton()->isEnabled());
}

TEST_F(KrDocumentsFormTest, ActionsWithoutTheirRightDoNothing)
{
    const TKrDocument buffer = SavedDocument("10");
    const TKrDocument approved = SavedDocument("20");
    Journal.Approve(approved.Id, Access.UserName);
    // Each case removes one right, focuses a document that suits the action, and calls the method
    // directly, so a disabled button alone would not be enough to pass. The reversal and journal
    // cases use the approved document, the others the one in the buffer. Period approval first
    // selects period 3, because without a period it is refused whatever the rights are.
    struct {
        const char* Name;
        std::function<void(TKrJournalAccess&)> Strip;
        qint32 Focused;
        std::function<bool(TfrmKrDocuments&)> Run;
    } cases[] = {
        {"Dodaj", [](TKrJournalAccess& A) { A.Journal.Exclude(upAdd); }, buffer.Id, [](TfrmKrDocuments& F) { return F.AddDocument(); }},
        {"Kopiuj", [](TKrJournalAccess& A) { A.Journal.Exclude(upAdd); }, buffer.Id, [](TfrmKrDocuments& F) { return F.CopyDocument(); }},
        {"Usuń", [](TKrJournalAccess& A) { A.Journal.Exclude(upDelete); }, buffer.Id, [](TfrmKrDocuments& F) { return F.DeleteDocument(); }},
        {"Zatwierdź", [](TKrJournalAccess& A) { A.Approve.Exclude(upEdit); }, buffer.Id, [](TfrmKrDocuments& F) { return F.ApproveSelected(); }},
        {"Zatwierdź okres", [](TKrJournalAccess& A) { A.Approve.Exclude(upEdit); }, buffer.Id,
         [](TfrmKrDocuments& F) { F.SelectPeriod(3); return F.ApprovePeriod(); }},
        {"Storno", [](TKrJournalAccess& A) { A.Approve.Exclude(upEdit); }, approved.Id, [](TfrmKrDocuments& F) { return F.StornoDocument(); }},
        {"Dziennik", [](TKrJournalAccess& A) { A.Reports.Exclude(upPrint); }, approved.Id, [](TfrmKrDocuments& F) { return F.PrintJournal(); }},
        {"Niezakończone", [](TKrJournalAccess& A) { A.Journal.Exclude(upEdit); }, buffer.Id,
         [](TfrmKrDocuments& F) { return F.ShowPendingDrafts(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh copy for each case, so that rights removed by earlier cases do not add up.
        TKrJournalAccess access = Access;
        c.Strip(access);
        auto form = Open(access);
        int asked = 0;
        // All four callbacks share one counter: an action without its right must stop before it
        // opens an editor, asks or prints.
        form->DraftEditor() = [&](const TDocumentDraftInfo&, bool, qint32&) { return ++asked, kfoNone; };
        form->ReversalChoice() = [&](const QString&) { return ++asked, 1; };
        form->PrintProc() = [&](const TPrintDocument&) { ++asked; };
        form->Confirm() = [&](const QString&) { return ++asked, true; };
        Focus(*form, c.Focused);
        // Counted after the form is open and just before the action, so any difference comes from
        // the action itself.
        const qint64 documents = Count(QStringLiteral("kr_dokument"));
        const qint64 drafts = Count(QStringLiteral("dokument_roboczy"));
        EXPECT_FALSE(c.Run(*form));
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(Count(QStringLiteral("kr_dokument")), documents);
        EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), drafts);
        EXPECT_EQ(Journal.GetDocument(buffer.Id).State, kdsBuffer);
    }
}

TEST_F(KrDocumentsFormTest, DocumentDeletedMeanwhileIsAMessage)
{
    const TKrDocument d = SavedDocument("10");
    auto form = Open(Access);
    Focus(*form, d.Id);
    // Deleted through the journal behind the form's back, with the current version, while the list
    // still shows the row.
    Journal.Delete(d.Id, Journal.GetDocument(d.Id).Version);
    EXPECT_FALSE(form->EditDocument());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());
    // The failed edit also reloads the list, so the vanished document is gone from it.
    EXPECT_TRUE(form->Rows().isEmpty());
}

TEST_F(KrDocumentsFormTest, DeleteAndApproveThroughTheList)
{
    const TKrDocument a = SavedDocument("10");
    const TKrDocument b = SavedDocument("20");
    auto form = Open(Access);
    QStringList questions;
    // Collects each question and answers yes.
    form->Confirm() = [&](const QString& AQuestion) { return questions << AQuestion, true; };
    Focus(*form, a.Id);
    ASSERT_TRUE(form->DeleteDocument());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto dokument ") + a.Number + QLatin1Char('.'));
    // The document is found again by id, since the deletion changed the rows of the grid.
    Focus(*form, b.Id);
    ASSERT_TRUE(form->ApproveSelected());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zatwierdzono dokumentów: 1."));
    // One question for the deletion and one for the approval.
    EXPECT_EQ(questions.size(), 2);
    EXPECT_TRUE(Journal.GetDocument(b.Id).IsApproved());
    // Approving a period without a choice, and printing the approved document.
    EXPECT_FALSE(form->ApprovePeriod());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wybierz okres na liście „Okres:”."));
    TPrintDocument printed;
    // The document is copied out of the callback so that it can be examined after PrintJournal
    // returns.
    form->PrintProc() = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    ASSERT_TRUE(form->PrintJournal());
    EXPECT_EQ(printed.Title, QStringLiteral("Dziennik"));
    EXPECT_EQ(printed.Sections[0].Title, QStringLiteral("Dziennik - rok ") + Year.DisplayName());
}

TEST_F(KrDocumentsFormTest, PendingDraftOfAnotherKind)
{
    // Written directly by SQL because it is of a kind that this window cannot open. Company and
    // user match the signed-in ones, so the draft is listed all the same.
    TDbQuery q(Db.Connection(),
               QStringLiteral("INSERT INTO dokument_roboczy (typ_dokumentu, id_dokument, id_firma, id_uzytkownik, uzytkownik, stanowisko, "
                              "wersja_zrodla, rozpoczeto, zmieniono, zmieniony, opis) VALUES ('FAKTURA', 0, :f, :u, 'Ewa', 'K1', 0, "
                              "'2025-03-10 10:00:00.000', '2025-03-10 10:00:00.000', 1, 'FV 1/2025')"));
    q.ParamByName(QStringLiteral("f")).SetAsInteger(CompanyId);
    q.ParamByName(QStringLiteral("u")).SetAsInteger(Access.UserId);
    q.ExecSQL();
    auto form = Open(Access);
    QString openStatus, discardStatus;
    int listed = 0;
    // ShowPendingDrafts does not return until its window closes. The timer is therefore set
    // beforehand and fires inside the modal window's event loop.
    QTimer::singleShot(0, [&] {
        auto* pending = qobject_cast<TfrmPendingDrafts*>(QApplication::activeModalWidget());
        if (!pending)
            return;
        listed = static_cast<int>(pending->Drafts().size());
        EXPECT_FALSE(pending->OpenDraft(0));
        openStatus = pending->StatusText();
        // Counted before and after the refused opening: 1 + 1 = 2 shows that the draft stayed in
        // the list.
        listed += static_cast<int>(pending->Drafts().size());
        EXPECT_FALSE(pending->DiscardDraft(0));
        discardStatus = pending->StatusText();
        // Closes the window and so ends the modal loop; without it ShowPendingDrafts would not
        // return.
        pending->reject();
    });
    EXPECT_TRUE(form->ShowPendingDrafts());
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(openStatus, QStringLiteral("Nie można otworzyć dokumentu rodzaju „FAKTURA”."));
    EXPECT_EQ(discardStatus, QStringLiteral("Nieobsługiwany rodzaj dokumentu: FAKTURA."));
    // Neither refusal may remove the row.
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 1);
}

TEST_F(KrDocumentsFormTest, NarrowWindowWrapsTheTopPanels)
{
    SavedDocument("30");
    auto form = Open(Access);
    form->resize(1400, 640);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QPushButton* refresh = nullptr;
    // Found by its caption, compared without the mnemonic mark.
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (PlainCaption(b->text()) == QStringLiteral("Odśwież"))
            refresh = b;
    ASSERT_NE(refresh, nullptr);
    // Delivers the layout requests by hand instead of waiting for the event loop. One round can
    // post new requests from nested layouts, hence several rounds before the final activation.
    const auto settle = [&](int AWidth) {
        form->resize(AWidth, 640);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        form->layout()->activate();
    };
    settle(1400);
    EXPECT_EQ(refresh->y(), form->AddDocumentButton()->y()) << "wide: the tool buttons on one row";

    // At the narrowest the layout allows, the buttons and filters take further rows; every text stays whole
    // and the grid starts below the last row.
    const int narrowest = form->layout()->minimumSize().width();
    // At most half of the 1400 used for the wide case, so the panels really have to wrap.
    EXPECT_LT(narrowest, 700);
    settle(narrowest);
    EXPECT_GT(refresh->y(), form->AddDocumentButton()->y());
    // The two widgets may have different parents, so both positions are mapped to the form before
    // they are compared.
    EXPECT_GT(form->Search()->Edit()->mapTo(form.get(), QPoint()).y(), form->Dates()->PresetCombo()->mapTo(form.get(), QPoint()).y());
    EXPECT_GT(form->View()->mapTo(form.get(), QPoint()).y(), refresh->mapTo(form.get(), QPoint()).y() + refresh->height());
    if (const QString dir = qEnvironmentVariable("ARDENO_TEST_ARTIFACTS"); !dir.isEmpty())
        form->grab().save(dir + QStringLiteral("/KrDocumentsNarrow.png"));
    // The grid fits its columns into its width by design; the panels above it must not cut anything.
    QStringList faults = TextFitFaults(form.get());
    // Column headers may shorten their texts, so their entries are taken out; whatever is left is
    // a text cut in the panels.
    faults.removeIf([](const QString& AFault) { return AFault.startsWith(QLatin1String("QHeaderView")); });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
