/*
 * Tests the contractor history window against a temporary database: what its tabs and status line
 * show, who may suspend anonymisation, and how a check result is worded. Most tests open the
 * window through Open, drive its widgets and then read the widgets or the tables. The window reads
 * through the fixture's Changes and Checks, which use the same connection and company as the
 * inherited Repo, so what Repo saves shows up in it. The wording test needs no window, because it
 * calls a static function on rows built in memory.
 */
#include "contractors/register/uContractorChangeHistory.h"
#include "contractors/windows/tests/ContractorWindowsTestSupport.h"
#include "contractors/windows/ufrmContractorHistory.h"
#include "db/testing/FixedSessionUser.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppTheme.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class ContractorHistoryTest : public ContractorWindowsTest {
protected:
    // The base constructor has already set Db and Company, so both histories can take them here.
    // As members of the derived class they are also destroyed before the database they point to.
    ContractorHistoryTest() : Changes(&Db->Connection(), Company), Checks(&Db->Connection(), Company) {}
    // Removes the user a test may have put in with TFixedSessionUser::Install, so that it does not
    // carry over into the next test.
    ~ContractorHistoryTest() override { SetSessionUser(nullptr); }

    // Bind receives pointers to fixture members, which outlive the form because tests hold it in a
    // local variable. With AWithChecks false it gets null for the checks, and the tab at index 1
    // is then expected to be hidden.
    std::unique_ptr<TfrmContractorHistory> Open(const TContractor& AContractor, bool ACanEdit = true, bool AWithChecks = true)
    {
        auto form = std::make_unique<TfrmContractorHistory>();
        form->Bind(&Changes, AWithChecks ? &Checks : nullptr, AContractor, ACanEdit);
        form->show();
        return form;
    }
    static TContractorCheck Status(TContractorCheckSource ASource, TVatStatus AStatus)
    {
        TContractorCheck c;
        c.Source = ASource;
        c.VatStatus = AStatus;
        return c;
    }
    // Fills only the account fields, as Status fills only the register fields; together they build
    // the two kinds of row that CheckResultText has to keep apart.
    static TContractorCheck AccountCheck(const QString& AAccount, TWhiteListStatus AStatus)
    {
        TContractorCheck c;
        c.Account = AAccount;
        c.AccountStatus = AStatus;
        return c;
    }

    TContractorChangeHistory Changes;
    TContractorCheckHistory Checks;
};

TEST_F(ContractorHistoryTest, AContractorWithoutRowsShowsWhenTheHistoryStarted)
{
    TContractor c;
    InitContractor(c);
    // This contractor is never saved, so neither history has rows for it and both tabs must show
    // their text for an empty list.
    c.Id = 77;
    c.ShortName = QStringLiteral("ABC");
    c.TaxId = QStringLiteral("1234563218");
    auto form = Open(c);
    EXPECT_TRUE(form->ChangesLoaded());
    EXPECT_FALSE(form->ChecksLoaded());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Brak zapisanych zmian - historia zmian jest prowadzona od 30.10.2026."));
    EXPECT_EQ(form->SubtitleText(), QStringLiteral("ABC (NIP 123-456-32-18)"));
    // Checks are not read until their tab is opened; the status line then changes to the message
    // of that tab.
    form->Tabs()->setCurrentIndex(1);
    EXPECT_TRUE(form->ChecksLoaded());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Kontrahenta jeszcze nie sprawdzano w rejestrach VAT."));
    KeepGrab(form.get(), QStringLiteral("ContractorHistory"));
}

