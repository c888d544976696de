// The social fund's dialogs over a temporary payroll store: the year with its write-off and carried-over
// balance, entries, benefit types with their thresholds, income statements, the previous program's exemption
// and benefits granted to one person or a group, with the amounts worked out by hand.

#include "payroll/additions/windows/uSocialFundForm.h"
#include "payroll/additions/windows/uAdditionsWindowLists.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/additions/windows/tests/WindowGridCells.h"

#include "payroll/additions/windows/tests/SocialFundWindowStore.h"
#include "payroll/additions/uSocialFundRepository.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uModalSafetyNet.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

using namespace Qt::StringLiterals;
using socialfundtest::M;
using socialfundtest::TSocialFundDialogStore;

// Runs the social fund's dialogs over a temporary store, with expected amounts worked out by hand.
// A typical test seeds years, benefit types, statements or contracts through the store's helpers,
// opens a dialog on a record, changes the fields found by their labels, calls Save() and reads the
// result back through Fund, so that screen and store are checked separately. Refusals must leave
// both the stored row and the typed input alone. Two tests open a truly modal dialog and therefore
// schedule their work before it blocks. The last part builds one sample window for each dialog.
class SocialFundDialogsTest : public TSocialFundDialogStore {};

void TypeAmount(TNumberEdit* AEdit, const char* AValue)
{
    AEdit->SetValue(QString::fromLatin1(AValue).toDouble());
}

// Compares captions without the ampersand that marks the keyboard letter and clicks the first
// match. A missing caption is reported as a test failure instead of ending in a null pointer.
void ClickButton(QWidget* AForm, const QString& AText)
{
    for (QPushButton* b : AForm->findChildren<QPushButton*>())
        if (QString(b->text()).remove(u'&') == AText) {
            b->click();
            return;
        }
    ADD_FAILURE() << "no button " << AText.toStdString();
}

// Closes the next modal dialog of the class after ADo has worked on it.
template <class T>
void OnNextModal(std::function<void(T*)> ADo)
{
    // Has to be called before the dialog opens, since the opening call blocks and the timer then
    // fires inside the dialog's event loop. ADo is captured by value because this function has
    // returned by that time.
    QTimer::singleShot(0, [ADo] {
        static_cast<void>(QTest::qWaitFor([] { return qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr; }, 3000));
        // The wait may end after 3 seconds without a dialog, and then ADo is not run. Nothing here
        // closes the dialog, so ADo must do it, for example with reject().
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()))
            ADo(d);
    });
}

} // namespace

TEST_F(SocialFundDialogsTest, TheYearsWriteOffIsAHandComputedShareOfTheBase)
{
    TSocialFundYear year;
    // The result is ignored because the year is not stored yet; the record filled in still carries
    // 2026, as the title shows.
    Fund.FindYear(Company, 2026, year);
    TfrmSocialFundYear d(nullptr, &Fund, year, u"anna"_s, true);
    EXPECT_EQ(d.TitleText(), u"Fundusz socjalny na 2026 r."_s);
    // 37,5 % to the grosz, halves away from zero.
    const struct {
        const char* Base;
        const char* WriteOff;
    } cases[] = {{"7848.60", "2943.23"}, {"0", "0"}, {"1000.01", "375.00"}, {"0.02", "0.01"}, {"6000", "2250"}};
    // Traced: 7848.60 * 0.375 = 2943.225 goes up to 2943.23, 1000.01 * 0.375 = 375.00375 goes down
    // to 375.00, and 0.02 * 0.375 = 0.0075 becomes 0.01.
    for (const auto& c : cases) {
        TypeAmount(WindowPart<TNumberEdit>(&d, "Podstawa - przeciętne wynagrodzenie:"), c.Base);
        d.ApplyWriteOff();
        EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&d, "Odpis podstawowy na pełny etat:")), M(c.WriteOff)) << c.Base;
    }
    EXPECT_EQ(d.StatusText(), QString());

    // An empty write-off reads 0 and a fund that is created needs one.
    WindowPart<TNumberEdit>(&d, "Odpis podstawowy na pełny etat:")->SetValue(QVariant());
    WindowPart<QCheckBox>(&d, "Firma tworzy zakładowy fundusz świadczeń socjalnych w tym roku")->setChecked(true);
    // The write-off is required only together with the ticked fund. The refusal also must not
    // leave a half-made year behind, which the FindYear check below confirms.
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), u"Podaj odpis podstawowy na pełny etat (37,5% przeciętnego wynagrodzenia - art. 5 ust. 2 ustawy o ZFŚS)."_s);
    EXPECT_TRUE(d.StatusIsError());
    EXPECT_FALSE(Fund.FindYear(Company, 2026, year));

    TypeAmount(WindowPart<TNumberEdit>(&d, "Odpis podstawowy na pełny etat:"), "2943.23");
    ASSERT_TRUE(d.Save());
    EXPECT_NE(d.Record().Id, 0);
    ASSERT_TRUE(Fund.FindYear(Company, 2026, year));
    EXPECT_EQ(year.WriteOffPerEmployee, M("2943.23"));
    // 6000 is the base left by the last case of the loop. It is stored beside a typed write-off of
    // 2943.23, although 37,5% of it would be 2250, so saving does not recompute the write-off.
    EXPECT_EQ(year.BaseWage, M("6000"));
}

TEST_F(SocialFundDialogsTest, TheOpeningBalanceComesFromThePreviousYearsSettlement)
{
    // 2024 not recorded, 2025 recorded without the fund, 2026 settled at 1 500 + 200 - 300 = 1 400.
    SavedYear(2025, "0", false);
    // Each year looks one year back: 2025 finds no record of 2024, 2026 finds a year without a
    // fund, and both open with 0. Only 2027 has a settled fund behind it.
    FundOf(2026, "1500");
    SavedEntry(TSocialFundEntryKind::sfeIncome, EncodeDate(2026, 4, 1), "200");
    SavedEntry(TSocialFundEntryKind::sfeExpense, EncodeDate(2026, 4, 2), "300");
    const struct {
        int Year;
        const char16_t* Status;
        const char* Opening;
    } cases[] = {
        {2025, u"Saldo z rozliczenia funduszu 2024 r.: 0,00 zł.", "0"},
        {2026, u"Saldo z rozliczenia funduszu 2025 r.: 0,00 zł.", "0"},
        {2027, u"Saldo z rozliczenia funduszu 2026 r.: 1 400,00 zł.", "1400"},
    };
    for (const auto& c : cases) {
        TSocialFundYear year;
        Fund.FindYear(Company, c.Year, year);
        TfrmSocialFundYear d(nullptr, &Fund, year, u"anna"_s, true);
        // A false value is entered first, so an expected 0 proves that the balance was replaced
        // and not merely left at its default.
        TypeAmount(WindowPart<TNumberEdit>(&d, "Saldo z poprzedniego roku"), "99");
        d.ApplyOpeningBalance();
        EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&d, "Saldo z poprzedniego roku")), M(c.Opening)) << c.Year;
        EXPECT_EQ(d.StatusText(), QString::fromUtf16(c.Status));
        // A missing previous year counts as a balance of zero and is reported as information, not
        // as an error.
        EXPECT_FALSE(d.StatusIsError());
    }
}

