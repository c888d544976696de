/*
 * Checks the turnovers sheet and the account card against a handful of postings whose totals can
 * be worked out by hand. A test posts documents through the journal repository, opens a window on
 * the same database and compares grid cells, summary text and the printed document with the
 * expected sums. Printing and opening a ledger go through replaceable callbacks: the opening
 * helpers install ones that do nothing, and a test swaps in its own to capture what the window
 * hands over. Documents may be approved or left in the buffer, and the two windows start with
 * different filters for that.
 */
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrTurnoversForm.h"
#include "platform/widgets/FilterComboBox.h"

#include <QCheckBox>
#include <QPushButton>

// The three accounts are added after the base fixture is complete, so Year.Id is already valid
// when AddAccount uses it. Together with the base chart this gives two synthetic accounts with
// sub-accounts: 230 with 230-01, and 240 with 240-01 and 240-02.
class KrTurnoversFormTest : public KrWindowsFixture {
protected:
    TKrAccount Costs = AddAccount(QStringLiteral("240"));
    TKrAccount CostsA = AddAccount(QStringLiteral("240-01"));
    TKrAccount CostsB = AddAccount(QStringLiteral("240-02"));

    // Saved into the buffer, and approved unless asked otherwise.
    qint32 Post(TDateTime ADate, qint32 ADebit, qint32 ACredit, const char* AAmount, bool AApprove = true)
    {
        TKrDocument d;
        InitKrDocument(d, CompanyId, Year.Id);
        d.PostingDate = ADate;
        d.JournalCode = QStringLiteral("PK");
        d.Description = QStringLiteral("Przeksięgowanie");
        // One debit and one credit of the same amount keep the document balanced, which is what
        // lets the tests expect equal sides in the sheet.
        d.Entries = {Entry(ksDebit, ADebit, AAmount), Entry(ksCredit, ACredit, AAmount)};
        // Save comes first because it gives the document the id that Approve and the caller use.
        Journal.Save(d, QStringLiteral("anna"));
        if (AApprove)
            Journal.Approve(d.Id, QStringLiteral("szef"));
        return d.Id;
    }
    // Expected balances: 130 has 1000 + 500 on Wn and 300 on Ma, so 1200 Wn; 201 has 1000 Ma; 240
    // has 300 Wn on one sub-account and 500 Ma on the other, so 200 Ma. Changing an amount here
    // changes the sums in several tests.
    void Books()
    {
        Post(EncodeDate(2025, 1, 10), Bank.Id, Clients.Id, "1000");
        Post(EncodeDate(2025, 2, 10), CostsA.Id, Bank.Id, "300");
        Post(EncodeDate(2025, 3, 5), Bank.Id, CostsB.Id, "500");
    }
    std::unique_ptr<TfrmKrTurnovers> OpenSheet(const TKrJournalAccess& AAccess)
    {
        auto form = std::make_unique<TfrmKrTurnovers>(nullptr, &Journal, Company, AAccess, 0);
        // With these stubs a test that forgets to set its own callback neither prints nor opens a
        // second window.
        form->PrintProc() = [](const TPrintDocument&) {};
        form->LedgerProc() = [](qint32, qint32, int, int) {};
        return form;
    }
    std::unique_ptr<TfrmKrAccountLedger> OpenCard(qint32 AYearId, qint32 AAccountId, int AFrom, int ATo)
    {
        auto form = std::make_unique<TfrmKrAccountLedger>(nullptr, &Journal, Company, Access, AYearId, AAccountId, AFrom, ATo);
        form->PrintProc() = [](const TPrintDocument&) {};
        return form;
    }
    // Compares the cell's text exactly and returns the first matching row, or -1 when there is
    // none, so a caller should check the result before reading cells from it.
    static int RowOf(TGridTableView* AView, int AColumn, const QString& AText)
    {
        for (int i = 0; i < GridRowCount(AView); ++i)
            if (GetGridValue(AView, i, AColumn).toString() == AText)
                return i;
        return -1;
    }
};

