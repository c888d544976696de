#pragma once
// The current row of an open statement, read by column name and typed as TDbField reads it (NULL is the
// empty text, 0, False or the zero date). A name is looked up in the statement once: the reads of one row
// come in the same order in every row, so after the first row a read compares one pointer. Replaces the
// reader families each repository wrote over TDbField (KrFieldAs…, TInvoiceRepository::Read…).
//   TDbRow row(q);
//   for (q.Open(); !q.Eof(); q.Next()) list << Item{row.Int("id"), row.Text("nazwa"), row.Money("kwota")};

#include "platform/data/DbQuery.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TDbRow {
public:
    using TKnownFields = std::vector<std::pair<std::string, int>>;

    explicit TDbRow(const TDbQuery& AQuery) : FQuery(AQuery) {}
    TDbRow(const TDbRow&) = delete;
    TDbRow& operator=(const TDbRow&) = delete;

    // AName is best a literal: the row finds a name again by its address, and the name's own text confirms
    // it (a name built in a buffer that later holds another name is still read right). Raises EDatabaseError
    // for a column the statement has not.
    const TDbField& Field(const char* AName) const;
    // The same for a column the statement may lack (a reader shared by statements of other columns): null then.
    const TDbField* FindField(const char* AName) const;

    bool IsNull(const char* AName) const { return Field(AName).IsNull(); }
    QString Text(const char* AName) const { return Field(AName).AsString(); }
    qint32 Int(const char* AName) const { return Field(AName).AsInteger(); }
    qint64 Int64(const char* AName) const { return Field(AName).AsInt64(); }
    bool Bool(const char* AName) const { return Field(AName).AsBoolean(); }
    double Float(const char* AName) const { return Field(AName).AsFloat(); }
    Currency Money(const char* AName) const { return Field(AName).AsCurrency(); }
    TDateTime DateTime(const char* AName) const { return Field(AName).AsDateTime(); }
    QByteArray Bytes(const char* AName) const { return Field(AName).AsBytes(); }

private:
    struct TEntry {
        const char* Name; // the caller's pointer, compared first
        std::string Text; // the name itself: the pointer may since hold another name
        const TDbField* Field;
        bool Is(const char* AName) const { return Name == AName && std::strcmp(Text.c_str(), AName) == 0; }
    };
    const TDbField& Find(const char* AName) const;
    const TDbField* Lookup(const char* AName) const;

    const TDbQuery& FQuery;
    // The fields the entries point into: when the statement makes them anew, they are found again.
    mutable quint64 FVersion = 0;
    mutable std::vector<TEntry> FEntries;
    mutable size_t FNext = 0;
    mutable std::shared_ptr<TKnownFields> FKnown;
};

inline const TDbField& TDbRow::Field(const char* AName) const
{
    if (FVersion == FQuery.FieldsVersion()) {
        if (FNext < FEntries.size() && FEntries[FNext].Is(AName) && FEntries[FNext].Field)
            return *FEntries[FNext++].Field;
        // The column just read, read again (its null test, then its value): no search of every entry.
        if (FNext > 0 && FEntries[FNext - 1].Is(AName) && FEntries[FNext - 1].Field)
            return *FEntries[FNext - 1].Field;
    }
    return Find(AName);
}

inline const TDbField* TDbRow::FindField(const char* AName) const
{
    if (FVersion == FQuery.FieldsVersion()) {
        if (FNext < FEntries.size() && FEntries[FNext].Is(AName))
            return FEntries[FNext++].Field;
        if (FNext > 0 && FEntries[FNext - 1].Is(AName))
            return FEntries[FNext - 1].Field;
    }
    return Lookup(AName);
}
