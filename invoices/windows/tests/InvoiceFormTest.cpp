/*
 * Drives the invoice window through its own widgets and checks the outcome in the window, in its
 * working copy and in the saved invoice. TInvoiceFormBase supplies the database, a draft
 * definition with a fixed clock and the working copies; InvoiceFormTest adds a dialog handler that
 * records each question and gives a prepared answer. Open shows a window without a pool, Execute
 * runs one modally with a queued action, and the pool tests pair AcquireDraft with ReleaseTo.
 * Lookups and hooks are process-wide, so they are cleared after each test of the fixture. Two
 * window samples for the catalogue are registered near the end.
 */
#include "invoices/windows/tests/InvoiceWindowsFixture.h"

#include "contractors/register/uContractorRepository.h"
#include "db/accounts/uCompanyAccountsForm.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/proforma/uProformaDraftDefinition.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uProjectRevenues.h"
#include "invoices/windows/ufrmInvoice.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

// A company's invoices with working copies, as the invoice list hands them to the window.
struct TInvoiceFormBase : TInvoiceWindowsBase {
    // Drafts keeps using the definition and the owner declared above it, so the order of these
    // three members must stay.
    TInvoiceDraftDefinition Definition{&Invoices, QStringLiteral("FAKTURA_SPRZEDAZY")};
    TDocumentDraftOwner Owner{CompanyId, 1, QStringLiteral("jan"), QStringLiteral("STANOWISKO-1"), false};
    TDocumentDrafts Drafts{&Db.Connection(), &Definition, Owner};

    TInvoiceFormBase()
    {
        // "Now" is fixed at 9:30 on the fifth of the month. Expected issue dates, rate days and
        // the warning about an old draft are all worked out from this day.
        Definition.SetClock([] { return EncodeDateTime(2026, 3, 5, 9, 30, 0, 0); });
        // Issuing needs a numbering series; the default ones are created here once for all tests.
        Invoices.EnsureDefaultSeries();
    }
    // A new working copy holding AInvoice.
    TDocumentDraftInfo DraftOf(TInvoice AInvoice)
    {
        // BeginNew creates the working copy for the right kind of invoice, then Store replaces its
        // content with the given one. Nothing is saved as an invoice yet.
        const TDocumentDraftInfo info = Definition.BeginNew(Drafts, AInvoice.Kind);
        Definition.Store(Drafts, info, AInvoice);
        return info;
    }
    // Hides the function of the same name in the base and lets a test choose the net values of the
    // lines. The invoice is saved first, because Issue works on the id of a stored draft.
    int IssuedInvoice(std::initializer_list<const char*> ANets)
    {
        TInvoice inv = DraftInvoice(CompanyId, ANets);
        Invoices.Save(inv, QStringLiteral("jan"));
        return Invoices.Issue(inv.Id, QStringLiteral("jan")).Id;
    }
};

// Replaces message boxes for the whole test and resets the process-wide hooks afterwards. A test
// sets Answer before the step that asks, and reads Asked after it.
class InvoiceFormTest : public ::testing::Test {
protected:
    TInvoiceFormBase Base;
    // Every dialog shown since the start of the test. It is not emptied between steps, so an
    // expected size counts the earlier questions too.
    std::vector<TAppDialogOptions> Asked;
    // Read when the question is asked, not when the handler is installed, so a test may change it
    // between steps. The default, cancel, leaves a window open when it asks about unsaved changes.
    int Answer = mrCancel;

    void SetUp() override
    {
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Asked.push_back(AOptions);
            return Answer;
        });
    }
    void TearDown() override
    {
        // The hooks set by tests capture their local variables by reference. Left in place, they
        // would be called in the next test with variables that no longer exist.
        SetAppDialogHandler(nullptr);
        InvoiceRateLookup() = nullptr;
        InvoiceVatDefaultsLookup() = nullptr;
        ClearProjectRevenueHooks();
        ProjectChoiceProvider() = nullptr;
    }
    // Counts all working copies in the database, so those left by earlier steps of the same test
    // are included.
    qint64 DraftCount() { return ValueOf(Base.Db.Connection(), QStringLiteral("SELECT COUNT(*) FROM dokument_roboczy")); }
    // Without a pool the window belongs to the caller, and the unique_ptr deletes it.
    std::unique_ptr<TfrmInvoice> Open(const TDocumentDraftInfo& AInfo)
    {
        std::unique_ptr<TfrmInvoice> form(TfrmInvoice::AcquireDraft(nullptr, &Base.Definition, &Base.Drafts, AInfo, nullptr, QStringLiteral("jan")));
        form->show();
        return form;
    }
    // Runs the window modally, as the program does. ExecuteDraft returns only after the window
    // closes, so the action is queued first and starts inside the modal loop. Its references to
    // the caller's variables stay valid for the same reason.
    TInvoiceFormOutcome Execute(TDocumentDraftInfo AInfo, const std::function<void(TfrmInvoice*)>& AAction, int& ASavedId,
                                TAppFormPool* APool = nullptr)
    {
        QTimer::singleShot(0, [AAction] {
            auto* form = qobject_cast<TfrmInvoice*>(QApplication::activeModalWidget());
            // Leaves only the queued lambda when it fails; the test itself goes on with what
            // ExecuteDraft returns.
            ASSERT_NE(form, nullptr);
            AAction(form);
            if (form->isVisible())
                form->reject(); // a failed step leaves no window open behind the test
        });
        return TfrmInvoice::ExecuteDraft(&Base.Definition, &Base.Drafts, AInfo, nullptr, QStringLiteral("jan"), false, ASavedId, APool);
    }
};

// The window takes over a typed value on editingFinished. The signal is sent by hand, so the value
// is taken without moving the focus to another field.
void TypeAndLeave(QLineEdit* AEdit, const QString& AText)
{
    TypeInto(AEdit, AText);
    emit AEdit->editingFinished();
}

} // namespace

