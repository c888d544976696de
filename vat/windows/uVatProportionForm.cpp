/*
 * Edits a company's deduction proportion for one year, shows the correction of purchases that
 * follows from it and records that correction in the VAT register. LoadYear puts the year into
 * FItem and the editors, EditedItem reads the editors back over FItem, and SaveYear stores the
 * result and makes it the new FItem. RefreshCorrection rebuilds FCorrection and its grid after
 * loading, saving and recording. RecordCorrection posts the total of FCorrection, but only while
 * the final percent in the editor equals the one in FItem. FLoading mutes the change handlers
 * while code fills the controls.
 */
#include "vat/windows/uVatProportionForm.h"

#include "db/uAppDateText.h"
#include "db/uCompanyRepository.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppCatchToStatus.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// Column indexes of FCorrectionView; the order must match the AddGrid calls in the constructor.
enum TCorrectionColumn { ccRow, ccNumber, ccSupplier, ccPeriod, ccVat, ccApplied, ccAmount };

int YearOf(TDateTime ADate)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(ADate, y, m, d);
    return y;
}

// A whole percent from an editor, ties to even; empty is AEmpty.
int EditorPercent(const TNumberEdit* AEdit, int AEmpty)
{
    const QVariant v = AEdit->Value();
    // An empty editor is kept apart from a typed 0, because for the final percent the first means
    // "not determined" and the second is a real result.
    if (v.isNull())
        return AEmpty;
    return static_cast<int>(RoundToInt64(v.toDouble(), TRoundingMode::HalfEven));
}

} // namespace

QString FormatProportionAmount(Currency AAmount)
{
    TFormatSettings fs;
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u' ';
    return FormatCurr(QStringLiteral("#,##0.00"), AAmount, fs) + QStringLiteral(" zł");
}

