/*
 * Runs the contractor card, a tabbed window that edits one contractor and stores it with its
 * accounts, third-party links and price list. Data goes from FContractor into the controls through
 * LoadControls and back through CaptureControls; summary, FA(3) preview and validation use the
 * normalized copy from Contractor. FUpdating marks fills made by the program, so that neither
 * change handlers nor the capture act on half-filled controls. Accounts and links are stored at
 * once through their own dialogs and need a contractor that already has an Id. Program-wide slots
 * supply optional parts such as the e-invoice settings and the preview.
 */
#include "contractors/windows/uContractorForm.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/windows/ufrmContractorHistory.h"
#include "db/uAppDateText.h"
#include "db/uSessionUser.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppFormFit.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"
#include "users/uUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

// --- Program-wide slots ------------------------------------------------------------------------------

namespace {

// Holds what other modules plug into the contractor windows. An empty slot means that the feature
// is absent: OpenContractorPreview then returns false, the XML preview stays blank and the
// e-invoice row is not built.
struct TCfSlots {
    std::shared_ptr<IContractorEInvoiceSettings> EInvoice;
    TContractorCreator Creator;
    TContractorPreviewOpener Opener;
    TContractorPartiesXmlFunc PartiesXml;
};

// Creates the slots on first use, so they do not depend on the order in which static objects of
// other modules are built. The second static runs its lambda once, at that first call, so the
// clean-up is registered a single time however often the slots are read.
TCfSlots& CfSlots()
{
    static TCfSlots instance;
    static const bool registered = [] {
        // The slots hold objects of other modules: they go while the application still runs.
        qAddPostRoutine(ClearContractorSlots);
        return true;
    }();
    (void)registered;
    return instance;
}

// This text doubles as a marker: CfSelectCountry finds the row by comparing with it, so the row
// put into the list and the string compared must come from this one constant.
const QString KCfNotGiven = QStringLiteral("(nie podano)");
const QString KCfNoParent = QStringLiteral("(brak)");
const QString KCfNoPriceList = QStringLiteral("(bez cennika - ceny z kartoteki)");

// Column numbers of the accounts grid, in the order of the AddGridColumn calls in BuildOtherTabs.
// FillAccountsGrid writes cells by these numbers, so a new column needs the same place in both;
// accDate is 7 and belongs to the eighth column added.
enum { accDefault, accNumber, accCurrency, accSwift, accBank, accDescription, accWhiteList, accDate };
// The same pairing for the links grid, from lnkContractor at 0 to lnkShare at 3.
enum { lnkContractor, lnkRole, lnkDescription, lnkShare };

// Asks the session for the edit right to contractors; ShowHistory hands the answer to the history
// window.
bool CfUserMayEditContractors()
{
    return SessionHasRight(QStringLiteral("CONTRACTORS"), upEdit);
}

// Picks the explanation under the relation. A parent without a relation leaves the switch and gets
// the text for an independent contractor, as does a contractor with neither; a relation without a
// parent gets the request to choose one. FitRelationLabels calls it with both values of AHasParent
// to measure the texts.
QString CfRelationNote(TContractorRelation ARelation, bool AHasParent)
{
    if (AHasParent) {
        switch (ARelation) {
        case TContractorRelation::crJstUnit:
            return QStringLiteral("Faktura dla jednostki gminy: nabywcą jest gmina (JST=1), a jednostka jest odbiorcą w Podmiot3 z rolą 8.");
        case TContractorRelation::crVatGroupMember:
            return QStringLiteral("Faktura dla członka grupy VAT: nabywcą jest grupa VAT (GV=1), a członek grupy trafia do Podmiot3 z rolą 10.");
        case TContractorRelation::crRecipient:
            return QStringLiteral("Oddział lub odbiorca: nabywcą jest kontrahent nadrzędny, a ten kontrahent trafia do Podmiot3 jako odbiorca.");
        case TContractorRelation::crNone: break;
        }
    } else if (ARelation != TContractorRelation::crNone) {
        return QStringLiteral("Wybierz kontrahenta nadrzędnego - bez niego relacja nie trafi na fakturę.");
    }
    return QStringLiteral("Kontrahent samodzielny trafia na fakturę jako nabywca. Pola JST i GV są obowiązkowe w FA(3), "
                          "więc program wpisuje 2 (nie).");
}

// The position in this array is the row in cbRelation. LoadControls selects the row by casting the
// enum to int, while CaptureControls reads the row back through the array, so the order has to
// match the enum values: row 2 must mean crJstUnit in both directions.
constexpr TContractorRelation KCfRelations[] = {TContractorRelation::crNone, TContractorRelation::crRecipient,
                                                TContractorRelation::crJstUnit, TContractorRelation::crVatGroupMember};

// Ranks the status kinds from harmless to serious without relying on the enum's own values, so
// that FetchAllRegistries can keep the worse of two results.
int CfSeverity(TStatusKind AKind)
{
    switch (AKind) {
    case TStatusKind::skSuccess: return 0;
    case TStatusKind::skInfo: return 1;
    case TStatusKind::skWarning: return 2;
    case TStatusKind::skError: return 3;
    }
    return 0;
}

// Selects a row by country code, trimmed and in capitals, so " de" is looked up as DE. An empty
// code selects the "not given" row, or no row at all when the list has none.
void CfSelectCountry(QComboBox* ACombo, const QString& ACode)
{
    const QString code = ACode.trimmed().toUpper();
    for (int i = 0; i < ACombo->count(); ++i) {
        const QString text = ACombo->itemText(i);
        // The rows hold display text, so the code is taken out of the text before comparing. The
        // "not given" row is passed over while a code is sought, since it stands for no country.
        if (code.isEmpty() ? text == KCfNotGiven : (text != KCfNotGiven && CountryCodeFromDisplay(text) == code)) {
            ACombo->setCurrentIndex(i);
            return;
        }
    }
    if (code.isEmpty()) {
        ACombo->setCurrentIndex(-1);
        return;
    }
    // A code that the list lacks gets a row of its own at the end. Otherwise the combo would keep
    // showing another country or none, and the next CaptureControls would write that into the
    // record.
    ACombo->addItem(CountryDisplayText(code));
    ACombo->setCurrentIndex(ACombo->count() - 1);
}

// No selected row gives an empty code. This is the way back from CfSelectCountry, which selects no
// row for an empty code when the list has no "not given" row.
QString CfComboCountry(const QComboBox* ACombo)
{
    return ACombo->currentIndex() < 0 ? QString() : CountryCodeFromDisplay(ACombo->currentText());
}

// Sets the window's updating flag for a scope and puts back what it was, also after an exception.
class TCfUpdating {
public:
    // FWas is read in the initializer list, before the body sets the flag, and that makes nesting
    // work. FillParentCombo has its own guard inside the one of LoadControls; when the inner one
    // ends, the flag goes back to true and the rest of the load stays guarded.
    explicit TCfUpdating(bool& AFlag) : FFlag(AFlag), FWas(AFlag) { AFlag = true; }
    ~TCfUpdating() { FFlag = FWas; }
    // A copy would put the flag back a second time, at a moment when another scope may have set
    // it.
    TCfUpdating(const TCfUpdating&) = delete;
    TCfUpdating& operator=(const TCfUpdating&) = delete;

private:
    bool& FFlag;
    bool FWas;
};

// Takes the free height of a column, so that its groups keep their own height.
void CfAddFiller(TAppCodeForm* AForm, TLayoutGroup* AGroup)
{
    // The form is the parent and so owns the widget. The expanding policy and the stretch factor 1
    // below work together to give it the spare height.
    auto* filler = new QWidget(AForm);
    filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    AForm->AddItem(AGroup, filler, QString());
    AGroup->SetItemStretch(filler, 1);
}

// The read-only list of a tab, taking the tab's free height.
TGridTableView* CfAddListGrid(TAppCodeForm* AForm, TLayoutGroup* ATab, const QString& AHint, const QString& AEmptyText)
{
    TGridTableView* view = AForm->AddGrid(ATab, 260);
    ATab->SetItemStretch(view, 1);
    SetupReadOnlyGrid(view);
    SetupFittedGrid(view);
    view->setToolTip(AHint);
    view->SetEmptyText(AEmptyText);
    return view;
}

// Up to six decimals without trailing zeros: 50 stays 50, and twelve and a half keeps its one
// decimal.
QString CfShareText(double AShare)
{
    return FormatFloat(QStringLiteral("0.######"), AShare);
}

} // namespace

// The four accessors return references, so other modules both read and set the slots through them.
std::shared_ptr<IContractorEInvoiceSettings>& ContractorEInvoiceProvider() { return CfSlots().EInvoice; }
TContractorCreator& ContractorCreator() { return CfSlots().Creator; }
TContractorPreviewOpener& ContractorPreviewOpener() { return CfSlots().Opener; }
TContractorPartiesXmlFunc& ContractorInvoicePartiesXml() { return CfSlots().PartiesXml; }

// Drops the two shortcut functions and leaves the e-invoice provider and the XML function in
// place, unlike ClearContractorSlots.
void ClearContractorShortcuts()
{
    CfSlots().Creator = nullptr;
    CfSlots().Opener = nullptr;
}

// Registered by CfSlots to run while the application object is being destroyed. It also empties
// the price list provider, which is kept outside TCfSlots. Assigning nullptr frees whatever the
// stored functions had captured.
void ClearContractorSlots()
{
    TCfSlots& s = CfSlots();
    ContractorPriceListProvider().reset();
    s.EInvoice.reset();
    s.Creator = nullptr;
    s.Opener = nullptr;
    s.PartiesXml = nullptr;
}

// Returns false when there is nothing to open, that is for an Id of 0 or below or with no opener
// set; otherwise the opener's own answer is passed on.
bool OpenContractorPreview(int AContractorId)
{
    // A copy is called, so the function stays alive for the whole call even if the slot is cleared
    // or replaced meanwhile.
    const TContractorPreviewOpener opener = ContractorPreviewOpener();
    if (AContractorId <= 0 || !opener)
        return false;
    return opener(AContractorId);
}

// The enabled state is taken from the opener slot at the time of this call. An opener set or
// cleared later does not reach columns marked earlier, so the hints then have to be set again.
void SetContractorColumnHints(TGridTableView* AView, const QList<int>& AColumns)
{
    const bool enabled = static_cast<bool>(ContractorPreviewOpener());
    for (int column : AColumns)
        SetColumnHeaderHint(AView, column, TAppIcon::aiSearch,
                            QStringLiteral("Dwuklik - dane kontrahenta z kartoteki (bez prawa zmian - podgląd)"), enabled);
}

// --- The window ----------------------------------------------------------------------------------------

TfrmContractor::TfrmContractor(QWidget* AOwner) : TContractorCodeForm(AOwner, QStringLiteral("(nowy kontrahent)"))
{
    // The record needs its starting values first, because RefreshEInvoiceHint and LoadControls
    // below read it.
    InitContractor(FContractor);
    FLastValidation.Clear();
    setWindowTitle(QStringLiteral("Edycja kontrahenta"));
    // The height of its content: the fitting grows it to what the tabs need.
    resize(1000, 520);
    setMinimumSize(900, 480);

    lblHeaderSource = new QLabel(this);
    lblHeaderVat = new QLabel(this);
    TLayoutGroup* badges = AddPanel(Header(), TLayoutDirection::Vertical);
    AddItem(badges, lblHeaderSource, QString(), TLayoutAlign::Right);
    AddItem(badges, lblHeaderVat, QString(), TLayoutAlign::Right);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(tabs, 1);
    // Content gives the general widget of the group; the cast finds the tab control, which
    // LoadContractor and FocusValidationField need to switch pages.
    FTabs = qobject_cast<QTabWidget*>(tabs->Content());
    TLayoutGroup* basic = AddGroup(tabs, QStringLiteral("Dane podstawowe"), TLayoutDirection::Horizontal);
    tabBasic = basic;
    BuildIdentification(basic);
    BuildContact(basic);
    BuildOtherTabs(tabs);

    // This button must exist before LoadControls runs: filling the grids ends in
    // UpdateCommandState, which enables or disables it together with the account and link buttons.
    FHistoryButton = AddFooterButton(QStringLiteral("Historia"), TAppIcon::aiInfo, [this] { ShowHistory(); });
    FHistoryButton->setToolTip(QStringLiteral("Zmiany danych kontrahenta (kto, kiedy, co) i sprawdzenia statusu VAT i rachunków"));
    FSaveButton = AddEntryFooter(true, [this] { return Save(); });

    // The signals may be connected before the first load, because LoadControls fills the editors
    // under FUpdating and both handlers return at once while the flag is set.
    ConnectEditors();
    RefreshEInvoiceHint();
    LoadControls();
    FitRelationLabels();
    // The fixed heights of the relation texts are measured at the scale in use.
    AddScaleListener(this, [this] { FitRelationLabels(); });
}

