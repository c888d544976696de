/*
 * Exercises the shared window frame: message dialogs, the colour theme, code-built forms and their
 * grids, the quick search, the idle and close guard, and the checks that texts and windows fit.
 * Much of this is process-wide state, so the fixture resets the registry file, the theme and the
 * dialog handler, while a test that replaces the clock, the scale, the countdown or a hook puts it
 * back at its own end. Questions are answered by a dialog handler returning a result code, so no
 * user is needed. Layout that settles after a window is shown is waited for before it is measured.
 */
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppExitGuard.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppFormHeader.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppMnemonics.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowState.h"
#include "ui/uAppDesktop.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/ElidedLabel.h"
#include "ui/testing/uAppWindowChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

class AppFrameTest : public TTempDirTest {
protected:
    void SetUp() override
    {
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        // A fixed light desktop, so tests that follow the system do not depend on the machine they
        // run on.
        SetSystemDarkProvider([] { return false; });
        EnsureAppTheme();
        SetThemeMode(TAppThemeMode::tmLight, false);
    }
    void TearDown() override
    {
        // Handlers set by the tests capture local variables by reference, so none may stay
        // installed once its test has returned.
        SetAppDialogHandler(nullptr);
        SetThemeMode(TAppThemeMode::tmLight, false);
        TUserRegistry::SetFilePath(TestRegistryFilePath());
    }
};

// Sends one key click per character, carrying the text and no key code, so Polish letters work
// without a keyboard layout. A line edit takes this as the user's typing and emits textEdited,
// which setText() does not; the tests on unsaved changes and status messages rest on that
// difference. The event goes straight to the given widget, whether or not it has the focus.
void TypeForTest(QWidget* AWidget, const QString& AText)
{
    for (QChar ch : AText)
        QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

TEST_F(AppFrameTest, DialogDefaultEscapeAndCloseBoxResults)
{
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkConfirmation, QStringLiteral("Usunąć fakturę?"));
    o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo};
    o.DefaultButton = TAppDialogButton::dbOk;
    // OK is not among the buttons, so the default falls back to Yes; Escape answers No.
    EXPECT_EQ(o.EffectiveDefaultButton(), TAppDialogButton::dbYes);
    EXPECT_EQ(o.EscapeButton(), TAppDialogButton::dbNo);
    {
        TfrmAppDialog dialog;
        dialog.Prepare(o);
        // open() returns at once, unlike exec(), so the key can be sent and result() read
        // afterwards.
        dialog.open();
        EXPECT_TRUE(dialog.ButtonControl(TAppDialogButton::dbYes)->isDefault());
        EXPECT_FALSE(dialog.IsButtonVisible(TAppDialogButton::dbOk));
        EXPECT_EQ(dialog.ButtonControl(TAppDialogButton::dbYes)->text(), QStringLiteral("&Tak"));
        EXPECT_EQ(dialog.ButtonControl(TAppDialogButton::dbNo)->text(), QStringLiteral("&Nie"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), mrNo);
    }
    {
        TfrmAppDialog dialog;
        dialog.Prepare(AppDialogOptions(TAppDialogKind::dkConfirmation, QString::fromUtf8("Przelać 12 345,67 zł i 1 200,00 EUR z 1 konta?")));
        const QChar nb(0x00A0);
        // No-break spaces go inside the two amounts and before their currencies. The space between
        // 1 and konta stays ordinary, as a lone digit before a word is not taken for an amount.
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblMessage"))->text(),
                  QString::fromUtf8("Przelać 12") + nb + QString::fromUtf8("345,67") + nb + QString::fromUtf8("zł i 1") + nb
                      + QStringLiteral("200,00") + nb + QStringLiteral("EUR z 1 konta?"))
            << "an amount stays on one line; other spaces break as before";
    }
    // Every answer of a question is reached by its Alt letter, no two alike.
    for (const char* yes : {"Tak", "Usuń", "Importuj", "Odrzuć zmiany", "Zamknij", "Nadpisz"}) {
        TAppDialogOptions q = AppDialogOptions(TAppDialogKind::dkConfirmation, QStringLiteral("Na pewno?"));
        q.Captions[static_cast<size_t>(TAppDialogButton::dbYes)] = QString::fromUtf8(yes);
        TfrmAppDialog dialog;
        dialog.Prepare(q);
        const QString yesText = dialog.ButtonControl(TAppDialogButton::dbYes)->text();
        const QString noText = dialog.ButtonControl(TAppDialogButton::dbNo)->text();
        EXPECT_EQ(PlainCaption(yesText), QString::fromUtf8(yes));
        EXPECT_FALSE(MnemonicLetter(yesText).isNull()) << yes;
        EXPECT_FALSE(MnemonicLetter(noText).isNull()) << yes;
        // Nadpisz and Nie both start with N, so in that round one of them must take another letter
        // than its first.
        EXPECT_NE(MnemonicLetter(yesText), MnemonicLetter(noText)) << yes;
    }
    {
        TfrmAppDialog dialog;
        dialog.Prepare(AppDialogOptions(TAppDialogKind::dkConfirmation, QStringLiteral("Zapisać?")));
        dialog.open();
        dialog.close(); // the close box
        EXPECT_EQ(dialog.result(), mrNo);
    }
    {
        TfrmAppDialog dialog;
        dialog.Prepare(AppDialogOptions(TAppDialogKind::dkInformation, QStringLiteral("Zapisano.")));
        dialog.open();
        dialog.close();
        // An information has nothing to refuse, so its close box reports mrOk where the question
        // above reported mrNo.
        EXPECT_EQ(dialog.result(), mrOk);
    }
    // Through ShowAppDialog: a result of no effective button becomes the escape button's.
    SetAppDialogHandler([](const TAppDialogOptions&) { return 0; });
    EXPECT_EQ(ShowAppDialog(AppDialogOptions(TAppDialogKind::dkConfirmation, QStringLiteral("x"))), mrNo);
    TAppDialogOptions seen;
    // The options are copied, since the handler gets them by reference and they are examined after
    // the call. With false passed to Confirm, No is the default button, so pressing Enter by habit
    // does not confirm.
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) { seen = AOptions; return mrYes; });
    EXPECT_TRUE(Confirm(QStringLiteral("Zamknąć?"), QString(), false, QStringLiteral("Zamknij")));
    EXPECT_EQ(seen.EffectiveDefaultButton(), TAppDialogButton::dbNo);
    EXPECT_EQ(seen.EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Zamknij"));
}

