#include "ui/print/uPrintReport.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QAction>
#include <QFileDialog>
#include <QScopeGuard>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextLayout>
#include <QTextOption>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

// ---------------------------------------------------------------------------------------------
// Data sets

std::unique_ptr<TPrintDataSet> TPrintDataSet::CreateRows(const QString& AName, int AFieldCount,
                                                         const QList<QStringList>& ARows, const QList<bool>& ABold)
{
    auto ds = std::make_unique<TPrintDataSet>();
    ds->FName = AName;
    ds->FFieldCount = AFieldCount;
    ds->FRows = ARows;
    ds->FBold = ABold;
    return ds;
}

QString TPrintDataSet::FieldValue(const QString& AFieldName) const
{
    if (FRecNo < 0 || FRecNo >= FRows.size())
        return QString();
    bool ok = false;
    const int index = AFieldName.size() > 1 && AFieldName.at(0) == QLatin1Char('C') ? AFieldName.mid(1).toInt(&ok) : -1;
    if (!ok || index < 0)
        return QString();
    const QStringList& cells = FRows.at(FRecNo);
    return index < cells.size() ? cells.at(index) : QString();
}

bool TPrintDataSet::IsBoldRow() const
{
    return FRecNo >= 0 && FRecNo < FBold.size() && FBold.at(FRecNo);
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

QFont PrintFont(double APointSize, bool ABold)
{
    // A handful of sizes serve every report; building a QFont each time costs more than the lookup.
    thread_local QHash<int, QFont> cache;
    const int key = qRound(APointSize * 10) * 2 + (ABold ? 1 : 0);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return it.value();
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(APointSize);
    f.setBold(ABold);
    f.setHintingPreference(QFont::PreferNoHinting);
    cache.insert(key, f);
    return f;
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
double PrintLayoutLines(QTextLayout& ALayout, const QString& AText, const QFont& AFont, double AWidth, Qt::Alignment AAlign)
{
    ALayout.setText(PrintLayoutText(AText));
    ALayout.setFont(AFont);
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

struct TPrintObjectDef {
    double Left = 0, Top = 0, Width = 0, Height = 0;
    QString Text;      // fixed text when FieldName is empty
    QString FieldName; // "C<n>" of the band's data set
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
    QList<TPrintTextObject> Objects; // Rect relative to the band's top
};

// Fills the band for the current record of its data set, the way it is printed.
TPrintBandInstance PrintRenderBand(const TPrintBandDef& ABand)
{
    TPrintBandInstance inst;
    inst.Objects.reserve(ABand.Objects.size());
    double defBottom = 0, grownBottom = 0, tallest = 0;
    for (const TPrintObjectDef& d : ABand.Objects) {
        TPrintTextObject o;
        o.Text = d.FieldName.isEmpty() || !ABand.DataSet ? d.Text : ABand.DataSet->FieldValue(d.FieldName);
        o.Bold = d.Bold;
        if (d.BoldByRow && ABand.DataSet)
            o.Bold = ABand.DataSet->IsBoldRow();
        o.FontSize = d.FontSize;
        o.Align = d.Align;
        o.Frame = d.Frame;
        o.Background = d.Background;
        o.Expressions = d.Expressions;
        double h = d.Height;
        if (ABand.Stretch && d.Grow)
            h = std::max(h, PrintTextHeight(o.Text, PrintFont(o.FontSize, o.Bold), d.Width - 2 * kPrintTextGap) + kPrintTextPad);
        o.Rect = QRectF(d.Left, d.Top, d.Width, h);
        tallest = std::max(tallest, h);
        defBottom = std::max(defBottom, d.Top + d.Height);
        inst.Objects.append(o);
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
        d.FieldName = QStringLiteral("C%1").arg(i);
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

void TPrintReport::Prepare(const TPrintDocument& ADocument)
{
    const QString problem = ADocument.Validate();
    if (!problem.isEmpty())
        throw EPrintDocumentError(problem);

    QList<TPreparedPage> pages;
    FTooManyPages = false;
    FPages.clear();
    FPrepared = false;
    FTitle = ADocument.Title;
    try {
        BuildAndLayout(ADocument, pages, FTooManyPages);
    } catch (const Exception&) {
        throw;
    } catch (const std::exception&) {
        // Our own layout failing (memory, a broken font set-up) is reported as the report's failure.
        throw EPrintReportError(Format(QStringLiteral("Nie udało się przygotować wydruku \"%s\"."), ADocument.Title));
    }
    if (FTooManyPages)
        throw EPrintReportError(Format(QStringLiteral("Wydruk \"%s\" przekracza %d stron."), ADocument.Title, MaxPages));
    FPages = std::move(pages);
    FPrepared = true;
}

void TPrintReport::BuildAndLayout(const TPrintDocument& ADocument, QList<TPreparedPage>& APages, bool& ATooManyPages)
{
    FDataSets.clear();
    int dataSetCounter = 0;
    const QString printTime = PrintDateTime(Now());

    // Paper of the default printer when there is one, in the document's orientation.
    FPaperSize = QPageSize(QPageSize::A4);
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (!defaultPrinter.isNull() && defaultPrinter.defaultPageSize().isValid())
        FPaperSize = defaultPrinter.defaultPageSize();
    FLandscape = ADocument.Landscape;
    QSizeF paperMm = FPaperSize.size(QPageSize::Millimeter);
    if (FLandscape != (paperMm.width() > paperMm.height()))
        paperMm.transpose();
    const double W = (paperMm.width() - 2 * MarginMm) * UnitsPerMm;
    const double H = (paperMm.height() - 2 * MarginMm) * UnitsPerMm;
    FPrintableWidth = W;

    const auto newDataSet = [&](int AFieldCount, const QList<QStringList>& ARows, const QList<bool>& ABold) {
        FDataSets.push_back(
            TPrintDataSet::CreateRows(QStringLiteral("Dane%1").arg(++dataSetCounter), AFieldCount, ARows, ABold));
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
        t.Text = ADocument.Title;
        t.FontSize = 10;
        t.Bold = true;
        t.Align = Qt::AlignLeft | Qt::AlignBottom;
        t.Frame = pfBottom;
        TPrintObjectDef s = t;
        s.Left = 0.4 * W;
        s.Width = 0.6 * W;
        s.Text = ADocument.Subtitle;
        s.FontSize = 8;
        s.Bold = false;
        s.Align = Qt::AlignRight | Qt::AlignBottom;
        header.Objects = {t, s};
    }
    const TPrintBandInstance headerInst = PrintRenderBand(header);

    // Page footer: footer text with the print time at the left, page numbers at the right.
    TPrintBandDef footer;
    footer.Height = kPrintFooterHeight;
    footer.Stretch = false;
    {
        TPrintObjectDef l;
        l.Width = 0.7 * W;
        l.Height = kPrintFooterHeight;
        l.Text = ADocument.Footer + (ADocument.Footer.isEmpty() ? QString() : QStringLiteral(" - "))
            + QStringLiteral("wydrukowano ") + printTime;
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
    const TPrintBandInstance footerInst = PrintRenderBand(footer);
    const double bodyBottom = H - kPrintFooterHeight;

    double y = 0;
    bool stopped = false;
    const auto put = [&](const TPrintBandInstance& AInst) {
        for (TPrintTextObject o : AInst.Objects) {
            o.Rect.translate(0, y);
            APages.last().Objects.append(o);
        }
        y += AInst.Height;
    };
    const auto newPage = [&]() {
        if (APages.size() >= MaxPages) {
            ATooManyPages = true;
            stopped = true;
            return false;
        }
        APages.append(TPreparedPage());
        y = 0;
        put(headerInst);
        return true;
    };
    // Places a band below the previous one; a band that does not fit starts a new page, which
    // repeats AHeading first. A band taller than a whole page is placed on its own page.
    const auto place = [&](const TPrintBandInstance& AInst, const TPrintBandInstance* AHeading) {
        if (y + AInst.Height > bodyBottom && y > headerInst.Height + 0.001) {
            if (!newPage())
                return false;
            if (AHeading)
                put(*AHeading);
        }
        put(AInst);
        return true;
    };
    // Every record of a data band.
    // A one-object band (section title, notes) taller than a whole page continues on the next pages
    // line by line instead of running off the sheet.
    const auto placeSplit = [&](const TPrintBandDef& ABand) {
        TPrintBandDef part = ABand;
        TPrintObjectDef& d = part.Objects.first();
        const QFont font = PrintFont(d.FontSize, d.Bold);
        QString rest = ABand.DataSet->FieldValue(d.FieldName);
        d.FieldName.clear();
        while (!stopped) {
            const double room = bodyBottom - y - d.Top - kPrintTextPad - (ABand.Height - d.Top - d.Height);
            QString head;
            QString tail;
            PrintSplitText(rest, font, d.Width - 2 * kPrintTextGap, room, y <= headerInst.Height + 0.001, head, tail);
            if (!head.isEmpty()) {
                d.Text = head;
                put(PrintRenderBand(part));
            }
            if (tail.isEmpty() || !newPage())
                return;
            rest = tail;
        }
    };
    const auto placeRows = [&](const TPrintBandDef& ABand, const TPrintBandInstance* AHeading) {
        for (int r = 0; r < ABand.DataSet->RecordCount() && !stopped; ++r) {
            ABand.DataSet->SetRecNo(r);
            const TPrintBandInstance inst = PrintRenderBand(ABand);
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

    for (const TPrintSection& section : ADocument.Sections) {
        if (stopped || !newPage())
            break;

        if (!section.Title.isEmpty()) {
            TPrintBandDef band;
            band.Height = kPrintTitleBandHeight;
            band.DataSet = newDataSet(1, {QStringList{section.Title}}, {true});
            TPrintObjectDef d;
            d.Width = W;
            d.Height = kPrintTitleHeight;
            d.FieldName = QStringLiteral("C0");
            d.FontSize = 12;
            d.Bold = true;
            band.Objects = {d};
            placeRows(band, nullptr);
        }

        if (!section.Pairs.isEmpty() && !stopped) {
            QList<QStringList> rows;
            for (const TPrintPair& p : section.Pairs)
                rows.append(QStringList{p.Caption, p.Value});
            const QList<TPrintColumn> cols = {TPrintColumn{QString(), 35, TPrintAlign::paLeft},
                                              TPrintColumn{QString(), 65, TPrintAlign::paLeft}};
            placeRows(tableBand(cols, newDataSet(2, rows, {}), false, pfNone), nullptr);
        }

        if (section.HasTable() && !stopped) {
            TPrintBandDef heading;
            heading.Height = kPrintHeadingHeight;
            heading.GrowToTallest = true;
            heading.Objects = PrintColumnObjects(section.Columns, W, kPrintHeadingHeight);
            for (int i = 0; i < heading.Objects.size(); ++i) {
                TPrintObjectDef& d = heading.Objects[i];
                d.FieldName.clear();
                d.Text = section.Columns.at(i).Caption;
                d.Bold = true;
                d.Align = Qt::AlignHCenter | Qt::AlignVCenter;
                d.Frame = pfAll;
                d.Background = QColor(237, 237, 237);
            }
            const TPrintBandInstance headingInst = PrintRenderBand(heading);

            QList<QStringList> bodyRows;
            QList<bool> bodyBold;
            for (const TPrintRow& r : section.Rows) {
                bodyRows.append(r.Cells);
                bodyBold.append(r.Bold);
            }
            const TPrintBandDef body = tableBand(section.Columns, newDataSet(section.Columns.size(), bodyRows, bodyBold), false, pfAll);
            TPrintBandDef totals;
            if (!section.Totals.isEmpty()) {
                QList<QStringList> totalRows;
                for (const TPrintRow& r : section.Totals)
                    totalRows.append(r.Cells);
                totals = tableBand(section.Columns, newDataSet(section.Columns.size(), totalRows, {}), true, pfAll);
            }

            // The headings stay with the first row that follows them.
            double firstRow = 0;
            const TPrintBandDef* firstBand = !section.Rows.isEmpty() ? &body : !section.Totals.isEmpty() ? &totals : nullptr;
            if (firstBand) {
                firstBand->DataSet->SetRecNo(0);
                firstRow = PrintRenderBand(*firstBand).Height;
            }
            if (y + headingInst.Height + firstRow > bodyBottom && y > headerInst.Height + 0.001 && !newPage())
                break;
            put(headingInst);
            placeRows(body, &headingInst);
            if (!section.Totals.isEmpty() && !stopped)
                placeRows(totals, &headingInst);
        }

        if (!section.Notes.isEmpty() && !stopped) {
            TPrintBandDef band;
            band.Height = kPrintNotesBandHeight;
            band.DataSet = newDataSet(1, {QStringList{section.Notes}}, {});
            TPrintObjectDef d;
            d.Top = kPrintNotesTop;
            d.Width = W;
            d.Height = kPrintLineHeight;
            d.FieldName = QStringLiteral("C0");
            d.Align = Qt::AlignLeft | Qt::AlignTop;
            band.Objects = {d};
            placeRows(band, nullptr);
        }
    }

    // Footers go last on every page, at its foot.
    for (TPreparedPage& page : APages)
        for (TPrintTextObject o : footerInst.Objects) {
            o.Rect.translate(0, bodyBottom);
            page.Objects.append(o);
        }
}

QString TPrintReport::ObjectText(const TPrintTextObject& AObject, int APageIndex) const
{
    if (!AObject.Expressions)
        return AObject.Text;
    QString t = AObject.Text;
    t.replace(QStringLiteral("[Page#]"), QString::number(APageIndex + 1));
    t.replace(QStringLiteral("[TotalPages#]"), QString::number(FPages.size()));
    return t;
}

QString TPrintReport::PreparedText() const
{
    QString out;
    for (int p = 0; p < FPages.size(); ++p)
        for (const TPrintTextObject& o : FPages.at(p).Objects)
            out += ObjectText(o, p).trimmed() + QStringLiteral("\r\n");
    return out;
}

void TPrintReport::CheckPrepared() const
{
    if (!FPrepared)
        throw EPrintReportError(QStringLiteral("Wydruk nie został przygotowany."));
}

void TPrintReport::PaintPage(QPainter& APainter, int APageIndex) const
{
    const double margin = MarginMm * UnitsPerMm;
    QTextLayout layout(QString(), QFont(), PrintReferenceDevice());
    // All frame lines of the page go out as one path: one stroke instead of a state change per line.
    QPainterPath frames;
    std::set<std::array<qint64, 4>> drawn; // neighbouring cells share edges: each is stroked once
    for (const TPrintTextObject& o : FPages.at(APageIndex).Objects) {
        const QRectF r = o.Rect.translated(margin, margin);
        if (o.Background.isValid())
            APainter.fillRect(r, o.Background);
        const QString text = ObjectText(o, APageIndex);
        if (!text.isEmpty()) {
            const QFont font = PrintFont(o.FontSize, o.Bold);
            const double textHeight = PrintLayoutLines(layout, text, font, r.width() - 2 * kPrintTextGap, o.Align);
            double top = r.top() + (r.height() - textHeight) / 2;
            if (o.Align & Qt::AlignTop)
                top = r.top() + kPrintTextPad / 2;
            else if (o.Align & Qt::AlignBottom)
                top = r.bottom() - textHeight - kPrintTextPad / 2;
            layout.draw(&APainter, QPointF(r.left() + kPrintTextGap, top));
        }
        const auto line = [&frames, &drawn](QPointF AFrom, QPointF ATo) {
            const auto k = [](double AValue) { return qRound64(AValue * 100); };
            if (!drawn.insert({k(AFrom.x()), k(AFrom.y()), k(ATo.x()), k(ATo.y())}).second)
                return;
            frames.moveTo(AFrom);
            frames.lineTo(ATo);
        };
        if (o.Frame & pfLeft)
            line(r.topLeft(), r.bottomLeft());
        if (o.Frame & pfTop)
            line(r.topLeft(), r.topRight());
        if (o.Frame & pfRight)
            line(r.topRight(), r.bottomRight());
        if (o.Frame & pfBottom)
            line(r.bottomLeft(), r.bottomRight());
    }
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
    for (int p = 0; p < FPages.size(); ++p) {
        if (p > 0)
            ADevice->newPage();
        PaintPage(painter, p);
    }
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
    if (!file.open(QIODevice::WriteOnly))
        throw EPrintReportError(QStringLiteral("Nie można zapisać pliku PDF \"%1\": %2").arg(AFileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(1200);
        writer.setTitle(FTitle);
        writer.setCreator(QStringLiteral("QEV Software"));
        writer.setPageLayout(QPageLayout(FPaperSize, FLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
        RenderTo(&writer);
    }
    if (!file.commit())
        throw EPrintReportError(QStringLiteral("Nie można zapisać pliku PDF \"%1\": %2").arg(AFileName, file.errorString()));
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
        connect(pdf, &QAction::triggered, &dialog, [this, &dialog] {
            const QString suggested = FTitle + QStringLiteral(".pdf");
            const QString name = PrintPdfPicker()
                ? PrintPdfPicker()(&dialog, suggested)
                : QFileDialog::getSaveFileName(&dialog, QStringLiteral("Zapisz wydruk jako PDF"), suggested,
                                               QStringLiteral("Dokument PDF (*.pdf)"));
            if (name.isEmpty())
                return;
            try {
                ExportToPdf(name);
            } catch (const Exception& e) {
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
