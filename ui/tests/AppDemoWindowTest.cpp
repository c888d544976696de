// A demonstration window that uses every building operation of the frame; its screenshots (light and
// dark) land in the test artefacts so anyone can look at the frame.

#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowState.h"
#include "ui/uAppFormState.h"

#include <QApplication>
#include <QCheckBox>
#include "platform/widgets/DateEdit.h"
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include "ui/testing/uAppWindowCatalog.h"

#include <gtest/gtest.h>

namespace {

// Builds a contractor window with a data page and a settlements page, then drives it with
// simulated input and photographs it in the light and dark themes. The window's constructor
// creates the fields, grid and buttons, and Save either refuses an empty name or counts a save,
// reporting both on the status line. The fixture points process-wide settings (registry file,
// theme, header company) at known values before each test and puts the registry path, theme and
// header back afterwards. A second test closes a small list window and opens another to check that
// size and splitter position were stored.
class TfrmDemoContractor : public TAppCodeForm {
public:
    QLineEdit* Name;
    QLineEdit* Nip;
    TFilterComboBox* Country;
    TFilterComboBox* Vat;
    TDateEdit* Since;
    TNumberEdit* Limit;
    TNumberEdit* Days;
    QCheckBox* Active;
    QPlainTextEdit* Notes;
    TGridTableView* Documents;
    QLabel* Summary;
    int Saved = 0;

    // The subtitle deliberately carries the company text that SetUp registers for the header; the
    // test expects only "Dane i rozrachunki" to be left of it.
    TfrmDemoContractor() : TAppCodeForm(nullptr, QStringLiteral("Kontrahent"), QStringLiteral("Firma: Alfa (NIP 123-456-78-90) – dane i rozrachunki"))
    {
        // Groups added to a tabbed group become its pages in order of creation: "Dane" is index 0
        // and "Rozrachunki" index 1, the numbers the test passes to setCurrentIndex.
        TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
        TLayoutGroup* data = AddGroup(tabs, QStringLiteral("Dane"));
        Name = AddText(data, QStringLiteral("Nazwa:"), 250);
        Nip = AddText(data, QStringLiteral("NIP:"), 13, 160);
        Country = AddSearchCombo(data, QStringLiteral("Kraj:"), {QStringLiteral("Polska"), QStringLiteral("Niemcy"), QStringLiteral("Czechy")}, 200);
        Vat = AddCombo(data, QStringLiteral("Status VAT:"), {QStringLiteral("Czynny"), QStringLiteral("Zwolniony"), QStringLiteral("Niezarejestrowany")}, 200);
        Since = AddDate(data, QStringLiteral("Od dnia:"));
        Limit = AddNumber(data, QStringLiteral("Limit kredytu:"), 2, 140);
        Days = AddNumber(data, QStringLiteral("Termin płatności (dni):"), 0, 80);
        Active = AddCheck(data, QStringLiteral("Aktywny (można wystawiać dokumenty)"));
        Notes = AddMemo(data, QStringLiteral("Uwagi:"), 60);
        AddLabel(data, QStringLiteral("Zażółć gęślą jaźń – pola oznaczone gwiazdką są wymagane."), true);
        TLayoutGroup* list = AddGroup(tabs, QStringLiteral("Rozrachunki"));
        TLayoutGroup* tools = AddPanel(list, TLayoutDirection::Horizontal);
        Documents = AddGrid(list, 160);
        // Documents must already be assigned here, because the list takes the pointer's value at
        // this moment.
        new TAppGridSearch(this, tools, {Documents}, 200);
        AddButton(tools, QStringLiteral("&Odśwież"), TAppIcon::aiRefresh, [this] { SetStatus(QStringLiteral("Odświeżono listę.")); });
        AddItem(tools, new QLabel(QStringLiteral("Stan na dziś"), this), QString(), TLayoutAlign::Right);
        Summary = AddSummaryLabel(list);
        // The order of these calls fixes the column numbers, Id 0 to Zapłacono 4, which the
        // filling loop and the footer check rely on. Insert a column and both must change.
        AddGridColumn(Documents, QStringLiteral("Id"), TGridValueType::Integer, 40, true);
        AddGridColumn(Documents, QStringLiteral("Numer"), TGridValueType::String, 140);
        AddGridDateColumn(Documents, QStringLiteral("Data"), 90);
        AddGridColumn(Documents, QStringLiteral("Wartość brutto"), TGridValueType::Currency, 110);
        AddGridColumn(Documents, QStringLiteral("Zapłacono"), TGridValueType::Boolean, 80);
        const char* numbers[] = {"FV/1/2025", "FV/2/2025", "KOR/1/2025", "FV/3/2025"};
        // The amounts include a negative correction, and their sum 1230.00 + 15999.99 - 230.00 +
        // 87.45 = 17087.44 is the footer total the test expects.
        const char* amounts[] = {"1230.00", "15999.99", "-230.00", "87.45"};
        SetGridRowCount(Documents, 4);
        // Rows get ids 100 to 103, the dates 1, 8, 15 and 22 March 2025, and "paid" set for rows 0
        // and 2.
        for (int r = 0; r < 4; ++r) {
            SetGridValue(Documents, r, 0, 100 + r);
            SetGridValue(Documents, r, 1, QString::fromLatin1(numbers[r]));
            SetGridDate(Documents, r, 2, EncodeDate(2025, 3, 1 + 7 * r));
            // Parsing text straight to Currency avoids a double literal, which could not hold
            // 15999.99 exactly.
            SetGridValue(Documents, r, 3, QVariant::fromValue(Currency::FromString(QString::fromLatin1(amounts[r]))));
            SetGridValue(Documents, r, 4, r % 2 == 0);
        }
        Summary->setText(QStringLiteral("4 dokumenty"));
        AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Save(); });
        // No handler is given; the button carries only the result mrCancel.
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiCancel, nullptr, mrCancel);
    }

    QWidget* InitialFocus() override { return Name; }

    void Save()
    {
        // A name of blanks alone is refused as well. The early return keeps Saved unchanged, so it
        // counts accepted saves only.
        if (Name->text().trimmed().isEmpty()) {
            SetStatus(QStringLiteral("Podaj nazwę kontrahenta."), true);
            return;
        }
        ++Saved;
        SetStatus(QStringLiteral("Zapisano kontrahenta „%1”.").arg(Name->text()));
    }
};

