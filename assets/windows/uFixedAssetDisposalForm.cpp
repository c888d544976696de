/*
 * Edits how one fixed asset leaves the business, by sale, withdrawal or donation, and stores it on
 * the asset card. The fields are the working state: EditedAsset builds a card from FAsset and the
 * fields, and the VAT text, the info sentences and the save all start from that result.
 * SaveDisposal stores the card first and only then records the VAT document or calls the invoicing
 * function, which lead to a second save with the link. Once a link exists, IsPosted closes the
 * inputs. Execute returns the stored card and the result text to the caller.
 */
#include "assets/windows/uFixedAssetDisposalForm.h"

#include "assets/windows/uVatAdjustment91.h"
#include "db/uAppDateText.h"
#include "db/uDbTransaction.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppTheme.h"
#include "vat/register/uVatRegisterRepository.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

const QString DisposalTitle = QStringLiteral("Zbycie / wycofanie");

// Sets a flag for the length of a scope and restores its earlier value on every way out,
// exceptions included. A guard nested in another one therefore leaves the flag set until the outer
// one ends. It is not copyable, since a second object would restore the flag at the wrong moment.
class TDisposalLoading {
public:
    explicit TDisposalLoading(bool& AFlag) : FFlag(AFlag), FSaved(AFlag) { FFlag = true; }
    ~TDisposalLoading() { FFlag = FSaved; }
    TDisposalLoading(const TDisposalLoading&) = delete;
    TDisposalLoading& operator=(const TDisposalLoading&) = delete;

private:
    bool& FFlag;
    bool FSaved;
};

// Changes the caption that the layout keeps for a control. A control without a layout item or
// label is left as it is.
void DisposalSetCaption(QWidget* AControl, const QString& ACaption)
{
    if (TLayoutItem* item = TLayoutItem::Of(AControl))
        if (QLabel* label = item->CaptionLabel())
            label->setText(ACaption);
}

} // namespace

// The order defines the rows of the kind combo, and SetKind, SelectedKind and LoadValues convert
// between row and kind through it. A stored disposal of any other kind counts as one that this
// window replaces.
QList<TDisposalKind> DisposalKinds()
{
    return {dkSale, dkWithdrawal, dkDonation};
}

