#pragma once
// The 3D part of a frame: opaque meshes lit by the key light and ambient (those that keep
// still copied from a layer), blob shadows on the desk plane, then blended meshes and
// particles from back to front.
#include <string>
#include <vector>

#include "engine/render/gl/gl.h"
#include <glm/glm.hpp>

#include "engine/render/gl/program.h"
#include "engine/render/gl/still_layer.h"
#include "engine/render/gl/textures.h"
#include "engine/render/renderer.h"

namespace qh {
class Camera;
class GameObject;
class Light;
class Mesh;
class MeshRenderer;
class BlobShadow;
class ParticleSystem;
}  // namespace qh

namespace qh::gl {

using RenderStats = FrameStats;

// What the loaded scenes ask to draw this frame: objects active in the hierarchy and
// enabled components only, in hierarchy order.
struct SceneList {
  Camera* camera = nullptr;
  Light* light = nullptr;
  std::vector<MeshRenderer*> renderers;
  std::vector<BlobShadow*> shadows;
  std::vector<ParticleSystem*> particles;
  std::vector<GameObject*> canvasRoots;  // objects carrying a Canvas, for the interface pass
  void Collect();
};

class ScenePass {
 public:
  ScenePass() = default;
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  bool Init(std::string* error);
  // The frame buffer is bound and the viewport set; the pass clears the viewport to the
  // camera's background (black without a camera). `stillLayer`: surfaces that keep still
  // may come from a copy (not into a multisampled frame).
  void Draw(const SceneList& list, TextureCache& textures, RenderStats& stats, bool stillLayer);

 private:
  bool Upload(const Mesh& mesh);
  void DrawMesh(const MeshRenderer& r, TextureCache& textures, RenderStats& stats);
  // The frame's blob shadows, made before they are drawn: the places they darken are
  // known early (see DepthNeeded).
  void MakeShadows(const SceneList& list);
  void DrawShadows(RenderStats& stats);
  void DrawParticles(const ParticleSystem& ps, TextureCache& textures, RenderStats& stats);
  void EnsureQuadIndices(int quads);
  // Share of the view the renderer's bounds cover, 0 to 1.
  float ScreenShare(const MeshRenderer& r) const;
  // What a thing covers: its rectangle on screen and the height it spans in the world.
  struct Extent {
    ScreenRect rect;
    bool bounded = true;  // false: it reaches behind the eye (the rectangle is the view)
    float low = 0.0f, high = 0.0f;
  };
  Extent ExtentOf(const glm::vec3* corners) const;  // of the eight corners of a box in the world
  Extent ExtentOf(const MeshRenderer& r) const;
  // Its rectangle on screen; false when it reaches behind the eye.
  bool PixelRect(const MeshRenderer& r, ScreenRect* rect) const;
  // Where the still surfaces' depth matters to what is drawn after them (the moving
  // ones, blended meshes, shadows and particles): where their rectangles meet, unless
  // the surface lies wholly below the thing, seen from above.
  std::vector<ScreenRect> DepthNeeded(const std::vector<const MeshRenderer*>& still,
                                      const std::vector<const MeshRenderer*>& moving,
                                      const std::vector<const MeshRenderer*>& blended, const SceneList& list) const;

  // Sets the view on every mesh program (leaving one bound).
  void SetMeshView();

  // Whether a mesh (uploaded) in a material is lit at its vertices rather than its pixels.
  static bool LitByVertex(const Mesh& mesh, const Material& m);

  // Untextured and textured (most things that move have no texture, and a software
  // renderer pays for sampling a white one at each of their pixels), each lit at its
  // pixels or at its vertices.
  static constexpr int kMeshPrograms = 4;
  Program mesh_[kMeshPrograms];
  int meshInUse_ = -1;  // which of them is bound; -1: another program
  Program shadow_, particle_;
  GLuint shadowVao_ = 0, shadowVbo_ = 0;
  GLuint particleVao_ = 0, particleVbo_ = 0;
  GLuint quadIbo_ = 0;
  int quadCapacity_ = 0;
  glm::mat4 viewProj_{1.0f};
  GLint viewport_[4] = {0, 0, 0, 0};  // the frame's, read once at its start
  glm::vec3 cameraPos_{0.0f}, cameraRight_{1, 0, 0}, cameraUp_{0, 1, 0}, cameraForward_{0, 0, 1};
  bool orthographic_ = false;
  std::vector<float> scratch_;
  std::vector<float> shadowVerts_;
  StillLayer layer_;
};

}  // namespace qh::gl
