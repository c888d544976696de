// Every window of the payroll window catalog from the ribbon of the main window: its item stands in its group
// of "Pelvan i płace" (the trips' in "Finanse" → "Delegacje"); the administrator opens it over the company
// with its writes offered, a user holding nothing but the view right of its functions opens it read-only and
// is refused a write; each time the window passes the frame's checks at 100, 125 and 150 % on a 1366 × 768
// screen (the windows' own tests check them on the full HD one).

#include "AppTestSupport.h"
#include "payroll/additions/uHolidayBenefit.h"
#include "payroll/additions/uPayComponentCatalog.h"
#include "payroll/additions/uPayrollBonusRepository.h"
#include "payroll/additions/uSocialFundRepository.h"
#include "payroll/contracts/uCivilContractRepository.h"
#include "payroll/hr/uParentalRightsRepository.h"
#include "payroll/hub/uPayrollBuiltInWindows.h"
#include "payroll/medical/uMedicalDutyRepository.h"
#include "payroll/storage/uPayrollRepository.h"
#include "payroll/teachers/uTeacherRepository.h"
#include "platform/testing/MessageOf.h"
#include "trips/uBusinessTripRepository.h"

#include <QRegularExpression>

namespace {

// One window of the catalog and a write of the store it edits, made as the signed-in user.
struct TPayrollWindowCase {
    const char* Key;
    void (*Write)(TVerbilSession& ASession);
};

// A new record of the session's company given to the store's save, as the session's user.
template <class TRecord, class TStore>
void SaveNew(TVerbilSession& ASession, TStore& AStore, void (TStore::*ASave)(TRecord&, const QString&))
{
    TRecord record;
    record.CompanyId = ASession.Company.Id;
    (AStore.*ASave)(record, ASession.User.Login);
}

// The same with a store made over the session's payroll for this one write, as the windows make it.
template <class TStore, class TRecord>
void SaveNewIn(TVerbilSession& ASession, void (TStore::*ASave)(TRecord&, const QString&))
{
    TStore store(ASession.Payroll.get());
    SaveNew(ASession, store, ASave);
}

const TPayrollWindowCase PayrollWindowCases[] = {
    {"PELVAN_OSOBY", [](TVerbilSession& S) { SaveNew(S, S.Payroll->Persons(), &TCivilContractRepository::SavePerson); }},
    {"PELVAN_UMOWY_O_PRACE", [](TVerbilSession& S) { SaveNew(S, *S.Payroll, &TPayrollRepository::SaveContract); }},
    {"PELVAN_NIEOBECNOSCI", [](TVerbilSession& S) { SaveNew(S, *S.Payroll, &TPayrollRepository::SaveAbsence); }},
    {"PELVAN_CZAS_PRACY", [](TVerbilSession& S) { SaveNew(S, *S.Payroll, &TPayrollRepository::SaveWorkRecord); }},
    {"PELVAN_UPRAWNIENIA_RODZICIELSKIE", [](TVerbilSession& S) { SaveNewIn(S, &TParentalRightsRepository::SaveChild); }},
    {"PELVAN_DYZURY_MEDYCZNE", [](TVerbilSession& S) { SaveNewIn(S, &TMedicalDutyRepository::SaveSettings); }},
    {"PELVAN_NAUCZYCIELE", [](TVerbilSession& S) { SaveNewIn(S, &TTeacherRepository::SaveTeacher); }},
    {"PELVAN_LISTY_PLAC", [](TVerbilSession& S) { SaveNew(S, *S.Payroll, &TPayrollRepository::SavePayroll); }},
    {"PELVAN_PPK", [](TVerbilSession& S) { SaveNew(S, *S.Payroll, &TPayrollRepository::SavePpkSettings); }},
    {"PELVAN_POTRACENIA", [](TVerbilSession& S) { SaveNew(S, *S.Payroll, &TPayrollRepository::SaveDeduction); }},
    {"PELVAN_PREMIE", [](TVerbilSession& S) { SaveNewIn(S, &TPayrollBonusRepository::SaveBonusType); }},
    {"PELVAN_NAGRODY_JUBILEUSZOWE",
     [](TVerbilSession& S) { TPayrollBonusRepository(S.Payroll.get()).SaveJubileeWithAllowances(S.Company.Id, true, S.User.Login); }},
    {"PELVAN_ZFSS", [](TVerbilSession& S) { SaveNewIn(S, &TSocialFundRepository::SaveYear); }},
    {"PELVAN_SWIADCZENIE_URLOPOWE",
     [](TVerbilSession& S) {
         THolidayBenefitSettings settings;
         settings.CompanyId = S.Company.Id;
         settings.Year = 2026;
         THolidayBenefitRepository(S.Payroll.get()).SaveSettings(settings, S.User.Login);
     }},
    {"PELVAN_SLOWNIK_SKLADNIKOW", [](TVerbilSession& S) { SaveNewIn(S, &TPayComponentCatalog::SaveTemplate); }},
    {"PELVAN_ZUS_PIT", [](TVerbilSession& S) { S.Payroll->SaveZusFiling(S.Company.Id, TPayrollZusFiling(), S.User.Login); }},
    {"PELVAN_USTAWIENIA_PLATNIKA", [](TVerbilSession& S) { SaveNew(S, S.Payroll->Persons(), &TCivilContractRepository::SavePayerSettings); }},
    {"PELVAN_UMOWY", [](TVerbilSession& S) { SaveNew(S, S.Payroll->Persons(), &TCivilContractRepository::SaveContract); }},
    {"PELVAN_RACHUNKI", [](TVerbilSession& S) { SaveNew(S, S.Payroll->Persons(), &TCivilContractRepository::SaveBill); }},
    {"DELEGACJE",
     [](TVerbilSession& S) {
         TBusinessTripRepository trips(&S.Database->UniConnection());
         TBusinessTrip trip = TBusinessTrip::New(S.Company.Id, tpkEmployee, EncodeDate(2026, 3, 5));
         trips.Save(trip, S.User);
     }},
    {"DELEGACJE_DIETY",
     [](TVerbilSession& S) {
         TBusinessTripRepository trips(&S.Database->UniConnection());
         TForeignDietRate rate;
         rate.CountryCode = QStringLiteral("DE");
         trips.SaveForeignRate(rate, S.User);
     }},
    {"DELEGACJE_USTAWIENIA",
     [](TVerbilSession& S) {
         TBusinessTripRepository trips(&S.Database->UniConnection());
         TTripSettings settings;
         settings.CompanyId = S.Company.Id;
         trips.SaveSettings(settings, S.User);
     }},
};

// Where the window's item stands: its tab and its group.
std::pair<QString, QString> ExpectedPlace(const TPayrollWindowEntry& AEntry)
{
    if (AEntry.Group == prgBusinessTrips) return {QStringLiteral("Finanse"), QStringLiteral("Delegacje")};
    return {QStringLiteral("Pelvan i płace"), PayrollRibbonGroupCaption(AEntry.Group)};
}

// Buttons of the payroll windows that write besides the common verbs.
const QStringList PayrollWriteVerbs = {"Przelicz", "Wypłać", "Importuj", "Wycofaj", "Wystaw", "Wpisz", "Wypełnij", "Skopiuj", "Zastosuj",
                                       "Przyznaj", "Utwórz", "Wczytaj"};

class PayrollWindowsRibbonTest : public AppTest, public ::testing::WithParamInterface<TPayrollWindowCase> {
protected:
    static bool ShowsReadOnlyNotice(QWidget* AWindow)
    {
        static const QRegularExpression notice(QStringLiteral("tylko (do )?podgląd|brak (uprawnie|prawa)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QStringList texts = ShownTexts(AWindow);
        return std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.contains(notice); });
    }

