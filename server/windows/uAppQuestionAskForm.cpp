/*
 * Runs the dialog that composes a new question or an addition to an existing thread and sends it
 * in the background. Edits restart a short timer; when it expires, the FAQ repository is searched
 * and the suggestion grid refilled. Send validates the input, copies what the worker needs and
 * hands it to TAppQuestionUpdater; SendDone takes the outcome back, stores the limit and closes
 * the dialog on success. FSending locks the input while a send runs, and the FCancel token ties
 * the completion to the life of the window.
 */
#include "server/windows/uAppQuestionAskForm.h"

#include "db/uLogger.h"
#include "db/uProgramParameters.h"
#include "platform/data/DbConnection.h"
#include "platform/rtl/Exception.h"
#include "platform/widgets/FilterComboBox.h"
#include "platform/widgets/GridView.h"
#include "server/uAppMessageText.h"
#include "server/windows/uAppHtmlView.h"
#include "ui/uAppDocumentView.h"
#include "ui/uAppIcons.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Passed to the repository's Suggest as the upper limit of entries for one lookup.
constexpr int AskSuggestMax = 5;
const QString AskNoRepository = QStringLiteral("Okno pytania wymaga bazy pytań programu.");

// The bytes of what() are read as UTF-8, so Polish messages survive in the status line and the
// log.
QString AskErrorText(const std::exception& AError) { return QString::fromUtf8(AError.what()); }

// Only the WindowText role changes in a copy of the label's palette. The colour then belongs to
// the label, so it has to be set again after a theme change.
void AskSetTextColour(QLabel* ALabel, const QColor& AColour)
{
    QPalette p = ALabel->palette();
    p.setColor(QPalette::WindowText, AColour);
    ALabel->setPalette(p);
}

} // namespace

// Both outputs are cleared first, so a missing connection, a missing name or a failed read leaves
// them empty. With the name "Firma" and the address "Krakowska 1" the controller becomes "Firma,
// Krakowska 1"; without an address it is just "Firma".
void AppQuestionDataController(TDbConnection* AConnection, QString& AController, QString& AContact)
{
    AController.clear();
    AContact.clear();
    if (!AConnection || !AConnection->Connected()) return;
    try {
        TProgramParameters params(AConnection);
        const QString name = params.GetString(QStringLiteral("pytania.administrator_nazwa")).trimmed();
        // A contact address without a named controller is not reported, even when one is stored.
        if (name.isEmpty()) return;
        const QString address = params.GetString(QStringLiteral("pytania.administrator_adres")).trimmed();
        QString contact = params.GetString(QStringLiteral("pytania.administrator_email")).trimmed();
        // The administrator's own e-mail goes first; the general question e-mail is just the
        // fallback.
        if (contact.isEmpty()) contact = params.GetString(QStringLiteral("pytania.email")).trimmed();
        AController = address.isEmpty() ? name : name + QStringLiteral(", ") + address;
        AContact = contact;
    } catch (const std::exception& e) {
        AController.clear();
        AContact.clear();
        LogWarning(QStringLiteral("Pytania do QEV - dane administratora danych: ") + AskErrorText(e));
    }
}

// The function-local static is returned by reference, so assigning to the result changes the
// shower for later calls from all ask windows.
TfrmAppQuestionAsk::TDocumentShower& TfrmAppQuestionAsk::DocumentShower()
{
    static TDocumentShower shower = [](QWidget* AOwner, const QString& ATitle, const QString& ASubtitle, const QString& AHtml,
                                       const QString& AFileName) {
        // Window-modal over the ask window: an application-modal loop inside its own modal loop would
        // leave the page unreachable by tests and gain nothing for the user.
        auto* view = new TfrmAppDocumentView(AOwner, ATitle, ASubtitle, AHtml, AFileName);
        // open() returns at once and no caller keeps the pointer, so the view must delete itself
        // when it is closed.
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->setWindowModality(Qt::WindowModal);
        view->open();
    };
    return shower;
}