// The listener captures this, so it is removed before the window goes. A later change of scale
// would otherwise call into a destroyed object.
TfrmContractor::~TfrmContractor() { RemoveScaleListener(this); }

void TfrmContractor::BuildIdentification(TLayoutGroup* ATab)
{
    TLayoutGroup* left = AddPanel(ATab);
    TLayoutGroup* id = AddGroup(left, QStringLiteral("Identyfikacja"));
    edShortName = AddText(id, QStringLiteral("Skrót:"), 100);
    edShortName->setToolTip(QStringLiteral("Skrót - tylko w programie (wyszukiwanie, lista kontrahentów)."));
    edName = AddText(id, QStringLiteral("Nazwa:"), 512);
    edName->setToolTip(QStringLiteral("FA(3): DaneIdentyfikacyjne/Nazwa, najwyżej 512 znaków."));

    TLayoutGroup* kindRow = AddPanel(id, TLayoutDirection::Horizontal);
    QStringList kinds;
    // The row number is cast to TTaxIdType and back in several methods, so this list must follow
    // the numeric order of the enum from 0. A kind added in the middle of one and not of the other
    // would silently change the meaning of the rows.
    for (TTaxIdType t : {TTaxIdType::tiNip, TTaxIdType::tiEuVat, TTaxIdType::tiOther, TTaxIdType::tiNone, TTaxIdType::tiInternal})
        kinds << TaxIdTypeName(t);
    cbTaxIdType = AddCombo(kindRow, QStringLiteral("Identyfikator:"), kinds);
    cbTaxIdType->setToolTip(QStringLiteral("FA(3): wybór w DaneIdentyfikacyjne - NIP, KodUE + NrVatUE, KodKraju + NrID, BrakID lub IDWew."));
    // The list starts empty because its rows depend on the kind of identifier; FillTaxIdCountries
    // supplies them on loading and on a change of kind.
    cbTaxIdCountry = AddCombo(kindRow, QStringLiteral("Kraj UE:"), {});
    cbTaxIdCountry->setToolTip(QStringLiteral("FA(3): KodUE (numer VAT UE, Grecja = EL) lub KodKraju (inny identyfikator)."));

    TLayoutGroup* numberRow = AddPanel(id, TLayoutDirection::Horizontal);
    edTaxId = AddText(numberRow, QStringLiteral("Numer:"), 50);
    btnRegistry = new QToolButton(this);
    btnRegistry->setText(QStringLiteral("REGON/Wykaz VAT"));
    btnRegistry->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button is split: its body emits clicked and runs both look-ups, while the arrow opens
    // the menu to choose one register.
    btnRegistry->setPopupMode(QToolButton::MenuButtonPopup);
    btnRegistry->setFocusPolicy(Qt::StrongFocus);
    btnRegistry->setIcon(AppIcon(TAppIcon::aiDownload));
    btnRegistry->setIconSize(QSize(16, 16));
    btnRegistry->setToolTip(QStringLiteral("Pobierz dane z rejestru REGON (GUS) i sprawdź status w Wykazie podatników VAT (MF); strzałka - wybór rejestru."));
    // QToolButton::setMenu does not take ownership, so it is the button as parent that deletes the
    // menu.
    auto* menu = new QMenu(btnRegistry);
    QAction* both = menu->addAction(QStringLiteral("Sprawdź oba rejestry"), this, [this] { FetchAllRegistries(); });
    // Marks the entry that does the same as a click on the button's body. The mark does not run
    // anything by itself, so clicked is connected separately below.
    menu->setDefaultAction(both);
    menu->addAction(QStringLiteral("REGON"), this, [this] { FetchRegistry(); });
    menu->addAction(QStringLiteral("VAT"), this, [this] { CheckVat(); });
    btnRegistry->setMenu(menu);
    connect(btnRegistry, &QToolButton::clicked, this, [this] { FetchAllRegistries(); });
    AddItem(numberRow, btnRegistry, QString(), TLayoutAlign::Left);
    btnVies = AddButton(numberRow, QStringLiteral("Baza VIES"), TAppIcon::aiVerify, [this] { CheckVies(); });
    btnVies->setToolTip(QStringLiteral("Sprawdź numer w VIES - czy kontrahent jest zarejestrowany jako podatnik VAT UE."));

    TLayoutGroup* regonRow = AddPanel(id, TLayoutDirection::Horizontal);
    edRegon = AddText(regonRow, QStringLiteral("REGON:"), 17);
    edRegon->setToolTip(QStringLiteral("REGON (GUS) - 9 lub 14 cyfr, opcjonalny; uzupełniany przy pobraniu danych z rejestru REGON."));
    edEori = AddText(regonRow, QStringLiteral("Numer EORI:"), 17);
    edEori->setToolTip(QStringLiteral("FA(3): NrEORI - numer w systemie celnym UE, opcjonalny."));

    TLayoutGroup* address = AddGroup(left, QStringLiteral("Adres"));
    TLayoutGroup* countryRow = AddPanel(address, TLayoutDirection::Horizontal);
    QStringList countries;
    FillCountryList(countries, false);
    cbCountry = AddCombo(countryRow, QStringLiteral("Kraj:"), countries);
    cbCountry->setToolTip(QStringLiteral("FA(3): Adres/KodKraju."));
    edGln = AddText(countryRow, QStringLiteral("GLN:"), 13, 130);
    edGln->setToolTip(QStringLiteral("FA(3): Adres/GLN - 13-cyfrowy numer lokalizacji GS1 (magazyn, sklep), używany w EDI; zwykle pusty."));
    edAddressLine1 = AddText(address, QStringLiteral("Linia 1:"), 512);
    edAddressLine1->setToolTip(QStringLiteral("FA(3): Adres/AdresL1 - zwykle ulica i numer."));
    edAddressLine2 = AddText(address, QStringLiteral("Linia 2:"), 512);
    edAddressLine2->setToolTip(QStringLiteral("FA(3): Adres/AdresL2 - zwykle kod pocztowy i miejscowość."));
    CfAddFiller(this, left);
}

void TfrmContractor::BuildContact(TLayoutGroup* ATab)
{
    TLayoutGroup* right = AddPanel(ATab);
    TLayoutGroup* contact = AddGroup(right, QStringLiteral("Kontakt"));
    edEmail = AddText(contact, QStringLiteral("E-mail:"), 255);
    edEmail->setToolTip(QStringLiteral("FA(3): DaneKontaktowe/Email."));
    FDocumentEmail = AddText(contact, QStringLiteral("E-mail do dokumentów:"), 1000);
    FDocumentEmail->setToolTip(QStringLiteral(
        "Adres, na który program wysyła dokumenty: faktury, pro formy, faktury cykliczne i przypomnienia o płatnościach. "
        "Kilka adresów oddziel średnikiem. Puste - wysyłka na „E-mail”. Nie trafia na fakturę w KSeF (tam jest „E-mail”)."));
    TLayoutGroup* phoneRow = AddPanel(contact, TLayoutDirection::Horizontal);
    edPhone = AddText(phoneRow, QStringLiteral("Telefon:"), 20);
    edPhone->setToolTip(QStringLiteral("FA(3): DaneKontaktowe/Telefon - najwyżej 16 znaków bez spacji."));
    edCustomerNo = AddText(phoneRow, QStringLiteral("Numer klienta:"), 256);
    edCustomerNo->setToolTip(QStringLiteral("FA(3): NrKlienta - numer nadany kontrahentowi w Twojej firmie."));

    // Kept in a field because UpdateIdentificationLayout changes the title of this group between
    // the white list and VIES.
    grpVat = AddGroup(right, QStringLiteral("Status VAT (biała lista)"));
    TLayoutGroup* statusRow = AddPanel(grpVat, TLayoutDirection::Horizontal);
    lblVatStatus = new QLabel(this);
    AddItem(statusRow, lblVatStatus, QStringLiteral("Status:"));
    // One button serves both kinds of number: CheckVat accepts a NIP and an EU VAT number, and
    // UpdateIdentificationLayout changes the caption to match.
    btnCheckVat = AddButton(statusRow, QStringLiteral("Sprawdź na białej liście"), TAppIcon::aiVerify, [this] { CheckVat(); });
    TLayoutGroup* dateRow = AddPanel(grpVat, TLayoutDirection::Horizontal);
    lblVatDate = new QLabel(this);
    AddItem(dateRow, lblVatDate, QStringLiteral("Sprawdzono:"));
    lblVatRequest = new QLabel(this);
    // Lets the user select the request id with the mouse and copy it, which a plain label does not
    // allow.
    lblVatRequest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    AddItem(dateRow, lblVatRequest, QStringLiteral("Id zapytania:"));

    TLayoutGroup* info = AddGroup(right, QStringLiteral("Informacje"), TLayoutDirection::Horizontal);
    TLayoutGroup* infoLabels = AddPanel(info);
    lblSource = new QLabel(this);
    AddItem(infoLabels, lblSource, QStringLiteral("Źródło danych:"));
    lblCreated = new QLabel(this);
    AddItem(infoLabels, lblCreated, QStringLiteral("Utworzono:"));
    lblModified = new QLabel(this);
    AddItem(infoLabels, lblModified, QStringLiteral("Zmieniono:"));
    TLayoutGroup* infoChecks = AddPanel(info);
    chkActive = AddCheck(infoChecks, QStringLiteral("Kontrahent aktywny"));
    FRelatedParty = AddCheck(infoChecks, QStringLiteral("Podmiot powiązany (art. 23m ustawy o PIT)"));
    FRelatedParty->setToolTip(QStringLiteral(
        "Zaznacz, gdy kontrahent jest podmiotem powiązanym (udział co najmniej 5%) albo ma siedzibę w kraju stosującym "
        "szkodliwą konkurencję podatkową - przychody z jego faktur nie są rozliczane metodą kasową PIT."));
    CfAddFiller(this, right);
}

