#pragma once
// Lays a TPrintDocument out on pages itself (QPainter), previews, prints and saves it as PDF.
// One page run per section: page header (title, subtitle), page footer (footer text, print time,
// page numbers), the section's title, pairs, table with repeated headings, totals and notes.
// Pages are not kept: Prepare counts them, and every output lays them out again one at a time and
// paints each as soon as it is complete, so memory does not grow with the number of pages.
// A caller with a layout of its own hands PrepareLayout a function that lays its pages out the same way.

#include "platform/rtl/Exception.h"
#include "ui/print/uPrintDocument.h"

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QList>
#include <QObject>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

ARDENO_DECLARE_EXCEPTION(EPrintReportError, Exception);

// An in-memory table of strings that feeds one band; fields are "C0", "C1", ...
class TPrintDataSet {
public:
    static std::unique_ptr<TPrintDataSet> CreateRows(const QString& AName, int AFieldCount,
                                                     const QList<QStringList>& ARows, const QList<bool>& ABold);
    // Over the rows of a section, shared with the document rather than copied; the rows' own bold
    // flags count when ABoldFromRows is set.
    static std::unique_ptr<TPrintDataSet> CreateShared(const QString& AName, int AFieldCount, const TPrintRows& ARows,
                                                       bool ABoldFromRows);
    const QString& Name() const { return FName; }
    int FieldCount() const { return FFieldCount; }
    int RecordCount() const { return static_cast<int>(FRows.size()); }
    void SetRecNo(int ARecNo) { FRecNo = ARecNo; }
    int RecNo() const { return FRecNo; }
    // Value of field AFieldName in the current record; empty outside the rows or for an unknown field.
    QString FieldValue(const QString& AFieldName) const;
    // The same by field index.
    QString Cell(int AIndex) const;
    bool IsBoldRow() const;

private:
    QString FName;
    int FFieldCount = 0;
    TPrintRows FRows;
    bool FBoldFromRows = false;
    int FRecNo = 0;
};

// Edges of a text object that carry a line.
enum TPrintFrameLine : unsigned { pfNone = 0, pfLeft = 1, pfTop = 2, pfRight = 4, pfBottom = 8, pfAll = 15 };

// One text object of a prepared page, in units of 1/96 inch from the top-left corner inside the margins.
struct TPrintTextObject {
    QRectF Rect;
    QString Text;
    double FontSize = 8;   // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
    unsigned Frame = pfNone;
    QColor Background;     // invalid: none
    QColor Color;          // of the text; invalid: black
    QString Link;          // a web address the text leads to (a link in the PDF)
    bool Expressions = false; // [Page#] and [TotalPages#] are filled in
};

// A picture of a prepared page, stretched to its frame.
struct TPrintPictureObject {
    QString Name;
    QRectF Rect;
    QImage Image;
    QString Link;    // a web address the picture stands for
    QString TagText; // the text the picture encodes, when it differs from Link
};

struct TPreparedPage {
    QList<TPrintTextObject> Objects;
    QList<TPrintPictureObject> Pictures;
};

// The height a text object needs for its text at its width (lines and padding), in units.
double PrintTextObjectHeight(const TPrintTextObject& AObject);

// Pages laid out by the caller on a printable area AWidth x AHeight units: each finished page goes to
// ATake in order; stop when ATake returns false. Called once to count the pages and again for every output.
using TPrintPageTaker = std::function<bool(TPreparedPage& APage)>;
using TPrintPageLayoutProc = std::function<void(double AWidth, double AHeight, const TPrintPageTaker& ATake)>;

struct TPrintPageBuild;

