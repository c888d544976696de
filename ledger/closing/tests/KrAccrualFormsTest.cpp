// The accruals list, the accrual editor and the schedule-line dialog, driven offscreen.

#include "KrAccrualTestSupport.h"
#include "db/uCompanyRepository.h"
#include "ledger/closing/uKrAccrualForm.h"
#include "ledger/closing/uKrAccrualsForm.h"
#include "ledger/windows/uKrJournalUi.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Builds the access record handed to a window; the user name is fixed and the journal permissions
// are the one part that varies. It steers what the window enables, while the store consults the
// session user instead, so a test can set the two against each other.
TKrAccrualAccess KrAcfAccess(TUserPermissions APermissions)
{
    TKrAccrualAccess a;
    a.UserName = QStringLiteral("anna");
    a.Journal = APermissions;
    return a;
}

// Namespace constants are built in the order they stand here, and both come from KrAcfAccess, so
// they stay below it.
const TKrAccrualAccess KrAcfFull = KrAcfAccess({upView, upAdd, upEdit, upDelete});
const TKrAccrualAccess KrAcfViewer = KrAcfAccess({upView});

// One text shared by the list and the editor: the viewer test compares both status lines with it,
// so a change of wording in one window alone fails there.
const QString KrAcfReadOnly = QStringLiteral("Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - dokumenty księgowe”.");

// Types into the focused widget; a Polish letter goes as its own key event.
void KrAcfType(QWidget* AWidget, const QString& AText)
{
    // keyClicks reduces a character to Latin-1 before it makes the key event, and letters such as
    // "ł" or "ż" have no place there. Those go out with Key_unknown and carry the letter as the
    // event's text, which is what an edit field inserts.
    for (const QChar ch : AText)
        if (ch.unicode() < 128)
            QTest::keyClicks(AWidget, QString(ch));
        else
            QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(ch), {});
}

// Replaces a field's content by key events alone: focus, Ctrl+A, Delete, then the new text.
// Without the select and delete the text would be added to what the field already shows. Setting
// the value from code would pass by the key handling that the schedule tests are about.
void KrAcfRetype(QWidget* AWidget, const QString& AText)
{
    AWidget->setFocus();
    QTest::keyClick(AWidget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(AWidget, Qt::Key_Delete);
    KrAcfType(AWidget, AText);
}

} // namespace

// Fixture for the three windows over a real store: the repositories, the company id and the year
// come from the base class. The list's question box and editor dialog are replaced by callbacks
// that record into the members below, so no modal window waits for a user.
class KrAccrualFormsTest : public KrAccrualStoreTest {
protected:
    TCompany Company;
    // Questions asked by the list, in order; a test reads the last one, or the count to prove that
    // a question was put at all.
    QStringList Questions;
    // The reply to each question; a test may change it between two calls on the same form, since
    // the callback reads it when asked.
    bool Answer = true;
    // Copy of the accrual the list last handed to its editor, taken before anything could change
    // it.
    TKrAccrual Edited;
    int EditorCalls = 0;

