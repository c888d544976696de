#pragma once
// Window header: logo, title and subtitle. Windows other than the main window get one compact line, and
// the subtitle is cleaned of the current company, which the main window shows already.

#include <QString>

class QWidget;

// Set by the main window: "<short name> (NIP <tax number>)" or empty.
QString HeaderCompanyText();
void SetHeaderCompanyText(const QString& AText);
QString NormalizeSubtitle(const QString& AText);
bool IsTrivialSubtitle(const QString& AText);
// The windows that open the program (sign-in, the choice and the data of a company) keep the main window's
// header: the logo, the title and the program's name under it.
void ShowProgramHeader(QWidget* AForm);
// Rearranges the header of a window (labels "lblTitle", "lblSubtitle", logo "imgLogo" in "grpHeaderText").
bool ApplyFormHeader(QWidget* AForm);
