/*
 * Lists the VAT corrections of a company's fixed assets in a read-only grid and records the due
 * ones in the VAT register. LoadRows is the hub: it calculates the corrections from the asset
 * cards, gives each a state from today's month and from the register, and fills FRows, the grid
 * and the summary. The recording methods take an index into FRows, write through RecordRow and
 * then reload, so a new state is read back from the register and not patched in place. The printed
 * report is built from the same FRows as the screen.
 */
#include "assets/windows/uVatAdjustments91Form.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/GridView.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace {

const QString Va91Title = QString::fromUtf8("Korekty VAT środków trwałych (art. 91)");
const QString Va91EmptyText = QString::fromUtf8(
    "Brak korekt - karty bez VAT naliczonego albo bez zmian prawa do odliczenia i sprzedaży w okresie korekty.");

// The values are grid column indexes, so they must stay in the order of the AddGridColumn calls in
// the constructor. A column inserted in one place only would shift every value after it.
enum TVa91Column { vacNo, vacAsset, vacKind, vacYear, vacYears, vacPeriod, vacPercent, vacAmount, vacState, vacDocument };


} // namespace

// FCanEdit is true only when the user may edit and a register was given. The recording methods
// rely on this: once FCanEdit is checked, FVatRegister can be used without a null check.
TfrmVatAdjustments91::TfrmVatAdjustments91(QWidget* AOwner, TFixedAssetRepository* AAssets, TVatRegisterRepository* AVatRegister,
                                           const TCompany& ACompany, bool ACanEdit, TDateTime AToday,
                                           const TFinalProportionFunc& AFinalProportion)
    : TAppCodeForm(AOwner, Va91Title), FAssets(AAssets), FVatRegister(AVatRegister), FCompany(ACompany),
      FCanEdit(ACanEdit && AVatRegister != nullptr), FFinalProportion(AFinalProportion)
{
    // LoadRows uses FAssets with no check of its own, so a missing repository has to stop the
    // window here.
    if (!FAssets)
        throw EArgumentNilException(QString::fromUtf8("Okno korekt VAT wymaga ewidencji środków trwałych."));
    SetTitle(Va91Title, Format(QStringLiteral("%s (NIP %s)"), FCompany.ShortName, FCompany.NipText()));
    // Zero asks for the current date. A given moment loses its time of day, so 45000.75 becomes
    // 45000.
    FToday = AToday != 0 ? std::floor(AToday) : Date();
    resize(1120, 600);

    QLabel* info = AddLabel(
        Body(),
        QString::fromUtf8("Korekta VAT naliczonego od środków trwałych i WNiP przy zmianie prawa do odliczenia (okres korekty 5 lat, "
                          "nieruchomości 10 lat; wartość do 15 000 zł - tylko rok przyjęcia) i przy sprzedaży w okresie korekty. Dane z "
                          "kart: VAT naliczony, część odliczona przy nabyciu, zmiany „Zmiana prawa do odliczenia VAT”, sprzedaż "
                          "zwolniona. Samochody (50% / 100%) - korekta art. 90b w miesiącu zmiany wykorzystania (60 miesięcy od nabycia)."),
        true);
    info->setWordWrap(true);

    TLayoutGroup* buttons = AddPanel(Body(), TLayoutDirection::Horizontal);
    // The selected row is read at the click, not when the button is made. With no row selected the
    // index is -1, which RecordAdjustment answers with a message.
    FRecordButton = AddButton(buttons, QStringLiteral("Ujmij w ewidencji VAT"), TAppIcon::aiSave, [this] { RecordAdjustment(SelectedIndex()); });
    FRecordAllButton = AddButton(buttons, QString::fromUtf8("Ujmij wszystkie należne"), TAppIcon::aiSave, [this] { RecordAllConfirmed(); });
    AddButton(buttons, QStringLiteral("Drukuj zestawienie"), TAppIcon::aiPrint, [this] {
        if (FPrintProc)
            FPrintProc(BuildDocument());
    });
    SetControlEnabled(FRecordButton, FCanEdit);
    SetControlEnabled(FRecordAllButton, FCanEdit);

    FView = AddGrid(Body(), 320);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    AddGridColumn(FView, QStringLiteral("Lp"), TGridValueType::Integer, 0, true);
    AddGridColumn(FView, QString::fromUtf8("Środek trwały"), TGridValueType::String, 230);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 90);
    AddGridColumn(FView, QStringLiteral("Rok"), TGridValueType::Integer, 50)->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddGridColumn(FView, QStringLiteral("Lata / mies."), TGridValueType::Integer, 70)->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddGridColumn(FView, QString::fromUtf8("Ujęcie"), TGridValueType::String, 70);
    TGridColumn* percent = AddGridColumn(FView, QStringLiteral("Odliczenie %"), TGridValueType::Currency, 85);
    SetColumnDisplayFormat(percent, QStringLiteral("0.##"));
    percent->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TGridColumn* amount = AddGridColumn(FView, QStringLiteral("Kwota (K_44)"), TGridValueType::Currency, 105);
    SetColumnDisplayFormat(amount, QStringLiteral(",0.00"));
    amount->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddGridColumn(FView, QStringLiteral("Stan"), TGridValueType::String, 150);
    AddGridColumn(FView, QString::fromUtf8("Dowód"), TGridValueType::String, 190);
    SetGridStretchColumn(FView, vacAsset);

    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });

    // Both functions are defaults that a caller can replace through PrintProc() and ConfirmFunc(),
    // for instance to run the form without dialogs.
    FPrintProc = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
    FConfirm = [](const QString& AQuestion) { return Confirm(AQuestion, QStringLiteral("Korekty VAT"), true, QStringLiteral("Ujmij")); };

    // Loading needs FToday, the grid and the summary label, so it comes after all of them are set
    // up.
    LoadRows();
    if (!FVatRegister)
        SetStatus(QString::fromUtf8("Ujęcie korekt w ewidencji VAT wymaga prawa zmian JPK_VAT - tylko podgląd."));
}

