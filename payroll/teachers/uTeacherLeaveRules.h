#pragma once
// The Teachers' Charter in the payroll's annual leave: a teacher of a school with holidays (load not reduced for
// a head post) takes leave in the holidays, every other teacher has 35 working days; the variable part of the
// leave pay and of the equivalent comes from the teacher's averages of extra hours and other variable pay.
// Contracts without teacher data keep the payroll's own values. Each rule makes a TTeacherRepository for the
// call; they run under the payroll calculation's authority and check no right.

#include "payroll/model/uPayroll.h"
#include "payroll/model/uPayrollAbsence.h"
#include "payroll/model/uPayrollLeave.h"
#include "payroll/teachers/uTeacher.h"

class TPayrollRepository;

// The contract's row in force on the day, else its row starting last (the first of equal starts); false and
// an empty row without one.
bool TeacherContractOn(const TTeacherContracts& ARows, qint32 AContractId, TDateTime ADay, TTeacherContract& ARow);

void TeacherLeaveContract(TPayrollRepository& APayroll, const TEmploymentContract& AContract, TLeaveContract& ALeave);
void TeacherLeavePay(TPayrollRepository& APayroll, qint32 APersonId, TAbsenceDays& ADays);
// True when computed: AAmount then replaces the payroll's own equivalent.
bool TeacherLeaveEquivalent(TPayrollRepository& APayroll, const TEmploymentContract& AContract, int AYear, Currency AMonthlySalary,
                            Currency AHours, Currency& AAmount);
