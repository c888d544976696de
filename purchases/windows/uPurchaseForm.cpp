/*
 * Drives the editing window of one purchase document. FInvoice is the model: LoadControls copies
 * it into the controls, EditedInvoice builds a fresh copy back from them, and the change handlers
 * store that copy before they refresh grids, summary and button states. Values without a control,
 * such as the lines, their VatPln and ExchangeRateDate, live only in FInvoice and pass through the
 * copy, so they have to be changed there before EditedInvoice runs. While FLoading is set the
 * change handlers do nothing, which lets the code set controls without starting the rules again.
 */
#include "purchases/windows/uPurchaseForm.h"
#include "users/uUsers.h"

#include "db/uAppDateText.h"
#include "invoices/model/uInvoice.h"
#include "invoices/windows/uInvoicePrintReport.h"
#include "ksef/inbox/uKsefInboxRepository.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "platform/xml/Xml.h"
#include "purchases/model/uPurchaseCalculation.h"
#include "purchases/model/uPurchaseLinks.h"
#include "purchases/storage/uPurchaseSupplier.h"
#include "purchases/windows/uAppDocumentScans.h"
#include "purchases/windows/uCaughtError.h"
#include "purchases/windows/uPurchaseApproval.h"
#include "purchases/windows/ufrmPurchaseAttachments.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGrid.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"
#include "ui/uAppMnemonics.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <cmath>

namespace {

// Seven invoice kinds at indexes 0 to 6, then VAT RR at 7, its correction at 8, the internal
// document at 9 and the other document at 10. EditedInvoice, Changed and RefreshRules compare with
// these numbers directly, so a kind added in the middle of the list would shift their meaning.
constexpr int PurchaseKindCount = 11;
// Limits the casts between a combo index and the enumeration, so it has to grow together with
// TPurchaseTransaction.
constexpr int PurchaseTransactionCount = 7;
constexpr int PurchaseCostKindCount = 6;
// Index for index the items of the FDeduction combo: item 0 is 100, item 1 is 50, item 2 is 0.
// SelectDeductionPercent and DeductionPercent rely on the same order.
const int DeductionPercents[] = {100, 50, 0};

// Lines grid columns, by creation order.
enum { plcIndex, plcPosition, plcName, plcQuantity, plcUnit, plcNet, plcRate, plcVat, plcUse, plcAsset, plcProject, plcProduct };
// Payments grid columns.
enum { ppcId, ppcDate, ppcAmount, ppcForm };

// The position in this list is the value the window works with: KindChoiceIndex turns an invoice
// into it and EditedInvoice turns it back.
QStringList PurchaseKindItems()
{
    QStringList items;
    for (int i = 0; i <= static_cast<int>(TInvoiceKind::ikSettlementCorrection); ++i)
        items << InvoiceKindName(static_cast<TInvoiceKind>(i));
    items << QStringLiteral("Faktura VAT RR (rolnik ryczałtowy)") << QStringLiteral("Korekta faktury VAT RR")
          << QStringLiteral("Dokument wewnętrzny (WEW)") << QStringLiteral("Inny dokument (polisa, rachunek, bilet, nota)");
    return items;
}

QStringList PurchaseTransactionItems()
{
    QStringList items;
    for (int i = 0; i < PurchaseTransactionCount; ++i)
        items << PurchaseTransactionText(static_cast<TPurchaseTransaction>(i));
    return items;
}

QStringList PurchaseCostKindItems()
{
    QStringList items;
    for (int i = 0; i < PurchaseCostKindCount; ++i)
        items << PurchaseCostKindText(static_cast<TPurchaseCostKind>(i));
    return items;
}

// The combo index is cast straight to TPaymentForm and back, so the first item has to stand for
// the value 0 and the names have to follow in the order of the enumeration from pfCash on.
QStringList PurchasePaymentFormItems()
{
    QStringList items{QStringLiteral("(nie podano)")};
    for (int i = static_cast<int>(TPaymentForm::pfCash); i <= static_cast<int>(TPaymentForm::pfMobile); ++i)
        items << PaymentFormName(static_cast<TPaymentForm>(i));
    return items;
}

QString AmountText(Currency AAmount)
{
    return FormatFloat(QStringLiteral("#,##0.00"), AAmount.ToDouble());
}

// An empty field and a day before 1 both give 0, the value that means "no date" in the invoice, so
// callers need just one test.
TDateTime DayOfEdit(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    if (!d.isValid())
        return 0;
    const TDateTime day = DateTimeFromQDate(d);
    return day < 1 ? 0 : day;
}

// The opposite of DayOfEdit: a value below 1 empties the field, and the time of day is cut off by
// floor.
void SetEditDay(TDateEdit* AEdit, TDateTime ADay)
{
    AEdit->SetDate(ADay >= 1 ? ToQDate(std::floor(ADay)) : QDate());
}

// Numbers the months in one running sequence, so the distance between two months is a plain
// subtraction also across a year. December 2023 is 24287 and January 2024 is 24288, which gives 1.
int MonthNumber(int AYear, int AMonth)
{
    return AYear * 12 + AMonth - 1;
}

// The text of an FA(3) file for the vehicle hint: the texts of its elements, one blank between them.
void CollectXmlTexts(const TXmlNode& ANode, QStringList& ATexts, int ADepth)
{
    // Only elements without children give text; an element that has them contributes through its
    // descendants, so nothing is taken twice.
    const std::vector<TXmlNode> children = ANode.Children();
    if (children.empty()) {
        const QString text = ANode.Text().simplified();
        if (!text.isEmpty())
            ATexts << text;
        return;
    }
    // Bounds the recursion for a deeply nested file. The test comes after the leaf case: a leaf at
    // depth 65 still gives its text, while an element with children there is left out with all
    // below it.
    if (ADepth > 64)
        return;
    for (const TXmlNode& child : children)
        CollectXmlTexts(child, ATexts, ADepth + 1);
}

// Parsing raises on malformed XML; the constructor catches that and goes on without the text.
QString HintTextOfXml(const QString& AXml)
{
    if (AXml.trimmed().isEmpty())
        return QString();
    const TXmlDocument doc = TXmlDocument::Parse(AXml.toUtf8());
    QStringList texts;
    CollectXmlTexts(doc.Root(), texts, 0);
    return texts.join(QLatin1Char(' '));
}

void SetLabelColour(QLabel* ALabel, bool AError)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AError ? ErrorTextColor() : NormalTextColor());
    ALabel->setPalette(p);
}

// The hourglass for the rate look-up, put back also when it raises.
class TPurchaseWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. That is why the
    // object cannot be copied: a copy would restore a second time.
    TPurchaseWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TPurchaseWaitCursor() { QApplication::restoreOverrideCursor(); }
    TPurchaseWaitCursor(const TPurchaseWaitCursor&) = delete;
    TPurchaseWaitCursor& operator=(const TPurchaseWaitCursor&) = delete;
};

// Sets a flag for a scope and puts the previous value back.
class TPurchaseQuiet {
public:
    // Remembering the old value makes nested scopes work: an inner scope opened while the flag is
    // already set puts true back, and the outer scope stays quiet until its own end.
    explicit TPurchaseQuiet(bool& AFlag) : FFlag(AFlag), FOld(AFlag) { FFlag = true; }
    ~TPurchaseQuiet() { FFlag = FOld; }
    TPurchaseQuiet(const TPurchaseQuiet&) = delete;
    TPurchaseQuiet& operator=(const TPurchaseQuiet&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

} // namespace

// One function object for the whole program, returned by reference so that it can be assigned from
// outside. While it is empty, SuggestRate proposes nothing and the rate is typed by hand.
TInvoiceRateLookup& PurchaseRateHook()
{
    static TInvoiceRateLookup hook;
    return hook;
}

TfrmPurchase::TfrmPurchase(QWidget* AOwner, TPurchaseRepository* ARepository, const TPurchaseInvoice& AInvoice,
                           const QList<TContractor>& AContractors, const QList<TVehicle>& AVehicles, const QString& ALogin, bool ACanEdit)
    : TAppCodeForm(AOwner, AInvoice.Id != 0 ? QStringLiteral("Faktura zakupu ") + AInvoice.Number : QStringLiteral("Nowa faktura zakupu")),
      FRepository(ARepository), FInvoice(AInvoice)
{
    // The repository is used without further checks from here on, in the constructor and in the
    // handlers.
    if (!ARepository)
        throw EArgumentException(QStringLiteral("Okno faktury zakupu wymaga repozytorium faktur zakupu."));
    // A document that has only amounts per VAT rate gets lines made from them, because the window
    // edits lines and shows the amounts as their result.
    if (FInvoice.Lines.isEmpty())
        FInvoice.BuildLinesFromAmounts();
    for (TPurchaseLine& l : FInvoice.Lines)
        l.FromAmounts = false;
    FInvoice.Recalculate();
    // Kept apart from the edited number, so the title does not follow what the user is typing in
    // the number field.
    FTitleNumber = AInvoice.Number;
    FContractors = AContractors;
    FVehicles = AVehicles;
    FLogin = ALogin;
    FCallerAllowsChanges = ACanEdit;
    // Has to precede the product matching and the end of the constructor, which both depend on
    // FCanEdit.
    RefreshRights();
    FLineEditor = [this](TPurchaseLine& ALine, const TPurchaseInvoice& AEdited) { return DefaultLineEditor(ALine, AEdited); };
    Confirmer = [](const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption) {
        return Confirm(AMessage, ATitle, ADefaultYes, AYesCaption);
    };
    // The lambda reads FCanChangeStored when the window is opened, not now, so a later
    // RefreshRights takes effect in it.
    AttachmentsWindow = [this](int AId, const QString& ANumber) {
        TfrmPurchaseAttachments::Execute(FRepository, AId, ANumber, FLogin, FCanChangeStored);
    };
    FKsefPrinter = [](const TInvoice& AKsefInvoice) { TInvoicePrintReport::ShowInvoice(AKsefInvoice); };
    FKsefPdfFile = [](const TInvoice& AKsefInvoice) {
        return TInvoicePrintReport::AskPdfFile(AKsefInvoice, QStringLiteral("Zapisz fakturę z KSeF w PDF"));
    };

    // The file is read only when the hint can use it: a stored document with an XML and at least
    // one vehicle to choose from. The text is kept in FHintXmlText, so RefreshVehicleInfo does not
    // parse the file again at each change.
    if (FInvoice.Id != 0 && FInvoice.HasXml && !FVehicles.isEmpty()) {
        try {
            FHintXmlText = HintTextOfXml(FRepository->LoadXml(FInvoice.Id));
        } catch (const Exception&) {
            // An unreadable file only leaves the vehicle hint without its text.
            FHintXmlText.clear();
        }
    }
    if (const auto catalog = PurchaseProductCatalog()) {
        FProducts = catalog->Products();
        // Matching writes product ids into the lines, so a window opened only for viewing leaves
        // them as they were stored.
        if (FCanEdit)
            MatchPurchaseLineProducts(FInvoice, FProducts, FRepository->SupplierProductLinks(FInvoice));
    }

    // Settled before BuildLayout, which picks captions and tooltips and hides the KPiR column
    // choice by FBooks just once. Without an accounts object FBooks keeps its initial value.
    if (const auto accounts = CreatePurchaseAccounts(&FRepository->Connection()))
        FBooks = accounts->HasBooks(FInvoice.CompanyId, PurchaseAccountDate(FInvoice));

    // The order matters: the controls must exist before they are loaded, and the change handlers
    // are connected last so that the first loading cannot be taken for edits.
    BuildLayout();
    LoadControls();
    BindHandlers();

    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - nie masz prawa zmieniać faktur zakupu."));
    else if (SuggestRate(false)) {
        // SuggestRate sets the rate field with the handlers silenced and the rate date in
        // FInvoice, so the model is read back and the lines are shown again with the new zloty
        // amounts.
        FInvoice = EditedInvoice();
        FillLines(SelectedLine());
    }
}

TfrmPurchase::~TfrmPurchase() = default;

// The right depends on whether the document is stored: a new one needs upAdd, a stored one upEdit.
// FCanChangeStored asks for more, an existing id as well, and governs what hangs on that id:
// payments, the asset card and the ledger update. Both have to be worked out again when
// FInvoice.Id changes.
void TfrmPurchase::RefreshRights()
{
    const QString purchases = QStringLiteral("PURCHASES");
    const bool stored = FInvoice.Id != 0;
    FCanEdit = FCallerAllowsChanges && SessionHasRight(purchases, stored ? upEdit : upAdd);
    FCanChangeStored = FCallerAllowsChanges && stored && SessionHasRight(purchases, upEdit);
}

bool TfrmPurchase::Execute(TPurchaseRepository* ARepository, TPurchaseInvoice& AInvoice, const QList<TContractor>& AContractors,
                           const QList<TVehicle>& AVehicles, const QString& ALogin, bool ACanEdit,
                           TPurchaseContractorFunc AContractorCreator, TPurchaseAssetCardFunc AAssetCardCreator,
                           TPurchaseSupplierCheckFunc ASupplierCheck, TPurchaseVatProportionFunc AVatProportionFunc,
                           std::shared_ptr<IAppDocumentScans> AScans, const QString& AStatus, bool AStatusIsWarning,
                           QString* ASavedNotes)
{
    // The window edits its own copy; the caller's AInvoice is written only at the end.
    TfrmPurchase form(nullptr, ARepository, AInvoice, AContractors, AVehicles, ALogin, ACanEdit);
    form.SetContractorCreator(std::move(AContractorCreator));
    form.SetAssetCardCreator(std::move(AAssetCardCreator));
    form.SetSupplierCheck(std::move(ASupplierCheck));
    form.SetVatProportionFunc(std::move(AVatProportionFunc));
    // Bound before exec, because showEvent asks the scan button for a pending scan as soon as the
    // window appears.
    form.Scans()->Bind(std::move(AScans), form.Invoice().Id);
    form.AddStatus(AStatus, AStatusIsWarning);
    const bool accepted = form.exec() == QDialog::Accepted;
    if (ASavedNotes)
        *ASavedNotes = form.SavedNotes();
    const TPurchaseInvoice& edited = form.Invoice();
    // Closing with "Zamknij" does not mean that nothing happened: the document may have been
    // written while the window was open. A new id, another version or FWritten therefore also
    // gives true, and the caller gets the current state instead of going on with an outdated
    // version.
    if (accepted || form.FWritten || edited.Id != AInvoice.Id || edited.Version != AInvoice.Version) {
        AInvoice = edited;
        return true;
    }
    return false;
}

// The inverse of the kind part of EditedInvoice. The other document has to be recognised first:
// its Kind is ikVat and its Document jpdNone, exactly as for an ordinary invoice, so the last line
// would show it as one.
int TfrmPurchase::KindChoiceIndex(const TPurchaseInvoice& AInvoice)
{
    if (AInvoice.IsOtherDocument())
        return OtherDocumentIndex();
    if (AInvoice.Document == TJpkPurchaseDocument::jpdFlatRateFarmer)
        return FlatRateFarmerIndex(IsCorrectionKind(AInvoice.Kind));
    if (AInvoice.Document == TJpkPurchaseDocument::jpdInternal)
        return InternalDocumentIndex();
    return static_cast<int>(AInvoice.Kind);
}

QPushButton* TfrmPurchase::ScanButton() const
{
    return FScanButton->Button();
}

QWidget* TfrmPurchase::InitialFocus()
{
    // A purchase made from a scan without a date waits for its receipt date first.
    if (FInvoice.Id == 0 && FInvoice.ReceiptDate == 0)
        return FReceiptDate;
    return FInvoice.Id == 0 ? FNumber : nullptr;
}

void TfrmPurchase::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    // The guards cover a call that comes before BuildLayout has created the labels.
    if (FTransactionHint)
        SetLabelColour(FTransactionHint, true);
    // The colour is derived from the text shown. The prefix has to agree with
    // RefreshSupplierCheck, which puts "Dostawca: " before a result that starts with "UWAGA" when
    // it is a warning.
    if (FSupplierCheckLabel)
        SetLabelColour(FSupplierCheckLabel, FSupplierCheckLabel->text().startsWith(QStringLiteral("Dostawca: UWAGA")));
}

