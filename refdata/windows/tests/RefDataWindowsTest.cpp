// The exchange rates and indicator windows driven as a user drives them: typed fields, pressed buttons,
// the status line and what the database holds afterwards.

#include "RefDataWindowsFixture.h"
#include "db/testing/FixedSessionUser.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/LoopbackTrickleServer.h"
#include "platform/testing/TempDir.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "refdata/windows/uExchangeRatesForm.h"
#include "refdata/windows/uIndicatorsForm.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppGrid.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Replaces the text of an edit the way a user would. Real key events matter because QLineEdit
// emits textEdited for typing but not for setText, and the currency fields turn their text to
// upper case in a textEdited handler.
void TypeInto(QLineEdit* AEdit, const QString& AText)
{
    AEdit->setFocus();
    AEdit->selectAll();
    QTest::keyClick(AEdit, Qt::Key_Delete);
    for (QChar c : AText) {
        // keyClicks takes the key from the character's Latin-1 value, which a letter such as "ł"
        // does not have. Characters from 128 up are therefore sent as an unknown key that carries
        // the character as its text.
        if (c.unicode() < 128)
            QTest::keyClicks(AEdit, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, AEdit, Qt::Key_unknown, QString(c), {});
    }
}

// Checks that the button is enabled before clicking, because a disabled button would swallow the
// click and the test would fail later for a less clear reason. ASSERT_TRUE leaves just this
// helper, so the calling test goes on after a failure here.
void Press(QPushButton* AButton)
{
    ASSERT_TRUE(AButton->isEnabled()) << AButton->text().toStdString();
    QTest::mouseClick(AButton, Qt::LeftButton);
}

// Gives each test its own signed-in user and its own registry file. Tests that need a user without
// rights install one over SignedIn, and TearDown clears the session user whichever was last
// installed.
class RefDataWindowsTest : public ::testing::Test {
protected:
    TSignedInAdmin SignedIn;
    TTempDir Settings;
    void SetUp() override { TUserRegistry::SetFilePath(Settings.FilePath(QStringLiteral("Rejestr.ini"))); }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the session user is cleared and the
        // registry path is moved out of Settings while both members still exist.
        SetSessionUser(nullptr);
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
    // Reads a rate straight from the repository, past the window under test. The result of
    // FindRate is dropped, so a missing rate has to show up in the caller's comparisons of the
    // returned fields.
    static TExchangeRate Stored(TRefDataWindowsBase& ABase, const QString& ACode, TDateTime ADay)
    {
        TExchangeRate r;
        ABase.RateRepository->FindRate(ACode, ADay, r);
        return r;
    }
};

} // namespace

TEST_F(RefDataWindowsTest, ExchangeRatesReadOnlyWithoutTheRight)
{
    TRefDataWindowsBase base(EncodeDateTime(2025, 6, 10, 14, 0, 0, 0), NbpJsonReply(404));
    TNbpTable table;
    table.TableNo = QStringLiteral("108/A/NBP/2025");
    table.EffectiveDate = EncodeDate(2025, 6, 6);
    TExchangeRate eur;
    eur.CurrencyCode = QStringLiteral("EUR");
    eur.Rate = 4.2735;
    table.Rates = {eur};
    // The rate is stored before the user without rights is installed, and it goes through the
    // repository, not the window, so the read-only form has one NBP row to show.
    ASSERT_EQ(base.RateRepository->SaveNbpTables({table}), 1);
    TFixedSessionUser::Install(QStringLiteral("jan"), false);

    TfrmExchangeRates form;
    form.Initialize(base.Rates.get(), false);
    form.show();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Brak uprawnień do zmian kursów walut - tylko podgląd."));
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_FALSE(form.btnDownload->isEnabled());
    EXPECT_FALSE(form.btnDelete->isEnabled());
    EXPECT_FALSE(form.btnSaveRate->isEnabled());
    EXPECT_FALSE(form.edManualRate->isEnabled());
    ASSERT_EQ(form.Rates().size(), 1u);
    EXPECT_EQ(GetGridValue(form.tvRates, 0, 4).toString(), QStringLiteral("NBP"));
    // The call is refused by the missing right before the row is looked at, so EditId stays 0 and
    // the form does not enter edit mode.
    EXPECT_FALSE(form.EditSelectedRate());
    EXPECT_EQ(form.EditId(), 0);

    // Looking up a rate needs a service but no right to edit, so the lookup fields still work
    // here. The lower-case text also proves the conversion to upper case on typing.
    TypeInto(form.edLookupCurrency, QStringLiteral("eur"));
    EXPECT_EQ(form.edLookupCurrency->text(), QStringLiteral("EUR"));
    // 9 June 2025 is a Monday, so the previous day with a table is Friday 6 June, the day of the
    // rate stored above.
    TypeInto(form.edLookupDate, QStringLiteral("09.06.2025"));
    Press(form.btnLookup);
    EXPECT_EQ(form.LookupResultText(),
              QStringLiteral("Kurs dnia poprzedniego dla 09.06.2025: EUR 4,2735 z 2025-06-06 (tabela 108/A/NBP/2025)"));
    // A successful lookup empties the status line, which also removes the read-only notice set by
    // Initialize.
    EXPECT_EQ(form.StatusText(), QString());
}

