#include "ui/uAppFileFolder.h"
#include "platform/rtl/LibraryText.h"
#include "ui/print/uPrintReport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

// ---------------------------------------------------------------------------------------------
// Data sets

std::unique_ptr<TPrintDataSet> TPrintDataSet::CreateRows(const QString& AName, int AFieldCount,
                                                         const QList<QStringList>& ARows, const QList<bool>& ABold)
{
    TPrintRows rows;
    for (qsizetype i = 0; i < ARows.size(); ++i)
        rows.Append(ARows.at(i), i < ABold.size() && ABold.at(i));
    return CreateShared(AName, AFieldCount, rows, true);
}

std::unique_ptr<TPrintDataSet> TPrintDataSet::CreateShared(const QString& AName, int AFieldCount,
                                                           const TPrintRows& ARows, bool ABoldFromRows)
{
    auto ds = std::make_unique<TPrintDataSet>();
    ds->FName = AName;
    ds->FFieldCount = AFieldCount;
    ds->FRows = ARows;
    ds->FBoldFromRows = ABoldFromRows;
    return ds;
}

QString TPrintDataSet::FieldValue(const QString& AFieldName) const
{
    bool ok = false;
    const int index = AFieldName.size() > 1 && AFieldName.at(0) == QLatin1Char('C') ? AFieldName.mid(1).toInt(&ok) : -1;
    return ok ? Cell(index) : QString();
}

QString TPrintDataSet::Cell(int AIndex) const
{
    if (FRecNo < 0 || FRecNo >= FRows.size() || AIndex < 0)
        return QString();
    return FRows.Cell(FRecNo, AIndex);
}

bool TPrintDataSet::IsBoldRow() const
{
    return FBoldFromRows && FRecNo >= 0 && FRecNo < FRows.size() && FRows.Bold(FRecNo);
}

// ---------------------------------------------------------------------------------------------
// Layout helpers

namespace {

constexpr double kPrintTextGap = 2.0;         // inner horizontal gap of every text object
constexpr double kPrintTextPad = 2.0;         // room above and below the lines of a grown object
constexpr double kPrintHeaderHeight = 28.35;  // 7.5 mm
constexpr double kPrintLineHeight = 18.9;     // 5 mm
constexpr double kPrintFooterHeight = 18.9;
constexpr double kPrintTitleBandHeight = 30.24;
constexpr double kPrintTitleHeight = 26.46;
constexpr double kPrintHeadingHeight = 22.68;
constexpr double kPrintNotesBandHeight = 28.35;
constexpr double kPrintNotesTop = 7.56;
const QString kPrintPageNumberText = QStringLiteral("Strona [Page#] z [TotalPages#]");

// Text is measured and laid out for a 96 dpi device (one unit = one pixel); painting scales that
// layout, so what was measured is exactly what is drawn on any printer or PDF.
QPaintDevice* PrintReferenceDevice()
{
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return &device;
}

QString PrintLayoutText(const QString& AText)
{
    QString t = AText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

// Lays out AText in a box AWidth wide; returns the height of its lines.
double PrintLayoutLines(QTextLayout& ALayout, const QString& AText, const QFont& AFont, double AWidth, Qt::Alignment AAlign,
                        const QString& ALink = QString())
{
    ALayout.setText(PrintLayoutText(AText));
    ALayout.setFont(AFont);
    if (!ALink.isEmpty()) {
        // An anchor format makes the PDF writer put a link over the text.
        QTextCharFormat anchor;
        anchor.setAnchor(true);
        anchor.setAnchorHref(ALink);
        ALayout.setFormats({QTextLayout::FormatRange{0, static_cast<int>(ALayout.text().size()), anchor}});
    } else if (!ALayout.formats().isEmpty())
        ALayout.clearFormats();
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    opt.setUseDesignMetrics(true);
    opt.setAlignment(AAlign & Qt::AlignHorizontal_Mask);
    ALayout.setTextOption(opt);
    ALayout.beginLayout();
    double height = 0;
    for (;;) {
        QTextLine line = ALayout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, AWidth));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    ALayout.endLayout();
    return height;
}

// Splits AText after the last whole line that fits in AHeight; at least one line when AForce.
void PrintSplitText(const QString& AText, const QFont& AFont, double AWidth, double AHeight, bool AForce, QString& AHead,
                    QString& ATail)
{
    const QString text = PrintLayoutText(AText);
    QTextLayout layout(QString(), AFont, PrintReferenceDevice());
    PrintLayoutLines(layout, AText, AFont, AWidth, Qt::AlignLeft);
    int end = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.y() + line.height() > AHeight && !(AForce && i == 0))
            break;
        end = line.textStart() + line.textLength();
    }
    const auto back = [](QString AValue) { return AValue.replace(QChar::LineSeparator, QLatin1Char('\n')); };
    // The break between the two parts is not a line of either.
    AHead = back(text.left(end));
    if (AHead.endsWith(QLatin1Char('\n')))
        AHead.chop(1);
    ATail = back(text.mid(end));
    if (ATail.startsWith(QLatin1Char('\n')))
        ATail.remove(0, 1);
}

