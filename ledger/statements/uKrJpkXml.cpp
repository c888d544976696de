/*
 * Writes the JPK_KR_PD file of a year, either as a text in memory or streamed to a device, and
 * checks the result against the XSD. Both ways share TKrJpkPdWriter, which must be called as Head,
 * then Document for each document, then Tail, since Tail writes counts and totals gathered on the
 * way. When streaming, one thread reads the journal and another writes it, joined by a bounded
 * queue. TKrJpkWrittenFile lets the check read the growing file meanwhile, cut into pieces that
 * are validated in parallel and reported with line numbers of the whole file. The header and
 * subject writers also serve other JPK structures.
 */
#include "ledger/statements/uKrJpkXml.h"
#include "ledger/statements/uKrJpkXmlWriter.h"

#include "ledger/core/uKrJournalRepository.h"
#include "ledger/core/uKrMarkers.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/xml/XmlStreamElements.h"
#include "refdata/schemas/uXmlSchema.h"
#include "refdata/schemas/uXmlSchemaValidator.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

TXmlSchemaRepository* GKrJpkSchemas = nullptr;

// Decides for one UTF-16 unit whether XML 1.0 may hold it. Both halves of a surrogate pair are
// asked about separately, so each looks at its neighbour: a high half at index 4 passes only with
// a low half at 5, and a half without its partner is refused.
bool JpkXmlAllowed(QChar AChar, qsizetype AIndex, const QString& AText)
{
    const char16_t c = AChar.unicode();
    if (c < 0x20)
        return c == u'\t' || c == u'\r' || c == u'\n';
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    if (QChar::isHighSurrogate(c))
        return AIndex + 1 < AText.size() && AText[AIndex + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return AIndex > 0 && AText[AIndex - 1].isHighSurrogate();
    return true;
}

} // namespace

// Each character is handled once and the result is not scanned again, so an ampersand produced by
// the escaping is not escaped a second time. Characters that XML does not allow are dropped
// silently.
QString KrJpkXmlEscape(const QString& AText)
{
    QString r;
    r.reserve(AText.size() + 8);
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        switch (c.unicode()) {
        case u'&': r += QStringLiteral("&amp;"); break;
        case u'<': r += QStringLiteral("&lt;"); break;
        case u'>': r += QStringLiteral("&gt;"); break;
        case u'"': r += QStringLiteral("&quot;"); break;
        default:
            if (JpkXmlAllowed(c, i, AText))
                r += c;
        }
    }
    return r;
}

// ALength counts UTF-16 units, so a character outside the basic plane takes two. The result is not
// escaped; that is a separate step.
QString KrJpkCleanText(const QString& AText, int ALength)
{
    // Most texts are already clean: the same text back, shared, without a copy.
    if (AText.size() <= ALength && (AText.isEmpty() || (!AText.front().isSpace() && !AText.back().isSpace()))) {
        bool clean = true;
        // Any surrogate sends the text to the slower path below, even when its pair is complete.
        // That path keeps complete pairs, so only time is lost.
        for (const QChar c : AText)
            if (c.unicode() < 0x20 || (c.unicode() >= 0xD800 && c.unicode() <= 0xDFFF) || c.unicode() >= 0xFFFE) {
                clean = false;
                break;
            }
        if (clean)
            return AText;
    }
    QString r;
    r.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // Each break character becomes its own space, so a CR LF pair gives two spaces. The test
        // stands before JpkXmlAllowed, which would let these characters through unchanged.
        if (c == u'\r' || c == u'\n' || c == u'\t')
            r += u' ';
        else if (JpkXmlAllowed(c, i, AText))
            r += c;
    }
    // Trimmed before the cut, so that leading spaces do not use up the allowed length.
    r = r.trimmed();
    if (r.size() > ALength) {
        r.truncate(ALength);
        // The cut may fall between the halves of a surrogate pair. The high half left at the end
        // is removed, and the text is then one unit shorter than ALength.
        if (!r.isEmpty() && r.back().isHighSurrogate())
            r.chop(1);
    }
    return r;
}

// The account's own number comes back when the account is not in the list, has no parent (id 0),
// or names a parent that is not in the list. Each call passes over the list up to twice, so Head
// uses a hash for the same question.
QString KrJpkParentAccountNumber(const TKrAccounts& AAccounts, qint32 AAccountId, const QString& ANumber)
{
    qint32 parentId = 0;
    for (const TKrAccount& a : AAccounts)
        if (a.Id == AAccountId) {
            parentId = a.ParentId;
            break;
        }
    if (parentId != 0)
        for (const TKrAccount& a : AAccounts)
            if (a.Id == parentId)
                return a.Number;
    return ANumber;
}

// The code passed in is the answer for a journal that is not in the list.
QString KrJpkJournalText(const TKrJournals& AJournals, qint32 AJournalId, const QString& ACode)
{
    for (const TKrJournal& j : AJournals)
        if (j.Id == AJournalId)
            return (j.Code + QStringLiteral(" - ") + j.Name).trimmed();
    return ACode;
}

// The name depends on DateTo and Purpose, which must be set before. The year is that of the last
// day of the period.
QString KrJpkFileName(const QString& ANip, const TKrJpkFile& AFile)
{
    return Format(QStringLiteral("JPK_KR_PD_%s_%s%s.xml"), DigitsOnly(ANip), FormatDateTime(QStringLiteral("yyyy"), AFile.DateTo),
                  AFile.Purpose == kjpCorrection ? QStringLiteral("_korekta") : QString());
}