// Passes 0 as the day, so the window works with the current date. The form lives on the stack and
// exec() blocks, so the repositories and the company need to exist only for the length of this
// call.
void TfrmVatAdjustments91::Execute(TFixedAssetRepository* AAssets, TVatRegisterRepository* AVatRegister, const TCompany& ACompany,
                                   bool ACanEdit, const TFinalProportionFunc& AFinalProportion)
{
    EnsureAppTheme();
    TfrmVatAdjustments91 form(nullptr, AAssets, AVatRegister, ACompany, ACanEdit, 0, AFinalProportion);
    form.exec();
}

// Recalculates everything from the repositories and replaces FRows. References and indexes into
// the old FRows are invalid afterwards, which is why callers copy what they still need or finish
// their loop first.
void TfrmVatAdjustments91::LoadRows()
{
    // The focus is remembered by the number in the first column, since the rows themselves are
    // rebuilt. Zero means that no row had the focus.
    const int focusedRow = FocusedGridRow(FView);
    const int focusedNo = focusedRow >= 0 && focusedRow < GridRowCount(FView) ? GetGridValue(FView, focusedRow, vacNo).toInt() : 0;
    FRows.clear();
    const QDate today = ToQDate(FToday);
    // Months are counted in one running number so that they compare correctly across a year end:
    // December 2024 is 2024 * 12 + 12 = 24300 and January 2025 is 24301.
    const int now = today.year() * 12 + today.month();

    const QList<TVehicle> vehicles = FAssets->GetVehicles(FCompany.Id);
    const TFixedAssets assets = FAssets->GetAssets(FCompany.Id);
    // One query for the changes of every card, grouped by card.
    QHash<qint32, TFixedAssetChanges> changes;
    for (const TFixedAssetChange& c : FAssets->GetCompanyChanges(FCompany.Id))
        changes[c.AssetId].append(c);
    for (const TFixedAsset& a : assets) {
        // Without positive input VAT on the card there is nothing to correct, so the calculation
        // is not started.
        if (!(a.InputVat > Currency()))
            continue;
        // value() gives an empty list for a card without changes and does not add a key to the
        // hash.
        const TVatAdjustments adjustments = CalculateVatAdjustments(a, changes.value(a.Id), IsVehicleAsset(a, vehicles), FFinalProportion);
        for (const TVatAdjustment& adj : adjustments) {
            TVatAdjustmentRow row;
            row.Adjustment = adj;
            row.AssetName = a.Caption();
            // A correction is due from the first day of its record month. One for January 2026 has
            // the number 24313: in December 2025 (24312) it is still ahead, in January 2026 it is
            // due.
            row.State = now >= adj.RecordYear * 12 + adj.RecordMonth ? vasDue : vasFuture;
            TVatRegisterEntry entry;
            // An entry in the register outweighs the state found from the date. The document
            // number is the only link between a correction and its entry, so a change in how
            // numbers are built would make recorded corrections appear as not recorded.
            if (FVatRegister && FVatRegister->FindPurchaseByNumber(FCompany.Id, adj.DocumentNumber, entry)) {
                row.State = vasRecorded;
                row.RecordedPeriod = entry.PeriodText();
            }
            FRows.append(row);
        }
    }

    SetGridRowCount(FView, static_cast<int>(FRows.size()));
    int due = 0;
    Currency dueTotal;
    for (int i = 0; i < FRows.size(); ++i) {
        const TVatAdjustmentRow& r = FRows[i];
        // SelectedIndex turns this number back into an index of FRows, so it has to stay the index
        // plus one.
        SetGridValue(FView, i, vacNo, i + 1);
        SetGridValue(FView, i, vacAsset, r.AssetName);
        SetGridValue(FView, i, vacKind, VatAdjustmentKindName(r.Adjustment.Kind));
        SetGridValue(FView, i, vacYear, r.Adjustment.Year);
        SetGridValue(FView, i, vacYears, r.Adjustment.Years);
        SetGridValue(FView, i, vacPeriod, r.Adjustment.PeriodText());
        SetGridValue(FView, i, vacPercent, QVariant::fromValue(r.Adjustment.Percent));
        SetGridValue(FView, i, vacAmount, QVariant::fromValue(r.Adjustment.Amount));
        SetGridValue(FView, i, vacState, StateText(r));
        SetGridValue(FView, i, vacDocument, r.Adjustment.DocumentNumber);
        if (r.State == vasDue) {
            ++due;
            dueTotal += r.Adjustment.Amount;
        }
    }
    if (focusedNo > 0)
        LocateGridRow(FView, focusedNo, vacNo);
    // The first figure counts all corrections, while the second figure and the amount cover only
    // the due ones.
    FSummary->setText(FRows.isEmpty() ? Va91EmptyText
                                      : Format(QString::fromUtf8("Korekt: %d, do ujęcia: %d na %s."), static_cast<int>(FRows.size()), due,
                                               MoneyText(dueTotal)));
}

