/*
 * Lets the user view or edit the file data that the books do not hold, and hands it back only when
 * saved. The constructor fills the controls from a private copy of the values, and Apply checks
 * the address and writes the controls back into that copy. Execute gives the copy to the caller
 * after an accepted dialog. The eight RPD amounts come from the books or from typed values,
 * depending on one check box that RefreshRpd follows.
 */
#include "ledger/statements/uKrJpkSubjectForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "vat/register/uTaxOffices.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

namespace {

// The position is the link: caption i belongs to key RPD.K_(i+1), to FRpd[i] and to FRpdBooks[i],
// so the order must not change on its own.
const char* const SubjectRpdCaptions[8] = {
    "K_1 Przychody zwolnione z opodatkowania (trwałe różnice):",
    "K_2 Przychody niepodlegające opodatkowaniu w roku bieżącym:",
    "K_3 Przychody opodatkowane w roku bieżącym, ujęte w księgach lat ubiegłych:",
    "K_4 Koszty niestanowiące kosztów uzyskania przychodów (trwałe różnice):",
    "K_5 Koszty nieuznawane za koszty uzyskania przychodów w bieżącym roku:",
    "K_6 Koszty uzyskania przychodów roku bieżącego, ujęte w księgach lat ubiegłych:",
    "K_7 Przychody podlegające opodatkowaniu nieujmowane w księgach:",
    "K_8 Koszty uzyskania przychodów nieujmowane w księgach:",
};

QString SubjectRpdKey(int AIndex) { return QStringLiteral("RPD.K_") + QString::number(AIndex + 1); }

} // namespace

TfrmKrJpkSubject::TfrmKrJpkSubject(QWidget* AOwner, const TCompany& ACompany, const TKrJpkValues& AData,
                                   const TKrJpkRpd& ARpdBooks, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Dane pliku JPK_KR_PD"),
                   Format(QStringLiteral("%s (NIP %s)"), {ACompany.ShortName, ACompany.NipText()})),
      FData(AData), FRpdBooks(ARpdBooks), FCanEdit(ACanEdit)
{
    setWindowTitle(QStringLiteral("Dane pliku JPK_KR_PD"));
    resize(760, 560);
    FTabs = AddGroup(Body(), QString(), TLayoutDirection::Tabbed);
    TLayoutGroup* subject = AddGroup(FTabs, QStringLiteral("Podmiot"));
    TLayoutGroup* row = AddPanel(subject, TLayoutDirection::Horizontal);
    QLineEdit* nip = AddText(row, QStringLiteral("NIP:"), 10, 110);
    QLineEdit* name = AddText(row, QStringLiteral("Pełna nazwa:"), 240);
    nip->setText(ACompany.Nip);
    name->setText(ACompany.Name);
    // NIP and name belong to the company record. They are shown for orientation and Apply does not
    // store them.
    nip->setEnabled(false);
    name->setEnabled(false);
    FAddress.BuildOffice(*this, subject);
    FAddress.BuildAddress(*this, subject);
    FEstonian = AddCheck(subject, QStringLiteral("Podatnik CIT estońskiego (ryczałt od dochodów spółek) - Znacznik_EST"));

    TLayoutGroup* rpd = AddGroup(FTabs, QStringLiteral("Rozliczenie podatku (RPD)"));
    FRpdManual = AddCheck(rpd, QStringLiteral("Wpisz kwoty ręcznie (inaczej - z kont ze znacznikiem S_12_3: PD1-PD6)"));
    for (int i = 0; i < 8; ++i)
        FRpd[static_cast<size_t>(i)] = AddNumber(rpd, QString::fromUtf8(SubjectRpdCaptions[i]), 2, 130);

    if (FCanEdit) {
        // A refusal from Apply leaves the window open with its message, and the result mrOk is
        // given only after the values are in FData.
        QPushButton* save = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
            if (Apply()) {
                MarkSaved();
                done(mrOk);
            }
        });
        save->setDefault(true);
        save->setAutoDefault(true);
        AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel);
    } else {
        AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);
    }

    FAddress.Fill([this](const QString& AKey) { return KrJpkGetValue(FData, AKey); });
    FEstonian->setChecked(KrJpkGetValue(FData, QStringLiteral("Podmiot.Znacznik_EST")) == QLatin1String("1"));
    // The manual mode has no key of its own. Apply sets all eight amounts or clears all eight, so
    // looking at K_1 is enough.
    FRpdManual->setChecked(KrJpkHasValue(FData, SubjectRpdKey(0)));
    RefreshRpd();
    // Connected after the box has its first state, and RefreshRpd is called directly above,
    // because setting an unchecked box to unchecked emits no signal.
    connect(FRpdManual, &QCheckBox::toggled, this, [this] { RefreshRpd(); });
    QList<QWidget*> editable = FAddress.Controls();
    editable << FEstonian << FRpdManual;
    // The amount fields are missing from this list on purpose, since RefreshRpd enables them by
    // mode as well as by right.
    for (QWidget* w : editable)
        w->setEnabled(FCanEdit);
}

