#pragma once
// A window showing what other windows write (postings, saves) reads it again when the user comes back to it:
// its tab chosen again, or its window active again after another one (a modal window closed included).

#include <functional>

class QWidget;

// AReload runs, from the event loop, each time AForm is in front again after the user left it.
void OnBroughtBack(QWidget* AForm, std::function<void()> AReload);
// The tabbed host's part: AForm's tab was left for another one, or chosen again.
void NoteLeftForAnother(QWidget* AForm);
void NoteBroughtBack(QWidget* AForm);
