#pragma once
// The running program without the sign-in: a new SQLite database prepared by the shell with the modules'
// wiring, the administrator "Admin" signed in, a company chosen, and the main window over that session.
// Outside services stay offline (no NBP download, no registry service). Helpers open a ribbon item the
// way a user clicks it and run the frame's window checks on what it opened.

#include "app/uVerbilWiring.h"
#include "contractors/register/uContractorRepository.h"
#include "db/testing/LogText.h"
#include "finance/transfers/uTransferRepository.h"
#include "invoices/model/uInvoiceParty.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "db/uAppDataDirectory.h"
#include "db/uCompanyRepository.h"
#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "db/uProgramParameters.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/links/uKrLinkCatalog.h"
#include "ledger/links/uKrLinkSetup.h"
#include "platform/registry/UserRegistry.h"
#include "platform/testing/TempDir.h"
#include "platform/testing/TestEnvironment.h"
#include "purchases/storage/uPurchaseRepository.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "refdata/rates/uExchangeRateService.h"
#include "shell/uAppRibbonLayout.h"
#include "shell/uProgramFunctions.h"
#include "shell/uVerbilApp.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "users/menu/uMenuPermissions.h"
#include "ui/testing/uAppWindowChecks.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppMdi.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowState.h"
#include "users/uAppUser.h"
#include "users/uUserRepository.h"
#include "vat/register/uVatSettingsRepository.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

// Runs AAct on the modal window of that class once it shows and closes it if AAct left it open; the
// flag tells whether it showed. A nested modal is answered by a call made inside AAct.
template <class TForm>
std::shared_ptr<bool> OnModal(const std::function<void(TForm*)>& AAct)
{
    // Polled without blocking: the window may open only after other work that spins the event loop.
    auto seen = std::make_shared<bool>(false);
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [seen, AAct, poll, tries] {
        QPointer<TForm> form = qobject_cast<TForm*>(QApplication::activeModalWidget());
        if (!form) {
            if (++*tries > 500)
                poll->deleteLater();
            return;
        }
        poll->stop();
        poll->deleteLater();
        *seen = true;
        // Keys go where the focus is: on a loaded machine the window takes it a moment after it shows.
        static_cast<void>(QTest::qWaitFor([&form] { return !form || form == QApplication::focusWidget() || form->isAncestorOf(QApplication::focusWidget()); }, 3000));
        if (!form)
            return;
        AAct(form.data());
        if (form && form->isVisible())
            form->reject();
    });
    poll->start();
    return seen;
}

