/*
 * Keeps one process-wide state of counted sources, their actions and the listeners, and derives
 * the total, the hint, the badge text and the window title from it on request. SetCount drives the
 * flow: it stores a count under a key and tells the listeners, which then ask for the derived
 * values. Sources and actions are separate lists joined by key without regard to case, so an
 * action may be set before its source has a count.
 */
#include "shell/uAppTaskbarBadge.h"

#include "db/uLogger.h"

#include <exception>

namespace {

struct TAppTaskbarBadgeState {
    std::vector<TAppTaskbarBadge::TSource> Sources;
    std::vector<TAppTaskbarBadge::TSourceAction> Actions;
    std::vector<TAppTaskbarBadge::TListener> Listeners;
    int LastListenerId = 0;
};

TAppTaskbarBadgeState& BadgeState()
{
    static TAppTaskbarBadgeState state;
    return state;
}

// The pointer leads into the vector, so it holds only until a source is added or the state is
// reset.
TAppTaskbarBadge::TSource* FindBadgeSource(const QString& AKey)
{
    for (auto& s : BadgeState().Sources)
        if (s.Key.compare(AKey, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const std::function<void()>* FindBadgeAction(const QString& AKey)
{
    for (const auto& a : BadgeState().Actions)
        if (a.Key.compare(AKey, Qt::CaseInsensitive) == 0) return &a.Action;
    return nullptr;
}

void NotifyBadgeListeners()
{
    // A copy: a listener may add or remove listeners while being told.
    const auto listeners = BadgeState().Listeners;
    for (const auto& l : listeners) {
        // A listener that throws a std::exception is logged and the remaining ones are still told.
        try {
            l.Proc();
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("Informacja o nowych wiadomościach: ") + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace

// Listeners hear about real changes only: a repeated count and hint returns early, and so does a
// zero for an unknown key. A known source set to 0 stays in the list and keeps its place; a
// negative count is stored as 0.
void TAppTaskbarBadge::SetCount(const QString& AKey, int ACount, const QString& AHint)
{
    const QString key = AKey.trimmed();
    const int count = ACount < 0 ? 0 : ACount;
    TSource* source = FindBadgeSource(key);
    if (!source) {
        if (count == 0) return;
        BadgeState().Sources.push_back(TSource{key, 0, QString()});
        source = &BadgeState().Sources.back();
    } else if (source->Count == count && source->Hint == AHint) {
        return;
    }
    source->Count = count;
    source->Hint = AHint;
    NotifyBadgeListeners();
}

// An empty function removes the action of the key. Listeners are not told, as no count changes.
void TAppTaskbarBadge::SetAction(const QString& AKey, std::function<void()> AAction)
{
    const QString key = AKey.trimmed();
    auto& actions = BadgeState().Actions;
    for (auto it = actions.begin(); it != actions.end(); ++it) {
        if (it->Key.compare(key, Qt::CaseInsensitive) != 0) continue;
        if (AAction) it->Action = std::move(AAction);
        else actions.erase(it);
        return;
    }
    if (AAction) actions.push_back(TSourceAction{key, std::move(AAction)});
}

int TAppTaskbarBadge::AddListener(std::function<void()> AProc)
{
    const int id = ++BadgeState().LastListenerId;
    if (AProc) BadgeState().Listeners.push_back(TListener{id, std::move(AProc)});
    return id;
}

void TAppTaskbarBadge::RemoveListener(int AId)
{
    auto& l = BadgeState().Listeners;
    std::erase_if(l, [AId](const TListener& x) { return x.Id == AId; });
}

int TAppTaskbarBadge::TotalCount()
{
    int total = 0;
    for (const auto& s : BadgeState().Sources) total += s.Count;
    return total;
}

QString TAppTaskbarBadge::HintText()
{
    QStringList parts;
    for (const auto& s : BadgeState().Sources) {
        if (s.Count <= 0) continue;
        const QString h = s.Hint.trimmed();
        if (!h.isEmpty()) parts.append(h);
    }
    return parts.join(QLatin1Char(' '));
}

bool TAppTaskbarBadge::HasAction()
{
    for (const auto& s : BadgeState().Sources)
        if (s.Count > 0 && FindBadgeAction(s.Key)) return true;
    return false;
}

// Runs one action: that of the first source, in the order of their first SetCount, that has both a
// count and an action.
bool TAppTaskbarBadge::RunAction()
{
    for (const auto& s : BadgeState().Sources) {
        if (s.Count <= 0) continue;
        if (const auto* action = FindBadgeAction(s.Key)) {
            const auto run = *action; // the action may change the lists
            run();
            return true;
        }
    }
    return false;
}

QString TAppTaskbarBadge::BadgeText(int ACount)
{
    if (ACount <= 0) return QString();
    if (ACount <= 9) return QString::number(ACount);
    return QStringLiteral("9+");
}

QString TAppTaskbarBadge::TitleWithBadge(const QString& ACaption)
{
    const QString badge = BadgeText(TotalCount());
    // Both markers are filled in one arg call, so a "%1" inside the caption is left as it is.
    return badge.isEmpty() ? ACaption : QStringLiteral("(%1) %2").arg(badge, ACaption);
}

void TAppTaskbarBadge::Reset()
{
    // Listener ids start from 1 again, so an id obtained earlier must not be used after this.
    BadgeState() = TAppTaskbarBadgeState();
}
