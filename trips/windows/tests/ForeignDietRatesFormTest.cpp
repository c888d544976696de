/*
 * Drives the window listing foreign diet rates and the dialog for one rate against a temporary
 * database, pressing on the same methods and controls a user would. A test opens the list through
 * the fixture, which swaps the confirmation box for a recorder, then changes the day, the filter
 * or the focused row and reads back the items, the status line and the repository. Rates come in
 * two sources here, catalog and manual, and the tests check which one is in force on a given day.
 * The two functions at the end build ready windows for the catalogue of application windows.
 */
#include "trips/windows/uForeignDietRatesForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "TripWindowsSupport.h"

#include "platform/testing/MessageOf.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The database, repository and users come from TTripDialogBook as a second base, so each test
// starts with a newly built book and can use Repo and User directly.
class ForeignDietRatesFormTest : public ::testing::Test, public TTripDialogBook {
protected:
    ForeignDietRatesFormTest()
    {
        // The book's constructor has already filled User when this body runs, so Admin keeps the
        // same login and differs in the administrator flag. User stays as it was and serves as the
        // person without the right to change the table.
        Admin = User;
        Admin.IsAdmin = true;
    }
    std::unique_ptr<TfrmForeignDietRates> Open(const TUser& AUser)
    {
        auto form = std::make_unique<TfrmForeignDietRates>(nullptr, Repo.get(), AUser);
        // The question is recorded and answered with yes, so a deletion runs without a modal box
        // waiting for a click. The lambda holds the fixture's pointer, so the form must not
        // outlive the test.
        form->Confirm = [this](const QString& AMessage) {
            Questions << AMessage;
            return true;
        };
        return form;
    }
    // The index counts in Items(), and the tests hand it to FocusRecord, which relies on the grid
    // keeping the same order. The first match wins, so with old and new rates listed together a
    // country's second row is not reachable this way.
    int RowOf(const TfrmForeignDietRates& AForm, const char* ACode)
    {
        for (int i = 0; i < static_cast<int>(AForm.Items().size()); ++i)
            if (AForm.Items()[i].CountryCode == QLatin1String(ACode))
                return i;
        return -1;
    }
    // A missing country gives a default record, so the expectation fails on its values instead of
    // indexing with -1.
    TForeignDietRate Shown(const TfrmForeignDietRates& AForm, const char* ACode)
    {
        const int row = RowOf(AForm, ACode);
        return row >= 0 ? AForm.Items()[row] : TForeignDietRate();
    }
    // A manual German rate of 60 EUR from 1 June 2025.
    TForeignDietRate NewGermanRate()
    {
        TForeignDietRate r = TForeignDietRate::Make(QStringLiteral("DE"), QStringLiteral("Niemcy"), QStringLiteral("EUR"), TripAmount("60"),
                                                    TripAmount("170"), EncodeDate(2025, 6, 1), QStringLiteral("Dz.U. 2025 poz. 1"));
        // The record is returned after the save because the caller finds the manual rate in the
        // list by its Id.
        Repo->SaveForeignRate(r, User);
        return r;
    }

    TUser Admin;
    QStringList Questions;
};

TEST_F(ForeignDietRatesFormTest, TheWindowsWithoutTheRepositoryAreRefused)
{
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmForeignDietRates(nullptr, nullptr, Admin); }),
              QString::fromUtf8("Okno diet zagranicznych wymaga repozytorium delegacji."));
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmForeignDietRate(nullptr, nullptr, Admin, TForeignDietRate()); }),
              QString::fromUtf8("Okno stawki diety wymaga repozytorium delegacji."));
}

