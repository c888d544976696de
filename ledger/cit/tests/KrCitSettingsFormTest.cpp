// The CIT settings window on a temporary database with the real CIT store and calculator: the rates a
// year offers, the revenue limits, the hints, the losses, the providers and the rights.

#include "CitWindowFixture.h"
#include "ledger/cit/uKrCitSettingsForm.h"
#include "ledger/core/uKrFxValuation.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "platform/testing/MessageOf.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

// The indicators: an increased rate from the first day of IncreasedFrom, none before.
class TCitSettingsRates : public IKrCitRateSource {
public:
    TDateTime IncreasedFrom = D(2027, 1, 1);
    // Public so that a test can set it to 0 once a rate is stored, which makes RatesAt answer as
    // if the year had no increased rate.
    qint32 Increased = 22;
    TKrCitRates RatesAt(TDateTime ADate) override
    {
        // The comparison includes the first day. With the defaults a year starting 1.4.2026 gets 0
        // as the third rate and the form lists two rates, while one starting 1.1.2027 gets 22 and
        // the form lists three.
        return TKrCitRates::Create(19, 9, ADate >= IncreasedFrom ? Increased : 0);
    }
};

// Operating revenue of a fiscal year, one taxable-revenue account.
class TCitSettingsTurnovers : public IKrTurnoverSource {
public:
    // Keyed by the year's Id, so a test can give each fiscal year its own revenue and see which
    // year the form compares.
    std::map<qint32, Currency> Revenue;
    TKrTurnovers GetTurnovers(qint32, qint32 AYearId, int, int, bool) override
    {
        // The period arguments and the flag are ignored: whatever range is asked for, the answer
        // is one account row carrying the whole figure stored for that year.
        TKrTurnover t;
        t.AccountId = 1;
        t.AccountNumber = QStringLiteral("700");
        t.Kind = kakRevenue;
        t.TaxCategory = ktcTaxableRevenue;
        t.IncomeSource = kisOperating;
        // operator[] adds a default entry for a year no test has filled, so asking for such a year
        // is not an error.
        t.CumulativeCredit = Revenue[AYearId];
        return {t};
    }
};

// Euro rate source with one fixed rate. Setting Rate to zero or below turns it into a source that
// knows no rate, which is how the tests reach the unknown limit.
class TCitSettingsEur : public IKrRateSource {
public:
    double Rate = 4.25;
    bool AverageRate(const QString& ACurrency, TDateTime ADate, double& ARate, TDateTime& ARateDate, QString& ATable) override
    {
        // On false the output arguments stay untouched, so a caller may rely on them only after
        // true.
        if (ACurrency != QStringLiteral("EUR") || Rate <= 0)
            return false;
        ARate = Rate;
        // The rate is dated one day before the day asked for: a question about 31.12.2026, the end
        // of the short year, gives the 30.12.2026 that the revenue warning quotes.
        ARateDate = ADate - 1;
        ATable = QStringLiteral("251/A/NBP/2026");
        return true;
    }
};

// Adjustment provider under the test's control. It returns Items, or throws when Failure is set,
// and keeps the last context so that a test can check what period and dates the form asked for.
// The form shares the object through a shared_ptr, so changing a field takes effect at the next
// call without another SetProviders.
class TCitSettingsProvider : public IKrCitAdjustmentProvider {
public:
    TCitSettingsProvider(QString ACode, QString AName, TKrCitAdjustmentOrigin AOrigin) : FCode(ACode), FName(AName), FOrigin(AOrigin) {}
    QString Code() const override { return FCode; }
    QString Name() const override { return FName; }
    TKrCitAdjustmentOrigin Origin() const override { return FOrigin; }
    QString Description() const override { return QStringLiteral("Metoda: ") + FName; }
    TKrCitAdjustments GetAdjustments(const TKrCitProviderContext& AContext) override
    {
        // Stored before the failure check, so the context is recorded even for a call that throws.
        Context = AContext;
        // The form catches this and shows the text after its own prefix with the provider's name,
        // so Failure holds just the provider's part of the message.
        if (!Failure.isEmpty())
            throw EKrError(Failure);
        return Items;
    }
    TKrCitAdjustments Items;
    QString Failure;
    TKrCitProviderContext Context;

private:
    QString FCode, FName;
    TKrCitAdjustmentOrigin FOrigin;
};

// Everything a settings window needs, kept apart from the gtest fixture so that the window samples
// at the end can build it without a running test. The sources are shared pointers: the form and
// the test look at the same objects, and a test changes the answers by writing to their fields.
struct TCitSettingsBase : TCitWindowBase {
    std::shared_ptr<TCitSettingsRates> CitRates = std::make_shared<TCitSettingsRates>();
    std::shared_ptr<TCitSettingsTurnovers> Turnovers = std::make_shared<TCitSettingsTurnovers>();
    std::shared_ptr<TCitSettingsEur> Eur = std::make_shared<TCitSettingsEur>();
    // The member initialisers run before the constructor body, so CitRates exists when it is
    // registered. The destructor body runs before the members are destroyed, so the registration
    // is removed while the source is still alive. Keep the two calls paired, or one test's rates
    // could reach the next.
    TCitSettingsBase() { SetCitRateSource(CitRates); }
    ~TCitSettingsBase() { ClearCitRateSource(); }

