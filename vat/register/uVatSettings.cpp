/*
 * Turns VAT settings into comparable, date-resolved versions and hands out the provider that
 * answers VAT questions about a company. Status and period convert to and from database codes by a
 * fixed offset of one. Normalized is the common ground for comparison: DiffersFrom runs both sides
 * through it, while IndexAt picks the version in force on a day. The provider side shares one
 * factory slot guarded by one mutex; CreateVatCompanyData reads it and falls back to the null
 * provider.
 */
#include "vat/register/uVatSettings.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <mutex>

namespace {

TDateTime VatSettingsWholeDay(TDateTime AValue) { return AValue == 0 ? 0 : DateOf(AValue); }

// Does not treat 0 as unset, so Normalized checks HasValidFrom before calling it.
TDateTime VatSettingsMonthStart(TDateTime AValue)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(AValue, y, m, d);
    return EncodeDate(y, m, 1);
}

// Registered once at start and cleared at shutdown; worker threads may create providers meanwhile.
std::mutex& VatFactoryMutex()
{
    // A function-local static is built on first use, thread-safely, so the mutex is ready even for
    // a caller running during static initialisation.
    static std::mutex m;
    return m;
}

TVatCompanyDataFactory& VatFactorySlot()
{
    static TVatCompanyDataFactory f;
    return f;
}

} // namespace

// Stored codes follow the enumerator order: vpsExemptSubjective has ordinal 1 and is stored as 2.
// Reordering the enum would change the meaning of saved rows.
int VatPayerStatusToDb(TVatPayerStatus AStatus) { return static_cast<int>(AStatus) + 1; }

TVatPayerStatus VatPayerStatusFromDb(int ACode)
{
    // The check comes before the cast so that no value outside the enum is produced. The upper
    // bound must grow with the enum.
    if (ACode < 1 || ACode > 3)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany status podatnika VAT: %d."), ACode));
    return static_cast<TVatPayerStatus>(ACode - 1);
}

QString VatPayerStatusCaption(TVatPayerStatus AStatus)
{
    switch (AStatus) {
    case TVatPayerStatus::vpsActive: return QStringLiteral("Czynny podatnik VAT");
    case TVatPayerStatus::vpsExemptSubjective: return QStringLiteral("Zwolniony podmiotowo (art. 113)");
    case TVatPayerStatus::vpsExemptObjective: return QStringLiteral("Zwolniony przedmiotowo");
    }
    return {};
}

int VatPeriodToDb(TVatPeriod APeriod) { return static_cast<int>(APeriod) + 1; }

TVatPeriod VatPeriodFromDb(int ACode)
{
    if (ACode < 1 || ACode > 2)
        throw EArgumentOutOfRange(Format(QStringLiteral("Nieznany okres rozliczeniowy VAT: %d."), ACode));
    return static_cast<TVatPeriod>(ACode - 1);
}

QString VatPeriodCaption(TVatPeriod APeriod)
{
    return APeriod == TVatPeriod::vpMonthly ? QStringLiteral("Miesięczny") : QStringLiteral("Kwartalny");
}

QString VatPeriodJpkForm(TVatPeriod APeriod)
{
    return APeriod == TVatPeriod::vpMonthly ? QStringLiteral("JPK_V7M") : QStringLiteral("JPK_V7K");
}

// ---- settings -------------------------------------------------------------------------------------------

void TVatSettings::Init(TVatSettings& ASettings, qint32 ACompanyId, TDateTime ADate)
{
    // The full reset keeps an id or unlock details in a reused struct from leaking into the new
    // version.
    ASettings = TVatSettings();
    ASettings.CompanyId = ACompanyId;
    ASettings.ValidFrom = VatSettingsMonthStart(ADate);
    ASettings.Status = TVatPayerStatus::vpsActive;
    ASettings.Period = TVatPeriod::vpMonthly;
}

TVatSettings TVatSettings::Normalized() const
{
    TVatSettings s = *this;
    if (s.HasValidFrom())
        s.ValidFrom = VatSettingsMonthStart(s.ValidFrom);
    s.CashMethodNoticeDate = VatSettingsWholeDay(s.CashMethodNoticeDate);
    s.VatRegistrationDate = VatSettingsWholeDay(s.VatRegistrationDate);
    s.TaxOfficeCode = s.TaxOfficeCode.trimmed();
    s.UnlockReason = s.UnlockReason.trimmed();
    // CashMethodNoticeDate survives this reset, so it still counts in DiffersFrom for an exempt
    // company.
    if (!s.IsActiveTaxpayer()) {
        s.Period = TVatPeriod::vpMonthly;
        s.CashMethod = false;
    }
    return s;
}

