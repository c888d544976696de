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
    // As the statement's own search does, exact names first, but without making a text of the name: a row
    // read once per statement (a repository's reader) pays this for each of its columns.
    const TDbField* field = nullptr;
    const QLatin1StringView name(AName);
    for (int i = 0; i < FQuery.FieldCount() && !field; ++i)
        if (FQuery.Fields(i).FieldName() == name)
            field = &FQuery.Fields(i);
    if (!field)
        field = FQuery.FindField(QString::fromLatin1(AName));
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