TEST_F(SocialFundDialogsTest, TheFundIsObligatoryFromFiftyFullTimeEquivalentsOnTheFirstOfJanuary)
{
    // Anna and Jan full time on 1 January 2026, 47 more, and one of 99/100: 49,99; another 1/100 makes 50,00.
    for (int i = 0; i < 47; ++i)
        AddContract(AddPerson(u"Pracownik"_s, QString::number(i)), {u"UP/E/%1"_s.arg(i), u"2025-06-01"_s});
    // The last two arguments are the parts of the full-time fraction, here 99/100. Together with
    // 49 full-time contracts this stays one hundredth below the limit.
    AddContract(AddPerson(u"Kowalska"_s, u"Maria"_s), {u"UP/F/1"_s, u"2025-06-01"_s, {}, 1, u"5000"_s, 99, 100});
    // Opens a new dialog on each call, so the text after the next contract is worked out from the
    // contracts then stored.
    const auto info = [this] {
        TSocialFundYear year;
        Fund.FindYear(Company, 2026, year);
        const TfrmSocialFundYear d(nullptr, &Fund, year, u"anna"_s, true);
        return WindowPart<QLabel>(&d, "lblInfo")->text();
    };
    const QString optional = info();
    EXPECT_TRUE(optional.startsWith(u"Etaty z umów o pracę w 2026 r.: średniorocznie "_s)) << optional.toStdString();
    EXPECT_TRUE(optional.contains(u"1 stycznia 49,99 - fundusz nieobowiązkowy (mniej niż 50 etatów - pracodawca może tworzyć fundusz albo "
                                  u"wypłacać świadczenie urlopowe)."_s))
        << optional.toStdString();
    EXPECT_TRUE(optional.contains(u"Odpis podstawowy: 37,5% przeciętnego"_s)) << "one per cent sign";
    // The missing 1/100 brings the sum to exactly 50,00, which already makes the fund obligatory:
    // the limit itself is included.
    AddContract(AddPerson(u"Kowalski"_s, u"Piotr"_s), {u"UP/F/2"_s, u"2025-06-01"_s, {}, 1, u"5000"_s, 1, 100});
    const QString obligatory = info();
    EXPECT_TRUE(obligatory.contains(u"1 stycznia 50,00 - fundusz obowiązkowy (co najmniej 50 etatów - art. 3 ust. 1)."_s)) << obligatory.toStdString();
}

TEST_F(SocialFundDialogsTest, TheUnitsYearListsPersonsAndFullTimeEquivalents)
{
    // The list runs from the year after the given day down to 2020. A day in 2019 therefore gives
    // 2020 alone, and one in 2018 gives nothing, because the next year is still below the first
    // one offered.
    EXPECT_EQ(FundYearItems(EncodeDate(2019, 6, 30)), QStringList{u"2020"_s});
    EXPECT_EQ(FundYearItems(EncodeDate(2025, 1, 1)), (QStringList{u"2026"_s, u"2025"_s, u"2024"_s, u"2023"_s, u"2022"_s, u"2021"_s, u"2020"_s}));
    EXPECT_TRUE(FundYearItems(EncodeDate(2018, 12, 31)).isEmpty());
    QComboBox combo;
    combo.addItems(FundYearItems(EncodeDate(2019, 6, 30)));
    // A year that is not in the list is appended and selected, so older records can still be
    // shown. A year already there, as 2020 below, is only selected and adds no duplicate.
    SelectYearItem(&combo, 2015);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentText(), u"2015"_s);
    SelectYearItem(&combo, 2020);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(MonthNameItems().size(), 12);
    EXPECT_EQ(MonthNameItems().first(), u"styczeń"_s);
    EXPECT_EQ(MonthNameItems().last(), u"grudzień"_s);

    // Two decimals with a comma, halves rounded up (49.995 gives 50,00), and no separator for
    // thousands, unlike the amounts in złoty elsewhere in these dialogs.
    for (const auto& [fte, text] : {std::pair{"12.5", "12,50"}, {"0", "0,00"}, {"49.995", "50,00"}, {"1234.5", "1234,50"}})
        EXPECT_EQ(FteText(M(fte)), QString::fromLatin1(text)) << fte;

    // A person without any contract is offered only when the record is his.
    const qint32 ewa = AddPerson(u"Wójcik"_s, u"Ewa"_s);
    const auto ids = [](const TContractPersons& A) {
        QList<qint32> list;
        for (const TContractPerson& p : A)
            list << p.Id;
        return list;
    };
    // The last argument is the person of the record being edited, 0 for none. Keeping that person
    // in the list lets an old record show its owner after the contracts are gone. The order
    // follows the surnames: Lis, Nowak, Wójcik.
    EXPECT_EQ(ids(ContractEmployees(Repo, Company, 0)), (QList<qint32>{Jan, Anna}));
    EXPECT_EQ(ids(ContractEmployees(Repo, Company, ewa)), (QList<qint32>{Jan, Anna, ewa}));
}

TEST_F(SocialFundDialogsTest, AnEntryIsRefusedOutsideItsYearAndSavedInIt)
{
    SavedYear(2026);
    const TSocialFundEntry entry = NewSocialFundEntry(Company, 2026, TSocialFundEntryKind::sfeExpense);
    TfrmSocialFundEntry d(nullptr, &Fund, entry, u"anna"_s, true);
    EXPECT_EQ(d.TitleText(), u"Nowy zapis funduszu"_s);
    EXPECT_EQ(d.SubtitleText(), u"Zakładowy fundusz świadczeń socjalnych - 2026 r."_s);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Rodzaj:")->currentText(), u"Inny wydatek"_s);
    TypeAmount(WindowPart<TNumberEdit>(&d, "Kwota:"), "120.50");
    // Two kinds of refusal: a day of 0 stands for an empty date field, and 31 December 2025 is one
    // day before the fund's year begins.
    const struct {
        TDateTime Day;
        const char16_t* Message;
    } refused[] = {{0, u"Podaj datę zapisu."}, {EncodeDate(2025, 12, 31), u"Data zapisu musi być w roku funduszu 2026."}};
    for (const auto& c : refused) {
        SetDateEditValue(WindowPart<TDateEdit>(&d, "Data:"), c.Day);
        EXPECT_FALSE(d.Save());
        EXPECT_EQ(d.StatusText(), QString::fromUtf16(c.Message));
        EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&d, "Kwota:")), M("120.5")) << "the input stays";
    }
    // Neither refused attempt may have written anything; the entry found later must come from the
    // single successful save.
    EXPECT_TRUE(Fund.GetEntries(Company, 2026).isEmpty());
    SetDateEditValue(WindowPart<TDateEdit>(&d, "Data:"), EncodeDate(2026, 2, 1));
    // The first item of the combo is the transfer to the fund. It replaces the kind the entry was
    // created with, so the stored kind shows that the choice on screen counts.
    WindowPart<TFilterComboBox>(&d, "Rodzaj:")->setCurrentIndex(0);
    // Blanks around the description are cut when it is saved.
    WindowPart<QLineEdit>(&d, "Opis:")->setText(u"  wpłata odpisu  "_s);
    ASSERT_TRUE(d.Save());
    const TSocialFundEntries stored = Fund.GetEntries(Company, 2026);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Kind, TSocialFundEntryKind::sfeTransfer);
    EXPECT_EQ(stored[0].Description, u"wpłata odpisu"_s);
    EXPECT_EQ(d.Record().Id, stored[0].Id);
}

