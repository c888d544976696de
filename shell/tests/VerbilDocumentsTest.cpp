// The documents hub with registered fake modules: keys, capture mode, company checks, the company's
// shared objects, the PLN value of foreign amounts, the ribbon items of registered windows only, and the
// start-up checks of the main window.

#include "shell/uVerbilDocuments.h"

#include "ShellTestSupport.h"
#include "db/uProgramParameters.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uVerbilMainForm.h"
#include "users/menu/uMenuPermissions.h"
#include "ui/uAppMdi.h"

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QWidget>

// Declared at global scope on purpose: inside the unnamed namespace below they would be new types,
// different from those the services return. The tests need no definition, since they handle these
// objects only through pointers.
class TContractorRepository;
class TContractorCheckHistory;

namespace {

// A stand-in object of a module the shell does not know; its deleter counts the frees.
template <class T>
std::shared_ptr<T> FakeModuleObject(int& AFreed)
{
    // The pointer really leads to an int and must never be dereferenced as T. The deleter casts it
    // back before freeing, because T is an incomplete type here. The counter is held by reference,
    // so it has to outlive every shared pointer made here.
    return std::shared_ptr<T>(reinterpret_cast<T*>(new int(0)), [&AFreed](T* AObject) {
        delete reinterpret_cast<int*>(AObject);
        ++AFreed;
    });
}

// Keeps a session that tests fill by hand, without running the program start, and counts what the
// fake windows are asked to do.
class VerbilDocumentsTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The global registrations hold lambdas that point at this fixture or at locals of a test,
        // so they are emptied here before the next test could reach them.
        ClearDocumentRegistrations();
        VerbilRibbonBuilders().clear();
        VerbilMainHooks() = TVerbilMainHooks();
        CloseSession(Session);
        ShellTest::TearDown();
    }

    void Connect()
    {
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(SqliteParams())) << Session.Database->LastError().toStdString();
    }
    // Fills the session only; no company row is saved. A nonzero Id is what makes a company count
    // as chosen.
    void ChooseCompany(int AId)
    {
        Session.Company.Id = AId;
        Session.Company.ShortName = QStringLiteral("Alfa");
        Session.Company.Nip = QStringLiteral("5261040828");
    }
    static TUser Admin()
    {
        TUser u;
        u.Id = 1;
        u.Login = QStringLiteral("admin");
        u.IsAdmin = true;
        return u;
    }

    // A fake window module: counts the windows it makes.
    void RegisterFake(const QString& AKey, const QString& ATitle, const QString& AMessage)
    {
        TVerbilDocumentWindow w;
        w.Key = AKey;
        w.Title = ATitle;
        w.CompanyMessage = AMessage;
        // Works in two stages: the hub calls Prepare, and the factory it returns makes the window.
        // Made grows only in the second stage, so it counts windows, not preparations. The key is
        // captured by value because the lambdas outlive this call.
        w.Prepare = [this, AKey](TVerbilDocuments&) -> TVerbilWindowFactory {
            return [this, AKey] {
                ++Made[AKey];
                auto* form = new QWidget();
                form->setObjectName(AKey);
                return form;
            };
        };
        // Counts reload requests by key, whatever window is passed.
        w.Reload = [this, AKey](QWidget*, int) { ++Reloaded[AKey]; };
        RegisterDocumentWindow(w);
    }

    // Joins title and message into one text, so that a single comparison covers the wording, the
    // number and the order of the dialogs.
    QStringList DialogTexts() const
    {
        QStringList r;
        for (const TAppDialogOptions& d : Dialogs) r << d.Title + QStringLiteral(": ") + d.Message;
        return r;
    }

    TVerbilSession Session;
    QMap<QString, int> Made;
    QMap<QString, int> Reloaded;
};

} // namespace

