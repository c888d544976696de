#pragma once
// The teacher's work card: the month's weeks and days of one teacher with the extra hours and substitutions
// to pay, shown on two pages of the teachers window and printed with the signature places.

#include "db/uCompany.h"
#include "payroll/teachers/uTeacher.h"
#include "ui/print/uPrintDocument.h"

// Replaces the document with the card of the month result for the company.
void BuildTeacherCard(TPrintDocument& ADocument, const TCompany& ACompany, const TTeacherMonth& AMonth);
