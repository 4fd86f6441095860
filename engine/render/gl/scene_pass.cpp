#include "engine/render/gl/scene_pass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/ui/screen.h"

namespace qh::gl {
namespace {

// Share of the view the still surfaces must cover for their layer to pay for its copy.
constexpr float kLayerShare = 0.5f;
// A mesh is lit at its vertices when it is finely made (at least this many triangles:
// each part of the hand) and its sheen soft (at most this specular strength).
constexpr int kVertexLitTriangles = 200;
constexpr float kVertexLitSpecular = 0.2f;

// Lit at each pixel, or where VERTEX_LIT is defined at each vertex: for a mesh of small
// triangles and a soft sheen (the hand) the two look alike, and a software renderer
// shades the whole block of pixels around a tiny triangle for each of them.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUvST;
out vec2 vUv;
out vec4 vColor;
#ifdef VERTEX_LIT
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec2 uSpec;
out vec3 vLight;
out vec3 vSpecular;
#else
out vec3 vNormal;
out vec3 vWorld;
#endif
LIGHTING
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
#ifdef VERTEX_LIT
  Light(normalize(uNormalMat * aNormal), world.xyz, vLight, vSpecular);
#else
  vWorld = world.xyz;
  vNormal = uNormalMat * aNormal;
#endif
  vUv = aUv * uUvST.xy + uUvST.zw;
  vColor = aColor;
  gl_Position = uViewProj * world;
}
)";

const char* kMeshFs = R"(
in vec2 vUv;
in vec4 vColor;
#ifdef VERTEX_LIT
in vec3 vLight;
in vec3 vSpecular;
#else
in vec3 vNormal;
in vec3 vWorld;
uniform vec3 uLightDir;    // towards the light
uniform vec3 uLightColor;  // colour times intensity
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec2 uSpec;        // strength, shininess
#endif
uniform sampler2D uTex;
uniform vec4 uColor;
uniform float uUnlit;
layout(location = 0) out vec4 fragColor;
LIGHTING
void main() {
#ifdef TEXTURED
  vec4 base = texture(uTex, vUv) * uColor * vColor;
#else
  vec4 base = uColor * vColor;
#endif
#ifdef VERTEX_LIT
  vec3 light = vLight, specular = vSpecular;
#else
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light, specular;
  Light(n, vWorld, light, specular);
#endif
  vec3 lit = base.rgb * light + specular;
  fragColor = vec4(mix(lit, base.rgb, uUnlit), base.a);
}
)";

// The light a surface with normal n at p takes: diffuse and ambient (to multiply its
// colour) and specular (to add).
const char* kLighting = R"(
void Light(vec3 n, vec3 p, out vec3 light, out vec3 specular) {
  float ndl = dot(n, uLightDir);
  // Sky a touch brighter than the bounce from below: shapes keep their volume in shadow.
  light = uAmbient * (0.8 + 0.2 * n.y) + uLightColor * max(ndl, 0.0);
  vec3 h = normalize(uLightDir + normalize(uCamPos - p));
  specular = uLightColor * (uSpec.x * pow(max(dot(n, h), 0.0), uSpec.y) * step(0.0, ndl));
}
)";

// The mesh programs' sources: `defines` before each, the lighting where it is used.
std::string MeshSource(const char* source, const std::string& defines, bool lit) {
  std::string s = defines + source;
  const size_t at = s.find("LIGHTING");
  s.replace(at, 8, lit ? kLighting : "");
  return s;
}

// Corners arrive in world space, so there is no model matrix. aLocal is the place within the blob,
// with length 1 at the rim.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in float aAlpha;
uniform mat4 uViewProj;
out vec2 vLocal;
out float vAlpha;
void main() {
  vLocal = aLocal;
  vAlpha = aAlpha;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kShadowFs = R"(
in vec2 vLocal;
in float vAlpha;
layout(location = 0) out vec4 fragColor;
void main() {
  float r2 = dot(vLocal, vLocal);
  // A flat dark core that softens towards the rim.
  float a = vAlpha * (1.0 - smoothstep(0.15, 1.0, r2));
  fragColor = vec4(0.06, 0.04, 0.08, a);
}
)";