TEST_F(VerbilDocumentsTest, KeysCaptureModeAndKeysWithoutAModule)
{
    // Fixes the size of the key list and both of its ends.
    EXPECT_EQ(TVerbilDocuments::TabKeys().size(), 24);
    EXPECT_EQ(TVerbilDocuments::TabKeys().first(), QStringLiteral("CONTRACTORS"));
    EXPECT_EQ(TVerbilDocuments::TabKeys().last(), QStringLiteral("CORRECTIONS"));
    RegisterFake(QStringLiteral("INVOICES"), QStringLiteral("Faktury sprzedaży"),
                 QStringLiteral("Wybierz firmę - faktury dotyczą wybranej firmy."));
    Connect();
    ChooseCompany(3);
    TVerbilDocuments hub;
    hub.SetSession(Session);

    // Keys are compared exactly, so lower case counts as an unknown window.
    try {
        hub.CreateWindow(QStringLiteral("invoices"));
        FAIL() << "a key in lower case was accepted";
    } catch (const EArgumentException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieznane okno dokumentów: invoices."));
    }
    // Registration refuses a key outside the fixed list, so a module cannot add a window the hub
    // does not know.
    EXPECT_THROW(RegisterDocumentWindow(TVerbilDocumentWindow{QStringLiteral("NOWE"), {}, {}, {}, {}}), EArgumentException);
    // A key of the list that no module built: nothing, and nothing shown.
    EXPECT_EQ(hub.CreateWindow(QStringLiteral("VEHICLES")), nullptr);

    // The window made this way belongs to the caller, hence the unique_ptr. It is neither shown
    // nor entered among the document tabs, and the capture mode is over when the call returns.
    std::unique_ptr<QWidget> captured(hub.CreateWindow(QStringLiteral("INVOICES")));
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->objectName(), QStringLiteral("INVOICES"));
    EXPECT_FALSE(captured->isVisible());
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("INVOICES")), nullptr);
    EXPECT_FALSE(hub.Capturing());
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(VerbilDocumentsTest, CompanyChecksNameTheDatabaseFirstThenTheWindowsOwnMessage)
{
    RegisterFake(QStringLiteral("CONTRACTORS"), QStringLiteral("Kontrahenci"),
                 QStringLiteral("Wybierz firmę - kontrahenci należą do firmy."));
    TVerbilDocumentAction action;
    action.Name = QStringLiteral("ShowCompanyAccounts");
    action.Title = QStringLiteral("Rachunki firmy");
    action.CompanyMessage = QStringLiteral("Wybierz firmę - rachunki bankowe dotyczą wybranej firmy.");
    int ran = 0;
    action.Run = [&ran](TVerbilDocuments&) { ++ran; };
    RegisterDocumentAction(action);
    TVerbilDocuments hub;

    // The hub has no session yet, so both calls stop at the database check.
    hub.ShowContractors();
    hub.ShowCompanyAccounts();
    Connect();
    hub.SetSession(Session);
    // Now the database is there but the company is not, so the message is the one given at
    // registration.
    EXPECT_EQ(hub.CreateWindow(QStringLiteral("CONTRACTORS")), nullptr);
    hub.ShowCompanyAccounts();
    EXPECT_EQ(DialogTexts(), (QStringList{"Kontrahenci: Brak połączenia z bazą danych programu.",
                                          "Rachunki firmy: Brak połączenia z bazą danych programu.",
                                          "Kontrahenci: Wybierz firmę - kontrahenci należą do firmy.",
                                          "Rachunki firmy: Wybierz firmę - rachunki bankowe dotyczą wybranej firmy."}));
    EXPECT_EQ(Dialogs.first().Kind, TAppDialogKind::dkError);
    // A refused check comes before any work: neither the action nor the window factory has run.
    EXPECT_EQ(ran, 0);
    EXPECT_TRUE(Made.isEmpty());

    ChooseCompany(3);
    // The hub learns of the chosen company through SetSession.
    hub.SetSession(Session);
    hub.ShowCompanyAccounts();
    EXPECT_EQ(ran, 1);
    // Shows the short name with the ten digits grouped 3-3-2-2.
    EXPECT_EQ(hub.CompanyCaption(), QStringLiteral("Alfa (NIP 526-104-08-28)"));
}

