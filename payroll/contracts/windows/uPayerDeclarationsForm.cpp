/*
 * Builds a six-tab window for an employer's ZUS and PIT duties: monthly contributions, ZUS
 * registrations, yearly tax, PIT-11, transfers and the history of sent declarations. The Load
 * methods query for the chosen period or filter, keep the result in a member such as FZus, FTax or
 * FPayments, and fill a grid from it. The KEDU, PIT, print and transfer actions then work from
 * that kept result, so what is written is what was last loaded. A PIT document is built and
 * checked against its schema before it is saved or sent, and a send also needs the send right and
 * no earlier accepted original. Dialogs, file writing, the gateway and transfer creation are
 * replaceable functions, and several may stay unset, which switches the matching action off.
 */
#include "payroll/contracts/windows/uPayerDeclarationsForm.h"

#include "db/uAppDateText.h"
#include "payroll/contracts/windows/uContractFormParts.h"
#include "payroll/contracts/windows/uContractPit11Print.h"
#include "payroll/declarations/uPayerRegistrationKedu.h"
#include "payroll/model/uPayroll.h"
#include "payroll/storage/uPayrollRepository.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/WholeFile.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "refdata/calendar/uTaxCalendar.h"
#include "ui/uAppBodyTabs.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppFileFolder.h"
#include "ui/uAppGridSearch.h"
#include "ui/uAppCatchToStatus.h"

#include <QCheckBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace {

using enum TAppIcon;

// The order has to match the AddGridColumn calls in BuildZusTab, because cells are addressed by
// these positions. zcFirstAmount is 6 and stands for the first of twelve amount columns, 6 to 17,
// which LoadZus fills by offset.
enum TZusColumn { zcNo, zcPerson, zcPesel, zcCode, zcSource, zcWorkTime, zcFirstAmount };
// Same order as the columns added in BuildRegistrationTab. rcNo holds the 1-based position in
// FVisibleRegistrations, which FocusedRegistration and SavePendingKedu turn back into an index.
enum TRegistrationColumn { rcNo, rcDocument, rcPerson, rcTitle, rcContract, rcCode, rcFrom, rcDue, rcFiled, rcState, rcNotes };
// Same order as the columns added in BuildTaxTab. The four amounts, tcEmployment to tcLumpSum, are
// added there by one loop over captions, so a new amount has to be placed in both.
enum TTaxColumn { tcMonth, tcName, tcTaxpayers, tcEmployment, tcContracts, tcTotal, tcLumpSum, tcDeadline };
// Same order as the columns added in BuildPit11Tab. pcId carries the person's id, not a row
// number, and SelectedPit11Index searches by it.
enum TPit11Column { pcId, pcPerson, pcPesel, pcEmployment, pcContracts, pcCosts, pcSocial, pcHealth, pcAdvance, pcNotes };
// Same order as the columns added in BuildPaymentTab.
enum TPaymentColumn { ycNo, ycKind, ycRecipient, ycAccount, ycAmount, ycDue, ycTitle, ycState };
// Same order as the columns added in BuildSendTab. scId carries the id of the stored send, by
// which the UPO actions read the record again.
enum TSendColumn { scId, scDocument, scYear, scPerson, scCorrection, scGateway, scReference, scState, scSentAt, scSentBy };

// A format, not a finished text: %d takes the tax year in TaxDeclaration.
const QString Pit8ARRefusal = QString::fromUtf8("W %d r. nie pobrano podatku zryczałtowanego - PIT-8AR nie składa się.");

// Keeps the Currency type inside the variant, so an amount cell holds the amount itself and not a
// text made of it.
QVariant Money(Currency AValue) { return QVariant::fromValue(AValue); }

// Gives back the label it was passed, so a summary can be created, wrapped and stored in one
// expression.
QLabel* WrappedSummary(QLabel* ALabel)
{
    ALabel->setWordWrap(true);
    return ALabel;
}

// One place for what the grids of all tabs share, above all that they are read-only: data changes
// through the buttons, not in the cells.
TGridTableView* NewGrid(TAppCodeForm* AForm, TLayoutGroup* AParent)
{
    TGridTableView* view = AForm->AddGrid(AParent, 320);
    SetupReadOnlyGrid(view);
    return view;
}

// Accepts ASCII letters and digits. The bound on the code matters because isLetterOrNumber is also
// true for letters such as "ż" (U+017C), which must not reach a file name here.
bool IsLetterOrDigit(QChar AChar) { return AChar.isLetterOrNumber() && AChar.unicode() < 0x80; }

} // namespace

// Proposes the file name of a UPO from the document, the year and the gateway's reference. In the
// reference, characters other than ASCII letters, digits, "-" and "_" become "_": PIT-11 for 2024
// with the reference "ab/12:3" gives UPO_PIT-11_2024_ab_12_3.xml. The replacement is one for one,
// so the length of the reference stays, but two references may end up with the same name.
QString PayerUpoFileName(const TPayerSend& ASend)
{
    // A copy, because the characters are replaced in place and the send record is const.
    QString reference = ASend.ReferenceId;
    for (QChar& c : reference)
        if (!IsLetterOrDigit(c) && c != u'-' && c != u'_')
            c = u'_';
    return Format(QStringLiteral("UPO_%s_%d_%s.xml"), ASend.Document, ASend.Year, reference);
}

// The order of the steps matters. FToday comes before the tabs, since the year lists are computed
// from it. The tabs come before any load, since a load updates buttons that belong to other tabs.
// The starting periods are set before the signals are connected, so the closing RefreshAll is the
// first and only load while the window is built. AToday 0 means the current date.
TfrmPayerDeclarations::TfrmPayerDeclarations(QWidget* AOwner, TPayrollRepository* ARepository, const TCompany& ACompany,
                                             const TCivilContractAccess& AAccess, TDateTime AToday)
    : TAppCodeForm(AOwner, QString::fromUtf8("ZUS i PIT płatnika"), Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FCompany(ACompany), FAccess(AAccess)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno ZUS i PIT płatnika wymaga repozytorium kadr i płac."));
    // Asks for a path, starting from the folder used last. A cancelled dialog gives an empty path,
    // which SaveXmlFile takes as "not saved". A name typed without a suffix gets ".xml": "zus"
    // becomes "zus.xml", while "zus.txt" is left as typed.
    SaveDialog = [this](const QString& AName) {
        QString path = QFileDialog::getSaveFileName(this, QString(), InAppLastFolder(AName), QStringLiteral("Pliki XML (*.xml)"));
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".xml");
        // The folder is remembered for a real choice only, so a cancelled dialog does not disturb
        // the stored one.
        if (!path.isEmpty())
            RememberAppFolder(path);
        return path;
    };
    // The default writer. A replacement need not set FSavedPath; SaveNamedXml then goes on with
    // the proposed name.
    SaveXml = [this](const QString& AName, const QString& AXml) { return SaveXmlFile(AName, AXml); };
    Confirm = ContractConfirm(QString::fromUtf8("ZUS i PIT płatnika"), QString::fromUtf8("Oznacz jako złożone"));
    // The panel must exist before the first send or UPO request, because those methods use FPanel
    // without testing it.
    BuildSendPanel();
    ShowDocument = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    // Whole days only: the fraction of a TDateTime is the time of day, so 45000.75 becomes 45000.
    // Due dates are compared with this value and filings are stored with it.
    FToday = AToday == 0 ? Date() : TDateTime(std::floor(AToday));
    // Read once. The file, filing and transfer actions test this flag again themselves, so a
    // disabled button is not their only guard.
    FCanEdit = FAccess.CanPrepareDeclarations();
    resize(1200, 620);

    FTabs = AddBodyTabs(this);
    // All six tabs have to be built before the first load: LoadZus ends in UpdateFileActions,
    // which touches buttons of the registration, tax, PIT-11 and send tabs.
    BuildZusTab();
    BuildRegistrationTab();
    BuildTaxTab();
    BuildPit11Tab();
    BuildPaymentTab();
    BuildSendTab();

    const QDate today = ToQDate(FToday);
    // Contributions are settled for the month before. Stepping back from the first day carries the
    // year too: 15 January 2025 gives 1 December 2024, so both the year and the month are taken
    // from prev.
    const QDate prev = QDate(today.year(), today.month(), 1).addMonths(-1);
    SelectYear(FZusYear, prev.year());
    FZusMonth->setCurrentIndex(prev.month() - 1);
    SelectYear(FTaxYear, today.year());
    // PIT-11 is prepared after the year has closed, so its tab opens on last year, while the tax
    // tab opens on the running one.
    SelectYear(FPit11Year, today.year() - 1);
    SelectYear(FPaymentYear, prev.year());
    FPaymentMonth->setCurrentIndex(prev.month() - 1);
    // This is the year the declaration is about, not the year it was sent in, hence last year here
    // as well.
    SelectYear(FSendYear, today.year() - 1);
    // Connected only now. Earlier, each SelectYear or setCurrentIndex above could have started a
    // load of its own.
    connect(FSendYear, &QComboBox::currentIndexChanged, this, [this] { LoadSends(); });
    connect(FPaymentYear, &QComboBox::currentIndexChanged, this, [this] { LoadPayments(); });
    connect(FPaymentMonth, &QComboBox::currentIndexChanged, this, [this] { LoadPayments(); });
    connect(FZusYear, &QComboBox::currentIndexChanged, this, [this] { LoadZus(); });
    connect(FZusMonth, &QComboBox::currentIndexChanged, this, [this] { LoadZus(); });
    connect(FTaxYear, &QComboBox::currentIndexChanged, this, [this] { LoadTax(); });
    connect(FPit11Year, &QComboBox::currentIndexChanged, this, [this] { LoadPit11(); });

    // Names the producing program in the KEDU files; SaveKedu and WriteRegistrationKedu both pass
    // it on.
    KeduProgram = {QStringLiteral("QEV Software"), QString::fromUtf8("Pelvan i Płace"), QStringLiteral("1.0")};
    // Set once here, because UpdateFileActions does not handle this button.
    FFiledButton->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(QString::fromUtf8("Tylko podgląd - pliki i zgłoszenia wymagają prawa zmian deklaracji płatnika."));
    RefreshAll();
}

