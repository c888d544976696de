// The windows of goods and stock, the cash register, the books' document settings, the corrections and the
// maker's content, each opened from the ribbon of the real main window on a 1366 × 768 screen at 100, 125
// and 150 %: the administrator gets it with its writes, a user who holds nothing but the view right of its
// module gets it read-only and is refused a write; a user without the stock right gets the catalogues only.

#include "AppTestSupport.h"
#include "corrections/uCorrectionRepository.h"
#include "fiscal/uFiscalObligationRepository.h"
#include "fiscal/uFiscalRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "platform/testing/MessageOf.h"
#include "shell/uVerbilRibbonItems.h"
#include "stock/hub/uStockWindows.h"
#include "stock/uPriceLists.h"
#include "stock/uProductRepository.h"
#include "stock/windows/uStockDocumentsForm.h"
#include "stock/windows/uStockJpkMagForm.h"
#include "ui/testing/uAppWindowParts.h"

#include <QAction>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// One window of the ribbon: its item, the tab and group it stands in, a write of what it keeps, made as the
// signed-in user (none where the window's own test makes it), and the buttons a viewer keeps on purpose
// ("|" between them): they open a read-only editor, or what they would store is refused with the rights message.
struct TWaveWindowCase {
    const char* Key;
    const char* Tab;
    const char* Group;
    void (*Write)(TVerbilSession& ASession);
    const char* ViewerKeeps = "";
};

void WaveWriteProduct(TVerbilSession& S)
{
    TProduct product = NewProduct(S.Company.Id, TProductKind::pkGoods);
    product.Code = QStringLiteral("TOW-WAVE");
    product.Name = QStringLiteral("Kubek");
    S.Products->SaveProduct(product, S.User.Login);
}

void WaveWriteStockDocument(TVerbilSession& S)
{
    TStockDocument document = NewStockDocument(S.Company.Id, TStockDocumentKind::sdkReceipt, EncodeDate(2027, 1, 15));
    S.Products->SaveDocument(document, S.User.Login);
}

void WaveWritePriceList(TVerbilSession& S)
{
    TPriceListRepository lists(S.Products.get());
    TPriceList list;
    list.InitNew(S.Company.Id);
    list.Name = QStringLiteral("Hurt");
    lists.SavePriceList(list, S.User.Login);
}

void WaveWriteFiscalDevice(TVerbilSession& S)
{
    TFiscalRepository fiscal(&S.Database->UniConnection(), S.Company.Id);
    TFiscalDevice device;
    device.CompanyId = S.Company.Id;
    device.DeviceNo = QStringLiteral("ABC12345678");
    device.Name = QStringLiteral("Kasa 1");
    fiscal.SaveDevice(device);
}

void WaveWriteObligation(TVerbilSession& S)
{
    TFiscalObligationRepository obligation(&S.Database->UniConnection(), S.Company);
    TFiscalObligationSettings settings;
    settings.CompanyId = S.Company.Id;
    obligation.SaveSettings(settings, S.User.Login);
}

void WaveWriteCorrection(TVerbilSession& S)
{
    TCorrectionRepository corrections(&S.Database->UniConnection());
    corrections.Close(1, TCorrectionState::cstDone, S.User.Login, QString());
}

const TWaveWindowCase WaveWindowCases[] = {
    {"PRODUCTS", "Kartoteki", "Towary i magazyn", WaveWriteProduct, "Edytuj"},
    {"PRODUCTS_SERVICES", "Kartoteki", "Towary i magazyn", WaveWriteProduct, "Edytuj"},
    {"STOCK", "Kartoteki", "Towary i magazyn", WaveWriteStockDocument},
    {"STOCK_ORDERS", "Kartoteki", "Towary i magazyn", WaveWriteStockDocument},
    {"STOCK_PRICELISTS", "Kartoteki", "Towary i magazyn", WaveWritePriceList, "Nowy cennik|Usuń"},
    {"STOCK_INVENTORY", "Kartoteki", "Towary i magazyn", WaveWriteStockDocument},
    {"STOCK_BATCHES", "Kartoteki", "Towary i magazyn", WaveWriteStockDocument},
    {"STOCK_ASSEMBLY", "Kartoteki", "Towary i magazyn", WaveWriteStockDocument},
    {"FISCAL", "Start", "Sprzedaż", WaveWriteFiscalDevice},
    {"FISCAL_OBLIGATION", "Start", "Sprzedaż", WaveWriteObligation},
    {"KR_SOURCE_SETTINGS", "Księgi", "Ustawienia ksiąg", nullptr},
    {"CORRECTIONS", "Podatki", "Korekty", WaveWriteCorrection},
};

// The function whose right guards an item, and whether its window is modal.
struct TWaveItemRight {
    QString FunctionCode;
    bool Modal = false;
};

TWaveItemRight WaveItemRightOf(const QString& AKey)
{
    TStockWindowEntry stock;
    if (TStockWindows::Find(AKey, stock)) return {stock.FunctionCode, false};
    for (const TVerbilDocumentItem& item : VerbilDocumentItems())
        if (item.Key == AKey) return {item.FunctionCode, item.IsAction};
    for (const TKrWindowEntry& entry : TKrWindowCatalog::Entries())
        if (entry.Key == AKey) return {entry.FunctionCode, entry.Kind == kwkModal};
    return {};
}

