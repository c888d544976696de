// The sales group of "Start": the invoice windows built so far, opened from the ribbon and through the
// documents hub's keys.

#include "AppTestSupport.h"
#include "contractors/windows/uContractorForm.h"
#include "invoices/storage/uInvoiceDraftDefinition.h"
#include "invoices/storage/uInvoiceRepository.h"
#include "invoices/windows/uInvoicesForm.h"
#include "invoices/windows/ufrmInvoice.h"
#include <QPointer>
#include <QPushButton>
#include "ledger/windows/uPendingDraftsForm.h"
#include "PendingDraftsWatch.h"
#include "ui/drafts/uDocumentDrafts.h"
#include "invoices/windows/ufrmProformas.h"
#include "invoices/windows/ufrmRecurringInvoices.h"

// Checks the sales windows the way the program builds them: a test prepares Session, OpenMain
// makes the main window from it, and the ribbon, the open tabs or the stored drafts are then read
// back. A window is reached either by a ribbon click or through the hub from Main->Documents(),
// and both ways meet in TAppMdi under one string key. Messages the program shows collect in
// Dialogs, and a test that needs a certain reply sets Answer first. The user, stored rates and
// drafts have to be in place before OpenMain.
TEST_F(AppTest, SalesGroupHoldsTheBuiltInvoiceWindowsOnlyAndNeedsTheInvoicesViewRight)
{
    OpenMain();
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Start")).contains(QStringLiteral("Sprzedaż")));
    // The whole list is compared, so a missing, extra or moved item fails; a new window in the
    // group has to be added here in its place.
    EXPECT_EQ(ItemCaptions(QStringLiteral("Sprzedaż")), (QStringList{"Faktury sprzedaży", "Kasa fiskalna", "Pro forma", "Faktury cykliczne",
                                                                 "Niezakończone", "Obowiązek kasy"}));
    // The window goes before the user changes, so the second OpenMain builds its ribbon from the
    // clerk's rights.
    Main.reset();

    Session.User = Clerk({{QStringLiteral("KR_JOURNAL"), TUserPermissions{upView}}});
    OpenMain();
    EXPECT_FALSE(GroupCaptions(QStringLiteral("Start")).contains(QStringLiteral("Sprzedaż")));
    // The clerk still gets the posting group on the same tab, which shows that the sales group is
    // missing for want of its right and not because the tab is empty.
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Start")).contains(QStringLiteral("Księgowanie")));
}

TEST_F(AppTest, ProformasOpenFromTheRibbonOnceAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmProformas>(QStringLiteral("PROFORMAS"), QStringLiteral("PROFORMAS"));

    TVerbilDocuments* hub = Main->Documents();
    hub->ShowProformas();
    QWidget* first = TAppMdi::FindWindow(QStringLiteral("PROFORMAS"));
    ASSERT_TRUE(qobject_cast<TfrmProformas*>(first));
    hub->ShowProformas();
    // Comparing the address shows that the second call reused the window; the count of keys shows
    // that no second tab stands beside it.
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("PROFORMAS")), first);
    EXPECT_EQ(TAppMdi::Keys().count(QStringLiteral("PROFORMAS")), 1);
    // Capture mode with the list open: the open list comes to the front, nothing new is made.
    EXPECT_EQ(hub->CreateWindow(QStringLiteral("PROFORMAS")), nullptr);
    // With the tab still open CreateWindow gave null. Freeing the tabs makes the same call hand
    // over a new window.
    TAppMdi::FreeAll();

    // In capture mode the window belongs to the caller, so the pointer here has to delete it; it
    // is neither shown nor entered in TAppMdi.
    std::unique_ptr<QWidget> captured(hub->CreateWindow(QStringLiteral("PROFORMAS")));
    auto* list = qobject_cast<TfrmProformas*>(captured.get());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("PROFORMAS")), nullptr);
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, RecurringInvoicesOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmRecurringInvoices>(QStringLiteral("RECURRING_INVOICES"), QStringLiteral("RECURRING_INVOICES"));
    std::unique_ptr<QWidget> captured(Main->Documents()->CreateWindow(QStringLiteral("RECURRING_INVOICES")));
    auto* list = qobject_cast<TfrmRecurringInvoices*>(captured.get());
    // This also needs the ribbon check above to have closed its tab: as with the pro formas, an
    // open list would make CreateWindow return null.
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->Items().empty());
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, InvoiceWindowsAskForACompanyAndContractorsForADatabase)
{
    OpenMain();
    // A copy that loses only its company and keeps its database, so the message has to be about
    // the company. Session itself stays whole and is set again below.
    TVerbilSession noCompany = Session;
    noCompany.Company = TCompany();
    TVerbilDocuments* hub = Main->Documents();
    hub->SetSession(noCompany);
    hub->ShowProformas();
    // A fatal check, because the next lines read the first element.
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Wybierz firmę - faktury dotyczą wybranej firmy."));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Faktury sprzedaży"));

    // The company's contractor repository: kept for the company, freed for another, refused without a database.
    hub->SetSession(Session);
    TContractorRepository* first = hub->ContractorRepository();
    hub->SetSession(Session);
    EXPECT_EQ(hub->ContractorRepository(), first);
    // This session has no database either, unlike noCompany, so it reaches the refusal of the
    // repository.
    TVerbilSession empty;
    ClearSession(empty);
    hub->SetSession(empty);
    try {
        hub->ContractorRepository();
        // Reached only when nothing was thrown; FAIL then ends the test at once.
        FAIL() << "a repository without a database";
    } catch (const EContractorError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Brak połączenia z bazą danych."));
    }
    // The empty session is still set here: the history answers with null where the repository
    // throws.
    EXPECT_EQ(hub->CheckHistory(), nullptr);
    // The FA(3) preview of the contractor card comes from the e-invoice module.
    ASSERT_TRUE(ContractorInvoicePartiesXml());
    TContractor contractor;
    contractor.Name = QStringLiteral("Beta sp. z o.o.");
    contractor.TaxId = QStringLiteral("5260250274");
    EXPECT_TRUE(ContractorInvoicePartiesXml()(contractor).contains(QStringLiteral("5260250274")));
}