TLayoutGroup* TfrmPayerDeclarations::AddTab(const QString& ACaption)
{
    return AddGroup(FTabs, ACaption);
}

// Creates a tab whose top row starts with a year list. The row and the combo come back through the
// reference parameters, so the caller can add its own buttons to the same row and keep the combo
// in its member.
TLayoutGroup* TfrmPayerDeclarations::AddYearTab(const QString& ACaption, const QString& AYearName, TLayoutGroup*& ARow,
                                               TFilterComboBox*& AYear)
{
    TLayoutGroup* tab = AddTab(ACaption);
    ARow = AddPanel(tab, TLayoutDirection::Horizontal);
    AYear = AddYearCombo(ARow, QStringLiteral("Rok:"));
    AYear->setObjectName(AYearName);
    return tab;
}

// Not editable, so the current text is one of the listed years or empty; ComboYear deals with the
// empty case.
TFilterComboBox* TfrmPayerDeclarations::AddYearCombo(TLayoutGroup* ARow, const QString& ACaption)
{
    TFilterComboBox* combo = AddCombo(ARow, ACaption, YearItems(), 90);
    combo->setEditable(false);
    return combo;
}

// Months are listed from January, so the index is the month less one. The loads add 1 and the
// setters subtract it.
TFilterComboBox* TfrmPayerDeclarations::AddMonthCombo(TLayoutGroup* ARow)
{
    TFilterComboBox* combo = AddCombo(ARow, QString::fromUtf8("Miesiąc:"), PayrollMonthNames(), 140);
    combo->setEditable(false);
    return combo;
}

// Newest first, from next year down to 2019. With today in 2025 that is 2026, 2025 and so on to
// 2019, eight entries. FToday must already be set.
QStringList TfrmPayerDeclarations::YearItems() const
{
    QStringList items;
    for (int year = ToQDate(FToday).year() + 1; year >= 2019; --year)
        items << QString::number(year);
    return items;
}

// Falls back to the current year when nothing is selected, which happens after SelectYear was
// given a year outside the list.
int TfrmPayerDeclarations::ComboYear(const TFilterComboBox* ACombo) const
{
    bool ok = false;
    const int year = ACombo->currentText().trimmed().toInt(&ok);
    return ok ? year : ToQDate(FToday).year();
}

// findText gives -1 for a year that is not listed, and setting that index clears the selection.
// The next load then shows the current year through ComboYear instead of the year asked for.
void TfrmPayerDeclarations::SelectYear(TFilterComboBox* ACombo, int AYear)
{
    ACombo->setCurrentIndex(ACombo->findText(QString::number(AYear)));
}

// Loads all tabs, not just the visible one, since they draw on the same payroll data. The refresh
// button sits on the first tab but serves the whole window.
void TfrmPayerDeclarations::RefreshAll()
{
    LoadZus();
    LoadRegistrations();
    LoadTax();
    LoadPit11();
    LoadPayments();
    LoadSends();
}

// A non-empty text means that the month's DRA is handled elsewhere: the KEDU button disappears,
// SaveKedu refuses with this text and the summary ends with it. An empty or blank text brings the
// button back. The figures are not queried again, only the summary text is rebuilt from FZus.
void TfrmPayerDeclarations::SetProgramDraInfo(const QString& AValue)
{
    FProgramDraInfo = AValue.trimmed();
    SetControlVisible(FKeduButton, FProgramDraInfo.isEmpty());
    FZusSummary->setText(ZusSummaryText());
}

// An empty function hides the three send buttons; setting one shows them, enabled according to the
// send right.
void TfrmPayerDeclarations::SetSendDocument(TPayerSendDocumentFunc AValue)
{
    FSendDocument = std::move(AValue);
    UpdateSendActions();
}

// Goes by the right and not by the data. Whether there is anything to write is decided in the
// actions, which explain a refusal in the status line, as for a PIT-8AR without lump-sum tax.
void TfrmPayerDeclarations::UpdateFileActions()
{
    for (QPushButton* button : {FKeduButton, FRegistrationKeduButton, FPendingKeduButton, FPit4RButton, FPit8ARButton, FPit11Button})
        button->setEnabled(FCanEdit);
    // Printing changes nothing, so a user with a view-only right keeps it.
    FPrintPit11Button->setEnabled(true);
    UpdateSendActions();
}

// Prepares the shared send panel with this window's texts and hooks. The hooks are lambdas that
// read FAccess and SaveXml at the time of the call, so replacing SaveXml later also takes effect
// for the UPO.
void TfrmPayerDeclarations::BuildSendPanel()
{
    TOfficialFileKind kind;
    kind.Title = QStringLiteral("e-Deklaracje");
    kind.NoSendRight = QString::fromUtf8("Wysyłka deklaracji wymaga prawa „Wysyłka” do deklaracji płatnika.");
    FPanel = std::make_unique<TOfficialSendPanel>(*this, std::move(kind));
    FPanel->SendRight = [this] { return FAccess.CanSendDeclarations(); };
    // The UPO goes through the window's replaceable writer, which reports its own failures.
    FPanel->FileSaver = [this](const QString& AName, const QString& AText) { return SaveXml && SaveXml(AName, AText); };
}

// Needs both the right and a send function; UpdateSendActions enables the three send buttons by
// it.
bool TfrmPayerDeclarations::SendAllowed() const
{
    return FAccess.CanSendDeclarations() && FSendDocument != nullptr;
}

// Two different functions are tested: FSendDocument for sending and RequestUpo for the state of a
// send. A send button without its function is hidden, while the UPO button is only disabled.
// RequestUpo is looked at here alone for that button, so after it is assigned the button follows
// at the next load or refresh.
void TfrmPayerDeclarations::UpdateSendActions()
{
    for (QPushButton* button : {FSendPit4RButton, FSendPit8ARButton, FSendPit11Button}) {
        SetControlVisible(button, FSendDocument != nullptr);
        button->setEnabled(SendAllowed());
    }
    FUpoButton->setEnabled(FAccess.CanSendDeclarations() && RequestUpo != nullptr);
    // Saving a UPO already stored needs neither the send right nor the gateway.
    FSaveUpoButton->setEnabled(true);
}

// False both for a cancelled dialog and for a failed write; the failure is put in the status line,
// the cancel leaves it untouched. The text is written as UTF-8.
bool TfrmPayerDeclarations::SaveXmlFile(const QString& AFileName, const QString& AXml)
{
    const QString path = SaveDialog ? SaveDialog(AFileName) : QString();
    if (path.isEmpty())
        return false;
    if (!CatchToStatus<EStreamError>(*this, [&] { WriteWholeFile(path, AXml.toUtf8()); }))
        return false;
    // Set only after the write succeeded. SaveNamedXml reads it to learn which name the user
    // really chose.
    FSavedPath = path;
    return true;
}

// AName goes in as the proposed name and comes back as the name of the file written, for the
// status text. If PIT-4R_2024.xml is proposed and the user picks korekta.xml, AName ends as
// korekta.xml. On false it is unchanged.
bool TfrmPayerDeclarations::SaveNamedXml(QString& AName, const QString& AXml)
{
    // Without this, a replaced writer that does not set FSavedPath would make the message name the
    // file of an earlier save.
    FSavedPath.clear();
    if (!SaveXml || !SaveXml(AName, AXml))
        return false;
    if (!FSavedPath.isEmpty())
        AName = QFileInfo(FSavedPath).fileName();
    return true;
}

// ---- ZUS za miesiąc