// What is registered is a factory, so each call of the lambda builds a fresh window owned by the
// returned sample.
ARDENO_APP_WINDOW(DemoContractor, [] { return AppWindowSample(std::make_unique<TfrmDemoContractor>()); });

class AppDemoWindowTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        // Window sizes are written through the user registry, so a file in the temporary folder
        // keeps the tests from reading or changing other stored values.
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        // A fixed answer keeps the theme from following the appearance set on the machine that
        // runs the tests.
        SetSystemDarkProvider([] { return false; });
        QApplication::setApplicationDisplayName(QStringLiteral("Ardeno"));
        EnsureAppTheme();
        SetThemeMode(TAppThemeMode::tmLight, false);
        SetHeaderCompanyText(QStringLiteral("Alfa (NIP 123-456-78-90)"));
    }
    // These settings belong to the whole process, so they are put back for whichever test runs
    // next; the registry path must not go on pointing into this test's temporary folder.
    void TearDown() override
    {
        SetHeaderCompanyText(QString());
        SetThemeMode(TAppThemeMode::tmLight, false);
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
};

} // namespace

TEST_F(AppDemoWindowTest, DemonstrationWindowIsDrivenAndPhotographedInBothAppearances)
{
    TfrmDemoContractor form;
    form.show();
    QApplication::setActiveWindow(&form);
    // Qt reports hasFocus only in the active window, so the focus check below depends on this
    // wait.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    // The header is one line: no logo, the subtitle cleaned of the company.
    EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("imgLogo"))->isHidden());
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Dane i rozrachunki"));
    EXPECT_TRUE(form.Name->hasFocus());

    // findChild returns whichever button comes first. Either will do: the name is still empty, so
    // even "Zapisz" is refused and the later count of exactly one save holds.
    QTest::mouseClick(form.findChild<QPushButton*>(), Qt::LeftButton); // "&Odśwież" or "Zapisz"
    form.Name->clear();
    form.Save();
    EXPECT_TRUE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Podaj nazwę kontrahenta."));
    // Each character travels as the text of a key event, because letters such as Ł and Ż have no
    // Latin-1 code that keyClicks could send.
    for (QChar ch : QStringLiteral("Łódzka Spółdzielnia „Żuraw”"))
        QTest::sendKeyEvent(QTest::Click, form.Name, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    form.Limit->setFocus();
    QTest::keyClicks(form.Limit, QStringLiteral("12345,5"));
    form.Days->setFocus();
    QTest::keyClicks(form.Days, QStringLiteral("30"));
    form.Active->setChecked(true);
    form.Notes->setPlainText(QStringLiteral("Płatność przelewem; kontakt: księgowość."));
    form.Name->setFocus();
    // The focus has moved on from Limit by now, and the typed "12345,5" is shown grouped and
    // padded to its two decimals while the value stays 12345.5.
    EXPECT_EQ(form.Limit->text(), QStringLiteral("12 345,50"));
    EXPECT_EQ(form.Limit->AsCurrency(), Currency::FromString(QStringLiteral("12345.5")));
    form.Save();
    EXPECT_EQ(form.Saved, 1);
    EXPECT_FALSE(form.StatusIsError());
    EXPECT_EQ(form.StatusText(), QStringLiteral("Zapisano kontrahenta „Łódzka Spółdzielnia „Żuraw””."));
    // The earlier refusal coloured the line, so this shows that a successful save also takes the
    // error colour away.
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), NormalTextColor());
    form.grab().save(TestArtifactsDir() + QStringLiteral("/demo-window-light.png"));

    auto* tabs = form.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    // Column 3 in creation order is "Wartość brutto"; the lookup turns that number into the column
    // FooterText expects.
    EXPECT_EQ(form.Documents->FooterText(ColumnByCreationOrder(form.Documents, 3)), QStringLiteral("17 087,44"));
    SetThemeMode(TAppThemeMode::tmDark, false);
    // The error is set after the switch to dark, so the colour checked next is the red used on a
    // dark background.
    form.SetStatus(QStringLiteral("Nie udało się pobrać danych z rejestru."), true);
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), QColor(QStringLiteral("#FF6B6B")));
    // Pending layout and paint events from the theme switch are handled before the picture is
    // taken.
    QApplication::processEvents();
    form.grab().save(TestArtifactsDir() + QStringLiteral("/demo-window-dark.png"));
    tabs->setCurrentIndex(0);
    form.grab().save(TestArtifactsDir() + QStringLiteral("/demo-window-dark-data.png"));
}

