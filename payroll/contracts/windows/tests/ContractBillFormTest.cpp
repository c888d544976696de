// The bills window and the bill dialog over a temporary database and the real store: the period's totals and
// due dates, the buttons of a bill's state and the user's rights, the preview that follows the typing, the
// stored calculation of a stored bill, and a draft kept when its approval is refused.

#include "CivilContractWindowsTestSupport.h"

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppFieldValues.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include "ui/testing/uAppWindowParts.h"

namespace {

// An approval the ledger refuses, as a posting that fails inside the approval's transaction.
class TRefusingPosting : public ICivilContractPosting {
public:
    // The text thrown here is what the dialog is expected to show as its status after a refused
    // approval, so the test that uses this class compares against the same words.
    void BillApproved(const TContractBill&, const TCivilContract&, const TContractPerson&) override
    {
        throw ECivilContractError(QString::fromUtf8("Księgowanie rachunku odrzucone."));
    }
    void BillUnapproved(const TContractBill&) override {}
};

// Reads one row of the dialog's calculation by its caption. A row without a value comes back as
// -1, not as zero, so a check for Currency() passes only when the row really holds 0,00.
Currency CalcAmount(const TfrmContractBill& ADialog, const QString& ACaption)
{
    const QVariant value = ADialog.CalcValue(ACaption);
    return value.isNull() ? Currency::FromInt(-1) : value.value<Currency>();
}

// Opens both windows on the fixture's own Store, so a test can act through a window and then read
// the result back from the same database.
class ContractBillFormTest : public CivilContractWindowsTest {
protected:
    // AToday sets the period the window opens on, here March 2025. Passing it in keeps the tests
    // independent of the clock; a test that saves bills in other months has to move the period
    // itself.
    std::unique_ptr<TfrmContractBills> Bills(bool ACanEdit = true, bool ACanPrint = true, TDateTime AToday = Day(2025, 3, 20))
    {
        auto form = std::make_unique<TfrmContractBills>(nullptr, &Store, CompanyRow(), ContractWindowAccess(ACanEdit, ACanPrint), AToday);
        // Answers yes to every question, so withdrawing and deleting go ahead without a user. A
        // test that checks the wording replaces this handler.
        form->Confirmation() = [](const QString&) { return true; };
        return form;
    }
    // The contract is read from the store on each call, while the bill is taken as given: it may
    // be an unsaved one from NewBill or a row read with StoredBill.
    std::unique_ptr<TfrmContractBill> Dialog(int AContract, const TContractBill& ABill, bool ACanEdit = true)
    {
        return std::make_unique<TfrmContractBill>(nullptr, &Store, CompanyRow(), StoredContract(AContract), ABill,
                                                  ContractWindowAccess(ACanEdit));
    }
    // Builds the bill in memory only; it gets a row when a dialog saves it. The number is always
    // asked for 2025, whatever ADay says, so keep the day within that year.
    TContractBill NewBill(int AContract, TDateTime ADay)
    {
        TContractBill b = NewContractBill(StoredContract(AContract), ADay);
        b.Number = Store.NextBillNumber(Company, 2025);
        return b;
    }
};

// The two dates move independently. For March 2025 the 15th of April stands and only the 20th
// moves, past Easter to the 22nd; for May 2025 the 15th of June moves to the 16th and the 20th
// stands. December checks the step into January of the following year.
TEST(ContractBillDueDatesTest, ZusOnThe15thAndPitOnThe20thOfTheNextMonthOrTheNextWorkingDay)
{
    const struct {
        int Year, Month;
        TDateTime Zus, Pit;
    } cases[] = {
        {2025, 3, EncodeDate(2025, 4, 15), EncodeDate(2025, 4, 22)},  // Easter Sunday and Monday
        {2025, 12, EncodeDate(2026, 1, 15), EncodeDate(2026, 1, 20)},
        {2024, 1, EncodeDate(2024, 2, 15), EncodeDate(2024, 2, 20)},
        {2025, 5, EncodeDate(2025, 6, 16), EncodeDate(2025, 6, 20)},  // a Sunday
        {2025, 10, EncodeDate(2025, 11, 17), EncodeDate(2025, 11, 20)}, // a Saturday
        {2026, 10, EncodeDate(2026, 11, 16), EncodeDate(2026, 11, 20)}, // a Sunday
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZusDueDate(c.Year, c.Month), c.Zus) << c.Year << '-' << c.Month;
        EXPECT_EQ(PitDueDate(c.Year, c.Month), c.Pit) << c.Year << '-' << c.Month;
    }
}