double PrintTextHeight(const QString& AText, const QFont& AFont, double AWidth)
{
    QTextLayout layout(QString(), AFont, PrintReferenceDevice());
    return PrintLayoutLines(layout, AText, AFont, AWidth, Qt::AlignLeft);
}

// What the layout needs of one font: a handful of sizes serve every report, and building a QFont
// or its metrics each time costs more than the lookup.
struct TPrintFontInfo {
    QFont Font;
    // Advances of the characters of Latin-1 and Latin Extended-A; NaN for a character the font lacks
    // (another font would draw it, so only shaping knows its width).
    std::vector<double> Advances;
    double LineHeight = 0; // of one line, as the text layout gives it
};

// AStyle: 1 bold, 2 italic, 4 underlined.
const TPrintFontInfo& PrintFontInfo(double APointSize, unsigned AStyle)
{
    thread_local std::map<int, TPrintFontInfo> cache;
    const int key = qRound(APointSize * 10) * 8 + static_cast<int>(AStyle & 7u);
    const auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    TPrintFontInfo info;
    info.Font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    info.Font.setPointSizeF(APointSize);
    info.Font.setBold(AStyle & 1u);
    info.Font.setItalic(AStyle & 2u);
    info.Font.setUnderline(AStyle & 4u);
    info.Font.setHintingPreference(QFont::PreferNoHinting);
    // Any letter spacing turns ligatures off: "fi" stays two letters in the PDF's text, so a search or a
    // copy finds the words as typed. The least spacing the text engine keeps, 1/64 pixel, changes no width that matters.
    info.Font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0 / 64);
    const QFontMetricsF fm(info.Font, PrintReferenceDevice());
    info.Advances.assign(0x180, std::numeric_limits<double>::quiet_NaN());
    for (char16_t c = 0x20; c < info.Advances.size(); ++c)
        if (fm.inFont(QChar(c)))
            info.Advances[c] = fm.horizontalAdvance(QChar(c));
    info.LineHeight = PrintTextHeight(QStringLiteral("0"), info.Font, 1000);
    return cache.emplace(key, std::move(info)).first->second;
}

unsigned PrintStyle(bool ABold, bool AItalic = false, bool AUnderline = false)
{
    return (ABold ? 1u : 0u) | (AItalic ? 2u : 0u) | (AUnderline ? 4u : 0u);
}

unsigned PrintStyle(const TPrintTextObject& AObject)
{
    return PrintStyle(AObject.Bold, AObject.Italic, AObject.Underline);
}

QFont PrintFont(double APointSize, unsigned AStyle) { return PrintFontInfo(APointSize, AStyle).Font; }
QFont PrintFont(double APointSize, bool ABold) { return PrintFont(APointSize, PrintStyle(ABold)); }

// True when the text surely fits on one line of AWidth: the sum of its characters' advances with a
// margin wider than kerning and rounding could ever take. Such a cell needs no shaping to be measured.
bool PrintFitsOneLine(const QString& AText, double APointSize, unsigned AStyle, double AWidth)
{
    const std::vector<double>& advances = PrintFontInfo(APointSize, AStyle).Advances;
    double width = 0;
    for (const QChar c : AText) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= advances.size() || std::isnan(advances[u]))
            return false;
        width += advances[u];
    }
    return width * 1.1 + 2 <= AWidth;
}

double PrintLineHeight(double APointSize, unsigned AStyle) { return PrintFontInfo(APointSize, AStyle).LineHeight; }

// A text shaped for painting, kept with its page until the page is painted.
struct TPrintShaped {
    TPrintShaped() : Layout(QString(), QFont(), PrintReferenceDevice()) {}
    QTextLayout Layout;
    double Height = 0; // of its lines
};
using TPrintShapedPtr = std::shared_ptr<const TPrintShaped>;

TPrintShapedPtr PrintShape(const QString& AText, const QFont& AFont, double AWidth, Qt::Alignment AAlign)
{
    auto shaped = std::make_shared<TPrintShaped>();
    // Without the cache the layout would drop its glyphs at endLayout and shape again to draw.
    shaped->Layout.setCacheEnabled(true);
    shaped->Height = PrintLayoutLines(shaped->Layout, AText, AFont, AWidth, AAlign);
    return shaped;
}

// Height a text takes in a box AWidth wide. With AShaped the text is shaped once, and that shaping
// is both measured and kept for painting; without, a text that surely fits one line is not shaped.
double PrintMeasure(const QString& AText, double APointSize, unsigned AStyle, double AWidth, Qt::Alignment AAlign,
                    TPrintShapedPtr* AShaped)
{
    const bool oneLine = PrintFitsOneLine(AText, APointSize, AStyle, AWidth);
    if (AShaped) {
        *AShaped = PrintShape(AText, PrintFont(APointSize, AStyle), AWidth, AAlign);
        return oneLine ? PrintLineHeight(APointSize, AStyle) : (*AShaped)->Height;
    }
    return oneLine ? PrintLineHeight(APointSize, AStyle) : PrintTextHeight(AText, PrintFont(APointSize, AStyle), AWidth);
}

struct TPrintObjectDef {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    QString Text;   // fixed text when Field is -1
    int Field = -1; // index of the field "C<n>" of the band's data set
    double FontSize = 8;
    bool Bold = false;
    Qt::Alignment Align = Qt::AlignLeft | Qt::AlignVCenter;
    unsigned Frame = pfNone;
    QColor Background;
    bool BoldByRow = false;
    bool Expressions = false;
    bool Grow = true;
};

