/*
 * Turns the command line into Settings and a verdict on what the call asks for. A Reader walks the
 * arguments once, from the front. It looks each option up in one table, and the same table also
 * builds the --help list and the close-match suggestions. readArguments ranks what the reading
 * found: a reading problem first, then a value option given twice, then help, version, and last a
 * call with no FILE. parseArguments prints the help, the version or a usage line, and returns
 * kGoOn only when a split should follow. filesUsageError reports a usage error about the FILEs,
 * with one FileReport per FILE in the JSON report when --json is set.
 */
#include "arguments.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "fatal_error.h"
#include "json_report.h"
#include "standard_output.h"
#include "system.h"
#include "utf8.h"
#include "version.h"

namespace pelk::cli {

namespace {

// What the options read so far ask for.
struct Call {
  // The Reader writes FILEs and option values straight into this Settings, so it already holds
  // part of the arguments when the reading stops at a problem.
  Settings* settings;
  // Help and version are only noted while reading. readArguments acts on them after a clean
  // reading, so "-h --bogus" is still a usage error.
  bool help = false;
  bool version = false;
  const Option* givenTwice = nullptr;  // the first value option given again
};

// Shown first by --help: what the program does, and its options.
std::string usageText() {
  // The header lines come first, then one line per option in table order.
  std::string text =
      "Usage: pelk-split [OPTION]... FILE...\n"
      "Splits each receiver raw file FILE into one file per method and survey line,\n"
      "written beside FILE as <method><line>.raw, with a log of every block in Pelk.log.\n"
      "\n";
  for (const Option& option : optionTable()) {
    std::string spelling = option.letter ? std::string("-") + option.letter + ", --" : "--";
    spelling += option.name;
    if (option.value()) spelling += std::string(" ") + option.value()->name;
    // The spelling is padded to 22 columns, or to its own length plus two spaces when it is
    // longer. For example, "-o, --output-dir DIR" has 20 characters and gets two spaces, so every
    // help text starts in column 24.
    spelling.resize(std::max<std::size_t>(spelling.size() + 2, 22), ' ');
    text += "  " + spelling + option.help + "\n";
  }
  return text;
}

// The rest of the help: how each part of a call works.
std::string helpText() {
  // The first literal is wrapped in std::string so that operator+ can join the string that
  // outcomeNames() builds at run time. Literals standing next to each other are joined by the
  // compiler alone.
  return std::string(
             "\n"
             "Several FILEs are split one after the other, each as in a call of its own,\n"
             "the status lines of each headed by a line \"== FILE\". Before they are split,\n"
             "each is read once without writing: when two of them would write one file (an\n"
             "output or Pelk.log in one folder, names compared as the file system compares\n"
             "them), or one of them would write another FILE, nothing is split: a usage error.\n"
             "When a FILE is not split, the last line on standard error says how many were\n"
             "and names each that was not, with its exit status and why.\n"
             "\n"
             "--output-dir DIR writes the outputs and Pelk.log of every FILE into DIR, an\n"
             "existing folder, instead of FILE's own; FILE is read where it is. FILEs whose\n"
             "outputs would meet in DIR are refused as above. In DIR, {name} stands for\n"
             "each FILE's name without its extension and {parent} for the name of the\n"
             "folder FILE is in, giving each FILE a folder of its own. The folders of DIR\n"
             "from the first of these on are made when missing, as that FILE's split\n"
             "begins (the folder before it must exist); one that cannot be made is refused\n"
             "before anything is written. -o day3/{name} card/*.raw splits card/rx1.raw\n"
             "into day3/rx1, card/rx2.raw into day3/rx2; -o out/{parent}/{name}\n"
             "survey/*/*.raw splits survey/day01/rx1.raw into out/day01/rx1, and so on.\n"
             "\n"
             "A block whose first value is no whole number (a damaged block number) stops a\n"
             "split with an error that names its line in FILE. With --keep-going such a\n"
             "block is split like any other (the number only names it in Pelk.log, where it\n"
             "shows as ?), and the split ends with one more status line, \"damaged N block\n"
             "number(s): first at line L\". Other damage (a quote never closed, a value over\n"
             "2049 characters) still stops the split: it may have swallowed lines.\n"
             "\n"
             "--dry-run reads each FILE as a split does and shows the status lines the split\n"
             "would show, then a table of the files it would write: name, blocks, lines,\n"
             "bytes, and on disk: \"replaced\" (a file of that name exists beside FILE and\n"
             "would be overwritten), \"kept\" (it exists and would get no line: it stays as\n"
             "it is) or \"new\" (it would be created); a last row \"total\" adds up the\n"
             "blocks, lines and bytes. A fatal error the split would meet is told as the\n"
             "split tells it. Nothing is created or opened for writing, so two things are\n"
             "taken to succeed that only trying would tell: making a new file in a folder\n"
             "that looks writable, and writing a file that another program holds open for\n"
             "reading only.\n"
             "\n"
             "Files on disk, at every moment of a split: each holds whole lines, in the order\n"
             "of FILE; every line is in its file the moment it is copied, and the block's\n"
             "line in Pelk.log is written before the block. With --block-writes, a block's\n"
             "lines reach each file together, once the block has been read whole, in one\n"
             "write with the blocks that follow it into that file (up to 1 MiB): each file\n"
             "holds whole blocks (whole lines of a block over 1 MiB, which goes in several\n"
             "writes), in the order of FILE, and Pelk.log lists only blocks that are whole\n"
             "in their files. A file there from an earlier split keeps its old content\n"
             "until the split has finished: the new one is written beside it (.NAME.pelk-part)\n"
             "and put in its place at the end, so a split that stops or is killed leaves it\n"
             "as it was (or, killed at the very end, all new), never a mix. A file of a new\n"
             "name holds a beginning of the complete split's: with --block-writes, one that\n"
             "ends at a block (on Linux a kill inside a write can cut it at a 4 KiB boundary\n"
             "of the file, which a line written alone crosses far more rarely). The files\n"
             "are the same, byte for byte, either way.\n"
             "\n"
             "A split of a FILE over 4 MB shows its progress on standard error when that is\n"
             "a terminal: percent and megabytes read of all the FILEs (120 / 200 MB), MB/s,\n"
             "output files so far and the time left, in one line as wide as the terminal.\n"
             "\n"
             "--json reports to programs, for each FILE, its outcome\n") +
         "(" + outcomeNames() +
         "), why a refused\n"
         "FILE was refused, its exit status, a fatal error, block counts and every file\n"
         "written with its blocks, lines and bytes; see pelk-split(1) for the format.\n"
         "\n"
         "Exit status: 0 every FILE split; 1 FILE does not begin with a head block;\n"
         "2 usage error (nothing split); otherwise the number of a fatal file error (its\n"
         "message \"severe (N): ...\" goes to standard error). With several FILEs, the\n"
         "status of the first FILE that did not split, after the others were tried.\n"
         "3 when every FILE split but the status lines could not all be written to\n"
         "standard output (a closed pipe, a full disk); also when the help or the\n"
         "version could not. 130, 143 or 129 when Ctrl+C, SIGTERM or SIGHUP stopped\n"
         "the split between two blocks (128 + the signal's number; on Windows 130 for\n"
         "Ctrl+C, Ctrl+Break and the console closing): the files hold the blocks before\n"
         "the place standard error names, and the next FILE is not begun. A dry run\n"
         "ends with the status the split would end with.\n"
         "\n"
         "Examples:\n"
         "  pelk-split day3/rx1.raw                   split one raw file\n"
         "  pelk-split --dry-run day3/rx*.raw         what would the day's split write?\n"
         "  pelk-split -q --no-log rx1.raw rx2.raw    split two raw files, saying nothing\n";
}

// `text` on standard output, as the status lines are: a full disk or a
// closed pipe is told once, and ends the call with 3.
int shown(const std::string& text, const char* what) {
  // errno is cleared first, so a failure that sets no errno is told as EIO rather than as a stale
  // error from earlier.
  errno = 0;
  // The flush makes a full disk or closed pipe show now, while it can still be told and turned
  // into status 3, rather than when the buffer is written out later.
  if (writeStandardOutput(text) && std::fflush(stdout) == 0) return kExitSplit;
  tellStandardOutputLost(what, errno != 0 ? errno : EIO);
  return kExitReportLost;
}

// One line that names the problem, and where to read more. A name in it
// (an argument, a FILE) shows its control bytes as \xNN: they would drive
// the terminal.
int usageError(const std::string& problem) {
  // Only the problem goes through printable. The program name and the hint are written as they
  // are, both lines in one write.
  writeStandardText(stderr, std::string(kProgram) + ": " + printable(problem) + "\nTry '" +
                                kProgram + " --help' for more information.\n");
  return kExitUsage;
}

// Edit distance, a swap of two neighbours counting as one edit: "--quite"
// is one slip away from "--quiet".
std::size_t editDistance(const std::string& a, const std::string& b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b. The table
  // has (|a|+1)(|b|+1) cells, which is why unknownOption calls this only for spellings of nearly
  // equal length.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Turning i characters into none takes i deletions, and the same holds for the columns below.
  for (std::size_t i = 0; i <= a.size(); ++i)
    d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j)
    d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      // Deletion, insertion, or a change that costs nothing when the characters match.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // In "--quite" against "--quiet", at i = j = 7 the last two characters "te" and "et" are
      // swapped, so d[7][7] = d[5][5] + 1 = 0 + 1 = 1. A swapped pair is not edited again in this
      // form.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// Only ASCII letters are folded. The bytes of other letters are left as they are, so a case-only
// match works for ASCII spellings alone.
std::string lowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Every option as it is written: "--dry-run", "-n".
std::vector<std::string> optionSpellings() {
  std::vector<std::string> spellings;
  for (const Option& option : optionTable()) {
    spellings.push_back(std::string("--") + option.name);
    if (option.letter) spellings.push_back(std::string("-") + option.letter);
  }
  return spellings;
}

// "unknown option X", with the one option X most likely meant: the same
// but for letter case, or one or two slips away.
std::string unknownOption(const std::string& option) {
  // nearestDistance starts at 3, so only a spelling two slips away or closer can be suggested.
  std::string problem = "unknown option " + option;
  std::string nearest;
  std::size_t nearestDistance = 3;
  // Two spellings at the same best distance suggest neither. A strictly nearer spelling found
  // later clears the tie.
  bool tie = false;
  for (const std::string& spelling : optionSpellings()) {
    // Three slips or more when the lengths alone differ by three: a long
    // argument (up to 128 KiB on Linux) is not measured against each option.
    std::size_t lengthGap =
        std::max(option.size(), spelling.size()) - std::min(option.size(), spelling.size());
    // A case-only difference counts as 0: "-v" gives "did you mean -V?". An argument of three
    // characters or fewer is never measured by edits, because a short option such as "-x" is one
    // change away from every other letter and would only produce ties.
    std::size_t distance = lowerCase(spelling) == lowerCase(option) ? 0
                           : option.size() > 3 && lengthGap < 3     ? editDistance(option, spelling)
                                                                    : 3;
    if (distance < nearestDistance) {
      nearest = spelling;
      nearestDistance = distance;
      tie = false;
    } else if (distance == nearestDistance) {
      tie = true;
    }
  }
  // nearest stays empty when no spelling came under 3, and then the problem is left bare.
  if (!nearest.empty() && !tie) problem += "; did you mean " + nearest + "?";
  return problem;
}

// `name` comes without the leading "--" and must match exactly, letter case included.
const Option* optionNamed(const std::string& name) {
  for (const Option& option : optionTable()) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Options with letter 0 have no short form, so they are skipped even when `letter` is itself 0.
const Option* optionLettered(char letter) {
  for (const Option& option : optionTable()) {
    if (option.letter != 0 && letter == option.letter) return &option;
  }
  return nullptr;
}

// Reads the arguments from the front, each once: options, the values of
// those that take one, and FILEs. The first problem met ends the reading.
class Reader {
 public:
  // Only a reference to `arguments` is kept, so the vector must outlive the Reader, as the
  // parameter of readArguments does.
  Reader(const std::vector<std::string>& arguments, Settings* settings)
      : arguments_(arguments), call_{settings} {}

  // What is wrong with the arguments, or "".
  std::string read() {
    // next_ moves forward here and also in take, when a value option uses up the argument after
    // it.
    while (next_ < arguments_.size()) {
      const std::string& argument = arguments_[next_++];
      // Everything after "--" is a FILE, even an argument that begins with '-'.
      if (argument == "--") {  // FILEs only from here on
        files().insert(files().end(), arguments_.begin() + next_, arguments_.end());
        break;
      }
      std::string problem;
      // This check comes first, so an argument it accepts is never read as a FILE or an option.
      if (asksForHelp(argument)) {
        call_.help = true;
      } else if (argument.size() < 2 || argument[0] != '-') {
        files().push_back(argument);  // "-" alone too
      } else if (argument[1] == '-') {
        problem = readLong(argument);
      } else {
        problem = readShort(argument);
      }
      // The first problem ends the reading: arguments after it are not looked at, so a later
      // --help does not rescue the call.
      if (!problem.empty()) return problem;
    }
    return "";
  }

  const Call& call() const { return call_; }

 private:
  std::vector<std::string>& files() { return call_.settings->files; }

  // "--name", or "--name=value" for an option that takes a value.
  std::string readLong(const std::string& argument) {
    // "--output-dir=" finds '=' and an empty value, which take refuses as needing a value.
    // "--no-log=x" is refused below as taking none.
    std::size_t equals = argument.find('=');
    std::string spelling = argument.substr(0, equals);
    const Option* option = optionNamed(spelling.substr(2));
    // Only the part before '=' is named and measured, so the attached value does not spoil the
    // suggestion.
    if (option == nullptr) return unknownOption(spelling);
    if (equals == std::string::npos) return take(*option, spelling, nullptr);
    if (!option->value()) return "option " + spelling + " takes no value";
    std::string attached = argument.substr(equals + 1);
    return take(*option, spelling, &attached);
  }

  // Short options, one or several: "-n", "-nq", "-qo DIR", "-qoDIR".
  std::string readShort(const std::string& argument) {
    // Letters are read one by one until a letter takes a value. Everything after that letter is
    // its value, so the loop ends there.
    for (std::size_t i = 1; i < argument.size(); ++i) {
      const Option* option = optionLettered(argument[i]);
      if (option == nullptr) {
        // When the first letter is unknown, the whole argument is named: "-dry-run" is one slip
        // from "--dry-run", which is then suggested.
        if (i == 1) return unknownOption(argument);
        // "-n=1" gives "option -n takes no value": i - 1 points at the letter just before '='.
        if (argument[i] == '=') return "option -" + argument.substr(i - 1, 1) + " takes no value";
        // A letter of several bytes is named whole: "-n\xc3\xa9" (an e with
        // an acute accent) gives "-\xc3\xa9", not a half character.
        return unknownOption("-" + argument.substr(i, characterSize(argument, i)));
      }
      std::string spelling = std::string("-") + argument[i];
      if (option->value()) {
        // "-qo DIR": 'o' is the last letter, so its value is the next argument. "-qoDIR" attaches
        // "DIR" instead.
        if (i + 1 == argument.size()) return take(*option, spelling, nullptr);
        std::string attached = argument.substr(i + 1);
        return take(*option, spelling, &attached);
      }
      set(*option);
    }
    return "";
  }

  // Takes `option`, written as `spelling`. One that takes a value gets
  // `attached` ("-oDIR", "--output-dir=DIR") or else the next argument,
  // whatever it looks like.
  std::string take(const Option& option, const std::string& spelling, const std::string* attached) {
    if (!option.value()) {
      set(option);
      return "";
    }
    std::string value;
    if (attached != nullptr) {
      value = *attached;
    } else if (next_ < arguments_.size()) {
      // When no argument is left, the value stays empty and is refused just below.
      value = arguments_[next_++];
    }
    // An empty value is no folder: it is what an unset variable in a
    // script gives, and read as "here" it would replace files there.
    if (value.empty()) return "option " + spelling + " needs a value";
    // The option names a string member of OptionFlags through a pointer to member, so one table
    // entry decides which setting gets the value.
    std::string& taken = call_.settings->options.*(option.value()->value);
    // A value already present counts as given before, because empty values are refused. The newest
    // value is still stored, but readArguments reports the repeat.
    if (!taken.empty() && call_.givenTwice == nullptr) call_.givenTwice = &option;
    taken = value;
    return "";
  }

  // What an option that takes no value sets.
  void set(const Option& option) {
    // SplitChoice stores its own value, which is false for the discard and no-log options.
    // CallChoice always sets its Settings flag to true.
    if (const SplitChoice* choice = std::get_if<SplitChoice>(&option.sets)) {
      call_.settings->options.*(choice->flag) = choice->given;
    } else if (const CallChoice* choice = std::get_if<CallChoice>(&option.sets)) {
      call_.settings->*(choice->setting) = true;
    } else if (const Ask* ask = std::get_if<Ask>(&option.sets)) {
      (ask->kind == Request::kHelp ? call_.help : call_.version) = true;
    }
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  Call call_;
};

Request usageProblem(const std::string& problem) {
  return {Request::kUsageError, problem};
}

}  // namespace

const std::vector<Option>& optionTable() {
  // The order of this table is the order of the --help lines and of the spellings tried in
  // unknownOption.
  static const std::vector<Option> kOptions = {
      {0, "discard-sync", "discard synchronisation blocks instead of writing SYNC#.raw",
       SplitChoice{&OptionFlags::saveSyncBlocks, false}, "discard_sync"},
      {0, "discard-skip", "discard blocks that carry the skip mark",
       SplitChoice{&OptionFlags::saveSkipBlocks, false}, "discard_skip"},
      {0, "no-log", "do not write Pelk.log", SplitChoice{&OptionFlags::saveLogFile, false},
       "no_log"},
      {'o', "output-dir", "write the outputs and Pelk.log into the folder DIR",
       SplitValue{&OptionFlags::outputFolder, "DIR"}, "output_dir"},
      {0, "keep-going", "split a block whose number is damaged, and go on",
       SplitChoice{&OptionFlags::keepGoing, true}, "keep_going"},
      {0, "block-writes", "write a block's lines in one go, not line by line: faster",
       SplitChoice{&OptionFlags::blockWrites, true}, "block_writes"},
      {'n', "dry-run", "write nothing anywhere: show what a split would do",
       CallChoice{&Settings::dryRun}, nullptr},
      {'q', "quiet", "no status lines, no progress line", CallChoice{&Settings::quiet}, nullptr},
      {0, "json", "standard output: one JSON report of the call, nothing else",
       CallChoice{&Settings::json}, nullptr},
      {'h', "help", "show all of the help and exit", Ask{Request::kHelp}, nullptr},
      {'V', "version", "show the version and exit", Ask{Request::kVersion}, nullptr},
  };
  return kOptions;
}

Request readArguments(std::vector<std::string> arguments, Settings* settings) {
  // The Reader holds a reference to `arguments`, which lives until this function returns.
  Reader reader(arguments, settings);
  std::string problem = reader.read();
  if (!problem.empty()) return usageProblem(problem);
  const Call& call = reader.call();
  // A repeated value option is reported only when the reading itself found no problem.
  if (call.givenTwice) {
    return usageProblem(std::string("option --") + call.givenTwice->name + " given more than once");
  }
  if (call.help) return {Request::kHelp, ""};
  if (call.version) return {Request::kVersion, ""};
  // This check comes after help and version, so "--help" with no FILE is answered rather than
  // refused.
  if (settings->files.empty()) return usageProblem("no raw file given");
  return {Request::kSplit, ""};
}

// Returns kGoOn for a split and the exit status otherwise: help or version as shown returns it, a
// usage error returns kExitUsage.
int parseArguments(std::vector<std::string> arguments, Settings* settings) {
  Request request = readArguments(std::move(arguments), settings);
  switch (request.kind) {
    case Request::kHelp:
      return shown(usageText() + helpText(), "the help");
    case Request::kVersion:
      return shown(std::string(kProgram) + " (Pelk) " + PELK_VERSION_TEXT + "\n", "the version");
    case Request::kUsageError:
      return usageError(request.problem);
    case Request::kSplit:
      break;
  }
  return kGoOn;
}

int filesUsageError(const std::string& problem, const Settings& settings,
                    const std::vector<std::string>& reasons) {
  // The status usageError returns is not used: the call ends with the one exitStatusOf gives for
  // the report.
  usageError(problem);
  CallReport report;
  report.dryRun = settings.dryRun;
  report.options = settings.options;
  report.usageError = problem;
  for (std::size_t i = 0; i < settings.files.size(); ++i) {
    FileReport notTried;
    notTried.path = settings.files[i];
    // Reasons pair with FILEs by position. A FILE beyond the end of `reasons` keeps its reason
    // unset.
    if (i < reasons.size()) notTried.reason = reasons[i];
    report.files.push_back(notTried);
  }
  // The exit status tells a lost report: the error is said already.
  if (settings.json) writeStandardOutput(jsonDocument(report));
  return exitStatusOf(report);
}

}  // namespace pelk::cli
