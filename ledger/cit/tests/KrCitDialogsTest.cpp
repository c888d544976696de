// The CIT adjustment and loss dialogs driven as a user does: typed values, "Zapisz", what the store holds.

#include "CitWindowFixture.h"
#include "ledger/cit/uKrCitAdjustmentForm.h"
#include "ledger/cit/uKrCitLossForm.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// TCitWindowBase is listed as a second, plain base so that the window samples at the end can build
// it without gtest. Both bases are constructed before Year, so AddYear and Firm are ready when the
// member initialiser runs.
class KrCitDialogsTest : public ::testing::Test, public TCitWindowBase {
protected:
    // Fifteen months, longer than a calendar year. Period 1 is 10/2025, so period n stands at
    // index n - 1 of the month combo.
    TKrYear Year = AddYear(D(2025, 10, 1), D(2026, 12, 31));

    // Built in memory only, for period 1 of Year. Its Id stays 0 until a save succeeds, and the
    // tests read that 0 as "not stored".
    TKrCitAdjustment NewAdjustment()
    {
        TKrCitAdjustment a;
        InitKrCitAdjustment(a, Firm, Year.Id, 1);
        return a;
    }
    TKrCitLoss NewLoss()
    {
        TKrCitLoss l;
        InitKrCitLoss(l, Firm);
        return l;
    }
    // Sends real key events, so the text passes through the edit's own key handling, which
    // SetValue and setText skip. The old text is selected first so that the keys replace it:
    // without that, typing 50000 over 120000 in the loss test would add to the old digits.
    static void Type(QWidget* AEdit, const QString& AText)
    {
        AEdit->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(AEdit))
            line->selectAll();
        QTest::keyClicks(AEdit, AText);
    }
};

TEST_F(KrCitDialogsTest, TheAdjustmentOffersEveryMonthOfALongYearAndSavesFromTheChosenOne)
{
    TfrmKrCitAdjustment form(nullptr, &Cit, Year, NewAdjustment(), QStringLiteral("ewa"), true);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Nowa korekta CIT"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Rok obrotowy 2025/2026"));
    // Three months of 2025 and twelve of 2026. Index 3 is the first month after the turn of the
    // calendar year, where a wrong year in the caption would show.
    ASSERT_EQ(form.MonthCombo()->count(), 15);
    EXPECT_EQ(form.MonthCombo()->itemText(0), QStringLiteral("10/2025"));
    EXPECT_EQ(form.MonthCombo()->itemText(3), QStringLiteral("01/2026"));
    EXPECT_EQ(form.MonthCombo()->itemText(14), QStringLiteral("12/2026"));
    EXPECT_EQ(form.MonthCombo()->currentIndex(), 0);
    EXPECT_EQ(FooterButtons(form), (QStringList{"Zapisz", "Anuluj"}));
    EXPECT_TRUE(FooterButton(form, QStringLiteral("Zapisz"))->isDefault());
    EXPECT_TRUE(form.StatusText().isEmpty());

    // A cost decrease is typed as a positive amount; the kind gives the direction.
    form.MonthCombo()->setCurrentIndex(4);
    // The enum value is used as the index, so the combo has to list the kinds in enum order. The
    // stored kind below would differ if the two orders drifted apart.
    form.KindCombo()->setCurrentIndex(static_cast<int>(kcaCostDecrease));
    form.SourceCombo()->setCurrentIndex(1);
    // Typed with a decimal comma and one digit more than a grosz amount holds, so the stored value
    // shows the rounding: 1234,565 becomes 1234.57.
    Type(form.AmountEdit(), QStringLiteral("1234,565"));
    // The blanks at both ends are there to be trimmed; the stored description has none.
    Type(form.DescriptionEdit(), QStringLiteral("  Koszty reprezentacji 02/2026  "));
    FooterButton(form, QStringLiteral("Zapisz"))->click();
    EXPECT_EQ(form.result(), mrOk) << form.StatusText().toStdString();

    // Read back from the store and not from the form, so the checks cover what was written. Index
    // 4 of the combo was chosen, which is 02/2026 and period 5.
    const TKrCitAdjustments stored = Cit.GetAdjustments(Year.Id);
    ASSERT_EQ(stored.size(), 1);
    // The save hands the new row's Id back to the form's own record, so the caller can find the
    // row after the window closes.
    EXPECT_EQ(stored[0].Id, form.Adjustment().Id);
    EXPECT_GT(stored[0].Id, 0);
    EXPECT_EQ(stored[0].PeriodNumber, 5);
    EXPECT_EQ(stored[0].Kind, kcaCostDecrease);
    EXPECT_EQ(stored[0].IncomeSource, kisCapitalGains);
    EXPECT_EQ(stored[0].Amount, Zl("1234.57")) << "rounded to the grosz, a half away from zero";
    EXPECT_EQ(stored[0].Origin, kaoManual);
    EXPECT_EQ(stored[0].Description, QStringLiteral("Koszty reprezentacji 02/2026"));
}

