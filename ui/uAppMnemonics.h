#pragma once
// Alt+letter for the buttons, tabs and captioned fields of a window: each caption without one gets the
// first free letter of its words (then of the rest of it), so no two controls of a window share a letter.

#include <QChar>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QTabWidget;
class QWidget;

// Each time a window shows, and after controls were added to a shown one: captions that carry "&" keep their
// letter, so a control added or retitled since the last time takes a free one and no other letter moves.
void AssignAccelerators(QWidget* AForm);
// Buttons, or the tabs of a tab widget, that take their letters before the window's other captions (after the
// footer's buttons), where a window has more captions than letters.
void GiveLettersFirst(QWidget* AControl);
// The captions with "&" before the first free letter of each (word starts first, then any letter), no two
// alike; a caption that carries "&" keeps its letter, one with no free letter is returned as it is.
QStringList WithAccelerators(const QStringList& ACaptions);
// The letter a caption answers to with Alt (in lower case), or a null character.
QChar MnemonicLetter(const QString& ACaption);
// The letters (in lower case) a caption without "&" may be given, in order of preference.
QString AcceleratorLetters(const QString& ACaption);
// The caption as shown, without its "&" marker.
QString PlainCaption(const QString& ACaption);
// A caption changed while the window is open ("Uwagi (3)", "Cofnij ZAW-NR"): the control keeps the letter it
// answered to where the new caption has it, and takes it again when a later caption has it once more.
void SetTabCaption(QTabWidget* ATabs, int AIndex, const QString& ACaption);
void SetButtonCaption(QAbstractButton* AButton, const QString& ACaption);
