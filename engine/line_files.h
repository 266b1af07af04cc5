// Line files and units: every file access of the engine goes through here.
//
// A unit is a number naming one open text file, opened either for reading
// (the raw file: ReadingUnit) or for writing (outputs, the log and the null
// device: WritingUnit). LineFiles is the one table of units that the rest of
// the engine calls. Lines are written one system write per line, so a file
// on disk always holds every line written so far; with block writes on,
// written lines are held instead (HeldLines) and reach their files in runs.
//
// Every failure throws FatalError; the end of a file is no failure (the
// reads return false).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fatal_error.h"
#include "held_lines.h"
#include "line_buffer.h"
#include "reading_unit.h"
#include "system.h"
#include "units.h"
#include "writing_unit.h"

namespace pelk {

class LineFiles {
 public:
  explicit LineFiles(System& system);
  ~LineFiles();
  LineFiles(const LineFiles&) = delete;
  LineFiles& operator=(const LineFiles&) = delete;

  // Opens `unit` (which must be free) on `name` as `role` says (see
  // FileRole): the raw file for reading only; an output or the log
  // open-or-create, never truncating, read-write while others may only
  // read; when that is denied or the medium is write-protected, read-only;
  // when another program holds the file, read-only while others may read
  // and write. A unit opened read-only refuses every write (47). The unit
  // stands at the start of the file and carries the truncate mark: its
  // first written line replaces the old content. A file already open on
  // another unit is refused (30), so the raw file can never be overwritten
  // by an output.
  // `subject`: what the file is to the user, which the words of its
  // failures name; by default what `role` opens (the raw file, an output,
  // the null device).
  // An output or the log is named by its name alone: it is opened in the
  // output folder (see setOutputFolder).
  void openUnit(Unit unit, const std::string& name, FileRole role, Subject subject);
  void openUnit(Unit unit, const std::string& name, FileRole role);

  // The folder that outputs and the log are opened in ("": the current
  // folder, as relative names start from it). Set before the first output
  // is opened.
  void setOutputFolder(std::string folder) { outputFolder_ = std::move(folder); }
  // The full path of the output or log `name` in that folder, as messages
  // show it.
  std::string outputPathOf(const std::string& name);

  // Reads the next line into `buffer`: its first 512 characters, padded with
  // blanks; the rest of a longer line is passed over. False at the end.
  bool readLine(Unit unit, LineBuffer& buffer);

  // Reads the first value of the next line that holds one, passing over
  // spaces, tabs, CRs and lines of nothing else. Quoted tokens ('...' or
  // "...") may hold doubled marks and run over line ends; a plain token ends
  // at a space, tab, comma, slash, NUL or the end of the line. A comma or
  // slash first ends the read without a token and leaves `buffer` as it
  // was. The rest of the line where the read ended is passed over.
  // False at the end of the file.
  bool readToken(Unit unit, LineBuffer& buffer);

  // Writes `text` followed by CR LF in one system write (or holds it, with
  // block writes on). When the system takes only part of a write, the part
  // after its last whole line is cut off again before the failure is raised:
  // files hold whole lines only.
  void writeLine(Unit unit, std::string_view text);

  // Block writes: lines are held, see above. Set before the first line is
  // written.
  void setBlockWrites(bool on);
  bool blockWrites() const { return blockWrites_; }
  // The lines held so far form complete runs. Nothing without block writes.
  void completeHeldRun();
  // Writes `text` followed by CR LF so that it reaches its file only after
  // every complete run held now has reached its own: held apart with block
  // writes on (lines held for `unit` itself go out first), written at once
  // without.
  void writeLineAfterHeld(Unit unit, std::string_view text);
  // Writes every held line: the complete runs, the lines held after them,
  // then the run not yet complete; nothing when no line is held (always so
  // without block writes).
  void writeHeldLines();
  // After a fatal error: writes the held lines as writeHeldLines does, so
  // that what was copied before the failure is in its file. A failure of
  // this write is not raised (the first failure is the one to report); the
  // file then holds whole lines all the same.
  void writeHeldLinesAfterFailure() noexcept;

