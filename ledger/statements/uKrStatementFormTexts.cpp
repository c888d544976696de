// The statement window's unit data, accounting policies and additional information.

#include "ledger/statements/uKrStatementForm.h"

#include "platform/rtl/Format.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppGridKeys.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The values are grid column numbers, so their order must match the AddGridColumn calls in
// BuildDataTabs. kncId is the zero-width column by which rows are found again.
enum TKrStNoteColumn { kncId, kncLp, kncDescription, kncFile };

} // namespace

// Registers the key and the edit in the same step. From then on ShowTexts, CollectTexts and
// ReadAgain handle the field without further code.
QLineEdit* TfrmKrStatement::AddTextField(TLayoutGroup* AParent, const QString& AKey, const QString& ACaption, int AMaxLength,
                                         int AWidth)
{
    QLineEdit* edit = AddText(AParent, ACaption, AMaxLength, AWidth);
    FTextKeys << AKey;
    FTextEdits << edit;
    return edit;
}

QPlainTextEdit* TfrmKrStatement::AddMemoField(TLayoutGroup* AParent, const QString& AKey, const QString& ACaption)
{
    QPlainTextEdit* memo = AddMemo(AParent, ACaption, 40);
    // The e-statement's texts hold at most 3500 characters.
    connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        // Cuts after the change, so typing, pasting and setting the text from code are all
        // covered. With 3600 characters the first 3500 stay and the last 100 go, even if the new
        // text was inserted in the middle.
        const QString text = memo->toPlainText();
        if (text.size() > 3500) {
            // Without the blocker setPlainText would emit textChanged again and re-enter this
            // handler.
            const QSignalBlocker block(memo);
            memo->setPlainText(text.left(3500));
            // setPlainText puts the cursor at the start, so it is moved to the end to let typing
            // go on there.
            memo->moveCursor(QTextCursor::End);
        }
    });
    FMemoKeys << AKey;
    FMemoEdits << memo;
    return memo;
}

// The first item is stored as "1" and the second as "2", so AItems must keep that order and a
// third item would need changes in ShowTexts, CollectTexts and ReadAgain.
TFilterComboBox* TfrmKrStatement::AddChoiceField(TLayoutGroup* AParent, const QString& AKey, const QString& ACaption,
                                                 const QStringList& AItems, int ADefault)
{
    TFilterComboBox* combo = AddCombo(AParent, ACaption, AItems, 280);
    FChoiceKeys << AKey;
    FChoiceDefaults << ADefault;
    FChoiceCombos << combo;
    return combo;
}