void TfrmPayerDeclarations::BuildZusTab()
{
    // AddYearTab fills row, and the month list, the buttons and the search box are then added to
    // that same row.
    TLayoutGroup* row = nullptr;
    TLayoutGroup* tab = AddYearTab(QString::fromUtf8("ZUS za miesiąc"), QStringLiteral("cmbZusYear"), row, FZusYear);
    FZusMonth = AddMonthCombo(row);
    FZusMonth->setObjectName(QStringLiteral("cmbZusMonth"));
    FKeduButton = AddButton(row, QStringLiteral("Zapisz plik KEDU (DRA i RCA)..."), aiSave, [this] { SaveKedu(); });
    AddButton(row, QString::fromUtf8("Odśwież"), aiRefresh, [this] { RefreshAll(); });
    FZusView = NewGrid(this, tab);
    FGridSearch = new TAppGridSearch(this, row, {FZusView}, 200);
    AddGridColumn(FZusView, QStringLiteral("Lp."), TGridValueType::Integer, 0, true);
    AddGridColumn(FZusView, QStringLiteral("Osoba"), TGridValueType::String, 180);
    AddGridColumn(FZusView, QStringLiteral("PESEL"), TGridValueType::String, 100);
    AddGridColumn(FZusView, QString::fromUtf8("Kod tytułu"), TGridValueType::String, 80);
    AddGridColumn(FZusView, QString::fromUtf8("Źródło"), TGridValueType::String, 130);
    AddGridColumn(FZusView, QStringLiteral("Etat"), TGridValueType::String, 50);
    // Twelve captions in the order of the amounts array in LoadZus. The two lists are tied by
    // position alone, so a column added to one must be added at the same place in the other.
    for (const char* caption : {"Podstawa emer. i rent.", "Podstawa chor. i wyp.", "Podstawa zdrowotna", "Emerytalna", "Rentowe", "Chorobowa",
                                "Wypadkowa", "Zdrowotna", "FP i FS", "FGŚP", "Razem", "Wpłata PPK pracodawcy"})
        AddGridAmountColumn(FZusView, QString::fromUtf8(caption), 100);
    FZusSummary = WrappedSummary(AddSummaryLabel(tab));
}

// Sets the year and the month with their signals held back. The caller has to run the load itself,
// because nothing else will after this.
void TfrmPayerDeclarations::SelectPeriod(TFilterComboBox* AYearCombo, TFilterComboBox* AMonthCombo, int AYear, int AMonth)
{
    // One load after both are set, not one per drop-down.
    const QSignalBlocker year(AYearCombo);
    // Both blockers last until the method returns and then let the signals through again.
    const QSignalBlocker month(AMonthCombo);
    SelectYear(AYearCombo, AYear);
    AMonthCombo->setCurrentIndex(AMonth - 1);
}

// Shows the given month; AMonth counts from 1.
void TfrmPayerDeclarations::SetZusPeriod(int AYear, int AMonth)
{
    SelectPeriod(FZusYear, FZusMonth, AYear, AMonth);
    LoadZus();
}

// Reads the month chosen in the drop-downs into FZus and shows it. SaveKedu later writes FZus as
// it stands, so the file and the grid cannot differ.
void TfrmPayerDeclarations::LoadZus()
{
    const int year = ComboYear(FZusYear);
    const int month = FZusMonth->currentIndex() + 1;
    FZus = TPayerDeclarations::ZusMonth(*FRepository, FCompany.Id, year, month);
    SetGridRowCount(FZusView, FZus.Reports.size());
    for (int i = 0; i < FZus.Reports.size(); ++i) {
        const TPayerZusReport& r = FZus.Reports[i];
        const TContractZusReport& t = r.Report;
        SetGridValue(FZusView, i, zcNo, i + 1);
        SetGridValue(FZusView, i, zcPerson, t.Person.LastFirstName());
        SetGridValue(FZusView, i, zcPesel, t.Person.Pesel);
        SetGridValue(FZusView, i, zcCode, t.InsuranceCode);
        SetGridValue(FZusView, i, zcSource, r.Description());
        // A denominator below 1 means that no working-time fraction applies, and the cell stays
        // empty.
        SetGridValue(FZusView, i, zcWorkTime,
                     r.WorkTimeDenominator >= 1 ? WorkTimeText(r.WorkTimeNumerator, r.WorkTimeDenominator) : QString());
        // Pension and disability are shown as one sum of the insured person's part, the payer's
        // part and the part paid by the budget: 100, 100 and 50 appear as 250. Health adds its
        // budget part in the same way. The employer's PPK payment comes last, after the total,
        // because it is not a ZUS contribution.
        const Currency amounts[] = {t.PensionBase,
                                    t.SocialBase,
                                    t.HealthBase,
                                    t.PensionInsured + t.PensionPayer + r.PensionBudget,
                                    t.DisabilityInsured + t.DisabilityPayer + r.DisabilityBudget,
                                    t.Sickness,
                                    t.Accident,
                                    t.Health + r.HealthBudget,
                                    t.LaborFund,
                                    t.Fgsp,
                                    t.ZusTotal(),
                                    r.PpkEmployer};
        // Index 0 goes to column 6 and index 11 to column 17.
        for (int a = 0; a < int(std::size(amounts)); ++a)
            SetGridValue(FZusView, i, zcFirstAmount + a, Money(amounts[a]));
    }
    FZusSummary->setText(ZusSummaryText());
    UpdateFileActions();
}

// Puts the text together from FZus and FProgramDraInfo without any query, so SetProgramDraInfo can
// call it again cheaply. The optional sentences begin with a space because they are appended to
// what is already there. They are tested apart from IsEmpty, so a month without approved bills can
// still warn about drafts.
QString TfrmPayerDeclarations::ZusSummaryText() const
{
    const TContractZusReport& t = FZus.Totals;
    QString text;
    if (FZus.IsEmpty())
        text = QString::fromUtf8("Brak zatwierdzonych rachunków i list płac w miesiącu.");
    else
        text = Format(QString::fromUtf8("Ubezpieczonych: %d. Do ZUS razem %s: społeczne %s, zdrowotna %s, FP i FS %s, FGŚP %s. Termin opłacenia "
                                        "i złożenia DRA: %s."),
                      FZus.InsuredCount(), FormatZloty(t.ZusTotal()), FormatZloty(t.SocialTotal()), FormatZloty(t.Health),
                      FormatZloty(t.LaborFund), FormatZloty(t.Fgsp), DateToText(FZus.DueDate()));
    // Currency() is zero, so the sentence appears only when there is something to pay into the
    // fund.
    if (FZus.Fep > Currency())
        text += Format(QString::fromUtf8(" Fundusz Emerytur Pomostowych: %s (pracowników: %d)."), FormatZloty(FZus.Fep), FZus.FepCount);
    if (FZus.PpkEmployerTotal() > Currency())
        text += Format(QString::fromUtf8(" Wpłaty PPK pracodawcy przekazane w miesiącu (RCA pole 28, poza składkami): %s."),
                       FormatZloty(FZus.PpkEmployerTotal()));
    // Drafts are left out of the figures above, so the user is told how many are waiting before
    // the month is settled.
    if (FZus.HasDrafts())
        text += Format(QString::fromUtf8(" Uwaga: robocze rachunki (%d) i pozycje list płac (%d) za miesiąc nie są ujęte - zatwierdź je przed "
                                         "rozliczeniem."),
                       FZus.BillDrafts, FZus.PayrollDrafts);
    // Adds up the amounts of the absence entries for this one sentence; the sum is kept nowhere
    // else.
    if (!FZus.Rsa.isEmpty()) {
        Currency sum;
        for (const TPayerRsaEntry& e : FZus.Rsa)
            sum += e.Amount;
        text += Format(QString::fromUtf8(" Raport RSA (nieobecności): %d poz., wypłacone wynagrodzenie chorobowe i zasiłki %s."), FZus.Rsa.size(),
                       FormatZloty(sum));
    }
    if (FZus.BenefitsTotal() > Currency()) {
        // Benefits the employer paid out are set against the contributions. With 1000 due and 1300
        // paid out, d is -300 and the text speaks of a refund of 300; the sign is turned so that
        // no minus is shown. With equal amounts d is zero and the text says zero is to be paid.
        const Currency d = t.ZusTotal() - FZus.BenefitsTotal();
        const QString result = d < Currency() ? QStringLiteral("do zwrotu z ZUS ") + FormatZloty(Currency() - d)
                                              : QString::fromUtf8("do zapłaty ") + FormatZloty(d);
        text += Format(QString::fromUtf8(" Zasiłki wypłacone przez płatnika do potrącenia: %s (chorobowe i macierzyński %s, wypadkowe %s, "
                                         "podwyższenie macierzyńskiego z budżetu %s) - %s."),
                       FormatZloty(FZus.BenefitsTotal()), FormatZloty(FZus.SicknessBenefits), FormatZloty(FZus.AccidentBenefits),
                       FormatZloty(FZus.ParentalTopUps), result);
    }
    // These contributions are named for information only: the state pays them, so they do not add
    // to what the employer transfers.
    if (FZus.BudgetTotal() > Currency())
        text += Format(QString::fromUtf8(" Składki finansowane z budżetu państwa (zasiłek macierzyński - RCA 12 40, urlop wychowawczy - RCA 12 "
                                         "11; bez zapłaty): %s."),
                       FormatZloty(FZus.BudgetTotal()));
    if (!FProgramDraInfo.isEmpty())
        text += QLatin1Char(' ') + FProgramDraInfo;
    return text;
}

