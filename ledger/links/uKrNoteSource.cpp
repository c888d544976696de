/*
 * Turns debt letters of the interest-note kind into ledger documents. GetDocuments reads the
 * letters and the contractors, filters the letters by kind, cancellation and day, finds each
 * note's rate and contractor, and leaves the building of the document to FromNote. FromNote is
 * static and touches no database, so whatever it needs beyond the note comes in as arguments.
 */
#include "ledger/links/uKrNoteSource.h"

#include "contractors/register/uContractorRepository.h"
#include "contractors/uContractor.h"
#include "db/uDbMigrations.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

namespace {

void KrNoteAddValue(TKrNamedValues& AValues, const char* AName, Currency AValue)
{
    TKrNamedValueArrayHelper::Add(AValues, {QString::fromLatin1(AName), AValue});
}

// Tries the id, then the tax number, then the name; a step without a match falls through to the
// next, so a stored id that is not in the list does not end the search. Tax numbers are compared
// without whitespace or case, so "123 456" matches "123456". Within a step the first contractor in
// list order wins, and 0 means none was found.
qint32 KrNoteContractor(const TDebtLetterRecord& ANote, const TContractorList& AContractors)
{
    if (ANote.ContractorId > 0)
        for (const TContractor& c : AContractors)
            if (c.Id == ANote.ContractorId)
                return c.Id;
    const QString taxId = RemoveWhitespace(ANote.DebtorTaxId);
    if (!taxId.isEmpty())
        for (const TContractor& c : AContractors)
            if (RemoveWhitespace(c.TaxId).compare(taxId, Qt::CaseInsensitive) == 0)
                return c.Id;
    const QString name = TKrSourceTools::NormalizeText(ANote.DebtorName);
    for (const TContractor& c : AContractors)
        if (TKrSourceTools::NormalizeText(c.Name) == name)
            return c.Id;
    return 0;
}

} // namespace

TKrInterestNoteSource::TKrInterestNoteSource(TDbConnection* AConnection, TKrRateLookup ARates) : FConnection(AConnection), FRates(std::move(ARates))
{
    if (!AConnection)
        throw EArgumentNilException(QStringLiteral("Źródło not odsetkowych wymaga połączenia z bazą danych."));
    if (!FRates)
        FRates = TKrSourceTools::NbpRates(AConnection);
}

TKrSourceDocuments TKrInterestNoteSource::GetDocuments(qint32 ACompanyId, TDateTime ADateFrom, TDateTime ADateTo)
{
    TKrSourceDocuments result;
    // A database without the register gives an empty list, not an error.
    if (!TableExists(*FConnection, QStringLiteral("windykacja_dokument")))
        return result;
    TDebtLetterRepository letters(FConnection, ACompanyId);
    TContractorList contractors;
    // Without the contractor table the list stays empty, so the notes get contractor 0 and keep
    // only the debtor's name.
    if (TableExists(*FConnection, QStringLiteral("kontrahent"))) {
        TContractorRepository repository(FConnection, ACompanyId);
        contractors = repository.GetContractors(false);
    }
    const TDateTime from = DateOf(ADateFrom);
    const TDateTime to = DateOf(ADateTo);
    const QList<TDebtLetterRecord> list = letters.List();
    // The register lists the newest first; documents come oldest first.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        const TDebtLetterRecord& note = *it;
        if (note.Kind != TDebtLetterKind::dlkInterestNote || note.Cancelled || !TKrSourceTools::DateInRange(DateOf(note.DocumentDate), from, to))
            continue;
        double rate = 0;
        const QString currency = TKrSourceTools::CurrencyCode(note.CurrencyCode);
        // A failed look-up is brought back to 0, which FromNote reads as a missing rate. An empty
        // currency code means PLN and needs no look-up.
        if (!currency.isEmpty() && !(FRates && FRates(currency, DateOf(note.DocumentDate), rate)))
            rate = 0;
        result.append(FromNote(note, KrNoteContractor(note, contractors), rate));
    }
    return result;
}

TKrSourceDocument TKrInterestNoteSource::FromNote(const TDebtLetterRecord& ANote, qint32 AContractorId, double ARate)
{
    TKrSourceDocument d;
    d.Kind = kskNote;
    d.Id = ANote.Id;
    d.DocumentKind = QStringLiteral("NO");
    d.Number = ANote.Number;
    d.IssueDate = d.OperationDate = d.PostingDate = DateOf(ANote.DocumentDate);
    d.ContractorId = AContractorId;
    d.ContractorName = ANote.DebtorName;
    d.CurrencyCode = TKrSourceTools::CurrencyCode(ANote.CurrencyCode);
    const bool foreign = !d.CurrencyCode.isEmpty();
    d.Rate = foreign ? ARate : 0;
    d.Description = Format(QStringLiteral("Nota odsetkowa %s - %s"), ANote.Number, ANote.DebtorName).left(200);
    TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("RODZAJ"), QStringLiteral("WYSTAWIONA")});
    if (ANote.PaymentDeadline > 0)
        TKrNamedTextArrayHelper::Add(d.Attributes, {QStringLiteral("TERMIN"), TKrSourceTools::DateText(ANote.PaymentDeadline)});
    if (AContractorId > 0)
        TKrNamedIdArrayHelper::Add(d.Refs, {QStringLiteral("KONTRAHENT"), AContractorId});
    // The note still becomes a document when its rate is missing. Interest of 30 and compensation
    // of 40 in the currency give one BRAK_KURSU line of 70, while the document's own KWOTA is 0
    // and ODSETKI and REKOMPENSATA are left out.
    if (foreign && ARate <= 0) {
        TKrSourceLine line = TKrSourceTools::NewLine(QStringLiteral("BRAK_KURSU"), Format(QStringLiteral("Brak kursu %s noty %s"), d.CurrencyCode, ANote.Number));
        KrNoteAddValue(line.Values, "KWOTA", ANote.Interest + ANote.Compensation);
        d.Lines.append(line);
        KrNoteAddValue(d.Values, "KWOTA", Currency());
    } else {
        // Each part is converted first and KWOTA adds the results, so it equals ODSETKI plus
        // REKOMPENSATA. At a rate of 4.25, 100 and 40 become 425 and 170, together 595.
        const Currency interest = foreign ? TKrSourceTools::AmountAtRate(ANote.Interest, ARate) : ANote.Interest;
        const Currency compensation = foreign ? TKrSourceTools::AmountAtRate(ANote.Compensation, ARate) : ANote.Compensation;
        KrNoteAddValue(d.Values, "ODSETKI", interest);
        KrNoteAddValue(d.Values, "REKOMPENSATA", compensation);
        KrNoteAddValue(d.Values, "KWOTA", interest + compensation);
    }
    // Comes last, so that the hash is taken of the finished document.
    TKrSourceTools::UpdateHash(d);
    return d;
}