// Creates the fields once and leaves them empty, since values come later from ShowTexts. The keys
// are the names under which the texts are stored, so renaming one here would leave its stored
// value unread.
void TfrmKrStatement::BuildDataTabs(TLayoutGroup* ATabs)
{
    TLayoutGroup* texts = AddGroup(ATabs, QStringLiteral("Dane jednostki i zasady"));
    TLayoutGroup* textTabs = AddGroup(texts, QString(), TLayoutDirection::Tabbed);
    texts->SetItemStretch(textTabs, 1);
    TLayoutGroup* data = AddGroup(textTabs, QStringLiteral("Dane jednostki"));
    FCompanyLabel = AddLabel(data, QString(), true);
    TLayoutGroup* seat = AddGroup(data, QStringLiteral("Siedziba"));
    TLayoutGroup* seat1 = AddPanel(seat, TLayoutDirection::Flow);
    AddTextField(seat1, QStringLiteral("WOJEWODZTWO"), QStringLiteral("Województwo:"), 36, 160);
    AddTextField(seat1, QStringLiteral("POWIAT"), QStringLiteral("Powiat:"), 36, 160);
    AddTextField(seat1, QStringLiteral("GMINA"), QStringLiteral("Gmina:"), 36, 160);
    TLayoutGroup* seat2 = AddPanel(seat, TLayoutDirection::Flow);
    AddTextField(seat2, QStringLiteral("ULICA"), QStringLiteral("Ulica:"), 65, 220);
    AddTextField(seat2, QStringLiteral("NR_DOMU"), QStringLiteral("Nr domu:"), 9, 70);
    AddTextField(seat2, QStringLiteral("NR_LOKALU"), QStringLiteral("Nr lokalu:"), 10, 70);
    AddTextField(seat2, QStringLiteral("KOD_POCZTOWY"), QStringLiteral("Kod pocztowy:"), 8, 80);
    AddTextField(seat2, QStringLiteral("MIEJSCOWOSC"), QStringLiteral("Miejscowość:"), 56, 180);
    TLayoutGroup* unit = AddGroup(data, QStringLiteral("Jednostka"));
    TLayoutGroup* unit1 = AddPanel(unit, TLayoutDirection::Flow);
    AddTextField(unit1, QStringLiteral("PKD"), QStringLiteral("Podstawowa działalność (PKD 2025):"), 6, 80);
    AddTextField(unit1, QStringLiteral("FORMA_PRAWNA"), QStringLiteral("Kod formy prawnej (np. 17 - sp. z o.o.):"), 3, 50);
    AddTextField(unit1, QStringLiteral("ZATRUDNIENIE"), QStringLiteral("Średnioroczne zatrudnienie (etaty):"), 12, 80);
    TLayoutGroup* unit2 = AddPanel(unit, TLayoutDirection::Flow);
    // The default index 1 selects the second item, so a statement without a stored answer shows
    // that it is not subject to audit.
    AddChoiceField(unit2, QStringLiteral("BADANIE"), QStringLiteral("Badanie przez biegłego rewidenta:"),
                   {QStringLiteral("Podlega badaniu"), QStringLiteral("Nie podlega badaniu")}, 1);
    AddChoiceField(unit2, QStringLiteral("DANE_LACZNE"), QStringLiteral("Dane łączne (jednostki wewnętrzne):"),
                   {QStringLiteral("Tak"), QStringLiteral("Nie")}, 1);
    FSaveDataButton = AddButton(unit2, QStringLiteral("Zapisz dane jednostki"), TAppIcon::aiSave, [this] { SaveTexts(); });

    TLayoutGroup* policies = AddGroup(textTabs, QStringLiteral("Zasady rachunkowości"));
    TLayoutGroup* prow = AddPanel(policies, TLayoutDirection::Flow);
    // Here the default is index 0: without a stored answer the unit is shown as continuing its
    // activity.
    AddChoiceField(prow, QStringLiteral("KONTYNUACJA"), QStringLiteral("Kontynuacja działalności:"),
                   {QStringLiteral("Tak - założenie kontynuowania działalności"), QStringLiteral("Nie")}, 0);
    AddChoiceField(prow, QStringLiteral("ZAGROZENIE"), QStringLiteral("Zagrożenie kontynuacji:"),
                   {QStringLiteral("Nie ma okoliczności zagrożenia"), QStringLiteral("Są okoliczności zagrożenia")}, 0);
    // Calls the same SaveTexts as the unit data button. Either button saves the fields of both
    // tabs, not only those in view.
    FSavePoliciesButton = AddButton(prow, QStringLiteral("Zapisz zasady"), TAppIcon::aiSave, [this] { SaveTexts(); });
    TLayoutGroup* columns = AddPanel(policies, TLayoutDirection::Horizontal);
    TLayoutGroup* left = AddPanel(columns, TLayoutDirection::Vertical);
    TLayoutGroup* right = AddPanel(columns, TLayoutDirection::Vertical);
    AddMemoField(left, QStringLiteral("ZAGROZENIE_OPIS"), QStringLiteral("Opis zagrożenia kontynuacji działalności:"));
    AddMemoField(left, QStringLiteral("UPROSZCZENIA"), QStringLiteral("Zastosowane uproszczenia (mikro, mała):"));
    AddMemoField(left, QStringLiteral("ZASADY_POZOSTALE"), QStringLiteral("Pozostałe zasady (opcjonalnie):"));
    AddMemoField(right, QStringLiteral("ZASADY_WYCENY"), QStringLiteral("Metody wyceny aktywów i pasywów:"));
    AddMemoField(right, QStringLiteral("ZASADY_WYNIKU"), QStringLiteral("Ustalenie wyniku finansowego:"));
    AddMemoField(right, QStringLiteral("ZASADY_SPORZADZENIA"), QStringLiteral("Sposób sporządzenia sprawozdania:"));

    TLayoutGroup* notes = AddGroup(ATabs, QStringLiteral("Informacja dodatkowa"));
    TLayoutGroup* nrow = AddPanel(notes, TLayoutDirection::Flow);
    FAddNoteButton = AddButton(nrow, QStringLiteral("Dodaj..."), TAppIcon::aiAdd, [this] { AddNote(); });
    FEditNoteButton = AddButton(nrow, QStringLiteral("Edytuj..."), TAppIcon::aiEdit, [this] { EditNote(); });
    FDeleteNoteButton = AddButton(nrow, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteNote(); });
    FSaveNoteFileButton = AddButton(nrow, QStringLiteral("Zapisz załącznik..."), TAppIcon::aiDownload, [this] { SaveNoteFile(); });
    FNotesView = AddGrid(notes, 200);
    notes->SetItemStretch(FNotesView, 1);
    SetupReadOnlyGrid(FNotesView);
    AddGridColumn(FNotesView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FNotesView, QStringLiteral("Lp."), TGridValueType::Integer, 50);
    AddGridColumn(FNotesView, QStringLiteral("Opis"), TGridValueType::String, 600);
    AddGridColumn(FNotesView, QStringLiteral("Załącznik"), TGridValueType::String, 200);
    SetGridStretchColumn(FNotesView, kncDescription);
    BindGridActions(FNotesView, {[this] { EditNote(); }, nullptr, nullptr});
    // The state of the controls is worked out again whenever another note gets the focus, because
    // editing, deleting and saving an attachment all act on the focused note.
    FNotesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateControls(); };
}