// Writes the loaded month as one KEDU file with the DRA and the RCA reports. The owner's own
// contributions join it when the payer is a natural person and OwnerZus is set, and the status
// then counts one person more: 12 insured and the owner give 13. False without the edit right, on
// a build error, or when the file was not saved.
bool TfrmPayerDeclarations::SaveKedu()
{
    if (!FCanEdit)
        return false;
    // The button is hidden in this case, but the method can also be called directly, so the
    // refusal is repeated here with its reason.
    if (!FProgramDraInfo.isEmpty()) {
        SetStatus(FProgramDraInfo, true);
        return false;
    }
    // The month as loaded. Its own Year and Month, not the drop-downs, name the file and select
    // the accident rate.
    const TPayerZusMonth month = FZus;
    QString xml;
    TPayerOwnerZus owner;
    // Settings, payer, accident rate and owner are gathered inside the guard too, so an
    // EPayerKeduError from any of these steps ends in the status line and no file is offered.
    const bool built = CatchToStatus<EPayerKeduError>(*this, [&] {
        const TContractPayerSettings settings = FRepository->Persons().GetPayerSettings(FCompany.Id);
        const TPayerKeduPayer payer = KeduPayerFromCompany(FCompany, settings);
        const Currency rate = TPayerDeclarations::MonthAccidentRate(*FRepository, FCompany.Id, month.Year, month.Month);
        // When this is skipped, owner stays empty and the file holds the insured persons only.
        if (OwnerZus && payer.NaturalPerson)
            OwnerZus(owner, month.Year, month.Month);
        xml = ZusMonthKedu(payer, month, owner, rate, FToday, KeduProgram);
    });
    if (!built)
        return false;
    // The padding gives KEDU_DRA_2025-03.xml for March 2025, so the files of a year sort by month.
    QString name = Format(QStringLiteral("KEDU_DRA_%.4d-%.2d.xml"), month.Year, month.Month);
    const bool saved = SaveNamedXml(name, xml);
    // The note on the owner's own DRA only when the file carries the owner's blocks.
    if (saved)
        SetStatus(Format(QString::fromUtf8("Zapisano plik %s (DRA i raporty RCA: %d osób%s). Import: eZUS / Płatnik - podpis i wysyłka w ZUS.%s"),
                         name, month.InsuredCount() + (owner.IsEmpty() ? 0 : 1),
                         owner.IsEmpty() ? QString() : QString::fromUtf8(", z właścicielem"),
                         owner.IsEmpty() ? QString()
                                         : QString::fromUtf8(" Za ten miesiąc nie składaj osobnej DRA właściciela z programu księgowego.")));
    return saved;
}

// ---- Zgłoszenia do ZUS

void TfrmPayerDeclarations::BuildRegistrationTab()
{
    TLayoutGroup* tab = AddTab(QString::fromUtf8("Zgłoszenia do ZUS"));
    TLayoutGroup* row = AddPanel(tab, TLayoutDirection::Horizontal);
    // Writes the focused registration only, even one already filed; the next button takes all the
    // unfiled ones on the list.
    FRegistrationKeduButton = AddButton(row, QStringLiteral("Zapisz plik KEDU..."), aiSave, [this] { SaveRegistrationKedu(); });
    FRegistrationKeduButton->setToolTip(QString::fromUtf8("Plik KEDU zaznaczonego zgłoszenia (ZUA / ZZA / ZWUA) do importu w eZUS / Płatniku"));
    FPendingKeduButton = AddButton(row, QString::fromUtf8("Zapisz plik KEDU (niezłożone z listy)..."), aiSave, [this] { SavePendingKedu(); });
    FFiledButton = AddButton(row, QString::fromUtf8("Oznacz jako złożone"), aiOk, [this] { MarkFiled(); });
    FPendingOnly = AddCheck(row, QString::fromUtf8("Tylko niezłożone"));
    // Checked before the signal is connected, so building the tab does not start a load while the
    // grid does not exist yet.
    FPendingOnly->setChecked(true);
    connect(FPendingOnly, &QCheckBox::toggled, this, [this] { LoadRegistrations(); });
    FRegistrationView = NewGrid(this, tab);
    FRegistrationSearch = new TAppGridSearch(this, row, {FRegistrationView}, 200);
    // The number shown is also the key back to FVisibleRegistrations, so this column has to stay
    // filled with i + 1.
    AddGridColumn(FRegistrationView, QStringLiteral("Lp."), TGridValueType::Integer, 0, true);
    AddGridColumn(FRegistrationView, QStringLiteral("Dokument"), TGridValueType::String, 90);
    AddGridColumn(FRegistrationView, QStringLiteral("Osoba"), TGridValueType::String, 180);
    AddGridColumn(FRegistrationView, QString::fromUtf8("Tytuł"), TGridValueType::String, 110);
    AddGridColumn(FRegistrationView, QStringLiteral("Umowa"), TGridValueType::String, 120);
    AddGridColumn(FRegistrationView, QString::fromUtf8("Kod tytułu"), TGridValueType::String, 80);
    for (const char* caption : {"Od dnia", "Termin", "Złożono"})
        AddGridDateColumn(FRegistrationView, QString::fromUtf8(caption), 90);
    AddGridColumn(FRegistrationView, QStringLiteral("Stan"), TGridValueType::String, 110);
    AddGridColumn(FRegistrationView, QStringLiteral("Uwagi"), TGridValueType::String, 260);
    AddLabel(tab,
             QString::fromUtf8(
                 "Zgłoszenie do ZUS (ZUA - społeczne i zdrowotne, ZZA - tylko zdrowotne) i wyrejestrowanie (ZWUA) - w ciągu 7 dni (eZUS "
                 "albo program Płatnik): pracownik - od dnia zatrudnienia (umowy bez przerwy - jedno zgłoszenie), zmiana kodu tytułu "
                 "(oświadczenie: emerytura, renta, niepełnosprawność) - ZWUA i ZUA od dnia zmiany, wyrejestrowanie od dnia po ustaniu "
                 "zatrudnienia; umowa o dzieło - formularz RUD w PUE ZUS w ciągu 7 dni od zawarcia. Plik KEDU (ZUA / ZZA / ZWUA) "
                 "importuje się w eZUS albo Płatniku (podpis i wysyłka w ZUS); tu zapisuje się dzień złożenia."),
             true)
        ->setWordWrap(true);
}

// Keeps two lists: FRegistrations with everything found, and FVisibleRegistrations with the rows
// of the grid after the "unfiled only" filter. Actions index the second one. If the query fails,
// the reason goes to the status line and the grid is emptied, so no rows of an earlier load remain
// to be acted on.
void TfrmPayerDeclarations::LoadRegistrations()
{
    if (!CatchToStatus<ECivilContractError>(*this, [this] { FRegistrations = TPayerDeclarations::Registrations(*FRepository, FCompany.Id, FToday); }))
        FRegistrations.clear();
    FVisibleRegistrations = FPendingOnly->isChecked() ? PendingRegistrations(FRegistrations) : FRegistrations;
    SetGridRowCount(FRegistrationView, FVisibleRegistrations.size());
    for (int i = 0; i < FVisibleRegistrations.size(); ++i) {
        const TPayerRegistration& g = FVisibleRegistrations[i];
        SetGridValue(FRegistrationView, i, rcNo, i + 1);
        SetGridValue(FRegistrationView, i, rcDocument, ContractRegistrationKindText(g.Kind));
        SetGridValue(FRegistrationView, i, rcPerson, g.Person.LastFirstName());
        SetGridValue(FRegistrationView, i, rcTitle, g.ContractKindText());
        SetGridValue(FRegistrationView, i, rcContract, g.ContractNumber);
        SetGridValue(FRegistrationView, i, rcCode, g.InsuranceCode);
        SetGridDate(FRegistrationView, i, rcFrom, g.EventDate);
        SetGridDate(FRegistrationView, i, rcDue, g.DueDate);
        SetGridDate(FRegistrationView, i, rcFiled, g.FiledOn);
        // Filed is tested first, so a registration filed after its due date reads as filed and not
        // as overdue.
        SetGridValue(FRegistrationView, i, rcState,
                     g.IsFiled() ? QString::fromUtf8("złożono") : g.IsOverdue(FToday) ? QStringLiteral("po terminie") : QString::fromUtf8("do złożenia"));
        SetGridValue(FRegistrationView, i, rcNotes, g.ReasonText());
    }
}

// Loads exactly once either way. setChecked emits toggled only on a change, and that starts the
// load; when the box already has the value, the load has to be called here.
void TfrmPayerDeclarations::SetPendingOnly(bool AValue)
{
    if (FPendingOnly->isChecked() == AValue)
        LoadRegistrations();
    else
        FPendingOnly->setChecked(AValue);
}

// Turns the number in the focused row into an index, so row number 3 gives 2. Returns -1 when no
// row is focused or the number lies outside the current list.
int TfrmPayerDeclarations::FocusedRegistration()
{
    const int key = FocusedGridInt(FRegistrationView, rcNo);
    return key > 0 && key <= FVisibleRegistrations.size() ? key - 1 : -1;
}

