#include "services/leaderboard/config.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace qh::lb {

std::optional<std::string> ProcessEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

namespace {

bool ReadInt(const nlohmann::json& doc, const char* key, int lo, int hi, int* out, std::string* error) {
  auto it = doc.find(key);
  if (it == doc.end()) return true;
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

}  // namespace

bool LoadServiceConfig(ServiceConfig* config, std::string* error, const EnvLookup& env) {
  const std::filesystem::path file =
      config->settings_file.empty() ? config->data_dir / kConfigFileName : config->settings_file;
  std::ifstream in(file, std::ios::binary);
  if (!in && !config->settings_file.empty()) {
    if (error) *error = file.string() + ": cannot be read";
    return false;
  }
  if (in) {
    std::stringstream buf;
    buf << in.rdbuf();
    auto doc = nlohmann::json::parse(buf.str(), nullptr, false);
    std::string why;
    if (doc.is_discarded() || !doc.is_object()) {
      why = "not a JSON object";
    } else if (ReadString(doc, "privateCode", &config->private_code, &why) &&
               ReadString(doc, "publicCode", &config->public_code, &why) &&
               ReadInt(doc, "port", 0, 65535, &config->port, &why) &&
               ReadInt(doc, "capacity", 0, 1000000000, &config->capacity, &why)) {
      why.clear();
    }
    if (!why.empty()) {
      if (error) *error = file.string() + ": " + why;
      return false;
    }
  }
  if (auto v = env(kPrivateCodeEnv)) config->private_code = *v;
  if (auto v = env(kPublicCodeEnv)) config->public_code = *v;
  std::string why = CheckServiceConfig(*config);
  if (!why.empty()) {
    if (error) *error = why;
    return false;
  }
  return true;
}

std::string CheckServiceConfig(const ServiceConfig& config) {
  if (std::string why = CheckCodeForm(config.private_code); !why.empty()) return "the private code " + why;
  if (std::string why = CheckCodeForm(config.public_code); !why.empty()) return "the public code " + why;
  // Equal codes would let every reader write.
  if (config.private_code == config.public_code) return "the private and public codes must differ";
  if (config.port < 0 || config.port > 65535) return "the port must be from 0 to 65535";
  if (config.capacity < 0) return "the capacity must not be negative";
  if (config.threads < 0) return "the thread count must not be negative";
  if (config.data_dir.empty()) return "no data folder given";
  if (config.summary_seconds < 1) return "the summary period must be at least 1 s";
  return {};
}

}  // namespace qh::lb