class TPrintReport : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxPages = 2000;
    static constexpr double UnitsPerMm = 3.77953;
    static constexpr double MarginMm = 10.0;

    explicit TPrintReport(QObject* AOwner = nullptr);
    ~TPrintReport() override;

    // Lays the document out; replaces any earlier result. Raises EPrintDocumentError for an invalid
    // document (nothing changes then) and EPrintReportError when the pages cannot be prepared.
    void Prepare(const TPrintDocument& ADocument);
    // Pages laid out by the caller on the default printer's paper (A4 without one), portrait.
    // Raises EPrintReportError when the layout fails or runs past MaxPages.
    void PrepareLayout(const QString& ATitle, const TPrintPageLayoutProc& ALayout);
    // Margins of the pages prepared after this, in millimetres (10 on every side until set).
    void SetMargins(const QMarginsF& AMarginsMm) { FMarginsMm = AMarginsMm; }
    QMarginsF Margins() const { return FMarginsMm; }
    void SetAuthor(const QString& AAuthor) { FAuthor = AAuthor; }
    // The document's own name for a file (its number), proposed by "save as PDF" instead of the title.
    void SetFileName(const QString& AName) { FFileName = AName; }
    int PageCount() const { return FPageCount; }
    // Every text object of every page, trimmed, one per line ended by CR LF.
    QString PreparedText() const;
    // Every prepared page in order, laid out again one at a time; stops when AVisit returns false.
    void VisitPreparedPages(const std::function<bool(int APageIndex, const TPreparedPage& APage)>& AVisit) const;
    // One prepared page, laid out again on demand (0-based).
    TPreparedPage PreparedPage(int APageIndex) const;
    // Text of an object as printed on page APageIndex (page numbers filled in).
    QString ObjectText(const TPrintTextObject& AObject, int APageIndex) const;
    // Printable width of the prepared pages in units.
    double PrintableWidth() const { return FPrintableWidth; }
    QPageSize PaperSize() const { return FPaperSize; }
    bool Landscape() const { return FLandscape; }

    void ShowPreview();
    bool Print(bool AShowDialog);
    void ExportToPdf(const QString& AFileName);
    // Printer options used by Print and by the preview (output file, copies, printer).
    QPrinter* Printer() const { return FPrinter.get(); }
    bool ShowPrintDialog() const { return FShowPrintDialog; }

    static void ShowDocument(const TPrintDocument& ADocument);

    // The preview's "save as PDF" asks for a file name through this (tests replace it); empty cancels.
    using TPdfFileNamePicker = std::function<QString(QWidget* AParent, const QString& ASuggestedName)>;
    static void SetPdfFileNamePicker(TPdfFileNamePicker APicker);
    // Called with the preview dialog once it is shown (tests use it to look and close it).
    using TPreviewHook = std::function<void(QWidget* APreview)>;
    static void SetPreviewShownHook(TPreviewHook AHook);

    // Paints the prepared pages on a device whose origin is the paper's corner, each page as soon
    // as it is laid out.
    void RenderTo(QPagedPaintDevice* ADevice);

private:
    class TPageSink;
    // Lays the document out from its first page, handing every finished page to ASink; with AShape
    // each text is shaped once and kept with its page for painting. True when the page limit stopped it.
    bool RunLayout(TPageSink& ASink, bool AShape) const;
    void PaintPage(QPainter& APainter, int APageIndex, const TPrintPageBuild& APage) const;
    void CheckPrepared() const;
    void Reset(const QString& ATitle);
    void CountPages();
    void ChoosePaper(bool ALandscape);
    void SetPaperArea(QSizeF APaperMm);
    bool RunCallerLayout(TPageSink& ASink) const;
    void ConfigurePrinter(QPrinter& APrinter) const;

    mutable std::vector<std::unique_ptr<TPrintDataSet>> FDataSets;
    std::unique_ptr<QPrinter> FPrinter;
    TPrintDocument FDocument; // shares its rows with the caller's document
    int FPageCount = 0;
    bool FTooManyPages = false;
    bool FPrepared = false;
    QString FFileName;
    bool FShowPrintDialog = true;
    bool FLandscape = false;
    QPageSize FPaperSize;
    double FPrintableWidth = 0;
    double FPrintableHeight = 0;
    QString FTitle;
    QString FAuthor = QStringLiteral("QEV Software");
    QString FPrintTime;
    QMarginsF FMarginsMm{MarginMm, MarginMm, MarginMm, MarginMm};
    TPrintPageLayoutProc FLayout; // set for pages laid out by the caller
};
