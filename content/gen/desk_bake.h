#pragma once
// Desk pictures as the play scenes show them: the adult materials, or the child mode's
// candy versions of their patterns, at a size to suit the screen, made all at once or a
// few rows at a time so that a level change can spread the work over its frames.
#include <cstddef>  // image.h uses size_t

#include "engine/image/image.h"

namespace qh::gen {

// Pixels across a desk picture for frames of this scale (frame-buffer pixels per 540x960
// reference pixel): about one texel per pixel where the desk is seen largest, capped.
int DeskTextureSize(float scale);

class DeskBake {
 public:
  // An unknown index logs a warning and bakes desk 0; sizes are clamped to 8..4096.
  DeskBake(int index, bool toy, int size);
  // Bakes up to `rows` more rows; true once the picture is complete.
  bool Step(int rows);
  // Every remaining row at once, spread over a few threads.
  void Finish();
  bool done() const { return next_ >= image_.height; }
  int rowsDone() const { return next_; }
  int size() const { return image_.width; }
  // The picture (complete or not); the bake is empty afterwards.
  Image Take();

 private:
  void Rows(int y0, int y1);

  int pattern_ = 0;
  bool toy_ = false;
  float toyLight_[3] = {}, toyDeep_[3] = {};
  float meanLuma_ = 1.0f;
  Image image_;
  int next_ = 0;
};

// The whole picture now.
Image MakeDeskLook(int index, bool toy, int size);

}  // namespace qh::gen
