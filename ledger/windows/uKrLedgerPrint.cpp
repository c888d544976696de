/*
 * Turns ledger report records into print documents. The journal, the turnover sheet and the
 * account card each fill one section with label pairs, columns, rows and totals, then attach it to
 * a new document. The journal goes through a builder that writes its heading once, takes lines in
 * one or more batches and closes with the totals. Cells are matched to columns by position alone,
 * so a change to the columns must be repeated in every row and total of that section. Amounts are
 * printed as the records give them; only the totals of the turnover sheet are added up here.
 */
#include "ledger/windows/uKrLedgerPrint.h"

namespace {

QString KrPrintPosition(int AJournalLp)
{
    // Position 0 marks a document without a journal number, printed as still being in the buffer.
    return AJournalLp == 0 ? QStringLiteral("bufor") : QString::number(AJournalLp);
}

QString KrPrintProof(const QString& AKind, const QString& ANumber)
{
    // Trimming drops the joining space when either part is empty: kind "FV" with no number gives
    // "FV", not "FV ".
    return (AKind + QLatin1Char(' ') + ANumber).trimmed();
}

// Four empty cells, a caption and the two sides: the layout of the journal's own rows.
QStringList KrJournalSumRow(const QString& ACaption, Currency ADebit, Currency ACredit)
{
    // Seven cells for the seven journal columns, so the caption falls under "Opis / konto". The
    // sides go straight to PrintAmount, without the blanking of zeros that PrintKrAmount does.
    return {QString(), QString(), QString(), QString(), ACaption, PrintAmount(ADebit), PrintAmount(ACredit)};
}

} // namespace

QString PrintKrAmount(Currency AValue)
{
    return AValue == Currency() ? QString() : PrintAmount(AValue);
}

QString PrintKrBalance(Currency AValue)
{
    if (AValue == Currency())
        return QString();
    if (AValue > Currency())
        return PrintAmount(AValue) + QStringLiteral(" Wn");
    // The suffix replaces the minus sign: a balance of -150 is printed as 150 on the Ma side.
    return PrintAmount(AValue.Abs()) + QStringLiteral(" Ma");
}

TKrJournalPrintBuilder::TKrJournalPrintBuilder(const QString& ASubtitle, const QString& AScope)
    : FSubtitle(ASubtitle), FScope(AScope), FSection(TPrintSection::Make(QStringLiteral("Dziennik - ") + AScope))
{
}

void TKrJournalPrintBuilder::Start(const TKrJournalReport& AReport)
{
    // Add and Finish both call this, so the flag keeps the heading and columns from being written
    // again with each batch. It also lets a journal with no lines get its heading, from Finish.
    if (FStarted)
        return;
    FStarted = true;
    TPrintSection& s = FSection;
    s.AddPair(QStringLiteral("Zakres"), FScope);
    s.AddPair(QStringLiteral("Dokumenty"),
              AReport.ApprovedOnly ? QStringLiteral("zatwierdzone") : QStringLiteral("zatwierdzone i w buforze"));
    s.AddColumn(QStringLiteral("Poz."), 6, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Data ks."), 10, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Dokument"), 16, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Dowód"), 16, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Opis / konto"), 40, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Wn"), 14, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Ma"), 14, TPrintAlign::paRight);
    // Stands before the first document, so that the running totals printed below it have a visible
    // starting point.
    s.AddRow(KrJournalSumRow(QStringLiteral("Z przeniesienia (od początku roku)"), AReport.CarriedDebit,
                             AReport.CarriedCredit),
             true);
}