TEST_F(AppDemoWindowTest, ListWindowReopensWithItsStoredSizeAndSplitter)
{
    // The struct's name is part of the stored data: it is the last section of the registry path
    // read below, so renaming it means changing that path.
    struct TfrmDemoList : TAppCodeForm {
        QSplitter* Split;
        TfrmDemoList() : TAppCodeForm(nullptr, QStringLiteral("Lista"))
        {
            Split = new QSplitter(this);
            Split->addWidget(new QPlainTextEdit(Split));
            Split->addWidget(new QPlainTextEdit(Split));
            Split->widget(1)->setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
            AddItem(Body(), Split, QString());
        }
    };
    {
        TfrmDemoList form;
        form.show();
        // Stops the test early, since a window that does not take part would have nothing stored
        // to compare.
        ASSERT_TRUE(TAppWindowState::TakesPart(&form));
        form.setGeometry(60, 80, 700, 500);
        form.Split->setSizes({150, 530});
    }
    // The inner block has destroyed the first window by now. The default 0 differs from 700, so a
    // value that was never written fails the check.
    EXPECT_EQ(TUserRegistry::ReadInteger(QStringLiteral("Okna\\") + AppProgramName() + QStringLiteral("\\TfrmDemoList"), QStringLiteral("Szerokosc"), 0), 700);
    TfrmDemoList again;
    again.show();
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_NEAR(again.Split->sizes().value(0), 150, 2); // the splitter shares out rounding when laid out
}