TEST_F(SocialFundDialogsTest, ThresholdsListSortedReplaceTheirBoundAndRefuseNegatives)
{
    TfrmSocialBenefitType d(nullptr, &Fund, NewSocialBenefitType(Company), u"anna"_s, true);
    EXPECT_EQ(d.TitleText(), u"Nowy rodzaj świadczenia"_s);
    EXPECT_EQ(d.SubtitleText(), u"Regulamin funduszu socjalnego"_s);
    // A bound of zero means that the threshold has no upper limit. Alone it reads "bez progu";
    // next to others the same row reads "powyżej poprzedniego progu".
    ASSERT_TRUE(d.AddThreshold(Currency(), M("100")));
    EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Dochód na osobę"), 0, 0), u"bez progu"_s);
    EXPECT_EQ(d.StatusText(), u"Próg: bez progu - 100,00 zł."_s);
    // The bound identifies a threshold, so adding the same one again changes its amount from 100
    // to 150 instead of making a second row.
    ASSERT_TRUE(d.AddThreshold(Currency(), M("150")));
    ASSERT_EQ(d.Thresholds().size(), 1);
    EXPECT_EQ(d.Thresholds()[0].Amount, M("150"));

    ASSERT_TRUE(d.AddThreshold(M("3000"), M("200")));
    // Bound and amount are rounded to the grosz: 1500.004 becomes 1 500,00 and 300.005 becomes
    // 300,01. It is added after 3000 yet listed before it.
    ASSERT_TRUE(d.AddThreshold(M("1500.004"), M("300.005")));
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(&d, "Dochód na osobę")), 3);
    const struct {
        const char16_t* Bound;
        const char* Amount;
    } rows[] = {{u"do 1 500,00 zł", "300.01"}, {u"do 3 000,00 zł", "200"}, {u"powyżej poprzedniego progu", "150"}};
    // The rows are ordered by rising bound, with the unlimited one last although its stored bound
    // is 0; a plain sort by number would put it first.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GridText(WindowPart<TGridTableView>(&d, "Dochód na osobę"), i, 0), QString::fromUtf16(rows[i].Bound));
        EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(&d, "Dochód na osobę"), i, 1).value<Currency>(), M(rows[i].Amount));
    }
    EXPECT_EQ(d.StatusText(), u"Próg: do 1 500,00 zł - 300,01 zł; do 3 000,00 zł - 200,00 zł; powyżej - 150,00 zł."_s);

    // A negative value in either field is enough for a refusal, down to one hundredth, and the
    // three thresholds already entered stay.
    for (const auto& [income, amount] : {std::pair{"-1", "100"}, {"100", "-0.01"}}) {
        EXPECT_FALSE(d.AddThreshold(M(income), M(amount)));
        EXPECT_EQ(d.StatusText(), u"Dochód i kwota progu nie mogą być ujemne."_s);
        EXPECT_TRUE(d.StatusIsError());
    }
    EXPECT_EQ(d.Thresholds().size(), 3);
    // The valid indexes are 0 to 2 here. One below and one past the end must be ignored, since a
    // grid without a focused row has no threshold to delete.
    d.DeleteThreshold(-1);
    d.DeleteThreshold(3);
    EXPECT_EQ(d.Thresholds().size(), 3);
    // The button works on the focused row. Row 1 is the bound of 3 000,00, and the check below
    // finds the unlimited threshold moved up into its place.
    WindowPart<TGridTableView>(&d, "Dochód na osobę")->SetFocusedRow(1);
    WindowPart<QPushButton>(&d, "Usuń próg")->click();
    ASSERT_EQ(d.Thresholds().size(), 2);
    EXPECT_EQ(d.Thresholds()[1].IncomeTo, Currency());

    // The name is the store's business; the thresholds edited stay on screen after a refusal.
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), u"Podaj nazwę rodzaju świadczenia."_s);
    SavedType(u"Wczasy"_s);
    // Names are compared without regard to letter case, so "wczasy" collides with the stored
    // "Wczasy". The refusal leaves both edited thresholds in the dialog.
    WindowPart<QLineEdit>(&d, "Nazwa (składnik listy płac):")->setText(u"wczasy"_s);
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), u"Rodzaj świadczenia „wczasy” już jest - popraw go zamiast dodawać nowy."_s);
    EXPECT_EQ(d.Thresholds().size(), 2);
    WindowPart<QLineEdit>(&d, "Nazwa (składnik listy płac):")->setText(u"Zapomoga"_s);
    // Index 3 of the form combo is the voucher, which the stored record confirms.
    WindowPart<TFilterComboBox>(&d, "Forma:")->setCurrentIndex(3);
    WindowPart<QCheckBox>(&d, "Aktywny (do wyboru przy przyznawaniu świadczeń)")->setChecked(true);
    ASSERT_TRUE(d.Save());
    TSocialBenefitType stored;
    ASSERT_TRUE(Fund.FindBenefitType(d.Record().Id, stored));
    EXPECT_EQ(stored.Form, TSocialBenefitForm::sbfVoucher);
    EXPECT_EQ(ThresholdsText(stored.Thresholds), u"do 1 500,00 zł - 300,01 zł; powyżej - 150,00 zł"_s);
}

