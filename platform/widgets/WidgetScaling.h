#pragma once
// Proportional scaling of a window and everything in it: fonts, fixed and limiting sizes, layout
// margins and spacing, icon sizes, grid column widths and the window's own size, by ANumerator/ADenominator.

class QWidget;

void ScaleWidgetBy(QWidget* AWidget, int ANumerator, int ADenominator);
