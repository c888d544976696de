// The main window's items of the purchase, KSeF, archive, VAT and bank modules over fake registrations:
// where each stands with its caption, hint and icon, which rights and conditions show it, the VAT status
// read again after the VAT settings, and the old pins of the archive's items.

#include "shell/uVerbilMainForm.h"

#include "ShellTestSupport.h"
#include "db/uCompanyRepository.h"
#include "platform/rtl/Exception.h"
#include "shell/uAppMdiPins.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppIcons.h"
#include "ui/uAppMdi.h"
#include "users/menu/uMenuPermissions.h"

#include <QAction>
#include <QToolBar>
#include <QWidget>

namespace {

// The keys serve as window keys, as captions of the fakes and as expected values. Opened is
// compared with this list followed by RibbonItemsTestActions, so the order here is also the order
// in which the first test triggers the items.
const QStringList RibbonItemsTestWindows = {"PURCHASES", "KSEF_INBOX", "DOCUMENTS", "JPK_VAT", "VAT_UE", "VAT_EXEMPTION"};
const QStringList RibbonItemsTestActions = {"ShowKsefSettings", "ScanDocument",      "ShowOcrSettings",   "ShowJpkFa",
                                            "ShowVatProportion", "ShowVatSettings", "ShowBankStatement",
                                            "ArrearsInterest"};

// Puts fake windows and actions behind the real main form and notes in Opened which of them ran.
// The hooks capture the fixture and read its flags at each call, so a test steers the form by
// setting a flag before the form asks. The session starts as an administrator on a connected
// SQLite database.
class VerbilRibbonItemsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        for (const QString& key : RibbonItemsTestWindows) {
            TVerbilDocumentWindow w;
            w.Key = key;
            w.Title = key;
            // Prepare only hands back a factory. The key is noted inside the factory, so Opened
            // proves that a window was created and not merely prepared.
            w.Prepare = [this, key](TVerbilDocuments&) -> TVerbilWindowFactory {
                return [this, key] {
                    Opened << key;
                    return new QWidget();
                };
            };
            RegisterDocumentWindow(w);
        }
        for (const QString& name : RibbonItemsTestActions) {
            TVerbilDocumentAction a;
            a.Name = name;
            a.Title = name;
            a.Run = [this, name](TVerbilDocuments&) {
                Opened << name;
                // Plays the part of saving in the settings window: what the status hook answers
                // changes only while this action runs. The form can notice it only by asking the
                // hook again afterwards.
                if (name == QStringLiteral("ShowVatSettings")) Exempt = SavedExempt;
            };
            RegisterDocumentAction(a);
        }
        // This hook and the two below stand in for the checks of the archive, the scanner and the
        // VAT history. They ignore the session passed in and answer from the fixture's flags.
        VerbilMainHooks().ArchiveSupported = [this](const TVerbilSession&) { return ArchiveWorks; };
        VerbilMainHooks().ScannerAvailable = [this] { return ScannerWorks; };
        VerbilMainHooks().CompanyWasVatExempt = [this](const TVerbilSession&) {
            // A filled VatError replaces the answer with an exception, which is how a test
            // simulates a failed read of the VAT settings.
            if (!VatError.isEmpty()) throw Exception(VatError);
            return Exempt;
        };
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(SqliteParams())) << Session.Database->LastError().toStdString();
        // The repository works on the connection inside Session.Database, so the database has to
        // exist and be connected first.
        Session.Companies = std::make_shared<TCompanyRepository>(&Session.Database->UniConnection());
        Session.Company.Id = 3;
        Session.Company.ShortName = QStringLiteral("Alfa");
        Session.User.Id = 1;
        Session.User.Login = QStringLiteral("admin");
        Session.User.IsAdmin = true;
    }
    void TearDown() override
    {
        // The form goes first, while the session, the registrations and the hooks it was built
        // with still exist.
        Form.reset();
        ClearDocumentRegistrations();
        VerbilRibbonBuilders().clear();
        // Assigning a fresh object drops the lambdas that captured this fixture; left in place
        // they would point to a destroyed object in the next test.
        VerbilMainHooks() = TVerbilMainHooks();
        CloseSession(Session);
        ShellTest::TearDown();
    }

    // Builds the form from the flags and the session as they stand now, so a test sets them before
    // the call. Form keeps ownership; the returned pointer is valid until Form is replaced or
    // reset.
    TfrmVerbilMain* Open()
    {
        Form = std::make_unique<TfrmVerbilMain>();
        Form->Initialize(Session);
        return Form.get();
    }

    // Gives the captions in the order ItemsOf returns them. An unknown group gives an empty list,
    // so a comparison fails with a readable message instead of crashing.
    QStringList Captions(const QString& AGroup) const
    {
        QStringList r;
        if (QToolBar* bar = Form->RibbonGroup(AGroup))
            for (QAction* a : TAppRibbonLayout::ItemsOf(bar)) r << a->text();
        return r;
    }

    // Keys of the items above that the user sees, in the order of the lists.
    QStringList VisibleKeys() const
    {
        QStringList r;
        // An item that is missing and one that is hidden are both left out. Visibility is a flag
        // of the QAction itself, so the form need not be shown on screen.
        for (const QString& key : RibbonItemsTestWindows + RibbonItemsTestActions)
            if (QAction* a = Form->RibbonItem(key); a && a->isVisible()) r << key;
        // The result ends up alphabetical, so an expected list has to be sorted as well before it
        // is compared.
        r.sort();
        return r;
    }

    // Makes a user whose rights come only from the permissions passed in; unlike the fixture's own
    // user, IsAdmin is not set here.
    static TUser ClerkWith(const QList<TFunctionPermission>& APermissions)
    {
        TUser u;
        u.Id = 2;
        u.Login = QStringLiteral("anna");
        u.Permissions = APermissions;
        return u;
    }

    TVerbilSession Session;
    std::unique_ptr<TfrmVerbilMain> Form;
    // Log of the fakes that ran, in the order they ran; a repeated run would appear twice.
    QStringList Opened;
    bool ArchiveWorks = true;
    bool ScannerWorks = true;
    // What the status hook answers at this moment, whereas SavedExempt is what the fake
    // ShowVatSettings will copy into it when triggered.
    bool Exempt = true;
    bool SavedExempt = true;
    QString VatError;
};

} // namespace