// Shared by the JPK structures. AEstonian says whether the structure has the flat-rate tax flag at
// all; whether the company uses it is read from the values.
void KrJpkWriteSubject(TKrJpkXmlWriter& w, const TCompany& ACompany, const TKrJpkValues& v, bool AEstonian)
{
    const auto subject = [&v](const char* AKey) { return KrJpkGetValue(v, QString::fromLatin1(AKey)).trimmed(); };
    w.Open(1, QStringLiteral("Podmiot1"));
    w.Open(2, QStringLiteral("IdentyfikatorPodmiotu"));
    w.Element(3, QStringLiteral("etd:NIP"), DigitsOnly(ACompany.Nip));
    w.Element(3, QStringLiteral("etd:PelnaNazwa"), KrJpkCleanText(ACompany.Name, 240));
    // A REGON that fails its check is left out, not written as it stands.
    if (IsValidRegon(ACompany.Regon))
        w.Element(3, QStringLiteral("etd:REGON"), ACompany.Regon);
    w.Close(2, QStringLiteral("IdentyfikatorPodmiotu"));
    w.Open(2, QStringLiteral("Adres"));
    const QString country = KrJpkGetValue(v, QStringLiteral("Podmiot.KodKraju"));
    // An empty country means Poland, and "pl" in small letters counts too. "DE" leads to the
    // foreign form, which has no province, district or commune and treats postal code and house
    // number as optional.
    if (!country.isEmpty() && country.compare(QStringLiteral("PL"), Qt::CaseInsensitive) != 0) {
        w.Open(3, QStringLiteral("AdresZagr"));
        w.Element(4, QStringLiteral("etd:KodKraju"), country);
        w.Optional(4, QStringLiteral("etd:KodPocztowy"), subject("Podmiot.KodPocztowy"));
        w.Element(4, QStringLiteral("etd:Miejscowosc"), subject("Podmiot.Miejscowosc"));
        w.Optional(4, QStringLiteral("etd:Ulica"), subject("Podmiot.Ulica"));
        w.Optional(4, QStringLiteral("etd:NrDomu"), subject("Podmiot.NrDomu"));
        w.Optional(4, QStringLiteral("etd:NrLokalu"), subject("Podmiot.NrLokalu"));
        w.Close(3, QStringLiteral("AdresZagr"));
    } else {
        w.Open(3, QStringLiteral("AdresPol"));
        w.Element(4, QStringLiteral("etd:KodKraju"), QStringLiteral("PL"));
        w.Element(4, QStringLiteral("etd:Wojewodztwo"), subject("Podmiot.Wojewodztwo"));
        w.Element(4, QStringLiteral("etd:Powiat"), subject("Podmiot.Powiat"));
        w.Element(4, QStringLiteral("etd:Gmina"), subject("Podmiot.Gmina"));
        w.Optional(4, QStringLiteral("etd:Ulica"), subject("Podmiot.Ulica"));
        w.Element(4, QStringLiteral("etd:NrDomu"), subject("Podmiot.NrDomu"));
        w.Optional(4, QStringLiteral("etd:NrLokalu"), subject("Podmiot.NrLokalu"));
        w.Element(4, QStringLiteral("etd:Miejscowosc"), subject("Podmiot.Miejscowosc"));
        w.Element(4, QStringLiteral("etd:KodPocztowy"), subject("Podmiot.KodPocztowy"));
        w.Close(3, QStringLiteral("AdresPol"));
    }
    w.Close(2, QStringLiteral("Adres"));
    if (AEstonian && KrJpkGetValue(v, QStringLiteral("Podmiot.Znacznik_EST")) == QStringLiteral("1"))
        w.Element(2, QStringLiteral("Znacznik_EST"), QStringLiteral("1"));
    w.Close(1, QStringLiteral("Podmiot1"));
}

// Opens Naglowek and leaves it open, because each structure puts its own period dates next.
// KrJpkWriteHeaderEnd must follow to close it.
void KrJpkWriteHeaderStart(TKrJpkXmlWriter& w, const QString& ANamespace, const QString& ASystemCode, const QString& AVersion,
                           const QString& AFormCode, const TKrJpkFile& AFile, TDateTime ACreatedAt)
{
    w.Line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Line writes its text unescaped, as the markup here needs. The values put into it must
    // therefore be plain constants and not user text.
    w.Line(0, QStringLiteral("<JPK xmlns=\"%1\" xmlns:etd=\"%2\">").arg(ANamespace, KrJpkEtdNamespace));
    w.Open(1, QStringLiteral("Naglowek"));
    w.Line(2, QStringLiteral("<KodFormularza kodSystemowy=\"%1\" wersjaSchemy=\"%2\">%3</KodFormularza>").arg(ASystemCode, AVersion, AFormCode));
    w.Element(2, QStringLiteral("WariantFormularza"), QStringLiteral("1"));
    w.Element(2, QStringLiteral("CelZlozenia"), QString::number(KrJpkPurposeCode(AFile.Purpose)));
    // The T is joined on outside the patterns, because a Delphi-style pattern reads t as a time
    // field. Minutes are nn, since mm stands for months.
    w.Element(2, QStringLiteral("DataWytworzeniaJPK"),
              FormatDateTime(QStringLiteral("yyyy-mm-dd"), ACreatedAt) + u'T' + FormatDateTime(QStringLiteral("hh:nn:ss"), ACreatedAt));
}

void KrJpkWriteHeaderEnd(TKrJpkXmlWriter& w, const TCompany& ACompany, const TKrJpkValues& v, bool AEstonian)
{
    w.Element(2, QStringLiteral("DomyslnyKodWaluty"), QStringLiteral("PLN"));
    w.Element(2, QStringLiteral("KodUrzedu"), KrJpkGetValue(v, QStringLiteral("Naglowek.KodUrzedu")));
    w.Close(1, QStringLiteral("Naglowek"));
    KrJpkWriteSubject(w, ACompany, v, AEstonian);
}