// Works on its own copy of AAsset, so the caller's card is untouched until Execute copies the
// result back. An AToday of 0 means the current date.
TfrmFixedAssetDisposal::TfrmFixedAssetDisposal(QWidget* AOwner, TFixedAssetRepository* ARepository, const TFixedAsset& AAsset,
                                               const TCompany& ACompany, TVatRegisterRepository* AVatRegister,
                                               const TFixedAssetSaleInvoiceFunc& ASaleInvoicing, TDateTime AToday)
    : TAppCodeForm(AOwner, DisposalTitle), FRepository(ARepository), FCompany(ACompany), FAsset(AAsset), FVatRegister(AVatRegister),
      FSaleInvoicing(ASaleInvoicing)
{
    if (!FRepository)
        throw EArgumentNilException(QString::fromUtf8("Zbycie środka trwałego wymaga ewidencji środków trwałych."));
    SetTitle(DisposalTitle, FAsset.Caption());
    // Drops the time of day, so 45000.75 becomes 45000 and the proposed date is a whole day.
    FToday = AToday != 0 ? std::floor(AToday) : Date();

    // A card that was never stored has no id to look up, so its change list stays empty.
    if (FAsset.Id != 0)
        FChanges = FRepository->GetChanges(FAsset.Id);
    // Read once here because UpdateInfo recalculates the plan and the VAT adjustments after each
    // input change and takes this data from memory.
    FVehicles = FRepository->GetVehicles(FCompany.Id);
    FTransition = FRepository->TransitionDate(FCompany.Id);
    FSuspensions = FRepository->GetSuspensions(FCompany.Id);
    // A document deleted from the VAT register meanwhile no longer locks the disposal.
    if (FAsset.DisposalVatEntryId != 0 && FVatRegister) {
        TVatRegisterEntry entry;
        // The link is cleared only in memory; the stored card loses it with the next successful
        // save.
        if (!FVatRegister->FindById(FAsset.DisposalVatEntryId, entry))
            FAsset.DisposalVatEntryId = 0;
    }

    resize(780, 380);

    // Both combos are filled in the order of their source lists, since the selection is later read
    // back by index.
    QStringList kinds;
    for (TDisposalKind k : DisposalKinds())
        kinds << DisposalKindName(k);
    QStringList rates;
    for (const QString& r : DisposalVatRates())
        rates << DisposalVatRateText(r);

    TLayoutGroup* first = AddPanel(Body(), TLayoutDirection::Horizontal);
    FKind = AddCombo(first, QStringLiteral("Sposób:"), kinds, 280);
    FDate = AddDate(first, QString::fromUtf8("Dzień zbycia / przekazania:"));

    TLayoutGroup* second = AddPanel(Body(), TLayoutDirection::Horizontal);
    FValue = AddNumber(second, QString::fromUtf8("Cena sprzedaży netto (zł):"), 2, 130);
    FChargeVat = AddCheck(second, QStringLiteral("nalicz VAT (art. 7 ust. 2)"));
    FRate = AddCombo(second, QStringLiteral("Stawka VAT:"), rates, 80);
    FVatText = AddLabel(second, QString(), true);

    TLayoutGroup* third = AddPanel(Body(), TLayoutDirection::Horizontal);
    FDocument = AddText(third, QString::fromUtf8("Faktura sprzedaży:"), 100, 220);
    FPostVat = AddCheck(third, QString::fromUtf8("ujmij w ewidencji sprzedaży VAT (dowód wewnętrzny WEW)"));
    FCreateInvoice = AddCheck(third, QString::fromUtf8("wystaw fakturę sprzedaży (okno faktury z pozycją środka)"));

    FInfo = AddLabel(Body(), QString(), true);
    FInfo->setWordWrap(true);
    StatusLabel()->setWordWrap(true);

    // Connected before LoadValues, whose guard mutes the handlers while the fields are filled.
    // That is why the two refreshes are called explicitly at the end of the constructor.
    connect(FKind, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { KindChanged(); });
    connect(FDate, &TDateEdit::DateChanged, this, [this] { InputChanged(); });
    connect(FValue, &TNumberEdit::ValueChanged, this, [this] { InputChanged(); });
    connect(FRate, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { InputChanged(); });
    connect(FDocument, &QLineEdit::textChanged, this, [this] { InputChanged(); });
    for (QCheckBox* c : {FChargeVat, FPostVat, FCreateInvoice})
        connect(c, &QCheckBox::toggled, this, [this] { InputChanged(); });

    // The window closes only when SaveDisposal returns true. After a failed VAT document it stays
    // open, although the card is already stored.
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (SaveDisposal())
            accept();
    });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { close(); });

    LoadValues();
    UpdateControls();
    UpdateInfo();
}

// Reports success from FWasSaved and not from the dialog result: the card may be stored while its
// VAT document failed and the user then closed the window. On false AAsset is unchanged and the
// result text is empty.
bool TfrmFixedAssetDisposal::Execute(TFixedAssetRepository* ARepository, TFixedAsset& AAsset, const TCompany& ACompany,
                                     TVatRegisterRepository* AVatRegister, const TFixedAssetSaleInvoiceFunc& ASaleInvoicing,
                                     QString& AResultText, bool& AIsError)
{
    EnsureAppTheme();
    TfrmFixedAssetDisposal form(nullptr, ARepository, AAsset, ACompany, AVatRegister, ASaleInvoicing, 0);
    form.exec();
    AResultText.clear();
    AIsError = false;
    if (!form.FWasSaved)
        return false;
    AAsset = form.FAsset;
    AResultText = form.FResultText;
    AIsError = form.FResultIsError;
    return true;
}

// Selecting a different row fires KindChanged, so captions and texts follow as if the user had
// chosen it. A kind that is not offered is ignored.
void TfrmFixedAssetDisposal::SetKind(TDisposalKind AKind)
{
    const int index = DisposalKinds().indexOf(AKind);
    if (index >= 0)
        FKind->setCurrentIndex(index);
}

