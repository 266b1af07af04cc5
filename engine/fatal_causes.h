// The causes behind fatal errors, and what each means to the user.
//
// The "severe (N): ..." line names a number and a unit, which scripts rely
// on but a user in the field cannot act on. Every front end shows more lines
// under it, from the one table here: what happened and what to do, and what
// the system said.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "fatal_error.h"

namespace pelk {

// One or two sentences for `error`: what happened to its subject, and what
// the user can do about it. Never empty.
std::string plainWords(const FatalError& error);

// What a command line adds to plainWords(): the option that gets past the
// failure without mending anything, where one does; "" where none does.
// The window, which has no such options, says nothing more.
std::string commandLineWayOut(const FatalError& error);

// Where the command line has a way past the failure: the options of
// pelk-split that take it ("--keep-going", "-o DIR"), else "".
std::string commandLineOptionsPast(const FatalError& error);

// What the window adds to plainWords() where the command line has a way
// past: `command` (the whole pelk-split command, commandLineOptionsPast()
// and the raw file) in words of the window. "" where none does.
std::string windowWayOut(const FatalError& error, const std::string& command);

// "The system said: EPERM, Operation not permitted." where a refusal of the
// system lies behind the error, else "": the last line under the plain
// words.
std::string systemSaid(const FatalError& error);

// The cause in a few words, for a line that names several failures:
// "damaged block number at line 48,431".
std::string briefWords(const FatalError& error);

namespace testing {

// The cause table as it is written, for the test that holds it to its rules
// and to the troubleshooting page: a row of words for a cause (or, with
// `anyCause`, for every cause) and the subjects it is for.
struct CauseTableRow {
  bool anyCause = false;
  Cause cause = Cause::kUnknown;
  std::vector<Subject> subjects;
};
std::vector<CauseTableRow> causeRows();
// Each cause's error number, as the table gives it.
std::vector<std::pair<Cause, int>> causeNumbers();

}  // namespace testing

}  // namespace pelk
