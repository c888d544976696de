// The payroll item window over a real payroll store: the stored calculation line by line with its notes,
// the live recalculation in memory on every change of hours or components, the save, the refusals of
// calculated and contract components, the read-only item of an approved list, and the pay component
// window with its templates, kinds and checks.

#include "payroll/windows/tests/PayrollWindowsFixture.h"
#include "ui/testing/uAppWindowParts.h"

#include "payroll/model/uWorkSchedule.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "platform/testing/MessageOf.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Drives the payroll item window and the pay component window through their fields and commands,
// and compares what they calculate with what the store holds. For the item window a fixture puts
// one employee on a March 2025 list; Window() opens an item with the list as it is stored at that
// moment, and StoredItem() reads the item again, which separates a change on screen from a saved
// one. The component window needs no store, so its tests build a component in memory and read it
// back through ReadComponent() or Record(). The last test opens the windows from one another with
// key presses instead.
struct TItemSampleStore : TPayrollWindowsSampleStore {
    TPayroll List;
    TPayrollItem Item;
};

// The contract is saved, but the list and the item exist just in memory, so the sample shows a new
// item that has not been stored.
TAppWindowSample ItemSample()
{
    auto store = std::make_shared<TItemSampleStore>();
    const qint32 person = AddPayrollTestPerson(store->Db.Connection(), store->Company.Id, QStringLiteral("Nowak"), QStringLiteral("Anna"));
    TEmploymentContract c = NewEmploymentContract(store->Company.Id, person, EncodeDate(2025, 1, 2));
    c.Number = QStringLiteral("UP/1/2025");
    c.Kind = TEmploymentKind::ekIndefinite;
    c.Position = QStringLiteral("Księgowa");
    c.MonthlySalary = Money("5000");
    store->Repo.SaveContract(c, QStringLiteral("anna"));
    store->List = store->Repo.NewPayroll(store->Company.Id, 2025, 3);
    store->Item = NewPayrollItem(store->List, c);
    // The name is filled in by hand, since an item made from a list and a contract is given no
    // person record to take it from.
    store->Item.PersonName = QStringLiteral("Nowak Anna");
    auto form = std::make_unique<TfrmPayrollItem>(nullptr, &store->Repo, store->List, store->Item, TPayrollWindowsTest::Full());
    // The window points into the store, so the store is passed along with it and has to live as
    // long.
    return AppWindowSample(std::move(form), store);
}

// A new bonus without an amount and one template of 500,00, so the sample includes the template
// combo.
TAppWindowSample ComponentSample()
{
    TPayComponentTemplate t = NewPayComponentTemplate(1, TPayComponentKind::pckBonus);
    t.Name = QStringLiteral("Premia motywacyjna");
    t.Amount = Money("500");
    return AppWindowSample(std::make_unique<TfrmPayComponent>(nullptr, NewPayComponent(TPayComponentKind::pckBonus, Currency()), true,
                                                              TPayComponentTemplates{t}));
}

ARDENO_APP_WINDOW(PayrollItemForm, [] { return ItemSample(); });
ARDENO_APP_WINDOW(PayComponentForm, [] { return ComponentSample(); });

// Fails for whatever day it is asked about. A test puts it into Repo after the window has opened,
// to make the next recalculation fail.
class TFailingRates : public IPayrollRatesProvider {
public:
    TPayrollRates RatesOn(TDateTime) override { throw EPayrollError(QStringLiteral("Brak wskaźników płacowych na dzień.")); }
};

// A footer button is recognised by its ModalResult property. The test uses isHidden() because most
// windows here are not shown, and isVisible() would be false for every button of such a window.
QStringList FooterCaptions(QWidget* AForm)
{
    QStringList r;
    for (QPushButton* b : AForm->findChildren<QPushButton*>())
        if (!b->isHidden() && b->property("ModalResult").isValid())
            r << b->text();
    return r;
}

// Each test starts with one monthly contract of 5 000,00 and a draft list for March 2025 that
// already holds its calculated item.
class PayrollItemFormTest : public TPayrollWindowsTest {
protected:
    PayrollItemFormTest()
    {
        Contract = Employ(QStringLiteral("UP/1/2025"), EncodeDate(2025, 1, 2), "5000");
        ListId = SavedList(2025, 3, EncodeDate(2025, 4, 10));
        // This creates the item that StoredItem() returns, so the contract and the list have to be
        // saved before it.
        Repo.AddEmployees(ListId, QStringLiteral("anna"));
    }

    // Reads the list anew on each call, so a window opened after an approval gets the approved
    // status. The check is an EXPECT because a fatal assertion can't be used in a function that
    // returns a value.
    TPayroll List()
    {
        TPayroll p;
        EXPECT_TRUE(Repo.FindPayroll(ListId, p));
        return p;
    }

    // An index past the end gives an empty item instead of stopping the program, so a missing item
    // shows up as a failed comparison.
    TPayrollItem StoredItem(int AIndex = 0) { return Repo.GetItems(ListId).value(AIndex); }

    // The status of the list and the rights are fixed when the window is made. After changing
    // either, a test has to open a new window.
    std::unique_ptr<TfrmPayrollItem> Window(const TPayrollItem& AItem, const TPayrollAccess& AAccess)
    {
        auto f = std::make_unique<TfrmPayrollItem>(nullptr, &Repo, List(), AItem, AAccess);
        f->Confirm = RecordingConfirm();
        return f;
    }

