#pragma once
// The base of the windows built in code: a header (logo, title, subtitle), a body the subclass fills
// with one short call per field, and a footer with the status line and the command buttons. Beside it,
// the functions that fill unbound grids addressed by the columns' creation order.

#include "platform/rtl/DateTime.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LayoutGroup.h"
#include "ui/uAppIcons.h"

#include <QDialog>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateEdit;
class TFilterComboBox;
class TNumberEdit;

class QScrollArea;
class TElidedLabel;

class TAppCodeForm : public QDialog {
    Q_OBJECT
public:
    TAppCodeForm(QWidget* AOwner, const QString& ATitle, const QString& ASubtitle = QString());
    ~TAppCodeForm() override;

    TLayoutGroup* Header() const { return FHeader; }
    TLayoutGroup* Body() const { return FBody; }
    TLayoutGroup* Footer() const { return FFooter; }
    QString TitleText() const;
    QString SubtitleText() const;
    QString StatusText() const;
    bool StatusIsError() const { return FStatusIsError; }
    QLabel* StatusLabel() const { return FStatus; }
    QLabel* SubtitleLabel() const { return FSubtitle; }

    void SetTitle(const QString& ATitle, const QString& ASubtitle = QString());
    void SetStatus(const QString& AText, bool AIsError = false);
    void CompactFooter(bool ACompact);
    bool IsCompactFooter() const { return FCompactFooter; }
    void UpdateFooter();
    bool FitToContent();
    // The body moves into a scroll area (once), for a window whose content is larger than its screen's work
    // area; the header and the footer (status line, buttons) stay in view.
    void ScrollBody();
    bool IsBodyScrolled() const { return FBodyScroll != nullptr; }
    bool FocusControl(QWidget* AControl);
    void SetControlVisible(QWidget* AControl, bool AVisible);
    void SetControlEnabled(QWidget* AControl, bool AEnabled);
    // Before a save: the first visible date field holding no date gets the focus and its message goes to the
    // status line, so a mistyped date is never dropped silently. False when there is such a field.
    bool CheckDateFields();

    // Building: each places a control into AParent with a caption (shown when not empty).
    TLayoutGroup* AddGroup(TLayoutGroup* AParent, const QString& ACaption, TLayoutDirection ADirection = TLayoutDirection::Vertical);
    TLayoutGroup* AddPanel(TLayoutGroup* AParent, TLayoutDirection ADirection = TLayoutDirection::Vertical);
    TLayoutItem* AddItem(TLayoutGroup* AParent, QWidget* AControl, const QString& ACaption, TLayoutAlign AAlignHorz = TLayoutAlign::Client);
    QLineEdit* AddText(TLayoutGroup* AParent, const QString& ACaption, int AMaxLength = 0, int AWidth = 0);
    QPlainTextEdit* AddMemo(TLayoutGroup* AParent, const QString& ACaption, int AHeight = 80);
    TDateEdit* AddDate(TLayoutGroup* AParent, const QString& ACaption);
    TNumberEdit* AddNumber(TLayoutGroup* AParent, const QString& ACaption, int ADecimals = 2, int AWidth = 120);
    TFilterComboBox* AddCombo(TLayoutGroup* AParent, const QString& ACaption, const QStringList& AItems, int AWidth = 0);
    TFilterComboBox* AddSearchCombo(TLayoutGroup* AParent, const QString& ACaption, const QStringList& AItems, int AWidth = 0);
    QCheckBox* AddCheck(TLayoutGroup* AParent, const QString& ACaption);
    QLabel* AddLabel(TLayoutGroup* AParent, const QString& AText, bool AInfo = false);
    // An information label whose lines are cut with "…" when too long, never wrapped.
    TElidedLabel* AddElidedLabel(TLayoutGroup* AParent, const QString& AText);
    QLabel* AddSummaryLabel(TLayoutGroup* AParent);
    QPushButton* AddButton(TLayoutGroup* AParent, const QString& ACaption, TAppIcon AIcon, std::function<void()> AOnClick, int AWidth = 0);
    QPushButton* AddFooterButton(const QString& ACaption, TAppIcon AIcon, std::function<void()> AOnClick, int AModalResult = 0);
    // The footer of an entry dialog: "Zapisz" (the default button; closes the dialog with OK when ASave
    // succeeds) and "Anuluj" when editing is allowed, else only "Zamknij". Answers "Zapisz", or nullptr.
    QPushButton* AddEntryFooter(bool ACanEdit, std::function<bool()> ASave);
    TGridTableView* AddGrid(TLayoutGroup* AParent, int AHeight = 200);

    // Called whenever the appearance changes; windows with colours of their own call this first.
    virtual void ApplyTheme();
    // The control focused when the window is shown.
    virtual QWidget* InitialFocus() { return nullptr; }

