/*
 * Builds the dialog for one transfer file format and moves that format between its fields and a
 * TTransferFileFormat. Execute creates the form, Initialize loads the fields, and GetFormat reads
 * them back as a normalized format. Check, Preview and Save all start from GetFormat, so they work
 * on what is on screen, not on what was loaded. FActiveTemplate is shared state: focus changes and
 * error messages set it, and InsertMnemonic writes to the memo it points to. Preview and Save go
 * on only after validation has passed.
 */
#include "finance/transfers/uTransferFormatForm.h"

#include "finance/transfers/uTransferService.h"
#include "finance/transfers/uTransferUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>

namespace {

const QString kFormatTitle = QStringLiteral("Format pliku przelewów");

// Cuts every CR and LF from the end and leaves breaks inside the text alone, so "A\r\nB\n\n"
// becomes "A\r\nB". Text made of breaks alone becomes empty.
QString WithoutTrailingBreaks(QString AText)
{
    while (AText.endsWith(u'\r') || AText.endsWith(u'\n'))
        AText.chop(1);
    return AText;
}

// Wrapping is off so that one row in the memo is one line of the template or file; a long line
// scrolls sideways instead of looking like two.
void SetupTemplateMemo(QPlainTextEdit* AMemo)
{
    AMemo->setFont(TransferFixedFont());
    AMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    AMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QString ValueKindText(TTransferValueKind AKind)
{
    switch (AKind) {
    case TTransferValueKind::vkText: return QStringLiteral("tekst");
    case TTransferValueKind::vkAmount: return QStringLiteral("kwota");
    case TTransferValueKind::vkDate: return QStringLiteral("data");
    case TTransferValueKind::vkInteger: return QStringLiteral("liczba");
    }
    // Reached only for a value outside the enum; the switch has no default, so a compiler can warn
    // when a new kind lacks a text.
    return {};
}

} // namespace

TfrmTransferFormat::TfrmTransferFormat(QWidget* AOwner) : TAppCodeForm(AOwner, kFormatTitle)
{
    EnsureAppTheme();
    setWindowTitle(kFormatTitle);
    TLayoutGroup* columns = AddPanel(Body(), TLayoutDirection::Horizontal);
    TLayoutGroup* left = AddPanel(columns, TLayoutDirection::Vertical);
    TLayoutGroup* right = AddPanel(columns, TLayoutDirection::Vertical);

    TLayoutGroup* general = AddGroup(left, QStringLiteral("Format pliku"));
    FName = AddText(general, QStringLiteral("Nazwa:"), 100);
    FDescription = AddText(general, QStringLiteral("Opis:"), 250);
    TLayoutGroup* row = AddPanel(general, TLayoutDirection::Horizontal);
    QStringList encodings;
    // The order must match the declaration of TTransferEncoding, because Initialize and GetFormat
    // cast between the enum and the combo index. For example teWindows1250 has the value 2 and
    // must be the third entry.
    for (TTransferEncoding e : {TTransferEncoding::teUtf8, TTransferEncoding::teUtf8Bom, TTransferEncoding::teWindows1250, TTransferEncoding::teCp852,
                                TTransferEncoding::teAscii})
        encodings << TransferEncodingText(e);
    FEncoding = AddCombo(row, QStringLiteral("Kodowanie:"), encodings);
    // Also bound to the enum's order: tlbCrLf is index 0 and tlbLf is index 1.
    FLineBreak = AddCombo(row, QStringLiteral("Koniec linii:"), {TransferLineBreakText(TTransferLineBreak::tlbCrLf), TransferLineBreakText(TTransferLineBreak::tlbLf)});
    FExtension = AddText(row, QStringLiteral("Rozszerzenie:"), 10, 70);
    FExtension->setToolTip(QStringLiteral("Rozszerzenie pliku bez kropki, np. pli, csv, txt"));
    // textEdited reports typing but not setText, so the call below does not start this handler
    // again, and an extension loaded by Initialize is shown unchanged. setText moves the cursor to
    // the end, so its position is kept and put back; otherwise a correction in the middle of the
    // word would throw the user to its end.
    connect(FExtension, &QLineEdit::textEdited, this, [this](const QString& AText) {
        const QString lower = AText.toLower();
        if (lower != AText) {
            const int pos = FExtension->cursorPosition();
            FExtension->setText(lower);
            FExtension->setCursorPosition(pos);
        }
    });
    FActive = AddCheck(row, QStringLiteral("Aktywny"));

    TLayoutGroup* templates = AddGroup(left, QStringLiteral("Szablony (mnemoniki {NAZWA|MODYFIKATOR:argument})"));
    FHeader = AddMemo(templates, QStringLiteral("Nagłówek:"), 60);
    FHeader->setToolTip(QStringLiteral("Wiersze na początku pliku (opcjonalnie) - tylko mnemoniki pliku"));
    FLine = AddMemo(templates, QStringLiteral("Pozycja:"), 90);
    FLine->setToolTip(QStringLiteral("Wiersze dla każdego przelewu - mnemoniki pliku i pozycji"));
    FFooter = AddMemo(templates, QStringLiteral("Stopka:"), 60);
    FFooter->setToolTip(QStringLiteral("Wiersze na końcu pliku (opcjonalnie) - tylko mnemoniki pliku"));
    TLayoutGroup* checkRow = AddPanel(templates, TLayoutDirection::Flow);
    FCheck = AddButton(checkRow, QStringLiteral("Sprawdź"), TAppIcon::aiVerify, [this] { Check(); });
    FPreviewButton = AddButton(checkRow, QStringLiteral("Podgląd"), TAppIcon::aiSearch, [this] { Preview(); });

    TLayoutGroup* preview = AddGroup(left, QStringLiteral("Podgląd pliku"));
    FPreview = AddMemo(preview, QString(), 110);
    FPreview->setReadOnly(true);
    // The preview gets the same look and event filter as the templates, but SetActiveTemplate
    // ignores it, so clicking into the preview does not redirect insertions.
    for (QPlainTextEdit* m : {FHeader, FLine, FFooter, FPreview}) {
        SetupTemplateMemo(m);
        m->installEventFilter(this);
    }

    TLayoutGroup* mnemonics = AddGroup(right, QStringLiteral("Mnemoniki"));
    FMnemonicsView = AddGrid(mnemonics, 240);
    mnemonics->SetItemStretch(FMnemonicsView, 1);
    SetupReadOnlyGrid(FMnemonicsView);
    AddGridColumn(FMnemonicsView, QStringLiteral("Mnemonik"), TGridValueType::String, 150);
    AddGridColumn(FMnemonicsView, QStringLiteral("Gdzie"), TGridValueType::String, 70);
    AddGridColumn(FMnemonicsView, QStringLiteral("Typ"), TGridValueType::String, 55);
    AddGridColumn(FMnemonicsView, QStringLiteral("Opis"), TGridValueType::String, 260);
    FMnemonicsView->SetColumnsFitted(true);
    TLayoutGroup* insertRow = AddPanel(mnemonics, TLayoutDirection::Flow);
    FInsert = AddButton(insertRow, QStringLiteral("Wstaw"), TAppIcon::aiAdd, [this] {
        TTransferMnemonic m;
        if (!SelectedMnemonic(m))
            SetStatus(QStringLiteral("Zaznacz mnemonik na liście."), true);
        else
            InsertMnemonic(m.Name);
    });
    TLayoutGroup* modifiers = AddGroup(right, QStringLiteral("Modyfikatory (kolejno od lewej, np. {TYTUL|BEZ_PL|MAX:35})"));
    FModifiersView = AddGrid(modifiers, 160);
    modifiers->SetItemStretch(FModifiersView, 1);
    SetupReadOnlyGrid(FModifiersView);
    AddGridColumn(FModifiersView, QStringLiteral("Modyfikator"), TGridValueType::String, 130);
    AddGridColumn(FModifiersView, QStringLiteral("Opis"), TGridValueType::String, 320);
    FModifiersView->SetColumnsFitted(true);

    // Row i of the grid shows FMnemonics[i]. SelectedMnemonic relies on this, so the rows and the
    // vector must be filled in the same order.
    FMnemonics = TransferMnemonics();
    SetGridRowCount(FMnemonicsView, static_cast<int>(FMnemonics.size()));
    for (int i = 0; i < static_cast<int>(FMnemonics.size()); ++i) {
        const TTransferMnemonic& m = FMnemonics[i];
        SetGridValue(FMnemonicsView, i, 0, m.Token());
        SetGridValue(FMnemonicsView, i, 1, m.Scope == TTransferMnemonicScope::msFile ? QStringLiteral("plik") : QStringLiteral("pozycja"));
        SetGridValue(FMnemonicsView, i, 2, ValueKindText(m.Kind));
        SetGridValue(FMnemonicsView, i, 3, m.Description);
    }
    const auto& mods = TransferModifiers();
    SetGridRowCount(FModifiersView, static_cast<int>(mods.size()));
    for (int i = 0; i < static_cast<int>(mods.size()); ++i) {
        SetGridValue(FModifiersView, i, 0, mods[i].Syntax);
        SetGridValue(FModifiersView, i, 1, mods[i].Description);
    }
    // With the first row focused, the insert button has a mnemonic to work with before the user
    // touches the list.
    if (!FMnemonics.empty())
        FMnemonicsView->FocusRecord(0);
    TAppGridActions actions;
    // The grid's edit action inserts the same way as the button, but says nothing when no row is
    // focused.
    actions.Edit = [this] {
        TTransferMnemonic m;
        if (SelectedMnemonic(m))
            InsertMnemonic(m.Name);
    };
    BindGridActions(FMnemonicsView, actions);

    FSave = AddEntryFooter(true, [this] { return Save(); });
    // The line template is the starting target because it accepts mnemonics of both scopes.
    FActiveTemplate = FLine;
    setMinimumWidth(1000);
    resize(1180, 640);
}

TfrmTransferFormat::~TfrmTransferFormat() = default;

// Runs the dialog modally on a local form. AFormat is overwritten only after acceptance, with the
// format Save last stored, so a cancelled dialog leaves the caller's copy as it was.
bool TfrmTransferFormat::Execute(TTransferService* AService, TTransferFileFormat& AFormat, bool AReadOnly, int ACompanyId, const TTransferIds& AIds)
{
    EnsureAppTheme();
    TfrmTransferFormat form(QApplication::activeWindow());
    form.Initialize(AService, AFormat, AReadOnly, ACompanyId, AIds);
    if (form.exec() != QDialog::Accepted)
        return false;
    AFormat = form.FileFormat();
    return true;
}

// In read-only mode the name field is disabled and cannot take focus, so the mnemonic list gets it
// instead.
QWidget* TfrmTransferFormat::InitialFocus() { return FReadOnly ? static_cast<QWidget*>(FMnemonicsView) : static_cast<QWidget*>(FName); }

// Remembers the last focused template, because clicking the insert button or the list takes focus
// away from the memo before the insertion happens. The event is only observed and always goes on
// to the base class.
bool TfrmTransferFormat::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::FocusIn)
        if (auto* memo = qobject_cast<QPlainTextEdit*>(AWatched))
            SetActiveTemplate(memo);
    return TAppCodeForm::eventFilter(AWatched, AEvent);
}