    // A line that is absent or has no amount reads as 0,00 here. To prove that a line is missing,
    // tests check CalcValue() for null.
    static Currency ValueOf(const TfrmPayrollItem& AForm, const QString& ACaption) { return AForm.CalcValue(ACaption).value<Currency>(); }

    static QStringList Captions(const TfrmPayrollItem& AForm)
    {
        QStringList r;
        // The window has two grids, told apart by a column caption: "Pozycja" belongs to the
        // calculation and "Nr" to the components.
        for (int i = 0, n = GridRowCount(WindowPart<TGridTableView>(&AForm, "Pozycja")); i < n; ++i)
            r << GetGridValue(WindowPart<TGridTableView>(&AForm, "Pozycja"), i, 0).toString();
        return r;
    }

    // The row of the component of the kind; -1 when there is none.
    static int RowOfKind(const TfrmPayrollItem& AForm, TPayComponentKind AKind)
    {
        // The index is also passed to SetFocusedRow(), so the component grid has to list its rows
        // in the order of Components().
        for (int i = 0; i < AForm.Components().size(); ++i)
            if (AForm.Components()[i].Kind == AKind)
                return i;
        return -1;
    }

    TEmploymentContract Contract;
    qint32 ListId = 0;
};

TEST_F(PayrollItemFormTest, TheStoredCalculationShowsEveryLineInOrderWithItsNotes)
{
    auto f = Window(StoredItem(), Full());
    EXPECT_EQ(f->TitleText(), QStringLiteral("Lista płac LP/1/2025 - Nowak Anna"));
    EXPECT_EQ(f->SubtitleText(), QStringLiteral("marzec 2025"));
    // March 2025 has 21 working days, 21 × 8 = 168 hours, and the contract covers the whole month,
    // so both hour figures agree.
    EXPECT_EQ(WindowPart<QLabel>(f, "lblInfo")->text(), QStringLiteral("Umowa UP/1/2025, Księgowa, etat 1/1, 5 000,00 zł. Okres zatrudnienia w miesiącu: "
                                                     "01.03.2025 - 31.03.2025; wymiar czasu pracy 168 z 168 godzin."));
    // The order is part of the check: from the gross down to the payout, then the employer's
    // contributions and the total cost.
    EXPECT_EQ(Captions(*f),
              (QStringList{"Wynagrodzenie brutto", "Kod tytułu ubezpieczenia", "Podstawa składek ZUS", "Emerytalna (pracownik)",
                           "Rentowa (pracownik)", "Chorobowa (pracownik)", "Społeczne pracownika razem", "Zdrowotna",
                           "Koszty uzyskania przychodu", "Podstawa zaliczki", "Pomniejszenie (PIT-2)", "Zaliczka na podatek", "Do wypłaty",
                           "Emerytalna (pracodawca)", "Rentowa (pracodawca)", "Wypadkowa (pracodawca)", "Fundusz Pracy i Solidarnościowy",
                           "FGŚP", "Składki ZUS razem", "Koszt pracodawcy"}));
    // 13,71% of 5 000,00 is 685,50, leaving 4 314,50; 9% of that is 388,305, rounded to 388,31.
    // Less costs of 250,00 the base is 4 064,50, rounded to 4 065. Tax at 12% is 487,80, less
    // 300,00 gives 187,80, rounded to 188. The payout is 5 000,00 - 685,50 - 388,31 - 188,00 = 3
    // 738,19.
    const struct {
        const char* Caption;
        const char* Value;
        const char* Note;
    } lines[] = {
        {"Wynagrodzenie brutto", "5000", ""},
        {"Społeczne pracownika razem", "685.5", ""},
        {"Zdrowotna", "388.31", "9% od 4 314,50 zł"},
        {"Podstawa zaliczki", "4065", ""},
        {"Pomniejszenie (PIT-2)", "300", ""},
        {"Zaliczka na podatek", "188", ""},
        {"Do wypłaty", "3738.19", ""},
        {"Fundusz Pracy i Solidarnościowy", "122.5", ""},
        {"Koszt pracodawcy", "6024", "brutto + składki pracodawcy"},
    };
    for (const auto& l : lines) {
        const QString caption = QString::fromUtf8(l.Caption);
        EXPECT_EQ(ValueOf(*f, caption), Money(l.Value)) << l.Caption;
        EXPECT_EQ(f->CalcNote(caption), QString::fromUtf8(l.Note)) << l.Caption;
    }
    // The insurance code is text, so it stands in the note column and the amount stays null.
    EXPECT_TRUE(f->CalcValue(QStringLiteral("Kod tytułu ubezpieczenia")).isNull());
    EXPECT_EQ(f->CalcNote(QStringLiteral("Kod tytułu ubezpieczenia")), StoredItem().InsuranceCode);
    EXPECT_TRUE(f->CalcValue(QStringLiteral("Potrącenia razem")).isNull()) << "no line without deductions";
    EXPECT_EQ(f->StatusText(), QString());
    EXPECT_FALSE(WindowPart<TNumberEdit>(f, "Godziny pracy:")->isEnabled()) << "a monthly salary takes no hours";
    EXPECT_TRUE(f->Overtime50Edit()->isEnabled());
    EXPECT_EQ(FooterCaptions(f.get()), (QStringList{"Zapisz", "Anuluj"}));
}

