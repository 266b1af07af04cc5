/*
 * Opens a split's numbered units onto files and carries every line read or written through them.
 * openUnit turns a name into a path and opens it, with retries that fall back to reading only. It
 * then refuses an output that is the raw file or another output, and stores the unit in readers_
 * or writers_ at the index of its number. Reads and writes look the unit up by number; with block
 * writes on, lines go through held_, which must write a unit's lines or drop them before that unit
 * is destroyed. At the end of a split, outputs are flushed, replacements finished or abandoned,
 * and each output's fate reported; readInteger parses the whole numbers of the raw content.
 */
#include "line_files.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "line_path.h"
#include "name_meetings.h"
#include "system_causes.h"

namespace pelk {

LineFiles::LineFiles(System& system) : system_(system) {}

LineFiles::~LineFiles() = default;

void LineFiles::openUnit(Unit unit, const std::string& name, FileRole role) {
  // The subject picks the words a user reads for a failure: the raw file for an input, the null
  // device, else an output.
  Subject subject = role == FileRole::kInput        ? Subject::kRawFile
                    : role == FileRole::kNullDevice ? Subject::kNullDevice
                                                    : Subject::kOutput;
  openUnit(unit, name, role, subject);
}

std::string LineFiles::outputPathOf(const std::string& name) {
  return system_.outputFullPath(system_.nameInFolder(outputFolder_, name));
}

void LineFiles::openUnit(Unit unit, const std::string& given, FileRole role, Subject subject) {
  // A unit number names one file at a time; opening it twice is the caller's mistake, not a file
  // failure, hence a logic_error rather than a FatalError.
  if (isOpen(unit)) throw std::logic_error("unit " + std::to_string(unit) + " is already open");
  const bool output = role == FileRole::kOutput;
  // Only outputs are named inside the output folder; inputs and the null device take the given
  // name to the system's full path.
  const std::string name = output ? system_.nameInFolder(outputFolder_, given) : given;
  std::string path = output ? system_.outputFullPath(name) : system_.fullPath(name);
  OpenError error = OpenError::kNone;
  Access access = role == FileRole::kInput ? Access::kReadOnly : Access::kReadWrite;
  OpenError readOnlyBecause = OpenError::kNone;
  SystemError readOnlySaid;
  std::unique_ptr<SystemFile> file = system_.open(name, role, access, Sharing::kOthersRead, &error);
  // A file that cannot be opened for writing may still open for reading only. The refusal and what
  // the system said go into the WritingUnit, whose first write then fails with them.
  if (!file && access == Access::kReadWrite &&
      (error == OpenError::kAccessDenied || error == OpenError::kReadOnlyFile ||
       error == OpenError::kWriteProtected)) {
    readOnlyBecause = error;
    readOnlySaid = system_.lastError();
    file = system_.open(name, role, Access::kReadOnly, Sharing::kOthersRead, &error);
  } else if (!file && error == OpenError::kSharingViolation) {
    readOnlyBecause = error;
    readOnlySaid = system_.lastError();
    file = system_.open(name, role, Access::kReadOnly, Sharing::kOthersReadWrite, &error);
  }
  // After a retry, error and lastError are the retry's, so the fatal error tells why the last open
  // failed. Detail carries the open-file limit only for kTooManyFiles, else 0.
  if (!file) {
    SystemError said = system_.lastError();
    std::uint64_t limit = error == OpenError::kTooManyFiles ? system_.openFileLimit() : 0;
    throw FatalError(causeOf(error), subject, unit, path).withSystemError(said).withDetail(limit);
  }

  if (role == FileRole::kInput) {
    auto opened = std::make_unique<ReadingUnit>(unit, std::move(file), std::move(path), pieceRead_);
    // The check runs before place, so a refused unit never enters readers_ or writers_ and cannot
    // be compared with itself.
    refuseSecondOpen(*opened);
    place(readers_, unit, std::move(opened));
  } else {
    auto opened = std::make_unique<WritingUnit>(unit, subject, std::move(file), std::move(path),
                                                role == FileRole::kNullDevice, readOnlyBecause,
                                                std::move(readOnlySaid));
    refuseSecondOpen(*opened);
    refuseRawFileByName(*opened);
    place(writers_, unit, std::move(opened));
  }
}

// Two units on one file: an output would overwrite the raw file, or two
// outputs would land in one file.
void LineFiles::refuseSecondOpen(const UnitFile& opened) const {
  // Compares with every open unit by file identity, not by name: a match with kRawUnit is
  // kRawFileIsOutput, with any other unit kOutputTwice.
  auto refuse = [&](const auto& units) {
    for (const auto& other : units) {
      if (other && opened.identity().sameFileAs(other->identity())) {
        Cause cause = other->unit() == kRawUnit ? Cause::kRawFileIsOutput : Cause::kOutputTwice;
        throw FatalError(cause, opened.subject(), opened.unit(), opened.path());
      }
    }
  };
  refuse(readers_);
  refuse(writers_);
}

// A file system may number one file anew for each spelling of its name
// (FUSE): there an output named as the raw file but for letter case is the
// raw file too, where the folder folds letter case. The output was just
// opened in its folder, so the folder tells by what it holds: no file is
// made to ask it. The raw file's folder is taken with its links resolved,
// as an output's path has it.
void LineFiles::refuseRawFileByName(const UnitFile& output) const {
  const ReadingUnit* raw = findReader(kRawUnit);
  if (!raw) return;
  std::string folder = system_.folderPart(output.path());
  // The name part is what follows the folder part, so the two names compare without their folders.
  std::string name = output.path().substr(folder.size());
  std::string rawName = raw->path().substr(system_.folderPart(raw->path()).size());
  // Names that differ beyond letter case cannot be one file here, so only a case-folded match goes
  // on to ask the folders.
  if (!sameNameInAnyCase(rawName, name)) return;
  std::string rawPath = system_.outputFullPath(raw->path());
  std::string rawFolder = system_.folderPart(rawPath);
  NameMeetings meetings(system_, false);
  if (meetings.sameFolder(rawFolder, folder) && meetings.sameName(folder, false, rawName, name)) {
    throw FatalError(Cause::kRawFileIsOutput, output.subject(), output.unit(), output.path());
  }
}

template <typename Opened>
void LineFiles::place(std::vector<std::unique_ptr<Opened>>& units, Unit unit,
                      std::unique_ptr<Opened> opened) {
  // Units sit at the index of their number: opening unit 12 into an empty vector makes 13 slots, 0
  // to 11 null.
  if (static_cast<std::size_t>(unit) >= units.size()) units.resize(unit + 1);
  units[unit] = std::move(opened);
}

namespace {

template <typename Opened>
Opened* findIn(const std::vector<std::unique_ptr<Opened>>& units, Unit unit) {
  // A negative number or one beyond the vector is simply not open; callers that need the unit
  // throw.
  if (unit < 0 || static_cast<std::size_t>(unit) >= units.size()) return nullptr;
  return units[unit].get();
}

[[noreturn]] void failNotOpen(Unit unit) {
  throw std::logic_error("unit " + std::to_string(unit) + " is not open");
}

}  // namespace

ReadingUnit* LineFiles::findReader(Unit unit) const {
  return findIn(readers_, unit);
}

WritingUnit* LineFiles::findWriter(Unit unit) const {
  return findIn(writers_, unit);
}

const UnitFile* LineFiles::find(Unit unit) const {
  if (const ReadingUnit* reader = findReader(unit)) return reader;
  return findWriter(unit);
}

const UnitFile& LineFiles::fileFor(Unit unit) const {
  const UnitFile* open = find(unit);
  if (!open) failNotOpen(unit);
  return *open;
}

ReadingUnit& LineFiles::readerFor(Unit unit) const {
  ReadingUnit* open = findReader(unit);
  if (!open) failNotOpen(unit);
  return *open;
}

// The raw file is opened for reading only, and refuses every write as a
// file opened read-only does.
WritingUnit& LineFiles::writerFor(Unit unit) const {
  WritingUnit* open = findWriter(unit);
  if (open) return *open;
  // A reader under this number means a write to the raw file, reported as a write to a read-only
  // file rather than as a unit not open.
  if (const ReadingUnit* reader = findReader(unit)) {
    throw FatalError(Cause::kOpenedReadOnly, reader->subject(), unit, reader->path());
  }
  failNotOpen(unit);
}

bool LineFiles::readLine(Unit unit, LineBuffer& buffer) {
  std::string_view line;
  if (!readLine(readerFor(unit), &line)) return false;
  // assign keeps the first kLineLength characters and blanks the rest, so a longer line is seen
  // cut to 512.
  buffer.assign(line);
  return true;
}

// Beside the block copier's loop, which calls it for every line.
PELK_LINE_PATH_READ_LINE bool LineFiles::readLine(ReadingUnit& unit, std::string_view* line) {
  return unit.readLine(line);
}

bool LineFiles::readToken(Unit unit, LineBuffer& buffer) {
  return readerFor(unit).readToken(buffer);
}

void LineFiles::writeLine(Unit unit, std::string_view text) {
  writeLine(writerFor(unit), text, false);
}

// Beside the block copier's loop, which calls it for every line.
PELK_LINE_PATH_WRITE_LINE
void LineFiles::writeLine(WritingUnit& unit, std::string_view text, bool blankAtEnd) {
  // With block writes on, the line waits in held_ and reaches its file with its run.
  if (blockWrites_) {
    held_.hold(unit, text, blankAtEnd, line_);
    return;
  }
  unit.writeLine(text, blankAtEnd, line_);
}

void LineFiles::setBlockWrites(bool on) {
  blockWrites_ = on;
  // The buffers are sized only when block writes are switched on, before any line is held.
  if (on) held_.start();
}

void LineFiles::completeHeldRun() {
  held_.completeRun();
}

void LineFiles::writeLineAfterHeld(Unit unit, std::string_view text) {
  WritingUnit& open = writerFor(unit);
  // writerFor runs first either way, so a unit not open or open for reading fails alike with or
  // without block writes.
  if (!blockWrites_) {
    open.writeLine(text, false, line_);
    return;
  }
  held_.holdAfter(open, text, line_);
}

void LineFiles::writeHeldLines() {
  held_.writeAll();
}

void LineFiles::writeHeldLinesAfterFailure() noexcept {
  // After a failure, held lines go out as far as they can; any further exception is swallowed,
  // since an escaping one would end the process under noexcept.
  try {
    writeHeldLines();
  } catch (...) {
  }
}

void LineFiles::stepBack(Unit unit) {
  readerFor(unit).stepBack();
}

RawPlace LineFiles::placeOfLine(Unit unit) {
  return readerFor(unit).placeOfLineHere();
}

std::uint64_t LineFiles::offsetOf(Unit unit) const {
  return readerFor(unit).offset();
}

std::uint64_t LineFiles::cutLinesOf(Unit unit) const {
  return readerFor(unit).cutLines();
}

RawPlace LineFiles::placeOfFirstCutLine(Unit unit) {
  return readerFor(unit).placeOfFirstCutLine();
}

void LineFiles::closeUnit(Unit unit) {
  if (findReader(unit)) {
    readers_[unit].reset();
  } else if (WritingUnit* writer = findWriter(unit)) {
    // held_ keeps a pointer to the unit, so its lines are dropped before the unit is destroyed; a
    // number that is not open does nothing.
    held_.dropLinesOf(writer);
    writers_[unit].reset();
  }
}

void LineFiles::closeAll() {
  // Cleared before the units go, for the same reason: held_ must not keep pointers into destroyed
  // units.
  held_.clear();
  readers_.clear();
  writers_.clear();
}

void LineFiles::flushWrittenFiles() {
  // Held lines go out first so the flushes cover them; units never written are not flushed.
  writeHeldLines();
  for (const auto& unit : writers_) {
    if (unit && unit->written()) unit->flush();
  }
}

void LineFiles::flushNewFilesAfterFailure() noexcept {
  for (const auto& unit : writers_) {
    // Only files the split made new are flushed; one unit's FatalError is swallowed so the others
    // still get their flush.
    if (!unit || !unit->written() || unit->fate() != WritingUnit::Fate::kNew) continue;
    try {
      unit->flush();
    } catch (const FatalError&) {
    }
  }
}

void LineFiles::finishReplacements() {
  for (const auto& unit : writers_) {
    if (unit) unit->finishReplacement();
  }
}

void LineFiles::abandonReplacements() noexcept {
  for (const auto& unit : writers_) {
    if (unit) unit->abandonReplacement();
  }
}

void LineFiles::removeLeftoverReplacements() {
  system_.removeLeftoverReplacements(outputFolder_);
}

LineFiles::Fates LineFiles::fates() const {
  Fates fates;
  for (const auto& unit : writers_) {
    // Units that discard, the null device, make no file and are not counted.
    if (!unit || unit->discards()) continue;
    switch (unit->fate()) {
      case WritingUnit::Fate::kNew:
        fates.made.push_back(unit->path());
        break;
      case WritingUnit::Fate::kReplaced:
        fates.replaced.push_back(unit->path());
        break;
      case WritingUnit::Fate::kKept:
      // A file kept as it was and one whose replacement is not finished both count as kept, by
      // number only.
      case WritingUnit::Fate::kReplacing:
        ++fates.kept;
        break;
    }
  }
  return fates;
}

bool LineFiles::isOpen(Unit unit) const {
  return find(unit) != nullptr;
}

const std::string& LineFiles::pathOf(Unit unit) const {
  return fileFor(unit).path();
}

std::uint64_t LineFiles::sizeOf(Unit unit) const {
  return fileFor(unit).file().size();
}

std::int32_t parseInteger(const LineBuffer& buffer) {
  std::optional<std::int32_t> value = readInteger(buffer);
  // A buffer with no readable whole number is fatal, reported against the internal read unit and
  // its name rather than a file.
  if (!value) {
    throw FatalError(Cause::kNotANumber, Subject::kRawContent, kInternalReadUnit,
                     kInternalReadName);
  }
  return *value;
}

std::optional<std::int32_t> readInteger(const LineBuffer& buffer) {
  std::string_view text = buffer.view();
  std::size_t i = 0;
  // Leading blanks and tabs are skipped; an optional sign may follow, then the digits.
  while (i < text.size() && (text[i] == kBlank || text[i] == kTab))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t firstDigit = i;
  std::int64_t magnitude = 0;
  // The limit is 2,147,483,648 for a negative number and 2,147,483,647 otherwise; checking after
  // each digit stops long before the 64-bit magnitude could overflow.
  const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > limit) return std::nullopt;
  }
  // The digits must end at the buffer's end, a blank, a tab, a comma or a slash: "  -42," gives
  // -42, "-2147483648" fits, while "12a", "2147483648" and a lone "+" give nothing.
  bool ended =
      i == text.size() || text[i] == kBlank || text[i] == kTab || text[i] == ',' || text[i] == '/';
  if (i == firstDigit || !ended) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace pelk