    // The base class goes first, because the lookup needs the Companies and Firm that come from
    // it.
    void SetUp() override
    {
        KrAccrualStoreTest::SetUp();
        Companies.FindById(Firm, Company);
    }
    // Builds the accruals list for the test year without showing it. The callbacks hold a pointer
    // to the fixture, so a form must not outlive its test; the tests keep it in a local
    // unique_ptr, which goes before the fixture does.
    std::unique_ptr<TfrmKrAccruals> List(const TKrAccrualAccess& AAccess)
    {
        auto form = std::make_unique<TfrmKrAccruals>(nullptr, &Accruals, Company, AAccess, Year.Id);
        form->Confirm() = [this](const QString& AQuestion) {
            Questions << AQuestion;
            return Answer;
        };
        // Returning false plays a user who cancels: nothing is saved, and AddAccrual and
        // EditSelected on the list report false as well.
        form->EditorFunc() = [this](TKrAccrual& AAccrual) {
            ++EditorCalls;
            Edited = AAccrual;
            return false;
        };
        return form;
    }
    // The real editor over the same store as the list, with full rights unless a test passes
    // others.
    std::unique_ptr<TfrmKrAccrual> Editor(const TKrAccrual& AAccrual, const TKrAccrualAccess& AAccess = KrAcfFull)
    {
        return std::make_unique<TfrmKrAccrual>(nullptr, &Accruals, Company, AAccess, AAccrual);
    }
    // Starts from InitKrAccrual's defaults for the kind and sets the twelve months of 2025. Name,
    // counter account and amount are left to the test; with no amount the editor's schedule starts
    // empty.
    TKrAccrual NewAccrual(TKrAccrualKind AKind = kmkPrepaidCost)
    {
        TKrAccrual a;
        InitKrAccrual(a, Firm, AKind);
        a.DateFrom = EncodeDate(2025, 1, 1);
        a.DateTo = EncodeDate(2025, 12, 31);
        return a;
    }
    // Renders a schedule as texts such as "31.01.2025 400.00", so that one comparison covers the
    // number of lines, their order, days and amounts.
    static QStringList LineTexts(const TKrAccrual& AAccrual)
    {
        QStringList r;
        for (const TKrAccrualLine& l : AAccrual.Lines)
            r << DateToStr(l.Date) + u' ' + l.Amount.ToPlainString(2);
        return r;
    }
};

// Follows one month from selection to posting, then tries deletion in its three outcomes: barred
// by a posting, declined by the user, carried out.
TEST_F(KrAccrualFormsTest, TheListPostsAMonthOnceAndShowsWhatIsLeft)
{
    const TKrAccrual insurance = AddAccrual(QStringLiteral("Ubezpieczenie floty"), "1200.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    AddAccrual(QStringLiteral("Premia roczna"), "600.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31), kmkAccruedCost);
    auto form = List(KrAcfFull);
    ASSERT_EQ(GridRowCount(form->View()), 2);
    EXPECT_EQ(form->MonthCombo()->currentText(), QStringLiteral("12/2025")) << "today lies after the year";
    // The row order is not taken for granted: the accrued cost is found by the text in column 1.
    // With exactly two rows, "1 - accrued" is then the other one.
    int accrued = -1;
    for (int row = 0; row < 2; ++row)
        if (GetGridValue(form->View(), row, 1).toString() == QStringLiteral("RMK bierne"))
            accrued = row;
    ASSERT_GE(accrued, 0);
    // For an accrued cost these two cells must be null rather than zero; the prepaid cost has a
    // value in column 12.
    EXPECT_TRUE(GetGridValue(form->View(), accrued, 12).isNull());
    EXPECT_TRUE(GetGridValue(form->View(), accrued, 13).isNull());
    EXPECT_FALSE(GetGridValue(form->View(), 1 - accrued, 12).isNull());

    ASSERT_TRUE(form->SelectMonth(3));
    // March takes 1200 ÷ 12 = 100,00 from the insurance and 600 ÷ 12 = 50,00 from the bonus,
    // together 150,00 in two lines.
    EXPECT_TRUE(form->SummaryLabel()->text().contains(QStringLiteral("; do zaksięgowania w 03/2025: 2 poz. (150,00)")))
        << form->SummaryLabel()->text().toStdString();
    EXPECT_TRUE(form->PostMonth()) << form->StatusText().toStdString();
    TKrAccrual stored = Accruals.GetAccrual(insurance.Id);
    // The schedule begins in January at index 0, so index 2 is March. The accrual is read again
    // from the store, because the object returned by AddAccrual dates from before the posting.
    const TKrAccrualLine march = stored.Lines[2];
    ASSERT_TRUE(march.IsPosted());
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Utworzono dokument %s w buforze (rozliczenia międzyokresowe 03/2025, 150,00) - "
                                                        "sprawdź i zatwierdź."),
                                         march.DocumentNumber));
    EXPECT_FALSE(form->StatusIsError());
    // The second posting finds no open line: it returns false with a plain message, and the
    // document count below stays at one.
    EXPECT_FALSE(form->PostMonth());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak pozycji rozliczeń do zaksięgowania w 03/2025."));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 1);

    // A posted accrual cannot be deleted; an unposted one asks first.
    ASSERT_TRUE(LocateGridRow(form->View(), insurance.Id, 0));
    EXPECT_FALSE(form->DeleteButton()->isEnabled());
    // Stored past the form, so the list does not know it until LoadData reads again. The id passed
    // there also selects the row, which is why the delete button can be checked without locating
    // it.
    TKrAccrual fresh = AddAccrual(QStringLiteral("Abonament"), "300.00", EncodeDate(2025, 4, 1), EncodeDate(2025, 6, 30));
    form->LoadData(fresh.Id);
    EXPECT_TRUE(form->DeleteButton()->isEnabled());
    // The same call is made twice with opposite replies; the second can succeed only because the
    // declined first one left the accrual in place.
    Answer = false;
    EXPECT_FALSE(form->DeleteSelected());
    EXPECT_EQ(Questions.last(), QStringLiteral("Usunąć rozliczenie „Abonament” z harmonogramem?"));
    Answer = true;
    EXPECT_TRUE(form->DeleteSelected());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto rozliczenie „Abonament”."));
    EXPECT_EQ(GridRowCount(form->View()), 2);
}