TEST_F(PayrollItemFormTest, ABonusAndOvertimeAreCalculatedInMemoryAndStoredOnlyBySave)
{
    auto f = Window(StoredItem(), Full());
    TPayComponent offered;
    // Replaces the component window. The component is copied before it is changed, so the checks
    // on offered see what the window proposed: a bonus of 0,00 not taken from the contract.
    f->ComponentEditor = [&](TPayComponent& AComponent) {
        offered = AComponent;
        AComponent.Name = QStringLiteral("Premia za marzec");
        AComponent.Amount = Money("1000");
        return true;
    };
    ASSERT_TRUE(f->AddComponent(TPayComponentKind::pckBonus));
    EXPECT_EQ(offered.Kind, TPayComponentKind::pckBonus);
    EXPECT_EQ(offered.Amount, Currency());
    EXPECT_FALSE(offered.Auto);
    EXPECT_EQ(ValueOf(*f, QStringLiteral("Wynagrodzenie brutto")), Money("6000"));
    EXPECT_EQ(ValueOf(*f, QStringLiteral("Społeczne pracownika razem")), Money("822.6")) << "13,71 % of 6 000,00";
    // The added component becomes the selected row, so editing or deleting it next needs no
    // further click.
    EXPECT_EQ(f->Components()[f->SelectedComponentIndex()].Name, QStringLiteral("Premia za marzec"));
    EXPECT_EQ(StoredItem().Gross, Money("5000")) << "nothing stored before Zapisz";

    // Setting the hours is enough to recalculate. The overtime comes on top of the bonus, so the
    // gross has to exceed 5 000,00 + 1 000,00.
    f->Overtime50Edit()->SetValue(10.0);
    const Currency withOvertime = ValueOf(*f, QStringLiteral("Wynagrodzenie brutto"));
    EXPECT_GT(withOvertime, Money("6000"));
    EXPECT_GE(RowOfKind(*f, TPayComponentKind::pckOvertime), 0) << "the overtime pay is a calculated component";
    // The spaces at both ends check that the save trims the notes.
    WindowPart<QPlainTextEdit>(f, "Uwagi:")->setPlainText(QStringLiteral("  nadgodziny w inwentaryzacji "));

    ASSERT_TRUE(f->Save());
    const TPayrollItem stored = StoredItem();
    // The store has to hold exactly the gross that was on screen before the save, and the window's
    // own item is updated to the same value.
    EXPECT_EQ(stored.Gross, withOvertime);
    EXPECT_EQ(stored.Overtime50, Money("10"));
    EXPECT_EQ(stored.Notes, QStringLiteral("nadgodziny w inwentaryzacji"));
    EXPECT_EQ(f->Item().Gross, withOvertime);

    // One hour over the limit of 400. The field accepts it and the save refuses it, so the stored
    // item keeps the 10 hours saved before.
    f->Overtime50Edit()->SetValue(401.0);
    EXPECT_FALSE(f->Save());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Godziny nadliczbowe i nocne w miesiącu: najwyżej 400."));
    EXPECT_EQ(StoredItem().Overtime50, Money("10"));
}

TEST_F(PayrollItemFormTest, AFailedCalculationKeepsTheLastViewAndTheNextOneClearsTheError)
{
    auto f = Window(StoredItem(), Full());
    // The window has already shown the stored calculation, so a failure from here on has a last
    // good view to keep.
    Repo.SetRates(std::make_shared<TFailingRates>());
    f->Overtime50Edit()->SetValue(5.0);
    EXPECT_EQ(f->StatusText(), QStringLiteral("Brak wskaźników płacowych na dzień."));
    EXPECT_TRUE(f->StatusIsError());
    EXPECT_EQ(ValueOf(*f, QStringLiteral("Wynagrodzenie brutto")), Money("5000"));
    Repo.SetRates(Rates);
    // Changing the hours back starts the next calculation. With 0 hours of overtime it arrives at
    // the stored payout again.
    f->Overtime50Edit()->SetValue(0.0);
    EXPECT_EQ(f->StatusText(), QString());
    EXPECT_EQ(ValueOf(*f, QStringLiteral("Do wypłaty")), Money("3738.19"));
}

