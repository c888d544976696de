#pragma once

class QEvent;
class TGridTableView;

// What a mouse event on a grid's viewport means for its choice (tick) column.
enum class TChoiceClick { ccNone, ccConsumed, ccToggle };

// A left click in AColumn toggles on its release; the release that ends a double click does not toggle back, so a
// double click toggles once. ASkipRelease is the caller's state between the events; ccConsumed and ccToggle both
// mean the event is eaten.
TChoiceClick ChoiceColumnClick(const TGridTableView* AView, int AColumn, const QEvent* AEvent, bool& ASkipRelease);
