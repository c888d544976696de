/*
 * Turns a table of C strings into a TKrScheme: header first, then one scheme line per table row,
 * then the numbering. The overload with C string headers converts them and calls the QString one,
 * so the lines are built in one place.
 */
#pragma once
// A posting-scheme template written as a table: its header and its lines in order, numbered 1, 2, 3 …,
// company 0 until it is installed.

#include "ledger/posting/uKrSchemes.h"

#include <initializer_list>

struct TKrTemplateLine {
    TKrSide Side;
    const char* Pattern;
    const char* Amount;
    const char* Text;
    // The defaults stand last, so a row may end after Text and then runs in ksrDocument mode with
    // an empty condition.
    TKrSchemeRepeat Repeat = ksrDocument;
    const char* Condition = "";
};

inline TKrScheme KrTemplateScheme(TKrSourceKind AKind, const QString& AName, const QString& ACondition, const char* AJournal, bool ADefault,
                                  int AOrder, const QString& ADescription, std::initializer_list<TKrTemplateLine> ALines)
{
    TKrScheme s;
    InitKrScheme(s, 0, AKind);
    s.Name = AName;
    s.Condition = ACondition;
    // Read as Latin-1, unlike the other texts: a journal code outside ASCII in a UTF-8 source
    // would come out as several wrong characters.
    s.JournalCode = QString::fromLatin1(AJournal);
    s.IsDefault = ADefault;
    s.Order = AOrder;
    s.Description = ADescription;
    for (const TKrTemplateLine& l : ALines) {
        TKrSchemeLine line;
        InitKrSchemeLine(line, l.Side);
        line.AccountPattern = QString::fromUtf8(l.Pattern);
        line.AmountExpression = QString::fromUtf8(l.Amount);
        line.Description = QString::fromUtf8(l.Text);
        line.RepeatMode = l.Repeat;
        line.Condition = QString::fromUtf8(l.Condition);
        s.Lines.append(line);
    }
    // Called after the loop, when all lines are in place.
    TKrSchemeLineArrayHelper::Renumber(s.Lines);
    return s;
}

inline TKrScheme KrTemplateScheme(TKrSourceKind AKind, const char* AName, const char* ACondition, const char* AJournal, bool ADefault,
                                  int AOrder, const char* ADescription, std::initializer_list<TKrTemplateLine> ALines)
{
    return KrTemplateScheme(AKind, QString::fromUtf8(AName), QString::fromUtf8(ACondition), AJournal, ADefault, AOrder,
                            QString::fromUtf8(ADescription), ALines);
}