namespace {

// The parts of the file around the journal, and the journal written one document at a time, so that the file
// can be built from the collected lists or from the books read as they go by.
class TKrJpkPdWriter {
public:
    // Indexes the lists once so that each document finds its contractor and journal without a
    // search. For a repeated contractor the last entry counts, for a repeated journal id the
    // first. AData is kept by reference and must outlive the writer.
    TKrJpkPdWriter(TKrJpkXmlWriter& AWriter, const TKrJpkData& AData) : w(AWriter), FData(AData)
    {
        for (qsizetype i = 0; i < AData.Parties.size(); ++i)
            FPartyOf.insert(AData.Parties[i].ContractorId, i);
        for (const TKrJournal& j : AData.Journals)
            if (!FJournalText.contains(j.Id))
                FJournalText.insert(j.Id, (j.Code + QStringLiteral(" - ") + j.Name).trimmed());
    }

    void Head(const TKrJpkFile& AFile, TDateTime ACreatedAt)
    {
        KrJpkWriteHeaderStart(w, KrJpkNamespace, QStringLiteral("JPK_KR_PD (1)"), QStringLiteral("1-1"), QStringLiteral("JPK_KR_PD"), AFile,
                              ACreatedAt);
        w.Date(2, QStringLiteral("DataOd"), AFile.DateFrom);
        w.Date(2, QStringLiteral("DataDo"), AFile.DateTo);
        w.Date(2, QStringLiteral("RokDataOd"), FData.Year.DateFrom);
        w.Date(2, QStringLiteral("RokDataDo"), FData.Year.DateTo);
        KrJpkWriteHeaderEnd(w, FData.Company, AFile.Data, true);

        for (const TKrJpkParty& p : FData.Parties) {
            w.Open(1, QStringLiteral("Kontrahent"));
            w.Element(2, QStringLiteral("T_1"), KrJpkCleanText(p.Code, 256));
            // The country code means nothing without the tax number, so T_2 and T_3 are left out
            // together.
            if (!p.TaxId.trimmed().isEmpty()) {
                w.Element(2, QStringLiteral("T_2"), p.CountryCode.trimmed().toUpper());
                w.Element(2, QStringLiteral("T_3"), KrJpkCleanText(p.TaxId, 50));
            }
            w.Close(1, QStringLiteral("Kontrahent"));
        }

        // The element name inside ZOiS and the markers of S_12_1 and S_12_2 come from the same
        // dictionary, chosen by the unit type of the year. They must not be taken from different
        // ones.
        const TKrMarkerDictionary zois = MarkerDictionaryFor(kmfS12_1, FData.Year.UnitType);
        const QString zoisElement = MarkerDictionaryCode(zois);
        QHash<qint32, qsizetype> accountOf;
        for (qsizetype i = 0; i < FData.Accounts.size(); ++i)
            accountOf.insert(FData.Accounts[i].Id, i);
        w.Open(1, QStringLiteral("ZOiS"));
        for (const TKrTurnover& t : FData.Turnovers) {
            // An account without a known parent is its own parent account. Account 201-1 under 201
            // writes 201 in S_3, and 201 itself also writes 201.
            QString parent = t.AccountNumber;
            const auto a = accountOf.constFind(t.AccountId);
            if (a != accountOf.constEnd()) {
                const auto p = accountOf.constFind(FData.Accounts[*a].ParentId);
                if (p != accountOf.constEnd())
                    parent = FData.Accounts[*p].Number;
            }
            w.Open(2, zoisElement);
            w.Element(3, QStringLiteral("S_1"), KrJpkCleanText(t.AccountNumber, 256));
            w.Element(3, QStringLiteral("S_2"), KrJpkCleanText(t.AccountName, 256));
            w.Element(3, QStringLiteral("S_3"), KrJpkCleanText(parent, 256));
            w.Amount(3, QStringLiteral("S_4"), t.OpeningDebit);
            w.Amount(3, QStringLiteral("S_5"), t.OpeningCredit);
            w.Amount(3, QStringLiteral("S_6"), t.PeriodDebit);
            w.Amount(3, QStringLiteral("S_7"), t.PeriodCredit);
            w.Amount(3, QStringLiteral("S_8"), t.CumulativeDebit);
            w.Amount(3, QStringLiteral("S_9"), t.CumulativeCredit);
            w.Amount(3, QStringLiteral("S_10"), t.DebitBalance());
            w.Amount(3, QStringLiteral("S_11"), t.CreditBalance());
            w.Element(3, QStringLiteral("S_12_1"), NormalizeMarkerCode(zois, t.MarkerS12_1));
            w.Optional(3, QStringLiteral("S_12_2"), NormalizeMarkerCode(zois, t.MarkerS12_2));
            w.Optional(3, QStringLiteral("S_12_3"), NormalizeMarkerCode(kmdIncomeTax, t.MarkerS12_3));
            w.Close(2, zoisElement);
        }
        w.Close(1, QStringLiteral("ZOiS"));
    }

