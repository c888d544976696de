/*
 * Shows for one company and a chosen year whether its sales to private persons and flat-rate
 * farmers call for a cash register, and lets the user edit the settings behind that answer.
 * LoadYear is the centre: it asks the repository for the year's summary and the buyers with a NIP,
 * keeps them in FSummary, FSettings and FBuyers, and refills the tabs from them. Edits merely mark
 * the form as modified until SaveSettings gathers them with EditedSettings, stores them and loads
 * the year again. FLoading is raised while code sets the controls, so that their signals are not
 * taken for user input. A new form holds no data, so its creator must call LoadYear before showing
 * it, as CreateForCompany and Execute do.
 */
#include "fiscal/windows/uFiscalObligationForm.h"

#include "db/uAppDateText.h"
#include "db/uDatabase.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "shell/uVerbilDocuments.h"
#include "ui/uAppFieldValues.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"
#include "users/uUsers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

// The values are column indexes and must follow the order in which BuildSummaryTabs adds the
// columns: omcUsed is 9 because the percentage column is added tenth. A column inserted in one
// place alone would shift the later values under wrong headings.
enum TObligationMonthColumn {
    omcMonth, omcInvoices, omcRegister, omcOther, omcCounted, omcCumulative, omcBankExempt, omcToRegister, omcExcluded,
    omcUsed, omcDocuments, omcPartOne
};
// Same rule as for the months: the order matches the columns added to FSalesView, from oscIndex at
// 0 to oscPartOne at 12.
enum TObligationSaleColumn {
    oscIndex, oscDay, oscSource, oscNumber, oscBuyer, oscBuyerKind, oscPayment, oscNet, oscBankExempt, oscToRegister,
    oscExcluded, oscReason, oscPartOne
};

// Decodes the literal as UTF-8, which keeps the Polish letters intact; QStringLiteral is used here
// for plain ASCII texts.
QString ObligationFormU(const char* AText)
{
    return QString::fromUtf8(AText);
}

int ObligationYearOfDay(TDateTime ADay)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADay, y, m, d);
    return y;
}

// An exception of the program's own Exception type already carries a QString message. Other
// exceptions give bytes through what(), which are decoded in the system's local encoding.
QString ObligationErrorText(const std::exception& AError)
{
    const auto* own = dynamic_cast<const Exception*>(&AError);
    return own ? own->Message() : QString::fromLocal8Bit(AError.what());
}

// A NIP that is empty or made of spaces is left out together with its brackets, so the caption
// never shows an empty "(NIP )".
QString ObligationSubtitle(const TCompany& ACompany)
{
    const QString nip = ACompany.Nip.trimmed().isEmpty() ? QString() : QStringLiteral(" (NIP ") + ACompany.NipText() + u')';
    return Format(ObligationFormU("%s%s - ewidencja sprzedaży na kasie rejestrującej (art. 111 ustawy o VAT)"), ACompany.ShortName, nip);
}

// Wraps the amount as a Currency inside the QVariant instead of turning it into a double, so the
// cell receives the exact type.
QVariant ObligationMoney(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

// Filled during static initialisation, so RegisterFiscalObligationWindow, which passes it on, must
// not be called from the initialiser of a global in another source file: the order between files
// is not defined.
const QString ObligationTitle = ObligationFormU("Obowiązek kasy rejestrującej");

} // namespace

