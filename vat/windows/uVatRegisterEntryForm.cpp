/*
 * Edits one VAT register entry, sale or purchase, in a dialog with three tabs. ShowEntry copies
 * the entry into FEntry and fills the controls; TryGetEdited goes the other way and builds a new
 * record from FEntry plus the controls, for both the running total and Save. FLoading is set while
 * an entry is being loaded, so the change handlers do not react to it. Save replaces FEntry only
 * after the repository has taken the record, and Execute hands that FEntry back to its caller.
 * Initialize has to run before Save, because it brings in the repository.
 */
#include "vat/windows/uVatRegisterEntryForm.h"

#include "db/uSessionUser.h"
#include "invoices/model/uInvoiceTypes.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppListFilters.h"
#include "ui/uAppTheme.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Positions of the tabs in the order the constructor adds them; moving a group there means
// changing these.
constexpr int TabDocument = 0, TabAmounts = 1, TabMarkings = 2;
// Positions in the list from KsefMarkerChoices, so they depend on its order. Choice 0 is the one
// that opens the KSeF number for editing.
constexpr int KsefChoiceKsef = 0, KsefChoiceOther = 2;

// Month m sits at index m - 1, for example March at 2 with a text starting "03 - ". ShowEntry and
// TryGetEdited convert with the same offset.
QStringList MonthItems()
{
    QStringList items;
    const TFormatSettings polish = TFormatSettings::Polish();
    for (int m = 1; m <= 12; ++m)
        items << Format(QStringLiteral("%.2d - %s"), m, polish.LongMonthNames[static_cast<std::size_t>(m - 1)]);
    return items;
}

// The row number equals the TJpkProcedure value, and the check list is filled and read on that
// basis.
QStringList ProcedureCodes()
{
    QStringList codes;
    for (int i = 0; i < JpkProcedureCount; ++i)
        codes << JpkProcedureCode(static_cast<TJpkProcedure>(i));
    return codes;
}

// Typed letters become capitals as they are typed.
void UpperCaseInput(QLineEdit* AEdit)
{
    QObject::connect(AEdit, &QLineEdit::textEdited, AEdit, [AEdit](const QString& AText) {
        const QString upper = AText.toUpper();
        if (upper != AText) {
            const int cursor = AEdit->cursorPosition();
            AEdit->setText(upper);
            AEdit->setCursorPosition(cursor);
        }
    });
}

// An empty or invalid date becomes 0, the value for no date. ShowDate does the reverse and clears
// the field for 0.
TDateTime EditDate(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    return d.isValid() ? DateOf(DateTimeFromQDate(d)) : 0;
}

void ShowDate(TDateEdit* AEdit, TDateTime ADate) { AEdit->SetDate(ADate != 0 ? ToQDate(ADate) : QDate()); }

// A static inside the function is built on first use, so the runner can be set at any moment, even
// from another file's initialiser. The whole program shares this one.
TVatRegisterEntryRunner& EntryRunner()
{
    static TVatRegisterEntryRunner runner;
    return runner;
}

} // namespace

