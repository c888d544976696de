// Keys every window answers alike: Enter on the focused button, Alt letters also in tabs and never typed,
// Insert adds, a list window's Tab order starts at its filter, Enter confirms a dialog.

#include "platform/widgets/FilterComboBox.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppKeyboard.h"
#include "ui/uAppMdi.h"
#include "ui/uAppMnemonics.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A list: tool buttons first, then a filter and the grid, as list windows are built.
class TKeyListForm : public TAppCodeForm {
public:
    explicit TKeyListForm(bool ABindRows = true) : TAppCodeForm(nullptr, QStringLiteral("Lista"))
    {
        TLayoutGroup* tools = AddPanel(Body(), TLayoutDirection::Flow);
        Add = AddButton(tools, QStringLiteral("Nowa pozycja"), TAppIcon::aiAdd, [this] { Log << QStringLiteral("dodaj"); });
        Copy = AddButton(tools, QStringLiteral("Kopiuj"), TAppIcon::aiAdd, [this] { Log << QStringLiteral("kopiuj"); });
        Edit = AddButton(tools, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { Log << QStringLiteral("edytuj"); });
        TLayoutGroup* filters = AddPanel(Body(), TLayoutDirection::Flow);
        Filter = AddCombo(filters, QStringLiteral("Stan:"), {QStringLiteral("Wszystkie"), QStringLiteral("Wystawione")}, 140);
        Search = AddText(filters, QStringLiteral("Szukaj:"), 50, 160);
        View = AddGrid(Body(), 160);
        AddGridColumn(View, QStringLiteral("Numer"), TGridValueType::String, 120);
        SetGridRowCount(View, 1);
        SetGridValue(View, 0, 0, QStringLiteral("FV 1"));
        if (ABindRows)
            BindGridActions(View, {[this] { Log << QStringLiteral("edytuj"); }, nullptr, nullptr});
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }
    QPushButton* Add;
    QPushButton* Copy;
    QPushButton* Edit;
    TFilterComboBox* Filter;
    QLineEdit* Search;
    TGridTableView* View;
    QStringList Log;
};

// A card dialog: fields, a confirming footer button and a cancel one.
class TKeyCardForm : public TAppCodeForm {
public:
    explicit TKeyCardForm(bool AOwnDefault) : TAppCodeForm(nullptr, QStringLiteral("Pozycja"))
    {
        Name = AddText(Body(), QStringLiteral("Nazwa:"), 50);
        Note = AddText(Body(), QStringLiteral("Uwagi:"), 50);
        Grant = AddButton(Body(), QStringLiteral("Wszystkie"), TAppIcon::aiAdd, [this] { Log << QStringLiteral("wszystkie"); });
        Other = AddButton(Body(), QStringLiteral("Sprawdź"), TAppIcon::aiVerify, [this] { Log << QStringLiteral("sprawdź"); });
        Confirm = AddFooterButton(QStringLiteral("Zatwierdź"), TAppIcon::aiOk, [this] { Log << QStringLiteral("zatwierdź"); });
        if (AOwnDefault) {
            Own = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] { Log << QStringLiteral("zapisz"); });
            Own->setDefault(true);
        }
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    }
    QLineEdit* Name;
    QLineEdit* Note;
    QPushButton* Grant;
    QPushButton* Other;
    QPushButton* Confirm;
    QPushButton* Own = nullptr;
    QStringList Log;
};

void ShowActive(QWidget* AWindow)
{
    AWindow->show();
    QApplication::setActiveWindow(AWindow);
    ASSERT_TRUE(QTest::qWaitForWindowActive(AWindow));
}

// Keys go where the user's keyboard sends them: to the focused control.
void Press(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_TRUE(target);
    QTest::keyClick(target, static_cast<Qt::Key>(AKey), AModifiers);
}

// The control Tab reaches first when it comes into the window.
QWidget* FirstTabStop(QWidget* AForm)
{
    for (QWidget* w = AForm->nextInFocusChain(); w && w != AForm; w = w->nextInFocusChain())
        if (AForm->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isVisibleTo(AForm))
            return w;
    return nullptr;
}

