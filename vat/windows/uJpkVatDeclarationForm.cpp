/*
 * Shows the declaration part of a VAT request in a modal window, lets the user complete it and
 * hands the result back on confirmation. Initialize copies the request into FRequest and the
 * controls; later edits run ValueChange and then UpdateSummary, which lets ReadRequest build an
 * edited copy and recalculates the declaration from it. Preview prints such a copy, while Accept
 * checks one and stores it in FRequest, from where Execute returns it. FLoading keeps control
 * signals from recalculating while code fills the window.
 */
#include "vat/windows/uJpkVatDeclarationForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "vat/windows/uJpkVatPrints.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The position is the numeric value of TJpkVatDeclarationFlag: Initialize and ReadRequest cast the
// same index to the flag, so reordering a caption here would attach it to another marking.
const char16_t* const MarkingCaptions[JpkVatDeclarationFlagCount] = {
    u"P_63 - usługi turystyki (art. 119 ustawy)",
    u"P_64 - dzieła sztuki, przedmioty kolekcjonerskie i antyki (art. 120 ust. 4 lub 5)",
    u"P_65 - złoto inwestycyjne (art. 122 ustawy)",
    u"P_66 - transakcje trójstronne, drugi w kolejności podatnik (art. 136 ustawy)",
    u"P_660 - ułatwianie dostaw przez interfejs elektroniczny (art. 109b ust. 4)",
    u"P_67 - obniżenie zobowiązania podatkowego (art. 108d ustawy)",
};

// Derived from the last term, so the combo loop casts 0 up to jrt60Days. A term added after
// jrt60Days would not be offered until this constant names it.
constexpr int RefundTermCount = static_cast<int>(TJpkVatRefundTerm::jrt60Days) + 1;

QLineEdit* MakeAmountEdit(QLineEdit* AEdit)
{
    AEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return AEdit;
}

// A function-local static is built on first use, so a runner can be set before this file's other
// statics exist. An empty one means the real window.
TJpkVatDeclarationRunner& DeclarationRunner()
{
    static TJpkVatDeclarationRunner runner;
    return runner;
}

} // namespace

