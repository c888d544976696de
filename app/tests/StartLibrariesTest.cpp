// What the program's executable maps before its first line runs: PDF, OCR, QR code and network libraries
// are opened when first used, not at the start.

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

TEST(StartLibrariesTest, ThePdfOcrQrAndNetworkLibrariesAreNotLoadedAtTheStart)
{
    // This executable links every module as the program does (and Qt Network for the tests, which brings
    // Kerberos: that one is not checked here).
    QProcess loader;
    loader.start(QStringLiteral("ldd"), {QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(loader.waitForFinished(30000));
    const QString mapped = QString::fromLocal8Bit(loader.readAllStandardOutput());
    ASSERT_TRUE(mapped.contains(QStringLiteral("libQt6Core"))) << mapped.toStdString();
    for (const char* library : {"libpoppler", "libtesseract", "liblept", "libZXing", "libcairo", "libcurl", "libgnutls", "libldap",
                                "libssh2", "librtmp"})
        EXPECT_FALSE(mapped.contains(QLatin1String(library))) << library;
}
