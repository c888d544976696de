/*
 * Tests the settlements window, the currency valuation window and their small dialogs by driving
 * the real forms over real repositories. The fixture posts and approves documents through the
 * journal, which opens the settlement items a test then selects, pairs, compensates, dates or
 * prints. Questions, dialogs and printing reach the forms as replaceable callbacks, so a test
 * answers them in code and no modal window waits for a user. Results are read twice where it
 * matters: from labels and grids, and from the repositories or table counts. The accounts and
 * repositories belong to the fixture and the valuation tests inherit them. Expected texts are
 * literal Polish messages, so rewording a message in a form breaks a test here.
 */
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/windows/tests/KrWindowsFixture.h"
#include "ledger/windows/uKrFxValuationForm.h"
#include "ledger/windows/uKrSettlementsForm.h"
#include "platform/rtl/Format.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/print/uPrintReport.h"
#include "ui/testing/uAppWindowChecks.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <poppler-qt6.h>

namespace {

// NBP average rates from memory, for the currencies the test gives.
class TKrWindowsFixedRates : public IKrRateSource {
public:
    // Keyed by currency code. The form holds the same object through a shared pointer, so a rate
    // inserted after the window was opened is seen at its next question.
    QHash<QString, double> Rates;
    bool AverageRate(const QString& ACurrency, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable) override
    {
        // For an absent currency QHash gives 0.0 here. The return value is what says there is no
        // rate, so a caller must not go by ARate alone.
        ARate = Rates.value(ACurrency);
        // The rate is dated the very day asked for; this source never falls back to an earlier
        // day.
        ARateDate = ADate;
        ATable = QStringLiteral("252/A/NBP/2025");
        return Rates.contains(ACurrency);
    }
};

// The widest rights used here. Tests of rights copy this and narrow one set at a time, so a
// refusal can be traced to the right that was taken away.
TKrSettlementAccess KrSettlementsAccess()
{
    TKrSettlementAccess a;
    a.UserName = QStringLiteral("Ewa");
    a.Settlements = {upView, upEdit, upPrint};
    a.Journal = {upView, upAdd, upEdit};
    a.Reports = {upView};
    return a;
}

} // namespace

// Fixture shared by the settlement tests and, through inheritance, the valuation tests. The
// repositories hold pointers to one another, so the order of the members below is part of the
// set-up.
class KrSettlementsFormTest : public KrWindowsFixture {
protected:
    // A member initialiser, so the module is registered while the fixture is constructed, before
    // SetUp creates the schema. TearDown undoes it.
    bool FModule = RegisterKrSettlementModule();
    TKrSettlementRepository Settlements{&Journal};
    // Takes the address of Settlements, which therefore has to be declared above it: members are
    // built in declaration order and destroyed in reverse.
    TKrFxValuationRepository Valuations{&Settlements};
    TKrSettlementAccess SAccess = KrSettlementsAccess();
    // Filled by SetUp: 202 has no currency code, 203 is in EUR and 204 in USD. Tests choose the
    // currency of an item by choosing one of these.
    TKrAccount Receivables, Euro, Dollars;

