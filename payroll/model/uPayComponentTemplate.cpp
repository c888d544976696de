/*
 * Turns dictionary templates into standing components of a contract, and those into components for
 * payroll, with their Polish texts and validation. A template starts with the default flags of its
 * kind; AssignTemplate copies its settings to a contract component, whose PercentFor and AmountFor
 * work out the value by method, and ToPayrollComponent passes the result on. The template's
 * Percent serves both percentage methods, while a contract component keeps the seniority rate
 * apart in YearPercent. The functions work on the values they are given and keep no state between
 * calls.
 */
#include "payroll/model/uPayComponentTemplate.h"

#include "payroll/model/uCivilContract.h"

#include "db/uAppDateText.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ZlotyRounding.h"

namespace {

// Percentages are held as Currency too, so this also builds the percentage limits below: Zl(1000)
// there means 1000%.
Currency Zl(std::int64_t A)
{
    return Currency::FromInt(A);
}

// The text is a format string with one %d for the limit, so a literal percent sign must be
// doubled: "(najwyżej %d%%)" with 100 gives "(najwyżej 100%)".
QString PercentLimitText(const char* AFormat, int ALimit)
{
    return Format(QString::fromUtf8(AFormat), ALimit);
}

} // namespace

QList<TPayComponentKind> TemplateComponentKinds()
{
    // IsTemplateComponentKind searches this same list, so a kind added here is also accepted by
    // ValidatePayComponentTemplate.
    return {TPayComponentKind::pckBonus, TPayComponentKind::pckAllowance, TPayComponentKind::pckAward, TPayComponentKind::pckOther};
}

bool IsTemplateComponentKind(TPayComponentKind AKind)
{
    return TemplateComponentKinds().contains(AKind);
}

// ---- templates ----------------------------------------------------------------------------------------

TPayComponentTemplate NewPayComponentTemplate(qint32 ACompanyId, TPayComponentKind AKind)
{
    TPayComponentTemplate t;
    t.CompanyId = ACompanyId;
    t.Kind = AKind;
    t.Active = true;
    t.Method = TPayComponentMethod::pcmAmount;
    // A throwaway component is built just to read its flags, which keeps the defaults of each kind
    // in one place, NewPayComponent.
    const TPayComponent flags = NewPayComponent(AKind, Currency());
    t.Fixed = flags.Fixed;
    t.Zus = flags.Zus;
    t.Pit = flags.Pit;
    t.SicknessBase = flags.SicknessBase;
    return t;
}

TPayComponent TPayComponentTemplate::AsPayComponent() const
{
    // NewPayComponent sets the flags usual for the kind, so the template's own flags must be
    // assigned after it or they would be lost. Amount is passed whatever the method; no percentage
    // is worked out here.
    TPayComponent c = NewPayComponent(Kind, Amount);
    c.Name = Name;
    c.Fixed = Fixed;
    c.Zus = Zus;
    c.Pit = Pit;
    c.SicknessBase = SicknessBase;
    c.Auto = false;
    return c;
}

QString TPayComponentTemplate::FlagsText() const
{
    return AsPayComponent().FlagsText();
}

QString TPayComponentTemplate::MethodDetails() const
{
    switch (Method) {
    case TPayComponentMethod::pcmBasicPercent:
        // Without a suggested percentage just the name of the method is shown, rather than a
        // misleading 0%.
        if (Percent <= Currency())
            return PayComponentMethodText(Method);
        return PayPercentText(Percent) + QStringLiteral(" wynagrodzenia zasadniczego");
    case TPayComponentMethod::pcmSeniority:
        return PaySeniorityText(Percent, SeniorityFrom, PercentMax);
    case TPayComponentMethod::pcmAmount:
        break;
    }
    // A zero amount means nothing is suggested and gives an empty text, on which Caption relies to
    // leave out the semicolon and details.
    return Amount == Currency() ? QString() : FormatZloty(Amount);
}

QString TPayComponentTemplate::Caption() const
{
    QString r = Name + QStringLiteral(" (") + PayComponentKindText(Kind).toLower();
    const QString details = MethodDetails();
    if (!details.isEmpty())
        r += QStringLiteral("; ") + details;
    return r + u')';
}

