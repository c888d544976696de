/*
 * Turns a finished print model into pages and hands them to the general print report for preview,
 * printing or PDF. Prepare copies the model's rows into data sets, draws the QR images and gives
 * the print report a callback that runs the layout for a printable width and height. The layout
 * describes bands in fixed coordinates, renders each one so that long texts grow, and stacks the
 * results until a page is full. The data sets hold a current row, so a row must be selected before
 * its band is rendered. Output calls work on the pages of the last Prepare, and the static
 * procedures do the whole sequence with a report of their own.
 */
#include "invoices/windows/uInvoicePrintReport.h"

#include "invoices/storage/uInvoiceWindowServices.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/QrCode.h"
#include "ui/print/uPrintReport.h"
#include "ui/uAppFileFolder.h"

#include <QFileDialog>
#include <QPainter>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Data sets

TInvoicePrintDataSet::TInvoicePrintDataSet(const QString& AName, int AFieldCount, const QList<QStringList>& ARows,
                                           const QList<bool>& AMarks)
    : FRows(TPrintDataSet::CreateRows(AName, AFieldCount, ARows, AMarks))
{
}

// Defaulted here and not in the header, where TPrintDataSet is only forward-declared: the
// unique_ptr needs the complete type to delete it.
TInvoicePrintDataSet::~TInvoicePrintDataSet() = default;

std::unique_ptr<TInvoicePrintDataSet> TInvoicePrintDataSet::CreateRows(const QString& AName, int AFieldCount,
                                                                       const QList<QStringList>& ARows, const QList<bool>& AMarks)
{
    return std::make_unique<TInvoicePrintDataSet>(AName, AFieldCount, ARows, AMarks);
}

QString TInvoicePrintDataSet::Name() const { return FRows->Name(); }
int TInvoicePrintDataSet::FieldCount() const { return FRows->FieldCount(); }
int TInvoicePrintDataSet::RecordCount() const { return FRows->RecordCount(); }
void TInvoicePrintDataSet::SetRecNo(int ARecNo) { FRows->SetRecNo(ARecNo); }
QString TInvoicePrintDataSet::GetValue(const QString& AFieldName) const { return FRows->FieldValue(AFieldName); }
// The mark travels as the bold flag of the underlying row; the layout reads it here and turns it
// into italics.
bool TInvoicePrintDataSet::IsMarked() const { return FRows->IsBoldRow(); }

// ---------------------------------------------------------------------------------------------
// Bands

