// The invoice list: the date filter and its widening, the KSeF column, the document actions with a
// faked invoice window, and the KSeF runs against a faked outbox, in line and in the background.

#include "InvoiceKsefFakes.h"
#include "platform/testing/TestEnvironment.h"
#include "invoices/windows/uInvoicesForm.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WorkCancel.h"
#include "platform/testing/TempDir.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppMnemonics.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSemaphore>
#include <atomic>
#include <gtest/gtest.h>

namespace {

TDateTime ListToday() { return EncodeDate(2026, 3, 20); }

class InvoicesFormTest : public ::testing::Test {
protected:
    TInvoiceWindowsBase Base;
    // Built from Base, so it must stay declared after it.
    TInvoiceFakeOutbox Outbox{Base};
    // Shared ownership, because a background run may still use the gateway after its window is
    // gone.
    std::shared_ptr<TInvoiceFakeGateway> Gateway = std::make_shared<TInvoiceFakeGateway>();
    // Counts how often the editor was opened, which shows whether a refusal came before or after
    // that point.
    int Edited = 0;

    // Setup runs before the first load so that the list already works with the fixed day. KSeF and
    // e-mail stay off until a test enables them.
    std::unique_ptr<TfrmInvoices> Open(bool ACanEdit = true)
    {
        auto form = std::make_unique<TfrmInvoices>(nullptr, &Base.Invoices, nullptr, Base.Owner, Base.Company(), ACanEdit);
        Setup(*form);
        form->LoadInvoices(0);
        form->show();
        return form;
    }
    void Setup(TfrmInvoices& AForm)
    {
        AForm.Clock() = [] { return ListToday(); };
        AForm.ConfirmFunc() = [](const QString&, const QString&, const QString&, bool) { return true; };
        // The fake editor stores nothing and reports that the working copy was kept, with 0 for no
        // saved invoice. The invoice therefore stays in unfinished editing after EditInvoice.
        AForm.DraftEditor() = [this](const TDocumentDraftInfo&, bool, int& ASavedId) {
            ++Edited;
            ASavedId = 0;
            return TInvoiceFormOutcome::ifoKeptDraft;
        };
    }
    // The right to send is separate from the right to edit. The factory hands out the same gateway
    // each time, so the test can watch and hold the one the run uses.
    void EnableKsef(TfrmInvoices& AForm, bool ACanSend = true)
    {
        AForm.EnableKsef(&Outbox, QStringLiteral("TEST"), [this] { return std::static_pointer_cast<IKsefInvoiceGateway>(Gateway); });
        AForm.SetCanSend(ACanSend);
    }
    int Draft(TDateTime AIssueDate)
    {
        TInvoice inv = DraftInvoice(Base.CompanyId);
        inv.IssueDate = AIssueDate;
        inv.SaleDate = AIssueDate;
        Base.Invoices.Save(inv, QStringLiteral("jan"));
        return inv.Id;
    }
    // Keeps the order of the list; tests that care only about which invoices are shown sort the
    // result.
    static QList<int> ShownIds(const TfrmInvoices& AForm)
    {
        QList<int> ids;
        for (const TInvoiceListItem& it : AForm.Items())
            ids << it.Id;
        return ids;
    }
};

} // namespace

TEST_F(InvoicesFormTest, DateFilterKeepsUndatedDraftsAndWidensForARequestedInvoice)
{
    // A working draft can be stored before it has a date: the zero day.
    const int undated = Draft(EncodeDate(2026, 2, 1));
    Base.Db.Connection().ExecSQL(Format(QStringLiteral("UPDATE faktura SET data_wystawienia = '1899-12-30 00:00:00.000' WHERE id = %d"), undated));
    const int march = Draft(EncodeDate(2026, 3, 5));
    const int january = Draft(EncodeDate(2026, 1, 12));
    auto form = Open();
    EXPECT_EQ(form->TitleText(), QStringLiteral("Faktury sprzedaży"));
    // January falls outside this range. The undated draft does too, yet it has to stay visible, or
    // nobody would find it to finish it.
    form->DateFilter()->SetRange(TAppDateRange::Make(EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 31)));
    QList<int> shown = ShownIds(*form);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (QList<int>{undated, march}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Faktury: 2 (data wystawienia: 01.03.2026 - 31.03.2026)."));
    EXPECT_EQ(GetGridValue(form->View(), 0, 1).toString(), QStringLiteral("(robocza)"));

    // Asking for an invoice the filter hides opens the range to all dates and selects that
    // invoice.
    form->LoadInvoices(january);
    EXPECT_TRUE(form->DateFilter()->Range().IsAll());
    // Stops the test before a negative index could reach the list below.
    ASSERT_GE(form->SelectedIndex(), 0);
    EXPECT_EQ(form->Items()[form->SelectedIndex()].Id, january);
    SaveScreenshot(form.get(), QStringLiteral("InvoicesList"));
}

