/*
 * Shows the taskbar badge's total of new items in two more places: a status bar panel and a
 * clickable line on the start page. Both subscribe to badge and theme changes, and Refresh derives
 * text, visibility and colour from the badge each time; a click runs the badge's own action. The
 * listeners hold a plain this, so the destructors have to remove them.
 */
#include "server/windows/uAppNotices.h"

#include "platform/rtl/Exception.h"
#include "shell/uAppTaskbarBadge.h"
#include "ui/uAppMdi.h"
#include "ui/uAppTheme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <algorithm>

namespace {

// A label that runs its action on a left click.
class TNoticeClickLabel : public QLabel {
public:
    TNoticeClickLabel(QWidget* AParent, std::function<void()> AOnClick) : QLabel(AParent), FOnClick(std::move(AOnClick)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* AEvent) override
    {
        // The release must fall inside the label, so dragging off it before letting go cancels the
        // click.
        if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && FOnClick) FOnClick();
        QLabel::mouseReleaseEvent(AEvent);
    }

private:
    std::function<void()> FOnClick;
};

QString NoticeOpenHint()
{
    return QStringLiteral("Kliknij, aby otworzyć.");
}

// The deepest vertical column of the start page, where its texts stand.
QBoxLayout* NoticeTextColumn(QLayout* ALayout)
{
    auto* box = qobject_cast<QBoxLayout*>(ALayout);
    if (!box) return nullptr;
    // Later items are searched first and an inner match wins over the box itself. A horizontal box
    // with a picture and a vertical box gives the vertical one; widgets and layouts that are not
    // boxes give null.
    for (int i = box->count() - 1; i >= 0; --i)
        if (QBoxLayout* inner = NoticeTextColumn(box->itemAt(i)->layout())) return inner;
    return box->direction() == QBoxLayout::TopToBottom ? box : nullptr;
}

} // namespace

TAppNoticePanel* TAppNoticePanel::Find(QStatusBar* ABar)
{
    if (!ABar) return nullptr;
    return ABar->findChild<TAppNoticePanel*>(ComponentName, Qt::FindDirectChildrenOnly);
}

// Keeps one panel per bar: a second call returns the first one. A null bar is not found either and
// makes the constructor throw.
TAppNoticePanel* TAppNoticePanel::Attach(QStatusBar* ABar)
{
    if (TAppNoticePanel* found = Find(ABar)) return found;
    return new TAppNoticePanel(ABar);
}

TAppNoticePanel::TAppNoticePanel(QStatusBar* ABar) : QObject(ABar), FBar(ABar)
{
    if (!ABar) throw EArgumentException(QStringLiteral("Informacja o nowych wiadomościach wymaga paska stanu."));
    setObjectName(ComponentName);
    // Position 4 at the furthest: with two panels the new one goes to index 2, with six to index
    // 4.
    const int index = std::min<int>(StatusPanels(ABar).size(), 4);
    auto* panel = new TNoticeClickLabel(ABar, [this] { Click(); });
    panel->setObjectName(ComponentName);
    panel->setProperty("AppStatusPanel", true);
    // The width is 210 pixels at 96 dpi and grows with the screen, to 315 at 144 dpi.
    SetPanelFixed(panel, qRound(210 * ABar->logicalDpiX() / 96.0));
    ABar->insertWidget(index, panel);
    FPanel = panel;
    FSubscription = TAppTaskbarBadge::AddListener([this] { Refresh(); });
    AddThemeListener(this, [this] { Refresh(); });
    Refresh();
}

TAppNoticePanel::~TAppNoticePanel()
{
    TAppTaskbarBadge::RemoveListener(FSubscription);
    RemoveThemeListener(this);
    // The bar frees its own children when it goes; only a panel outliving its notice is removed here.
    if (FBar && FPanel) {
        QLabel* panel = FPanel;
        FPanel = nullptr;
        SetPanelHint(panel, QString());
        delete panel;
    }
}

