// The write-offs window on a temporary database with the real register.

#include "assets/windows/tests/AssetWindowsTestSupport.h"
#include "assets/windows/uDepreciationForm.h"

#include "assets/register/uBusinessSuspensionRepository.h"
#include "db/testing/FixedSessionUser.h"
#include "db/testing/StoredCompany.h"
#include "db/testing/TestDatabase.h"
#include "db/uCompanyRepository.h"
#include "platform/testing/MessageOf.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "purchases/model/tests/PurchaseBooksFake.h"
#include "refdata/rates/uExchangeRateRepository.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/uAppMnemonics.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The day the program took over the register, and the owners' shares when a test gives them.
class TWriteOffsCompanyData : public IFixedAssetCompanyData {
public:
    // Write-offs before this day count as made by the previous program. With 1 April 2025, a March
    // write-off can be stored as a previous one, and April and May are left for the window to
    // generate.
    TDateTime Transition = EncodeDate(2025, 4, 1);
    QString Owners;
    void CreateSchema() override {}
    TDateTime TransitionDate(qint32) override { return Transition; }
    // The text carries the number of entries it was asked about, so a test can tell from it which
    // write-offs the caller passed. With no owners set it is empty.
    QString OwnersText(qint32, const TDepreciationEntries& AEntries) override
    {
        return Owners.isEmpty() ? QString() : Owners + QStringLiteral(" (%1 odpisów)").arg(AEntries.size());
    }
};

// Registers the tables' migrations on construction, and so has to be a member declared before the
// database.
struct TWriteOffsSteps {
    TWriteOffsSteps()
    {
        RegisterBusinessSuspensionMigrations();
        RegisterFixedAssetMigrations();
        RegisterExchangeRateMigrations();
    }
};

struct TWriteOffsBase {
    std::shared_ptr<TFixedSessionUser> Session = std::make_shared<TFixedSessionUser>(QStringLiteral("jan"), true);
    TWriteOffsSteps Steps;
    TTestDatabase Db;
    int CompanyId = Db.AddCompany();
    // Held by shared_ptr and given to the register below as well, so a test can change the owners
    // or the transition day later and the register sees it.
    std::shared_ptr<TWriteOffsCompanyData> CompanyData = std::make_shared<TWriteOffsCompanyData>();
    TFixedAssetRepository Repo{&Db.Connection(), CompanyData};

    TWriteOffsBase() { SetSessionUser(Session); }
    // Takes the user out of the session again, also when a test has put another one in, so that
    // the next test does not inherit it.
    ~TWriteOffsBase() { SetSessionUser(nullptr); }

    TCompany Company() { return StoredCompany(Db, CompanyId); }

    // This is the user the window is given, and it decides which controls show. The session user
    // is set apart from it, and the register asks that one.
    static TUser User(bool AIsAdmin)
    {
        TUser u;
        u.Login = QStringLiteral("jan");
        u.IsAdmin = AIsAdmin;
        return u;
    }

    // 12 000 zł at 20 %: 200 zł a month from the month after entry.
    TFixedAsset Stored(const char* ANumber, const char* AName, TDateTime AEntry)
    {
        TFixedAsset a = NewFixedAsset(CompanyId, fakTangible, AEntry);
        a.InventoryNumber = QString::fromUtf8(ANumber);
        a.Name = QString::fromUtf8(AName);
        a.KstSymbol = QStringLiteral("580");
        a.InitialValue = Currency::FromInt(12000);
        a.Rate = Currency::FromInt(20);
        Repo.Save(a);
        return a;
    }

    // The amounts are fixed and fit an asset entered in May 2024 with its last earlier write-off
    // in March 2025: June to March is ten months, 10 x 200 = 2000 written off, and 12000 - 2000 =
    // 10000 left. Another month stores the same sums.
    void PreviousWriteOff(const TFixedAsset& AAsset, int AMonth)
    {
        TDepreciationRecord r;
        r.Year = 2025;
        r.Month = AMonth;
        r.Amount = Currency::FromInt(200);
        r.Accumulated = Currency::FromInt(2000);
        r.NetValue = Currency::FromInt(10000);
        Repo.SavePreviousDepreciation(AAsset.Id, {r}, QStringLiteral("stary program"));
    }

    // The working day is fixed at 20 May 2025, so the window opens on 05.2025 whatever the real
    // date. The printer is replaced by one that does nothing; a test that looks at the printout
    // puts in its own.
    std::unique_ptr<TfrmDepreciation> Window(bool AIsAdmin = true, bool ACanEdit = true)
    {
        auto w = std::make_unique<TfrmDepreciation>(nullptr, &Repo, Company(), User(AIsAdmin), ACanEdit, EncodeDate(2025, 5, 20));
        w->Printer() = [](const TPrintDocument&) {};
        return w;
    }
};