TEST_F(KrCitDialogsTest, TheAdjustmentRefusesWhatItsCheckRefusesAndStoresNothing)
{
    // Each row spoils one field and leaves the other valid, so the message can come only from the
    // field under test. The sign is refused, not turned round, because the direction belongs to
    // the kind.
    const struct {
        const char* Case;
        const char* Amount;
        const char* Description;
        const char* Message;
    } cases[] = {
        {"amount 0", "0", "Nota 1", "Kwota korekty musi być większa od zera (kierunek wynika z rodzaju korekty)."},
        {"a negative amount", "-10", "Nota 1", "Kwota korekty musi być większa od zera (kierunek wynika z rodzaju korekty)."},
        {"a blank description", "10", "   ", "Podaj opis korekty (podstawa, dokument)."},
    };
    for (const auto& c : cases) {
        // A new form for each case, so neither a status nor a value is carried over from the case
        // before.
        TfrmKrCitAdjustment form(nullptr, &Cit, Year, NewAdjustment(), QStringLiteral("ewa"), true);
        form.AmountEdit()->SetValue(QString::fromLatin1(c.Amount).toDouble());
        form.DescriptionEdit()->setText(QString::fromUtf8(c.Description));
        EXPECT_FALSE(form.Save()) << c.Case;
        EXPECT_EQ(form.StatusText(), QString::fromUtf8(c.Message)) << c.Case;
        EXPECT_TRUE(form.StatusIsError()) << c.Case;
        // An Id of 0 shows that the refusal came before the record was given a row.
        EXPECT_EQ(form.Adjustment().Id, 0) << c.Case;
    }
    EXPECT_TRUE(Cit.GetAdjustments(Year.Id).isEmpty());
}

TEST_F(KrCitDialogsTest, AnAutomaticAdjustmentIsOnlyShownEvenToAUserWhoMayEdit)
{
    TKrCitAdjustment fx = NewAdjustment();
    // The Id is set by hand and has no row behind it. The store is therefore empty from the start,
    // and the empty list after Save proves that nothing was written.
    fx.Id = 7;
    fx.PeriodNumber = 3;
    fx.Origin = kaoFx;
    fx.ProviderCode = QStringLiteral("ROZNICE_KURSOWE");
    fx.Amount = Zl("500");
    fx.Description = QStringLiteral("Różnice z wyceny");
    TfrmKrCitAdjustment form(nullptr, &Cit, Year, fx, QStringLiteral("ewa"), true);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Korekta CIT"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Korekta automatyczna (Różnice kursowe) - tylko podgląd."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(FooterButtons(form), QStringList{QStringLiteral("Zamknij")});
    // The list type is spelled out because the pointers are of different widget classes and would
    // not deduce to one type. The class name in the failure text tells which control stayed
    // enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{form.MonthCombo(), form.KindCombo(), form.SourceCombo(), form.AmountEdit(),
                                                      form.DescriptionEdit()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    // Period 3 of a year that begins in October is December: 10/2025, 11/2025, 12/2025.
    EXPECT_EQ(form.MonthCombo()->currentText(), QStringLiteral("12/2025"));
    EXPECT_EQ(form.DescriptionEdit()->text(), fx.Description);
    // Called directly, since the footer has no "Zapisz" here: the refusal sits in Save itself and
    // does not depend on the button being absent.
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(Cit.GetAdjustments(Year.Id).isEmpty());

    // The other way to a read-only window: a manual adjustment, but with the caller's edit flag
    // off. The status explains the view and is not shown as an error.
    TfrmKrCitAdjustment manual(nullptr, &Cit, Year, NewAdjustment(), QStringLiteral("ewa"), false);
    EXPECT_EQ(FooterButtons(manual), QStringList{QStringLiteral("Zamknij")});
    EXPECT_TRUE(manual.StatusText().startsWith(QStringLiteral("Tylko podgląd")));
    EXPECT_FALSE(manual.StatusIsError());
    EXPECT_FALSE(manual.AmountEdit()->isEnabled());
}

