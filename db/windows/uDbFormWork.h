#pragma once
// Shared pieces of the database windows: work on an anonymous worker thread whose results come back
// through the main thread's queue, and a status line coloured by the kind of its text.

#include <QString>
#include <functional>

class TAppCodeForm;
class TGridTableView;
class QWidget;

// Runs AWork on a new thread that deletes itself when done. AWork must touch only its own copies.
void StartWindowWorker(std::function<void()> AWork);
// Runs ACall on the main thread after the calls already queued there.
void QueueToMainThread(std::function<void()> ACall);

// Kinds in the order of the windows' own kinds (info, success, warning, error).
enum class TFormStatusColour { Normal, Success, Warning, Error };
// Text, hint (only when not empty) and colour of the status line of AForm.
void ShowFormStatus(TAppCodeForm* AForm, const QString& AText, TFormStatusColour AColour);

// A plain read-only list: no grouping, no group box, no stored layout.
void SetupPlainListGrid(TGridTableView* AView);
