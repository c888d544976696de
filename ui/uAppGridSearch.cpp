/*
 * Filters one or more grids by the text typed in a single search box. Typing restarts a timer
 * whose timeout calls Apply, which passes the trimmed text to the views that still exist; Enter,
 * Escape and SetSearchText call Apply directly and end the wait. The event filter on the box also
 * forwards arrow and page keys to the first shown view, so focus stays in the box while the
 * current row moves.
 */
#include "ui/uAppGridSearch.h"

#include "platform/rtl/Exception.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/LayoutGroup.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

TAppGridSearch::TAppGridSearch(QObject* AOwner, TLayoutGroup* AParent, const std::vector<TGridTableView*>& AViews, int AWidth)
    : QObject(AOwner), FTimer(new QTimer(this))
{
    if (!AParent)
        throw EArgumentNilException(QStringLiteral("Pole wyszukiwania wymaga grupy układu okna."));
    setObjectName(QStringLiteral("AppGridSearch"));
    FTimer->setSingleShot(true);
    // With keystrokes at 0, 100 and 250 ms the search runs once, at 550 ms.
    FTimer->setInterval(300);
    connect(FTimer, &QTimer::timeout, this, &TAppGridSearch::Apply);
    FEdit = new QLineEdit(AParent);
    FEdit->setObjectName(QStringLiteral("edtSzukaj"));
    if (AWidth > 0)
        FEdit->setFixedWidth(AWidth);
    FEdit->setToolTip(QStringLiteral("Fragment tekstu z dowolnej widocznej kolumny listy (bez wielkości liter); Enter - od razu, Esc - wyczyszczenie"));
    FEdit->setClearButtonEnabled(true);
    // Counted from the last keystroke.
    connect(FEdit, &QLineEdit::textChanged, this, [this] { FTimer->start(); });
    FEdit->installEventFilter(this);
    AParent->AddItem(FEdit, QStringLiteral("Szukaj:"), TLayoutAlign::Left, Qt::AlignTop);
    // The box is made after the window's other controls, yet Tab reaches it where it stands: after the
    // controls before it in its row.
    QWidget* before = nullptr;
    // The walk starts after the box and goes round the whole focus chain, so the last match is the
    // group's nearest tab stop before the box. Widgets with a focus proxy are passed over, since
    // the proxy takes their focus.
    for (QWidget* w = FEdit->nextInFocusChain(); w && w != FEdit; w = w->nextInFocusChain())
        if (AParent->isAncestorOf(w) && w->focusPolicy() & Qt::TabFocus && !w->focusProxy())
            before = w;
    if (before)
        QWidget::setTabOrder(before, FEdit);
    for (TGridTableView* view : AViews)
        AddView(view);
}

TAppGridSearch::~TAppGridSearch() = default;

TAppGridSearch* TAppGridSearch::Find(const QObject* AOwner)
{
    return AOwner ? AOwner->findChild<TAppGridSearch*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString TAppGridSearch::SearchText() const { return FEdit ? FEdit->text().trimmed() : QString(); }

void TAppGridSearch::SetSearchText(const QString& AText)
{
    // A changed text starts the timer through textChanged; Apply then stops it, so the search does
    // not run a second time.
    if (FEdit)
        FEdit->setText(AText);
    Apply();
}

bool TAppGridSearch::Pending() const { return FTimer->isActive(); }

void TAppGridSearch::AddView(TGridTableView* AView)
{
    if (!AView)
        return;
    for (const auto& v : FViews)
        if (v == AView)
            return;
    FViews.emplace_back(AView);
    // Check boxes are never searched.
    for (TGridColumn* c : AView->Columns())
        if (c->ValueType() == TGridValueType::Boolean || c->EditorKind() == TGridEditorKind::CheckBox)
            c->SetSearchable(false);
    // A view added while the box holds text is filtered at once, not at the next keystroke.
    if (!SearchText().isEmpty())
        AView->SetFindText(SearchText());
}

void TAppGridSearch::Apply()
{
    FTimer->stop();
    const QString text = SearchText();
    for (const auto& view : FViews) {
        if (!view)
            continue;
        // Repeated here to catch columns created after AddView ran.
        for (TGridColumn* c : view->Columns())
            if (c->ValueType() == TGridValueType::Boolean || c->EditorKind() == TGridEditorKind::CheckBox)
                c->SetSearchable(false);
        // An unchanged text is not set again, so a second Enter does not make the view search
        // anew.
        if (view->FindText() != text)
            view->SetFindText(text);
        // The found row becomes the current one, so the window's commands act on it at once.
        if (view->FocusedRecordIndex() < 0) {
            const std::vector<int> found = view->FilteredRecords();
            if (!found.empty())
                view->FocusRecord(found.front());
        }
    }
}

// isVisibleTo does not ask whether the window itself is shown, yet a view on a hidden tab page is
// skipped.
TGridTableView* TAppGridSearch::FirstShownView() const
{
    for (const auto& view : FViews)
        if (view && view->isVisibleTo(view->window()))
            return view;
    return nullptr;
}

bool TAppGridSearch::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The type first: the field's own destruction sends events when it is no line edit any more.
    if (AEvent->type() == QEvent::KeyPress && AWatched == FEdit) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed here, so it does not press the window's default button.
            Apply();
            return true;
        }
        // With the box already empty, Escape is not consumed and can still close a dialog.
        if (key == Qt::Key_Escape && !FEdit->text().isEmpty()) {
            FEdit->clear();
            Apply();
            return true;
        }
        // Arrows and pages walk the found rows from the box; the search first, so they walk what was typed.
        if (key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            // With no view shown, the key stays with the line edit.
            if (TGridTableView* view = FirstShownView()) {
                if (Pending())
                    Apply();
                const auto* press = static_cast<QKeyEvent*>(AEvent);
                QKeyEvent copy(QEvent::KeyPress, key, press->modifiers());
                QCoreApplication::sendEvent(view->Table(), &copy);
                return true;
            }
        }
    }
    return false;
}