// An AToday of 0 stands for the system date; a given value loses its time of day, so
// RecordCorrection compares whole days. Both repository pointers are borrowed and must outlive the
// form. AVatRegister may be null, which leaves the form without recording.
TfrmVatProportion::TfrmVatProportion(QWidget* AOwner, TVatProportionRepository* ARepository, TVatRegisterRepository* AVatRegister,
                                     const TCompany& ACompany, const QString& ALogin, bool ACanEdit, TDateTime AToday)
    : TAppCodeForm(AOwner, QStringLiteral("Proporcja VAT (art. 90)"),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository),
      FVatRegister(AVatRegister),
      FCompany(ACompany),
      FLogin(ALogin),
      FCanEdit(ACanEdit),
      FToday(AToday != 0 ? DateOf(AToday) : Date())
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Okno proporcji VAT wymaga repozytorium proporcji."));
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Proporcja VAT (art. 90)"));
    // Stays set while the controls are built and is cleared just before the first LoadYear.
    FLoading = true;

    // A sentence, not a one-line summary: it wraps in a narrow window.
    QLabel* summary = AddLabel(Body(), QStringLiteral("Odliczenie według proporcji wstępnej, po zakończeniu roku korekta według "
                                                      "proporcji ostatecznej (art. 91 ust. 1-3)."), true);
    summary->setWordWrap(true);
    summary->setToolTip(QStringLiteral("Zakupy związane ze sprzedażą opodatkowaną i zwolnioną odlicza się według proporcji wstępnej "
                                       "(pozycja faktury: odliczenie „według proporcji”); po zakończeniu roku - korekta według proporcji "
                                       "ostatecznej w deklaracji za styczeń (art. 91 ust. 1-3). Środki trwałe - okno Korekty VAT (art. 91)."));

    TLayoutGroup* row = AddPanel(Body(), TLayoutDirection::Flow);
    const int year = YearOf(FToday);
    QStringList years;
    // Seven years, starting with the next one: in 2025 the list runs from 2026 down to 2020.
    // FYears keeps the same order as the combo.
    for (int y = year + 1; y >= year - 5; --y) {
        FYears.push_back(y);
        years << QString::number(y);
    }
    FYearCombo = AddCombo(row, QStringLiteral("Rok:"), years, 90);
    FPreliminaryEdit = AddNumber(row, QStringLiteral("Proporcja wstępna (%):"), 0, 70);
    // The order of the two texts is fixed: LoadYear and EditedItem treat index 1 as the estimate
    // and index 0 as the previous year's turnover.
    FBasisCombo = AddCombo(row, QStringLiteral("Podstawa:"),
                           {VatProportionBasisText(TVatProportionBasis::vpbPreviousYear), VatProportionBasisText(TVatProportionBasis::vpbEstimate)},
                           400);

    TLayoutGroup* final = AddGroup(Body(), QStringLiteral("Proporcja ostateczna (obroty roku, art. 90 ust. 3-6)"));
    TLayoutGroup* turnover = AddPanel(final, TLayoutDirection::Flow);
    FTaxableEdit = AddNumber(turnover, QStringLiteral("Obrót z prawem do odliczenia (zł):"), 2, 140);
    FExemptEdit = AddNumber(turnover, QStringLiteral("Obrót zwolniony (zł):"), 2, 140);
    FCalculateButton = AddButton(turnover, QStringLiteral("Oblicz obroty z ewidencji VAT"), TAppIcon::aiSettings, [this] { CalculateTurnover(); });
    TLayoutGroup* finalRow = AddPanel(final, TLayoutDirection::Flow);
    FFinalEdit = AddNumber(finalRow, QStringLiteral("Proporcja ostateczna (%; puste - nie ustalona):"), 0, 70);
    FTakeButton = AddButton(finalRow, QStringLiteral("Przyjmij z obrotów"), TAppIcon::aiAdd, [this] { TakeTurnoverPercent(); });
    FTurnoverInfo = AddLabel(final, QString(), true);
    FTurnoverInfo->setWordWrap(true);

    TLayoutGroup* notes = AddPanel(Body(), TLayoutDirection::Flow);
    FNotesEdit = AddText(notes, QStringLiteral("Uwagi:"), 500, 560);
    FSaveButton = AddButton(notes, QStringLiteral("Zapisz rok"), TAppIcon::aiSave, [this] { SaveYear(); });

    TLayoutGroup* correction = AddGroup(Body(), QStringLiteral("Korekta zakupów roku (pole K_45, deklaracja za styczeń roku następnego)"));
    Body()->SetItemStretch(correction, 1);
    FCorrectionView = AddGrid(correction, 180);
    correction->SetItemStretch(FCorrectionView, 1);
    SetupReadOnlyGrid(FCorrectionView);
    AddGridColumn(FCorrectionView, QStringLiteral("Lp"), TGridValueType::Integer, 0, true);
    AddGridColumn(FCorrectionView, QStringLiteral("Faktura"), TGridValueType::String, 150);
    AddGridColumn(FCorrectionView, QStringLiteral("Dostawca"), TGridValueType::String, 230);
    AddGridMonthColumn(FCorrectionView, QStringLiteral("Okres VAT"), 75);
    AddGridAmountColumn(FCorrectionView, QStringLiteral("VAT"), 100);
    AddGridColumn(FCorrectionView, QStringLiteral("Zastosowano %"), TGridValueType::Integer, 95);
    AddGridAmountColumn(FCorrectionView, QStringLiteral("Korekta"), 100);
    SetGridStretchColumn(FCorrectionView, ccSupplier);
    FCorrectionView->SetEmptyText(QStringLiteral("Brak pozycji korekty."));
    TLayoutGroup* record = AddPanel(correction, TLayoutDirection::Flow);
    FRecordButton = AddButton(record, QStringLiteral("Ujmij korektę w ewidencji VAT"), TAppIcon::aiSave, [this] { RecordClick(); });
    FCorrectionInfo = AddLabel(correction, QString(), true);
    FCorrectionInfo->setWordWrap(true);

    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    for (QWidget* w : std::initializer_list<QWidget*>{FPreliminaryEdit, FBasisCombo, FTaxableEdit, FExemptEdit, FFinalEdit, FNotesEdit,
                                                      FSaveButton})
        w->setEnabled(FCanEdit);
    // Recording needs both the edit right and a register; RecordCorrection tests the same pair
    // again.
    FRecordButton->setEnabled(FCanEdit && FVatRegister);

    // Typing a turnover updates only the line with the computed percent. The correction grid does
    // not depend on the turnovers but on the final percent.
    connect(FTaxableEdit, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            UpdateTurnoverInfo();
    });
    connect(FExemptEdit, &QLineEdit::textChanged, this, [this] {
        if (!FLoading)
            UpdateTurnoverInfo();
    });
    // LoadYear sets the index to -1 for a year outside the list, so the range is checked before
    // FYears is read.
    connect(FYearCombo, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        if (!FLoading && AIndex >= 0 && AIndex < static_cast<int>(FYears.size()))
            LoadYear(FYears[static_cast<size_t>(AIndex)]);
    });
    FLoading = false;
    SetStatus(QString());
    // Opens on the previous year, whose correction falls due in January of the current one. This
    // comes last because LoadYear writes to the controls created above.
    LoadYear(year - 1);
}