TfrmJpkVatDeclaration::TfrmJpkVatDeclaration(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Deklaracja VAT"), QApplication::applicationName())
{
    // ValueChange does nothing while this is set; it is cleared once the controls exist and are
    // connected.
    FLoading = true;
    EnsureAppTheme();
    setWindowTitle(QStringLiteral("Deklaracja VAT"));
    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* left = AddPanel(columns, TLayoutDirection::Vertical);
    TLayoutGroup* right = AddPanel(columns, TLayoutDirection::Vertical);

    TLayoutGroup* settlement = AddGroup(left, QStringLiteral("Rozliczenie"));
    lblSummary = AddSummaryLabel(settlement);
    lblSummary->setWordWrap(true);

    TLayoutGroup* relief = AddGroup(left, QStringLiteral("Ulga na zakup kas rejestrujących"));
    edRelief = MakeAmountEdit(AddText(relief, QStringLiteral("Kwota ulgi przysługująca w okresie (zł):"), 15, 120));
    edRelief->setToolTip(QStringLiteral("Kwota ulgi na zakup kas rejestrujących przysługująca w tym okresie (art. 111 ust. 4 ustawy)"));

    TLayoutGroup* refund = AddGroup(left, QStringLiteral("Zwrot nadwyżki podatku naliczonego"));
    edRefund = MakeAmountEdit(AddText(refund, QStringLiteral("Kwota do zwrotu (P_54, zł):"), 15, 120));
    QStringList terms;
    // Captions are added in enum order, which makes the combo index equal to the term's value.
    // Initialize and ReadRequest both convert by a plain cast.
    for (int i = 0; i < RefundTermCount; ++i)
        terms << RefundTermCaption(static_cast<TJpkVatRefundTerm>(i));
    cbRefundTerm = AddCombo(refund, QStringLiteral("Termin zwrotu:"), terms, 0);
    cbRefundTerm->setCurrentIndex(0);
    TLayoutGroup* offset = AddGroup(refund, QStringLiteral("Zaliczenie zwrotu na poczet przyszłych zobowiązań (P_59 - P_61)"));
    edOffset = MakeAmountEdit(AddText(offset, QStringLiteral("Kwota (zł):"), 15, 120));
    edOffsetObligation = AddText(offset, QStringLiteral("Rodzaj zobowiązania:"), 240);
    edOffsetObligation->setToolTip(QStringLiteral("Rodzaj przyszłego zobowiązania podatkowego (P_61), np. PIT-36 za 2026 r."));

    TLayoutGroup* markings = AddGroup(right, QStringLiteral("Podatnik w okresie rozliczeniowym (P_63 - P_67)"));
    for (int i = 0; i < JpkVatDeclarationFlagCount; ++i)
        FMarkings[static_cast<std::size_t>(i)] = AddCheck(markings, QString::fromUtf16(MarkingCaptions[i]));
    FReasonGroup = AddGroup(right, QStringLiteral("Korekta deklaracji"));
    edReason = AddText(FReasonGroup, QStringLiteral("Uzasadnienie przyczyn korekty (P_ORDZU):"), 2000);

    btnPreview = AddFooterButton(QStringLiteral("Podgląd wydruku"), TAppIcon::aiPrint, [this] { Preview(); });
    btnOk = AddFooterButton(QStringLiteral("Utwórz plik"), TAppIcon::aiSave, [this] { btnOkClick(); });
    btnOk->setDefault(true);
    AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiExit, nullptr, mrCancel);

    // Connected after the controls are built. One handler serves them all because UpdateSummary
    // rereads the whole window anyway.
    for (QLineEdit* edit : {edRelief, edRefund, edOffset, edOffsetObligation, edReason})
        connect(edit, &QLineEdit::textChanged, this, [this] { ValueChange(); });
    connect(cbRefundTerm, &QComboBox::currentIndexChanged, this, [this] { ValueChange(); });
    for (QCheckBox* box : FMarkings)
        connect(box, &QCheckBox::toggled, this, [this] { ValueChange(); });
    AddThemeListener(this, [this] { ApplyColours(); });
    SetStatus(QString());
    FLoading = false;
}

// The listener captured this, so it has to be gone before the object is.
TfrmJpkVatDeclaration::~TfrmJpkVatDeclaration() { RemoveThemeListener(this); }

QWidget* TfrmJpkVatDeclaration::InitialFocus() { return edRelief; }

// Runs on a theme change. The status is set again with its own text and error flag so that it is
// redrawn in the new colours.
void TfrmJpkVatDeclaration::ApplyColours()
{
    QPalette p = lblSummary->palette();
    p.setColor(QPalette::WindowText, NormalTextColor());
    lblSummary->setPalette(p);
    SetStatus(StatusText(), StatusIsError());
}

// Works on the form's own copy: ARequest is assigned only after mrOk, so cancelling leaves the
// caller's request as it was.
bool TfrmJpkVatDeclaration::Execute(TJpkVatRequest& ARequest)
{
    TfrmJpkVatDeclaration form;
    form.Initialize(ARequest);
    if (form.exec() != mrOk)
        return false;
    ARequest = form.FRequest;
    return true;
}

// Strips spaces and no-break spaces, then accepts an optional plus and 1 to 18 digits. Eighteen
// digits always fit in 64 bits, whose maximum has nineteen. "1 234" gives 1234 and "+5" gives 5,
// while "12,50" and "-3" are refused with AValue left at 0.
bool TfrmJpkVatDeclaration::TryParseWhole(const QString& AText, std::int64_t& AValue)
{
    static const QRegularExpression digits(QStringLiteral("^\\+?\\d{1,18}$"));
    QString text = AText;
    text.remove(u' ').remove(QChar(0x00A0));
    AValue = 0;
    if (text.isEmpty())
        return true;
    if (!digits.match(text).hasMatch())
        return false;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < 0)
        return false;
    AValue = value;
    return true;
}