void TfrmPurchase::showEvent(QShowEvent* AEvent)
{
    TAppCodeForm::showEvent(AEvent);
    FScanButton->ShowPending();
}

void TfrmPurchase::SetAssetCardCreator(TPurchaseAssetCardFunc ACreator)
{
    // The button for the asset card is visible only while a creator is set, so the rules are
    // applied again after the change.
    FAssetCardCreator = std::move(ACreator);
    RefreshRules();
}

void TfrmPurchase::SetContractorCreator(TPurchaseContractorFunc ACreator)
{
    FContractorCreator = std::move(ACreator);
    RefreshRules();
}

void TfrmPurchase::SetSupplierCheck(TPurchaseSupplierCheckFunc ACheck)
{
    FSupplierCheck = std::move(ACheck);
    RefreshSupplierCheck();
}

// ---- layout -------------------------------------------------------------------------------------------------

void TfrmPurchase::BuildLayout()
{
    // Creates the controls without values: LoadControls fills them and BindHandlers connects their
    // changes. FSaveButton is made near the end, and RefreshRules takes its absence as the sign
    // that the layout is not ready yet.
    TLayoutGroup* top = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* document = AddGroup(top, QStringLiteral("Dokument"));
    TLayoutGroup* row = AddPanel(document, TLayoutDirection::Horizontal);
    FKind = AddCombo(row, QStringLiteral("Rodzaj:"), PurchaseKindItems(), 250);
    FCashMethod = AddCheck(row, QStringLiteral("MK - metoda kasowa dostawcy"));
    FCashMethod->setToolTip(QStringLiteral("Faktura od dostawcy rozliczającego VAT metodą kasową (w JPK oznaczenie MK) - VAT do odliczenia "
                                           "nie wcześniej niż w okresie zapłaty."));
    row = AddPanel(document, TLayoutDirection::Horizontal);
    FNumber = AddText(row, QStringLiteral("Numer:"), 256, 180);
    FCorrectedNumber = AddText(row, QStringLiteral("Faktura korygowana:"), 256, 160);
    row = AddPanel(document, TLayoutDirection::Horizontal);
    FIssueDate = AddDate(row, QStringLiteral("Wystawiona:"));
    FPurchaseDate = AddDate(row, QStringLiteral("Zakup:"));
    FPurchaseDate->setMinimumWidth(160);
    FPurchaseDate->setPlaceholderText(QStringLiteral("jak data wystawienia"));
    FPurchaseDate->setToolTip(QStringLiteral("Data zakupu - dostawy towaru albo wykonania usługi (P_6). Puste pole - data zakupu taka sama "
                                             "jak data wystawienia; datę wpisuje się tylko wtedy, gdy jest inna niż data wystawienia (w "
                                             "KSeF pole P_6 podaje się tylko przy innej dacie)."));
    FReceiptDate = AddDate(row, QStringLiteral("Wpływ:"));
    row = AddPanel(document, TLayoutDirection::Horizontal);
    FKsefMarker = AddCombo(row, QStringLiteral("KSeF:"), KsefMarkerChoices(), 110);
    FKsefNumber = AddText(row, QStringLiteral("Numer KSeF:"), 35, 290);

    TLayoutGroup* supplier = AddGroup(top, QStringLiteral("Dostawca"));
    row = AddPanel(supplier, TLayoutDirection::Horizontal);
    // The first item stands for a supplier outside the register, so the combo index is the index
    // in FContractors plus one: the contractor at index 3 is item 4. The loading, reading and
    // selecting code all count on this shift.
    QStringList contractors{QStringLiteral("(spoza kartoteki)")};
    for (const TContractor& c : FContractors)
        contractors << ContractorNameWithTaxId(c);
    FContractor = AddSearchCombo(row, QStringLiteral("Z kartoteki:"), contractors);
    FAddContractorButton = AddButton(row, QStringLiteral("Dodaj do kartoteki"), TAppIcon::aiContractor, [this] { AddSupplierToContractors(); });
    FAddContractorButton->setToolTip(
        QStringLiteral("Dodaj dostawcę do kartoteki kontrahentów (dane i adres z pliku KSeF) i wybierz go na fakturze"));
    FSupplierName = AddText(supplier, QStringLiteral("Nazwa:"), 512);
    row = AddPanel(supplier, TLayoutDirection::Horizontal);
    FSupplierCountry = AddText(row, QStringLiteral("Kraj:"), 2, 40);
    FSupplierTaxId = AddText(row, QStringLiteral("NIP / numer VAT:"), 50, 160);
    FSupplierCheckLabel = AddSummaryLabel(row);
    FTransaction = AddCombo(supplier, QStringLiteral("Transakcja:"), PurchaseTransactionItems(), 330);
    FTransactionHint = AddElidedLabel(supplier, QString());
    SetLabelColour(FTransactionHint, true);
    SetControlVisible(FTransactionHint, false);

    TLayoutGroup* tabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    // The tab widget is looked up inside the group; RefreshTitle later renames its tab 0, so the
    // lines have to remain the first tab added.
    FTabs = tabs->findChild<QTabWidget*>();

    // Lines.
    TLayoutGroup* lines = AddGroup(tabs, QStringLiteral("Pozycje faktury"));
    row = AddPanel(lines, TLayoutDirection::Horizontal);
    FAddLineButton = AddButton(row, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddLine(); });
    FEditLineButton = AddButton(row, QStringLiteral("Edytuj"), TAppIcon::aiEdit, [this] { EditLine(SelectedLine()); });
    FDeleteLineButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] {
        // Read once before the question, so the line named in the message is the one deleted after
        // the answer.
        const int index = SelectedLine();
        if (index < 0)
            return;
        const TPurchaseLine& line = FInvoice.Lines[index];
        if (Confirmer(Format(QStringLiteral("Usunąć pozycję %d (%s)?"), line.Position, line.Name), QStringLiteral("Faktura zakupu"), false,
                      QStringLiteral("Usuń")))
            DeleteLine(index);
    });
    FSplitLineButton = AddButton(row, QStringLiteral("Podziel"), TAppIcon::aiCopy, [this] { SplitLine(SelectedLine()); });
    FSplitLineButton->setToolTip(
        QStringLiteral("Wydziel część pozycji jako osobną pozycję o innym przeznaczeniu (np. ubezpieczenie z pozycji dostawy)"));
    FAssetCardButton = AddButton(row, QStringLiteral("Utwórz kartę ŚT / WNiP"), TAppIcon::aiRecordCard, [this] { CreateAssetCard(SelectedLine()); });
    FAssetCardButton->setToolTip(QStringLiteral("Karta środka trwałego / WNiP z zaznaczonej pozycji (faktura zapisana i zatwierdzona)"));
    FProductsButton = AddButton(row, QStringLiteral("Pozycje do kartoteki"), TAppIcon::aiProduct, [this] {
        // An empty list means there is nothing to add, so no question is asked.
        const QList<TPurchaseProductCandidate> candidates = LinkLinesToProducts();
        if (candidates.isEmpty())
            return;
        if (Confirmer(Format(QStringLiteral("Dodać do kartoteki towarów i usług pozycje faktury spoza kartoteki (%d): %s?"),
                             static_cast<int>(candidates.size()), ProductCandidatesText({FInvoice}, candidates, 5)),
                      QStringLiteral("Pozycje do kartoteki"), true, QStringLiteral("Dodaj")))
            AddLinesToProducts(candidates);
    });
    FProductsButton->setToolTip(QStringLiteral("Towary i usługi z pozycji faktury spoza kartoteki - dodanie do kartoteki towarów i usług i "
                                               "powiązanie pozycji (środki trwałe i WNiP - poza kartoteką)"));
    // The window has more captions than there are letters: the supplier's card, the tabs and the buttons over the
    // lines keep theirs.
    for (QWidget* control : std::initializer_list<QWidget*>{FContractor, FTabs, FAddLineButton, FEditLineButton, FDeleteLineButton,
                                                           FSplitLineButton, FAssetCardButton})
        GiveLettersFirst(control);
    // Only the starting list: LoadControls appends the document's currency when it is missing
    // here.
    FCurrencies = {QStringLiteral("PLN"), QStringLiteral("EUR"), QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("CHF"),
                   QStringLiteral("CZK"), QStringLiteral("SEK"), QStringLiteral("NOK"), QStringLiteral("DKK"), QStringLiteral("UAH"),
                   QStringLiteral("JPY"), QStringLiteral("CAD"), QStringLiteral("AUD")};
    FCurrency = AddCombo(row, QStringLiteral("Waluta:"), FCurrencies, 70);
    FRate = AddNumber(row, QStringLiteral("Kurs:"), 4, 90);
    FLinesView = AddGrid(lines, 200);
    SetupReadOnlyGrid(FLinesView);
    DisableAutoSummary(FLinesView);
    // Cells are written by column number, so the order of these calls has to match the plc
    // enumeration. This first, hidden column holds the index of the line in FInvoice.Lines and
    // lets FillLines find a row again.
    AddGridColumn(FLinesView, QStringLiteral("Indeks"), TGridValueType::Integer, 0, true);
    AddGridColumn(FLinesView, QStringLiteral("Lp."), TGridValueType::Integer, 35);
    AddGridColumn(FLinesView, QStringLiteral("Nazwa"), TGridValueType::String, 260);
    SetColumnDisplayFormat(AddGridColumn(FLinesView, QStringLiteral("Ilość"), TGridValueType::Float, 60), QStringLiteral(",0.###"));
    AddGridColumn(FLinesView, QStringLiteral("J.m."), TGridValueType::String, 40);
    AddGridAmountColumn(FLinesView, QStringLiteral("Netto"), 100);
    AddGridColumn(FLinesView, QStringLiteral("Stawka"), TGridValueType::String, 55);
    AddGridAmountColumn(FLinesView, QStringLiteral("VAT"), 90);
    AddGridColumn(FLinesView, QStringLiteral("Przeznaczenie"), TGridValueType::String, 190);
    AddGridColumn(FLinesView, QStringLiteral("Karta ŚT"), TGridValueType::String, 70);
    // Without projects the column is hidden, not left out; otherwise the catalogue column after it
    // would move from number 11 to 10 and no longer match plcProduct.
    AddGridColumn(FLinesView, QStringLiteral("Projekt"), TGridValueType::String, 140, !HasProjectChoices());
    AddGridColumn(FLinesView, QStringLiteral("Kartoteka"), TGridValueType::String, 180, !PurchaseProductCatalog());
    BindGridActions(FLinesView, {[this] { EditLine(SelectedLine()); }, nullptr, nullptr});
    // Most line buttons depend on the selected line, so moving the focus is enough to change what
    // is enabled.
    FLinesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { RefreshRules(); };

    // Amounts per rate.
    TLayoutGroup* rates = AddGroup(tabs, QStringLiteral("Stawki VAT"));
    AddLabel(rates, FBooks ? QStringLiteral("Kwoty w stawkach VAT liczone z pozycji faktury - do ewidencji VAT (JPK_V7) i ksiąg.")
                           : QStringLiteral("Kwoty w stawkach VAT liczone z pozycji faktury - do ewidencji VAT (JPK_V7) i KPiR."),
             true);
    FAmountsView = AddGrid(rates, 200);
    SetupReadOnlyGrid(FAmountsView);
    // FillAmounts writes these five columns by the plain numbers 0 to 4, so a column added here
    // has to be added there at the same place.
    AddGridColumn(FAmountsView, QStringLiteral("Stawka"), TGridValueType::String, 70);
    AddGridAmountColumn(FAmountsView, QStringLiteral("Netto"), 110);
    AddGridAmountColumn(FAmountsView, QStringLiteral("VAT"), 100);
    AddGridAmountColumn(FAmountsView, QStringLiteral("VAT w zł"), 100);
    AddGridColumn(FAmountsView, QStringLiteral("Środek trwały (K_40)"), TGridValueType::String, 130);

    // Settlement.
    TLayoutGroup* settlement = AddGroup(tabs, QStringLiteral("Rozliczenie"));
    row = AddPanel(settlement, TLayoutDirection::Horizontal);
    // The three items follow DeductionPercents.
    FDeduction = AddCombo(row, QStringLiteral("Odliczenie VAT:"),
                          {QStringLiteral("100%"), QStringLiteral("50% (samochód osobowy - użytek mieszany)"), QStringLiteral("0%")}, 260);
    // Left empty here: the months depend on the dates and the VAT rules, and RebuildVatPeriods
    // fills them in.
    FVatPeriod = AddCombo(row, QStringLiteral("Okres odliczenia:"), {}, 180);
    FDueDate = AddDate(row, QStringLiteral("Termin płatności:"));
    FPaymentForm = AddCombo(row, QStringLiteral("Forma:"), PurchasePaymentFormItems(), 140);
    FVatPeriodInfo = AddElidedLabel(settlement, QString());
    row = AddPanel(settlement, TLayoutDirection::Horizontal);
    FCostKind = AddCombo(row, QStringLiteral("Kolumna KPiR (domyślna nowych pozycji):"), PurchaseCostKindItems(), 200);
    // Books of account have no KPiR columns: the cost goes by the line's account.
    SetControlVisible(FCostKind, !FBooks);
    QStringList vehicles{QStringLiteral("(brak)")};
    for (const TVehicle& v : FVehicles)
        vehicles << v.Caption();
    // As with the contractors, the first item means none, so a vehicle's item is its index in
    // FVehicles plus one.
    FVehicle = AddCombo(row, QStringLiteral("Pojazd:"), vehicles);
    FVehicle->setMinimumWidth(320);
    row = AddPanel(settlement, TLayoutDirection::Horizontal);
    FVehicleInfo = AddElidedLabel(row, QString());
    FVehicleFixButton = AddButton(row, QStringLiteral("Ustaw według pojazdu"), TAppIcon::aiVehicle, [this] { SetDeductionFromVehicle(); });
    FVehicleFixButton->setToolTip(QStringLiteral("Ustaw odliczenie VAT faktury według pojazdu z kartoteki pojazdów"));
    FVehicleHintButton = AddButton(row, QStringLiteral("Ustaw ten pojazd"), TAppIcon::aiVehicle, [this] { ApplyVehicleHint(); });
    FVehicleHintButton->setToolTip(QStringLiteral("Wybierz podpowiedziany pojazd - odliczenie VAT według kartoteki pojazdów"));
    FProjectRow = AddPanel(settlement, TLayoutDirection::Horizontal);
    FProject = AddCombo(FProjectRow, QStringLiteral("Projekt:"), {QStringLiteral("(bez projektu)")});
    FProject->setMinimumWidth(260);
    FOwnMarkup = AddCheck(FProjectRow, QStringLiteral("Własny narzut refaktury"));
    FMarkup = AddNumber(FProjectRow, QStringLiteral("Narzut (%):"), 2, 70);
    // While the row is hidden, EditedInvoice does not read its controls, and the project values
    // loaded with the document are kept.
    SetControlVisible(FProjectRow, HasProjectChoices());
    row = AddPanel(settlement, TLayoutDirection::Horizontal);
    FSplitPayment = AddCheck(row, QStringLiteral("Podzielona płatność (MPP)"));
    FApproved = AddCheck(row, FBooks ? QStringLiteral("Zatwierdzona (ewidencja VAT i księgi)") : QStringLiteral("Zatwierdzona (ewidencja VAT i KPiR)"));
    FApproved->setToolTip(FBooks ? QStringLiteral("Do ewidencji VAT i do ksiąg trafiają tylko dokumenty zatwierdzone. Odznaczenie i zapis "
                                                  "usuwa wpisy dokumentu z ewidencji VAT, a w zamkniętym okresie (przyjęty JPK_VAT, "
                                                  "zamknięty miesiąc ksiąg) nie ma możliwości cofnięcia zatwierdzenia.")
                                 : QStringLiteral("Do ewidencji VAT i KPiR trafiają tylko dokumenty zatwierdzone. Odznaczenie i zapis usuwa "
                                                  "wpisy dokumentu z ewidencji VAT i KPiR, a w zamkniętym okresie (przyjęty JPK_VAT, "
                                                  "zamknięty miesiąc KPiR) nie ma możliwości cofnięcia zatwierdzenia."));
    FDescription = AddText(settlement, QStringLiteral("Opis zdarzenia:"), 512);
    // The tab's spare height stays below its rows.
    auto* filler = new QWidget(this);
    AddItem(settlement, filler, QString());
    settlement->SetItemStretch(filler, 1);

    // Payments.
    TLayoutGroup* payments = AddGroup(tabs, QStringLiteral("Zapłaty"), TLayoutDirection::Horizontal);
    FPaymentsView = AddGrid(payments, 100);
    SetupReadOnlyGrid(FPaymentsView);
    // The hidden id identifies the payment to delete or to focus; the row number would not survive
    // a refill of the grid.
    AddGridColumn(FPaymentsView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridDateColumn(FPaymentsView, QStringLiteral("Data"), 80);
    AddGridAmountColumn(FPaymentsView, QStringLiteral("Kwota"), 100);
    AddGridColumn(FPaymentsView, QStringLiteral("Forma"), TGridValueType::String, 90);
    FPaymentsView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { RefreshRules(); };
    TLayoutGroup* payment = AddPanel(payments, TLayoutDirection::Vertical);
    FPaymentDate = AddDate(payment, QStringLiteral("Data:"));
    FPaymentAmount = AddNumber(payment, QStringLiteral("Kwota:"), 2, 110);
    FAddPaymentButton = AddButton(payment, QStringLiteral("Dodaj zapłatę"), TAppIcon::aiAdd, [this] {
        // Rounded to two decimal places before it is handed on, so no fraction of a grosz gets
        // into a payment.
        AddPayment(DayOfEdit(FPaymentDate), FPaymentAmount->AsCurrency().Round(2));
    });
    FDeletePaymentButton = AddButton(payment, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] {
        // The id is 0 when no payment is selected, and then the question is not asked.
        if (FocusedGridInt(FPaymentsView, ppcId) == 0)
            return;
        if (Confirmer(QStringLiteral("Usunąć zaznaczoną zapłatę?"), QStringLiteral("Faktura zakupu"), false, QStringLiteral("Usuń")))
            DeleteSelectedPayment();
    });

    // The summary runs longer than the footer has room for beside its buttons: it takes the window's width
    // just above them.
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    Body()->SetItemStretch(tabs, 1);

    // Footer.
    FScanButton = new TAppDocumentScanButton(this);
    // The button has no action of its own; both of its functions are in the menu attached below.
    FKsefPreviewButton = AddFooterButton(QStringLiteral("Podgląd"), TAppIcon::aiPrint, nullptr);
    FKsefPreviewButton->setToolTip(QStringLiteral("Wizualizacja faktury z pliku KSeF - z numerem KSeF i kodem QR; strzałka - zapis w PDF"));
    FKsefMenu = new QMenu(FKsefPreviewButton);
    QAction* preview = FKsefMenu->addAction(QStringLiteral("Podgląd"), this, [this] { PreviewKsefFile(); });
    preview->setObjectName(QStringLiteral("miKsefPreview"));
    QAction* pdf = FKsefMenu->addAction(QStringLiteral("Zapisz w PDF..."), this, [this] { SaveKsefFilePdf(QString()); });
    pdf->setObjectName(QStringLiteral("miKsefPdf"));
    FKsefMenu->setDefaultAction(preview);
    FKsefPreviewButton->setMenu(FKsefMenu);
    FAttachmentsButton = AddFooterButton(QStringLiteral("Załączniki"), TAppIcon::aiFolder, [this] { OpenAttachments(); });
    FAttachmentsButton->setToolTip(QStringLiteral("Pliki dołączone do faktury (np. polisa) - dodawanie, otwieranie, zapis"));
    FLedgerButton = AddFooterButton(QStringLiteral("Aktualizuj KPiR"), TAppIcon::aiRefresh, [this] { UpdateLedger(true); });
    FLedgerButton->setToolTip(QStringLiteral("Zapisuje fakturę i aktualizuje jej zapis w KPiR (kwoty kosztów według faktury, np. składników "
                                             "polisy) - także zapis z poprzedniego programu o tym samym numerze dowodu"));
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        // A save that returns false keeps the window open with the user's edits still in the
        // controls.
        if (Save())
            accept();
    });
    FSaveButton->setDefault(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    resize(1040, 740);
}