QString TfrmVatAdjustments91::SummaryText() const
{
    return FSummary->text();
}

QString TfrmVatAdjustments91::StateText(const TVatAdjustmentRow& ARow) const
{
    switch (ARow.State) {
    // Without a register no entry was looked up, so the text says only that the period has come
    // and does not claim that the correction is still to be recorded.
    case vasDue: return FVatRegister ? QString::fromUtf8("Do ujęcia") : QString::fromUtf8("Okres ujęcia minął");
    case vasRecorded: return QStringLiteral("W ewidencji (") + ARow.RecordedPeriod + u')';
    case vasFuture: return QStringLiteral("Od ") + ARow.Adjustment.PeriodText();
    }
    return QString();
}

// Goes through the number shown in the row and not the row's position, so the result does not
// depend on the order of the grid rows. Number 3 gives index 2; no focus or a number outside FRows
// gives -1.
int TfrmVatAdjustments91::SelectedIndex() const
{
    const int row = FocusedGridRow(FView);
    if (row < 0 || row >= GridRowCount(FView))
        return -1;
    const int no = GetGridValue(FView, row, vacNo).toInt();
    return no >= 1 && no <= FRows.size() ? no - 1 : -1;
}

// The caller must have checked FCanEdit, the index and the state. Errors of the register pass
// through, because the two callers treat them differently: one stops, the other collects them and
// goes on.
void TfrmVatAdjustments91::RecordRow(int AIndex)
{
    const TVatAdjustment& a = FRows[AIndex].Adjustment;
    FVatRegister->AddFixedAssetVatAdjustment(FCompany.Id, a.RecordYear, a.RecordMonth, a.DocumentNumber, a.Description, a.Amount,
                                             TJpkField::jf44);
}

