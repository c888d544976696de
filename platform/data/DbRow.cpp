#include "platform/data/DbRow.h"

const TDbField& TDbRow::Find(const char* AName) const
{
    if (FVersion != FQuery.FieldsVersion()) {
        FEntries.clear();
        FVersion = FQuery.FieldsVersion();
    }
    for (size_t i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].Name == AName) {
            FNext = i + 1;
            return *FEntries[i].Field;
        }
    }
    const TDbField& field = FQuery.FieldByName(QString::fromLatin1(AName));
    FEntries.push_back({AName, &field});
    FNext = FEntries.size();
    return field;
}