void TfrmPurchase::BindHandlers()
{
    // Each control reports which field changed, and Changed decides from that what else must
    // follow. Fields that are not connected here, such as the number, the due date or the approval
    // box, influence no other control; the next EditedInvoice picks them up.
    const auto onIndex = [this](TFilterComboBox* ACombo, TChange AChange) {
        connect(ACombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, AChange] { Changed(AChange); });
    };
    onIndex(FKind, TChange::Kind);
    onIndex(FKsefMarker, TChange::Ksef);
    onIndex(FTransaction, TChange::Transaction);
    onIndex(FCurrency, TChange::Currency);
    onIndex(FDeduction, TChange::Deduction);
    onIndex(FVatPeriod, TChange::Period);
    onIndex(FCostKind, TChange::CostKind);
    onIndex(FVehicle, TChange::Vehicle);
    onIndex(FPaymentForm, TChange::PaymentForm);
    onIndex(FProject, TChange::Project);
    connect(FCashMethod, &QCheckBox::toggled, this, [this] { Changed(TChange::CashMethod); });
    connect(FOwnMarkup, &QCheckBox::toggled, this, [this] { Changed(TChange::OwnMarkup); });
    connect(FMarkup, &TNumberEdit::ValueChanged, this, [this] { Changed(TChange::Markup); });
    connect(FRate, &TNumberEdit::ValueChanged, this, [this] { Changed(TChange::Rate); });
    for (TDateEdit* date : {FIssueDate, FPurchaseDate, FReceiptDate})
        connect(date, &TDateEdit::DateChanged, this, [this] { DateChanged(); });
    // FLoading is tested here and not in CountryChanged, because TaxIdChanged and this handler
    // share that method and both arrive with the flag already checked.
    connect(FSupplierCountry, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            CountryChanged();
    });
    connect(FSupplierTaxId, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            TaxIdChanged();
    });
    connect(FContractor, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ContractorChanged(); });
}