namespace {

constexpr double kInvUnitsPerMm = TPrintReport::UnitsPerMm;
constexpr double kInvQ = 4 * 37.7953;   // side of a QR code
constexpr double kInvT = 57.62;         // top of the QR row in the summary band
// The writer's scale of 0 to 8 maps 3 and 4 to the QR level M.
constexpr int kInvQrEccLevel = 4;
const QString kInvMakerSite = QStringLiteral("www.qevsoftware.pl");

// One text or picture of a band at its design position. Picture decides which of the two
// rectangles counts; the other member stays at its defaults.
struct TInvObject {
    TPrintTextObject Text;     // Rect relative to the band
    bool Picture = false;
    TPrintPictureObject Image; // Rect relative to the band
    bool Grow = false;
    int Field = -1;            // bound to the data set's field "C<n>"
    bool Tagged = false;       // italics of marked rows
};

// The design of a band. Height may leave blank space below the lowest object, and that space is
// kept when the texts grow. DataSet is borrowed and stays null for bands with fixed texts.
struct TInvBand {
    double Height = 0;
    QList<TInvObject> Objects;
    TInvoicePrintDataSet* DataSet = nullptr;
    bool GrowToTallest = false;
};

// A band rendered for one row: texts filled in, sizes final, but coordinates still relative to the
// band, so one instance can be put on several pages.
struct TInvBandInstance {
    double Height = 0;
    QList<TPrintTextObject> Texts;
    QList<TPrintPictureObject> Pictures;
};

// The returned reference points into ABand.Objects and is good only until the next object is added
// to that band, because the list may move its elements. Callers therefore set frames, links and
// colours at once. AlignTop is always added, so a caller wanting another vertical alignment must
// overwrite Align.
TInvObject& InvAddText(TInvBand& ABand, double ALeft, double ATop, double AWidth, double AHeight, const QString& AText,
                       double AFontSize, bool ABold, Qt::Alignment AAlign, bool AGrow)
{
    TInvObject o;
    o.Text.Rect = QRectF(ALeft, ATop, AWidth, AHeight);
    o.Text.Text = AText;
    o.Text.FontSize = AFontSize;
    o.Text.Bold = ABold;
    o.Text.Align = AAlign | Qt::AlignTop;
    o.Grow = AGrow;
    ABand.Objects.append(o);
    return ABand.Objects.last();
}

// Fills the band for the current row of its data set: growing texts take the height of their lines and
// push down what lies below them.
TInvBandInstance InvRenderBand(const TInvBand& ABand)
{
    TInvBandInstance inst;
    const qsizetype n = ABand.Objects.size();
    // growth is how much taller a text becomes than its design height, shift how far an object
    // moves down. Both are indexed like ABand.Objects.
    QList<double> growth(n, 0.0);
    QList<double> shift(n, 0.0);
    QList<TPrintTextObject> texts;
    double defBottom = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const TInvObject& d = ABand.Objects.at(i);
        const QRectF def = d.Picture ? d.Image.Rect : d.Text.Rect;
        defBottom = std::max(defBottom, def.bottom());
        TPrintTextObject t = d.Text;
        // The row's text and the italics must be set before the height is measured, as both can
        // change where lines break. Growth is never negative: a short text keeps its design
        // height.
        if (!d.Picture) {
            if (d.Field >= 0 && ABand.DataSet)
                t.Text = ABand.DataSet->GetValue(QStringLiteral("C%1").arg(d.Field));
            if (d.Tagged && ABand.DataSet)
                t.Italic = ABand.DataSet->IsMarked();
            if (d.Grow)
                growth[i] = std::max(0.0, PrintTextObjectHeight(t) - def.height());
        }
        // Pictures add an entry too, so that texts keeps the same indexes as ABand.Objects.
        texts.append(t);
    }
    // What starts below the foot of a grown object moves down with it.
    for (qsizetype i = 0; i < n; ++i) {
        const QRectF def = ABand.Objects.at(i).Picture ? ABand.Objects.at(i).Image.Rect : ABand.Objects.at(i).Text.Rect;
        for (qsizetype j = 0; j < n; ++j) {
            if (j == i)
                continue;
            const QRectF other = ABand.Objects.at(j).Picture ? ABand.Objects.at(j).Image.Rect : ABand.Objects.at(j).Text.Rect;
            // The 0.001 lets edges that touch count as one above the other despite rounding. The
            // second test keeps two objects of zero height at the same top from pushing each
            // other.
            if (other.bottom() <= def.top() + 0.001 && other.top() < def.top())
                shift[i] = std::max(shift[i], growth[j] + 0.0);
        }
    }
    // Shifts chain: an object below a pushed object goes as far as it does.
    for (int pass = 0; pass < 3; ++pass)
        for (qsizetype i = 0; i < n; ++i) {
            const QRectF def = ABand.Objects.at(i).Picture ? ABand.Objects.at(i).Image.Rect : ABand.Objects.at(i).Text.Rect;
            for (qsizetype j = 0; j < n; ++j) {
                const QRectF other = ABand.Objects.at(j).Picture ? ABand.Objects.at(j).Image.Rect : ABand.Objects.at(j).Text.Rect;
                // Adds the neighbour's own shift to its growth. If the title grows by 20 and the
                // number under it by 10, the loop above gives the notice 20, the larger of the
                // two; here the number's 20 + 10 makes it 30. Each pass settles at least one more
                // link of a chain, in whatever order the objects were added, so a band with deeper
                // stacks of growing texts needs more passes.
                if (j != i && other.bottom() <= def.top() + 0.001 && other.top() < def.top())
                    shift[i] = std::max(shift[i], shift[j] + growth[j]);
            }
        }
    // Used only with GrowToTallest, where the cells of a row must share one height for their
    // frames to line up. For a row designed 17 high with one cell grown to 29, every cell becomes
    // 29 and the band grows by 12.
    double tallest = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (!ABand.Objects.at(i).Picture)
            tallest = std::max(tallest, texts.at(i).Rect.height() + growth[i]);
    double bottom = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const TInvObject& d = ABand.Objects.at(i);
        if (d.Picture) {
            TPrintPictureObject p = d.Image;
            p.Rect.translate(0, shift[i]);
            bottom = std::max(bottom, p.Rect.bottom());
            inst.Pictures.append(p);
            continue;
        }
        TPrintTextObject t = texts.at(i);
        t.Rect.translate(0, shift[i]);
        t.Rect.setHeight(ABand.GrowToTallest ? tallest : t.Rect.height() + growth[i]);
        bottom = std::max(bottom, t.Rect.bottom());
        inst.Texts.append(t);
    }
    // Adds only the distance by which the lowest edge moved, which preserves the design's margin.
    // The parties band is 68 high with texts ending at 61.96; an address grown by 20 ends at 81.96
    // and the band becomes 88.
    inst.Height = ABand.Height + std::max(0.0, bottom - defBottom);
    return inst;
}

