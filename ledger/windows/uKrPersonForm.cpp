/*
 * Edits one person of a company: name, role and the dates between which the role is held. The
 * constructor copies the person into the fields, ReadPerson builds a changed copy from them, and
 * Save checks that copy and stores it. FPerson takes the new values only after the repository call
 * succeeds, and Execute then returns them to the caller. Without the right to edit, the same
 * window serves as a read-only view.
 */
#include "ledger/windows/uKrPersonForm.h"

#include "ledger/windows/uKrJournalUi.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FilterComboBox.h"
#include "ui/uAppDialogs.h"
#include "ui/uAppTheme.h"

#include <QLineEdit>

namespace {

QStringList KrPersonRoleCaptions()
{
    QStringList r;
    // The captions follow the enum order because the combo index is converted directly to a role
    // and back. This requires the roles to start at 0 and run without gaps; a new role placed
    // after the last one here would be missing from the list.
    for (int k = static_cast<int>(kprBoardPresident); k <= static_cast<int>(kprBookkeeper); ++k)
        r << KrPersonRoleCaption(static_cast<TKrPersonRole>(k));
    return r;
}

TDateTime KrPersonEditDate(const TDateEdit* AEdit)
{
    const QDate d = AEdit->Date();
    // An empty field becomes 0, the value that stands for "no limit" on either date.
    return d.isValid() ? DateTimeFromQDate(d) : 0;
}

} // namespace

TfrmKrPerson::TfrmKrPerson(QWidget* AOwner, TKrRepository* ARepository, const TCompany& ACompany, const TKrPerson& APerson,
                           bool ACanEdit, const QString& AUserName)
    : TAppCodeForm(AOwner, APerson.Id == 0 ? QStringLiteral("Nowa osoba") : APerson.FullName(),
                   Format(QStringLiteral("%s (NIP %s)"), ACompany.ShortName, ACompany.NipText())),
      FRepository(ARepository), FPerson(APerson), FUserName(AUserName), FCanEdit(ACanEdit)
{
    if (!ARepository)
        throw EArgumentNilException(QString::fromUtf8("Okno osoby wymaga repozytorium ksiąg."));
    resize(560, height());
    TLayoutGroup* group = AddGroup(Body(), QStringLiteral("Osoba"));
    TLayoutGroup* names = AddPanel(group, TLayoutDirection::Horizontal);
    FFirstName = AddText(names, QStringLiteral("Imię:"), 60, 180);
    FLastName = AddText(names, QStringLiteral("Nazwisko:"), 100);
    FRole = AddCombo(group, QStringLiteral("Funkcja:"), KrPersonRoleCaptions(), 240);
    TLayoutGroup* dates = AddPanel(group, TLayoutDirection::Horizontal);
    FDateFrom = AddDate(dates, QStringLiteral("Pełni funkcję od:"));
    FDateTo = AddDate(dates, QStringLiteral("do:"));
    AddLabel(Body(),
             QStringLiteral("Członkowie zarządu (kierownik jednostki) i osoba prowadząca księgi podpisują sprawozdanie "
                            "finansowe. Puste daty - bez ograniczenia."),
             true);
    AddEntryFooter(FCanEdit, [this] { return Save(); });

    FFirstName->setText(FPerson.FirstName);
    FLastName->setText(FPerson.LastName);
    FRole->setCurrentIndex(static_cast<int>(FPerson.Role));
    // A stored 0 leaves the field empty instead of showing a date, the counterpart of
    // KrPersonEditDate when reading back.
    if (FPerson.DateFrom > 0)
        FDateFrom->SetDate(ToQDate(FPerson.DateFrom));
    if (FPerson.DateTo > 0)
        FDateTo->SetDate(ToQDate(FPerson.DateTo));
    for (QWidget* w : std::initializer_list<QWidget*>{FFirstName, FLastName, FRole, FDateFrom, FDateTo})
        w->setEnabled(FCanEdit);
    if (!FCanEdit)
        SetStatus(QStringLiteral("Tylko podgląd - zmiany danych spółki wymagają prawa do ustawień ksiąg rachunkowych."));
}

bool TfrmKrPerson::Execute(TKrRepository* ARepository, const TCompany& ACompany, TKrPerson& APerson, bool ACanEdit,
                           const QString& AUserName)
{
    EnsureAppTheme();
    TfrmKrPerson form(nullptr, ARepository, ACompany, APerson, ACanEdit, AUserName);
    if (form.exec() != mrOk)
        return false;
    // After a cancel the caller's person stays untouched.
    APerson = form.FPerson;
    return true;
}

TKrPerson TfrmKrPerson::ReadPerson() const
{
    // Starting from the stored person keeps whatever the form doesn't show, such as the Id that
    // tells an existing person from a new one.
    TKrPerson p = FPerson;
    p.FirstName = FFirstName->text().trimmed();
    p.LastName = FLastName->text().trimmed();
    // With nothing selected the index is -1, which is no role, so the previous one is kept.
    if (FRole->currentIndex() >= 0)
        p.Role = static_cast<TKrPersonRole>(FRole->currentIndex());
    p.DateFrom = KrPersonEditDate(FDateFrom);
    p.DateTo = KrPersonEditDate(FDateTo);
    return p;
}

bool TfrmKrPerson::Save()
{
    // The fields are already disabled in this case; the test also covers a direct call.
    if (!FCanEdit)
        return false;
    // A mistyped date would otherwise be read as "no limit".
    if (!CheckDateFields())
        return false;
    TKrPerson p = ReadPerson();
    // Validation works on the copy, so a rejected entry leaves FPerson as it was and the user can
    // correct the fields.
    const QString error = p.Validate();
    if (!error.isEmpty()) {
        SetStatus(error, true);
        return false;
    }
    try {
        FRepository->SavePerson(p, FUserName);
    } catch (const std::exception& e) {
        // Errors that HandleKrError doesn't recognise continue to the caller; for the others,
        // false reports that nothing was taken over into FPerson.
        if (!HandleKrError(this, e))
            throw;
        return false;
    }
    FPerson = p;
    return true;
}