TEST_F(PayrollItemFormTest, CalculatedAndContractComponentsAreRefusedWithTheirReason)
{
    TPayrollItem item = StoredItem();
    // Two components that are closed to the user for different reasons: sick pay is calculated
    // from absences, and the allowance has a SourceId and takes its amount from the contract. Both
    // are added in memory and not stored.
    TPayComponent sick = NewPayComponent(TPayComponentKind::pckSickPay, Money("320"));
    TPayComponent allowance = NewPayComponent(TPayComponentKind::pckAllowance, Money("200"));
    allowance.Name = QStringLiteral("Dodatek funkcyjny");
    allowance.SourceId = 4;
    allowance.Auto = true;
    item.Components << sick << allowance;
    auto f = Window(item, Full());
    // Counts calls of the editor. It must stay 0, since a refusal has to come before the editor
    // opens.
    int opened = 0;
    f->ComponentEditor = [&](TPayComponent&) {
        ++opened;
        return false;
    };
    const TPayComponents before = f->Components();

    // Row -1 means that no component is current.
    WindowPart<TGridTableView>(f, "Nr")->SetFocusedRow(-1);
    EXPECT_FALSE(f->EditComponent());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Zaznacz składnik na liście."));

    WindowPart<TGridTableView>(f, "Nr")->SetFocusedRow(RowOfKind(*f, TPayComponentKind::pckSickPay));
    EXPECT_FALSE(f->EditComponent());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Składnik „") + PayComponentKindText(TPayComponentKind::pckSickPay) +
                                   QStringLiteral("” jest wyliczany - z nieobecności pracownika (okno „Nieobecności”), godzin nadliczbowych "
                                                  "i nocnych pozycji albo z niewykorzystanego urlopu."));
    EXPECT_TRUE(f->StatusIsError());
    // The same component gives a different text for deleting than for editing, because the advice
    // differs.
    EXPECT_FALSE(f->DeleteComponent());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Składnik „") + PayComponentKindText(TPayComponentKind::pckSickPay) +
                                   QStringLiteral("” jest wyliczany - zmień nieobecność albo godziny pozycji."));

    // The refusal depends on Auto being set. The second window below has the same allowance with
    // Auto off and gets as far as the question.
    WindowPart<TGridTableView>(f, "Nr")->SetFocusedRow(RowOfKind(*f, TPayComponentKind::pckAllowance));
    EXPECT_FALSE(f->DeleteComponent());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Składnik „Dodatek funkcyjny” pochodzi ze składników stałych umowy o pracę - zmień go w umowie "
                                              "albo odznacz „Kwota z umowy” i wpisz kwotę 0."));
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(f->Components().size(), before.size());

    // Without the amount from the contract the question comes; no keeps it.
    item.Components.last().Auto = false;
    // The first window works on its own copy of the item, so the change to Auto needs a new window
    // to take effect.
    auto typed = Window(item, Full());
    WindowPart<TGridTableView>(typed, "Nr")->SetFocusedRow(RowOfKind(*typed, TPayComponentKind::pckAllowance));
    Answer = false;
    EXPECT_FALSE(typed->DeleteComponent());
    // The exact list also proves that the refusals in the first window asked nothing.
    EXPECT_EQ(Questions, QStringList{"Usunąć składnik „Dodatek funkcyjny”?"});
    EXPECT_GE(RowOfKind(*typed, TPayComponentKind::pckAllowance), 0);
    Answer = true;
    EXPECT_TRUE(typed->DeleteComponent());
    EXPECT_EQ(RowOfKind(*typed, TPayComponentKind::pckAllowance), -1);
}

// Approval closes the item for everyone, whatever the rights, and the window shows the stored
// amounts.
TEST_F(PayrollItemFormTest, AnApprovedListsItemOpensReadOnlyWithItsStoredCalculation)
{
    Repo.ApprovePayroll(ListId, QStringLiteral("anna"));
    auto f = Window(StoredItem(), Full());
    EXPECT_FALSE(f->CanEdit());
    EXPECT_EQ(f->StatusText(), QStringLiteral("Lista płac zatwierdzona - podgląd (zmiana po cofnięciu zatwierdzenia)."));
    EXPECT_EQ(FooterCaptions(f.get()), QStringList{"Zamknij"});
    // The fields and buttons that would change the item are off. The edit button is left out of
    // this list, as it also serves for viewing.
    for (QWidget* w : std::initializer_list<QWidget*>{WindowPart<TNumberEdit>(f, "Godziny pracy:"), f->Overtime50Edit(),
                                                      WindowPart<TNumberEdit>(f, "100%"), WindowPart<TNumberEdit>(f, "Godziny nocne"),
                                                      WindowPart<QPlainTextEdit>(f, "Uwagi:"), WindowPart<QPushButton>(f, "Dodaj składnik"),
                                                      WindowPart<QPushButton>(f, "Usuń")})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // The edit button needs a current row, so one is chosen before it is checked.
    WindowPart<TGridTableView>(f, "Nr")->SetFocusedRow(0);
    EXPECT_TRUE(WindowPart<QPushButton>(f, "Edytuj")->isEnabled()) << "viewing needs no edit right";
    EXPECT_EQ(ValueOf(*f, QStringLiteral("Do wypłaty")), Money("3738.19"));
    // The commands refuse by themselves and don't rely on their buttons being disabled.
    EXPECT_FALSE(f->AddComponent(TPayComponentKind::pckBonus));
    EXPECT_FALSE(f->Save());

    // With two reasons for being read-only, the approved status is the one named. Once the
    // approval is withdrawn, the missing right is named instead.
    auto viewer = Window(StoredItem(), Access({upView}));
    EXPECT_EQ(viewer->StatusText(), QStringLiteral("Lista płac zatwierdzona - podgląd (zmiana po cofnięciu zatwierdzenia)."));
    Repo.UnapprovePayroll(ListId, QStringLiteral("anna"));
    auto draftViewer = Window(StoredItem(), Access({upView}));
    EXPECT_EQ(draftViewer->StatusText(), QStringLiteral("Tylko podgląd."));
}