    void SetUp() override
    {
        Settlements.CreateSchema();
        // 700 is the other side of each document made by Item, which looks it up by number, so it
        // must stay in this list.
        for (const char* n : {"700", "750", "750-02", "751", "751-02"})
            AddAccount(QString::fromLatin1(n));
        Receivables = SettlementAccount("202", "");
        Euro = SettlementAccount("203", "EUR");
        Dollars = SettlementAccount("204", "USD");
    }
    void TearDown() override
    {
        // The module goes first, while what the base fixture set up still exists.
        UnregisterKrSettlementModule();
        KrWindowsFixture::TearDown();
    }
    // Saves an account flagged for settlements in the fixture's year. The copy is returned after
    // the save because Item posts to it by its Id.
    TKrAccount SettlementAccount(const char* ANumber, const char* ACurrency)
    {
        TKrAccount a;
        InitKrAccount(a, 0, Year.Id);
        a.Number = QString::fromLatin1(ANumber);
        a.Name = QStringLiteral("Rozrachunki ") + a.Number;
        a.Settlement = true;
        a.CurrencyCode = QString::fromLatin1(ACurrency);
        Repo.SaveAccount(a, QStringLiteral("test"));
        return a;
    }
    // An approved document of one settlement posting against 700; the id of the item it opened.
    qint32 Item(TKrSide ASide, const TKrAccount& AAccount, const char* AAmount, const char* ANumber, TDateTime ADate,
                const char* ACurrencyAmount = nullptr, double ARate = 0)
    {
        TKrDocument d;
        InitKrDocument(d, CompanyId, Year.Id);
        d.PostingDate = ADate;
        d.DocumentDate = ADate;
        d.JournalCode = QStringLiteral("PK");
        d.DocumentNumber = QString::fromLatin1(ANumber);
        // The settlement posting must stay first: the lookup at the end takes entry 0. The second
        // entry carries the same amount on the opposite side, so the document balances.
        d.Entries = {Entry(ASide, AAccount.Id, AAmount), Entry(KrSideOpposite(ASide), AddedIncome().Id, AAmount)};
        // Both entries get the currency data. The złoty amount is given separately and not
        // computed here, so callers must keep the two in step: 100 at 4.3 goes with 430.
        if (ACurrencyAmount)
            for (TKrEntry& e : d.Entries) {
                e.CurrencyCode = AAccount.CurrencyCode;
                e.CurrencyAmount = Money(ACurrencyAmount);
                e.Rate = ARate;
            }
        Journal.Save(d, QStringLiteral("anna"));
        // The lookup below comes after the approval and reads the document back, to get the id of
        // its stored first entry.
        Journal.Approve(d.Id, QStringLiteral("szef"));
        TKrSettlement s;
        // EXPECT and not ASSERT, since a fatal assertion can only stand in a function returning
        // void. If no item is found the test goes on with the id of an unfilled settlement.
        EXPECT_TRUE(Settlements.FindByEntry(Journal.GetDocument(d.Id).Entries.at(0).Id, s));
        return s.Id;
    }
    TKrAccount AddedIncome()
    {
        const TKrAccounts all = Repo.GetAccounts(Year.Id);
        return all.value(TKrAccountArrayHelper::IndexOfNumber(all, QStringLiteral("700")));
    }
    // Builds the window with harmless answers: yes to questions, nothing printed, and the proposed
    // amount, date or item accepted unchanged. A test replaces only the callback it is about, and
    // must do so again for each new window.
    std::unique_ptr<TfrmKrSettlements> Open(const TKrSettlementAccess& AAccess)
    {
        auto form = std::make_unique<TfrmKrSettlements>(nullptr, &Settlements, Company, AAccess, 0, 0);
        form->Confirm() = [](const QString&) { return true; };
        form->PrintProc() = [](const TPrintDocument&) {};
        form->AmountFunc() = [](const QString&, Currency&, TDateTime&) { return true; };
        form->DueDateFunc() = [](TKrSettlement&) { return true; };
        return form;
    }
    // Finds the row by the id in column 0, or gives -1 when the grid does not show the item. Look
    // it up anew after an action, as a reload may move rows.
    static int RowOf(TfrmKrSettlements& AForm, qint32 AId)
    {
        for (int i = 0; i < GridRowCount(AForm.View()); ++i)
            if (GetGridValue(AForm.View(), i, 0).toInt() == AId)
                return i;
        return -1;
    }
    // Returns void so that the fatal assertions compile. A failed one leaves only this helper, not
    // the test that called it.
    static void Select(TfrmKrSettlements& AForm, std::initializer_list<qint32> AIds)
    {
        // Focusing a row selects it alone; the others are added as Ctrl + click does.
        bool first = true;
        for (qint32 id : AIds) {
            const int row = RowOf(AForm, id);
            ASSERT_GE(row, 0);
            if (first)
                ASSERT_TRUE(AForm.View()->FocusRecord(row));
            else
                AForm.View()->SelectRecord(row, true);
            first = false;
        }
    }
};