void TfrmTransferFormat::SetActiveTemplate(QPlainTextEdit* AMemo)
{
    if (AMemo == FHeader || AMemo == FLine || AMemo == FFooter)
        FActiveTemplate = AMemo;
}

void TfrmTransferFormat::Initialize(TTransferService* AService, const TTransferFileFormat& AFormat, bool AReadOnly, int ACompanyId,
                                    const TTransferIds& AIds)
{
    FService = AService;
    FFormat = AFormat;
    // A built-in format is read-only even when the caller asks for editing.
    FReadOnly = AReadOnly || AFormat.BuiltIn;
    FCompanyId = ACompanyId;
    FIds = AIds;
    FName->setText(AFormat.Name);
    FDescription->setText(AFormat.Description);
    FEncoding->setCurrentIndex(static_cast<int>(AFormat.Encoding));
    FLineBreak->setCurrentIndex(static_cast<int>(AFormat.LineBreak));
    FExtension->setText(AFormat.FileExtension);
    // A format without an id is new and starts ticked as active, although the struct's own default
    // is false.
    FActive->setChecked(AFormat.Active || AFormat.Id == 0);
    FHeader->setPlainText(AFormat.HeaderTemplate);
    FLine->setPlainText(AFormat.LineTemplate);
    FFooter->setPlainText(AFormat.FooterTemplate);
    FPreview->clear();
    SetTitle(kFormatTitle, AFormat.BuiltIn ? QStringLiteral("Format wbudowany - tylko podgląd (do zmian utwórz kopię)")
                           : AFormat.Id != 0 ? QStringLiteral("Zmiana formatu pliku")
                                             : QStringLiteral("Nowy format pliku"));
    for (QWidget* w : std::initializer_list<QWidget*>{FName, FDescription, FEncoding, FLineBreak, FExtension, FActive, FInsert, FSave})
        SetControlEnabled(w, !FReadOnly);
    // The templates are made read-only rather than disabled, so their text can still be scrolled
    // and selected, and LocateError can still move the caret there. The check and preview buttons
    // also stay usable.
    for (QPlainTextEdit* m : {FHeader, FLine, FFooter})
        m->setReadOnly(FReadOnly);
    if (FIds.empty()) {
        FPreviewButton->setText(QStringLiteral("Podgląd"));
        FPreviewButton->setToolTip(QStringLiteral("Treść pliku dla danych przykładowych (przelew zwykły, MPP i podatkowy)"));
    } else {
        FPreviewButton->setText(Format(QStringLiteral("Podgląd (%d)"), static_cast<int>(FIds.size())));
        FPreviewButton->setToolTip(QStringLiteral("Treść pliku dla zaznaczonych przelewów"));
    }
    FActiveTemplate = FLine;
    if (FReadOnly)
        SetStatus(QStringLiteral("Format wbudowany nie podlega zmianom - możesz go skopiować na liście formatów."), false);
    else
        SetStatus(QString(), false);
}