// The base class is built before the body can check the repository, hence the null test inside the
// subtitle argument. An AToday of 0 means the system date; any other value loses its time of day.
TfrmFiscalObligation::TfrmFiscalObligation(QWidget* AOwner, TFiscalObligationRepository* ARepository, const QString& AUser,
                                           bool ACanEdit, TDateTime AToday)
    : TAppCodeForm(AOwner, ObligationFormU("Obowiązek kasy"),
                   ARepository ? ObligationSubtitle(ARepository->Company()) : QString()),
      FRepository(ARepository),
      FUser(AUser),
      FCanEdit(ACanEdit),
      FToday(AToday == 0 ? Date() : DateOf(AToday))
{
    // Checked before any widget is built, because BuildSettingsTab reads the company's start date
    // through the repository.
    if (!FRepository)
        throw EArgumentNilException(ObligationFormU("Okno obowiązku kasy wymaga repozytorium danych firmy."));
    EnsureAppTheme();
    setWindowTitle(ObligationFormU("Obowiązek kasy"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 560);

    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Flow);
    QStringList years;
    const int current = ObligationYearOfDay(FToday);
    // Offers ten years, newest first: with a current year of 2025 the list runs from 2025 down to
    // 2016. FYears and the combo items stay parallel, since SelectedYear uses the combo index to
    // look up FYears.
    for (int y = current; y > current - 10; --y) {
        FYears.push_back(y);
        years << QString::number(y);
    }
    FLoading = true;
    FYear = AddCombo(top, QStringLiteral("Rok:"), years, 90);
    FYear->setCurrentIndex(0);
    FLoading = false;
    // Reloading replaces the ticks and dates on the settings tabs with the settings that come with
    // the summary, so edits not yet saved are dropped.
    AddButton(top, ObligationFormU("Odśwież"), TAppIcon::aiRefresh, [this] { LoadYear(SelectedYear()); });
    FSaveButton = AddButton(top, QStringLiteral("Zapisz ustawienia"), TAppIcon::aiSave, [this] { SaveSettings(); });
    FSaveButton->setToolTip(ObligationFormU("Zapisuje ustawienia z zakładek „Ustawienia”, „Czynności § 4”, „Część I” i „Rolnicy” "
                                            "i przelicza rok"));
    // Created without views because it belongs in the top panel, which is laid out before the
    // grids exist; the two grids are added once BuildSummaryTabs has made them.
    FGridSearch = new TAppGridSearch(this, top, {}, 160);
    // Starts empty; ShowState fills in the text and colour when a year is loaded. The text may be
    // long, so it wraps and is repeated in the tooltip.
    FStateLabel = AddLabel(top, QString());
    FStateLabel->setObjectName(QStringLiteral("lblState"));
    QFont bold = FStateLabel->font();
    bold.setBold(true);
    FStateLabel->setFont(bold);
    FStateLabel->setWordWrap(true);

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    BuildSummaryTabs();
    BuildSettingsTab();
    BuildListTabs();
    FGridSearch->AddView(FMonthsView);
    FGridSearch->AddView(FSalesView);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });

    // Connected after the first setCurrentIndex, so building the form loads nothing. The FLoading
    // test is needed because LoadYear itself moves the combo: without it, loading another year
    // would fire this signal and start a second load inside the first.
    connect(FYear, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            LoadYear(SelectedYear());
    });
    // The state colour is copied into the label's palette and does not follow a theme change by
    // itself, so the listener sets it again.
    AddThemeListener(this, [this] { ShowState(); });
    // Has to come after the three Build methods, since it touches controls from the settings tab
    // and the check lists.
    UpdateControls();
    SetStatus(QString());
}

// The listener's lambda captures this form, so it must be withdrawn before the form is gone; a
// later theme change would otherwise call into a destroyed object.
TfrmFiscalObligation::~TfrmFiscalObligation() { RemoveThemeListener(this); }

// Connects the tick to SettingsChanged. The toggled signal also fires when ShowSettings sets the
// tick from code, and SettingsChanged filters that case out through FLoading.
QCheckBox* TfrmFiscalObligation::AddSettingsCheck(TLayoutGroup* AParent, const QString& ACaption, const QString& AHint)
{
    QCheckBox* check = AddCheck(AParent, ACaption);
    check->setToolTip(AHint);
    connect(check, &QCheckBox::toggled, this, [this] { SettingsChanged(); });
    return check;
}

