// The window of the fixed assets' VAT corrections over the real register and VAT register.

#include "assets/windows/tests/AssetWindowsTestSupport.h"
#include "assets/windows/uVatAdjustments91Form.h"

#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/data/DbQuery.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/GridView.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "vat/register/uVatRegisterRepository.h"
#include "vat/register/uVatRegisterSchema.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Tests the window that lists yearly VAT corrections of fixed assets and records them in the VAT
// register. A shared fixture registers the migrations, opens a test database, adds a company and
// can store one lathe whose changed use yields four corrections. Each test opens a window over the
// same two repositories with a chosen current date, which decides whether a correction is still
// ahead or due. Recording goes through the window, and the outcome is checked both in its rows and
// status text and, for single entries, in the register itself. A change made directly in the
// database shows in an open window after LoadRows.
struct TVa91Steps {
    TVa91Steps()
    {
        RegisterFixedAssetMigrations();
        RegisterExchangeRateMigrations();
        RegisterVatRegisterMigrations();
    }
};

// Members initialise in declaration order, and the order matters: the migrations are registered
// before Db is built, and Db must exist before AddCompany runs and the repositories take its
// connection.
struct TVa91Base {
    TSignedInAdmin Admin;
    TVa91Steps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    TFixedAssetRepository Repo{&Db.Connection()};
    TVatRegisterRepository Vat{&Db.Connection()};

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    // The lathe: 23 000 zł VAT deducted in full from March 2022, used 40 % for taxed sales from July 2023:
    // yearly corrections of -2 760 zł for 2023 to 2026, each in January of the next year.
    TFixedAsset StoredLathe()
    {
        TFixedAsset a = NewFixedAsset(CompanyId, fakTangible, EncodeDate(2022, 3, 10));
        a.InventoryNumber = QStringLiteral("ST/2022/001");
        a.Name = QStringLiteral("Tokarka");
        a.KstSymbol = QStringLiteral("491");
        a.InitialValue = Currency::FromInt(100000);
        a.Rate = Currency::FromInt(10);
        a.InputVat = Currency::FromInt(23000);
        a.VatDeductionPercent = Currency::FromInt(100);
        Repo.Save(a);
        // The change of use is what creates corrections: 23 000 x (100 - 40) % = 13 800, and a
        // fifth of that is 2 760 a year. The change falls in July, yet 2023 gets the full yearly
        // amount.
        TFixedAssetChange c;
        c.AssetId = a.Id;
        c.Date = EncodeDate(2023, 7, 1);
        c.Kind = fckVatUseChange;
        c.Rate = Currency::FromInt(40);
        Repo.SaveChange(c);
        return a;
    }

    // A JPK_VAT file accepted by the ministry closes its month.
    void AcceptedJpk(int AYear, int AMonth) { AddAcceptedJpk(Db.Connection(), CompanyId, AYear, AMonth, QStringLiteral("2025-02-10 10:00:00.000")); }

    // The default date of 15 June 2025 lies after January 2024 and January 2025 but before January
    // 2026, so two of the lathe's four corrections are due and two are still ahead.
    std::unique_ptr<TfrmVatAdjustments91> Window(bool AWithVat = true, TDateTime AToday = EncodeDate(2025, 6, 15))
    {
        // A null VAT repository turns the window into a preview: rows are listed but recording is
        // refused.
        auto w = std::make_unique<TfrmVatAdjustments91>(nullptr, &Repo, AWithVat ? &Vat : nullptr, Company(), true, AToday, nullptr);
        // Printing and the question are replaced so that no test waits for a dialog; the answer is
        // Yes unless a test swaps ConfirmFunc.
        w->PrintProc() = [](const TPrintDocument&) {};
        w->ConfirmFunc() = [](const QString&) { return true; };
        return w;
    }
};

class VatAdjustments91FormTest : public ::testing::Test, protected TVa91Base {};

// Reads the text as the grid displays it. Columns count from 0: 2 is the kind, 5 the period, 8 the
// state and 9 the document number.
QString Va91Cell(TfrmVatAdjustments91& AWindow, int ARow, int AColumn)
{
    return AWindow.View()->DisplayText(ARow, AWindow.View()->Column(AColumn));
}

} // namespace

