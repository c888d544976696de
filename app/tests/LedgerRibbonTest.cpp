// The ledger's items on the main window's ribbon, from the books catalog, opened as a user clicks them.

#include "AppTestSupport.h"

#include <QPushButton>
#include "ledger/cit/uKrCit8Form.h"
#include "ledger/cit/uKrCitSettingsForm.h"
#include "ledger/closing/uKrPolicyForm.h"
#include "ledger/links/uKrLinkSettingsForm.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/closing/uKrAccrualsForm.h"
#include "ledger/closing/uKrClosingSettingsForm.h"
#include "ledger/closing/uKrYearClosingForm.h"
#include "ledger/statements/uKrJpkForm.h"
#include "ledger/statements/uKrJpkStForm.h"
#include "ledger/windows/uKrAccountLedgerForm.h"
#include "ledger/windows/uKrCategoryAccountsForm.h"
#include "ledger/windows/uKrChartForm.h"
#include "ledger/windows/uKrCompanyDataForm.h"
#include "ledger/windows/uKrFxValuationForm.h"
#include "ledger/windows/uKrImportForm.h"
#include "ledger/windows/uKrPeriodsForm.h"
#include "ledger/windows/uKrPostingForm.h"
#include "ledger/windows/uKrSchemesForm.h"
#include "ledger/windows/uKrYearsForm.h"
#include "ledger/windows/uKrSettlementsForm.h"
#include "ledger/windows/uKrTurnoversForm.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "ledger/windows/uKrJournalsForm.h"
#include "ledger/statements/uKrStatementDefinitionsForm.h"
#include "ledger/statements/uKrStatementForm.h"
#include "refdata/windows/uExchangeRatesForm.h"
#include "platform/widgets/FilterComboBox.h"
#include "ledger/core/uKrJournal.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/windows/uKrDocumentDraft.h"
#include "ledger/windows/uKrDocumentForm.h"
#include "ledger/windows/uPendingDraftsForm.h"
#include "PendingDraftsWatch.h"
#include "ui/drafts/uDocumentDrafts.h"
#include <QPointer>

// Drives the main window's ribbon as a user would: reads its captions, clicks its items, and
// checks the tabs and modal windows that open, along with the session's log and the dialogs shown
// on the way. Rights and books are put into the session before OpenMain wherever a test needs them
// at start. A modal window holds up the click that opens it, so the code that inspects and closes
// it is handed over beforehand. An empty Dialogs at the end of a test means that no window raised
// a message.
TEST_F(AppTest, LedgerItemsStandInTheirGroupsOnceEach)
{
    OpenMain();
    // Only the first place on the tab is pinned here; groups after it may change without failing
    // this test.
    EXPECT_EQ(GroupCaptions(QStringLiteral("Start")).first(), QStringLiteral("Księgowanie"));
    // The whole ordered list is compared, so a missing, doubled or moved item fails, not just a
    // renamed one.
    EXPECT_EQ(ItemCaptions(QStringLiteral("Księgowanie")),
              (QStringList{"Dokumenty księgowe", "Zaksięguj okres", "Dzienniki", "Okresy", "Rozliczenia międzyokresowe"}));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Kursy i wskaźniki")), (QStringList{"Kursy walut", "Wskaźniki"}));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Rozrachunki")), (QStringList{"Rozrachunki", "Należności i zobowiązania", "Przypomnienia o płatnościach", "Kalkulator odsetek",
                                                                       "Wycena walut"}));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Schematy")), (QStringList{"Schematy księgowań", "Konta kategorii"}));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Ustawienia ksiąg")), (QStringList{"Plan kont", "Lata obrotowe", "Dane spółki", "Zasady rachunkowości", "Import",
                                                                            "Ustawienia dokumentów"}));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Zestawienia")), (QStringList{"Obroty i salda", "Kartoteka konta"}));
    EXPECT_EQ(GroupCaptions(QStringLiteral("Księgi")),
              (QStringList{"Ustawienia ksiąg", "Schematy", "Zamknięcie roku", "Zestawienia", "Sprawozdawczość"}));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Zamknięcie roku")), (QStringList{"Zamknięcie roku", "Ustawienia zamknięcia"}));
    EXPECT_EQ(ItemCaptions(QStringLiteral("Sprawozdawczość")), (QStringList{"Sprawozdanie finansowe", "JPK_KR_PD", "JPK_ST_KR", "Definicje sprawozdań"}));
    EXPECT_EQ(GroupCaptions(QStringLiteral("Finanse")), (QStringList{"Bank", "Rozrachunki", "Kasa gotówkowa", "Delegacje"}));
}