// Builds the three read-only tabs: notes, months and sales. Rows are added later by ShowSummary,
// which addresses the columns by number, so the order of the Add calls below is part of the
// contract with the two column enums.
void TfrmFiscalObligation::BuildSummaryTabs()
{
    TLayoutGroup* notes = AddGroup(FTabs, QStringLiteral("Podsumowanie"));
    FNotesView = AddGrid(notes, 250);
    FNotesView->setObjectName(QStringLiteral("grdNotes"));
    notes->SetItemStretch(FNotesView, 1);
    SetupReadOnlyGrid(FNotesView);
    SetupNotesGrid(FNotesView, 150);
    // An explanation, not a list to group: the text takes the width.
    FNotesView->setProperty(AppGridNoGroupingProperty, true);
    FNotesView->SetGroupByBoxVisible(false);
    SetGridStretchColumn(FNotesView, 1);
    FNotesView->SetEmptyText(QStringLiteral("<Brak danych>"));
    FNotesView->setToolTip(ObligationFormU("Stan obowiązku kasy w wybranym roku z wyjaśnieniem i podstawą prawną"));

    TLayoutGroup* months = AddGroup(FTabs, ObligationFormU("Miesiące"));
    FMonthsView = AddGrid(months, 250);
    FMonthsView->setObjectName(QStringLiteral("grdMonths"));
    months->SetItemStretch(FMonthsView, 1);
    SetupReadOnlyGrid(FMonthsView);
    AddGridMonthColumn(FMonthsView, ObligationFormU("Miesiąc"), 80)->SetSortOrder(TGridSortOrder::Ascending);
    AddGridAmountColumn(FMonthsView, QStringLiteral("Faktury"), 100);
    AddGridAmountColumn(FMonthsView, QStringLiteral("Kasa fiskalna"), 100);
    AddGridAmountColumn(FMonthsView, ObligationFormU("Inne źródła"), 100);
    AddGridAmountColumn(FMonthsView, ObligationFormU("Sprzedaż wliczana"), 110);
    AddGridAmountColumn(FMonthsView, ObligationFormU("Narastająco"), 110);
    AddGridAmountColumn(FMonthsView, ObligationFormU("Zapłacona przez bank"), 120);
    AddGridAmountColumn(FMonthsView, QStringLiteral("Do ewidencji na kasie"), 120);
    AddGridAmountColumn(FMonthsView, QStringLiteral("Niewliczana"), 100);
    // A float shown with one decimal; ShowSummary leaves the cell empty when the year has no
    // limit.
    SetColumnDisplayFormat(AddGridColumn(FMonthsView, QStringLiteral("Wykorzystanie limitu %"), TGridValueType::Float, 110),
                           QStringLiteral("0.0"));
    AddGridColumn(FMonthsView, QStringLiteral("Dokumenty"), TGridValueType::Integer, 80);
    AddGridAmountColumn(FMonthsView, ObligationFormU("Część I załącznika"), 110);
    FMonthsView->setToolTip(ObligationFormU("Sprzedaż bez VAT osobom prywatnym i rolnikom ryczałtowym w miesiącach roku; zapłacona "
                                            "przez bank - zwolniona przedmiotowo (poz. 41 / 42), do ewidencji na kasie - po utracie "
                                            "zwolnienia podmiotowego"));

    TLayoutGroup* sales = AddGroup(FTabs, ObligationFormU("Sprzedaż"));
    FSalesView = AddGrid(sales, 250);
    FSalesView->setObjectName(QStringLiteral("grdSales"));
    sales->SetItemStretch(FSalesView, 1);
    SetupReadOnlyGrid(FSalesView);
    // Holds the position of the sale in FSummary.Sales, counted from 0, so sorting by this column
    // brings back the order the repository delivered.
    AddGridColumn(FSalesView, QStringLiteral("Lp."), TGridValueType::Integer, 0, true)->SetSortOrder(TGridSortOrder::Ascending);
    AddGridDateColumn(FSalesView, ObligationFormU("Dzień"), 85);
    AddGridColumn(FSalesView, ObligationFormU("Źródło"), TGridValueType::String, 110);
    AddGridColumn(FSalesView, QStringLiteral("Numer"), TGridValueType::String, 120);
    AddGridColumn(FSalesView, QStringLiteral("Nabywca"), TGridValueType::String, 170);
    AddGridColumn(FSalesView, QStringLiteral("Rodzaj nabywcy"), TGridValueType::String, 110);
    AddGridColumn(FSalesView, ObligationFormU("Forma zapłaty"), TGridValueType::String, 130);
    AddGridAmountColumn(FSalesView, QStringLiteral("Wliczana"), 100);
    AddGridAmountColumn(FSalesView, QStringLiteral("Zwolniona przedmiotowo"), 120);
    AddGridAmountColumn(FSalesView, QStringLiteral("Do ewidencji na kasie"), 120);
    AddGridAmountColumn(FSalesView, QStringLiteral("Niewliczana"), 100);
    AddGridColumn(FSalesView, QStringLiteral("Uwagi"), TGridValueType::String, 160);
    AddGridAmountColumn(FSalesView, ObligationFormU("Część I załącznika"), 110);
    FSalesView->setToolTip(ObligationFormU("Sprzedaż roku osobom prywatnym i rolnikom ryczałtowym: faktury, raporty dobowe kasy i "
                                           "inne źródła programu"));
}

