#pragma once
// Proportional scaling of a window and everything in it: fonts, fixed and limiting sizes, layout
// margins and spacing, icon sizes, grid column widths and the window's own size, by ANumerator/ADenominator.

class QWidget;

// AResize false keeps the widget's own size (a maximised window, whose size the screen gives).
void ScaleWidgetBy(QWidget* AWidget, int ANumerator, int ADenominator, bool AResize = true);