struct TPrintBandDef {
    double Height = 0;
    TPrintDataSet* DataSet = nullptr;
    QList<TPrintObjectDef> Objects;
    bool Stretch = true;
    bool GrowToTallest = false; // every object takes the height of the tallest one
};

struct TPrintBandInstance {
    double Height = 0;
    QList<TPrintTextObject> Objects;     // Rect relative to the band's top
    std::vector<TPrintShapedPtr> Shaped; // per object when shaping for paint
};

// Fills the band for the current record of its data set, the way it is printed; with AShape every
// text is shaped for painting (texts with page numbers are shaped on their page).
TPrintBandInstance PrintRenderBand(const TPrintBandDef& ABand, bool AShape)
{
    TPrintBandInstance inst;
    inst.Objects.reserve(ABand.Objects.size());
    if (AShape)
        inst.Shaped.reserve(static_cast<size_t>(ABand.Objects.size()));
    double defBottom = 0, grownBottom = 0, tallest = 0;
    for (const TPrintObjectDef& d : ABand.Objects) {
        TPrintTextObject o;
        o.Text = d.Field < 0 || !ABand.DataSet ? d.Text : ABand.DataSet->Cell(d.Field);
        o.Bold = d.Bold;
        if (d.BoldByRow && ABand.DataSet)
            o.Bold = ABand.DataSet->IsBoldRow();
        o.FontSize = d.FontSize;
        o.Align = d.Align;
        o.Frame = d.Frame;
        o.Background = d.Background;
        o.Expressions = d.Expressions;
        double h = d.Height;
        TPrintShapedPtr shaped;
        const bool shape = AShape && !d.Expressions && !o.Text.isEmpty();
        const double inner = d.Width - 2 * kPrintTextGap;
        if (ABand.Stretch && d.Grow)
            h = std::max(h, PrintMeasure(o.Text, o.FontSize, PrintStyle(o.Bold), inner, o.Align, shape ? &shaped : nullptr) + kPrintTextPad);
        else if (shape)
            shaped = PrintShape(o.Text, PrintFont(o.FontSize, o.Bold), inner, o.Align);
        o.Rect = QRectF(d.Left, d.Top, d.Width, h);
        tallest = std::max(tallest, h);
        defBottom = std::max(defBottom, d.Top + d.Height);
        inst.Objects.append(o);
        if (AShape)
            inst.Shaped.push_back(std::move(shaped));
    }
    for (TPrintTextObject& o : inst.Objects) {
        if (ABand.GrowToTallest)
            o.Rect.setHeight(tallest);
        grownBottom = std::max(grownBottom, o.Rect.bottom());
    }
    inst.Height = ABand.Height + std::max(0.0, grownBottom - defBottom);
    return inst;
}

// Widths and left edges of table columns: share Width/S of the printable width.
QList<TPrintObjectDef> PrintColumnObjects(const QList<TPrintColumn>& AColumns, double AWidth, double AHeight)
{
    double sum = 0;
    for (const TPrintColumn& c : AColumns)
        sum += c.Width;
    QList<TPrintObjectDef> out;
    double left = 0;
    for (int i = 0; i < AColumns.size(); ++i) {
        TPrintObjectDef d;
        d.Left = left;
        d.Width = AColumns.at(i).Width / sum * AWidth;
        d.Height = AHeight;
        d.Field = i;
        const TPrintAlign a = AColumns.at(i).Align;
        d.Align = (a == TPrintAlign::paRight ? Qt::AlignRight : a == TPrintAlign::paCenter ? Qt::AlignHCenter : Qt::AlignLeft)
            | Qt::AlignVCenter;
        out.append(d);
        left = std::round((left + d.Width) * 10000.0) / 10000.0;
    }
    return out;
}

TPrintReport::TPdfFileNamePicker& PrintPdfPicker()
{
    static TPrintReport::TPdfFileNamePicker picker;
    return picker;
}

TPrintReport::TPreviewHook& PrintPreviewHook()
{
    static TPrintReport::TPreviewHook hook;
    return hook;
}

} // namespace

double PrintTextObjectHeight(const TPrintTextObject& AObject)
{
    if (AObject.Text.isEmpty())
        return 0;
    return PrintMeasure(AObject.Text, AObject.FontSize, PrintStyle(AObject), AObject.Rect.width() - 2 * kPrintTextGap, AObject.Align,
                        nullptr)
        + kPrintTextPad;
}

// ---------------------------------------------------------------------------------------------
// Report

TPrintReport::TPrintReport(QObject* AOwner)
    : QObject(AOwner)
    , FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , FPaperSize(QPageSize::A4)
{
}

TPrintReport::~TPrintReport() = default;

void TPrintReport::SetPdfFileNamePicker(TPdfFileNamePicker APicker)
{
    PrintPdfPicker() = std::move(APicker);
}

void TPrintReport::SetPreviewShownHook(TPreviewHook AHook)
{
    PrintPreviewHook() = std::move(AHook);
}

// A page as the layout hands it on: its objects, and the shaped texts that paint them.
struct TPrintPageBuild {
    TPreparedPage Page;
    std::vector<TPrintShapedPtr> Shaped; // per object; empty when not shaping
};