TEST_F(KrAccrualFormsTest, AddingStartsTheEditorWithTheFilteredKindAndATwelveMonthPeriod)
{
    auto form = List(KrAcfFull);
    struct Case {
        int Filter;
        TKrAccrualKind Kind;
        const char* Account;
    };
    // Filter 0 names no kind and falls back to a prepaid cost on 640; filter 3 is deferred
    // revenue, as the item text checked at the end confirms, and leads to 845.
    for (const Case& c : {Case{0, kmkPrepaidCost, "640"}, Case{3, kmkDeferredRevenue, "845"}}) {
        form->KindCombo()->setCurrentIndex(c.Filter);
        // False because the replaced editor cancels; what the list proposed is read from Edited. A
        // cancelled editor leaves the status line empty.
        EXPECT_FALSE(form->AddAccrual());
        EXPECT_EQ(Edited.Kind, c.Kind) << c.Filter;
        EXPECT_EQ(Edited.AccrualAccount, QString::fromLatin1(c.Account));
        // The year does not hold today: its first month starts the period.
        EXPECT_EQ(Edited.DateFrom, EncodeDate(2025, 1, 1));
        EXPECT_EQ(Edited.DateTo, EncodeDate(2025, 12, 31));
        EXPECT_TRUE(form->StatusText().isEmpty());
    }
    EXPECT_EQ(form->KindCombo()->itemText(3), QStringLiteral("Rozliczenie międzyokresowe przychodów"));
}