// The caller's flag only shapes the window: the store checks the signed-in user again.
TEST_F(KrCitDialogsTest, AWriteTheUserMayNotMakeIsRefusedByTheStoreInTheErrorColour)
{
    // The user lacks just the right to add, while both windows below are opened with the edit flag
    // on. The fields are filled with valid values, so the dialogs' own checks pass and the refusal
    // is about the right.
    SetSessionUser(TFixedSessionUser::EveryRightExcept(QStringLiteral("ewa"), {KrFunctionCit + u':' + PermissionCode(upAdd)}));
    TfrmKrCitAdjustment adjustment(nullptr, &Cit, Year, NewAdjustment(), QStringLiteral("ewa"), true);
    adjustment.AmountEdit()->SetValue(100.0);
    adjustment.DescriptionEdit()->setText(QStringLiteral("Darowizna"));
    EXPECT_FALSE(adjustment.Save());
    EXPECT_TRUE(adjustment.StatusIsError());
    EXPECT_TRUE(adjustment.StatusText().contains(QStringLiteral("Brak uprawnienia"))) << adjustment.StatusText().toStdString();

    TfrmKrCitLoss loss(nullptr, &Cit, NewLoss(), QStringLiteral("ewa"), true);
    loss.YearEdit()->SetValue(2023);
    loss.AmountEdit()->SetValue(1000.0);
    EXPECT_FALSE(loss.Save());
    EXPECT_TRUE(loss.StatusIsError());
    // Both windows show the same text, because the same missing right stops both writes.
    EXPECT_EQ(loss.StatusText(), adjustment.StatusText());
    EXPECT_TRUE(Cit.GetAdjustments(Year.Id).isEmpty());
    EXPECT_TRUE(Cit.GetLosses(Firm).isEmpty());
}

