// The six-block raw file that the tests follow from end to end, and what a
// split of it gives with sync blocks kept, skip blocks discarded and the log
// on: a head CR 100, its data block (with trailing blanks), a sync block, a
// data block with the skip mark, a head CR 200, and a data block with a
// method of its own that the end of the file cuts short.
#pragma once

namespace pelk::testing {

inline const char kWorkedExampleRaw[] =
    "1\r\nCR\r\nOPER\r\nStation A1 east     100\r\n\r\n"
    "2\r\nCR\r\n 12.5  3.1\r\n 13.0  3.3   \r\nend\r\n\r\n"
    "3\r\nSYNC\r\nGPS 10:00\r\nok\r\n\r\n"
    "4\r\nCR      x\r\n 14.1  2.9\r\nend\r\n\r\n"
    "5\r\nCR\r\nOPER\r\nStation B2 west     200\r\n\r\n"
    "6\r\nZZ\r\n 15.2  3.0\r\nend";

// The status list after opening and splitting the file.
inline const char* const kWorkedExampleStatus[] = {
    "Open file OK!",
    "============",
    "split block(s) to file:CR100.raw",
    "split block(s) to file:SYNC#.raw",
    "split block(s) to file:CR200.raw",
    "============",
    "Found 6 block(s).",
    "copied 5 block(s).",
    "discarded 1 block(s).",
};

inline const char kWorkedExampleLog[] =
    "T BlkID  Mtd     Line\r\n"
    "1     1 CR        100\r\n"
    "0     2 CR        100\r\n"
    "2     3 SYNC        #\r\n"
    "0     4 CR        100\r\n"
    "1     5 CR        200\r\n"
    "0     6 CR        200\r\n";

// The output files, by name.
inline const char* const kWorkedExampleOutputs[][2] = {
    {"CR100.raw",
     "1 \r\nCR \r\nOPER \r\nStation A1 east     100 \r\n \r\n"
     "2 \r\nCR \r\n 12.5  3.1 \r\n 13.0  3.3 \r\nend \r\n \r\n"},
    {"SYNC#.raw", "3 \r\nSYNC \r\nGPS 10:00 \r\nok \r\n \r\n"},
    {"CR200.raw",
     "5 \r\nCR \r\nOPER \r\nStation B2 west     200 \r\n \r\n"
     "6 \r\nZZ \r\n 15.2  3.0 \r\nend \r\n"},
};

}  // namespace pelk::testing
