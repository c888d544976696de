/*
 * Fills a grid and an answer pane from the question-and-answer store and keeps both on the same
 * entry. A refresh goes through Fill, which reads the total and the filtered list, rebuilds the
 * rows and picks an entry; ShowEntry then reads that entry, builds its HTML and passes it to
 * ShowPage. FHtml holds the page even while there is no browser, so the view can be loaded and
 * searched before it is shown. FLoading and FSettingText silence the grid and search-box signals
 * that the view causes itself. Read errors are logged and kept in FError instead of being thrown
 * on.
 */
#include "server/windows/uAppFaqView.h"

#include "db/uAppDateText.h"
#include "db/uLogger.h"
#include "platform/widgets/GridView.h"
#include "server/uAppMessageText.h"
#include "server/windows/uAppHtmlView.h"
#include "ui/uAppCodeForm.h"
#include "ui/uAppTheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

const QString TAppFaqView::ListEmptyText = QStringLiteral(
    "<Nie ma jeszcze pytań i odpowiedzi - program pobiera je z serwera QEV>");
const QString TAppFaqView::PaneEmptyText = QStringLiteral(
    "Nie ma jeszcze pytań i odpowiedzi. Program pobiera je z serwera QEV przy uruchomieniu i co kilka godzin.");

namespace {

// Counted from the last change of the text: keys at 0, 150 and 300 ms give a single search at 700
// ms.
constexpr int FaqSearchDelayMs = 400;

QString FaqErrorText(const std::exception& AError)
{
    return QString::fromUtf8(AError.what());
}

} // namespace

TAppFaqView::TAppFaqView(QWidget* AParent) : QWidget(AParent)
{
    EnsureAppTheme();
    resize(900, 360);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto* top = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("&Szukaj:"), this);
    FSearch = new QLineEdit(this);
    FSearch->setObjectName(QStringLiteral("edFaqSearch"));
    FSearch->setMaxLength(200);
    FSearch->setFixedWidth(300);
    FSearch->setToolTip(QStringLiteral("Słowa w pytaniu, kategorii albo odpowiedzi (bez znaczenia wielkości liter i "
                                       "polskich znaków); Enter - od razu"));
    caption->setBuddy(FSearch);
    top->addWidget(caption, 0, Qt::AlignVCenter);
    top->addWidget(FSearch, 0, Qt::AlignVCenter);
    top->addStretch();
    root->addLayout(top);

    auto* body = new QHBoxLayout;
    FView = new TGridTableView(this);
    FView->setObjectName(QStringLiteral("tvFaq"));
    SetupReadOnlyGrid(FView);
    // Column 0 carries the entry id that the focus handling reads back. Fill writes the columns by
    // index, so their order here must match it.
    AddGridColumn(FView, QStringLiteral("Id"), TGridValueType::Integer, 0, true);
    TGridColumn* question = AddGridColumn(FView, QStringLiteral("Pytanie"), TGridValueType::String, 320);
    TGridColumn* category = AddGridColumn(FView, QStringLiteral("Kategoria"), TGridValueType::String, 120);
    AddGridDateColumn(FView, QStringLiteral("Data publikacji"), 110);
    // Rows are ordered by category and then by question, so the order on screen can differ from
    // FItems; Fill therefore asks the grid for its first row.
    category->SetSortOrder(TGridSortOrder::Ascending);
    question->SetSortOrder(TGridSortOrder::Ascending);
    FView->GroupBy(category, 0);
    FView->SetEmptyText(ListEmptyText);
    FView->setMinimumSize(480, 300);
    FHost = new QWidget(this);
    FHost->setObjectName(QStringLiteral("pnFaqAnswer"));
    FHost->setMinimumSize(380, 300);
    auto* hostLayout = new QVBoxLayout(FHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(FView, 0);
    body->addWidget(FHost, 1);
    root->addLayout(body, 1);

    FSearchTimer = new QTimer(this);
    FSearchTimer->setSingleShot(true);
    FSearchTimer->setInterval(FaqSearchDelayMs);
    connect(FSearchTimer, &QTimer::timeout, this, [this] {
        FSearchTimer->stop();
        Fill(0);
    });
    connect(FSearch, &QLineEdit::textChanged, this, [this] {
        if (FSettingText) return;
        FSearchTimer->stop();
        FSearchTimer->start();
    });
    FSearch->installEventFilter(this);
    FView->OnFocusedRecordChanged = [this](TGridTableView*, int, int, bool) {
        if (FLoading) return;
        // An id of 0 means no entry is focused, and the pane then keeps its last answer. The entry
        // already shown is not read again.
        const qint32 id = FocusedGridInt(FView, 0);
        if (id != 0 && id != FCurrent.Id) ShowEntry(id);
    };

    // Gives Html() and Count() usable values before the first Load.
    FTotal = 0;
    FHtml = TAppMessageText::PageHtml(QString(), QString(), PaneEmptyText);
}

