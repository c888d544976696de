/*
 * Holds the catalogue of ledger windows, opens them from ribbon buttons and links the ledger to
 * the rest of the program. RegisterLedgerLinks fills the program's hooks, through which the
 * session's TKrBooksContext is created, synchronised with the current company and user, and used
 * by BuildLedgerRibbon. A button click passes its key to TKrRibbonBuilder::OpenWindow, which
 * fetches the context afresh and hands the entry to TKrWindowCatalog::Open. Open asks Unavailable
 * first and only then calls the entry's creation function, so those functions rely on the checks
 * having passed. Windows borrow their stores from the context, while repositories made for one
 * window are bound to it and must live as long as it does.
 */
#include "ledger/links/uKrLinkCatalog.h"

#include "ledger/links/uKrHrSchemes.h"

#include "ledger/links/uKrCashSource.h"
#include "payroll/storage/uPayrollRepository.h"
#include "ledger/cit/uKrCitIndicatorRates.h"
#include "ledger/links/uKrPaymentClaims.h"
#include "ledger/links/uKrSettlementSource.h"

#include "db/uDatabase.h"
#include "db/uLogger.h"
#include "ledger/core/uKrAccess.h"
#include "ledger/core/uKrJournal.h"
#include "ledger/core/uKrJournalRepository.h"
#include "ledger/cit/uKrCitSettingsForm.h"
#include "ledger/cit/uKrCitAdvancesForm.h"
#include "ledger/closing/uKrPolicyForm.h"
#include "ledger/links/uKrLinkSettingsForm.h"
#include "ledger/links/uKrLinkSetup.h"
#include "ledger/links/uKrLinkYearEvents.h"
#include "ledger/links/uKrLinkSourceSchemes.h"
#include "ledger/links/uVerbilFixedAssetCompanyData.h"
#include "ledger/links/uVerbilVatCompanyData.h"
#include "ledger/posting/uKrSchemes.h"
#include "platform/rtl/Format.h"
#include "ledger/core/uKrFxValuationRepository.h"
#include "ledger/core/uKrSettlementRepository.h"
#include "ledger/posting/uKrClosingSettlements.h"
#include "ledger/posting/uKrPostingStoreJournal.h"
#include "ledger/statements/uKrJpkForm.h"
#include "ledger/cit/uKrCit8Form.h"
#include "ledger/statements/uKrJpkStForm.h"
#include "ledger/windows/uKrAccountLedgerForm.h"
#include "ledger/windows/uKrCategoryAccountsForm.h"
#include "ledger/windows/uKrChartForm.h"
#include "ledger/windows/uKrCompanyDataForm.h"
#include "ledger/windows/uKrDocumentsForm.h"
#include "ledger/windows/uKrFxValuationForm.h"
#include "ledger/windows/uKrImportForm.h"
#include "ledger/windows/uKrJournalsForm.h"
#include "ledger/windows/uKrPeriodsForm.h"
#include "ledger/windows/uKrPostingForm.h"
#include "ledger/windows/uKrSchemesForm.h"
#include "ledger/windows/uKrSettlementsForm.h"
#include "ledger/windows/uKrTurnoversForm.h"
#include "ledger/windows/uKrYearsForm.h"
#include "ledger/closing/uKrAccrualsForm.h"
#include "ledger/closing/uKrClosingSettingsForm.h"
#include "ledger/closing/uKrYearClosingForm.h"
#include "refdata/windows/uExchangeRatesForm.h"
#include "shell/uVerbilDocuments.h"
#include "shell/uVerbilMainForm.h"
#include "users/menu/uMenuPermissions.h"
#include "ledger/statements/uKrStatementDefinitionsForm.h"
#include "ledger/statements/uKrStatementForm.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppMdi.h"

#include <QAction>
#include <QDialog>
#include <QToolBar>

