// An action's listed errors end on the window's status line in red; others are not swallowed.

#include "platform/rtl/Exception.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppCodeForm.h"

#include <gtest/gtest.h>

namespace {

ARDENO_DECLARE_EXCEPTION(ECatchStatusBase, Exception);
ARDENO_DECLARE_EXCEPTION(ECatchStatusDerived, ECatchStatusBase);
ARDENO_DECLARE_EXCEPTION(ECatchStatusOther, Exception);

// A window with its own status line handling, as windows that colour the line have.
class TCatchStatusForm : public TAppCodeForm {
public:
    TCatchStatusForm() : TAppCodeForm(nullptr, QStringLiteral("Okno")) {}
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
    EXPECT_TRUE((CatchToStatus<ECatchStatusBase>(form, [&] { ++runs; })));
    EXPECT_TRUE((CatchToStatus<ECatchStatusBase>(form, [&] { return ++runs == 2; })));
    EXPECT_FALSE((CatchToStatus<ECatchStatusBase>(form, [&] { return ++runs == 0; })));
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(form.StatusText(), QStringLiteral("przed"));
}