class DepreciationFormTest : public ::testing::Test, protected TWriteOffsBase {};

} // namespace

// The write-offs are generated beforehand so that the sample has rows to show.
ARDENO_APP_WINDOW(DepreciationForm, [] {
    auto base = std::make_shared<TWriteOffsBase>();
    base->Stored("ST/2024/001", "Serwer", EncodeDate(2024, 5, 10));
    auto w = base->Window();
    w->Generate();
    return AppWindowSample(std::unique_ptr<QWidget>(w.release()), base);
});

TEST_F(DepreciationFormTest, TheWindowNeedsTheRegisterAndOpensOnTheWorkingMonth)
{
    EXPECT_EQ(MessageOf([&] { TfrmDepreciation w(nullptr, nullptr, Company(), User(true), true, 0); }),
              QString::fromUtf8("Okno odpisów wymaga ewidencji środków trwałych."));
    auto w = Window();
    EXPECT_EQ(w->TitleText(), QStringLiteral("Odpisy amortyzacyjne"));
    // The years run from six before the working year to one after it: 2019 to 2026 for 2025, eight
    // in all.
    ASSERT_EQ(w->YearCombo()->count(), 8);
    EXPECT_EQ(w->YearCombo()->itemText(0), QStringLiteral("2019"));
    EXPECT_EQ(w->YearCombo()->itemText(7), QStringLiteral("2026"));
    // The months are indexed from 0, so index 9 is October.
    EXPECT_EQ(w->MonthCombo()->itemText(9), QString::fromUtf8("10 - październik"));
    EXPECT_EQ(w->Year(), 2025);
    EXPECT_EQ(w->Month(), 5);
    EXPECT_FALSE(w->WholeYearCheck()->isChecked());
    EXPECT_EQ(w->SummaryText(), QString::fromUtf8("Brak odpisów za 05.2025 - wygeneruj odpisy (do końca wybranego miesiąca)."));
    EXPECT_FALSE(w->PrintButton()->isEnabled());
    EXPECT_FALSE(w->Print());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Brak odpisów za 05.2025 - nie ma czego drukować."));
    // The button appears only once an entry editor is set. isHidden is asked because the window is
    // never shown here, and isVisible would be false for its controls in either case.
    EXPECT_TRUE(w->EntryButton()->isHidden());
    w->SetEntryEditor([] {});
    EXPECT_FALSE(w->EntryButton()->isHidden());

    // A non-administrator sees no undo controls; without the right the changing buttons are off.
    auto clerk = Window(false, false);
    EXPECT_TRUE(clerk->UnlockReasonEdit()->isHidden());
    EXPECT_TRUE(clerk->UnpostButton()->isHidden());
    EXPECT_FALSE(clerk->GenerateButton()->isEnabled());
    EXPECT_FALSE(clerk->PostButton()->isEnabled());
    // Called past the disabled buttons: the methods refuse by themselves when the user may not
    // edit.
    EXPECT_FALSE(clerk->Generate());
    EXPECT_FALSE(clerk->MarkPosted());
    EXPECT_FALSE(w->UnlockReasonEdit()->isHidden());
}

// The entry button and the print tip name the books in a period the company keeps books for, KPiR before it.
TEST_F(DepreciationFormTest, TheEntryButtonAndThePrintTipNameTheBooksOfThePeriod)
{
    // The fake says that books are kept from 1 January 2026, so the year chosen in the window
    // decides between the two names.
    SetPurchaseAccountsFactory([](TDbConnection*) { return std::make_shared<TPurchaseBooksFake>([](int, TDateTime ADay) { return ADay >= EncodeDate(2026, 1, 1); }); });
    auto w = Window();
    w->SetEntryEditor([] {});
    struct TCase {
        int Year;
        bool WholeYear;
        bool Books;
    };
    // The last case goes back from 2026 to 2025, which shows that the texts are set anew with each
    // period and not only switched once.
    for (const TCase& c : {TCase{2025, false, false}, TCase{2026, false, true}, TCase{2026, true, true}, TCase{2025, true, false}}) {
        w->SetPeriod(c.Year, 5, c.WholeYear);
        const QStringList texts{PlainCaption(w->EntryButton()->text()), w->EntryButton()->toolTip(), w->PrintButton()->toolTip()};
        EXPECT_EQ(w->KeepsBooks(), c.Books) << c.Year;
        EXPECT_EQ(texts[0], c.Books ? QString::fromUtf8("Zapis w księgach...") : QStringLiteral("Zapis w KPiR...")) << c.Year;
        for (const QString& text : texts)
            EXPECT_EQ(text.contains(QStringLiteral("KPiR")), !c.Books) << c.Year << " " << text.toStdString();
    }
    // The factory is set outside the window and would outlast it, so it is cleared for the tests
    // that follow.
    ClearPurchaseAccountsFactory();
}