    // One Dziennik with its entries; ALine(i) gives the document's i-th of ACount entries.
    template <typename TLineAt>
    void Document(const TKrDocumentRow& d, qsizetype ACount, const TLineAt& ALine)
    {
        ++FDocuments;
        w.Open(1, QStringLiteral("Dziennik"));
        // The file's own numbering from 1: the journal's positions leave gaps where a document is not in the
        // file (the opening balance, a document of period 0).
        w.Element(2, QStringLiteral("D_1"), QString::number(FDocuments));
        w.Element(2, QStringLiteral("D_2"), KrJpkCleanText(FJournalText.value(d.JournalId, d.JournalCode), 256));
        // D_3 repeats the code written as T_1, which links the document to its Kontrahent. A
        // contractor missing from the parties is written by its id.
        if (d.ContractorId != 0) {
            const auto p = FPartyOf.constFind(d.ContractorId);
            w.Element(2, QStringLiteral("D_3"),
                      KrJpkCleanText(p != FPartyOf.constEnd() ? FData.Parties[*p].Code : QString::number(d.ContractorId), 256));
        }
        w.Element(2, QStringLiteral("D_4"), KrJpkCleanText(d.DocumentNumber.trimmed().isEmpty() ? d.Number : d.DocumentNumber, 256));
        w.Element(2, QStringLiteral("D_5"), KrJpkCleanText(d.DocumentKind.isEmpty() ? d.JournalCode : d.DocumentKind, 256));
        // Worked out first because D_6 falls back to it. With only a posting date of 2025-03-31
        // all three dates become that day.
        const TDateTime d7 = d.DocumentDate != 0 ? d.DocumentDate : d.PostingDate;
        w.Date(2, QStringLiteral("D_6"), d.OperationDate != 0 ? d.OperationDate : d7);
        w.Date(2, QStringLiteral("D_7"), d7);
        w.Date(2, QStringLiteral("D_8"), d.PostingDate);
        w.Element(2, QStringLiteral("D_9"), KrJpkCleanText(d.ApprovedBy.isEmpty() ? d.CreatedBy : d.ApprovedBy, 256));
        QString description = KrJpkCleanText(d.Description, 512);
        // The description falls back to kind and number, then to the document's own number. The
        // result also fills Z_2 of entries that have no text.
        if (description.isEmpty())
            description = KrJpkCleanText(d.DocumentKind + u' ' + d.DocumentNumber, 512);
        if (description.isEmpty())
            description = KrJpkCleanText(d.Number, 512);
        w.Element(2, QStringLiteral("D_10"), description);
        w.Amount(2, QStringLiteral("D_11"), d.TotalDebit);
        // C_2 sums the totals of the documents, while C_4 and C_5 sum the entries, so the control
        // figures come from separate values.
        FDocumentsTotal += d.TotalDebit;
        for (qsizetype i = 0; i < ACount; ++i) {
            const TKrJournalLine& l = ALine(i);
            w.Open(2, QStringLiteral("KontoZapis"));
            // The entry number runs through the whole file: after a first document of 3 entries
            // the second one starts at 4.
            w.Element(3, QStringLiteral("Z_1"), QString::number(++FEntries));
            const QString text = KrJpkCleanText(l.Description, 512);
            w.Element(3, QStringLiteral("Z_2"), text.isEmpty() ? description : text);
            w.Element(3, QStringLiteral("Z_3"), KrJpkCleanText(l.AccountNumber, 256));
            const QString currency = l.CurrencyCode.trimmed();
            // An empty currency and PLN in any case count as domestic, and the entry then has no
            // currency amount or code.
            const bool foreign = !currency.isEmpty() && currency.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) != 0;
            const bool debit = l.Side == ksDebit;
            // Debit entries use Z_4 to Z_6 and credit entries Z_7 to Z_9. The amount in the books'
            // currency is written in both cases, the currency pair only for foreign entries.
            w.Amount(3, debit ? QStringLiteral("Z_4") : QStringLiteral("Z_7"), l.Amount);
            if (foreign) {
                w.Amount(3, debit ? QStringLiteral("Z_5") : QStringLiteral("Z_8"), l.CurrencyAmount);
                w.Element(3, debit ? QStringLiteral("Z_6") : QStringLiteral("Z_9"), currency.toUpper());
            }
            (debit ? FDebitTotal : FCreditTotal) += l.Amount;
            w.Close(2, QStringLiteral("KontoZapis"));
        }
        w.Close(1, QStringLiteral("Dziennik"));
    }

    // The control part and the tax part; the record gets the structure, the name and the counts.
    void Tail(TKrJpkFile& AFile)
    {
        // The totals are complete only now, so Tail must follow the last Document and must not be
        // called twice.
        w.Open(1, QStringLiteral("Ctrl"));
        w.Element(2, QStringLiteral("C_1"), QString::number(FDocuments));
        w.Amount(2, QStringLiteral("C_2"), FDocumentsTotal);
        w.Element(2, QStringLiteral("C_3"), QString::number(FEntries));
        w.Amount(2, QStringLiteral("C_4"), FDebitTotal);
        w.Amount(2, QStringLiteral("C_5"), FCreditTotal);
        w.Close(1, QStringLiteral("Ctrl"));
        const TKrJpkRpd rpd = TKrJpkGenerator::Rpd(FData, AFile);
        w.Open(1, QStringLiteral("RPD"));
        for (int n = 0; n < 8; ++n)
            w.Amount(2, QStringLiteral("K_") + QString::number(n + 1), rpd[static_cast<std::size_t>(n)]);
        w.Close(1, QStringLiteral("RPD"));
        w.Line(0, QStringLiteral("</JPK>"));

        AFile.Structure = QStringLiteral("JPK_KR_PD");
        AFile.SchemaVersion = QStringLiteral("JPK_KR_PD (1) 1-1");
        AFile.FileName = KrJpkFileName(FData.Company.Nip, AFile);
        AFile.DocumentCount = FDocuments;
        AFile.EntryCount = FEntries;
        AFile.DebitTotal = FDebitTotal;
        AFile.CreditTotal = FCreditTotal;
    }

private:
    TKrJpkXmlWriter& w;
    const TKrJpkData& FData;
    QHash<qint32, qsizetype> FPartyOf;
    QHash<qint32, QString> FJournalText;
    Currency FDocumentsTotal, FDebitTotal, FCreditTotal;
    int FDocuments = 0;
    int FEntries = 0;
};

} // namespace

