#include "split_run.h"

#include "system_causes.h"

namespace pelk {

const char kLogFileName[] = "Pelk.log";
const char kOpenedRawText[] = "Open file OK!";

namespace {

const char kSeparatorText[] = "============";
const char kRefusalText[] = "Require head block ,first!";
const char kLogHeader[] = "T BlkID  Mtd     Line";
constexpr std::size_t kBlockNumberWidth = 5;

std::string countLine(const char* word, std::int32_t count) {
  return std::string(word) + " " + std::to_string(count) + " block(s).";
}

}  // namespace

std::string formatLogLine(BlockType type, const BlockRecord& record) {
  std::string number = record.numberDamaged ? "?" : std::to_string(record.blockNumber);
  if (number.size() > kBlockNumberWidth) number.assign(kBlockNumberWidth, '*');
  std::string line;
  line += static_cast<char>('0' + static_cast<int>(type));
  line += kBlank;
  line.append(kBlockNumberWidth - number.size(), kBlank);
  line += number;
  line += kBlank;
  line.append(record.method.data(), record.method.size());
  line += kBlank;
  line.append(record.line.data(), record.line.size());
  return std::string(trimmed(line));
}

Engine::Engine(System& system, StatusList& status, const OptionFlags& options)
    : system_(system),
      status_(status),
      options_(options),
      files_(system),
      registry_(files_, status),
      reader_(files_, registry_, options),
      copier_(files_) {
  files_.setPieceReadListener([this](Unit unit, std::uint64_t readUpTo) {
    if (unit == kRawUnit) reportProgress(readUpTo);
  });
}

void Engine::openDiscardSink() {
  files_.openUnit(kDiscardUnit, system_.nullDeviceName(), FileRole::kNullDevice,
                  Subject::kNullDevice);
}

void Engine::openRawFile(const std::string& path) {
  files_.openUnit(kRawUnit, path, FileRole::kInput, Subject::kRawFile);
  rawFileSize_ = files_.sizeOf(kRawUnit);
  // Outputs and the log land beside the raw file (or in the folder chosen
  // for them) or nowhere: a folder that cannot be used stops the split
  // before anything is created.
  std::string folder =
      options_.outputFolder.empty() ? system_.folderPart(path) : options_.outputFolder;
  if (!folder.empty()) {
    OpenError error = system_.probeFolder(folder);
    if (error != OpenError::kNone) {
      throw FatalError(causeOf(error), Subject::kOutputFolder, kRawUnit, folder)
          .withSystemError(system_.lastError());
    }
  }
  files_.setOutputFolder(folder);
  status_.appendStatusLine(kOpenedRawText);
}

SplitOutcome Engine::splitRun() {
  status_.appendStatusLine(kSeparatorText);
  // Asked before the first block: not even the first output is opened.
  if (stopRequested()) {
    files_.closeUnit(kRawUnit);
    return SplitOutcome::kInterrupted;
  }
  Unit destUnit = 0;
  if (reader_.readBlockHeader(kRawUnit, reader_.currentHead(), destUnit) == BlockType::kDataBlock) {
    stoppedAt_ = files_.placeOfLine(kRawUnit);
    status_.appendStatusLine(kRefusalText);
    files_.closeUnit(kRawUnit);
    return SplitOutcome::kRefused;
  }

  files_.setBlockWrites(options_.blockWrites);
  bool wholeFile = splitBlocks();
  noteCutLines();
  if (wholeFile) reportSummary();
  files_.closeUnit(kRawUnit);
  return wholeFile ? SplitOutcome::kCompleted : SplitOutcome::kInterrupted;
}

// The summary tells the user the files are done: they must be on the
// medium by then, also on a stick pulled out right after, and the files of
// an earlier split replaced. A stopped split flushes too: what it wrote is
// kept and the user is told where it ends; every file of an earlier split
// stays as it was.
bool Engine::splitBlocks() {
  bool copied = false;
  try {
    files_.removeLeftoverReplacements();
    Unit logUnit = kDiscardUnit;
    if (options_.saveLogFile) {
      files_.openUnit(kLogUnit, kLogFileName, FileRole::kOutput, Subject::kLog);
      files_.writeLine(kLogUnit, kLogHeader);
      logUnit = kLogUnit;
    }
    if (!copyBlocks(logUnit)) {
      files_.writeHeldLines();
      files_.abandonReplacements();
      files_.flushWrittenFiles();
      noteRemains(stoppedAt_, false);
      return false;
    }
    copied = true;
    files_.flushWrittenFiles();
    files_.finishReplacements();
    return true;
  } catch (const FatalError& error) {
    // What was copied before the failure goes to its files, in whole lines.
    files_.writeHeldLinesAfterFailure();
    RawPlace before = copied ? RawPlace() : placeOfFailure(error);
    files_.abandonReplacements();
    files_.flushNewFilesAfterFailure();
    noteRemains(before, copied);
    noteCutLines();
    throw;
  }
}

// Found only once the first is asked for: reading its place goes to disk.
void Engine::noteCutLines() noexcept {
  cutLines_.count = files_.cutLinesOf(kRawUnit);
  if (cutLines_.count == 0) return;
  try {
    cutLines_.first = files_.placeOfFirstCutLine(kRawUnit);
  } catch (const FatalError&) {
    cutLines_.first = RawPlace();
  }
}

void Engine::noteRemains(const RawPlace& before, bool allBlocksCopied) {
  LineFiles::Fates fates = files_.fates();
  remains_.stopped = true;
  remains_.allBlocksCopied = allBlocksCopied;
  remains_.before = before;
  remains_.keptEarlier = fates.kept;
  remains_.made = std::move(fates.made);
  remains_.replaced = std::move(fates.replaced);
}

// Where the raw file's content failed, or else the line the split had come
// to: the files hold the blocks before it.
RawPlace Engine::placeOfFailure(const FatalError& error) {
  if (error.place().line != 0) return error.place();
  try {
    return files_.placeOfLine(kRawUnit);
  } catch (const FatalError&) {
    return RawPlace();
  }
}

// One look per block, not per line: a block is copied whole or not at all.
bool Engine::stopRequested() {
  if (system_.stopSignal() == 0) return false;
  // Read to the end: nothing is left to stop before.
  if (files_.offsetOf(kRawUnit) >= rawFileSize_) return false;
  stoppedAt_ = files_.placeOfLine(kRawUnit);
  return true;
}

// Without block writes a block's log line is written before its lines; with
// them, only after its lines have reached their file, so that the log never
// names a block that is not whole in its file.
bool Engine::copyBlocks(Unit logUnit) {
  const bool blockWrites = files_.blockWrites();
  BlockRecord record;
  Unit destUnit = 0;
  for (;;) {
    if (stopRequested()) return false;
    BlockType type = reader_.readBlockHeader(kRawUnit, record, destUnit);
    if (type == BlockType::kEndOfInput) break;
    if (!blockWrites) files_.writeLine(logUnit, formatLogLine(type, record));
    bool endedByBlankLine = copier_.copyBlock(kRawUnit, destUnit);
    if (blockWrites) files_.writeLineAfterHeld(logUnit, formatLogLine(type, record));
    countBlockTo(destUnit);
    if (blockCopied_) blockCopied_(type, destUnit);
    if (!endedByBlankLine) break;
  }
  return true;
}

void Engine::countBlockTo(Unit destUnit) {
  if (destUnit < kFirstOutputUnit) return;
  std::size_t index = static_cast<std::size_t>(destUnit - kFirstOutputUnit);
  if (index >= outputBlocks_.size()) outputBlocks_.resize(index + 1);
  ++outputBlocks_[index];
}

std::map<std::string, std::int32_t> Engine::blocksPerOutput() const {
  std::map<std::string, std::int32_t> blocks;
  for (std::size_t index = 0; index < outputBlocks_.size(); ++index) {
    Unit unit = kFirstOutputUnit + static_cast<Unit>(index);
    if (outputBlocks_[index] > 0 && files_.isOpen(unit)) {
      blocks[files_.pathOf(unit)] = outputBlocks_[index];
    }
  }
  return blocks;
}

SplitOutcome Engine::splitRawFile(const std::string& path) {
  openDiscardSink();
  openRawFile(path);
  return splitRun();
}

void Engine::reportProgress(std::uint64_t bytesRead) {
  SplitProgress progress;
  progress.bytesRead = bytesRead;
  progress.rawFileSize = rawFileSize_;
  progress.outputFiles = registry_.registryCount() - (kFirstOutputUnit - 1);
  status_.splitProgress(progress);
}

void Engine::reportSummary() {
  const BlockCounters& counts = copier_.counters();
  status_.appendStatusLine(kSeparatorText);
  status_.appendStatusLine(countLine("Found", counts.foundCount));
  status_.appendStatusLine(countLine("copied", counts.copiedCount));
  status_.appendStatusLine(countLine("discarded", counts.discardedCount));
  const DamagedBlocks& damaged = reader_.damagedBlocks();
  if (!damaged.empty()) {
    status_.appendStatusLine("damaged " + std::to_string(damaged.count()) +
                             " block number(s): first at line " +
                             groupedDigits(damaged.places().front().line));
  }
}

}  // namespace pelk