class TPrintReport::TPageSink {
public:
    // Takes a finished page; false stops the layout.
    std::function<bool(int APageIndex, TPrintPageBuild& APage)> Take;
};

void TPrintReport::Prepare(const TPrintDocument& ADocument)
{
    const QString problem = ADocument.Validate();
    if (!problem.isEmpty())
        throw EPrintDocumentError(problem);

    Reset(ADocument.Title);
    FDocument = ADocument;
    ChoosePaper(ADocument.Landscape);
    CountPages();
}

void TPrintReport::Reset(const QString& ATitle)
{
    FTooManyPages = false;
    FPageCount = 0;
    FPrepared = false;
    FTitle = ATitle;
    FDocument = TPrintDocument();
    FLayout = nullptr;
    FPrintTime = PrintDateTime(Now());
}

void TPrintReport::CountPages()
{
    // Counting the pages keeps none of them.
    int pages = 0;
    TPageSink count{[&pages](int, TPrintPageBuild&) {
        ++pages;
        return true;
    }};
    const auto forget = [this] {
        FDocument = TPrintDocument();
        FLayout = nullptr;
    };
    try {
        FTooManyPages = RunLayout(count, false);
    } catch (const Exception&) {
        forget();
        throw;
    } catch (const std::exception&) {
        // Our own layout failing (memory, a broken font set-up) is reported as the report's failure.
        forget();
        throw EPrintReportError(Format(QStringLiteral("Nie udało się przygotować wydruku \"%s\"."), FTitle));
    }
    if (FTooManyPages) {
        forget();
        throw EPrintReportError(Format(QStringLiteral("Wydruk \"%s\" przekracza %d stron."), FTitle, MaxPages));
    }
    FPageCount = pages;
    FPrepared = true;
}

void TPrintReport::ChoosePaper(bool ALandscape)
{
    // Paper of the default printer when there is one, in the asked orientation.
    FPaperSize = QPageSize(QPageSize::A4);
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (!defaultPrinter.isNull() && defaultPrinter.defaultPageSize().isValid())
        FPaperSize = defaultPrinter.defaultPageSize();
    FLandscape = ALandscape;
    QSizeF paperMm = FPaperSize.size(QPageSize::Millimeter);
    if (FLandscape != (paperMm.width() > paperMm.height()))
        paperMm.transpose();
    SetPaperArea(paperMm);
}

void TPrintReport::SetPaperArea(QSizeF APaperMm)
{
    FPrintableWidth = (APaperMm.width() - FMarginsMm.left() - FMarginsMm.right()) * UnitsPerMm;
    FPrintableHeight = (APaperMm.height() - FMarginsMm.top() - FMarginsMm.bottom()) * UnitsPerMm;
}

void TPrintReport::PrepareLayout(const QString& ATitle, const TPrintPageLayoutProc& ALayout)
{
    Reset(ATitle);
    FLayout = ALayout;
    ChoosePaper(false);
    CountPages();
}

bool TPrintReport::RunCallerLayout(TPageSink& ASink) const
{
    int pageIndex = 0;
    bool tooMany = false;
    const TPrintPageTaker take = [&](TPreparedPage& APage) {
        if (pageIndex >= MaxPages) {
            tooMany = true;
            return false;
        }
        TPrintPageBuild build;
        build.Page = std::move(APage);
        return ASink.Take(pageIndex++, build);
    };
    FLayout(FPrintableWidth, FPrintableHeight, take);
    return tooMany;
}

