/*
 * Draws triangle meshes into an RGBA image on the CPU. RenderModel and RenderMesh are thin
 * wrappers that end in RenderItems, which allocates an enlarged colour and depth target and has
 * Raster project, shade and depth-test the triangles into it. The alpha Raster leaves behind is
 * the silhouette that the outline and shadow passes work from. The outline must run before the
 * shadow, because the shadow fills only samples whose alpha is still zero. Last, each block of
 * samples is averaged into one output pixel.
 */
#include "content/gen/render_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace qh::gen {

namespace {

// Row-major buffers of w * h samples; alpha 0 in colour marks a sample nothing was drawn on, and a
// larger depth is nearer the viewer.
struct Target {
  int w, h;
  std::vector<glm::vec4> colour;
  std::vector<float> depth;
};

// Nearest-texel lookup. Subtracting the floor wraps coordinates, so -0.25 reads at 0.75; the min
// covers a tiny negative value whose wrapped result rounds up to 1.0. The image must not be empty.
glm::vec4 Sample(const Image& img, glm::vec2 uv) {
  const float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
  const int x = std::min(img.width - 1, static_cast<int>(u * img.width));
  const int y = std::min(img.height - 1, static_cast<int>(v * img.height));
  const std::uint8_t* p = img.at(x, y);
  return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Raster(const std::vector<RenderItem>& items, const RenderView& v, Target& t) {
  const glm::vec3 fwd = glm::normalize(v.forward);
  // Needs an up that is not parallel to forward, or the cross product has no direction to
  // normalise.
  const glm::vec3 right = glm::normalize(glm::cross(fwd, v.up));
  const glm::vec3 up = glm::cross(right, fwd);
  auto toView = [&](glm::vec3 p) { return glm::vec3(glm::dot(p, right), glm::dot(p, up), -glm::dot(p, fwd)); };

  glm::vec2 lo(1e9f), hi(-1e9f);
  auto grow = [&](glm::vec3 p) {
    const glm::vec3 q = toView(p);
    lo = glm::min(lo, glm::vec2(q));
    hi = glm::max(hi, glm::vec2(q));
  };
  // The bits of c pick a corner, so c = 5 takes max x, min y, max z. The box only sets scale and
  // centre; geometry outside it is still drawn up to the picture's edge.
  if (v.fitBox) {
    for (int c = 0; c < 8; ++c)
      grow(
          glm::vec3(c & 1 ? v.boxMax.x : v.boxMin.x, c & 2 ? v.boxMax.y : v.boxMin.y, c & 4 ? v.boxMax.z : v.boxMin.z));
  } else {
    for (const auto& item : items)
      for (const auto& p : item.mesh->positions) grow(glm::vec3(item.transform * glm::vec4(p, 1.0f)));
  }
  const glm::vec2 ext = glm::max(hi - lo, glm::vec2(1e-6f));
  const float usableW = t.w * (1.0f - 2.0f * v.margin), usableH = t.h * (1.0f - 2.0f * v.margin);
  // The tighter axis decides, which keeps proportions. With t.w = 512 and a margin of 0.06, 450.56
  // samples are usable, so an extent of 2 allows 225.28 per unit.
  const float scale = std::min(usableW / ext.x, usableH / ext.y);
  const glm::vec2 mid = 0.5f * (lo + hi);

  const glm::vec3 L = glm::normalize(v.toLight);
  const glm::vec3 H = glm::normalize(L - fwd);
  for (const RenderItem& item : items) {
    const MeshData& m = *item.mesh;
    const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(item.transform)));
    std::vector<glm::vec3> s(m.positions.size()), normals(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
      const glm::vec3 q = toView(glm::vec3(item.transform * glm::vec4(m.positions[i], 1.0f)));
      s[i] = glm::vec3(0.5f * t.w + (q.x - mid.x) * scale, 0.5f * t.h - (q.y - mid.y) * scale, q.z);
      normals[i] = i < m.normals.size() ? glm::normalize(nm * m.normals[i]) : glm::vec3(0, 1, 0);
    }
    const bool hasColour = m.colors.size() == m.positions.size();
    const bool textured = item.texture && !item.texture->empty() && m.uvs.size() == m.positions.size();

    for (size_t k = 0; k + 2 < m.indices.size(); k += 3) {
      const std::uint32_t ia = m.indices[k], ib = m.indices[k + 1], ic = m.indices[k + 2];
      if (ia >= s.size() || ib >= s.size() || ic >= s.size()) continue;
      const glm::vec3 a = s[ia], b = s[ib], c = s[ic];
      // Twice the signed area: a (0,0), b (10,0), c (0,-10) gives -100, counter-clockwise on
      // screen. Back faces and edge-on triangles are dropped, so the divisions by area below never
      // meet zero.
      const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
      // Screen y points down, so a front face has negative area here.
      if (area >= -1e-9f) continue;
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
      const int x1 = std::min(t.w - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
      const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
      const int y1 = std::min(t.h - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
          const float px = x + 0.5f, py = y + 0.5f;
          // Each weight is the area of the sub-triangle opposite its corner over the whole; both
          // are negative inside, so the weights come out positive.
          const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
          const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
          const float w2 = 1.0f - w0 - w1;
          if (w0 < 0 || w1 < 0 || w2 < 0) continue;
          const float z = w0 * a.z + w1 * b.z + w2 * c.z;
          const size_t idx = static_cast<size_t>(y) * t.w + x;
          // On equal depth the earlier triangle stays, so item order decides between coplanar
          // surfaces.
          if (z <= t.depth[idx]) continue;
          glm::vec4 base = hasColour ? w0 * m.colors[ia] + w1 * m.colors[ib] + w2 * m.colors[ic] : glm::vec4(1.0f);
          if (textured) {
            base *= Sample(*item.texture, w0 * m.uvs[ia] + w1 * m.uvs[ib] + w2 * m.uvs[ic]);
            // Leaves before the depth write, so a cut-out hole does not hide what lies behind it.
            if (base.a < 0.5f) continue;
          }
          t.depth[idx] = z;
          glm::vec3 n = glm::normalize(w0 * normals[ia] + w1 * normals[ib] + w2 * normals[ic]);
          const float diffuse = std::max(glm::dot(n, L), 0.0f);
          const float sky = 0.5f + 0.5f * n.y;
          const float spec = std::pow(std::max(glm::dot(n, H), 0.0f), 40.0f);
          glm::vec3 rgb = glm::vec3(base) * (0.30f + 0.14f * sky + 0.66f * diffuse) + glm::vec3(0.22f * spec);
          // Alpha is 1 whatever the base alpha was, since later passes read it as coverage.
          t.colour[idx] = glm::vec4(glm::min(rgb, glm::vec3(1.0f)), 1.0f);
        }
      }
    }
  }
}

}  // namespace