// Follows one pairing from refusal to removal. Of the remainders 1000 and 400 the form proposes
// 400; the dialog lowers it to 150, which leaves 850 and 250, and deleting the pairing restores
// 1000.
TEST_F(KrSettlementsFormTest, PairingProposesTheSmallerRemainderAndTheDialogGuardsIt)
{
    const qint32 invoice = Item(ksDebit, Receivables, "1000", "FV/1", EncodeDate(2025, 2, 3));
    const qint32 note = Item(ksCredit, Receivables, "400", "KOR/1", EncodeDate(2025, 2, 10));
    const qint32 other = Item(ksDebit, Receivables, "50", "FV/2", EncodeDate(2025, 2, 11));
    auto form = Open(SAccess);
    EXPECT_EQ(form->Settlements().size(), 3);
    // The receivables are 1000 + 50 and the liability is the single 400; the two sides are summed
    // apart, not netted.
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Rozrachunków: 3. Należności: 1 050,00, zobowiązania: 400,00."));
    // Other expectations rest on this day: the date proposed in the amount dialog, the 40 days
    // overdue and the title of the printout.
    EXPECT_EQ(form->DateEdit()->Date(), QDate(2025, 3, 15));

    // One item and three items are the neighbours of the only count allowed, two. The method is
    // called as well as the button checked, because it has to refuse on its own.
    for (const bool three : {false, true}) {
        if (three)
            Select(*form, {invoice, note, other});
        else
            Select(*form, {invoice});
        EXPECT_FALSE(form->PairButton()->isEnabled());
        EXPECT_FALSE(form->PairSelected());
        EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz dwa rozrachunki (należność i zobowiązanie) - Ctrl + kliknięcie."));
        EXPECT_TRUE(form->StatusIsError());
    }

    Select(*form, {invoice, note});
    EXPECT_TRUE(form->PairButton()->isEnabled());
    EXPECT_TRUE(form->CompensateButton()->isEnabled());
    QString info;
    // Stands in for running the dialog: it builds the real one, calls Accept directly and hands
    // the result back through the reference parameters, which the form then uses for the pairing.
    form->AmountFunc() = [&](const QString& AInfo, Currency& AAmount, TDateTime& ADate) {
        info = AInfo;
        EXPECT_EQ(AAmount, Money("400"));
        TfrmKrSettlementAmount dialog(form.get(), QStringLiteral("Rozliczenie rozrachunków"), AInfo, AAmount, ADate);
        EXPECT_EQ(dialog.SelectedDate(), EncodeDate(2025, 3, 15));
        // The limits around the allowed range: 400,01 is one grosz above the proposal, and 0,004
        // is positive as typed but vanishes at two decimals, so it is refused with the same
        // message as a negative amount.
        const struct {
            const char* Typed;
            const char* Error;
        } refusals[] = {{"400,01", "Kwota może wynosić najwyżej 400,00."}, {"0,004", "Podaj kwotę większą od zera."},
                        {"-5", "Podaj kwotę większą od zera."}};
        for (const auto& r : refusals) {
            dialog.AmountEdit()->setText(QString::fromLatin1(r.Typed));
            EXPECT_FALSE(dialog.Accept()) << r.Typed;
            EXPECT_EQ(dialog.StatusText(), QString::fromUtf8(r.Error)) << r.Typed;
            EXPECT_TRUE(dialog.StatusIsError());
        }
        // A null QDate empties the field. The amount becomes valid in the next step, so the
        // missing date is the only reason left for the refusal.
        dialog.DateEdit()->SetDate(QDate());
        dialog.AmountEdit()->setText(QStringLiteral("150"));
        EXPECT_FALSE(dialog.Accept());
        EXPECT_EQ(dialog.StatusText(), QStringLiteral("Podaj datę."));
        // A day other than the proposed 15 March, within a dialog that has already refused several
        // times: earlier errors must not block a later valid Accept.
        dialog.DateEdit()->SetDate(QDate(2025, 3, 14));
        EXPECT_TRUE(dialog.Accept());
        AAmount = dialog.Amount();
        ADate = dialog.SelectedDate();
        return true;
    };
    ASSERT_TRUE(form->PairSelected());
    EXPECT_EQ(info, QStringLiteral("Rozliczenie Należność FV/1 z Zobowiązanie KOR/1."));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Rozliczono FV/1 z KOR/1."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(Settlements.GetSettlement(invoice).Remaining(), Money("850"));
    EXPECT_EQ(Settlements.GetSettlement(note).Remaining(), Money("250"));
    // After the reload the form is back on the invoice, the item focused first, so the clearings
    // below are those of the invoice and name the other item.
    ASSERT_GE(form->SelectedRow(), 0);
    EXPECT_EQ(form->Settlements()[form->SelectedRow()].Id, invoice);
    ASSERT_EQ(form->Clearings().size(), 1);
    EXPECT_EQ(GetGridValue(form->ClearingsView(), 0, 2).toString(), QStringLiteral("Parowanie z KOR/1"));

    // The pairing can be removed again: both clearings go.
    ASSERT_TRUE(form->ClearingsView()->FocusRecord(0));
    // The button depends on a focused clearing row; the final check of this test shows it disabled
    // again once the list is empty.
    EXPECT_TRUE(form->DeletePairButton()->isEnabled());
    ASSERT_TRUE(form->DeleteClearing());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto parowanie rozrachunków."));
    EXPECT_EQ(Settlements.GetSettlement(invoice).Remaining(), Money("1000"));
    EXPECT_TRUE(form->Clearings().isEmpty());
    EXPECT_FALSE(form->DeletePairButton()->isEnabled());
}