bool TPrintReport::RunLayout(TPageSink& ASink, bool AShape) const
{
    if (FLayout)
        return RunCallerLayout(ASink);
    const TPrintDocument& document = FDocument;
    FDataSets.clear();
    int dataSetCounter = 0;
    const double W = FPrintableWidth;
    const double H = FPrintableHeight;

    const auto oneRow = [](const QString& AText, bool ABold) {
        TPrintRows rows;
        rows.Append({AText}, ABold);
        return rows;
    };
    const auto newDataSet = [&](int AFieldCount, const TPrintRows& ARows, bool ABoldFromRows) {
        FDataSets.push_back(
            TPrintDataSet::CreateShared(QStringLiteral("Dane%1").arg(++dataSetCounter), AFieldCount, ARows, ABoldFromRows));
        return FDataSets.back().get();
    };

    // Page header: title at the left, subtitle at the right, a line under both.
    TPrintBandDef header;
    header.Height = kPrintHeaderHeight;
    header.GrowToTallest = true;
    {
        TPrintObjectDef t;
        t.Width = 0.4 * W;
        t.Height = kPrintLineHeight;
        t.Text = document.Title;
        t.FontSize = 10;
        t.Bold = true;
        t.Align = Qt::AlignLeft | Qt::AlignBottom;
        t.Frame = pfBottom;
        TPrintObjectDef s = t;
        s.Left = 0.4 * W;
        s.Width = 0.6 * W;
        s.Text = document.Subtitle;
        s.FontSize = 8;
        s.Bold = false;
        s.Align = Qt::AlignRight | Qt::AlignBottom;
        header.Objects = {t, s};
    }
    // Bands printed on many pages are shaped once and drawn on each.
    const TPrintBandInstance headerInst = PrintRenderBand(header, AShape);

    // Page footer: footer text with the print time at the left, page numbers at the right.
    TPrintBandDef footer;
    footer.Height = kPrintFooterHeight;
    footer.Stretch = false;
    {
        TPrintObjectDef l;
        l.Width = 0.7 * W;
        l.Height = kPrintFooterHeight;
        l.Text = document.Footer + (document.Footer.isEmpty() ? QString() : QStringLiteral(" - ")) + QStringLiteral("wydrukowano ")
            + FPrintTime;
        l.FontSize = 7;
        l.Frame = pfTop;
        TPrintObjectDef r = l;
        r.Left = 0.7 * W;
        r.Width = 0.3 * W;
        r.Text = kPrintPageNumberText;
        r.Align = Qt::AlignRight | Qt::AlignVCenter;
        r.Expressions = true;
        footer.Objects = {l, r};
    }
    const TPrintBandInstance footerInst = PrintRenderBand(footer, AShape);
    const double bodyBottom = H - kPrintFooterHeight;

    double y = 0;
    bool stopped = false;
    bool tooMany = false;
    int pageIndex = -1;
    bool pageOpen = false;
    TPrintPageBuild page;
    const auto put = [&](const TPrintBandInstance& AInst, double ATop) {
        for (qsizetype i = 0; i < AInst.Objects.size(); ++i) {
            TPrintTextObject o = AInst.Objects.at(i);
            o.Rect.translate(0, ATop);
            page.Page.Objects.append(o);
            if (AShape)
                page.Shaped.push_back(AInst.Shaped[static_cast<size_t>(i)]);
        }
    };
    const auto putHere = [&](const TPrintBandInstance& AInst) {
        put(AInst, y);
        y += AInst.Height;
    };
    // Footers go last on every page, at its foot; then the page leaves the layout.
    const auto finishPage = [&]() {
        put(footerInst, bodyBottom);
        pageOpen = false;
        if (!ASink.Take(pageIndex, page))
            stopped = true;
        page = TPrintPageBuild();
    };
    const auto newPage = [&]() {
        if (pageOpen) {
            finishPage();
            if (stopped)
                return false;
        }
        if (pageIndex + 1 >= MaxPages) {
            tooMany = true;
            stopped = true;
            return false;
        }
        ++pageIndex;
        pageOpen = true;
        y = 0;
        putHere(headerInst);
        return true;
    };
    // Places a band below the previous one; a band that does not fit starts a new page, which
    // repeats AHeading first. A band taller than a whole page is placed on its own page.
    const auto place = [&](const TPrintBandInstance& AInst, const TPrintBandInstance* AHeading) {
        if (y + AInst.Height > bodyBottom && y > headerInst.Height + 0.001) {
            if (!newPage())
                return false;
            if (AHeading)
                putHere(*AHeading);
        }
        putHere(AInst);
        return true;
    };
    // A one-object band (section title, notes) taller than a whole page continues on the next pages
    // line by line instead of running off the sheet.
    const auto placeSplit = [&](const TPrintBandDef& ABand) {
        TPrintBandDef part = ABand;
        TPrintObjectDef& d = part.Objects.first();
        const QFont font = PrintFont(d.FontSize, d.Bold);
        QString rest = ABand.DataSet->Cell(d.Field);
        d.Field = -1;
        while (!stopped) {
            const double room = bodyBottom - y - d.Top - kPrintTextPad - (ABand.Height - d.Top - d.Height);
            QString head;
            QString tail;
            PrintSplitText(rest, font, d.Width - 2 * kPrintTextGap, room, y <= headerInst.Height + 0.001, head, tail);
            if (!head.isEmpty()) {
                d.Text = head;
                putHere(PrintRenderBand(part, AShape));
            }
            if (tail.isEmpty() || !newPage())
                return;
            rest = tail;
        }
    };
    // Every record of a data band; AFirst is the first record already rendered.
    const auto placeRows = [&](const TPrintBandDef& ABand, const TPrintBandInstance* AHeading, const TPrintBandInstance* AFirst) {
        for (int r = 0; r < ABand.DataSet->RecordCount() && !stopped; ++r) {
            ABand.DataSet->SetRecNo(r);
            const TPrintBandInstance inst = r == 0 && AFirst ? *AFirst : PrintRenderBand(ABand, AShape);
            if (ABand.Objects.size() == 1 && inst.Height > bodyBottom - headerInst.Height) {
                placeSplit(ABand);
                continue;
            }
            if (!place(inst, AHeading))
                return;
        }
    };
    const auto tableBand = [&](const QList<TPrintColumn>& AColumns, TPrintDataSet* ADataSet, bool ABold, unsigned AFrame) {
        TPrintBandDef band;
        band.Height = kPrintLineHeight;
        band.DataSet = ADataSet;
        band.GrowToTallest = true;
        band.Objects = PrintColumnObjects(AColumns, W, kPrintLineHeight);
        for (TPrintObjectDef& d : band.Objects) {
            d.Frame = AFrame;
            d.Bold = ABold;
            d.BoldByRow = !ABold;
        }
        return band;
    };

    for (const TPrintSection& section : document.Sections) {
        if (stopped || !newPage())
            break;

        if (!section.Title.isEmpty()) {
            TPrintBandDef band;
            band.Height = kPrintTitleBandHeight;
            band.DataSet = newDataSet(1, oneRow(section.Title, true), true);
            TPrintObjectDef d;
            d.Width = W;
            d.Height = kPrintTitleHeight;
            d.Field = 0;
            d.FontSize = 12;
            d.Bold = true;
            band.Objects = {d};
            placeRows(band, nullptr, nullptr);
        }

        if (!section.Pairs.isEmpty() && !stopped) {
            TPrintRows rows;
            for (const TPrintPair& p : section.Pairs)
                rows.Append({p.Caption, p.Value});
            const QList<TPrintColumn> cols = {TPrintColumn{QString(), 35, TPrintAlign::paLeft},
                                              TPrintColumn{QString(), 65, TPrintAlign::paLeft}};
            placeRows(tableBand(cols, newDataSet(2, rows, false), false, pfNone), nullptr, nullptr);
        }

        if (section.HasTable() && !stopped) {
            TPrintBandDef heading;
            heading.Height = kPrintHeadingHeight;
            heading.GrowToTallest = true;
            heading.Objects = PrintColumnObjects(section.Columns, W, kPrintHeadingHeight);
            for (int i = 0; i < heading.Objects.size(); ++i) {
                TPrintObjectDef& d = heading.Objects[i];
                d.Field = -1;
                d.Text = section.Columns.at(i).Caption;
                d.Bold = true;
                d.Align = Qt::AlignHCenter | Qt::AlignVCenter;
                d.Frame = pfAll;
                d.Background = QColor(237, 237, 237);
            }
            const TPrintBandInstance headingInst = PrintRenderBand(heading, AShape);

            const TPrintBandDef body = tableBand(section.Columns, newDataSet(section.Columns.size(), section.Rows, true), false, pfAll);
            TPrintBandDef totals;
            if (!section.Totals.isEmpty())
                totals = tableBand(section.Columns, newDataSet(section.Columns.size(), section.Totals, false), true, pfAll);

            // The headings stay with the first row that follows them.
            const TPrintBandDef* firstBand = !section.Rows.isEmpty() ? &body : !section.Totals.isEmpty() ? &totals : nullptr;
            TPrintBandInstance first;
            if (firstBand) {
                firstBand->DataSet->SetRecNo(0);
                first = PrintRenderBand(*firstBand, AShape);
            }
            if (y + headingInst.Height + first.Height > bodyBottom && y > headerInst.Height + 0.001 && !newPage())
                break;
            putHere(headingInst);
            placeRows(body, &headingInst, firstBand == &body ? &first : nullptr);
            if (!section.Totals.isEmpty() && !stopped)
                placeRows(totals, &headingInst, firstBand == &totals ? &first : nullptr);
        }

        if (!section.Notes.isEmpty() && !stopped) {
            TPrintBandDef band;
            band.Height = kPrintNotesBandHeight;
            band.DataSet = newDataSet(1, oneRow(section.Notes, false), false);
            TPrintObjectDef d;
            d.Top = kPrintNotesTop;
            d.Width = W;
            d.Height = kPrintLineHeight;
            d.Field = 0;
            d.Align = Qt::AlignLeft | Qt::AlignTop;
            band.Objects = {d};
            placeRows(band, nullptr, nullptr);
        }
    }
    if (pageOpen && !stopped)
        finishPage();
    return tooMany;
}