// Three runs with three outcomes: an unchanged copy is discarded, a changed one is kept for later,
// and a third returns to editing and is then saved.
TEST_F(InvoiceFormTest, ClosingDiscardsKeepsForLaterOrSaves)
{
    int saved = -1;
    QString title;
    EXPECT_EQ(Execute(Base.Definition.BeginNew(Base.Drafts, TInvoiceKind::ikVat),
                      [&](TfrmInvoice* AForm) {
                          title = AForm->TitleText();
                          AForm->CloseButton()->click();
                      },
                      saved),
              TInvoiceFormOutcome::ifoDiscarded);
    EXPECT_EQ(title, QStringLiteral("Faktura nowa"));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(DraftCount(), 0) << "an unchanged working copy goes without a question";
    EXPECT_TRUE(Asked.empty());

    // In this dialog the OK button carries the caption for finishing later, so mrOk keeps the
    // working copy instead of saving the invoice.
    Answer = mrOk;
    EXPECT_EQ(Execute(Base.Definition.BeginNew(Base.Drafts, TInvoiceKind::ikVat),
                      [&](TfrmInvoice* AForm) {
                          TypeAndLeave(AForm->IssuePlaceEdit(), QStringLiteral("Kraków"));
                          AForm->CloseButton()->click();
                      },
                      saved),
              TInvoiceFormOutcome::ifoKeptDraft);
    EXPECT_EQ(DraftCount(), 1);
    // The first run asked nothing, so the one question recorded so far belongs to this run.
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Title, QStringLiteral("Niezapisane zmiany"));
    EXPECT_EQ(Asked[0].EffectiveCaption(TAppDialogButton::dbOk), Utf8("Dokończ później"));
    EXPECT_EQ(Asked[0].EffectiveDefaultButton(), TAppDialogButton::dbYes);

    // "Wróć do edycji" keeps the window open; "Zapisz" then closes it without a question.
    Answer = mrCancel;
    // Stays false if the window closed despite the answer, or if the action never got that far.
    bool stayed = false;
    EXPECT_EQ(Execute(Base.Definition.BeginNew(Base.Drafts, TInvoiceKind::ikVat),
                      [&](TfrmInvoice* AForm) {
                          TypeAndLeave(AForm->IssuePlaceEdit(), QStringLiteral("Gdynia"));
                          AForm->CloseButton()->click();
                          stayed = AForm->isVisible();
                          AForm->SaveButton()->click();
                      },
                      saved),
              TInvoiceFormOutcome::ifoSaved);
    EXPECT_TRUE(stayed);
    ASSERT_GT(saved, 0);
    EXPECT_EQ(Base.Invoices.Load(saved).IssuePlace, QStringLiteral("Gdynia"));
    // Saving removed the third run's working copy; the one left comes from the second run.
    EXPECT_EQ(DraftCount(), 1) << "only the draft kept for later is left";
}

// Issuing saves the invoice first and validates it afterwards. A refusal therefore leaves a saved
// draft, and the window goes on with a new working copy of it.
TEST_F(InvoiceFormTest, AnIssueRefusedByValidationLeavesASavedDraftAndEditsItFurther)
{
    // Agrees to the question about issuing, so the refusal that follows comes from validation and
    // not from the user.
    Answer = mrYes;
    auto form = Open(Base.Definition.BeginNew(Base.Drafts, TInvoiceKind::ikVat));
    EXPECT_EQ(form->IssueButton()->text().remove(u'&'), QStringLiteral("Wystaw"));
    // Nothing has been filled in since BeginNew, so validation has something to refuse.
    form->IssueButton()->click();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Title, QStringLiteral("Wystawienie faktury"));
    EXPECT_EQ(Asked[0].EffectiveDefaultButton(), TAppDialogButton::dbYes);
    // The window has not finished: there is no outcome yet, although an id has already been saved.
    EXPECT_EQ(form->Outcome(), TInvoiceFormOutcome::ifoNone);
    ASSERT_GT(form->SavedId(), 0);
    EXPECT_EQ(Base.Invoices.Load(form->SavedId()).State, TInvoiceState::isDraft);
    EXPECT_EQ(form->Info().DocumentId, form->SavedId()) << "a new working copy of the saved invoice";
    EXPECT_TRUE(form->StatusText().startsWith(Utf8("Zapisano fakturę roboczą, ale nie można jej wystawić: "))) << form->StatusText().toStdString();
    // The reasons for a refusal have to be folded into the single line of the status.
    EXPECT_FALSE(form->StatusText().contains(u'\n'));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->TitleText(), QStringLiteral("Faktura robocza"));
    form->hide();

    // An invoice from outside the program is registered and not issued: the button, the message
    // and the visible number field differ from those of an ordinary invoice.
    auto external = Open(Base.Definition.BeginNewExternal(Base.Drafts, TInvoiceKind::ikVat));
    EXPECT_EQ(external->IssueButton()->text().remove(u'&'), QStringLiteral("Zarejestruj"));
    EXPECT_TRUE(external->NumberEdit()->isVisibleTo(external.get()));
    EXPECT_FALSE(external->Issue());
    EXPECT_TRUE(external->StatusText().startsWith(Utf8("Zapisano fakturę roboczą, ale nie można jej zarejestrować: ")))
        << external->StatusText().toStdString();
    external->hide();
}