// Builds the whole file in memory from the collected lists and keeps it in AFile.Xml.
// WriteKrJpkXml gives the same layout without holding the text.
QString BuildKrJpkXml(const TKrJpkData& AData, TKrJpkFile& AFile, TDateTime ACreatedAt)
{
    // About 200 characters per entry and 400 per document: one allocation for a year of a million entries.
    TKrJpkXmlWriter w(4096 + AData.Lines.size() * 200 + AData.Documents.size() * 400 + AData.Turnovers.size() * 500);
    TKrJpkPdWriter file(w, AData);
    file.Head(AFile, ACreatedAt);
    // The entries of each document, found once instead of a pass over all lines per document.
    QHash<qint32, QList<qsizetype>> linesOf;
    linesOf.reserve(AData.Documents.size());
    // Positions are appended in list order, so the entries of a document keep the order they have
    // in AData.Lines.
    for (qsizetype i = 0; i < AData.Lines.size(); ++i)
        linesOf[AData.Lines[i].DocumentId].append(i);
    for (const TKrDocumentRow& d : AData.Documents) {
        // A document without entries gets an empty list and is still written, with no KontoZapis.
        const QList<qsizetype> lines = linesOf.value(d.Id);
        file.Document(d, lines.size(), [&](qsizetype i) -> const TKrJournalLine& { return AData.Lines[lines[i]]; });
    }
    file.Tail(AFile);
    const QString xml = w.Take();
    AFile.Xml = xml;
    AFile.Sha256 = SchemaContentHash(xml);
    return xml;
}

namespace {

// Documents read from the books, handed in batches to the thread that writes their lines: reading and writing
// each took about half of the file's time. Bounded, so only a few batches are ever held; a written batch goes
// back to the reading thread, which made its texts and frees them.
class TKrJpkDocumentQueue {
public:
    using TBatch = std::vector<std::pair<TKrDocumentRow, TKrJournalLines>>;
    static constexpr std::size_t BatchSize = 512;

    // Reader side; once the writer has failed, batches are dropped. Answers a written batch to reuse, if any.
    TBatch Push(TBatch&& ABatch)
    {
        std::unique_lock lock(FLock);
        // The test of FFailed is what frees the reader after a failed write: nobody takes batches
        // any more, and a full queue would hold it forever.
        FChanged.wait(lock, [&] { return FBatches.size() < MaxBatches || FFailed; });
        TBatch done;
        if (!FDone.empty()) {
            done = std::move(FDone.back());
            FDone.pop_back();
        }
        if (!FFailed) {
            FBatches.push_back(std::move(ABatch));
            FChanged.notify_all();
        }
        lock.unlock();
        // The texts are freed after the lock is released, so the writer does not wait for it.
        // Clearing keeps the vector's capacity, which lets the reader fill it again without a new
        // allocation.
        done.clear();
        return done;
    }
    void Close()
    {
        // Batches already queued are still written, because Pop answers false only once the queue
        // is empty.
        const std::lock_guard lock(FLock);
        FClosed = true;
        FChanged.notify_all();
    }
    // Writer side: ADone (written) handed back, the next batch taken; false at the end.
    bool Pop(TBatch& ABatch)
    {
        std::unique_lock lock(FLock);
        // On the first call there is nothing to hand back. Later the written batch is returned
        // before waiting, so the reader can reuse it at its next Push.
        if (!ABatch.empty())
            FDone.push_back(std::move(ABatch));
        // A moved-from vector has no promised content, so it is set to empty explicitly.
        ABatch = {};
        FChanged.wait(lock, [&] { return !FBatches.empty() || FClosed; });
        if (FBatches.empty())
            return false;
        ABatch = std::move(FBatches.front());
        FBatches.pop_front();
        FChanged.notify_all();
        return true;
    }
    void Failed()
    {
        const std::lock_guard lock(FLock);
        FFailed = true;
        FChanged.notify_all();
    }

private:
    // At most 4 x 512 = 2048 documents wait in the queue, besides the batch being filled and the
    // one being written.
    static constexpr std::size_t MaxBatches = 4;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TBatch> FBatches;
    std::vector<TBatch> FDone;
    bool FClosed = false;
    bool FFailed = false;
};

} // namespace