// Each window of the books as the administrator opens it from the ribbon, checked at every scale.
TEST_F(AppTest, BookingWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmKrDocuments>(QStringLiteral("KR_DOCUMENTS"), QStringLiteral("KR_DOCUMENTS"));
    ExpectTabFromRibbonPasses<TfrmKrJournals>(QStringLiteral("KR_JOURNALS"), QStringLiteral("KR_JOURNALS"));
    ExpectTabFromRibbonPasses<TfrmKrPeriods>(QStringLiteral("KR_PERIODS"), QStringLiteral("KR_PERIODS"));
    ExpectTabFromRibbonPasses<TfrmKrPosting>(QStringLiteral("KR_POSTING"), QStringLiteral("KR_POSTING"));
    ExpectTabFromRibbonPasses<TfrmKrAccruals>(QStringLiteral("KR_ACCRUALS"), QStringLiteral("KR_ACCRUALS"));
    // The fixture's company has no fiscal year here, so this also holds the windows to opening
    // without books and without a message.
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, BooksSettingsWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmKrChart>(QStringLiteral("KR_CHART"), QStringLiteral("KR_CHART"));
    ExpectTabFromRibbonPasses<TfrmKrCompanyData>(QStringLiteral("KR_COMPANY"), QStringLiteral("KR_COMPANY"));
    ExpectTabFromRibbonPasses<TfrmKrPolicy>(QStringLiteral("KR_POLICY"), QStringLiteral("KR_POLICY"));
    ExpectTabFromRibbonPasses<TfrmKrCategoryAccounts>(QStringLiteral("KR_CATEGORY_ACCOUNTS"), QStringLiteral("KR_CATEGORY_ACCOUNTS"));
    ExpectTabFromRibbonPasses<TfrmKrSchemes>(QStringLiteral("KR_SCHEMES"), QStringLiteral("KR_SCHEMES"));
    ExpectTabFromRibbonPasses<TfrmKrYears>(QStringLiteral("KR_YEARS"), QStringLiteral("KR_YEARS"));
    ExpectTabFromRibbonPasses<TfrmExchangeRates>(QStringLiteral("EXCHANGE_RATES"), QStringLiteral("EXCHANGE_RATES"));
    // This window is modal, so its checks run in the callback while it is still open; a pointer
    // kept for later could outlive the window.
    ExpectModalFromRibbonPasses<TfrmKrSourceSettings>(QStringLiteral("KR_SOURCE_SETTINGS"), [](TfrmKrSourceSettings* AForm) {
        EXPECT_TRUE(AForm->CanEdit());
        EXPECT_GE(AForm->DeviceCount(), 1);
    });
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, ReportAndSettlementWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmKrTurnovers>(QStringLiteral("KR_TURNOVERS"), QStringLiteral("KR_TURNOVERS"));
    ExpectTabFromRibbonPasses<TfrmKrAccountLedger>(QStringLiteral("KR_LEDGER"), QStringLiteral("KR_LEDGER"));
    ExpectTabFromRibbonPasses<TfrmKrSettlements>(QStringLiteral("KR_SETTLEMENTS"), QStringLiteral("KR_SETTLEMENTS"));
    ExpectTabFromRibbonPasses<TfrmKrFxValuation>(QStringLiteral("KR_FX_VALUATION"), QStringLiteral("KR_FX_VALUATION"));
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, StatementWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmKrStatement>(QStringLiteral("KR_STATEMENT"), QStringLiteral("KR_STATEMENT"));
    ExpectTabFromRibbonPasses<TfrmKrStatementDefinitions>(QStringLiteral("KR_STATEMENT_DEFINITIONS"),
                                                          QStringLiteral("KR_STATEMENT_DEFINITIONS"));
    EXPECT_TRUE(Dialogs.isEmpty());
}