// ---- loading and reading back -------------------------------------------------------------------------------

void TfrmPurchase::LoadControls()
{
    {
        // Without the flag a second loading, done when the handlers are already connected, would
        // run Changed on a half-filled window and overwrite FInvoice with a mixture of old and new
        // values.
        TPurchaseQuiet quiet(FLoading);
        FOtherDocument = FInvoice.IsOtherDocument();
        // The marker and number to return to when the user leaves the other-document mode. A
        // document loaded in that mode has no earlier choice, so it would return to "outside KSeF"
        // with an empty number.
        FKsefBeforeOther = KsefMarkerChoiceIndex(FOtherDocument ? TJpkKsefMarker::jkmOutsideKsef : FInvoice.KsefMarker);
        FKsefNumberBeforeOther = FOtherDocument ? QString() : FInvoice.KsefNumber;

        FKind->setCurrentIndex(KindChoiceIndex(FInvoice));
        FCashMethod->setChecked(FInvoice.Document == TJpkPurchaseDocument::jpdCashMethod);
        FNumber->setText(FInvoice.Number);
        FCorrectedNumber->setText(FInvoice.CorrectedNumber);
        SetEditDay(FIssueDate, FInvoice.IssueDate);
        SetEditDay(FPurchaseDate, FInvoice.PurchaseDate);
        SetEditDay(FReceiptDate, FInvoice.ReceiptDate);
        FKsefMarker->setCurrentIndex(KsefMarkerChoiceIndex(FInvoice.KsefMarker));
        FKsefNumber->setText(FInvoice.KsefNumber);
        FTransaction->setCurrentIndex(static_cast<int>(FInvoice.Transaction));
        FSplitPayment->setChecked(FInvoice.SplitPayment);
        FApproved->setChecked(FInvoice.State == TPurchaseState::pstApproved);

        int contractor = 0;
        // The loop does not run for id 0, and an id found at index i selects item i + 1, because
        // item 0 is the supplier outside the register.
        for (int i = 0; FInvoice.ContractorId != 0 && i < FContractors.size(); ++i)
            if (FContractors[i].Id == FInvoice.ContractorId) {
                contractor = i + 1;
                break;
            }
        FContractor->setCurrentIndex(contractor);
        FSupplierName->setText(FInvoice.SupplierName);
        FSupplierCountry->setText(FInvoice.SupplierCountry);
        FSupplierTaxId->setText(FInvoice.SupplierTaxId);

        // A blank code means zloty, here as well as in EditedInvoice.
        QString code = FInvoice.CurrencyCode.trimmed().toUpper();
        if (code.isEmpty())
            code = QStringLiteral("PLN");
        // A currency outside the starting list goes into the list and the combo together, so the
        // index found below is valid for both.
        if (!FCurrencies.contains(code)) {
            FCurrencies << code;
            FCurrency->addItem(code);
        }
        FCurrency->setCurrentIndex(static_cast<int>(FCurrencies.indexOf(code)));
        FRate->SetValue(FInvoice.ExchangeRate);

        SelectDeductionPercent(FInvoice.VatDeductionPercent);
        FCostKind->setCurrentIndex(static_cast<int>(FInvoice.CostKind));
        // A vehicle not found gives -1, and the added one turns it into item 0, "(brak)".
        const int vehicle = FInvoice.VehicleId != 0 ? IndexOfVehicle(FVehicles, FInvoice.VehicleId) : -1;
        FVehicle->setCurrentIndex(vehicle + 1);
        FDescription->setText(FInvoice.Description);
        SetEditDay(FDueDate, FInvoice.DueDate);
        FPaymentForm->setCurrentIndex(static_cast<int>(FInvoice.PaymentForm));

        if (HasProjectChoices()) {
            // The ids the document already uses are passed along with the company, so the choices
            // can be built with them in mind.
            QList<int> keep = FInvoice.ProjectIds();
            FProjects = ProjectChoices(FInvoice.CompanyId, keep);
        } else {
            FProjects.clear();
        }
        // The items are rebuilt, not appended, since the list of projects depends on the company
        // and on the document.
        FProject->clear();
        FProject->addItem(QStringLiteral("(bez projektu)"));
        for (const TProjectChoice& p : FProjects)
            FProject->addItem(p.Caption());
        const int project = FInvoice.ProjectId >= 1 ? IndexOfProjectChoice(FProjects, FInvoice.ProjectId) : -1;
        FProject->setCurrentIndex(project + 1);
        FOwnMarkup->setChecked(FInvoice.HasProjectMarkup);
        FMarkup->SetValue(FInvoice.ProjectMarkup.ToDouble());

        SetEditDay(FPaymentDate, Date());
        FPaymentAmount->SetValue(0);
        RefreshTitle();
        // Comes last in the scope, because it calls EditedInvoice, which reads the controls set
        // above; run earlier, it would work out the periods from empty dates.
        RebuildVatPeriods();
    }
    FillLines();
    FillPayments();
}

TPurchaseInvoice TfrmPurchase::EditedInvoice() const
{
    // Starts from a copy of the model, so whatever has no control, such as the id, the version,
    // the lines and the rate date, is carried over unchanged. The method changes nothing itself; a
    // caller that wants to keep the result assigns it to FInvoice.
    TPurchaseInvoice e = FInvoice;
    const int kind = FKind->currentIndex();
    if (kind >= 0 && kind < PurchaseKindCount) {
        // For the first seven items the index is the TInvoiceKind itself, and only these can be
        // combined with the supplier's cash method.
        if (kind <= 6) {
            e.Kind = static_cast<TInvoiceKind>(kind);
            e.Document = FCashMethod->isChecked() ? TJpkPurchaseDocument::jpdCashMethod : TJpkPurchaseDocument::jpdNone;
        } else if (kind == 7 || kind == 8) {
            // Both VAT RR items share one Document value; the kind alone tells the correction from
            // the ordinary one.
            e.Kind = kind == 8 ? TInvoiceKind::ikCorrection : TInvoiceKind::ikVat;
            e.Document = TJpkPurchaseDocument::jpdFlatRateFarmer;
        } else {
            // The internal and the other document have no invoice kind of their own and carry
            // ikVat. The internal one is told by its Document, the other one by the KSeF marker
            // set further down.
            e.Kind = TInvoiceKind::ikVat;
            e.Document = kind == 9 ? TJpkPurchaseDocument::jpdInternal : TJpkPurchaseDocument::jpdNone;
        }
    }
    e.Number = FNumber->text().trimmed();
    e.CorrectedNumber = FCorrectedNumber->text().trimmed();
    e.KsefNumber = FKsefNumber->text().trimmed();
    e.SupplierName = FSupplierName->text().trimmed();
    e.SupplierTaxId = FSupplierTaxId->text().trimmed();
    e.Description = FDescription->text().trimmed();
    e.SupplierCountry = FSupplierCountry->text().trimmed().toUpper();
    e.IssueDate = DayOfEdit(FIssueDate);
    e.PurchaseDate = DayOfEdit(FPurchaseDate);
    e.ReceiptDate = DayOfEdit(FReceiptDate);
    // The number has to be read before this, since the marker is worked out from the choice and
    // the number together.
    if (FKsefMarker->currentIndex() >= 0)
        e.KsefMarker = KsefMarkerFromChoice(FKsefMarker->currentIndex(), e.KsefNumber);
    // Placed after the general reading, so it overrides the KSeF fields and the corrected number
    // whatever their controls still hold.
    if (kind == OtherDocumentIndex()) {
        e.CorrectedNumber.clear();
        e.KsefNumber.clear();
        e.KsefMarker = TJpkKsefMarker::jkmOtherDocument;
    }
    if (FTransaction->currentIndex() >= 0 && FTransaction->currentIndex() < PurchaseTransactionCount)
        e.Transaction = static_cast<TPurchaseTransaction>(FTransaction->currentIndex());
    // Derived from the transaction, never edited separately, so the two cannot disagree.
    e.Import = IsGoodsImport(e.Transaction);
    e.SplitPayment = FSplitPayment->isChecked();
    e.State = FApproved->isChecked() ? TPurchaseState::pstApproved : TPurchaseState::pstToCheck;
    const int contractor = FContractor->currentIndex();
    e.ContractorId = contractor >= 1 && contractor <= FContractors.size() ? FContractors[contractor - 1].Id : 0;
    e.CurrencyCode = FCurrency->currentText().trimmed().toUpper();
    if (e.CurrencyCode.isEmpty())
        e.CurrencyCode = QStringLiteral("PLN");
    // The currency code has to be set first, because IsForeignCurrency decides here. A document in
    // zloty keeps rate 0 even if the rate field still shows a number.
    e.ExchangeRate = e.IsForeignCurrency() ? FRate->AsDouble() : 0;
    e.VatDeductionPercent = DeductionPercent();
    // Item 0 is the default period and is stored as 0/0, so it follows the dates when they change.
    // A later item is that many months after the first one: with November 2024 first, item 2 gives
    // January 2025. An index of -1, an empty combo, leaves the period of the model alone.
    const int period = FVatPeriod->currentIndex();
    if (period == 0) {
        e.VatYear = 0;
        e.VatMonth = 0;
    } else if (period > 0) {
        QDate first = ToQDate(FVatPeriodFirst);
        // Stands in for the first month while RebuildVatPeriods has not set it yet.
        if (FVatPeriodFirst == 0) {
            const auto [year, month] = e.DefaultVatPeriod();
            first = QDate(year, month, 1);
        }
        const QDate chosen = first.addMonths(period);
        e.VatYear = chosen.year();
        e.VatMonth = chosen.month();
    }
    if (FCostKind->currentIndex() >= 0)
        e.CostKind = static_cast<TPurchaseCostKind>(FCostKind->currentIndex());
    const int vehicle = FVehicle->currentIndex();
    e.VehicleId = vehicle >= 1 && vehicle <= FVehicles.size() ? FVehicles[vehicle - 1].Id : 0;
    e.DueDate = DayOfEdit(FDueDate);
    if (FPaymentForm->currentIndex() >= 0)
        e.PaymentForm = static_cast<TPaymentForm>(FPaymentForm->currentIndex());
    // Without projects the controls are not meaningful, and reading them would wipe the project
    // stored with the document.
    if (HasProjectChoices()) {
        const int project = FProject->currentIndex();
        e.ProjectId = project >= 1 && project <= FProjects.size() ? FProjects[project - 1].Id : 0;
        e.HasProjectMarkup = FOwnMarkup->isChecked();
        // The percentage is dropped unless the box is ticked, so a value left in the disabled
        // field is not stored.
        e.ProjectMarkup = e.HasProjectMarkup ? FMarkup->AsCurrency() : Currency();
    }
    // Done once all fields are in place, because the derived amounts depend on several of them,
    // among others the currency, the rate and the deduction.
    e.Recalculate();
    return e;
}

