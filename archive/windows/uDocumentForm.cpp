/*
 * Shows one archive document beside its file preview and lets the user correct its description,
 * recognized text and proposed lines before saving. The controls hold the working copy of the
 * description and FDocument the last accepted one, while FLines together with FLinesChange holds
 * the lines and what still has to be written. Recognition and proposals change the controls, and
 * Save passes them to the service: description first, then lines, then template learning.
 * CreateCost saves first and then calls the supplied creator. FCanEdit and FCanUnlink, fixed from
 * the rights and the link state at construction, guard the operations that change data.
 */
#include "archive/windows/uDocumentForm.h"

#include "archive/windows/uDocumentService.h"
#include "db/uAppDateText.h"
#include "ocr/uOcrPdfText.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/NumberEdit.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppGridKeys.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <cmath>

namespace {

// The values are grid column indexes, so their order must match the order of the column calls in
// the constructor. FillLines writes cells by them, and a column inserted in one place alone would
// shift the data under wrong headings.
enum TDlColumn { dlcNo, dlcName, dlcQuantity, dlcUnit, dlcUnitNet, dlcNet, dlcRate, dlcVat, dlcGross };

const QString DfNotRecognized = QStringLiteral("Dokument nie był jeszcze rozpoznany - przycisk „Rozpoznaj”");

// Ties the wait cursor to a scope, so it is restored on each return path and when an exception
// passes through. Qt keeps override cursors on a stack; a copy would restore twice for one set,
// hence the deleted copy operations.
class TDfWaitCursor {
public:
    TDfWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TDfWaitCursor() { QApplication::restoreOverrideCursor(); }
    TDfWaitCursor(const TDfWaitCursor&) = delete;
    TDfWaitCursor& operator=(const TDfWaitCursor&) = delete;
};

// The library's Exception carries its message as Unicode text, which is taken directly. For other
// exceptions what() is a byte string and is decoded with the local 8-bit encoding.
QString DfErrorText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromLocal8Bit(AError.what());
}

} // namespace