bool WaveShowsReadOnlyNotice(const QStringList& ATexts)
{
    static const QRegularExpression notice(QStringLiteral("tylko (do )?podgląd|brak (uprawnie|prawa)"), QRegularExpression::CaseInsensitiveOption);
    return std::any_of(ATexts.begin(), ATexts.end(), [](const QString& t) { return t.contains(notice); });
}

class WaveWindowsRibbonTest : public AppTest {
protected:
    // The window of the item at the three scales, checked each time and inspected while it is open.
    void ExpectItemPasses(const QString& AKey, bool AModal, const std::function<void(QWidget*)>& AInspect)
    {
        if (AModal) ExpectModalFromRibbonPasses<QWidget>(AKey, AInspect);
        else ExpectTabFromRibbonPasses<QWidget>(AKey, AKey, AInspect);
    }

    // The JPK_MAG window from its button of the stock documents, at the three scales.
    void ExpectJpkMagPasses(const std::function<void(QWidget*)>& AInspect)
    {
        Click(QStringLiteral("STOCK"));
        auto* documents = qobject_cast<TfrmStockDocuments*>(TAppMdi::FindWindow(QStringLiteral("STOCK")));
        ASSERT_TRUE(documents);
        QPushButton* button = WindowPart<QPushButton>(documents, "JPK_MAG...");
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
        ExpectModalPasses<TfrmStockJpkMag>(QStringLiteral("JPK_MAG"), [button] { button->click(); },
                                           [&](TfrmStockJpkMag* AForm) { AInspect(AForm); });
        documents->close();
    }
};

class WaveWindowsRibbonCaseTest : public WaveWindowsRibbonTest, public ::testing::WithParamInterface<TWaveWindowCase> {};