// Covers a pairing that passes the window's own checks and is still refused, then the due date
// dialog with a date too early, one just allowed and none.
TEST_F(KrSettlementsFormTest, RefusalsOfTheRepositoryAndTheDueDate)
{
    const qint32 invoice = Item(ksDebit, Receivables, "1000", "FV/1", EncodeDate(2025, 2, 3));
    const qint32 euro = Item(ksCredit, Euro, "430", "FZ/1", EncodeDate(2025, 2, 4), "100", 4.3);
    auto form = Open(SAccess);
    Select(*form, {invoice, euro});
    // Makes sure the refusal below is not the one for a wrong number of selected items.
    ASSERT_TRUE(form->SelectedIds().size() == 2);
    EXPECT_FALSE(form->PairSelected());
    EXPECT_TRUE(form->StatusIsError());
    // Only the presence of a message is checked, not its wording. The two items differ both in
    // account and in currency.
    EXPECT_FALSE(form->StatusText().isEmpty());
    EXPECT_EQ(Settlements.GetSettlement(invoice).Remaining(), Money("1000"));

    // A due date: the dialog refuses a day before the document date, the window stores an accepted one.
    form->View()->ClearSelection();
    form->View()->FocusRecord(RowOf(*form, invoice));
    form->DueDateFunc() = [&](TKrSettlement& AItem) {
        TfrmKrSettlementDueDate dialog(form.get(), AItem, form->SubtitleText());
        EXPECT_EQ(dialog.TitleText(), QStringLiteral("Rozrachunek FV/1"));
        // One day before the document date of 3 February. The same day is accepted further down,
        // so the limit is inclusive.
        dialog.DueDateEdit()->SetDate(QDate(2025, 2, 2));
        EXPECT_FALSE(dialog.Accept());
        EXPECT_EQ(dialog.StatusText(), QStringLiteral("Termin nie może być wcześniejszy niż data dokumentu."));
        EXPECT_TRUE(dialog.StatusIsError());
        dialog.DueDateEdit()->SetDate(QDate(2025, 2, 3));
        // The spaces around the text are there to be trimmed: the stored description is compared
        // without them.
        dialog.DescriptionEdit()->setText(QStringLiteral("  za marzec  "));
        EXPECT_TRUE(dialog.Accept());
        AItem = dialog.Settlement();
        return true;
    };
    ASSERT_TRUE(form->EditDueDate());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano termin rozrachunku FV/1."));
    // Read from the repository and not from the form, to prove that the accepted item was saved.
    const TKrSettlement stored = Settlements.GetSettlement(invoice);
    EXPECT_EQ(stored.DueDate, EncodeDate(2025, 2, 3));
    EXPECT_EQ(stored.Description, QStringLiteral("za marzec"));
    // 3 February to 15 March: 40 days overdue.
    EXPECT_EQ(GetGridValue(form->View(), RowOf(*form, invoice), 12).toInt(), 40);

    // Cleared in the dialog: no due date, no overdue days.
    form->DueDateFunc() = [&](TKrSettlement& AItem) {
        TfrmKrSettlementDueDate dialog(form.get(), AItem, form->SubtitleText());
        // Unlike the amount dialog, this one accepts an empty date. It is stored as 0, and the
        // overdue cell is then null instead of showing a number.
        dialog.DueDateEdit()->SetDate(QDate());
        EXPECT_TRUE(dialog.Accept());
        AItem = dialog.Settlement();
        return true;
    };
    ASSERT_TRUE(form->EditDueDate());
    EXPECT_EQ(Settlements.GetSettlement(invoice).DueDate, 0);
    EXPECT_TRUE(GetGridValue(form->View(), RowOf(*form, invoice), 12).isNull());
}

// Compensates two items on different accounts, 202 and 205. It creates a document but settles
// nothing yet, so the invoice still has its 1000 afterwards.
TEST_F(KrSettlementsFormTest, CompensationMakesABufferDocument)
{
    const qint32 invoice = Item(ksDebit, Receivables, "1000", "FV/1", EncodeDate(2025, 2, 3));
    const TKrAccount other = SettlementAccount("205", "");
    const qint32 bill = Item(ksCredit, other, "300", "FZ/7", EncodeDate(2025, 2, 5));
    auto form = Open(SAccess);
    Select(*form, {invoice, bill});
    QString info;
    form->AmountFunc() = [&](const QString& AInfo, Currency& AAmount, TDateTime&) {
        info = AInfo;
        // The smaller of 1000 and 300. Returning true without touching the amount or the date
        // accepts the proposal.
        EXPECT_EQ(AAmount, Money("300"));
        return true;
    };
    // Counted after both items were posted, so the difference of one is the compensation document
    // alone.
    const qint64 documents = Count(QStringLiteral("kr_dokument"));
    ASSERT_TRUE(form->CompensateSelected());
    EXPECT_EQ(info, QStringLiteral("Kompensata Należność FV/1 (konto 202) z Zobowiązanie FZ/7 (konto 205) - dokument PK w buforze."));
    EXPECT_EQ(Count(QStringLiteral("kr_dokument")), documents + 1);
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Utworzono dokument kompensaty ")));
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" w buforze - po zatwierdzeniu rozliczy oba rozrachunki.")));
    EXPECT_EQ(Settlements.GetSettlement(invoice).Remaining(), Money("1000")); // until the document is approved
}