// Clicks the footer button of that caption, as a user does.
inline bool ClickFooter(TAppCodeForm* AForm, const QString& ACaption)
{
    for (QPushButton* b : AForm->Footer()->findChildren<QPushButton*>())
        if (b->text().remove(u'&') == ACaption && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
    return false;
}

// Clicks the window's button of that caption wherever it stands, as a user does.
inline bool ClickButton(QWidget* AForm, const QString& ACaption)
{
    for (QPushButton* b : AForm->findChildren<QPushButton*>())
        if (b->text().remove(u'&') == ACaption && b->isVisible() && b->isEnabled()) {
            b->click();
            return true;
        }
    return false;
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAppDataDirectory(Temp.Path());
        qputenv("QEV_LOG_DIRECTORY", Temp.Path().toUtf8());
        TUserRegistry::SetFilePath(Temp.FilePath(QStringLiteral("Rejestr.ini")));
        EnsureAppTheme();
        TAppWindowState::SetEnabled(false);
        Screen = std::make_unique<TOffscreenScreenSize>(QSize(1920, 1080));
        SetAppDialogHandler([this](const TAppDialogOptions& AOptions) {
            Dialogs.append(AOptions);
            return Answer ? Answer(AOptions) : static_cast<int>(mrCancel);
        });
        Wire();
        // The rates come from the database only: no download from NBP in a test.
        VerbilModules().PrepareExchangeRates = [](TVerbilSession& ASession) {
            auto repository = std::make_shared<TExchangeRateRepository>(&ASession.Database->UniConnection());
            repository->CreateSchema();
            ASession.ExchangeRateRepository = repository;
            ASession.ExchangeRates =
                std::make_shared<TExchangeRateService>(repository.get(), std::make_shared<TNbpClient>(QStringLiteral("http://127.0.0.1:9")));
        };
        VerbilModules().StartSchemaUpdate = nullptr;
        VerbilModules().RemindDatabaseBackup = nullptr;
        VerbilModules().RunAutoBackupAtClose = nullptr;
        RegisterProgramFunctions();

        TDbConnectionParams params;
        params.Name = QStringLiteral("Testowa");
        params.Provider = QStringLiteral("SQLite");
        params.Database = Temp.FilePath(QStringLiteral("baza.db"));
        QString error;
        ASSERT_TRUE(TdmDatabase::CreateSQLiteDatabase(params.Database, error)) << error.toStdString();
        bool adminCreated = false;
        ConnectSession(params, adminCreated);
        if (HasFatalFailure()) return;
        TCompany company;
        company.ShortName = QStringLiteral("Alfa sp. z o.o.");
        company.Name = QStringLiteral("Alfa spółka z ograniczoną odpowiedzialnością");
        company.Nip = QStringLiteral("5260250274");
        {
            // The administrator adds the company, as he does at his first sign-in.
            TSessionUserScope admin(std::make_shared<TStoredSessionUser>(&Session.Database->UniConnection(), Session.User.Id, Session.User.Login));
            Session.Companies->Save(company);
        }
        Session.Company = company;
        TVerbilApp::LinkModules(Session);
        SetServicesUser(Session);
        SetAppUser(&Session.Database->UniConnection(), Session.User);
        UpdateIndicatorsFromCatalog(Session);
        ApplySessionCompany(Session);
    }

    void TearDown() override
    {
        Main.reset();
        SetAppUser(nullptr, TUser());
        UnregisterLedgerLinks();
        UnregisterKrSettlementModule();
        SetAppScale(100, false);
        CloseSession(Session);
        VerbilModules() = TVerbilModuleHooks();
        VerbilStartupSteps() = TVerbilStartupSteps();
        TAppStartup::ConnectionWindow() = nullptr;
        VerbilMainHooks() = TVerbilMainHooks();
        VerbilRibbonBuilders().clear();
        ClearDocumentRegistrations();
        SetAppDialogHandler(nullptr);
        Screen.reset();
        TAppWindowState::SetEnabled(true);
        TUserRegistry::SetFilePath(QString());
        qunsetenv("QEV_LOG_DIRECTORY");
        SetAppDataDirectory(QString());
    }

    // The program's own wiring; the tests' changes to it come after (SetUp).
    virtual void Wire() { WireVerbilModules(); }

    // A user who is not an administrator, with the rights given.
    static TUser Clerk(const QList<TFunctionPermission>& APermissions)
    {
        TUser user;
        user.Id = 77;
        user.Login = QStringLiteral("anna");
        user.Permissions = APermissions;
        return user;
    }

    // The company's books with their year of today (the default chart, journals and twelve months); the year.
    // The clerk as the users window stores him (login "anna"), signed in as the session's user: the rights
    // every repository checks are his as stored.
    void SignInStoredClerk(const QList<TFunctionPermission>& APermissions)
    {
        TUser clerk = Clerk(APermissions);
        clerk.Id = 0;
        clerk.FullName = QStringLiteral("Anna Nowak");
        clerk.SetPassword(QStringLiteral("Haslo#2026a"));
        Session.Users->Save(clerk);
        ASSERT_TRUE(Session.Users->FindByLogin(QStringLiteral("anna"), clerk));
        Session.User = clerk;
        SetAppUser(&Session.Database->UniConnection(), clerk);
    }

    int SetUpBooksOfThisYear()
    {
        SessionSyncBooks(Session);
        int year = 0, month = 0, day = 0;
        DecodeDate(Date(), year, month, day);
        TKrBooksSetup::Execute(Session.Books.get(), TKrBooksSetup::DefaultOptions(Session.Company.Id, EncodeDate(year, 1, 1)),
                               QStringLiteral("Admin"));
        return year;
    }

    TfrmVerbilMain* OpenMain()
    {
        Main = std::make_unique<TfrmVerbilMain>();
        Main->FConfirmBooksSetup = [this](const QString& AText) {
            BooksQuestions << AText;
            return BooksAnswer;
        };
        Main->Initialize(Session);
        Main->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
        return Main.get();
    }

    // The session over the database file of AParams, prepared by the shell, the administrator "Admin" found.
    void ConnectSession(const TDbConnectionParams& AParams, bool& AAdminCreated)
    {
        Session.Database = std::make_shared<TdmDatabase>();
        ASSERT_TRUE(Session.Database->Connect(AParams)) << Session.Database->LastError().toStdString();
        Session.ConnectionParams = AParams;
        Session.ConnectionName = AParams.Name;
        Session.ConnectionInfo = AParams.Database;
        QString error;
        ASSERT_TRUE(TVerbilApp::PrepareDatabase(Session, AAdminCreated, error)) << error.toStdString();
        ASSERT_TRUE(Session.Users->FindByLogin(QStringLiteral("Admin"), Session.User));
    }

    // The program closed and started again over the same database file: the session and the main window made
    // anew, the administrator signed in on the same company.
    void RestartProgram()
    {
        const TDbConnectionParams params = Session.ConnectionParams;
        const TCompany company = Session.Company;
        Main.reset();
        CloseSession(Session);
        Session = TVerbilSession();
        bool adminCreated = false;
        ConnectSession(params, adminCreated);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(adminCreated);
        ASSERT_TRUE(Session.Companies->FindById(company.Id, Session.Company));
        TVerbilApp::LinkModules(Session);
        SetServicesUser(Session);
        SetAppUser(&Session.Database->UniConnection(), Session.User);
        UpdateIndicatorsFromCatalog(Session);
        ApplySessionCompany(Session);
        OpenMain();
    }

    QStringList GroupCaptions(const QString& ATab) const
    {
        QStringList result;
        for (int i = 0; i < Main->Ribbon()->count(); ++i)
            if (Main->Ribbon()->tabText(i) == ATab && Main->Ribbon()->isTabVisible(i))
                for (QToolBar* bar : TAppRibbonLayout::GroupBars(Main->Ribbon()->widget(i)))
                    if (TMenuPermissions::IsItemVisible(bar)) result << bar->windowTitle();
        return result;
    }

    QStringList ItemCaptions(const QString& AGroup) const
    {
        QStringList result;
        if (QToolBar* bar = Main->RibbonGroup(AGroup))
            for (QAction* a : TAppRibbonLayout::ItemsOf(bar))
                if (a->isVisible()) result << a->text();
        return result;
    }

    // The offscreen screen made ASize large; an open main window is maximised on it again, as a window
    // manager does when the screen changes under it.
    void SetScreenSize(const QSize& ASize)
    {
        Screen.reset();
        Screen = std::make_unique<TOffscreenScreenSize>(ASize);
        ASSERT_TRUE(Screen->Applied());
        if (!Main) return;
        Main->showNormal();
        Main->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Main->frameGeometry().size() == Main->screen()->availableGeometry().size(); }, 3000));
    }

    // The company's e-mail and address, which its documents and declarations print.
    void SaveCompanyAddress()
    {
        TCompany company = Session.Company;
        company.Email = QStringLiteral("biuro@alfa.com.pl");
        company.AddressLine1 = QStringLiteral("ul. Polna 1");
        company.AddressLine2 = QStringLiteral("00-950 Warszawa");
        Session.Companies->Save(company);
        Session.Company = company;
        ApplySessionCompany(Session);
    }

    // The company's default current account in złoty, the one payments are drawn on; call as a signed-in user.
    void AddCurrentAccount()
    {
        TTransferRepository transfers(&Session.Database->UniConnection());
        TCompanyBankAccount account;
        NewCompanyAccount(account, Session.Company.Id);
        account.Name = QStringLiteral("Rachunek bieżący");
        account.AccountNumber = QStringLiteral("61109010140000071219812874");
        account.CurrencyCode = QStringLiteral("PLN");
        account.IsDefault = true;
        account.Active = true;
        transfers.SaveAccount(account);
    }

    // The company a monthly VAT payer from AFrom, at the tax office 1471, with data of the year before.
    void SaveMonthlyVatFrom(TDateTime AFrom)
    {
        TVatSettingsRepository vat(&Session.Database->UniConnection());
        vat.CreateSchema();
        TVatSettings settings;
        TVatSettings::Init(settings, Session.Company.Id, AFrom);
        settings.TaxOfficeCode = QStringLiteral("1471");
        TVatSettingsContext context = TVatSettingsContext::Create(AFrom);
        context.HasPreviousYearData = true;
        vat.SaveVat(settings, context);
    }

    // A contractor "<name> sp. z o.o." of that NIP in Warsaw; its id. Call as a signed-in user.
    int SaveWarsawContractor(const QString& AShortName, const QString& ANip)
    {
        TContractor c;
        InitContractor(c);
        c.ShortName = AShortName;
        c.Name = AShortName + QStringLiteral(" sp. z o.o.");
        c.TaxId = ANip;
        c.Address.Line1 = QStringLiteral("ul. Leśna 2");
        c.Address.Line2 = QStringLiteral("00-001 Warszawa");
        TContractorRepository(&Session.Database->UniConnection(), Session.Company.Id).Save(c, QString());
        return c.Id;
    }

    // A purchase from the contractor dated, bought and received on ADay, outside KSeF, saved and approved with
    // the purchases' own approval. Call as a signed-in user.
    TPurchaseInvoice ApprovedPurchaseFrom(int ASupplierId, const QString& ANumber, TDateTime ADay, const QList<TPurchaseLine>& ALines)
    {
        TContractor supplier;
        EXPECT_TRUE(TContractorRepository(&Session.Database->UniConnection(), Session.Company.Id).FindById(ASupplierId, supplier));
        TPurchaseRepository purchases(&Session.Database->UniConnection(), Session.Company.Id);
        purchases.CreateSchema();
        TPurchaseInvoice p = NewPurchaseInvoice(Session.Company.Id, ADay);
        p.State = TPurchaseState::pstToCheck;
        p.Number = ANumber;
        p.ContractorId = ASupplierId;
        p.SupplierName = supplier.Name;
        p.SupplierCountry = QStringLiteral("PL");
        p.SupplierTaxId = supplier.TaxId;
        p.IssueDate = ADay;
        p.PurchaseDate = ADay;
        p.ReceiptDate = ADay;
        p.KsefMarker = TJpkKsefMarker::jkmOutsideKsef;
        p.Lines = ALines;
        p.Amounts.clear();
        p.Recalculate();
        purchases.Save(p, Session.User.Login);
        const TPurchaseApprovalResult approved = TPurchaseApproval::Approve(&purchases, {p.Id}, {}, Session.User.Login);
        EXPECT_EQ(approved.Changed, 1) << approved.Errors.join(u'\n').toStdString();
        return purchases.Load(p.Id);
    }

    // A VAT invoice to the contractor sold and issued on ADay and due on ADue, the company selling from
    // ul. Polna 1 in Warsaw, with the lines given, numbered from 1; issued in the store.
    TInvoice IssuedInvoiceTo(TInvoiceRepository& AInvoices, int ABuyerId, TDateTime ADay, TDateTime ADue, QList<TInvoiceLine> ALines)
    {
        TContractor buyer;
        EXPECT_TRUE(TContractorRepository(&Session.Database->UniConnection(), Session.Company.Id).FindById(ABuyerId, buyer));
        TInvoice inv = NewInvoice(Session.Company.Id, TInvoiceKind::ikVat, ADay);
        inv.SaleDate = ADay;
        inv.ContractorId = ABuyerId;
        TInvoiceParty seller;
        seller.TaxId = Session.Company.Nip;
        seller.TaxIdCountry = QStringLiteral("PL");
        seller.Name = Session.Company.Name;
        seller.Address = {QStringLiteral("PL"), QStringLiteral("ul. Polna 1"), QStringLiteral("00-950 Warszawa"), QString()};
        inv.SetParty(TInvoicePartyKind::ipkSeller, seller);
        TInvoiceParty party = PartyFromContractor(buyer, TPartyRole::rlOther);
        party.ContractorId = ABuyerId;
        party.Address.CountryCode = QStringLiteral("PL");
        inv.SetParty(TInvoicePartyKind::ipkBuyer, party);
        for (int i = 0; i < ALines.size(); ++i) {
            ALines[i].LineNo = i + 1;
            inv.Lines.append(ALines[i]);
        }
        TInvoicePaymentTerm term;
        term.DueDate = ADue;
        inv.PaymentTerms = {term};
        AInvoices.Save(inv, Session.User.Login);
        return AInvoices.Issue(inv.Id, Session.User.Login);
    }

    // The window a ribbon item opened as its tab; a failure with the last message when it opened none.
    template <class TForm>
    TForm* Open(const QString& AKey)
    {
        Click(AKey);
        auto* form = qobject_cast<TForm*>(TAppMdi::FindWindow(AKey));
        EXPECT_TRUE(form) << "the item " << AKey.toStdString() << " opened no window"
                          << (Dialogs.isEmpty() ? std::string() : ": " + Dialogs.last().Message.toStdString());
        return form;
    }

    // Clicks the item's button on the ribbon, as a user does.
    void Click(const QString& AKey)
    {
        QAction* item = Main->RibbonItem(AKey);
        ASSERT_TRUE(item) << "no ribbon item " << AKey.toStdString();
        QToolButton* button = TAppRibbonLayout::ButtonOf(TAppRibbonLayout::BarOf(Main->Ribbon(), item), item);
        ASSERT_TRUE(button) << "the item " << AKey.toStdString() << " is on no group";
        Main->Ribbon()->setCurrentWidget(TAppRibbonLayout::TabOf(Main->Ribbon(), TAppRibbonLayout::BarOf(Main->Ribbon(), item)));
        // The ribbon fits its groups to the scale now (it does so by itself once the events pending have run,
        // which a window opened from a timer before this click must not see yet).
        TAppRibbonLayout::FitTab(Main->Ribbon()->currentWidget());
        // A group the ribbon's width collapsed offers the item in its drop-down's menu.
        if (QToolButton* dropDown = TAppRibbonLayout::DropDownOf(TAppRibbonLayout::BarOf(Main->Ribbon(), item))) {
            ASSERT_TRUE(dropDown->isVisible()) << AKey.toStdString();
            QAction* entry = TAppRibbonLayout::MenuEntryOf(dropDown, item);
            ASSERT_TRUE(entry && entry->isVisible() && entry->isEnabled()) << AKey.toStdString();
            entry->trigger();
            return;
        }
        ASSERT_TRUE(button->isVisible()) << AKey.toStdString();
        button->click();
    }

    // The frame's checks on a window: its texts fit at the current scale, and a focus walk when asked.
    static QStringList WindowFaults(QWidget* AWindow, bool AFocus)
    {
        AWindow->show();
        QApplication::setActiveWindow(AWindow);
        static_cast<void>(QTest::qWaitForWindowExposed(AWindow));
        QTest::qWait(60);
        WaitForFormFit(AWindow);
        AWindow->grab().save(QDir(TestArtifactsDir()).filePath(QStringLiteral("App-%1-%2.png").arg(AWindow->objectName()).arg(CurrentScale())));
        QStringList faults = TextFitFaults(AWindow);
        if (AFocus) faults += FocusChainFaults(AWindow) + AcceleratorFaults(AWindow);
        return faults;
    }

    // The texts a window shows: its visible labels and the message of its status bars.
    static QStringList ShownTexts(QWidget* AWindow)
    {
        QStringList texts;
        for (QLabel* label : AWindow->findChildren<QLabel*>())
            if (label->isVisibleTo(AWindow) && !label->text().isEmpty()) texts << label->text();
        for (QStatusBar* bar : AWindow->findChildren<QStatusBar*>())
            if (!bar->currentMessage().isEmpty()) texts << bar->currentMessage();
        return texts;
    }

    // Captions of the shown buttons that would write (enabled ones only, or all): those that begin with a
    // verb of writing, the common ones or AMoreVerbs.
    static QStringList WriteButtons(QWidget* AWindow, bool AEnabledOnly, const QStringList& AMoreVerbs = {})
    {
        static const QStringList verbs = {"Dodaj", "Nowy", "Nowa", "Nowe", "Zapisz", "Usuń", "Zamknij dzień", "Zatwierdź",
                                          "Wygeneruj", "Zaksięguj", "Oznacz", "Wyślij", "Edytuj", "Popraw", "Zapłata", "Rozlicz"};
        QStringList found;
        for (QAbstractButton* button : AWindow->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(AWindow) || (AEnabledOnly && !button->isEnabled())) continue;
            const QString caption = button->text().remove(QLatin1Char('&'));
            for (const QString& verb : verbs + AMoreVerbs)
                if (caption.startsWith(verb)) {
                    found << caption;
                    break;
                }
        }
        return found;
    }

    // Opens a tabbed window from its ribbon item at 100, 125 and 150 %, each time undocked into a free
    // window (the only form in which it stands alone on the screen) and checked; closed afterwards.
    // AInspect, when given, looks at the window once it is checked at each scale.
    template <class TForm>
    void ExpectTabFromRibbonPasses(const QString& AItemKey, const QString& ATabKey, const std::function<void(TForm*)>& AInspect = nullptr)
    {
        ExpectTabPasses<TForm>(AItemKey, [&] { Click(AItemKey); }, ATabKey, AInspect);
    }

    // The same for a tab opened otherwise (by a hub's key); ACase names what opens it.
    template <class TForm>
    void ExpectTabPasses(const QString& ACase, const std::function<void()>& AOpen, const QString& ATabKey,
                         const std::function<void(TForm*)>& AInspect = nullptr)
    {
        for (int scale : {100, 125, 150}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 %").arg(ACase).arg(scale).toStdString());
            SetAppScale(scale, false);
            AOpen();
            auto* form = qobject_cast<TForm*>(TAppMdi::FindWindow(ATabKey));
            ASSERT_TRUE(form) << "the item did not open its window as the tab " << ATabKey.toStdString();
            EXPECT_TRUE(TAppMdi::IsTab(form));
            form->setObjectName(ATabKey);
            ASSERT_TRUE(TAppMdi::Undock(form));
            const QStringList faults = WindowFaults(form, scale == 100);
            EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
            if (AInspect) AInspect(form);
            // Made as small as it lets itself be, its rows wrap or it scrolls, but nothing is drawn over another.
            form->resize(form->minimumSize());
            QTest::qWait(60);
            const QStringList narrow = TextFitFaults(form);
            EXPECT_TRUE(narrow.isEmpty()) << "at the smallest size " << form->width() << " x " << form->height() << ":\n"
                                          << narrow.join(QLatin1Char('\n')).toStdString();
            form->close();
            QTest::qWait(0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !TAppMdi::FindWindow(ATabKey); }, 2000));
        }
        SetAppScale(100, false);
    }

    // Opens a modal window from its ribbon item at 100, 125 and 150 % and checks it while it runs.
    template <class TForm>
    void ExpectModalFromRibbonPasses(const QString& AItemKey, const std::function<void(TForm*)>& AInspect = nullptr)
    {
        ExpectModalPasses<TForm>(AItemKey, [&] { Click(AItemKey); }, AInspect);
    }

    // The same for a modal window opened otherwise (a button of its own); ACase names it.
    template <class TForm>
    void ExpectModalPasses(const QString& ACase, const std::function<void()>& AOpen, const std::function<void(TForm*)>& AInspect = nullptr)
    {
        for (int scale : {100, 125, 150}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 %").arg(ACase).arg(scale).toStdString());
            SetAppScale(scale, false);
            bool seen = false;
            QTimer::singleShot(0, [&] {
                static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
                auto* form = qobject_cast<TForm*>(QApplication::activeModalWidget());
                if (form) {
                    seen = true;
                    form->setObjectName(ACase);
                    const QStringList faults = WindowFaults(form, scale == 100);
                    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
                    // Over the main window, never in a corner of the screen.
                    const QString placed = OwnerPlacementFault(form, Main.get());
                    EXPECT_TRUE(placed.isEmpty()) << placed.toStdString();
                    if (AInspect) AInspect(form);
                }
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
            });
            AOpen();
            EXPECT_TRUE(seen) << "the item did not open its window";
        }
        SetAppScale(100, false);
    }

    QString LogText() const
    {
        return TestLogText();
    }

    // xmllint --nonet with the official schema given (relative to the schemas' folder) and the shared
    // catalog, over copies of both; empty when the file is valid.
    QString XmllintErrors(const QString& AFile, const QString& ASchema)
    {
        const QString root = Temp.FilePath(QStringLiteral("official"));
        QDirIterator it(QStringLiteral(":/official"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = root + source.mid(QStringLiteral(":/official").size());
            QDir().mkpath(QFileInfo(target).absolutePath());
            if (!QFile::exists(target) && !QFile::copy(source, target))
                return QStringLiteral("no copy of ") + source;
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XML_CATALOG_FILES"), root + QStringLiteral("/catalog.xml"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"), root + u'/' + ASchema, AFile});
        if (!p.waitForFinished(120000))
            return QStringLiteral("xmllint did not finish");
        const QString output = QString::fromUtf8(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : output;
    }

    TTempDir Temp;
    std::unique_ptr<TOffscreenScreenSize> Screen;
    TVerbilSession Session;
    std::unique_ptr<TfrmVerbilMain> Main;
    QList<TAppDialogOptions> Dialogs;
    std::function<int(const TAppDialogOptions&)> Answer;
    QStringList BooksQuestions;
    bool BooksAnswer = false;
};