TEST_F(VerbilRibbonItemsTest, EachItemStandsOnceInItsGroupWithItsCaptionHintAndIcon)
{
    Open();
    struct Case {
        const char* Key;
        const char* Caption;
        TAppIcon Icon;
        const char* Group;
        const char* Tab;
        const char* HintStart;
    };
    using enum TAppIcon;
    const Case cases[] = {
        {"PURCHASES", "Dokumenty zakupu", aiDownload, "Zakupy", "Start", "Dokumenty zakupu (faktury, rachunki"},
        {"KSEF_INBOX", "Faktury z KSeF", aiVerify, "KSeF", "Start", "Pobieranie faktur zakupu i sprzedaży z KSeF"},
        {"ShowKsefSettings", "Ustawienia KSeF", aiSettings, "KSeF", "Start", "Środowisko KSeF i dane dostępowe"},
        {"DOCUMENTS", "Archiwum dokumentów", aiFolder, "Dokumenty", "Start", "Skany i pliki dokumentów spoza KSeF"},
        {"ScanDocument", "Skanuj dokument", aiPrint, "Dokumenty", "Start", "Skan dokumentu ze skanera"},
        {"ShowOcrSettings", "Ustawienia OCR", aiSettings, "Dokumenty", "Start", "Rozpoznawanie tekstu skanów na tym komputerze"},
        {"JPK_VAT", "Ewidencja VAT i JPK", aiServer, "VAT", "Podatki", "Ewidencja VAT i JPK_V7: plik"},
        {"ShowJpkFa", "JPK_FA", aiServer, "VAT", "Podatki", "Plik JPK_FA faktur sprzedaży"},
        {"VAT_UE", "VAT-UE", aiServer, "VAT", "Podatki", "Informacja podsumowująca VAT-UE"},
        {"ShowVatProportion", "Proporcja VAT", aiPercent, "VAT", "Podatki", "Proporcja odliczenia VAT (art. 90)"},
        {"VAT_EXEMPTION", "Zwolnienie z VAT", aiVerify, "VAT", "Podatki", "Limit zwolnienia podmiotowego z VAT (art. 113)"},
        {"ShowVatSettings", "Ustawienia VAT", aiSettings, "Ustawienia", "Podatki", "Ustawienia VAT spółki: status podatnika"},
        {"ShowBankStatement", "Wyciąg bankowy", aiDownload, "Bank", "Finanse", "Wyciąg bankowy: import, rozliczenie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        QAction* item = Form->RibbonItem(QString::fromUtf8(c.Key));
        // Stops the test here, because the checks below dereference the item.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), QString::fromUtf8(c.Caption));
        EXPECT_TRUE(item->toolTip().startsWith(QString::fromUtf8(c.HintStart))) << item->toolTip().toStdString();
        // QIcon has no comparison of its own, so both icons are rendered at 32 by 32 and compared
        // as images.
        EXPECT_EQ(item->icon().pixmap(32, 32).toImage(), AppIconPixmap(c.Icon, 32).toImage());
        QToolBar* bar = TAppRibbonLayout::BarOf(Form->Ribbon(), item);
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->windowTitle(), QString::fromUtf8(c.Group));
        // Goes from the bar to the tab page that holds it, and from the index of that page to the
        // tab's caption.
        EXPECT_EQ(Form->Ribbon()->tabText(Form->Ribbon()->indexOf(TAppRibbonLayout::TabOf(Form->Ribbon(), bar))), QString::fromUtf8(c.Tab));
        EXPECT_TRUE(item->isVisible());
    }
    // Main items first, in the order of the layout, each once.
    EXPECT_EQ(Captions(QStringLiteral("Dokumenty")), (QStringList{"Skanuj dokument", "Archiwum dokumentów", "Ustawienia OCR"}));
    // The whole list is compared, so an extra, doubled or misplaced item in the group fails too.
    EXPECT_EQ(Captions(QStringLiteral("VAT")),
              (QStringList{"Ewidencja VAT i JPK", "JPK_FA", "VAT-UE", "Proporcja VAT", "Zwolnienie z VAT"}));
    EXPECT_EQ(Captions(QStringLiteral("KSeF")), (QStringList{"Faktury z KSeF", "Ustawienia KSeF"}));
    EXPECT_EQ(Captions(QStringLiteral("Ustawienia")), QStringList{"Ustawienia VAT"});

    // Each item opens its own window or runs its own action.
    for (const QString& key : RibbonItemsTestWindows + RibbonItemsTestActions) Form->RibbonItem(key)->trigger();
    // Each trigger must add exactly one key. An item wired to the wrong window, or run twice,
    // would break the match with the loop's order.
    EXPECT_EQ(Opened, RibbonItemsTestWindows + RibbonItemsTestActions);
    TAppMdi::FreeAll();
}