void TfrmContractor::BuildOtherTabs(TLayoutGroup* ATabs)
{
    // Correspondence address.
    TLayoutGroup* corrTab = AddGroup(ATabs, QStringLiteral("Adres korespondencyjny"));
    // The page pointers are kept so that FocusValidationField can bring the page with the faulty
    // field to the front.
    tabCorrespondence = corrTab;
    TLayoutGroup* corr = AddGroup(corrTab, QStringLiteral("Adres do korespondencji"));
    corr->setMaximumWidth(560);
    chkCorrespondence = AddCheck(corr, QStringLiteral("Inny niż adres główny"));
    chkCorrespondence->setToolTip(QStringLiteral("FA(3): AdresKoresp - opcjonalny."));
    QStringList countries;
    FillCountryList(countries, false);
    cbCorrCountry = AddCombo(corr, QStringLiteral("Kraj:"), countries);
    cbCorrCountry->setToolTip(QStringLiteral("FA(3): AdresKoresp/KodKraju."));
    edCorrLine1 = AddText(corr, QStringLiteral("Linia 1:"), 512);
    edCorrLine1->setToolTip(QStringLiteral("FA(3): AdresKoresp/AdresL1."));
    edCorrLine2 = AddText(corr, QStringLiteral("Linia 2:"), 512);
    edCorrLine2->setToolTip(QStringLiteral("FA(3): AdresKoresp/AdresL2."));
    edCorrGln = AddText(corr, QStringLiteral("GLN:"), 13, 130);
    edCorrGln->setToolTip(QStringLiteral("FA(3): AdresKoresp/GLN."));
    CfAddFiller(this, corrTab);

    // Bank accounts.
    TLayoutGroup* accTab = AddGroup(ATabs, QStringLiteral("Rachunki bankowe"));
    tabAccounts = accTab;
    TLayoutGroup* accButtons = AddPanel(accTab, TLayoutDirection::Horizontal);
    // The buttons, the grid keys and a double click end in the same methods, so the checks for a
    // focused row and for a repository sit in those methods and not here.
    btnAccountAdd = AddButton(accButtons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddBankAccount(); }, 120);
    btnAccountEdit = AddButton(accButtons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditBankAccount(); }, 120);
    btnAccountDelete = AddButton(accButtons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteBankAccount(); }, 120);
    btnAccountDefault = AddButton(accButtons, QStringLiteral("Domyślny w walucie"), TAppIcon::aiDefault, [this] { SetDefaultBankAccount(); }, 190);
    FAccountsView = CfAddListGrid(this, accTab,
                                  QStringLiteral("FA(3): Platnosc/RachunekBankowy - NrRB, SWIFT, NazwaBanku, OpisRachunku. Waluta wybiera rachunek do faktury."),
                                  QStringLiteral("Brak rachunków - dodaj rachunek przyciskiem Dodaj."));
    AddGridColumn(FAccountsView, QStringLiteral("Domyślny"), TGridValueType::Boolean, 70);
    AddGridColumn(FAccountsView, QStringLiteral("Numer rachunku"), TGridValueType::String, 260);
    AddGridColumn(FAccountsView, QStringLiteral("Waluta"), TGridValueType::String, 60);
    AddGridColumn(FAccountsView, QStringLiteral("SWIFT"), TGridValueType::String, 90);
    AddGridColumn(FAccountsView, QStringLiteral("Bank"), TGridValueType::String, 150);
    AddGridColumn(FAccountsView, QStringLiteral("Opis"), TGridValueType::String, 150);
    AddGridColumn(FAccountsView, QStringLiteral("Biała lista"), TGridValueType::String, 110);
    AddGridDateColumn(FAccountsView, QStringLiteral("Sprawdzono"), 90);
    lblAccountsInfo = AddLabel(accTab, QString(), true);
    lblAccountsInfo->setWordWrap(true);

    // Relation to a parent contractor.
    TLayoutGroup* relTab = AddGroup(ATabs, QStringLiteral("Powiązania"), TLayoutDirection::Horizontal);
    tabRelations = relTab;
    TLayoutGroup* relLeft = AddPanel(relTab);
    relLeft->setMaximumWidth(640);
    TLayoutGroup* parent = AddGroup(relLeft, QStringLiteral("Kontrahent nadrzędny"));
    QStringList relations;
    // The rows come from KCfRelations in its own order, since CaptureControls turns the row number
    // back into a relation through the same array.
    for (TContractorRelation r : KCfRelations)
        relations << RelationName(r);
    cbRelation = AddCombo(parent, QStringLiteral("Relacja:"), relations);
    cbRelation->setToolTip(QStringLiteral("FA(3): Podmiot3/Rola - wyznacza flagi JST i GV w Podmiot2."));
    // Row 0 stands for no parent; FillParentCombo puts the candidates after it.
    cbParent = AddCombo(parent, QStringLiteral("Nadrzędny:"), {KCfNoParent});
    cbParent->setToolTip(QStringLiteral("Na fakturze kontrahent nadrzędny trafia do Podmiot2 (nabywca)."));
    TLayoutGroup* invoice = AddGroup(relLeft, QStringLiteral("Jak kontrahent trafi na fakturę"));
    lblBuyer = AddLabel(invoice, QString());
    lblRecipient = AddLabel(invoice, QString());
    for (QLabel* l : {lblBuyer, lblRecipient}) {
        l->setWordWrap(false);
        l->setMinimumWidth(100);
        // The Ignored policy keeps a long buyer or recipient line from widening the window.
        // RefreshRelationTexts then shortens the text to the width that the label was given.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    lblRelationNote = AddLabel(invoice, QString(), true);
    lblRelationNote->setWordWrap(true);
    TLayoutGroup* when = AddGroup(relTab, QStringLiteral("Kiedy wybrać tę relację"));
    lblWhen = AddLabel(when, QString(), true);
    lblWhen->setWordWrap(true);
    CfAddFiller(this, relLeft);

    // Third parties.
    TLayoutGroup* linkTab = AddGroup(ATabs, QStringLiteral("Podmioty trzecie (Podmiot3)"));
    tabLinks = linkTab;
    TLayoutGroup* linkButtons = AddPanel(linkTab, TLayoutDirection::Horizontal);
    btnLinkAdd = AddButton(linkButtons, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddLink(); }, 120);
    btnLinkEdit = AddButton(linkButtons, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditLink(); }, 120);
    btnLinkDelete = AddButton(linkButtons, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteLink(); }, 120);
    FLinksView = CfAddListGrid(this, linkTab,
                               QStringLiteral("FA(3): Podmiot3 - Rola, RolaInna + OpisRoli, Udzial (tylko dodatkowy nabywca). Podmioty "
                                              "dodawane do każdej nowej faktury kontrahenta; na fakturze można je zmienić."),
                               QStringLiteral("Brak powiązań - faktury tego kontrahenta nie dostaną dodatkowych podmiotów (Podmiot3)."));
    AddGridColumn(FLinksView, QStringLiteral("Kontrahent"), TGridValueType::String, 300);
    AddGridColumn(FLinksView, QStringLiteral("Rola (Podmiot3)"), TGridValueType::String, 200);
    AddGridColumn(FLinksView, QStringLiteral("Opis roli (rola inna)"), TGridValueType::String, 200);
    AddGridColumn(FLinksView, QStringLiteral("Udział %"), TGridValueType::String, 80);
    lblLinksInfo = AddLabel(linkTab, QString(), true);
    lblLinksInfo->setWordWrap(true);

    // Payments and other.
    TLayoutGroup* payTab = AddGroup(ATabs, QStringLiteral("Płatności i inne"));
    tabPayments = payTab;
    TLayoutGroup* terms = AddGroup(payTab, QStringLiteral("Domyślne warunki płatności"));
    QStringList methods;
    // The rows run from 0 to pmMobile, so the row number equals the enum value, and both
    // LoadControls and CaptureControls rely on that. A method declared after pmMobile would not be
    // offered until this bound is moved.
    for (int i = 0; i <= static_cast<int>(TPaymentMethod::pmMobile); ++i)
        methods << PaymentMethodName(static_cast<TPaymentMethod>(i));
    cbPaymentMethod = AddCombo(terms, QStringLiteral("Forma płatności:"), methods, 260);
    cbPaymentMethod->setToolTip(QStringLiteral("FA(3): Platnosc/FormaPlatnosci - wartość domyślna dla nowych faktur."));
    sePaymentDays = new QSpinBox(this);
    // Qt clamps a value outside the range, so a record with 400 days would be shown, and captured,
    // as 365.
    sePaymentDays->setRange(0, 365);
    sePaymentDays->setFixedWidth(90);
    sePaymentDays->setToolTip(QStringLiteral("Domyślny termin płatności w dniach - na fakturze Platnosc/TerminPlatnosci."));
    AddItem(terms, sePaymentDays, QStringLiteral("Termin (dni):"), TLayoutAlign::Left);
    // Without a provider the row is left out. LoadPriceLists and SavePriceList test both the combo
    // and the provider, as the slot can be emptied while the window is open.
    if (ContractorPriceListProvider()) {
        FPriceList = AddCombo(terms, QStringLiteral("Cennik sprzedaży:"), {}, 260);
        FPriceList->setToolTip(QStringLiteral("Cennik sprzedaży kontrahenta - ceny na fakturach i w zamówieniach od klienta (bez cennika - ceny z kartoteki towarów)"));
    }
    if (ContractorEInvoiceProvider()) {
        TLayoutGroup* row = AddPanel(terms, TLayoutDirection::Horizontal);
        FEInvoiceButton = AddButton(row, QStringLiteral("E-faktura UE..."), TAppIcon::aiSettings, [this] { EditEInvoice(); }, 140);
        // The button sits in a row panel, so the caption is written on the layout item of that
        // row. Both the item and its caption label can be absent, hence the two tests.
        if (TLayoutItem* item = TLayoutItem::Of(row))
            if (item->CaptionLabel())
                item->CaptionLabel()->setText(QStringLiteral("E-faktura:"));
    }
    TLayoutGroup* notes = AddGroup(payTab, QStringLiteral("Uwagi"));
    mmNotes = AddMemo(notes, QString(), 120);
    mmNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // FA(3) preview.
    TLayoutGroup* previewTab = AddGroup(ATabs, QStringLiteral("Podgląd KSeF"));
    QLabel* about = AddLabel(previewTab, QStringLiteral(
        "Fragment faktury FA(3) wygenerowany z bieżących danych okna. JST i GV program wylicza z relacji na zakładce "
        "Powiązania, a teksty skraca do pojedynczych spacji jak w KSeF."), true);
    about->setWordWrap(true);
    mmPreview = AddMemo(previewTab, QString(), 300);
    previewTab->SetItemStretch(mmPreview, 1);
    mmPreview->setReadOnly(true);
    mmPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(ContractorPreviewFont());
    // The style hint makes Qt choose another fixed-width font when the named one is not installed,
    // so the indentation of the XML stays aligned.
    mono.setStyleHint(QFont::Monospace);
    mmPreview->setFont(mono);
}

// Wires the editors to two shared handlers: EditorChange for a change of content and EditorExit
// when editing of a text field ends. The price list combo is not connected, because its choice is
// not a field of TContractor; SavePriceList reads it at save time.
void TfrmContractor::ConnectEditors()
{
    for (QLineEdit* e : {edShortName, edName, edTaxId, edRegon, edEori, edGln, edAddressLine1, edAddressLine2, edEmail,
                         FDocumentEmail, edPhone, edCustomerNo, edCorrLine1, edCorrLine2, edCorrGln}) {
        // The lambda holds the editor pointer by value. A reference to the loop variable would be
        // dead by the time the signal arrives.
        connect(e, &QLineEdit::textChanged, this, [this, e] { EditorChange(e); });
        connect(e, &QLineEdit::editingFinished, this, [this, e] { EditorExit(e); });
    }
    for (QComboBox* c : {cbTaxIdType, cbTaxIdCountry, cbCountry, cbCorrCountry, cbRelation, cbParent, cbPaymentMethod})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { EditorChange(c); });
    for (QCheckBox* b : {chkCorrespondence, chkActive, FRelatedParty})
        connect(b, &QCheckBox::toggled, this, [this, b] { EditorChange(b); });
    connect(sePaymentDays, &QSpinBox::valueChanged, this, [this] { EditorChange(sePaymentDays); });
    connect(mmNotes, &QPlainTextEdit::textChanged, this, [this] { EditorChange(mmNotes); });

    // Enter and a double click edit the row; Delete and Insert delete and add; Enter never saves the card.
    BindGridActions(FAccountsView, {[this] { OpenGridRow(FAccountsView); }, [this] { DeleteBankAccount(); }, [this] { AddBankAccount(); }});
    // The braces hold open, delete and add in this order; with the last two exchanged, Insert
    // would delete a link.
    BindGridActions(FLinksView, {[this] { OpenGridRow(FLinksView); }, [this] { DeleteLink(); }, [this] { AddLink(); }});
    // During a refill the focus can move while rows are incomplete, so the handler stays out. The
    // fill methods call UpdateCommandState themselves once the rows are in place.
    FAccountsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (!FUpdating)
            UpdateCommandState();
    };
    // One handler fits both grids, because UpdateCommandState looks at the selection of both and
    // does not use the arguments.
    FLinksView->OnFocusedRecordChanged = FAccountsView->OnFocusedRecordChanged;
}

// Opens the card modally. True means that the window was accepted or that the record was stored at
// least once while it was open; with false the caller's AContractor is left untouched.
bool TfrmContractor::Execute(TContractor& AContractor, const TContractorFormConfigure& AConfigure)
{
    EnsureAppTheme();
    TfrmContractor form(QApplication::activeWindow());
    // The configuration comes before the load, because LoadContractor reads accounts and links
    // from the repository, which has to be set by then.
    if (AConfigure)
        AConfigure(&form);
    form.LoadContractor(AContractor);
    if (form.exec() == QDialog::Accepted) {
        AContractor = form.Contractor();
        return true;
    }
    // A save made while the card was open (e.g. before adding an account) is not undone by "Anuluj".
    if (form.WasSaved())
        AContractor = form.SavedContractor();
    return form.WasSaved();
}