// The year closing opens as a tab; its settings open modally, and only a save writes the log line.
TEST_F(AppTest, YearClosingWindowsOpenFromTheRibbonAndPassTheWindowChecks)
{
    // The books come first because the closing settings are expected to show an account already
    // filled in, 860 for the result.
    SetUpBooksOfThisYear();
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmKrYearClosing>(QStringLiteral("KR_YEAR_CLOSING"), QStringLiteral("KR_YEAR_CLOSING"));
    // Counts a fragment free of user and company names, so a line written for anybody would be
    // noticed. The log is read anew at each call, which lets the same lambda serve before and
    // after the save.
    const auto logLines = [this] {
        return static_cast<int>(LogText().count(QStringLiteral("zmienił konta zamknięcia roku firmy")));
    };
    ExpectModalFromRibbonPasses<TfrmKrClosingSettings>(QStringLiteral("KR_CLOSING_SETTINGS"), [](TfrmKrClosingSettings* AForm) {
        EXPECT_TRUE(AForm->CanEdit());
        EXPECT_EQ(AForm->ResultEdit()->text(), QStringLiteral("860"));
    });
    EXPECT_EQ(logLines(), 0) << "a cancelled window writes no log line";

    bool saved = false;
    // The timer has to be queued before the click below, which does not return while the window is
    // open; the window's own event loop then runs this lambda.
    QTimer::singleShot(0, [&] {
        // The timer may fire before the window is up, hence the wait of up to 3 seconds. Its
        // result can be dropped because a timeout leaves the cast below with null.
        static_cast<void>(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000));
        auto* form = qobject_cast<TfrmKrClosingSettings*>(QApplication::activeModalWidget());
        // Leaving here keeps saved false, so a window that never came or is of another type is
        // reported by the check after the click.
        if (!form) return;
        // The button is found by its caption without the mnemonic mark: "&Zapisz" and "Zapisz"
        // both match. The text is a copy, so removing the mark does not change the button.
        for (QPushButton* b : form->Footer()->findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Zapisz")) {
                saved = true;
                b->click();
            }
        // If the save was refused and the window stayed open, it is rejected here; otherwise the
        // click would never return and the test would hang. Only the pointer is compared, so a
        // window already gone is not touched.
        if (QApplication::activeModalWidget() == form) form->reject();
    });
    Click(QStringLiteral("KR_CLOSING_SETTINGS"));
    EXPECT_TRUE(saved);
    // Exactly one line: the cancelled opening before added none and the save adds one. A second
    // line would mean that one save is logged twice.
    EXPECT_EQ(logLines(), 1);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Użytkownik %1 zmienił konta zamknięcia roku firmy %2")
                                       .arg(Session.Books->User().Login, Session.Books->Company().ShortName)))
        << LogText().toStdString();
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, JpkWindowsOfTheBooksOpenFromTheRibbonAndPassTheWindowChecks)
{
    OpenMain();
    ExpectTabFromRibbonPasses<TfrmKrJpk>(QStringLiteral("KR_JPK"), QStringLiteral("KR_JPK"));
    ExpectTabFromRibbonPasses<TfrmKrJpkSt>(QStringLiteral("KR_JPK_ST"), QStringLiteral("KR_JPK_ST"));
    EXPECT_TRUE(Dialogs.isEmpty());
}

// The CIT-8 return opens as a tab from "Podatki" / "CIT" on the company's books.
TEST_F(AppTest, TheCitReturnOpensFromTheRibbonAndPassesTheWindowChecks)
{
    SetUpBooksOfThisYear();
    OpenMain();
    EXPECT_TRUE(GroupCaptions(QStringLiteral("Podatki")).contains(QStringLiteral("CIT")));
    EXPECT_TRUE(ItemCaptions(QStringLiteral("CIT")).contains(QStringLiteral("Zeznanie CIT-8")));
    ExpectTabFromRibbonPasses<TfrmKrCit8>(QStringLiteral("KR_CIT8"), QStringLiteral("KR_CIT8"));
    // Clicks the item once more so that the window can be found by its key and examined on its
    // own, apart from the window checks above.
    Click(QStringLiteral("KR_CIT8"));
    auto* form = qobject_cast<TfrmKrCit8*>(TAppMdi::FindWindow(QStringLiteral("KR_CIT8")));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Company().Id, Session.Company.Id);
    EXPECT_NE(form->Year().Id, 0);
    EXPECT_TRUE(form->NewButton()->isEnabled());
    EXPECT_TRUE(form->Submission() != nullptr);
    // The count covers the open returns of this company, and just one tab is open, so 1 is
    // expected; 0 would mean that the open window was not matched to the company.
    EXPECT_EQ(TfrmKrCit8::RefreshOpen(Session.Company.Id), 1);
    TAppMdi::FreeAll();
    EXPECT_TRUE(Dialogs.isEmpty());
}

