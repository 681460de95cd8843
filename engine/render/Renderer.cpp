#include "render/Renderer.h"

namespace eng {

void Renderer::drawQuad(const Texture& texture, const Vec2 corners[4], const Vec2 uvs[4], const Color4B& color,
                        BlendMode blend) {
    // Two triangles: bl, br, tl and tl, br, tr.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 1, 3};
    Vertex v[6];
    for (int i = 0; i < 6; ++i) v[i] = Vertex{corners[kOrder[i]], uvs[kOrder[i]], color};
    drawTriangles(texture, v, 6, blend);
}

} // namespace eng