// Builds the controls without values; ShowSettings fills them after each load. Each one reports to
// SettingsChanged, so a new setting needs a control here plus a line in ShowSettings,
// EditedSettings and UpdateControls.
void TfrmFiscalObligation::BuildSettingsTab()
{
    TLayoutGroup* page = AddGroup(FTabs, QStringLiteral("Ustawienia"));
    TLayoutGroup* registerPanel = AddPanel(page, TLayoutDirection::Horizontal);
    // Ticking this box also switches the date beside it: the change runs through SettingsChanged
    // to UpdateControls, which enables FRegisterFrom just while the box is ticked.
    FHasRegister = AddSettingsCheck(registerPanel, ObligationFormU("Firma ewidencjonuje sprzedaż na kasie rejestrującej"),
                                    ObligationFormU("Kasa spoza kartoteki kas fiskalnych programu; kasa z kartoteki aktywna w dniu stanu "
                                                    "jest uwzględniana sama"));
    FRegisterFrom = AddDate(registerPanel, QStringLiteral("od dnia:"));
    connect(FRegisterFrom, &TDateEdit::DateChanged, this, [this] { SettingsChanged(); });

    TLayoutGroup* startPanel = AddPanel(page, TLayoutDirection::Horizontal);
    FSalesStart = AddDate(startPanel, ObligationFormU("Rozpoczęcie sprzedaży (działalności):"));
    // A start date of 0 means the company data has none, and the tooltip then says "brak" instead
    // of formatting a date from zero.
    const TDateTime companyStart = FRepository->Company().StartDate;
    FSalesStart->setToolTip(Format(ObligationFormU("Puste - data rozpoczęcia działalności z danych firmy (%s). W roku rozpoczęcia limit "
                                                   "%s w proporcji do okresu sprzedaży (§ 3 ust. 1 pkt 1 i 2 rozporządzenia)"),
                                   companyStart != 0 ? DateToText(companyStart) : QStringLiteral("brak"),
                                   FiscalLimitAmountText(FiscalYearlyLimitOf(ObligationYearOfDay(FToday)))));
    connect(FSalesStart, &TDateEdit::DateChanged, this, [this] { SettingsChanged(); });

    TLayoutGroup* bank = AddGroup(page, ObligationFormU("Zapłata w całości przez bank, pocztę lub SKOK"));
    FBankServices = AddSettingsCheck(bank, ObligationFormU("Usługi dla osób prywatnych - zwolnione (poz. 42 załącznika)"),
                                     ObligationFormU("Z ewidencji i dowodu zapłaty musi wynikać, jakiej czynności dotyczy wpłata; zapłata "
                                                     "częściowo gotówką - bez zwolnienia"));
    FBankMailOrder = AddSettingsCheck(bank, ObligationFormU("Wysyłka towarów (poczta, kurier) - zwolniona (poz. 41 załącznika)"),
                                      ObligationFormU("W ewidencji dane nabywcy z adresem; z ewidencji i dowodu zapłaty musi wynikać, "
                                                      "czego dotyczy wpłata"));
    FCardAsBank = AddSettingsCheck(bank, ObligationFormU("Karta płatnicza i płatności przez operatora - jak zapłata przez bank"),
                                   ObligationFormU("Środki trafiają na rachunek, a raport operatora pozwala przypisać wpłatę do sprzedaży "
                                                   "(WSA Kraków I SA/Kr 1005/18, I SA/Kr 530/23; interpretacja "
                                                   "0113-KDIPT1-3.4012.259.2024.2.ALN)"));
    FMobileAsBank = AddSettingsCheck(bank, ObligationFormU("BLIK i płatności mobilne - jak zapłata przez bank"),
                                     ObligationFormU("Stanowiska organów i sądów nie są jednolite - zaznacz po sprawdzeniu warunków "
                                                     "zapłaty"));
    FRemoteServices = AddSettingsCheck(bank, ObligationFormU("Usługi lekarza, prawnika, doradcy podatkowego wyłącznie na odległość"),
                                       ObligationFormU("§ 4 ust. 3 pkt 2 lit. b rozporządzenia - usługi z § 4 ust. 1 pkt 2 lit. f-h "
                                                       "świadczone wyłącznie na odległość i zapłacone w całości przez bank (poz. 42) "
                                                       "nie wymagają kasy"));
}

// Builds the check lists for activities, part one and farmers. The first two have fixed items and
// are filled here; the farmers depend on the year, so ShowFarmers fills them after each load.
void TfrmFiscalObligation::BuildListTabs()
{
    // Shared setup for the three lists. The change handler ignores which row was changed, because
    // EditedSettings reads all the ticks again when saving.
    const auto checkList = [this](TLayoutGroup* APage, const QString& AName, const QString& ACaption, const QString& AHint) {
        TGridTableView* view = AddGrid(APage, 250);
        view->setObjectName(AName);
        APage->SetItemStretch(view, 1);
        TAppCheckList::Configure(view, ACaption);
        view->setToolTip(AHint);
        TAppCheckList::SetOnChange(view, [this](int, bool) { SettingsChanged(); });
        return view;
    };

    TLayoutGroup* activities = AddGroup(FTabs, ObligationFormU("Czynności § 4"));
    FActivitiesView = checkList(activities, QStringLiteral("grdActivities"), ObligationFormU("Czynność (§ 4 ust. 1 rozporządzenia)"),
                                ObligationFormU("Czynności wykonywane przez firmę dla osób prywatnych - kasa obowiązkowa od pierwszej "
                                                "sprzedaży, bez zwolnień (§ 4 ust. 1 i § 5 ust. 2 rozporządzenia)"));
    QStringList activityTexts;
    // Row i stands for the activity with enum value i. ShowSettings and EditedSettings cast the
    // row number back, so the enum must run without gaps from 0 to FiscalActivityCount - 1.
    for (int i = 0; i < FiscalActivityCount; ++i)
        activityTexts << FiscalActivityText(static_cast<TFiscalActivity>(i));
    TAppCheckList::SetItems(FActivitiesView, activityTexts);

    TLayoutGroup* partOne = AddGroup(FTabs, ObligationFormU("Część I"));
    FUncodedAsPartOne = AddSettingsCheck(
        partOne, ObligationFormU("Sprzedaż bez symbolu PKWiU / CN - jak czynności z części I"),
        ObligationFormU("Pozycje faktur bez PKWiU i CN, raporty dobowe kasy i inne źródła programu; bez zaznaczenia - z części I tylko "
                        "pozycje faktur z symbolem PKWiU / CN zaznaczonych pozycji. Pozycje „bez względu na symbol” (np. "
                        "telekomunikacja, czynności notarialne) - tylko przez to ustawienie"));
    FPredictedPartOne = AddSettingsCheck(
        partOne, ObligationFormU("Rozpoczęcie sprzedaży w roku: przewidywany udział części I ponad 80%"),
        ObligationFormU("§ 3 ust. 1 pkt 4 rozporządzenia - za pierwsze sześć miesięcy sprzedaży (albo do końca roku, gdy krótszy); "
                        "udział 80% lub niższy - kasa po dwóch miesiącach od końca okresu (§ 5 ust. 1 pkt 4)"));
    FPartOneView = checkList(partOne, QStringLiteral("grdPartOne"),
                             ObligationFormU("Pozycja części I załącznika (dostawy i usługi zwolnione z kasy)"),
                             ObligationFormU("Czynności z części I załącznika wykonywane przez firmę - zwolnione z kasy bez względu na "
                                             "zapłatę (§ 2); udział ponad 80% sprzedaży osobom prywatnym zwalnia z kasy całą sprzedaż "
                                             "(§ 3 ust. 1 pkt 3, w żadnym półroczu 80% lub mniej - § 3 ust. 2 pkt 2). Pełny opis i "
                                             "warunki pozycji - załącznik do rozporządzenia"));
    QStringList itemTexts;
    // Part one positions are numbered from 1 while rows start at 0, so row 0 is position 1 and row
    // 4 is position 5. The same shift by one is made when ticks are shown and when they are read.
    for (int i = 1; i <= FiscalPartOneCount; ++i)
        itemTexts << FiscalPartOneText(i);
    TAppCheckList::SetItems(FPartOneView, itemTexts);

    TLayoutGroup* farmers = AddGroup(FTabs, QStringLiteral("Rolnicy"));
    FFarmersView = checkList(farmers, QStringLiteral("grdFarmers"), ObligationFormU("Nabywca z NIP (zaznaczony - rolnik ryczałtowy)"),
                             ObligationFormU("Nabywcy faktur z NIP z roku i poprzedniego; sprzedaż rolnikom ryczałtowym wlicza się do "
                                             "limitu jak sprzedaż osobom prywatnym (art. 111 ust. 1 ustawy o VAT)"));
}

