#pragma once
// Polish texts of Qt's own dialogs, menus and controls: Qt's Polish translation, and over it the
// program's own wording for the few controls the frame uses ("Dziś", "Wyczyść", "Zamknij zakładkę"...).

#include <QString>

// Installs both translators and makes Polish the default locale, once per application; later calls do
// nothing.
void InstallAppTranslations();
// Qt's Polish translation was found and loaded.
bool QtTranslationLoaded();
// The program's text for a text of Qt's controls, or an empty text when it has none.
QString AppFrameText(const QString& ASource);
