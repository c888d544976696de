#include "payroll/model/uWorkSchedule.h"

#include "platform/rtl/Format.h"

#include <array>
#include <cstddef>

namespace {

struct TWsDayKindRow {
    const char* Code;
    const char* Text;
};

const std::array<TWsDayKindRow, 4> WsDayKinds{{
    {"P", "Praca"},
    {"W5", "Dzień wolny (przeciętnie pięciodniowy tydzień pracy)"},
    {"WN", "Niedziela lub święto - wolne"},
    {"WS", "Dzień wolny za pracę w niedzielę lub święto"},
}};

const TWsDayKindRow& WsDayKindRow(TScheduleDayKind AValue) { return WsDayKinds.at(std::size_t(AValue)); }

} // namespace

int ScheduleDayKindToDb(TScheduleDayKind AValue) { return int(AValue) + 1; }

TScheduleDayKind ScheduleDayKindFromDb(int ACode)
{
    if (ACode < 1 || ACode > int(WsDayKinds.size()))
        throw EPayrollError(Format(QStringLiteral("Nieznany rodzaj dnia harmonogramu: %d."), ACode));
    return TScheduleDayKind(ACode - 1);
}

QString ScheduleDayKindCode(TScheduleDayKind AValue) { return QString::fromUtf8(WsDayKindRow(AValue).Code); }
QString ScheduleDayKindText(TScheduleDayKind AValue) { return QString::fromUtf8(WsDayKindRow(AValue).Text); }
bool ScheduleDayKindIsWork(TScheduleDayKind AValue) { return AValue == TScheduleDayKind::sdkWork; }