// Starts from FFormat so that Id and BuiltIn, which have no field on the form, survive the round
// trip. The fields are then laid over it and the result is normalized, so it may differ from the
// text on screen.
TTransferFileFormat TfrmTransferFormat::GetFormat() const
{
    TTransferFileFormat f = FFormat;
    f.Name = FName->text();
    f.Description = FDescription->text();
    // A combo without a selection has index -1; the lower bound of 0 turns that into the first
    // entry, here teUtf8, instead of an invalid enum value.
    f.Encoding = static_cast<TTransferEncoding>(std::max(0, FEncoding->currentIndex()));
    f.LineBreak = static_cast<TTransferLineBreak>(std::max(0, FLineBreak->currentIndex()));
    f.FileExtension = FExtension->text();
    f.Active = FActive->isChecked();
    // A final Enter in a memo would otherwise add an empty line to the end of the template.
    f.HeaderTemplate = WithoutTrailingBreaks(FHeader->toPlainText());
    f.LineTemplate = WithoutTrailingBreaks(FLine->toPlainText());
    f.FooterTemplate = WithoutTrailingBreaks(FFooter->toPlainText());
    return f.Normalized();
}

// Returns false and leaves AMnemonic untouched when the focused index is outside the list, as with
// a negative index for no row.
bool TfrmTransferFormat::SelectedMnemonic(TTransferMnemonic& AMnemonic) const
{
    const int i = FMnemonicsView->FocusedRecordIndex();
    if (i < 0 || i >= static_cast<int>(FMnemonics.size()))
        return false;
    AMnemonic = FMnemonics[i];
    return true;
}