    // The first control Tab reaches that takes typing; focused on showing when InitialFocus names none.
    QWidget* FirstEditor() const;

    // Data typed into the window, or changed through a window of its own (a line), that a successful
    // "Zapisz" has not stored yet. Closing the window any way with such data asks first.
    void MarkEdited() { FEdited = true; }
    // For a save whose message may come in the warning colour; a plain success message says so itself.
    void MarkSaved();
    bool HoldsUnsavedEdits() const;
    // A window keeping a working copy of its document asks its own question on closing.
    void SetAsksBeforeDiscard(bool AAsks) { FAsksBeforeDiscard = AAsks; }

    // Cancel, Escape, the title bar and a closed tab all ask RefuseCloseWhileBusy first.
    void reject() override;

protected:
    // True, with the reason put in the status line, while work the window runs must end before it closes
    // (a download, a copy, a send).
    virtual bool RefuseCloseWhileBusy() { return false; }
    void showEvent(QShowEvent* AEvent) override;
    void done(int AResult) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QString DateFieldError(const TDateEdit* AEdit) const;
    TLayoutGroup* FRoot;
    TLayoutGroup* FHeader;
    TLayoutGroup* FBody;
    QScrollArea* FBodyScroll = nullptr;
    TLayoutGroup* FFooter;
    QLabel* FLogo;
    QLabel* FTitle;
    QLabel* FSubtitle;
    QLabel* FStatus;
    bool FStatusIsError = false;
    bool FCompactFooter = false;
    bool FEdited = false;
    bool FAsksBeforeDiscard = true;
    // Counts the messages, so that a "Zapisz" that said nothing is not taken for a save.
    int FStatusCount = 0;
    std::vector<QLabel*> FInfoLabels;
};

// Set by the tabbed window host: a window in compact-footer mode also reports its status through it.
using TAppStatusHook = std::function<void(TAppCodeForm*)>;
TAppStatusHook& AppStatusHook();
// Shows outside data (names, numbers, file names, replies) on a label as typed, never as rich text: the
// label is plain and its tooltip carries the text escaped.
void SetPlainLabelText(QLabel* ALabel, const QString& AText);

// Unbound grids. Column numbers are creation numbers; row numbers are record indexes.
// The field takes only digits, the given separators and, in front, up to ALetterPrefix letters (a country
// prefix); typed or pasted text with anything else is refused.
void SetDigitsOnlyInput(QLineEdit* AEdit, const QString& ASeparators, int ALetterPrefix = 0);
void SetupReadOnlyGrid(TGridTableView* AView);
TGridColumn* AddGridColumn(TGridTableView* AView, const QString& ACaption, TGridValueType AType, int AWidth = 0, bool AHidden = false);
void SetColumnDisplayFormat(TGridColumn* AColumn, const QString& AFormat);
// The text column that takes the list's spare width (a name, a description), addressed by creation number.
void SetGridStretchColumn(TGridTableView* AView, int AColumn);
TGridColumn* AddGridDateColumn(TGridTableView* AView, const QString& ACaption, int AWidth = 0);
// An amount in złoty and grosze, grouped: ",0.00".
TGridColumn* AddGridAmountColumn(TGridTableView* AView, const QString& ACaption, int AWidth = 90);
TGridColumn* AddGridDateTimeColumn(TGridTableView* AView, const QString& ACaption, int AWidth = 0);
TGridColumn* AddGridMonthColumn(TGridTableView* AView, const QString& ACaption, int AWidth = 0);
void SetGridRowCount(TGridTableView* AView, int ACount);
int GridRowCount(const TGridTableView* AView);
void SetGridValue(TGridTableView* AView, int ARow, int AColumn, const QVariant& AValue);
QVariant GetGridValue(const TGridTableView* AView, int ARow, int AColumn);
void SetGridDate(TGridTableView* AView, int ARow, int AColumn, TDateTime ADate);
void SetGridMonth(TGridTableView* AView, int ARow, int AColumn, int AYear, int AMonth);
int GridColumnAt(const TGridTableView* AView, const QPoint& APoint);
int GridColumnAtCursor(const TGridTableView* AView);
void SetGridColumnMark(TGridTableView* AView, int AColumn, TAppIcon AIcon, const QString& AHint, bool AShow);
// The same mark with the icon left of the caption: nothing for no view or no such column.
void SetColumnHeaderHint(TGridTableView* AView, int AColumn, TAppIcon AIcon, const QString& AHint, bool AEnabled);
void SetupNotesGrid(TGridTableView* AView, int AFirstWidth);
void FillNotesGrid(TGridTableView* AView, const QStringList& AKinds, const QStringList& ATexts);
QString NotesGridText(const TGridTableView* AView);
int FocusedGridRow(const TGridTableView* AView);
int FocusedGridInt(const TGridTableView* AView, int AColumn);
bool LocateGridRow(TGridTableView* AView, int AValue, int AColumn);