TEST_F(KrAccrualFormsTest, TheLongTermPartIsTransferredWithItsReversal)
{
    // With no accrual stored the question is still asked, since the list learns that there is
    // nothing to transfer only from the attempt.
    auto empty = List(KrAcfFull);
    EXPECT_FALSE(empty->TransferLongTerm());
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Przeksięgować część długoterminową rozliczeń na dzień bilansowy 31.12.2025?")));
    EXPECT_EQ(empty->StatusText(), QStringLiteral("Brak części długoterminowej rozliczeń na dzień 31.12.2025."));

    // 3600 over 36 months is 100 a month. On 31.12.2025 there remain 24 months, 2400; the 12
    // months of 2026 are short-term, which leaves 1200 for 2027 as the long-term part.
    AddAccrual(QStringLiteral("Licencja trzyletnia"), "3600.00", EncodeDate(2025, 1, 1), EncodeDate(2027, 12, 31));
    // The reversal is booked in the following year, so that year must exist for the transfer to
    // bring its reversal along.
    AddYear(2026);
    auto form = List(KrAcfFull);
    // Declining is no error: the call returns false and the status line stays empty, unlike the
    // case above where nothing was found.
    Answer = false;
    EXPECT_FALSE(form->TransferLongTerm());
    EXPECT_TRUE(form->StatusText().isEmpty());
    Answer = true;
    EXPECT_TRUE(form->TransferLongTerm()) << form->StatusText().toStdString();
    // Ids of the two documents, filled by the store; the texts below are built from them, so the
    // window is checked against what was really saved.
    qint32 transfer = 0, reversal = 0;
    ASSERT_TRUE(Accruals.GetLongTermTransfer(Year.Id, transfer, reversal));
    ASSERT_NE(reversal, 0);
    EXPECT_EQ(form->StatusText(), Format(QStringLiteral("Utworzono dokument %s w buforze (część długoterminowa %s) i odwrócenie %s - "
                                                        "sprawdź i zatwierdź."),
                                         Journals.DocumentNumber(transfer), FormatKrAmount(KrAcrAmount("1200")),
                                         Journals.DocumentNumber(reversal)))
        << form->StatusText().toStdString();
    // After the transfer the summary line must name both documents without the test reloading the
    // form.
    EXPECT_TRUE(form->SummaryLabel()->text().endsWith(QStringLiteral("; część długoterminowa: ") + Journals.DocumentNumber(transfer) +
                                                      QStringLiteral(", odwrócenie ") + Journals.DocumentNumber(reversal) + u'.'));
}