TfrmVatProportion::~TfrmVatProportion() = default;

// The form lives on the stack and exec() blocks, so the repositories passed in need to last only
// for this call.
void TfrmVatProportion::Execute(TVatProportionRepository* ARepository, TVatRegisterRepository* AVatRegister, const TCompany& ACompany,
                                const QString& ALogin, bool ACanEdit)
{
    TfrmVatProportion form(nullptr, ARepository, AVatRegister, ACompany, ALogin, ACanEdit);
    form.exec();
}

QWidget* TfrmVatProportion::InitialFocus() { return FYearCombo; }

// Taken from the loaded record rather than the combo, which may have no selection.
int TfrmVatProportion::ShownYear() const { return FItem.Year; }

void TfrmVatProportion::LoadYear(int AYear)
{
    TVatProportionYear item;
    // For a year without a record, the final percent of the year before is proposed as the
    // preliminary one: if 2023 ended with 87, 2024 opens with 87. A negative answer means there is
    // nothing to carry over. The proposal is stored only by SaveYear.
    if (!FRepository->Find(FCompany.Id, AYear, item)) {
        const int previous = FRepository->FinalFor(FCompany.Id, AYear - 1);
        if (previous >= 0)
            item.PreliminaryPercent = previous;
    }
    FItem = item;
    // Changing the combo index below would otherwise call LoadYear again, and each turnover would
    // refresh the info line before the other one is in place.
    FLoading = true;
    int index = -1;
    for (size_t i = 0; i < FYears.size(); ++i)
        if (FYears[i] == AYear)
            index = static_cast<int>(i);
    FYearCombo->setCurrentIndex(index);
    FPreliminaryEdit->SetValue(item.PreliminaryPercent);
    FBasisCombo->setCurrentIndex(item.Basis == TVatProportionBasis::vpbEstimate ? 1 : 0);
    FTaxableEdit->SetValue(item.TaxableTurnover.ToDouble());
    FExemptEdit->SetValue(item.ExemptTurnover.ToDouble());
    // An undetermined percent is shown as an empty editor, which EditedItem turns back into -1.
    FFinalEdit->SetValue(item.HasFinal() ? QVariant(item.FinalPercent) : QVariant());
    FNotesEdit->setText(item.Notes);
    FLoading = false;
    // The handlers were muted, so the info line is refreshed once here. Both calls read the
    // editors and therefore have to come after they are filled.
    UpdateTurnoverInfo();
    RefreshCorrection();
}

// Starts from FItem so that the fields without an editor, such as the id, the company and the
// year, are carried over unchanged.
TVatProportionYear TfrmVatProportion::EditedItem() const
{
    TVatProportionYear item = FItem;
    // Empty means 0 here, unlike the final percent below, where it means -1.
    item.PreliminaryPercent = EditorPercent(FPreliminaryEdit, 0);
    item.Basis = FBasisCombo->currentIndex() == 1 ? TVatProportionBasis::vpbEstimate : TVatProportionBasis::vpbPreviousYear;
    item.TaxableTurnover = FTaxableEdit->AsCurrency();
    item.ExemptTurnover = FExemptEdit->AsCurrency();
    item.FinalPercent = EditorPercent(FFinalEdit, -1);
    item.Notes = FNotesEdit->text();
    return item;
}