// The title and subtitle follow the mode. The thread is kept just for a reply; a new question
// holds an empty one. In reply mode FSubject and FArea are never created and stay null, so later
// code has to test the mode or the pointer before using them.
TfrmAppQuestionAsk::TfrmAppQuestionAsk(QWidget* AOwner, const TAppQuestionSettings& ASettings, TAppQuestionRepository* ARepository,
                                       TAppFaqRepository* AFaqRepository, TAppQuestionAskMode AMode, const TAppQuestionThread& AThread)
    : TAppCodeForm(AOwner,
                   AMode == TAppQuestionAskMode::aqmReply ? QStringLiteral("Dopisz do pytania") : QStringLiteral("Zadaj pytanie"),
                   AMode == TAppQuestionAskMode::aqmReply
                       ? QStringLiteral("Pytanie nr %1: %2").arg(AThread.Id).arg(AThread.Subject)
                       : QStringLiteral("Pytanie do QEV Software - odpowiedź zobaczysz w programie")),
      FSettings(ASettings), FRepository(ARepository), FFaqRepository(AFaqRepository), FMode(AMode),
      FThread(AMode == TAppQuestionAskMode::aqmReply ? AThread : TAppQuestionThread{})
{
    // The repository is used later without further checks, hence the refusal here. The FAQ
    // repository may be null, which merely leaves the suggestions empty. Both are borrowed
    // pointers and must outlive the window.
    if (!FRepository) throw EArgumentNilException(AskNoRepository);
    FCancel = TAppQuestionUpdater::NewCancel();
    resize(860, 600);

    TLayoutGroup* input = AddPanel(Body());
    if (FMode == TAppQuestionAskMode::aqmAsk) {
        TLayoutGroup* line = AddPanel(input, TLayoutDirection::Horizontal);
        FSubject = AddText(line, QStringLiteral("Temat:"), AppQuestionMaxSubject);
        FSubject->setObjectName(QStringLiteral("Subject"));
        FArea = AddCombo(line, QStringLiteral("Obszar:"), FSettings.AreaList(), 220);
        FArea->setObjectName(QStringLiteral("Area"));
        // No area is preselected; the user has to make the choice.
        FArea->setCurrentIndex(-1);
        // False means the content did not change, so the subject restarts the suggestion timer but
        // leaves the counter alone.
        connect(FSubject, &QLineEdit::textChanged, this, [this] { Edited(false); });
    }
    FContent = AddMemo(input, QStringLiteral("Treść:"), 100);
    FContent->setObjectName(QStringLiteral("Content"));
    FContent->setMinimumWidth(820);
    FContent->setTabChangesFocus(true);
    connect(FContent, &QPlainTextEdit::textChanged, this, [this] { Edited(true); });

    TLayoutGroup* similar = AddGroup(Body(), QStringLiteral("Podobne pytania i odpowiedzi"));
    FSuggestView = AddGrid(similar, 150);
    FSuggestView->setObjectName(QStringLiteral("Suggestions"));
    SetupReadOnlyGrid(FSuggestView);
    FSuggestView->setMinimumWidth(820);
    FSuggestView->setToolTip(QStringLiteral("Pytania i odpowiedzi QEV podobne do tematu i treści - kliknij, aby zobaczyć odpowiedź"));
    // The entry id sits in column 0, where FocusedSuggestion reads it. UpdateSuggestions writes
    // columns 0, 1 and 2 by number, so the order here must stay in step with it.
    AddGridColumn(FSuggestView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    AddGridColumn(FSuggestView, QStringLiteral("Pytanie"), TGridValueType::String, 640);
    AddGridColumn(FSuggestView, QStringLiteral("Kategoria"), TGridValueType::String, 160);
    FSuggestView->SetEmptyText(FMode == TAppQuestionAskMode::aqmAsk ? QStringLiteral("<Brak podobnych pytań - wpisz temat i treść>")
                                                                   : QStringLiteral("<Brak podobnych pytań - wpisz treść>"));
    // The filter sits on the inner table because that widget receives the key presses; eventFilter
    // compares against the same object.
    FSuggestView->Table()->installEventFilter(this);
    // A left click on a cell (clicked is the left button's).
    connect(FSuggestView->Table(), &QAbstractItemView::clicked, this, [this] { OpenSuggestion(FocusedSuggestion()); });

    TLayoutGroup* data = AddGroup(Body(), QStringLiteral("Informacja o danych"));
    QString controller, contact;
    AppQuestionDataController(FSettings.Database(), controller, contact);
    const QString privacyUrl = FSettings.PrivacyUrl();
    const int retention = FRepository->RetentionDays();
    const QString fullNote = AppQuestionPrivacyText(retention, controller, contact, privacyUrl);
    // The full note is shown until a send has been accepted, since SendDone is what records it as
    // shown. Cancelling the dialog therefore brings the full note up again next time. After that a
    // short note is enough, with the full text in the tooltip.
    FPrivacyFull = !FRepository->PrivacyShown();
    if (FPrivacyFull) {
        FPrivacy = AddLabel(data, fullNote, true);
    } else {
        FPrivacy = AddSummaryLabel(AddPanel(data, TLayoutDirection::Horizontal));
        FPrivacy->setText(AppQuestionPrivacyNote(retention));
    }
    FPrivacy->setObjectName(QStringLiteral("Privacy"));
    FPrivacy->setToolTip(fullNote);
    TLayoutGroup* technical = AddPanel(data, TLayoutDirection::Horizontal);
    // Read once and kept, so the text shown to the user and the data Request puts into the message
    // come from the same snapshot.
    FTechnicalInfo = FSettings.Technical();
    const QString technicalText = QStringLiteral("Informacja techniczna: ") + FTechnicalInfo.Text() + u'.';
    FTechnical = AddSummaryLabel(technical);
    FTechnical->setText(technicalText);
    FTechnical->setToolTip(technicalText);
    // The address is captured by value because the click comes long after this constructor's
    // locals are gone.
    FPrivacyButton = AddButton(technical, QStringLiteral("Więcej o danych…"), TAppIcon::aiInfo, [privacyUrl] {
        if (!privacyUrl.isEmpty()) TAppHtmlView::LinkOpener()(QUrl(privacyUrl));
    });
    FPrivacyButton->setObjectName(QStringLiteral("PrivacyMore"));
    FPrivacyButton->setToolTip(QStringLiteral("Polityka prywatności QEV Software - pytania z programów") +
                               (privacyUrl.isEmpty() ? QString() : QStringLiteral(" (") + privacyUrl + u')'));
    // Without a stored address there is nothing to open.
    FPrivacyButton->setEnabled(!privacyUrl.isEmpty());

    FCounter = new QLabel(this);
    FCounter->setObjectName(QStringLiteral("Counter"));
    FCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FCounter->setToolTip(QStringLiteral("Treść może mieć najwyżej %1 znaków (nowy wiersz - jeden znak).").arg(AppQuestionMaxContent));
    // The width is fixed from a five-digit sample plus 16 pixels, so the footer does not shift as
    // the count grows from one digit to several.
    FCounter->setFixedWidth(QFontMetrics(font()).horizontalAdvance(QStringLiteral("%1 / %2").arg(99999).arg(AppQuestionMaxContent)) + 16);
    AddItem(Footer(), FCounter, QString(), TLayoutAlign::Right);
    FSendButton = AddFooterButton(QStringLiteral("Wyślij"), TAppIcon::aiMail, [this] { Send(); });
    FSendButton->setObjectName(QStringLiteral("Send"));
    FSendButton->setDefault(true);
    FCancelButton = AddFooterButton(QStringLiteral("Anuluj"), TAppIcon::aiCancel, nullptr, QDialog::Rejected);

    FSuggestTimer = new QTimer(this);
    FSuggestTimer->setSingleShot(true);
    // Each edit starts the 400 ms again: keystrokes at 0, 300 and 600 ms give one lookup at about
    // 1000 ms instead of three.
    FSuggestTimer->setInterval(400);
    connect(FSuggestTimer, &QTimer::timeout, this, [this] {
        FSuggestTimer->stop();
        UpdateSuggestions();
    });

    // A reply already has the thread's subject to search by, so suggestions can appear before any
    // typing. A new question starts with empty fields and nothing to look up.
    if (FMode == TAppQuestionAskMode::aqmReply) UpdateSuggestions();
    UpdateCounter();
    UpdateButtons();
}

TfrmAppQuestionAsk::~TfrmAppQuestionAsk()
{
    // A send still running may reach the server, but its completion must not reach a freed window.
    if (FCancel) FCancel->Cancel();
}

// ASentId is zeroed first, so it stays 0 on cancel, on an exception from the constructor and when
// the window is closed during a send. In the last case the function still returns true, and the
// caller must cope with an accepted result without an id.
bool TfrmAppQuestionAsk::Execute(const TAppQuestionSettings& ASettings, TAppQuestionRepository* ARepository,
                                 TAppFaqRepository* AFaqRepository, TAppQuestionAskMode AMode, const TAppQuestionThread& AThread,
                                 qint32& ASentId)
{
    ASentId = 0;
    auto form = std::make_unique<TfrmAppQuestionAsk>(QApplication::activeWindow(), ASettings, ARepository, AFaqRepository, AMode, AThread);
    const int result = form->exec();
    // Has to be read before the return, which destroys the form and cancels its token.
    ASentId = form->FSentId;
    return result == QDialog::Accepted || form->FSending;
}

QWidget* TfrmAppQuestionAsk::InitialFocus()
{
    return FSubject ? static_cast<QWidget*>(FSubject) : FContent;
}

// The counter carries its own palette colour, so a new theme reaches it only when the colour is
// computed again. The test covers a call made before the counter exists.
void TfrmAppQuestionAsk::ApplyTheme()
{
    TAppCodeForm::ApplyTheme();
    if (FCounter) UpdateCounter();
}

bool TfrmAppQuestionAsk::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (FSuggestView && AObject == FSuggestView->Table() && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Return is the main key and Enter the one on the keypad; both must be caught, or one of
        // them would go on to the base class.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Consumed: Enter in the suggestions opens one and never sends.
            OpenSuggestion(FocusedSuggestion());
            return true;
        }
    }
    return TAppCodeForm::eventFilter(AObject, AEvent);
}