bool TfrmTransferFormat::InsertMnemonic(const QString& AName)
{
    // A memo's read-only flag stops the user's typing but not edits made through a text cursor, so
    // this check is what protects a read-only format.
    if (FReadOnly)
        return false;
    TTransferMnemonic m;
    if (!FindTransferMnemonic(AName, m)) {
        SetStatus(Format(QStringLiteral("Nieznany mnemonik %s."), AName), true);
        return false;
    }
    // Only the line template is rendered for a particular transfer, so a mnemonic of scope msLine
    // has no value in the header or footer. File mnemonics may go into all three.
    if (m.Scope == TTransferMnemonicScope::msLine && FActiveTemplate != FLine) {
        SetStatus(Format(QStringLiteral("Mnemonik %s dotyczy przelewu - można go użyć tylko w szablonie pozycji."), m.Token()), true);
        return false;
    }
    // The token goes in at the caret and replaces the selected text if there is a selection.
    FActiveTemplate->textCursor().insertText(m.Token());
    if (FActiveTemplate->isVisible() && FActiveTemplate->isEnabled())
        FActiveTemplate->setFocus();
    SetStatus(QStringLiteral("Wstawiono ") + m.Token() + QStringLiteral(" - ") + m.Description, false);
    return true;
}

// Finds the place from the message's wording: its first word names the template and "Znak N" gives
// the character. Changing these words in the validation messages would break the jump. A message
// that starts differently, such as one about another field, moves nothing.
void TfrmTransferFormat::LocateError(const QString& AMessage)
{
    QPlainTextEdit* memo = nullptr;
    if (AMessage.startsWith(QStringLiteral("Nagłówek")))
        memo = FHeader;
    else if (AMessage.startsWith(QStringLiteral("Pozycja")))
        memo = FLine;
    else if (AMessage.startsWith(QStringLiteral("Stopka")))
        memo = FFooter;
    if (!memo)
        return;
    FActiveTemplate = memo;
    static const QRegularExpression place(QStringLiteral("Znak (\\d+)"));
    const QRegularExpressionMatch m = place.match(AMessage);
    if (m.hasMatch()) {
        QTextCursor c = memo->textCursor();
        const int length = static_cast<int>(memo->toPlainText().size());
        // The message counts characters from 1 and the cursor from 0, so "Znak 5" puts the caret
        // at position 4, before the fifth character. The clamp keeps it inside the memo: "Znak 12"
        // in a text of 8 characters gives position 8.
        c.setPosition(std::clamp(m.captured(1).toInt() - 1, 0, length));
        memo->setTextCursor(c);
    }
    if (memo->isVisible() && memo->isEnabled())
        memo->setFocus();
}