// With no row selected the first kind, a sale, is assumed.
TDisposalKind TfrmFixedAssetDisposal::SelectedKind() const
{
    const QList<TDisposalKind> kinds = DisposalKinds();
    const int index = FKind->currentIndex();
    return index >= 0 && index < kinds.size() ? kinds[index] : kinds.first();
}

// Falls back to the first rate when nothing is selected, so DisposalVatRates() must not be empty.
QString TfrmFixedAssetDisposal::SelectedRate() const
{
    const QStringList rates = DisposalVatRates();
    const int index = FRate->currentIndex();
    return index >= 0 && index < rates.size() ? rates[index] : rates.first();
}

// Either link is enough: the disposal then has an invoice or a VAT entry behind it, and this
// window no longer changes it.
bool TfrmFixedAssetDisposal::IsPosted() const
{
    return FAsset.DisposalInvoiceId != 0 || FAsset.DisposalVatEntryId != 0;
}

// Fills the fields from the stored disposal, or with proposals when there is none.
void TfrmFixedAssetDisposal::LoadValues()
{
    TDisposalLoading loading(FLoading);
    const TFixedAsset& a = FAsset;
    // True only for a dated disposal of a kind offered here. For another kind the value, rate and
    // document start afresh and the kind falls back to sale, but the stored date is still shown.
    const bool kept = a.DisposalDate != 0 && DisposalKinds().contains(a.DisposalKind);
    FKind->setCurrentIndex(kept ? DisposalKinds().indexOf(a.DisposalKind) : 0);
    FDate->SetDate(ToQDate(a.DisposalDate != 0 ? a.DisposalDate : FToday));
    FValue->SetValue(kept ? a.DisposalValue.ToDouble() : 0.0);
    // For a stored free transfer the presence of a rate tells whether VAT was charged. Otherwise
    // the box is proposed from whether the card has input VAT.
    if (kept && IsGratuitousDisposal(a.DisposalKind))
        FChargeVat->setChecked(!a.DisposalVatRate.trimmed().isEmpty());
    else
        FChargeVat->setChecked(a.HasInputVat());
    const int rate = kept ? DisposalVatRates().indexOf(a.DisposalVatRate.trimmed()) : -1;
    FRate->setCurrentIndex(rate >= 0 ? rate : 0);
    QString document = kept ? a.DisposalReason : QString();
    // SelectedKind() reads the combo, so this works only after the kind has been set above.
    if (document.trimmed().isEmpty() && IsGratuitousDisposal(SelectedKind()))
        document = a.InternalVatDocumentNumber();
    FDocument->setText(document);
    // The two follow-up steps are ticked by default when the caller supplied what they need.
    FPostVat->setChecked(FVatRegister != nullptr);
    FCreateInvoice->setChecked(static_cast<bool>(FSaleInvoicing));
}

// Keeps the proposed internal document number in step with the kind without losing typed text.
// Switching from sale to donation with an empty field inserts the proposal, switching back removes
// it, and a number the user typed stays in both directions.
void TfrmFixedAssetDisposal::KindChanged()
{
    if (FLoading)
        return;
    {
        // The inner block limits the guard to the text change, which would otherwise trigger
        // InputChanged; the refresh then runs once, below.
        TDisposalLoading loading(FLoading);
        const QString proposed = FAsset.InternalVatDocumentNumber();
        const QString typed = FDocument->text().trimmed();
        if (IsGratuitousDisposal(SelectedKind()) && typed.isEmpty())
            FDocument->setText(proposed);
        else if (SelectedKind() == dkSale && typed == proposed)
            FDocument->clear();
    }
    UpdateControls();
    UpdateInfo();
}

void TfrmFixedAssetDisposal::InputChanged()
{
    if (FLoading)
        return;
    UpdateControls();
    UpdateInfo();
}

