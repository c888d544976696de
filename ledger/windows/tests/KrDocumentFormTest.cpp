/*
 * Exercises the window that edits one ledger document as a draft, the dialog for a single entry,
 * and the rounding of a currency amount into zlotys. The usual path is to store a draft through
 * Definition and Drafts, open the form on it, drive it by clicks, keys or direct calls, and then
 * compare the form with what the draft or the journal holds. EntryEditor and CloseQuestion stand
 * in for modal windows, so they must be set before the action that calls them.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrDocumentForm.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// The result of the save is ignored, so a missing directory costs the picture but does not fail
// the test.
void KrDocGrab(QWidget& AWindow, const QString& AName)
{
    const QString dir = qEnvironmentVariable("ARDENO_TEST_ARTIFACTS");
    if (!dir.isEmpty())
        AWindow.grab().save(dir + QLatin1Char('/') + AName + QStringLiteral(".png"));
}

} // namespace

class KrDocumentFormTest : public KrWindowsFixture {
protected:
    // A new draft holding the entries.
    TDocumentDraftInfo DraftWith(const TKrEntries& AEntries)
    {
        // BeginNew already stores a draft, so the entries go in by loading that draft, replacing
        // its list and storing it under the same info.
        const TDocumentDraftInfo info = Definition.BeginNew(Drafts, 0, 0, 0, kskManual);
        TKrDocument d = Definition.Load(Drafts, info);
        d.Entries = AEntries;
        Definition.Store(Drafts, info, d);
        // The info from BeginNew dates from before the store, so it is read again by id and the
        // form opens on the draft's present state.
        return Drafts.Get(info.Id);
    }
};

TEST_F(KrDocumentFormTest, NewEntriesBalanceTheDocumentAndTakeTheHeaderCurrency)
{
    // Debit 100 against credit 250 leaves 150 missing on the debit side.
    TfrmKrDocument form(nullptr, &Definition, &Drafts, DraftWith({Entry(ksDebit, Bank.Id, "100"), Entry(ksCredit, Clients.Id, "250")}),
                        Company, Access, false);
    form.show();
    QList<TKrEntry> offered;
    // Returning false cancels the entry, so nothing is added and the second button works from the
    // same totals as the first.
    form.EntryEditor() = [&](TKrEntry& AEntry) {
        offered << AEntry;
        return false;
    };
    form.AddDebitButton()->click();
    form.AddCreditButton()->click();
    ASSERT_EQ(offered.size(), 2);
    // The debit button proposes 250 - 100 = 150. The credit side is already the larger one, so its
    // button proposes zero.
    EXPECT_EQ(offered[0].Amount, Money("150"));
    EXPECT_EQ(offered[0].Side, ksDebit);
    EXPECT_EQ(offered[1].Amount, Currency());
    EXPECT_TRUE(form.TotalsText().endsWith(QStringLiteral(" - dokument nie bilansuje się")));

    // The header's currency typed in lower case; the rate typed with a comma.
    form.CurrencyEdit()->setFocus();
    QTest::keyClicks(form.CurrencyEdit(), QStringLiteral("eur"));
    form.RateEdit()->setFocus();
    QTest::keyClicks(form.RateEdit(), QStringLiteral("4,3215"));
    // Moving on ends the editing of the rate field; the draft is read only after that.
    form.DescriptionEdit()->setFocus();
    EXPECT_EQ(Definition.Load(Drafts, form.Info()).CurrencyCode, QStringLiteral("EUR"));
    // The entry is recorded before it is changed, so offered[2] shows what the form proposed and
    // not what the editor filled in.
    form.EntryEditor() = [&](TKrEntry& AEntry) {
        offered << AEntry;
        AEntry.AccountId = Euro.Id;
        // 34.71 × 4.3215 = 149.999265, which rounds to the 150.00 missing on the debit side.
        AEntry.CurrencyAmount = Money("34.71");
        return true;
    };
    form.AddDebitButton()->click();
    ASSERT_EQ(offered.size(), 3);
    EXPECT_EQ(offered[2].CurrencyCode, QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(offered[2].Rate, 4.3215);
    // The accepted entry is appended after the two existing ones at indexes 0 and 1, and the grid
    // moves to it.
    EXPECT_EQ(form.View()->FocusedRecordIndex(), 2);
    // The draft is read back because the grid alone would not show that accepting an entry also
    // stores it.
    EXPECT_EQ(Definition.Load(Drafts, form.Info()).Entries.size(), 3);
    KrDocGrab(form, QStringLiteral("KrDocument"));
}

TEST_F(KrDocumentFormTest, KeysOfTheEntriesGrid)
{
    TfrmKrDocument form(nullptr, &Definition, &Drafts, DraftWith({Entry(ksDebit, Bank.Id, "100")}), Company, Access, false);
    form.show();
    int edited = 0;
    TKrSide side = ksDebit;
    form.EntryEditor() = [&](TKrEntry& AEntry) {
        ++edited;
        side = AEntry.Side;
        return false;
    };
    // Enter and Delete act on the focused record, and the keys are sent to the inner table, so
    // both are prepared first.
    form.View()->FocusRecord(0);
    form.View()->Table()->setFocus();
    QTest::keyClick(form.View()->Table(), Qt::Key_Return);
    EXPECT_EQ(edited, 1);
    EXPECT_TRUE(form.isVisible()); // Enter opened the entry instead of saving
    // Shift+Insert asks for a new credit entry. The Enter before it left side at debit, so the
    // credit seen below can only come from this call.
    QTest::keyClick(form.View()->Table(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edited, 2);
    EXPECT_EQ(side, ksCredit);
    // The cancelled Insert added nothing, so Delete removes the one entry there is and leaves the
    // grid empty.
    QTest::keyClick(form.View()->Table(), Qt::Key_Delete);
    EXPECT_EQ(GridRowCount(form.View()), 0);
    // With no entry left the selection is -1, and the buttons that need a selected entry must be
    // off.
    EXPECT_EQ(form.SelectedEntry(), -1);
    EXPECT_FALSE(form.EditButton()->isEnabled());
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
    // Deleting is stored in the draft at once, without waiting for a save.
    EXPECT_TRUE(Definition.Load(Drafts, form.Info()).Entries.isEmpty());
}

TEST_F(KrDocumentFormTest, ApprovalRightDecidesTheButton)
{
    TKrJournalAccess noApprove = KrWindowsAccess(false);
    TfrmKrDocument without(nullptr, &Definition, &Drafts, DraftWith({}), Company, noApprove, false);
    // Without the right the button does not exist at all, so code using this accessor must allow
    // for null.
    EXPECT_EQ(without.SaveApproveButton(), nullptr);
    TfrmKrDocument with(nullptr, &Definition, &Drafts, DraftWith({}), Company, Access, false);
    ASSERT_NE(with.SaveApproveButton(), nullptr);
    EXPECT_EQ(with.SaveApproveButton()->text(), QStringLiteral("Zapisz i zatwierdź"));
}

TEST_F(KrDocumentFormTest, RefusedApprovalGoesOnInANewDraft)
{
    // The rights stored now lack approval, though the window was opened with them.
    Journal.SetAccessFunction([] { return KrWindowsAccess(false); });
    // The two sides are equal, so a missing balance cannot be what refuses the approval.
    const TDocumentDraftInfo draft = DraftWith({Entry(ksDebit, Bank.Id, "100"), Entry(ksCredit, Clients.Id, "100")});
    TfrmKrDocument form(nullptr, &Definition, &Drafts, draft, Company, Access, false);
    form.show();
    // Saving and approving are two steps: the first succeeds and the second is refused, so the
    // result is false although a document now exists.
    EXPECT_FALSE(form.SaveAndApprove());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().startsWith(QStringLiteral("Zapisano dokument w buforze, ale nie można go zatwierdzić: ")))
        << form.StatusText().toStdString();
    ASSERT_NE(form.SavedId(), 0);
    // The outcome stays at none while the window is open, even though SavedId is already set.
    EXPECT_EQ(form.Outcome(), kfoNone);
    EXPECT_TRUE(form.isVisible());
    // The save used up the first draft. Editing continues in a new one tied to the saved document,
    // so a further save changes that document instead of adding another.
    EXPECT_NE(form.Info().Id, draft.Id);
    EXPECT_EQ(form.Info().DocumentId, form.SavedId());
    EXPECT_EQ(Journal.GetDocument(form.SavedId()).State, kdsBuffer);
    EXPECT_EQ(GridRowCount(form.View()), 2);
    int asked = 0;
    // The comma operator counts the call and then gives the answer. Cancel would keep the window
    // open, so a question asked by mistake would show in the outcome as well.
    form.CloseQuestion() = [&] { return ++asked, mrCancel; };
    form.reject();
    // Nothing was changed since the new draft began, so it is dropped without a question.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(form.Outcome(), kfoDiscarded);
    EXPECT_NE(form.SavedId(), 0);
    // Neither the first draft nor its successor may remain, while the saved document stays.
    EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 0);
}

TEST_F(KrDocumentFormTest, ClosingAsksOnlyWhenSomethingWasChangedOrLost)
{
    {
        // An untouched new draft holds nothing worth keeping, so closing removes its row silently.
        TfrmKrDocument form(nullptr, &Definition, &Drafts, Definition.BeginNew(Drafts, 0, 0, 0, kskManual), Company, Access, false);
        int asked = 0;
        form.CloseQuestion() = [&] { return ++asked, mrCancel; };
        form.show();
        form.reject();
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(form.Outcome(), kfoDiscarded);
        EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 0);
    }
    {
        // A changed posting date was stored as it was typed: closing asks, and "finish later" keeps the draft.
        TfrmKrDocument form(nullptr, &Definition, &Drafts, Definition.BeginNew(Drafts, 0, 0, 0, kskManual), Company, Access, false);
        int asked = 0;
        // The answer mrOk is the one that means finishing later.
        form.CloseQuestion() = [&] { return ++asked, mrOk; };
        form.show();
        form.PostingDateEdit()->SetDate(QDate(2025, 3, 20));
        form.reject();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(form.Outcome(), kfoKeptDraft);
        EXPECT_EQ(Count(QStringLiteral("dokument_roboczy")), 1);
        // The kept row is removed so that the next block starts with no drafts in the table.
        Drafts.Discard(form.Info().Id);
    }
    {
        // The first store fails (an administrator took the draft over): the entry lives only in the window.
        const TDocumentDraftInfo info = Definition.BeginNew(Drafts, 0, 0, 0, kskManual);
        // The form opens before the takeover, so it still believes that the draft is its own when
        // it first tries to store.
        TfrmKrDocument form(nullptr, &Definition, &Drafts, info, Company, Access, false);
        form.show();
        TDocumentDraftOwner admin = KrWindowsAccess().DraftOwner(CompanyId);
        admin.UserId = 1;
        admin.UserName = QStringLiteral("admin");
        admin.IsAdministrator = true;
        // The second owner works through its own TDocumentDrafts on the same connection, as
        // another workstation would.
        TDocumentDrafts other(&Db.Connection(), &Definition, admin);
        other.TakeOver(info.Id);
        form.EntryEditor() = [&](TKrEntry& AEntry) {
            AEntry.AccountId = Bank.Id;
            AEntry.Amount = Money("10");
            return true;
        };
        // The result tells whether the entry was stored, not whether the editor accepted it: it is
        // false here, yet the grid shows the row.
        EXPECT_FALSE(form.AddEntry(ksDebit));
        EXPECT_TRUE(form.StatusIsError());
        EXPECT_EQ(GridRowCount(form.View()), 1);
        int asked = 0;
        form.CloseQuestion() = [&] { return ++asked, mrCancel; };
        form.reject();
        // The only copy of the entry is in the window, so closing must ask, and Cancel must leave
        // the window open with no outcome.
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.Outcome(), kfoNone);
    }
}

TEST_F(KrDocumentFormTest, SaveWritesTheBufferAndViewModeIsReadOnly)
{
    TfrmKrDocument form(nullptr, &Definition, &Drafts, DraftWith({Entry(ksDebit, Bank.Id, "70"), Entry(ksCredit, Clients.Id, "70")}),
                        Company, Access, false);
    form.show();
    form.SaveButton()->click();
    EXPECT_EQ(form.Outcome(), kfoSaved);
    EXPECT_FALSE(form.isVisible());
    // Saving only hides the window; the form object lives until the end of the test, so SavedId
    // can still be read.
    const TKrDocument saved = Journal.GetDocument(form.SavedId());
    EXPECT_EQ(saved.Entries.size(), 2);

    Journal.Approve(saved.Id, QStringLiteral("Ewa"));
    // The document is read again because the copy in saved was taken before the approval and lacks
    // the journal position used below.
    const TKrDocument approved = Journal.GetDocument(saved.Id);
    // This constructor takes the journal and a finished document, with no draft behind it, and
    // gives a window without a save button.
    TfrmKrDocument view(nullptr, &Journal, Company, approved, Access);
    EXPECT_FALSE(view.CanEdit());
    EXPECT_FALSE(view.PostingDateEdit()->isEnabled());
    EXPECT_FALSE(view.AddDebitButton()->isEnabled());
    EXPECT_EQ(view.SaveButton(), nullptr);
    EXPECT_EQ(view.StatusText(),
              QStringLiteral("Dokument zatwierdzony (pozycja dziennika %1) - zapis trwały; błąd popraw stornem.").arg(approved.JournalLp));
    EXPECT_TRUE(view.InfoLabel()->text().startsWith(QStringLiteral("Numer ") + approved.Number));
}

TEST_F(KrDocumentFormTest, MissingArguments)
{
    // Each constructor gets null as its second argument, the definition in one and the journal in
    // the other, and must refuse it while constructing.
    EXPECT_THROW(TfrmKrDocument(nullptr, nullptr, &Drafts, TDocumentDraftInfo{}, Company, Access, false), EArgumentNilException);
    EXPECT_THROW(TfrmKrDocument(nullptr, nullptr, Company, TKrDocument{}, Access), EArgumentNilException);
}

// ---------------------------------------------------------------------------------------------------

TEST(KrEntryAmountTest, CurrencyTimesRate)
{
    EXPECT_EQ(KrEntryPlnAmount(Currency::FromString(QStringLiteral("100")), 4.3215), Currency::FromString(QStringLiteral("432.15")));
    // 10.01 × 4.12345678 = 41.2758..., rounded once to 41.28.
    EXPECT_EQ(KrEntryPlnAmount(Currency::FromString(QStringLiteral("10.01")), 4.12345678), Currency::FromString(QStringLiteral("41.28")));
    // -0.5 × 0.01 = -0.005 is exactly half a grosz, and halves round away from zero, so the result
    // is -0.01.
    EXPECT_EQ(KrEntryPlnAmount(Currency::FromString(QStringLiteral("-0.5")), 0.01), Currency::FromString(QStringLiteral("-0.01")));
    // 0.99 × 0.005 = 0.00495 is below half a grosz: one rounding gives 0.00, two (0.0050, then 0.01) did not.
    EXPECT_EQ(KrEntryPlnAmount(Currency::FromString(QStringLiteral("0.99")), 0.005), Currency());
    EXPECT_EQ(KrEntryPlnAmount(Currency::FromString(QStringLiteral("-0.99")), 0.005), Currency());
    // 1 × 0.005 is exactly half a grosz and goes up to 0.01, although 0.005 has no exact binary
    // form.
    EXPECT_EQ(KrEntryPlnAmount(Currency::FromString(QStringLiteral("1")), 0.005), Currency::FromString(QStringLiteral("0.01")));
}

class KrEntryDialogTest : public KrWindowsFixture {};

TEST_F(KrEntryDialogTest, TypedCurrencyAmountAndRateGiveTheZlotyAmount)
{
    TKrEntry e;
    TfrmKrEntry dialog(nullptr, Repo.GetAccounts(Year.Id), e, QString(), true);
    dialog.show();
    // Focus events reach only an active window. Without them leaving a field would not be noticed
    // and the amount would not be worked out.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle().isEmpty() ? dialog.TitleText() : dialog.TitleText(), QStringLiteral("Nowy zapis"));
    dialog.CurrencyAmountEdit()->setFocus();
    QTest::keyClicks(dialog.CurrencyAmountEdit(), QStringLiteral("100"));
    dialog.RateEdit()->setFocus();
    QTest::keyClicks(dialog.RateEdit(), QStringLiteral("4,3215"));
    // The amount follows once the typed rate is left, as by Tab.
    QTest::keyClick(dialog.RateEdit(), Qt::Key_Tab);
    EXPECT_EQ(dialog.AmountEdit()->AsCurrency(), Currency::FromString(QStringLiteral("432.15")));
    // A rate of 0 leaves the typed amount alone.
    dialog.RateEdit()->SetValue(0.0);
    // 100 × 0 would give 0.00, so the unchanged 432.15 shows that the calculation is skipped for a
    // zero rate.
    EXPECT_EQ(dialog.AmountEdit()->AsCurrency(), Currency::FromString(QStringLiteral("432.15")));
    KrDocGrab(dialog, QStringLiteral("KrEntry"));
}

TEST_F(KrEntryDialogTest, OfferedAccountsAndTheCurrencyRule)
{
    // The false sets account 202 apart: the dialog offers it only to an entry that already uses
    // it.
    const TKrAccount old = AddAccount(QStringLiteral("202"), QString(), false);
    TKrEntry mine;
    mine.Lp = 1;
    mine.AccountId = old.Id;
    mine.Side = ksDebit;
    mine.Amount = Money("100");
    {
        TKrEntry other = mine;
        other.AccountId = Bank.Id;
        // This copy of the entry is on the bank account, so 202 must be missing from its list.
        TfrmKrEntry dialog(nullptr, Repo.GetAccounts(Year.Id), other, QString(), true);
        EXPECT_EQ(TKrAccountArrayHelper::IndexOfId(dialog.Accounts(), old.Id), -1);
    }
    TfrmKrEntry dialog(nullptr, Repo.GetAccounts(Year.Id), mine, QStringLiteral("Dokument"), true);
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Zapis 1"));
    EXPECT_EQ(dialog.SelectedAccount().Id, old.Id);
    // Moved to the euro account, with an amount and a rate but no currency amount.
    ASSERT_TRUE(dialog.SelectAccount(QStringLiteral("230-01")));
    // Choosing the account brings its currency with it; nothing was typed into this field.
    EXPECT_EQ(dialog.CurrencyEdit()->text(), QStringLiteral("EUR"));
    dialog.RateEdit()->SetValue(4.3);
    EXPECT_FALSE(dialog.Save());
    EXPECT_TRUE(dialog.StatusIsError());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Zapis 1 (konto 230-01): podaj kwotę w walucie EUR."));
    // A refused save leaves the entry as it was passed in, still on account 202, although the
    // dialog shows 230-01.
    EXPECT_EQ(dialog.Entry().AccountId, old.Id);

    // "pln" means no currency at all.
    ASSERT_TRUE(dialog.SelectAccount(QStringLiteral("130")));
    dialog.CurrencyEdit()->setText(QStringLiteral("pln"));
    // The 5.0 is there to be dropped: with "pln" the save clears the code, the currency amount and
    // the rate together.
    dialog.CurrencyAmountEdit()->SetValue(5.0);
    EXPECT_TRUE(dialog.Save());
    EXPECT_EQ(dialog.Entry().CurrencyCode, QString());
    EXPECT_EQ(dialog.Entry().CurrencyAmount, Currency());
    EXPECT_EQ(dialog.Entry().Rate, 0);
    EXPECT_EQ(dialog.Entry().AccountNumber, QStringLiteral("130"));
}

TEST_F(KrEntryDialogTest, TypedAccountNumberAndTabChooseTheAccount)
{
    AddAccount(QStringLiteral("134"));
    const TKrAccount costs = AddAccount(QStringLiteral("401"));
    TKrEntry e;
    TfrmKrEntry dialog(nullptr, Repo.GetAccounts(Year.Id), e, QString(), true);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The amount is filled in so that the missing account is the only reason left for refusing the
    // save.
    dialog.AmountEdit()->SetValue(10.0);

    // A number that starts several accounts chooses none and stays as typed, so saving says what is missing.
    dialog.AccountCombo()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(dialog.AccountCombo(), QStringLiteral("4"));
    QTest::keyClick(dialog.AccountCombo(), Qt::Key_Tab);
    EXPECT_EQ(dialog.AccountCombo()->currentText(), QStringLiteral("4"));
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Wybierz konto z planu kont."));

    // The field still holds "4". The typed number must replace it, since 4401 would match no
    // account here.
    dialog.AccountCombo()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(dialog.AccountCombo(), QStringLiteral("401"));
    QTest::keyClick(dialog.AccountCombo(), Qt::Key_Tab);
    EXPECT_EQ(dialog.SelectedAccount().Id, costs.Id);
    // Once an account is chosen, the field shows its full text instead of the typed number.
    EXPECT_EQ(dialog.AccountCombo()->currentText(), KrAccountText(costs));
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    EXPECT_EQ(dialog.Entry().AccountNumber, QStringLiteral("401"));
}

TEST_F(KrEntryDialogTest, ReadOnlyVariant)
{
    TKrEntry e = Entry(ksCredit, Bank.Id, "5");
    e.Lp = 3;
    TfrmKrEntry dialog(nullptr, Repo.GetAccounts(Year.Id), e, QString(), false);
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Zapis 3"));
    EXPECT_FALSE(dialog.AccountCombo()->isEnabled());
    EXPECT_EQ(dialog.SaveButton(), nullptr);
    // Save itself refuses too, so a call that does not go through the button changes nothing and
    // leaves the reason in the status.
    EXPECT_FALSE(dialog.Save());
    EXPECT_EQ(dialog.StatusText(), QStringLiteral("Tylko podgląd - dokument zatwierdzony albo brak prawa zmian."));
}