TEST_F(DepreciationFormTest, GeneratingPostingAndUndoingAMonth)
{
    // Letters compare without case: "st/1" comes before "ST/2", whose code is lower.
    const TFixedAsset server = Stored("st/1", "Serwer", EncodeDate(2024, 5, 10));
    PreviousWriteOff(server, 3);
    // Entered in March, the printer is written off from April. By May both assets have their 200
    // zł, hence the two records and the 400,00 zł in the summary.
    Stored("ST/2", "Drukarka", EncodeDate(2025, 3, 15));
    auto w = Window();
    ASSERT_TRUE(w->Generate()) << w->StatusText().toStdString();
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Odpisy do 05.2025. Odpisy: nowe "))) << w->StatusText().toStdString();
    EXPECT_FALSE(w->StatusIsError());
    ASSERT_EQ(w->Records().size(), 2);
    EXPECT_EQ(w->Records()[0].AssetId, server.Id);
    EXPECT_EQ(w->SummaryText(), QString::fromUtf8("Odpisy za 05.2025: 400,00 zł, w tym niekosztowe 0,00 zł; do zaksięgowania: 2 z 2."));

    EXPECT_TRUE(w->MarkPosted());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Oznaczono jako zaksięgowane odpisy za 05.2025: 2."));
    EXPECT_EQ(w->View()->DisplayText(0, w->View()->Column(8)), QStringLiteral("Zaksięgowany"));
    // Nothing is left to post, so the call gives false, but the status still reports the count of
    // 0.
    EXPECT_FALSE(w->MarkPosted());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Oznaczono jako zaksięgowane odpisy za 05.2025: 0."));

    // A posted write-off that no longer matches the plan is named in the error colour.
    TBusinessSuspensionRepository suspensions(&Db.Connection());
    suspensions.CreateSchema();
    TBusinessSuspension pause;
    pause.CompanyId = CompanyId;
    // Suspended from 10 April with no end, the company keeps its April write-offs and has none
    // from May on. The two posted for May therefore no longer match the plan. Generate still
    // succeeds and reports them through the status.
    pause.SuspendedFrom = EncodeDate(2025, 4, 10);
    suspensions.Save(pause, QStringLiteral("jan"));
    ASSERT_TRUE(w->Generate());
    EXPECT_TRUE(w->StatusIsError());
    EXPECT_TRUE(w->StatusText().contains(QStringLiteral("st/1 05.2025"))) << w->StatusText().toStdString();

    // Undoing needs a reason; the reason stays after a refusal and is cleared after the undo.
    EXPECT_FALSE(w->UnmarkPosted());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Podaj powód cofnięcia zaksięgowania odpisów."));
    w->UnlockReasonEdit()->setText(QString::fromUtf8("zmiana stawki"));
    ASSERT_TRUE(w->UnmarkPosted()) << w->StatusText().toStdString();
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Cofnięto zaksięgowanie odpisów za 05.2025: 2."));
    EXPECT_TRUE(w->UnlockReasonEdit()->text().isEmpty());

    // A signed-in user who is no administrator is refused by the register even with the controls shown.
    SetSessionUser(std::make_shared<TFixedSessionUser>(QStringLiteral("ola"), QStringList{QStringLiteral("FIXED_ASSETS:edycja")}));
    // The session now belongs to a user with the right to edit, while the window still has its
    // administrator and shows the undo controls. Posting comes first, so that the undo is tried on
    // a month that was just marked.
    w->MarkPosted();
    w->UnlockReasonEdit()->setText(QStringLiteral("proba"));
    EXPECT_FALSE(w->UnmarkPosted());
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Zaksięgowanie odpisów może cofnąć tylko administrator, podając powód."));
    EXPECT_EQ(w->UnlockReasonEdit()->text(), QStringLiteral("proba"));
}