TEST_F(AppTest, InvoiceRatesAndPlnValuesComeFromTheSessionsExchangeRates)
{
    // One table dated 13 March 2025, saved before the main window opens, is the only rate these
    // checks work with.
    TExchangeRate stored;
    stored.CurrencyCode = QStringLiteral("EUR");
    stored.RateDate = EncodeDate(2025, 3, 13);
    stored.Rate = 4.2615;
    stored.TableNo = QStringLiteral("050/A/NBP/2025");
    Session.ExchangeRates->SaveManualRate(stored);
    OpenMain();
    TVerbilDocuments* hub = Main->Documents();
    // For 14 March the last earlier table is that of 13 March: 100.00 x 4.2615 = 426.15.
    EXPECT_EQ(hub->PlnAmount(QStringLiteral("EUR"), EncodeDate(2025, 3, 14), Currency::FromString(QStringLiteral("100.00"))),
              Currency::FromString(QStringLiteral("426.15")));
    // The table of the day itself does not count: the last one before the day.
    EXPECT_EQ(hub->PlnAmount(QStringLiteral("EUR"), EncodeDate(2025, 3, 13), Currency::FromInt(100)), Currency::FromInt(-1));
    // -1 stands for "no rate". EUR on 13 March gets it because no table is older than that day,
    // USD because it has no table at all.
    EXPECT_EQ(hub->PlnAmount(QStringLiteral("USD"), EncodeDate(2025, 3, 14), Currency::FromInt(100)), Currency::FromInt(-1));

    ASSERT_TRUE(InvoiceRateLookup());
    const TInvoiceRate rate = InvoiceRateLookup()(QStringLiteral("EUR"), EncodeDate(2025, 3, 14));
    EXPECT_DOUBLE_EQ(rate.Rate, 4.2615);
    EXPECT_EQ(rate.TableNo, QStringLiteral("050/A/NBP/2025"));
    // The date that comes back is that of the table, 13 March, not the 14 March that was asked
    // for.
    EXPECT_EQ(rate.RateDate, EncodeDate(2025, 3, 13));
    // The lookup reports a missing rate as 0, while PlnAmount reports it as -1, so the two results
    // need different tests.
    EXPECT_EQ(InvoiceRateLookup()(QStringLiteral("USD"), EncodeDate(2025, 3, 14)).Rate, 0);
    // The lookup lives only as long as the main window, which has to take it back when it is
    // destroyed.
    Main.reset();
    EXPECT_FALSE(InvoiceRateLookup());
}