// Checks the printout at two levels: the print document handed to the callback, then the text of a
// PDF made from it.
TEST_F(KrSettlementsFormTest, OpenSettlementsPrintoutOfReceivablesOnly)
{
    Item(ksDebit, Receivables, "1000", "FV/1", EncodeDate(2025, 2, 3));
    Item(ksCredit, Receivables, "400", "KOR/1", EncodeDate(2025, 2, 10));
    auto form = Open(SAccess);
    form->KindCombo()->setCurrentIndex(static_cast<int>(kkfReceivables));
    ASSERT_EQ(form->Aging().size(), 1);
    EXPECT_EQ(form->Aging()[0].Side, ksDebit);
    TPrintDocument printed;
    // Copies the document, because it is examined after PrintAging has returned.
    form->PrintProc() = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    ASSERT_TRUE(form->PrintButton()->isEnabled());
    ASSERT_TRUE(form->PrintAging());
    EXPECT_EQ(printed.Validate(), QString());
    EXPECT_EQ(printed.Title, QStringLiteral("Należności i zobowiązania na dzień ") + PrintDate(EncodeDate(2025, 3, 15)));
    EXPECT_TRUE(printed.Landscape);
    // Both sections are printed although the filter leaves only receivables; the empty one carries
    // a note and a row of zero totals.
    ASSERT_EQ(printed.Sections.size(), 2);
    const TPrintSection& receivables = printed.Sections[0];
    EXPECT_EQ(receivables.Title, QStringLiteral("Należności"));
    ASSERT_EQ(receivables.Rows.size(), 1);
    // In an ordinary row a zero amount is an empty cell, while the totals row further down writes
    // 0,00.
    EXPECT_EQ(receivables.Rows.Cell(0, 2), QString()); // nothing before the due date
    EXPECT_EQ(receivables.Rows.Cell(0, 3), QStringLiteral("1 000,00")); // no due date
    EXPECT_EQ(receivables.Rows.Cell(0, 8), QStringLiteral("1 000,00"));
    const TPrintSection& liabilities = printed.Sections[1];
    EXPECT_EQ(liabilities.Title, QStringLiteral("Zobowiązania"));
    EXPECT_EQ(liabilities.Notes, QStringLiteral("Brak otwartych rozrachunków."));
    EXPECT_TRUE(liabilities.Rows.isEmpty());
    ASSERT_EQ(liabilities.Totals.size(), 1);
    EXPECT_EQ(liabilities.Totals.At(0).Cells,
              (QStringList{"Razem", "kont: 0", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}));

    TTempDir dir;
    TPrintReport report;
    report.Prepare(printed);
    const QString path = dir.FilePath(QStringLiteral("rozrachunki.pdf"));
    report.ExportToPdf(path);
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(path));
    // Loading gives a null pointer on failure, so the test must stop here before the pages are
    // read.
    ASSERT_TRUE(pdf);
    QString text;
    // The pages are joined before searching, so the checks do not depend on where the page breaks
    // fall. A null rectangle asks for the text of the whole page.
    for (int i = 0; i < pdf->numPages(); ++i)
        text += std::unique_ptr<Poppler::Page>(pdf->page(i))->text(QRectF());
    EXPECT_TRUE(text.contains(QStringLiteral("Należności i zobowiązania na dzień"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Brak otwartych rozrachunków."))) << text.toStdString();
}

// Each action checks its own right first and writes nothing without it: one case per right.
TEST_F(KrSettlementsFormTest, RightsOfEditingCompensatingAndPrinting)
{
    const qint32 invoice = Item(ksDebit, Receivables, "1000", "FV/1", EncodeDate(2025, 2, 3));
    const qint32 note = Item(ksCredit, Receivables, "400", "KOR/1", EncodeDate(2025, 2, 10));
    // Set by whichever callback is reached. If it stays false, the action was refused before the
    // user was asked anything.
    bool asked = false;
    // The assignments also return true, so a callback reached by mistake would let the action go
    // on and show up in the results too. Open installs fresh stubs, hence a new call for each
    // window watched.
    auto watch = [&](TfrmKrSettlements& AForm) {
        AForm.AmountFunc() = [&](const QString&, Currency&, TDateTime&) { return asked = true; };
        AForm.DueDateFunc() = [&](TKrSettlement&) { return asked = true; };
        AForm.PrintProc() = [&](const TPrintDocument&) { asked = true; };
    };

    TKrSettlementAccess viewer = SAccess;
    viewer.Settlements = {upView, upPrint};
    auto form = Open(viewer);
    watch(*form);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Tylko podgląd - rozliczanie wymaga prawa do rozrachunków."));
    EXPECT_FALSE(form->StatusIsError());
    // A valid pair, the same one that can be paired with full rights, so the missing right is the
    // only cause of the refusals.
    Select(*form, {invoice, note});
    EXPECT_FALSE(form->PairButton()->isEnabled());
    EXPECT_FALSE(form->DueDateButton()->isEnabled());
    EXPECT_FALSE(form->PairSelected());
    EXPECT_FALSE(form->EditDueDate());
    EXPECT_FALSE(form->CompensateSelected());
    EXPECT_FALSE(asked);

    // The settlements edit right without the journal add right: pairing yes, compensation no.
    TKrSettlementAccess noJournal = SAccess;
    // The settlements rights stay complete; only the journal set loses adding and editing.
    noJournal.Journal = {upView};
    form = Open(noJournal);
    watch(*form);
    Select(*form, {invoice, note});
    EXPECT_TRUE(form->PairButton()->isEnabled());
    EXPECT_FALSE(form->CompensateButton()->isEnabled());
    EXPECT_FALSE(form->CompensateSelected());
    EXPECT_FALSE(asked);

    // Printing needs the print right of settlements or of the reports.
    TKrSettlementAccess noPrint = SAccess;
    noPrint.Settlements = {upView, upEdit};
    form = Open(noPrint);
    watch(*form);
    EXPECT_FALSE(form->PrintButton()->isEnabled());
    EXPECT_FALSE(form->PrintAging());
    EXPECT_FALSE(asked);
    // Settlements still lack the print right here, so the successful print rests on the reports
    // right alone.
    noPrint.Reports = {upView, upPrint};
    form = Open(noPrint);
    EXPECT_TRUE(form->PrintAging());

    // The journal checks the signed-in user as well: a compensation document is refused there.
    const qint32 bill = Item(ksCredit, SettlementAccount("205", ""), "300", "FZ/7", EncodeDate(2025, 2, 5));
    const qint64 documents = Count(QStringLiteral("kr_dokument"));
    // The bill above had to be posted first, because Item saves and approves through this same
    // journal. The window gets full rights below, so the refusal comes from the journal, appears
    // as an error status and leaves the document count unchanged.
    Journal.SetAccessFunction([] {
        TKrJournalAccess a = KrWindowsAccess();
        a.Journal = {upView};
        return a;
    });
    form = Open(SAccess);
    Select(*form, {invoice, bill});
    EXPECT_FALSE(form->CompensateSelected());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Count(QStringLiteral("kr_dokument")), documents);
}

// ---- FX valuation ----

class KrFxValuationFormTest : public KrSettlementsFormTest {
protected:
    // Opens the valuation window with questions answered yes. ARates may be null, which is the
    // case of a program without rates; otherwise the test keeps its own pointer and can add rates
    // later.
    std::unique_ptr<TfrmKrFxValuation> OpenFx(const TKrSettlementAccess& AAccess, std::shared_ptr<IKrRateSource> ARates)
    {
        auto form = std::make_unique<TfrmKrFxValuation>(nullptr, &Valuations, Company, AAccess, std::move(ARates), 0);
        form->Confirm() = [](const QString&) { return true; };
        return form;
    }
};

// An open EUR item exists, yet the grid stays empty and the totals are zero, because without a
// source nothing can be valued. The methods refuse as the buttons do.
TEST_F(KrFxValuationFormTest, WithoutARateSourceTheValuationCanOnlyBeBrowsed)
{
    Item(ksDebit, Euro, "430", "FV/11", EncodeDate(2025, 11, 5), "100", 4.3);
    auto form = OpenFx(SAccess, nullptr);
    EXPECT_FALSE(form->PreviewButton()->isEnabled());
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());
    EXPECT_FALSE(form->ReverseButton()->isEnabled());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak kursów NBP w programie - wycenę można tylko przeglądać."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(GridRowCount(form->View()), 0);
    EXPECT_EQ(form->SummaryLabel()->text(), QStringLiteral("Dzień bilansowy 31.12.2025. Pozycji: 0, różnice dodatnie: 0,00, ujemne: 0,00."));
    EXPECT_FALSE(form->PreviewValuation());
    EXPECT_FALSE(form->ExecuteValuation());
}

