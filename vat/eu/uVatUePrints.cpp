/*
 * Turns a summary information or its correction into a print document with one tabular section.
 * VatUePrintDocument sets the title, the header pairs, the columns and the rows, and adds the
 * finished section at the end. VatUeFilePrintDocument rebuilds a document from the stored XML and
 * hands it to the same function, so both sources print alike. The helpers of the unnamed namespace
 * turn single items into cell text, and nothing is kept between calls.
 */
#include "vat/eu/uVatUePrints.h"

#include <QStringList>

namespace {

// Indexed by month minus one: month 3 reads at(2), "marzec". QList::at does not report a bad index
// in release builds, so the month must be checked first.
const QStringList PrintMonthNames = {
    QStringLiteral("styczeń"), QStringLiteral("luty"), QStringLiteral("marzec"), QStringLiteral("kwiecień"),
    QStringLiteral("maj"), QStringLiteral("czerwiec"), QStringLiteral("lipiec"), QStringLiteral("sierpień"),
    QStringLiteral("wrzesień"), QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};

// Sets the order of the parts on paper. An item whose section is not listed here would not be
// printed in the full information.
const TVatUeSection PrintSections[] = {TVatUeSection::vusSupply, TVatUeSection::vusAcquisition, TVatUeSection::vusService,
                                  TVatUeSection::vusCallOff};

// A dash tells a part that carries no amounts from an amount of zero.
QString AmountText(const TVatUeItem& AItem) {
    if (!TVatUeSectionHelper::HasAmount(AItem.Section)) return QStringLiteral("-");
    return PrintInteger(AItem.AmountZl());
}

// In a part with the triangular flag nothing else is looked at. In the call-off part a replaced
// number takes precedence over the return flag, and it is printed with the item's own country: DE
// and 123456789 give "zastąpiony: DE123456789".
QString ItemNote(const TVatUeItem& AItem) {
    if (TVatUeSectionHelper::HasTriangular(AItem.Section)) return AItem.Triangular ? QStringLiteral("transakcja trójstronna") : QString();
    if (AItem.Section == TVatUeSection::vusCallOff) {
        if (!AItem.ReplacedVatNumber.isEmpty()) return QStringLiteral("zastąpiony: ") + AItem.CountryCode + AItem.ReplacedVatNumber;
        if (AItem.ReturnMovement) return QStringLiteral("powrotne przemieszczenie");
    }
    return {};
}

QString ItemLine(const TVatUeItem& AItem) {
    // The three-argument arg() replaces the markers in one pass, so a percent sign inside a value
    // is not taken for another marker.
    QString line = QStringLiteral("%1 %2, %3 zł").arg(AItem.CountryCode, AItem.VatNumber, AmountText(AItem));
    const QString note = ItemNote(AItem);
    if (!note.isEmpty()) line += QStringLiteral(", ") + note;
    return line;
}

} // namespace