// An unknown key gives nullptr, so the result must be tested unless the key is one registered in
// BuildDataTabs. The same holds for MemoEdit and ChoiceCombo.
QLineEdit* TfrmKrStatement::TextEdit(const QString& AKey) const
{
    const int i = static_cast<int>(FTextKeys.indexOf(AKey));
    return i >= 0 ? FTextEdits.at(i) : nullptr;
}

QPlainTextEdit* TfrmKrStatement::MemoEdit(const QString& AKey) const
{
    const int i = static_cast<int>(FMemoKeys.indexOf(AKey));
    return i >= 0 ? FMemoEdits.at(i) : nullptr;
}

TFilterComboBox* TfrmKrStatement::ChoiceCombo(const QString& AKey) const
{
    const int i = static_cast<int>(FChoiceKeys.indexOf(AKey));
    return i >= 0 ? FChoiceCombos.at(i) : nullptr;
}

// Overwrites the fields with the loaded texts, typed values included. ReadAgain therefore collects
// what was typed beforehand and puts it back.
void TfrmKrStatement::ShowTexts()
{
    using H = TKrStatementTextArrayHelper;
    for (int i = 0; i < FTextKeys.size(); ++i)
        FTextEdits.at(i)->setText(H::TextOf(FTexts, FTextKeys.at(i)));
    for (int i = 0; i < FMemoKeys.size(); ++i)
        FMemoEdits.at(i)->setPlainText(H::TextOf(FTexts, FMemoKeys.at(i)));
    for (int i = 0; i < FChoiceKeys.size(); ++i) {
        // "1" selects the first item and "2" the second, and anything else, such as a missing
        // text, falls back to the default. With default 1 an empty text shows the second item.
        const QString t = H::TextOf(FTexts, FChoiceKeys.at(i)).trimmed();
        // The blocker lives for one pass of the loop, so setting the index here is not taken for a
        // choice by the user.
        const QSignalBlocker block(FChoiceCombos.at(i));
        FChoiceCombos.at(i)->setCurrentIndex(t == u"1" ? 0 : t == u"2" ? 1 : FChoiceDefaults.at(i));
    }
    const TKrStatementStructure s = FStatement.Structure;
    // Some fields apply only to certain structures. Hiding one does not take it off the lists, so
    // CollectTexts still returns its value and a save keeps it.
    SetControlVisible(TextEdit(QStringLiteral("PKD")), s == kssOther);
    SetControlVisible(ChoiceCombo(QStringLiteral("DANE_LACZNE")), s == kssOther);
    SetControlVisible(MemoEdit(QStringLiteral("UPROSZCZENIA")), s == kssMicro || s == kssSmall);
    // Without a company (Id 0) the store is not asked, and blank data leave out the KRS number and
    // show the legal form as not given.
    const TKrCompanyData data = FCompany.Id != 0 ? FStatements->Core().GetCompanyData(FCompany.Id) : TKrCompanyData();
    const QString name = FCompany.Name.trimmed().isEmpty() ? FCompany.ShortName : FCompany.Name;
    FCompanyLabel->setText(Format(QStringLiteral("%s, NIP %s%s, forma prawna: %s (dane firmy i dane spółki w księgach)."), name,
                                  FCompany.NipText(), data.Krs.isEmpty() ? QString() : QStringLiteral(", KRS ") + data.Krs,
                                  data.LegalForm == klfNone ? QStringLiteral("Nie podano") : KrLegalFormCaption(data.LegalForm)));
}

