#include "platform/data/DbRow.h"

const TDbField* TDbRow::Lookup(const char* AName) const
{
    if (FVersion != FQuery.FieldsVersion()) {
        FEntries.clear();
        FVersion = FQuery.FieldsVersion();
    }
    for (size_t i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].Is(AName)) {
            FNext = i + 1;
            return FEntries[i].Field;
        }
    }
    const TDbField* field = FQuery.FindField(QString::fromLatin1(AName));
    FEntries.push_back({AName, std::string(AName), field});
    FNext = FEntries.size();
    return field;
}

const TDbField& TDbRow::Find(const char* AName) const
{
    if (const TDbField* field = Lookup(AName))
        return *field;
    // Raises the statement's own error for the missing column.
    return FQuery.FieldByName(QString::fromLatin1(AName));
}
