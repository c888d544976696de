// The change-of-terms window over a real payroll store: the pay field the
// contract's pay kind shows, the trimmed texts saved, the checks against the
// contract and the store, and the read-only mode.

#include "payroll/storage/testing/PayrollStoreFixture.h"
#include "payroll/windows/uEmploymentContractForm.h"

#include "platform/rtl/DateTime.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppFieldValues.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include "ui/testing/uAppWindowParts.h"

namespace {

// The id is set by hand and nothing writes this contract to the sample store, so the change built
// from it has a contract to point at without a save.
TEmploymentContract SampleContract()
{
    TEmploymentContract c = NewEmploymentContract(1, 1, EncodeDate(2025, 3, 1));
    c.Id = 1;
    c.Number = QStringLiteral("UP/1/2025");
    c.PersonName = QStringLiteral("Nowak Anna");
    return c;
}

// Members are built in the order they stand: the migrations are registered before the database is
// created, and Repo comes last because it takes the address of the database's connection.
// Destruction runs the other way, so Repo goes before Db.
struct TChangeSampleStore {
    bool Registered = RegisterPayrollTestMigrations();
    TSignedInAdmin Admin;
    TTestDatabase Db;
    TPayrollRepository Repo{&Db.Connection(), std::make_shared<TFixedPayrollRates>(), {}};
};

ARDENO_APP_WINDOW(EmploymentChangeForm, [] {
    // The window keeps a plain pointer to the repository inside the store, so the store is handed
    // over with the window and must live as long as it does.
    auto store = std::make_shared<TChangeSampleStore>();
    const TEmploymentContract c = SampleContract();
    return AppWindowSample(std::make_unique<TfrmEmploymentChange>(nullptr, &store->Repo, c,
                                                                  NewEmploymentChange(c, c.Terms(), EncodeDate(2025, 7, 1)),
                                                                  QStringLiteral("anna"), true),
                           store);
});

class EmploymentChangeFormTest : public TPayrollStoreTest {
protected:
    TEmploymentContract Contract(TEmploymentPayKind APayKind = TEmploymentPayKind::epkMonthly)
    {
        TEmploymentContract c =
            NewEmploymentContract(Company, AddPerson(QStringLiteral("Nowak"), QStringLiteral("Anna")), EncodeDate(2025, 3, 1));
        c.Number = QStringLiteral("UP/1/2025");
        c.Kind = TEmploymentKind::ekIndefinite;
        c.Position = QStringLiteral("Księgowa");
        c.PayKind = APayKind;
        // Only the amount that fits the pay kind is filled: monthly gives 6000 and a rate of 0,
        // hourly gives a salary of 0 and a rate of 41.50.
        c.MonthlySalary = Currency::FromInt(APayKind == TEmploymentPayKind::epkMonthly ? 6000 : 0);
        c.HourlyRate = Currency::FromString(APayKind == TEmploymentPayKind::epkHourly ? QStringLiteral("41.50") : QStringLiteral("0"));
        // The save comes before the return because the tests use c.Id to file changes and to read
        // them back from the store.
        Repo.SaveContract(c, QStringLiteral("anna"));
        return c;
    }

    // The window gets no Qt parent, so the returned pointer is its single owner.
    std::unique_ptr<TfrmEmploymentChange> Form(const TEmploymentContract& AContract, const TEmploymentChange& AChange, bool ACanEdit = true)
    {
        return std::make_unique<TfrmEmploymentChange>(nullptr, &Repo, AContract, AChange, QStringLiteral("anna"), ACanEdit);
    }