// Payment comes first, then the annotations on a single line. "Przelew" with annotations "A" CR LF
// "B" gives "Przelew", a line break and "Adnotacje: A; B". Either part may be empty without
// leaving a blank line.
QString InvJoinAnnotations(const TInvoicePrintData& D)
{
    QString text = D.Payment;
    if (!D.Annotations.isEmpty()) {
        if (!D.Payment.isEmpty())
            text += QStringLiteral("\r\n");
        // replace works in place, so it is applied to a copy and the model stays as it was.
        text += QStringLiteral("Adnotacje: ") + QString(D.Annotations).replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    }
    return text;
}

} // namespace

// The layout of one print model: bands made for the printable width and placed page by page.
struct TInvoicePrintReport::TLayout {
    TInvoicePrintData Data;
    // Both data sets are owned by the report's FDataSets. The layout must not run once that list
    // has been cleared, even if a shared pointer still keeps the layout itself alive.
    TInvoicePrintDataSet* Lines = nullptr;
    TInvoicePrintDataSet* Summary = nullptr;
    QImage QrInvoice;
    QImage QrCertificate;

    void AddQrCode(TInvBand& ABand, double ALeft, double ATop, double ASide, const QString& AName, const QString& ALink,
                   const QImage& AImage, const QString& ACaption) const
    {
        TInvObject o;
        o.Picture = true;
        o.Image.Name = AName;
        o.Image.Rect = QRectF(ALeft, ATop, ASide, ASide);
        o.Image.Image = AImage;
        o.Image.Link = ALink;
        // PreparedQrText reads TagText back, so it must hold exactly the text that was encoded in
        // the image.
        o.Image.TagText = ALink;
        ABand.Objects.append(o);
        // The caption reaches 15.12 beyond the code on both sides, which gives a label wider than
        // the code some room while keeping it centred.
        InvAddText(ABand, ALeft - 15.12, ATop + ASide + 2, ASide + 30.24, 17, ACaption, 7, true, Qt::AlignHCenter, false);
    }

    // Header and data band of a table.
    void AddTable(double W, const QStringList& ACaptions, const QList<double>& AWeights, const QList<Qt::Alignment>& AAligns,
                  TInvoicePrintDataSet* ADataSet, TInvBand& AHeader, TInvBand& AData) const
    {
        // Weights are relative and need no fixed total. The line table's add up to 97, so its name
        // column takes 42/97 of W; the VAT table's equal weights give quarters, or fifths when the
        // VAT in PLN is shown.
        double sum = 0;
        for (double w : AWeights)
            sum += w;
        AHeader.Height = 23.8;
        AHeader.GrowToTallest = true;
        AData.Height = 17;
        AData.GrowToTallest = true;
        AData.DataSet = ADataSet;
        double left = 0;
        for (int i = 0; i < ACaptions.size(); ++i) {
            const double width = AWeights.at(i) / sum * W;
            TInvObject& h = InvAddText(AHeader, left, 3.78, width, 20.4, ACaptions.at(i), 7, true, Qt::AlignHCenter, true);
            // Replaces the top alignment set by InvAddText: cells stretched to the tallest one
            // keep their text centred vertically.
            h.Text.Align = Qt::AlignHCenter | Qt::AlignVCenter;
            h.Text.Frame = pfAll;
            h.Text.Background = QColor(237, 237, 237);
            TInvObject& c = InvAddText(AData, left, 0, width, 17, QString(), 8, false, AAligns.at(i), true);
            c.Text.Align = AAligns.at(i) | Qt::AlignVCenter;
            c.Text.Frame = pfAll;
            // Column i reads field "C<i>", so the captions must stand in the same order as the
            // values BuildReport puts into a row.
            c.Field = i;
            c.Tagged = true;
            // The next column starts at the rounded right edge of this one, which keeps tiny
            // floating-point errors from piling up across the table.
            left = std::round((left + width) * 10000.0) / 10000.0;
        }
    }

