/*
 * Builds and runs the program's message boxes. The short functions fill an options record and pass
 * it to ShowAppDialog, which hands it to an installed handler or else to a modal dialog, and turns
 * the outcome into the result of one of the offered buttons. The options supply fallbacks for
 * blank titles, captions, icons and buttons, and both the dialog and ShowAppDialog read them
 * through the same methods, so they agree on what is offered. The dialog creates its controls
 * once; Prepare then fits them to the options, and showing it measures the message again at its
 * real width.
 */
#include "ui/uAppMnemonics.h"
#include "ui/uAppDialogs.h"

#include "platform/rtl/Format.h"

#include "ui/uAppDesktop.h"
#include "ui/uAppScale.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// The order of the buttons in the footer from left to right, and also the order in which a
// replacement default button is looked for.
constexpr TAppDialogButton DialogButtonOrder[] = {TAppDialogButton::dbYes, TAppDialogButton::dbNo, TAppDialogButton::dbOk, TAppDialogButton::dbCancel};

TAppDialogHandler& DialogHandler()
{
    static TAppDialogHandler handler;
    return handler;
}

// The applied scale is a percentage: 52 pixels at 150 become 78.
int DialogScaled(const QWidget* AWidget, int APixels) { return APixels * AppliedScale(AWidget ? AWidget->window() : nullptr) / 100; }

} // namespace

TAppDialogButtons TAppDialogOptions::EffectiveButtons() const
{
    return Buttons.empty() ? TAppDialogButtons{TAppDialogButton::dbOk} : Buttons;
}

// A default button that is not among the offered ones is replaced by the first offered one in
// footer order: with No and Cancel offered and Yes as the default, the answer is No.
TAppDialogButton TAppDialogOptions::EffectiveDefaultButton() const
{
    const TAppDialogButtons buttons = EffectiveButtons();
    if (buttons.count(DefaultButton))
        return DefaultButton;
    for (TAppDialogButton b : DialogButtonOrder)
        if (buttons.count(b))
            return b;
    return TAppDialogButton::dbOk;
}

// The button that closing without an answer stands for. Yes comes last, so dismissing a Yes/No
// question means No, and a dialog with only OK gives OK.
TAppDialogButton TAppDialogOptions::EscapeButton() const
{
    const TAppDialogButtons buttons = EffectiveButtons();
    for (TAppDialogButton b : {TAppDialogButton::dbCancel, TAppDialogButton::dbNo, TAppDialogButton::dbOk, TAppDialogButton::dbYes})
        if (buttons.count(b))
            return b;
    return TAppDialogButton::dbOk;
}

QString TAppDialogOptions::EffectiveTitle() const
{
    if (!Title.trimmed().isEmpty())
        return Title;
    switch (Kind) {
    case TAppDialogKind::dkSuccess: return QStringLiteral("Gotowe");
    case TAppDialogKind::dkWarning: return QStringLiteral("Uwaga");
    case TAppDialogKind::dkError: return QStringLiteral("Błąd");
    case TAppDialogKind::dkConfirmation: return QStringLiteral("Potwierdzenie");
    default: return QStringLiteral("Informacja");
    }
}

QString TAppDialogOptions::EffectiveCaption(TAppDialogButton AButton) const
{
    const QString& caption = Captions[static_cast<size_t>(AButton)];
    if (!caption.trimmed().isEmpty())
        return caption;
    switch (AButton) {
    case TAppDialogButton::dbYes: return QStringLiteral("Tak");
    case TAppDialogButton::dbNo: return QStringLiteral("Nie");
    case TAppDialogButton::dbOk: return QStringLiteral("OK");
    default: return QStringLiteral("Anuluj");
    }
}

TAppIcon TAppDialogOptions::EffectiveIcon(TAppDialogButton AButton) const
{
    // Membership in CustomIcons decides, not the value in Icons, so an entry in Icons has no
    // effect until its button is added to the set.
    if (CustomIcons.count(AButton))
        return Icons[static_cast<size_t>(AButton)];
    switch (AButton) {
    case TAppDialogButton::dbNo: return TAppIcon::aiNo;
    case TAppDialogButton::dbCancel: return TAppIcon::aiCancel;
    default: return TAppIcon::aiOk;
    }
}