TEST_F(VerbilDocumentsTest, TheCompanysObjectsLiveUntilTheCompanyChanges)
{
    int repositoriesMade = 0, repositoriesFreed = 0, historiesMade = 0, historyFreed = 0;
    VerbilDocumentServices().CreateContractorRepository = [&](const TVerbilSession& ASession) {
        // As the contractor module does it: no database, no company, no repository.
        if (!SessionConnected(ASession)) throw Exception(QStringLiteral("Brak połączenia z bazą danych."));
        if (!SessionHasCompany(ASession)) throw Exception(QStringLiteral("Wybierz firmę - kontrahenci należą do firmy."));
        ++repositoriesMade;
        return FakeModuleObject<TContractorRepository>(repositoriesFreed);
    };
    VerbilDocumentServices().CreateCheckHistory = [&](const TVerbilSession&) -> std::shared_ptr<TContractorCheckHistory> {
        ++historiesMade;
        // Only the first attempt fails, so a later success shows that the hub tried again.
        if (historiesMade == 1) throw Exception(QStringLiteral("dysk pełny"));
        return FakeModuleObject<TContractorCheckHistory>(historyFreed);
    };
    Connect();
    ChooseCompany(3);
    TVerbilDocuments hub;
    hub.SetSession(Session);
    // The first request creates the repository; the next one must return the same pointer without
    // calling the service.
    TContractorRepository* first = hub.ContractorRepository();
    EXPECT_EQ(hub.ContractorRepository(), first);
    // A failed history is reported once and not tried again for the same company.
    EXPECT_EQ(hub.CheckHistory(), nullptr);
    EXPECT_EQ(hub.CheckHistory(), nullptr);
    EXPECT_EQ(historiesMade, 1);
    EXPECT_EQ(LogText().count(QStringLiteral("Historia sprawdzeń VAT niedostępna: dysk pełny")), 1);

    hub.SetSession(Session); // the same company again
    EXPECT_EQ(hub.ContractorRepository(), first);
    EXPECT_EQ(repositoriesMade, 1);
    EXPECT_EQ(repositoriesFreed, 0);

    ChooseCompany(4);
    hub.SetSession(Session);
    // The old repository is released by SetSession itself: the count is already 1 before a new one
    // is asked for.
    EXPECT_EQ(repositoriesFreed, 1);
    hub.ContractorRepository();
    EXPECT_EQ(repositoriesMade, 2);
    EXPECT_NE(hub.CheckHistory(), nullptr); // another company tries again

    TVerbilSession empty;
    ClearSession(empty);
    hub.SetSession(empty);
    // Leaving the company frees the second repository and the one history that was made; the
    // failed first attempt left nothing to free.
    EXPECT_EQ(repositoriesFreed, 2);
    EXPECT_EQ(historyFreed, 1);
    try {
        // An error from the repository service reaches the caller, unlike a failed history, which
        // is logged and answered with a null pointer.
        hub.ContractorRepository();
        FAIL() << "a repository without a database";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak połączenia z bazą danych."));
    }
    // Without a company the owner of drafts carries company number 0.
    EXPECT_EQ(hub.DraftOwner().CompanyId, 0);
}

TEST_F(VerbilDocumentsTest, PlnAmountRoundsToTheGroszHalfToEvenAndIsMinusOneWithoutARate)
{
    QString askedCurrency;
    // Answers like an exchange-rate service: true with a rate, or false with an error text. USD
    // takes the failing path, while XXX succeeds with a rate of 0.
    VerbilDocumentServices().PreviousDayRate = [&](const TVerbilSession&, const QString& ACurrency, TDateTime, TVerbilRate& ARate,
                                                   QString& AError) {
        askedCurrency = ACurrency;
        if (ACurrency == QStringLiteral("EUR")) ARate.Rate = 4.2615;
        else if (ACurrency == QStringLiteral("HUF")) ARate.Rate = 0.5;
        else if (ACurrency == QStringLiteral("JPY")) ARate.Rate = 0.026104;
        else if (ACurrency == QStringLiteral("IDR")) ARate.Rate = 0.00022431;
        else if (ACurrency == QStringLiteral("XXX")) ARate.Rate = 0; // a stored zero is no rate
        else AError = QStringLiteral("Brak kursu");
        return ACurrency != QStringLiteral("USD");
    };
    TVerbilDocuments hub;
    const TDateTime day = EncodeDate(2025, 3, 14);
    struct Case { const char* currency; TDateTime day; const char* amount; const char* pln; };
    // For JPY the full rate gives 1000000 x 0.026104 = 26104.00, where a rate cut to 0.0261 would
    // give 26100.00. For IDR, 250000000 x 0.00022431 = 56077.50, against 50000.00 with 0.0002. HUF
    // at 0.5 lands exactly between two grosze: 0.025 goes down to 0.02 and 0.075 up to 0.08, each
    // time to the even digit. The last row has a rate but no date.
    const Case cases[] = {
        {"EUR", day, "100.00", "426.15"},
        {"JPY", day, "1000000", "26104.00"},     // the rate is not cut to four decimals first
        {"IDR", day, "250000000", "56077.50"},
        {"HUF", day, "0.05", "0.02"},  // 0.025 to even
        {"HUF", day, "0.15", "0.08"},  // 0.075 to even
        {"HUF", day, "-0.15", "-0.08"},
        {"USD", day, "100.00", "-1"},
        {"XXX", day, "100.00", "-1"},
        {"EUR", 0, "100.00", "-1"},
    };
    for (const Case& c : cases) {
        // Names the failing row, since the loop reports the same source line for each case.
        SCOPED_TRACE(std::string(c.currency) + " " + c.amount);
        EXPECT_EQ(hub.PlnAmount(QString::fromUtf8(c.currency), c.day, Currency::FromString(QString::fromUtf8(c.amount))),
                  Currency::FromString(QString::fromUtf8(c.pln)));
    }
    VerbilDocumentServices().PreviousDayRate = nullptr; // no exchange-rate service
    // An amount of 100 comes back as -1, so a caller has to test for -1 before using the result.
    EXPECT_EQ(hub.PlnAmount(QStringLiteral("EUR"), day, Currency::FromInt(100)), Currency::FromInt(-1));
}

