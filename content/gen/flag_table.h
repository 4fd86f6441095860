#pragma once
// The flag table: one short drawing program per country (see flags.cpp for the ops).
namespace qh::gen {

struct FlagEntry {
  const char* name;
  const char* code;
  const char* program;
};

extern const FlagEntry kFlagTable[];
extern const int kFlagTableSize;

}  // namespace qh::gen