// Starts with a rate for EUR only, then adds USD and posts. Shows that a preview tolerates a
// missing rate, and that posting leaves the document for someone to approve.
TEST_F(KrFxValuationFormTest, MissingRateIsReportedAndAPostedValuationStaysInTheBuffer)
{
    Item(ksDebit, Euro, "430", "FV/11", EncodeDate(2025, 11, 5), "100", 4.3);
    Item(ksCredit, Dollars, "400", "FZ/12", EncodeDate(2025, 11, 6), "100", 4.0);
    auto rates = std::make_shared<TKrWindowsFixedRates>();
    rates->Rates.insert(QStringLiteral("EUR"), 4.35);
    auto form = OpenFx(SAccess, rates);
    EXPECT_TRUE(form->PreviewButton()->isEnabled());
    EXPECT_FALSE(form->Saved());
    // The preview succeeds and still lists both items; the missing rate is reported as an error
    // status, not as a failure of the call.
    ASSERT_TRUE(form->PreviewValuation());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak kursu NBP dla walut: USD."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->SummaryLabel()->text().contains(QStringLiteral("Podgląd - wycena nie jest zaksięgowana. Brak kursu: USD. ")));
    ASSERT_EQ(GridRowCount(form->View()), 2);
    // Goes by the currency in column 6, not by the row number, so the order of the rows does not
    // matter. Columns 9 and 13 must be null for USD and filled for EUR.
    for (int i = 0; i < 2; ++i) {
        const bool dollar = GetGridValue(form->View(), i, 6).toString() == QStringLiteral("USD");
        EXPECT_EQ(GetGridValue(form->View(), i, 9).isNull(), dollar);
        EXPECT_EQ(GetGridValue(form->View(), i, 13).isNull(), dollar);
    }

    // The form has the same source object, so no reopening or new preview is needed before
    // posting. At these rates 100 EUR is 435 against 430 booked, and 100 USD is 410 against 400.
    rates->Rates.insert(QStringLiteral("USD"), 4.1);
    QString asked;
    form->Confirm() = [&](const QString& AQuestion) {
        asked = AQuestion;
        return true;
    };
    ASSERT_TRUE(form->ExecuteValuation());
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Zaksięgować wycenę walut na dzień 31.12.2025? ")));
    ASSERT_TRUE(form->Saved());
    ASSERT_NE(form->Valuation().DocumentId, 0);
    const TKrDocument document = Journal.GetDocument(form->Valuation().DocumentId);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaksięgowano wycenę - dokument %1 w buforze; sprawdź i zatwierdź.").arg(document.Number));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(document.State, kdsBuffer);
    EXPECT_TRUE(form->SummaryLabel()->text().contains(QStringLiteral("Wycena zapisana, dokument ") + document.Number));
    EXPECT_TRUE(form->ReverseButton()->isEnabled());

    // No to the question changes nothing.
    form->SetStatus(QString());
    // The status was emptied just before, so finding it still empty proves that a refused question
    // writes no message.
    form->Confirm() = [](const QString&) { return false; };
    EXPECT_FALSE(form->ExecuteValuation());
    EXPECT_EQ(form->StatusText(), QString());
    EXPECT_EQ(form->Valuation().DocumentId, document.Id);
}