// Records today as the filing day of the focused registration, after a confirmation. A
// registration already filed is left alone, so its first date is not overwritten. False also when
// the user lacks the right or nothing is focused.
bool TfrmPayerDeclarations::MarkFiled()
{
    const int index = FocusedRegistration();
    if (!FCanEdit || index < 0)
        return false;
    // A copy, because the reload after the write replaces FVisibleRegistrations.
    const TPayerRegistration g = FVisibleRegistrations[index];
    if (g.IsFiled())
        return false;
    const auto write = [&] {
        // The source decides where the date goes: a registration from payroll gets a filing record
        // of its own, one from a civil contract is stored in the date fields of that contract.
        if (g.Source == pzsPayroll) {
            FRepository->SaveZusFiling(FCompany.Id, g.ToFiling(FToday), FAccess.UserName);
        } else {
            const TCivilContract& c = g.Civil.Contract;
            // SetRegistrationDates takes all three dates at once, so the stored ones are loaded
            // first and just one is replaced. Filing a ZWUA on 10 April must leave a registration
            // date of 3 January as it was.
            TDateTime registered = c.ZusRegisteredOn, deregistered = c.ZusDeregisteredOn, rud = c.RudSentOn;
            // ZUA and ZZA are two forms of the same event, the registration, and share one date.
            switch (g.Kind) {
            case TContractRegistrationKind::crkZua:
            case TContractRegistrationKind::crkZza: registered = FToday; break;
            case TContractRegistrationKind::crkZwua: deregistered = FToday; break;
            case TContractRegistrationKind::crkRud: rud = FToday; break;
            }
            FRepository->Persons().SetRegistrationDates(c.Id, registered, deregistered, rud, FAccess.UserName);
        }
    };
    // Filed is a fact about ZUS, and it takes the registration off the pending file: asked first.
    return ConfirmedPayrollWrite<ECivilContractError, EPayrollError>(
        *this, Confirm,
        Format(QString::fromUtf8("Oznaczyć %s - %s jako złożone %s?"), ContractRegistrationKindText(g.Kind), g.Person.LastFirstName(),
               DateToText(FToday)),
        write, [this] { LoadRegistrations(); },
        Format(QString::fromUtf8("Zapisano złożenie %s - %s (%s)."), ContractRegistrationKindText(g.Kind), g.Person.LastFirstName(),
               DateToText(FToday)));
}

// The common end of both registration buttons: builds one KEDU file from the given list and saves
// it. The list is expected to be non-empty and free of RUD, which the callers see to. Saving does
// not mark anything as filed; that is a separate step, as the status text reminds the user.
bool TfrmPayerDeclarations::WriteRegistrationKedu(const TPayerRegistrations& ARegistrations)
{
    if (!FCanEdit)
        return false;
    const TContractPayerSettings settings = FRepository->Persons().GetPayerSettings(FCompany.Id);
    const TPayerKeduPayer payer = KeduPayerFromCompany(FCompany, settings);
    QString xml;
    if (!CatchToStatus<EPayerKeduError>(*this, [&] { xml = RegistrationKeduXml(payer, ARegistrations, KeduProgram, FToday); }))
        return false;
    QString name = RegistrationFileName(payer, ARegistrations, FToday);
    const bool saved = SaveNamedXml(name, xml);
    if (saved)
        SetStatus(Format(QString::fromUtf8("Zapisano plik %s (dokumentów: %d). Import: eZUS / Płatnik - podpis i wysyłka w ZUS; po złożeniu użyj "
                                           "„Oznacz jako złożone”."),
                         name, ARegistrations.size()));
    return saved;
}

// Takes the focused row whether or not it is filed, so a file can be written again. A RUD is
// refused, since that form has no place in a KEDU file.
bool TfrmPayerDeclarations::SaveRegistrationKedu()
{
    const int index = FocusedRegistration();
    if (index < 0) {
        SetStatus(QString::fromUtf8("Zaznacz zgłoszenie na liście."), true);
        return false;
    }
    const TPayerRegistration& g = FVisibleRegistrations[index];
    if (!IsKeduRegistration(g.Kind)) {
        SetStatus(QString::fromUtf8("Zgłoszenie umowy o dzieło (RUD) składa się w PUE ZUS - nie ma go w pliku KEDU."), true);
        return false;
    }
    // A list of one, holding a copy of the registration.
    return WriteRegistrationKedu({g});
}

// Follows what the grid shows: with a search text typed in, only the matching rows go into the
// file. Filed rows and RUD forms are skipped, which matters when the "unfiled only" box is off.
bool TfrmPayerDeclarations::SavePendingKedu()
{
    TPayerRegistrations kept;
    for (int record : FRegistrationView->FilteredRecords()) {
        // A grid record number is not an index into the list, so the row's own number is read and
        // checked against the list before use.
        const int key = GetGridValue(FRegistrationView, record, rcNo).toInt();
        if (key < 1 || key > FVisibleRegistrations.size())
            continue;
        const TPayerRegistration& g = FVisibleRegistrations[key - 1];
        if (!g.IsFiled() && IsKeduRegistration(g.Kind))
            kept.append(g);
    }
    // An empty file would be useless for an import, so the user is told why nothing is written.
    if (kept.isEmpty()) {
        SetStatus(QString::fromUtf8("Na liście nie ma niezłożonych zgłoszeń ZUA / ZZA / ZWUA."), true);
        return false;
    }
    return WriteRegistrationKedu(kept);
}

// ---- PIT za rok

void TfrmPayerDeclarations::BuildTaxTab()
{
    TLayoutGroup* row = nullptr;
    TLayoutGroup* tab = AddYearTab(QStringLiteral("PIT za rok"), QStringLiteral("cmbTaxYear"), row, FTaxYear);
    // One box for PIT-4R and PIT-8AR; TaxDeclaration reads it when a file is built or sent. PIT-11
    // has its own.
    FTaxCorrection = AddCheck(row, QStringLiteral("Korekta"));
    FTaxCorrection->setObjectName(QStringLiteral("chkTaxCorrection"));
    FPit4RButton = AddButton(row, QStringLiteral("Zapisz PIT-4R..."), aiSave, [this] { SavePit4R(); });
    FPit8ARButton = AddButton(row, QStringLiteral("Zapisz PIT-8AR..."), aiSave, [this] { SavePit8AR(); });
    FSendPit4RButton = AddButton(row, QString::fromUtf8("Wyślij PIT-4R..."), aiMail, [this] { SendPit4R(); });
    FSendPit8ARButton = AddButton(row, QString::fromUtf8("Wyślij PIT-8AR..."), aiMail, [this] { SendPit8AR(); });
    FTaxView = NewGrid(this, tab);
    AddGridColumn(FTaxView, QStringLiteral("Nr"), TGridValueType::Integer, 0, true);
    AddGridColumn(FTaxView, QString::fromUtf8("Miesiąc wypłaty"), TGridValueType::String, 120);
    AddGridColumn(FTaxView, QStringLiteral("Pracownicy"), TGridValueType::Integer, 80);
    // Four amount columns, from tcEmployment to tcLumpSum.
    for (const char* caption : {"Zaliczki - stosunek pracy", "Zaliczki - zlecenia i dzieła", "PIT-4R razem", "Podatek zryczałtowany (PIT-8AR)"})
        AddGridAmountColumn(FTaxView, QString::fromUtf8(caption), 140);
    AddGridDateColumn(FTaxView, QStringLiteral("Termin wpłaty"), 100);
    FTaxSummary = WrappedSummary(AddSummaryLabel(tab));
}

// Moves the tax tab and the PIT-11 tab to the same year. With the signals held back, each of the
// two loads runs once.
void TfrmPayerDeclarations::SetTaxYear(int AYear)
{
    const QSignalBlocker tax(FTaxYear);
    const QSignalBlocker pit11(FPit11Year);
    SelectYear(FTaxYear, AYear);
    SelectYear(FPit11Year, AYear);
    LoadTax();
    LoadPit11();
}

// Fills one row for each month of the chosen year, also for months without any tax. The
// declarations are built later from the same FTax.
void TfrmPayerDeclarations::LoadTax()
{
    const int year = ComboYear(FTaxYear);
    FTax = TPayerDeclarations::YearTax(*FRepository, FCompany.Id, year);
    const QStringList months = PayrollMonthNames();
    SetGridRowCount(FTaxView, 12);
    for (int m = 1; m <= 12; ++m) {
        // The yearly arrays count from 0, while MonthAdvance and TaxDeadline count months from 1,
        // so both numbers are used below and must not be mixed.
        const int row = m - 1;
        SetGridValue(FTaxView, row, tcMonth, m);
        SetGridValue(FTaxView, row, tcName, months.value(row));
        SetGridValue(FTaxView, row, tcTaxpayers, FTax.EmploymentTaxpayers[row]);
        SetGridValue(FTaxView, row, tcEmployment, Money(FTax.EmploymentAdvances[row]));
        SetGridValue(FTaxView, row, tcContracts, Money(FTax.Advances[row]));
        SetGridValue(FTaxView, row, tcTotal, Money(FTax.MonthAdvance(m)));
        SetGridValue(FTaxView, row, tcLumpSum, Money(FTax.LumpSum[row]));
        // The tax of a month is due on the 20th of the month after it: row 3, March, asks for
        // month 4. December asks for month 13 of the same year, so this relies on TaxDeadline
        // carrying that over into January.
        SetGridDate(FTaxView, row, tcDeadline, TaxDeadline(year, m + 1, 20));
    }
    FTaxSummary->setText(TaxSummaryText());
    UpdateFileActions();
}

