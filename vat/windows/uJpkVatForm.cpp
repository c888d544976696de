/*
 * Runs the window that shows a month's VAT register and the JPK_VAT files made from it. LoadPeriod
 * is the centre: it reads the request, entries, period lock and file list for FYear and FMonth,
 * and actions that change the register call it again. Files go from GenerateFile through SendClick
 * to one of the sending methods, and RefreshSelected later fetches their state. Service calls run
 * through RunAction, which turns known errors into status text, and gateway calls also through the
 * panel's wait. FLoading stops grid and period signals from re-entering while code fills the
 * controls.
 */
#include "vat/windows/uJpkVatForm.h"
#include "platform/rtl/LibraryText.h"
#include "platform/rtl/OutsideFile.h"

#include "contractors/uContractor.h"
#include "db/uAppDateText.h"
#include "efiling/uOfficialSendPanel.h"
#include "platform/registry/UserRegistry.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/LayoutGroup.h"
#include "ui/print/uPrintReport.h"
#include "platform/net/NetError.h"
#include "ui/uAppBackgroundWork.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppTheme.h"
#include "ui/uAppWindowSettings.h"
#include "vat/register/uVatSettings.h"
#include "vat/windows/uCashPaymentsForm.h"
#include "vat/windows/uJpkVatDeclarationForm.h"
#include "vat/windows/uJpkVatPrints.h"
#include "vat/windows/uOfficialVisualisation.h"
#include "vat/windows/uVatRegisterEntryForm.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTabWidget>

namespace {

// Values are column positions, so their order has to follow the AddGridColumn calls in the
// constructor. The Id column comes first and is what links a grid row to its entry or file.
enum TJpkEntryColumn { jecId, jecKind, jecDate, jecNumber, jecName, jecTaxId, jecKsef, jecVat, jecSettlement, jecSource };
enum TJpkFileColumn { jfcId, jfcPeriod, jfcVariant, jfcPurpose, jfcCreated, jfcState, jfcEnvironment };

// Indexed from zero, so month m is at m - 1.
const char16_t* const MonthNames[] = {u"styczeń", u"luty",     u"marzec",   u"kwiecień", u"maj",      u"czerwiec",
                                      u"lipiec",  u"sierpień", u"wrzesień", u"październik", u"listopad", u"grudzień"};

const QString SendSettingsPlace = QStringLiteral("Ustawienia VAT, przycisk „Wysyłka JPK...”");
// The window setting under which the tick is kept as 1 or 0.
const QString WholeYearSetting = QStringLiteral("PlikiCalyRok");
// A signed metadata file is a few kilobytes; anything far bigger is not one.
constexpr qint64 MaxSignedMetadataSize = 10 * 1024 * 1024;

// Holds the comparison installed by SetJpkKsefChecker. While it is empty CheckKsef throws, which
// GenerateFile catches and does not treat as a reason to stop.
TJpkKsefChecker& KsefChecker()
{
    static TJpkKsefChecker checker;
    return checker;
}

TJpkKsefReconciliationRunner& KsefReconciliationRunner()
{
    static TJpkKsefReconciliationRunner runner;
    return runner;
}

// Used both for the check before a file is made and for the reconciliation button, when their hook
// is empty.
const QString KsefUnavailable = QStringLiteral("Uzgodnienie z KSeF jest niedostępne - moduł uzgodnienia faktur KSeF nie jest zainstalowany.");

void SetJpkLabelColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

// These labels are elided, so the tooltip repeats the full text for when the label is too narrow
// for it.
void SetInfoText(QLabel* ALabel, const QString& AText)
{
    ALabel->setText(AText);
    ALabel->setToolTip(AText);
}

void SetButtonHint(QPushButton* AButton, const QString& AHint) { AButton->setToolTip(AHint); }

QString MonthText(int AYear, int AMonth) { return MonthYearToText(AYear, AMonth); }

// Gives an entry its sign in the settlement column, so that the column's sum is what is due. Sales
// with 230 of VAT and a purchase with 100 give 230 - 100 = 130 to pay; a negative sum is a
// surplus. An invoice to a receipt counts as 0, because its tax is already in the cash register
// report.
Currency SettlementOf(const TVatRegisterEntry& AEntry)
{
    if (AEntry.Kind == TVatRegisterKind::vrkPurchase)
        return -AEntry.Amounts.InputTax();
    return AEntry.SalesDocument == TJpkSalesDocument::jsdReceiptInvoice ? Currency() : AEntry.Amounts.OutputTax();
}

} // namespace

// Fixed separators, independent of the system's regional settings: 1234.5 becomes "1 234,50".
QString JpkVatAmountText(Currency AAmount)
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    return FormatCurr(QStringLiteral("#,##0.00"), AAmount, fs);
}

// The value passes through a double, which holds whole numbers exactly up to 2^53, far above any
// amount expected here.
QString JpkVatWholeZlotyText(std::int64_t AValue)
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    return FormatFloat(QStringLiteral("#,##0"), static_cast<double>(AValue), fs);
}

// The domain named in the signing instructions, read at each call. A missing or blank registry
// value gives gov.pl.
QString JpkSigningPortalDomain()
{
    const QString domain = TUserRegistry::ReadString(QStringLiteral("JPK_VAT"), QStringLiteral("DomenaPodpisu"), QString()).trimmed();
    return domain.isEmpty() ? QStringLiteral("gov.pl") : domain;
}

// Replaces the hook for the whole process, not for one window; an empty function removes it.
void SetJpkKsefChecker(TJpkKsefChecker AChecker) { KsefChecker() = std::move(AChecker); }
void SetJpkKsefReconciliationRunner(TJpkKsefReconciliationRunner ARunner) { KsefReconciliationRunner() = std::move(ARunner); }