    void Run(double W, double AHeight, const TPrintPageTaker& ATake) const
    {
        const TInvoicePrintData& D = Data;
        // The page is split in two halves. In the parties band each column gives up 7.56 at the
        // middle: with W = 700 the seller ends at 342.44 and the buyer starts at 357.56.
        const double H = W / 2;

        // Title band and its children.
        QList<TInvBand> top;
        TInvBand title;
        title.Height = 51;
        InvAddText(title, 0, 0, H, 23.8, D.Title, 14, true, Qt::AlignLeft, true);
        InvAddText(title, 0, 25.5, H, 20.4, D.Number, 11, true, Qt::AlignLeft, true);
        if (!D.Notice.isEmpty())
            InvAddText(title, 0, 47.6, H, 34, D.Notice, 8, true, Qt::AlignLeft, true);
        QStringList dates;
        for (const TInvoicePrintPair& p : D.Dates)
            dates.append(p.Caption + QLatin1Char(' ') + p.Value);
        InvAddText(title, H, 0, H, 51, dates.join(QStringLiteral("\r\n")), 8, false, Qt::AlignRight, true);
        // The list takes a copy, so a band must be complete before it is appended.
        top.append(title);

        TInvBand parties;
        parties.Height = 68;
        InvAddText(parties, 0, 7.56, H - 7.56, 17, QStringLiteral("Sprzedawca"), 9, true, Qt::AlignLeft, false).Text.Frame = pfBottom;
        InvAddText(parties, 0, 27.96, H - 7.56, 34, D.Seller, 9, false, Qt::AlignLeft, true);
        InvAddText(parties, H + 7.56, 7.56, H - 7.56, 17, QStringLiteral("Nabywca"), 9, true, Qt::AlignLeft, false).Text.Frame = pfBottom;
        InvAddText(parties, H + 7.56, 27.96, H - 7.56, 34, D.Buyer, 9, false, Qt::AlignLeft, true);
        top.append(parties);
        if (!D.OtherParties.isEmpty()) {
            TInvBand others;
            others.Height = 17;
            InvAddText(others, 0, 7.56, W, 17, QStringLiteral("Podmioty trzecie: ") + D.OtherParties, 8, false, Qt::AlignLeft, true);
            top.append(others);
        }
        if (!D.Correction.isEmpty()) {
            TInvBand correction;
            correction.Height = 17;
            InvAddText(correction, 0, 7.56, W, 17, D.Correction, 8, true, Qt::AlignLeft, true);
            top.append(correction);
        }

        // Tables.
        TInvBand linesHeader, linesData;
        AddTable(W,
                 {QStringLiteral("Lp."), QStringLiteral("Nazwa towaru lub usługi"), QStringLiteral("Ilość"), QStringLiteral("J.m."),
                  D.PriceCaption, D.ValueCaption, QStringLiteral("Stawka VAT")},
                 {5, 42, 9, 7, 12, 13, 9},
                 {Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter},
                 Lines, linesHeader, linesData);
        QStringList vatCaptions = {QStringLiteral("Stawka VAT"), QStringLiteral("Wartość netto"), QStringLiteral("Kwota VAT"),
                                   QStringLiteral("Wartość brutto")};
        QList<double> vatWeights = {15, 15, 15, 15};
        QList<Qt::Alignment> vatAligns = {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
        // The fifth column depends on the same flag as the fifth field of the rows in BuildReport;
        // the two must change together.
        if (D.ShowVatPln) {
            vatCaptions.append(QStringLiteral("VAT w zł"));
            vatWeights.append(15);
            vatAligns.append(Qt::AlignRight);
        }
        TInvBand vatHeader, vatData;
        AddTable(W, vatCaptions, vatWeights, vatAligns, Summary, vatHeader, vatData);

        // Summary band.
        TInvBand summary;
        summary.Height = 204;
        // Width kept free at the right for the codes: one code, or two with a gap of 45.36. For W
        // = 700 the texts at the left get 533.70 with one code and 337.16 with two, which is where
        // the caption of the certificate code begins.
        const double R = D.CertificateQrUrl.isEmpty() ? kInvQ : 2 * kInvQ + 45.36;
        InvAddText(summary, 0, 7.56, W, 17,
                   Format(QStringLiteral("Razem netto: %s   VAT: %s   brutto: %s %s"), D.TotalNet, D.TotalVat, D.TotalGross, D.CurrencyCode), 9,
                   false, Qt::AlignRight, false);
        InvAddText(summary, 0, 24.56, W, 22.1, Format(QStringLiteral("Do zapłaty: %s %s"), D.AmountDue, D.CurrencyCode), 12, true,
                   Qt::AlignRight, false);
        InvAddText(summary, 0, kInvT, W - R - 15.12, 51, InvJoinAnnotations(D), 8, false, Qt::AlignLeft, true);
        // The certificate code is placed only beside an invoice code. BuildReport draws the images
        // under the same nested conditions, so no code is placed without its bitmap.
        if (!D.QrUrl.isEmpty()) {
            AddQrCode(summary, W - kInvQ, kInvT, kInvQ, QStringLiteral("KodQRWeryfikacjiFaktury"), D.QrUrl, QrInvoice, D.QrLabel);
            if (!D.CertificateQrUrl.isEmpty())
                AddQrCode(summary, W - 2 * kInvQ - 45.36, kInvT, kInvQ, QStringLiteral("KodQRCertyfikatu"), D.CertificateQrUrl, QrCertificate,
                          D.CertificateQrLabel);
            TInvObject& link = InvAddText(summary, 0, kInvT + kInvQ + 23.8, W, 17, QStringLiteral("Weryfikacja faktury w KSeF: ") + D.QrUrl, 6,
                                          false, Qt::AlignRight, true);
            link.Text.Link = D.QrUrl;
        }
        QString ksef;
        if (!D.KsefNumber.isEmpty())
            ksef = QStringLiteral("Numer KSeF: ") + D.KsefNumber;
        if (!D.KsefNote.isEmpty())
            ksef += (ksef.isEmpty() ? QString() : QStringLiteral("\r\n")) + D.KsefNote;
        // Starts 3.4 below the design foot of the annotations, so when they grow this text moves
        // down with them.
        if (!ksef.isEmpty())
            InvAddText(summary, 0, kInvT + 54.4, W - R - 15.12, 17, ksef, 8, true, Qt::AlignLeft, true);
        if (!D.Footer.isEmpty()) {
            // The footer text goes below everything else: under the KSeF number and note when
            // there is no code, otherwise under the verification link. With a code it starts at
            // 57.62 + 151.18 + 44.2 = 253.0 and the band becomes 270.0 high; without one it ends
            // at 152.82 and the 204 stays.
            const double F = D.QrUrl.isEmpty() ? 78.2 : kInvQ + 44.2;
            InvAddText(summary, 0, kInvT + F, W, 17, D.Footer, 7, false, Qt::AlignLeft, true).Text.Frame = pfTop;
            summary.Height = std::max(summary.Height, kInvT + F + 17);
        }

        // Page footer.
        TInvBand footer;
        footer.Height = 20.4;
        InvAddText(footer, 0, 0, W / 4, 17, QStringLiteral("Solvik - QEV Software"), 6, false, Qt::AlignLeft, false).Text.Frame = pfTop;
        TInvObject& site = InvAddText(footer, W / 4, 0, W / 4, 17, kInvMakerSite, 6, false, Qt::AlignLeft, false);
        site.Text.Frame = pfTop;
        site.Text.Underline = true;
        site.Text.Color = QColor(Qt::blue);
        site.Text.Link = QStringLiteral("https://") + kInvMakerSite;
        TInvObject& pageNo = InvAddText(footer, W / 2, 0, W / 2, 17, QStringLiteral("Strona [Page#] z [TotalPages#]"), 6, false,
                                        Qt::AlignRight, false);
        pageNo.Text.Frame = pfTop;
        // The same rendered footer goes on every page, so the page number remains a placeholder in
        // the text and this flag marks it as an expression.
        pageNo.Text.Expressions = true;
        const TInvBandInstance footerInst = InvRenderBand(footer);
        // The footer's texts do not grow, so its design height can be reserved on every page.
        const double bodyBottom = AHeight - footer.Height;

        // Pages.
        TPreparedPage page;
        double y = 0;
        // Set when the page taker returns false. Every step then returns false up to Run, and no
        // further page is built.
        bool stopped = false;
        const auto put = [&](const TInvBandInstance& AInst, double ATop) {
            // Objects are copied before they are moved, because the header and footer instances
            // are put again on later pages.
            for (TPrintTextObject t : AInst.Texts) {
                t.Rect.translate(0, ATop);
                page.Objects.append(t);
            }
            for (TPrintPictureObject p : AInst.Pictures) {
                p.Rect.translate(0, ATop);
                page.Pictures.append(p);
            }
        };
        // Closes the current page: adds the footer, hands the page over and starts an empty one at
        // y = 0. The result tells whether to go on.
        const auto newPage = [&]() {
            put(footerInst, bodyBottom);
            if (!ATake(page))
                stopped = true;
            page = TPreparedPage();
            y = 0;
            return !stopped;
        };
        // A band that does not fit goes to a new page, which first repeats AHeading.
        const auto place = [&](const TInvBandInstance& AInst, const TInvBandInstance* AHeading) {
            // A band taller than a whole page is still put at the top of an empty page; without
            // the test on y it would ask for new pages forever.
            if (y + AInst.Height > bodyBottom && y > 0.001) {
                if (!newPage())
                    return false;
                if (AHeading) {
                    put(*AHeading, y);
                    y += AHeading->Height;
                }
            }
            put(AInst, y);
            y += AInst.Height;
            return true;
        };
        const auto table = [&](const TInvBand& AHeader, const TInvBand& AData) {
            const TInvBandInstance header = InvRenderBand(AHeader);
            const int rows = AData.DataSet->RecordCount();
            AData.DataSet->SetRecNo(0);
            // The first row is rendered in advance because its grown height decides whether the
            // header fits here. An empty table gives height 0 and prints just its header.
            const TInvBandInstance first = rows > 0 ? InvRenderBand(AData) : TInvBandInstance();
            // The header stays with the row that follows it.
            if (y + header.Height + first.Height > bodyBottom && y > 0.001 && !newPage())
                return false;
            put(header, y);
            y += header.Height;
            for (int r = 0; r < rows; ++r) {
                // InvRenderBand reads whichever row is current, so the row must be selected right
                // before it is rendered.
                AData.DataSet->SetRecNo(r);
                if (!place(r == 0 ? first : InvRenderBand(AData), &header))
                    return false;
            }
            return true;
        };
        for (const TInvBand& band : top)
            if (!place(InvRenderBand(band), nullptr))
                return;
        if (!table(linesHeader, linesData) || !table(vatHeader, vatData))
            return;
        if (!place(InvRenderBand(summary), nullptr))
            return;
        // Hands over the last page, which no overflowing band has closed. Nothing follows, so the
        // result does not matter.
        newPage();
    }
};

// ---------------------------------------------------------------------------------------------
// Report

namespace {

// Created on first use and returned by reference so that the setter can replace it. An empty
// function means the built-in dialog.
TInvoicePrintReport::TPdfFileDialog& InvPdfFileDialog()
{
    static TInvoicePrintReport::TPdfFileDialog dialog;
    return dialog;
}

TInvoicePrintReport::TPreviewProc& InvPreviewProc()
{
    static TInvoicePrintReport::TPreviewProc proc;
    return proc;
}

} // namespace

TInvoicePrintReport::TInvoicePrintReport(QObject* AOwner)
    : QObject(AOwner)
    , FReport(std::make_unique<TPrintReport>())
{
    FReport->SetMargins(QMarginsF(12, 10, 12, 10));
    FReport->SetAuthor(QStringLiteral("QEV Software"));
}

TInvoicePrintReport::~TInvoicePrintReport()
{
    // The print report goes first: the layout callback it was given leads to the data sets through
    // plain pointers.
    FReport.reset();
    FDataSets.clear();
}

QImage TInvoicePrintReport::QrBitmap(const QString& AText, int AModuleSize)
{
    TQrMatrix matrix;
    QString error;
    TQrEncodeOptions options;
    options.Utf8 = true;
    options.EccLevel = kInvQrEccLevel;
    options.Margin = 4;
    if (!EncodeQrCode(AText, options, matrix, error) || matrix.Width <= 0 || matrix.Height <= 0)
        throw EInvoicePrintError(QStringLiteral("Nie udało się utworzyć kodu QR weryfikacji faktury.")
                                 + (error.isEmpty() ? QString() : QLatin1Char(' ') + error));
    // Zero or negative sizes count as one pixel per module. A matrix 41 modules wide at 8 pixels
    // gives an image of 328 pixels.
    const int module = std::max(1, AModuleSize);
    QImage image(matrix.Width * module, matrix.Height * module, QImage::Format_RGB888);
    // A new QImage has undefined pixels, so the light modules must be painted too, here all at
    // once. The image is sized by the matrix alone, so the quiet zone has to come from the
    // encoder's margin.
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < matrix.Height; ++y)
        for (int x = 0; x < matrix.Width; ++x)
            if (matrix.Dark(x, y))
                painter.fillRect(x * module, y * module, module, module, Qt::black);
    return image;
}

