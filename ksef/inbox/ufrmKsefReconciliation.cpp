/*
 * Checks one company's month against KSeF and shows the findings in a read-only grid. Execute
 * creates the form on the stack, Initialize stores the scope and calls Run, and Run replaces
 * FResult and refills the grid and the summary from it. Print builds its document from the stored
 * FResult without a new check, so the paper matches what the last Run showed. Initialize has to
 * come first, because Run works with the stored connection, company and period.
 */
#include "ksef/inbox/ufrmKsefReconciliation.h"

#include "db/uAppDateText.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "ui/print/uPrintReport.h"

#include <QLabel>
#include <QPushButton>

TfrmKsefReconciliation::TfrmKsefReconciliation(QWidget* AOwner) : TAppCodeForm(AOwner, QStringLiteral("Uzgodnienie z KSeF"))
{
    setWindowTitle(QStringLiteral("Uzgodnienie z KSeF"));
    resize(1200, 560);
    FSummary = AddLabel(Body(), QString(), true);
    FSummary->setWordWrap(true);
    FView = AddGrid(Body(), 400);
    Body()->SetItemStretch(FView, 1);
    SetupReadOnlyGrid(FView);
    // The columns must be added in the order of TColumn, because Run addresses cells by those
    // indexes. The loop below adds the two amount columns, which take the places of rcProgram and
    // rcKsef.
    AddGridColumn(FView, QStringLiteral("Waga"), TGridValueType::String, 80);
    AddGridColumn(FView, QStringLiteral("Rodzaj"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Dokument"), TGridValueType::String, 120);
    AddGridColumn(FView, QStringLiteral("Kontrahent"), TGridValueType::String, 170);
    AddGridColumn(FView, QStringLiteral("Numer KSeF"), TGridValueType::String, 240);
    for (const QString& caption : {QStringLiteral("W programie"), QStringLiteral("W KSeF")})
        AddGridAmountColumn(FView, caption, 90);
    AddGridColumn(FView, QStringLiteral("Opis"), TGridValueType::String, 420);
    SetGridStretchColumn(FView, rcMessage);

    FRunButton = AddFooterButton(QStringLiteral("Sprawdź ponownie"), TAppIcon::aiVerify, [this] { Run(); });
    FPrintButton = AddFooterButton(QStringLiteral("Drukuj"), TAppIcon::aiPrint, [this] { Print(); });
    AddFooterButton(QStringLiteral("Zamknij"), TAppIcon::aiExit, [this] { done(QDialog::Rejected); }, QDialog::Rejected);
    // The default printer opens the report view. The member is public, so a caller can put another
    // function here before Print runs.
    FPrinter = [](const TPrintDocument& ADocument) { TPrintReport::ShowDocument(ADocument); };
}

QWidget* TfrmKsefReconciliation::InitialFocus()
{
    return FView;
}

void TfrmKsefReconciliation::Initialize(TDbConnection* AConnection, const TCompany& ACompany, int AYear, int AMonth, bool ACashMethod)
{
    FConnection = AConnection;
    FCompany = ACompany;
    FYear = AYear;
    FMonth = AMonth;
    FCashMethod = ACashMethod;
    // The month is padded to two digits, so March 2026 reads "03.2026".
    SetTitle(Format(QStringLiteral("Uzgodnienie z KSeF - %.2d.%d"), AMonth, AYear),
             Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText()));
    Run();
}

void TfrmKsefReconciliation::Run()
{
    TKsefReconciliation check(FConnection, FCompany.Id);
    FResult = check.Check(FYear, FMonth, FCashMethod);
    FView->BeginUpdate();
    SetGridRowCount(FView, static_cast<int>(FResult.Issues.size()));
    for (int i = 0; i < FResult.Issues.size(); ++i) {
        const TKsefReconciliationIssue& issue = FResult.Issues[i];
        SetGridValue(FView, i, rcSeverity, KsefIssueSeverityText(KsefIssueSeverityOf(issue.Kind)));
        SetGridValue(FView, i, rcKind, KsefIssueKindText(issue.Kind));
        SetGridValue(FView, i, rcDocument, issue.Document);
        SetGridValue(FView, i, rcCounterparty, issue.Counterparty);
        SetGridValue(FView, i, rcKsefNumber, issue.KsefNumber);
        // An issue without amounts gets an empty QVariant, which keeps "no amount" apart from a
        // real zero.
        SetGridValue(FView, i, rcProgram, issue.HasAmounts ? QVariant::fromValue(issue.ProgramAmount) : QVariant());
        SetGridValue(FView, i, rcKsef, issue.HasAmounts ? QVariant::fromValue(issue.KsefAmount) : QVariant());
        SetGridValue(FView, i, rcMessage, issue.Message);
    }
    FView->EndUpdate();
    QString summary = FResult.Summary();
    // A SyncedTo of 0 means there is no download time to show, so the sentence is left out instead
    // of printing a zero date.
    if (FResult.SyncedTo != 0)
        summary += Format(QStringLiteral(" Faktury z KSeF pobrano do %s."), DateTimeToText(FResult.SyncedTo));
    FSummary->setText(summary);
    // The status takes the bare summary, without the download time added for the label, and is
    // flagged as an error when the result has errors.
    SetStatus(FResult.Summary(), FResult.HasErrors());
}

QString TfrmKsefReconciliation::SummaryText() const
{
    return FSummary->text();
}

bool TfrmKsefReconciliation::Print()
{
    try {
        const TPrintDocument doc = FResult.ToPrintDocument(FCompany.ShortName);
        if (FPrinter)
            FPrinter(doc);
        return true;
    } catch (const std::exception& e) {
        // The program's own Exception already holds its message as a QString. Other standard
        // exceptions only offer what(), whose bytes are decoded with the local code page.
        const auto* own = dynamic_cast<const Exception*>(&e);
        SetStatus(own ? own->Message() : QString::fromLocal8Bit(e.what()), true);
        return false;
    }
}

void TfrmKsefReconciliation::Execute(TDbConnection* AConnection, const TCompany& ACompany, int AYear, int AMonth, bool ACashMethod)
{
    TfrmKsefReconciliation form(nullptr);
    form.Initialize(AConnection, ACompany, AYear, AMonth, ACashMethod);
    form.exec();
}