void TKrJournalPrintBuilder::Add(const TKrJournalReport& AReport, const TKrJournalLines& ALines)
{
    Start(AReport);
    TPrintSection& s = FSection;
    for (qsizetype i = 0; i < ALines.size(); ++i) {
        const TKrJournalLine& l = ALines[i];
        // A change of DocumentId opens a new document row. The comparison looks only inside this
        // batch, which is why a document must not be split between two calls: its second part
        // would get a heading of its own.
        if (i == 0 || l.DocumentId != ALines[i - 1].DocumentId)
            s.AddRow({KrPrintPosition(l.JournalLp), PrintDate(l.PostingDate), l.Number,
                      KrPrintProof(l.DocumentKind, l.DocumentNumber), l.DocumentDescription, QString(), QString()});
        // The indent sets posting lines apart from the document row above them, as both use the
        // same column.
        QString text = QStringLiteral("   ") + (l.AccountNumber + QLatin1Char(' ') + l.AccountName).trimmed();
        if (!l.Description.isEmpty())
            text += QStringLiteral(" - ") + l.Description;
        // Added only for lines with a currency code, for example " (100,00 EUR)" if that is how
        // PrintAmount writes the amount. The Wn and Ma columns still show Amount.
        if (!l.CurrencyCode.isEmpty())
            text += QStringLiteral(" (%1 %2)").arg(PrintAmount(l.CurrencyAmount), l.CurrencyCode);
        s.AddRow({QString(), QString(), QString(), QString(), text,
                  l.Side == ksDebit ? PrintAmount(l.Amount) : QString(),
                  l.Side == ksCredit ? PrintAmount(l.Amount) : QString()});
        // The last line of a document closes it with the cumulative totals that this line carries.
        // The size test must come first, because it stops the lookup of the next line from running
        // past the end.
        if (i + 1 == ALines.size() || ALines[i + 1].DocumentId != l.DocumentId)
            s.AddRow(KrJournalSumRow(QStringLiteral("Narastająco od początku roku"), l.CumulativeDebit,
                                     l.CumulativeCredit),
                     true);
    }
}

TPrintDocument TKrJournalPrintBuilder::Finish(const TKrJournalReport& AReport)
{
    Start(AReport);
    TPrintSection& s = FSection;
    // Totals are added to the builder's own section, not to a copy, so Finish belongs at the very
    // end and is to be called once. The order reads as a sum: the range, what was carried forward,
    // then both together.
    s.AddTotal(KrJournalSumRow(QStringLiteral("Obroty zakresu (dokumentów: %1)").arg(AReport.DocumentCount),
                               AReport.TotalDebit, AReport.TotalCredit));
    s.AddTotal(KrJournalSumRow(QStringLiteral("Z przeniesienia"), AReport.CarriedDebit, AReport.CarriedCredit));
    s.AddTotal(KrJournalSumRow(QStringLiteral("Razem od początku roku"), AReport.EndDebit(), AReport.EndCredit()));
    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Dziennik"), FSubtitle, true);
    AddPrintSection(doc, s);
    return doc;
}

TPrintDocument KrJournalPrintDocument(const TKrJournalReport& AReport, const QString& ASubtitle, const QString& AScope)
{
    TKrJournalPrintBuilder builder(ASubtitle, AScope);
    // The whole report goes in as a single batch, so this route and the batch-by-batch one produce
    // the same rows.
    builder.Add(AReport, AReport.Lines);
    return builder.Finish(AReport);
}

