#pragma once
// Opaque surfaces that have kept still for a while (the desk through a level), drawn once
// into a frame of their own and copied under every new frame: on a software renderer the
// copy costs a fraction of shading each of their pixels again. Whatever moves is drawn
// over the copy as before, tested against its depth, which is copied only where it
// matters.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl.h"
#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/gl/program.h"
#include "engine/render/gl/screen_rects.h"

namespace qh {
class Material;
class Mesh;
class MeshRenderer;
class Texture;
}  // namespace qh

namespace qh::gl {

// Everything of a renderer that shows in its pixels.
struct MeshLook {
  glm::mat4 model{1.0f};
  const Mesh* mesh = nullptr;
  std::uint64_t meshVersion = 0;
  const Material* material = nullptr;
  const Texture* texture = nullptr;
  std::uint64_t textureVersion = 0;
  Color color;
  glm::vec4 uvST{0.0f};
  glm::vec2 specular{0.0f};
  bool unlit = false, doubleSided = false;
  static MeshLook Of(const MeshRenderer& r);
  bool operator==(const MeshLook& o) const;
};

// What the whole layer depends on besides its renderers.
struct LayerView {
  glm::mat4 viewProj{1.0f};
  glm::vec3 cameraPos{0.0f}, lightDir{0.0f}, lightColor{0.0f}, ambient{0.0f};
  Color background;
  GLint viewport[4] = {0, 0, 0, 0};
  bool operator==(const LayerView& o) const;
};

class StillLayer {
 public:
  StillLayer() = default;
  ~StillLayer();
  StillLayer(const StillLayer&) = delete;
  StillLayer& operator=(const StillLayer&) = delete;

  // Builds the copy's program with the renderer's others: a software renderer compiles
  // its own blit at first use, which no shader cache keeps (a hitch early in play).
  bool Init(std::string* error);

  // Starts a frame seen through `view`: when the view has changed (the camera moved),
  // nothing counts as still until it has kept still too.
  void BeginFrame(const LayerView& view);
  // Notes this frame's look of an opaque renderer; true once it has not changed (nor the
  // view) for long enough to belong in the layer.
  bool Still(const MeshRenderer& r, const MeshLook& look);
  // Forgets renderers not seen since the last call, and lets the layer's memory go when
  // it has not been used for a while.
  void EndFrame(bool used);

  // How much of the layer must be drawn again for it to hold `members` seen through
  // `view`: nothing; all of them (cleared first); all of them within the rectangle of
  // what left it (cleared there, scissored: call EndPatch), then the joined ones; or only
  // the ones that joined (joined()). Anything to draw leaves the layer bound as the
  // frame buffer; call Drawn after. The target is the bound draw frame buffer.
  enum class Redraw { kNone, kAll, kPatch, kJoined };
  // A renderer's rectangle on screen; false when it cannot be bounded (it reaches behind
  // the eye).
  using RectOf = std::function<bool(const MeshRenderer&, ScreenRect* rect)>;
  Redraw Prepare(const std::vector<const MeshRenderer*>& members, const LayerView& view, const RectOf& rectOf);
  void EndPatch();
  const std::vector<const MeshRenderer*>& joined() const { return joined_; }
  void Drawn();
  // The copy, slid by whole pixels (a screen shake), in two steps around the opaque
  // things that move. First the viewport's depth is cleared and the layer's colour and
  // depth go to the places of `drawnOver` (where something drawn next could be hidden by
  // a still surface); false when the target refuses the copy: then no layer is used
  // again. Then CopyColor gives the layer's colour to the rest of the viewport, wherever
  // nothing opaque has been drawn since. Each leaves the caller's program, vertex array
  // and texture bindings to be set again.
  bool CopyDepth(const std::vector<ScreenRect>& drawnOver, int shiftX = 0, int shiftY = 0);
  void CopyColor(int shiftX = 0, int shiftY = 0);
  bool usable() const { return usable_; }

 private:
  struct Tracked {
    MeshLook look;
    int stillFrames = 0;
    std::uint64_t seen = 0;
    bool moved = false;  // has changed since it was first seen
  };
  bool Ensure(int width, int height, GLenum depthFormat);
  void Free();
  // The depth format the layer must have to copy into the bound target (0: none can):
  // asked of the driver only when the target or its size changes, since the questions
  // wait for the GPU.
  GLenum TargetDepthFormat(int width, int height);

  std::unordered_map<const MeshRenderer*, Tracked> tracked_;
  std::uint64_t frame_ = 0;
  LayerView lastView_;
  int unusedFrames_ = 0;
  bool usable_ = true;

  Program copyPlaces_, copyColor_;
  GLuint copyVao_ = 0;
  GLuint placesVao_ = 0, placesVbo_ = 0;  // the places that take depth
  std::vector<float> quads_;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;  // textures, read by the copy
  int width_ = 0, height_ = 0;
  GLenum depthFormat_ = 0;
  GLint target_ = 0;
  struct Asked {
    GLint target = -1;
    int width = 0, height = 0;
    GLenum depthFormat = 0;
  };
  Asked asked_;
  // The last make of layer found complete: made again alike (after its memory went), it
  // is not asked again.
  Asked complete_;
  // What the layer holds now; `valid` false until drawn.
  bool valid_ = false;
  struct Held {
    const MeshRenderer* renderer;
    MeshLook look;
    ScreenRect rect;
    bool bounded;
  };
  std::vector<Held> held_;
  std::vector<const MeshRenderer*> joined_;
  LayerView heldView_;
};

}  // namespace qh::gl