    // Opens the window with the fixed clock and the fake sources. These are set after
    // construction, so whatever the constructor decides cannot depend on them; the test of year 0
    // builds the form directly for that reason. The form receives plain pointers to Books and Cit,
    // so it must be destroyed before this object.
    std::unique_ptr<TfrmKrCitSettings> Open(qint32 AYearId, TKrCitAccess AAccess = Access())
    {
        auto form = std::make_unique<TfrmKrCitSettings>(nullptr, &Books, &Cit, Company, AAccess, AYearId);
        // A day inside the 2027 year but well before its end, so that a test can tell the current
        // day from the last day of the year.
        form->SetClock([] { return D(2027, 3, 15); });
        form->SetTurnovers(Turnovers);
        form->SetEurRates(Eur);
        return form;
    }
};

// Two adjoining years in a real store. TCitSettingsBase is a base class and so is complete before
// the year members below call AddYear.
class KrCitSettingsFormTest : public ::testing::Test, public TCitSettingsBase {
protected:
    // Nine months, then a year with the increased rate, then one more.
    TKrYear Short = AddYear(D(2026, 4, 1), D(2026, 12, 31));
    // It starts the day after Short ends, which is what makes Short its previous year. Members are
    // initialised in declaration order, so Short is stored first; the tests expect Short at index
    // 0 of the year list and Next at index 1.
    TKrYear Next = AddYear(D(2027, 1, 1), D(2027, 12, 31));

    // Writes a year's rate and advance mode straight to the store, bypassing the window, to
    // prepare what the form will find when it opens.
    void StoreRate(const TKrYear& AYear, qint32 ARate, TKrCitAdvanceMode AMode = kamMonthly)
    {
        TKrCitSettings s = Cit.GetSettings(AYear.Id);
        s.Rate = ARate;
        s.AdvanceMode = AMode;
        // The 1000 zł is the amount the hint test multiplies, so changing it means changing the
        // figures in the expected texts.
        if (AMode == kamSimplified)
            s.SimplifiedAmount = Zl("1000");
        Cit.SaveSettings(s, QStringLiteral("test"));
    }
    // Uses isHidden() because isVisible() is false for every child of a window that has not been
    // shown, and most tests here do not show the form. isHidden() reports the control's own state.
    static bool Visible(QWidget* AControl) { return !AControl->isHidden(); }
};