TEST_F(AppTest, BooksCatalogRefusesUnknownKeysAndWindowsWithoutACompany)
{
    OpenMain();
    QObject owner;
    // The callback reads the books pointer when it is called, not when the builder is made. The
    // builder therefore follows the session when the company is cleared and the books are
    // synchronised further down.
    TKrRibbonBuilder& builder = *new TKrRibbonBuilder(&owner, [this] { return Session.Books.get(); });
    try {
        builder.OpenWindow(QStringLiteral("KR_NOWE"));
        // Reached only if OpenWindow returned normally. An unknown key must throw EKrError, unlike
        // a known key without a company, which returns false and shows a message.
        FAIL() << "an unknown key was opened";
    } catch (const EKrError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Nieznane okno ksiąg rachunkowych: KR_NOWE."));
    }
    // The company has to be emptied before SessionSyncBooks, which takes the session as it stands;
    // in the other order the books would still be those of the old company.
    Session.Company = TCompany();
    SessionSyncBooks(Session);
    // The lower-case key is deliberate input: it is still recognised, as the title "Dokumenty
    // księgowe" below shows, whereas an unknown key would have thrown.
    EXPECT_FALSE(builder.OpenWindow(QStringLiteral("kr_documents")));
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Message, QStringLiteral("Wybierz firmę - księgi rachunkowe dotyczą wybranej firmy."));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Dokumenty księgowe"));
    // The rates need no company.
    EXPECT_TRUE(builder.OpenWindow(QStringLiteral("EXCHANGE_RATES")));
    EXPECT_NE(TAppMdi::FindWindow(QStringLiteral("EXCHANGE_RATES")), nullptr);
    // Nor do the statement definitions, which open on the small unit's balance sheet.
    EXPECT_TRUE(builder.OpenWindow(QStringLiteral("KR_STATEMENT_DEFINITIONS")));
    auto* definitions = qobject_cast<TfrmKrStatementDefinitions*>(TAppMdi::FindWindow(QStringLiteral("KR_STATEMENT_DEFINITIONS")));
    ASSERT_NE(definitions, nullptr);
    EXPECT_EQ(definitions->Structure(), kssSmall);
    EXPECT_EQ(definitions->Part(), kspBalance);
    // Still the single message from the refused documents window; neither of the two windows
    // opened since then has added one.
    EXPECT_EQ(Dialogs.size(), 1);
    TAppMdi::FreeAll();
}

TEST_F(AppTest, ACompanyWithoutYearsIsAskedToSetUpItsBooksAtStart)
{
    // Set before OpenMain because the question is asked as part of the start, and the answer must
    // be ready by then.
    BooksAnswer = true;
    OpenMain();
    // The question comes some time after OpenMain has returned, so events are processed until it
    // appears. The assertion also guards the access to the first element below.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !BooksQuestions.isEmpty(); }, 5000)) << "no question at start";
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    // Both places of %1 take the same year, so in 2026 the text runs "od 01.01.2026 do 31.12.2026
    // (". What follows the bracket is left unchecked.
    EXPECT_TRUE(BooksQuestions[0].startsWith(QStringLiteral("Firma Alfa sp. z o.o. nie ma jeszcze ksiąg rachunkowych. Założyć księgi "
                                                            "od 01.01.%1 do 31.12.%1 (").arg(year)))
        << BooksQuestions[0].toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Dialogs.isEmpty(); }, 5000));
    EXPECT_EQ(Dialogs.last().Title, QStringLiteral("Księgi rachunkowe"));
    // The comparison stops before the number of accounts, so a change in the size of the chart
    // template does not break the test.
    EXPECT_TRUE(Dialogs.last().Message.startsWith(QStringLiteral("Założono księgi firmy Alfa sp. z o.o.: rok obrotowy %1, kont ze wzorca: ")
                                                      .arg(year)))
        << Dialogs.last().Message.toStdString();
    TKrYear created;
    EXPECT_TRUE(Session.Books->CurrentYear(created));
    EXPECT_TRUE(LogText().contains(QStringLiteral("Założenie ksiąg firmy Alfa sp. z o.o.: ")));
    // With books there is nothing to offer.
    BooksQuestions.clear();
    EXPECT_FALSE(Main->OfferBooksSetup());
    EXPECT_TRUE(BooksQuestions.isEmpty());
}