TEST_F(RefDataWindowsTest, ExchangeRatesManualRateTypedByTheUser)
{
    TRefDataWindowsBase base(EncodeDateTime(2025, 6, 10, 14, 0, 0, 0), NbpJsonReply(404));
    TfrmExchangeRates form;
    form.Initialize(base.Rates.get(), true);
    form.show();
    EXPECT_TRUE(form.btnDownload->isEnabled());
    // The new rate's day is today's publication day.
    EXPECT_EQ(form.edManualDate->Date(), QDate(2025, 6, 10));

    TypeInto(form.edManualCurrency, QStringLiteral("eur"));
    // 7 June 2025 is a Saturday. The rate text parses, so the refusal comes from the service and
    // reaches the status line through the exception handler of SaveManualRate.
    TypeInto(form.edManualDate, QStringLiteral("07.06.2025"));
    TypeInto(form.edManualRate, QStringLiteral("4,2512"));
    Press(form.btnSaveRate);
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("W dniu 2025-06-07 NBP nie publikuje tabel kursów (sobota, niedziela lub święto) - "
                                                "podaj dzień tabeli, z której pochodzi kurs."));
    EXPECT_EQ(base.RateRepository->RateCount(), 0);

    // The currency is not typed again: a refused save leaves the fields as they were. The date is
    // now a valid Friday, so the letter in the rate is the one thing left to refuse.
    TypeInto(form.edManualRate, QStringLiteral("4,25x"));
    TypeInto(form.edManualDate, QStringLiteral("06.06.2025"));
    Press(form.btnSaveRate);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj kurs waluty jako liczbę, np. 4,2512."));
    EXPECT_EQ(base.RateRepository->RateCount(), 0);

    TypeInto(form.edManualRate, QStringLiteral("4,2512"));
    Press(form.btnSaveRate);
    EXPECT_FALSE(form.StatusIsError()) << form.StatusText().toStdString();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano kurs: EUR 4,2512 z 2025-06-06 (kurs wpisany ręcznie)."));
    const TExchangeRate saved = Stored(base, QStringLiteral("EUR"), EncodeDate(2025, 6, 6));
    // Exact comparison of doubles works because the typed "4,2512" becomes "4.2512" and is parsed
    // to the same double as the literal.
    EXPECT_EQ(saved.Rate, 4.2512);
    EXPECT_EQ(saved.Source, TExchangeRateSource::ersManual);
    EXPECT_EQ(form.SelectedRateId(), saved.Id);
    // Position 0 holds the entry for all currencies, so the first stored code lands at position 1.
    // This also shows that saving refilled the currency list.
    EXPECT_EQ(form.cbCurrency->findText(QStringLiteral("EUR")), 1);

    // A rate of another year switches the year filter and focuses the new row; editing and deleting.
    form.SetManualRate(QStringLiteral("USD"), EncodeDate(2024, 3, 5), QStringLiteral("3.9876"), QString());
    // The rate was given with a dot this time, which the parser takes as readily as a comma. The
    // list still shows 2025, so saving a day in March 2024 has to change the year filter before
    // the new row can be focused.
    Press(form.btnSaveRate);
    EXPECT_EQ(form.SelectedYear(), 2024);
    const TExchangeRate usd = Stored(base, QStringLiteral("USD"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(usd.Rate, 3.9876);
    EXPECT_EQ(form.SelectedRateId(), usd.Id);
    ASSERT_TRUE(form.EditSelectedRate());
    EXPECT_EQ(form.btnSaveRate->text(), QStringLiteral("Zapisz zmianę"));
    // The stored number comes back with a decimal comma and at least four decimals, ready to be
    // parsed again on saving.
    EXPECT_EQ(form.edManualRate->text(), QStringLiteral("3,9876"));
    TypeInto(form.edManualRate, QStringLiteral("3,99"));
    Press(form.btnSaveRate);
    EXPECT_EQ(Stored(base, QStringLiteral("USD"), EncodeDate(2024, 3, 5)).Rate, 3.99);
    // A successful save ends the edit, and the caption returns to the one for a new rate. Without
    // that, the next save would overwrite the USD row.
    EXPECT_EQ(form.btnSaveRate->text(), QStringLiteral("Zapisz kurs"));
    QString asked;
    // Replaces the modal question, which would otherwise wait for a user, and keeps its text for
    // the check below.
    form.Confirm() = [&](const QString& AText) {
        asked = AText;
        return true;
    };
    form.SelectRate(usd.Id);
    Press(form.btnDelete);
    // The edited 3.99 is shown as 3,9900 because the display pads to four decimals.
    EXPECT_EQ(asked, QStringLiteral("Usunąć kurs USD 3,9900 z 2024-03-05 (kurs wpisany ręcznie)?"));
    // The EUR rate saved earlier is the one that remains.
    EXPECT_EQ(base.RateRepository->RateCount(), 1);
}

TEST_F(RefDataWindowsTest, ExchangeRatesDownloadAndLookupWithoutClient)
{
    const QByteArray tables = "[{\"no\":\"100/A/NBP/2024\",\"effectiveDate\":\"2024-05-24\",\"rates\":[{\"code\":\"EUR\",\"mid\":4.2604},"
                              "{\"code\":\"USD\",\"mid\":3.9297}]}]";
    TRefDataWindowsBase base(EncodeDateTime(2025, 6, 10, 14, 0, 0, 0), NbpJsonReply(200, tables));
    TfrmExchangeRates form;
    form.Initialize(base.Rates.get(), true);
    // The clock stands in 2025, so choosing 2024 sends the download down the whole-year path and
    // not through the synchronisation of the current year. One table with two currencies gives two
    // saved rates.
    form.SetFilter(2024, QString());
    Press(form.btnDownload);
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kursy walut NBP z roku 2024: zapisano kursów 2."));
    ASSERT_EQ(form.Rates().size(), 2u);
    form.SelectRate(form.Rates()[0].Id);
    EXPECT_FALSE(form.btnDelete->isEnabled());
    EXPECT_FALSE(form.EditSelectedRate());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Kursu pobranego z NBP nie można zmieniać."));
    // The refusal came before the manual fields were filled, so nothing of the NBP rate can be
    // saved as a manual one.
    EXPECT_EQ(form.edManualCurrency->text(), QString());

    // The current year: the days asked once are not asked again.
    TRefDataWindowsBase morning(EncodeDateTime(2025, 6, 10, 10, 0, 0, 0), NbpJsonReply(404));
    TfrmExchangeRates current;
    current.Initialize(morning.Rates.get(), true);
    EXPECT_EQ(current.SelectedYear(), 2025);
    Press(current.btnDownload);
    // At 10:00 on 10 June the range ends on 9 June, so the current day is not yet asked for. The
    // 404 replies count as days without a table, which is why the result is zero tables and not an
    // error.
    EXPECT_EQ(current.StatusText(), QStringLiteral("Kursy walut NBP: pobrano tabel 0 (2025-01-02 - 2025-06-09), zapisano kursów 0."));
    EXPECT_FALSE(current.StatusIsError());
    Press(current.btnDownload);
    EXPECT_EQ(current.StatusText(), QStringLiteral("Kursy walut NBP są aktualne."));

    // This base gets no reply to serve and so has no client: downloading is disabled, and a lookup
    // of a rate that is not stored can only point the user to manual entry.
    TRefDataWindowsBase offline(EncodeDateTime(2025, 5, 6, 9, 0, 0, 0));
    TfrmExchangeRates noClient;
    noClient.Initialize(offline.Rates.get(), true);
    EXPECT_FALSE(noClient.btnDownload->isEnabled());
    EXPECT_FALSE(noClient.LookupPreviousDayRate(QStringLiteral("EUR"), EncodeDate(2025, 5, 5)));
    EXPECT_TRUE(noClient.LookupResultText().endsWith(QStringLiteral("Wpisz kurs ręcznie.")));
    EXPECT_TRUE(noClient.StatusIsError());
    // PLN needs neither a stored rate nor a client: it is always 1. Monday 5 May 2025 leads back
    // to Friday 2 May, and the direct call shows that a lower-case code is accepted without the
    // field's conversion.
    EXPECT_TRUE(noClient.LookupPreviousDayRate(QStringLiteral("pln"), EncodeDate(2025, 5, 5)));
    EXPECT_EQ(noClient.LookupResultText(), QStringLiteral("Kurs dnia poprzedniego dla 05.05.2025: PLN 1,0000 z 2025-05-02"));
}

TEST_F(RefDataWindowsTest, IndicatorsWindowGroupsMarksAndRights)
{
    TRefDataWindowsBase base(EncodeDateTime(2026, 1, 15, 10, 0, 0, 0));
    ASSERT_TRUE(base.Indicators->UpdateFromCatalog().Succeeded());
    TfrmIndicators form;
    form.Initialize(base.Indicators.get(), true);
    form.show();
    EXPECT_EQ(form.Group(), TIndicatorGroup::igMileageRates);
    EXPECT_TRUE(form.CalculationText().isEmpty());
    EXPECT_TRUE(form.LegalText().startsWith(QStringLiteral("Podstawa prawna: Art. 34a")));

    form.SelectGroup(TIndicatorGroup::igZusBases);
    const QStringList lines = form.CalculationText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The amounts follow from the base in brackets: 1 103,27 is 19.52% of 5 652,00, which is 1
    // 103,2704 before rounding.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Składki pełne od 2026-01-15 (5 652,00 zł): emerytalna 1 103,27 zł")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Składki preferencyjne od 2026-01-15 (1 441,80 zł)")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("Fundusz Pracy 0,00 zł")));
    // One "tak" per indicator on the day, moved by the day.
    const auto marked = [&](const QString& ACode) {
        for (int r = 0; r < int(form.Values().size()); ++r)
            if (form.Values()[size_t(r)].Code == ACode && GetGridValue(form.tvValues, r, 3).toString() == QStringLiteral("tak"))
                return form.Values()[size_t(r)].ValidFrom;
        return TDateTime(0);
    };
    EXPECT_EQ(marked(QStringLiteral("ZUS_PODSTAWA")), EncodeDate(2026, 1, 1));
    // On 15 January 2026 the value from 1 February 2025 still holds, since its successor starts on
    // 1 February 2026. Typing that day below moves the mark by one row.
    EXPECT_EQ(marked(QStringLiteral("ZUS_ZDROWOTNA_PODSTAWA_MIN")), EncodeDate(2025, 2, 1));
    form.SelectValue(form.Values()[3].Id);
    const int focused = form.SelectedValueId();
    TypeInto(form.edDate, QStringLiteral("01.02.2026"));
    // Return commits the typed day. The focused row must survive the refresh that follows, which
    // is checked through its id.
    QTest::keyClick(form.edDate, Qt::Key_Return);
    EXPECT_EQ(marked(QStringLiteral("ZUS_ZDROWOTNA_PODSTAWA_MIN")), EncodeDate(2026, 2, 1));
    EXPECT_EQ(form.SelectedValueId(), focused);
    // Supplied rows are neither changed nor deleted.
    EXPECT_TRUE(form.btnAdd->isEnabled());
    EXPECT_FALSE(form.btnEdit->isEnabled());
    EXPECT_FALSE(form.btnDelete->isEnabled());
    EXPECT_FALSE(form.EditSelectedValue());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Wartości dostarczonej przez QEV nie można zmieniać - dodaj nową wartość z inną datą."));

    form.SetDate(EncodeDate(2024, 6, 1));
    // A day with no value in force for a needed indicator gives an explanation in place of the
    // calculation, not zero contributions.
    EXPECT_TRUE(form.CalculationText().startsWith(QStringLiteral("Nie można wyliczyć składek ZUS: Brak wartości wskaźnika")));

    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    TfrmIndicators readOnly;
    readOnly.Initialize(base.Indicators.get(), false);
    EXPECT_EQ(readOnly.StatusText(), QStringLiteral("Brak uprawnień do zmian wskaźników - tylko podgląd."));
    for (QPushButton* b : {readOnly.btnUpdate, readOnly.btnAdd, readOnly.btnEdit, readOnly.btnDelete})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    // Calling the method directly is refused too, so the right does not depend on the button being
    // disabled.
    EXPECT_FALSE(readOnly.UpdateFromCatalog());
}

TEST_F(RefDataWindowsTest, IndicatorValueWindowSavesTypedValues)
{
    TRefDataWindowsBase base(EncodeDateTime(2026, 1, 15, 10, 0, 0, 0));
    ASSERT_TRUE(base.Indicators->UpdateFromCatalog().Succeeded());
    // The name set on the service is what the saved value must carry in EnteredBy further down.
    base.Indicators->CurrentUser() = QStringLiteral("anna");
    TfrmIndicators list;
    list.Initialize(base.Indicators.get(), true);
    list.SelectGroup(TIndicatorGroup::igMinimumWage);
    list.SetDate(EncodeDate(2028, 1, 1));
    std::vector<QString> statuses;
    int windowsShown = 0;
    // The editor is the real value window, filled from the keyboard; the first attempt types letters.
    list.Editor() = [&](TIndicatorService* AService, TIndicatorGroup AGroup, TIndicatorValue& AValue) {
        TfrmIndicatorValue window;
        window.Initialize(AService, AGroup, AValue);
        window.show();
        ++windowsShown;
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Nowa wartość wskaźnika"));
        // The window has to open on the indicator and day the list was showing, so the user types
        // no more than the value and the legal act.
        EXPECT_EQ(window.SelectedCode(), list.Values().front().Code);
        EXPECT_EQ(window.edValidFrom->Date(), QDate(2028, 1, 1));
        EXPECT_EQ(window.lblUnit->text(), QStringLiteral("zł"));
        TypeInto(window.edValue, QStringLiteral("abc"));
        QTest::keyClick(window.edValue, Qt::Key_Return);
        statuses.push_back(window.StatusText());
        // Letters must not close the window: the message is shown and the same window takes the
        // second attempt.
        EXPECT_NE(window.result(), int(QDialog::Accepted));
        // A space between thousands and a decimal comma are accepted, and 5 100,00 must arrive as
        // exactly 5100.
        TypeInto(window.edValue, QStringLiteral("5 100,00"));
        TypeInto(window.edLegalAct, QStringLiteral("Dz.U. 2027 poz. 1"));
        QTest::keyClick(window.edValue, Qt::Key_Return);
        statuses.push_back(window.StatusText());
        if (window.result() != int(QDialog::Accepted))
            return false;
        // The caller's value is written only after acceptance. Returning false above tells
        // AddValue that the window was cancelled.
        AValue = window.Value();
        return true;
    };
    ASSERT_TRUE(list.AddValue());
    EXPECT_EQ(windowsShown, 1);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0], QStringLiteral("Podaj wartość jako liczbę, np. 4806,00 lub 19,52."));
    TIndicatorValue stored;
    ASSERT_TRUE(base.IndicatorRepository->FindValue(QStringLiteral("MINIMALNE_WYNAGRODZENIE"), EncodeDate(2028, 1, 1), stored));
    EXPECT_EQ(stored.Value, Currency::FromInt(5100));
    EXPECT_EQ(stored.EnteredBy, QStringLiteral("anna"));
    EXPECT_EQ(stored.Source, TIndicatorSource::isManual);
    EXPECT_EQ(list.SelectedValueId(), stored.Id);
    EXPECT_EQ(list.StatusText(), QStringLiteral("Zapisano: ") + stored.Caption() + QLatin1Char('.'));
    EXPECT_TRUE(list.btnEdit->isEnabled());

    // The same day again: the store's refusal stays in the value window, which stays open.
    TfrmIndicatorValue duplicate;
    TIndicatorValue again;
    again.Code = QStringLiteral("MINIMALNE_WYNAGRODZENIE");
    again.ValidFrom = EncodeDate(2028, 1, 1);
    duplicate.Initialize(base.Indicators.get(), TIndicatorGroup::igMinimumWage, again);
    // The value is valid, with a dot as separator, so the refusal below can come only from the day
    // already being taken.
    TypeInto(duplicate.edValue, QStringLiteral("4806.00"));
    EXPECT_FALSE(duplicate.Save());
    EXPECT_TRUE(duplicate.StatusText().startsWith(QStringLiteral("Wartość obowiązująca od 2028-01-01 jest już wpisana")));
    EXPECT_NE(duplicate.result(), int(QDialog::Accepted));

    bool asked = false;
    list.Confirm() = [&](const QString& AQuestion) {
        asked = AQuestion == QStringLiteral("Usunąć wartość wskaźnika: ") + stored.Caption() + QLatin1Char('?');
        return true;
    };
    // The row added by AddValue is still focused in the list, because the duplicate was tried in a
    // window of its own. That row is manual, so its delete button is enabled.
    Press(list.btnDelete);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(base.IndicatorRepository->FindById(stored.Id, stored));
}