QString TPrintReport::ObjectText(const TPrintTextObject& AObject, int APageIndex) const
{
    if (!AObject.Expressions)
        return AObject.Text;
    QString t = AObject.Text;
    t.replace(QStringLiteral("[Page#]"), QString::number(APageIndex + 1));
    t.replace(QStringLiteral("[TotalPages#]"), QString::number(FPageCount));
    return t;
}

QString TPrintReport::PreparedText() const
{
    QString out;
    if (!FPrepared)
        return out;
    TPageSink collect{[&](int APageIndex, TPrintPageBuild& APage) {
        for (const TPrintTextObject& o : APage.Page.Objects)
            out += ObjectText(o, APageIndex).trimmed() + QStringLiteral("\r\n");
        return true;
    }};
    RunLayout(collect, false);
    return out;
}

void TPrintReport::VisitPreparedPages(const std::function<bool(int APageIndex, const TPreparedPage& APage)>& AVisit) const
{
    CheckPrepared();
    TPageSink visit{[&](int APageIndex, TPrintPageBuild& APage) { return AVisit(APageIndex, APage.Page); }};
    RunLayout(visit, false);
}

TPreparedPage TPrintReport::PreparedPage(int APageIndex) const
{
    CheckPrepared();
    if (APageIndex < 0 || APageIndex >= FPageCount)
        throw EPrintReportError(QStringLiteral("Wydruk nie ma strony %1.").arg(APageIndex + 1));
    TPreparedPage result;
    TPageSink pick{[&](int AIndex, TPrintPageBuild& APage) {
        if (AIndex < APageIndex)
            return true;
        result = std::move(APage.Page);
        return false;
    }};
    RunLayout(pick, false);
    return result;
}

void TPrintReport::CheckPrepared() const
{
    if (!FPrepared)
        throw EPrintReportError(QStringLiteral("Wydruk nie został przygotowany."));
}