// The first half checks that a reused window carries no currency over from the previous document;
// the second, when the suggested rate is filled in, kept or replaced.
TEST_F(InvoiceFormTest, CurrenciesAndRates)
{
    TAppFormPool pool(nullptr, 2);
    TInvoice euro = DraftInvoice(Base.CompanyId);
    // Stored in small letters; the combo must find it in its list as EUR and not add a second
    // entry.
    euro.CurrencyCode = QStringLiteral("eur");
    TfrmInvoice* form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(euro), nullptr, QStringLiteral("jan"));
    EXPECT_EQ(form->CurrencyCombo()->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(form->CurrencyCombo()->count(), 13);
    EXPECT_TRUE(form->TotalsLabel()->text().endsWith(QStringLiteral("   W zł: podaj kurs waluty"))) << form->TotalsLabel()->text().toStdString();
    EXPECT_TRUE(form->RateEdit()->isEnabled());
    form->ReleaseTo(&pool, true);

    // This currency is not in the standard list of 13, so it is added as a fourteenth for this
    // document only.
    TInvoice forint = DraftInvoice(Base.CompanyId);
    forint.CurrencyCode = QStringLiteral("HUF");
    form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(forint), nullptr, QStringLiteral("jan"));
    EXPECT_EQ(form->CurrencyCombo()->currentText(), QStringLiteral("HUF"));
    EXPECT_EQ(form->CurrencyCombo()->count(), 14);
    form->ReleaseTo(&pool, true);
    form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(DraftInvoice(Base.CompanyId)), nullptr,
                                     QStringLiteral("jan"));
    // Three windows were asked for and the first one was created, which makes two reuses. The
    // added currency must be gone: 14 entries are 13 again.
    EXPECT_EQ(pool.ReuseCount(), 2);
    EXPECT_EQ(form->CurrencyCombo()->count(), 13);
    EXPECT_LT(form->CurrencyCombo()->findText(QStringLiteral("HUF")), 0);
    // An invoice in zlotys needs no rate, so the field is off and the totals have no converted
    // part.
    EXPECT_FALSE(form->RateEdit()->isEnabled());
    EXPECT_FALSE(form->TotalsLabel()->text().contains(QStringLiteral("W zł")));
    form->ReleaseTo(&pool, true);

    // The suggested rate: kept after a change of the dates once typed, replaced on a change of currency.
    QList<TDateTime> asked;
    // Answers 3.9 for the dollar and 4.3 for anything else, dated the day before the day asked
    // for, and keeps each day it was asked about.
    InvoiceRateLookup() = [&](const QString& ACurrency, TDateTime ADay) {
        asked.append(ADay);
        TInvoiceRate r;
        r.Rate = ACurrency == QLatin1String("USD") ? 3.9 : 4.3;
        r.RateDate = ADay - 1;
        r.TableNo = QStringLiteral("044/A/NBP/2026");
        return r;
    };
    auto window = Open(Base.DraftOf(euro));
    EXPECT_EQ(window->RateEdit()->AsDouble(), 4.3);
    EXPECT_EQ(window->Invoice().ExchangeRate, 4.3) << "the suggestion is stored at once";
    EXPECT_EQ(window->Invoice().ExchangeTableNo, QStringLiteral("044/A/NBP/2026"));
    EXPECT_TRUE(window->StatusText().startsWith(QStringLiteral("Kurs EUR: 4,3000"))) << window->StatusText().toStdString();
    // 100.00 net, 23.00 VAT and 123.00 gross in euro, each times 4.3, give 430.00, 98.90 and
    // 528.90.
    EXPECT_TRUE(window->TotalsLabel()->text().endsWith(QStringLiteral("   W zł po kursie 4,3000: netto 430,00   VAT 98,90   Brutto 528,90")))
        << window->TotalsLabel()->text().toStdString();
    // From here on the rate is the user's own. The date of the table is cleared with it, because
    // the typed rate does not come from that table.
    TypeAndLeave(window->RateEdit(), QStringLiteral("4.5"));
    EXPECT_EQ(window->Invoice().ExchangeRate, 4.5);
    EXPECT_EQ(window->Invoice().ExchangeRateDate, 0.0) << "a typed rate has no table";
    // A new date would normally bring a new suggestion; the typed 4.5 has to survive it.
    window->IssueDateEdit()->SetDate(QDate(2026, 3, 9));
    EXPECT_EQ(window->RateEdit()->AsDouble(), 4.5);
    EXPECT_EQ(window->Invoice().IssueDate, EncodeDate(2026, 3, 9));
    // A rate typed for euro means nothing for dollars, so a change of currency replaces even a
    // typed one.
    window->CurrencyCombo()->setCurrentIndex(window->CurrencyCombo()->findText(QStringLiteral("USD")));
    EXPECT_EQ(window->RateEdit()->AsDouble(), 3.9);
    EXPECT_EQ(window->Invoice().CurrencyCode, QStringLiteral("USD"));
    // The issue date is now the 9th and the sale date still the 5th; the earlier of the two is the
    // day asked for.
    EXPECT_EQ(asked.last(), EncodeDate(2026, 3, 5)) << "the sale date, earlier than the issue date, is the rate day";
    window->hide();

    // An empty result means that no rate was found. The window then asks for one by hand and marks
    // the status as an error.
    InvoiceRateLookup() = [](const QString&, TDateTime) { return TInvoiceRate(); };
    auto missing = Open(Base.DraftOf(euro));
    EXPECT_EQ(missing->StatusText(), Utf8("Brak kursu EUR - wpisz kurs ręcznie."));
    EXPECT_TRUE(missing->StatusIsError());
    missing->hide();
}

// A window built for corrections has other columns than an ordinary one, and an edit window
// differs from a view. The pool may hand a window back only for the same sort of document.
TEST_F(InvoiceFormTest, PooledWindowsKeepTheirLayoutClass)
{
    TAppFormPool pool(nullptr, 2);
    const int issued = Base.IssuedInvoice({"10.00", "20.00"});
    TfrmInvoice* correction = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts,
                                                        Base.Definition.BeginCorrection(Base.Drafts, issued), nullptr, QStringLiteral("jan"));
    EXPECT_TRUE(correction->LinesView()->Column(2)->Visible()) << "the state column of a correction";
    correction->ReleaseTo(&pool, true);
    // The second argument says whether a correction is to be edited; the same window gives
    // opposite answers for the two values.
    EXPECT_FALSE(correction->CanReuse(&Base.Definition, false));
    EXPECT_TRUE(correction->CanReuse(&Base.Definition, true));
    EXPECT_FALSE(correction->CanReuseView(false, true)) << "an edit window never serves a view";
    EXPECT_FALSE(TfrmInvoice::ReuseFilter(&Base.Definition, false)(correction));

    TfrmInvoice* ordinary = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(DraftInvoice(Base.CompanyId)),
                                                      nullptr, QStringLiteral("jan"));
    EXPECT_NE(ordinary, correction);
    // The released correction window was free in the pool, and yet a new window was made for the
    // ordinary invoice.
    EXPECT_EQ(pool.ReuseCount(), 0);
    EXPECT_FALSE(ordinary->LinesView()->Column(2)->Visible());
    // Showing an invoice read-only in an edit window is a programming error, so it throws instead
    // of returning false.
    EXPECT_THROW(ordinary->ReuseView(Base.Invoices.Load(issued)), EInvalidOperation);
    ordinary->ReleaseTo(&pool, true);
}