// Compares three states of each field: what is typed, what was loaded before and what is stored
// now. A field that differs from the earlier load keeps the typed value, and an untouched one
// takes the newly loaded value.
void TfrmKrStatement::ReadAgain()
{
    using H = TKrStatementTextArrayHelper;
    // Both copies must be taken before LoadData, which replaces FTexts and the contents of the
    // fields.
    const TKrStatementTexts typed = CollectTexts();
    const TKrStatementTexts shown = FTexts;
    // Turns a stored text into the code CollectTexts would give for it. An empty text with default
    // 1 becomes "2", so an untouched combo showing its default does not count as edited.
    const auto choiceCode = [](const QString& AText, int ADefault) {
        const QString t = AText.trimmed();
        return (t == u"1" ? 0 : t == u"2" ? 1 : ADefault) == 1 ? QStringLiteral("2") : QStringLiteral("1");
    };
    try {
        TCompany company;
        // FCompany is replaced only if the company was found, so a missing record leaves the card
        // as it was.
        if (FCompany.Id != 0 && FStatements->Core().Companies().FindById(FCompany.Id, company))
            FCompany = company;
        LoadData(0);
    } catch (const Exception& e) {
        SetStatus(e.Message(), true);
        return;
    }
    // The earlier text is trimmed before comparing because the typed one already is. Otherwise a
    // stored text with a trailing space would look edited and hide a newer value.
    for (int i = 0; i < FTextKeys.size(); ++i)
        if (H::TextOf(typed, FTextKeys.at(i)) != H::TextOf(shown, FTextKeys.at(i)).trimmed())
            FTextEdits.at(i)->setText(H::TextOf(typed, FTextKeys.at(i)));
    for (int i = 0; i < FMemoKeys.size(); ++i)
        if (H::TextOf(typed, FMemoKeys.at(i)) != H::TextOf(shown, FMemoKeys.at(i)).trimmed())
            FMemoEdits.at(i)->setPlainText(H::TextOf(typed, FMemoKeys.at(i)));
    for (int i = 0; i < FChoiceKeys.size(); ++i)
        if (H::TextOf(typed, FChoiceKeys.at(i)) != choiceCode(H::TextOf(shown, FChoiceKeys.at(i)), FChoiceDefaults.at(i))) {
            // Puts the user's choice back without signalling a change, in the same way as
            // ShowTexts sets it.
            const QSignalBlocker block(FChoiceCombos.at(i));
            FChoiceCombos.at(i)->setCurrentIndex(H::TextOf(typed, FChoiceKeys.at(i)) == u"2" ? 1 : 0);
        }
}

// Walks the three lists, so a field added through the Add methods is included by itself. A combo
// at index 1 gives "2" and any other index, even -1, gives "1", so a default that was merely shown
// is saved as an explicit answer.
TKrStatementTexts TfrmKrStatement::CollectTexts() const
{
    using H = TKrStatementTextArrayHelper;
    TKrStatementTexts texts;
    for (int i = 0; i < FTextKeys.size(); ++i)
        H::SetText(texts, FTextKeys.at(i), FTextEdits.at(i)->text().trimmed());
    for (int i = 0; i < FMemoKeys.size(); ++i)
        H::SetText(texts, FMemoKeys.at(i), FMemoEdits.at(i)->toPlainText().trimmed());
    for (int i = 0; i < FChoiceKeys.size(); ++i)
        H::SetText(texts, FChoiceKeys.at(i), FChoiceCombos.at(i)->currentIndex() == 1 ? QStringLiteral("2") : QStringLiteral("1"));
    return texts;
}

bool TfrmKrStatement::SaveTexts()
{
    if (!CanEditDraft())
        return false;
    // Collected before the action starts, so the fields are read before anything the action does
    // could refill them.
    const TKrStatementTexts texts = CollectTexts();
    return RunAction(
        [&] {
            FStatements->SaveTexts(FStatement.Id, texts, CurrentUser());
            FXml.clear();
        },
        QStringLiteral("Zapisano dane jednostki i zasady rachunkowości."));
}