void TfrmPurchase::SelectDeductionPercent(int APercent)
{
    // A percentage outside the table falls back to item 0, full deduction.
    int index = 0;
    for (int i = 0; i < 3; ++i)
        if (DeductionPercents[i] == APercent)
            index = i;
    FDeduction->setCurrentIndex(index);
}

int TfrmPurchase::DeductionPercent() const
{
    const int index = FDeduction->currentIndex();
    // An empty selection counts as 100, in line with the fallback of SelectDeductionPercent.
    return index >= 0 && index < 3 ? DeductionPercents[index] : 100;
}

// Adds to the status line instead of replacing it, so a message set by the constructor, such as
// the read-only notice, is still shown.
void TfrmPurchase::AddStatus(const QString& AText, bool AIsWarning)
{
    const QString text = AText.trimmed();
    if (text.isEmpty())
        return;
    const QString current = StatusText();
    // Once an error is shown, the joined text keeps its colour even when the added part is
    // harmless.
    SetStatus(current.isEmpty() ? text : current + QLatin1Char(' ') + text, AIsWarning || StatusIsError());
}

void TfrmPurchase::RefreshTitle()
{
    // A stored document is named by FTitleNumber; a new one has no number to show. Both depend on
    // FOtherDocument, so the mode has to be set before this is called.
    if (FInvoice.Id != 0)
        SetTitle((FOtherDocument ? QStringLiteral("Dokument zakupu ") : QStringLiteral("Faktura zakupu ")) + FTitleNumber);
    else
        SetTitle(FOtherDocument ? QStringLiteral("Nowy dokument zakupu") : QStringLiteral("Nowa faktura zakupu"));
    if (FTabs)
        SetTabCaption(FTabs, 0, FOtherDocument ? QStringLiteral("Pozycje dokumentu") : QStringLiteral("Pozycje faktury"));
    FKind->setToolTip(FOtherDocument
                          ? QStringLiteral("Dokument, który nie jest fakturą - np. polisa ubezpieczeniowa (VAT zw), rachunek, bilet, nota. W JPK "
                                           "oznaczenie DI.")
                          : QStringLiteral("Rodzaj dokumentu zakupu: faktura (także korygująca, zaliczkowa, uproszczona), faktura VAT RR, "
                                           "dokument wewnętrzny (WEW) albo „Inny dokument” - dokument, który nie jest fakturą (np. polisa "
                                           "ubezpieczeniowa - VAT zw, rachunek, bilet, nota; w JPK DI)."));
}

// ---- grids ----------------------------------------------------------------------------------------------------

QString TfrmPurchase::LineUseText(const TPurchaseLine& ALine) const
{
    QString text = PurchaseLineUseText(ALine.Use);
    // An incidental cost that raises an asset's value shows where it goes: with AssetPosition 3
    // the text ends with "-> wartość poz. 3", and with no position it names just the asset. Such a
    // line shows no KPiR column, because the branches exclude each other.
    if (ALine.IsCapitalizedIncidental())
        text += ALine.AssetPosition > 0 ? Format(QStringLiteral(" -> wartość poz. %d"), ALine.AssetPosition)
                                        : QStringLiteral(" -> wartość ŚT / WNiP");
    else if (!FBooks && !IsAssetLineUse(ALine.Use) && ALine.Use != TPurchaseLineUse::pluNotCost && ALine.CostKind != TPurchaseCostKind::pckNotCost)
        text += Format(QStringLiteral(" (KPiR %d)"), PurchaseCostKindColumn(ALine.CostKind));
    // Only a line that is settled apart from the document shows its own percentage and vehicle,
    // for example "; VAT 50%, " and the vehicle's caption. A vehicle missing from the list is left
    // out, the percentage stays.
    if (ALine.OwnSettlement) {
        QString vehicle;
        const int v = ALine.VehicleId != 0 ? IndexOfVehicle(FVehicles, ALine.VehicleId) : -1;
        if (v >= 0)
            vehicle = QStringLiteral(", ") + FVehicles[v].Caption();
        text += Format(QStringLiteral("; VAT %d%%%s"), ALine.VatDeductionPercent, vehicle);
    }
    return text;
}

QString TfrmPurchase::ProductText(int AProductId) const
{
    if (AProductId == 0)
        return QString();
    const int i = IndexOfCatalogItem(FProducts, AProductId);
    // A product missing from the catalogue is shown by its number, so the link stays visible to
    // the user.
    return i >= 0 ? FProducts[i].Caption() : Format(QStringLiteral("nr %d (brak w kartotece)"), AProductId);
}

QString TfrmPurchase::LineProjectText(int AIndex) const
{
    // The value -1 on the line is a deliberate "no project". It is tested before LineProjectId,
    // whose result below 1 shows as an empty cell.
    if (FInvoice.Lines[AIndex].ProjectId == -1)
        return QStringLiteral("bez projektu");
    const int id = FInvoice.LineProjectId(AIndex);
    if (id < 1)
        return QString();
    const int p = IndexOfProjectChoice(FProjects, id);
    return p >= 0 ? FProjects[p].Caption() : Format(QStringLiteral("projekt %d"), id);
}

void TfrmPurchase::FillLines(int AFocusIndex)
{
    // A line may be linked to a product added after the list was read. One reload brings the whole
    // catalogue up to date, so the search stops at the first unknown id.
    if (const auto catalog = PurchaseProductCatalog())
        for (const TPurchaseLine& l : FInvoice.Lines)
            if (l.ProductId != 0 && IndexOfCatalogItem(FProducts, l.ProductId) < 0) {
                FProducts = catalog->Products();
                break;
            }
    const int rows = static_cast<int>(FInvoice.Lines.size());
    // The rows are overwritten in place, and row i receives line i together with its index in the
    // hidden column.
    SetGridRowCount(FLinesView, rows);
    for (int i = 0; i < rows; ++i) {
        const TPurchaseLine& l = FInvoice.Lines[i];
        SetGridValue(FLinesView, i, plcIndex, i);
        SetGridValue(FLinesView, i, plcPosition, l.Position);
        SetGridValue(FLinesView, i, plcName, l.Name);
        SetGridValue(FLinesView, i, plcQuantity, l.Quantity);
        SetGridValue(FLinesView, i, plcUnit, l.UnitName);
        SetGridValue(FLinesView, i, plcNet, QVariant::fromValue(l.Net));
        SetGridValue(FLinesView, i, plcRate, l.Rate);
        SetGridValue(FLinesView, i, plcVat, QVariant::fromValue(l.Vat));
        SetGridValue(FLinesView, i, plcUse, LineUseText(l));
        SetGridValue(FLinesView, i, plcAsset, l.FixedAssetId != 0 ? Format(QStringLiteral("nr %d"), l.FixedAssetId) : QString());
        SetGridValue(FLinesView, i, plcProject, LineProjectText(i));
        SetGridValue(FLinesView, i, plcProduct, ProductText(l.ProductId));
    }
    // The default index and one beyond the last line, as after deleting it, leave the focus alone.
    if (AFocusIndex >= 0 && AFocusIndex < rows)
        LocateGridRow(FLinesView, AFocusIndex, plcIndex);
    // Leads on to the amounts, the summary and the rules, so a caller that has refilled the lines
    // needs no further refresh.
    FillAmounts();
}

void TfrmPurchase::FillAmounts()
{
    const int rows = static_cast<int>(FInvoice.Amounts.size());
    SetGridRowCount(FAmountsView, rows);
    for (int i = 0; i < rows; ++i) {
        const TPurchaseAmount& a = FInvoice.Amounts[i];
        SetGridValue(FAmountsView, i, 0, a.Rate);
        SetGridValue(FAmountsView, i, 1, QVariant::fromValue(a.Net));
        SetGridValue(FAmountsView, i, 2, QVariant::fromValue(a.Vat));
        SetGridValue(FAmountsView, i, 3, QVariant::fromValue(a.VatPln));
        SetGridValue(FAmountsView, i, 4, a.FixedAsset ? QStringLiteral("tak") : QString());
    }
    // Called from here because new amounts change the totals, and changed lines change which
    // buttons apply.
    RefreshSummary();
    RefreshRules();
}

void TfrmPurchase::FillPayments(int AFocusId)
{
    // Payments are read from the database each time and are not part of FInvoice. A document
    // without an id cannot have any, so no query is made.
    FPayments = FInvoice.Id != 0 ? FRepository->GetPayments(FInvoice.Id) : QList<TPurchasePayment>();
    const int rows = static_cast<int>(FPayments.size());
    SetGridRowCount(FPaymentsView, rows);
    for (int i = 0; i < rows; ++i) {
        const TPurchasePayment& p = FPayments[i];
        SetGridValue(FPaymentsView, i, ppcId, p.Id);
        SetGridDate(FPaymentsView, i, ppcDate, p.PaymentDate);
        SetGridValue(FPaymentsView, i, ppcAmount, QVariant::fromValue(p.Amount));
        SetGridValue(FPaymentsView, i, ppcForm, p.PaymentForm == TPaymentForm::pfNone ? QString() : PaymentFormName(p.PaymentForm));
    }
    if (AFocusId != 0)
        LocateGridRow(FPaymentsView, AFocusId, ppcId);
    RefreshRules();
}

// ---- summary and rules ----------------------------------------------------------------------------------------