int ButtonModalResult(TAppDialogButton AButton)
{
    switch (AButton) {
    case TAppDialogButton::dbYes: return mrYes;
    case TAppDialogButton::dbNo: return mrNo;
    case TAppDialogButton::dbOk: return mrOk;
    default: return mrCancel;
    }
}

TAppDialogOptions AppDialogOptions(TAppDialogKind AKind, const QString& AMessage, const QString& ATitle)
{
    TAppDialogOptions o;
    o.Kind = AKind;
    o.Message = AMessage;
    o.Title = ATitle;
    if (AKind == TAppDialogKind::dkConfirmation) {
        o.Buttons = {TAppDialogButton::dbYes, TAppDialogButton::dbNo};
        o.DefaultButton = TAppDialogButton::dbYes;
    } else {
        o.Buttons = {TAppDialogButton::dbOk};
        o.DefaultButton = TAppDialogButton::dbOk;
    }
    return o;
}

// An empty handler brings the real dialog back, because ShowAppDialog tests the handler before
// calling it.
void SetAppDialogHandler(TAppDialogHandler AHandler) { DialogHandler() = std::move(AHandler); }

int ShowAppDialog(const TAppDialogOptions& AOptions)
{
    EnsureAppTheme();
    // A copy is changed, so the caller's options keep their message. Both the handler and the
    // dialog receive the copy with the adjusted message.
    TAppDialogOptions options = AOptions;
    options.Message = EndSentence(options.Message);
    int result = 0;
    if (DialogHandler()) {
        result = DialogHandler()(options);
    } else {
        TfrmAppDialog dialog(AppMainForm());
        dialog.Prepare(options);
        result = dialog.exec();
    }
    // A result is passed on only if it belongs to an offered button. For a Yes/No question, a
    // handler's result that matches neither answer comes back as mrNo.
    for (TAppDialogButton b : AOptions.EffectiveButtons())
        if (ButtonModalResult(b) == result)
            return result;
    return ButtonModalResult(AOptions.EscapeButton());
}

void ShowInformation(const QString& AMessage, const QString& ATitle) { ShowAppDialog(AppDialogOptions(TAppDialogKind::dkInformation, AMessage, ATitle)); }
void ShowSuccess(const QString& AMessage, const QString& ATitle) { ShowAppDialog(AppDialogOptions(TAppDialogKind::dkSuccess, AMessage, ATitle)); }

void ShowWarning(const QString& AMessage, const QString& ATitle, const QString& ADetails)
{
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkWarning, AMessage, ATitle);
    o.Details = ADetails;
    ShowAppDialog(o);
}

void ShowError(const QString& AMessage, const QString& ATitle, const QString& ADetails)
{
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkError, AMessage, ATitle);
    o.Details = ADetails;
    ShowAppDialog(o);
}

// True only for the Yes button; closing the window counts as No. A blank AYesCaption leaves the
// standard "Tak", and ADefaultYes decides which button Enter presses at first.
bool Confirm(const QString& AMessage, const QString& ATitle, bool ADefaultYes, const QString& AYesCaption)
{
    TAppDialogOptions o = AppDialogOptions(TAppDialogKind::dkConfirmation, AMessage, ATitle);
    o.DefaultButton = ADefaultYes ? TAppDialogButton::dbYes : TAppDialogButton::dbNo;
    o.Captions[static_cast<size_t>(TAppDialogButton::dbYes)] = AYesCaption;
    return ShowAppDialog(o) == mrYes;
}

