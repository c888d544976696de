/*
 * Drives the company's trip settings window against a real repository and reads back both the
 * window and the stored record. Each test follows the same path: a form takes its values from the
 * repository when it is constructed, a named edit is changed, Save() is called, and the result is
 * looked for in StatusText(), ReadSettings() and Repo->Settings(). The record's version links
 * these steps: it is 0 until the first save, and a form holding an outdated one is refused. The
 * last function builds the same window as a sample for the window catalog.
 */
#include "trips/windows/uBusinessTripSettingsForm.h"
#include "ui/testing/uAppWindowParts.h"

#include "trips/uBusinessTripHooks.h"

#include "TripWindowsSupport.h"

#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/testing/uAppWindowCatalog.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The book base supplies User, Repo and CompanyId. Admin is a copy of User with the administrator
// flag, so User itself stays without the right to edit, and the read-only test depends on that.
class BusinessTripSettingsFormTest : public ::testing::Test, public TTripDialogBook {
protected:
    BusinessTripSettingsFormTest()
    {
        Admin = User;
        Admin.IsAdmin = true;
        Company = Repo->CompanyOf(CompanyId);
    }
    TUser Admin;
    TCompany Company;
};

TEST_F(BusinessTripSettingsFormTest, AFreshCompanyShowsTheDefaultsAndASaveNamesItsVersion)
{
    // A null repository has to be refused in the constructor itself; the temporary form is never
    // used further.
    EXPECT_EQ(MessageOf<EArgumentNilException>([&] { TfrmBusinessTripSettings(nullptr, nullptr, Company, Admin); }),
              QString::fromUtf8("Okno ustawień delegacji wymaga repozytorium delegacji."));
    TfrmBusinessTripSettings form(nullptr, Repo.get(), Company, Admin);
    ASSERT_TRUE(form.CanEdit());
    const TTripSettings s = form.ReadSettings();
    EXPECT_EQ(TripPlain(s.ForeignDietPercent), QStringLiteral("100.00"));
    EXPECT_EQ(TripPlain(s.LodgingLumpPercent), QStringLiteral("150.00"));
    EXPECT_EQ(TripPlain(s.ForeignLodgingLumpPercent), QStringLiteral("25.00"));
    EXPECT_EQ(TripPlain(s.LocalLumpPercent), QStringLiteral("20.00"));
    EXPECT_EQ(TripPlain(s.ForeignLocalLumpPercent), QStringLiteral("10.00"));
    EXPECT_EQ(s.SettlementDays, 14);
    EXPECT_TRUE(s.DomesticDiet.IsZero());
    EXPECT_TRUE(s.MileageRates[0].IsZero());
    EXPECT_EQ(s.RateRule, trrDayBeforeSettlement);
    EXPECT_EQ(s.PayoutMethod, tpmTransfer);
    EXPECT_EQ(WindowPart<QLabel>(&form, "lblModified")->text(), QString::fromUtf8("Ustawienia domyślne (jak w rozporządzeniu) - jeszcze nie zapisano."));
    // With no hook to list the cash desks there is nothing to choose from, so the filter box is
    // hidden rather than shown empty.
    EXPECT_TRUE(WindowPart<TFilterComboBox>(&form, "Kasa wypłat i zwrotów")->isHidden()) << "no cash-desk hook";

    // 21 differs from the default of 14, so finding 21 in the repository proves that the typed
    // value was written and not a default.
    WindowPart<TNumberEdit>(&form, "Termin rozliczenia (dni od powrotu; § 5 ust. 1 - 14):")->SetValue(21);
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(Repo->Settings(CompanyId).SettlementDays, 21);
    // The second form is built after the save and has to read the stored record: the label changes
    // from the text about defaults to the last change, with version 1 for the first save.
    TfrmBusinessTripSettings again(nullptr, Repo.get(), Company, Admin);
    EXPECT_TRUE(WindowPart<QLabel>(&again, "lblModified")->text().startsWith(QStringLiteral("Ostatnia zmiana: "))) << WindowPart<QLabel>(&again, "lblModified")->text().toStdString();
    EXPECT_TRUE(WindowPart<QLabel>(&again, "lblModified")->text().endsWith(QStringLiteral(" (wersja 1).")));
}

