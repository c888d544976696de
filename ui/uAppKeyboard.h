#pragma once
// Keys every window answers alike, whichever unit built it: Enter presses the focused push button; Alt with a
// letter that nothing of the window answers is dropped, never typed into the field; Insert runs the window's
// add command; a list window's Tab order starts at its first filter or its list.

class QPushButton;
class QString;
class QWidget;
enum class TAppIcon;

// Installed once on the application; later calls do nothing.
void EnsureAppKeyboard();

// Marks a button as its window's add command when it carries the add icon and its caption adds
// ("Dodaj…", "Nowy…", "Nowa…", "Nowe…").
void MarkAddCommand(QPushButton* AButton, const QString& ACaption, TAppIcon AIcon);
// The add command Insert runs from AFrom: the first shown, enabled one in the nearest group around AFrom
// that has one; nullptr when the window has none.
QPushButton* AddCommandFor(QWidget* AForm, QWidget* AFrom);

// In a window with a list (a grid with bound row actions) whose first Tab stop is a button, the Tab order
// starts at the first control after the leading buttons, which then come last, after the controls of AFooter.
// True when the order was changed.
bool StartTabOrderAtList(QWidget* AForm, QWidget* AFooter = nullptr);
