// The PDF module: poppler's Qt and GLib interfaces behind IPdfDocument. It links Qt and poppler only, so
// nothing of the program's own libraries is copied into it.

#include "platform/widgets/PdfDocument.h"

#include <QFile>
#include <QFileInfo>
#include <poppler-qt6.h>

// GLib's headers use the words Qt defines as keywords.
#pragma push_macro("signals")
#pragma push_macro("slots")
#pragma push_macro("emit")
#undef signals
#undef slots
#undef emit
#include <poppler.h>
#pragma pop_macro("emit")
#pragma pop_macro("slots")
#pragma pop_macro("signals")

namespace {

// Answers from two poppler documents of the same file: the Qt one draws pages and gives sizes and
// words, the GLib one gives only the image rectangles. Page objects are made for each call and
// released at its end, so nothing about a page is kept between calls.
class TPopplerDocument : public IPdfDocument {
public:
    TPopplerDocument(std::unique_ptr<Poppler::Document> ADocument, const QString& AFileName)
        : FDocument(std::move(ADocument)), FFileName(AFileName)
    {
        FDocument->setRenderHint(Poppler::Document::Antialiasing, true);
        FDocument->setRenderHint(Poppler::Document::TextAntialiasing, true);
        FDocument->setPaperColor(Qt::white);
    }
    // The GLib document is reference counted and not covered by a smart pointer, so the reference
    // from opening it is given back here.
    ~TPopplerDocument() override
    {
        if (FImageDocument)
            g_object_unref(FImageDocument);
    }
    // A copy would hold the same FImageDocument and release it a second time.
    TPopplerDocument(const TPopplerDocument&) = delete;
    TPopplerDocument& operator=(const TPopplerDocument&) = delete;

    int PageCount() const override { return FDocument->numPages(); }
    bool OkToCopy() const override { return FDocument->okToCopy(); }

    QSizeF PageSize(int AIndex) const override
    {
        const std::unique_ptr<Poppler::Page> page(Page(AIndex));
        return page ? page->pageSizeF() : QSizeF();
    }

    bool IsPortrait(int AIndex) const override
    {
        const std::unique_ptr<Poppler::Page> page(Page(AIndex));
        return page && page->orientation() == Poppler::Page::Portrait;
    }

    // AArea is in pixels of the page drawn at the given DPI. A page index out of range gives a
    // null image.
    QImage Render(int AIndex, double ADpiX, double ADpiY, const QRect& AArea, const std::function<bool()>& ACancel) const override
    {
        const std::unique_ptr<Poppler::Page> page(Page(AIndex));
        if (!page)
            return QImage();
        // The value -1 in all four places asks poppler for the whole page.
        const QRect area = AArea.isValid() ? AArea : QRect(-1, -1, -1, -1);
        if (!ACancel)
            return page->renderToImage(ADpiX, ADpiY, area.x(), area.y(), area.width(), area.height());
        // The callback gets the closure back through the payload.
        const QVariant payload = QVariant::fromValue(reinterpret_cast<quintptr>(&ACancel));
        // The payload carries only the address of ACancel. That is enough because renderToImage()
        // returns after the drawing has ended, while the caller's closure still exists. The two
        // null arguments are the hooks for partial updates, which are not used; the lambda is
        // asked whether to abort.
        return page->renderToImage(ADpiX, ADpiY, area.x(), area.y(), area.width(), area.height(), Poppler::Page::Rotate0, nullptr,
                                   nullptr,
                                   [](const QVariant& AClosure) {
                                       return (*reinterpret_cast<const std::function<bool()>*>(AClosure.value<quintptr>()))();
                                   },
                                   payload);
    }