// Fills the controls from a stored copy of the request. The reason group is shown for a correction
// only, and the summary is calculated once at the end instead of after each field.
void TfrmJpkVatDeclaration::Initialize(const TJpkVatRequest& ARequest)
{
    FLoading = true;
    FRequest = ARequest;
    const TJpkVatRequest& r = FRequest;
    const QString period = r.Variant == TJpkVatVariant::jvQuarterly ? TJpkVatPrints::QuarterText(r.Year, r.Month)
                                                                    : TJpkVatPrints::PeriodText(r.Year, r.Month);
    const QString title = Format(QStringLiteral("Deklaracja %s - %s"), r.DeclarationSymbol(), period);
    const bool correction = r.Purpose == TJpkVatPurpose::jpCorrection;
    SetTitle(title, Format(QStringLiteral("%s (NIP %s)%s"), r.Taxpayer.ShortName, r.Taxpayer.NipText(),
                           correction ? QStringLiteral(" - korekta") : QString()));
    setWindowTitle(title);
    // Amounts below 1 become an empty field, which TryParseWhole reads back as 0, so the round
    // trip loses nothing.
    auto show = [](QLineEdit* AEdit, std::int64_t AValue) { AEdit->setText(AValue >= 1 ? QString::number(AValue) : QString()); };
    show(edRelief, r.CashRegisterRelief);
    show(edRefund, r.Refund);
    show(edOffset, r.RefundOffset);
    cbRefundTerm->setCurrentIndex(static_cast<int>(r.RefundTerm));
    edOffsetObligation->setText(r.RefundOffsetObligation);
    for (int i = 0; i < JpkVatDeclarationFlagCount; ++i)
        FMarkings[static_cast<std::size_t>(i)]->setChecked(r.Flags.Contains(static_cast<TJpkVatDeclarationFlag>(i)));
    edReason->setText(r.CorrectionReason);
    SetControlVisible(FReasonGroup, correction);
    SetControlVisible(edReason, correction);
    FLoading = false;
    UpdateSummary();
}

// Starts from FRequest so that everything the window does not edit, such as the entries and the
// taxpayer, is carried over. On a wrong amount ARequest holds that unedited copy, so callers must
// not use it after false.
bool TfrmJpkVatDeclaration::ReadRequest(TJpkVatRequest& ARequest)
{
    ARequest = FRequest;
    struct TAmountInput {
        QLineEdit* Edit;
        const char16_t* Label;
        std::int64_t* Value;
    };
    std::int64_t relief = 0, refund = 0, offset = 0;
    // Parsed into locals first: the request receives the three amounts together, after all of them
    // have been read correctly.
    const TAmountInput inputs[] = {{edRelief, u"Ulga na zakup kas rejestrujących", &relief},
                                   {edRefund, u"Kwota zwrotu", &refund},
                                   {edOffset, u"Zaliczenie na poczet zobowiązań", &offset}};
    for (const TAmountInput& input : inputs) {
        if (!TryParseWhole(input.Edit->text(), *input.Value)) {
            SetStatus(Format(QStringLiteral("%s: podaj kwotę w pełnych złotych (liczba nieujemna)."), QString::fromUtf16(input.Label)), true);
            // Initialize gets here through UpdateSummary before the window is shown; focus is
            // moved only when the field is visible.
            if (input.Edit->isVisible())
                FocusControl(input.Edit);
            return false;
        }
    }
    ARequest.CashRegisterRelief = relief;
    ARequest.Refund = refund;
    ARequest.RefundOffset = offset;
    const int term = cbRefundTerm->currentIndex();
    // A term counts only together with a refund of at least 1 zł. With the refund field empty the
    // result is jrtNone, whatever the combo still shows.
    ARequest.RefundTerm = term >= 0 && term < RefundTermCount && refund >= 1 ? static_cast<TJpkVatRefundTerm>(term) : TJpkVatRefundTerm::jrtNone;
    ARequest.RefundOffsetObligation = edOffsetObligation->text().trimmed();
    // Cleared first, because the copy came with the flags of FRequest and an unticked box has to
    // remove its flag.
    ARequest.Flags.Clear();
    for (int i = 0; i < JpkVatDeclarationFlagCount; ++i)
        if (FMarkings[static_cast<std::size_t>(i)]->isChecked())
            ARequest.Flags.Include(static_cast<TJpkVatDeclarationFlag>(i));
    ARequest.CorrectionReason = ARequest.Purpose == TJpkVatPurpose::jpCorrection ? edReason->text().trimmed() : QString();
    return true;
}