// A main window whose windows open as tabs, freed with it.
struct TKeyMainWindow {
    QMainWindow Main;
    TKeyMainWindow()
    {
        Main.setCentralWidget(new QMdiArea);
        Main.statusBar();
        Main.resize(1000, 700);
        ShowActive(&Main);
        TAppMdi::Initialize(&Main);
    }
    ~TKeyMainWindow()
    {
        TAppMdi::FreeAll();
        TAppMdi::Finalize();
    }
};

class AppKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureAppTheme(); }
};

} // namespace

TEST_F(AppKeyboardTest, EnterPressesTheFocusedButtonAndOtherwiseConfirmsTheDialog)
{
    struct Case {
        const char* Name;
        bool OwnDefault;
        bool FocusOther; // the focus on "Sprawdź" instead of the field
        const char* Pressed;
    } cases[] = {
        {"a field, the confirming footer button", false, false, "zatwierdź"},
        {"a field, the default the window named", true, false, "zapisz"},
        {"a focused button", false, true, "sprawdź"},
        {"a focused button beside a default one", true, true, "sprawdź"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TKeyCardForm form(c.OwnDefault);
        ShowActive(&form);
        (c.FocusOther ? static_cast<QWidget*>(form.Other) : form.Name)->setFocus();
        Press(Qt::Key_Return);
        EXPECT_EQ(form.Log, QStringList{QString::fromUtf8(c.Pressed)});
        EXPECT_EQ(form.Confirm->isDefault(), !c.OwnDefault);
    }
}

TEST_F(AppKeyboardTest, AltWithALetterOfNoControlIsNeverTyped)
{
    TKeyCardForm form(false);
    ShowActive(&form);
    form.Name->setFocus();
    QTest::keyClicks(form.Name, QStringLiteral("ab"));
    Press(Qt::Key_Q, Qt::AltModifier);
    Press(Qt::Key_7, Qt::AltModifier);
    EXPECT_EQ(form.Name->text(), QStringLiteral("ab"));
    // A letter a control answers still works, and plain typing goes on.
    const QChar letter = form.Other->text().at(form.Other->text().indexOf(QLatin1Char('&')) + 1).toLower();
    Press(Qt::Key_A + (letter.unicode() - u'a'), Qt::AltModifier);
    // A mnemonic presses its button as a click does, drawn down for a moment first.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.Log.isEmpty(); }, 2000));
    EXPECT_EQ(form.Log, QStringList{QStringLiteral("sprawdź")});
    form.Name->setFocus();
    QTest::keyClicks(form.Name, QStringLiteral("c"));
    EXPECT_EQ(form.Name->text(), QStringLiteral("abc"));
}

TEST_F(AppKeyboardTest, WindowsShownAsTabsGetAltLettersThatAnswerInTheFocusedTabOnly)
{
    TKeyMainWindow tabs;
    auto* first = static_cast<TKeyListForm*>(TAppMdi::OpenWindow(QStringLiteral("A"), [] { return new TKeyListForm; }));
    auto* second = static_cast<TKeyListForm*>(TAppMdi::OpenWindow(QStringLiteral("B"), [] { return new TKeyListForm; }));
    ASSERT_TRUE(first && second);
    QTest::qWait(20);
    EXPECT_TRUE(first->Add->text().contains(QLatin1Char('&'))) << first->Add->text().toStdString();
    second->Search->setFocus();
    const int at = second->Edit->text().indexOf(QLatin1Char('&'));
    ASSERT_GE(at, 0);
    const QChar letter = second->Edit->text().at(at + 1).toLower();
    Press(Qt::Key_A + (letter.unicode() - u'a'), Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !second->Log.isEmpty(); }, 2000));
    EXPECT_EQ(second->Log, QStringList{QStringLiteral("edytuj")});
    EXPECT_TRUE(first->Log.isEmpty());
}