// On an ordinary invoice the lines after a deleted one move up in number. On a correction the
// numbers stay, and the lines that show the state before the correction cannot be deleted.
TEST_F(InvoiceFormTest, DeletingLinesRenumbersOrdinaryInvoicesOnly)
{
    // Deleting index 1 removes the line of 2.00; the line of 3.00 takes its place and its number
    // 2.
    auto form = Open(Base.DraftOf(DraftInvoice(Base.CompanyId, {"1.00", "2.00", "3.00"})));
    EXPECT_TRUE(form->DeleteLine(1));
    ASSERT_EQ(form->Invoice().Lines.size(), 2);
    EXPECT_EQ(form->Invoice().Lines[1].LineNo, 2);
    EXPECT_EQ(form->Invoice().Lines[1].NetValue, Amount("3.00"));
    EXPECT_EQ(Base.Definition.Load(Base.Drafts, form->Info()).Lines.size(), 2) << "stored in the working copy at once";
    form->hide();

    const int issued = Base.IssuedInvoice({"1.00", "2.00", "3.00"});
    auto correction = Open(Base.Definition.BeginCorrection(Base.Drafts, issued));
    const TInvoiceLines lines = correction->Invoice().Lines;
    // The position of the lines in a correction is not assumed: the loop looks for the first
    // "before" line and for the "after" line numbered 2.
    int before = -1, after = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].Before && before < 0)
            before = i;
        if (!lines[i].Before && lines[i].LineNo == 2)
            after = i;
    }
    ASSERT_GE(before, 0);
    ASSERT_GE(after, 0);
    // A refused deletion must leave the lines untouched, which also keeps the index found for the
    // "after" line valid for the deletion below.
    EXPECT_FALSE(correction->DeleteLine(before));
    EXPECT_EQ(correction->StatusText(), Utf8("Pozycji „przed korektą” nie usuwa się."));
    EXPECT_EQ(correction->Invoice().Lines.size(), lines.size());
    // The buttons follow the selected row: a "before" line can be opened but not deleted.
    LocateGridRow(correction->LinesView(), before, 0);
    EXPECT_FALSE(correction->DeleteLineButton()->isEnabled());
    EXPECT_TRUE(correction->EditLineButton()->isEnabled());

    EXPECT_TRUE(correction->DeleteLine(after));
    QList<int> afterNumbers;
    for (const TInvoiceLine& line : correction->Invoice().Lines)
        if (!line.Before)
            afterNumbers.append(line.LineNo);
    // Number 2 stays vacant instead of being given to the third line.
    EXPECT_EQ(afterNumbers, (QList<int>{1, 3})) << "a correction keeps its numbers";
    correction->hide();
}

// An exempt seller who charges VAT gets a warning before issuing, with No as the default button.
// New lines start with the exemption.
TEST_F(InvoiceFormTest, LinesOfAnExemptSeller)
{
    InvoiceVatDefaultsLookup() = [](TDateTime) {
        TInvoiceVatDefaults d;
        d.SellerExempt = true;
        d.Exemption = TExemptionBasis::ebAct;
        d.ExemptionText = QStringLiteral("art. 113 ust. 1 ustawy o VAT");
        return d;
    };
    TInvoice inv = DraftInvoice(Base.CompanyId);
    // Together with the line from DraftInvoice the rates are 23, 8 and 23; the message names each
    // rate once.
    inv.Lines.append(NetLine("50.00", "8", 2));
    inv.Lines.append(NetLine("10.00", "23", 3));
    auto form = Open(Base.DraftOf(inv));
    // The answer is No, so the invoice must be neither issued nor saved.
    Answer = mrNo;
    form->IssueButton()->click();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_TRUE(Asked[0].Message.startsWith(Utf8("Firma jest zwolniona z VAT (art. 113), a pozycje faktury mają stawkę 23%, 8%. "))) << Asked[0].Message.toStdString();
    EXPECT_TRUE(Asked[0].Message.endsWith(Utf8("\n\nZapisać i wystawić fakturę? Wystawionej faktury nie można zmieniać - błędy poprawia się korektą.")));
    EXPECT_EQ(Asked[0].EffectiveDefaultButton(), TAppDialogButton::dbNo);
    EXPECT_EQ(form->Outcome(), TInvoiceFormOutcome::ifoNone);
    // The question comes before the save, unlike a refusal by validation, which leaves a saved
    // draft.
    EXPECT_EQ(form->SavedId(), 0) << "No issues nothing";

    // A new line starts at "zw" and brings the company's basis, which reaches the document.
    TInvoiceLine offered;
    // Takes the place of the line dialog: it records the line as offered, fills in a name and a
    // price, and accepts it by returning true.
    form->LineEditor() = [&](TInvoiceLine& ALine, TInvoiceCalculation) {
        offered = ALine;
        ALine.Name = QStringLiteral("Kurs");
        ALine.NetPrice = 100;
        return true;
    };
    EXPECT_TRUE(form->AddLine());
    EXPECT_EQ(offered.VatRate, QStringLiteral("zw"));
    // Three lines exist, so the new one is numbered 4; the selected row, counted from zero, is 3.
    EXPECT_EQ(offered.LineNo, 4);
    EXPECT_EQ(offered.UnitName, QStringLiteral("szt."));
    EXPECT_EQ(form->Invoice().Exemption, TExemptionBasis::ebAct);
    EXPECT_EQ(form->Invoice().ExemptionText, QStringLiteral("art. 113 ust. 1 ustawy o VAT"));
    EXPECT_EQ(form->SelectedLine(), 3);
    form->hide();
}