void TfrmVatProportion::UpdateTurnoverInfo()
{
    const int percent = VatProportionPercent(FTaxableEdit->AsCurrency(), FExemptEdit->AsCurrency());
    // A negative percent stands for turnovers that give no proportion, so the user is asked for
    // them. The hint is often empty, and trimming removes the space left before it.
    const QString text = percent < 0 ? QStringLiteral("Podaj obroty roku (albo oblicz je z ewidencji VAT).")
                                     : Format(QStringLiteral("Proporcja z obrotów: %d%% (zaokrąglona w górę, art. 90 ust. 4). %s"), percent,
                                              VatProportionThresholdHint(percent))
                                           .trimmed();
    FTurnoverInfo->setText(text);
    FTurnoverInfo->setToolTip(text);
}

// Fills the editors from the VAT register for the user to adjust; nothing is stored until
// SaveYear.
void TfrmVatProportion::CalculateTurnover()
{
    Currency taxable, exempt;
    FRepository->Turnover(FCompany.Id, ShownYear(), taxable, exempt);
    // Both turnovers are set with the handlers muted, so no percent is computed from one new and
    // one old amount.
    FLoading = true;
    FTaxableEdit->SetValue(taxable.ToDouble());
    FExemptEdit->SetValue(exempt.ToDouble());
    FLoading = false;
    UpdateTurnoverInfo();
    SetStatus(Format(QStringLiteral("Obroty %d r. z ewidencji VAT: z prawem do odliczenia %s, zwolnione %s - popraw je o sprzedaż środków "
                                    "trwałych i transakcje pomocnicze (art. 90 ust. 5-6)."),
                     ShownYear(), FormatProportionAmount(taxable), FormatProportionAmount(exempt)));
}

// Copies the percent computed from the turnovers into the final percent editor. It does not save,
// so RecordCorrection refuses a changed percent until SaveYear has run.
void TfrmVatProportion::TakeTurnoverPercent()
{
    const int percent = VatProportionPercent(FTaxableEdit->AsCurrency(), FExemptEdit->AsCurrency());
    if (percent < 0) {
        SetStatus(QStringLiteral("Podaj obroty roku."), true);
        return;
    }
    FFinalEdit->SetValue(percent);
}