QString TAppNoticePanel::PanelText(int ACount)
{
    return ACount > 0 ? QStringLiteral("Nowe wiadomości od QEV: %1").arg(ACount) : QString();
}

void TAppNoticePanel::Refresh()
{
    if (!FPanel) return;
    const int count = TAppTaskbarBadge::TotalCount();
    FPanel->setText(PanelText(count));
    FPanel->setVisible(count > 0);
    QString hint;
    if (count > 0) {
        hint = TAppTaskbarBadge::HintText();
        if (TAppTaskbarBadge::HasAction()) hint += QStringLiteral(" ") + NoticeOpenHint();
        hint = hint.trimmed();
    }
    SetPanelHint(FPanel, hint);
    // Starts from the bar's font, so the panel follows it and bold is decided anew each time.
    QFont font = FBar ? FBar->font() : FPanel->font();
    font.setBold(count > 0);
    FPanel->setFont(font);
    QPalette palette = FPanel->palette();
    palette.setColor(QPalette::WindowText, NormalTextColor());
    FPanel->setPalette(palette);
}

void TAppNoticePanel::Click()
{
    TAppTaskbarBadge::RunAction();
}

TAppNoticeLabel* TAppNoticeLabel::Attach(QObject* AOwner, QWidget* AGroup)
{
    return new TAppNoticeLabel(AOwner, AGroup);
}

TAppNoticeLabel::TAppNoticeLabel(QObject* AOwner, QWidget* AGroup) : QObject(AOwner)
{
    if (!AGroup) throw EArgumentException(QStringLiteral("Informacja o nowych wiadomościach wymaga grupy strony startowej."));
    auto* label = new TNoticeClickLabel(AGroup, [this] { Click(); });
    label->setObjectName(QStringLiteral("AppNoticeLabel"));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    // A group without a layout gets a vertical one. If there is a layout but no vertical box in
    // it, the label goes straight into that layout.
    QBoxLayout* column = NoticeTextColumn(AGroup->layout());
    if (!column && !AGroup->layout()) column = new QVBoxLayout(AGroup);
    if (column)
        column->addWidget(label, 0, Qt::AlignLeft);
    else
        AGroup->layout()->addWidget(label);
    FLabel = label;
    FSubscription = TAppTaskbarBadge::AddListener([this] { Refresh(); });
    AddThemeListener(this, [this] { Refresh(); });
    Refresh();
}

TAppNoticeLabel::~TAppNoticeLabel()
{
    TAppTaskbarBadge::RemoveListener(FSubscription);
    RemoveThemeListener(this);
    // The start page may have freed the label already; the pointer is then null and the delete
    // does nothing.
    delete FLabel.data();
}

// The badge's hint comes before the general text, which is used when the hint is blank. A count of
// 2, a blank hint and an action give "Nowe wiadomości od QEV: 2. Kliknij, aby przeczytać."
QString TAppNoticeLabel::LabelText(int ACount, const QString& AHint, bool ACanOpen)
{
    if (ACount <= 0) return QString();
    QString text = AHint.trimmed();
    if (text.isEmpty()) text = QStringLiteral("Nowe wiadomości od QEV: %1.").arg(ACount);
    if (ACanOpen) text += QStringLiteral(" Kliknij, aby przeczytać.");
    return text;
}

void TAppNoticeLabel::Refresh()
{
    if (!FLabel) return;
    const int count = TAppTaskbarBadge::TotalCount();
    FLabel->setText(LabelText(count, TAppTaskbarBadge::HintText(), TAppTaskbarBadge::HasAction()));
    QPalette palette = FLabel->palette();
    palette.setColor(QPalette::WindowText, NormalTextColor());
    FLabel->setPalette(palette);
    // At zero the text is empty and the label hidden, so it takes no room in the column.
    FLabel->setVisible(count > 0);
}

void TAppNoticeLabel::Click()
{
    TAppTaskbarBadge::RunAction();
}