TfrmVatRegisterEntry::TfrmVatRegisterEntry(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Wpis ewidencji VAT"), QApplication::applicationName())
{
    // Stays set until ShowEntry clears it at the end, so the handlers connected below do nothing
    // while the form is half built; UpdateTotals, for one, needs the amount fields to exist.
    FLoading = true;
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Wpis ewidencji VAT"));
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    Body()->SetItemStretch(FTabs, 1);
    TLayoutGroup* document = AddGroup(FTabs, QStringLiteral("Dokument"));
    TLayoutGroup* amounts = AddGroup(FTabs, QStringLiteral("Kwoty"));
    TLayoutGroup* markings = AddGroup(FTabs, QStringLiteral("Oznaczenia"));

    // Document tab.
    TLayoutGroup* period = AddPanel(document, TLayoutDirection::Horizontal);
    cbKind = AddCombo(period, QStringLiteral("Ewidencja:"),
                      {VatRegisterKindCaption(TVatRegisterKind::vrkSales), VatRegisterKindCaption(TVatRegisterKind::vrkPurchase)}, 120);
    seYear = new QSpinBox(this);
    // QSpinBox keeps its value inside this range, so the year read back is from 2022 to 2100.
    seYear->setRange(2022, 2100);
    seYear->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddItem(period, seYear, QStringLiteral("Okres ujęcia - rok:"), TLayoutAlign::Left);
    cbMonth = AddCombo(period, QStringLiteral("miesiąc:"), MonthItems(), 170);
    edNumber = AddText(document, QStringLiteral("Numer dokumentu:"), VatRegisterMaxDocumentNumber);
    TLayoutGroup* dates = AddPanel(document, TLayoutDirection::Horizontal);
    deIssueDate = AddDate(dates, QStringLiteral("Data wystawienia:"));
    deDeliveryDate = AddDate(dates, QStringLiteral("Data sprzedaży:"));
    deDeliveryDate->setToolTip(QStringLiteral("Data sprzedaży - tylko gdy inna niż data wystawienia"));
    deReceiptDate = AddDate(dates, QStringLiteral("Data wpływu:"));
    deReceiptDate->setToolTip(QStringLiteral("Data otrzymania dowodu zakupu"));
    TLayoutGroup* type = AddPanel(document, TLayoutDirection::Horizontal);
    // The list starts empty because it depends on the kind; FillDocumentTypes fills it when
    // ShowEntry runs.
    cbDocumentType = AddCombo(type, QStringLiteral("Rodzaj dowodu:"), {}, 380);
    chkImport = AddCheck(type, QStringLiteral("Import towarów (IMP)"));
    TLayoutGroup* counterparty = AddGroup(document, QStringLiteral("Kontrahent"));
    TLayoutGroup* ids = AddPanel(counterparty, TLayoutDirection::Horizontal);
    edCountry = AddText(ids, QStringLiteral("Kod kraju:"), 2, 50);
    edCountry->setToolTip(QStringLiteral("Kod kraju nadania numeru identyfikacji podatkowej (np. DE); Polska - puste lub PL"));
    UpperCaseInput(edCountry);
    edTaxId = AddText(ids, QStringLiteral("NIP / numer VAT:"), VatRegisterMaxTaxId, 200);
    edTaxId->setToolTip(QStringLiteral("NIP lub numer VAT kontrahenta; brak (konsument) - puste"));
    edName = AddText(counterparty, QStringLiteral("Nabywca:"), VatRegisterMaxName);
    TLayoutGroup* ksef = AddGroup(document, QStringLiteral("KSeF"), TLayoutDirection::Horizontal);
    cbKsefMarker = AddCombo(ksef, QStringLiteral("Oznaczenie:"), KsefMarkerChoices(), 150);
    edKsefNumber = AddText(ksef, QStringLiteral("Numer KSeF:"), 35, 320);
    UpperCaseInput(edKsefNumber);
    edNotes = AddText(document, QStringLiteral("Uwagi:"), 512);

    // Amounts tab: three columns of the fields of one kind.
    lblTotals = AddSummaryLabel(amounts);
    lblTotals->setWordWrap(true);
    TLayoutGroup* columnsRow = AddPanel(amounts, TLayoutDirection::Horizontal);
    std::array<TLayoutGroup*, 3> columns{};
    for (TLayoutGroup*& column : columns)
        column = AddPanel(columnsRow, TLayoutDirection::Vertical);
    int salesPosition = 0, purchasePosition = 0;
    for (TJpkField f : AllJpkFields()) {
        const QString code = JpkFieldCode(f);
        const QString caption = JpkFieldCaption(f);
        // Integer division spreads the fields over three columns in order. Sales positions 0 to 9
        // go to column 0, 10 to 19 to column 1 (10 * 3 / 29 = 1) and 20 to 28 to column 2; nine
        // purchase fields split into 3, 3 and 3. The divisors must match the number of fields of
        // each kind: a sales position of 29 would give column 3, past the end of the array.
        const int column = JpkFieldIsSales(f) ? salesPosition++ * 3 / 29 : purchasePosition++ * 3 / 9;
        QLineEdit* edit = AddText(columns[static_cast<std::size_t>(column)], Format(QStringLiteral("%s - %s:"), code, caption), 20, 120);
        // Removing the underscore turns a code such as K_19 into the name edAmount_K19.
        edit->setObjectName(QStringLiteral("edAmount_") + QString(code).remove(u'_'));
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setToolTip(caption);
        if (TLayoutItem* item = TLayoutItem::Of(edit); item && item->CaptionLabel()) {
            item->CaptionLabel()->setWordWrap(true);
            item->CaptionLabel()->setFixedWidth(260);
        }
        // textChanged also fires for setText, so without the check ShowEntry would work out the
        // total again for each field it changes.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!FLoading)
                UpdateTotals();
        });
        // The enum value is the index, so a lookup by field does not depend on the order of
        // AllJpkFields.
        FAmountEdits[static_cast<std::size_t>(f)] = edit;
    }

    // Markings tab (sales only).
    TLayoutGroup* lists = AddPanel(markings, TLayoutDirection::Horizontal);
    TLayoutGroup* gtuColumn = AddPanel(lists, TLayoutDirection::Vertical);
    AddLabel(gtuColumn, QStringLiteral("Grupy towarów i usług:"));
    grdGtu = AddGrid(gtuColumn, 200);
    TAppCheckList::Configure(grdGtu, QStringLiteral("Grupa"));
    TAppCheckList::SetItems(grdGtu, GtuCodes());
    TLayoutGroup* procedureColumn = AddPanel(lists, TLayoutDirection::Vertical);
    AddLabel(procedureColumn, QStringLiteral("Procedury:"));
    grdProcedures = AddGrid(procedureColumn, 200);
    TAppCheckList::Configure(grdProcedures, QStringLiteral("Procedura"));
    TAppCheckList::SetItems(grdProcedures, ProcedureCodes());
    TLayoutGroup* badDebt = AddGroup(markings, QStringLiteral("Ulga na złe długi"));
    chkCorrection89a = AddCheck(badDebt, QStringLiteral("Korekta podstawy opodatkowania (art. 89a - ulga na złe długi)"));
    TLayoutGroup* badDebtDates = AddPanel(badDebt, TLayoutDirection::Horizontal);
    deDueDate = AddDate(badDebtDates, QStringLiteral("Termin płatności (ust. 1):"));
    deDueDate->setToolTip(QStringLiteral("Upływ terminu płatności (art. 89a ust. 1 - zmniejszenie)"));
    dePaymentDate = AddDate(badDebtDates, QStringLiteral("Data zapłaty (ust. 4):"));
    dePaymentDate->setToolTip(QStringLiteral("Zapłata lub zbycie należności (art. 89a ust. 4 - zwiększenie)"));

    // The dialog closes with mrOk only after a successful save; otherwise it stays open for the
    // user to correct the entry.
    btnSave = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    btnSave->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);

    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { cbKindPropertiesChange(); });
    connect(cbDocumentType, &QComboBox::currentIndexChanged, this, [this] { cbDocumentTypePropertiesChange(); });
    connect(chkImport, &QCheckBox::toggled, this, [this] { chkImportPropertiesChange(); });
    connect(cbKsefMarker, &QComboBox::currentIndexChanged, this, [this] {
        if (!FLoading)
            RefreshVisibility();
    });
    connect(chkCorrection89a, &QCheckBox::toggled, this, [this] {
        if (!FLoading)
            RefreshVisibility();
    });
    // The listener captures this, so the destructor has to remove it; a later theme change would
    // otherwise call into a destroyed form.
    AddThemeListener(this, [this] { ApplyColours(); });

    // A blank sales entry for the current month gives the form a full state before Initialize is
    // called.
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    TVatRegisterEntry blank;
    InitVatRegisterEntry(blank, 0, TVatRegisterKind::vrkSales, year, month);
    ShowEntry(blank);
    SetStatus(QString());
}