TEST_F(VerbilDocumentsTest, RibbonShowsItemsOfRegisteredWindowsInTheirPlacesForTheUsersRights)
{
    const QString invoiceMessage = QStringLiteral("Wybierz firmę - faktury dotyczą wybranej firmy.");
    // Registered in a different order from the one expected on the ribbon, so the captions below
    // show that the places come from the ribbon's layout and not from the registration.
    RegisterFake(QStringLiteral("RECURRING_INVOICES"), QStringLiteral("Faktury sprzedaży"), invoiceMessage);
    RegisterFake(QStringLiteral("INVOICES"), QStringLiteral("Faktury sprzedaży"), invoiceMessage);
    RegisterFake(QStringLiteral("PROFORMAS"), QStringLiteral("Faktury sprzedaży"), invoiceMessage);
    TVerbilDocumentAction drafts;
    drafts.Name = QStringLiteral("ShowPendingDrafts");
    drafts.Title = QStringLiteral("Faktury sprzedaży");
    drafts.Run = [](TVerbilDocuments&) {};
    RegisterDocumentAction(drafts);
    // A module's own item put into a shared group after the named ones.
    VerbilRibbonBuilders().push_back([](TVerbilRibbonContext& AContext) {
        auto* item = new QAction(QStringLiteral("Zestawienie sprzedaży"), AContext.Group(QStringLiteral("Sprzedaż")));
        AContext.Permissions->Bind(item, QStringLiteral("INVOICES"), upView);
        AContext.AddItem(QStringLiteral("SALES_SUMMARY"), AContext.Group(QStringLiteral("Sprzedaż")), item);
    });
    Connect();
    ChooseCompany(3);
    Session.User = Admin();
    TfrmVerbilMain form;
    form.Initialize(Session);

    QToolBar* sales = form.RibbonGroup(QStringLiteral("Sprzedaż"));
    ASSERT_NE(sales, nullptr);
    QStringList captions;
    for (QAction* a : TAppRibbonLayout::ItemsOf(sales)) captions << a->text();
    // The three windows come in layout order, then the drafts action, and the builder's own item
    // last.
    EXPECT_EQ(captions, (QStringList{"Faktury sprzedaży", "Pro forma", "Faktury cykliczne", "Niezakończone", "Zestawienie sprzedaży"}));
    EXPECT_EQ(TAppRibbonLayout::TabOf(form.Ribbon(), sales), form.Ribbon()->widget(0));
    EXPECT_EQ(form.RibbonItem(QStringLiteral("CONTRACTORS")), nullptr); // no module, no item
    EXPECT_EQ(form.VisibleTabs().first(), QStringLiteral("Start"));

    // Twice from the ribbon: one tab, one window.
    form.RibbonItem(QStringLiteral("INVOICES"))->trigger();
    // The second click finds the open window, so the factory is not called again.
    form.RibbonItem(QStringLiteral("INVOICES"))->trigger();
    EXPECT_EQ(Made.value(QStringLiteral("INVOICES")), 1);
    ASSERT_NE(TAppMdi::FindWindow(QStringLiteral("INVOICES")), nullptr);
    // Only windows that are open get reloaded, so INVOICES counts 1 and PURCHASES, which was never
    // opened, stays at 0.
    form.Documents()->RefreshDocumentTabs();
    EXPECT_EQ(Reloaded.value(QStringLiteral("INVOICES")), 1);
    EXPECT_EQ(Reloaded.value(QStringLiteral("PURCHASES")), 0);

    TUser clerk;
    clerk.Id = 2;
    clerk.Login = QStringLiteral("anna");
    // The clerk's only right is to a window that no module registered here. Nothing in the sales
    // group is left for her, so the group is hidden, and with it the Start tab.
    clerk.Permissions.append(TFunctionPermission{QStringLiteral("CONTRACTORS"), TUserPermissions{upView}});
    Session.User = clerk;
    // The same form is set up a second time for another user, so the visibility has to be worked
    // out anew.
    form.Initialize(Session);
    EXPECT_FALSE(TMenuPermissions::IsItemVisible(sales));
    EXPECT_FALSE(form.VisibleTabs().contains(QStringLiteral("Start")));
}