  // An open unit, looked up once for a run of lines: a block's lines all go
  // from one unit to one other, and looking both up again for every line
  // showed in the time of a split. Valid until the unit is closed. A unit
  // open for reading refuses to be written (47).
  ReadingUnit& readerFor(Unit unit) const;
  WritingUnit& writerFor(Unit unit) const;
  // The next line as `readLine` reads it, without the padding: most lines
  // are seen where they lie in the read-ahead, not copied. The view is valid
  // until the next read of the unit.
  bool readLine(ReadingUnit& unit, std::string_view* line);
  // Writes `text`, then a blank when `blankAtEnd`, then CR LF, in one system
  // write (or holds it, with block writes on).
  void writeLine(WritingUnit& unit, std::string_view text, bool blankAtEnd);

  // Moves back to the start of the line before the position. Within the
  // lines recently read this needs no disk access.
  void stepBack(Unit unit);

  // Where the line at the position of a unit open for reading lies: its
  // number, offset and first characters. Read from disk: for the rare
  // moments when a user must be told where something is.
  RawPlace placeOfLine(Unit unit);
  // The offset of the line at the position of a unit open for reading,
  // known without any disk access.
  std::uint64_t offsetOf(Unit unit) const;
  // The lines of a unit open for reading that were longer than a line read
  // takes (kLineLength), and where the first lies (read from disk).
  std::uint64_t cutLinesOf(Unit unit) const;
  RawPlace placeOfFirstCutLine(Unit unit);

  // Releases the unit, dropping lines still held for it; closing a free unit
  // does nothing.
  void closeUnit(Unit unit);
  void closeAll();

  // Writes the held lines, then brings every file that a line was written to
  // onto the medium (see SystemFile::flush), in the order of the units. A
  // refusal is fatal (38).
  void flushWrittenFiles();
  // After a failure: the same for the files this split made, whatever
  // refuses (the failure that came first is the one to report).
  void flushNewFilesAfterFailure() noexcept;

  // Files of an earlier split get their new content in place only now, in
  // the order of the units (see WritingUnit): after flushWrittenFiles(), once
  // the split has finished. A refusal is fatal; the files not yet replaced
  // then stay as they were.
  void finishReplacements();
  // A split that stops leaves every file of an earlier split as it was.
  void abandonReplacements() noexcept;
  // Removes from the output folder what replacements of a split that was
  // killed left there.
  void removeLeftoverReplacements();

  // What the files written to are now, for telling a user what a split
  // that stopped left.
  struct Fates {
    std::uint64_t kept = 0;             // there before, as they were
    std::vector<std::string> made;      // made by this split, by full path
    std::vector<std::string> replaced;  // there before, now holding this split's lines
  };
  Fates fates() const;

  bool isOpen(Unit unit) const;
  // The full path shown in messages for an open unit.
  const std::string& pathOf(Unit unit) const;
  // The size of an open unit's file now.
  std::uint64_t sizeOf(Unit unit) const;

  // Called each time a unit has read another piece ahead, with the offset
  // the file has been read up to.
  void setPieceReadListener(PieceReadListener listener) { pieceRead_ = std::move(listener); }

  System& system() { return system_; }

 private:
  void refuseSecondOpen(const UnitFile& opened) const;
  void refuseRawFileByName(const UnitFile& output) const;
  template <typename Opened>
  static void place(std::vector<std::unique_ptr<Opened>>& units, Unit unit,
                    std::unique_ptr<Opened> opened);
  const UnitFile* find(Unit unit) const;
  const UnitFile& fileFor(Unit unit) const;
  ReadingUnit* findReader(Unit unit) const;
  WritingUnit* findWriter(Unit unit) const;

  System& system_;
  std::string outputFolder_;
  // Indexed by unit; a unit is open in at most one of them.
  std::vector<std::unique_ptr<ReadingUnit>> readers_;
  std::vector<std::unique_ptr<WritingUnit>> writers_;
  PieceReadListener pieceRead_;
  // The line being written, with its CR LF: one for all units, so that
  // writing touches the same memory whichever file the line goes to.
  std::vector<char> line_;
  bool blockWrites_ = false;
  HeldLines held_;
};

// Parses the token in `buffer` as a decimal integer: leading spaces and tabs,
// an optional sign, digits; ended by a space, tab, comma, slash or the end of
// the buffer; within 32 bits. Anything else is fatal 59.
std::int32_t parseInteger(const LineBuffer& buffer);
// The same, with nothing for anything else.
std::optional<std::int32_t> readInteger(const LineBuffer& buffer);

}  // namespace pelk