// Builds the card as it would be saved, without changing FAsset. The two follow-up check boxes are
// not part of it and are read by SaveDisposal.
TFixedAsset TfrmFixedAssetDisposal::EditedAsset() const
{
    TFixedAsset a = FAsset;
    a.DisposalKind = SelectedKind();
    const QDate day = FDate->Date();
    a.DisposalDate = day.isValid() ? DateTimeFromQDate(day) : 0;
    a.DisposalValue = FValue->Value().isNull() ? Currency() : FValue->AsCurrency().Round(2);
    // A sale takes the selected rate regardless of the check box, which is hidden for it. A free
    // transfer has a rate only when the box is ticked, and an empty rate means "no VAT" in the
    // rest of the form.
    a.DisposalVatRate = a.DisposalKind == dkSale || FChargeVat->isChecked() ? SelectedRate() : QString();
    a.DisposalReason = FDocument->text();
    // The callers read DisposalVat from the normalised copy, as nothing here sets it.
    return a.Normalized();
}

QString TfrmFixedAssetDisposal::VatText() const
{
    return FVatText->text();
}

QString TfrmFixedAssetDisposal::InfoText() const
{
    return FInfo->text();
}

// Adjusts captions, visibility, enabled state and the VAT text to the kind, the VAT choice and the
// posted state. It changes no input value, so it can run after each edit without setting off
// another round.
void TfrmFixedAssetDisposal::UpdateControls()
{
    const bool sale = SelectedKind() == dkSale;
    const bool posted = IsPosted();
    // The hidden check box keeps its last state during a sale, so a sale is taken as taxed without
    // looking at it.
    const bool vat = sale || FChargeVat->isChecked();

    DisposalSetCaption(FValue, sale ? QString::fromUtf8("Cena sprzedaży netto (zł):") : QString::fromUtf8("Wartość rynkowa netto (zł):"));
    DisposalSetCaption(FDocument, sale ? QString::fromUtf8("Faktura sprzedaży:") : QString::fromUtf8("Dowód wewnętrzny:"));

    SetControlVisible(FChargeVat, !sale);
    SetControlVisible(FPostVat, !sale);
    SetControlVisible(FCreateInvoice, sale);

    for (QWidget* w : {static_cast<QWidget*>(FKind), static_cast<QWidget*>(FDate), static_cast<QWidget*>(FValue),
                       static_cast<QWidget*>(FChargeVat), static_cast<QWidget*>(FDocument)})
        SetControlEnabled(w, !posted);
    SetControlEnabled(FRate, !posted && vat);
    // Recording needs a taxed transfer, a disposal that is not posted yet and a register to write
    // to.
    SetControlEnabled(FPostVat, vat && !posted && FVatRegister != nullptr);
    SetControlEnabled(FCreateInvoice, !posted && static_cast<bool>(FSaleInvoicing));
    SetControlEnabled(FSaveButton, !posted);

    const TFixedAsset e = EditedAsset();
    QString summary;
    // An exempt rate is kept apart because its gross equals the net value. A net 1000.00 with VAT
    // of 230.00 shows gross 1230.00, "zw" shows 1000.00, and a donation without a rate shows only
    // "bez VAT".
    if (!e.DisposalVatRate.isEmpty() && e.DisposalVatRate != u"zw")
        summary = Format(QStringLiteral("VAT %s, brutto %s"), MoneyText(e.DisposalVat), MoneyText(e.DisposalValue + e.DisposalVat));
    else if (e.DisposalVatRate == u"zw")
        summary = QString::fromUtf8("zwolnione z VAT, brutto ") + MoneyText(e.DisposalValue);
    else if (!sale)
        summary = QStringLiteral("bez VAT");
    FVatText->setText(summary);
    FVatText->setToolTip(summary);
}

