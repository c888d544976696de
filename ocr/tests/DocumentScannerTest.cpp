/*
 * Pins down what happens when no scanner can be reached: Available and Acquire both refuse with
 * the same text behind their own opening words, and Acquire throws without creating the target
 * folder.
 */
#include "ocr/uDocumentScanner.h"

#include "archive/store/uDocument.h"
#include "platform/testing/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(DocumentScannerTest, NoScannerCanBeReachedAndNoScanIsPretended)
{
    const IDocumentScannerPtr scanner = std::make_shared<TWiaDocumentScanner>();
    QString reason;
    EXPECT_FALSE(scanner->Available(reason));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("Skanowanie niedostępne: "))) << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(ScannerUnavailableText()));

    TTempDir temp;
    // Nothing creates this folder beforehand, so if it existed afterwards, Acquire would have made
    // it.
    const QString folder = temp.FilePath(QStringLiteral("skany/2026"));
    try {
        scanner->Acquire(folder);
        ADD_FAILURE() << "a scan was pretended";
    } catch (const EDocumentError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Skanowanie nie powiodło się: ") + ScannerUnavailableText());
    }
    EXPECT_FALSE(QDir(folder).exists()) << "nothing is created for a scan that cannot happen";
}