TEST_F(KrAccrualFormsTest, AViewerSeesEverythingAndChangesNothing)
{
    const TKrAccrual a = AddAccrual(QStringLiteral("Ubezpieczenie"), "1200.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    auto list = List(KrAcfViewer);
    EXPECT_EQ(list->StatusText(), KrAcfReadOnly);
    EXPECT_FALSE(list->StatusIsError());
    ASSERT_TRUE(LocateGridRow(list->View(), a.Id, 0));
    for (QPushButton* b : {list->NewButton(), list->DeleteButton(), list->PostButton(), list->LongTermButton()})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // Editing stays open to a viewer as the way to look at the details. EditSelected returns false
    // because the replaced editor cancels, and the call count proves that it was opened.
    EXPECT_TRUE(list->EditButton()->isEnabled());
    EXPECT_TRUE(list->EditSelected() == false && EditorCalls == 1);
    // Called past its disabled button: the method itself has to refuse too.
    EXPECT_FALSE(list->PostMonth());

    auto editor = Editor(Accruals.GetAccrual(a.Id), KrAcfViewer);
    EXPECT_EQ(editor->StatusText(), KrAcfReadOnly);
    // The element type is spelled out because pointers to different widget classes do not deduce
    // to one common type. The class name in the message tells which control was left enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{editor->KindCombo(), editor->NameEdit(), editor->SourceEdit(), editor->SourceDateEdit(),
                                                      editor->AccrualCombo(), editor->LongTermCombo(), editor->CounterCombo(),
                                                      editor->AmountEdit(), editor->DateFromEdit(), editor->DateToEdit(),
                                                      editor->MethodCombo(), editor->TaxModeCombo(), editor->TaxDateEdit(),
                                                      editor->RecalcButton(), editor->AddLineButton(), editor->SaveButton()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(editor->SaveAccrual());
}

// The windows took the user for one who may write; the store asks the signed-in user again.
TEST_F(KrAccrualFormsTest, TheStoreRefusesAUserTheWindowsTookForAnEditor)
{
    AddAccrual(QStringLiteral("Ubezpieczenie"), "1200.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 12, 31));
    auto list = List(KrAcfFull);
    TKrAccrual a = NewAccrual();
    a.Name = QStringLiteral("Abonament");
    a.CounterAccount = QStringLiteral("409");
    a.Amount = KrAcrAmount("120");
    auto editor = Editor(a);
    // The right is taken away after the accrual is stored and both windows are built with full
    // access. Set earlier, it would refuse the preparation; set here, the refusals below have to
    // come from the store.
    SetSessionUser(TFixedSessionUser::EveryRightBut(QStringLiteral("anna"), KrFunctionJournal));
    ASSERT_TRUE(list->SelectMonth(3));
    EXPECT_FALSE(list->PostMonth());
    EXPECT_EQ(list->StatusText(), NoPermissionMessage(upAdd));
    EXPECT_TRUE(list->StatusIsError());
    EXPECT_FALSE(editor->SaveAccrual());
    EXPECT_EQ(editor->StatusText(), NoPermissionMessage(upAdd));
    EXPECT_TRUE(editor->StatusIsError());
    EXPECT_EQ(editor->NameEdit()->text(), QStringLiteral("Abonament")) << "the input stays";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_dokument"), 0);
    // The one row is the accrual stored at the start; "Abonament" did not get in.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kr_rmk"), 1);
}

TEST_F(KrAccrualFormsTest, AnAccountOutsideTheOfferedListIsShownAndPassedOnAsTyped)
{
    TKrAccrual a = NewAccrual();
    a.CounterAccount = QStringLiteral("409-07");
    auto editor = Editor(a);
    // An account that is not among the combo's own items is added as the last one and selected, so
    // opening and saving an accrual does not replace its account with another.
    EXPECT_EQ(editor->CounterCombo()->currentText(), QStringLiteral("409-07"));
    EXPECT_EQ(editor->CounterCombo()->itemText(editor->CounterCombo()->count() - 1), QStringLiteral("409-07"));
    EXPECT_EQ(editor->LongTermCombo()->itemText(0), QString()) << "the long-term account may stay empty";
    EXPECT_EQ(editor->ReadAccrual().CounterAccount, QStringLiteral("409-07"));
    // The accrual account was not touched and still holds the default that InitKrAccrual gives a
    // prepaid cost.
    EXPECT_EQ(editor->ReadAccrual().AccrualAccount, QStringLiteral("640"));
}

TEST_F(KrAccrualFormsTest, TheEditorRegeneratesTheScheduleWhileTheAmountIsTyped)
{
    auto editor = Editor(NewAccrual());
    EXPECT_EQ(editor->TitleText(), QStringLiteral("Nowe rozliczenie międzyokresowe"));
    // Without an amount there is nothing to spread, although the period is already set.
    EXPECT_EQ(GridRowCount(editor->View()), 0);
    EXPECT_EQ(editor->ScheduleSummary()->text(), QStringLiteral("Pozycji: 0, suma 0,00."));
    editor->show();
    KrAcfRetype(editor->AmountEdit(), QStringLiteral("300"));
    EXPECT_EQ(GridRowCount(editor->View()), 12) << "the schedule follows the typing, not the leaving of the field";
    // 300 ÷ 12 months = 25 in each line.
    EXPECT_EQ(editor->Accrual().Lines[0].Amount, KrAcrAmount("25"));
    EXPECT_EQ(editor->ScheduleSummary()->text(), QStringLiteral("Pozycji: 12, suma 300,00."));

    // By hand: the lines stay as they are, and the summary shows the difference.
    editor->MethodCombo()->setCurrentIndex(static_cast<int>(kmmManual));
    // Recalculation would overwrite lines set by hand, so it is off in the manual method, and
    // adding a line is on instead.
    EXPECT_FALSE(editor->RecalcButton()->isEnabled());
    EXPECT_TRUE(editor->AddLineButton()->isEnabled());
    // In the manual method a new amount leaves the lines alone: they still sum to 300, and 330 -
    // 300 = 30 is shown as the difference.
    KrAcfRetype(editor->AmountEdit(), QStringLiteral("330"));
    EXPECT_EQ(GridRowCount(editor->View()), 12);
    EXPECT_EQ(editor->ScheduleSummary()->text(), QStringLiteral("Pozycji: 12, suma 300,00, różnica do kwoty 30,00."));
}

// The proposal for a new line is the last day of the first month that has none, with the part of
// the amount not yet spread. The test lowers the first proposal from 900 to 400, so the second
// must offer February with 900 - 400 = 500.
TEST_F(KrAccrualFormsTest, AManualLineIsProposedInTheFirstMonthWithoutOne)
{
    TKrAccrual a = NewAccrual();
    a.Name = QStringLiteral("Remont dachu");
    a.CounterAccount = QStringLiteral("409");
    a.Amount = KrAcrAmount("900");
    a.DateTo = EncodeDate(2025, 3, 31);
    a.Method = kmmManual;
    auto editor = Editor(a);
    QList<TKrAccrualLine> proposed;
    // Stands in for the line dialog: it notes the proposal before changing it, cuts the first one
    // to 400 and accepts the others as offered.
    editor->LineFunc() = [&](TKrAccrualLine& ALine, const TKrAccrual&) {
        proposed << ALine;
        if (proposed.size() == 1)
            ALine.Amount = KrAcrAmount("400");
        return true;
    };
    ASSERT_TRUE(editor->AddLine());
    ASSERT_TRUE(editor->AddLine());
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(proposed[0].Date, EncodeDate(2025, 1, 31));
    EXPECT_EQ(proposed[0].Amount, KrAcrAmount("900"));
    EXPECT_EQ(proposed[1].Date, EncodeDate(2025, 2, 28));
    EXPECT_EQ(proposed[1].Amount, KrAcrAmount("500"));
    EXPECT_EQ(LineTexts(editor->Accrual()), QStringList({"31.01.2025 400.00", "28.02.2025 500.00"}));
    EXPECT_EQ(editor->ScheduleSummary()->text(), QStringLiteral("Pozycji: 2, suma 900,00."));
    EXPECT_TRUE(editor->SaveAccrual()) << editor->StatusText().toStdString();
    EXPECT_EQ(editor->StatusText(), QStringLiteral("Zapisano rozliczenie „Remont dachu”."));
    // Read back by the id that saving gave the editor's accrual, which proves that the hand-made
    // lines were stored and not generated anew.
    EXPECT_EQ(LineTexts(Accruals.GetAccrual(editor->Accrual().Id)), QStringList({"31.01.2025 400.00", "28.02.2025 500.00"}));
}

TEST_F(KrAccrualFormsTest, ChangingTheKindMovesOnlyTheDefaults)
{
    struct Case {
        const char* Name;
        const char* Account;
        TKrAccrualTaxMode Tax;
        const char* WantAccount;
        TKrAccrualTaxMode WantTax;
    };
    // In the first case account and tax mode are still the defaults of a prepaid cost, so the new
    // kind replaces them with 840 and at-date. In the second both were chosen by the user and must
    // survive the change.
    for (const Case& c : {Case{"defaults", "640", kmtBook, "840", kmtAtDate}, Case{"chosen by the user", "641", kmtNone, "641", kmtNone}}) {
        SCOPED_TRACE(c.Name);
        TKrAccrual a = NewAccrual();
        a.AccrualAccount = QString::fromLatin1(c.Account);
        a.TaxMode = c.Tax;
        // With 641 as the accrual account, the long-term account becomes 640, so the two stay
        // different.
        if (a.AccrualAccount == QStringLiteral("641"))
            a.LongTermAccount = QStringLiteral("640");
        auto editor = Editor(a);
        EXPECT_TRUE(editor->LongTermCombo()->isEnabled());
        // The kind combo's items follow the order of the enumeration, which makes the value usable
        // as an index.
        editor->KindCombo()->setCurrentIndex(static_cast<int>(kmkAccruedCost));
        const TKrAccrual read = editor->ReadAccrual();
        EXPECT_EQ(read.AccrualAccount, QString::fromLatin1(c.WantAccount));
        // An accrued cost has no long-term part, so this account is emptied and locked even in the
        // case where the user had chosen it.
        EXPECT_TRUE(read.LongTermAccount.isEmpty());
        EXPECT_FALSE(editor->LongTermCombo()->isEnabled());
        EXPECT_EQ(read.TaxMode, c.WantTax);
        // A tax day means something only in the at-date mode; in the others the field is locked.
        EXPECT_EQ(editor->TaxDateEdit()->isEnabled(), c.WantTax == kmtAtDate);
    }
    auto editor = Editor(NewAccrual());
    editor->KindCombo()->setCurrentIndex(static_cast<int>(kmkAccruedCost));
    EXPECT_EQ(editor->TaxModeCombo()->currentText(), QStringLiteral("W całości w dniu ujęcia podatkowego"));
    EXPECT_TRUE(editor->AccrualCombo()->currentText().startsWith(QStringLiteral("840  ")));
}

TEST_F(KrAccrualFormsTest, APostedAccrualKeepsWhatItsBookingsDependOn)
{
    const TKrAccrual a = AddAccrual(QStringLiteral("Ubezpieczenie"), "300.00", EncodeDate(2025, 1, 1), EncodeDate(2025, 3, 31));
    // 300 over three months: January's 100,00 gets booked, February and March stay open, so one
    // schedule holds both sorts of line.
    Accruals.PostPeriod(Firm, Month(Year.Id, 1).Id, QStringLiteral("anna"));
    const TKrAccrual posted = Accruals.GetAccrual(a.Id);
    auto editor = Editor(posted);
    EXPECT_TRUE(editor->Posted());
    EXPECT_EQ(editor->StatusText(),
              QStringLiteral("Rozliczenie ma zaksięgowane pozycje - rodzaju, kont, kwoty, okresu ani sposobu nie można zmienić."));
    for (QWidget* w : std::initializer_list<QWidget*>{editor->KindCombo(), editor->AccrualCombo(), editor->CounterCombo(),
                                                      editor->AmountEdit(), editor->DateFromEdit(), editor->DateToEdit(),
                                                      editor->RecalcButton()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(editor->MethodCombo()->isEnabled());
    EXPECT_TRUE(editor->NameEdit()->isEnabled());
    EXPECT_TRUE(editor->ScheduleSummary()->text().contains(QStringLiteral(", zaksięgowano 100,00")));

    editor->MethodCombo()->setCurrentIndex(static_cast<int>(kmmManual));
    // The grid's key is the line's number counted from 1: row 1 is the posted January, row 2
    // further down the open February.
    ASSERT_TRUE(LocateGridRow(editor->View(), 1, 0));
    EXPECT_FALSE(editor->EditLineButton()->isEnabled());
    // Called past the disabled button, the method refuses by itself. The message carries the
    // document number in its middle, so just its start and end are compared.
    EXPECT_FALSE(editor->EditLine());
    EXPECT_TRUE(editor->StatusText().startsWith(QStringLiteral("Pozycja jest zaksięgowana (dokument ")));
    EXPECT_TRUE(editor->StatusText().endsWith(QStringLiteral(") - nie można jej zmienić.")));
    EXPECT_TRUE(editor->StatusIsError());
    EXPECT_FALSE(editor->DeleteLine());
    EXPECT_TRUE(editor->StatusText().endsWith(QStringLiteral(") - nie można jej usunąć.")));
    ASSERT_TRUE(LocateGridRow(editor->View(), 2, 0));
    EXPECT_TRUE(editor->EditLineButton()->isEnabled());
    // Neither refused call removed or added a line.
    EXPECT_EQ(editor->Accrual().Lines.size(), 3);

}

TEST_F(KrAccrualFormsTest, TheLineDialogChecksDayAndAmount)
{
    TKrAccrual a = NewAccrual();
    a.Name = QStringLiteral("Remont");
    a.Amount = KrAcrAmount("900");
    // The period starts and ends within a month, yet the dialog takes whole months: 15.01 to 10.03
    // admits days from 01.01 to 31.03.
    a.DateFrom = EncodeDate(2025, 1, 15);
    a.DateTo = EncodeDate(2025, 3, 10);
    TKrAccrualLine line;
    line.Date = EncodeDate(2025, 1, 31);
    line.Amount = KrAcrAmount("300");
    TfrmKrAccrualLine form(nullptr, line, a);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Nowa pozycja harmonogramu"));
    struct Case {
        QDate Day;
        double Amount;
        const char* Message;
    };
    // The two days out of range lie one day before and one day after the widened period. In the
    // last case 01.01 passes the day check although the accrual starts on the 15th, and 0.004 is
    // refused because it rounds to 0.00.
    for (const Case& c : {Case{QDate(), 300, "Podaj dzień rozliczenia."},
                          Case{QDate(2024, 12, 31), 300,
                               "Dzień rozliczenia musi przypadać w okresie rozliczenia (01.01.2025 - 31.03.2025)."},
                          Case{QDate(2025, 4, 1), 300, "Dzień rozliczenia musi przypadać w okresie rozliczenia (01.01.2025 - 31.03.2025)."},
                          Case{QDate(2025, 1, 1), 0.004, "Podaj kwotę różną od zera."}}) {
        form.DateEdit()->SetDate(c.Day);
        form.AmountEdit()->SetValue(c.Amount);
        EXPECT_FALSE(form.Accept()) << c.Message;
        EXPECT_EQ(form.StatusText(), QString::fromUtf8(c.Message));
        EXPECT_TRUE(form.StatusIsError());
    }
    // The last day admitted, three weeks after the accrual's own end. The amount is negative on
    // purpose: zero is refused, a minus is not.
    form.DateEdit()->SetDate(QDate(2025, 3, 31));
    form.AmountEdit()->SetValue(-120.5);
    EXPECT_TRUE(form.Accept());
    EXPECT_EQ(form.Line().Date, EncodeDate(2025, 3, 31));
    EXPECT_EQ(form.Line().Amount, KrAcrAmount("-120.50"));
}

// A new prepayment typed in by keys only: name, amount, period, and Enter on "Zapisz".
TEST_F(KrAccrualFormsTest, ANewAccrualByKeysOnly)
{
    // NewAccrual is not used here, because it would fill in the period that this test has to type.
    TKrAccrual a;
    InitKrAccrual(a, Firm, kmkPrepaidCost);
    a.CounterAccount = QStringLiteral("409");
    TfrmKrAccrual editor(nullptr, &Accruals, Company, KrAcfFull, a);
    editor.show();
    // Focus and key handling depend on an active window, so the test waits for it and stops here
    // if the platform does not grant it.
    QApplication::setActiveWindow(&editor);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    KrAcfRetype(editor.NameEdit(), QStringLiteral("Ubezpieczenie OC i AC floty"));
    KrAcfRetype(editor.AmountEdit(), QStringLiteral("1200"));
    KrAcfRetype(editor.DateFromEdit(), QStringLiteral("01.01.2025"));
    KrAcfRetype(editor.DateToEdit(), QStringLiteral("31.12.2025"));
    // Amount and both days came from typing alone, with no recalculation asked for; 1200 over
    // twelve months gives lines of 100.
    ASSERT_EQ(GridRowCount(editor.View()), 12);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(GetGridValue(editor.View(), row, 3).value<Currency>(), KrAcrAmount("100")) << row;
    EXPECT_EQ(editor.ScheduleSummary()->text(), QStringLiteral("Pozycji: 12, suma %1.").arg(FormatKrAmount(KrAcrAmount("1200"))));
    editor.SaveButton()->setFocus();
    // Buttons in a QDialog are auto-default, so Return presses the focused one. The dialog's
    // result then shows that the saving succeeded and closed the window.
    QTest::keyClick(editor.SaveButton(), Qt::Key_Return);
    EXPECT_EQ(editor.result(), int(QDialog::Accepted)) << editor.StatusText().toStdString();
    const TKrAccruals stored = Accruals.GetAccruals(Firm, TKrAccrualFilter::All());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Name, QStringLiteral("Ubezpieczenie OC i AC floty"));
    EXPECT_EQ(stored[0].Lines.size(), 12);
    EXPECT_EQ(stored[0].Amount, KrAcrAmount("1200"));
}