QString TfrmJpkVatDeclaration::SummaryText() const { return lblSummary->text(); }

// Recalculates from the typed values. A wrong amount leaves the previous summary and the enabled
// states in place, with ReadRequest's error in the status line.
void TfrmJpkVatDeclaration::UpdateSummary()
{
    TJpkVatRequest edited;
    if (!ReadRequest(edited))
        return;
    const TJpkVatDeclaration d = edited.Declaration();
    QString text = Format(QStringLiteral("Podatek należny (P_38): %s zł. Podatek naliczony do odliczenia (P_48): %s zł."), PrintInteger(d.P38),
                          PrintInteger(d.P48));
    if (edited.CashRegisterRelief > 0)
        text += Format(QStringLiteral(" Ulga na kasy: odliczona %s zł (P_49), do zwrotu / przeniesienia %s zł (P_52)."), PrintInteger(d.P49),
                       PrintInteger(d.P52));
    // P51 below 1 means nothing to pay, so the surplus, the refund and the carried amount are
    // shown instead.
    if (d.P51 < 1)
        text += Format(QStringLiteral(" Do zapłaty: 0 zł. Nadwyżka podatku naliczonego (P_53): %s zł, zwrot (P_54): %s zł, do przeniesienia "
                                      "(P_62): %s zł."),
                       PrintInteger(d.P53), PrintInteger(d.P54), PrintInteger(d.P62));
    else
        text += Format(QStringLiteral(" Do zapłaty (P_51): %s zł."), PrintInteger(d.P51));
    lblSummary->setText(text);
    // Each field opens the next: a surplus allows a refund, a refund allows a term and an offset,
    // an offset allows its obligation. The refund field also stays enabled while it holds an
    // amount, so that the amount can be removed after the surplus has disappeared.
    SetControlEnabled(edRefund, d.P53 > 0 || edited.Refund > 0);
    SetControlEnabled(cbRefundTerm, edited.Refund > 0);
    SetControlEnabled(edOffset, edited.Refund > 0);
    SetControlEnabled(edOffsetObligation, edited.RefundOffset > 0);
    // Reached only when all amounts were read, so an earlier error message no longer applies.
    SetStatus(QString());
}

// Prints what the window holds now without storing it in FRequest and without the check made by
// Accept. Printer, when set, receives the document instead of the preview.
bool TfrmJpkVatDeclaration::Preview()
{
    TJpkVatRequest edited;
    if (!ReadRequest(edited))
        return false;
    const TPrintDocument document = TJpkVatPrints::DeclarationFromRequest(edited);
    if (Printer)
        Printer(document);
    else
        TPrintReport::ShowDocument(document);
    return true;
}

// FRequest changes only after the amounts were read and TJpkVatBuilder::Check returned no message;
// otherwise the message is shown and the window stays open.
bool TfrmJpkVatDeclaration::Accept()
{
    TJpkVatRequest edited;
    if (!ReadRequest(edited))
        return false;
    const QString message = TJpkVatBuilder::Check(edited);
    if (!message.isEmpty()) {
        SetStatus(message, true);
        return false;
    }
    FRequest = edited;
    return true;
}

void TfrmJpkVatDeclaration::ValueChange()
{
    if (!FLoading)
        UpdateSummary();
}

void TfrmJpkVatDeclaration::btnOkClick()
{
    if (Accept())
        done(mrOk);
}

void SetJpkVatDeclarationRunner(TJpkVatDeclarationRunner ARunner) { DeclarationRunner() = std::move(ARunner); }

// An installed runner replaces the window completely, and its result is returned as if the user
// had answered.
bool RunJpkVatDeclaration(TJpkVatRequest& ARequest)
{
    if (DeclarationRunner())
        return DeclarationRunner()(ARequest);
    return TfrmJpkVatDeclaration::Execute(ARequest);
}