TEST_F(AppFrameTest, OutsideDataShowsAsTypedInTheStatusLineTheProgressAndDialogs)
{
    // Rendered as markup a heading would be taller than one plain line and an image would be fetched.
    const QString typed[] = {QStringLiteral("<h1>X</h1>"), QStringLiteral("<img src=\"file:///etc/passwd\">"),
                             QStringLiteral("<b>Alfa</b> &amp; syn")};
    for (const QString& name : typed) {
        const QString message = QStringLiteral("Zapisano kontrahenta ") + name + u'.';
        TAppCodeForm form(nullptr, QStringLiteral("Kontrahent"));
        form.SetStatus(message, true);
        EXPECT_EQ(form.StatusText(), message);
        EXPECT_EQ(form.StatusLabel()->textFormat(), Qt::PlainText);
        // A tooltip has no plain-text format: Qt renders whatever looks like markup. The text must
        // therefore be escaped, so the raw name may not appear in it, and parsing the tooltip as
        // HTML must give the message back.
        const QString tip = form.StatusLabel()->toolTip();
        EXPECT_FALSE(tip.contains(name)) << tip.toStdString();
        QTextDocument shownTip;
        shownTip.setHtml(tip);
        EXPECT_EQ(shownTip.toPlainText().trimmed(), message);

        TfrmAppBackgroundWork progress(QStringLiteral("Wysyłka"), QString(), message);
        EXPECT_EQ(progress.StepText(), message);
        EXPECT_EQ(progress.StepLabel()->textFormat(), Qt::PlainText);

        TfrmAppDialog dialog;
        dialog.Prepare(AppDialogOptions(TAppDialogKind::dkError, message, name));
        EXPECT_EQ(dialog.MessageLabel()->text(), message);
        EXPECT_EQ(dialog.MessageLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(dialog.TitleLabel()->textFormat(), Qt::PlainText);
    }
    TAppCodeForm form(nullptr, QStringLiteral("Kontrahent"));
    form.SetStatus(QStringLiteral("X"));
    const int line = form.StatusLabel()->sizeHint().height();
    form.SetStatus(QStringLiteral("<h1>X</h1>"));
    EXPECT_EQ(form.StatusLabel()->sizeHint().height(), line);
}

TEST_F(AppFrameTest, DialogTextsDetailsLongMessagesAndCopy)
{
    TfrmAppDialog dialog;
    // A title of blanks counts as no title, so the dialog falls back to the standard one of an
    // error, Błąd.
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkError, QStringLiteral("Nie można zapisać pliku."), QStringLiteral("   "));
    o.Details = QStringLiteral("EAccessDenied: /tmp/x");
    dialog.Prepare(o);
    EXPECT_EQ(dialog.TitleLabel()->text(), QStringLiteral("Błąd"));
    EXPECT_EQ(dialog.TitleLabel()->palette().color(QPalette::WindowText), QColor(QStringLiteral("#D11C1C")));
    // The copy is compared from its end, so whatever precedes the title is left open. Lines are
    // joined with CRLF, and an empty line separates the details from the message.
    EXPECT_TRUE(dialog.ClipboardText().endsWith(QStringLiteral("\r\nBłąd\r\nNie można zapisać pliku.\r\n\r\nSzczegóły:\r\nEAccessDenied: /tmp/x")));
    EXPECT_FALSE(dialog.MessageScrolls());
    o.Details = QStringLiteral("   ");
    // Turns 3000 letters into 3000 lines, far more than a window can show, which forces the
    // message to scroll. The dialog is prepared a second time here, so nothing of the first
    // details may remain in it.
    o.Message = QString(3000, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("wiersz\n"));
    dialog.Prepare(o);
    EXPECT_TRUE(dialog.MessageScrolls());
    EXPECT_FALSE(dialog.ClipboardText().contains(QStringLiteral("Szczegóły")));
    dialog.show();
    dialog.grab().save(TestArtifactsDir() + QStringLiteral("/app-dialog-long.png"));
}

TEST_F(AppFrameTest, ThemeColoursListenersAndStoredMode)
{
    EXPECT_EQ(ErrorTextColor(), QColor(QStringLiteral("#D11C1C")));
    int told = 0;
    // The owner is the key of a listener. The second call with the same owner is ignored: after
    // one change told is 1, where a replaced callback would give 100 and two callbacks 101.
    AddThemeListener(this, [&] { ++told; });
    AddThemeListener(this, [&] { told += 100; });
    SetThemeMode(TAppThemeMode::tmDark, true);
    EXPECT_EQ(ErrorTextColor(), QColor(QStringLiteral("#FF6B6B")));
    EXPECT_EQ(NormalTextColor(), QColor(QStringLiteral("#E6E6E6")));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(TUserRegistry::ReadInteger(QString(), QStringLiteral("TrybWygladu"), -1), 2);
    // Following a desktop that is dark too: nothing to apply, but the listeners hear of the new mode.
    SetSystemDarkProvider([] { return true; });
    SetThemeMode(TAppThemeMode::tmSystem, false);
    EXPECT_EQ(told, 2);
    SetThemeMode(TAppThemeMode::tmSystem, false);
    EXPECT_EQ(told, 2);
    SetSystemDarkProvider([] { return false; });
    // The provider is just a function to ask, so the desktop's switch to light takes effect when
    // SystemThemeChanged asks it again. The colours really change this time, and told goes to 3.
    SystemThemeChanged();
    EXPECT_FALSE(IsDarkTheme());
    EXPECT_EQ(told, 3);
    // Removed before the test returns, as the callback writes to a local variable.
    RemoveThemeListener(this);
    // 7 is no known mode; reading falls back to following the system.
    TUserRegistry::WriteInteger(QString(), QStringLiteral("TrybWygladu"), 7);
    EXPECT_EQ(ReadStoredThemeMode(), TAppThemeMode::tmSystem);
    QStringList captions;
    FillThemeModeList(captions);
    // The order matters: Ciemny has index 2, the number stored for the dark mode above.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Jak Windows"), QStringLiteral("Jasny"), QStringLiteral("Ciemny")}));
}

TEST_F(AppFrameTest, SubtitleIsCleanedOfTheCompany)
{
    SetHeaderCompanyText(QStringLiteral("Alfa (NIP 123-456-78-90)"));
    // The company text goes together with its Firma: label and the dash after it, and what is left
    // gets a capital first letter.
    EXPECT_EQ(NormalizeSubtitle(QStringLiteral("Firma: Alfa (NIP 123-456-78-90) – rok 2025")), QStringLiteral("Rok 2025"));
    EXPECT_TRUE(IsTrivialSubtitle(QStringLiteral("Alfa (NIP 123-456-78-90)")));
    EXPECT_TRUE(IsTrivialSubtitle(QStringLiteral("qev software")));
    // Without the company in it the text comes back as it was, with its outer spaces and small
    // letter.
    EXPECT_EQ(NormalizeSubtitle(QStringLiteral("  rok 2025 ")), QStringLiteral("  rok 2025 "));
    SetHeaderCompanyText(QString());
    EXPECT_EQ(NormalizeSubtitle(QStringLiteral(" Firma: Alfa ")), QStringLiteral(" Firma: Alfa "));
}