TEST_F(ForeignDietRatesFormTest, AViewerSeesWhyAndACatalogRateCannotChange)
{
    // This user meets two separate obstacles: no right to change the table, and a German rate that
    // comes from the catalog. The first status explains the missing right, while EditSelected
    // answers with the catalog reason.
    TUser viewer = User;
    auto form = Open(viewer);
    EXPECT_FALSE(form->CanEdit());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Tylko podgląd - zmiana tabeli wymaga prawa „Delegacje - ustawienia i diety zagraniczne” (edycja)."));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Dodaj")->isEnabled());
    ASSERT_FALSE(form->Items().empty());
    ASSERT_TRUE(form->View()->FocusRecord(RowOf(*form, "DE")));
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Edytuj")->isEnabled());
    EXPECT_FALSE(WindowPart<QPushButton>(form, "Usuń")->isEnabled());
    EXPECT_FALSE(form->EditSelected());
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Stawki z rozporządzenia (QEV) nie można zmienić - dodaj nową stawkę z datą obowiązywania."));
    EXPECT_FALSE(form->AddRate());
}

TEST_F(ForeignDietRatesFormTest, TheRateInForceFollowsTheDayAndADeleteBringsTheCatalogBack)
{
    // Stored before the window opens, so the rate is already there when the list is first read.
    const TForeignDietRate manual = NewGermanRate();
    auto form = Open(Admin);
    // The two dates stand on either side of the start day: 31 May still gives the catalog rate and
    // 1 June gives the manual one, so ValidFrom itself counts as a day in force.
    SetEditDate(WindowPart<TDateEdit>(form, "Stan na dzień:"), EncodeDate(2025, 5, 31));
    EXPECT_EQ(Shown(*form, "DE").Source, fdsCatalog) << "the day before the manual rate";
    SetEditDate(WindowPart<TDateEdit>(form, "Stan na dzień:"), EncodeDate(2025, 6, 1));
    EXPECT_EQ(Shown(*form, "DE").Id, manual.Id);
    const size_t countries = form->Items().size();
    // Germany is the one country with two rates, catalog and manual, so showing everything adds
    // exactly one row. The box is ticked again afterwards, because RowOf must meet a single German
    // row before the deletion.
    WindowPart<QCheckBox>(form, "Tylko obowiązujące")->setChecked(false);
    EXPECT_EQ(form->Items().size(), countries + 1) << "every rate, old and new";
    WindowPart<QCheckBox>(form, "Tylko obowiązujące")->setChecked(true);

    ASSERT_TRUE(form->View()->FocusRecord(RowOf(*form, "DE")));
    EXPECT_TRUE(WindowPart<QPushButton>(form, "Edytuj")->isEnabled());
    ASSERT_TRUE(form->DeleteSelected());
    // QStringList::value gives an empty string when nothing was asked, so a skipped question fails
    // the comparison instead of reading past the list.
    EXPECT_EQ(Questions.value(0), QString::fromUtf8("Usunąć stawkę ") + manual.Caption() + u'?');
    EXPECT_EQ(form->StatusText(), QString::fromUtf8("Usunięto stawkę: ") + manual.Caption() + u'.');
    // The day still stands at 1 June, so it is the deletion that brings the catalog rate back.
    EXPECT_EQ(Shown(*form, "DE").Source, fdsCatalog);
}

TEST_F(ForeignDietRatesFormTest, AddingFromACatalogRateOffersAManualCopyFromToday)
{
    auto form = Open(Admin);
    ASSERT_TRUE(form->View()->FocusRecord(RowOf(*form, "DE")));
    const TForeignDietRate catalog = Shown(*form, "DE");
    TForeignDietRate offered;
    // Takes the place of the rate dialog: it keeps the record as offered, then changes the diet to
    // 61 and stores it as the dialog would. The copy is taken first, so offered still has Id 0 and
    // the catalog's diet afterwards.
    form->Editor = [&](TForeignDietRate& ARate) {
        offered = ARate;
        ARate.Diet = TripAmount("61");
        Repo->SaveForeignRate(ARate, User);
        return true;
    };
    ASSERT_TRUE(form->AddRate());
    EXPECT_EQ(offered.Id, 0);
    EXPECT_EQ(offered.Source, fdsManual);
    EXPECT_EQ(offered.CountryCode, QStringLiteral("DE"));
    EXPECT_EQ(offered.Diet, catalog.Diet);
    // The book's clock stands at 20 March 2025, 10:00, so the offered start is that day without
    // the hour.
    EXPECT_EQ(offered.ValidFrom, EncodeDate(2025, 3, 20));
    EXPECT_TRUE(offered.LegalBasis.isEmpty());
    EXPECT_TRUE(form->StatusText().endsWith(QStringLiteral(" od 2025-03-20."))) << form->StatusText().toStdString();
    EXPECT_EQ(Shown(*form, "DE").Diet, TripAmount("61"));

    // The copy offered earlier is still unsaved, while a German rate from 20 March is now in the
    // database. Saving the copy therefore clashes on country and start day.
    TfrmForeignDietRate dialog(nullptr, Repo.get(), User, offered);
    EXPECT_EQ(dialog.TitleText(), QStringLiteral("Nowa stawka diety zagranicznej"));
    EXPECT_FALSE(dialog.Save()) << "a second German rate of the same day";
    EXPECT_TRUE(dialog.StatusIsError());
}

