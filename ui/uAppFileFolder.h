#pragma once
// File dialogs open in the folder the user chose last (kept per user), and propose names a file system
// takes: a document number "FV/1/03/2026" becomes "FV_1_03_2026", not a path ending in "2026".

#include <QString>

// The folder of the file last chosen in a file dialog of the program, or the user's home folder.
QString AppLastFolder();
// Keeps the folder of a file the user chose; an empty name keeps the folder as it was.
void RememberAppFolder(const QString& AFileName);
// A proposed file name (no folder) placed in the last folder; a name with a folder of its own stays.
QString InAppLastFolder(const QString& AFileName);
// AText as a file name: characters a file system refuses (path separators, ":*?\"<>|", control
// characters) become "_", outer spaces and dots go; empty when nothing is left.
QString AppSafeFileName(const QString& AText);
