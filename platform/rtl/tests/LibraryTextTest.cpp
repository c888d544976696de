/*
 * Checks that LibraryErrorText and DeviceErrorText give a Polish text for the system errors they
 * know, that LibraryErrorText falls back to the caller's text for others, and that the log hook
 * gets the Polish and the original text of each call.
 */
#include "platform/rtl/LibraryText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

// Joins both texts of a call with '|'. The hook captures this, so the destructor must clear it
// before Lines is gone.
struct TLoggedLibraryTexts {
    TLoggedLibraryTexts()
    {
        SetLibraryTextLogHook([this](const QString& APolish, const QString& AOriginal) { Lines << APolish + u'|' + AOriginal; });
    }
    ~TLoggedLibraryTexts() { SetLibraryTextLogHook(nullptr); }
    QStringList Lines;
};

} // namespace

// The user reads Polish; the library's English goes to the log.
TEST(LibraryText, SystemTextsAreKnownOthersFallBackAndTheOriginalIsLogged)
{
    TLoggedLibraryTexts log;
    const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));
    EXPECT_EQ(LibraryErrorText(missing, QStringLiteral("inny błąd")), QStringLiteral("plik albo folder nie istnieje"));
    EXPECT_EQ(LibraryErrorText(QStringLiteral("Unsupported image format"), QStringLiteral("nie można odczytać obrazu")),
              QStringLiteral("nie można odczytać obrazu"));
    EXPECT_EQ(log.Lines, (QStringList{QStringLiteral("plik albo folder nie istnieje|") + missing,
                                      QStringLiteral("nie można odczytać obrazu|Unsupported image format")}));

    QTemporaryDir dir;
    // The folder brak is never made, so the open fails with ENOENT.
    QFile absent(dir.filePath(QStringLiteral("brak/plik.txt")));
    ASSERT_FALSE(absent.open(QIODevice::ReadOnly));
    EXPECT_EQ(DeviceErrorText(absent), QStringLiteral("plik albo folder nie istnieje"));
    QFile folder(dir.path());
    // A folder cannot be opened for writing, even by root.
    ASSERT_FALSE(folder.open(QIODevice::WriteOnly));
    const QString written = DeviceErrorText(folder);
    EXPECT_EQ(written, QStringLiteral("to jest folder, a nie plik")) << folder.errorString().toStdString();
    // Two texts and two devices so far, one line each; this also guards the index 2 below.
    ASSERT_EQ(log.Lines.size(), 4);
    EXPECT_TRUE(log.Lines[2].endsWith(absent.errorString())) << log.Lines[2].toStdString();
}