TEST_F(AppFrameTest, CodeFormBasics)
{
    // Set before the form is made, since the form shows this name as its subtitle.
    QApplication::setApplicationDisplayName(QStringLiteral("Ardeno"));
    TAppCodeForm form(nullptr, QStringLiteral("Kontrahent"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Ardeno"));
    TNumberEdit* amount = form.AddNumber(form.Body(), QStringLiteral("Kwota"), 2);
    TNumberEdit* count = form.AddNumber(form.Body(), QStringLiteral("Sztuk"), 0);
    // The two parts of the format are for positive and negative numbers; the count of zeros after
    // the point follows the number of decimals asked for.
    EXPECT_EQ(amount->DisplayFormat(), QStringLiteral(",0.00;-,0.00"));
    EXPECT_EQ(count->DisplayFormat(), QStringLiteral(",0.;-,0."));
    amount->SetValue(-1234.5);
    EXPECT_EQ(amount->text(), QStringLiteral("-1 234,50"));
    QLineEdit* name = form.AddText(form.Body(), QStringLiteral("Nazwa"), 100, 200);
    EXPECT_EQ(name->maxLength(), 100);
    EXPECT_EQ(name->width(), 200);
    form.SetStatus(QStringLiteral("Błąd zapisu"), true);
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), QColor(QStringLiteral("#D11C1C")));
    // The status is not set again between the two checks: an error set earlier has to change
    // colour with the theme on its own.
    SetThemeMode(TAppThemeMode::tmDark, false);
    EXPECT_EQ(form.StatusLabel()->palette().color(QPalette::WindowText), QColor(QStringLiteral("#FF6B6B")));
    SetThemeMode(TAppThemeMode::tmLight, false);
    form.SetTitle(QStringLiteral("Nowy tytuł"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Nowy tytuł"));
    EXPECT_EQ(form.SubtitleText(), QStringLiteral("Ardeno"));
    QPushButton* save = form.AddButton(form.Body(), QStringLiteral("&Zapisz"), TAppIcon::aiSave, nullptr);
    // The ampersand marks the shortcut and is not drawn, so the width is that of Zapisz alone plus
    // a fixed 56 pixels.
    EXPECT_EQ(save->width(), form.fontMetrics().horizontalAdvance(QStringLiteral("Zapisz")) + 56);
    // Compact footer: an empty status and no buttons hide it; a status shows it, with the hook told as well.
    form.CompactFooter(true);
    form.SetStatus(QString());
    EXPECT_TRUE(form.Footer()->isHidden());
    form.SetStatus(QStringLiteral("Gotowe"));
    EXPECT_FALSE(form.Footer()->isHidden());
    int hooked = 0;
    // AppStatusHook() gives access to one process-wide function, so it is assigned through the
    // call and must be cleared below: this one counts into a local variable.
    AppStatusHook() = [&](TAppCodeForm*) { ++hooked; };
    form.SetStatus(QStringLiteral("Zapisano"));
    EXPECT_FALSE(form.Footer()->isHidden());
    EXPECT_EQ(hooked, 1);
    form.SetStatus(QString());
    EXPECT_TRUE(form.Footer()->isHidden());
    AppStatusHook() = nullptr;
}

TEST_F(AppFrameTest, UnboundGridFunctionsFollowCreationOrder)
{
    TAppCodeForm form(nullptr, QStringLiteral("Lista"));
    TGridTableView* view = form.AddGrid(form.Body());
    AddGridColumn(view, QStringLiteral("Id"), TGridValueType::Integer, 50, true);
    AddGridColumn(view, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(view, QStringLiteral("Kwota"), TGridValueType::Currency, 100);
    AddGridMonthColumn(view, QStringLiteral("Miesiąc"), 100);
    SetGridRowCount(view, 3);
    for (int r = 0; r < 3; ++r) {
        SetGridValue(view, r, 0, r == 2 ? 7 : 10 + r);
        SetGridValue(view, r, 1, QStringLiteral("Pozycja %1").arg(r));
        SetGridValue(view, r, 2, QVariant::fromValue(Currency::FromInt(r + 1)));
    }
    // Month 13 does not exist, so the cell becomes null; a valid month is stored as its first day.
    // A date of 0 also stands for no date.
    SetGridMonth(view, 0, 3, 2025, 13);
    EXPECT_TRUE(GetGridValue(view, 0, 3).isNull());
    SetGridMonth(view, 1, 3, 2025, 2);
    EXPECT_EQ(GetGridValue(view, 1, 3).toDate(), QDate(2025, 2, 1));
    SetGridDate(view, 2, 3, 0);
    EXPECT_TRUE(GetGridValue(view, 2, 3).isNull());
    view->MoveColumn(view->Column(2), 0); // the user drags "Kwota" to the front
    // Kwota keeps number 2 after being moved, because these functions count columns in the order
    // they were created while Column(0) counts the shown order. The footer then sums 9 + 2 + 3 =
    // 14.
    SetGridValue(view, 0, 2, QVariant::fromValue(Currency::FromInt(9)));
    EXPECT_EQ(view->Value(0, view->Column(0)).value<Currency>(), Currency::FromInt(9));
    EXPECT_EQ(view->FooterText(view->Column(0)), QStringLiteral("14,00"));
    // Now rows 1 and 2 both have 7, and the first of them is located and focused.
    SetGridValue(view, 1, 0, 7);
    EXPECT_TRUE(LocateGridRow(view, 7, 0));
    EXPECT_EQ(FocusedGridRow(view), 1);
    EXPECT_EQ(FocusedGridInt(view, 0), 7);
    EXPECT_FALSE(LocateGridRow(view, 99, 0));

    // Column number 2 ("Kwota", now shown first) is found under the mouse and gets the header mark.
    form.show();
    QTableView* table = view->Table();
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    // The cell's rectangle is in viewport coordinates, and GridColumnAt takes a point in those of
    // the whole view.
    const QPoint inView = table->viewport()->mapTo(view, cell.center());
    EXPECT_EQ(GridColumnAt(view, inView), 2);
    EXPECT_EQ(GridColumnAt(nullptr, inView), -1);
    SetGridColumnMark(view, 2, TAppIcon::aiWarning, QStringLiteral("Kwoty do sprawdzenia"), true);
    EXPECT_FALSE(ColumnByCreationOrder(view, 2)->HeaderIcon().isNull());
    EXPECT_EQ(table->model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Kwoty do sprawdzenia"));
    SetGridColumnMark(view, 2, TAppIcon::aiWarning, QString(), false);
    EXPECT_TRUE(ColumnByCreationOrder(view, 2)->HeaderIcon().isNull());
    SetGridColumnMark(view, 9, TAppIcon::aiWarning, QString(), true); // no such column: nothing

    // A focused group row is no data row.
    view->GroupBy(ColumnByCreationOrder(view, 1));
    view->SetFocusedRow(0);
    EXPECT_EQ(FocusedGridRow(view), -1);
    // 0 is also what a real cell may hold, so the row number has to be asked for to tell the two
    // apart.
    EXPECT_EQ(FocusedGridInt(view, 0), 0);

    TGridTableView* notes = form.AddGrid(form.Body());
    SetupNotesGrid(notes, 100);
    // Two captions and three texts: the third has no caption and is written without a colon.
    FillNotesGrid(notes, {QStringLiteral("Uwaga"), QStringLiteral("Błąd")}, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(NotesGridText(notes), QStringLiteral("Uwaga: a\r\nBłąd: b\r\nc"));
}

TEST_F(AppFrameTest, IdleMinutesAndCloseQuestion)
{
    // 1441 is one above the limit of a day, 24 * 60 = 1440, and is cut to it; a negative setting
    // becomes 0.
    TUserRegistry::WriteInteger(QStringLiteral("Zamykanie"), QStringLiteral("BezczynnoscMinuty"), 1441);
    EXPECT_EQ(TAppExitGuard::IdleMinutes(), 1440);
    TAppExitGuard::SetIdleMinutes(-5);
    EXPECT_EQ(TAppExitGuard::IdleMinutes(), 0);
    TAppExitGuard::Activity();
    const TDateTime last = TAppExitGuard::LastActivity();
    // A limit of 0 means not idle, even ten days after the last activity. TDateTime counts in
    // days, so seconds are divided by 86400: 299 s is short of 5 minutes, and 300 s counts as
    // idle.
    EXPECT_FALSE(TAppExitGuard::IsIdle(last + 10.0, 0));
    EXPECT_FALSE(TAppExitGuard::IsIdle(last + 299.0 / 86400, 5));
    EXPECT_TRUE(TAppExitGuard::IsIdle(last + 300.0 / 86400, 5));
    EXPECT_THROW(TAppExitGuard::Install(nullptr), EArgumentNilException);

    QApplication::setApplicationDisplayName(QString());
    EXPECT_EQ(TAppExitGuard::QuestionText(), QStringLiteral("Zamknąć program?"));
    QApplication::setApplicationDisplayName(QStringLiteral("Ardeno"));

    QWidget main;
    main.show();
    TAppExitGuard::Install(&main);
    int asked = 0;
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
        ++asked;
        EXPECT_EQ(AOptions.Message, QStringLiteral("Zamknąć program Ardeno?"));
        return mrNo;
    });
    // close() returns false when the guard refuses the event, and the window stays visible.
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(main.isVisible());
    SetAppDialogHandler([&](const TAppDialogOptions&) { ++asked; return mrYes; });
    EXPECT_TRUE(main.close());
    EXPECT_EQ(asked, 2);
    main.show();
    // asked stays at 2: this way out skips the question, which the handler would have counted.
    TAppExitGuard::CloseWithoutQuestion(&main);
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(TAppIdleCountdown::Text(30, 59),
              QStringLiteral("Brak pracy w programie od 30 min. Program zostanie zamknięty za 59 s - niezapisane zmiany w otwartych oknach przepadną."));
}

TEST_F(AppFrameTest, QuickSearchWaits300msAndEnterAppliesAtOnce)
{
    TAppCodeForm form(nullptr, QStringLiteral("Lista"));
    TGridTableView* view = form.AddGrid(form.Body());
    AddGridColumn(view, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(view, QStringLiteral("Aktywny"), TGridValueType::Boolean, 60);
    SetGridRowCount(view, 3);
    SetGridValue(view, 0, 0, QStringLiteral("Żabka"));
    SetGridValue(view, 1, 0, QStringLiteral("Tak-Pol"));
    SetGridValue(view, 2, 0, QStringLiteral("Beta"));
    for (int r = 0; r < 3; ++r)
        SetGridValue(view, r, 1, true);
    // The search needs a parent to stand in, so null is refused at once. The same grid passed
    // twice, as on the next line, is counted as one.
    EXPECT_THROW(TAppGridSearch(&form, nullptr, {view}), EArgumentNilException);
    auto* search = new TAppGridSearch(&form, form.Body(), {view, view});
    EXPECT_EQ(search->ViewCount(), 1);
    EXPECT_EQ(TAppGridSearch::Find(&form), search);
    form.show();
    search->Edit()->setFocus();
    // Typed in mixed case to show that matching ignores case for Polish letters too: żAB finds
    // Żabka.
    TypeForTest(search->Edit(), QStringLiteral("żAB"));
    EXPECT_EQ(view->DisplayRowCount(), 3);
    EXPECT_TRUE(search->Pending());
    QTest::qWait(100);
    EXPECT_EQ(view->DisplayRowCount(), 3);
    // Polls instead of sleeping a fixed time, so a slow machine does not fail the test; the loop
    // gives up after about three seconds.
    for (int waited = 0; search->Pending() && waited < 3000; waited += 10)
        QTest::qWait(10);
    EXPECT_EQ(view->FilteredRecords(), std::vector<int>{0});
    search->Edit()->setText(QStringLiteral("tak"));
    QTest::keyClick(search->Edit(), Qt::Key_Return);
    EXPECT_FALSE(search->Pending());
    // Only "Tak-Pol" by its name: the check boxes never match.
    EXPECT_EQ(view->FilteredRecords(), std::vector<int>{1});
    // Text set through SetSearchText is applied without the delay, and blanks mean no filter.
    search->SetSearchText(QStringLiteral("   "));
    EXPECT_EQ(view->FilteredRecords().size(), 3u);
    search->Edit()->setText(QStringLiteral("beta"));
    // Escape clears both the box and the filter, again without waiting.
    QTest::keyClick(search->Edit(), Qt::Key_Escape);
    EXPECT_TRUE(search->Edit()->text().isEmpty());
    EXPECT_EQ(view->FilteredRecords().size(), 3u);
}

// What is found becomes the current row, so a command acts on it at once; the keys walk the found rows.
TEST_F(AppFrameTest, QuickSearchFocusesTheFoundRowAndItsKeysWalkTheList)
{
    TAppCodeForm form(nullptr, QStringLiteral("Lista"));
    TGridTableView* view = form.AddGrid(form.Body());
    AddGridColumn(view, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    AddGridColumn(view, QStringLiteral("Miasto"), TGridValueType::String, 200);
    const QStringList names{"Adam", "Beata", "Bartosz", "Barbara", "Cezary"};
    SetGridRowCount(view, static_cast<int>(names.size()));
    for (int r = 0; r < names.size(); ++r) {
        SetGridValue(view, r, 0, names[r]);
        // There is no b in the city, so a search for b can match by the name alone: records 1, 2
        // and 3.
        SetGridValue(view, r, 1, QStringLiteral("Radom"));
    }
    view->FocusRecord(0);
    auto* search = new TAppGridSearch(&form, form.Body(), {view});
    form.show();
    search->Edit()->setFocus();
    search->SetSearchText(QStringLiteral("b"));
    EXPECT_EQ(view->FocusedRecordIndex(), 1) << "Adam is filtered out: the first found row is current";
    // The keys are sent to the search box, not to the list, and still move the current row from
    // one found row to the next.
    QTest::keyClick(search->Edit(), Qt::Key_Down);
    EXPECT_EQ(view->FocusedRecordIndex(), 2);
    QTest::keyClick(search->Edit(), Qt::Key_Up);
    EXPECT_EQ(view->FocusedRecordIndex(), 1);
    EXPECT_EQ(search->Edit()->text(), QStringLiteral("b")) << "the keys leave the text alone";
    QTest::keyClick(view->Table(), Qt::Key_End);
    EXPECT_EQ(view->FocusedRecordIndex(), 3) << "End: the last found row";
    // Home stops at record 1, since record 0 is filtered out.
    QTest::keyClick(view->Table(), Qt::Key_Home);
    EXPECT_EQ(view->FocusedRecordIndex(), 1);
    // Record 1 drops out, so the current row moves to the one that is left, Bartosz at 2.
    search->SetSearchText(QStringLiteral("bartosz"));
    EXPECT_EQ(view->FocusedRecordIndex(), 2);
    search->SetSearchText(QString());
    EXPECT_EQ(view->FocusedRecordIndex(), 2) << "a current row that stays in view stays current";
}

// The search box is made after the list it searches, yet Tab reaches it where it stands in its bar: after
// the bar's other controls, before the list below.
TEST_F(AppFrameTest, TabReachesTheSearchBoxWhereItStands)
{
    TAppCodeForm form(nullptr, QStringLiteral("Lista"));
    TLayoutGroup* bar = form.AddPanel(form.Body(), TLayoutDirection::Flow);
    QLineEdit* year = form.AddText(bar, QStringLiteral("Rok:"));
    QCheckBox* all = form.AddCheck(bar, QStringLiteral("Cały rok"));
    TGridTableView* view = form.AddGrid(form.Body());
    AddGridColumn(view, QStringLiteral("Nazwa"), TGridValueType::String, 200);
    QPushButton* add = form.AddButton(form.Body(), QStringLiteral("Dodaj"), TAppIcon::aiAdd, [] {});
    // Made after the list and the button, so the order of creation alone would put it at the end
    // of the Tab chain.
    auto* search = new TAppGridSearch(&form, bar, {view});
    form.show();
    QApplication::setActiveWindow(&form);
    // The focus is followed from here on and that needs an active window, so the test stops if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    year->setFocus();
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        // The focused control is noted before Tab is pressed, so the list starts with the year.
        // The grid takes a single Tab stop: the next press leaves it for the button instead of
        // going to the next cell.
        order << ControlName(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{ControlName(year), ControlName(all), ControlName(search->Edit()), ControlName(view->Table()), ControlName(add)}));
}

TEST_F(AppFrameTest, IdleCountdownClosesTheMainWindowAndCancelsOtherModalWindows)
{
    QApplication::setApplicationDisplayName(QStringLiteral("Ardeno"));
    QWidget main;
    main.show();
    TAppExitGuard::Install(&main);
    TAppExitGuard::SetIdleMinutes(1);
    const QDateTime start = QDateTime::currentDateTime();
    // The clock is replaced, so minutes of idleness pass without waiting. Activity is stamped at
    // start + 59 s below, and the later times are written relative to that.
    SetNowProvider([start] { return start.addSecs(59); });
    int countdowns = 0;
    TAppExitGuard::SetCountdown([&](int AMinutes, int ASeconds) {
        ++countdowns;
        EXPECT_EQ(AMinutes, 1);
        EXPECT_EQ(ASeconds, 60);
        return false; // the user stops it
    });
    TAppExitGuard::Activity();
    // 59 s after the activity, one short of the limit of a minute: no countdown.
    SetNowProvider([start] { return start.addSecs(59 + 59); });
    EXPECT_FALSE(TAppExitGuard::CheckIdle(&main));
    EXPECT_EQ(countdowns, 0);
    // 61 s: the countdown is offered, and its false answer keeps the program running.
    SetNowProvider([start] { return start.addSecs(59 + 61); });
    EXPECT_FALSE(TAppExitGuard::CheckIdle(&main));
    EXPECT_EQ(countdowns, 1);
    // Stopping counted as activity: not idle again at once.
    EXPECT_FALSE(TAppExitGuard::CheckIdle(&main));
    EXPECT_EQ(countdowns, 1);

    // Stopping the countdown was stamped at start + 120 s, so start + 181 s is again 61 s of
    // idleness. This time the countdown returns true, and the program closes.
    SetNowProvider([start] { return start.addSecs(59 + 61 + 61); });
    TAppExitGuard::SetCountdown([](int, int) { return true; });
    int asked = 0;
    // A No here would keep the window open, so its closing with asked at 0 shows that the question
    // was skipped.
    SetAppDialogHandler([&](const TAppDialogOptions&) { ++asked; return mrNo; });
    QDialog other;
    other.open();
    EXPECT_TRUE(TAppExitGuard::CheckIdle(&main));
    // Pending events are run first, because the windows need not be closed by the time CheckIdle
    // returns.
    QApplication::processEvents();
    EXPECT_FALSE(other.isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(asked, 0);
    TAppExitGuard::SetCountdown(nullptr);
    SetNowProvider(nullptr);
}

TEST_F(AppFrameTest, CloseOptionOffersAThirdChoice)
{
    QWidget main;
    main.show();
    TAppExitGuard::Install(&main);
    bool backedUp = false;
    TAppExitGuard::SetCloseOptionProvider([&]() -> std::optional<TAppCloseOption> {
        // The caption replaces that of Yes, and the function runs when Yes is chosen; its result
        // decides whether the program may close.
        return TAppCloseOption{QStringLiteral("Utwórz kopię bazy i zamknij"), [&] { backedUp = true; return false; }};
    });
    TAppDialogOptions seen;
    SetAppDialogHandler([&](const TAppDialogOptions& AOptions) { seen = AOptions; return mrYes; });
    EXPECT_FALSE(main.close()); // the copy failed: the program stays
    EXPECT_TRUE(backedUp);
    EXPECT_EQ(seen.EffectiveCaption(TAppDialogButton::dbYes), QStringLiteral("Utwórz kopię bazy i zamknij"));
    EXPECT_EQ(seen.EffectiveCaption(TAppDialogButton::dbNo), QStringLiteral("Zamknij"));
    EXPECT_EQ(seen.EffectiveDefaultButton(), TAppDialogButton::dbNo);
    SetAppDialogHandler([](const TAppDialogOptions&) { return 0; }); // closed by its close box
    // Closing the box is neither of the two answers: the program stays open, whereas No closes it.
    EXPECT_FALSE(main.close());
    SetAppDialogHandler([](const TAppDialogOptions&) { return mrNo; });
    EXPECT_TRUE(main.close());
    TAppExitGuard::SetCloseOptionProvider(nullptr);
}

TEST_F(AppFrameTest, HeaderIsOneLineAndWindowsGrowToTheirContent)
{
    TAppCodeForm form(nullptr, QStringLiteral("Bardzo długi tytuł okna do sprawdzenia"));
    auto* title = form.findChild<QLabel*>(QStringLiteral("lblTitle"));
    QFont f = title->font();
    // A larger font is put on the title to see that showing the window brings it to 13 points.
    f.setPointSize(16);
    title->setFont(f);
    for (int i = 0; i < 25; ++i)
        form.AddText(form.Body(), QStringLiteral("Pole %1:").arg(i + 1));
    form.show();
    EXPECT_EQ(title->font().pointSize(), 13);
    EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("imgLogo"))->isHidden());
    // 25 fields do not fit 480 pixels: the window grows, inside the 800 x 800 work area.
    EXPECT_GT(form.height(), 480);
    // Rows 0 to 799 make up the work area, so 799 is the last one the frame may touch.
    EXPECT_LE(form.frameGeometry().bottom(), 799);
    EXPECT_GE(form.minimumHeight(), 1);
    // The main window keeps its header.
    TAppCodeForm main(nullptr, QStringLiteral("Ardeno"));
    // Registered before show() and cleared before the form is destroyed, so no pointer to it is
    // left behind.
    SetAppMainForm(&main);
    main.show();
    EXPECT_FALSE(main.findChild<QWidget*>(QStringLiteral("imgLogo"))->isHidden());
    SetAppMainForm(nullptr);
}

// The offscreen platform, like a window manager that has not framed a window yet, reports no title bar: a
// window with more fields than the screen has room for keeps room for its title bar at every scale.
TEST_F(AppFrameTest, AWindowAsTallAsTheScreenKeepsRoomForItsTitleBar)
{
    TOffscreenScreenSize screen(QSize(1366, 768));
    // The heights below are worked out from this screen, so the test stops if the size was not
    // taken.
    ASSERT_TRUE(screen.Applied());
    for (int scale : {100, 125, 150}) {
        SCOPED_TRACE(scale);
        SetAppScale(scale, false);
        TAppCodeForm form(nullptr, QStringLiteral("Okno wyższe niż ekran"));
        for (int i = 0; i < 40; ++i)
            form.AddText(form.Body(), QStringLiteral("Pole %1:").arg(i + 1));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(50);
        const QRect work = form.screen()->availableGeometry();
        const QSize border = TAppFormFit::FrameBorder(&form);
        // The title bar's height comes from the style and is scaled by hand: at 150 % one and a
        // half times as much must be kept free.
        EXPECT_GE(border.height(), form.style()->pixelMetric(QStyle::PM_TitleBarHeight) * scale / 100);
        const QRect outer = TAppFormFit::OuterFrame(&form);
        EXPECT_TRUE(work.contains(outer)) << outer.top() << " - " << outer.bottom() << " on " << work.height() << " px";
        EXPECT_EQ(form.height(), work.height() - border.height()) << "the title bar's room is taken from the window, not the screen";
        EXPECT_TRUE(TAppFormFit::IsFitCurrent(&form));
        EXPECT_TRUE(TextFitFaults(&form).filter(QStringLiteral("work area")).isEmpty());
        form.close();
    }
    // The scale is shared by the process, so later tests must find it at 100 again.
    SetAppScale(100, false);
}

TEST_F(AppFrameTest, AShownWindowGrowsWithItsContentButNotWithALongTitle)
{
    TOffscreenScreenSize screen(QSize(1920, 1080));
    ASSERT_TRUE(screen.Applied());
    const QString name = QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe „Żuraw” Spółka z ograniczoną odpowiedzialnością i wspólnicy 2025r");
    ASSERT_EQ(name.size(), 100);
    TAppCodeForm form(nullptr, QStringLiteral("Firma ") + name);
    form.AddText(form.Body(), QStringLiteral("Nazwa:"));
    TLayoutGroup* more = form.AddGroup(form.Body(), QStringLiteral("Więcej"));
    for (int i = 0; i < 12; ++i)
        form.AddText(more, QStringLiteral("Pole %1:").arg(i + 1));
    // Hidden before the window opens, so its twelve fields take no part in the first height.
    more->hide();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(100);
    // The title is cut with "…" rather than widening the window to the name.
    EXPECT_LT(form.width(), 900);
    // The lookup is by the base class, so the cast holds as long as the label named lblTitle is
    // created as a TElidedLabel.
    EXPECT_TRUE(static_cast<TElidedLabel*>(form.findChild<QLabel*>(QStringLiteral("lblTitle")))->IsElided());
    const int height = form.height();
    more->show();
    // Twelve fields of at least 20 pixels each: more than 240 pixels of growth, waited for because
    // the layout may be redone after show() returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.height() > height + 12 * 20; }, 3000))
        << "a section shown later makes the window taller at once";
    const int grown = form.height();
    more->hide();
    QTest::qWait(50);
    EXPECT_EQ(form.height(), grown) << "hiding it again does not shrink the window";
    // A long message wraps in the status line and the window makes room for it.
    form.SetStatus(QString(40, QLatin1Char('x')).replace(QLatin1Char('x'), QStringLiteral("błąd zapisu ")), true);
    // heightForWidth tells the height the wrapped text needs at the label's present width; the
    // label must have got at least that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.StatusLabel()->height() >= form.StatusLabel()->heightForWidth(form.StatusLabel()->width()); }, 3000));
}

// A long wrapped text on a tab not shown yet asks for the lines it needs at a readable width, not for those
// of a control never laid out: the window opens at the height of its content.
TEST_F(AppFrameTest, AWrappedTextOnAHiddenTabDoesNotMakeTheWindowTall)
{
    TOffscreenScreenSize screen(QSize(1920, 1080));
    ASSERT_TRUE(screen.Applied());
    // The same card with the text on its first tab or its second: the second opens no taller.
    struct TCard {
        // Builds and shows the card at once, so a finished TCard can be measured. A fatal gtest
        // assertion cannot be used in a constructor, so the outcome of the wait is discarded.
        explicit TCard(bool ATextFirst) : Form(nullptr, QStringLiteral("Karta"))
        {
            TLayoutGroup* group = Form.AddGroup(Form.Body(), QString(), TLayoutDirection::Tabbed);
            Tabs = qobject_cast<QTabWidget*>(group->Content());
            TLayoutGroup* first = Form.AddGroup(group, QStringLiteral("Dane"));
            for (int i = 0; i < 4; ++i)
                Form.AddText(first, QStringLiteral("Pole %1:").arg(i + 1));
            // On the first tab the text is laid out with the window; on the second it stays hidden
            // until the tab is chosen.
            TLayoutGroup* second = ATextFirst ? first : Form.AddGroup(group, QStringLiteral("Objaśnienia"));
            Note = Form.AddLabel(second, QString(), true);
            Note->setWordWrap(true);
            Note->setText(QStringList(30, QStringLiteral("Zdanie objaśnienia do zakładki.")).join(QLatin1Char(' ')));
            Form.resize(700, 200);
            Form.show();
            static_cast<void>(QTest::qWaitForWindowExposed(&Form));
            QTest::qWait(60);
        }
        TAppCodeForm Form;
        QTabWidget* Tabs = nullptr;
        QLabel* Note = nullptr;
    };
    for (int scale : {100, 125}) {
        SCOPED_TRACE(scale);
        SetAppScale(scale, false);
        const TCard shown(true);
        TCard hidden(false);
        // The readable width is 300 pixels at 100 %, so 375 at 125 %. The text may not ask for
        // more height than it takes at that width.
        EXPECT_LE(hidden.Note->minimumHeight(), hidden.Note->heightForWidth(300 * scale / 100));
        // Measured at the readable width, not the wider one it gets when shown: a few lines more at most.
        EXPECT_LE(hidden.Form.height(), shown.Form.height() * 5 / 4);
        // Choosing the tab brings the text into view for the first time, and it must fit into the
        // window as it opened.
        hidden.Tabs->setCurrentIndex(1);
        QTest::qWait(60);
        const QStringList faults = TextFitFaults(&hidden.Form);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
    SetAppScale(100, false);
}

TEST_F(AppFrameTest, WindowChecksFindControlsDrawnOverEachOther)
{
    // Placed by hand, as a layout given too little room places them: each control keeps its full size.
    QWidget window;
    window.resize(400, 200);
    auto* first = new QPushButton(QStringLiteral("A"), &window);
    auto* second = new QPushButton(QStringLiteral("B"), &window);
    // A covers x from 10 to 110 and B from 60 to 160, both 30 high, which gives the overlap of 50
    // x 30 reported below.
    first->setGeometry(10, 10, 100, 30);
    second->setGeometry(60, 10, 100, 30);
    // Two labels whose boxes overlap while their texts, at the top and at the bottom, do not.
    auto* top = new QLabel(QStringLiteral("Alfa"), &window);
    auto* bottom = new QLabel(QStringLiteral("Beta"), &window);
    top->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bottom->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The boxes share y from 100 to 140, but one text sits at 60 and the other ends near 180. That
    // this is not reported means labels are judged by their text, not by their box.
    top->setGeometry(10, 60, 200, 80);
    bottom->setGeometry(10, 100, 200, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList faults = TextFitFaults(&window);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("„A”"))) << faults.first().toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("overlap by 50 x 30 px"))) << faults.first().toStdString();

    // B now starts past the right edge of A at 110, which clears the first fault. The labels get
    // texts aligned to the top and 5 pixels apart, less than a line, so the remaining fault is
    // theirs.
    second->move(120, 10);
    bottom->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bottom->move(10, 65);
    faults = TextFitFaults(&window);
    ASSERT_EQ(faults.size(), 1) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults.first().contains(QStringLiteral("„Alfa”"))) << faults.first().toStdString();
}

