// What the system's refusals mean: the error number and the cause of a
// failed open or write, and the few words of a usage error that refuses a
// raw file or a folder before a split.
#pragma once

#include "fatal_error.h"
#include "system.h"

namespace pelk {

// The error number of an open that failed for `error`.
int openErrorNumber(OpenError error);

// The cause of a failed open, as the system reported it.
Cause causeOf(OpenError error);

// The cause of a refused write or flush.
Cause causeOf(WriteRefusal refusal);

// Why a raw file cannot be split, in the few words of a usage error: "no
// such file", "not a regular file", ... Every front end that refuses a raw
// file before its split says it so.
const char* rawFileProblem(OpenError error);

// Why a folder cannot take the outputs, as a usage error says it.
const char* folderProblem(OpenError error);

}  // namespace pelk