TEST_F(KrTurnoversFormTest, BalancedSyntheticSheetAndItsPrintout)
{
    Books();
    auto form = OpenSheet(Access);
    EXPECT_EQ(form->FromCombo()->currentText(), QStringLiteral("01/2025"));
    EXPECT_EQ(form->ToCombo()->currentText(), QStringLiteral("Zamknięcie roku"));
    EXPECT_TRUE(form->ApprovedOnlyCheck()->isChecked());
    EXPECT_EQ(form->LevelCombo()->count(), 3); // synthetic, level 2, lowest
    // Level 1 is the synthetic level, while 0, selected further down, stands for the lowest
    // accounts.
    EXPECT_EQ(form->SelectedLevel(), 1);
    EXPECT_EQ(form->Turnovers().size(), 3); // 130, 201, 240
    EXPECT_TRUE(form->SummaryLabel()->text().endsWith(QStringLiteral("- strony zgodne."))) << form->SummaryLabel()->text().toStdString();
    // Turnovers are 1000 + 300 + 500 = 1800 on both sides. Balances are 1200 Wn on 130 against
    // 1000 Ma on 201 plus 200 Ma on 240.
    EXPECT_EQ(form->SummaryLabel()->text(),
              QStringLiteral("Kont: 3. Obroty: Wn 1 800,00, Ma 1 800,00. Salda: Wn 1 200,00, Ma 1 200,00 - strony zgodne."));
    const int costs = RowOf(form->View(), 1, QStringLiteral("240"));
    ASSERT_GE(costs, 0);
    // A balance is shown on one side, after netting the sub-accounts: 500 - 300 leaves 200 in the
    // Ma column and zero in the Wn column.
    EXPECT_EQ(GetGridValue(form->View(), costs, 9).value<Currency>(), Currency()); // 300 Wn and 500 Ma
    EXPECT_EQ(GetGridValue(form->View(), costs, 10).value<Currency>(), Money("200"));

    TPrintDocument printed;
    // The callback overwrites printed on each run, so the title checked after the second print
    // belongs to the lowest-level sheet.
    form->PrintProc() = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    ASSERT_TRUE(form->PrintButton()->isEnabled());
    ASSERT_TRUE(form->PrintTurnovers());
    EXPECT_EQ(printed.Title, QStringLiteral("Księga główna - obroty i salda kont syntetycznych"));
    EXPECT_EQ(printed.Subtitle, QStringLiteral("Alfa (NIP ") + Company.NipText() + QStringLiteral(") - rok obrotowy 2025"));
    ASSERT_EQ(printed.Sections.size(), 1);
    EXPECT_EQ(printed.Sections[0].Notes, QStringLiteral("Kontrola: sumy stron Wn i Ma są zgodne."));
    EXPECT_EQ(printed.Sections[0].Pairs[0].Value,
              QStringLiteral("01/2025 - Zamknięcie roku, Konta syntetyczne, dokumenty zatwierdzone"));

    // At the lowest level 240 gives way to its two sub-accounts, while 130 and 201, having none,
    // stay.
    form->SelectLevel(0);
    EXPECT_EQ(form->Turnovers().size(), 4); // 130, 201, 240-01, 240-02
    ASSERT_TRUE(form->PrintTurnovers());
    EXPECT_EQ(printed.Title, QStringLiteral("Zestawienie obrotów i sald"));
    form->IncludeEmptyCheck()->setChecked(true);
    EXPECT_EQ(form->Turnovers().size(), 5); // and 230-01 without turnovers (230 has a sub-account)
}