// With ACanEdit set, exactly one of FCanEdit and FCanUnlink is true: a linked document can be
// unlinked but not edited, an unlinked one the reverse. Without the right both are false and the
// window is a plain viewer.
TfrmDocument::TfrmDocument(QWidget* AOwner, TDocumentService* AService, const TArchiveDocument& ADocument, bool ACanEdit)
    : TAppCodeForm(AOwner, QStringLiteral("Dokument"), ADocument.FileName)
    , FService(AService)
    , FDocument(ADocument)
    , FCanEdit(ACanEdit && !ADocument.IsLinked())
    , FCanUnlink(ACanEdit && ADocument.IsLinked())
{
    if (!AService)
        throw EArgumentNilException(QStringLiteral("Okno dokumentu wymaga archiwum dokumentów."));
    setObjectName(QStringLiteral("frmDocument"));
    // The file opener, line editor and confirmation are function fields with defaults set here.
    // The methods that use them test for an empty function first.
    FFileOpener = &TDocumentFilePreview::OpenWithShell;
    FLineEditor = &TfrmDocumentLine::Execute;
    FConfirm = StandardDocumentConfirm();
    resize(1100, 660);

    FSplitter = new QSplitter(Qt::Horizontal, Body());
    FSplitter->setChildrenCollapsible(false);
    AddItem(Body(), FSplitter, QString());
    Body()->SetItemStretch(FSplitter, 1);
    auto* previewGroup = new TLayoutGroup(FSplitter, QStringLiteral("Podgląd"), TLayoutDirection::Vertical);
    FSplitter->addWidget(previewGroup);
    FPreview = new TDocumentFilePreview(this, previewGroup, 360, 460);
    FTabs = new TLayoutGroup(FSplitter, QString(), TLayoutDirection::Tabbed, true);
    FSplitter->addWidget(FTabs);
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);

    TLayoutGroup* description = AddGroup(FTabs, QStringLiteral("Opis dokumentu"));
    QStringList kinds;
    // Kinds are added in code order, so the combo index equals the kind code. ShowDescription and
    // DescribedDocument convert between the two without a table; a new kind needs this range and
    // the check in DescribedDocument extended together.
    for (int code = 0; code <= 6; ++code)
        kinds << DocumentKindText(DocumentKindFromCode(code));
    FKind = AddCombo(description, QStringLiteral("Rodzaj:"), kinds, 220);
    FNumber = AddText(description, QStringLiteral("Numer:"), 60, 260);
    FDate = AddDate(description, QStringLiteral("Data dokumentu:"));
    FNip = AddText(description, QStringLiteral("NIP / VAT UE:"), 20, 180);
    FContractor = AddText(description, QStringLiteral("Kontrahent:"), 200, 300);
    FKsefNumber = AddText(description, QStringLiteral("Numer KSeF:"), 36, 300);
    FKsefNumber->setToolTip(QStringLiteral("Numer KSeF faktury (NIP-RRRRMMDD-12 znaków-2 znaki) - „Utwórz zakup” szuka po nim faktury w zakupach i w KSeF"));
    TLayoutGroup* row = AddPanel(description, TLayoutDirection::Horizontal);
    FAmount = AddNumber(row, QStringLiteral("Kwota brutto:"), 2, 140);
    FCurrency = AddText(row, QStringLiteral("Waluta:"), 3, 60);
    FNotes = AddMemo(description, QStringLiteral("Uwagi:"), 80);
    FFileInfo = AddLabel(description, QString(), true);

    TLayoutGroup* text = AddGroup(FTabs, QStringLiteral("Tekst rozpoznany"));
    FRecognitionInfo = AddLabel(text, QString(), true);
    FRecognitionInfo->setWordWrap(true);
    FTextMemo = AddMemo(text, QString(), 300);
    FTextMemo->setReadOnly(true);
    FTextMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FTextMemo->setMinimumWidth(420);
    text->SetItemStretch(FTextMemo, 1);

    TLayoutGroup* lines = AddGroup(FTabs, QStringLiteral("Pozycje (propozycja)"));
    FLinesInfo = AddLabel(lines, QString(), true);
    FLinesInfo->setWordWrap(true);
    row = AddPanel(lines, TLayoutDirection::Flow);
    FAddLineButton = AddButton(row, QStringLiteral("Dodaj"), TAppIcon::aiAdd, [this] { AddLineClicked(); });
    FEditLineButton = AddButton(row, QStringLiteral("Zmień"), TAppIcon::aiEdit, [this] { EditLineClicked(); });
    FDeleteLineButton = AddButton(row, QStringLiteral("Usuń"), TAppIcon::aiDelete, [this] { DeleteLineClicked(); });
    FResetLinesButton = AddButton(row, QStringLiteral("Przywróć propozycję"), TAppIcon::aiRefresh, [this] { ResetLinesClicked(); });
    FResetLinesButton->setToolTip(QStringLiteral("Pozycje z rozpoznanego tekstu zamiast poprawionych (zapis - „Zapisz”)"));
    FLinesView = AddGrid(lines, 260);
    lines->SetItemStretch(FLinesView, 1);
    SetupReadOnlyGrid(FLinesView);
    AddGridColumn(FLinesView, QStringLiteral("Lp."), TGridValueType::Integer, 30);
    AddGridColumn(FLinesView, QStringLiteral("Nazwa"), TGridValueType::String, 160);
    SetColumnDisplayFormat(AddGridColumn(FLinesView, QStringLiteral("Ilość"), TGridValueType::Float, 50), QStringLiteral(",0.###"));
    AddGridColumn(FLinesView, QStringLiteral("J.m."), TGridValueType::String, 40);
    AddGridAmountColumn(FLinesView, QStringLiteral("Cena netto"), 70);
    AddGridAmountColumn(FLinesView, QStringLiteral("Netto"), 70);
    AddGridColumn(FLinesView, QStringLiteral("Stawka"), TGridValueType::String, 45);
    AddGridAmountColumn(FLinesView, QStringLiteral("VAT"), 60);
    AddGridAmountColumn(FLinesView, QStringLiteral("Brutto"), 70);
    SetGridStretchColumn(FLinesView, dlcName);
    BindGridActions(FLinesView, {[this] { EditLineClicked(); }, nullptr, nullptr});
    // Moving the focus to another row refreshes the line buttons.
    FLinesView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) { UpdateLineButtons(); };

    FRecognizeButton = AddFooterButton(QStringLiteral("Rozpoznaj"), TAppIcon::aiRefresh, [this] { Recognize(); });
    FRecognizeButton->setToolTip(QStringLiteral("Rozpoznanie tekstu dokumentu (OCR) i propozycja w pustych polach opisu"));
    AddFooterButton(QStringLiteral("Otwórz plik"), TAppIcon::aiFolder, [this] { OpenFile(); });
    FUnlinkButton = AddFooterButton(QStringLiteral("Odłącz od programu"), TAppIcon::aiNo, [this] { UnlinkClicked(); });
    FUnlinkButton->setToolTip(QStringLiteral("Skan znów bez powiązania z dokumentem programu (np. powiązany przez pomyłkę) - dokument programu zostaje bez zmian"));
    // The window closes with mrOk only when the program document was created; after a refusal or
    // an error it stays open with the status text.
    FCostButton = AddFooterButton(QStringLiteral("Utwórz zakup"), TAppIcon::aiAdd, [this] {
        if (CreateCost())
            done(mrOk);
    });
    FCostButton->setToolTip(QStringLiteral("Zapisuje opis i tworzy z niego dokument kosztowy programu (faktura zakupu albo zapis KPiR) z podglądem "
                                           "skanu obok - po zapisie dokument jest „w programie”"));
    FSaveButton = AddFooterButton(QStringLiteral("Zapisz"), TAppIcon::aiSave, [this] {
        if (Save())
            done(mrOk);
    });
    FCloseButton = FCanEdit ? AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, mrCancel)
                            : AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, nullptr, mrCancel);

    ShowDescription(FDocument);
    FFileInfo->setText(Format(QStringLiteral("Plik: %s (%s KB), źródło: %s."), FDocument.FileName,
                              FormatFloat(QStringLiteral("0.0"), static_cast<double>(FDocument.Size) / 1024.0),
                              DocumentSourceText(FDocument.Source))
                       + u'\n'
                       + Format(QStringLiteral("Dodano: %s, %s. Stan: %s."), DateTimeToText(FDocument.AddedAt), FDocument.AddedBy,
                                DocumentStateText(FDocument.State)));

    QString path, error;
    // A file path that cannot be obtained does not stop the window from opening. The preview
    // receives an empty path and the error text, and the description and lines remain usable.
    try {
        path = FService->FilePath(FDocument);
    } catch (const std::exception& e) {
        path.clear();
        error = QStringLiteral("Nie można wyświetlić pliku: ") + DfErrorText(e);
    }
    // The kind of preview follows the file name's extension, ignoring case, so "skan.PDF" is
    // loaded as a PDF and "skan.jpg" is not.
    FPreview->Load(path, QFileInfo(FDocument.FileName).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0, error);

    for (QWidget* w : std::initializer_list<QWidget*>{FKind, FNumber, FDate, FNip, FContractor, FKsefNumber, FAmount, FCurrency, FNotes})
        SetControlEnabled(w, FCanEdit);
    // The expected total in the line summary comes from the amount field, so editing the amount
    // refreshes the summary. It is skipped while FLoading is set, and with no lines, because the
    // label may then hold the not-recognized or failure text, which a refresh would overwrite.
    const auto amountChanged = [this] {
        if (!FLoading && FLines.Count() > 0)
            RefreshLinesInfo();
    };
    connect(FAmount, &TNumberEdit::ValueChanged, this, amountChanged);
    UpdateActions();

    TDocumentRecognition recognition;
    // A missing recognition and a failed read are handled alike: an empty record is shown, and the
    // window opens without recognized text.
    try {
        if (!FService->FindRecognition(FDocument.Id, recognition))
            recognition = TDocumentRecognition();
    } catch (const std::exception&) {
        recognition = TDocumentRecognition();
    }
    ShowRecognition(recognition);
    const bool recognized = recognition.RecognizedAt != 0;
    LoadLines(recognized);

    if (FDocument.IsLinked())
        SetStatus(QStringLiteral("Dokument jest w programie - tylko podgląd."));
    else if (!ACanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - brak prawa zmian dokumentów."));
    else if (recognized && (FDocument.State == TDocumentState::dstNew || FDocument.IsBlank())) {
        try {
            // Reached only for an editable document that is new or blank and has a recognition.
            // The proposal goes into the controls, not into FDocument, so cancelling discards it
            // and saving is what stores it.
            const TDocumentProposal proposal = FService->Proposal(FDocument);
            const TDocumentProposalFields filled = ApplyProposalToForm(proposal);
            if (!filled.IsEmpty()) {
                QString status = Format(QStringLiteral("Propozycja z rozpoznanego tekstu: %s - sprawdź i zapisz."), ProposalFieldsCaption(filled));
                if (HasTemplate(proposal))
                    status += u' ' + TemplateCaption(proposal);
                SetStatus(status);
            }
        } catch (const std::exception& e) {
            SetStatus(DfErrorText(e), true);
        }
    }
}

