// The lines that block writes hold back, and the rules of when they go.
//
// Written lines wait in one buffer for all units. The writer marks where a
// run of lines is complete (completeRun); complete runs for one unit gather
// and reach their file in one system write when a line for another unit
// comes, when the buffer is full or at the end. A file then holds whole
// lines at every moment all the same, and only runs its writer completed
// (but for a run larger than the buffer, which goes out in several writes
// of whole lines). Lines that tell of the complete runs (holdAfter) wait
// in a buffer of their own and reach their file only after every run held
// before them reached its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "writing_unit.h"

namespace pelk {

class HeldLines {
 public:
  // Sizes the buffers; lines may be held from now on.
  void start();

  // Holds `text`, then a blank when `blankAtEnd`, then CR LF, for `unit`.
  // A line larger than the buffer is written at once, put together in
  // `line`.
  void hold(WritingUnit& unit, std::string_view text, bool blankAtEnd, std::vector<char>& line);
  // The lines held so far form complete runs.
  void completeRun() { completeSize_ = runs_.size; }
  // Holds `text` and CR LF for `unit` until every complete run held now has
  // reached its file (lines held for `unit` itself go out first).
  void holdAfter(WritingUnit& unit, std::string_view text, std::vector<char>& line);

  // Writes every held line: the complete runs, the lines held after them,
  // then the run not yet complete.
  void writeAll();
  // Forgets the lines held for `unit`.
  void dropLinesOf(const WritingUnit* unit);
  // Forgets every held line.
  void clear();

 private:
  // Lines held for one unit, up to the buffer's size.
  struct Buffer {
    std::vector<char> bytes;
    std::size_t size = 0;
    WritingUnit* unit = nullptr;  // null: none held
    void append(std::string_view text, bool blankAtEnd);
    void clear() {
      size = 0;
      unit = nullptr;
    }
  };

  void makeRoomFor(std::size_t size);
  void writeRuns(std::size_t size);
  void writeLinesHeldAfter();

  // The held lines, complete runs up to `completeSize_`, and the lines held
  // after them.
  Buffer runs_;
  std::size_t completeSize_ = 0;
  Buffer after_;
};

}  // namespace pelk