TEST_F(KrTurnoversFormTest, RangeLevelsAndTheCardOfTheFocusedAccount)
{
    Books();
    // This buffer document falls inside the March range used below, so it shows up as soon as the
    // approved-only filter is switched off.
    Post(EncodeDate(2025, 3, 20), Clients.Id, Bank.Id, "7", false);
    auto form = OpenSheet(Access);
    form->SelectRange(3, 3);
    // The range limits the turnovers but not the balances: March alone has 500 on both sides,
    // while the balances still include January and February and stay at 1200.
    EXPECT_EQ(form->SummaryLabel()->text(),
              QStringLiteral("Kont: 3. Obroty: Wn 500,00, Ma 500,00. Salda: Wn 1 200,00, Ma 1 200,00 - strony zgodne."));
    // Unchecking the box reloads the sheet at once, and the buffer document raises 500 to 507.
    form->ApprovedOnlyCheck()->setChecked(false);
    EXPECT_TRUE(form->SummaryLabel()->text().startsWith(QStringLiteral("Kont: 3. Obroty: Wn 507,00, Ma 507,00")));

    // From month 5 to month 2 is a reversed range. The sheet explains it in the summary, drops its
    // rows and refuses to print, even when the print method is called directly.
    form->SelectRange(5, 2);
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Okres „Do” jest wcześniejszy niż „Od”."));
    EXPECT_EQ(GridRowCount(form->View()), 0);
    EXPECT_FALSE(form->PrintButton()->isEnabled());
    EXPECT_FALSE(form->PrintTurnovers());

    bool opened = false;
    form->LedgerProc() = [&](qint32 AYearId, qint32 AAccountId, int AFrom, int ATo) {
        opened = true;
        EXPECT_EQ(AYearId, Year.Id);
        EXPECT_EQ(AAccountId, Costs.Id);
        EXPECT_EQ(AFrom, 1);
        EXPECT_EQ(ATo, 99);
    };
    // The reversed range left the grid empty, so no account is focused and OpenLedger must stop
    // with a message before it reaches the callback.
    EXPECT_FALSE(form->OpenLedger());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz konto na liście."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(opened);
    // The full range has to be restored first, since FocusRecord needs the row of 240 to exist.
    // Here 99 is the closing of the year, and the callback expects the same 1 to 99 to be passed
    // on.
    form->SelectRange(1, 99);
    ASSERT_TRUE(form->View()->FocusRecord(RowOf(form->View(), 1, QStringLiteral("240"))));
    EXPECT_TRUE(form->LedgerButton()->isEnabled());
    EXPECT_TRUE(form->OpenLedger());
    EXPECT_TRUE(opened);
}

TEST_F(KrTurnoversFormTest, WithoutThePrintRightNothingIsPrinted)
{
    Books();
    TKrJournalAccess viewer = Access;
    // Just the Reports rights are cut; the rest of the access is kept, so the refusal to print can
    // come from nowhere else.
    viewer.Reports = {upView};
    auto form = OpenSheet(viewer);
    bool printed = false;
    form->PrintProc() = [&](const TPrintDocument&) { printed = true; };
    EXPECT_FALSE(form->PrintButton()->isEnabled());
    // Calling the method past the disabled button shows that it checks the right itself.
    EXPECT_FALSE(form->PrintTurnovers());
    EXPECT_FALSE(printed);
}

TEST_F(KrTurnoversFormTest, AYearDeletedMeanwhileEmptiesTheSheet)
{
    // The second year must exist before the sheet opens, so that the year list contains it at
    // index 1.
    const TKrYear next = AddYear(2026);
    auto form = OpenSheet(Access);
    form->YearCombo()->setCurrentIndex(1);
    // The year disappears behind the window's back while it is still selected there; the reload
    // must end in an error status and an empty grid, not in stale rows.
    Repo.DeleteYear(next.Id);
    form->LoadData();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());
    EXPECT_EQ(GridRowCount(form->View()), 0);
    EXPECT_FALSE(form->PrintButton()->isEnabled());
}

