#pragma once
// What a platform backend provides. Three exist: headless/ (no window, fixed steps, the
// harness's default for tests), sdl/ (a desktop window, GL drawing, sound, mouse and
// touch) and web/ (the browser: WebGL2, Web Audio, touches). The frame loop
// (frame_loop.h) calls these, and nothing else of the OS.
//
// A backend only translates. What every one needs is written once beside this file and in
// engine/input: the device input state that numbers fingers and cancels them
// (device_input.h), the letterbox between window units and reference pixels (surface.h),
// the frame clock (frame_clock.h) and typing into fields (text_entry.h). Sound is a step
// of the frame, not of a backend.
#include <filesystem>
#include <string>

namespace qh {

class Platform {
 public:
  virtual ~Platform() = default;

  // Hands OS events to engine/input/device_input.h and typed text to text_entry.h.
  // Returns false when the player has asked to quit (window closed).
  virtual bool PollEvents() = 0;
  // Game seconds the coming frame covers: fixed when headless, the real clock (clamped)
  // with a window.
  virtual double FrameDelta() = 0;
  // Draws the 3D scene, the interface and this frame's immediate-mode labels.
  virtual void Render() = 0;
  // Shows the drawn frame; waits for vsync or the frame cap.
  virtual void Present() = 0;
  // The coming frame will be read back after it is shown (a screenshot): draw it where it
  // stays readable. Backends that always can ignore this.
  virtual void KeepFrame() {}
  // Writes a PNG of what the player sees now. False, with error set, when it cannot.
  virtual bool SaveScreenshot(const std::filesystem::path& file, std::string* error) = 0;
  // True when frames may run as fast as the machine allows (headless).
  virtual bool Deterministic() const = 0;
};

}  // namespace qh