TEST_F(KrCitSettingsFormTest, AYearWithoutTheIncreasedRateOffersTwoRatesAndNoHints)
{
    auto form = Open(Short.Id);
    EXPECT_EQ(form->TitleText(), QStringLiteral("Ustawienia CIT"));
    EXPECT_EQ(form->YearCombo()->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(form->RateCodes(), (QList<qint32>{19, 9}));
    ASSERT_EQ(form->RateCombo()->count(), 2);
    EXPECT_EQ(form->RateCombo()->itemText(0), QStringLiteral("podstawowa 19%"));
    EXPECT_EQ(form->RateCombo()->itemText(1), QStringLiteral("obniżona 9%"));
    EXPECT_TRUE(form->RateInfoLabel()->text().contains(QStringLiteral("Zyski kapitałowe - zawsze stawka podstawowa (19%).")));
    EXPECT_FALSE(form->RateInfoLabel()->text().contains(QStringLiteral("Stawka podwyższona")));
    EXPECT_TRUE(form->RateInfoLabel()->text().endsWith(QStringLiteral(" Stawki roku - wskaźniki z pierwszego dnia roku podatkowego.")));

    // The simplified mode with an amount is the state in which a hint can appear, so the empty
    // hint checked below comes from the rates and not from an unsuitable mode.
    form->ModeCombo()->setCurrentIndex(static_cast<int>(kamSimplified));
    form->SimplifiedEdit()->SetValue(1000.0);
    EXPECT_TRUE(form->SimplifiedHintText().isEmpty());
    EXPECT_TRUE(form->RevenueWarningText().isEmpty());
    EXPECT_FALSE(Visible(form->RevenueWarningLabel()));
    EXPECT_FALSE(Visible(form->SimplifiedHintLabel()));
}

TEST_F(KrCitSettingsFormTest, AStoredIncreasedRateTheYearDoesNotHaveIsOfferedAsMissingAndNotSaved)
{
    StoreRate(Next, 22);
    // The order matters: the row already holds 22 when the source stops offering it, so the form
    // opens on a stored rate its year no longer has. It must show that as a third, selected entry
    // instead of quietly falling back to 19.
    CitRates->Increased = 0; // the indicator was withdrawn afterwards
    auto form = Open(Next.Id);
    ASSERT_EQ(form->RateCombo()->count(), 3);
    EXPECT_EQ(form->RateCombo()->itemText(2), QStringLiteral("podwyższona - brak"));
    EXPECT_EQ(form->RateCombo()->currentIndex(), 2);
    EXPECT_EQ(form->SelectedRateCode(), 22);
    // An unrelated change made beside the missing rate. The refused save must leave it out of the
    // store too, and keep it in the window as unsaved.
    form->SmallCheck()->setChecked(true);
    EXPECT_FALSE(form->Save());
    EXPECT_EQ(form->StatusText(), KrCitIncreasedRateMissingText());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_FALSE(Cit.GetSettings(Next.Id).SmallTaxpayer);
    EXPECT_TRUE(form->Modified());
}

TEST_F(KrCitSettingsFormTest, ThePreviousYearsRevenueWarnsAboutTheIncreasedRateProratedForNineMonths)
{
    // 4,25 x 50 000 000 = 212 500 000 zł, for 9 months 159 375 000 zł.
    Turnovers->Revenue[Short.Id] = Zl("160000000");
    // The revenue of 160 000 000 lies between the nine-month limit of 159 375 000 and the
    // full-year 212 500 000. The warning therefore appears only if the limit is prorated by the
    // length of the previous year.
    auto form = Open(Next.Id);
    EXPECT_EQ(form->PreviousYear().Id, Short.Id);
    ASSERT_TRUE(form->IncreasedLimit().Known);
    EXPECT_EQ(form->IncreasedLimit().Months, 9);
    EXPECT_EQ(form->IncreasedLimit().Limit, Zl("159375000"));
    EXPECT_EQ(form->RateCodes(), (QList<qint32>{19, 9, 22}));
    EXPECT_EQ(form->RateCombo()->itemText(2), QStringLiteral("podwyższona 22%"));
    EXPECT_TRUE(form->RateInfoLabel()->text().contains(
        QStringLiteral("Zyski kapitałowe - stawka podstawowa (19%), przy stawce podwyższonej - podwyższona.")));
    EXPECT_TRUE(form->RateInfoLabel()->text().contains(QStringLiteral(" Stawka podwyższona (22%, art. 19 ust. 1 pkt 6")));

    const QString line = QStringLiteral("Przychody roku 2026 (160 000 000,00 zł) przekroczyły równowartość 50 000 000 euro "
                                        "(159 375 000 zł, kurs EUR 4,2500 z 30.12.2026 - rok 9 mies., proporcjonalnie (art. 19 ust. 1h))");
    EXPECT_EQ(form->RevenueWarningText(),
              line + QStringLiteral(" - stawka podwyższona 22% (art. 19 ust. 1 pkt 6 lit. a). Sprawdź warunki i wybierz stawkę "
                                    "podwyższoną."));
    EXPECT_TRUE(Visible(form->RevenueWarningLabel()));
    EXPECT_EQ(form->RevenueWarningLabel()->palette().color(QPalette::WindowText), WarningTextColor());
    EXPECT_FALSE(form->Modified()) << "the check changes no setting";

    // Choosing the increased rate is what the warning asked for, so it must vanish as soon as the
    // selection changes, without a save or a reload.
    form->RateCombo()->setCurrentIndex(2);
    EXPECT_TRUE(form->RevenueWarningText().isEmpty());
    EXPECT_FALSE(Visible(form->RevenueWarningLabel()));

    // Below the limit with the increased rate chosen: only the equalisation-tax group owes it.
    Turnovers->Revenue[Short.Id] = Zl("150000000");
    // The form does not notice a write to the map, so the same source is set again to make it
    // check the revenue anew. With 150 000 000 against 159 375 000 the limit is not exceeded, yet
    // 22% is still selected, which brings up the opposite message.
    form->SetTurnovers(Turnovers);
    EXPECT_FALSE(form->IncreasedLimit().Exceeded());
    EXPECT_TRUE(form->RevenueWarningText().endsWith(
        QStringLiteral(" - stawka podwyższona 22% tylko przy grupie objętej podatkiem wyrównawczym (lit. b) albo z ust. 1i-1k.")));
    EXPECT_TRUE(form->RevenueWarningText().contains(QStringLiteral(") nie przekroczyły równowartości 50 000 000 euro")));
    // This text is a reminder and not an alarm, so the label must also drop the warning colour it
    // had been given earlier.
    EXPECT_NE(form->RevenueWarningLabel()->palette().color(QPalette::WindowText), WarningTextColor());

    // Without a rate of the euro the limit is unknown: no warning at all.
    Eur->Rate = 0;
    // Rate 0 makes the source return false. The form has to treat that as an unknown limit, not as
    // a limit of 0 zł, which any revenue would exceed.
    form->SetEurRates(Eur);
    EXPECT_FALSE(form->IncreasedLimit().Known);
    EXPECT_TRUE(form->RevenueWarningText().isEmpty());
}

TEST_F(KrCitSettingsFormTest, TheSimplifiedAmountIsExplainedAcrossAChangeOfRateButNeverChanged)
{
    // The expected factors agree with the ratio of the two rates rounded to three places: 22 / 19
    // = 1.1579 gives 1,158 and 19 / 22 = 0.8636 gives 0,864. An empty hint stands for a case where
    // no text may appear.
    const struct {
        const char* Case;
        qint32 Previous;
        qint32 Chosen;
        const char* Hint;
    } cases[] = {
        {"19 to 22", 19, 22,
         "Zaliczki uproszczone: stawka podstawowa (rok 2026), w tym roku podwyższona 22% - kwota z zeznania zwiększona o 15,8% "
         "(art. 25 ust. 6c): 1 000,00 zł × 1,158 = 1 158,00 zł."},
        {"22 to 19", 22, 19,
         "Zaliczki uproszczone: stawka podwyższona (rok 2026), w tym roku podstawowa 19% - kwota z zeznania zmniejszona o 13,6% "
         "(art. 25 ust. 6d): 1 000,00 zł × 0,864 = 864,00 zł."},
        {"no change", 19, 19, ""},
    };
    // Short starts on 1.4.2026, so with the default date it would have no increased rate and the
    // case "22 to 19" would start from a rate its year does not offer.
    CitRates->IncreasedFrom = D(2026, 1, 1); // both years know the increased rate
    for (const auto& c : cases) {
        // Each pass overwrites the settings of the same two years and opens a new form, so no case
        // depends on the one before. Only the later year needs the simplified mode; from the
        // earlier one the form takes the rate.
        StoreRate(Short, c.Previous);
        StoreRate(Next, c.Chosen, kamSimplified);
        auto form = Open(Next.Id);
        EXPECT_EQ(form->PreviousRateCode(), c.Previous) << c.Case;
        const QString expected = QString::fromUtf8(c.Hint);
        if (expected.isEmpty()) {
            EXPECT_TRUE(form->SimplifiedHintText().isEmpty()) << c.Case;
            EXPECT_FALSE(Visible(form->SimplifiedHintLabel())) << c.Case;
        } else {
            EXPECT_EQ(form->SimplifiedHintText(),
                      expected + QStringLiteral(" Kwota w polu się nie zmienia - wpisz ją, jeżeli dotyczy (część według art. 19 ust. "
                                                "1 pkt 3 bez zmiany, ust. 6e)."))
                << c.Case;
            EXPECT_TRUE(Visible(form->SimplifiedHintLabel())) << c.Case;
        }
        // The hint only suggests a new amount. The field must still hold the stored 1000, not 1158
        // or 864.
        EXPECT_EQ(form->SimplifiedEdit()->Value().toDouble(), 1000.0) << c.Case;
    }

    // No year ends the day before: the hint names "poprzedni rok".
    const TKrYear later = AddYear(D(2029, 1, 1), D(2029, 12, 31));
    // 2028 does not exist, so nothing ends on 31.12.2028 and the year has no predecessor even
    // though older years are stored. The rate before is then taken as the basic one, which makes
    // 22% a change worth a hint.
    StoreRate(later, 22, kamSimplified);
    auto form = Open(later.Id);
    EXPECT_EQ(form->PreviousYear().Id, 0);
    EXPECT_TRUE(form->SimplifiedHintText().startsWith(QStringLiteral("Zaliczki uproszczone: stawka podstawowa (poprzedni rok)")));
    // With no previous year there is no revenue to compare, so the increased rate alone raises no
    // message.
    EXPECT_TRUE(form->RevenueWarningText().isEmpty());
}

// By keys only: the rate typed into "Kurs EUR:", Tab to "Przelicz", Space.
TEST_F(KrCitSettingsFormTest, TheSmallTaxpayerLimitFromARateTypedAndPrzeliczPressed)
{
    auto form = Open(Short.Id);
    // Key focus needs a window that is shown and active: without that QApplication::focusWidget()
    // would not return the button and the Tab check below would fail.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->EurRateEdit()->setFocus();
    // Typed as key events with a decimal comma, so the field's own reading of the text is tested
    // too, which SetValue would skip.
    QTest::keyClicks(form->EurRateEdit(), QStringLiteral("4,3"));
    QTest::keyClick(form->EurRateEdit(), Qt::Key_Tab);
    // Pins the tab order from the rate to the button. It is an ASSERT because pressing Space makes
    // no sense if the focus went elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), form->CalculateButton());
    QTest::keyClick(form->CalculateButton(), Qt::Key_Space);
    // 2 000 000 × 4.3 = 8 600 000 is already a whole number of thousands, so this case does not
    // exercise the rounding the message mentions.
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Limit przychodów: 2 000 000 euro × 4,3000 = 8 600 000 zł (w zaokrągleniu do 1000 zł)."));
    EXPECT_FALSE(form->StatusIsError());
    EXPECT_EQ(form->LimitEdit()->Value().toDouble(), 8600000.0);
    EXPECT_TRUE(form->Modified());

    // Zero counts as no rate given. The calculation is refused and the limit worked out before
    // stays in the field, instead of being replaced by 0.
    form->EurRateEdit()->SetValue(0.0);
    EXPECT_FALSE(form->CalculateLimit());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj średni kurs euro NBP z pierwszego dnia roboczego roku podatkowego."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->LimitEdit()->Value().toDouble(), 8600000.0);
}

TEST_F(KrCitSettingsFormTest, TheSettingsAreSavedAsShownAndShownAgain)
{
    auto form = Open(Next.Id);
    form->RateCombo()->setCurrentIndex(1);
    // The quarterly mode chosen next depends on this tick: the end of the test shows the save
    // refused once it is removed.
    form->SmallCheck()->setChecked(true);
    form->ModeCombo()->setCurrentIndex(static_cast<int>(kamQuarterly));
    form->LimitEdit()->SetValue(8600000.0);
    form->DeductLossesCheck()->setChecked(false);
    form->EstonianEdit()->SetDate(QDate(2027, 7, 1));
    EXPECT_FALSE(form->TaxAccountEdit()->isEnabled()) << "the accounts need the posting check";
    form->PostAdvanceCheck()->setChecked(true);
    EXPECT_TRUE(form->TaxAccountEdit()->isEnabled());
    // Spaces and lower case are entered on purpose: the store must end up with "870-1" and
    // "222-US".
    form->TaxAccountEdit()->setText(QStringLiteral(" 870 - 1 "));
    form->TaxLiabilityAccountEdit()->setText(QStringLiteral("222-us"));
    EXPECT_TRUE(form->Modified());
    // Clicks the real footer button instead of calling Save(), so the connection between the two
    // is covered as well.
    FooterButton(*form, QStringLiteral("Zapisz"))->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano ustawienia CIT roku 2027."));
    EXPECT_FALSE(form->Modified());

    const TKrCitSettings s = Cit.GetSettings(Next.Id);
    // Settings that were never saved come back with Id 0, so a non-zero Id proves that a row was
    // written.
    EXPECT_NE(s.Id, 0);
    EXPECT_EQ(s.Rate, 9);
    EXPECT_TRUE(s.SmallTaxpayer);
    EXPECT_EQ(s.AdvanceMode, kamQuarterly);
    EXPECT_EQ(s.RevenueLimit, Zl("8600000"));
    EXPECT_FALSE(s.DeductLosses);
    EXPECT_EQ(s.EstonianFrom, D(2027, 7, 1));
    EXPECT_TRUE(s.PostAdvance);
    EXPECT_EQ(s.TaxAccount, QStringLiteral("870-1"));
    EXPECT_EQ(s.TaxLiabilityAccount, QStringLiteral("222-US"));
    // The window must take over the version the store holds after saving, or its copy would lag
    // behind the row it is about to save again.
    EXPECT_EQ(form->Settings().Version, s.Version);

    // The settings' own check refuses what the year cannot take, and nothing changes.
    form->SmallCheck()->setChecked(false);
    // Quarterly advances are still selected, so removing the small-taxpayer tick leaves a
    // combination the check rejects. The stored row must keep the values of the successful save.
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaliczki kwartalne wpłaca tylko mały podatnik albo podatnik w pierwszym roku "
                                                 "działalności (art. 25 ust. 1b ustawy o CIT)."));
    EXPECT_TRUE(Cit.GetSettings(Next.Id).SmallTaxpayer);
}