bool TfrmKrJpkSubject::Execute(const TCompany& ACompany, TKrJpkValues& AData, const TKrJpkRpd& ARpdBooks, bool ACanEdit)
{
    TfrmKrJpkSubject form(nullptr, ACompany, AData, ARpdBooks, ACanEdit);
    if (form.exec() != mrOk)
        return false;
    AData = form.Data();
    return true;
}

QTabWidget* TfrmKrJpkSubject::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

// A read-only window has no field to start in, because its controls are disabled.
QWidget* TfrmKrJpkSubject::InitialFocus() { return FCanEdit ? static_cast<QWidget*>(FAddress.TaxOffice) : nullptr; }

// Toggling the box reloads all eight fields, so amounts typed but not yet applied are replaced. In
// manual mode a stored K_3 of 150.00 is shown, while a key without a value starts from the amount
// of the books.
void TfrmKrJpkSubject::RefreshRpd()
{
    const bool manual = FRpdManual->isChecked();
    for (int i = 0; i < 8; ++i) {
        const QString key = SubjectRpdKey(i);
        const Currency value = manual && KrJpkHasValue(FData, key) ? KrJpkGetAmount(FData, key) : FRpdBooks[static_cast<size_t>(i)];
        TNumberEdit* edit = FRpd[static_cast<size_t>(i)];
        edit->SetValue(value.ToDouble());
        edit->setEnabled(FCanEdit && manual);
    }
}

// The result is false in every case. The first tab holds the address, so it is brought forward
// before Apply puts the focus on the refused field, which could not take it on a hidden page.
bool TfrmKrJpkSubject::Fail(const QString& AText, bool AFirstTab)
{
    if (AFirstTab && Tabs())
        Tabs()->setCurrentIndex(0);
    SetStatus(AText, true);
    return false;
}

bool TfrmKrJpkSubject::Apply()
{
    if (!FCanEdit)
        return false;
    QWidget* field = nullptr;
    const QString refusal = FAddress.Check(field);
    if (!refusal.isEmpty()) {
        Fail(refusal, true);
        FocusControl(field);
        return false;
    }
    // The changes go into a second copy and replace FData in one step at the end, after the
    // address has passed its check.
    TKrJpkValues data = FData;
    FAddress.Store([&data](const QString& AKey, const QString& AValue) { KrJpkSetValue(data, AKey, AValue); });
    KrJpkSetValue(data, QStringLiteral("Podmiot.Znacznik_EST"), FEstonian->isChecked() ? QStringLiteral("1") : QString());
    const bool manual = FRpdManual->isChecked();
    // Without the manual mode the keys are cleared, so the next opening finds no K_1 and shows the
    // amounts of the books again.
    for (int i = 0; i < 8; ++i) {
        if (manual)
            KrJpkSetAmount(data, SubjectRpdKey(i), FRpd[static_cast<size_t>(i)]->AsCurrency());
        else
            KrJpkSetValue(data, SubjectRpdKey(i), QString());
    }
    FData = data;
    return true;
}