// AdvanceTotal covers civil contracts only, so the employment advances are added for the yearly
// figure: 4000 from contracts and 10000 from employment read as 14000.
QString TfrmPayerDeclarations::TaxSummaryText() const
{
    return Format(QString::fromUtf8("Zaliczki w roku: %s (stosunek pracy %s, zlecenia i dzieła %s); podatek zryczałtowany: %s. PIT-4R i PIT-8AR - "
                                    "do %s."),
                  FormatZloty(FTax.AdvanceTotal() + FTax.EmploymentAdvanceTotal()), FormatZloty(FTax.EmploymentAdvanceTotal()),
                  FormatZloty(FTax.AdvanceTotal()), FormatZloty(FTax.LumpSumTotal()), DateToText(AnnualDeclarationDeadline(FTax.Year)));
}

// Builds the XML and checks it against the schema; true means AXml may be saved or sent. After a
// schema error AXml is already filled, so callers must go by the result and not by the text. ANote
// gets a remark when there is no schema to check with, and that does not stop the document.
bool TfrmPayerDeclarations::BuildDeclaration(const QString& ADocument, const std::function<QString()>& ABuildXml, QString& AXml,
                                             QString& ANote)
{
    if (!CatchToStatus<ECivilContractError>(*this, [&] { AXml = ABuildXml(); }))
        return false;
    const QString error = TCivilContractDeclarations::SchemaErrors(ADocument, AXml);
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    // Said before the file leaves, and again with the result.
    ANote = TCivilContractDeclarations::MissingSchemaNote(ADocument);
    if (!ANote.isEmpty())
        SetStatus(ANote);
    return true;
}

// Save path shared by PIT-4R, PIT-8AR and PIT-11. The right is tested before anything is built,
// and the name in the status is the one the user chose in the dialog, not AFileName.
bool TfrmPayerDeclarations::SaveDeclarationFile(const QString& ADocument, const QString& AFileName, const std::function<QString()>& ABuildXml)
{
    if (!FCanEdit)
        return false;
    QString xml;
    QString note;
    if (!BuildDeclaration(ADocument, ABuildXml, xml, note))
        return false;
    QString name = AFileName;
    const bool saved = SaveNamedXml(name, xml);
    if (saved)
        SetStatus(QStringLiteral("Zapisano plik ") + name + QString::fromUtf8(". Wysyłka do e-Deklaracji - po sprawdzeniu pliku.") +
                  (note.isEmpty() ? QString() : QStringLiteral(" ") + note));
    return saved;
}

// One path for saving and sending both yearly tax returns. Any name other than PIT-8AR is handled
// as PIT-4R, so a third document would need a case of its own.
bool TfrmPayerDeclarations::TaxDeclaration(const QString& ADocument, bool ASend)
{
    const bool lumpSum = ADocument == QStringLiteral("PIT-8AR");
    // A PIT-8AR without lump-sum tax is not filed, so it is refused before the payer is read. A
    // PIT-4R has no such condition.
    if (lumpSum && FTax.LumpSumTotal() == Currency()) {
        SetStatus(Format(Pit8ARRefusal, FTax.Year), true);
        return false;
    }
    const TContractPayer payer = TPayerDeclarations::DeclarationPayer(*FRepository, FCompany);
    // Taken from the last load, so the year of the document is that of the grid.
    const TContractYearTax tax = FTax;
    const bool correction = FTaxCorrection->isChecked();
    // Captures copies, so the function does not depend on this method's locals or on FTax when it
    // is called further down.
    const auto build = [=] {
        return lumpSum ? TCivilContractDeclarations::Pit8ARXml(payer, tax, correction) : TCivilContractDeclarations::Pit4RXml(payer, tax, correction);
    };
    // Person id 0 and an empty name mark a return of the company as a whole; the search for an
    // earlier accepted send compares the same id.
    if (ASend)
        return SendDeclaration(ADocument, tax.Year, 0, QString(), correction, build);
    return SaveDeclarationFile(ADocument, Format(QStringLiteral("%s_%d.xml"), ADocument, tax.Year), build);
}

bool TfrmPayerDeclarations::SavePit4R() { return TaxDeclaration(QStringLiteral("PIT-4R"), false); }

bool TfrmPayerDeclarations::SavePit8AR() { return TaxDeclaration(QStringLiteral("PIT-8AR"), false); }

bool TfrmPayerDeclarations::SendPit4R() { return TaxDeclaration(QStringLiteral("PIT-4R"), true); }

bool TfrmPayerDeclarations::SendPit8AR() { return TaxDeclaration(QStringLiteral("PIT-8AR"), true); }

// Refuses in this order: no send function, no right, an original already accepted, a build or
// schema error. Only after that does the exchange start. True means that FSendDocument reported
// success, not that the office accepted the document; that is learnt later through
// RequestSelectedUpo.
bool TfrmPayerDeclarations::SendDeclaration(const QString& ADocument, int AYear, qint32 APersonId, const QString& APersonName,
                                            bool ACorrection, const std::function<QString()>& ABuildXml)
{
    // Without a send function the right would allow nothing: the same refusal.
    if (!FSendDocument) {
        SetStatus(FPanel->Kind().NoSendRight, true);
        return false;
    }
    if (!FPanel->RequireSendRight())
        return false;
    // An accepted original may be followed by corrections only. The match is on document, year and
    // person, so an accepted PIT-11 of one person does not block another's. A correction skips the
    // search, and so does a window without SendRepository, which has no history to look in.
    if (SendRepository && !ACorrection)
        for (const TPayerSend& s : SendRepository->GetSends(FCompany.Id, AYear))
            if (s.Document.compare(ADocument, Qt::CaseInsensitive) == 0 && s.PersonId == APersonId && s.IsAccepted()) {
                SetStatus(Format(QString::fromUtf8("%s za %d już przyjęty (UPO z %s) - kolejna wysyłka tylko jako korekta (zaznacz „Korekta”)."),
                                 ADocument, AYear, DateTimeToText(s.CheckedAt)),
                          true);
                return false;
            }
    // Built only now, so a refused send costs no work.
    QString xml;
    QString note;
    if (!BuildDeclaration(ADocument, ABuildXml, xml, note))
        return false;
    const QString what = Format(QStringLiteral("%s za %d"), ADocument, AYear);
    // Set inside the function run under the wait; it stays false when the send is interrupted
    // before an answer.
    bool sent = false;
    // The send dialog's exchange with the gateway runs on a worker under the panel's wait; the dialog writes
    // the history on this thread.
    FPanel->RunUnderWait(Format(QStringLiteral("Wysyłanie %s do e-Deklaracji..."), what),
                         Format(QStringLiteral("Przerwano wysyłkę %s - nie zapisano jej w historii wysyłek."), what), [&] {
                             sent = FSendDocument(ADocument, AYear, APersonId, APersonName, ACorrection, xml);
                             return sent;
                         });
    // The history is read again after a failure too, since the attempt may have left an entry. It
    // comes before the status, so the message already speaks of a list that is up to date.
    LoadSends();
    if (sent)
        SetStatus(Format(QString::fromUtf8("Wysłano %s za %d - stan w zakładce e-Deklaracje (pobierz UPO).%s"), ADocument, AYear,
                         note.isEmpty() ? QString() : QStringLiteral(" ") + note));
    return sent;
}

// ---- PIT-11

void TfrmPayerDeclarations::BuildPit11Tab()
{
    TLayoutGroup* row = nullptr;
    TLayoutGroup* tab = AddYearTab(QStringLiteral("PIT-11"), QStringLiteral("cmbPit11Year"), row, FPit11Year);
    // Separate from the box on the tax tab, and it applies to saving, sending and printing a
    // PIT-11.
    FPit11Correction = AddCheck(row, QStringLiteral("Korekta"));
    FPit11Correction->setObjectName(QStringLiteral("chkPit11Correction"));
    FPit11Button = AddButton(row, QStringLiteral("Zapisz PIT-11..."), aiSave, [this] { SavePit11(); });
    FPrintPit11Button = AddButton(row, QStringLiteral("Drukuj PIT-11..."), aiPrint, [this] { PrintPit11(); });
    FSendPit11Button = AddButton(row, QString::fromUtf8("Wyślij PIT-11..."), aiMail, [this] { SendPit11(); });
    FPit11View = NewGrid(this, tab);
    FPit11Search = new TAppGridSearch(this, row, {FPit11View}, 200);
    // The person's id, by which SelectedPit11Index finds the record after the user sorts or
    // filters the grid.
    AddGridColumn(FPit11View, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FPit11View, QStringLiteral("Osoba"), TGridValueType::String, 180);
    AddGridColumn(FPit11View, QStringLiteral("PESEL"), TGridValueType::String, 100);
    // Six amount columns, from pcEmployment to pcAdvance.
    for (const char* caption : {"Przychód - stosunek pracy", "Przychód - zlecenia i dzieła", "Koszty", "Składki społeczne", "Zdrowotna", "Zaliczki"})
        AddGridAmountColumn(FPit11View, QString::fromUtf8(caption), 120);
    AddGridColumn(FPit11View, QStringLiteral("Uwagi"), TGridValueType::String, 260);
    FPit11Summary = WrappedSummary(AddSummaryLabel(tab));
}

