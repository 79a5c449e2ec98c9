// hscc: compiles a music score (info/content/*.score) into an HSC-Tracker module.
//
//   hscc INPUT.score OUTPUT.cpp FUNCTION   the module as constant data behind
//                                          std::span<const std::uint8_t> FUNCTION()
//   hscc INPUT.score OUTPUT.hsc            the module's bytes, to listen to (adplay)
//
// The score, line by line ("#" at the start or after a blank begins a comment):
//
//   instrument N NAME mod CH LV AD SR WV car CH LV AD SR WV fb F fm|add [fine X]
//       N 0-127; per operator five hex bytes, the OPL2 registers 20h (AM, vibrato, sustain,
//       KSR, multiplier), 40h (KSL, total level: 00 loudest, 3F silent), 60h (attack,
//       decay), 80h (sustain level, release), E0h (waveform); feedback F 0-7; fm: the
//       modulator shapes the carrier, add: both are heard; fine X 0-15 raises the pitch.
//   order P P P ...
//       the patterns in playing order (at most 50); after the last the song starts again.
//   pattern N
//       N 0-49; the rows that follow belong to it.
//   RR C1 C2 C3 C4 C5 C6 C7 C8 C9
//       row RR (0-63, rising) with one cell for each of the nine channels. Rows not given
//       are empty. A cell is "..." (nothing), a note "C-4", "F#2" (C C# D D# E F F# G G# A
//       A# B, octave 0-7), "off" (the note stops) or "@N" (the channel takes instrument
//       N); a note, "off" or "..." may carry an effect as ":XY" in hex (C0-CF volume,
//       A0-AF carrier and B0-BF modulator volume, F0-FF speed, 01 next pattern).
//
// HSC layout written: 128 instruments of 12 bytes, 51 order bytes (FFh after the last),
// then the patterns, 64 rows of 9 cells of two bytes (note, effect). The loader flips bit 7
// of each level byte when bit 6 is set, so the level bytes are stored the other way round.
// Any fault stops the build with the file and line.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kInstruments = 128;
constexpr int kInstrumentBytes = 12;
constexpr int kOrderBytes = 51;
constexpr int kMaxOrders = 50;
constexpr int kMaxPatterns = 50;
constexpr int kRows = 64;
constexpr int kChannels = 9;
constexpr int kPatternBytes = kRows * kChannels * 2;
constexpr std::uint8_t kPauseNote = 0x7F;
constexpr std::uint8_t kInstrumentFlag = 0x80;

std::string g_where;

[[noreturn]] void Fail(const std::string& what) {
  std::cerr << g_where << ": error: " << what << "\n";
  std::exit(1);
}

int Number(const std::string& text, int base, int low, int high, const char* what) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, base);
  if (text.empty() || *end != '\0' || value < low || value > high)
    Fail(std::string(what) + " \"" + text + "\" is not " + std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(value);
}

int Hex(const std::string& text, const char* what) { return Number(text, 16, 0, 255, what); }

// The level byte as the file holds it (see the layout above).
std::uint8_t StoredLevel(int level) { return static_cast<std::uint8_t>(level ^ ((level & 0x40) << 1)); }

struct Operator {
  int character, level, attack_decay, sustain_release, wave;
};

Operator ReadOperator(std::istringstream& words, const char* role) {
  std::string word;
  if (!(words >> word) || word != role) Fail(std::string("\"") + role + "\" expected");
  std::array<std::string, 5> v;
  for (std::string& s : v)
    if (!(words >> s)) Fail(std::string("five hex bytes expected after \"") + role + "\"");
  return {Hex(v[0], "20h byte"), Hex(v[1], "40h byte"), Hex(v[2], "60h byte"), Hex(v[3], "80h byte"),
          Number(v[4], 16, 0, 3, "waveform")};
}

void ReadInstrument(std::istringstream& words, std::vector<std::uint8_t>& module) {
  std::string number, name;
  if (!(words >> number >> name)) Fail("instrument number and name expected");
  const int index = Number(number, 10, 0, kInstruments - 1, "instrument");
  const Operator mod = ReadOperator(words, "mod");
  const Operator car = ReadOperator(words, "car");
  std::string fb, feedback, connection;
  if (!(words >> fb >> feedback >> connection) || fb != "fb") Fail("\"fb F fm|add\" expected");
  const int f = Number(feedback, 10, 0, 7, "feedback");
  if (connection != "fm" && connection != "add") Fail("connection must be fm or add");
  int fine = 0;
  std::string word;
  if (words >> word) {
    std::string value;
    if (word != "fine" || !(words >> value)) Fail("only \"fine X\" may follow");
    fine = Number(value, 10, 0, 15, "fine");
  }
  std::uint8_t* ins = &module[static_cast<std::size_t>(index * kInstrumentBytes)];
  ins[0] = static_cast<std::uint8_t>(car.character);
  ins[1] = static_cast<std::uint8_t>(mod.character);
  ins[2] = StoredLevel(car.level);
  ins[3] = StoredLevel(mod.level);
  ins[4] = static_cast<std::uint8_t>(car.attack_decay);
  ins[5] = static_cast<std::uint8_t>(mod.attack_decay);
  ins[6] = static_cast<std::uint8_t>(car.sustain_release);
  ins[7] = static_cast<std::uint8_t>(mod.sustain_release);
  ins[8] = static_cast<std::uint8_t>((f << 1) | (connection == "add" ? 1 : 0));
  ins[9] = static_cast<std::uint8_t>(car.wave);
  ins[10] = static_cast<std::uint8_t>(mod.wave);
  ins[11] = static_cast<std::uint8_t>(fine << 4);
}