// Captions whose first free letters run out: a later one takes a letter an earlier one can do without; an
// example in a caption gives no letter; a tab renamed while open keeps its letter.
TEST_F(AppKeyboardTest, AltLettersReachEveryCaptionTheLettersAllowAndStayOnRenamedTabs)
{
    TAppCodeForm form(nullptr, QStringLiteral("Litery"));
    QPushButton* add = form.AddButton(form.Body(), QStringLiteral("Dodaj"), TAppIcon::aiAdd, [] {});
    QPushButton* refresh = form.AddButton(form.Body(), QStringLiteral("Odśwież"), TAppIcon::aiRefresh, [] {});
    QPushButton* short_ = form.AddButton(form.Body(), QStringLiteral("Do"), TAppIcon::aiEdit, [] {});
    form.AddText(form.Body(), QStringLiteral("Forma (np. 17 - sp. z o.o.):"), 3, 50);
    QLineEdit* code = form.AddText(form.Body(), QStringLiteral("17 (np. 12):"), 3, 50);
    TLayoutGroup* tabs = form.AddGroup(form.Body(), QString(), TLayoutDirection::Tabbed);
    form.AddGroup(tabs, QStringLiteral("Pozycje"));
    form.AddGroup(tabs, QStringLiteral("Uwagi"));
    ShowActive(&form);
    EXPECT_EQ(PlainCaption(short_->text()), QStringLiteral("Do"));
    EXPECT_FALSE(MnemonicLetter(short_->text()).isNull()) << short_->text().toStdString();
    EXPECT_FALSE(MnemonicLetter(add->text()).isNull()) << add->text().toStdString();
    EXPECT_FALSE(MnemonicLetter(refresh->text()).isNull()) << refresh->text().toStdString();
    EXPECT_TRUE(AcceleratorFaults(&form).isEmpty()) << AcceleratorFaults(&form).join(QLatin1Char('\n')).toStdString();
    auto* tabWidget = form.findChild<QTabWidget*>();
    ASSERT_TRUE(tabWidget);
    for (QLabel* label : form.findChildren<QLabel*>()) {
        if (!label->buddy())
            continue;
        const QString text = label->text();
        const qsizetype example = text.indexOf(QStringLiteral("np."));
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        EXPECT_TRUE(at < 0 || example < 0 || at < example) << "letter inside the example: " << text.toStdString();
        if (label->buddy() == code) {
            EXPECT_EQ(at, 0) << "a caption's own digit is still a letter: " << text.toStdString();
        }
    }
    const QChar notes = MnemonicLetter(tabWidget->tabText(1));
    ASSERT_FALSE(notes.isNull());
    SetTabCaption(tabWidget, 1, QStringLiteral("Uwagi (3)"));
    EXPECT_EQ(PlainCaption(tabWidget->tabText(1)), QStringLiteral("Uwagi (3)"));
    EXPECT_EQ(MnemonicLetter(tabWidget->tabText(1)), notes) << tabWidget->tabText(1).toStdString();
    tabWidget->setCurrentIndex(0);
    Press(Qt::Key_A + (notes.unicode() - u'a'), Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabWidget->currentIndex() == 1; }, 2000));
}

// More captions than letters: a button and a tab widget given letters first keep theirs over the fields made
// before them, which would otherwise take the only letters they have.
// A tab beginning with a Polish letter takes a plain one; a letter set by hand that needs AltGr is a fault.
TEST_F(AppKeyboardTest, NoLetterNeedsAltGr)
{
    TAppCodeForm form(nullptr, QStringLiteral("Fundusz"));
    TLayoutGroup* tabs = form.AddGroup(form.Body(), QString(), TLayoutDirection::Tabbed);
    form.AddGroup(tabs, QString::fromUtf8("Świadczenia"));
    form.AddGroup(tabs, QStringLiteral("Wpłaty"));
    QPushButton* hand = form.AddButton(form.Body(), QString::fromUtf8("&Żądanie"), TAppIcon::aiAdd, [] {});
    ShowActive(&form);
    auto* tabWidget = form.findChild<QTabWidget*>();
    ASSERT_TRUE(tabWidget);
    const QChar benefits = MnemonicLetter(tabWidget->tabText(0));
    EXPECT_TRUE(benefits >= u'a' && benefits <= u'z') << tabWidget->tabText(0).toStdString();
    const QStringList faults = AcceleratorFaults(&form);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults[0].contains(QStringLiteral("typed only with AltGr"))) << faults[0].toStdString();
    hand->setText(QStringLiteral("&Dodaj"));
    EXPECT_EQ(AcceleratorFaults(&form), QStringList());
}