TEST_F(KrTurnoversFormTest, CardOfASyntheticAccountAndItsBalances)
{
    Books();
    // Zero for the year and the account means no preselection: the card falls back to the first
    // year in the list and leaves the account empty.
    auto card = OpenCard(0, 0, 1, 99);
    EXPECT_EQ(card->YearCombo()->currentIndex(), 0);
    EXPECT_EQ(card->AccountCombo()->currentIndex(), -1);
    EXPECT_EQ(card->FromCombo()->currentText(), QStringLiteral("01/2025"));
    EXPECT_EQ(card->ToCombo()->currentText(), QStringLiteral("Zamknięcie roku"));
    // Unlike the sheet, the card starts with the buffer included.
    EXPECT_FALSE(card->ApprovedOnlyCheck()->isChecked());
    EXPECT_EQ(card->SummaryLabel()->text(), QStringLiteral("Wybierz konto z planu kont."));
    EXPECT_FALSE(card->PrintButton()->isEnabled());

    ASSERT_TRUE(card->SelectAccount(QStringLiteral("240")));
    // Nothing is posted on 240 itself; its card gathers the entries of both sub-accounts, and
    // column 6 tells which one a line belongs to.
    ASSERT_EQ(GridRowCount(card->View()), 2);
    EXPECT_EQ(GetGridValue(card->View(), 0, 6).toString(), QStringLiteral("240-01"));
    EXPECT_EQ(GetGridValue(card->View(), 1, 6).toString(), QStringLiteral("240-02"));
    EXPECT_TRUE(GetGridValue(card->View(), 1, 7).isNull()); // a Ma line leaves "Wn" empty
    // Column 9 is a running balance: 300 Wn after the first line, then 300 - 500 turns it into 200
    // Ma after the second.
    EXPECT_EQ(card->View()->DisplayText(0, card->View()->Column(9)), QStringLiteral("300,00 Wn"));
    EXPECT_EQ(card->View()->DisplayText(1, card->View()->Column(9)), QStringLiteral("200,00 Ma"));
    EXPECT_EQ(card->SummaryLabel()->text(), QStringLiteral("BO: Wn 0,00, Ma 0,00. Saldo początkowe: 0,00. Obroty: Wn 300,00, "
                                                           "Ma 500,00. Saldo końcowe: 200,00 Ma."));

    // From March the earlier months become the opening balance of the card.
    card->SelectRange(3, 99);
    ASSERT_EQ(GridRowCount(card->View()), 1);
    // The February 300 Wn moves into the starting balance, while BO stays at zero because it
    // covers the opening of the year, not of the range. The closing balance is therefore still 200
    // Ma.
    EXPECT_TRUE(card->SummaryLabel()->text().startsWith(QStringLiteral("BO: Wn 0,00, Ma 0,00. Saldo początkowe: 300,00 Wn.")));
    EXPECT_EQ(card->View()->DisplayText(0, card->View()->Column(9)), QStringLiteral("200,00 Ma"));
    // An unknown number is refused and the previous choice kept, as the title of the printout
    // below, still for account 240, confirms.
    EXPECT_FALSE(card->SelectAccount(QStringLiteral("999")));

    TPrintDocument printed;
    card->PrintProc() = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    ASSERT_TRUE(card->PrintLedger());
    EXPECT_EQ(printed.Title, QStringLiteral("Kartoteka konta 240"));
    EXPECT_EQ(printed.Sections[0].Pairs[1].Value, QStringLiteral("03/2025 - Zamknięcie roku, z buforem"));

    card->SelectRange(4, 2);
    EXPECT_EQ(card->SummaryLabel()->text(), QStringLiteral("Okres „Do” jest wcześniejszy niż „Od”."));
    EXPECT_EQ(GridRowCount(card->View()), 0);
}

TEST_F(KrTurnoversFormTest, CardOfAnAccountDeletedMeanwhileEmpties)
{
    const TKrAccount other = AddAccount(QStringLiteral("250"));
    const qint32 document = Post(EncodeDate(2025, 3, 5), other.Id, Bank.Id, "20", false);
    auto card = OpenCard(Year.Id, other.Id, 1, 99);
    ASSERT_EQ(GridRowCount(card->View()), 1);
    EXPECT_TRUE(GetGridValue(card->View(), 0, 2).isNull()); // a buffer line has no journal position
    // The document goes before its account, so that no entry refers to the account when it is
    // deleted.
    Journal.Delete(document, 0);
    Repo.DeleteAccount(other.Id);
    // The card still holds the id of the deleted account, and the reload names that id in its
    // error.
    card->LoadData();
    EXPECT_EQ(card->StatusText(), QStringLiteral("Nie znaleziono konta (id %1).").arg(other.Id));
    EXPECT_TRUE(card->StatusIsError());
    EXPECT_EQ(GridRowCount(card->View()), 0);
    EXPECT_FALSE(card->PrintButton()->isEnabled());
}