bool TfrmDocument::Execute(TDocumentService* AService, const TArchiveDocument& ADocument, bool ACanEdit, TDocumentCostFunc ACostCreator)
{
    TfrmDocument window(nullptr, AService, ADocument, ACanEdit);
    // The creator is set after construction, and SetCostCreator calls UpdateActions again; without
    // that the cost button would stay hidden, as the constructor ran with no creator.
    window.SetCostCreator(std::move(ACostCreator));
    return window.exec() == mrOk;
}

void TfrmDocument::SetCostCreator(TDocumentCostFunc ACreator)
{
    FCostCreator = std::move(ACreator);
    UpdateActions();
}

void TfrmDocument::UpdateActions()
{
    SetControlEnabled(FRecognizeButton, FCanEdit);
    SetControlVisible(FUnlinkButton, FCanUnlink);
    // Visibility and enabling answer different questions: the button is hidden when there is no
    // creator or the document is already linked, and merely greyed when rights are missing or the
    // document is rejected.
    SetControlVisible(FCostButton, static_cast<bool>(FCostCreator) && !FDocument.IsLinked());
    SetControlEnabled(FCostButton, FCanEdit && FDocument.State != TDocumentState::dstRejected);
    SetControlEnabled(FSaveButton, FCanEdit);
}

void TfrmDocument::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    if (FPreview)
        FPreview->ThemeChanged();
}

QWidget* TfrmDocument::InitialFocus()
{
    // The kind combo is disabled in a read-only window and could not take the focus, so the base
    // class chooses there.
    return FCanEdit ? static_cast<QWidget*>(FKind) : TAppCodeForm::InitialFocus();
}