TEST_F(InvoicesFormTest, ButtonsFollowTheSelectedInvoiceAndTheRight)
{
    auto empty = Open();
    for (QPushButton* b : {empty->EditButton(), empty->CopyButton(), empty->CorrectionButton(), empty->IssueButton(), empty->DeleteButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(empty->NewButton()->isEnabled());
    // isVisibleTo tells whether the button itself was hidden, whatever the state of its window.
    // These two stay hidden until KSeF and e-mail are enabled.
    EXPECT_FALSE(empty->KsefSendButton()->isVisibleTo(empty.get()));
    EXPECT_FALSE(empty->EmailButton()->isVisibleTo(empty.get()));

    const int issued = Base.IssuedInvoice();
    auto form = Open();
    form->LoadInvoices(issued);
    EXPECT_TRUE(form->CorrectionButton()->isEnabled());
    EXPECT_FALSE(form->IssueButton()->isEnabled());
    EXPECT_FALSE(form->DeleteButton()->isEnabled()); // an issued invoice of the program is never deleted
    EXPECT_TRUE(form->PaymentsButton()->isEnabled());
    EXPECT_TRUE(form->RecurringButton()->isEnabled());

    // Without the edit right a draft opens read-only.
    const int draft = Draft(EncodeDate(2026, 3, 6));
    auto readOnly = Open(false);
    int viewed = 0;
    // Takes the place of the read-only window and records which invoice it was asked to show.
    readOnly->Viewer() = [&](const TInvoice& AInvoice) { viewed = AInvoice.Id; };
    readOnly->LoadInvoices(draft);
    // Opening for viewing counts as success, while the editor count stays at 0.
    EXPECT_TRUE(readOnly->EditInvoice(readOnly->SelectedIndex()));
    EXPECT_EQ(viewed, draft);
    EXPECT_EQ(Edited, 0);
    EXPECT_FALSE(readOnly->NewInvoice(TInvoiceKind::ikVat));
}

TEST_F(InvoicesFormTest, DraftsOpenInTheEditorAndAnotherUsersEditIsNamed)
{
    const int draft = Draft(EncodeDate(2026, 3, 6));
    auto form = Open();
    form->LoadInvoices(draft);
    // EditInvoice itself makes the working copy before it calls the editor, since the fake stores
    // nothing; the SQL below relies on that record.
    EXPECT_TRUE(form->EditInvoice(form->SelectedIndex()));
    EXPECT_EQ(Edited, 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zmiany zostały w wersji roboczej - dokończ je później (Niezakończone)."));
    // The working copy stays; now another user holds the invoice.
    Base.Db.Connection().ExecSQL(QStringLiteral("UPDATE dokument_roboczy SET id_uzytkownik = 99, uzytkownik = 'ewa'"));
    // Refused before the editor opens, so Edited stays at 1.
    EXPECT_FALSE(form->EditInvoice(form->SelectedIndex()));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Fakturę edytuje użytkownik "))) << form->StatusText().toStdString();
    EXPECT_EQ(Edited, 1);
    // An unfinished working copy blocks issuing, because the stored invoice does not yet hold the
    // pending changes.
    EXPECT_FALSE(form->IssueInvoice(form->SelectedIndex()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Faktura ma niezakończoną edycję - zapisz albo odrzuć zmiany przed wystawieniem."));
}

TEST_F(InvoicesFormTest, KsefColumnText)
{
    const TDateTime deadline = EncodeDate(2026, 3, 20);
    TInvoiceListItem offline;
    offline.State = TInvoiceState::isIssued;
    offline.HasKsef = true;
    offline.KsefOffline = true;
    offline.KsefDeadline = deadline;
    // Copies of the offline invoice change only what their case is about. Here the deadline is 0,
    // meaning not yet known, and the text must say so and not print a date.
    TInvoiceListItem unavailable = offline;
    unavailable.KsefOfflineReason = TKsefOfflineReason::korUnavailability;
    unavailable.KsefDeadline = 0;
    // Still offline and with a deadline, but the rejection decides the text.
    TInvoiceListItem rejected = offline;
    rejected.KsefState = TKsefInvoiceState::kisRejected;
    TInvoiceListItem accepted;
    accepted.HasKsef = true;
    accepted.KsefState = TKsefInvoiceState::kisAccepted;
    accepted.KsefNumber = QStringLiteral("5260250274-20260320-ABC");
    TInvoiceListItem outside;
    outside.KsefOutside = true;
    TInvoiceListItem external;
    // An external invoice shows nothing in the column even though it has a KSeF record.
    external.External = true;
    external.HasKsef = true;
    const struct {
        TInvoiceListItem Item;
        TDateTime Today;
        QString Text;
    } cases[] = {
        {offline, deadline, QStringLiteral("offline - wyślij do 20.03.2026")},
        {offline, deadline + 1, QStringLiteral("offline - po terminie (20.03.2026)")},
        {unavailable, deadline, QStringLiteral("offline (niedostępność KSeF) - termin po ogłoszeniu końca")},
        {rejected, deadline, QStringLiteral("offline - odrzucona, wyślij korektę techniczną")},
        {accepted, deadline, accepted.KsefNumber},
        {outside, deadline, QStringLiteral("poza KSeF (awaria całkowita)")},
        {external, deadline, QString()},
        {TInvoiceListItem{}, deadline, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmInvoices::KsefColumnText(c.Item, c.Today), c.Text);
}

TEST_F(InvoicesFormTest, SendingInLineGivesTheSummaryAndNeedsTheSendRight)
{
    const int first = Base.IssuedInvoice();
    const int second = Base.IssuedInvoice();
    auto form = Open();
    EnableKsef(*form, false);
    EXPECT_FALSE(form->KsefSendButton()->isEnabled());
    // An empty list of ids stands for every invoice waiting to be sent. Without the right the call
    // stops before the outbox prepares anything.
    EXPECT_FALSE(form->SendToKsef({}));
    EXPECT_EQ(form->StatusText(), NoPermissionMessage(TUserPermission::upSend));
    EXPECT_TRUE(Outbox.Prepared.isEmpty());

    form->SetCanSend(true);
    EXPECT_EQ(form->KsefSendButton()->text().remove(u'&'), QStringLiteral("Wyślij do KSeF (2)"));
    // Runs in the calling thread, so the summary and the counters are final when SendToKsef
    // returns.
    form->SetRunInBackground(false);
    EXPECT_TRUE(form->SendToKsef({}));
    QList<int> prepared = Outbox.Prepared;
    std::sort(prepared.begin(), prepared.end());
    EXPECT_EQ(prepared, (QList<int>{first, second}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("KSeF: przyjęte 2."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_FALSE(form->Busy());
    // Two invoices, one finished run: they were sent together.
    EXPECT_EQ(Gateway->Finished, 1);
}

TEST_F(InvoicesFormTest, ABackgroundRunHoldsTheWindowOpenAndAGoneWindowIsNotTouched)
{
    Base.IssuedInvoice();
    auto form = Open();
    EnableKsef(*form);
    // Makes the gateway wait for the Release semaphore, so the run cannot end before the checks on
    // the busy window.
    Gateway->Hold = true;
    EXPECT_TRUE(form->SendToKsef({}));
    EXPECT_TRUE(form->Busy());
    EXPECT_FALSE(form->KsefSendButton()->isEnabled());
    // Closing is refused while a run is under way; the window stays and says why.
    form->reject();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Trwa komunikacja z KSeF - zaczekaj na zakończenie."));
    Gateway->Release.release();
    // Waiting this way keeps the event loop turning, which the window needs to receive the result
    // of its worker.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->Busy(); }, 5000));
    EXPECT_EQ(form->StatusText(), QStringLiteral("KSeF: przyjęte 1."));
    EXPECT_EQ(Outbox.Applied, 1);

    // The window goes while the run is on the wire.
    auto gone = Open();
    EnableKsef(*gone);
    // Hold is still set, so this run also waits in the gateway while its window is destroyed.
    EXPECT_TRUE(gone->SendToKsef({}));
    gone.reset();
    Gateway->Release.release();
    // The counter is shared with the first run, so 2 means that the second worker has ended too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Gateway->Finished == 2; }, 5000));
    // Gives a result that is still queued the time to arrive; Applied has to remain at the 1 of
    // the first run.
    QTest::qWait(20);
    EXPECT_EQ(Outbox.Applied, 1);
}

// Closing the window asks its KSeF worker to stop: a send waiting on the network ends within a second and
// the window's results are not applied.
TEST_F(InvoicesFormTest, AGoneWindowStopsTheSendItsWorkerWaitsOn)
{
    Base.IssuedInvoice();
    auto form = Open();
    EnableKsef(*form);
    Gateway->HoldAsTheNetwork = true;
    EXPECT_TRUE(form->SendToKsef({}));
    // Lets the worker reach its wait, so that closing the window interrupts a send already in
    // progress.
    QTest::qWait(50);
    // Taken before the window is destroyed, so the time measured includes the stop request.
    const qint64 closedAt = QDateTime::currentMSecsSinceEpoch();
    form.reset();
    // StoppedAt stays 0 until the waiting send gives up. Nothing is released here, so it is the
    // closing of the window that ends the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gateway->StoppedAt.load() != 0; }, 5000));
    EXPECT_TRUE(EndedByTheStopRequest(closedAt, Gateway->StoppedAt.load()));
    QTest::qWait(50);
    EXPECT_EQ(Outbox.Applied, 0);
}

TEST_F(InvoicesFormTest, UpoIsSavedWithTheSessionUposBesideIt)
{
    const int id = Base.IssuedInvoice();
    auto form = Open();
    EnableKsef(*form);
    form->LoadInvoices(id);
    // Polish letters make the comparison of bytes below show whether the file is written as UTF-8.
    Outbox.UpoXml = QStringLiteral("<Potwierdzenie>żółw</Potwierdzenie>");
    Outbox.SessionUpos = {QStringLiteral("<S>1</S>"), QStringLiteral("<S>2</S>"), QStringLiteral("<S>3</S>")};
    TTempDir dir;
    const QString file = dir.FilePath(QStringLiteral("UPO FV 1.xml"));
    ASSERT_TRUE(form->SaveKsefUpo(form->SelectedIndex(), file)) << form->StatusText().toStdString();
    QFile upo(file);
    ASSERT_TRUE(upo.open(QIODevice::ReadOnly));
    EXPECT_EQ(upo.readAll(), Outbox.UpoXml.toUtf8()); // no byte-order mark
    for (int i = 1; i <= 3; ++i) {
        // The session files take the name of the chosen file without its extension, then _sesja_
        // and a number from 1, so they lie beside it.
        QFile session(dir.FilePath(QStringLiteral("UPO FV 1_sesja_%1.xml").arg(i)));
        ASSERT_TRUE(session.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(session.readAll(), QStringLiteral("<S>%1</S>").arg(i).toUtf8());
    }
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" (obok zbiorcze UPO sesji)."))) << form->StatusText().toStdString();

    // An empty document means there is no UPO yet: saving is refused and the message names the
    // button that fetches it.
    Outbox.UpoXml.clear();
    EXPECT_FALSE(form->SaveKsefUpo(form->SelectedIndex(), file));
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral("nie ma jeszcze UPO - pobierz je przyciskiem „Stan KSeF”.")));
    // Slashes cannot stand in a file name, so FV/1/2026 becomes FV_1_2026. An invoice without a
    // number gets a general name.
    EXPECT_EQ(TfrmInvoices::ProposedUpoName(QStringLiteral("FV/1/2026")), QStringLiteral("UPO FV_1_2026.xml"));
    EXPECT_EQ(TfrmInvoices::ProposedPdfName(QString()), QStringLiteral("faktura.pdf"));
}

TEST_F(InvoicesFormTest, OfflineIssueTotalFailureAndPlansWithNothingToDo)
{
    const int id = Base.IssuedInvoice();
    auto form = Open();
    EnableKsef(*form);
    form->SetRunInBackground(false);
    form->LoadInvoices(id);
    const QString number = form->Items()[form->SelectedIndex()].Number;
    EXPECT_EQ(form->KsefOfflineButton()->text().remove(u'&'), QStringLiteral("Wystaw offline"));
    EXPECT_TRUE(form->KsefOfflineButton()->isEnabled());

    // The fake outbox returns this as the deadline, and the status line has to quote it.
    Outbox.Deadline = EncodeDate(2026, 3, 21);
    ASSERT_TRUE(form->IssueKsefOffline(form->SelectedIndex(), TKsefOfflineReason::korOffline24, 0));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Faktura %1 wystawiona w trybie offline - wydrukuj ją (dwa kody QR) i przekaż nabywcy. "
                                                 "Wyślij ją do KSeF najpóźniej 21.03.2026 („Wyślij do KSeF”).").arg(number));
    // For an unavailability the deadline depends on when its end is announced. 0 means unknown,
    // and the message then tells the user where to enter it.
    Outbox.Deadline = 0;
    ASSERT_TRUE(form->IssueKsefOffline(form->SelectedIndex(), TKsefOfflineReason::korUnavailability, 0));
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral("Termin wysyłki - po ogłoszeniu końca: wpisz go przyciskiem „Koniec awarii KSeF”.")));
    ASSERT_TRUE(form->IssueKsefOffline(form->SelectedIndex(), TKsefOfflineReason::korTotalFailure, 0));
    // An invoice issued in a total failure is marked as outside KSeF, unlike the two modes above,
    // which ask for a later sending.
    EXPECT_EQ(Outbox.MarkedOutside, QList<int>{id});

    // With nothing being processed the call returns false, and the text explains that the states
    // are up to date.
    EXPECT_FALSE(form->RefreshKsef());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak faktur przetwarzanych w KSeF - stany i zbiorcze UPO sesji są aktualne."));
    // When the whole plan is skipped, the reasons follow one another in the status line, which is
    // then an error.
    Outbox.Skipped = {QStringLiteral("FV 1 - już przyjęta w KSeF."), QStringLiteral("FV 2 - przetwarzana w KSeF - sprawdź stan.")};
    EXPECT_FALSE(form->SendToKsef({}));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Nic nie wysłano. FV 1 - już przyjęta w KSeF. FV 2 - przetwarzana w KSeF - sprawdź stan."));
    EXPECT_TRUE(form->StatusIsError());
    // No run was started by the empty plans, so there was no result to apply.
    EXPECT_EQ(Outbox.Applied, 0);
}

TEST_F(InvoicesFormTest, DeleteIsOfferedOnlyWithTheDeleteRight)
{
    const int draft = Draft(EncodeDate(2026, 3, 5));
    struct TCase {
        const char* Name;
        QStringList Rights;
        bool CanEdit;
        bool Deletes;
    };
    // The delete right alone is not enough, and neither is the edit right; the window needs both.
    // The case that deletes must stay last, because all cases share one draft.
    const TCase cases[] = {
        {"add and edit", {QStringLiteral("INVOICES:dodawanie"), QStringLiteral("INVOICES:edycja")}, true, false},
        {"delete without edit", {QStringLiteral("INVOICES:kasowanie")}, false, false},
        {"edit and delete", {QStringLiteral("INVOICES:edycja"), QStringLiteral("INVOICES:kasowanie")}, true, true},
    };
    for (const TCase& c : cases) {
        // The user is set before the window opens, since the state of the buttons follows the
        // rights of the session.
        SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), c.Rights));
        auto form = Open(c.CanEdit);
        ASSERT_TRUE(LocateGridRow(form->View(), draft, 0)) << c.Name;
        EXPECT_EQ(form->DeleteButton()->isEnabled(), c.Deletes) << c.Name;
        // Called directly as well, so the refusal does not rest on the disabled button alone.
        EXPECT_EQ(form->DeleteInvoice(form->SelectedIndex()), c.Deletes) << c.Name;
        TInvoice stored;
        EXPECT_EQ(Base.Invoices.FindById(draft, stored), !c.Deletes) << c.Name;
    }
    // The session user is shared by the whole program, so the fixture's own user is put back.
    SetSessionUser(Base.SignIn.User);
}