// Builds the controls, restores the saved tick, then connects signals and sets the default
// callbacks. No data is read here: that waits for Initialize, because no service is known yet.
TfrmJpkVat::TfrmJpkVat(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Ewidencja VAT i JPK_VAT"))
{
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Ewidencja VAT i JPK_VAT"));
    TOfficialFileKind kind;
    kind.Title = QStringLiteral("JPK_VAT");
    kind.GatewayTitle = QStringLiteral("Bramka JPK Ministerstwa Finansów");
    FPanel = std::make_unique<TOfficialSendPanel>(*this, std::move(kind));
    // The window's own status line, in its colours.
    FPanel->Status = [this](const QString& AText, bool AIsError) { SetStatus(AText, AIsError); };
    // Read through the lambda at every check, so a later SetCanSend takes effect without telling
    // the panel.
    FPanel->SendRight = [this] { return FCanSend; };
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1180, 700);
    setMinimumSize(900, 560);

    TLayoutGroup* bar = AddPanel(Body(), TLayoutDirection::Flow);
    seYear = new QSpinBox(bar);
    seYear->setRange(2020, 2100);
    AddItem(bar, seYear, QStringLiteral("Rok:"), TLayoutAlign::Left);
    QStringList months;
    // The list runs from "01 - styczeń" to "12 - grudzień", so the combo index is the month minus
    // one.
    for (int m = 1; m <= 12; ++m)
        months << QString::asprintf("%.2d - ", m) + QString::fromUtf16(MonthNames[m - 1]);
    cbMonth = AddCombo(bar, QStringLiteral("Miesiąc:"), months, 170);
    FWholeYear = AddCheck(bar, QStringLiteral("Pokaż cały rok"));
    FWholeYear->setToolTip(QStringLiteral("Lista plików JPK_VAT z całego roku zamiast wybranego miesiąca (zaznaczenie zapamiętane)"));

    TLayoutGroup* infoRow = AddPanel(Body(), TLayoutDirection::Horizontal);
    lblPeriodInfo = AddElidedLabel(infoRow, QString());
    infoRow->SetItemStretch(lblPeriodInfo, 1);
    btnReconcile = AddButton(infoRow, QStringLiteral("Uzgodnij z KSeF"), TAppIcon::aiVerify, [this] { ReconcileWithKsef(); });
    btnReconcile->setToolTip(QStringLiteral("Porównanie faktur w KSeF z programem i ewidencją VAT miesiąca (faktury nieprzeniesione, poza "
                                            "ewidencją, inne kwoty, sprzedaż bez KSeF)"));

    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* registerTab = AddGroup(FTabs, QStringLiteral("Ewidencja VAT"));
    TLayoutGroup* filesTab = AddGroup(FTabs, QStringLiteral("Pliki JPK_VAT"));

    AddLabel(registerTab, QStringLiteral("Wpisy sprzedaży i zakupów w miesiącu:"));
    FEntryView = AddGrid(registerTab, 300);
    registerTab->SetItemStretch(FEntryView, 1);
    SetupReadOnlyGrid(FEntryView);
    // The columns from here on must be added in the order of TJpkEntryColumn, because FillEntries
    // addresses them by those values.
    AddGridColumn(FEntryView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FEntryView, QStringLiteral("Rodzaj"), TGridValueType::String, 80);
    AddGridDateColumn(FEntryView, QStringLiteral("Data"), 85);
    AddGridColumn(FEntryView, QStringLiteral("Numer dokumentu"), TGridValueType::String, 160);
    AddGridColumn(FEntryView, QStringLiteral("Kontrahent"), TGridValueType::String, 280);
    AddGridColumn(FEntryView, QStringLiteral("NIP"), TGridValueType::String, 100);
    AddGridColumn(FEntryView, QStringLiteral("KSeF"), TGridValueType::String, 150);
    TGridColumn* vat = AddGridColumn(FEntryView, QStringLiteral("VAT"), TGridValueType::Currency, 90);
    SetColumnDisplayFormat(vat, QStringLiteral(",0.00"));
    // This column shows output and input tax alike without a sign, so a total of it would mean
    // nothing. The settlement column carries the sum.
    ExcludeFromAutoSummary(vat);
    TGridColumn* settlement = AddGridColumn(FEntryView, QStringLiteral("Rozliczenie VAT"), TGridValueType::Currency, 110);
    SetColumnDisplayFormat(settlement, QStringLiteral(",0.00"));
    settlement->SetHeaderHint(QStringLiteral(
        "Podatek należny na plus, naliczony na minus (faktura do paragonu - 0, podatek jest w raporcie z kasy). Suma: plus - do zapłaty, "
        "minus - nadwyżka podatku naliczonego. Kwota z deklaracji (pełne złote, nadwyżka z poprzedniej deklaracji) - w wierszu pod listą."));
    AddGridColumn(FEntryView, QStringLiteral("Źródło"), TGridValueType::String, 150);
    SetGridStretchColumn(FEntryView, jecName);
    lblTotals = AddElidedLabel(registerTab, QString());

    TLayoutGroup* entryButtons = AddPanel(registerTab, TLayoutDirection::Flow);
    btnImport = AddButton(entryButtons, QStringLiteral("Wczytaj dokumenty"), TAppIcon::aiDownload, [this] { ImportInvoices(); });
    btnImport->setToolTip(QStringLiteral("Faktury sprzedaży, zatwierdzone faktury zakupu z okresem ujęcia w miesiącu i zapisane raporty "
                                         "dobowe z kasy fiskalnej (jeden wpis RO na miesiąc); wpisy ręczne bez zmian"));
    AddButton(entryButtons, QStringLiteral("Usuń wpis"), TAppIcon::aiDelete, [this] { DeleteEntryClick(); });
    AddButton(entryButtons, QStringLiteral("Nowa sprzedaż"), TAppIcon::aiAdd, [this] { AddEntry(TVatRegisterKind::vrkSales); });
    AddButton(entryButtons, QStringLiteral("Nowy zakup"), TAppIcon::aiAdd, [this] { AddEntry(TVatRegisterKind::vrkPurchase); });
    AddButton(entryButtons, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] {
        const int i = SelectedEntryIndex();
        if (i >= 0)
            EditEntry(i);
    });
    QPushButton* payments = AddButton(entryButtons, QStringLiteral("Zapłaty (metoda kasowa)"), TAppIcon::aiExchangeRate, [this] { EditPayments(); });
    payments->setToolTip(QStringLiteral("Zapłaty faktur sprzedaży z metodą kasową - VAT w okresie otrzymania zapłaty"));
    QPushButton* print = AddButton(entryButtons, QStringLiteral("Drukuj ewidencję"), TAppIcon::aiPrint, [this] { PrintRegister(); });
    print->setToolTip(QStringLiteral("Wydruk ewidencji sprzedaży i zakupów VAT wybranego miesiąca"));

    AddLabel(filesTab, QStringLiteral("Pliki w roku:"));
    FFileView = AddGrid(filesTab, 220);
    filesTab->SetItemStretch(FFileView, 1);
    SetupReadOnlyGrid(FFileView);
    // Added in the order of TJpkFileColumn, which FillSubmissions uses to write the cells.
    AddGridColumn(FFileView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridMonthColumn(FFileView, QStringLiteral("Okres"), 120);
    AddGridColumn(FFileView, QStringLiteral("Plik"), TGridValueType::String, 80);
    AddGridColumn(FFileView, QStringLiteral("Cel"), TGridValueType::String, 90);
    AddGridDateTimeColumn(FFileView, QStringLiteral("Utworzono"), 130);
    AddGridColumn(FFileView, QStringLiteral("Stan"), TGridValueType::String, 260);
    AddGridColumn(FFileView, QStringLiteral("Środowisko"), TGridValueType::String, 90);
    SetGridStretchColumn(FFileView, jfcState);
    lblFileInfo = AddElidedLabel(filesTab, QString());
    edReason = AddText(filesTab, QStringLiteral("Uzasadnienie korekty / powód otwarcia:"), 512);
    edReason->setToolTip(QStringLiteral("Uzasadnienie przyczyn korekty (P_ORDZU) albo powód otwarcia okresu do korekty"));

    TLayoutGroup* fileButtons = AddPanel(filesTab, TLayoutDirection::Flow);
    btnGenerate = AddButton(fileButtons, QStringLiteral("Utwórz plik JPK"), TAppIcon::aiAdd, [this] { GenerateFile(); });
    btnSaveXml = AddButton(fileButtons, QStringLiteral("Zapisz XML"), TAppIcon::aiSave, [this] { SaveXml(); });
    FPreviewButton = AddButton(fileButtons, QStringLiteral("Podgląd"), TAppIcon::aiSearch, [this] { PreviewFile(); });
    FPreviewButton->setToolTip(QStringLiteral("Wizualizacja urzędowa pliku JPK (arkusz Ministerstwa Finansów) w osobnym oknie"));
    btnDeleteFile = AddButton(fileButtons, QStringLiteral("Usuń plik"), TAppIcon::aiDelete, [this] { DeleteFileClick(); });
    btnSend = AddButton(fileButtons, QStringLiteral("Wyślij"), TAppIcon::aiServer, [this] { SendClick(); });
    btnSaveUpo = AddButton(fileButtons, QStringLiteral("Zapisz UPO"), TAppIcon::aiSave, [this] { SaveUpo(); });
    btnOpenCorrection = AddButton(fileButtons, QStringLiteral("Otwórz do korekty"), TAppIcon::aiEdit, [this] { OpenCorrectionClick(); });
    btnPrintDeclaration = AddButton(fileButtons, QStringLiteral("Drukuj deklarację"), TAppIcon::aiPrint, [this] { PrintDeclaration(); });
    btnPrintDeclaration->setToolTip(QStringLiteral("Wydruk deklaracji VAT-7 / VAT-7K z wybranego pliku JPK_VAT"));
    btnPrintUpo = AddButton(fileButtons, QStringLiteral("Drukuj UPO"), TAppIcon::aiPrint, [this] { PrintUpo(); });
    btnPrintUpo->setToolTip(QStringLiteral("Wydruk Urzędowego Poświadczenia Odbioru wybranego pliku"));

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    // The search box goes last into the period bar, after "Pokaż cały rok".
    FGridSearch = new TAppGridSearch(this, bar, {FEntryView, FFileView}, 180);

    // Restored before the toggled signal is connected; otherwise opening the window would run
    // WholeYearChanged, writing the setting back and loading files.
    FWholeYear->setChecked(ReadWindowSetting(WindowSettingsKey(this), WholeYearSetting, 0) == 1);
    // Gives the grid's own edit action the same effect as the button for changing an entry.
    TAppGridActions entryActions;
    entryActions.Edit = [this] {
        const int i = SelectedEntryIndex();
        if (i >= 0)
            EditEntry(i);
    };
    BindGridActions(FEntryView, entryActions);
    // FillSubmissions and SelectSubmission move the focus under FLoading and refresh the buttons
    // once themselves, so only other focus changes are handled here.
    FFileView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FLoading)
            UpdateFileButtons();
    };
    // Connected after the period controls are set up, so that building them does not call
    // LoadPeriod.
    connect(seYear, &QSpinBox::valueChanged, this, [this] { PeriodChanged(); });
    connect(cbMonth, &QComboBox::currentIndexChanged, this, [this] { PeriodChanged(); });
    connect(FWholeYear, &QCheckBox::toggled, this, [this] { WholeYearChanged(); });
    connect(Tabs(), &QTabWidget::currentChanged, this, [this] { UpdateWholeYearVisibility(); });

    FLoading = true;
    FSendSettings = TJpkSendSettings::Defaults(0);
    FEnvironment = TJpkEnvironment::jgeProduction;
    // Neither 0 nor 1, so the first UpdateFileButtons sees a change and sets the send button's
    // caption and icon.
    FSendMode = -1;
    FLoading = false;
    // Default implementations behind replaceable members. They are called only when a certificate
    // list, a signer or a printout is needed, so replacing them after construction still works.
    ReadCertificates = [] { return ListSigningCertificates(false); };
    CreateSigner = [](const QString& AThumbprint) { return TKsefStoreSigner::Create(AThumbprint); };
    ShowPrintDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    UpdateWholeYearVisibility();
    AddThemeListener(this, [this] { ApplyColours(); });
    SetStatus(QString());
    UpdateFileButtons();
}

// The theme listener captured this and must not outlive the window.
TfrmJpkVat::~TfrmJpkVat() { RemoveThemeListener(this); }

// The tab control is created inside the layout group, so it is reached through the group's
// content.
QTabWidget* TfrmJpkVat::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QWidget* TfrmJpkVat::InitialFocus() { return FEntryView->Table(); }

// The date 0 stands for today, which makes Initialize open the previous month. The sending right
// is given afterwards, and SetCanSend refreshes the buttons for it.
void TfrmJpkVat::Execute(TJpkVatService* AService, const TCompany& ACompany, const TUser& AUser, bool ACanSend)
{
    TfrmJpkVat form;
    form.Initialize(AService, ACompany, AUser, 0);
    form.SetCanSend(ACanSend);
    form.exec();
}