TEST_F(BusinessTripSettingsFormTest, ValuesOutsideTheLimitsAreRefusedAndKept)
{
    // Each row types one wrong value and gives the beginning of the refusal. The numbers sit right
    // at the limits: 0 and 366 days are the nearest whole numbers outside 1 to 365, and 100.0001
    // is just over the highest mileage rate that is accepted below.
    const struct {
        const char* Name;
        std::function<void(TfrmBusinessTripSettings&)> Type;
        const char* Message;
    } cases[] = {
        {"diet below the statutory", [](TfrmBusinessTripSettings& F) { WindowPart<TNumberEdit>(&F, "edtDomesticDiet")->SetValue(30.0); },
         "Dieta krajowa pracodawcy nie może"},
        {"foreign 0 %",
         [](TfrmBusinessTripSettings& F) { WindowPart<TNumberEdit>(&F, "Dieta pracodawcy (% stawki z załącznika; 100)")->SetValue(0.0); },
         "Dieta zagraniczna pracodawcy"},
        {"foreign 1000.01 %",
         [](TfrmBusinessTripSettings& F) {
             WindowPart<TNumberEdit>(&F, "Dieta pracodawcy (% stawki z załącznika; 100)")->SetValue(1000.01);
         },
         ""},
        {"mileage 100.0001", [](TfrmBusinessTripSettings& F) { F.MileageEdit(0)->SetValue(100.0001); }, "Stawki za 1 km"},
        {"deadline 0",
         [](TfrmBusinessTripSettings& F) {
             WindowPart<TNumberEdit>(&F, "Termin rozliczenia (dni od powrotu; § 5 ust. 1 - 14):")->SetValue(0);
         },
         "Termin rozliczenia - od 1 do 365 dni."},
        {"deadline 366",
         [](TfrmBusinessTripSettings& F) {
             WindowPart<TNumberEdit>(&F, "Termin rozliczenia (dni od powrotu; § 5 ust. 1 - 14):")->SetValue(366);
         },
         "Termin rozliczenia - od 1 do 365 dni."},
    };
    for (const auto& c : cases) {
        // A new form for each row keeps a wrong value from one case out of the next, so a refusal
        // can come just from the value typed here.
        TfrmBusinessTripSettings form(nullptr, Repo.get(), Company, Admin);
        c.Type(form);
        // Read before Save() so that it can be compared afterwards: a refused save must leave the
        // typed deadline in the window for the user to correct.
        const TTripSettings typed = form.ReadSettings();
        EXPECT_FALSE(form.Save()) << c.Name;
        EXPECT_TRUE(form.StatusIsError()) << c.Name;
        EXPECT_TRUE(form.StatusText().startsWith(QString::fromUtf8(c.Message))) << c.Name << ": " << form.StatusText().toStdString();
        EXPECT_EQ(form.ReadSettings().SettlementDays, typed.SettlementDays) << c.Name;
        // Version 0 means that no record has been written, so the refusal came before the
        // repository changed and the next row starts from the defaults again.
        EXPECT_EQ(Repo->Settings(CompanyId).Version, 0) << c.Name;
    }
    // The other side of the limits: exactly 1000 % and a rate of exactly 100 are accepted, while
    // 1000.01 and 100.0001 were refused above.
    TfrmBusinessTripSettings form(nullptr, Repo.get(), Company, Admin);
    WindowPart<TNumberEdit>(&form, "Dieta pracodawcy (% stawki z załącznika; 100)")->SetValue(1000.0);
    form.MileageEdit(0)->SetValue(100.0);
    EXPECT_TRUE(form.Save()) << form.StatusText().toStdString();
}