// A sales invoice kept for later is offered at start and shows under "Niezakończone", ready to open; an
// untouched one is dropped at start.
TEST_F(AppTest, UnfinishedInvoicesAreOfferedAtStartAndOpenFromTheirList)
{
    // Schema and default series are made by hand, since the drafts below are begun before there is
    // a main window.
    TInvoiceRepository invoices(&Session.Database->UniConnection(), Session.Company.Id);
    invoices.CreateSchema();
    invoices.EnsureDefaultSeries();
    // The owner repeats the company and user of the session, so the check at start looks for the
    // same drafts that are stored here.
    TDocumentDraftOwner owner;
    owner.CompanyId = Session.Company.Id;
    owner.UserId = Session.User.Id;
    owner.UserName = Session.User.Login;
    owner.IsAdministrator = true;
    TInvoiceDraftDefinition definition(&invoices, QStringLiteral("FAKTURA_SPRZEDAZY"));
    TDocumentDrafts drafts(&Session.Database->UniConnection(), &definition, owner);
    // Both drafts begin alike; the Touch that follows is the only difference, and it decides which
    // one survives the start.
    const TDocumentDraftInfo kept = definition.BeginNew(drafts, TInvoiceKind::ikVat);
    drafts.Touch(kept.Id); // "Dokończ później": the changes stay
    const TDocumentDraftInfo untouched = definition.BeginNew(drafts, TInvoiceKind::ikVat);

    int listsShown = 0;
    QStringList types;
    TPendingDraftsWatch<TfrmInvoice> watch;
    // Called for each list that appears. It returns false for an empty list, as there is nothing
    // to open, and true to have a document opened. It writes to locals declared before the watch,
    // which therefore outlive it.
    watch.OnList = [&](TfrmPendingDrafts* AList) {
        ++listsShown;
        for (const TDocumentDraftInfo& d : AList->Drafts()) types << d.DocumentType;
        if (AList->Drafts().isEmpty())
            return false;
        EXPECT_TRUE(AList->OpenButton()->isEnabled());
        return true;
    };
    // The restored invoice has changes: it closes with "Dokończ później", so the draft stays.
    Answer = [](const TAppDialogOptions& AOptions) {
        // Plain messages offer OK and get it; a question without that button is answered with yes.
        return AOptions.Buttons.count(TAppDialogButton::dbOk) ? static_cast<int>(mrOk) : static_cast<int>(mrYes);
    };
    // Started before OpenMain, because the list may come up while the main window is opening.
    watch.Start();
    OpenMain(); // the start-up check opens the list
    ASSERT_TRUE(QTest::qWaitFor([&] { return listsShown == 1; }, 5000)) << "no list of unfinished documents at start";
    // One entry, not two: the untouched draft was never offered.
    EXPECT_EQ(types, QStringList{QStringLiteral("FAKTURA_SPRZEDAZY")});
    EXPECT_EQ(watch.Opened, 1);
    EXPECT_TRUE(TfrmPendingDrafts::HasPending(&Session.Database->UniConnection(), owner));
    // Its row is gone as well, so reading it by id throws.
    EXPECT_THROW(drafts.Get(untouched.Id), Exception);

    // From the ribbon, with the invoice list open: the draft is saved this time and the list shows it.
    Click(QStringLiteral("INVOICES"));
    auto* invoiceList = qobject_cast<TfrmInvoices*>(TAppMdi::FindWindow(QStringLiteral("INVOICES")));
    ASSERT_TRUE(invoiceList);
    // The number of rows before the draft is saved, for the comparison at the end.
    const auto shown = invoiceList->Items().size();
    // From here every question gets yes, which this time saves the invoice and uses up its draft.
    Answer = [](const TAppDialogOptions&) { return static_cast<int>(mrYes); };
    Click(QStringLiteral("ShowPendingDrafts"));
    // The counter rises as soon as the list appears, before the invoice has been opened and
    // closed, so the wait also needs Waiting to be over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listsShown == 2 && !watch.Waiting; }, 5000));
    EXPECT_EQ(watch.Opened, 2);
    EXPECT_FALSE(TfrmPendingDrafts::HasPending(&Session.Database->UniConnection(), owner));
    // The list was open all along, so it has to take in the saved invoice without being opened
    // again.
    EXPECT_EQ(invoiceList->Items().size(), shown + 1);
    watch.Stop();
}

TEST_F(AppTest, InvoiceListOpensFromTheRibbonOnceWithEmailAndWithoutKsef)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmInvoices>(QStringLiteral("INVOICES"), QStringLiteral("INVOICES"));
    TVerbilDocuments* hub = Main->Documents();
    hub->ShowInvoices();
    QWidget* first = TAppMdi::FindWindow(QStringLiteral("INVOICES"));
    ASSERT_TRUE(qobject_cast<TfrmInvoices*>(first));
    hub->ShowInvoices();
    EXPECT_EQ(TAppMdi::FindWindow(QStringLiteral("INVOICES")), first);
    EXPECT_EQ(TAppMdi::Keys().count(QStringLiteral("INVOICES")), 1);
    TAppMdi::FreeAll();

    std::unique_ptr<QWidget> captured(hub->CreateWindow(QStringLiteral("INVOICES")));
    auto* list = qobject_cast<TfrmInvoices*>(captured.get());
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isVisible());
    // isVisibleTo asks whether the button would show if the list did. Plain isVisible would be
    // false for every button here, as the captured window is hidden.
    EXPECT_TRUE(list->EmailButton()->isVisibleTo(list));
    EXPECT_EQ(list->EmailButton()->text(), QStringLiteral("Wyślij e-mailem"));
    for (QPushButton* ksef : {list->KsefSendButton(), list->KsefRefreshButton(), list->KsefUpoButton()})
        EXPECT_FALSE(ksef->isVisibleTo(list)) << ksef->text().toStdString();
    EXPECT_TRUE(Dialogs.isEmpty());
}