TEST_F(AppFrameTest, WindowChecksFindCutHeadersDatesAndListItems)
{
    QWidget window;
    window.resize(900, 400);
    auto* layout = new QVBoxLayout(&window);
    // A plain table with a date shown.
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Data operacji"), QStringLiteral("Kwota")});
    model.setItem(0, 0, new QStandardItem(QStringLiteral("01.01.2026")));
    model.setItem(0, 1, new QStandardItem(QStringLiteral("1 234,56")));
    auto* table = new QTableView(&window);
    table->setModel(&model);
    layout->addWidget(table);
    // An empty list: its date column is judged by the widest date it would show.
    auto* grid = new TGridTableView(&window);
    TGridColumn* date = grid->CreateColumn();
    date->SetCaption(QStringLiteral("D"));
    date->SetValueType(TGridValueType::DateTime);
    // With no rows to measure, the check uses a sample date; it is the 28.12.2028 in the list of
    // expected faults.
    date->SetEditorKind(TGridEditorKind::Date);
    layout->addWidget(grid);
    auto* currencies = new QComboBox(&window);
    currencies->addItems({QStringLiteral("PLN"), QStringLiteral("Wszystkie waluty")});
    layout->addWidget(currencies);
    // A box one types into, with a name longer than the box.
    auto* buyer = new QComboBox(&window);
    buyer->setEditable(true);
    buyer->setEditText(QStringLiteral("Przedsiębiorstwo Handlowe Żuraw"));
    layout->addWidget(buyer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Room for about half a date: it cuts the caption and the cell of the first table, and the
    // date of the empty grid.
    const int narrow = QFontMetrics(table->font()).horizontalAdvance(QStringLiteral("01.01")) + 8;
    table->setColumnWidth(0, narrow);
    table->setColumnWidth(1, 200);
    grid->Header()->resizeSection(0, narrow); // as the user drags it
    currencies->setFixedWidth(QFontMetrics(currencies->font()).horizontalAdvance(QStringLiteral("Wszystkie")) + 30);
    buyer->setFixedWidth(QFontMetrics(buyer->font()).horizontalAdvance(QStringLiteral("Przedsiębiorstwo")) + 30);
    QApplication::processEvents();
    const QStringList faults = TextFitFaults(&window);
    // Column 0 of the table yields two faults, one for its caption and one for its cell; the grid
    // and the two boxes add one each. Finding each text once and five faults in total rules out
    // extra complaints.
    const struct {
        const char* Fault;
    } expected[] = {{"column „Data operacji”: needs"}, {"the date 01.01.2026 needs"}, {"the date 28.12.2028 needs"}, {"„Wszystkie waluty”: needs"},
                                    {"„Przedsiębiorstwo Handlowe Żuraw”: needs"}};
    for (const auto& e : expected)
        EXPECT_EQ(faults.filter(QString::fromUtf8(e.Fault)).size(), 1) << e.Fault << "\n" << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(faults.size(), 5) << faults.join(QLatin1Char('\n')).toStdString();

    table->setColumnWidth(0, 200);
    grid->Header()->resizeSection(0, 200);
    currencies->setFixedWidth(currencies->sizeHint().width());
    buyer->setFixedWidth(QFontMetrics(buyer->font()).horizontalAdvance(buyer->currentText()) + 60);
    QApplication::processEvents();
    EXPECT_TRUE(TextFitFaults(&window).isEmpty()) << TextFitFaults(&window).join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppFrameTest, ListColumnsShowCaptionsAndDatesWholeAndTheNamedTextColumnTakesTheSpareWidth)
{
    TOffscreenScreenSize screen(QSize(1920, 1080));
    ASSERT_TRUE(screen.Applied());
    struct TCase {
        int Scale;
        int Stretch; // creation number named by the window, or -1
        QString Widened;
    };
    // In the second case Status is named although Opis operacji is created wider, so being named
    // wins over width.
    const TCase cases[] = {
        {100, 2, QStringLiteral("Opis operacji")},
        {125, 4, QStringLiteral("Status")},
        {150, -1, QStringLiteral("Opis operacji")}, // none named: the widest text column, not the last numeric one
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %").arg(c.Scale).toStdString());
        SetAppScale(c.Scale, false);
        TAppCodeForm form(nullptr, QStringLiteral("Dokumenty"));
        TGridTableView* grid = form.AddGrid(form.Body());
        // Widths in pixels at 100 %, too small for the captions and dates, as a window may give them.
        AddGridColumn(grid, QStringLiteral("Lp."), TGridValueType::Integer, 20);
        AddGridDateColumn(grid, QStringLiteral("Data operacji"), 40);
        AddGridColumn(grid, QStringLiteral("Opis operacji"), TGridValueType::String, 160);
        AddGridColumn(grid, QStringLiteral("Rodzaj dowodu"), TGridValueType::String, 30);
        AddGridColumn(grid, QStringLiteral("Status"), TGridValueType::String, 40);
        AddGridColumn(grid, QStringLiteral("Kwota"), TGridValueType::Currency, 40);
        if (c.Stretch >= 0)
            SetGridStretchColumn(grid, c.Stretch);
        SetGridRowCount(grid, 2);
        for (int r = 0; r < 2; ++r) {
            SetGridValue(grid, r, 0, r + 1);
            SetGridDate(grid, r, 1, EncodeDate(2026, 12, 31));
            SetGridValue(grid, r, 2, QStringLiteral("Zakup materiałów"));
            SetGridValue(grid, r, 3, QStringLiteral("FV"));
            SetGridValue(grid, r, 4, QStringLiteral("Zatwierdzony"));
            SetGridValue(grid, r, 5, QVariant::fromValue(Currency::FromString(QStringLiteral("1234567.89"))));
        }
        form.AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, 2);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(60);
        QStringList faults = TextFitFaults(&form);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        // "Zatwierdzony" whole, as the dates and amounts.
        QHeaderView* header = grid->Header();
        const QFontMetrics cells(grid->Table()->font());
        // The text itself plus 4 pixels is the least the section may have, whatever the narrow
        // width asked for at creation.
        EXPECT_GE(header->sectionSize(4), cells.horizontalAdvance(QStringLiteral("Zatwierdzony")) + 4);
        EXPECT_GE(header->sectionSize(5), cells.horizontalAdvance(QStringLiteral("1 234 567,89")) + 4);

        // Widths are noted before the window grows, so that the loop below can find the one
        // section that changed.
        std::vector<int> before;
        for (int i = 0; i < header->count(); ++i)
            before.push_back(header->sectionSize(i));
        QWidget* viewport = grid->Table()->viewport();
        const int narrower = viewport->width();
        form.resize(form.width() + 300, form.height());
        // Waits for both a wider viewport and columns that fill it again, since comparing in
        // between would catch a layout half done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewport->width() > narrower && header->length() == viewport->width(); }));
        int widened = -1;
        for (int i = 0; i < header->count(); ++i) {
            if (header->sectionSize(i) == before[static_cast<size_t>(i)])
                continue;
            EXPECT_EQ(widened, -1) << "only one column takes the spare width";
            widened = i;
        }
        ASSERT_GE(widened, 0);
        EXPECT_EQ(grid->Table()->model()->headerData(widened, Qt::Horizontal).toString(), c.Widened);
        EXPECT_EQ(header->length(), grid->Table()->viewport()->width()) << "the columns take the list's whole width";
        form.close();
    }
    SetAppScale(100, false);
}

