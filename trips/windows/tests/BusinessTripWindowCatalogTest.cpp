/*
 * Checks how the trips module offers its windows to the payroll window catalog. The fixture
 * registers the module, and the tests look entries up by key, ask their Check() whether the window
 * may open, and create the form from a context. That context carries the company, the user and the
 * attached trip session, so a test has to attach the session before it expects a window to be
 * available. An empty answer from Check() means yes; otherwise the answer is the message for the
 * user.
 */
#include "ui/testing/uAppWindowCatalog.h"
#include "trips/windows/uBusinessTripWindowCatalog.h"

#include "trips/uBusinessTripSession.h"
#include "trips/windows/uBusinessTripSettingsForm.h"
#include "trips/windows/uBusinessTripsForm.h"
#include "trips/windows/uForeignDietRatesForm.h"

#include "TripWindowsSupport.h"

#include <gtest/gtest.h>

namespace {

// The windows of this executable keep their Alt letters apart on every page of their tabs.
const bool EveryPageChecked = CheckAcceleratorsOnEveryPage();

// Builds one permission for one function, so that a test can give a user a single right without
// the administrator flag.
TFunctionPermission CatalogGrant(const QString& AFunction, TUserPermissions ARights)
{
    TFunctionPermission p;
    p.FunctionCode = AFunction;
    p.Permissions = ARights;
    return p;
}

class BusinessTripWindowCatalogTest : public ::testing::Test, public TTripDialogBook {
protected:
    // The session needs the book's connection. This works because the base class is constructed
    // before the members, and it is also destroyed after them.
    BusinessTripWindowCatalogTest() : TripSession(&Db.Connection(), nullptr, nullptr, nullptr)
    {
        // Registration puts the entries into a catalog reached through static methods, not into
        // the fixture.
        TBusinessTripWindowCatalog::Register();
        Context.Company = Repo->CompanyOf(CompanyId);
        Context.User = User;
        Context.User.IsAdmin = true;
    }
    // The catalog outlives the fixture, so the module is taken out again; otherwise its entries
    // would still be there when the next test registers them.
    ~BusinessTripWindowCatalogTest() override { TPayrollWindowCatalog::UnregisterModule(TripFunctionsGroup); }

    TPayrollWindowEntry EntryOf(const QString& AKey)
    {
        // The index belongs to the list it was searched in, so the same copy is used for the
        // search and for the access.
        const TPayrollWindowEntries entries = TPayrollWindowCatalog::Entries();
        const int i = TPayrollWindowCatalog::IndexOfKey(entries, AKey);
        EXPECT_GE(i, 0) << AKey.toStdString();
        // A missing key is recorded as a failure, and an empty entry is returned instead of
        // reading the list at a negative index.
        return i >= 0 ? entries[i] : TPayrollWindowEntry();
    }

    TBusinessTripSession TripSession;
    TPayrollWindowContext Context;
};

TEST_F(BusinessTripWindowCatalogTest, TheModuleHoldsItsThreeWindowsInTheTripsGroup)
{
    const TPayrollWindowEntries entries = PayrollEntries();
    ASSERT_EQ(entries.size(), 3);
    // Compared by position, so the order of the entries is checked along with their content.
    const struct {
        const char* Key;
        TPayrollWindowKind Kind;
        TAppIcon Icon;
    } expected[] = {{"DELEGACJE", pwkTab, TAppIcon::aiVehicle}, {"DELEGACJE_DIETY", pwkTab, TAppIcon::aiExchangeRate},
                    {"DELEGACJE_USTAWIENIA", pwkModal, TAppIcon::aiSettings}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].Key, QLatin1String(expected[i].Key));
        EXPECT_EQ(entries[i].Kind, expected[i].Kind) << expected[i].Key;
        EXPECT_EQ(entries[i].Icon, expected[i].Icon) << expected[i].Key;
        EXPECT_EQ(entries[i].Group, prgBusinessTrips);
        EXPECT_FALSE(entries[i].RequiresCompany) << "the check tests the company itself";
        // Finding the key in the full catalog proves that the entry was really registered and is
        // not just listed by the module.
        EXPECT_GE(TPayrollWindowCatalog::IndexOfKey(TPayrollWindowCatalog::Entries(), entries[i].Key), 0);
    }
    EXPECT_EQ(entries[1].Functions, (QStringList{TripFunction, TripSettingsFunction}));
}

