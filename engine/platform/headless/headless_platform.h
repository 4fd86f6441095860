#pragma once
// The no-window backend: fixed frame steps, no drawing, no sound. Frames run as fast as
// the machine allows and give the same results on every machine.
#include "engine/platform/platform.h"

namespace qh {

class HeadlessPlatform final : public Platform {
 public:
  explicit HeadlessPlatform(double dt) : dt_(dt) {}
  bool PollEvents() override { return true; }
  double FrameDelta() override { return dt_; }
  void Render() override {}
  void Present() override {}
  bool SaveScreenshot(const std::filesystem::path&, std::string* error) override {
    if (error) *error = "screenshots need a window; this run is headless";
    return false;
  }
  bool Deterministic() const override { return true; }

 private:
  double dt_;
};

}  // namespace qh