void TfrmDocument::ShowPage(int AIndex) { FPreview->ShowPage(AIndex); }

// --- description -------------------------------------------------------------------------------------------

void TfrmDocument::ShowDescription(const TArchiveDocument& ADocument)
{
    // The previous flag is restored instead of being set to false, so a call made while loading is
    // already in progress does not end the outer guard early. The flag keeps the amount's change
    // handler quiet while the fields are filled.
    const bool wasLoading = FLoading;
    FLoading = true;
    FKind->setCurrentIndex(DocumentKindCode(ADocument.Kind));
    FNumber->setText(ADocument.Number);
    FNip->setText(ADocument.ContractorNip);
    FContractor->setText(ADocument.ContractorName);
    FKsefNumber->setText(ADocument.KsefNumber);
    FCurrency->setText(ADocument.CurrencyCode);
    FNotes->setPlainText(ADocument.Notes);
    // A zero date stands for no date and is shown as an empty field; converting it would display a
    // real calendar day.
    FDate->SetDate(ADocument.DocumentDate != 0 ? ToQDate(ADocument.DocumentDate) : QDate());
    // An empty field and an amount of 0.00 are different states. The null value written here is
    // read back by DescribedDocument as HasAmount false, while a typed zero gives HasAmount true.
    FAmount->SetValue(ADocument.HasAmount ? QVariant(ADocument.GrossAmount.ToDouble()) : QVariant());
    FLoading = wasLoading;
}

TArchiveDocument TfrmDocument::DescribedDocument() const
{
    // Starting from FDocument carries over what the controls do not show, such as the id, file
    // name and state. The controls then overwrite the descriptive fields, and FDocument itself is
    // left alone.
    TArchiveDocument d = FDocument;
    const int kind = FKind->currentIndex();
    // A combo without a selection has index -1, which falls outside 0 to 6 and becomes dkUnknown.
    d.Kind = kind >= 0 && kind <= 6 ? DocumentKindFromCode(kind) : TDocumentKind::dkUnknown;
    d.Number = FNumber->text();
    d.ContractorNip = FNip->text();
    d.ContractorName = FContractor->text();
    d.CurrencyCode = FCurrency->text();
    d.Notes = FNotes->toPlainText();
    d.KsefNumber = FKsefNumber->text();
    const TDateTime date = FDate->IsEmpty() || !FDate->Date().isValid() ? 0 : DateTimeFromQDate(FDate->Date());
    // The day is the whole part of the value and the time the fraction, so 45000.75 is stored as
    // 45000. An empty, invalid or non-positive date becomes 0, the same mark for no date that
    // ShowDescription reads.
    d.DocumentDate = date > 0 ? std::floor(date) : 0;
    d.HasAmount = !FAmount->Value().isNull();
    d.GrossAmount = d.HasAmount ? FAmount->AsCurrency().Round(4) : Currency();
    return d;
}

TDocumentProposalFields TfrmDocument::ApplyProposalToForm(const TDocumentProposal& AProposal)
{
    // The proposal is applied to what the form shows now, not to FDocument, so text typed but not
    // yet saved is taken into account. The controls are rewritten only when some field was filled.
    TArchiveDocument d = DescribedDocument();
    const TDocumentProposalFields filled = ApplyProposal(AProposal, d);
    if (!filled.IsEmpty())
        ShowDescription(d);
    return filled;
}

TDocumentProposalFields TfrmDocument::ReplaceDifferences(const TDocumentProposal& AProposal)
{
    // Compares the proposal with the form and asks once about all the differences together. The
    // returned set names the fields actually replaced; it is empty when nothing differs or the
    // user refuses, and the form is then unchanged.
    TArchiveDocument d = DescribedDocument();
    const TDocumentProposalFields conflicts = ProposalConflicts(AProposal, d);
    if (conflicts.IsEmpty())
        return {};
    QStringList lines;
    using F = TDocumentProposalField;
    if (conflicts.Contains(F::dpfKind))
        lines << Format(QStringLiteral("rodzaj: %s (w opisie: %s)"), DocumentKindText(AProposal.Kind), DocumentKindText(d.Kind));
    if (conflicts.Contains(F::dpfNumber))
        lines << Format(QStringLiteral("numer: %s (w opisie: %s)"), AProposal.Number, d.Number);
    if (conflicts.Contains(F::dpfDate))
        lines << Format(QStringLiteral("data: %s (w opisie: %s)"), DateToText(AProposal.DocumentDate), DateToText(d.DocumentDate));
    if (conflicts.Contains(F::dpfNip))
        lines << Format(QStringLiteral("NIP: %s (w opisie: %s)"), AProposal.ContractorNip, d.ContractorNip);
    // If the proposal gives no currency, the currency of the description is shown beside both
    // amounts, so the proposed one is not printed bare.
    if (conflicts.Contains(F::dpfAmount))
        lines << Format(QStringLiteral("kwota: %s %s (w opisie: %s %s)"), FormatAmount(AProposal.GrossAmount),
                        AProposal.CurrencyCode.isEmpty() ? d.CurrencyCode : AProposal.CurrencyCode, FormatAmount(d.GrossAmount), d.CurrencyCode);
    if (conflicts.Contains(F::dpfKsefNumber))
        lines << Format(QStringLiteral("numer KSeF: %s (w opisie: %s)"), AProposal.KsefNumber, d.KsefNumber);
    const QString message = Format(QStringLiteral("Rozpoznany tekst podaje inne dane niż opis:%s%s%sZastąpić je? Zmiany zapisuje „Zapisz”."),
                                   QStringLiteral("\n"), lines.join(u'\n'), QStringLiteral("\n"));
    // A missing confirmation function counts as a refusal: the user's data is not replaced without
    // a yes.
    if (!FConfirm || !FConfirm(message, QStringLiteral("Rozpoznanie dokumentu"), true, QStringLiteral("Zastąp")))
        return {};
    // The change is limited to the listed conflicts, so the user gets no replacement that the
    // question did not mention.
    ApplyProposalFields(AProposal, d, conflicts);
    ShowDescription(d);
    return conflicts;
}