// Returns true only after the entry is written. A refusal leaves its reason in the status line and
// the rows as they were.
bool TfrmVatAdjustments91::RecordAdjustment(int AIndex)
{
    if (!FCanEdit) {
        SetStatus(QString::fromUtf8("Ujęcie korekt w ewidencji VAT wymaga prawa zmian JPK_VAT."), true);
        return false;
    }
    if (AIndex < 0 || AIndex >= FRows.size()) {
        SetStatus(QString::fromUtf8("Zaznacz korektę na liście."), true);
        return false;
    }
    // A copy, not a reference: LoadRows clears FRows before the closing message reads this row.
    const TVatAdjustmentRow row = FRows[AIndex];
    if (row.State == vasRecorded) {
        SetStatus(Format(QString::fromUtf8("Korekta %s jest już w ewidencji VAT (%s)."), row.Adjustment.DocumentNumber, row.RecordedPeriod), true);
        return false;
    }
    if (row.State == vasFuture) {
        SetStatus(Format(QString::fromUtf8("Korektę ujmuje się w deklaracji za %s - okres jeszcze nie nastąpił."), row.Adjustment.PeriodText()),
                  true);
        return false;
    }
    // Only these two kinds of error become a status message; others go on to the caller.
    try {
        RecordRow(AIndex);
    } catch (const EVatRegisterError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const ECompanyError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    LoadRows();
    SetStatus(Format(QString::fromUtf8("Ujęto w ewidencji VAT za %s: %s, K_44 %s."), row.Adjustment.PeriodText(), row.Adjustment.DocumentNumber,
                     MoneyText(row.Adjustment.Amount)));
    return true;
}

// With no confirm function set, the recording goes ahead unasked. A refusal returns 0, the same as
// a run that recorded nothing.
int TfrmVatAdjustments91::RecordAllConfirmed()
{
    if (FConfirm && !FConfirm(QString::fromUtf8("Ująć w ewidencji VAT wszystkie należne korekty art. 91 (dowody wewnętrzne, pole K_44)?")))
        return 0;
    return RecordAllDue();
}

// Records each due correction separately, so one refused entry does not hold back the others.
// Returns the number written.
int TfrmVatAdjustments91::RecordAllDue()
{
    if (!FCanEdit) {
        SetStatus(QString::fromUtf8("Ujęcie korekt w ewidencji VAT wymaga prawa zmian JPK_VAT."), true);
        return 0;
    }
    int recorded = 0;
    QStringList failures;
    for (int i = 0; i < FRows.size(); ++i) {
        if (FRows[i].State != vasDue)
            continue;
        try {
            RecordRow(i);
            ++recorded;
        } catch (const EVatRegisterError& e) {
            failures << e.Message();
        } catch (const ECompanyError& e) {
            failures << e.Message();
        }
    }
    // Reloading waits until the loop is over, since it replaces the list the loop runs through. It
    // is also needed after failures, because some entries may have been written.
    LoadRows();
    // Failures come first so that a partly successful run is not reported as complete: with three
    // due and one refused, the text gives 2 recorded and the reason for the third.
    if (!failures.isEmpty())
        SetStatus(Format(QString::fromUtf8("Ujęto %d korekt. Nie ujęto: %s"), recorded, failures.join(u' ')), true);
    else if (recorded > 0)
        SetStatus(Format(QString::fromUtf8("Ujęto w ewidencji VAT %d korekt."), recorded));
    else
        SetStatus(QString::fromUtf8("Brak korekt do ujęcia."));
    return recorded;
}

// Prints FRows as last loaded, without a new calculation, so the states are those of the last
// LoadRows.
TPrintDocument TfrmVatAdjustments91::BuildDocument() const
{
    TPrintDocument doc = TPrintDocument::Make(
        QString::fromUtf8("Korekty VAT środków trwałych (art. 91, art. 90b)"),
        Format(QStringLiteral("%s - stan na %s"), FCompany.ShortName + QStringLiteral(" (NIP ") + FCompany.NipText() + u')', PrintDate(FToday)),
        true);
    TPrintSection s = TPrintSection::Make(QStringLiteral("Korekty podatku naliczonego (pole K_44 JPK_V7)"));
    s.AddColumn(QStringLiteral("Lp."), 4, TPrintAlign::paRight);
    s.AddColumn(QString::fromUtf8("Środek trwały"), 22, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rodzaj"), 9, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Rok"), 5, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Lata / mies."), 6, TPrintAlign::paRight);
    s.AddColumn(QString::fromUtf8("Ujęcie"), 7, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Odliczenie"), 7, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Kwota"), 10, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Stan"), 13, TPrintAlign::paLeft);
    s.AddColumn(QString::fromUtf8("Dowód"), 17, TPrintAlign::paLeft);
    Currency total, dueTotal;
    for (int i = 0; i < FRows.size(); ++i) {
        const TVatAdjustmentRow& r = FRows[i];
        const TVatAdjustment& a = r.Adjustment;
        // The cells follow the ten AddColumn calls in order and number. The total row below keeps
        // the same layout, with its amount in the eighth cell.
        s.AddRow({QString::number(i + 1), r.AssetName, VatAdjustmentKindName(a.Kind), QString::number(a.Year), QString::number(a.Years),
                  PrintMonth(a.RecordYear, a.RecordMonth), AdjustmentPercentText(a.Percent), PrintAmount(a.Amount), StateText(r),
                  a.DocumentNumber});
        // The sum is signed and takes in rows of every state: 300 and -100 give 200. Only dueTotal
        // is limited to the due ones.
        total += a.Amount;
        if (r.State == vasDue)
            dueTotal += a.Amount;
    }
    s.AddTotal({QString(), QStringLiteral("Razem"), QString(), QString(), QString(), QString(), QString(), PrintAmount(total), QString(),
                QString()});
    s.Notes = FRows.isEmpty()
                  ? Va91EmptyText
                  : Format(QString::fromUtf8("Do ujęcia w ewidencji VAT: %s. Kwota dodatnia zwiększa, ujemna zmniejsza podatek naliczony. "
                                             "Korekty roczne (art. 91) - w deklaracji za pierwszy okres roku następnego; sprzedaż w okresie "
                                             "korekty i zmiana wykorzystania samochodu (art. 90b) - w okresie zdarzenia."),
                           MoneyText(dueTotal));
    AddPrintSection(doc, s);
    return doc;
}