TEST_F(VerbilRibbonItemsTest, RightsAndConditionsDecideWhatTheUserSees)
{
    const QStringList all = [] {
        QStringList r = RibbonItemsTestWindows + RibbonItemsTestActions;
        r.sort();
        return r;
    }();
    auto sorted = [](QStringList AKeys) {
        AKeys.sort();
        return AKeys;
    };
    // Removes keys from the already sorted list, so the result stays sorted and can be compared
    // with VisibleKeys directly.
    auto allBut = [&all](const QStringList& AHidden) {
        QStringList r = all;
        for (const QString& key : AHidden) r.removeAll(key);
        return r;
    };
    // One row is one form: the rights of the user, the state of the archive, the company and the
    // VAT status, and the keys that must then be visible.
    struct Case {
        const char* Name;
        QList<TFunctionPermission> Rights; // empty: the administrator
        bool ArchiveWorks;
        bool Editable;
        bool Exempt;
        QStringList Visible;
    };
    // The two JPK_VAT rows differ in two ways. With view and an exempt company the register is
    // hidden and VAT_EXEMPTION shows; with edit and no exemption JPK_VAT appears and VAT_EXEMPTION
    // goes. The rows holding only upEdit also show that edit covers what view opens: DOCUMENTS
    // with upEdit gives the archive and the OCR settings, plus scanning.
    const Case cases[] = {
        {"administrator", {}, true, true, true, all},
        {"view on JPK_VAT: the lists but not the register", {{"JPK_VAT", TUserPermissions{upView}}}, true, true, true,
         {"VAT_UE", "ShowVatProportion", "VAT_EXEMPTION"}},
        {"edit on JPK_VAT", {{"JPK_VAT", TUserPermissions{upEdit}}}, true, true, false, {"JPK_VAT", "VAT_UE", "ShowVatProportion"}},
        {"view on the tax settings is not enough", {{"TAX_SETTINGS", TUserPermissions{upView}}}, true, true, true, {}},
        {"edit on the tax settings", {{"TAX_SETTINGS", TUserPermissions{upEdit}}}, true, true, true, {"ShowVatSettings"}},
        {"JPK_FA goes with the invoices", {{"INVOICES", TUserPermissions{upView}}}, true, true, true, {"ShowJpkFa"}},
        {"bank statement and interest calculator with the settlements", {{"SETTLEMENTS", TUserPermissions{upView}}}, true, true, true,
         {"ShowBankStatement", "ArrearsInterest"}},
        {"view on the archive: no scanning", {{"DOCUMENTS", TUserPermissions{upView}}}, true, true, true,
         {"DOCUMENTS", "ShowOcrSettings"}},
        {"edit on the archive", {{"DOCUMENTS", TUserPermissions{upEdit}}}, true, true, true, {"DOCUMENTS", "ScanDocument", "ShowOcrSettings"}},
        {"a company that may not be edited", {}, true, false, true, allBut({"ScanDocument"})},
        {"an archive not working on the database", {}, false, true, true,
         allBut({"DOCUMENTS", "ScanDocument", "ShowOcrSettings"})},
        {"never exempt", {}, true, true, false, allBut({"VAT_EXEMPTION"})},
        {"purchases and KSeF", {{"PURCHASES", TUserPermissions{upView}}, {"KSEF_INBOX", TUserPermissions{upView}}, {"KSEF_SETTINGS", TUserPermissions{upView}}},
         true, true, true, {"PURCHASES", "KSEF_INBOX", "ShowKsefSettings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ArchiveWorks = c.ArchiveWorks;
        ScannerWorks = true;
        Exempt = c.Exempt;
        // A copy for this row only. Changing its user or dropping its repository leaves the
        // fixture's administrator session intact for the next row.
        TVerbilSession session = Session;
        if (!c.Rights.isEmpty()) session.User = ClerkWith(c.Rights);
        // A session without the company repository stands for a company that may not be edited.
        // Only ScanDocument is expected to disappear.
        if (!c.Editable) session.Companies.reset();
        Form = std::make_unique<TfrmVerbilMain>();
        Form->Initialize(session);
        EXPECT_EQ(VisibleKeys(), sorted(c.Visible));
    }

    // Where no scanner can be reached "Skanuj dokument" is not offered at all, whatever the rights.
    ScannerWorks = false;
    Form = std::make_unique<TfrmVerbilMain>();
    Form->Initialize(Session);
    EXPECT_EQ(VisibleKeys(), allBut({"ScanDocument"}));
    ScannerWorks = true;

    // Without a database the archive's items are hidden whatever the rights, and no VAT status is asked.
    ArchiveWorks = true;
    // Used as a tripwire: if the form asked for the status, the hook would throw this text and the
    // failure would be logged. The last check of the test looks for its absence in the log.
    VatError = QStringLiteral("nie pytano");
    TVerbilSession offline = Session;
    offline.Database.reset();
    Form = std::make_unique<TfrmVerbilMain>();
    Form->Initialize(offline);
    for (const char* key : {"DOCUMENTS", "ScanDocument", "ShowOcrSettings", "VAT_EXEMPTION"})
        EXPECT_FALSE(Form->RibbonItem(QString::fromUtf8(key))->isVisible()) << key;
    EXPECT_FALSE(LogText().contains(QStringLiteral("nie pytano")));
}

TEST_F(VerbilRibbonItemsTest, VatSettingsChangeTheExemptionItemAtOnceAndAnUnreadStatusOnlyHidesIt)
{
    // Has to be set before Open, since the status is read while the form is initialized.
    Exempt = false;
    Open();
    QAction* exemption = Form->RibbonItem(QStringLiteral("VAT_EXEMPTION"));
    ASSERT_TRUE(exemption);
    EXPECT_FALSE(exemption->isVisible());
    EXPECT_FALSE(Form->VatEverExempt());

    SavedExempt = true; // the settings window stores an exempt version
    // The fake copies SavedExempt into Exempt, then the form must read the status again. The same
    // action pointer is checked afterwards, so the item is updated in place and the ribbon is not
    // rebuilt.
    Form->RibbonItem(QStringLiteral("ShowVatSettings"))->trigger();
    EXPECT_TRUE(Form->VatEverExempt());
    EXPECT_TRUE(exemption->isVisible());
    EXPECT_TRUE(TMenuPermissions::IsItemVisible(Form->RibbonGroup(QStringLiteral("VAT"))));

    SavedExempt = false; // and takes it away again
    Form->RibbonItem(QStringLiteral("ShowVatSettings"))->trigger();
    EXPECT_FALSE(exemption->isVisible());

    // Other actions leave the status as it was read.
    Exempt = true;
    // Exempt is already true here, yet the item stays hidden, which proves that this action causes
    // no new reading.
    Form->RibbonItem(QStringLiteral("ShowVatProportion"))->trigger();
    EXPECT_FALSE(exemption->isVisible());

    VatError = QStringLiteral("baza danych jest zajęta");
    // Reads the status again, and this time the hook throws. Exempt is still true, so the item is
    // hidden because of the failed read and not because of the answer. The error must not escape
    // from this call, and the other VAT items must stay.
    Form->UpdateUserInfo();
    EXPECT_FALSE(exemption->isVisible());
    EXPECT_TRUE(Form->RibbonItem(QStringLiteral("JPK_VAT"))->isVisible());
    EXPECT_TRUE(LogText().contains(QStringLiteral("Nie odczytano ustawień VAT firmy: baza danych jest zajęta"))) << LogText().toStdString();
}

TEST_F(VerbilRibbonItemsTest, PinsOfTheOldArchiveGroupFindTheItemsInDocuments)
{
    Open();
    // A pin path is the group and the caption joined by a bar. These paths name the former group
    // Archiwum, while the items now stand in Dokumenty.
    for (const auto& [oldPath, key] : {std::pair{"Archiwum|Archiwum dokumentów", "DOCUMENTS"}, std::pair{"Archiwum|Skanuj dokument", "ScanDocument"},
                                       std::pair{"Archiwum|Ustawienia OCR", "ShowOcrSettings"}}) {
        SCOPED_TRACE(oldPath);
        QAction* item = Form->RibbonItem(QString::fromUtf8(key));
        ASSERT_TRUE(item);
        // Compares pointers: the old path must lead to the very action on the ribbon, not to one
        // with the same caption.
        EXPECT_EQ(TAppMdiPins::FindItem(QString::fromUtf8(oldPath)), item);
    }
    // Proporcja VAT does exist, but in the group VAT. An old group name must not make the search
    // fall back to the caption alone.
    EXPECT_EQ(TAppMdiPins::FindItem(QStringLiteral("Archiwum|Proporcja VAT")), nullptr);
}