// The window holds pointers to the repositories inside base, so the sample carries the shared
// pointer along with the window to keep the database alive while it is shown.
ARDENO_APP_WINDOW(VatAdjustments91Form, [] {
    auto base = std::make_shared<TVa91Base>();
    base->StoredLathe();
    return AppWindowSample(std::unique_ptr<QWidget>(base->Window().release()), base);
});

TEST_F(VatAdjustments91FormTest, WithoutCardsOrVatRegister)
{
    // The asset repository is required, unlike the VAT one: without it the constructor itself
    // fails with this message.
    EXPECT_EQ(MessageOf([&] { TfrmVatAdjustments91 w(nullptr, nullptr, &Vat, Company(), true, 0, nullptr); }),
              QString::fromUtf8("Okno korekt VAT wymaga ewidencji środków trwałych."));
    const QString empty = QString::fromUtf8(
        "Brak korekt - karty bez VAT naliczonego albo bez zmian prawa do odliczenia i sprzedaży w okresie korekty.");
    // No card is stored yet, so the summary and the printed notes must carry the same explanation.
    auto w = Window();
    EXPECT_EQ(w->SummaryText(), empty);
    EXPECT_EQ(w->BuildDocument().Sections[0].Notes, empty);
    EXPECT_EQ(w->RecordAllDue(), 0);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Brak korekt do ujęcia."));

    StoredLathe();
    auto view = Window(false);
    EXPECT_EQ(view->StatusText(), QString::fromUtf8("Ujęcie korekt w ewidencji VAT wymaga prawa zmian JPK_VAT - tylko podgląd."));
    EXPECT_FALSE(view->RecordButton()->isEnabled());
    EXPECT_FALSE(view->RecordAllButton()->isEnabled());
    ASSERT_EQ(view->Rows().size(), 4);
    // Without the VAT register the 2023 row reads as a period that has passed, not as one waiting
    // to be recorded.
    EXPECT_EQ(Va91Cell(*view, 0, 8), QString::fromUtf8("Okres ujęcia minął"));
    EXPECT_FALSE(view->RecordAdjustment(0));
    EXPECT_EQ(view->StatusText(), QString::fromUtf8("Ujęcie korekt w ewidencji VAT wymaga prawa zmian JPK_VAT."));
}

TEST_F(VatAdjustments91FormTest, AYearlyCorrectionIsDueInJanuaryOfTheNextYear)
{
    StoredLathe();
    struct TCase {
        // The two dates are neighbouring days on either side of the boundary: on 31 December the
        // 2024 correction still waits for 01.2025, and a day later it is due.
        TDateTime Today;
        const char* State;
    } cases[] = {{EncodeDate(2024, 12, 31), "Od 01.2025"}, {EncodeDate(2025, 1, 1), "Do ujęcia"}};
    for (const TCase& c : cases) {
        auto w = Window(true, c.Today);
        ASSERT_EQ(w->Rows().size(), 4);
        EXPECT_EQ(w->Rows()[1].Adjustment.Year, 2024);
        EXPECT_EQ(Va91Cell(*w, 1, 8), QString::fromUtf8(c.State));
        EXPECT_EQ(Va91Cell(*w, 1, 2), QStringLiteral("Roczna"));
        EXPECT_EQ(Va91Cell(*w, 1, 5), QStringLiteral("01.2025"));
        EXPECT_EQ(Va91Cell(*w, 1, 9), QStringLiteral("KOR-91/ST/2022/001/2024"));
    }
    auto w = Window();
    // Two due rows of -2 760 zł give -5 520 zł; the two future rows count among the 4 but not in
    // the sum.
    EXPECT_EQ(w->SummaryText(), QString::fromUtf8("Korekt: 4, do ujęcia: 2 na -5 520,00 zł."));
    // A future row is refused with its period.
    EXPECT_FALSE(w->RecordAdjustment(2));
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Korektę ujmuje się w deklaracji za 01.2026 - okres jeszcze nie nastąpił."));
    // Index 9 is past the four rows and is answered like a missing selection instead of being
    // read.
    EXPECT_FALSE(w->RecordAdjustment(9));
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zaznacz korektę na liście."));

    const TPrintDocument doc = w->BuildDocument();
    ASSERT_EQ(doc.Sections.size(), 1);
    EXPECT_EQ(doc.Subtitle, QStringLiteral("%1 (NIP %2) - stan na %3").arg(Company().ShortName, Company().NipText(), PrintDate(EncodeDate(2025, 6, 15))));
    EXPECT_EQ(doc.Sections[0].Rows.size(), 4);
    EXPECT_TRUE(doc.Sections[0].Notes.startsWith(QString::fromUtf8("Do ujęcia w ewidencji VAT: -5 520,00 zł. Kwota dodatnia")));
}