void TInvoicePrintReport::BuildReport(const TInvoicePrintData& AData)
{
    // The old layout is dropped before its data sets. FLayout is set again only at the end, so if
    // a QR code cannot be made the report counts as unprepared and PageCount returns 0.
    FLayout.reset();
    FDataSets.clear();
    auto layout = std::make_shared<TLayout>();
    layout->Data = AData;
    QList<QStringList> lines;
    QList<bool> marks;
    for (const TInvoicePrintLine& l : AData.Lines) {
        lines.append({l.No, l.Name, l.Quantity, l.UnitName, l.Price, l.Value, l.Rate});
        marks.append(l.Before);
    }
    FDataSets.push_back(TInvoicePrintDataSet::CreateRows(QStringLiteral("Pozycje"), 7, lines, marks));
    // The plain pointer survives the next push_back: the vector may move its unique_ptrs, but the
    // data sets stay where they are.
    layout->Lines = FDataSets.back().get();
    QList<QStringList> summary;
    for (const TInvoicePrintSummary& s : AData.Summary) {
        QStringList row = {s.Rate, s.Net, s.Vat, s.Gross};
        if (AData.ShowVatPln)
            row.append(s.VatPln);
        summary.append(row);
    }
    // The summary has no marks, so IsMarked returns false for its rows and they print upright.
    FDataSets.push_back(TInvoicePrintDataSet::CreateRows(QStringLiteral("Podsumowanie"), AData.ShowVatPln ? 5 : 4, summary, {}));
    layout->Summary = FDataSets.back().get();
    if (!AData.QrUrl.isEmpty()) {
        layout->QrInvoice = QrBitmap(AData.QrUrl, 8);
        if (!AData.CertificateQrUrl.isEmpty())
            layout->QrCertificate = QrBitmap(AData.CertificateQrUrl, 8);
    }
    FLayout = layout;
}

