#pragma once
// The scheme engine turns a neutral source document into an accounting document by a posting scheme.
// Here: how it reads a source document — the texts and amounts that conditions and expressions name,
// the posting and due dates, the header of the document to be built and the text of each entry.
// None of these needs an engine object or raises for bad content.

#include "ledger/posting/uKrSchemes.h"

class TKrSchemeEngine {
public:
    // What one position sees of the document in one repetition: a line, a group of lines, or (HasLine
    // False) the document as a whole.
    struct TLineContext {
        TKrNamedValues Values;
        TKrNamedIds Refs;
        TKrNamedTexts Attributes;
        QString Category;      // trimmed, upper-cased
        QString VatRate;       // trimmed
        QString AccountNumber; // normalised
        QString Description;
        qint32 ProjectId = 0;
        bool HasLine = false;
    };

    // An attribute of the name (any ASCII case) or the built-in WALUTA, RODZAJ_DOWODU, NUMER.
    static bool DocumentText(const TKrSourceDocument& ASource, const QString& AName, QString& AText);
    // The document's amount of the name, else the total of its lines' amounts of that name.
    static Currency DocumentValue(const TKrSourceDocument& ASource, const QString& AName);
    static bool FindText(const TKrNamedTexts& ATexts, const QString& AName, QString& AText);
    // The day of the posting date, else of the operation date, else of the issue date; 0 without any.
    static TDateTime PostingDateOf(const TKrSourceDocument& ASource);
    // From the attribute TERMIN (yyyy-mm-dd) or the value TERMIN_DNI (days after the issue date); 0 when
    // there is none. A bad one gives 0 and a warning text in AError.
    static TDateTime DueDateOf(const TKrSourceDocument& ASource, QString& AError);
    // The ledger document of the source without year, period, journal and entries.
    static TKrDocument BaseDocument(qint32 ACompanyId, const TKrSourceDocument& ASource);
    // The text of one entry from the position's template with {NUMER} {OPIS} {KONTRAHENT} {KATEGORIA}
    // {STAWKA} {POZYCJA}; at most 200 characters.
    static QString EntryText(const TKrSourceDocument& ASource, const TLineContext& AContext, const QString& ATemplate);
};
