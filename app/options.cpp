/*
 * Turns the argument list into an Options value in one pass from left to right. The small helpers
 * convert and check a value's text, and ParseOptions matches flags, applies the ranges and stores
 * the results. The first problem ends the pass with a message in error and leaves Options partly
 * filled, so a caller must not use it after a false return. When a flag is repeated, single values
 * keep the last one given, while dumps, screenshots, replay files and settings add up in order.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/text/number.h"

namespace qh::app {
namespace {

// NaN has to be refused here: the range tests below look for values that are too small or too
// large, and NaN compares false with both.
bool ToDouble(std::string_view s, double& out) { return text::FromChars(s, out) && std::isfinite(out); }

template <class Int>
bool ToInt(std::string_view s, Int& out) {
  // The whole text must be a number that fits the type, so "12x", an empty value and an
  // overflowing one all fail. from_chars takes no leading blank or plus sign, and no minus sign
  // for an unsigned type.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool TimedFileArg(std::string_view v, TimedFile& out) {
  // Splits at the first colon, so the file name may hold more of them: "0.5:a:b.json" gives time
  // 0.5 and file "a:b.json".
  const size_t colon = v.find(':');
  // The test for npos must come first, because npos + 1 wraps round to 0 and would pass the second
  // test. An empty file name is refused too.
  if (colon == std::string_view::npos || colon + 1 >= v.size()) return false;
  if (!ToDouble(v.substr(0, colon), out.time) || out.time < 0) return false;
  out.file = std::string(v.substr(colon + 1));
  return true;
}

bool KeyValue(std::string_view v, std::string& key, std::string& value) {
  // Splits at the first equals sign, so "K=a=b" gives key K and value "a=b". An empty key is
  // refused but an empty value is allowed, which lets --pref-text store an empty string.
  const size_t eq = v.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  key = std::string(v.substr(0, eq));
  value = std::string(v.substr(eq + 1));
  return true;
}

}  // namespace

// The defaults named in this text are written by hand; the step and seed really come from the
// initialisers in Options, so the two must change together. RunHarness prints the list of scenes
// after it.
const char* HelpText() {
  return R"(quickhands - hold to grab the money, let go before the knife lands.

Usage: quickhands [options]
  --headless           run without a window, in fixed steps, deterministically
  --dt SECONDS         frame step of headless runs (default 1/60); a window run given
                       it steps by it too, as fast as frames are drawn, not by the clock
  --seconds S          stop after S seconds of the run
  --frames N           stop after N frames
  --seed N             seed of the random sources (default 1)
  --scene NAME         first scene (default 01_Start)
  --input FILE         scripted input, one event a line: T ACTION ARGS
                       touch-down X Y | touch-move X Y | touch-up | touch2-down X Y |
                       touch2-up | key NAME | press NAME | type TEXT   (# starts a comment)
  --log FILE           also write the log to FILE (a window run always writes the
                       whole log to quickhands.log in the data folder)
  --verbose            window runs: the whole log on the terminal, not only warnings
  --data-dir DIR       the player's data folder (headless default: a fresh temp folder)
  --leaderboard URL    leaderboard address (the service's base address followed by lb/)
  --network on|off     pretend the network is reachable or not (headless default on)
  --ads fill|fail|none how the ads stand-in answers loads
  --dev                show developer controls
  --start-level N      start play scenes at level index N
  --autoplay           a bot plays: it holds and lets go by the knives' timers, through
                       the same input as a finger (its games are never verified)
  --dump T:FILE        write the scene as JSON after the destroys of the frame at run time T
                       (seconds since the start; repeatable)
  --screenshot T:FILE  write a PNG of what the player sees at run time T (seconds; repeatable)
  --frame-times FILE   write each frame's wall-clock length in ms to FILE, one a line
  --replay-out FILE    write the replay of the run's first finished game to FILE
                       (repeatable: the second FILE gets the second game, and so on)
  --verify FILE        play a replay again headless and check its score ("-": standard
                       input); prints "verified SCORE LEVEL" (exit 0) or why not (exit 1)
  --cpu-limit SECONDS  with --verify: give up past this much CPU time
  --state-hash-out FILE
                       with --verify: write each replayed frame's state digest to FILE,
                       one a line, to compare two builds' runs of one replay
  --pref-int KEY=N     write an integer setting before the first scene (repeatable)
  --pref-text KEY=TEXT write a text setting before the first scene (repeatable)
  --help               this text
)";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    // Takes the next argument and moves the loop's own index past it, so in "--seed 7" the 7 is
    // not read as a flag. The argument is taken whatever it looks like: "--log --dev" names a log
    // file "--dev" and leaves developer mode off.
    auto value = [&](std::string_view& v) {
      if (i + 1 >= argc) {
        error = std::string(flag) + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    std::string_view v;
    if (flag == "--help" || flag == "-h") {
      o.help = true;
    } else if (flag == "--headless") {
      o.headless = true;
    } else if (flag == "--dev") {
      o.dev = true;
    } else if (flag == "--autoplay") {
      o.autoplay = true;
    } else if (flag == "--verbose") {
      o.verbose = true;
    } else if (flag == "--dt") {
      if (!value(v)) return false;
      // The comma expression sets the message and then yields false, which keeps a refusal in one
      // statement. The same form is used for the other range checks.
      if (!ToDouble(v, o.dt) || o.dt <= 0 || o.dt > 1) return error = "--dt must be a number of seconds in (0, 1]", false;
      // Remembered apart from the value, because giving the default step explicitly still changes
      // a window run from the clock to fixed steps.
      o.dtGiven = true;
    } else if (flag == "--seconds") {
      if (!value(v)) return false;
      double s = 0;
      // Zero is accepted here, unlike for --frames, whose count is tested only after a frame has
      // run.
      if (!ToDouble(v, s) || s < 0) return error = "--seconds must be a non-negative number", false;
      o.seconds = s;
    } else if (flag == "--frames") {
      if (!value(v)) return false;
      long long n = 0;
      if (!ToInt(v, n) || n < 1) return error = "--frames must be a positive integer", false;
      o.frames = n;
    } else if (flag == "--seed") {
      if (!value(v)) return false;
      // The seed is unsigned, so "-1" already fails in the conversion and needs no range test.
      if (!ToInt(v, o.seed)) return error = "--seed must be a non-negative integer", false;
      o.seedGiven = true;
    } else if (flag == "--scene") {
      if (!value(v)) return false;
      o.scene = std::string(v);
    } else if (flag == "--input") {
      if (!value(v)) return false;
      o.input = std::string(v);
    } else if (flag == "--log") {
      if (!value(v)) return false;
      o.log = std::string(v);
    } else if (flag == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = std::string(v);
    } else if (flag == "--leaderboard") {
      if (!value(v)) return false;
      o.leaderboard = std::string(v);
    } else if (flag == "--network") {
      if (!value(v)) return false;
      if (v != "on" && v != "off") return error = "--network must be on or off", false;
      // Left empty when the flag is absent, which gives three states: forced on, forced off, or
      // decided by the kind of run in ApplyLaunchSettings.
      o.network = v == "on";
    } else if (flag == "--ads") {
      if (!value(v)) return false;
      // Checked here because ConfigureAds passes the word on without looking at whether it was
      // understood. An empty value means the flag was not given, and the fill rate then applies.
      if (v != "fill" && v != "fail" && v != "none") return error = "--ads must be fill, fail or none", false;
      o.ads = std::string(v);
    } else if (flag == "--start-level") {
      if (!value(v)) return false;
      int n = 0;
      if (!ToInt(v, n) || n < 0) return error = "--start-level must be a non-negative integer", false;
      o.startLevel = n;
    } else if (flag == "--dump" || flag == "--screenshot") {
      if (!value(v)) return false;
      TimedFile tf;
      // The entry is added only once both parts are good, so a half-read one never reaches the
      // lists.
      if (!TimedFileArg(v, tf)) return error = std::string(flag) + " takes T:FILE", false;
      (flag == "--dump" ? o.dumps : o.screenshots).push_back(tf);
    } else if (flag == "--frame-times") {
      if (!value(v)) return false;
      o.frameTimes = std::string(v);
    } else if (flag == "--replay-out") {
      if (!value(v)) return false;
      o.replayOut.emplace_back(std::string(v));
    } else if (flag == "--verify") {
      if (!value(v)) return false;
      o.verify = std::string(v);
    } else if (flag == "--cpu-limit") {
      if (!value(v)) return false;
      double s = 0;
      if (!ToDouble(v, s) || s <= 0) return error = "--cpu-limit must be a positive number of seconds", false;
      o.cpuLimit = s;
    } else if (flag == "--state-hash-out") {
      if (!value(v)) return false;
      o.stateHashOut = std::string(v);
    } else if (flag == "--pref-int") {
      if (!value(v)) return false;
      std::string key, text;
      int n = 0;
      // The order matters: KeyValue fills text, which ToInt then reads. "K=" gets through the
      // first and fails the second, since an integer setting needs digits.
      if (!KeyValue(v, key, text) || !ToInt(std::string_view(text), n))
        return error = "--pref-int takes KEY=INTEGER", false;
      // The same key may come twice; both entries are kept and written in order, so the later one
      // stands.
      o.prefInts.emplace_back(key, n);
    } else if (flag == "--pref-text") {
      if (!value(v)) return false;
      std::string key, text;
      if (!KeyValue(v, key, text)) return error = "--pref-text takes KEY=TEXT", false;
      o.prefTexts.emplace_back(key, text);
    } else {
      // Arguments without dashes end up here too, since the program takes no positional ones.
      error = "unknown option " + std::string(flag) + " (see --help)";
      return false;
    }
  }
  return true;
}

}  // namespace qh::app