bool TfrmVatProportion::SaveYear()
{
    // The save button is already disabled in this case; the test covers direct calls.
    if (!FCanEdit) {
        SetStatus(QStringLiteral("Brak prawa zmian."), true);
        return false;
    }
    TVatProportionYear item = EditedItem();
    // A rejected record leaves FItem and the editors as they were, so the user can correct the
    // input and save again.
    try {
        FRepository->Save(item, FLogin);
    } catch (const EVatProportionError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Replaced only after a successful save, since RecordCorrection takes FItem as the stored
    // state.
    FItem = item;
    RefreshCorrection();
    SetStatus(Format(QStringLiteral("Zapisano proporcję %d r.: wstępna %d%%%s."), item.Year, item.PreliminaryPercent,
                     item.HasFinal() ? Format(QStringLiteral(", ostateczna %d%%"), item.FinalPercent) : QString()));
    return true;
}

// Works from the editors, not from FItem; right after a load or a save the two agree.
void TfrmVatProportion::RefreshCorrection()
{
    const TVatProportionYear edited = EditedItem();
    // Without a final percent the list stays empty, its total is zero and RecordCorrection has
    // nothing to post. The purchases are read from the repository only when there is a percent to
    // apply.
    FCorrection.clear();
    if (edited.HasFinal())
        FCorrection = BuildVatProportionCorrection(FRepository->PurchasesOfYear(FCompany.Id, edited.Year), edited.Year, edited.FinalPercent);
    FCorrectionView->BeginUpdate();
    SetGridRowCount(FCorrectionView, static_cast<int>(FCorrection.size()));
    for (int i = 0; i < FCorrection.size(); ++i) {
        const TVatProportionCorrectionItem& c = FCorrection[i];
        SetGridValue(FCorrectionView, i, ccRow, i + 1);
        SetGridValue(FCorrectionView, i, ccNumber, c.Number);
        SetGridValue(FCorrectionView, i, ccSupplier, c.SupplierName);
        // The month shown is the purchase's VAT period, not the January in which the correction is
        // recorded.
        SetGridMonth(FCorrectionView, i, ccPeriod, c.VatYear, c.VatMonth);
        SetGridValue(FCorrectionView, i, ccVat, QVariant::fromValue(c.Vat));
        SetGridValue(FCorrectionView, i, ccApplied, c.AppliedPercent);
        SetGridValue(FCorrectionView, i, ccAmount, QVariant::fromValue(c.Amount));
    }
    FCorrectionView->EndUpdate();

    QString text;
    if (!edited.HasFinal()) {
        text = QStringLiteral("Korekta po ustaleniu proporcji ostatecznej roku.");
    } else if (FCorrection.isEmpty()) {
        text = Format(QStringLiteral("Brak zakupów %d r. odliczanych według proporcji."), edited.Year);
    } else {
        const QString number = VatProportionCorrectionNumber(edited.Year);
        QString state = QStringLiteral("do ujęcia");
        TVatRegisterEntry entry;
        // The document number tells whether the correction is already in the register, and the
        // entry found supplies its month. Without a register the text stays at "do ujęcia".
        if (FVatRegister && FVatRegister->FindPurchaseByNumber(FCompany.Id, number, entry))
            state = QStringLiteral("w ewidencji VAT (") + MonthYearToText(entry.Year, entry.Month) + u')';
        // The document belongs to January of the following year: for 2024 it is dated January
        // 2025.
        text = Format(QStringLiteral("Korekta razem: %s (proporcja ostateczna %d%%), dowód %s za %s - %s."),
                      FormatProportionAmount(VatProportionCorrectionTotal(FCorrection)), edited.FinalPercent, number,
                      MonthYearToText(edited.Year + 1, 1), state);
    }
    FCorrectionInfo->setText(text);
    FCorrectionInfo->setToolTip(text);
}

// The question is asked only here; RecordCorrection itself posts without asking.
void TfrmVatProportion::RecordClick()
{
    if (Confirm(QStringLiteral("Ująć korektę odliczenia według proporcji w ewidencji VAT (dowód wewnętrzny, pole K_45)?"),
                QStringLiteral("Proporcja VAT"), true, QStringLiteral("Ujmij")))
        RecordCorrection();
}

// The tests run from rights to data to date, and the first one that fails explains itself in the
// status line. True means that the register accepted the entry.
bool TfrmVatProportion::RecordCorrection()
{
    if (!FCanEdit || !FVatRegister) {
        SetStatus(QStringLiteral("Ujęcie korekty w ewidencji VAT wymaga prawa zmian JPK_VAT."), true);
        return false;
    }
    const TVatProportionYear edited = EditedItem();
    // FCorrection was computed with the percent last loaded or saved. If the editor has moved from
    // 85 to 90 since then, posting would combine a total for 85 with a description that says 90.
    if (edited.FinalPercent != FItem.FinalPercent) {
        SetStatus(QStringLiteral("Najpierw zapisz proporcję ostateczną roku."), true);
        return false;
    }
    const Currency total = VatProportionCorrectionTotal(FCorrection);
    // Besides an empty list, this stops a correction whose positive and negative items cancel out.
    if (total.IsZero()) {
        SetStatus(QStringLiteral("Brak kwoty korekty do ujęcia."), true);
        return false;
    }
    const int year = edited.Year;
    // The first day allowed is 1 January of the next year: the correction for 2024 is refused on
    // 31 December 2024 and accepted on 1 January 2025.
    if (EncodeDate(year + 1, 1, 1) > FToday) {
        SetStatus(Format(QStringLiteral("Korektę za %d r. ujmuje się w deklaracji za styczeń %d r."), year, year + 1), true);
        return false;
    }
    // Errors of the two listed types end as a status message and a false result, before anything
    // below reports success.
    if (!CatchToStatus<EVatRegisterError, ECompanyError>(*this, [&] {
        // Posts the whole correction as one amount in K_45, under the number that
        // RefreshCorrection searches for.
        FVatRegister->AddFixedAssetVatAdjustment(
            FCompany.Id, year + 1, 1, VatProportionCorrectionNumber(year),
            Format(QStringLiteral("Korekta odliczenia według proporcji za %d r. (art. 91 ust. 1): proporcja ostateczna %d%%."), year,
                   edited.FinalPercent),
            total, TJpkField::jf45);
    }))
        return false;
    // Run after posting so that the info line finds the new entry and shows its month instead of
    // "do ujęcia".
    RefreshCorrection();
    SetStatus(Format(QStringLiteral("Ujęto korektę w ewidencji VAT za 01.%d: K_45 %s."), year + 1, FormatProportionAmount(total)));
    return true;
}