const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// For the soft dot d is 0 at the quad's centre and 1 at the middle of an edge, so the quad's
// corners come out clear.
const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uShape;  // 0 soft dot, 1 square, 2 texture
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uShape == 0) {
    float d = length(vUv * 2.0 - 1.0);
    c.a *= 1.0 - smoothstep(0.45, 1.0, d);
  } else if (uShape == 2) {
    c *= texture(uTex, vUv);
  }
  fragColor = c;
}
)";

// Upload describes this layout to GL with offsetof; its attribute numbers 0 to 3 must match the
// locations in kMeshVs.
struct Vertex {
  glm::vec3 pos;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec4 color;
};

// Parent before children, so the lists keep hierarchy order and the first enabled camera is the
// one Camera::main() returns. Renderers with no mesh or an empty one are dropped here; the passes
// below dereference r->mesh without asking again.
void Collect(GameObject& o, SceneList& out) {
  if (!o.alive() || !o.activeInHierarchy()) return;
  for (auto& c : o.components()) {
    Component* comp = c.get();
    if (!comp->alive()) continue;
    if (auto* r = dynamic_cast<MeshRenderer*>(comp)) {
      if (r->enabled && r->mesh && !r->mesh->data().empty()) out.renderers.push_back(r);
    } else if (auto* s = dynamic_cast<BlobShadow*>(comp)) {
      if (s->enabled) out.shadows.push_back(s);
    } else if (auto* p = dynamic_cast<ParticleSystem*>(comp)) {
      if (p->enabled() && p->particleCount() > 0) out.particles.push_back(p);
    } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
      if (cam->enabled && !out.camera) out.camera = cam;
    } else if (auto* l = dynamic_cast<Light*>(comp)) {
      if (l->enabled && !out.light) out.light = l;
    } else if (comp->TypeName() == "Canvas") {
      out.canvasRoots.push_back(&o);
    }
  }
  for (auto& child : o.children()) Collect(*child, out);
}

// Alpha has its own factors so that coverage adds up: 0.5 over 0.5 gives 0.75, where the colour
// factors would give 0.5.
void SetBlendAlpha() { glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); }
// Adds the source colour weighted by its alpha and leaves the target's alpha as it was.
void SetBlendAdditive() { glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE); }

}  // namespace

// Starts from an empty list, so nothing from the last collection lingers. The pointers are not
// owned: collect again once objects have been destroyed.
void SceneList::Collect() {
  *this = SceneList{};
  // Inside this member a plain Collect would name the member itself; the gl:: prefix reaches the
  // free function.
  for (Scene* s : LoadedScenes())
    for (auto& root : s->roots()) gl::Collect(*root, *this);
}

// The GL context that made these names must still be current.
ScenePass::~ScenePass() {
  GLuint vaos[] = {shadowVao_, particleVao_};
  GLuint bufs[] = {shadowVbo_, particleVbo_, quadIbo_};
  glDeleteVertexArrays(2, vaos);
  glDeleteBuffers(3, bufs);
}

bool ScenePass::Init(std::string* error) {
  for (int i = 0; i < kMeshPrograms; ++i) {
    const bool textured = i & 1, vertexLit = i & 2;
    const std::string defines =
        std::string(textured ? "#define TEXTURED\n" : "") + (vertexLit ? "#define VERTEX_LIT\n" : "");
    const std::string name = std::string("mesh") + (textured ? " textured" : "") + (vertexLit ? " lit by vertex" : "");
    if (!mesh_[i].Build(name.c_str(), MeshSource(kMeshVs, defines, vertexLit).c_str(),
                        MeshSource(kMeshFs, defines, !vertexLit).c_str(), error))
      return false;
    if (textured) {
      mesh_[i].Use();
      glUniform1i(mesh_[i].Loc("uTex"), 0);
    }
  }
  if (!shadow_.Build("shadow", kShadowVs, kShadowFs, error) ||
      !particle_.Build("particle", kParticleVs, kParticleFs, error) || !layer_.Init(error))
    return false;
  particle_.Use();
  glUniform1i(particle_.Loc("uTex"), 0);

  glGenVertexArrays(1, &shadowVao_);
  glGenBuffers(1, &shadowVbo_);
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  constexpr GLsizei kShadowStride = 6 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kShadowStride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kShadowStride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, kShadowStride, reinterpret_cast<void*>(5 * sizeof(float)));

  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  glGenBuffers(1, &quadIbo_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  constexpr GLsizei kParticleStride = 9 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kParticleStride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kParticleStride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kParticleStride, reinterpret_cast<void*>(5 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
  EnsureQuadIndices(1024);
  glBindVertexArray(0);
  return true;
}

// Grows by doubling and does not shrink: 1025 quads make room for 2048. The indices depend on
// nothing but the quad's number, so a larger buffer also serves smaller draws.
void ScenePass::EnsureQuadIndices(int quads) {
  if (quads <= quadCapacity_) return;
  int cap = std::max(quadCapacity_, 1024);
  while (cap < quads) cap *= 2;
  std::vector<std::uint32_t> idx(static_cast<size_t>(cap) * 6);
  for (int q = 0; q < cap; ++q) {
    // Four corners make two triangles sharing a diagonal; quad 1 gets 4, 5, 6 and 4, 6, 7.
    const std::uint32_t b = static_cast<std::uint32_t>(q) * 4;
    std::uint32_t* o = &idx[static_cast<size_t>(q) * 6];
    o[0] = b; o[1] = b + 1; o[2] = b + 2; o[3] = b; o[4] = b + 2; o[5] = b + 3;
  }
  // Bound to the particle VAO by the caller.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
               GL_STATIC_DRAW);
  quadCapacity_ = cap;
}