// Zero stands for no suggestion, and OpenSuggestion ignores it.
qint32 TfrmAppQuestionAsk::FocusedSuggestion() const
{
    return FocusedGridInt(FSuggestView, 0);
}

// Stopping and starting the timer postpones the lookup until typing pauses, while the counter
// follows the content at once.
void TfrmAppQuestionAsk::Edited(bool AContent)
{
    if (AContent) UpdateCounter();
    FSuggestTimer->stop();
    FSuggestTimer->start();
}

// The length comes from AppQuestionContentLength, not from the size of the string, so that the
// number follows the rule given in the tooltip. A count equal to the maximum keeps the normal
// colour and one more turns it to the error colour. Nothing is cut off here.
void TfrmAppQuestionAsk::UpdateCounter()
{
    const int count = AppQuestionContentLength(FContent->toPlainText());
    FCounter->setText(QStringLiteral("%1 / %2").arg(count).arg(AppQuestionMaxContent));
    AskSetTextColour(FCounter, count <= AppQuestionMaxContent ? NormalTextColor() : ErrorTextColor());
}

// The query joins subject and content with a space: "faktura" and "korekta" give "faktura
// korekta". A reply uses the thread's subject instead of a field. A blank query or a failed search
// empties the grid; the failure goes to the log alone, because suggestions must not get in the way
// of writing.
void TfrmAppQuestionAsk::UpdateSuggestions()
{
    FSuggestions.clear();
    const QString query = (FMode == TAppQuestionAskMode::aqmAsk ? FSubject->text() : FThread.Subject) + u' ' + FContent->toPlainText();
    if (FFaqRepository && !query.trimmed().isEmpty()) {
        try {
            FSuggestions = FFaqRepository->Suggest(query, AskSuggestMax);
        } catch (const std::exception& e) {
            FSuggestions.clear();
            LogWarning(QStringLiteral("Pytania i odpowiedzi - podpowiedzi: ") + AskErrorText(e));
        }
    }
    FSuggestView->BeginUpdate();
    // The rows must exist before their cells are written. Row r then shows FSuggestions[r].
    SetGridRowCount(FSuggestView, AppMessageCount(FSuggestions));
    for (int r = 0; r < AppMessageCount(FSuggestions); ++r) {
        SetGridValue(FSuggestView, r, 0, FSuggestions[r].Id);
        SetGridValue(FSuggestView, r, 1, FSuggestions[r].Title);
        SetGridValue(FSuggestView, r, 2, FSuggestions[r].Category);
    }
    FSuggestView->EndUpdate();
}