// The payslip button needs three things at once: a print procedure, a stored item and the print
// right. Each window below has the procedure set, so a hidden button comes from one of the other
// two.
TEST_F(PayrollItemFormTest, ANewItemIsCalculatedAtOnceAndOffersNoPayslip)
{
    const qint32 jan = AddPerson(QStringLiteral("Lis"), QStringLiteral("Jan"));
    const TEmploymentContract hourly = Employ(QStringLiteral("UP/2/2025"), EncodeDate(2025, 1, 2), "40", jan, TEmploymentPayKind::epkHourly);
    TPayrollItem fresh = NewPayrollItem(List(), hourly);
    fresh.PersonName = QStringLiteral("Lis Jan");
    auto f = Window(fresh, Full());
    f->SetPrintProc([](const TPayrollItem&) {});
    EXPECT_TRUE(WindowPart<QPushButton>(f, "Pasek wypłaty")->isHidden()) << "no payslip of an item not stored";
    EXPECT_TRUE(WindowPart<TNumberEdit>(f, "Godziny pracy:")->isEnabled()) << "paid by the hour";
    WindowPart<TNumberEdit>(f, "Godziny pracy:")->SetValue(100.0);
    EXPECT_EQ(ValueOf(*f, QStringLiteral("Wynagrodzenie brutto")), Money("4000")) << "100 h × 40,00";

    auto stored = Window(StoredItem(), Full());
    stored->SetPrintProc([](const TPayrollItem&) {});
    EXPECT_FALSE(WindowPart<QPushButton>(stored, "Pasek wypłaty")->isHidden());
    // The rights are full except for printing.
    auto noRight = Window(StoredItem(), Access({upView, upAdd, upEdit}));
    noRight->SetPrintProc([](const TPayrollItem&) {});
    EXPECT_TRUE(WindowPart<QPushButton>(noRight, "Pasek wypłaty")->isHidden());
}

TEST_F(PayrollItemFormTest, WithAScheduleInTheMonthOvertimeComesFromTheWorkRecords)
{
    // A schedule for one day, 3 March, is enough to switch the whole month to the work records. It
    // has to be saved before the window opens.
    const TDateTime monday = EncodeDate(2025, 3, 3);
    Repo.SaveSchedule(Company, Person, monday, monday, {NewWorkDay(Person, monday, 480, 480)}, QStringLiteral("anna"));
    auto f = Window(StoredItem(), Full());
    // The three hour fields are locked and explain why in their tooltips, since hours typed here
    // would compete with the recorded ones.
    for (TNumberEdit* edit : {f->Overtime50Edit(), WindowPart<TNumberEdit>(f, "100%"), WindowPart<TNumberEdit>(f, "Godziny nocne")}) {
        EXPECT_FALSE(edit->isEnabled());
        EXPECT_EQ(edit->toolTip(), QStringLiteral("Z karty ewidencji czasu pracy (okno „Czas pracy”) - pracownik ma harmonogram w tym miesiącu"));
    }
    // The notes don't come from the work records, so the window as a whole stays editable.
    EXPECT_TRUE(WindowPart<QPlainTextEdit>(f, "Uwagi:")->isEnabled());
}

// Each constructor gets a null repository and must refuse it with its own message before using it.
// The windows are built inside functions so that the exception reaches MessageOf and not the test.
TEST(PayrollWindowsNilTest, EveryWindowOverTheStoreNeedsItsRepository)
{
    const TPayroll list = NewPayroll(1, 2025, 3);
    const TPayrollAccess access = TPayrollWindowsTest::Full();
    const struct {
        QString Message;
        std::function<void()> Make;
    } cases[] = {
        {QStringLiteral("Okno list płac wymaga repozytorium kadr i płac."), [&] { TfrmPayrolls(nullptr, nullptr, TCompany(), access, 0); }},
        {QStringLiteral("Okno listy płac wymaga repozytorium kadr i płac."), [&] { TfrmPayroll(nullptr, nullptr, TCompany(), list, access); }},
        {QStringLiteral("Okno pozycji listy płac wymaga repozytorium kadr i płac."),
         [&] { TfrmPayrollItem(nullptr, nullptr, list, TPayrollItem(), access); }},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf<EArgumentNilException>(c.Make), c.Message);
}

// ---- the pay component window ----

TPayComponentTemplate Template(const char* AName, TPayComponentKind AKind, const char* AAmount, bool ASickness)
{
    TPayComponentTemplate t = NewPayComponentTemplate(1, AKind);
    t.Name = QString::fromUtf8(AName);
    t.Amount = Money(AAmount);
    // Set after the template is made, so it overrides whatever the kind would give and lets the
    // test see the value come from the template.
    t.SicknessBase = ASickness;
    return t;
}