// --- recognition -------------------------------------------------------------------------------------------

void TfrmDocument::ShowRecognition(const TDocumentRecognition& ARecognition)
{
    // The text is set before the check below, so showing an empty record also removes the text of
    // an earlier one.
    FTextMemo->setPlainText(ARecognition.Text);
    if (ARecognition.RecognizedAt == 0) {
        FRecognitionInfo->setText(DfNotRecognized + u'.');
        return;
    }
    // A negative confidence means there is none to show, and that part is left out. The doubled
    // percent sign prints as one: 87 gives ", pewność 87%".
    const QString confidence = ARecognition.Confidence >= 0
                                   ? Format(QStringLiteral(", pewność %s%%"), FormatFloat(QStringLiteral("0"), ARecognition.Confidence))
                                   : QString();
    QString info = Format(QStringLiteral("Rozpoznano: %s, %s; %s%s, stron: %d."), DateTimeToText(ARecognition.RecognizedAt),
                          ARecognition.RecognizedBy, RecognitionEngineCaption(ARecognition.Engine), confidence, ARecognition.PageCount);
    // The KSeF code is looked for in both the text and the stored QR codes, and adds a second line
    // to the information when found.
    const TOcrKsefCode code = DetectKsefCode(ARecognition.Text, ARecognition.QrCodeList());
    if (!code.IsEmpty())
        info += u'\n' + code.Description;
    FRecognitionInfo->setText(info);
}

bool TfrmDocument::Recognize()
{
    if (!FCanEdit)
        return false;
    const TDfWaitCursor wait;
    try {
        const TDocumentRecognitionResult result = FService->Recognize(FDocument.Id, nullptr);
        ShowRecognition(result.Recognition);
        // Lines with unsaved changes survive a new recognition: only their summary is refreshed.
        // With no pending change the list is loaded again from the service, because the new text
        // may give other lines.
        if (FLinesChange != TDocumentLinesChange::dlcNone)
            RefreshLinesInfo();
        else
            LoadLines(true);
        // Empty fields are filled first and without a question, then the remaining differences are
        // put to the user. ReplaceDifferences reads the form again, so it compares the proposal
        // with fields that already include the filled ones.
        const TDocumentProposalFields filled = ApplyProposalToForm(result.Proposal);
        const TDocumentProposalFields replaced = ReplaceDifferences(result.Proposal);
        QString status = RecognitionSummary(result);
        if (!filled.IsEmpty())
            status += u' ' + Format(QStringLiteral("Uzupełniono: %s - sprawdź i zapisz."), ProposalFieldsCaption(filled));
        if (!replaced.IsEmpty())
            status += u' ' + Format(QStringLiteral("Zastąpiono: %s - sprawdź i zapisz."), ProposalFieldsCaption(replaced));
        if (filled.IsEmpty() && replaced.IsEmpty())
            status += QStringLiteral(" Bez nowych danych do pustych pól opisu.");
        SetStatus(status);
        return true;
    } catch (const EDocumentError& e) {
        // EDocumentError is shown with its own message as it stands; the general handler after it
        // adds a prefix saying which operation failed.
        SetStatus(e.Message(), true);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie można rozpoznać tekstu: ") + DfErrorText(e), true);
    }
    return false;
}

// --- saving ------------------------------------------------------------------------------------------------