// Streams the file to AOut and returns its size in bytes. The XML writer has no lock, because it
// is used by one thread at a time: the caller for Head, the writing thread for the documents, the
// caller again for Tail after the join. ACut therefore runs on the writing thread after its first
// call, while ABetweenBatches runs on the calling thread.
qint64 WriteKrJpkXml(const TKrJpkData& AHead, TKrJournalRepository& AJournals, QIODevice& AOut, TKrJpkFile& AFile, TDateTime ACreatedAt,
                     const std::function<void(qint64)>& ACut, int APieceDocuments, const std::function<void()>& ABetweenBatches)
{
    TKrJpkXmlWriter w(AOut);
    TKrJpkPdWriter file(w, AHead);
    file.Head(AFile, ACreatedAt);
    // The first offset reported is the end of the head. TKrJpkWrittenFile::Cut depends on this, as
    // it takes its first offset for just that.
    if (ACut)
        ACut(w.Flush());
    {
        // Declared before the thread, as is writeFailed, so that both still exist while the thread
        // uses them.
        TKrJpkDocumentQueue queue;
        std::exception_ptr writeFailed;
        std::thread writer([&] {
            try {
                TKrJpkDocumentQueue::TBatch batch;
                int written = 0;
                while (queue.Pop(batch))
                    for (const auto& [document, lines] : batch) {
                        // The cut is made when the next document is already at hand, so no piece
                        // is empty. With 10000 per piece, 20000 documents give one cut, before
                        // document 10001, and a second appears only with document 20001.
                        if (ACut && APieceDocuments > 0 && written > 0 && written % APieceDocuments == 0)
                            ACut(w.Flush());
                        file.Document(document, lines.size(), [&](qsizetype i) -> const TKrJournalLine& { return lines[i]; });
                        ++written;
                    }
            } catch (...) {
                // An exception leaving a thread function would end the program. It is kept here,
                // and the reader is told so that it stops waiting for room.
                writeFailed = std::current_exception();
                queue.Failed();
            }
        });
        {
            // A failed read ends the queue too: the writer stops before the read's failure passes on.
            const auto finish = qScopeGuard([&] {
                // Close must come before join, since the writer would otherwise wait in Pop for a
                // batch that never comes. The guard runs on an exception as well, because
                // destroying a thread that was not joined ends the program.
                queue.Close();
                writer.join();
            });
            TKrJpkDocumentQueue::TBatch batch;
            batch.reserve(TKrJpkDocumentQueue::BatchSize);
            AJournals.ReadJpkJournal(AHead.Company.Id, AHead.Year.Id, [&](const TKrDocumentRow& ADocument, const TKrJournalLines& ALines) {
                // Document and lines are copied, as the batch is written after the callback has
                // returned.
                batch.emplace_back(ADocument, ALines);
                if (batch.size() == TKrJpkDocumentQueue::BatchSize) {
                    batch = queue.Push(std::move(batch));
                    batch.reserve(TKrJpkDocumentQueue::BatchSize);
                    if (ABetweenBatches)
                        ABetweenBatches();
                }
            });
            // The last batch is usually not full: 1300 documents go as 512, 512 and 276.
            if (!batch.empty())
                queue.Push(std::move(batch));
        }
        // Read only after the join in the guard above, so both threads never touch it at once. The
        // failure is rethrown before Tail can finish an incomplete file.
        if (writeFailed)
            std::rethrow_exception(writeFailed);
    }
    file.Tail(AFile);
    // The text exists only in AOut, and a text left from an earlier build would not match the new
    // hash.
    AFile.Xml.clear();
    AFile.Sha256 = w.Finish();
    return w.WrittenBytes();
}

namespace {

// A schema problem is answered at once and ARead is not called. An empty answer means the text is
// valid.
QString KrJpkCheckWith(const TXmlDocument::TReadProc& ARead, const TKrJpkSchemaSet& ASchemas)
{
    if (!ASchemas.Error.isEmpty())
        return ASchemas.Error;
    return TXmlSchemaValidator::ValidateSetStreaming(ARead, ASchemas.Files, QString(), false).Error;
}

TXmlDocument::TReadProc KrJpkDeviceReadProc(QIODevice& AFile)
{
    return [&AFile](char* ABuffer, qint64 ASize) -> qint64 {
        // A failed read gives -1 and is thrown, so that it is not mistaken for the end of the
        // file, which is 0. The device is held by reference and must outlive the returned
        // function.
        const qint64 got = AFile.read(ABuffer, ASize);
        if (got < 0)
            throw EStreamError(Format(QString::fromUtf8("Nie można odczytać pliku JPK: %s"), AFile.errorString()));
        return got;
    };
}

} // namespace

// AEnd is the whole length available so far, not the number of new bytes.
void TKrJpkWrittenFile::Grew(qint64 AEnd)
{
    const std::lock_guard lock(FLock);
    FEnd = AEnd;
    FChanged.notify_all();
}

// The first offset is the end of the head, and each later one begins a new piece. Offsets 900,
// 50000 and 99000 set the head to 900 and let pieces 0, 1 and 2 begin at 0, 50000 and 99000.
void TKrJpkWrittenFile::Cut(qint64 AOffset)
{
    const std::lock_guard lock(FLock);
    if (FHeadEnd < 0)
        FHeadEnd = AOffset;
    else
        FCuts.push_back(AOffset);
    FChanged.notify_all();
}

// Must also be called when writing fails, since every wait in this class ends either by progress
// or by this flag.
void TKrJpkWrittenFile::Close()
{
    const std::lock_guard lock(FLock);
    FClosed = true;
    FChanged.notify_all();
}

// Waits until bytes past AAt exist and returns how many. 0 comes back only after Close and means
// the end of the file.
qint64 TKrJpkWrittenFile::Beyond(qint64 AAt)
{
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return FEnd > AAt || FClosed; });
    return std::max<qint64>(0, FEnd - AAt);
}

// Piece n begins at cut n, so the wait is for n cuts. False means the file was closed with fewer,
// so there is no such piece. Piece 0 is known from the start and may get a head end of -1, which
// its reader does not use.
bool TKrJpkWrittenFile::PieceBegins(int APiece, qint64& AAt, qint64& AHeadEnd)
{
    std::unique_lock lock(FLock);
    const auto known = [&] { return std::ssize(FCuts) >= APiece; };
    FChanged.wait(lock, [&] { return known() || FClosed; });
    if (!known())
        return false;
    AAt = APiece == 0 ? 0 : FCuts[static_cast<std::size_t>(APiece - 1)];
    AHeadEnd = FHeadEnd;
    return true;
}

// Returns how many bytes of the piece can be read now, and 0 once its run is over. Until the next
// cut is known the limit is the end of the file so far, so a cut must be reported before Grew
// announces bytes beyond it. WriteKrJpkXml calls ACut directly after the flush for this reason.
qint64 TKrJpkWrittenFile::PieceReady(int APiece, qint64 AAt, bool& ALast)
{
    std::unique_lock lock(FLock);
    const auto ends = [&] { return std::ssize(FCuts) > APiece; };
    FChanged.wait(lock, [&] { return FEnd > AAt || ends() || FClosed; });
    // Only a closed file without a further cut makes this the last piece. Until then a cut may
    // still come, and ALast stays false.
    ALast = !ends() && FClosed;
    const qint64 end = ends() ? FCuts[static_cast<std::size_t>(APiece)] : FEnd;
    return std::max<qint64>(0, end - AAt);
}