TEST_F(AppTest, NoBooksQuestionForAUserWhoMayNotEditTheChart)
{
    // Replaces the user before the main window is built, since the startup checks look at his
    // rights: he may see the accounts but not edit them.
    Session.User = Clerk({{QStringLiteral("KR_ACCOUNTS"), TUserPermissions{upView}}});
    OpenMain();
    // There is no event to wait for when nothing should happen, so the event loop simply runs for
    // 200 ms to give a wrong question time to appear.
    QTest::qWait(200);
    // Without this, an empty list of questions could just mean that the startup checks had never
    // been posted.
    EXPECT_TRUE(Main->StartupChecksPosted());
    EXPECT_FALSE(Main->OfferBooksSetup());
    EXPECT_TRUE(BooksQuestions.isEmpty());
}

TEST_F(AppTest, AClerkWithTheClosingRightClosesAPeriodFromTheRibbon)
{
    // Books of the current year, set up by the administrator.
    SetUpBooksOfThisYear();
    // The clerk as the users window stores him: closing (edit) and the view right of the journal's windows.
    SignInStoredClerk({{QStringLiteral("KR_CLOSING"), TUserPermissions{upView, upEdit}},
                       {QStringLiteral("KR_JOURNAL"), TUserPermissions{upView}}});
    // A fatal assertion inside a helper returns only from that helper; this stops the test from
    // going on with a clerk who was not signed in.
    ASSERT_FALSE(HasFatalFailure());
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Księgowanie")).contains(QStringLiteral("Okresy")));
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Ustawienia ksiąg")).isEmpty());

    Click(QStringLiteral("KR_PERIODS"));
    auto* form = qobject_cast<TfrmKrPeriods*>(TAppMdi::FindWindow(QStringLiteral("KR_PERIODS")));
    ASSERT_TRUE(form);
    // Answers the closing question in code, and must be set before ClosePeriod, which would
    // otherwise wait for a user.
    form->Confirm() = [](const QString&) { return true; };
    ASSERT_TRUE(form->SelectPeriod(1));
    EXPECT_TRUE(form->CloseButton()->isEnabled());
    EXPECT_TRUE(form->ClosePeriod()) << form->StatusText().toStdString();
    bool closed = false;
    // Searches by period number rather than by position. The flag stays false if period 1 is
    // missing, is still open, or is closed without a name in ClosedBy.
    for (const TKrPeriodInfo& info : form->Infos())
        if (info.Period.Number == 1) closed = info.Period.Closed && !info.Period.ClosedBy.isEmpty();
    EXPECT_TRUE(closed) << "January is not closed by the clerk";
}

// The import needs a fiscal year: without one it says so; with one the window opens for the year as its
// own tab, and writes documents to the journal only for a user who may add them there.
TEST_F(AppTest, ImportOpensForTheCurrentYearOnly)
{
    OpenMain();
    Click(QStringLiteral("KR_IMPORT"));
    ASSERT_EQ(Dialogs.size(), 1);
    EXPECT_EQ(Dialogs[0].Kind, TAppDialogKind::dkInformation);
    EXPECT_TRUE(Dialogs[0].Message.startsWith(QStringLiteral("Firma nie ma jeszcze roku obrotowego.")));
    EXPECT_EQ(Dialogs[0].Title, QStringLiteral("Import"));

    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    const TKrBooksSetupResult books = TKrBooksSetup::Execute(
        Session.Books.get(), TKrBooksSetup::DefaultOptions(Session.Company.Id, EncodeDate(year, 1, 1)), QStringLiteral("Admin"));
    // The tab's key carries the id of the year while the ribbon item's does not: for a year with
    // id 7 the item KR_IMPORT opens the tab KR_IMPORT_7.
    const QString key = QStringLiteral("KR_IMPORT_%1").arg(books.Year.Id);
    for (int scale : {100, 125, 150}) {
        SCOPED_TRACE(scale);
        SetAppScale(scale, false);
        Click(QStringLiteral("KR_IMPORT"));
        auto* form = qobject_cast<TfrmKrImport*>(TAppMdi::FindWindow(key));
        ASSERT_TRUE(form) << "no tab " << key.toStdString();
        EXPECT_TRUE(form->DocumentWriter());
        form->setObjectName(QStringLiteral("KR_IMPORT"));
        ASSERT_TRUE(TAppMdi::Undock(form));
        // The second argument is true only in the pass at 100 percent, so the passes at 125 and
        // 150 run with it off.
        const QStringList faults = WindowFaults(form, scale == 100);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
        form->close();
        // The tab may go only after close has returned. Unless it is gone before the next pass,
        // the click could bring back the window laid out at the previous scale.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !TAppMdi::FindWindow(key); }, 2000));
    }
    // The scale belongs to the whole application, so it is put back to 100 for the tests that run
    // after this one.
    SetAppScale(100, false);
}