Currency TPayComponentTemplate::SeniorityPercentFor(int AYears) const
{
    // Gives zero for the other methods, where Percent is not a rate per year and must not be
    // multiplied by seniority.
    return Method == TPayComponentMethod::pcmSeniority ? SeniorityPercent(AYears, Percent, SeniorityFrom, PercentMax) : Currency();
}

int TPayComponentTemplateArrayHelper::IndexOfName(const TPayComponentTemplates& A, const QString& AName)
{
    const QString wanted = AName.trimmed();
    for (int i = 0; i < A.size(); ++i)
        if (A[i].Name.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TPayComponentTemplates ActiveTemplates(const TPayComponentTemplates& ATemplates, qint32 AKeepId)
{
    // The test for 0 matters: without it, a call that has no template to keep would also let
    // through an inactive template whose Id is still 0.
    return RecordsWhere(ATemplates, [AKeepId](const TPayComponentTemplate& t) { return t.Active || (AKeepId != 0 && t.Id == AKeepId); });
}

// ---- contract components ------------------------------------------------------------------------------

void TContractPayComponent::AssignTemplate(const TPayComponentTemplate& ATemplate)
{
    // The component's own Id, contract, Amount, Percent, dates and notes are left as they were, so
    // the template's suggested amount and percentage of the basic salary are not taken over here.
    TemplateId = ATemplate.Id;
    CompanyId = ATemplate.CompanyId;
    Name = ATemplate.Name;
    Kind = ATemplate.Kind;
    Fixed = ATemplate.Fixed;
    Zus = ATemplate.Zus;
    Pit = ATemplate.Pit;
    SicknessBase = ATemplate.SicknessBase;
    Method = ATemplate.Method;
    // The seniority fields are cleared for other methods, so changing from a seniority template to
    // a fixed amount leaves no old rate or limit behind.
    const bool seniority = Method == TPayComponentMethod::pcmSeniority;
    YearPercent = seniority ? ATemplate.Percent : Currency();
    SeniorityFrom = seniority ? ATemplate.SeniorityFrom : 0;
    PercentMax = seniority ? ATemplate.PercentMax : Currency();
}

bool TContractPayComponent::Overlaps(TDateTime AFrom, TDateTime ATo) const
{
    // A date of 0 leaves that side open, and whole days are compared with both ends included.
    // Valid from 15 March, a component overlaps 1 to 15 March but not 1 to 14 March. ActiveOn
    // passes the same day twice.
    if (ValidFrom != 0 && DateOf(ATo) < DateOf(ValidFrom))
        return false;
    if (ValidTo != 0 && DateOf(ValidTo) < DateOf(AFrom))
        return false;
    return true;
}

QString TContractPayComponent::PeriodText() const
{
    if (ValidFrom == 0 && ValidTo == 0)
        return QStringLiteral("cały okres umowy");
    if (ValidTo == 0)
        return QStringLiteral("od ") + DateToText(ValidFrom);
    if (ValidFrom == 0)
        return QStringLiteral("do ") + DateToText(ValidTo);
    return QStringLiteral("od ") + DateToText(ValidFrom) + QStringLiteral(" do ") + DateToText(ValidTo);
}

QString TContractPayComponent::MethodText() const
{
    // Unlike MethodDetails of the template, this shows the contract's actual values, so a zero
    // amount or percentage is printed and not hidden.
    switch (Method) {
    case TPayComponentMethod::pcmBasicPercent:
        return PayPercentText(Percent) + QStringLiteral(" wynagrodzenia zasadniczego");
    case TPayComponentMethod::pcmSeniority:
        return PaySeniorityText(YearPercent, SeniorityFrom, PercentMax);
    case TPayComponentMethod::pcmAmount:
        break;
    }
    return FormatZloty(Amount);
}

Currency TContractPayComponent::PercentFor(int AYears) const
{
    switch (Method) {
    case TPayComponentMethod::pcmBasicPercent:
        return Percent;
    case TPayComponentMethod::pcmSeniority:
        return SeniorityPercent(AYears, YearPercent, SeniorityFrom, PercentMax);
    case TPayComponentMethod::pcmAmount:
        break;
    }
    return {};
}

Currency TContractPayComponent::AmountFor(Currency ABasicSalary, int AYears) const
{
    if (Method == TPayComponentMethod::pcmAmount)
        return Amount;
    // Rounds twice: 12.5% of 4333.33 is 541.66625, which becomes 541.6663 at four decimals and
    // then 541.67. Any other way of computing the same amount must keep both steps to agree to the
    // grosz.
    return RoundMoney(PercentOf(ABasicSalary, PercentFor(AYears), 4, TRoundingMode::HalfAwayFromZero));
}

TPayrollContractComponent TContractPayComponent::ToPayrollComponent(int AYears) const
{
    TPayrollContractComponent r;
    // For the percentage methods the amount goes in as zero, and the receiver gets Method and
    // Percent instead; the basic salary is not known here.
    r.Component = NewPayComponent(Kind, Method == TPayComponentMethod::pcmAmount ? Amount : Currency());
    r.Component.Name = Name;
    r.Component.Fixed = Fixed;
    r.Component.Zus = Zus;
    r.Component.Pit = Pit;
    r.Component.SicknessBase = SicknessBase;
    // Set to true here but false in AsPayComponent, which tells components coming from a contract
    // from those made directly from a template. SourceId leads back to the contract component.
    r.Component.Auto = true;
    r.Component.SourceId = Id;
    r.ValidFrom = ValidFrom;
    r.ValidTo = ValidTo;
    r.Method = Method;
    // A seniority rate is resolved for the given years at this moment, so the result has to be
    // made again once the employee's years change.
    r.Percent = PercentFor(AYears);
    return r;
}

// ---- texts --------------------------------------------------------------------------------------------

QString PayPercentText(Currency APercent)
{
    return FormatCurr(QStringLiteral("0.##"), APercent) + u'%';
}

QString PaySeniorityText(Currency APercent, int AFrom, Currency AMax)
{
    QString r = PayPercentText(APercent) + QStringLiteral(" za rok stażu");
    // Polish grammar needs "roku" after 1 and "lat" after the other numbers. A start of 0 means no
    // waiting period and is left out.
    if (AFrom > 0)
        r += Format(QStringLiteral(" od %d %s"), AFrom, AFrom == 1 ? QStringLiteral("roku") : QStringLiteral("lat"));
    if (AMax > Currency())
        r += QStringLiteral(", najwyżej ") + PayPercentText(AMax);
    return r;
}

// ---- validation ---------------------------------------------------------------------------------------

TPayrollValidationResult ValidatePayComponentTemplate(const TPayComponentTemplate& T)
{
    using F = TPayrollField;
    const auto error = [](F AField, const QString& AMessage) { return PayrollValidationError(AField, AMessage); };
    // The checks use the trimmed name, so one made of spaces counts as empty; the record itself is
    // const and keeps its spaces.
    const QString name = T.Name.trimmed();
    if (T.CompanyId == 0)
        return error(F::pfNone, QStringLiteral("Składnik słownika wymaga firmy."));
    if (name.isEmpty())
        return error(F::pfComponentName, QStringLiteral("Podaj nazwę składnika wynagrodzenia."));
    if (name.size() > 100)
        return error(F::pfComponentName, Format(QStringLiteral("Nazwa składnika: najwyżej %d znaków."), 100));
    if (!IsTemplateComponentKind(T.Kind))
        return error(F::pfComponentName, QStringLiteral("W słowniku są premie, dodatki, nagrody i inne składniki - wynagrodzenie zasadnicze wynika "
                                                        "z umowy o pracę, a składniki wyliczane (choroba, urlop, nadgodziny) - z nieobecności i godzin."));
    if (T.Amount < Currency() || T.Amount > Zl(9999999))
        return error(F::pfComponentAmount, QStringLiteral("Kwota podpowiadana: od 0 do 9 999 999 zł."));
    // Zero is allowed because the template merely suggests a value; the contract component is the
    // one that must have a percentage above zero.
    if (T.Method == TPayComponentMethod::pcmBasicPercent && (T.Percent < Currency() || T.Percent > Zl(1000)))
        return error(F::pfComponentAmount, PercentLimitText("%% wynagrodzenia zasadniczego podpowiadany w umowie: od 0 do %d%%.", 1000));
    if (T.Method == TPayComponentMethod::pcmSeniority) {
        // Here zero is refused, since AssignTemplate copies the rate straight into contracts and
        // ValidateContractPayComponent does not check it again.
        if (T.Percent <= Currency() || T.Percent > Zl(100))
            return error(F::pfComponentAmount, PercentLimitText("Podaj %% za każdy rok stażu (najwyżej %d%%).", 100));
        if (T.SeniorityFrom < 0 || T.SeniorityFrom > 50)
            return error(F::pfComponentAmount, PercentLimitText("Staż, od którego przysługuje dodatek: od 0 do %d lat.", 50));
        if (T.PercentMax < Currency() || T.PercentMax > Zl(1000))
            return error(F::pfComponentAmount, PercentLimitText("Najwyższy %%: od 0 (bez ograniczenia) do %d%%.", 1000));
        // A limit of 0 means none and is exempt. Otherwise 5% a year with a limit of 3% is
        // refused, as even the first year would exceed it.
        if (T.PercentMax > Currency() && T.PercentMax < T.Percent)
            return error(F::pfComponentAmount, QStringLiteral("Najwyższy % jest mniejszy niż % za jeden rok stażu."));
    }
    if (T.Notes.trimmed().size() > 500)
        return error(F::pfNone, Format(QStringLiteral("Uwagi: najwyżej %d znaków."), 500));
    return PayrollValidationOk();
}

TPayrollValidationResult ValidateContractPayComponent(const TContractPayComponent& C, const TEmploymentContract& AContract)
{
    using F = TPayrollField;
    const auto error = [](F AField, const QString& AMessage) { return PayrollValidationError(AField, AMessage); };
    if (C.ContractId == 0)
        return error(F::pfNone, QStringLiteral("Składnik wymaga zapisanej umowy o pracę."));
    if (C.TemplateId == 0)
        return error(F::pfComponentName, QStringLiteral("Wybierz składnik ze słownika składników wynagrodzenia."));
    if (C.Method == TPayComponentMethod::pcmAmount) {
        if (C.Amount <= Currency())
            return error(F::pfComponentAmount, QStringLiteral("Podaj kwotę składnika za pełny miesiąc."));
        if (C.Amount > Zl(9999999))
            return error(F::pfComponentAmount, QStringLiteral("Kwota składnika: najwyżej 9 999 999 zł."));
    }
    if (C.Method == TPayComponentMethod::pcmBasicPercent && (C.Percent <= Currency() || C.Percent > Zl(1000)))
        return error(F::pfComponentAmount, PercentLimitText("Podaj %% wynagrodzenia zasadniczego (najwyżej %d%%).", 1000));
    // Equal days pass, so a component may be valid for a single day; a missing date on either side
    // skips the comparison.
    if (C.ValidFrom != 0 && C.ValidTo != 0 && DateOf(C.ValidTo) < DateOf(C.ValidFrom))
        return error(F::pfDateTo, QStringLiteral("Dzień „do” jest wcześniejszy niż dzień „od”."));
    // This and the next check refuse a component only when it lies wholly outside the contract.
    // With a contract from 1 March to 31 August, a component from 1 January to 31 December passes,
    // while one starting on 1 September is refused.
    if (C.ValidTo != 0 && AContract.StartDate != 0 && DateOf(C.ValidTo) < DateOf(AContract.StartDate))
        return error(F::pfDateTo, QStringLiteral("Składnik kończy się przed rozpoczęciem pracy z umowy."));
    if (C.ValidFrom != 0 && AContract.EndDate != 0 && DateOf(AContract.EndDate) < DateOf(C.ValidFrom))
        return error(F::pfDateFrom, QStringLiteral("Składnik zaczyna się po zakończeniu umowy."));
    if (C.Notes.trimmed().size() > 500)
        return error(F::pfNone, Format(QStringLiteral("Uwagi: najwyżej %d znaków."), 500));
    return PayrollValidationOk();
}