bool TfrmDocument::Save()
{
    if (!FCanEdit)
        return false;
    TArchiveDocument d = DescribedDocument();
    try {
        FService->Describe(d, false);
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie można zapisać opisu dokumentu: ") + DfErrorText(e), true);
        return false;
    }
    // FDocument takes the new description only after Describe has returned without an exception.
    // The steps below, and CreateCost after Save, work from it, so they see the accepted
    // description and not the one the window opened with.
    FDocument = d;
    // Must be read before SaveLines, which sets FLinesChange back to dlcNone; read later, the
    // status would never mention the lines.
    const bool linesChanged = FLinesChange != TDocumentLinesChange::dlcNone;
    // The description is already stored at this point. If the lines fail, FLinesChange keeps its
    // value and the window stays open, so the next save tries them again.
    if (!SaveLines())
        return false;
    // Learning a template is an extra after both saves. Its error marks the status as an error but
    // leaves the result true, so the window still closes as saved.
    const TDocumentTemplateLearnResult learn = FService->TryLearnTemplate(FDocument);
    QString status = linesChanged ? QStringLiteral("Zapisano opis i pozycje dokumentu.") : QStringLiteral("Zapisano opis dokumentu.");
    const QString learnText = learn.Message();
    if (!learnText.isEmpty())
        status += u' ' + learnText;
    SetStatus(status, learn.IsError);
    return true;
}

// --- lines -------------------------------------------------------------------------------------------------

void TfrmDocument::LoadLines(bool ARecognized)
{
    // Pending edits are dropped here, so callers must first make sure there are none, as Recognize
    // does.
    FLines.Clear();
    FLinesChange = TDocumentLinesChange::dlcNone;
    QString failure;
    try {
        FLines = FService->LinesProposal(FDocument);
    } catch (const std::exception& e) {
        FLines.Clear();
        failure = QStringLiteral("Nie można odczytać pozycji: ") + DfErrorText(e);
    }
    FillLines(-1);
    // The order of the cases matters: a failure also leaves an empty list and must not be
    // described as a missing recognition. Edited lines get the normal summary even without
    // recognition, since they can be entered by hand.
    if (!failure.isEmpty())
        FLinesInfo->setText(failure);
    else if (ARecognized || FLines.Source == TDocumentLinesSource::dlsEdited)
        FLinesInfo->setText(LinesInformation());
    else
        FLinesInfo->setText(DfNotRecognized + (FCanEdit ? QStringLiteral(" albo „Dodaj” (pozycje wpisane ręcznie).") : QStringLiteral(".")));
    UpdateLineButtons();
}

void TfrmDocument::FillLines(int AFocus)
{
    // The update bracket keeps the grid from reacting to each cell while all rows are rewritten.
    FLinesView->BeginUpdate();
    SetGridRowCount(FLinesView, FLines.Count());
    for (int i = 0; i < FLines.Count(); ++i) {
        const TDocumentLineProposal& l = FLines.Lines[i];
        // The number column doubles as the row's key: index 2 is shown as 3, SelectedLine
        // subtracts 1 to return to it, and the focus below is located by the same number. The link
        // to FLines therefore does not depend on the position of the row on screen.
        SetGridValue(FLinesView, i, dlcNo, i + 1);
        SetGridValue(FLinesView, i, dlcName, l.Name);
        // A quantity of zero or less and a zero unit price are shown as empty cells; net, VAT and
        // gross are shown even when zero.
        SetGridValue(FLinesView, i, dlcQuantity, l.Quantity > 0 ? QVariant(l.Quantity) : QVariant());
        SetGridValue(FLinesView, i, dlcUnit, l.UnitName);
        SetGridValue(FLinesView, i, dlcUnitNet, l.UnitNet.IsZero() ? QVariant() : QVariant::fromValue(l.UnitNet));
        SetGridValue(FLinesView, i, dlcNet, QVariant::fromValue(l.Net));
        SetGridValue(FLinesView, i, dlcRate, VatRateText(l.Rate));
        SetGridValue(FLinesView, i, dlcVat, QVariant::fromValue(l.Vat));
        SetGridValue(FLinesView, i, dlcGross, QVariant::fromValue(l.Gross));
    }
    FLinesView->EndUpdate();
    // An index outside the list, such as -1 or 0 for an empty list, leaves no row focused.
    if (AFocus >= 0 && AFocus < FLines.Count())
        LocateGridRow(FLinesView, AFocus + 1, dlcNo);
    else
        FLinesView->SetFocusedRow(-1);
}

int TfrmDocument::SelectedLine() const
{
    if (FocusedGridRow(FLinesView) < 0)
        return -1;
    // The index is checked against FLines as well as the grid, so callers may use any result from
    // 0 up directly as a list index and need to handle just -1.
    const int index = FocusedGridInt(FLinesView, dlcNo) - 1;
    return index >= 0 && index < FLines.Count() ? index : -1;
}

void TfrmDocument::UpdateLineButtons()
{
    const bool any = FLines.Count() > 0;
    SetControlEnabled(FAddLineButton, FCanEdit);
    SetControlEnabled(FEditLineButton, FCanEdit && any);
    SetControlEnabled(FDeleteLineButton, FCanEdit && any);
    // Restoring is offered when the lines were already edited on loading or have been edited in
    // this window.
    SetControlEnabled(FResetLinesButton, FCanEdit && (FLines.Source == TDocumentLinesSource::dlsEdited || FLinesChange == TDocumentLinesChange::dlcEdited));
}