// The timer goes with the view; the page's private folder goes with the browser.
TAppFaqView::~TAppFaqView()
{
    FSearchTimer->stop();
}

// The repository is only pointed to, so it must outlive its use here; null gives an empty list.
// The old entry is dropped first so that its id cannot steer the focus in the new store. The total
// of -1 differs from any real count, so Fill reports even a count of 0 through OnCountChanged.
void TAppFaqView::Load(TAppFaqRepository* ARepository)
{
    FRepository = ARepository;
    FCurrent = TAppMessage();
    FTotal = -1;
    Fill(0);
}

void TAppFaqView::Reload()
{
    // Fill reads the search box as it stands, so a search still waiting on the timer would only
    // repeat the work.
    FSearchTimer->stop();
    Fill(0);
}

// Changes the text without refilling the list, so the caller must call Fill afterwards. QLineEdit
// emits textChanged inside setText, so the flag needs to be up only around that call. Stopping the
// timer drops a search left from earlier typing.
void TAppFaqView::SetSearchText(const QString& AText)
{
    FSettingText = true;
    FSearch->setText(AText);
    FSettingText = false;
    FSearchTimer->stop();
}

void TAppFaqView::Search(const QString& AText)
{
    SetSearchText(AText);
    Fill(0);
}

bool TAppFaqView::Focus(qint32 AId)
{
    if (AId == 0 || FRepository == nullptr) return false;
    if (AppMessageIndexOf(FItems, AId) >= 0) {
        // Moving the grid row would call the focus handler, so it is silenced and ShowEntry is
        // called directly, only when the entry changes.
        FLoading = true;
        LocateGridRow(FView, AId, 0);
        FLoading = false;
        if (FCurrent.Id != AId) ShowEntry(AId);
        // ShowEntry clears FCurrent when the entry cannot be read, so this comparison also reports
        // a failed read.
        return FCurrent.Id == AId;
    }
    // Hidden by the search or not listed yet: an entry that is not stored changes nothing.
    TAppMessage probe;
    try {
        if (!FRepository->Find(AId, probe)) return false;
    } catch (const std::exception& e) {
        FError = FaqErrorText(e);
        LogWarning(QStringLiteral("Pytania i odpowiedzi - odczyt odpowiedzi: ") + FError);
        return false;
    }
    // The search is cleared only now that the entry is known to exist; otherwise the filter could
    // keep it out of the list that Fill builds.
    if (!FSearch->text().trimmed().isEmpty()) SetSearchText(QString());
    Fill(AId);
    return FCurrent.Id == AId;
}

bool TAppFaqView::SearchPending() const
{
    return FSearchTimer->isActive();
}

void TAppFaqView::Fill(qint32 AFocusId)
{
    // 0 asks to keep the current entry. The id is taken now because ShowEntry replaces FCurrent at
    // the end.
    qint32 focusId = AFocusId != 0 ? AFocusId : FCurrent.Id;
    FItems.clear();
    FError.clear();
    qint32 total = 0;
    if (FRepository != nullptr) {
        try {
            total = FRepository->Count();
            FItems = FRepository->List(FSearch->text().trimmed());
        } catch (const std::exception& e) {
            FItems.clear();
            FError = FaqErrorText(e);
            LogWarning(QStringLiteral("Pytania i odpowiedzi - odczyt z bazy: ") + FError);
        }
    }

    // Rebuilding and relocating rows can move the grid's focus; without the flag each move could
    // show an entry halfway through the fill.
    FLoading = true;
    FView->BeginUpdate();
    SetGridRowCount(FView, AppMessageCount(FItems));
    for (int r = 0; r < AppMessageCount(FItems); ++r) {
        const TAppMessage& m = FItems[static_cast<size_t>(r)];
        SetGridValue(FView, r, 0, m.Id);
        SetGridValue(FView, r, 1, m.Title);
        SetGridValue(FView, r, 2, m.Category);
        SetGridDate(FView, r, 3, DateOf(m.PublishedAt));
    }
    FView->EndUpdate();
    // The groups are opened before the search for a first row below, which sees only displayed
    // rows.
    FView->FullExpand();
    FView->SetEmptyText(total != 0 ? QStringLiteral("<Nie znaleziono pytań i odpowiedzi>") : ListEmptyText);

    // When the wanted entry is gone or filtered out, the first question on screen takes its place.
    // With groups, display row 0 is a category heading and is skipped, so row 1 supplies the id.
    // An empty list leaves 0.
    if (focusId == 0 || AppMessageIndexOf(FItems, focusId) < 0) {
        focusId = 0;
        for (int row = 0; row < FView->DisplayRowCount(); ++row) {
            const TGridDisplayRow& display = FView->DisplayRow(row);
            if (display.Kind != TGridRowKind::Data) continue;
            focusId = GetGridValue(FView, display.Record, 0).toInt();
            break;
        }
    }
    if (focusId != 0) LocateGridRow(FView, focusId, 0);
    FLoading = false;

    const bool changed = FTotal != total;
    FTotal = total;
    // The handler sees the new total and list, but Current() is still the earlier entry until
    // ShowEntry runs.
    if (changed && OnCountChanged) OnCountChanged(this);
    // Called even when the id has not changed, so content updated in the store reaches the page.
    ShowEntry(focusId);
}