TEST_F(BusinessTripSettingsFormTest, AVanishedCashDeskSurvivesASave)
{
    // The desk is stored through the repository before the form exists, because the form reads its
    // settings on construction.
    TTripSettings s = Repo->Settings(CompanyId);
    s.CashDeskId = 7;
    Repo->SaveSettings(s, User);
    // The hook now lists desk 3 alone, so the stored id 7 has no name any more.
    TripCashDesksHook = [](qint32) { return TTripCashDesks{{3, QStringLiteral("Kasa główna")}}; };
    TfrmBusinessTripSettings form(nullptr, Repo.get(), Company, Admin);
    EXPECT_FALSE(WindowPart<TFilterComboBox>(&form, "Kasa wypłat i zwrotów")->isHidden());
    // One desk is listed but the box holds three entries, among them one made for the stored id.
    // Without that entry the box could not show desk 7, and a save of an untouched form would lose
    // it.
    ASSERT_EQ(WindowPart<TFilterComboBox>(&form, "Kasa wypłat i zwrotów")->count(), 3);
    EXPECT_EQ(WindowPart<TFilterComboBox>(&form, "Kasa wypłat i zwrotów")->currentText(), QStringLiteral("Kasa (id 7)"));
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
    EXPECT_EQ(Repo->Settings(CompanyId).CashDeskId, 7);
}

TEST_F(BusinessTripSettingsFormTest, WithoutTheRightEverythingIsReadOnlyAndAConflictReloads)
{
    TUser viewer = User;
    TfrmBusinessTripSettings readOnly(nullptr, Repo.get(), Company, viewer);
    EXPECT_FALSE(readOnly.CanEdit());
    EXPECT_FALSE(WindowPart<TNumberEdit>(&readOnly, "Termin rozliczenia (dni od powrotu; § 5 ust. 1 - 14):")->isEnabled());
    // Save() checks the right itself and does not rely on the disabled edits.
    EXPECT_FALSE(readOnly.Save());
    EXPECT_EQ(readOnly.StatusText(), QString::fromUtf8("Tylko podgląd - zmiana wymaga prawa „Delegacje - ustawienia i diety zagraniczne” (edycja)."));

    // The order matters: this form reads the settings first, then another save changes them to 30
    // days, so the form's version is out of date when it tries to save 40.
    TfrmBusinessTripSettings form(nullptr, Repo.get(), Company, Admin);
    TTripSettings other = Repo->Settings(CompanyId);
    other.SettlementDays = 30;
    Repo->SaveSettings(other, User);
    WindowPart<TNumberEdit>(&form, "Termin rozliczenia (dni od powrotu; § 5 ust. 1 - 14):")->SetValue(40);
    EXPECT_FALSE(form.Save());
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_TRUE(form.StatusText().endsWith(QString::fromUtf8(" Wczytano ustawienia zapisane przez innego użytkownika.")))
        << form.StatusText().toStdString();
    // After the conflict the window shows the stored 30 and the typed 40 is gone. The reload also
    // takes over the new version, which is why the second Save() goes through.
    EXPECT_EQ(form.ReadSettings().SettlementDays, 30) << "the other user's settings";
    ASSERT_TRUE(form.Save()) << form.StatusText().toStdString();
}

// The form gets a plain pointer to the repository, so the shared book is handed over together with
// the window. An administrator is used because the edits are disabled for a user without the
// right.
TAppWindowSample SettingsSample()
{
    auto book = std::make_shared<TTripDialogBook>();
    TUser admin = book->User;
    admin.IsAdmin = true;
    return AppWindowSample(std::make_unique<TfrmBusinessTripSettings>(nullptr, book->Repo.get(), book->Repo->CompanyOf(book->CompanyId), admin), book);
}

ARDENO_APP_WINDOW(BusinessTripSettingsForm, SettingsSample);

} // namespace