// Brings the mesh's GPU copy up to date and tells whether there is anything to draw. The copy
// lives with the mesh, stamped with context and version; when both match, the rest is skipped, so
// calling this before each draw is cheap.
bool ScenePass::Upload(const Mesh& mesh) {
  gpu::MeshBuffers& b = mesh.buffers();
  const std::uint64_t ctx = gpu::CurrentContext();
  if (b.context == ctx && b.version == mesh.version()) return b.indexCount > 0;
  if (b.context != ctx) b = gpu::MeshBuffers{};  // made in an earlier window: the GL names are gone
  const MeshData& d = mesh.data();
  const size_t n = d.positions.size();
  // An index past the vertices would make GL read outside the buffer, so the whole mesh is refused
  // before anything is uploaded.
  for (std::uint32_t i : d.indices) {
    if (i >= n) {
      Debug::LogWarning("mesh " + mesh.name() + " has an index past its vertices; not drawn");
      gpu::Release(b);
      // Stamping the refused mesh too makes the next call return at the check above, so the
      // warning comes once per version and not on each draw.
      b.context = ctx;
      b.version = mesh.version();
      return false;
    }
  }
  // Normals, coordinates and colours may be shorter than positions: the gaps get an upward normal,
  // coordinate zero and white, which leaves the material's colour unchanged.
  std::vector<Vertex> verts(n);
  for (size_t i = 0; i < n; ++i) {
    verts[i].pos = d.positions[i];
    verts[i].normal = i < d.normals.size() ? d.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    verts[i].uv = i < d.uvs.size() ? d.uvs[i] : glm::vec2(0.0f);
    verts[i].color = i < d.colors.size() ? d.colors[i] : glm::vec4(1.0f);
  }
  // A mesh that merely changed version keeps its GL names; glBufferData below replaces the
  // contents.
  if (!b.vao) {
    glGenVertexArrays(1, &b.vao);
    glGenBuffers(1, &b.vbo);
    glGenBuffers(1, &b.ibo);
  }
  // The VAO comes first because it records the index buffer and attribute pointers set after it.
  glBindVertexArray(b.vao);
  glBindBuffer(GL_ARRAY_BUFFER, b.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)),
               d.indices.data(), GL_STATIC_DRAW);
  constexpr GLsizei kStride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  b.indexCount = static_cast<int>(d.indices.size());
  b.version = mesh.version();
  b.context = ctx;
  return b.indexCount > 0;
}

void ScenePass::SetMeshView() {
  for (Program& p : mesh_) {
    p.Use();
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  }
  meshInUse_ = kMeshPrograms - 1;
}