// Position 0 of the combo is the entry without a template, so template i stands at i + 1. With two
// templates the valid positions are 0 to 2.
TEST(PayComponentFormTest, TemplatesFillTheFieldsAndTheNoneItemKeepsThem)
{
    const TPayComponentTemplates templates{Template("Premia motywacyjna", TPayComponentKind::pckBonus, "500", false),
                                           Template("Dodatek za znajomość języka", TPayComponentKind::pckAllowance, "0", true)};
    TPayComponent bonus = NewPayComponent(TPayComponentKind::pckBonus, Currency());
    bonus.Auto = false;
    TfrmPayComponent f(nullptr, bonus, true, templates);
    EXPECT_EQ(f.TitleText(), QStringLiteral("Składnik wynagrodzenia")) << "the title follows the name only";
    ASSERT_TRUE(WindowPart<TFilterComboBox>(&f, "cmbTemplate"));
    QStringList items;
    for (int i = 0; i < WindowPart<TFilterComboBox>(&f, "cmbTemplate")->count(); ++i)
        items << WindowPart<TFilterComboBox>(&f, "cmbTemplate")->itemText(i);
    EXPECT_EQ(items, (QStringList{"(bez słownika)", templates[0].Caption(), templates[1].Caption()}));
    // The label about the source belongs to components that come from a contract, and this one
    // does not.
    EXPECT_TRUE(WindowParts<QLabel>(&f, "lblSourceInfo").isEmpty());

    // Positions on either side of the range are refused instead of being taken as no template.
    EXPECT_FALSE(f.SelectTemplate(-1));
    EXPECT_FALSE(f.SelectTemplate(3));
    // Both values are set so that the template's effect can be seen: the second template has the
    // amount 0, so 75,00 has to survive while the contract box is cleared.
    WindowPart<TNumberEdit>(&f, "Kwota:")->SetValue(75.0);
    WindowPart<QCheckBox>(&f, "chkAuto")->setChecked(true);
    ASSERT_TRUE(f.SelectTemplate(2));
    TPayComponent read = f.ReadComponent();
    EXPECT_EQ(read.Kind, TPayComponentKind::pckAllowance);
    EXPECT_EQ(read.Name, QStringLiteral("Dodatek za znajomość języka"));
    EXPECT_EQ(read.Amount, Money("75")) << "a template without an amount keeps the one entered";
    EXPECT_FALSE(WindowPart<QCheckBox>(&f, "chkAuto")->isChecked());
    EXPECT_TRUE(read.SicknessBase);
    // This template has an amount of its own, so 500,00 replaces the 75,00 entered. Its sickness
    // flag also replaces the one left by the previous template.
    ASSERT_TRUE(f.SelectTemplate(1));
    read = f.ReadComponent();
    EXPECT_EQ(read.Name, QStringLiteral("Premia motywacyjna"));
    EXPECT_EQ(read.Amount, Money("500"));
    EXPECT_FALSE(read.SicknessBase);
    // Going back to no template clears nothing: the name from the last template stays.
    ASSERT_TRUE(f.SelectTemplate(0));
    EXPECT_EQ(f.ReadComponent().Name, QStringLiteral("Premia motywacyjna"));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&f, "cmbTemplate")->currentIndex(), 0);

    // The combo the user changes applies the template the same way.
    WindowPart<TFilterComboBox>(&f, "cmbTemplate")->setCurrentIndex(2);
    EXPECT_EQ(f.ReadComponent().Kind, TPayComponentKind::pckAllowance);

    TPayComponent stored = bonus;
    // An Id other than 0 marks the component as stored.
    stored.Id = 9;
    TfrmPayComponent existing(nullptr, stored, true, templates);
    EXPECT_TRUE(WindowParts<TFilterComboBox>(&existing, "cmbTemplate").isEmpty()) << "only a new component is offered the dictionary";
}

// A new kind brings a new name as long as the user has not typed one. The flags, by contrast, take
// the defaults of the kind in every case.
TEST(PayComponentFormTest, TheKindRenamesANameStillFollowingItAndSetsItsDefaults)
{
    struct Case {
        const char* Name;
        QString Typed;
        QString Expected;
    };
    const QString bonusText = PayComponentKindText(TPayComponentKind::pckBonus);
    const QString allowanceText = PayComponentKindText(TPayComponentKind::pckAllowance);
    // A name equal to the old kind's text, or made of spaces alone, counts as not typed and is
    // replaced. "Premia roczna" is the user's own and stays.
    const Case cases[] = {
        {"the kind's text", bonusText, allowanceText},
        {"empty", QStringLiteral("  "), allowanceText},
        {"typed", QStringLiteral("Premia roczna"), QStringLiteral("Premia roczna")},
    };
    for (const Case& c : cases) {
        TPayComponent bonus = NewPayComponent(TPayComponentKind::pckBonus, Money("100"));
        bonus.Auto = false;
        TfrmPayComponent f(nullptr, bonus, true, {});
        WindowPart<QLineEdit>(&f, "Nazwa:")->setText(c.Typed);
        // Unticked beforehand, so that finding it ticked later proves the kind has set it.
        WindowPart<QCheckBox>(&f, "Oskładkowany - podstawa składek ZUS")->setChecked(false);
        // The kind combo is addressed by the enum's value, so its entries have to stay in the
        // order of the enum.
        WindowPart<TFilterComboBox>(&f, "Rodzaj:")->setCurrentIndex(static_cast<int>(TPayComponentKind::pckAllowance));
        EXPECT_EQ(WindowPart<QLineEdit>(&f, "Nazwa:")->text(), c.Expected) << c.Name;
        // The expectations come from the same kind functions the model offers, so a changed
        // default doesn't need a second change here.
        EXPECT_EQ(WindowPart<QCheckBox>(&f, "Składnik stały (należny za miesiąc, nie zależy od wyników)")->isChecked(),
                  PayComponentKindIsFixed(TPayComponentKind::pckAllowance))
            << c.Name;
        EXPECT_EQ(WindowPart<QCheckBox>(&f, "Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków")->isChecked(),
                  PayComponentKindIsSicknessBase(TPayComponentKind::pckAllowance))
            << c.Name;
        EXPECT_TRUE(WindowPart<QCheckBox>(&f, "Oskładkowany - podstawa składek ZUS")->isChecked()) << c.Name;
        EXPECT_FALSE(WindowPart<QCheckBox>(&f, "chkAuto")->isEnabled()) << c.Name << ": the contract's amount is for the basic salary";
    }
}