namespace {

// Function codes of the two areas the ledger shares with other modules. The same constants tie
// together the entries in Entries, the rights test in KrUserMayEditRates and the registration in
// RegisterBooksFunctions, so a changed code has to change in all three, which using the constant
// ensures.
const QString KrSettlementsFunction = QStringLiteral("SETTLEMENTS");
const QString KrExchangeRatesFunction = QStringLiteral("EXCHANGE_RATES");

// A window with its own repository: the repository goes with the window.
template <class TRepository>
QWidget* KrWindowWithRepository(std::unique_ptr<TRepository> ARepository,
                                const std::function<std::unique_ptr<QWidget>(TRepository*)>& AMake)
{
    // The window is built while ARepository still owns the object, because the move below leaves
    // the pointer empty. If AMake throws, the repository is freed here; if binding throws, the
    // window is still held by its own smart pointer.
    std::unique_ptr<QWidget> window = AMake(ARepository.get());
    TAppMdi::BindObject(window.get(), std::move(ARepository));
    return window.release();
}

// A window over the books' journal: its own journal repository, which reads the signed-in user's rights.
template <class TForm, class... TArgs>
TKrWindowCreateFunc KrJournalWindow(TArgs... AArgs)
{
    // The extra arguments are copied into the returned function, since the catalogue keeps it and
    // runs it again for each window opened. AContext is only borrowed by the inner function, which
    // runs before this one returns.
    return [AArgs...](TKrBooksContext& AContext) {
        return KrWindowWithRepository<TKrJournalRepository>(
            AContext.NewJournals(), [&AContext, AArgs...](TKrJournalRepository* ARepository) {
                return std::make_unique<TForm>(nullptr, ARepository, AContext.Company(), KrJournalAccessFor(AContext.User()), AArgs...);
            });
    };
}

// The settlement windows: journal, settlement (and valuation) repositories made for the window and freed with it.
QWidget* KrSettlementsWindow(TKrBooksContext& AContext)
{
    // Each repository keeps working through the raw pointer it was given: the settlements use the
    // journals, and the form uses the settlements. Both shared pointers are therefore bound to the
    // form; otherwise they would be released at the end of this function and leave the form with
    // dangling pointers.
    auto journals = std::make_shared<TKrJournalRepository>(&AContext.Books());
    auto settlements = std::make_shared<TKrSettlementRepository>(journals.get());
    auto form = std::make_unique<TfrmKrSettlements>(nullptr, settlements.get(), AContext.Company(),
                                                    KrSettlementAccessForUser(AContext.User()), 0, 0);
    TAppMdi::BindObject(form.get(), journals);
    TAppMdi::BindObject(form.get(), settlements);
    return form.release();
}

// Builds a chain of three repositories, journals, then settlements, then valuations, in which each
// takes a raw pointer to the one before. The form receives only the last, yet it needs all three
// alive.
QWidget* KrFxValuationWindow(TKrBooksContext& AContext)
{
    auto journals = std::make_shared<TKrJournalRepository>(&AContext.Books());
    auto settlements = std::make_shared<TKrSettlementRepository>(journals.get());
    auto valuations = std::make_shared<TKrFxValuationRepository>(settlements.get());
    std::shared_ptr<IKrRateSource> rates;
    // Without the program's exchange rates the pointer stays null and the form is created with no
    // rate source. The window can still open, because this entry has no Check of its own in the
    // catalogue.
    if (AContext.Data().ExchangeRates) rates = std::make_shared<TKrNbpRateSource>(AContext.Data().ExchangeRates, false);
    auto form = std::make_unique<TfrmKrFxValuation>(nullptr, valuations.get(), AContext.Company(),
                                                    KrSettlementAccessForUser(AContext.User()), rates, 0);
    // The three pointers have different types, so they are converted to shared_ptr<void> to go
    // through one loop. The conversion keeps the original deleter, so each repository is still
    // destroyed as its own type.
    for (const std::shared_ptr<void>& object : {std::shared_ptr<void>(journals), std::shared_ptr<void>(settlements),
                                                std::shared_ptr<void>(valuations)})
        TAppMdi::BindObject(form.get(), object);
    return form.release();
}

// The CIT settings of a year: the journal's turnovers for the revenue check, the program's NBP rates for the
// euro limits (without them the window reads the rates stored in the database itself).
QWidget* KrCitSettingsWindow(TKrBooksContext& AContext)
{
    auto form = std::make_unique<TfrmKrCitSettings>(nullptr, &AContext.Books(), &AContext.CitStore(), AContext.Company(),
                                                    AContext.CitAccess(), 0);
    // The turnover source and the euro rates are set after construction but before the form is
    // returned, so both are in place by the time Open runs the dialog.
    form->SetTurnovers(AContext.Journals().TurnoverSource());
    if (AContext.Data().ExchangeRates)
        form->SetEurRates(std::make_shared<TKrNbpRateSource>(AContext.Data().ExchangeRates, false));
    return form.release();
}

// The import into the current year; imported documents are written to the journal only for a user who
// may add documents there.
QWidget* KrImportWindow(TKrBooksContext& AContext)
{
    TKrYear year;
    // The result is not tested because the KR_IMPORT entry sets RequiresYear: Unavailable has
    // already confirmed that there is a current year. A caller going round the catalogue would
    // have to make that check itself, as year.Id goes straight to the form.
    AContext.CurrentYear(year);
    std::shared_ptr<TKrJournalRepository> journals;
    TKrDocumentWriter writer;
    // Without the add right both the repository and the writer stay empty, and the form is given
    // an empty writer. The right to change accounts is passed separately, so a user may have
    // either one without the other.
    if (AContext.HasPermission(KrFunctionJournal, upAdd)) {
        journals = std::make_shared<TKrJournalRepository>(&AContext.Books());
        writer = KrJournalDocumentWriter(journals.get());
    }
    auto form = std::make_unique<TfrmKrImport>(nullptr, &AContext.Books(), year.Id, AContext.BooksAccess().CanEditAccounts(),
                                               AContext.User().DisplayName(), writer);
    // The writer was made from a raw pointer to this repository, so the repository has to stay
    // with the form. When the user lacks the add right there is nothing to bind.
    if (journals) TAppMdi::BindObject(form.get(), journals);
    return form.release();
}

// The period posting: the company's document sources, posted into the journal's buffer.
QWidget* KrPostingWindow(TKrBooksContext& AContext)
{
    std::shared_ptr<TKrJournalRepository> journals = AContext.NewJournals();
    // The store uses the journals through a raw pointer. The form receives the store itself as a
    // shared pointer, but that does not keep the journals alive, which is why they are bound
    // separately below.
    auto store = std::make_shared<TKrJournalPostingStore>(journals.get(), krkRed);
    auto form = std::make_unique<TfrmKrPosting>(nullptr, &AContext.Books(), &AContext.Schemes(), AContext.Company(),
                                                KrSchemeAccessForUser(AContext.User()), AContext.DocumentSources(), store,
                                                AContext.Dictionary(), 0, 0);
    TAppMdi::BindObject(form.get(), journals);
    return form.release();
}

// The JPK_KR_PD window over the context's stores, with a journal repository of its own.
QWidget* KrJpkWindow(TKrBooksContext& AContext)
{
    auto journals = std::make_shared<TKrJournalRepository>(&AContext.Books());
    // The parties reach the form as a raw pointer, so this shared pointer must be bound to the
    // form along with the journals. The submission service is passed as returned by the context
    // and is not bound here.
    std::shared_ptr<IKrJpkParties> parties = AContext.JpkParties();
    auto form = std::make_unique<TfrmKrJpk>(nullptr, &AContext.Books(), &AContext.JpkStore(), journals.get(), AContext.Company(),
                                            AContext.JpkAccess(), parties.get(), AContext.SharedSubmission(), 0);
    TAppMdi::BindObject(form.get(), journals);
    TAppMdi::BindObject(form.get(), parties);
    return form.release();
}

// The CIT-8 returns over the context's CIT store, computed from the journals' turnovers and sent
// through the context's sending service.
QWidget* KrCit8Window(TKrBooksContext& AContext)
{
    // No repository is made for this window: its stores and turnovers come from the context, so
    // there is nothing to bind and the form can be returned directly.
    return new TfrmKrCit8(nullptr, &AContext.Books(), &AContext.CitStore(), AContext.Company(), AContext.CitAccess(),
                          AContext.Journals().TurnoverSource(), AContext.SharedSubmission(), 0);
}

// The fixed asset register as a JPK file. It takes two stores from the context, its own and that
// of JPK_KR_PD, and shares the JPK access rights with the KrJpkWindow form.
QWidget* KrJpkStWindow(TKrBooksContext& AContext)
{
    return new TfrmKrJpkSt(nullptr, &AContext.Books(), &AContext.JpkStStore(), &AContext.JpkStore(), AContext.Company(),
                           AContext.JpkAccess(), AContext.JpkAssetSource(), AContext.SharedSubmission(), 0);
}

// The books of the hub's company with the signed-in user's journal rights, for a working copy of the ledger.
std::shared_ptr<TKrBooksContext> KrDraftBooks(TVerbilDocuments& AHub, TKrJournalAccess& AAccess)
{
    // Drafts are opened from the program's list and not through the window catalogue, so the
    // checks made by Unavailable are repeated here. The books are synchronised first; otherwise
    // the company and user tested below could be those of an earlier selection.
    TVerbilSession session = AHub.Session();
    SessionSyncBooks(session);
    std::shared_ptr<TKrBooksContext> books = session.Books;
    if (!books || !books->IsConnected() || !books->HasCompany())
        throw EDocumentDraftError(
            QStringLiteral("Księgi rachunkowe są niedostępne - brak połączenia z bazą danych programu albo modułu ksiąg."));
    AAccess = KrJournalAccessFor(books->User());
    // Resuming and discarding a draft both pass through here, so a user without the right to edit
    // the journal can do neither. The exception stops the caller before it touches a repository.
    if (!AAccess.CanEditJournal())
        throw EDocumentDraftError(
            QStringLiteral("Dokończenie dokumentu księgowego wymaga prawa „Księgi rachunkowe - dokumenty księgowe”."));
    return books;
}

// Ledger documents in the list of unfinished documents: they open in the document window, and an open
// list of documents shows the result.
TVerbilDraftKind KrDraftKind()
{
    TVerbilDraftKind kind;
    kind.Owns = &TfrmKrDocuments::IsDraftType;
    kind.Name = &TfrmKrDocuments::DocumentTypeName;
    kind.Open = [](TVerbilDocuments& AHub, const TDocumentDraftInfo& AInfo) {
        // The rights are filled in by KrDraftBooks, which throws when the books cannot be used.
        // After that call the books and the rights can be used without further tests.
        TKrJournalAccess access;
        const std::shared_ptr<TKrBooksContext> books = KrDraftBooks(AHub, access);
        const std::unique_ptr<TKrJournalRepository> journal = books->NewJournals();
        // The repository made above lives until this function ends, so it covers both the resumed
        // document and the refresh of the list.
        const bool opened = TfrmKrDocuments::ResumeDraft(journal.get(), books->Company(), access, AInfo);
        // The text must equal the catalogue key of the documents window, which is also its tab key
        // because that entry does not require a year. If the window is closed or is of another
        // type, the cast gives null and no refresh is made. The list is reloaded even when the
        // draft was not opened to the end.
        if (auto* list = qobject_cast<TfrmKrDocuments*>(TAppMdi::FindWindow(QStringLiteral("KR_DOCUMENTS"))))
            list->LoadData(0);
        return opened;
    };
    kind.Discard = [](TVerbilDocuments& AHub, const TDocumentDraftInfo& AInfo) {
        TKrJournalAccess access;
        const std::shared_ptr<TKrBooksContext> books = KrDraftBooks(AHub, access);
        // Discarding shows no lasting window, so a repository on the stack, gone after the call,
        // is enough.
        TKrJournalRepository journal(&books->Books());
        TfrmKrDocuments::DiscardDraft(&journal, books->Company(), access, AInfo);
    };
    return kind;
}

// Fills the fields that the catalogue gives for each window; the remaining ones, such as Kind,
// RequiresYear, RequiresCompany, Shared, Check and AfterModal, keep their defaults until the
// caller changes them. The texts are plain char strings with Polish letters, hence the conversion
// from UTF-8.
TKrWindowEntry KrEntry(const char* AKey, const char* ACaption, const char* AHint, TAppIcon AIcon, TKrRibbonGroup AGroup,
                       const QString& AFunction, TKrWindowCreateFunc ACreate)
{
    TKrWindowEntry e;
    e.Key = QString::fromUtf8(AKey);
    e.Caption = QString::fromUtf8(ACaption);
    e.Hint = QString::fromUtf8(AHint);
    e.Icon = AIcon;
    e.Group = AGroup;
    e.FunctionCode = AFunction;
    e.CreateForm = std::move(ACreate);
    return e;
}

// Either right is enough: a user who may only add rates gets the same editing mode as one who may
// only change them. The answer is taken when the window is created and passed to its Initialize.
bool KrUserMayEditRates(const TKrBooksContext& AContext)
{
    return AContext.HasPermission(KrExchangeRatesFunction, upAdd) || AContext.HasPermission(KrExchangeRatesFunction, upEdit);
}

} // namespace