void TInvoicePrintReport::Prepare(const TInvoicePrintData& AData)
{
    // Kept outside the try, so an error from the QR code reaches the caller with its own message
    // and not inside the one below.
    BuildReport(AData);
    // The callback holds its own share of the layout and does not refer to this report.
    const std::shared_ptr<TLayout> layout = FLayout;
    try {
        FReport->SetFileName(AData.Number);
        // Trimming removes the space that would be left over when the title or the number is
        // empty.
        FReport->PrepareLayout((AData.Title + QLatin1Char(' ') + AData.Number).trimmed(),
                               [layout](double AWidth, double AHeight, const TPrintPageTaker& ATake) { layout->Run(AWidth, AHeight, ATake); });
    } catch (const Exception& e) {
        const QString errors = e.Message().trimmed();
        throw EInvoicePrintError(Format(QStringLiteral("Nie udało się przygotować wydruku faktury %s.%s"), AData.Number,
                                        errors.isEmpty() ? QString() : QLatin1Char(' ') + errors));
    }
}

int TInvoicePrintReport::PageCount() const
{
    return FLayout ? FReport->PageCount() : 0;
}

QString TInvoicePrintReport::PreparedText() const
{
    return FLayout ? FReport->PreparedText() : QString();
}

QString TInvoicePrintReport::PreparedQrText(const QString& AObjectName) const
{
    if (!FLayout || FReport->PageCount() == 0)
        return QString();
    QString result;
    FReport->VisitPreparedPages([&](int, const TPreparedPage& APage) {
        for (const TPrintPictureObject& p : APage.Pictures)
            if (p.Name.compare(AObjectName, Qt::CaseInsensitive) == 0) {
                // Returning false ends the visit at the first match; true goes on to the next
                // page. The link is used only when the picture has no tag text.
                result = p.TagText.isEmpty() ? p.Link : p.TagText;
                return false;
            }
        return true;
    });
    return result;
}