// Loads one record per person for the chosen year. Payroll and civil-contract income are shown
// side by side here, and Merged joins them when a document is made.
void TfrmPayerDeclarations::LoadPit11()
{
    const int year = ComboYear(FPit11Year);
    FPit11 = TPayerDeclarations::Pit11List(*FRepository, FCompany.Id, year);
    SetGridRowCount(FPit11View, FPit11.size());
    int withPayroll = 0;
    for (int i = 0; i < FPit11.size(); ++i) {
        const TPayerPit11& p = FPit11[i];
        const TPayrollPit11& y = p.Payroll;
        // All payroll income, taxed, exempt, from other sources and from maternity benefits. The
        // contracts column is the rest of RevenueTotal: 60000 in total with 45000 here leaves
        // 15000. A new kind of payroll income that enters RevenueTotal has to be added to this
        // sum, or it will be shown as contract income.
        const Currency employment = y.EmploymentTotal().Revenue + y.ExemptYouth + y.ExemptOther + y.OtherSources.Revenue + y.Maternity.Revenue +
                                    y.MaternityYouth.Revenue + y.MaternitySenior.Revenue + y.ExemptYouthMaternity + y.ExemptOtherMaternity;
        SetGridValue(FPit11View, i, pcId, p.Person.Id);
        SetGridValue(FPit11View, i, pcPerson, p.Person.LastFirstName());
        SetGridValue(FPit11View, i, pcPesel, p.Person.Pesel);
        SetGridValue(FPit11View, i, pcEmployment, Money(employment));
        SetGridValue(FPit11View, i, pcContracts, Money(p.RevenueTotal() - employment));
        SetGridValue(FPit11View, i, pcCosts, Money(p.CostsTotal()));
        SetGridValue(FPit11View, i, pcSocial, Money(p.SocialTotal()));
        SetGridValue(FPit11View, i, pcHealth, Money(p.HealthTotal()));
        SetGridValue(FPit11View, i, pcAdvance, Money(p.AdvanceTotal()));
        QString note;
        if (p.HasPayroll()) {
            ++withPayroll;
            note = p.HasCivil() ? QStringLiteral("stosunek pracy i umowy (wiersz 1 i 5-8)") : QStringLiteral("stosunek pracy (wiersz 1-3)");
        }
        // Checked on the merged record, the one the document is built from, so the notes tell what
        // still has to be filled in before filing.
        const QStringList missing = p.Merged().MissingData();
        // The trim removes the leading space left when there was no note before.
        if (!missing.isEmpty())
            note = (note + QLatin1Char(' ') + missing.join(QLatin1Char(' '))).trimmed();
        SetGridValue(FPit11View, i, pcNotes, note);
    }
    UpdateFileActions();
    FPit11Summary->setText(Format(QString::fromUtf8("Osób z przychodami w %d r.: %d (w tym ze stosunku pracy: %d). PIT-11 - urząd skarbowy do %s, "
                                                    "podatnik do %s."),
                                  year, FPit11.size(), withPayroll, DateToText(AnnualDeclarationDeadline(year)),
                                  DateToText(Pit11TaxpayerDeadline(year))));
}

// Finds the focused person in FPit11 by id and not by row. An id of 0 means no row is focused and
// ends the loop at once. When nothing is found the user is asked to pick a person, so the callers
// just return.
int TfrmPayerDeclarations::SelectedPit11Index()
{
    const int id = FocusedGridInt(FPit11View, pcId);
    for (int i = FPit11.size() - 1; i >= 0 && id != 0; --i)
        if (FPit11[i].Person.Id == id)
            return i;
    SetStatus(QString::fromUtf8("Zaznacz osobę na liście."), true);
    return -1;
}

// Saves or sends the PIT-11 of the focused person, built from the merged payroll and contract
// figures. The file name holds the year and the PESEL, so the files of different people do not
// collide.
bool TfrmPayerDeclarations::Pit11Declaration(bool ASend)
{
    const int index = SelectedPit11Index();
    if (index < 0)
        return false;
    const TContractPayer payer = TPayerDeclarations::DeclarationPayer(*FRepository, FCompany);
    const TContractPit11 pit = FPit11[index].Merged();
    const bool correction = FPit11Correction->isChecked();
    const TContractPerson& person = FPit11[index].Person;
    // Holds copies of the payer, the figures and the correction flag, so it does not reach back
    // into FPit11.
    const auto build = [=] { return TCivilContractDeclarations::Pit11Xml(payer, pit, correction); };
    if (ASend)
        return SendDeclaration(QStringLiteral("PIT-11"), pit.Year, person.Id, person.LastFirstName(), correction, build);
    return SaveDeclarationFile(QStringLiteral("PIT-11"), Format(QStringLiteral("PIT-11_%d_%s.xml"), pit.Year, person.Pesel), build);
}

bool TfrmPayerDeclarations::SavePit11() { return Pit11Declaration(false); }

bool TfrmPayerDeclarations::SendPit11() { return Pit11Declaration(true); }

// Prints from the same merged figures as the file, but without the edit right and without the
// schema check. True means that a person was selected and the document was made, also when
// ShowDocument is not set.
bool TfrmPayerDeclarations::PrintPit11()
{
    const int index = SelectedPit11Index();
    if (index < 0)
        return false;
    const TContractPayer payer = TPayerDeclarations::DeclarationPayer(*FRepository, FCompany);
    const TPrintDocument document = TContractPit11Print::Document(payer, FPit11[index].Merged(), FPit11Correction->isChecked());
    if (ShowDocument)
        ShowDocument(document);
    return true;
}

// ---- Przelewy

void TfrmPayerDeclarations::BuildPaymentTab()
{
    TLayoutGroup* row = nullptr;
    TLayoutGroup* tab = AddYearTab(QStringLiteral("Przelewy"), QStringLiteral("cmbPaymentYear"), row, FPaymentYear);
    FPaymentMonth = AddMonthCombo(row);
    FPaymentMonth->setObjectName(QStringLiteral("cmbPaymentMonth"));
    // Its state is not set by UpdateFileActions but at the end of LoadPayments, because it depends
    // on whether a payment is still open.
    FPaymentButton = AddButton(row, QString::fromUtf8("Utwórz przelewy robocze"), aiAdd, [this] { CreatePayments(); });
    FPaymentView = NewGrid(this, tab);
    FPaymentSearch = new TAppGridSearch(this, row, {FPaymentView}, 200);
    AddGridColumn(FPaymentView, QStringLiteral("Lp."), TGridValueType::Integer, 0, true);
    AddGridColumn(FPaymentView, QStringLiteral("Rodzaj"), TGridValueType::String, 150);
    AddGridColumn(FPaymentView, QStringLiteral("Odbiorca"), TGridValueType::String, 200);
    AddGridColumn(FPaymentView, QStringLiteral("Rachunek"), TGridValueType::String, 220);
    AddGridAmountColumn(FPaymentView, QStringLiteral("Kwota"), 100);
    AddGridDateColumn(FPaymentView, QStringLiteral("Termin"), 90);
    AddGridColumn(FPaymentView, QString::fromUtf8("Tytuł"), TGridValueType::String, 260);
    AddGridColumn(FPaymentView, QStringLiteral("Stan"), TGridValueType::String, 260);
    FPaymentSummary = WrappedSummary(AddSummaryLabel(tab));
}

// Shows the payments of the given month; AMonth counts from 1.
void TfrmPayerDeclarations::SetPaymentPeriod(int AYear, int AMonth)
{
    SelectPeriod(FPaymentYear, FPaymentMonth, AYear, AMonth);
    LoadPayments();
}