// Can be called on a card that is already being edited, so the controls are captured first.
// FillParentCombo selects the row from FContractor.Parent, and a choice not yet captured would
// jump back to the older one.
void TfrmContractor::SetParentCandidates(const TContractorParents& AParents)
{
    CaptureControls();
    FParents = AParents;
    {
        // The guard ends with this block, before RefreshSummary. CaptureControls does nothing
        // while the flag is set, so a summary made inside the block would show the record as it
        // was last captured.
        const TCfUpdating updating(FUpdating);
        FillParentCombo();
        FillLinksGrid();
    }
    RefreshSummary();
}

void TfrmContractor::SetLinkCandidates(const TContractorParents& ACandidates)
{
    CaptureControls();
    FLinkCandidates = ACandidates;
    // Tells a list that was given empty from one that was not given: an empty list then offers no
    // candidates, where LinkCandidateList would otherwise fall back to the parents.
    FLinkCandidatesSet = true;
    {
        const TCfUpdating updating(FUpdating);
        FillLinksGrid();
    }
    RefreshSummary();
}

// Takes over a record and shows it from the first page. For a stored contractor the accounts and
// links are read anew and replace those passed in; without a repository or an Id the caller's
// lists stay.
void TfrmContractor::LoadContractor(const TContractor& AContractor)
{
    FContractor = AContractor;
    if (FRepository && FContractor.Id > 0) {
        FContractor.BankAccounts = FRepository->GetBankAccounts(FContractor.Id);
        FContractor.Links = FRepository->GetLinks(FContractor.Id);
    }
    // A new card without a short name starts with a neutral prompt, not with an error about fields
    // the user has yet to reach. A stored or pre-filled record shows its validation at once.
    FShowValidation = FContractor.Id > 0 || !FContractor.ShortName.trimmed().isEmpty();
    LoadControls();
    LoadPriceLists();
    RefreshEInvoiceHint();
    FTabs->setCurrentIndex(0);
}

// --- Editors -------------------------------------------------------------------------------------------

void TfrmContractor::LoadControls()
{
    {
        // These assignments raise change signals. Without the flag the first of them would make
        // EditorChange capture controls that still hold the former record, and the rest of the new
        // one would be overwritten before it was shown.
        const TCfUpdating updating(FUpdating);
        const TContractor& c = FContractor;
        edShortName->setText(c.ShortName);
        edName->setText(c.Name);
        cbTaxIdType->setCurrentIndex(static_cast<int>(c.TaxIdType));
        // The rows of the country list depend on the kind, so the list is rebuilt for the loaded
        // kind and the country is selected in the same call.
        FillTaxIdCountries(c.TaxIdType, c.TaxIdCountry);
        edTaxId->setText(c.TaxId);
        edEori->setText(c.Eori);
        edRegon->setText(c.Regon);
        CfSelectCountry(cbCountry, c.Address.CountryCode);
        edAddressLine1->setText(c.Address.Line1);
        edAddressLine2->setText(c.Address.Line2);
        edGln->setText(c.Address.Gln);
        edEmail->setText(c.Email);
        FDocumentEmail->setText(c.DocumentEmail);
        edPhone->setText(c.Phone);
        edCustomerNo->setText(c.CustomerNo);
        chkCorrespondence->setChecked(c.HasCorrespondenceAddress);
        // A correspondence address without a country of its own proposes the country of the main
        // address.
        CfSelectCountry(cbCorrCountry, c.CorrespondenceAddress.CountryCode.isEmpty() ? c.Address.CountryCode
                                                                                    : c.CorrespondenceAddress.CountryCode);
        edCorrLine1->setText(c.CorrespondenceAddress.Line1);
        edCorrLine2->setText(c.CorrespondenceAddress.Line2);
        edCorrGln->setText(c.CorrespondenceAddress.Gln);
        cbRelation->setCurrentIndex(static_cast<int>(c.Relation));
        FillParentCombo();
        cbPaymentMethod->setCurrentIndex(static_cast<int>(c.PaymentMethod));
        sePaymentDays->setValue(c.PaymentDays);
        mmNotes->setPlainText(c.Notes);
        chkActive->setChecked(c.IsActive);
        FRelatedParty->setChecked(c.RelatedParty);
        FillAccountsGrid();
        FillLinksGrid();
    }
    // The flag is off again from here on, so RefreshSummary reads the controls back into
    // FContractor. The VIES state of a NIP survives this round trip, because the number in the
    // field is the one just loaded.
    UpdateIdentificationLayout();
    for (QWidget* w : std::initializer_list<QWidget*>{cbCorrCountry, edCorrLine1, edCorrLine2, edCorrGln})
        SetControlEnabled(w, chkCorrespondence->isChecked());
    RefreshSummary();
    RefreshValidation();
}

// Rebuilds the country list for one kind: Poland alone for a NIP or an internal identifier, the EU
// list for an EU VAT number, the general list headed by "not given" for another identifier, and
// nothing when there is no identifier. Callers hold the updating flag, since clearing and
// refilling the combo raises signals.
void TfrmContractor::FillTaxIdCountries(TTaxIdType AKind, const QString& ACode)
{
    cbTaxIdCountry->clear();
    QStringList rows;
    switch (AKind) {
    case TTaxIdType::tiNip:
    case TTaxIdType::tiInternal: rows << CountryDisplayText(QStringLiteral("PL")); break;
    case TTaxIdType::tiEuVat: FillCountryList(rows, true); break;
    case TTaxIdType::tiOther:
        FillCountryList(rows, false);
        rows.prepend(KCfNotGiven);
        break;
    case TTaxIdType::tiNone: break;
    }
    cbTaxIdCountry->addItems(rows);
    // A NIP and an internal identifier have a single fixed row, so ACode has no effect on them. It
    // counts for the two kinds where the country is a real choice.
    if (AKind == TTaxIdType::tiNip || AKind == TTaxIdType::tiInternal)
        cbTaxIdCountry->setCurrentIndex(0);
    else if (AKind == TTaxIdType::tiEuVat || AKind == TTaxIdType::tiOther)
        CfSelectCountry(cbTaxIdCountry, ACode);
    else
        cbTaxIdCountry->setCurrentIndex(-1);
}

// Rebuilds FParentItems and the combo together, because the row number is translated into a parent
// through that list. The contractor itself is left out, so it cannot become its own parent; a new
// one with Id 0 has nothing to exclude.
void TfrmContractor::FillParentCombo()
{
    FParentItems.clear();
    for (const TContractorParent& p : FParents)
        if (FContractor.Id == 0 || p.Id != FContractor.Id)
            FParentItems.append(p);
    // A parent already stored in the record is added when the candidates lack it. Without this the
    // combo would show "no parent" and the next CaptureControls would clear the relation's parent.
    if (FContractor.Parent.IsSet() && IndexOfParent(FParentItems, FContractor.Parent.Id) < 0)
        FParentItems.append(FContractor.Parent);
    const TCfUpdating updating(FUpdating);
    cbParent->clear();
    cbParent->addItem(KCfNoParent);
    for (const TContractorParent& p : FParentItems)
        cbParent->addItem(p.DisplayName());
    // Row 0 is "no parent", so positions shift by one: a parent at index 2 of FParentItems is
    // selected as row 3.
    cbParent->setCurrentIndex(FContractor.Parent.IsSet() ? IndexOfParent(FParentItems, FContractor.Parent.Id) + 1 : 0);
}

// Copies the controls into FContractor, the way back from LoadControls. It does nothing while the
// flag is set, because the controls may then hold a mixture of two records. What has no editor
// here, such as the Id, the VAT status, the accounts and the links, keeps its value.
void TfrmContractor::CaptureControls()
{
    if (FUpdating)
        return;
    TContractor& c = FContractor;
    c.ShortName = edShortName->text();
    c.Name = edName->text();
    // No selected row is read as a NIP, the same choice that UpdateIdentificationLayout makes.
    c.TaxIdType = cbTaxIdType->currentIndex() < 0 ? TTaxIdType::tiNip : static_cast<TTaxIdType>(cbTaxIdType->currentIndex());
    // The combo shows Poland for a NIP and an internal identifier, but the country is stored just
    // for the two kinds that let the user choose it; for the others it is emptied.
    c.TaxIdCountry = c.TaxIdType == TTaxIdType::tiEuVat || c.TaxIdType == TTaxIdType::tiOther ? CfComboCountry(cbTaxIdCountry) : QString();
    // The VIES state belongs to one Polish NIP alone.
    if (c.TaxIdType != TTaxIdType::tiNip || NormalizeNip(edTaxId->text()) != NormalizeNip(c.TaxId)) {
        c.ViesActive = false;
        c.ViesDate = 0;
    }
    // Must stay after the VIES test, which compares the text in the field with the number captured
    // before. Since normalized numbers are compared there, adding hyphens to the same NIP does not
    // discard the VIES state.
    c.TaxId = edTaxId->text();
    c.Eori = edEori->text();
    c.Regon = edRegon->text();
    c.Address.CountryCode = CfComboCountry(cbCountry);
    c.Address.Line1 = edAddressLine1->text();
    c.Address.Line2 = edAddressLine2->text();
    c.Address.Gln = edGln->text();
    c.Email = edEmail->text();
    c.DocumentEmail = FDocumentEmail->text();
    c.Phone = edPhone->text();
    c.CustomerNo = edCustomerNo->text();
    c.HasCorrespondenceAddress = chkCorrespondence->isChecked();
    c.CorrespondenceAddress.CountryCode = CfComboCountry(cbCorrCountry);
    c.CorrespondenceAddress.Line1 = edCorrLine1->text();
    c.CorrespondenceAddress.Line2 = edCorrLine2->text();
    c.CorrespondenceAddress.Gln = edCorrGln->text();
    c.Relation = cbRelation->currentIndex() >= 1 ? KCfRelations[cbRelation->currentIndex()] : TContractorRelation::crNone;
    // Reverses the shift made in FillParentCombo: row 3 reads FParentItems[2]. Row 0, no row and a
    // row beyond the list clear the parent.
    const int parentRow = cbParent->currentIndex();
    if (parentRow >= 1 && parentRow - 1 < FParentItems.size())
        c.Parent = FParentItems[parentRow - 1];
    else
        c.Parent.Clear();
    c.PaymentMethod = cbPaymentMethod->currentIndex() >= 1 ? static_cast<TPaymentMethod>(cbPaymentMethod->currentIndex()) : TPaymentMethod::pmNone;
    c.PaymentDays = sePaymentDays->value();
    c.Notes = mmNotes->toPlainText().trimmed();
    c.IsActive = chkActive->isChecked();
    c.RelatedParty = FRelatedParty->isChecked();
}

// Not const, because it captures the controls first. The caller gets a normalized copy, while
// FContractor itself keeps the text as typed.
TContractor TfrmContractor::Contractor()
{
    CaptureControls();
    return NormalizeContractor(FContractor);
}

QGroupBox* TfrmContractor::VatGroupBox() const { return qobject_cast<QGroupBox*>(grpVat->Content()); }

// Adapts the card to the kind of identifier. Without an identifier the country, the number and the
// register buttons are hidden; a NIP enables the REGON and VAT button; an EU VAT number or another
// identifier unlocks the country. VIES and the status check are enabled for the same two kinds
// that CheckVies and CheckVat accept.
void TfrmContractor::UpdateIdentificationLayout()
{
    const auto kind = cbTaxIdType->currentIndex() < 0 ? TTaxIdType::tiNip : static_cast<TTaxIdType>(cbTaxIdType->currentIndex());
    const bool shown = kind != TTaxIdType::tiNone;
    for (QWidget* w : std::initializer_list<QWidget*>{cbTaxIdCountry, edTaxId, btnRegistry, btnVies})
        SetControlVisible(w, shown);
    const bool eu = kind == TTaxIdType::tiEuVat;
    if (TLayoutItem* item = TLayoutItem::Of(cbTaxIdCountry); item && item->CaptionLabel())
        item->CaptionLabel()->setText(eu ? QStringLiteral("Kraj UE:") : QStringLiteral("Kraj:"));
    SetControlEnabled(cbTaxIdCountry, eu || kind == TTaxIdType::tiOther);
    SetControlEnabled(btnRegistry, kind == TTaxIdType::tiNip);
    const bool vat = kind == TTaxIdType::tiNip || eu;
    SetControlEnabled(btnVies, vat);
    SetControlEnabled(btnCheckVat, vat);
    switch (kind) {
    case TTaxIdType::tiNip:
        edTaxId->setToolTip(QStringLiteral("NIP - FA(3): DaneIdentyfikacyjne/NIP - 10 cyfr; kreski i prefiks PL są usuwane. Numer z "
                                           "prefiksem innego kraju UE (np. IE...) zmienia rodzaj na numer VAT UE."));
        break;
    case TTaxIdType::tiEuVat:
        edTaxId->setToolTip(QStringLiteral("Numer VAT UE - FA(3): NrVatUE - bez prefiksu kraju, najwyżej 12 znaków (numer wklejony z "
                                           "prefiksem - kraj z prefiksu)."));
        break;
    case TTaxIdType::tiOther: edTaxId->setToolTip(QStringLiteral("Numer identyfikacji podatkowej - FA(3): NrID - najwyżej 50 znaków.")); break;
    case TTaxIdType::tiInternal:
        edTaxId->setToolTip(QStringLiteral("Identyfikator wewnętrzny - FA(3): IDWew - NIP-12345, tylko dla jednostki podrzędnej (Podmiot3)."));
        break;
    case TTaxIdType::tiNone: break;
    }
    btnCheckVat->setText(eu ? QStringLiteral("Sprawdź w VIES") : QStringLiteral("Sprawdź na białej liście"));
    VatGroupBox()->setTitle(eu ? QStringLiteral("Status VAT (VIES)") : QStringLiteral("Status VAT (biała lista)"));
    // Hiding or showing controls changes the size the content needs. A window that is not on
    // screen yet is left alone.
    if (isVisible())
        TAppFormFit::QueueFit(this);
}