// Creates a window that owns its repository; the caller receives a raw pointer and takes over the
// form. Errors from CreateSchema or the constructor pass to the caller, with the unique pointers
// freeing what was built so far.
TfrmFiscalObligation* TfrmFiscalObligation::CreateForCompany(QWidget* AOwner, TDbConnection* AConnection, const TCompany& ACompany,
                                                             const QString& AUser, bool ACanEdit)
{
    auto repository = std::make_unique<TFiscalObligationRepository>(AConnection, ACompany);
    repository->CreateSchema();
    auto form = std::make_unique<TfrmFiscalObligation>(AOwner, repository.get(), AUser, ACanEdit);
    // The form already works with the raw pointer it got in the constructor. Moving the unique
    // pointer changes the owner but not the object's address, so that pointer stays valid.
    form->FOwnedRepository = std::move(repository);
    // A failed read of the summary or buyers does not throw from here: LoadYear reports it in the
    // status line, and the window is still returned.
    form->LoadYear(ObligationYearOfDay(form->FToday));
    return form.release();
}

// Modal variant with a borrowed repository: the form lives on the stack until exec returns, and
// the caller stays the owner.
void TfrmFiscalObligation::Execute(TFiscalObligationRepository* ARepository, const QString& AUser, bool ACanEdit)
{
    TfrmFiscalObligation form(nullptr, ARepository, AUser, ACanEdit);
    form.LoadYear(ObligationYearOfDay(form.FToday));
    form.exec();
}

QWidget* TfrmFiscalObligation::InitialFocus() { return FYear; }

// Translates the combo index through FYears, so with a list starting at 2025 index 2 gives 2023.
// An index of -1, meaning nothing chosen, or one beyond the list falls back to the year of FToday.
int TfrmFiscalObligation::SelectedYear() const
{
    const int i = FYear->currentIndex();
    if (i < 0 || i >= static_cast<int>(FYears.size()))
        return ObligationYearOfDay(FToday);
    return FYears[static_cast<size_t>(i)];
}

