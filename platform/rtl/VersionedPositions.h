#pragma once
// The positions of an official form across its versions, kept once: the first version's list in schema
// order and, for each later version, only what it changed against the version before it (positions
// added, removed, renumbered, reworded). A new version of a form is then a few rows, not a copy of its list.

#include "platform/rtl/Exception.h"

#include <span>
#include <vector>

ARDENO_DECLARE_EXCEPTION(EFormPositionsError, Exception);

// One position: the schema's element name, the kind letter the form's module reads, the form's text for it.
struct TFormPositionDef {
    const char* Name = nullptr;
    char Kind = 0;
    const char* Caption = nullptr;
};

enum class TFormPositionChangeKind { fpcAdded, fpcRemoved, fpcRenumbered, fpcReworded };
using enum TFormPositionChangeKind;

struct TFormPositionChange {
    TFormPositionChangeKind Change = fpcReworded;
    // The position changed; for an added one, the position it follows in the list as changed so far
    // (empty: the first place).
    const char* Name = nullptr;
    // Added: the new position. Renumbered: its new name. Reworded: its new kind (0 keeps it) and text
    // (nullptr keeps it).
    TFormPositionDef Position;
};

constexpr TFormPositionChange FormPositionAdded(const char* AAfter, TFormPositionDef APosition)
{
    return {fpcAdded, AAfter, APosition};
}
constexpr TFormPositionChange FormPositionRemoved(const char* AName)
{
    return {fpcRemoved, AName, {}};
}
constexpr TFormPositionChange FormPositionRenumbered(const char* AName, const char* ANewName)
{
    return {fpcRenumbered, AName, {ANewName, 0, nullptr}};
}
constexpr TFormPositionChange FormPositionReworded(const char* AName, const char* ACaption, char AKind = 0)
{
    return {fpcReworded, AName, {nullptr, AKind, ACaption}};
}

struct TFormVersionChanges {
    int Version = 0;
    // Applied in their order; none: the version keeps the list of the one before it.
    std::span<const TFormPositionChange> Changes;
};

class TVersionedPositions {
public:
    // AForm names the form in the errors ("CIT-8", "PIT-11"); ALater in ascending order of version.
    // Constant: a form's lists can stand at namespace scope without an order of initialisation.
    constexpr TVersionedPositions(const char* AForm, int AFirstVersion, std::span<const TFormPositionDef> AFirst,
                                  std::span<const TFormVersionChanges> ALater = {})
        : FForm(AForm), FFirstVersion(AFirstVersion), FFirst(AFirst), FLater(ALater)
    {
    }

    std::vector<int> Versions() const;
    bool HasVersion(int AVersion) const;
    // The version's positions in schema order. An unknown version, or a change that does not fit the list
    // it changes (a position missing, a name twice), raises EFormPositionsError.
    std::vector<TFormPositionDef> Positions(int AVersion) const;

private:
    const char* FForm;
    int FFirstVersion;
    std::span<const TFormPositionDef> FFirst;
    std::span<const TFormVersionChanges> FLater;
};