void ScenePass::DrawMesh(const MeshRenderer& r, TextureCache& textures, RenderStats& stats) {
  if (!Upload(*r.mesh)) return;
  const Material* m = r.material.get();
  static const Material kDefault;
  if (!m) m = &kDefault;
  const glm::mat4 model = r.transform().localToWorldMatrix();
  const glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(model)));
  const Color c = r.color();
  const int textured = m->mainTexture ? 1 : 0;
  const int which = textured + (LitByVertex(*r.mesh, *m) ? 2 : 0);
  if (meshInUse_ != which) {
    mesh_[which].Use();
    meshInUse_ = which;
  }
  Program& p = mesh_[which];
  glUniformMatrix4fv(p.Loc("uModel"), 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix3fv(p.Loc("uNormalMat"), 1, GL_FALSE, glm::value_ptr(normalMat));
  glUniform4f(p.Loc("uColor"), c.r, c.g, c.b, c.a);
  glUniform2f(p.Loc("uSpec"), m->specular, std::max(1.0f, m->shininess));
  glUniform1f(p.Loc("uUnlit"), m->unlit ? 1.0f : 0.0f);
  if (textured) {
    glUniform4f(p.Loc("uUvST"), m->mainTextureScale.x, m->mainTextureScale.y, m->mainTextureOffset.x,
                m->mainTextureOffset.y);
    glBindTexture(GL_TEXTURE_2D, textures.Get(m->mainTexture));
  }
  if (m->doubleSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  glBindVertexArray(r.mesh->buffers().vao);
  glDrawElements(GL_TRIANGLES, r.mesh->buffers().indexCount, GL_UNSIGNED_INT, nullptr);
  ++stats.drawCalls;
  ++stats.meshes;
}

bool ScenePass::LitByVertex(const Mesh& mesh, const Material& m) {
  // Both faces of a double-sided surface show, and only a pixel knows which it is; a sharp
  // highlight (a blade's) would be lost between vertices. The choice stays with the mesh
  // and its material, never with its size on screen, so a moving thing's light never
  // flips between the two.
  return !m.doubleSided && !m.unlit && m.specular <= kVertexLitSpecular &&
         mesh.buffers().indexCount >= 3 * kVertexLitTriangles;
}

void ScenePass::MakeShadows(const SceneList& list) {
  shadowVerts_.clear();
  auto add = [this](const BlobShadow::Footprint& f) {
    if (f.alpha <= 0.002f) return;
    const glm::vec3 ax(f.axisX.x, 0.0f, f.axisX.y), az(f.axisZ.x, 0.0f, f.axisZ.y);
    const glm::vec3 c = f.centre + glm::vec3(0.0f, 0.002f, 0.0f);
    // The blob is clear beyond its rim: an octagon around the rim leaves out the square's
    // corners, a sixth of its pixels, each of them blended.
    static const std::array<glm::vec2, 8> rim = [] {
      std::array<glm::vec2, 8> r;
      const float reach = 1.0f / std::cos(glm::pi<float>() / 8.0f);
      for (int i = 0; i < 8; ++i) {
        const float a = glm::pi<float>() * (2 * i + 1) / 8.0f;
        r[static_cast<size_t>(i)] = reach * glm::vec2(std::cos(a), std::sin(a));
      }
      return r;
    }();
    for (size_t i = 1; i + 1 < rim.size(); ++i)
      for (const glm::vec2& k : {rim[0], rim[i], rim[i + 1]}) {
        const glm::vec3 p = c + ax * k.x + az * k.y;
        shadowVerts_.insert(shadowVerts_.end(), {p.x, p.y, p.z, k.x, k.y, f.alpha});
      }
  };
  for (BlobShadow* s : list.shadows) add(s->footprint());
  // Away from the light as an object rises, the way a real shadow leaves its caster.
  glm::vec2 lean(0.0f);
  if (list.light) {
    const glm::vec3 d = list.light->direction();
    if (d.y < -0.2f) lean = glm::vec2(d.x, d.z) / -d.y;
  }
  for (MeshRenderer* r : list.renderers) {
    if (!r->castShadows) continue;
    // The blob reaches past the renderer's bounds seen from above by three quarters of
    // their narrower half, so a long forearm's shadow hugs it instead of washing over
    // most of the desk (once the frame's costliest blending); it fades and spreads in
    // proportion to its size: a knife one blade-length up is faint and wide.
    const glm::mat4 m = r->transform().localToWorldMatrix();
    const glm::vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
    glm::vec3 wmin(1e30f), wmax(-1e30f);
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 p(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
      const glm::vec3 w = glm::vec3(m * glm::vec4(p, 1.0f));
      wmin = glm::min(wmin, w);
      wmax = glm::max(wmax, w);
    }
    const glm::vec2 half = glm::vec2(wmax.x - wmin.x, wmax.z - wmin.z) * 0.5f;
    const float size = std::max(std::max(half.x, half.y), 1e-3f);
    const float height = std::max(0.0f, wmin.y);
    const glm::vec2 axes = half + glm::vec2(std::max(std::min(half.x, half.y), 1e-3f) * 0.75f);
    glm::vec3 centre = (wmin + wmax) * 0.5f;
    centre.x += lean.x * height;
    centre.z += lean.y * height;
    add(BlobShadow::Compute(centre, height, {axes.x, 0.0f}, {0.0f, axes.y}, 0.55f, 4.0f * size, 0.5f / size, 0.0f));
  }
}

void ScenePass::DrawShadows(RenderStats& stats) {
  if (shadowVerts_.empty()) return;
  shadow_.Use();
  glUniformMatrix4fv(shadow_.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  glBindVertexArray(shadowVao_);
  glBindBuffer(GL_ARRAY_BUFFER, shadowVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowVerts_.size() * sizeof(float)), shadowVerts_.data(),
               GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  SetBlendAlpha();
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  const int verts = static_cast<int>(shadowVerts_.size() / 6);
  glDrawArrays(GL_TRIANGLES, 0, verts);
  glDisable(GL_POLYGON_OFFSET_FILL);
  ++stats.drawCalls;
  stats.shadows += verts / 18;
}

// Builds one camera-facing quad per particle on the CPU and draws the system in one call. Draw
// must have enabled blending and turned depth writes off.
void ScenePass::DrawParticles(const ParticleSystem& ps, TextureCache& textures, RenderStats& stats) {
  const auto& parts = ps.particles();
  if (parts.empty()) return;
  scratch_.clear();
  // Four corners of nine floats each.
  scratch_.reserve(parts.size() * 36);
  const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& p : parts) {
    const float half = ps.DrawSize(p) * 0.5f;
    const Color col = ps.DrawColor(p);
    const float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
    for (const glm::vec2& k : corners) {
      // Turns the corner within the view plane before it is spread along the camera's right and
      // up, so the quad spins but keeps facing the camera.
      const glm::vec2 rk(k.x * cs - k.y * sn, k.x * sn + k.y * cs);
      const glm::vec3 w = p.position + (cameraRight_ * rk.x + cameraUp_ * rk.y) * half;
      // v = 0 is a picture's top row.
      scratch_.insert(scratch_.end(), {w.x, w.y, w.z, k.x * 0.5f + 0.5f, 0.5f - k.y * 0.5f, col.r, col.g, col.b, col.a});
    }
  }
  const int quads = static_cast<int>(parts.size());
  particle_.Use();
  glUniformMatrix4fv(particle_.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
  // A texture takes precedence over the shape setting.
  const int shape = ps.texture ? 2 : (ps.shape == ParticleShape::Square ? 1 : 0);
  glUniform1i(particle_.Loc("uShape"), shape);
  glBindTexture(GL_TEXTURE_2D, textures.Get(ps.texture));
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
  // Growing writes to the bound element buffer, hence the bind just before it.
  EnsureQuadIndices(quads);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
               GL_STREAM_DRAW);
  // Set for each system, since additive and ordinary ones can alternate in the sorted list.
  if (ps.additive) SetBlendAdditive();
  else SetBlendAlpha();
  glDisable(GL_CULL_FACE);
  glDrawElements(GL_TRIANGLES, quads * 6, GL_UNSIGNED_INT, nullptr);
  ++stats.drawCalls;
  stats.particles += quads;
}

namespace {

// Clip-space corners' x and y over w to a rectangle of whole pixels of the viewport, a
// pixel of margin each side: edge pixels are covered by their centres.
ScreenRect NdcToPixels(glm::vec2 a, glm::vec2 b, const GLint* v) {
  a = glm::clamp(a, -1.0f, 1.0f);
  b = glm::clamp(b, -1.0f, 1.0f);
  const GLint x0 = v[0] + static_cast<GLint>(std::floor((a.x * 0.5f + 0.5f) * v[2])) - 1;
  const GLint y0 = v[1] + static_cast<GLint>(std::floor((a.y * 0.5f + 0.5f) * v[3])) - 1;
  const GLint x1 = v[0] + static_cast<GLint>(std::ceil((b.x * 0.5f + 0.5f) * v[2])) + 1;
  const GLint y1 = v[1] + static_cast<GLint>(std::ceil((b.y * 0.5f + 0.5f) * v[3])) + 1;
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

ScenePass::Extent ScenePass::ExtentOf(const glm::vec3* corners) const {
  Extent e{{viewport_[0], viewport_[1], viewport_[2], viewport_[3]}, true, 1e30f, -1e30f};
  glm::vec2 a(1e30f), b(-1e30f);
  for (int i = 0; i < 8; ++i) {
    e.low = std::min(e.low, corners[i].y);
    e.high = std::max(e.high, corners[i].y);
    const glm::vec4 p = viewProj_ * glm::vec4(corners[i], 1.0f);
    if (p.w <= 1e-6f) e.bounded = false;
    a = glm::min(a, glm::vec2(p) / p.w);
    b = glm::max(b, glm::vec2(p) / p.w);
  }
  if (e.bounded) e.rect = NdcToPixels(a, b, viewport_);
  return e;
}

ScenePass::Extent ScenePass::ExtentOf(const MeshRenderer& r) const {
  const glm::mat4 m = r.transform().localToWorldMatrix();
  const glm::vec3 lo = r.mesh->boundsMin(), hi = r.mesh->boundsMax();
  glm::vec3 corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = glm::vec3(m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f));
  return ExtentOf(corners);
}

bool ScenePass::PixelRect(const MeshRenderer& r, ScreenRect* rect) const {
  const Extent e = ExtentOf(r);
  *rect = e.rect;
  return e.bounded;
}

std::vector<ScreenRect> ScenePass::DepthNeeded(const std::vector<const MeshRenderer*>& still,
                                               const std::vector<const MeshRenderer*>& moving,
                                               const std::vector<const MeshRenderer*>& blended,
                                               const SceneList& list) const {
  std::vector<Extent> over;
  for (const auto* set : {&moving, &blended})
    for (const MeshRenderer* r : *set) over.push_back(ExtentOf(*r));
  // The box around a set of points, grown by `reach` each way.
  auto box = [this](const std::vector<glm::vec3>& points, float reach) {
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const glm::vec3& p : points) {
      lo = glm::min(lo, p - reach);
      hi = glm::max(hi, p + reach);
    }
    glm::vec3 corners[8];
    for (int i = 0; i < 8; ++i) corners[i] = {i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
    return ExtentOf(corners);
  };
  // A shadow is 18 vertices of six floats, the first three its place.
  constexpr size_t kShadowFloats = 18 * 6;
  std::vector<glm::vec3> points;
  for (size_t s = 0; s + kShadowFloats <= shadowVerts_.size(); s += kShadowFloats) {
    points.clear();
    for (size_t v = s; v < s + kShadowFloats; v += 6)
      points.emplace_back(shadowVerts_[v], shadowVerts_[v + 1], shadowVerts_[v + 2]);
    over.push_back(box(points, 0.0f));
  }
  for (const ParticleSystem* ps : list.particles) {
    points.clear();
    float reach = 0.0f;
    for (const auto& p : ps->particles()) {
      points.push_back(p.position);
      // A turned square reaches its half diagonal.
      reach = std::max(reach, ps->DrawSize(p) * 0.5f * 1.4143f);
    }
    if (!points.empty()) over.push_back(box(points, reach));
  }
  std::vector<ScreenRect> rects;
  for (const MeshRenderer* r : still) {
    const Extent s = ExtentOf(*r);
    for (const Extent& o : over) {
      // Seen from above a thing, a surface wholly below it cannot hide any of it: every
      // sight line to it stays above its lowest point (towards a perspective eye above
      // that point, or upwards against an orthographic view looking down).
      const bool fromAbove = orthographic_ ? cameraForward_.y < 0.0f : cameraPos_.y > o.low;
      if (s.high <= o.low && fromAbove) continue;
      const GLint x0 = std::max(s.rect.x, o.rect.x), y0 = std::max(s.rect.y, o.rect.y);
      const GLint x1 = std::min(s.rect.x + s.rect.width, o.rect.x + o.rect.width);
      const GLint y1 = std::min(s.rect.y + s.rect.height, o.rect.y + o.rect.height);
      if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
    }
  }
  return rects;
}

// Share of the view covered by the rectangle around the projected bounds, from 0 to 1; the mesh
// itself may cover less.
float ScenePass::ScreenShare(const MeshRenderer& r) const {
  const glm::mat4 m = viewProj_ * r.transform().localToWorldMatrix();
  const glm::vec3 lo = r.mesh->boundsMin(), hi = r.mesh->boundsMax();
  // Starting from the opposite edges makes a mesh wholly off one side come out empty: x from 2 to
  // 3 leaves both ends at 1 after clamping, so its width is 0.
  glm::vec2 a(1.0f), b(-1.0f);
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 p = m * glm::vec4(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1.0f);
    if (p.w <= 1e-6f) return 1.0f;  // reaches behind the eye: take it as the whole view
    a = glm::min(a, glm::vec2(p) / p.w);
    b = glm::max(b, glm::vec2(p) / p.w);
  }
  const glm::vec2 size = glm::clamp(b, -1.0f, 1.0f) - glm::clamp(a, -1.0f, 1.0f);
  // The view is 2 by 2 in these units, hence the 4: a mesh 1 wide and 2 high has a share of 0.5,
  // just enough for kLayerShare.
  return std::max(0.0f, size.x) * std::max(0.0f, size.y) / 4.0f;
}

namespace {

// The viewport's colour and depth, and nothing outside it (the letterbox's bars).
void ClearView(Color background) {
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  // glClear ignores the viewport but obeys the scissor, so the scissor is what spares the bars.
  glEnable(GL_SCISSOR_TEST);
  glScissor(v[0], v[1], v[2], v[3]);
  glClearColor(background.r, background.g, background.b, 1.0f);
  // The depth mask applies to glClear as well; left off by an earlier pass, it would keep the old
  // depth.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace

void ScenePass::Draw(const SceneList& list, TextureCache& textures, RenderStats& stats, bool stillLayer) {
  const Camera* cam = list.camera;
  if (!cam) {
    ClearView(Colors::Black);
    layer_.EndFrame(false);
    return;
  }
  // The view without its shake: the still layer is drawn through it and copied slid.
  const glm::mat4 steadyViewProj = cam->viewProjectionMatrix();
  glGetIntegerv(GL_VIEWPORT, viewport_);
  const GLint* viewport = viewport_;
  const glm::vec2 screen = Screen::size();
  const int shiftX = static_cast<int>(std::lround(cam->screenShake.x * viewport[2] / screen.x));
  const int shiftY = static_cast<int>(std::lround(-cam->screenShake.y * viewport[3] / screen.y));
  const glm::mat4 slide = glm::translate(glm::mat4(1.0f), glm::vec3(2.0f * shiftX / std::max(1, viewport[2]),
                                                                    2.0f * shiftY / std::max(1, viewport[3]), 0.0f));
  viewProj_ = slide * steadyViewProj;
  const glm::quat rot = cam->transform().rotation();
  cameraPos_ = cam->transform().position();
  cameraRight_ = rot * glm::vec3(-1, 0, 0);  // forward x up (see camera.h)
  cameraUp_ = rot * glm::vec3(0, 1, 0);
  cameraForward_ = rot * glm::vec3(0, 0, 1);
  orthographic_ = cam->orthographic;

  glm::vec3 lightDir(0.0f, 1.0f, 0.0f), lightColor(0.0f);
  if (list.light) {
    lightDir = -list.light->direction();
    lightColor = glm::vec3(list.light->color) * list.light->intensity;
  }
  const glm::vec3 ambient(RenderSettings::ambientLight);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glActiveTexture(GL_TEXTURE0);

  for (Program& p : mesh_) {
    p.Use();
    glUniformMatrix4fv(p.Loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj_));
    glUniform3fv(p.Loc("uLightDir"), 1, glm::value_ptr(lightDir));
    glUniform3fv(p.Loc("uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(p.Loc("uAmbient"), 1, glm::value_ptr(ambient));
    glUniform3fv(p.Loc("uCamPos"), 1, glm::value_ptr(cameraPos_));
  }
  meshInUse_ = kMeshPrograms - 1;

  // Opaque surfaces near to far: hidden pixels then fail the depth test before they are
  // shaded, which matters on a software renderer. They go by their farthest corner, so a
  // surface things stand on (the desk, reaching from under the hand to the far edge)
  // comes after everything on it.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  struct Sorted {
    float depth;
    const MeshRenderer* renderer;
    const ParticleSystem* particles;
  };
  std::vector<Sorted> opaque, blended;
  for (MeshRenderer* r : list.renderers) {
    const glm::mat4 model = r->transform().localToWorldMatrix();
    const glm::vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
    if (r->drawsTransparent()) {
      const glm::vec3 w = glm::vec3(model * glm::vec4((lo + hi) * 0.5f, 1.0f));
      blended.push_back({glm::dot(w - cameraPos_, cameraForward_), r, nullptr});
      continue;
    }
    float farthest = -1e30f;
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 p(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
      farthest = std::max(farthest, glm::dot(glm::vec3(model * glm::vec4(p, 1.0f)) - cameraPos_, cameraForward_));
    }
    opaque.push_back({farthest, r, nullptr});
  }
  std::stable_sort(opaque.begin(), opaque.end(), [](const Sorted& a, const Sorted& b) { return a.depth < b.depth; });
  // What has kept still comes from the layer when it covers enough of the screen to be
  // worth a copy of the whole; the rest is drawn over it.
  std::vector<const MeshRenderer*> still, moving;
  float stillShare = 0.0f;
  LayerView view{steadyViewProj, cameraPos_, lightDir, lightColor, ambient, cam->backgroundColor, {}};
  std::copy(viewport, viewport + 4, view.viewport);
  if (stillLayer && layer_.usable()) layer_.BeginFrame(view);
  for (const Sorted& o : opaque) {
    if (stillLayer && layer_.usable() && layer_.Still(*o.renderer, MeshLook::Of(*o.renderer))) {
      const float share = ScreenShare(*o.renderer);
      still.push_back(o.renderer);
      stillShare += share;
    } else {
      moving.push_back(o.renderer);
    }
  }
  MakeShadows(list);
  bool layered = stillShare >= kLayerShare;
  if (layered) {
    // Into the layer through the steady view; over it through the slid one.
    viewProj_ = steadyViewProj;
    SetMeshView();
    const auto redraw =
        layer_.Prepare(still, view, [this](const MeshRenderer& r, ScreenRect* rect) { return PixelRect(r, rect); });
    if (redraw == StillLayer::Redraw::kAll || redraw == StillLayer::Redraw::kPatch)
      for (const MeshRenderer* r : still) DrawMesh(*r, textures, stats);
    if (redraw == StillLayer::Redraw::kPatch) layer_.EndPatch();
    if (redraw == StillLayer::Redraw::kPatch || redraw == StillLayer::Redraw::kJoined)
      for (const MeshRenderer* r : layer_.joined()) DrawMesh(*r, textures, stats);
    if (redraw != StillLayer::Redraw::kNone) layer_.Drawn();
    viewProj_ = slide * steadyViewProj;
    std::vector<const MeshRenderer*> blendedMeshes;
    for (const Sorted& b : blended) blendedMeshes.push_back(b.renderer);
    layered = layer_.CopyDepth(DepthNeeded(still, moving, blendedMeshes, list), shiftX, shiftY);
    SetMeshView();
  }
  // The copy fills the view and clears its depth: no clear under it.
  if (!layered) {
    ClearView(cam->backgroundColor);
    moving.insert(moving.begin(), still.begin(), still.end());
  }
  for (const MeshRenderer* r : moving) DrawMesh(*r, textures, stats);
  // The still surfaces' colour around what was just drawn, not under it.
  if (layered) layer_.CopyColor(shiftX, shiftY);
  layer_.EndFrame(layered);

  DrawShadows(stats);
  meshInUse_ = -1;

  for (ParticleSystem* p : list.particles)
    blended.push_back({glm::dot(p->transform().position() - cameraPos_, cameraForward_), nullptr, p});
  // Far to near; a stable sort keeps hierarchy order between equals.
  std::stable_sort(blended.begin(), blended.end(), [](const Sorted& a, const Sorted& b) { return a.depth > b.depth; });
  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  for (const Sorted& b : blended) {
    if (b.renderer) {
      SetBlendAlpha();
      DrawMesh(*b.renderer, textures, stats);
    } else {
      meshInUse_ = -1;
      DrawParticles(*b.particles, textures, stats);
    }
  }
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace qh::gl