// Recognizes a number entered with an EU country prefix, moves the prefix into the country combo
// and switches the kind to EU VAT. True means that layout, summary and validation are already
// refreshed, so both callers stop there; false means that the controls were not touched.
bool TfrmContractor::ConvertPrefixedTaxId(const QString& AText)
{
    const auto kind = static_cast<TTaxIdType>(std::max(0, cbTaxIdType->currentIndex()));
    // Another or an internal identifier can begin with letters that merely look like a country
    // prefix, so those kinds are never converted.
    if (kind != TTaxIdType::tiNip && kind != TTaxIdType::tiEuVat)
        return false;
    QString country, number;
    if (!SplitEuVatNumber(AText, country, number))
        return false;
    {
        // Without the guard setText would raise textChanged and enter EditorChange, which calls
        // this method again while the kind and the country are still being changed.
        const TCfUpdating updating(FUpdating);
        cbTaxIdType->setCurrentIndex(static_cast<int>(TTaxIdType::tiEuVat));
        FillTaxIdCountries(TTaxIdType::tiEuVat, country);
        edTaxId->setText(number);
        edTaxId->setCursorPosition(static_cast<int>(number.size()));
    }
    UpdateIdentificationLayout();
    FShowValidation = true;
    RefreshSummary();
    RefreshValidation();
    // Shown after RefreshValidation, because both write to the same status line. The text
    // announces a change of kind, so it is left out when the kind was EU VAT already and just the
    // prefix was taken off.
    if (kind == TTaxIdType::tiNip)
        ShowStatus(Format(QStringLiteral("Numer z prefiksem %s - identyfikator zmieniony na numer VAT UE (%s). Sprawdź go w VIES."),
                          country, CountryDisplayText(country)),
                   TStatusKind::skInfo);
    return true;
}

// Common handler for changes made by the user. It first brings dependent controls into line, then
// refreshes the summary and the validation, which read the controls again through Contractor. The
// first change also ends the neutral prompt of a new card.
void TfrmContractor::EditorChange(QObject* AEditor)
{
    if (FUpdating)
        return;
    FShowValidation = true;
    if (AEditor == edTaxId && ConvertPrefixedTaxId(edTaxId->text()))
        return;
    if (AEditor == cbTaxIdType) {
        // The combo still has the enabled state of the former kind here, because
        // UpdateIdentificationLayout runs later. Going from an EU VAT number with DE to another
        // identifier keeps DE; coming from a NIP the combo is disabled, so its fixed Poland is not
        // carried over.
        const QString code = cbTaxIdCountry->isEnabled() ? CfComboCountry(cbTaxIdCountry) : QString();
        {
            const TCfUpdating updating(FUpdating);
            FillTaxIdCountries(static_cast<TTaxIdType>(std::max(0, cbTaxIdType->currentIndex())), code);
        }
        UpdateIdentificationLayout();
    }
    if (AEditor == chkCorrespondence)
        for (QWidget* w : std::initializer_list<QWidget*>{cbCorrCountry, edCorrLine1, edCorrLine2, edCorrGln})
            SetControlEnabled(w, chkCorrespondence->isChecked());
    RefreshSummary();
    RefreshValidation();
}

// Tidies a text field when its editing ends. Doing this during typing would remove a space the
// moment it was entered. Fields not named below just have their whitespace collapsed.
void TfrmContractor::EditorExit(QLineEdit* AEditor)
{
    if (FUpdating)
        return;
    const QString collapsed = CollapseWhitespace(AEditor->text());
    QString text = collapsed;
    if (AEditor == edTaxId) {
        // The conversion has set the final text itself, so nothing is left to tidy.
        if (ConvertPrefixedTaxId(collapsed))
            return;
        const auto kind = static_cast<TTaxIdType>(std::max(0, cbTaxIdType->currentIndex()));
        if (kind == TTaxIdType::tiNip)
            text = NormalizeNip(collapsed);
        else if (kind == TTaxIdType::tiEuVat || kind == TTaxIdType::tiInternal)
            text = RemoveWhitespace(collapsed).toUpper();
    } else if (AEditor == edEmail || AEditor == edPhone || AEditor == edGln || AEditor == edCorrGln) {
        text = RemoveWhitespace(collapsed);
    } else if (AEditor == FDocumentEmail) {
        text = NormalizeDocumentEmails(collapsed);
    } else if (AEditor == edEori) {
        text = RemoveWhitespace(collapsed).toUpper();
    } else if (AEditor == edRegon) {
        // Spaces go first, then hyphens: 123 456-789 becomes 123456-789 and then 123456789.
        text = RemoveWhitespace(collapsed).remove(QLatin1Char('-'));
    }
    // setText raises textChanged and so runs EditorChange, which refreshes the summary with the
    // tidied text. Unchanged text skips that second refresh.
    if (text != AEditor->text())
        AEditor->setText(text);
}

// --- Summary and status --------------------------------------------------------------------------------

void TfrmContractor::RefreshSummary()
{
    // Uses the normalized copy, so the header and the preview show what a save would store and not
    // the raw typing. The call captures the controls as well, and for that reason this method
    // belongs after a guarded fill and not inside it.
    const TContractor c = Contractor();
    const QString title = c.ShortName.isEmpty() ? QStringLiteral("(nowy kontrahent)") : c.ShortName;
    QString subtitle = c.Name;
    // The separator before the identifier is dropped when there is no name. With the name Firma
    // and Id 7 the line holds Firma, the identifier text and ID 7, with a dot between them.
    if (c.TaxIdType != TTaxIdType::tiNone)
        subtitle += (c.Name.isEmpty() ? QString() : QStringLiteral(" · ")) + c.TaxIdText();
    if (c.Id > 0)
        subtitle += Format(QStringLiteral(" · ID %d"), c.Id);
    SetTitle(title, subtitle);
    setWindowTitle(QStringLiteral("Edycja kontrahenta - ") + title);
    const QString source = ContractorSourceName(c.Source);
    lblHeaderSource->setText(source);
    lblSource->setText(source);
    const QString vat = c.VatStatusText();
    lblHeaderVat->setText(vat);
    lblVatStatus->setText(vat);
    // A status without a case below keeps the normal text colour.
    QColor colour = NormalTextColor();
    if (c.VatStatus == TVatStatus::vsActive)
        colour = SuccessTextColor();
    else if (c.VatStatus == TVatStatus::vsExempt)
        colour = WarningTextColor();
    else if (c.VatStatus == TVatStatus::vsNotRegistered)
        colour = ErrorTextColor();
    SetLabelColour(lblHeaderVat, colour);
    SetLabelColour(lblVatStatus, colour);
    // A date of 0 stands for no date and is shown as a dash.
    lblVatDate->setText(c.VatStatusDate == 0 ? QStringLiteral("-") : DateTimeToText(c.VatStatusDate));
    lblVatRequest->setText(c.VatRequestId.isEmpty() ? QStringLiteral("-") : c.VatRequestId);
    // The parent can be chosen once a relation is selected; row 0 is "no relation".
    SetControlEnabled(cbParent, cbRelation->currentIndex() > 0);
    RefreshRelationTexts();
    lblCreated->setText(c.CreatedAt == 0 ? QStringLiteral("(nowy)") : DateTimeToText(c.CreatedAt));
    lblModified->setText(c.ModifiedAt == 0 ? QStringLiteral("-") : DateTimeToText(c.ModifiedAt));
    // With no XML function set the preview is empty. As this method runs after edits, the preview
    // follows the window without a save.
    const TContractorPartiesXmlFunc xml = ContractorInvoicePartiesXml();
    mmPreview->setPlainText(xml ? xml(c) : QString());
}

// Shows which party the contractor becomes on an invoice. With a parent, the parent is the buyer
// in Podmiot2 with the markers of the relation, and this contractor moves to Podmiot3. Without one
// the contractor itself is the buyer, and both markers are 2.
void TfrmContractor::RefreshRelationTexts()
{
    const TContractor c = Contractor();
    lblWhen->setText(RelationHint(c.Relation));
    const QString name = c.ShortName.trimmed().isEmpty() ? c.Name : c.ShortName.trimmed();
    QString buyer, recipient;
    if (c.HasParent()) {
        buyer = Format(QStringLiteral("Podmiot2 (nabywca): JST=%d · GV=%d · %s"), RelationJstMarker(c.Relation),
                       RelationGvMarker(c.Relation), c.Parent.DisplayShortName());
        recipient = Format(QStringLiteral("Podmiot3 (rola %d): %s, %s"), PartyRoleToDb(RelationRole(c.Relation)), c.TaxIdText(), name);
    } else {
        buyer = Format(QStringLiteral("Podmiot2 (nabywca): JST=2 · GV=2 · %s, %s"), c.TaxIdText(), name);
        recipient = QStringLiteral("Podmiot3: brak - kontrahent samodzielny");
    }
    // A label that has not been laid out yet can be very narrow, so at least 100 pixels are
    // assumed: a width of 40 counts as 100. The full text goes into the tooltip, so nothing is
    // lost by the shortening.
    lblBuyer->setText(lblBuyer->fontMetrics().elidedText(buyer, Qt::ElideRight, std::max(100, lblBuyer->width())));
    lblBuyer->setToolTip(buyer);
    lblRecipient->setText(lblRecipient->fontMetrics().elidedText(recipient, Qt::ElideRight, std::max(100, lblRecipient->width())));
    lblRecipient->setToolTip(recipient);
    lblRelationNote->setText(CfRelationNote(c.Relation, c.HasParent()));
}

// Reserves the height of the tallest possible text, so the page does not jump when another
// relation is chosen. It has to run again when the scale or the appearance changes, since the
// measured fonts and widths then differ.
void TfrmContractor::FitRelationLabels()
{
    // Integer arithmetic: scale 100 gives a margin of 6, scale 150 gives 9, and scale 125 gives 7
    // after rounding down.
    const int margin = CurrentScale() * 6 / 100;
    auto fit = [margin](QLabel* ALabel, int AWidth, const QStringList& ATexts) {
        const QFontMetrics fm(ALabel->font());
        // The design width is scaled and the margin is taken off on both sides: 600 at scale 150
        // becomes 900 - 18 = 882. The lower limit of 1 keeps the measuring rectangle valid.
        const int width = std::max(1, AWidth * CurrentScale() / 100 - 2 * margin);
        int height = fm.boundingRect(QStringLiteral("Ag")).height();
        // The very tall rectangle lets the wrapped text grow freely, so the height that comes back
        // is that of the whole text. One line of "Ag" is the minimum, also for an empty text.
        for (const QString& t : ATexts)
            height = std::max(height, fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, t).height());
        height += margin;
        // An unchanged height is not set again, which spares a new layout.
        if (ALabel->minimumHeight() != height)
            ALabel->setMinimumHeight(height);
    };
    QStringList notes, hints;
    for (TContractorRelation r : KCfRelations) {
        // Both forms of the note are measured for each relation, because the same label shows
        // either, depending on whether a parent is chosen.
        notes << CfRelationNote(r, true) << CfRelationNote(r, false);
        hints << RelationHint(r);
    }
    fit(lblRelationNote, 600, notes);
    fit(lblWhen, 280, hints);
}

