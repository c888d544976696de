#pragma once
// A gateway's answer as the tests' fake submissions and stores receive it.

#include "ledger/core/uKrSubmission.h"

inline TKrSubmissionResult KrSubmissionAnswer(TKrSubmissionState AState, int ACode, const QString& AMessage,
                                              const QString& AUpo = {})
{
    TKrSubmissionResult r;
    r.State = AState;
    r.Code = ACode;
    r.Message = AMessage;
    r.Upo = AUpo;
    return r;
}
