#pragma once
// What the frame's window checks look at: texts that do not fit their controls, and the focus chain.

#include <QSize>
#include <QStringList>

class QWidget;

// Returns once the frame's queued fitting of a shown window has ended: the fitter holds it current, or its
// layout stood still for 150 ms with the events processed (a window laid out again after its fit stays
// "not current"); two seconds at most. Under load the fitting may take a while; the checks say what is
// still wrong.
void WaitForFormFit(QWidget* AWindow);
// One line per label, button, tab, group title, grid header, combo box (its items, or the text typed into it)
// or open list of a control (its font and rows) of AWindow whose text is cut (or per wrapped text whose lines
// do not fit), per two controls drawn over each other, and for a window whose frame lies outside the work
// area of its screen.
QStringList TextFitFaults(QWidget* AWindow);
// Walks the Tab key through a shown, active window from the control focused when it opened. One line per
// fault: no control focused at the start, a focusable control Tab never reaches, a control Tab cannot leave,
// a step back against the reading order, or a default button Tab never reaches.
QStringList FocusChainFaults(QWidget* AWindow);
// Two controls of AWindow answering one Alt+letter, a letter typed only with AltGr, and a caption without a
// letter while one of its own is free.
QStringList AcceleratorFaults(QWidget* AWindow);
// Presses Alt with the letter of each shown captioned field of a shown, active AWindow: one line per field
// whose letter leaves the focus off its editor (a label without its editor, another control answering).
// Letters two controls share are left to AcceleratorFaults.
QStringList LabelLetterFaults(QWidget* AWindow);
// AcceleratorFaults and LabelLetterFaults with each page of each tab widget of AWindow shown in turn (Qt
// answers a letter only on the shown page, so a clash on a later page shows only there); the pages shown
// before are put back.
QStringList AcceleratorFaultsOnEveryPage(QWidget* AWindow);
// The captions of ACaptions (as shown, without "&") that no button, captioned field or tab of AWindow carries
// with an Alt letter.
QStringList CaptionsWithoutLetter(QWidget* AWindow, const QStringList& ACaptions);
// A window opened over AOwner lies inside the work area of its screen, centred on its owner along each
// axis where the work area leaves it room (else against that edge of the work area); empty when it does.
QString OwnerPlacementFault(const QWidget* AWindow, const QWidget* AOwner);
// A readable name of a control for the messages above.
QString ControlName(const QWidget* AControl);

// The size of the offscreen screen while it lives (the default offscreen screen is 800 x 800 pixels).
class TOffscreenScreenSize {
public:
    explicit TOffscreenScreenSize(const QSize& ASize);
    ~TOffscreenScreenSize();
    TOffscreenScreenSize(const TOffscreenScreenSize&) = delete;
    TOffscreenScreenSize& operator=(const TOffscreenScreenSize&) = delete;
    bool Applied() const { return FApplied; }

private:
    bool FApplied = false;
    QSize FPrevious;
};