QString TfrmDocument::LinesInformation() const
{
    // The summary needs the expected gross total from the form. It is set in a copy, so FLines
    // keeps what the service returned and the method can stay const.
    TDocumentLinesProposal copy = FLines;
    copy.HasExpected = !FAmount->Value().isNull();
    copy.Expected = copy.HasExpected ? FAmount->AsCurrency().Round(2) : Currency();
    // An empty list marked as edited means the lines were removed on purpose, which gets its own
    // text; an empty list from recognition gets the usual summary.
    QString text = copy.Count() == 0 && copy.Source == TDocumentLinesSource::dlsEdited
                       ? QStringLiteral("Pozycje usunięte ręcznie - faktura zakupu bez pozycji (dodaj je w oknie faktury albo tutaj).")
                       : copy.Summary();
    if (FLinesChange == TDocumentLinesChange::dlcEdited)
        text += QStringLiteral(" Zmiany pozycji zapisze „Zapisz” (także „Utwórz zakup”).");
    else if (FLinesChange == TDocumentLinesChange::dlcReset)
        text += QStringLiteral(" Przywrócono propozycję z rozpoznania - zapisze ją „Zapisz”.");
    return text;
}

void TfrmDocument::RefreshLinesInfo() { FLinesInfo->setText(LinesInformation()); }

bool TfrmDocument::SaveLines()
{
    if (FLinesChange == TDocumentLinesChange::dlcNone)
        return true;
    try {
        // A reset and an edit are stored by different service calls: after a reset ResetLines is
        // called and no list is passed, while after an edit the whole current list is saved.
        if (FLinesChange == TDocumentLinesChange::dlcReset)
            FService->ResetLines(FDocument);
        else
            FService->SaveLines(FDocument, FLines.Lines);
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie można zapisać pozycji: ") + DfErrorText(e), true);
        return false;
    }
    // Cleared only after the service call succeeded, so a failed save leaves the change pending.
    FLinesChange = TDocumentLinesChange::dlcNone;
    RefreshLinesInfo();
    UpdateLineButtons();
    return true;
}

bool TfrmDocument::AddLine(const TDocumentLineProposal& ALine)
{
    if (!FCanEdit)
        return false;
    FLines.Lines.append(ALine);
    // Source and FLinesChange are set together by each editing method: the first describes the
    // list for the summary and buttons, the second tells SaveLines what to write.
    FLines.Source = TDocumentLinesSource::dlsEdited;
    FLinesChange = TDocumentLinesChange::dlcEdited;
    // Focuses the appended line: with three lines before, the count is now 4, the index 3 and the
    // number shown 4.
    FillLines(FLines.Count() - 1);
    RefreshLinesInfo();
    UpdateLineButtons();
    return true;
}

bool TfrmDocument::ChangeLine(int AIndex, const TDocumentLineProposal& ALine)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FLines.Count())
        return false;
    FLines.Lines[AIndex] = ALine;
    FLines.Source = TDocumentLinesSource::dlsEdited;
    // NegatedLine is set to 0 on a change and on a deletion, but AddLine keeps it, because
    // appending alters neither the content nor the position of existing lines.
    FLines.NegatedLine = 0;
    FLinesChange = TDocumentLinesChange::dlcEdited;
    FillLines(AIndex);
    RefreshLinesInfo();
    UpdateLineButtons();
    return true;
}

bool TfrmDocument::DeleteLine(int AIndex)
{
    if (!FCanEdit || AIndex < 0 || AIndex >= FLines.Count())
        return false;
    FLines.Lines.removeAt(AIndex);
    FLines.Source = TDocumentLinesSource::dlsEdited;
    FLines.NegatedLine = 0;
    FLinesChange = TDocumentLinesChange::dlcEdited;
    // Focus stays at the same index, or moves to the new last line. Deleting index 2 of three
    // lines focuses 1; deleting the sole line gives -1, so nothing is focused.
    FillLines(std::min(AIndex, FLines.Count() - 1));
    RefreshLinesInfo();
    UpdateLineButtons();
    return true;
}

bool TfrmDocument::ResetLines()
{
    if (!FCanEdit)
        return false;
    try {
        // Takes the description from the form, including unsaved corrections, whereas LoadLines
        // uses FDocument. If the call throws, FLines has not been assigned and the edited lines
        // remain.
        FLines = FService->RecognizedLines(DescribedDocument());
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie można odczytać pozycji z rozpoznania: ") + DfErrorText(e), true);
        return false;
    }
    // Nothing is stored yet; Save does that. A later edit changes the mark to dlcEdited, and then
    // the full list is written instead of a reset.
    FLinesChange = TDocumentLinesChange::dlcReset;
    FillLines(0);
    RefreshLinesInfo();
    UpdateLineButtons();
    return true;
}

void TfrmDocument::AddLineClicked()
{
    if (!FCanEdit || !FLineEditor)
        return;
    // A new line starts with quantity 1, unit "szt" and rate "23". It joins the list only if the
    // editor returns true, and the caption uses the number it will get, so with two lines present
    // it reads "nowa pozycja 3".
    TDocumentLineProposal line;
    line.Quantity = 1;
    line.UnitName = QStringLiteral("szt");
    line.Rate = QStringLiteral("23");
    if (FLineEditor(line, Format(QStringLiteral("nowa pozycja %d"), FLines.Count() + 1)))
        AddLine(line);
}