// The project list appears only when the project hooks are set, and the choice is written when the
// invoice is saved.
TEST_F(InvoiceFormTest, TheProjectListFollowsTheProjectLink)
{
    auto plain = Open(Base.DraftOf(DraftInvoice(Base.CompanyId)));
    // No hook has been set yet, so there is nowhere to store a project and the combo is hidden.
    EXPECT_FALSE(HasProjectRevenues());
    EXPECT_FALSE(plain->ProjectCombo()->isVisibleTo(plain.get()));
    plain->hide();

    QList<QList<int>> written;
    // The reader returns 0 for an invoice without a project. The writer notes company, invoice and
    // project, so the test can see both when it is called and with what.
    InvoiceProjectReader() = [](int) { return 0; };
    InvoiceProjectWriter() = [&](int ACompanyId, int AInvoiceId, int AProjectId, const QString&) {
        written.append({ACompanyId, AInvoiceId, AProjectId});
    };
    ProjectChoiceProvider() = [](int, const QList<int>&) {
        TProjectChoice open;
        open.Id = 7;
        open.Code = QStringLiteral("WWW");
        open.Name = QStringLiteral("Sklep");
        open.Active = true;
        // Copied from the first project, so the internal mark is the only reason, apart from the
        // id, to treat it differently.
        TProjectChoice internal = open;
        internal.Id = 8;
        internal.Internal = true;
        return TProjectChoices{open, internal};
    };
    auto form = Open(Base.DraftOf(DraftInvoice(Base.CompanyId)));
    ASSERT_TRUE(form->ProjectCombo()->isVisibleTo(form.get()));
    // Two entries: the first is not a project, and the second is the project open to sales
    // invoices.
    EXPECT_EQ(form->ProjectCombo()->count(), 2) << "no internal project on a sales invoice";
    EXPECT_EQ(form->ProjectCombo()->itemText(1), QStringLiteral("WWW - Sklep"));
    form->ProjectCombo()->setCurrentIndex(1);
    EXPECT_TRUE(written.isEmpty()) << "stored with the invoice";
    EXPECT_TRUE(form->Save());
    // Written once, with the id that the invoice received in this very save; before it there was
    // no id to link to.
    EXPECT_EQ(written, (QList<QList<int>>{{Base.CompanyId, form->SavedId(), 7}}));
}

// Typing in the buyer field searches anywhere in the name, but Enter prefers the name that starts
// with the text.
TEST_F(InvoiceFormTest, TheBuyerIsFoundByTypingTheStartOfItsName)
{
    TContractorRepository contractors(&Base.Db.Connection(), Base.CompanyId);
    int handel = 0;
    // Both names contain the typed letters, one in the middle and one at the start. The one that
    // starts with them comes last, so its id is what remains in the variable after the loop.
    for (const auto& [name, nip] : {std::pair{"Biuro Hanna Nowak", "1234563218"}, std::pair{"Handel Mazur", "7251801126"}}) {
        TContractor c;
        InitContractor(c);
        c.ShortName = Utf8(name);
        c.Name = Utf8(name) + QStringLiteral(" sp. z o.o.");
        c.TaxId = QString::fromLatin1(nip);
        c.Address.Line1 = QStringLiteral("ul. Polna 3");
        c.Address.Line2 = QStringLiteral("00-950 Warszawa");
        contractors.Save(c, QString());
        handel = c.Id;
    }
    TAppFormPool pool(nullptr, 1);
    TInvoice inv = DraftInvoice(Base.CompanyId);
    // DraftInvoice brings a buyer of its own; without removing it the field would not start empty.
    inv.Parties.removeAt(PartyEntryIndex(inv.Parties, TInvoicePartyKind::ipkBuyer));
    TfrmInvoice* form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(inv), &contractors, QStringLiteral("jan"));
    form->show();
    // Key presses reach the field properly only in an active window, so the test activates it and
    // waits.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->BuyerCombo()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->BuyerCombo(), QStringLiteral("Han"));
    EXPECT_EQ(form->BuyerCombo()->currentText(), QStringLiteral("Han")) << "two buyers hold the text: nothing is completed";
    QTest::keyClick(form->BuyerCombo(), Qt::Key_Return);
    EXPECT_EQ(form->Invoice().ContractorId, handel);
    EXPECT_TRUE(form->BuyerCombo()->currentText().startsWith(QStringLiteral("Handel Mazur"))) << form->BuyerCombo()->currentText().toStdString();
    form->hide();
    form->ReleaseTo(&pool, true);
}

