/*
 * Makes the random picks that fix how a run looks, out of lists held by the same record. Each pick
 * takes from the stream it is given, so adding or reordering one shifts those that follow. The sky
 * and the character's texture are returned to the caller, while the other picks stay in fields.
 */
#include "run/RunDressing.h"

#include "platform/core/Reports.h"

namespace vr {

namespace {
// Texture offsets that pick one tile of a 5 x 5 palette atlas.
constexpr float kPaletteOffsets[5] = {0, 0.2f, 0.4f, 0.6f, 0.8f};

int dressingIndex(RandomStream& rnd, size_t length) {
    return rnd.range(0, int(length));
}
}  // namespace

void RunDressing::drawTree(RandomStream& rnd, size_t treeCount) {
    ChosenTree = dressingIndex(rnd, treeCount);
}

MaterialRef RunDressing::drawSky(RandomStream& rnd) const {
    return at(Skybox, dressingIndex(rnd, Skybox.size()), "Skybox");
}

void RunDressing::drawMaterials(RandomStream& rnd) {
    ChosenDiffuseInt = dressingIndex(rnd, DiffuseMat.size());
    ChosenDiffuseMat = at(DiffuseMat, ChosenDiffuseInt, "DiffuseMat");
    ChosenTreeMat = at(TreeMat, dressingIndex(rnd, TreeMat.size()), "TreeMat");
}

void RunDressing::drawOffsets(RandomStream& rnd) {
    for (Vec2* v : {&ChosenVectorOne, &ChosenVectorTwo, &ChosenVectorThree, &ChosenVectorFour,
                    &ChosenVectorFive}) {
        // Draws of 3 and then 1 give the offset (0.6, 0.2).
        v->x = kPaletteOffsets[rnd.range(0, 5)];
        v->y = kPaletteOffsets[rnd.range(0, 5)];
    }
}

TextureRef RunDressing::drawCharacterTexture(RandomStream& rnd) const {
    return at(textureLists, dressingIndex(rnd, textureLists.size()), "textureLists");
}

}  // namespace vr