void TfrmPurchase::RefreshSummary()
{
    // Works from the controls as they stand, so the summary is right even when the caller has not
    // stored them in FInvoice yet.
    const TPurchaseInvoice e = EditedInvoice();
    const TJpkAmounts in = e.JpkInputAmounts();
    const auto [year, month] = e.VatPeriod();
    TJpkField netField{}, taxField{};
    // True when the buyer settles the VAT; the two fields then tell where the output tax is
    // reported. They are meaningful only in that case.
    const bool buyer = BuyerSettledJpkFields(e.Transaction, netField, taxField);
    QString pln;
    if (e.IsForeignCurrency()) {
        // A foreign currency without a rate cannot be converted, so the user is asked for the rate
        // instead of being shown zeros.
        if (e.ExchangeRate <= 0) {
            pln = QStringLiteral(" W zł: podaj kurs waluty.");
        } else {
            const TPurchaseTotalsPln t = e.TotalsPln();
            const QString rate = FormatFloat(QStringLiteral("0.0000"), e.ExchangeRate);
            // When the buyer settles the VAT, the supplier is not paid any, so the text gives the
            // amount to pay in place of VAT and gross.
            pln = buyer ? Format(QStringLiteral(" W zł po kursie %s: netto %s, do zapłaty %s zł."), rate, AmountText(t.Net), AmountText(t.Gross))
                        : Format(QStringLiteral(" W zł po kursie %s: netto %s, VAT %s, brutto %s zł."), rate, AmountText(t.Net),
                                 AmountText(t.Vat), AmountText(t.Gross));
        }
    }
    const QString deducted = Format(QStringLiteral("K_40 %s, K_41 %s, K_42 %s, K_43 %s; VAT nieodliczony (koszt): %s zł."),
                                    AmountText(in.GetValue(TJpkField::jf40)), AmountText(in.GetValue(TJpkField::jf41)),
                                    AmountText(in.GetValue(TJpkField::jf42)), AmountText(in.GetValue(TJpkField::jf43)),
                                    AmountText(e.NonDeductibleVat()));
    QString text;
    // Such a purchase appears twice in the settlement, as output tax and as deduction, and the two
    // periods may differ, so both are printed. The month takes two digits: March 2024 becomes
    // "03.2024".
    if (buyer) {
        const TJpkAmounts out = e.JpkOutputAmounts();
        const auto [outYear, outMonth] = e.OutputTaxPeriod();
        text = Format(QStringLiteral("Razem: netto %s, do zapłaty %s %s (VAT nalicza nabywca).%s Należny %.2d.%d: %s %s, %s %s zł. "
                                     "Odliczenie %.2d.%d: "),
                      AmountText(e.TotalNet), AmountText(e.TotalGross), e.CurrencyCode, pln, outMonth, outYear, JpkFieldCode(netField),
                      AmountText(out.GetValue(netField)), JpkFieldCode(taxField), AmountText(out.GetValue(taxField)), month, year);
    } else {
        text = Format(QStringLiteral("Razem: netto %s, VAT %s, brutto %s %s.%s Ewidencja VAT %.2d.%d: "), AmountText(e.TotalNet),
                      AmountText(e.TotalVat), AmountText(e.TotalGross), e.CurrencyCode, pln, month, year);
    }
    // The deduction part closes both variants, which is why each of them ends with a colon.
    FSummary->setText(text + deducted);
    FSummary->setToolTip(FSummary->text());

    const QString hint = e.ForeignSupplierHint();
    FTransactionHint->setText(hint);
    FTransactionHint->setToolTip(hint);
    SetControlVisible(FTransactionHint, !hint.isEmpty());
    // The vehicle texts depend on the same fields, so every refresh of the summary brings them up
    // to date too.
    RefreshVehicleInfo();
}

void TfrmPurchase::SetVehicleInfoText(const QString& AText)
{
    FVehicleInfo->setText(AText);
    FVehicleInfo->setToolTip(AText);
}

void TfrmPurchase::RefreshVehicleInfo()
{
    const TPurchaseInvoice e = EditedInvoice();
    // Reset on each pass, so a hint made for an earlier supplier or description cannot be applied
    // later by the button.
    FVehicleHint = TPurchaseVehicleHint();
    TVehicle vehicle;
    const bool found = FindPurchaseVehicle(e, FVehicles, vehicle);
    // A hint is looked for only while the document has no vehicle at all; a chosen one is not
    // questioned.
    if (!found && e.VehicleId == 0 && !FVehicles.isEmpty()) {
        // This method runs after nearly every edit, while the supplier's earlier vehicles come
        // from the database. The query is repeated only when the tax id, the contractor or the
        // name changes, joined here into one key.
        const QString key = Format(QStringLiteral("%s|%d|%s"), e.SupplierTaxId.trimmed(), e.ContractorId, e.SupplierName.trimmed());
        if (key != FHintSupplierKey) {
            FHintSupplierVehicles = FRepository->SupplierVehicleIds(e);
            FHintSupplierKey = key;
        }
        // The hint searches the document's own texts and the text of the KSeF file together,
        // separated by a bar.
        const QString text = PurchaseHintText(e, QString()) + QStringLiteral(" | ") + FHintXmlText;
        FVehicleHint = PurchaseVehicleHint(e, text, FVehicles, FHintSupplierVehicles);
    }
    const QString hintText = FVehicleHint.Text(FVehicles);
    const QString mileage = TPurchaseApproval::MileageWarning(FRepository, e, FVehicles);
    SetControlVisible(FVehicleInfo, found || !hintText.isEmpty() || !mileage.isEmpty());
    const bool hinted = FVehicleHint.Found();
    SetControlVisible(FVehicleHintButton, hinted);
    SetControlEnabled(FVehicleHintButton, hinted && FCanEdit);
    // The document may lack a vehicle of its own and still have a mileage warning. There is then
    // no deduction to compare, so the warning joins the hint and the correcting button is hidden.
    if (!found && !mileage.isEmpty()) {
        SetVehicleInfoText((hintText + QLatin1Char(' ') + mileage).trimmed());
        SetControlVisible(FVehicleFixButton, false);
        return;
    }
    // False also when there is no vehicle; the button therefore tests found as well, so it does
    // not appear without a vehicle to follow.
    const bool fits = found && PurchaseDeductionFitsVehicle(e, vehicle);
    SetControlVisible(FVehicleFixButton, found && !fits);
    SetControlEnabled(FVehicleFixButton, found && !fits && FCanEdit);
    if (!found) {
        SetVehicleInfoText(hintText);
        return;
    }
    // The rules for vehicles depend on the day, so the deduction and the cost limit are both taken
    // for the date of the purchase.
    const TDateTime day = e.PurchaseOrIssueDate();
    QString text = Format(FBooks ? QStringLiteral("Odliczenie VAT według pojazdu: %s. Wydatki na używanie w kosztach podatkowych: %d%% "
                                                  "(art. 16 ust. 1 pkt 51 ustawy o CIT).")
                                 : QStringLiteral("Odliczenie VAT według pojazdu: %s. Wydatki na używanie w kosztach KPiR: %d%%."),
                          VehicleVatDeductionText(vehicle, day), VehicleTaxLimits(vehicle, day).UsageCostPercent);
    if (!fits)
        text += Format(QStringLiteral(" Na fakturze %d%% - niezgodne z pojazdem, popraw przed zapisem."), e.VatDeductionPercent);
    if (!mileage.isEmpty())
        text += QLatin1Char(' ') + mileage;
    SetVehicleInfoText(text);
}

void TfrmPurchase::RefreshRules()
{
    // Calls may arrive while BuildLayout is still running, for example when a grid reports its
    // focus. The save button is created late, so without it some controls used below may not
    // exist.
    if (!FSaveButton)
        return;
    // First every control in this list gets the general right, then the statements below narrow
    // single ones. The order is essential: with the loop last, fields that do not apply to the
    // document would be enabled again.
    for (QWidget* w : std::initializer_list<QWidget*>{
             FKind, FNumber, FCorrectedNumber, FIssueDate, FPurchaseDate, FReceiptDate, FKsefMarker, FKsefNumber, FTransaction, FSplitPayment,
             FApproved, FContractor, FSupplierName, FSupplierCountry, FSupplierTaxId, FCurrency, FDeduction, FVatPeriod, FCostKind, FVehicle,
             FDescription, FDueDate, FPaymentForm, FAddLineButton, FProject, FOwnMarkup, FSaveButton})
        SetControlEnabled(w, FCanEdit);
    const int kind = FKind->currentIndex();
    SetControlEnabled(FCashMethod, FCanEdit && kind >= 0 && kind <= 6);
    // The other document has a fixed marker, so the choice is locked while that mode is on.
    SetControlEnabled(FKsefMarker, FCanEdit && !FOtherDocument);
    SetControlEnabled(FMarkup, FCanEdit && FOwnMarkup->isChecked());
    SetControlEnabled(FRate, FCanEdit && FInvoice.IsForeignCurrency());
    // Item 0 of the marker is the only choice that goes with a KSeF number.
    SetControlEnabled(FKsefNumber, FCanEdit && FKsefMarker->currentIndex() == 0);
    // Decides whether a corrected number makes sense: by the invoice kind for items 0 to 6, and
    // for the rest only item 8, the VAT RR correction.
    const bool correction = kind >= 0 && kind <= 6 ? IsCorrectionKind(static_cast<TInvoiceKind>(kind)) : kind == 8;
    SetControlEnabled(FCorrectedNumber, FCanEdit && correction);
    // An index below 1 covers both no selection and the item for a supplier outside the register,
    // the cases in which there is something to add.
    SetControlEnabled(FAddContractorButton, FCanEdit && FContractorCreator && FContractor->currentIndex() < 1);

    const int line = SelectedLine();
    SetControlEnabled(FEditLineButton, line >= 0);
    SetControlEnabled(FDeleteLineButton, FCanEdit && line >= 0);
    SetControlEnabled(FSplitLineButton, FCanEdit && line >= 0);
    SetControlVisible(FAssetCardButton, static_cast<bool>(FAssetCardCreator));
    // The line index is tested before the lines are accessed, since it is -1 without a selection.
    // A card can be made only from a stored and approved document, from a line meant for an asset,
    // and only while that line has no card.
    SetControlEnabled(FAssetCardButton, FCanChangeStored && FInvoice.State == TPurchaseState::pstApproved && line >= 0
                                            && IsAssetLineUse(FInvoice.Lines[line].Use) && FInvoice.Lines[line].FixedAssetId == 0);
    SetControlVisible(FProductsButton, static_cast<bool>(PurchaseProductCatalog()));
    SetControlEnabled(FProductsButton, FCanEdit && !FInvoice.Lines.isEmpty());

    const bool stored = FInvoice.Id != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{FPaymentDate, FPaymentAmount, FAddPaymentButton})
        SetControlEnabled(w, FCanChangeStored);
    // Deleting needs a selected payment besides the right to change the stored document.
    SetControlEnabled(FDeletePaymentButton, FCanChangeStored && FocusedGridInt(FPaymentsView, ppcId) != 0);
    FAddPaymentButton->setToolTip(stored ? QString() : QStringLiteral("Najpierw zapisz fakturę."));

    SetControlVisible(FKsefPreviewButton, stored && FInvoice.HasXml);
    // Attachments belong to the document's id, so they become available with the first save.
    // Viewing them does not need the right to edit.
    SetControlEnabled(FAttachmentsButton, stored);
    SetControlVisible(FLedgerButton, HasPurchaseLedgerSync());
    SetControlEnabled(FLedgerButton, FCanChangeStored);
}

void TfrmPurchase::RefreshSupplierCheck()
{
    QString text;
    // Only a stored document is checked; for a new one, or without a check function, the label is
    // emptied.
    if (FInvoice.Id != 0 && FSupplierCheck) {
        try {
            text = FSupplierCheck(FInvoice).trimmed();
        } catch (...) {
            // The check is advice only: its failure becomes its text.
            text = QStringLiteral("Sprawdzenie dostawcy: ") + CaughtErrorText(std::current_exception());
        }
    }
    FSupplierCheckLabel->setText(text.isEmpty() ? QString() : QStringLiteral("Dostawca: ") + text);
    FSupplierCheckLabel->setToolTip(FSupplierCheckLabel->text());
    // The colour is set on each call, also back to normal, because the label keeps its palette
    // from the previous result.
    SetLabelColour(FSupplierCheckLabel, text.startsWith(QStringLiteral("UWAGA")));
}

