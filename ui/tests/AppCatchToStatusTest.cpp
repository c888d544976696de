// An action's listed errors end on the window's status line in red; others are not swallowed.

#include "platform/rtl/Exception.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppCodeForm.h"

#include <gtest/gtest.h>

namespace {

// Exercises two helpers that run a window's action and turn listed exception types into red text
// on its status line: CatchToStatus for a bare action, and StoreValidated, which first looks at a
// check result and then hands the record to a store. The exceptions form a small tree, so a listed
// base can be thrown as its derived type while an unrelated type shows what passes through. The
// window records each status text before handing it on, which lets the tests see the order of
// messages.
ARDENO_DECLARE_EXCEPTION(ECatchStatusBase, Exception);
ARDENO_DECLARE_EXCEPTION(ECatchStatusDerived, ECatchStatusBase);
ARDENO_DECLARE_EXCEPTION(ECatchStatusOther, Exception);

// A window with its own status line handling, as windows that colour the line have.
class TCatchStatusForm : public TAppCodeForm {
public:
    TCatchStatusForm() : TAppCodeForm(nullptr, QStringLiteral("Okno")) {}
    // Recording before the base call means Shown proves that a caller went through this version
    // and not straight to TAppCodeForm.
    void SetStatus(const QString& AText, bool AIsError = false)
    {
        Shown << AText;
        TAppCodeForm::SetStatus(AText, AIsError);
    }
    QStringList Shown;
};

} // namespace

TEST(AppCatchToStatus, ListedErrorIsShownUnlistedPassesSuccessIsTrue)
{
    TCatchStatusForm form;

    form.SetStatus(QStringLiteral("przed"));
    // The thrown type fits only the second listed type, and only through inheritance. The extra
    // parentheses keep the comma between template arguments from splitting the macro's arguments.
    EXPECT_FALSE((CatchToStatus<ECatchStatusOther, ECatchStatusBase>(form, []() -> bool {
        throw ECatchStatusDerived(QStringLiteral("Brak uprawnień."));
    })));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Brak uprawnień."));
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.Shown, (QStringList{QStringLiteral("przed"), QStringLiteral("Brak uprawnień.")}));

    form.SetStatus(QStringLiteral("przed"));
    EXPECT_THROW((CatchToStatus<ECatchStatusBase>(form, [] { throw ECatchStatusOther(QStringLiteral("inny")); })),
                 ECatchStatusOther);
    EXPECT_EQ(form.StatusText(), QStringLiteral("przed"));
    EXPECT_FALSE(form.StatusIsError());

    int runs = 0;
    // An action without a result counts as success; one returning bool passes its own answer on.
    // Here runs goes 1, 2, 3, so "== 2" gives true and "== 0" gives false without touching the
    // status.
    EXPECT_TRUE((CatchToStatus<ECatchStatusBase>(form, [&] { ++runs; })));
    EXPECT_TRUE((CatchToStatus<ECatchStatusBase>(form, [&] { return ++runs == 2; })));
    EXPECT_FALSE((CatchToStatus<ECatchStatusBase>(form, [&] { return ++runs == 0; })));
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(form.StatusText(), QStringLiteral("przed"));
}

namespace {

struct TStoreCheck {
    bool Valid;
    QString Message;
};

} // namespace

// The stored record changes only after the check passed and the store took it, and then as the store left it.
TEST(AppCatchToStatus, StoreValidatedKeepsTheStoredRecordUntilTheStoreTookIt)
{
    TCatchStatusForm form;
    QString stored = QStringLiteral("stary");
    int stores = 0;
    const auto store = [&](QString& ARecord) {
        ++stores;
        // The refusal comes before the record is changed but after the call is counted, so stores
        // reaches 2 below means one refused and one accepted call.
        if (ARecord == QStringLiteral("odmowa"))
            throw ECatchStatusDerived(QStringLiteral("Magazyn odmówił."));
        ARecord += QStringLiteral(" (zapisany)");
    };

    EXPECT_FALSE((StoreValidated<ECatchStatusBase>(form, QStringLiteral("nowy"), stored, TStoreCheck{false, QStringLiteral("Podaj nazwę.")}, store)));
    EXPECT_EQ(stores, 0);
    EXPECT_EQ(stored, QStringLiteral("stary"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj nazwę."));
    EXPECT_TRUE(form.StatusIsError());

    EXPECT_FALSE((StoreValidated<ECatchStatusBase>(form, QStringLiteral("odmowa"), stored, TStoreCheck{true, QString()}, store)));
    EXPECT_EQ(stored, QStringLiteral("stary"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Magazyn odmówił."));

    EXPECT_TRUE((StoreValidated<ECatchStatusBase>(form, QStringLiteral("nowy"), stored, TStoreCheck{true, QString()}, store)));
    EXPECT_EQ(stored, QStringLiteral("nowy (zapisany)"));
    EXPECT_EQ(stores, 2);

    // The store's error is not of the listed type, so it leaves the helper, and the stored record
    // must survive that way out too.
    EXPECT_THROW((StoreValidated<ECatchStatusOther>(form, QStringLiteral("odmowa"), stored, TStoreCheck{true, QString()}, store)),
                 ECatchStatusDerived);
    EXPECT_EQ(stored, QStringLiteral("nowy (zapisany)"));
}