void TPrintReport::PaintPage(QPainter& APainter, int APageIndex, const TPrintPageBuild& APage) const
{
    const QPointF margin(FMarginsMm.left() * UnitsPerMm, FMarginsMm.top() * UnitsPerMm);
    std::unique_ptr<QTextLayout> ownLayout;
    // Frame lines, by the row (y) or column (x) they lie on, in hundredths of a unit: neighbouring cells
    // share edges and continue each other's lines, so each line goes out once and whole.
    std::map<qint64, std::vector<std::pair<qint64, qint64>>> across;
    std::map<qint64, std::vector<std::pair<qint64, qint64>>> down;
    const auto k = [](double AValue) { return qRound64(AValue * 100); };
    const QList<TPrintTextObject>& objects = APage.Page.Objects;
    // The glyphs of the whole page in one run per font: the PDF then opens a text object per font and
    // page instead of one per cell.
    struct TPrintGlyphs {
        QRawFont Font;
        QList<quint32> Indexes;
        QList<QPointF> Positions;
    };
    std::vector<TPrintGlyphs> texts;
    // Backgrounds first: the PDF then switches between fills and text once.
    for (const TPrintTextObject& o : objects)
        if (o.Background.isValid())
            APainter.fillRect(o.Rect.translated(margin), o.Background);
    for (const TPrintPictureObject& p : APage.Page.Pictures)
        if (!p.Image.isNull())
            APainter.drawImage(p.Rect.translated(margin), p.Image);
    for (qsizetype i = 0; i < objects.size(); ++i) {
        const TPrintTextObject& o = objects.at(i);
        const QRectF r = o.Rect.translated(margin);
        const TPrintShaped* shaped = static_cast<size_t>(i) < APage.Shaped.size() ? APage.Shaped[static_cast<size_t>(i)].get() : nullptr;
        const QTextLayout* layout = shaped ? &shaped->Layout : nullptr;
        double textHeight = shaped ? shaped->Height : 0;
        if (!shaped) {
            // Texts with page numbers differ from page to page: shaped here.
            const QString text = ObjectText(o, APageIndex);
            if (!text.isEmpty()) {
                if (!ownLayout)
                    ownLayout = std::make_unique<QTextLayout>(QString(), QFont(), PrintReferenceDevice());
                textHeight = PrintLayoutLines(*ownLayout, text, PrintFont(o.FontSize, PrintStyle(o)), r.width() - 2 * kPrintTextGap, o.Align,
                                              o.Link);
                layout = ownLayout.get();
            }
        }
        if (layout) {
            double top = r.top() + (r.height() - textHeight) / 2;
            if (o.Align & Qt::AlignTop)
                top = r.top() + kPrintTextPad / 2;
            else if (o.Align & Qt::AlignBottom)
                top = r.bottom() - textHeight - kPrintTextPad / 2;
            const QPointF at(r.left() + kPrintTextGap, top);
            if (o.Color.isValid() || o.Underline || !o.Link.isEmpty()) {
                // Drawn on its own: merged runs carry neither colour, underline nor link.
                APainter.save();
                APainter.setPen(o.Color.isValid() ? o.Color : QColor(Qt::black));
                layout->draw(&APainter, at);
                APainter.restore();
            } else
            for (const QGlyphRun& run : layout->glyphRuns()) {
                auto merged = std::find_if(texts.begin(), texts.end(), [&](const TPrintGlyphs& AGlyphs) { return AGlyphs.Font == run.rawFont(); });
                if (merged == texts.end())
                    merged = texts.insert(texts.end(), TPrintGlyphs{run.rawFont(), {}, {}});
                merged->Indexes += run.glyphIndexes();
                for (const QPointF& p : run.positions())
                    merged->Positions.append(p + at);
            }
        }
        if (o.Frame & pfLeft)
            down[k(r.left())].push_back({k(r.top()), k(r.bottom())});
        if (o.Frame & pfRight)
            down[k(r.right())].push_back({k(r.top()), k(r.bottom())});
        if (o.Frame & pfTop)
            across[k(r.top())].push_back({k(r.left()), k(r.right())});
        if (o.Frame & pfBottom)
            across[k(r.bottom())].push_back({k(r.left()), k(r.right())});
    }
    for (const TPrintGlyphs& glyphs : texts) {
        QGlyphRun run;
        run.setRawFont(glyphs.Font);
        run.setGlyphIndexes(glyphs.Indexes);
        run.setPositions(glyphs.Positions);
        APainter.drawGlyphRun(QPointF(0, 0), run);
    }
    // All frame lines of the page go out as one path.
    QPainterPath frames;
    const auto lines = [&frames](std::map<qint64, std::vector<std::pair<qint64, qint64>>>& ALines, bool AAcross) {
        for (auto& [at, spans] : ALines) {
            std::sort(spans.begin(), spans.end());
            for (size_t i = 0; i < spans.size();) {
                qint64 from = spans[i].first, to = spans[i].second;
                for (++i; i < spans.size() && spans[i].first <= to + 1; ++i)
                    to = std::max(to, spans[i].second);
                const double c = at / 100.0;
                frames.moveTo(AAcross ? QPointF(from / 100.0, c) : QPointF(c, from / 100.0));
                frames.lineTo(AAcross ? QPointF(to / 100.0, c) : QPointF(c, to / 100.0));
            }
        }
    };
    lines(across, true);
    lines(down, false);
    APainter.strokePath(frames, QPen(Qt::black, 0.75));
}