// Tells an empty store from a search without hits, so FTotal and FItems must be up to date before
// ShowEntry runs.
QString TAppFaqView::EmptyPaneText() const
{
    if (FTotal == 0) return PaneEmptyText;
    if (!FItems.empty()) return QStringLiteral("Wybierz pytanie z listy.");
    return QStringLiteral("Nie znaleziono pytań i odpowiedzi dla „") + FSearch->text().trimmed() + QStringLiteral("”.");
}

void TAppFaqView::ShowEntry(qint32 AId)
{
    FCurrent = TAppMessage();
    bool found = false;
    if (AId != 0 && FRepository != nullptr) {
        try {
            found = FRepository->Find(AId, FCurrent);
        } catch (const std::exception& e) {
            FError = FaqErrorText(e);
            LogWarning(QStringLiteral("Pytania i odpowiedzi - odczyt odpowiedzi: ") + FError);
            found = false;
        }
    }
    if (found) {
        QString meta = DateToText(FCurrent.PublishedAt);
        if (!FCurrent.Category.isEmpty()) meta = FCurrent.Category + QStringLiteral("  ·  ") + meta;
        FHtml = TAppMessageText::PageHtml(FCurrent.Title, meta, FCurrent.Content);
    } else {
        // Find may have touched FCurrent before it failed; clearing it keeps Current() in step
        // with the empty page.
        FCurrent = TAppMessage();
        FHtml = TAppMessageText::PageHtml(QString(), QString(), EmptyPaneText());
    }
    ShowPage();
}

void TAppFaqView::ShowPage()
{
    if (FBrowser != nullptr) FBrowser->SetHtml(FHtml);
}

void TAppFaqView::CreateBrowser()
{
    // Safe to call repeatedly. The closing ShowPage delivers the page that was built while there
    // was no browser.
    if (FBrowser != nullptr) return;
    FBrowser = new TAppHtmlView(FHost, FilePrefix);
    FBrowser->setObjectName(QStringLiteral("FaqAnswer"));
    FHost->layout()->addWidget(FBrowser);
    ShowPage();
}

// The browser, the heaviest part, is made only once the view has been on screen.
void TAppFaqView::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    if (FBrowser != nullptr || FBrowserQueued) return;
    // Several show events before the timer fires queue the browser only once.
    FBrowserQueued = true;
    QPointer<TAppFaqView> self(this);
    // The zero delay lets the current event finish first. If the view has been hidden by then,
    // nothing is made, and the cleared flag lets the next show queue it again.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->FBrowserQueued = false;
        if (self->isVisible()) self->CreateBrowser();
    });
}

bool TAppFaqView::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FSearch && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FSearchTimer->stop();
            Fill(0);
            // Swallows the key, so Enter searches and does not travel on to the window around the
            // view.
            return true;
        }
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            // A search still waiting is run first, so the focus moves into a list that matches the
            // typed text.
            if (FSearchTimer->isActive()) {
                FSearchTimer->stop();
                Fill(0);
            }
            bool took = false;
            for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
                if (auto* form = qobject_cast<TAppCodeForm*>(w)) {
                    took = form->FocusControl(FView);
                    break;
                }
            // Used when no enclosing TAppCodeForm was found or it did not move the focus. The
            // focus may land on a child of the grid, which counts as well.
            if (!took) {
                FView->setFocus();
                took = FView->hasFocus() || FView->isAncestorOf(QApplication::focusWidget());
            }
            // False lets the search box handle the key itself.
            return took;
        }
    }
    return QWidget::eventFilter(AObject, AEvent);
}
