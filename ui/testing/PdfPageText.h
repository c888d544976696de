#pragma once
// The words of a PDF page as poppler reads them, joined by blanks: what printout tests look for in the files
// the print report saved. The test target links poppler-qt6.

#include <QString>
#include <QStringList>
#include <memory>
#include <poppler-qt6.h>

// Empty when the file or the page cannot be read.
inline QString PdfPageText(const QString& AFileName, int APage = 0)
{
    const std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(AFileName));
    if (!pdf)
        return QString();
    const std::unique_ptr<Poppler::Page> page(pdf->page(APage));
    if (!page)
        return QString();
    QStringList words;
    for (const auto& box : page->textList())
        words << box->text();
    return words.join(QLatin1Char(' '));
}