// Rebuilds the rows from FNotes and keeps the focus by note Id, since row numbers shift when notes
// are added or deleted.
void TfrmKrStatement::ShowNotes()
{
    const int focused = FocusedGridInt(FNotesView, kncId);
    FNotesView->BeginUpdate();
    SetGridRowCount(FNotesView, static_cast<int>(FNotes.size()));
    for (int i = 0; i < FNotes.size(); ++i) {
        const TKrStatementNote& n = FNotes.at(i);
        SetGridValue(FNotesView, i, kncId, n.Id);
        SetGridValue(FNotesView, i, kncLp, n.Lp);
        SetGridValue(FNotesView, i, kncDescription, n.Description);
        SetGridValue(FNotesView, i, kncFile, n.FileName);
    }
    FNotesView->EndUpdate();
    // 0 means that no note had the focus, so there is nothing to look for.
    if (focused != 0)
        LocateGridRow(FNotesView, focused, kncId);
}

// Goes from the focused row to its Id and then to the index in FNotes, so it does not depend on
// grid rows and list entries having the same order. Returns -1 when no row has the focus.
int TfrmKrStatement::SelectedNote() const
{
    const int id = FocusedGridInt(FNotesView, kncId);
    return id == 0 ? -1 : TKrStatementNoteArrayHelper::IndexOf(FNotes, id);
}

bool TfrmKrStatement::AddNote()
{
    if (!CanEditDraft() || !FNoteEditor)
        return false;
    TKrStatementNote note;
    note.StatementId = FStatement.Id;
    if (!FNoteEditor(note))
        return false;
    // Set again after the editor, which gets the note by reference and could have replaced it as a
    // whole. The note must end up in this statement.
    note.StatementId = FStatement.Id;
    if (!RunAction(
            [&] {
                FStatements->SaveNote(note, CurrentUser());
                FXml.clear();
            },
            QStringLiteral("Dodano pozycję informacji dodatkowej.")))
        return false;
    // The row is found by note.Id, so this depends on SaveNote having put the new Id into the note
    // passed to it.
    LocateGridRow(FNotesView, note.Id, kncId);
    UpdateControls();
    return true;
}

// Unlike AddNote, it tests for a draft only after the editor has closed. A note of an approved
// statement can thus be opened and read, and changes made there are dropped.
bool TfrmKrStatement::EditNote()
{
    const int index = SelectedNote();
    if (index < 0 || !FNoteEditor)
        return false;
    // A copy, so a cancelled or refused edit leaves FNotes as loaded.
    TKrStatementNote note = FNotes.at(index);
    if (!FNoteEditor(note) || !CanEditDraft())
        return false;
    return RunAction(
        [&] {
            FStatements->SaveNote(note, CurrentUser());
            FXml.clear();
        },
        QStringLiteral("Zapisano pozycję informacji dodatkowej."));
}

bool TfrmKrStatement::DeleteNote()
{
    const int index = SelectedNote();
    if (!CanEditDraft() || index < 0)
        return false;
    // Copied so that the question and the deletion refer to the same note, whatever happens to the
    // list meanwhile.
    const TKrStatementNote note = FNotes.at(index);
    if (!FConfirm || !FConfirm(Format(QStringLiteral("Usunąć pozycję %d informacji dodatkowej?"), note.Lp)))
        return false;
    return RunAction(
        [&] {
            FStatements->DeleteNote(note.Id);
            FXml.clear();
        },
        QStringLiteral("Usunięto pozycję informacji dodatkowej."));
}

bool TfrmKrStatement::SaveNoteFile()
{
    const int index = SelectedNote();
    if (index < 0 || !FNotes.at(index).HasFile() || !FFileFunc)
        return false;
    const TKrStatementNote note = FNotes.at(index);
    // A stored text that is not Base64 would otherwise be written as whatever the lenient decoder makes of it.
    const auto decoded = QByteArray::fromBase64Encoding(note.Content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Checked before a path is asked for, so the user does not choose a place for a file that
    // cannot be written. Base64 comes in groups of four characters, so a text of 7 is refused as
    // cut short. Characters outside Latin-1 turn into question marks, which the strict decoder
    // rejects.
    if (!decoded || note.Content.size() % 4 != 0) {
        SetStatus(QStringLiteral("Załącznik w bazie nie jest poprawnym tekstem Base64 - nie zapisano pliku."), true);
        return false;
    }
    const QString path = FFileFunc(true, QStringLiteral("Zapisz załącznik informacji dodatkowej"),
                                   QStringLiteral("Wszystkie pliki (*.*)|*.*"), note.FileName);
    if (path.isEmpty())
        return false;
    // Goes through the private writer, so a failure does not leave half an attachment at the
    // chosen path.
    WritePrivateFile(path, *decoded);
    SetStatus(QStringLiteral("Zapisano załącznik ") + path + u'.');
    return true;
}