void TfrmDocument::EditLineClicked()
{
    if (!FCanEdit || !FLineEditor)
        return;
    const int index = SelectedLine();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pozycję na liście."), true);
        return;
    }
    // The editor works on a copy, so cancelling leaves the list, the change mark and the summary
    // untouched.
    TDocumentLineProposal line = FLines.Lines[index];
    if (FLineEditor(line, Format(QStringLiteral("pozycja %d"), index + 1)))
        ChangeLine(index, line);
}

void TfrmDocument::DeleteLineClicked()
{
    if (!FCanEdit)
        return;
    const int index = SelectedLine();
    if (index < 0) {
        SetStatus(QStringLiteral("Zaznacz pozycję na liście."), true);
        return;
    }
    // The question gives the number and name as shown in the grid. Without a confirmation function
    // nothing is deleted.
    if (FConfirm && FConfirm(Format(QStringLiteral("Usunąć pozycję %d „%s”?"), index + 1, FLines.Lines[index].Name),
                             QStringLiteral("Usunięcie pozycji"), false, QStringLiteral("Usuń")))
        DeleteLine(index);
}

void TfrmDocument::ResetLinesClicked()
{
    if (!FCanEdit)
        return;
    if (FConfirm && FConfirm(QStringLiteral("Zastąpić poprawione pozycje pozycjami z rozpoznanego tekstu?"),
                             QStringLiteral("Przywrócenie propozycji"), false, QStringLiteral("Przywróć")))
        ResetLines();
}

// --- file, cost, unlink ------------------------------------------------------------------------------------

bool TfrmDocument::OpenFile()
{
    try {
        const QString path = FService->FilePath(FDocument);
        // The path is built from the archive data, so the file may be absent from the folder; the
        // status then shows the full path that was looked for.
        if (!QFileInfo::exists(path)) {
            SetStatus(Format(QStringLiteral("Brak pliku w folderze dokumentów: %s"), path), true);
            return false;
        }
        if (FFileOpener)
            FFileOpener(path);
        return true;
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
}

bool TfrmDocument::CreateCost()
{
    if (!FCanEdit || !FCostCreator)
        return false;
    // The button is disabled in this state, but the method checks it too, so a direct call gets an
    // explanation before anything is saved.
    if (FDocument.State == TDocumentState::dstRejected) {
        SetStatus(QStringLiteral("Dokument jest odrzucony - przywróć go na liście archiwum przed utworzeniem zakupu."), true);
        return false;
    }
    // The creator receives FDocument, so the form must be saved into it first. A failed save stops
    // here and keeps its own status message.
    if (!Save())
        return false;
    QString message;
    bool created = false;
    // An exception from the creator is turned into a plain refusal with a message, so both kinds
    // of failure go through the same reporting below.
    try {
        created = FCostCreator(FDocument, message);
    } catch (const std::exception& e) {
        created = false;
        message = DfErrorText(e);
    }
    if (created) {
        SetStatus(message);
        return true;
    }
    // A refusal without a message is shown as ordinary information, not as an error. The
    // description stays saved in either case.
    if (message.isEmpty())
        SetStatus(QStringLiteral("Nie utworzono dokumentu programu - opis dokumentu zapisano."));
    else
        SetStatus(message, true);
    return false;
}

void TfrmDocument::UnlinkClicked()
{
    if (!FCanUnlink)
        return;
    if (!FConfirm
        || !FConfirm(Format(QStringLiteral("Odłączyć dokument %s od dokumentu programu? Dokument programu (np. faktura zakupu) zostanie bez "
                                           "zmian, a skan wróci na listę do opisania / opisanych."),
                            FDocument.FileName),
                     QStringLiteral("Odłączenie skanu"), false, QStringLiteral("Odłącz")))
        return;
    // Success closes the window with mrOk, so Execute returns true and its caller can tell that
    // the document changed.
    if (Unlink())
        done(mrOk);
}

bool TfrmDocument::Unlink()
{
    if (!FCanUnlink)
        return false;
    try {
        FService->UnlinkDocument(FDocument.Id);
        // The record is read again so that the status shows the state after unlinking. If it is
        // not found, FDocument keeps its earlier content.
        TArchiveDocument reloaded;
        if (FService->FindDocument(FDocument.Id, reloaded))
            FDocument = reloaded;
    } catch (const EDocumentError& e) {
        SetStatus(e.Message(), true);
        return false;
    }
    // Makes a second call return false. FCanEdit is not recalculated, so the window remains
    // read-only after unlinking and editing needs a newly opened one.
    FCanUnlink = false;
    SetControlVisible(FUnlinkButton, false);
    SetStatus(Format(QStringLiteral("Dokument %s odłączony od dokumentu programu (stan: %s)."), FDocument.FileName, DocumentStateText(FDocument.State)));
    return true;
}