TEST_F(SocialFundDialogsTest, ACancelledOrReadOnlyTypeKeepsItsThresholds)
{
    // Execute receives this record by reference. The copy taken next is what shows that a
    // cancelled dialog hands nothing back, neither the name nor the thresholds.
    TSocialBenefitType type = SavedType(u"Wczasy"_s, {{M("2000"), M("500")}});
    const TSocialBenefitType before = type;
    // Queued before Execute blocks. It changes a threshold and the name and then rejects the
    // dialog, so there is something that could wrongly be carried over.
    OnNextModal<TfrmSocialBenefitType>([](TfrmSocialBenefitType* d) {
        d->AddThreshold(Currency(), M("100"));
        WindowPart<QLineEdit>(d, "Nazwa (składnik listy płac):")->setText(u"Inne"_s);
        d->reject();
    });
    // Closes the dialog after 8 seconds if the queued work did not, so a failure ends the test
    // instead of hanging it.
    const auto net = CloseModalsAfter(8000);
    EXPECT_FALSE(TfrmSocialBenefitType::Execute(&Fund, type, u"anna"_s, true));
    EXPECT_EQ(type.Name, before.Name);
    EXPECT_EQ(ThresholdsText(type.Thresholds), ThresholdsText(before.Thresholds));

    TfrmSocialBenefitType d(nullptr, &Fund, type, u"anna"_s, false);
    // In read-only mode the footer has only the closing button. The two threshold buttons stay
    // enabled, so the refusal has to come from their handlers: one threshold is still there after
    // both attempts.
    EXPECT_EQ(WindowButtonTexts(&d), (QStringList{u"Dodaj próg"_s, u"Usuń próg"_s, u"Zamknij"_s}));
    EXPECT_EQ(d.StatusText(), u"Tylko podgląd."_s);
    EXPECT_FALSE(WindowPart<QLineEdit>(&d, "Nazwa (składnik listy płac):")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(&d, "Dodaj próg")->isEnabled());
    EXPECT_FALSE(d.AddThreshold(M("100"), M("100")));
    WindowPart<TGridTableView>(&d, "Dochód na osobę")->SetFocusedRow(0);
    WindowPart<QPushButton>(&d, "Usuń próg")->click();
    EXPECT_EQ(d.Thresholds().size(), 1);
    EXPECT_FALSE(d.Save());
}

TEST_F(SocialFundDialogsTest, ABenefitTypeIsTypedAndSavedByKeys)
{
    TSocialBenefitType type = NewSocialBenefitType(Company);
    bool saved = false, done = false;
    TKeyScript script;
    // Looked up at each use, because the dialog does not exist while the steps are being defined.
    const auto dialog = [] { return Modal<TfrmSocialBenefitType>(); };
    // Enters one threshold using the keyboard only: Alt with a label's letter moves to its field,
    // and Alt with the button's letter adds the threshold.
    const auto threshold = [&](const char* AIncome, const char* AAmount) {
        AltFor(dialog(), u"Dochód do (0 - bez górnej granicy):"_s);
        TypeText(QString::fromLatin1(AIncome));
        AltFor(dialog(), u"Kwota świadczenia:"_s);
        TypeText(QString::fromLatin1(AAmount));
        AltFor(dialog(), u"Dodaj próg"_s);
    };
    // A button's letter clicks it a moment later: each threshold waits for the one before.
    const auto thresholds = [&](int ACount) { return [&, ACount] { return dialog() && dialog()->Thresholds().size() == ACount; }; };
    // A step has a name, a condition to wait for and an action. This one fills in the name, moves
    // the form one item down to the transfer from the fund and enters the first threshold.
    script.Then("the type dialog", [&] { return dialog() != nullptr; }, [&] {
        AltFor(dialog(), u"Nazwa (składnik listy płac):"_s);
        TypeText(u"Dopłata do wypoczynku"_s);
        AltFor(dialog(), u"Forma:"_s);
        PressKey(Qt::Key_Down);
        threshold("2000", "700");
    });
    // An income of 0 makes the second threshold the unlimited one, which is stored as "powyżej -
    // 400,00 zł".
    script.Then("the first threshold", thresholds(1), [&] { threshold("0", "400"); });
    // Focus goes back to the name field before Return is pressed, so the key saves the dialog and
    // is not taken by the threshold button.
    script.Then("the second threshold", thresholds(2), [&] {
        AltFor(dialog(), u"Nazwa (składnik listy płac):"_s);
        PressKey(Qt::Key_Return);
    });
    // Waits until Execute has returned, so that saved and type are final before the checks read
    // them.
    script.Then("the dialog closed", [&] { return done; }, [] {});
    // Execute blocks until the dialog closes, so it is started from a timer while the script runs
    // below and sends the keys. The variables captured by reference must live until the script has
    // ended.
    QTimer::singleShot(0, [&] {
        saved = TfrmSocialBenefitType::Execute(&Fund, type, u"anna"_s, true);
        done = true;
    });
    // Returns the name of the step that was not reached within 10 seconds, or an empty text when
    // the whole script ran.
    const QString stuck = script.Run(10000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();
    ASSERT_TRUE(saved);
    EXPECT_NE(type.Id, 0);
    const TSocialBenefitTypes stored = Fund.GetBenefitTypes(Company, false);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Name, u"Dopłata do wypoczynku"_s);
    EXPECT_EQ(stored[0].Form, TSocialBenefitForm::sbfFundTransfer);
    EXPECT_EQ(ThresholdsText(stored[0].Thresholds), u"do 2 000,00 zł - 700,00 zł; powyżej - 400,00 zł"_s);
}

TEST_F(SocialFundDialogsTest, AStatementOpensOnItsYearAndChecksTheFamily)
{
    const int thisYear = YearOfDay(Date());
    // Person and year are both 0: the dialog falls back to the current year, while the person
    // stays unchosen and has to be picked before saving.
    TfrmSocialIncomeStatement fresh(nullptr, &Fund, NewSocialIncomeStatement(Company, 0, 0), u"anna"_s, true);
    EXPECT_EQ(fresh.TitleText(), u"Nowe oświadczenie o dochodach"_s);
    EXPECT_EQ(fresh.SubtitleText(), u"Zakładowy fundusz świadczeń socjalnych"_s);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&fresh, "Rok:")->currentText(), QString::number(thisYear));
    EXPECT_EQ(fresh.PersonCombo()->currentIndex(), -1);
    EXPECT_FALSE(fresh.Save());
    EXPECT_EQ(fresh.StatusText(), u"Wybierz pracownika."_s);

    TSocialIncomeStatement old = NewSocialIncomeStatement(Company, Anna, 2015);
    old.FiledOn = EncodeDate(2015, 2, 1);
    old.IncomePerPerson = M("1800");
    TfrmSocialIncomeStatement d(nullptr, &Fund, old, u"anna"_s, true);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Rok:")->currentText(), u"2015"_s);
    // 2015 is older than the years normally offered, so it was appended at the end. Otherwise an
    // old statement would open on another year and be saved under it.
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Rok:")->currentIndex(), WindowPart<TFilterComboBox>(&d, "Rok:")->count() - 1);
    EXPECT_EQ(d.PersonCombo()->currentText(), u"Nowak Anna (PESEL "_s + d.Persons()[d.PersonCombo()->currentIndex()].Pesel + u')');
    // One value on each side of the permitted range of 1 to 30. The upper limit itself is accepted
    // right after.
    for (const char* family : {"31", "0"}) {
        TypeAmount(WindowPart<TNumberEdit>(&d, "Liczba osób w rodzinie"), family);
        EXPECT_FALSE(d.Save()) << family;
        EXPECT_EQ(d.StatusText(), u"Liczba osób w rodzinie - od 1 do 30."_s);
    }
    TypeAmount(WindowPart<TNumberEdit>(&d, "Liczba osób w rodzinie"), "30");
    ASSERT_TRUE(d.Save());
    TSocialIncomeStatement stored;
    ASSERT_TRUE(Fund.FindStatement(Anna, 2015, stored));
    EXPECT_EQ(stored.FamilySize, 30);
    EXPECT_EQ(stored.IncomePerPerson, M("1800"));

    // The store asks the contracts' rights of whoever is signed in, whatever the dialog was opened with.
    SignInWith({u"PAYROLLS:dodawanie"_s, u"PAYROLLS:edycja"_s, u"EMPLOYMENT_CONTRACTS:podglad"_s});
    // Opened as editable, while the signed-in user may only view contracts, so the refusal comes
    // from the store at the time of saving.
    TfrmSocialIncomeStatement refused(nullptr, &Fund, stored, u"anna"_s, true);
    TypeAmount(WindowPart<TNumberEdit>(&refused, "Liczba osób w rodzinie"), "4");
    EXPECT_FALSE(refused.Save());
    EXPECT_TRUE(refused.StatusIsError());
    EXPECT_FALSE(refused.StatusText().isEmpty());
    // Read again from the store: the family size is still 30, not the 4 typed into the refused
    // dialog.
    ASSERT_TRUE(Fund.FindStatement(Anna, 2015, stored));
    EXPECT_EQ(stored.FamilySize, 30);

    TfrmSocialIncomeStatement view(nullptr, &Fund, stored, u"anna"_s, false);
    EXPECT_EQ(view.TitleText(), u"Oświadczenie o dochodach"_s);
    EXPECT_EQ(view.StatusText(), u"Tylko podgląd."_s);
    EXPECT_EQ(WindowButtonTexts(&view), QStringList{u"Zamknij"_s});
    EXPECT_FALSE(WindowPart<TNumberEdit>(&view, "Dochód na osobę w rodzinie (miesięcznie)")->isEnabled());
}

