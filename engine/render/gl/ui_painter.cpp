/*
 * Collects interface quads and text on the CPU and sends them to OpenGL in one go. After a
 * successful Init, a frame runs Begin, any mix of SetClip, SetAlpha and Draw, then End. Text
 * becomes one quad per layout piece and passes through the same Draw as rectangles, which applies
 * alpha, drops what cannot show, picks a shader kind and extends or opens a batch. End uploads all
 * vertices and draws the batches in submission order, so later quads cover earlier ones.
 */
#include "engine/render/gl/ui_painter.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qh::gl {
namespace {

// Positions arrive in reference pixels with y down; the minus sign turns them to GL's y up. With a
// 540x960 reference, (270, 0) becomes (0, 1), the middle of the top edge.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aBox;    // offset from the rectangle's centre, half size (frame-buffer pixels)
layout(location = 4) in vec3 aShape;  // corner radius, edge softness (frame-buffer pixels), radial fill
uniform vec2 uReference;
out vec2 vUv;
out vec4 vColor;
out vec4 vBox;
out vec3 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vBox = aBox;
  vShape = aShape;
  vec2 ndc = aPos / uReference * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// One source, three programs: most of the interface is plain textured rectangles and
// text, and a software rasteriser pays for every instruction of every pixel, taken
// branch or not.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vBox;
in vec3 vShape;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
#ifdef FLAT
  vec4 c = vColor;
#else
  vec4 c = texture(uTex, vUv) * vColor;
#endif
#if defined(SHAPED) || defined(RADIAL)
  float r = vShape.x;
  if (r > 0.0 || vShape.y > 1.0) {
    vec2 q = abs(vBox.xy) - vBox.zw + vec2(r);
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    c.a *= clamp((0.5 - d) / vShape.y, 0.0, 1.0);
  }
#endif
#ifdef RADIAL
  if (vShape.z < 1.0) {
    // Clockwise from twelve o'clock; y runs down the screen.
    float a = atan(vBox.x, -vBox.y);
    if (a < 0.0) a += 6.28318530718;
    if (a > vShape.z * 6.28318530718) c.a = 0.0;
  }
#endif
  fragColor = c;
}
)";

// The define has to stand before the source so the #ifdef lines see it, and must end in a newline
// of its own.
std::string WithDefine(const char* define, const char* source) {
  return std::string(define) + source;
}

// Floats per vertex: 2 + 2 + 4 + 4 + 3. The shader inputs, the sizes in Init and the insert in
// Draw must all agree with it.
constexpr int kFloats = 15;

}  // namespace

UiPainter::~UiPainter() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (sampler_) glDeleteSamplers(1, &sampler_);
  GLuint b[] = {vbo_, ibo_};
  glDeleteBuffers(2, b);
}

// Programs are built first and the chain stops at the first failure, so a false return leaves no
// sampler or buffers behind. The white texture is only borrowed; the destructor does not delete
// it.
bool UiPainter::Init(GLuint white, std::string* error) {
  white_ = white;
  const std::string shaped = WithDefine("#define SHAPED\n", kUiFs), radial = WithDefine("#define RADIAL\n", kUiFs),
                    flat = WithDefine("#define FLAT\n", kUiFs);
  if (!programs_[kFlat].Build("interface flat", kUiVs, flat.c_str(), error) ||
      !programs_[kPlain].Build("interface", kUiVs, kUiFs, error) ||
      !programs_[kShaped].Build("interface shaped", kUiVs, shaped.c_str(), error) ||
      !programs_[kRadial].Build("interface radial", kUiVs, radial.c_str(), error))
    return false;
  for (Program& p : programs_) {
    p.Use();
    glUniform1i(p.Loc("uTex"), 0);
  }
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  // glVertexAttribPointer records the buffer bound at that moment, so vbo_ must be bound before
  // the loop.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  constexpr GLsizei stride = kFloats * sizeof(float);
  const int sizes[] = {2, 2, 4, 4, 3};
  int offset = 0;
  for (int i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(static_cast<GLuint>(i));
    glVertexAttribPointer(static_cast<GLuint>(i), sizes[i], GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(static_cast<size_t>(offset) * sizeof(float)));
    offset += sizes[i];
  }
  // The index buffer binding belongs to the vertex array, so it is made while vao_ is still bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
  return true;
}

void UiPainter::Begin(const Viewport& viewport) {
  viewport_ = viewport;
  verts_.clear();
  batches_.clear();
  clipped_ = false;
  totalQuads_ = drawCalls_ = 0;
}