// Posting and reversing need the journal add right; browsing and the preview do not.
TEST_F(KrFxValuationFormTest, PostingNeedsTheRightToAddDocuments)
{
    Item(ksDebit, Euro, "430", "FV/11", EncodeDate(2025, 11, 5), "100", 4.3);
    auto rates = std::make_shared<TKrWindowsFixedRates>();
    rates->Rates.insert(QStringLiteral("EUR"), 4.35);
    TKrSettlementAccess viewer = SAccess;
    // The settlements edit right is kept, which shows that it is not enough for posting a
    // valuation.
    viewer.Journal = {upView};
    auto form = OpenFx(viewer, rates);
    bool asked = false;
    form->Confirm() = [&](const QString&) { return asked = true; };
    EXPECT_FALSE(form->CanEdit());
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Tylko podgląd - dokumenty wyceny wymagają prawa „Księgi rachunkowe - dokumenty księgowe”."));
    EXPECT_TRUE(form->PreviewButton()->isEnabled());
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());
    EXPECT_TRUE(form->PreviewValuation());
    EXPECT_FALSE(form->ExecuteValuation());
    EXPECT_FALSE(form->ReverseValuation());
    // Neither posting nor reversing got as far as the question, and the count below confirms that
    // no valuation was stored.
    EXPECT_FALSE(asked);
    EXPECT_EQ(Count(QStringLiteral("kr_wycena")), 0);
}

// The rate of 4.3 equals the one the item was booked at, so 100 EUR is again 430 and the
// difference is zero. The valuation is saved without a document, and so there is nothing to
// reverse.
TEST_F(KrFxValuationFormTest, ValuationWithoutDifferencesHasNoDocument)
{
    Item(ksDebit, Euro, "430", "FV/11", EncodeDate(2025, 11, 5), "100", 4.3);
    auto rates = std::make_shared<TKrWindowsFixedRates>();
    rates->Rates.insert(QStringLiteral("EUR"), 4.3);
    auto form = OpenFx(SAccess, rates);
    EXPECT_EQ(form->StatusText(), QString());
    ASSERT_EQ(GridRowCount(form->View()), 1); // the preview of a year without a stored valuation
    EXPECT_EQ(form->View()->DisplayText(0, form->View()->Column(9)), QStringLiteral("4,3000"));
    ASSERT_TRUE(form->ExecuteValuation());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano wycenę - bez różnic kursowych."));
    EXPECT_TRUE(form->Saved());
    EXPECT_TRUE(form->SummaryLabel()->text().startsWith(QStringLiteral("Dzień bilansowy 31.12.2025. Wycena zapisana bez dokumentu. ")));
    EXPECT_FALSE(form->ReverseButton()->isEnabled());

    // A closed year: nothing more to post.
    Repo.SetYearState(Year.Id, kysClosed, QStringLiteral("test"));
    // A new window is opened because the year was closed outside the old one. The preview stays
    // available and only posting is blocked.
    form = OpenFx(SAccess, rates);
    EXPECT_TRUE(form->PreviewButton()->isEnabled());
    EXPECT_FALSE(form->ExecuteButton()->isEnabled());
}