// Loads one year and refreshes the whole window from it. Both reads go into local variables first,
// so if either throws, FSummary, FSettings and FBuyers keep their previous, matching contents.
void TfrmFiscalObligation::LoadYear(int AYear)
{
    TFiscalObligationSummary summary;
    TFiscalFarmers buyers;
    try {
        summary = FRepository->Summary(AYear, FToday);
        // Needs the settings delivered by the summary, so the two calls cannot be swapped.
        buyers = FRepository->BuyersWithNip(AYear, summary.Settings);
    } catch (const std::exception& e) {
        SetStatus(Format(ObligationFormU("Nie udało się sprawdzić obowiązku kasy w roku %d: %s"), AYear, ObligationErrorText(e)), true);
        return;
    }
    FSummary = std::move(summary);
    // Taken from FSummary, because the local summary has just been moved from.
    FSettings = FSummary.Settings;
    FBuyers = std::move(buyers);

    FLoading = true;
    auto it = std::find(FYears.begin(), FYears.end(), AYear);
    // A year outside the ten offered is appended to both FYears and the combo: with 2025 to 2016
    // listed, 2012 gets index 10. The iterator is set again because push_back may move the
    // vector's storage.
    if (it == FYears.end()) {
        FYears.push_back(AYear);
        FYear->addItem(QString::number(AYear));
        it = FYears.end() - 1;
    }
    FYear->setCurrentIndex(static_cast<int>(it - FYears.begin()));
    FLoading = false;

    // Setting the controls comes before UpdateControls, which reads the register tick to decide
    // about the date field. FModified is cleared once the controls show the loaded settings.
    ShowSettings();
    ShowSummary();
    FModified = false;
    UpdateControls();
    ShowState();
    // The status line has room for one message, so warnings take the place of the legal citations
    // shown otherwise.
    if (FSummary.Warnings.isEmpty())
        SetStatus(Format(QStringLiteral("%s; %s."), ObligationFormU(FiscalActCitation), ObligationFormU(FiscalRegulationCitation)));
    else
        SetStatus(FiscalNotesText(FSummary.Warnings), true);
}

// Copies FSettings into the controls. FLoading covers the whole method, including ShowFarmers, so
// that these changes neither set FModified nor put the message about unsaved changes in the status
// line.
void TfrmFiscalObligation::ShowSettings()
{
    FLoading = true;
    FHasRegister->setChecked(FSettings.HasRegister);
    SetDateEditValue(FRegisterFrom, FSettings.RegisterFrom);
    SetDateEditValue(FSalesStart, FSettings.SalesStart);
    FBankServices->setChecked(FSettings.BankServices);
    FBankMailOrder->setChecked(FSettings.BankMailOrder);
    FCardAsBank->setChecked(FSettings.CardAsBank);
    FMobileAsBank->setChecked(FSettings.MobileAsBank);
    FRemoteServices->setChecked(FSettings.RemoteServices);
    FUncodedAsPartOne->setChecked(FSettings.UncodedAsPartOne);
    FPredictedPartOne->setChecked(FSettings.PredictedPartOne);
    for (int i = 0; i < FiscalActivityCount; ++i)
        TAppCheckList::SetChecked(FActivitiesView, i, FSettings.Activities.count(static_cast<TFiscalActivity>(i)) > 0);
    // The set holds position numbers from 1, hence i + 1 for row i.
    for (int i = 0; i < FiscalPartOneCount; ++i)
        TAppCheckList::SetChecked(FPartOneView, i, FSettings.PartOne.count(i + 1) > 0);
    ShowFarmers();
    FLoading = false;
}

// Lists the buyers in the order of FBuyers, and EditedSettings relies on row i being
// FBuyers.at(i). Ticks are matched by NIP, so a buyer whose name differs from the stored one is
// still recognised. Call it with FLoading set, as ShowSettings does.
void TfrmFiscalObligation::ShowFarmers()
{
    QStringList texts;
    for (const TFiscalFarmer& buyer : FBuyers)
        texts << Format(QStringLiteral("%s - NIP %s"), buyer.Name, buyer.Nip);
    TAppCheckList::SetItems(FFarmersView, texts);
    for (int i = 0; i < FBuyers.size(); ++i)
        TAppCheckList::SetChecked(FFarmersView, i, IndexOfFiscalFarmer(FSettings.Farmers, FBuyers.at(i).Nip) >= 0);
}

