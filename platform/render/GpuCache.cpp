/*
 * Uploads meshes and textures to OpenGL on first request and returns the cached GL objects after
 * that. Entries are keyed by the address of the CPU-side data and refer to it weakly, so caching
 * does not keep that data alive, and a lookup is a hit when the very same object still lives.
 * collect() frees what belonged to dead data, and the destructor frees the rest. The GL calls, the
 * destructor's included, need the owning context to be current.
 */
#include "platform/render/GpuCache.h"

#include <cstring>
#include <vector>

#include "platform/render/Shaders.h"

namespace vr {

GpuCache::~GpuCache() {
    for (auto& [key, e] : meshes) release(e.gpu);
    for (auto& [key, e] : textures) glDeleteTextures(1, &e.id);
    if (whiteTexture) glDeleteTextures(1, &whiteTexture);
}

// Frees the GL objects only; the caller must also drop the map entry, or it would go on naming
// deleted objects.
void GpuCache::release(Mesh m) {
    glDeleteVertexArrays(1, &m.vertexArray);
    glDeleteBuffers(1, &m.vertexBuffer);
    glDeleteBuffers(1, &m.indexBuffer);
}

// `data` must not be null. A hit compares identity, not contents, so vertices changed in place
// after the first call are not uploaded again.
const GpuCache::Mesh& GpuCache::mesh(const MeshDataRef& data) {
    auto it = meshes.find(data.get());
    // The same address with dead data is a new mesh that reuses freed memory.
    if (it != meshes.end() && it->second.data.lock() == data) return it->second.gpu;
    // emplace() below leaves an existing key untouched, so the stale entry has to go first.
    if (it != meshes.end()) {
        release(it->second.gpu);
        meshes.erase(it);
    }
    Mesh m;
    const size_t n = data->positions.size();
    std::vector<float> interleaved;
    interleaved.reserve(n * 8);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p = data->positions[i];
        const Vec3 nrm = i < data->normals.size() ? data->normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < data->uvs.size() ? data->uvs[i] : Vec2(0);
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, nrm.x, nrm.y, nrm.z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &m.vertexArray);
    glBindVertexArray(m.vertexArray);
    glGenBuffers(1, &m.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    // 32 bytes a vertex: position at byte 0, normal at 12, uv at 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(shaders::kPosition);
    glVertexAttribPointer(shaders::kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(shaders::kNormal);
    glVertexAttribPointer(shaders::kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(shaders::kUv);
    glVertexAttribPointer(shaders::kUv, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(6 * sizeof(float)));
    glGenBuffers(1, &m.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data->indices.size() * sizeof(uint16_t)),
                 data->indices.data(), GL_STATIC_DRAW);
    m.indexCount = GLsizei(data->indices.size());
    // The vertex array records the index buffer binding, so it is unbound before other code can
    // bind a different one into it.
    glBindVertexArray(0);
    return meshes.emplace(data.get(), MeshEntry{data, m}).first->second.gpu;
}

GLuint uploadTexture(const TextureData& data, bool smooth) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    const size_t row = size_t(data.width) * 4;
    // GL takes the first row as the bottom one: with a height of 3, rows 0, 1, 2 are filled from
    // 2, 1, 0.
    std::vector<uint8_t> flipped(data.rgba.size());
    for (int y = 0; y < data.height; ++y)
        std::memcpy(&flipped[size_t(y) * row], &data.rgba[size_t(data.height - 1 - y) * row], row);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, data.width, data.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 flipped.data());
    // No mipmaps are uploaded, so the minifying filter must be one that needs none.
    const GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // Repeat, so offsets beyond 1 wrap as texture offsets do; skies clamp to keep the horizon.
    const GLint wrap = smooth ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return id;
}

GLuint GpuCache::texture(const TextureRef& data, bool smooth) {
    if (!data || data->width <= 0 || data->height <= 0 ||
        data->rgba.size() < size_t(data->width) * size_t(data->height) * 4)
        return white();
    // The filter and wrap modes belong to the texture object, so one image used both ways gets two
    // textures.
    const TextureKey key{data.get(), smooth};
    auto it = textures.find(key);
    if (it != textures.end() && it->second.data.lock() == data) return it->second.id;
    if (it != textures.end()) {
        glDeleteTextures(1, &it->second.id);
        textures.erase(it);
    }
    const GLuint id = uploadTexture(*data, smooth);
    textures.emplace(key, TextureEntry{data, id});
    return id;
}

// Made on first use and outside the map, so collect() leaves it alone.
GLuint GpuCache::white() {
    if (!whiteTexture) {
        TextureData t;
        t.width = t.height = 1;
        t.rgba = {255, 255, 255, 255};
        whiteTexture = uploadTexture(t, false);
    }
    return whiteTexture;
}

void GpuCache::collect() {
    std::erase_if(meshes, [](auto& kv) {
        if (!kv.second.data.expired()) return false;
        release(kv.second.gpu);
        return true;
    });
    std::erase_if(textures, [](auto& kv) {
        if (!kv.second.data.expired()) return false;
        const GLuint id = kv.second.id;
        glDeleteTextures(1, &id);
        return true;
    });
}

}  // namespace vr
