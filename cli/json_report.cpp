#include "json_report.h"

#include <nlohmann/json.hpp>

#include "arguments.h"
#include "fatal_causes.h"
#include "split_run.h"
#include "utf8.h"
#include "version.h"

namespace pelk::cli {

namespace {

using Json = nlohmann::ordered_json;

std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

// A name is bytes and JSON text is Unicode: a name that is valid UTF-8 is
// `key` as it is; any other gets `key` with U+FFFD for each stray byte, to
// be read by people, and `key`_hex with its exact bytes, to be used.
void putName(Json& object, const std::string& key, const std::string& name) {
  object[key] = replacedUtf8(name);
  if (!isValidUtf8(name)) object[key + "_hex"] = hex(name);
}

Json outputJson(const OutputReport& output) {
  Json json;
  putName(json, "name", output.name);
  json["kind"] = output.isLog ? "log" : "output";
  json["blocks"] = output.blocks;
  json["lines"] = output.lines;
  json["bytes"] = output.bytes;
  if (!output.onDisk.empty()) json["on_disk"] = output.onDisk;
  return json;
}

Json placeJson(const RawPlace& place) {
  return {{"line", place.line}, {"offset", place.offset}, {"text", place.text}};
}

Json fileJson(const FileReport& file, const OptionFlags& options) {
  Json json;
  putName(json, "path", file.path);
  if (!file.outputFolder.empty()) putName(json, "output_dir", file.outputFolder);
  json["outcome"] = outcomeName(file.outcome);
  if (!file.reason.empty()) json["reason"] = replacedUtf8(file.reason);
  std::optional<int> status = exitStatusOf(file);
  if (status) json["exit_status"] = *status;
  if (file.outcome == Outcome::kNotTried) return json;
  json["counts"] = {{"found", file.counters.foundCount},
                    {"copied", file.counters.copiedCount},
                    {"discarded", file.counters.discardedCount}};
  if (options.keepGoing) {
    // The list stops at the first DamagedBlocks::kPlacesKept; the count
    // beside it is all of them.
    json["damaged_block_count"] = file.damagedBlocks.count();
    json["damaged_blocks"] = Json::array();
    for (const RawPlace& place : file.damagedBlocks.places())
      json["damaged_blocks"].push_back(placeJson(place));
  }
  json["cut_lines"] = {{"count", file.cutLines.count}};
  if (file.cutLines.count > 0) json["cut_lines"]["first"] = placeJson(file.cutLines.first);
  if (file.outcome == Outcome::kFatal && file.fatal) {
    const FatalError& error = *file.fatal;
    Json fatal;
    fatal["number"] = error.number();
    fatal["unit"] = error.unit();
    putName(fatal, "path", error.path());
    fatal["message"] = replacedUtf8(error.severeText());
    fatal["plain_words"] = replacedUtf8(commandLineWords(error));
    if (error.place().line != 0) fatal["place"] = placeJson(error.place());
    const SystemError& said = error.systemError();
    if (said.known()) {
      fatal["system_error"] = {{"code", said.code},
                               {"name", replacedUtf8(said.name)},
                               {"text", replacedUtf8(said.text)}};
    }
    json["fatal"] = fatal;
  }
  if (file.outcome == Outcome::kInterrupted) json["interrupted_at"] = placeJson(file.stoppedAt);
  if (file.remains.stopped) {
    const SplitRemains& remains = file.remains;
    json["earlier_files_kept"] = remains.keptEarlier;
    json["new_files"] = Json::array();
    for (const std::string& path : remains.made)
      json["new_files"].push_back(replacedUtf8(path.substr(path.find_last_of("/\\") + 1)));
    if (!remains.allBlocksCopied) json["new_files_hold_blocks_before"] = placeJson(remains.before);
    if (!remains.replaced.empty()) {
      json["earlier_files_replaced"] = Json::array();
      for (const std::string& path : remains.replaced)
        json["earlier_files_replaced"].push_back(
            replacedUtf8(path.substr(path.find_last_of("/\\") + 1)));
    }
  }
  json["outputs"] = Json::array();
  for (const OutputReport& output : file.outputs)
    json["outputs"].push_back(outputJson(output));
  return json;
}

// Every option of the table with a key: a choice as true when given, a
// value as given or null.
Json optionsJson(const OptionFlags& options) {
  Json json = Json::object();
  for (const Option& option : optionTable()) {
    if (option.jsonKey == nullptr) continue;
    if (const SplitChoice* choice = std::get_if<SplitChoice>(&option.sets)) {
      json[option.jsonKey] = options.*(choice->flag) == choice->given;
    } else if (const SplitValue* value = option.value()) {
      const std::string& given = options.*(value->value);
      if (given.empty()) {
        json[option.jsonKey] = nullptr;
      } else {
        putName(json, option.jsonKey, given);
      }
    }
  }
  return json;
}

}  // namespace

std::string commandLineWords(const FatalError& fatal) {
  std::string words = plainWords(fatal);
  std::string wayOut = commandLineWayOut(fatal);
  return wayOut.empty() ? words : words + " " + wayOut;
}

std::string jsonDocument(const CallReport& report) {
  Json json;
  json["program"] = "pelk-split";
  json["version"] = PELK_VERSION_TEXT;
  json["dry_run"] = report.dryRun;
  json["options"] = optionsJson(report.options);
  json["exit_status"] = exitStatusOf(report);
  if (!report.usageError.empty()) json["usage_error"] = replacedUtf8(report.usageError);
  json["files"] = Json::array();
  for (const FileReport& file : report.files)
    json["files"].push_back(fileJson(file, report.options));
  // Every text went through replacedUtf8: nothing is left for the
  // library to refuse, and a refusal would cost the whole report.
  return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace pelk::cli