// The totals are sums of the bills' own fields, with nothing recalculated: gross 1000 + 150 = 1150
// and net 800 + 132 = 932, although 1000 less 100 and 50 would be 850. The 50,00 of contributions
// comes from Health alone, the only contribution set.
TEST(ContractBillTotalsTest, TaxIsSplitByModeAndDeductionsAreNamedOnlyWhenThere)
{
    TContractBill advance;
    advance.Gross = Zl("1000");
    advance.Net = Zl("800");
    advance.Tax = Zl("100");
    advance.Health = Zl("50");
    TContractBill lumpSum;
    // Sends this bill's 18,00 to the lump-sum figure. The other bill keeps its default mode and
    // its 100,00 is counted as an advance.
    lumpSum.TaxMode = ctmLumpSum;
    lumpSum.Gross = Zl("150");
    lumpSum.Tax = Zl("18");
    lumpSum.Net = Zl("132");
    EXPECT_EQ(BillTotalsText({advance, lumpSum}),
              QString::fromUtf8("Rachunków: 2; brutto 1 150,00 zł; do wypłaty 932,00 zł; składki ZUS razem 50,00 zł; zaliczki PIT 100,00 zł; "
                                "podatek zryczałtowany 18,00 zł."));
    // The exact comparison above shows that the text ends after the taxes while there are no
    // deductions. With 40,00 set, the deduction sentence is added as the last one.
    advance.DeductionTotal = Zl("40");
    EXPECT_TRUE(BillTotalsText({advance}).endsWith(QString::fromUtf8(" Potrącenia egzekucyjne (komornik): 40,00 zł.")));
}