void TfrmPurchase::RebuildVatPeriods()
{
    const TPurchaseInvoice e = EditedInvoice();
    // Read again each time, since the rules are looked up for the document as it is being edited;
    // the deduction window is built from them.
    FVatRules = FRepository->VatRules(e);
    const auto [first, last] = e.DeductionWindow(FVatRules);
    const QDate firstDay = ToQDate(first);
    const QDate lastDay = ToQDate(last);
    // The number of months after the first one. A window from November 2024 to February 2025 gives
    // 3, so the combo gets four items with the default.
    const int n = MonthNumber(lastDay.year(), lastDay.month()) - MonthNumber(firstDay.year(), firstDay.month());
    int position = 0;
    // The stored period becomes a distance from the first month, which is also how EditedInvoice
    // reads it back.
    if (FInvoice.VatYear != 0 && FInvoice.VatMonth >= 1 && FInvoice.VatMonth <= 12)
        position = MonthNumber(FInvoice.VatYear, FInvoice.VatMonth) - MonthNumber(firstDay.year(), firstDay.month());
    // A month picked in the combo takes precedence over the one in the model. When the default was
    // picked, Changed has already put 0/0 into the model, so the position stays 0.
    if (FVatPeriod->currentIndex() > 0)
        position = FVatPeriod->currentIndex();
    // A period outside the window cannot be offered, so the choice returns to the default one.
    if (position < 0 || position > n)
        position = 0;
    {
        // Clearing and filling the combo moves its index several times; unsilenced, each move
        // would run Changed with a period that is not the final one.
        TPurchaseQuiet quiet(FLoading);
        // Has to change together with the items, because EditedInvoice adds the selected index to
        // this month.
        FVatPeriodFirst = first;
        FVatPeriod->clear();
        FVatPeriod->addItem(QStringLiteral("Domyślny: ") + MonthYearToText(firstDay.year(), firstDay.month()));
        for (int k = 1; k <= n; ++k) {
            const QDate d = firstDay.addMonths(k);
            FVatPeriod->addItem(MonthYearToText(d.year(), d.month()));
        }
        FVatPeriod->setCurrentIndex(position);
    }
    FVatPeriodInfo->setText(e.VatPeriodText(FVatRules));
    FVatPeriodInfo->setToolTip(FVatPeriodInfo->text());
}

// ---- reactions ------------------------------------------------------------------------------------------------

void TfrmPurchase::Changed(TChange AChange)
{
    // The steps below have a fixed order: first the controls that depend on the changed one, then
    // the line amounts while FInvoice still holds the old values, then the reading back, and
    // finally the display.
    if (FLoading)
        return;
    const int kind = FKind->currentIndex();
    // Asks the control, because FInvoice still has the transaction from before the change.
    const auto transaction = [this] {
        const int t = FTransaction->currentIndex();
        return t >= 0 && t < PurchaseTransactionCount ? static_cast<TPurchaseTransaction>(t) : TPurchaseTransaction::ptrDomestic;
    };
    // An internal document and an import of goods are not KSeF invoices, so the marker moves to DI
    // by itself. It is silenced because this one pass already covers the consequences.
    if (AChange == TChange::Kind && kind == InternalDocumentIndex()) {
        TPurchaseQuiet quiet(FLoading);
        FKsefMarker->setCurrentIndex(KsefMarkerChoiceIndex(TJpkKsefMarker::jkmOtherDocument));
    } else if (AChange == TChange::Transaction && IsGoodsImport(transaction())) {
        TPurchaseQuiet quiet(FLoading);
        FKsefMarker->setCurrentIndex(KsefMarkerChoiceIndex(TJpkKsefMarker::jkmOtherDocument));
    }
    // The cash method applies to the first seven kinds only; left ticked, it would stay set in a
    // box the user can no longer change.
    if (AChange == TChange::Kind && FCashMethod->isChecked() && (kind < 0 || kind > 6)) {
        TPurchaseQuiet quiet(FLoading);
        FCashMethod->setChecked(false);
    }
    if (AChange == TChange::Kind || AChange == TChange::CashMethod || AChange == TChange::Ksef || AChange == TChange::Transaction) {
        // Both the import and the other document lay claim to the DI marker, so the combination is
        // refused: the kind returns to item 0 and the user is told to change the transaction
        // first.
        if (AChange == TChange::Kind && kind == OtherDocumentIndex() && IsGoodsImport(transaction())) {
            {
                TPurchaseQuiet quiet(FLoading);
                FKind->setCurrentIndex(0);
            }
            SetStatus(QStringLiteral("Import towarów - dokument celny ma w JPK oznaczenie DI z rodzaju transakcji. „Inny dokument” - najpierw "
                                     "zmień rodzaj transakcji."),
                      true);
            RefreshRules();
            return;
        }
        ApplyOtherDocumentRules(AChange);
    }
    // Either choice can break the agreement between the vehicle and the percentage, so both are
    // followed by the same check.
    if (AChange == TChange::Vehicle || AChange == TChange::Deduction)
        VehicleDeductionGuard();
    if (AChange == TChange::Transaction) {
        // Zloty VAT amounts worked out for the previous kind of transaction no longer apply. The
        // rate is asked for again because the day it is taken for may depend on the transaction.
        ClearVatPln();
        SuggestRate(false);
    }
    if (AChange == TChange::Currency || AChange == TChange::Rate)
        ResetVatPlnAtOldRate();
    if (AChange == TChange::Currency)
        SuggestRate(true);
    else if (AChange == TChange::Rate)
        FInvoice.ExchangeRateDate = 0;
    FInvoice = EditedInvoice();
    if (AChange == TChange::Kind || AChange == TChange::CashMethod || AChange == TChange::Transaction) {
        // These changes may move the deduction window and with it the selected month, so the
        // controls are read a second time afterwards.
        RebuildVatPeriods();
        FInvoice = EditedInvoice();
    }
    // These four affect what the lines show, their project or their zloty amounts, so the grid is
    // refilled. FillLines refreshes the summary and the rules itself.
    if (AChange == TChange::Project || AChange == TChange::Transaction || AChange == TChange::Currency || AChange == TChange::Rate)
        FillLines(SelectedLine());
    else {
        RefreshSummary();
        RefreshRules();
    }
}

void TfrmPurchase::ApplyOtherDocumentRules(TChange AChange)
{
    const int kind = FKind->currentIndex();
    const bool import = IsGoodsImport(EditedInvoice().Transaction);
    // Here the user has spoken through the kind, so the kind alone decides; the marker is adjusted
    // to it.
    if (AChange == TChange::Kind || AChange == TChange::CashMethod) {
        SetOtherDocumentMode(kind == OtherDocumentIndex());
    } else if (FOtherDocument && import) {
        SetStatus(QStringLiteral("Import towarów - rodzaj „Faktura”, dokument celny ma w JPK oznaczenie DI z rodzaju transakcji."));
        SetOtherDocumentMode(false);
    } else if (AChange != TChange::Transaction) {
        SetOtherDocumentMode(EditedInvoice().IsOtherDocument());
    }
    // The mode is off, but the fields still describe an other document, because the DI marker
    // remained. Moving the marker outside KSeF settles the contradiction in favour of the kind.
    if (!FOtherDocument && EditedInvoice().IsOtherDocument()) {
        TPurchaseQuiet quiet(FLoading);
        FKsefMarker->setCurrentIndex(KsefMarkerChoiceIndex(TJpkKsefMarker::jkmOutsideKsef));
    }
}

void TfrmPurchase::SetOtherDocumentMode(bool AOn)
{
    // Switching off what is already off would restore an outdated marker. Switching on is allowed
    // to repeat, so the controls are put in order again.
    if (!AOn && !FOtherDocument)
        return;
    {
        TPurchaseQuiet quiet(FLoading);
        if (AOn) {
            // Remembered only on entering the mode. A repeated call would otherwise store the
            // marker and the empty number that the mode itself has set.
            if (!FOtherDocument) {
                const bool ksef = FKsefMarker->currentIndex() == 0;
                // Only a KSeF number is worth returning to; from the other markers the way back
                // leads to "outside KSeF".
                FKsefBeforeOther = ksef ? 0 : KsefMarkerChoiceIndex(TJpkKsefMarker::jkmOutsideKsef);
                FKsefNumberBeforeOther = ksef ? FKsefNumber->text() : QString();
            }
            FKind->setCurrentIndex(OtherDocumentIndex());
            FCashMethod->setChecked(false);
            FCorrectedNumber->clear();
            FKsefMarker->setCurrentIndex(KsefMarkerChoiceIndex(TJpkKsefMarker::jkmOtherDocument));
            FKsefNumber->clear();
        } else {
            if (FKind->currentIndex() == OtherDocumentIndex())
                FKind->setCurrentIndex(0);
            const int t = FTransaction->currentIndex();
            const bool import = t >= 0 && IsGoodsImport(static_cast<TPurchaseTransaction>(t));
            // An internal document and an import need the DI marker just as well, so for them the
            // remembered one is not put back.
            if (FKind->currentIndex() != InternalDocumentIndex() && !import) {
                FKsefMarker->setCurrentIndex(FKsefBeforeOther);
                FKsefNumber->setText(FKsefNumberBeforeOther);
            }
        }
        FOtherDocument = AOn;
    }
    // Called after the flag has changed, because the title, the tab and the tooltip are all chosen
    // by it.
    RefreshTitle();
}

void TfrmPurchase::DateChanged()
{
    if (FLoading)
        return;
    // Goes first, since the deduction a vehicle gives depends on the day; the model read on the
    // next line then already has the corrected percentage.
    VehicleDeductionGuard();
    FInvoice = EditedInvoice();
    RebuildVatPeriods();
    RefreshSummary();
    // The dates may move the day of the exchange rate. Only when the rate really changed are the
    // lines calculated and shown again.
    if (SuggestRate(false)) {
        FInvoice = EditedInvoice();
        FillLines(SelectedLine());
    }
    RefreshRules();
}

void TfrmPurchase::VehicleDeductionGuard()
{
    // Reads the controls, not FInvoice, because it runs before the change has been stored there.
    const TPurchaseInvoice e = EditedInvoice();
    TVehicle vehicle;
    if (!FindPurchaseVehicle(e, FVehicles, vehicle) || PurchaseDeductionFitsVehicle(e, vehicle))
        return;
    {
        TPurchaseQuiet quiet(FLoading);
        // Only the control is corrected; the callers read it back into FInvoice right afterwards.
        SelectDeductionPercent(e.VehicleDeductionPercent(vehicle));
    }
    SetStatus(Format(QStringLiteral("Odliczenie VAT według pojazdu %s: %s. Ręcznie można wybrać tylko 0%% (faktura bez prawa do odliczenia)."),
                     vehicle.Caption(), VehicleVatDeductionText(vehicle, e.PurchaseOrIssueDate())));
}

void TfrmPurchase::ResetVatPlnAtOldRate()
{
    // For a document in zloty the amount equals its VAT, hence the rate 1.
    const double rate = FInvoice.IsForeignCurrency() ? FInvoice.ExchangeRate : 1.0;
    for (TPurchaseLine& l : FInvoice.Lines)
        if (l.VatPln == ConvertToPln(l.Vat, rate))
            l.VatPln = Currency();
}

// Unlike ResetVatPlnAtOldRate this also drops amounts that were given separately, in the lines as
// well as in the amounts per rate.
void TfrmPurchase::ClearVatPln()
{
    for (TPurchaseLine& l : FInvoice.Lines)
        l.VatPln = Currency();
    for (TPurchaseAmount& a : FInvoice.Amounts)
        a.VatPln = Currency();
}

bool TfrmPurchase::SetDeductionFromVehicle()
{
    const TPurchaseInvoice e = EditedInvoice();
    TVehicle vehicle;
    // False means there was nothing to do: no right to edit, no vehicle, or a percentage that
    // already fits.
    if (!FCanEdit || !FindPurchaseVehicle(e, FVehicles, vehicle) || PurchaseDeductionFitsVehicle(e, vehicle))
        return false;
    VehicleDeductionGuard();
    FInvoice = EditedInvoice();
    RefreshRules();
    RefreshSummary();
    return true;
}

