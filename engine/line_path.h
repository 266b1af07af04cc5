// The code that runs for every line of a split, kept in one page.
//
// Every write system call may flush the processor's address translations
// (kernels that keep their page tables apart from the process's), and the
// code of the next line is then looked up afresh: in one page, not in four,
// when the copy loop and what it calls for each line lie together. Marked
// hot alone, they lay side by side wherever the rest of the program put the
// hot code, across a page boundary as often as not. Marked here, they go
// into sections that the linker sorts by name (.text.sorted.*), in the
// order of their places below, and the first of them, the block copier's
// loop, starts a page: the run of them, about a kilobyte, never straddles
// two.
#pragma once

#define PELK_LINE_PATH(place) [[gnu::hot, gnu::section(".text.sorted.pelk_line_" place)]]

// The places, in the order they lie in the page.
// BlockCopier::copyBlock, the loop over a block's lines: starts the page.
#define PELK_LINE_PATH_COPY_LOOP PELK_LINE_PATH("1") [[gnu::aligned(4096)]]
// LineFiles::readLine(ReadingUnit&, ...).
#define PELK_LINE_PATH_READ_LINE PELK_LINE_PATH("2")
// LineFiles::writeLine(WritingUnit&, ...).
#define PELK_LINE_PATH_WRITE_LINE PELK_LINE_PATH("3")
// The system file's writeOnce, the bare write system call.
#define PELK_LINE_PATH_SYSTEM_WRITE PELK_LINE_PATH("4")