// Follows a posted difference into the tax summary: 100 EUR at 4.35 is 435 against 430 booked, a
// gain of 5 that the summary takes back out as -5,00.
TEST_F(KrFxValuationFormTest, TaxSummaryOfAnApprovedValuation)
{
    Item(ksDebit, Euro, "430", "FV/11", EncodeDate(2025, 11, 5), "100", 4.3);
    auto rates = std::make_shared<TKrWindowsFixedRates>();
    rates->Rates.insert(QStringLiteral("EUR"), 4.35);
    auto form = OpenFx(SAccess, rates);
    ASSERT_TRUE(form->ExecuteValuation());
    Journal.Approve(form->Valuation().DocumentId, QStringLiteral("szef"));
    // The approval went through the journal, past the window, so the form has to read its data
    // again before the tax rows are checked.
    form->LoadData();
    ASSERT_EQ(GridRowCount(form->TaxView()), 1);
    EXPECT_EQ(GetGridValue(form->TaxView(), 0, 5).value<Currency>(), Money("5"));
    EXPECT_TRUE(GetGridValue(form->TaxView(), 0, 6).isNull());
    EXPECT_EQ(form->TaxSummaryLabel()->text(),
              Format(QStringLiteral("Metoda: %s. Przychód podatkowy: 0,00, koszt podatkowy: 0,00, korekta wyniku (różnice z wyceny): -5,00."),
                     KrFxTaxMethodCaption(kfmTax)));
}

TEST_F(KrSettlementsFormTest, CurrencyItemsProposeTheSmallerCurrencyRemainder)
{
    const qint32 invoice = Item(ksDebit, Euro, "430", "FV/E1", EncodeDate(2025, 2, 3), "100", 4.3);
    const qint32 payment = Item(ksCredit, Euro, "176", "WB/E1", EncodeDate(2025, 2, 20), "40", 4.4);
    auto form = Open(SAccess);
    EXPECT_EQ(GetGridValue(form->View(), RowOf(*form, invoice), 11).value<Currency>(), Money("100"));
    Select(*form, {invoice, payment});
    QString info;
    form->AmountFunc() = [&](const QString& AInfo, Currency& AAmount, TDateTime&) {
        info = AInfo;
        EXPECT_EQ(AAmount, Money("40"));
        return true;
    };
    ASSERT_TRUE(form->PairSelected());
    EXPECT_TRUE(info.endsWith(QStringLiteral(" - kwota w walucie EUR."))) << info.toStdString();
    // 40 EUR booked at 4.30 on the invoice and at 4.40 on the payment: a difference document in the buffer.
    EXPECT_TRUE(form->StatusText().startsWith(QStringLiteral("Rozliczono FV/E1 z WB/E1, różnica kursowa - dokument ")))
        << form->StatusText().toStdString();
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" w buforze.")));
    // The difference is booked on the second item: its clearing names the document.
    ASSERT_TRUE(form->View()->FocusRecord(RowOf(*form, payment)));
    // The payment has been focused first, since the list shows the clearings of the focused item.
    ASSERT_EQ(form->Clearings().size(), 1);
    EXPECT_FALSE(GetGridValue(form->ClearingsView(), 0, 5).toString().isEmpty());
}

// A plain test without the fixture, as the dialog needs no database. It checks that long wrapped
// texts still fit at the smallest size the dialog allows.
TEST(KrSettlementDialogs, AmountDialogMadeAsNarrowAsItAllowsGrowsTallerForItsWrappedText)
{
    // Fixes the screen size so that the layout does not depend on the machine. Declared before the
    // dialog, it also outlives it.
    TOffscreenScreenSize screen(QSize(1920, 1080));
    ASSERT_TRUE(screen.Applied());
    TfrmKrSettlementAmount dialog(nullptr, QStringLiteral("Rozliczenie rozrachunków"),
                                  QStringLiteral("Rozliczenie Należność FV/2025/12/0457 z Zobowiązanie FZ/2025/12/1180 - kwota w walucie EUR."),
                                  Currency::FromString(QStringLiteral("12345.67")), EncodeDate(2025, 12, 31));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The waits let the event loop finish pending layout work; measuring straight after a change
    // could see the old geometry.
    QTest::qWait(100);
    // Long enough to need wrapping, and set after the dialog is shown, so the window must adapt
    // while visible.
    dialog.SetStatus(QStringLiteral("Nie udało się zapisać danych: serwer bazy danych nie odpowiada, a zmiany wpisane w tym oknie "
                                    "zostały zachowane w polach - sprawdź połączenie z siecią i spróbuj zapisać jeszcze raz."),
                     true);
    QTest::qWait(100);
    // Taken before the resize: the dialog may grow taller for the wrapped text, but its width has
    // to remain this value.
    const int width = dialog.minimumWidth();
    dialog.resize(dialog.minimumSize());
    QTest::qWait(100);
    EXPECT_EQ(dialog.width(), width) << "the width the user chose stays";
    const QStringList faults = TextFitFaults(&dialog);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