TPrintDocument KrTurnoversPrintDocument(const TKrTurnovers& ATurnovers, const QString& ATitle, const QString& ASubtitle,
                                        const QString& AScope)
{
    TPrintDocument doc = TPrintDocument::Make(ATitle, ASubtitle, true);
    TPrintSection s = TPrintSection::Make(ATitle + QStringLiteral(" - ") + AScope);
    s.AddPair(QStringLiteral("Zakres"), AScope);
    s.AddColumn(QStringLiteral("Konto"), 12, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Nazwa"), 28, TPrintAlign::paLeft);
    // These eight captions, the values array and the sums array share one order: Wn at even
    // indexes, Ma at the odd index that follows. The agreement check below relies on it too.
    for (const char* caption : {"BO Wn", "BO Ma", "Obroty Wn", "Obroty Ma", "Od pocz. roku Wn", "Od pocz. roku Ma",
                                "Saldo Wn", "Saldo Ma"})
        s.AddColumn(QString::fromUtf8(caption), 11, TPrintAlign::paRight);

    Currency sums[8];
    for (const TKrTurnover& t : ATurnovers) {
        const Currency values[8] = {t.OpeningDebit,     t.OpeningCredit,     t.PeriodDebit,   t.PeriodCredit,
                                    t.CumulativeDebit, t.CumulativeCredit, t.DebitBalance(), t.CreditBalance()};
        QStringList cells{t.AccountNumber, t.AccountName};
        for (int i = 0; i < 8; ++i) {
            // Zeros are left blank in account rows, while the total row prints all eight sums.
            cells << PrintKrAmount(values[i]);
            sums[i] = sums[i] + values[i];
        }
        // First-level accounts get the same row flag that the journal gives its carried and
        // cumulative rows.
        s.AddRow(cells, t.Level == 1);
    }
    QStringList total{QStringLiteral("Razem"), QStringLiteral("kont: %1").arg(ATurnovers.size())};
    for (const Currency& sum : sums)
        total << PrintAmount(sum);
    s.AddTotal(total);
    // Each Wn sum is compared with its Ma partner, and one differing pair is enough to fail. With
    // period turnovers of 1000 and 900 the result is false even if the other three pairs match. An
    // empty list gives zeros throughout and so agrees.
    const bool agree = sums[0] == sums[1] && sums[2] == sums[3] && sums[4] == sums[5] && sums[6] == sums[7];
    s.Notes = agree ? QStringLiteral("Kontrola: sumy stron Wn i Ma są zgodne.")
                    : QStringLiteral("Uwaga: sumy stron Wn i Ma nie są zgodne - sprawdź zestawienie (np. pominięte "
                                     "konta pozabilansowe).");
    AddPrintSection(doc, s);
    return doc;
}

TPrintDocument KrLedgerPrintDocument(const TKrLedger& ALedger, const QString& ASubtitle, const QString& AScope)
{
    TPrintDocument doc =
        TPrintDocument::Make(QStringLiteral("Kartoteka konta ") + ALedger.Account.Number, ASubtitle, true);
    const QString account = (ALedger.Account.Number + QLatin1Char(' ') + ALedger.Account.Name).trimmed();
    TPrintSection s = TPrintSection::Make(account);
    s.AddPair(QStringLiteral("Konto"), account);
    s.AddPair(QStringLiteral("Zakres"), AScope);
    s.AddPair(QStringLiteral("Bilans otwarcia"), QStringLiteral("Wn %1, Ma %2")
                                                     .arg(PrintAmount(ALedger.OpeningDebit),
                                                          PrintAmount(ALedger.OpeningCredit)));
    // The opening figures appear twice on purpose: above as two separate sides, here as one net
    // balance marked with its side.
    s.AddPair(QStringLiteral("Saldo początkowe"), PrintKrBalance(ALedger.OpeningBalance()));
    s.AddColumn(QStringLiteral("Data ks."), 10, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Poz."), 6, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Dokument"), 15, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Dowód"), 15, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Opis"), 30, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Konto"), 12, TPrintAlign::paLeft);
    s.AddColumn(QStringLiteral("Wn"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Ma"), 12, TPrintAlign::paRight);
    s.AddColumn(QStringLiteral("Saldo"), 14, TPrintAlign::paRight);
    // The running balance is taken from each line and not accumulated here, so the lines have to
    // be printed in the order in which they were calculated.
    for (const TKrLedgerLine& l : ALedger.Lines)
        s.AddRow({PrintDate(l.PostingDate), KrPrintPosition(l.JournalLp), l.Number,
                  KrPrintProof(l.DocumentKind, l.DocumentNumber), l.Description, l.AccountNumber,
                  PrintKrAmount(l.Debit), PrintKrAmount(l.Credit), PrintKrBalance(l.Balance)});
    // Filler for the unused cells, which keeps both total rows at nine cells. Turnovers fill the
    // Wn and Ma columns and leave the balance empty; the closing balance does the opposite.
    const QString e;
    s.AddTotal({e, e, e, e, QStringLiteral("Obroty zakresu"), e, PrintAmount(ALedger.TotalDebit),
                PrintAmount(ALedger.TotalCredit), e});
    s.AddTotal({e, e, e, e, QStringLiteral("Saldo końcowe"), e, e, e, PrintKrBalance(ALedger.ClosingBalance())});
    AddPrintSection(doc, s);
    return doc;
}
