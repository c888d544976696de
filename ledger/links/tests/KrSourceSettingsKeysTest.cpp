// The document settings window in the frame's checks (fit at every scale, focus chain), editable and
// view-only, and a settings change typed by keys alone: a category, a desk chosen and assigned to a
// register's row, saved.
#include "ledger/links/testing/KrBooksFlowSupport.h"
#include "ledger/links/testing/KrLinkTestSupport.h"

#include "finance/cash/uCashDeskRepository.h"
#include "fiscal/uFiscalRepository.h"
#include "ledger/links/uKrLinkSettingsForm.h"
#include "platform/widgets/GridView.h"
#include "ui/testing/uAppKeyScript.h"
#include "ui/testing/uAppWindowCatalog.h"
#include "ui/testing/uAppWindowParts.h"

#include <QApplication>
#include <QComboBox>
#include <QTableView>
#include <QTimer>

namespace {

// The books of the flow tests with a cash desk and a register card.
struct TKrSourceSettingsBook : KrBooksFlowTest {
    // The desk is saved before DeskId is read, because the test later compares this id with what
    // the window shows and what the settings store. The register is saved without a desk, so the
    // assignment found at the end can come just from the keys typed.
    TKrSourceSettingsBook()
    {
        TCashDeskRepository cash(&Db.Connection(), Firm.Id);
        cash.CreateSchema();
        TCashDesk desk = TCashDesk::NewDesk(Firm.Id, EncodeDate(2026, 1, 1));
        desk.Symbol = QStringLiteral("KG");
        desk.Name = QString::fromUtf8("Kasa główna");
        cash.SaveDesk(desk, QStringLiteral("admin"));
        DeskId = desk.Id;
        TFiscalRepository fiscal(&Db.Connection(), Firm.Id);
        fiscal.CreateSchema();
        TFiscalDevice device;
        device.DeviceNo = QStringLiteral("ABC12345678");
        device.RegistrationNo = QStringLiteral("EW-1");
        device.Name = QStringLiteral("Kasa sklepu");
        device.ActiveFrom = EncodeDate(2024, 1, 1);
        fiscal.SaveDevice(device);
    }
    // The empty body makes the fixture a concrete class, so it can be created as a plain local or
    // shared object outside TEST_F.
    void TestBody() override {}
    TKrBooksContext* Books() { return &Context; }
    qint32 FirmId() const { return Firm.Id; }
    // Swaps the user of the context for one holding just upView. The sample calls it before the
    // window is built, so the window meets the restricted user from its construction on.
    void ViewOnly() { Context.SetUser(KrLinkUser({upView})); }
    qint32 DeskId = 0;
};

TAppWindowSample KrSourceSettingsSample(bool AViewOnly)
{
    auto book = std::make_shared<TKrSourceSettingsBook>();
    if (AViewOnly)
        book->ViewOnly();
    // The window gets a raw pointer to the context inside the book, so the book is handed over
    // with it as a shared pointer. Without that the context would be gone when this function
    // returns.
    return AppWindowSample(std::make_unique<TfrmKrSourceSettings>(nullptr, book->Books()), book);
}

} // namespace

ARDENO_APP_WINDOW(KrSourceSettingsForm, [] { return KrSourceSettingsSample(false); });
ARDENO_APP_WINDOW(KrSourceSettingsFormViewOnly, [] { return KrSourceSettingsSample(true); });

TEST(KrSourceSettingsKeys, ACategoryAndARegistersDeskAreSetAndSavedByKeysOnly)
{
    TKrSourceSettingsBook book;
    bool accepted = false;
    TKeyScript script;
    const auto form = [] { return Modal<TfrmKrSourceSettings>(); };
    // Each step has a name, a condition to wait for and an action. The form is looked up afresh in
    // every condition and action, since it does not exist before the first step and is gone after
    // the last.
    script.Then("the window", [&] { return form() != nullptr; }, [&] {
        AltFor(form(), QStringLiteral("Usługi:"));
        // Ctrl+A selects whatever the field already holds, so the typed text replaces it. The text
        // is typed in lower case and is expected to be stored as SERWIS.
        PressKey(Qt::Key_A, Qt::ControlModifier);
        TypeText(QStringLiteral("serwis"));
        AltFor(form(), QStringLiteral("Kasy fiskalne"));
    });
    script.Then("the registers' tab", [&] { return form() && WindowPart<QComboBox>(form(), "Kasa gotówkowa:")->isVisible(); }, [&] {
        AltFor(form(), QStringLiteral("Kasa gotówkowa:"));
        // One Down moves the choice to index 1, which the next step waits for before going on.
        PressKey(Qt::Key_Down);
    });
    script.Then("the desk chosen", [&] { return form() && WindowPart<QComboBox>(form(), "Kasa gotówkowa:")->currentIndex() == 1; }, [&] {
        // Tab on into the list of registers, Down to the register's own row, Enter assigns.
        QTableView* grid = WindowPart<TGridTableView>(form(), "grdDevices")->Table();
        // The limit of ten Tabs keeps a broken focus chain from looping forever. If the grid is
        // not reached, the desk is not assigned and the script reports the next step as stuck.
        for (int i = 0; i < 10 && QApplication::focusWidget() != grid; ++i)
            PressKey(Qt::Key_Tab);
        // Home fixes the starting row, so that one Down ends on row 1, the row DeskAt(1) reads,
        // wherever the grid's cursor was before.
        PressKey(Qt::Key_Home);
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Return);
    });
    script.Then("the register's desk", [&] { return form() && form()->DeskAt(1) == book.DeskId; },
                [&] { AltFor(form(), QStringLiteral("Zapisz")); });
    script.Then("closed", [&] { return accepted; }, [] {});
    // Execute blocks until the window closes, so it is queued to start once the script runs the
    // event loop. The lambda holds references to locals, which is sound as long as Run returns
    // after the window has closed.
    QTimer::singleShot(0, [&] { accepted = TfrmKrSourceSettings::Execute(book.Books()); });
    const QString stuck = script.Run(20000);
    ASSERT_TRUE(stuck.isEmpty()) << "stuck at " << stuck.toStdString();

    // The settings are loaded again through the context, so the checks below prove what was saved
    // and not just what the window displayed.
    const TKrCompanySourceSettings stored = book.Books()->Settings().Load(book.FirmId());
    EXPECT_EQ(stored.Sources.Sales.ServicesCategory, QStringLiteral("SERWIS"));
    ASSERT_EQ(stored.Sources.FiscalDesks.size(), 1);
    EXPECT_EQ(stored.Sources.FiscalDesks[0].DeviceNo, QStringLiteral("ABC12345678"));
    EXPECT_EQ(stored.Sources.FiscalDesks[0].CashDeskId, book.DeskId);
}