// An amount of 0 is accepted when the contract supplies it and refused when the user has to enter
// it.
TEST(PayComponentFormTest, TheAmountAndTheContractBoxAreCheckedOnSave)
{
    TPayComponent basic = NewPayComponent(TPayComponentKind::pckBasic, Currency());
    ASSERT_TRUE(basic.Auto);
    {
        TfrmPayComponent f(nullptr, basic, true, {});
        EXPECT_FALSE(WindowPart<TNumberEdit>(&f, "Kwota:")->isEnabled()) << "the amount comes from the contract";
        // The amount is still 0,00 and the save passes, because Auto says that it will come from
        // the contract.
        ASSERT_TRUE(f.Save()) << f.StatusText().toStdString();
        EXPECT_EQ(f.Record().Amount, Currency());
        EXPECT_TRUE(f.Record().Auto);
        WindowPart<QCheckBox>(&f, "chkAuto")->setChecked(false);
        EXPECT_TRUE(WindowPart<TNumberEdit>(&f, "Kwota:")->isEnabled());
    }
    TPayComponent bonus = NewPayComponent(TPayComponentKind::pckBonus, Currency());
    bonus.Auto = false;
    TfrmPayComponent f(nullptr, bonus, true, {});
    // The name is still that of the kind, so the amount is the one thing missing and the message
    // names it.
    EXPECT_FALSE(f.Save());
    EXPECT_EQ(f.StatusText(), QStringLiteral("Podaj kwotę składnika."));
    EXPECT_TRUE(f.StatusIsError());
    EXPECT_EQ(f.Record().Amount, Currency()) << "the caller's copy stays";
    // Now it is the other way round: the amount is given and the name is empty, which has to
    // produce the other message.
    WindowPart<QLineEdit>(&f, "Nazwa:")->clear();
    WindowPart<TNumberEdit>(&f, "Kwota:")->SetValue(10.0);
    EXPECT_FALSE(f.Save());
    EXPECT_EQ(f.StatusText(), QStringLiteral("Podaj nazwę składnika wynagrodzenia."));
}

// A component with a SourceId belongs to the contract, so here the user may decide just where its
// amount comes from. Its kind, name and flags stay as the contract has them.
TEST(PayComponentFormTest, AContractComponentLocksItsDictionaryFieldsAndAViewerEverything)
{
    TPayComponent allowance = NewPayComponent(TPayComponentKind::pckAllowance, Money("200"));
    allowance.Name = QStringLiteral("Dodatek funkcyjny");
    allowance.SourceId = 4;
    allowance.Auto = true;
    // A template is passed in although no combo is expected, so its absence comes from the
    // component and not from an empty dictionary.
    TfrmPayComponent f(nullptr, allowance, true, {Template("Premia", TPayComponentKind::pckBonus, "1", false)});
    EXPECT_TRUE(WindowParts<TFilterComboBox>(&f, "cmbTemplate").isEmpty());
    ASSERT_TRUE(WindowPart<QLabel>(&f, "lblSourceInfo"));
    EXPECT_EQ(WindowPart<QCheckBox>(&f, "chkAuto")->text(), QStringLiteral("Kwota z umowy o pracę (składnik stały umowy - wyliczana przy przeliczeniu listy)"));
    for (QWidget* w : std::initializer_list<QWidget*>{
             WindowPart<TFilterComboBox>(&f, "Rodzaj:"), WindowPart<QLineEdit>(&f, "Nazwa:"),
             WindowPart<QCheckBox>(&f, "Składnik stały (należny za miesiąc, nie zależy od wyników)"),
             WindowPart<QCheckBox>(&f, "Oskładkowany - podstawa składek ZUS"), WindowPart<QCheckBox>(&f, "Opodatkowany - przychód w PIT"),
             WindowPart<QCheckBox>(&f, "Wliczany do podstawy wymiaru wynagrodzenia chorobowego i zasiłków"),
             WindowPart<TNumberEdit>(&f, "Kwota:")})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // Unticking this box is the way to the amount field: while it is ticked, the amount is the
    // contract's and the field is locked.
    EXPECT_TRUE(WindowPart<QCheckBox>(&f, "chkAuto")->isEnabled());
    WindowPart<QCheckBox>(&f, "chkAuto")->setChecked(false);
    EXPECT_TRUE(WindowPart<TNumberEdit>(&f, "Kwota:")->isEnabled());
    // A bonus of 0 is refused on save, but a component from the contract may be set to 0. That is
    // how it is left out of one month without changing the contract.
    WindowPart<TNumberEdit>(&f, "Kwota:")->SetValue(0.0);
    ASSERT_TRUE(f.Save()) << "0 leaves the component out of the month";
    EXPECT_FALSE(f.Record().Auto);
    // The link to the contract has to survive the save, or the component would turn into an
    // ordinary one.
    EXPECT_EQ(f.Record().SourceId, 4);

    // Without the right to edit, the contract box is locked too, so the amount can't be opened for
    // typing.
    TfrmPayComponent viewer(nullptr, allowance, false, {});
    EXPECT_EQ(FooterCaptions(&viewer), QStringList{"Zamknij"});
    for (QWidget* w :
         std::initializer_list<QWidget*>{WindowPart<TFilterComboBox>(&viewer, "Rodzaj:"), WindowPart<QLineEdit>(&viewer, "Nazwa:"),
                                         WindowPart<TNumberEdit>(&viewer, "Kwota:"), WindowPart<QCheckBox>(&viewer, "chkAuto")})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_FALSE(viewer.Save());
}

} // namespace