// The caption is also what BuildLedgerRibbon uses to ask for the group's toolbar, so two groups
// with the same caption would ask for the same one. The statements group has no case of its own
// and falls to the default, as would any group added without a case.
QString KrRibbonGroupCaption(TKrRibbonGroup AGroup)
{
    switch (AGroup) {
    case krgSettings: return QStringLiteral("Ustawienia ksiąg");
    case krgBooking: return QStringLiteral("Księgowanie");
    case krgReports: return QStringLiteral("Zestawienia");
    case krgSettlements: return QStringLiteral("Rozrachunki");
    case krgSchemes: return QStringLiteral("Schematy");
    case krgCit: return QStringLiteral("CIT");
    case krgClosing: return QStringLiteral("Zamknięcie roku");
    default: return QStringLiteral("Sprawozdawczość");
    }
}

// Builds a new list at each call; TKrRibbonBuilder takes it once and keeps it. The order here is
// the order of the buttons within a group, and an entry's position is its index in the builder's
// button table. Keys must differ even apart from letter case, because IndexOf returns the first
// match and a later duplicate could not be reached by its key.
TKrWindowEntries TKrWindowCatalog::Entries()
{
    TKrWindowEntries entries;
    entries << KrEntry("KR_COMPANY", "Dane spółki",
                       "Dane spółki do ksiąg: forma prawna, KRS, kapitał zakładowy, zarząd, prokurenci i osoba prowadząca księgi",
                       TAppIcon::aiContractor, krgSettings, KrFunctionAccounts, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrCompanyData(nullptr, &AContext.Books(), AContext.Company(), AContext.BooksAccess());
                       });
    entries << KrEntry("KR_YEARS", "Lata obrotowe",
                       "Lata obrotowe firmy (także nietypowe), okresy, typ jednostki i wariant rachunku zysków i strat, plan kont z wzorca",
                       TAppIcon::aiFolder, krgSettings, KrFunctionAccounts, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrYears(nullptr, &AContext.Books(), AContext.Company(), AContext.BooksAccess());
                       });
    entries << KrEntry("KR_CHART", "Plan kont",
                       "Plan kont roku: konta syntetyczne i analityczne, analityka słownikowa, znaczniki JPK_KR_PD, kategorie podatkowe",
                       TAppIcon::aiProject, krgSettings, KrFunctionAccounts, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrChart(nullptr, &AContext.Books(), AContext.Company(), AContext.BooksAccess(), 0);
                       });
    entries << KrEntry("KR_POLICY", "Zasady rachunkowości",
                       "Dokumentacja zasad (polityki) rachunkowości roku obrotowego (art. 10 ustawy o rachunkowości): wzór, "
                       "wersje, przyjęcie, wydruk",
                       TAppIcon::aiVerify, krgSettings, KrFunctionAccounts, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrPolicy(nullptr, &AContext.Policies(), &AContext.Journals(), &AContext.Schemes(),
                                                   AContext.Company(), AContext.BooksAccess(), AContext.PolicySystem(), 0);
                       });
    // Built in a variable first, because appending copies the entry: a flag set after the append
    // would not reach the list. The same pattern is used below for the other entries that change a
    // default.
    TKrWindowEntry import = KrEntry("KR_IMPORT", "Import",
                                    "Import planu kont i bilansu otwarcia do bieżącego roku obrotowego (CSV, JPK_KR, JPK_KR_PD)",
                                    TAppIcon::aiDownload, krgSettings, KrFunctionAccounts, KrImportWindow);
    import.RequiresYear = true;
    entries << import;
    TKrWindowEntry sourceSettings =
        KrEntry("KR_SOURCE_SETTINGS", "Ustawienia dokumentów",
                "Ustawienia dokumentów w księgach: daty księgowania i kategorie faktur, kasy gotówkowe urządzeń fiskalnych, plan "
                "amortyzacji, listy płac",
                TAppIcon::aiSettings, krgSettings, KrFunctionAccounts,
                [](TKrBooksContext& AContext) -> QWidget* { return new TfrmKrSourceSettings(nullptr, &AContext); });
    // Open runs a modal entry as a dialog and destroys it when it closes, so it gets no tab and no
    // tab key.
    sourceSettings.Kind = kwkModal;
    entries << sourceSettings;
    // The argument is kept inside the returned function and follows the rights in the form's
    // constructor. It is written as qint32(0) so that the template deduces exactly that type.
    entries << KrEntry("KR_DOCUMENTS", "Dokumenty księgowe",
                       "Dokumenty księgowe roku: dekret, bufor i zatwierdzanie, storno, wersje robocze, wydruk dziennika",
                       TAppIcon::aiEdit, krgBooking, KrFunctionJournal, KrJournalWindow<TfrmKrDocuments>(qint32(0)));
    entries << KrEntry("KR_POSTING", "Zaksięguj okres",
                       "Dekretacja dokumentów źródłowych okresu według schematów księgowań: podgląd dekretu, zapis w buforze",
                       TAppIcon::aiOkAll, krgBooking, KrFunctionJournal, KrPostingWindow);
    entries << KrEntry("KR_JOURNALS", "Dzienniki", "Dzienniki częściowe i wzory numeracji dokumentów", TAppIcon::aiBoard,
                       krgBooking, KrFunctionJournal, KrJournalWindow<TfrmKrJournals>());
    entries << KrEntry("KR_PERIODS", "Okresy", "Okresy roku obrotowego: zamykanie i otwieranie miesięcy, liczba dokumentów w buforze",
                       TAppIcon::aiVerify, krgBooking, KrFunctionJournal, KrJournalWindow<TfrmKrPeriods>(qint32(0)));
    entries << KrEntry("KR_ACCRUALS", "Rozliczenia międzyokresowe",
                       "Rozliczenia międzyokresowe kosztów i przychodów z harmonogramem (RMK): „Zaksięguj miesiąc”, część "
                       "długoterminowa, kwoty dla CIT",
                       TAppIcon::aiBilling, krgBooking, KrFunctionJournal, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrAccruals(nullptr, &AContext.Accruals(), AContext.Company(), AContext.AccrualAccess(), 0);
                       });
    entries << KrEntry("KR_TURNOVERS", "Obroty i salda", "Zestawienie obrotów i sald kont za wybrane okresy", TAppIcon::aiBilling,
                       krgReports, KrFunctionReports, KrJournalWindow<TfrmKrTurnovers>(qint32(0)));
    entries << KrEntry("KR_LEDGER", "Kartoteka konta", "Zapisy konta z saldem narastającym", TAppIcon::aiSearch, krgReports,
                       KrFunctionReports, KrJournalWindow<TfrmKrAccountLedger>(qint32(0), qint32(0), 1, 99));
    entries << KrEntry("KR_SETTLEMENTS", "Rozrachunki",
                       "Rozrachunki na kontach: należności i zobowiązania, rozliczanie, kompensaty, różnice kursowe",
                       TAppIcon::aiContractor, krgSettlements, KrSettlementsFunction, KrSettlementsWindow);
    entries << KrEntry("KR_FX_VALUATION", "Wycena walut",
                       "Wycena rozrachunków i kont walutowych na dzień bilansowy po kursie średnim NBP, odwrócenie w nowym roku",
                       TAppIcon::aiExchangeRate, krgSettlements, KrSettlementsFunction, KrFxValuationWindow);
    TKrWindowEntry rates = KrEntry("EXCHANGE_RATES", "Kursy walut", "Kursy walut NBP i wpisane ręcznie", TAppIcon::aiRefresh,
                                   krgSettlements, KrExchangeRatesFunction, [](TKrBooksContext& AContext) -> QWidget* {
                                       auto form = std::make_unique<TfrmExchangeRates>(nullptr);
                                       // The window does not get its rates from the constructor,
                                       // so Initialize must run before it is shown. The Check
                                       // below has already made sure that the rates exist.
                                       form->Initialize(AContext.Data().ExchangeRates, KrUserMayEditRates(AContext));
                                       return form.release();
                                   });
    // Rates belong to the program and not to a company, so the window opens with no company
    // chosen. A connected books context is still needed, since Unavailable tests that for each
    // entry.
    rates.RequiresCompany = false;
    // Marks a window that other parts of the program may offer too: AddButtons leaves it out when
    // its caller passes false for AIncludeShared.
    rates.Shared = true;
    // Runs last in Unavailable, after the context has been found present and connected, so it may
    // use the reference without a test. An empty text means that the window can open.
    rates.Check = [](TKrBooksContext& AContext) {
        return AContext.Data().ExchangeRates ? QString()
                                             : QStringLiteral("Kursy walut są niedostępne - program nie ma połączenia z kursami walut.");
    };
    entries << rates;
    entries << KrEntry("KR_SCHEMES", "Schematy księgowań", "Schematy dekretacji dokumentów źródłowych (wzorce, pozycje schematu)",
                       TAppIcon::aiSettings, krgSchemes, KrFunctionAccounts, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrSchemes(nullptr, &AContext.Books(), &AContext.Schemes(), AContext.Company(),
                                                    KrSchemeAccessForUser(AContext.User()));
                       });
    entries << KrEntry("KR_CATEGORY_ACCOUNTS", "Konta kategorii",
                       "Konta kategorii kosztów i przychodów, składników płac i operacji bankowych używane przez schematy",
                       TAppIcon::aiAssembly, krgSchemes, KrFunctionAccounts, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrCategoryAccounts(nullptr, &AContext.Books(), &AContext.Schemes(), AContext.Company(),
                                                             KrSchemeAccessForUser(AContext.User()));
                       });
    entries << KrEntry("KR_CIT_ADVANCES", "Zaliczki CIT",
                       "Zaliczki na podatek dochodowy: wyliczenie z ksiąg, korekty automatyczne, straty z lat ubiegłych, dekret i "
                       "przelew zaliczki",
                       TAppIcon::aiBilling, krgCit, KrFunctionCit, [](TKrBooksContext& AContext) -> QWidget* {
                           auto form = new TfrmKrCitAdvances(nullptr, &AContext.Books(), &AContext.CitStore(), AContext.Company(),
                                                             AContext.CitAccess(), AContext.Journals().TurnoverSource(), 0);
                           // Posting and transfer are assigned after construction, before the
                           // window is handed over. They come from the context, so the form itself
                           // does not need to know how an advance is posted or paid.
                           form->Posting() = AContext.CitPosting();
                           form->Transfer() = AContext.CitTransfer();
                           return form;
                       });
    entries << KrEntry("KR_CIT8", "Zeznanie CIT-8",
                       "Zeznanie CIT-8 z załącznikami: wyliczenie z ksiąg, XML zgodny ze schematem, wydruk, korekta", TAppIcon::aiPrint,
                       krgCit, KrFunctionCit, KrCit8Window);
    TKrWindowEntry citSettings = KrEntry("KR_CIT_SETTINGS", "Ustawienia CIT",
                                         "Ustawienia CIT roku: stawka, zaliczki, mały podatnik, straty, korekty automatyczne",
                                         TAppIcon::aiSettings, krgCit, KrFunctionCit, KrCitSettingsWindow);
    citSettings.Kind = kwkModal;
    entries << citSettings;
    entries << KrEntry("KR_YEAR_CLOSING", "Zamknięcie roku",
                       "Lista kontrolna zamknięcia roku, przeksięgowania wyniku, podatek dochodowy, otwarcie roku następnego z "
                       "bilansem otwarcia",
                       TAppIcon::aiOk, krgClosing, KrFunctionClosing, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrYearClosing(nullptr, &AContext.Closing(), AContext.Company(), AContext.ClosingAccess(), 0);
                       });
    TKrWindowEntry closingSettings =
        KrEntry("KR_CLOSING_SETTINGS", "Ustawienia zamknięcia",
                "Konta używane przy zamknięciu roku (rozliczenie kosztów, wynik finansowy, podatek dochodowy)", TAppIcon::aiSettings,
                krgClosing, KrFunctionClosing, [](TKrBooksContext& AContext) -> QWidget* {
                    return new TfrmKrClosingSettings(nullptr, &AContext.Closing(), AContext.Company(), AContext.ClosingAccess());
                });
    closingSettings.Kind = kwkModal;
    // Called after the dialog has closed, with its result. Only OK is logged, with the user's
    // login and the company's short name in that order; closing the dialog in any other way leaves
    // no entry.
    closingSettings.AfterModal = [](TKrBooksContext& AContext, int AModalResult) {
        if (AModalResult == mrOk)
            LogInfo(Format(QStringLiteral("Użytkownik %s zmienił konta zamknięcia roku firmy %s."), AContext.User().Login,
                           AContext.Company().ShortName));
    };
    entries << closingSettings;
    entries << KrEntry("KR_STATEMENT", "Sprawozdanie finansowe",
                       "Sprawozdanie finansowe: bilans, rachunek zysków i strat, informacja dodatkowa, e-Sprawozdanie XML",
                       TAppIcon::aiPrint, krgStatements, KrFunctionStatements, [](TKrBooksContext& AContext) -> QWidget* {
                           return new TfrmKrStatement(nullptr, &AContext.Statements(), AContext.Company(),
                                                      AContext.BooksAccess(), 0);
                       });
    TKrWindowEntry definitions = KrEntry("KR_STATEMENT_DEFINITIONS", "Definicje sprawozdań",
                                         "Pozycje bilansu i rachunku zysków i strat z formułami (znaczniki kont)",
                                         TAppIcon::aiBoard, krgStatements, KrFunctionStatements,
                                         [](TKrBooksContext&) -> QWidget* {
                                             // The form is given no context at all, only the
                                             // statement kind and part to start with, which is why
                                             // it can open without a company.
                                             return new TfrmKrStatementDefinitions(nullptr, kssSmall, kspBalance);
                                         });
    // The built-in definitions belong to no company.
    definitions.RequiresCompany = false;
    entries << definitions;
    entries << KrEntry("KR_JPK", "JPK_KR_PD", "Księgi rachunkowe w strukturze JPK_KR_PD: kontrole, utworzenie pliku, historia plików",
                       TAppIcon::aiSave, krgStatements, KrFunctionJpk, KrJpkWindow);
    entries << KrEntry("KR_JPK_ST", "JPK_ST_KR",
                       "Ewidencja środków trwałych w strukturze JPK_ST_KR: kontrole, utworzenie pliku, historia plików", TAppIcon::aiSave,
                       krgStatements, KrFunctionJpk, KrJpkStWindow);
    return entries;
}

