#pragma once
// The connection file of the sibling accounting product Solvik, whose SQL Server database this program
// can share: where its connection file may lie and its default connection.

#include "db/uDbConnectionConfig.h"

#include <QString>
#include <QStringList>

// The installer id under which the sibling's installer records its folders (Windows only; Linux keeps no
// such register, so the list of its installation folders is empty there).
inline const QString SolvikInstallerId = QStringLiteral("{6B1D3C52-7E44-4F0A-9C1E-5A0F2D8B7C31}");

// Existing connection files of the sibling, full paths, each once (compared without regard to case).
// A non-empty AFolder is the only place looked in.
QStringList SolvikConnectionFiles(const QString& AFolder = QString());
// The first candidate file that loads and has a default connection; unreadable files are logged and skipped.
bool FindSolvikDefaultConnection(TDbConnectionParams& AParams, QString& AFileName, const QString& AFolder = QString());
bool SolvikDefaultConnection(TDbConnectionParams& AParams, const QString& AFolder = QString());