// Rebuilds the explanation under the fields. e is the card as edited now and s the card as last
// taken over, so sentences about links and earlier disposals use s and those about the outcome use
// e.
void TfrmFixedAssetDisposal::UpdateInfo()
{
    const TFixedAsset e = EditedAsset();
    const TFixedAsset& s = FAsset;
    QStringList sentences;
    bool warn = false;
    // One warning is enough to colour the whole text, so the flag is only ever raised here.
    auto warning = [&](const QString& AText) {
        sentences << AText;
        warn = true;
    };

    if (s.DisposalDate != 0 && !DisposalKinds().contains(s.DisposalKind))
        warning(Format(QString::fromUtf8("Karta ma wyksięgowanie „%s” z %s - zapis je zastąpi."), DisposalKindName(s.DisposalKind),
                       DateToText(s.DisposalDate)));
    if (e.DisposalDate != 0) {
        TDepreciationPlan plan;
        // The plan is calculated for the edited card, so the undepreciated value follows the date
        // as the user changes it. Without a date there is no day to calculate for.
        CalculateDepreciationPlan(plan, e, FChanges, FTransition, FSuspensions);
        sentences << Format(QString::fromUtf8("Wartość niezamortyzowana na dzień %s: %s."), DateToText(e.DisposalDate),
                            MoneyText(plan.DisposalNetValue));
    }
    switch (e.DisposalKind) {
    case dkSale:
        sentences << QString::fromUtf8("PIT: przychód z faktury sprzedaży, wartość niezamortyzowana - koszt w dniu sprzedaży.");
        break;
    case dkDonation:
        sentences << QString::fromUtf8("PIT: bez przychodu, wartość niezamortyzowana nie jest kosztem.");
        break;
    case dkWithdrawal:
        sentences << QString::fromUtf8("PIT: bez przychodu, wartość niezamortyzowana nie jest kosztem; sprzedaż wycofanego środka przed "
                                       "upływem 6 lat od pierwszego dnia miesiąca po wycofaniu - przychód z działalności (art. 14 ust. "
                                       "2 pkt 1 ustawy o PIT).");
        break;
    default:
        break;
    }
    // Stands in for the month until a date is entered, so the VAT sentence can be shown already.
    QString period = QStringLiteral("?");
    if (e.DisposalDate != 0) {
        const QDate d = ToQDate(e.DisposalDate);
        period = MonthYearToText(d.year(), d.month());
    }
    // A linked invoice is named, and without an invoicing function the user is told to issue one
    // elsewhere. When the function is there but no invoice yet, no sentence is added, since the
    // check box covers it.
    if (e.DisposalKind == dkSale) {
        if (s.DisposalInvoiceId != 0)
            sentences << Format(QString::fromUtf8("Faktura sprzedaży zapisana%s - zmiany w module faktur."),
                                s.DisposalReason.isEmpty() ? QString() : QStringLiteral(" (") + s.DisposalReason + u')');
        else if (!FSaleInvoicing)
            sentences << Format(QString::fromUtf8("Fakturę wystaw w module faktur - pozycja z numerem inwentarzowym %s."), s.InventoryNumber);
    } else if (IsGratuitousDisposal(e.DisposalKind)) {
        if (!e.DisposalVatRate.isEmpty()) {
            sentences << Format(QString::fromUtf8("VAT: nieodpłatne przekazanie (art. 7 ust. 2 ustawy o VAT) - podstawa: wartość rynkowa z "
                                                  "dnia przekazania (art. 29a ust. 2), dowód wewnętrzny w ewidencji sprzedaży za %s, bez "
                                                  "faktury."),
                                period);
            if (s.DisposalVatEntryId != 0)
                sentences << Format(QString::fromUtf8("Ujęto w ewidencji VAT (dowód %s) - zmiany w ewidencji VAT."), s.DisposalReason);
            else if (!FVatRegister)
                warning(QString::fromUtf8("Bez prawa zmian ewidencji VAT (JPK_VAT) - dowód ujmij ręcznie w ewidencji VAT."));
        } else {
            sentences << QString::fromUtf8("VAT: bez podatku - przy nabyciu nie przysługiwało prawo do odliczenia (art. 7 ust. 2).");
            // Leaving VAT out while the card has input VAT is allowed but flagged.
            if (s.HasInputVat())
                warning(QString::fromUtf8("Uwaga: na karcie jest odliczony VAT naliczony przy nabyciu - przekazanie podlega VAT."));
        }
    }
    // The calculation returns adjustments of several kinds; only the one caused by the sale is
    // shown, with its amount and period.
    if (e.DisposalDate != 0 && AdjustmentYears(e) > 0) {
        for (const TVatAdjustment& adj : CalculateVatAdjustments(e, FChanges, IsVehicleAsset(e, FVehicles), nullptr))
            if (adj.Kind == vakSale)
                sentences << Format(QString::fromUtf8("Korekta VAT art. 91 ust. 4-6: %s za %s (okno „Korekty VAT (art. 91)”)."),
                                    MoneyText(adj.Amount), adj.PeriodText());
    }
    // Validation gets the value changes up to the transition date, or zero when the company has
    // none.
    const Currency before = FTransition != 0 ? ValueChangesUpTo(FChanges, FTransition) : Currency();
    const TFixedAssetValidationResult verdict = ValidateFixedAsset(e, nullptr, before);
    // The message is only displayed here and does not disable saving; a refusal comes from the
    // exceptions of FRepository->Save.
    if (verdict.IsError())
        warning(verdict.Message);

    FInfoWarning = warn;
    FInfo->setText(sentences.join(u' '));
    // Text colour is set in both cases, because a label that was in the warning colour would
    // otherwise keep it after the cause is gone.
    QPalette palette = FInfo->palette();
    palette.setColor(QPalette::WindowText, warn ? WarningTextColor() : NormalTextColor());
    FInfo->setPalette(palette);
}