namespace {

// An amount is never broken across lines: the spaces between its groups of digits and before its currency
// become non-breaking in the shown question ("12 345,67 zł" stays on one line).
QString AppDialogAmountsKeptTogether(const QString& AText)
{
    // Matches a space between a digit and a group of exactly three digits. The look-around parts
    // consume nothing, so in "1 234 567" both spaces are found, while in "5 2024" the space stays
    // ordinary.
    static const QRegularExpression groups(QStringLiteral("(?<=\\d) (?=\\d{3}(?!\\d))"));
    // The currency must end at a word boundary: "5 zł" is joined, "5 złotych" is not. The Unicode
    // option makes Polish letters count as word characters in that test.
    static const QRegularExpression currency(QStringLiteral("(?<=\\d) (?=(zł|PLN|EUR|USD|GBP|CHF|%)(?!\\w))"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QString text = AText;
    text.replace(groups, QString(QChar(0x00A0)));
    text.replace(currency, QString(QChar(0x00A0)));
    return text;
}

} // namespace

TfrmAppDialog::TfrmAppDialog(QWidget* AParent) : QDialog(AParent)
{
    EnsureAppTheme();
    const QString title = AppTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("QEV Software") : title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* root = new QVBoxLayout(this);
    // The dialog sizes itself to its content and is not sizeable.
    root->setSizeConstraint(QLayout::SetFixedSize);
    auto* header = new QHBoxLayout();
    FIcon = new QLabel(this);
    FIcon->setFixedSize(48, 48);
    header->addWidget(FIcon, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("lblTitle"));
    // Plain text, so that a title or message containing markup characters is shown literally.
    FTitle->setTextFormat(Qt::PlainText);
    QFont titleFont = font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    FTitle->setFont(titleFont);
    FMessage = new QLabel(this);
    FMessage->setObjectName(QStringLiteral("lblMessage"));
    FMessage->setTextFormat(Qt::PlainText);
    FMessage->setWordWrap(true);
    FMessage->setMinimumWidth(380);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Stands in for the message label when the text is too tall; LayoutMessage shows one of the
    // two and hides the other.
    FMessageMemo = new QPlainTextEdit(this);
    FMessageMemo->setReadOnly(true);
    FMessageMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons instead of being taken by the text box.
    FMessageMemo->setTabChangesFocus(true);
    FMessageMemo->hide();
    texts->addWidget(FTitle);
    texts->addWidget(FMessage);
    texts->addWidget(FMessageMemo);
    header->addLayout(texts, 1);
    root->addLayout(header);
    FDetails = new QPlainTextEdit(this);
    FDetails->setReadOnly(true);
    FDetails->setMinimumSize(438, 140);
    FDetails->hide();
    root->addWidget(FDetails);
    auto* footer = new QHBoxLayout();
    FDetailsButton = new QPushButton(QStringLiteral("Pokaż szczegóły"), this);
    FDetailsButton->setFixedHeight(32);
    // Keeps this button from becoming the default one when it gets the focus, so Enter stays with
    // the answer buttons.
    FDetailsButton->setAutoDefault(false);
    LoadAppIcon(FDetailsButton, TAppIcon::aiInfo, 16);
    connect(FDetailsButton, &QPushButton::clicked, this, [this] { SetDetailsVisible(!FDetailsVisible); });
    footer->addWidget(FDetailsButton);
    footer->addStretch(1);
    // All four buttons are created here, whatever will be offered, so ButtonControl has a control
    // for each of them and Prepare only shows or hides it.
    for (TAppDialogButton b : DialogButtonOrder) {
        auto* button = new QPushButton(this);
        button->setFixedHeight(32);
        button->setMinimumWidth(110);
        const int result = ButtonModalResult(b);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        FButtons[static_cast<size_t>(b)] = button;
        footer->addWidget(button);
    }
    root->addLayout(footer);
    AddThemeListener(this, [this] { Recolour(); });
    // Gives the dialog a complete state before a caller prepares it. It must come after the
    // buttons and the details box are created, since Prepare uses them all.
    Prepare(AppDialogOptions(TAppDialogKind::dkInformation, QString(), QString()));
}

// The listener's callback captures this dialog, so it must be removed before the dialog is gone.
TfrmAppDialog::~TfrmAppDialog() { RemoveThemeListener(this); }

QPushButton* TfrmAppDialog::ButtonControl(TAppDialogButton AButton) const { return FButtons[static_cast<size_t>(AButton)]; }
// Tests the hidden flag rather than isVisible, which would be False for every button until the
// dialog itself is on screen.
bool TfrmAppDialog::IsButtonVisible(TAppDialogButton AButton) const { return !ButtonControl(AButton)->isHidden(); }

void TfrmAppDialog::Prepare(const TAppDialogOptions& AOptions)
{
    // Stored first, because Recolour, LayoutMessage and SetDetailsVisible below read the stored
    // options, not the argument.
    FOptions = AOptions;
    TAppIcon icon = TAppIcon::aiInfo;
    switch (AOptions.Kind) {
    case TAppDialogKind::dkSuccess: icon = TAppIcon::aiSuccess; break;
    case TAppDialogKind::dkWarning: icon = TAppIcon::aiWarning; break;
    case TAppDialogKind::dkError: icon = TAppIcon::aiError; break;
    case TAppDialogKind::dkConfirmation: icon = TAppIcon::aiQuestion; break;
    default: break;
    }
    FIcon->setPixmap(AppIconPixmap(icon, 48));
    FTitle->setText(AOptions.EffectiveTitle());
    // Only the label gets the non-breaking spaces; the scrolling memo and the clipboard text keep
    // the message as it was passed in.
    FMessage->setText(AppDialogAmountsKeptTogether(AOptions.Message));
    FMessageMemo->setPlainText(AOptions.Message);
    Recolour();
    // No real width is known yet, so zero asks for an estimate from the label's minimum width;
    // showEvent repeats the layout.
    LayoutMessage(0);
    const TAppDialogButtons buttons = AOptions.EffectiveButtons();
    const TAppDialogButton def = AOptions.EffectiveDefaultButton();
    // The answers carry Alt letters of their own ("&Tak", "&Usuń"), the shown ones no two alike.
    QStringList captions;
    for (TAppDialogButton b : DialogButtonOrder)
        if (buttons.count(b) > 0)
            captions << AOptions.EffectiveCaption(b);
    const QStringList lettered = WithAccelerators(captions);
    int shown = 0;
    for (TAppDialogButton b : DialogButtonOrder) {
        QPushButton* button = ButtonControl(b);
        // The lettered captions hold the offered buttons only, in the order of this loop, so the
        // index advances just for those. With Yes and Cancel offered, Yes takes entry 0 and Cancel
        // entry 1, while No and OK take their plain captions and stay hidden.
        button->setText(buttons.count(b) > 0 ? lettered.value(shown++) : AOptions.EffectiveCaption(b));
        LoadAppIcon(button, AOptions.EffectiveIcon(b), 16);
        button->setDefault(b == def);
        button->setAutoDefault(b == def);
        button->setVisible(buttons.count(b) > 0);
        FitButtonWidth(button, {button->text()});
    }
    FDetails->setPlainText(AOptions.Details);
    FDetailsButton->setVisible(!AOptions.Details.trimmed().isEmpty());
    // Measured for both captions, so the button keeps its width when the details are opened or
    // closed.
    FitButtonWidth(FDetailsButton, {QStringLiteral("Pokaż szczegóły"), QStringLiteral("Ukryj szczegóły")});
    SetDetailsVisible(false);
}

// Fixes the width to the widest caption plus 52 pixels, kept between 110 and 320, all three
// scaled. At 100 percent a text of 40 pixels gives 110, one of 100 gives 152 and one of 300 gives
// 320.
void TfrmAppDialog::FitButtonWidth(QPushButton* AButton, const QStringList& ACaptions)
{
    int widest = 0;
    // The caption is taken by value because remove changes it; the "&" marks an accelerator and
    // takes no room on the button.
    for (QString caption : ACaptions)
        widest = std::max(widest, AButton->fontMetrics().horizontalAdvance(caption.remove(QLatin1Char('&'))));
    const int width = std::clamp(widest + DialogScaled(this, 52), DialogScaled(this, 110), DialogScaled(this, 320));
    AButton->setMinimumWidth(width);
    AButton->setMaximumWidth(width);
}

// Runs from Prepare and again on each theme change. Information and confirmation titles keep the
// normal text colour.
void TfrmAppDialog::Recolour()
{
    QPalette p = FMessage->palette();
    p.setColor(QPalette::WindowText, NormalTextColor());
    FMessage->setPalette(p);
    QColor titleColour = NormalTextColor();
    if (FOptions.Kind == TAppDialogKind::dkSuccess)
        titleColour = SuccessTextColor();
    else if (FOptions.Kind == TAppDialogKind::dkWarning)
        titleColour = WarningTextColor();
    else if (FOptions.Kind == TAppDialogKind::dkError)
        titleColour = ErrorTextColor();
    p = FTitle->palette();
    p.setColor(QPalette::WindowText, titleColour);
    FTitle->setPalette(p);
}

// 55 percent of the work area's height on the main window's screen, or on the primary screen when
// there is no main window. A work height of 1040 gives 572; the scaled 120 pixels are the lower
// limit.
int TfrmAppDialog::MaxMessageHeight() const
{
    QWidget* main = AppMainForm();
    QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    const int work = screen ? screen->availableGeometry().height() : 768;
    return std::max(work * 55 / 100, DialogScaled(this, 120));
}

bool TfrmAppDialog::MessageScrolls() const { return !FMessageMemo->isHidden(); }

// Chooses between the label and the scrolling memo by the wrapped height of the message. At 100
// percent scale an AWidth of 500 leaves 488 for the text, and zero with a minimum width of 380
// leaves 374.
void TfrmAppDialog::LayoutMessage(int AWidth)
{
    const int m = DialogScaled(this, 6);
    const int textWidth = std::max(1, AWidth < 1 ? FMessage->minimumWidth() - m : AWidth - 2 * m);
    const QFontMetrics fm(FMessage->font());
    // The rectangle is made extremely tall so that only the width limits the wrapping. An empty
    // message counts as 0 here and still gets the height of one line below.
    const int measured = FOptions.Message.isEmpty() ? 0
        : fm.boundingRect(QRect(0, 0, textWidth, 1 << 24), Qt::TextWordWrap, FOptions.Message).height();
    const int needed = m + std::max(measured, fm.height());
    const int max = MaxMessageHeight();
    if (needed > max) {
        FMessage->hide();
        FMessageMemo->show();
        FMessageMemo->setFixedHeight(max);
    } else {
        FMessageMemo->hide();
        FMessage->show();
        FMessage->setMinimumHeight(needed);
    }
}

void TfrmAppDialog::SetDetailsVisible(bool AVisible)
{
    // A request to show blank details is ignored, so the flag and the button's caption cannot
    // claim that details are open when there are none.
    FDetailsVisible = AVisible && !FOptions.Details.trimmed().isEmpty();
    FDetails->setVisible(FDetailsVisible);
    FDetailsButton->setText(FDetailsVisible ? QStringLiteral("Ukryj szczegóły") : QStringLiteral("Pokaż szczegóły"));
    adjustSize();
}

// Details are included even while they are collapsed in the window. Lines end with CR LF.
QString TfrmAppDialog::ClipboardText() const
{
    QString text = windowTitle() + QStringLiteral("\r\n\r\n") + FOptions.EffectiveTitle() + QStringLiteral("\r\n") + FOptions.Message;
    if (!FOptions.Details.trimmed().isEmpty())
        text += QStringLiteral("\r\n\r\nSzczegóły:\r\n") + FOptions.Details;
    return text;
}

void TfrmAppDialog::done(int AResult)
{
    // The close box, Alt+F4 and Esc end with the escape button's result.
    bool effective = false;
    // Qt's own closing passes QDialog::Rejected here. A value that matches no offered button is
    // replaced by the escape button's result, so exec ends with an offered answer: mrNo for
    // Yes/No.
    for (TAppDialogButton b : FOptions.EffectiveButtons())
        effective = effective || ButtonModalResult(b) == AResult;
    QDialog::done(effective ? AResult : ButtonModalResult(FOptions.EscapeButton()));
}

void TfrmAppDialog::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    // The layout has now given the label its real width, so the height estimated in Prepare is
    // corrected, which may also swap the label and the memo.
    if (FMessage->width() > 1)
        LayoutMessage(FMessage->width());
    // Must follow the layout above, which decides whether the memo is in use. With the focus
    // there, a long message can be scrolled from the keyboard at once.
    if (MessageScrolls())
        FMessageMemo->setFocus();
    else if (QPushButton* def = ButtonControl(FOptions.EffectiveDefaultButton()); def->isVisibleTo(this))
        def->setFocus();
    // Success messages and questions appear without a sound.
    if (FOptions.Kind == TAppDialogKind::dkWarning || FOptions.Kind == TAppDialogKind::dkError
        || FOptions.Kind == TAppDialogKind::dkInformation)
        QApplication::beep();
}

void TfrmAppDialog::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_C && AEvent->modifiers() == Qt::ControlModifier) {
        // In the details box, or with part of the message selected in the memo, the key is left to
        // the base class, so it does not replace the clipboard with the whole dialog's text.
        if (FDetails->hasFocus() || (FMessageMemo->hasFocus() && FMessageMemo->textCursor().hasSelection())) {
            QDialog::keyPressEvent(AEvent);
            return;
        }
        // A clipboard that stays busy is answered with a beep, not an exception, which must not
        // leave a Qt event handler.
        if (!TAppClipboard::TrySetText(ClipboardText()))
            QApplication::beep();
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}
