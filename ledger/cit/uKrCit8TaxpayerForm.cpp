/*
 * Edits the tax office, the address and the correction data of a return on a copy held by the
 * dialog. The constructor builds the controls and fills them from FReturn; Apply checks the input,
 * writes it to a second copy and replaces FReturn only after the last check has passed. Execute
 * hands FReturn back to its caller only when the dialog ends with mrOk. The correction controls
 * exist only for a return whose purpose is a correction and are null otherwise.
 */
#include "ledger/cit/uKrCit8TaxpayerForm.h"

#include "ledger/cit/uKrCit8ValueForm.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"
#include "vat/register/uTaxOffices.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QString TaxpayerValue(const TKrCit8Return& AReturn, const char* AKey)
{
    return KrCit8ValueOf(AReturn.Values, QString::fromLatin1(AKey));
}

// The justification belongs to the ORD-ZU schedule, so its key carries that part's code, unlike
// the plain "P_8" of the correction kind. Filling and storing both take the key from here and so
// cannot drift apart.
QString JustificationKey()
{
    return KrCit8ValueKey(QStringLiteral("ORD-ZU"), QStringLiteral("P_13"));
}

} // namespace

TfrmKrCit8Taxpayer::TfrmKrCit8Taxpayer(QWidget* AOwner, const TKrCit8Return& AReturn, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Dane podatnika"), AReturn.Caption()), FReturn(AReturn), FCanEdit(ACanEdit)
{
    resize(760, height());

    TLayoutGroup* taxpayer = AddGroup(Body(), QStringLiteral("Podatnik"));
    TLayoutGroup* idRow = AddPanel(taxpayer, TLayoutDirection::Horizontal);
    FNip = AddText(idRow, QStringLiteral("NIP:"), 10, 110);
    FFullName = AddText(idRow, QString::fromUtf8("Pełna nazwa:"), 240);
    FAddress.BuildOffice(*this, taxpayer);
    FAddress.BuildAddress(*this, AddGroup(Body(), QStringLiteral("Adres siedziby")));

    const bool correction = FReturn.Purpose == c8pCorrection;
    if (correction) {
        TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Korekta"));
        FCorrectionKind = AddCombo(group, QStringLiteral("Rodzaj korekty (poz. 8):"),
                                   {QStringLiteral("1 - korekta zeznania (art. 81 Ordynacji podatkowej)"),
                                    QString::fromUtf8("2 - korekta zeznania (art. 81b § 1a Ordynacji podatkowej)")},
                                   420);
        FJustification = AddMemo(group, QStringLiteral("Uzasadnienie (ORD-ZU):"), 60);
    }

    if (FCanEdit) {
        FSaveButton = AddEntryFooter(true, [this] { return Apply(); });
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    FNip->setText(TaxpayerValue(FReturn, "Podmiot.NIP"));
    FFullName->setText(TaxpayerValue(FReturn, "Podmiot.PelnaNazwa"));
    // The address block asks for its values by key and needs no knowledge of the return. The
    // temporary Latin-1 bytes live until the call ends, which is long enough for the lookup.
    FAddress.Fill([this](const QString& AKey) { return TaxpayerValue(FReturn, AKey.toLatin1().constData()); });
    if (correction) {
        // Only a stored "2" selects the second entry; a missing or different value falls back to
        // the first. Apply reverses this, index 1 giving 2 and index 0 giving 1.
        FCorrectionKind->setCurrentIndex(TaxpayerValue(FReturn, "P_8").trimmed() == QLatin1String("2") ? 1 : 0);
        FJustification->setPlainText(KrCit8ValueOf(FReturn.Values, JustificationKey()));
    }

    // NIP and name are the company's own data, changed only there.
    SetControlEnabled(FNip, false);
    SetControlEnabled(FFullName, false);
    QList<QWidget*> editable = FAddress.Controls();
    // Both pointers are null when the return is not a correction, which is why the loop below
    // tests each control.
    editable << FCorrectionKind << FJustification;
    for (QWidget* w : editable)
        if (w)
            SetControlEnabled(w, FCanEdit);
    SetStatus(FCanEdit ? QString::fromUtf8("NIP i nazwa pochodzą z danych firmy - zmiana w danych firmy.") : KrCit8DialogReadOnlyNotice(),
              false);
}

bool TfrmKrCit8Taxpayer::Execute(TKrCit8Return& AReturn, bool ACanEdit)
{
    EnsureAppTheme();
    TfrmKrCit8Taxpayer form(nullptr, AReturn, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    AReturn = form.Cit8Return();
    return true;
}

QWidget* TfrmKrCit8Taxpayer::InitialFocus()
{
    // In read-only mode the address controls are disabled, so no field is named for the focus.
    return FCanEdit ? static_cast<QWidget*>(FAddress.TaxOffice) : nullptr;
}

// The result is false in every case, so Apply can show the message, move the focus and leave in
// one statement.
bool TfrmKrCit8Taxpayer::Refuse(QWidget* AControl, const QString& AMessage)
{
    SetStatus(AMessage, true);
    FocusControl(AControl);
    return false;
}

bool TfrmKrCit8Taxpayer::Apply()
{
    if (!FCanEdit)
        return false;
    QWidget* field = nullptr;
    // On a refusal the check also sets the control at fault, which then receives the focus.
    const QString refusal = FAddress.Check(field);
    if (!refusal.isEmpty())
        return Refuse(field, refusal);

    // The justification can still be refused after the address has been stored, so the work is
    // done on a copy and FReturn stays as it was.
    TKrCit8Return edited = FReturn;
    FAddress.Store([&edited](const QString& AKey, const QString& AValue) { KrCit8SetValue(edited.Values, AKey, AValue); });
    if (FCorrectionKind) {
        const int kind = FCorrectionKind->currentIndex() == 1 ? 2 : 1;
        const QString justification = FJustification->toPlainText().trimmed();
        // The text is already trimmed, so blanks alone count as missing. Kind 1 may be saved
        // without a justification.
        if (kind == 2 && justification.isEmpty())
            return Refuse(FJustification,
                          QString::fromUtf8("Korekta z art. 81b § 1a Ordynacji podatkowej wymaga uzasadnienia przyczyn korekty."));
        edited.SetManualValue(QStringLiteral("P_8"), QString::number(kind));
        edited.SetManualValue(JustificationKey(), justification);
    }
    FReturn = edited;
    return true;
}