// The grid holds no answer text, so the entry is read again by its id. If it is no longer found,
// for instance after an update of the catalogue, nothing opens.
void TfrmAppQuestionAsk::OpenSuggestion(qint32 AId)
{
    if (AId == 0 || !FFaqRepository) return;
    TAppMessage item;
    if (!FFaqRepository->Find(AId, item)) return;
    DocumentShower()(this, item.Title, item.Category, TAppMessageText::PageHtml(item.Title, item.Category, item.Content),
                     QStringLiteral("pytanie-i-odpowiedz"));
}

// In reply mode the subject and area stay empty, as their fields do not exist. Sanitized is
// applied last, so Validate for a new question judges the same sanitized form that Send passes on.
TAppQuestionRequest TfrmAppQuestionAsk::Request() const
{
    TAppQuestionRequest r;
    if (FMode == TAppQuestionAskMode::aqmAsk) {
        r.Subject = FSubject->text();
        r.Area = FArea->currentText();
    }
    r.Content = FContent->toPlainText();
    r.AuthorId = FSettings.UserId();
    r.AuthorName = FSettings.AuthorName();
    r.Technical = FTechnicalInfo;
    return r.Sanitized();
}

// A reply is checked by its content alone, since its request has neither subject nor area.
QString TfrmAppQuestionAsk::Validate() const
{
    return FMode == TAppQuestionAskMode::aqmReply ? ValidateAppQuestionContent(FContent->toPlainText()) : Request().Validate();
}