TEST_F(KrCitSettingsFormTest, AnotherYearWithUnsavedChangesAsksAndNoKeepsTheYearAndTheValues)
{
    auto form = Open(Next.Id);
    QStringList questions;
    // Captured by reference, so changing it later changes the reply without setting the question
    // handler again.
    bool answer = false;
    form->SetConfirm([&](const QString& AQuestion) {
        questions << AQuestion;
        return answer;
    });
    form->SmallCheck()->setChecked(true);
    form->YearCombo()->setCurrentIndex(0);
    // Comparing the whole list proves that the user was asked exactly once: putting the list back
    // on the old year after No must not raise the question a second time.
    EXPECT_EQ(questions, QStringList{QStringLiteral("Ustawienia CIT roku nie zostały zapisane. Porzucić zmiany?")});
    EXPECT_EQ(form->YearCombo()->currentIndex(), 1);
    EXPECT_EQ(form->SelectedYear().Id, Next.Id);
    EXPECT_TRUE(form->SmallCheck()->isChecked());
    EXPECT_TRUE(form->Modified());
    EXPECT_EQ(form->Settings().YearId, Next.Id);

    answer = true;
    form->YearCombo()->setCurrentIndex(0);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(form->Settings().YearId, Short.Id);
    // The tick belonged to the abandoned changes. The form now shows what is stored for the other
    // year, and nothing of the edit may carry over.
    EXPECT_FALSE(form->SmallCheck()->isChecked());
    EXPECT_FALSE(form->Modified());

    // Without changes another year loads at once.
    form->YearCombo()->setCurrentIndex(1);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(form->Settings().YearId, Next.Id);
}

