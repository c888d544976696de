#pragma once
// The invoice and pro forma printout: lays the print model out on pages (title with dates, parties,
// third parties, correction, the line and VAT tables with headers repeated on every page, the summary with
// the KSeF QR codes, and a page footer on every page), then previews, prints or saves it as PDF.

#include "invoices/model/uInvoice.h"
#include "invoices/windows/uInvoicePrint.h"
#include "platform/rtl/Exception.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TPrintDataSet;
class TPrintReport;
class QWidget;

ARDENO_DECLARE_EXCEPTION(EInvoicePrintError, Exception);

// The rows of one table of the printout; fields "C0", "C1", ...; a marked row prints in italics.
class TInvoicePrintDataSet {
public:
    TInvoicePrintDataSet(const QString& AName, int AFieldCount, const QList<QStringList>& ARows, const QList<bool>& AMarks);
    ~TInvoicePrintDataSet();
    static std::unique_ptr<TInvoicePrintDataSet> CreateRows(const QString& AName, int AFieldCount, const QList<QStringList>& ARows,
                                                            const QList<bool>& AMarks);
    QString Name() const;
    int FieldCount() const;
    int RecordCount() const;
    void SetRecNo(int ARecNo);
    // The current row's text of a field; empty outside the rows or for a name without a field number.
    QString GetValue(const QString& AFieldName) const;
    bool IsMarked() const; // False outside the marks

private:
    std::unique_ptr<TPrintDataSet> FRows;
};

class TInvoicePrintReport : public QObject {
    Q_OBJECT
public:
    explicit TInvoicePrintReport(QObject* AOwner = nullptr);
    ~TInvoicePrintReport() override;

    // Replaces the previous layout and pages; EInvoicePrintError when the pages cannot be prepared.
    void Prepare(const TInvoicePrintData& AData);
    int PageCount() const;
    // Every text object of the prepared pages, trimmed, one per line.
    QString PreparedText() const;
    // The text encoded by the first picture named AObjectName (any case); empty when there is none.
    QString PreparedQrText(const QString& AObjectName) const;
    // A QR code (error correction M, quiet zone of 4 modules), AModuleSize pixels per module.
    static QImage QrBitmap(const QString& AText, int AModuleSize);

    void ShowPreview();
    bool Print(bool AShowDialog);
    void ExportToPdf(const QString& AFileName);
    TPrintReport* Report() const { return FReport.get(); }
    const std::vector<std::unique_ptr<TInvoicePrintDataSet>>& DataSets() const { return FDataSets; }

    static void ShowInvoice(const TInvoice& AInvoice);
    static void SaveInvoicePdf(const TInvoice& AInvoice, const QString& AFileName);
    static void ShowProforma(const TInvoice& AProforma);
    static void SaveProformaPdf(const TInvoice& AProforma, const QString& AFileName);
    // Asks for the PDF file of the invoice; empty when cancelled. Writes nothing.
    static QString AskPdfFile(const TInvoice& AInvoice, const QString& ATitle);

    // The save dialog behind AskPdfFile (tests replace it): title, proposed file name; empty cancels.
    using TPdfFileDialog = std::function<QString(const QString& ATitle, const QString& AProposedName)>;
    static void SetPdfFileDialog(TPdfFileDialog ADialog);
    // Called with every printout shown in the preview (tests replace it); empty: the preview window.
    using TPreviewProc = std::function<void(TInvoicePrintReport& AReport)>;
    static void SetPreviewProc(TPreviewProc AProc);

private:
    struct TLayout;
    void BuildReport(const TInvoicePrintData& AData);

    std::unique_ptr<TPrintReport> FReport;
    std::vector<std::unique_ptr<TInvoicePrintDataSet>> FDataSets;
    std::shared_ptr<TLayout> FLayout;
};

// Fills the registration point with the printout's preview and PDF of invoices and pro formas.
void InstallInvoicePrintout();

// A file name made of AText for users of any system: control characters and "*/:<>?\| replaced by "_".
QString InvoiceSafeFileName(const QString& AText);
