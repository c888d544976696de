#pragma once
// The order of the lists a user reads by name: names in the user's locale with case ignored, and for equal
// names the list's own keys, so that two workstations show one order whatever the database returned.

#include <QCollator>
#include <QString>
#include <algorithm>
#include <functional>
#include <tuple>

// By the name AName gives (a member or a function of the record), then by the key AThen gives (a value or a
// std::tuple, compared with <; negate a number for a newest-first key); equal ones keep their order.
template <class TList, class TName, class TThen>
void PayrollSortByName(TList& AList, TName AName, TThen AThen)
{
    using T = typename TList::value_type;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(AList.begin(), AList.end(), [&](const T& A, const T& B) {
        if (const int byName = collator.compare(std::invoke(AName, A), std::invoke(AName, B)); byName != 0)
            return byName < 0;
        return AThen(A) < AThen(B);
    });
}

template <class TList, class TName>
void PayrollSortByName(TList& AList, TName AName)
{
    PayrollSortByName(AList, AName, [](const auto&) { return 0; });
}

// The newest period first (the key AKey gives, descending), then by the person's name, then by id.
template <class TList, class TKey>
void PayrollSortByPeriodThenName(TList& AList, TKey AKey)
{
    using T = typename TList::value_type;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(AList.begin(), AList.end(), [&](const T& A, const T& B) {
        if (AKey(A) != AKey(B))
            return AKey(A) > AKey(B);
        if (const int byName = collator.compare(A.PersonName, B.PersonName); byName != 0)
            return byName < 0;
        return A.Id < B.Id;
    });
}