namespace {

// The month's road by keys alone, through the windows the lists open themselves: a new list, its employees,
// a bonus on the item saved, then the approval and its withdrawal.
TEST_F(PayrollItemFormTest, KeyboardAloneMakesAListWithABonusApprovesAndWithdrawsIt)
{
    // Removes the fixture's list, so that the list made by keys is the single one and gets the
    // number LP/1/2025 again.
    Repo.DeletePayroll(ListId);
    auto list = std::make_unique<TfrmPayrolls>(nullptr, &Repo, FCompany, Full(), EncodeDate(2025, 3, 20));
    list->Confirm = RecordingConfirm();
    list->show();
    // Key presses go to the active window, so the list is shown and activated before the script
    // starts.
    QApplication::setActiveWindow(list.get());
    TKeyScript script;
    // Filled in by the steps as each window appears, because the windows are opened by the program
    // and not by the test. A pointer is good just while its window is open, so a step first waits
    // for that window to be the modal one.
    TfrmPayroll* payroll = nullptr;
    TfrmPayrollItem* item = nullptr;
    TfrmPayComponent* component = nullptr;
    QString added, approved, withdrawn;
    script.Then("the lists", [&] { return list->isActiveWindow(); }, [&] { AltFor(list.get(), QStringLiteral("Nowa lista")); });
    // The condition is tried again until the window is there, and it keeps the pointer for the
    // action that follows.
    script.Then("the new list", [&] { return (payroll = Modal<TfrmPayroll>()) != nullptr; }, [&] {
        // The new window has its own Confirm. Without this its question would open a real dialog
        // that the script doesn't answer.
        payroll->Confirm = list->Confirm;
        AltFor(payroll, QStringLiteral("Dodaj pracowników"));
    });
    script.Then("its employees", [&] { return Modal<TfrmPayroll>() && payroll->Items().size() == 1; }, [&] {
        // The status text is copied at each stage, as the next command overwrites it. The checks
        // wait until the script has ended.
        added = payroll->StatusText();
        // Down the window to the items, where Enter opens the row.
        for (int i = 0; i < 60 && QApplication::focusWidget() != WindowPart<TGridTableView>(payroll, "Pracownik")->Table(); ++i)
            PressKey(Qt::Key_Tab);
        // The Down key makes a row current before Enter opens it.
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Return);
    });
    script.Then("the item", [&] { return (item = Modal<TfrmPayrollItem>()) != nullptr; },
                [&] { AltFor(item, QStringLiteral("Dodaj składnik")); });
    script.Then("the bonus", [&] { return (component = Modal<TfrmPayComponent>()) != nullptr; }, [&] {
        // The caption's shortcut moves the focus to the amount field, where the typed digits then
        // land.
        AltFor(component, QStringLiteral("Kwota:"));
        TypeText(QStringLiteral("800"));
        AltFor(component, QStringLiteral("Zapisz"));
    });
    // The item window is modal again only once the component window has closed, so both conditions
    // together mean that the bonus was accepted.
    script.Then("the item with its bonus", [&] { return Modal<TfrmPayrollItem>() && RowOfKind(*item, TPayComponentKind::pckBonus) >= 0; },
                [&] { AltFor(item, QStringLiteral("Zapisz")); });
    // The item window is gone after its save, so item is not used from here on.
    script.Then("the list with the item saved", [&] { return Modal<TfrmPayroll>() != nullptr; },
                [&] { AltFor(payroll, QStringLiteral("Zatwierdź listę")); });
    script.Then("the approved list", [&] { return Modal<TfrmPayroll>() && payroll->Payroll().Status == TPayrollStatus::prsApproved; }, [&] {
        approved = payroll->StatusText();
        AltFor(payroll, QStringLiteral("Cofnij zatwierdzenie"));
    });
    script.Then("the list again a draft", [&] { return Modal<TfrmPayroll>() && payroll->Payroll().Status == TPayrollStatus::prsDraft; }, [&] {
        withdrawn = payroll->StatusText();
        AltFor(payroll, QStringLiteral("Zamknij"));
    });
    // The last step does nothing itself. It waits until no modal window is left, so the checks
    // below see the list after it has taken the result over.
    script.Then("the lists again", [&] { return !QApplication::activeModalWidget(); }, [] {});
    // Run returns the name of the step whose condition was not met in time, or an empty text when
    // the script reached its end.
    const QString stuck = script.Run(20000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString() << ": " << list->StatusText().toStdString();

    EXPECT_EQ(added, QStringLiteral("Dodano pracowników: 1."));
    EXPECT_EQ(approved, QStringLiteral("Zatwierdzono listę płac LP/1/2025."));
    EXPECT_EQ(withdrawn, QStringLiteral("Cofnięto zatwierdzenie listy płac LP/1/2025."));
    // A single question in the whole run: the approval goes through without one, and withdrawing
    // it asks because ledger entries are removed.
    EXPECT_EQ(Questions, QStringList{"Cofnąć zatwierdzenie listy płac LP/1/2025? Zapisy w księdze z listy zostaną usunięte."});
    EXPECT_EQ(list->StatusText(), QStringLiteral("Zapisano listę płac LP/1/2025."));
    ASSERT_EQ(list->Items().size(), 1);
    // Indexing is guarded by the size check above, and the selected row has to be the list just
    // made.
    const TPayroll made = list->Items()[list->SelectedIndex()];
    EXPECT_EQ(made.Status, TPayrollStatus::prsDraft);
    const TPayrollItems items = Repo.GetItems(made.Id);
    ASSERT_EQ(items.size(), 1);
    // The salary of 5 000,00 and the typed bonus of 800,00. Read from the store, it shows that the
    // item's save reached the database and that approving and withdrawing left it unchanged.
    EXPECT_EQ(items[0].Gross, Money("5800"));
    EXPECT_EQ(TPayComponentArrayHelper::KindTotal(items[0].Components, TPayComponentKind::pckBonus), Money("800"));
}

} // namespace
