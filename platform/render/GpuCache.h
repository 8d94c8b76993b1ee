#pragma once
// Meshes and textures uploaded on first use and kept while their data lives, found by the
// identity of the shared data, so every renderer of one mesh or texture shares one upload.
#include <memory>
#include <unordered_map>

#include <GLES3/gl3.h>

#include "platform/content/MeshData.h"
#include "platform/content/TextureData.h"
#include "platform/scene/Assets.h"

namespace vr {

class GpuCache {
public:
    struct Mesh {
        GLuint vertexArray = 0;
        GLuint vertexBuffer = 0;
        GLuint indexBuffer = 0;
        GLsizei indexCount = 0;
    };

    GpuCache() = default;
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    // The mesh's vertex array with positions, normals and uvs bound to the mesh attributes.
    const Mesh& mesh(const MeshDataRef& data);
    // Nearest filtering keeps palette tiles apart; smooth filtering suits skies and images.
    GLuint texture(const TextureRef& data, bool smooth = false);
    // A 1 x 1 white texture for materials without one.
    GLuint white();
    // Frees uploads whose data no longer exists.
    void collect();

    size_t meshCount() const { return meshes.size(); }
    size_t textureCount() const { return textures.size(); }

private:
    struct MeshEntry {
        std::weak_ptr<const MeshData> data;
        Mesh gpu;
    };
    struct TextureKey {
        const TextureData* data;
        bool smooth;
        bool operator==(const TextureKey& o) const { return data == o.data && smooth == o.smooth; }
    };
    struct TextureKeyHash {
        size_t operator()(const TextureKey& k) const {
            return std::hash<const void*>()(k.data) ^ size_t(k.smooth);
        }
    };
    struct TextureEntry {
        std::weak_ptr<const TextureData> data;
        GLuint id = 0;
    };
    static void release(Mesh m);
    std::unordered_map<const MeshData*, MeshEntry> meshes;
    std::unordered_map<TextureKey, TextureEntry, TextureKeyHash> textures;
    GLuint whiteTexture = 0;
};

// Uploads RGBA rows given top row first so that v = 0 is the bottom row (see TextureData.h).
GLuint uploadTexture(const TextureData& data, bool smooth);

}  // namespace vr