TEST_F(KrCitSettingsFormTest, AProviderSwitchedOffIsStillPreviewedAndSaysSo)
{
    auto payroll = std::make_shared<TCitSettingsProvider>(QStringLiteral("PLACE"), QStringLiteral("Wynagrodzenia i składki wypłacone "
                                                                                                  "po terminie"), kaoPayroll);
    auto fx = std::make_shared<TCitSettingsProvider>(QStringLiteral("ROZNICE_KURSOWE"),
                                                     QStringLiteral("Różnice kursowe z wyceny (metoda podatkowa)"), kaoFx);
    TKrCitAdjustment a;
    InitKrCitAdjustment(a, 0, 0, 3);
    a.Kind = kcaCostDecrease;
    a.Amount = Zl("1200.40");
    a.Description = QStringLiteral("Lista płac 02/2027");
    TKrCitAdjustment b = a;
    b.PeriodNumber = 14; // outside the year: the context's period
    b.Kind = kcaRevenueIncrease;
    b.Amount = Zl("-300"); // turned into a revenue decrease
    // One entry is ordinary and one breaks two rules at once, so the preview shows whether the
    // form works on corrected entries or on the provider's raw list.
    payroll->Items = {a, b};
    auto form = Open(Next.Id);
    form->SetProviders({payroll, fx});
    ASSERT_EQ(GridRowCount(form->ProvidersView()), 2);
    EXPECT_EQ(GetGridValue(form->ProvidersView(), 1, 2).toString(), QStringLiteral("Różnice kursowe"));
    // Nothing has been stored for this year yet, so a provider without a setting counts as
    // switched on.
    EXPECT_EQ(GetGridValue(form->ProvidersView(), 0, 3).toString(), QStringLiteral("włączona"));

    // The row is located by 1 while SelectedProvider() counts from 0, so the first provider is 1
    // here and 0 there.
    ASSERT_TRUE(LocateGridRow(form->ProvidersView(), 1, 0));
    EXPECT_EQ(form->SelectedProvider(), 0);
    EXPECT_EQ(form->ProviderInfoLabel()->text(), payroll->Description());
    EXPECT_TRUE(form->ToggleProviderButton()->isEnabled());
    EXPECT_TRUE(form->ToggleProvider());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Korekty „Wynagrodzenia i składki wypłacone po terminie” w roku 2027: wyłączone."));
    // Read from the store without calling Save(): the switch takes effect at once and is not part
    // of the form's unsaved changes.
    EXPECT_FALSE(CitProviderEnabled(Cit.GetProviderSettings(Next.Id), QStringLiteral("PLACE")));
    EXPECT_EQ(GetGridValue(form->ProvidersView(), 0, 3).toString(), QStringLiteral("wyłączona"));
    EXPECT_EQ(form->SelectedProvider(), 0) << "the focused provider stays";

    EXPECT_TRUE(form->PreviewProvider());
    // The preview covers the whole year: the last period and 31.12.2027, although the clock says
    // 15.3.2027. The current day is passed separately.
    EXPECT_EQ(payroll->Context.PeriodNumber, 12);
    EXPECT_EQ(payroll->Context.DateTo, D(2027, 12, 31));
    EXPECT_EQ(payroll->Context.Today, D(2027, 3, 15));
    EXPECT_FALSE(payroll->Context.ApprovedOnly);
    ASSERT_EQ(form->Preview().size(), 2);
    EXPECT_EQ(form->Preview()[1].Kind, kcaRevenueDecrease);
    EXPECT_EQ(form->Preview()[1].PeriodNumber, 12);
    // Income effect: +1 200,40 (costs decreased) - 300,00 (revenue decreased).
    EXPECT_EQ(form->PreviewSummaryLabel()->text(),
              QStringLiteral("Wynagrodzenia i składki wypłacone po terminie - rok 2027 narastająco do 31.12.2027: 2 korekt, wpływ na "
                             "dochód 900,40 zł (dostawca wyłączony w roku)."));
    EXPECT_EQ(form->CurrentTab(), 3);
    EXPECT_EQ(GridRowCount(form->PreviewView()), 2);
    // A successful preview must also clear the message left by the switch above, so that the
    // status does not describe an older action.
    EXPECT_TRUE(form->StatusText().isEmpty());

    // Switched on again, the summary no longer says so; a failing provider clears the preview.
    ASSERT_TRUE(form->ToggleProvider());
    ASSERT_TRUE(form->PreviewProvider());
    EXPECT_TRUE(form->PreviewSummaryLabel()->text().endsWith(QStringLiteral("dochód 900,40 zł.")));
    payroll->Failure = QStringLiteral("Brak list płac.");
    EXPECT_FALSE(form->PreviewProvider());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Korekty automatyczne „Wynagrodzenia i składki wypłacone po terminie”: Brak list płac."));
    EXPECT_TRUE(form->StatusIsError());
    // The two entries of the earlier success must go, otherwise old figures would stand beside the
    // error as if they were current.
    EXPECT_TRUE(form->Preview().isEmpty());
    EXPECT_EQ(GridRowCount(form->PreviewView()), 0);

    // Emptying the list removes the selected row. The selection must become -1 and the preview
    // must end with a request to select a provider instead of using the old index.
    form->SetProviders({});
    EXPECT_EQ(form->SelectedProvider(), -1);
    EXPECT_FALSE(form->PreviewProvider());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz dostawcę korekt na liście."));
    EXPECT_FALSE(form->ProviderInfoLabel()->text().isEmpty());
}