TEST_F(SocialFundDialogsTest, TheExemptionDialogShowsTheLimitLeftNeverBelowZero)
{
    ProgramExemptOf(AnnaContract, 2026, "300");
    // Without a person there is no limit to work out, so the label has only the general
    // explanation. That text serves below as the exact beginning expected once a person is known.
    TfrmSocialPreviousExemption empty(nullptr, &Fund, NewSocialPreviousExemption(Company, 0, 2026), u"anna"_s, true);
    const QString first = WindowPart<QLabel>(&empty, "lblInfo")->text();
    EXPECT_TRUE(first.startsWith(u"Świadczenia z ZFŚS są zwolnione z PIT łącznie do 1 000,00 zł w roku podatkowym"_s));
    EXPECT_TRUE(first.endsWith(u"listy płac programu liczą limit po jej odjęciu."_s)) << first.toStdString();

    TfrmSocialPreviousExemption d(nullptr, &Fund, NewSocialPreviousExemption(Company, Anna, 2026), u"anna"_s, true);
    // 1 000 - 300 - typed, not below 0; it follows the amount, the year and the person.
    const struct {
        const char* Typed;
        const char16_t* Tail;
    } cases[] = {{"0", u" Na listach płac programu w 2026 r. zwolniono 300,00 zł; pozostały limit: 700,00 zł."},
                 {"650.50", u" Na listach płac programu w 2026 r. zwolniono 300,00 zł; pozostały limit: 49,50 zł."},
                 {"800", u" Na listach płac programu w 2026 r. zwolniono 300,00 zł; pozostały limit: 0,00 zł."}};
    // With 300 already exempted on the program's lists: 1000 - 300 - 650.50 = 49.50, while 1000 -
    // 300 - 800 would be -100 and is shown as 0,00.
    for (const auto& c : cases) {
        TypeAmount(WindowPart<TNumberEdit>(&d, "Zwolnione świadczenia z ZFŚS:"), c.Typed);
        EXPECT_EQ(WindowPart<QLabel>(&d, "lblInfo")->text(), first + QString::fromUtf16(c.Tail)) << c.Typed;
    }
    // The 300 belongs to 2026 only, and the typed 800 stays in the field, so 2025 leaves 1000 - 0
    // - 800 = 200.
    SelectYearItem(WindowPart<TFilterComboBox>(&d, "Rok podatkowy:"), 2025);
    EXPECT_TRUE(WindowPart<QLabel>(&d, "lblInfo")->text().endsWith(u"w 2025 r. zwolniono 0,00 zł; pozostały limit: 200,00 zł."_s));
    SelectYearItem(WindowPart<TFilterComboBox>(&d, "Rok podatkowy:"), 2026);
    // Back in 2026 the other employee has nothing exempted on the lists, which again gives 200.
    // The label must follow the person as well as the year.
    d.PersonCombo()->setCurrentIndex(TContractPersonArrayHelper::IndexOf(d.Persons(), Jan));
    EXPECT_TRUE(WindowPart<QLabel>(&d, "lblInfo")->text().endsWith(u"zwolniono 0,00 zł; pozostały limit: 200,00 zł."_s));
    d.PersonCombo()->setCurrentIndex(TContractPersonArrayHelper::IndexOf(d.Persons(), Anna));

    // The validation weighs only the typed amount against the limit.
    TypeAmount(WindowPart<TNumberEdit>(&d, "Zwolnione świadczenia z ZFŚS:"), "1000.01");
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), u"Zwolnienie świadczeń z ZFŚS w roku - najwyżej 1 000,00 zł (art. 21 ust. 1 pkt 67 ustawy o PIT)."_s);
    // 800 is accepted although the 300 from the lists brings the sum over 1 000: the remaining
    // limit is only shown, and the check applies to the typed amount alone.
    TypeAmount(WindowPart<TNumberEdit>(&d, "Zwolnione świadczenia z ZFŚS:"), "800");
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(Fund.PreviousExempt(Anna, 2026), M("800"));
    EXPECT_NE(d.Record().Id, 0);

    // The store asks the payroll rights of whoever is signed in.
    SignInWith({u"PAYROLLS:podglad"_s});
    // The dialog is opened as editable on purpose; the signed-in user may only view pay lists, and
    // the stored 800 must survive the attempt.
    TfrmSocialPreviousExemption refused(nullptr, &Fund, d.Record(), u"anna"_s, true);
    TypeAmount(WindowPart<TNumberEdit>(&refused, "Zwolnione świadczenia z ZFŚS:"), "100");
    EXPECT_FALSE(refused.Save());
    EXPECT_TRUE(refused.StatusIsError());
    EXPECT_EQ(Fund.PreviousExempt(Anna, 2026), M("800"));
}

