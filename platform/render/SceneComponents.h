#pragma once
// The render-side components that behaviours write and the renderer reads.
#include <string>
#include <vector>

#include "platform/content/Material.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/ScreenLayout.h"

namespace vr {

class Light : public ComponentOf<Light> {
public:
    static constexpr const char* kTypeName = "Light";
    enum class Kind { Directional, Point };
    Kind kind = Kind::Point;
    Color color{1, 1, 1, 1};  // components may exceed 1
    float intensity = 1.0f;
    float range = 10.0f;  // point lights
    // A light can be switched off without deactivating its object.
    bool lightOn = true;
    // A light that flashes (the hurt light): the player may ask for it calmer (Comfort).
    bool flashes = false;
    // What a flashing light shows while flashes are calmed: the frame loop works it out with
    // the effects (FlashCalmer) and the renderer draws it in place of the colour. A light that
    // comes back is dark until the next frame's look, as going dark is no flash.
    Vec3 calmColor{0};
    void onEnable() override { calmColor = Vec3(0); }
};

class Camera : public ComponentOf<Camera> {
public:
    static constexpr const char* kTypeName = "Camera";
    // Degrees across the picture's shorter side (the height on a landscape screen, so wider
    // screens see more; the width on a portrait one).
    float fieldOfView = 60.0f;
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    // Width / height of the drawable, for game code that sizes things by it; the frame loop
    // keeps it current (step 1 of the frame order). The renderer uses its picture's own shape.
    float aspect = 16.0f / 9.0f;
    // Takes the screen's aspect at once, so creation code that reads it before the first
    // frame is drawn sees the real shape.
    void onEnable() override;
};

// The full-screen lens-distortion effect on a camera. 0 shows the picture unchanged.
class LensDistortion final : public ComponentOf<LensDistortion> {
public:
    static constexpr const char* kTypeName = "LensDistortion";
    float amount = 0.0f;
};

// A fading ribbon behind a moving object.
class Trail : public ComponentOf<Trail> {
public:
    static constexpr const char* kTypeName = "Trail";
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float time = 0.4f;  // seconds a point lasts
    float width = 0.3f;
    // Recent world positions with their game-clock times; the frame loop appends and ages them.
    struct Point {
        Vec3 position;
        float time;
    };
    std::vector<Point> points;
    // A trail starts afresh when its object comes back, without a streak from where it was.
    void onEnable() override { points.clear(); }
};

// A simple particle emitter for puffs, sparks and fire.
class Particles : public ComponentOf<Particles> {
public:
    static constexpr const char* kTypeName = "Particles";
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float rate = 20.0f;  // particles per second while emitting
    int burst = 0;       // particles emitted at once when enabled
    float lifetime = 1.0f;
    float speed = 2.0f;
    float spread = 1.0f;  // 0: straight up, 1: any direction
    float startSize = 0.4f;
    float endSize = 0.1f;
    float gravity = 0.0f;  // units per second squared, along -y
    bool emitting = true;
    struct Particle {
        Vec3 position, velocity;
        float age, lifetime;
    };
    std::vector<Particle> live;
    float carry = 0;  // fraction of a particle owed to the next frame
    bool burstDone = false;
    // Each enabling is a new effect: its burst goes off again and nothing of the last one stays.
    void onEnable() override {
        live.clear();
        carry = 0;
        burstDone = false;
    }
};

class TextDisplay final : public ComponentOf<TextDisplay> {
public:
    static constexpr const char* kTypeName = "TextDisplay";
    std::string text;
    float size = 28.0f;  // pixels at a 540-pixel-high screen
    Color color{1, 1, 1, 1};
    ScreenAnchor place;
    bool panel = true;  // a dark translucent panel behind the text keeps it readable
    Color panelColor{0, 0, 0, 0.55f};
};

// A screen-space image or panel (banners, the loading screen, on-screen controls).
class ScreenImage : public ComponentOf<ScreenImage> {
public:
    static constexpr const char* kTypeName = "ScreenImage";
    ScreenAnchor place;
    Vec2 size{200, 100};  // pixels at a 540-pixel-high screen
    Color color{1, 1, 1, 1};
    TextureRef texture;
    std::string text;  // optional caption, centred
    float textSize = 32.0f;
    Color textColor{1, 1, 1, 1};
    int layer = 0;  // higher draws later (on top)
};

}  // namespace vr