// A ledger document being typed when the program was killed: the list of unfinished documents shown at
// start names its kind and opens it in the document window.
TEST_F(AppTest, TheStartupListOfUnfinishedDocumentsOpensALedgerDraft)
{
    SetUpBooksOfThisYear();
    TKrYear current;
    ASSERT_TRUE(Session.Books->CurrentYear(current));
    {
        // The inner block destroys the repository, the definition and the drafts object before the
        // main window opens, so only what was stored in the database can bring the draft back.
        TKrJournalRepository journal(&Session.Books->Books());
        TKrDocumentDraftDefinition definition(&journal, Session.Company.Id);
        // The draft is stored under the owner derived from the session's user and company; under
        // another owner the startup list would not offer it to this user.
        TDocumentDrafts drafts(&Session.Database->UniConnection(), &definition,
                               KrJournalAccessFor(Session.User).DraftOwner(Session.Company.Id));
        const TDocumentDraftInfo left = definition.BeginNew(drafts, current.Id, 0, 0, kskManual);
        definition.Store(drafts, left, definition.Load(drafts, left));
    }

    QStringList kinds;
    bool back = false;
    QString statusAfter;
    TPendingDraftsWatch<TfrmKrDocument> watch;
    watch.OnList = [&](TfrmPendingDrafts* AList) {
        for (int row = 0; row < GridRowCount(AList->View()); ++row)
            kinds << GetGridValue(AList->View(), row, 2).toString();
        return true;
    };
    // The status is read once the list is back after the document window; an empty text means that
    // reopening the draft left no message there. The flag ends the wait below.
    watch.OnBack = [&](TfrmPendingDrafts* AList) {
        statusAfter = AList->StatusText();
        back = true;
    };
    // The document window closes with "Dokończ później": the draft stays for later.
    Answer = [](const TAppDialogOptions& AOptions) {
        // A dialog that offers OK is answered with mrOk and one without it with mrCancel, so no
        // message can block the run.
        return AOptions.Buttons.count(TAppDialogButton::dbOk) ? static_cast<int>(mrOk) : static_cast<int>(mrCancel);
    };
    // Has to run before OpenMain, because the list appears during the start and would otherwise
    // find nobody to handle it.
    watch.Start();
    OpenMain();
    ASSERT_TRUE(QTest::qWaitFor([&] { return back; }, 8000)) << "no list of unfinished documents at start";
    watch.Stop();
    EXPECT_EQ(kinds, QStringList{QStringLiteral("Dokument księgowy")});
    EXPECT_EQ(watch.Opened, 1);
    EXPECT_TRUE(statusAfter.isEmpty()) << statusAfter.toStdString();
}

// The CIT settings open modally from "Podatki" → "Ustawienia" on the company's current year.
TEST_F(AppTest, CitSettingsOpenModallyFromTheRibbonAndPassTheWindowChecks)
{
    const int year = SetUpBooksOfThisYear();
    OpenMain();
    EXPECT_TRUE(ItemCaptions(QStringLiteral("Ustawienia")).contains(QStringLiteral("Ustawienia CIT")));
    // The year is captured by value and compared as text, so for books of 2026 the combo must show
    // "2026".
    ExpectModalFromRibbonPasses<TfrmKrCitSettings>(QStringLiteral("KR_CIT_SETTINGS"), [year](TfrmKrCitSettings* AForm) {
        EXPECT_TRUE(AForm->CanEdit());
        EXPECT_EQ(AForm->YearCombo()->currentText(), QString::number(year));
        EXPECT_TRUE(AForm->SaveButton()->isEnabled());
        EXPECT_FALSE(AForm->StatusIsError()) << AForm->StatusText().toStdString();
    });
    EXPECT_TRUE(Dialogs.isEmpty());
}