// Extends the base status line with colour: errors in the error colour, everything else in the
// success colour. The panel's messages come through here as well.
void TfrmJpkVat::SetStatus(const QString& AText, bool AIsError)
{
    TAppCodeForm::SetStatus(AText, AIsError);
    SetJpkLabelColour(StatusLabel(), AIsError ? ErrorTextColor() : SuccessTextColor());
}

// Setting the status again with its own text and flag repaints it in the colours of the new theme.
void TfrmJpkVat::ApplyColours()
{
    SetJpkLabelColour(lblTotals, NormalTextColor());
    SetJpkLabelColour(lblFileInfo, NormalTextColor());
    SetStatus(StatusText(), StatusIsError());
    UpdateFileButtons();
}

// ConfirmFunc, when set, answers in place of the message box and receives the same arguments.
bool TfrmJpkVat::AskConfirm(const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption)
{
    if (ConfirmFunc)
        return ConfirmFunc(AMessage, ATitle, ADefaultYes, AYesCaption);
    return Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
}

// Stores the context, then opens the month before ADate. The send settings go in before
// LoadPeriod, because the send button's hint is built from them when the file list is filled.
void TfrmJpkVat::Initialize(TJpkVatService* AService, const TCompany& ACompany, const TUser& AUser, TDateTime ADate)
{
    FService = AService;
    FCompany = ACompany;
    FUser = AUser;
    SetTitle(QStringLiteral("Ewidencja VAT i JPK_VAT"), Format(QStringLiteral("%s (NIP %s)"), {ACompany.ShortName, ACompany.NipText()}));
    SetControlVisible(btnOpenCorrection, AUser.IsAdmin);

    int y = 0, m = 0, d = 0;
    DecodeDate(ADate == 0 ? Date() : ADate, y, m, d);
    // Steps back one month across the year end: 15 January 2025 gives month 0, which becomes
    // December 2024.
    if (--m == 0) {
        m = 12;
        --y;
    }
    // The opening month is never earlier than January 2022; the user can still choose an earlier
    // year in the spin box.
    if (y < 2022) {
        y = 2022;
        m = 1;
    }
    TJpkSendSettings settings = TJpkSendSettings::Defaults(ACompany.Id);
    if (FService) {
        try {
            settings = FService->SendSettings().Get(ACompany.Id);
        } catch (const std::exception&) {
            // Unreadable send settings leave the defaults: the send button names what it will use.
            settings = TJpkSendSettings::Defaults(ACompany.Id);
        }
    }
    SetSendSettings(settings);
    LoadPeriod(y, m);
}

// Replaces the window's copy of the settings, and sending from here is set to the production
// environment. The buttons are refreshed only when a service exists, since without one there are
// no files.
void TfrmJpkVat::SetSendSettings(const TJpkSendSettings& ASettings)
{
    FSendSettings = ASettings;
    FEnvironment = TJpkEnvironment::jgeProduction;
    if (FService)
        UpdateFileButtons();
}

// Changes the method for this window only; nothing is written to the repository. jamNone is
// ignored, so the current method stays.
void TfrmJpkVat::SetAuthMethod(TJpkVatAuthMethod AMethod)
{
    if (AMethod == TJpkVatAuthMethod::jamNone)
        return;
    TJpkSendSettings s = FSendSettings;
    s.AuthMethod = AMethod;
    SetSendSettings(s);
}

void TfrmJpkVat::SetCanSend(bool ACanSend)
{
    FCanSend = ACanSend;
    UpdateFileButtons();
}

// Reads the certificate store on first need and keeps the result for the life of the window. The
// flag is set before reading, so a failed read is not repeated at every button refresh.
const TKsefCertificateInfos& TfrmJpkVat::Certificates()
{
    if (!FCertificatesLoaded) {
        FCertificatesLoaded = true;
        try {
            FCertificates = ReadCertificates ? ReadCertificates() : TKsefCertificateInfos();
        } catch (const std::exception&) {
            // An unreadable certificate store is an empty one; the send button then says so.
            FCertificates.clear();
        }
    }
    return FCertificates;
}

// Ignores changes made by LoadPeriod itself and the state without a chosen month, where the index
// is -1.
void TfrmJpkVat::PeriodChanged()
{
    if (FLoading || cbMonth->currentIndex() < 0)
        return;
    LoadPeriod(seYear->value(), cbMonth->currentIndex() + 1);
}

// Reloads everything that depends on the period: files, request, entries, lock and both grids. The
// first file becomes selected, so callers that want another one call SelectSubmission afterwards.
void TfrmJpkVat::LoadPeriod(int AYear, int AMonth)
{
    FYear = AYear;
    FMonth = AMonth;
    // Year and month are set one after the other; without the flag the first change would load a
    // mixed period, such as the new year with the old month.
    FLoading = true;
    if (seYear->value() != AYear)
        seYear->setValue(AYear);
    // A month outside 1 to 12 leaves the combo empty, and LoadSubmissions then lists the whole
    // year.
    cbMonth->setCurrentIndex(AMonth >= 1 && AMonth <= 12 ? AMonth - 1 : -1);
    FLoading = false;

    // Cleared first, so that nothing of the previous month remains if a later step fails or no
    // service is set.
    FEntries.clear();
    FSubmissions.clear();
    FDeclarationText.clear();
    if (!FService) {
        FillEntries();
        FillSubmissions(0);
        return;
    }
    LoadSubmissions();

    QString line;
    try {
        // The request holds the month's entries: the grid shows them, so the month is read once.
        const TJpkVatRequest request = FService->PrepareRequest(FCompany.Id, AYear, AMonth);
        FEntries = request.Entries;
        const bool quarterly = request.Variant == TJpkVatVariant::jvQuarterly;
        // For quarterly filing only some months carry a declaration. In the others the amount due
        // cannot be given, so a note takes its place.
        FDeclarationText = request.HasDeclaration() ? DeclarationSummaryText(request)
                                                    : QStringLiteral("Kwota do zapłaty - w deklaracji za kwartał (ostatni miesiąc kwartału).");
        line = Format(QStringLiteral("Plik %s, urząd skarbowy %s"),
                      {quarterly ? QStringLiteral("JPK_V7K (kwartalny)") : QStringLiteral("JPK_V7M (miesięczny)"), request.TaxOfficeCode});
        if (request.HasDeclaration()) {
            line += QStringLiteral(", z deklaracją");
            if (request.CarryForward >= 1)
                line += Format(QStringLiteral(" (nadwyżka z poprzedniej deklaracji: %d zł)"), {static_cast<qlonglong>(request.CarryForward)});
        } else {
            line += QStringLiteral(", bez deklaracji (deklaracja za kwartał w ostatnim miesiącu kwartału)");
        }
        line += QLatin1Char('.');
        // A warning is added only when the form version known to the program does not cover this
        // period.
        const TFormVersionCheck check = TJpkVatService::FormCheck(request.Variant, AYear, AMonth);
        if (!check.IsCurrent())
            line += QLatin1Char(' ') + check.Message();
    } catch (const EJpkVatServiceError& e) {
        // The request could not be prepared, but the entries can still be shown: they are read
        // directly for this one month, and the reason takes the place of the file description.
        // FDeclarationText stays empty if preparing the request failed.
        line = e.Message();
        FEntries = FService->VatRegister().GetEntries(FCompany.Id, AYear, AMonth, AMonth);
    }
    // Asked after the request, so the lock is also reported when preparing it failed. An open
    // period adds nothing.
    switch (FService->VatRegister().PeriodLock(FCompany.Id, AYear, AMonth)) {
    case TVatPeriodLock::vplAccepted: line += QStringLiteral(" Okres zamknięty - JPK_VAT przyjęty (UPO)."); break;
    case TVatPeriodLock::vplAwaitingUpo:
        line += QStringLiteral(" Okres zamknięty - JPK_VAT wysłany, czeka na UPO (po odrzuceniu pliku okres znów otwarty).");
        break;
    case TVatPeriodLock::vplOpen: break;
    }
    SetInfoText(lblPeriodInfo, line);
    FillEntries();
    FillSubmissions(0);
}

// Picks one of three cases from the calculated declaration: P51 of at least 1 is an amount to pay,
// otherwise P53 of at least 1 is a surplus, otherwise zero. With P51 = 0 and P53 = 250 the text
// says nothing is due and shows 250 zł as the surplus.
QString TfrmJpkVat::DeclarationSummaryText(const TJpkVatRequest& ARequest) const
{
    const TJpkVatDeclaration d = ARequest.Declaration();
    const QString suffix = ARequest.Variant == TJpkVatVariant::jvQuarterly ? QStringLiteral(" za kwartał") : QString();
    QString text;
    if (d.P51 >= 1)
        text = Format(QStringLiteral("Do zapłaty%s (P_51): %s zł."), {suffix, JpkVatWholeZlotyText(d.P51)});
    else if (d.P53 >= 1)
        text = Format(QStringLiteral("Do zapłaty%s: 0 zł, nadwyżka podatku naliczonego (P_53): %s zł."), {suffix, JpkVatWholeZlotyText(d.P53)});
    else
        text = Format(QStringLiteral("Do zapłaty%s: 0 zł."), {suffix});
    if (ARequest.CarryForward > 0)
        text += Format(QStringLiteral(" Uwzględniono nadwyżkę z poprzedniej deklaracji: %s zł."), {JpkVatWholeZlotyText(ARequest.CarryForward)});
    return text;
}

