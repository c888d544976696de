#pragma once
// What the transfer windows share: the colour of an information label by its kind, and the fixed font
// of templates and previews.

#include <QFont>

class QLabel;

// 0 normal, 1 success, 2 error, 3 warning.
void SetTransferLabelKind(QLabel* ALabel, int AKind);
// The system's fixed font at 10 points.
QFont TransferFixedFont();

#include <QString>
#include <exception>

// The message of an error as the user reads it.
QString TransferErrorText(const std::exception& E);
