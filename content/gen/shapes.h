#pragma once
// Mesh primitives and the tools to combine them. Shapes come out smooth-shaded unless
// they say otherwise, with counter-clockwise front faces and white vertex colours.
#include <glm/glm.hpp>

#include "engine/render/mesh_data.h"

namespace qh::gen {

glm::mat4 Translate(glm::vec3 t);
glm::mat4 Scale(glm::vec3 s);
glm::mat4 Rotate(float radians, glm::vec3 axis);

// Appends src into dst through transform (normals by its inverse transpose). The
// colour overload paints the appended vertices. Missing uvs/colours are filled in so
// every attribute array stays either empty or as long as positions.
void Append(MeshData& dst, const MeshData& src, const glm::mat4& transform = glm::mat4(1.0f));
void Append(MeshData& dst, const MeshData& src, const glm::mat4& transform, glm::vec4 colour);
void Paint(MeshData& mesh, glm::vec4 colour);
// Adds a triangle, turned so its face agrees with its vertex normals.
void AddOrientedTriangle(MeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c);
// Drops zero-area triangles (poles, collapsed tips).
void RemoveDegenerate(MeshData& mesh);

// Box with rounded edges and corners; radius is clamped to the smallest half extent.
// flatSteps subdivides the flat faces, for shapes that get bent afterwards.
MeshData RoundedBox(glm::vec3 halfExtents, float radius, int bevelSteps = 3, int flatSteps = 1);
// Sphere-swept segment from a to b, radius ra at a and rb at b.
MeshData Capsule(glm::vec3 a, glm::vec3 b, float ra, float rb, int radial = 12, int capRings = 4);
MeshData Sphere(float radius, int radial = 12, int rings = 8);
// Frustum from a (radius ra) to b (radius rb); smooth sides, flat caps when asked.
MeshData Cylinder(glm::vec3 a, glm::vec3 b, float ra, float rb, int radial = 16, bool caps = true);
// Ring around the y axis.
MeshData Torus(float majorRadius, float minorRadius, int majorSegments = 20, int minorSegments = 8);
// Hard-edged box.
MeshData Box(glm::vec3 halfExtents);
// Flat prism: a convex outline in the xy plane, from z=-halfDepth to +halfDepth.
MeshData ExtrudeConvex(const glm::vec2* outline, int count, float halfDepth);
// Upward-facing (+y) quad and disk in the xz plane with uvs over [0, 1].
MeshData QuadXZ(float width, float depth);
MeshData DiskXZ(float radius, int segments = 24);

}  // namespace qh::gen