TEST_F(VatAdjustments91FormTest, RecordingOneAndAllDueWithALockedMonth)
{
    StoredLathe();
    auto w = Window();
    // One at a time: the focus stays on the same list position.
    w->View()->FocusRecord(1);
    ASSERT_TRUE(w->RecordAdjustment(w->SelectedIndex())) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Ujęto w ewidencji VAT za 01.2025: KOR-91/ST/2022/001/2024, K_44 -2 760,00 zł."));
    EXPECT_EQ(w->SelectedIndex(), 1);
    EXPECT_EQ(w->Rows()[1].State, vasRecorded);
    TVatRegisterEntry entry;
    // The document number ties a correction to its register entry: prefix, inventory number, then
    // the corrected year, not the year of recording.
    ASSERT_TRUE(Vat.FindPurchaseByNumber(CompanyId, QStringLiteral("KOR-91/ST/2022/001/2024"), entry));
    EXPECT_EQ(entry.Amounts.GetValue(TJpkField::jf44), Currency::FromInt(-2760));
    EXPECT_EQ(Va91Cell(*w, 1, 8), QStringLiteral("W ewidencji (") + entry.PeriodText() + u')');
    EXPECT_FALSE(w->RecordAdjustment(1));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Korekta KOR-91/ST/2022/001/2024 jest już w ewidencji VAT (%1).").arg(entry.PeriodText()));

    // All due ones: January 2024 is closed, the rest goes on.
    Vat.Delete(entry.Id);
    AcceptedJpk(2024, 1);
    w->LoadRows();
    EXPECT_EQ(w->Rows()[1].State, vasDue);
    // The result counts what was recorded: the 2023 correction belongs to the closed January 2024
    // and is skipped, the 2024 one goes through. A partial result still sets the error status.
    EXPECT_EQ(w->RecordAllConfirmed(), 1);
    EXPECT_EQ(w->StatusText(),
              QString::fromUtf8("Ujęto 1 korekt. Nie ujęto: ") + TVatRegisterRepository::LockedMessage(TVatPeriodLock::vplAccepted, 2024, 1));
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_EQ(w->Rows()[0].State, vasDue);
    EXPECT_EQ(w->Rows()[1].State, vasRecorded);

    // Saying No records nothing.
    w->ConfirmFunc() = [](const QString&) { return false; };
    EXPECT_EQ(w->RecordAllConfirmed(), 0);
}

TEST_F(VatAdjustments91FormTest, ADueCorrectionIsRecordedByKeys)
{
    StoredLathe();
    auto w = Window();
    w->show();
    QApplication::setActiveWindow(w.get());
    // Key presses are sent to the focused widget, which exists only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->FocusControl(w->View()->Table());
    w->View()->FocusRecord(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(w->SelectedIndex(), 1);
    // Steps back through the focus order instead of assuming the button's place in it. The limit
    // of 20 ends the loop if the button can't be reached, and the assertion below then fails.
    for (int i = 0; i < 20 && QApplication::focusWidget() != w->RecordButton(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), w->RecordButton());
    QTest::keyClick(w->RecordButton(), Qt::Key_Space);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Ujęto w ewidencji VAT za 01.2025: KOR-91/ST/2022/001/2024, K_44 -2 760,00 zł."));
    TVatRegisterEntry entry;
    EXPECT_TRUE(Vat.FindPurchaseByNumber(CompanyId, QStringLiteral("KOR-91/ST/2022/001/2024"), entry));
}