TEST_F(DepreciationFormTest, TheWholeYearListsAndPrintsThePreProgramWriteOffs)
{
    const TFixedAsset server = Stored("ST/2024/001", "Serwer", EncodeDate(2024, 5, 10));
    PreviousWriteOff(server, 3);
    CompanyData->Owners = QStringLiteral("Jan 50 %, Ola 50 %");
    auto w = Window();
    w->Generate();
    // For the whole year the chosen month is kept, though it no longer limits the list.
    w->SetPeriod(2025, 5, true);
    EXPECT_EQ(w->Month(), 5);
    // At least the March write-off from the previous program and the generated ones for April and
    // May.
    ASSERT_GE(w->Records().size(), 3);
    int previous = 0, pending = 0;
    // Earlier write-offs are counted apart and never as pending, since they were posted elsewhere.
    // Year * 12 + month puts the months on one scale, 2025 and 3 giving 24303, so neighbours can
    // be compared and several assets may share a month.
    for (int i = 0; i < w->Records().size(); ++i) {
        const TDepreciationRecord& r = w->Records()[i];
        previous += r.PreviousProgram;
        pending += !r.PreviousProgram && r.State == dsPending;
        if (i > 0) {
            EXPECT_LE(w->Records()[i - 1].Year * 12 + w->Records()[i - 1].Month, r.Year * 12 + r.Month);
        }
    }
    ASSERT_EQ(previous, 1);
    // Each arg call fills the lowest number left, at every place it occurs, so the last one sets
    // %3 both as the total and inside the owners' text. That ties the count passed to OwnersText
    // to all listed records.
    EXPECT_EQ(w->SummaryText(),
              QString::fromUtf8("Odpisy za 2025 r.: %1, w tym niekosztowe 0,00 zł; do zaksięgowania: %2 z %3. "
                                "Z poprzedniego programu (przed dniem przejścia): 1. Podział na wspólników: Jan 50 %, Ola 50 % (%3 odpisów).")
                  .arg(MoneyText(DepreciationTotal(w->Records())))
                  .arg(pending)
                  .arg(w->Records().size()));
    EXPECT_EQ(w->View()->DisplayText(0, w->View()->Column(8)), QStringLiteral("z poprzedniego programu"));

    TPrintDocument printed;
    // The document is caught instead of printed, and each later Print overwrites it.
    w->Printer() = [&](const TPrintDocument& ADocument) { printed = ADocument; };
    ASSERT_TRUE(w->Print());
    EXPECT_EQ(printed.Footer, QStringLiteral("Solvik - QEV Software"));
    EXPECT_TRUE(printed.Landscape);
    ASSERT_EQ(printed.Sections.size(), 1);
    const TPrintSection& s = printed.Sections[0];
    EXPECT_EQ(s.Title, QString::fromUtf8("Zestawienie odpisów amortyzacyjnych - rok 2025"));
    ASSERT_EQ(s.Columns.size(), 8);
    EXPECT_EQ(s.Columns[0].Caption, QString::fromUtf8("Miesiąc"));
    EXPECT_EQ(s.Rows.size(), w->Records().size());
    EXPECT_EQ(s.Notes, QString::fromUtf8("Podział odpisów na wspólników: Jan 50 %, Ola 50 % (%1 odpisów). Odpisy sprzed dnia przejścia - "
                                         "z poprzedniego programu (import), zaksięgowane w tamtym programie.")
                           .arg(w->Records().size()));

    // One month: no month column, the month's name in the period.
    w->SetPeriod(2025, 3, false);
    // March 2025 holds only the write-off of the previous program, and that is enough to print.
    // Without the month column seven of the eight columns remain.
    ASSERT_TRUE(w->Print());
    EXPECT_EQ(printed.Subtitle, Company().ShortName + QStringLiteral(" - marzec 2025"));
    EXPECT_EQ(printed.Sections[0].Columns.size(), 7);
}

TEST_F(DepreciationFormTest, AMonthIsGeneratedAndPostedByKeys)
{
    Stored("ST/2024/001", "Serwer", EncodeDate(2024, 5, 10));
    auto w = Window();
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->FocusControl(w->YearCombo());
    // One step down from 2025 reaches 2026, the last year offered, and one up returns to the year
    // the test needs.
    QTest::keyClick(w->YearCombo(), Qt::Key_Down);
    EXPECT_EQ(w->Year(), 2026);
    QTest::keyClick(w->YearCombo(), Qt::Key_Up);
    EXPECT_EQ(w->Year(), 2025);
    TabTo(w->MonthCombo());
    // Three steps down from May lead to August.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w->MonthCombo(), Qt::Key_Down);
    EXPECT_EQ(w->Month(), 8);
    TabTo(w->GenerateButton());
    QTest::keyClick(w->GenerateButton(), Qt::Key_Space);
    EXPECT_TRUE(w->StatusText().startsWith(QStringLiteral("Odpisy do 08.2025."))) << w->StatusText().toStdString();
    // Generating runs up to August, but the list shows the chosen month alone, one record for the
    // one asset.
    ASSERT_EQ(w->Records().size(), 1);
    TabTo(w->PostButton());
    QTest::keyClick(w->PostButton(), Qt::Key_Space);
    EXPECT_EQ(w->StatusText(), QString::fromUtf8("Oznaczono jako zaksięgowane odpisy za 08.2025: 1."));
    EXPECT_EQ(w->Records()[0].State, dsPosted);
}