// Rewrites the whole grid from FEntries and adds up the totals in the same pass. The focused
// entry's Id is taken before the rows are replaced, so the focus can return to it if the entry is
// still there.
void TfrmJpkVat::FillEntries()
{
    const qint32 keepId = FocusedGridRow(FEntryView) >= 0 ? FocusedGridInt(FEntryView, jecId) : 0;
    const int count = static_cast<int>(FEntries.size());
    FEntryView->BeginUpdate();
    SetGridRowCount(FEntryView, count);
    int sales = 0, purchases = 0;
    Currency output, input;
    for (int i = 0; i < count; ++i) {
        const TVatRegisterEntry& e = FEntries[static_cast<std::size_t>(i)];
        const bool sale = e.Kind == TVatRegisterKind::vrkSales;
        SetGridValue(FEntryView, i, jecId, e.Id);
        SetGridValue(FEntryView, i, jecKind, sale ? QStringLiteral("Sprzedaż") : QStringLiteral("Zakup"));
        SetGridDate(FEntryView, i, jecDate, DateOf(e.IssueDate));
        SetGridValue(FEntryView, i, jecNumber, e.DocumentNumber);
        SetGridValue(FEntryView, i, jecName, e.CounterpartyName);
        SetGridValue(FEntryView, i, jecTaxId, DisplayTaxId(e.CounterpartyCountry, e.CounterpartyTaxId));
        // A real KSeF number is shown as such; an entry without one shows the caption of its
        // marker.
        SetGridValue(FEntryView, i, jecKsef, e.KsefMarker == TJpkKsefMarker::jkmKsefNumber ? e.KsefNumber : JpkKsefMarkerCaption(e.KsefMarker));
        SetGridValue(FEntryView, i, jecVat, QVariant::fromValue(sale ? e.Amounts.OutputTax() : e.Amounts.InputTax()));
        SetGridValue(FEntryView, i, jecSettlement, QVariant::fromValue(SettlementOf(e)));
        SetGridValue(FEntryView, i, jecSource, VatRegisterSourceCaption(e.Source));
        if (sale) {
            ++sales;
            // An invoice to a receipt is counted among the documents but not in the tax, as in
            // SettlementOf. That keeps the difference in the label equal to the sum of the
            // settlement column.
            if (e.SalesDocument != TJpkSalesDocument::jsdReceiptInvoice)
                output += e.Amounts.OutputTax();
        } else {
            ++purchases;
            input += e.Amounts.InputTax();
        }
    }
    FEntryView->EndUpdate();
    if (keepId != 0)
        LocateGridRow(FEntryView, keepId, jecId);

    // With 2 sales of 230,00 tax in total and 1 purchase of 100,00, the difference shown is
    // 130,00. The declaration text, which uses whole złoty and the earlier surplus, goes in front
    // and may therefore differ.
    QString text = Format(QStringLiteral("Sprzedaż: %d wpisów, podatek należny %s zł. Zakupy: %d wpisów, podatek naliczony %s zł. Różnica "
                                         "(suma kolumny Rozliczenie VAT): %s zł."),
                          {sales, JpkVatAmountText(output), purchases, JpkVatAmountText(input), JpkVatAmountText(output - input)});
    if (!FDeclarationText.isEmpty())
        text = FDeclarationText + QLatin1Char(' ') + text;
    SetInfoText(lblTotals, text);
}

// Goes through the Id and not the row number, so the result is right whatever the order of rows in
// the grid. Gives -1 without a focused row or when the Id is not in FEntries.
int TfrmJpkVat::SelectedEntryIndex() const
{
    if (FocusedGridRow(FEntryView) < 0)
        return -1;
    const qint32 id = FocusedGridInt(FEntryView, jecId);
    for (std::size_t i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Id == id)
            return static_cast<int>(i);
    return -1;
}

// AIndex is a position in FEntries, not a grid row. False means it is out of range or the row
// could not be located.
bool TfrmJpkVat::SelectEntry(int AIndex)
{
    if (AIndex < 0 || AIndex >= static_cast<int>(FEntries.size()))
        return false;
    return LocateGridRow(FEntryView, FEntries[static_cast<std::size_t>(AIndex)].Id, jecId);
}

// Runs a service call and reports its outcome. The listed exceptions become an error status and
// false; any other type passes through to the caller. On success ASuccess replaces the status, so
// an empty text clears it, and callers with a message to keep must set it after this returns.
bool TfrmJpkVat::RunAction(const std::function<void()>& AAction, const QString& ASuccess)
{
    try {
        AAction();
    } catch (const EJpkVatServiceError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const EJpkVatSubmissionError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const EJpkGatewayError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const EVatRegisterError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const ESessionRights& e) {
        // The services check the session user's rights themselves; their refusal is shown like theirs.
        SetStatus(e.Message(), true);
        return false;
    }
    SetStatus(ASuccess, false);
    return true;
}

bool TfrmJpkVat::RunGatewayAction(const std::function<void()>& AAction, const QString& ASuccess, const QString& AStep,
                                  const QString& ACancelled)
{
    // RunAction is inside the wait, so service and gateway errors are already status text when the
    // wait ends.
    return FPanel->RunUnderWait(AStep, ACancelled, [&] { return RunAction(AAction, ASuccess); });
}

namespace {

QString JpkSendStep(const TJpkVatSubmission& AFile)
{
    return QStringLiteral("Wysyłanie pliku ") + AFile.FileName + QStringLiteral(" do bramki Ministerstwa Finansów...");
}

QString JpkSendCancelled(const TJpkVatSubmission& AFile)
{
    return QStringLiteral("Przerwano wysyłkę - plik ") + AFile.FileName + QStringLiteral(" nie został wysłany.");
}

} // namespace

// Uses the VAT settings in force on the first day of the month. The month is checked before
// EncodeDate gets it, and missing data or settings count as no cash method.
bool TfrmJpkVat::CashMethodInMonth()
{
    if (!FService || !FService->CompanyData() || FMonth < 1 || FMonth > 12)
        return false;
    TVatSettings s;
    return FService->CompanyData()->FindVatAt(FCompany.Id, EncodeDate(FYear, FMonth, 1), s) && s.CashMethod;
}

// Loads sales invoices, purchase invoices and cash register reports into the month, then reads the
// month again so that the totals include them. The import summary is set last and replaces the
// general text given to RunAction.
bool TfrmJpkVat::ImportInvoices()
{
    if (!FService)
        return false;
    QString summary;
    const bool done = RunAction(
        [&] {
            const TVatDocumentsImport import = TJpkVatService::ImportDocuments(&FService->VatRegister(), FService->CompanyData(),
                                                                              FCompany.Id, FYear, FMonth);
            summary = VatDocumentsImportText(import);
        },
        QStringLiteral("Wczytano faktury sprzedaży i zakupu oraz raporty z kasy."));
    if (!done)
        return false;
    LoadPeriod(FYear, FMonth);
    SetStatus(summary, false);
    return true;
}

// Shared by adding and editing. A saved entry changes the totals, the declaration and possibly the
// order of rows, so the whole month is loaded again instead of one row.
bool TfrmJpkVat::OpenEntryWindow(TVatRegisterEntry& AEntry)
{
    if (!FService || !RunVatRegisterEntry(&FService->VatRegister(), AEntry, FCompany))
        return false;
    LoadPeriod(FYear, FMonth);
    SetStatus(QStringLiteral("Zapisano wpis ") + AEntry.DocumentNumber + QLatin1Char('.'));
    return true;
}

// Prepares a new entry for the shown month and opens it; nothing is stored until the entry window
// saves it.
bool TfrmJpkVat::AddEntry(TVatRegisterKind AKind)
{
    if (FMonth < 1 || FMonth > 12)
        return false;
    TVatRegisterEntry e;
    InitVatRegisterEntry(e, FCompany.Id, AKind, FYear, FMonth);
    const TDateTime first = EncodeDate(FYear, FMonth, 1);
    const TDateTime last = EncodeDate(FYear, FMonth, QDate(FYear, FMonth, 1).daysInMonth());
    // Today's date limited to the month: for March, a today of 10 April gives 31 March and a today
    // of 10 February gives 1 March.
    TDateTime date = std::min(last, DateOf(Now()));
    date = std::max(date, first);
    e.IssueDate = date;
    // A new sale starts as a monthly cash register report, the document that has no KSeF number.
    // For March 2025 its number is proposed as "RO/03/2025".
    if (AKind == TVatRegisterKind::vrkSales) {
        e.SalesDocument = TJpkSalesDocument::jsdCashReport;
        e.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
        e.CounterpartyName = QStringLiteral("Sprzedaż detaliczna");
        e.DocumentNumber = QString::asprintf("RO/%.2d/%d", FMonth, FYear);
    }
    return OpenEntryWindow(e);
}

bool TfrmJpkVat::EditEntry(int AIndex)
{
    if (AIndex < 0 || AIndex >= static_cast<int>(FEntries.size()))
        return false;
    // A copy is edited, so cancelling the entry window leaves the list as it was.
    TVatRegisterEntry e = FEntries[static_cast<std::size_t>(AIndex)];
    return OpenEntryWindow(e);
}