// Follows the choice of a buyer and of the seller's account through one pooled window, then checks
// when the buyer list is read again and how a very long buyer is shown.
TEST_F(InvoiceFormTest, BuyersAndTheSellersAccounts)
{
    TContractorRepository contractors(&Base.Db.Connection(), Base.CompanyId);
    // Returns the id that Save gave the contractor, so that the test can find its row in the
    // combo.
    const auto saveContractor = [&](const char* AName, const char* ANip) {
        TContractor c;
        InitContractor(c);
        c.ShortName = Utf8(AName);
        c.Name = Utf8(AName) + QStringLiteral(" sp. z o.o.");
        c.TaxId = QString::fromLatin1(ANip);
        c.Address.Line1 = QStringLiteral("ul. Polna 3");
        c.Address.Line2 = QStringLiteral("00-950 Warszawa");
        contractors.Save(c, QString());
        return c.Id;
    };
    saveContractor("Alfa", "1234563218");
    const int beta = saveContractor("Beta", "7251801126");
    TTransferRepository transfers(&Base.Db.Connection());
    // One account in zlotys and one in euro, so the currency alone decides which of them suits the
    // invoice.
    for (const auto& [name, number, currency] : {std::tuple{"Główny", "61109010140000071219812874", "PLN"},
                                                 std::tuple{"Walutowy", "60102010260000042270201111", "EUR"}}) {
        TCompanyBankAccount a;
        a.CompanyId = Base.CompanyId;
        a.Name = Utf8(name);
        a.AccountNumber = QString::fromLatin1(number);
        a.CurrencyCode = QString::fromLatin1(currency);
        a.Active = true;
        transfers.SaveAccount(a);
    }

    // A pool of one window hands the same window back each time, which the comparison of read
    // counts below relies on.
    TAppFormPool pool(nullptr, 1);
    TInvoice inv = DraftInvoice(Base.CompanyId);
    inv.Parties.removeAt(PartyEntryIndex(inv.Parties, TInvoicePartyKind::ipkBuyer));
    TfrmInvoice* form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(inv), &contractors, QStringLiteral("jan"));
    form->show();
    EXPECT_EQ(form->BuyerCombo()->count(), 2);
    EXPECT_EQ(form->BuyerInfoLabel()->text(), Utf8("Wybierz nabywcę z kartoteki kontrahentów."));
    // The row is looked up by id, so the test does not depend on how the list is sorted.
    form->BuyerCombo()->setCurrentIndex(IndexOfContractor(form->ContractorList(), beta));
    EXPECT_EQ(form->Invoice().ContractorId, beta);
    EXPECT_EQ(form->BuyerInfoLabel()->text(), QStringLiteral("Beta sp. z o.o.\nNIP / identyfikator: 7251801126\nul. Polna 3, 00-950 Warszawa"));
    EXPECT_EQ(Base.Definition.Load(Base.Drafts, form->Info()).ContractorId, beta) << "stored at once";

    // A transfer in euro takes the company's euro account; "Rachunki firmy" opens the accounts of the company.
    ASSERT_EQ(form->BankAccountCombo()->count(), 3);
    // The currency is set before the form of payment. Choosing the transfer, index 6, then has to
    // find the account in the currency already set.
    form->CurrencyCombo()->setCurrentIndex(form->CurrencyCombo()->findText(QStringLiteral("EUR")));
    form->PaymentFormCombo()->setCurrentIndex(6);
    EXPECT_TRUE(form->BankAccountCombo()->currentText().endsWith(QStringLiteral("(EUR)"))) << form->BankAccountCombo()->currentText().toStdString();
    ASSERT_FALSE(form->Invoice().BankAccounts.isEmpty());
    EXPECT_EQ(form->Invoice().BankAccounts.first().Number, QStringLiteral("60102010260000042270201111"));
    int openedFor = 0;
    // Gives -1 when the window would open without the right to edit, so one comparison checks both
    // the company and the right.
    InvoiceCompanyAccountsWindow() = [&](TTransferRepository*, int ACompanyId, const QString&, bool ACanEdit) {
        openedFor = ACanEdit ? ACompanyId : -1;
    };
    form->AccountsButton()->click();
    // TearDown does not reset this hook, so the real window is put back here.
    InvoiceCompanyAccountsWindow() = &TfrmCompanyAccounts::Execute;
    EXPECT_EQ(openedFor, Base.CompanyId);
    form->hide();
    form->ReleaseTo(&pool, true);

    // The buyer list is read again only when the register changed.
    const int loads = form->ContractorLoads();
    // Nothing was saved in the register since the last read, so the count must not change.
    form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(inv), &contractors, QStringLiteral("jan"));
    EXPECT_EQ(form->ContractorLoads(), loads);
    form->ReleaseTo(&pool, true);
    saveContractor("Gamma", "5260250274");
    form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(inv), &contractors, QStringLiteral("jan"));
    // One more contractor was saved in between, which costs exactly one more read and makes three
    // buyers.
    EXPECT_EQ(form->ContractorLoads(), loads + 1);
    EXPECT_EQ(form->BuyerCombo()->count(), 3);
    // The draft has no buyer, and the one chosen earlier in this window must not be carried over.
    EXPECT_EQ(form->BuyerCombo()->currentIndex(), -1);

    // A buyer with a very long name and address: the lines are cut with "…", the window does not widen.
    form->show();
    // Measured before the long name exists in the list, as the limit for the width checked below.
    const int width = form->width();
    const int longName = saveContractor("Przedsiębiorstwo Handlowo-Usługowe i Produkcyjne Wielobranżowe Eksport-Import Kowalski",
                                        "6462933516");
    // The window has to go back to the pool and be taken again, because the list is read while a
    // document is being opened.
    form->ReleaseTo(&pool, true);
    form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(inv), &contractors, QStringLiteral("jan"));
    form->show();
    form->BuyerCombo()->setCurrentIndex(IndexOfContractor(form->ContractorList(), longName));
    // Gives the layout time to react; checked at once, the width could still be the old one.
    QTest::qWait(50);
    auto* info = qobject_cast<TElidedLabel*>(form->BuyerInfoLabel());
    ASSERT_TRUE(info);
    // Cutting concerns only what is painted: text() keeps the whole content, so the line breaks
    // can be counted and the tooltip compared.
    EXPECT_EQ(info->text().count(u'\n'), 2) << "name, NIP and address on their own lines";
    EXPECT_TRUE(info->IsElided());
    EXPECT_LE(form->width(), width);
    EXPECT_EQ(info->toolTip(), info->text()) << "the whole text stays readable";
    form->hide();
    form->ReleaseTo(&pool, true);
}

