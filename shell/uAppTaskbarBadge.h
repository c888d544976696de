#pragma once
// A process-wide counter of things waiting for the user: named sources with a count and a hint, the sum
// shown as a short badge text, an action per source, and listeners told of every change.
//
// Linux desktops have no common overlay on the taskbar button; the badge is shown where the main window
// offers a place (its title), through a listener. Main thread only.

#include <QString>
#include <functional>
#include <vector>

class TAppTaskbarBadge {
public:
    struct TSource {
        QString Key;
        int Count = 0;
        QString Hint;
    };
    struct TSourceAction {
        QString Key;
        std::function<void()> Action;
    };
    struct TListener {
        int Id = 0;
        std::function<void()> Proc;
    };

    static void SetCount(const QString& AKey, int ACount, const QString& AHint);
    static void SetAction(const QString& AKey, std::function<void()> AAction);
    static int AddListener(std::function<void()> AProc);
    static void RemoveListener(int AId);
    static int TotalCount();
    static QString HintText();
    static bool HasAction();
    static bool RunAction();
    static QString BadgeText(int ACount);
    // The caption with the badge text in front ("(3) Ardeno"), or the caption alone without a count.
    static QString TitleWithBadge(const QString& ACaption);
    // Sources, actions and listeners forgotten (program end, tests).
    static void Reset();
};