void TfrmJpkVat::DeleteEntryClick()
{
    const int i = SelectedEntryIndex();
    if (i < 0)
        return;
    // The default answer is no, so pressing Enter by habit does not delete an entry.
    if (AskConfirm(Format(QStringLiteral("Usunąć wpis %s z ewidencji VAT?"), {FEntries[static_cast<std::size_t>(i)].DocumentNumber}), QString(),
                   false, QStringLiteral("Usuń")))
        DeleteEntry(i);
}

bool TfrmJpkVat::DeleteEntry(int AIndex)
{
    if (!FService || AIndex < 0 || AIndex >= static_cast<int>(FEntries.size()))
        return false;
    // Only the Id is carried into the call, because the reload below clears FEntries and the index
    // would no longer point to this entry.
    const qint32 id = FEntries[static_cast<std::size_t>(AIndex)].Id;
    if (!RunAction([&] { FService->VatRegister().Delete(id); }, QStringLiteral("Usunięto wpis ewidencji.")))
        return false;
    // Taken before the reload and set after it, so the result of the deletion is what the user
    // reads in the end.
    const QString status = StatusText();
    LoadPeriod(FYear, FMonth);
    SetStatus(status, false);
    return true;
}

// The month is loaded again whatever happened in the payments window, because under the cash
// method payments decide in which period the tax falls.
void TfrmJpkVat::EditPayments()
{
    if (!FService)
        return;
    RunCashPayments(&FService->VatRegister(), FCompany, FUser.Login);
    LoadPeriod(FYear, FMonth);
}

// Needs FService: the only caller here, GenerateFile, tests it first. A missing checker is thrown
// as an exception, so it is handled like a failed comparison.
TJpkKsefCheck TfrmJpkVat::CheckKsef()
{
    if (!KsefChecker())
        throw Exception(KsefUnavailable);
    return KsefChecker()(FService->VatRegister().Connection(), FCompany.Id, FYear, FMonth, CashMethodInMonth());
}

// Opens the comparison through the installed runner. RunAction is not used, since it does not
// catch a plain Exception or errors of other types that the runner may throw.
bool TfrmJpkVat::ReconcileWithKsef()
{
    try {
        if (!FService)
            return false;
        if (!KsefReconciliationRunner())
            throw Exception(KsefUnavailable);
        KsefReconciliationRunner()(FService->VatRegister().Connection(), FCompany, FYear, FMonth, CashMethodInMonth());
    } catch (const std::exception& e) {
        // The program's own exceptions carry a QString; others only have what(), which is taken to
        // be in the local 8-bit encoding.
        const auto* own = dynamic_cast<const Exception*>(&e);
        SetStatus(own ? own->Message() : QString::fromLocal8Bit(e.what()), true);
        return false;
    }
    return true;
}

// Prints the entries already loaded for the month, so the printout agrees with the grid.
bool TfrmJpkVat::PrintRegister()
{
    if (!CatchToStatus<EPrintDocumentError, EJpkVatPrintError>(*this, [&] {
        ShowPrintDocument(TJpkVatPrints::VatRegister(FCompany, FYear, FMonth, FEntries));
    }))
        return false;
    SetStatus(Format(QStringLiteral("Wydruk ewidencji VAT za %s."), {MonthText(FYear, FMonth)}));
    return true;
}

// ---- files

void TfrmJpkVat::LoadSubmissions()
{
    FSubmissions.clear();
    if (!FService || FYear == 0)
        return;
    // The whole year is read when the box is ticked or no month is chosen, otherwise only the
    // files of the month. This fills the list; FillSubmissions has to follow to show it.
    if (FWholeYear->isChecked() || FMonth < 1)
        FSubmissions = FService->Submissions().GetSubmissions(FCompany.Id, FYear);
    else
        FSubmissions = FService->Submissions().GetPeriodSubmissions(FCompany.Id, FYear, FMonth);
}

// Writes FSubmissions to the grid and then selects a row. AFocusId is a file's Id, with 0 meaning
// no preference.
void TfrmJpkVat::FillSubmissions(qint32 AFocusId)
{
    FLoading = true;
    const int count = static_cast<int>(FSubmissions.size());
    FFileView->BeginUpdate();
    SetGridRowCount(FFileView, count);
    for (int i = 0; i < count; ++i) {
        const TJpkVatSubmission& s = FSubmissions[i];
        SetGridValue(FFileView, i, jfcId, s.Id);
        SetGridMonth(FFileView, i, jfcPeriod, s.Year, s.Month);
        SetGridValue(FFileView, i, jfcVariant, s.Variant == TJpkVatVariant::jvQuarterly ? QStringLiteral("JPK_V7K") : QStringLiteral("JPK_V7M"));
        SetGridValue(FFileView, i, jfcPurpose, s.Purpose == TJpkVatPurpose::jpCorrection ? QStringLiteral("korekta") : QStringLiteral("złożenie"));
        SetGridValue(FFileView, i, jfcCreated, ToQDateTime(s.CreatedAt));
        SetGridValue(FFileView, i, jfcState, s.StateText());
        // The environment is left blank until the file is sent, because it is chosen at sending.
        SetGridValue(FFileView, i, jfcEnvironment,
                     !s.IsSent() ? QString()
                                 : (s.Environment == TJpkEnvironment::jgeProduction ? QStringLiteral("produkcyjne") : QStringLiteral("TEST")));
    }
    FFileView->EndUpdate();
    FLoading = false;
    const int index = IndexOfJpkVatSubmission(FSubmissions, AFocusId);
    // An empty list selects nothing; an Id of 0 or one no longer listed falls back to the first
    // file; otherwise the file asked for is selected.
    SelectSubmission(count == 0 ? -1 : (AFocusId == 0 || index < 0 ? 0 : index));
}

// Moves the focus without the grid's handler reacting, then refreshes the buttons once. An index
// outside the list, including -1 from a failed search, removes the selection.
void TfrmJpkVat::SelectSubmission(int AIndex)
{
    FLoading = true;
    if (AIndex >= 0 && AIndex < static_cast<int>(FSubmissions.size()))
        LocateGridRow(FFileView, FSubmissions[AIndex].Id, jfcId);
    else
        FFileView->SetFocusedRow(-1);
    FLoading = false;
    UpdateFileButtons();
}

// Copies the focused file into AFile, so it stays valid when a later reload replaces FSubmissions.
// On false AFile is not touched.
bool TfrmJpkVat::SelectedFile(TJpkVatSubmission& AFile) const
{
    if (FocusedGridRow(FFileView) < 0)
        return false;
    const int i = IndexOfJpkVatSubmission(FSubmissions, FocusedGridInt(FFileView, jfcId));
    if (i < 0)
        return false;
    AFile = FSubmissions[i];
    return true;
}

// Without a selection this returns a default-constructed submission, so callers read its Id
// without a separate test.
TJpkVatSubmission TfrmJpkVat::SelectedSubmission() const
{
    TJpkVatSubmission s;
    return SelectedFile(s) ? s : TJpkVatSubmission();
}

void TfrmJpkVat::UpdateWholeYearVisibility()
{
    // Index 1 is the files tab, added second in the constructor; the box has no effect on the
    // register tab.
    SetControlVisible(FWholeYear, Tabs()->currentIndex() == 1);
    FFileView->setToolTip(FWholeYear->isChecked() ? QStringLiteral("Pliki JPK_VAT z całego roku")
                                                  : QStringLiteral("Pliki JPK_VAT za wybrany miesiąc (pliki z całego roku - „Pokaż cały rok”)"));
}

void TfrmJpkVat::WholeYearChanged()
{
    WriteWindowSetting(WindowSettingsKey(this), WholeYearSetting, FWholeYear->isChecked() ? 1 : 0);
    UpdateWholeYearVisibility();
    // The selected Id is taken before LoadSubmissions replaces the list, because the selection is
    // looked up in FSubmissions.
    const qint32 keep = SelectedSubmission().Id;
    LoadSubmissions();
    FillSubmissions(keep);
}