TEST_F(VerbilDocumentsTest, StartupChecksOfferTheBooksThenDraftsThenRemindersEachGuarded)
{
    // Each hook adds its own word, so the list records both which checks ran and in what order.
    QStringList calls;
    VerbilMainHooks().OfferBooksSetup = [&](TVerbilSession&, const std::function<bool(const QString&)>& AConfirm) {
        calls << QStringLiteral("księgi");
        // The confirmation function passed in leads to the form's FConfirmBooksSetup, where the
        // question is recorded.
        return AConfirm(QStringLiteral("Założyć księgi?"));
    };
    VerbilDocumentServices().PendingDraftChecks.push_back([&](TVerbilDocuments&) { calls << QStringLiteral("szkice"); });
    VerbilDocumentServices().Reminders.push_back([&](TVerbilDocuments&) {
        calls << QStringLiteral("cykliczne");
        // Thrown from the first reminder so that the second shows whether the rest still runs.
        throw Exception(QStringLiteral("Przypomnienie o fakturach cyklicznych: brak tabeli"));
    });
    VerbilDocumentServices().Reminders.push_back([&](TVerbilDocuments&) { calls << QStringLiteral("płatności"); });
    Connect();
    ChooseCompany(3);
    Session.User = Admin();
    TfrmVerbilMain form;
    QStringList asked;
    form.FConfirmBooksSetup = [&](const QString& AText) {
        asked << AText;
        // Declining the books must not hold back the checks that follow.
        return false;
    };
    form.Initialize(Session);
    // Initialize alone starts nothing; the checks are posted when the form is shown.
    EXPECT_TRUE(calls.isEmpty());
    form.show();
    EXPECT_TRUE(form.StartupChecksPosted());
    // The posted checks need the event loop, so the test runs it for up to two seconds. Waiting
    // for at least four entries leaves it to the next line to catch a surplus one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.size() >= 4; }, 2000));
    EXPECT_EQ(calls, (QStringList{"księgi", "szkice", "cykliczne", "płatności"}));
    EXPECT_EQ(asked, QStringList{"Założyć księgi?"});
    EXPECT_TRUE(LogText().contains(QStringLiteral("Przypomnienie o fakturach cyklicznych: brak tabeli")));

    // Another company: the offer and the reminders, not the drafts.
    calls.clear();
    // Takes the place of the company window and changes the session as a user's choice would.
    form.FExecuteSelectCompany = [](TVerbilSession& ASession) {
        ASession.Company.Id = 9;
        ASession.Company.ShortName = QStringLiteral("Beta");
        return true;
    };
    EXPECT_TRUE(form.ChangeCompany());
    // Compared without waiting, because ChangeCompany runs these checks before it returns.
    EXPECT_EQ(calls, (QStringList{"księgi", "cykliczne", "płatności"}));
    form.hide();
}