TEST_F(AppFrameTest, ClosingACardWithTypedDataAnyWayAsksBeforeDiscarding)
{
    struct TCase {
        const char* Name;
        bool Typed;      // the user types, rather than the window filling the field
        bool Card;       // "Zapisz" and "Anuluj"; otherwise only "Zamknij"
        bool Saved;      // "Zapisz" stored the typed data before closing
        // What the handler answers if a question comes. Where none is expected it is No, which
        // would keep the window open and so fail both checks at the end.
        int Answer;
        bool Asked;
        bool Closed;
    };
    const TCase cases[] = {
        {"typed, kept", true, true, false, mrNo, true, false},
        {"typed, discarded", true, true, false, mrYes, true, true},
        {"typed and saved", true, true, true, mrNo, false, true},
        {"filled in code", false, true, false, mrNo, false, true},
        {"a window that only closes", true, false, false, mrNo, false, true},
    };
    // Escape, the footer's "Anuluj", the title bar: every way ends in the same question.
    enum TWay { Escape, CancelButton, TitleBar };
    for (const TWay way : {Escape, CancelButton, TitleBar}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " / way " + std::to_string(way));
            QStringList asked;
            SetAppDialogHandler([&](const TAppDialogOptions& AOptions) {
                asked << AOptions.Message;
                return c.Answer;
            });
            TAppCodeForm form(nullptr, QStringLiteral("Osoba"));
            QLineEdit* name = form.AddText(form.Body(), QStringLiteral("Nazwisko:"));
            QPushButton* close = nullptr;
            if (c.Card) {
                // Saving here does no more than set a status without the error flag; after that
                // the typed text no longer counts as unsaved.
                form.AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [&form] { form.SetStatus(QStringLiteral("Zapisano.")); });
                close = form.AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
            } else
                close = form.AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
            form.show();
            QApplication::setActiveWindow(&form);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            // Same text both ways: typing marks the card as changed, setText() from code does not.
            if (c.Typed)
                TypeForTest(name, QStringLiteral("Kowalska"));
            else
                name->setText(QStringLiteral("Kowalska"));
            // The button is found by its caption, with the ampersand removed because a shortcut
            // letter may have been marked in it.
            if (c.Saved)
                for (QPushButton* b : form.Footer()->findChildren<QPushButton*>())
                    if (b->text().remove(u'&') == QStringLiteral("Zapisz"))
                        b->click();
            if (way == Escape)
                QTest::keyClick(&form, Qt::Key_Escape);
            else if (way == CancelButton)
                close->click();
            else
                form.close();
            EXPECT_EQ(asked, c.Asked ? QStringList{QStringLiteral("Odrzucić wszystkie niezapisane zmiany?")} : QStringList());
            EXPECT_EQ(!form.isVisible(), c.Closed);
        }
    }
}