TEST_F(ContractBillFormTest, TheMonthShowsItsTotalsAndDueDatesAndTheWholeYearNone)
{
    // Two bills fall in the month the window opens on. The third lies in another year and month,
    // so each change of period below gives a count that tells whether the filter worked.
    SavedBill(Contract, Day(2025, 3, 10));
    SavedBill(Contract, Day(2025, 3, 20));
    SavedBill(Contract, Day(2024, 11, 5));
    auto form = Bills();
    EXPECT_EQ(form->TitleText(), QString::fromUtf8("Rachunki do umów"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Rok wypłaty:")->currentText(), QStringLiteral("2025"));
    // Years are listed newest first and start one year after the window's today, so 2026 stands
    // above the selected 2025.
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Rok wypłaty:")->itemText(0), QStringLiteral("2026"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Rok wypłaty:")->itemText(WindowPart<TFilterComboBox>(form, "Rok wypłaty:")->count() - 1),
              QStringLiteral("2020"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Miesiąc:")->currentText(), QStringLiteral("marzec"));
    EXPECT_EQ(form->Items().size(), 2);
    // Gross 5 000,00 less 3 611,66 paid out and 426,00 of tax leaves 962,34, yet the contributions
    // come to 1 986,34: that total also holds contributions that are not taken from the gross.
    EXPECT_EQ(form->SummaryLabel()->text(),
              QString::fromUtf8("Rachunków: 2; brutto 5 000,00 zł; do wypłaty 3 611,66 zł; składki ZUS razem 1 986,34 zł; zaliczki PIT "
                                "426,00 zł; podatek zryczałtowany 0,00 zł. Terminy: ZUS do 15.04.2025, PIT do 22.04.2025."));

    // Index 0 of the month list stands for the whole year. The count stays at 2 because the third
    // bill belongs to 2024.
    WindowPart<TFilterComboBox>(form, "Miesiąc:")->setCurrentIndex(0);
    EXPECT_EQ(form->Items().size(), 2);
    EXPECT_FALSE(form->SummaryText().contains(QStringLiteral("Terminy"))) << "the whole year has no due dates";

    // Month 0 means the whole year. 2017 is not in the list, so the box has no selection, and
    // without a selected year the bills are not narrowed by year.
    form->SetPeriod(2017, 0);
    EXPECT_EQ(WindowPart<TFilterComboBox>(form, "Rok wypłaty:")->currentIndex(), -1);
    EXPECT_EQ(form->Items().size(), 3) << "a year not listed shows every year";
    EXPECT_FALSE(form->SummaryText().contains(QStringLiteral("Terminy")));

    // Contributions for November are due in December; 15.12.2024 is a Sunday, hence the 16th.
    form->SetPeriod(2024, 11);
    ASSERT_EQ(form->Items().size(), 1);
    EXPECT_TRUE(form->SummaryText().endsWith(QString::fromUtf8(" Terminy: ZUS do 16.12.2024, PIT do 20.12.2024.")));
}

// One bill of each state is shown under different rights. Edit stays enabled in every case, even
// for an approved bill or a user without the right to change, since the dialog then opens as a
// preview. Delete and approve need a draft and the right to edit; withdrawing needs an approved
// bill and that same right.
TEST_F(ContractBillFormTest, ButtonsFollowTheBillsStateAndTheRights)
{
    const TContractBill draft = SavedBill(Contract, Day(2025, 3, 10));
    const TContractBill approved = SavedBill(Contract, Day(2025, 3, 20));
    Store.ApproveBill(approved.Id, QStringLiteral("kadry"));
    const TContractBillPrintProc print = [](const TContractBill&) {};
    struct {
        bool Edit, Print;
        int Bill;
        bool EditOn, DeleteOn, ApproveOn, UnapproveOn, PrintShown;
    } cases[] = {
        {true, true, approved.Id, true, false, false, true, true},
        {true, true, draft.Id, true, true, true, false, true},
        {false, true, approved.Id, true, false, false, false, true},
        {false, true, draft.Id, true, false, false, false, true},
        {true, false, draft.Id, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "edit " << c.Edit << ", print " << c.Print << ", bill " << c.Bill);
        auto form = Bills(c.Edit, c.Print);
        // Set in every case, so that the print button depends on the right alone. The form after
        // the loop checks the reverse: the right is there but the procedure is not.
        form->SetPrintProc(print);
        // The buttons follow the selected row, so the checks below mean nothing unless this bill
        // is selected.
        ASSERT_TRUE(form->SelectBill(c.Bill));
        EXPECT_EQ(WindowPart<QPushButton>(form, "Edytuj")->isEnabled(), c.EditOn);
        EXPECT_EQ(WindowPart<QPushButton>(form, "Usuń")->isEnabled(), c.DeleteOn);
        EXPECT_EQ(WindowPart<QPushButton>(form, "Zatwierdź")->isEnabled(), c.ApproveOn);
        EXPECT_EQ(WindowPart<QPushButton>(form, "Cofnij zatwierdzenie")->isEnabled(), c.UnapproveOn);
        EXPECT_EQ(!WindowPart<QPushButton>(form, "Drukuj rachunek")->isHidden(), c.PrintShown);
        // Compares two truths: the read-only message has to be there without the edit right and
        // absent with it.
        EXPECT_EQ(form->StatusText() == QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów."), !c.Edit);
    }
    auto unset = Bills();
    EXPECT_TRUE(WindowPart<QPushButton>(unset, "Drukuj rachunek")->isHidden()) << "no print procedure, no print button";
    EXPECT_FALSE(unset->PrintBill());
}

// A single bill goes through approval, withdrawal, a refused approval and deletion. The order
// matters, because a bill can be deleted only as a draft.
TEST_F(ContractBillFormTest, ApproveWithdrawAndDeleteSayWhatTheyDidAndTheStoreRefusesAnUnsignedUser)
{
    const TContractBill bill = SavedBill(Contract, Day(2025, 3, 10));
    auto form = Bills();
    QStringList asked;
    // Collects the questions in the order asked and agrees to each. They are read with value(),
    // which yields an empty string for a missing entry, so a question never asked fails the
    // comparison instead of stopping the run.
    form->Confirmation() = [&asked](const QString& AQuestion) {
        asked << AQuestion;
        return true;
    };
    ASSERT_TRUE(form->SelectBill(bill.Id));
    EXPECT_TRUE(form->ApproveBill());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zatwierdzono rachunek R/1/2025."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(StoredBill(bill.Id).Status, cbsApproved);
    EXPECT_TRUE(asked.isEmpty()) << "an approval asks nothing";

    EXPECT_TRUE(form->UnapproveBill());
    EXPECT_EQ(asked.value(0),
              QString::fromUtf8("Cofnąć zatwierdzenie rachunku R/1/2025? Zapisy w księdze z rachunku zostaną usunięte."));
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Cofnięto zatwierdzenie rachunku R/1/2025."));
    EXPECT_EQ(StoredBill(bill.Id).Status, cbsDraft);

    {
        // The window thinks the user may edit; the store asks the signed-in user, who may not.
        TSessionUserScope viewer(std::make_shared<TFixedSessionUser>(QStringLiteral("gosc"), QStringList{}));
        // The refusal reaches the window as an error status and a false result, and the row stays
        // a draft. The viewer is signed in only until the end of this block.
        EXPECT_FALSE(form->ApproveBill());
        EXPECT_TRUE(form->StatusIsError());
        EXPECT_FALSE(form->StatusText().isEmpty());
        EXPECT_EQ(StoredBill(bill.Id).Status, cbsDraft);
    }

    // Runs after the viewer's scope has ended, so the earlier user is signed in again. The
    // question is the second one collected, since neither approval asked anything.
    EXPECT_TRUE(form->DeleteBill());
    EXPECT_EQ(asked.value(1), QString::fromUtf8("Usunąć rachunek R/1/2025 (Nowak Anna)?"));
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Usunięto rachunek R/1/2025."));
    EXPECT_TRUE(form->Items().isEmpty());
}

// A locked ledger month does not stop the approval here: ApproveBill still returns true and the
// warning is added to the usual text, with the status marked as an error.
TEST_F(ContractBillFormTest, AnApprovalWarningTurnsTheStatusIntoAnError)
{
    TCivilContractRepository::RegisterBillLedgerLockCheck(QStringLiteral("test"), [](TDbConnection&, const TContractBill&,
                                                                                      TContractBillLedgerAction) {
        // Reports March 2025 as locked for whatever bill and action it is asked about; this
        // matches the month of the bill saved below.
        return TLedgerMonthLock::Make(2025, 3, QStringLiteral("KH"));
    });
    TContractBill bill = SavedBill(Contract, Day(2025, 3, 10));
    // Starts as true so that the check below proves the function clears the flag itself.
    bool isError = true;
    EXPECT_EQ(BillApprovalStatusText(&Store, bill, QStringLiteral("Tekst."), isError), QStringLiteral("Tekst."));
    EXPECT_FALSE(isError) << "a draft carries no approval warning";
    auto form = Bills();
    ASSERT_TRUE(form->SelectBill(bill.Id));
    EXPECT_TRUE(form->ApproveBill());
    // The form approved the row in the store, while this local copy is still a draft. It has to be
    // marked approved before its warning is asked for, as a draft has none.
    bill.Status = cbsApproved;
    // Has to be read while the lock check is still registered, as the warning comes from it.
    const QString warning = Store.BillApproveWarning(bill);
    // The check is registered on the class, not on this test's Store, so if left in place it would
    // go on answering for later tests in the same run.
    TCivilContractRepository::UnregisterBillLedgerLockCheck(QStringLiteral("test"));
    ASSERT_FALSE(warning.isEmpty());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zatwierdzono rachunek R/1/2025. ") + warning);
    EXPECT_TRUE(form->StatusIsError());
    // Without a store there is nobody to ask for a warning, so the text comes back unchanged even
    // for an approved bill.
    EXPECT_EQ(BillApprovalStatusText(nullptr, bill, QStringLiteral("Tekst."), isError), QStringLiteral("Tekst."));
    EXPECT_FALSE(isError);
}

TEST_F(ContractBillFormTest, ANewBillIsPreviewedEmptyUntilItHasAPaymentDayAndThenFollowsTheTyping)
{
    TContractBill bill = NewBill(Contract, Day(2025, 3, 10));
    // Zero stands for no payment day. The day decides the month of contributions and tax, so the
    // calculation stays empty without it and Save refuses.
    bill.PaymentDate = 0;
    auto dialog = Dialog(Contract, bill);
    EXPECT_EQ(dialog->TitleText(), QStringLiteral("Nowy rachunek"));
    EXPECT_EQ(dialog->SubtitleText(), QStringLiteral("Umowa zlecenia UZ/1/2025 - Nowak Anna"));
    EXPECT_EQ(WindowPart<QLabel>(dialog, "lblRate")->text(), QString::fromUtf8("Wynagrodzenie w umowie: 2 500,00 zł."));
    EXPECT_TRUE(dialog->CalcValue(QStringLiteral("Ubezpieczenia")).isNull());
    EXPECT_EQ(dialog->CalcNote(QStringLiteral("Ubezpieczenia")), QString::fromUtf8("Bez składek ZUS"));
    EXPECT_EQ(dialog->CalcNote(QStringLiteral("Opodatkowanie")), QStringLiteral("Zaliczka na podatek (PIT-4R, PIT-11)"));
    for (const char* zero : {"Koszty uzyskania przychodu", "Podstawa zaliczki", "Zaliczka na podatek", "Do wypłaty", "Składki ZUS razem"})
        EXPECT_EQ(CalcAmount(*dialog, QString::fromUtf8(zero)), Currency()) << zero;
    // With no contributions worked out yet, the payer's cost is just the gross of 2 500,00 taken
    // from the contract.
    EXPECT_EQ(CalcAmount(*dialog, QString::fromUtf8("Koszt płatnika")), Zl("2500")) << "the gross typed";
    EXPECT_FALSE(dialog->Save(false));
    EXPECT_EQ(dialog->StatusText(), QString::fromUtf8("Podaj dzień wypłaty (miesiąc składek ZUS i zaliczki PIT)."));
    dialog->show();
    EXPECT_EQ(CaptionsWithoutLetter(dialog.get(), {QString::fromUtf8("Wyliczenie rachunku:")}), QStringList())
        << "the result table is reached by its letter";
    dialog->hide();

    // Setting the field is enough to recalculate; no other call is made. The net must then lie
    // below the gross, because contributions and tax come off it.
    SetDateEditValue(WindowPart<TDateEdit>(dialog, "Dzień wypłaty:"), Day(2025, 3, 10));
    EXPECT_EQ(dialog->CalcNote(QStringLiteral("Ubezpieczenia")), QString::fromUtf8("Obowiązkowe ubezpieczenia społeczne i zdrowotne"));
    const Currency net = CalcAmount(*dialog, QString::fromUtf8("Do wypłaty"));
    EXPECT_GT(net, Zl("1500"));
    EXPECT_LT(net, Zl("2500"));
    WindowPart<TNumberEdit>(dialog, "Kwota brutto (przychód):")->SetValue(1000.0);
    EXPECT_LT(CalcAmount(*dialog, QString::fromUtf8("Do wypłaty")), Zl("1000")) << "the gross recalculates";
    EXPECT_TRUE(Store.GetBills(Company, TContractBillFilter::ForContract(Contract)).isEmpty()) << "typing stores nothing";
}

TEST_F(ContractBillFormTest, HoursOfAnHourlyContractSetTheGrossToTheGrosz)
{
    const int hourly = AddHourlyContract(QStringLiteral("UZ/2/2025"), "35.50");
    auto dialog = Dialog(hourly, NewBill(hourly, Day(2025, 3, 10)));
    EXPECT_EQ(WindowPart<QLabel>(dialog, "lblRate")->text(), QString::fromUtf8("Stawka 35,50 zł za godzinę - kwota brutto z liczby godzin."));
    // The gross is hours times the rate of 35,50, rounded to the grosz: 1.5 hours give 53,25, and
    // 0.01 hour gives 0,355, which rounds up to 0,36.
    const struct {
        double Hours;
        const char* Gross;
    } cases[] = {{10, "355"}, {1.5, "53.25"}, {0.01, "0.36"}};
    for (const auto& c : cases) {
        WindowPart<TNumberEdit>(dialog, "Liczba godzin:")->SetValue(c.Hours);
        EXPECT_EQ(dialog->ReadBill().Gross, Zl(c.Gross)) << c.Hours;
        EXPECT_EQ(CalcAmount(*dialog, QString::fromUtf8("Koszt płatnika")) >= Zl(c.Gross), true) << "recalculated at " << c.Hours;
    }
    // The loop leaves 0.01 hour in the field. Going back to 10 hours makes the gross 355 again,
    // which the bounds on the net below rely on.
    WindowPart<TNumberEdit>(dialog, "Liczba godzin:")->SetValue(10.0);
    EXPECT_EQ(dialog->CalcNote(QStringLiteral("Ubezpieczenia")), QString::fromUtf8("Obowiązkowe ubezpieczenia społeczne i zdrowotne"));
    EXPECT_GT(CalcAmount(*dialog, QString::fromUtf8("Do wypłaty")), Zl("200"));
    EXPECT_LT(CalcAmount(*dialog, QString::fromUtf8("Do wypłaty")), Zl("355"));
}

TEST_F(ContractBillFormTest, AStoredBillShowsItsStoredCalculationUntilTheFirstChange)
{
    const TContractBill bill = SavedBill(Contract, Day(2025, 3, 10));
    // The rates changed since: what is stored is what the bill said.
    Exec(QStringLiteral("UPDATE umowa_rachunek SET do_wyplaty = 1234.56 WHERE id = %1").arg(bill.Id));
    // The dialog gets the row as read after the update, while the local bill keeps the net
    // calculated when it was saved. The two differ, so each check shows which of them is
    // displayed.
    auto dialog = Dialog(Contract, StoredBill(bill.Id));
    EXPECT_EQ(dialog->TitleText(), QStringLiteral("Rachunek R/1/2025"));
    EXPECT_EQ(CalcAmount(*dialog, QString::fromUtf8("Do wypłaty")), Zl("1234.56"));
    WindowPart<TNumberEdit>(dialog, "Kwota brutto (przychód):")->SetValue(2500.0);
    EXPECT_EQ(CalcAmount(*dialog, QString::fromUtf8("Do wypłaty")), Zl("1234.56")) << "the same value changes nothing";
    // Moves the payment by one day within the same month, so the recalculated net has to equal the
    // one first saved, and 1234,56 disappears.
    SetDateEditValue(WindowPart<TDateEdit>(dialog, "Dzień wypłaty:"), Day(2025, 3, 11));
    EXPECT_EQ(CalcAmount(*dialog, QString::fromUtf8("Do wypłaty")), bill.Net) << "the first change recalculates";
}

TEST_F(ContractBillFormTest, AnApprovedBillOnlyShowsItselfAndPrintsTheStoredBill)
{
    const TContractBill bill = SavedBill(Contract, Day(2025, 3, 10));
    Store.ApproveBill(bill.Id, QStringLiteral("kadry"));
    auto dialog = Dialog(Contract, StoredBill(bill.Id));
    QList<TContractBill> printed;
    dialog->SetPrintProc([&printed](const TContractBill& ABill) { printed << ABill; });
    EXPECT_EQ(dialog->StatusText(),
              QString::fromUtf8("Rachunek zatwierdzony - podgląd (zmiana po cofnięciu zatwierdzenia na liście rachunków)."));
    QStringList shown;
    // Only buttons with a ModalResult count as the dialog's own, which leaves out other buttons
    // inside it. The ampersand that marks the shortcut letter is removed before comparing.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (!button->isHidden() && button->property("ModalResult").isValid())
            shown << button->text().remove(u'&');
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Drukuj"), QStringLiteral("Zamknij")}));
    EXPECT_FALSE(WindowPart<TNumberEdit>(dialog, "Kwota brutto (przychód):")->isEnabled());
    EXPECT_FALSE(dialog->Save(false));
    ShownButton(dialog.get(), QStringLiteral("Drukuj"))->click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Id, bill.Id);

    // This bill is an unsaved draft, so it is the missing right, not the bill's state, that makes
    // the dialog read-only and takes its save button away.
    auto viewer = Dialog(Contract, NewBill(Contract, Day(2025, 3, 12)), false);
    EXPECT_EQ(viewer->StatusText(), QString::fromUtf8("Tylko podgląd."));
    EXPECT_EQ(ShownButton(viewer.get(), QStringLiteral("Zapisz")), nullptr);
}

TEST_F(ContractBillFormTest, ARefusedApprovalKeepsTheStoredDraftAndTheNextSaveUpdatesIt)
{
    // Must be set before the dialog saves: the posting is called while the bill is being approved,
    // and its exception makes the approval fail.
    Store.SetPosting(std::make_shared<TRefusingPosting>());
    auto dialog = Dialog(Contract, NewBill(Contract, Day(2025, 3, 10)));
    // Save(true) stores the bill and then approves it. The failed approval makes it return false,
    // but the draft stored in the first step remains.
    EXPECT_FALSE(dialog->Save(true));
    EXPECT_EQ(dialog->StatusText(), QString::fromUtf8("Księgowanie rachunku odrzucone."));
    EXPECT_TRUE(dialog->StatusIsError());
    TContractBills stored = Store.GetBills(Company, TContractBillFilter::ForContract(Contract));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Status, cbsDraft);
    // The dialog has taken over the id of the stored row. Without it the next save would insert a
    // second bill instead of updating this one.
    EXPECT_EQ(dialog->Bill().Id, stored[0].Id);

    WindowPart<TNumberEdit>(dialog, "Kwota brutto (przychód):")->SetValue(2000.0);
    EXPECT_TRUE(dialog->Save(false));
    stored = Store.GetBills(Company, TContractBillFilter::ForContract(Contract));
    ASSERT_EQ(stored.size(), 1) << "the same row, not a second bill";
    EXPECT_EQ(stored[0].Gross, Zl("2000"));
    EXPECT_EQ(dialog->Bill().Gross, Zl("2000"));

    // Removes the refusing posting, so the same draft can now be approved from a new dialog.
    Store.SetPosting({});
    auto again = Dialog(Contract, dialog->Bill());
    EXPECT_TRUE(again->Save(true));
    EXPECT_EQ(again->Bill().Status, cbsApproved) << "the dialog holds the approved bill";
}

TEST_F(ContractBillFormTest, EditingFromTheListReportsAnApprovalMadeInTheDialog)
{
    const TContractBill bill = SavedBill(Contract, Day(2025, 3, 10));
    auto form = Bills();
    // Stands in for opening the dialog from the list. The bill comes in by reference and has to be
    // written back after saving, because the list learns from it that the bill is now approved;
    // false means nothing was saved.
    form->Editor() = [this](TContractBill& ABill) {
        auto dialog = Dialog(Contract, ABill);
        if (!dialog->Save(true))
            return false;
        ABill = dialog->Bill();
        return true;
    };
    ASSERT_TRUE(form->SelectBill(bill.Id));
    EXPECT_TRUE(form->EditBill());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zatwierdzono rachunek R/1/2025."));
    EXPECT_EQ(form->Items().at(form->SelectedBillIndex()).Status, cbsApproved);
    // April 2025 has no bills, so nothing is selected and editing ends with a request to select
    // one, without calling the editor.
    form->SetPeriod(2025, 4);
    EXPECT_FALSE(form->EditBill());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zaznacz rachunek na liście."));
}

} // namespace

