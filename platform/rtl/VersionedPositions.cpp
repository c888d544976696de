/*
 * Rebuilds the list of a form's positions for one version by starting from the first version and
 * replaying the later changes in order. TVersionedPositions drives the replay, and TVersionEdit
 * applies each change to the shared working list while keeping names present and unique. Nothing
 * is cached, so each request replays from the start. The returned entries still point at the
 * definitions' own strings, which must outlive them.
 */
#include "platform/rtl/VersionedPositions.h"

#include "platform/rtl/Format.h"

#include <algorithm>
#include <cstring>

namespace {

bool SameName(const char* A, const char* B)
{
    // A null name matches nothing, not even another null.
    return A != nullptr && B != nullptr && std::strcmp(A, B) == 0;
}

QString Text(const char* AText)
{
    return QString::fromUtf8(AText ? AText : "");
}

// Edits the caller's list in place through a reference. The form and version serve only the error
// messages.
class TVersionEdit {
public:
    TVersionEdit(const char* AForm, int AVersion, std::vector<TFormPositionDef>& AList)
        : FForm(AForm), FVersion(AVersion), FList(AList)
    {
    }

    void Apply(const TFormPositionChange& AChange)
    {
        switch (AChange.Change) {
        case fpcAdded: {
            const bool first = AChange.Name == nullptr || *AChange.Name == 0;
            // The new entry goes right after the named one: adding C after A in A, B gives A, C,
            // B.
            const auto at = first ? FList.begin() : Find(AChange.Name) + 1;
            Unique(AChange.Position.Name);
            FList.insert(at, AChange.Position);
            break;
        }
        case fpcRemoved: FList.erase(Find(AChange.Name)); break;
        case fpcRenumbered: {
            const auto at = Find(AChange.Name);
            // The old name is still in the list here, so renumbering a position to its own name is
            // refused as a duplicate. Kind and caption stay as they were.
            Unique(AChange.Position.Name);
            at->Name = AChange.Position.Name;
            break;
        }
        case fpcReworded: {
            const auto at = Find(AChange.Name);
            if (AChange.Position.Kind != 0)
                at->Kind = AChange.Position.Kind;
            // An empty but non-null caption does replace the text.
            if (AChange.Position.Caption != nullptr)
                at->Caption = AChange.Position.Caption;
            break;
        }
        }
    }

    void Unique(const char* AName) const
    {
        if (AName == nullptr || *AName == 0)
            throw EFormPositionsError(
                Format(QString::fromUtf8("Wersja %d formularza %s ma pozycję bez nazwy."), FVersion, Text(FForm)));
        if (std::any_of(FList.cbegin(), FList.cend(), [&](const TFormPositionDef& p) { return SameName(p.Name, AName); }))
            throw EFormPositionsError(Format(QString::fromUtf8("Wersja %d formularza %s ma pozycję %s dwa razy."),
                                           FVersion, Text(FForm), Text(AName)));
    }

private:
    std::vector<TFormPositionDef>::iterator Find(const char* AName)
    {
        const auto at = std::find_if(FList.begin(), FList.end(),
                                     [&](const TFormPositionDef& p) { return SameName(p.Name, AName); });
        // Stopping here keeps Apply from erasing or changing through the end iterator.
        if (at == FList.end())
            throw EFormPositionsError(
                Format(QString::fromUtf8("Wersja %d formularza %s zmienia pozycję %s, której nie ma w wersji poprzedniej."),
                       FVersion, Text(FForm), Text(AName)));
        return at;
    }

    const char* FForm;
    int FVersion;
    std::vector<TFormPositionDef>& FList;
};

} // namespace

std::vector<int> TVersionedPositions::Versions() const
{
    std::vector<int> versions{FFirstVersion};
    for (const TFormVersionChanges& v : FLater)
        versions.push_back(v.Version);
    return versions;
}

bool TVersionedPositions::HasVersion(int AVersion) const
{
    const std::vector<int> versions = Versions();
    return std::find(versions.cbegin(), versions.cend(), AVersion) != versions.cend();
}

std::vector<TFormPositionDef> TVersionedPositions::Positions(int AVersion) const
{
    if (!HasVersion(AVersion))
        throw EFormPositionsError(Format(QString::fromUtf8("Formularz %s nie ma wersji %d."), Text(FForm), AVersion));
    std::vector<TFormPositionDef> list;
    list.reserve(FFirst.size());
    TVersionEdit first(FForm, FFirstVersion, list);
    for (const TFormPositionDef& p : FFirst) {
        // Checked before the push, or every name would find itself in the list.
        first.Unique(p.Name);
        list.push_back(p);
    }
    int previous = FFirstVersion;
    for (const TFormVersionChanges& v : FLater) {
        if (v.Version <= previous)
            throw EFormPositionsError(Format(QString::fromUtf8("Wersja %d formularza %s nie następuje po wersji %d."),
                                           v.Version, Text(FForm), previous));
        // The list now holds the requested version. With versions 1, 2 and 3, a request for 2
        // applies the changes of 2 and stops on reaching 3, whose number has already been checked
        // but whose changes are not applied.
        if (previous == AVersion)
            break;
        TVersionEdit edit(FForm, v.Version, list);
        for (const TFormPositionChange& c : v.Changes)
            edit.Apply(c);
        previous = v.Version;
    }
    return list;
}
