#pragma once
// A record's columns named once, each with the member that holds it and how it is stored: the column list
// of the insert and the update, the binding of their ":column" parameters and the reading of a row back
// into the record (a TDbRow or a TSQLiteNamedRow alike), instead of one line per column written for each.

#include "db/uDbParams.h"
#include "platform/data/DbQuery.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

template <class T>
class TDbColumnMap {
public:
    // Stored as it is, 0 too.
    TDbColumnMap& Int(const char* AName, qint32 T::*AMember) { return Add(AName, TKind::Int, AMember); }
    // An optional reference: 0 is stored as NULL and a NULL reads as 0.
    TDbColumnMap& IntOrNull(const char* AName, qint32 T::*AMember) { return Add(AName, TKind::IntOrNull, AMember); }
    // Stored as 1 or 0; only a stored 1 reads as set (another value written by hand is no yes).
    TDbColumnMap& Flag(const char* AName, bool T::*AMember) { return Add(AName, TKind::Flag, AMember); }
    TDbColumnMap& Money(const char* AName, Currency T::*AMember) { return Add(AName, TKind::Money, AMember); }
    // A day: 0 is stored as NULL; it reads without a time of day, a NULL as 0.
    TDbColumnMap& Day(const char* AName, TDateTime T::*AMember) { return Add(AName, TKind::Day, AMember); }
    // An empty text is stored as NULL.
    TDbColumnMap& Text(const char* AName, QString T::*AMember) { return Add(AName, TKind::Text, AMember); }
    // A value stored by its code (an enumeration): AToDb gives the code, AFromDb the value of a stored one.
    template <class E, class TToDb, class TFromDb>
    TDbColumnMap& Coded(const char* AName, E T::*AMember, TToDb AToDb, TFromDb AFromDb)
    {
        TColumn c{AName, QString::fromLatin1(AName), TKind::Coded, {}, {}, {}};
        c.ToCode = [AMember, AToDb](const T& ARecord) { return qint32(AToDb(ARecord.*AMember)); };
        c.FromCode = [AMember, AFromDb](T& ARecord, qint32 ACode) { ARecord.*AMember = AFromDb(ACode); };
        FColumns.push_back(std::move(c));
        return *this;
    }

    // The column names in the order they were added.
    QStringList Names() const
    {
        QStringList names;
        for (const TColumn& c : FColumns)
            names << c.Param;
        return names;
    }

    // Every column's parameter; one the query does not have is passed over (an update without the key columns).
    void Bind(TDbQuery& AQuery, const T& ARecord) const
    {
        for (const TColumn& c : FColumns)
            switch (c.Kind) {
            case TKind::Int: SetParamInt(AQuery, c.Param, ARecord.*std::get<qint32 T::*>(c.Member)); break;
            case TKind::IntOrNull: SetParamIntOrNull(AQuery, c.Param, ARecord.*std::get<qint32 T::*>(c.Member)); break;
            case TKind::Flag: SetParamInt(AQuery, c.Param, ARecord.*std::get<bool T::*>(c.Member) ? 1 : 0); break;
            case TKind::Money: SetParamCurrency(AQuery, c.Param, ARecord.*std::get<Currency T::*>(c.Member)); break;
            case TKind::Day: SetParamDate(AQuery, c.Param, ARecord.*std::get<TDateTime T::*>(c.Member)); break;
            case TKind::Text: SetParamText(AQuery, c.Param, ARecord.*std::get<QString T::*>(c.Member)); break;
            case TKind::Coded: SetParamInt(AQuery, c.Param, c.ToCode(ARecord)); break;
            }
    }

    // The columns of the current row into the record; its other members stay as they are.
    template <class TRow>
    void Read(const TRow& ARow, T& ARecord) const
    {
        for (const TColumn& c : FColumns)
            switch (c.Kind) {
            case TKind::Int:
            case TKind::IntOrNull: ARecord.*std::get<qint32 T::*>(c.Member) = ARow.Int(c.Name); break;
            case TKind::Flag: ARecord.*std::get<bool T::*>(c.Member) = ARow.Int(c.Name) == 1; break;
            case TKind::Money: ARecord.*std::get<Currency T::*>(c.Member) = ARow.Money(c.Name); break;
            case TKind::Day:
                ARecord.*std::get<TDateTime T::*>(c.Member) = ARow.IsNull(c.Name) ? TDateTime(0) : DateOf(ARow.DateTime(c.Name));
                break;
            case TKind::Text: ARecord.*std::get<QString T::*>(c.Member) = ARow.Text(c.Name); break;
            case TKind::Coded: c.FromCode(ARecord, ARow.Int(c.Name)); break;
            }
    }

    // The record as it is stored: each money, day and text member passed through AMoney, ADay and AText
    // (rounded to the grosz, a whole day, trimmed, as the record's module rules), the others as they are.
    template <class TMoney, class TDay, class TText>
    T Normalized(const T& ARecord, TMoney AMoney, TDay ADay, TText AText) const
    {
        T r = ARecord;
        for (const TColumn& c : FColumns)
            switch (c.Kind) {
            case TKind::Money: {
                Currency& v = r.*std::get<Currency T::*>(c.Member);
                v = AMoney(v);
                break;
            }
            case TKind::Day: {
                TDateTime& v = r.*std::get<TDateTime T::*>(c.Member);
                v = ADay(v);
                break;
            }
            case TKind::Text: {
                QString& v = r.*std::get<QString T::*>(c.Member);
                v = AText(v);
                break;
            }
            default: break;
            }
        return r;
    }

private:
    enum class TKind { Int, IntOrNull, Flag, Money, Day, Text, Coded };
    using TMember = std::variant<std::monostate, qint32 T::*, bool T::*, Currency T::*, TDateTime T::*, QString T::*>;
    struct TColumn {
        const char* Name; // the caller's literal: the row readers compare its pointer first
        QString Param;
        TKind Kind;
        TMember Member;
        std::function<qint32(const T&)> ToCode;
        std::function<void(T&, qint32)> FromCode;
    };

    template <class M>
    TDbColumnMap& Add(const char* AName, TKind AKind, M T::*AMember)
    {
        FColumns.push_back(TColumn{AName, QString::fromLatin1(AName), AKind, TMember(AMember), {}, {}});
        return *this;
    }

    std::vector<TColumn> FColumns;
};