    // The entry of the running program's catalog; false while the program has no such window.
    bool FindEntry(const QString& AKey, TPayrollWindowEntry& AEntry)
    {
        const TPayrollWindowEntries entries = TPayrollWindowCatalog::Entries();
        const int index = TPayrollWindowCatalog::IndexOfKey(entries, AKey);
        if (index < 0) return false;
        AEntry = entries[index];
        return true;
    }

    // Opens the window from its item at the three scales of the current screen, each time checked and
    // inspected while it is open.
    void ExpectOpensAndPasses(const TPayrollWindowEntry& AEntry, const std::function<void(QWidget*)>& AInspect)
    {
        if (AEntry.Kind == pwkModal) ExpectModalFromRibbonPasses<QWidget>(AEntry.Key, AInspect);
        else ExpectTabFromRibbonPasses<QWidget>(AEntry.Key, AEntry.Key, AInspect);
    }
};

TEST_P(PayrollWindowsRibbonTest, OpensForTheAdministratorAndReadOnlyForAViewOnlyUser)
{
    const QString key = QString::fromLatin1(GetParam().Key);
    OpenMain();
    TPayrollWindowEntry entry;
    if (!FindEntry(key, entry)) GTEST_SKIP() << key.toStdString() << " is not in the catalog of this program";
    ASSERT_TRUE(entry.CreateForm);

    QAction* item = Main->RibbonItem(key);
    ASSERT_TRUE(item) << "no ribbon item";
    QToolBar* bar = TAppRibbonLayout::BarOf(Main->Ribbon(), item);
    ASSERT_TRUE(bar);
    const int tab = Main->Ribbon()->indexOf(TAppRibbonLayout::TabOf(Main->Ribbon(), bar));
    EXPECT_EQ(std::make_pair(Main->Ribbon()->tabText(tab), bar->windowTitle()), ExpectedPlace(entry));
    EXPECT_EQ(item->text(), entry.Caption);

    // The administrator on the small screen: over the company, and not read-only.
    {
        SCOPED_TRACE("the administrator on 1366 x 768");
        SetScreenSize(QSize(1366, 768));
        ASSERT_FALSE(HasFatalFailure());
        ExpectOpensAndPasses(entry, [&](QWidget* AForm) {
            EXPECT_FALSE(ShowsReadOnlyNotice(AForm)) << ShownTexts(AForm).join(QStringLiteral(" | ")).toStdString();
        });
        EXPECT_TRUE(Dialogs.isEmpty()) << Dialogs.value(0).Message.toStdString();
        // What the view-only user is refused below the administrator may do: only the data may still be wrong.
        const QString answer = MessageOf([&] { GetParam().Write(Session); });
        EXPECT_FALSE(answer.startsWith(QStringLiteral("Brak uprawnienia"))) << answer.toStdString();
    }
    Main.reset();

    // A user with the view right of the window's functions and nothing else, on the small screen too.
    QList<TFunctionPermission> view;
    for (const QString& code : entry.Functions) view.append({code, TUserPermissions{upView}});
    SCOPED_TRACE("a view-only user on 1366 x 768");
    SignInStoredClerk(view);
    ASSERT_FALSE(HasFatalFailure());
    SetScreenSize(QSize(1366, 768));
    OpenMain();
    ASSERT_TRUE(Main->RibbonItem(key) && Main->RibbonItem(key)->isVisible()) << "the view right does not offer the item";
    ExpectOpensAndPasses(entry, [&](QWidget* AForm) {
        const QStringList writes = WriteButtons(AForm, true, PayrollWriteVerbs);
        EXPECT_TRUE(writes.isEmpty() || ShowsReadOnlyNotice(AForm))
            << "enabled for a view-only user without a read-only notice: " << writes.join(QStringLiteral(", ")).toStdString();
    });
    EXPECT_TRUE(Dialogs.isEmpty()) << Dialogs.value(0).Message.toStdString();
    const QString refused = MessageOf([&] { GetParam().Write(Session); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Brak uprawnienia"))) << "the write was not refused for its right: " << refused.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Catalog, PayrollWindowsRibbonTest, ::testing::ValuesIn(PayrollWindowCases),
                         [](const ::testing::TestParamInfo<TPayrollWindowCase>& AInfo) { return std::string(AInfo.param.Key); });

} // namespace

// Every row of the hub has its window, and every window of the catalog with an item on the ribbon has its
// case above: a row added later is walked too.
TEST_F(AppTest, EveryPayrollWindowOfTheCatalogHasItsCreatorAndItsCase)
{
    for (const TPayrollWindowEntry& row : PayrollBuiltInRows())
        EXPECT_TRUE(row.CreateForm) << row.Key.toStdString() << " has no window";
    OpenMain();
    QStringList cased;
    for (const TPayrollWindowCase& c : PayrollWindowCases) cased << QString::fromLatin1(c.Key);
    for (const TPayrollWindowEntry& entry : TPayrollWindowCatalog::Entries()) {
        // The shared ones (transfers, indicators) keep the items of their own modules.
        if (entry.Shared) continue;
        EXPECT_TRUE(cased.contains(entry.Key)) << entry.Key.toStdString() << " is walked by no case";
    }
}