void TInvoicePrintReport::ShowPreview()
{
    if (InvPreviewProc()) {
        InvPreviewProc()(*this);
        return;
    }
    FReport->ShowPreview();
}

bool TInvoicePrintReport::Print(bool AShowDialog)
{
    return FReport->Print(AShowDialog);
}

void TInvoicePrintReport::ExportToPdf(const QString& AFileName)
{
    FReport->ExportToPdf(AFileName);
}

namespace {

// A fresh report for every call of the class procedures.
void InvPrintOnce(const TInvoicePrintData& AData, const std::function<void(TInvoicePrintReport&)>& AOutput)
{
    // The report is destroyed on return, so AOutput must finish with it and keep no reference to
    // it.
    TInvoicePrintReport report;
    report.Prepare(AData);
    AOutput(report);
}

} // namespace

void TInvoicePrintReport::ShowInvoice(const TInvoice& AInvoice)
{
    InvPrintOnce(TInvoicePrintBuilder::Build(AInvoice), [](TInvoicePrintReport& AReport) { AReport.ShowPreview(); });
}

void TInvoicePrintReport::SaveInvoicePdf(const TInvoice& AInvoice, const QString& AFileName)
{
    InvPrintOnce(TInvoicePrintBuilder::Build(AInvoice), [&](TInvoicePrintReport& AReport) { AReport.ExportToPdf(AFileName); });
}