TEST_F(AppKeyboardTest, ControlsGivenLettersFirstKeepThemOverEarlierCaptions)
{
    for (const bool first : {false, true}) {
        SCOPED_TRACE(first ? "given letters first" : "in the order made");
        TAppCodeForm form(nullptr, QStringLiteral("Litery"));
        form.AddText(form.Body(), QStringLiteral("Ab:"), 3, 50);
        form.AddText(form.Body(), QStringLiteral("Ba:"), 3, 50);
        QPushButton* button = form.AddButton(form.Body(), QStringLiteral("Ab"), TAppIcon::aiEdit, [] {});
        TLayoutGroup* tabs = form.AddGroup(form.Body(), QString(), TLayoutDirection::Tabbed);
        form.AddGroup(tabs, QStringLiteral("Ba"));
        auto* tabWidget = form.findChild<QTabWidget*>();
        ASSERT_TRUE(tabWidget);
        if (first) {
            GiveLettersFirst(button);
            GiveLettersFirst(tabWidget);
        }
        ShowActive(&form);
        EXPECT_EQ(MnemonicLetter(button->text()).isNull(), !first) << button->text().toStdString();
        EXPECT_EQ(MnemonicLetter(tabWidget->tabText(0)).isNull(), !first) << tabWidget->tabText(0).toStdString();
        EXPECT_TRUE(AcceleratorFaults(&form).isEmpty()) << AcceleratorFaults(&form).join(QLatin1Char('\n')).toStdString();
    }
}

// A field given its letters first keeps its word's letter: a later tab that could answer only to that letter
// is not handed it (which moved the field to a letter inside its word, "R&odzaj:", where Alt+R opened the tab).
TEST_F(AppKeyboardTest, AFieldGivenLettersFirstKeepsItsWordsLetter)
{
    for (const bool first : {false, true}) {
        SCOPED_TRACE(first ? "given letters first" : "in the order made");
        TAppCodeForm form(nullptr, QStringLiteral("Umowa"));
        QLineEdit* kind = form.AddText(form.Body(), QStringLiteral("Rodzaj:"), 3, 50);
        TLayoutGroup* tabs = form.AddGroup(form.Body(), QString(), TLayoutDirection::Tabbed);
        form.AddGroup(tabs, QStringLiteral("Rr"));
        auto* tabWidget = form.findChild<QTabWidget*>();
        ASSERT_TRUE(tabWidget);
        if (first)
            GiveLettersFirst(kind);
        ShowActive(&form);
        QLabel* label = nullptr;
        for (QLabel* l : form.findChildren<QLabel*>())
            if (l->buddy() == kind)
                label = l;
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), first ? QStringLiteral("&Rodzaj:") : QStringLiteral("R&odzaj:"));
        EXPECT_EQ(tabWidget->tabText(0), first ? QStringLiteral("Rr") : QStringLiteral("&Rr"));
        EXPECT_TRUE(LabelLetterFaults(&form).isEmpty()) << LabelLetterFaults(&form).join(QLatin1Char('\n')).toStdString();
    }
}

// Alt with a field's letter puts the keyboard in its editor; a label whose editor cannot take it is named.
TEST_F(AppKeyboardTest, AFieldsLetterReachesItsEditor)
{
    TAppCodeForm form(nullptr, QStringLiteral("Litery"));
    form.AddText(form.Body(), QStringLiteral("Numer:"), 3, 50);
    QLineEdit* position = form.AddText(form.Body(), QStringLiteral("Stanowisko:"), 3, 50);
    ShowActive(&form);
    EXPECT_TRUE(LabelLetterFaults(&form).isEmpty()) << LabelLetterFaults(&form).join(QLatin1Char('\n')).toStdString();
    position->setFocusPolicy(Qt::NoFocus);
    const QStringList faults = LabelLetterFaults(&form);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults[0].contains(QStringLiteral("Stanowisko"))) << faults[0].toStdString();
}