// RefreshSummary gives the status labels fixed colours, so they must be set again after a change
// of theme. It also shortens the relation lines anew for the current font, and FitRelationLabels
// measures the heights again.
void TfrmContractor::AppearanceChanged()
{
    RefreshSummary();
    FitRelationLabels();
}

// FLastValidation is brought up to date even while its message is held back, so it describes the
// current content also on an untouched new card.
void TfrmContractor::RefreshValidation()
{
    FLastValidation = ValidateContractor(Contractor());
    if (FShowValidation)
        ShowStatus(FLastValidation.Message, FLastValidation.Kind);
    else
        ShowStatus(QStringLiteral("Uzupełnij dane kontrahenta."), TStatusKind::skInfo);
}

// Shows the outcome of an action. The validation result is updated here too, but its message is
// not shown, because it would replace the text of the action in the status line.
void TfrmContractor::ShowResult(const QString& AText, TStatusKind AKind)
{
    FLastValidation = ValidateContractor(Contractor());
    ShowStatus(AText, AKind);
}

// The check before a save. From here on validation messages are shown on a new card as well, and
// an error moves the focus to its field. A warning is shown but does not stop the save.
bool TfrmContractor::Validate()
{
    CaptureControls();
    FShowValidation = true;
    FLastValidation = ValidateContractor(Contractor());
    ShowStatus(FLastValidation.Message, FLastValidation.Kind);
    if (FLastValidation.IsError())
        FocusValidationField(FLastValidation);
    return !FLastValidation.IsError();
}

// Translates the field of a validation result into a page and a control, brings the page to the
// front and focuses the control. A field without a case leads to the basic page with no control
// focused, and cfNone does nothing. A new field on another page needs a case with its tab.
void TfrmContractor::FocusValidationField(const TValidationResult& AResult)
{
    using F = TContractorField;
    QWidget* tab = nullptr;
    QWidget* control = nullptr;
    switch (AResult.Field) {
    case F::cfShortName: control = edShortName; break;
    case F::cfName: control = edName; break;
    case F::cfTaxIdType: control = cbTaxIdType; break;
    case F::cfTaxIdCountry: control = cbTaxIdCountry; break;
    case F::cfTaxId: control = edTaxId; break;
    case F::cfEori: control = edEori; break;
    case F::cfRegon: control = edRegon; break;
    case F::cfCountry: control = cbCountry; break;
    case F::cfAddressLine1: control = edAddressLine1; break;
    case F::cfAddressLine2: control = edAddressLine2; break;
    case F::cfGln: control = edGln; break;
    case F::cfEmail: control = edEmail; break;
    case F::cfPhone: control = edPhone; break;
    case F::cfCustomerNo: control = edCustomerNo; break;
    case F::cfDocumentEmail: control = FDocumentEmail; break;
    case F::cfCorrespondenceCountry: tab = tabCorrespondence; control = cbCorrCountry; break;
    case F::cfCorrespondenceLine1: tab = tabCorrespondence; control = edCorrLine1; break;
    case F::cfCorrespondenceLine2: tab = tabCorrespondence; control = edCorrLine2; break;
    case F::cfCorrespondenceGln: tab = tabCorrespondence; control = edCorrGln; break;
    case F::cfRelation: tab = tabRelations; control = cbRelation; break;
    case F::cfParent: tab = tabRelations; control = cbParent; break;
    case F::cfPaymentDays: tab = tabPayments; control = sePaymentDays; break;
    case F::cfBankAccounts:
        tab = tabAccounts;
        control = FAccountsView;
        // The index is the row of the faulty account; a negative value means that the error is not
        // tied to one row, and the focused row then stays.
        if (AResult.AccountIndex >= 0)
            FAccountsView->FocusRecord(AResult.AccountIndex);
        break;
    case F::cfLinks:
        tab = tabLinks;
        control = FLinksView;
        // The links use the same index member of the result for their own rows.
        if (AResult.AccountIndex >= 0)
            FLinksView->FocusRecord(AResult.AccountIndex);
        break;
    case F::cfNone: return;
    default: tab = tabBasic; break;
    }
    // The fields of the first page name just their control above, so a missing tab means the basic
    // page.
    if (!tab)
        tab = tabBasic;
    FTabs->setCurrentWidget(tab);
    // Tested after the page change, because a control on a page in the background reports itself
    // as not visible. A hidden or disabled control, such as the country while the kind is NIP,
    // cannot take the focus.
    if (control && isVisible() && control->isVisible() && control->isEnabled())
        FocusControl(control);
}

// --- Save ----------------------------------------------------------------------------------------------

bool TfrmContractor::CheckDuplicateTaxId()
{
    // True means that the save may go on. The question concerns a new contractor with a tax
    // number; without a repository, without a number or with an existing Id nothing is looked up.
    // An exception from the repository is left to Save, which reports it.
    if (!FRepository)
        return true;
    const TContractor current = Contractor();
    if (current.TaxId.isEmpty() || current.Id > 0)
        return true;
    if (!FRepository->TaxIdExists(current.TaxIdType, current.TaxIdCountry, current.TaxId, current.Id))
        return true;
    TContractor other;
    QString label;
    // This second query serves the message alone: it supplies the name of the contractor found.
    // When it yields none, the question is asked without a name.
    if (FRepository->FindByTaxId(current.TaxIdType, current.TaxIdCountry, current.TaxId, other) && other.Id != current.Id)
        label = other.ShortName.trimmed().isEmpty() ? other.Name : other.ShortName.trimmed();
    // A second contractor with the same number is allowed after confirmation, as a branch may
    // share the number of its company. A refusal is reported in the status line and ends the save.
    if (Confirm(Format(QStringLiteral("W kartotece jest już kontrahent z identyfikatorem %s%s. Zapisać kolejnego kontrahenta z tym "
                                      "samym identyfikatorem (np. oddział)?"),
                       current.TaxIdText(), label.isEmpty() ? QString() : QStringLiteral(": ") + label),
                QStringLiteral("Kontrahent jest już w kartotece"), false, QStringLiteral("Zapisz")))
        return true;
    ShowStatus(Format(QStringLiteral("Nie zapisano - kontrahent z identyfikatorem %s jest już w kartotece%s."), current.TaxIdText(),
                      label.isEmpty() ? QString() : QStringLiteral(" (") + label + QStringLiteral(")")),
               TStatusKind::skWarning);
    return false;
}

// Validates, asks about a duplicate and then stores the record in one of three ways: through
// FOnSave if it is set, else through the repository, and with neither by setting the dates in
// memory. True also covers the case where the price list alone failed, because the contractor is
// stored by then.
bool TfrmContractor::Save()
{
    if (!Validate())
        return false;
    try {
        if (!CheckDuplicateTaxId())
            return false;
    } catch (const Exception& e) {
        ShowStatus(QStringLiteral("Nie zapisano kontrahenta: ") + e.Message(), TStatusKind::skError);
        return false;
    }
    // The save works on a copy and FContractor takes it over after success. In this way values set
    // by the save, such as a new Id, reach the card, and a failed save leaves none of them behind.
    TContractor record = Contractor();
    if (FOnSave) {
        QString message;
        // A handler that does not touch the flag counts as successful. On failure its message may
        // be empty, and a general text is then shown.
        bool saved = true;
        FOnSave(this, record, message, saved);
        if (!saved) {
            ShowStatus(message.isEmpty() ? QStringLiteral("Nie udało się zapisać kontrahenta.") : message, TStatusKind::skError);
            return false;
        }
        FContractor = record;
    } else if (FRepository) {
        try {
            FRepository->Save(record, QString());
        } catch (const Exception& e) {
            ShowStatus(QStringLiteral("Nie zapisano kontrahenta: ") + e.Message(), TStatusKind::skError);
            return false;
        }
        FContractor = record;
    } else {
        // The creation date is set by the first save alone, the modification date again by later
        // ones.
        if (FContractor.CreatedAt == 0)
            FContractor.CreatedAt = Now();
        FContractor.ModifiedAt = Now();
    }
    // Set before the remaining steps, so that Execute reports the save even if the user then
    // cancels the window or the price list cannot be changed.
    FWasSaved = true;
    FSavedContractor = Contractor();
    ReloadAccountsAndLinks();
    try {
        // Comes after FContractor has received its Id, which SavePriceList requires. A failure is
        // a warning here and not an error, because the contractor data is already stored and a
        // false result would say otherwise.
        SavePriceList();
    } catch (const Exception& e) {
        ShowStatus(QStringLiteral("Zapisano dane kontrahenta, ale nie zmieniono cennika: ") + e.Message(), TStatusKind::skWarning);
        return true;
    }
    ShowStatus(QStringLiteral("Zapisano dane kontrahenta."), TStatusKind::skSuccess);
    return true;
}

// --- Accounts and links --------------------------------------------------------------------------------

int TfrmContractor::SelectedBankAccount() const
{
    // The grid is filled in list order, so the row number serves as the index in BankAccounts. The
    // upper bound catches a focus left over from a longer list; -1 means that no account is
    // selected.
    const int i = FocusedRecordIndex(FAccountsView);
    return i >= 0 && i < FContractor.BankAccounts.size() ? i : -1;
}

// The same rule for the links: a row is valid while it lies within FContractor.Links, otherwise
// the result is -1.
int TfrmContractor::SelectedLink() const
{
    const int i = FocusedRecordIndex(FLinksView);
    return i >= 0 && i < FContractor.Links.size() ? i : -1;
}

// An index outside the grid, such as -1 after the last account was deleted, leaves the focus as it
// is. The buttons are updated in either case.
void TfrmContractor::SelectBankAccount(int AIndex)
{
    if (AIndex >= 0 && AIndex < GridRowCount(FAccountsView))
        FAccountsView->FocusRecord(AIndex);
    UpdateCommandState();
}

void TfrmContractor::SelectLink(int AIndex)
{
    if (AIndex >= 0 && AIndex < GridRowCount(FLinksView))
        FLinksView->FocusRecord(AIndex);
    UpdateCommandState();
}

// Opens the editor for the focused row of the given grid. The result tells whether the grid
// belongs to this card, not whether anything was changed.
bool TfrmContractor::OpenGridRow(TGridTableView* AGrid)
{
    if (AGrid == FAccountsView) {
        EditBankAccount();
        return true;
    }
    if (AGrid == FLinksView) {
        EditLink();
        return true;
    }
    return false;
}

// Adding needs just a repository, also for an unsaved contractor, because EnsureSaved then offers
// to save it first. Editing and deleting need a focused row as well, and the history needs an Id.
void TfrmContractor::UpdateCommandState()
{
    const bool repo = FRepository != nullptr;
    btnAccountAdd->setEnabled(repo);
    const bool account = repo && SelectedBankAccount() >= 0;
    btnAccountEdit->setEnabled(account);
    btnAccountDelete->setEnabled(account);
    btnAccountDefault->setEnabled(account);
    btnLinkAdd->setEnabled(repo);
    const bool link = repo && SelectedLink() >= 0;
    btnLinkEdit->setEnabled(link);
    btnLinkDelete->setEnabled(link);
    FHistoryButton->setEnabled(repo && FContractor.Id > 0);
    // The reason why accounts and links are not available yet is put in front of the standing
    // hint; for a stored contractor with a repository the prefix stays empty.
    QString prefix;
    if (!repo)
        prefix = QStringLiteral("Rachunki i powiązania wymagają połączenia z bazą danych. ");
    else if (FContractor.Id == 0)
        prefix = QStringLiteral("Rachunki i powiązania można dodać po zapisaniu kontrahenta. ");
    lblAccountsInfo->setText(prefix + QStringLiteral("Rachunek domyślny wybiera się osobno dla każdej waluty - na fakturę w EUR "
                                                     "program podstawi domyślny rachunek EUR."));
    lblLinksInfo->setText(prefix + QStringLiteral("Podmioty dodawane do każdej nowej faktury tego kontrahenta, np. płatnik, "
                                                  "odbiorca, faktor, dodatkowy nabywca z udziałem. Role 8 (JST) i 10 (grupa VAT) "
                                                  "ustawia się w zakładce „Powiązania”, przez kontrahenta nadrzędnego."));
}