TEST_F(VerbilDocumentsTest, ModuleFeaturesOfInvoiceWindowsAreLeftOutWhenTheyFail)
{
    Connect();
    ChooseCompany(3);
    // Set by hand because this session did not go through the program start, and the e-mail
    // feature needs the parameters.
    Session.Parameters = std::make_shared<TProgramParameters>(&Session.Database->UniConnection());
    TVerbilDocuments hub;
    hub.SetSession(Session);
    QWidget window;
    // No module: nothing happens and nothing is reported.
    hub.EnableInvoicesKsef(&window);
    hub.EnableInvoicesEmail(&window);
    EXPECT_TRUE(hub.CompanyTaxOfficeCode().isEmpty());

    QStringList wired;
    // Two of the three services throw and one works, so each call shows whether its failure is
    // kept to itself.
    VerbilDocumentServices().EnableInvoicesKsef = [](TVerbilDocuments&, QWidget*) { throw Exception(QStringLiteral("brak środowiska")); };
    VerbilDocumentServices().EnableInvoicesEmail = [&wired](TVerbilDocuments&, QWidget* AWindow) { wired << AWindow->objectName(); };
    VerbilDocumentServices().CompanyTaxOfficeCode = [](const TVerbilSession&) -> QString { throw Exception(QStringLiteral("tabela")); };
    window.setObjectName(QStringLiteral("lista"));
    // The exception ends inside the hub as a log line, and the e-mail feature is still added to
    // the same window afterwards.
    hub.EnableInvoicesKsef(&window);
    hub.EnableInvoicesEmail(&window);
    // A failed lookup gives the same empty code as a missing module; only the log tells them
    // apart.
    EXPECT_TRUE(hub.CompanyTaxOfficeCode().isEmpty());
    EXPECT_EQ(wired, QStringList{QStringLiteral("lista")});
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Faktury: wysyłka do KSeF niedostępna - brak środowiska")));
    EXPECT_TRUE(log.contains(QStringLiteral("JPK_FA: nie odczytano urzędu skarbowego z ustawień VAT - tabela")));

    // E-mail needs the company and the program parameters.
    Session.Company = TCompany();
    hub.SetSession(Session);
    hub.EnableInvoicesEmail(&window);
    EXPECT_EQ(wired.size(), 1);
}

TEST_F(VerbilDocumentsTest, WorkingCopiesGoToTheModuleOfTheirKind)
{
    QStringList calls;
    // Builds a draft kind for one document code. The code and the name are captured by value
    // because the kind outlives this call, while the list of calls is shared by reference.
    const auto kindOf = [&](const QString& ACode, const QString& AName) {
        TVerbilDraftKind kind;
        // Ignores case, so a draft saved as dokument_ksiegowy belongs to the kind
        // DOKUMENT_KSIEGOWY.
        kind.Owns = [ACode](const QString& AType) { return AType.compare(ACode, Qt::CaseInsensitive) == 0; };
        kind.Name = [AName](const QString&) { return AName; };
        kind.Open = [&calls, ACode](TVerbilDocuments&, const TDocumentDraftInfo& AInfo) {
            calls << QStringLiteral("open %1 %2").arg(ACode).arg(AInfo.Id);
            return true;
        };
        kind.Discard = [&calls, ACode](TVerbilDocuments&, const TDocumentDraftInfo& AInfo) {
            calls << QStringLiteral("discard %1 %2").arg(ACode).arg(AInfo.Id);
        };
        return kind;
    };
    VerbilDocumentServices().DraftKinds.push_back(kindOf(QStringLiteral("FAKTURA_SPRZEDAZY"), QStringLiteral("Faktura sprzedaży")));
    // The kind wanted by the ledger draft is registered second, so the search has to go past the
    // first one.
    VerbilDocumentServices().DraftKinds.push_back(kindOf(QStringLiteral("DOKUMENT_KSIEGOWY"), QStringLiteral("Dokument księgowy")));
    TVerbilDocuments hub;
    TDocumentDraftInfo ledger;
    ledger.Id = 7;
    ledger.DocumentType = QStringLiteral("dokument_ksiegowy");
    TDocumentDraftInfo unknown;
    unknown.Id = 8;
    unknown.DocumentType = QStringLiteral("RAPORT_KASOWY");

    EXPECT_EQ(TVerbilDocuments::DraftTypeName(QStringLiteral("DOKUMENT_KSIEGOWY")), QStringLiteral("Dokument księgowy"));
    EXPECT_EQ(TVerbilDocuments::DraftTypeName(QStringLiteral("FAKTURA_SPRZEDAZY")), QStringLiteral("Faktura sprzedaży"));
    // When no kind owns the code, the code itself serves as the name.
    EXPECT_EQ(TVerbilDocuments::DraftTypeName(unknown.DocumentType), QStringLiteral("RAPORT_KASOWY"));
    EXPECT_TRUE(hub.OpenDraft(ledger));
    hub.DiscardDraft(ledger);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("open DOKUMENT_KSIEGOWY 7"), QStringLiteral("discard DOKUMENT_KSIEGOWY 7")}));
    // A kind no module registered is neither opened nor dropped.
    EXPECT_FALSE(hub.OpenDraft(unknown));
    try {
        hub.DiscardDraft(unknown);
        FAIL() << "an unknown kind was discarded";
    } catch (const EDocumentDraftError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieobsługiwany rodzaj dokumentu: RAPORT_KASOWY."));
    }
    // Still the two calls made for the ledger draft: the unknown one reached no module.
    EXPECT_EQ(calls.size(), 2);
}