TEST_F(SocialFundDialogsTest, TheGrantsTextShowsTheExemptionLeftAndTheBalanceAfterIt)
{
    FundOf(2026, "10500");
    const TSocialBenefitType type = Allowance();
    // The two sources of used exemption: 250 from the program's own lists and 400 recorded for the
    // previous program. The preview adds them up and names the second one separately.
    ProgramExemptOf(AnnaContract, 2026, "250");
    TSocialPreviousExemption previous = NewSocialPreviousExemption(Company, Anna, 2026);
    previous.Amount = M("400");
    Fund.SavePreviousExemption(previous, u"anna"_s);
    TSocialBenefitGrant grant = Grant(Anna, type.Id, 2026, 3, "500");
    Fund.SaveGrant(grant, u"anna"_s);
    // 10 500,00 opening less the stored 500,00.
    ASSERT_EQ(Fund.Summary(Company, 2026).Balance(), M("10000"));

    // The grant is already stored, so the preview must first give its 500 back to the balance
    // before taking off the new amount, or the grant would be counted twice.
    TfrmSocialBenefitGrant d(nullptr, &Fund, CompanyRecord, grant, u"anna"_s, true, false);
    EXPECT_EQ(d.TitleText(), u"Świadczenie z funduszu socjalnego"_s);
    EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&d, "edtAmount")), M("500")) << "a stored grant keeps its amount";
    TypeAmount(WindowPart<TNumberEdit>(&d, "edtAmount"), "700");
    const QString text = WindowPart<QLabel>(&d, "lblPreview")->text();
    // Used 250 + 400 = 650, left 1 000 - 650 = 350; balance 10 000 + 500 - 700 = 9 800.
    EXPECT_TRUE(text.startsWith(u"Regulamin: do 2 000,00 zł - 500,00 zł; powyżej - 200,00 zł. Według oświadczenia: 0,00 zł ("_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u" Zwolnienie z PIT w 2026 r.: wykorzystano 650,00 zł (w tym u poprzedniego programu 400,00 zł), pozostało 350,00 zł."_s))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(u" Saldo funduszu 2026 r. po świadczeniu: 9 800,00 zł."_s)) << text.toStdString();
    // The remark that a voucher is taxed in full belongs to that form alone. It appears only after
    // the form is switched below.
    EXPECT_FALSE(text.contains(u"Bon / karta"_s));

    WindowPart<TFilterComboBox>(&d, "Forma:")->setCurrentIndex(int(TSocialBenefitForm::sbfVoucher));
    EXPECT_TRUE(WindowPart<QLabel>(&d, "lblPreview")->text().contains(u". Bon / karta podarunkowa - PIT od całej kwoty. Zwolnienie z PIT w 2026 r."_s));

    // Moved to a year without the fund: nothing of its own counts, no balance.
    SelectYearItem(WindowPart<TFilterComboBox>(&d, "Lista płac za:"), 2027);
    // Exemption and balance both belong to a year. For 2027 nothing is used, so the full 1 000,00
    // is left, and the note about the missing fund takes the place of the balance.
    const QString other = WindowPart<QLabel>(&d, "lblPreview")->text();
    EXPECT_TRUE(other.contains(u" Zwolnienie z PIT w 2027 r.: wykorzystano 0,00 zł, pozostało 1 000,00 zł."_s)) << other.toStdString();
    EXPECT_TRUE(other.endsWith(u" Firma nie tworzy funduszu w 2027 r. - zapisz fundusz na rok w zakładce „Fundusz”."_s)) << other.toStdString();
    EXPECT_FALSE(other.contains(u"Saldo"_s));
}

TEST_F(SocialFundDialogsTest, ANewGrantFollowsTheSuggestionUntilAnAmountIsTyped)
{
    SavedYear(2026);
    const TSocialBenefitType type = Allowance();
    // A single threshold without a limit, so the type suggests 150 to anybody with a statement,
    // whatever the income. It is saved again after its form is set to voucher.
    TSocialBenefitType gift = SavedType(u"Bony świąteczne"_s, {{Currency(), M("150")}});
    gift.Form = TSocialBenefitForm::sbfVoucher;
    gift.Active = true;
    Fund.SaveBenefitType(gift, u"anna"_s);
    // The two incomes lie on either side of the 2 000,00 bound: 1 800 gives a suggestion of 500
    // and 2 500 gives 200.
    StatementOf(Anna, 2026, "1800");
    StatementOf(Jan, 2026, "2500");
    TSocialBenefitGrant fresh = NewSocialBenefitGrant(Company, Anna);
    fresh.BenefitTypeId = type.Id;
    fresh.PayYear = 2026;
    fresh.PayMonth = 3;
    TfrmSocialBenefitGrant d(nullptr, &Fund, CompanyRecord, fresh, u"anna"_s, true, false);
    EXPECT_EQ(d.TitleText(), u"Nowe świadczenie z funduszu socjalnego"_s);
    // The template carries no amount. The dialog works out the suggestion when it opens, before
    // any field has been touched.
    EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&d, "edtAmount")), M("500"));
    EXPECT_TRUE(WindowPart<QLabel>(&d, "lblPreview")->text().contains(u" Według oświadczenia: 500,00 zł (dochód na osobę 1 800,00 zł - próg do 2 000,00 zł)."_s))
        << WindowPart<QLabel>(&d, "lblPreview")->text().toStdString();
    d.PersonCombo()->setCurrentIndex(TContractPersonArrayHelper::IndexOf(d.Persons(), Jan));
    EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&d, "edtAmount")), M("200"));
    // The combo's index is looked up in the list of active types, the same list the dialog offers,
    // so the test does not depend on their order.
    WindowPart<TFilterComboBox>(&d, "Rodzaj świadczenia:")->setCurrentIndex(SocialIndexOf(Fund.GetBenefitTypes(Company, true), gift.Id));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Forma:")->currentIndex(), int(TSocialBenefitForm::sbfVoucher)) << "the type brings its form";
    EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&d, "edtAmount")), M("150"));
    // The type sets the form only at the moment it is chosen; a form picked by hand afterwards
    // stays.
    WindowPart<TFilterComboBox>(&d, "Forma:")->setCurrentIndex(int(TSocialBenefitForm::sbfCash));
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Forma:")->currentIndex(), int(TSocialBenefitForm::sbfCash));

    // From here the amount counts as the user's own. Changing type and person, which replaced the
    // suggestion above, must no longer touch it.
    TypeAmount(WindowPart<TNumberEdit>(&d, "edtAmount"), "123.45");
    WindowPart<TFilterComboBox>(&d, "Rodzaj świadczenia:")->setCurrentIndex(SocialIndexOf(Fund.GetBenefitTypes(Company, true), type.Id));
    d.PersonCombo()->setCurrentIndex(TContractPersonArrayHelper::IndexOf(d.Persons(), Anna));
    EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&d, "edtAmount")), M("123.45")) << "a typed amount stays";
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(d.SavedCount(), 1);
    TSocialBenefitGrant stored;
    ASSERT_TRUE(Fund.FindGrant(d.Record().Id, stored));
    EXPECT_EQ(stored.Amount, M("123.45"));
    EXPECT_EQ(stored.PersonId, Anna);

    // An existing grant is not suggested again.
    TfrmSocialBenefitGrant edit(nullptr, &Fund, CompanyRecord, stored, u"anna"_s, true, false);
    // A stored grant behaves like a typed amount: changing the person does not overwrite 123.45
    // with the 200 that person would be offered.
    edit.PersonCombo()->setCurrentIndex(TContractPersonArrayHelper::IndexOf(edit.Persons(), Jan));
    EXPECT_EQ(NumberEditAmount(WindowPart<TNumberEdit>(&edit, "edtAmount")), M("123.45"));

    // A refusal of the store keeps the dialog's input: Jan's contract ends in March.
    SelectYearItem(WindowPart<TFilterComboBox>(&edit, "Lista płac za:"), 2026);
    // Month indexes start at zero, so 5 is June, after the end of the chosen person's contract.
    WindowPart<TFilterComboBox>(&edit, "cmbPayMonth")->setCurrentIndex(5);
    EXPECT_FALSE(edit.Save());
    EXPECT_TRUE(edit.StatusIsError());
    EXPECT_EQ(WindowPart<TFilterComboBox>(&edit, "cmbPayMonth")->currentIndex(), 5);
    // The stored grant still belongs to the first employee, although the dialog shows the other
    // one after the refused save.
    ASSERT_TRUE(Fund.FindGrant(stored.Id, stored));
    EXPECT_EQ(stored.PersonId, Anna);
}