    // The proposal repeats the contract's own terms and is not saved here, so a test alters just
    // the fields it checks.
    static TEmploymentChange Proposed(const TEmploymentContract& AContract, TDateTime ADay)
    {
        return NewEmploymentChange(AContract, AContract.Terms(), ADay);
    }
};

TEST_F(EmploymentChangeFormTest, AnHourlyContractShowsOnlyTheRateAndKeepsTheHiddenSalary)
{
    const TEmploymentContract c = Contract(TEmploymentPayKind::epkHourly);
    TEmploymentChange change = Proposed(c, EncodeDate(2025, 7, 1));
    // A salary makes no sense to show on an hourly contract, yet 123 is planted here to prove that
    // reading the window carries the hidden value through instead of zeroing it.
    change.MonthlySalary = Currency::FromInt(123);
    auto f = Form(c, change);
    // A child widget reports itself visible only once its window is shown, so without this call
    // the check on the rate field would fail.
    f->show();
    EXPECT_FALSE(WindowPart<TNumberEdit>(f, "Wynagrodzenie miesięczne:")->isVisible());
    EXPECT_TRUE(WindowPart<TNumberEdit>(f, "Stawka za godzinę:")->isVisible());
    EXPECT_EQ(f->TitleText(), QStringLiteral("Nowa zmiana warunków"));
    EXPECT_EQ(f->SubtitleText(), c.DisplayText());
    WindowPart<TNumberEdit>(f, "Stawka za godzinę:")->SetValue(45.25);
    const TEmploymentChange r = f->ReadChange();
    EXPECT_EQ(r.MonthlySalary, Currency::FromInt(123));
    EXPECT_EQ(r.HourlyRate, Currency::FromString(QStringLiteral("45.25")));
    EXPECT_EQ(r.ContractId, c.Id);
}

TEST_F(EmploymentChangeFormTest, SavesTheTrimmedTextsAndHandsBackTheSavedChange)
{
    const TEmploymentContract c = Contract();
    auto f = Form(c, Proposed(c, EncodeDate(2025, 7, 1)));
    WindowPart<QLineEdit>(f, "Stanowisko:")->setText(QStringLiteral("  Główna księgowa  "));
    // The notes editor is looked up by type alone, which works while the window has a single plain
    // text editor.
    f->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral(" aneks nr 1 \n"));
    WindowPart<TNumberEdit>(f, "Wynagrodzenie miesięczne:")->SetValue(7200.5);
    ASSERT_TRUE(f->Save());
    EXPECT_NE(f->Record().Id, 0);
    // On an empty list value(0) gives a default change, so a save that stored nothing fails the
    // comparisons below instead of crashing.
    const TEmploymentChange stored = Repo.GetChanges(c.Id).value(0);
    EXPECT_EQ(stored.Position, QStringLiteral("Główna księgowa"));
    EXPECT_EQ(stored.Notes, QStringLiteral("aneks nr 1"));
    EXPECT_EQ(stored.MonthlySalary, Currency::FromString(QStringLiteral("7200.50")));
    EXPECT_EQ(stored.ValidFrom, EncodeDate(2025, 7, 1));
}

TEST_F(EmploymentChangeFormTest, ABadDayOrASecondChangeThatDayStaysOnTheStatusLine)
{
    const TEmploymentContract c = Contract();
    TEmploymentChange first = Proposed(c, EncodeDate(2025, 7, 1));
    Repo.SaveChange(first, QStringLiteral("anna"));

    struct Case {
        const char* Name;
        TDateTime Day;
    };
    // The contract starts on 1 March 2025, so 1 February falls before it; 0 is the empty date; 1
    // July is already taken by the change saved above.
    for (const Case& k : {Case{"before the start", EncodeDate(2025, 2, 1)}, Case{"empty", 0}, Case{"same day", EncodeDate(2025, 7, 1)}}) {
        // The window opens with 1 August, a day none of the cases uses, so the refusal comes from
        // the day put in next.
        auto f = Form(c, Proposed(c, EncodeDate(2025, 8, 1)));
        SetDateEditValue(WindowPart<TDateEdit>(f, "Obowiązuje od:"), k.Day);
        EXPECT_FALSE(f->Save()) << k.Name;
        EXPECT_TRUE(f->StatusIsError()) << k.Name;
        EXPECT_FALSE(f->StatusText().isEmpty()) << k.Name;
        EXPECT_EQ(f->Record().Id, 0) << k.Name;
    }
    // The one change left is the one saved directly, so none of the three refused saves reached
    // the store.
    EXPECT_EQ(Repo.GetChanges(c.Id).size(), 1);
}

TEST_F(EmploymentChangeFormTest, ReadOnlyDisablesEveryFieldAndClosingLeavesTheChange)
{
    const TEmploymentContract c = Contract();
    TEmploymentChange change = Proposed(c, EncodeDate(2025, 7, 1));
    Repo.SaveChange(change, QStringLiteral("anna"));
    {
        // The inner block destroys this window before Execute opens its own modal one below.
        auto f = Form(c, change, false);
        EXPECT_EQ(f->TitleText(), QStringLiteral("Zmiana warunków"));
        // The list type is spelled out because the editors have different classes and a braced
        // list cannot deduce their common base.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 WindowPart<TDateEdit>(f, "Obowiązuje od:"), WindowPart<QLineEdit>(f, "Stanowisko:"), WindowPart<TNumberEdit>(f, "Etat:"),
                 WindowPart<TNumberEdit>(f, "/"), WindowPart<TNumberEdit>(f, "Wynagrodzenie miesięczne:"),
                 WindowPart<TNumberEdit>(f, "Stawka za godzinę:"), f->findChild<QPlainTextEdit*>()})
            EXPECT_FALSE(w->isEnabled());
        QStringList footer;
        for (QPushButton* b : f->Footer()->findChildren<QPushButton*>())
            footer << b->text();
        EXPECT_EQ(footer, QStringList{QStringLiteral("Zamknij")});
        EXPECT_FALSE(f->Save());
    }
    // Execute takes the change by reference, so a copy is kept to compare with after the window is
    // closed.
    const TEmploymentChange before = change;
    // Execute blocks in its own event loop, so the closing is queued beforehand and runs once that
    // loop is processing events.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(TfrmEmploymentChange::Execute(&Repo, c, change, QStringLiteral("anna"), false));
    EXPECT_EQ(change.Id, before.Id);
    EXPECT_EQ(change.Position, before.Position);
}

} // namespace