QString TVatSettings::JpkFormName() const { return IsActiveTaxpayer() ? VatPeriodJpkForm(Period) : QString(); }

bool TVatSettings::DiffersFrom(const TVatSettings& AOther) const
{
    // Normalising both sides hides differences without effect: two exempt versions, one monthly
    // and one quarterly, compare equal if the rest matches.
    const TVatSettings a = Normalized();
    const TVatSettings b = AOther.Normalized();
    return a.ValidFrom != b.ValidFrom || a.Status != b.Status || a.Period != b.Period || a.CashMethod != b.CashMethod
           || a.CashMethodNoticeDate != b.CashMethodNoticeDate || a.VatRegistrationDate != b.VatRegistrationDate
           || a.TaxOfficeCode != b.TaxOfficeCode;
}

int TVatSettingsArrayHelper::IndexOf(const TVatSettingsList& AList, qint32 AId)
{
    for (int i = 0; i < Count(AList); ++i)
        if (AList[static_cast<size_t>(i)].Id == AId)
            return i;
    return -1;
}

int TVatSettingsArrayHelper::IndexAt(const TVatSettingsList& AList, TDateTime ADate, qint32 AExceptId)
{
    const TDateTime day = DateOf(ADate);
    int best = -1;
    TDateTime bestFrom = 0;
    for (int i = 0; i < Count(AList); ++i) {
        const TVatSettings& s = AList[static_cast<size_t>(i)];
        if (AExceptId != 0 && s.Id == AExceptId)
            continue;
        const TDateTime from = DateOf(s.ValidFrom);
        if (from > day)
            continue;
        // The list need not be sorted. With starts 1 January, 1 July and 1 April and the day 15
        // May, index 0 is taken, 1 skipped as future, and 2 wins. On equal starts the earlier
        // index stays.
        if (best < 0 || from > bestFrom) {
            best = i;
            bestFrom = from;
        }
    }
    return best;
}

// ---- company VAT data -----------------------------------------------------------------------------------

bool TNoVatCompanyData::FindVatAt(qint32, TDateTime, TVatSettings& ASettings)
{
    // The output is reset even on failure, so the caller never reads stale values.
    ASettings = TVatSettings();
    return false;
}

bool TNoVatCompanyData::CarryForwardFor(qint32, qint32, qint32, bool, Currency& AAmount)
{
    AAmount = Currency();
    return false;
}

bool TNoVatCompanyData::TaxReturnRevenue(qint32, qint32, Currency& AAmount)
{
    AAmount = Currency();
    return false;
}

TVatOpeningSales TNoVatCompanyData::SalesBeforeTransition(qint32, qint32, TDateTime& ATransition, Currency& ASalesGross)
{
    ATransition = 0;
    ASalesGross = Currency();
    return TVatOpeningSales::vosNone;
}

QString TNoVatCompanyData::OwnerEmail(qint32, qint32, qint32, QString& AOwnerName)
{
    AOwnerName.clear();
    return {};
}

void SetVatCompanyDataFactory(TVatCompanyDataFactory AFactory)
{
    std::lock_guard lock(VatFactoryMutex());
    // A replaced factory is destroyed under the lock, so its captured state must not call back
    // into these functions.
    VatFactorySlot() = std::move(AFactory);
}

void ClearVatCompanyDataFactory()
{
    std::lock_guard lock(VatFactoryMutex());
    VatFactorySlot() = nullptr;
}

std::shared_ptr<IVatCompanyData> CreateVatCompanyData(TDbConnection* AConnection)
{
    TVatCompanyDataFactory factory;
    {
        std::lock_guard lock(VatFactoryMutex());
        // The copy keeps the callable alive if another thread clears the slot meanwhile; a factory
        // copied earlier can therefore still run after clearing.
        factory = VatFactorySlot();
    }
    // The factory runs outside the lock: it may open tables or register steps of its own.
    std::shared_ptr<IVatCompanyData> data = factory ? factory(AConnection) : nullptr;
    // Callers always get a usable object and need no null check.
    return data ? data : std::make_shared<TNoVatCompanyData>();
}
