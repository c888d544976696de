/*
 * Callers fill a TAppDialogOptions, or let AppDialogOptions start one from a kind, a message and a
 * title, adjust its fields and pass it to ShowAppDialog, which answers with one of the mr codes.
 * The Show functions and Confirm take plain strings for the common cases. TfrmAppDialog is the
 * window itself: Prepare hands it the options and exec then runs it, the order the idle countdown
 * of the exit guard follows when it drives the window directly.
 */
#pragma once
// Message dialogs: every message, warning, error and question of the program is one dialog window,
// described by TAppDialogOptions.

#include "ui/uAppIcons.h"

#include <QDialog>
#include <QString>
#include <array>
#include <functional>
#include <set>

class QLabel;
class QPlainTextEdit;
class QPushButton;

enum class TAppDialogKind { dkInformation, dkSuccess, dkWarning, dkError, dkConfirmation };
// The order matters to callers: the enumerator's value indexes Captions and Icons, so dbYes is 0
// and dbCancel is 3. The modal results are a separate numbering, where dbNo has index 1 but mrNo
// is 7. Reordering the names would silently move captions and icons to other buttons.
enum class TAppDialogButton { dbYes, dbNo, dbOk, dbCancel };
using TAppDialogButtons = std::set<TAppDialogButton>;
using TAppDialogCaptions = std::array<QString, 4>;
using TAppDialogIcons = std::array<TAppIcon, 4>;

// Modal results of the buttons.
inline constexpr int mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;

struct TAppDialogOptions {
    TAppDialogKind Kind = TAppDialogKind::dkInformation;
    QString Title;
    QString Message;
    QString Details;
    TAppDialogButtons Buttons;
    TAppDialogButton DefaultButton = TAppDialogButton::dbOk;
    TAppDialogCaptions Captions;
    TAppDialogIcons Icons{TAppIcon::aiOk, TAppIcon::aiNo, TAppIcon::aiOk, TAppIcon::aiCancel};
    TAppDialogButtons CustomIcons;

    TAppDialogButtons EffectiveButtons() const;
    TAppDialogButton EffectiveDefaultButton() const;
    TAppDialogButton EscapeButton() const;
    QString EffectiveTitle() const;
    QString EffectiveCaption(TAppDialogButton AButton) const;
    TAppIcon EffectiveIcon(TAppDialogButton AButton) const;
};

int ButtonModalResult(TAppDialogButton AButton);
TAppDialogOptions AppDialogOptions(TAppDialogKind AKind, const QString& AMessage, const QString& ATitle = QString());
// Shows the dialog modally; the result always belongs to an effective button.
int ShowAppDialog(const TAppDialogOptions& AOptions);
void ShowInformation(const QString& AMessage, const QString& ATitle = QString());
void ShowSuccess(const QString& AMessage, const QString& ATitle = QString());
void ShowWarning(const QString& AMessage, const QString& ATitle = QString(), const QString& ADetails = QString());
void ShowError(const QString& AMessage, const QString& ATitle = QString(), const QString& ADetails = QString());
bool Confirm(const QString& AMessage, const QString& ATitle = QString(), bool ADefaultYes = true, const QString& AYesCaption = QString());

// Tests answer dialogs instead of showing them: the handler gets the options and returns a modal result.
using TAppDialogHandler = std::function<int(const TAppDialogOptions&)>;
void SetAppDialogHandler(TAppDialogHandler AHandler);

// done is virtual, so code that must end the dialog with a result none of its buttons stands for,
// as the idle countdown does with mrOk, calls QDialog::done by its qualified name.
class TfrmAppDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAppDialog(QWidget* AParent = nullptr);
    ~TfrmAppDialog() override;
    void Prepare(const TAppDialogOptions& AOptions);
    const TAppDialogOptions& Options() const { return FOptions; }
    QPushButton* ButtonControl(TAppDialogButton AButton) const;
    bool IsButtonVisible(TAppDialogButton AButton) const;
    int MaxMessageHeight() const;
    bool MessageScrolls() const;
    QString ClipboardText() const;
    bool DetailsVisible() const { return FDetailsVisible; }
    void SetDetailsVisible(bool AVisible);
    QLabel* TitleLabel() const { return FTitle; }
    // The idle countdown rewrites this label once a second while the dialog is open, so the label
    // has to live as long as exec runs.
    QLabel* MessageLabel() const { return FMessage; }
    QPlainTextEdit* MessageMemo() const { return FMessageMemo; }
    // The result the dialog ends with when closed by its close box or Esc.
    void done(int AResult) override;

protected:
    void showEvent(QShowEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void Recolour();
    void LayoutMessage(int AWidth);
    void FitButtonWidth(QPushButton* AButton, const QStringList& ACaptions);
    TAppDialogOptions FOptions;
    QLabel* FIcon;
    QLabel* FTitle;
    QLabel* FMessage;
    QPlainTextEdit* FMessageMemo;
    QPlainTextEdit* FDetails;
    QPushButton* FDetailsButton;
    std::array<QPushButton*, 4> FButtons;
    bool FDetailsVisible = false;
};
