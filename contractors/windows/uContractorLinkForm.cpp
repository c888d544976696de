/*
 * Edits one link between a contractor and a third party in a modal window. LoadLink copies the
 * link and candidates into the controls, GetLink builds a normalised link back from them, and each
 * user change runs through FieldChanged to refresh the enabled controls and the status. Save
 * validates, calls the caller's function and only then updates FLink, which Execute returns. Row
 * numbers tie the combos to FCandidates and OfferedRoles, so lists and combos have to stay in the
 * same order.
 */
#include "contractors/windows/uContractorLinkForm.h"

#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <cmath>

TShareSpinBox::TShareSpinBox(QWidget* AParent) : QDoubleSpinBox(AParent)
{
    // More decimals than are stored, so that the rounding to six happens in one place (the link's normalisation).
    setDecimals(10);
    // Needed because the default maximum of a QDoubleSpinBox is 99.99, which would shut out a full
    // share of 100.
    setRange(0, 100);
    setSingleStep(1);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QValidator::State TShareSpinBox::validate(QString& AText, int&) const
{
    // Works on a copy, so the typed text stays as it is while a comma is read as a point.
    QString t = AText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Intermediate lets the user empty the field or start with a separator on the way to a number.
    if (t.isEmpty() || t == QLatin1String("."))
        return QValidator::Intermediate;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return QValidator::Invalid;
    // Refusing out-of-range text at once works because the minimum is 0: typing 12 passes through
    // 1, which is already valid. With a minimum of 5 that first digit would be blocked.
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Invalid;
}

double TShareSpinBox::valueFromText(const QString& AText) const
{
    QString t = AText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Gives 0 for text that is not a number, including an empty field.
    return t.toDouble();
}

QString TShareSpinBox::textFromValue(double AValue) const
{
    // Six decimals are shown, then trailing zeros go: 12.5 becomes 12.500000, then 12.5, then
    // 12,5. For 100 the loop ends once the point is removed, so the zeros of the whole part stay.
    QString t = QLocale::c().toString(AValue, 'f', 6);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

const QList<TPartyRole>& TfrmContractorLink::OfferedRoles()
{
    // The position here is the row in the role combo; the constructor, LoadLink and SelectedRole
    // all rely on it.
    static const QList<TPartyRole> roles{TPartyRole::rlRecipient, TPartyRole::rlPayer, TPartyRole::rlAdditionalBuyer,
                                         TPartyRole::rlFactor, TPartyRole::rlEmployee, TPartyRole::rlOther};
    return roles;
}

TfrmContractorLink::TfrmContractorLink(QWidget* AOwner) : TContractorCodeForm(AOwner, QStringLiteral("Nowe powiązanie"))
{
    resize(600, 400);
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Podmiot trzeci na fakturach"));
    cbRelated = AddCombo(group, QStringLiteral("Kontrahent:"), {});
    cbRelated->setToolTip(QStringLiteral("Kontrahent z kartoteki - na fakturze trafia do Podmiot3."));
    QStringList roles;
    for (TPartyRole r : OfferedRoles())
        roles << PartyRoleName(r);
    cbRole = AddCombo(group, QStringLiteral("Rola:"), roles);
    cbRole->setToolTip(QStringLiteral("FA(3): Podmiot3/Rola (lub RolaInna + OpisRoli)."));
    edDescription = AddText(group, QStringLiteral("Opis roli:"), 256);
    edDescription->setToolTip(QStringLiteral("FA(3): Podmiot3/OpisRoli - tylko dla roli innej."));
    TLayoutGroup* shareRow = AddPanel(group, TLayoutDirection::Horizontal);
    chkShare = AddCheck(shareRow, QStringLiteral("Udział (%):"));
    seShare = new TShareSpinBox(this);
    seShare->setFixedWidth(140);
    seShare->setToolTip(QStringLiteral("FA(3): Podmiot3/Udzial - procent udziału dodatkowego nabywcy (0-100)."));
    AddItem(shareRow, seShare, QString(), TLayoutAlign::Left);
    lblRoleHint = AddLabel(group, QString(), true);
    lblRoleHint->setWordWrap(true);

    connect(cbRelated, &QComboBox::currentIndexChanged, this, [this] { FieldChanged(); });
    connect(cbRole, &QComboBox::currentIndexChanged, this, [this] { FieldChanged(); });
    connect(edDescription, &QLineEdit::textChanged, this, [this] { FieldChanged(); });
    connect(chkShare, &QCheckBox::toggled, this, [this] { FieldChanged(); });
    connect(seShare, &QDoubleSpinBox::valueChanged, this, [this] { FieldChanged(); });

    FSaveButton = AddEntryFooter(true, [this] { return Save(); });
    TContractorLink link;
    link.Role = TPartyRole::rlPayer;
    // Comes last because it writes to every control; its FUpdating guard keeps the connections
    // made above quiet.
    LoadLink(link, {}, QString());
}

bool TfrmContractorLink::Execute(TContractorLink& ALink, const TContractorParents& ACandidates, const QString& AContractorName,
                                 const TContractorLinkSaveFunc& ASave)
{
    EnsureAppTheme();
    TfrmContractorLink form(QApplication::activeWindow());
    form.FSaveFunc = ASave;
    form.LoadLink(ALink, ACandidates, AContractorName);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Takes FLink, which Save set from the link passed to the save function, so values that
    // function filled in reach the caller. On cancel ALink stays untouched.
    ALink = form.Link();
    return true;
}

void TfrmContractorLink::LoadLink(const TContractorLink& ALink, const TContractorParents& ACandidates, const QString& AContractorName)
{
    FLink = ALink;
    FCandidates = ACandidates;
    // A stored link keeps its contractor even when that one is no longer offered.
    if (ALink.Related.IsSet() && IndexOfParent(FCandidates, ALink.Related.Id) < 0)
        FCandidates.append(ALink.Related);
    // Filling the controls emits change signals; without the guard FieldChanged would validate a
    // half-loaded form and turn validation on for a new link.
    FUpdating = true;
    cbRelated->clear();
    for (const TContractorParent& p : FCandidates)
        cbRelated->addItem(p.DisplayName());
    cbRelated->setCurrentIndex(ALink.Related.IsSet() ? IndexOfParent(FCandidates, ALink.Related.Id) : -1);
    cbRole->setCurrentIndex(static_cast<int>(OfferedRoles().indexOf(ALink.Role)));
    edDescription->setText(ALink.OtherRoleDescription);
    chkShare->setChecked(ALink.HasShare);
    seShare->setValue(ALink.Share);
    FUpdating = false;
    const QString title = ALink.Id != 0 ? QStringLiteral("Powiązanie kontrahenta") : QStringLiteral("Nowe powiązanie");
    SetTitle(title, AContractorName.isEmpty() ? QString() : QStringLiteral("Kontrahent: ") + AContractorName);
    // A stored link is judged at once, while a new one shows a neutral prompt until the first
    // change or save attempt.
    FShowValidation = ALink.Id != 0;
    RefreshRoleControls();
    RefreshValidation();
}

TPartyRole TfrmContractorLink::SelectedRole() const
{
    const int row = cbRole->currentIndex();
    return row >= 0 && row < OfferedRoles().size() ? OfferedRoles()[row] : TPartyRole::rlOther;
}

TContractorLink TfrmContractorLink::GetLink() const
{
    // Starts from the loaded link so that its Id and whatever has no control here survive.
    TContractorLink l = FLink;
    const int row = cbRelated->currentIndex();
    if (row >= 0 && row < FCandidates.size())
        l.Related = FCandidates[row];
    else
        l.Related.Clear();
    l.Role = SelectedRole();
    l.OtherRoleDescription = edDescription->text();
    l.HasShare = chkShare->isChecked();
    // The spin box keeps its last number while the text is empty, so a cleared field has to be
    // turned into 0 explicitly.
    l.Share = seShare->text().trimmed().isEmpty() ? 0 : seShare->value();
    return NormalizeLink(l);
}

void TfrmContractorLink::RefreshRoleControls()
{
    const TPartyRole role = SelectedRole();
    SetControlEnabled(edDescription, role == TPartyRole::rlOther);
    const bool share = PartyRoleAllowsShare(role);
    chkShare->setEnabled(share);
    // Disabling does not clear: switching role and back finds the old tick and number, and GetLink
    // reads them meanwhile.
    seShare->setEnabled(share && chkShare->isChecked());
    lblRoleHint->setText(PartyRoleHint(role));
}

void TfrmContractorLink::RefreshValidation()
{
    if (!FShowValidation) {
        ShowStatus(QStringLiteral("Wybierz kontrahenta i rolę."), TStatusKind::skInfo);
        return;
    }
    // The same arguments as in Save, so the status shown while editing matches the verdict on
    // saving.
    const TValidationResult r = ValidateLink(GetLink(), 0, false, {});
    ShowStatus(r.Message, r.Kind);
}

void TfrmContractorLink::FieldChanged()
{
    if (FUpdating)
        return;
    FShowValidation = true;
    RefreshRoleControls();
    RefreshValidation();
}

bool TfrmContractorLink::Save()
{
    FShowValidation = true;
    TContractorLink link = GetLink();
    const TValidationResult r = ValidateLink(link, 0, false, {});
    QWidget* field = nullptr;
    switch (r.Field) {
    case TContractorField::cfLinkRelated: field = cbRelated; break;
    case TContractorField::cfLinkRole: field = cbRole; break;
    case TContractorField::cfLinkDescription: field = edDescription; break;
    case TContractorField::cfLinkShare: field = seShare; break;
    default: break;
    }
    // Stays empty when no save function was given. The lambda refers to the local link, so it may
    // only run during this call.
    std::function<bool(QString&)> save;
    if (FSaveFunc)
        save = [this, &link](QString& AMessage) { return FSaveFunc(link, AMessage); };
    if (!SaveEntry(r, field, save, QStringLiteral("Nie udało się zapisać powiązania."), QStringLiteral("Zapisano powiązanie.")))
        return false;
    // Reached only after success, so a failed save leaves FLink as it was loaded.
    FLink = link;
    return true;
}