// Looks the key up among those fetched by the last LoadPayments. Letter case is ignored, so a
// stored key in another case still counts and no second transfer is made.
bool TfrmPayerDeclarations::IsPaymentCreated(const QString& AKey) const
{
    for (const QString& key : FCreatedKeys)
        if (key.compare(AKey, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Lists what is to be paid for the month and marks what already has a transfer. If the owner's
// contributions cannot be read, the reason goes to the status line and the list is still built,
// without stopping at that error.
void TfrmPayerDeclarations::LoadPayments()
{
    const int year = ComboYear(FPaymentYear);
    const int month = FPaymentMonth->currentIndex() + 1;
    TPayerOwnerZus owner;
    if (OwnerZus) {
        try {
            // Built just to learn whether the payer is a natural person; only then can there be
            // contributions of the owner. The payer record itself is dropped.
            if (KeduPayerFromCompany(FCompany, QString(), 0, QString()).NaturalPerson)
                OwnerZus(owner, year, month);
        } catch (const EPayerKeduError& e) {
            // The payments are listed with what the owner's record holds so far.
            SetStatus(e.Message(), true);
        }
    }
    FPayments = TPayerPayments::ForMonth(*FRepository, FCompany, year, month, owner);
    // Asked again at each load, so transfers made or removed meanwhile are noticed. Without the
    // function no payment counts as created.
    FCreatedKeys = PaymentKeys ? PaymentKeys() : QStringList();
    SetGridRowCount(FPaymentView, FPayments.size());
    Currency total;
    int open = 0;
    for (int i = 0; i < FPayments.size(); ++i) {
        const TPayerPayment& p = FPayments[i];
        const bool created = IsPaymentCreated(p.Key);
        SetGridValue(FPaymentView, i, ycNo, i + 1);
        SetGridValue(FPaymentView, i, ycKind, PayerPaymentKindText(p.Kind));
        SetGridValue(FPaymentView, i, ycRecipient, p.RecipientName);
        // Tax goes to the payer's tax micro-account, which is shown by the NIP; other payments
        // show the recipient's account.
        SetGridValue(FPaymentView, i, ycAccount,
                     IsTaxPaymentKind(p.Kind) ? QStringLiteral("mikrorachunek podatkowy (NIP ") + p.TaxNip + QLatin1Char(')') : p.Account);
        SetGridValue(FPaymentView, i, ycAmount, Money(p.Amount));
        SetGridDate(FPaymentView, i, ycDue, p.DueDate);
        SetGridValue(FPaymentView, i, ycTitle, p.Title);
        // A transfer that exists wins over a problem, and a problem over "to be created".
        SetGridValue(FPaymentView, i, ycState,
                     created ? QStringLiteral("przelew utworzony") : !p.Problem.isEmpty() ? p.Problem : QStringLiteral("do utworzenia"));
        // The total covers all listed payments, open only those a transfer can still be made for.
        // With 1000, 500 and 200 listed, the first created and the second not transferable, the
        // summary says 1700 and 1 to create.
        total += p.Amount;
        if (p.CanTransfer() && !created)
            ++open;
    }
    FPaymentSummary->setText(Format(QString::fromUtf8("Płatności: %d na %s; do utworzenia przelewów roboczych: %d.%s"), FPayments.size(),
                                    FormatZloty(total), open,
                                    CreatePayment ? QString::fromUtf8(" Przelewy eksportuje się do banku w oknie „Przelewy”.")
                                                  : QString::fromUtf8(" Przelewy niedostępne w programie - zestawienie płatności.")));
    FPaymentButton->setEnabled(FCanEdit && CreatePayment && open > 0);
}

// Makes draft transfers for the listed payments that can have one and have none yet, and returns
// how many were made. The first failure stops the run; transfers made before it stay and are
// counted. The reload then marks those whose keys PaymentKeys reports, so a second attempt goes on
// with the rest.
int TfrmPayerDeclarations::CreatePayments()
{
    if (!FCanEdit || !CreatePayment)
        return 0;
    // A copy, because LoadPayments replaces FPayments, and the failure message below still reads p
    // after that reload.
    const TPayerPaymentList payments = FPayments;
    int count = 0;
    for (const TPayerPayment& p : payments) {
        if (!p.CanTransfer() || IsPaymentCreated(p.Key))
            continue;
        // Stays null while nothing is thrown. The message is carried out of the catch blocks so
        // that both kinds of exception share one way of reporting.
        QString failure;
        try {
            CreatePayment(p);
        } catch (const Exception& e) {
            failure = e.Message();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isNull()) {
            // Reload first, status second: LoadPayments may set a status of its own and would
            // cover the failure.
            LoadPayments();
            SetStatus(Format(QStringLiteral("Nie utworzono przelewu (%s, %s): %s"), PayerPaymentKindText(p.Kind), p.RecipientName, failure), true);
            return count;
        }
        ++count;
    }
    // The same order here, so the count stays visible.
    LoadPayments();
    SetStatus(Format(QStringLiteral("Utworzono przelewy robocze: %d."), count));
    return count;
}

// ---- e-Deklaracje

void TfrmPayerDeclarations::BuildSendTab()
{
    TLayoutGroup* tab = AddTab(QStringLiteral("e-Deklaracje"));
    TLayoutGroup* row = AddPanel(tab, TLayoutDirection::Horizontal);
    // Filters by the year of the declaration, so a PIT-11 for 2024 sent in 2025 is found under
    // 2024.
    FSendYear = AddYearCombo(row, QStringLiteral("Rok deklaracji:"));
    FUpoButton = AddButton(row, QStringLiteral("Pobierz stan i UPO"), aiDownload, [this] { RequestSelectedUpo(); });
    FSaveUpoButton = AddButton(row, QStringLiteral("Zapisz UPO..."), aiSave, [this] { SaveSelectedUpo(); });
    FSendView = NewGrid(this, tab);
    FSendSearch = new TAppGridSearch(this, row, {FSendView}, 200);
    // The id of the stored send, used to read it again and to find its row after a reload.
    AddGridColumn(FSendView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FSendView, QStringLiteral("Dokument"), TGridValueType::String, 80);
    AddGridColumn(FSendView, QStringLiteral("Rok"), TGridValueType::Integer, 60);
    AddGridColumn(FSendView, QStringLiteral("Osoba"), TGridValueType::String, 180);
    AddGridColumn(FSendView, QStringLiteral("Korekta"), TGridValueType::String, 60);
    AddGridColumn(FSendView, QStringLiteral("Bramka"), TGridValueType::String, 70);
    AddGridColumn(FSendView, QStringLiteral("Numer referencyjny"), TGridValueType::String, 220);
    AddGridColumn(FSendView, QStringLiteral("Stan"), TGridValueType::String, 260);
    AddGridDateTimeColumn(FSendView, QStringLiteral("Wysłano"), 130);
    AddGridColumn(FSendView, QString::fromUtf8("Wysłał"), TGridValueType::String, 100);
    AddLabel(tab,
             QString::fromUtf8("Wysyłka do e-Deklaracji: podpis kwalifikowany albo dane autoryzujące (płatnik - osoba fizyczna). Po wysłaniu "
                               "pobierz stan i UPO - urzędowe potwierdzenie przyjęcia."),
             true)
        ->setWordWrap(true);
}

// Shows the sends of the chosen year; without a repository the grid is empty. Ends by refreshing
// the send buttons, so a change of their functions is picked up here too.
void TfrmPayerDeclarations::LoadSends()
{
    FSends = SendRepository ? SendRepository->GetSends(FCompany.Id, ComboYear(FSendYear)) : TPayerSends();
    SetGridRowCount(FSendView, FSends.size());
    for (int i = 0; i < FSends.size(); ++i) {
        const TPayerSend& s = FSends[i];
        SetGridValue(FSendView, i, scId, s.Id);
        SetGridValue(FSendView, i, scDocument, s.Document);
        SetGridValue(FSendView, i, scYear, s.Year);
        SetGridValue(FSendView, i, scPerson, s.PersonName);
        SetGridValue(FSendView, i, scCorrection, s.Correction ? QStringLiteral("tak") : QString());
        SetGridValue(FSendView, i, scGateway, s.Environment);
        SetGridValue(FSendView, i, scReference, s.ReferenceId);
        SetGridValue(FSendView, i, scState, s.StateText());
        SetGridDate(FSendView, i, scSentAt, s.SentAt);
        SetGridValue(FSendView, i, scSentBy, s.SentBy);
    }
    UpdateSendActions();
}

// Asks the gateway for the state of the focused send and shows the result. Without a focused row,
// a request function or a stored record it returns false silently; a missing right is left to the
// panel to handle.
bool TfrmPayerDeclarations::RequestSelectedUpo()
{
    const int id = FocusedGridInt(FSendView, scId);
    TPayerSend send;
    if (id == 0 || !RequestUpo || !SendRepository || !SendRepository->FindSend(id, send))
        return false;
    if (!FPanel->RequireSendRight())
        return false;
    // Kept apart from the result of request: ok is what RequestUpo answered, while request tells
    // whether the call got through without an EPayerSendError.
    bool ok = false;
    // The gateway's exchange goes to a worker with "Przerwij"; the history is written here.
    const auto request = [&] { return CatchToStatus<EPayerSendError>(*this, [&] { ok = RequestUpo(send); }); };
    if (!FPanel->RunUnderWait(QString::fromUtf8("Sprawdzanie stanu wysyłki w e-Deklaracjach..."),
                              QString::fromUtf8("Przerwano sprawdzanie stanu - stan wysyłki nie zmienił się."), request))
        return false;
    LoadSends();
    // The reload refills the grid, so the row is looked up again by id and the user stays on the
    // same send.
    LocateGridRow(FSendView, id, scId);
    TPayerSend updated;
    // Read again from the repository, because send still holds the state from before the request.
    // A rejected document is shown the way refusals are.
    if (ok && SendRepository->FindSend(id, updated))
        SetStatus(Format(QStringLiteral("%s za %d: %s."), updated.Document, updated.Year, updated.StateText()), updated.IsRejected());
    return ok;
}

// Saves the stored UPO of the focused send, without contacting the gateway. The record is read
// afresh by id and not taken from the grid.
bool TfrmPayerDeclarations::SaveSelectedUpo()
{
    const int id = FocusedGridInt(FSendView, scId);
    TPayerSend send;
    if (id == 0 || !SendRepository || !SendRepository->FindSend(id, send))
        return false;
    // Both conditions are needed, since a document can be marked as accepted while its UPO text is
    // still empty. In that case, as for a document not yet accepted, the user is told to fetch the
    // state first.
    if (send.IsAccepted() && !send.Upo.isEmpty())
        return FPanel->SaveUpo(PayerUpoFileName(send), send.Upo, QString());
    SetStatus(QString::fromUtf8("UPO jest dostępne dla dokumentu przyjętego - pobierz stan i UPO."), true);
    return false;
}