TEST_F(KrCitSettingsFormTest, LossesAreAddedForThePreviousYearEditedAndDeletedAfterAsking)
{
    auto form = Open(Next.Id);
    // Stands in for the loss dialog. The editor gets a prepared loss, stores it itself and returns
    // true when it did; the form then reloads the list, selects the loss and reports it. The
    // checks inside run when AddLoss() calls the editor and prove that the form proposes the year
    // before the selected one and the right company.
    form->SetLossEditor([&](TKrCitLoss& ALoss) {
        EXPECT_EQ(ALoss.LossYear, 2026);
        EXPECT_EQ(ALoss.CompanyId, Firm);
        ALoss.Amount = Zl("100000");
        ALoss.Deducted = Zl("30000");
        Cit.SaveLoss(ALoss, QStringLiteral("ewa"));
        return true;
    });
    EXPECT_FALSE(form->EditLossButton()->isEnabled());
    EXPECT_TRUE(form->AddLoss());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zapisano stratę za rok 2026."));
    ASSERT_EQ(GridRowCount(form->LossesView()), 1);
    EXPECT_EQ(form->SelectedLoss(), 0);
    // The column shows what is left to deduct: 100 000 - 30 000 = 70 000.
    EXPECT_EQ(GetGridValue(form->LossesView(), 0, 5).value<Currency>(), Zl("70000"));
    EXPECT_TRUE(form->EditLossButton()->isEnabled());
    EXPECT_TRUE(form->DeleteLossButton()->isEnabled());

    // An editor that gives up saves nothing and reports nothing.
    form->SetLossEditor([](TKrCitLoss&) { return false; });
    // Clears the message of the successful add, so that an empty status afterwards proves the
    // cancelled edit wrote nothing there.
    form->SetStatus(QString());
    EXPECT_FALSE(form->AddLoss());
    EXPECT_TRUE(form->StatusText().isEmpty());
    EXPECT_FALSE(form->EditLoss());
    EXPECT_EQ(form->SelectedLoss(), 0) << "the edited loss stays focused";

    QString question;
    form->SetConfirm([&](const QString& AQuestion) {
        question = AQuestion;
        return true;
    });
    EXPECT_TRUE(form->DeleteLoss());
    EXPECT_EQ(question, QStringLiteral("Usunąć stratę za rok 2026 (Przychody inne niż z zysków kapitałowych)?"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Usunięto stratę za rok 2026."));
    EXPECT_TRUE(Cit.GetLosses(Firm).isEmpty());
    EXPECT_EQ(GridRowCount(form->LossesView()), 0);
    // With the only loss gone nothing is selected, so editing must stop with a message before any
    // editor is called.
    EXPECT_FALSE(form->EditLoss());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zaznacz stratę na liście."));
}

TEST_F(KrCitSettingsFormTest, WithoutTheEditRightOnlyLookingWorks)
{
    TKrCitLoss loss;
    InitKrCitLoss(loss, Firm);
    loss.LossYear = 2025;
    loss.Amount = Zl("5000");
    // Saved directly to the store. This works although the window opens with viewing rights only,
    // because those rights are given to the form and do not change the signed-in user.
    Cit.SaveLoss(loss, QStringLiteral("test"));
    auto form = Open(Next.Id, Access({upView}));
    auto provider = std::make_shared<TCitSettingsProvider>(QStringLiteral("RMK"), QStringLiteral("Rozliczenia międzyokresowe (RMK, RMP)"),
                                                           kaoAccruals);
    form->SetProviders({provider});
    EXPECT_EQ(form->StatusText(),
              QStringLiteral("Tylko podgląd - zmiany wymagają prawa „Księgi rachunkowe - CIT (zaliczki, zeznanie)”."));
    EXPECT_FALSE(form->StatusIsError());
    // The button for editing a loss is deliberately absent from this list: a viewer may still open
    // a loss to look at it, which is checked further down.
    for (QWidget* w : std::initializer_list<QWidget*>{form->RateCombo(), form->SmallCheck(), form->ModeCombo(), form->SimplifiedEdit(),
                                                      form->LimitEdit(), form->EurRateEdit(), form->DeductLossesCheck(),
                                                      form->EstonianEdit(), form->PostAdvanceCheck(), form->TaxAccountEdit(),
                                                      form->SaveButton(), form->AddLossButton(), form->DeleteLossButton()})
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_TRUE(form->CalculateButton()->isEnabled());
    EXPECT_FALSE(form->Save());
    EXPECT_FALSE(form->CalculateLimit());

    ASSERT_TRUE(LocateGridRow(form->ProvidersView(), 1, 0));
    EXPECT_FALSE(form->ToggleProviderButton()->isEnabled());
    EXPECT_TRUE(form->PreviewButton()->isEnabled());
    EXPECT_FALSE(form->ToggleProvider());
    // A preview reads from the provider and stores nothing, so viewing rights are enough, whereas
    // switching the provider is refused.
    EXPECT_TRUE(form->PreviewProvider());

    bool readOnly = false;
    ASSERT_TRUE(LocateGridRow(form->LossesView(), loss.Id, 0));
    EXPECT_TRUE(form->EditLossButton()->isEnabled());
    // The editor is still called for a viewer. It receives the selected loss and learns from
    // CanEdit() that it may not change it, and false tells the form that nothing was saved.
    form->SetLossEditor([&](TKrCitLoss& ALoss) {
        readOnly = !form->CanEdit() && ALoss.Id == loss.Id;
        return false;
    });
    EXPECT_FALSE(form->EditLoss());
    EXPECT_TRUE(readOnly);
}

// The window's flags follow TKrCitAccess; the store asks the signed-in user again.
TEST_F(KrCitSettingsFormTest, TheStoreRefusesWritesTheSignedInUserMayNotMakeInTheErrorColour)
{
    auto form = Open(Next.Id);
    auto provider = std::make_shared<TCitSettingsProvider>(QStringLiteral("ODSETKI"), QStringLiteral("Odsetki naliczone"), kaoInterest);
    form->SetProviders({provider});
    // The user changes after the window was opened with full access, so the controls stay enabled
    // and the refusal can only come from the store. Changed earlier, or with the window's own
    // access reduced, the test would no longer reach that second check.
    SetSessionUser(TFixedSessionUser::EveryRightExcept(QStringLiteral("ewa"), {KrFunctionCit + u':' + PermissionCode(upEdit)}));
    form->SmallCheck()->setChecked(true);
    EXPECT_FALSE(form->Save());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(form->StatusText().contains(QStringLiteral("Brak uprawnienia"))) << form->StatusText().toStdString();
    // Id 0 means no row was created, so the refusal came before anything was written.
    EXPECT_EQ(Cit.GetSettings(Next.Id).Id, 0);
    EXPECT_TRUE(form->Modified());

    ASSERT_TRUE(LocateGridRow(form->ProvidersView(), 1, 0));
    EXPECT_FALSE(form->ToggleProvider());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_TRUE(Cit.GetProviderSettings(Next.Id).isEmpty());
}

TEST_F(KrCitSettingsFormTest, ACompanyWithoutYearsSaysSoAndTheWindowNeedsItsStores)
{
    const qint32 other = Db.AddCompany(QStringLiteral("Beta"), QStringLiteral("1132853869"));
    TCompany beta;
    Companies.FindById(other, beta);
    // Built directly because Open() always uses the fixture's own company, which has years.
    TfrmKrCitSettings form(nullptr, &Books, &Cit, beta, Access(), 0);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Firma nie ma roku obrotowego - najpierw załóż rok w księgach."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_FALSE(form.SaveButton()->isEnabled());
    EXPECT_FALSE(form.Save());
    // The missing store is reported by an exception from the constructor, so no half-built window
    // is left behind.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmKrCitSettings f(nullptr, &Books, nullptr, beta, Access(), 0); }),
              QStringLiteral("Ustawienia CIT wymagają repozytoriów ksiąg i CIT."));
}

TEST_F(KrCitSettingsFormTest, YearZeroOpensTheLastYearContainingToday)
{
    // Open() is not used because it sets the clock only after the constructor has picked a year.
    // The real current date decides here, and the expected value is worked out from the same date.
    TfrmKrCitSettings today(nullptr, &Books, &Cit, Company, Access(), 0);
    const TDateTime now = Date();
    // Keeps the test valid on any day it runs: a day in June 2026 expects Short, one in 2027
    // expects Next, and a day in neither year, such as 10.2.2026 or 5.5.2028, expects the last
    // year.
    const qint32 expected = Next.Contains(now) ? Next.Id : Short.Contains(now) ? Short.Id : Next.Id;
    EXPECT_EQ(today.SelectedYear().Id, expected);
    // A year given by its Id wins over the current date.
    TfrmKrCitSettings given(nullptr, &Books, &Cit, Company, Access(), Short.Id);
    EXPECT_EQ(given.SelectedYear().Id, Short.Id);
    EXPECT_EQ(given.Settings().YearId, Short.Id);
}

} // namespace