void UiPainter::SetClip(const UIRect* clip) {
  clipped_ = clip != nullptr;
  // Copied, so the caller's rectangle may go away before End. Without clipping clip_ keeps a stale
  // value, which is why it is compared only when clipped_ is set.
  if (clip) clip_ = *clip;
}

void UiPainter::Draw(const UiQuad& quad) {
  UiQuad q = quad;
  q.color.a *= alpha_;
  if (q.rect.width <= 0 || q.rect.height <= 0 || q.color.a <= 0.0f) return;
  // Rectangles that merely touch the clip count as outside; partly covered ones go through whole
  // and the scissor in End trims them.
  if (clipped_ && (q.rect.xMax() <= clip_.x || q.rect.x >= clip_.xMax() || q.rect.yMax() <= clip_.y ||
                   q.rect.y >= clip_.yMax()))
    return;
  const GLuint tex = q.texture ? q.texture : white_;
  const float s = viewport_.scale();
  const glm::vec2 half(q.rect.width * 0.5f * s, q.rect.height * 0.5f * s);
  // A corner cannot be rounder than half the shorter side: a 100x40 quad at scale 2 with radius 30
  // asks for 60 and gets 40.
  const float radius = std::min(q.radius * s, std::min(half.x, half.y));
  // The shader divides by this, so it never drops below 1, which gives a one-pixel edge. At 4,
  // coverage runs from full at 3.5 pixels inside the edge to none at 0.5 outside.
  const float soft = std::max(1.0f, q.feather * s);
  const int kind = q.radialFill < 1.0f           ? kRadial
                   : radius > 0.0f || soft > 1.0f ? kShaped
                   : q.texture                    ? kPlain
                                                  : kFlat;
  // Only the last batch is tried, since joining an older one would change what covers what.
  // Textures A, B, A therefore make three batches.
  if (batches_.empty() || batches_.back().texture != tex || batches_.back().kind != kind ||
      batches_.back().clipped != clipped_ ||
      (clipped_ && (batches_.back().clip.x != clip_.x || batches_.back().clip.y != clip_.y ||
                    batches_.back().clip.width != clip_.width || batches_.back().clip.height != clip_.height))) {
    batches_.push_back(Batch{tex, kind, clipped_, clip_, totalQuads_, 0});
  }
  const glm::vec2 corner[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (const glm::vec2& k : corner) {
    const float x = q.rect.x + k.x * q.rect.width, y = q.rect.y + k.y * q.rect.height;
    const float u = k.x < 0.5f ? q.uv.x : q.uv.z, v = k.y < 0.5f ? q.uv.y : q.uv.w;
    // Runs from -half to +half across the quad; interpolation gives each pixel its offset from the
    // centre, which the rounded and radial shaders measure from.
    const glm::vec2 box = (k * 2.0f - 1.0f) * half;
    const Color c = k.y < 0.5f ? q.color : q.color * q.bottomColor;
    verts_.insert(verts_.end(), {x, y, u, v, c.r, c.g, c.b, c.a, box.x, box.y, half.x, half.y, radius, soft,
                                 q.radialFill});
  }
  ++batches_.back().count;
  ++totalQuads_;
}

glm::vec2 UiPainter::LineOrigin(const TextDraw& t, int line) const {
  const float s = viewport_.scale();
  const TextLayout& l = *t.layout;
  const int a = static_cast<int>(t.alignment);
  // The anchor counts row by row in a 3x3 grid: value 5 gives hx 1 and vy 0.5, right-aligned and
  // vertically centred.
  const float hx = (a % 3) * 0.5f, vy = (a / 3) * 0.5f;
  const float lineW = line < static_cast<int>(l.lineWidths.size()) ? l.lineWidths[static_cast<size_t>(line)] : 0.0f;
  const float lineTop = line < static_cast<int>(l.lineTops.size()) ? l.lineTops[static_cast<size_t>(line)] : 0.0f;
  // Whole frame-buffer pixels, so glyphs land on the pixel grid and stay sharp.
  const float fx = std::round((t.rect.x + t.offset.x) * s + (t.rect.width * s - lineW) * hx);
  const float fy = std::round((t.rect.y + t.offset.y) * s + (t.rect.height * s - l.height) * vy + lineTop);
  return {fx / s, fy / s};
}

void UiPainter::Draw(const TextDraw& t) {
  if (!t.layout || !t.runs || (t.outline && t.layout->outline == glm::ivec2(0))) return;
  const float s = viewport_.scale();
  const glm::vec2 pad = t.outline ? glm::vec2(t.layout->outline) : glm::vec2(0.0f);
  for (const TextPiece& p : t.layout->pieces) {
    const glm::vec2 o = LineOrigin(t, p.line);
    const float lineTop = t.layout->lineTops[static_cast<size_t>(p.line)];
    UiQuad q;
    // Layout sizes are frame-buffer pixels, hence the division by s. The origin already includes
    // the line's top, so it is taken off p.y to avoid counting it twice.
    q.rect = {o.x + (p.x - pad.x) / s, o.y + (p.y - lineTop - pad.y) / s, (p.width + 2.0f * pad.x) / s,
              (p.height + 2.0f * pad.y) / s};
    q.uv = t.outline ? p.outlineUv : p.uv;
    q.texture = p.texture;
    const size_t run = static_cast<size_t>(p.run);
    q.color = t.colorOverride ? *t.colorOverride : run < t.runs->size() ? (*t.runs)[run].color : Colors::White;
    // An override replaces the colour but still fades with the run: alpha 0.5 over a run at 0.5
    // gives 0.25, before the painter's own alpha.
    if (t.colorOverride && run < t.runs->size()) q.color.a *= (*t.runs)[run].color.a;
    // Emoji keep their own colours (a shadow or outline still tints them to a silhouette).
    if (p.colour && !t.colorOverride) q.color = {1.0f, 1.0f, 1.0f, q.color.a};
    Draw(q);
  }
}

void UiPainter::End() {
  if (batches_.empty()) return;
  // Indices depend only on the quad count, so they are rebuilt only when a frame outgrows them.
  // Capacity doubles from 256: 300 quads get room for 512.
  if (totalQuads_ > indexQuads_) {
    int cap = std::max(256, indexQuads_);
    while (cap < totalQuads_) cap *= 2;
    std::vector<std::uint32_t> idx(static_cast<size_t>(cap) * 6);
    for (int i = 0; i < cap; ++i) {
      const auto b = static_cast<std::uint32_t>(i * 4);
      // Two triangles sharing the diagonal from top-left to bottom-right, matching the corner
      // order in Draw.
      const std::uint32_t tri[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(tri, tri + 6, &idx[static_cast<size_t>(i) * 6]);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    indexQuads_ = cap;
  }
  // Uniforms belong to each program, so all of them need the current reference size, whichever the
  // batches use.
  for (Program& p : programs_) {
    p.Use();
    glUniform2f(p.Loc("uReference"), viewport_.reference.x, viewport_.reference.y);
  }
  int used = -1;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(float)), verts_.data(), GL_STREAM_DRAW);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Alpha is blended with its own factors so coverage adds up: 0.5 over 0.5 leaves 0.75 in the
  // target.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  // A bound sampler overrides the texture's own filtering and wrapping, so it is unbound after the
  // loop for later users of unit 0.
  glBindSampler(0, sampler_);
  const float s = viewport_.scale();
  const int fbH = viewport_.framebufferHeight;
  for (const Batch& b : batches_) {
    if (b.clipped) {
      // Reference rectangle to frame-buffer pixels, GL's rows counted from the bottom.
      const int x0 = viewport_.x + static_cast<int>(std::floor(b.clip.x * s));
      const int y0 = viewport_.y + static_cast<int>(std::floor(b.clip.y * s));
      const int x1 = viewport_.x + static_cast<int>(std::ceil(b.clip.xMax() * s));
      const int y1 = viewport_.y + static_cast<int>(std::ceil(b.clip.yMax() * s));
      glEnable(GL_SCISSOR_TEST);
      // Edges were rounded outwards so no partly covered pixel is lost. With a height of 1000,
      // rows 100 to 300 from the top give a bottom of 700 and a height of 200. glScissor rejects
      // negative sizes, hence the max.
      glScissor(x0, fbH - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    if (b.kind != used) {
      programs_[b.kind].Use();
      used = b.kind;
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    // first and count are in quads, six indices each; the last argument is a byte offset into the
    // bound index buffer.
    glDrawElements(GL_TRIANGLES, b.count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(b.first) * 6 * sizeof(std::uint32_t)));
    ++drawCalls_;
  }
  glDisable(GL_SCISSOR_TEST);
  glBindSampler(0, 0);
  glBindVertexArray(0);
  // Depth writes go back on because glClear also obeys the mask.
  glDepthMask(GL_TRUE);
}

}  // namespace qh::gl