TEST_F(ContractorHistoryTest, ChangesOfAStoredContractorAreListedNewestFirst)
{
    TContractor c = Stored(QStringLiteral("ABC"));
    // The copy carries the identity of the stored contractor, so the second Save must be logged as
    // a change to it, not as another contractor.
    TContractor changed = c;
    changed.Phone = QStringLiteral("221234567");
    Repo->Save(changed, QStringLiteral("Karta kontrahenta"));
    auto form = Open(c, true, false);
    EXPECT_FALSE(form->Tabs()->isTabVisible(1));
    // The lower bound leaves open how many rows the first save logs. It is an ASSERT because the
    // cells of row 0 are read below.
    ASSERT_GE(form->ChangeRows().size(), 2);
    EXPECT_EQ(GridRowCount(form->ChangesView()), form->ChangeRows().size());
    EXPECT_EQ(GetGridValue(form->ChangesView(), 0, 3).toString(), QStringLiteral("zmiana"));
    EXPECT_EQ(GetGridValue(form->ChangesView(), 0, 6).toString(), QStringLiteral("221234567"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Zmian: %1.").arg(form->ChangeRows().size()));
}

TEST_F(ContractorHistoryTest, TheHoldNeedsAReasonAndTheEditRight)
{
    TContractor c = Stored(QStringLiteral("ABC"));
    TFixedSessionUser::Install(QStringLiteral("anna"), true);
    auto form = Open(c);
    EXPECT_TRUE(form->SuspendCheck()->isEnabled());
    EXPECT_FALSE(form->ReasonEdit()->isEnabled());
    EXPECT_FALSE(form->SuspendButton()->isEnabled());

    form->SuspendCheck()->click();
    EXPECT_TRUE(form->ReasonEdit()->isEnabled());
    EXPECT_TRUE(form->SuspendButton()->isEnabled());
    // The reason is still empty here, so the click must end in an error and write no row, while
    // the box stays ticked and only the reason has to be added.
    form->SuspendButton()->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Podaj powód wstrzymania anonimizacji (np. kontrola podatkowa)."));
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(form->StatusLabel()->palette().color(QPalette::WindowText), ErrorTextColor());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_historia_firma")), 0);
    EXPECT_TRUE(form->SuspendCheck()->isChecked());

    Type(form->ReasonEdit(), QStringLiteral("Kontrola podatkowa 2026"));
    form->SuspendButton()->click();
    EXPECT_EQ(form->StatusText(), QStringLiteral("Anonimizacja historii w tej firmie wstrzymana."));
    EXPECT_FALSE(form->SuspendButton()->isEnabled());
    // Count returns the first field of the first row, so this 1 is the stored flag and not a
    // number of rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT wstrzymana FROM kontrahent_historia_firma")), 1);

    // Reopened: the hold, its reason and who set it.
    auto again = Open(c);
    EXPECT_TRUE(again->SuspendCheck()->isChecked());
    EXPECT_EQ(again->ReasonEdit()->text(), QStringLiteral("Kontrola podatkowa 2026"));
    EXPECT_TRUE(again->ReasonEdit()->toolTip().startsWith(QStringLiteral("Wstrzymał: anna, "))) << again->ReasonEdit()->toolTip().toStdString();

    // Without the edit right the hold of the whole company cannot be touched.
    auto viewOnly = Open(c, false);
    EXPECT_TRUE(viewOnly->SuspendCheck()->isChecked());
    EXPECT_FALSE(viewOnly->SuspendCheck()->isEnabled());
    EXPECT_FALSE(viewOnly->ReasonEdit()->isEnabled());
    EXPECT_FALSE(viewOnly->SuspendButton()->isEnabled());
}

TEST_F(ContractorHistoryTest, TheRegisterStillRefusesAUserWithoutTheRight)
{
    TContractor c = Stored(QStringLiteral("ABC"));
    TFixedSessionUser::Install(QStringLiteral("jan"), false);
    auto form = Open(c);
    // Open passes ACanEdit as true, so the controls work although the user lacks the right, and
    // the refusal has to come from the save itself. A reason is typed so that the error cannot be
    // the one about a missing reason.
    form->SuspendCheck()->click();
    Type(form->ReasonEdit(), QStringLiteral("Kontrola"));
    form->SuspendButton()->click();
    EXPECT_TRUE(form->StatusIsError());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM kontrahent_historia_firma")), 0);
}

TEST_F(ContractorHistoryTest, ResultTextNamesTheChangeSinceTheCheckBefore)
{
    using S = TContractorCheckSource;
    // Rows run newest first, so the check before a given row is found at a higher index.
    const TContractorChecks rows{
        Status(S::ccsVatApi, TVatStatus::vsActive),
        Status(S::ccsVies, TVatStatus::vsNotRegistered),
        Status(S::ccsWhiteListFile, TVatStatus::vsNotRegistered),
        AccountCheck(QStringLiteral("61109010140000071219812874"), TWhiteListStatus::wlNotListed),
        AccountCheck(QStringLiteral("10101010000000000000000000"), TWhiteListStatus::wlListed),
        AccountCheck(QStringLiteral("61109010140000071219812874"), TWhiteListStatus::wlListed),
        Status(S::ccsVatApi, TVatStatus::vsActive),
        AccountCheck(QStringLiteral("61109010140000071219812874"), TWhiteListStatus::wlListed),
    };
    // The old status stands in mid-sentence, hence the small first letter. The text is a copy, so
    // the caller's stays as it was; it must not be empty, because index 0 is written.
    auto lower = [](QString AText) {
        AText[0] = AText[0].toLower();
        return AText;
    };
    // For example, row 2 passes over the account checks in rows 3 to 5 and meets row 6, whose
    // status differs, so the change is named. Row 5 meets row 7, with the same account and status,
    // and gets no suffix. Rows 1, 6 and 7 have no earlier check of their kind.
    const struct {
        int Row;
        QString Expected;
    } cases[] = {
        // The VIES row between is not the previous check of the national list.
        {0, rows[0].StatusText() + QStringLiteral(" - zmiana: było ") + lower(rows[2].StatusText())},
        {1, rows[1].StatusText()},
        {2, rows[2].StatusText() + QStringLiteral(" - zmiana: było ") + lower(rows[6].StatusText())},
        // Another account is skipped; the same account with another status counts.
        {3, rows[3].StatusText() + QStringLiteral(" - zmiana: było na wykazie")},
        {5, rows[5].StatusText()},
        {6, rows[6].StatusText()},
        {7, rows[7].StatusText()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TfrmContractorHistory::CheckResultText(rows, c.Row), c.Expected) << c.Row;
}

} // namespace
