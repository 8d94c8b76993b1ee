#pragma once
// Bullet's tree broadphase, less its look for new pairs at a time no pair can form.
//
// Bullet looks for pairs every time a proxy joins or its bounds move, through both trees, and
// only then asks the group filter whether the pair may form. In our world every pair the filter
// allows has a proxy of one group on a side (the dynamic bodies, which collide with everything
// solid): while no such proxy is in the broadphase, nothing the look finds is ever kept. The
// proxies are still put into and moved within the trees by Bullet's own code, so the trees,
// and so the order in which any query meets its candidates, are exactly Bullet's.
//
// A move that stays within its leaf's margin, by far the most common one, changes nothing in the
// trees: Bullet's update then only counts the call and relinks the proxy at the head of the
// current stage's list. That is done here the same way, without the rest of Bullet's update.
//
// The look also counts what it finds, and that count sets how many pairs the next clean-up
// looks over. Leaving it out changes nothing: a look is skipped only while there are no pairs,
// so every pair there at the clean-up formed after it, and was counted as it formed; the count
// without the skipped look still exceeds the pairs, and Bullet looks over all of them either way.
#include <btBulletCollisionCommon.h>

namespace vr {

class SparingBroadphase : public btDbvtBroadphase {
public:
    // `pairingGroup`: the filter group that every allowed pair has on one side.
    explicit SparingBroadphase(int pairingGroup) : pairingGroup(pairingGroup) {}

    // Off: every look is made, as Bullet makes them (to compare the two).
    void setSparing(bool on) { sparing = on; }
    bool pairsCanForm() const { return pairingProxies > 0; }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax,
                                   int shapeType, void* userPtr, int collisionFilterGroup,
                                   int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;

private:
    bool pairing(int group) const { return (group & pairingGroup) != 0; }
    // Bullet's own move of a proxy whose new bounds its leaf holds; false for any other move.
    bool moveWithinLeaf(btDbvtProxy& proxy, const btVector3& aabbMin, const btVector3& aabbMax);
    // Whether the next update leaves its look out; it does so through Bullet's own switch for
    // leaving the look to the next collide, which that collide reads too: the switch is on
    // only for the one update.
    bool skipsLook() const { return sparing && !pairsCanForm() && !m_deferedcollide; }
    // Runs one of Bullet's updates, with its look left out when it may be.
    template <class Update>
    void update(Update&& run) {
        const bool skip = skipsLook();
        if (skip) m_deferedcollide = true;
        run();
        if (skip) m_deferedcollide = false;
    }

    int pairingGroup;
    int pairingProxies = 0;
    bool sparing = true;
};

}  // namespace vr