TfrmVatRegisterEntry::~TfrmVatRegisterEntry() { RemoveThemeListener(this); }

// The kind is locked for a stored entry, so the focus then starts at the year.
QWidget* TfrmVatRegisterEntry::InitialFocus() { return cbKind->isEnabled() ? static_cast<QWidget*>(cbKind) : seYear; }

void TfrmVatRegisterEntry::ApplyColours()
{
    QPalette p = lblTotals->palette();
    p.setColor(QPalette::WindowText, NormalTextColor());
    lblTotals->setPalette(p);
    SetStatus(StatusText(), StatusIsError());
}

// AEntry changes only when the dialog closes with mrOk; after a cancel the caller's record is as
// it was.
bool TfrmVatRegisterEntry::Execute(TVatRegisterRepository* ARepository, TVatRegisterEntry& AEntry, const TCompany& ACompany)
{
    TfrmVatRegisterEntry form;
    form.Initialize(ARepository, AEntry, ACompany);
    if (form.exec() != mrOk)
        return false;
    AEntry = form.FEntry;
    return true;
}

void TfrmVatRegisterEntry::Initialize(TVatRegisterRepository* ARepository, const TVatRegisterEntry& AEntry, const TCompany& ACompany)
{
    FRepository = ARepository;
    FCompany = ACompany;
    // The subtitle has to be set before ShowEntry, which writes a new title but passes on the
    // subtitle it finds.
    SetTitle(TitleText(), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    ShowEntry(AEntry);
}

// Index 1 is purchase; anything else, also -1 for no selection, counts as sales. This follows the
// order of the items given to cbKind in the constructor.
TVatRegisterKind TfrmVatRegisterEntry::Kind() const
{
    return cbKind->currentIndex() == 1 ? TVatRegisterKind::vrkPurchase : TVatRegisterKind::vrkSales;
}

QTabWidget* TfrmVatRegisterEntry::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

int TfrmVatRegisterEntry::CurrentTab() const { return Tabs()->currentIndex(); }

void TfrmVatRegisterEntry::ShowTab(int AIndex) { Tabs()->setCurrentIndex(AIndex); }

QString TfrmVatRegisterEntry::TotalsText() const { return lblTotals->text(); }

// The item index is the enum value of the document type, so ShowEntry and TryGetEdited cast
// between them directly. One upper bound, the last sales value, serves both kinds, so the purchase
// enum has to run over the same values. Refilling moves the current index and fires the combo's
// signal, which is why both callers set FLoading first.
void TfrmVatRegisterEntry::FillDocumentTypes(TVatRegisterKind AKind)
{
    QStringList items;
    for (int i = 0; i <= static_cast<int>(TJpkSalesDocument::jsdReceiptInvoice); ++i)
        items << (AKind == TVatRegisterKind::vrkPurchase ? JpkPurchaseDocumentCaption(static_cast<TJpkPurchaseDocument>(i))
                                                         : JpkSalesDocumentCaption(static_cast<TJpkSalesDocument>(i)));
    cbDocumentType->clear();
    cbDocumentType->addItems(items);
    cbDocumentType->setCurrentIndex(0);
}

void TfrmVatRegisterEntry::ShowEntry(const TVatRegisterEntry& AEntry)
{
    FLoading = true;
    FEntry = AEntry;
    const TVatRegisterEntry& e = FEntry;
    const bool purchase = e.Kind == TVatRegisterKind::vrkPurchase;
    cbKind->setCurrentIndex(purchase ? 1 : 0);
    // Document types and amount fields differ by kind, so the kind can be chosen only while the
    // entry has no Id yet.
    SetControlEnabled(cbKind, e.Id == 0);
    // Must come before the document type is selected below, since that index has a meaning only in
    // the list of the right kind.
    FillDocumentTypes(e.Kind);
    QString title = e.Id == 0 ? QStringLiteral("Nowy wpis ewidencji VAT") : QStringLiteral("Wpis ewidencji VAT");
    if (e.Source == TVatRegisterSource::vrsSalesInvoice)
        title += QStringLiteral(" (z faktury)");
    SetTitle(title, SubtitleText());
    seYear->setValue(e.Year);
    // A month outside 1 to 12 leaves the combo without a selection (-1), which TryGetEdited reads
    // back as month 0.
    cbMonth->setCurrentIndex(e.Month >= 1 && e.Month <= 12 ? e.Month - 1 : -1);
    edNumber->setText(e.DocumentNumber);
    ShowDate(deIssueDate, e.IssueDate);
    ShowDate(deDeliveryDate, e.DeliveryDate);
    ShowDate(deReceiptDate, e.ReceiptDate);
    cbDocumentType->setCurrentIndex(purchase ? static_cast<int>(e.PurchaseDocument) : static_cast<int>(e.SalesDocument));
    chkImport->setChecked(e.Import);
    edCountry->setText(e.CounterpartyCountry);
    // The word "brak", in capitals or not, marks a missing number and is shown as an empty field,
    // in line with the tooltip.
    edTaxId->setText(e.CounterpartyTaxId.compare(QLatin1String("brak"), Qt::CaseInsensitive) == 0 ? QString() : e.CounterpartyTaxId);
    edName->setText(e.CounterpartyName);
    cbKsefMarker->setCurrentIndex(KsefMarkerChoiceIndex(e.KsefMarker));
    edKsefNumber->setText(e.KsefNumber);
    edNotes->setText(e.Notes);
    for (int g = JpkGtuFirst; g <= JpkGtuLast; ++g)
        TAppCheckList::SetChecked(grdGtu, g - JpkGtuFirst, e.Gtu.Contains(g));
    for (int i = 0; i < JpkProcedureCount; ++i)
        TAppCheckList::SetChecked(grdProcedures, i, e.Procedures.Contains(static_cast<TJpkProcedure>(i)));
    chkCorrection89a->setChecked(e.Correction89a);
    ShowDate(deDueDate, e.Correction89aDueDate);
    ShowDate(dePaymentDate, e.Correction89aPaymentDate);
    for (TJpkField f : AllJpkFields()) {
        const Currency amount = e.Amounts.GetValue(f);
        // Zero amounts are left blank, so only fields with a value show a number.
        AmountEdit(f)->setText(amount.IsZero() ? QString() : FormatVatAmount(amount));
    }
    // The handlers were silent during the fill, so visibility and total are brought up to date
    // once, here.
    FLoading = false;
    RefreshVisibility();
    UpdateTotals();
}

void TfrmVatRegisterEntry::RefreshVisibility()
{
    const bool sales = Kind() == TVatRegisterKind::vrkSales;
    SetControlVisible(deDeliveryDate, sales);
    SetControlVisible(deReceiptDate, !sales);
    SetControlVisible(chkImport, !sales);
    Tabs()->setTabVisible(TabMarkings, sales);
    if (TLayoutItem* item = TLayoutItem::Of(deIssueDate); item && item->CaptionLabel())
        item->CaptionLabel()->setText(sales ? QStringLiteral("Data wystawienia:") : QStringLiteral("Data zakupu (wystawienia):"));
    if (TLayoutItem* item = TLayoutItem::Of(edName); item && item->CaptionLabel())
        item->CaptionLabel()->setText(sales ? QStringLiteral("Nabywca:") : QStringLiteral("Dostawca:"));
    // A field is shown when its kind equals the entry's. For a purchase, sales is false, so a
    // purchase field gives false == false and is visible.
    for (TJpkField f : AllJpkFields())
        SetControlVisible(AmountEdit(f), JpkFieldIsSales(f) == sales);
    SetControlEnabled(edKsefNumber, cbKsefMarker->currentIndex() == KsefChoiceKsef);
    SetControlEnabled(deDueDate, chkCorrection89a->isChecked());
    SetControlEnabled(dePaymentDate, chkCorrection89a->isChecked());
}

void TfrmVatRegisterEntry::cbKindPropertiesChange()
{
    if (FLoading)
        return;
    // Refilling the list moves its selection; with the flag set, the document type handler does
    // not run and cannot change the KSeF choice on the way.
    FLoading = true;
    FillDocumentTypes(Kind());
    FLoading = false;
    RefreshVisibility();
    UpdateTotals();
}

// Types 1 and 2 for sales and type 3 for purchases switch the KSeF marker to KsefChoiceOther. This
// works in one direction: picking another type later leaves the marker as it is.
void TfrmVatRegisterEntry::cbDocumentTypePropertiesChange()
{
    if (FLoading)
        return;
    const int index = cbDocumentType->currentIndex();
    const bool other = Kind() == TVatRegisterKind::vrkSales ? (index == 1 || index == 2) : index == 3;
    if (other)
        cbKsefMarker->setCurrentIndex(KsefChoiceOther);
    RefreshVisibility();
}

void TfrmVatRegisterEntry::chkImportPropertiesChange()
{
    if (FLoading)
        return;
    // A change of the marker fires its own handler, which refreshes the KSeF number field, so no
    // call is needed here. Clearing the box leaves the marker alone.
    if (chkImport->isChecked())
        cbKsefMarker->setCurrentIndex(KsefChoiceOther);
}

// Builds the record in a local copy and assigns AEntry only at the end, so a false result leaves
// AEntry untouched and AError names the field. Starting from FEntry keeps values that have no
// control here, such as Id and Source.
bool TfrmVatRegisterEntry::TryGetEdited(TVatRegisterEntry& AEntry, QString& AError) const
{
    AError.clear();
    TVatRegisterEntry e = FEntry;
    e.Kind = Kind();
    const bool purchase = e.Kind == TVatRegisterKind::vrkPurchase;
    e.Year = seYear->value();
    e.Month = cbMonth->currentIndex() + 1;
    e.DocumentNumber = edNumber->text();
    e.CounterpartyCountry = edCountry->text();
    e.CounterpartyTaxId = edTaxId->text();
    e.CounterpartyName = edName->text();
    e.KsefNumber = edKsefNumber->text();
    e.Notes = edNotes->text();
    e.IssueDate = EditDate(deIssueDate);
    e.DeliveryDate = EditDate(deDeliveryDate);
    e.ReceiptDate = EditDate(deReceiptDate);
    e.SalesDocument = TJpkSalesDocument::jsdNone;
    e.PurchaseDocument = TJpkPurchaseDocument::jpdNone;
    const int type = cbDocumentType->currentIndex();
    // Both types were reset above, and just the one of the current kind is set. The range check
    // also covers -1, no selection, so no invalid value is cast.
    if (type >= 0 && type <= static_cast<int>(TJpkSalesDocument::jsdReceiptInvoice)) {
        if (purchase)
            e.PurchaseDocument = static_cast<TJpkPurchaseDocument>(type);
        else
            e.SalesDocument = static_cast<TJpkSalesDocument>(type);
    }
    // The number goes in together with the choice, so KsefNumber has to be filled before this
    // line.
    e.KsefMarker = KsefMarkerFromChoice(cbKsefMarker->currentIndex(), e.KsefNumber);
    // The set came along with the copy of FEntry; without emptying it, a code the user has
    // unticked would stay in the record. The same holds for Procedures.
    e.Gtu.Clear();
    for (int g = JpkGtuFirst; g <= JpkGtuLast; ++g)
        if (TAppCheckList::IsChecked(grdGtu, g - JpkGtuFirst))
            e.Gtu.Include(g);
    e.Procedures.Clear();
    for (int i = 0; i < JpkProcedureCount; ++i)
        if (TAppCheckList::IsChecked(grdProcedures, i))
            e.Procedures.Include(static_cast<TJpkProcedure>(i));
    e.Import = chkImport->isChecked();
    e.Correction89a = chkCorrection89a->isChecked();
    e.Correction89aDueDate = EditDate(deDueDate);
    e.Correction89aPaymentDate = EditDate(dePaymentDate);
    e.Amounts.Clear();
    for (TJpkField f : AllJpkFields()) {
        // Skips the fields of the other kind: they are hidden but may still hold text typed before
        // the kind was switched. As Amounts was cleared just above, such leftovers do not get into
        // the record.
        if (JpkFieldIsSales(f) == purchase)
            continue;
        Currency amount;
        if (!TryParseVatAmount(AmountEdit(f)->text(), amount, false)) {
            AError = Format(QStringLiteral("Nieprawidłowa kwota w polu %s (%s)."), JpkFieldCode(f), JpkFieldCaption(f));
            return false;
        }
        e.Amounts.SetValue(f, amount);
    }
    AEntry = e;
    return true;
}

// Reads the controls the same way as Save, so the tax shown belongs to the record that would be
// stored. While an amount cannot be parsed, the error text takes the place of the total.
void TfrmVatRegisterEntry::UpdateTotals()
{
    TVatRegisterEntry e;
    QString error;
    if (!TryGetEdited(e, error)) {
        lblTotals->setText(error);
        return;
    }
    lblTotals->setText(e.Kind == TVatRegisterKind::vrkSales
                           ? Format(QStringLiteral("Podatek należny: %s zł."), FormatVatAmount(e.Amounts.OutputTax()))
                           : Format(QStringLiteral("Podatek naliczony: %s zł."), FormatVatAmount(e.Amounts.InputTax())));
}

// Takes the user to the control behind a validation error. vrfNone returns at once, so the current
// tab stays in front.
void TfrmVatRegisterEntry::FocusField(TVatRegisterField AField)
{
    using enum TVatRegisterField;
    const bool sales = Kind() == TVatRegisterKind::vrkSales;
    QWidget* control = nullptr;
    int tab = TabDocument;
    switch (AField) {
    case vrfPeriod: control = cbMonth; break;
    case vrfDocumentNumber: control = edNumber; break;
    case vrfIssueDate: control = deIssueDate; break;
    case vrfDeliveryDate: control = deDeliveryDate; break;
    case vrfReceiptDate: control = deReceiptDate; break;
    case vrfCounterpartyCountry: control = edCountry; break;
    case vrfCounterpartyTaxId: control = edTaxId; break;
    case vrfCounterpartyName: control = edName; break;
    case vrfKsef:
        // The number field is enabled only for this choice; otherwise the combo gets the focus.
        control = cbKsefMarker->currentIndex() == KsefChoiceKsef ? static_cast<QWidget*>(edKsefNumber) : cbKsefMarker;
        break;
    case vrfDocumentType: control = cbDocumentType; break;
    case vrfCorrection:
        control = chkCorrection89a;
        tab = TabMarkings;
        break;
    case vrfAmounts:
        // One field has to stand for all the amounts, so each kind uses one that is visible for
        // it.
        control = AmountEdit(sales ? TJpkField::jf19 : TJpkField::jf42);
        tab = TabAmounts;
        break;
    case vrfNone: return;
    }
    // QTabWidget hides the pages that are not current, so the tab has to be switched before the
    // visibility test below. A control hidden for this kind, such as the delivery date of a
    // purchase, gets no focus.
    ShowTab(tab);
    if (control && control->isVisibleTo(this) && control->isEnabled())
        FocusControl(control);
}

bool TfrmVatRegisterEntry::Save()
{
    // A mistyped date would otherwise be stored as no date.
    if (!CheckDateFields())
        return false;
    TVatRegisterEntry edited;
    QString error;
    if (!TryGetEdited(edited, error)) {
        SetStatus(error, true);
        // TryGetEdited fails only on an amount, so this is the tab that holds the wrong field.
        ShowTab(TabAmounts);
        return false;
    }
    const TVatRegisterValidationResult check = ValidateVatRegisterEntry(edited);
    if (check.HasError()) {
        SetStatus(check.Message, true);
        FocusField(check.Field);
        return false;
    }
    if (!FRepository) {
        SetStatus(QStringLiteral("Brak ewidencji VAT do zapisu wpisu."), true);
        return false;
    }
    // A failure of these three types ends the method with false, so the dialog stays open and
    // FEntry still holds the previous record.
    if (!CatchToStatus<EVatRegisterError, ECompanyError, ESessionRights>(*this, [&] {
        FRepository->Save(edited);
    }))
        return false;
    FEntry = edited;
    SetStatus(QStringLiteral("Zapisano wpis ") + FEntry.DocumentNumber + u'.');
    return true;
}

// Setting an empty runner brings the real dialog back, because RunVatRegisterEntry tests the
// runner before it calls it.
void SetVatRegisterEntryRunner(TVatRegisterEntryRunner ARunner) { EntryRunner() = std::move(ARunner); }

// Callers that come through here and not through Execute can have the dialog replaced, for example
// by a function that fills AEntry without showing a window.
bool RunVatRegisterEntry(TVatRegisterRepository* ARepository, TVatRegisterEntry& AEntry, const TCompany& ACompany)
{
    if (EntryRunner())
        return EntryRunner()(ARepository, AEntry, ACompany);
    return TfrmVatRegisterEntry::Execute(ARepository, AEntry, ACompany);
}