TEST_F(SocialFundDialogsTest, TheGroupGrantOffersTheMonthsEmployeesAndTakesEachThreshold)
{
    SavedYear(2026);
    const TSocialBenefitType type = Allowance();
    // Person 0 together with the last constructor argument makes this a grant for a group: the
    // record is only a template for the ticked employees, and the dialog has no person combo.
    TSocialBenefitGrant templ = NewSocialBenefitGrant(Company, 0);
    templ.BenefitTypeId = type.Id;
    templ.GrantDate = EncodeDate(2026, 3, 2);
    templ.PayYear = 2026;
    templ.PayMonth = 3;
    TfrmSocialBenefitGrant d(nullptr, &Fund, CompanyRecord, templ, u"anna"_s, true, true);
    EXPECT_EQ(d.TitleText(), u"Świadczenie dla grupy pracowników"_s);
    EXPECT_EQ(d.PersonCombo(), nullptr);
    EXPECT_TRUE(WindowPart<QLabel>(&d, "lblPreview")->text().contains(
        u" Kwota 0 - z progu według oświadczenia każdej osoby (osoby bez prawa do świadczenia zostaną pominięte)."_s));
    ASSERT_EQ(GridRowCount(WindowPart<TGridTableView>(&d, "Świadczenie")), 2);
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), u"Zaznacz pracowników, którym przyznajesz świadczenie."_s);

    // Nobody entitled: nothing saved, the persons named.
    const int jan = TContractPersonArrayHelper::IndexOf(d.Persons(), Jan);
    const int anna = TContractPersonArrayHelper::IndexOf(d.Persons(), Anna);
    d.SetSelected(jan, true);
    d.SetSelected(anna, true);
    EXPECT_EQ(GetGridValue(WindowPart<TGridTableView>(&d, "Świadczenie"), jan, 1).toBool(), true);
    // With amount 0 each person's amount comes from the statement, and neither has one. When
    // nobody is entitled the save fails as a whole and the message names both with the reason.
    EXPECT_FALSE(d.Save());
    EXPECT_EQ(d.StatusText(), u"Nie zapisano świadczeń - bez prawa do świadczenia: Lis Jan - brak oświadczenia o dochodach - bez prawa do "
                              u"świadczenia (regulamin); Nowak Anna - brak oświadczenia o dochodach - bez prawa do świadczenia (regulamin)."_s);
    EXPECT_TRUE(Fund.GetGrants(Company, 2026, 0).isEmpty());

    // April: Jan's contract is over, Anna stays ticked.
    WindowPart<TFilterComboBox>(&d, "cmbPayMonth")->setCurrentIndex(3);
    // The list follows the pay month: in April only one of the two still has a contract.
    ASSERT_EQ(d.Persons().size(), 1);
    EXPECT_EQ(d.SelectedPersonIds(), QList<qint32>{Anna});
    // Going back to March brings the other employee into the list again, but not the tick: leaving
    // the list ends the selection.
    WindowPart<TFilterComboBox>(&d, "cmbPayMonth")->setCurrentIndex(2);
    EXPECT_EQ(d.SelectedPersonIds(), QList<qint32>{Anna}) << "Jan dropped out of the selection";

    // An income of 2 500 is over the 2 000,00 bound and gives 200. This employee now qualifies and
    // the other one still has no statement.
    StatementOf(Anna, 2026, "2500");
    ClickButton(&d, u"Zaznacz wszystkich"_s);
    // One entitled person is enough for success. The ones left out are reported through Skipped()
    // and do not cause a refusal.
    ASSERT_TRUE(d.Save());
    EXPECT_EQ(d.SavedCount(), 1);
    EXPECT_EQ(d.Skipped(), QStringList{u"Lis Jan - brak oświadczenia o dochodach - bez prawa do świadczenia (regulamin)"_s});
    const TSocialBenefitGrants saved = Fund.GetGrants(Company, 2026, 0);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].PersonId, Anna);
    EXPECT_EQ(saved[0].Amount, M("200"));

    // A typed amount goes to everybody ticked, statement or not.
    TfrmSocialBenefitGrant fixed(nullptr, &Fund, CompanyRecord, templ, u"anna"_s, true, true);
    // An amount other than 0 replaces the thresholds and with them the need for a statement, so
    // both ticked employees get 80 and nobody is skipped.
    TypeAmount(WindowPart<TNumberEdit>(&fixed, "edtAmount"), "80");
    ClickButton(&fixed, u"Zaznacz wszystkich"_s);
    ASSERT_TRUE(fixed.Save());
    EXPECT_EQ(fixed.SavedCount(), 2);
    EXPECT_TRUE(fixed.Skipped().isEmpty());
}

