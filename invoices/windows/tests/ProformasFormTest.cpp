// The pro forma list: button states by row state and rights, the actions with faked invoice window,
// printout, PDF writer, dialogs and e-mail service, and the registration point left empty.

#include "InvoiceWindowsFixture.h"
#include "invoices/windows/ufrmProformas.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The time of day matters: wherever a test expects the plain date 15 January, it also proves that
// the form dropped the 10:30.
TDateTime PfToday() { return EncodeDateTime(2026, 1, 15, 10, 30, 0, 0); }

// Leaves the registration point as it found it.
struct TServicesGuard {
    // The copy is taken at construction and written back by the destructor, so the restore also
    // happens when a test ends early on a failed ASSERT.
    TInvoiceWindowServices Saved = InvoiceWindowServices();
    ~TServicesGuard() { InvoiceWindowServices() = Saved; }
};

class ProformasFormTest : public ::testing::Test {
protected:
    // Every test starts without an installed invoice window and leaves the registration point as it was.
    TServicesGuard Services;
    // Declared after Services, so it is built after the copy was taken and destroyed before the
    // copy is written back. Keep this order if Base or its owner ever touches the registration
    // point.
    TInvoiceWindowsBase Base;
    void SetUp() override { InvoiceWindowServices() = {}; }
    int Confirms = 0;

    // Opens the list with a fixed clock and a confirmation that counts the questions and answers
    // yes. The confirmation captures the fixture, so the form must not outlive it. The form is
    // shown because clicks and visibility are tested on a live window. Prepare the database first,
    // since rows are loaded here.
    std::unique_ptr<TfrmProformas> Open(bool ACanEdit = true, bool ACanSend = true)
    {
        auto form = std::make_unique<TfrmProformas>(nullptr, &Base.Invoices, nullptr, Base.Owner, Base.Company(), ACanEdit, ACanSend);
        form->Clock() = [] { return PfToday(); };
        form->ConfirmFunc() = [this](const QString&, const QString&, const QString&, bool) {
            ++Confirms;
            return true;
        };
        form->LoadProformas(0);
        form->show();
        return form;
    }
    // Reads from the focused row, so load or focus the wanted pro forma first. The tests use
    // column 1 for the number, 2 for the state and 11 for the invoice made from it.
    static QString Cell(TfrmProformas& AForm, int AColumn) { return GetGridValue(AForm.View(), FocusedGridRow(AForm.View()), AColumn).toString(); }
    static QString Caption(QPushButton* AButton) { return AButton->text().remove(u'&'); }
    // Lists the captions of buttons that are both enabled and not hidden within the form. The
    // result follows the order of the array below, so expected lists must use that order too.
    static std::vector<QString> EnabledButtons(TfrmProformas& AForm)
    {
        std::vector<QString> r;
        for (QPushButton* b : {AForm.NewButton(), AForm.EditButton(), AForm.CopyButton(), AForm.RealizeButton(), AForm.CancelButton(),
                               AForm.DeleteButton(), AForm.PendingButton(), AForm.PrintButton(), AForm.PdfButton(), AForm.EmailButton(),
                               AForm.MailSettingsButton(), AForm.NumberingButton()})
            if (b->isEnabled() && b->isVisibleTo(&AForm))
                r.push_back(Caption(b));
        return r;
    }
};

} // namespace

TEST_F(ProformasFormTest, AnEmptyListOffersOnlyNewPendingAndNumbering)
{
    auto form = Open();
    EXPECT_EQ(form->TitleText(), QStringLiteral("Faktury pro forma"));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Biuro „Żuraw” sp. z o.o. (NIP 526-025-02-74)"));
    EXPECT_EQ(GridRowCount(form->View()), 0);
    EXPECT_EQ(EnabledButtons(*form), (std::vector<QString>{"Nowa pro forma", "Niezakończone", "Numeracja..."}));
    // No e-mail service has been enabled, so both mail buttons are hidden rather than just
    // disabled.
    EXPECT_FALSE(form->EmailButton()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->MailSettingsButton()->isVisibleTo(form.get()));
    SaveScreenshot(form.get(), QStringLiteral("ProformasEmpty"));
}