Image RenderItems(const std::vector<RenderItem>& items, int width, int height, const RenderView& view) {
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  const int ss = std::clamp(view.supersample, 1, 4);
  Target t{width * ss, height * ss, {}, {}};
  t.colour.assign(static_cast<size_t>(t.w) * t.h, glm::vec4(0.0f));
  t.depth.assign(t.colour.size(), -1e30f);
  Raster(items, view, t);

  // The passes below read the silhouette as drawn and write the picture in place: a byte a
  // sample instead of a second copy of the colours, and the depth freed first.
  std::vector<float>().swap(t.depth);
  std::vector<std::uint8_t> silhouette(t.colour.size());
  for (size_t i = 0; i < silhouette.size(); ++i) silhouette[i] = t.colour[i].a > 0.0f;
  std::vector<glm::vec4> out = std::move(t.colour);
  const auto covered = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < t.w && y < t.h && silhouette[static_cast<size_t>(y) * t.w + x];
  };
  if (view.outline) {
    const int r = std::max(1, static_cast<int>(std::lround(view.outlineWidth * ss)));
    for (int y = 0; y < t.h; ++y) {
      for (int x = 0; x < t.w; ++x) {
        if (covered(x, y)) continue;
        bool near = false;
        for (int dy = -r; dy <= r && !near; ++dy)
          for (int dx = -r; dx <= r && !near; ++dx)
            if (dx * dx + dy * dy <= r * r && covered(x + dx, y + dy)) near = true;
        if (near) out[static_cast<size_t>(y) * t.w + x] = view.outlineColour;
      }
    }
  }
  if (view.shadow) {
    // A blurred, offset copy of the silhouette, slipped under everything.
    const int off = std::max(1, t.w / 40), blur = std::max(1, t.w / 48);
    std::vector<float> mask(out.size(), 0.0f), tmp(out.size(), 0.0f);
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x)
        if (covered(x - off, y - off)) mask[static_cast<size_t>(y) * t.w + x] = 1.0f;
    // Box blur split into a row pass (mask to tmp) and a column pass (tmp to mask), so the result
    // ends in mask. The divisor stays the full window even at the border, where outside samples
    // count as zero.
    for (int pass = 0; pass < 2; ++pass) {
      const bool horiz = pass == 0;
      const std::vector<float>& src = horiz ? mask : tmp;
      std::vector<float>& dst = horiz ? tmp : mask;
      for (int y = 0; y < t.h; ++y) {
        for (int x = 0; x < t.w; ++x) {
          float sum = 0;
          for (int k = -blur; k <= blur; ++k) {
            const int xx = horiz ? x + k : x, yy = horiz ? y : y + k;
            if (xx >= 0 && yy >= 0 && xx < t.w && yy < t.h) sum += src[static_cast<size_t>(yy) * t.w + xx];
          }
          dst[static_cast<size_t>(y) * t.w + x] = sum / (2 * blur + 1);
        }
      }
    }
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i].a <= 0.0f && mask[i] > 0.0f) out[i] = glm::vec4(0.0f, 0.0f, 0.0f, 0.28f * mask[i]);
    }
  }

  Image img(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      glm::vec3 rgb(0.0f);
      float a = 0.0f;
      for (int sy = 0; sy < ss; ++sy)
        for (int sx = 0; sx < ss; ++sx) {
          // Colours are weighted by alpha so empty samples do not darken edges. One opaque red
          // sample in a 2 x 2 block gives pure red with alpha 0.25, stored as 64.
          const glm::vec4 c = out[static_cast<size_t>(y * ss + sy) * t.w + x * ss + sx];
          rgb += glm::vec3(c) * c.a;
          a += c.a;
        }
      std::uint8_t* p = img.at(x, y);
      const glm::vec3 col = a > 0 ? rgb / a : glm::vec3(0.0f);
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::clamp(col[k], 0.0f, 1.0f) * 255.0f + 0.5f);
      p[3] = static_cast<std::uint8_t>(std::clamp(a / (ss * ss), 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  return img;
}

Image RenderMesh(const MeshData& mesh, int width, int height, const RenderView& view) {
  return RenderItems({RenderItem{&mesh, glm::mat4(1.0f), nullptr}}, width, height, view);
}

// A temporary from Flatten lives until this full expression ends, so the mesh pointer inside
// RenderItem stays valid throughout.
Image RenderModel(const Model& model, int width, int height, const RenderView& view) {
  return RenderMesh(Flatten(model), width, height, view);
}

}  // namespace qh::gen