// A view is built directly from an invoice, without a working copy or a pool. Buttons that make no
// sense in it do not exist, so their accessors return null and callers must check for that.
TEST_F(InvoiceFormTest, AViewShowsTheInvoiceReadOnly)
{
    TInvoice issued = Base.Invoices.Load(Base.IssuedInvoice({"100.00"}));
    // Set on the loaded copy only, since the view shows the invoice it is given and not the row in
    // the database.
    issued.Ksef.Exists = true;
    issued.Ksef.State = TKsefInvoiceState::kisRejected;
    TfrmInvoice view(nullptr, issued, false);
    view.show();
    EXPECT_TRUE(view.TitleText().startsWith(QStringLiteral("Faktura FV/")));
    EXPECT_EQ(view.SubtitleText(), QStringLiteral("Podgląd - Wystawiona"));
    EXPECT_FALSE(view.IssueDateEdit()->isEnabled());
    EXPECT_EQ(view.SaveButton(), nullptr);
    EXPECT_EQ(view.AccountsButton(), nullptr);
    EXPECT_EQ(view.BuyerCombo()->currentText(), QStringLiteral("Nabywca S.A. (NIP 7251801126)"));
    // A rejected invoice has no KSeF number; the field explains why, and there is nothing to copy.
    EXPECT_EQ(view.KsefNumberEdit()->text(), Utf8("Odrzucona przez KSeF - bez numeru KSeF"));
    EXPECT_FALSE(view.CopyKsefButton()->isEnabled());
    bool readOnlyLine = false;
    // Accepts the line on purpose. The view must open the editor and still drop the result, so
    // EditLine returns false although the editor returned true.
    view.LineEditor() = [&](TInvoiceLine&, TInvoiceCalculation) {
        readOnlyLine = true;
        return true;
    };
    LocateGridRow(view.LinesView(), 0, 0);
    EXPECT_TRUE(view.EditLineButton()->isEnabled()) << "a line can be looked at";
    EXPECT_FALSE(view.DeleteLineButton()->isEnabled());
    EXPECT_FALSE(view.EditLine(0)) << "nothing changes in a view";
    EXPECT_TRUE(readOnlyLine);
    EXPECT_FALSE(view.AddLine());
    view.hide();
}

// First the same working copy is restored twice, on its own day and five days later. Then a
// product on a line switches the numbering series and its removal switches it back.
TEST_F(InvoiceFormTest, RestoredDraftsAndSeriesFromTheProducts)
{
    const TDocumentDraftInfo info = Base.DraftOf(DraftInvoice(Base.CompanyId));
    int saved = 0;
    QString status;
    bool error = false;
    // Keeps the working copy if closing the window asks about it; the second run needs it again.
    Answer = mrOk;
    // Execute always passes false for a restored edit, so the modal run is written out here with
    // true.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmInvoice*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        status = form->StatusText();
        error = form->StatusIsError();
        form->reject();
    });
    TDocumentDraftInfo restored = info;
    TfrmInvoice::ExecuteDraft(&Base.Definition, &Base.Drafts, restored, nullptr, QStringLiteral("jan"), true, saved, nullptr);
    EXPECT_EQ(status, Utf8("Przywrócono niezakończoną edycję faktury."));
    EXPECT_FALSE(error);

    // The draft keeps its issue date of the 5th while today becomes the 10th. The window does not
    // change the date; it asks the user to check it and marks the status as an error.
    Base.Definition.SetClock([] { return EncodeDateTime(2026, 3, 10, 8, 0, 0, 0); });
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmInvoice*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        status = form->StatusText();
        error = form->StatusIsError();
        form->reject();
    });
    TfrmInvoice::ExecuteDraft(&Base.Definition, &Base.Drafts, restored, nullptr, QStringLiteral("jan"), true, saved, nullptr);
    EXPECT_EQ(status, Utf8("Przywrócono niezakończoną edycję. Data wystawienia 05.03.2026 jest inna niż dzisiejsza (10.03.2026) - sprawdź daty "
                           "faktury."));
    EXPECT_TRUE(error);

    // A product assigned to a series chooses it; without such a product the default series comes back.
    TInvoiceSeries export_ = NewInvoiceSeries(Base.CompanyId, TInvoiceKind::ikVat, QStringLiteral("EX"), QStringLiteral("Eksport"),
                                              QStringLiteral("EX/{NR}/{RRRR}"), TNumberingPeriod::npYearly);
    // Saved before the window is opened, so that the window has two series to offer and shows
    // their group.
    Base.Invoices.SaveSeries(export_);
    // Ties product 77 to this series; the line added below carries the same product id.
    Base.Invoices.AssignProduct(export_.Id, 77);
    auto form = Open(Base.DraftOf(DraftInvoice(Base.CompanyId)));
    ASSERT_TRUE(form->SeriesGroup()->isVisibleTo(form.get()));
    TInvoiceSeries defaultSeries;
    ASSERT_TRUE(Base.Invoices.FindDefaultSeries(TInvoiceKind::ikVat, defaultSeries));
    EXPECT_EQ(form->SeriesCombo()->currentIndex(), 0) << "the default series comes first";
    form->LineEditor() = [](TInvoiceLine& ALine, TInvoiceCalculation) {
        ALine.Name = QStringLiteral("Maszyna");
        ALine.NetPrice = 1000;
        ALine.ProductId = 77;
        return true;
    };
    // The new line has index 1, after the one from DraftInvoice. Deleting that index later removes
    // the only product tied to a series.
    ASSERT_TRUE(form->AddLine());
    EXPECT_EQ(form->Invoice().SeriesId, export_.Id);
    EXPECT_EQ(form->StatusText(), Utf8("Seria numeracji: EX - przypisana do towaru / usługi z pozycji faktury."));
    ASSERT_TRUE(form->DeleteLine(1));
    // The series chosen through the product is not the user's own choice, so it goes with the
    // product.
    EXPECT_EQ(form->Invoice().SeriesId, defaultSeries.Id);
    EXPECT_TRUE(form->StatusText().endsWith(Utf8(" - domyślna."))) << form->StatusText().toStdString();
    form->hide();
}