TEST_F(ProformasFormTest, RightsDecideTheButtonsOfAnOpenProforma)
{
    Base.SavedProforma(EncodeDate(2026, 1, 10));
    auto email = std::make_shared<TFakeInvoiceEmail>();
    struct TCase {
        bool CanEdit, CanSend;
        std::vector<QString> Enabled;
    };
    const TCase cases[] = {
        {true, true, {"Nowa pro forma", "Edytuj", "Kopiuj", "Wystaw fakturę", "Anuluj pro formę", "Usuń", "Niezakończone", "Drukuj",
                      "PDF", "Wyślij e-mailem", "Poczta...", "Numeracja..."}},
        // Viewing, printing and sending stay; the company's mail settings need the edit right.
        {false, true, {"Edytuj", "Niezakończone", "Drukuj", "PDF", "Wyślij e-mailem", "Numeracja..."}},
        {true, false, {"Nowa pro forma", "Edytuj", "Kopiuj", "Wystaw fakturę", "Anuluj pro formę", "Usuń", "Niezakończone", "Drukuj",
                       "PDF", "Poczta...", "Numeracja..."}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "edit " << c.CanEdit << ", send " << c.CanSend);
        // Rights are fixed when the form is built, so each case opens its own. The e-mail service
        // is shared and enabled per form.
        auto form = Open(c.CanEdit, c.CanSend);
        form->EnableEmail(email);
        // An empty writer lets sending go ahead without producing a real PDF.
        form->PdfWriter() = [](const TInvoice&, const QString&) {};
        EXPECT_EQ(EnabledButtons(*form), c.Enabled);
        EXPECT_EQ(form->SendProformaEmail(form->SelectedIndex()), c.CanSend);
        // False in each case, for two different reasons: the second case lacks the edit right,
        // while the first and third have it but no invoice window is installed. The state check
        // after the loop shows that no refused attempt left the pro forma realized.
        EXPECT_EQ(form->RealizeProforma(form->SelectedIndex()), false) << "refused without the right or without a window";
    }
    EXPECT_EQ(Base.Proformas.List(0, 0).value(0).EffectiveState(), TProformaState::prsOpen);

    // A blocked service explains itself in the button's hint.
    email->Blocked = QStringLiteral("Najpierw skonfiguruj pocztę firmy.");
    // Opened anew, with the blocking text set before the service is enabled. The settings button
    // must still work in this state, since that is where the user removes the block.
    auto form = Open();
    form->EnableEmail(email);
    EXPECT_FALSE(form->EmailButton()->isEnabled());
    EXPECT_EQ(form->EmailButton()->toolTip(), email->Blocked);
    form->MailSettingsButton()->click();
    EXPECT_EQ(email->SettingsEdits, 1);
}

TEST_F(ProformasFormTest, PdfFileNameAndSaving)
{
    EXPECT_EQ(TfrmProformas::ProposedPdfName(QStringLiteral("PF/1/01/2026")), QStringLiteral("PF_1_01_2026.pdf"));
    EXPECT_EQ(TfrmProformas::ProposedPdfName(QString()), QStringLiteral("proforma.pdf"));
    // Nine characters are replaced one for one, the tab included, so nine underscores follow the
    // A. The Polish letter is valid in a file name and stays.
    EXPECT_EQ(TfrmProformas::ProposedPdfName(QStringLiteral("A\"*:<>?\\|\tż")), QStringLiteral("A_________ż.pdf"));

    Base.SavedProforma(EncodeDate(2026, 1, 10));
    auto form = Open();
    QStringList written;
    // Records number and path in one string, which shows that the writer was given the right pro
    // forma together with the chosen file.
    form->PdfWriter() = [&](const TInvoice& AProforma, const QString& AFileName) { written << AProforma.Number + " > " + AFileName; };
    QString proposed;
    // The fake notes the name that the dialog would propose, then returns an empty path, which the
    // form takes as a cancelled dialog.
    form->PdfFile() = [&](const TInvoice& AProforma) {
        proposed = TfrmProformas::ProposedPdfName(AProforma.Number);
        return QString();
    };
    form->PdfButton()->click();
    EXPECT_EQ(proposed, QStringLiteral("PF_1_01_2026.pdf"));
    EXPECT_TRUE(written.isEmpty()) << "an abandoned dialog writes nothing";
    EXPECT_TRUE(form->StatusText().isEmpty());

    form->PdfFile() = [](const TInvoice&) { return QStringLiteral("/tmp/pf.pdf"); };
    form->PdfButton()->click();
    EXPECT_EQ(written, QStringList{"PF/1/01/2026 > /tmp/pf.pdf"});
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano pro formę PF/1/01/2026 w pliku /tmp/pf.pdf."));

    // The writer's exception must not escape from the form: the call returns false and the
    // exception text becomes the error status.
    form->PdfWriter() = [](const TInvoice&, const QString&) { throw EInvoiceError(QStringLiteral("Brak miejsca na dysku.")); };
    EXPECT_FALSE(form->SaveProformaPdf(form->SelectedIndex(), QStringLiteral("/tmp/b.pdf")));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak miejsca na dysku."));
    EXPECT_TRUE(form->StatusIsError());
}

