// The volley: one to four bullets, and a special projectile while life is high, each paid for
// out of the power.
#include "platform/render/SceneComponents.h"
#include "platform/scene/Scene.h"
#include "run/PlayerScriptPlatformer.h"

namespace vr {

namespace {
// The last figure in a row is the power that must remain for the next bullet to follow. Starting
// at 320, the first leaves 310 (200 needed), the second 305 (300 needed) and the third 300, short
// of 400, so three bullets fly.
constexpr VolleyShot kVolley[] = {
    {2, 1, 0, 500, 100, 10, 200},
    {2, 1, -1.75f, 600, 100, 5, 300},
    {2, 1, 1.75f, 700, 100, 5, 400},
    {2, 4, 0, 800, 100, 5, 0},
};
constexpr float kCloneLife = 5;
}  // namespace

std::span<const VolleyShot> PlayerScriptPlatformer::volleyTable() {
    return kVolley;
}

void PlayerScriptPlatformer::Toss() {
    anim->setFlag("ATTACK", true);
    SceneObject& self = object();
    if (score.PlayerLife > 150) {
        TemplateRef special = at(templates.Projectiles, ChosenProjectile, "Projectiles");
        DummyObject = scene().clone(
            *special, self.position() + self.forward() * 4.0f + self.up() * 2.0f, self.rotation());
        DummyObject->destroy(kCloneLife);
    }
    if (!templates.Bullet) failContent("Bullet is not set");
    for (size_t i = 0; i < std::size(kVolley); ++i) {
        const VolleyShot& s = kVolley[i];
        const Vec3 fwd = self.forward(), up = self.up(), right = self.right();
        DummyObject = scene().clone(*templates.Bullet,
                                    self.position() + fwd * s.forward + up * s.up + right * s.right,
                                    self.rotation());
        DummyObject->get<PhysicsBody>().addForce(fwd * s.forceForward + up * s.forceUp);
        // Drawn in separate statements because C++ leaves the order of arguments in one call
        // unspecified, and the random stream must be read in a fixed order. A value of at least
        // 0.5 keeps dark trails out.
        const float hue = random().range(0.0f, 1.0f);
        const float value = random().range(0.5f, 1.0f);
        DummyObject->child(1).get<Trail>().startColor = colorFromHsv(hue, 1.0f, value);
        DummyObject->destroy(kCloneLife);
        score.spendPoints(s.cost);
        // The last row stops on its position, so its 0 is never compared.
        if (i + 1 == std::size(kVolley) || score.Points < s.nextNeeds) break;
    }
}

}  // namespace vr