// Rewrites the grid from FContractor.BankAccounts in list order, which SelectedBankAccount depends
// on. The guard keeps focus changes during the refill from updating the buttons, so they are
// updated once at the end.
void TfrmContractor::FillAccountsGrid()
{
    const TCfUpdating updating(FUpdating);
    const TContractorBankAccounts& list = FContractor.BankAccounts;
    FillGridRows(FAccountsView, static_cast<int>(list.size()), [this, &list](int i) {
        const TContractorBankAccount& a = list[i];
        SetGridValue(FAccountsView, i, accDefault, a.IsDefault);
        SetGridValue(FAccountsView, i, accNumber, a.DisplayNumber());
        SetGridValue(FAccountsView, i, accCurrency, a.Currency);
        SetGridValue(FAccountsView, i, accSwift, a.Swift);
        SetGridValue(FAccountsView, i, accBank, a.BankName);
        SetGridValue(FAccountsView, i, accDescription, a.Description);
        SetGridValue(FAccountsView, i, accWhiteList, WhiteListStatusName(a.WhiteListStatus));
        SetGridDate(FAccountsView, i, accDate, a.WhiteListDate);
    });
    UpdateCommandState();
}

// Does the same for the links. A link without a related contractor shows an empty name, but it
// keeps its row so that row numbers and list indexes stay equal.
void TfrmContractor::FillLinksGrid()
{
    const TCfUpdating updating(FUpdating);
    const TContractorLinks& list = FContractor.Links;
    FillGridRows(FLinksView, static_cast<int>(list.size()), [this, &list](int i) {
        const TContractorLink& l = list[i];
        SetGridValue(FLinksView, i, lnkContractor, l.Related.IsSet() ? l.Related.DisplayName() : QString());
        SetGridValue(FLinksView, i, lnkRole, PartyRoleName(l.Role));
        SetGridValue(FLinksView, i, lnkDescription, l.OtherRoleDescription);
        // An empty cell means that the link has no share, which differs from a share of 0.
        SetGridValue(FLinksView, i, lnkShare, l.HasShare ? CfShareText(l.Share) : QString());
    });
    UpdateCommandState();
}

// After a write both lists are read back instead of being patched in memory, so the grids show
// what is stored, including rows that the write may have changed besides the edited one. Without a
// repository or an Id the lists in memory are shown again.
void TfrmContractor::ReloadAccountsAndLinks()
{
    if (FRepository && FContractor.Id > 0) {
        FContractor.BankAccounts = FRepository->GetBankAccounts(FContractor.Id);
        FContractor.Links = FRepository->GetLinks(FContractor.Id);
    }
    FillAccountsGrid();
    FillLinksGrid();
    RefreshSummary();
}

// Guards the actions that store data under the contractor's Id. An existing Id passes at once; a
// new contractor can be saved from here after a question. AWhat names the data in the messages, so
// it is a ready Polish word form.
bool TfrmContractor::EnsureSaved(const QString& AWhat)
{
    if (!FRepository) {
        ShowStatus(Format(QStringLiteral("Brak połączenia z bazą danych - %s nie można zapisać."), AWhat), TStatusKind::skError);
        return false;
    }
    if (FContractor.Id >= 1)
        return true;
    // The result of Save alone is not enough: an FOnSave handler can report success without giving
    // the record an Id, so the Id is tested again after the save.
    if (Confirm(Format(QStringLiteral("Kontrahent nie jest jeszcze zapisany, a %s można dodać tylko do zapisanego kontrahenta. "
                                      "Zapisać kontrahenta teraz?"), AWhat),
                QStringLiteral("Zapis kontrahenta"), true, QStringLiteral("Zapisz")))
        return Save() && FContractor.Id > 0;
    ShowStatus(Format(QStringLiteral("Najpierw zapisz kontrahenta - %s można dodać tylko do zapisanego kontrahenta."), AWhat),
               TStatusKind::skInfo);
    return false;
}

// The Id is copied when the function is made, not read when it runs. It therefore has to be made
// after EnsureSaved, since a new contractor still has Id 0 before that. The repository pointer is
// not owned and must stay valid while the dialog is open.
TBankAccountSaveFunc TfrmContractor::AccountSaveFunc()
{
    TContractorRepository* repo = FRepository;
    const int id = FContractor.Id;
    return RegisterSaveFunc<TContractorBankAccount>([repo, id](TContractorBankAccount& A) { repo->SaveBankAccount(id, A, QString()); });
}

// Built like AccountSaveFunc, with the contractor's Id fixed at creation, so the same order after
// EnsureSaved applies.
TContractorLinkSaveFunc TfrmContractor::LinkSaveFunc()
{
    TContractorRepository* repo = FRepository;
    const int id = FContractor.Id;
    return RegisterSaveFunc<TContractorLink>([repo, id](TContractorLink& A) { repo->SaveLink(id, A, QString()); });
}

// Adds an account in three steps: the contractor gets an Id if it has none, the dialog stores the
// account through the save function, and the lists are read back. Cancelling the dialog leaves the
// card as it was, apart from a save of the contractor made on the way.
void TfrmContractor::AddBankAccount()
{
    FTabs->setCurrentWidget(tabAccounts);
    if (!EnsureSaved(QStringLiteral("rachunki")))
        return;
    TContractorBankAccount account;
    account.Currency = QStringLiteral("PLN");
    // Proposes the new account as default when no PLN account is default yet. If the list holds
    // just a default EUR account, the index for PLN is negative and the new account starts as
    // default.
    account.IsDefault = IndexOfDefaultAccount(FContractor.BankAccounts, QStringLiteral("PLN")) < 0;
    account.WhiteListStatus = TWhiteListStatus::wlNotChecked;
    const QString name = FContractor.ShortName.trimmed();
    // An editor set from outside takes the place of the dialog and gets the same arguments. In
    // both cases true means that the account went through the save function, so nothing is stored
    // here again.
    const bool ok = FBankAccountEditor ? FBankAccountEditor(account, name, AccountSaveFunc())
                                       : TfrmBankAccount::Execute(account, name, AccountSaveFunc());
    if (!ok)
        return;
    ReloadAccountsAndLinks();
    // The row is looked up by Id, because the order of the list comes from the repository and the
    // new account need not be the last.
    for (int i = 0; i < FContractor.BankAccounts.size(); ++i)
        if (FContractor.BankAccounts[i].Id == account.Id)
            SelectBankAccount(i);
    UpdateCommandState();
    ShowResult(Format(QStringLiteral("Dodano rachunek %s (%s)."), account.DisplayNumber(), account.Currency), TStatusKind::skSuccess);
}

// Edits the focused account. The dialog works on a copy, so cancelling leaves the list and the
// grid as they were; after a save the list is read back and the same row number is focused.
void TfrmContractor::EditBankAccount()
{
    const int row = SelectedBankAccount();
    if (row < 0) {
        ShowStatus(QStringLiteral("Zaznacz rachunek do edycji."), TStatusKind::skError);
        return;
    }
    if (!EnsureSaved(QStringLiteral("rachunki")))
        return;
    TContractorBankAccount account = FContractor.BankAccounts[row];
    const QString name = FContractor.ShortName.trimmed();
    const bool ok = FBankAccountEditor ? FBankAccountEditor(account, name, AccountSaveFunc())
                                       : TfrmBankAccount::Execute(account, name, AccountSaveFunc());
    if (!ok)
        return;
    ReloadAccountsAndLinks();
    SelectBankAccount(row);
    UpdateCommandState();
    ShowResult(Format(QStringLiteral("Zapisano rachunek %s (%s)."), account.DisplayNumber(), account.Currency), TStatusKind::skSuccess);
}

// The Delete key in the grid leads here without passing the button, whose disabled state therefore
// does not protect this method. That is why the row and the repository are tested again.
void TfrmContractor::DeleteBankAccount()
{
    const int row = SelectedBankAccount();
    if (row < 0) {
        ShowStatus(QStringLiteral("Zaznacz rachunek do usunięcia."), TStatusKind::skError);
        return;
    }
    if (!FRepository) {
        ShowStatus(QStringLiteral("Brak połączenia z bazą danych - rachunku nie można usunąć."), TStatusKind::skError);
        return;
    }
    // A copy is needed, because the reload below replaces the list while the final message still
    // names the deleted account.
    const TContractorBankAccount account = FContractor.BankAccounts[row];
    if (!Confirm(Format(QStringLiteral("Usunąć rachunek %s (%s)?"), account.DisplayNumber(), account.Currency),
                 QStringLiteral("Usuwanie rachunku"), false, QStringLiteral("Usuń")))
        return;
    try {
        FRepository->DeleteBankAccount(account.Id, QString());
    } catch (const Exception& e) {
        ShowStatus(e.Message(), TStatusKind::skError);
        return;
    }
    ReloadAccountsAndLinks();
    // Focuses the row that moved into the place of the deleted one, or the new last row. Deleting
    // row 2 of three accounts gives min(2, 1) = 1; deleting the sole account gives -1, which
    // SelectBankAccount passes over.
    SelectBankAccount(std::min(row, static_cast<int>(FContractor.BankAccounts.size()) - 1));
    UpdateCommandState();
    ShowResult(Format(QStringLiteral("Usunięto rachunek %s."), account.DisplayNumber()), TStatusKind::skSuccess);
}

// Leaves the change of the mark to the repository and then reads the list back, so the grid shows
// the marks as stored. The default holds for one currency, which is why the message names it.
void TfrmContractor::SetDefaultBankAccount()
{
    const int row = SelectedBankAccount();
    if (row < 0) {
        ShowStatus(QStringLiteral("Zaznacz rachunek, który ma być domyślny."), TStatusKind::skError);
        return;
    }
    if (!FRepository) {
        ShowStatus(QStringLiteral("Brak połączenia z bazą danych - rachunku nie można zmienić."), TStatusKind::skError);
        return;
    }
    // A copy again, since the list is replaced by the reload before the message is written.
    const TContractorBankAccount account = FContractor.BankAccounts[row];
    try {
        FRepository->SetDefaultBankAccount(account.Id, QString());
    } catch (const Exception& e) {
        ShowStatus(e.Message(), TStatusKind::skError);
        return;
    }
    ReloadAccountsAndLinks();
    SelectBankAccount(row);
    UpdateCommandState();
    ShowResult(Format(QStringLiteral("Rachunek %s jest domyślny dla waluty %s."), account.DisplayNumber(), account.Currency),
               TStatusKind::skSuccess);
}

// Leaves out the contractor itself, so that it cannot be linked to itself as a third party. Until
// SetLinkCandidates has been called, the parent candidates are offered instead.
TContractorParents TfrmContractor::LinkCandidateList() const
{
    TContractorParents result;
    for (const TContractorParent& p : FLinkCandidatesSet ? FLinkCandidates : FParents)
        if (FContractor.Id == 0 || p.Id != FContractor.Id)
            result.append(p);
    return result;
}

// Follows the same course as AddBankAccount. The name and the save function are taken after
// EnsureSaved, which may just have saved the contractor and given it its Id.
void TfrmContractor::AddLink()
{
    FTabs->setCurrentWidget(tabLinks);
    if (!EnsureSaved(QStringLiteral("powiązania")))
        return;
    TContractorLink link;
    // The payer role is a starting proposal for the dialog.
    link.Role = TPartyRole::rlPayer;
    const QString name = FContractor.ShortName.trimmed();
    const bool ok = FLinkEditor ? FLinkEditor(link, LinkCandidateList(), name, LinkSaveFunc())
                                : TfrmContractorLink::Execute(link, LinkCandidateList(), name, LinkSaveFunc());
    if (!ok)
        return;
    ReloadAccountsAndLinks();
    for (int i = 0; i < FContractor.Links.size(); ++i)
        if (FContractor.Links[i].Id == link.Id)
            SelectLink(i);
    UpdateCommandState();
    ShowResult(Format(QStringLiteral("Dodano powiązanie: %s - %s."), link.Related.Name, LinkRoleText(link)), TStatusKind::skSuccess);
}