bool TfrmPurchase::ApplyVehicleHint()
{
    if (!FCanEdit || !FVehicleHint.Found())
        return false;
    // The position is looked up now, by id, since the hint keeps only the vehicle's id.
    const int index = IndexOfVehicle(FVehicles, FVehicleHint.VehicleId);
    if (index < 0)
        return false;
    // Copied before the selection changes, because that change refreshes the vehicle texts and
    // resets FVehicleHint.
    const QString reason = FVehicleHint.Reason;
    // Deliberately not silenced: Changed has to run here, as it sets the deduction for the vehicle
    // and updates FInvoice, from which the message below takes its percentage.
    FVehicle->setCurrentIndex(index + 1);
    const TVehicle& vehicle = FVehicles[index];
    SetStatus(Format(QStringLiteral("Ustawiono pojazd %s (%s). Odliczenie VAT: %d%% - %s."), vehicle.Caption(), reason,
                     FInvoice.VatDeductionPercent, VehicleVatDeductionText(vehicle, FInvoice.PurchaseOrIssueDate())));
    // Confirms by the model that the selection went through the handler.
    return FInvoice.VehicleId == vehicle.Id;
}

bool TfrmPurchase::SuggestRate(bool AForce)
{
    const TInvoiceRateLookup lookup = PurchaseRateHook();
    if (!FCanEdit || !lookup)
        return false;
    const TPurchaseInvoice e = EditedInvoice();
    if (!e.IsForeignCurrency())
        return false;
    // A date beside the rate means it came from the look-up, so it may be replaced when the day
    // changes. A rate without one is replaced only when forced.
    if (!AForce && FRate->AsDouble() != 0 && FInvoice.ExchangeRateDate == 0)
        return false; // a rate typed by hand stays
    // The rate is taken for the day of the tax point; while the dates are missing there is no day
    // to ask for.
    const TDateTime day = e.TaxPointDate();
    if (day < 1)
        return false;
    TInvoiceRate rate;
    {
        // The scope is limited to the look-up, so the ordinary cursor is back before messages
        // appear.
        TPurchaseWaitCursor wait;
        rate = lookup(e.CurrencyCode, day);
    }
    QString text;
    bool error = false;
    if (rate.Rate > 0) {
        text = rate.SuggestionText(e.CurrencyCode, day);
        error = !rate.Warning.trimmed().isEmpty();
    } else {
        text = !rate.Warning.trimmed().isEmpty() ? rate.Warning.trimmed() : Format(QStringLiteral("Brak kursu %s - wpisz kurs ręcznie."), e.CurrencyCode);
        error = true;
        // Emptied so that the rate field goes to 0 and the date with it. The rate of the previous
        // day or currency must not stay behind as if it were valid.
        rate = TInvoiceRate();
    }
    // The rates are compared with a tolerance far below the fourth decimal place that the field
    // shows, and the dates by whole days. A rate of the same value from another day also counts as
    // a change.
    const bool changed = std::fabs(FRate->AsDouble() - rate.Rate) > 0.0000001 || std::floor(FInvoice.ExchangeRateDate) != std::floor(rate.RateDate);
    // FInvoice still has the old rate at this point, which ResetVatPlnAtOldRate needs to find the
    // calculated amounts.
    if (changed)
        ResetVatPlnAtOldRate();
    {
        TPurchaseQuiet quiet(FLoading);
        FRate->SetValue(rate.Rate);
    }
    // The date has no control, so it goes straight into the model; the next EditedInvoice carries
    // it along with the new rate.
    FInvoice.ExchangeRateDate = rate.RateDate;
    // An unchanged rate says nothing, so editing a date does not push another message off the
    // status line.
    if (changed || error)
        SetStatus(text, error);
    return changed;
}

// ---- supplier -------------------------------------------------------------------------------------------------

void TfrmPurchase::ContractorChanged()
{
    if (FLoading)
        return;
    // Item 0 becomes -1 here and is refused by SelectContractor, which leaves the typed supplier
    // data as they are.
    if (SelectContractor(FContractor->currentIndex() - 1))
        SuggestTransaction();
    RefreshRules();
}

bool TfrmPurchase::SelectContractor(int AIndex)
{
    if (AIndex < 0 || AIndex >= FContractors.size())
        return false;
    const TContractor& c = FContractors[AIndex];
    {
        // The name, country and tax id belong together. Unsilenced, each assignment would run the
        // supplier rules on a mixture of the old and the new supplier.
        TPurchaseQuiet quiet(FLoading);
        FContractor->setCurrentIndex(AIndex + 1);
        FSupplierName->setText(c.Name);
        // A contractor with a NIP is a Polish one whatever its country field says; for the others
        // the register's country is used.
        FSupplierCountry->setText(c.TaxIdType == TTaxIdType::tiNip ? QStringLiteral("PL") : c.TaxIdCountry.toUpper());
        FSupplierTaxId->setText(c.TaxId);
    }
    FInvoice = EditedInvoice();
    return true;
}

void TfrmPurchase::CountryChanged()
{
    FInvoice = EditedInvoice();
    // When a transaction was suggested, the lines and the summary have already been refreshed
    // along the way.
    if (!SuggestTransaction())
        RefreshSummary();
    RefreshRules();
}

void TfrmPurchase::TaxIdChanged()
{
    if (!FCanEdit)
        return;
    // Runs at each keystroke and acts only once the text is a complete number with a country
    // prefix, which it then splits over the two fields. Blanks and letter case do not matter: "pl
    // 123 456 78 90" becomes PL and 1234567890.
    QString text = FSupplierTaxId->text();
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    text = text.toUpper();
    QString country, number;
    if (SplitEuVatNumber(text, country, number)) {
        // Greek VAT numbers begin with EL, while the country code is GR.
        if (country == u"EL")
            country = QStringLiteral("GR");
    } else if (text.startsWith(QStringLiteral("PL")) && QRegularExpression(QStringLiteral("^\\d{10}$")).match(text.mid(2)).hasMatch()) {
        country = QStringLiteral("PL");
        number = text.mid(2);
    } else {
        // An incomplete number, or one without a prefix, stays as typed and the country is not
        // touched.
        return;
    }
    {
        // Setting the number here would call this method again for the shortened text.
        TPurchaseQuiet quiet(FLoading);
        FSupplierCountry->setText(country);
        FSupplierTaxId->setText(number);
    }
    // Called directly, because the silenced assignments did not trigger it.
    CountryChanged();
}

bool TfrmPurchase::SuggestTransaction()
{
    FInvoice = EditedInvoice();
    const TPurchaseTransaction suggested = FInvoice.SuggestedTransaction();
    // Only the domestic setting is replaced, so a transaction the user has already chosen is never
    // overridden by the suggestion.
    if (!FCanEdit || FInvoice.Transaction != TPurchaseTransaction::ptrDomestic || suggested == TPurchaseTransaction::ptrDomestic)
        return false;
    {
        TPurchaseQuiet quiet(FLoading);
        FTransaction->setCurrentIndex(static_cast<int>(suggested));
    }
    // The combo was changed silently, so the steps of Changed for a new transaction are done here:
    // the zloty amounts are cleared in the model, the model is read back, and after the periods
    // are rebuilt it is read once more.
    ClearVatPln();
    FInvoice = EditedInvoice();
    RebuildVatPeriods();
    FInvoice = EditedInvoice();
    FillLines(SelectedLine());
    SetStatus(Format(QStringLiteral("Dostawca z zagranicy - rodzaj transakcji: %s (VAT nalicza nabywca; zmień, jeśli inny)."),
                     PurchaseTransactionText(suggested)));
    return true;
}

bool TfrmPurchase::AddSupplierToContractors()
{
    if (!FCanEdit || !FContractorCreator)
        return false;
    FInvoice = EditedInvoice();
    if (FInvoice.SupplierName.isEmpty()) {
        SetStatus(QStringLiteral("Wpisz nazwę dostawcy - dopiero wtedy można go dodać do kartoteki."), true);
        return false;
    }
    // Brings both sides to one form before comparing, so "PL 123-456-78-90" and "1234567890" are
    // the same supplier. Only the PL prefix is cut off; other countries keep theirs.
    const auto taxKey = [](const QString& ATaxId) {
        QString key = ATaxId;
        key.remove(QRegularExpression(QStringLiteral("\\s")));
        key = key.toUpper().remove(QLatin1Char('-'));
        if (key.startsWith(QStringLiteral("PL")))
            key = key.mid(2);
        return key;
    };
    const QString key = taxKey(FInvoice.SupplierTaxId);
    // Without this test a supplier with no tax id would match the first contractor that has none
    // either.
    if (!key.isEmpty())
        for (int i = 0; i < FContractors.size(); ++i)
            if (taxKey(FContractors[i].TaxId) == key) {
                {
                    // Silenced so that the name and address typed on the document are kept; only
                    // the link to the contractor is added.
                    TPurchaseQuiet quiet(FLoading);
                    FContractor->setCurrentIndex(i + 1);
                }
                FInvoice = EditedInvoice();
                SetStatus(Format(QStringLiteral("Dostawca %s jest już w kartotece kontrahentów - wybrano go na fakturze."), FContractors[i].Name));
                RefreshRules();
                return true;
            }
    TContractor contractor = SupplierContractorFromPurchase(*FRepository, FInvoice);
    // Either result means no contractor was stored: the user gave up, or there is no id to refer
    // to.
    if (!FContractorCreator(contractor) || contractor.Id == 0) {
        RefreshRules();
        return false;
    }
    // The list and the combo grow together to keep the shift of one between them. Of five
    // contractors after the addition the new one has index 4 and item 5, which is the size of the
    // list.
    FContractors << contractor;
    {
        TPurchaseQuiet quiet(FLoading);
        FContractor->addItem(ContractorNameWithTaxId(contractor));
        FContractor->setCurrentIndex(static_cast<int>(FContractors.size()));
    }
    FInvoice = EditedInvoice();
    const QString accounts = contractor.BankAccounts.isEmpty()
                                 ? QString()
                                 : Format(QStringLiteral(" (rachunki bankowe: %d)"), static_cast<int>(contractor.BankAccounts.size()));
    SetStatus(Format(QStringLiteral("Dodano %s do kartoteki kontrahentów%s i wybrano na fakturze - zapisz fakturę."), contractor.Name, accounts));
    RefreshRules();
    return true;
}

// ---- the KSeF file ----------------------------------------------------------------------------------------------

bool TfrmPurchase::KsefInvoice(TInvoice& AInvoice)
{
    // Shared by the preview and the PDF. AInvoice is filled only when the result is true;
    // otherwise the reason is already on the status line.
    if (FInvoice.Id == 0 || !FInvoice.HasXml) {
        SetStatus(QStringLiteral("Faktura nie ma pliku z KSeF - podgląd i PDF są dostępne dla faktur pobranych z KSeF."), true);
        return false;
    }
    try {
        // Works on the same connection as the window's repository and for the same company.
        TKsefInboxRepository inbox(&FRepository->Connection(), FRepository->CompanyId());
        AInvoice = inbox.PrintablePurchase(FInvoice.Id);
        return true;
    } catch (const Exception& e) {
        SetStatus(Format(QStringLiteral("Nie można odczytać pliku faktury %s: %s"), FInvoice.Number, e.Message()), true);
        return false;
    }
}

bool TfrmPurchase::PreviewKsefFile()
{
    TInvoice invoice;
    if (!KsefInvoice(invoice))
        return false;
    // Reading and showing fail separately: KsefInvoice has reported its own trouble before, and
    // this catches only what the printing raises.
    try {
        if (FKsefPrinter)
            FKsefPrinter(invoice);
        return true;
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmPurchase::SaveKsefFilePdf(const QString& AFileName)
{
    TInvoice invoice;
    if (!KsefInvoice(invoice))
        return false;
    QString file = AFileName;
    // The menu passes an empty name, so the user is asked for one; a caller that gives a name gets
    // the file without a dialog.
    if (file.isEmpty() && FKsefPdfFile)
        file = FKsefPdfFile(invoice);
    // Still empty means that no file was chosen, which is not an error and leaves the status line
    // alone.
    if (file.isEmpty())
        return false;
    try {
        TInvoicePrintReport::SaveInvoicePdf(invoice, file);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Reached only after the file has been written, so the message replaces no error.
    SetStatus(Format(QStringLiteral("Zapisano fakturę %s w pliku %s."), invoice.Number, file));
    return true;
}