TEST_F(AppFrameTest, AFieldsErrorGoesWhenTheFieldIsCorrected)
{
    TAppCodeForm form(nullptr, QStringLiteral("Konto"));
    QLineEdit* number = form.AddText(form.Body(), QStringLiteral("Numer:"));
    QLineEdit* name = form.AddText(form.Body(), QStringLiteral("Nazwa:"));
    form.AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [] {});
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // As a save refusing a field does: the message, then the field gets the focus.
    form.SetStatus(QStringLiteral("Numer konta jest wymagany."), true);
    // The focus moving here right after the message is what ties the error to this field.
    form.FocusControl(number);
    QApplication::processEvents();
    TypeForTest(name, QStringLiteral("Kasa"));
    EXPECT_EQ(form.StatusText(), QStringLiteral("Numer konta jest wymagany.")) << "another field leaves the message";
    // An edit of the field the error belongs to is enough to clear the message and its error flag;
    // nothing here checks the new number.
    TypeForTest(number, QStringLiteral("100"));
    EXPECT_TRUE(form.StatusText().isEmpty());
    EXPECT_FALSE(form.StatusIsError());
}

// A message that names no field (the focus stayed on the button) and a save's message both go with the
// next edit; a message the edit itself gave stays.
TEST_F(AppFrameTest, AMessageNamingNoFieldAndASavesMessageGoWithTheNextEdit)
{
    TAppCodeForm form(nullptr, QStringLiteral("Umowa"));
    QLineEdit* position = form.AddText(form.Body(), QStringLiteral("Stanowisko:"));
    QLineEdit* notes = form.AddText(form.Body(), QStringLiteral("Uwagi:"));
    // Reads the field when clicked, so the same button refuses the first time and saves the second
    // time.
    QPushButton* save = form.AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [&] {
        if (position->text().isEmpty())
            form.SetStatus(QStringLiteral("Podaj stanowisko."), true);
        else
            form.SetStatus(QStringLiteral("Zapisano umowę."));
    });
    // Runs within the edit itself, which is also what clears an old message; the new one set here
    // must survive that.
    QObject::connect(notes, &QLineEdit::textEdited, &form, [&] {
        if (notes->text().size() > 3)
            form.SetStatus(QStringLiteral("Uwagi: najwyżej 3 znaki."), true);
    });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The focus goes to the button first, so the error that follows belongs to no field and the
    // next edit in the form removes it.
    save->setFocus();
    save->click();
    QApplication::processEvents();
    ASSERT_EQ(form.StatusText(), QStringLiteral("Podaj stanowisko."));
    TypeForTest(position, QStringLiteral("Księgowa"));
    EXPECT_TRUE(form.StatusText().isEmpty()) << "the field is filled: the message goes";
    save->setFocus();
    save->click();
    QApplication::processEvents();
    ASSERT_EQ(form.StatusText(), QStringLiteral("Zapisano umowę."));
    TypeForTest(position, QStringLiteral(" główna"));
    EXPECT_TRUE(form.StatusText().isEmpty()) << "an edit after the save";
    // The fourth character passes the limit of 3 and sets the message. Events are run before the
    // check, so a clearing done late would be seen.
    TypeForTest(notes, QStringLiteral("abcd"));
    QApplication::processEvents();
    EXPECT_EQ(form.StatusText(), QStringLiteral("Uwagi: najwyżej 3 znaki.")) << "the edit's own message stays";
}