// Checks the input, stores the card, then does the optional follow-up. False means that the window
// should stay open, which includes a card that is stored but whose VAT document failed.
bool TfrmFixedAssetDisposal::SaveDisposal()
{
    if (IsPosted()) {
        SetStatus(QString::fromUtf8("Zbycie jest już ujęte (faktura albo ewidencja VAT) - zmiany w module faktur, ewidencji VAT i na karcie."),
                  true);
        return false;
    }
    if (!CheckDateFields())
        return false;
    TFixedAsset e = EditedAsset();
    if (e.DisposalDate == 0) {
        SetStatus(QString::fromUtf8("Podaj dzień zbycia / przekazania."), true);
        return false;
    }
    // Only a sale needs a value above zero; a zero value of a free transfer is passed on to the
    // repository.
    if (e.DisposalKind == dkSale && !(e.DisposalValue > Currency())) {
        SetStatus(QString::fromUtf8("Podaj cenę sprzedaży netto."), true);
        return false;
    }
    // The tick alone is not enough, since the box can be ticked while hidden or disabled. The
    // kind, a rate and a register are required as well.
    const bool post = IsGratuitousDisposal(e.DisposalKind) && !e.DisposalVatRate.isEmpty() && FVatRegister && FPostVat->isChecked();
    if (post && e.DisposalReason.isEmpty()) {
        SetStatus(QString::fromUtf8("Podaj numer dowodu wewnętrznego (np. ") + e.InternalVatDocumentNumber() + QStringLiteral(")."), true);
        return false;
    }
    try {
        // Errors of these two types end as a status message, with FAsset still the previous card;
        // others pass to the caller.
        FRepository->Save(e);
    } catch (const EFixedAssetError& x) {
        SetStatus(x.Message(), true);
        return false;
    } catch (const ECompanyError& x) {
        SetStatus(x.Message(), true);
        return false;
    }
    FAsset = e;
    // Set before the follow-up, so Execute returns the stored card even when the next step fails.
    FWasSaved = true;
    // What was typed is on the card now, also when its VAT document fails next.
    MarkSaved();
    FResultIsError = false;
    FResultText = Format(QStringLiteral("Zapisano: %s %s z %s."), DisposalKindName(e.DisposalKind).toLower(), e.Caption(),
                         DateToText(e.DisposalDate));

    QString text;
    if (post) {
        // The window stays open here. No link was taken over, so IsPosted is still false and the
        // user can correct the number and save again.
        if (!RecordVatDocument(text)) {
            FResultText += QString::fromUtf8(" Nie ujęto VAT: ") + text;
            FResultIsError = true;
            UpdateControls();
            UpdateInfo();
            SetStatus(QString::fromUtf8("Zapisano zbycie na karcie, ale nie ujęto VAT: ") + text, true);
            return false;
        }
    } else if (e.DisposalKind == dkSale && FSaleInvoicing && FCreateInvoice->isChecked()) {
        // Unlike a failed VAT document, a missing invoice does not stop the form from closing: the
        // method still returns true and the error travels in the result text.
        FResultIsError = !CreateSaleInvoice(text);
    }
    FResultText += text;
    UpdateControls();
    UpdateInfo();
    SetStatus(FResultText, FResultIsError);
    return true;
}