TEST_F(ForeignDietRatesFormTest, TheDialogStoresTheTypedRate)
{
    TForeignDietRate rate = TForeignDietRate::Make(QString(), QString(), QStringLiteral("EUR"), Currency(), Currency(), EncodeDate(2025, 7, 1), QString());
    TfrmForeignDietRate dialog(nullptr, Repo.get(), User, rate);
    // The lower-case code and the spaces around the name are deliberate: the checks below expect
    // "AT" and "Austria", so the dialog or the repository has to normalise both.
    WindowPart<QLineEdit>(&dialog, "Kod:")->setText(QStringLiteral("at"));
    WindowPart<QLineEdit>(&dialog, "Państwo:")->setText(QStringLiteral(" Austria "));
    WindowPart<TNumberEdit>(&dialog, "Dieta za dobę:")->SetValue(55.5);
    WindowPart<TNumberEdit>(&dialog, "Limit noclegu:")->SetValue(130.0);
    ASSERT_TRUE(dialog.Save()) << dialog.StatusText().toStdString();
    EXPECT_GT(dialog.Record().Id, 0);
    EXPECT_EQ(dialog.Record().CountryCode, QStringLiteral("AT"));
    EXPECT_EQ(dialog.Record().Source, fdsManual);
    TForeignDietRate stored;
    // Looks the rate up in the repository by country and day, so the check covers what was stored
    // and not just the dialog's own record.
    ASSERT_TRUE(TForeignDietRateArrayHelper::TryFind(Repo->ForeignRates(), QStringLiteral("AT"), EncodeDate(2025, 7, 1), stored));
    EXPECT_EQ(stored.Diet, TripAmount("55.5"));
    EXPECT_EQ(stored.CountryName, QStringLiteral("Austria"));
}

// The window gets a bare pointer to the book's repository, so the shared book is handed over
// together with it.
TAppWindowSample RatesListSample()
{
    auto book = std::make_shared<TTripDialogBook>();
    TUser admin = book->User;
    admin.IsAdmin = true;
    return AppWindowSample(std::make_unique<TfrmForeignDietRates>(nullptr, book->Repo.get(), admin), book);
}

TAppWindowSample RateDialogSample()
{
    auto book = std::make_shared<TTripDialogBook>();
    // This record is built in memory and not saved to the book, so the dialog shows a filled rate
    // without a stored one behind it.
    const TForeignDietRate r = TForeignDietRate::Make(QStringLiteral("DE"), QStringLiteral("Niemcy"), QStringLiteral("EUR"), TripAmount("49"),
                                                      TripAmount("150"), EncodeDate(2025, 6, 1), QStringLiteral("Dz.U. 2025 poz. 1"));
    return AppWindowSample(std::make_unique<TfrmForeignDietRate>(nullptr, book->Repo.get(), book->User, r), book);
}

ARDENO_APP_WINDOW(ForeignDietRatesForm, RatesListSample);
ARDENO_APP_WINDOW(ForeignDietRateForm, RateDialogSample);

} // namespace