void TPrintReport::RenderTo(QPagedPaintDevice* ADevice)
{
    CheckPrepared();
    QPainter painter;
    if (!painter.begin(ADevice))
        throw EPrintReportError(QStringLiteral("Nie można rozpocząć wydruku \"%1\".").arg(FTitle));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(ADevice->logicalDpiX() / 96.0, ADevice->logicalDpiY() / 96.0);
    TPageSink paint{[&](int APageIndex, TPrintPageBuild& APage) {
        if (APageIndex > 0)
            ADevice->newPage();
        PaintPage(painter, APageIndex, APage);
        return true;
    }};
    RunLayout(paint, true);
    painter.end();
}

void TPrintReport::ConfigurePrinter(QPrinter& APrinter) const
{
    APrinter.setFullPage(true);
    APrinter.setPageLayout(QPageLayout(FPaperSize, FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(0, 0, 0, 0)));
    APrinter.setDocName(FTitle);
    APrinter.setCreator(QStringLiteral("QEV Software"));
}

void TPrintReport::ExportToPdf(const QString& AFileName)
{
    CheckPrepared();
    // Written beside the target and moved over it at the end: a failed export keeps the old file.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EPrintReportError(QStringLiteral("Nie można zapisać pliku PDF \"%1\": %2").arg(AFileName, DeviceErrorText(file)));
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(FTitle);
        writer.setCreator(FAuthor);
        writer.setPageLayout(QPageLayout(FPaperSize, FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        RenderTo(&writer);
    }
    if (!file.commit())
        throw EPrintReportError(QStringLiteral("Nie można zapisać pliku PDF \"%1\": %2").arg(AFileName, DeviceErrorText(file)));
}

bool TPrintReport::Print(bool AShowDialog)
{
    CheckPrepared();
    const auto restore = qScopeGuard([this] { FShowPrintDialog = true; });
    FShowPrintDialog = AShowDialog;
    ConfigurePrinter(*FPrinter);
    if (FShowPrintDialog) {
        QPrintDialog dialog(FPrinter.get());
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    RenderTo(FPrinter.get());
    return true;
}

void TPrintReport::ShowPreview()
{
    CheckPrepared();
    EnsureAppTheme();
    ConfigurePrinter(*FPrinter);
    QPrintPreviewDialog dialog(FPrinter.get());
    dialog.setWindowTitle(QStringLiteral("Podgląd wydruku - %1").arg(FTitle));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, &dialog](QPrinter* APrinter) {
        try {
            RenderTo(APrinter);
        } catch (const Exception& e) {
            ShowError(e.Message()); // exceptions must not cross the event loop
        }
    });
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(QStringLiteral("Zapisz jako PDF"));
        pdf->setObjectName(QStringLiteral("actPrintSavePdf"));
        // A tool bar's button takes no focus: the keyboard reaches it by its shortcut.
        pdf->setShortcut(QKeySequence::Save);
        pdf->setShortcutContext(Qt::WindowShortcut);
        pdf->setToolTip(QStringLiteral("Zapisz jako PDF (%1)").arg(pdf->shortcut().toString(QKeySequence::NativeText)));
        // The preview has no status line: the saved file is named beside the button, in the room the bar has
        // (a long path never widens the window; the whole of it is the label's hint).
        auto* saved = new QLabel(bar);
        saved->setObjectName(QStringLiteral("lblPrintSavedPdf"));
        saved->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        saved->setMinimumWidth(0);
        bar->addWidget(saved);
        connect(pdf, &QAction::triggered, &dialog, [this, &dialog, saved] {
            // "FV/1/03/2026" would be read as folders: the file system's form of the name, in the last folder.
            const QString base = AppSafeFileName(FFileName.isEmpty() ? FTitle : FFileName);
            const QString suggested = InAppLastFolder((base.isEmpty() ? QStringLiteral("wydruk") : base) + QStringLiteral(".pdf"));
            const QString name = PrintPdfPicker()
                ? PrintPdfPicker()(&dialog, suggested)
                : QFileDialog::getSaveFileName(&dialog, QStringLiteral("Zapisz wydruk jako PDF"), suggested,
                                               QStringLiteral("Dokument PDF (*.pdf)"));
            if (name.isEmpty())
                return;
            RememberAppFolder(name);
            try {
                ExportToPdf(name);
                saved->setText(QStringLiteral("  Zapisano plik %1").arg(QDir::toNativeSeparators(name)));
                saved->setToolTip(saved->text().trimmed());
            } catch (const Exception& e) {
                saved->clear();
                ShowError(e.Message()); // exceptions must not cross the event loop
            }
        });
    }
    if (PrintPreviewHook())
        QTimer::singleShot(0, &dialog, [&dialog] { PrintPreviewHook()(&dialog); });
    dialog.exec();
}

void TPrintReport::ShowDocument(const TPrintDocument& ADocument)
{
    TPrintReport report;
    report.Prepare(ADocument);
    report.ShowPreview();
}
