/*
 * Fills a ServiceConfig in layers, the caller's values, then the JSON file, then the two codes
 * from the environment, and checks the merged result. Each Read helper looks up one key, leaves
 * its field alone when the key is absent, and writes it only once the value has passed.
 * LoadServiceConfig chains the helpers with &&, so the first bad key ends the reading, and fields
 * read before it stay changed even though the load fails.
 */
#include "services/leaderboard/config.h"

#include "services/leaderboard/client_address.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace qh::lb {

// A variable set to nothing gives an empty string, not nullopt, so it still replaces the file's
// code and then fails the form check.
std::optional<std::string> ProcessEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

namespace {

bool ReadInt(const nlohmann::json& doc, const char* key, int lo, int hi, int* out, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  // The range is tested as long long, before narrowing: 4294967297 would turn into 1 as a 32-bit
  // int and pass. A number written as 8080.0 is a float to the parser and is refused.
  if (!it->is_number_integer() || it->get<long long>() < lo || it->get<long long>() > hi) {
    *error = std::string("\"") + key + "\" must be an integer from " + std::to_string(lo) + " to " +
             std::to_string(hi);
    return false;
  }
  *out = it->get<int>();
  return true;
}

bool ReadString(const nlohmann::json& doc, const char* key, std::string* out, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  if (!it->is_string()) {
    *error = std::string("\"") + key + "\" must be a string";
    return false;
  }
  *out = it->get<std::string>();
  return true;
}

bool ReadRate(const nlohmann::json& doc, const char* key, double* out, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  // is_number takes integers as well as fractions, so both 5 and 0.5 are fine. A null is not a
  // number and fails, unlike an absent key.
  if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 1e6) {
    *error = std::string("\"") + key + "\" must be a number from 0 to 1000000";
    return false;
  }
  *out = it->get<double>();
  return true;
}

bool ReadStrings(const nlohmann::json& doc, const char* key, std::vector<std::string>* out, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  // Element types are checked up front because get<std::string> throws on any other type. An empty
  // list passes and replaces the field with no entries.
  const bool strings = it->is_array() && std::all_of(it->begin(), it->end(), [](const auto& v) { return v.is_string(); });
  if (!strings) {
    *error = std::string("\"") + key + "\" must be a list of strings";
    return false;
  }
  std::vector<std::string> values;
  for (const auto& v : *it) values.push_back(v.get<std::string>());
  *out = std::move(values);
  return true;
}

bool ReadNameRule(const nlohmann::json& doc, const char* key, NameRule* out, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
  // A value that is not a string and a word ParseNameRule does not know both end as nullopt, so
  // one message serves both.
  auto rule = it->is_string() ? ParseNameRule(it->get<std::string>()) : std::nullopt;
  if (!rule) {
    *error = std::string("\"") + key + "\" must be \"game\" or \"any\"";
    return false;
  }
  *out = *rule;
  return true;
}

}  // namespace

std::optional<NameRule> ParseNameRule(std::string_view text) {
  if (text == "game") return NameRule::Game;
  if (text == "any") return NameRule::Any;
  return std::nullopt;
}

bool LoadServiceConfig(ServiceConfig* config, std::string* error, const EnvLookup& env) {
  const std::filesystem::path file =
      config->settings_file.empty() ? config->data_dir / kConfigFileName : config->settings_file;
  std::ifstream in(file, std::ios::binary);
  // Only a file named in settings_file has to open. When the default one in data_dir does not, the
  // block below is skipped and the fields keep their values.
  if (!in && !config->settings_file.empty()) {
    if (error) *error = file.string() + ": cannot be read";
    return false;
  }
  if (in) {
    std::stringstream buf;
    buf << in.rdbuf();
    // The false turns off exceptions: malformed text, an empty file included, comes back as a
    // discarded value, tested just below.
    auto doc = nlohmann::json::parse(buf.str(), nullptr, false);
    std::string why;
    if (doc.is_discarded() || !doc.is_object()) {
      why = "not a JSON object";
    } else if (ReadString(doc, "privateCode", &config->private_code, &why) &&
               ReadString(doc, "publicCode", &config->public_code, &why) &&
               ReadInt(doc, "port", 0, 65535, &config->port, &why) &&
               ReadInt(doc, "capacity", 0, 1000000000, &config->capacity, &why) &&
               ReadInt(doc, "maxScore", 0, 2147483647, &config->add_rules.max_score, &why) &&
               ReadRate(doc, "addRate", &config->add_rate, &why) &&
               ReadStrings(doc, "trustedProxies", &config->trusted_proxies, &why) &&
               ReadInt(doc, "maxConnections", 0, 10000000, &config->max_connections, &why) &&
               ReadInt(doc, "maxInFlight", 0, 1000000, &config->max_in_flight, &why) &&
               ReadNameRule(doc, "names", &config->add_rules.names, &why)) {
      why.clear();
    }
    if (!why.empty()) {
      if (error) *error = file.string() + ": " + why;
      return false;
    }
  }
  // The environment comes after the file so that it wins, and before the check so that its codes
  // meet the same rules as the file's.
  if (auto v = env(kPrivateCodeEnv)) config->private_code = *v;
  if (auto v = env(kPublicCodeEnv)) config->public_code = *v;
  std::string why = CheckServiceConfig(*config);
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  return true;
}

// Stops at the first value that fails, so the message names one problem. Some ranges repeat those
// of the Read helpers because the caller may have set the fields without any file.
std::string CheckServiceConfig(const ServiceConfig& config) {
  // CheckCodeForm's reasons are written to follow a subject: "the private code " and "is empty"
  // make one message.
  if (std::string why = CheckCodeForm(config.private_code); !why.empty()) return "the private code " + why;
  if (std::string why = CheckCodeForm(config.public_code); !why.empty()) return "the public code " + why;
  // Equal codes would let every reader write.
  if (config.private_code == config.public_code) return "the private and public codes must differ";
  if (config.port < 0 || config.port > 65535) return "the port must be from 0 to 65535";
  if (config.capacity < 0) return "the capacity must not be negative";
  if (config.threads < 0) return "the thread count must not be negative";
  if (config.add_rules.max_score < 0) return "the highest score must not be negative";
  // Written as a negated >= so that NaN, for which every such comparison is false, is refused too.
  if (!(config.add_rate >= 0)) return "the add rate must not be negative";
  if (config.max_connections < 0) return "the connection cap must not be negative";
  if (config.max_in_flight < 0) return "the cap on requests in flight must not be negative";
  // ParseCidrs is run only for its verdict and for the offending text; the parsed blocks are
  // dropped and the config keeps its strings.
  if (std::string bad; !ParseCidrs(config.trusted_proxies, &bad))
    return "\"" + bad + "\" is not an address block such as 10.0.0.0/8";
  if (std::string bad; !ParseCidrs(config.metrics_allow, &bad))
    return "--metrics-allow: \"" + bad + "\" is not an address or address block";
  if (config.data_dir.empty()) return "no data folder given";
  if (config.summary_seconds < 1) return "the summary period must be at least 1 s";
  return {};
}

}  // namespace qh::lb
