#include "counting_system.h"

#include <algorithm>
#include <vector>

namespace pelk {

namespace {

// Passes every call on to the real file and keeps `counts` to what the file
// holds from its start: the line-file layer cuts old content and pieces of
// lines off again, and a cut takes their lines and bytes with it.
class CountingFile : public SystemFile {
 public:
  CountingFile(std::unique_ptr<SystemFile> real, WrittenFile* counts)
      : real_(std::move(real)), counts_(counts) {}

  std::int64_t read(char* data, std::size_t size) override {
    std::int64_t n = real_->read(data, size);
    if (n > 0) position_ += static_cast<std::uint64_t>(n);
    return n;
  }

  std::int64_t writeOnce(const char* data, std::size_t size) override {
    std::int64_t n = real_->writeOnce(data, size);
    if (n <= 0) return n;
    std::uint64_t end = position_ + static_cast<std::uint64_t>(n);
    // Writing over bytes already counted happens only after a cut, which
    // recounts; at the end of the file every new line is counted once.
    if (end > counts_->bytes) {
      counts_->lines += static_cast<std::uint64_t>(std::count(data, data + n, '\n'));
      counts_->bytes = end;
    }
    position_ = end;
    return n;
  }

  WriteRefusal refusal() const override { return real_->refusal(); }
  SystemError lastError() const override { return real_->lastError(); }

  bool seek(std::uint64_t offset) override {
    if (!real_->seek(offset)) return false;
    position_ = offset;
    return true;
  }

  bool truncateHere() override {
    if (!real_->truncateHere()) return false;
    if (position_ < counts_->bytes) recountUpTo(position_);
    return true;
  }

  FileIdentity identity() const override { return real_->identity(); }
  std::uint64_t size() const override { return real_->size(); }
  bool flush() override { return real_->flush(); }
  bool existedBefore() const override { return real_->existedBefore(); }
  OpenError beginReplacement() override { return real_->beginReplacement(); }
  OpenError finishReplacement() override { return real_->finishReplacement(); }
  // What was written went with the new file: the name holds none of it.
  void abandonReplacement() override {
    real_->abandonReplacement();
    counts_->lines = 0;
    counts_->bytes = 0;
    position_ = 0;
  }
  void startFlush(std::uint64_t from, std::uint64_t to) override { real_->startFlush(from, to); }

 private:
  // The lines of the first `end` bytes, read back from the file; the
  // position stays where it was.
  void recountUpTo(std::uint64_t end) {
    counts_->bytes = end;
    counts_->lines = 0;
    if (end == 0 || !real_->seek(0)) return;
    std::vector<char> chunk(1 << 16);
    for (std::uint64_t done = 0; done < end;) {
      std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - done));
      std::int64_t n = real_->read(chunk.data(), want);
      if (n <= 0) break;
      counts_->lines +=
          static_cast<std::uint64_t>(std::count(chunk.data(), chunk.data() + n, '\n'));
      done += static_cast<std::uint64_t>(n);
    }
    real_->seek(position_);
  }

  std::unique_ptr<SystemFile> real_;
  WrittenFile* counts_;
  std::uint64_t position_ = 0;
};

}  // namespace

std::unique_ptr<SystemFile> CountingSystem::open(const std::string& name, FileRole role,
                                                 Access access, Sharing sharing, OpenError* error) {
  std::unique_ptr<SystemFile> file = real().open(name, role, access, sharing, error);
  if (!file || role != FileRole::kOutput) return file;
  WrittenFile written;
  written.name = name.substr(real().folderPart(name).size());
  written.path = real().outputFullPath(name);
  files_.push_back(written);
  return std::make_unique<CountingFile>(std::move(file), &files_.back());
}

}  // namespace pelk