void TInvoicePrintReport::ShowProforma(const TInvoice& AProforma)
{
    InvPrintOnce(TInvoicePrintBuilder::BuildProforma(AProforma), [](TInvoicePrintReport& AReport) { AReport.ShowPreview(); });
}

void TInvoicePrintReport::SaveProformaPdf(const TInvoice& AProforma, const QString& AFileName)
{
    InvPrintOnce(TInvoicePrintBuilder::BuildProforma(AProforma), [&](TInvoicePrintReport& AReport) { AReport.ExportToPdf(AFileName); });
}

// Passing an empty function brings back the built-in dialog.
void TInvoicePrintReport::SetPdfFileDialog(TPdfFileDialog ADialog)
{
    InvPdfFileDialog() = std::move(ADialog);
}

void TInvoicePrintReport::SetPreviewProc(TPreviewProc AProc)
{
    InvPreviewProc() = std::move(AProc);
}

QString TInvoicePrintReport::AskPdfFile(const TInvoice& AInvoice, const QString& ATitle)
{
    QString name = AInvoice.Number;
    // An invoice without a number is proposed under its KsefNumber, which for an external invoice
    // is kept in a field of its own.
    if (name.isEmpty())
        name = AInvoice.External ? AInvoice.ExternalKsefNumber : AInvoice.Ksef.KsefNumber;
    // Numbers often contain slashes, which would be read as folders: "FV/12/5" is proposed as
    // "FV_12_5.pdf".
    const QString proposed = InvoiceSafeFileName(name) + QStringLiteral(".pdf");
    // A replacement dialog bypasses the rest, so the last folder is neither used nor changed.
    if (InvPdfFileDialog())
        return InvPdfFileDialog()(ATitle, proposed);
    QFileDialog dialog(nullptr, ATitle, AppLastFolder(), QStringLiteral("Plik PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(InAppLastFolder(proposed));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // The folder is remembered only after a file was accepted; cancelling leaves the previous one.
    RememberAppFolder(dialog.selectedFiles().first());
    return dialog.selectedFiles().first();
}

// Must run before the invoice windows use these entries. Calling it again just stores the same
// functions.
void InstallInvoicePrintout()
{
    TInvoiceWindowServices& services = InvoiceWindowServices();
    services.ShowInvoice = &TInvoicePrintReport::ShowInvoice;
    services.SaveInvoicePdf = &TInvoicePrintReport::SaveInvoicePdf;
    services.ShowProforma = &TInvoicePrintReport::ShowProforma;
    services.SaveProformaPdf = &TInvoicePrintReport::SaveProformaPdf;
}

QString InvoiceSafeFileName(const QString& AText)
{
    QString out = AText;
    // Characters are replaced one for one in a copy, so the length stays the same and an empty
    // text stays empty. Different texts can give the same name: "A/1" and "A:1" both become "A_1".
    for (QChar& c : out)
        if (c.unicode() < 0x20 || QStringLiteral("\"*/:<>?\\|").contains(c))
            c = QLatin1Char('_');
    return out;
}