// Brings the information line and all file buttons into agreement with the selected file and the
// sending right. It has to run after each change of selection, file list, settings or right, and
// it reads no files from the database.
void TfrmJpkVat::UpdateFileButtons()
{
    TJpkVatSubmission file;
    const bool has = SelectedFile(file);
    QString info;
    if (!has) {
        info = FWholeYear->isChecked() || FMonth < 1
                   ? QStringLiteral("Brak plików JPK_VAT w roku ") + QString::number(FYear) + QLatin1Char('.')
                   : Format(QStringLiteral("Brak plików JPK_VAT za %s (pliki z całego roku - „Pokaż cały rok”)."), {MonthText(FYear, FMonth)});
    } else {
        info = Format(QStringLiteral("%s, %s."), {file.FileName, file.StateText()});
        if (file.HasDeclaration)
            info = Format(QStringLiteral("Do zapłaty: %s zł, do przeniesienia: %s zł. "), {JpkVatAmountText(file.Payable), JpkVatAmountText(file.CarryForward)}) + info;
        if (file.IsSent())
            info += Format(QStringLiteral(" Wysłano %s (%s), numer referencyjny %s."),
                           {DateTimeToText(file.SentAt), JpkVatAuthMethodCaption(file.AuthMethod), file.ReferenceNumber});
        if (file.CorrectionOpen)
            info += Format(QStringLiteral(" Otwarty do korekty przez %s: %s"), {file.OpenedBy, file.OpenReason});
    }
    SetInfoText(lblFileInfo, info);

    const QString noRight = NoPermissionMessage(TUserPermission::upSend);
    btnSaveXml->setEnabled(has);
    FPreviewButton->setEnabled(has);
    // A sent file has to stay as the record of what was submitted, so only an unsent one can be
    // deleted.
    btnDeleteFile->setEnabled(has && !file.IsSent());
    // One button has two jobs: 0 sends an unsent file, 1 checks the state of a sent one. The
    // caption and icon are set only when the mode changes, not at every selection.
    const int mode = has && file.IsSent() ? 1 : 0;
    if (mode != FSendMode) {
        FSendMode = mode;
        btnSend->setText(mode == 1 ? QStringLiteral("Sprawdź stan") : QStringLiteral("Wyślij"));
        LoadAppIcon(btnSend, mode == 1 ? TAppIcon::aiVerify : TAppIcon::aiServer, 16);
    }
    if (mode == 1) {
        btnSend->setEnabled(FCanSend);
        SetButtonHint(btnSend, FCanSend ? QStringLiteral("Stan wysłanego pliku i UPO z bramki Ministerstwa Finansów") : noRight);
    } else {
        btnSend->setEnabled(has && FCanSend);
        if (!has) {
            SetButtonHint(btnSend, QString());
        } else if (!FCanSend) {
            SetButtonHint(btnSend, noRight);
        } else {
            bool error = false;
            // The error flag is not used here: the button stays enabled and its hint explains the
            // problem. SendClick asks again and stops on the error.
            SetButtonHint(btnSend, SendDescription(error));
        }
    }
    btnSaveUpo->setEnabled(has && !file.Upo.isEmpty());
    btnPrintUpo->setEnabled(has && !file.Upo.isEmpty());
    btnPrintDeclaration->setEnabled(has && file.HasDeclaration);
    // A period can be opened for correction only from an accepted production file that is not open
    // already; a file sent to the test environment never qualifies.
    btnOpenCorrection->setEnabled(has && file.IsAccepted() && file.Environment == TJpkEnvironment::jgeProduction && !file.CorrectionOpen);
}

// Finds the certificate for a qualified signature. On failure AMessage says why and where to
// choose one, and ACertificate is not changed.
bool TfrmJpkVat::ResolveCertificate(TKsefCertificateInfo& ACertificate, QString& AMessage)
{
    const QString place = QStringLiteral(" Wybierz certyfikat w danych wysyłki: ") + SendSettingsPlace + QLatin1Char('.');
    const TKsefCertificateInfos& list = Certificates();
    if (list.isEmpty()) {
        AMessage = SigningCertificatesHint(0) + place;
        return false;
    }
    int index = -1;
    if (!FSendSettings.CertificateThumbprint.isEmpty()) {
        // A certificate named in the settings is binding: if it is not on the list, the send is
        // refused instead of signing with another one.
        index = IndexOfKsefCertificate(list, FSendSettings.CertificateThumbprint);
        if (index < 0) {
            AMessage = QStringLiteral("Certyfikatu z danych wysyłki nie ma na tym komputerze (magazyn certyfikatów Windows) albo stracił ważność.") + place;
            return false;
        }
    } else {
        // With none named, the last used certificate is looked for. The fallback is the first one
        // when the list has exactly one, and -1 otherwise, so with several candidates the program
        // does not guess.
        index = LastCertificateIndex(list, list.size() == 1 ? 0 : -1);
        if (index < 0) {
            AMessage = QStringLiteral("Nie wybrano certyfikatu podpisu kwalifikowanego.") + place;
            return false;
        }
    }
    ACertificate = list[index];
    AMessage.clear();
    return true;
}

// Describes how the file will be authorised, for the button hint and for the question before
// sending. AError is true only when a certificate cannot be determined; the text is then the
// reason.
QString TfrmJpkVat::SendDescription(bool& AError)
{
    AError = false;
    QString text;
    switch (FSendSettings.AuthMethod) {
    case TJpkVatAuthMethod::jamAuthData: {
        const qint32 year = TJpkVatService::AuthRevenueYear(0);
        Currency amount;
        QString source;
        // The amount in the send settings comes first, but only if it is for the required year;
        // then the company's initial data; then zero, with the text saying that no amount was
        // found.
        if (FSendSettings.HasRevenueFor(year)) {
            amount = FSendSettings.Revenue;
            source = QStringLiteral("z danych wysyłki");
        } else if (FService && FService->CompanyData() && FService->CompanyData()->TaxReturnRevenue(FCompany.Id, year, amount)) {
            source = QStringLiteral("z danych początkowych firmy");
        } else {
            amount = Currency();
            source = QStringLiteral("brak kwoty w danych wysyłki i danych początkowych");
        }
        text = Format(QStringLiteral("Uwierzytelnienie: dane autoryzujące - przychód z zeznania za %d r.: %s zł (%s)."),
                      {year, TJpkSendSettings::FormatAmount(amount), source});
        break;
    }
    case TJpkVatAuthMethod::jamQualifiedSignature: {
        TKsefCertificateInfo c;
        QString message;
        if (ResolveCertificate(c, message)) {
            text = QStringLiteral("Uwierzytelnienie: podpis kwalifikowany - ") + KsefCertificateCaption(c) + QLatin1Char('.');
        } else {
            AError = true;
            text = message;
        }
        break;
    }
    case TJpkVatAuthMethod::jamExternalSignature:
        text = QStringLiteral("Uwierzytelnienie: podpis poza programem - zapiszesz metadane do podpisu, podpiszesz je (np. na ") +
               JpkSigningPortalDomain() + QStringLiteral(" podpisem zaufanym) i wskażesz podpisany plik.");
        break;
    case TJpkVatAuthMethod::jamNone: return QString();
    }
    // The error text already names the place to change the settings, because ResolveCertificate
    // adds it, so it is not added twice.
    if (!AError)
        text += QStringLiteral(" Zmiana danych wysyłki: ") + SendSettingsPlace + QLatin1Char('.');
    return text;
}

bool TfrmJpkVat::RequireCanSend() { return FPanel->RequireSendRight(); }

// Makes a file in this order: comparison with KSeF, preparing the request, completing the
// declaration, generating. Refusing at either question ends it before Generate is called, so no
// file is created.
bool TfrmJpkVat::GenerateFile()
{
    if (!FService)
        return false;
    try {
        const TJpkKsefCheck check = CheckKsef();
        // The user is asked only when the comparison found errors, and no is the default answer. A
        // matching month goes on without a question.
        if (check.HasErrors &&
            !AskConfirm(check.Summary + QStringLiteral(" Faktury w KSeF nie zgadzają się z ewidencją VAT (przycisk „Uzgodnij z KSeF”). "
                                                       "Utworzyć plik JPK_VAT mimo to?"),
                        QStringLiteral("Uzgodnienie z KSeF"), false, QStringLiteral("Utwórz plik"))) {
            SetStatus(QStringLiteral("Nie utworzono pliku JPK_VAT - sprawdź uzgodnienie z KSeF."), true);
            return false;
        }
    } catch (const std::exception& e) {
        // A failing comparison does not stop the file; the status says why it was not checked.
        const auto* own = dynamic_cast<const Exception*>(&e);
        SetStatus(QStringLiteral("Nie udało się uzgodnić faktur z KSeF: ") + (own ? own->Message() : QString::fromLocal8Bit(e.what())), true);
    }
    TJpkVatRequest request;
    // Prepared again from the database instead of using what the grid shows, so changes made since
    // the month was loaded are included.
    if (!RunAction([&] { request = FService->PrepareRequest(FCompany.Id, FYear, FMonth); }, QString()))
        return false;
    // Fills in the reason before the declaration window opens, so the user finds it there. That
    // window keeps it only for a correction.
    request.CorrectionReason = edReason->text().trimmed();
    // Months whose file has no declaration part, as inside a quarter, skip the window and go
    // straight to Generate.
    if (request.HasDeclaration() && !RunJpkVatDeclaration(request)) {
        SetStatus(QStringLiteral("Nie utworzono pliku JPK_VAT."), false);
        return false;
    }
    TJpkVatSubmission file;
    if (!RunAction([&] { file = FService->Generate(request, FUser.Login); }, QString()))
        return false;
    // Only the file list is read again, and the new file is selected, ready to be saved or sent.
    LoadSubmissions();
    FillSubmissions(file.Id);
    QString status = Format(QStringLiteral("Utworzono plik %s (zgodny ze schematem MF)."), {file.FileName});
    // Set only when the address did not come from the company's own data; the user is told whose
    // address is in the file.
    if (!request.TaxpayerEmailSource.isEmpty())
        status += Format(QStringLiteral(" Adres e-mail w pliku - z danych %s, bo firma nie ma e-maila (uzupełnij: Plik → Zmień firmę → Dane firmy)."),
                         {request.TaxpayerEmailSource});
    SetStatus(status, false);
    return true;
}

