/*
 * Builds the print document of a statement from input that is already calculated; nothing is read
 * from the database here. Document adds the sections in print order: the introduction as label and
 * value pairs, the balance and the income part, the optional parts, then the notes. Each part with
 * amounts goes through StPrintPositions, which first decides which lines to show and then writes
 * the rows. The statement's InThousands flag is passed to all of those parts, so they share one
 * unit.
 */
#include "ledger/statements/uKrStatementPrint.h"

#include "ledger/statements/uKrStatementCalculator.h"
#include "platform/rtl/Format.h"

namespace {

QString StPrintText(const TKrStatementXmlInput& AInput, const char* AKey)
{
    return TKrStatementTextArrayHelper::TextOf(AInput.Texts, QString::fromLatin1(AKey));
}

QString StPrintAmount(Currency AAmount, bool AThousands)
{
    return AThousands ? PrintInteger(TKrStatementCalculator::RoundToThousands(AAmount)) : PrintAmount(AAmount);
}

// Works in two passes over the same indexes: the first fills the list of visible lines from the
// exact amounts, the second prints the visible ones. A line is visible when it is required, has an
// amount in either year, or has a visible child.
void StPrintPositions(TPrintDocument& ADocument, const QString& ACaption, const TKrStatementLines& ALines,
                      bool AThousands)
{
    TPrintSection section = TPrintSection::Make(ACaption);
    section.AddColumn(QStringLiteral("Symbol"), 10, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Pozycja"), 52, TPrintAlign::paLeft);
    section.AddColumn(QStringLiteral("Rok bieżący"), 18, TPrintAlign::paRight);
    section.AddColumn(QStringLiteral("Rok poprzedni"), 18, TPrintAlign::paRight);
    // Unlike the file, a line under half a thousand still prints (as 0): no rounding before the test.
    QList<bool> shown(ALines.size(), false);
    // Goes from the end so that a mark can climb several levels in one pass, which needs parents
    // to stand before their children in ALines. With lines A, A_I and A_I_1 at 0, 1 and 2 and an
    // amount only in the last, index 2 marks 1 and then index 1 marks 0. A forward loop would have
    // left A hidden.
    for (qsizetype i = ALines.size() - 1; i >= 0; --i) {
        const TKrStatementLine& line = ALines.at(i);
        if (line.Position.Required || !line.Value().IsZero() || !line.Previous.IsZero())
            shown[i] = true;
        if (shown.at(i) && !line.Position.Parent.isEmpty()) {
            // A parent code that is not in the list is ignored, and the line itself still prints.
            const int parent = TKrStatementLineArrayHelper::IndexOf(ALines, line.Position.Parent);
            if (parent >= 0)
                shown[parent] = true;
        }
    }
    // The visibility list was built for ALines, so the converted list must keep the same number
    // and order of lines.
    const TKrStatementLines printed = AThousands ? TKrStatementCalculator::InThousands(ALines) : ALines;
    for (qsizetype i = 0; i < printed.size(); ++i) {
        if (!shown.at(i))
            continue;
        const TKrStatementLine& line = printed.at(i);
        // The hierarchy shows as two spaces a level: a line of level 3 starts with 6 spaces.
        const QString name = QString(2 * line.Position.Level, QLatin1Char(' ')) + line.Position.Name;
        // A container has no amount of its own, so its amount cells stay blank instead of showing
        // zero. It gets the same row flag as a line of level 0.
        if (line.Position.Container)
            section.AddRow({line.DisplayCode(), name, QString(), QString()}, true);
        else
            section.AddRow({line.DisplayCode(), name, StPrintAmount(line.Value(), AThousands),
                            StPrintAmount(line.Previous, AThousands)},
                           line.Position.Level == 0);
    }
    section.Notes = AThousands ? QStringLiteral("Kwoty w tysiącach złotych.") : QStringLiteral("Kwoty w złotych.");
    AddPrintSection(ADocument, section);
}

} // namespace

TPrintDocument TKrStatementPrint::Document(const TKrStatementXmlInput& AInput)
{
    const TKrStatement& statement = AInput.Statement;
    const bool thousands = statement.InThousands;
    // The short name stands in when the full name is empty or only blanks; the result serves both
    // the subtitle and the introduction.
    QString company = AInput.Company.Name.trimmed();
    if (company.isEmpty())
        company = AInput.Company.ShortName.trimmed();

    TPrintDocument doc = TPrintDocument::Make(QStringLiteral("Sprawozdanie finansowe"),
                                              Format(QStringLiteral("%s - rok obrotowy %s - %s"), company,
                                                     AInput.Year.DisplayName(), statement.Schema().Caption()),
                                              false);
    doc.Footer = QStringLiteral("Sprawozdanie finansowe - stan: ") + KrStatementStateCaption(statement.State);

    TPrintSection intro = TPrintSection::Make(QStringLiteral("Wprowadzenie do sprawozdania finansowego"));
    intro.AddPair(QStringLiteral("Nazwa jednostki"), company);
    // Trimming removes the joining space when the street or the house number is missing. A flat
    // number is added after a slash: "Polna", "5" and "3" give "Polna 5/3".
    QString address = (StPrintText(AInput, "ULICA") + u' ' + StPrintText(AInput, "NR_DOMU")).trimmed();
    const QString flat = StPrintText(AInput, "NR_LOKALU");
    if (!flat.isEmpty())
        address += u'/' + flat;
    intro.AddPair(QStringLiteral("Siedziba"),
                  Format(QStringLiteral("%s, %s %s (gmina %s, powiat %s, woj. %s)"), address,
                         StPrintText(AInput, "KOD_POCZTOWY"), StPrintText(AInput, "MIEJSCOWOSC"),
                         StPrintText(AInput, "GMINA"), StPrintText(AInput, "POWIAT"),
                         StPrintText(AInput, "WOJEWODZTWO")));
    intro.AddPair(QStringLiteral("NIP"), AInput.Company.Nip);
    if (!AInput.CompanyData.Krs.isEmpty())
        intro.AddPair(QStringLiteral("KRS"), AInput.CompanyData.Krs);
    intro.AddPair(QStringLiteral("Forma prawna"), KrLegalFormCaption(AInput.CompanyData.LegalForm));
    if (statement.Structure == kssOther)
        intro.AddPair(QStringLiteral("Podstawowa działalność (PKD)"), StPrintText(AInput, "PKD"));
    intro.AddPair(QStringLiteral("Okres objęty sprawozdaniem"),
                  Format(QStringLiteral("%s - %s"), PrintDate(AInput.Year.DateFrom), PrintDate(AInput.Year.DateTo)));
    // Only "2" selects the text about no continuation; "1", an empty text or any other value
    // prints the going concern assumption.
    intro.AddPair(QStringLiteral("Kontynuacja działalności"),
                  StPrintText(AInput, "KONTYNUACJA").trimmed() == u"2"
                      ? QStringLiteral("bez założenia kontynuowania działalności")
                      : QStringLiteral("sprawozdanie sporządzono przy założeniu kontynuowania działalności"));
    // The same coding as above; the description of the circumstances is printed only with "2".
    intro.AddPair(QStringLiteral("Zagrożenie kontynuacji"),
                  StPrintText(AInput, "ZAGROZENIE").trimmed() == u"2"
                      ? QStringLiteral("istnieją okoliczności wskazujące na zagrożenie: ")
                            + StPrintText(AInput, "ZAGROZENIE_OPIS")
                      : QStringLiteral("nie istnieją okoliczności wskazujące na zagrożenie"));
    if (statement.Structure == kssMicro || statement.Structure == kssSmall)
        intro.AddPair(QStringLiteral("Zastosowane uproszczenia"), StPrintText(AInput, "UPROSZCZENIA"));
    intro.AddPair(QStringLiteral("Metody wyceny aktywów i pasywów"), StPrintText(AInput, "ZASADY_WYCENY"));
    intro.AddPair(QStringLiteral("Ustalenie wyniku finansowego"), StPrintText(AInput, "ZASADY_WYNIKU"));
    intro.AddPair(QStringLiteral("Sposób sporządzenia sprawozdania"), StPrintText(AInput, "ZASADY_SPORZADZENIA"));
    if (!StPrintText(AInput, "ZASADY_POZOSTALE").isEmpty())
        intro.AddPair(QStringLiteral("Pozostałe zasady"), StPrintText(AInput, "ZASADY_POZOSTALE"));
    intro.AddPair(QStringLiteral("Średnioroczne zatrudnienie"), StPrintText(AInput, "ZATRUDNIENIE"));
    // A missing flag prints as subject to audit, because only "2" gives the other text.
    intro.AddPair(QStringLiteral("Badanie przez biegłego rewidenta"),
                  StPrintText(AInput, "BADANIE").trimmed() == u"2" ? QStringLiteral("nie podlega")
                                                                    : QStringLiteral("podlega"));
    AddPrintSection(doc, intro);

    StPrintPositions(doc, QStringLiteral("Bilans"), AInput.Balance, thousands);
    StPrintPositions(doc, KrStatementPartCaption(statement.IncomePart()), AInput.Income, thousands);
    // The optional parts need both the option switched on and lines to print, so a part without
    // lines leaves no empty table.
    if (AInput.Options.EquityChanges && !AInput.Equity.isEmpty())
        StPrintPositions(doc, KrStatementPartCaption(kspEquity), AInput.Equity, thousands);
    // The caption comes from the first line, since the lines know which cash flow method they were
    // made for. The emptiness test must stay before the call of first().
    if (AInput.Options.CashFlow != kcmNone && !AInput.CashFlow.isEmpty())
        StPrintPositions(doc, KrStatementPartCaption(AInput.CashFlow.first().Position.Part), AInput.CashFlow,
                         thousands);
    if (AInput.Options.TaxReconciliation && !AInput.Tax.isEmpty())
        StPrintPositions(doc, KrStatementPartCaption(kspIncomeTax), AInput.Tax, thousands);

    TPrintSection notes = TPrintSection::Make(QStringLiteral("Informacja dodatkowa"));
    notes.AddColumn(QStringLiteral("Lp."), 6, TPrintAlign::paRight);
    notes.AddColumn(QStringLiteral("Opis"), 70, TPrintAlign::paLeft);
    notes.AddColumn(QStringLiteral("Załącznik"), 24, TPrintAlign::paLeft);
    // Items are numbered by their place in the list and not by their stored Lp, so the printed
    // numbers run 1, 2, 3 without gaps.
    int lp = 0;
    for (const TKrStatementNote& note : AInput.Notes)
        notes.AddRow({QString::number(++lp), note.Description, note.HasFile() ? note.FileName : QString()});
    // Without items the section still appears, with this remark under its headings.
    if (AInput.Notes.isEmpty())
        notes.Notes = QStringLiteral("Brak pozycji informacji dodatkowej.");
    AddPrintSection(doc, notes);
    return doc;
}
