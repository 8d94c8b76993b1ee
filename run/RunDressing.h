#pragma once
// The look of one run, drawn once at set-up: the sky, the tree every segment plants, the
// materials and the five texture offsets the dressing changers apply, the character's textures.
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/RandomStream.h"
#include "platform/scene/Assets.h"

namespace vr {

struct RunDressing {
    int ChosenFruit = 0;
    int ChosenTree = 0;                    // drawn at set-up
    int ChosenDiffuseInt = 0;              // drawn at set-up
    std::vector<TextureRef> textureLists;  // at least 1
    std::vector<MaterialRef> Skybox;       // at least 1
    std::vector<MaterialRef> TreeMat;      // at least 1
    std::vector<MaterialRef> DiffuseMat;   // at least 1
    MaterialRef ChosenDiffuseMat;          // drawn at set-up
    MaterialRef ChosenTreeMat;             // drawn at set-up
    Vec2 ChosenVectorOne{0};               // drawn at set-up
    Vec2 ChosenVectorTwo{0};
    Vec2 ChosenVectorThree{0};
    Vec2 ChosenVectorFour{0};
    Vec2 ChosenVectorFive{0};

    // Each draw below is one step of set-up, in the order set-up makes them.
    void drawTree(RandomStream& rnd, size_t treeCount);
    MaterialRef drawSky(RandomStream& rnd) const;
    // The diffuse material, then the tree material.
    void drawMaterials(RandomStream& rnd);
    // x then y of each of the five offsets, one to five.
    void drawOffsets(RandomStream& rnd);
    TextureRef drawCharacterTexture(RandomStream& rnd) const;
};

}  // namespace vr