namespace {

// Below this a year is checked whole: each piece checks the head again, and a small file is checked in moments.
constexpr int KrJpkMinPieceDocumentsDefault = 10000;
std::atomic<int> GKrJpkMinPieceDocuments = KrJpkMinPieceDocumentsDefault;

// One processor is left to other work within the bounds of 1 and 4: 2 processors give 1 thread, 4
// give 3, and 8 give 4.
int KrJpkCheckThreads() { return std::clamp(QThread::idealThreadCount() - 1, 1, 4); }

// A closing that makes a run of Dziennik valid on its own: the real one comes only with the last piece.
const QByteArray KrJpkPieceClosing = QByteArrayLiteral(
    "  <Ctrl>\r\n    <C_1>1</C_1>\r\n    <C_2>0.00</C_2>\r\n    <C_3>1</C_3>\r\n    <C_4>0.00</C_4>\r\n    <C_5>0.00</C_5>\r\n"
    "  </Ctrl>\r\n  <RPD>\r\n    <K_1>0.00</K_1>\r\n    <K_2>0.00</K_2>\r\n    <K_3>0.00</K_3>\r\n    <K_4>0.00</K_4>\r\n"
    "    <K_5>0.00</K_5>\r\n    <K_6>0.00</K_6>\r\n    <K_7>0.00</K_7>\r\n    <K_8>0.00</K_8>\r\n  </RPD>\r\n</JPK>\r\n");

// One piece as its check reads it: the file's head (but for the first piece), its own run read from the
// growing file, then the closing (but for the last piece); the lines of its own run are counted on the way.
class TKrJpkPieceReader {
public:
    TKrJpkPieceReader(const QString& AFileName, TKrJpkWrittenFile& AWritten, int APiece, qint64 AAt, qint64 AHeadEnd)
        : FFile(AFileName), FWritten(AWritten), FPiece(APiece), FAt(AAt)
    {
        // Every reader opens the file itself, so the pieces keep separate positions while they are
        // read in parallel.
        if (!FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            throw EStreamError(Format(QStringLiteral("Nie można odczytać pliku tymczasowego: %s"), FFile.errorString()));
        if (APiece > 0) {
            // Later pieces start with a copy of the head, which makes them complete documents for
            // the validator. Its lines are counted so that they can be taken off again in reported
            // positions.
            FHead.resize(AHeadEnd);
            if (FFile.read(FHead.data(), AHeadEnd) != AHeadEnd)
                throw EStreamError(Format(QStringLiteral("Nie można odczytać pliku tymczasowego: %s"), FFile.errorString()));
            HeadLines = static_cast<int>(FHead.count('\n'));
        }
        if (!FFile.seek(AAt))
            throw EStreamError(Format(QStringLiteral("Nie można odczytać pliku tymczasowego: %s"), FFile.errorString()));
    }
    qint64 Read(char* ABuffer, qint64 ASize)
    {
        // Gives out three parts in turn: the copied head, the piece's own run, and the substitute
        // closing. One call never mixes two parts, so a short answer is normal and only 0 means
        // the end.
        if (FHeadTaken < FHead.size())
            return Copy(FHead, FHeadTaken, ABuffer, ASize);
        if (!FRunDone) {
            bool last = false;
            const qint64 ready = FWritten.PieceReady(FPiece, FAt, last);
            if (ready > 0) {
                // The read is limited to the ready bytes, so it stops at the cut even when the
                // file already continues with the next piece.
                const qint64 n = FFile.read(ABuffer, std::min(ASize, ready));
                if (n < 0)
                    throw EStreamError(Format(QStringLiteral("Nie można odczytać pliku tymczasowego: %s"), FFile.errorString()));
                if (n > 0) {
                    FAt += n;
                    RunLines += static_cast<int>(std::count(ABuffer, ABuffer + n, '\n'));
                    return n;
                }
            }
            // Remembered so that later calls go straight to the closing. The last piece gets none,
            // because its run already ends with the file's real Ctrl, RPD and closing tag.
            FRunDone = true;
            FLast = last;
        }
        return FLast ? 0 : Copy(KrJpkPieceClosing, FClosingTaken, ABuffer, ASize);
    }
    int HeadLines = 0;
    int RunLines = 0;

private:
    static qint64 Copy(const QByteArray& AFrom, qsizetype& ATaken, char* ABuffer, qint64 ASize)
    {
        const qint64 n = std::min<qint64>(ASize, AFrom.size() - ATaken);
        std::memcpy(ABuffer, AFrom.constData() + ATaken, static_cast<size_t>(n));
        ATaken += n;
        return n;
    }
    QFile FFile;
    TKrJpkWrittenFile& FWritten;
    int FPiece;
    qint64 FAt;
    QByteArray FHead;
    qsizetype FHeadTaken = 0;
    qsizetype FClosingTaken = 0;
    bool FRunDone = false;
    bool FLast = false;
};

} // namespace

// Aims at two pieces per thread but never goes below the minimum size. With 4 threads, 200000
// documents give 25000 per piece, while 50000 would give 6250 and are raised to 10000. Fewer than
// twice the minimum give 0, which WriteKrJpkXml takes as no cuts.
int KrJpkPieceDocuments(int ADocuments)
{
    const int pieces = 2 * KrJpkCheckThreads();
    const int minimum = std::max(1, GKrJpkMinPieceDocuments.load());
    if (pieces < 2 || ADocuments < 2 * minimum)
        return 0;
    return std::max(minimum, (ADocuments + pieces - 1) / pieces);
}

// Zero or a negative number restores the default.
void SetKrJpkMinPieceDocuments(int ADocuments) { GKrJpkMinPieceDocuments = ADocuments > 0 ? ADocuments : KrJpkMinPieceDocumentsDefault; }

TXmlSchemaValidationResult CheckKrJpkXmlPieces(const QString& AFileName, TKrJpkWrittenFile& AWritten, const TKrJpkSchemaSet& ASchemas,
                                               bool AAllErrors)
{
    if (!ASchemas.Error.isEmpty()) {
        TXmlSchemaValidationResult result;
        result.Error = ASchemas.Error;
        return result;
    }
    // The callback below may run on several checking threads at once, so the map is changed under
    // this lock. The readers stay in it until the end, which keeps the raw pointer in ARead valid
    // and the line counts available.
    std::mutex lock;
    std::map<int, std::unique_ptr<TKrJpkPieceReader>> readers;
    TXmlSchemaValidator::TPieces pieces;
    pieces.Threads = KrJpkCheckThreads();
    pieces.Piece = [&](int APiece, TXmlDocument::TReadProc& ARead) {
        qint64 at = 0, headEnd = 0;
        if (!AWritten.PieceBegins(APiece, at, headEnd))
            return false;
        auto reader = std::make_unique<TKrJpkPieceReader>(AFileName, AWritten, APiece, at, headEnd);
        TKrJpkPieceReader* r = reader.get();
        {
            const std::lock_guard guard(lock);
            readers[APiece] = std::move(reader);
        }
        ARead = [r](char* ABuffer, qint64 ASize) { return r->Read(ABuffer, ASize); };
        return true;
    };
    // Lines of piece i: its repeated head is dropped, its own run follows the runs before it.
    std::vector<int> firstLines;
    pieces.FileLine = [&](int APiece, int ALine) {
        if (firstLines.empty()) {
            int line = 1;
            for (const auto& [i, reader] : readers) {
                firstLines.push_back(line);
                line += reader->RunLines;
            }
        }
        const TKrJpkPieceReader& r = *readers.at(APiece);
        if (APiece == 0)
            return ALine;
        return ALine <= r.HeadLines ? 0 : ALine - r.HeadLines - 1 + firstLines[static_cast<std::size_t>(APiece)];
    };
    return TXmlSchemaValidator::ValidateSetStreamingPieces(pieces, ASchemas.Files, QString(), AAllErrors);
}

// Prepared separately so that one set can serve several checks. Callers must look at Error first,
// as Files is of use only when it is empty.
TKrJpkSchemaSet KrJpkSchemaSet()
{
    TKrJpkSchemaSet set;
    if (!TXmlSchemaValidator::IsFileAvailable(KrJpkSchemaFile, GKrJpkSchemas))
        set.Error = Format(QString::fromUtf8("Brak schematu XSD %s (%s) w schematach programu - nie można sprawdzić zgodności pliku."),
                           QStringLiteral("JPK_KR_PD (1)"), KrJpkSchemaFile);
    else
        set.Error = TXmlSchemaValidator::FileSet(KrJpkSchemaFile, GKrJpkSchemas, set.Files).Error;
    return set;
}

// This form and the next prepare the schema set on each call; the last overload takes one that is
// ready.
QString CheckKrJpkXml(const QString& AXml) { return KrJpkCheckWith(XmlTextReadProc(AXml), KrJpkSchemaSet()); }

QString CheckKrJpkXmlFile(QIODevice& AFile) { return KrJpkCheckWith(KrJpkDeviceReadProc(AFile), KrJpkSchemaSet()); }

QString CheckKrJpkXmlFile(QIODevice& AFile, const TKrJpkSchemaSet& ASchemas) { return KrJpkCheckWith(KrJpkDeviceReadProc(AFile), ASchemas); }

// CR, LF and CR LF each end one line. "a", CR LF, CR LF, "b", LF gives "a", an empty line and "b":
// an empty line in the middle is kept, and a break at the very end adds none.
QStringList KrJpkXmlLines(const QString& AText)
{
    QStringList lines;
    if (AText.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << AText.mid(start, i - start);
        if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < AText.size())
        lines << AText.mid(start);
    return lines;
}

void SaveKrJpkXml(const QString& AText, const QString& AFileName)
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EStreamError(Format(QString::fromUtf8("Nie można zapisać pliku %s: %s"), AFileName, f.errorString()));
    const QByteArray bytes = AText.toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves the earlier file as it was.
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw EStreamError(Format(QString::fromUtf8("Nie można zapisać pliku %s: %s"), AFileName, f.errorString()));
}

void SaveKrJpkXml(const std::function<void(QIODevice&)>& AWrite, const QString& AFileName)
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw EStreamError(Format(QString::fromUtf8("Nie można zapisać pliku %s: %s"), AFileName, f.errorString()));
    // An exception from AWrite passes through before the commit, so the unfinished file is
    // discarded and the target keeps its content.
    AWrite(f);
    if (!f.commit())
        throw EStreamError(Format(QString::fromUtf8("Nie można zapisać pliku %s: %s"), AFileName, f.errorString()));
}

TXmlSchemaRepository* KrJpkSchemaRepository() { return GKrJpkSchemas; }

// The pointer is kept without ownership. A null is passed on to the validator like any other
// value, and a change takes effect from the next schema set prepared.
void SetKrJpkSchemaRepository(TXmlSchemaRepository* ARepository) { GKrJpkSchemas = ARepository; }
