// Fatal assertions of the skeleton code that report under a routine name other than the caller's
// (the loader's checks carry the names of the steps they belong to).
#pragma once

#include "System/Alerts.h"

#define SKEL_ASSERT_IN(routine, cond)                                                                \
    do {                                                                                             \
        if (!(cond))                                                                                 \
            ShowFatalAlert("Assertion failed! %s:%d: %s", routine, __LINE__, #cond);               \
    } while (0)