// Refills the notes, months and sales from FSummary. It does not read the controls, so unsaved
// edits have no effect on the figures shown.
void TfrmFiscalObligation::ShowSummary()
{
    QStringList kinds, texts;
    for (const TFiscalNote& note : FiscalObligationNotes(FSummary)) {
        kinds << note.Kind;
        texts << note.Text;
    }
    FillNotesGrid(FNotesView, kinds, texts);

    const TFiscalYearTurnover& year = FSummary.Current;
    FMonthsView->BeginUpdate();
    SetGridRowCount(FMonthsView, 12);
    // Months is indexed by month number, so January is element 1 and goes to row 0, and December
    // is element 12 in row 11. The grid gets twelve rows even when some months have no sales.
    for (int m = 1; m <= 12; ++m) {
        const TFiscalObligationMonth& month = year.Months[static_cast<size_t>(m)];
        const int r = m - 1;
        SetGridMonth(FMonthsView, r, omcMonth, FSummary.Year, m);
        SetGridValue(FMonthsView, r, omcInvoices, ObligationMoney(month.Invoices));
        SetGridValue(FMonthsView, r, omcRegister, ObligationMoney(month.Register));
        SetGridValue(FMonthsView, r, omcOther, ObligationMoney(month.Other));
        SetGridValue(FMonthsView, r, omcCounted, ObligationMoney(month.Counted()));
        SetGridValue(FMonthsView, r, omcCumulative, ObligationMoney(month.Cumulative));
        SetGridValue(FMonthsView, r, omcBankExempt, ObligationMoney(month.BankExempt));
        SetGridValue(FMonthsView, r, omcToRegister, ObligationMoney(month.ToRegister));
        SetGridValue(FMonthsView, r, omcExcluded, ObligationMoney(month.Excluded));
        // Share of the yearly limit used up to and including this month: a cumulative 5000 against
        // a limit of 20000 gives 25.0. With a limit of zero the cell stays empty, which also
        // avoids dividing by zero.
        SetGridValue(FMonthsView, r, omcUsed,
                     year.Limit > Currency() ? QVariant(month.Cumulative.ToDouble() / year.Limit.ToDouble() * 100.0) : QVariant());
        SetGridValue(FMonthsView, r, omcDocuments, month.Documents);
        SetGridValue(FMonthsView, r, omcPartOne, ObligationMoney(month.PartOne));
    }
    FMonthsView->EndUpdate();

    // The settings that came with this summary, so the split of each sale below rests on the same
    // rules as the loaded totals.
    const TFiscalObligationSettings& settings = FSummary.Settings;
    FSalesView->BeginUpdate();
    SetGridRowCount(FSalesView, static_cast<int>(FSummary.Sales.size()));
    for (int i = 0; i < FSummary.Sales.size(); ++i) {
        const TFiscalObligationSale& sale = FSummary.Sales.at(i);
        SetGridValue(FSalesView, i, oscIndex, i);
        SetGridDate(FSalesView, i, oscDay, sale.Date);
        SetGridValue(FSalesView, i, oscSource, sale.SourceText());
        SetGridValue(FSalesView, i, oscNumber, sale.Number);
        SetGridValue(FSalesView, i, oscBuyer, sale.Buyer);
        SetGridValue(FSalesView, i, oscBuyerKind, FiscalBuyerKindText(sale.BuyerKind));
        SetGridValue(FSalesView, i, oscPayment, FiscalPaymentKindText(sale.Payment));
        SetGridValue(FSalesView, i, oscNet, ObligationMoney(sale.Net));
        // All or nothing: a sale of 300 that is exempt through bank payment shows 300 here, any
        // other shows 0.
        SetGridValue(FSalesView, i, oscBankExempt, ObligationMoney(sale.IsBankExempt(settings) ? sale.Net : Currency()));
        // Uses RegisterValue rather than the net amount, and zero when the sale needs no register
        // under these settings.
        SetGridValue(FSalesView, i, oscToRegister,
                     ObligationMoney(sale.NeedsRegister(settings) ? sale.RegisterValue(settings) : Currency()));
        SetGridValue(FSalesView, i, oscExcluded, ObligationMoney(sale.Excluded));
        SetGridValue(FSalesView, i, oscReason, sale.Reason);
        SetGridValue(FSalesView, i, oscPartOne, ObligationMoney(sale.PartOneValue(settings)));
    }
    FSalesView->EndUpdate();
    // The rows have been replaced, so the search is applied again to the new contents.
    FGridSearch->Apply();
}

// Shows the state as text and colour. It works from FSummary alone and can be repeated at any
// time, which the theme listener and ApplyTheme make use of.
void TfrmFiscalObligation::ShowState()
{
    const QString text = FiscalObligationStateText(FSummary);
    FStateLabel->setText(text);
    FStateLabel->setToolTip(text);
    QColor colour;
    // Both having a register and being exempt count as settled and share the success colour; a
    // passed limit and an activity that requires a register share the error colour. There is no
    // default branch, so a new state needs its own case or the colour stays an invalid QColor.
    switch (FSummary.State) {
    case TFiscalObligationState::fosExempt:
    case TFiscalObligationState::fosRegister: colour = SuccessTextColor(); break;
    case TFiscalObligationState::fosWarning: colour = WarningTextColor(); break;
    case TFiscalObligationState::fosExceeded:
    case TFiscalObligationState::fosActivity: colour = ErrorTextColor(); break;
    }
    QPalette p = FStateLabel->palette();
    p.setColor(QPalette::WindowText, colour);
    FStateLabel->setPalette(p);
}

// The base class applies the theme first, then the label gets its state colour back. The test
// covers a call that arrives before the constructor has made the label.
void TfrmFiscalObligation::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    if (FStateLabel)
        ShowState();
}

// Enables the inputs according to the edit right. The register date needs the tick as well, so
// this runs again after each settings change.
void TfrmFiscalObligation::UpdateControls()
{
    for (QCheckBox* check : {FHasRegister, FBankServices, FBankMailOrder, FCardAsBank, FMobileAsBank, FRemoteServices,
                             FUncodedAsPartOne, FPredictedPartOne})
        check->setEnabled(FCanEdit);
    FSalesStart->setEnabled(FCanEdit);
    FRegisterFrom->setEnabled(FCanEdit && FHasRegister->isChecked());
    FSaveButton->setEnabled(FCanEdit);
    for (TGridTableView* list : {FActivitiesView, FPartOneView, FFarmersView})
        TAppCheckList::SetEnabled(list, FCanEdit);
}

