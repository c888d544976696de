#pragma once
// The people a cash document may name (who pays in or takes the cash) come from another module through
// ICashDeskPeople; that module registers its factory at start. Without one the list is empty.

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TDbConnection;

struct TCashPerson {
    int Id = 0;
    QString Name;

    static TCashPerson Create(int AId, const QString& AName) { return {AId, AName}; }
};
using TCashPersons = QList<TCashPerson>;

int IndexOfCashPerson(const TCashPersons& APersons, int AId);
// Empty for 0 or an id not in the list.
QString CashPersonNameOf(const TCashPersons& APersons, int AId);

class ICashDeskPeople {
public:
    virtual ~ICashDeskPeople() = default;
    virtual TCashPersons Employees(int ACompanyId) = 0;
};

class TNoCashDeskPeople : public ICashDeskPeople {
public:
    TCashPersons Employees(int) override { return {}; }
};

using TCashDeskPeopleFactory = std::function<std::shared_ptr<ICashDeskPeople>(TDbConnection* AConnection)>;

void SetCashDeskPeopleFactory(TCashDeskPeopleFactory AFactory);
void ClearCashDeskPeopleFactory();
bool HasCashDeskPeopleFactory();
// Never null: without a factory, or when it gives nothing, an empty list of people.
std::shared_ptr<ICashDeskPeople> CreateCashDeskPeople(TDbConnection* AConnection);
