#include "payroll/model/uWorkSchedule.h"

#include "platform/testing/MessageOf.h"

#include <gtest/gtest.h>

TEST(WorkScheduleTest, DayKindsAndWorkTimeSystemsWithTheirCodes)
{
    const struct {
        TScheduleDayKind Kind;
        int Db;
        const char* Code;
        const char* Text;
    } kinds[] = {
        {TScheduleDayKind::sdkWork, 1, "P", "Praca"},
        {TScheduleDayKind::sdkFree, 2, "W5", "Dzień wolny (przeciętnie pięciodniowy tydzień pracy)"},
        {TScheduleDayKind::sdkSundayHoliday, 3, "WN", "Niedziela lub święto - wolne"},
        {TScheduleDayKind::sdkCompensation, 4, "WS", "Dzień wolny za pracę w niedzielę lub święto"},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(ScheduleDayKindToDb(k.Kind), k.Db) << k.Code;
        EXPECT_EQ(ScheduleDayKindFromDb(k.Db), k.Kind) << k.Code;
        EXPECT_EQ(ScheduleDayKindCode(k.Kind), QString::fromUtf8(k.Code));
        EXPECT_EQ(ScheduleDayKindText(k.Kind), QString::fromUtf8(k.Text)) << k.Code;
        EXPECT_EQ(ScheduleDayKindIsWork(k.Kind), k.Kind == TScheduleDayKind::sdkWork) << k.Code;
    }

    const struct {
        TWorkTimeSystem System;
        int Db;
        const char* Text;
        int MaxShift;
    } systems[] = {
        {TWorkTimeSystem::wtsBasic, 1, "Podstawowy (8 godz. na dobę)", 480},
        {TWorkTimeSystem::wtsEquivalent, 2, "Równoważny (do 12 godz. na dobę)", 720},
    };
    for (const auto& s : systems) {
        EXPECT_EQ(WorkTimeSystemToDb(s.System), s.Db);
        EXPECT_EQ(WorkTimeSystemFromDb(s.Db), s.System);
        EXPECT_EQ(WorkTimeSystemText(s.System), QString::fromUtf8(s.Text));
        EXPECT_EQ(WorkTimeSystemMaxShiftMinutes(s.System), s.MaxShift);
    }

    const struct {
        int Code;
        bool DayKind;
        const char* Message;
    } unknown[] = {
        {5, true, "Nieznany rodzaj dnia harmonogramu: 5."},
        {0, true, "Nieznany rodzaj dnia harmonogramu: 0."},
        {3, false, "Nieznany system czasu pracy: 3."},
        {0, false, "Nieznany system czasu pracy: 0."},
    };
    for (const auto& u : unknown) {
        const QString message = u.DayKind ? MessageOf<EPayrollError>([&] { ScheduleDayKindFromDb(u.Code); })
                                          : MessageOf<EPayrollError>([&] { WorkTimeSystemFromDb(u.Code); });
        EXPECT_EQ(message, QString::fromUtf8(u.Message));
    }
}