// Common handler for the settings controls. It records that something changed and tells the user,
// but neither saves nor recalculates; the tables keep the last loaded figures until SaveSettings.
void TfrmFiscalObligation::SettingsChanged()
{
    if (FLoading)
        return;
    FModified = true;
    UpdateControls();
    SetStatus(ObligationFormU("Zmiany ustawień nie są zapisane - „Zapisz ustawienia” zapisuje je i przelicza rok."));
}

// Collects the settings from the controls without changing FSettings. It starts from a copy, so
// values that have no control in this window are carried over instead of being reset on saving.
TFiscalObligationSettings TfrmFiscalObligation::EditedSettings() const
{
    TFiscalObligationSettings s = FSettings;
    s.HasRegister = FHasRegister->isChecked();
    // Without the tick the date is stored as 0, even if the disabled field still shows one.
    s.RegisterFrom = s.HasRegister ? DateEditValue(FRegisterFrom) : 0;
    s.SalesStart = DateEditValue(FSalesStart);
    s.BankServices = FBankServices->isChecked();
    s.BankMailOrder = FBankMailOrder->isChecked();
    s.CardAsBank = FCardAsBank->isChecked();
    s.MobileAsBank = FMobileAsBank->isChecked();
    s.RemoteServices = FRemoteServices->isChecked();
    s.UncodedAsPartOne = FUncodedAsPartOne->isChecked();
    s.PredictedPartOne = FPredictedPartOne->isChecked();
    s.Activities.clear();
    for (int i = 0; i < FiscalActivityCount; ++i)
        if (TAppCheckList::IsChecked(FActivitiesView, i))
            s.Activities.insert(static_cast<TFiscalActivity>(i));
    s.PartOne.clear();
    for (int i = 0; i < FiscalPartOneCount; ++i)
        if (TAppCheckList::IsChecked(FPartOneView, i))
            s.PartOne.insert(i + 1);
    // Farmers not on the list stay as they were; the list's ticks decide the rest.
    s.Farmers.clear();
    // Example: with A, B and C stored, B and D on the list and D alone ticked, the result is A, C
    // and D. B was on the list unticked, so it is dropped, while A and C could not be judged
    // there.
    for (const TFiscalFarmer& farmer : FSettings.Farmers)
        if (IndexOfFiscalFarmer(FBuyers, farmer.Nip) < 0)
            AddFiscalFarmer(s.Farmers, farmer);
    for (int i = 0; i < FBuyers.size(); ++i)
        if (TAppCheckList::IsChecked(FFarmersView, i))
            AddFiscalFarmer(s.Farmers, FBuyers.at(i));
    return s;
}

// Returns true once the settings are stored. On a missing right, a refused date or a failed save
// it returns false, and the user's edits stay in the controls because LoadYear is not reached.
bool TfrmFiscalObligation::SaveSettings()
{
    // The button is already disabled without the right, but the method can also be called
    // directly, so it checks for itself.
    if (!FCanEdit) {
        SetStatus(ObligationFormU("Brak prawa zmian ustawień obowiązku kasy - tylko podgląd."), true);
        return false;
    }
    // Must pass before EditedSettings reads the date fields.
    if (!CheckDateFields())
        return false;
    TFiscalObligationSettings settings = EditedSettings();
    try {
        FRepository->SaveSettings(settings, FUser);
    } catch (const std::exception& e) {
        SetStatus(ObligationFormU("Nie zapisano ustawień: ") + ObligationErrorText(e), true);
        return false;
    }
    // Recalculates the year under the new settings. LoadYear writes its own status text, so the
    // confirmation has to follow it to be seen.
    LoadYear(SelectedYear());
    SetStatus(Format(ObligationFormU("Zapisano ustawienia obowiązku kasy (%s)."), DateTimeToText(settings.ModifiedAt)));
    return true;
}

// Registers the window with the document hub: its key and title, the message for when no company
// is chosen, a factory and a refresh action.
bool RegisterFiscalObligationWindow()
{
    RegisterDocumentForm<TfrmFiscalObligation>(
            QStringLiteral("FISCAL_OBLIGATION"), ObligationTitle,
            ObligationFormU("Wybierz firmę - obowiązek kasy rejestrującej dotyczy sprzedaży wybranej firmy."),
            [](TVerbilDocuments& AHub) {
                return HubWindowFactory(AHub, [](TVerbilDocuments& AOpening, const TVerbilSession& ASession) -> QWidget* {
                    // The form's repository uses this connection for later loads and saves too, so
                    // the connection must outlive the window. The edit right is looked up under
                    // "FISCAL", not under the window's own key.
                    return TfrmFiscalObligation::CreateForCompany(nullptr, &ASession.Database->UniConnection(), ASession.Company,
                                                                  ASession.User.Login, AOpening.CanEdit(QStringLiteral("FISCAL")));
                });
            },
            [](TfrmFiscalObligation& AForm, int) { AForm.LoadYear(AForm.SelectedYear()); });
    return true;
}