// Writes the text as UTF-8. QSaveFile works on a temporary file and replaces the target at commit,
// so a failure midway leaves an existing file intact.
bool TfrmJpkVat::WriteText(const QString& APath, const QString& AText)
{
    QSaveFile f(APath);
    if (!f.open(QIODevice::WriteOnly) || f.write(AText.toUtf8()) < 0 || !f.commit()) {
        SetStatus(QStringLiteral("Nie udało się zapisać pliku ") + APath + QStringLiteral(": ") + DeviceErrorText(f), true);
        return false;
    }
    return true;
}

// Returns an empty string when the dialog is cancelled, and the callers stop on that. The suffix
// is added when the user types a name without one.
static QString DefaultSaveFileName(QWidget* AParent, const QString& ASuggested, const QString& AFilter, const QString& AExtension)
{
    QFileDialog dialog(AParent, QString(), ASuggested, QString(AFilter).replace(QLatin1Char('|'), QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(AExtension);
    dialog.selectFile(ASuggested);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first() : QString();
}

bool TfrmJpkVat::SaveXml()
{
    TJpkVatSubmission file;
    if (!SelectedFile(file))
        return false;
    // SaveFileNameFunc, when set, supplies the path instead of the dialog. The XML is written as
    // it was stored, not generated anew.
    const QString path = SaveFileNameFunc ? SaveFileNameFunc(file.FileName, QStringLiteral("Plik JPK (*.xml)|*.xml"), QStringLiteral("xml"))
                                          : DefaultSaveFileName(this, file.FileName, QStringLiteral("Plik JPK (*.xml)|*.xml"), QStringLiteral("xml"));
    if (path.isEmpty() || !WriteText(path, file.Xml))
        return false;
    SetStatus(QStringLiteral("Zapisano ") + path + QLatin1Char('.'));
    return true;
}

bool TfrmJpkVat::PreviewFile()
{
    TJpkVatSubmission file;
    if (!SelectedFile(file)) {
        SetStatus(QStringLiteral("Wybierz plik JPK_VAT na liście."), true);
        return false;
    }
    return ShowOfficialVisualisation(file.FileName, file.Xml, file.FileName);
}

void TfrmJpkVat::DeleteFileClick()
{
    TJpkVatSubmission file;
    if (!SelectedFile(file))
        return;
    if (AskConfirm(Format(QStringLiteral("Usunąć niewysłany plik %s?"), {file.FileName}), QString(), false, QStringLiteral("Usuń")))
        DeleteFile();
}

// Deletes without asking, since the question belongs to DeleteFileClick. The list is then read
// again and the first remaining file is selected.
bool TfrmJpkVat::DeleteFile()
{
    TJpkVatSubmission file;
    if (!FService || !SelectedFile(file))
        return false;
    if (!RunAction([&] { FService->Submissions().Delete(file.Id); }, QStringLiteral("Usunięto plik ") + file.FileName + QLatin1Char('.')))
        return false;
    LoadSubmissions();
    FillSubmissions(0);
    return true;
}

// The button's entry point. A sent file has its state refreshed; an unsent one passes the right
// check, the authorisation check and a question before any sending method is called.
void TfrmJpkVat::SendClick()
{
    TJpkVatSubmission file;
    if (!SelectedFile(file))
        return;
    if (file.IsSent()) {
        RefreshSelected();
        return;
    }
    if (!RequireCanSend())
        return;
    bool error = false;
    const QString description = SendDescription(error);
    // Stops before the question, so the user is not asked to confirm a send that cannot be
    // authorised.
    if (error) {
        SetStatus(description, true);
        return;
    }
    // The question names the file, the environment and the authorisation, and defaults to no,
    // because a sent file cannot be deleted here.
    if (!AskConfirm(Format(QStringLiteral("Wysłać plik %s do Ministerstwa Finansów (%s)?"), {file.FileName, JpkEnvironmentCaption(FEnvironment)}) +
                        QStringLiteral("\r\n\r\n") + description,
                    QStringLiteral("Wysyłka JPK_VAT"), false, QStringLiteral("Wyślij")))
        return;
    if (FSendSettings.AuthMethod == TJpkVatAuthMethod::jamExternalSignature)
        SendWithExternalSignature();
    else
        SendSelected();
}

// Refreshes the window after the gateway has changed a file's state, keeping the status text and
// its error flag.
void TfrmJpkVat::ReloadAfterSend(const TJpkVatSubmission& AFile)
{
    const QString status = StatusText();
    const bool error = StatusIsError();
    // If the file belongs to the month shown, sending may have closed the period, so the whole
    // month is loaded. With the whole year listed it may be from another month, and then the file
    // list is enough.
    if (AFile.Year == FYear && AFile.Month == FMonth) {
        LoadPeriod(FYear, FMonth);
    } else {
        LoadSubmissions();
        FillSubmissions(AFile.Id);
    }
    // LoadPeriod selects the first file, so the selection is moved back to the one just sent.
    SelectSubmission(IndexOfJpkVatSubmission(FSubmissions, AFile.Id));
    SetStatus(status, error);
}

// Sends the selected file with authorisation data or a qualified signature, whichever the settings
// name. An external signature needs a signed file from the user and is refused here with an
// explanation.
bool TfrmJpkVat::SendSelected()
{
    if (!RequireCanSend())
        return false;
    TJpkVatSubmission file;
    if (!FService || !SelectedFile(file)) {
        SetStatus(QStringLiteral("Wybierz plik JPK_VAT do wysłania."), true);
        return false;
    }
    const QString success = QStringLiteral("Wysłano plik ") + file.FileName + QStringLiteral(" - sprawdź stan za kilka minut.");
    bool done = false;
    switch (FSendSettings.AuthMethod) {
    case TJpkVatAuthMethod::jamAuthData: {
        TJpkAuthData auth;
        // Collected before the gateway wait begins, so missing or wrong data is reported without
        // contacting the gateway.
        if (!RunAction([&] { auth = FService->AuthDataFor(FCompany.Id, FSendSettings, Date()); }, QString()))
            return false;
        done = RunGatewayAction([&] { FService->SendWithAuthData(file.Id, FEnvironment, auth, FUser.Login); }, success,
                                JpkSendStep(file), JpkSendCancelled(file));
        break;
    }
    case TJpkVatAuthMethod::jamQualifiedSignature: {
        TKsefCertificateInfo c;
        QString message;
        if (!ResolveCertificate(c, message)) {
            SetStatus(message, true);
            return false;
        }
        // Opening the key can fail with its own exception type, which RunAction does not catch, so
        // it is handled here.
        IKsefSignerPtr signer;
        try {
            signer = CreateSigner(c.Thumbprint);
        } catch (const EKsefCertificate& e) {
            SetStatus(e.Message(), true);
            return false;
        }
        // Remembered before sending, so the choice is offered next time even if the gateway
        // refuses the file.
        RememberLastCertificate(c.Thumbprint);
        done = SendWithSigner(signer);
        break;
    }
    default:
        SetStatus(QStringLiteral("Podpis poza programem: przycisk „Wyślij” zapisze metadane do podpisu, a po podpisaniu wskażesz podpisany plik."), true);
        return false;
    }
    // After a failure nothing is reloaded, and the error stays in the status line.
    if (done)
        ReloadAfterSend(file);
    return done;
}

// Sends the selected file with a signer that is already open. It does not reload the list:
// SendSelected does that after a success.
bool TfrmJpkVat::SendWithSigner(const IKsefSignerPtr& ASigner)
{
    if (!RequireCanSend())
        return false;
    TJpkVatSubmission file;
    if (!FService || !SelectedFile(file)) {
        SetStatus(QStringLiteral("Wybierz plik JPK_VAT do wysłania."), true);
        return false;
    }
    return RunGatewayAction([&] { FService->SendWithSignature(file.Id, FEnvironment, ASigner, FUser.Login); },
                            QStringLiteral("Wysłano plik ") + file.FileName + QStringLiteral(" - sprawdź stan za kilka minut."),
                            JpkSendStep(file), JpkSendCancelled(file));
}

// Prepares the metadata that the user signs outside the program. AXml is assigned only if the
// service succeeds, and the status then says what to do next.
bool TfrmJpkVat::ExportUnsigned(QString& AXml)
{
    if (!RequireCanSend())
        return false;
    TJpkVatSubmission file;
    if (!FService || !SelectedFile(file)) {
        SetStatus(QStringLiteral("Wybierz plik JPK_VAT do wysłania."), true);
        return false;
    }
    return RunAction([&] { AXml = FService->PrepareExternalSignature(file.Id, FEnvironment); },
                     QStringLiteral("Metadane przygotowane - podpisz plik na ") + JpkSigningPortalDomain() +
                         QStringLiteral(" („Podpisz dokument elektronicznie”, podpis zaufany albo kwalifikowany) i wyślij podpisany plik bez "
                                        "zamykania okna."));
}

// Leads the user through the external signature: prepare metadata, save it, wait for the signing,
// read the signed file and send it. Leaving at any step sends nothing, and the status says where
// it stopped. The window has to stay open between saving and sending, as the texts tell the user.
void TfrmJpkVat::SendWithExternalSignature()
{
    TJpkVatSubmission file;
    if (!SelectedFile(file))
        return;
    QString metadata;
    if (!ExportUnsigned(metadata))
        return;
    const QString filter = QStringLiteral("Metadane do podpisu (*.xml)|*.xml");
    const QString suggested = QStringLiteral("InitUpload_") + file.FileName;
    const QString path = SaveFileNameFunc ? SaveFileNameFunc(suggested, filter, QStringLiteral("xml"))
                                          : DefaultSaveFileName(this, suggested, filter, QStringLiteral("xml"));
    if (path.isEmpty()) {
        SetStatus(QStringLiteral("Nie zapisano metadanych do podpisu - plik ") + file.FileName + QStringLiteral(" nie został wysłany."), true);
        return;
    }
    if (!WriteText(path, metadata))
        return;
    const QString domain = JpkSigningPortalDomain();
    // The program waits here while the user signs the file elsewhere. Yes is the default because
    // continuing is the expected answer.
    if (!AskConfirm(Format(QStringLiteral("Zapisano metadane do podpisu: %s."), {path}) + QStringLiteral("\r\n\r\nPodpisz plik (np. na ") + domain +
                        QStringLiteral(": „Podpisz dokument elektronicznie” - podpis zaufany albo kwalifikowany), a potem wskaż podpisany plik. "
                                       "Nie zamykaj okna JPK_VAT przed wysyłką."),
                    QStringLiteral("Podpis poza programem"), true, QStringLiteral("Wskaż podpisany plik"))) {
        SetStatus(QStringLiteral("Plik ") + file.FileName + QStringLiteral(" nie został wysłany - po podpisaniu metadanych kliknij „Wyślij” ") +
                      QStringLiteral("ponownie (powstaną nowe metadane do podpisu)."),
                  true);
        return;
    }
    const QString openFilter = QStringLiteral("Podpisane metadane (*.xml;*.xades)|*.xml;*.xades|Wszystkie pliki (*.*)|*.*");
    // The dialog opens in the folder where the metadata was saved, the likely place of the signed
    // copy.
    const QString folder = QFileInfo(path).absolutePath();
    QString signedPath;
    if (OpenFileNameFunc)
        signedPath = OpenFileNameFunc(folder, openFilter);
    else
        signedPath = QFileDialog::getOpenFileName(this, QString(), folder, QString(openFilter).replace(QLatin1Char('|'), QStringLiteral(";;")));
    if (signedPath.isEmpty()) {
        SetStatus(QStringLiteral("Nie wskazano podpisanego pliku - plik ") + file.FileName + QStringLiteral(" nie został wysłany."), true);
        return;
    }
    // Gives a clear message for a file that is obviously the wrong one. A file of exactly 10 485
    // 760 bytes still passes; one byte more is refused.
    if (QFileInfo(signedPath).size() > MaxSignedMetadataSize) {
        SetStatus(QStringLiteral("Plik ") + signedPath + QStringLiteral(" jest większy niż 10 MB - to nie są podpisane metadane wysyłki JPK_VAT."), true);
        return;
    }
    // Only a regular file, read to the cap: a device or a FIFO picked here never hangs the window.
    QByteArray bytes;
    try {
        bytes = ReadOutsideFile(signedPath, MaxSignedMetadataSize);
    } catch (const EOutsideFileError& e) {
        SetStatus(QStringLiteral("Nie udało się odczytać pliku ") + signedPath + QStringLiteral(": ") + e.Reason(), true);
        return;
    }
    // The encoding is recognised from a byte order mark, so a signed file saved as UTF-16 with a
    // mark is read correctly. Without a mark UTF-8 is assumed.
    auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    SendSigned(decoder.decode(bytes));
}

// Last step of the external path. The right and the selection are checked again, and the text goes
// to the service as it was read.
bool TfrmJpkVat::SendSigned(const QString& ASignedXml)
{
    if (!RequireCanSend())
        return false;
    TJpkVatSubmission file;
    if (!FService || !SelectedFile(file)) {
        SetStatus(QStringLiteral("Wybierz plik JPK_VAT do wysłania."), true);
        return false;
    }
    if (!RunGatewayAction([&] { FService->SendExternallySigned(file.Id, FEnvironment, ASignedXml, FUser.Login); },
                          QStringLiteral("Wysłano plik ") + file.FileName + QStringLiteral(" - sprawdź stan za kilka minut."),
                          JpkSendStep(file), JpkSendCancelled(file)))
        return false;
    ReloadAfterSend(file);
    return true;
}

// Asks the gateway for the state of a sent file. This needs the sending right as well, and an
// unsent file is refused without a message.
bool TfrmJpkVat::RefreshSelected()
{
    if (!RequireCanSend())
        return false;
    TJpkVatSubmission file;
    if (!FService || !SelectedFile(file) || !file.IsSent())
        return false;
    TJpkVatSubmission refreshed;
    if (!RunGatewayAction([&] { refreshed = FService->RefreshStatus(file.Id); }, QString(),
                          QStringLiteral("Sprawdzanie stanu pliku ") + file.FileName + QStringLiteral(" w bramce Ministerstwa Finansów..."),
                          QStringLiteral("Przerwano sprawdzanie stanu pliku ") + file.FileName + QStringLiteral(" - stan nie zmienił się.")))
        return false;
    ReloadAfterSend(refreshed);
    // Set after the reload, because the gateway action ended with an empty success text. A
    // rejected file is shown as an error, any other state as a success.
    SetStatus(refreshed.StateText(), refreshed.IsRejected());
    return true;
}

void TfrmJpkVat::OpenCorrectionClick()
{
    TJpkVatSubmission file;
    if (!SelectedFile(file))
        return;
    if (AskConfirm(Format(QStringLiteral("Otworzyć okres %s do korekty? Ewidencję będzie można zmienić, a następnie trzeba złożyć korektę JPK_VAT."),
                          {MonthText(file.Year, file.Month)}),
                   QString(), false, QStringLiteral("Otwórz")))
        OpenCorrection();
}

// Opens an accepted period so that its register can be changed again. It requires an administrator
// and a reason, which is stored with the user's login.
bool TfrmJpkVat::OpenCorrection()
{
    if (!FUser.IsAdmin) {
        SetStatus(QStringLiteral("Otwarcie okresu do korekty wymaga uprawnień administratora."), true);
        return false;
    }
    TJpkVatSubmission file;
    if (!FService || !SelectedFile(file))
        return false;
    // This field also supplies the reason for the correction in GenerateFile, so text left here is
    // proposed again when the correcting file is made.
    const QString reason = edReason->text().trimmed();
    if (reason.isEmpty()) {
        SetStatus(QStringLiteral("Wpisz powód otwarcia okresu do korekty."), true);
        FocusControl(edReason);
        return false;
    }
    if (!RunAction([&] { FService->Submissions().OpenForCorrection(file.Id, FUser.Login, reason); },
                   Format(QStringLiteral("Okres %s otwarty do korekty."), {MonthText(file.Year, file.Month)})))
        return false;
    const QString status = StatusText();
    // The lock has changed, so the period line has to be read again; the file is then selected
    // once more, because loading moves to the first one.
    LoadPeriod(FYear, FMonth);
    SelectSubmission(IndexOfJpkVatSubmission(FSubmissions, file.Id));
    SetStatus(status, false);
    return true;
}

// Saves the stored confirmation unchanged. For a file "A.xml" the proposed name is "UPO_A.xml".
bool TfrmJpkVat::SaveUpo()
{
    TJpkVatSubmission file;
    if (!SelectedFile(file) || file.Upo.isEmpty())
        return false;
    const QString filter = QStringLiteral("Urzędowe poświadczenie odbioru (*.xml)|*.xml");
    const QString suggested = QStringLiteral("UPO_") + file.FileName;
    const QString path = SaveFileNameFunc ? SaveFileNameFunc(suggested, filter, QStringLiteral("xml"))
                                          : DefaultSaveFileName(this, suggested, filter, QStringLiteral("xml"));
    if (path.isEmpty() || !WriteText(path, file.Upo))
        return false;
    SetStatus(QStringLiteral("Zapisano UPO: ") + path + QLatin1Char('.'));
    return true;
}

// Common path of the two printouts made from a stored file. AMissing is shown without a selection,
// and ADone goes before the file name after a success.
bool TfrmJpkVat::PrintFromFile(const QString& AMissing, const std::function<TPrintDocument(const TJpkVatSubmission&)>& ABuild,
                               const QString& ADone)
{
    TJpkVatSubmission file;
    if (!SelectedFile(file)) {
        SetStatus(AMissing, true);
        return false;
    }
    // The document is built inside the guarded call too, so a file that cannot be turned into a
    // printout ends in the status line like a printing error.
    if (!CatchToStatus<EPrintDocumentError, EJpkVatPrintError>(*this, [&] {
        ShowPrintDocument(ABuild(file));
    }))
        return false;
    SetStatus(ADone + file.FileName + QLatin1Char('.'));
    return true;
}

// Built from the stored file, not from the current register, so it shows what the file declares
// even if entries have changed since.
bool TfrmJpkVat::PrintDeclaration()
{
    return PrintFromFile(QStringLiteral("Wybierz plik JPK_VAT z deklaracją."),
                         [this](const TJpkVatSubmission& AFile) { return TJpkVatPrints::DeclarationFromFile(FCompany, AFile); },
                         QStringLiteral("Wydruk deklaracji z pliku "));
}

bool TfrmJpkVat::PrintUpo()
{
    return PrintFromFile(QStringLiteral("Wybierz plik JPK_VAT z UPO."),
                         [this](const TJpkVatSubmission& AFile) { return TJpkVatPrints::UpoFromFile(FCompany, AFile); },
                         QStringLiteral("Wydruk UPO pliku "));
}
