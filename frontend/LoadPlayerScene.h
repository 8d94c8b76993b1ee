#pragma once
// The title scene's control handlers: start a run (with the title-scene advert), rate the game,
// see the maker's other games. Only the controls call them; it does nothing on its own.
#include "platform/scene/Schema.h"

namespace vr {

class LoadPlayerScene : public BehaviourOf<LoadPlayerScene> {
public:
    static constexpr const char* kTypeName = "LoadPlayerScene";
    static const BehaviourType* registeredType;

    ObjectRef SceneLoader;  // carries the scene loader
    ObjectRef BigAd;        // carries the title scene's advert holder, BigAdTwo

    void FirstLevel();
    void LeaveAReview();
    void MoreGames();

private:
    // The address is project configuration (project.json "urls"), never built from input.
    void openPage(const char* key);
};

}  // namespace vr