// The form keeps a pointer to the Store inside the context, so the context is handed over with the
// form and has to live as long as the window does.
ARDENO_APP_WINDOW(ContractBillsForm, [] {
    auto context = std::make_shared<TContractWindowContext>();
    auto form = std::make_unique<TfrmContractBills>(nullptr, &context->Store, context->Store.CompanyById(context->Company),
                                                    ContractWindowAccess(), 0);
    // The list hides its print button while no procedure is set; an empty one lets the sample show
    // it.
    form->SetPrintProc([](const TContractBill&) {});
    return AppWindowSample(std::move(form), context);
});
ARDENO_APP_WINDOW(ContractBillForm, [] {
    auto context = std::make_shared<TContractWindowContext>();
    // The rates have to be in the store before the dialog is built, since it calculates the bill
    // from them.
    UseContractRates(context->Store);
    TCivilContract contract = NewCivilContract(context->Company, 0, ckMandate, EncodeDate(2025, 3, 1));
    // The contract is built in memory and not saved here, so its id and number are filled in by
    // hand.
    contract.Id = 1;
    contract.Number = QStringLiteral("UZ/1/2025");
    contract.Amount = Currency::FromInt(2500);
    TContractBill bill = NewContractBill(contract, EncodeDate(2025, 3, 10));
    bill.Number = QStringLiteral("R/1/2025");
    auto form = std::make_unique<TfrmContractBill>(nullptr, &context->Store, context->Store.CompanyById(context->Company), contract,
                                                   bill, ContractWindowAccess());
    form->SetPrintProc([](const TContractBill&) {});
    return AppWindowSample(std::move(form), context);
});