// Each early return comes before FSending is set, so a rejected text or an unreadable database id
// leaves the dialog editable with the reason in the status line.
void TfrmAppQuestionAsk::Send()
{
    if (FSending) return;
    const QString invalid = Validate();
    if (!invalid.isEmpty()) {
        SetStatus(invalid, true);
        return;
    }
    QString databaseId;
    try {
        databaseId = FRepository->DatabaseId();
    } catch (const std::exception& e) {
        SetStatus(QStringLiteral("Nie odczytano identyfikatora bazy programu: ") + AskErrorText(e), true);
        return;
    }
    // The worker gets copies and a shared pointer to the server. It never touches the form, which
    // may be closed while the request is running.
    const std::shared_ptr<IAppQuestionServer> server = FSettings.QuestionServer();
    const QString product = FSettings.ProductCode();
    const TAppQuestionRequest request = Request();
    const qint32 threadId = FThread.Id;
    const bool reply = FMode == TAppQuestionAskMode::aqmReply;

    // Set before the work starts, so a second click is refused and UpdateButtons locks the fields.
    FSending = true;
    FLastResult = {};
    UpdateButtons();
    SetStatus(reply ? QStringLiteral("Wysyłanie dopisania do serwera QEV...") : QStringLiteral("Wysyłanie pytania do serwera QEV..."));
    TAppQuestionUpdater::StartSend(
        [server, product, databaseId, request, threadId, reply] {
            return reply ? TAppQuestionUpdater::SendReply(server.get(), product, databaseId, threadId, request.Content, request.AuthorId,
                                                          request.AuthorName)
                         : TAppQuestionUpdater::SendQuestion(server.get(), product, databaseId, request);
        },
        FCancel, [this](const TAppQuestionSendResult& AResult) { SendDone(AResult); });
}

// FSending is cleared before UpdateButtons runs, otherwise a refused send would leave the fields
// locked and the user could not correct the text and try again.
void TfrmAppQuestionAsk::SendDone(const TAppQuestionSendResult& AResult)
{
    FSending = false;
    FLastResult = AResult;
    // Stored also for a refusal: the questions window then knows the limit is used up.
    if (AResult.Limit.IsKnown()) {
        try {
            FRepository->SaveLimit(AResult.Limit);
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("Pytania do QEV - zapis limitu: ") + AskErrorText(e));
        }
    }
    UpdateButtons();
    if (!AResult.Succeeded()) {
        LogWarning(QStringLiteral("Pytania do QEV - wysyłanie: ") + AResult.Error);
        SetStatus(AResult.Error, true);
        return;
    }
    // The message has already been accepted at this point, so a failure to store the flag is
    // logged and the dialog still closes as a success.
    try {
        FRepository->SetPrivacyShown();
    } catch (const std::exception& e) {
        LogWarning(QStringLiteral("Pytania do QEV - zapis informacji o danych: ") + AskErrorText(e));
    }
    // Must be set before done() ends the modal loop, because Execute reads it right after exec
    // returns.
    FSentId = AResult.Id;
    const bool reply = FMode == TAppQuestionAskMode::aqmReply;
    LogInfo((reply ? QStringLiteral("Pytania do QEV: dopisano do pytania nr %1.") : QStringLiteral("Pytania do QEV: wysłano pytanie nr %1."))
                .arg(FSentId));
    SetStatus(reply ? QStringLiteral("Wysłano dopisanie.") : QStringLiteral("Wysłano pytanie nr %1.").arg(FSentId));
    done(QDialog::Accepted);
}

// Input is locked during a send so that the visible text stays the one being sent. Cancel remains
// available; closing then makes Execute return true, as the text may have arrived.
void TfrmAppQuestionAsk::UpdateButtons()
{
    if (FSubject) FSubject->setEnabled(!FSending);
    if (FArea) FArea->setEnabled(!FSending);
    FContent->setEnabled(!FSending);
    FSendButton->setEnabled(!FSending);
    FSendButton->setToolTip(FMode == TAppQuestionAskMode::aqmReply ? QStringLiteral("Wyślij dopisanie do QEV Software")
                                                                  : QStringLiteral("Wyślij pytanie do QEV Software"));
    FCancelButton->setEnabled(true);
}
