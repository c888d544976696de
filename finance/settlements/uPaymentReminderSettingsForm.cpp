/*
 * Builds the settings dialog in code, shows the stored settings in its controls and writes them
 * back. Initialize must run before the form is used, as it sets the repository and the PDF flag
 * that showing, reading and saving rely on. Save reads the controls into a fresh settings object
 * and stores it only when parsing and validation succeed; otherwise the error goes to the status
 * line. Restored default texts and inserted fields change just the controls until the next save.
 */
#include "finance/settlements/uPaymentReminderSettingsForm.h"

#include "platform/widgets/GridView.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <cmath>

namespace {

QString ReminderSettingsErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Trailing spaces and line breaks of a body go; what it starts with stays.
QString TrimBodyEnd(const QString& AText)
{
    qsizetype end = AText.size();
    // A carriage return counts as trailing space too, so "Tekst\r\n \r\n" becomes "Tekst". A body
    // of nothing but spaces and breaks becomes empty.
    while (end > 0 && (AText.at(end - 1) == u' ' || AText.at(end - 1) == u'\r' || AText.at(end - 1) == u'\n' || AText.at(end - 1) == u'\t'))
        --end;
    return AText.left(end);
}

// The memo's text with CR LF line breaks, as the stored templates have them.
QString MemoText(const QPlainTextEdit* AMemo)
{
    QString text = AMemo->toPlainText();
    // Existing CR LF pairs are first reduced to LF; otherwise the next step would turn "\r\n" into
    // "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

// Only creates and connects the controls; their values come later from ShowSettings.
TfrmPaymentReminderSettings::TfrmPaymentReminderSettings(QWidget* AOwner)
    : TAppCodeForm(AOwner, QStringLiteral("Przypomnienia o płatnościach - ustawienia"))
{
    resize(1000, 600);
    TLayoutGroup* sending = AddGroup(Body(), QStringLiteral("Wysyłka"));
    FEnabled = AddCheck(sending, QStringLiteral("Przypomnienia włączone (lista przypomnień do wysłania i przypomnienie przy uruchomieniu programu)"));
    TLayoutGroup* before = AddPanel(sending, TLayoutDirection::Horizontal);
    FBeforeDue = AddCheck(before, QStringLiteral("Przypomnienie przed terminem"));
    FDaysBefore = AddNumber(before, QStringLiteral("Dni przed terminem:"), 0, 70);
    FDaysBefore->setToolTip(QStringLiteral("0 - w dniu terminu; przypomnienie można wysłać od tego dnia do dnia terminu"));
    TLayoutGroup* after = AddPanel(sending, TLayoutDirection::Horizontal);
    FAfterDue = AddText(after, QStringLiteral("Etapy po terminie (dni):"), 60, 160);
    FAfterDue->setToolTip(QStringLiteral("Liczby dni po terminie oddzielone średnikiem, np. 7; 14 - puste: bez przypomnień po terminie"));
    FAttachPdf = AddCheck(after, QStringLiteral("Dołącz PDF faktury"));

    TLayoutGroup* texts = AddPanel(Body(), TLayoutDirection::Horizontal);
    Body()->SetItemStretch(texts, 1);
    FTabs = AddGroup(texts, QString(), TLayoutDirection::Tabbed);
    // The order of the tabs matters: InsertField takes index 1 as the text after the due date, so
    // this tab has to be added first.
    TLayoutGroup* beforeTab = AddGroup(FTabs, QStringLiteral("Przed terminem"));
    FSubjectBefore = AddText(beforeTab, QStringLiteral("Temat:"), MaxReminderSubjectLength);
    FBodyBefore = AddMemo(beforeTab, QStringLiteral("Treść:"), 220);
    beforeTab->SetItemStretch(FBodyBefore, 1);
    TLayoutGroup* afterTab = AddGroup(FTabs, QStringLiteral("Po terminie"));
    FSubjectAfter = AddText(afterTab, QStringLiteral("Temat:"), MaxReminderSubjectLength);
    FBodyAfter = AddMemo(afterTab, QStringLiteral("Treść:"), 220);
    afterTab->SetItemStretch(FBodyAfter, 1);
    Tabs()->setCurrentIndex(0);

    TLayoutGroup* fields = AddGroup(texts, QStringLiteral("Pola"));
    // The button reports a missing selection in the status line, while a double click without a
    // focused row does nothing.
    FInsertButton = AddButton(fields, QStringLiteral("Wstaw pole"), TAppIcon::aiAdd, [this] {
        const int row = FocusedGridRow(FFieldsView);
        if (row < 0)
            SetStatus(QStringLiteral("Wybierz pole na liście „Pola”."), true);
        else
            InsertField(row);
    });
    FFieldsView = AddGrid(fields, 220);
    FFieldsView->setMinimumWidth(330);
    SetupReadOnlyGrid(FFieldsView);
    AddGridColumn(FFieldsView, QStringLiteral("Pole"), TGridValueType::String, 120);
    AddGridColumn(FFieldsView, QStringLiteral("Opis"), TGridValueType::String, 200);
    // Rows are filled in the order of this list, and InsertField uses the row number as an index
    // into it. Sorting or filtering the grid would insert the wrong field.
    const QList<TPaymentReminderField>& list = PaymentReminderFields();
    FFieldsView->BeginUpdate();
    SetGridRowCount(FFieldsView, static_cast<int>(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        // Shown in braces, exactly as InsertField writes it into the body.
        SetGridValue(FFieldsView, i, 0, QLatin1Char('{') + list.at(i).Name + QLatin1Char('}'));
        SetGridValue(FFieldsView, i, 1, list.at(i).Description);
    }
    FFieldsView->EndUpdate();
    connect(FFieldsView->Table(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        const int row = FocusedGridRow(FFieldsView);
        if (row >= 0)
            InsertField(row);
    });

    AddFooterButton(QStringLiteral("Przywróć domyślne treści"), TAppIcon::aiRefresh, [this] { RestoreDefaultTexts(); });
    FSaveButton = AddEntryFooter(true, [this] { return Save(); });

    connect(FBeforeDue, &QCheckBox::toggled, this, [this](bool) { UpdateDaysEnabled(); });
    // The editor keeps to 0..60 days.
    connect(FDaysBefore, &TNumberEdit::ValueChanged, this, [this] {
        // An emptied field is left alone so that a new number can be typed. A value set here may
        // raise the signal again, but it is then within range and the second pass changes nothing.
        const QVariant v = FDaysBefore->Value();
        if (v.isNull())
            return;
        const double days = v.toDouble();
        if (days < 0)
            FDaysBefore->SetValue(0);
        else if (days > MaxDaysBeforeDue)
            FDaysBefore->SetValue(MaxDaysBeforeDue);
    });
}

// The tab widget is the content of the tabbed group; the cast gives null if that content were of
// another type.
QTabWidget* TfrmPaymentReminderSettings::Tabs() const { return qobject_cast<QTabWidget*>(FTabs->Content()); }

QWidget* TfrmPaymentReminderSettings::InitialFocus() { return FEnabled; }

// Blocks until the dialog closes. Errors from Initialize, such as a failed load, pass to the
// caller before the dialog is shown.
bool TfrmPaymentReminderSettings::Execute(TPaymentReminderRepository* ARepository, const QString& AUser, bool APdfAvailable)
{
    TfrmPaymentReminderSettings form(nullptr);
    form.Initialize(ARepository, AUser, APdfAvailable);
    return form.exec() == QDialog::Accepted;
}

// The repository is borrowed and has to outlive the form. The PDF flag is set before ShowSettings,
// which reads it, and the tables are created before the settings are loaded.
void TfrmPaymentReminderSettings::Initialize(TPaymentReminderRepository* ARepository, const QString& AUser, bool APdfAvailable)
{
    if (!ARepository)
        throw EArgumentNilException(QStringLiteral("Ustawienia przypomnień wymagają repozytorium."));
    FRepository = ARepository;
    FUser = AUser;
    FPdfAvailable = APdfAvailable;
    FRepository->CreateSchema();
    ShowSettings(FRepository->LoadSettings());
    if (!FPdfAvailable)
        SetStatus(QStringLiteral("PDF faktury w załączniku - niedostępny w tym programie (brak wydruku faktur)."));
}

void TfrmPaymentReminderSettings::UpdateDaysEnabled() { FDaysBefore->setEnabled(FBeforeDue->isChecked()); }

void TfrmPaymentReminderSettings::ShowSettings(const TPaymentReminderSettings& ASettings)
{
    FEnabled->setChecked(ASettings.Enabled);
    FBeforeDue->setChecked(ASettings.BeforeDue);
    FDaysBefore->SetValue(ASettings.DaysBeforeDue);
    FAfterDue->setText(StageDaysText(ASettings.AfterDueDays));
    // Without PDF support the box is shown unticked and disabled whatever is stored, and
    // ReadSettings likewise returns the option as off.
    FAttachPdf->setChecked(ASettings.AttachInvoicePdf && FPdfAvailable);
    FAttachPdf->setEnabled(FPdfAvailable);
    FSubjectBefore->setText(ASettings.SubjectBefore);
    FBodyBefore->setPlainText(ASettings.BodyBefore);
    FSubjectAfter->setText(ASettings.SubjectAfter);
    FBodyAfter->setPlainText(ASettings.BodyAfter);
    // Called directly because setChecked emits toggled only when the state changes, so the signal
    // alone would miss a box that already had the right state.
    UpdateDaysEnabled();
}

// On false, AError holds the reason and ASettings may be only partly filled, so the caller must
// not store it.
bool TfrmPaymentReminderSettings::ReadSettings(TPaymentReminderSettings& ASettings, QString& AError)
{
    ASettings = TPaymentReminderSettings();
    AError.clear();
    ASettings.Enabled = FEnabled->isChecked();
    ASettings.BeforeDue = FBeforeDue->isChecked();
    // Rounded to the nearest whole day, so 6.6 becomes 7. The number is read even when the
    // reminder before the due date is off, which keeps it for later.
    ASettings.DaysBeforeDue = static_cast<int>(std::lround(FDaysBefore->AsDouble()));
    if (!TryParseStageDays(FAfterDue->text(), ASettings.AfterDueDays, AError))
        return false;
    ASettings.AttachInvoicePdf = FPdfAvailable && FAttachPdf->isChecked();
    ASettings.SubjectBefore = FSubjectBefore->text().trimmed();
    ASettings.SubjectAfter = FSubjectAfter->text().trimmed();
    ASettings.BodyBefore = TrimBodyEnd(MemoText(FBodyBefore));
    ASettings.BodyAfter = TrimBodyEnd(MemoText(FBodyAfter));
    // Checked last, once every field is filled in; an empty text means the settings are valid.
    AError = SettingsError(ASettings);
    return AError.isEmpty();
}

// The result tells the footer's save action whether the settings were stored. A database error is
// shown in the status line and not thrown.
bool TfrmPaymentReminderSettings::Save()
{
    TPaymentReminderSettings settings;
    QString error;
    if (!ReadSettings(settings, error)) {
        SetStatus(error, true);
        return false;
    }
    try {
        FRepository->SaveSettings(settings, FUser);
    } catch (const std::exception& e) {
        SetStatus(ReminderSettingsErrorText(e), true);
        return false;
    }
    SetStatus(QStringLiteral("Zapisano ustawienia przypomnień o płatnościach."));
    return true;
}

// Replaces the texts on both tabs, not just the visible one. The stored settings stay unchanged
// until Save.
void TfrmPaymentReminderSettings::RestoreDefaultTexts()
{
    FSubjectBefore->setText(DefaultReminderSubject(TPaymentReminderStageKind::rskBeforeDue));
    FBodyBefore->setPlainText(DefaultReminderBody(TPaymentReminderStageKind::rskBeforeDue));
    FSubjectAfter->setText(DefaultReminderSubject(TPaymentReminderStageKind::rskAfterDue));
    FBodyAfter->setPlainText(DefaultReminderBody(TPaymentReminderStageKind::rskAfterDue));
    SetStatus(QStringLiteral("Przywrócono domyślne tematy i treści - zapisz, aby je zachować."));
}

bool TfrmPaymentReminderSettings::InsertField(int AIndex)
{
    const QList<TPaymentReminderField>& list = PaymentReminderFields();
    // Guards against a row number that no longer fits the list; false means nothing was inserted.
    if (AIndex < 0 || AIndex >= list.size())
        return false;
    // The visible tab decides which body receives the field; the subjects are never a target.
    QPlainTextEdit* memo = Tabs()->currentIndex() == 1 ? FBodyAfter : FBodyBefore;
    // textCursor returns a copy. Inserting through it replaces any selected text, and handing it
    // back places the caret after the field, so typing can go on there.
    QTextCursor cursor = memo->textCursor();
    cursor.insertText(QLatin1Char('{') + list.at(AIndex).Name + QLatin1Char('}'));
    memo->setTextCursor(cursor);
    FocusControl(memo);
    return true;
}
