// The opening window over the payroll store: a new year shows its transition day and cannot be deleted,
// typed amounts are stored to the grosz, another year loads by the year editor (outside 2000-2100 none),
// deleting asks with No as the default, and a view-only user changes nothing.

#include "payroll/contracts/windows/uPayrollOpeningForm.h"
#include "ui/testing/uAppWindowParts.h"
#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppFieldValues.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The base fixture supplies the store, Repo and Company. This class adds one person, so each test
// starts with somebody to open the window for but with no opening data.
class PayrollOpeningFormTest : public TPayrollStoreTest {
protected:
    // Each call builds a separate window over the same Repo, so a second window in a test sees
    // whatever the first one stored. The fixed day, 12 March 2025, is what the tests derive year
    // 2025 and transition day 1 March from.
    std::unique_ptr<TfrmPayrollOpening> Window(bool ACanEdit = true)
    {
        return std::make_unique<TfrmPayrollOpening>(nullptr, &Repo, Company, Person, QStringLiteral("Anna Nowak"), QStringLiteral("kadry"),
                                                    ACanEdit, EncodeDate(2025, 3, 12));
    }
    // A member initializer runs after the base class has been constructed, which is why AddPerson
    // can be called here.
    qint32 Person = AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna"));
};

} // namespace

TEST_F(PayrollOpeningFormTest, ANewYearShowsItsTransitionDayAndAnotherYearLoadsByTheEditor)
{
    auto form = Window();
    // Parts are looked up by their visible caption or object name, so rewording a caption in the
    // window breaks these lookups.
    EXPECT_EQ(WindowPart<TNumberEdit>(form, "Rok przejścia:")->AsDouble(), 2025);
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(form, "Pierwszy dzień rozliczeń w programie:")), EncodeDate(2025, 3, 1));
    EXPECT_EQ(WindowPart<QLabel>(form, "lblState")->text(), QString::fromUtf8("Dane tego roku nie są zapisane."));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Usuń")->isEnabled());
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Zapisz")->isEnabled());

    WindowPart<TNumberEdit>(form, "Rok przejścia:")->SetValue(2024);
    EXPECT_EQ(form->Opening().Year, 2024);
    EXPECT_EQ(DateEditValue(WindowPart<TDateEdit>(form, "Pierwszy dzień rozliczeń w programie:")), EncodeDate(2024, 1, 1))
        << "another year begins on 1 January";
    // These are the nearest years outside the range. The check compares with 2024 because the
    // opening loaded just before has to stay in place.
    for (int year : {1999, 2101}) {
        WindowPart<TNumberEdit>(form, "Rok przejścia:")->SetValue(year);
        EXPECT_EQ(form->Opening().Year, 2024) << year << " loads nothing";
    }
}

TEST_F(PayrollOpeningFormTest, AmountsAreStoredExactlyAndDeletingAsksFirst)
{
    auto form = Window();
    WindowPart<TNumberEdit>(form, "Przychód opodatkowany:")->SetValue(1234.56);
    WindowPart<TNumberEdit>(form, "Dni wynagrodzenia chorobowego w roku")->SetValue(40);
    EXPECT_EQ(WindowPart<TNumberEdit>(form, "Dni wynagrodzenia chorobowego w roku")->AsDouble(), 33) << "sick-pay days are capped at 33";
    WindowPart<TFilterComboBox>(form, "Ulga")->setCurrentIndex(1);
    ASSERT_TRUE(form->Save()) << form->StatusText().toStdString();
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Zapisano dane z poprzedniego programu na 2025 r. - listy robocze przeliczone."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Usuń")->isEnabled());
    EXPECT_TRUE(WindowPart<QLabel>(form, "lblState")->text().startsWith(QStringLiteral("Zapisano: kadry, ")));

    TPayrollOpening stored;
    ASSERT_TRUE(Repo.FindOpening(Person, 2025, stored));
    // Raw() counts ten-thousandths: 1234.56 * 10000 = 12345600. Comparing integers shows that no
    // rounding error came in through the editor's double.
    EXPECT_EQ(stored.Revenue.Raw(), 12345600);
    EXPECT_EQ(stored.SickPayDays, 33);
    EXPECT_EQ(stored.Relief, brYouth);
    EXPECT_EQ(stored.TransitionDate, EncodeDate(2025, 3, 1));

    QStringList asked;
    bool answer = false;
    // Replacing the question keeps a modal dialog from blocking the test. The lambda captures by
    // reference, so changing answer later alters the reply to the next click.
    form->ConfirmDelete() = [&](const QString& AQuestion) {
        asked << AQuestion;
        return answer;
    };
    WindowPart<QPushButton>(form, "Usuń")->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QString::fromUtf8("Usunąć dane z poprzedniego programu na 2025 r.? Progi i limity będą liczone tylko z list płac w "
                                          "programie."));
    EXPECT_TRUE(Repo.FindOpening(Person, 2025, stored)) << "No keeps the data";
    answer = true;
    WindowPart<QPushButton>(form, "Usuń")->click();
    EXPECT_EQ(form->result(), int(mrOk));
    EXPECT_FALSE(Repo.FindOpening(Person, 2025, stored));
    EXPECT_EQ(WindowPart<QLabel>(form, "lblState")->text(), QString::fromUtf8("Dane tego roku nie są zapisane."));
}

TEST_F(PayrollOpeningFormTest, AFaultyRecordAndAViewOnlyUserStoreNothing)
{
    auto form = Window();
    // The day moves to June 2024 in a window opened for 2025. The refusal has to be reported as an
    // error and leave no record for 2025.
    SetDateEditValue(WindowPart<TDateEdit>(form, "Pierwszy dzień rozliczeń w programie:"), EncodeDate(2024, 6, 1));
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(form->StatusText().isEmpty());
    TPayrollOpening stored;
    EXPECT_FALSE(Repo.FindOpening(Person, 2025, stored));

    auto view = Window(false);
    EXPECT_EQ(view->StatusText(), QString::fromUtf8("Tylko podgląd - zmiany wymagają prawa zmian umów o pracę."));
    EXPECT_FALSE(WindowPart<TNumberEdit>(view, "Przychód opodatkowany:")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(view, "Zapisz")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(view, "Usuń")->isEnabled());
    // Save is called directly, past the disabled button, so this covers the check inside Save. The
    // status then changes from the opening notice to the refusal.
    EXPECT_FALSE(view->Save());
    EXPECT_EQ(view->StatusText(), QString::fromUtf8("Brak prawa zmian - dane z poprzedniego programu tylko do podglądu."));
    EXPECT_FALSE(Repo.FindOpening(Person, 2025, stored));
}

namespace {

// Lets the fixture be created outside a test run: GoogleTest leaves TestBody pure virtual, so it
// needs a body here, and the using declarations make the inherited members public for the sample
// below.
struct TOpeningWindowContext : TPayrollStoreTest {
    void TestBody() override {}
    using TPayrollStoreTest::Company;
    using TPayrollStoreTest::Repo;
};

} // namespace

ARDENO_APP_WINDOW(PayrollOpeningForm, [] {
    auto context = std::make_shared<TOpeningWindowContext>();
    auto form = std::make_unique<TfrmPayrollOpening>(nullptr, &context->Repo, context->Company, 0, QStringLiteral("Anna Nowak"),
                                                     QStringLiteral("kadry"), true, EncodeDate(2025, 3, 12));
    // The window holds a raw pointer to the context's Repo, so the shared context travels with the
    // sample to keep the store alive as long as the window.
    return AppWindowSample(std::move(form), context);
});