// A pro forma uses the same window with another definition. It can be saved but not issued, and
// its window is not reused for invoices.
TEST_F(InvoiceFormTest, AProFormaIsSavedNeverIssued)
{
    // Pro formas have their own definition and set of working copies; only the connection and the
    // owner are shared with the invoices.
    TProformaDraftDefinition definition(&Base.Proformas);
    definition.SetClock([] { return EncodeDateTime(2026, 3, 5, 9, 30, 0, 0); });
    TDocumentDrafts drafts(&Base.Db.Connection(), &definition, Base.Owner);
    std::unique_ptr<TfrmInvoice> form(
        TfrmInvoice::AcquireDraft(nullptr, &definition, &drafts, definition.BeginNewProforma(drafts), nullptr, QStringLiteral("jan")));
    form->show();
    EXPECT_TRUE(form->IsProforma());
    EXPECT_EQ(form->TitleText(), QStringLiteral("Faktura pro forma nowa"));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("Edycja pro formy"));
    EXPECT_EQ(form->IssueButton(), nullptr);
    EXPECT_EQ(form->StatusText(), Utf8("Zmiany zapisują się na bieżąco w wersji roboczej - „Zapisz” przenosi je do pro formy."));
    // There is no button for it, but Issue can still be called from code, so it has to refuse by
    // itself and say where the invoice is issued.
    EXPECT_FALSE(form->Issue());
    EXPECT_EQ(form->StatusText(), Utf8("Pro formy się nie wystawia - zapisz ją, a fakturę wystaw na liście pro form."));
    EXPECT_FALSE(TfrmInvoice::ReuseFilter(&Base.Definition, false)(form.get())) << "a pro forma window never edits an invoice";
    form->hide();
}

// The sample is handed the base together with the window: the window keeps pointers to the
// definition and the working copies inside it, so they must live as long as the window does.
ARDENO_APP_WINDOW(InvoiceForm, [] {
    auto base = std::make_shared<TInvoiceFormBase>();
    TInvoice inv = DraftInvoice(base->CompanyId, {"100.00", "250.00"});
    inv.CurrencyCode = QStringLiteral("EUR");
    // Given with the invoice, because no rate lookup is set here; the totals can then show the
    // converted amounts.
    inv.ExchangeRate = 4.2735;
    auto form = std::unique_ptr<TfrmInvoice>(
        TfrmInvoice::AcquireDraft(nullptr, &base->Definition, &base->Drafts, base->DraftOf(inv), nullptr, QStringLiteral("jan")));
    return AppWindowSample(std::move(form), base);
});
// The same for a read-only window, which is built from an issued invoice and needs no working
// copy.
ARDENO_APP_WINDOW(InvoiceViewForm, [] {
    auto base = std::make_shared<TInvoiceFormBase>();
    const TInvoice issued = base->Invoices.Load(base->IssuedInvoice({"100.00"}));
    return AppWindowSample(std::make_unique<TfrmInvoice>(nullptr, issued, false), base);
});

// Installs the window's functions in the process-wide registration point and opens a view of a pro
// forma through it, as a caller that does not know the window class would.
TEST(InvoiceWindowServicesTest, TheInvoiceWindowFillsTheRegistrationPoint)
{
    // Kept so that the last line can put back what was registered before; other tests share the
    // same registration point.
    const TInvoiceWindowServices before = InvoiceWindowServices();
    InstallInvoiceWindow();
    EXPECT_TRUE(static_cast<bool>(InvoiceWindowServices().ExecuteDraft));
    EXPECT_TRUE(static_cast<bool>(InvoiceWindowServices().ExecuteProformaView));

    TInvoiceFormBase base;
    const TInvoice proforma = DraftInvoice(base.CompanyId);
    QString title, subtitle;
    bool readOnly = false;
    // Queued before the call, because ExecuteProformaView returns only once the window has been
    // closed from inside this action.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TfrmInvoice*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        title = form->TitleText();
        subtitle = form->SubtitleText();
        // One flag for three signs of a read-only window: its own answer, a disabled date field
        // and no save button.
        readOnly = form->ReadOnly() && !form->IssueDateEdit()->isEnabled() && !form->SaveButton();
        form->CloseButton()->click();
    });
    InvoiceWindowServices().ExecuteProformaView(proforma);
    EXPECT_EQ(title, QStringLiteral("Faktura pro forma nowa"));
    EXPECT_EQ(subtitle, Utf8("Podgląd pro formy"));
    EXPECT_TRUE(readOnly);
    InvoiceWindowServices() = before;
}

// The account marked as default for the currency of the invoice must be chosen, both by the
// storage when it issues and by the window when a transfer is selected.
TEST_F(InvoiceFormTest, ATransferTakesTheCompanysDefaultAccountOfItsCurrency)
{
    TTransferRepository transfers(&Base.Db.Connection());
    // The order makes wrong choices visible: the first account in zlotys is not the default, and
    // the first default is in euro. Only the last one meets both conditions.
    for (const auto& [name, number, currency, isDefault] :
         {std::tuple{"Pomocniczy", "61109010140000071219812874", "PLN", false}, std::tuple{"Walutowy", "60102010260000042270201111", "EUR", true},
          std::tuple{"Firmowy", "27114020040000300201355387", "PLN", true}}) {
        TCompanyBankAccount a;
        a.CompanyId = Base.CompanyId;
        a.Name = Utf8(name);
        a.AccountNumber = QString::fromLatin1(number);
        a.CurrencyCode = QString::fromLatin1(currency);
        a.IsDefault = isDefault;
        a.Active = true;
        transfers.SaveAccount(a);
    }
    TInvoiceBankAccount stored;
    ASSERT_TRUE(Base.Invoices.DefaultBankAccount(QStringLiteral("PLN"), stored));
    EXPECT_EQ(stored.Number, QStringLiteral("27114020040000300201355387")) << "issuing adds the default account, not the first";

    TAppFormPool pool(nullptr, 1);
    TInvoice inv = DraftInvoice(Base.CompanyId);
    // Starts without an account, so the one found below was put there by choosing the transfer.
    inv.BankAccounts.clear();
    TfrmInvoice* form = TfrmInvoice::AcquireDraft(&pool, &Base.Definition, &Base.Drafts, Base.DraftOf(inv), nullptr, QStringLiteral("jan"));
    form->show();
    form->PaymentFormCombo()->setCurrentIndex(6);
    EXPECT_TRUE(form->BankAccountCombo()->currentText().startsWith(QStringLiteral("Firmowy"))) << form->BankAccountCombo()->currentText().toStdString();
    ASSERT_FALSE(form->Invoice().BankAccounts.isEmpty());
    EXPECT_EQ(form->Invoice().BankAccounts.first().Number, QStringLiteral("27114020040000300201355387"));
    form->hide();
    form->ReleaseTo(&pool, true);
}
