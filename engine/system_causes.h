// What the system's refusals mean: the cause of a failed open or write, and
// the few words of a usage error that refuses a raw file or a folder before
// a split. The one place where a system result becomes a cause; its error
// number and its words come with the cause (fatal_causes.h).
#pragma once

#include "fatal_error.h"
#include "system.h"

namespace pelk {

// The cause of an open that failed for `error`.
Cause causeOf(OpenError error);

// The cause of a write to a file that could be opened for reading only,
// because the open for writing failed for `openedReadOnlyBecause`.
Cause causeOfWriteToReadOnly(OpenError openedReadOnlyBecause);

// The cause of a refused write or flush.
Cause causeOf(WriteRefusal refusal);

// The cause of a refused read, and of a refused move to another place of a
// file being read (a step back).
Cause causeOfRefusedRead();
Cause causeOfRefusedSeek();

// Why a raw file cannot be split, in the few words of a usage error: "no
// such file", "not a regular file", ... Every front end that refuses a raw
// file before its split says it so.
const char* rawFileProblem(OpenError error);

// Why a folder cannot take the outputs, as a usage error says it.
const char* folderProblem(OpenError error);

// Why a missing folder cannot be made for the outputs, as a usage error
// says it: what lies under its name, or what refuses a new folder.
const char* newFolderProblem(OpenError error);

}  // namespace pelk
