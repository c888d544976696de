#include "platform/data/DbRow.h"

#include <unordered_map>

namespace {

// The names earlier rows of one statement text asked for, in their order, with their field's position:
// repositories make a query for every call, and a reader of a wide row searched each name anew.
std::shared_ptr<TDbRow::TKnownFields> DbRowKnownFields(const QString& ASql)
{
    static thread_local std::unordered_map<QString, std::shared_ptr<TDbRow::TKnownFields>> known;
    if (const auto it = known.find(ASql); it != known.end())
        return it->second;
    if (known.size() >= 512)
        known.clear();
    auto fields = std::make_shared<TDbRow::TKnownFields>();
    known.emplace(ASql, fields);
    return fields;
}

} // namespace

const TDbField* TDbRow::Lookup(const char* AName) const
{
    if (FVersion != FQuery.FieldsVersion()) {
        FEntries.clear();
        FKnown.reset();
        FVersion = FQuery.FieldsVersion();
    }
    const size_t at = FEntries.size();
    const QLatin1StringView name(AName);
    // A "*" takes the table's columns as they are: such a text is not trusted to keep its positions.
    if (at == 0 && !FKnown && !FQuery.SQL().contains(u'*'))
        FKnown = DbRowKnownFields(FQuery.SQL());
    if (FKnown && at < FKnown->size() && (*FKnown)[at].first == AName) {
        const int i = (*FKnown)[at].second;
        if (i < FQuery.FieldCount() && FQuery.Fields(i).FieldName() == name) {
            FEntries.push_back({AName, std::string(AName), &FQuery.Fields(i)});
            FNext = FEntries.size();
            return FEntries.back().Field;
        }
    }
    for (size_t i = 0; i < FEntries.size(); ++i) {
        if (FEntries[i].Is(AName)) {
            FNext = i + 1;
            return FEntries[i].Field;
        }
    }
    // As the statement's own search does, exact names first, but without making a text of the name.
    const TDbField* field = nullptr;
    for (int i = 0; i < FQuery.FieldCount() && !field; ++i)
        if (FQuery.Fields(i).FieldName() == name) {
            field = &FQuery.Fields(i);
            if (FKnown && at == FKnown->size())
                FKnown->emplace_back(AName, i);
        }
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