// Creates the sales register entry and writes its id to the card, so that both exist or neither
// does as far as possible. It works on a copy and takes it over into FAsset only after both are
// stored. AText receives the success sentence or the error message.
bool TfrmFixedAssetDisposal::RecordVatDocument(QString& AText)
{
    TFixedAsset s = FAsset;
    const QString description = Format(QStringLiteral("%s %s: %s."), DisposalKindName(s.DisposalKind), s.Caption(), s.DisposalPriceText());
    TVatRegisterEntry entry;
    try {
        // Shared by both branches below. It puts the new entry id into s, so it has to run before
        // the card is saved.
        auto add = [&] {
            entry = FVatRegister->AddFixedAssetSupply(FCompany.Id, s.DisposalDate, s.DisposalReason, description, s.DisposalVatRate,
                                                      s.DisposalValue, s.DisposalVat);
            s.DisposalVatEntryId = entry.Id;
        };
        // The addresses are compared because one transaction can cover both writes only when the
        // two repositories use the same connection object.
        if (&FVatRegister->Connection() == &FRepository->Connection()) {
            // One transaction: a card that cannot take the link leaves no entry behind, even when a delete
            // would fail as well.
            RunInTransaction(FRepository->Connection(), [&] {
                add();
                FRepository->Save(s);
            });
        } else {
            // With two connections there is no common transaction, so an entry whose card could
            // not be saved is deleted again.
            add();
            try {
                FRepository->Save(s);
            } catch (...) {
                try {
                    FVatRegister->Delete(entry.Id);
                } catch (...) {
                }
                // An error from that delete is swallowed on purpose, so that the original reason
                // for the failure is what reaches the user.
                throw;
            }
        }
    } catch (const EVatRegisterError& x) {
        AText = x.Message();
        return false;
    } catch (const ECompanyError& x) {
        AText = x.Message();
        return false;
    } catch (const EFixedAssetError& x) {
        AText = x.Message();
        return false;
    }
    FAsset = s;
    AText = Format(QString::fromUtf8(" Dowód %s ujęty w ewidencji sprzedaży VAT za %s."), s.DisposalReason, entry.PeriodText());
    return true;
}

// Lets the supplied function create the invoice, then stores its id on the card. AText receives
// the sentence for the result in either case.
bool TfrmFixedAssetDisposal::CreateSaleInvoice(QString& AText)
{
    TFixedAsset s = FAsset;
    int invoiceId = 0;
    QString number;
    // Both a false result and an id of 0 count as no invoice, and the card is left without a link.
    if (!FSaleInvoicing(s, invoiceId, number) || invoiceId == 0) {
        AText = Format(QString::fromUtf8(" Faktura sprzedaży nie została zapisana - wystaw ją w module faktur (pozycja z numerem %s)."),
                       s.InventoryNumber);
        return false;
    }
    s.DisposalInvoiceId = invoiceId;
    // An issued invoice replaces the typed document number with its own. A draft has no number
    // yet, so the typed text stays, and the final sentence tells the user to issue it.
    if (!number.isEmpty())
        s.DisposalReason = number;
    try {
        // A failure here does not undo the invoice. FAsset stays without the link and the message
        // says that the two are not connected.
        FRepository->Save(s);
    } catch (const EFixedAssetError& x) {
        AText = QString::fromUtf8(" Faktura zapisana, karta bez powiązania z fakturą: ") + x.Message();
        return false;
    } catch (const ECompanyError& x) {
        AText = QString::fromUtf8(" Faktura zapisana, karta bez powiązania z fakturą: ") + x.Message();
        return false;
    }
    FAsset = s;
    AText = number.isEmpty() ? QString::fromUtf8(" Zapisano fakturę roboczą - wystaw ją w module faktur.")
                             : Format(QString::fromUtf8(" Wystawiono fakturę %s."), number);
    return true;
}