TEST_P(WaveWindowsRibbonCaseTest, OpensForTheAdministratorAndReadOnlyForAViewOnlyUser)
{
    const TWaveWindowCase& c = GetParam();
    const QString key = QString::fromLatin1(c.Key);
    const TWaveItemRight right = WaveItemRightOf(key);
    ASSERT_FALSE(right.FunctionCode.isEmpty()) << "no window of the program under " << c.Key;
    SetScreenSize(QSize(1366, 768));
    ASSERT_FALSE(HasFatalFailure());
    OpenMain();

    QAction* item = Main->RibbonItem(key);
    ASSERT_TRUE(item) << "no ribbon item";
    QToolBar* bar = TAppRibbonLayout::BarOf(Main->Ribbon(), item);
    ASSERT_TRUE(bar);
    const int tab = Main->Ribbon()->indexOf(TAppRibbonLayout::TabOf(Main->Ribbon(), bar));
    EXPECT_EQ(Main->Ribbon()->tabText(tab), QString::fromUtf8(c.Tab));
    EXPECT_EQ(bar->windowTitle(), QString::fromUtf8(c.Group));

    {
        SCOPED_TRACE("the administrator");
        ExpectItemPasses(key, right.Modal, [](QWidget* AForm) {
            EXPECT_FALSE(WaveShowsReadOnlyNotice(ShownTexts(AForm))) << ShownTexts(AForm).join(QStringLiteral(" | ")).toStdString();
        });
        EXPECT_TRUE(Dialogs.isEmpty()) << Dialogs.value(0).Message.toStdString();
        if (c.Write) {
            const QString answer = MessageOf([&] { c.Write(Session); });
            EXPECT_FALSE(answer.startsWith(QStringLiteral("Brak uprawnienia"))) << answer.toStdString();
        }
    }
    Main.reset();

    SCOPED_TRACE("a user with the view right of " + right.FunctionCode.toStdString() + " only");
    SignInStoredClerk({{right.FunctionCode, TUserPermissions{upView}}});
    ASSERT_FALSE(HasFatalFailure());
    OpenMain();
    ASSERT_TRUE(Main->RibbonItem(key) && Main->RibbonItem(key)->isVisible()) << "the view right does not offer the item";
    ExpectItemPasses(key, right.Modal, [&c](QWidget* AForm) {
        QStringList writes = WriteButtons(AForm, true);
        for (const QString& kept : QString::fromUtf8(c.ViewerKeeps).split(QLatin1Char('|'))) writes.removeAll(kept);
        EXPECT_TRUE(writes.isEmpty()) << "enabled for a view-only user: " << writes.join(QStringLiteral(", ")).toStdString();
    });
    EXPECT_TRUE(Dialogs.isEmpty()) << Dialogs.value(0).Message.toStdString();
    if (c.Write) {
        const QString refused = MessageOf([&] { c.Write(Session); });
        EXPECT_TRUE(refused.startsWith(QStringLiteral("Brak uprawnienia"))) << "the write was not refused for its right: " << refused.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Ribbon, WaveWindowsRibbonCaseTest, ::testing::ValuesIn(WaveWindowCases),
                         [](const ::testing::TestParamInfo<TWaveWindowCase>& AInfo) { return std::string(AInfo.param.Key); });

TEST_F(WaveWindowsRibbonTest, TheJpkMagWindowOpensFromTheStockDocumentsForTheAdministratorAndAViewer)
{
    SetScreenSize(QSize(1366, 768));
    ASSERT_FALSE(HasFatalFailure());
    OpenMain();
    ExpectJpkMagPasses([](QWidget* AForm) { EXPECT_EQ(qobject_cast<TfrmStockJpkMag*>(AForm)->TitleText(), QStringLiteral("JPK_MAG")); });
    Main.reset();

    SignInStoredClerk({{QStringLiteral("STOCK"), TUserPermissions{upView}}});
    ASSERT_FALSE(HasFatalFailure());
    OpenMain();
    ExpectJpkMagPasses([](QWidget* AForm) {
        // Saving the file exports what the viewer sees and stores nothing; the count times are stored.
        QStringList writes = WriteButtons(AForm, true);
        writes.removeAll(QStringLiteral("Zapisz plik..."));
        EXPECT_TRUE(writes.isEmpty()) << "enabled for a view-only user: " << writes.join(QStringLiteral(", ")).toStdString();
    });
}

TEST_F(WaveWindowsRibbonTest, AUserWithoutTheStockRightGetsTheCataloguesOnly)
{
    SignInStoredClerk({{QStringLiteral("PRODUCTS"), TUserPermissions{upView}}});
    ASSERT_FALSE(HasFatalFailure());
    SetScreenSize(QSize(1366, 768));
    OpenMain();
    for (const TStockWindowEntry& entry : TStockWindows::AllEntries()) {
        SCOPED_TRACE(entry.Key.toStdString());
        QAction* item = Main->RibbonItem(entry.Key);
        const bool catalogue = entry.FunctionCode == QStringLiteral("PRODUCTS");
        if (catalogue) {
            ASSERT_TRUE(item && item->isVisible());
            ExpectTabFromRibbonPasses<QWidget>(entry.Key, entry.Key);
            continue;
        }
        EXPECT_TRUE(!item || !item->isVisible()) << "offered without the stock right";
        // Asked by its key all the same (another window's link), nothing opens.
        Main->Documents()->Show(entry.Key);
        EXPECT_FALSE(TAppMdi::FindWindow(entry.Key));
    }
    const QString refused = MessageOf([&] { WaveWriteStockDocument(Session); });
    EXPECT_TRUE(refused.startsWith(QStringLiteral("Brak uprawnienia"))) << refused.toStdString();
}

// The maker's content needs no right: every signed-in user reads the news and the questions and answers.
TEST_F(WaveWindowsRibbonTest, TheMakersContentOpensFromTheHelpGroupForEveryUser)
{
    const std::pair<const char*, const char*> buttons[] = {{"MessagesButton", "TfrmAppMessages"}, {"QuestionsButton", "TfrmAppQuestions"}};
    SetScreenSize(QSize(1366, 768));
    ASSERT_FALSE(HasFatalFailure());
    for (const bool administrator : {true, false}) {
        SCOPED_TRACE(administrator ? "the administrator" : "a user without any right");
        if (!administrator) SignInStoredClerk({});
        ASSERT_FALSE(HasFatalFailure());
        OpenMain();
        for (const auto& [name, form] : buttons) {
            QAction* button = Main->findChild<QAction*>(QString::fromLatin1(name));
            ASSERT_TRUE(button && button->isVisible()) << name;
            QToolBar* bar = TAppRibbonLayout::BarOf(Main->Ribbon(), button);
            ASSERT_TRUE(bar) << name;
            EXPECT_EQ(bar->windowTitle(), QStringLiteral("Pomoc"));
            Main->Ribbon()->setCurrentWidget(TAppRibbonLayout::TabOf(Main->Ribbon(), bar));
            ExpectModalPasses<QWidget>(button->text(), [button] { button->trigger(); }, [form](QWidget* AForm) {
                EXPECT_STREQ(AForm->metaObject()->className(), form);
            });
        }
        Main.reset();
    }
}

// Every window of the stock catalogue has its creator in the running program: a row added without one would
// never reach the ribbon.
TEST_F(WaveWindowsRibbonTest, NoStockWindowIsLeftWithoutACreator)
{
    const TStockWindowEntries all = TStockWindows::AllEntries();
    const TStockWindowEntries built = TStockWindows::Entries();
    ASSERT_EQ(all.size(), 8);
    for (const TStockWindowEntry& entry : all) {
        TStockWindowEntry found;
        EXPECT_TRUE(TStockWindows::Find(entry.Key, found) && found.CreateForm) << entry.Key.toStdString() << " has no window";
    }
    EXPECT_EQ(built.size(), all.size());
    for (const TVerbilGroupPlace& place : VerbilGroupPlaces()) {
        if (place.Group != QStringLiteral("Towary i magazyn")) continue;
        for (const TStockWindowEntry& entry : all)
            EXPECT_TRUE(place.Main.contains(entry.Key) || place.Secondary.contains(entry.Key)) << entry.Key.toStdString() << " has no place";
    }
}

} // namespace