TEST_F(KrCitDialogsTest, TheLossIsCheckedAndSavedWithWhatEarlierYearsDeducted)
{
    TfrmKrCitLoss form(nullptr, &Cit, NewLoss(), QStringLiteral("ewa"), true);
    EXPECT_EQ(form.TitleText(), QStringLiteral("Nowa strata z lat ubiegłych"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Odliczenie w zaliczkach i zeznaniu CIT"));
    EXPECT_EQ(FooterButtons(form), (QStringList{"Zapisz", "Anuluj"}));
    Type(form.YearEdit(), QStringLiteral("2023"));
    Type(form.AmountEdit(), QStringLiteral("100000"));
    // More deducted than was lost, 120000 against 100000, so the save is refused and the window
    // does not close with mrOk.
    Type(form.DeductedEdit(), QStringLiteral("120000"));
    FooterButton(form, QStringLiteral("Zapisz"))->click();
    EXPECT_NE(form.result(), mrOk);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kwota odliczona musi być od 0 do kwoty straty."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(Cit.GetLosses(Firm).isEmpty());

    // The refused form keeps its values, so only the wrong amount is typed again; year and loss
    // amount are still those entered above.
    Type(form.DeductedEdit(), QStringLiteral("50000"));
    form.SourceCombo()->setCurrentIndex(1);
    form.OneTimeCheck()->setChecked(true);
    Type(form.DescriptionEdit(), QStringLiteral(" CIT-8 za 2023 "));
    FooterButton(form, QStringLiteral("Zapisz"))->click();
    EXPECT_EQ(form.result(), mrOk) << form.StatusText().toStdString();
    const TKrCitLosses stored = Cit.GetLosses(Firm);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Id, form.Loss().Id);
    EXPECT_EQ(stored[0].LossYear, 2023);
    EXPECT_EQ(stored[0].IncomeSource, kisCapitalGains);
    EXPECT_EQ(stored[0].Amount, Zl("100000"));
    EXPECT_EQ(stored[0].Deducted, Zl("50000"));
    EXPECT_TRUE(stored[0].OneTimeUsed);
    EXPECT_EQ(stored[0].Description, QStringLiteral("CIT-8 za 2023"));

    // Read-only: the stored loss shown, nothing to change or save.
    TfrmKrCitLoss view(nullptr, &Cit, stored[0], QStringLiteral("ewa"), false);
    EXPECT_EQ(view.TitleText(), QStringLiteral("Strata za rok 2023"));
    EXPECT_EQ(FooterButtons(view), QStringList{QStringLiteral("Zamknij")});
    EXPECT_EQ(view.SourceCombo()->currentIndex(), 1);
    EXPECT_TRUE(view.OneTimeCheck()->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{view.YearEdit(), view.SourceCombo(), view.AmountEdit(), view.DeductedEdit(),
                                                      view.OneTimeCheck(), view.DescriptionEdit()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(view.StatusText().startsWith(QStringLiteral("Tylko podgląd")));
    EXPECT_FALSE(view.Save());
}

TEST_F(KrCitDialogsTest, TheDialogsNeedTheStore)
{
    // The store is checked in the constructor, so a window without one never comes to exist. The
    // other arguments are usable, which leaves the null store as the cause of the exception.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmKrCitAdjustment f(nullptr, nullptr, Year, NewAdjustment(), {}, true); }),
              QStringLiteral("Okno korekty CIT wymaga repozytorium CIT."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmKrCitLoss f(nullptr, nullptr, NewLoss(), {}, true); }),
              QStringLiteral("Okno straty wymaga repozytorium CIT."));
}

} // namespace

// The form works on a pointer into base, so base is shared and handed over with the form: a local
// object would be gone when the lambda returns. Period 2 of this year is 11/2025.
ARDENO_APP_WINDOW(KrCitAdjustmentForm, [] {
    auto base = std::make_shared<TCitWindowBase>();
    const TKrYear year = base->AddYear(D(2025, 10, 1), D(2026, 12, 31));
    TKrCitAdjustment a;
    InitKrCitAdjustment(a, base->Firm, year.Id, 2);
    a.Amount = Zl("12500.50");
    a.Description = QStringLiteral("Darowizna na cele pożytku publicznego - Fundacja „Żółw”");
    return AppWindowSample(std::make_unique<TfrmKrCitAdjustment>(nullptr, &base->Cit, year, a, QStringLiteral("ewa"), true), base);
});
// The edit flag is on, yet the origin is not manual, so the sample shows the read-only form of the
// window. In this calendar year period 12 is December 2026.
ARDENO_APP_WINDOW(KrCitAdjustmentFormAutomatic, [] {
    auto base = std::make_shared<TCitWindowBase>();
    const TKrYear year = base->AddYear(D(2026, 1, 1), D(2026, 12, 31));
    TKrCitAdjustment a;
    InitKrCitAdjustment(a, base->Firm, year.Id, 12);
    a.Origin = kaoBadDebt;
    a.Amount = Zl("4300");
    a.Description = QStringLiteral("FV 12/2026 - 90 dni po terminie");
    return AppWindowSample(std::make_unique<TfrmKrCitAdjustment>(nullptr, &base->Cit, year, a, QStringLiteral("ewa"), true), base);
});
// An unsaved loss opened with the edit flag off, so the sample shows the view with its fields
// disabled.
ARDENO_APP_WINDOW(KrCitLossForm, [] {
    auto base = std::make_shared<TCitWindowBase>();
    TKrCitLoss l;
    InitKrCitLoss(l, base->Firm);
    l.LossYear = 2024;
    l.Amount = Zl("1250000");
    l.Description = QStringLiteral("Strata podatkowa z zeznania CIT-8 za 2024");
    return AppWindowSample(std::make_unique<TfrmKrCitLoss>(nullptr, &base->Cit, l, QStringLiteral("ewa"), false), base);
});