bool TfrmTransferFormat::Check()
{
    QString message;
    if (GetFormat().Validate(message)) {
        SetStatus(QStringLiteral("Format jest poprawny."), false);
        return true;
    }
    SetStatus(message, true);
    LocateError(message);
    return false;
}

bool TfrmTransferFormat::Preview()
{
    const TTransferFileFormat f = GetFormat();
    QString message;
    if (!f.Validate(message)) {
        // The old preview is cleared on failure so that it is not taken for the result of the
        // current templates.
        FPreview->clear();
        SetStatus(message, true);
        LocateError(message);
        return false;
    }
    QString text;
    try {
        // Without a service the sample data is rendered directly, so the preview also works with
        // no database behind the form.
        text = FService ? FService->Preview(f, FCompanyId, FIds) : RenderTransferFile(f, SampleExportData());
    } catch (const std::exception& e) {
        FPreview->clear();
        SetStatus(QStringLiteral("Nie można przygotować podglądu: ") + TransferErrorText(e), true);
        return false;
    }
    FPreview->setPlainText(text);
    // Both kinds of line break contain exactly one "\n", so counting it works for either:
    // "A\r\nB\r\n" gives 2.
    SetStatus(Format(QStringLiteral("Podgląd: %d wierszy, %s, %s%s."), static_cast<int>(text.count(u'\n')), TransferEncodingText(f.Encoding),
                     TransferLineBreakText(f.LineBreak),
                     FIds.empty() ? QStringLiteral(", dane przykładowe") : Format(QStringLiteral(", przelewów %d"), static_cast<int>(FIds.size()))),
              false);
    return true;
}

bool TfrmTransferFormat::Save()
{
    // Check comes last, so a read-only form or one without a service is refused before validation
    // can change the status or move the caret.
    if (FReadOnly || !FService || !Check())
        return false;
    TTransferFileFormat f = GetFormat();
    try {
        FService->Repository()->SaveFormat(f);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie zapisano formatu: ") + TransferErrorText(e), true);
        return false;
    }
    // Replaced only once SaveFormat has returned without an exception; after a failed save FFormat
    // still holds the previous state and the user's edits stay in the fields.
    FFormat = f;
    SetStatus(QStringLiteral("Zapisano format: ") + f.Name + u'.', false);
    return true;
}