// Compares whole keys without regard to letter case, so "kr_jpk" finds KR_JPK and not KR_JPK_ST.
// Returns -1 for an unknown key, which callers must test before using the result as an index.
int TKrWindowCatalog::IndexOf(const TKrWindowEntries& AEntries, const QString& AKey)
{
    for (int i = 0; i < AEntries.size(); ++i)
        if (AEntries[i].Key.compare(AKey, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Gives the first reason why the window cannot open, or an empty text when it can. The order
// matters: the null test comes before any use of the context, the company before the year, and the
// entry's own Check last, so a later test can rely on the earlier ones.
QString TKrWindowCatalog::Unavailable(TKrBooksContext* AContext, const TKrWindowEntry& AEntry)
{
    if (!AContext)
        return QStringLiteral("Księgi rachunkowe są niedostępne - brak połączenia z bazą danych programu albo modułu ksiąg.");
    if (!AContext->IsConnected()) return QStringLiteral("Brak połączenia z bazą danych programu.");
    // A window that needs a year needs a company as well, even if its RequiresCompany were
    // switched off, because a year is looked up for the chosen company.
    if ((AEntry.RequiresCompany || AEntry.RequiresYear) && !AContext->HasCompany())
        return QStringLiteral("Wybierz firmę - księgi rachunkowe dotyczą wybranej firmy.");
    if (AEntry.RequiresYear) {
        TKrYear year;
        if (!AContext->CurrentYear(year))
            return QStringLiteral("Firma nie ma jeszcze roku obrotowego. Załóż rok w oknie „Lata obrotowe”, a potem zaimportuj do "
                                  "niego plan kont i bilans otwarcia.");
    }
    if (AEntry.Check) return AEntry.Check(*AContext);
    return QString();
}

// Adds the year's id for a window tied to a year: with id 7 the import window gets KR_IMPORT_7, so
// the same window for another year has a different key. Other entries use the plain key, which
// code looking for an open window by key depends on. Open calls this after Unavailable has
// confirmed the year, so the result of CurrentYear is not tested.
QString TKrWindowCatalog::TabKey(TKrBooksContext* AContext, const TKrWindowEntry& AEntry)
{
    if (!AEntry.RequiresYear || !AContext) return AEntry.Key;
    TKrYear year;
    AContext->CurrentYear(year);
    return AEntry.Key + QLatin1Char('_') + QString::number(year.Id);
}

// Returns true when the window was opened, whatever the user then did in it, and false after
// showing the reason why it could not be.
bool TKrWindowCatalog::Open(TKrBooksContext* AContext, const TKrWindowEntry& AEntry)
{
    const QString reason = Unavailable(AContext, AEntry);
    if (!reason.isEmpty()) {
        // For an entry that needs a year, with a company already chosen, the reason is shown as
        // information: a new company without a year is an ordinary state, and the text says what
        // to do next. In the other cases, such as no context or no company, it is shown as an
        // error.
        if (AEntry.RequiresYear && AContext && AContext->HasCompany()) ShowInformation(reason, AEntry.Caption);
        else ShowError(reason, AEntry.Caption);
        return false;
    }
    TKrBooksContext& context = *AContext;
    if (AEntry.Kind == kwkModal) {
        // The dialog is owned here and lives until the end of this block, so it still exists while
        // AfterModal runs.
        std::unique_ptr<QWidget> form(AEntry.CreateForm(context));
        // Stays 0, the value Qt uses for a rejected dialog, when the created widget is not a
        // QDialog. Such a widget is not run at all, and AfterModal is then told of no acceptance.
        int result = 0;
        if (auto* dialog = qobject_cast<QDialog*>(form.get())) result = dialog->exec();
        if (AEntry.AfterModal) AEntry.AfterModal(context, result);
        return true;
    }
    // The creation function is copied into the lambda, so it does not depend on the entry the
    // caller passed by reference. The context is held by reference and has to outlive any use of
    // that lambda.
    const TKrWindowCreateFunc create = AEntry.CreateForm;
    TAppMdi::OpenWindow(TabKey(AContext, AEntry), [create, &context] { return create(context); });
    return true;
}

// Can be called repeatedly and alongside other modules, because each function is registered only
// when it is not there yet. KrFunctionAccounts stands for the whole set added by
// RegisterKrFunctions. AGroup applies to that set alone; settlements and exchange rates go under
// their own fixed groups.
void RegisterBooksFunctions(const QString& AGroup)
{
    if (!IsAppFunctionRegistered(KrFunctionAccounts)) RegisterKrFunctions(AGroup);
    const TUserPermissions standard{upView, upAdd, upEdit, upDelete, upPrint};
    if (!IsAppFunctionRegistered(KrSettlementsFunction))
        RegisterAppFunction(KrSettlementsFunction, QStringLiteral("Należności i zobowiązania"), QStringLiteral("Rozliczenia"), standard);
    if (!IsAppFunctionRegistered(KrExchangeRatesFunction))
        RegisterAppFunction(KrExchangeRatesFunction, QStringLiteral("Kursy walut"), QStringLiteral("Kartoteki"), standard);
}

// The owner is the Qt parent and so deletes the builder; a null owner is refused, since nothing
// would then free it. The context itself is not stored, only the function that supplies it.
TKrRibbonBuilder::TKrRibbonBuilder(QObject* AOwner, TKrBooksContextFunc AContextFunc)
    : QObject(AOwner), FContextFunc(std::move(AContextFunc)), FEntries(TKrWindowCatalog::Entries())
{
    if (!AOwner) throw EArgumentNilException(QStringLiteral("Przyciski ksiąg wymagają menedżera pasków wstążki."));
    // One slot for each entry at the same index, empty until AddButtons fills it. FEntries must
    // therefore not change in length or order afterwards.
    FButtons.resize(static_cast<size_t>(FEntries.size()));
}

// Adds the buttons of one group in catalogue order and returns just those added, so the list is
// empty for a group with no entries. The toolbar becomes the parent of the actions. With a null
// APermissions the buttons are added but not tied to any right.
QList<QAction*> TKrRibbonBuilder::AddButtons(QToolBar* ABar, TKrRibbonGroup AGroup, TMenuPermissions* APermissions,
                                             bool AIncludeShared)
{
    if (!ABar) throw EArgumentNilException(QStringLiteral("Przyciski ksiąg wymagają paska wstążki."));
    QList<QAction*> result;
    for (int i = 0; i < FEntries.size(); ++i) {
        const TKrWindowEntry& entry = FEntries[i];
        if (entry.Group != AGroup || (entry.Shared && !AIncludeShared)) continue;
        auto* button = new QAction(AppIcon(entry.Icon), entry.Caption, ABar);
        button->setToolTip(entry.Hint);
        button->setStatusTip(entry.Hint);
        // The key serves as the object name, which BuildLedgerRibbon later reads back as the
        // item's identifier in the ribbon.
        button->setObjectName(entry.Key);
        button->setData(i);
        ABar->addAction(button);
        const QString key = entry.Key;
        // The key is captured by value, so the click does not rely on the loop's reference to the
        // entry. Naming the builder as receiver makes Qt drop the connection when the builder is
        // destroyed.
        connect(button, &QAction::triggered, this, [this, key] { OpenWindow(key); });
        // Adding the same group again replaces the remembered button, so ButtonOf returns the one
        // added last.
        FButtons[static_cast<size_t>(i)] = button;
        if (APermissions && !entry.FunctionCode.isEmpty()) APermissions->Bind(button, entry.FunctionCode, entry.Permission);
        result.append(button);
    }
    return result;
}

// Null both for an unknown key and for a known window whose button has not been added, for
// instance a shared one that was left out. Callers have to test the result.
QAction* TKrRibbonBuilder::ButtonOf(const QString& AKey) const
{
    const int index = TKrWindowCatalog::IndexOf(FEntries, AKey);
    return index < 0 ? nullptr : FButtons[static_cast<size_t>(index)].data();
}

// An unknown key is an error in the calling code and throws, while a window that is unavailable
// now only gives a message and false.
bool TKrRibbonBuilder::OpenWindow(const QString& AKey)
{
    const int index = TKrWindowCatalog::IndexOf(FEntries, AKey);
    if (index < 0) throw EKrError(QStringLiteral("Nieznane okno ksiąg rachunkowych: %1.").arg(AKey));
    // Asked for at each opening and not remembered, so the window gets the books as they are at
    // the click. Without a function the context is null, which Unavailable turns into a message.
    TKrBooksContext* context = FContextFunc ? FContextFunc() : nullptr;
    const bool opened = TKrWindowCatalog::Open(context, FEntries[index]);
    // Reports the key as spelled in the catalogue, even if the caller used other letter case. For
    // a modal window this comes after the dialog has closed, including when it was cancelled.
    if (opened && OnOpened) OnOpened(FEntries[index].Key);
    return opened;
}

namespace {

// Creates one builder for the whole ledger ribbon and hands it to the permissions object as its Qt
// owner, so it outlives this function and keeps serving the clicks.
void BuildLedgerRibbon(TVerbilRibbonContext& AContext)
{
    TVerbilSession* session = AContext.Session;
    // The session pointer is copied into the function and used at every click, so the session must
    // outlive the buttons. Synchronising first gives the window the company and user selected at
    // that moment.
    auto* builder = new TKrRibbonBuilder(AContext.Permissions, [session]() -> TKrBooksContext* {
        SessionSyncBooks(*session);
        return session->Books.get();
    });
    // Group values are used as numbers from 0 to KrRibbonGroupCount - 1, so they have to stay
    // consecutive, and their order is the order in which the toolbars are asked for.
    for (int g = 0; g < KrRibbonGroupCount; ++g) {
        const auto group = static_cast<TKrRibbonGroup>(g);
        bool any = false;
        // Finds out whether the group has an entry before asking for its toolbar, so that no bar
        // is requested for an empty group.
        for (const TKrWindowEntry& entry : builder->Entries()) any = any || entry.Group == group;
        if (!any) continue;
        QToolBar* bar = AContext.Group(KrRibbonGroupCaption(group));
        for (QAction* button : builder->AddButtons(bar, group, AContext.Permissions, true))
            AContext.AddItem(button->objectName(), bar, button);
    }
}

} // namespace

// Offers to set up the books of a company that has none and returns true only when they were
// created. No context, no company, no right, an existing year, failed validation, refusal and a
// failed setup all give false, and the first four do so silently.
bool OfferBooksSetup(TVerbilSession& ASession, const std::function<bool(const QString&)>& AConfirm)
{
    // Must come first: the rights and the year tested below are read from the context, which would
    // otherwise still describe the previous company or user.
    SessionSyncBooks(ASession);
    TKrBooksContext* books = ASession.Books.get();
    if (!books || !SessionHasCompany(ASession) || !SessionCanUseBooks(ASession)) return false;
    if (!books->HasPermission(KrFunctionAccounts, upEdit)) return false;
    TKrYear year;
    // A year that is found means the books already exist, so the question is not asked again.
    if (books->CurrentYear(year, 0)) return false;
    const QString company = ASession.Company.ShortName;
    int y = 0, m = 0, d = 0;
    DecodeDate(books->Today(), y, m, d);
    // The year is proposed from 1 January of the current calendar year: on 14 August 2025
    // DecodeDate gives y = 2025 and the options are asked for with 2025-01-01. A different year is
    // left to the window named in the question.
    const TKrBooksSetupOptions options = TKrBooksSetup::DefaultOptions(ASession.Company.Id, EncodeDate(y, 1, 1));
    const QString reason = TKrBooksSetup::Validate(books, options);
    // Validated before the question, so the user is not asked to confirm something that cannot be
    // carried out. The reason goes only to the log, because the user has not asked for anything
    // yet.
    if (!reason.isEmpty()) {
        LogWarning(QStringLiteral("Założenie ksiąg firmy %1 niedostępne: %2").arg(company, reason));
        return false;
    }
    const QString question =
        QStringLiteral("Firma %1 nie ma jeszcze ksiąg rachunkowych. Założyć księgi od %2 do %3 (rok obrotowy z okresami, plan kont "
                       "ze wzorca, wzorcowe schematy księgowań i konta kategorii, plan amortyzacji bilansowej środków trwałych, "
                       "ustawienia dokumentów)?")
            .arg(company, DateToStr(options.DateFrom), DateToStr(options.DateTo))
        + QStringLiteral("\n\nRok nietypowy, inny wzorzec planu kont albo import planu kont i bilansu otwarcia - okno „Lata obrotowe” "
                         "i „Import” (Księgi → Ustawienia ksiąg).");
    // A missing confirmation function counts as a refusal; nothing is created without an explicit
    // yes.
    if (!AConfirm || !AConfirm(question)) return false;
    try {
        // The same options that were validated and shown in the question are carried out, under
        // the login of the session's user. Each message of the setup is logged with the company's
        // name.
        const TKrBooksSetupResult result = TKrBooksSetup::Execute(books, options, ASession.User.Login);
        for (const QString& line : result.Messages) LogInfo(QStringLiteral("Założenie ksiąg firmy %1: %2").arg(company, line));
        ShowSuccess(QStringLiteral("Założono księgi firmy %1: rok obrotowy %2, kont ze wzorca: %3, schematów: %4.")
                        .arg(company, result.Year.DisplayName())
                        .arg(result.Accounts)
                        .arg(result.Schemes),
                    QStringLiteral("Księgi rachunkowe"));
        return true;
    } catch (const Exception& e) {
        // The error is logged and shown but not passed on, so a failed setup does not stop the
        // code that made the offer.
        LogError(QStringLiteral("Nie założono ksiąg firmy %1: %2").arg(company, e.Message()));
        ShowError(QStringLiteral("Nie założono ksiąg: ") + e.Message(), QStringLiteral("Księgi rachunkowe"));
        return false;
    }
}

// Fills the hooks and adds to shared lists; the functions given here run later, when the program
// calls them. It is meant to be called once: a second call would add the ribbon builder and the
// draft kind again and chain the link hooks onto themselves.
void RegisterLedgerLinks()
{
    TVerbilModuleHooks& hooks = VerbilModules();
    hooks.RegisterLedgerFunctions = [] { RegisterBooksFunctions(QStringLiteral("Księgi rachunkowe")); };
    // The books get plain pointers to objects held by the session, so these must outlive the
    // books. Null members are allowed for here, as with the payroll below, and the order in which
    // modules are prepared decides what the books can use.
    hooks.CreateBooks = [](TVerbilSession& ASession) {
        TKrProgramData data;
        data.Connection = &ASession.Database->UniConnection();
        data.Companies = ASession.Companies.get();
        data.ProgramTitle = VerbilProgramTitle;
        data.ExchangeRates = ASession.ExchangeRates.get();
        data.Schemas = ASession.Schemas.get();
        data.Transfers = ASession.Transfers.get();
        // The payroll is linked before the books; without it their payroll sources stay out.
        if (ASession.Payroll) {
            data.Payroll = ASession.Payroll.get();
            data.Contracts = &ASession.Payroll->Persons();
        }
        // The stock is prepared before the books; without it the stock source stays out.
        data.Products = ASession.Products.get();
        auto books = std::make_shared<TKrBooksContext>(data);
        // The schema is created before the books are stored in the session. If this throws, the
        // session does not receive a context whose tables are not ready.
        books->CreateSchema();
        ASession.Books = books;
    };
    hooks.SyncBooks = [](TVerbilSession& ASession) {
        // With no company chosen an empty TCompany is set, so the books do not go on working with
        // the one selected before. The user is set each time as well, since the windows derive
        // their rights from it.
        ASession.Books->SetCompany(SessionHasCompany(ASession) ? ASession.Company : TCompany());
        ASession.Books->SetUser(ASession.User);
    };
    // The books' answers to the other modules while the session's modules are linked; hooks filled
    // before keep running.
    hooks.RegisterLinks = [previous = hooks.RegisterLinks](TVerbilSession& ASession) {
        // The hook found at registration was captured by value and runs first, so its links are
        // ready before the ledger adds its own. It may be empty, hence the test.
        if (previous) previous(ASession);
        RegisterVerbilVatCompanyData();
        RegisterVerbilFixedAssetCompanyData();
        SetCashDeskPeopleFactory([](TDbConnection* AConnection) { return std::make_shared<TKrCashDeskPeople>(AConnection); });
        // Read through the session at each call, so indicators prepared after linking are seen too.
        SetCitRateSource(std::make_shared<TKrCitIndicatorRates>([&ASession] { return ASession.Indicators.get(); }));
    };
    // Undoes the links in the opposite order and calls the earlier hook last. The rate source goes
    // first; it holds a reference to the session, so it must be cleared while the session still
    // exists.
    hooks.UnregisterLinks = [previous = hooks.UnregisterLinks](TVerbilSession& ASession) {
        ClearCitRateSource();
        ClearCashDeskPeopleFactory();
        UnregisterVerbilFixedAssetCompanyData();
        UnregisterVerbilVatCompanyData();
        if (previous) previous(ASession);
    };
    VerbilRibbonBuilders().push_back(BuildLedgerRibbon);
    VerbilMainHooks().OfferBooksSetup = OfferBooksSetup;
    VerbilDocumentServices().DraftKinds.push_back(KrDraftKind());
    // Both template providers, the settlement source, the payment claims and the year events are
    // registered directly and not through a hook, so they are available before any session is
    // linked. UnregisterLedgerLinks has to name each of them.
    TKrSourceSchemes::RegisterTemplates();
    TKrHrSchemes::RegisterTemplates();
    RegisterKrSettlementSource();
    TKrPaymentClaims::Register();
    TKrLinkYearEvents::Register();
}

// Withdraws the five direct registrations of RegisterLedgerLinks in reverse order. Links made for
// a session are not handled here but by the UnregisterLinks hook, which needs the session.
void UnregisterLedgerLinks()
{
    TKrLinkYearEvents::Unregister();
    TKrPaymentClaims::Unregister();
    UnregisterKrSettlementSource();
    TKrHrSchemes::UnregisterTemplates();
    TKrSourceSchemes::UnregisterTemplates();
}