// One cell as its two bytes.
std::array<std::uint8_t, 2> ReadCell(const std::string& cell) {
  std::string body = cell;
  int effect = 0;
  if (const auto colon = cell.find(':'); colon != std::string::npos) {
    body = cell.substr(0, colon);
    effect = Hex(cell.substr(colon + 1), "effect");
  }
  if (body == "...") return {0, static_cast<std::uint8_t>(effect)};
  if (body == "off") return {kPauseNote, static_cast<std::uint8_t>(effect)};
  if (body.size() > 1 && body[0] == '@') {
    if (effect != 0) Fail("an instrument change takes no effect");
    return {kInstrumentFlag, static_cast<std::uint8_t>(Number(body.substr(1), 10, 0, kInstruments - 1, "instrument"))};
  }
  static const std::map<std::string, int> kSemitones = {{"C-", 0}, {"C#", 1}, {"D-", 2}, {"D#", 3},
                                                         {"E-", 4}, {"F-", 5}, {"F#", 6}, {"G-", 7},
                                                         {"G#", 8}, {"A-", 9}, {"A#", 10}, {"B-", 11}};
  const auto semitone = body.size() == 3 ? kSemitones.find(body.substr(0, 2)) : kSemitones.end();
  if (semitone == kSemitones.end()) Fail("cell \"" + cell + "\" is not a note, off, ... or @N");
  const int octave = Number(body.substr(2), 10, 0, 7, "octave");
  return {static_cast<std::uint8_t>(octave * 12 + semitone->second + 1), static_cast<std::uint8_t>(effect)};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: hscc INPUT.score OUTPUT.cpp FUNCTION | hscc INPUT.score OUTPUT.hsc\n";
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::ifstream in(input);
  g_where = input;
  if (!in) Fail("cannot open");

  std::vector<std::uint8_t> header(kInstruments * kInstrumentBytes + kOrderBytes, 0);
  std::map<int, std::vector<std::uint8_t>> patterns;
  std::vector<int> orders;
  std::vector<std::uint8_t>* pattern = nullptr;
  int last_row = -1;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    g_where = input + ":" + std::to_string(line);
    // A comment's "#" stands at the start or after a blank; in "C#4" it is the sharp.
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
        text.erase(i);
        break;
      }
    }
    std::istringstream words(text);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "instrument") {
      ReadInstrument(words, header);
    } else if (first == "order") {
      if (!orders.empty()) Fail("order given twice");
      std::string p;
      while (words >> p) orders.push_back(Number(p, 10, 0, kMaxPatterns - 1, "pattern"));
      if (orders.empty() || static_cast<int>(orders.size()) > kMaxOrders) Fail("1 to 50 order entries expected");
    } else if (first == "pattern") {
      std::string n;
      if (!(words >> n)) Fail("pattern number expected");
      const int index = Number(n, 10, 0, kMaxPatterns - 1, "pattern");
      if (patterns.count(index) != 0) Fail("pattern " + n + " given twice");
      pattern = &patterns[index];
      pattern->assign(kPatternBytes, 0);
      last_row = -1;
    } else {
      if (pattern == nullptr) Fail("a row before the first pattern");
      const int row = Number(first, 10, 0, kRows - 1, "row");
      if (row <= last_row) Fail("rows must rise");
      last_row = row;
      for (int ch = 0; ch < kChannels; ++ch) {
        std::string cell;
        if (!(words >> cell)) Fail("nine cells expected");
        const auto bytes = ReadCell(cell);
        const std::size_t at = static_cast<std::size_t>(row * kChannels + ch) * 2;
        (*pattern)[at] = bytes[0];
        (*pattern)[at + 1] = bytes[1];
      }
      std::string extra;
      if (words >> extra) Fail("more than nine cells");
    }
  }
  g_where = input;
  if (orders.empty()) Fail("no order list");
  if (patterns.empty()) Fail("no pattern");
  for (int p : orders)
    if (patterns.count(p) == 0) Fail("the order list names pattern " + std::to_string(p) + ", which is not given");

  std::vector<std::uint8_t> module = header;
  for (int i = 0; i < kOrderBytes; ++i)
    module[static_cast<std::size_t>(kInstruments * kInstrumentBytes + i)] =
        i < static_cast<int>(orders.size()) ? static_cast<std::uint8_t>(orders[static_cast<std::size_t>(i)]) : 0xFF;
  const int pattern_count = patterns.rbegin()->first + 1;
  for (int p = 0; p < pattern_count; ++p) {
    const auto found = patterns.find(p);
    if (found == patterns.end()) {
      module.insert(module.end(), kPatternBytes, 0);
    } else {
      module.insert(module.end(), found->second.begin(), found->second.end());
    }
  }

  std::ofstream out(output, std::ios::binary);
  g_where = output;
  if (!out) Fail("cannot create");
  if (argc == 3) {
    out.write(reinterpret_cast<const char*>(module.data()), static_cast<std::streamsize>(module.size()));
  } else {
    const std::string function = argv[3];
    out << "// Generated by hscc from " << input << "; edit the score, not this file.\n"
        << "#include <cstdint>\n#include <span>\n\nnamespace {\nconstexpr std::uint8_t kModule[" << module.size()
        << "] = {";
    for (std::size_t i = 0; i < module.size(); ++i) {
      out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(module[i]) << ",";
    }
    out << "\n};\n}  // namespace\n\nstd::span<const std::uint8_t> " << function << "();\n"
        << "std::span<const std::uint8_t> " << function << "() { return kModule; }\n";
  }
  if (!out) Fail("cannot write");
  return 0;
}