TPrintDocument VatUePrintDocument(const TVatUeDocument& ADocument, const TVatUeFile& AFile) {
    // Must come before the month name is read: month 0 would ask the list for index -1.
    if (ADocument.Month < 1 || ADocument.Month > 12)
        throw EVatUeError(QStringLiteral("Informacja nie ma poprawnego okresu - przelicz ją przed wydrukiem."));
    const TCompany& payer = ADocument.Taxpayer;
    // A name of spaces alone counts as missing and gives way to the short name.
    const QString name = payer.Name.trimmed().isEmpty() ? payer.ShortName : payer.Name;
    const QString period = QStringLiteral("%1 %2").arg(PrintMonthNames.at(ADocument.Month - 1)).arg(ADocument.Year);
    const bool correction = ADocument.Kind == TVatUeKind::vukCorrection;

    TPrintDocument doc = TPrintDocument::Make(correction ? QStringLiteral("Korekta informacji podsumowującej VAT-UEK(5)")
                                                         : QStringLiteral("Informacja podsumowująca VAT-UE(5)"),
                                              QStringLiteral("%1 - %2").arg(name, period), false);
    TPrintSection section = TPrintSection::Make(correction ? QStringLiteral("Pozycje korekty")
                                                           : QStringLiteral("Wewnątrzwspólnotowe transakcje i przemieszczenia towarów"));
    // A natural person is shown by first and last name, trimmed because either may be empty; the
    // document title keeps the company name.
    section.AddPair(QStringLiteral("Podatnik"),
                    ADocument.IsNaturalPerson() ? (payer.FirstName + u' ' + payer.LastName).trimmed() : name);
    section.AddPair(QStringLiteral("NIP"), payer.Nip);
    section.AddPair(QStringLiteral("Okres"), PrintMonth(ADocument.Year, ADocument.Month));
    section.AddPair(QStringLiteral("Urząd skarbowy (kod)"), ADocument.TaxOfficeCode);
    // The reference number and the sending time are left out while they are unset, so an unsent
    // file prints just its name and state.
    if (AFile.Id != 0) {
        section.AddPair(QStringLiteral("Plik"), AFile.FileName);
        section.AddPair(QStringLiteral("Stan"), AFile.StateText());
        if (!AFile.ReferenceNumber.isEmpty()) section.AddPair(QStringLiteral("Numer referencyjny"), AFile.ReferenceNumber);
        if (AFile.SentAt != 0) section.AddPair(QStringLiteral("Wysłano"), PrintDateTime(AFile.SentAt));
    }

    if (correction) {
        section.AddColumn(QStringLiteral("Część"), 8, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Zmiana"), 12, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("BYŁO"), 40, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("JEST"), 40, TPrintAlign::paLeft);
        // A side the line does not have becomes an empty cell, which keeps four cells under the
        // four columns.
        for (const TVatUeCorrectionLine& line : ADocument.Corrections)
            section.AddRow({TVatUeSectionHelper::Letter(line.Section), line.Caption(), line.HasBefore ? ItemLine(line.Before) : QString(),
                            line.HasAfter ? ItemLine(line.After) : QString()});
    } else {
        section.AddColumn(QStringLiteral("Część"), 8, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Kraj"), 6, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Numer VAT kontrahenta"), 20, TPrintAlign::paLeft);
        section.AddColumn(QStringLiteral("Wartość (zł)"), 14, TPrintAlign::paRight);
        section.AddColumn(QStringLiteral("Uwagi"), 30, TPrintAlign::paLeft);
        // Sorted on a copy, because the document is const and the caller's order has to stay.
        TVatUeItems items = ADocument.Items;
        TVatUeItemArrayHelper::Sort(items);
        for (TVatUeSection part : PrintSections) {
            int count = 0;
            for (const TVatUeItem& item : items) {
                if (item.Section != part) continue;
                ++count;
                section.AddRow({TVatUeSectionHelper::Letter(part), item.CountryCode, item.VatNumber, AmountText(item), ItemNote(item)});
            }
            // A part without items gets no total row.
            if (count == 0) continue;
            const QString total = TVatUeSectionHelper::HasAmount(part) ? PrintInteger(TVatUeItemArrayHelper::SumZl(items, part))
                                                                       : QStringLiteral("-");
            // The total uses the same five columns. Three supplies of 100, 250 and -50 zł give
            // "Razem: 3 poz." under the VAT number and 300 under the value; the last argument
            // marks the row as a total.
            section.AddRow({TVatUeSectionHelper::Letter(part), QString(), QStringLiteral("Razem: %1 poz.").arg(count), total,
                            TVatUeSectionHelper::Caption(part)},
                           true);
        }
    }
    section.Notes = QStringLiteral("Część C - dostawy (art. 13 ustawy o VAT), D - nabycia (art. 9), E - usługi z art. 100 ust. 1 pkt 4, "
                                   "F - przemieszczenia w procedurze magazynu call-off stock. Wartości w pełnych złotych.");
    AddPrintSection(doc, section);
    return doc;
}

TPrintDocument VatUeFilePrintDocument(const TVatUeFile& AFile, const TCompany& ACompany) {
    const TVatUeXmlHeader header = TVatUeXml::ReadHeader(AFile.Xml);
    // VatUePrintDocument tests the month again, but its message asks for a recalculation, which
    // makes no sense for a stored file.
    if (header.Month < 1 || header.Month > 12) throw EVatUeError(QStringLiteral("Plik nie zawiera poprawnego okresu informacji."));
    TVatUeDocument doc;
    doc.Kind = header.Kind;
    doc.Year = header.Year;
    doc.Month = header.Month;
    doc.TaxOfficeCode = header.TaxOfficeCode;
    doc.Taxpayer = ACompany;
    // The kind picks the reader and the list to fill. VatUePrintDocument branches on the same
    // kind, so the list left empty is the one it does not read.
    if (header.Kind == TVatUeKind::vukCorrection)
        doc.Corrections = TVatUeXml::ReadCorrections(AFile.Xml);
    else
        doc.Items = TVatUeXml::ReadItems(AFile.Xml);
    return VatUePrintDocument(doc, AFile);
}