    std::vector<TPdfWord> Words(int AIndex) const override
    {
        std::vector<TPdfWord> words;
        const std::unique_ptr<Poppler::Page> page(Page(AIndex));
        if (!page)
            return words;
        const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = page->textList();
        words.reserve(boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Poppler::TextBox& box = *boxes[i];
            TPdfWord word;
            word.Text = box.text();
            word.Box = box.boundingBox();
            word.Chars.reserve(word.Text.size());
            // One box for each QChar, so an index into Text is also the index into Chars.
            for (qsizetype c = 0; c < word.Text.size(); ++c)
                word.Chars << box.charBoundingBox(static_cast<int>(c));
            // True only if poppler's following word is also the next entry of this list, so a
            // reader can join neighbours by index alone. The last word always gets false.
            word.NextOnLine = i + 1 < boxes.size() && box.nextWord() == boxes[i + 1].get();
            words.push_back(std::move(word));
        }
        return words;
    }

    // poppler-glib knows where the images are; its document is opened only when a page needs them.
    QList<QRectF> ImageRects(int AIndex) const override
    {
        QList<QRectF> rects;
        // Set before the attempt, so a file that fails to open is not tried again and later calls
        // return an empty list.
        if (!FImageOpened) {
            FImageOpened = true;
            // g_filename_to_uri() takes an absolute path in the file system's encoding, not a
            // QString's UTF-16.
            const QByteArray path = QFile::encodeName(QFileInfo(FFileName).absoluteFilePath());
            GError* error = nullptr;
            gchar* uri = g_filename_to_uri(path.constData(), nullptr, &error);
            // Skipped when the conversion failed, so error still holds at most one GError to free.
            // Its text is dropped: a failure just means no rectangles.
            if (uri)
                FImageDocument = poppler_document_new_from_file(uri, nullptr, &error);
            g_free(uri);
            if (error)
                g_error_free(error);
        }
        if (!FImageDocument)
            return rects;
        PopplerPage* page = poppler_document_get_page(FImageDocument, AIndex);
        if (!page)
            return rects;
        // The list and the page belong to the caller. The coordinates are copied into rects before
        // both are released.
        GList* mapping = poppler_page_get_image_mapping(page);
        for (GList* item = mapping; item; item = item->next) {
            const auto* image = static_cast<const PopplerImageMapping*>(item->data);
            rects << QRectF(QPointF(image->area.x1, image->area.y1), QPointF(image->area.x2, image->area.y2));
        }
        poppler_page_free_image_mapping(mapping);
        g_object_unref(page);
        return rects;
    }

private:
    // Null for an index out of range; the public methods turn that into an empty result, for
    // example an invalid QSizeF or false.
    std::unique_ptr<Poppler::Page> Page(int AIndex) const
    {
        if (AIndex < 0 || AIndex >= FDocument->numPages())
            return nullptr;
        return FDocument->page(AIndex);
    }

    std::unique_ptr<Poppler::Document> FDocument;
    QString FFileName;
    // ImageRects() is const but opens its document on first use, hence mutable. True here with a
    // null FImageDocument records a failed attempt.
    mutable bool FImageOpened = false;
    mutable PopplerDocument* FImageDocument = nullptr;
};

} // namespace

// C linkage keeps the name unmangled, so it can be looked up as a plain string. The caller owns
// the returned object, and AStatus must not be null. It starts as damaged, which is what a failed
// load reports.
extern "C" Q_DECL_EXPORT IPdfDocument* ArdenoOpenPdfDocument(const QString& AFileName, int* AStatus)
{
    *AStatus = static_cast<int>(TPdfOpenStatus::posDamaged);
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(AFileName);
    if (!document)
        return nullptr;
    // Poppler returns a document object even for a file that needs a password, so a non-null
    // result is not enough; the locked one is destroyed on return.
    if (document->isLocked()) {
        *AStatus = static_cast<int>(TPdfOpenStatus::posLocked);
        return nullptr;
    }
    *AStatus = static_cast<int>(TPdfOpenStatus::posOpened);
    return new TPopplerDocument(std::move(document), AFileName);
}