TEST_F(SocialFundDialogsTest, AReadOnlyGrantOnlyShows)
{
    SavedYear(2026);
    const TSocialBenefitType type = Allowance();
    TSocialBenefitGrant templ = NewSocialBenefitGrant(Company, 0);
    templ.BenefitTypeId = type.Id;
    templ.PayYear = 2026;
    templ.PayMonth = 3;
    TfrmSocialBenefitGrant d(nullptr, &Fund, CompanyRecord, templ, u"anna"_s, false, true);
    EXPECT_EQ(d.StatusText(), u"Tylko podgląd."_s);
    // The three selection buttons belong to the grid and are taken out first, so the comparison
    // covers the footer only.
    QStringList footer = WindowButtonTexts(&d);
    for (const QString& b : {u"Zaznacz / odznacz"_s, u"Zaznacz wszystkich"_s, u"Odznacz wszystkich"_s})
        footer.removeAll(b);
    EXPECT_EQ(footer, QStringList{u"Zamknij"_s});
    for (QWidget* w : std::initializer_list<QWidget*>{
             WindowPart<TFilterComboBox>(&d, "Rodzaj świadczenia:"), WindowPart<TFilterComboBox>(&d, "Forma:"), WindowPart<TNumberEdit>(&d, "edtAmount"),
             WindowPart<TFilterComboBox>(&d, "Lista płac za:"), WindowPart<TFilterComboBox>(&d, "Lista:")})
        EXPECT_FALSE(w->isEnabled());
    // Both ways of ticking, the button and SetSelected, must have no effect in read-only mode; the
    // grid cell is checked as well as the list of Ids.
    ClickButton(&d, u"Zaznacz wszystkich"_s);
    d.SetSelected(0, true);
    EXPECT_TRUE(d.SelectedPersonIds().isEmpty());
    EXPECT_FALSE(GetGridValue(WindowPart<TGridTableView>(&d, "Świadczenie"), 0, 1).toBool());
    EXPECT_FALSE(d.Save());
}

TEST_F(SocialFundDialogsTest, TheGrantOffersOnlyTheDraftListsOfThePayMonth)
{
    SavedYear(2026);
    const TSocialBenefitType type = Allowance();
    const qint32 draft = AddPayroll(u"LP/3/2026"_s, 2026, 3, u"2026-04-10"_s);
    // The last argument is the list's state, 2 for approved. Such a list is closed to new benefits
    // and must not be offered, just as the April list must not be offered for March.
    AddPayroll(u"LP/3A/2026"_s, 2026, 3, u"2026-04-12"_s, 2);
    AddPayroll(u"LP/4/2026"_s, 2026, 4, u"2026-05-10"_s);
    TSocialBenefitGrant grant = Grant(Anna, type.Id, 2026, 3, "100", draft);
    TfrmSocialBenefitGrant d(nullptr, &Fund, CompanyRecord, grant, u"anna"_s, true, false);
    // Two items: the general choice that is always first and the one March draft. The pay month
    // decides what is offered, not the pay date of 10 April.
    ASSERT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->count(), 2);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->itemText(0), u"pierwsza lista płac za miesiąc z pracownikiem"_s);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->itemText(1),
              u"LP/3/2026 (wypłata "_s + DateToText(EncodeDate(2026, 4, 10)) + u')');
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->currentIndex(), 1);
    EXPECT_EQ(d.ReadGrant().PayrollId, draft);
    // Index 4 is May. The grant's own list is no longer offered, so the choice falls back to the
    // first item, which reads as payroll 0.
    WindowPart<TFilterComboBox>(&d, "cmbPayMonth")->setCurrentIndex(4);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&d, "Lista:")->currentIndex(), 0) << "the grant's list is not of May";
    EXPECT_EQ(d.ReadGrant().PayrollId, 0);
}

// Each dialog must raise the argument error in its constructor when the store is missing, whatever
// the record it gets; the empty records given here are never used.
TEST(SocialFundDialogArguments, AMissingStoreIsRefused)
{
    EXPECT_THROW(TfrmSocialFundYear(nullptr, nullptr, TSocialFundYear(), QString(), true), EArgumentNilException);
    EXPECT_THROW(TfrmSocialFundEntry(nullptr, nullptr, TSocialFundEntry(), QString(), true), EArgumentNilException);
    EXPECT_THROW(TfrmSocialBenefitType(nullptr, nullptr, TSocialBenefitType(), QString(), true), EArgumentNilException);
    EXPECT_THROW(TfrmSocialIncomeStatement(nullptr, nullptr, TSocialIncomeStatement(), QString(), true), EArgumentNilException);
    EXPECT_THROW(TfrmSocialPreviousExemption(nullptr, nullptr, TSocialPreviousExemption(), QString(), true), EArgumentNilException);
    EXPECT_THROW(TfrmSocialBenefitGrant(nullptr, nullptr, TCompany(), TSocialBenefitGrant(), QString(), true, false), EArgumentNilException);
}

namespace {

// AKind selects the dialog at compile time, and the last branch, the grant for a group, takes any
// value above 4. The stored year and benefit type give each dialog something to show.
template <int AKind>
TAppWindowSample FundDialogSample()
{
    auto c = std::make_shared<TSocialFundDialogStore>();
    c->SavedYear(2026);
    const TSocialBenefitType type = c->Allowance();
    std::unique_ptr<QWidget> w;
    const QString user = u"anna"_s;
    if constexpr (AKind == 0) {
        TSocialFundYear year;
        c->Fund.FindYear(c->Company, 2026, year);
        w = std::make_unique<TfrmSocialFundYear>(nullptr, &c->Fund, year, user, true);
    } else if constexpr (AKind == 1) {
        w = std::make_unique<TfrmSocialFundEntry>(nullptr, &c->Fund, NewSocialFundEntry(c->Company, 2026, TSocialFundEntryKind::sfeTransfer), user, true);
    } else if constexpr (AKind == 2) {
        w = std::make_unique<TfrmSocialBenefitType>(nullptr, &c->Fund, type, user, true);
    } else if constexpr (AKind == 3) {
        w = std::make_unique<TfrmSocialIncomeStatement>(nullptr, &c->Fund, NewSocialIncomeStatement(c->Company, c->Anna, 2026), user, true);
    } else if constexpr (AKind == 4) {
        w = std::make_unique<TfrmSocialPreviousExemption>(nullptr, &c->Fund, NewSocialPreviousExemption(c->Company, c->Anna, 2026), user, true);
    } else {
        // Person 0 and March 2026 match the group mode set by the last argument, so the sample
        // shows the grid of employees instead of the person combo.
        TSocialBenefitGrant g = NewSocialBenefitGrant(c->Company, 0);
        g.BenefitTypeId = type.Id;
        g.PayYear = 2026;
        g.PayMonth = 3;
        w = std::make_unique<TfrmSocialBenefitGrant>(nullptr, &c->Fund, c->CompanyRecord, g, user, true, true);
    }
    // The shared store goes along with the window, because the dialogs use Fund through a plain
    // pointer for as long as they exist.
    return AppWindowSample(std::move(w), c);
}

} // namespace

// The numbers must match the branches of FundDialogSample; one that has no branch of its own would
// show the grant dialog under a wrong name.
ARDENO_APP_WINDOW(SocialFundYearForm, (FundDialogSample<0>));
ARDENO_APP_WINDOW(SocialFundEntryForm, (FundDialogSample<1>));
ARDENO_APP_WINDOW(SocialBenefitTypeForm, (FundDialogSample<2>));
ARDENO_APP_WINDOW(SocialIncomeStatementForm, (FundDialogSample<3>));
ARDENO_APP_WINDOW(SocialPreviousExemptionForm, (FundDialogSample<4>));
ARDENO_APP_WINDOW(SocialBenefitGrantForm, (FundDialogSample<5>));