// Sample of the editable window, with a previous year that makes the revenue warning appear.
ARDENO_APP_WINDOW(KrCitSettingsForm, [] {
    auto base = std::make_shared<TCitSettingsBase>();
    const TKrYear previous = base->AddYear(D(2026, 4, 1), D(2026, 12, 31));
    const TKrYear year = base->AddYear(D(2027, 1, 1), D(2027, 12, 31));
    // Above the nine-month limit of 159 375 000 zł and the full-year 212 500 000 zł alike, so the
    // warning does not hinge on the proration.
    base->Turnovers->Revenue[previous.Id] = Zl("260000000");
    TKrCitSettings s = base->Cit.GetSettings(year.Id);
    s.AdvanceMode = kamSimplified;
    s.SimplifiedAmount = Zl("12500");
    base->Cit.SaveSettings(s, QStringLiteral("test"));
    auto form = base->Open(year.Id);
    // release() passes the form on as a plain QWidget. The base goes with it because the form uses
    // the base's stores through plain pointers and must not outlive them.
    return AppWindowSample(std::unique_ptr<QWidget>(form.release()), base);
});
// Sample of the window for a user who may only look, with a loss in the list so that the grid is
// not empty.
ARDENO_APP_WINDOW(KrCitSettingsFormReadOnly, [] {
    auto base = std::make_shared<TCitSettingsBase>();
    // The only year, so year 0 passed to Open() below selects it whatever the current date is.
    base->AddYear(D(2026, 1, 1), D(2026, 12, 31));
    TKrCitLoss l;
    InitKrCitLoss(l, base->Firm);
    l.LossYear = 2024;
    l.Amount = Zl("1250000");
    // Half of the loss is used, so the remaining amount differs from the original: 1 250 000 - 625
    // 000 = 625 000.
    l.Deducted = Zl("625000");
    l.Description = QStringLiteral("Strata z zeznania CIT-8 za 2024");
    base->Cit.SaveLoss(l, QStringLiteral("test"));
    auto form = base->Open(0, TCitWindowBase::Access({upView}));
    return AppWindowSample(std::unique_ptr<QWidget>(form.release()), base);
});