TEST_F(InvoicesFormTest, AnInvoiceIssuedElsewhereShowsUpAndRefreshReadsTheList)
{
    auto form = Open();
    ASSERT_TRUE(ShownIds(*form).isEmpty());
    // Issued outside this window, as from a pro forma or a recurring template.
    const int issued = Base.IssuedInvoice();
    // The list learns of the issue through the event loop, so the test waits without asking for a
    // reload.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ShownIds(*form).contains(issued); }, 2000));

    // A draft stored elsewhere is no news of its own: "Odśwież" reads the list again.
    const int draft = Draft(EncodeDate(2026, 3, 5));
    // Lets pending notices through first, so that the missing draft is not just a delay.
    QApplication::processEvents();
    EXPECT_FALSE(ShownIds(*form).contains(draft));
    QPushButton* refresh = nullptr;
    // The button is found by its caption, compared without the mnemonic mark.
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (PlainCaption(b->text()) == QStringLiteral("Odśwież"))
            refresh = b;
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    EXPECT_TRUE(ShownIds(*form).contains(draft));
    EXPECT_TRUE(ShownIds(*form).contains(issued));
}

TEST_F(InvoicesFormTest, OfflineInvoicesPastTheirDeadlineAreSaidAndListedAlone)
{
    const int overdue = Base.IssuedInvoice();
    const int other = Base.IssuedInvoice();
    // Writes the offline record straight into the table, which lets the test pick any deadline,
    // including one already past. In this date format nn stands for minutes.
    const auto offline = [this](int AId, TDateTime ADeadline) {
        Base.Db.Connection().ExecSQL(QStringLiteral("INSERT INTO faktura_ksef (id_faktura, srodowisko, stan, plik_xml, skrot_pliku, "
                                                    "tryb_offline, termin_wysylki, przyczyna_offline) VALUES (%1, 'TEST', 1, '<F/>', 'h', 1, "
                                                    "'%2', 1)")
                                         .arg(AId)
                                         .arg(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), ADeadline)));
    };
    // With none overdue (one still in time) the list opens without a KSeF line and shows every invoice.
    offline(other, EncodeDate(2026, 3, 25));
    auto form = Open();
    EnableKsef(*form);
    EXPECT_EQ(form->StatusText(), QStringLiteral("KSeF: 1 do wysłania / sprawdzenia"));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(form->KsefOverdueCount(), 0);
    // With nothing overdue the call only reports that and leaves the full list in place.
    form->ShowKsefOverdue();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak faktur offline po terminie wysyłki do KSeF."));
    EXPECT_EQ(ShownIds(*form).size(), 2);

    // One past its deadline: the opening status names it as an error, and the overdue view lists it alone.
    offline(overdue, EncodeDate(2026, 3, 10));
    // A new window is opened because the KSeF line under test is the one shown when KSeF is
    // enabled on a fresh list.
    form = Open();
    EnableKsef(*form);
    EXPECT_EQ(form->StatusText(), QStringLiteral("KSeF: 1 po terminie"));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->KsefOverdueCount(), 1);
    form->ShowKsefOverdue();
    EXPECT_TRUE(form->ShowsKsefOverdueOnly());
    EXPECT_EQ(ShownIds(*form), QList<int>{overdue});
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Faktury offline po terminie wysyłki do KSeF: 1 - ")));
    // A reload after an action keeps the view; another date range shows every invoice again.
    form->LoadInvoices(0);
    EXPECT_EQ(ShownIds(*form), QList<int>{overdue});
    // Picking a range ends the overdue view.
    form->DateFilter()->SetPreset(drpThisYear);
    EXPECT_FALSE(form->ShowsKsefOverdueOnly());
    // Both invoices are dated 10 December 2025 and today is in 2026, so this year's range would
    // hide them; all dates are needed to see the two again.
    form->DateFilter()->SetPreset(drpAll);
    EXPECT_EQ(ShownIds(*form).size(), 2);
}