TEST_F(BusinessTripWindowCatalogTest, TheCheckAsksForTheSessionThenTheCompanyThenTheRight)
{
    // The context already has a company and an administrator, yet each window is refused: without
    // a session the other conditions do not matter.
    for (const char* key : {"DELEGACJE", "DELEGACJE_DIETY", "DELEGACJE_USTAWIENIA"})
        EXPECT_EQ(EntryOf(QLatin1String(key)).Check(Context), QString::fromUtf8("Delegacje są niedostępne w tym programie.")) << key;

    TBusinessTripWindowCatalog::AttachSession(Context, &TripSession);
    // Attaching the same session again must not add a second service.
    TBusinessTripWindowCatalog::AttachSession(Context, &TripSession);
    EXPECT_EQ(Context.Data.Services.size(), 1u) << "attached once";
    EXPECT_EQ(TBusinessTripWindowCatalog::SessionOf(Context), &TripSession);

    // This context lacks both the company and the right, since User is no administrator. The
    // answer names the company, which shows that it is tested before the right.
    TPayrollWindowContext noCompany = Context;
    noCompany.Company = TCompany();
    noCompany.User = User;
    EXPECT_EQ(EntryOf(TripFunction).Check(noCompany), QString::fromUtf8("Wybierz firmę - delegacje dotyczą wybranej firmy."));

    TPayrollWindowContext settingsViewer = Context;
    settingsViewer.User = User;
    settingsViewer.User.Permissions = {CatalogGrant(TripSettingsFunction, {upView})};
    // The diets entry names both functions, but the view right to the settings alone does not open
    // it: the view right to the trips is asked for.
    EXPECT_EQ(EntryOf(QStringLiteral("DELEGACJE_DIETY")).Check(settingsViewer),
              QString::fromUtf8("Brak uprawnienia do okna „Delegacje” (podgląd)."));
    // The function codes also serve as window keys here, and for the settings window the view
    // right is enough.
    EXPECT_EQ(EntryOf(TripSettingsFunction).Check(settingsViewer), QString());
    TPayrollWindowContext nobody = settingsViewer;
    nobody.User.Permissions.clear();
    EXPECT_EQ(EntryOf(TripSettingsFunction).Check(nobody), QString::fromUtf8("Brak uprawnienia do okna „Ustawienia delegacji” (podgląd)."));
    EXPECT_EQ(EntryOf(TripFunction).Check(Context), QString());
}

TEST_F(BusinessTripWindowCatalogTest, TheKeysOpenTheirWindowsIgnoringCase)
{
    // CreateForm() receives nothing but the context, so the session has to be in it beforehand.
    TBusinessTripWindowCatalog::AttachSession(Context, &TripSession);
    const struct {
        const char* Key;
        std::function<bool(QWidget*)> Is;
    } cases[] = {
        {"delegacje", [](QWidget* W) { return qobject_cast<TfrmBusinessTrips*>(W) != nullptr; }},
        {"delegacje_diety", [](QWidget* W) { return qobject_cast<TfrmForeignDietRates*>(W) != nullptr; }},
        {"Delegacje_Ustawienia", [](QWidget* W) { return qobject_cast<TfrmBusinessTripSettings*>(W) != nullptr; }},
    };
    for (const auto& c : cases) {
        const TPayrollWindowEntry entry = EntryOf(QLatin1String(c.Key));
        // Stops the test when the key was not found, because the empty entry from EntryOf() has no
        // form to create.
        ASSERT_TRUE(entry.CreateForm) << c.Key;
        // The caller owns the created form. It is deleted at the end of each pass, while the
        // session and the database still exist.
        std::unique_ptr<QWidget> form(entry.CreateForm(Context));
        EXPECT_TRUE(c.Is(form.get())) << c.Key;
    }
}

} // namespace
