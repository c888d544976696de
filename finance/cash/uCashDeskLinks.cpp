/*
 * Looks up people by id in a list and holds one factory for the whole program, which
 * CreateCashDeskPeople() uses to build the source of those people.
 */
#include "finance/cash/uCashDeskLinks.h"

namespace {

// Set and cleared on the main thread at start and end; only read in between.
TCashDeskPeopleFactory& PeopleFactorySlot()
{
    // Being local, the slot is built on first use, so registration works even during the start-up
    // of other static objects.
    static TCashDeskPeopleFactory slot;
    return slot;
}

} // namespace

int IndexOfCashPerson(const TCashPersons& APersons, int AId)
{
    for (int i = 0; i < APersons.size(); ++i)
        if (APersons.at(i).Id == AId)
            return i;
    return -1;
}

QString CashPersonNameOf(const TCashPersons& APersons, int AId)
{
    const int i = IndexOfCashPerson(APersons, AId);
    return i < 0 ? QString() : APersons.at(i).Name;
}

void SetCashDeskPeopleFactory(TCashDeskPeopleFactory AFactory) { PeopleFactorySlot() = std::move(AFactory); }
void ClearCashDeskPeopleFactory() { PeopleFactorySlot() = nullptr; }
bool HasCashDeskPeopleFactory() { return static_cast<bool>(PeopleFactorySlot()); }

std::shared_ptr<ICashDeskPeople> CreateCashDeskPeople(TDbConnection* AConnection)
{
    std::shared_ptr<ICashDeskPeople> people;
    if (PeopleFactorySlot())
        people = PeopleFactorySlot()(AConnection);
    // Also covers a registered factory that returned null.
    if (!people)
        people = std::make_shared<TNoCashDeskPeople>();
    return people;
}
