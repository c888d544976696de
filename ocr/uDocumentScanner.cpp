/*
 * Both scanner methods build their message from the same explanation text: Available hands it back
 * through AReason with false, and Acquire throws it as EDocumentError without using the folder.
 */
#include "ocr/uDocumentScanner.h"

#include "archive/store/uDocument.h"


QString ScannerUnavailableText()
{
    return QStringLiteral("skanery są obsługiwane przez usługę WIA systemu Windows, której w tym systemie nie ma - "
                          "zeskanuj dokument programem skanera i dodaj plik do archiwum.");
}

bool TWiaDocumentScanner::Available(QString& AReason)
{
    AReason = QStringLiteral("Skanowanie niedostępne: ") + ScannerUnavailableText();
    return false;
}

QString TWiaDocumentScanner::Acquire(const QString& AFolder)
{
    (void)AFolder;
    throw EDocumentError(QStringLiteral("Skanowanie nie powiodło się: ") + ScannerUnavailableText());
}