TEST_F(AppKeyboardTest, AfterAModalWindowClosesTheControlThatHadTheKeyboardHasItAgain)
{
    TKeyMainWindow tabs;
    QMainWindow& main = tabs.Main;
    auto* list = static_cast<TKeyListForm*>(TAppMdi::OpenWindow(QStringLiteral("A"), [] { return new TKeyListForm; }));
    ASSERT_TRUE(list);
    QTest::qWait(20);
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<QDialog>()> Make;
    } cases[] = {
        {"a card", [] { return std::unique_ptr<QDialog>(new TKeyCardForm(false)); }},
        {"a file dialog", [&main] {
             auto dialog = std::make_unique<QFileDialog>(&main);
             dialog->setOption(QFileDialog::DontUseNativeDialog);
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        list->Search->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), list->Search);
        std::unique_ptr<QDialog> dialog = c.Make();
        bool hadKeys = false;
        QTimer::singleShot(0, [&] {
            static_cast<void>(QTest::qWaitFor([&] { return dialog->isVisible(); }, 2000));
            // The modal window takes the keyboard as a window manager gives it.
            QApplication::setActiveWindow(dialog.get());
            hadKeys = QTest::qWaitFor([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }, 2000);
            dialog->reject();
        });
        dialog->exec();
        EXPECT_TRUE(hadKeys);
        // Nobody activates the main window or clicks in it: the keys go to the field again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list->Search; }, 2000))
            << (QApplication::focusWidget() ? ControlName(QApplication::focusWidget()).toStdString() : std::string("nothing focused"));
        list->Log.clear();
        const int at = list->Edit->text().indexOf(QLatin1Char('&'));
        ASSERT_GE(at, 0);
        Press(Qt::Key_A + (list->Edit->text().at(at + 1).toLower().unicode() - u'a'), Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->Log.isEmpty(); }, 2000));
        EXPECT_EQ(list->Log, QStringList{QStringLiteral("edytuj")});
    }
}

TEST_F(AppKeyboardTest, InsertRunsTheAddCommandNearestTheFocus)
{
    TKeyListForm list;
    ShowActive(&list);
    for (QWidget* from : std::initializer_list<QWidget*>{list.Search, list.Filter, list.View->Table()}) {
        SCOPED_TRACE(ControlName(from).toStdString());
        list.Log.clear();
        from->setFocus();
        Press(Qt::Key_Insert);
        EXPECT_EQ(list.Log, QStringList{QStringLiteral("dodaj")});
    }
    EXPECT_EQ(AddCommandFor(&list, list.Search), list.Add);
    // A disabled add command is not run; "Kopiuj" and "Wszystkie" carry the add icon but do not add.
    list.Add->setEnabled(false);
    list.Log.clear();
    list.Search->setFocus();
    Press(Qt::Key_Insert);
    EXPECT_TRUE(list.Log.isEmpty()) << list.Log.join(',').toStdString();
    TKeyCardForm card(false);
    ShowActive(&card);
    card.Name->setFocus();
    Press(Qt::Key_Insert);
    EXPECT_TRUE(card.Log.isEmpty()) << card.Log.join(',').toStdString();
    EXPECT_EQ(AddCommandFor(&card, card.Name), nullptr);
}

TEST_F(AppKeyboardTest, AListWindowStartsItsTabOrderAtTheFirstFilter)
{
    // A window of its own goes round its controls; it opens at the filter.
    TKeyListForm list;
    ShowActive(&list);
    EXPECT_EQ(QApplication::focusWidget(), list.Filter);
    const QStringList faults = FocusChainFaults(&list);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();

    // As a tab, where Tab from outside enters the window at its first stop.
    QMainWindow main;
    main.setCentralWidget(new QMdiArea);
    main.resize(1000, 700);
    ShowActive(&main);
    TAppMdi::Initialize(&main);
    auto* tab = static_cast<TKeyListForm*>(TAppMdi::OpenWindow(QStringLiteral("L"), [] { return new TKeyListForm; }));
    ASSERT_TRUE(tab);
    QTest::qWait(20);
    EXPECT_EQ(FirstTabStop(tab), tab->Filter);
    EXPECT_EQ(QApplication::focusWidget(), tab->Filter) << ControlName(QApplication::focusWidget()).toStdString();
    // Undocked, with its dock button in the footer, Tab still goes round in reading order.
    ASSERT_TRUE(TAppMdi::Undock(tab));
    ShowActive(tab);
    tab->Filter->setFocus();
    const QStringList undocked = FocusChainFaults(tab);
    EXPECT_TRUE(undocked.isEmpty()) << undocked.join('\n').toStdString();
    // Without row actions it is no list, and its order stays as built.
    auto* plain = static_cast<TKeyListForm*>(TAppMdi::OpenWindow(QStringLiteral("P"), [] { return new TKeyListForm(false); }));
    ASSERT_TRUE(plain);
    QTest::qWait(20);
    EXPECT_FALSE(StartTabOrderAtList(plain));
    EXPECT_EQ(FirstTabStop(plain), plain->Add);
    TAppMdi::FreeAll();
    TAppMdi::Finalize();
}