// Works on a copy of the focused link, so a cancelled dialog changes nothing in the list. The
// candidates are gathered anew for each opening and thus follow the latest lists that were set.
void TfrmContractor::EditLink()
{
    const int row = SelectedLink();
    if (row < 0) {
        ShowStatus(QStringLiteral("Zaznacz powiązanie do edycji."), TStatusKind::skError);
        return;
    }
    if (!EnsureSaved(QStringLiteral("powiązania")))
        return;
    TContractorLink link = FContractor.Links[row];
    const QString name = FContractor.ShortName.trimmed();
    const bool ok = FLinkEditor ? FLinkEditor(link, LinkCandidateList(), name, LinkSaveFunc())
                                : TfrmContractorLink::Execute(link, LinkCandidateList(), name, LinkSaveFunc());
    if (!ok)
        return;
    ReloadAccountsAndLinks();
    SelectLink(row);
    UpdateCommandState();
    ShowResult(Format(QStringLiteral("Zapisano powiązanie: %s - %s."), link.Related.Name, LinkRoleText(link)), TStatusKind::skSuccess);
}

// Like the account version this can be called by the Delete key of the grid, so it tests the row
// and the repository itself before asking.
void TfrmContractor::DeleteLink()
{
    const int row = SelectedLink();
    if (row < 0) {
        ShowStatus(QStringLiteral("Zaznacz powiązanie do usunięcia."), TStatusKind::skError);
        return;
    }
    if (!FRepository) {
        ShowStatus(QStringLiteral("Brak połączenia z bazą danych - powiązania nie można usunąć."), TStatusKind::skError);
        return;
    }
    const TContractorLink link = FContractor.Links[row];
    // Built before the deletion and used for both the question and the final message. A link
    // without a related contractor is described by its role alone.
    const QString text = link.Related.IsSet() ? link.Related.Name + QStringLiteral(" - ") + LinkRoleText(link) : LinkRoleText(link);
    if (!Confirm(Format(QStringLiteral("Usunąć powiązanie: %s?"), text), QStringLiteral("Usuwanie powiązania"), false,
                 QStringLiteral("Usuń")))
        return;
    // After a failed deletion the method ends before the reload, so the grid keeps its rows and
    // the focus, and the status line shows the reason.
    try {
        FRepository->DeleteLink(link.Id, QString());
    } catch (const Exception& e) {
        ShowStatus(e.Message(), TStatusKind::skError);
        return;
    }
    ReloadAccountsAndLinks();
    // Uses the same rule as for accounts: the row that follows, else the new last one, and -1 for
    // an empty list, which leaves the focus alone.
    SelectLink(std::min(row, static_cast<int>(FContractor.Links.size()) - 1));
    UpdateCommandState();
    ShowResult(Format(QStringLiteral("Usunięto powiązanie: %s."), text), TStatusKind::skSuccess);
}

// --- Registry look-ups ---------------------------------------------------------------------------------

bool TfrmContractor::PrepareRegistryAction(const TContractorActionEvent&, std::initializer_list<TTaxIdType> AKinds, const QString& AMessage)
{
    // Checks what a look-up needs: the kind of identifier must be among AKinds, otherwise AMessage
    // is shown, and the number and its country must pass validation. True allows the look-up to
    // start.
    CaptureControls();
    const TContractor c = Contractor();
    if (std::find(AKinds.begin(), AKinds.end(), c.TaxIdType) == AKinds.end()) {
        ShowStatus(AMessage, TStatusKind::skError);
        return false;
    }
    // A look-up usually comes before the names are typed (the registry gives them): missing names must not
    // hide a faulty number, so the number is checked as if they were there.
    TContractor probe = c;
    if (probe.ShortName.isEmpty())
        probe.ShortName = QStringLiteral("-");
    if (probe.Name.isEmpty())
        probe.Name = QStringLiteral("-");
    const TValidationResult r = ValidateContractor(probe);
    // Errors in other fields, for example in the address, do not stop the look-up. One in the
    // identifier does, and the focus moves to it as it would on saving.
    if (r.IsError() && (r.Field == TContractorField::cfTaxIdCountry || r.Field == TContractorField::cfTaxId)) {
        FLastValidation = r;
        ShowStatus(r.Message, TStatusKind::skError);
        FocusValidationField(r);
        return false;
    }
    return true;
}

// Runs one look-up on a copy of the record and takes the result over into the card. Trouble is
// reported in two ways: an exception leaves the card as it was, while a handler that returns with
// skError still has its record taken over, and the result is then false.
bool TfrmContractor::RunRegistryAction(const TContractorActionEvent& AHandler)
{
    TContractor c = Contractor();
    QString message;
    TStatusKind kind = TStatusKind::skSuccess;
    if (AHandler) {
        try {
            // Declared inside the try block, so it is gone before the catch part shows the error.
            TWaitCursor wait;
            AHandler(this, c, message, kind);
        } catch (const Exception& e) {
            // The handler left the record unknown: the card keeps what it had.
            ShowStatus(e.Message(), TStatusKind::skError);
            return false;
        }
    }
    FContractor = c;
    FShowValidation = true;
    // Puts the handler's data into the editors. The VIES state it may have set is kept for a NIP,
    // because the field receives the same number that is in the record before the controls are
    // captured again.
    LoadControls();
    // Must follow LoadControls, whose RefreshValidation writes its own text to the status line and
    // would otherwise cover the result of the look-up.
    ShowResult(message, kind);
    return kind != TStatusKind::skError;
}

// Accepts both kinds of number for which UpdateIdentificationLayout enables the button; the
// caption tells the user whether the white list or VIES is meant.
bool TfrmContractor::CheckVat()
{
    if (!PrepareRegistryAction(FOnCheckVat, {TTaxIdType::tiNip, TTaxIdType::tiEuVat},
                               QStringLiteral("Status VAT można sprawdzić tylko dla NIP lub numeru VAT UE.")))
        return false;
    return RunRegistryAction(FOnCheckVat);
}

// Limited to a NIP, unlike CheckVat, which also takes an EU VAT number.
bool TfrmContractor::FetchRegistry()
{
    if (!PrepareRegistryAction(FOnFetchRegistry, {TTaxIdType::tiNip}, QStringLiteral("Dane z rejestru GUS można pobrać tylko dla NIP.")))
        return false;
    return RunRegistryAction(FOnFetchRegistry);
}

// Uses the combined handler when one is set. Otherwise, with both single handlers present, it runs
// REGON first and the VAT check second, and joins the two results into one message and one kind.
bool TfrmContractor::FetchAllRegistries()
{
    const QString other = QStringLiteral("Dane z rejestrów REGON i Wykazu podatników VAT można pobrać tylko dla NIP.");
    if (FOnFetchAllRegistries || !FOnFetchRegistry || !FOnCheckVat) {
        if (!PrepareRegistryAction(FOnFetchAllRegistries, {TTaxIdType::tiNip}, other))
            return false;
        return RunRegistryAction(FOnFetchAllRegistries);
    }
    if (!PrepareRegistryAction(FOnFetchRegistry, {TTaxIdType::tiNip}, other))
        return false;
    // The return value is not used, because text and kind are read from the status line, which
    // RunRegistryAction writes also after an exception. The VAT check follows even if REGON
    // failed, and it starts from the record that the first step left in the card.
    RunRegistryAction(FOnFetchRegistry);
    // Has to be read now, before the second look-up overwrites the status line.
    const QString firstText = StatusText();
    const TStatusKind firstKind = StatusKind();
    RunRegistryAction(FOnCheckVat);
    const QString text = (firstText + QLatin1Char(' ') + StatusText()).trimmed();
    // The more serious result wins, and a tie keeps the first. Success followed by a warning
    // compares 2 with 0 and gives the warning; an error followed by success stays an error, so the
    // method returns false.
    const TStatusKind kind = CfSeverity(StatusKind()) > CfSeverity(firstKind) ? StatusKind() : firstKind;
    ShowResult(text, kind);
    return kind != TStatusKind::skError;
}

// Takes the same two kinds as CheckVat. For a NIP the answer stays in the record until the number
// or the kind changes, when CaptureControls clears it.
bool TfrmContractor::CheckVies()
{
    if (!PrepareRegistryAction(FOnCheckVies, {TTaxIdType::tiNip, TTaxIdType::tiEuVat},
                               QStringLiteral("W VIES można sprawdzić tylko NIP lub numer VAT UE.")))
        return false;
    return RunRegistryAction(FOnCheckVies);
}

// --- Price list, e-invoice, history --------------------------------------------------------------------

void TfrmContractor::LoadPriceLists()
{
    // A copy of the shared pointer keeps the provider alive until the method ends, even if the
    // slot is emptied meanwhile.
    const auto provider = ContractorPriceListProvider();
    if (!FPriceList || !provider)
        return;
    QList<int> ids;
    QStringList names;
    provider->Choices(FContractor.Id, ids, names);
    FPriceListIds = ids;
    // An unsaved contractor cannot have an assignment yet, so it starts with 0, which stands for
    // no price list.
    FLoadedPriceListId = FContractor.Id >= 1 ? provider->PriceListOf(FContractor.Id) : 0;
    FPriceList->clear();
    FPriceList->addItem(KCfNoPriceList);
    FPriceList->addItems(names);
    FPriceList->setCurrentIndex(0);
    // Row 0 is "no price list", so positions shift by one: with the ids {4, 9} and 9 loaded, at is
    // 1 and row 2 is selected. Ids and names must therefore come from the provider in the same
    // order.
    if (const int at = static_cast<int>(FPriceListIds.indexOf(FLoadedPriceListId)); FLoadedPriceListId != 0 && at >= 0)
        FPriceList->setCurrentIndex(at + 1);
    SetControlEnabled(FPriceList, provider->CanEdit());
}

// Stores the chosen price list as a separate step after the contractor. Without the combo, a
// provider, the right to edit or an Id there is nothing to do. An exception from the provider goes
// up to Save, which turns it into a warning.
void TfrmContractor::SavePriceList()
{
    const auto provider = ContractorPriceListProvider();
    if (!FPriceList || !provider || !provider->CanEdit() || FContractor.Id <= 0)
        return;
    const int row = FPriceList->currentIndex();
    // Reverses the shift made on loading: with the ids {4, 9} row 2 reads FPriceListIds[1], which
    // is 9. Row 0 gives 0, no price list.
    const int chosen = row >= 1 && row - 1 < FPriceListIds.size() ? FPriceListIds[row - 1] : 0;
    // An unchanged choice is not written. The loaded id follows after Assign has returned, so
    // after an exception the difference remains and the next save tries again.
    if (chosen != FLoadedPriceListId) {
        provider->Assign(FContractor.Id, chosen);
        FLoadedPriceListId = chosen;
    }
}

// Puts the current settings of the contractor behind the general hint. It runs at construction, on
// loading a record and after the settings were edited, since the text depends on the Id and on
// what the provider has stored.
void TfrmContractor::RefreshEInvoiceHint()
{
    const auto provider = ContractorEInvoiceProvider();
    if (!FEInvoiceButton || !provider)
        return;
    QString hint = QStringLiteral("Faktury e-mailem dla kontrahenta z UE: format (PDF z XML ZUGFeRD / Factur-X, XRechnung, Peppol BIS), "
                                  "identyfikator Peppol i numer referencyjny nabywcy");
    const QString now = provider->SettingsText(FContractor.Id);
    if (!now.isEmpty())
        hint += QStringLiteral(" - teraz: ") + now;
    FEInvoiceButton->setToolTip(hint);
}

bool TfrmContractor::EditEInvoice()
{
    const auto provider = ContractorEInvoiceProvider();
    if (!FEInvoiceButton || !provider)
        return false;
    // The provider looks settings up by contractor Id, so a new contractor has to be saved first.
    if (!EnsureSaved(QStringLiteral("ustawienia e-faktury")))
        return false;
    const bool saved = provider->EditSettings(Contractor());
    // Done whatever the answer was, so the tooltip agrees with the provider also after a cancelled
    // edit.
    RefreshEInvoiceHint();
    if (saved)
        ShowResult(QStringLiteral("Zapisano ustawienia e-faktury kontrahenta."), TStatusKind::skSuccess);
    return saved;
}

// Opens the change history together with the registry checks. A contractor without an Id has no
// stored history, and without a repository there is no source, so in both cases nothing happens.
// The edit right is passed along, and an exception ends up in the status line.
void TfrmContractor::ShowHistory()
{
    if (!FRepository || FContractor.Id <= 0)
        return;
    try {
        TfrmContractorHistory::Execute(&FRepository->ChangeHistory(), FCheckHistory, FContractor, CfUserMayEditContractors());
    } catch (const Exception& e) {
        ShowStatus(e.Message(), TStatusKind::skError);
    }
}