TEST_F(RefDataWindowsTest, ExchangeRatesDownloadFromATricklingServerRunsInTheBackgroundAndCanBeStopped)
{
    // Two bytes a second: with the client's own time-outs the download would end only after 40 s.
    TLoopbackTrickleServer trickle(4000, 500);
    TRefDataWindowsBase base(EncodeDateTime(2025, 6, 10, 14, 0, 0, 0));
    // The service is built here over the repository of the base, with a real client aimed at the
    // local server. It needs its own clock as well, set to the same moment as the base.
    auto client = std::make_shared<TNbpClient>(QStringLiteral("http://127.0.0.1:%1/api/exchangerates/tables/A/").arg(trickle.Port()));
    TExchangeRateService service(base.RateRepository.get(), client);
    service.Clock() = [] { return EncodeDateTime(2025, 6, 10, 14, 0, 0, 0); };
    TfrmExchangeRates form;
    form.Initialize(&service, true);
    form.SetFilter(2024, QString());
    form.show();

    int ticks = 0;
    QString step;
    QTimer watch;
    watch.setInterval(50);
    // Plays the user during the blocking call below: on each tick it looks for the visible
    // progress window, notes its step text and clicks its cancel button as soon as that is
    // enabled. It can fire only if the window's thread keeps processing events.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TfrmAppBackgroundWork*>(w); f && f->isVisible() && f->CancelButton()->isEnabled()) {
                step = f->StepText();
                QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
            }
    });
    watch.start();
    EXPECT_FALSE(form.DownloadRates());
    watch.stop();
    // At 50 ms a tick, more than three ticks mean the event loop ran for well over a tenth of a
    // second during the download.
    EXPECT_GT(ticks, 3) << "the window's thread kept running while the download waited";
    EXPECT_EQ(step, QStringLiteral("Pobieranie kursów walut NBP z roku 2024 - „Przerwij” kończy pobieranie bez zapisu."));
    EXPECT_EQ(form.StatusText(), TExchangeRateService::DownloadCancelledMessage());
    EXPECT_TRUE(form.StatusIsError());
    // Cancelling must leave the repository untouched: no currency has been stored from a partial
    // download.
    EXPECT_TRUE(base.RateRepository->GetCurrencies(0, 0).isEmpty());
    EXPECT_TRUE(form.btnDownload->isEnabled());
}