TEST_F(ProformasFormTest, TheSaveDialogProposesTheNumberAsFileName)
{
    TInvoice proforma;
    proforma.Number = QStringLiteral("PF/1/01/2026");
    QString title, filter, suffix, file;
    // Queued before the dialog exists. AskPdfFile blocks in the dialog's own event loop, which
    // runs this lambda; it reads the properties and then rejects the dialog, and without that the
    // call would not return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filter = dialog->nameFilters().join(u';');
        suffix = dialog->defaultSuffix();
        file = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    EXPECT_TRUE(TfrmProformas::AskPdfFile(proforma).isEmpty());
    EXPECT_EQ(title, QStringLiteral("Zapisz pro formę w PDF"));
    EXPECT_EQ(filter, QStringLiteral("Plik PDF (*.pdf)"));
    EXPECT_EQ(suffix, QStringLiteral("pdf"));
    // Only the end is compared, because the starting directory depends on the machine.
    EXPECT_TRUE(file.endsWith(QStringLiteral("/PF_1_01_2026.pdf"))) << file.toStdString();
}

TEST_F(ProformasFormTest, ARealizedRowOnlyShowsAndACancelledOneRestoresWithoutAQuestion)
{
    const int realized = Base.SavedProforma(EncodeDate(2026, 1, 10));
    const int cancelled = Base.SavedProforma(EncodeDate(2026, 1, 12));
    // Both states are set through the repository before Open, so the list loads them ready-made.
    // Realizing also creates a draft invoice, which the list shows as "(robocza)" because it has
    // no number yet.
    Base.Proformas.Realize(realized, QStringLiteral("jan"), EncodeDate(2026, 1, 14));
    Base.Proformas.Cancel(cancelled, QStringLiteral("jan"));
    auto form = Open();
    auto email = std::make_shared<TFakeInvoiceEmail>();
    form->EnableEmail(email);
    QStringList viewed;
    form->Viewer() = [&](const TInvoice& AProforma) { viewed << AProforma.Number; };

    // Passing an id makes that row the focused one after loading, which is what Cell and the
    // buttons refer to.
    form->LoadProformas(realized);
    EXPECT_EQ(Cell(*form, 2), ProformaStateText(TProformaState::prsRealized));
    EXPECT_EQ(Cell(*form, 11), QStringLiteral("(robocza)"));
    EXPECT_FALSE(form->RealizeButton()->isEnabled());
    EXPECT_FALSE(form->CancelButton()->isEnabled());
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
    // The edit button stays usable on a realized row but leads to the viewer, not to an editor.
    form->EditButton()->click();
    EXPECT_EQ(viewed, QStringList{"PF/1/01/2026"});

    form->LoadProformas(cancelled);
    // One button serves both directions; its caption and action follow the state of the focused
    // row.
    EXPECT_EQ(Caption(form->CancelButton()), QStringLiteral("Przywróć pro formę"));
    EXPECT_FALSE(form->EmailButton()->isEnabled());
    // The direct call must refuse as well and give the reason, which a disabled button cannot do.
    EXPECT_FALSE(form->SendProformaEmail(form->SelectedIndex()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Pro forma jest anulowana - nie wysyła się jej."));
    form->CancelButton()->click();
    // Restoring loses nothing and asks no question, so the counter is still at zero.
    EXPECT_EQ(Confirms, 0);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Przywrócono pro formę PF/2/01/2026."));
    // Read from the repository, so the restored state is known to be stored and not just drawn in
    // the grid.
    EXPECT_EQ(Base.Proformas.EffectiveState(cancelled), TProformaState::prsOpen);
    EXPECT_EQ(Caption(form->CancelButton()), QStringLiteral("Anuluj pro formę"));

    // Cancelling asks first, then the row reads so.
    form->CancelButton()->click();
    EXPECT_EQ(Confirms, 1);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Anulowano pro formę PF/2/01/2026."));
    EXPECT_EQ(Cell(*form, 2), ProformaStateText(TProformaState::prsCancelled));
    SaveScreenshot(form.get(), QStringLiteral("ProformasStates"));

    // Deleting asks and leaves the realized one.
    form->DeleteButton()->click();
    // Two questions in total: one for cancelling and one for deleting. The focus has stayed on
    // PF/2/01/2026 throughout, so the realized row is the one left.
    EXPECT_EQ(Confirms, 2);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto pro formę PF/2/01/2026."));
    EXPECT_EQ(form->Items().size(), 1);
}

TEST_F(ProformasFormTest, RealizingEndsWithTheDraftInvoiceOrTheIssuedOne)
{
    const int id = Base.SavedProforma(EncodeDate(2026, 1, 10));
    auto form = Open();
    TDocumentDraftInfo seen;
    // Plays an invoice window that the user closes without issuing: the working copy is kept and
    // no saved id is reported. What it was given is remembered for the checks below.
    form->InvoiceEditor() = [&](const TDocumentDraftInfo& AInfo, bool, int& ASavedId) {
        seen = AInfo;
        ASavedId = 0;
        return TInvoiceFormOutcome::ifoKeptDraft;
    };
    form->RealizeButton()->click();
    EXPECT_EQ(Confirms, 1);
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Utworzono fakturę roboczą na podstawie pro formy PF/1/01/2026 - wystaw ją w oknie faktury albo na liście "
                             "faktur. Usunięcie faktury roboczej przywraca pro formę jako otwartą."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(Cell(*form, 11), QStringLiteral("(robocza)"));
    EXPECT_EQ(seen.DocumentType, QStringLiteral("FAKTURA_SPRZEDAZY"));
    TProformaListItem item;
    // The list item links the pro forma to its new invoice. Its id must equal the one handed to
    // the editor, otherwise the window would open another document.
    ASSERT_TRUE(Base.Proformas.FindItem(id, item));
    EXPECT_EQ(seen.DocumentId, item.InvoiceId);
    TInvoice invoice;
    ASSERT_TRUE(Base.Invoices.FindById(item.InvoiceId, invoice));
    // The pro forma is dated 10 January, so this date comes from the form's clock, without its
    // time of day.
    EXPECT_EQ(invoice.IssueDate, EncodeDate(2026, 1, 15)) << "dated the window's today";

    // An invoice window that issues it names the invoice.
    Base.Invoices.Delete(item.InvoiceId);
    // Deleting the draft invoice reopens the pro forma, but the working copy kept by the first
    // editor is a separate record and is discarded as well. The reload then brings the row and its
    // buttons up to date.
    form->InvoiceDrafts()->Discard(seen.Id);
    form->LoadProformas(id);
    ASSERT_TRUE(form->RealizeButton()->isEnabled());
    // Plays a window that issues the invoice: it ends the working copy, writes number and state
    // into the table and reports the invoice's id. The form has to look up the number itself to
    // name it in the status.
    form->InvoiceEditor() = [&](const TDocumentDraftInfo& AInfo, bool, int& ASavedId) {
        form->InvoiceDrafts()->Discard(AInfo.Id);
        Base.Invoices.Connection().ExecSQL(
            QStringLiteral("UPDATE faktura SET numer = 'FV/7/01/2026', stan = 2 WHERE id = %1").arg(AInfo.DocumentId));
        ASavedId = AInfo.DocumentId;
        return TInvoiceFormOutcome::ifoIssued;
    };
    EXPECT_TRUE(form->RealizeProforma(form->SelectedIndex()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Wystawiono fakturę FV/7/01/2026 na podstawie pro formy PF/1/01/2026."));
}

TEST_F(ProformasFormTest, EditingGoesThroughTheWorkingCopy)
{
    const int id = Base.SavedProforma(EncodeDate(2026, 1, 10));
    auto form = Open();
    QList<bool> restoredFlags;
    // Follows the path of a real editor: load the working copy, change it, store it, then commit
    // it to the pro forma. Commit returns the id of the saved document, which the form needs for
    // its status and focus.
    form->DraftEditor() = [&](const TDocumentDraftInfo& AInfo, bool ARestored, int& ASavedId) {
        restoredFlags << ARestored;
        TInvoice p = form->Definition()->Load(*form->Drafts(), AInfo);
        p.Notes = QStringLiteral("poprawione");
        form->Definition()->Store(*form->Drafts(), AInfo, p);
        ASavedId = form->Drafts()->Commit(AInfo.Id);
        return TInvoiceFormOutcome::ifoSaved;
    };
    form->EditButton()->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano pro formę PF/1/01/2026."));
    // Loaded from the repository, so the changed note has passed from the working copy into the
    // pro forma itself.
    EXPECT_EQ(Base.Proformas.Load(id).Notes, QStringLiteral("poprawione"));

    // An unfinished edit of the same user: restored on Yes, left alone on Cancel.
    form->Definition()->BeginEditProforma(*form->Drafts(), id);
    form->LoadProformas(id);
    // The order matters: Cancel has to leave the working copy in place, or Yes would find nothing
    // to restore.
    for (int answer : {static_cast<int>(mrCancel), static_cast<int>(mrYes)}) {
        form->RestoreChoice() = [answer](const TDocumentDraftInfo&) { return answer; };
        form->EditProforma(form->SelectedIndex());
    }
    // The false comes from the first edit by button and the true from the Yes answer. Cancel adds
    // no entry because it does not reach the editor.
    EXPECT_EQ(restoredFlags, (QList<bool>{false, true}));
    TDocumentDraftInfo left;
    EXPECT_FALSE(form->Drafts()->FindForDocument(id, left)) << "committed";

    // Another user's edit blocks editing, realising, cancelling and deleting.
    TDocumentDraftOwner ola = Base.Owner;
    // Only the user differs. The workstation is still the one copied from Base.Owner, which is why
    // STANOWISKO-1 appears in the message.
    ola.UserId = 2;
    ola.UserName = QStringLiteral("ola");
    TDocumentDrafts olaDrafts(&Base.Db.Connection(), form->Definition(), ola);
    form->Definition()->BeginEditProforma(olaDrafts, id);
    // The list has not been reloaded since ola began, so the form must look for a working copy at
    // the moment of the action. The calls below each give their own wording for the same obstacle.
    EXPECT_FALSE(form->EditProforma(form->SelectedIndex()));
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Pro formę edytuje użytkownik ola (stanowisko STANOWISKO-1)")))
        << form->StatusText().toStdString();
    EXPECT_FALSE(form->RealizeProforma(form->SelectedIndex()));
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Pro forma ma niezakończoną edycję - zapisz albo odrzuć zmiany przed wystawieniem faktury."));
    EXPECT_FALSE(form->CancelProforma(form->SelectedIndex()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Pro forma ma niezakończoną edycję - zapisz albo odrzuć zmiany."));
    EXPECT_FALSE(form->DeleteProforma(form->SelectedIndex()));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Pro forma ma niezakończoną edycję - odrzuć zmiany przed usunięciem."));
    // Still the two entries from before: no refused action opened the editor.
    EXPECT_EQ(restoredFlags.size(), 2);
}

TEST_F(ProformasFormTest, ANewProformaOutsideTheFilterSwitchesItToAllDates)
{
    Base.SavedProforma(EncodeDate(2026, 1, 10));
    auto form = Open();
    // The fixed clock makes this month January 2026, so the pro forma of 10 January is listed and
    // one dated in December is not.
    form->DateFilter()->SetPreset(drpThisMonth);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Pro formy: 1 (data wystawienia: %1).").arg(form->DateFilter()->Range().Text()));
    form->DraftEditor() = [&](const TDocumentDraftInfo& AInfo, bool, int& ASavedId) {
        TInvoice p = form->Definition()->Load(*form->Drafts(), AInfo);
        EXPECT_EQ(p.IssueDate, EncodeDate(2026, 1, 15));
        // A new pro forma has no parties or lines yet, so they are taken from a ready-made draft.
        // The issue date is then moved out of the filtered month before the copy is stored.
        const TInvoice filled = DraftInvoice(Base.CompanyId);
        p.Parties = filled.Parties;
        p.Lines = filled.Lines;
        p.IssueDate = EncodeDate(2025, 12, 30);
        form->Definition()->Store(*form->Drafts(), AInfo, p);
        ASavedId = form->Drafts()->Commit(AInfo.Id);
        return TInvoiceFormOutcome::ifoSaved;
    };
    form->NewButton()->click();
    // With the month filter left on, the pro forma just saved would have no row to focus.
    // Switching to all dates shows both.
    EXPECT_EQ(form->DateFilter()->Preset(), drpAll);
    EXPECT_EQ(form->Items().size(), 2);
    // The number follows the issue date, not the clock: December 2025 is a month of its own in the
    // monthly series, so counting starts at 1.
    EXPECT_EQ(Cell(*form, 1), QStringLiteral("PF/1/12/2025"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano pro formę PF/1/12/2025."));

    // Kept and discarded working copies say so.
    for (auto [outcome, text] : {std::pair{TInvoiceFormOutcome::ifoKeptDraft,
                                           "Zmiany zostały w wersji roboczej - dokończ je później (Niezakończone dokumenty)."},
                                 std::pair{TInvoiceFormOutcome::ifoDiscarded, "Odrzucono zmiany - pro forma bez zmian."}}) {
        // The outcome is captured by value because the form keeps the lambda. Neither outcome
        // reports a saved id, so the message depends on the outcome alone.
        form->DraftEditor() = [outcome](const TDocumentDraftInfo&, bool, int&) { return outcome; };
        form->CopyProforma(form->SelectedIndex());
        EXPECT_EQ(form->StatusText(), QString::fromUtf8(text));
    }
}

TEST_F(ProformasFormTest, WithoutTheInvoiceWindowNothingPretendsToWork)
{
    const int id = Base.SavedProforma(EncodeDate(2026, 1, 10));
    auto form = Open();
    // SetUp has emptied the registration point, so each of these buttons must report the missing
    // window instead of staying silent.
    for (QPushButton* b : {form->NewButton(), form->EditButton(), form->CopyButton(), form->RealizeButton()}) {
        b->click();
        EXPECT_EQ(form->StatusText(), InvoiceWindowUnavailableText()) << Caption(b).toStdString();
        EXPECT_TRUE(form->StatusIsError());
    }
    form->PrintButton()->click();
    EXPECT_EQ(form->StatusText(), InvoicePrintUnavailableText());
    // Realizing must fail before it changes anything: the pro forma is still open, and the next
    // check shows that no button left a working copy behind.
    EXPECT_EQ(Base.Proformas.EffectiveState(id), TProformaState::prsOpen);
    EXPECT_EQ(TDocumentDrafts::ListForUser(&Base.Db.Connection(), Base.Owner).size(), 0);

    // Installed services are used.
    QStringList calls;
    // Installed after the form was opened, yet used by the next click, so the form reads the
    // registration point at the time of the action.
    InvoiceWindowServices().ShowProforma = [&](const TInvoice& AProforma) { calls << "druk " + AProforma.Number; };
    InvoiceWindowServices().ExecuteDraft = [&](TInvoiceDraftDefinition* ADefinition, TDocumentDrafts*, TDocumentDraftInfo& AInfo,
                                               TContractorRepository*, const QString& AUser, bool ARestored, int& ASavedId,
                                               const QString&, TAppFormPool*) {
        // Records whether the definition is for pro formas, the document id, the user and the
        // restored flag. A fresh edit by jan therefore reads "1", the id, "jan", "0".
        calls << QStringLiteral("%1 %2 %3 %4").arg(ADefinition->IsProforma()).arg(AInfo.DocumentId).arg(AUser).arg(ARestored);
        ASavedId = 0;
        return TInvoiceFormOutcome::ifoNone;
    };
    form->PrintButton()->click();
    form->EditButton()->click();
    EXPECT_EQ(calls, (QStringList{"druk PF/1/01/2026", QStringLiteral("1 %1 jan 0").arg(id)}));
}

TEST_F(ProformasFormTest, PendingDraftsOpenAndDiscardOnlyProformas)
{
    const int id = Base.SavedProforma(EncodeDate(2026, 1, 10));
    auto form = Open();
    const TDocumentDraftInfo draft = form->Definition()->BeginEditProforma(*form->Drafts(), id);
    // A copy that differs in its type alone and shares the real draft's id. Code that went by the
    // id would open or discard the wrong document.
    TDocumentDraftInfo other = draft;
    other.DocumentType = QStringLiteral("DOKUMENT_KSIEGOWY");
    QList<bool> opened;
    form->DraftEditor() = [&](const TDocumentDraftInfo&, bool ARestored, int&) {
        opened << ARestored;
        return TInvoiceFormOutcome::ifoKeptDraft;
    };
    // Replaces the pending documents window and calls the three callbacks that the form passes to
    // it, as the window would on opening, discarding and naming a row.
    form->PendingDrafts() = [&](TDbConnection*, const TDocumentDraftOwner&, const std::function<bool(const TDocumentDraftInfo&)>& AOnOpen,
                                const std::function<void(const TDocumentDraftInfo&)>& AOnDiscard,
                                const std::function<QString(const QString&)>& AOnTypeName) {
        // The type is recognised regardless of letter case, and an unknown type comes back
        // unchanged instead of as an empty name.
        EXPECT_EQ(AOnTypeName(QStringLiteral("faktura_proforma")), QStringLiteral("Faktura pro forma"));
        EXPECT_EQ(AOnTypeName(QStringLiteral("DOKUMENT_KSIEGOWY")), QStringLiteral("DOKUMENT_KSIEGOWY"));
        EXPECT_FALSE(AOnOpen(other));
        EXPECT_TRUE(AOnOpen(draft));
        // Discarding a foreign type throws rather than being ignored. The real draft must survive
        // this, since the next line discards it.
        EXPECT_EQ(MessageOf<EDocumentDraftError>([&] { AOnDiscard(other); }),
                  QStringLiteral("Nieobsługiwany rodzaj dokumentu: DOKUMENT_KSIEGOWY."));
        AOnDiscard(draft);
    };
    form->PendingButton()->click();
    // A single entry: the foreign type was turned away before the editor, and a pending draft is
    // opened as restored.
    EXPECT_EQ(opened, QList<bool>{true});
    TDocumentDraftInfo left;
    EXPECT_FALSE(form->Drafts()->FindForDocument(id, left));

    // The invoice list's pending drafts reach pro formas through the class functions.
    EXPECT_TRUE(TfrmProformas::IsProformaDraft(draft));
    EXPECT_FALSE(TfrmProformas::IsProformaDraft(other));
    // For another document type the answer is false, with no exception and no window opened.
    EXPECT_FALSE(TfrmProformas::ResumeDraft(&Base.Invoices, nullptr, Base.Owner, other));
    const TDocumentDraftInfo again = form->Definition()->BeginEditProforma(*form->Drafts(), id);
    InvoiceWindowServices().ExecuteDraft = nullptr;
    // For a pro forma without an installed window it throws instead, so false keeps its one
    // meaning: not a pro forma.
    EXPECT_EQ(MessageOf<EDocumentDraftError>([&] { TfrmProformas::ResumeDraft(&Base.Invoices, nullptr, Base.Owner, again); }),
              InvoiceWindowUnavailableText());
    int resumed = 0;
    InvoiceWindowServices().ExecuteDraft = [&](TInvoiceDraftDefinition*, TDocumentDrafts*, TDocumentDraftInfo& AInfo, TContractorRepository*,
                                               const QString&, bool ARestored, int&, const QString&, TAppFormPool*) {
        // Gives -1 if the draft is opened as new, so comparing with again.Id checks the restored
        // flag and the right draft at once.
        resumed = ARestored ? AInfo.Id : -1;
        return TInvoiceFormOutcome::ifoNone;
    };
    // True although the window returned ifoNone: the result says that the draft was handled here,
    // not that anything was saved.
    EXPECT_TRUE(TfrmProformas::ResumeDraft(&Base.Invoices, nullptr, Base.Owner, again));
    EXPECT_EQ(resumed, again.Id);
    // Unlike ResumeDraft, which returns false, discarding a foreign type is an error.
    EXPECT_THROW(TfrmProformas::DiscardDraft(&Base.Invoices, Base.Owner, other), EDocumentDraftError);
    TfrmProformas::DiscardDraft(&Base.Invoices, Base.Owner, again);
    EXPECT_FALSE(form->Drafts()->FindForDocument(id, left));
}

TEST_F(ProformasFormTest, EmailAndNumberingReportTheirResults)
{
    Base.SavedProforma(EncodeDate(2026, 1, 10));
    auto form = Open();
    auto email = std::make_shared<TFakeInvoiceEmail>();
    email->Status = QStringLiteral("Wysłano pro formę PF/1/01/2026 do nabywca@example.com.");
    form->EnableEmail(email);
    form->PdfWriter() = [](const TInvoice&, const QString&) {};
    form->EmailButton()->click();
    EXPECT_EQ(email->SentNumbers, QStringList{"PF/1/01/2026"});
    // The form passes on the service's own text, and the error flag follows what the service
    // reports.
    EXPECT_EQ(form->StatusText(), email->Status);
    EXPECT_FALSE(form->StatusIsError());
    email->Status = QStringLiteral("Serwer poczty odrzucił wiadomość.");
    email->StatusIsError = true;
    QList<TAppDialogOptions> shown;
    // The handler is global and writes into a local list, so it is removed straight after the one
    // call that needs it and before any ASSERT can end the test.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        shown << AOptions;
        return static_cast<int>(mrOk);
    });
    EXPECT_FALSE(form->SendProformaEmail(form->SelectedIndex()));
    SetAppDialogHandler(nullptr);
    EXPECT_TRUE(form->StatusIsError());
    // A mail that did not go is said in a message as well.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Kind, TAppDialogKind::dkError);
    EXPECT_EQ(shown[0].Message, email->Status);

    bool givenEdit = false;
    // Replaces the numbering window; returning true means that settings were saved, which leads to
    // the status below. The date arrives without the clock's 10:30.
    form->NumberingDialog() = [&](TProformaRepository*, bool ACanEdit, TDateTime AToday) {
        givenEdit = ACanEdit;
        EXPECT_EQ(AToday, EncodeDate(2026, 1, 15));
        return true;
    };
    form->NumberingButton()->click();
    EXPECT_TRUE(givenEdit);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano numerację pro form - obowiązuje od następnej nowej pro formy."));
}

TEST(ProformasForm, NeedsARepository)
{
    // The constructor itself rejects the missing invoice repository, so the empty owner and
    // company are enough here and no fixture is needed.
    EXPECT_EQ(MessageOf<EArgumentNilException>([] { TfrmProformas form(nullptr, nullptr, nullptr, {}, {}, true, true); }),
              QStringLiteral("Lista pro form wymaga repozytorium faktur."));
}
